// The space groups of a crystal system ranked against the store's absences, and the counts of the reflections
// the current group allows.
#pragma once

#include <string_view>

namespace Tabrix_Space_Group_Search {

// mode "out" prints the report; any other prints only the verdict of GET.
void search_SPGR(std::string_view mode);
void get_numref_SPG();

}  // namespace Tabrix_Space_Group_Search
