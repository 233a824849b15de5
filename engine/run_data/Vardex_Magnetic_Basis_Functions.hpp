// The basis functions of the irreducible representations of the magnetic phases, numbered through all phases, at
// each operator position; filled by the control-file reader, read by the basis-function kernels.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Magnetic_Basis_Functions {

// The basis vectors of one representation at one operator: component (along a/|a|, b/|b|, c/|c|), function.
struct Basis_Function_Set {
  vx::rt::FMat<float, 3, Vardex_Dimensions::NBASIS> Re{}, Im{};
};

struct Basis_Function_Variables {
  // (representation 1..NIREPS, operator position 1..N_EQ); allocated by the first phase that gives basis functions.
  vx::rt::Mat<Basis_Function_Set> Sets;
};

struct Basis_Function_Access;  // this module's write key, defined in its source

using Basis_Function_Store = vx::rt::Owned_State<Basis_Function_Variables, Basis_Function_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::Mat<Basis_Function_Set>& Sets = Basis_Function_Store::View.Sets;

// The basis vectors of representation rep (1..NIREPS) at operator position op (1..N_EQ): functions 1..nbas from
// re and im (three components each, function after function); im empty gives real functions. False (nothing
// stored) for a representation, operator or count outside the tables.
bool Store_Basis_Functions(int rep, int op, int nbas, const float* re, const float* im);

// Basis vector (c, k) of representation rep at operator op, 0 outside the tables.
inline float Basis_Real(int c, int k, int rep, int op) {
  if (!Sets.allocated() || rep < 1 || rep > Sets.rows() || op < 1 || op > Sets.cols()) return 0.0f;
  return Sets(rep, op).Re(c, k);
}
inline float Basis_Imag(int c, int k, int rep, int op) {
  if (!Sets.allocated() || rep < 1 || rep > Sets.rows() || op < 1 || op > Sets.cols()) return 0.0f;
  return Sets(rep, op).Im(c, k);
}

// Releases the tables (the presets of a new control file).
void Reset_Basis_Functions();

}  // namespace Vardex_Magnetic_Basis_Functions
