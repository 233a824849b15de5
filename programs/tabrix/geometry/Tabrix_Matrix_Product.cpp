// Small numeric tools at the prompt for users who check a matrix or a root by hand.
#include "geometry/Tabrix_Matrix_Product.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "keywords/Tabrix_Request_Helpers.hpp"
#include "math/orvl_math_general_roots.hpp"
#include "rt/io.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

// Reads two 3x3 matrices from the keyboard and prints their product, and offers a root finder with
// two residual functions to search. Matrices, product and search targets live in one shared store,
// written here through V and seen elsewhere through read-only views. The residuals take only x as
// argument and read their targets from that store, so set_pv_split_inputs has to be called before
// a search.
struct Tabrix_Matrix_Product::Matrix_Product_Access {
  static constexpr Matrix_Product_Variables& Values = Matrix_Product_Store::Values;
};

namespace {
auto& V = Tabrix_Matrix_Product::Matrix_Product_Access::Values;
}  // namespace

namespace Tabrix_Matrix_Product {

namespace {

using Tabrix_Screen::write_info;

Matrix3 ask_matrix(int number) {
  const std::string n = std::to_string(number);
  for (;;) {
    write_info("");
    write_info(std::string("  > Enter matrix #").append(n).append(" components (m11 m12 m13 ... m33):  "));
    Matrix3 m{};
    if (read_matrix(Tabrix_Screen::read_keyboard_line(), m)) return m;
    write_info("");
    write_info(std::string("  ... bad input for matrix #").append(n).append(" !!! "));
  }
}

void write_rows(const Matrix3& m) {
  for (const auto& row : m) write_info(vx::rt::sformat("(10x,3f9.4)", row[0], row[1], row[2]));
}

}  // namespace

bool read_matrix(std::string_view line, Matrix3& m) {
  std::vector<std::string> words;
  std::string word;
  // The added blank closes the last word, which would otherwise never be stored. Runs of
  // separators count as one, so "1,,2" gives two words and not an empty one between them.
  const std::string text = std::string(line).append(" ");
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  // Words after the ninth are ignored.
  if (words.size() < 9) return false;
  Matrix3 r{};
  for (std::size_t i = 0; i < 9; ++i) {
    // Word 5, counted from 0, goes to row 1, column 2. The numbers are collected in r so that a
    // bad word leaves m untouched.
    if (!Tabrix_Request_Helpers::read_real(words[i], r[i / 3][i % 3])) return false;
  }
  m = r;
  return true;
}

void multi_matrix() {
  Tabrix_Debug::trace_routine("multi_matrix");
  V.matrix_1 = ask_matrix(1);
  V.matrix_2 = ask_matrix(2);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      float s = 0.f;
      // Rows of the first matrix times columns of the second: the order of entry matters.
      for (int k = 0; k < 3; ++k) s += V.matrix_1[i][k] * V.matrix_2[k][j];
      V.matrix_product[i][j] = s;
    }
  }
  write_info("");
  write_info("  . matrix 1:");
  write_rows(V.matrix_1);
  write_info("");
  write_info("  . matrix 2:");
  write_rows(V.matrix_2);
  write_info("");
  write_info("  . matrix 1 * matrix 2:");
  write_rows(V.matrix_product);
  write_info("");
}

float find_root_Brent(const std::function<float(float)>& f, float x1, float x2, float tol, bool* bracketed) {
  const float root = orvl_math_general::brent_root(f, x1, x2, tol);
  // The error flag is shared by the math routines, so it is read straight after the search.
  if (bracketed != nullptr) *bracketed = !orvl_math_general::Err_MathGen;
  return root;
}

// The polynomial is 0 at x = 0 and 1 at x = 1, so for eta between 0 and 1 the residual changes
// sign over [0, 1]: eta = 0.5 gives 0.5 and -0.5 at the ends.
float eta_residual(float x) { return V.pv_split_inputs.eta - (1.36603f * x - 0.47719f * x * x + 0.11116f * x * x * x); }

float fwhm_residual(float x) {
  const float L = V.pv_split_inputs.Gamma_L;
  const float sum = x * x * x * x * x + 2.69269f * x * x * x * x * L + 2.42843f * x * x * x * L * L +
                    4.47163f * x * x * L * L * L + 0.07842f * x * L * L * L * L + L * L * L * L * L;
  // The sum is a fifth power of a width, hence the exponent 0.2. With Gamma_L = 0 the root is x =
  // H; at x = 0 the residual is H - Gamma_L. A negative sum would give NaN, so x and Gamma_L
  // should not be negative.
  return V.pv_split_inputs.H - std::pow(sum, 0.2f);
}

}  // namespace Tabrix_Matrix_Product

// All three targets are replaced together; a field the caller leaves out becomes 0 and does not
// keep its former value.
void Tabrix_Matrix_Product::set_pv_split_inputs(const PV_Split_Inputs& inputs) { V.pv_split_inputs = inputs; }
