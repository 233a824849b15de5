// Profile calculation of patterns in Q = 2 pi/d or in 1/d: the per-reflection set-up of a reflection placed at
// Zero + c/d with widths linear in its own unit, and the calculated intensity of one point (the constant-wavelength
// peak shapes without asymmetry).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "profile/Vardex_Cell_Slopes.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "profile/Vardex_Satellite_Slopes.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"

namespace Vardex_Profile_Calculation {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Calculation_Writes;
namespace FE = Vardex_Front_End;
namespace PK = Vardex_Peak_Shapes;
namespace MS = Vardex_Microstructure;
namespace VR = Vardex_Reflections;
using Vardex_Constants::Listing_Unit;

using detail::Tiny_Width;


bool q_profile(int npr) { return (npr >= 0 && npr <= 3) || npr == 5 || npr == 7 || npr == 8; }

// How the reflection of a slot follows q = 1/d^2 (position, Gaussian and Lorentzian widths, eta of profile 5 and
// the corrected intensity), for the cell entries, which the points weigh with the peak's own slopes; and whether a
// width was fixed at its tiny value, which then moves with nothing.
struct Slot_Slopes {
  float P = 0.0f, HG = 0.0f, HL = 0.0f, Eta = 0.0f, N = 0.0f;
  bool HG_Fixed = false, HL_Fixed = false;
};
std::vector<Slot_Slopes> slot_slopes;
Slot_Slopes& slopes_of(int s) {
  if (static_cast<int>(slot_slopes.size()) <= s) slot_slopes.resize(static_cast<size_t>(s) + 1);
  return slot_slopes[static_cast<size_t>(s)];
}

// What the point routine weighs each stored entry of a reflection with, by the kind of the parameter.
enum Kind : unsigned char { Plain, Position, Gauss, Lorentz, Shape, Cell };

// The peak of reflection k at abscissa x: its value and the slopes of its logarithm in the position, the FWHM and
// eta. The tabulated profile picks its shapes by the corrected position, in the pattern's own unit.
struct Peak {
  float Omega = 0.0f, L_Pos = 0.0f, L_H = 0.0f, L_Eta = 0.0f;
};

Peak peak_at(int n, int ph, int npr, float delta, float h, float eta, float position) {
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
  p.Omega = PK::Profile_Value(n, npr, x2, position);
  const float dl = pc.Dlog;
  p.L_Pos = 2.0f * dl * delta / (h * h);
  p.L_H = (2.0f * dl * x2 - 1.0f) / h;
  return p;
}

}  // namespace

void Reflections_Q(int k, int n, int& hg_flag, int& hl_flag) {
  detail::Clear_Deriv();
  const int ph = detail::contributing_phase(k, n);
  if (ph == 0) return detail::clear_reflection(k, n);
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npr = pp.Npr;
  // The set-up refuses these; a run that reaches here with them must not compute with a stale FF or shape.
  if (!q_profile(npr)) FE::Stop_Not_Available("the profile Npr " + std::to_string(npr) + " on a pattern in Q or 1/d");
  const auto dc = VR::Decode_Reflection_Code(D::IREFS(k, n));
  PK::Set_Profile_Number(ph, n, npr);
  const auto& val = pp.Val;
  const int s = detail::Slot_Of(k);
  const float c = VR::Q_Abscissa_Factor(pat.Uni);

  vx::rt::V3<float> hr{static_cast<float>(dc.h), static_cast<float>(dc.k), static_cast<float>(dc.l)};
  // A phase given by its magnetic group keeps in IHKL which parts a reflection has, not a propagation vector.
  const int iv = RD::is_true(phase.Magnetic_Group) ? 0 : D::IHKL(k, n);
  if (iv != 0) {
    if (iv < 1 || iv > D::N_EQ) FE::Stop_Not_Available("this propagation-vector number");
    for (int j = 1; j <= 3; ++j) hr(j) += RD::Restraints(ph).Kvec(iv).K(j);
  }
  const float H = hr(1), K = hr(2), L = hr(3);

  // The individual corrections of a special reflection, from its own five slots, where the like terms of the
  // unit's widths stand: D-HG^2 and D-HL with W and Y, Shift on the position, Del_U with the strain's 1/d and
  // Del_Y with the size's constant Lorentzian term.
  const bool spec = (D::SPEC_REF(k, n) & 1) != 0;
  const int icod = spec ? D::ICOD(k, n) : 0;
  const bool icod_ok = icod >= 1 && icod + 4 <= D::MPAR;
  const float D_HG2 = icod_ok ? val(icod) : 0.0f, D_HL = icod_ok ? val(icod + 1) : 0.0f;
  const float Shift = icod_ok ? val(icod + 2) : 0.0f;
  const float Del_U = icod_ok ? val(icod + 3) : 0.0f, Del_Y = icod_ok ? val(icod + 4) : 0.0f;
  MS::Metric_Coefficients metric{val(RD::slot::Metric_A), val(RD::slot::Metric_B), val(RD::slot::Metric_C),
                                 val(RD::slot::Metric_D), val(RD::slot::Metric_E), val(RD::slot::Metric_F)};
  const float q = metric(1) * H * H + metric(2) * K * K + metric(3) * L * L + metric(4) * K * L +
                  metric(5) * H * L + metric(6) * H * K;
  if (!(q > 0.0f)) return detail::clear_reflection(k, n);
  const float sq = std::sqrt(q);  // 1/d
  const float d = 1.0f / sq;
  const float s2 = q / 4.0f;
  const float pos = c * sq + Shift;
  D::TANN(s) = sq;
  D::REFS(k, 2, n) = pos;
  D::REFS(k, 4, n) = d;
  detail::Refresh_Satellite_Factor(n, k, ph, iv, d, 0.0f, 0.0f, pos, 1);
  // The Lorentz factor follows the peak wherever the refined values moved it; a moving satellite's is taken above.
  if (!detail::Satellite_Moves(ph, iv))
    D::REFS(k, 3, n) = VR::Followed_Intensity_Factor(ph, n, k, d, 0.0f, 0.0f, pos, 1, D::REFS(k, 3, n));

  VR::Q_Widths qw = VR::Q_Pattern_Widths(n, ph, sq);
  qw.HG += c * (D_HG2 + Del_U * sq);
  qw.HL += c * (D_HL + Del_Y);
  const bool hg_fixed = !(qw.HG > 0.0f);
  if (!hg_fixed) {
    D::HALFG(k, n) = qw.HG;
  } else {
    D::HALFG(k, n) = Tiny_Width;
    if (qw.HG < 0.0f) {
      hg_flag = -1;
      detail::width_message(" => FWHM(G) < 0 at Q or 1/d: ", pos, ph, " -> Fixing to HG=1.0e-10");
    }
  }
  bool hl_fixed = true;
  if (npr == 7) {
    hl_fixed = !(qw.HL > 0.0f);
    if (!hl_fixed) {
      D::HALFL(k, n) = qw.HL;
    } else {
      D::HALFL(k, n) = Tiny_Width;
      if (qw.HL < 0.0f) {
        hl_flag = -1;
        detail::width_message(" => Lorentzian FWHM < 0 at Q or 1/d: ", pos, ph, " -> Fixing to HL=1.0e-10");
      }
    }
    float hw = 0.0f, eta = 0.0f;
    PK::Tch_Fwhm_Eta(D::HALFG(k, n), D::HALFL(k, n), hw, eta);
    D::GAM(k, n) = eta;
    D::REFS(k, 1, n) = hw;
  } else {
    D::REFS(k, 1, n) = D::HALFG(k, n);
  }

  float N = D::FF(k, n);
  const int aj = std::abs(phase.Jbt);
  if (aj == 1 || aj == 5 || aj == 10 || phase.Jbt == -6)
    detail::Magnetic_F2_With_Slopes(n, k, s, ph, RD::Atom_Offset(ph), iv, hr, s2, metric, N);
  else
    detail::Crystal_F2(n, k, ph, hr, s2, N);
  D::FF(k, n) = N;
  const int npar = detail::Refined_Count();
  const auto gmat = VR::Metric_Matrix(ph, n);
  VR::Preferred_Orientation(n, k, ph, q, s2, hr, gmat, N, npar > 0 ? 1 : 0);
  if (npar == 0) return;

  const detail::Entries e{npar, pp, pat};
  const auto slot = [&e](int place, float v) { e.slot(place, v); };

  detail::Scale_Entry(e, N);
  e.global(RD::glb::Zero, N);
  detail::Cell_Entries(e, H, K, L);
  {
    Slot_Slopes& qs = slopes_of(s);
    // d(1/d)/dq
    const float dsq = 0.5f / sq;
    qs.P = c * dsq;
    qs.HG_Fixed = hg_fixed;
    qs.HL_Fixed = hl_fixed;
    qs.HG = hg_fixed ? 0.0f : c * (val(RD::slot::V) + Del_U + 2.0f * val(RD::slot::U) * sq) * dsq;
    qs.HL = npr == 7 && !hl_fixed ? c * val(RD::slot::X) * dsq : 0.0f;
    qs.Eta = npr == 5 ? val(RD::slot::X) * qs.P : 0.0f;
    // F^2 follows s^2 = q/4, and so does the overall temperature factor of the correction.
    qs.N = phase.Jbt == 0 || phase.Jbt == 6 ? Vardex_Nuclear_Structure_Factor::dF2_dS2 / 4.0f * D::CORR(k, n)
           : std::abs(phase.Jbt) == 4 ? Vardex_Rigid_Body::dF2_dS2 / 4.0f * D::CORR(k, n)
                                      : 0.0f;
    qs.N -= 0.5f * val(RD::slot::Bov) * N;
    // The Lorentz factor follows the cell too.
    qs.N += N * detail::Lorentz_Log_Slope(ph, n, q, 0.0f, 1);
    Vardex_Cell_Slopes::Keep(s, detail::Rigid_Cell_Terms(phase, D::CORR(k, n)));
  }
  // Entries in the Gaussian FWHM, c (W + GauSiz + V/d + U/d^2).
  slot(RD::slot::U, N * c * q);
  slot(RD::slot::V, N * c * sq);
  slot(RD::slot::W, N * c);
  slot(RD::slot::GauSiz, N * c);
  if (npr == 7) {
    // Entries in the Lorentzian FWHM, c (Y + X/d).
    slot(RD::slot::X, N * c * sq);
    slot(RD::slot::Y, N * c);
  } else if (npr == 5) {
    // Entries in eta = Eta0 + X times the position.
    slot(RD::slot::Shape1, N);
    slot(RD::slot::X, N * pos);
  }
  // A refined propagation vector moves the satellite as the cell does, through q.
  if (iv >= 1 && iv <= D::N_EQ) {
    const RD::Propagation_Vector& kv = RD::Restraints(ph).Kvec(iv);
    const float A = metric(1), B = metric(2), C = metric(3), Dm = metric(4), E = metric(5), F = metric(6);
    const float dq[3] = {2.0f * A * H + F * K + E * L, 2.0f * B * K + F * H + Dm * L, 2.0f * C * L + E * H + Dm * K};
    for (int j = 1; j <= 3; ++j) e.add(kv.Num(j), kv.Code(j), dq[j - 1]);
  }
  if (icod_ok) {
    slot(icod, N * c);
    slot(icod + 2, N);
    slot(icod + 3, N * c * sq);
    // Only the TCH profile has a Lorentzian width for the other two to act on.
    if (npr == 7) {
      slot(icod + 1, N * c);
      slot(icod + 4, N * c);
    }
  }
  for (int p = 1; p <= npar; ++p) D::DERSTO(s, p) = D::DERIV(p);
}

void Calc_Yi_Q(int i, int n, float x) {
  const int npar = detail::Refined_Count();
  detail::Clear_Deriv();
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const bool observed = std::abs(pat.Job) <= 1;
  const bool derivs = observed && npar > 0;
  const float zero = VR::Pattern_Zero(n);
  float sum = 0.0f;
  const int first = First_Refl_Of_Point(n), last = Last_Refl_Of_Point(n);
  std::vector<float> w(derivs ? static_cast<size_t>(npar) + 1 : 0);
  for (Vardex_Reflection_Order::Point_Entries walk(n, i, first, last); walk; ++walk) {
    const int k = *walk;
    const int ph = detail::contributing_phase(k, n);
    if (ph == 0) continue;
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
    const int npr = pp.Npr;
    if (!q_profile(npr)) continue;
    const auto& val = pp.Val;
    if (!(D::REFS(k, 4, n) > 0.0f)) continue;
    const float P = zero + D::REFS(k, 2, n);
    const float hraw = D::REFS(k, 1, n);
    const float h = hraw > 0.0f ? hraw : Tiny_Width;
    const float delta = x - P;
    if (Vardex_Reflections::Beyond_Window(delta * delta / (h * h), pat.Wdt)) continue;
    float eta = 0.0f;
    if (npr == 5) {
      eta = val(RD::slot::Shape1) + val(RD::slot::X) * D::REFS(k, 2, n);
      PK::Set_Shape(ph, n, eta);
    } else if (npr == 7) {
      eta = D::GAM(k, n);
      PK::Set_Shape(ph, n, eta);
    }
    const Peak pk = peak_at(n, ph, npr, delta, h, eta, P);
    const float U = val(RD::slot::Scale) * pk.Omega * D::REFS(k, 3, n);
    sum += D::FF(k, n) * U * D::CORR(k, n);
    if (!derivs) continue;

    const int s = detail::Slot_Of(k);
    const Slot_Slopes& qs = slopes_of(s);
    // Slopes of ln Omega in HG and in HL, through the TCH width and mixing for profile 7.
    float lg = 0.0f, ll = 0.0f;
    if (npr == 7) {
      const float hg = D::HALFG(k, n), hl = D::HALFL(k, n);
      float dh_dhg = 1.0f, dh_dhl = 0.0f, deta_dhg = 0.0f, deta_dhl = 0.0f;
      PK::Tch_Derivatives(hg, hl, hraw, dh_dhg, dh_dhl, deta_dhg, deta_dhl);
      if (!qs.HG_Fixed) lg = pk.L_H * dh_dhg + pk.L_Eta * deta_dhg;
      if (!qs.HL_Fixed) ll = pk.L_H * dh_dhl + pk.L_Eta * deta_dhl;
    } else if (!qs.HG_Fixed) {
      lg = pk.L_H;
    }
    const float le = npr == 5 ? pk.L_Eta : 0.0f;
    const float N = D::FF(k, n) * D::CORR(k, n);
    const float wq = N * (pk.L_Pos * qs.P + lg * qs.HG + ll * qs.HL + le * qs.Eta) + qs.N;
    const float wk[] = {1.0f, pk.L_Pos, lg, ll, le, wq};
    std::fill(w.begin(), w.end(), 1.0f);
    auto mark = [&](int num, Kind kind) {
      if (num >= 1 && num <= npar) w[static_cast<size_t>(num)] = wk[kind];
    };
    mark(pat.Glb_Num(RD::glb::Zero), Position);
    for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) mark(pp.Num(j), Cell);
    for (int j : {RD::slot::U, RD::slot::V, RD::slot::W, RD::slot::GauSiz}) mark(pp.Num(j), Gauss);
    if (npr == 7)
      for (int j : {RD::slot::X, RD::slot::Y}) mark(pp.Num(j), Lorentz);
    if (npr == 5)
      for (int j : {RD::slot::Shape1, RD::slot::X}) mark(pp.Num(j), Shape);
    const int iv = RD::is_true(RD::Phase(ph).Magnetic_Group) ? 0 : D::IHKL(k, n);
    if (iv >= 1 && iv <= D::N_EQ)
      for (int j = 1; j <= 3; ++j) mark(RD::Restraints(ph).Kvec(iv).Num(j), Cell);
    if ((D::SPEC_REF(k, n) & 1) != 0) {
      const int icod = D::ICOD(k, n);
      if (icod >= 1 && icod + 4 <= D::MPAR) {
        const Kind kinds[] = {Gauss, Lorentz, Position, Gauss, Lorentz};
        for (int j = 0; j < 5; ++j) mark(pp.Num(icod + j), kinds[j]);
      }
    }
    for (int l = 1; l <= npar; ++l) D::DERIV(l) += w[static_cast<size_t>(l)] * U * D::DERSTO(s, l);
    Vardex_Cell_Slopes::Add_To_Derivatives(s, ph, n, U, npar);
    Vardex_Satellite_Slopes::Add_To_Derivatives(s, ph, iv, U, npar);
  }
  detail::Finish_Point(i, n, x, sum, observed, npar);
}

}  // namespace Vardex_Profile_Calculation
