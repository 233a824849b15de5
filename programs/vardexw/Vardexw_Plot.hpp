// The per-cycle progress plot of the window program: limits, units and the drawing of the plotted pattern.
#pragma once

#include <functional>
#include <string>

#include "rt/owned_state.hpp"

struct Vardexw_Test_Access;  // the tests' key (tests/vardexw/vardexw_test_access.hpp)

namespace Vardexw_Plot {

struct Plot_Variables {
  // Limits in the plotted pattern's units, the margin below and above the data, and the bitmap drawn last.
  float Plot_Xmin = 0.0f, Plot_Xmax = 1.0f;
  float Plot_Ymin = 0.0f, Plot_Ymax = 1.0f;
  float Plot_Margin = 0.08f;
  bool Plot_Started = false;
  bool Plot_Refresh = false;
  int Plot_Bitmap = 0;
  // The title line of the last drawing, as it was written above the plot.
  std::string Plot_Title{};
  // Called by every progress hook once it has drawn and the window has been served (tests capture the bitmap there,
  // and make a cycle slow by waiting there); empty by default.
  std::function<void()> Progress_Observer{};
};
struct Plot_Access;  // this module's write key, defined where it writes
// Written only by this module's source and by the tests' key; the others change them through the operations below.
using Plot_Store = vx::rt::Owned_State<Plot_Variables, Plot_Access, ::Vardexw_Test_Access>;
inline constexpr const float& Plot_Xmin = Plot_Store::View.Plot_Xmin;
inline constexpr const float& Plot_Xmax = Plot_Store::View.Plot_Xmax;
inline constexpr const float& Plot_Ymin = Plot_Store::View.Plot_Ymin;
inline constexpr const float& Plot_Ymax = Plot_Store::View.Plot_Ymax;
inline constexpr const float& Plot_Margin = Plot_Store::View.Plot_Margin;
inline constexpr const bool& Plot_Started = Plot_Store::View.Plot_Started;
inline constexpr const bool& Plot_Refresh = Plot_Store::View.Plot_Refresh;
inline constexpr const int& Plot_Bitmap = Plot_Store::View.Plot_Bitmap;
inline constexpr const std::string& Plot_Title = Plot_Store::View.Plot_Title;
inline constexpr const std::function<void()>& Progress_Observer = Plot_Store::View.Progress_Observer;

// The zoom box: the limits it spans, with the margin of its height (the units are set apart).
void Zoom_To(float xmin, float xmax, float ymin, float ymax);
// The next progress drawing takes its frame from the pattern again (a new job, a resized window).
void Request_Refresh();
// The frame of a progress drawing: taken from the pattern at the first drawing and after Request_Refresh, kept
// otherwise (a zoom stays while the cycles go on).
void Settle_Progress_Frame();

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
