// The plot window's iso-surface view: the surface of one density level computed, centred and drawn by depth with the atoms of the view, its level dialog 120 and its entry by command 40076.
#pragma once

#include <optional>

#include "rt/array.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Iso {

inline constexpr int Level_Dialog = 120;
inline constexpr int Level_Field = 1256;
inline constexpr int Max_Points = 500000;
// The depth shading: entry 83 nearest the viewer, 95 farthest; 89 when the surface has no depth.
inline constexpr int Nearest_Colour = 83, Farthest_Colour = 95, Flat_Colour = 89;
inline constexpr const char* Cut_Message = "Iso-surface cut at 500000 points";


void register_dialog();
// The depth palette 83 to 95: one hue from light to dark, seen on a black and on a white background alike.
void set_depth_palette();
// The surface of the current level inside the limits (the whole cell when absent), Cartesian, in the display's point
// store; gives the number of points. The level is set first from the sigma level, the mean and the sigma of the map.
int compute_surface(Densovue_Window::Session& session, std::optional<vx::rt::FVec<float, 6>> limits = std::nullopt);
// The whole-cell pipeline: the surface, centred on the atoms of the view or on its own points, and the window from
// the points (widened by 20 %) when neither a surface of the view nor atoms have set it.
void run_pipeline(Densovue_Window::Session& session);
// The atoms of the view back from their fractions, centred on their centroid, which becomes the view's centre.
void centre_view_atoms(Densovue_Window::Session& session);
// Command 40076.
void enter_iso_view(Densovue_Window::Session& session);
// The window of the drawing (x min, x max, y min, y max); one without extent (a first empty surface, a single atom)
// opened by 1 A around its middle, so that the kit's units never meet.
void view_window(Densovue_Window::Session& session, double& x1, double& x2, double& y1, double& y2);
// The view into the plot bitmap, shown in the window.
void draw_iso_surface(Densovue_Window::Session& session);
// Command 40047 in the iso-surface view.
void define_iso_level(Densovue_Window::Session& session);
// Command 40044 in the iso-surface view: the surface again over the whole cell, the turning kept.
void reset_iso_view(Densovue_Window::Session& session);

}  // namespace Densovue_Iso
