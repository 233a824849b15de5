// The message the plotting program's loop took last, which the handlers of its windows read.
#pragma once

#include "kit/kit.hpp"

namespace vanex_loop_message {

// The last message: its kind, and its window or the number of a modeless dialog.
struct Loop_Message {
  // Its kind, and its window or the number of a modeless dialog.
  int Message_Type = 0;
  vx::kit::Win_Message Message{};
};
Loop_Message& State();

}  // namespace vanex_loop_message
