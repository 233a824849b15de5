// A failed bounds check is a programming error: say where and end the program.
#include <cstdio>
#include <cstdlib>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace vx::rt {

void bounds_failure(const char* what, long long index, long long lo, long long hi) {
  std::fflush(stdout);
  std::fprintf(stderr, " Run-time error: %s index %lld outside its bounds %lld:%lld\n", what, index, lo, hi);
  std::abort();
}

}  // namespace vx::rt
