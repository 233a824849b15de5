// The window layer's write key to the viewer's views: included only by the window's own sources.
#pragma once

#include "core/recivue_param.hpp"

struct RCVU_PARAM::View_Access {
  static View_Variables& values();
};

namespace RCVU_PARAM {
// The views to change, for the window's sources.
inline View_Variables& V() { return View_Access::values(); }
}  // namespace RCVU_PARAM
