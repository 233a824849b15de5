// The calculator's file names on a case-sensitive system: the lookup of a typed name, and the names derived from
// an input file's name.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_File_Names {

// The file-name part of a path: what follows its last "/" or "\".
std::string file_part(std::string_view path);
// The folder part, with its last separator ("" for a bare name).
std::string folder_part(std::string_view path);
// The path of an existing file for a typed name: as typed, then with the file-name part in upper and in lower
// case, then the one entry of its folder that matches it without regard to case. "" when there is none (or when
// several entries match). "\" counts as a separator.
std::string resolve_file_name(std::string_view typed);

// Which point of the file-name part a derived name replaces from.
enum class Point { First, Last };
// The input's folder, its file-name part up to the point the rule names (the whole part when it has none), then
// ending ("_merge.hkl", "_pat.XY" ...). "" when the result would be the input itself.
std::string derived_name(std::string_view input, Point point, std::string_view ending);

}  // namespace Tabrix_File_Names
