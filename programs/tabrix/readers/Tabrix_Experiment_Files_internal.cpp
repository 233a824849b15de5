// The line tools of the small experiment-file readers, kept private to them.
#include "readers/Tabrix_Experiment_Files_internal.hpp"

#include "model/Tabrix_File_Names.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"

namespace Tabrix_Experiment_Files::detail {

// The list is emptied first, so a failed opening never leaves the lines of another file. Reading
// stops alike at the end and at a read error, and gives true in both cases.
bool read_lines(const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  const int unit = vx::rt::free_unit();
  if (unit < 0 || !vx::rt::open(unit, name, {.status = "old", .action = "read"}).ok()) return false;
  std::string line;
  while (vx::rt::read_line(unit, line).ok()) {
    if (line.size() > 256) line.resize(256);
    lines.push_back(line);
  }
  vx::rt::close(unit);
  return true;
}

std::string existing_name(std::string_view name) {
  const std::string found = Tabrix_File_Names::resolve_file_name(name);
  return found.empty() ? std::string(name) : found;
}

bool exists(std::string_view name) { return !Tabrix_File_Names::resolve_file_name(name).empty(); }

std::string from_column(std::string_view line, int col) {
  // A column of 1 or less gives the whole line; column 5 of "cell 5.1" gives " 5.1".
  const std::size_t p = col > 1 ? static_cast<std::size_t>(col - 1) : 0;
  return p < line.size() ? std::string(line.substr(p)) : std::string();
}

std::string first_item(std::string_view text) {
  std::string item;
  (void)vx::rt::read_list_from(text, item);
  return vx::rt::trim(item);
}

std::vector<std::string> items_of(std::string_view text, std::size_t n) {
  std::vector<std::string> items(n);
  (void)vx::rt::read_list_from(text, items);
  // The read's status is ignored because fewer than n items is normal. The list is cut after the
  // last item that is not blank, so a blank item between two others keeps its place.
  std::size_t last = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!vx::rt::trim(items[i]).empty()) last = i + 1;
  }
  items.resize(last);
  return items;
}

}  // namespace Tabrix_Experiment_Files::detail
