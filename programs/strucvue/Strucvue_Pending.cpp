/*
 * Passes the main program's requests on to the modules that do the work, and keeps a trace of them
 * in session.calls. A routine that leaves a trace does so before it forwards, so the entries stand
 * in the order the calls began, even when one leads to another. The scene and drawing routines
 * hand on only the parts of the session they need, while the dialog routines hand on the whole
 * session.
 */
#include "Strucvue_Pending.hpp"

#include "rt/io.hpp"
#include "Strucvue_Atom_Bond_Dialogs.hpp"
#include "Strucvue_Dialogs.hpp"
#include "Strucvue_Magnetic_Dialogs.hpp"
#include "Strucvue_Numbers.hpp"
#include "draw/Scene_Moments.hpp"
#include "scene/Moment_Listing.hpp"
#include "scene/Scene_Magnetic.hpp"

namespace Strucvue_Pending {

namespace AB = Strucvue_Atom_Bond_Dialogs;

namespace {

// Takes the string by value so that the temporaries built by the callers are moved into the list,
// not copied. Nothing here empties the list, so it grows with each noted call.
void note(Session& session, std::string call) { session.calls.push_back(std::move(call)); }

}  // namespace

void write_magnetic_moments(Session& session, int unit) {
  note(session, "write_magnetic_moments");
  // The unit is passed on but is not in the note, so the trace does not tell where the listing
  // went.
  Moment_Listing::write_magnetic_moments(session.scene, unit);
}

// The magnetic lists are built; the calls are still noted for the main program's tests.
void set_magnetic_atoms_hidden(Session& session, bool hidden) {
  // The two texts are spelled out because std::to_string would turn the flag into 1 or 0.
  note(session, hidden ? "set_magnetic_atoms_hidden(true)" : "set_magnetic_atoms_hidden(false)");
  Scene_Magnetic::set_magnetic_atoms_hidden(session.scene, hidden);
}
void delete_all_magnetic_atoms(Session& session) {
  note(session, "delete_all_magnetic_atoms");
  Scene_Magnetic::delete_all_magnetic_atoms(session.scene);
}
void free_magnetic_symmetry(Session& session) {
  note(session, "free_magnetic_symmetry");
  Scene_Magnetic::free_magnetic_symmetry(session.scene);
}

// A frame runs after every message: its lists are not noted.
void draw_magnetic_atoms(Session& session) { Scene_Moments::draw_magnetic_atoms(session.scene, session.display); }

// The dialogs are built; their calls are still noted for the main program's tests.
void refresh_dialogs(Session& session) {
  note(session, "refresh_dialogs");
  Strucvue_Dialogs::refresh_dialogs(session);
}

void dialog_ok(Session& session, int dialog, int button, bool& continuous_read) {
  // Button 1 of dialog 103 is noted as "dialog_ok(103, 1)". The continuous_read flag is left out
  // of the text.
  note(session, "dialog_ok(" + std::to_string(dialog) + ", " + std::to_string(button) + ")");
  // The flag goes on by reference, so a change made by the dialog's code reaches the caller's own
  // variable.
  Strucvue_Dialogs::dialog_ok(session, dialog, button, continuous_read);
}

void dialog_field_changed(Session& session, int dialog, int field, bool& continuous_read) {
  // Same form as for dialog_ok: field 1002 of dialog 101 gives "dialog_field_changed(101, 1002)".
  note(session, "dialog_field_changed(" + std::to_string(dialog) + ", " + std::to_string(field) + ")");
  Strucvue_Dialogs::dialog_field_changed(session, dialog, field, continuous_read);
}

void insert_atom(Session& session) {
  note(session, "insert_atom");
  AB::insert_atom(session);
}
void delete_atom(Session& session) {
  note(session, "delete_atom");
  AB::delete_atom(session);
}
void insert_bond(Session& session) {
  note(session, "insert_bond");
  AB::insert_bond(session);
}
void delete_bond(Session& session) {
  note(session, "delete_bond");
  AB::delete_bond(session);
}
void show_atom_pages(Session& session) {
  note(session, "show_atom_pages");
  AB::show_atom_pages(session);
}
void show_bond_pages(Session& session) {
  note(session, "show_bond_pages");
  AB::show_bond_pages(session);
}
void insert_k_vector(Session& session) {
  note(session, "insert_k_vector");
  Strucvue_Magnetic_Dialogs::insert_k_vector(session);
}
void delete_k_vector(Session& session) {
  note(session, "delete_k_vector");
  Strucvue_Magnetic_Dialogs::delete_k_vector(session);
}

}  // namespace Strucvue_Pending
