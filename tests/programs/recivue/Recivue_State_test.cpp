// The viewer's program state: its reset to the no-file state, what the reset keeps, and the packed colours.
#include <gtest/gtest.h>

#include "recivue_init.hpp"
#include "core/recivue_param.hpp"
#include "recivue_test_support.hpp"

namespace {

namespace P = RCVU_PARAM;

// Everything the reset sets, checked at once.
void expect_no_file_state() {
  EXPECT_EQ(P::Title.trimmed(), "");
  EXPECT_EQ(P::Laue.trimmed(), "");
  EXPECT_EQ(P::Radiation.trimmed(), "");
  EXPECT_EQ(P::Atoms.Atom_Count, 0);
  EXPECT_EQ(P::Ref_Obs.NRef, 0);
  EXPECT_EQ(P::Ref_Calc.NRef, 0);
  EXPECT_EQ(P::NCells, 0);
  EXPECT_EQ(P::NData, 0);
  EXPECT_EQ(P::NSpots, 0);
  EXPECT_EQ(P::N_Ref_Points, 0);
  EXPECT_EQ(P::N_Ang_Data, 0);
  EXPECT_FALSE(P::Ref_XY.allocated());
  EXPECT_FALSE(P::Spot_XYZ.allocated());
  EXPECT_FALSE(P::Spot_HKL.allocated());
  EXPECT_FALSE(P::Spot_Selected.allocated());
  EXPECT_FALSE(P::Ref_Points.allocated());
  EXPECT_FALSE(P::Ang_Data.allocated());
  EXPECT_EQ(P::Geometry, -1);
  EXPECT_EQ(P::Lambda, 0.0f);
  EXPECT_EQ(P::Det_Dist, 0.0f);
  EXPECT_EQ(P::Dmin, 1.0f);
  EXPECT_EQ(P::Dmax, 50.0f);
  EXPECT_EQ(P::Zoom_3D, 1.0f);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 4; ++k)
      for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(P::RecCell_Vec(i, k, c), 0.0f);
        EXPECT_EQ(P::RecCell_View(i, k, c), 0.0f);
      }
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(P::XYZ_Lim(i, 1), 0.0f);
    EXPECT_EQ(P::XYZ_Lim(i, 2), 0.0f);
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(P::Plane_Vec(j, i), 0.0f);
    EXPECT_FALSE(P::Plot_Cell(i));
    EXPECT_TRUE(P::Move_Cell(i));
    for (int j = 1; j <= 3; ++j) {
      const float one = i == j ? 1.0f : 0.0f;
      EXPECT_EQ(P::Rot_Mat(i, j), one);
      EXPECT_EQ(P::Cart_To_HKL(i, j), one);
      EXPECT_EQ(P::Cell_Rot(i, j), one);
    }
  }
  for (bool b : {P::Mode_2D, P::Mode_3D, P::ED_Loaded, P::Ang_Loaded, P::ED_Dialog_Open, P::RecCell_Dialog_Open,
                 P::Show_Absences, P::Show_Obs, P::Mouse_Down, P::Rot_XY_Mode, P::Rot_Z_Mode, P::Shift_Mode,
                 P::Zoom_Mode, P::Plot_RecCell, P::Show_Res_Circles})
    EXPECT_FALSE(b);
  EXPECT_EQ(P::View_Mode, 0);
  for (int m = 1; m <= 4; ++m) {
    EXPECT_EQ(P::Layer(m), 0);
    EXPECT_EQ(P::Layer_Lim(1, m), 0);
    EXPECT_EQ(P::Layer_Lim(2, m), 0);
  }
  EXPECT_EQ(P::Shift_X, 0.0f);
  EXPECT_EQ(P::Shift_Y, 0.0f);
  EXPECT_EQ(P::Scale, 1.0f);
  EXPECT_EQ(P::Mark_Size, 0.0f);
  EXPECT_EQ(P::NRes_Circles, 0);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(P::Res_Circle(i).Colour, P::Default_Res_Colour(i));
    EXPECT_EQ(P::Res_Circle(i).D, -1.0f);
  }
  EXPECT_EQ(P::Int_Kind, 0);
  EXPECT_EQ(P::Surf_Elev, 22.5f);
  EXPECT_EQ(P::Surf_Azim, 0.0f);
  EXPECT_EQ(P::Bitmap_3D, 0);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(P::Int_Colour(i), P::Default_Int_Colour(i));
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(P::Axis_Colour(i), P::Default_Axis_Colour(i));
}

TEST(RecivueState, TheResetTwiceGivesTheNoFileStateAndKeepsCellsGroupAndPlanes) {
  recivue_test::fresh_state();
  // A state as a file and the user leave it.
  P::Cells(1).Lengths = {4.0f, 5.0f, 6.0f};
  P::SpG.Number = 14;
  P::NCells = 2;
  P::Title = "a title";
  P::Radiation = "neutrons";
  P::Ref_Obs.NRef = 5;
  P::Ref_XY.allocate(5, 3);
  P::Spot_XYZ.allocate(5, 5);
  P::Spot_HKL.allocate(3, 5);
  P::Spot_Selected.allocate(5);
  P::Ref_Points.allocate(4);
  P::N_Ref_Points = 4;
  P::Ang_Data.allocate(3);
  P::N_Ang_Data = 3;
  P::NData = 3;
  P::NSpots = 5;
  P::Geometry = 5;
  P::Dmin = 0.7f;
  P::XYZ_Lim(1, 2) = 1.4f;
  P::RecCell_View(2, 3, 1) = 0.5f;
  P::Mode_3D = true;
  P::Rot_Z_Mode = true;
  P::Move_Cell(2) = false;
  P::Plot_Cell(3) = true;
  P::Rot_Mat(1, 2) = 0.3f;
  P::Res_Circle(4) = {123, 2.5f};
  P::NRes_Circles = 4;
  P::Int_Colour(7) = 1;
  P::Axis_Colour(2) = 2;
  P::Grid_Colour = 3;
  P::N_ED_Planes = 6;
  P::ED_Plane(6).U1_Module = 0.25f;
  P::Zone.Zone_Axis = {1, 1, 0};
  P::Input_File = "kept.qvl";
  P::Input_Error = true;
  P::Quit = 1;
  P::Contour_Handle = 7;
  P::Bitmap_3D = 9;

  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  expect_no_file_state();
  RCVU_INIT::INIT_GLOBAL_PARAMETERS();
  expect_no_file_state();
  // Kept: the cells, the group, the planes, the zone, the file's name and what the reset does not own.
  EXPECT_EQ(P::Cells(1).Lengths(2), 5.0f);
  EXPECT_EQ(P::SpG.Number, 14);
  EXPECT_EQ(P::N_ED_Planes, 6);
  EXPECT_EQ(P::ED_Plane(6).U1_Module, 0.25f);
  EXPECT_EQ(P::Zone.Zone_Axis(1), 1);
  EXPECT_EQ(P::Input_File.trimmed(), "kept.qvl");
  EXPECT_TRUE(P::Input_Error);
  EXPECT_EQ(P::Quit, 1);
  EXPECT_EQ(P::Contour_Handle, 7);
}

TEST(RecivueState, ColoursArePackedAsTheKitTakesThem) {
  recivue_test::fresh_state();
  EXPECT_EQ(P::Grid_Colour, 255);
  EXPECT_EQ(P::Absence_Colour, 16711935);
  EXPECT_EQ(P::Node_Colour, 16777215);
  EXPECT_EQ(P::Res_Circle(2).Colour, 0 + 256 * 128 + 65536 * 255);
  EXPECT_EQ(P::Int_Colour(20), 223);
  EXPECT_EQ(P::Axis_Colour(9), 3 + 256 * 222 + 65536 * 222);
  EXPECT_STREQ(P::Version, "02.00");
  EXPECT_STREQ(P::Version_Date, "June - 2013");
}

}  // namespace
