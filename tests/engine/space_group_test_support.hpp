// Space groups built once per symbol for the tests that draw their models from given groups.
#pragma once

#include <map>
#include <string>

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

}  // namespace engine_test
