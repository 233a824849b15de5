// The viewer's program state: its reset to the no-file state, what the reset keeps, and the packed colours.
#include <gtest/gtest.h>

#include "recivue_init.hpp"
#include "core/recivue_param.hpp"
#include "recivue_test_support.hpp"

namespace {

namespace P = RCVU_PARAM;
namespace PT = recivue_test;

// Everything the reset sets, checked at once.
void expect_no_file_state() {
  EXPECT_EQ(PT::D().Title.trimmed(), "");
  EXPECT_EQ(PT::D().Laue.trimmed(), "");
  EXPECT_EQ(PT::D().Radiation.trimmed(), "");
  EXPECT_EQ(PT::D().Atoms.Atom_Count, 0);
  EXPECT_EQ(PT::D().Ref_Obs.NRef, 0);
  EXPECT_EQ(PT::D().Ref_Calc.NRef, 0);
  EXPECT_EQ(PT::D().NCells, 0);
  EXPECT_EQ(PT::D().NData, 0);
  EXPECT_EQ(PT::D().NSpots, 0);
  EXPECT_EQ(PT::D().N_Ref_Points, 0);
  EXPECT_EQ(PT::D().N_Ang_Data, 0);
  // Storage itself must be released, not just the counts: a count of 0 beside an array that is
  // still allocated fails here.
  EXPECT_FALSE(PT::D().Ref_XY.allocated());
  EXPECT_FALSE(PT::D().Spot_XYZ.allocated());
  EXPECT_FALSE(PT::D().Spot_HKL.allocated());
  EXPECT_FALSE(PT::D().Spot_Selected.allocated());
  EXPECT_FALSE(PT::D().Ref_Points.allocated());
  EXPECT_FALSE(PT::D().Ang_Data.allocated());
  // The empty state needs -1 because 0 is itself a geometry code, the bisecting one, that the
  // angle conversion accepts.
  EXPECT_EQ(PT::D().Geometry, -1);
  EXPECT_EQ(PT::D().Lambda, 0.0f);
  EXPECT_EQ(PT::D().Det_Dist, 0.0f);
  EXPECT_EQ(PT::D().Dmin, 1.0f);
  EXPECT_EQ(PT::D().Dmax, 50.0f);
  EXPECT_EQ(PT::V().Zoom_3D, 1.0f);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 4; ++k)
      for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(PT::D().RecCell_Vec(i, k, c), 0.0f);
        EXPECT_EQ(PT::D().RecCell_View(i, k, c), 0.0f);
      }
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(PT::D().XYZ_Lim(i, 1), 0.0f);
    EXPECT_EQ(PT::D().XYZ_Lim(i, 2), 0.0f);
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(PT::V().Plane_Vec(j, i), 0.0f);
    EXPECT_FALSE(PT::V().Plot_Cell(i));
    EXPECT_TRUE(PT::V().Move_Cell(i));
    for (int j = 1; j <= 3; ++j) {
      // The three matrices return to the identity and not to zero, so a vector multiplied by one
      // of them stays as it is; row 2, for example, must read 0, 1, 0.
      const float one = i == j ? 1.0f : 0.0f;
      EXPECT_EQ(PT::V().Rot_Mat(i, j), one);
      EXPECT_EQ(PT::D().Cart_To_HKL(i, j), one);
      EXPECT_EQ(PT::V().Cell_Rot(i, j), one);
    }
  }
  // The flags share one expectation, so a failure shows that some flag was left true but not which
  // one.
  for (bool b : {PT::V().Mode_2D, PT::V().Mode_3D, PT::D().ED_Loaded, PT::D().Ang_Loaded, PT::V().ED_Dialog_Open, PT::V().RecCell_Dialog_Open,
                 PT::V().Show_Absences, PT::V().Show_Obs, PT::V().Mouse_Down, PT::V().Rot_XY_Mode, PT::V().Rot_Z_Mode, PT::V().Shift_Mode,
                 PT::V().Zoom_Mode, PT::V().Plot_RecCell, PT::V().Show_Res_Circles})
    EXPECT_FALSE(b);
  EXPECT_EQ(PT::V().View_Mode, 0);
  for (int m = 1; m <= 4; ++m) {
    EXPECT_EQ(PT::D().Layer(m), 0);
    EXPECT_EQ(PT::D().Layer_Lim(1, m), 0);
    EXPECT_EQ(PT::D().Layer_Lim(2, m), 0);
  }
  EXPECT_EQ(PT::V().Shift_X, 0.0f);
  EXPECT_EQ(PT::V().Shift_Y, 0.0f);
  EXPECT_EQ(PT::V().Scale, 1.0f);
  EXPECT_EQ(PT::D().Mark_Size, 0.0f);
  EXPECT_EQ(PT::V().NRes_Circles, 0);
  // Colour and distance are both restored in all ten slots, including those beyond the number in
  // use. D goes to -1, which cannot be a real spacing; the {123, 2.5} that the test below puts
  // into slot 4 must leave no trace.
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(PT::V().Res_Circle(i).Colour, P::Default_Res_Colour(i));
    EXPECT_EQ(PT::V().Res_Circle(i).D, -1.0f);
  }
  EXPECT_EQ(PT::V().Int_Kind, 0);
  EXPECT_EQ(PT::V().Surf_Elev, 22.5f);
  EXPECT_EQ(PT::V().Surf_Azim, 0.0f);
  EXPECT_EQ(PT::V().Bitmap_3D, 0);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(PT::V().Int_Colour(i), P::Default_Int_Colour(i));
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(PT::V().Axis_Colour(i), P::Default_Axis_Colour(i));
}

// A field already at its default would pass even if the reset ignored it, so differing values are
// written first. The fields fall into two groups: those the reset must restore, checked by
// expect_no_file_state, and those it must leave alone, checked at the end.
TEST(RecivueState, TheResetTwiceGivesTheNoFileStateAndKeepsCellsGroupAndPlanes) {
  recivue_test::fresh_state();
  // A state as a file and the user leave it.
  PT::D().Cells(1).Lengths = {4.0f, 5.0f, 6.0f};
  PT::D().SpG.Number = 14;
  PT::D().NCells = 2;
  PT::D().Title = "a title";
  PT::D().Radiation = "neutrons";
  PT::D().Ref_Obs.NRef = 5;
  // These arrays get real bounds so that the reset has storage to release. The counts set beside
  // them, such as 5 spots, 4 points and 3 angle records, must fall to 0 in the same call.
  PT::D().Ref_XY.allocate(5, 3);
  PT::D().Spot_XYZ.allocate(5, 5);
  PT::D().Spot_HKL.allocate(3, 5);
  PT::D().Spot_Selected.allocate(5);
  PT::D().Ref_Points.allocate(4);
  PT::D().N_Ref_Points = 4;
  PT::D().Ang_Data.allocate(3);
  PT::D().N_Ang_Data = 3;
  PT::D().NData = 3;
  PT::D().NSpots = 5;
  PT::D().Geometry = 5;
  PT::D().Dmin = 0.7f;
  PT::D().XYZ_Lim(1, 2) = 1.4f;
  PT::D().RecCell_View(2, 3, 1) = 0.5f;
  PT::V().Mode_3D = true;
  PT::V().Rot_Z_Mode = true;
  PT::V().Move_Cell(2) = false;
  PT::V().Plot_Cell(3) = true;
  PT::V().Rot_Mat(1, 2) = 0.3f;
  PT::V().Res_Circle(4) = {123, 2.5f};
  PT::V().NRes_Circles = 4;
  PT::V().Int_Colour(7) = 1;
  PT::V().Axis_Colour(2) = 2;
  PT::V().Grid_Colour = 3;
  // The plane count, plane 6, the zone, the input name, the error flag, Quit and Contour_Handle
  // must come through the reset unchanged. Bitmap_3D, set last, does not belong to them and must
  // return to 0.
  PT::D().N_ED_Planes = 6;
  PT::D().ED_Plane(6).U1_Module = 0.25f;
  PT::D().Zone.Zone_Axis = {1, 1, 0};
  PT::D().Input_File = "kept.qvl";
  PT::D().Input_Error = true;
  PT::V().Quit = 1;
  PT::V().Contour_Handle = 7;
  PT::V().Bitmap_3D = 9;

  // The first call meets filled fields and allocated arrays, the second meets arrays that are
  // already released, so the reset has to work without any storage to free.
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  expect_no_file_state();
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  expect_no_file_state();
  // Kept: the cells, the group, the planes, the zone, the file's name and what the reset does not own.
  EXPECT_EQ(PT::D().Cells(1).Lengths(2), 5.0f);
  EXPECT_EQ(PT::D().SpG.Number, 14);
  EXPECT_EQ(PT::D().N_ED_Planes, 6);
  EXPECT_EQ(PT::D().ED_Plane(6).U1_Module, 0.25f);
  EXPECT_EQ(PT::D().Zone.Zone_Axis(1), 1);
  EXPECT_EQ(PT::D().Input_File.trimmed(), "kept.qvl");
  // An error flag raised before the reset survives it, so a caller cannot rely on this call to
  // clear the flag before a new read.
  EXPECT_TRUE(PT::D().Input_Error);
  EXPECT_EQ(PT::V().Quit, 1);
  EXPECT_EQ(PT::V().Contour_Handle, 7);
}

// A colour is one integer: low byte + 256 * middle byte + 65536 * high byte, each from 0 to 255.
// Thus 16711935 is 255 + 65536 * 255, with the middle byte 0, and 16777215 has all three bytes at
// 255.
TEST(RecivueState, ColoursArePackedAsTheKitTakesThem) {
  recivue_test::fresh_state();
  EXPECT_EQ(PT::V().Grid_Colour, 255);
  EXPECT_EQ(PT::V().Absence_Colour, 16711935);
  EXPECT_EQ(PT::V().Node_Colour, 16777215);
  // Components 0, 128 and 255 give 32768 + 16711680 = 16744448; swapping the first and last would
  // give a different number.
  EXPECT_EQ(PT::V().Res_Circle(2).Colour, 0 + 256 * 128 + 65536 * 255);
  EXPECT_EQ(PT::V().Int_Colour(20), 223);
  EXPECT_EQ(PT::V().Axis_Colour(9), 3 + 256 * 222 + 65536 * 222);
  // The string comparison looks at the characters; comparing the two pointers would prove nothing
  // about the text.
  EXPECT_STREQ(P::Version, "02.00");
  EXPECT_STREQ(P::Version_Date, "June - 2013");
}

}  // namespace
