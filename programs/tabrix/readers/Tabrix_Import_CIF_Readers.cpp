// Takes the experiment's values from a diffractometer's import.cif, so the archive can be completed from them.
#include "readers/Tabrix_Import_CIF_Readers.hpp"

#include <cmath>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "help/Tabrix_CIF_Output_readers.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Request_Helpers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_readers.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_readers.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_CIF_Output::Reader_Writes {
static auto& CIF_cell_texts = Archive_Texts_Access::values().CIF_cell_texts;
static auto& crystal_description = Archive_Texts_Access::values().crystal_description;
static auto& crystal_colour = Archive_Texts_Access::values().crystal_colour;
}  // namespace Tabrix_CIF_Output::Reader_Writes
namespace Tabrix_Crystal_Data::Reader_Writes {
static auto& crystal_data = Reader_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Reader_Writes
namespace Tabrix_Settings::Reader_Writes {
static auto& device = Reader_Access::device();
}  // namespace Tabrix_Settings::Reader_Writes

struct Tabrix_Import_CIF_Readers::Import_CIF_Readers_Access {
  static constexpr Import_CIF_Readers_Variables& Values = Import_CIF_Readers_Store::Values;
};

namespace {
auto& V = Tabrix_Import_CIF_Readers::Import_CIF_Readers_Access::Values;
}  // namespace

namespace Tabrix_Import_CIF_Readers {

namespace {

using Tabrix_Screen::write_info;
using Tabrix_Request_Helpers::framed;
using Tabrix_Debug::trace_routine;

// The noreturn mark holds because end_program ends the run, so callers write nothing after a call:
// a failed read never goes on to use the line or value it should have filled.
[[noreturn]] void framed_stop(std::string_view text) {
  framed(text);
  Tabrix_Screen::end_program(1);
}

// One record cut at n characters, as the readers take them.
vx::rt::IoStatus next_line(int unit, std::string& line, std::size_t n = 256) {
  vx::rt::IoStatus st = vx::rt::read_line(unit, line);
  // Only a longer line is cut; a shorter one is not padded, so callers must test the size before
  // they index. The status returned is that of the whole read, whatever was cut.
  if (line.size() > n) line.resize(n);
  return st;
}

std::string left(std::string_view s) { return vx::rt::trim(vx::rt::adjustl(s)); }

// The text after the item, left-adjusted, without one leading and one trailing apostrophe.
std::string value_after(std::string_view line, std::string_view item) {
  // The min keeps substr within the line when the line is shorter than the item, where it would
  // otherwise throw; the value is then empty.
  std::string v = left(line.substr(std::min(line.size(), item.size())));
  // Both kinds of quotation mark count, and each end is tested by itself, so a mark without its
  // partner goes too. Emptiness is tested again before back(), because a value of one single mark
  // is already empty by then.
  if (!v.empty() && (v.front() == '\'' || v.front() == '"')) v.erase(0, 1);
  if (!v.empty() && (v.back() == '\'' || v.back() == '"')) v.pop_back();
  return v;
}

// x is written only after the read succeeded and the number proved finite. Callers can therefore
// pass their final target directly and keep its former value when the text is no number.
bool read_real(std::string_view text, float& x) {
  float v = 0.f;
  if (!vx::rt::read_list_from(text, v).ok() || !std::isfinite(v)) return false;
  x = v;
  return true;
}

// The words of a line, a quoted part one word without its quotes.
std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    if (line[i] == '\'' || line[i] == '"') {
      const char q = line[i++];
      // A quoted word ends at the next mark of the same kind, so an apostrophe may stand inside
      // double quotes. Without a closing mark the rest of the line becomes the word. For example,
      // 'P 21/c' after an item name gives the single word P 21/c, blank included.
      const std::size_t e = line.find(q, i);
      w.emplace_back(line.substr(i, e == std::string_view::npos ? std::string_view::npos : e - i));
      i = e == std::string_view::npos ? line.size() : e + 1;
    } else {
      const std::size_t s = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      w.emplace_back(line.substr(s, i - s));
    }
  }
  return w;
}

}  // namespace

bool item_at(std::string_view line, std::string_view item) {
  // A line shorter than the item fails here, since substr then gives a shorter text. That makes
  // the index in the next test valid: the line is either exactly the item or has at least one
  // character more.
  if (line.substr(0, item.size()) != item) return false;
  return line.size() == item.size() || line[item.size()] == ' ' || line[item.size()] == '\t';
}

// Unlike the other readers of this file, this one does not rewind, so the caller's position on the
// unit decides which wavelength item is met first. Reaching the end or a failed read there gives a
// message and leaves the wavelength as it was.
void GET_WAVELENGTH_FROM_CIF_FILE(int unit, float& wavelength) {
  trace_routine("GET_WAVELENGTH_FROM_CIF_FILE");
  std::string line;
  for (;;) {
    const vx::rt::IoStatus st = next_line(unit, line);
    if (st.end_of_file()) {
      framed("  ... No wavelength in the import.cif file !!");
      return;
    }
    if (!st.ok()) {
      framed("  ... Problem reading wavelength value in import.cif file !!");
      return;
    }
    const std::string l = left(line);
    std::string_view item;
    for (std::string_view it : {"_diffrn_radiation_wavelength", "_cell_measurement_wavelength"}) {
      // The whole-token test matters here: "_diffrn_radiation_wavelength_id" begins with the first
      // item but goes on with an underscore, so it is not taken for the wavelength itself.
      if (item_at(l, it)) item = it;
    }
    if (item.empty()) continue;
    float x = 0.f;
    // Three cases part here: a number above 0.01 is the result, a smaller number sends the search
    // on to the next item, and text that is no number is taken as the sign of a loop heading.
    if (read_real(l.substr(item.size()), x)) {
      if (x > 0.01f) {
        wavelength = x;
        return;
      }
      continue;
    }
    // The item heads a loop: the value is the first number of its first row.
    if (!next_line(unit, line).ok()) framed_stop(" ... Problem reading wavelength !!");
    // In a loop the id heading may stand between the wavelength heading and the first row, and one
    // more line is then read to pass it. With the row "0.71073 1" the first number, 0.71073,
    // becomes the wavelength; a row that does not read leaves it unchanged.
    if (item_at(left(line), "_diffrn_radiation_wavelength_id") && !next_line(unit, line).ok()) {
      framed_stop(" ... Problem reading import.cif file !!");
    }
    if (read_real(line, x)) wavelength = x;
    return;
  }
}

bool GET_CELL_PARAM(std::string_view text, float& value, float& esd) {
  const std::size_t p = text.find('(');
  if (p == std::string_view::npos) return read_real(text, value);
  // The value is stored before the esd is looked at, so a bracket whose content is no number still
  // returns true, with the value set and the esd as it was.
  if (!read_real(text.substr(0, p), value)) return false;
  const std::size_t q = text.find(')', p);
  float s = 0.f;
  if (!read_real(text.substr(p + 1, q == std::string_view::npos ? std::string_view::npos : q - p - 1), s)) return true;
  // The esd counts in units of the value's last decimal, so it is scaled by the digits between the
  // point and the bracket. In 10.1234(5) the point is at 2 and the bracket at 7, which gives 7 - 2
  // - 1 = 4 and 5 * 10^-4. Without a point before the bracket the number is used as it stands:
  // 90(2) gives 2.
  const std::size_t d = text.find('.');
  if (d != std::string_view::npos && d < p) {
    esd = s * std::pow(10.f, -static_cast<float>(p - d - 1));
  } else {
    esd = s;
  }
  return true;
}

void GET_CELL_PARAMETERS_FROM_CIF_FILE(int unit, std::array<float, 6>& cell, std::array<float, 6>& esd) {
  trace_routine("GET_CELL_PARAMETERS_FROM_CIF_FILE");
  static constexpr std::array<std::string_view, 6> items = {"_cell_length_a", "_cell_length_b", "_cell_length_c",
                                                            "_cell_angle_alpha", "_cell_angle_beta",
                                                            "_cell_angle_gamma"};
  static constexpr std::array<std::string_view, 6> names = {"a", "b", "c", "alpha", "beta", "gamma"};
  // The six items may come in any order, and reading stops as soon as the last of them is met.
  // Until then a repeated item replaces the value, esd and text taken earlier.
  std::array<bool, 6> found{};
  vx::rt::rewind(unit);
  std::string line;
  while (!(found[0] && found[1] && found[2] && found[3] && found[4] && found[5])) {
    const vx::rt::IoStatus st = next_line(unit, line);
    if (st.end_of_file()) framed_stop(" ... No cell parameters in the import.cif file !!");
    if (!st.ok()) framed_stop(" ... Problem reading import.cif file !!");
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!item_at(line, items[i])) continue;
      const std::string value = line.size() > items[i].size() + 2 ? line.substr(items[i].size() + 2, 64) : "";
      trace_routine(std::string("GET_CELL_PARAM (").append(names[i]).append(")"));
      float v = 0.f;
      // A value that does not read leaves the item unmet, as a file without it.
      if (!GET_CELL_PARAM(left(value), v, esd[i])) break;
      // The number, its archive text and the found flag are set together, and only after the value
      // has been read, so a text is never stored for a value that failed.
      cell[i] = v;
      Tabrix_CIF_Output::Reader_Writes::CIF_cell_texts[i] = left(value);
      found[i] = true;
      break;
    }
  }
}

void GET_UB_MATRIX_FROM_CIF_FILE(int unit, vx::rt::M3<float>& UB, bool& known) {
  trace_routine("GET_UB_MATRIX_FROM_CIF_FILE");
  known = false;
  vx::rt::rewind(unit);
  std::string line;
  while (next_line(unit, line).ok()) {
    static constexpr std::string_view stem = "_diffrn_orient_matrix_UB_";
    // The length test guarantees the two index characters that the next line reads.
    if (line.substr(0, stem.size()) != stem || line.size() < stem.size() + 2) continue;
    // The characters after the stem are the row and the column, counted from 1: an item ending in
    // 12 fills UB(1, 2). A character that is no digit falls outside 1 to 3 and the line is passed
    // over, as is one with further characters directly after the two digits.
    const int i = line[stem.size()] - '0', j = line[stem.size() + 1] - '0';
    if (i < 1 || i > 3 || j < 1 || j > 3 || !item_at(line, line.substr(0, stem.size() + 2))) continue;
    float x = 0.f;
    if (read_real(line.substr(stem.size() + 2), x)) UB(i, j) = x;
    // The search ends at element 33, so the other eight must stand before it in the file. A file
    // without that item leaves known false, even if some elements of UB have been filled.
    if (i == 3 && j == 3) {
      known = true;
      return;
    }
  }
}

void GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(int unit, std::string& system) {
  trace_routine("GET_CRYSTAL_SYSTEM_FROM_CIF_FILE");
  vx::rt::rewind(unit);
  std::string line;
  for (;;) {
    const vx::rt::IoStatus st = next_line(unit, line);
    if (st.end_of_file()) {
      framed(" ... No crystal system in the import.cif file !!");
      return;
    }
    if (!st.ok()) {
      framed(" ... Problem reading crystal system in import.cif file !!");
      return;
    }
    if (item_at(left(line), "_symmetry_cell_setting")) break;
  }
  const std::vector<std::string> w = words_of(left(line));
  // The value must stand on the item's own line; otherwise a message is given and system keeps
  // what it held.
  if (w.size() < 2) {
    framed(" ... Problem reading crystal_system !!");
    return;
  }
  const std::string word = vx::rt::lower(w[1]);
  static const std::array<std::pair<std::string_view, std::string_view>, 7> table = {{{"triclinic", "TRIC"},
                                                                                       {"monoclinic", "MONO"},
                                                                                       {"orthorhombic", "ORTHO"},
                                                                                       {"tetragonal", "TETRA"},
                                                                                       {"trigonal", "TRIG"},
                                                                                       {"hexagonal", "HEXA"},
                                                                                       {"cubic", "CUB"}}};
  for (const auto& [begin, text] : table) {
    // Only the beginning of the lower-case word is compared, so "Monoclinic" gives MONO. No entry
    // begins with another, so their order does not matter. A word that matches none, such as "?",
    // leaves system unchanged and gives no message.
    if (word.substr(0, begin.size()) == begin) {
      system = std::string(text);
      return;
    }
  }
}

// A single pass to the end of the file takes the items in whatever order they come. An item that
// is absent keeps its former setting, and one that is repeated ends with its last value.
void GET_CIF_PARAMETERS_FROM_CIF_FILE(int unit) {
  trace_routine("GET_CIF_PARAMETERS_FROM_CIF_FILE");
  vx::rt::rewind(unit);
  Tabrix_Settings::Device_Settings& dev = Tabrix_Settings::Reader_Writes::device;
  Tabrix_Crystal_Data::Crystal_Data& cd = Tabrix_Crystal_Data::Reader_Writes::crystal_data;
  std::string line;
  // A question mark, the CIF sign for an unknown value, leaves the target alone. Anything else
  // that is not a number ends the program, with the item named in the message.
  auto real_or_stop = [](const std::string& v, std::string_view item, float& target) {
    if (v.substr(0, 1) == "?") return;
    if (!read_real(v, target)) {
      write_info(std::string(" Error reading '").append(item).append("' string value !"));
      Tabrix_Screen::end_program(1);
    }
  };
  for (;;) {
    const vx::rt::IoStatus st = next_line(unit, line);
    if (st.end_of_file()) return;
    if (!st.ok()) framed_stop(" ... Problem reading import.cif file !!");
    // The line is not left-adjusted here, so an item counts only when it starts in the first
    // column.
    auto is = [&](std::string_view item) { return item_at(line, item); };
    if (is("_chemical_formula_sum")) {
      const std::string v = value_after(line, "_chemical_formula_sum");
      if (!v.empty() && v.front() != '?') {
        const int n = Tabrix_Screen::count_words(v);
        // The flag is only ever raised here: an unknown or undecodable formula leaves an earlier
        // definition in force.
        if (Tabrix_Argument_Parsers::decode_chem_string(v, n, "_chemical_formula_sum")) cd.CHEM_defined = true;
      }
    } else if (is("_cell_measurement_temperature")) {
      dev.cell_measurement_temperature = value_after(line, "_cell_measurement_temperature");
    } else if (is("_cell_measurement_reflns_used")) {
      const std::string v = value_after(line, "_cell_measurement_reflns_used");
      if (v.substr(0, 1) != "?") {
        int n = 0;
        if (!vx::rt::read_list_from(v, n).ok()) {
          write_info(" Error reading '_cell_measurement_reflns_used' string value !");
          Tabrix_Screen::end_program(1);
        }
        dev.cell_measurement_reflns_used = n;
      }
    } else if (is("_cell_measurement_theta_min")) {
      real_or_stop(value_after(line, "_cell_measurement_theta_min"), "_cell_measurement_theta_min",
                   dev.cell_measurement_theta_min);
    } else if (is("_cell_measurement_theta_max")) {
      real_or_stop(value_after(line, "_cell_measurement_theta_max"), "_cell_measurement_theta_max",
                   dev.cell_measurement_theta_max);
    } else if (is("_diffrn_radiation_probe")) {
      // Text items are stored as they come, so a "?" in the file becomes the stored text, unlike
      // the numeric items, which skip it.
      dev.texts[Tabrix_Settings::RADIATION_probe] = value_after(line, "_diffrn_radiation_probe");
    } else if (is("_diffrn_radiation_monochromator")) {
      dev.texts[Tabrix_Settings::RADIATION_monochromator] = value_after(line, "_diffrn_radiation_monochromator");
    } else if (is("_diffrn_radiation_source")) {
      dev.texts[Tabrix_Settings::RADIATION_source] = value_after(line, "_diffrn_radiation_source");
    } else if (is("_exptl_crystal_description")) {
      Tabrix_CIF_Output::Reader_Writes::crystal_description = value_after(line, "_exptl_crystal_description").substr(0, 32);
    } else if (is("_exptl_crystal_colour")) {
      Tabrix_CIF_Output::Reader_Writes::crystal_colour = value_after(line, "_exptl_crystal_colour").substr(0, 32);
    } else if (is("_exptl_crystal_size_max")) {
      // The sizes are kept in ascending order: min in element 0, mid in 1 and max in 2.
      real_or_stop(value_after(line, "_exptl_crystal_size_max"), "_exptl_crystal_size_max", cd.crystal_size[2]);
    } else if (is("_exptl_crystal_size_mid")) {
      real_or_stop(value_after(line, "_exptl_crystal_size_mid"), "_exptl_crystal_size_mid", cd.crystal_size[1]);
    } else if (is("_exptl_crystal_size_min")) {
      real_or_stop(value_after(line, "_exptl_crystal_size_min"), "_exptl_crystal_size_min", cd.crystal_size[0]);
      cd.size_defined = true;
    }
  }
}

void GET_H_M_FROM_CIF_FILE(int unit, std::string& symbol) {
  trace_routine("GET_H_M_FROM_CIF_FILE");
  // Set before the search, so every return without a symbol leaves "?" and not the caller's
  // earlier text.
  symbol = '?';
  vx::rt::rewind(unit);
  std::string line;
  for (;;) {
    const vx::rt::IoStatus st = next_line(unit, line);
    if (st.end_of_file()) {
      framed(" ... No Hermann Mauguin space group in the import.cif file !!");
      return;
    }
    if (!st.ok()) return;
    if (item_at(left(line), "_symmetry_space_group_name_H-M")) break;
  }
  const std::vector<std::string> w = words_of(left(line));
  // The splitting keeps a quoted symbol with its blanks as one word, while an unquoted one ends at
  // its first blank.
  if (w.size() >= 2) symbol = left(w[1]).substr(0, 32);
}

// The first reflection row can be recognised only by reading it, which moves the unit past it. The
// lines before it are therefore counted, and the file is rewound and read again by that count.
void READ_LINES_BEFORE_HKL(int unit, bool& dir_cos) {
  trace_routine("READ_LINES_BEFORE_HKL");
  dir_cos = false;
  vx::rt::rewind(unit);
  std::string line;
  long count = 0;
  bool header = false;
  while (next_line(unit, line, 128).ok()) {
    ++count;
    if (item_at(line, "_refln_F_squared_sigma")) {
      header = true;
      break;
    }
  }
  if (header) {
    while (next_line(unit, line, 128).ok()) {
      if (line.substr(0, 1) != "_") break;
      ++count;
      const std::string t = vx::rt::trim(line);
      if (t == "_refln_nonius_diffracted_cos_cstar" || t == "_nonius_refln_diffracted_cos_cstar") dir_cos = true;
    }
  }
  vx::rt::rewind(unit);
  // Without the sigma item count covers all lines that could be read, and the unit is left behind
  // the last of them.
  for (long i = 0; i < count; ++i) next_line(unit, line, 128);
}

void set_space_group_HM_text(std::string_view symbol) { V.space_group_HM_text = symbol; }

}  // namespace Tabrix_Import_CIF_Readers
