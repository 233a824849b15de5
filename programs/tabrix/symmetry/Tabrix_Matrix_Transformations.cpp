// Applies the current transformation matrix to the cell, and shows what it does before it is used.
#include "symmetry/Tabrix_Matrix_Transformations.hpp"

#include <cmath>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Unit_Cell.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

// Carries the current transformation matrix through three calculations: its listing, the cell in
// the new axes, and the inverse with its transpose. Each starts from a fresh copy of the matrix
// held by the matrix requests, and the results go through V into the store that the header shows
// read-only. The determinant lives with the requests: write_matrice and
// get_matrice_inverse_transposee store it there, and transf_cell_parameters reads it back for the
// volume, so it must already belong to the current matrix when that call is made.
struct Tabrix_Matrix_Transformations::Matrix_Transformations_Access {
  static constexpr Matrix_Transformations_Variables& Values = Matrix_Transformations_Store::Values;
};

namespace {
auto& V = Tabrix_Matrix_Transformations::Matrix_Transformations_Access::Values;
}  // namespace

namespace Tabrix_Matrix_Transformations {

namespace {

using Tabrix_Screen::write_info;

constexpr float Pi_7 = 3.1415927f;  // the pi the cell transformation is computed with

using Tabrix_Debug::trace_routine_in_debug_mode;

// Moves the rows, indexed from 0 in the requests, into a matrix indexed from 1: m[0][2] becomes
// r(1, 3).
vx::rt::M3<float> current_matrix() {
  const auto& m = Tabrix_Matrix_Requests::matrix_requests.transformation.m;
  vx::rt::M3<float> r{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) r(i, j) = m[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  }
  return r;
}

using Tabrix_Request_Keywords::requested;

}  // namespace

void write_matrice() {
  trace_routine_in_debug_mode("write_matrice");
  const Tabrix_Matrix_Requests::Matrix_Requests& r = Tabrix_Matrix_Requests::matrix_requests;
  const int number = r.transformation.number;
  // Matrix numbers start at 1, so number 3 names entry 2 of the list; a number outside the list
  // gets no title, only its rows.
  if (number >= 1 && number <= static_cast<int>(Tabrix_Reference_Tables::transformation_list.size())) {
    write_info("");
    write_info(std::string("  ").append(vx::rt::trim(
        Tabrix_Reference_Tables::transformation_list[static_cast<std::size_t>(number - 1)].transformation_text)));
  }
  write_info("");
  write_info("  Transformation matrix for metrics:");
  const vx::rt::M3<float> m = current_matrix();
  for (int i = 1; i <= 3; ++i) {
    std::string line = "          |";
    for (int j = 1; j <= 3; ++j) line.append(vx::rt::sformat("(f9.4)", m(i, j)));
    write_info(line.append("|"));
  }
  // Stored before it is printed: r refers to the requests themselves, so the next line reads the
  // value set here.
  Tabrix_Matrix_Requests::set_determinant(Tabrix_Cell::matrice_determinant(m));
  write_info(std::string("  > Matrix determinant: ").append(vx::rt::sformat("(f8.3)", r.determinant)));
  write_info("");
}

void transf_cell_parameters() {
  trace_routine_in_debug_mode("transf_cell_parameters");
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  const vx::rt::M3<float> m = current_matrix();
  // A singular matrix makes an axis of no length: there is no new cell, and the current one stays. The coordinate
  // step that follows in every matrix keyword says so.
  if (std::fabs(Tabrix_Cell::matrice_determinant(m)) < 1.0e-4f) return;
  const float ca = std::cos(k.alpha * Pi_7 / 180.f), cb = std::cos(k.beta * Pi_7 / 180.f),
              cg = std::cos(k.gamma * Pi_7 / 180.f);
  const float len[3] = {k.a, k.b, k.c}, sig[3] = {k.sig_a, k.sig_b, k.sig_c};
  // Entry (i, j) is the cosine of the angle between axes i and j: gamma for a and b, beta for a
  // and c, alpha for b and c.
  const float cosines[3][3] = {{1.f, cg, cb}, {cg, 1.f, ca}, {cb, ca, 1.f}};
  float g[3][3], s[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      g[i][j] = len[i] * len[j] * cosines[i][j];
      s[i][j] = sig[i] * sig[j] * cosines[i][j];
    }
  }
  // The new metric is M G M^T. With a = 3, b = 4 and right angles, the row (1 1 0) gives 9 + 16 =
  // 25, so a' = 5.
  float gn[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      float v = 0.f;
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) v += m(i + 1, p + 1) * m(j + 1, q + 1) * g[p][q];
      gn[i][j] = v;
    }
  }
  for (int i = 0; i < 3; ++i) {
    V.new_cell[static_cast<std::size_t>(i)] = std::sqrt(gn[i][i]);
    // The deviations go through the same sum with s in place of g: 0.003 and 0.004 along a and b
    // give 0.005 for the row (1 1 0).
    float v = 0.f;
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) v += m(i + 1, p + 1) * m(i + 1, q + 1) * s[p][q];
    // Rounding can leave a sum that should be zero slightly negative; without fabs its root would
    // be NaN.
    V.new_cell_esd[static_cast<std::size_t>(i)] = std::sqrt(std::fabs(v));
  }
  // Divides by the new lengths, so V.new_cell[0] to [2] must be filled before the first call.
  const auto angle = [&](int i, int j) {
    return std::acos(gn[i][j] / (V.new_cell[static_cast<std::size_t>(i)] * V.new_cell[static_cast<std::size_t>(j)])) *
           180.f / Pi_7;
  };
  V.new_cell[3] = angle(1, 2);
  V.new_cell[4] = angle(0, 2);
  V.new_cell[5] = angle(0, 1);
  const bool out = Tabrix_Request_Keywords::requests.MONOCLINIC_output;
  if (out) {
    write_info("");
    write_info("  New cell parameters:");
    std::string line(10, ' ');
    for (float v : new_cell) line.append(vx::rt::sformat("(f9.4)", v));
    write_info(line);
    write_info("");
  }
  if (k.volume < 0.1f) Tabrix_Cell::volume_calculation("");
  // Worked out before set_cell below, because k refers to the current cell and the old volume is
  // the one to scale.
  const float volume = std::fabs(Tabrix_Matrix_Requests::matrix_requests.determinant) * k.volume;
  if (out) {
    write_info(std::string("  New cell volume : ").append(vx::rt::sformat("(f12.2)", volume)).append(" A3"));
    write_info("");
  }
  // These keywords try several matrices in turn on one cell; taking over each result would hand
  // the next matrix an already transformed cell.
  const bool blocked = requested("TRICLINIC") || requested("MONOCLINIC") || requested("TWIN_HEXA") ||
                       requested("TWIN_PSEUDO_HEXA");
  if (Tabrix_Settings::settings.update_parameters && !blocked) {
    Tabrix_Cell::set_cell(new_cell);
    Tabrix_Unit_Cell::set_cell_volume(volume);
  }
}

bool get_matrice_inverse_transposee() {
  trace_routine_in_debug_mode("get_matrice_inverse_transposee");
  const vx::rt::M3<float> m = current_matrix();
  const float det = Tabrix_Cell::matrice_determinant(m);
  Tabrix_Matrix_Requests::set_determinant(det);
  if (std::fabs(det) < 1.0e-4f) {
    write_info("");
    write_info("  !!! matrix determinant equal to zero !!!");
    return false;
  }
  // The inverse is the transposed cofactors over the determinant, hence cof(j, i): for the
  // diagonal 2, 1, 1 the first entry is 1 / 2 = 0.5.
  const vx::rt::M3<float> cof = Tabrix_Cell::get_matrice_cofactors(m);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      V.transf_matrix_inv(i, j) = cof(j, i) / det + 0.f;  // a zero cofactor over a negative determinant is +0
    }
  }
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) V.transf_matrix_inv_t(i, j) = V.transf_matrix_inv(j, i);
  }
  return true;
}

}  // namespace Tabrix_Matrix_Transformations
