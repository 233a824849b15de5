// The Bruker P4P file: experiment description of a SAINT integration, and the pick among a folder's P4P files.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Blocks_readers.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "help/Tabrix_CIF_Output_readers.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_readers.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Settings_readers.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "model/Tabrix_Unit_Cell_readers.hpp"
#include "readers/Tabrix_Experiment_Files.hpp"
#include "readers/Tabrix_Experiment_Files_internal.hpp"
#include "readers/Tabrix_Import_CIF_Readers.hpp"
#include "rt/io.hpp"
#include "rt/listio.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_CIF_Blocks::Reader_Writes {
// Reads a P4P file into the shared V.P4P_record and into the crystal, cell, device, beam and CIF
// values bound here. read_P4P settles which file is meant, from its argument or from the current
// folder, and passes it to READ_P4P_FILE. That function goes once through the lines and branches
// on the first word of each, leaving the longer cases to the take_ functions. Lines act in file
// order, so a repeated keyword replaces what the earlier one stored, except for FACE lines, which
// add up.
static auto& CIF_block_values = CIF_Blocks_Access::values().CIF_block_values;
}  // namespace Tabrix_CIF_Blocks::Reader_Writes
namespace Tabrix_CIF_Output::Reader_Writes {
static auto& crystal_description = Archive_Texts_Access::values().crystal_description;
static auto& crystal_colour = Archive_Texts_Access::values().crystal_colour;
}  // namespace Tabrix_CIF_Output::Reader_Writes
namespace Tabrix_Crystal_Data::Reader_Writes {
static auto& crystal_data = Reader_Access::crystal_data();
}  // namespace Tabrix_Crystal_Data::Reader_Writes
namespace Tabrix_Settings::Reader_Writes {
static auto& device = Reader_Access::device();
static auto& beam = Reader_Access::beam();
}  // namespace Tabrix_Settings::Reader_Writes
namespace Tabrix_Unit_Cell::Reader_Writes {
static auto& cell_record = Reader_Access::cell_record();
}  // namespace Tabrix_Unit_Cell::Reader_Writes

namespace Tabrix_Experiment_Files {

using Tabrix_Screen::write_info;
using namespace detail;

namespace {
auto& V = Experiment_Files_Access::values();
}  // namespace

// Puts back the three records of this module; the crystal, cell, device and CIF values that a P4P
// file also fills are not touched.
void reset_experiment_files() {
  V.P4P_record = P4P_Record{};
  V.abs_listing = Abs_Listing{};
  V.scan_table = Scan_Table{};
}

// Just notes the name and the mode; the listing is not opened here.
void set_abs_listing_file(std::string_view abs_file_name, bool TWINABS_mode) {
  V.abs_listing.abs_file_name = abs_file_name;
  V.abs_listing.TWINABS_mode = TWINABS_mode;
}

namespace {

// The crystal-system word and centring of a BRAVAIS line, and the simplest group of that lattice.
void take_bravais(const std::string& line, const std::array<std::string, 12>& word) {
  P4P_Record& r = V.P4P_record;
  const std::size_t q = line.find('(');
  std::string system;
  // "BRAVAIS" takes up indices 0 to 6, so the system text starts at index 7 and a bracket counts
  // when it stands beyond that. Without one the second word is the system.
  if (q != std::string::npos && q > 7) {
    system = first_item(line.substr(7, q - 7));
  } else {
    system = word[1];
  }
  r.bravais_system = vx::rt::lower(vx::rt::trim(vx::rt::adjustl(system)));
  r.bravais_centring = vx::rt::upper(vx::rt::trim(vx::rt::adjustl(word[2]))).substr(0, 2);
  // The centring outranks the system word here: with "RO" the symbol is built in the trigonal
  // branch, whatever system the line named.
  if (r.bravais_centring == "RO") r.bravais_system = "trigonal";
  const std::string& s = r.bravais_system;
  const std::string c = vx::rt::trim(r.bravais_centring);
  std::string symbol;
  // The words BRAVAIS, Monoclinic and P give the system "monoclinic", the symbol "P2" and the
  // lattice letter "P".
  if (s == "cubic") {
    symbol = c + "23";
  } else if (s == "tetragonal") {
    symbol = c + "4";
  } else if (s == "trigonal" || s == "rhomboedral") {
    // The lattice letter alone before the axis: "RO" gives R3.
    symbol = c.substr(0, 1) + "3";
  } else if (s == "hexagonal") {
    symbol = word[2] == "RO" ? std::string("R3") : c + "6";
  } else if (s == "orthorhombic") {
    symbol = c + "222";
  } else if (s == "monoclinic") {
    symbol = c + "2";
  } else if (s == "triclinic") {
    symbol = c + "1";
  }
  Tabrix_CIF_Blocks::CIF_Block_Values& v = Tabrix_CIF_Blocks::Reader_Writes::CIF_block_values;
  v.P4P_crystal_system = s;
  // A system word outside the list leaves symbol empty: the space group then stays as it was,
  // while the system word is still stored.
  if (!symbol.empty()) {
    Tabrix_Import_CIF_Readers::set_space_group_HM_text(symbol);
    v.P4P_space_group = symbol;
  }
  if (!c.empty()) Tabrix_Crystal_Data::Reader_Writes::crystal_data.P4P_lattice_symbol = c.substr(0, 1);
}

// FILEID: the sample after the line's last ":", and, for a SAINT file, its version and the date that stands from
// column 47 as month/day/two-digit year.
void take_fileid(const std::string& line, const std::array<std::string, 12>& word) {
  P4P_Record& r = V.P4P_record;
  const std::size_t p = line.rfind(':');
  if (p != std::string::npos) {
    // p counts from 0 and from_column from 1, so p + 2 is the column just after the colon: a colon
    // at index 10 stands in column 11 and the text starts in column 12.
    const std::string id = first_item(from_column(line, static_cast<int>(p) + 2));
    if (!id.empty()) r.sample_ID = id;
  }
  if (word[1].rfind("SAINT", 0) != 0) return;
  r.SAINT_version = word[2].substr(0, 16);
  const std::string shifted = from_column(line, 47);
  const std::size_t first = shifted.find('/'), last = shifted.rfind('/');
  // A date needs both slashes and the two digits on each side; another text leaves the date as it was.
  if (first == std::string::npos || last == first || first < 2 || last + 3 > shifted.size()) return;
  // The parts are put in the order day, month, year: "03/15/21" has its slashes at 2 and 5 and
  // becomes "15/03/2021".
  r.collection_date = shifted.substr(first + 1, last - first - 1)
                          .append("/")
                          .append(shifted.substr(first - 2, 2))
                          .append("/20")
                          .append(shifted.substr(last + 1, 2))
                          .substr(0, 16);
}

void take_source(const std::array<std::string, 12>& word) {
  P4P_Record& r = V.P4P_record;
  Tabrix_Settings::Device_Settings& dev = Tabrix_Settings::Reader_Writes::device;
  Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Reader_Writes::crystal_data;
  r.anode_word = word[1].substr(0, 16);
  const std::string anode = vx::rt::upper(r.anode_word);
  // The prefix test accepts longer anode words too. With another anode the radiation name and type
  // keep their earlier values, and the get_X_radiation call below works from that earlier name.
  if (anode.rfind("MO", 0) == 0) {
    dev.DEVICE_radiation = "X_Mo";
    // The doubled backslash stores a single one: "\a" is the CIF code for the Greek letter alpha.
    dev.texts[Tabrix_Settings::RADIATION_type] = "MoK\\a";
  } else if (anode.rfind("CU", 0) == 0) {
    dev.DEVICE_radiation = "X_Cu";
    dev.texts[Tabrix_Settings::RADIATION_type] = "CuK\\a";
  }
  Tabrix_Settings::Beam_State& beam = Tabrix_Settings::Reader_Writes::beam;
  beam.beam_is_X_rays = true;
  beam.beam_is_neutrons = beam.beam_is_electrons = false;
  beam.beam_text = "x-rays";
  // Must come before the wavelength of the line is taken, so that a value given in the file has
  // the last word over the one belonging to the anode.
  Tabrix_Settings::get_X_radiation(vx::rt::upper(vx::rt::trim(dev.DEVICE_radiation)));
  beam.beam_defined = true;
  dev.texts[Tabrix_Settings::RADIATION_probe] = "x-ray";
  float lambda = 0.f;
  // A wavelength that does not read leaves the one the anode gave.
  if (!vx::rt::read_list_from(word[2], lambda).ok()) return;
  d.wavelength = lambda;
  dev.cell_measurement_wavelength = lambda;
  // The wavelength is also kept as text, eight characters wide: 0.71073 becomes " 0.71073".
  dev.texts[Tabrix_Settings::RADIATION_wavelength] = vx::rt::sformat("(F8.5)", lambda);
  d.wavelength_defined = true;
}

void take_title(const std::string& line) {
  P4P_Record& r = V.P4P_record;
  r.P4P_title = vx::rt::trim(vx::rt::adjustl(from_column(line, 6)));
  if (r.P4P_title.rfind("Integration of", 0) != 0) return;
  // "Integration of" is 14 characters long, so the job name is the first item after it:
  // "Integration of ab12" gives "ab12". Other titles are stored and change neither the job name
  // nor the sample.
  const std::string job = first_item(r.P4P_title.substr(14)).substr(0, 64);
  if (job.empty()) return;
  r.job_name = job;
  if (vx::rt::len_trim(r.job_name) != vx::rt::len_trim(r.sample_ID)) r.sample_ID = r.job_name;
}

}  // namespace

void READ_P4P_FILE(std::string_view file_name) {
  Tabrix_Debug::trace_routine("READ_P4P_FILE");
  P4P_Record& r = V.P4P_record;
  // Cleared before the file is looked for, so that an early return leaves the read marked as
  // failed and no orientation matrix marked as known. The other fields of the record keep their
  // contents until a line of the file replaces them.
  r.read_success = false;
  r.P4P_title.clear();
  Tabrix_Unit_Cell::Reader_Writes::cell_record.UB_matrix_known = false;
  const std::string name = existing_name(vx::rt::trim(file_name));
  if (!Tabrix_Screen::test_file_exist(name, "out")) return;
  std::vector<std::string> lines;
  if (!read_lines(name, lines)) return;
  Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Reader_Writes::crystal_data;
  Tabrix_Settings::Device_Settings& dev = Tabrix_Settings::Reader_Writes::device;
  std::array<bool, 3> row_read{};
  bool faces_reset = false, faces_full = false, cell_seen = false;
  for (const std::string& line : lines) {
    // Ends the header part; nothing from this line on is read. The prefix test also catches a
    // keyword run together with the text after it, which the whole-word comparison at the end of
    // the chain would miss.
    if (line.rfind("REF05", 0) == 0 || line.rfind("REF1K", 0) == 0 || line.rfind("SAINMC", 0) == 0) break;
    if (Tabrix_Screen::count_words(line) == 0) continue;
    std::array<std::string, 12> word;
    // A word the line lacks stays "?", so the branches can use word[1] and word[2] without
    // counting, and CSIZE can tell that no size was given. Words are cut to 16 characters, which
    // is why longer texts are taken from the line itself.
    word.fill("?");
    {
      std::array<std::string, 12> w;
      std::size_t n = 0;
      for (const std::string& item : items_of(line, 12)) w[n++] = item;
      for (std::size_t i = 0; i < n; ++i) word[i] = vx::rt::trim(vx::rt::adjustl(w[i])).substr(0, 16);
    }
    const std::string& key = word[0];
    if (key == "FILEID") {
      take_fileid(line, word);
    } else if (key == "CELL") {
      std::array<float, 6> cell{};
      float volume = 0.f;
      if (read_reals(from_column(line, 5), cell)) {
        d.cell_parameters = cell;
        Tabrix_Cell::set_cell(cell);
        std::array<float, 7> with_volume{};
        // The volume is the optional seventh number and needs a read of its own: a line with the
        // six parameters alone still gives its cell, with the volume stored as 0.
        if (read_reals(from_column(line, 5), with_volume)) volume = with_volume[6];
        // Written after set_cell, so the volume of the file is the one that stands in the cell
        // record.
        Tabrix_Unit_Cell::Reader_Writes::cell_record.cell.volume = volume;
        cell_seen = true;
      }
      r.read_success = true;
    } else if (key == "CELLSD") {
      std::array<float, 7> esd{};
      // Unlike on the CELL line, all seven numbers are needed here: six for the parameters and the
      // last for the volume. If the read fails, the earlier deviations stay.
      if (read_reals(from_column(line, 7), esd)) {
        std::copy(esd.begin(), esd.begin() + 6, d.cell_parameters_esd.begin());
        d.cell_esd_defined = true;
        Tabrix_Cell::set_cell_esd(d.cell_parameters_esd, true);
        Tabrix_Unit_Cell::Reader_Writes::cell_record.cell.volume_esd = esd[6];
      }
    } else if (key == "CSIZE") {
      std::array<float, 3> size{};
      // The size is taken whole or not at all, so a failed read leaves the previous dimensions and
      // their flag alone.
      if (word[1] != "?" && read_reals(from_column(line, 6), size)) {
        d.crystal_size = size;
        d.size_defined = true;
        Tabrix_Crystal_Size::set_crystal_dimensions(size);
        Tabrix_Crystal_Size::get_crystal_size_min_max();
      }
    } else if (key == "MOSAIC") {
      std::array<float, 2> m{};
      if (read_reals(from_column(line, 7), m)) r.mosaicity = m;
    } else if (key == "FACE") {
      auto& faces = Tabrix_CIF_Blocks::Reader_Writes::CIF_block_values.crystal_face_lines;
      // The faces are those of this file: a second file does not add its faces to the first one's.
      if (!faces_reset) faces.clear();
      faces_reset = true;
      // Lines past the limit are dropped; faces_full holds the warning to a single one, however
      // many more follow.
      if (faces.size() < Max_Faces) {
        faces.push_back(vx::rt::trim(from_column(line, 6)));
      } else if (!faces_full) {
        faces_full = true;
        write_info("");
        write_info(std::string("  ! Warning: only the first ").append(std::to_string(Max_Faces))
                       .append(" FACE lines of ").append(name).append(" are kept"));
        write_info("");
      }
    } else if (key == "SAINGL") {
      int used = 0;
      float lo = 0.f, hi = 0.f;
      // Read into locals first, so the reflection count and the two theta limits change together
      // or not at all.
      if (vx::rt::read_list_from(from_column(line, 7), used, lo, hi).ok()) {
        dev.cell_measurement_reflns_used = used;
        dev.cell_measurement_theta_min = lo;
        dev.cell_measurement_theta_max = hi;
      }
    } else if (key == "SOURCE") {
      take_source(word);
    } else if (key == "ORT1" || key == "ORT2" || key == "ORT3") {
      // The last character of the keyword is the row number: "ORT2" gives 2, which is row 2 of
      // UB_matrix, counted from 1, and entry 1 of row_read, counted from 0.
      const int i = key[3] - '0';
      std::array<float, 3> row{};
      row_read[static_cast<std::size_t>(i - 1)] = read_reals(from_column(line, 5), row);
      if (row_read[static_cast<std::size_t>(i - 1)]) {
        for (int j = 1; j <= 3; ++j) Tabrix_Unit_Cell::Reader_Writes::cell_record.UB_matrix(i, j) = row[static_cast<std::size_t>(j - 1)];
      }
      // The matrix is declared known at ORT3 and nowhere else, so the other two rows count when
      // they were read before it. One unreadable row is enough to leave it unknown.
      if (i == 3) Tabrix_Unit_Cell::Reader_Writes::cell_record.UB_matrix_known = row_read[0] && row_read[1] && row_read[2];
    } else if (key == "MORPH") {
      Tabrix_CIF_Output::Reader_Writes::crystal_description = first_item(from_column(line, 6)).substr(0, 32);
    } else if (key == "CCOLOR") {
      Tabrix_CIF_Output::Reader_Writes::crystal_colour = first_item(from_column(line, 7)).substr(0, 32);
    } else if (key == "CHEM") {
      r.chemical_formula = vx::rt::trim(vx::rt::adjustl(from_column(line, 5))).substr(0, 64);
    } else if (key == "BRAVAIS") {
      take_bravais(line, word);
    } else if (key == "TITLE") {
      take_title(line);
    } else if (key == "REF05" || key == "DATA" || key == "REF1K" || key == "SAINMC") {
      break;
    }
  }
  r.P4P_file_name = name;
  // Reaching this point counts as success even without a cell; the missing CELL line brings a
  // warning and no failure.
  r.read_success = true;
  if (!cell_seen) {
    write_info("");
    write_info(std::string("  ! Warning: no readable CELL line in ").append(name));
    write_info("");
  }
}

void read_P4P(std::string_view file_name) {
  Tabrix_Debug::trace_routine("read_P4P");
  std::string name = vx::rt::trim(file_name);
  if (name.empty()) {
    // The folder is listed directly: the names a command shell would have written to a list file.
    std::vector<std::string> names;
    bool too_many = false;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields no entries instead of an
    // exception, and the case ends in the message for an empty list.
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
      const std::string n = e.path().filename().string();
      // The extension is compared in capitals, so ".p4p" and ".P4P" are both accepted; a folder
      // with such a name is passed over.
      if (!e.is_regular_file(ec) || vx::rt::upper(e.path().extension().string()) != ".P4P") continue;
      // Tested before the name is added: exactly Max_P4P_Files names are still accepted, and one
      // more sets the flag.
      if (names.size() == Max_P4P_Files) {
        too_many = true;
        break;
      }
      names.push_back(n);
    }
    // The order in which a folder is listed is unspecified; sorting gives the numbers shown below
    // a fixed meaning.
    std::sort(names.begin(), names.end());
    if (names.empty()) {
      write_info("");
      write_info("  !! No .P4P file in the current folder !!");
      write_info("");
      return;
    }
    if (too_many) {
      write_info("");
      write_info("  !! Number of .P4P file in the current folder is too large !!");
      write_info("");
      return;
    }
    if (names.size() == 1) {
      write_info("");
      write_info(std::string("  . P4P file: ").append(names[0]));
      name = names[0];
    } else {
      write_info("");
      for (std::size_t i = 0; i < names.size(); ++i) {
        write_info(vx::rt::sformat("(2X,I3,2A)", static_cast<int>(i + 1), ": ", names[i]));
      }
      write_info("");
      int choice = 0;
      // An answer that does not read as a number counts as 0 and the question is put again, as for
      // a number outside the list. With three files "4" asks again and "2" takes names[1]; the
      // index below is thus within the list.
      while (choice < 1 || choice > static_cast<int>(names.size())) {
        write_info(" >> Select .P4P file: ");
        const std::string answer = Tabrix_Screen::read_keyboard_line();
        choice = 0;
        if (!vx::rt::read_list_from(answer, choice).ok()) choice = 0;
      }
      name = names[static_cast<std::size_t>(choice - 1)];
    }
  }
  // Stored before the read because READ_P4P_FILE sets the name at its end: after a failure the
  // record still tells which file was tried.
  V.P4P_record.P4P_file_name = name;
  READ_P4P_FILE(name);
  if (!V.P4P_record.read_success) {
    write_info("");
    write_info(" !! Problem reading .P4P file !!");
    write_info("");
  }
  Tabrix_Crystal_Data::Reader_Writes::crystal_data.cell_defined = true;
}

}  // namespace Tabrix_Experiment_Files
