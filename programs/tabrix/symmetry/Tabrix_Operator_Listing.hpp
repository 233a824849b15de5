// The calculator's operator list at work: each operator with its kind, determinant, matrix and equations; every
// operator applied to every atom; and the SYMM handler that completes the list and hands over to them.
#pragma once

#include <string>

#include "symmetry/Tabrix_Symmetry_Operators.hpp"

namespace Tabrix_Operator_Listing {

// The kind of the operator from its determinant, rotation order and intrinsic translation (1/n) sum R^k t, taken
// modulo the lattice: "Identity", "Inversion", "Pure rotation", "Rotoinversion", "Pure translation", "Screw axis",
// "Glide plane", or "No valid symmetry operation" for a determinant other than 1 or -1.
std::string get_symm_op_type(const Tabrix_Symmetry_Operators::Rotation& rot,
                             const Tabrix_Symmetry_Operators::Translation& trans);
// WRITE_SYM_OP: the listing of every operator.
void write_symm_op_mat();
// APPLY_OP: every operator applied to every atom, not taken back into the cell; the CIF loop under ACTA.
void apply_symm();
// SYMM: every operator completed in the form it lacks, then the listing, the site report or the application to
// the atoms as the run asks.
void decode_sym_op();

}  // namespace Tabrix_Operator_Listing
