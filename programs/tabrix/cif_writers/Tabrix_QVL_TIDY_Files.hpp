// The current structure saved as a keyword file of the calculator itself (.QVL) and as the input of TIDY, which
// standardises inorganic structure data.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_QVL_TIDY_Files {

// The keyword file named after the structure file and its kind ("tabrix_.QVL" without one): TITL, CELL, and
// WAVE, ZUNIT, SIZE, SFAC/UNIT, SPGR and one ATOM line per atom (label, type, x, y, z, Biso, occupancy, the order
// ATOM reads them) each when known; a value wider than its field widens it, as the keywords read free numbers.
// False when it could not be written.
bool create_QVL_file(std::string_view input_name, std::string_view input_type);
// The TIDY input ("tabrix_tidy.dat" without a structure file): symbol, cell, the atoms brought into the cell with
// their occupancy in the control-file convention, END. False when it could not be written.
bool create_TIDY_file(std::string_view input_name, std::string_view input_type);

// The structure file these writers are named after at the prompt: the CIF, else the SHELX file, else the control
// file read last, with its kind ("CIF", "INS", "PCR"); two empty texts when none was read.
void prompt_structure_file(std::string& name, std::string& kind);

}  // namespace Tabrix_QVL_TIDY_Files
