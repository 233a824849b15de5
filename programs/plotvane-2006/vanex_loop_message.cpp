/*
 * Records the loop's last message and its kind through this module's write key, for handlers to
 * read back through State().
 */
#include "vanex_loop_message.hpp"

struct vanex_loop_message::Message_Access {
  static constexpr Loop_Message& Values = Message_Record::Values;
};

namespace vanex_loop_message {

void Take_Message(int type, const vx::kit::Win_Message& msg) {
  Message_Access::Values.Message_Type = type;
  Message_Access::Values.Message = msg;
}

void Take_Message_Kind(int type) { Message_Access::Values.Message_Type = type; }

}  // namespace vanex_loop_message
