// Multiplier of a refined value, read from its code word or from the decoded code table.
#pragma once

#include <cmath>

#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Code_Multiplier {

// Once the codes are decoded the table holds the multiplier itself; before, it is the signed units part of
// the code word.
inline float multiplier(float code) {
  if (Vardex_Run_Data::is_true(Vardex_Run_Data::Run.Codes_Decoded)) return code;
  const float a = std::fabs(code);
  const float m = a - 10.0f * std::trunc(a / 10.0f);
  return code < 0.0f ? -m : m;
}

}  // namespace Vardex_Code_Multiplier
