// The modeless dialogs beside the 3-D view: the planes' table, the reciprocal cells' settings and the dynamic cell
// with its trackbars, each change handed to the handlers as the message loop hands it.
#include <gtest/gtest.h>

#include <QVariant>
#include <QWidget>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "recivue_gene.hpp"
#include "recivue_init.hpp"
#include "recivue_plot.hpp"
#include "core/recivue_proc.hpp"
#include "recivue_test_support.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace K = vx::kit;
namespace T = vx::kit::test;
namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace PL = RCVU_PLOT;
namespace G = RCVU_GEN;
namespace I = RCVU_INIT;

// A change inside one field (from and to the same field), or a move of the focus from one to another.
void field_changed(int dialog, int field, int to = -1) {
  // The handlers take no arguments and read the loop's message, so the message is reset whole
  // first and nothing of an earlier event can reach them.
  recivue_test::loop().Msg = K::Win_Message{};
  recivue_test::loop().Msg.win = dialog;
  recivue_test::loop().Msg.dialog = true;
  recivue_test::loop().Msg.value1 = field;
  // With the default of -1 the same field goes into both values: field_changed(d, 1048) sends 1048
  // and 1048, a change, while field_changed(d, 1043, 1047) sends two different fields, a focus
  // move.
  recivue_test::loop().Msg.value2 = to < 0 ? field : to;
  G::EVENTO_FIELDCHANGED();
}
// A button event carries its id in value1 alone; value2 keeps what the reset message gives it.
void push_button(int dialog, int button) {
  recivue_test::loop().Msg = K::Win_Message{};
  recivue_test::loop().Msg.win = dialog;
  recivue_test::loop().Msg.dialog = true;
  recivue_test::loop().Msg.value1 = button;
  G::EVENTO_PUSHBUTTON();
}
int grid_box(int field, int column, int row) {
  // The start value -1 is neither ticked nor unticked, so a read that sets nothing cannot pass for
  // either. The call names no dialog and depends on the one last chosen with WDialogSelect.
  int s = -1;
  K::WGridGetCheckBox(field, column, row, s);
  return s;
}
int box(int field) {
  int s = -1;
  K::WDialogGetCheckBox(field, s);
  return s;
}
std::string grid_text(int field, int column, int row) {
  // The buffer is blank-filled and the padding trimmed afterwards. Its 40 characters hold the
  // longest text compared here, the 30 characters of an index pair.
  std::string t(40, ' ');
  K::WGridGetCellString(field, column, row, t);
  return std::string(vx::rt::trim(t));
}
std::string field_text(int field) {
  std::string t(40, ' ');
  K::WDialogGetString(field, t);
  return std::string(vx::rt::trim(t));
}
std::size_t bitmap_draws() {
  // The number itself means little; the tests take it before and after an event to see whether the
  // handler drew the 3-D view again.
  std::size_t n = 0;
  for (const auto& p : T::primitives(K::TargetWindow, 0)) n += p.kind == "bitmap" ? 1 : 0;
  return n;
}

// The main window with the 3-D view's bitmap, a cell and a group; the planes of a generated orthorhombic crystal.
class RecivueModeless : public ::testing::Test {
 protected:
  void SetUp() override {
    recivue_test::fresh_state();
    I::MAIN_WINDOW();
    // The bitmap takes the width and height of the main window, so the window has to be made
    // first.
    K::WBitmapCreate(PT::V().Bitmap_3D, K::WInfoWindow(0, 1), K::WInfoWindow(0, 2));
    PT::V().Mode_3D = true;
    PT::V().Show_Obs = true;
    // The right angles make the reciprocal axes simply 1/4, 1/5 and 1/6 along x, y and z.
    ORVL_Cell_Metrics::Set_Cell_Metrics({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(1));
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P m m m", PT::D().SpG);
    PT::D().NCells = 1;
    // RECIP_CELL_3D works on the first NCells cells, so the cell and the count are both set before
    // it.
    RCVU_PROC::RECIP_CELL_3D();
    PL::SET_SCALE_LIMITS();
  }
  void TearDown() override {
    PT::V().Mode_3D = false;
    K::WindowClose();
  }
  void load_planes() {
    std::ifstream in(recivue_test::data_dir() + "/ed_planes/orthorhombic.txt");
    // A failed ASSERT leaves only this helper and not the calling test, which goes on to its own
    // check of the plane or spot count.
    ASSERT_TRUE(in.good());
    std::string skip;
    // Two heading lines come before the rows of numbers.
    std::getline(in, skip);
    std::getline(in, skip);
    int n = 0;
    // The loop ends at the first row whose four real numbers cannot be read, which is normally the
    // end of the file.
    for (float u1, u2, ang, ref; in >> u1 >> u2 >> ang >> ref;) {
      int z[3];
      in >> z[0] >> z[1] >> z[2];
      // The three integers that close a row are read only to bring the stream to the next one.
      // Planes are numbered from 1, so the counter is raised before it is used.
      P::ED_Plane_Type& e = PT::D().ED_Plane(++n);
      // Assigning a fresh record clears indices and spot numbers that an earlier calculation may
      // have left in this slot.
      e = P::ED_Plane_Type{};
      e.U1_Module = u1;
      e.U2_Module = u2;
      e.U1U2_Angle = ang;
      e.Ref_Angle = ref;
      e.Shown = true;
      PT::D().ED_Plane_Label(n) = "plane " + std::to_string(n);
    }
    PT::D().N_ED_Planes = n;
    PT::D().ED_Loaded = true;
    for (int m = 1; m <= 3; ++m) {
      PT::D().XYZ_Lim(m, 1) = -10.0f;
      PT::D().XYZ_Lim(m, 2) = 10.0f;
    }
    PT::D().Dmin = 1.0f;
    // The generator comes last because it turns the shown planes into spots using the limits and
    // Dmin set above. Its console output is caught to keep the test log short.
    recivue_test::console_of([] { RCVU_PROC::GEN_CARTESIAN_ED(PT::D().ED_Plane, PT::D().N_ED_Planes, PT::D().Dmin); });
  }
};

TEST_F(RecivueModeless, PlanesTableShowsThePlanesAndItsBoxesChooseThem) {
  load_planes();
  ASSERT_GE(PT::D().N_ED_Planes, 5);
  const int n = PT::D().N_ED_Planes;
  PL::DIALOG_ED_ANGLES();
  K::WDialogSelect(PL::ED_Angles_Dialog);
  // Columns of grid 1043, one row per plane: 1 the label, 2 both lengths and their angle, 3 the
  // shown box, 4 the reference angle, 5 the indices of both vectors, 6 the zone axis.
  EXPECT_EQ(grid_text(1043, 1, 1), "plane 1");
  EXPECT_EQ(grid_text(1043, 2, 1), vx::rt::trim(vx::rt::sformat("(2F8.4,F8.2)", PT::D().ED_Plane(1).U1_Module,
                                                               PT::D().ED_Plane(1).U2_Module, PT::D().ED_Plane(1).U1U2_Angle)));
  EXPECT_EQ(grid_box(1043, 3, 2), 1);
  // The indices stay blank until a cell has been calculated.
  EXPECT_EQ(grid_text(1043, 5, 1), "");

  // Only plane 3, then all again.
  K::WDialogPutInteger(1049, 3);
  K::WDialogPutCheckBox(1048, 1);
  // Both boxes are ticked when the event arrives, so the 0 read from 1047 afterwards shows that
  // the handler of 1048 cleared it.
  K::WDialogPutCheckBox(1047, 1);
  field_changed(PL::ED_Angles_Dialog, 1048);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(PT::D().ED_Plane(i).Shown, i == 3) << i;
  EXPECT_EQ(box(1047), 0);
  // The spot count for one plane is kept; with all planes shown again the list has to be longer,
  // which proves that the spots were generated anew and not just the flags changed.
  const int only_three = PT::D().NSpots;
  K::WDialogPutCheckBox(1047, 1);
  field_changed(PL::ED_Angles_Dialog, 1047);
  for (int i = 1; i <= n; ++i) EXPECT_TRUE(PT::D().ED_Plane(i).Shown) << i;
  EXPECT_EQ(box(1048), 0);
  EXPECT_GT(PT::D().NSpots, only_three);

  // A plane number beyond the planes hides every plane.
  K::WDialogPutInteger(1049, n + 1);
  K::WDialogPutCheckBox(1048, 1);
  field_changed(PL::ED_Angles_Dialog, 1048);
  for (int i = 1; i <= n; ++i) EXPECT_FALSE(PT::D().ED_Plane(i).Shown) << i;
}

TEST_F(RecivueModeless, AnglesOfShownPlanesMoveTheirSpotsHiddenOnesAreNotReadAndFocusMovesDrawNothing) {
  load_planes();
  PL::DIALOG_ED_ANGLES();
  K::WDialogSelect(PL::ED_Angles_Dialog);
  // With plane 3 alone shown, every spot in the list belongs to it, and any movement seen later
  // comes from its angle.
  K::WDialogPutInteger(1049, 3);
  K::WDialogPutCheckBox(1048, 1);
  field_changed(PL::ED_Angles_Dialog, 1048);
  ASSERT_GT(PT::D().NSpots, 0);
  std::vector<float> before;
  for (int i = 1; i <= PT::D().NSpots; ++i) before.push_back(PT::D().Spot_XYZ(i, 2));
  // Plane 2 is hidden now. The 77 degrees put into its row below must not reach its Ref_Angle.
  const float hidden_angle = PT::D().ED_Plane(2).Ref_Angle;
  K::WGridPutCellReal(1043, 4, 3, PT::D().ED_Plane(3).Ref_Angle + 30.0f);
  K::WGridPutCellReal(1043, 4, 2, 77.0f);
  // Counted after the grid is filled and before the event, so the difference is the handler's own
  // drawing.
  const std::size_t draws = bitmap_draws();
  field_changed(PL::ED_Angles_Dialog, 1043);
  EXPECT_GT(bitmap_draws(), draws);
  EXPECT_FLOAT_EQ(PT::D().ED_Plane(2).Ref_Angle, hidden_angle);
  // One moved spot is enough, since a spot on the axis of the turn stays where it is. Spots count
  // from 1 and the saved vector from 0.
  int moved = 0;
  for (int i = 1; i <= PT::D().NSpots; ++i)
    moved += std::fabs(PT::D().Spot_XYZ(i, 2) - before[static_cast<std::size_t>(i - 1)]) > 1e-4f ? 1 : 0;
  EXPECT_GT(moved, 0);
  // An angle that is no number keeps the one before.
  const float kept = PT::D().ED_Plane(3).Ref_Angle;
  K::WGridPutCellString(1043, 4, 3, "abc");
  field_changed(PL::ED_Angles_Dialog, 1043);
  EXPECT_FLOAT_EQ(PT::D().ED_Plane(3).Ref_Angle, kept);
  // The focus going from one field to another changes and draws nothing.
  const std::size_t now = bitmap_draws();
  // The box of plane 1 is ticked in the grid, but the event names two different fields, so the
  // tick is not taken over and the plane stays hidden.
  K::WGridPutCellCheckBox(1043, 3, 1, 1);
  field_changed(PL::ED_Angles_Dialog, 1043, 1047);
  EXPECT_FALSE(PT::D().ED_Plane(1).Shown);
  EXPECT_EQ(bitmap_draws(), now);
}

TEST_F(RecivueModeless, CalculateCellIndexesThePlanesWhoseSecondSpotIsSelected) {
  load_planes();
  PT::D().ED_Plane(3).Shown = false;
  // Changing Shown does not touch the spot list by itself. The spots are generated again so that
  // plane 3 has none and Spot_U2 of the other planes points into the new list.
  recivue_test::console_of([] { RCVU_PROC::GEN_CARTESIAN_ED(PT::D().ED_Plane, PT::D().N_ED_Planes, PT::D().Dmin); });
  const int outside = PT::D().ED_Plane(2).Spot_U2;
  // Spots are numbered from 1, so 0 would be no valid index for the deselection below.
  ASSERT_GT(outside, 0);
  PT::D().Spot_Selected(outside) = 0;
  PL::DIALOG_ED_ANGLES();
  const std::string console = recivue_test::console_of([] { push_button(PL::ED_Angles_Dialog, 1066); });
  // No message box means that a cell was found; its text and the console output are added to a
  // failure to show why.
  ASSERT_EQ(T::boxes().size(), 0u) << T::last_box().text << console;
  K::WDialogSelect(PL::ED_Angles_Dialog);
  const auto& e = PT::D().ED_Plane(1);
  // The width is fixed: "(" is 1, three I4 are 12, ")  (" is 4, three more I4 are 12 and ")" is 1,
  // together 30 characters.
  const std::string indices = vx::rt::sformat("(2(a,3i4),a)", "(", e.HKL_U1(1), e.HKL_U1(2), e.HKL_U1(3), ")  (",
                                              e.HKL_U2(1), e.HKL_U2(2), e.HKL_U2(3), ")");
  EXPECT_EQ(indices.size(), 30u);
  EXPECT_EQ(grid_text(1043, 5, 1), indices);
  EXPECT_EQ(grid_text(1043, 6, 1), vx::rt::sformat("(a,3i4,a)", "[", PT::D().ED_Zone_Axis(1, 1), PT::D().ED_Zone_Axis(2, 1),
                                                   PT::D().ED_Zone_Axis(3, 1), "]"));
  // Plane 2 has no indices because its second spot is deselected, plane 3 because it is hidden.
  EXPECT_EQ(grid_text(1043, 5, 2), "");
  EXPECT_EQ(grid_text(1043, 5, 3), "");
  EXPECT_EQ(grid_text(1043, 6, 2), "");

  // No spots: no cell, the box and nothing written.
  PT::D().NSpots = 0;
  // A marker text in the grid shows that the failing path does not clear the cells either.
  K::WGridPutCellString(1043, 5, 2, "kept");
  recivue_test::console_of([] { push_button(PL::ED_Angles_Dialog, 1066); });
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::last_box().text, " Problem! The unit cell has not been determined!");
  K::WDialogSelect(PL::ED_Angles_Dialog);
  EXPECT_EQ(grid_text(1043, 5, 2), "kept");

  push_button(PL::ED_Angles_Dialog, 1037);
  EXPECT_FALSE(PT::V().ED_Dialog_Open);
  EXPECT_EQ(T::dialog_widget(PL::ED_Angles_Dialog), nullptr);
}

TEST_F(RecivueModeless, CellsSettingsReadOnlyTheCellsInUseAndExitSwitchesTheCellPlotOff) {
  ORVL_Cell_Metrics::Set_Cell_Metrics({7.0f, 7.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(2));
  PT::D().NCells = 2;
  // Cell_Range is indexed by bound (1 lower, 2 upper), axis and cell, so this is the lower bound
  // of cell 2 along the first axis.
  PT::D().Cell_Range(1, 1, 2) = -2;
  PL::DIALOG_RECIP_CELLS();
  K::WDialogSelect(PL::Recip_Cells_Dialog);
  int v = 0;
  // Grid 1046 has a column per axis and two rows per cell: row 2c - 1 is the lower bound of cell c
  // and row 2c the upper one. Row 3 is thus the lower bound of cell 2, and row 6 the upper bound
  // of cell 3.
  K::WGridGetCellInteger(1046, 1, 3, v);
  EXPECT_EQ(v, -2);
  K::WGridGetCellInteger(1046, 3, 6, v);
  EXPECT_EQ(v, 3);
  // The columns of this grid are the cells. All three are ticked, but with NCells = 2 the third
  // tick is not read.
  for (int c = 1; c <= 3; ++c) K::WGridPutCellCheckBox(1035, c, 1, 1);
  field_changed(PL::Recip_Cells_Dialog, 1035);
  EXPECT_TRUE(PT::V().Plot_Cell(1));
  EXPECT_TRUE(PT::V().Plot_Cell(2));
  EXPECT_FALSE(PT::V().Plot_Cell(3));
  K::WGridPutCellCheckBox(1036, 1, 1, 0);
  field_changed(PL::Recip_Cells_Dialog, 1036);
  EXPECT_FALSE(PT::V().Move_Cell(1));
  EXPECT_TRUE(PT::V().Move_Cell(2));

  // With one cell in use only rows 1 and 2 are read, so the -5 in row 3 has to be ignored.
  PT::D().NCells = 1;
  K::WGridPutCellInteger(1046, 2, 1, -1);
  K::WGridPutCellInteger(1046, 2, 2, 2);
  K::WGridPutCellInteger(1046, 2, 3, -5);
  K::WGridPutCellString(1046, 3, 2, "x");
  field_changed(PL::Recip_Cells_Dialog, 1046);
  EXPECT_EQ(PT::D().Cell_Range(1, 2, 1), -1);
  EXPECT_EQ(PT::D().Cell_Range(2, 2, 1), 2);
  EXPECT_EQ(PT::D().Cell_Range(2, 3, 1), 3);   // no number: kept
  EXPECT_EQ(PT::D().Cell_Range(1, 2, 2), -3);  // row 3 is cell 2's, not in use
  PT::D().NCells = 2;

  // The plot switch, the open flag and the menu tick are set by hand, as they stand while the
  // cells are plotted, so that the exit button has something to undo.
  PT::V().Plot_RecCell = true;
  PT::V().RecCell_Dialog_Open = true;
  K::WMenuSetState(I::Cmd_Plot_Cell, K::ItemChecked, 1);
  push_button(PL::Recip_Cells_Dialog, 1037);
  EXPECT_FALSE(PT::V().RecCell_Dialog_Open);
  EXPECT_FALSE(PT::V().Plot_RecCell);
  EXPECT_EQ(K::WMenuGetState(I::Cmd_Plot_Cell, K::ItemChecked), 0);
  // The exit also lets every cell in use move again: cell 1 was unticked above and is movable once
  // more.
  EXPECT_TRUE(PT::V().Move_Cell(1));
  EXPECT_TRUE(PT::V().Move_Cell(2));
  // The shared state goes back to ranges of -3 to 3 and no plotted cell, so nothing set here
  // carries over.
  for (int c = 1; c <= 3; ++c)
    for (int j = 1; j <= 3; ++j) {
      PT::D().Cell_Range(1, j, c) = -3;
      PT::D().Cell_Range(2, j, c) = 3;
    }
  PT::V().Plot_Cell = {false, false, false};
}

TEST_F(RecivueModeless, InThePlaneViewTheDialogsChangeTheStateAndDrawNothing) {
  PT::V().Mode_3D = false;
  PT::V().Mode_2D = true;
  PL::DIALOG_RECIP_CELLS();
  K::WDialogSelect(PL::Recip_Cells_Dialog);
  K::WGridPutCellCheckBox(1035, 1, 1, 1);
  const std::size_t draws = bitmap_draws();
  field_changed(PL::Recip_Cells_Dialog, 1035);
  // The handler takes the box over in either view; only the drawing depends on the 3-D mode.
  EXPECT_TRUE(PT::V().Plot_Cell(1));
  EXPECT_EQ(bitmap_draws(), draws);
  PT::V().Plot_Cell(1) = false;
  PT::V().Mode_2D = false;
}

// ---- the dynamic cell ----

class RecivueDynamicCell : public RecivueModeless {
 protected:
  void open(const char* group, vx::rt::FVec<float, 6> cell) {
    // The dialog fills its fields from the group and from cell 1, and the crystal system decides
    // which of them can move, so both are set before it opens.
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup(group, PT::D().SpG);
    ORVL_Cell_Metrics::Set_Cell_Metrics({cell(1), cell(2), cell(3)}, {cell(4), cell(5), cell(6)}, PT::D().Cells(1));
    RCVU_PROC::RECIP_CELL_3D();
    PL::DIALOG_DYNAMIC_CELL();
    K::WDialogSelect(PL::Dynamic_Cell_Dialog);
  }
  void move(int p, int t) {
    K::WDialogSelect(PL::Dynamic_Cell_Dialog);
    K::WDialogPutTrackbar(PL::DynCell_Trackbar(p), t);
    field_changed(PL::Dynamic_Cell_Dialog, PL::DynCell_Trackbar(p));
    // Selected again after the event because the reads that follow in the tests name no dialog.
    K::WDialogSelect(PL::Dynamic_Cell_Dialog);
  }
  void fine(int p, int on) {
    K::WDialogSelect(PL::Dynamic_Cell_Dialog);
    K::WDialogPutCheckBox(PL::DynCell_Fine_Box(p), on);
    field_changed(PL::Dynamic_Cell_Dialog, PL::DynCell_Fine_Box(p));
    K::WDialogSelect(PL::Dynamic_Cell_Dialog);
  }
  int trackbar(int p) {
    int t = -99;
    K::WDialogGetTrackbar(PL::DynCell_Trackbar(p), t);
    return t;
  }
  std::string shown(int p) {
    const auto& f = T::field_widget(PL::Dynamic_Cell_Dialog, PL::DynCell_Real_Field(p));
    return f ? field_text(PL::DynCell_Real_Field(p)) : "";
  }
};

TEST_F(RecivueDynamicCell, TrackbarStepsAndFineBoxesFollowTheTable) {
  open("P -1", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  struct Case {
    int p;
    bool fine;
    int t;
    const char* shows;
  };
  // The value shown is base * (1 + t / step). A length has step 100, so 5 * 1.5 = 7.5, and 1000
  // with the fine box, so 5 * 1.05 = 5.25. Gamma has 100 and 200: 90 * 1.5 = 135 and 90 * 1.25 =
  // 112.5.
  for (const Case& c : {Case{1, false, 50, "7.5000"}, Case{1, false, -50, "2.5000"}, Case{1, true, 50, "5.2500"},
                        Case{6, true, 50, "112.500"}, Case{6, false, 50, "135.000"}}) {
    SCOPED_TRACE(std::to_string(c.p) + " " + std::to_string(c.t));
    // Opening the dialog anew takes the base values from cell 1 and starts with the fine boxes
    // off; the last row needs this, as gamma was fine in the row before it.
    PL::DIALOG_DYNAMIC_CELL();
    K::WDialogSelect(PL::Dynamic_Cell_Dialog);
    if (c.fine) fine(c.p, 1);
    move(c.p, c.t);
    EXPECT_EQ(field_text(PL::DynCell_Real_Field(c.p)), c.shows);
    K::WDialogUnload(PL::Dynamic_Cell_Dialog);
    // The cell goes back for the next row.
    ORVL_Cell_Metrics::Set_Cell_Metrics({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(1));
  }
  // The fine box: its labels, the trackbar to 0 and the value unchanged; the box of gamma leaves beta alone.
  PL::DIALOG_DYNAMIC_CELL();
  K::WDialogSelect(PL::Dynamic_Cell_Dialog);
  for (int p = 1; p <= 6; ++p) {
    EXPECT_EQ(field_text(PL::DynCell_Left_Label(p)), "-100%") << p;
    EXPECT_EQ(field_text(PL::DynCell_Right_Label(p)), "+100%") << p;
  }
  // The trackbar brings a to 5 * 1.2 = 6. Ticking the fine box makes this 6 the new base and puts
  // the trackbar at 0, so the change of step does not make the value jump.
  move(1, 20);
  fine(1, 1);
  EXPECT_EQ(trackbar(1), 0);
  EXPECT_FLOAT_EQ(PT::V().DynCell_Base(1), 6.0f);
  EXPECT_EQ(field_text(PL::DynCell_Left_Label(1)), "-10%");
  EXPECT_EQ(field_text(PL::DynCell_Right_Label(1)), "+10%");
  fine(1, 0);
  EXPECT_EQ(field_text(PL::DynCell_Right_Label(1)), "+100%");
  fine(6, 1);
  EXPECT_EQ(field_text(PL::DynCell_Left_Label(6)), "-20%");
  // Each parameter has its own step: gamma is fine, beta was never touched and a is coarse again
  // after its box was cleared.
  EXPECT_FLOAT_EQ(PT::V().DynCell_Step(6), 200.0f);
  EXPECT_FLOAT_EQ(PT::V().DynCell_Step(5), 100.0f);
  EXPECT_FLOAT_EQ(PT::V().DynCell_Step(1), 100.0f);
}

TEST_F(RecivueDynamicCell, CrystalSystemsDecideWhatMovesAndWhatFollows) {
  // Tetragonal: b follows a, b's own trackbar does nothing, c alone.
  open("P 4/m m m", {5.0f, 5.0f, 8.0f, 90.0f, 90.0f, 90.0f});
  // a becomes 5 * 1.1 = 5.5, and b takes over both the value and the trackbar position.
  move(1, 10);
  EXPECT_EQ(trackbar(2), 10);
  EXPECT_EQ(field_text(PL::DynCell_Real_Field(2)), "5.5000");
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(2), 5.5f);
  move(2, 30);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(2), 5.5f);
  // c moves on its own: 8 * 1.5 = 12, with a left at 5.5.
  move(3, 50);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(3), 12.0f);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(1), 5.5f);
  K::WDialogUnload(PL::Dynamic_Cell_Dialog);

  // Monoclinic: beta follows its trackbar, alpha and gamma do not.
  open("P 1 21/c 1", {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f});
  // beta becomes 100 * 1.1 = 110 degrees.
  move(5, 10);
  EXPECT_NEAR(PT::D().Cells(1).Angles(2), 110.0f, 1e-3f);
  move(4, 10);
  move(6, 10);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Angles(1), 90.0f);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Angles(3), 90.0f);
  K::WDialogUnload(PL::Dynamic_Cell_Dialog);

  // Hexagonal: gamma 120 whatever the field holds.
  open("P 63/m m c", {3.0f, 3.0f, 5.0f, 90.0f, 90.0f, 120.0f});
  // The typed 95 is put straight into the field, and the move by 0 only makes the handler read the
  // dialog. The 120 degrees then come from the crystal system.
  K::WDialogPutReal(PL::DynCell_Real_Field(6), 95.0f);
  move(3, 0);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Angles(3), 120.0f);
  K::WDialogUnload(PL::Dynamic_Cell_Dialog);
}

TEST_F(RecivueDynamicCell, CubicFieldStatesAndTheTypedGroupWithItsConstraints) {
  open("F d -3 m", {5.431f, 5.431f, 5.431f, 90.0f, 90.0f, 90.0f});
  EXPECT_EQ(field_text(1050), "F d -3 m");
  // Lengths are shown with four decimals and angles with three.
  EXPECT_EQ(field_text(PL::DynCell_Real_Field(1)), "5.4310");
  EXPECT_EQ(field_text(PL::DynCell_Real_Field(4)), "90.000");
  const auto enabled = [](int field) { return T::field_widget(PL::Dynamic_Cell_Dialog, field)->isEnabled(); };
  EXPECT_TRUE(enabled(PL::DynCell_Real_Field(1)));
  EXPECT_TRUE(enabled(PL::DynCell_Trackbar(1)));
  EXPECT_TRUE(enabled(PL::DynCell_Fine_Box(1)));
  const auto read_only = [](int field) {
    return T::field_widget(PL::Dynamic_Cell_Dialog, field)->property("readOnly").toBool();
  };
  EXPECT_FALSE(read_only(PL::DynCell_Real_Field(1)));
  // In a cubic cell the other five parameters follow a: their number fields can be read but not
  // typed into, and their trackbars and fine boxes are disabled.
  for (int p = 2; p <= 6; ++p) {
    EXPECT_TRUE(read_only(PL::DynCell_Real_Field(p))) << p;
    EXPECT_FALSE(enabled(PL::DynCell_Trackbar(p))) << p;
    EXPECT_FALSE(enabled(PL::DynCell_Fine_Box(p))) << p;
  }
  K::WDialogUnload(PL::Dynamic_Cell_Dialog);

  // "P 4/m m m" typed over an orthorhombic group with 4, 5, 6: the tetragonal group, b forced to a, the field kept.
  open("P m m m", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f});
  K::WDialogPutString(1050, "P 4/m m m");
  field_changed(PL::Dynamic_Cell_Dialog, 1050);
  K::WDialogSelect(PL::Dynamic_Cell_Dialog);
  EXPECT_EQ(std::string(vx::rt::trim(PT::D().SpG.Crystal_System.view())), "Tetragonal");
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(1), 4.0f);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(2), 4.0f);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(3), 6.0f);
  // The constraint is applied to the cell, not written back to the field: b is 4 in the cell while
  // its field still shows the 5 from before.
  EXPECT_EQ(field_text(PL::DynCell_Real_Field(2)), "5.0000");
  // The fields now follow the tetragonal system.
  EXPECT_FALSE(enabled(PL::DynCell_Trackbar(2)));
  EXPECT_TRUE(enabled(PL::DynCell_Trackbar(3)));

  // A symbol the library does not know: its message, the group before restored whole, the cell still applied.
  const std::string hall = std::string(vx::rt::trim(PT::D().SpG.Hall_Symbol.view()));
  K::WDialogPutString(1050, "Q 9 z");
  // A new c goes in with the bad symbol, so the 7 in the cell shows that a refused group does not
  // stop the cell values.
  K::WDialogPutReal(PL::DynCell_Real_Field(3), 7.0f);
  field_changed(PL::Dynamic_Cell_Dialog, 1050);
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::last_box().title, "Error Message");
  EXPECT_EQ(std::string(vx::rt::trim(PT::D().SpG.HM_Symbol.view())), "P 4/m m m");
  EXPECT_EQ(std::string(vx::rt::trim(PT::D().SpG.Hall_Symbol.view())), hall);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(3), 7.0f);
  K::WDialogSelect(PL::Dynamic_Cell_Dialog);
  EXPECT_EQ(field_text(1050), "P 4/m m m");
  // A length that is no number keeps the value before.
  K::WDialogPutString(PL::DynCell_Real_Field(3), "seven");
  // The field does hold the text, so the value kept below comes from the failed conversion and not
  // from a refused entry.
  ASSERT_EQ(field_text(PL::DynCell_Real_Field(3)), "seven");
  PL::DYNAMICCELL_GETDIALOGVALUES();
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(3), 7.0f);
  EXPECT_FLOAT_EQ(PT::V().DynCell_Value(3), 7.0f);

  K::WDialogUnload(PL::Dynamic_Cell_Dialog);

  // A cell the setter refuses: its message, the first cell and the picture as they were.
  open("P -1", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f});
  // Drawn once first, so that there is a picture and a count to compare with.
  PL::DRAW_PLOT_3D();
  const std::size_t draws = bitmap_draws();
  const float a_star = PT::D().RecCell_View(1, 2, 1);
  // Three angles of 170 degrees add up to 510, and a cell needs a sum below 360, so no volume
  // exists.
  for (int p = 4; p <= 6; ++p) K::WDialogPutReal(PL::DynCell_Real_Field(p), 170.0f);
  // a is changed too: if it still reads 4 afterwards, no part of the refused cell was taken over.
  K::WDialogPutReal(PL::DynCell_Real_Field(1), 9.0f);
  PL::DYNAMICCELL_GETDIALOGVALUES();
  // The first of the two boxes is the one for the unknown symbol above.
  ASSERT_EQ(T::boxes().size(), 2u);
  EXPECT_EQ(T::last_box().text, " Bad cell parameters");
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Lengths(1), 4.0f);
  EXPECT_FLOAT_EQ(PT::D().Cells(1).Angles(1), 90.0f);
  EXPECT_FLOAT_EQ(PT::D().RecCell_View(1, 2, 1), a_star);
  EXPECT_EQ(bitmap_draws(), draws);
}

TEST_F(RecivueDynamicCell, AChangeKeepsTheDrawnFirstCellTurnedAndZoomedWhileOtherCellsReset) {
  ORVL_Cell_Metrics::Set_Cell_Metrics({6.0f, 6.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, PT::D().Cells(2));
  PT::D().NCells = 2;
  open("P m m m", {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f});
  // The view turned by 30 degrees about z and zoomed by 1.1, as drags leave it, then drawn.
  const float c30 = std::cos(30.0f * 3.14159265f / 180.0f), s30 = std::sin(30.0f * 3.14159265f / 180.0f);
  for (int cell = 1; cell <= 2; ++cell)
    for (int j = 1; j <= 4; ++j) {
      // Column 1 is the origin and columns 2 to 4 are the axis tips. x and y are both read before
      // either is written, because the second product still needs the old x.
      const float x = PT::D().RecCell_View(1, j, cell), y = PT::D().RecCell_View(2, j, cell);
      PT::D().RecCell_View(1, j, cell) = 1.1f * (c30 * x - s30 * y);
      PT::D().RecCell_View(2, j, cell) = 1.1f * (s30 * x + c30 * y);
      PT::D().RecCell_View(3, j, cell) *= 1.1f;
    }
  // The change carries on from the drawn orientation, so the turned view has to be drawn before
  // the cell is edited.
  PL::DRAW_PLOT_3D();
  K::WDialogSelect(PL::Dynamic_Cell_Dialog);
  K::WDialogPutReal(PL::DynCell_Real_Field(1), 5.0f);
  // Trackbar 2 at 0 leaves b as it is; the event only makes the handler read the dialog, and with
  // it the new a of 5.
  move(2, 0);
  // a* of the new cell (1/5 along x before) turned and zoomed: 1.1 * 0.2 * (cos 30, sin 30, 0).
  EXPECT_NEAR(PT::D().RecCell_View(1, 2, 1), 1.1f * 0.2f * c30, 1e-5f);
  EXPECT_NEAR(PT::D().RecCell_View(2, 2, 1), 1.1f * 0.2f * s30, 1e-5f);
  // c* lies along the turning axis, so only the zoom acts on it: 1.1 / 6.
  EXPECT_NEAR(PT::D().RecCell_View(3, 4, 1), 1.1f / 6.0f, 1e-5f);
  // The stored vectors of cell 1 take the turned and zoomed form too, so they agree with the view.
  EXPECT_NEAR(PT::D().RecCell_Vec(1, 2, 1), PT::D().RecCell_View(1, 2, 1), 1e-7f);
  // Cell 2 is back in the unrotated frame, unzoomed.
  EXPECT_NEAR(PT::D().RecCell_View(1, 2, 2), 1.0f / 6.0f, 1e-5f);
  EXPECT_NEAR(PT::D().RecCell_View(2, 2, 2), 0.0f, 1e-6f);
  EXPECT_NEAR(PT::D().Cells(1).Lengths(1), 5.0f, 1e-6f);
  push_button(PL::Dynamic_Cell_Dialog, K::IDCANCEL);
  EXPECT_EQ(T::dialog_widget(PL::Dynamic_Cell_Dialog), nullptr);
}

}  // namespace
