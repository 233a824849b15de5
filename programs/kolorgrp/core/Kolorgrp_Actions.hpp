// The magnetic calculator's actions apart from the dialog: the current group, Go!, Full Info and the output file Spintell.txt.
#pragma once

#include <string>
#include <string_view>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"

namespace Kolorgrp_Actions {

// The output file Spintell.txt in the working folder: created once per run, the first time the box is found
// ticked; closed the first time it is found clear, and never opened again in the run.
inline constexpr std::string_view Output_File_Name = "Spintell.txt";
struct Output_File {
  bool pending = true;  // not yet created in this run
  bool open = false;
  int unit = 0;
};

// One run of the calculator, owned by its window and passed to every action: a new one is the start of a run.
struct Session {
  // Empty until the first Go! that the library takes; then the last group set.
  ORVL_Magnetic_Symmetry::Magnetic_Space_Group_Type group{};
  Output_File output;
};

// Go!: the group given by number, BNS or OG symbol (field 1001, 40 characters) in the setting (field 1043, 90
// characters, its blanks removed); a BNS or OG number as the listings show it ("62.448") names its group too. False
// with the message to show when the text is blank or the library refuses it; the session's group is replaced only
// on success.
bool set_group(Session& session, std::string_view group_text, std::string_view setting_text, std::string& error);

// The group's magnetic point group, read off its BNS symbol: the lattice letter and its subscript dropped, screw
// subscripts dropped, glide planes as mirrors, the primes kept; a type-4 group's is grey (1' added). Blank for the
// empty group.
std::string magnetic_point_group(const ORVL_Magnetic_Symmetry::Magnetic_Space_Group_Type& group);

// Full Info + Wyckoff: the database entry of group n in the setting (blanks kept, the standard one when its first
// 11 characters are "a,b,c;0,0,0"), with the OG positions of a type-4 group when og is set, into the listing text
// through a scratch file of the system's temporary folder, removed whatever the outcome. False with the message to
// show when n is outside 1 to 1651 or the setting cannot be read.
bool full_information(int n, std::string_view setting_text, bool og, std::string& error);

// The box's state at a message. A file that cannot be created gives its message in error (empty otherwise).
void check_output_file(Session& session, bool ticked, std::string& error);
// The listing text as one line of the file while it is open, flushed at once.
void append_listing(const Session& session);
// Closes the file if it is open; false with the message when it did not take every line.
bool close_output_file(Session& session, std::string& error);
bool output_file_open(const Session& session);

}  // namespace Kolorgrp_Actions
