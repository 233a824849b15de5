// The calculator's operator list at work: each operator with its kind, determinant, matrix and equations; every
// operator applied to every atom; and the SYMM handler that completes the list and hands over to them.
#pragma once

#include <string>

#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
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
// The SHELX lattice number of the group: 1 P, 2 I, 3 R, 4 F, 5 A, 6 B, 7 C (1 for another letter), negative for an
// acentric group.
int get_SHELX_nlatt(const ORVL_Crystallographic_Symmetry::Space_Group& group);
// WRITE_SYM_OP SHELX at the prompt: the LATT card and a SYMM card for each reduced operator but the identity.
void write_SHELX_symm_card();
// WRITE_SYM_OP ONE_LINE at the prompt: the reduced operators but the identity on one line, separated by ";".
void write_symm_on_one_line();
// SYMM: every operator completed in the form it lacks, then the listing, the site report or the application to
// the atoms as the run asks.
void decode_sym_op();

}  // namespace Tabrix_Operator_Listing
