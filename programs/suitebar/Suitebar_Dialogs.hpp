// The toolbar's two dialogs: the engine's dimension file vardex.dim shown and rewritten in place, and the launcher's settings.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Suitebar_Dialogs {

inline constexpr int Dimension_Dialog = 101;
inline constexpr int Settings_Dialog = 108;

// What the editor takes of vardex.dim: up to 34 lines (512 characters each), the four sizes of lines 1 to 4 and
// the window share of the first "shorten" line from line 5 on; the template and the defaults when the file is
// missing or shorter than four lines.
struct Dimension_File {
  std::vector<std::string> lines;
  std::array<int, 4> sizes{50000, 20000, 300, 2000};
  float shorten = 0.7f;
};
Dimension_File read_dimension_file(std::string_view path);
// The lines with new values: in lines 1 to 4 the stretch after "=" up to the second character before "!" blanked
// and the size written at its start in seven characters; a line without that stretch (no "=", no "!" after it,
// fewer than seven characters) becomes its template line with the value, a comment after its "!" kept. The shorten
// line gets the value in F6.3 and a blank two places after its "=". Trailing blanks are dropped.
std::vector<std::string> rewritten_lines(const Dimension_File& file, const std::array<int, 4>& sizes, float shorten);

// Dialog 101 on the suite's vardex.dim: "OK" rewrites it through a work file (the error box and the old file kept
// on a failure), "Cancel" leaves it.
void edit_dimension_file();
// Dialog 108 on the settings: "OK" applies them, "Save settings" applies and writes them and stays, "Cancel" drops
// the field edits.
void settings_dialog();

void register_dialogs();

}  // namespace Suitebar_Dialogs
