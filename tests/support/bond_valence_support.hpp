// Test helpers for bond valences: small work lists given atom by atom.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "bond_valence/ORVL_Bond_Valence.hpp"

namespace bond_valence_support {

// A work list of atoms given by symbol, charge and multiplicity, occupancies 1, each labelled by its symbol and
// its place in the list.
inline ORVL_Bond_Valence::BV_Atom_List List_Of(const std::vector<std::tuple<std::string, float, int>>& atoms) {
  ORVL_Bond_Valence::BV_Atom_List list;
  ORVL_Bond_Valence::Init_BV_Atom_List(static_cast<int>(atoms.size()), list);
  for (int i = 1; i <= list.Num_Atoms; ++i) {
    ORVL_Atoms::Atom_Record& a = list.Atoms(i);
    a.Label = std::get<0>(atoms[static_cast<size_t>(i - 1)]) + std::to_string(i);
    a.Chemical_Symbol = std::get<0>(atoms[static_cast<size_t>(i - 1)]);
    a.Charge = std::get<1>(atoms[static_cast<size_t>(i - 1)]);
    a.Multiplicity = std::get<2>(atoms[static_cast<size_t>(i - 1)]);
    a.Occupancy = 1.0f;
  }
  return list;
}

}  // namespace bond_valence_support
