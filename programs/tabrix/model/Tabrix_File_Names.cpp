// Finds files as the user typed them on systems that tell upper from lower case.
#include "model/Tabrix_File_Names.hpp"

#include <vector>

#include "rt/system.hpp"
#include "rt/text.hpp"

namespace Tabrix_File_Names {

namespace {

// Gives the index just after the last "/" or "\", or 0 without one, so folder_part and file_part
// split a path without losing a character: "data/run.hkl" gives 5, hence "data/" and "run.hkl".
std::size_t name_start(std::string_view path) {
  const std::size_t s = path.find_last_of("/\\");
  return s == std::string_view::npos ? 0 : s + 1;
}

}  // namespace

std::string file_part(std::string_view path) { return std::string(path.substr(name_start(path))); }

std::string folder_part(std::string_view path) { return std::string(path.substr(0, name_start(path))); }

std::string resolve_file_name(std::string_view typed) {
  const std::string name = vx::rt::native(vx::rt::trim(typed));
  if (name.empty()) return {};
  if (vx::rt::file_exists(name)) return name;
  const std::string folder = folder_part(name), part = file_part(name);
  if (part.empty()) return {};
  // Two direct tests come before the folder is listed. The folder part stays as typed throughout;
  // case is varied in the file-name part alone.
  for (const std::string& variant : {vx::rt::upper(part), vx::rt::lower(part)}) {
    if (vx::rt::file_exists(folder + variant)) return folder + variant;
  }
  const std::vector<std::string> entries = vx::rt::list_folder(folder.empty() ? std::string(".") : folder, "*");
  std::string found;
  int matches = 0;
  for (const std::string& e : entries) {
    if (vx::rt::upper(e) == vx::rt::upper(part)) {
      found = e;
      ++matches;
    }
  }
  // Two entries that differ only in case give matches 2 and an empty result, so no choice is made
  // between them.
  return matches == 1 ? folder + found : std::string();
}

std::string derived_name(std::string_view input, Point point, std::string_view ending) {
  const std::string path = vx::rt::trim(input);
  const std::string folder = folder_part(path), part = file_part(path);
  // For "a.b.hkl" and ending "_x", First gives "a_x" and Last gives "a.b_x".
  const std::size_t p = point == Point::First ? part.find('.') : part.rfind('.');
  std::string derived = folder + part.substr(0, p == std::string::npos ? part.size() : p);
  derived.append(ending);
  if (vx::rt::native(derived) == vx::rt::native(path)) return {};
  const std::string resolved = resolve_file_name(path);
  // Catches a derived name spelled differently that the lookup leads back to the input file.
  if (!resolved.empty() && resolve_file_name(derived) == resolved) return {};
  return derived;
}

}  // namespace Tabrix_File_Names
