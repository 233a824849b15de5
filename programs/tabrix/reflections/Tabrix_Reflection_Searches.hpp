// The reflection searches of the store: one triple, its Friedel mate, its equivalents or an index pattern with
// their agreement; the equivalents of a triple; the positive, negative and observed absent reflections.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Reflection_Searches {

// FIND_HKL.
void search_hkl();
// Rint_value from the marked reflections and the plain mean of the last listing; false (the value kept) when
// their intensities sum to zero.
bool calcul_Rint();
// EQUIV_HKL: needs a group, not a reflection file.
void search_HKL_equiv();
// HKL_POS, HKL_NEG, ABSENT_HKL: mode "POS", "NEG" or "ABSENT".
void search_hkl_F2(std::string_view mode);

// A value line "label" + value in F8.2, or the word that says why no quotient can be given.
std::string value_line(std::string_view label, float value, bool defined, std::string_view why);

}  // namespace Tabrix_Reflection_Searches
