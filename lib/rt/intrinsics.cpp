// The intrinsics are header-only; this unit checks that the header stands alone.
#include "rt/intrinsics.hpp"
