// The plot window's layer sum: dialog 108 "Adding Layers", its range of the layer axis split into one or two intervals and the filter of the values added.
#pragma once

#include <string_view>

#include "Densovue_Window_Session.hpp"

namespace Densovue_Layer_Sum {

inline constexpr int Dialog = 108;
inline constexpr int From_Field = 1115, To_Field = 1173;
inline constexpr int Sum_All_Radio = 1098, Sum_Positive_Radio = 1099, Sum_Negative_Radio = 1100;
inline constexpr std::string_view Too_Wide = "Interval exceedes 2 units";
inline constexpr std::string_view Upper_Too_High = "Upper conditions exceedes the unit";

void register_dialog();
// Command 40048.
void add_layers_dialog(Densovue_Window::Session& session);
// The intervals of a typed range into the display state (steps 5 to 7); false with the message's text when the range
// is refused, the state then left as it was.
bool set_intervals(Densovue_Window::Session& session, float from, float to, std::string_view& refusal);

}  // namespace Densovue_Layer_Sum
