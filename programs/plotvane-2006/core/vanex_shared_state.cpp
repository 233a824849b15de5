#include "core/vanex_shared_state.hpp"

namespace vanex_shared_state {

Shared_State& State() {
  static Shared_State state;
  return state;
}

}  // namespace vanex_shared_state
