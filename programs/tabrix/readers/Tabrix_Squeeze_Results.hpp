// The results of PLATON's SQUEEZE beside a job, kept for the SQUEEZE block of the CIF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Tabrix_Squeeze_Results {

inline constexpr std::size_t Max_Squeeze_Lines = 500;

inline std::string squeeze_file_name = "platon.sqf";  // the file read last
inline bool squeeze_found = false;                    // the last call read a results file

// The first of the current name, platon_sqr.sqf and base_name.sqz that exists is read (when the SQUEEZE results
// are to be included) into the block's lines, which it replaces, and written as the SQUEEZE block.
void READ_SQUEEZE_FILE(std::string_view base_name);

}  // namespace Tabrix_Squeeze_Results
