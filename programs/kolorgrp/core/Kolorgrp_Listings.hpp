// The magnetic calculator's six listings: the current group, its operators, a database entry, a family, a crystal system, an orbit.
#pragma once

#include <string>
#include <string_view>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace Kolorgrp_Listings {

using ORVL_Magnetic_Symmetry::Magnetic_Space_Group_Type;

// Each routine rebuilds the listing text (Listing_Text); the dialog shows it. Those reading the database need it
// loaded.

// The setting and the centring and anti-centring vectors of the group.
void show_magnetic_group(const Magnetic_Space_Group_Type& group);
// One "SymmOp" line per operator with its symmetry-element symbol, primed for time inversion.
void write_magnetic_operators(const Magnetic_Space_Group_Type& group);
// The database entry of group n as write_magnetic_data left it on the store's unit, read back from its start.
void write_full_information(int n, int store_unit);

enum class Numbering { BNS, OG };
// The groups whose parent space-group number in the numbering is the text's integer, or that of the first group
// whose symbol in the numbering is the text.
void list_magnetic_family(std::string_view text, Numbering numbering);
// The groups of crystal system 1 to 7, of every type (type_choice 1) or of type type_choice - 1.
void list_magnetic_groups(int crystal_system, int type_choice);
// The orbit of the atom typed in field 1042 (x y z mx my mz) with its moments; false, with the message to show in
// error and the listing left alone, when the text does not give six numbers.
bool write_magnetic_orbit(std::string_view atom_text, const Magnetic_Space_Group_Type& group, std::string& error);

// The crystal systems' names, filled with blanks to 12 characters, and their ranges of sequential numbers.
struct Crystal_System_Range {
  std::string_view name;
  int first;
  int last;
};
const Crystal_System_Range& crystal_system_range(int crystal_system);

}  // namespace Kolorgrp_Listings
