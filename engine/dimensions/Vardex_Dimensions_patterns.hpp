// The change of the pattern count of the per-pattern run-sized arrays, for the pattern copies of a job in memory.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"

namespace Vardex_Dimensions {

// The per-pattern run-sized arrays (the thirty reflection and point arrays and WGHT) with one pattern slice
// more, appended after the last with the values a new array starts with, or without the slice of pattern k, the
// later ones moving down; Y and VAR keep at least two slices, and N_PATT stays as it is. Each writes one " => "
// line and returns false when it refuses (a count at its limit, a k outside 1 to N_PATT) or cannot obtain the
// memory, and then leaves every array and the byte count as they were.
bool Grow_Pattern_Arrays();
bool Shrink_Pattern_Arrays(int k);
// Slice `from` of every per-pattern run-sized array above copied whole over slice `to`; false, with nothing
// copied, when either is not a slice of every one of them.
bool Copy_Pattern_Slices(int from, int to);

}  // namespace Vardex_Dimensions
