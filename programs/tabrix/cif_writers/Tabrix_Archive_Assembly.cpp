// One assembly of the archive CIF, so that its sections come out in one order whichever files a job left.
#include "cif_writers/Tabrix_Archive_Assembly.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "Staged_Output.hpp"
#include "cif_writers/Tabrix_Archive_Loops.hpp"
#include "cif_writers/Tabrix_Embedded_SHELX.hpp"
#include "cif_writers/Tabrix_Import_CIF.hpp"
#include "help/Tabrix_Author_Blocks.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "physdata/Tabrix_Transmission.hpp"
#include "readers/Tabrix_CIF_Archive_Reader.hpp"
#include "readers/Tabrix_CIF_Input.hpp"
#include "readers/Tabrix_CIF_Loops.hpp"
#include "readers/Tabrix_Squeeze_Results.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Archive_Assembly {

namespace {

using Tabrix_CIF_Output::CIF_item;
using Tabrix_CIF_Blocks::write_CIF_file;
using Tabrix_Screen::write_info;
using vx::rt::trim;

// Builds the archive CIF from the files in archive_CIF_list, the first of which is the structure
// CIF. assemble checks the list, opens a work file, writes the header, reads the files and then
// writes the sections in a fixed order before the archive takes its name. The readers leave their
// values in shared records from which the section writers take them, so a section can only follow
// the reading that feeds it. fail drops the work file and ends the run, and
// create_archive_CIF_file drops it too when a stop is thrown on the way.
const std::string Separator_Line = std::string("#").append(76, '-').append("#");

// No result is looked at here: a line that could not be written comes to light when assemble
// commits the file.
void line(std::string_view text) { Tabrix_CIF_Output::write_CIF_line(text); }

// For messages that the archive_output setting may silence. What the user must see in any case
// goes to write_info directly.
void progress(std::string_view text) {
  if (Tabrix_Archive_Loops::archive_screen_output) write_info(text);
}

// "?" is the CIF mark for an unknown value, and a first "?" is enough here. A "." counts as set,
// and so does a "?" inside quotes.
bool unset(std::string_view text) {
  const std::string t = trim(vx::rt::adjustl(text));
  return t.empty() || t.front() == '?';
}

// The item in a column of its own, then the value as the archive fields hold it.
void item_line(std::string_view item, std::size_t width, std::string_view value) {
  line(CIF_item(item, width).append(trim(vx::rt::adjustl(value))));
}

// The value without one enclosing pair of quotes.
std::string unquoted(std::string_view value) {
  std::string v = trim(vx::rt::adjustl(value));
  // 'C6 H6' gives C6 H6. A lone quote mark, or two that differ, stay in the text; the length test
  // keeps a single mark from being taken for both ends.
  if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

void give_up() { Tabrix_CIF_Output::discard_channel_file(); }

// The cause of a failed write in brackets, when there is one.
[[noreturn]] void fail(std::string_view why, const vx::rt::IoStatus& failure = {}) {
  give_up();
  write_info("");
  std::string l = std::string("  !! ").append(why);
  if (failure.error()) {
    // The full stop moves behind the bracket: "cannot be created." with a cause becomes "cannot be
    // created (cause)."
    const bool stop = !l.empty() && l.back() == '.';
    if (stop) l.pop_back();
    l.append(" (").append(Staged_Output::Cause(failure)).append(stop ? ")." : ")");
  }
  write_info(l.append(" The archive CIF is not written. !!"));
  write_info("");
  Tabrix_Screen::end_program(1);
}

// names and exists run in parallel, so both must have the same length.
void header(const std::vector<std::string>& names, const std::vector<bool>& exists, std::string_view folder) {
  namespace IC = Tabrix_Import_CIF;
  line("#");
  line("#");
  line(Separator_Line);
  IC::write_framed_line_centred(
      std::string("CIF file created and formatted by TABRIX (").append(trim(Tabrix_Screen::program_version)).append(")"));
  line(Separator_Line);
  IC::write_framed_line("Input CIF files:");
  write_info("   Input CIF files:");
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!exists[i]) continue;
    // The number is the place in the list, not a running count: with the second of three files
    // missing, the entries are 1 and 3.
    const std::string entry = vx::rt::sformat("(i2)", static_cast<int>(i + 1)).append(". ").append(trim(names[i]));
    IC::write_framed_line(entry);
    write_info(std::string("     ").append(entry));
  }
  progress("");
  const std::string date = experiment_date_text(folder);
  if (!date.empty()) IC::write_framed_line(std::string("Date of diffraction experiment : ").append(date));
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  // All three texts are needed; a single one left empty or at "?" drops the whole experimenter
  // line.
  if (s.include_experimenter && !unset(s.USER_first_name) && !unset(s.USER_name) && !unset(s.USER_team)) {
    // Built by hand and padded to 77 characters before the closing "#", which makes it as wide as
    // Separator_Line: 1 + 76 + 1 = 78.
    std::string l = std::string("# Experimenter : ")
                        .append(trim(s.USER_first_name))
                        .append(" ")
                        .append(trim(s.USER_name))
                        .append(" [")
                        .append(trim(s.USER_team))
                        .append("]");
    // A text too long for the frame keeps one blank before its closing "#".
    l.append(l.size() < 77 ? 77 - l.size() : 1, ' ').append("#");
    line(l);
  }
  line(Separator_Line);
  line("#");
  line("");
}

// Z, the formula and the atom-site loop of the structure CIF, then the chemical items.
void structure_values(const Tabrix_CIF_Loops::CIF_Lines& lines) {
  namespace AR = Tabrix_CIF_Archive_Reader;
  namespace CL = Tabrix_CIF_Loops;
  std::string value;
  // Without the item in the structure CIF, the Z text is left as it was.
  if (AR::GET_CHAMP_VALUE(lines, "_cell_formula_units_Z", value)) {
    Tabrix_CIF_Output::set_archive_Z_text(trim(vx::rt::adjustl(value)));
  }
  // Stands in when the structure CIF gives no _chemical_formula_sum, or when its list of lines is
  // empty.
  std::string formula = Tabrix_Crystal_Data::crystal_data.molecule_formula;
  if (AR::GET_CHAMP_VALUE(lines, "_chemical_formula_sum", value)) {
    // The quotes come off before the cut, so the 64 characters are all formula.
    formula = unquoted(value).substr(0, 64);
  }
  CL::locate_atom_site_loop(lines);
  CL::get_atom_site_columns(lines);
  formula = normalised_formula(formula);
  // The tidied formula is stored back, so that the progress line near the end of assemble shows
  // the same text as the items written here.
  Tabrix_Crystal_Data::set_molecule_formula(formula);
  const std::string quoted = std::string("'").append(formula).append("'");
  line(CIF_item("_chemical_formula_moiety", 38).append(quoted));
  line(CIF_item("_chemical_formula_sum", 38).append(quoted));
  item_line("_chemical_formula_weight", 39, Tabrix_CIF_Archive_Fields::CIF_archive_fields.formula_weight);
  line("_chemical_compound_source             'synthesis as described'");
  // refinement makes the same test for its absolute structure items, so both sections agree on
  // whether the archive speaks of one.
  if (!unset(Tabrix_CIF_Archive_Fields::CIF_archive_fields.Flack)) {
    line("_chemical_absolute_configuration      'rm/ad/rmad/syn/unk/.'");
  }
}

// The operator rows of the structure CIF as it writes them, as many as the group has operators.
void operator_lines(const Tabrix_CIF_Loops::CIF_Lines& lines) {
  const auto& store = Tabrix_CIF_Archive_Fields::CIF_archive_fields.operator_store;
  std::size_t k = 0;
  while (k < lines.size() && lines[k].find("_space_group_symop_operation_xyz") == std::string::npos) ++k;
  // Without the operator item, the store keeps the rows it already has.
  if (k == lines.size()) return;
  // A group of more operators than the store holds gives the store's first ones; the block adds no others.
  const std::size_t m =
      std::min(store.size(), static_cast<std::size_t>(std::max(0, Tabrix_Space_Group::current_space_group.Multiplicity)));
  // The rows are expected directly below the item: for four operators and the item at k, they are
  // lines k+1 to k+4. A blank line or the end of the file stops the copy early. The multiplicity
  // is held at zero or above before its cast, as a negative one would turn into a huge count.
  for (std::size_t i = 0; i < m; ++i) {
    const std::size_t at = k + 1 + i;
    if (at >= lines.size() || trim(lines[at]).empty()) break;
    Tabrix_CIF_Archive_Fields::set_operator_row(i, lines[at]);
  }
}

// Reads a CIF number without its uncertainty: "0.123(4)" is cut at the bracket and gives 0.123. On
// false, v is left untouched.
bool number_of(std::string_view text, float& v) {
  std::string t = trim(vx::rt::adjustl(text));
  t = t.substr(0, t.find('('));
  if (t.empty()) return false;
  // strtof sets errno on a range error but does not clear it on success, so an old value would
  // make a good number look bad.
  errno = 0;
  char* end = nullptr;
  const float x = std::strtof(t.c_str(), &end);
  // The whole text must have been used, so "?" and "0.12x" are refused, and so is a number outside
  // the range of float.
  if (end != t.c_str() + t.size() || errno != 0) return false;
  v = x;
  return true;
}

void absorption() {
  const Tabrix_CIF_Blocks::CIF_Block_Values& v = Tabrix_CIF_Blocks::CIF_block_values;
  float mu = 0.f;
  // Without a coefficient no transmission can be expected: the items keep "?".
  if (number_of(v.absorption_mu_text, mu)) {
    // Ten times the value of the text is stored, so "0.25" gives 2.5. This has to come before the
    // blocks below, since the transmission depends on it.
    Tabrix_CIF_Blocks::set_absorption_mu(mu * 10.f);
    Tabrix_Transmission::write_mu("no");
  }
  // These blocks are written with or without a coefficient, so the archive has its absorption
  // items in either case.
  for (const char* b : {"SADABS", "TMIN", "TMAX"}) write_CIF_file(b);
}

void data_collection() {
  const Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& f = Tabrix_CIF_Archive_Fields::CIF_archive_fields;
  const Tabrix_Settings::CIF_Device_Texts& t = Tabrix_Settings::device.texts;
  namespace S = Tabrix_Settings;
  write_CIF_file("DATACOL");
  item_line("_diffrn_ambient_temperature", 40, Tabrix_Settings::device.cell_measurement_temperature);
  item_line("_diffrn_radiation_wavelength", 40, t[S::RADIATION_wavelength]);
  item_line("_diffrn_radiation_type", 40, t[S::RADIATION_type]);
  item_line("_diffrn_radiation_probe", 40, t[S::RADIATION_probe]);
  item_line("_diffrn_radiation_source", 40, t[S::RADIATION_source]);
  item_line("_diffrn_radiation_monochromator", 40, t[S::RADIATION_monochromator]);
  // The order here is the order in the archive. The list holds pointers into the archive fields
  // instead of copies, and a field that no file filled is written with whatever it holds.
  const std::vector<std::pair<const char*, const std::string*>> items = {
      {"_diffrn_reflns_av_r_equivalents", &f.Rint},
      {"_diffrn_reflns_av_uneti/neti", &f.sigma_I_net_I},
      {"_diffrn_reflns_number", &f.number_reflns},
      {"_diffrn_reflns_limit_h_min", &f.h_min},
      {"_diffrn_reflns_limit_h_max", &f.h_max},
      {"_diffrn_reflns_limit_k_min", &f.k_min},
      {"_diffrn_reflns_limit_k_max", &f.k_max},
      {"_diffrn_reflns_limit_l_min", &f.l_min},
      {"_diffrn_reflns_limit_l_max", &f.l_max},
      {"_diffrn_reflns_theta_min", &f.theta_min},
      {"_diffrn_reflns_theta_max", &f.theta_max},
      {"_diffrn_reflns_theta_full", &f.theta_full},
      {"_diffrn_measured_fraction_theta_full", &f.measured_fraction_theta_full},
      {"_diffrn_measured_fraction_theta_max", &f.measured_fraction_theta_max},
      {"_reflns_number_total", &f.reflns_number_total},
      {"_reflns_number_gt", &f.reflns_number_gt}};
  for (const auto& [item, value] : items) item_line(item, 40, *value);
  item_line("_reflns_threshold_expression", 40, ">2sigma(I)");
}

void refinement() {
  const Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& f = Tabrix_CIF_Archive_Fields::CIF_archive_fields;
  write_CIF_file("COMPUTER_PROGRAMS");
  write_CIF_file("REFINEMENT_INFO");
  line("_refine_ls_weighting_details");
  // CIF lets a value stand on the line after its item, which leaves room for a long weighting
  // formula.
  line(std::string(8, ' ').append(trim(vx::rt::adjustl(f.weighting_details))));
  const std::vector<std::pair<const char*, const std::string*>> items = {
      {"_atom_sites_solution_primary", &f.solution_primary},
      {"_atom_sites_solution_secondary", &f.solution_secondary},
      {"_atom_sites_solution_hydrogens", &f.solution_hydrogens},
      {"_refine_ls_hydrogen_treatment", &f.hydrogen_treatment},
      {"_refine_ls_extinction_method", &f.extinction_method},
      {"_refine_ls_extinction_coef", &f.extinction_coef},
      {"_refine_ls_number_reflns", &f.refine_number_reflns},
      {"_refine_ls_number_parameters", &f.refine_number_parameters},
      {"_refine_ls_number_restraints", &f.refine_number_restraints},
      {"_refine_ls_R_factor_all", &f.R_factor_all},
      {"_refine_ls_R_factor_gt", &f.R_factor_gt},
      {"_refine_ls_wR_factor_ref", &f.wR_factor_ref},
      {"_refine_ls_wR_factor_gt", &f.wR_factor_gt},
      {"_refine_ls_goodness_of_fit_ref", &f.goodness_of_fit},
      {"_refine_ls_restrained_S_all", &f.restrained_S},
      {"_refine_ls_shift/su_max", &f.shift_su_max},
      {"_refine_ls_shift/su_mean", &f.shift_su_mean},
      {"_refine_diff_density_max", &f.diff_density_max},
      {"_refine_diff_density_min", &f.diff_density_min},
      {"_refine_diff_density_rms", &f.diff_density_rms}};
  for (const auto& [item, value] : items) item_line(item, 40, *value);
  // Everything below belongs to the absolute structure. An item that every archive needs has to go
  // above this return.
  if (unset(f.Flack)) return;
  line("_refine_ls_abs_structure_details");
  for (const std::string& l : f.abs_structure_details) line(l);
  item_line("_refine_ls_abs_structure_Flack", 40, f.Flack);
}

void assemble() {
  const Tabrix_Settings::Command_Line_Switches& sw = Tabrix_Settings::switches;
  const std::vector<std::string>& names = sw.archive_CIF_list;
  std::vector<bool> exists(names.size(), false);
  bool any = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Each name is tested, even after one has been found, because header and the reading loop need
    // the answer for every file.
    exists[i] = Tabrix_Screen::test_file_exist(names[i], "out");
    any = any || exists[i];
  }
  if (!any) {
    write_info("");
    write_info("CIF files does not exist. Program will be stopped !");
    write_info("");
    Tabrix_Screen::end_program(1);
  }
  // An empty list has found no file and ended the run above, so front() has an element to give.
  const std::string structure = trim(names.front());
  // The structure CIF is read before anything is written: a file without lines leaves no archive behind.
  const Tabrix_CIF_Loops::CIF_Lines structure_lines =
      exists.front() ? Tabrix_CIF_Loops::read_CIF_lines(structure) : Tabrix_CIF_Loops::CIF_Lines{};

  // Through its work file: an archive that cannot be written whole leaves an earlier one as it was.
  if (const vx::rt::IoStatus st = Tabrix_CIF_Output::open_channel_file(archive_file_name()); !st.ok()) {
    fail(std::string("The file ").append(archive_file_name()).append(" cannot be created."), st);
  }

  // Two things come from the folder's name: the experiment date in the header, and the sample name
  // for the data block and the later readers.
  const std::string folder = Tabrix_Outside_Programs::get_current_folder();
  header(names, exists, folder);
  if (sw.CIF_deposition) {
    // The channel as it is now: a line the archive lost has given it up.
    Tabrix_Author_Blocks::write_CIF_author(Tabrix_CIF_Output::CIF_channel);
    Tabrix_Author_Blocks::write_CIF_text(Tabrix_CIF_Output::CIF_channel);
  }
  const std::string sample = Tabrix_Outside_Programs::get_sample_ID_from_folder(folder);
  // Only the block name is put in capitals; the squeeze reader and the loops get the sample name
  // in its own spelling.
  line(std::string("data_").append(vx::rt::upper(sample)));
  line("");
  write_CIF_file("CHEMICAL_INFORMATION");
  line("");
  for (const char* l : {"_chemical_name_systematic", ";", " ?", ";"}) line(l);

  // Files are read in list order into the same records, so a value from a later file can replace
  // one from the structure CIF.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!exists[i]) continue;
    Tabrix_CIF_Input::READ_CIF_INPUT_FILE(names[i], "?");
    Tabrix_CIF_Archive_Reader::read_CIF_archive_fields(names[i]);
  }
  structure_values(structure_lines);

  write_CIF_file("UNIT_CELL_INFO");
  // Also true when the first file of the list does not exist but another one does. By now the work
  // file holds the header, and fail throws it away.
  if (structure_lines.empty()) {
    write_info(" > No lines could be read. Program will be stopped");
    fail(std::string("No lines in ").append(structure).append("."));
  }
  // The group of the structure CIF (an experiment CIF read after it may name another one).
  Tabrix_CIF_Input::READ_CIF_INPUT_FILE(structure, "?");
  operator_lines(structure_lines);

  for (const char* b : {"SPACE_GROUP", "CELL_PARAM_ESD", "CIF_THMIN,THMAX"}) write_CIF_file(b);
  // Ten places with five decimals: 0.71073 is written with three blanks before it.
  line(CIF_item("_cell_measurement_wavelength", 36)
           .append(vx::rt::sformat("(f10.5)", Tabrix_Settings::device.cell_measurement_wavelength)));
  for (const char* b : {"CRYSTAL_INFORMATION", "CRYSTAL_DENSITY", "ABSORPTION"}) write_CIF_file(b);
  absorption();
  Tabrix_Squeeze_Results::READ_SQUEEZE_FILE(sample);
  data_collection();
  refinement();
  if (Tabrix_Settings::settings.include_RES_file) {
    line("");
    Tabrix_Embedded_SHELX::embed_SHELX_files(structure);
    line(Separator_Line);
  }
  progress(std::string("  > _chemical_formula_sum                           extracted from ")
               .append(structure)
               .append(" [")
               .append(trim(Tabrix_Crystal_Data::crystal_data.molecule_formula))
               .append("]"));
  progress(std::string("  > _space group                           features extracted from ")
               .append(structure)
               .append(" [")
               .append(trim(Tabrix_Space_Group::current_space_group.HM_Symbol.view()))
               .append("]"));
  write_CIF_file("ATOMS_HEADER");
  Tabrix_Archive_Loops::write_archive_loops(structure, sample);

  // A lost line shows when the archive takes its name at the latest.
  if (const vx::rt::IoStatus st = Tabrix_CIF_Output::commit_channel_file(); !st.ok()) {
    fail("The archive does not take its lines.", st);
  }
  // Reached only when the commit went well, since fail does not return.
  Tabrix_Archive_Loops::report_archive_written();
}

}  // namespace

// The switch is read at each call, so it must not change during an assembly, or a message could
// name another file than the one opened.
std::string archive_file_name() {
  return Tabrix_Settings::switches.include_HKL_file ? "tabrix_archive_hkl.cif" : "tabrix_archive.cif";
}

// Takes what follows the last underscore, up to the next slash of either kind: "/work/cu_d7/cif"
// gives "d7". Nothing checks that the text is a date. Without an underscore it is empty, and
// header leaves the date line out.
std::string experiment_date_text(std::string_view folder) {
  const std::size_t underscore = folder.rfind('_');
  if (underscore == std::string_view::npos) return "";
  const std::string_view rest = folder.substr(underscore + 1);
  return trim(rest.substr(0, rest.find_first_of("/\\")));
}

// Puts all in capitals, then all but the first character of each word in small letters: "CL2  CU1"
// becomes "Cl2 Cu1", joined by single blanks. Elements must be parted by blanks, as a CIF formula
// has them, because a run such as "C6H12" counts as one word and becomes "C6h12".
std::string normalised_formula(std::string_view formula) {
  std::string result;
  std::size_t words = 0;
  const std::string f = vx::rt::upper(trim(vx::rt::adjustl(formula)));
  std::size_t i = 0;
  while (i < f.size()) {
    while (i < f.size() && f[i] == ' ') ++i;
    if (i >= f.size()) break;
    // The last word has no blank after it; find then gives npos, and the minimum turns that into
    // the end of the text.
    const std::size_t j = std::min(f.find(' ', i), f.size());
    std::string w = f.substr(i, j - i);
    i = j;
    // Words beyond the sixteenth, and characters beyond a word's sixteenth, are dropped with the formula's store.
    if (++words > 16) break;
    w = w.substr(0, 16);
    // Starts at 1 to keep the capital of the element symbol. Digits pass through unchanged.
    for (std::size_t k = 1; k < w.size(); ++k) w[k] = vx::rt::lower(w.substr(k, 1))[0];
    if (!result.empty()) result += ' ';
    result += w;
  }
  return result;
}

// Gives true or does not return: each failure inside assemble ends the run through end_program.
bool create_archive_CIF_file() {
  Tabrix_Debug::trace_routine("create_archive_CIF_file");
  Tabrix_CIF_Output::begin_archive_run();
  // Set before assemble, because progress reads this flag from the header onwards.
  Tabrix_Archive_Loops::set_screen_output(Tabrix_Settings::settings.archive_output);
  try {
    assemble();
  } catch (const vx::rt::Stop_Request&) {
    // A stop on the way leaves no half-made archive behind it.
    give_up();
    // Thrown on so that the run still ends with the stop that was asked for; catching it here
    // serves only to drop the work file.
    throw;
  }
  return true;
}

}  // namespace Tabrix_Archive_Assembly
