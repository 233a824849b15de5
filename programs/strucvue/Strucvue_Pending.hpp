// The routines of the viewer's parts still to come, called where the program needs them; each only notes its call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "Strucvue_Session.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace Strucvue_Pending {

// Each notes its call in the session's calls, its name and arguments as "name" or "name(a, b)"; tests read them.
using Strucvue_Main::Session;

// ---- the moment listing --------------------------------------------------------------------------------------
void write_magnetic_moments(Session& session, int unit);

// ---- the scene's lists ---------------------------------------------------------------------------
void set_magnetic_atoms_hidden(Session& session, bool hidden);
void delete_all_magnetic_atoms(Session& session);
void free_magnetic_symmetry(Session& session);

// ---- what a frame draws --------------------------------------------------------------------------------------
void draw_magnetic_atoms(Session& session);

// ---- the dialogs ---------------------------------------------------------------------------------------------
void refresh_dialogs(Session& session);
void dialog_ok(Session& session, int dialog, int button, bool& continuous_read);
void dialog_field_changed(Session& session, int dialog, int field, bool& continuous_read);
void insert_atom(Session& session);
void delete_atom(Session& session);
void insert_bond(Session& session);
void delete_bond(Session& session);
void show_atom_pages(Session& session);
void show_bond_pages(Session& session);
void insert_k_vector(Session& session);
void delete_k_vector(Session& session);

}  // namespace Strucvue_Pending
