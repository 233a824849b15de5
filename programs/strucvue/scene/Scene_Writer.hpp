// The scene file writer: the shown scene as a .svz file that the reader reads back, one item per line in fixed
// fields, and the line writers of its lists.
#pragma once

#include <string>
#include <string_view>

#include "scene/Scene_Model.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Scene_Writer {

// Background, cell, box, orientation (w, x, y, z), symmetry, atoms, bond groups, the magnetic block and the
// polyhedra. A file the program has open on one of its units is not touched.
void write_scene_file(Scene_Model::Scene& scene, std::string_view name,
                      const Strucvue_Orientation::Quaternion& orientation);

// The lines a save writes but the view's orientation, as one text: the scene as a file holds it, which a scene with
// work not yet saved no longer gives.
std::string scene_text(Scene_Model::Scene& scene);

// Each writes its lines for the whole list to the open unit (the block writer at least its "{" and "}").
void write_atom_lines(Scene_Model::Scene& scene, int unit);
void write_bond_lines(Scene_Model::Scene& scene, int unit);
void write_magnetic_scene_block(Scene_Model::Scene& scene, int unit);
void write_polyhedra_lines(Scene_Model::Scene& scene, int unit);

}  // namespace Scene_Writer
