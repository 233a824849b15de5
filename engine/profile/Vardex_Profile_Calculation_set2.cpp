// The constant-wavelength pair of calculation modes 1 and 5: crystal structures and profile matching without
// broadening, shift or magnetic models, profiles 5, 7 and 12.
#include <cmath>
#include <vector>

#include "codes/Vardex_Code_Multiplier.hpp"
#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Instrumental_Widths.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"

namespace Vardex_Profile_Calculation {

namespace D = Vardex_Dimensions::Calculation_Writes;
namespace RD = Vardex_Run_Data;
namespace IW = Vardex_Instrumental_Widths;
namespace PK = Vardex_Peak_Shapes;
namespace FE = Vardex_Front_End;
using vx::rt::V3;

namespace {

using Vardex_Code_Multiplier::multiplier;
using Vardex_Constants::Deg_Per_Rad_F;
using Vardex_Constants::Two_Deg_Per_Rad_8_F;
using detail::Tiny_Width;

// The point loop has a branch for each of these three: 7 goes to the TCH queue, 12 to the axial
// distribution, and 5 is worked out in place.
bool set2_profile(int npr) { return npr == 5 || npr == 7 || npr == 12; }

}  // namespace

void Strf_Nuclear_Set2(int pattern, int refl, int phase, int nsym, int nat, int offset, int cen, const V3<float>& h,
                       float s2, float& f2) {
  // The species of these modes take their analytic factors (patterns with tabulated factors or scattering objects
  // keep the general mode), which the nuclear kernel evaluates inline with its table of atoms; the sums over the
  // operators take the group's closed form where it has one, the general routine's values to single precision.
  Vardex_Nuclear_Structure_Factor::Strf_Nuclear_Closed_Forms(pattern, refl, phase, nsym, nat, offset, cen, h, s2, f2);
}

// The shape is stored for the phase held in the shared Profile_Current, so that record must
// already stand at this reflection's phase. Storing eta has to come before Profile_Value, which
// takes no eta argument.
float Profile_Value_Set2(int n, float eta, int npr, float x2, float position) {
  if (!set2_profile(npr)) FE::Fatal_Stop(" Illegal profile function request", 1);
  PK::Set_Shape(PK::Profile_Current.Phase_Index, n, eta);
  return PK::Profile_Value(n, npr, x2, position);
}

// Prepares reflection k for the points: angles from the current cell, then position, widths, F^2
// and corrections, and last the entries that Calc_Yi_Cw_Set2 weighs with its peak slopes. It must
// therefore run again after a parameter changes. The two flags are only ever set to -1 here, so
// resetting them is left to the caller.
void Reflections_Cw_Set2(int k, int n, int& hg_flag, int& hl_flag) {
  detail::Clear_Deriv();
  const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n));
  const int ph = dc.phase;
  // The range tests stand first so that Phase_Pattern is not indexed with a phase number out of
  // bounds.
  if (ph < 1 || ph > D::NPHT || ph > RD::Run.Nph || RD::Phase_Pattern(ph, n).Contributes == 0) {
    detail::forget_reflection(k, n);
    return;
  }
  const RD::Phase_Record& phase = RD::Phase(ph);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, n);
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int npr = pp.Npr;
  if (!set2_profile(npr)) FE::Fatal_Stop(" Illegal profile function request", 1);
  const int ajbt = std::abs(phase.Jbt);
  // Jbt 0, 2, -2, 3 and -3 pass. Only Jbt 0 has its F^2 calculated below; the others keep the
  // value already in FF.
  if (phase.Jbt != 0 && ajbt != 2 && ajbt != 3)
    FE::Stop_Not_Available("this phase type in calculation modes 1 and 5");
  PK::Set_Profile_Number(ph, n, npr);
  const auto& val = pp.Val;

  // The second U, V, W serve wavelength 2 only when Negative_Ratio is set. The same flag picks the
  // slots of the entries further down, so a derivative goes to the parameter that made the width.
  const bool second_set = dc.wavelength == 2 && pat.Negative_Ratio != 0;
  const float U = second_set ? val(RD::slot::U2) : val(RD::slot::U);
  const float V = second_set ? val(RD::slot::V2) : val(RD::slot::V);
  const float W = second_set ? val(RD::slot::W2) : val(RD::slot::W);
  const float GauSiz = val(RD::slot::GauSiz);
  const int s = detail::Slot_Of(k);

  // Integer indices: these phases carry no propagation vectors.
  const V3<float> hr{static_cast<float>(dc.h), static_cast<float>(dc.k), static_cast<float>(dc.l)};
  const float H = hr(1), K = hr(2), L = hr(3);
  const float A = val(RD::slot::Metric_A), B = val(RD::slot::Metric_B), C = val(RD::slot::Metric_C),
              Dm = val(RD::slot::Metric_D), E = val(RD::slot::Metric_E), F = val(RD::slot::Metric_F);
  const float lambda = dc.wavelength == 2 ? pat.Lambda2 : pat.Lambda1;
  // The angles as the general mode forms them, in double precision and rounded once.
  const detail::Cw_Angles ang = detail::Cw_Angles_Of({A, B, C, Dm, E, F}, H, K, L, lambda);
  // Leaves before the tangents and cosines are used as divisors.
  if (!ang.Valid) {
    detail::forget_reflection(k, n);
    return;
  }
  const float q = ang.Q, sin2 = ang.Sin2, cos2 = ang.Cos2, tn = ang.Tn;
  // With q = 1/d^2 this is (sin theta/lambda)^2: d = 2 gives q = 0.25 and s2 = 0.0625.
  const float s2 = q / 4.0f;
  D::TANN(s) = tn;
  D::TANN2(s) = ang.Tan_Tt;
  const float sin2t = ang.Sin_Tt, cos2t = ang.Cos_Tt;
  const float sint = ang.Sint, cost = ang.Cost;
  const float d = ang.D;

  const float two_theta = ang.Bragg();
  D::REFS(k, 2, n) = two_theta;
  D::REFS(k, 4, n) = d;
  // The resolution file's widths are read at the peak's place of this pass, not where the list put it.
  if (pat.Res != 0) IW::Resolution_At_Reflection(n, dc.wavelength, k, two_theta, tn * tn, tn, cost);
  // The Lorentz factor follows the peak wherever the refined values moved it.
  D::REFS(k, 3, n) = Vardex_Reflections::Followed_Intensity_Factor(ph, n, k, sin2, sint, cost, two_theta,
                                                                    dc.wavelength, D::REFS(k, 3, n));
  const bool asym = two_theta <= pat.AsyLim;
  const float c_disp = Vardex_Reflections::Displacement_On_Cos_2Theta(n) ? cos2t : cost;

  // The instrument's Gaussian term widens these peaks as it widens the general mode's.
  const float hg2 = W + D::GGI(k, n) + GauSiz / cos2 + (V + U * tn) * tn;
  if (hg2 > 0.0f) {
    D::HALFG(k, n) = std::sqrt(hg2);
  } else {
    // A square of exactly zero gets the tiny width silently; only a negative one raises the flag
    // and the message.
    D::HALFG(k, n) = Tiny_Width;
    if (hg2 < 0.0f) {
      hg_flag = -1;
      detail::width_message(" => Square of FWHM(G) < 0 at 2theta: ", two_theta, ph, "  Fixing to HG=1.0e-10");
    }
  }
  const float X = val(RD::slot::X), Yv = val(RD::slot::Y);
  if (npr == 7) {
    // Lorentzian terms add linearly, not as squares, so no root is taken.
    const float hl = D::CCI(k, n) + Yv / cost + X * tn;
    if (hl > 0.0f) {
      D::HALFL(k, n) = hl;
    } else {
      D::HALFL(k, n) = Tiny_Width;
      if (hl < 0.0f) {
        hl_flag = -1;
        detail::width_message(" => Lorentzian FWHM <0 at 2theta: ", two_theta, ph, "  Fixing to HL=1.0e-10");
      }
    }
    float Hw = 0.0f, eta = 0.0f;
    // Needs both widths already replaced by their tiny value where they were not positive. The
    // combined FWHM goes to REFS column 1, from which the cut-off and the peak are scaled.
    PK::Tch_Fwhm_Eta(D::HALFG(k, n), D::HALFL(k, n), Hw, eta);
    D::GAM(k, n) = eta;
    D::REFS(k, 1, n) = Hw;
  } else {
    // Profiles 5 and 12 have no separate Lorentzian width here, so the Gaussian one is the whole
    // FWHM.
    D::REFS(k, 1, n) = D::HALFG(k, n);
  }

  // Starts from the stored value so that a profile-matching phase writes its own intensity back
  // unchanged.
  float f2 = D::FF(k, n);
  if (phase.Jbt == 0)
    Strf_Nuclear_Set2(n, k, ph, phase.Nsym, phase.Nat, RD::Atom_Offset(ph), phase.Cen, hr, s2, f2);
  D::FF(k, n) = f2;

  const int npar = detail::Refined_Count();
  if (npar > 0) {
    PK::Q_Terms_Type& qt = PK::Q_Terms_Of_Slot(s);
    // Cleared first because several terms below are set only under a condition, and would
    // otherwise keep what the slot held before.
    qt = PK::Q_Terms_Type{};
    // From sin^2 theta = lambda^2 q/4, in radians per unit of q. For lambda = 2 and theta = 30
    // degrees it is 4/(8 * 0.5 * 0.866), about 1.155.
    const float dth = lambda * lambda / (8.0f * sint * cost);
    const float dtn = (1.0f + tn * tn) * dth;
    qt.Tth = 2.0f * Deg_Per_Rad_F * dth;
    // The slope of the squared width divided by 2 HG gives the slope of HG itself. A width fixed
    // at the tiny value keeps slope zero, since it does not follow the cell.
    if (hg2 > 0.0f)
      qt.HG = (GauSiz * (lambda * lambda / 4.0f) / (cos2 * cos2) + (V + 2.0f * U * tn) * dtn) / (2.0f * D::HALFG(k, n));
    if (npr == 7 && D::HALFL(k, n) > Tiny_Width) qt.HL = Yv * (tn / cost) * dth + X * dtn;
    qt.Inv_Tan = tn != 0.0f ? -dtn / (tn * tn) : 0.0f;
    const float t2 = D::TANN2(s);
    qt.Inv_Tan2 = t2 != 0.0f ? -(1.0f + t2 * t2) / (t2 * t2) * 2.0f * dth : 0.0f;
    // The kernel's slope is in s2 = q/4, hence the quarter. It is taken here, while the shared
    // dF2_dS2 still belongs to this reflection.
    qt.Intensity = Vardex_Nuclear_Structure_Factor::dF2_dS2 / 4.0f;
  }
  float N = f2;
  const auto gmat = Vardex_Reflections::Metric_Matrix(ph, n);
  // FF was stored before this call, so it stays free of the correction, and the points multiply it
  // by CORR. From here on N is the intensity that the entries carry.
  Vardex_Reflections::Preferred_Orientation_Cw(n, dc.wavelength, k, ph, q, s2, hr, gmat, sin2, N, npar > 0 ? 1 : 0);
  if (npar == 0) return;
  {
    PK::Q_Terms_Type& qt = PK::Q_Terms_Of_Slot(s);
    // The overall temperature factor exp(-2 Bov s2) equals exp(-Bov q/2), so its slope in q is
    // -0.5 Bov N: for Bov = 1 and N = 100 that is -50.
    qt.Intensity = qt.Intensity * D::CORR(k, n) - 0.5f * val(RD::slot::Bov) * N;
    // Zeroed before the Lorentz slope is added, so phases without a calculated F^2 still keep that
    // slope.
    if (phase.Jbt != 0) qt.Intensity = 0.0f;
    // The Lorentz factor follows the cell too.
    qt.Intensity += N * detail::Lorentz_Log_Slope(ph, n, q, lambda, dc.wavelength);
  }

  const detail::Entries e{npar, pp, pat};
  const auto slot = [&e](int place, float v) { e.slot(place, v); };
  detail::Cw_Peak_Entries(e, N, tn, c_disp, sin2t, H, K, L);
  // U, V and W act on the squared width, so their entries are its partial slopes times N. For N =
  // 100 and tan theta = 0.5 they are 25, 50 and 100; the point supplies the slope in the squared
  // width.
  slot(second_set ? RD::slot::U2 : RD::slot::U, N * tn * tn);
  slot(second_set ? RD::slot::V2 : RD::slot::V, N * tn);
  slot(second_set ? RD::slot::W2 : RD::slot::W, N);
  slot(RD::slot::GauSiz, N / cos2);
  if (npr == 7) {
    slot(RD::slot::X, N);
    slot(RD::slot::Y, N / cost);
  } else {
    // Here eta is Shape1 + X * 2theta + Lor_Strain * FWHM, and these are its three partial slopes
    // times N.
    slot(RD::slot::X, N * two_theta);
    slot(RD::slot::Shape1, N);
    slot(RD::slot::Lor_Strain, N * D::REFS(k, 1, n));
  }
  if (asym && npr != 5) {
    slot(RD::slot::S_L, N);
    slot(RD::slot::D_L, N);
  }
  detail::Close_Cw_Entries(e, k, n, s, N, tn, asym);
}

// Sums the reflections that reach point i and, where derivatives are wanted, adds their slopes to
// DERIV. It relies on the positions, widths, intensities and DERSTO entries left by
// Reflections_Cw_Set2, and works through the shared Profile_Current record.
void Calc_Yi_Cw_Set2(int i, int n, float x) {
  const int npar = detail::Refined_Count();
  detail::Clear_Deriv();
  // Entries still queued from earlier work must not be added to this point.
  PK::Forget_Queued_Derivatives_Tch();
  PK::Profile_Current_Type& pc = PK::Profile_Current_For_Call();
  pc.X_Point = x;
  pc.Axial_Option = 0;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const bool observed = std::abs(pat.Job) <= 1 || pat.Job == 4;
  const bool derivs = observed && npar > 0;
  float yc = 0.0f;
  // Static so that assign can reuse the storage for each reflection; its contents are refilled
  // before every use.
  static std::vector<float> f;
  const int first = First_Refl_Of_Point(n), last = Last_Refl_Of_Point(n);
  for (Vardex_Reflection_Order::Point_Entries walk(n, i, first, last); walk; ++walk) {
    const int k = *walk;
    detail::Reflection_Frame scratch;
    // The scratch frame is handed over as storage, so it has to live as long as the returned
    // pointer. A null result skips the reflection.
    const detail::Reflection_Frame* const framed = detail::frame_reflection_of_loop(k, n, pat, pc, scratch);
    if (framed == nullptr) continue;
    const detail::Reflection_Frame& frame = *framed;
    const int npr = frame.npr;
    const RD::Phase_Pattern_Record& pp = *frame.pp;
    const auto& val = pp.Val;
    const float pos = frame.pos, hsafe = frame.hsafe;
    const float delta = x - pos;
    pc.Delta = delta;
    const float h2 = hsafe * hsafe;
    // Squared distance in units of the FWHM: 0.3 from the peak with a width of 0.2 gives 2.25.
    // Peaks beyond the window are dropped before any shape is evaluated.
    const float x2 = delta * delta / h2;
    if (Vardex_Reflections::Beyond_Window(x2, pat.Wdt)) continue;
    const int s = detail::Slot_Of(k);
    const bool asym_on = RD::is_true(pc.Asym_Active);
    float Fa = 0.0f, Fb = 0.0f, Af = 1.0f, a = 0.0f, ez = 0.0f;
    if (asym_on) {
      ez = PK::Asymmetry_Terms(delta / hsafe, Fa, Fb);
      Af = detail::asymmetry_factor(val, s, Fa, Fb, a);
    }
    pc.Axial_Slot = s;
    const float omega = Profile_Value_Set2(n, PK::Shape_Ph(frame.ph, n), npr, x2, pos);
    pc.Axial_Slot = 0;
    // FF and CORR are left out of c because the stored entries already contain them through N; the
    // intensity sum multiplies them in separately.
    const float c = omega * D::REFS(k, 3, n) * Af * val(RD::slot::Scale);
    yc += c * D::FF(k, n) * D::CORR(k, n);
    if (!derivs) continue;
    const bool have_q = detail::set_q_position(s);
    if (npr == 7) {
      // Queued as the general routine queues them (their quotients taken eight at a time).
      PK::Add_Derivatives_Tch(n, k, s, 0, c, omega, Fa, Fb, Af, 1);
      continue;
    }
    // Phases may use different profiles, so profile 7 entries can be waiting when another kind
    // arrives; they are settled before this reflection adds its own.
    PK::Flush_Derivatives_Tch();
    if (npr == 12) {
      PK::Distribute_Derivatives_Axial(n, k, s, 0, c, omega, Fa, Fb, a, Af);
      continue;
    }
    // The pseudo-Voigt: logarithmic derivatives of omega x A in the position and in H (A through z = Delta/H),
    // and in eta, which follows 2theta and H.
    const float dlog = pc.Dlog;
    const bool asym_moves = asym_on && 1.0f - a > 0.0f;
    const detail::Asymmetry_Slopes_Type asl =
        detail::asymmetry_slopes(val, s, asym_moves, have_q, delta, hsafe, ez, Fa, Fb, Af);
    const float a_q = asl.a_q, asym_pos = asl.pos, asym_h = asl.h;
    const float lpos = 2.0f * delta * dlog / h2 + asym_pos;
    // The -1 comes from the 1/H in front of the shape: at the centre, with H = 0.2 and no
    // asymmetry, the slope is -5, as widening lowers the peak.
    float lh = (2.0f * dlog * x2 - 1.0f) / hsafe + asym_h;
    float leta = 0.0f;
    if (omega > 0.0f) {
      leta = PK::Pseudo_Voigt_Deta(x2) / (hsafe * omega);
      // Eta contains Lor_Strain * H, so a change of width also acts through the mixing.
      lh += leta * val(RD::slot::Lor_Strain);
    }
    // Turns the slope in H into the slope in H^2, which is what the U, V, W and GauSiz entries
    // refer to.
    const float gw = lh / (2.0f * hsafe);
    // Weight 1 suits parameters whose entry is already a slope of the intensity; only those acting
    // through the peak shape are overwritten below.
    f.assign(static_cast<size_t>(npar) + 1, 1.0f);
    auto put = [&](int num, float v) {
      if (num >= 1 && num <= npar) f[static_cast<size_t>(num)] = v;
    };
    auto slot = [&](int place, float v) {
      if (place >= 1 && place <= D::MPAR) put(pp.Num(place), v);
    };
    for (int j : {RD::slot::U, RD::slot::V, RD::slot::W, RD::slot::U2, RD::slot::V2, RD::slot::W2}) slot(j, gw);
    slot(RD::slot::GauSiz, gw);
    for (int j = RD::slot::Strain_First; j <= RD::slot::Strain_Last; ++j) slot(j, gw);
    slot(RD::slot::Shape1, leta);
    slot(RD::slot::X, leta);
    slot(RD::slot::Lor_Strain, leta);
    for (int j : {RD::glb::Zero, RD::glb::SyCos, RD::glb::SySin, RD::glb::Lambda}) put(pat.Glb_Num(j), lpos);
    for (int j : {RD::slot::Zero_Ph, RD::slot::SyCos_Ph, RD::slot::SySin_Ph, RD::slot::Shift1, RD::slot::Shift2,
                  RD::slot::Shift3})
      slot(j, lpos);
    // The cell is kept out of the general sum, because its entries are slopes of q and are added
    // with dq below.
    for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) slot(j, 0.0f);
    if (asym_on) {
      // c already contains Af, so dividing by it leaves the plain slope Fa or Fb.
      const float fa = Af > 0.0f ? Fa / Af : 0.0f, fb = Af > 0.0f ? Fb / Af : 0.0f;
      slot(RD::slot::Asy1, fa);
      slot(RD::slot::Asy2, fb);
      slot(RD::slot::Asy3, fa);
      slot(RD::slot::Asy4, fb);
    }
    for (int p = 1; p <= npar; ++p) D::DERIV(p) += D::DERSTO(s, p) * c * f[static_cast<size_t>(p)];
    if (have_q) {
      const PK::Q_Terms_Type& qt = PK::Q_Terms[static_cast<size_t>(s)];
      const float N = D::FF(k, n) * D::CORR(k, n);
      // The whole slope in q through position, width, eta and asymmetry. qt.Intensity stands
      // outside the product with N because it was formed with N included.
      const float dq = c * (N * (lpos * qt.Pos + lh * qt.HG + (leta * val(RD::slot::X)) * qt.Tth -
                                 (Af > 0.0f ? a_q / Af : 0.0f)) +
                            qt.Intensity);
      for (int j = RD::slot::Cell_First; j <= RD::slot::Cell_Last; ++j) {
        const int num = pp.Num(j);
        bool first_place = true;
        // DERSTO holds one entry per parameter number. If a, b and c share number 4, only the
        // first place adds it; adding at all three would triple the derivative.
        for (int o = RD::slot::Cell_First; o < j; ++o)
          if (pp.Num(o) == num) first_place = false;
        if (first_place && num >= 1 && num <= npar) D::DERIV(num) += D::DERSTO(s, num) * dq;
      }
    }
  }
  // A part-filled batch may still be waiting, and DERIV must be complete before Finish_Point.
  PK::Flush_Derivatives_Tch();
  detail::Finish_Point(i, n, x, yc, observed, npar);
}

}  // namespace Vardex_Profile_Calculation
