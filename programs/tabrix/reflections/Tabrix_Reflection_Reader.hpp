// The calculator's reflection-file reader: the seven kinds of reflection file into the store, the SHELX-format
// copy of every kind but the SHELX one, and the summary of the data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Reflection_Reader {

// The kinds in the order of the FILE keyword's kind flags.
enum class Kind { None, HKL, CIF, RAW, M91, M95, INT, COL };
Kind current_kind();
// "HKL", "CIF", ... or "" for none.
std::string_view kind_word(Kind kind);

// Reads the reflection file open on unit (the FILE keyword's file) into the store, then closes it. True when the
// reading ended normally and, with output_mode "out", stored at least one reflection. "no_out" leaves out the
// summary, never the line that names the SHELX-format copy. A line that does not convert is reported with its
// file and line number and skipped.
bool READ_DATA_FILE(std::string_view output_mode, int unit);

// SAINT intensities: F2, sigma and I_ of the store divided by ten while the largest F2 exceeds 99999.99; the
// number of divisions.
int rescale_store();

// The one line that says a line of a reflection file was passed over.
void report_skipped_line(std::string_view file, long number);

// Writes the lines to the file, replacing it; a file that cannot be made or does not take every line is removed
// and said in one line ("Error opening the file: ", "Error writing the file: "): false.
bool write_text_file(const std::string& name, const std::vector<std::string>& lines, bool append = false);

}  // namespace Tabrix_Reflection_Reader
