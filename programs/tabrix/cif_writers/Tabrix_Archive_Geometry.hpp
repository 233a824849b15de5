// The values of the archive's bond and angle rows as the calculator's distance listing gives them, with their su.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Tabrix_Archive_Geometry {

// What a row is computed from: the current structure's atoms with the su of their coordinates, its cell, and the
// operators that the rows' site-symmetry codes number (n of "n_klm").
struct Structure {
  ORVL_Atoms::Atom_List atoms;
  std::vector<std::string> labels;  // upper case, as the rows name the atoms
  std::vector<ORVL_Crystallographic_Symmetry::Symmetry_Operator> operators;
  ORVL_Cell_Metrics::Cell_Type cell;
  bool usable = false;  // a known cell, atoms and operators
};

// The current structure, with the operators of the symmetry loop of the CIF lines (the current group's where the
// lines have none, or one that does not read).
Structure current_structure(const std::vector<std::string>& cif_lines);

// The fields of a row of a bond or an angle loop, named by the loop's items, with the distance or the angle
// replaced by the calculator's value(su) of that row (labels and site-symmetry codes alike; a code the loop does
// not give is the atom itself). The field stands as read where the calculator gives that row no su, where a label
// or a code is not the structure's, and where the file's value is not the one the structure gives (a code
// numbering other operators), so that a row never takes the value of another. Any other loop is left alone.
void take_row_values(const Structure& s, const std::vector<std::string>& items, std::vector<std::string>& fields);
// A row of such a loop as it was written, only the value's text replaced in its place.
std::string row_with_values(const Structure& s, const std::vector<std::string>& items, std::string_view row);

}  // namespace Tabrix_Archive_Geometry
