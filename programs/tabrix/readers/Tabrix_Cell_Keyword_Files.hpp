// The CELL keyword as the user types it: a file of a diffraction or structure program named, or the cell's values.
#pragma once

#include <string>
#include <vector>

namespace Tabrix_Cell_Keyword_Files {

// A first word with the ending of a SHELX file (.INS, .RES), a CIF (.CIF, .CIF_OD) or a file of a diffraction
// program (.P4P, .M50, .X, .RMAT, .RED) has its reader take the cell; any other words are the cell's values
// (Tabrix_Crystal_Data_Keywords::cell_keyword). True when a cell was taken.
bool cell_keyword(const std::vector<std::string>& words);

}  // namespace Tabrix_Cell_Keyword_Files
