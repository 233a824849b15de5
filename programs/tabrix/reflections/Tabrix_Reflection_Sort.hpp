// The calculator's reordering of the reflection store: every array of an entry moved together along an index
// order computed over one of them, ascending or descending.
#pragma once

#include <string_view>

#include "rt/array.hpp"

namespace Tabrix_Reflection_Sort {

// The order of entries 1 to n_ref by increasing key, computed with the library's index sort.
vx::rt::Vec<int> order_of(const vx::rt::Vec<float>& key);

// Rewrites entries 1 to n_ref of the key and of every other array of the store in the order given ("+"
// ascending, "-" descending; any other direction leaves the store as it is). The ordering text chooses the label
// of the progress lines, written every 1000 entries and for the last one when output_mode begins with "out".
void SORT_ARRAYS(std::string_view ordering, std::string_view direction, const vx::rt::Vec<int>& order,
                 vx::rt::Vec<float>& key, std::string_view output_mode);

}  // namespace Tabrix_Reflection_Sort
