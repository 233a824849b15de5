// The per-cycle progress plot of the window program: limits, units and the drawing of the plotted pattern.
#pragma once

#include <functional>
#include <string>

namespace Vardexw_Plot {

// Limits in the plotted pattern's units, the margin below and above the data, and the bitmap drawn last.
inline float Plot_Xmin = 0.0f, Plot_Xmax = 1.0f;
inline float Plot_Ymin = 0.0f, Plot_Ymax = 1.0f;
inline float Plot_Margin = 0.08f;
inline bool Plot_Started = false;
inline bool Plot_Refresh = false;
inline int Plot_Bitmap = 0;
// The title line of the last drawing, as it was written above the plot.
inline std::string Plot_Title{};
// Called by every progress hook once it has drawn and the window has been served (tests capture the bitmap there, and
// make a cycle slow by waiting there); empty by default.
inline std::function<void()> Progress_Observer{};

// Keeps what the plot shows of the run as it stands: the plotted pattern's points, its calculated profile with the
// background added as the profile file has it, its reflection ticks and the title line. Every later drawing shows
// this picture until the next one is taken (the progress hook takes one each time).
void Take_Progress_Picture();
// The frame of the pattern of the picture: its range without the excluded regions, the observed intensities in it.
void Compute_Plot_Limits();
// The plot window's graphics units and the presentation units of the limits.
void Set_Plot_Units();
// The observed, calculated and difference curves, the reflection ticks, the excluded regions, the axes and the
// title, drawn into a new bitmap of the window's size and copied to the window.
void Draw_Progress_Plot();
// Limits that leave nothing to draw: an empty or all-excluded pattern.
bool Plot_Limits_Degenerate();
// Back to the state of the program's start (the tests' runs one after the other).
void Reset_Plot_State();

}  // namespace Vardexw_Plot
