// Energy-dispersive profile calculation: the per-reflection set-up of a reflection placed at E = Zero + StE1/d +
// StE2/d^2 and the calculated intensity of one point (the constant-wavelength peak shapes in keV).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "reflections/Vardex_Instrumental_Widths.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "profile/Vardex_Cell_Slopes.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "profile/Vardex_Satellite_Slopes.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"

namespace Vardex_Profile_Calculation {

namespace {

namespace RD = Vardex_Run_Data;
namespace IW = Vardex_Instrumental_Widths;
namespace D = Vardex_Dimensions::Calculation_Writes;
namespace FE = Vardex_Front_End;
namespace PK = Vardex_Peak_Shapes;
namespace MS = Vardex_Microstructure;
namespace RZ = Vardex_Resolution_File;
using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Listing_Unit;

using detail::Tiny_Width;

// The calibration as the cycles refine it: the refined values and the instrument's (a peak's position takes the
// zero and StE2 from Vardex_Reflections::Bank_Calibration_Of, as its window does).
float energy_ste1(const RD::Pattern_Record& pat, int n) { return pat.Glb(RD::glb::Dtt1) + detail::Instrument_Of(pat, n).Dtt1_i; }
float energy_ste2(const RD::Pattern_Record& pat, int n) { return pat.Glb(RD::glb::Dtt2) + detail::Instrument_Of(pat, n).Dtt2_i; }

bool energy_profile(int npr) { return (npr >= 0 && npr <= 3) || (npr >= 5 && npr <= 8); }

// The profiles whose shape value (eta, or the Pearson VII exponent m) follows Eta0 + X E.
bool linear_shape(int npr) { return npr == 5 || npr == 6; }

// F^2 of a magnetic phase's reflection and, when its propagation vector is refined, the slopes of its F^2 along
// the vector's refined components at fixed q, kept in slot s for the points (the energy pattern's Lorentz factor
// moves with q, as the cell's).
void magnetic_f2(int n, int k, int s, int ph, int iv, const vx::rt::V3<float>& hr, float s2,
                 const MS::Metric_Coefficients& metric, float& f2) {
  const int offset = RD::Atom_Offset(ph);
  std::array<float, 3> slopes{};
  const bool moving = detail::Refined_Count() > 0 && detail::Satellite_Moves(ph, iv);
  if (moving) {
    const RD::Propagation_Vector& kv = RD::Restraints(ph).Kvec(iv);
    const std::array<float, 3> d = detail::satellite_f2_slopes(n, k, ph, offset, hr, metric);
    for (int j = 1; j <= 3; ++j)
      slopes[static_cast<size_t>(j - 1)] = multiplier(kv.Code(j)) * d[static_cast<size_t>(j - 1)];
  }
  detail::magnetic_phase_f2(n, k, ph, offset, iv, hr, s2, f2);
  Vardex_Satellite_Slopes::Keep(s, slopes);
}

// How the reflection of a slot follows q = 1/d^2 (position, squared Gaussian width, Lorentzian width, shape value
// of profiles 5 and 6 and the corrected intensity), for the cell entries, which the points weigh with the peak's own
// slopes; and whether a width was fixed at its tiny value, which then moves with nothing.
struct Q_Slopes {
  float P = 0.0f, HG2 = 0.0f, HL = 0.0f, Eta = 0.0f, N = 0.0f;
  // The strain's share of both widths and LorStr's slopes of them, for the TCH profile's models.
  float Strain_G = 0.0f, Strain_L = 0.0f, Lor_G = 0.0f, Lor_L = 0.0f;
  bool HG_Fixed = false, HL_Fixed = false;
};
std::vector<Q_Slopes> q_slopes;
Q_Slopes& slopes_of(int s) {
  if (static_cast<int>(q_slopes.size()) <= s) q_slopes.resize(static_cast<size_t>(s) + 1);
  return q_slopes[static_cast<size_t>(s)];
}

// What the point routine weighs each stored entry of a reflection with, by the kind of the parameter.
enum Kind : unsigned char { Plain, Position, Gauss, Lorentz, Shape, Cell, Strain, Lor_Fraction, Model_Shift };

// The peak of reflection k at abscissa x: its value and the slopes of its logarithm in the position, the FWHM
// and the shape value. Profile 7 is the pseudo-Voigt of the reflection's TCH width and mixing (no axial divergence
// on an energy pattern); the others are the constant-wavelength shapes, the Pearson VII with its constants taken
// for the reflection's exponent, the numerical profile with the shapes tabulated about the reflection's energy.
struct Peak {
  float Omega = 0.0f, L_Pos = 0.0f, L_H = 0.0f, L_Eta = 0.0f;
};

Peak peak_at(int n, int ph, int npr, float position, float delta, float h, float eta) {
  Peak p;
  const float x2 = delta * delta / (h * h);
  if (npr == 7 || npr == 5) {
    const float pv = PK::Pseudo_Voigt_Value(eta, x2);
    p.Omega = pv / h;
    if (pv > 0.0f) {
      const float dl = PK::Pseudo_Voigt_Slope(eta, x2) / pv;
      p.L_Pos = 2.0f * dl * delta / (h * h);
      p.L_H = (2.0f * dl * x2 - 1.0f) / h;
      p.L_Eta = PK::Pseudo_Voigt_Deta(x2) / pv;
    }
    return p;
  }
  PK::Profile_Current_Type& pc = PK::Profile_Current_For_Call();
  pc.Phase_Index = ph;
  pc.Fwhm = h;
  pc.Delta = delta;
  if (npr == 6) PK::Pearson_Vii(n);
  p.Omega = PK::Profile_Value(n, npr, x2, position);
  const float dl = pc.Dlog;
  p.L_Pos = 2.0f * dl * delta / (h * h);
  p.L_H = (2.0f * dl * x2 - 1.0f) / h;
  if (npr == 6 && p.Omega > 0.0f) {
    // d ln Omega / dm: the norm's slope, the width's through 2^(1/m), and -ln S of the power.
    const PK::Pearson_Vii_Constants& c = PK::Pvii(ph, n);
    const float sv = 1.0f + c.Slope * x2;
    p.L_Eta = c.Dx * x2 / sv + c.Dlnc - std::log(sv);
  }
  return p;
}

}  // namespace

void Reflections_Edx(int k, int n, int& hg_flag, int& hl_flag) {
  detail::Clear_Deriv();
  const int ph = detail::contributing_phase(k, n);
  if (ph == 0) return detail::clear_reflection(k, n);
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npr = pp.Npr;
  // The set-up refuses these; a run that reaches here with them must not compute with a stale FF or shape.
  if (!detail::jbt_available(phase.Jbt))
    FE::Stop_Not_Available("structure factors of this phase type on energy patterns");
  if (!energy_profile(npr)) FE::Stop_Not_Available("the energy-dispersive profile Npr " + std::to_string(npr));
  const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n));
  PK::Set_Profile_Number(ph, n, npr);
  const auto& val = pp.Val;
  const int s = detail::Slot_Of(k);

  vx::rt::V3<float> hr{static_cast<float>(dc.h), static_cast<float>(dc.k), static_cast<float>(dc.l)};
  // A phase given by its magnetic group keeps in IHKL which parts a reflection has, not a propagation vector.
  const int iv = RD::is_true(phase.Magnetic_Group) ? 0 : D::IHKL(k, n);
  if (iv != 0) {
    if (iv < 1 || iv > D::N_EQ) FE::Stop_Not_Available("this propagation-vector number");
    for (int j = 1; j <= 3; ++j) hr(j) += RD::Restraints(ph).Kvec(iv).K(j);
  }
  const float H = hr(1), K = hr(2), L = hr(3);
  MS::Metric_Coefficients metric{val(RD::slot::Metric_A), val(RD::slot::Metric_B), val(RD::slot::Metric_C),
                                 val(RD::slot::Metric_D), val(RD::slot::Metric_E), val(RD::slot::Metric_F)};
  const float q = metric(1) * H * H + metric(2) * K * K + metric(3) * L * L + metric(4) * K * L +
                  metric(5) * H * L + metric(6) * H * K;
  if (!(q > 0.0f)) return detail::clear_reflection(k, n);
  const float sq = std::sqrt(q);  // s = 1/d
  const float d = 1.0f / sq;
  const float s2 = q / 4.0f;
  const float ste1 = energy_ste1(pat, n), ste2 = energy_ste2(pat, n);
  const float eo = ste1 * sq;
  D::TANN(s) = eo;

  // The models of the phase; without a model S, Fs and Sh are 0.
  float S = 0.0f, Fs = 0.0f, Sh = 0.0f;
  MS::STRAIN(n, k, H, K, L, ph, S, q, metric, MS::Strain_Derivatives_Record());
  MS::Size_Broadening(n, k, dc.wavelength, H, K, L, ph, Fs, q, metric, MS::Size_Derivatives_Record());
  // The position factor of an energy shift is s = 1/d, as the reflection generation gives it.
  MS::Reflection_Shift(n, k, dc.wavelength, H, K, L, ph, sq, Sh, q, metric, MS::Shift_Derivatives_Record());

  const float U = val(RD::slot::U), V = val(RD::slot::V), W = val(RD::slot::W), GauSiz = val(RD::slot::GauSiz);
  const float X = val(RD::slot::X), Yv = val(RD::slot::Y), LorStr = val(RD::slot::Lor_Strain);
  const float rootS = std::sqrt(std::fabs(S));
  float Ueff = U + S, Xeff = 0.0f, Yeff = 0.0f;
  if (npr == 7) {
    D::HSS(s) = rootS;
    Ueff = U + (1.0f - LorStr) * (1.0f - LorStr) * S;
    Yeff = Yv + Fs;
    Xeff = X + LorStr * rootS;
  }
  const float pos = eo + Sh;
  D::REFS(k, 2, n) = pos;
  D::REFS(k, 4, n) = d;
  // The resolution file's widths are read at the energy of this pass, not where the list put the peak.
  if (pat.Res != 0) IW::Resolution_At_Reflection(n, 1, k, eo, eo * eo, eo, 1.0f);

  const float hg2 = D::GGI(k, n) + W + GauSiz + V * eo + Ueff * eo * eo;
  const bool hg_fixed = !(hg2 > 0.0f);
  if (!hg_fixed) {
    D::HALFG(k, n) = std::sqrt(hg2);
  } else {
    // A zero width is given the same tiny width as a negative one, but it is not reported.
    D::HALFG(k, n) = Tiny_Width;
    if (hg2 < 0.0f) {
      hg_flag = -1;
      detail::width_message(" => Square of FWHM(G) < 0 at 2theta: ", pos, ph, " -> Fixing to HG=1.0e-10");
    }
  }
  bool hl_fixed = true;
  if (npr == 7) {
    const float hl = Xeff * eo + D::CCI(k, n) + Yeff;
    hl_fixed = !(hl > 0.0f);
    if (!hl_fixed) {
      D::HALFL(k, n) = hl;
    } else {
      D::HALFL(k, n) = Tiny_Width;
      if (hl < 0.0f) {
        hl_flag = -1;
        detail::width_message(" => Lorentzian FWHM < 0 at Energy: ", pos, ph, " -> Fixing to HL=1.0e-10");
      }
    }
    float hw = 0.0f, eta = 0.0f;
    PK::Tch_Fwhm_Eta(D::HALFG(k, n), D::HALFL(k, n), hw, eta);
    D::GAM(k, n) = eta;
    D::REFS(k, 1, n) = hw;
  } else {
    D::REFS(k, 1, n) = D::HALFG(k, n);
  }

  // A satellite whose propagation vector is refined has moved since its intensity factor was taken: the factor
  // follows it (moment weight, multiplicity and Lorentz factor, as at set-up).
  if (detail::Satellite_Moves(ph, iv)) {
    float lp = 0.0f;
    Vardex_Reflections::Lorentz_Polarization_Factor(ph, n, d, 0.0f, 0.0f, eo, lp, 1);
    D::REFS(k, 3, n) = Vardex_Reflections::Satellite_Moment_Weight(ph) * static_cast<float>(D::MLT(k, n)) * lp;
  } else {
    // Any other reflection's factor follows it wherever the refined values moved it.
    D::REFS(k, 3, n) = Vardex_Reflections::Followed_Intensity_Factor(ph, n, k, d, 0.0f, 0.0f, pos, 1, D::REFS(k, 3, n));
  }
  float N = D::FF(k, n);
  if (detail::Has_Magnetic_Kernel(phase.Jbt)) {
    magnetic_f2(n, k, s, ph, iv, hr, s2, metric, N);
    D::FF(k, n) = N;
  } else {
    N = detail::Stored_Crystal_F2(n, k, ph, hr, s2);
    Vardex_Satellite_Slopes::Keep(s, {});
  }
  const int npar = detail::Refined_Count();
  const auto gmat = Vardex_Reflections::Metric_Matrix(ph, n);
  Vardex_Reflections::Preferred_Orientation(n, k, ph, q, s2, hr, gmat, N, npar > 0 ? 1 : 0);
  if (npar == 0) return;

  const detail::Entries e{npar, pp, pat};
  const auto slot = [&e](int place, float v) { e.slot(place, v); };
  const auto global = [&e](int j, float v) { e.global(j, v); };

  detail::Scale_Entry(e, N);
  // Position entries: N times the derivative of the energy.
  global(RD::glb::Zero, N);
  global(RD::glb::Dtt1, N * sq);
  global(RD::glb::Dtt2, N * q);
  detail::Cell_Entries(e, H, K, L);
  // A satellite moves with its propagation vector as with the cell: dq/dk, which the points weigh alike.
  if (iv >= 1 && iv <= D::N_EQ) {
    const RD::Propagation_Vector& kv = RD::Restraints(ph).Kvec(iv);
    const float dq_dk[3] = {2.0f * metric(1) * H + metric(6) * K + metric(5) * L,
                            2.0f * metric(2) * K + metric(6) * H + metric(4) * L,
                            2.0f * metric(3) * L + metric(5) * H + metric(4) * K};
    for (int j = 1; j <= 3; ++j) e.add(kv.Num(j), kv.Code(j), dq_dk[j - 1]);
  }
  {
    Q_Slopes& qs = slopes_of(s);
    const float deo_dq = 0.5f * ste1 / sq;
    qs.P = deo_dq + ste2;
    qs.HG_Fixed = hg_fixed;
    qs.HL_Fixed = hl_fixed;
    // The models' own slopes in q.
    const detail::Model_Q_Slopes ms = detail::Model_Slopes_In_Q(n, k, dc.wavelength, H, K, L, ph, q, metric, false);
    const float dS = ms.dS, dFs = ms.dFs, dSh = ms.dSh;
    const float xi = npr == 7 ? LorStr : 0.0f, xi2 = (1.0f - xi) * (1.0f - xi);
    const float sign_s = S < 0.0f ? -1.0f : 1.0f;
    // d sqrt|S| / dS, 0 without a strain term
    const float droot = rootS > 0.0f ? 0.5f * sign_s / rootS : 0.0f;
    qs.P += dSh;
    qs.HG2 = hg_fixed ? 0.0f : (V + 2.0f * Ueff * eo) * deo_dq + xi2 * eo * eo * dS;
    qs.HL = npr == 7 && !hl_fixed ? Xeff * deo_dq + xi * eo * droot * dS + dFs : 0.0f;
    qs.Strain_G = hg_fixed ? 0.0f : xi2 * eo * eo;
    qs.Strain_L = npr == 7 && !hl_fixed ? xi * eo * droot : 0.0f;
    qs.Lor_G = hg_fixed ? 0.0f : -2.0f * (1.0f - xi) * S * eo * eo;
    qs.Lor_L = npr == 7 && !hl_fixed ? rootS * eo : 0.0f;
    qs.Eta = linear_shape(npr) ? X * (deo_dq + dSh) : 0.0f;
    // F^2 follows s^2 = q/4, and so does the overall temperature factor of the correction.
    // The magnetic and modulated kernels keep no slope in s2: their form factors stay where the set-up put them.
    qs.N = phase.Jbt == 0 || phase.Jbt == 6 ? Vardex_Nuclear_Structure_Factor::dF2_dS2 / 4.0f * D::CORR(k, n)
           : std::abs(phase.Jbt) == 4       ? Vardex_Rigid_Body::dF2_dS2 / 4.0f * D::CORR(k, n)
                                            : 0.0f;
    qs.N -= 0.5f * val(RD::slot::Bov) * N;
    // The Lorentz factor follows the cell too.
    qs.N += N * detail::Lorentz_Log_Slope(ph, n, q, 0.0f, 1);
    Vardex_Cell_Slopes::Keep(s, detail::Rigid_Cell_Terms(phase, D::CORR(k, n)));
  }
  // Entries in HG^2 of the Gaussian width.
  slot(RD::slot::U, N * eo * eo);
  slot(RD::slot::V, N * eo);
  slot(RD::slot::W, N);
  slot(RD::slot::GauSiz, N);
  if (npr == 7) {
    // Entries in the Lorentzian width.
    slot(RD::slot::X, N * eo);
    slot(RD::slot::Y, N);
  } else if (linear_shape(npr)) {
    // Entries in eta (or m) = Eta0 + X E.
    slot(RD::slot::Shape1, N);
    slot(RD::slot::X, N * pos);
  }
  // The models: N times the slope of S (weighed by the points with its share of the widths) and of the shift in
  // the position; with the TCH profile also of Fs in the Lorentzian width, and LorStr's entry N, its slopes the
  // points'.
  for (int j = 1; j <= 15; ++j) slot(RD::slot::Strain_First - 1 + j, N * MS::Strain_Derivatives(j));
  if (phase.ModS != 0)
    for (int j = 1; j <= MS::N_Term_Derivatives; ++j) {
      const int place = MS::Shift_Derivative_Slot(phase.ModS, j);
      if (place != 0) slot(place, N * MS::Shift_Derivatives(j));
    }
  if (npr == 7) {
    slot(RD::slot::Lor_Strain, N);
    if (phase.Size_Model != 0 || phase.Str >= 2)
      for (int j = 1; j <= 9; ++j) slot(RD::slot::Size_First - 1 + j, N * MS::Size_Derivatives(j));
  }
  for (int p = 1; p <= npar; ++p) D::DERSTO(s, p) = D::DERIV(p);
}

void Calc_Yi_Edx(int i, int n, float x) {
  const int npar = detail::Refined_Count();
  detail::Clear_Deriv();
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const bool observed = std::abs(pat.Job) <= 1;
  const bool derivs = observed && npar > 0;
  const Vardex_Reflections::Bank_Calibration calibration = Vardex_Reflections::Bank_Calibration_Of(n);
  float sum = 0.0f;
  const int first = First_Refl_Of_Point(n), last = Last_Refl_Of_Point(n);
  std::vector<float> w(derivs ? static_cast<size_t>(npar) + 1 : 0);
  for (Vardex_Reflection_Order::Point_Entries walk(n, i, first, last); walk; ++walk) {
    const int k = *walk;
    const int ph = detail::contributing_phase(k, n);
    if (ph == 0) continue;
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
    const int npr = pp.Npr;
    if (!energy_profile(npr)) continue;
    const auto& val = pp.Val;
    const float d = D::REFS(k, 4, n);
    if (!(d > 0.0f)) continue;
    const float P = Vardex_Reflections::Energy_Peak_Position(D::REFS(k, 2, n), d, calibration);
    const float hraw = D::REFS(k, 1, n);
    const float h = hraw > 0.0f ? hraw : Tiny_Width;
    const float delta = x - P;
    if (Vardex_Reflections::Beyond_Window(delta * delta / (h * h), pat.Wdt)) continue;
    float eta = 0.0f;
    if (linear_shape(npr)) {
      eta = val(RD::slot::Shape1) + val(RD::slot::X) * D::REFS(k, 2, n);
      PK::Set_Shape(ph, n, eta);
    } else if (npr == 7) {
      eta = D::GAM(k, n);
      PK::Set_Shape(ph, n, eta);
    }
    const Peak pk = peak_at(n, ph, npr, P, delta, h, eta);
    const float U = val(RD::slot::Scale) * pk.Omega * D::REFS(k, 3, n);
    sum += D::FF(k, n) * U * D::CORR(k, n);
    if (!derivs) continue;

    const int s = detail::Slot_Of(k);
    const Q_Slopes& qs = slopes_of(s);
    // Slopes of ln Omega in HG^2 and in HL, through the TCH width and mixing for profile 7.
    float lg = 0.0f, ll = 0.0f;
    if (npr == 7) {
      const float hg = D::HALFG(k, n), hl = D::HALFL(k, n);
      float dh_dhg = 1.0f, dh_dhl = 0.0f, deta_dhg = 0.0f, deta_dhl = 0.0f;
      PK::Tch_Derivatives(hg, hl, hraw, dh_dhg, dh_dhl, deta_dhg, deta_dhl);
      if (!qs.HG_Fixed) lg = (pk.L_H * dh_dhg + pk.L_Eta * deta_dhg) / (2.0f * hg);
      if (!qs.HL_Fixed) ll = pk.L_H * dh_dhl + pk.L_Eta * deta_dhl;
    } else if (!qs.HG_Fixed) {
      lg = pk.L_H / (2.0f * h);
    }
    const float le = linear_shape(npr) ? pk.L_Eta : 0.0f;
    const float N = D::FF(k, n) * D::CORR(k, n);
    const float wq = N * (pk.L_Pos * qs.P + lg * qs.HG2 + ll * qs.HL + le * qs.Eta) + qs.N;
    // A model shift moves the stored position, which the pseudo-Voigt's mixing follows too.
    const float ws = pk.L_Pos + (linear_shape(npr) ? le * val(RD::slot::X) : 0.0f);
    const float wk[] = {1.0f, pk.L_Pos, lg, ll, le, wq, lg * qs.Strain_G + ll * qs.Strain_L,
                        lg * qs.Lor_G + ll * qs.Lor_L, ws};
    std::fill(w.begin(), w.end(), 1.0f);
    auto mark = [&](int num, Kind kind) {
      if (num >= 1 && num <= npar) w[static_cast<size_t>(num)] = wk[kind];
    };
    for (int j : {RD::glb::Zero, RD::glb::Dtt1, RD::glb::Dtt2}) mark(pat.Glb_Num(j), Position);
    for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) mark(pp.Num(j), Cell);
    // A phase given by its magnetic group keeps in IHKL which parts a reflection has, not a propagation vector.
    const int iv = RD::is_true(RD::Phase(ph).Magnetic_Group) ? 0 : D::IHKL(k, n);
    if (iv >= 1 && iv <= D::N_EQ)
      for (int j = 1; j <= 3; ++j) mark(RD::Restraints(ph).Kvec(iv).Num(j), Cell);
    for (int j : {RD::slot::U, RD::slot::V, RD::slot::W, RD::slot::GauSiz}) mark(pp.Num(j), Gauss);
    if (npr == 7)
      for (int j : {RD::slot::X, RD::slot::Y}) mark(pp.Num(j), Lorentz);
    if (linear_shape(npr))
      for (int j : {RD::slot::Shape1, RD::slot::X}) mark(pp.Num(j), Shape);
    for (int j = RD::slot::Strain_First; j <= RD::slot::Strain_Last; ++j) mark(pp.Num(j), Strain);
    if (RD::Phase(ph).ModS != 0) {
      for (int j : {RD::slot::Shift1, RD::slot::Shift2, RD::slot::Shift3}) mark(pp.Num(j), Model_Shift);
      for (int j = RD::slot::Shift_Model_First; j <= RD::slot::Shift_Model_Last; ++j) mark(pp.Num(j), Model_Shift);
    }
    if (npr == 7) {
      mark(pp.Num(RD::slot::Lor_Strain), Lor_Fraction);
      for (int j = RD::slot::Size_First; j <= RD::slot::Size_First + 8; ++j) mark(pp.Num(j), Lorentz);
    }
    for (int l = 1; l <= npar; ++l) D::DERIV(l) += w[static_cast<size_t>(l)] * U * D::DERSTO(s, l);
    Vardex_Cell_Slopes::Add_To_Derivatives(s, ph, n, U, npar);
    Vardex_Satellite_Slopes::Add_To_Derivatives(s, ph, iv, U, npar);
  }
  detail::Finish_Point(i, n, x, sum, observed, npar);
}

}  // namespace Vardex_Profile_Calculation
