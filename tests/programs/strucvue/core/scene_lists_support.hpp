// Helpers of the scene-list tests: an empty scene in P 1 with the default box, no cell and nothing compiled.
#pragma once

#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"

namespace scene_lists_test {

inline void clear_scene(Scene_Model::Scene& scene) {
  Scene_Polyhedra_Groups::delete_all_polyhedra_groups(scene);
  Scene_Bonds::delete_all_bond_groups(scene);
  Scene_Atoms::delete_all_scene_atoms(scene);
  scene.box.reset();
  scene.cell.reset();
  scene.axes.reset();
  scene.space_group.reset();
  scene.molecule_mode = false;
  scene.largest_bond_distance = Scene_Model::Start_Largest_Bond_Distance;
  // Where the moment arrows start is part of the scene a file gives (ARROW_DISP), written back with it.
  scene.arrow_start = Scene_Model::Arrow_Centred;
  scene.box_changed = scene.cell_changed = scene.symmetry_changed = scene.rules_stale = false;
  scene.atoms.compiled = Scene_Atoms::Compile_Record{};
  scene.bonds.compiled = Scene_Bonds::Compile_Record{};
  scene.polyhedra.compiled = Scene_Polyhedra_Groups::Compile_Record{};
}

// A cell with lengths a, b, c and angles of 90 degrees.
inline void set_orthogonal_cell(Scene_Model::Scene& scene, float a, float b, float c) {
  Scene_Model::Scene_Cell cell;
  cell.lengths = vx::rt::V3<float>{a, b, c};
  cell.to_cartesian = vx::rt::M3<float>{a, 0.0f, 0.0f, 0.0f, b, 0.0f, 0.0f, 0.0f, c};
  cell.volume = a * b * c;
  scene.cell = cell;
}

}  // namespace scene_lists_test
