// Makes TIDY's standardised structure the current one, and reads the faces the absorption correction needs.
#include "readers/Tabrix_TIDY_Faces_Readers.hpp"

#include <algorithm>
#include <cctype>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_readers.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "readers/Tabrix_PCR_CEL_Readers.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Space_Group_Report.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Reader_Writes {
// Turns the lines of a TIDY output or faces file into the calculator's current data. The two run
// functions load the file and report a missing one, and the two read functions choose what to do
// with each line by how it starts. In a TIDY file the order of lines matters: the group line sets
// the space group, by which the cell line decides which numbers to read and the atom lines work
// out occupancies. Group, cell and atoms go to the shared crystal data, the cell also to the cell
// module, and the faces to this module's own store.
static auto& crystal_data = Reader_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Reader_Writes

struct Tabrix_TIDY_Faces_Readers::TIDY_Faces_Readers_Access {
  static constexpr TIDY_Faces_Readers_Variables& Values = TIDY_Faces_Readers_Store::Values;
};

namespace {
auto& V = Tabrix_TIDY_Faces_Readers::TIDY_Faces_Readers_Access::Values;
}  // namespace

namespace Tabrix_TIDY_Faces_Readers {

namespace {

namespace CD = Tabrix_Crystal_Data::Reader_Writes;
using Tabrix_Screen::write_info;

using Tabrix_Request_Helpers::framed;

// A text shorter than start simply compares unequal. A true result for a four-letter keyword also
// guarantees that the callers' substr(4) is within range.
bool begins(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Gives 0 when the current group cannot be set, so a caller that divides by it must test it first.
int general_multiplicity() {
  return Tabrix_Space_Group::set_current_space_group() ? Tabrix_Space_Group::current_space_group.Multiplicity : 0;
}

void take_space_group_line(const std::string& line) {
  const std::size_t p = line.find(')'), q = line.find('-');
  if (p == std::string::npos || q == std::string::npos || q <= p + 1) return;
  std::string symbol = vx::rt::trim(vx::rt::adjustl(line.substr(p + 1, q - p - 1)));
  if (symbol.size() > 20) symbol.resize(20);
  CD::Crystal_Data& d = CD::crystal_data;
  d.current_space_group_symbol = symbol;
  d.space_group_defined = true;
  // Has to stand between storing the new symbol and asking for the multiplicity, so that the
  // multiplicity is worked out for this symbol and not for the group held before.
  Tabrix_Space_Group::forget_current_space_group();
  d.job_title = std::string(" TIDY output in ").append(symbol);
  d.Z_unit = static_cast<float>(general_multiplicity());
  d.Z_unit_integer = static_cast<int>(d.Z_unit);
  d.Z_defined = true;
  d.Z_supposed = false;
}

void take_cell_line(const std::string& line) {
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  // Lengths start from the current cell and angles at 90, so each branch below reads only the
  // parameters its crystal system leaves free.
  std::array<float, 6> c = {k.a, k.b, k.c, 90.f, 90.f, 90.f};
  const std::string values = line.size() > 4 ? line.substr(4) : std::string();
  std::string system;
  bool rhombohedral_axes = false;
  if (Tabrix_Space_Group::set_current_space_group()) {
    const auto& g = Tabrix_Space_Group::current_space_group;
    system = vx::rt::trim(g.Crystal_System.view());
    // Either spelling of the symbol may carry the ":R" mark. It decides whether a trigonal cell
    // line is read as one length and one angle or as a and c.
    rhombohedral_axes = vx::rt::upper(g.HM_Symbol.view()).find(":R") != std::string::npos ||
                        vx::rt::upper(CD::crystal_data.current_space_group_symbol).find(":R") != std::string::npos;
  }
  float a = c[0], cc = c[2], alpha = 90.f;
  // The number of values expected depends on the system. A monoclinic line "CELL 5.1 6.2 7.3
  // 101.5" puts its fourth number in c[4], beta, and leaves alpha and gamma at 90.
  if (system == "Triclinic") {
    (void)vx::rt::read_list_from(values, c);
  } else if (system == "Monoclinic") {
    (void)vx::rt::read_list_from(values, c[0], c[1], c[2], c[4]);
  } else if (system == "Orthorhombic") {
    (void)vx::rt::read_list_from(values, c[0], c[1], c[2]);
  } else if (system == "Tetragonal" || system == "Cubic") {
    if (system == "Cubic") {
      (void)vx::rt::read_list_from(values, a);
      cc = a;
    } else {
      (void)vx::rt::read_list_from(values, a, cc);
    }
    c[0] = c[1] = a;
    c[2] = cc;
  } else if (system == "Rhombohedral" || (system == "Trigonal" && rhombohedral_axes)) {
    (void)vx::rt::read_list_from(values, a, alpha);
    c[0] = c[1] = c[2] = a;
    c[3] = c[4] = c[5] = alpha;
  } else if (system == "Hexagonal" || system == "Trigonal") {
    // A trigonal group on hexagonal axes has the hexagonal cell.
    (void)vx::rt::read_list_from(values, a, cc);
    c[0] = c[1] = a;
    c[2] = cc;
    // With "CELL 3.2 5.1" the hexagonal cell becomes 3.2, 3.2, 5.1, 90, 90, 120.
    c[5] = 120.f;
  }
  // The cell is held in two places, the crystal data and the cell module; both are set here so
  // that they agree.
  CD::crystal_data.cell_parameters = c;
  CD::crystal_data.cell_defined = true;
  Tabrix_Cell::set_cell(c);
}

void take_atom_line(const std::string& line) {
  CD::Crystal_Data& d = CD::crystal_data;
  if (d.atoms.size() >= CD::Max_Atoms) {
    framed(std::string("  ! Too many atoms: only the first ").append(std::to_string(CD::Max_Atoms)).append(" are read."));
    return;
  }
  const std::string text = vx::rt::trim(vx::rt::adjustl(line.size() > 4 ? line.substr(4) : std::string()));
  CD::Atom a;
  // The label is the first word, cut at eight characters; when there is no blank, find gives npos
  // and the limit of eight applies.
  a.label = text.substr(0, std::min(text.find(' '), std::size_t{8}));
  const std::size_t p = text.find('('), q = text.find(')');
  if (p != std::string::npos && q != std::string::npos && q > p) {
    // The multiplicity is the number of up to three digits that the Wyckoff letter's "(" follows.
    std::size_t from = p;
    while (from > 0 && p - from < 3 && std::isdigit(static_cast<unsigned char>(text[from - 1]))) --from;
    // In "NA1 4(A) ..." the bracket is at 5 and the backward scan stops at 4, so m is 4. The blank
    // keeps the label's own digit out. Without a digit before the bracket the multiplicity keeps
    // its initial value.
    int m = 0;
    if (from < p && vx::rt::read_list_from(text.substr(from, p - from), m).code == 0) a.multiplicity = m;
    std::string rest = text.substr(q + 1);
    const int last = vx::rt::len_trim(rest);
    // The last four characters of the trimmed remainder are cut off before the words are split;
    // the max keeps a shorter remainder from giving a negative size.
    rest.resize(static_cast<std::size_t>(std::max(0, last - 4)));
    // The coordinates are the first three words; what follows them is not a displacement.
    std::vector<std::string> words;
    std::size_t s = 0;
    while (words.size() < 3) {
      s = rest.find_first_not_of(' ', s);
      if (s == std::string::npos) break;
      // For a last word with no blank after it, find gives npos and the min ends the word at the
      // end of the text; the next search then finds nothing and leaves the loop.
      const std::size_t e = std::min(rest.find(' ', s), rest.size());
      words.push_back(rest.substr(s, e - s));
      s = e;
    }
    if (words.size() == 3) {
      Tabrix_Argument_Parsers::get_atom_coord(words[0] + " " + words[1] + " " + words[2], a);
    }
    const int M = general_multiplicity();
    // Occupancy is the site's share of the general position: multiplicity 4 in a group of general
    // multiplicity 8 gives 0.5.
    if (M > 0) a.occ_factor = static_cast<float>(a.multiplicity) / static_cast<float>(M);
  }
  d.atoms.push_back(a);
}

}  // namespace

void read_TIDY_out_input_file(const std::vector<std::string>& lines) {
  Tabrix_Debug::trace_routine("read_TIDY_out_input_file");
  CD::crystal_data.atoms.clear();
  for (const std::string& raw : lines) {
    // Upper case makes the keyword tests independent of case; labels and the group symbol are
    // therefore stored in capitals too.
    const std::string line = vx::rt::upper(vx::rt::adjustl(raw));
    const std::string end = vx::rt::trim(line);
    // The end words must be the whole line, whereas the keywords below need only start it.
    if (end == "TRANS" || end == "OTHER" || end == "END OF STIDY") return;
    if (begins(line, "(")) {
      take_space_group_line(line);
    } else if (begins(line, "CELL")) {
      take_cell_line(line);
    } else if (begins(line, "ATOM")) {
      take_atom_line(line);
    }
  }
}

void read_faces_file(const std::vector<std::string>& lines) {
  Tabrix_Debug::trace_routine("read_faces_file");
  V.crystal_faces.clear();
  bool full = false;
  for (const std::string& raw : lines) {
    // Case is kept here, so CELL and FACE are recognised in capitals only.
    const std::string line = vx::rt::adjustl(raw);
    if (begins(line, "#")) continue;
    if (begins(line, "CELL")) {
      std::array<float, 6> c{};
      if (vx::rt::read_list_from(line.substr(4), c).code == 0) {
        CD::crystal_data.cell_parameters = c;
        CD::crystal_data.cell_defined = true;
        Tabrix_Cell::set_cell(c);
      }
    } else if (begins(line, "FACE")) {
      if (V.crystal_faces.empty()) write_info("");
      // Echoed before the numbers are read, so a face that is unreadable or beyond the limit is
      // still listed.
      write_info(std::string("     ").append(vx::rt::trim(line)));
      Crystal_Face f;
      // Three whole-number indices come first, then the distance: "FACE 1 0 -1 0.05" gives hkl 1,
      // 0, -1 and distance 0.05.
      if (vx::rt::read_list_from(line.substr(4), f.hkl, f.distance).code != 0) continue;
      if (V.crystal_faces.size() >= Max_Faces) {
        // The flag limits the message to once per file, although the remaining faces are still
        // read and echoed.
        if (!full) framed(std::string("  ! Too many faces: only the first ").append(std::to_string(Max_Faces)).append(" are kept."));
        full = true;
        continue;
      }
      V.crystal_faces.push_back(f);
    }
  }
}

void run_read_TIDY_out(const std::string& file_name) {
  framed(std::string("  . TIDY output file: ").append(vx::rt::trim(file_name)));
  std::vector<std::string> lines;
  // The old atoms are cleared only in read_TIDY_out_input_file, so a file that cannot be read
  // leaves the current structure as it was.
  if (!Tabrix_PCR_CEL_Readers::read_text_lines(file_name, lines)) {
    framed(std::string(" >>> ").append(vx::rt::trim(file_name)).append(" does not exist !"));
    return;
  }
  read_TIDY_out_input_file(lines);
  if (CD::crystal_data.space_group_defined) Tabrix_Space_Group_Report::SPACE_GROUP_INFO();
}

void run_read_faces(const std::string& file_name) {
  std::vector<std::string> lines;
  // Returning here keeps the faces of the earlier file, since the list is emptied only in
  // read_faces_file.
  if (!Tabrix_PCR_CEL_Readers::read_text_lines(file_name, lines)) {
    framed(std::string(" >>> ").append(vx::rt::trim(file_name)).append(" does not exist !"));
    return;
  }
  read_faces_file(lines);
}

}  // namespace Tabrix_TIDY_Faces_Readers
