// The obverse/reverse twin analysis of a rhombohedral crystal on hexagonal axes, with its HKLF5 file.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Obverse_Reverse {

// Class of (h, k, l): obverse when -h+k+l is a multiple of 3, reverse when h-k+l is.
struct Twin_Class {
  bool obverse = false, reverse = false;
};
Twin_Class classify(int h, int k, int l);
// The HKLF5 file of a reflection file name: its folder and name up to its first "." +
// "_hklf5.hkl".
std::string hklf5_file_name(std::string_view reflection_file);
// OBV_REV with twin law 1 or 2.
void twin_obverse_reverse(int law);

}  // namespace Tabrix_Obverse_Reverse
