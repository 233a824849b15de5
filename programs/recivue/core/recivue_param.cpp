// The viewer's program-wide state with its start values.
#include "core/recivue_param.hpp"

namespace RCVU_PARAM {

namespace {
vx::rt::Arr3<float> cell_tips() {
  vx::rt::Arr3<float> a;
  a.allocate(3, 4, 3, 0.0f);
  return a;
}
vx::rt::Arr3<int> cell_ranges() {
  vx::rt::Arr3<int> a;
  a.allocate(2, 3, 3, 0);
  for (int c = 1; c <= 3; ++c)
    for (int j = 1; j <= 3; ++j) {
      a(1, j, c) = -3;
      a(2, j, c) = 3;
    }
  return a;
}
}  // namespace

int Quit = 0;
bool Mode_2D = false;
bool Mode_3D = false;
bool Input_Error = false;
int Contour_Handle = -1;
int Bitmap_3D = 0;
bool Mouse_Down = false;

Text<4> OS_Tag;
Text<1> Dir_Sep;
Text<150> Viduv_Dir;
Text<150> Start_Dir;
Text<150> Last_Dir;
Text<150> Input_File;
Text<150> Edit_File;
Text<150> Export_Base;
Text<150> Hkl_File;
Text<150> Ref_File;
Text<150> ED_File;

Text<80> Title;
Text<5> Laue;
Text<10> Radiation;

FVec<ORVL_Cell_Metrics::Cell_Type, 3> Cells{};
int NCells = 0;
ORVL_Crystallographic_Symmetry::Space_Group SpG;
ORVL_Atoms::Atom_List Atoms;
ORVL_Reflection_Utilities::Reflection_List Ref_Obs;
ORVL_Reflection_Utilities::Reflection_List Ref_Calc;
vx::rt::Mat<float> Ref_XY;

float Dmin = 1.0f;
float Dmax = 50.0f;
float Lambda = 0.0f;
float Det_Dist = 0.0f;
int Geometry = -1;
FMat<float, 3, 2> XYZ_Lim{};
FVec<ED_Plane_Type, Max_ED_Planes> ED_Plane{};
FVec<Text<80>, Max_ED_Planes> ED_Plane_Label{};
FMat<int, 3, Max_ED_Planes> ED_Zone_Axis{};
int N_ED_Planes = 0;
bool ED_Loaded = false;
bool Ang_Loaded = false;
vx::rt::Vec<Spot_Record> Ref_Points;
int N_Ref_Points = 0;
vx::rt::Vec<Angle_Record> Ang_Data;
int N_Ang_Data = 0;
int NData = 0;

int Max_Unindexed = 0;
float Camera_Constant = 1.0f;
float Angular_Tolerance = 0.5f;
float Reciprocal_Length_Tolerance = 0.002f;

Text<12> Detector_Name;

FMat<float, 2, 3> Plane_Vec{};
ORVL_Cell_Metrics::Zone_Plane_Basis Zone{};
int View_Mode = 0;
FVec<int, 4> Layer{};
FMat<int, 2, 4> Layer_Lim{};
int Int_Kind = 0;
float Scale = 1.0f;
float Mark_Size = 0.0f;
bool Show_Obs = false;
bool Show_Absences = false;
bool Show_Res_Circles = false;
bool Plot_RecCell = false;
int NRes_Circles = 0;

const FVec<int, Max_Res_Circles> Default_Res_Colour{
    Packed_Colour(0, 0, 255),     Packed_Colour(0, 128, 255), Packed_Colour(0, 255, 255), Packed_Colour(128, 255, 128),
    Packed_Colour(0, 255, 64),    Packed_Colour(255, 128, 0), Packed_Colour(255, 0, 0),   Packed_Colour(255, 255, 0),
    Packed_Colour(0, 0, 0),       Packed_Colour(255, 255, 255)};
const FVec<int, 20> Default_Int_Colour{
    Packed_Colour(0, 255, 0), Packed_Colour(0, 0, 251), Packed_Colour(23, 23, 255), Packed_Colour(62, 62, 255),
    Packed_Colour(31, 131, 184), Packed_Colour(78, 176, 214), Packed_Colour(128, 128, 255), Packed_Colour(3, 222, 222),
    Packed_Colour(103, 254, 213), Packed_Colour(10, 245, 169), Packed_Colour(10, 245, 128), Packed_Colour(16, 248, 33),
    Packed_Colour(135, 222, 18), Packed_Colour(199, 247, 53), Packed_Colour(234, 234, 0), Packed_Colour(255, 255, 0),
    Packed_Colour(255, 62, 62), Packed_Colour(255, 60, 60), Packed_Colour(255, 0, 0), Packed_Colour(223, 0, 0)};
const FVec<int, 9> Default_Axis_Colour{
    Packed_Colour(0, 0, 255),   Packed_Colour(255, 0, 0),   Packed_Colour(0, 255, 0),
    Packed_Colour(255, 255, 0), Packed_Colour(0, 255, 255), Packed_Colour(255, 0, 255),
    Packed_Colour(0, 0, 191),   Packed_Colour(0, 0, 251),   Packed_Colour(3, 222, 222)};

FVec<Resolution_Circle, Max_Res_Circles> Res_Circle = [] {
  FVec<Resolution_Circle, Max_Res_Circles> r{};
  for (int i = 1; i <= Max_Res_Circles; ++i) r(i) = {Default_Res_Colour(i), -1.0f};
  return r;
}();

int NSpots = 0;
vx::rt::Mat<float> Spot_XYZ;
vx::rt::Mat<int> Spot_HKL;
vx::rt::Vec<int> Spot_Selected;
vx::rt::M3<float> Rot_Mat{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
vx::rt::M3<float> Cart_To_HKL{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
vx::rt::M3<float> Cell_Rot{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
vx::rt::Arr3<float> RecCell_Vec = cell_tips();
vx::rt::Arr3<float> RecCell_View = cell_tips();
float Zoom_3D = 1.0f;
float Shift_X = 0.0f;
float Shift_Y = 0.0f;
bool Rot_XY_Mode = false;
bool Rot_Z_Mode = false;
bool Shift_Mode = false;
bool Zoom_Mode = false;
FVec<bool, 3> Plot_Cell{false, false, false};
FVec<bool, 3> Move_Cell{true, true, true};
vx::rt::Arr3<int> Cell_Range = cell_ranges();
bool ED_Dialog_Open = false;
bool RecCell_Dialog_Open = false;

FVec<float, 6> DynCell_Value{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
FVec<float, 6> DynCell_Base{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
FVec<float, 6> DynCell_Step{100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
Text<20> DynCell_System;

float Surf_Elev = 22.5f;
float Surf_Azim = 0.0f;

int Grid_Colour = Packed_Colour(255, 0, 0);
int Node_Colour = Packed_Colour(255, 255, 255);
int Absence_Colour = Packed_Colour(255, 0, 255);
FVec<int, 20> Int_Colour = Default_Int_Colour;
FVec<int, 9> Axis_Colour = Default_Axis_Colour;

}  // namespace RCVU_PARAM
