// The coordination polyhedra of a centre label: the far ends of the bonds that start at each of its atoms' positions,
// their convex hull compiled into a display list per position.
#pragma once

#include <optional>
#include <string_view>

#include "rt/array.hpp"
#include "scene/Scene_Model.hpp"

namespace Scene_Model {

// One per atom of the centre label; position p of the atom has polyhedron p.
struct Polyhedra_Record {
  Colour face_colour{0.5f, 0.5f, 0.5f, 1.0f};
  vx::rt::V3<float> edge_colour{0.0f, 0.0f, 0.0f};
  float edge_width = 1.0f;
  int ligand_count = 0;                       // that of position 1
  vx::rt::Mat<float> centre_positions;        // 3 x n, fractional
  vx::rt::Vec<vx::rt::Mat<float>> ligand_points;  // position p: 3 x ligand_counts(p), fractional
  vx::rt::Vec<int> ligand_counts;             // n
  vx::rt::Vec<unsigned> display_lists;        // n; 0 until compiled with a drawing target
  bool edges = true;
};

}  // namespace Scene_Model

namespace Scene_Polyhedra {

using Scene_Model::Colour;
using Scene_Model::Polyhedra_Record;

// Fills result with one record per atom of the label and compiles their polyhedra. found is true when some position
// found a ligand; with no atom of the label or no bond group around it the result stays empty.
void Build_Polyhedra(Scene_Model::Scene& scene, std::string_view centre_label, vx::rt::Vec<Polyhedra_Record>& result,
                     bool& found, bool edges,
                     const vx::rt::V3<float>& edge_colour, float edge_width,
                     std::optional<Colour> face_colour = std::nullopt);
// The Cartesian corners of polyhedron p (3 x its ligand count), through the scene cell.
void polyhedron_corners(Scene_Model::Scene& scene, const Polyhedra_Record& record, int p, vx::rt::Mat<float>& corners);
// Compiles polyhedron p into its display list, generating the name first when it has none; nothing without a target.
void compile_polyhedron(Scene_Model::Scene& scene, Polyhedra_Record& record, int p);

}  // namespace Scene_Polyhedra
