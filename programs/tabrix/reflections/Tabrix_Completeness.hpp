// Equivalent reflections of the store grouped under the current group: the completeness report, the Friedel
// pairs of an acentric group, and the groups the internal agreement and the merged file walk.
#pragma once

#include <string_view>
#include <vector>

#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Tabrix_Completeness {

// The current group when SPGR, FILE, CELL and WAVE have all been given; nullptr, after the framed line naming the
// first one missing, when not.
const ORVL_Crystallographic_Symmetry::Space_Group* group_for_Rint();

// One group of equivalents: its members' store indices in store order (the first opens the group).
struct Reflection_Groups {
  std::vector<std::vector<int>> groups;
  int n_absent = 0;  // reflections left out as systematically absent
};
// Groups the first n_ref entries (store in increasing theta, theta known: the scan of a group stops 0.2 degree
// past its first member); friedel: h and -h are one reflection.
Reflection_Groups group_equivalent_reflections(bool friedel);

// The completeness of n_measured independent reflections within the theta range of entries 1 to n_scan; mode
// "no_out" prints nothing.
void calcul_completude(int n_scan, int n_measured, std::string_view mode);
void count_independent_reflections(int& n_groups, int& n_groups_2sig, bool friedel);
// FRIEDEL.
void get_Friedel_pairs_number();

}  // namespace Tabrix_Completeness
