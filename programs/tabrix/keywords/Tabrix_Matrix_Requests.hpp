// What the matrix keywords store: the current transformation matrix (by table number, by pairs of lattice
// names, as expressions in a, b, c or as nine numbers), the user matrices of the settings, the UB matrix, the
// diagonal matrix and the translation. MATRIX, USER_MAT and DIAG_MAT print the determinant as they read.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "keywords/Tabrix_Line_Parser.hpp"
#include "rt/owned_state.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Matrix_Requests {

struct Transformation_Matrix {
  Tabrix_Reference_Tables::Matrix3 m{};  // [row][column]
  int number = 0;                        // its entry of the table, 0 when given by hand
};
struct Translation_Request {
  std::array<float, 3> t{};
  float sign = 1.f;
};
struct Matrix_Requests {
  Transformation_Matrix transformation;
  std::string user_matrix_name = "?";
  Translation_Request translation;
  float determinant = 0.f;
};

struct Matrix_Requests_Access;  // this module's write key, defined where it writes
struct Matrix_Requests_Variables {
  Matrix_Requests matrix_requests{};
};
// Written only by this module's files and by the tests' key.
using Matrix_Requests_Store = vx::rt::Owned_State<
    Matrix_Requests_Variables, Matrix_Requests_Access, ::Tabrix_Test_Access>;
inline constexpr const Matrix_Requests& matrix_requests = Matrix_Requests_Store::View.matrix_requests;

void reset_matrix_requests();
// The matrix of a predefined transformation (its entry number when it is numbered) and the determinant of the
// matrix in use, as the transformations settle them.
void set_transformation_matrix(const Tabrix_Reference_Tables::Matrix3& m);
void set_transformation_number(int number);
void set_determinant(float determinant);

bool is_matrix_keyword(std::string_view name);
// False for a keyword that is not read here.
bool take_matrix_keyword(std::string_view name, const Tabrix_Line_Parser::Parsed_Line& line);

// One row of a matrix from a linear expression in A, B and C ("A+B", "-B", "2C", "1/2A-C"); false when the text
// is not one.
bool get_matrix_coefficient(std::string_view text, std::array<float, 3>& row);

}  // namespace Tabrix_Matrix_Requests
