// The structure of a CIF file as the calculator's current one: title, cell, space group, atoms and species.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_CIF_Input {

// Reads the CIF in one of three modes (upper case after trimming): "NO_OUT" takes the title and the cell and
// writes nothing; "CELL" also prints them and makes the cell the known one; any other mode takes the space group,
// the atoms and the species as well, unless an FCF file was named. A file that yields no line stops the program;
// a file whose text cannot be read is said in one line and changes nothing. True when the file was taken.
bool READ_CIF_INPUT_FILE(std::string_view file_name, std::string_view mode);

// The Hermann-Mauguin symbol of a CIF made fit for the group builder: "::R" becomes ":R", the symbol is cut before
// ":H" and before " H", and a blank follows the lattice letter (P21/c gives P 21/c).
std::string clean_HM_symbol(std::string_view symbol);

}  // namespace Tabrix_CIF_Input
