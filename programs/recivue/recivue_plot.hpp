// The viewer's drawing in its main window: the graphics set-up, the logo and the scale of the plane and 3-D views.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"

namespace RCVU_PLOT {

// The main window black, its whole area the graphics area, units 0 to 1.
void INIT_DISPLAY();
// "Recivue" over the version line, in the units in force.
void WRITE_LOGO_RECIVUE();
// Scale and user units for the current view and window size: the points fill 90 % of the window along the tighter
// direction, centred, one unit a pixel. A range that gives no finite scale keeps the previous scale and units.
void SET_SCALE_LIMITS();
// The icon of the two reciprocal axes of the view in the lower-left corner; the units in force are kept.
void PLOT_SYSTEM();
// The text with its right end at the upper right of the window; the units in force are kept.
void WRITE_INFO_INPLOT(std::string_view text, int length);
// The elements of the plane view: the reciprocal-cell grid of the plane spanned by u1 and u2, the nodes, the
// intensity circles of the kind (0 observed, 1 calculated, 2 observed - calculated), the absent nodes' rings and
// the resolution circles.
void PLOT_RECCELL_GRID(const vx::rt::V3<float>& u1, const vx::rt::V3<float>& u2, float d_min);
void PLOT_RECHKL_PLANE();
void PLOT_INTENSITY_CIRCLES(int kind);
void PLOT_RECHKLABS_PLANE();
void PLOT_RESOLUTION_CIRCLES();
// The plane view of the current state.
void DRAW_PLOT();

// The 3-D view into Bitmap_3D, copied into the main window: the selected points within Dmin in depth order
// coloured by class, the axes of cell 1 and the grids of the cells whose Plot_Cell is on. No bitmap: nothing.
void DRAW_PLOT_3D();
// The axes a*, b*, c* of cell c from the origin as RecCell_View holds them, then Cell_Rot.
void PLOT_SYSTEM_3D(int c);
// The lattice lines of cell c over its Cell_Range.
void PLOT_RECCELL_3D(int c);
// Rot_Mat: the lattice frame of cell 1 (RecCell_Vec) times Cart_To_HKL.
void GET_ROTMAT();
// Cell_Rot: the drawn frame of cell 1 (RecCell_View) times Cart_To_HKL, the rotation times the zoom.
void GET_ROTCELL();

// The measured intensity about node h in the contour window (opened when there is none): mode 0 the contour map,
// 1 the surface seen from Surf_Azim, Surf_Elev. No point about the node: the title and a line saying so.
void PLOT_CONTOUR(const vx::rt::V3<int>& h, int mode = 0);
// The title of the contour window for node h.
std::string Contour_Title(const vx::rt::V3<int>& h);
// The points PLOT_CONTOUR takes about node h (in-plane coordinates and intensity), at most 1000.
struct Contour_Points {
  std::vector<float> x, y, z;
};
Contour_Points Select_Contour_Points(const vx::rt::V3<int>& h);
inline constexpr int Contour_Grid = 50;
// The plot's units (the points' extent; a single value widened so that the kit takes it) and the gridding window.
struct Contour_Frame {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1, z1 = 0, z2 = 1, dx = 0.2, dy = 0.2;
};
Contour_Frame Contour_Frame_Of(const Contour_Points& pts);  // pts not empty
// The points gridded onto the 50 x 50 grid over the frame's units (the presentation units are set to them), empty
// nodes -100000; value (i, j) at i + 50 j.
std::vector<double> Grid_Contour_Points(const Contour_Points& pts, const Contour_Frame& f);

// ---- the settings dialogs ----
inline constexpr int Res_Circles_Dialog = 103;
inline constexpr int Zone_Axis_Dialog = 105;
inline constexpr int Space_Group_Dialog = 109;
inline constexpr int Dmin_Dialog = 110;
inline constexpr int Cell_Dialog = 111;
inline constexpr int Limits_Dialog = 116;

// Modal; cancelled stays true unless the user accepts with OK. The cells' dialog recomputes the reciprocal cells
// and rewrites the cell's status part in every case, the group's dialog its status part.
void DIALOG_CELL(bool& cancelled);
void DIALOG_SPACEGROUP(bool& cancelled);
// A Dmin that is not positive or not below Dmax is refused with a message, and the dialog counts as cancelled.
void DIALOG_DMIN(bool& cancelled);
void DIALOG_LIMITS_XYZ(bool& cancelled);
// status 0: Zone holds the plane of the typed direction and View_Mode is 4; 1 no basis; -1 cancelled or no
// direction (fewer than three numbers, or [0 0 0]).
void VIEW_ZONE_AXIS(int& status);
// The circles' dialog, semi-modeless with its own loop until OK, Cancel or its close box.
void DIALOG_RESOLUTION_CIRCLES();

// ---- the modeless dialogs beside the 3-D view ----
inline constexpr int ED_Angles_Dialog = 112;
inline constexpr int Recip_Cells_Dialog = 106;
inline constexpr int Dynamic_Cell_Dialog = 115;

// Dialog 112 with the planes' table, shown modeless.
void DIALOG_ED_ANGLES();
// The show flags and the readable angles of grid 1043 into the planes, then the spots in the current orientation.
void READ_DIALOG_ED_ANGLES();
// Dialog 106 with the cells' drawing and movement flags and their index ranges, shown modeless.
void DIALOG_RECIP_CELLS();
// The readable ranges of the cells in use from grid 1046 into Cell_Range.
void READ_DIALOG_RECIP_CELLS();
// Dialog 115 filled from the group and cell 1, its fields set by crystal system, shown modeless.
void DIALOG_DYNAMIC_CELL();

// The routines behind dialog 115; each selects it first.
void DYNAMICCELL_INITVALUES();
void DYNAMICCELL_PUTDIALOGVALUES();
void DYNAMICCELL_CONFIGDIALOG();
// The typed group and cell applied to cell 1 with the system's constraints, drawn in the orientation shown.
void DYNAMICCELL_GETDIALOGVALUES();

// Fields of dialog 115 by parameter 1..6 (a, b, c, alpha, beta, gamma).
int DynCell_Real_Field(int p);
int DynCell_Trackbar(int p);
int DynCell_Fine_Box(int p);
int DynCell_Left_Label(int p);
int DynCell_Right_Label(int p);

}  // namespace RCVU_PLOT
