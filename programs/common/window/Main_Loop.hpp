// The life of a window program whose dialog lives in its main window: its start, its message loop and its end.
#pragma once

#include <functional>
#include <string_view>

#include "kit/kit.hpp"

namespace Main_Loop {

// One message of the loop; false when the program is to end.
using Handler = std::function<bool(int itype, const vx::kit::Win_Message& msg)>;

// True for the close box of the main window itself, which ends the program; a dialog's or another window's does not.
bool closes_main_window(const vx::kit::Win_Message& msg);

// What a program does with each kind of message; a part left empty ignores its messages.
struct Parts {
  std::function<bool(int command)> command;                 // menu item, toolbar button or key; false ends
  std::function<void(const vx::kit::Win_Message&)> button;  // a dialog's push button
  std::function<void(const vx::kit::Win_Message&)> field;   // a dialog's field change
};

// One message handed to its part; the main window's close box ends the program (false), as a command may.
bool dispatch(const Parts& parts, int itype, const vx::kit::Win_Message& msg);

// The kit started (or the line saying why `who` cannot be, status 1), `open` for the main window (false: the window
// closed, status 1, no message served), then every message to `handle` until it answers false. Field changes are
// switched off before the window closes, so its teardown is not taken for an edit. Status 0 after the loop.
int run(std::string_view who, const std::function<bool()>& open, const Handler& handle);

}  // namespace Main_Loop
