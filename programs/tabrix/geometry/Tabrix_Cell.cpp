// Derives every matrix of a cell from its six parameters, so that no caller keeps a stale one.
#include "geometry/Tabrix_Cell.hpp"

#include <cmath>
#include <string>

#include "help/Tabrix_CIF_Output.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"

namespace Tabrix_Cell {

namespace {

namespace MG = orvl_math_general;
using Tabrix_Screen::write_info;

void line(std::string_view label, float value, std::string_view fmt, std::string_view unit) {
  write_info(std::string(label).append(vx::rt::sformat(fmt, value)).append(unit));
}

void write_listing();

}  // namespace

void reset_cell() {
  current_cell = Current_Cell{};
  crystal_cell = ORVL_Cell_Metrics::Cell_Type{};
  cartesian_frame = "";
  cell_known = cell_esd_known = false;
  on_screen = true;
  UB_matrix = {};
  UB_matrix_known = false;
}

void set_cell(const std::array<float, 6>& parameters) {
  Current_Cell& k = current_cell;
  k.a = parameters[0];
  k.b = parameters[1];
  k.c = parameters[2];
  k.alpha = parameters[3];
  k.beta = parameters[4];
  k.gamma = parameters[5];
  cell_known = true;
}

void set_cell_esd(const std::array<float, 6>& esd, bool known) {
  Current_Cell& k = current_cell;
  k.sig_a = known ? esd[0] : 0.f;
  k.sig_b = known ? esd[1] : 0.f;
  k.sig_c = known ? esd[2] : 0.f;
  k.sig_alpha = known ? esd[3] : 0.f;
  k.sig_beta = known ? esd[4] : 0.f;
  k.sig_gamma = known ? esd[5] : 0.f;
  cell_esd_known = known;
}

void update_crystal_cell() {
  const Current_Cell& k = current_cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{k.a, k.b, k.c}, vx::rt::V3<float>{k.alpha, k.beta, k.gamma},
                                      crystal_cell, cartesian_frame.view());
  crystal_cell.Length_Sigmas = vx::rt::V3<float>{k.sig_a, k.sig_b, k.sig_c};
  crystal_cell.Angle_Sigmas = vx::rt::V3<float>{k.sig_alpha, k.sig_beta, k.sig_gamma};
}

vx::rt::M3<float> set_ortho_matrix(float a, float b, float c, float alpha, float beta, float gamma) {
  const float ca = MG::cosd_sp(alpha), cb = MG::cosd_sp(beta), cg = MG::cosd_sp(gamma);
  const float sa = MG::sind_sp(alpha), sb = MG::sind_sp(beta);
  const float cgs = (ca * cb - cg) / (sa * sb);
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
    for (int j = 1; j <= 3; ++j) n(i, j) = c(j, i) / det;
  }
}

void volume_calculation(std::string_view mode) {
  Tabrix_Debug::trace_routine("volume_calculation");
  const bool out = vx::rt::trim(mode) == "out";
  Current_Cell& k = current_cell;
  update_crystal_cell();
  if (on_screen && out) {
    write_info(" ");
    write_info("          Crystallographic unit cell ", 37);
    write_info("          --------------------------");
    write_info(" ");
  }
  float ca = MG::cosd_sp(k.alpha), cb = MG::cosd_sp(k.beta), cg = MG::cosd_sp(k.gamma);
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
    write_info(" => Bad cell parameters!");
    cell_known = false;
    return;
  }
  k.volume = k.a * k.b * k.c * std::sqrt(root);
  const float sa = MG::sind_sp(k.alpha), sb = MG::sind_sp(k.beta), sg = MG::sind_sp(k.gamma);
  k.a_star = sa * k.b * k.c / k.volume;
  k.b_star = sb * k.a * k.c / k.volume;
  k.c_star = sg * k.a * k.b / k.volume;
  k.alpha_star = MG::acosd_sp((cb * cg - ca) / (sb * sg));
  k.beta_star = MG::acosd_sp((ca * cg - cb) / (sa * sg));
  k.gamma_star = MG::acosd_sp((ca * cb - cg) / (sa * sb));
  k.rec_volume = 1.f / k.volume;
  ortho_matrix = set_ortho_matrix(k.a, k.b, k.c, k.alpha, k.beta, k.gamma);
  rec_ortho_matrix = set_ortho_matrix(k.a_star, k.b_star, k.c_star, k.alpha_star, k.beta_star, k.gamma_star);
  metric_tensor = set_metric_tensor(k.a, k.b, k.c, k.alpha, k.beta, k.gamma);
  rec_metric_tensor = set_metric_tensor(k.a_star, k.b_star, k.c_star, k.alpha_star, k.beta_star, k.gamma_star);
  int singular = 0;
  inverse_matrice(ortho_matrix, inverse_work_matrix, singular);
  if (singular == 0) inverse_matrice(rec_ortho_matrix, inverse_work_matrix, singular);
  if (singular != 0) {
    write_info(" => Bad cell parameters!");
    cell_known = false;
    return;
  }
  if (on_screen && out) write_listing();
  // Written whatever the mode, so that a silent call still fills tabrix.cif.
  if (Tabrix_CIF_Output::ACTA_on()) {
    Tabrix_CIF_Output::write_CIF_file("UNIT_CELL_INFO");
    Tabrix_CIF_Output::write_CIF_file(cell_esd_known ? "CELL_PARAM_ESD" : "CELL_PARAM");
  }
  // After the listing, which shows the cell as it was before the UB matrix replaced it.
  if (UB_matrix_known && out) write_UB_matrix();
}

namespace {

void write_listing() {
  const Current_Cell& k = current_cell;
  write_info("            >>> Direct cell parameters:  ", 41);
  if (cell_esd_known) {
    // value(esd) in units of the last decimal; a parameter without one keeps the plain unit.
    struct Row {
      std::string_view label, with_esd, without;
      float value;
    };
    const Row rows[7] = {
        {"                 .     a = ", " A", " A", k.a},         {"                 .     b = ", " A", " A", k.b},
        {"                 .     c = ", " A", " A", k.c},         {"                 .  alfa = ", " deg.", " deg", k.alpha},
        {"                 .  beta = ", " deg", " deg", k.beta},  {"                 . gamma = ", " deg", " deg", k.gamma},
        {"      . unit cell volume = ", " A3", " A3", k.volume},
    };
    for (int i = 1; i <= 7; ++i) {
      const Row& r = rows[i - 1];
      if (i == 7) write_info("");
      std::string esd = "?";
      Tabrix_CIF_Output::get_cell_parameter_esd_string(i, esd);
      const int d = Tabrix_CIF_Output::cell_parameter_decimals(i);
      std::string text = std::string(r.label).append(vx::rt::sformat(std::string("(f10.").append(std::to_string(d)).append(")"), r.value));
      if (esd.front() == '?') {
        text.append(r.without);
      } else {
        text.append("(").append(esd).append(")").append(r.with_esd);
      }
      write_info(text.substr(0, 64));
    }
  } else {
    line("                 .     a = ", k.a, "(f12.5)", " A");
    line("                 .     b = ", k.b, "(f12.5)", " A");
    line("                 .     c = ", k.c, "(f12.5)", " A");
    line("                 .  alfa = ", k.alpha, "(f12.5)", " deg.");
    line("                 .  beta = ", k.beta, "(f12.5)", " deg.");
    line("                 . gamma = ", k.gamma, "(f12.5)", " deg.");
    write_info("");
    line("                 . unit cell volume : ", k.volume, "(f15.2)", " A3");
  }
  write_info("");
  write_info("            >>> Reciprocal cell parameters:  ", 45);
  line("                 .     a* = ", k.a_star, "(f10.5)", " (A-1)");
  line("                 .     b* = ", k.b_star, "(f10.5)", " (A-1)");
  line("                 .     c* = ", k.c_star, "(f10.5)", " (A-1)");
  line("                 .  alfa* = ", k.alpha_star, "(f10.5)", " (deg-1)");
  line("                 .  beta* = ", k.beta_star, "(f10.5)", " (deg-1)");
  line("                 . gamma* = ", k.gamma_star, "(f10.5)", " (deg-1)");
  write_info("");
  line("                 . reciprocal volume = ", k.rec_volume, "(f10.5)", " A-3");
  write_info("");
}

}  // namespace

}  // namespace Tabrix_Cell
