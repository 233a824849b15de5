// The plot window's picture: the current view drawn into the plot bitmap and shown, as contours or as the iso-surface.
#pragma once

#include "Densovue_Window_Session.hpp"

namespace Densovue_Plot_Window {

// Draws the current view into the plot bitmap and shows it.
void redraw(Densovue_Window::Session& session);

}  // namespace Densovue_Plot_Window
