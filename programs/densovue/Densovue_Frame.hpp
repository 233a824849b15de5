// The main window's frame as the other commands change it: the start values of the session, the drawing area, the title picture and the status bar's file.
#pragma once

#include <string_view>

#include "Densovue_Window_Session.hpp"

namespace Densovue_Main {

// Start values of the viewer's state and of the instruction data.
void init_viewer_state(Densovue_Window::Session& session);
// Start values of the display's state, then the drawing area reset.
void init_display_state(Densovue_Window::Session& session);
// The kit's drawing area and units: the whole main window, 0 to 1 both ways, cleared.
void reset_graphics_area();
// The main window's picture while no map is drawn.
void draw_title_picture();
// "File: " and the name in status part 2.
void show_current_file(std::string_view name);

}  // namespace Densovue_Main
