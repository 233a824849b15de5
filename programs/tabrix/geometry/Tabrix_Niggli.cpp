// Reduces the cell so that cells of the same lattice from different programs can be compared.
#include "geometry/Tabrix_Niggli.hpp"

#include <cmath>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/io.hpp"
#include "services/Tabrix_Debug.hpp"
#include "services/Tabrix_Screen.hpp"
#include "services/Tabrix_Text_Utilities.hpp"

struct Tabrix_Niggli::Niggli_Access {
  static constexpr Niggli_Variables& Values = Niggli_Store::Values;
};

namespace {
auto& V = Tabrix_Niggli::Niggli_Access::Values;
}  // namespace

namespace Tabrix_Niggli {

namespace {

using Tabrix_Screen::write_info;
constexpr float eps = 0.1f;

void write_parameters() {
  const std::array<float, 6>& p = V.Niggli_cell_params;
  write_info("            >>> Niggli cell parameters:  ");
  write_info(vx::rt::sformat("(a,f10.5,a)", "                 .     a = ", p[0], " (A)"));
  write_info(vx::rt::sformat("(a,f10.5,a)", "                 .     b = ", p[1], " (A)"));
  write_info(vx::rt::sformat("(a,f10.5,a)", "                 .     c = ", p[2], " (A)"));
  write_info(vx::rt::sformat("(a,f10.5,a)", "                 .  alfa = ", p[3], " (deg)"));
  write_info(vx::rt::sformat("(a,f10.5,a)", "                 .  beta = ", p[4], " (deg)"));
  write_info(vx::rt::sformat("(a,f10.5,a)", "                 . gamma = ", p[5], " (deg)"));
}

void write_failure(const std::string& message) {
  write_info("");
  write_info(std::string("    >> No Niggli cell: ").append(vx::rt::trim(vx::rt::adjustl(message))));
  write_info("");
}

// The sign of a product with a term within the tolerance of 0 counts as 0.
int sign_within(float x) { return std::fabs(x) < eps ? 0 : (x < 0.f ? -1 : 1); }

// The three steps that bring an angle term t within the length L are one rule on other names, so one routine takes
// them all: u is the term its tie test weighs against twice v, and grown the length the step lengthens.
bool reduce_term(float& t, float L, float u, float& v, float& grown) {
  if (!(std::fabs(t) > L + eps || (std::fabs(t - L) < eps && u > 2.f * v) || (std::fabs(L + t) < eps && u < -eps))) {
    return false;
  }
  const float s = Tabrix_Text_Utilities::sign_of(t);
  grown = L + grown - s * t;
  v = v - s * u;
  t = t - 2.f * s * L;
  return true;
}

}  // namespace

void exchange_reals(float& x, float& y) {
  const float t = x;
  x = y;
  y = t;
}

bool Niggli_cell_ORVL() {
  Tabrix_Debug::trace_routine("Niggli_cell_ORVL");
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  vx::rt::FVec<float, 6> params{k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
  ORVL_Cell_Metrics::Cell_Type reduced;
  vx::rt::M3<float> transformation = vx::rt::M3<float>::identity();
  bool found = false;
  ORVL_Cell_Metrics::Reset_Cell_Error();  // a stale state would read as this reduction's failure
  ORVL_Cell_Metrics::Niggli_Cell_From_Params(params, nullptr, &reduced, &transformation, &found);
  if (ORVL_Cell_Metrics::Cell_Error) {
    write_failure(ORVL_Cell_Metrics::Cell_Error_Message.str());
    ORVL_Cell_Metrics::Reset_Cell_Error();
    return false;
  }
  for (int i = 1; i <= 6; ++i) V.Niggli_cell_params[static_cast<std::size_t>(i - 1)] = params(i);
  V.Niggli_matrix = transformation;
  V.Niggli_matrix_found = found;
  write_parameters();
  const std::array<float, 6>& p = V.Niggli_cell_params;
  const bool same = std::fabs(k.a - p[0]) < 0.01f && std::fabs(k.b - p[1]) < 0.01f && std::fabs(k.c - p[2]) < 0.01f &&
                    std::fabs(k.alpha - p[3]) < 0.05f && std::fabs(k.beta - p[4]) < 0.05f &&
                    std::fabs(k.gamma - p[5]) < 0.05f;
  write_info("");
  write_info(same ? "    >> Original cell WAS the Niggli one !" : "    >> Original cell WAS NOT the Niggli one !");
  write_info("");
  const vx::rt::M3<float>& m = V.Niggli_matrix;
  // The library looks for the matrix among those with entries from -2 to 2; the identity it gives back otherwise
  // is no transformation of this cell.
  if (!found && !same) {
    write_info("         Niggli matrix:   not found among the matrices of entries -2 to 2");
    return true;
  }
  write_info(vx::rt::sformat("(a,3f4.0)", "         Niggli matrix:  ", m(1, 1), m(1, 2), m(1, 3)));
  write_info(vx::rt::sformat("(25x,3f4.0)", m(2, 1), m(2, 2), m(2, 3)));
  write_info(vx::rt::sformat("(25x,3f4.0)", m(3, 1), m(3, 2), m(3, 3)));
  return true;
}

bool reduce_scalars(float& A, float& B, float& C, float& xi, float& eta, float& zeta) {
  for (int pass = 1; pass <= Max_Reduction_Passes; ++pass) {
    // A1, A2: ascending lengths; ties within the tolerance only by the smaller angle term, so that no state swaps
    // back and forth.
    if (A > B + eps || (std::fabs(A - B) < eps && std::fabs(xi) > std::fabs(eta) + eps)) {
      exchange_reals(A, B);
      exchange_reals(xi, eta);
    }
    if (B > C + eps || (std::fabs(B - C) < eps && std::fabs(eta) > std::fabs(zeta) + eps)) {
      exchange_reals(B, C);
      exchange_reals(eta, zeta);
      continue;
    }
    // A3, A4. Here and in the sign tests below a term within the tolerance of 0 is 0: the cosine of a right angle
    // is not exactly 0 in single precision, and its sign would undo the step before for ever.
    if (sign_within(xi) * sign_within(eta) * sign_within(zeta) > 0) {
      xi = std::fabs(xi);
      eta = std::fabs(eta);
      zeta = std::fabs(zeta);
    } else {
      xi = -std::fabs(xi);
      eta = -std::fabs(eta);
      zeta = -std::fabs(zeta);
    }
    // A5, A6, A7
    if (reduce_term(xi, B, zeta, eta, C)) continue;
    if (reduce_term(eta, A, zeta, xi, C)) continue;
    if (reduce_term(zeta, A, eta, xi, B)) continue;
    // A8
    const float S = A + B + xi + eta + zeta;
    if (S < -eps || (S < eps && 2.f * (A + eta) + zeta > eps)) {
      const float C0 = C;
      C = A + B + C0 + xi + eta + zeta;
      xi = 2.f * B + xi + zeta;
      eta = 2.f * A + eta + zeta;
      continue;
    }
    return true;
  }
  return false;
}

bool Niggli_cell_reduction() {
  Tabrix_Debug::trace_routine("Niggli_cell_reduction");
  using orvl_math_general::acosd_sp;
  using orvl_math_general::cosd_sp;
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  float A = k.a * k.a, B = k.b * k.b, C = k.c * k.c;
  float xi = 2.f * k.b * k.c * cosd_sp(k.alpha), eta = 2.f * k.a * k.c * cosd_sp(k.beta),
        zeta = 2.f * k.a * k.b * cosd_sp(k.gamma);
  if (!reduce_scalars(A, B, C, xi, eta, zeta)) {
    write_failure(std::string("the reduction did not end after ").append(std::to_string(Max_Reduction_Passes))
                      .append(" passes"));
    return false;
  }
  const float a = std::sqrt(A), b = std::sqrt(B), c = std::sqrt(C);
  const auto angle = [](float x) { return x > 1.f ? 0.f : x < -1.f ? 180.f : acosd_sp(x); };
  V.Niggli_cell_params = {a, b, c, angle(xi / (2.f * b * c)), angle(eta / (2.f * a * c)), angle(zeta / (2.f * a * b))};
  write_parameters();
  const std::array<float, 6>& p = V.Niggli_cell_params;
  lattice_type_name(p[0], p[1], p[2], p[3], p[4], p[5], V.Niggli_lattice_type);
  write_info("");
  write_info(std::string("             >>> ").append(V.Niggli_lattice_type.trimmed()).append(" lattice."));
  write_info("");
  return true;
}

void lattice_type_name(float a, float b, float c, float alpha, float beta, float gamma, vx::rt::Text<32>& name) {
  const auto near = [](float x, float v) { return x > v - 0.1f && x < v + 0.1f; };
  const auto same_length = [](float x, float y) { return std::fabs(x - y) < 0.05f; };
  const auto same_angle = [](float x, float y) { return std::fabs(x - y) < 0.05f; };
  if (near(alpha, 90.f) && near(beta, 90.f) && near(gamma, 90.f)) {
    if (same_length(a, b) && same_length(b, c)) {
      name = "cubic";
    } else if (same_length(a, b)) {
      name = "tetragonal";
    } else {
      name = "orthorhombic";
    }
  } else if (near(alpha, 90.f) && near(beta, 90.f) && near(gamma, 120.f)) {
    if (same_length(a, b)) name = "hexagonal";
  } else if (same_angle(alpha, beta) && same_angle(beta, gamma)) {
    if (same_length(a, b) && same_length(b, c)) name = "rhombohedral";
  } else if (near(alpha, 90.f) && near(gamma, 90.f)) {
    name = "monoclinic";
  } else {
    name = "triclinic";
  }
}

}  // namespace Tabrix_Niggli
