// Writes the experiment CIF the collection software would, so the archive can be completed from it.
#include "cif_writers/Tabrix_Import_CIF.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Staged_Output.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_File_Names.hpp"
#include "model/Tabrix_Settings.hpp"
#include "readers/Tabrix_Experiment_Files.hpp"
#include "reflections/Tabrix_Reflection_Import.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Data_Stores.hpp"

// Builds import.cif from an experiment's P4P file, listings, first frame and reflections, or
// P4P.cif from the P4P file alone. import_steps reads the inputs into records shared with other
// modules, create_CIF_P4P_import writes the header and data blocks under a work name, the
// reflections are appended there, and the whole is copied to import.cif. read_frame_header stores
// what the frame tells in import_record, from which write_import_CIF_header takes its lines.
// Inputs must be read before the header is composed, and the header must be committed before
// reflections are added. When a step stops the import, give_up_import removes the work file.
struct Tabrix_Import_CIF::Import_CIF_Access {
  static constexpr Import_CIF_Variables& Values = Import_CIF_Store::Values;
};

namespace {
// The writable side of the module's state: read_frame_header records through V, while the header
// writer reads the same record through the const view import_record.
auto& V = Tabrix_Import_CIF::Import_CIF_Access::Values;
}  // namespace

namespace Tabrix_Import_CIF {

namespace {

namespace EF = Tabrix_Experiment_Files;
using Tabrix_CIF_Blocks::write_CIF_file;
using Tabrix_CIF_Output::write_CIF_line;
using Tabrix_Screen::write_info;

// Both constants are 78 characters wide, the width write_framed_line gives a text that fits, so
// the right edge of the box lines up.
const std::string Separator_Line = std::string("#").append(76, '-').append("#");
const std::string Empty_Framed_Line = std::string("#").append(76, ' ').append("#");

std::string trim(std::string_view s) { return vx::rt::trim(s); }

// The failure of the import CIF's head: its opening, a lost line or its close.
vx::rt::IoStatus import_failure;

// A header line is composed in 80 characters before it is framed.
void framed(std::string text) {
  if (text.size() > 80) text.resize(80);
  write_framed_line(text);
}

// For lines that must not get a frame: the separators carry their own "#", and the blank lines and
// "data_collect" stand outside the box.
void raw_line(std::string_view text) { write_CIF_line(text, true); }

// Lowers the whole name and raises its first letter alone: "USER ONE" becomes "User one". The test
// for an empty name guards the access to s[0].
std::string name_case(std::string_view name) {
  std::string s = vx::rt::lower(trim(name));
  if (!s.empty()) s[0] = vx::rt::upper(s.substr(0, 1))[0];
  return s;
}

// The team codes of the institute's research groups; none is listed in this build.
constexpr std::array<std::string_view, 0> Team_Codes{};

// The value after a header key: the given count of characters, or the first numbers.
std::string after(const std::string& line, std::size_t at, std::size_t count) {
  // A key that ends its line leaves nothing to cut, and the result is then an empty string; a
  // value shorter than count is returned as far as the line goes.
  return at < line.size() ? line.substr(at, count) : std::string();
}

}  // namespace

void write_framed_line(std::string_view text) {
  const std::string t = trim(text);
  std::string l = std::string("# ").append(t);
  // The frame holds 75 characters of text: 2 for "# ", 75, then "#" in column 78. The size test
  // also keeps the unsigned subtraction from wrapping; a longer text gets no padding and moves the
  // closing "#" to the right.
  if (l.size() < 77) l.append(77 - l.size(), ' ');
  write_CIF_line(l.append("#"), true);
}

void write_framed_line_centred(std::string_view text) {
  const std::string t = trim(text);
  // "Data collection" has 15 characters, so k = 63 / 2 = 31 and the text starts in column 34. The
  // difference is taken in int because a text above 78 characters makes it negative, which max
  // then turns into no indent.
  const int k = (78 - static_cast<int>(t.size())) / 2;
  write_framed_line(std::string(static_cast<std::size_t>(std::max(0, k)), ' ').append(t));
}

// The name is put in upper case before it is compared, so entries of Team_Codes have to be in
// upper case to match. While the table is empty the loop has no pass and the answer is false for
// every name.
bool is_team_code(std::string_view name) {
  const std::string n = vx::rt::upper(trim(name));
  if (n.size() < 3 || n.size() > 5) return false;
  for (std::string_view code : Team_Codes) {
    if (code == n) return true;
  }
  return false;
}

std::string proposer_line(std::string_view folder) {
  std::string proposer, team;
  Tabrix_Outside_Programs::get_folder_names(folder, proposer, team);
  // An empty result tells write_import_CIF_header to leave the line out altogether, which happens
  // as soon as one of the two names is missing or begins with "?".
  if (proposer.empty() || team.empty() || proposer[0] == '?' || team[0] == '?') return "";
  // Folder names carry underscores where the line shows blanks: proposer "A_B" and team "XYZ" give
  // "A B [XYZ]", or "A B [XYZ/Brovik]" when the team is in the table.
  for (char& c : proposer) {
    if (c == '_') c = ' ';
  }
  std::string l = std::string("Proposer              : ").append(proposer).append(" [").append(team);
  return l.append(is_team_code(team) ? "/Brovik]" : "]");
}

// Fills import_record from the text keys of the first frame. Each early return leaves the record
// as it was, "?" in fields not yet set, and the header is still written, so a missing frame does
// not stop the import.
void read_frame_header() {
  Tabrix_Debug::trace_routine("read_frame_header");
  const EF::P4P_Record& p = EF::P4P_record;
  const std::string sample = trim(vx::rt::adjustl(p.sample_ID));
  std::string part = sample;
  // On this device the frame name begins with the anode: anode word "Mo" and sample "ab1" give
  // "../Mo_ab1_01_0001.sfrm", elsewhere "../ab1_01_0001.sfrm". The folder test below therefore has
  // to look at the joined name, not at the sample alone.
  if (Tabrix_Settings::device.D8_VENTURE) part = trim(p.anode_word).append("_").append(sample);
  // The frame is looked for beside the working folder only: a name that holds a folder part is no frame name.
  if (part.find_first_of("/\\") != std::string::npos || part.find("..") != std::string::npos) {
    vx::rt::write_line(6, std::string(" > Sample ID ").append(sample).append(" is not a file name: the frame header is not read"));
    return;
  }
  const std::string typed = std::string("../").append(part).append("_01_0001.sfrm");
  const std::string found = Tabrix_File_Names::resolve_file_name(typed);
  // When no existing name is resolved the typed one is tried, so that the failed open leads to the
  // message below. Binary mode keeps the bytes as they are, without line-end conversion.
  std::ifstream in(vx::rt::native(found.empty() ? typed : found), std::ios::binary);
  if (!in) {
    vx::rt::write_line(6, std::string(" > ..\\").append(part).append("_01_0001.sfrm does not exist !"));
    return;
  }
  Import_Record& r = V.import_record;
  bool dated = false;
  std::string line;
  const auto number = [](const std::string& text, float& x) { return vx::rt::read_list_from(text, x).ok(); };
  // The keys are searched independently of each other in each line, so several may share one line
  // and their order within it does not matter.
  while (std::getline(in, line)) {
    // Bounds the searches below on a very long line; a key beyond its first 8192 characters is not
    // seen.
    if (line.size() > 8192) line.resize(8192);
    std::size_t at = line.find("CREATED:");
    if (at != std::string::npos && !dated) {
      // Only the first CREATED: counts; a later one leaves the date alone.
      dated = true;
      std::string date = after(line, at + 8, 16);
      if (date.find('-') != std::string::npos) {
        for (char& c : date) {
          if (c == '-') c = '/';
        }
        static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        for (std::size_t m = 0; m < months.size(); ++m) {
          const std::size_t q = date.find(months[m]);
          if (q == std::string::npos) continue;
          // The three letters of the month give way to its two-digit number: "07-Mar" is "07/Mar"
          // after the loop above and "07/03" here. The added blank makes up for the lost
          // character, and the break ends the search at the first month found. Names are matched
          // with their case; without a match the date keeps its letters.
          date = date.substr(0, q).append(vx::rt::sformat("(I2.2)", static_cast<int>(m + 1))).append(date.substr(q + 3)).append(" ");
          break;
        }
      }
      r.experiment_date = date;
    }
    // rfind takes the last TEMP: of the line, where the other keys take the first. A value of 0.1
    // or less is passed over, so a zero reading overwrites neither the device setting nor the
    // text.
    at = line.rfind("TEMP:");
    float x = 0.f;
    if (at != std::string::npos && number(line.substr(at + 5), x) && x > 0.1f) {
      Tabrix_Settings::set_measurement_temperature(vx::rt::sformat("(F8.2)", x));
      // Read back from the device settings after they were set, so the header line shows the
      // temperature the rest of the program works with.
      r.temperature_text = trim(Tabrix_Settings::device.cell_measurement_temperature).append("K");
    }
    at = line.find("DISTANC:");
    if (at != std::string::npos) {
      float d1 = 0.f, d2 = 0.f;
      // Two numbers must follow the key, and the second is used: "5.00 4.95" gives 10 x 4.95 =
      // "49.50", for the header line that states millimetres. With one number the field stays as
      // it was.
      if (vx::rt::read_list_from(line.substr(at + 8), d1, d2).ok()) r.detector_distance_text = vx::rt::sformat("(F5.2)", 10.f * d2);
    }
    at = line.find("TARGET :");
    if (at != std::string::npos) r.target_text = after(line, at + 8, 16);
    at = line.find("SOURCEK:");
    if (at != std::string::npos && number(line.substr(at + 8), x)) r.voltage_text = vx::rt::sformat("(F5.2)", x).append(" KV");
    at = line.find("SOURCEM:");
    if (at != std::string::npos && number(line.substr(at + 8), x)) r.current_text = vx::rt::sformat("(F5.2)", x).append(" mA");
    at = line.find("PROGRAM:");
    if (at != std::string::npos) r.acquisition_program = after(line, at + 8, 48);
    at = line.find("DETTYPE:");
    if (at != std::string::npos) {
      r.detector_type = after(line, at + 8, 16);
      // DETTYPE: ends the reading, so the rest of the frame is not scanned. It is tested last in
      // the loop because keys on the same line must be taken before the break.
      break;
    }
  }
}

// On a false return import_failure holds the cause of the failed opening, which import_steps
// passes on to fail_import. Lines lost later are not tested here but at the commit.
bool write_import_CIF_header() {
  Tabrix_Debug::trace_routine("write_import_CIF_header");
  // The head is made whole under the work name (tabrix.cif, when it held the channel, takes its name first); the
  // reflections are added to it before it takes the name import.cif.
  import_failure = Tabrix_CIF_Output::open_channel_file(Import_Work_Name);
  if (!import_failure.ok()) return false;
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  const Tabrix_Settings::Device_Settings& dev = Tabrix_Settings::device;
  const EF::P4P_Record& p = EF::P4P_record;
  const EF::Abs_Listing& abs = EF::abs_listing;
  const EF::Scan_Table& scans = EF::scan_table;
  const Tabrix_Settings::Command_Line_Switches& sw = Tabrix_Settings::switches;
  const Import_Record& r = import_record;
  raw_line("");
  raw_line(Separator_Line);
  write_framed_line_centred(std::string("CIF file created by TABRIX (").append(trim(Tabrix_Screen::program_version)).append(")"));
  raw_line(Separator_Line);
  raw_line(Empty_Framed_Line);
  framed(std::string("Experimenter          : ").append(trim(s.USER_first_name)).append(" ").append(name_case(s.USER_name)));
  const std::string type = trim(dev.texts[Tabrix_Settings::MEASUREMENT_device_type]);
  // The first and last characters are dropped, as the quotes of a quoted CIF value would be; a
  // text of two characters or fewer has nothing between them and leaves the field blank.
  framed(std::string("Instrument            : ").append(type.size() > 2 ? type.substr(1, type.size() - 2) : std::string()));
  framed(std::string("Laboratory            : ").append(trim(dev.DEVICE_lab)));
  // Must come before the lines below: r refers to the record this call fills, and date, source,
  // detector, temperature and distance are all printed from it.
  read_frame_header();
  if (!trim(r.experiment_date).empty()) {
    framed(std::string("Date of experiment    : ").append(trim(r.experiment_date)));
  } else {
    framed(std::string("Date of data reduction: ").append(trim(p.collection_date)));
  }
  const std::string proposer = proposer_line(Tabrix_Outside_Programs::get_current_folder());
  if (!proposer.empty()) framed(proposer);
  framed(std::string("Sample ID             : ").append(trim(p.sample_ID)));
  framed(std::string("Sample mosaic         : ").append(vx::rt::sformat("(2(1X,F5.2))", p.mosaicity)));
  raw_line(Empty_Framed_Line);
  framed(std::string("X-ray target          : ").append(trim(r.target_text)));
  framed(std::string("X-ray voltage         : ").append(trim(r.voltage_text)));
  framed(std::string("X-ray current         : ").append(trim(r.current_text)));
  framed(std::string("Detector              : ").append(trim(r.detector_type)));
  framed(std::string("Experiment temperature: ").append(trim(r.temperature_text)));
  raw_line(Empty_Framed_Line);
  if (scans.n_scans == 0) {
    framed("Number of scans: ?");
  } else {
    raw_line(Separator_Line);
    raw_line(Empty_Framed_Line);
    write_framed_line_centred("Data collection");
    raw_line(Empty_Framed_Line);
    framed(std::string("Software              : ").append(trim(r.acquisition_program)));
    framed(std::string("Crystal to detector distance (mm) : ").append(trim(r.detector_distance_text)));
    framed(vx::rt::sformat("(A,I2)", " Number of scans : ", scans.n_scans));
    if (scans.shutterless) framed(" Option          : shutterless mode");
    framed("       Scan      Time per frame (s)        Frame width (deg)    Frames");
    for (int i = 1; i <= scans.n_scans; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      // The number and its blanks take 19 characters in either case (1 + 18 or 2 + 17), so the
      // columns stay aligned from scan 10 on. With the indent of 10 and the 40 of the format
      // below, a row has 69 characters and fits the frame.
      const std::string number = vx::rt::sformat(i < 10 ? "(I1)" : "(I2)", i).append(i < 10 ? 18 : 17, ' ');
      framed(std::string(10, ' ').append(number).append(
          vx::rt::sformat("(F6.1,9X,F6.3,15X,I4)", scans.time_per_frame[k], scans.frame_width[k], scans.n_frames[k])));
    }
  }
  raw_line(Empty_Framed_Line);
  raw_line(Separator_Line);
  raw_line(Empty_Framed_Line);
  write_framed_line_centred("Data reduction");
  raw_line(Empty_Framed_Line);
  framed("Input files:");
  const std::string saint = trim(p.SAINT_version), program = trim(sw.absorption_program), version = trim(abs.version);
  const std::string P4P = trim(p.P4P_file_name);
  framed(std::string(" . P4P file (SAINT ").append(saint).append(") : ").append(P4P));
  std::string hkl = trim(sw.import_HKL_file_name);
  if (hkl.empty()) {
    // Without an HKL name on the command line it is derived from the P4P name up to and including
    // its first point: "ab1.p4p" gives "ab1.HKL".
    const std::size_t dot = P4P.find('.');
    hkl = P4P.substr(0, dot == std::string::npos ? P4P.size() : dot + 1).append("HKL");
  }
  const std::string raw = trim(sw.import_RAW_file_name);
  // The order of the tests matters: a RAW file named on the command line comes first, then an HKL
  // file with direction cosines, which is listed as RAW too. Only otherwise is the absorption
  // program named, with its version when the listing gave one.
  if (!raw.empty()) {
    framed(std::string(" . RAW file (SAINT ").append(saint).append(") : ").append(raw));
  } else if (Tabrix_Data_Stores::HKL_file_state.dir_cos) {
    framed(std::string(" . RAW file (SAINT ").append(saint).append(") : ").append(hkl));
  } else if (version.empty()) {
    framed(std::string(" . HKL file (").append(program).append(")       : ").append(hkl));
  } else {
    framed(std::string(" . HKL file (").append(program).append(" ").append(version).append("): ").append(hkl));
  }
  const std::string abs_name = trim(abs.abs_file_name);
  // The ABS file is listed only when it is really there, since its name alone does not prove that.
  if (!abs_name.empty() && Tabrix_Screen::test_file_exist(abs_name, "no_out")) {
    framed(std::string(" . ABS file (").append(program).append(" ").append(version).append("): ").append(abs_name));
  }
  raw_line(Empty_Framed_Line);
  if (!abs.point_group.empty() && abs.point_group[0] != '?') {
    framed(std::string(sw.TWINABS_file ? "Equivalent reflections defined according to point group  :"
                                       : "SADABS point group for merging  :")
               .append(abs.point_group));
    raw_line(Empty_Framed_Line);
  }
  if (abs.n_corrected != 0) {
    framed(vx::rt::sformat("(A,I8)", "Number of corrected reflections : ", abs.n_corrected));
    raw_line(Empty_Framed_Line);
  }
  raw_line(Empty_Framed_Line);
  raw_line(Separator_Line);
  raw_line("");
  // Must be the last entry of the header: CIF data items belong to the data block opened before
  // them, so all blocks written afterwards fall under "collect".
  raw_line("data_collect");
  raw_line("");
  return true;
}

// Any mode other than "P4P" takes the import path. The blocks appear in the file in the order of
// the calls, the ones after the first branch being common to both modes. P4P mode reports its own
// write failure here, while import mode leaves it in import_failure for the caller.
bool create_CIF_P4P_import(std::string_view mode) {
  const std::string m = trim(mode);
  Tabrix_Debug::trace_routine(std::string("create_CIF_P4P_import (").append(m).append(")"));
  if (m == "P4P") {
    write_CIF_file("P4P");
  } else {
    if (!write_import_CIF_header()) return false;
    for (const char* b : {"MATRIX_SAINT", "CHEMICAL_INFORMATION", "CHEMICAL_2"}) write_CIF_file(b);
  }
  for (const char* b : {"UNIT_CELL_INFO", "CRYSTAL_SYSTEM"}) write_CIF_file(b);
  write_CIF_file(Tabrix_Cell::cell_esd_known ? "CELL_PARAM_ESD" : "CELL_PARAM");
  write_CIF_file("CIF_THMIN,THMAX");
  if (Tabrix_Crystal_Data::crystal_data.wavelength_defined) write_CIF_file("CELL_WAVE");
  for (const char* b : {"CRYSTAL_INFORMATION", "ABSORPTION", "SADABS", "TMIN", "TMAX"}) write_CIF_file(b);
  const Tabrix_Settings::Device_Settings& dev = Tabrix_Settings::device;
  if (dev.APEX || dev.X2S) {
    write_CIF_file("APEX");
  } else if (dev.D8_VENTURE) {
    write_CIF_file("D8V");
  }
  if (m == "P4P") {
    // The commit shows whether the lines written so far reached the file; the channel is given
    // back after it whether it succeeded or not.
    const vx::rt::IoStatus st = Tabrix_CIF_Output::commit_channel_file();
    if (!st.ok()) Tabrix_Screen::write_file_error("P4P.cif", false, Staged_Output::Cause(st));
    Tabrix_CIF_Output::return_CIF_channel();
    return st.ok();
  }
  // A lost line of the import CIF shows when its head takes its name at the latest.
  import_failure = Tabrix_CIF_Output::commit_channel_file();
  return import_failure.ok();
}

void read_P4P_and_write_P4P_CIF() {
  EF::read_P4P(Tabrix_Settings::switches.p4p_file_name);
  // The result can be dropped, because a failed P4P.cif has already been reported inside the call.
  if (EF::P4P_record.read_success) create_CIF_P4P_import("P4P");
}

namespace {

// A file whose size cannot be read counts as 0 bytes, so import_steps takes a vanished work file
// for one to which no reflections were added.
std::uintmax_t size_of(const std::string& name) {
  std::error_code ec;
  const std::uintmax_t n = std::filesystem::file_size(vx::rt::native(name), ec);
  return ec ? 0 : n;
}

// The channel is let go first, as some platforms refuse to delete an open file. Resetting the name
// keeps later reflection output away from the work file. fail_import and the handler in
// run_P4P_import may both call this in one run, so it has to bear repetition.
void give_up_import() {
  Tabrix_CIF_Output::discard_channel_file();
  vx::rt::remove_file(std::string(Import_Work_Name));
  Tabrix_Reflection_Import::set_import_CIF_file_name("import.cif");
}

// The cause of a failed write in brackets, when there is one.
void fail_import(std::string_view why, const vx::rt::IoStatus& failure = {}) {
  give_up_import();
  write_info("");
  std::string l = std::string("  !! ").append(why).append(" import.cif is not written");
  if (failure.error()) l.append(" (").append(Staged_Output::Cause(failure)).append(")");
  write_info(l.append(". !!"));
  write_info("");
  Tabrix_Screen::end_program(1);
}

// The order is binding: the header prints what the P4P file, the absorption listing and the scan
// listings supplied, so these are read first, and the reflections go in behind the finished
// header.
void import_steps() {
  namespace RI = Tabrix_Reflection_Import;
  const Tabrix_Settings::Command_Line_Switches& sw = Tabrix_Settings::switches;
  EF::set_abs_listing_file(trim(sw.import_ABS_file_name), sw.TWINABS_file);
  EF::read_P4P(sw.p4p_file_name);
  // This run has made no work file yet, so a plain stop is enough here.
  if (!EF::P4P_record.read_success) Tabrix_Screen::end_program(1);
  Tabrix_Settings::set_P4P_file_name(EF::P4P_record.P4P_file_name);
  const std::string formula = trim(EF::P4P_record.chemical_formula);
  if (!formula.empty() && formula[0] != '?') {
    // The atoms are identified only after the formula was decoded, and the weight is worked out
    // only when both succeed. A formula that fails leaves the weight unset and the import goes on.
    if (Tabrix_Argument_Parsers::decode_chem_string(formula, Tabrix_Screen::count_words(formula)) &&
        Tabrix_Chemistry::atomic_identification()) {
      Tabrix_Chemistry::molecular_weight();
      Tabrix_CIF_Blocks::set_formula_weight(Tabrix_Chemistry::chemistry.formula_weight);
    }
  }
  const std::string raw = trim(sw.import_RAW_file_name);
  if (raw.empty()) {
    // The HKL file is gone through twice: here in mode "cos", before dir_cos is tested and the
    // header names the file, and later in mode "data" for the reflections. The SADABS listing is
    // read only without direction cosines.
    RI::READ_SHELX_HKL("cos");
    if (!Tabrix_Data_Stores::HKL_file_state.dir_cos) EF::READ_SADABS_FILE();
  } else {
    if (!Tabrix_Screen::test_file_exist(raw, "out")) fail_import("The RAW file is missing:");
    Tabrix_Data_Stores::set_direction_cosines(true);
  }
  EF::READ_LS_FILES();
  if (!create_CIF_P4P_import("IMPORT")) fail_import("The CIF file does not take its lines:", import_failure);
  const std::string work(Import_Work_Name);
  // The size of the finished header is the measure for the reflections: the readers' calls give no
  // result here, so only a file that has grown beyond head counts as a success. It must be taken
  // after the commit and before the readers run.
  const std::uintmax_t head = size_of(work);
  RI::set_import_CIF_file_name(work);
  // Remembers the flag from before the readers, so that only a refusal during their work is taken
  // as already reported; a flag set earlier leads to the general message instead.
  const bool refused_before = Tabrix_Screen::path_refused;
  if (raw.empty()) {
    RI::READ_SHELX_HKL("data");
  } else {
    Tabrix_Data_Stores::allocate_HKL_arrays();
    RI::READ_RAW_FILE("2");
  }
  // Put back before the size is tested, so the normal name holds on the success path as well.
  RI::set_import_CIF_file_name("import.cif");
  if (size_of(work) <= head) {
    // A write that failed has been said with its cause by the writer.
    if (!refused_before && Tabrix_Screen::path_refused) {
      give_up_import();
      Tabrix_Screen::end_program(1);
    }
    fail_import("The reflections could not be added:");
  }
  // Copied whole under its name (the file a link of that name leads to), so that an earlier import.cif stays as it
  // was when the copy fails.
  if (const vx::rt::IoStatus st = Staged_Output::Copy(work, "import.cif"); !st.ok()) {
    fail_import("The file could not take its name:", st);
  }
  // Only now is the work file dispensable; a failed copy has ended in fail_import, which removes
  // it itself.
  vx::rt::remove_file(work);
}

}  // namespace

void run_P4P_import() {
  Tabrix_Debug::trace_routine("run_P4P_import");
  try {
    import_steps();
  } catch (const vx::rt::Stop_Request&) {
    // A stop on the way leaves no half-made import CIF behind it.
    give_up_import();
    // Passed on after the clean-up, so the program still ends with the status the stop was raised
    // for.
    throw;
  }
  write_info("");
  write_info("    >>> import.cif file has been created.");
  write_info("");
  // The log of a completed import is not kept; a failed one keeps it for the user to read.
  if (Tabrix_Screen::close_log_unit()) vx::rt::remove_file("tabrix.log");
  Tabrix_Screen::end_program(0);
}

}  // namespace Tabrix_Import_CIF
