// The one derivation of the cell, so that the matrices every calculation uses always belong to its parameters.
#include "model/Tabrix_Unit_Cell.hpp"

#include <algorithm>
#include <cmath>

#include "math/orvl_math_general.hpp"
#include "model/Tabrix_Unit_Cell_keywords.hpp"
#include "model/Tabrix_Unit_Cell_readers.hpp"

// Holds the writes to one cell record and derives the volumes, the reciprocal cell and the
// matrices from its six parameters. The setters only store, so derive_cell has to run after them
// before a derived value is read. set_cell marks the cell known without a check, and derive_cell
// takes the mark back when the parameters admit no cell. Keywords and readers get the same record
// through their accessors, and what they write needs the same derivation.
struct Tabrix_Unit_Cell::Owner_Access {
  static constexpr Cell_Record& Values = Store::Values;
};

// The writes this module lends the keywords and the readers.
Tabrix_Unit_Cell::Cell_Record& Tabrix_Unit_Cell::Keyword_Access::cell_record() { return Owner_Access::Values; }
Tabrix_Unit_Cell::Cell_Record& Tabrix_Unit_Cell::Reader_Access::cell_record() { return Owner_Access::Values; }

namespace Tabrix_Unit_Cell {

namespace {

namespace MG = orvl_math_general;
Cell_Record& V = Owner_Access::Values;

}  // namespace

void reset_cell() { V = Cell_Record{}; }

void set_cell(const std::array<float, 6>& parameters) {
  Current_Cell& k = V.cell;
  k.a = parameters[0];
  k.b = parameters[1];
  k.c = parameters[2];
  k.alpha = parameters[3];
  k.beta = parameters[4];
  k.gamma = parameters[5];
  V.cell_known = true;
}

// With known false the values passed are ignored and zeros stored, so no earlier esd reaches the
// library's cell through update_crystal_cell.
void set_cell_esd(const std::array<float, 6>& esd, bool known) {
  Current_Cell& k = V.cell;
  k.sig_a = known ? esd[0] : 0.f;
  k.sig_b = known ? esd[1] : 0.f;
  k.sig_c = known ? esd[2] : 0.f;
  k.sig_alpha = known ? esd[3] : 0.f;
  k.sig_beta = known ? esd[4] : 0.f;
  k.sig_gamma = known ? esd[5] : 0.f;
  V.cell_esd_known = known;
}

void set_cell_known(bool known) { V.cell_known = known; }

void set_cell_volume(float volume) { V.cell.volume = volume; }

void set_UB_matrix(const vx::rt::M3<float>& UB, bool known) {
  V.UB_matrix = UB;
  V.UB_matrix_known = known;
}

void set_cartesian_frame(std::string_view frame) { V.cartesian_frame = frame; }

void update_crystal_cell() {
  const Current_Cell& k = V.cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{k.a, k.b, k.c}, vx::rt::V3<float>{k.alpha, k.beta, k.gamma},
                                      V.crystal_cell, V.cartesian_frame.view());
  V.crystal_cell.Length_Sigmas = vx::rt::V3<float>{k.sig_a, k.sig_b, k.sig_c};
  V.crystal_cell.Angle_Sigmas = vx::rt::V3<float>{k.sig_alpha, k.sig_beta, k.sig_gamma};
}

bool file_cell(const std::array<float, 6>& parameters, ORVL_Cell_Metrics::Cell_Type& cell,
               std::optional<std::string_view> frame) {
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{parameters[0], parameters[1], parameters[2]},
                                      vx::rt::V3<float>{parameters[3], parameters[4], parameters[5]}, cell, frame);
  // The library reports through a shared error flag, so it is read before the reset clears it for
  // the next caller.
  const bool bad = ORVL_Cell_Metrics::Cell_Error;
  ORVL_Cell_Metrics::Reset_Cell_Error();
  return !bad;
}

bool derive_cell() {
  Current_Cell& k = V.cell;
  update_crystal_cell();
  float ca = MG::cosd_sp(k.alpha), cb = MG::cosd_sp(k.beta), cg = MG::cosd_sp(k.gamma);
  // t is the squared volume factor less 1, so t below -1 means no real volume. Taking 180 minus
  // each angle turns the sign of the triple product and leaves the squares: 50, 50, 120 gives t =
  // -1.49, and 130, 130, 60 gives -0.66, a root of 0.34.
  const float t = 2.f * ca * cb * cg - ca * ca - cb * cb - cg * cg;
  if (t < -1.f) {
    k.alpha = 180.f - k.alpha;
    k.beta = 180.f - k.beta;
    k.gamma = 180.f - k.gamma;
    ca = MG::cosd_sp(k.alpha);
    cb = MG::cosd_sp(k.beta);
    cg = MG::cosd_sp(k.gamma);
  }
  const float root = 2.f * ca * cb * cg + 1.f - ca * ca - cb * cb - cg * cg;
  // Angles that admit no cell (10, 10, 90) give no volume, never the root of a negative number.
  if (!(root > 0.f) || !std::isfinite(k.a * k.b * k.c)) {
    // The reciprocal cell and the matrices still hold their earlier values here, so a caller has
    // to go by the result or by cell_known.
    V.cell_known = false;
    return false;
  }
  // A zero edge passes the test above and gives volume 0; the determinant of ortho_matrix, then 0
  // as well, turns the cell down further on.
  k.volume = k.a * k.b * k.c * std::sqrt(root);
  const float sa = MG::sind_sp(k.alpha), sb = MG::sind_sp(k.beta), sg = MG::sind_sp(k.gamma);
  k.a_star = sa * k.b * k.c / k.volume;
  k.b_star = sb * k.a * k.c / k.volume;
  k.c_star = sg * k.a * k.b / k.volume;
  k.alpha_star = MG::acosd_sp((cb * cg - ca) / (sb * sg));
  k.beta_star = MG::acosd_sp((ca * cg - cb) / (sa * sg));
  k.gamma_star = MG::acosd_sp((ca * cb - cg) / (sa * sb));
  k.rec_volume = 1.f / k.volume;
  V.ortho_matrix = set_ortho_matrix(k.a, k.b, k.c, k.alpha, k.beta, k.gamma);
  V.rec_ortho_matrix = set_ortho_matrix(k.a_star, k.b_star, k.c_star, k.alpha_star, k.beta_star, k.gamma_star);
  V.metric_tensor = set_metric_tensor(k.a, k.b, k.c, k.alpha, k.beta, k.gamma);
  V.rec_metric_tensor = set_metric_tensor(k.a_star, k.b_star, k.c_star, k.alpha_star, k.beta_star, k.gamma_star);
  int singular = 0;
  // Only the singular flag matters here; the second inverse overwrites the first. The determinant
  // of the reciprocal matrix is 1 / volume, so the 1e-8 limit also refuses very large cells: a
  // cubic edge of 1000 gives 1e-9.
  inverse_matrice(V.ortho_matrix, V.inverse_work_matrix, singular);
  if (singular == 0) inverse_matrice(V.rec_ortho_matrix, V.inverse_work_matrix, singular);
  if (singular != 0) {
    V.cell_known = false;
    return false;
  }
  return true;
}

vx::rt::M3<float> set_ortho_matrix(float a, float b, float c, float alpha, float beta, float gamma) {
  const float ca = MG::cosd_sp(alpha), cb = MG::cosd_sp(beta), cg = MG::cosd_sp(gamma);
  const float sa = MG::sind_sp(alpha), sb = MG::sind_sp(beta);
  // The cosine of the reciprocal gamma. For angles 90, 90, 120 it is 0.5 and its sine 0.866, so
  // the first column becomes (0.866 a, -0.5 a, 0), which makes 120 degrees with b along Y.
  const float cgs = (ca * cb - cg) / (sa * sb);
  // Rounding can take cgs just past 1 in size; the limit at 0 keeps the square root real.
  const float sgs = std::sqrt(std::max(0.f, 1.f - cgs * cgs));
  vx::rt::M3<float> m{};
  m(1, 1) = a * sb * sgs;
  m(2, 1) = -a * sb * cgs;
  m(3, 1) = a * cb;
  m(2, 2) = b * sa;
  m(3, 2) = b * ca;
  m(3, 3) = c;
  return m;
}

vx::rt::M3<float> set_metric_tensor(float a, float b, float c, float alpha, float beta, float gamma) {
  return ORVL_Cell_Metrics::Metric_Tensor_From_Cell(vx::rt::V3<float>{a, b, c}, vx::rt::V3<float>{alpha, beta, gamma});
}

vx::rt::M3<float> get_matrice_cofactors(const vx::rt::M3<float>& m) {
  vx::rt::M3<float> c{};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      // For i = 2 the other rows come as 3, 1 and not 1, 3; that swap supplies the minus sign.
      const int i1 = i % 3 + 1, i2 = (i + 1) % 3 + 1, j1 = j % 3 + 1, j2 = (j + 1) % 3 + 1;
      // The cyclic order of the other rows and columns carries the sign (-1)^(i+j).
      c(i, j) = m(i1, j1) * m(i2, j2) - m(i1, j2) * m(i2, j1);
    }
  }
  return c;
}

float matrice_determinant(const vx::rt::M3<float>& m) {
  const vx::rt::M3<float> c = get_matrice_cofactors(m);
  return m(1, 1) * c(1, 1) + m(1, 2) * c(1, 2) + m(1, 3) * c(1, 3);
}

void inverse_matrice(const vx::rt::M3<float>& m, vx::rt::M3<float>& n, int& singular) {
  const vx::rt::M3<float> c = get_matrice_cofactors(m);
  const float det = m(1, 1) * c(1, 1) + m(1, 2) * c(1, 2) + m(1, 3) * c(1, 3);
  // A determinant that is not a finite number is no cell either.
  if (!std::isfinite(det) || std::fabs(det) < 1.0e-8f) {
    singular = 1;
    return;
  }
  singular = 0;
  for (int i = 1; i <= 3; ++i) {
    // The indices of c are swapped because the inverse is the transposed cofactors over the
    // determinant. Everything needed from m has been read by now, so n may be the same matrix.
    for (int j = 1; j <= 3; ++j) n(i, j) = c(j, i) / det;
  }
}

}  // namespace Tabrix_Unit_Cell
