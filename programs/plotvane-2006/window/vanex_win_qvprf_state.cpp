#include "window/vanex_win_qvprf.hpp"

namespace vanex_win_qvprf {

Quick_View_State& State() {
  static Quick_View_State state;
  return state;
}

}  // namespace vanex_win_qvprf
