// The viewer's map commands around the display: the menu states kept while the display is up; the map file's readers are the core's.
#pragma once

#include <array>

#include "core/Densovue_Map_File.hpp"

namespace Densovue_Map {

// The five commands whose states the display keeps: the Edit menu, Plot, Save, Print File, Fourier Program.
inline constexpr std::array<int, 5> Kept_Commands = {40011, 40022, 40027, 40028, 40005};

void save_menu_states();
void restore_menu_states();

}  // namespace Densovue_Map
