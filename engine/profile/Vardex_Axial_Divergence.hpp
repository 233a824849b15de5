// Axial-divergence asymmetry by quadrature: the Gauss-Legendre tables of the axial-divergence profiles.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"

namespace Vardex_Axial_Divergence {

inline constexpr int GL_Rules = 14;
inline constexpr int GL_Size = 1883;

// Point counts of the stored rules and the offsets of their halves in the tables.
inline constexpr vx::rt::FVec<int, GL_Rules> GL_Counts{6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000};
inline constexpr vx::rt::FVec<int, GL_Rules> GL_Offsets{0, 3, 8, 18, 38, 68, 108, 158, 233, 333, 483, 683, 983, 1383};

// Rule i (count n) holds its n/2 positive nodes in increasing order, and their weights, in elements
// GL_Offsets(i)+1 to GL_Offsets(i)+n/2; element 0 of both is 0.
inline vx::rt::Vec<float> GL_Abscissae(0, GL_Size, 0.0f);
inline vx::rt::Vec<float> GL_Weights(0, GL_Size, 0.0f);
inline Vardex_Dimensions::Logical GL_Tables_Filled = 0;

// Fills both tables and sets GL_Tables_Filled.
void Gauss_Legendre_Tables();

// The set-up's step: fills the tables once, whichever pattern or phase asks first.
inline void Fill_Gauss_Legendre_Tables_Once() {
  if ((GL_Tables_Filled & 1) == 0) Gauss_Legendre_Tables();
}

}  // namespace Vardex_Axial_Divergence
