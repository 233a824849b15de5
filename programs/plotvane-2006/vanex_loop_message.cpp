#include "vanex_loop_message.hpp"

namespace vanex_loop_message {

Loop_Message& State() {
  static Loop_Message state;
  return state;
}

}  // namespace vanex_loop_message
