// Line tools shared by the readers of a collection's small files: whole-file reading, columns and free-format items.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "readers/Tabrix_Experiment_Files.hpp"
#include "rt/listio.hpp"

// The key of the module's files, which write its records.
struct Tabrix_Experiment_Files::Experiment_Files_Access {
  static constexpr Experiment_Files_Variables& values() { return Experiment_Files_Store::Values; }
};

namespace Tabrix_Experiment_Files::detail {

// The lines of a file, each cut at 256 characters; false (nothing said) when it cannot be opened.
bool read_lines(const std::string& name, std::vector<std::string>& lines);
// The existing file of a name made from another file's name, in whatever case the folder holds it; the name
// itself when there is none (so that its absence is said under it).
std::string existing_name(std::string_view name);
// Whether such a file exists.
bool exists(std::string_view name);
// The text from column col (1-based) on; empty beyond the end.
std::string from_column(std::string_view line, int col);
// The first free-format item of the text, empty when there is none.
std::string first_item(std::string_view text);
// At most n free-format items of the text.
std::vector<std::string> items_of(std::string_view text, std::size_t n);
// N reals read free-format from the text: true when all N were read.
template <std::size_t N>
bool read_reals(std::string_view text, std::array<float, N>& values) {
  std::vector<float> v(N, 0.f);
  if (!vx::rt::read_list_from(text, v).ok()) return false;
  for (std::size_t i = 0; i < N; ++i) values[i] = v[i];
  return true;
}

}  // namespace Tabrix_Experiment_Files::detail
