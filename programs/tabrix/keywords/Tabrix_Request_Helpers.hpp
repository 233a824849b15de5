// The small reads and request-set edits that every keyword handler of the calculator shares.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Request_Helpers {

// Marks a keyword as asked for in the batch's request set, or takes it out again.
void request(std::string_view name);
void drop(std::string_view name);

// The word starts with the prefix (a keyword's arguments are matched by their first letters).
bool begins(std::string_view word, std::string_view prefix);

// Whole-text reads: blanks around the number are allowed, anything else left over is a failure; the value
// changes only on success.
bool read_real(std::string_view text, float& value);
bool read_int(std::string_view text, int& value);

// A word read as one free-format text item: a comma or a slash ends it; its trailing blanks are dropped.
std::string text_item(std::string_view word);

// A message line with a blank line before and after it.
void framed(std::string_view text);

// The file of a name as the system spells it, looked up with its typed spelling (an appended extension follows
// it); blank, after the missing-file lines, when there is none.
std::string existing_file(const std::string& upper_name);

// The editor of the settings on the file of EDIT.
void launch_editor();

}  // namespace Tabrix_Request_Helpers
