// The plot window's view and layer commands: the view choice, the section axis, stepping and animating the layers, the legend, pointer and atom switches, the colour choosers and the redraw after a resize.
#pragma once

#include "Densovue_Window_Session.hpp"

namespace Densovue_View_Commands {

// The kit's graphics area and units to the whole window, 0 to 1 both ways, and the area cleared.
void reset_graphics_area();
void redraw_after_resize(Densovue_Window::Session& session);
void set_view_contour_2d(Densovue_Window::Session& session);
void set_view_filled_2d(Densovue_Window::Session& session);
void set_view_contour_3d(Densovue_Window::Session& session);
void cycle_section_axis(Densovue_Window::Session& session);
void next_layer(Densovue_Window::Session& session);
void previous_layer(Densovue_Window::Session& session);
void animate_layers(Densovue_Window::Session& session);
void toggle_legend(Densovue_Window::Session& session);
void toggle_pointer(Densovue_Window::Session& session);
void toggle_atoms(Densovue_Window::Session& session);
void choose_background_colour(Densovue_Window::Session& session);
void choose_foreground_colour(Densovue_Window::Session& session);

}  // namespace Densovue_View_Commands
