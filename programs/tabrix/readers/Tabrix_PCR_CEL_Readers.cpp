// Makes the structure of a refinement control file or a PowderCELL file the current one.
#include "readers/Tabrix_PCR_CEL_Readers.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Cell_Input.hpp"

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
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"
#include "symmetry/Tabrix_Site_Info.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Reader_Writes {
// Turns a PCR or a PowderCELL file into the current structure. run_read_PCR and run_read_CEL load
// the lines through read_text_lines and give them to the matching reader, which fills the shared
// crystal_data and the current cell. The readers work with a position in the list of lines, so
// they can step over lines or start again from the top. Values go into crystal_data as they are
// met, not in one go at the end. In the PCR path the file is noted as the structure file and the
// symmetry is followed up once the reader has accepted it.
static auto& crystal_data = Reader_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Reader_Writes
namespace Tabrix_Input_Files::Reader_Writes {
static auto& input_files = Input_Files_Access::values().input_files;
}  // namespace Tabrix_Input_Files::Reader_Writes

namespace Tabrix_PCR_CEL_Readers {

namespace {

namespace CD = Tabrix_Crystal_Data::Reader_Writes;
using Tabrix_Screen::write_info;

// Characters kept of each line; read_text_lines drops the rest, so a marker beyond this width is
// not found.
constexpr std::size_t Line_Length = 256;

bool contains(std::string_view line, std::string_view marker) { return line.find(marker) != std::string_view::npos; }

// The first line from position on that holds the marker (compared after lower-casing when lower is set); the
// position then stands after it. False at the end of the lines, the position at the end.
bool find_marker(const std::vector<std::string>& lines, std::size_t& position, std::string_view marker, bool lower) {
  // Just the line is lowered, so with lower set the marker itself must be written in small
  // letters. The position moves on before the test: after a hit the marker line is lines[position
  // - 1] and the line below it lines[position].
  while (position < lines.size()) {
    const std::string& line = lines[position++];
    if (contains(lower ? vx::rt::lower(line) : line, marker)) return true;
  }
  return false;
}

// The cell is held in two places, crystal_data and Tabrix_Cell; setting both here keeps them in
// agreement.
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
  // The result lies between 0 and Max_Atoms, so callers can convert it to an unsigned size: a
  // count of -3 gives 0.
  if (count <= static_cast<int>(CD::Max_Atoms)) return std::max(count, 0);
  write_info("");
  write_info(std::string("  ! Too many atoms: only the first ").append(std::to_string(CD::Max_Atoms))
                 .append(" are read."));
  write_info("");
  return static_cast<int>(CD::Max_Atoms);
}

// Pads on the left to six characters and cuts a longer text at its end: "Fe" gets four blanks
// before it, and "Fe1234A" becomes "Fe1234".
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

// The blank-separated words of a line.
std::vector<std::string> words_of(std::string_view text) {
  const std::vector<std::string_view> w = vx::rt::words(text, " \t");
  // The words are views into text; they are copied into strings so that the result does not depend
  // on how long text lives.
  return {w.begin(), w.end()};
}

// A word as a number a crystal's file can hold: a decimal that is finite as the real it is kept in.
bool finite_number(std::string_view word, float& value) {
  double v = 0.0;
  const char* end = word.data() + word.size();
  // The word must be used up to its last character: "0.25(3)" stops at the bracket and is refused.
  // "1e39" fits a double but not a float, and "nan" parses but is not finite, so both fail too. On
  // failure value is left unchanged.
  const std::from_chars_result r = std::from_chars(word.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v) ||
      std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    return false;
  value = static_cast<float>(v);
  return true;
}

// A value of the file that no crystal has: its one line names the file, the value as written and its line.
struct Refusal {
  std::string why;
  std::size_t line = 0;  // from 0
};

// Step by step as the engine writes the lines: the atoms with their codes in the layout of the phase's structure
// code (the magnetic set and propagation vector before x, the moment's lines after the codes), the group, the cell.
bool read_PCR_atoms(const std::vector<std::string>& lines, std::size_t& position, int count,
                    const ORVL_Structure_Files::PCR_Atom_Layout& layout, Refusal& refusal) {
  CD::Crystal_Data& d = CD::crystal_data;
  // The list is only lengthened here, so that every index below count exists; the resize at the
  // end cuts it to the atoms really read.
  if (d.atoms.size() < static_cast<std::size_t>(count)) d.atoms.resize(static_cast<std::size_t>(count));
  int read = 0;
  const char* const names[] = {"x", "y", "z", "Biso", "Occ"};
  for (int i = 0; i < count && position < lines.size(); ++i) {
    CD::Atom& a = d.atoms[static_cast<std::size_t>(i)];
    // Remembers the atom's first line for the messages, because position moves on when the values
    // run over several lines.
    const std::size_t at = position;
    // A line that holds too few values goes on on the next ones.
    std::vector<std::string> w = words_of(lines[position++]);
    // Label and type, then the leading integers of the layout, then x, y, z, Biso and Occ. Without
    // leading integers that makes 7 words with x at w[2]; with two of them it makes 9, with x at
    // w[4].
    const std::size_t wanted = 2 + static_cast<std::size_t>(layout.Leading_Integers) + 5;
    while (w.size() < wanted && position < lines.size()) {
      const std::vector<std::string> more = words_of(lines[position++]);
      w.insert(w.end(), more.begin(), more.end());
    }
    if (w.size() < wanted) break;
    const std::size_t first = 2 + static_cast<std::size_t>(layout.Leading_Integers);
    float v[5] = {};
    // Biso may be negative but the occupancy, k = 4, may not. A refusal cuts the list to the atoms
    // completed before this one.
    for (std::size_t k = 0; k < 5; ++k)
      if (!finite_number(w[first + k], v[k]) || (k == 4 && v[k] < 0.0f)) {
        refusal = {std::string("Bad number in the ").append(names[k]).append(" of atom ").append(w[0]).append(": ")
                       .append(w[first + k]), at};
        d.atoms.resize(static_cast<std::size_t>(read));
        return false;
      }
    int nt = 0;
    // N_t_Place counts from x as 1: with first = 2 and a place of 8 the word is w[9]. If the
    // layout has no such place, or the word is absent or no number, nt stays 0.
    if (layout.N_t_Place > 0 && first + static_cast<std::size_t>(layout.N_t_Place) - 1 < w.size()) {
      float t = 0.0f;
      if (finite_number(w[first + static_cast<std::size_t>(layout.N_t_Place) - 1], t)) nt = static_cast<int>(t);
    }
    // The number of lines to step over before the next atom; a negative result means that the
    // lines of this N_t cannot be passed, so the file is refused.
    const int after = ORVL_Structure_Files::PCR_Lines_After_Atom(layout, nt);
    if (after < 0) {
      refusal = {std::string("The form factors of atom ").append(w[0]).append(" (N_t ").append(std::to_string(nt))
                     .append(") are not read: no structure is taken from this file"), at};
      d.atoms.resize(static_cast<std::size_t>(read));
      return false;
    }
    a.label = w[0].substr(0, std::min<std::size_t>(8, w[0].size()));
    a.type = w[1].substr(0, std::min<std::size_t>(4, w[1].size()));
    a.coord = {v[0], v[1], v[2]};
    a.Biso = v[3];
    a.occ_factor = v[4];
    ++read;
    // The codes line; with anisotropic displacements or a moment also their lines and codes.
    position = std::min(lines.size(), position + static_cast<std::size_t>(after));
    write_atom_echo(a);
  }
  // Atoms the file does not reach are not counted.
  d.atoms.resize(static_cast<std::size_t>(read));
  return true;
}

void PCR_multiplicities() {
  CD::Crystal_Data& d = CD::crystal_data;
  // 0 stands for a group that is not recognised; the atoms then keep the multiplicities and
  // occupancies they had.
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
  // Take M = 8 and a first atom with factor 0.25 on a site of multiplicity 4: f = 1 / (8 * 0.25 /
  // 4) = 2, and its occupancy below is 0.25 * 2 * (8 / 4) = 1. An atom with factor 0.5 on a site
  // of multiplicity 8 then gets 0.5 * 2 * 1 = 1.
  if (!d.atoms.empty() && d.atoms[0].occ_factor != 0.f) {
    const int m1 = multiplicity(d.atoms[0]);
    if (m1 > 0) f = 1.f / (static_cast<float>(M) * d.atoms[0].occ_factor / static_cast<float>(m1));
  }
  for (CD::Atom& a : d.atoms) {
    const int m = multiplicity(a);
    a.multiplicity = m;
    // A site without a multiplicity uses the factor 1, which also avoids a division by zero.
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
  // The lookup takes no argument, so the new symbol has to be put in place as the current one
  // before it can be tried; the old symbol and flag are saved for the way back.
  const std::string old_symbol = d.current_space_group_symbol;
  const bool old_known = d.space_group_defined;
  d.current_space_group_symbol = symbol;
  d.space_group_defined = true;
  Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
  if (Tabrix_Space_Group::set_current_space_group() && Tabrix_Space_Group::current_space_group.Number != 0) return true;
  // The symbol was not recognised: the earlier symbol and flag return, and the group held by the
  // library is dropped so that it does not stand for the rejected symbol.
  d.current_space_group_symbol = old_symbol;
  d.space_group_defined = old_known;
  Tabrix_Space_Group::forget_current_space_group();
  return false;
}

std::string left_adjusted(std::string_view line) { return vx::rt::trim(vx::rt::adjustl(line)); }

// Runs after a PCR file was accepted; without a space group there is nothing to report, and the
// operators are decoded when the list holds some.
void symmetry_follow_up() {
  const CD::Crystal_Data& d = CD::crystal_data;
  if (!d.space_group_defined) return;
  Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
  if (!d.symmetry_operators.empty()) Tabrix_Operator_Listing::decode_sym_op();
}

}  // namespace

bool read_text_lines(const std::string& file_name, std::vector<std::string>& lines) {
  lines.clear();
  // Binary mode keeps the carriage returns on every platform; they are removed below, so files
  // with either line ending give the same lines.
  std::ifstream in(vx::rt::native(file_name), std::ios::binary);
  // False means that the file could not be opened; an empty file gives true and an empty list.
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > Line_Length) line.resize(Line_Length);
    lines.push_back(line);
  }
  return true;
}

bool read_PCR_input_file(const std::vector<std::string>& lines, std::string_view file_name) {
  Tabrix_Debug::trace_routine("read_PCR_input_file");
  CD::Crystal_Data& d = CD::crystal_data;
  if (lines.empty()) return true;
  // Prints the reason and returns false, so that a caller can return its result directly. The line
  // index counts from 0 and is shown counted from 1.
  const auto refuse = [&](const Refusal& r) {
    write_info("");
    write_info(std::string("   >>> Error reading the control file ").append(vx::rt::trim(file_name)).append(": ")
                   .append(r.why).append(" (line ").append(std::to_string(r.line + 1)).append(")"));
    write_info("");
    return false;
  };
  // A phase given by its magnetic group carries no crystal group to take.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (contains(lines[i], "<--Magnetic Space group symbol"))
      return refuse({"The phase gives its symmetry as a magnetic group, of which no crystal group is taken", i});
  std::size_t position = 1;
  const std::string first = vx::rt::upper(vx::rt::adjustl(lines[0]));
  if (first.rfind("COMM", 0) == 0) {
    // Taken from the capitalised copy of the line, so the title is kept in capitals, with at most
    // 80 characters after "COMM".
    d.job_title = vx::rt::trim(first.substr(4, std::min<std::size_t>(80, first.size() - 4)));
    write_info("");
    write_info(std::string("  . TITL: ").append(d.job_title));
  } else {
    d.job_title.clear();
  }
  if (find_marker(lines, position, "! lambda1", true)) {
    if (position < lines.size()) {
      const std::vector<std::string> w = words_of(lines[position]);
      float wave = 0.0f;
      // Zero and negative values are refused like text that is no number; a blank line has no
      // words and leaves the wavelength as it was.
      if (!w.empty() && (!finite_number(w[0], wave) || wave <= 0.0f))
        return refuse({"Bad number for lambda1: " + w[0], position});
      if (!w.empty()) d.wavelength = wave;
      ++position;
    }
    d.wavelength_defined = true;
    write_info(std::string("  > WAVE: ").append(vx::rt::sformat("(f10.5)", d.wavelength)));
  }
  int count = 0;
  bool count_read = false;
  ORVL_Structure_Files::PCR_Atom_Layout layout = ORVL_Structure_Files::PCR_Atom_Layout_Of(0);
  if (find_marker(lines, position, "!Nat", false) && position < lines.size()) {
    count_read = vx::rt::read_list_from(lines[position], count).code == 0;
    // The heading and the values below it are passed together so that Jbt can be found from the
    // two.
    const int jbt = ORVL_Structure_Files::PCR_Jbt(vx::rt::trim(vx::rt::adjustl(lines[position - 1])), lines[position]);
    layout = ORVL_Structure_Files::PCR_Atom_Layout_Of(jbt);
    // An unknown layout matters when there are atoms to read; a phase with a count of 0 goes on.
    if (count_read && count >= 1 && !layout.Known)
      return refuse({"The atoms of a phase with Jbt " + std::to_string(jbt) + " are not read", position});
    ++position;
  }
  // The heading may go on over further lines that begin with "!"; they are passed so that position
  // stands on the first atom.
  if (find_marker(lines, position, "!atom", true)) {
    while (position < lines.size() && vx::rt::adjustl(lines[position]).rfind('!', 0) == 0) ++position;
  }
  Refusal refusal;
  if (count_read && count >= 1 && !read_PCR_atoms(lines, position, checked_atom_count(count), layout, refusal))
    return refuse(refusal);
  // The group line stands above the atoms: the file is searched again from its start.
  position = 0;
  if (find_marker(lines, position, "<--Space group symbol", false)) {
    const std::string& line = lines[position - 1];
    // The symbol stands before the marker on the same line: "P n m a   <--Space group symbol"
    // gives "P n m a".
    const std::string before = line.substr(0, line.find("<--Space group symbol"));
    std::string symbol = vx::rt::adjustl(before);
    symbol = vx::rt::fit(symbol.substr(0, std::min<std::size_t>(20, symbol.size())), 20);
    d.current_space_group_symbol = vx::rt::trim(symbol);
    write_info(std::string("  > Space group : ").append(symbol));
    d.space_group_defined = true;
    Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
  }
  // Needs both the coordinates and the group, hence its place after the two searches.
  if (d.space_group_defined) PCR_multiplicities();
  if (!find_marker(lines, position, "!     a          b         c        alpha      beta       gamma", true)) return true;
  // The current cell serves when the heading is the last line of the file; otherwise all six
  // values are replaced or the file is refused.
  std::array<float, 6> cell = current_cell();
  if (position < lines.size()) {
    const std::vector<std::string> w = words_of(lines[position]);
    if (w.size() < 6) return refuse({"Missing cell parameters", position});
    vx::rt::FVec<float, 6> given{};
    for (std::size_t k = 0; k < 6; ++k) {
      if (!finite_number(w[k], cell[k])) return refuse({"Bad number in the cell parameters: " + w[k], position});
      given(static_cast<int>(k) + 1) = cell[k];
    }
    if (const std::string fault = Cell_Input::Cell_Fault(given); !fault.empty())
      return refuse({"Bad cell parameters: " + fault, position});
  }
  // On a file with a line of parameters this is reached after each number and the cell as a whole
  // have passed, so a refused cell does not replace the current one.
  set_cell(cell);
  std::string echo = "  > CELL PARAMETERS: ";
  for (float v : cell) echo.append(vx::rt::sformat("(f10.4)", v));
  write_info(echo);
  return true;
}

void get_element_symbol_from_Z(int Z, std::string& symbol) {
  namespace CT = ORVL_Chemical_Tables;
  // The element table is loaded at the first need and then reused.
  if (!CT::Element_Table.allocated()) CT::Load_Element_Table();
  for (int i = 1; i <= std::min(108, CT::Element_Table.ubound()); ++i) {
    if (CT::Element_Table(i).Z != Z) continue;
    // The table holds capitals; an element symbol is written with its second letter small.
    std::string s = vx::rt::trim(CT::Element_Table(i).Symbol.view());
    // "FE" becomes "Fe", while a single letter such as "O" stays as it is. A Z that is not in the
    // table leaves the caller's symbol unchanged.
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
    // The length is tested first because substr(5) throws on a shorter text.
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
  // Without a NATOM line the file gives one atom, and the second line is already that atom; with
  // one, the atoms start at the third line.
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
    // A line without an occupancy counts as fully occupied; without a B value the Biso already
    // held by this list entry stays.
    float occ = 1.f, B = a.Biso;
    vx::rt::IoStatus st;
    // The number of words tells which values are present: five give label, Z and x, y, z, a sixth
    // adds the occupancy and a seventh B. "O1 8 0.25 0.25 0.5 0.9" is thus read with an occupancy
    // of 0.9.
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
  // After a bad line or an early end of the file the atoms read so far stay, but no space group is
  // looked for.
  if (read < count) return;
  if (position >= lines.size()) {
    error_at(" (rgnr).");
    return;
  }
  const std::string last = left_adjusted(lines[position]);
  if (vx::rt::upper(last.substr(0, std::min<std::size_t>(4, last.size()))) != "RGNR") return;
  // "RGNR 62" gives "62": the text from the sixth character on, at most 20 characters.
  const std::string symbol = last.size() > 5 ? vx::rt::trim(vx::rt::adjustl(last.substr(5, 20))) : std::string();
  // A symbol that is not recognised leaves the earlier space group in place, as take_space_group
  // puts it back.
  take_space_group(symbol);
}

bool run_read_PCR(const std::string& file_name) {
  std::vector<std::string> lines;
  if (!read_text_lines(file_name, lines)) {
    framed(std::string(" >>> ").append(vx::rt::trim(file_name)).append(" does not exist !"));
    return false;
  }
  if (!read_PCR_input_file(lines, file_name)) return false;
  // Noted after the reader has accepted the file, so a refused one is not recorded as the
  // structure file.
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
  // Stored before the lines are parsed, so the name is kept even when the reader stops at an
  // error.
  Tabrix_Input_Files::Reader_Writes::input_files.cel_file_name = vx::rt::trim(file_name);
  read_CEL_input_file(lines, file_name);
  return true;
}

}  // namespace Tabrix_PCR_CEL_Readers
