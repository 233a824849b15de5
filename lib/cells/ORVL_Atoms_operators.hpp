// Count of the operators of a space group that the atom routines can use (shared by their sources only).
#pragma once

#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Atoms::operators_detail {

// A group may claim more operators than it stores; only stored ones can be applied.
inline int usable_operators(const ORVL_Crystallographic_Symmetry::Space_Group& g) {
  if (!g.Operators.allocated()) return 0;
  return g.Multiplicity < g.Operators.ubound() ? g.Multiplicity : g.Operators.ubound();
}

}  // namespace ORVL_Atoms::operators_detail
