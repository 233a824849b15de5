// Structure files, shared by every reader's sources: the ending of a message that belongs to one line, and the chemical symbol of a species word.
#pragma once

#include <string>
#include <string_view>

namespace ORVL_Structure_Files::detail {

// " (line N)", the ending of a message that belongs to line N of the reader's text.
inline std::string Line_Tag(int line) { return std::string(" (line ").append(std::to_string(line)).append(")"); }

// The chemical symbol of a species word, type symbol or label: its first letter in upper case, then its second in
// lower case when that is a letter ("O2-", "O1" and "O(1)" give O, "FE3+" gives Fe).
std::string Chemical_Symbol_Of(std::string_view word);

}  // namespace ORVL_Structure_Files::detail
