/*
 * Keeps the one mouse record, built on the first call and shared by its callers.
 */
#include "window/vanex_win_root_mouse.hpp"

namespace vanex_win_root {

Mouse_Record& Mouse_State() {
  static Mouse_Record state;
  return state;
}

}  // namespace vanex_win_root
