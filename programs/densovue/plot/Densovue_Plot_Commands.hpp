// The plot window's names: its toolbars, its command numbers and the palette entries it sets, shared by the routines that draw and answer it.
#pragma once

namespace Densovue_Plot_Window {

inline constexpr int Plot_Toolbar_1 = 30102;
inline constexpr int Plot_Toolbar_2 = 30103;
inline constexpr int Cmd_Background = 40002, Cmd_Foreground = 40003, Cmd_Animate = 40004, Cmd_Perspective = 40006;
inline constexpr int Cmd_Pointer = 40030, Cmd_Atoms = 40032, Cmd_Exit_Plot = 40033, Cmd_Axis = 40034;
inline constexpr int Cmd_Limits = 40035, Cmd_Layer_Up = 40036, Cmd_Layer_Down = 40037, Cmd_Plane = 40038;
inline constexpr int Cmd_Print = 40040, Cmd_Metafile = 40041, Cmd_Postscript = 40042, Cmd_Ascii = 40043;
inline constexpr int Cmd_Reset = 40044, Cmd_Levels = 40047, Cmd_Add_Layers = 40048, Cmd_Legend = 40049;
inline constexpr int Cmd_Contour_2D = 40072, Cmd_Filled_2D = 40074, Cmd_Contour_3D = 40075, Cmd_Iso_Surface = 40076;
// The palette entries of the overlay and of the 3-D z scale (set on every entry).
inline constexpr int Atom_On_Layer = 16, Atom_Below = 128, Atom_Above = 192, Z_Scale_Grey = 60;

}  // namespace Densovue_Plot_Window
