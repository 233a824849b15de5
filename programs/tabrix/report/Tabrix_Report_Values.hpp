// The archive-CIF values the structural report prints, read once from the archive CIF before the report is made.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Report_Values {

// Reads the archive CIF item by item into Tabrix_CIF_Archive_Fields::CIF_archive_fields: every item the report
// prints, the last data block's name, the symmetry operators of the last operator loop, the WinGX and SQUEEZE
// marks. A value on the line after its item is taken, a text field as its lines joined. Fields whose items the
// file lacks keep what they held. A read error (or a text field never closed) is said in three lines and ends
// the reading with what was read. False, with the line of the missing file said, when the file does not exist.
bool get_CIF_parameter(std::string_view archive_CIF_name);

}  // namespace Tabrix_Report_Values
