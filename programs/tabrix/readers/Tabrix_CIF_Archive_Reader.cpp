// Takes an input CIF's experimental items once, so the archive and the report reuse them.
#include "readers/Tabrix_CIF_Archive_Reader.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "geometry/Tabrix_Crystal_Volume.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Blocks_readers.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "help/Tabrix_CIF_Output_readers.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_CIF_Archive_Fields_readers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_readers.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_readers.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "model/Tabrix_Unit_Cell_readers.hpp"
#include "readers/Tabrix_Import_CIF_Readers.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_Input_Files_readers.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_CIF_Archive_Fields::Archive_Writes {
// This name and those in the namespaces below are references, so an assignment changes the shared
// object itself. Declared without the ampersand they would be private copies, and what is read
// here would stay in this file.
static auto& CIF_archive_fields = Archive_Reader_Access::CIF_archive_fields();
}  // namespace Tabrix_CIF_Archive_Fields::Archive_Writes
namespace Tabrix_CIF_Blocks::Reader_Writes {
static auto& CIF_block_values = CIF_Blocks_Access::values().CIF_block_values;
}  // namespace Tabrix_CIF_Blocks::Reader_Writes
namespace Tabrix_CIF_Output::Reader_Writes {
static auto& CIF_cell_texts = Archive_Texts_Access::values().CIF_cell_texts;
static auto& CIF_volume_text = Archive_Texts_Access::values().CIF_volume_text;
static auto& CIF_Z_text = Archive_Texts_Access::values().CIF_Z_text;
static auto& crystal_description = Archive_Texts_Access::values().crystal_description;
static auto& crystal_colour = Archive_Texts_Access::values().crystal_colour;
static auto& create_archive_run = Archive_Texts_Access::values().create_archive_run;
}  // namespace Tabrix_CIF_Output::Reader_Writes
namespace Tabrix_Crystal_Data::Reader_Writes {
static auto& crystal_data = Reader_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Reader_Writes
namespace Tabrix_Input_Files::Reader_Writes {
static auto& input_files = Input_Files_Access::values().input_files;
}  // namespace Tabrix_Input_Files::Reader_Writes
namespace Tabrix_Settings::Reader_Writes {
static auto& device = Reader_Access::device();
}  // namespace Tabrix_Settings::Reader_Writes
namespace Tabrix_Unit_Cell::Reader_Writes {
static auto& cell_record = Reader_Access::cell_record();
}  // namespace Tabrix_Unit_Cell::Reader_Writes

// Opens the reader's stored variables to this file through one reference; V below is the short
// name for it.
struct Tabrix_CIF_Archive_Reader::CIF_Archive_Reader_Access {
  static constexpr CIF_Archive_Reader_Variables& Values = CIF_Archive_Reader_Store::Values;
};

namespace {
auto& V = Tabrix_CIF_Archive_Reader::CIF_Archive_Reader_Access::Values;
}  // namespace

namespace AF = Tabrix_CIF_Archive_Fields::Archive_Writes;

namespace Tabrix_CIF_Archive_Reader {

namespace {

namespace CL = Tabrix_CIF_Loops;
using CL::CIF_Lines;

// Space and tab are the blanks for splitting words here; any other control character counts as
// part of a word.
bool blank_char(char c) { return c == ' ' || c == '\t'; }
// Declared ahead because Reader calls it, while its body stands further down in the same unnamed
// namespace.
bool find_item(const CIF_Lines& lines, std::string_view item, std::string& value, std::size_t& value_line);

// A line made of blanks alone gives an empty string, so callers must test before they use front().
std::string left(const std::string& s) {
  std::size_t p = 0;
  while (p < s.size() && blank_char(s[p])) ++p;
  return s.substr(p);
}

// A question mark is CIF's sign for an unknown value, so it may be overwritten like an empty text.
// A single point is not treated that way and blocks a later value.
bool unset(const std::string& text) { return vx::rt::trim(text) == "?" || vx::rt::trim(text).empty(); }

std::string cut(std::string_view text, std::size_t width) { return std::string(text.substr(0, std::min(width, text.size()))); }

// The first word: ended by a blank, a comma or a slash, its surrounding quotes removed.
std::string first_word(std::string_view value) {
  std::string v = vx::rt::trim(vx::rt::adjustl(value));
  std::size_t e = 0;
  while (e < v.size() && !blank_char(v[e]) && v[e] != ',' && v[e] != '/') ++e;
  // The word is cut before the quotes are looked at, so a quoted phrase loses its partner: 'dark
  // red' is cut to 'dark, and the branch for a lone opening quote then leaves dark. A quoted
  // single word such as '0.71073' loses both quotes at once.
  std::string w = v.substr(0, e);
  if (w.size() >= 2 && (w.front() == '\'' || w.front() == '"') && w.back() == w.front()) {
    w = w.substr(1, w.size() - 2);
  } else if (!w.empty() && (w.front() == '\'' || w.front() == '"')) {
    w.erase(0, 1);
  }
  return w;
}

// The first word read as a number; its standard deviation in parentheses is not part of it.
bool number_of(std::string_view value, float& v) {
  std::string w = first_word(value);
  // Without a parenthesis find gives npos, and the min then keeps the whole word. 10.234(5)
  // becomes 10.234.
  w = w.substr(0, std::min(w.size(), w.find('(')));
  if (w.empty()) return false;
  // strtof sets errno on a range error but does not clear it on success, so an old value would
  // make a good number fail.
  errno = 0;
  char* end = nullptr;
  const float x = std::strtof(w.c_str(), &end);
  // The whole word must be a number: 1.5x is refused, and so are nan, inf and a value out of
  // range. v is written after this test, so a refused text leaves the caller's number as it was.
  if (end == w.c_str() || *end != '\0' || errno != 0 || !std::isfinite(x)) return false;
  v = x;
  return true;
}

// Binds one file's lines to the search and holds the last value found. Each take overwrites value
// and value_line, so they must be used before the next one. lines is a reference, and the vector
// has to outlive the reader.
struct Reader {
  const CIF_Lines& lines;
  std::string file_name;
  std::string value;

  std::size_t value_line = 0;  // where the value was found, counted from 0

  // The item's value when found, with its echo line.
  bool take(std::string_view item) {
    if (!take_quiet(item)) return false;
    if (V.item_echo) write_extracted_item_line(item, file_name, value);
    return true;
  }
  bool take_quiet(std::string_view item) {
    value.clear();
    return find_item(lines, item, value, value_line);
  }
  void text_unset(std::string_view item, std::string& target, std::size_t width = 256) {
    // The target is tested first, so a value already held wins over the file, and then there is
    // neither a search nor an echo line.
    if (unset(target) && take(item)) target = cut(value, width);
  }
  void text_always(std::string_view item, std::string& target, std::size_t width = 256) {
    // Here the file wins: a found value replaces the one held, and a missing or unknown item
    // leaves it alone.
    if (take(item)) target = cut(value, width);
  }
  void word_unset(std::string_view item, std::string& target) {
    if (unset(target) && take(item)) target = first_word(value);
  }
  void number_unset(std::string_view item, float& target) {
    float v = 0.f;
    // A negative number means not set yet, so zero counts as a known value. Text that cannot be
    // read as a number leaves the target negative, and it stays open for a later file.
    if (target < 0.f && take(item) && number_of(value, v)) target = v;
  }
};

// Reads what is wanted from any input CIF: wavelength, crystal look and size, Z, formula, weight
// and cell. Z comes before the formula because the formula step works Z out from the sites when
// the file gave none.
void read_first_table(Reader& r) {
  namespace CD = Tabrix_Crystal_Data::Reader_Writes;
  CD::Crystal_Data& d = CD::crystal_data;
  Tabrix_Settings::Device_Settings& dev = Tabrix_Settings::Reader_Writes::device;
  float v = 0.f;
  if (r.take("_diffrn_radiation_wavelength") && number_of(r.value, v)) {
    d.wavelength_defined = true;
    d.wavelength = v;
    dev.cell_measurement_wavelength = v;
    // Called after the wavelength is stored: it takes no argument, so it can work only from the
    // shared settings.
    Tabrix_Argument_Parsers::incident_beam();
  }
  r.text_unset("_exptl_crystal_description", Tabrix_CIF_Output::Reader_Writes::crystal_description, 32);
  r.text_unset("_exptl_crystal_colour", Tabrix_CIF_Output::Reader_Writes::crystal_colour, 32);

  const std::array<const char*, 3> size_items = {"_exptl_crystal_size_max", "_exptl_crystal_size_mid",
                                                 "_exptl_crystal_size_min"};
  // Each size is looked for only when the one before it was found; the three found make the size known.
  bool found = true, size_max_found = false;
  for (std::size_t i = 0; i < 3 && found; ++i) {
    found = r.take(size_items[i]);
    if (i == 0) size_max_found = found;
    if (found && number_of(r.value, v)) {
      d.crystal_size[i] = v;
      Tabrix_Crystal_Size::set_sorted_size(i, v);
    }
    if (found && i == 2) d.size_defined = true;
  }
  // Done after the loop, when the sizes read from the file are all stored.
  if (size_max_found && d.size_defined) Tabrix_Crystal_Volume::crystal_volume_calculation("no_out");
  // Three sizes of practically zero are no size, whatever the loop decided: 0, 0, 0 in the file
  // ends up undefined. One real dimension is enough to keep the mark.
  if (std::all_of(d.crystal_size.begin(), d.crystal_size.end(), [](float s) { return s < 1.0e-6f; })) {
    d.size_defined = false;
  }

  // Z is a positive whole number: 10, 12 and 16 formula units are as good as 4.
  const bool Z_given =
      r.take("_cell_formula_units_Z") && number_of(r.value, v) && v >= 1.f && v < 1.0e6f && v == std::floor(v);
  // A Z from the file is a fact and not an assumption, so Z_supposed is cleared. A text such as
  // 4.5 or 0 fails the test above and leaves the earlier Z in place.
  if (Z_given) {
    d.Z_unit = v;
    d.Z_defined = true;
    d.Z_supposed = false;
    Tabrix_CIF_Output::Reader_Writes::CIF_Z_text = r.value;
  }

  const bool formula = r.take("_chemical_formula_sum");
  std::string f = r.value;
  // The quotes go before the words are counted, so 'C12 H10 O2' is decoded as three words with no
  // quote stuck to the first or last element. After a failed search the text may be empty or a
  // question mark, which the next condition turns away.
  f.erase(std::remove(f.begin(), f.end(), '\''), f.end());
  f = vx::rt::trim(vx::rt::adjustl(f));
  if (formula && !f.empty() && f.front() != '?') {
    const int n = Tabrix_Screen::count_words(f);
    if (Tabrix_Argument_Parsers::decode_chem_string(f, n, "_chemical_formula_sum")) d.CHEM_defined = true;
    // The formula text is kept even when it could not be decoded, while CHEM_defined is set by a
    // successful decoding alone.
    d.molecule_formula = cut(f, 64);
    // Without the item, Z is what the sites of the file hold of the formula; where they do not tell, the Z kept
    // for the files written from it (one formula unit, or the one known before) gives no density.
    if (!Z_given && d.CHEM_defined) {
      float Z = 0.f;
      d.Z_supposed = !Tabrix_Chemistry::Z_from_sites(Z);
      if (!d.Z_supposed) {
        d.Z_unit = Z;
        d.Z_defined = true;
        // The contents must follow the new Z: with Z = 4 and 12 carbon atoms in the formula, the
        // cell holds 48. The content string is made after this loop so that it can show the new
        // numbers.
        for (CD::Species& s : d.species) s.cell_content = Z * s.formula_count;
        Tabrix_Argument_Parsers::set_cell_content_string();
      }
    }
  }
  // Runs whether or not this file gave a Z, so the integer agrees with the Z now held. The cast
  // drops any fraction; a Z taken from the item is whole and below a million, so it loses nothing.
  d.Z_unit_integer = static_cast<int>(d.Z_unit);
  Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& a = AF::CIF_archive_fields;
  r.text_unset("_chemical_formula_weight", a.formula_weight);
  // The radiation wavelength was put here above as a stand-by; the cell measurement's own item
  // replaces it when the file has one.
  if (r.take("_cell_measurement_wavelength") && number_of(r.value, v)) dev.cell_measurement_wavelength = v;
  const std::array<const char*, 6> cell_items = {"_cell_length_a",   "_cell_length_b",   "_cell_length_c",
                                                 "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  // The cell lengths and angles are kept as text, so a standard deviation such as the (5) in
  // 10.234(5) survives with its digits.
  for (std::size_t i = 0; i < 6; ++i) r.text_unset(cell_items[i], Tabrix_CIF_Output::Reader_Writes::CIF_cell_texts[i]);
  const bool volume_unset = unset(Tabrix_CIF_Output::Reader_Writes::CIF_volume_text);
  if (volume_unset && r.take("_cell_volume")) {
    Tabrix_CIF_Output::Reader_Writes::CIF_volume_text = r.value;
    const std::size_t open = r.value.find('('), close = r.value.find(')');
    float volume = 0.f, esd = 0.f;
    // The numeric volume is changed just when the text carries a standard deviation: 1234.5(6)
    // sets both the volume and its esd, while 1234.5 is kept as text alone. first_word leaves the
    // parentheses in place for GET_CELL_PARAM.
    if (open != std::string::npos && close != std::string::npos && open < close &&
        Tabrix_Import_CIF_Readers::GET_CELL_PARAM(first_word(r.value), volume, esd)) {
      Tabrix_Unit_Cell::Reader_Writes::cell_record.cell.volume = volume;
      Tabrix_Unit_Cell::Reader_Writes::cell_record.cell.volume_esd = esd;
    }
  }
}

// Reads the items that the archive needs beyond the first table: measurement, data collection,
// refinement and checksums. Most targets keep a value they already have, so the order of two calls
// on one target decides which item wins.
void read_second_table(Reader& r) {
  Tabrix_Settings::Device_Settings& dev = Tabrix_Settings::Reader_Writes::device;
  Tabrix_CIF_Blocks::CIF_Block_Values& b = Tabrix_CIF_Blocks::Reader_Writes::CIF_block_values;
  Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& a = AF::CIF_archive_fields;
  r.text_unset("_exptl_crystal_density_meas", b.density_meas_text, 32);
  r.text_unset("_exptl_crystal_density_diffrn", b.density_diffrn_text, 32);
  r.text_unset("_exptl_crystal_density_method", b.density_method_text, 32);
  r.text_unset("_exptl_crystal_F_000", b.F000_text, 32);
  float v = 0.f;
  // A negative count means not set. The bound is checked before the cast because converting a
  // float beyond the range of int is undefined; 1.0e9 still fits in 32 bits.
  if (dev.cell_measurement_reflns_used < 0 && r.take("_cell_measurement_reflns_used") && number_of(r.value, v) &&
      std::fabs(v) < 1.0e9f) {
    dev.cell_measurement_reflns_used = static_cast<int>(v);
  }
  r.number_unset("_cell_measurement_theta_min", dev.cell_measurement_theta_min);
  r.number_unset("_cell_measurement_theta_max", dev.cell_measurement_theta_max);
  r.text_unset("_cell_measurement_temperature", dev.cell_measurement_temperature, 64);
  r.text_unset("_exptl_absorpt_coefficient_mu", b.absorption_mu_text);
  r.text_unset("_diffrn_reflns_av_R_equivalents", a.Rint);
  // Two item names feed one target. The first one found fills it, and the next call then sees it
  // set and does not search.
  r.text_unset("_diffrn_reflns_av_sigmai/neti", a.sigma_I_net_I);
  r.text_unset("_diffrn_reflns_av_uneti/neti", a.sigma_I_net_I);
  r.text_unset("_diffrn_reflns_number", a.number_reflns);
  // The limits are stored as a single bare word, without quotes or anything that follows the
  // number on the line.
  r.word_unset("_diffrn_reflns_limit_h_min", a.h_min);
  r.word_unset("_diffrn_reflns_limit_h_max", a.h_max);
  r.word_unset("_diffrn_reflns_limit_k_min", a.k_min);
  r.word_unset("_diffrn_reflns_limit_k_max", a.k_max);
  r.word_unset("_diffrn_reflns_limit_l_min", a.l_min);
  r.word_unset("_diffrn_reflns_limit_l_max", a.l_max);
  r.word_unset("_diffrn_reflns_theta_min", a.theta_min);
  r.word_unset("_diffrn_reflns_theta_max", a.theta_max);
  r.word_unset("_diffrn_reflns_theta_full", a.theta_full);
  // The two measured fractions and the refinement program are taken from the file even when a
  // value is already held, unlike their neighbours.
  r.text_always("_diffrn_measured_fraction_theta_full", a.measured_fraction_theta_full);
  r.text_always("_diffrn_measured_fraction_theta_max", a.measured_fraction_theta_max);
  r.text_unset("_reflns_number_total", a.reflns_number_total);
  r.text_unset("_reflns_number_gt", a.reflns_number_gt);
  r.text_unset("_refine_ls_weighting_details", a.weighting_details);
  r.text_always("_computing_structure_refinement", dev.texts[Tabrix_Settings::COMPUTING_structure_refinement]);
  r.text_unset("_atom_sites_solution_primary", a.solution_primary);
  r.text_unset("_atom_sites_solution_secondary", a.solution_secondary);
  r.text_unset("_atom_sites_solution_hydrogens", a.solution_hydrogens);
  // The treatment is no item of its own here: it is worked out from the rows of the atom loop.
  get_hydrogen_treatment(r.lines, a.hydrogen_treatment);
  // The pointers lead into the shared archive fields, so the loop below fills them directly. The
  // array size must be changed together with the list: too small does not compile, and too large
  // leaves null entries that the loop would follow.
  const std::array<std::pair<const char*, std::string*>, 14> refine = {{
      {"_refine_ls_extinction_method", &a.extinction_method},
      {"_refine_ls_extinction_coef", &a.extinction_coef},
      {"_refine_ls_number_reflns", &a.refine_number_reflns},
      {"_refine_ls_number_parameters", &a.refine_number_parameters},
      {"_refine_ls_number_restraints", &a.refine_number_restraints},
      {"_refine_ls_R_factor_all", &a.R_factor_all},
      {"_refine_ls_R_factor_gt", &a.R_factor_gt},
      {"_refine_ls_wR_factor_ref", &a.wR_factor_ref},
      {"_refine_ls_wR_factor_gt", &a.wR_factor_gt},
      {"_refine_ls_goodness_of_fit_ref", &a.goodness_of_fit},
      {"_refine_ls_restrained_S_all", &a.restrained_S},
      {"_refine_ls_shift/su_max", &a.shift_su_max},
      {"_refine_ls_shift/su_mean", &a.shift_su_mean},
      {"_refine_ls_abs_structure_flack", &a.Flack},
  }};
  for (const auto& [item, target] : refine) r.text_unset(item, *target);

  // The details: one line, or the lines of a text field from its opening ";" to its closing one, at most five.
  if (a.abs_structure_details.empty() || unset(a.abs_structure_details.front())) {
    const std::string item = "_refine_ls_abs_structure_details";
    if (r.take(item)) {
      std::vector<std::string> kept;
      // front() may be read here because take reports success for a non-empty value alone.
      if (r.value.front() == ';') {
        kept.emplace_back(";");
        const std::size_t at = r.value_line + 1;
        for (std::size_t i = at; i < r.lines.size(); ++i) {
          const std::string l = left(r.lines[i]);
          // The opening ";" counts among the five, so a field with three lines of text is kept
          // whole: the opening mark, the three lines and the closing mark.
          if (kept.size() < 5) kept.push_back(l);
          if (!l.empty() && l.front() == ';') break;
        }
      } else {
        kept.push_back(r.value);
      }
      // The list is replaced as a whole, so an old "?" entry does not stay in front of the new
      // lines.
      a.abs_structure_details = kept;
    }
  }
  r.text_unset("_refine_diff_density_max", a.diff_density_max);
  r.text_unset("_refine_diff_density_min", a.diff_density_min);
  r.text_unset("_refine_diff_density_rms", a.diff_density_rms);
  r.text_unset("_shelx_res_checksum", a.res_checksum);
  r.text_unset("_shelx_hkl_checksum", a.hkl_checksum);
}

}  // namespace

// The search for callers that do not need to know where the value stood. On false, value is either
// untouched or holds the file's "?" text, so the result must be tested and not the string.
bool GET_CHAMP_VALUE(const CIF_Lines& lines, std::string_view item, std::string& value) {
  std::size_t line = 0;
  return find_item(lines, item, value, line);
}

namespace {

bool find_item(const CIF_Lines& lines, std::string_view item, std::string& value, std::size_t& value_line) {
  if (Tabrix_Debug::switches.debug_level_3) {
    Tabrix_Debug::write_debug_routine_name(3, std::string("GET_CHAMP_VALUE (").append(vx::rt::trim(item)).append(")"));
  }
  // Names are compared in lower case, as CIF item names ignore case. An empty name has to be
  // refused, since it would match the start of any line.
  const std::string it = vx::rt::lower(vx::rt::trim(item));
  if (it.empty()) return false;
  bool in_loop_header = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = left(lines[i]);
    if (vx::rt::len_trim(line) == 0) continue;
    const std::string low = vx::rt::lower(line);
    if (low.compare(0, 5, "loop_") == 0) {
      in_loop_header = true;
      continue;
    }
    // Without this test a column name would be taken for an item, and the next column or the first
    // row for its value. Blank lines do not end the header; the first other line that does not
    // begin with an underscore does.
    if (in_loop_header && low.front() == '_') continue;  // a column of a loop, not an item with a value
    in_loop_header = false;
    if (low.compare(0, it.size(), it) != 0) continue;
    // The rest is cut from the line as written and not from its lower-case copy, so the value
    // keeps its capitals.
    const std::string rest = line.substr(it.size());
    if (!rest.empty() && !blank_char(rest.front())) continue;  // a longer item that begins with this one
    std::string v;
    value_line = i;
    if (vx::rt::len_trim(rest) == 0) {
      // A name alone on its line has its value on the next one. For a text field that is the line
      // with the opening ";", and value_line points there so that the caller can read on from it.
      if (i + 1 >= lines.size()) return false;
      value_line = i + 1;
      v = left(lines[i + 1]);
    } else {
      v = left(rest);
    }
    value = vx::rt::trim(v);
    // The first occurrence settles the search: a "?" there gives false even if the item appears
    // again further down.
    return !value.empty() && value.front() != '?';
  }
  return false;
}

}  // namespace

void write_extracted_item_line(std::string_view item, std::string_view file_name, std::string_view value) {
  // Cutting to 48 first keeps the subtraction in the next line from going below zero, which for an
  // unsigned size would ask for an enormous padding. The padding lines up the file names of
  // successive items.
  std::string it = cut(item, 48);
  it.append(48 - it.size(), ' ');
  Tabrix_Screen::write_info(std::string("  > ").append(it).append("extracted from ").append(vx::rt::trim(file_name))
                               .append(" [").append(vx::rt::trim(value)).append("]"));
}

// Gives "constr" when each hydrogen row has a calculated flag, and "mixed" as soon as one has not.
// Without an atom loop the treatment keeps its earlier value.
void get_hydrogen_treatment(const CIF_Lines& lines, std::string& treatment) {
  // A reference to shared columns: the two calls below fill it, so its fields may be read only
  // after them.
  const CL::Atom_Site_Columns& c = CL::atom_site_columns;
  CL::locate_atom_site_loop(lines);
  const int k = c.item_count;
  if (k == 0) return;
  CL::get_hydrogen_columns(lines);
  treatment = "constr";
  // Without both columns no hydrogen can be told refined.
  if (c.type_symbol == 0 || c.calc_flag == 0) return;
  std::vector<std::string> words;
  // The rows begin after the loop's k column names.
  for (std::size_t i = static_cast<std::size_t>(c.loop_line + k); i < lines.size(); ++i) {
    const std::string row = left(lines[i]);
    if (vx::rt::len_trim(row) == 0) return;
    if (row.front() == '#') continue;
    // The next loop, item or block ends the rows too: their words are no atoms.
    if (row.front() == '_' || row.compare(0, 5, "loop_") == 0 || row.compare(0, 5, "data_") == 0) return;
    // A row shorter than the loop continues on the next line.
    std::size_t p = 0;
    // The words are gathered across lines until there are k of them. With eight columns, a line of
    // five words and one of three make one atom.
    while (p < row.size()) {
      while (p < row.size() && blank_char(row[p])) ++p;
      std::size_t e = p;
      while (e < row.size() && !blank_char(row[e])) ++e;
      if (e > p) words.push_back(row.substr(p, e - p));
      p = e;
    }
    if (static_cast<int>(words.size()) < k) continue;
    // Columns are counted from 1, hence the - 1; the value 0, for a column that is not there, was
    // ruled out above.
    const std::string& type = words[static_cast<std::size_t>(c.type_symbol - 1)];
    const std::string& flag = words[static_cast<std::size_t>(c.calc_flag - 1)];
    // A flag beginning with c, such as calc, marks a calculated position; any other flag, a point
    // included, makes the hydrogen count as refined. One is enough, so the search stops.
    if (type == "H" && (flag.empty() || flag.front() != 'c')) {
      treatment = "mixed";
      return;
    }
    // Emptied after each complete atom; otherwise the first atom's words would stay in front and
    // be tested again for each later row.
    words.clear();
  }
}

void get_sample_ID(const CIF_Lines& lines) {
  for (const std::string& l : lines) {
    const std::size_t p = l.find("data_");
    if (p == std::string::npos) continue;
    // The text after the first five characters of that line, as the identifier is written at its start.
    const std::string id = vx::rt::trim(vx::rt::adjustl(l.size() > 5 ? l.substr(5) : std::string()));
    // data_abc1 gives abc1. A block name with nothing after the prefix leaves the earlier
    // identifier, and later blocks are not looked at.
    if (!id.empty()) Tabrix_Input_Files::Reader_Writes::input_files.sample_ID = id;
    return;
  }
}

// Loads the file once and runs all searches over the same lines. The sample name and the first
// table are read for any file, the second table just for an archive run. Since most fields are
// filled only while unset, a second file adds what is missing more than it replaces.
void read_CIF_archive_fields(std::string_view file_name) {
  Tabrix_Debug::trace_routine("read_CIF_archive_fields");
  const CIF_Lines lines = CL::read_CIF_lines(file_name);
  get_sample_ID(lines);
  // The reader refers to lines, which is declared before it in this function and so outlives it.
  Reader r{lines, vx::rt::trim(file_name), {}};
  read_first_table(r);
  if (Tabrix_CIF_Output::Reader_Writes::create_archive_run) read_second_table(r);
}

}  // namespace Tabrix_CIF_Archive_Reader
