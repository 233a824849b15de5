#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_setup.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "magnetic/ORVL_Magnetic_Reflections.hpp"
#include "math/orvl_math_general.hpp"
#include "pattern_data/Vardex_Intensity_Corrections.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "reflections/Vardex_Instrumental_Widths.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Reflections_internal.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Run_Data_setup.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace Vardex_Reflections {

namespace RD = Vardex_Run_Data::Setup_Writes;
namespace D = Vardex_Dimensions::Setup_Writes;
namespace MS = Vardex_Microstructure;

namespace {

// Slots of the phase in a time-of-flight pattern that carry the extinction and the two absorption parameters.
constexpr int Ext_Tof = RD::slot::Shape1;
constexpr int Tof_Abs1 = RD::slot::S_L;
constexpr int Tof_Abs2 = RD::slot::D_L;

struct Factor_And_Slopes {
  float A = 1.0f, D1 = 0.0f, D2 = 0.0f;  // the factor and its relative derivatives
};

// Absorption of the sample at the wavelength lambda of the reflection, model Iabscor.
Factor_And_Slopes absorption(int model, float lambda, float a1, float a2) {
  namespace IC = Vardex_Intensity_Corrections;
  const auto& c = IC::Cylinder_Absorption_Set;
  Factor_And_Slopes f;
  switch (model) {
    case 1: {
      const float t = a1 * lambda + a2;
      if (t <= 0.001f) {
        f.A = 1.0f - t * (1.0f - 2.0f * t / 3.0f);
        f.D2 = (4.0f * t / 3.0f - 1.0f) / f.A;
      } else {
        const float e = std::exp(-2.0f * t);
        f.A = (1.0f - e) / (2.0f * t);
        f.D2 = (e / f.A - 1.0f) / t;
      }
      f.D1 = lambda * f.D2;
      break;
    }
    case 2: {
      const float t = a1 * lambda;
      f.A = std::exp(-(c(1) + c(2) * t) * t);
      f.D1 = -lambda * (c(1) + 2.0f * c(2) * t);
      break;
    }
    case 3:
      f.A = std::exp(-a1 * lambda);
      f.D1 = -lambda;
      break;
    case 4: {
      const IC::Cylinder_Transmission t = IC::Cylinder_Absorption(c, a1 * lambda);
      f.A = t.A;
      f.D1 = lambda * t.Dlog_Dt;
      break;
    }
    default:
      break;
  }
  return f;
}

// Extinction of a reflection of squared structure factor ff recorded at lambda, in a cell of volume v, seen by a bank
// at sin^2 theta_b: the Laue and Bragg limits mixed by the bank angle, and the slope of its logarithm in ExtTOF.
Factor_And_Slopes extinction(float ext, float ff, float lambda, float v, float sin2_b) {
  Factor_And_Slopes f;
  if (!(ext > 0.0f)) return f;
  const float lv = lambda / v;
  const float y = ff * lv * lv;
  const float x = ext * y;
  const float eb = 1.0f / std::sqrt(1.0f + x);
  const float deb = -0.5f * eb / (1.0f + x);
  float el = 0.0f, del = 0.0f;
  if (x < 1.0f) {
    el = 1.0f - x / 2.0f + x * x / 4.0f - 5.0f * x * x * x / 48.0f;
    del = -0.5f + 0.5f * x - 0.3125f * x * x;
  } else {
    const float k = std::sqrt(2.0f / (Vardex_Constants::Pi_F * x));
    const float s = 1.0f - 1.0f / (8.0f * x) - 3.0f / (128.0f * x * x) - 15.0f / (1024.0f * x * x * x);
    const float ds = 1.0f / (8.0f * x * x) + 6.0f / (128.0f * x * x * x) + 45.0f / (1024.0f * x * x * x * x);
    el = k * s;
    del = -0.5f * k * s / x + k * ds;
  }
  f.A = el * (1.0f - sin2_b) + eb * sin2_b;
  const float de = (1.0f - sin2_b) * del + sin2_b * deb;
  f.D1 = y * de / f.A;
  return f;
}

}  // namespace

void Preferred_Orientation_Tof(int pattern, int reflection, int phase, float q2, float s2, const V3<float>& h,
                               const M3<float>& metric, float& value, int deriv_flag) {
  const RD::Pattern_Record& p = RD::Pattern(pattern);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const auto& v = pp.Val;
  const auto& num = pp.Num;
  const auto& code = pp.Code;
  const bool refs_held = D::REFS.allocated() && reflection >= 1 && reflection <= D::REFS.extent(1) &&
                         pattern >= 1 && pattern <= D::REFS.extent(3);
  const float two_sin = p.Glb(RD::glb::Lambda);  // 2 sin theta of the bank
  const float lambda = refs_held ? D::REFS(reflection, 4, pattern) * two_sin : 0.0f;

  const detail::Texture_Result t =
      detail::Texture_Factor(pattern, phase, q2, h, metric, 0.0f, RD::Run.N_Refined != 0 && deriv_flag != 0, true);
  const Factor_And_Slopes a = absorption(p.Iabscor, lambda, v(Tof_Abs1), v(Tof_Abs2));
  const bool ff_held = D::FF.allocated() && reflection >= 1 && reflection <= D::FF.extent(1) && pattern <= D::FF.extent(2);
  const float ff = ff_held ? D::FF(reflection, pattern) : 0.0f;
  const Factor_And_Slopes e = extinction(v(Ext_Tof), ff, lambda, RD::Phase_Cell_Volume(phase, pattern),
                                         two_sin * two_sin / 4.0f);
  const float B = std::exp(-2.0f * v(RD::slot::Bov) * s2);
  const float factor = a.A * t.P * B * e.A;
  const float value_in = value;
  if (!detail::Apply_Correction_Factor(pattern, reflection, factor, value, deriv_flag)) return;
  detail::Add_Derivative(num(RD::slot::Bov), code(RD::slot::Bov), -2.0f * s2 * value);
  detail::Add_Texture_Derivatives(pattern, phase, t, value_in * a.A * B * e.A);
  detail::Add_Derivative(num(Tof_Abs1), code(Tof_Abs1), a.D1 * value);
  detail::Add_Derivative(num(Tof_Abs2), code(Tof_Abs2), a.D2 * value);
  detail::Add_Derivative(num(Ext_Tof), code(Ext_Tof), e.D1 * value);
}

void Preferred_Orientation(int pattern, int reflection, int phase, float q2, float s2, const V3<float>& h,
                           const M3<float>& metric, float& value, int deriv_flag) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const detail::Texture_Result t = detail::Texture_Factor_Energy(pattern, phase, q2, h, metric);
  const float B = std::exp(-2.0f * pp.Val(RD::slot::Bov) * s2);
  const float value_in = value;
  if (!detail::Apply_Correction_Factor(pattern, reflection, t.P * B, value, deriv_flag)) return;
  // The models without derivatives stop here even where no texture made the factor 1.
  const int nor = RD::Pattern(pattern).Nor;
  if (nor != 0 && nor != 1) {
    Vardex_Front_End::Fatal_Stop(" P.Orient. Model not available ", 1);
    return;
  }
  detail::Add_Derivative(pp.Num(RD::slot::Bov), pp.Code(RD::slot::Bov), -2.0f * s2 * value);
  detail::Add_Texture_Derivatives(pattern, phase, t, value_in * B);
}

// ------------------------------------------------------------------------------------------------ generation

namespace {

namespace FE = Vardex_Front_End;
namespace RU = ORVL_Reflection_Utilities;
namespace MR = ORVL_Magnetic_Reflections;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace RZ = Vardex_Resolution_File;
namespace IW = Vardex_Instrumental_Widths;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Pi_F;

constexpr float Eight_Ln2_F = 5.5451775f;

template <typename... Items>
void listing(std::string_view fmt, const Items&... items) {
  vx::rt::write(Listing_Unit, fmt, items...);
}

// The window of a bank in d and in its abscissa, and the factor of the starting intensities.
struct Bank_Window {
  float s_min = 0.0f, s_max = 0.0f, dmin = 0.0f, dmax = 0.0f, xmin = 0.0f, xmax = 0.0f, kfac = 0.0f;
};

float finite_or_zero(float x) { return std::isfinite(x) ? x : 0.0f; }

Bank_Window bank_window(const RD::Pattern_Record& pat, float dlim, float volume, float step) {
  Bank_Window b;
  const float dtt1 = pat.Dtt1;
  // Without a positive calibration no d-spacing falls inside the range: nothing is generated.
  if (!(dtt1 > 0.0f) || !std::isfinite(dtt1)) return b;
  const int nex = std::clamp(pat.Nex, 0, pat.Excl_Low.size());
  if (pat.Uni == 1) {
    float t0 = pat.Thmin;
    if (nex >= 1 && pat.Excl_Low(1) <= pat.Thmin && pat.Thmin < pat.Excl_High(1)) t0 = pat.Excl_High(1);
    const float dtt_max = pat.Npr == 10 ? pat.Dtt1t : dtt1;
    b.dmax = dtt_max > 0.0f ? pat.Thmax / dtt_max : 0.0f;
    const float x = t0 / dtt1;
    b.dmin = x < 0.5f ? x - 0.05f : x < 0.6f ? x - 0.08f : x < 0.7f ? x - 0.1f : x - 0.15f;
    b.dmin = std::max(b.dmin, 0.1f);
    if (dlim > 0.001f) b.dmin = std::max(b.dmin, dlim);
    b.s_min = b.dmax > 0.0f ? 0.5f / b.dmax : 0.0f;
    b.s_max = 0.5f / b.dmin;
    b.xmin = dtt1 * b.dmin;
    b.xmax = pat.Thmax;
  } else {
    float e1 = pat.Thmax;
    if (nex >= 1 && pat.Excl_Low(nex) < pat.Thmax && pat.Thmax < pat.Excl_High(nex)) e1 = pat.Excl_Low(nex);
    b.dmax = pat.Thmin > 0.0f ? dtt1 / pat.Thmin : 0.0f;
    b.dmin = e1 > 0.0f ? dtt1 / e1 : 0.0f;
    b.s_min = b.dmax > 0.0f ? 0.5f / b.dmax : 0.0f;
    b.s_max = b.dmin > 0.0f ? 0.5f / b.dmin : 0.0f;
    if (dlim > 0.001f) {
      b.s_max = std::min(b.s_max, 0.5f / dlim);
      b.dmin = b.s_max > 0.0f ? 0.5f / b.s_max : 0.0f;
    }
    b.xmin = pat.Thmin;
    b.xmax = pat.Thmax;
  }
  b.kfac = 4.0f * Pi_F * volume * step / dtt1;
  b.s_min = finite_or_zero(b.s_min);
  b.s_max = finite_or_zero(b.s_max);
  return b;
}

// The crossover of the epithermal and thermal calibrations (profile 10) at one d: the epithermal fraction
// n = erfc(Width (x-cross - 1/d)) / 2 weighs the positions and the inverse decay constants of both branches. The
// profile stage repeats it with its own erfc each cycle; here it only places the reflection in the range and in the
// windows, where the last digit of the erfc does not count.
struct Crossover_Point {
  float t = 0.0f, alpha = 0.0f, beta = 0.0f;
};
struct Crossover {
  float zero = 0.0f, dtt1 = 0.0f, zerot = 0.0f, dtt1t = 0.0f, dtt2t = 0.0f, xcross = 0.0f, width = 0.0f;
  float alph0 = 0.0f, alph1 = 0.0f, beta0 = 0.0f, beta1 = 0.0f, alph0t = 0.0f, alph1t = 0.0f, beta0t = 0.0f,
        beta1t = 0.0f;
  Crossover_Point at(float d) const {
    Crossover_Point c;
    const float n = 0.5f * std::erfc(width * (xcross - 1.0f / d));
    c.t = n * (zero + dtt1 * d) + (1.0f - n) * (zerot + dtt1t * d - dtt2t / d);
    const float ia = (alph0t - alph1t / d) * (1.0f - n) + (alph0 + alph1 * d) * n;
    const float ib = (beta0t - beta1t / d) * (1.0f - n) + (beta0 + beta1 * d) * n;
    // A sum of 0 gives no exponential: the profile takes its Gaussian window.
    c.alpha = ia != 0.0f ? 1.0f / ia : 0.0f;
    c.beta = ib != 0.0f ? 1.0f / ib : 0.0f;
    return c;
  }
};

template <typename Values>
Crossover crossover_of(const RD::Pattern_Record& pat, const Values& v, const RZ::Resolution_Entry& irf) {
  Crossover c;
  c.zero = pat.Glb(RD::glb::Zero) + irf.Zero_i;
  c.dtt1 = pat.Dtt1;
  c.zerot = pat.Glb(RD::glb::Zerot) + irf.Zerot_i;
  c.dtt1t = pat.Dtt1t;
  c.dtt2t = pat.Dtt2t;
  c.xcross = pat.Glb(RD::glb::X_Cross) + irf.xcross_i;
  c.width = pat.Glb(RD::glb::Width) + irf.wcross_i;
  c.alph0 = v(RD::slot::Asy1) + irf.Alpha0_i;
  c.alph1 = v(RD::slot::Asy3) + irf.Alpha1_i;
  c.beta0 = v(RD::slot::Asy2) + irf.Beta0_i;
  c.beta1 = v(RD::slot::Asy4) + irf.Beta1_i;
  c.alph0t = v(RD::slot::Alph0t) + irf.Alpha0t_i;
  c.alph1t = v(RD::slot::Alph1t) + irf.Alpha1t_i;
  c.beta0t = v(RD::slot::Beta0t) + irf.Beta0t_i;
  c.beta1t = v(RD::slot::Beta1t) + irf.Beta1t_i;
  return c;
}

}  // namespace

detail::Crossover_Entry detail::Crossover_At(int pattern, int phase, float d) {
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const RZ::Resolution_Entry none{};
  const RZ::Resolution_Entry& irf = pat.Res != 0 ? RZ::Resolution_Of(pattern) : none;
  const Crossover_Point c = crossover_of(pat, RD::Phase_Pattern(phase, pattern).Val, irf).at(d);
  return {c.t, {c.alpha, c.beta}};
}

Tof_Widths Tof_Tch_Widths(const Tof_Width_Terms& t, float d) {
  Tof_Widths w;
  const float d2 = d * d;
  // LorStr shares the strain between both widths: (1 - LorStr)^2 S of the variance, LorStr times its FWHM.
  w.Strain_Fwhm = 2.35482f * std::sqrt(std::fabs(t.Strain));
  w.Sig_Sq = t.Sig0 + t.GGI + t.D_HG2 + t.Layer * t.Layer / Eight_Ln2_F +
             d2 * (t.Sig1 + t.Del_U + t.Sig2 * d2 + (1.0f - t.Xi) * (1.0f - t.Xi) * t.Strain);
  w.Gamma = t.Gam0 + t.CCI + t.D_HL + d * (t.Gam1 + t.Xi * w.Strain_Fwhm) + d2 * (t.Gam2 + t.Del_Y + t.Size);
  return w;
}

// One routine for generated entries and those of a reflection file, so that both start from the same widths.
void detail::Bank_Widths(int P, int K, int n, float d, const RZ::Resolution_Entry& irf, float eps, float beta,
                         const detail::Crossover_Decay* crossover) {
  const RD::Pattern_Record& pat = RD::Pattern(P);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(K, P);
  const auto& v = pp.Val;
  const bool decay_irf = pp.Npr >= 8;
  const MS::Special_Corrections sc = MS::Entry_Special_Corrections(P, K, n);
  Tof_Width_Terms t;
  t.Xi = v(RD::slot::Lor_Strain);
  t.Sig2 = v(RD::slot::U) + irf.Sig2_i + v(RD::slot::GauSiz);
  t.Sig1 = v(RD::slot::V) + irf.Sig1_i;
  t.Sig0 = v(RD::slot::W) + irf.Sig0_i;
  t.Gam2 = v(RD::slot::Ur) + irf.Gamma2_i;
  t.Gam1 = v(RD::slot::Vr) + irf.Gamma1_i + v(RD::slot::Etar0);
  t.Gam0 = v(RD::slot::Wr) + irf.Gamma0_i;
  t.GGI = D::GGI(n, P);
  t.CCI = D::CCI(n, P);
  t.Strain = eps;
  t.Size = beta;
  t.D_HG2 = sc.D_HG2;
  t.D_HL = sc.D_HL;
  t.Del_U = sc.Del_U;
  t.Del_Y = sc.Del_Y;
  const auto dc = Decode_Reflection_Code(D::IREFS(n, P));
  t.Layer = pat.Dtt1 * d * d *
            Layer_Term(K, static_cast<float>(dc.h), static_cast<float>(dc.k), static_cast<float>(dc.l), d);
  const Tof_Widths w = Tof_Tch_Widths(t, d);
  const float sig_sq = w.Sig_Sq, gamma = w.Gamma;
  const float alph0 = v(RD::slot::Asy1) + (decay_irf ? irf.Alpha0_i : 0.0f);
  const float beta0 = v(RD::slot::Asy2) + (decay_irf ? irf.Beta0_i : 0.0f);
  const float alph1 = v(RD::slot::Asy3) + (decay_irf ? irf.Alpha1_i : 0.0f);
  const float beta1 = v(RD::slot::Asy4) + (decay_irf ? irf.Beta1_i : 0.0f);
  D::HALFG(n, P) = sig_sq;
  D::HALFL(n, P) = gamma;
  float hfull = 0.0f, eta = 0.0f;
  // A variance below 0 has no Gaussian width: the profile stage repairs it, the list keeps no NaN.
  Tch_Fwhm_Eta(std::sqrt(Eight_Ln2_F * std::max(sig_sq, 0.0f)), gamma, hfull, eta);
  D::GAM(n, P) = eta;
  D::REFS(n, 1, P) = hfull;
  float a = 0.0f, b = 0.0f;
  if (pp.Npr == 7) {
    a = b = 0.0f;
  } else if (crossover) {
    a = crossover->alpha;
    b = crossover->beta;
  } else if (pat.Npr == 9) {
    a = alph0 + alph1 / d + D::ALFI(n, P);
    b = beta0 + beta1 / (d * d * d * d) + D::BETI(n, P);
  } else if (pat.Npr == 13) {
    const float da = alph0 + alph1 * d * pat.Glb(RD::glb::Lambda);
    // A decay constant of 0 gives no exponential: the profile takes its Gaussian window.
    a = (da != 0.0f ? 1.0f / da : 0.0f) + D::ALFI(n, P);
    b = (beta0 != 0.0f ? 1.0f / beta0 : 0.0f) + D::BETI(n, P);
  }
  D::REFS(n, 5, P) = a;
  D::REFS(n, 6, P) = b;
}

float detail::Energy_Fwhm_Estimate(int pattern, int phase, float E) {
  const auto& v = RD::Phase_Pattern(phase, pattern).Val;
  const auto& uvw = RD::Pattern_UVWXY(pattern);
  const float hsq = v(RD::slot::GauSiz) + uvw.W(1) + E * (uvw.U(1) * E + uvw.V(1));
  float h = hsq > 0.0f ? std::sqrt(hsq) : 0.0f;
  if (RD::Phase_Pattern(phase, pattern).Npr == 7) {
    float eta = 0.0f;
    Tch_Fwhm_Eta(h, uvw.Y + E * uvw.X, h, eta);
  }
  return std::isfinite(h) ? h : 0.0f;
}

float detail::Energy_Generation_Margin(int pattern, int phase, float E) {
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  // A satellite's window is no wider than a main reflection's: twice the window reaches every tail, and a phase with
  // propagation vectors, which keeps every entry of its d window wherever it falls, would otherwise fill its list with
  // satellites far beyond the range.
  const float factor = pat.Wdt * 2.0f;
  // Widths that no energy peak has (those of another geometry's job) would otherwise take every d of the cell.
  return std::min(factor * Energy_Fwhm_Estimate(pattern, phase, E), std::fabs(pat.Thmax - pat.Thmin));
}

Generation_Window detail::Bank_Generation_Window(int pattern, int phase) {
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const float dlim = RD::Phase_Pattern(phase, pattern).DLIM;
  const Bank_Window b = bank_window(pat, dlim, 0.0f, 0.0f);
  Generation_Window g;
  // A time-of-flight bank takes every d from the longest on: its window is on the positions.
  g.s_min = pat.Uni == 1 ? 0.0f : b.s_min;
  g.s_max = b.s_max;
  g.x_min = b.xmin;
  g.x_max = b.xmax;
  if (dlim > 0.001f) {
    if (pat.Uni == 1) g.x_min = std::max(g.x_min, pat.Dtt1 * dlim);
    else g.x_max = std::min(g.x_max, pat.Dtt1 / dlim);
  }
  g.reach_min = pat.Thmin;
  g.reach_max = pat.Thmax;
  g.by_window = true;
  // An energy list is cut in d at both ends of the range: it reaches beyond each by twice the window of a peak there,
  // so that the peaks just outside, whose windows reach the first or last
  // points, are in it. A time-of-flight list takes every d from the longest on, and its shortest with a margin.
  if (pat.Uni == 2 && pat.Dtt1 > 0.0f) {
    const float e_low = std::max(pat.Thmin - Energy_Generation_Margin(pattern, phase, pat.Thmin), 0.0f);
    const float e_high = pat.Thmax + Energy_Generation_Margin(pattern, phase, pat.Thmax);
    g.s_min = std::min(g.s_min, 0.5f * e_low / pat.Dtt1);
    float top = 0.5f * e_high / pat.Dtt1;
    if (dlim > 0.001f) top = std::min(top, 0.5f / dlim);
    g.s_max = std::max(g.s_max, top);
  }
  g.every_position = RD::Phase(phase).Nvk != 0;
  return g;
}

void detail::Generate_Bank_Reflections(int pattern, int max_reflections, int phase) {
  const int P = pattern, K = phase;
  const RD::Pattern_Record& pat = RD::Pattern(P);
  const RD::Phase_Record& ph = RD::Phase(K);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(K, P);
  const auto& v = pp.Val;
  const int jbt = std::abs(ph.Jbt);
  const bool tof = pat.Uni == 1;
  const int capacity = std::min(max_reflections, Reflection_Rows());

  int n = 0;
  for (int k = 1; k < K; ++k) n += RD::Phase_Pattern(k, P).N_Refl;

  const int npts = pat.NPTS;
  float step = pat.Step;
  if (npts >= 2 && D::TXV.allocated()) step = (D::TXV(npts, P) - D::TXV(1, P)) / static_cast<float>(npts - 1);
  const float volume = ph.Cell->Volume;
  const RZ::Resolution_Entry none{};
  const RZ::Resolution_Entry& irf = pat.Res != 0 ? RZ::Resolution_Of(P) : none;
  const Bank_Calibration calibration = Bank_Calibration_Of(P);
  const float dtt1 = pat.Dtt1;

  const bool crossover = tof && pp.Npr == 10;
  const Crossover cross = crossover ? crossover_of(pat, v, irf) : Crossover{};

  const float dlim = pp.DLIM;
  const Bank_Window b = bank_window(pat, dlim, volume, step);
  // The positions the list takes, with the user's limit in d.
  const Generation_Window window = Bank_Generation_Window(P, K);

  CS::Space_Group group;
  const bool shubnikov = detail::Generation_Group(P, K, group);

  // A list that surely overflows the arrays is refused before its indices are searched: every reflection of the
  // d window enters, whatever the calibration's small terms do to its position.
  const double s_lo = static_cast<double>(b.s_min) * 1.05, s_hi = static_cast<double>(b.s_max) * 0.95;
  if (tof && !shubnikov && s_hi > s_lo && s_lo > 0.0 &&
      n + Reflections_At_Least(ph.Cell, group, s_lo, s_hi) >= capacity)
    Too_Many_Reflections(max_reflections, true);

  // A time-of-flight bank generates from the longest d-spacings on: its window is tested on the positions. The
  // list a refined cell may need goes beyond the window by the reach in d.
  const Generation_Window beyond = Beyond_Window(window, P, K);
  vx::rt::Vec<RU::Reflection_Entry> gen(std::max(capacity, 1));
  int count = 0;
  if (b.s_max > 0.0f) {
    // The magnetic group's list says of each reflection which parts it has (0 nuclear, 1 magnetic, 2 both).
    detail::Main_Reflections(K, shubnikov, group, beyond, count, gen);
  }
  count = std::min(count, gen.size());

  detail::List_Generated_Range(P, K, b.s_min, b.s_max, b.dmax, b.dmin, count, b.xmax);
  if (dlim > 0.001f) {
    listing("(a,f14.6,a)", " => Generation of reflections limited by user to d > dmin: ", dlim, " Angstroms");
    if (tof)
      listing("(a,f14.6,a)", "                                         T.O.F.(min) = ", window.x_min,
              " micro-seconds ");
    else
      listing("(a,f14.6,a)", "                                         Energy(max) = ", window.x_max, " KeV ");
  }

  const M3<float> metric = Metric_Matrix(K, P);

  // Effective moments of a doubled vector list (Nvk given negative with EFF_MOMENT): every satellite carries the
  // whole list's weight, and only a vector's opposite counts as the same scattering vector.
  const bool effective = RD::is_true(ph.EFF_MOMENT) && ph.Nvk_Sign.view() == "Y";
  const float m_moment = Satellite_Moment_Weight(K);
  // A phase with propagation vectors lists its satellites h + k and -h + k beside the main reflections (Irf -1:
  // instead of them), each scattering vector once, after the propagation vectors by themselves.
  const int nvk = std::clamp(ph.Nvk, 0, Vardex_Dimensions::N_EQ);
  detail::Placed_Vectors placed(effective);
  // The entry of scattering vector x: (hh, kk, ll) and mult those of the main reflection of its record, ivk its
  // propagation-vector number (0 for the main reflection); alone: a propagation vector by itself.
  const auto place = [&](const V3<float>& x, int hh, int kk, int ll, int mult, int ivk, bool alone) {
    if (nvk != 0 && !alone && placed.Holds(x)) return;
    const float s = RU::Sin_Theta_Over_Lambda_R(x, ph.Cell);
    if (!alone && (s > beyond.s_max || s < beyond.s_min)) return;
    if (!(s > 1.0e-6f)) return;
    if (n > capacity - 2) Too_Many_Reflections(max_reflections, true);

    const float d = 1.0f / (2.0f * s);
    const MS::Entry_Terms terms = MS::Reflection_Entry_Terms(P, n + 1, 1, x(1), x(2), x(3), K, tof ? d : 1.0f / d);
    const float eps = terms.Strain, beta = terms.Size;
    float r = 0.0f, xw = 0.0f, rho = 0.0f;
    // A bank's tabulated shift moves the peak that the cycles calculate: the window and the stored position take it.
    const IW::Tof_Terms table = tof && pat.Res != 0 ? IW::Terms_At_D_Spacing(P, d) : IW::Tof_Terms{};
    Crossover_Point cp{};
    if (crossover) {
      // The whole position: the profile stage keeps it so, and the windows take it as it is.
      cp = cross.at(d);
      r = cp.t;
      rho = b.kfac / (d * d * d * d);
    } else if (tof) {
      r = dtt1 * d;
      rho = b.kfac / (d * d * d * d);
    } else {
      r = dtt1 / d;
      rho = b.kfac / (d * d);
    }
    const float reference = r + terms.Shift + (table.shift ? table.shift_us : 0.0f);
    xw = tof ? Tof_Peak_Position(reference, d, calibration, crossover) : Energy_Peak_Position(reference, d, calibration);
    // With propagation vectors every entry of the d window is kept, wherever it falls; a peak outside the range is
    // kept when its window reaches the range's points, which its widths below decide.
    const bool by_window = nvk == 0 && beyond.Needs_Window(xw);
    // A special reflection's shift moves the stored peak: the stored entry decides where it stands.
    const bool shifted = nvk == 0 && tof && pp.Nsp_Ref > 0;
    if (nvk == 0 && !by_window && !shifted && !(xw <= beyond.x_max && xw >= beyond.x_min)) return;
    ++n;
    if (nvk != 0) placed.Add(x);

    // A propagation vector by itself carries the code of (0 0 0) with the phase unsigned, and stands for k and -k
    // unless the list holds -k as a vector of its own.
    D::IREFS(n, P) = alone ? Reflection_Code(K <= 8 ? K : K - 8, 1, 0, 0, 0) : Reflection_Code(K, 1, hh, kk, ll);
    D::MLT(n, P) = alone ? (ph.Nvk_Sign.view() == "Y" ? 1 : 2) : mult;
    D::IHKL(n, P) = ivk;
    if (pp.Nsp_Ref > 0) MS::Mark_Special_Reflection(P, K, n, hh, kk, ll, ivk);
    float lp = 0.0f;
    Lorentz_Polarization_Factor(K, P, d, 0.0f, 0.0f, r, lp, 1);
    D::GGI(n, P) = 0.0f;
    D::CCI(n, P) = 0.0f;
    D::ALFI(n, P) = 0.0f;
    D::BETI(n, P) = 0.0f;
    const float E = dtt1 / d;
    if (pat.Res != 0) {
      if (tof) IW::Resolution_Lookup(P, n, d);
      else IW::Resolution_At_Reflection(P, 1, n, r, E * E, E, 1.0f);
    }

    if (tof) {
      const detail::Crossover_Decay decay{cp.alpha, cp.beta};
      detail::Bank_Widths(P, K, n, d, irf, eps, beta, crossover ? &decay : nullptr);
    } else {
      detail::Energy_Widths(P, K, n, E, eps, beta);
    }
    // A bank's position without the zero and the second-order term, with the model's, a special reflection's and
    // the table's shifts, as its cycles store it. An energy pattern's cycles use no correction of a special reflection.
    D::REFS(n, 2, P) = r + terms.Shift + (tof ? MS::Entry_Special_Corrections(P, K, n).Shift : 0.0f);
    if (table.shift) D::REFS(n, 2, P) += table.shift_us;
    D::REFS(n, 3, P) = detail::Layer_Factor(K, x(1), x(2), x(3)) * lp * m_moment;
    D::REFS(n, 4, P) = d;
    if ((by_window || shifted) && !detail::Window_Reaches(P, n, beyond)) {
      detail::Forget_Entry(P, n--);
      return;
    }

    if (jbt == 2 && ph.Nat > 0) {
      float f2 = 0.0f;
      Vardex_Nuclear_Structure_Factor::Strf_Nuclear(P, n, K, ph.Nsym, ph.Nat, RD::Atom_Offset(K), ph.Cen, x, s * s, f2);
      D::FF(n, P) = f2;
    } else if (jbt == 2) {
      float corr_value = 0.0f;
      if (tof) Preferred_Orientation_Tof(P, n, K, 4.0f * s * s, s * s, x, metric, corr_value, 0);
      else Preferred_Orientation(P, n, K, 4.0f * s * s, s * s, x, metric, corr_value, 0);
      const float net = detail::Net_Count_At(P, xw, npts);
      D::FF(n, P) = std::max(net * D::REFS(n, 1, P) / std::max(1.0f, rho), 0.001f) /
                    (static_cast<float>(D::MLT(n, P)) * lp * v(RD::slot::Scale) * D::CORR(n, P));
    }
  };
  const auto in_layer = [&](const V3<float>& h) { return detail::In_Layer_Row(K, h(1), h(2), h(3)); };
  detail::Walk_Generated(K, nvk, count, gen, nvk == 0 || pp.Irf != -1, shubnikov, in_layer, place);

  RD::Phase_Pattern(K, P).N_Refl = n;
  if (dlim > 0.001f) listing("(a,i8)", " => The effective number of generated reflections is: ", n);
  int before = 0;
  for (int k = 1; k < K; ++k) before += RD::Phase_Pattern(k, P).N_Refl;
  RD::Phase_Pattern(K, P).N_Refl = n - before;
  Sort_Reflections(P, max_reflections, K);
}

}  // namespace Vardex_Reflections
