// The calculator's Niggli cell of the current cell: through the library, and its own Krivy-Gruber reduction with
// the lattice name.
#pragma once

#include <array>
#include <string>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Niggli {

struct Niggli_Access;  // this module's write key, defined where it writes
struct Niggli_Variables {
  std::array<float, 6> Niggli_cell_params{};  // a, b, c (A), alpha, beta, gamma (deg) of the last reduction
  vx::rt::M3<float> Niggli_matrix{};          // of the library road: row i is Niggli vector i in the cell's basis
  bool Niggli_matrix_found = false;           // the library found that matrix
  vx::rt::Text<32> Niggli_lattice_type{};
};
// Written only by this module's files and by the tests' key.
using Niggli_Store = vx::rt::Owned_State<Niggli_Variables, Niggli_Access, ::Tabrix_Test_Access>;
inline constexpr const std::array<float, 6>& Niggli_cell_params = Niggli_Store::View.Niggli_cell_params;
inline constexpr const vx::rt::M3<float>& Niggli_matrix = Niggli_Store::View.Niggli_matrix;
inline constexpr const bool& Niggli_matrix_found = Niggli_Store::View.Niggli_matrix_found;
inline constexpr const vx::rt::Text<32>& Niggli_lattice_type = Niggli_Store::View.Niggli_lattice_type;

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
