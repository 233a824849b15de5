// The message the plotting program's loop took last, which the handlers of its windows read.
#pragma once

#include "kit/kit.hpp"

namespace vanex_loop_message {

// Its kind, and its window or the number of a modeless dialog.
inline int Message_Type = 0;
inline vx::kit::Win_Message Message{};

}  // namespace vanex_loop_message
