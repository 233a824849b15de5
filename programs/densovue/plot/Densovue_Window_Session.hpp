// The viewer's session as its window holds it: the records of the session and the places where the tests look in on
// the window's loops.
#pragma once

#include <functional>
#include <string>

#include "core/Densovue_State.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"

namespace Densovue_Window {

// Each is empty unless a test sets it before the loop starts.
struct Hooks {
  std::function<void(int itype, const vx::kit::Win_Message& msg)> main_message;  // after each main-loop message
  std::function<void()> at_exit;  // at the end of the exit sequence, before the main window closes
  std::function<bool()> plot_entry;  // on each entry into the plot window; true leaves it at once
  std::function<void(int itype, const vx::kit::Win_Message& msg)> plot_message;  // after each plot-loop message
  std::function<void()> dialog_idle;  // whenever the instruction dialog's loop finds no event, in place of waiting
};

struct Session : Densovue_State::Session {
  Hooks hooks{};
};

// A reader's failure in an "Error Message" box (a failure without a message shows none).
inline void show_failure(const Densovue_State::Outcome& outcome) {
  if (outcome.failed && !outcome.message.empty()) ORVL_GUI_Messages::Show_Error_Message(outcome.message);
}
inline void show_failure(const std::string& message) {
  if (!message.empty()) ORVL_GUI_Messages::Show_Error_Message(message);
}

}  // namespace Densovue_Window
