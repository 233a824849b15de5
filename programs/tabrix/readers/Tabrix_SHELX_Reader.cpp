// Makes a SHELX file's structure the current one and keeps its other cards for writing it back.
#include "readers/Tabrix_SHELX_Reader.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "geometry/Tabrix_Crystal_Volume.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_readers.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "model/Tabrix_Unit_Cell_readers.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_Input_Files_readers.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "services/Tabrix_Text_Utilities.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Crystal_Data::Reader_Writes {
static auto& crystal_data = Reader_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Reader_Writes
namespace Tabrix_Input_Files::Reader_Writes {
static auto& input_files = Input_Files_Access::values().input_files;
static auto& shelx_record = Input_Files_Access::values().shelx_record;
}  // namespace Tabrix_Input_Files::Reader_Writes
namespace Tabrix_Unit_Cell::Reader_Writes {
static auto& cell_record = Reader_Access::cell_record();
}  // namespace Tabrix_Unit_Cell::Reader_Writes

struct Tabrix_SHELX_Reader::SHELX_Reader_Access {
  static constexpr SHELX_Reader_Variables& Values = SHELX_Reader_Store::Values;
};

namespace {
auto& V = Tabrix_SHELX_Reader::SHELX_Reader_Access::Values;
}  // namespace

namespace Tabrix_SHELX_Reader {

namespace {

namespace CD = Tabrix_Crystal_Data::Reader_Writes;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace SF = ORVL_Structure_Files;
namespace IF = Tabrix_Input_Files;
using Tabrix_Screen::write_info;

constexpr std::size_t Line_Width = 80;
constexpr float B_From_U = 78.95684f;  // 8 pi^2

// The centring translations SHELX leaves to the absolute LATT value, and the words that describe the lattice.
struct Centring {
  std::vector<std::string> operators;
  std::string text;
};
Centring centring_of(int latt) {
  switch (std::abs(latt)) {
    case 2: return {{"x+1/2,y+1/2,z+1/2"}, "I centred)"};
    case 3: return {{"x+2/3,y+1/3,z+1/3", "x+1/3,y+2/3,z+2/3"}, "Rhomb. Hex)"};
    case 4: return {{"x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "x+1/2,y+1/2,z"}, "F centred)"};
    case 5: return {{"x,y+1/2,z+1/2"}, "A centred)"};
    case 6: return {{"x+1/2,y,z+1/2"}, "B centred)"};
    case 7: return {{"x+1/2,y+1/2,z"}, "C centred)"};
    default: return {};
  }
}

// The x, y and z parts of an operator text: blanks removed, the parts between the commas.
std::array<std::string, 3> operator_parts(std::string_view text) {
  std::string t = Tabrix_Text_Utilities::remove_substring(vx::rt::fit(text, 64), " ");
  std::replace(t.begin(), t.end(), ',', ' ');
  t = vx::rt::trim(t);
  const std::size_t first = t.find(' '), last = t.rfind(' ');
  std::array<std::string, 3> p;
  if (first == std::string::npos) {
    p[0] = t;
  } else {
    p[0] = t.substr(0, first);
    p[1] = vx::rt::trim(vx::rt::adjustl(t.substr(first + 1, last > first ? last - first - 1 : 0)));
    p[2] = t.substr(last + 1);
  }
  for (std::string& s : p) s = vx::rt::fit(s, 12);
  return p;
}

// Everything the file gives, gathered before any of it becomes the current structure.
struct Read_Result {
  std::string title;
  std::array<float, 6> cell{}, esd{};
  float wavelength = 0.f;
  int z = 1;
  ORVL_Cell_Metrics::Cell_Type metrics;
  int latt = 1;
  std::vector<std::string> symm;
  int sfac_count = 0;
  std::array<std::string, IF::Max_SFAC> sfac{};
  std::array<float, IF::Max_SFAC> unit{};
  int fvar_count = 1;
  std::array<float, IF::Max_FVAR> fvar{};
  int atoms_first = 1;
  ORVL_Atoms::Atom_List atoms;
};

// The line of the first instruction with the keyword from line from on, 0 when there is none; its items from
// item 1 as the file writes them. The search is the instruction readers' own, so the items are those they read.
int instruction_line(const SF::Text_Lines& lines, int from, int n, std::string_view keyword,
                     std::vector<std::string>& items) {
  items.clear();
  std::string rest;
  const int at = ORVL_Text_Tools::detail::find_keyword(lines, from, n, keyword, ' ', false, rest);
  if (at == 0) return 0;
  std::string text = rest, word(rest.size(), ' ');
  for (;;) {
    int length = 0;
    ORVL_Text_Tools::Cut_First_Word(vx::rt::TextRef(text), nullptr, vx::rt::TextRef(word), &length);
    if (length == 0) return at;
    items.push_back(word.substr(0, static_cast<std::size_t>(length)));
  }
}

// The first item of an instruction that does not read as a number, as the file writes it; empty when every one
// reads. A remark after "!" and the continuation mark "=" end the instruction's numbers.
std::string first_unread_item(const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    if (item.front() == '!' || item == "=") break;
    vx::rt::FVec<float, 2> v{};
    vx::rt::FVec<int, 2> iv{};
    int count = 0;
    ORVL_Text_Tools::GETNUM(item, v, iv, count);
    const bool number = !ORVL_Text_Tools::Text_Error_Flag && count == 1;
    ORVL_Text_Tools::reset_err_text();
    if (!number) return item;
  }
  return std::string();
}

// Item k (from 1) of the instruction as the file writes it, for a refusal that names the value: what was read
// from "1e308" is no longer the number the user wrote.
std::string written_item(const std::vector<std::string>& items, std::size_t k) {
  return k >= 1 && k <= items.size() ? items[k - 1] : std::string("?");
}

// Why a file is refused for an item of an instruction, the item as the file writes it.
std::string bad_number(std::string_view instruction, std::string_view item) {
  return std::string("bad number in ").append(instruction).append(": ").append(item).append(".");
}

std::string upper_left(std::string_view s) { return vx::rt::upper(vx::rt::trim(vx::rt::adjustl(s))); }

// The lines with the title and the remarks blanked, for the searches of single instructions: those find their
// keyword anywhere in a line, and "TITL no cell line" or "REM unit cell from 2000 reflections" is none of them.
SF::Text_Lines instruction_cards(const SF::Text_Lines& lines) {
  SF::Text_Lines cards = lines;
  for (int i = 1; i <= cards.size(); ++i) {
    const std::string key = upper_left(cards(i)).substr(0, 4);
    if (key == "TITL" || key.substr(0, 3) == "REM") cards(i).clear();
  }
  return cards;
}

// The cell of the CELL line, with ZERR, searched in the cards after the title; false with why set when the line is
// missing, does not give a cell, or gives a value no crystal has (named as the file writes it).
bool read_cell_items(const SF::Text_Lines& lines, const SF::Text_Lines& cards, int n, int& position, Read_Result& r,
                     std::string& why) {
  vx::rt::Text<80> title;
  SF::Read_SHELX_Title(lines, position, n, title);
  r.title = vx::rt::trim(title.view());
  const int cell_from = position;
  vx::rt::FVec<float, 6> cell{}, esd{};
  int z = 0;
  SF::Read_SHELX_Cell(cards, position, n, cell, &esd, &r.wavelength, &z);
  for (int k = 1; k <= 6; ++k) {
    r.cell[static_cast<std::size_t>(k - 1)] = cell(k);
    r.esd[static_cast<std::size_t>(k - 1)] = esd(k);
  }
  r.z = z == 0 ? 1 : z;
  static constexpr const char* names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  // The ZERR line is searched from the CELL line on, as the cell reader searches it. An item of either that is no
  // number would leave the cell or its deviations unread without a word.
  std::vector<std::string> cell_items, zerr_items;
  const int cell_line = instruction_line(cards, cell_from, n, "cell", cell_items);
  const int zerr_line = instruction_line(cards, cell_line > 0 ? cell_line : cell_from, n, "zerr", zerr_items);
  const auto unread = [&why](int line, const std::vector<std::string>& items, std::string_view word) {
    const std::string item = line > 0 ? first_unread_item(items) : std::string();
    if (!item.empty()) why = bad_number(word, item);
    return !item.empty();
  };
  if (unread(cell_line, cell_items, "CELL") || unread(zerr_line, zerr_items, "ZERR")) return false;
  if (std::all_of(r.cell.begin(), r.cell.end(), [](float x) { return x == 0.f; })) {
    why = "no CELL line with the wavelength and six cell parameters.";
    return false;
  }
  if (!std::isfinite(r.wavelength) || r.wavelength < 0.f) {
    why = std::string("bad wavelength in CELL: ").append(written_item(cell_items, 1)).append(".");
    return false;
  }
  const int fault = ORVL_Cell_Metrics::Cell_Parameter_Fault({r.cell[0], r.cell[1], r.cell[2]},
                                                            {r.cell[3], r.cell[4], r.cell[5]});
  if (fault >= 1 && fault <= 6) {
    const std::size_t k = static_cast<std::size_t>(fault - 1);
    why = std::string("bad ").append(names[k]).append(" in CELL: ").append(written_item(cell_items, k + 2)).append(".");
    return false;
  }
  if (fault == 7) {
    why = "bad cell parameters in CELL: the angles close no cell.";
    return false;
  }
  // Z counts the formula units of the cell: a negative one is no count.
  if (z < 0) {
    why = std::string("bad Z in ZERR: ").append(written_item(zerr_items, 1)).append(".");
    return false;
  }
  for (std::size_t k = 0; k < 6; ++k) {
    if (!std::isfinite(r.esd[k]) || r.esd[k] < 0.f) {
      why = std::string("bad e.s.d. of ").append(names[k]).append(" in ZERR: ").append(written_item(zerr_items, k + 2))
                .append(".");
      return false;
    }
  }
  if (!Tabrix_Unit_Cell::file_cell(r.cell, r.metrics, Tabrix_Cell::cartesian_frame.view())) {
    why = "bad cell parameters in CELL.";
    return false;
  }
  return true;
}

void refuse_file(std::string_view name, std::string_view why) {
  write_info("");
  write_info(std::string("  ! ").append(vx::rt::trim(name)).append(": ").append(why).append(" The file is not read !"));
  write_info("");
}

// Whether the instruction, searched from line from on as its reader searches it, is missing or reads: every item a
// number and item bad (from 1; 0 for none) a value of it. Otherwise the file is refused, named with the item that
// does not read or is no value, as the file writes it.
bool instruction_reads(std::string_view name, const SF::Text_Lines& lines, int from, int n, std::string_view keyword,
                       std::size_t bad = 0) {
  std::vector<std::string> items;
  if (instruction_line(lines, from, n, keyword, items) == 0) return true;
  std::string item = first_unread_item(items);
  if (item.empty() && bad == 0) return true;
  if (item.empty()) item = written_item(items, bad);
  refuse_file(name, bad_number(vx::rt::upper(keyword), item));
  return false;
}

// The calculator's group from the group the operators built: by its symbol when that gives the same group again,
// else by its Hall symbol. False when neither does.
bool adopt_space_group(const CS::Space_Group& built) {
  CD::Crystal_Data& d = CD::crystal_data;
  const auto clean = [](std::string_view t) { return vx::rt::trim(vx::rt::adjustl(t)); };
  for (const std::string& symbol : {clean(built.HM_Symbol.view()), clean(built.Hall_Symbol.view())}) {
    if (symbol.empty() || vx::rt::lower(symbol) == "unknown") continue;
    d.current_space_group_symbol = symbol;
    d.space_group_defined = true;
    Tabrix_Space_Group::forget_current_space_group();
    const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
    if (Tabrix_Space_Group::set_current_space_group() && g.Multiplicity == built.Multiplicity &&
        g.Number == built.Number && clean(g.Hall_Symbol.view()) == clean(built.Hall_Symbol.view())) {
      return true;
    }
  }
  d.space_group_defined = false;
  d.current_space_group_symbol = "ZZZ";
  Tabrix_Space_Group::forget_current_space_group();
  return false;
}

// The dimensions of the SIZE lines of the whole file, behind END too, in their order. False with why set at the
// first line whose dimensions are not three finite values of 0 or more, named as the file writes them.
bool read_size_lines(std::string_view file_name, std::vector<std::array<float, 3>>& sizes, std::string& why) {
  sizes.clear();
  const int unit = vx::rt::free_unit();
  if (unit <= 0 || vx::rt::open(unit, file_name, {.status = "old", .action = "read"}).error()) return true;
  std::string record;
  bool ok = true;
  while (ok && vx::rt::read_line(unit, record).ok()) {
    const std::string line = upper_left(record);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    if (line.substr(0, 4) != "SIZE") continue;
    std::array<float, 3> v;
    v.fill(std::nanf(""));
    const std::string rest = line.size() > 4 ? line.substr(4) : std::string();
    ok = vx::rt::read_list_from(rest, v).ok();
    for (float x : v) ok = ok && std::isfinite(x) && x >= 0.f;
    if (ok) {
      sizes.push_back(v);
      continue;
    }
    // The dimension named is the first that is none, in the file's own case.
    const std::string written = vx::rt::trim(vx::rt::adjustl(record));
    std::string words = written.size() > 4 ? written.substr(4) : std::string();
    std::replace(words.begin(), words.end(), ',', ' ');
    std::string item;
    std::istringstream split(words);
    for (std::string word; split >> word;) {
      float x = 0.f;
      if (vx::rt::read_list_from(word, x).ok() && std::isfinite(x) && x >= 0.f) continue;
      item = word;
      break;
    }
    if (item.empty()) item = vx::rt::trim(vx::rt::adjustl(words));
    why = bad_number("SIZE", item);
  }
  vx::rt::close(unit);
  return ok;
}

// The SIZE lines' dimensions made the crystal's; a later line replaces an earlier one.
void take_sizes(const std::vector<std::array<float, 3>>& sizes, bool output) {
  CD::Crystal_Data& d = CD::crystal_data;
  for (const std::array<float, 3>& v : sizes) {
    d.crystal_size = v;
    d.size_defined = true;
    Tabrix_Crystal_Size::set_crystal_dimensions(v);
    Tabrix_Crystal_Size::get_crystal_size_min_max();
    Tabrix_Crystal_Volume::crystal_volume_calculation(output ? "out" : "no_out");
  }
}

// The label with the counter after it, its tail giving way when the label and the counter pass four characters.
std::string counted_label(const std::string& label, int m) {
  const std::string number = std::to_string(m);
  const std::size_t room = number.size() >= 4 ? 0 : 4 - number.size();
  return label.substr(0, std::min(label.size(), room)).append(number);
}

}  // namespace

void make_unique_SHELX_labels(std::vector<std::string>& labels) {
  std::vector<std::string> given(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) given[i] = vx::rt::trim(labels[i]);
  std::set<std::string> taken(given.begin(), given.end());
  std::vector<std::string> result = given;
  std::vector<bool> renamed(labels.size(), false);
  const auto next_free = [&taken](const std::string& label, int& m) {
    for (;; ++m) {
      std::string c = counted_label(label, m);
      if (taken.insert(c).second) return c;
    }
  };
  for (std::size_t j = 0; j < given.size(); ++j) {
    if (renamed[j]) continue;
    int m = 1;
    bool duplicated = false;
    for (std::size_t k = j + 1; k < given.size(); ++k) {
      if (renamed[k] || given[k] != given[j]) continue;
      duplicated = true;
      renamed[k] = true;
      result[k] = next_free(given[j], m);
      ++m;
    }
    if (duplicated) {
      int zero = 0;
      result[j] = next_free(given[j], zero);
    }
  }
  labels = result;
}

void get_SFAC_index(std::string_view symbol, int& index) {
  const IF::SHELX_Record& s = IF::shelx_record;
  const CD::Crystal_Data& d = CD::crystal_data;
  const std::string wanted = vx::rt::upper(vx::rt::trim(symbol));
  if (wanted.empty()) return;
  const int n = static_cast<int>(d.species.size());
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    const bool in_sfac = k < s.sfac_symbol.size() && vx::rt::upper(vx::rt::trim(s.sfac_symbol[k])) == wanted;
    if (in_sfac || vx::rt::upper(vx::rt::trim(d.species[k].symbol)) == wanted) {
      index = i;
      return;
    }
  }
}

bool read_INS_input_file(std::string_view file_name, std::string_view mode_text, std::string_view kind) {
  const std::string mode = vx::rt::upper(vx::rt::trim(mode_text));
  Tabrix_Debug::trace_routine(std::string("read_INS_input_file (").append(vx::rt::trim(mode_text)).append(")"));
  const bool no_out = mode == "NO_OUT", cell_only = mode == "CELL";
  const bool out = !no_out;
  const std::string name = vx::rt::trim(file_name);
  const auto info = [out](std::string_view text) {
    if (out) write_info(text);
  };

  int n = 0;
  if (Tabrix_Output_Requests::output_requests.Q_peaks) {
    ORVL_Text_Tools::Count_File_Lines(name, n);
  } else {
    ORVL_Text_Tools::Count_File_Lines(name, n, "END");
  }
  if (n <= 0) {
    write_info(" > No lines could be read. Program will be stopped");
    Tabrix_Screen::end_program(1);
  }
  SF::Text_Lines raw(n);
  ORVL_Text_Tools::Read_File_Lines(name, n, raw);
  SF::Text_Lines lines(n);
  for (int i = 1; i <= n; ++i) lines(i) = vx::rt::trim(raw(i).substr(0, std::min(raw(i).size(), Line_Width)));
  const SF::Text_Lines cards = instruction_cards(lines);

  // Everything is read first: a file that gives no cell or no atoms leaves the current structure as it was.
  Read_Result r;
  std::vector<std::array<float, 3>> sizes;
  int position = 1;
  std::string cell_fault;
  if (!read_cell_items(lines, cards, n, position, r, cell_fault)) {
    refuse_file(name, cell_fault);
    return false;
  }
  if (!cell_only) {
    SF::Init_Format_Error();
    const int latt_from = position;
    SF::Read_SHELX_Latt(cards, position, n, r.latt);
    // A code that names no centring is taken as no centring; one that is no number is refused.
    if (!instruction_reads(name, cards, latt_from, n, "latt")) return false;
    vx::rt::Vec<std::string> symm(static_cast<int>(SF::SHELX_Operator_Capacity));
    int symm_count = 0;
    SF::Read_SHELX_Symm(cards, position, n, symm_count, symm);
    for (int k = 1; k <= symm_count; ++k) r.symm.push_back(vx::rt::trim(symm(k)).substr(0, 60));
    // A SYMM line that does not read is refused with its text: the structure would be left without a group.
    for (const std::string& op : r.symm) {
      std::string why;
      if (!SF::SHELX_Operator_Reads(op, why)) {
        refuse_file(name, std::string("SYMM ").append(op).append(": ").append(why).append("."));
        return false;
      }
    }
    vx::rt::FVec<vx::rt::Text<2>, IF::Max_SFAC> symbols;
    vx::rt::FVec<float, IF::Max_SFAC> units{};
    // UNIT is searched from the SFAC line on, as the content reader searches it.
    std::vector<std::string> sfac_items;
    const int sfac_line = instruction_line(cards, position, n, "sfac", sfac_items);
    const int unit_from = sfac_line > 0 ? sfac_line : position;
    SF::Read_SHELX_Content(cards, position, n, r.sfac_count, symbols, units);
    for (std::size_t k = 0; k < IF::Max_SFAC; ++k) {
      r.sfac[k] = vx::rt::trim(symbols(static_cast<int>(k) + 1).view());
      r.unit[k] = units(static_cast<int>(k) + 1);
    }
    // A content beyond any crystal's, or below none, is a wrong UNIT line: the file is not taken with it.
    std::size_t bad_unit = 0;
    for (std::size_t k = IF::Max_SFAC; k >= 1; --k) {
      if (!CD::species_count_fits(r.unit[k - 1]) || r.unit[k - 1] < 0.f) bad_unit = k;
    }
    if (!instruction_reads(name, cards, unit_from, n, "unit", bad_unit)) return false;
    const int fvar_from = position;
    vx::rt::FVec<float, IF::Max_FVAR> fvar{};
    SF::Read_SHELX_Fvar(cards, position, n, r.fvar_count, fvar);
    for (std::size_t k = 0; k < IF::Max_FVAR; ++k) r.fvar[k] = fvar(static_cast<int>(k) + 1);
    // A free variable beyond a real would turn every occupancy coded with it into no number.
    std::size_t bad_fvar = 0;
    for (int k = std::min(r.fvar_count, static_cast<int>(IF::Max_FVAR)); k >= 1; --k) {
      if (!std::isfinite(r.fvar[static_cast<std::size_t>(k - 1)])) bad_fvar = static_cast<std::size_t>(k);
    }
    if (!instruction_reads(name, cards, fvar_from, n, "fvar", bad_fvar)) return false;
    if (SF::Format_Error) {
      // A table too small for its line: what fits is kept, and the user is told.
      write_info("");
      write_info(std::string("  ! ").append(vx::rt::trim(SF::Format_Error_Message.view())).append(" !"));
    }
    r.atoms_first = r.fvar_count > 1 ? position + 1 : position;
    vx::rt::FVec<float, IF::Max_FVAR> free_values{};
    for (int k = 1; k <= static_cast<int>(IF::Max_FVAR); ++k) free_values(k) = r.fvar[static_cast<std::size_t>(k - 1)];
    SF::Text_Lines atom_lines = lines;
    if (Tabrix_Output_Requests::output_requests.Q_peaks) {
      // The Fourier peaks stand behind HKLF and END, which end an atom list: those lines are passed over instead.
      for (int i = r.atoms_first; i <= n; ++i) {
        const std::string word = upper_left(atom_lines(i)).substr(0, 4);
        if (word == "HKLF" || word.substr(0, 3) == "END") atom_lines(i).clear();
      }
    }
    SF::Read_SHELX_Atoms(atom_lines, r.atoms_first, n, r.fvar_count, free_values, symbols, r.metrics, r.atoms);
    if (SF::Format_Error) {
      refuse_file(name, vx::rt::trim(SF::Format_Error_Message.view()).append("."));
      ORVL_Atoms::Release_Atom_List(r.atoms);
      return false;
    }
    if (r.atoms.Atom_Count > static_cast<int>(CD::Max_Atoms)) {
      refuse_file(name, std::string("more than ").append(std::to_string(CD::Max_Atoms)).append(" atoms."));
      ORVL_Atoms::Release_Atom_List(r.atoms);
      return false;
    }
    std::string size_fault;
    if (!read_size_lines(name, sizes, size_fault)) {
      refuse_file(name, size_fault);
      ORVL_Atoms::Release_Atom_List(r.atoms);
      return false;
    }
  }

  // The cell.
  CD::Crystal_Data& d = CD::crystal_data;
  d.job_title = r.title;
  info("");
  info(std::string("  . TITL: ").append(vx::rt::trim(r.title)));
  d.cell_parameters = r.cell;
  d.cell_parameters_esd = r.esd;
  d.cell_defined = d.cell_esd_defined = true;
  Tabrix_Cell::set_cell(r.cell);
  Tabrix_Cell::set_cell_esd(r.esd, true);
  Tabrix_Unit_Cell::Reader_Writes::cell_record.cell_esd_known = true;
  Tabrix_Cell::update_crystal_cell();
  // The volume and everything derived belong to this cell, whatever cell was read before.
  Tabrix_Cell::volume_calculation("no_out");
  d.wavelength = r.wavelength;
  d.wavelength_defined = true;
  V.zerr_z = r.z;
  d.Z_unit = static_cast<float>(r.z);
  d.Z_unit_integer = r.z;
  d.Z_defined = true;
  d.Z_supposed = false;
  info("");
  std::string values = "  . CELL: ", esds(10, ' ');
  for (std::size_t i = 0; i < 6; ++i) {
    values.append(vx::rt::sformat("(f10.4)", r.cell[i]));
    esds.append(vx::rt::sformat("(f10.4)", r.esd[i]));
  }
  info(values);
  info(esds);
  info(std::string("  . WAVE: ").append(vx::rt::sformat("(f10.5)", r.wavelength)));
  info(std::string("  . Z:    ").append(vx::rt::sformat("(i3)", r.z)));
  if (cell_only) {
    IF::Reader_Writes::input_files.cell_from_SHELX_file = true;
    return true;
  }

  // The lattice and the operators.
  IF::SHELX_Record& s = IF::Reader_Writes::shelx_record;
  s.latt = r.latt;
  s.symm_count = static_cast<int>(r.symm.size());
  SHELX_Operators ops;
  ops.text = r.symm;
  if (r.latt > 0) ops.text.emplace_back("-X,-Y,-Z");
  s.centric_text = r.latt > 0 ? "centric" : "acentric";
  const Centring c = centring_of(r.latt);
  for (const std::string& t : c.operators) ops.text.push_back(t);
  if (!c.text.empty()) s.lattice_text = c.text;
  info("");
  if (std::abs(r.latt) == 1) {
    info(std::string("  . LATT: ").append(vx::rt::sformat("(i2)", r.latt)).append(" (").append(s.centric_text).append(" )"));
  } else {
    info(std::string("  . LATT: ").append(vx::rt::sformat("(i2)", r.latt)).append(" (").append(s.centric_text)
             .append(" / ").append(s.lattice_text.empty() ? std::string(")") : vx::rt::trim(s.lattice_text)));
  }
  for (const std::string& t : ops.text) ops.xyz.push_back(operator_parts(t));
  if (!ops.text.empty()) {
    info("");
    info(std::string(" . Number of symmetry operations: ").append(std::to_string(ops.text.size())));
    for (std::size_t k = 0; k < ops.text.size(); ++k) {
      info(vx::rt::sformat("(5X,A,I3,4A)", "#", static_cast<int>(k + 1), ": ", ops.xyz[k][0], ops.xyz[k][1],
                           ops.xyz[k][2]));
    }
  }
  V.shelx_operators = ops;

  // The group the operators generate; P1 has none but the identity.
  CS::Space_Group built;
  std::vector<std::string> generators = ops.text;
  if (generators.empty()) generators.emplace_back("x,y,z");
  CS::Reset_Symmetry_Error();
  CS::Set_SpaceGroup(" ", built, &generators, static_cast<int>(generators.size()), "gen");
  const bool built_ok = !CS::Symmetry_Error && built.Multiplicity > 0;
  std::string group_symbol = built_ok ? vx::rt::trim(built.HM_Symbol.view()) : std::string("Unknown");
  if (group_symbol.empty() && built_ok) group_symbol = "Unknown";
  // A group the settings table does not know is said, and no group is taken: a symbol that names no group would
  // leave every later calculation with the group of the file read before.
  const bool group_known = built_ok && built.Number > 0 && adopt_space_group(built);
  if (!group_known) {
    d.space_group_defined = false;
    d.current_space_group_symbol = "ZZZ";
    Tabrix_Space_Group::forget_current_space_group();
  }
  info("");
  info(std::string("     >> SPACE GROUP : ").append(group_known ? vx::rt::trim(d.current_space_group_symbol)
                                                               : group_symbol));
  if (!built_ok && out) write_info(std::string("     >> ").append(vx::rt::trim(CS::Symmetry_Error_Message.view())));

  // Scattering factors, content and free variables.
  s.sfac_count = r.sfac_count;
  s.sfac_symbol = r.sfac;
  s.unit = r.unit;
  s.fvar_count = r.fvar_count;
  s.fvar = r.fvar;
  d.SFAC_defined = true;
  const std::string nsfac = std::to_string(r.sfac_count);
  s.sfac_format = std::string("(a,").append(nsfac).append("(2x,a))");
  s.unit_format = std::string("(a,").append(nsfac).append("F6.1)");
  {
    std::string sfac_line = "  . SFAC: ", unit_line = "  . UNIT: ", fvar_line = " . FVAR:";
    for (int k = 0; k < r.sfac_count; ++k) {
      sfac_line.append("  ").append(vx::rt::fit(r.sfac[static_cast<std::size_t>(k)], 2));
      unit_line.append(vx::rt::sformat("(F6.1)", r.unit[static_cast<std::size_t>(k)]));
    }
    for (int k = 0; k < r.fvar_count; ++k) {
      fvar_line.append(" ").append(vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(f10.5)", r.fvar[static_cast<std::size_t>(k)]))));
    }
    info("");
    info(sfac_line);
    info(unit_line);
    info("");
    info(fvar_line);
  }

  // The atoms.
  write_info("");
  const CS::Space_Group& g = Tabrix_Space_Group::current_space_group;
  std::vector<CD::Atom> atoms;
  std::vector<std::string> labels;
  for (int j = 1; j <= r.atoms.Atom_Count; ++j) {
    ORVL_Atoms::Atom_Record& a = r.atoms.Atoms(j);
    CD::Atom t;
    t.label = vx::rt::trim(a.Label.view()).substr(0, 8);
    t.type = vx::rt::trim(a.Chemical_Symbol.view());
    for (int k = 1; k <= 3; ++k) t.coord[static_cast<std::size_t>(k - 1)] = a.Position(k);
    const float occ_crys = a.Occupancy;
    float occ = occ_crys;
    int mult = a.Multiplicity;
    if (group_known && g.Multiplicity > 0) {
      mult = CS::Position_Multiplicity(a.Position, g);
      a.Multiplicity = mult;
      // The file's occupancy counts the site's share of the general position: an atom on an inversion centre
      // of P 21/c with sof 0.5 fills its site.
      if (mult > 0) occ = occ_crys * static_cast<float>(g.Multiplicity / mult);
      t.occ_factor = static_cast<float>(mult) / static_cast<float>(g.Multiplicity);
    } else {
      t.occ_factor = occ_crys;
    }
    t.occupancy = occ;
    t.multiplicity = mult;
    t.aniso = vx::rt::trim(a.Thermal_Kind.view()) == "aniso";
    const float U = a.U_Equiv;
    const float B = B_From_U * U;
    t.Biso = B < 0.f ? 1.f : B;
    if (t.aniso) {
      for (int k = 1; k <= 6; ++k) t.Uaniso[static_cast<std::size_t>(k - 1)] = a.Displacement_Tensor(k);
    }
    info(vx::rt::sformat("(2X,I3,2(1X,A4),5F10.5,I4,F10.5,6F10.5)", j, vx::rt::fit(t.label, 4), vx::rt::fit(t.type, 4),
                         t.coord[0], t.coord[1], t.coord[2], occ_crys, U, mult, occ, t.Uaniso[0], t.Uaniso[1],
                         t.Uaniso[2], t.Uaniso[3], t.Uaniso[4], t.Uaniso[5]));
    atoms.push_back(t);
    labels.push_back(vx::rt::trim(a.Label.view()));
  }
  d.atoms = atoms;
  ORVL_Atoms::Release_Atom_List(V.current_atom_list);
  if (no_out) {
    make_unique_SHELX_labels(labels);
    for (int j = 1; j <= r.atoms.Atom_Count; ++j) r.atoms.Atoms(j).Label = labels[static_cast<std::size_t>(j - 1)];
    V.current_atom_list = r.atoms;
  }
  ORVL_Atoms::Release_Atom_List(r.atoms);

  // The cell content.
  d.species.clear();
  for (int k = 0; k < r.sfac_count; ++k) {
    CD::Species sp;
    sp.symbol = vx::rt::upper(r.sfac[static_cast<std::size_t>(k)]);
    sp.cell_content = r.unit[static_cast<std::size_t>(k)];
    d.species.push_back(sp);
  }
  d.CHEM_defined = d.CONT_defined = false;
  Tabrix_Chemistry::atomic_identification();
  Tabrix_Argument_Parsers::set_cell_content_string();
  Tabrix_Chemistry::molecular_weight();
  Tabrix_Chemistry::density_calculation();

  take_sizes(sizes, out);
  IF::note_structure_file(name, kind);
  return true;
}

}  // namespace Tabrix_SHELX_Reader
