// The calculator's product of two matrices typed at the keyboard, and Brent's root finder with the residuals of the
// Thompson-Cox-Hastings split of a pseudo-Voigt width.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Matrix_Product {

using Matrix3 = std::array<std::array<float, 3>, 3>;  // [row][column]

// MATMUL: asks for the two matrices until each is read, prints them and their product; the end of the keyboard
// ends the program.
void multi_matrix();
// Nine numbers of a line, row by row; false, leaving m as it was, for fewer or for a word that is not a number.
bool read_matrix(std::string_view line, Matrix3& m);

// A root of f in [x1, x2] to tol by Brent's method, at most 100 evaluations after the first two; the last estimate
// when it does not converge. bracketed, when given, tells whether f changes sign over the interval; ok_switch is
// as it was before the call.
float find_root_Brent(const std::function<float(float)>& f, float x1, float x2, float tol, bool* bracketed = nullptr);

// The targets of the pseudo-Voigt split, set before each search.
struct PV_Split_Inputs {
  float eta = 0.f, H = 0.f, Gamma_L = 0.f;
};
struct Matrix_Product_Access;  // this module's write key, defined where it writes
struct Matrix_Product_Variables {
  Matrix3 matrix_1{};
  Matrix3 matrix_2{};
  Matrix3 matrix_product{};
  bool ok_switch = true;  // the program-wide ok switch that other routines keep their results in
  PV_Split_Inputs pv_split_inputs{};
};
// Written only by this module's files and by the tests' key.
using Matrix_Product_Store = vx::rt::Owned_State<Matrix_Product_Variables, Matrix_Product_Access, ::Tabrix_Test_Access>;
inline constexpr const Matrix3& matrix_1 = Matrix_Product_Store::View.matrix_1;
inline constexpr const Matrix3& matrix_2 = Matrix_Product_Store::View.matrix_2;
inline constexpr const Matrix3& matrix_product = Matrix_Product_Store::View.matrix_product;
inline constexpr const bool& ok_switch = Matrix_Product_Store::View.ok_switch;
inline constexpr const PV_Split_Inputs& pv_split_inputs = Matrix_Product_Store::View.pv_split_inputs;

// The targets of the next search: the residuals read them.
void set_pv_split_inputs(const PV_Split_Inputs& inputs);
float eta_residual(float x);
float fwhm_residual(float x);

}  // namespace Tabrix_Matrix_Product
