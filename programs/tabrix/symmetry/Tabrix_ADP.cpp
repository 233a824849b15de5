// Converts displacement parameters between their forms, since each program and file uses another.
#include "symmetry/Tabrix_ADP.hpp"

#include <cmath>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_ADP {

namespace {

using Tabrix_Screen::write_info;
namespace CM = ORVL_Cell_Metrics;

// Dividing a beta tensor by this factor leaves U scaled by the reciprocal axis lengths, the form
// that the cell matrix can carry into the orthonormal frame.
constexpr float Two_Pi2_F = 19.739208f;  // 2 pi^2 in single precision

using Tabrix_Debug::trace_routine_in_debug_mode;

std::string f(float x, std::string_view fmt) { return vx::rt::sformat(fmt, x); }

// 5 blanks, the value, the dashes and the three components of a column.
std::string vector_line(float value, const vx::rt::M3<float>& m, int column, std::string_view fmt) {
  // The components are read down one column, because eigenvectors and their angle tables are
  // stored by column; fmt applies to them alone, and the leading value keeps five decimals.
  std::string line = std::string("     ").append(f(value, "(f10.5)")).append("          ----");
  for (int k = 1; k <= 3; ++k) line.append(" ").append(f(m(k, column), fmt));
  return line;
}

std::string tensor_line(std::string_view label, const CM::Tensor6& t) {
  std::string line(label);
  for (int k = 1; k <= 6; ++k) line.append(f(t(k), "(f10.5)"));
  return line;
}

}  // namespace

// The anisotropic flag decides alone; without it the request goes to the isotropic conversion,
// which checks for itself that a B or U kind was given.
void run_therm() {
  if (Tabrix_Value_Requests::value_requests.ADP_kind.anisotropic) {
    calc_therm_aniso();
  } else {
    calc_therm_iso();
  }
}

void calc_therm_iso() {
  trace_routine_in_debug_mode("calc_therm_iso");
  const Tabrix_Value_Requests::Value_Requests& r = Tabrix_Value_Requests::value_requests;
  write_info("");
  write_info("   >> ISOTROPIC THERMAL PARAMETERS CONVERSION:");
  write_info("");
  // With neither kind set, the report ends after its heading. If both are set, B is taken as the
  // input.
  if (!r.ADP_kind.B_iso && !r.ADP_kind.U_iso) return;
  write_info(r.ADP_kind.B_iso ? "         Biso         Uiso" : "         Uiso         Biso");
  for (float v : r.ADP_values) {
    // B = 8 pi^2 U, so an input U of 0.05 prints B as 3.9478, and an input B of 1.0 prints U as
    // 0.0127.
    const float other = r.ADP_kind.B_iso ? v / Eight_Pi2_F : v * Eight_Pi2_F;
    write_info(std::string("     ").append(f(v, "(f8.4)")).append("     ").append(f(other, "(f8.4)")));
  }
}

void calc_therm_aniso() {
  trace_routine_in_debug_mode("calc_therm_aniso");
  const Tabrix_Value_Requests::Value_Requests& r = Tabrix_Value_Requests::value_requests;
  write_info("");
  write_info("   >> ANISOTROPIC THERMAL PARAMETERS CONVERSION:");
  write_info("");
  std::array<float, 6> values{};
  // Missing values stay zero and values after the sixth are ignored.
  for (std::size_t k = 0; k < 6 && k < r.ADP_values.size(); ++k) values[k] = r.ADP_values[k];
  std::array<float, 3> principal{};
  std::string message;
  // The report is always detailed here; the switch of WRITE_ADP stays the atom list's own.
  write_ADP_principal_axes(values, r.ADP_kind, principal, message, true);
}

// Brings the input to beta form, turns it into U on orthonormal axes and diagonalizes that.
// Without print, principal returns the mean squares in A**2; with print and no negative value, it
// returns their square roots in A. A caller can test message, which is empty unless some principal
// value is negative.
void write_ADP_principal_axes(const std::array<float, 6>& values, const Tabrix_Value_Requests::ADP_Kind& kind,
                              std::array<float, 3>& principal, std::string& message, bool print) {
  // The cell must be brought up to date first, since the conversions, the orthonormal matrix and
  // the axis lengths below are all read from it.
  Tabrix_Cell::update_crystal_cell();
  const CM::Cell_Type& cell = Tabrix_Cell::crystal_cell;
  CM::Tensor6 given{values[0], values[1], values[2], values[3], values[4], values[5]};
  // SHELX lists the terms as 11 22 33 23 13 12, while the tensor here holds 11 22 33 12 13 23;
  // swapping the fourth and sixth is enough, as 13 is fifth in both.
  if (kind.SHELX_convention) given = CM::Tensor6{values[0], values[1], values[2], values[5], values[4], values[3]};
  // Values flagged neither as U nor as B are taken to be beta already.
  CM::Tensor6 beta = given;
  if (kind.U_ij) {
    beta = CM::Convert_U_To_Beta(given, cell);
  } else if (kind.B_ij) {
    beta = CM::Convert_B_To_Beta(given, cell);
  }
  // T in 1e-4 A**2 units of the reciprocal axes, then U in the orthonormal frame.
  vx::rt::M3<float> t{};
  // Maps row and column to the 1-based place in the six-term tensor; 2,3 and 3,2 both give 6,
  // which makes t symmetric.
  const int index[3][3] = {{1, 4, 5}, {4, 2, 6}, {5, 6, 3}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) t(i, j) = 1.0e4f * beta(index[i - 1][j - 1]) / Two_Pi2_F;
  }
  const vx::rt::M3<float>& c = cell.Cr_Orth_cel;
  vx::rt::M3<float> ct{}, uc{}, d{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      float s = 0.f;
      for (int k = 1; k <= 3; ++k) s += c(i, k) * t(k, j);
      ct(i, j) = s;
    }
  }
  // Completes the product C T C^T, where the columns of C are the cell axes in the orthonormal
  // frame.
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      float s = 0.f;
      for (int k = 1; k <= 3; ++k) s += ct(i, k) * c(j, k);
      uc(i, j) = s;
    }
  }
  for (int k = 1; k <= 3; ++k) {
    // Row k of d is cell axis k divided by its length, a unit vector, so that the products with
    // eigenvectors further down are cosines.
    for (int j = 1; j <= 3; ++j) d(k, j) = c(j, k) / cell.Lengths(k);
  }
  vx::rt::V3<float> eigen{};
  vx::rt::M3<float> v{};
  ORVL_Vector_Geometry::Diagonalize_R3(uc, eigen, v);
  if (print) write_info("     U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  message.clear();
  for (int i = 1; i <= 3; ++i) {
    // Takes back the factor 1.0e4 put into t, so the eigenvalue is in A**2 again.
    principal[static_cast<std::size_t>(i - 1)] = eigen(i) * 1.0e-4f;
    if (principal[static_cast<std::size_t>(i - 1)] < 0.f) message = Non_Positive_Message;
    if (print) write_info(vector_line(principal[static_cast<std::size_t>(i - 1)], v, i, "(f10.5)"));
  }
  if (!print) return;
  write_info("");
  std::array<float, 3> rms{};
  for (std::size_t i = 0; i < 3; ++i) {
    // A negative mean square has no real root, so the report stops here, before the angles and the
    // converted tensors.
    if (principal[i] < 0.f) {
      write_info(std::string("   ").append(message));
      write_info("");
      return;
    }
    rms[i] = std::sqrt(principal[i]);
    principal[i] = rms[i];
  }
  std::size_t max = 0, min = 0;
  for (std::size_t i = 1; i < 3; ++i) {
    if (rms[i] > rms[max]) max = i;
    if (rms[i] < rms[min]) min = i;
  }
  // The three indices add up to 3, so max 1 and min 2 leave 0. When all values are equal, max and
  // min both stay 0 and the subtraction would give 3, outside the array; 1 is used instead.
  const std::size_t mid = max == min ? 1 : 3 - max - min;
  write_info("     Principal mean square atomic displacements U");
  write_info(std::string("     ").append(f(rms[max] * rms[max], "(f10.5)")).append(f(rms[mid] * rms[mid], "(f10.5)"))
                 .append(f(rms[min] * rms[min], "(f10.5)")));
  write_info("");
  write_info("     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  vx::rt::M3<float> angles{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      float s = 0.f;
      for (int k = 1; k <= 3; ++k) s += d(i, k) * v(k, j);
      // Rounding can push a cosine slightly beyond 1, where the arc cosine is undefined, hence the
      // clamp. Rows stand for cell axes and columns for eigenvectors, so printing column i gives
      // the angles of one principal axis with A, B and C.
      angles(i, j) = orvl_math_general::acosd_sp(std::fmax(-1.f, std::fmin(1.f, s)));
    }
  }
  for (int i = 1; i <= 3; ++i) write_info(vector_line(rms[static_cast<std::size_t>(i - 1)], angles, i, "(f10.3)"));
  write_info("");
  write_info("                        11        22        33        12        13        23");
  write_info("");
  // All the tensors printed below start from beta, so they agree with each other whichever form
  // was given, and they follow the 12 13 23 order of the heading even for SHELX input.
  const CM::Tensor6 u = CM::Convert_Beta_To_U(beta, cell);
  const float ueq = CM::Equivalent_Uiso(cell, u);
  write_info(tensor_line("   >> Beta_ij:     ", beta));
  write_info(tensor_line("   >> B_ij (A2):   ", CM::Convert_Beta_To_B(beta, cell)));
  write_info(tensor_line("   >> U_ij (A2):   ", u));
  write_info(std::string("   >> Ueq  (A2):   ").append(f(ueq, "(f10.5)")));
  write_info(std::string("   >> Beq  (A2):   ").append(f(Eight_Pi2_F * ueq, "(f10.5)")));
  write_info("");
}

void diag_matrice() {
  trace_routine_in_debug_mode("diag_matrice");
  const Tabrix_Reference_Tables::Matrix3& m = Tabrix_Matrix_Requests::matrix_requests.transformation.m;
  vx::rt::M3<float> a{};
  for (int i = 1; i <= 3; ++i) {
    // The stored matrix counts from 0 and the work matrix from 1; the values go in unscaled, so
    // the eigenvalues print as they come.
    for (int j = 1; j <= 3; ++j) a(i, j) = m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  }
  vx::rt::V3<float> eigen{};
  vx::rt::M3<float> v{};
  ORVL_Vector_Geometry::Diagonalize_R3(a, eigen, v);
  write_info("      Eigen Value        ----      Eigen vector             ",
             static_cast<int>(std::string_view("      Eigen Value        ----      Eigen vector             ").size()));
  for (int i = 1; i <= 3; ++i) write_info(vector_line(eigen(i), v, i, "(f10.5)"));
  write_info("");
}

}  // namespace Tabrix_ADP
