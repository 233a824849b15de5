// Reads CIF loops as lines, which is all the copying and completing of archives needs.
#include "readers/Tabrix_CIF_Loops.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"

// Searches a CIF as plain text lines, without parsing its values. A search finds the first line
// holding the item, walks up to the nearest "loop_" and counts lines down from there, which gives
// either the item's column or the size of the loop header. The atom-site results go into one
// shared record that other code sees through a read-only reference. The column searches and the
// loop locators fill different members of it, so each has to run on the current lines before its
// members are read.
struct Tabrix_CIF_Loops::CIF_Loops_Access {
  static constexpr CIF_Loops_Variables& Values = CIF_Loops_Store::Values;
};

namespace {
auto& V = Tabrix_CIF_Loops::CIF_Loops_Access::Values;
}  // namespace

namespace Tabrix_CIF_Loops {

namespace {

constexpr std::size_t Record_Length = 256;

void trace_level3(std::string_view routine, std::string_view item) {
  if (Tabrix_Debug::switches.debug_level_3) {
    Tabrix_Debug::write_debug_routine_name(3, std::string(routine).append(" (").append(vx::rt::trim(item)).append(")"));
  }
}

std::string left(const std::string& line) { return vx::rt::adjustl(line); }

bool contains(const std::string& line, const std::string& item) { return line.find(item) != std::string::npos; }

// Leading blanks are ignored, but the letter case counts.
bool is_loop(const std::string& line) { return left(line).compare(0, 5, "loop_") == 0; }

// The line number of the "loop_" above line k (numbered from 1), or 0 when the walk reaches the top of the file.
int loop_above(const CIF_Lines& lines, int k) {
  for (int i = k - 1; i >= 1; --i) {
    if (is_loop(lines[static_cast<std::size_t>(i - 1)])) return i;
  }
  return 0;
}

// A free-format real of the part before "(", or nothing.
bool leading_value(std::string_view field, float& v) {
  // Without a "(" the search gives npos and the minimum keeps the whole field; "0.1234(5)" leaves
  // "0.1234".
  std::string part(field.substr(0, std::min(field.size(), field.find('('))));
  part = vx::rt::trim(vx::rt::adjustl(part));
  if (part.empty()) return false;
  // strtof sets errno on a range error but does not clear it, so a value left by an earlier call
  // would reject a good number.
  errno = 0;
  char* end = nullptr;
  const float x = std::strtof(part.c_str(), &end);
  // Refuses text with no number, text left over after the number ("1.2x") and values out of range
  // ("1e39"); v then keeps what the caller put in it.
  if (end == part.c_str() || *end != '\0' || errno != 0) return false;
  v = x;
  return true;
}

}  // namespace

CIF_Lines read_CIF_lines(std::string_view file_name) {
  CIF_Lines lines;
  std::ifstream in(std::string(vx::rt::trim(file_name)), std::ios::binary);
  std::string line;
  while (in && std::getline(in, line)) {
    // Binary mode leaves the carriage return of a CRLF file in place; it goes before the cut, so
    // it does not count towards the length.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > Record_Length) line.resize(Record_Length);
    lines.push_back(line);
  }
  return lines;
}

int GET_CIF_CHAMP_NUMOR(const CIF_Lines& lines, std::string_view item) {
  trace_level3("GET_CIF_CHAMP_NUMOR", item);
  const std::string it = vx::rt::trim(item);
  if (it.empty()) return 0;
  const int n = static_cast<int>(lines.size());
  int k = 0;
  for (int i = 1; i <= n && k == 0; ++i) {
    if (contains(lines[static_cast<std::size_t>(i - 1)], it)) k = i;
  }
  if (k == 0) return 0;
  const int loop = loop_above(lines, k);
  // An item outside every loop has no column.
  if (loop == 0) return 0;
  int column = 0;
  for (int i = loop + 1; i <= n; ++i) {
    ++column;
    if (contains(left(lines[static_cast<std::size_t>(i - 1)]), it)) return column;
  }
  return column;
}

void GET_CIF_CHAMP_NB(const CIF_Lines& lines, std::string_view item, int& item_count, int& loop_line) {
  trace_level3("GET_CIF_CHAMP_NB", item);
  item_count = 0;
  loop_line = 0;
  const std::string it = vx::rt::trim(item);
  const int n = static_cast<int>(lines.size());
  int k = 0;
  for (int i = 1; i <= n && k == 0; ++i) {
    // Moves with the scan, so that an absent item leaves the number of the last line here.
    loop_line = i;
    if (!it.empty() && contains(left(lines[static_cast<std::size_t>(i - 1)]), it)) k = i;
  }
  if (k == 0) return;
  loop_line = loop_above(lines, k);
  if (loop_line == 0) return;
  for (int i = loop_line + 1; i <= n; ++i) {
    if (left(lines[static_cast<std::size_t>(i - 1)]).compare(0, 11, "_atom_site_") != 0) return;
    ++item_count;
  }
}

void get_atom_site_columns(const CIF_Lines& lines) {
  Atom_Site_Columns& c = V.atom_site_columns;
  const auto col = [&lines](std::string_view item) { return GET_CIF_CHAMP_NUMOR(lines, item); };
  c.type_symbol = col("_atom_site_type_symbol");
  c.fract_x = col("_atom_site_fract_x");
  c.fract_y = col("_atom_site_fract_y");
  c.fract_z = col("_atom_site_fract_z");
  c.U_iso_or_equiv = col("_atom_site_U_iso_or_equiv");
  c.adp_type = col("_atom_site_adp_type");
  c.calc_flag = col("_atom_site_calc_flag");
  c.refinement_flags = col("_atom_site_refinement_flags");
  c.refinement_flags_posn = col("_atom_site_refinement_flags_posn");
  c.refinement_flags_adp = col("_atom_site_refinement_flags_adp");
  c.refinement_flags_occupancy = col("_atom_site_refinement_flags_occupancy");
  c.occupancy = col("_atom_site_occupancy");
  c.site_symmetry = col("_atom_site_symmetry_multiplicity");
  // The second name is tried only when the first has no column.
  if (c.site_symmetry == 0) c.site_symmetry = col("_atom_site_site_symmetry_order");
  c.disorder_assembly = col("_atom_site_disorder_assembly");
  c.disorder_group = col("_atom_site_disorder_group");
}

void locate_atom_site_loop(const CIF_Lines& lines) {
  GET_CIF_CHAMP_NB(lines, "_atom_site_label", V.atom_site_columns.item_count, V.atom_site_columns.loop_line);
}

void locate_atom_site_aniso_loop(const CIF_Lines& lines) {
  GET_CIF_CHAMP_NB(lines, "_atom_site_aniso_label", V.atom_site_columns.aniso_item_count,
                   V.atom_site_columns.aniso_loop_line);
}

// Overwrites two members that get_atom_site_columns also sets; the other columns stay as an
// earlier call left them.
void get_hydrogen_columns(const CIF_Lines& lines) {
  V.atom_site_columns.type_symbol = GET_CIF_CHAMP_NUMOR(lines, "_atom_site_type_symbol");
  V.atom_site_columns.calc_flag = GET_CIF_CHAMP_NUMOR(lines, "_atom_site_calc_flag");
}

std::string write_CIF_loop_line(int n, const std::vector<std::string>& fields, int mode) {
  std::string fragment;
  if (mode != 0 && mode != 100 && mode != -100) return fragment;
  const int count = std::min(n, static_cast<int>(fields.size()));
  for (int i = 1; i <= count; ++i) {
    const std::string f = fields[static_cast<std::size_t>(i - 1)].substr(0, 16);
    const bool minus = !f.empty() && f.front() == '-';
    // A field that is no number (".", "?") is laid out as a small positive value.
    float v = 0.f;
    if (!leading_value(f, v)) v = 0.f;
    std::string piece;
    int width = 12;
    // The sign takes the place of the leading blank, so the digits of "-0.1234" and "0.1234" line
    // up.
    if (mode == 0) {
      if (minus) {
        piece = ",a";
        width = 13;
      } else {
        piece = i == 1 ? "1x,a" : ",1x,a";
      }
    } else if (mode == 100) {
      // A third digit before the point takes the blank: 109.5 and 95.2 both have their point in
      // the fourth column.
      if (v > 99.99f) {
        piece = ",a";
        width = 13;
      } else {
        piece = i == 1 ? "1x,a" : ",1x,a";
      }
    } else if (v < -99.99f) {
      // Each case puts the decimal point in the fifth column: -120.5 skips none, -45.3 one, -5.2
      // two, 5.2 three, 45.3 two and 120.5 one. The negative cases must come first, since the test
      // against 9.99 also holds for them.
      piece = ",a";
      width = 13;
    } else if (v < -9.99f) {
      piece = ",1x,a";
    } else if (minus) {
      piece = ",2x,a";
      width = 11;
    } else if (v < 9.99f) {
      piece = ",3x,a";
      width = 10;
    } else if (v < 99.99f) {
      piece = ",2x,a";
      width = 11;
    } else {
      piece = ",1x,a";
    }
    fragment.append(piece).append(std::to_string(width));
  }
  if (fragment.size() > 64) fragment.resize(64);
  return fragment;
}

}  // namespace Tabrix_CIF_Loops
