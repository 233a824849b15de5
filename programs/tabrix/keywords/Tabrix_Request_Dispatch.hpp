// The request keywords' reading: each keyword handed to the request module that reads its arguments, and the
// reflection-file, report, settings, help, listing, transformation and data-table keywords read here.
#pragma once

#include <string_view>

#include "keywords/Tabrix_Line_Parser.hpp"

namespace Tabrix_Request_Dispatch {

// The start values of every request module, again at RESET.
void reset_request_data();

// Whether the keyword (a canonical name) is one of those read by a request module.
bool is_request_keyword(std::string_view name);
// Stores what the line gives for the keyword and records its request where its arguments are accepted; the
// warnings of missing or unknown arguments and of missing files are written here. keyboard restarts the shell
// and sort lists at entry 1. False for a keyword that is not read by a request module.
bool take_request_keyword(std::string_view name, const Tabrix_Line_Parser::Parsed_Line& line, bool keyboard);

// Keyword-name patterns of MAN and KEYS: a word holding "*" selects the names that hold the text after a first
// "*", or else the text before the first "*".
bool is_pattern(std::string_view word);
bool name_matches(std::string_view name, std::string_view pattern_word);

}  // namespace Tabrix_Request_Dispatch
