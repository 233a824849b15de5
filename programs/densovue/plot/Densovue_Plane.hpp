// The plot window's section plane: dialog 101 "Plane defined by 3 points", the plane through three fractional points, its orientation, its square window and the point texts kept for the next use.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "Densovue_Window_Session.hpp"

namespace Densovue_Plane {

inline constexpr int Dialog = 101;
inline constexpr int Point_Fields[3] = {1095, 1096, 1097};
inline constexpr int Radius_Field = 1059;
inline constexpr std::string_view No_Plane_Needed = "For these points you don't need define a plane";
inline constexpr std::string_view No_Plane = "The points aren't defining a plane";
inline constexpr std::string_view Radius_Not_Positive = "The visualization radius must be positive";

void register_dialog();
// Command 40038.
void plane_from_three_points(Densovue_Window::Session& session);
// Steps 4 to 11 from the three points and the radius: false with the message's text when no plane is set.
bool set_plane(Densovue_Window::Session& session, const std::array<std::array<float, 3>, 3>& points, float radius, std::string_view& refusal);
// A point's text as the dialog shows it again: "(f12.4)" three times joined by three blanks, left-adjusted, 40 wide.
std::string point_text(const std::array<float, 3>& p);

}  // namespace Densovue_Plane
