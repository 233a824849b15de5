// The calculator's space group in the axes of the current matrix: every operator rewritten as N R N^-1, N t (N the
// transposed inverse of the matrix), the group they make identified by the library and made the current one.
#pragma once

#include <string>
#include <vector>

namespace Tabrix_New_Setting_Group {

// The rewritten operators of the last call, the whole general position, as x,y,z texts.
inline std::vector<std::string> new_operator_texts;

// A known group and a matrix that keeps the volume (| |det| - 1 | < 0.001) are the caller's to check.
void find_new_group();

}  // namespace Tabrix_New_Setting_Group
