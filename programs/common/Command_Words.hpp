// Command texts made into a program and its arguments, so that no text a user typed ever reaches a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Command_Words {

// The words of a command text: blanks and tabs separate them, a double-quoted stretch belongs to its word without
// the quotes (so "a b" is one word, "" an empty one, and a"b c"d the word ab cd); a quote left open runs to the
// end. The first word is the program, the others its arguments, each handed over as it stands.
std::vector<std::string> split(std::string_view text);

}  // namespace Command_Words
