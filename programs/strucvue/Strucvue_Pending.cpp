#include "Strucvue_Pending.hpp"

#include "rt/io.hpp"
#include "Strucvue_Atom_Bond_Dialogs.hpp"
#include "Strucvue_Dialogs.hpp"
#include "Strucvue_Magnetic_Dialogs.hpp"
#include "Strucvue_Main.hpp"
#include "draw/Scene_Moments.hpp"
#include "scene/Moment_Listing.hpp"
#include "scene/Scene_Magnetic.hpp"

namespace Strucvue_Pending {

std::vector<std::string>& Calls() {
  static std::vector<std::string> value{};
  return value;
}

namespace AB = Strucvue_Atom_Bond_Dialogs;

namespace {

void note(std::string call) { Calls().push_back(std::move(call)); }

}  // namespace

void write_magnetic_moments(int unit) {
  note("write_magnetic_moments");
  Moment_Listing::write_magnetic_moments(unit);
}

// The magnetic lists are built; the calls are still noted for the main program's tests.
void set_magnetic_atoms_hidden(bool hidden) {
  note(hidden ? "set_magnetic_atoms_hidden(true)" : "set_magnetic_atoms_hidden(false)");
  Scene_Magnetic::set_magnetic_atoms_hidden(hidden);
}
void delete_all_magnetic_atoms() {
  note("delete_all_magnetic_atoms");
  Scene_Magnetic::delete_all_magnetic_atoms();
}
void free_magnetic_symmetry() {
  note("free_magnetic_symmetry");
  Scene_Magnetic::free_magnetic_symmetry();
}

// A frame runs after every message: its lists are not noted.
void draw_magnetic_atoms() { Scene_Moments::draw_magnetic_atoms(); }

// The dialogs are built; their calls are still noted for the main program's tests.
void refresh_dialogs() {
  note("refresh_dialogs");
  Strucvue_Dialogs::refresh_dialogs();
}

void dialog_ok(int dialog, int button, bool& continuous_read) {
  note("dialog_ok(" + std::to_string(dialog) + ", " + std::to_string(button) + ")");
  Strucvue_Dialogs::dialog_ok(dialog, button, continuous_read);
}

void dialog_field_changed(int dialog, int field, bool& continuous_read) {
  note("dialog_field_changed(" + std::to_string(dialog) + ", " + std::to_string(field) + ")");
  Strucvue_Dialogs::dialog_field_changed(dialog, field, continuous_read);
}

void insert_atom() {
  note("insert_atom");
  AB::insert_atom();
}
void delete_atom() {
  note("delete_atom");
  AB::delete_atom();
}
void insert_bond() {
  note("insert_bond");
  AB::insert_bond();
}
void delete_bond() {
  note("delete_bond");
  AB::delete_bond();
}
void show_atom_pages() {
  note("show_atom_pages");
  AB::show_atom_pages();
}
void show_bond_pages() {
  note("show_bond_pages");
  AB::show_bond_pages();
}
void insert_k_vector() {
  note("insert_k_vector");
  Strucvue_Magnetic_Dialogs::insert_k_vector();
}
void delete_k_vector() {
  note("delete_k_vector");
  Strucvue_Magnetic_Dialogs::delete_k_vector();
}

}  // namespace Strucvue_Pending
