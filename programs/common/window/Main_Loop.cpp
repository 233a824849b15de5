// The start, message loop and end that the window programs with one main dialog share.
#include "Main_Loop.hpp"

#include "kit/kit_start.hpp"

namespace Main_Loop {

bool closes_main_window(const vx::kit::Win_Message& msg) { return !msg.dialog && msg.win == 0; }

bool dispatch(const Parts& parts, int itype, const vx::kit::Win_Message& msg) {
  switch (itype) {
    case vx::kit::CommandRequested:
      // Without a command part the loop goes on; the test comes first because calling an empty
      // std::function would throw.
      return !parts.command || parts.command(msg.value1);
    case vx::kit::PushButton:
      if (parts.button) parts.button(msg);
      return true;
    case vx::kit::FieldChanged:
      if (parts.field) parts.field(msg);
      return true;
    case vx::kit::CloseRequest:
      // Negated because false ends the loop: the close box of a dialog or of another window gives
      // true here and is otherwise ignored.
      return !closes_main_window(msg);
    default:
      return true;
  }
}

int run(std::string_view who, const std::function<bool()>& open, const Handler& handle) {
  if (!vx::kit::Start_Or_Say(who)) return 1;
  // The kit is already started here, so a failed open still goes through WindowClose.
  if (!open()) {
    vx::kit::WindowClose();
    return 1;
  }
  for (;;) {
    int itype = 0;
    vx::kit::Win_Message msg;
    vx::kit::WMessage(itype, msg);
    if (!handle(itype, msg)) break;
  }
  vx::kit::WMessageEnable(vx::kit::FieldChanged, 0);
  vx::kit::WindowClose();
  return 0;
}

}  // namespace Main_Loop
