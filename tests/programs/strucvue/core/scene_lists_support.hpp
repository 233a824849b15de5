// Helpers of the scene-list tests: an empty scene in P 1 with the default box, no cell and nothing compiled.
#pragma once

#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"

namespace scene_lists_test {

inline void clear_scene() {
  Scene_Polyhedra_Groups::delete_all_polyhedra_groups();
  Scene_Bonds::delete_all_bond_groups();
  Scene_Atoms::delete_all_scene_atoms();
  Scene_Model::scene_box().reset();
  Scene_Model::scene_cell().reset();
  Scene_Model::scene_axes().reset();
  Scene_Model::scene_space_group().reset();
  Scene_Model::molecule_mode() = false;
  Scene_Model::largest_bond_distance() = Scene_Model::Start_Largest_Bond_Distance;
  // Where the moment arrows start is part of the scene a file gives (ARROW_DISP), written back with it.
  Scene_Model::arrow_start() = Scene_Model::Arrow_Centred;
  Scene_Model::box_changed() = Scene_Model::cell_changed() = Scene_Model::symmetry_changed() = false;
  Scene_Atoms::compiled() = Scene_Atoms::Compile_Record{};
  Scene_Bonds::compiled() = Scene_Bonds::Compile_Record{};
  Scene_Polyhedra_Groups::compiled() = Scene_Polyhedra_Groups::Compile_Record{};
}

// A cell with lengths a, b, c and angles of 90 degrees.
inline void set_orthogonal_cell(float a, float b, float c) {
  Scene_Model::Scene_Cell cell;
  cell.lengths = vx::rt::V3<float>{a, b, c};
  cell.to_cartesian = vx::rt::M3<float>{a, 0.0f, 0.0f, 0.0f, b, 0.0f, 0.0f, 0.0f, c};
  cell.volume = a * b * c;
  Scene_Model::scene_cell() = cell;
}

}  // namespace scene_lists_test
