// The 33 reflection conditions tested on the store: the table of all rules, and one class of one rule listed,
// written to a file or taken out of the data.
#pragma once

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Extinction_Search {

// Counts and F2 sums of the two classes of the last rule, with their means.
struct Exti_Statistics {
  int n_even = 0, n_odd = 0;
  float sum_even = 0.f, sum_odd = 0.f, mean_even = 0.f, mean_odd = 0.f, ratio = 0.f;
};
struct Extinction_Search_Access;  // this module's write key, defined where it writes
struct Extinction_Search_Variables {
  Exti_Statistics exti_statistics;
};
// Written only by this module's files and by the tests' key.
using Extinction_Search_Store =
    vx::rt::Owned_State<Extinction_Search_Variables, Extinction_Search_Access, ::Tabrix_Test_Access>;
inline constexpr const Exti_Statistics& exti_statistics = Extinction_Search_Store::View.exti_statistics;

// Whether (h, k, l) is taken by rule n (1 to 33) and, when it is, whether it falls in the even class; sign is the
// sign of the rule asked for (rules 31 to 33 change their even class with it).
bool taken_by_rule(int n, int h, int k, int l, bool& even, int sign = 1);
// Classifies the store for rule r (negative: the obeying class is marked).
void search_HKl_exti(int rule);
// The table line of rule n.
void write_HKL_exti(int rule);
// SEARCH_EXTI.
void search_exti();
// FIND_HKL_LIST.
void search_HKL_list();

}  // namespace Tabrix_Extinction_Search
