// The viewer's settings file as text: its lines read into the appearance settings, and written from them.
#pragma once

#include <array>
#include <istream>
#include <string>
#include <vector>

#include "core/Densovue_State.hpp"

namespace Densovue_Settings {

struct Level_Colour {
  int red, green, blue;
};
// The two built-in colour sets of the 20 contour levels; the display's colour dialog offers the same two.
extern const std::array<std::array<Level_Colour, 20>, 2> Colour_Sets;

// The lines of in into v as far as they are readable (a line longer than 150 characters is read as its first 150);
// the browser line is read only on Unix systems.
void parse_settings(std::istream& in, Densovue_State::Viewer_Settings& v, bool unix);
// The settings file's lines from v.
std::vector<std::string> settings_lines(const Densovue_State::Viewer_Settings& v, bool unix);

}  // namespace Densovue_Settings
