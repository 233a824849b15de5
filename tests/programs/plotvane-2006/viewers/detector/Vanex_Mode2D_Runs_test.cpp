// The 2-D detector viewer's instruments and runs: the detector table, the pixel axes, reading a range of runs, the
// strongest count, the run's information in the panel and the typed UB matrix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "programs/plotvane-2006/viewers/detector/vanex_mode2d_test_support.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"
#include "rt/io.hpp"

namespace {

using namespace vanex_mode2d_test;

// Checks the viewer's path from an instrument name to a shown run mostly by calling its functions
// directly and reading the state and the panel record. Reading needs a fixed order: a fresh
// viewer, an instrument that sets the detector's pixels, the folder's lists, and only then a range
// to read. A good read selects the first run at its strongest frame and fills the panel. The graph
// records, the typed UB matrix and its dialog are tested as well, the dialog by actions prepared
// before it opens.
struct Geometry_Case {
  const char* name;
  float distance, pitch_h, pitch_v;
  int nx, nz, type;
};

TEST(Mode2DInstruments, DetectorRowByNameInTheCasesListed) {
  // Only the listed spellings match, with trailing blanks ignored. "t4New" is not one of them, so
  // it gets the same 32 x 32 row as KASBINU and the empty name, not the 128 x 128 one.
  const Geometry_Case cases[] = {{"T4", 488.0f, 2.0f, 2.0f, 32, 32, 2},
                                 {"t4", 488.0f, 2.0f, 2.0f, 32, 32, 2},
                                 {"F62", 488.0f, 2.0f, 2.0f, 32, 32, 2},
                                 {"f62  ", 488.0f, 2.0f, 2.0f, 32, 32, 2},
                                 {"T4new", 488.0f, 1.0f, 1.0f, 128, 128, 2},
                                 {"t4new", 488.0f, 1.0f, 1.0f, 128, 128, 2},
                                 {"T4NEW", 488.0f, 1.0f, 1.0f, 128, 128, 2},
                                 {"t4New", 488.0f, 2.0f, 2.0f, 32, 32, 2},
                                 {"M84", 760.0f, 2.5f, 1.56f, 640, 256, 3},
                                 {"m84", 760.0f, 2.5f, 1.56f, 640, 256, 3},
                                 {"M84       ", 760.0f, 2.5f, 1.56f, 640, 256, 3},
                                 {"KASBINU", 488.0f, 2.0f, 2.0f, 32, 32, 2},
                                 {"", 488.0f, 2.0f, 2.0f, 32, 32, 2}};
  for (const Geometry_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const D::Detector_Row g = D::Detector_Geometry_Row(c.name);
    EXPECT_EQ(g.distance, c.distance);
    EXPECT_EQ(g.pitch_h, c.pitch_h);
    EXPECT_EQ(g.pitch_v, c.pitch_v);
    EXPECT_EQ(g.pixels_h, c.nx);
    EXPECT_EQ(g.pixels_v, c.nz);
    EXPECT_EQ(g.type, c.type);
  }
  // T4new runs are T4 runs to the reader, which knows the instrument by its first four letters.
  EXPECT_EQ(D::Reader_Instrument("T4new"), "T4");
  EXPECT_EQ(D::Reader_Instrument("M84 "), "M84");
}

TEST(Mode2DInstruments, PixelAxesFromTheTableOrTheInstrumentFile) {
  fresh_viewer();
  choose_instrument("M84");
  const D::Mode2D_State& s = D::State();
  EXPECT_EQ(s.Pixels_Per_Frame, 640 * 256);
  EXPECT_EQ(s.Pixel_X.size(), 640);
  // The axes hold pixel numbers counted from 1, so the last y value equals the number of rows.
  EXPECT_EQ(s.Pixel_Y(256), 256.0f);
  EXPECT_EQ(s.Frame_Image.extent(1), 640);
  EXPECT_EQ(s.Frame_Image.extent(2), 256);
  EXPECT_EQ(s.Image_Limits(2), 640.0f);
  EXPECT_EQ(s.Image_Limits(4), 256.0f);

  IR::Current_Instrm.name = "D19";
  IR::Current_Instrm.horiz_pixels = 48;
  IR::Current_Instrm.vert_pixels = 12;
  Vanex_Test_Access::values<D::Mode2D_Record>().Use_Instrument_File = true;
  // Cleared first, so that finding it true afterwards shows that Setup_Pixel_Axes accepted the
  // instrument from the file rather than the table.
  Vanex_Test_Access::values<D::Mode2D_Record>().Instrument_Known = false;
  D::Setup_Pixel_Axes();
  EXPECT_EQ(s.Instrument_Name.trimmed(), "D19");
  EXPECT_TRUE(s.Instrument_Known);
  EXPECT_EQ(s.Npix_X, 48);
  EXPECT_EQ(s.Npix_Y, 12);
  EXPECT_EQ(s.Pixel_X.size(), 48);
  EXPECT_EQ(s.Frame_Image.extent(2), 12);

  // No pixels: the limits say so and the arrays of the last detector stay.
  IR::Current_Instrm.horiz_pixels = 0;
  D::Setup_Pixel_Axes();
  // One zero direction is enough: 0 x 12 leaves no pixels per frame.
  EXPECT_EQ(s.Pixels_Per_Frame, 0);
  EXPECT_EQ(s.Image_Limits(2), 0.0f);
}

TEST(Mode2DRuns, RangeWithAMissingRunReadsTheOthersAndShowsTheFirstAtItsStrongestFrame) {
  fresh_viewer();
  choose_instrument("T4");
  // Of the four names only 101 and 103 fall in the range read below. -1 marks a name without a
  // numor, 201 lies above the range, and the absent 102 is passed over without a message.
  folder_lists({{"000101", 101}, {"notes.txt", -1}, {"000103", 103}, {"000201", 201}});
  read_range(101, 103);
  const D::Mode2D_State& s = D::State();
  EXPECT_TRUE(T::boxes().empty());
  ASSERT_EQ(s.Numor_Count, 2);
  EXPECT_EQ(s.Run_List(1).numor, 101);
  EXPECT_EQ(s.Run_List(2).numor, 103);
  EXPECT_TRUE(s.Runs_Loaded);
  EXPECT_TRUE(vanex_shared_state::State().Detector_Data_Loaded);
  EXPECT_EQ(s.Current_Numor, 101);
  // Run_List and Current_Index count from 1; 0 means that no run is selected.
  EXPECT_EQ(s.Current_Index, 1);
  EXPECT_EQ(s.Frame_Count, 3);
  EXPECT_EQ(s.Current_Frame, 3);  // pixel 501 holds 50 + k
  EXPECT_EQ(s.Panel.indicator, D::Indicator_Green);
  // The progress ends at the number of runs read, 2, not at the three numors the range spans.
  EXPECT_EQ(s.Panel.progress, 2);
  EXPECT_EQ(T::dialog_widget(D::Dialog_Read_Progress), nullptr);  // the progress dialog is gone again
  EXPECT_EQ(s.Panel.numor_min, 101);
  EXPECT_EQ(s.Panel.numor_max, 103);
  EXPECT_EQ(s.Panel.frame_max, 3);
  EXPECT_EQ(s.Panel.text.at(D::Field_Numor), "101");
  EXPECT_EQ(s.Panel.text.at(D::Field_Frame), "3");
  EXPECT_EQ(s.Panel.text.at(D::Field_Header), "EXPAREA001   30-Dec-26 10:00:00");
  EXPECT_EQ(s.Panel.text.at(D::Field_Title), "Detector run 101");
  EXPECT_EQ(s.Panel.text.at(D::Field_Reflection), " ===> hkl: (   0   0   0)");
  EXPECT_EQ(s.Panel.text.at(D::Field_Frames), "3");
  EXPECT_EQ(s.Panel.text.at(D::Field_Scan_Type), "omega");
  EXPECT_EQ(s.Panel.text.at(D::Field_Wavelength), "1.50000");
  // The first of two runs is shown, so there is no way back and one step forward.
  EXPECT_FALSE(s.Panel.enabled.at(D::Button_First_Numor));
  EXPECT_TRUE(s.Panel.enabled.at(D::Button_Next_Numor));
  EXPECT_TRUE(s.Panel.enabled.at(D::Button_Read_UB));
  EXPECT_TRUE(s.Panel.tool_on.at(D::Tool_Contour));
  EXPECT_FALSE(s.Panel.tool_on.at(40190));
  // The detector of the instrument and the run's UB are in place for the grid and the read-out.
  EXPECT_EQ(SG::Detector_Settings.pixels_h, 32);
  EXPECT_EQ(IR::Current_Orient.ub(1, 1), 0.1f);
  EXPECT_EQ(IR::Current_Orient.wave, 1.5f);

  // The folder's lists stay: a second "Read" reads the same runs again.
  read_range(101, 103);
  EXPECT_EQ(s.Numor_Count, 2);
  EXPECT_EQ(s.Run_List(2).numor, 103);
  EXPECT_TRUE(T::boxes().empty());
}

TEST(Mode2DRuns, RefusedReadsChangeNothing) {
  fresh_viewer();
  folder_lists({{"000101", 101}});
  struct Case {
    const char* instrument;
    int first, last;
    const char* message;
  };
  // The first case has its range the wrong way round, so it holds no numors. The next two have no
  // detector pixels, and H6R is an instrument the viewer does not show.
  const Case cases[] = {{"T4", 1583, 1582, "No Numors for allocating are present!!!"},
                        {"KASBINU", 101, 101, "Pixels by Frame is zero!!!"},
                        {"", 101, 101, "Pixels by Frame is zero!!!"},
                        {"H6R", 101, 101, "H6R runs cannot be shown in the 2-D viewer"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Clears the boxes of the previous case, so that exactly one is expected in each.
    T::reset();
    Vanex_Test_Access::values<D::Mode2D_Record>().Instrument_Name = c.instrument;
    const bool known = std::string(c.instrument) == "T4" || std::string(c.instrument) == "H6R";
    // The pixel counts are set by hand. H6R gets 32 so that it is refused for its own reason and
    // not for having no pixels.
    Vanex_Test_Access::values<D::Mode2D_Record>().Npix_X = Vanex_Test_Access::values<D::Mode2D_Record>().Npix_Y =
        known ? 32 : 0;
    D::Setup_Pixel_Axes();
    read_range(c.first, c.last);
    ASSERT_EQ(T::boxes().size(), 1u);
    EXPECT_EQ(T::boxes()[0].title, "Information Message");
    EXPECT_EQ(T::boxes()[0].text, c.message);
    // Not merely empty: a refused read must stop before the list is allocated.
    EXPECT_FALSE(D::State().Run_List.allocated());
    EXPECT_EQ(D::State().Numor_Count, 0);
    EXPECT_EQ(D::State().Panel.indicator, D::Indicator_Red);
    EXPECT_FALSE(vanex_shared_state::State().Detector_Data_Loaded);
  }
}

TEST(Mode2DRuns, ABrokenRunStopsTheReadAndKeepsTheRunsBefore) {
  fresh_viewer();
  choose_instrument("T4");
  folder_lists({{"000201", 201}, {"000202", 202}, {"000203", 203}});
  read_range(201, 203);
  const D::Mode2D_State& s = D::State();
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::boxes()[0].text, "Problem reading Counts in the Frame: 2");
  // The reader's error is cleared once it has been shown, so it does not outlast the message.
  EXPECT_FALSE(IR::Instrm_Error);
  // Run 201 was complete before 202 failed and stays in the list, and 203 is not read. Even so the
  // data do not count as loaded, and no run is selected or drawn.
  EXPECT_EQ(s.Numor_Count, 1);
  EXPECT_EQ(s.Run_List(1).numor, 201);
  EXPECT_FALSE(s.Runs_Loaded);
  EXPECT_FALSE(vanex_shared_state::State().Detector_Data_Loaded);
  EXPECT_EQ(s.Current_Index, 0);
  EXPECT_EQ(s.Panel.indicator, D::Indicator_Red);
  EXPECT_FALSE(s.Image_Drawn);
}

TEST(Mode2DRuns, RunsOfFewerPixelsThanTheDetectorAreRefused) {
  fresh_viewer();
  choose_instrument("T4new");
  folder_lists({{"000101", 101}});
  read_range(101, 101);
  ASSERT_EQ(T::boxes().size(), 1u);
  // T4new asks for 128 x 128 = 16384 counts in each of the three frames, 49152 in all. The same
  // run passes as T4, which asks for only 3 x 1024 = 3072.
  EXPECT_EQ(T::boxes()[0].text, "Numor 101 holds fewer counts than frames x pixels");
  EXPECT_EQ(D::State().Numor_Count, 0);
  EXPECT_FALSE(D::State().Runs_Loaded);
}

TEST(Mode2DRuns, EqualMaximaGoToTheLowestFrameThenTheLowestPixel) {
  fresh_viewer();
  choose_instrument("T4");
  folder_lists({{"000103", 103}});
  // The range may reach beyond the folder on both sides; only the listed 103 is read.
  read_range(100, 110);
  ASSERT_EQ(D::State().Numor_Count, 1);
  int frame = 0, pixel = 0;
  D::Strongest_Count(D::State().Run_List(1), frame, pixel);
  EXPECT_EQ(frame, 2);
  EXPECT_EQ(pixel, 17);
  EXPECT_EQ(D::State().Current_Frame, 2);
  // 1.6, -2.5 and 0.4 round half away from zero.
  EXPECT_EQ(D::State().Panel.text.at(D::Field_Reflection), " ===> hkl: (   2  -3   0)");
  // A run without counts has its strongest count at frame 1, pixel 1.
  IR::SXtal_Numor empty;
  D::Strongest_Count(empty, frame, pixel);
  // The indices count from 1, so even an empty run gets a frame and a pixel that are valid
  // positions, not 0.
  EXPECT_EQ(frame, 1);
  EXPECT_EQ(pixel, 1);
}

TEST(Mode2DRuns, AnglesAndReflectionLinesByScanType) {
  fresh_viewer();
  IR::SXtal_Numor run;
  run.angles = {10.0f, 20.0f, 30.0f, 40.0f, 0.0f};  // phi, chi, omega, gamma
  run.frame_values.allocate(7, 2);
  // Only frame 2 is filled, each row with 100 plus its number, so a printed 104 shows that it came
  // from row 4.
  for (int r = 1; r <= 7; ++r) run.frame_values(r, 2) = 100.0f + static_cast<float>(r);
  run.scan_type = "omega";
  // The columns are gamma, omega, chi and phi. A scan replaces the header value of its own angle
  // with row 4 of the frame, so omega shows 104 in place of 30 and a phi scan changes the last
  // column instead.
  EXPECT_EQ(D::Angles_Line(run, 2), "     40.0000    104.0000     20.0000     10.0000");
  run.scan_type = "phi";
  EXPECT_EQ(D::Angles_Line(run, 2), "     40.0000     30.0000     20.0000    104.0000");
  run.scan_type = "q-scan";
  // In a Q-scan all four angles move, so the whole line comes from rows 4 to 7.
  EXPECT_EQ(D::Angles_Line(run, 2), "    104.0000    105.0000    106.0000    107.0000");
  // A frame the run does not hold shows the header's angles.
  EXPECT_EQ(D::Angles_Line(run, 3), "     40.0000     30.0000     20.0000     10.0000");

  choose_instrument("T4");
  // The numor comes from the folder's list, so a file name that is not a plain number can be read
  // too.
  folder_lists({{"qscan_301", 301}});
  read_range(301, 301);
  // A Q-scan shows where it starts and ends with one decimal, where other scans round hkl to whole
  // numbers.
  EXPECT_EQ(D::State().Panel.text.at(D::Field_Reflection), " => Q-scan: (  1.0  2.0  3.0) --> (  1.5  2.5  3.5)");
  EXPECT_EQ(D::State().Panel.text.at(D::Field_Scan_Type), "q-scan");
}

TEST(Mode2DRuns, FindingARunAndSteppingItsFrames) {
  fresh_viewer();
  choose_instrument("T4");
  folder_lists({{"000101", 101}, {"000201", 201}});
  read_range(101, 201);
  D::Mode2D_State& s = Vanex_Test_Access::values<D::Mode2D_Record>();
  ASSERT_EQ(s.Numor_Count, 2);
  s.Current_Frame = 2;
  EXPECT_EQ(D::Find_Run_Index(102), 0);
  EXPECT_EQ(s.Current_Frame, 2);  // no match changes nothing
  // A match does more than return the index: it goes to frame 1 and takes over the run's frame
  // count, here 2, also as the panel's upper limit. Callers that want to keep the frame must save
  // it first.
  EXPECT_EQ(D::Find_Run_Index(201), 2);
  EXPECT_EQ(s.Current_Frame, 1);
  EXPECT_EQ(s.Frame_Count, 2);
  EXPECT_EQ(s.Panel.frame_max, 2);

  s.Current_Index = 1;
  // The search above left the state on the second run; run 1 and its three frames are put back by
  // hand before the buttons are tested.
  s.Frame_Count = 3;
  struct Case {
    int frame;
    bool back, forward;
  };
  // With three frames, the first allows no step back, the second allows both directions and the
  // last no step forward.
  for (const Case& c : {Case{1, false, true}, Case{2, true, true}, Case{3, true, false}}) {
    SCOPED_TRACE(c.frame);
    s.Current_Frame = c.frame;
    D::Show_Frame_Controls();
    EXPECT_EQ(s.Panel.enabled.at(D::Button_First_Frame), c.back);
    EXPECT_EQ(s.Panel.enabled.at(D::Button_Previous_Frame), c.back);
    EXPECT_EQ(s.Panel.enabled.at(D::Button_Next_Frame), c.forward);
    EXPECT_EQ(s.Panel.enabled.at(D::Button_Last_Frame), c.forward);
    EXPECT_EQ(s.Panel.text.at(D::Field_Frame), std::to_string(c.frame));
    EXPECT_EQ(s.Panel.text.at(D::Field_Angles), D::Angles_Line(s.Run_List(1), c.frame));
  }
  // In the omega scan and in projection the frame controls stay as they are.
  for (const bool scan : {true, false}) {
    // Each pass sets just one of the two modes, so each has to hold the controls still by itself.
    s.Plot_Mode = scan ? 1 : 0;
    s.Projection_Mode = !scan;
    s.Current_Frame = 1;
    D::Show_Frame_Controls();
    // "3" is left from the last case above. Current_Frame is now 1, so a rewritten field would
    // show "1".
    EXPECT_EQ(s.Panel.text.at(D::Field_Frame), "3");
  }
}

TEST(Mode2DGraphRecords, TheirRectanglesAreGivenCornerByCorner) {
  D::Reset_Graph_Settings(2);
  // The arguments go corner by corner, x1, y1, x2, y2, while the record is checked by axis: 0.8 is
  // the second argument's neighbour and belongs to area_x2, not area_y1.
  D::Set_Graph_Settings(2, 0.1f, 0.2f, 0.8f, 0.9f);
  // An empty optional leaves its field alone. The fourteen here skip to the plot rectangle, which
  // is followed by the lower and upper z limits.
  D::Set_Graph_Settings(2, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt, -5.0f, 1.0f, 5.0f, 3.0f, 7.0f, 8.0f);
  const D::Graph_Settings_Record& r = D::Graph_Settings()(2);
  EXPECT_EQ(r.area_x1, 0.1f);
  EXPECT_EQ(r.area_x2, 0.8f);
  EXPECT_EQ(r.area_y1, 0.2f);
  EXPECT_EQ(r.area_y2, 0.9f);
  EXPECT_EQ(r.units_x2, 1.0f);  // untouched since the reset
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0, zmax = 0, ay1 = 0;
  // The order is that of Set_Graph_Settings; a null pointer skips a value that is not wanted.
  D::Get_Graph_Settings(2, nullptr, &ay1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, &xmin, &ymin, &xmax, &ymax, nullptr, &zmax);
  EXPECT_EQ(ay1, 0.2f);
  EXPECT_EQ(xmin, -5.0f);
  EXPECT_EQ(ymin, 1.0f);
  EXPECT_EQ(xmax, 5.0f);
  EXPECT_EQ(ymax, 3.0f);
  EXPECT_EQ(zmax, 8.0f);
  D::Reset_Graph_Settings(2);
  EXPECT_EQ(D::Graph_Settings()(2).plot_xmin, 0.0f);
  EXPECT_EQ(D::Graph_Settings()(2).zmax, 1.0f);
}

TEST(Mode2DUB, TypedTextsOfThreeLines) {
  struct Case {
    const char* text;
    bool read;
  };
  const Case cases[] = {{"1 0 0\n0 1 0\n0 0 1", true},        {" 0.5, 0.25 ,1e-1\n0 2 0\n  0 0 3  ", true},
                        {"1 0 0 0 1 0 0 0 1", false},            // one line: rows 1 and 2 empty
                        {"1 0 0\n0 1\n0 0 1", false},            // a row of two numbers
                        {"1 0 0\n0 1 0\n0 0 x", false},          // a row that is no number
                        {"1 0 0\n0 1 0\n0 0 1\n5 5 5", false}};  // split at the first and the last: row 2 of six
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Filled with 9, which no text contains as a number, so that any element written can be told
    // from one left alone.
    vx::rt::M3<float> ub{9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(D::Parse_UB_Text(c.text, "\n", ub), c.read);
    if (!c.read) {
      // A refused text must leave the matrix as it was. In the case ending in x the second row is
      // good, yet its 0 may not appear here, so nothing may be stored before all three rows are
      // read.
      EXPECT_EQ(ub(2, 3), 9.0f);
      continue;
    }
  }
  vx::rt::M3<float> ub{};
  // The line break is an argument, so the same rows must also split at the two-character form,
  // without a stray carriage return spoiling a number.
  ASSERT_TRUE(D::Parse_UB_Text(" 0.5, 0.25 ,1e-1\r\n0 2 0\r\n  0 0 3  ", "\r\n", ub));
  EXPECT_EQ(ub(1, 1), 0.5f);
  EXPECT_EQ(ub(1, 2), 0.25f);
  EXPECT_EQ(ub(1, 3), 0.1f);
  EXPECT_EQ(ub(2, 2), 2.0f);
  EXPECT_EQ(ub(3, 3), 3.0f);
  EXPECT_EQ(ub(2, 1), 0.0f);
}

void type_ub(const std::string& text, int button) {
  // Has to be called before Read_UB_Dialog, which returns only after the dialog is closed. The
  // text and the button are captured by value because the action runs after type_ub has returned.
  when_shown(D::Dialog_Read_UB, [text, button] {
    K::WDialogSelect(D::Dialog_Read_UB);
    K::WDialogPutString(D::Field_UB_Text, text);
    T::click_button(D::Dialog_Read_UB, button);
  });
}

std::string shown_ub_text() {
  std::string shown;
  // Captured by reference, which is sound here because the dialog opens and closes inside this
  // function, while shown still exists.
  when_shown(D::Dialog_Read_UB, [&shown] {
    K::WDialogSelect(D::Dialog_Read_UB);
    vx::rt::Text<256> t;
    K::WDialogGetString(D::Field_UB_Text, t);
    shown = t.trimmed();
    // Leaves by cancel, so that looking at the text does not store it as the user's matrix.
    T::click_button(D::Dialog_Read_UB, K::IDCANCEL);
  });
  D::Read_UB_Dialog();
  return shown;
}

TEST(Mode2DUB, TheDialogReadsTheMatrixThatThenReplacesEveryRunsOwn) {
  fresh_viewer();
  Vanex_Test_Access::values<vanex_configuration::Configuration_Record>().OS_Tag = "LINU";
  choose_instrument("T4");
  folder_lists({{"000101", 101}, {"000103", 103}});
  read_range(101, 103);
  // The run's own matrix is offered first.
  EXPECT_EQ(shown_ub_text(),
            "  0.100000  0.000000  0.000000\n  0.000000  0.100000  0.000000\n"
            "  0.000000  0.000000  0.100000");
  EXPECT_FALSE(D::State().User_UB_Set);

  // Two rows are too few: the dialog reports the error and no matrix is taken over.
  type_ub("0.2 0 0\n0 0.25 0", K::IDOK);
  D::Read_UB_Dialog();
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::boxes()[0].text, " Error reading the UB-Matrix");
  EXPECT_FALSE(D::State().User_UB_Set);

  type_ub("0.2 0 0\n0 0.25 0\n0 0 0.5", K::IDOK);
  D::Read_UB_Dialog();
  // Still the one box from the refused text, so the good matrix was accepted without a message.
  EXPECT_EQ(T::boxes().size(), 1u);
  ASSERT_TRUE(D::State().User_UB_Set);
  EXPECT_EQ(D::State().User_UB(3, 3), 0.5f);
  for (int index : {1, 2}) {
    Vanex_Test_Access::values<D::Mode2D_Record>().Current_Index = index;
    // Showing a run's information sets the current orientation. Both runs must now get the typed
    // values instead of the 0.1 read from their files.
    D::Show_Run_Information();
    EXPECT_EQ(IR::Current_Orient.ub(1, 1), 0.2f);
    EXPECT_EQ(IR::Current_Orient.ub(2, 2), 0.25f);
    EXPECT_EQ(IR::Current_Orient.ub(3, 3), 0.5f);
  }
  // The matrix typed is offered again; a cancel keeps it.
  EXPECT_EQ(shown_ub_text(),
            "  0.200000  0.000000  0.000000\n  0.000000  0.250000  0.000000\n"
            "  0.000000  0.000000  0.500000");
  EXPECT_EQ(D::State().User_UB(2, 2), 0.25f);

  // A singular matrix is said, and the orientation before it stays.
  Vanex_Test_Access::values<D::Mode2D_Record>().User_UB = vx::rt::M3<float>{1, 2, 0, 2, 4, 0, 0, 0, 1};
  // The second row is twice the first, so the determinant is 1 x 4 - 2 x 2 = 0 and the matrix
  // cannot be inverted.
  D::Show_Run_Information();
  ASSERT_EQ(T::boxes().size(), 2u);
  EXPECT_EQ(T::boxes()[1].text, "Singular UB or Setting Matrix");
  EXPECT_FALSE(IR::Instrm_Error);
  // 0.25 is the value of the last good matrix; the singular one would have put 4 here.
  EXPECT_EQ(IR::Current_Orient.ub(2, 2), 0.25f);
}

}  // namespace
