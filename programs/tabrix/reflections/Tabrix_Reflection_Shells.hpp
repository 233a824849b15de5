// The calculator's ordering and shell listings of the reflection store: one SORT or SHELL request gives its
// ordered or cut reflection file, its listings, summary and plot; and the driver that reads the FILE keyword's
// reflection file once and treats the requests in turn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tabrix_Reflection_Shells {

// One request: number r among the SORT requests ("sort_..."), among the SHELL requests ("shell_..."), or 0 with
// "no_sort". The lines of the request's output file are appended to file_lines (nothing for "no_sort"); with
// file_name they are written to that file too before the summary, which says it created only a file it wrote.
void CLASSEMENT(int r, std::string_view request, std::vector<std::string>& file_lines, std::string_view file_name = {});

// Entry i of the store in the record layout of the input file.
void write_HKL_record(int i, std::vector<std::string>& file_lines);

// The output names of the five quantities (d, stl, theta, int, isig) for mode "sort" or "shell".
std::vector<std::string> output_names(std::string_view mode);

// mode "sort" or "shell"; output_mode "out" or "no_out" for the reading.
void READ_AND_SORT_HKL(std::string_view mode, std::string_view output_mode);

}  // namespace Tabrix_Reflection_Shells
