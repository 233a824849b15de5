// The window programs' operating-system tag and folder separator, as the GUI kit gives them.
#pragma once

#include "kit/kit.hpp"
#include "rt/text.hpp"

namespace Operating_System {

// Header only, so that the console programs that share this folder never link the kit. Both are the system's own,
// the same throughout a run: asked of the kit each time, kept nowhere.

// "WIND" on Windows, "UNIX" on every other system.
inline vx::rt::Text<4> os_tag() { return vx::kit::WInfoOpSystem(1) == vx::kit::OsWindows ? "WIND" : "UNIX"; }
inline char folder_separator() { return vx::kit::IOsSeparator(); }

}  // namespace Operating_System
