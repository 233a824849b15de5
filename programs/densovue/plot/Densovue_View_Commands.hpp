// The plot window's view and layer commands: the view choice, the section axis, stepping and animating the layers, the legend, pointer and atom switches, the colour choosers and the redraw after a resize.
#pragma once

namespace Densovue_View_Commands {

// The kit's graphics area and units to the whole window, 0 to 1 both ways, and the area cleared.
void reset_graphics_area();
void redraw_after_resize();
void set_view_contour_2d();
void set_view_filled_2d();
void set_view_contour_3d();
void cycle_section_axis();
void next_layer();
void previous_layer();
void animate_layers();
void toggle_legend();
void toggle_pointer();
void toggle_atoms();
void choose_background_colour();
void choose_foreground_colour();

}  // namespace Densovue_View_Commands
