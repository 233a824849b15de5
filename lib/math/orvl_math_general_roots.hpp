// Zeros of a function of one real variable: Brent's bracketing search in single precision.
#pragma once

#include <functional>

#include "math/orvl_math_general_state.hpp"

namespace orvl_math_general {

// A zero of f in [x1, x2] to tol by Brent's method (bisection with inverse quadratic interpolation): it stops when
// half the bracket is below 2 * 3.0e-8 * |x| + tol / 2 or |f| < 3.0e-8, after at most 100 evaluations beyond the
// two ends, returning the last estimate when it has not converged. When f(x1) and f(x2) have the same sign the
// error state is set and the search still runs and returns a value.
float brent_root(const std::function<float(float)>& f, float x1, float x2, float tol);

}  // namespace orvl_math_general
