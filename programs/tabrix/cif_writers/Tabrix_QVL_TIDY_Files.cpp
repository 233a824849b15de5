// Saves the structure so that a later session, or TIDY, starts from it without retyping it.
#include "cif_writers/Tabrix_QVL_TIDY_Files.hpp"

#include <array>
#include <vector>

#include "cif_writers/Tabrix_INS_Writer.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "symmetry/Tabrix_Atom_Coordinates.hpp"

namespace Tabrix_QVL_TIDY_Files {

namespace {

namespace CD = Tabrix_Crystal_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::sformat;
using vx::rt::sformat_fitted;
using vx::rt::trim;

// Cell lengths first, then the angles; the writers below rely on this order, as they choose a
// number format by index.
std::array<float, 6> cell() {
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  return {k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
}

// A text without its trailing blanks, right-aligned in 6 columns; a longer one keeps its first 6 characters.
std::string right6(std::string_view text) {
  // Blanks are removed at both ends before the width is measured, so "  Fe1 " counts as 3
  // characters and comes out as "   Fe1".
  const std::string t = trim(vx::rt::adjustl(text));
  return t.size() >= 6 ? t.substr(0, 6) : std::string(6 - t.size(), ' ').append(t);
}

// The success message is held back until the write has succeeded; on failure the caller gets false
// and nothing is reported here.
bool write_and_report(const std::string& name, const std::vector<std::string>& lines) {
  if (!Tabrix_Screen::write_result_file(name, lines)) return false;
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(std::string("   >> ").append(name).append(" file has been created."));
  Tabrix_Screen::write_info("");
  return true;
}

}  // namespace

// Both texts are cleared before the search, so a name left over from an earlier call cannot
// survive when no structure file was read.
void prompt_structure_file(std::string& name, std::string& kind) {
  const Tabrix_Input_Files::Input_Files& f = Tabrix_Input_Files::input_files;
  name.clear();
  kind.clear();
  for (const auto& [file, k] : {std::pair{&f.cif_file_name, "CIF"}, std::pair{&f.ins_file_name, "INS"},
                                std::pair{&f.pcr_file_name, "PCR"}}) {
    // The first name that is not blank wins: with a CIF and a SHELX file both read, the result is
    // the CIF's name and "CIF".
    if (trim(*file).empty()) continue;
    name = trim(*file);
    kind = k;
    return;
  }
}

// Builds all the lines in memory from the crystal data and the current cell, then writes them in
// one go. TITL and CELL are put out unconditionally; the lines guarded by a *_defined flag are
// left out when the flag is off, so a default value is not saved as if it had been entered.
bool create_QVL_file(std::string_view input_name, std::string_view input_type) {
  Tabrix_Debug::trace_routine("create_QVL_file");
  const CD::Crystal_Data& d = CD::crystal_data;
  const std::string name = Tabrix_INS_Writer::named_after(input_name, input_type, ".QVL", "tabrix_.QVL");
  std::vector<std::string> lines;
  lines.push_back(std::string("TITL  ").append(trim(d.job_title)));
  std::string cell_line = "CELL  ";
  const std::array<float, 6> c = cell();
  // Lengths (i = 0 to 2) get four decimals and angles three.
  for (std::size_t i = 0; i < 6; ++i) cell_line.append(" ").append(sformat_fitted(i < 3 ? "(f8.4)" : "(f8.3)", c[i]));
  lines.push_back(cell_line);
  if (d.wavelength_defined) lines.push_back(std::string("WAVE  ").append(sformat_fitted("(f8.5)", d.wavelength)));
  if (d.Z_defined) lines.push_back(std::string("ZUNIT ").append(sformat_fitted("(f4.1)", d.Z_unit)));
  if (d.size_defined) {
    std::string size = "SIZE  ";
    for (float v : d.crystal_size) size.append(" ").append(sformat_fitted("(f6.3)", v));
    lines.push_back(size);
  }
  if (d.SFAC_defined) {
    for (const std::string& l : Tabrix_INS_Writer::species_lines(d.species)) lines.push_back(l);
  }
  if (d.space_group_defined) {
    lines.push_back(std::string("SPGR ").append(trim(vx::rt::adjustl(d.current_space_group_symbol))));
  }
  for (const CD::Atom& a : d.atoms) {
    std::string l = std::string("ATOM ").append(right6(a.label)).append(right6(a.type));
    // The order of this list is the order in which ATOM takes its numbers, so Biso must stay ahead
    // of the occupancy.
    for (float v : {a.coord[0], a.coord[1], a.coord[2], a.Biso, a.occupancy}) l.append(" ").append(sformat_fitted("(f8.5)", v));
    lines.push_back(l);
  }
  return write_and_report(name, lines);
}

// Unlike the keyword file, this one is built from columns of fixed width, so it uses the plain
// sformat rather than the fitted one. The symbol, cell, blank line, atoms and END must keep this
// sequence.
bool create_TIDY_file(std::string_view input_name, std::string_view input_type) {
  Tabrix_Debug::trace_routine("create_TIDY_file");
  const CD::Crystal_Data& d = CD::crystal_data;
  const std::string name = Tabrix_INS_Writer::named_after(input_name, input_type, "_tidy.dat", "tabrix_tidy.dat");
  // A null group means that no space group could be set. The file is still written: its first line
  // then holds a single blank, and occupancy_crys receives the null pointer.
  const CS::Space_Group* group =
      Tabrix_Space_Group::set_current_space_group() ? &Tabrix_Space_Group::current_space_group : nullptr;
  std::vector<std::string> lines;
  lines.push_back(std::string(" ").append(group != nullptr ? vx::rt::upper(trim(group->HM_Symbol.view())) : std::string()));
  std::string cell_line;
  // Six fields of 10 columns give a line of 60 columns with no separator between the numbers.
  for (float v : cell()) cell_line.append(sformat("(f10.4)", v));
  lines.push_back(cell_line);
  lines.emplace_back("");
  for (const CD::Atom& a : d.atoms) {
    // A copy is moved into the cell; the coordinates stored with the atom stay as they were read.
    std::array<float, 3> x = a.coord;
    Tabrix_Atom_Coordinates::put_coord_in_cell(x);
    // The label takes exactly 4 columns, being padded or cut, so that the four numbers after it
    // start in columns 5, 15, 25 and 35.
    std::string l = vx::rt::fit(trim(vx::rt::adjustl(a.label)), 4);
    for (float v : {x[0], x[1], x[2], Tabrix_INS_Writer::occupancy_crys(a, group)}) l.append(sformat("(f10.5)", v));
    lines.push_back(l);
  }
  lines.emplace_back("END");
  return write_and_report(name, lines);
}

}  // namespace Tabrix_QVL_TIDY_Files
