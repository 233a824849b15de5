// The internal agreement of the whole store under the current group (R_int, wR_int and the counts), with the
// completeness report, and the merged reflection file of MERGE.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Rint_Merge {

// mode "" (RINT), "merge" (MERGE: the merged file too) or "mono" (the header line only); output "out" or
// "no_out" (a text of 6 characters counts as "no_out").
void calcul_global_Rint(std::string_view mode, std::string_view output);
// The merged file of the current reflection file: its folder and name up to its first "." +
// "_merge.hkl".
std::string merged_file_name();

}  // namespace Tabrix_Rint_Merge
