// The author block (data_global: contact author, author loop, journal items) and the publication texts of a CIF
// deposited with a structure, from the user of the settings file and what is known about the refinement.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Author_Blocks {

// The lines of each block, without trailing blanks except the one-blank line that closes a title box.
std::vector<std::string> CIF_author_lines();
std::vector<std::string> CIF_address_lines(std::string_view address);
std::vector<std::string> CIF_text_lines();

// The same blocks written on an open unit: on the CIF channel through its line writer, on any other unit as they
// stand.
void write_CIF_author(int unit);
void write_CIF_address(int unit, std::string_view address);
void write_CIF_text(int unit);

}  // namespace Tabrix_Author_Blocks
