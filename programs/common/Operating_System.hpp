// The window programs' operating-system tag and folder separator, taken once from the GUI kit at start.
#pragma once

#include "kit/kit.hpp"
#include "rt/text.hpp"

namespace Operating_System {

// "WIND" on Windows, "UNIX" on every other system; both blank until detect_operating_system runs.
inline vx::rt::Text<4> OS_Tag;
inline char Folder_Separator = ' ';

// Header only, so that the console programs that share this folder never link the kit.
inline void detect_operating_system() {
  OS_Tag = vx::kit::WInfoOpSystem(1) == vx::kit::OsWindows ? "WIND" : "UNIX";
  Folder_Separator = vx::kit::IOsSeparator();
}

}  // namespace Operating_System
