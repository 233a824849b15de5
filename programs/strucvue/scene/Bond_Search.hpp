// The bond search of one BOND or CONN request: every bond of two atom selections within a distance range, as
// segments between fractional positions, pair of atoms by pair of atoms.
#pragma once

#include <optional>

#include "rt/array.hpp"
#include "scene/Scene_Elements.hpp"
#include "scene/Scene_Model.hpp"

namespace Bond_Search {

using Scene_Model::Bond_Pair;
using Scene_Model::Colour;
using Scene_Model::Scene_Atom;

// Atoms closer than this (fractional, stored positions) are one atom; bonds no longer than this (angstrom) are none.
inline constexpr float Same_Atom = 0.01f;
inline constexpr float Shortest_Bond = 0.01f;

// One pair per atom pair (j up to i when both selections are one set), each with its bonds from a position of the
// first atom to a position of the second shifted by -1, 0 or 1 cell along each axis; a pair without bonds holds
// one all-zero segment. The given colour on both ends, else each atom's own.
void search_bond_pairs(Scene_Model::Scene& scene, const vx::rt::Vec<Scene_Atom>& first,
                       const vx::rt::Vec<Scene_Atom>& second, float minimum,
                       float maximum, vx::rt::Vec<Bond_Pair>& pairs, bool by_species,
                       std::optional<Colour> colour = std::nullopt);

}  // namespace Bond_Search
