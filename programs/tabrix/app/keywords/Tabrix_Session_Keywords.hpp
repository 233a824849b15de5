// The keyword actions that a line takes as it is read, the same at the prompt and in a batch: the UNIT line that
// follows SFAC in a keyword file, and the DEBUG switches.
#pragma once

#include <string>
#include <vector>

#include "keywords/Tabrix_Keyword_Vocabulary.hpp"

namespace Tabrix_Session_Keywords {

// In a keyword file the UNIT values of SFAC are the next line of the file open on unit, which is never offered
// as a keyword line; a file without it cannot give the contents, so the run stops there.
std::string unit_line_of_file(int unit);
// DEBUG, DEBUG_2, DEBUG_3 and DEBUG_OFF (also written DEBUG 2 ON, DEBUG OFF ...): the trace is opened before the
// switches change, so a trace opened here has no level line in its header.
void debug_keyword(Tabrix_Keyword_Vocabulary::Outside_Kind kind, const std::vector<std::string>& words);

}  // namespace Tabrix_Session_Keywords
