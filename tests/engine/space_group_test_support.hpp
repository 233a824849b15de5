// Space groups built once per symbol for the tests that draw their models from given groups, and their operators
// as a phase of the run data holds them.
#pragma once

#include <map>
#include <string>

#include "engine/run_data_test_access.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace engine_test {

// The model-file tests build the same few groups over and over; one cache serves them all.
inline const ORVL_Crystallographic_Symmetry::Space_Group& group(const char* symbol) {
  static std::map<std::string, ORVL_Crystallographic_Symmetry::Space_Group> groups;
  auto [it, fresh] = groups.try_emplace(symbol);
  if (fresh) ORVL_Crystallographic_Symmetry::Set_SpaceGroup(symbol, it->second);
  return it->second;
}

// Signed number of the standard rotation equal to r (negative for -r), 0 when none is.
inline int rotation_number(const vx::rt::M3<int>& r) {
  int n = 0;
  ORVL_Crystallographic_Symmetry::Check_Standard_Rotations(r, 1, 36, n);
  return n;
}

// Every operator of g into the phase's operator table (rotation numbers and translations), and g as its group.
inline void set_phase_operators(Vardex_Run_Data::Phase_Record& ph,
                                const ORVL_Crystallographic_Symmetry::Space_Group& g) {
  ph.Nsym = g.Multiplicity;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    ph.Op(k).Rot = rotation_number(g.Operators(k).Rotation);
    for (int i = 1; i <= 3; ++i) ph.Op(k).Tr(i) = g.Operators(k).Translation(i);
  }
  ph.SpG = g;
}

}  // namespace engine_test
