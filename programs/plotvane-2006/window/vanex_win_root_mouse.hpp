// The main window's mouse in the 2-D plot: the pointer read-out, the rubber-band zoom, the full view and the peak and background edits of a click.
#pragma once

#include "rt/array.hpp"

namespace vanex_win_root {

// 0 idle; 1 the left button is held and the rubber band is on screen.
inline int Drag_State = 0;
// Graphics units of the last left press and of the last drawing of the band.
inline vx::rt::FVec<float, 2> Press_Point{}, Last_Point{};
// The pointer lay inside the drawn window at the last move.
inline bool Pointer_Inside = false;

inline constexpr const char* Msg_Peak_Limit = "The limit number of peaks has been attained!";
inline constexpr const char* Msg_No_Peak = "No peaks found in this position for removing";
inline constexpr const char* Msg_Background_Limit = "The limit number of background points has been attained!";
inline constexpr const char* Msg_No_Background = "No background point found in this position for removing";

// The 2theta at which the d-spacing seen at two_theta with lambda_a lies for lambda_b; two_theta itself when
// either wavelength is not positive (there is no line to draw).
float Twotheta_For_Lambda(float two_theta, float lambda_a, float lambda_b);
// A peak or background point inserted at (x, y) or the nearest one in list order deleted; both flags alike: nothing.
void Edit_Peak_Point(float x, float y, bool insert, bool remove);
void Edit_Background_Point(float x, float y, bool insert, bool remove);

}  // namespace vanex_win_root
