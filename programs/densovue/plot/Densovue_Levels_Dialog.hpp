// The plot window's contour levels: dialog 114 "Level Density" with the number of levels and their range in density or sigma units.
#pragma once

#include "Densovue_Window_Session.hpp"

namespace Densovue_Levels_Dialog {

inline constexpr int Dialog = 114;
inline constexpr int Count_Field = 1088, Density_Radio = 1179, Sigma_Radio = 1180;
inline constexpr int Minimum_Field = 1089, Maximum_Field = 1090, Increment_Field = 1183;
inline constexpr int Colours_Button = 1243, Style_Button = 1244;

void register_dialog();
// Command 40047 in the views 1 to 3.
void define_levels(Densovue_Window::Session& session);

}  // namespace Densovue_Levels_Dialog
