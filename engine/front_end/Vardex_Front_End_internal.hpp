// The front end's write key, shared by its own sources.
#pragma once

#include "front_end/Vardex_Front_End.hpp"

struct Vardex_Front_End::Front_End_Access {
  static constexpr Front_End_Variables& Values = Front_End_Store::Values;
};

namespace Vardex_Front_End::detail {
inline constexpr Front_End_Variables& V = Front_End_Access::Values;
// Output_Lost set, with the job's own flag.
inline void Mark_Output_Lost() {
  V.Output_Lost = true;
  V.Job_Output_Lost = true;
}
// The summary and the profile file under their work names closed and removed: an interrupted run leaves the files
// of the run before as they were.
void Drop_Summary();
}  // namespace Vardex_Front_End::detail
