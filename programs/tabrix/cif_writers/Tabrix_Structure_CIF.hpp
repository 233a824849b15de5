// The small CIFs around the current structure: the PyMOL CIF, struct.cif beside the structure-solution inputs, and
// the sample identifier taken from the data line of a CIF being read.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Structure_CIF {

// The sample identifier: the data-block code of the CIF read last (or what the import set); empty while none.

// The code of a CIF data block: the first of the texts given that holds anything, blanks made "_", else "job".
std::string data_block_code(std::string_view first, std::string_view second = "");

// The PyMOL CIF after a structure file just read: named after it and its kind ("job.ins" with "ins" gives
// job_ins_pml.CIF), kept in PYMOL_file_name, then written.
void write_CIF_PYMOL_file(std::string_view structure_file, std::string_view kind);
// The PyMOL CIF named by PYMOL_file_name: space group, cell and atoms. False when it could not be written.
bool create_CIF_file_for_PYMOL();
// struct.cif: the experiment and the crystal as the solution programs' companion. False when it could not be
// written.
bool create_struct_CIF();

}  // namespace Tabrix_Structure_CIF
