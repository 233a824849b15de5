// The calculator's space group in the axes of the current matrix: every operator rewritten as N R N^-1, N t (N the
// transposed inverse of the matrix), the group they make identified by the library and made the current one.
#pragma once

#include <string>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_New_Setting_Group {

struct New_Setting_Group_Access;  // this module's write key, defined where it writes
struct New_Setting_Group_Variables {
  // The rewritten operators of the last call, the whole general position, as x,y,z texts.
  std::vector<std::string> new_operator_texts;
};
// Written only by this module's files and by the tests' key.
using New_Setting_Group_Store =
    vx::rt::Owned_State<New_Setting_Group_Variables, New_Setting_Group_Access, ::Tabrix_Test_Access>;
inline constexpr const std::vector<std::string>& new_operator_texts = New_Setting_Group_Store::View.new_operator_texts;

// A known group and a matrix that keeps the volume (| |det| - 1 | < 0.001) are the caller's to check.
void find_new_group();

}  // namespace Tabrix_New_Setting_Group
