// The calculator's product of two matrices typed at the keyboard, and Brent's root finder with the residuals of the
// Thompson-Cox-Hastings split of a pseudo-Voigt width.
#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace Tabrix_Matrix_Product {

using Matrix3 = std::array<std::array<float, 3>, 3>;  // [row][column]
inline Matrix3 matrix_1{}, matrix_2{}, matrix_product{};

// MATMUL: asks for the two matrices until each is read, prints them and their product; the end of the keyboard
// ends the program.
void multi_matrix();
// Nine numbers of a line, row by row; false, leaving m as it was, for fewer or for a word that is not a number.
bool read_matrix(std::string_view line, Matrix3& m);

// The program-wide ok switch that other routines of the calculator keep their results in.
inline bool ok_switch = true;

// A root of f in [x1, x2] to tol by Brent's method, at most 100 evaluations after the first two; the last estimate
// when it does not converge. bracketed, when given, tells whether f changes sign over the interval; ok_switch is
// as it was before the call.
float find_root_Brent(const std::function<float(float)>& f, float x1, float x2, float tol, bool* bracketed = nullptr);

// The targets of the pseudo-Voigt split, set before each search.
struct PV_Split_Inputs {
  float eta = 0.f, H = 0.f, Gamma_L = 0.f;
};
inline PV_Split_Inputs pv_split_inputs;
float eta_residual(float x);
float fwhm_residual(float x);

}  // namespace Tabrix_Matrix_Product
