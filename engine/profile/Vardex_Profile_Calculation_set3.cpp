// The constant-wavelength pair of calculation modes 10 and above: every phase of the pattern takes the TCH
// pseudo-Voigt with axial divergence, with the whole physics of that profile.
#include <array>
#include <cmath>
#include <cstdlib>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reflections/Vardex_Instrumental_Widths.hpp"
#include "reflections/Vardex_Microstructure.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "profile/Vardex_Cell_Slopes.hpp"
#include "profile/Vardex_Satellite_Slopes.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Symmetry_Mode_Structure_Factor.hpp"

namespace Vardex_Profile_Calculation {

namespace D = Vardex_Dimensions::Calculation_Writes;
namespace RD = Vardex_Run_Data;
namespace IW = Vardex_Instrumental_Widths;
namespace PK = Vardex_Peak_Shapes;
namespace MS = Vardex_Microstructure;
namespace FE = Vardex_Front_End;
using vx::rt::V3;

namespace {

using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Deg_Per_Rad_F;
using Vardex_Constants::Two_Deg_Per_Rad_8_F;
using detail::Tiny_Width;

}  // namespace

void Reflections_Cw_Set3(int k, int n, int& hg_flag, int& hl_flag) {
  detail::Clear_Deriv();
  const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n));
  const int ph = dc.phase;
  if (ph < 1 || ph > D::NPHT || ph > RD::Run.Nph || RD::Phase_Pattern(ph, n).Contributes == 0) {
    detail::forget_reflection(k, n);
    return;
  }
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  // Every phase of these modes takes the TCH pseudo-Voigt.
  constexpr int npr = 7;
  if (!detail::jbt_available(phase.Jbt)) FE::Stop_Not_Available("structure factors of this phase type");
  PK::Set_Profile_Number(ph, n, npr);
  const auto& val = pp.Val;

  const int offset = RD::Atom_Offset(ph);

  const bool second_set = dc.wavelength == 2 && pat.Negative_Ratio != 0;
  const float U = second_set ? val(RD::slot::U2) : val(RD::slot::U);
  const float V = second_set ? val(RD::slot::V2) : val(RD::slot::V);
  const float W = second_set ? val(RD::slot::W2) : val(RD::slot::W);
  const float GauSiz = val(RD::slot::GauSiz);

  const bool spec = (D::SPEC_REF(k, n) & 1) != 0;
  const int icod = spec ? D::ICOD(k, n) : 0;
  const bool icod_ok = icod >= 1 && icod + 4 <= D::MPAR;
  const float D_HG2 = icod_ok ? val(icod) : 0.0f;
  const float D_HL = icod_ok ? val(icod + 1) : 0.0f;
  const float Shift = icod_ok ? val(icod + 2) : 0.0f;
  const float Del_U = icod_ok ? val(icod + 3) : 0.0f;
  const float Del_Y = icod_ok ? val(icod + 4) : 0.0f;

  const int s = detail::Slot_Of(k);

  V3<float> hr{static_cast<float>(dc.h), static_cast<float>(dc.k), static_cast<float>(dc.l)};
  // A phase given by its magnetic group keeps in IHKL which parts a reflection has, not a propagation vector.
  const int iv = RD::is_true(phase.Magnetic_Group) ? 0 : D::IHKL(k, n);
  if (iv != 0) {
    if (iv < 1 || iv > D::N_EQ) FE::Stop_Not_Available("this propagation-vector number");
    for (int j = 1; j <= 3; ++j) hr(j) += RD::Restraints(ph).Kvec(iv).K(j);
  }
  const float H = hr(1), K = hr(2), L = hr(3);

  MS::Metric_Coefficients metric{val(RD::slot::Metric_A), val(RD::slot::Metric_B), val(RD::slot::Metric_C),
                                 val(RD::slot::Metric_D), val(RD::slot::Metric_E), val(RD::slot::Metric_F)};
  const float A = metric(1), B = metric(2), C = metric(3), Dm = metric(4), E = metric(5), F = metric(6);
  const float lambda = dc.wavelength == 2 ? pat.Lambda2 : pat.Lambda1;
  // The angles as the general mode forms them, in double precision and rounded once.
  const detail::Cw_Angles ang = detail::Cw_Angles_Of({A, B, C, Dm, E, F}, H, K, L, lambda);
  if (!ang.Valid) {
    detail::forget_reflection(k, n);
    return;
  }
  const float q = ang.Q, sin2 = ang.Sin2, cos2 = ang.Cos2, tn = ang.Tn;
  const float s2 = q / 4.0f;
  D::TANN(s) = tn;
  D::TANN2(s) = ang.Tan_Tt;
  const float sin2t = ang.Sin_Tt, cos2t = ang.Cos_Tt;
  const float sint = ang.Sint, cost = ang.Cost;
  const float d = ang.D;

  float S = 0.0f, Fs = 0.0f;
  MS::STRAIN(n, k, H, K, L, ph, S, q, metric, MS::Strain_Derivatives_Record());
  MS::Size_Broadening(n, k, dc.wavelength, H, K, L, ph, Fs, q, metric, MS::Size_Derivatives_Record());

  const float X = val(RD::slot::X), Yv = val(RD::slot::Y), LorStr = val(RD::slot::Lor_Strain);
  const float rootS = std::sqrt(std::fabs(S));
  D::HSS(s) = rootS;
  const float Xeff = X + LorStr * rootS;
  const float Yeff = Yv + Fs + Del_Y;
  const float Ueff = U + Del_U + (1.0f - LorStr) * (1.0f - LorStr) * S;

  float Sh = 0.0f;
  MS::Reflection_Shift(n, k, dc.wavelength, H, K, L, ph, tn, Sh, q, metric, MS::Shift_Derivatives_Record());

  const float two_theta = ang.Peak(Sh, Shift);
  D::REFS(k, 2, n) = two_theta;
  D::REFS(k, 4, n) = d;
  // The resolution file's widths are read at the peak's place of this pass, not where the list put it.
  if (pat.Res != 0) IW::Resolution_At_Reflection(n, dc.wavelength, k, two_theta, tn * tn, tn, cost);
  detail::Refresh_Satellite_Factor(n, k, ph, iv, sin2, sint, cost, ang.Bragg(), dc.wavelength);
  // The Lorentz factor follows the peak wherever the refined values moved it; a moving satellite's is taken above.
  if (!detail::Satellite_Moves(ph, iv))
    D::REFS(k, 3, n) = Vardex_Reflections::Followed_Intensity_Factor(ph, n, k, sin2, sint, cost, two_theta,
                                                                      dc.wavelength, D::REFS(k, 3, n));
  const bool asym = two_theta <= pat.AsyLim;

  const float c_disp = Vardex_Reflections::Displacement_On_Cos_2Theta(n) ? cos2t : cost;
  const float hg2 = W + D::GGI(k, n) + D_HG2 + GauSiz / cos2 + (V + Ueff * tn) * tn;
  if (hg2 > 0.0f) {
    D::HALFG(k, n) = std::sqrt(hg2);
  } else {
    // A zero width is given the same tiny width as a negative one, but it is not reported.
    D::HALFG(k, n) = Tiny_Width;
    if (hg2 < 0.0f) {
      hg_flag = -1;
      detail::width_message(" => Square of FWHM(G) < 0 at 2theta: ", two_theta, ph, " -> Fixing to HG=1.0e-10");
    }
  }
  {
    const float hl = D_HL + D::CCI(k, n) + Yeff / cost + Xeff * tn;
    if (hl > 0.0f) {
      D::HALFL(k, n) = hl;
    } else {
      D::HALFL(k, n) = Tiny_Width;
      if (hl < 0.0f) {
        hl_flag = -1;
        detail::width_message(" => Lorentzian FWHM < 0 at 2theta: ", two_theta, ph, " -> Fixing to HL=1.0e-10");
      }
    }
    float Hw = 0.0f, eta = 0.0f;
    PK::Tch_Fwhm_Eta(D::HALFG(k, n), D::HALFL(k, n), Hw, eta);
    D::GAM(k, n) = eta;
    D::REFS(k, 1, n) = Hw;
  }

  // Every kind of phase takes the kernels of the general routine (crystal structures the closed forms of the modes'
  // kernel): symmetry modes their own, a phase given by its magnetic group its combined kernel, since the magnetic
  // matrices of the other route are not made for it.
  float f2 = D::FF(k, n);
  if (iv != 0 && (phase.Jbt == 0 || phase.Jbt == 6 || std::abs(phase.Jbt) == 4)) {
    detail::Crystal_Satellite_F2_With_Slopes(n, k, s, ph, iv, hr, s2, f2);
  } else if (phase.Jbt == 0) {
    Vardex_Nuclear_Structure_Factor::Strf_Nuclear_Closed_Forms(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, hr,
                                                               s2, f2);
  } else if (phase.Jbt == 6) {
    Vardex_Symmetry_Mode_Structure_Factor::Strf_Symmetry_Modes(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, hr,
                                                               s2, f2);
  } else if (std::abs(phase.Jbt) == 1 || std::abs(phase.Jbt) == 5 || std::abs(phase.Jbt) == 10 || phase.Jbt == -6) {
    detail::Magnetic_F2_With_Slopes(n, k, s, ph, offset, iv, hr, s2, metric, f2);
  } else if (std::abs(phase.Jbt) == 4) {
    Vardex_Rigid_Body::Strf_Rigid_Body(n, k, ph, phase.Nsym, phase.Nat, offset, phase.Cen, hr, s2, f2);
  } else if (std::abs(phase.Jbt) == 15) {
    detail::Modulated_F2(n, k, ph, offset, iv, hr, s2, f2);
  }
  D::FF(k, n) = f2;

  const int npar = detail::Refined_Count();
  if (npar > 0) {
    // Derivatives with respect to q of what the points recompute from the current cell: position, widths,
    // the asymmetry's 1/tan terms and F^2 through s2 (with the overall Debye-Waller factor below).
    PK::Q_Terms_Type& qt = PK::Q_Terms_Of_Slot(s);
    qt = PK::Q_Terms_Type{};
    const float dth = lambda * lambda / (8.0f * sint * cost);  // d theta / dq, radians
    const float dtn = (1.0f + tn * tn) * dth;
    qt.Tth = 2.0f * Deg_Per_Rad_F * dth;
    if (hg2 > 0.0f)
      qt.HG = (GauSiz * (lambda * lambda / 4.0f) / (cos2 * cos2) + (V + 2.0f * Ueff * tn) * dtn) /
              (2.0f * D::HALFG(k, n));
    if (D::HALFL(k, n) > Tiny_Width) qt.HL = Yeff * (tn / cost) * dth + Xeff * dtn;
    qt.Inv_Tan = tn != 0.0f ? -dtn / (tn * tn) : 0.0f;
    const float t2 = D::TANN2(s);
    qt.Inv_Tan2 = t2 != 0.0f ? -(1.0f + t2 * t2) / (t2 * t2) * 2.0f * dth : 0.0f;
    qt.Intensity = (std::abs(phase.Jbt) == 4 ? Vardex_Rigid_Body::dF2_dS2 : Vardex_Nuclear_Structure_Factor::dF2_dS2) /
                   4.0f;  // times the corrections below
  }
  float N = f2;
  const auto gmat = Vardex_Reflections::Metric_Matrix(ph, n);
  Vardex_Reflections::Preferred_Orientation_Cw(n, dc.wavelength, k, ph, q, s2, hr, gmat, sin2, N, npar > 0 ? 1 : 0);
  if (npar == 0) return;
  {
    PK::Q_Terms_Type& qt = PK::Q_Terms_Of_Slot(s);
    qt.Intensity = qt.Intensity * D::CORR(k, n) - 0.5f * val(RD::slot::Bov) * N;
    if (phase.Jbt != 0 && phase.Jbt != 6 && std::abs(phase.Jbt) != 4) qt.Intensity = 0.0f;
    // The Lorentz factor follows the cell too.
    qt.Intensity += N * detail::Lorentz_Log_Slope(ph, n, q, lambda, dc.wavelength);
    Vardex_Cell_Slopes::Keep(s, detail::Rigid_Cell_Terms(phase, D::CORR(k, n)));
  }

  const detail::Entries e{npar, pp, pat};
  const auto slot = [&e](int place, float v) { e.slot(place, v); };
  detail::Cw_Peak_Entries(e, N, tn, c_disp, sin2t, H, K, L);
  const std::array<float, 3> dq_dk{2.0f * A * H + F * K + E * L, 2.0f * B * K + F * H + Dm * L,
                                   2.0f * C * L + E * H + Dm * K};
  detail::Cw_Width_Entries(e, {ph, iv, icod_ok ? icod : 0, second_set}, dq_dk, N, tn, cos2, cost, 0.5f * N * tn);
  slot(RD::slot::X, N);
  slot(RD::slot::Y, N / cost);
  slot(RD::slot::Lor_Strain, N * tn * rootS);
  if (phase.Size_Model != 0 || phase.Str >= 2)
    for (int j = 1; j <= 9; ++j) slot(RD::slot::Size_First - 1 + j, N * MS::Size_Derivatives(j) / cost);
  if (asym) {
    slot(RD::slot::S_L, N);
    slot(RD::slot::D_L, N);
  }
  detail::Close_Cw_Entries(e, k, n, s, N, tn, asym);
}

void Calc_Yi_Cw_Set3(int i, int n, float x) {
  const int npar = detail::Refined_Count();
  detail::Clear_Deriv();
  PK::Forget_Queued_Derivatives_Tch();
  PK::Profile_Current_Type& pc = PK::Profile_Current_For_Call();
  pc.X_Point = x;
  // The ordinary form of the axial profile, as the general routine evaluates it, whatever D/L.
  pc.Axial_Option = 0;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const bool observed = std::abs(pat.Job) <= 1 || pat.Job == 4;
  const bool derivs = observed && npar > 0;
  float yc = 0.0f;
  const int first = First_Refl_Of_Point(n), last = Last_Refl_Of_Point(n);
  for (Vardex_Reflection_Order::Point_Entries walk(n, i, first, last); walk; ++walk) {
    const int k = *walk;
    detail::Reflection_Frame scratch;
    const detail::Reflection_Frame* const framed = detail::frame_reflection_of_loop(k, n, pat, pc, scratch);
    if (framed == nullptr) continue;
    const detail::Reflection_Frame& frame = *framed;
    const int ph = frame.ph;
    const auto& val = frame.pp->Val;
    const float pos = frame.pos, hsafe = frame.hsafe;
    const float delta = x - pos;
    pc.Delta = delta;
    const float x2 = delta * delta / (hsafe * hsafe);
    if (Vardex_Reflections::Beyond_Window(x2, pat.Wdt)) continue;
    const int s = detail::Slot_Of(k);
    float Fa = 0.0f, Fb = 0.0f, Af = 1.0f, a = 0.0f;
    if (RD::is_true(pc.Asym_Active)) {
      PK::Asymmetry_Terms(delta / hsafe, Fa, Fb);
      Af = detail::asymmetry_factor(val, s, Fa, Fb, a);
    }
    pc.Axial_Slot = s;
    const float omega = PK::Profile_Value(n, 7, x2, pos);
    pc.Axial_Slot = 0;
    const float c = omega * D::REFS(k, 3, n) * Af * val(RD::slot::Scale);
    yc += c * D::FF(k, n) * D::CORR(k, n);
    if (!derivs) continue;
    detail::set_q_position(s);
    const int icod = (D::SPEC_REF(k, n) & 1) != 0 ? D::ICOD(k, n) : 0;
    const int size_flag = (RD::Phase(ph).Size_Model != 0 || RD::Phase(ph).Str >= 2) ? 0 : 1;
    // Queued as the general routine queues them (their quotients taken eight at a time).
    PK::Add_Derivatives_Tch(n, k, s, icod, c, omega, Fa, Fb, Af, size_flag);
  }
  PK::Flush_Derivatives_Tch();
  detail::Finish_Point(i, n, x, yc, observed, npar);
}

}  // namespace Vardex_Profile_Calculation
