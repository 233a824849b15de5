// The magnetic phase dialogs: their resources, the lattice letter and the propagation-vector list of dialog 110.
#pragma once

#include "Strucvue_Session.hpp"

namespace Strucvue_Magnetic_Dialogs {

using Strucvue_Main::Session;

// ---- dialog 110, magnetic phase ----------------------------------------------------------------------------------
inline constexpr int Lattice_List = 1110, K_List = 1113;
inline constexpr int K_Fields[3] = {1117, 1118, 1119};
inline constexpr const char* New_K_Vector = "-New k vector-";
inline constexpr const char* Lattice_Letters = "PABCIRF";  // options 1 to 7 of 1110
// ---- dialog 111, magnetic symmetry operators (shown, never read) ------------------------------------------------
inline constexpr int Symm_List = 1127, Symm_Field = 1130, Msym_List = 1134, Msym_Field = 1136;
// ---- dialog 121, magnetic atoms (no command opens it) -----------------------------------------------------------
inline constexpr int Magnetic_Atoms_Dialog = 121, Magnetic_Atoms_Tree = 1204, Magnetic_Atoms_Tabs = 1205;

// Registers dialogs 110, 111 and 121.
void register_dialogs();
// The lattice options of 1110 and the components' start values.
void put_initial_values();

// The stored lattice letter's option, then the vector list. Ends with dialog 101 selected.
void fill_magnetic_dialog(Session& session);
// The vectors (I2, "- ", 3F7.3) and "-New k vector-", the last selected.
void fill_k_vector_list(Session& session);
// Buttons 1120 and 1112, and the change of the selection in 1113; each ends with dialog 101 selected.
void insert_k_vector(Session& session);
void delete_k_vector(Session& session);
// OK: the fields into the vector selected (the new entry is made by Insert alone); the list then shows the scene's.
void k_vector_ok(Session& session);
void k_vector_selected(Session& session);

}  // namespace Strucvue_Magnetic_Dialogs
