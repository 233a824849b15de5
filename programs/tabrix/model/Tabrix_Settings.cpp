// Lets a site or a user change the program's defaults in tabrix.ini without rebuilding.
#include "model/Tabrix_Settings.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings_keywords.hpp"
#include "model/Tabrix_Settings_readers.hpp"
#include "rt/listio.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "services/Tabrix_Text_Utilities.hpp"

// The four owners name the stores through references bound at compile time, so they need no
// start-up code and hold no copy. The code in this file changes the stores through them.
struct Tabrix_Settings::Session_Owner {
  static constexpr Session_Modes& Values = Session_Store::Values;
};
struct Tabrix_Settings::Device_Owner {
  static constexpr Device_Settings& Values = Device_Store::Values;
};
// Four stores share this owner because the readers often change several together: read_options,
// for example, writes to both settings and switches.
struct Tabrix_Settings::Settings_Owner {
  static constexpr Settings_Record& settings = Settings_Store::Values;
  static constexpr Command_Line_Switches& switches = Switch_Store::Values;
  static constexpr std::array<Anode_Row, 7>& X_anode_table = Anode_Store::Values;
  static constexpr Beam_State& beam = Beam_Store::Values;
};
struct Tabrix_Settings::Profile_Owner {
  static constexpr std::array<Pattern_Simulation_Profile, 2>& Values = Profile_Store::Values;
};

// The writes this module lends the keyword language, the application and the readers.
Tabrix_Settings::Settings_Record& Tabrix_Settings::Keyword_Access::settings() { return Settings_Owner::settings; }
// These accessors hand out the store itself, not a copy, so a caller's write is seen at once by
// the functions below.
Tabrix_Settings::Command_Line_Switches& Tabrix_Settings::Keyword_Access::switches() { return Settings_Owner::switches; }
std::array<Tabrix_Settings::Anode_Row, 7>& Tabrix_Settings::Keyword_Access::X_anode_table() {
  return Settings_Owner::X_anode_table;
}
Tabrix_Settings::Beam_State& Tabrix_Settings::Keyword_Access::beam() { return Settings_Owner::beam; }
// The readers get the device record and the beam state here. The same beam store is also lent
// through Keyword_Access, so a change by one holder is seen by the other.
Tabrix_Settings::Device_Settings& Tabrix_Settings::Reader_Access::device() { return Device_Owner::Values; }
Tabrix_Settings::Beam_State& Tabrix_Settings::Reader_Access::beam() { return Settings_Owner::beam; }

namespace Tabrix_Settings {

namespace {

namespace TU = Tabrix_Text_Utilities;
using vx::rt::trim;

// The longest line kept from the settings file, and the default length for cut.
constexpr std::size_t Text_Length = 256;

// The length is limited to the text's own size, so a text shorter than n comes back whole.
std::string cut(std::string_view s, std::size_t n = Text_Length) { return std::string(s.substr(0, std::min(n, s.size()))); }

// The test is case-sensitive. A text shorter than head is simply no match, because substr stops at
// the end of the text.
bool begins_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// ---------------------------------------------------------------------------------------------------------------
// Start values.

const std::string Author = "The Vardex Viduv developers (Vardex Viduv crystallography laboratories)";
const std::string Author_Short = "V. Viduv";

// For the sets that name one program for collection, refinement and reduction alike.
Computing_Texts all_three(const std::string& t) { return {t, t, t}; }

// The order of the steps matters: the record is emptied, the general texts are set, then the
// computing sets, and last the device sets, which copy from both.
void set_device_defaults(Device_Settings& d) {
  // derive_device_settings sets flags such as APEX and D8V_CU and never clears them, so this
  // whole-record reset is what takes them back to their initial values.
  d = Device_Settings{};
  // "?" is how CIF writes an unknown value. derive_device_settings also relies on it: DEVICE_wave
  // still at "?" means that no wavelength was given.
  d.DEVICE_diffractometer = d.DEVICE_lab = d.DEVICE_radiation = d.DEVICE_wave = "?";
  d.cell_measurement_theta_min = d.cell_measurement_theta_max = -1.f;
  d.cell_measurement_reflns_used = -1;
  d.cell_measurement_temperature = "?";
  d.cell_measurement_wavelength = -1.f;
  d.diffrn_reflns_theta_min = d.diffrn_reflns_theta_max = -1.f;

  // Has to come before the named texts below, which would otherwise be overwritten by "?".
  for (std::string& t : d.texts.field) t = "?";
  d.texts[COMPUTING_molecular_graphics] = "'SXGRAPH (Farrugia, 1999) and Mercury (CSD, 2014)'";
  d.texts[COMPUTING_publication_material] = "WinGX publication routines (Farrugia, 2012),";
  d.texts[COMPUTING_publication_material_2] = std::string("TABRIX (").append(Author_Short).append(", local program, 2016)");

  d.KCCD_computing = {"'Collect (Nonius BV, 1997-2000)'", "'HKL Scalepack (Otwinowski & Minor 1997)'",
                      "'HKL Denzo and Scalepack (Otwinowski & Minor 1997)'"};
  d.EVAL_computing = {"'Collect (Nonius BV, 1997-2000)'", "'Dirax/lsq (Duisenberg & Schreurs, 1989-2000)'",
                      "'EvalCCD (Duisenberg & Schreurs 1990-2000)'"};
  d.APEX_computing = all_three("'Bruker APEX2 (Bruker, 2014)'");
  d.X2S_computing = {"'GIS (Bruker)'", "'APEX2 (Bruker, 2010); SAINT (Bruker, 2009)'",
                     "'SAINT (Bruker, 2009); XPREP (Sheldrick, 2008)'"};
  d.D8V_CU_computing = {"'Bruker APEX3 (Bruker, 2015)'", "'APEX3 (Bruker, 2015)'", "'SAINT (Bruker, 2014)'"};
  d.D8V_MO_computing = {"'Bruker APEX3 (Bruker, 2015)'", "'APEX3 (Bruker, 2015); SAINT (Bruker, 2014)'",
                        "'SAINT (Bruker, 2014)'"};
  d.XCALIBUR_computing = all_three("'CrysAlis CCD, Oxford Diffraction Ltd.,Version 1.171.26'");
  d.SUPERNOVA_computing = all_three("'CrysAlisPro, Agilent Technologies,Version 1.171.36'");

  // Fields 8 to 18 of each set, then its computing texts; "" is a field no default sets.
  struct Set_Default {
    // Points at the member of d that the row fills.
    CIF_Device_Texts* set;
    // Element k goes to field 8 + k, so the first string is field 8 and the eleventh is field 18.
    std::array<const char*, 11> f8_18;
    // Points into d as well, so the computing sets above must be filled before the loop below
    // reads them.
    const Computing_Texts* computing;
    int copies;  // fields 24-28: 1 copies of the current set, 0 "?", -1 blank
  };
  // The rows hold addresses inside d, so the table is built anew at each call and cannot be a
  // static constant. A new device set needs a row here, a larger array size and a branch in
  // derive_device_settings.
  const std::array<Set_Default, 7> sets = {{
      {&d.APEX_texts,
       {"?", "0.71073", "MoK\\a", "'fine-focus sealed tube'", "graphite", "x-ray", "?", "'APEXII, Bruker-AXS'",
        "'CCD rotation images, thin slices'", "'CCD plate'", "?"},
       &d.APEX_computing, 1},
      {&d.KCCD_texts,
       {"'Enraf Nonius FR590'", "0.71073", "MoK\\a", "'fine-focus sealed tube'", "graphite", "x-ray",
        "'95mm CCD camera on \\k-goniostat'", "'KappaCCD, Nonius'", "'CCD rotation images, thin slices'", "'CCD plate'",
        "9"},
       &d.KCCD_computing, 0},
      {&d.D8V_CU_texts,
       {"Incoatec microfocus sealed tube", "1.54178", "CuK\\a", "'Incoatec microfocus sealed tube'",
        "'multilayer monochromator'", "x-ray", "?", "'D8 VENTURE Bruker AXS'", "'rotation images, thin slices'",
        "'(CMOS) PHOTON 100'", "?"},
       &d.D8V_CU_computing, 1},
      {&d.D8V_MO_texts,
       {"Incoatec microfocus sealed tube", "0.71073", "MoK\\a", "'Incoatec microfocus sealed tube'",
        "'multilayer monochromator'", "x-ray", "?", "'D8 VENTURE Bruker AXS'", "'rotation images'",
        "'(CMOS) PHOTON 100'", "?"},
       &d.D8V_MO_computing, 1},
      {&d.X2S_texts,
       {"?", "0.71073", "MoK\\a", "'XOS X-beam microfocus source'", "'doubly curved silicon crystal'", "x-ray", "?",
        "'Bruker SMART X2S benchtop'", "'omega scans'", "'CCD plate'", "?"},
       &d.X2S_computing, 1},
      {&d.XCALIBUR_texts,
       {"", "0.71073", "", "sealed X-ray tube", "graphite", "x-ray", "", "'CCD Saphire 3 Xcalibur'", "'omega scan'",
        "'CCD plate'", "19.64"},
       &d.XCALIBUR_computing, -1},
      {&d.SUPERNOVA_texts,
       {"", "", "", "X-ray microsource", "multiplayer optics", "x-ray", "", "'SuperNova, Dual, Cu at zero, Atlas'",
        "'omega scans'", "'CCD plate'", "5.2474"},
       &d.SUPERNOVA_computing, 1},
  }};
  // Copies the texts by value. A later change of d.texts does not reach the sets, and a set comes
  // into force when the whole of it is assigned to d.texts.
  for (const Set_Default& s : sets) {
    for (int k = 0; k < 11; ++k) (*s.set)[8 + k] = s.f8_18[static_cast<std::size_t>(k)];
    (*s.set)[COMPUTING_data_collection] = s.computing->data_collection;
    (*s.set)[COMPUTING_cell_refinement] = s.computing->cell_refinement;
    (*s.set)[COMPUTING_data_reduction] = s.computing->data_reduction;
    // With copies at 1, field 24 takes what d.texts[24] holds now; with 0 it becomes "?", and with
    // -1 it becomes an empty text.
    for (int k = 24; k <= 28; ++k) (*s.set)[k] = s.copies > 0 ? d.texts[k] : s.copies == 0 ? "?" : "";
  }

  // The entries are whole lines of CIF. A ";" in the first column opens and closes a CIF text
  // field, so these lines must not be indented or joined with others.
  d.SADABS_absorption_text = {"_exptl_absorpt_correction_type                       multi-scan",
                              "_exptl_absorpt_process_details", ";",
                              "  [Sheldrick G.M. (2014), SADABS Bruker AXS Inc., Madison, Wisconsin, USA]", ";"};
  d.CrysAlisPro_absorption_text = {"_exptl_absorpt_correction_type                          multi-scan",
                                   "_exptl_absorpt_process_details",
                                   ";",
                                   "  CrysAlisPro, Agilent Technologies, Version 1.171.36.28c",
                                   "  Empirical absorption correction using spherical harmonics",
                                   "  emplemented in SCALE3 ABSPACK scaling algorithm.",
                                   ";"};
}

// Starts from an empty record and fills in the program's defaults. The reader functions below then
// change single members, so a key that is absent from the file leaves its default in force.
void set_settings_defaults(Settings_Record& s) {
  // What the settings file alone sets survives the defaults until the file is read again.
  const int web_count = s.WEB_count, matrix_count = s.user_matrix_count, shortcut_count = s.shortcut_count;
  // The auto variables are copies on purpose: a reference into s would be wiped by the assignment
  // of the empty record.
  const auto matrices = s.user_matrices;
  const auto matrix_texts = s.user_matrix_texts;
  const auto matrix_read = s.user_matrix_read;
  const auto names = s.shortcut_name, texts = s.shortcut_text;
  // Clears every member, TABRIX_ini and the paths included. A member that is to survive has to be
  // copied before this line and put back after it.
  s = Settings_Record{};
  s.WEB_count = web_count;
  s.user_matrix_count = matrix_count;
  s.user_matrices = matrices;
  s.user_matrix_texts = matrix_texts;
  s.user_matrix_read = matrix_read;
  s.shortcut_name = names;
  s.shortcut_text = texts;
  s.shortcut_count = shortcut_count;

  s.compilation_date = s.compiler_name = s.compiler_option = "?";
  s.program_author = Author;
  s.program_download_address = "https://vardex-viduv.org/tabrix/download";
  // read_user compares the names with this "?" to tell whether they have been given before it
  // makes the initials.
  for (std::string* t : {&s.USER_name, &s.USER_first_name, &s.USER_initials, &s.USER_address, &s.USER_email,
                         &s.USER_web, &s.USER_team}) {
    *t = "?";
  }
  s.SEARCH_I_sig = 3.f;
  s.SEARCH_threshold = 0.03f;
  // The working limit and its default start equal. read_parameters changes both, so a limit from
  // the file also becomes the default.
  s.CONNECTIVITY_dmin = s.CONNECTIVITY_dmin_default = 0.5f;
  s.CONNECTIVITY_dmax = s.CONNECTIVITY_dmax_default = 3.f;
  // This is also the ceiling for the file: read_arrays accepts a smaller size and never a larger
  // one.
  s.Max_ref = Max_Ref_Default;
  s.INS_job_name = "job";
  s.INS_temperature = s.U_threshold = -999.f;
  s.user_matrix_count = 0;

  s.LOCK_wave_value = 0.02f;
  // An option that starts true is turned off by a "no" in read_options, and a "yes" there changes
  // nothing.
  s.CIF_format80 = true;
  s.CIF_torsion_limit = 170.f;
  s.update_parameters = true;
  s.report_header = true;
  s.report_logo_1 = "tabrix_logo_1.png";
  s.report_logo_2 = "tabrix_logo_2.png";
  s.hkl_statistics = true;
  // A Fortran format: 3I4 takes 12 columns, 2F8.2 takes 16, I4 takes 4 and 6F8.5 takes 48, so a
  // full record is 80 characters wide.
  s.hkl_format = "(3I4,2F8.2,I4,6F8.5)";
  // Keeps the start format. Neither the hkl_format option nor set_hkl_format changes this copy.
  s.SHELX_hkl_format = s.hkl_format;
  // The letter and the axis text describe the same choice and have to be changed together.
  s.cartesian_frame_type = "A";
  s.cartesian_frame_axis = "x // a";
  s.pdp_cu = true;
  s.pdp_wave = 1.5406f;

  // Name, reference and CIF reference describe one program. read_programs replaces them key by
  // key, so a file that changes the program should give all three.
  s.structure_solution_name = "SIR97";
  s.structure_solution_reference =
      "Altomare A., Burla M.C., Camalli M., Cascarano G.L., Giacovazzo C., Guagliardi A., Moliterni A.G.G., "
      "Polidori G., Spagna R. J. Appl. Cryst. (1999) 32, 115-119";
  s.structure_solution_cif_ref = "SIR97 (Altomare et al., 1999)";
  s.structure_refinement_name = "SHELXL-97";
  s.structure_refinement_reference = "Sheldrick G.M., Acta Cryst. A64 (2008), 112-122";
  s.structure_refinement_cif_ref = "SHELXL-97 (Sheldrick, 2008)";
  s.absorption_correction_name = s.absorption_correction_reference = s.absorption_correction_cif_ref = "?";
}

// Refills the whole table and leaves no anode selected. The local Row type carries just the values
// that differ between the anodes.
void set_anode_defaults() {
  struct Row {
    const char* symbol;
    float Ka1, Ka2, Kb;
  };
  // The order of the rows is part of the contract: get_X_radiation finds an anode by its place in
  // its own code lists, so Cu must be at index 2 here and there. Wavelengths are in angstroms.
  static constexpr std::array<Row, 7> rows = {{{"Ag", 0.55942f, 0.5638f, 0.4971f},
                                               {"Mo", 0.70932f, 0.71361f, 0.6323f},
                                               {"Cu", 1.5406f, 1.5444f, 1.3922f},
                                               {"Ni", 1.65794f, 1.66178f, 1.50016f},
                                               {"Co", 1.789f, 1.79289f, 1.62082f},
                                               {"Fe", 1.93608f, 1.94002f, 1.75664f},
                                               {"Cr", 2.28975f, 2.29365f, 2.08491f}}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The members are filled by position, so a change of their order in Anode_Row has to be
    // followed here.
    Settings_Owner::X_anode_table[i] = Anode_Row{false, true, rows[i].Ka1, rows[i].Ka2, rows[i].Kb, rows[i].symbol};
  }
}

// Index 0 is the profile that the "x_" keys of the settings file change, index 1 the one for the
// "n_" keys. The values go in by position, in the order of the members of
// Pattern_Simulation_Profile.
void set_profile_defaults() {
  Profile_Owner::Values[0] = {0.0055f, -0.0015f, 0.0036f, 0.3f, 0.f, 0.f, 120.f, 0.01f, 20.f, 50.f, 0.01f, 2};
  Profile_Owner::Values[1] = {0.0146f, -0.0375f, 0.0475f, 0.01f, 0.f, 0.f, 140.f, 0.025f, 20.f, 50.f, 100.f, 3};
}

// ---------------------------------------------------------------------------------------------------------------
// Reading the file.

// A number in free form: the first item of the value; false when there is none that reads.
bool read_number(std::string_view value, float& out) {
  // NaN marks "nothing stored": should the read succeed without giving v a value, the isfinite
  // test still refuses it.
  float v = std::numeric_limits<float>::quiet_NaN();
  // On failure out is left alone, so the caller's value stays in force. An infinite value counts
  // as a failure too.
  if (!vx::rt::read_list_from(value, v).ok() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// The comment rule: the line from its first "!" on removed, then its leading blanks.
std::string cleaned(std::string_view line) {
  // "name = X ! note" becomes "name = X". A line that holds nothing but a comment becomes empty.
  std::string l(line);
  const std::size_t bang = l.find('!');
  if (bang != std::string::npos) l.resize(bang);
  return trim(vx::rt::adjustl(l));
}

// Splits at the first "=" and keeps later ones: "web = page?a=1" gives "page?a=1". Without an "="
// the value is empty, just as it is when nothing follows the sign.
std::string value_of(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return trim(vx::rt::adjustl(line.substr(eq + 1)));
}

// Compares the start of the line alone, ignoring its case, so key must be given in lower case.
// "debug" therefore also matches "debug_level_3", and where one key begins another the order of
// the tests decides.
bool key_is(std::string_view line, std::string_view key) { return vx::rt::lower(line.substr(0, key.size())) == key; }

// The settings file, read again from its first line by every group.
class Settings_File {
 public:
  // The unit must already be open. This class does not close it; read_setting_file does that after
  // the last group.
  explicit Settings_File(int unit) : unit_(unit) {}
  // Makes the groups independent of their order in the file, since each scan begins at the first
  // line.
  void restart() { vx::rt::rewind(unit_); }
  // The next line, cut at 256; false at the end of the file or on a read error.
  bool next(std::string& line) {
    if (vx::rt::read_line(unit_, line).code != 0) return false;
    // A file with CR LF line ends can leave a "\r" at the end of the line. It is dropped below, as
    // it would otherwise stick to the values and could keep an empty line from ending its section.
    if (line.size() > Text_Length) line.resize(Text_Length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return true;
  }

 private:
  // Borrowed from read_setting_file, which opens and closes it.
  int unit_;
};

// Decides what ends a section besides a blank line. Common skips lines with "!" in the first
// column, strips comments and ends at a line without "=". Web ends at a line that starts with "["
// and skips other lines without "=". Own ends at a line without "=" and passes the line on with
// its comment.
enum class Section_Rule { Common, Web, Own };
// What take answers for a line. After End_Section the remaining lines of that section are tested
// as headers, so they are passed over until a new header is met.
enum class Line_Result { Go_On, End_Section };

// One scan of the file for a section: its header is tested on the cleaned line (raw_header: on the line as read);
// the section's lines go to take until the section ends, then the header is looked for again.
void scan_section(Settings_File& file, const std::function<bool(const std::string&)>& is_header, bool raw_header,
                  Section_Rule rule, const std::function<void()>& on_header,
                  const std::function<Line_Result(const std::string& raw, const std::string& line)>& take) {
  // The file is read to its end even after a section was found, so several sections with the same
  // header are all taken, and for a repeated key the later value normally wins.
  file.restart();
  std::string line;
  bool have = false;  // a line that ended a section is tested as a header too
  for (;;) {
    if (!have && !file.next(line)) return;
    have = false;
    if (vx::rt::len_trim(line) == 0) continue;
    // A header behind "!" becomes an empty text here and matches nothing, so a section can be
    // switched off that way. With raw_header the header must stand in the first column, as leading
    // blanks are not removed.
    const std::string head = raw_header ? line : (line.front() == '!' ? std::string() : cleaned(line));
    if (!is_header(head)) continue;
    // Called once for each matching header. The user groups use it to start their count again, so
    // a later section replaces an earlier one.
    if (on_header) on_header();
    for (;;) {
      if (!file.next(line)) return;
      // A blank line ends a section under all three rules. have stays false because a blank line
      // cannot be a header.
      if (vx::rt::len_trim(line) == 0) break;
      std::string body;
      if (rule == Section_Rule::Own) {
        // The comment is left in the line, because read_user_matrices keeps the text after "!" as
        // the title of the matrix.
        if (line.find('=') == std::string::npos) {
          have = true;
          break;
        }
        body = line;
      } else if (rule == Section_Rule::Web) {
        // The header that ends this section may itself be one that is wanted, so it is kept for
        // the test above instead of being skipped.
        if (line.front() == '[') {
          have = true;
          break;
        }
        body = line;
        const std::size_t bang = body.find('!');
        if (bang != std::string::npos) body.resize(bang);
        // Tested after the comment is removed: a line whose "=" stands behind the "!" is skipped
        // and does not end the section.
        if (body.find('=') == std::string::npos) continue;
      } else {
        // Without this test a comment between two keys would be cleaned to an empty text, have no
        // "=" and end the section.
        if (line.front() == '!') continue;
        body = cleaned(line);
        // Usually the next header, such as "[DEVICE]" right after the last key of "[USER]" with no
        // blank line between them.
        if (body.find('=') == std::string::npos) {
          have = true;
          break;
        }
      }
      // take gets the line as read and the prepared one. The common readers use the second; the
      // matrix and shortcut readers work on the first.
      if (take(line, body) == Line_Result::End_Section) break;
    }
  }
}

// Matches the start of a line, with case. "[USER]" needs its bracket, while "[AUTHOR" without one
// also accepts "[AUTHORS]".
std::function<bool(const std::string&)> header_exact(std::initializer_list<std::string_view> heads) {
  // The returned function outlives the argument list, so it must own copies of the heads.
  std::vector<std::string> h(heads.begin(), heads.end());
  return [h](const std::string& line) {
    for (const std::string& x : h) {
      if (begins_with(line, x)) return true;
    }
    return false;
  };
}

// The line is upper-cased before the comparison, so head has to be given in upper case: "[WEB"
// then also finds "[web]".
std::function<bool(const std::string&)> header_any_case(std::string_view head) {
  const std::string h(head);
  return [h](const std::string& line) { return vx::rt::upper(line.substr(0, std::min(h.size(), line.size()))) == h; };
}

// Works without sections: the whole file is searched once for each of the four keys, so these
// lines may stand anywhere in it.
void read_external_applications(Settings_File& file) {
  Settings_Record& s = Settings_Owner::settings;
  const std::array<std::pair<const char*, External_Application*>, 4> keys = {
      {{"BROWSER", &s.browser}, {"EDITOR", &s.editor}, {"WORD", &s.word}, {"PDFLATEX", &s.pdflatex}}};
  for (const auto& [key, app] : keys) {
    file.restart();
    std::string line;
    while (file.next(line)) {
      // The test for an empty line comes first because front() needs at least one character.
      if (line.empty() || line.front() == '!') continue;
      const std::string l = vx::rt::upper(cleaned(line));
      // The key may stand at any place in the line, and the last line that contains it together
      // with an "=" decides. The value is taken from the upper-cased line, which is why the file
      // test below also tries lower case.
      if (l.find(key) != std::string::npos && l.find('=') != std::string::npos) app->name = value_of(l);
    }
    // read_options runs later, so this line appears when debug mode was already on before the file
    // was read.
    if (Tabrix_Debug::switches.debug_mode) Tabrix_Debug::write_debug_key_value(key, trim(app->name));
    // Without a name there is nothing to test, and defined keeps the value it had.
    if (vx::rt::len_trim(app->name) == 0) continue;
    // The quotes are removed for the test alone; app->name keeps them as written in the file.
    std::string tested = trim(app->name);
    if (tested.size() >= 2 && tested.front() == '"' && tested.back() == '"') tested = tested.substr(1, tested.size() - 2);
    // The names are upper-cased: on a case-sensitive system the lower-case spelling is tried as well.
    app->defined = vx::rt::file_exists(tested) || vx::rt::file_exists(vx::rt::lower(tested));
  }
}

void read_web_addresses(Settings_File& file) {
  Settings_Record& s = Settings_Owner::settings;
  // Starts at slot 0 again, so that reading the file a second time refills the table and does not
  // append to it.
  s.WEB_count = 0;
  scan_section(file, header_any_case("[WEB"), false, Section_Rule::Web, nullptr,
               [&](const std::string&, const std::string& body) {
                 // An entry without a name, or one more than the table holds, ends the section.
                 // Testing the count before the store keeps n inside the arrays. front() has a
                 // character to read because the Web rule passes on lines that contain "=".
                 if (body.front() == '=' || s.WEB_count >= Max_Web_Addresses) return Line_Result::End_Section;
                 const std::size_t eq = body.find('=');
                 const auto n = static_cast<std::size_t>(s.WEB_count);
                 // At most 16 characters of the name are kept, in upper case, so a lookup must use
                 // upper case as well.
                 s.WEB_name[n] = vx::rt::upper(cut(body.substr(0, eq), 16));
                 s.WEB_address[n] = value_of(body);
                 ++s.WEB_count;
                 return Line_Result::Go_On;
               });
}

void read_user(Settings_File& file) {
  Settings_Record& s = Settings_Owner::settings;
  // The three headers mean the same group. If the file has more than one of them, they are read in
  // file order and a later key replaces an earlier one.
  scan_section(file, header_exact({"[AUTHOR", "[USER]", "[EXPERIMENTER]"}), false, Section_Rule::Common, nullptr,
               [&](const std::string&, const std::string& l) {
                 const std::string v = value_of(l);
                 if (key_is(l, "name")) {
                   s.USER_name = v;
                 } else if (key_is(l, "first_name")) {
                   s.USER_first_name = v;
                   // The initials are made when first_name is read, from the name known at that
                   // moment, so name has to stand above it in the file: name = beta followed by
                   // first_name = alpha gives "A.B.". The tests for an empty text protect the [0]
                   // that follows.
                   if (!begins_with(s.USER_first_name, "?") && !begins_with(s.USER_name, "?") &&
                       !s.USER_first_name.empty() && !s.USER_name.empty()) {
                     s.USER_initials = std::string(1, vx::rt::upper(s.USER_first_name.substr(0, 1))[0])
                                           .append(".")
                                           .append(1, vx::rt::upper(s.USER_name.substr(0, 1))[0])
                                           .append(".");
                   }
                 } else if (key_is(l, "address")) {
                   s.USER_address = v;
                 } else if (key_is(l, "email")) {
                   s.USER_email = v;
                 } else if (key_is(l, "web")) {
                   s.USER_web = v;
                 } else if (key_is(l, "team")) {
                   s.USER_team = v;
                 }
                 return Line_Result::Go_On;
               });
}

// The first item of a value: up to a blank, comma or slash, or what stands between a pair of quotes.
std::string first_item(std::string_view value) {
  // "'20 C' x" gives "20 C". If the closing quote is missing, the value is cut like an unquoted
  // one and keeps its opening quote.
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
    const std::size_t close = value.find(value.front(), 1);
    if (close != std::string_view::npos) return std::string(value.substr(1, close - 1));
  }
  // Without a blank, comma or slash end is npos and substr returns the whole value.
  const std::size_t end = value.find_first_of(" ,/");
  return std::string(value.substr(0, end));
}

void read_device(Settings_File& file) {
  Device_Settings& d = Device_Owner::Values;
  // Stores what the file says and does no more than that for the device and radiation names;
  // derive_device_settings draws the consequences once the whole section has been read.
  scan_section(file, header_any_case("[DEVICE"), false, Section_Rule::Common, nullptr,
               [&](const std::string&, const std::string& l) {
                 const std::string v = value_of(l);
                 // The shortened key accepts "diffractometer" as well as shorter spellings that
                 // begin the same way.
                 if (key_is(l, "diffracto")) {
                   d.DEVICE_diffractometer = v;
                 } else if (key_is(l, "lab")) {
                   d.DEVICE_lab = v;
                 } else if (key_is(l, "radiation")) {
                   d.DEVICE_radiation = v;
                 } else if (key_is(l, "wave")) {
                   d.DEVICE_wave = v;
                   float w = 0.f;
                   // A wavelength that does not read keeps the one in force; the text stays as written.
                   if (read_number(v, w)) {
                     d.cell_measurement_wavelength = w;
                     // The crystal data hold the wavelength in force, so it is passed on at once.
                     // DEVICE_wave is then no longer "?", which keeps derive_device_settings from
                     // putting the anode's wavelength in its place.
                     Tabrix_Crystal_Data::set_wavelength(w);
                   }
                 } else if (key_is(l, "temperature")) {
                   // Drops the unit and what follows: "293(2) K" is stored as "293(2)". The value
                   // stays a text, so the uncertainty in brackets is kept.
                   d.cell_measurement_temperature = cut(first_item(v), 64);
                 }
                 return Line_Result::Go_On;
               });
}

void read_parameters(Settings_File& file) {
  Settings_Record& s = Settings_Owner::settings;
  scan_section(file, header_exact({"[PARAMETERS]"}), false, Section_Rule::Common, nullptr,
               [&](const std::string&, const std::string& l) {
                 const std::string v = value_of(l);
                 // The key chooses where the number goes, so that reading and error handling are
                 // written once. copy stays null for the keys that have no separate default.
                 float* field = nullptr;
                 float* copy = nullptr;
                 if (key_is(l, "i_sig")) {
                   field = &s.SEARCH_I_sig;
                 } else if (key_is(l, "threshold")) {
                   field = &s.SEARCH_threshold;
                 } else if (key_is(l, "d_min_a")) {
                   field = &s.CONNECTIVITY_dmin;
                   copy = &s.CONNECTIVITY_dmin_default;
                 } else if (key_is(l, "d_max_a")) {
                   field = &s.CONNECTIVITY_dmax;
                   copy = &s.CONNECTIVITY_dmax_default;
                 } else {
                   // An unknown key is passed over before its value is read, so a text behind it
                   // cannot end the section.
                   return Line_Result::Go_On;
                 }
                 float x = 0.f;
                 // A value that does not read ends the section: the keys after it keep their
                 // present values, and those before it keep what was read.
                 if (!read_number(v, x)) return Line_Result::End_Section;
                 *field = x;
                 // Keeps the default equal to the limit from the file, as set_settings_defaults
                 // does for the start values.
                 if (copy != nullptr) *copy = x;
                 return Line_Result::Go_On;
               });
}

void read_arrays(Settings_File& file) {
  Settings_Record& s = Settings_Owner::settings;
  // The header is tested on the line as read, so "[ARRAYS DIMENSIONS]" must begin in the first
  // column.
  scan_section(file, header_exact({"[ARRAYS DIMENSIONS]"}), true, Section_Rule::Common, nullptr,
               [&](const std::string&, const std::string& l) {
                 if (!key_is(l, "hkl_reflections")) return Line_Result::Go_On;
                 float x = 0.f;
                 // A number that reads is taken from 1 up to, but not including, Max_Ref_Default,
                 // and its fraction is cut off. The file can thus lower the size but not raise it,
                 // and the bounds keep the conversion to int in range.
                 if (!read_number(value_of(l), x)) return Line_Result::End_Section;
                 // A store of no entry holds nothing: such a size is not taken.
                 if (x < static_cast<float>(Max_Ref_Default) && x >= 1.f) s.Max_ref = static_cast<int>(x);
                 return Line_Result::Go_On;
               });
}

void read_create_ins(Settings_File& file) {
  Settings_Record& s = Settings_Owner::settings;
  scan_section(file, header_exact({"[CREATE INS]"}), true, Section_Rule::Common, nullptr,
               [&](const std::string&, const std::string& l) {
                 std::string v = value_of(l);
                 if (key_is(l, "get_sample_id")) {
                   // A "yes" switches this on; another answer leaves it as it was.
                   if (TU::answer_is_yes(v)) s.get_sample_ID = true;
                 } else if (key_is(l, "temperature")) {
                   // The K must be the last character. It is removed before the number is read,
                   // and the value is then turned into degrees Celsius with an offset of 273: "298
                   // K" gives 25, while a plain "25" stays 25.
                   const bool kelvin = !v.empty() && (v.back() == 'K' || v.back() == 'k');
                   if (kelvin) v.pop_back();
                   float t = 0.f;
                   if (!read_number(v, t)) return Line_Result::End_Section;
                   s.INS_temperature = kelvin ? t - 273.f : t;
                 } else if (key_is(l, "u_threshold")) {
                   float u = 0.f;
                   if (!read_number(v, u)) return Line_Result::End_Section;
                   s.U_threshold = u;
                 }
                 return Line_Result::Go_On;
               });
}

void read_command_line_arguments(Settings_File& file) {
  Settings_Record& s = Settings_Owner::settings;
  Command_Line_Switches& sw = Settings_Owner::switches;
  scan_section(file, header_exact({"[COMMAND LINE ARGUMENTS]"}), false, Section_Rule::Common, nullptr,
               [&](const std::string&, const std::string& l) {
                 // Anything but a "yes" leaves the request untouched, so the file can add requests
                 // but not withdraw one made elsewhere.
                 if (!TU::answer_is_yes(value_of(l))) return Line_Result::Go_On;
                 Command_Line_Create& c = s.command_line_create;
                 Create_Requests& r = s.create_requests;
                 if (key_is(l, "create_ace")) {
                   // A request is set in two records at once: command_line_create and the one that
                   // holds the request itself. The PYMOL and PAT_PRF requests have their second
                   // flag in the switches.
                   c.ACE = r.CREATE_ACE = true;
                 } else if (key_is(l, "create_cel")) {
                   c.CEL = r.CREATE_CEL = true;
                 } else if (key_is(l, "create_qvl")) {
                   c.QVL = r.CREATE_QVL = true;
                 } else if (key_is(l, "create_svz")) {
                   c.SVZ = r.CREATE_SVZ = true;
                 } else if (key_is(l, "create_cif_pymol")) {
                   c.CIF_PYMOL = sw.create_CIF_PYMOL = true;
                 } else if (key_is(l, "create_ins")) {
                   c.INS = r.CREATE_INS = true;
                 } else if (key_is(l, "create_pcr")) {
                   c.PCR = r.CREATE_PCR = true;
                 } else if (key_is(l, "create_pat_prf")) {
                   c.PAT_PRF = sw.create_PAT_PRF = true;
                   // "create_pat_prf" has 14 characters, so its suffix starts at index 14:
                   // "create_pat_prf_1" and "create_pat_prf_out" also ask for the output. The key
                   // test above ensures that the line is at least 14 long, which substr needs.
                   if (l.substr(14, 2) == "_1" || vx::rt::lower(l.substr(14, 4)) == "_out") s.create_PAT_PRF_output = true;
                 }
                 return Line_Result::Go_On;
               });
}

void read_options(Settings_File& file) {
  Settings_Record& s = Settings_Owner::settings;
  Command_Line_Switches& sw = Settings_Owner::switches;
  scan_section(file, header_exact({"[OPTIONS]"}), false, Section_Rule::Common, nullptr,
               [&](const std::string&, const std::string& l) {
                 const std::string v = value_of(l);
                 // Both answers are worked out once. Most options act on one of them, namely the
                 // one that changes their start value, so an unclear answer leaves the option as
                 // it is.
                 const bool yes = TU::answer_is_yes(v), no = TU::answer_is_no(v);
                 if (key_is(l, "lock_wave_value")) {
                   float x = 0.f;
                   // An unreadable value is ignored here and the section goes on, unlike pdp_wave
                   // and cif_torsion_limit below, which end it.
                   if (read_number(v, x)) s.LOCK_wave_value = x;
                 } else if (key_is(l, "cif_format80")) {
                   if (no) s.CIF_format80 = false;
                 } else if (key_is(l, "include_res_file")) {
                   if (yes) s.include_RES_file = true;
                 } else if (key_is(l, "include_hkl_file")) {
                   // The command line has priority: once include_HKL_from_command_line is not 0,
                   // the file can no longer switch the inclusion on.
                   if (yes && sw.include_HKL_from_command_line == 0) sw.include_HKL_file = true;
                 } else if (key_is(l, "include_experimenter")) {
                   if (yes) s.include_experimenter = true;
                 } else if (key_is(l, "update_parameters")) {
                   if (no) s.update_parameters = false;
                 } else if (key_is(l, "html_report_header") || key_is(l, "report_header")) {
                   if (no) s.report_header = false;
                 } else if (key_is(l, "report_logo_1")) {
                   s.report_logo_1 = v;
                 } else if (key_is(l, "report_logo_2")) {
                   s.report_logo_2 = v;
                 } else if (key_is(l, "expert_mode")) {
                   if (yes) Tabrix_Settings::set_expert_mode(true);
                 } else if (key_is(l, "distangle.out")) {
                   // Looks at the expert mode in force when this line is read, so expert_mode has
                   // to stand above it in the file unless the mode is already on.
                   if (yes && Tabrix_Settings::session.expert_mode) s.keep_distangle_out = true;
                 } else if (key_is(l, "debug")) {
                   if (yes) {
                     // The switches are changed in a copy and handed over as a whole, so those not
                     // named here keep their values.
                     Tabrix_Debug::Debug_Switches d = Tabrix_Debug::switches;
                     if (key_is(l, "debug_level_3")) {
                       // Level 3 includes level 2, and each of the debug keys also turns on
                       // debug_mode below.
                       d.debug_level_3 = d.debug_level_2 = true;
                     } else if (key_is(l, "debug_level_2")) {
                       d.debug_level_2 = true;
                     }
                     d.debug_mode = true;
                     Tabrix_Debug::set_debug_switches(d);
                   }
                 } else if (key_is(l, "hkl_statistics")) {
                   if (no) s.hkl_statistics = false;
                 } else if (key_is(l, "hkl_format")) {
                   // The quotes are taken off first and the blanks after that, so blanks inside
                   // the quotes at the end of the format go as well.
                   s.hkl_format = trim(TU::remove_quotes(v));
                 } else if (key_is(l, "skip_start_menu")) {
                   if (no) sw.skip_start_menu = false;
                 } else if (key_is(l, "pdp_cu")) {
                   if (no) s.pdp_cu = false;
                 } else if (key_is(l, "pdp_beam")) {
                   // The first letter decides: "N" or "n" selects neutrons, and another value
                   // leaves the beam as it was.
                   if (!v.empty() && (v.front() == 'N' || v.front() == 'n')) sw.pdp_beam = "neutrons";
                 } else if (key_is(l, "pdp_wave")) {
                   float x = 0.f;
                   if (!read_number(v, x)) return Line_Result::End_Section;
                   s.pdp_wave = x;
                 } else if (key_is(l, "cartesian_frame%type")) {
                   // A frame type beginning with "C" is the one change possible here; other values
                   // keep the frame in force.
                   if (!v.empty() && (v.front() == 'C' || v.front() == 'c')) {
                     s.cartesian_frame_type = "C";
                     s.cartesian_frame_axis = "x // c";
                   }
                 } else if (key_is(l, "cif_torsion_limit")) {
                   float x = 0.f;
                   if (!read_number(v, x)) return Line_Result::End_Section;
                   // The sign is allowed but the size must be below 180: 175 is taken, while 180
                   // is ignored and the previous limit stays.
                   if (std::fabs(x) < 180.f) s.CIF_torsion_limit = x;
                 }
                 return Line_Result::Go_On;
               });
}

void read_pattern_simulation(Settings_File& file) {
  // The header has no closing bracket, so text may follow the word inside the brackets.
  scan_section(file, header_exact({"[PATTERN SIMULATION"}), false, Section_Rule::Common, nullptr,
               [](const std::string&, const std::string& l) {
                 // The first two characters choose the profile and the rest names the member:
                 // "x_profile_u = 0.01" sets U of profile 0, "n_profile_u" that of profile 1.
                 const std::string low = vx::rt::lower(l.substr(0, 2));
                 if (low != "x_" && low != "n_") return Line_Result::Go_On;
                 Pattern_Simulation_Profile& p = Profile_Owner::Values[low == "x_" ? 0 : 1];
                 // The addresses belong to the profile just chosen, so the table is built for each
                 // line.
                 const std::array<std::pair<const char*, float*>, 10> keys = {{{"profile_u", &p.U},
                                                                               {"profile_v", &p.V},
                                                                               {"profile_w", &p.W},
                                                                               {"profile_eta0", &p.eta0},
                                                                               {"profile_eta1", &p.eta1},
                                                                               {"pattern_step", &p.step},
                                                                               {"pattern_xmin", &p.xmin},
                                                                               {"pattern_xmax", &p.xmax},
                                                                               {"pattern_background", &p.background},
                                                                               {"pattern_scale", &p.scale}}};
                 // The prefix has been matched, so the line has at least two characters and
                 // substr(2) is valid.
                 const std::string rest = l.substr(2);
                 for (const auto& [key, field] : keys) {
                   if (!key_is(rest, key)) continue;
                   float x = 0.f;
                   if (read_number(value_of(l), x)) *field = x;  // an empty or unreadable value keeps the profile
                   break;
                 }
                 return Line_Result::Go_On;
               });
}

// Fills the settings record and, in parallel, entries, which read_setting_file returns so that its
// caller can enter the matrices where they are selected.
void read_user_matrices(Settings_File& file, User_Matrix_Entries& entries) {
  Settings_Record& s = Settings_Owner::settings;
  scan_section(file, header_exact({"[USER TRANSFORMATION MATRICES]"}), false, Section_Rule::Own,
               [&] {
                 // Runs when the header is met: a file without this section leaves the matrices
                 // already known as they are.
                 s.user_matrix_count = 0;
                 s.user_matrix_read = {};
               },
               [&](const std::string& raw, const std::string&) {
                 // Works on the line as read, so the key must start in the first column.
                 const std::string key = vx::rt::lower(raw.substr(0, 5));
                 if (key.size() < 5 || !begins_with(key, "mat_")) return Line_Result::Go_On;
                 // The character after "mat_" becomes a number: '3' gives 3, stored in slot 2. A
                 // letter or a blank gives a value outside the range and is reported below.
                 const int n = key[4] - '0';
                 if (n < 1 || n > Max_User_Matrices) {
                   Tabrix_Screen::write_info(std::string(" => tabrix.ini: ").append(trim(raw.substr(0, 5)))
                                                .append(" is no user matrix (mat_1 to mat_5): the line is skipped."));
                   return Line_Result::Go_On;
                 }
                 std::string v = value_of(raw);
                 // The comment is split off here and not by the scan, because its text is kept.
                 // For "1 0 0 0 1 0 0 0 1 ! identity" the numbers go to v and "identity" to
                 // comment.
                 const std::size_t bang = v.find('!');
                 std::string comment;
                 bool has_comment = false;
                 if (bang != std::string::npos) {
                   comment = trim(vx::rt::adjustl(v.substr(bang + 1)));
                   has_comment = !comment.empty();
                   v.resize(bang);
                 }
                 std::array<float, 9> m{};
                 // The values are read into a local array first, so a list that fails leaves the
                 // stored matrix untouched.
                 bool read = vx::rt::read_list_from(v, m).ok();
                 // An infinite value or NaN in any place refuses the whole matrix.
                 for (float x : m) read = read && std::isfinite(x);
                 // The values given count only when there are nine of them.
                 if (read && vx::rt::len_trim(v) != 0) {
                   const auto slot = static_cast<std::size_t>(n - 1);
                   // The values fill the matrix with the second index running fastest: value 3 * i
                   // + j goes to [i][j], so the fourth one, at index 3, lands in [1][0].
                   for (int i = 0; i < 3; ++i) {
                     for (int j = 0; j < 3; ++j) {
                       s.user_matrices[slot][static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                           m[static_cast<std::size_t>(3 * i + j)];
                     }
                   }
                   s.user_matrix_read[slot] = true;
                   // MATR #35 to #39 select the user matrices.
                   entries.matrix[slot] = s.user_matrices[slot];
                   // The count is the highest slot that holds a matrix, so that no request reaches an empty one.
                   s.user_matrix_count = std::max(s.user_matrix_count, n);
                 }
                 // The slot named by the key takes the comment, whether or not its numbers were read.
                 if (has_comment) {
                   s.user_matrix_texts[static_cast<std::size_t>(n - 1)] = comment;
                   entries.text[static_cast<std::size_t>(n - 1)] = comment;
                 }
                 return Line_Result::Go_On;
               });
}

void read_user_shortcuts(Settings_File& file) {
  Settings_Record& s = Settings_Owner::settings;
  // The count alone is reset; old texts beyond it stay in the arrays but no longer count.
  scan_section(file, header_exact({"[USER SHORTCUTS]"}), false, Section_Rule::Own, [&] { s.shortcut_count = 0; },
               [&](const std::string& raw, const std::string&) {
                 // Tested before anything is stored, so n stays inside the arrays. The message
                 // appears when a line beyond the last place is met, not when the table is just
                 // full.
                 if (s.shortcut_count >= Max_Shortcuts) {
                   Tabrix_Screen::write_info(" => tabrix.ini: USER SHORTCUTS holds at most 10 shortcuts: the others are skipped.");
                   return Line_Result::End_Section;
                 }
                 // The Own rule passes on lines that contain "=", so eq is a valid position.
                 const std::size_t eq = raw.find('=');
                 std::string text = raw.substr(eq + 1);
                 const std::size_t bang = text.find('!');
                 if (bang != std::string::npos) text.resize(bang);
                 const auto n = static_cast<std::size_t>(s.shortcut_count);
                 // The name is kept as typed, blanks included, up to 32 characters; the text has
                 // its blanks removed at both ends.
                 s.shortcut_name[n] = cut(raw.substr(0, eq), 32);
                 s.shortcut_text[n] = trim(cut(vx::rt::adjustl(trim(text)), 32));
                 ++s.shortcut_count;
                 return Line_Result::Go_On;
               });
}

void read_programs(Settings_File& file) {
  Settings_Record& s = Settings_Owner::settings;
  scan_section(file, header_exact({"[STRUCTURE PROGRAMS]", "[PROGRAMS]"}), false, Section_Rule::Common, nullptr,
               [&](const std::string&, const std::string& l) {
                 const std::string v = value_of(l);
                 // Pairs each key with its member, so a new program text needs one more row and a
                 // larger array size. The values go in as they stand, and an empty value empties
                 // the member.
                 const std::array<std::pair<const char*, std::string*>, 9> keys = {
                     {{"structure_solution_name", &s.structure_solution_name},
                      {"structure_solution_reference", &s.structure_solution_reference},
                      {"structure_solution_cif_ref", &s.structure_solution_cif_ref},
                      {"structure_refinement_name", &s.structure_refinement_name},
                      {"structure_refinement_reference", &s.structure_refinement_reference},
                      {"structure_refinement_cif_ref", &s.structure_refinement_cif_ref},
                      {"absorption_correction_name", &s.absorption_correction_name},
                      {"absorption_correction_reference", &s.absorption_correction_reference},
                      {"absorption_correction_cif_ref", &s.absorption_correction_cif_ref}}};
                 for (const auto& [key, field] : keys) {
                   if (!key_is(l, key)) continue;
                   *field = v;
                   // These two references also belong to the device texts. This has to happen
                   // after derive_device_settings, which replaces the whole of texts for a
                   // recognised device and would wipe them.
                   if (field == &s.structure_solution_cif_ref) Device_Owner::Values.texts[COMPUTING_structure_solution] = v;
                   if (field == &s.structure_refinement_cif_ref) Device_Owner::Values.texts[COMPUTING_structure_refinement] = v;
                   break;
                 }
                 return Line_Result::Go_On;
               });
}

// Quotes are removed as a pair: a text with a quote at one end alone, or a single quote character,
// comes back unchanged.
std::string without_outer_quotes(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// in_folder adds its own separator, so one at the end of the folder is taken off first. A single
// one is removed.
std::string without_trailing_separator(std::string s) {
  if (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

// A file of a folder by the name it has on this system, so that messages name the file that is read.
std::string in_folder(const std::string& folder, std::string_view name) {
  // Does not look for a separator at the end of folder; the caller removes it beforehand.
  return std::string(folder).append(1, vx::rt::path_separator()).append(name);
}

// The settings file of a folder (empty for the current one): tabrix.ini, or TABRIX.INI where only that is there;
// tabrix.ini, the name said missing, where there is neither.
std::string settings_file_in(const std::string& folder) {
  // An empty folder gives the bare name, which is looked up in the current folder. With in_folder
  // it would become a path from the root.
  const auto named = [&](std::string_view name) { return folder.empty() ? std::string(name) : in_folder(folder, name); };
  const std::string lower = named("tabrix.ini"), upper = named("TABRIX.INI");
  // The lower-case name wins when both exist. The result is a name and no proof that the file is
  // there, so callers still have to test it.
  return !vx::rt::file_exists(lower) && vx::rt::file_exists(upper) ? upper : lower;
}

// The echoes come in from outside as functions, so this module needs no knowledge of how a group
// is printed. With debug mode off nothing is called.
void echo(const Settings_Echo& echoes, Settings_Group group) {
  if (Tabrix_Debug::switches.debug_mode) echoes.group(group);
}

// Three lines of the trace while debug mode is on: an empty line, the note, an empty line.
void trace_note(std::string_view note) {
  // Tested once for all three lines, so the frame of empty lines never appears without its note.
  if (!Tabrix_Debug::switches.debug_mode) return;
  Tabrix_Debug::write_debug_key_value("", "");
  Tabrix_Debug::write_debug_line(note);
  Tabrix_Debug::write_debug_key_value("", "");
}

void missing_settings_file(const Settings_Echo& echoes, std::string_view what) {
  // The message is built first because the file name is cleared at the end of this function.
  const std::string line = std::string("!! ").append(trim(settings.TABRIX_ini)).append(what);
  Tabrix_Screen::write_info("");
  Tabrix_Screen::write_info(line);
  Tabrix_Screen::write_info("");
  // Without a file no device is named, so the APEX set becomes the one in force. This comes before
  // the trace, which is to show the values that will be used.
  Device_Owner::Values.texts = Device_Owner::Values.APEX_texts;
  if (Tabrix_Debug::switches.debug_mode) {
    echoes.user_device_start_values();
    Tabrix_Debug::write_debug_key_value("", "");
    Tabrix_Debug::write_debug_key_value(line, "");
    Tabrix_Debug::write_debug_key_value("", "");
    echoes.other_start_values();
  }
  // An empty name records that no settings file is in force.
  Settings_Owner::settings.TABRIX_ini.clear();
}

}  // namespace

// The setters in this group write one member each and have no further effect, so whatever depends
// on the value is left to the caller.
void set_keyboard_mode(bool on) { Session_Owner::Values.keyboard_mode = on; }
void set_expert_mode(bool on) { Session_Owner::Values.expert_mode = on; }
void set_CIF_output(bool on) { Session_Owner::Values.CIF_output = on; }

void set_results_output(bool on) { Settings_Owner::switches.results_output = on; }
void set_create_CIF_PYMOL(bool on) { Settings_Owner::switches.create_CIF_PYMOL = on; }
void set_P4P_file_name(const std::string& name) { Settings_Owner::switches.p4p_file_name = name; }

// Replaces the texts in place with the function the caller supplies, so a second call converts
// them again. The initials and the team are not converted.
void set_user_CIF_texts(std::string (*convert)(std::string_view)) {
  Settings_Record& s = Settings_Owner::settings;
  for (std::string* t : {&s.USER_name, &s.USER_first_name, &s.USER_address, &s.USER_email, &s.USER_web}) {
    *t = convert(*t);
  }
}

// 'A' gives "a // x" and every other letter "c // x", while the type takes the letter as it is
// given.
void set_cartesian_frame_type(char axis) {
  Settings_Owner::settings.cartesian_frame_type = std::string(1, axis);
  Settings_Owner::settings.cartesian_frame_axis = axis == 'A' ? "a // x" : "c // x";
}

// Takes degrees Celsius, the unit in which read_create_ins also leaves its value.
void set_INS_temperature(float celsius) { Settings_Owner::settings.INS_temperature = celsius; }
void set_U_threshold(float threshold) { Settings_Owner::settings.U_threshold = threshold; }
void set_hkl_format(const std::string& format) { Settings_Owner::settings.hkl_format = format; }

// at() throws for a row outside the table before anything has changed. Other rows keep their mark
// and the wavelength is not set; get_X_radiation does both.
void select_anode(std::size_t row) {
  Settings_Owner::X_anode_table.at(row).selected = true;
  Settings_Owner::beam.X_anode_found = true;
}

// Leaves exactly one of the three flags true: any text other than "neutrons" or "electrons" counts
// as X-rays. The comparison is case-sensitive and ignores the outer blanks that trim removes.
void set_beam_kind(const std::string& text) {
  Beam_State& b = Settings_Owner::beam;
  b.beam_text = text;
  b.beam_is_neutrons = trim(text) == "neutrons";
  b.beam_is_electrons = trim(text) == "electrons";
  b.beam_is_X_rays = !b.beam_is_neutrons && !b.beam_is_electrons;
}

void set_measurement_temperature(const std::string& text) { Device_Owner::Values.cell_measurement_temperature = text; }

// Belongs before read_setting_file. Called afterwards it replaces what the file has set by the
// defaults, apart from what set_settings_defaults carries over.
void reset_settings() {
  set_settings_defaults(Settings_Owner::settings);
  set_device_defaults(Device_Owner::Values);
  set_anode_defaults();
  set_profile_defaults();
  Settings_Owner::beam = Beam_State{};
  Settings_Owner::switches = Command_Line_Switches{};
  Tabrix_Debug::set_debug_switches(Tabrix_Debug::Debug_Switches{});
  Session_Owner::Values = Session_Modes{};
}

// Selects the anode for a code such as "XCU" or "X_CU" and puts its Ka1 wavelength in force. The
// code must be in upper case and match as a whole.
void get_X_radiation(std::string_view code) {
  // Both lists follow the row order of set_anode_defaults, because the place of a code serves as
  // the index into X_anode_table.
  static constexpr std::array<std::string_view, 7> three = {"XAG", "XMO", "XCU", "XNI", "XCO", "XFE", "XCR"};
  static constexpr std::array<std::string_view, 7> four = {"X_AG", "X_MO", "X_CU", "X_NI", "X_CO", "X_FE", "X_CR"};
  const std::string c = trim(code);
  Settings_Owner::beam.X_anode_found = false;
  // The size of the list means "not found", as no valid index reaches it.
  std::size_t found = three.size();
  for (std::size_t i = 0; i < three.size(); ++i) {
    if ((c.size() == 3 && c == three[i]) || (c.size() == 4 && c == four[i])) found = i;
  }
  // Runs for an unknown code as well: found is then 7, no row is equal to it, and all marks are
  // cleared.
  for (std::size_t i = 0; i < X_anode_table.size(); ++i) Settings_Owner::X_anode_table[i].selected = i == found;
  if (found == three.size()) {
    // For an unknown code the present wavelength is handed back, so its value does not change, and
    // X_anode_found stays false.
    Tabrix_Crystal_Data::set_wavelength(Tabrix_Crystal_Data::crystal_data.wavelength, false);
    return;
  }
  // "X_CU" leads to row 2 and so to 1.5406.
  Tabrix_Crystal_Data::set_wavelength(X_anode_table[found].Ka1);
  Settings_Owner::beam.X_anode_found = true;
}

// Turns the names read by read_device into beam flags, a wavelength and the device texts. The
// radiation is treated first and the diffractometer second, so a device with a fixed anode has the
// last word.
void derive_device_settings() {
  Device_Settings& d = Device_Owner::Values;
  const std::string R = vx::rt::upper(trim(d.DEVICE_radiation));
  const std::string D = vx::rt::upper(trim(d.DEVICE_diffractometer));
  // True while the start value stands. A wavelength from the file is never replaced by that of an
  // anode.
  const bool wave_unknown = trim(d.DEVICE_wave) == "?";
  Settings_Owner::beam.X_anode_found = false;
  // A first letter X is enough for the X-ray beam, while neutrons need exactly "NEUT". Another
  // radiation leaves the beam flags as they were.
  if (!R.empty() && R.front() == 'X') {
    Settings_Owner::beam.beam_is_neutrons = false;
    Settings_Owner::beam.beam_is_X_rays = true;
    if (wave_unknown) get_X_radiation(R);
    Settings_Owner::beam.beam_defined = true;
  } else if (R == "NEUT") {
    Settings_Owner::beam.beam_is_neutrons = true;
    Settings_Owner::beam.beam_is_X_rays = false;
    Settings_Owner::beam.beam_defined = true;
  }
  if (begins_with(R, "X_MO")) {
    d.texts[diffrn_radiation_type] = "MoK\\a";
  } else if (begins_with(R, "X_CU")) {
    d.texts[diffrn_radiation_type] = "CuK\\a";
  }
  // This text and the radiation type above last when no device below is recognised; otherwise the
  // assignment of a device set to d.texts replaces them.
  d.texts[diffrn_radiation_wavelength] = d.DEVICE_wave;

  // Compares the start of the name, so "D8V_CU" also accepts a longer name that begins with it.
  auto any_head = [&D](std::initializer_list<std::string_view> heads) {
    for (std::string_view h : heads) {
      if (begins_with(D, h)) return true;
    }
    return false;
  };
  if (begins_with(D, "APEX")) {
    d.APEX = true;
    d.texts = d.APEX_texts;
  } else if (any_head({"D8_VENTURE_CU", "D8V_CU", "D8 VENTURE CU", "D8V CU"})) {
    d.D8_VENTURE = d.D8V_CU = true;
    // The device fixes the radiation whatever the file says. If the file gives X_Mo with D8V_CU
    // and no wavelength, the call below replaces the anode chosen above by Cu.
    d.DEVICE_radiation = "X_Cu";
    if (wave_unknown) get_X_radiation("X_CU");
    d.texts = d.D8V_CU_texts;
  } else if (any_head({"D8_VENTURE_MO", "D8V_MO", "D8 VENTURE MO", "D8V MO"})) {
    d.D8_VENTURE = d.D8V_MO = true;
    d.DEVICE_radiation = "X_Mo";
    if (wave_unknown) get_X_radiation("X_MO");
    d.texts = d.D8V_MO_texts;
  } else if (D == "D8_VENTURE" || D == "D8 VENTURE" || D == "D8V") {
    // The names without an anode are compared as a whole. The radiation and the wavelength then
    // stay as derived from the file.
    d.D8_VENTURE = true;
    d.texts = d.D8_VENTURE_texts;
  } else if (begins_with(D, "KCCD")) {
    d.KCCD = true;
    d.texts = d.KCCD_texts;
  } else if (any_head({"SAPHIRE", "EXCALIBUR"})) {
    d.XCALIBUR = true;
    d.texts = d.XCALIBUR_texts;
  } else if (begins_with(D, "SUPERNOVA")) {
    d.SUPERNOVA = true;
    d.texts = d.SUPERNOVA_texts;
  } else if (begins_with(D, "X2S")) {
    d.X2S = true;
    // A name that matches none of the branches sets no flag and keeps the general texts.
    d.texts = d.X2S_texts;
  }
}

// Finds the settings file, reads its groups in a fixed order and returns the user matrices with
// their comments. Without a usable file the result is empty and the start values stay in force.
User_Matrix_Entries read_setting_file(const Settings_Echo& echoes) {
  Settings_Record& s = Settings_Owner::settings;
  std::string tabrix = vx::rt::get_environment_variable("TABRIX");
  s.TABRIX_path = trim(tabrix);
  if (!s.TABRIX_path.empty()) {
    // The quotes go first: in a quoted path that ends with a separator, the separator becomes the
    // last character only after that.
    s.TABRIX_path = without_trailing_separator(without_outer_quotes(s.TABRIX_path));
    // Only the names are put together here; whether the style files exist is not tested.
    s.TABRIX_css = in_folder(s.TABRIX_path, "tabrix.css");
    s.TABRIX_report_css = in_folder(s.TABRIX_path, "tabrix_report.css");
  }
  // Both branches below need these paths. In the second one they must be known before the settings
  // file is looked for in the Plotvane folder.
  auto set_plotvane = [&] {
    s.Plotvane_path = trim(vx::rt::get_environment_variable("PLOTVANE"));
    if (!s.Plotvane_path.empty()) {
      s.Plotvane_path = without_trailing_separator(s.Plotvane_path);
      s.Plotvane_exe = in_folder(s.Plotvane_path, "plotvane.exe");
    }
  };
  // A file in the current folder goes before those of the environment variables, so a user can
  // have settings for one working folder.
  if (const std::string here = settings_file_in(""); vx::rt::file_exists(here)) {
    s.TABRIX_ini = here;
    set_plotvane();
  } else {
    // settings_file_in returns a name even when no file is there. With TABRIX set, TABRIX_ini is
    // therefore filled, the Plotvane folder is not tried, and a missing file is reported below
    // under the TABRIX folder.
    if (!s.TABRIX_path.empty()) s.TABRIX_ini = settings_file_in(s.TABRIX_path);
    set_plotvane();
    if (!s.Plotvane_path.empty() && s.TABRIX_ini.empty()) s.TABRIX_ini = settings_file_in(s.Plotvane_path);
    // With neither variable set there is no name to report, so the function ends with a note in
    // the trace and no message on the screen.
    if (s.TABRIX_ini.empty() && s.Plotvane_exe.empty()) {
      trace_note("No environment variable defined for TABRIX.");
      return {};
    }
    if (s.Plotvane_exe.empty()) trace_note("Plotvane not installed or wrong Plotvane environment variable.");
  }
  if (Tabrix_Debug::switches.debug_mode) {
    Tabrix_Debug::write_debug_key_value("", "");
    Tabrix_Debug::write_debug_key_value("TABRIX_ini", trim(s.TABRIX_ini));
    Tabrix_Debug::write_debug_key_value("TABRIX_css", trim(s.TABRIX_css));
    Tabrix_Debug::write_debug_key_value("TABRIX_report_css", trim(s.TABRIX_report_css));
    Tabrix_Debug::write_debug_key_value("", "");
    Tabrix_Debug::write_debug_key_value("Plotvane_path", trim(s.Plotvane_path));
    Tabrix_Debug::write_debug_key_value("Plotvane_exe", trim(s.Plotvane_exe));
    Tabrix_Debug::write_debug_key_value("", "");
  }
  s.TABRIX_ini = without_outer_quotes(s.TABRIX_ini);
  // Tested apart from the opening, so the user learns whether the file is missing or is there but
  // cannot be read.
  if (!vx::rt::file_exists(s.TABRIX_ini)) {
    missing_settings_file(echoes, " does not exist. Default values will be used.");
    return {};
  }
  const int unit = vx::rt::free_unit();
  // A negative unit means that none is free; the test comes first, so open is not called with it.
  if (unit < 0 || vx::rt::open(unit, vx::rt::native(s.TABRIX_ini), {.status = "old", .action = "read"}).error()) {
    missing_settings_file(echoes, " cannot be read. Default values will be used.");
    return {};
  }
  using G = Settings_Group;
  // The readers share this object and rewind it themselves. Their order below matters for what
  // they do to the settings, not for the order of the sections in the file.
  Settings_File file(unit);
  read_external_applications(file);
  read_web_addresses(file);
  echo(echoes, G::Web);
  read_user(file);
  echo(echoes, G::User);
  read_device(file);
  // Needs the whole device section, so it cannot run inside the reader. It has to come before the
  // echo, which shows the derived values, and before read_programs, which adds to the texts chosen
  // here.
  derive_device_settings();
  echo(echoes, G::Device);
  read_parameters(file);
  echo(echoes, G::Parameters);
  read_arrays(file);
  echo(echoes, G::Arrays);
  read_create_ins(file);
  echo(echoes, G::Create_Ins);
  read_command_line_arguments(file);
  echo(echoes, G::Command_Line);
  // Earlier groups are echoed if debug mode was on before the file was read; a debug key in this
  // group takes effect from here on.
  read_options(file);
  // The file may switch the trace on: it is opened then, and the groups read after it are echoed.
  if (Tabrix_Debug::switches.debug_mode && Tabrix_Debug::trace_unit == 0) Tabrix_Debug::open_debug_file();
  echo(echoes, G::Options);
  read_pattern_simulation(file);
  echo(echoes, G::Pattern);
  // Filled by read_user_matrices alone and returned at the end; slots the file does not give keep
  // their initial state.
  User_Matrix_Entries entries;
  read_user_matrices(file, entries);
  echo(echoes, G::Matrices);
  read_user_shortcuts(file);
  echo(echoes, G::Shortcuts);
  // Stays after derive_device_settings, so that the program references are written into the device
  // texts finally chosen.
  read_programs(file);
  echo(echoes, G::Programs);
  // No return stands between the successful opening and this line, so the unit is given back after
  // a normal run through the groups.
  vx::rt::close(unit);
  return entries;
}

}  // namespace Tabrix_Settings
