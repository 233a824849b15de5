// What the calculator takes from the files a Bruker collection leaves beside its data (P4P file, SADABS or TWINABS
// listing, scan listings), with their readers and the cell readers of the Jana, DENZO, DIRAX and .red files.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Experiment_Files {

inline constexpr std::size_t Max_P4P_Files = 100;  // names listed for the pick among a folder's .P4P files
inline constexpr std::size_t Max_Faces = 100;      // FACE lines kept from one P4P file
inline constexpr std::size_t Max_Scans = 50;       // scan listings and /NFRAMES values

// The values of the last P4P file read that no other record of the calculator keeps. Texts hold "?" while unset,
// and the dates and version blanks, as the import CIF's header shows them.
struct P4P_Record {
  bool read_success = false;  // of the last reading
  std::string P4P_file_name;  // the file read last
  std::string sample_ID = "?", job_name = "?";
  std::string SAINT_version, collection_date;  // date as day/month/four-digit year
  std::string anode_word;                      // word 2 of the SOURCE line
  std::array<float, 2> mosaicity{};
  std::string chemical_formula = "?";
  std::string bravais_system = "?", bravais_centring = "?";
  std::string P4P_title;
};

// The SADABS or TWINABS listing of the collection.
struct Abs_Listing {
  std::string ratio_line = "?", transmission_line = "?", mu_text = "?", point_group = "?";
  std::string version;  // 16 characters at most
  int n_corrected = 0;
  std::string abs_file_name;  // given by the command line or derived from the P4P name
  bool TWINABS_mode = false;
};

// The scans of the collection, from the scan listings.
struct Scan_Table {
  int n_scans = 0;
  std::array<float, Max_Scans> time_per_frame{}, frame_width{};
  std::array<int, Max_Scans> n_frames{};
  bool shutterless = false;
  std::string ls_file_name;  // the last scan listing tried
};

struct Experiment_Files_Access;  // this module's write key, defined where it writes
struct Experiment_Files_Variables {
  P4P_Record P4P_record{};
  Abs_Listing abs_listing{};
  Scan_Table scan_table{};
};
// Written only by this module's files and by the tests' key.
using Experiment_Files_Store = vx::rt::Owned_State<
    Experiment_Files_Variables, Experiment_Files_Access, ::Tabrix_Test_Access>;
inline constexpr const P4P_Record& P4P_record = Experiment_Files_Store::View.P4P_record;
inline constexpr const Abs_Listing& abs_listing = Experiment_Files_Store::View.abs_listing;
inline constexpr const Scan_Table& scan_table = Experiment_Files_Store::View.scan_table;
// The files that name the absorption listing (the command line's) say its name and whether it is TWINABS's.
void set_abs_listing_file(std::string_view abs_file_name, bool TWINABS_mode);

void reset_experiment_files();

// READ_P4P_FILE: one P4P file, up to its reflection data; P4P_record.read_success tells whether it was read (an
// existing file always is).
void READ_P4P_FILE(std::string_view file_name);
// read_P4P: the name given, or a blank name for the pick among the .P4P files of the working folder (the one file
// shown, several listed and asked for by number); then READ_P4P_FILE, and the cell counts as given.
void read_P4P(std::string_view file_name);

// The cell readers of the CELL keyword; each clears read_success first and sets it once the cell was read.
void READ_M50_FILE(std::string_view file_name, bool& read_success);
void READ_RED_INPUT_FILE(std::string_view file_name, bool& read_success);
void READ_X_INPUT_FILE(std::string_view file_name, bool& read_success);
void READ_RMAT_INPUT_FILE(std::string_view file_name, bool& read_success);

// The absorption listing and the scan listings of the P4P file read last.
void READ_SADABS_FILE();
void READ_LS_FILES();

}  // namespace Tabrix_Experiment_Files
