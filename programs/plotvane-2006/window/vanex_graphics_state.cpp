/*
 * Changes the pattern range, view angles and plot area in the plots' shared record through
 * Graphics_Access; nothing is drawn here.
 */
#include "window/vanex_graphics_internal.hpp"

namespace vanex_graphics {

void Set_Pattern_Range(int first, int last) {
  Graphics_State& g = Graphics_Access::Values();
  g.Pattern_First = first;
  g.Pattern_Last = last;
}

void Take_Drawn_Pattern_Range() { Set_Pattern_Range(State().Drawn_First, State().Drawn_Last); }

void Reset_View_Angles() {
  Graphics_State& g = Graphics_Access::Values();
  g.View_Rotation = 0.0f;
  g.View_Elevation = 22.0f;
}

// Both angles move by 1 on each call, as a false flag means down, not still. Rotation stops at
// -180 and 180, elevation at 0 and 45: from the reset value of 22, 23 raising calls reach the top.
void Turn_View(bool rotate_up, bool raise) {
  Graphics_State& g = Graphics_Access::Values();
  if (rotate_up) {
    if (g.View_Rotation < 180.0f) g.View_Rotation += 1.0f;
  } else if (g.View_Rotation > -180.0f) {
    g.View_Rotation -= 1.0f;
  }
  if (raise) {
    if (g.View_Elevation < 45.0f) g.View_Elevation += 1.0f;
  } else if (g.View_Elevation > 0.0f) {
    g.View_Elevation -= 1.0f;
  }
}

void Set_Plot_Frame(const vx::rt::FVec<float, 4>& frame) { Graphics_Access::Values().Plot_Frame = frame; }

void Restore_Plot_Area(const vx::rt::FVec<float, 4>& frame, const vx::rt::FVec<float, 4>& units) {
  Graphics_State& g = Graphics_Access::Values();
  g.Plot_Frame = frame;
  g.Window_Units = units;
}

}  // namespace vanex_graphics
