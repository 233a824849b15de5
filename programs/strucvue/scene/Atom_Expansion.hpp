// The symmetry expansion of a scene atom: its position reduced into the cell and its distinct equivalent positions.
#pragma once

#include <string_view>

#include "scene/Scene_Elements.hpp"
#include "scene/Scene_Model.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Atom_Expansion {

using Scene_Model::Colour;
using Scene_Model::Scene_Atom;
using Point = vx::rt::V3<float>;

inline constexpr float Origin_Offset = 1.0e-4f;
inline constexpr float Duplicate_Tolerance = 2.0e-4f;

// The distance of two fractional points modulo whole cells, summed over the axes: 0.0001 and 0.9999 lie 0.0002 apart.
float lattice_distance(const Point& q, const Point& e);

// Fills the record's identity and look and expands the position (reduced into the cell unless a molecule).
void init_scene_atom(Scene_Model::Scene& scene, std::string_view label, std::string_view symbol, const Point& position,
                     float reserved,
                     float radius, const Colour& colour, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                     Scene_Atom& atom);
// The equivalent positions again from the stored position: images of the reduced position under every operator,
// one within the tolerance of one already kept, modulo whole cells, dropped (0.0001 and 0.9999 are one point); then
// every coordinate of an image below the origin offset raised to it, and the first position, when it is the origin,
// made the offset on each axis. A group without operators counts as P 1. The stored position stays.
void expand_atom_positions(Scene_Model::Scene& scene, Scene_Atom& atom,
                           const ORVL_Crystallographic_Symmetry::Space_Group& group);

}  // namespace Atom_Expansion
