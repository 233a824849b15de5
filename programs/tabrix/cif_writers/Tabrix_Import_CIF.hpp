// The CIF of a Bruker experiment: import.cif (or P4P.cif) with its framed header from the first frame, and the
// command-line import that gathers the P4P file, the reflections and the listings into it.
#pragma once

#include <string>
#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Import_CIF {

// What the first frame and the P4P file tell of the experiment; "?" while unknown.
struct Import_Record {
  std::string experiment_date = "?", detector_distance_text = "?", temperature_text = "?", target_text = "?",
              voltage_text = "?", current_text = "?", detector_type = "?", acquisition_program = "?";
};
struct Import_CIF_Access;  // this module's write key, defined where it writes
struct Import_CIF_Variables {
  Import_Record import_record;
};
// Written only by this module's files and by the tests' key.
using Import_CIF_Store = vx::rt::Owned_State<Import_CIF_Variables, Import_CIF_Access, ::Tabrix_Test_Access>;
inline constexpr const Import_Record& import_record = Import_CIF_Store::View.import_record;

// The name of the import CIF while it is being written; it takes its own name only once it is complete.
inline constexpr std::string_view Import_Work_Name = "import.cif.part";

// "#", a blank, the text, blanks to column 77 and "#" on the CIF channel.
void write_framed_line(std::string_view text);
// The same with (78 - n) / 2 blanks before the text of n characters: it starts in column k + 3.
void write_framed_line_centred(std::string_view text);
// A research-team code of the institute: a name of 3 to 5 letters in the table, whatever its case.
bool is_team_code(std::string_view name);
// The proposer line's names: the folders two and three levels above the folder given ("?" when missing).
std::string proposer_line(std::string_view folder);

// The first frame of the collection, in the working folder's parent: date, temperature, distance, X-ray source and
// detector. A sample name that would lead out of that folder is not used.
void read_frame_header();
// Opens the import CIF on the channel (under its work name) and writes the header through "data_collect"; false
// when the file cannot be made.
bool write_import_CIF_header();
// Mode "P4P": P4P.cif; "IMPORT": import.cif's header and blocks, left under its work name for the reflections.
// The channel is closed at the end; false when a file did not take its lines.
bool create_CIF_P4P_import(std::string_view mode);

// The P4P keyword: the P4P file named (or picked), then P4P.cif from it when it was read.
void read_P4P_and_write_P4P_CIF();

// The command-line import: P4P file, reflections, SADABS and scan listings into import.cif; ends the program.
[[noreturn]] void run_P4P_import();

}  // namespace Tabrix_Import_CIF
