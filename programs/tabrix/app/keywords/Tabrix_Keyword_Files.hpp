// The calculator's keyword files: the name asked for or given, the kind its extension gives, and the session or
// batch that reads it.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Keyword_Files {

enum class Input_Kind { Keyword_File, Qvl, Ins_Res, Pcr, Cif };

// From the three characters after the first "." of the file-name part, in lower case; a name without one is a
// keyword file of no kind.
Input_Kind input_kind(std::string_view name);

// A name given (from the command line) is read at once; a blank one is asked for at the prompt, where HELP, MAN,
// KEY, QUIT and EXIT are answers too. A .qvl file named on the command line runs line by line as if typed; any
// other keyword file is read into requests, and the result is true: the batch run is then the caller's.
bool read_keywords_from_file(std::string_view file_name);

}  // namespace Tabrix_Keyword_Files
