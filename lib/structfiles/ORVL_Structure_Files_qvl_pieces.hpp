// Structure files: the pieces of the .qvl readers and writers that the molecular-crystal files share.
#pragma once

#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "structfiles/ORVL_Structure_Files.hpp"

namespace ORVL_Structure_Files::detail {

// The first n characters of the line after its leading blanks, in upper case (shorter when the line is).
std::string leading_upper(std::string_view line, int n);

// The message followed by " (line N)".
std::string at_line(std::string_view message, int line);

// The last line a range may visit: i2, or the text's last line when i2 lies beyond it.
int last_range_line(const Text_Lines& text, int i2);

// Counts the ATOM lines of i1..i2 that start a record, ATOM at any indentation and in any letter case.
int count_atom_lines(const Text_Lines& text, int i1, int i2);

// Pieces of the .qvl writers, shared with the molecular-crystal writers: the lines before the atoms (false, with
// the error state set, for a cell value that is not finite) and the atom block of the list with the cell when
// one is given (false, with the error state set, for a value that is not finite), and the writing of lines.
bool qvl_header_block(const Cell_Type& cell, const Space_Group& group, std::optional<std::string_view> title,
                      std::vector<std::string>& lines);
bool qvl_atom_block(const Atom_List& atoms, const Cell_Type* cell, std::vector<std::string>& out);
void qvl_write_lines(int unit, const std::vector<std::string>& lines);

}  // namespace ORVL_Structure_Files::detail
