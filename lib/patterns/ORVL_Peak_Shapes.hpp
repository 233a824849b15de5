// Elementary peak shapes of one variable, normalised to unit area: value forms and forms that also give the partial derivatives.
#pragma once

#include <cmath>

#include "rt/array.hpp"

namespace ORVL_Peak_Shapes {

// x is the distance from the peak position; par holds the shape's parameters in the order of each routine
// (widths are full widths at half maximum in the unit of x). The _Der forms return the value in v and, when der
// is given, fill der(1) = dv/dx and der(2), der(3), ... = dv/d(parameter) in parameter order. The routines keep
// no state; they do not guard zero widths (or alpha = beta in Ikeda-Carpenter): callers pass sound parameters.
using Params = vx::rt::Vec<float>;
using Derivs = vx::rt::Vec<float>;

inline constexpr float Four_Ln2_F = 2.7725887f;      // 4 ln 2
inline constexpr float Gauss_Norm_F = 0.93943727f;   // 2 (ln 2 / pi)^(1/2)
inline constexpr float Lorentz_Norm_F = 0.63661975f;  // 2 / pi
// The split pseudo-Voigt's normalisation.
inline constexpr float Split_Pv_Gauss_F = 2.128934f;
inline constexpr float Split_Pv_Eta_F = 1.0126586f;
// Thompson-Cox-Hastings total width and mixing, and the mixing's derivative.
inline constexpr float Tch_W1_F = 2.69269f, Tch_W2_F = 2.42843f, Tch_W3_F = 4.47163f, Tch_W4_F = 0.07842f;
inline constexpr float Tch_E1_F = 1.36603f, Tch_E2_F = 0.47719f, Tch_E3_F = 0.11116f;
inline constexpr float Tch_D2_F = 0.95438f, Tch_D3_F = 0.33348f;

// H
float Shape_Gauss(float x, const Params& par);
void Shape_Gauss_Der(float x, const Params& par, float& v, Derivs* der = nullptr);
// H
float Shape_Lorentz(float x, const Params& par);
void Shape_Lorentz_Der(float x, const Params& par, float& v, Derivs* der = nullptr);
// H, eta
float Shape_Pv(float x, const Params& par);
// Shape_Pv of one H and eta with its constants formed once, for the many x of one peak: the same values.
struct Pv_Terms {
  float cg, cl, gn, ln, eta;
  Pv_Terms(float h, float eta_)
      : cg(Four_Ln2_F / (h * h)), cl(4.0f / (h * h)), gn(Gauss_Norm_F / h), ln(Lorentz_Norm_F / h), eta(eta_) {}
  float operator()(float x) const {
    const float g = gn * std::exp(-cg * x * x);
    const float l = ln / (1.0f + cl * x * x);
    return (1.0f - eta) * g + eta * l;
  }
};
void Shape_Pv_Der(float x, const Params& par, float& v, Derivs* der = nullptr);
// H1, H2, eta1, eta2: the first pair for x < 0, the second for x >= 0
float Shape_Split_Pv(float x, const Params& par);
void Shape_Split_Pv_Der(float x, const Params& par, float& v, Derivs* der = nullptr);
// H_G, H_L
float Shape_Tch_Pv(float x, const Params& par);
void Shape_Tch_Pv_Der(float x, const Params& par, float& v, Derivs* der = nullptr);
// H
float Shape_Box(float x, const Params& par);
void Shape_Box_Der(float x, const Params& par, float& v, Derivs* der = nullptr);
// alpha
float Shape_Exp_Decay(float x, const Params& par);
void Shape_Exp_Decay_Der(float x, const Params& par, float& v, Derivs* der = nullptr);
// alpha, beta: n exp(alpha x) for x < 0, n exp(-beta x) for x >= 0, with n = alpha beta/(alpha + beta)
float Shape_B2b_Exp(float x, const Params& par);
void Shape_B2b_Exp_Der(float x, const Params& par, float& v, Derivs* der = nullptr);
// alpha, beta, R
float Shape_Ikeda_Carpenter(float x, const Params& par);
void Shape_Ikeda_Carpenter_Der(float x, const Params& par, float& v, Derivs* der = nullptr);

}  // namespace ORVL_Peak_Shapes
