// The message the plotting program's loop took last, which the handlers of its windows read.
#pragma once

#include "kit/kit.hpp"
#include "rt/owned_state.hpp"

struct Vanex_Test_Access;  // the tests' key (tests/programs/plotvane-2006/core/vanex_store_test_access.hpp)

namespace vanex_loop_message {

// The last message: its kind, and its window or the number of a modeless dialog.
struct Loop_Message {
  // Its kind, and its window or the number of a modeless dialog.
  int Message_Type = 0;
  vx::kit::Win_Message Message{};
};
struct Message_Access;  // this module's write key, defined in vanex_loop_message.cpp
using Message_Record = vx::rt::Owned_State<Loop_Message, Message_Access, ::Vanex_Test_Access>;

inline const Loop_Message& State() { return Message_Record::View; }

// The loop took this message: the handler it goes to reads it from here.
void Take_Message(int type, const vx::kit::Win_Message& msg);
// A handler reads its message as another kind from here on (a move without the button held ends a drag as a release).
void Take_Message_Kind(int type);

}  // namespace vanex_loop_message
