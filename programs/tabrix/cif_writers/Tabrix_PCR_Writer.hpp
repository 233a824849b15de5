// The current structure as a control file of the refinement engine that calculates its powder pattern.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_PCR_Writer {

// The control file's name: "tabrix.pcr" for that name, else the input up to the first "." of its file-name part,
// "_", the kind and ".PCR" (struct.cif with CIF gives struct_CIF.PCR).
std::string PCR_file_name(std::string_view input_name, std::string_view input_type);
// The lines of the file: one pattern, one phase, a pseudo-Voigt profile of the current beam, nothing refined.
// The profile chosen becomes the pattern simulation's working profile.
std::vector<std::string> PCR_file_lines();
// Writes the file whole and reports it.
void create_PCR_file(std::string_view input_name, std::string_view input_type);
// CREATE_PCR at the prompt: one file from the CIF read and one from the SHELX file read, or tabrix.pcr.
void run_create_PCR();

}  // namespace Tabrix_PCR_Writer
