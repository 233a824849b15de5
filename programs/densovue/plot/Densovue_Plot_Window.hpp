// The viewer's plot window: entering it from the main window, its message loop and commands, leaving it, and the reset of the graphics parameters.
#pragma once

#include "kit/kit.hpp"
#include "Densovue_Plot_Commands.hpp"
#include "Densovue_Redraw.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Plot_Window {

// Turns the main window into the plot window, draws the current view and runs the loop until the user leaves.
void plot_fourier_map(Densovue_Window::Session& session);
// Command 40044.
void reset_graphics_parameters(Densovue_Window::Session& session);

}  // namespace Densovue_Plot_Window
