// A text map is read whole and checked before the binary map file is begun, and that file is written beside its
// name and renamed when complete, so a failed conversion never leaves or destroys a map.
#include "core/Densovue_Text_Maps.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/Densovue_Map_File.hpp"
#include "core/Densovue_State.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "density_maps/ORVL_Density_Maps.hpp"
#include "rt/binary.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "Staged_Output.hpp"

namespace Densovue_Text_Maps {

namespace DS = Densovue_State;

namespace {

// The failure handed back to the window, which shows it.
DS::Outcome fail(DS::Session& session, std::string_view text) {
  // The failure is recorded twice, in the session's flag and in the returned outcome, so an early
  // exit that builds its own failure would leave the flag unset.
  session.state.error_flag = true;
  return DS::Outcome::failure(std::string(text));
}

// Only blanks and tabs are stripped; a line made of nothing else gives an empty string, which
// simply fails the keyword test.
std::string without_leading_blanks(const std::string& s) {
  const size_t p = s.find_first_not_of(" \t");
  return p == std::string::npos ? std::string() : s.substr(p);
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The integers of a free-format text; false when a field is not one.
bool integers_of(std::string_view text, std::vector<long long>& out) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_separator(text[i])) ++i;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && !is_separator(text[j])) ++j;
    // strtoll needs a terminated string, which a piece of a string_view is not, hence the copy.
    const std::string field(text.substr(i, j - i));
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // refuse a good number.
    errno = 0;
    const long long v = std::strtoll(field.c_str(), &end, 10);
    // The whole field must be consumed: "12.5" stops at the point and is refused. Numbers read
    // before the bad field stay in out.
    if (errno != 0 || end == field.c_str() || *end != '\0') return false;
    out.push_back(v);
    i = j;
  }
  return true;
}

}  // namespace

// Runs in two halves: everything up to the statistics only reads and checks, and the binary file
// is begun after that. The session's instructions are filled along the way, so a late failure
// leaves them holding the new map's cell, atoms and title.
DS::Outcome read_ascii_map(DS::Session& session) {
  DS::Viewer_State& s = session.state;
  DS::Fourier_Instructions& in = session.instructions;
  {
    // Read into locals first, so that a format error leaves the session's cell, group and atoms as
    // they were.
    ORVL_Cell_Metrics::Cell_Type cell{};
    ORVL_Crystallographic_Symmetry::Space_Group group{};
    ORVL_Atoms::Atom_List atoms{};
    ORVL_Structure_Files::Init_Format_Error();
    ORVL_Structure_Files::Read_Structure_File(s.text_map_file, cell, group, atoms, "qvl");
    if (ORVL_Structure_Files::Format_Error) return fail(session, ORVL_Structure_Files::Format_Error_Message.trimmed());
    in.cell = cell;
    in.space_group = group;
    in.atoms = atoms;
  }
  std::ifstream file(s.text_map_file, std::ios::binary);
  if (!file) return fail(session, Ascii_Open_Failed);
  std::error_code ec;
  // The size later bounds the grid, and an error in ec is refused there too. For example, 127
  // bytes hold at most 64 one-character values with 63 separators, and 127 / 2 + 1 = 64.
  const auto file_bytes = std::filesystem::file_size(s.text_map_file, ec);
  std::string line;
  auto next_line = [&](std::string& out) {
    if (!std::getline(file, out)) return false;
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return true;
  };
  if (!next_line(line)) return fail(session, Grid_Missing);
  // The second line overwrites the first, so the title comes from line two.
  if (!next_line(line)) return fail(session, Grid_Missing);
  in.title = vx::rt::trim(line.substr(0, 80));
  std::string grid_line;
  for (;;) {
    if (!next_line(line)) return fail(session, Grid_Missing);
    grid_line = without_leading_blanks(line.substr(0, 80));
    // rfind from position 0 is a test of the line's start; other lines before the keyword are
    // skipped.
    if (grid_line.rfind("GRID", 0) == 0) break;
  }
  in.map_kind = 1;
  in.f000_term = 0.0f;
  in.scale = 1.0f;
  std::vector<long long> numbers;
  // Nine integers are required although only the first three are used: "GRID 40 50 60 0 39 0 49 0
  // 59" makes a grid of 40 by 50 by 60.
  if (!integers_of(std::string_view(grid_line).substr(4), numbers) || numbers.size() < 9) return fail(session, Grid_Failed);
  std::array<int, 3> grid{};
  for (int a = 0; a < 3; ++a) {
    // The upper limit keeps the cast to int exact and the product of the three sizes at no more
    // than 10^18, which a 64-bit integer holds.
    if (numbers[static_cast<size_t>(a)] <= 0 || numbers[static_cast<size_t>(a)] > 1000000) return fail(session, Grid_Failed);
    grid[static_cast<size_t>(a)] = static_cast<int>(numbers[static_cast<size_t>(a)]);
  }
  if (!next_line(line)) return fail(session, Grid_Failed);
  // The keyword must stand in the first column of the line right after GRID.
  if (line.substr(0, 11) != "DENSITY_MAP") return fail(session, Density_Keyword_Missing);
  // Every value takes a character and a separator: a grid the file cannot hold is refused before it is made.
  const std::int64_t count = static_cast<std::int64_t>(grid[0]) * grid[1] * grid[2];
  // The same bound as a binary map's holds the grid to what the viewer can draw.
  if (ec || count > static_cast<std::int64_t>(file_bytes) / 2 + 1 || count > Densovue_Map::Max_Grid_Points)
    return fail(session, Data_Failed);
  vx::rt::Arr3<float> rho;
  try {
    rho.allocate(grid[0], grid[1], grid[2]);
  } catch (const std::bad_alloc&) {
    return fail(session, Data_Failed);
  }
  // Values fill the array in its storage order, so the order in the file is the order in memory.
  float* v = rho.data();
  std::int64_t got = 0;
  std::string field;
  // Extraction skips line ends, so values may be broken into lines anywhere; what follows the last
  // one needed is not read.
  while (got < count && file >> field) {
    // A comma ends a value as a blank does.
    size_t i = 0;
    while (i < field.size() && got < count) {
      while (i < field.size() && field[i] == ',') ++i;
      if (i >= field.size()) break;
      size_t j = field.find(',', i);
      if (j == std::string::npos) j = field.size();
      const std::string item = field.substr(i, j - i);
      char* end = nullptr;
      const float x = std::strtof(item.c_str(), &end);
      // An overflowing value comes back infinite and is caught by isfinite, as are a written "inf"
      // or "nan".
      if (end == item.c_str() || *end != '\0' || !std::isfinite(x)) return fail(session, Data_Failed);
      v[got++] = x;
      i = j;
    }
  }
  if (got < count) return fail(session, Data_Failed);
  file.close();
  float rmax = 0.0f, rmin = 0.0f, mean = 0.0f, sigma = 0.0f;
  // The maximum comes before the minimum here, but the binary record below takes rmin first.
  ORVL_Density_Maps::Density_Map_Statistics(rho, rmax, rmin, mean, sigma);
  // The step is a fraction of the cell edge: 40 points give 0.025.
  const std::array<float, 3> step{1.0f / static_cast<float>(grid[0]), 1.0f / static_cast<float>(grid[1]),
                                  1.0f / static_cast<float>(grid[2])};

  const std::string partial = s.binary_file + ".part";
  const int u = vx::rt::free_unit();
  if (u < 0 || !vx::rt::open(u, partial, {"replace", "write", "rewind", "unformatted"}).ok())
    return fail(session, Binary_Open_Failed);
  using vx::rt::bin_text;
  // The order, widths and types of these writes are the file's layout: a literal 0 in place of
  // 0.0f would change a record.
  vx::rt::write_binary(u, bin_text(in.title, 80), bin_text("04.06", 5));
  ORVL_Cell_Metrics::Write_Binary_Cell(in.cell, u);
  ORVL_Crystallographic_Symmetry::Write_Binary_Space_Group(in.space_group, u);
  ORVL_Atoms::Write_Binary_Atom_List(in.atoms, u);
  vx::rt::write_binary(u, bin_text("", 150), bin_text(s.binary_file, 150), bin_text("", 150),
                       bin_text(s.atoms_file, 150));
  vx::rt::write_binary(u, in.col_h, in.col_k, in.col_l, in.col_fo, in.col_fc, in.col_si, in.col_ph, in.col_a, in.col_b,
                       in.list_state, in.dist_min, in.dist_max, in.angle_dist_max);
  vx::rt::write_binary(u, in.f000_term, in.scale, in.map_kind, in.s_min, in.s_max, in.n_sigma, 0);
  vx::rt::write_binary(u, grid[0], grid[1], grid[2], rmin, rmax, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, step[0], step[1],
                       step[2], mean, sigma);
  vx::rt::write_binary(u, rho);
  // A failed close stops the rename, so an incomplete file does not take the final name.
  if (!vx::rt::close(u).ok() || !vx::rt::rename_file(partial, s.binary_file)) {
    vx::rt::remove_file(partial);
    return fail(session, Binary_Open_Failed);
  }
  return {};
}

DS::Outcome check_ascii_map_file(DS::Session& session) {
  std::ifstream file(session.state.text_map_file, std::ios::binary);
  if (!file) return fail(session, Ascii_Open_Failed);
  return {};
}

// Here text_map_file is the output, unlike in read_ascii_map; export_section_ascii puts the chosen
// name there for the call and restores the old one.
DS::Outcome write_section_text_file(DS::Session& session) {
  const DS::Density_Map& m = session.map;
  const DS::Display_State& d = session.display;
  const auto& n = session.instructions.grid;
  const auto& cell = session.instructions.cell;
  std::string text = vx::rt::fit(session.instructions.title, 80) + "\n";
  text += "CELL " + vx::rt::sformat("(6f12.5)", cell.Lengths(1), cell.Lengths(2), cell.Lengths(3), cell.Angles(1),
                                    cell.Angles(2), cell.Angles(3)) + "\n";
  const vx::rt::Arr3<float>& e = m.rho_ext;
  auto node = [&](int i, int j, int k) {
    // Only nodes the extended grid has are listed.
    if (i < 1 || j < 1 || k < 1 || i > e.extent(1) || j > e.extent(2) || k > e.extent(3)) return false;
    return true;
  };
  // Indices start at 1, so a = 1 falls on the section's origin and a = 3 lies two steps from it.
  auto add = [&](int a, int b, float value) {
    const float u = d.section_origin[0] + static_cast<float>(a - 1) * d.section_step[0];
    const float v = d.section_origin[1] + static_cast<float>(b - 1) * d.section_step[1];
    text += vx::rt::sformat("(2f10.4,3x,f15.3)", u, v, value) + "\n";
  };
  const auto& L = d.section_layer;
  // The axis picks which index of the layer stays fixed: the third, first or second for 1, 2 and
  // 3. The other two run to n + 1, so 40 divisions list up to 41 nodes.
  switch (d.section_axis) {
    case 1:
      for (int i = 1; i <= n[0] + 1; ++i)
        for (int j = 1; j <= n[1] + 1; ++j)
          if (node(i, j, L[2])) add(i, j, e(i, j, L[2]));
      break;
    case 2:
      for (int i = 1; i <= n[1] + 1; ++i)
        for (int j = 1; j <= n[2] + 1; ++j)
          if (node(L[0], i, j)) add(i, j, e(L[0], i, j));
      break;
    case 3:
      for (int i = 1; i <= n[2] + 1; ++i)
        for (int j = 1; j <= n[0] + 1; ++j)
          if (node(j, L[1], i)) add(i, j, e(j, L[1], i));
      break;
    default: break;
  }
  // Written beside its name and renamed over it only when whole: a failed write leaves the old file as it was.
  std::vector<std::string> lines;
  // Each piece appended to text ends in a newline, which this loop relies on: without a final one,
  // end + 1 would wrap to 0 and the loop would start over forever.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (!Staged_Output::Write_Lines(session.state.text_map_file, lines).ok()) return fail(session, Ascii_Open_Failed);
  return {};
}

}  // namespace Densovue_Text_Maps
