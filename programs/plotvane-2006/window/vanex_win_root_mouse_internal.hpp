// The main window's mouse handlers' write key to the pointer's record, for their own sources.
#pragma once

#include "window/vanex_win_root_mouse.hpp"

struct vanex_win_root::Mouse_Access {
  static Mouse_Record& Values() { return Mouse_State_Record::Values; }
};
