// The default colour and radius of an atom from its chemical symbol, for the 86 elements hydrogen to radon.
#pragma once

#include <string_view>

#include "rt/array.hpp"

namespace Element_Defaults {

using Colour = vx::rt::FVec<float, 4>;  // red, green, blue, alpha

inline constexpr Colour Default_Colour{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr float Default_Radius = 1.0f;
inline constexpr int Element_Count = 86;

// The symbol is its first two characters, blank-padded: "H " for a one-letter element, "Fe" or "FE" for a
// two-letter one. Any other form gives the default.
Colour element_colour(std::string_view symbol);
float element_radius(std::string_view symbol);

}  // namespace Element_Defaults
