// The structure taken from a control file of the refinement engine (.pcr) and from a PowderCELL file (.CEL).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_PCR_CEL_Readers {

// The lines of a file as the readers take them: each cut at 256 characters, a carriage return before the end of
// a line dropped. False when the file cannot be opened.
bool read_text_lines(const std::string& file_name, std::vector<std::string>& lines);

// The title, the first wavelength, the atoms of the first phase, the space group and the cell, from the comment
// lines the engine writes above its value lines; each echoed. A value whose marker line is missing keeps what it
// held. Site multiplicities and occupancies follow from the space group. The atoms are read in the layout of
// their phase's structure code. A value no crystal has (a number that is none or not finite, a wavelength or
// occupancy below zero, a cell the one check refuses), or a phase whose atoms or group are not read here, is
// refused in one line naming file_name, the value as written and its line: false, and nothing after it is taken.
bool read_PCR_input_file(const std::vector<std::string>& lines, std::string_view file_name = "");
// The CELL line, the optional NATOM line, the atoms and the RGNR line; file_name is used in the messages only.
void read_CEL_input_file(const std::vector<std::string>& lines, std::string_view file_name);

// The symbol of the element of atomic number Z ("Si"), symbol unchanged when no element has that number.
void get_element_symbol_from_Z(int Z, std::string& symbol);

// READ_PCR and READ_CEL at the prompt: the file read, then its space group reported and its operators decoded.
// The file name of the control file is recorded as the structure file read last. False when there is no such file.
bool run_read_PCR(const std::string& file_name);
bool run_read_CEL(const std::string& file_name);

}  // namespace Tabrix_PCR_CEL_Readers
