// The viewer's program-wide state: the data set read from the input file, the views' settings and their colours.
#pragma once

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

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

// ---- program run and windows ----
extern int Quit;
extern bool Mode_2D;
extern bool Mode_3D;
extern bool Input_Error;
extern int Contour_Handle;
extern int Bitmap_3D;
extern bool Mouse_Down;

// ---- files and folders (never reset) ----
extern Text<4> OS_Tag;
extern Text<1> Dir_Sep;
extern Text<150> Viduv_Dir;
extern Text<150> Start_Dir;
extern Text<150> Last_Dir;
extern Text<150> Input_File;
extern Text<150> Hkl_File;
extern Text<150> Ref_File;
extern Text<150> ED_File;
// The file last opened in the editor, and the name of the last exported plot without its extension (Close
// clears it).
extern Text<150> Edit_File;
extern Text<150> Export_Base;

// ---- input-file texts ----
extern Text<80> Title;
extern Text<5> Laue;
extern Text<10> Radiation;

// ---- crystal data ----
extern FVec<ORVL_Cell_Metrics::Cell_Type, 3> Cells;
extern int NCells;
extern ORVL_Crystallographic_Symmetry::Space_Group SpG;
extern ORVL_Atoms::Atom_List Atoms;
extern ORVL_Reflection_Utilities::Reflection_List Ref_Obs;
extern ORVL_Reflection_Utilities::Reflection_List Ref_Calc;
extern vx::rt::Mat<float> Ref_XY;

// ---- limits and experiment ----
extern float Dmin;
extern float Dmax;
extern float Lambda;
extern float Det_Dist;
extern int Geometry;
extern FMat<float, 3, 2> XYZ_Lim;
extern FVec<ED_Plane_Type, Max_ED_Planes> ED_Plane;
extern FVec<Text<80>, Max_ED_Planes> ED_Plane_Label;
extern FMat<int, 3, Max_ED_Planes> ED_Zone_Axis;
extern int N_ED_Planes;
extern bool ED_Loaded;
extern bool Ang_Loaded;
// Each side array carries its own count, so that no loop reads past the records it holds; NData is the count of
// whichever of them was read last.
extern vx::rt::Vec<Spot_Record> Ref_Points;
extern int N_Ref_Points;
extern vx::rt::Vec<Angle_Record> Ang_Data;
extern int N_Ang_Data;
extern int NData;

// The settings of the electron-diffraction file, kept from one file to the next.
extern int Max_Unindexed;
extern float Camera_Constant;
extern float Angular_Tolerance;
extern float Reciprocal_Length_Tolerance;

// The instrument name of the "psd_data" block; the library's detector record has no field for it.
extern Text<12> Detector_Name;

// ---- 2-D plane view ----
extern FMat<float, 2, 3> Plane_Vec;
extern ORVL_Cell_Metrics::Zone_Plane_Basis Zone;
extern int View_Mode;
extern FVec<int, 4> Layer;
extern FMat<int, 2, 4> Layer_Lim;
extern int Int_Kind;
extern float Scale;
extern float Mark_Size;
extern bool Show_Obs;
extern bool Show_Absences;
extern bool Show_Res_Circles;
extern bool Plot_RecCell;
extern int NRes_Circles;
extern FVec<Resolution_Circle, Max_Res_Circles> Res_Circle;

// ---- 3-D view ----
extern int NSpots;
extern vx::rt::Mat<float> Spot_XYZ;
extern vx::rt::Mat<int> Spot_HKL;
extern vx::rt::Vec<int> Spot_Selected;  // nonzero: the spot is selected
extern vx::rt::M3<float> Rot_Mat;
extern vx::rt::M3<float> Cart_To_HKL;
extern vx::rt::M3<float> Cell_Rot;
extern vx::rt::Arr3<float> RecCell_Vec;   // (3, 4, 3)
extern vx::rt::Arr3<float> RecCell_View;  // (3, 4, 3)
extern float Zoom_3D;
extern float Shift_X;
extern float Shift_Y;
extern bool Rot_XY_Mode;
extern bool Rot_Z_Mode;
extern bool Shift_Mode;
extern bool Zoom_Mode;
extern FVec<bool, 3> Plot_Cell;
extern FVec<bool, 3> Move_Cell;
// (1, j, c) and (2, j, c): the lowest and highest index of the lattice lines drawn along axis j of cell c.
extern vx::rt::Arr3<int> Cell_Range;  // (2, 3, 3)
extern bool ED_Dialog_Open;
extern bool RecCell_Dialog_Open;

// ---- dynamic-cell dialog: per parameter a, b, c, alpha, beta, gamma ----
extern FVec<float, 6> DynCell_Value;
extern FVec<float, 6> DynCell_Base;  // the value when the parameter's trackbar was last at 0
extern FVec<float, 6> DynCell_Step;  // the divisor of the trackbar position: 100 coarse, 1000 or 200 fine
extern Text<20> DynCell_System;
inline constexpr const char* DynCell_Fine_Length_Text = "10%";
inline constexpr const char* DynCell_Coarse_Length_Text = "100%";
inline constexpr const char* DynCell_Fine_Angle_Text = "20%";
inline constexpr const char* DynCell_Coarse_Angle_Text = "100%";

// ---- contour window ----
extern float Surf_Elev;
extern float Surf_Azim;

// ---- colours ----
extern int Grid_Colour;
extern int Node_Colour;
extern int Absence_Colour;
extern FVec<int, 20> Int_Colour;
extern FVec<int, 9> Axis_Colour;

// The defaults the reset puts back.
extern const FVec<int, Max_Res_Circles> Default_Res_Colour;
extern const FVec<int, 20> Default_Int_Colour;
extern const FVec<int, 9> Default_Axis_Colour;

}  // namespace RCVU_PARAM
