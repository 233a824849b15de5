// Makes the structure of a refinement control file or a PowderCELL file the current one.
#include "readers/Tabrix_PCR_CEL_Readers.hpp"

#include <algorithm>
#include <array>
#include <fstream>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_readers.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_Input_Files_readers.hpp"
#include "rt/array.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"
#include "symmetry/Tabrix_Site_Info.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Reader_Writes {
static auto& crystal_data = Reader_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Reader_Writes
namespace Tabrix_Input_Files::Reader_Writes {
static auto& input_files = Input_Files_Access::values().input_files;
}  // namespace Tabrix_Input_Files::Reader_Writes

namespace Tabrix_PCR_CEL_Readers {

namespace {

namespace CD = Tabrix_Crystal_Data::Reader_Writes;
using Tabrix_Screen::write_info;

constexpr std::size_t Line_Length = 256;

bool contains(std::string_view line, std::string_view marker) { return line.find(marker) != std::string_view::npos; }

// The first line from position on that holds the marker (compared after lower-casing when lower is set); the
// position then stands after it. False at the end of the lines, the position at the end.
bool find_marker(const std::vector<std::string>& lines, std::size_t& position, std::string_view marker, bool lower) {
  while (position < lines.size()) {
    const std::string& line = lines[position++];
    if (contains(lower ? vx::rt::lower(line) : line, marker)) return true;
  }
  return false;
}

void set_cell(const std::array<float, 6>& cell) {
  CD::crystal_data.cell_parameters = cell;
  CD::crystal_data.cell_defined = true;
  Tabrix_Cell::set_cell(cell);
}

std::array<float, 6> current_cell() {
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  return {k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
}

// The atom list holds what the file gives; a count beyond its capacity is cut there, with a message.
int checked_atom_count(int count) {
  if (count <= static_cast<int>(CD::Max_Atoms)) return std::max(count, 0);
  write_info("");
  write_info(std::string("  ! Too many atoms: only the first ").append(std::to_string(CD::Max_Atoms))
                 .append(" are read."));
  write_info("");
  return static_cast<int>(CD::Max_Atoms);
}

std::string right6(std::string_view text) {
  std::string t = vx::rt::trim(text);
  if (t.size() > 6) t.resize(6);
  return std::string(6 - t.size(), ' ').append(t);
}

void write_atom_echo(const CD::Atom& a) {
  std::string line = std::string("  > ATOM: ").append(right6(a.label)).append(right6(a.type));
  for (float v : {a.coord[0], a.coord[1], a.coord[2], a.Biso, a.occ_factor}) {
    line.append(" ").append(vx::rt::sformat("(f8.5)", v));
  }
  write_info(line);
}

// Step by step as the engine writes the lines: the atoms with their codes, the group, the cell.
void read_PCR_atoms(const std::vector<std::string>& lines, std::size_t& position, int count) {
  CD::Crystal_Data& d = CD::crystal_data;
  if (d.atoms.size() < static_cast<std::size_t>(count)) d.atoms.resize(static_cast<std::size_t>(count));
  int read = 0;
  for (int i = 0; i < count && position < lines.size(); ++i) {
    CD::Atom& a = d.atoms[static_cast<std::size_t>(i)];
    std::string label = a.label, type = a.type;
    std::array<float, 3> x = a.coord;
    float B = a.Biso, occ = a.occ_factor;
    int in = 0, fin = 0, nt = -1;
    // A line that holds too few values goes on on the next ones.
    std::string text = lines[position++];
    vx::rt::IoStatus st = vx::rt::read_list_from(text, label, type, x, B, occ, in, fin, nt);
    while (st.code == -1 && position < lines.size()) {
      label = a.label;
      type = a.type;
      x = a.coord;
      B = a.Biso;
      occ = a.occ_factor;
      nt = -1;
      text.append(" ").append(lines[position++]);
      st = vx::rt::read_list_from(text, label, type, x, B, occ, in, fin, nt);
    }
    a.label = label.substr(0, std::min<std::size_t>(8, label.size()));
    a.type = type.substr(0, std::min<std::size_t>(4, type.size()));
    a.coord = x;
    a.Biso = B;
    a.occ_factor = occ;
    ++read;
    // The codes line; with anisotropic displacements also the tensor and its codes.
    const std::size_t skip = nt == 2 ? 3 : 1;
    position = std::min(lines.size(), position + skip);
    write_atom_echo(a);
  }
  // Atoms the file does not reach are not counted.
  d.atoms.resize(static_cast<std::size_t>(read));
}

void PCR_multiplicities() {
  CD::Crystal_Data& d = CD::crystal_data;
  const int M = Tabrix_Space_Group::set_current_space_group() ? Tabrix_Space_Group::current_space_group.Multiplicity : 0;
  if (M <= 0) {
    write_info("");
    write_info("  ! Space group not recognised: no site multiplicities and occupancies.");
    write_info("");
    return;
  }
  const auto multiplicity = [](const CD::Atom& a) {
    int m = 0;
    Tabrix_Site_Info::GET_SITE_MULTIPLICITY(vx::rt::V3<float>{a.coord[0], a.coord[1], a.coord[2]}, m);
    return m;
  };
  // The first atom is taken as fully occupied and scales every other one; without a first atom with an
  // occupancy there is nothing to scale by.
  float f = 1.f;
  if (!d.atoms.empty() && d.atoms[0].occ_factor != 0.f) {
    const int m1 = multiplicity(d.atoms[0]);
    if (m1 > 0) f = 1.f / (static_cast<float>(M) * d.atoms[0].occ_factor / static_cast<float>(m1));
  }
  for (CD::Atom& a : d.atoms) {
    const int m = multiplicity(a);
    a.multiplicity = m;
    const int q = m > 0 ? M / m : 1;
    a.occupancy = a.occ_factor * f * static_cast<float>(q);
  }
}

// Reads count reals of a line; the values not read keep their contents.
template <std::size_t N>
void read_reals(std::string_view text, std::array<float, N>& values) {
  (void)vx::rt::read_list_from(text, values);
}

using Tabrix_Request_Helpers::framed;

// The space group of a file that gives only a symbol or number: taken when the library knows it.
bool take_space_group(const std::string& symbol) {
  CD::Crystal_Data& d = CD::crystal_data;
  const std::string old_symbol = d.current_space_group_symbol;
  const bool old_known = d.space_group_defined;
  d.current_space_group_symbol = symbol;
  d.space_group_defined = true;
  Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
  if (Tabrix_Space_Group::set_current_space_group() && Tabrix_Space_Group::current_space_group.Number != 0) return true;
  d.current_space_group_symbol = old_symbol;
  d.space_group_defined = old_known;
  Tabrix_Space_Group::forget_current_space_group();
  return false;
}

std::string left_adjusted(std::string_view line) { return vx::rt::trim(vx::rt::adjustl(line)); }

void symmetry_follow_up() {
  const CD::Crystal_Data& d = CD::crystal_data;
  if (!d.space_group_defined) return;
  Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
  if (!d.symmetry_operators.empty()) Tabrix_Operator_Listing::decode_sym_op();
}

}  // namespace

bool read_text_lines(const std::string& file_name, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream in(vx::rt::native(file_name), std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > Line_Length) line.resize(Line_Length);
    lines.push_back(line);
  }
  return true;
}

void read_PCR_input_file(const std::vector<std::string>& lines) {
  Tabrix_Debug::trace_routine("read_PCR_input_file");
  CD::Crystal_Data& d = CD::crystal_data;
  if (lines.empty()) return;
  std::size_t position = 1;
  const std::string first = vx::rt::upper(vx::rt::adjustl(lines[0]));
  if (first.rfind("COMM", 0) == 0) {
    d.job_title = vx::rt::trim(first.substr(4, std::min<std::size_t>(80, first.size() - 4)));
    write_info("");
    write_info(std::string("  . TITL: ").append(d.job_title));
  } else {
    d.job_title.clear();
  }
  if (find_marker(lines, position, "! lambda1", true)) {
    if (position < lines.size()) {
      float w = d.wavelength;
      if (vx::rt::read_list_from(lines[position], w).code == 0) d.wavelength = w;
      ++position;
    }
    d.wavelength_defined = true;
    write_info(std::string("  > WAVE: ").append(vx::rt::sformat("(f10.5)", d.wavelength)));
  }
  int count = 0;
  bool count_read = false;
  if (find_marker(lines, position, "!Nat", false) && position < lines.size()) {
    count_read = vx::rt::read_list_from(lines[position], count).code == 0;
    ++position;
  }
  if (find_marker(lines, position, "!atom", true)) {
    while (position < lines.size() && vx::rt::adjustl(lines[position]).rfind('!', 0) == 0) ++position;
  }
  if (count_read && count >= 1) read_PCR_atoms(lines, position, checked_atom_count(count));
  // The group line stands above the atoms: the file is searched again from its start.
  position = 0;
  if (find_marker(lines, position, "<--Space group symbol", false)) {
    const std::string& line = lines[position - 1];
    const std::string before = line.substr(0, line.find("<--Space group symbol"));
    std::string symbol = vx::rt::adjustl(before);
    symbol = vx::rt::fit(symbol.substr(0, std::min<std::size_t>(20, symbol.size())), 20);
    d.current_space_group_symbol = vx::rt::trim(symbol);
    write_info(std::string("  > Space group : ").append(symbol));
    d.space_group_defined = true;
    Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
  }
  if (d.space_group_defined) PCR_multiplicities();
  if (!find_marker(lines, position, "!     a          b         c        alpha      beta       gamma", true)) return;
  std::array<float, 6> cell = current_cell();
  if (position < lines.size()) read_reals(lines[position], cell);
  set_cell(cell);
  std::string echo = "  > CELL PARAMETERS: ";
  for (float v : cell) echo.append(vx::rt::sformat("(f10.4)", v));
  write_info(echo);
}

void get_element_symbol_from_Z(int Z, std::string& symbol) {
  namespace CT = ORVL_Chemical_Tables;
  if (!CT::Element_Table.allocated()) CT::Load_Element_Table();
  for (int i = 1; i <= std::min(108, CT::Element_Table.ubound()); ++i) {
    if (CT::Element_Table(i).Z != Z) continue;
    // The table holds capitals; an element symbol is written with its second letter small.
    std::string s = vx::rt::trim(CT::Element_Table(i).Symbol.view());
    if (s.size() > 1) s = s.substr(0, 1).append(vx::rt::lower(s.substr(1)));
    symbol = s;
    return;
  }
}

void read_CEL_input_file(const std::vector<std::string>& lines, std::string_view file_name) {
  Tabrix_Debug::trace_routine("read_CEL_input_file");
  CD::Crystal_Data& d = CD::crystal_data;
  const std::string name = vx::rt::trim(file_name);
  const auto error_at = [&](std::string_view where) {
    framed(std::string(" Error reading ").append(name).append(where));
  };
  const std::string line1 = lines.empty() ? std::string() : left_adjusted(lines[0]);
  if (lines.empty() || vx::rt::upper(line1.substr(0, std::min<std::size_t>(4, line1.size()))) != "CELL") {
    error_at(" at line 1 (CELL).");
    return;
  }
  {
    std::array<float, 6> cell{};
    if (line1.size() < 5 || vx::rt::read_list_from(line1.substr(5), cell).code != 0) {
      error_at(" at line 1 (CELL).");
      return;
    }
    set_cell(cell);
  }
  if (lines.size() < 2) {
    error_at(" at line 2 (natom).");
    return;
  }
  std::size_t position = 1;
  int count = 1;
  const std::string line2 = left_adjusted(lines[1]);
  if (vx::rt::upper(line2.substr(0, std::min<std::size_t>(5, line2.size()))) == "NATOM") {
    if (line2.size() < 7 || vx::rt::read_list_from(line2.substr(6), count).code != 0) {
      error_at(" at line 2 (natom).");
      return;
    }
    count = checked_atom_count(count);
    position = 2;
  }
  if (d.atoms.size() < static_cast<std::size_t>(count)) d.atoms.resize(static_cast<std::size_t>(count));
  int read = 0;
  for (int i = 0; i < count && position < lines.size(); ++i) {
    const std::string text = left_adjusted(lines[position++]);
    const int words = Tabrix_Screen::count_words(text);
    CD::Atom& a = d.atoms[static_cast<std::size_t>(i)];
    std::string label;
    int Z = 0;
    std::array<float, 3> x{};
    float occ = 1.f, B = a.Biso;
    vx::rt::IoStatus st;
    if (words == 6) {
      st = vx::rt::read_list_from(text, label, Z, x, occ);
    } else if (words == 7) {
      st = vx::rt::read_list_from(text, label, Z, x, occ, B);
    } else {
      st = vx::rt::read_list_from(text, label, Z, x);
    }
    if (words < 5 || st.code != 0) {
      framed(std::string("  > Problem reading ").append(name).append(" file. Wrong format ?"));
      break;
    }
    a.label = label.substr(0, std::min<std::size_t>(8, label.size()));
    a.coord = x;
    a.occupancy = occ;
    a.Biso = B;
    get_element_symbol_from_Z(Z, a.type);
    ++read;
  }
  // Atoms the file does not give are not counted.
  d.atoms.resize(static_cast<std::size_t>(read));
  if (read < count) return;
  if (position >= lines.size()) {
    error_at(" (rgnr).");
    return;
  }
  const std::string last = left_adjusted(lines[position]);
  if (vx::rt::upper(last.substr(0, std::min<std::size_t>(4, last.size()))) != "RGNR") return;
  const std::string symbol = last.size() > 5 ? vx::rt::trim(vx::rt::adjustl(last.substr(5, 20))) : std::string();
  take_space_group(symbol);
}

bool run_read_PCR(const std::string& file_name) {
  std::vector<std::string> lines;
  if (!read_text_lines(file_name, lines)) {
    framed(std::string(" >>> ").append(vx::rt::trim(file_name)).append(" does not exist !"));
    return false;
  }
  read_PCR_input_file(lines);
  Tabrix_Input_Files::note_structure_file(file_name, "PCR");
  symmetry_follow_up();
  return true;
}

bool run_read_CEL(const std::string& file_name) {
  std::vector<std::string> lines;
  if (!read_text_lines(file_name, lines)) {
    framed(std::string(" >>> ").append(vx::rt::trim(file_name)).append(" does not exist !"));
    return false;
  }
  Tabrix_Input_Files::Reader_Writes::input_files.cel_file_name = vx::rt::trim(file_name);
  read_CEL_input_file(lines, file_name);
  return true;
}

}  // namespace Tabrix_PCR_CEL_Readers
