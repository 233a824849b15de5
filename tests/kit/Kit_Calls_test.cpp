// Every kit call that the window programs make, written once each as they make it: a call that a later program
// needs and the kit lacks fails this file's compilation. The calls are compiled, not run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "rt/text.hpp"

namespace K = vx::kit;

namespace {

// Compiling the body checks that each name exists, that the arguments convert and that no overload
// is ambiguous. The test below takes the function's address, so the body is also emitted and the
// linker must find what it calls. Since it does not run, the identifiers and handles need not
// refer to anything real.
void every_call() {
  // These variables are passed wherever a program would pass its own, so their types matter: a
  // call given x must accept a float, one given d a double, and one given text a fixed-length
  // Text<256>.
  int i = 0, j = 0, handle = 0, pane = 0, kind = 0, colour = 0;
  float x = 0.0f;
  double d = 0.0;
  vx::rt::Text<256> text;
  K::Win_Message m;

  // start, windows, status bar, screen
  K::WInitialise();
  K::WindowOpen("Vardex Program", 0.8, 0.8, 30001);
  K::WindowOpenChild(handle, "Plotvane text editor", 600, 400);
  K::WindowCloseChild(handle);
  // This call must compile with the pane alone and, further down, with two numbers and a handle
  // behind it.
  K::WindowSplit(pane);
  K::WindowSelect(pane);
  i = K::WInfoWindowCurrent();
  K::WindowTitle("Fourier map");
  i = K::WInfoWindow(0, 1);
  i = K::WInfoScreen(1) + K::WInfoScreen(2);
  // The part widths are a braced list, so the parameter must be a type that can be built from one.
  K::WindowStatusBarParts(7, {120, 120});
  K::WindowOutStatusBar(5, "Ready");
  K::WindowSplit(pane, 0, 0, handle);
  K::WDialogLoad(165);
  K::WDialogShowInPane(handle);
  K::WDialogLoad(115, handle);
  // Uses the message record as a message loop does: the kind is compared with a constant, value1
  // with a wheel constant, and x and y are read as numbers.
  if (kind == K::MouseButDown && m.value1 == K::WheelNearer) i = m.x + m.y;
  K::WindowClose();

  // menus and toolbars
  K::WMenuRegister(30001, K::Menu_Resource{});
  K::WToolbarRegister(30101, K::Toolbar_Resource{});
  K::WMenu(30001);
  K::WMenuSetState(40005, K::ItemEnabled, 1);
  K::WMenuSetState(40006, K::ItemChecked, 0);
  i = K::WMenuGetState(40005, K::ItemEnabled);
  K::WMenuSetString(40005, "Fourier Program");
  K::WMenuToolbar(30101, 1);
  K::WCursorShape(K::CursorCross);

  // the message loop
  K::WMessage(kind, m);
  K::WMessagePeek(kind, m);
  K::WMessageEnable(K::MouseMove, 1);
  K::WMessageEnable(K::MouseButUp, 1);
  K::WMessageEnable(K::FieldChanged, 0);
  K::WMessageTimer(100, 1);
  K::WMessageTimedWait(10);

  // dialogs
  K::WDialogRegister(101, [](K::Dialog_Spec&) {});
  K::WDialogLoad(101);
  K::WDialogSelect(101);
  K::WDialogShow(-1, -1, 0, K::DialogSemiModeless);
  K::WDialogHide();
  i = K::WInfoDialog(K::ExitButtonCommon) + K::WInfoDialog(K::ExitButton);
  i = K::WInfoError();
  K::WDialogPutString(1001, "text");
  K::WDialogGetString(1001, text);
  K::WDialogPutInteger(1002, 3);
  K::WDialogGetInteger(1002, i);
  K::WDialogPutReal(1003, 1.5f, "(F8.3)");
  // One name has to read into a float and into a double; a reference parameter of a single type
  // would reject one of these two calls.
  K::WDialogGetReal(1003, x);
  K::WDialogGetReal(1003, d);
  K::WDialogPutCheckBox(1004, 1);
  K::WDialogGetCheckBox(1004, i);
  K::WDialogPutRadioButton(1700);
  K::WDialogGetRadioButton(1700, i);
  // The count of 2 equals the length of the list before it; keep the two in step when changing
  // either.
  K::WDialogPutMenu(1005, {"a", "b"}, 2, 1);
  K::WDialogPutOption(1005, 2);
  K::WDialogGetMenu(1005, i, text);
  K::WDialogPutTrackbar(1006, 10);
  K::WDialogGetTrackbar(1006, i);
  K::WDialogRangeProgressBar(1007, 0, 100);
  K::WDialogPutProgressBar(1007, 50);
  K::WDialogRangeInteger(1002, 1, 10);
  K::WDialogRangeReal(1003, 0.0, 1.0);
  // Steps are given as integers here and as reals in the next call, and both forms must compile
  // without a cast.
  K::WDialogSpinnerStep(1008, 1, 10);
  K::WDialogSpinnerStep(1009, 0.1, 1.0);
  K::WDialogPutImage(1010, "logo.png");
  K::WDialogColour(1011, 255);
  K::WDialogPutColour(1011, 255);
  K::WDialogGetColour(1011, colour);
  K::WDialogFieldState(1001, K::FieldDisabled);
  K::WDialogClearField(1012);
  K::WDialogSetTab(1075, 116);
  K::WDialogGetTab(1075, i);
  K::WDialogTabState(1075, 117, 0);
  K::WDialogInsertTreeViewItem(1012, 0, 2, "item", j);
  K::WDialogGetTreeView(1012, i, text);
  K::WGridRows(1013, 5);
  K::WGridLabelRow(1013, 1, "Cl1");
  K::WGridPutCellString(1013, 1, 1, "Cl");
  K::WGridGetCellString(1013, 1, 1, text);
  // String, integer, real and check box cells use 1 to 4 as the second argument while the third
  // stays 1, so each type has a cell of its own.
  K::WGridPutCellInteger(1013, 2, 1, 1);
  K::WGridGetCellInteger(1013, 2, 1, i);
  K::WGridPutCellReal(1013, 3, 1, 0.5f);
  K::WGridGetCellReal(1013, 3, 1, x);
  K::WGridPutCellCheckBox(1013, 4, 1, 1);
  // The reading call has no Cell in its name, although the writing call above has. Programs use
  // both spellings, so renaming either one breaks this build.
  K::WGridGetCheckBox(1013, 4, 1, i);
  K::WGridStateCell(1013, 4, 1, K::CellReadOnly);
  K::WDialogUnload(101);

  // text windows
  handle = K::WEditFile("job.out", K::EditViewOnly, "job.out");
  // The position is computed from another kit call, so WEditGetLength must return a number that
  // can take part in arithmetic.
  K::WEditPutTextPart(" => Cycle 1\r\n", K::WEditGetLength() + 1);
  K::WEditFind("Chi2");
  K::WEditGotoLine(1);
  i = K::WEditCurrentLine();

  // common dialogs and help
  K::WSelectFile("Input PCR File|*.pcr|", K::DirChange + K::AppendExt, text, "Select a PCR file");
  K::WSelectDir(K::DirCreate, text, "Select Vardex Directory");
  K::WSelectColour(colour);
  K::WMessageBox(K::YesNo, K::QuestionIcon, 0, "Continue?", "Confirmation");
  K::WHelpFile("fourier.html");

  // graphics in user units and bitmaps
  int bitmap = 0;
  K::WBitmapCreate(bitmap, 800, 600);
  // The meaning of the second argument depends on the first: a field number here, a bitmap handle
  // in the next call and a window number further down.
  K::IGrSelect(K::TargetField, 1010);
  K::IGrSelect(K::TargetBitmap, bitmap);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IGrBackground(16777215);
  K::IGrColourN(255);
  K::IGrColour("Yellow");
  K::IGrPaletteRGB(120, 0, 0, 0);
  K::IGrColourIndex(120);
  K::IGrLineType(K::LineSolid);
  K::IGrLineWidth(2);
  K::IGrFillPattern(K::FillHatched, 3, 1);
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrMoveTo(0.1, 0.1);
  K::IGrLineTo(0.9, 0.9);
  K::IGrJoin(0.1, 0.9, 0.9, 0.1);
  K::IGrRectangle(0.2, 0.2, 0.4, 0.4);
  K::IGrCircle(0.5, 0.5, 0.1);
  K::IGrEllipse(0.5, 0.5, 0.1, 0.75);
  // Three x values, three y values and then their count, which has to match both lists.
  K::IGrPolygonSimple({0.1, 0.2, 0.3}, {0.1, 0.3, 0.1}, 3);
  K::IGrTriangle(0.1, 0.1, 0.2, 0.3, 0.3, 0.1);
  K::WGrTextFont(K::FontSans, K::TextBold + K::TextItalic, 0.008, 0.02);
  K::IGrCharJustify("C");
  K::WGrTextString(0.5, 0.5, "Vardex");
  // presentation graphics
  double gx = 0.0, gy = 0.0, px = 0.0, py = 0.0, x2 = 0.0, y2 = 0.0;
  K::IPgArea(0.15, 0.15, 0.85, 0.85);
  // Limits go in as the lower left corner and then the upper right: x runs from 10 to 120 and y
  // from -100 to 5000.
  K::IPgUnits(10.0, -100.0, 120.0, 5000.0);
  K::IPgGetUnits(px, py, x2, y2);
  // One set of two points, which is why the lists given to IPgXYPairs below hold two values each.
  K::IPgNewPlot(K::PgMarkerPlot, 1, 2);
  K::IPgStyle(1, 0, 3, 0, 255, 255);
  K::IPgMarker(1, 14);
  K::IPgLineType(1, 1);
  K::IPgXYPairs({20.0, 30.0}, {1.0, 2.0});
  K::IPgUnitsToGrUnits(20.0, 1.0, gx, gy);
  K::IPgUnitsFromGrUnits(gx, gy, px, py);
  K::IPgBorder();
  K::IPgXAxisPos(-100.0);
  K::IPgXScale("TN");
  K::IPgYScale("TN");
  K::IPgXLabel("2Theta", "R");
  K::IPgYLabel("Intensity (arb. units)", "9");
  K::IPgTitle("Cycle:  1", "R");
  K::IPgNewPlot(K::PgLineMarkerPlot, 1, 2);
  // The second and third lists are the bars' lower and upper ends as y values, not as distances
  // from the point: the first bar runs from 0.5 to 1.5.
  K::IPgErrorBars({20.0, 30.0}, {0.5, 1.5}, {1.5, 2.5});
  K::IPgXTickLength(1.0);
  K::IPgYTickLength(1.0);
  K::IPgXMinorTicks(-1);
  K::IPgYMinorTicks(-1);
  K::IPgXNumberAngle(0.0);
  K::IPgYNumberAngle(0.0);
  K::IPgXNumberDistance(0.38);
  K::IPgYNumberDistance(1.5);
  // An empty list must convert as well as a filled one, so an overload that makes a bare pair of
  // braces ambiguous would break this line.
  K::IPgXTickPositions({});
  K::IPgYTickPositions({0.0, 2500.0, 5000.0});
  K::IPgYLabel("Intensity", "CV");
  K::IPgNewPlot(K::PgHistogram, 1, 2);
  K::IPgHistogram({1.0, 2.0});
  K::IPgKeyArea(0.85, 0.5, 0.95, 0.85);
  K::IPgKeyTitle("Levels", "L");
  K::IPgKey({"Observed"}, "");
  K::IPgKeyEntry(1, 0.87, 0.8, "Observed");
  K::IPgNewPlot(K::PgPolarPlot, 1, 2);
  K::IPgPolarUnits(10.0);
  K::IPgPolarAxes(0.0, 0.0);
  K::IPgPolarRadialScale("NT");
  K::IPgPolarAngularScale("NT");
  K::IPgPolarGrid(K::PolarGridCircles);
  K::IPgPolarGrid(K::PolarGridSpokes);
  K::IPgNewPlot(K::PgPieChart, 1, 2);
  K::IPgPieChart({30.0, 70.0}, 90.0, "          ");
  // The pie key follows IPgPieChart because it needs a drawn pie; without one the call is refused
  // with ErrBadRange.
  K::IPgKey({"a", "b"}, "P");
  K::IPgNewPlot(K::PgSurface3D, 7, 0);
  K::IPgUnitsZ(0.0, 100.0);
  K::IPgView3D(30.0, 22.5);
  K::IPgAxisLength3D(1, 0.6);
  K::IPgWalls3D(16777215, 16777215, 12632256);
  K::IPgBox3D();
  K::IPgScale3D(2, "NT");
  K::IPgLabel3D(3, "Intensity (arb. units)", "CV");
  K::IPgUnits3DToGrUnits(0.0, 0.0, 0.0, gx, gy);
  // Four values fill the 2 by 2 grid, so the list's length is the product of the two sizes.
  K::IPgSurf3Data({0.0, 1.0, 1.0, 2.0}, 2, 2);
  K::IPgSurf3DataCont({0.0, 1.0, 1.0, 2.0}, 2, 2);
  K::IPgNewPlot(K::PgLines3D, 1, 2);
  K::IPgXYZ3D({0.0, 0.0}, {10.0, 20.0}, {5.0, 6.0});
  std::vector<double> gridded;
  K::IPgGridWindow(0.2, 0.2);
  K::IPgGridEmpty(-100000.0);
  K::IPgGridScattered({0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {1.0, 2.0, 3.0}, 3, gridded, 50, 50);
  // The grid is const, so the contour calls that share it have to take it without modifying it.
  const std::vector<double> grid = {0.0, 1.0, 1.0, 2.0};
  K::IPgNewPlot(K::PgContourPlot, 4, 0);
  // Three levels part the values into four ranges, the same number as the 4 given to IPgNewPlot.
  K::IPgContourLevels({0.5, 1.0, 1.5});
  K::IPgContourLines(grid, 2, 2);
  K::IPgConFill2(grid, 2, 2);
  K::IPgConGrad2(grid, 2, 2);
  K::IPgContourKey();

  // hardcopy
  K::IGrHardcopySelect(1, K::HardcopySvg);
  K::IGrHardcopy("plot.svg");
  K::IGrHardcopy("S");
  K::IGrHardcopySelect(1, K::HardcopyPostScript);
  K::WHardcopyOptions(1, text);
  K::IGrHardcopySelect(1, K::HardcopyPrinter);
  K::WHardcopyOptionsText();
  K::IGrHardcopyTextFile("fourier.out");

  K::IGrSelect(K::TargetWindow, 0);
  K::WBitmapPut(bitmap, 0, 0);
  // A named constant takes the place of a coordinate, so it must convert to the same parameter
  // type as the 0 above.
  K::WBitmapPut(bitmap, K::BitmapCentred, 0);
  K::WBitmapGet(bitmap, 0);
  K::IGrSaveImage("plot.png");
  K::WBitmapDestroy(bitmap);

  // OpenGL
  K::WglSelect(K::TargetField, 1001);
  K::WglSelect(K::TargetBitmap, bitmap);
  K::WglTextFont(K::FontSerif, 0.1);
  K::WglTextString("a*");
  K::WglSwapBuffers();
  // The selecting call must also compile with a lone 0, without a target's number.
  K::WglSelect(0);

  // processes and the operating system
  i = K::IOsCommand("ctlpad", {"nacl.pcr"}, K::ProcBlocked, 0.0);
  i = K::WInfoOpSystem(1) + K::WInfoOpSystem(2);
  (void)K::IOsSeparator();
  K::IOsVariable("VARDEX", text);
  K::IOsDirName(text);
  K::IOsDirChange("/tmp");
  K::IOsDirMake("/tmp/.vxsu");
  (void)K::IOsDirExists("/tmp");
  K::IOsCopyFile("a.pcr", "b.pcr");
  K::IOsDeleteFile("b.pcr");
  K::IOsDirCount("/tmp", "*.pcr", i);
  std::vector<std::string> names;
  K::IOsDirEntries("/tmp", "*.pcr", names);
  (void)i;
  (void)j;
  (void)x;
  (void)d;
}

TEST(KitCalls, EveryCallOfTheProgramsCompiles) {
  // Taking the address uses the function, which would otherwise be an unused static one that need
  // not be emitted. The comparison holds whenever the file builds; the build is the real test.
  void (*calls)() = every_call;
  EXPECT_NE(calls, nullptr);
}

}  // namespace
