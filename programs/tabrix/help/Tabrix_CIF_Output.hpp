// The calculator's CIF result file tabrix.cif: opened by ACTA, then the cell and crystal blocks the calculations
// append to it, with the section titles and the value(esd) texts of the cell.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "rt/iostat.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_CIF_Output {

struct CIF_Output_Variables {
  int CIF_channel = 0;  // tabrix.cif once ACTA has opened it, 0 before
  // tabrix.cif has been begun in this run: opening it again appends, so that nothing written is lost.
  bool CIF_result_file_begun = false;
  // tabrix.cif could not be written whole in this run: it is not begun again, and no closing note names it.
  bool CIF_result_lost = false;
  // Set while the keyword file being run is an archive CIF that the calculator completes.
  bool completing_archive = false;
};
// What the readers take from an archive or import CIF for the blocks; texts hold "?" while unset, and the block
// then writes the computed value.
struct CIF_Archive_Texts {
  std::array<std::string, 6> CIF_cell_texts{"?", "?", "?", "?", "?", "?"};
  std::string CIF_volume_text = "?", CIF_Z_text = "?";
  std::string crystal_description = "?", crystal_colour = "?";
  bool create_archive_run = false;
};
struct CIF_Output_Access;  // this module's write key, defined where it writes
struct Archive_Texts_Access;  // the write key of readers/ (help/Tabrix_CIF_Output_readers.hpp)
// Written only by this module's files (the texts by the readers, through Reader_Writes) and by the tests' key.
using CIF_Output_Store = vx::rt::Owned_State<CIF_Output_Variables, CIF_Output_Access, ::Tabrix_Test_Access>;
using Archive_Texts_Store = vx::rt::Owned_State<CIF_Archive_Texts, Archive_Texts_Access, ::Tabrix_Test_Access>;
inline constexpr const int& CIF_channel = CIF_Output_Store::View.CIF_channel;
inline constexpr const bool& CIF_result_file_begun = CIF_Output_Store::View.CIF_result_file_begun;
inline constexpr const bool& CIF_result_lost = CIF_Output_Store::View.CIF_result_lost;
inline constexpr const bool& completing_archive = CIF_Output_Store::View.completing_archive;
inline constexpr const std::array<std::string, 6>& CIF_cell_texts = Archive_Texts_Store::View.CIF_cell_texts;
inline constexpr const std::string& CIF_volume_text = Archive_Texts_Store::View.CIF_volume_text;
inline constexpr const std::string& CIF_Z_text = Archive_Texts_Store::View.CIF_Z_text;
inline constexpr const std::string& crystal_description = Archive_Texts_Store::View.crystal_description;
inline constexpr const std::string& crystal_colour = Archive_Texts_Store::View.crystal_colour;
inline constexpr const bool& create_archive_run = Archive_Texts_Store::View.create_archive_run;

// The archive's assembly: the Z text it read, and the archive run it starts.
void set_archive_Z_text(std::string_view text);
void begin_archive_run();

// Whether results go to tabrix.cif too (the ACTA request).
bool ACTA_on();
// ACTA, CIF, CREATE_CIF: the request, then tabrix.cif (replaced at the first ACTA of a run, with the CIF banner and
// "data_tabrix"; reopened for appending after that, kept open while it can be). A file that cannot be made is said
// in one line and the request dropped.
void open_CIF_result_file();
// ACTA_OFF, CIF_OFF: the request is dropped; the file stays open for a later ACTA.
void close_CIF_request();
// Closes tabrix.cif at the end of the run or at RESET: the lines written are put under its name, which keeps its
// earlier content when they could not all be written (said in one line, the run then ends with status 1). False
// then; true when the file was written or none is open.
bool close_CIF_result_file();
// Another writer's file on the channel (P4P.cif, the archive, the PyMOL CIF), through its work file: tabrix.cif
// takes its name and gives the channel up first. The status of the opening (its message carries the system's cause).
vx::rt::IoStatus open_channel_file(std::string_view name);
// Puts the channel's file under its name and frees the channel. A file that lost a line or cannot take its name is
// removed and leaves the earlier one as it was: the status then gives the cause. A file that its writer gives up, or
// leaves on the channel when it is closed, is removed the same way.
vx::rt::IoStatus commit_channel_file();
void discard_channel_file();
// A writer that took the channel for a file of its own gives it back: that file takes its name (a failure said in
// one line) and, while ACTA is on, tabrix.cif is reopened for appending.
void return_CIF_channel();

// The archive check of a CIF input: a name that is "archive.cif", or whose part after its last "\" (after its
// first ":" when it has no "\") is, with a ":" in it, is an archive CIF and asks for the CIF output. With the
// output asked for: no PyMOL CIF, the diffractometer reference of the settings' device, the archive file made
// (kept when it exists), tabrix.cif begun afresh with the CIF banner, and true: the author block that follows the
// banner is the caller's. A file that cannot be opened stops the run.
bool is_archive_CIF_name(std::string_view name);
[[nodiscard]] bool check_CIF_input_file(std::string_view name);
// The accented letters of a user text in their CIF form (\'e for e acute ...), at most 256 characters; the
// letters are taken in ISO 8859-1 or in UTF-8.
std::string verif_CIF_character(std::string_view text);

// The five lines of a boxed, centred title.
void write_CIF_section_title(std::string_view title);
// Parameter n (1 to 6: a, b, c, alpha, beta, gamma; 7: the volume) as one CIF line, value(esd) when it has one.
void write_CIF_cell_parameter(int n);
// The decimals of parameter n and, when it has a printable standard deviation, its text in units of the last
// decimal (the text is left as given otherwise, so a "?" stays).
int cell_parameter_decimals(int n);
void get_cell_parameter_esd_string(int n, std::string& esd_text);
// The cell and crystal blocks (UNIT_CELL_INFO, CELL_PARAM, CELL_PARAM_ESD, CRYSTAL_INFORMATION, capitals as
// written) on the channel and true; false, writing nothing, for any other name.
bool write_cell_block(std::string_view name);
// One line on the channel, its trailing blanks dropped unless they are to be kept. In tabrix.cif a data block gives
// a name once: an item or loop that repeats what the block holds is left out, and one that gives a name another
// value begins a new data block ("data_tabrix_2", ...). A loop is written once it ends, or when the file is closed.
void write_CIF_line(std::string_view text, bool keep_trailing_blanks = false);
// One line on any open unit, without its trailing blanks.
void write_text_line_to_unit(int unit, std::string_view text);
// The item name with blanks up to column width; the value starts in the next column.
std::string CIF_item(std::string_view name, std::size_t width);
// The value in Fortran's Fw.d.
std::string CIF_fixed(float value, int w, int d);

}  // namespace Tabrix_CIF_Output
