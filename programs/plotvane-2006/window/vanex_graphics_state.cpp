#include "window/vanex_graphics.hpp"

namespace vanex_graphics {

Graphics_State& State() {
  static Graphics_State state;
  return state;
}

}  // namespace vanex_graphics
