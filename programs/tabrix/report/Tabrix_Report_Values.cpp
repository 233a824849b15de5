// Reads the archive CIF once, so every part of the report prints the same values.
#include "report/Tabrix_Report_Values.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_CIF_Archive_Fields_readers.hpp"
#include "rt/io.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_CIF_Archive_Fields::Archive_Writes {
// Fills the shared record CIF_archive_fields from an archive CIF, through the write reference
// bound here. get_CIF_parameter opens the file and pulls its lines through one Archive_Reader; the
// first word of a line, in lower case, is looked up in Items, whose member pointer says which
// string takes the value. read_CIF_value may use up further lines for that value, and
// read_operators uses up the rows of a symmetry loop. Both return false when reading must stop,
// and the main loop then ends with the fields filled so far. An item met again overwrites its
// earlier value.
static auto& CIF_archive_fields = Archive_Reader_Access::CIF_archive_fields();
}  // namespace Tabrix_CIF_Archive_Fields::Archive_Writes

namespace AF = Tabrix_CIF_Archive_Fields::Archive_Writes;

namespace Tabrix_Report_Values {

namespace {

using Tabrix_CIF_Archive_Fields::CIF_Archive_Fields;
using Field = std::string CIF_Archive_Fields::*;

// Serves both as the cut in Archive_Reader::next and as the test for an overlong word in
// get_CIF_parameter, so the two must stay the same number. A line of 300 characters arrives as
// 256.
constexpr std::size_t Line_Width = 256;
constexpr std::size_t Block_Name_Width = 32;

// The items of the archive CIF the report prints and the field each one fills.
constexpr std::array<std::pair<std::string_view, Field>, 68> Items = {{
    {"_chemical_formula_moiety", &CIF_Archive_Fields::chemical_formula_moiety},
    {"_chemical_formula_sum", &CIF_Archive_Fields::formula_sum},
    {"_chemical_formula_weight", &CIF_Archive_Fields::formula_weight},
    {"_cell_formula_units_z", &CIF_Archive_Fields::formula_units_Z},
    {"_symmetry_cell_setting", &CIF_Archive_Fields::crystal_system},
    {"_space_group_crystal_system", &CIF_Archive_Fields::crystal_system},
    {"_symmetry_space_group_name_h-m", &CIF_Archive_Fields::space_group_H_M},
    {"_space_group_name_h-m", &CIF_Archive_Fields::space_group_H_M},
    {"_space_group_name_h-m_alt", &CIF_Archive_Fields::space_group_H_M},
    {"_symmetry_int_tables_number", &CIF_Archive_Fields::space_group_IT_number},
    {"_space_group_it_number", &CIF_Archive_Fields::space_group_IT_number},
    {"_cell_length_a", &CIF_Archive_Fields::cell_length_a},
    {"_cell_length_b", &CIF_Archive_Fields::cell_length_b},
    {"_cell_length_c", &CIF_Archive_Fields::cell_length_c},
    {"_cell_angle_alpha", &CIF_Archive_Fields::cell_angle_alpha},
    {"_cell_angle_beta", &CIF_Archive_Fields::cell_angle_beta},
    {"_cell_angle_gamma", &CIF_Archive_Fields::cell_angle_gamma},
    {"_cell_volume", &CIF_Archive_Fields::cell_volume},
    {"_exptl_crystal_density_diffrn", &CIF_Archive_Fields::crystal_density_diffrn},
    {"_exptl_absorpt_coefficient_mu", &CIF_Archive_Fields::absorpt_coefficient_mu},
    {"_exptl_crystal_f_000", &CIF_Archive_Fields::crystal_F_000},
    {"_exptl_crystal_size_max", &CIF_Archive_Fields::crystal_size_max},
    {"_exptl_crystal_size_mid", &CIF_Archive_Fields::crystal_size_mid},
    {"_exptl_crystal_size_min", &CIF_Archive_Fields::crystal_size_min},
    {"_cell_measurement_reflns_used", &CIF_Archive_Fields::cell_measurement_reflns_used},
    {"_cell_measurement_theta_min", &CIF_Archive_Fields::cell_measurement_theta_min},
    {"_cell_measurement_theta_max", &CIF_Archive_Fields::cell_measurement_theta_max},
    {"_diffrn_reflns_number", &CIF_Archive_Fields::number_reflns},
    {"_diffrn_reflns_av_r_equivalents", &CIF_Archive_Fields::Rint},
    {"_diffrn_reflns_av_sigmai/neti", &CIF_Archive_Fields::sigma_I_net_I},
    {"_diffrn_reflns_av_uneti/neti", &CIF_Archive_Fields::sigma_I_net_I},
    {"_diffrn_reflns_theta_min", &CIF_Archive_Fields::theta_min},
    {"_diffrn_reflns_theta_max", &CIF_Archive_Fields::theta_max},
    {"_diffrn_reflns_limit_h_min", &CIF_Archive_Fields::h_min},
    {"_diffrn_reflns_limit_h_max", &CIF_Archive_Fields::h_max},
    {"_diffrn_reflns_limit_k_min", &CIF_Archive_Fields::k_min},
    {"_diffrn_reflns_limit_k_max", &CIF_Archive_Fields::k_max},
    {"_diffrn_reflns_limit_l_min", &CIF_Archive_Fields::l_min},
    {"_diffrn_reflns_limit_l_max", &CIF_Archive_Fields::l_max},
    {"_diffrn_measured_fraction_theta_max", &CIF_Archive_Fields::measured_fraction_theta_max},
    {"_reflns_number_total", &CIF_Archive_Fields::reflns_number_total},
    {"_reflns_number_gt", &CIF_Archive_Fields::reflns_number_gt},
    {"_refine_ls_number_parameters", &CIF_Archive_Fields::refine_number_parameters},
    {"_refine_ls_number_restraints", &CIF_Archive_Fields::refine_number_restraints},
    {"_refine_ls_r_factor_gt", &CIF_Archive_Fields::R_factor_gt},
    {"_refine_ls_r_factor_all", &CIF_Archive_Fields::R_factor_all},
    {"_refine_ls_wr_factor_gt", &CIF_Archive_Fields::wR_factor_gt},
    {"_refine_ls_wr_factor_ref", &CIF_Archive_Fields::wR_factor_ref},
    {"_refine_ls_goodness_of_fit_ref", &CIF_Archive_Fields::goodness_of_fit},
    {"_refine_ls_abs_structure_flack", &CIF_Archive_Fields::Flack},
    {"_refine_diff_density_max", &CIF_Archive_Fields::diff_density_max},
    {"_refine_diff_density_min", &CIF_Archive_Fields::diff_density_min},
    {"_refine_diff_density_rms", &CIF_Archive_Fields::diff_density_rms},
    {"_refine_ls_hydrogen_treatment", &CIF_Archive_Fields::hydrogen_treatment},
    {"_exptl_absorpt_correction_type", &CIF_Archive_Fields::absorpt_correction_type},
    {"_exptl_absorpt_correction_t_min", &CIF_Archive_Fields::absorpt_correction_T_min},
    {"_exptl_absorpt_correction_t_max", &CIF_Archive_Fields::absorpt_correction_T_max},
    {"_diffrn_measurement_device_type", &CIF_Archive_Fields::measurement_device_type},
    {"_computing_structure_solution", &CIF_Archive_Fields::computing_structure_solution},
    {"_diffrn_radiation_type", &CIF_Archive_Fields::radiation_type},
    {"_diffrn_radiation_source", &CIF_Archive_Fields::radiation_source},
    {"_diffrn_radiation_probe", &CIF_Archive_Fields::radiation_probe},
    {"_diffrn_radiation_monochromator", &CIF_Archive_Fields::radiation_monochromator},
    {"_diffrn_radiation_wavelength", &CIF_Archive_Fields::radiation_wavelength},
    {"_diffrn_ambient_temperature", &CIF_Archive_Fields::ambient_temperature},
    {"_exptl_crystal_colour", &CIF_Archive_Fields::crystal_colour},
    {"_symmetry_equiv_pos_as_xyz", nullptr},
    {"_space_group_symop_operation_xyz", nullptr},
}};

// Prints the message and nothing more: it keeps no mark and stops no reading, so the caller itself
// has to return false or leave its loop.
void read_error() {
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(" !! Error reading archive.CIF file !!");
  Tabrix_Screen::write_info("");
}

// Drops leading blanks and keeps trailing ones; a text of blanks alone gives an empty string,
// since there is no first character to cut from.
std::string left(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

// A value in single quotes loses them; one in double quotes keeps them.
std::string unquoted(std::string text) {
  const std::string t = vx::rt::trim(text);
  // The length test keeps a lone quote from counting as both ends, where the size less 2 would
  // wrap round. 'light blue' in quotes gives light blue; a text with an opening quote and no
  // closing one comes back as it was, blanks included.
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') return t.substr(1, t.size() - 2);
  // A single quote by itself stands for an empty value, not for a character to print.
  if (t == "'") return std::string();
  return text;
}

// Feeds lines from an open unit with room for one line handed back, so that a loop which reads one
// line too far can leave it to the main loop. The unit stays the caller's to open and close.
class Archive_Reader {
 public:
  explicit Archive_Reader(int unit) : unit_(unit) {}

  // The next line, cut to the reader's width; false at the end of the file or on a read error (error() says which).
  bool next(std::string& line) {
    // A line handed back comes before a fresh one. It was cut when first read, so it needs no
    // second cut.
    if (pending_) {
      line = std::move(held_);
      pending_ = false;
      return true;
    }
    const vx::rt::IoStatus s = vx::rt::read_line(unit_, line);
    if (s.code != 0) {
      // A positive code is a failed read, another nonzero code the end of the file. Both make next
      // return false, so a caller that must tell them apart asks error() afterwards.
      error_ = s.code > 0;
      return false;
    }
    // What stands past the width is dropped without a message here; the rest of the line is not
    // delivered as a line of its own.
    if (line.size() > Line_Width) line.resize(Line_Width);
    return true;
  }
  // There is one slot: a second line handed back before the next read replaces the first.
  void put_back(std::string line) {
    held_ = std::move(line);
    pending_ = true;
  }
  bool error() const { return error_; }

 private:
  int unit_;
  std::string held_;
  bool pending_ = false, error_ = false;
};

// The value of an item: on its line, else the next line, a text field as its lines joined by blanks.
bool read_CIF_value(Archive_Reader& in, const std::string& on_line, std::string& field) {
  field = on_line;
  // Nothing on the item's own line, so the value is looked for on the line below, which is used up
  // whatever it holds.
  if (vx::rt::trim(field).empty()) {
    std::string line;
    if (!in.next(line)) {
      // The end of the file right after an item leaves an empty value and still counts as success;
      // a failed read gives false.
      field.clear();
      if (in.error()) read_error();
      return !in.error();
    }
    // The semicolon opens a text field only in the first column. Text after it on the same line
    // belongs to the value: the lines ";first", "  second" and ";" give "first second".
    if (!line.empty() && line[0] == ';') {
      std::string text = vx::rt::trim(left(line.substr(1)));
      for (;;) {
        if (!in.next(line)) {
          // A text field that never closes: what was read of it stands.
          field = text;
          read_error();
          return false;
        }
        if (!line.empty() && line[0] == ';') break;
        const std::string piece = vx::rt::trim(left(line));
        // Blank lines inside the field are skipped, so they leave no double blanks in the joined
        // text.
        if (piece.empty()) continue;
        if (!text.empty()) text.push_back(' ');
        text.append(piece);
      }
      field = text;
      return true;
    }
    field = left(line);
  }
  // Quotes go first and the trim follows, so blanks that stood inside the quotes are removed too.
  // A text field has returned above and keeps any quotes it holds.
  field = vx::rt::trim(unquoted(field));
  return true;
}

// The operators of a loop, one a line, up to a blank line, a comment line or the next item line.
bool read_operators(Archive_Reader& in, bool operator_ids) {
  // Rows are stored from the first slot in each loop read, so a later operator loop writes over
  // the earlier one.
  auto& store = AF::CIF_archive_fields.operator_store;
  std::size_t n = 0;
  std::string line;
  while (in.next(line)) {
    if (vx::rt::trim(line).empty()) return true;
    if (line[0] == '#' || line[0] == '!') return true;
    if (line[0] == '_') {
      // The item that ends the loop belongs to the main loop; without handing it back its value
      // would be lost. The blank and comment lines above carry nothing and are simply used up.
      in.put_back(line);
      return true;
    }
    std::string text = left(line);
    if (operator_ids) {
      const std::size_t blank = text.find(' ');
      // With an id column the first word is dropped: 1 'x, y, z' becomes 'x, y, z', still in
      // quotes. A row with an id alone leaves an empty text.
      text = blank == std::string::npos ? std::string() : left(text.substr(blank));
    }
    if (!text.empty() && text[0] == '\'') {
      text = vx::rt::trim(text);
      // The first and last characters are cut on the strength of the opening quote alone, which is
      // why the text is trimmed just before: a trailing blank would otherwise be cut in place of
      // the closing quote.
      text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
    }
    // Rows beyond the store's size are read and passed over, so a long loop cannot write past its
    // end and reading goes on at the right line.
    if (n < store.size()) store[n] = vx::rt::trim(text);
    ++n;
  }
  if (in.error()) read_error();
  return !in.error();
}

}  // namespace

bool get_CIF_parameter(std::string_view archive_CIF_name) {
  Tabrix_Debug::trace_routine("get_CIF_parameter");
  CIF_Archive_Fields& f = AF::CIF_archive_fields;
  // Cleared before the file is even looked for, so that the mark of an earlier archive does not
  // carry over when this one is missing or lacks the item.
  f.squeeze_used = false;
  bool operator_ids = false;
  const std::string name = vx::rt::trim(archive_CIF_name);
  if (!Tabrix_Screen::test_file_exist(name, "out")) {
    if (Tabrix_Debug::switches.debug_mode) {
      for (const std::string& l : {std::string(" ").append(name).append(" file is missing !"), std::string(" "),
                                   std::string(" TABRIX will be stopped."), std::string()}) {
        Tabrix_Debug::write_debug_line(l);
      }
    }
    return false;
  }
  const int unit = vx::rt::free_unit();
  // The unit is tested first, so open is not called with a negative one. The result is true
  // although nothing was read: false is kept for a file that does not exist.
  if (unit < 0 || vx::rt::open(unit, name, {.status = "old", .action = "read"}).error()) {
    read_error();
    return true;
  }
  Archive_Reader in(unit);
  std::string line;
  while (in.next(line)) {
    if (vx::rt::trim(line).empty()) continue;
    // This mark sits in a comment line, so it has to be tested before the next line skips
    // comments.
    if (line.compare(0, 32, "#  CIF produced by WinGX routine") == 0) f.WinGX_archive = true;
    if (line[0] == '#') continue;
    const std::string text = left(line);
    const std::size_t blank = text.find(' ');
    // A single word that fills the whole width may have been cut, and neither an item nor a value
    // could be relied on, so reading ends. A long line with a blank in it goes on, less its tail.
    if (blank == std::string::npos && line.size() >= Line_Width) {
      read_error();
      break;
    }
    if (line.compare(0, 5, "data_") == 0) {
      // The name is overwritten at each data_ line, so the last block's name stands at the end.
      f.block_name = vx::rt::trim(line.substr(5));
      if (f.block_name.size() > Block_Name_Width) f.block_name.resize(Block_Name_Width);
      continue;
    }
    // Items are spelled in lower case in the table, so _cell_length_A in the file still finds its
    // field.
    const std::string item = vx::rt::lower(text.substr(0, blank));
    const std::string value = blank == std::string::npos ? std::string() : left(text.substr(blank));
    // The id item has to come before the operator item in the loop header: the flag is read when
    // the operator item is met and its rows are taken.
    if (item == "_symmetry_equiv_pos_site_id" || item == "_space_group_symop_id") {
      operator_ids = true;
      continue;
    }
    if (item == "_platon_squeeze_void_nr") {
      f.squeeze_used = true;
      continue;
    }
    bool ok = true;
    for (const auto& [name_of_item, field] : Items) {
      if (item != name_of_item) continue;
      // A null member pointer marks the two operator items, which fill the operator store and not
      // a single string. It must be ruled out before f.*field is used below.
      if (field == nullptr) {
        ok = read_operators(in, operator_ids);
      } else if (field == &CIF_Archive_Fields::crystal_colour) {
        // The colour is taken from its own line only.
        f.crystal_colour = vx::rt::trim(unquoted(value));
      } else {
        ok = read_CIF_value(in, value, f.*field);
      }
      break;
    }
    if (!ok) break;
  }
  // The loop ends alike at the end of the file and on a failed read; without this test a failure
  // in the loop's own call of next would pass unsaid.
  if (in.error()) read_error();
  (void)vx::rt::close(unit);
  return true;
}

}  // namespace Tabrix_Report_Values
