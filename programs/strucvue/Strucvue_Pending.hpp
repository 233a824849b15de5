// The routines of the viewer's parts still to come, called where the program needs them; each only notes its call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Strucvue_Pending {

// Every call, its name and arguments as "name" or "name(a, b)", in order; tests read and clear it.
std::vector<std::string>& Calls();

// ---- the moment listing --------------------------------------------------------------------------------------
void write_magnetic_moments(int unit);

// ---- the scene's lists ---------------------------------------------------------------------------
void set_magnetic_atoms_hidden(bool hidden);
void delete_all_magnetic_atoms();
void free_magnetic_symmetry();

// ---- what a frame draws --------------------------------------------------------------------------------------
void draw_magnetic_atoms();

// ---- the dialogs ---------------------------------------------------------------------------------------------
void refresh_dialogs();
void dialog_ok(int dialog, int button, bool& continuous_read);
void dialog_field_changed(int dialog, int field, bool& continuous_read);
void insert_atom();
void delete_atom();
void insert_bond();
void delete_bond();
void show_atom_pages();
void show_bond_pages();
void insert_k_vector();
void delete_k_vector();

}  // namespace Strucvue_Pending
