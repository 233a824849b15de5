// The core's write key to the viewer's data set: included only by the core's own sources.
#pragma once

#include "core/recivue_param.hpp"

struct RCVU_PARAM::Data_Access {
  static Data_Variables& values();
};

namespace RCVU_PARAM {
// The data set to change, for the core's sources.
inline Data_Variables& D() { return Data_Access::values(); }
}  // namespace RCVU_PARAM
