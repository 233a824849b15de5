// The tests' key to the viewer's session records: a case sets up the data set and the views as a run would leave them.
#pragma once

#include "core/recivue_param.hpp"

struct Recivue_Test_Access {
  static RCVU_PARAM::Data_Variables& data() { return RCVU_PARAM::Data_Store::Values; }
  static RCVU_PARAM::View_Variables& view() { return RCVU_PARAM::View_Store::Values; }
  // Any other record of the viewer's that names this key (the window's message loop).
  template <class Store>
  static auto& values() {
    return Store::Values;
  }
};

namespace recivue_test {
inline RCVU_PARAM::Data_Variables& D() { return Recivue_Test_Access::data(); }
inline RCVU_PARAM::View_Variables& V() { return Recivue_Test_Access::view(); }
}  // namespace recivue_test
