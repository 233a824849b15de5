// Makes a CIF's structure the current one, so every calculation can start from a published file.
#include "readers/Tabrix_CIF_Input.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_readers.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "model/Tabrix_Unit_Cell_readers.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/Tabrix_Site_Info.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Reader_Writes {
static auto& crystal_data = Reader_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Reader_Writes
namespace Tabrix_Unit_Cell::Reader_Writes {
static auto& cell_record = Reader_Access::cell_record();
}  // namespace Tabrix_Unit_Cell::Reader_Writes

namespace Tabrix_CIF_Input {

namespace {

namespace CD = Tabrix_Crystal_Data::Reader_Writes;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace SF = ORVL_Structure_Files;

constexpr float Eight_Pi_Squared = 78.95684f;
constexpr std::size_t Record_Length = 256;
constexpr std::size_t Max_Species = 15;

// The lines of the file as records of 256 characters: a longer line is cut, a carriage return dropped.
SF::Text_Lines read_records(const std::string& name) {
  SF::Text_Lines lines;
  std::ifstream in(name, std::ios::binary);
  if (!in) return lines;
  std::vector<std::string> read;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > Record_Length) line.resize(Record_Length);
    read.push_back(line);
  }
  lines.allocate(static_cast<int>(read.size()), std::string());
  for (std::size_t i = 0; i < read.size(); ++i) lines(static_cast<int>(i) + 1) = std::move(read[i]);
  return lines;
}

// Whether a line begins with the item (any letter case, a point of the other spelling read as "_" where dotted)
// followed by a blank or nothing.
bool has_item(const SF::Text_Lines& lines, std::string_view item, bool dotted = true) {
  const std::string it = vx::rt::lower(item);
  for (int i = 1; i <= lines.size(); ++i) {
    std::string l = vx::rt::lower(vx::rt::trim(vx::rt::adjustl(lines(i))));
    if (l.empty() || l.front() != '_') continue;
    const std::size_t end = std::min(l.size(), l.find_first_of(" \t"));
    if (dotted) std::replace(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(end), '.', '_');
    if (l.compare(0, end, it) == 0 && end == it.size()) return true;
  }
  return false;
}

// The output switch as it was on entry, given back on every way out.
struct Output_Switch_Keeper {
  bool kept = Tabrix_Settings::switches.results_output;
  ~Output_Switch_Keeper() { Tabrix_Settings::set_results_output(kept); }
};

std::string fixed_field(std::string_view text, std::size_t width, bool right) {
  std::string t(text.substr(0, std::min(width, text.size())));
  if (t.size() < width) {
    if (right) {
      t.insert(0, width - t.size(), ' ');
    } else {
      t.append(width - t.size(), ' ');
    }
  }
  return t;
}

// An operator text of the CIF as the calculator keeps a SYMM operator: three lower-case parts.
bool operator_of_text(std::string_view text, CD::Symmetry_Operator& op) {
  std::vector<std::string> parts(1);
  for (char c : vx::rt::lower(text)) {
    if (c == ',') {
      parts.emplace_back();
    } else if (c != ' ' && c != '\'' && c != '"') {
      parts.back().push_back(c);
    }
  }
  if (parts.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    if (parts[i].empty()) return false;
    op.text[i] = parts[i].substr(0, std::min<std::size_t>(12, parts[i].size()));
  }
  op.as_text = true;
  return true;
}

}  // namespace

std::string clean_HM_symbol(std::string_view symbol) {
  std::string s = vx::rt::trim(symbol);
  for (std::size_t p = s.find("::R"); p != std::string::npos; p = s.find("::R", p + 2)) s.replace(p, 3, ":R");
  if (const std::size_t p = s.find(":H"); p != std::string::npos) s.resize(p);
  if (const std::size_t p = s.find(" H"); p != std::string::npos) s.resize(p);
  if (s.size() > 1 && s[1] != ' ') s.insert(1, 1, ' ');
  return vx::rt::trim(s);
}

bool READ_CIF_INPUT_FILE(std::string_view file_name, std::string_view mode) {
  const std::string how = vx::rt::upper(vx::rt::trim(mode));
  Tabrix_Debug::trace_routine(std::string("READ_CIF_INPUT_FILE (").append(how).append(")"));
  Output_Switch_Keeper keeper;
  if (Tabrix_Settings::switches.create_PAT_PRF && !Tabrix_Settings::settings.create_PAT_PRF_output) {
    Tabrix_Settings::set_results_output(false);
  }
  const auto say = [](std::string_view line) {
    if (Tabrix_Settings::switches.results_output) Tabrix_Screen::write_info(line);
  };
  const std::string name = vx::rt::trim(file_name);
  const SF::Text_Lines lines = read_records(name);
  const int n = lines.size();
  if (n == 0) {
    Tabrix_Screen::write_info(" > No lines could be read. Program will be stopped");
    Tabrix_Screen::end_program(1);
  }

  // The text is checked whole before anything is taken, so that a broken file leaves the structure as it was.
  SF::CIF_Token_List tokens;
  SF::Read_CIF_Tokens(lines, 1, n, tokens);
  if (tokens.Failed) {
    Tabrix_Screen::write_info("");
    Tabrix_Screen::write_info(std::string("   >>> Error reading the CIF file ").append(name).append(": ")
                                 .append(vx::rt::trim(vx::rt::adjustl(tokens.Message))));
    Tabrix_Screen::write_info("");
    return false;
  }
  const bool no_out = how == "NO_OUT";
  const bool full = !no_out && how != "CELL" && !Tabrix_Request_Keywords::requested("FCF_FILE");
  // The reader's own "=> " before its message gives way to this line's head.
  const auto fail_reading = [&](std::string_view why) {
    std::string text = vx::rt::trim(vx::rt::adjustl(why));
    if (text.rfind("=> ", 0) == 0) text.erase(0, 3);
    Tabrix_Screen::write_info("");
    Tabrix_Screen::write_info(std::string("   >>> Error reading the CIF file ").append(name).append(": ").append(text));
    Tabrix_Screen::write_info("");
    SF::Init_Format_Error();
    return false;
  };

  // The structure is read from the first block with a cell and atom sites (the reflections of a powder program
  // may come first); a file without one is read whole, as its items give what they give.
  SF::CIF_Structure_Block block;
  SF::Init_Format_Error();
  int lo = 1, hi = n;
  if (SF::Find_CIF_Structure_Block(lines, 1, n, block)) {
    lo = block.First_Line;
    hi = block.Last_Line;
  }
  SF::Init_Format_Error();
  const SF::Text_Lines& whole = lines;
  // The lines outside the block are blank, so that a message names a line of the file as the user sees it.
  const SF::Text_Lines block_lines = [&] {
    SF::Text_Lines b;
    b.allocate(hi, std::string());
    for (int i = lo; i <= hi; ++i) b(i) = whole(i);
    return b;
  }();
  const int m = hi;

  // The group is checked before anything is taken: items that name different groups leave the structure as it was.
  CS::Space_Group group;
  std::string group_source;
  bool disagree = false;
  if (full && !SF::Read_CIF_Space_Group(block_lines, 1, m, group, group_source, &disagree)) {
    if (disagree) return fail_reading(std::string(SF::Format_Error_Message.view()));
    CS::Reset_Space_Group(group);
    SF::Init_Format_Error();
  }

  int first = 1;
  vx::rt::Text<80> title;
  SF::Read_CIF_Title(block_lines, first, m, title);
  vx::rt::FVec<float, 6> cell{}, esd{};
  first = 1;
  std::string cell_fault;
  SF::Read_CIF_Cell(block_lines, first, m, cell, &esd, &cell_fault);
  // A cell item that no crystal has (no number, a length of 0 or below, an angle outside 0 to 180, angles that
  // close no cell) is refused before anything is taken: every listing and file after it would carry it.
  if (!cell_fault.empty()) return fail_reading(cell_fault);
  // The item reader gives a unit cube for a file without cell: that is no cell of this crystal. It reads the cell
  // items by their underscore names only, and so does this test.
  const bool cell_given = has_item(block_lines, "_cell_length_a", false);
  for (const char* length : {"_cell_length_b", "_cell_length_c"})
    if (cell_given && !has_item(block_lines, length, false)) return fail_reading(std::string("No value of ").append(length));
  if (cell_given) {
    ORVL_Cell_Metrics::Cell_Type check;
    if (!Tabrix_Unit_Cell::file_cell({cell(1), cell(2), cell(3), cell(4), cell(5), cell(6)}, check)) {
      std::string values;
      for (int i = 1; i <= 6; ++i)
        values.append(" ").append(vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(f12.4)", cell(i)))));
      return fail_reading(std::string("Bad cell parameters:").append(values));
    }
  }

  ORVL_Atoms::Atom_List atoms;
  int atom_count = 0;
  if (full) {
    SF::Init_Format_Error();
    first = 1;
    SF::Read_CIF_Atoms(block_lines, first, m, atom_count, atoms);
    // A file without an atom loop has no atoms; only a loop that cannot be read is an error.
    if (SF::Format_Error && !has_item(block_lines, "_atom_site_fract_x")) {
      SF::Init_Format_Error();
      atom_count = 0;
    }
    if (SF::Format_Error) {
      ORVL_Atoms::Release_Atom_List(atoms);
      return fail_reading(std::string(SF::Format_Error_Message.view()));
    }
  }

  // Atom sites without a cell the reader reads (no _cell_ items, or only names of another dictionary) are no
  // structure: every listing and file after them would carry a cell of zeros or of unit lengths.
  if (atom_count > 0 && !cell_given) {
    ORVL_Atoms::Release_Atom_List(atoms);
    return fail_reading("No cell parameters in this file");
  }

  // A site value beyond the range of a real (a coordinate of 1e39) is refused as the cell is: every listing and file
  // after it would carry Infinity or NaN.
  for (int i = 1; i <= atom_count; ++i) {
    const ORVL_Atoms::Atom_Record& r = atoms.Atoms(i);
    bool finite = std::isfinite(r.Occupancy) && std::isfinite(r.U_Equiv);
    for (int k = 1; k <= 3; ++k) finite = finite && std::isfinite(r.Position(k));
    for (int k = 1; k <= 6; ++k) finite = finite && std::isfinite(r.Displacement_Tensor(k));
    if (!finite) {
      const std::string label = vx::rt::trim(r.Label.view());
      ORVL_Atoms::Release_Atom_List(atoms);
      return fail_reading(std::string("Bad values of the atom ").append(label).append(": not a finite number"));
    }
  }

  CD::Crystal_Data& d = CD::crystal_data;
  d.job_title = vx::rt::trim(title.view());
  if (!no_out) {
    say("");
    say(std::string("  . TITL: ").append(vx::rt::trim(d.job_title)));
    if (block.Count > 1)
      say(std::string("  . DATA BLOCK: ").append(block.Name).append(" (of ").append(std::to_string(block.Count))
              .append(" blocks, the first with a cell and atom sites)"));
  }
  if (cell_given) {
    for (std::size_t i = 0; i < 6; ++i) {
      d.cell_parameters[i] = cell(static_cast<int>(i) + 1);
      d.cell_parameters_esd[i] = esd(static_cast<int>(i) + 1);
    }
    d.cell_esd_defined = true;
    const bool known_before = Tabrix_Cell::cell_known;
    Tabrix_Cell::set_cell(d.cell_parameters);
    Tabrix_Cell::set_cell_esd(d.cell_parameters_esd, true);
    Tabrix_Cell::update_crystal_cell();
    if (no_out) {
      Tabrix_Unit_Cell::Reader_Writes::cell_record.cell_known = known_before;
      return true;
    }
    // The volume of the cell just read: one left from an earlier cell would describe another crystal.
    Tabrix_Cell::volume_calculation("no_out");
    d.cell_defined = Tabrix_Cell::cell_known;
    say("");
    std::string values = "  . CELL: ", sigmas(10, ' ');
    for (std::size_t i = 0; i < 6; ++i) {
      values.append(vx::rt::sformat("(f10.4)", d.cell_parameters[i]));
      sigmas.append(vx::rt::sformat("(f10.4)", d.cell_parameters_esd[i]));
    }
    say(values);
    say(sigmas);
  } else if (!no_out) {
    say("");
    say("  > No cell parameters in the CIF file !");
  }
  if (!full) {
    ORVL_Atoms::Release_Atom_List(atoms);
    return true;
  }

  // The group as the library reads it (H-M symbol with its setting, Hall symbol with its change of basis, then the
  // operators, checked to agree), read above; its source is said as the calculator has always said it.
  if (group_source.rfind("H-M", 0) == 0) {
    say("");
    say("     >> SPACE GROUP extracted from _symmetry_space_group_name_H-M CIF field");
  } else if (group_source.rfind("Hall", 0) == 0) {
    say("");
    say("     >> SPACE GROUP extracted from _symmetry_space_group_name_Hall CIF field");
  } else {
    vx::rt::Vec<std::string> operators;
    int count = 0;
    first = 1;
    SF::Read_CIF_Symmetry(block_lines, first, m, count, operators);
    if (count > 0 && group.Number != 0) {
      d.symmetry_operators.clear();
      for (int i = 1; i <= count && d.symmetry_operators.size() < CD::Max_Symmetry_Operators; ++i) {
        CD::Symmetry_Operator op;
        if (operator_of_text(operators(i), op)) d.symmetry_operators.push_back(op);
      }
      d.symm_op_defined = !d.symmetry_operators.empty();
    }
    say("");
    say(group.Number == 0 ? "     >> Space group can not be deduced from symmetry operators list !!"
                          : "     >> Space group deduced from symmetry operators list !!");
  }
  if (group.Number == 0) {
    d.space_group_defined = false;
    Tabrix_Space_Group::clear_current_space_group();
    say("");
    say("     >> Unknown space group !!");
  } else {
    d.current_space_group_symbol = vx::rt::trim(group.HM_Symbol.view());
    d.space_group_defined = true;
    Tabrix_Space_Group::adopt_space_group(group, d.current_space_group_symbol);
    say("");
    say(std::string("  . SPACE GROUP: ").append(vx::rt::trim(d.current_space_group_symbol)));
  }

  int species_count = 0;
  vx::rt::Vec<std::string> species;
  first = 1;
  SF::Read_CIF_Formula(block_lines, first, m, species_count, species);

  std::vector<CD::Atom> taken;
  if (atom_count == 0) {
    say("");
    say("  > No atoms founded in the CIF file !");
    say("");
  } else {
    say("");
    say("  . ATOM LIST: ");
    say("");
  }
  const int general = group.Number == 0 ? 0 : group.Multiplicity;
  for (int i = 1; i <= atom_count; ++i) {
    if (taken.size() >= CD::Max_Atoms) {
      Tabrix_Screen::write_info(std::string(" => CIF: at most ").append(std::to_string(CD::Max_Atoms))
                                   .append(" atoms are kept: the others are skipped."));
      break;
    }
    const ORVL_Atoms::Atom_Record& r = atoms.Atoms(i);
    CD::Atom a;
    a.label = vx::rt::trim(r.Label.view()).substr(0, 8);
    a.type = vx::rt::trim(r.Chemical_Symbol.view());
    const vx::rt::V3<float> x = r.Position;
    for (std::size_t k = 0; k < 3; ++k) {
      a.coord[k] = x(static_cast<int>(k) + 1);
      a.coord_su[k] = r.Position_Sigma(static_cast<int>(k) + 1);
    }
    a.occupancy = r.Occupancy;
    // Without a group there is no multiplicity to weigh the occupancy with: the site counts as general.
    if (general > 0) {
      Tabrix_Site_Info::GET_SITE_MULTIPLICITY(x, a.multiplicity);
      const int m = CS::Position_Multiplicity(x, group);
      a.occ_factor = static_cast<float>(m) * a.occupancy / static_cast<float>(general);
    } else {
      a.multiplicity = 0;
      a.occ_factor = a.occupancy;
    }
    a.aniso = vx::rt::trim(r.Thermal_Kind.view()) == "aniso";
    float u_shown = r.U_Equiv;
    if (a.aniso) {
      ORVL_Cell_Metrics::Tensor6 u{};
      for (int k = 1; k <= 6; ++k) {
        a.Uaniso[static_cast<std::size_t>(k - 1)] = r.Displacement_Tensor(k);
        u(k) = r.Displacement_Tensor(k);
      }
      a.Biso = Eight_Pi_Squared * ORVL_Cell_Metrics::Equivalent_Uiso(Tabrix_Cell::crystal_cell, u);
    } else {
      a.Biso = Eight_Pi_Squared * u_shown;
    }
    std::string line = "  ";
    line.append(" ").append(fixed_field(a.label, 6, false)).append(" ").append(fixed_field(a.type, 6, true));
    line.append("  ").append(vx::rt::sformat("(4f10.5,i4)", a.coord[0], a.coord[1], a.coord[2], a.occupancy,
                                             a.multiplicity));
    if (a.aniso) {
      for (float u : a.Uaniso) line.append(vx::rt::sformat("(f10.5)", u));
    } else {
      line.append(vx::rt::sformat("(f10.5)", u_shown));
    }
    say(line);
    taken.push_back(a);
  }
  d.atoms = std::move(taken);
  ORVL_Atoms::Release_Atom_List(atoms);

  d.species.clear();
  for (int i = 1; i <= species_count && d.species.size() < Max_Species; ++i) {
    CD::Species s;
    s.symbol = vx::rt::upper(vx::rt::trim(species(i))).substr(0, 2);
    d.species.push_back(s);
  }
  Tabrix_Input_Files::note_structure_file(name, "CIF");
  return true;
}

}  // namespace Tabrix_CIF_Input
