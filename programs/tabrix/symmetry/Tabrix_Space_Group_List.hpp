// The list of the 230 space groups, crystal system by crystal system, under the filters of LIST_SG, with the
// chiral, enantiomorphic and polar marks.
#pragma once

#include <string_view>

namespace Tabrix_Space_Group_List {

// The whole list with its titles and legends; the current space group is left as it was.
void list_space_groups();
// The groups numbered first to last that pass the filters; the three counts grow by the groups met, never reset.
void write_space_group(int first, int last, int& enantiomorphic_count, int& chiral_count, int& polar_count);
// Whether the Hermann-Mauguin symbol's lattice letter is one that the filters keep.
bool test_lattice_filter(std::string_view symbol);
// Whether the Laue-class symbol is the class text of one of the Laue classes that the filters keep.
bool test_Laue_class_filter(std::string_view symbol);

}  // namespace Tabrix_Space_Group_List
