/*
 * Evaluates peak profiles at a distance x from the peak, either as a bare value or with the
 * analytic slopes in x and in each shape parameter, as a least-squares fit needs. The plain
 * pseudo-Voigt and the Thompson-Cox-Hastings form get their derivatives from one helper that
 * supplies the Gaussian and Lorentzian parts; the latter first turns its two widths into one total
 * width and a mixing. The split pseudo-Voigt and Ikeda-Carpenter values come from their derivative
 * routines called without a derivative array, so value and slopes cannot drift apart there.
 * Derivative routines set the value first and do not size the array they fill.
 */
#include "patterns/ORVL_Peak_Shapes.hpp"

#include <algorithm>
#include <cmath>

namespace ORVL_Peak_Shapes {

namespace {

// The two unit-area parts of a pseudo-Voigt of width h at x, with their slopes in x and h.
struct Pv_Parts {
  float g, l, gx, lx, gh, lh;
};

// Both slopes reuse the value already formed. The width enters twice, through the 1/h height and
// through the exponent or denominator, hence the two terms in gh and lh. With h = 2 and x = 1,
// half a width out, g is 0.2349 and l is 0.1592, each half its peak height.
Pv_Parts pv_parts(float x, float h) {
  Pv_Parts p{};
  const float cg = Four_Ln2_F / (h * h);
  p.g = Gauss_Norm_F / h * std::exp(-cg * x * x);
  p.gx = -2.0f * cg * x * p.g;
  p.gh = (2.0f * cg * x * x - 1.0f) * p.g / h;
  const float b = Lorentz_Norm_F / h;
  const float cl = 4.0f / (h * h);
  p.l = b / (1.0f + cl * x * x);
  p.lx = -2.0f * cl * x * p.l * p.l / b;
  p.lh = (2.0f * cl * x * x * p.l / b - 1.0f) * p.l / h;
  return p;
}

// The fifth power of the total width is a polynomial in the two widths, and the slopes follow from
// dh = ds / (5 h^4). The literals in them are the Tch_W constants times their exponents, such as
// 10.77076 = 4 * 2.69269, so a changed constant must be changed there too. With hl = 0 the width
// is hg and dh_dhg is 1; with both widths 1 it is about 1.635.
void tch_width_and_slopes(float hg, float hl, float& h, float& dh_dhg, float& dh_dhl) {
  const float hg2 = hg * hg, hl2 = hl * hl;
  const float hg3 = hg2 * hg, hl3 = hl2 * hl;
  const float hg4 = hg2 * hg2, hl4 = hl2 * hl2;
  const float s = hg4 * hg + Tch_W1_F * hg4 * hl + Tch_W2_F * hg3 * hl2 + Tch_W3_F * hg2 * hl3 + Tch_W4_F * hg * hl4 +
                  hl4 * hl;
  h = std::pow(s, 0.2f);
  const float h4 = h * h * h * h;
  dh_dhg = 0.2f * (5.0f * hg4 + 10.77076f * hg3 * hl + 7.2852902f * hg2 * hl2 + 8.94326f * hg * hl3 + 0.07842f * hl4) / h4;
  dh_dhl = 0.2f * (2.69269f * hg4 + 4.85686f * hg3 * hl + 13.41489f * hg2 * hl2 + 0.31368f * hg * hl3 + 5.0f * hl4) / h4;
}

// The pair of exponentials has area n/a + n/b: unit area takes n = a b/(a + b).
float b2b_norm(float a, float b) { return a * b / (a + b); }

// q is the Lorentzian share hl / h, from 0 to 1. At q = 1 the constants add up to 1, a pure
// Lorentzian; at q = 0 the floor leaves 1.0e-6 instead of zero.
float tch_mixing(float q) { return std::max(q * (Tch_E1_F - Tch_E2_F * q + Tch_E3_F * q * q), 1.0e-6f); }

// The Thompson-Cox-Hastings total width and mixing of H_G and H_L.
void tch_width_mixing(float hg, float hl, float& h, float& eta) {
  float a = 0.0f, b = 0.0f;
  tch_width_and_slopes(hg, hl, h, a, b);
  eta = tch_mixing(hl / h);
}

}  // namespace

float Shape_Gauss(float x, const Params& par) {
  const float h = par(1);
  const float c = Four_Ln2_F / (h * h);
  return Gauss_Norm_F / h * std::exp(-c * x * x);
}

// The width slope changes sign where 2 c x^2 = 1, about 0.425 h from the centre: a wider peak is
// lower inside that distance and higher outside it.
void Shape_Gauss_Der(float x, const Params& par, float& v, Derivs* der) {
  const float h = par(1);
  const float c = Four_Ln2_F / (h * h);
  v = Gauss_Norm_F / h * std::exp(-c * x * x);
  if (!der) return;
  (*der)(1) = -2.0f * c * x * v;
  (*der)(2) = (2.0f * c * x * x - 1.0f) * v / h;
}

float Shape_Lorentz(float x, const Params& par) {
  const float h = par(1);
  const float c = 4.0f / (h * h);
  return Lorentz_Norm_F / h / (1.0f + c * x * x);
}

// Dividing v * v by b gives the squared denominator without computing it again. The width slope is
// zero at x = h/2 and changes sign there.
void Shape_Lorentz_Der(float x, const Params& par, float& v, Derivs* der) {
  const float h = par(1);
  const float b = Lorentz_Norm_F / h;
  const float c = 4.0f / (h * h);
  v = b / (1.0f + c * x * x);
  if (!der) return;
  (*der)(1) = -2.0f * c * x * v * v / b;
  (*der)(2) = (2.0f * c * x * x * v / b - 1.0f) * v / h;
}

float Shape_Pv(float x, const Params& par) { return Pv_Terms(par(1), par(2))(x); }

// eta = 0 is the pure Gaussian and eta = 1 the pure Lorentzian, so the slope in eta is simply the
// difference of the two parts.
void Shape_Pv_Der(float x, const Params& par, float& v, Derivs* der) {
  const float h = par(1), eta = par(2);
  const Pv_Parts p = pv_parts(x, h);
  v = (1.0f - eta) * p.g + eta * p.l;
  if (!der) return;
  (*der)(1) = (1.0f - eta) * p.gx + eta * p.lx;
  (*der)(2) = (1.0f - eta) * p.gh + eta * p.lh;
  (*der)(3) = p.l - p.g;
}

float Shape_Split_Pv(float x, const Params& par) {
  float v = 0.0f;
  Shape_Split_Pv_Der(x, par, v);
  return v;
}

void Shape_Split_Pv_Der(float x, const Params& par, float& v, Derivs* der) {
  const float h1 = par(1), h2 = par(2), eta1 = par(3), eta2 = par(4);
  const bool left = x < 0.0f;
  const float h = left ? h1 : h2, eta = left ? eta1 : eta2;
  // Both halves have height 1 at x = 0 before the division, so the curve is continuous there, and
  // n is the sum of the two half areas. For h1 = h2 = 1 and both eta zero, n is 1.064467 and the
  // peak height 0.939437, the same as Shape_Gauss gives.
  const float n = 0.25f * (h1 * (Split_Pv_Gauss_F + Split_Pv_Eta_F * eta1) + h2 * (Split_Pv_Gauss_F + Split_Pv_Eta_F * eta2));
  const float c = Four_Ln2_F / (h * h);
  const float g = std::exp(-c * x * x);
  const float l = 1.0f / (1.0f + 4.0f * x * x / (h * h));
  const float p = (1.0f - eta) * g + eta * l;
  v = p / n;
  if (!der) return;
  // px, ph and pe are slopes of the undivided shape on the side of x; the division by n and the
  // change of n itself come in below.
  const float px = (1.0f - eta) * (-2.0f * c * x) * g - eta * 8.0f * x / (h * h) * l * l;
  const float ph = (1.0f - eta) * g * 2.0f * c * x * x / h + eta * l * l * 8.0f * x * x / (h * h * h);
  const float pe = l - g;
  // Each parameter reaches v through N; those of the side of x through the shape as well.
  const float dn_h1 = 0.25f * (Split_Pv_Gauss_F + Split_Pv_Eta_F * eta1);
  const float dn_h2 = 0.25f * (Split_Pv_Gauss_F + Split_Pv_Eta_F * eta2);
  const float dn_e1 = 0.25f * Split_Pv_Eta_F * h1;
  const float dn_e2 = 0.25f * Split_Pv_Eta_F * h2;
  (*der)(1) = px / n;
  (*der)(2) = (left ? ph / n : 0.0f) - v * dn_h1 / n;
  (*der)(3) = (left ? 0.0f : ph / n) - v * dn_h2 / n;
  (*der)(4) = (left ? pe / n : 0.0f) - v * dn_e1 / n;
  (*der)(5) = (left ? 0.0f : pe / n) - v * dn_e2 / n;
}

float Shape_Tch_Pv(float x, const Params& par) {
  float h = 0.0f, eta = 0.0f;
  tch_width_mixing(par(1), par(2), h, eta);
  const Pv_Parts p = pv_parts(x, h);
  return (1.0f - eta) * p.g + eta * p.l;
}

void Shape_Tch_Pv_Der(float x, const Params& par, float& v, Derivs* der) {
  const float hg = par(1), hl = par(2);
  float h = 0.0f, dh_dhg = 0.0f, dh_dhl = 0.0f;
  tch_width_and_slopes(hg, hl, h, dh_dhg, dh_dhl);
  const float q = hl / h;
  const float eta = tch_mixing(q);
  const Pv_Parts p = pv_parts(x, h);
  v = (1.0f - eta) * p.g + eta * p.l;
  if (!der) return;
  // The mixing's slope stands also where the mixing is held at its floor.
  const float deta_dq = Tch_E1_F - Tch_D2_F * q + Tch_D3_F * q * q;
  // h acts on the value directly and also through q = hl / h. Raising hg lowers q, hence the minus
  // sign in der(2); raising hl changes q both directly and through h, hence the factor 1 - q *
  // dh_dhl in der(3).
  const float dv_dh = (1.0f - eta) * p.gh + eta * p.lh;
  const float dv_deta = p.l - p.g;
  (*der)(1) = (1.0f - eta) * p.gx + eta * p.lx;
  (*der)(2) = dv_dh * dh_dhg - dv_deta * deta_dq * (q / h) * dh_dhg;
  (*der)(3) = dv_dh * dh_dhl + dv_deta * deta_dq * (1.0f - q * dh_dhl) / h;
}

// Both edges count as inside: h = 2 gives 0.5 from -1 to 1 inclusive.
float Shape_Box(float x, const Params& par) {
  const float h = par(1);
  return (x >= -0.5f * h && x <= 0.5f * h) ? 1.0f / h : 0.0f;
}

void Shape_Box_Der(float x, const Params& par, float& v, Derivs* der) {
  const float h = par(1);
  const bool inside = x >= -0.5f * h && x <= 0.5f * h;
  v = inside ? 1.0f / h : 0.0f;
  if (!der) return;
  (*der)(1) = 0.0f;
  (*der)(2) = inside ? -1.0f / (h * h) : 0.0f;
}

float Shape_Exp_Decay(float x, const Params& par) {
  const float a = par(1);
  return x < 0.0f ? 0.0f : a * std::exp(-a * x);
}

// The curve jumps from 0 to a at x = 0, and x = 0 itself belongs to the decaying side. The slope
// in a changes sign at x = 1/a.
void Shape_Exp_Decay_Der(float x, const Params& par, float& v, Derivs* der) {
  const float a = par(1);
  if (x < 0.0f) {
    v = 0.0f;
    if (der) (*der)(1) = (*der)(2) = 0.0f;
    return;
  }
  v = a * std::exp(-a * x);
  if (!der) return;
  (*der)(1) = -a * v;
  (*der)(2) = v * (1.0f / a - x);
}

float Shape_B2b_Exp(float x, const Params& par) {
  const float a = par(1), b = par(2);
  const float n = b2b_norm(a, b);
  return x < 0.0f ? n * std::exp(a * x) : n * std::exp(-b * x);
}

void Shape_B2b_Exp_Der(float x, const Params& par, float& v, Derivs* der) {
  const float a = par(1), b = par(2);
  const float n = b2b_norm(a, b);
  // These are the slopes of n divided by n, so they can multiply v directly. For a = 1 and b = 3,
  // n is 0.75, da is 0.75 and db is 1/12.
  const float da = b / (a * (a + b)), db = a / (b * (a + b));
  if (x < 0.0f) {
    v = n * std::exp(a * x);
    if (!der) return;
    (*der)(1) = a * v;
    (*der)(2) = (da + x) * v;
    (*der)(3) = db * v;
  } else {
    v = n * std::exp(-b * x);
    if (!der) return;
    (*der)(1) = -b * v;
    (*der)(2) = da * v;
    (*der)(3) = (db - x) * v;
  }
}

float Shape_Ikeda_Carpenter(float x, const Params& par) {
  float v = 0.0f;
  Shape_Ikeda_Carpenter_Der(x, par, v);
  return v;
}

// m holds the first three terms of exp(d x), so o, which equals ea * (exp(d x) - m), begins at (d
// x)^3 / 6 and the d3 in t balances it. At x = 0 the value is 0. The slope in a starts from 3 v /
// a, which comes from the a^3 in front.
void Shape_Ikeda_Carpenter_Der(float x, const Params& par, float& v, Derivs* der) {
  const float a = par(1), b = par(2), r = par(3);
  if (x < 0.0f) {
    v = 0.0f;
    if (der) (*der)(1) = (*der)(2) = (*der)(3) = (*der)(4) = 0.0f;
    return;
  }
  const float d = a - b;
  const float d3 = d * d * d;
  const float ea = std::exp(-a * x), eb = std::exp(-b * x);
  const float m = 1.0f + d * x + 0.5f * d * d * x * x;
  const float t = 2.0f * r * b / d3;
  const float o = eb - m * ea;
  const float half_a3 = 0.5f * a * a * a;
  v = half_a3 * ((1.0f - r) * x * x * ea + t * o);
  if (!der) return;
  (*der)(1) = half_a3 * ((1.0f - r) * (2.0f * x - a * x * x) * ea + t * ((a * m - d * (1.0f + d * x)) * ea - b * eb));
  (*der)(2) = 3.0f * v / a + half_a3 * (t * (x * (m - 1.0f - d * x) * ea - 3.0f * o / d) - (1.0f - r) * x * x * x * ea);
  (*der)(3) = r * a * a * a * ((x * (1.0f + d * x) * ea - x * eb) * b + (1.0f + 3.0f * b / d) * o) / d3;
  (*der)(4) = half_a3 * (2.0f * b * o / d3 - x * x * ea);
}

}  // namespace ORVL_Peak_Shapes
