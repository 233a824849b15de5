// The scene file writer: the shown scene as a .svz file that the reader reads back, one item per line in fixed
// fields, and the line writers of its lists.
#pragma once

#include <string>
#include <string_view>

#include "scene/Strucvue_Orientation.hpp"

namespace Scene_Writer {

// Raised when a file was not written, left as it was after a write that succeeded; the text of the last failure,
// at most 80 characters.
bool& scene_file_error();
std::string& scene_file_message();

// Background, cell, box, orientation (w, x, y, z), symmetry, atoms, bond groups, the magnetic block and the
// polyhedra. A file the program has open on one of its units is not touched.
void write_scene_file(std::string_view name, const Strucvue_Orientation::Quaternion& orientation);

// Each writes its lines for the whole list to the open unit (the block writer at least its "{" and "}").
void write_atom_lines(int unit);
void write_bond_lines(int unit);
void write_magnetic_scene_block(int unit);
void write_polyhedra_lines(int unit);

}  // namespace Scene_Writer
