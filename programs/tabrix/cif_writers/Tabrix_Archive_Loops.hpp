// The atom and geometry loops of the archive CIF: the structure CIF's atom-type, atom-site, anisotropic,
// bond, angle, torsion and hydrogen-bond loops written again in fixed columns, then the archive's trailer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Archive_Loops {

struct Archive_Loops_Access;  // this module's write key, defined where it writes
struct Archive_Loops_Variables {
  // The progress lines of an archive run: the screen output as it was before the run switched it off.
  bool archive_screen_output = true;
};
// Written only by this module's files and by the tests' key.
using Archive_Loops_Store = vx::rt::Owned_State<Archive_Loops_Variables, Archive_Loops_Access, ::Tabrix_Test_Access>;
inline constexpr const bool& archive_screen_output = Archive_Loops_Store::View.archive_screen_output;
// Whether the loops are shown on the screen too.
void set_screen_output(bool on);

// Blanks before a value in a loop column, so that the decimal points of a column line up: mode 0 (coordinates,
// displacements), 100 (bond angles), -100 (torsion angles).
int leading_blanks(std::string_view value, int mode);
// The value in its 13-column field; a longer value is kept whole and followed by one blank.
std::string loop_value_column(std::string_view value, int mode);
// A text in a column of width w, padded; one that fills the column or more is kept whole and followed by a blank.
std::string loop_text_column(std::string_view text, std::size_t width);
// The fields of a loop row: separated by blanks or commas, a quoted field taken whole without its quotes, a "/"
// ending the row.
std::vector<std::string> split_loop_row(std::string_view row);

// The seven loops of the structure CIF (each recognised by the last item of its header), rewritten with their
// headers in fixed columns; a loop of another layout is written with its own header and rows as read. Then the
// trailer. The lines go to the archive, the file the CIF channel holds; the caller closes it and ends the run. A
// structure CIF that cannot be read gives the trailer alone.
void write_archive_loops(std::string_view structure_CIF, std::string_view sample_ID);
// Once the archive holds its name: the report that it was made and the absolute-configuration reminder.
void report_archive_written();
}  // namespace Tabrix_Archive_Loops
