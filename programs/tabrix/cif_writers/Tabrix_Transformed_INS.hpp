// The SHELX instruction files of a structure read from a SHELX file and then transformed by MATR: the further
// instruction lines kept from the file, PLINTHOR_transf.ins with the current group's cards and PLINTHOR_new.ins
// with the file's own SYMM cards carried into the new axes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "symmetry/Tabrix_Symmetry_Operators.hpp"

namespace Tabrix_Transformed_INS {

// Keeps in the SHELX record the lines before FVAR that no writer makes itself (all but TITL, CELL, LATT, SYMM,
// SFAC and UNIT), left-adjusted, in upper case, 80 characters, 100 at most. The unit is read from its start.
void read_INS_SHELX_lines(int unit);
// The same from a file by name; false when it cannot be opened (the record is then left as it was).
bool read_INS_SHELX_lines(std::string_view file_name);

// An operator in the axes of the transformation: R' = Q R Q^-1 and t' = Q t, Q the transposed inverse of the
// matrix (what the coordinates go through), the translation brought into [0, 1).
void transform_operator(const Tabrix_Symmetry_Operators::Rotation& rot, const Tabrix_Symmetry_Operators::Translation& t,
                        Tabrix_Symmetry_Operators::Rotation& new_rot, Tabrix_Symmetry_Operators::Translation& new_t);

// PLINTHOR_transf.ins: the transformed cell and atoms with the LATT and SYMM cards of the current group and the
// further lines of the file. False when it could not be written.
bool create_TRANSF_INS();
// PLINTHOR_new.ins: the transformed cell and atoms with the file's SYMM cards in the new axes and the LATT of their
// centring, the group they make announced. The structure and the record are left as they are. False when it could
// not be written.
bool create_NEW_ins();

// After MATR on a structure read from a SHELX file, with a matrix that keeps the volume: the further lines of that
// file, then PLINTHOR_transf.ins ("TRANSF", the prompt) or PLINTHOR_new.ins ("NEW", a keyword file). Nothing
// otherwise.
void write_after_matrix(std::string_view which);

}  // namespace Tabrix_Transformed_INS
