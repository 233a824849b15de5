// The calculator's crystallographic reference tables: the crystal systems with their Laue classes, the texts of
// the reflection conditions, and the cell transformations selected by number.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Reference_Tables {

using Matrix3 = std::array<std::array<float, 3>, 3>;  // [row][column]; row i is new basis vector i in a, b, c

struct Transformation {
  std::string transformation_text;
  Matrix3 transformation_matrix{};
};

struct Reference_Tables_Access;  // this module's write key, defined where it writes
struct Reference_Tables_Variables {
  std::array<std::string, 14> Laue_class_table;
  // Row r (1 to 33): the absence condition of rule r; row 33 + r: its complement.
  std::array<std::string, 66> HKL_rules_table;
  // Entries 1 to 34 are predefined; 35 to 39 hold the user matrices 1 to 5.
  std::array<Transformation, 39> transformation_list;
  std::array<std::string, 5> user_matrix_texts;
};
// Written only by this module's files and by the tests' key.
using Reference_Tables_Store =
    vx::rt::Owned_State<Reference_Tables_Variables, Reference_Tables_Access, ::Tabrix_Test_Access>;
inline constexpr const std::array<std::string, 14>& Laue_class_table = Reference_Tables_Store::View.Laue_class_table;
inline constexpr const std::array<std::string, 66>& HKL_rules_table = Reference_Tables_Store::View.HKL_rules_table;
inline constexpr const std::array<Transformation, 39>& transformation_list =
    Reference_Tables_Store::View.transformation_list;
inline constexpr const std::array<std::string, 5>& user_matrix_texts = Reference_Tables_Store::View.user_matrix_texts;

// Each writes its whole table again.
void set_Laue_class_table();
void set_HKL_rules_table();
void set_transformation_matrices_list();
// User matrix u (1 to 5, entry 34 + u) and the comment that names it, as the settings file gives them.
void set_user_matrix(int u, const Matrix3& matrix);
void set_user_matrix_text(int u, std::string_view text);

}  // namespace Tabrix_Reference_Tables
