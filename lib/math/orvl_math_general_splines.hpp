// Tabulated curves: cubic-spline second derivatives and evaluation, first derivatives, smoothing, points on a segment.
#pragma once

#include "math/orvl_math_general_state.hpp"
#include "rt/array.hpp"

namespace orvl_math_general {

// Second derivatives of the interpolating cubic spline; an end value above 1.0e30 asks for a natural end.
void spline(const vx::rt::Vec<float>& x, const vx::rt::Vec<float>& y, int n, float yp1, float ypn,
            vx::rt::Vec<float>& y2);
// Second derivatives with end slopes equal to the slopes of the first and last intervals.
void second_derivative(const vx::rt::Vec<float>& x, const vx::rt::Vec<float>& y, int n, vx::rt::Vec<float>& y2);
void splint(const vx::rt::Vec<float>& xa, const vx::rt::Vec<float>& ya, const vx::rt::Vec<float>& y2a, int n,
            float x, float& y);
void first_derivative(const vx::rt::Vec<float>& x, const vx::rt::Vec<float>& y, int n, const vx::rt::Vec<float>& y2,
                      vx::rt::Vec<float>& d1y);
// niter passes of neighbour smoothing in place.
void smoothingvec(vx::rt::Vec<float>& y, int n, int niter);
// niter passes of neighbour smoothing into ys, y left unchanged.
void smoothingvec(const vx::rt::Vec<float>& y, int n, int niter, vx::rt::Vec<float>& ys);
// n equidistant points from xa to xb in the columns of xp (2 x n).
void points_in_line2d(const vx::rt::FVec<float, 2>& xa, const vx::rt::FVec<float, 2>& xb, int n,
                      vx::rt::Mat<float>& xp);

}  // namespace orvl_math_general
