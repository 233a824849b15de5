// The calculator's Niggli cell of the current cell: through the library, and its own Krivy-Gruber reduction with
// the lattice name.
#pragma once

#include <array>
#include <string>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace Tabrix_Niggli {

inline std::array<float, 6> Niggli_cell_params{};  // a, b, c (A), alpha, beta, gamma (deg) of the last reduction
inline vx::rt::M3<float> Niggli_matrix{};          // of the library road: row i is Niggli vector i in the cell's basis
inline bool Niggli_matrix_found = false;           // the library found that matrix
inline vx::rt::Text<32> Niggli_lattice_type;

// Both leave the current cell as it was; each is false, with its message, when no reduced cell came out.
bool Niggli_cell_ORVL();
bool Niggli_cell_reduction();

// Passes of the own reduction before it gives up.
inline constexpr int Max_Reduction_Passes = 100;
// The reduction of A, B, C, xi, eta, zeta (A2) with the absolute tolerance 0.1; false when it did not end.
bool reduce_scalars(float& A, float& B, float& C, float& xi, float& eta, float& zeta);

// Sets name by the rules of the reduced parameters; some cells leave it as it was.
void lattice_type_name(float a, float b, float c, float alpha, float beta, float gamma, vx::rt::Text<32>& name);
void exchange_reals(float& x, float& y);

}  // namespace Tabrix_Niggli
