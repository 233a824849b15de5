// The viewer's session in two records by owner: the data set the core reads and computes, the views the window keeps.
#pragma once

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Recivue_Test_Access;  // the tests' key (tests/programs/recivue/core/recivue_test_access.hpp)

namespace RCVU_PARAM {

using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::Text;

// Colours are packed as the kit takes them.
constexpr int Packed_Colour(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// One resolution circle; D below 0 means unset.
struct Resolution_Circle {
  int Colour = 0;
  float D = -1.0f;
};

// One line of the spot file: fractional indices, three spare values and the intensity.
struct Spot_Record {
  vx::rt::V3<float> H{};
  vx::rt::V3<float> Spare{};
  float Intensity = 0.0f;
};

// One line of the angle file: 1 gamma, 2 nu, 3 omega, 4 chi, 5 phi, 6 detector x, 7 detector z, 8-10 the
// reciprocal vector computed from them.
struct Angle_Record {
  FVec<float, 10> Slot{};
};

// One electron-diffraction reciprocal plane: its two basis moduli and their angle, its turn about the common row.
struct ED_Plane_Type {
  float U1_Module = 0.0f;
  float U2_Module = 0.0f;
  float U1U2_Angle = 0.0f;
  float Ref_Angle = 0.0f;
  vx::rt::V3<int> HKL_U1{};
  vx::rt::V3<int> HKL_U2{};
  Text<1> Cent_Type;
  bool Shown = false;
  int Spot_U1 = 0;
  int Spot_U2 = 0;
};

inline constexpr int Max_ED_Planes = 40;
inline constexpr int Max_Res_Circles = 10;

inline constexpr const char* Version = "02.00";
inline constexpr const char* Version_Date = "June - 2013";
inline constexpr const char* Credit_Line = "Vardex Viduv reciprocal-space viewer";

inline constexpr const char* DynCell_Fine_Length_Text = "10%";
inline constexpr const char* DynCell_Coarse_Length_Text = "100%";
inline constexpr const char* DynCell_Fine_Angle_Text = "20%";
inline constexpr const char* DynCell_Coarse_Angle_Text = "100%";

// The defaults the reset puts back.
extern const FVec<int, Max_Res_Circles> Default_Res_Colour;
extern const FVec<int, 20> Default_Int_Colour;
extern const FVec<int, 9> Default_Axis_Colour;

// The start values of the records' arrays.
vx::rt::Arr3<float> Cell_Tips();
vx::rt::Arr3<int> Cell_Ranges();
FVec<Resolution_Circle, Max_Res_Circles> Default_Res_Circles();

// The data set: what the input file and its side files give, the settings the user gives it (cells, group, limits),
// and what the core computes from them (the node lists, the spots, the reciprocal cells). Written only by the core
// (its key Data_Access, core/recivue_data_access.hpp); the window changes it through the core's named operations.
struct Data_Variables {
  bool Input_Error = false;  // the last read of an input file failed
  Text<150> Last_Dir{};       // the folder of the settings file
  Text<150> Input_File{};
  Text<150> Hkl_File{};
  Text<150> Ref_File{};
  Text<150> ED_File{};
  // ---- input-file texts ----
  Text<80> Title{};
  Text<5> Laue{};
  Text<10> Radiation{};
  // ---- crystal data ----
  FVec<ORVL_Cell_Metrics::Cell_Type, 3> Cells{};
  int NCells = 0;
  ORVL_Crystallographic_Symmetry::Space_Group SpG{};
  ORVL_Atoms::Atom_List Atoms{};
  ORVL_Reflection_Utilities::Reflection_List Ref_Obs{};
  ORVL_Reflection_Utilities::Reflection_List Ref_Calc{};
  vx::rt::Mat<float> Ref_XY{};
  // ---- limits and experiment ----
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
  // Each side array carries its own count, so that no loop reads past the records it holds; NData is the count of
  // whichever of them was read last.
  vx::rt::Vec<Spot_Record> Ref_Points{};
  int N_Ref_Points = 0;
  vx::rt::Vec<Angle_Record> Ang_Data{};
  int N_Ang_Data = 0;
  int NData = 0;
  // The settings of the electron-diffraction file, kept from one file to the next.
  int Max_Unindexed = 0;
  float Camera_Constant = 1.0f;
  float Angular_Tolerance = 0.5f;
  float Reciprocal_Length_Tolerance = 0.002f;
  // The instrument name of the "psd_data" block; the library's detector record has no field for it.
  Text<12> Detector_Name{};
  // ---- 2-D plane view: its zone, layers and mark size, as the list builders set them ----
  ORVL_Cell_Metrics::Zone_Plane_Basis Zone{};
  FVec<int, 4> Layer{};
  FMat<int, 2, 4> Layer_Lim{};
  float Mark_Size = 0.0f;
  // ---- 3-D view ----
  int NSpots = 0;
  vx::rt::Mat<float> Spot_XYZ{};
  vx::rt::Mat<int> Spot_HKL{};
  vx::rt::Vec<int> Spot_Selected{};  // nonzero: the spot is selected
  vx::rt::M3<float> Cart_To_HKL{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
  vx::rt::Arr3<float> RecCell_Vec = Cell_Tips();   // (3, 4, 3)
  vx::rt::Arr3<float> RecCell_View = Cell_Tips();  // (3, 4, 3)
  // (1, j, c) and (2, j, c): the lowest and highest index of the lattice lines drawn along axis j of cell c.
  vx::rt::Arr3<int> Cell_Range = Cell_Ranges();  // (2, 3, 3)
};

// The views: the program's run and windows, the folders, the plane and 3-D views' settings, the dialogs and the
// colours. Written only by the window layer (its key View_Access, recivue_view_access.hpp).
struct View_Variables {
  // ---- program run and windows ----
  int Quit{};
  bool Mode_2D{};
  bool Mode_3D{};
  int Contour_Handle = -1;
  int Bitmap_3D{};
  bool Mouse_Down{};
  // ---- files and folders (never reset) ----
  Text<4> OS_Tag{};
  Text<1> Dir_Sep{};
  Text<150> Viduv_Dir{};
  Text<150> Start_Dir{};
  // The file last opened in the editor, and the name of the last exported plot without its extension (Close
  // clears it).
  Text<150> Edit_File{};
  Text<150> Export_Base{};
  // ---- 2-D plane view ----
  FMat<float, 2, 3> Plane_Vec{};
  int View_Mode = 0;
  int Int_Kind = 0;
  float Scale = 1.0f;
  bool Show_Obs = false;
  bool Show_Absences = false;
  bool Show_Res_Circles = false;
  bool Plot_RecCell = false;
  int NRes_Circles = 0;
  FVec<Resolution_Circle, Max_Res_Circles> Res_Circle = Default_Res_Circles();
  vx::rt::M3<float> Rot_Mat{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
  vx::rt::M3<float> Cell_Rot{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
  float Zoom_3D = 1.0f;
  float Shift_X = 0.0f;
  float Shift_Y = 0.0f;
  bool Rot_XY_Mode = false;
  bool Rot_Z_Mode = false;
  bool Shift_Mode = false;
  bool Zoom_Mode = false;
  FVec<bool, 3> Plot_Cell{false, false, false};
  FVec<bool, 3> Move_Cell{true, true, true};
  bool ED_Dialog_Open = false;
  bool RecCell_Dialog_Open = false;
  // ---- dynamic-cell dialog: per parameter a, b, c, alpha, beta, gamma ----
  FVec<float, 6> DynCell_Value{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  // The value when the parameter's trackbar was last at 0.
  FVec<float, 6> DynCell_Base{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  // The divisor of the trackbar position: 100 coarse, 1000 or 200 fine.
  FVec<float, 6> DynCell_Step{100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
  Text<20> DynCell_System{};
  // ---- contour window ----
  float Surf_Elev = 22.5f;
  float Surf_Azim = 0.0f;
  // ---- colours ----
  int Grid_Colour = Packed_Colour(255, 0, 0);
  int Node_Colour = Packed_Colour(255, 255, 255);
  int Absence_Colour = Packed_Colour(255, 0, 255);
  FVec<int, 20> Int_Colour = Default_Int_Colour;
  FVec<int, 9> Axis_Colour = Default_Axis_Colour;
};

struct Data_Access;
struct View_Access;
using Data_Store = vx::rt::Owned_State<Data_Variables, Data_Access, ::Recivue_Test_Access>;
using View_Store = vx::rt::Owned_State<View_Variables, View_Access, ::Recivue_Test_Access>;

// Every module reads both records by their usual names.
inline constexpr const int& Quit = View_Store::View.Quit;
inline constexpr const bool& Mode_2D = View_Store::View.Mode_2D;
inline constexpr const bool& Mode_3D = View_Store::View.Mode_3D;
inline constexpr const bool& Input_Error = Data_Store::View.Input_Error;
inline constexpr const int& Contour_Handle = View_Store::View.Contour_Handle;
inline constexpr const int& Bitmap_3D = View_Store::View.Bitmap_3D;
inline constexpr const bool& Mouse_Down = View_Store::View.Mouse_Down;
inline constexpr const Text<4>& OS_Tag = View_Store::View.OS_Tag;
inline constexpr const Text<1>& Dir_Sep = View_Store::View.Dir_Sep;
inline constexpr const Text<150>& Viduv_Dir = View_Store::View.Viduv_Dir;
inline constexpr const Text<150>& Start_Dir = View_Store::View.Start_Dir;
inline constexpr const Text<150>& Last_Dir = Data_Store::View.Last_Dir;
inline constexpr const Text<150>& Input_File = Data_Store::View.Input_File;
inline constexpr const Text<150>& Hkl_File = Data_Store::View.Hkl_File;
inline constexpr const Text<150>& Ref_File = Data_Store::View.Ref_File;
inline constexpr const Text<150>& ED_File = Data_Store::View.ED_File;
inline constexpr const Text<150>& Edit_File = View_Store::View.Edit_File;
inline constexpr const Text<150>& Export_Base = View_Store::View.Export_Base;
inline constexpr const Text<80>& Title = Data_Store::View.Title;
inline constexpr const Text<5>& Laue = Data_Store::View.Laue;
inline constexpr const Text<10>& Radiation = Data_Store::View.Radiation;
inline constexpr const FVec<ORVL_Cell_Metrics::Cell_Type, 3>& Cells = Data_Store::View.Cells;
inline constexpr const int& NCells = Data_Store::View.NCells;
inline constexpr const ORVL_Crystallographic_Symmetry::Space_Group& SpG = Data_Store::View.SpG;
inline constexpr const ORVL_Atoms::Atom_List& Atoms = Data_Store::View.Atoms;
inline constexpr const ORVL_Reflection_Utilities::Reflection_List& Ref_Obs = Data_Store::View.Ref_Obs;
inline constexpr const ORVL_Reflection_Utilities::Reflection_List& Ref_Calc = Data_Store::View.Ref_Calc;
inline constexpr const vx::rt::Mat<float>& Ref_XY = Data_Store::View.Ref_XY;
inline constexpr const float& Dmin = Data_Store::View.Dmin;
inline constexpr const float& Dmax = Data_Store::View.Dmax;
inline constexpr const float& Lambda = Data_Store::View.Lambda;
inline constexpr const float& Det_Dist = Data_Store::View.Det_Dist;
inline constexpr const int& Geometry = Data_Store::View.Geometry;
inline constexpr const FMat<float, 3, 2>& XYZ_Lim = Data_Store::View.XYZ_Lim;
inline constexpr const FVec<ED_Plane_Type, Max_ED_Planes>& ED_Plane = Data_Store::View.ED_Plane;
inline constexpr const FVec<Text<80>, Max_ED_Planes>& ED_Plane_Label = Data_Store::View.ED_Plane_Label;
inline constexpr const FMat<int, 3, Max_ED_Planes>& ED_Zone_Axis = Data_Store::View.ED_Zone_Axis;
inline constexpr const int& N_ED_Planes = Data_Store::View.N_ED_Planes;
inline constexpr const bool& ED_Loaded = Data_Store::View.ED_Loaded;
inline constexpr const bool& Ang_Loaded = Data_Store::View.Ang_Loaded;
inline constexpr const vx::rt::Vec<Spot_Record>& Ref_Points = Data_Store::View.Ref_Points;
inline constexpr const int& N_Ref_Points = Data_Store::View.N_Ref_Points;
inline constexpr const vx::rt::Vec<Angle_Record>& Ang_Data = Data_Store::View.Ang_Data;
inline constexpr const int& N_Ang_Data = Data_Store::View.N_Ang_Data;
inline constexpr const int& NData = Data_Store::View.NData;
inline constexpr const int& Max_Unindexed = Data_Store::View.Max_Unindexed;
inline constexpr const float& Camera_Constant = Data_Store::View.Camera_Constant;
inline constexpr const float& Angular_Tolerance = Data_Store::View.Angular_Tolerance;
inline constexpr const float& Reciprocal_Length_Tolerance = Data_Store::View.Reciprocal_Length_Tolerance;
inline constexpr const Text<12>& Detector_Name = Data_Store::View.Detector_Name;
inline constexpr const FMat<float, 2, 3>& Plane_Vec = View_Store::View.Plane_Vec;
inline constexpr const ORVL_Cell_Metrics::Zone_Plane_Basis& Zone = Data_Store::View.Zone;
inline constexpr const int& View_Mode = View_Store::View.View_Mode;
inline constexpr const FVec<int, 4>& Layer = Data_Store::View.Layer;
inline constexpr const FMat<int, 2, 4>& Layer_Lim = Data_Store::View.Layer_Lim;
inline constexpr const int& Int_Kind = View_Store::View.Int_Kind;
inline constexpr const float& Scale = View_Store::View.Scale;
inline constexpr const float& Mark_Size = Data_Store::View.Mark_Size;
inline constexpr const bool& Show_Obs = View_Store::View.Show_Obs;
inline constexpr const bool& Show_Absences = View_Store::View.Show_Absences;
inline constexpr const bool& Show_Res_Circles = View_Store::View.Show_Res_Circles;
inline constexpr const bool& Plot_RecCell = View_Store::View.Plot_RecCell;
inline constexpr const int& NRes_Circles = View_Store::View.NRes_Circles;
inline constexpr const FVec<Resolution_Circle, Max_Res_Circles>& Res_Circle = View_Store::View.Res_Circle;
inline constexpr const int& NSpots = Data_Store::View.NSpots;
inline constexpr const vx::rt::Mat<float>& Spot_XYZ = Data_Store::View.Spot_XYZ;
inline constexpr const vx::rt::Mat<int>& Spot_HKL = Data_Store::View.Spot_HKL;
inline constexpr const vx::rt::Vec<int>& Spot_Selected = Data_Store::View.Spot_Selected;
inline constexpr const vx::rt::M3<float>& Rot_Mat = View_Store::View.Rot_Mat;
inline constexpr const vx::rt::M3<float>& Cart_To_HKL = Data_Store::View.Cart_To_HKL;
inline constexpr const vx::rt::M3<float>& Cell_Rot = View_Store::View.Cell_Rot;
inline constexpr const vx::rt::Arr3<float>& RecCell_Vec = Data_Store::View.RecCell_Vec;
inline constexpr const vx::rt::Arr3<float>& RecCell_View = Data_Store::View.RecCell_View;
inline constexpr const float& Zoom_3D = View_Store::View.Zoom_3D;
inline constexpr const float& Shift_X = View_Store::View.Shift_X;
inline constexpr const float& Shift_Y = View_Store::View.Shift_Y;
inline constexpr const bool& Rot_XY_Mode = View_Store::View.Rot_XY_Mode;
inline constexpr const bool& Rot_Z_Mode = View_Store::View.Rot_Z_Mode;
inline constexpr const bool& Shift_Mode = View_Store::View.Shift_Mode;
inline constexpr const bool& Zoom_Mode = View_Store::View.Zoom_Mode;
inline constexpr const FVec<bool, 3>& Plot_Cell = View_Store::View.Plot_Cell;
inline constexpr const FVec<bool, 3>& Move_Cell = View_Store::View.Move_Cell;
inline constexpr const vx::rt::Arr3<int>& Cell_Range = Data_Store::View.Cell_Range;
inline constexpr const bool& ED_Dialog_Open = View_Store::View.ED_Dialog_Open;
inline constexpr const bool& RecCell_Dialog_Open = View_Store::View.RecCell_Dialog_Open;
inline constexpr const FVec<float, 6>& DynCell_Value = View_Store::View.DynCell_Value;
inline constexpr const FVec<float, 6>& DynCell_Base = View_Store::View.DynCell_Base;
inline constexpr const FVec<float, 6>& DynCell_Step = View_Store::View.DynCell_Step;
inline constexpr const Text<20>& DynCell_System = View_Store::View.DynCell_System;
inline constexpr const float& Surf_Elev = View_Store::View.Surf_Elev;
inline constexpr const float& Surf_Azim = View_Store::View.Surf_Azim;
inline constexpr const int& Grid_Colour = View_Store::View.Grid_Colour;
inline constexpr const int& Node_Colour = View_Store::View.Node_Colour;
inline constexpr const int& Absence_Colour = View_Store::View.Absence_Colour;
inline constexpr const FVec<int, 20>& Int_Colour = View_Store::View.Int_Colour;
inline constexpr const FVec<int, 9>& Axis_Colour = View_Store::View.Axis_Colour;

}  // namespace RCVU_PARAM
