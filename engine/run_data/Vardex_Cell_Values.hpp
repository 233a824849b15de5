// Engine run data: a cell with everything the engine derives from it, made together by one routine.
#pragma once

#include <cmath>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/array.hpp"

namespace Vardex_Cell_Values {

// The volume of a cell (a, b, c, alpha, beta, gamma): the one routine for it. Angles that admit no cell give 0
// rather than a NaN that would spread into the kernels.
inline float Cell_Volume(const vx::rt::FVec<float, 6>& c) {
  namespace MG = orvl_math_general;
  const float ca = MG::cosd_sp(c(4)), cb = MG::cosd_sp(c(5)), cg = MG::cosd_sp(c(6));
  const float r = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  return r > 0.0f ? c(1) * c(2) * c(3) * std::sqrt(r) : 0.0f;
}

// Where the orthonormal frame puts its first axis: x along a for the cells of the phases (their listing, the
// constraints and the working frames), z along c for the moments the magnetic kernels and files turn.
enum class Frame { X_Along_A, Z_Along_C };

// The six constants in, every derived value made from the same constants at once, so that the reader, the set-up,
// the cycles and the end of the run cannot derive one cell two ways.
struct Cell_Values {
  vx::rt::FVec<float, 6> Constants{};  // a, b, c, alpha, beta, gamma as given
  // The reciprocal-metric coefficients A to F (1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk) that the cell
  // slots of a phase in a pattern refine in place of the constants.
  vx::rt::FVec<float, 6> Metric{};
  float Volume = 0.0f;  // Cell_Volume, the volume a phase in a pattern keeps
  // The cosines of the angles in the form the magnetic kernels turn their moments with.
  vx::rt::FVec<float, 3> Angle_Cosines{};
  ORVL_Cell_Metrics::Cell_Type Metrics;  // the library's record in the frame asked for
  // False when the library refused the cell: its error state says why, Metrics is as far as it got and Metric
  // stays zero.
  bool Valid = false;
};

Cell_Values Derive_Cell(const vx::rt::FVec<float, 6>& constants, Frame frame = Frame::X_Along_A);

// Angle_Cosines alone, for a kernel that takes nothing else of the cell on each call.
vx::rt::FVec<float, 3> Angle_Cosines(const vx::rt::FVec<float, 6>& constants);

}  // namespace Vardex_Cell_Values
