// The CIF converter: structure files read by the library and copied into the engine's run data, which the engine's
// writer turns into a control file of one constant-wavelength pattern and one phase per file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Cif_Converter {

inline constexpr int Max_Phases = 16;       // lines of a structure-file list that are read
inline constexpr int Name_Length = 256;     // characters of a list line that are kept

// The program: the command line, the list, the phases and the control file. Returns the exit status.
int Cifconv_Main();

// The names of a structure-file list: its lines from the top, each cut to Name_Length characters, at most
// Max_Phases of them. ok is false when the file cannot be opened.
std::vector<std::string> Read_Structure_List(std::string_view list_file, bool& ok);

// The file kind the structure-file reader takes for a name, from the three characters after its last ".",
// whatever their case: "qvl", "cif", "pcr", or "shx" for "ins" and "res". Empty with message set when the name
// has no "." or an extension of none of these kinds.
std::string Structure_Kind(std::string_view name, std::string& message);

}  // namespace Cif_Converter
