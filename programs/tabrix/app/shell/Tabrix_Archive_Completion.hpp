// The completion of the archive CIF a refinement suite leaves (tabrix ARCHIVE.CIF): archive.cif copied into
// archive_tabrix.cif with the calculator's frame, values, missing blocks and loops in fixed columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Archive_Completion {

// The facts the copy needs, gathered over the whole input before it.
struct Archive_Facts {
  bool symmetry_loop = false, device_type = false, process_details = false, squeeze_section = false,
       authors_section = false, hydrogen = false;
};

// The output's name: with the reflections embedded or not.
std::string completed_archive_name();
// A value of an item of the lines, read whole: the rest of the item's line, else its next line or the text field
// that follows (its lines joined by one blank); one enclosing pair of quotes removed. "?" when the item is absent.
std::string whole_item_value(const std::vector<std::string>& lines, std::string_view item);
Archive_Facts pre_scan(const std::vector<std::string>& lines);

// The completed lines of the archive's lines; tabrix_cif holds the lines of the calculator's CIF output, from which
// the absorption block is taken. The bond and angle rows take the value(su) that the current structure gives them.
std::vector<std::string> complete_archive_lines(const std::vector<std::string>& input,
                                                const std::vector<std::string>& tabrix_cif);

// Reads the archive (its name as given, or the file of the folder that matches it in another letter case) and
// writes the completed archive whole; tabrix.cif is closed first and read for its absorption block. False (after
// its message) when the archive cannot be read or the output cannot be written; an older output then stays.
bool READ_AND_MODIF_ARCHIVE(std::string_view archive_name);

}  // namespace Tabrix_Archive_Completion
