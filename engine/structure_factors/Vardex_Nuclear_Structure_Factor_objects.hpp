// The nuclear structure factor of a phase that holds form-factor objects, term by term.
#pragma once

#include "rt/array.hpp"

namespace Vardex_Nuclear_Structure_Factor::detail {

using vx::rt::FVec;
using vx::rt::V3;

// Strf_Nuclear for a phase with form-factor objects (same arguments and effects): each atom and operator takes
// the object's complex factor, and the derivatives are those of the squared modulus returned, the objects' rows
// 19-64 included. Returns the slope of f2 in s2.
float Strf_Nuclear_Objects(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen,
                           const V3<float>& h, float s2, float& f2);

}  // namespace Vardex_Nuclear_Structure_Factor::detail
