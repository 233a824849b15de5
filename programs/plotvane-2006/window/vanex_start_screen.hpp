// The main window's start screen, its reset to the empty window and its recent-file menu items.
#pragma once

namespace vanex_start_screen {

// The drawing units of the main window and the part of it that holds a plot (Window_Units, Plot_Frame; some callers
// know the frame as Plot_Area).
inline constexpr double Units_X = 1200.0;
inline constexpr double Units_Y = 800.0;
inline constexpr double Frame_Low = 0.15;
inline constexpr double Frame_High = 0.85;

}  // namespace vanex_start_screen
