/*
 * Recovers observed integrated intensities from the final calculated pattern by sharing the net
 * observed counts among overlapping reflections in proportion to their calculated profiles, and
 * condenses them into four results per phase and pattern. Phase_Intensities does the sharing,
 * hands the reflections to a callback and stores the sums in the module's tables. Weight_Fractions
 * works apart from it, from scales, cell volumes and ATZ. Write_Bragg_Table prints both, reading
 * the R-factors from the tables and taking the fractions as arguments, so Phase_Intensities has to
 * run for a phase before its lines are printed.
 */
#include "final/Vardex_Bragg_Factors.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Tof_Profiles.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

namespace D = Vardex_Dimensions;

struct Vardex_Bragg_Factors::Bragg_Factors_Access {
  static constexpr Bragg_Factors_Variables& Values = Bragg_Factors_Store::Values;
};
namespace {
auto& V = Vardex_Bragg_Factors::Bragg_Factors_Access::Values;
}

namespace Vardex_Bragg_Factors {

// Assigns a fresh object into the existing storage instead of replacing it, so references bound to
// the tables stay valid.
void Reset_Bragg_Factors_Variables() { V = Bragg_Factors_Variables{}; }

namespace RD = Vardex_Run_Data;
namespace FE = Vardex_Front_End;
namespace PK = Vardex_Peak_Shapes;
namespace PC = Vardex_Profile_Calculation;
namespace VR = Vardex_Reflections;

namespace {

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using Vardex_Constants::Deg_Per_Rad_6_F;
const char* const Dashes = "     -----------------------------------------------------";

// Jobs -1, 0, 1 and 4 count as refinements. For the others Phase_Intensities copies the calculated
// values into the observed ones.
bool refinement_pattern(const RD::Pattern_Record& pat) { return std::abs(pat.Job) < 2 || pat.Job == 4; }

// The Brindley coefficient the weight fractions use: below 1e-4 (none given) it is 1 for the phases they take.
float brindley(int p, int n) {
  const RD::Phase_Record& ph = RD::Phase(p);
  const float b = RD::Phase_Pattern(p, n).Brind;
  // These phases take no share in the weight fractions, so their coefficient is returned
  // unchanged, for instance 0, and is printed that way.
  if (RD::is_true(ph.Excluded) || RD::Magnetic_Only(ph.Jbt)) return b;
  return b < 1.0e-4f ? 1.0f : b;
}

// The volume of the phase's cell in the pattern, as the set-up or the last cycle left it.
float phase_volume(int p, int n) { return RD::Phase_Cell_Volume(p, n); }

// Width of the point's interval: the next abscissa less this one, the last point taking the interval before it.
float point_interval(int i, int n, int npts, float step) {
  // Abscissae 10.00, 10.02 and 10.05 give the intervals 0.02, 0.03 and again 0.03. The pattern's
  // step serves only when there is a single point.
  if (i < npts) return D::TXV(i + 1, n) - D::TXV(i, n);
  if (npts >= 2) return D::TXV(npts, n) - D::TXV(npts - 1, n);
  return step;
}

}  // namespace

// Zeroes the tables for all phases and patterns together, so a phase that is not walked afterwards
// shows 0 and not a result of an earlier output.
void Clear_Result_Tables() {
  V.RBragg = {};
  V.BraggChi = {};
  V.SumIobs = {};
  V.RF = {};
}

bool Is_Listed(int ioc, int code) { return (ioc != 0 && code == 1) || (ioc >= 2 && code == 2); }

// Each phase that takes part gets v = scale * volume * ATZ / Brindley, and its fraction is v over
// the sum of all v, in percent. With v of 3 and 1 the fractions are 75 and 25, so they describe
// only the phases that take part.
void Weight_Fractions(int n, Phase_Values& WF, Phase_Values& SWF) {
  WF = {};
  SWF = {};
  if (n < 1 || n > D::NPATT) return;
  const int nph = RD::Phase_Count();
  Phase_Values v{}, w{};
  for (int p = 1; p <= nph; ++p) {
    const RD::Phase_Record& ph = RD::Phase(p);
    if (RD::is_true(ph.Excluded) || RD::Magnetic_Only(ph.Jbt)) continue;
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n);
    const int aj = std::abs(ph.Jbt);
    if (pp.Contributes != 1 || (ph.Jbt != 0 && aj != 3 && aj != 4 && aj != 6 && aj != 10)) continue;
    const float S = pp.Val(RD::slot::Scale);
    const float vol = phase_volume(p, n);
    // rec(1) is used as the variance of the cell volume and rec(2) as that of the scale. Divided
    // by the squared value they become relative: a scale of 2 with variance 0.04 adds 0.01 to w.
    const vx::rt::FVec<float, 2>& rec = Vardex_Phase_Shifts::Cell_Volume_Variances(p, n);
    v(p) = S * vol * ph.ATZ / brindley(p, n);
    // A zero scale or volume has no relative variance; dividing would put NaN into every fraction.
    w(p) = (S != 0.0f ? rec(2) / (S * S) : 0.0f) + (vol != 0.0f ? rec(1) / (vol * vol) : 0.0f);
  }
  // This local V is the sum of v and hides the file's V, the result tables, up to the end of the
  // function.
  float V = 0.0f;
  for (int p = 1; p <= nph; ++p) V += v(p);
  // When no phase takes part the sum is 0; a divisor of 1 then gives fractions of 0 instead of
  // NaN.
  if (V < 1.0e-11f) V = 1.0f;
  float U = 0.0f;
  for (int p = 1; p <= nph; ++p) U += v(p) * v(p) * w(p);
  // U becomes the relative variance of the sum. With v of 3 and 1 and w of 0.01 and 0.04 it is
  // 0.13 / 16 = 0.0081, and the first phase gets 75 * sqrt(0.0081 + 0.01), about 10.1 percent.
  U /= V * V;
  for (int p = 1; p <= nph; ++p) {
    if (RD::is_true(RD::Phase(p).Excluded)) continue;
    WF(p) = 100.0f * v(p) / V;
    SWF(p) = WF(p) * std::sqrt(std::abs(U + w(p)));
  }
}

void Phase_Intensities(int n, int p, const std::function<void(const Reflection_Values&)>& each) {
  if (n < 1 || n > D::NPATT || p < 1 || p > D::NPHT) return;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const RD::Phase_Record& ph = RD::Phase(p);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n);
  const auto& val = pp.Val;
  const int nph = RD::Phase_Count();
  // The pattern's list mixes the reflections of all active phases, so the loop has to run over the
  // sum of their counts and pick out those of p by the decoded code.
  int nref = 0;
  for (int q = 1; q <= nph; ++q)
    if (!RD::is_true(RD::Phase(q).Excluded)) nref += RD::Phase_Pattern(q, n).N_Refl;
  nref = std::min(nref, D::IREFS.allocated() ? D::IREFS.ubound(1) : 0);
  const int npts = std::min(pat.NPTS, D::TXV.allocated() ? D::TXV.ubound(1) : 0);
  const int npr = pp.Npr;
  const bool refinement = refinement_pattern(pat);
  const bool profile_matching = std::abs(ph.Jbt) == 2;
  const float S = val(RD::slot::Scale);
  const float Wdt = pat.Wdt;
  const float ymax_obs = pat.Ymax;
  const bool store_bsfa = ph.Isy != 0 && pp.Irf < 1 && pp.Irf != -4;

  float S_I = 0.0f, S_dI = 0.0f, S_chi = 0.0f, S_F = 0.0f, S_dF = 0.0f;
  int pm_count = 0;
  // pc refers to a record kept by Vardex_Peak_Shapes. It is filled here and not passed as an
  // argument, so its fields must be set before Profile_Value is called.
  PK::Profile_Current_Type& pc = PK::Profile_Current_For_Call();
  pc.Axial_Option = 0;
  const bool tof = pat.Uni == 1, energy = pat.Uni == 2;

  for (int h = 1; h <= nref; ++h) {
    const VR::Reflection_Code rc = VR::Decode_Reflection_Code(D::IREFS(h, n));
    if (rc.phase != p) continue;
    Reflection_Values r;
    r.Index = h;
    r.h = rc.h;
    r.k = rc.k;
    r.l = rc.l;
    r.Code = rc.wavelength;
    r.Phase = p;
    r.Ivk = D::IHKL(h, n);
    r.Mult = D::MLT(h, n);
    r.H = D::REFS(h, 1, n);
    r.Y = D::REFS(h, 2, n);
    r.L = D::REFS(h, 3, n);
    r.D_Spacing = D::REFS(h, 4, n);
    r.F2 = D::FF(h, n);
    r.Corr = D::CORR(h, n);
    r.Scale = S;
    if (std::abs(ph.Jbt) == 10) {
      // For these phases the last MaxREFLX rows of BK hold one magnetic value per reflection. With
      // MaxPOINT 1000 and MaxREFLX 100, reflection 1 is in row 901 and reflection 100 in row 1000.
      const int row = D::MaxPOINT - D::MaxREFLX + h;
      if (row >= 1 && D::BK.allocated() && row <= D::BK.ubound(1)) r.F2_Mag = D::BK(row, n);
    }

    // Position where the profile puts the peak, its window, and the entries and points of the range: the cycles'
    // own, which the tails inside the range from peaks beyond either end belong to.
    const auto window = VR::Window_Of_Entry(n, h);
    r.T = window.x;
    const bool asym = !tof && !energy && r.Y <= pat.AsyLim;
    // A reflection dropped here enters no sum, gets no call of each and does not advance pm_count.
    if (!Vardex_Reflection_Order::Entry_In_Range(n, window)) continue;
    const float alpha = D::REFS(h, 5, n), beta = D::REFS(h, 6, n);
    int i1 = 0, i2 = -1;
    Vardex_Reflection_Order::Entry_Points(n, window, i1, i2);
    i2 = std::min(i2, npts);
    r.I1 = i1;
    r.I2 = i2;

    // Sharing of the observed counts.
    pc.Phase_Index = p;
    pc.Position = r.T;
    pc.Asym_Active = asym ? RD::L_True : RD::L_False;
    // On an energy pattern eta of profile 5 follows the energy alone.
    if (npr == 5)
      PK::Set_Shape(p, n, val(RD::slot::Shape1) + val(RD::slot::X) * r.Y + (energy ? 0.0f : val(RD::slot::Lor_Strain) * r.H));
    if (npr == 7) {
      PK::Set_Shape(p, n, D::GAM(h, n));
      // A bank has no axial divergence.
      pc.Sl = tof || energy ? 0.0f : D::SL_I(h, n) + val(RD::slot::S_L);
      pc.Dl = tof || energy ? 0.0f : D::DL_I(h, n) + val(RD::slot::D_L);
    }
    if (tof) {
      pc.Tof_Alpha = alpha;
      pc.Tof_Beta = beta;
      pc.Tof_Fwhm = r.H;
      pc.Tof_Eta = D::GAM(h, n);
      pc.Tof_D = r.D_Spacing;
      pc.Tof_Kappa = npr == 13 ? val(RD::slot::Asy4) + (pat.Res != 0 ? Vardex_Resolution_File::Resolution_Of(n).Beta1_i
                                                                      : 0.0f)
                               : 0.0f;
      Vardex_Tof_Profiles::Set_Tof_Lorentz_Flag(D::HALFL(h, n) > 0.001f ? -1 : 0);
    }
    const float tt = r.Y / Deg_Per_Rad_6_F;
    const float tan_t = std::tan(tt / 2.0f), tan_2t = std::tan(tt);
    // S1 sums profile times interval, S2 the same weighted by net observed over net calculated
    // counts, and Vs the variance of S2. Shares of 0.6 and 0.4 with ratios 1.2 and 1.0 give S1 =
    // 1.0 and S2 = 1.12.
    float S1 = 0.0f, S2 = 0.0f, Vs = 0.0f;
    for (int i = i1; i <= i2; ++i) {
      const std::int64_t kr = D::KR(i, n);
      if (kr == 0 || kr == D::MaxREFLX) continue;
      const float x = D::TXV(i, n);
      const float u = x - r.T;
      // Profile 11 is split: points above the peak position take HALFL as their width, the others
      // H.
      const float W = (npr == 11 && u > 0.0f) ? D::HALFL(h, n) : r.H;
      if (W <= 0.0f) continue;
      const float z2 = u * u / (W * W);
      // The decay tails of a bank reach past the Gaussian window: its points are those of its own window.
      if (!tof && VR::Beyond_Window(z2, Wdt)) continue;
      pc.X_Point = x;
      pc.Delta = u;
      pc.Fwhm = W;
      float omega = PK::Profile_Value(n, npr, z2, r.T);
      if (asym && r.H > 0.0f) {
        float Fa = 0.0f, Fb = 0.0f;
        PK::Asymmetry_Terms(u / r.H, Fa, Fb);
        float A = 1.0f - (Fa * val(RD::slot::Asy1) + Fb * val(RD::slot::Asy2)) / tan_t -
                  (Fa * val(RD::slot::Asy3) + Fb * val(RD::slot::Asy4)) / tan_2t;
        // A factor of zero or less would turn the share of this point negative, so it is held at a
        // small positive value.
        if (A <= 0.0f) A = 1.0e-4f;
        omega *= A;
      }
      const float od = omega * point_interval(i, n, npts, pat.Step);
      const float b = PC::Background_Value(i, n);
      // YC contains the contributions of all overlapping reflections, which makes e the total net
      // intensity at the point. Dividing by it gives this reflection its proportional part of the
      // observed counts.
      const float e = D::YC(i, n) - b;
      S1 += od;
      // A point with no net calculated intensity at all shares with ratio 1 also when the pattern's largest
      // count is 0, instead of dividing by zero.
      if (std::abs(e) < 1.0e-6f * ymax_obs || e == 0.0f) {
        S2 += od;
      } else {
        S2 += od * (D::Y(i, n) - b) / e;
        Vs += (od / e) * (od / e) * D::VAR(i, n);
      }
    }

    const float LS = r.L * S;
    const float LSC = LS * r.Corr;
    if (refinement) {
      // Observed intensity from the shared counts.
      const float c1 = std::max(S1, 1.0e-8f);
      // With practically nothing observed the ratio is set to 1 and S2 to a small floor, which
      // keeps the divisions by A and S2 finite.
      if (S2 <= 1.0e-8f) {
        r.A = 1.0f;
        S2 = 1.0e-8f;
        r.Sigma_F = std::sqrt(Vs);
      } else {
        // A is a ratio of amplitudes, hence the root. S1 = 1, S2 = 1.21 and Vs = 0.0484 give A = 1
        // / 1.1 = 0.909 and Sigma_F = 0.22 * 0.5 / 1.1 = 0.1, the deviation of 1 / A.
        r.A = std::sqrt(c1 / S2);
        r.Sigma_F = std::sqrt(Vs) * 0.5f / (S2 * r.A);
      }
      const float I0 = std::abs(r.F2 * S * r.L * r.Corr);
      r.Iobs = S2 * I0;
      r.Icalc = c1 * I0;
      r.Imag = r.L * c1 * S * r.F2_Mag * r.Corr;
      // A zero intensity factor or scale leaves no structure factor to recover.
      if (LS != 0.0f) {
        r.Fcalc = std::sqrt(std::abs(r.Icalc / r.L / S));
        r.Fobs = std::sqrt(std::abs(r.Iobs / LS));
        r.Sigma_Fobs = std::sqrt(std::abs(Vs / LS + r.Fcalc * r.Fcalc)) - r.Fcalc;
      }
      r.Sigma_Iobs = std::sqrt(r.Icalc * r.Icalc * Vs + (r.Iobs - r.Icalc) * (r.Iobs - r.Icalc) * S2 * S2);
      S_I += r.Iobs;
      S_dI += std::abs(r.Iobs - r.Icalc);
      if (r.Sigma_Iobs > 1.0e-6f) {
        const float q = (r.Iobs - r.Icalc) / r.Sigma_Iobs;
        S_chi += q * q;
      }
      S_dF += std::abs(r.Fobs - r.Fcalc);
      S_F += r.Fobs;
      if (profile_matching) {
        // cj is 0.5 for Jbt 2 and -0.5 for Jbt -2, so the two weights act as a switch: 2 keeps the
        // term with I0, -2 the square root of F2 / A.
        const float cj = static_cast<float>(ph.Jbt) / 4.0f;
        r.Q_Pm = std::sqrt(std::abs(r.F2 / r.A)) * (0.5f - cj) + std::max(I0 / r.A, 1.0e-6f) * (0.5f + cj);
        r.Sigma_Q_Pm = (0.5f - cj) * r.Sigma_Fobs + (0.5f + cj) * r.Sigma_Iobs;
      }
    } else {
      // Without a refinement the observed values are the calculated ones.
      r.Iobs = r.F2 * S * r.L * r.Corr;
      r.Icalc = r.Iobs;
      r.Imag = r.L * S * r.F2_Mag * r.Corr;
      r.Fcalc = r.F2;
      r.Fobs = r.F2;
      r.Sigma_Fobs = 0.5f * std::sqrt(std::abs(r.F2));
      r.Sigma_F = 0.5f * std::sqrt(std::abs(r.Icalc));
      // These values make both R-factors 0 and keep the message about an empty sum from appearing.
      S_I = 1.0f;
      S_dI = 0.0f;
    }

    // Stored values.
    // The observed squared structure factor of the phase's reflection file is compared with the calculated one:
    // both leave out the share of the profile outside the reflection's window.
    if (store_bsfa && LSC != 0.0f)
      VR::Keep_Observed_Intensity(h, n, r.Iobs / (LSC * (refinement ? std::max(S1, 1.0e-8f) : 1.0f)));
    if (!profile_matching && Is_Listed(pat.Ioc, r.Code)) VR::Keep_Observed_Value(h, n, r.F2 / r.A);
    if (profile_matching && r.Code == 1) {
      // k counts main reflections only, so the stored values lie without gaps and k differs from
      // the list row h.
      const int k = ++pm_count;
      const float f2a = std::max(r.F2 / r.A, 1.0e-4f);
      const float sig = std::max(LSC != 0.0f ? r.Sigma_Iobs / LSC : 0.0f, 2.0e-4f);
      if (pp.Jtyp == -1) {
        VR::Keep_Observed_Value(k, n, f2a, sig);
      } else if (ph.Jvi == -11) {
        // The deviation of a square root is the deviation divided by twice the root: f2a = 4 with
        // sig = 0.4 is kept as 2 with 0.1.
        const float f = std::sqrt(f2a);
        VR::Keep_Observed_Value(k, n, f, sig * 0.5f / f);
      } else if (ph.Jvi == 12) {
        VR::Keep_Observed_Value(k, n, static_cast<float>(r.Mult) * f2a, static_cast<float>(r.Mult) * sig);
      } else {
        VR::Keep_Observed_Value(k, n, std::max(std::abs(r.F2 * S * r.L * r.Corr) / r.A, 1.0e-4f),
                                std::max(r.Sigma_Iobs, 2.0e-4f));
      }
      // Since k is not the list row, the row h it came from is kept beside the value.
      if (std::abs(ph.Jvi) == 11 || std::abs(ph.Jvi) == 12) VR::Keep_Observed_Source(k, n, h);
    }
    if (each) each(r);
  }

  // This is also reached when no reflection of the phase lies in range; SumIobs is then stored as
  // 1, not 0.
  if (std::abs(S_I) < 1.0e-6f) {
    FE::Write_Message("Sum(Iobs)=0 for one of the phases: have you really reflections?", 0, 0.0f, 0);
    S_I = 1.0f;
  }
  V.BraggChi(p, n) = S_chi;
  // The floor of 1 keeps an empty or tiny sum from causing a division by zero.
  V.RF(p, n) = 100.0f * S_dF / std::max(1.0f, S_F);
  V.SumIobs(p, n) = S_I;
  V.RBragg(p, n) = 100.0f * S_dI / std::max(1.0f, S_I);
}

void Write_Bragg_Table(int n, const Phase_Values& WF, const Phase_Values& SWF) {
  if (n < 1 || n > D::NPATT) return;
  for (int unit : {Listing_Unit, Summary_Unit}) {
    vx::rt::write(unit, "(/,a)", Dashes);
    vx::rt::write(unit, "(a,i3)", "     BRAGG R-Factors and weight fractions for Pattern #", n);
    vx::rt::write(unit, "(a)", Dashes);
  }
  const int nph = RD::Phase_Count();
  for (int p = 1; p <= nph; ++p) {
    const RD::Phase_Record& ph = RD::Phase(p);
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n);
    if (std::abs(pp.Irf) == 4) continue;
    const std::string name = ph.Name.trimmed();
    const float vol = phase_volume(p, n);
    const float var_vol = Vardex_Phase_Shifts::Cell_Volume_Variances(p, n)(1);
    for (int unit : {Listing_Unit, Summary_Unit}) {
      if (RD::Magnetic_Only(ph.Jbt))
        vx::rt::write(unit, "(/,' => Phase:',I3,5X,A,/,' => Magnetic R-factor: ',G10.3)", p, name, V.RBragg(p, n));
      else
        vx::rt::write(unit,
                      "(/,' => Phase:',I3,5X,A,/,' => Bragg R-factor: ',G10.3,'   Vol:',F9.3,'(',F6.3,')  Fract(%): ',"
                      "F7.2,'(',F5.2,')',/,' => Rf-factor=',G10.3,'         ATZ:',F16.3,'   Brindley: ',F7.4)",
                      p, name, V.RBragg(p, n), vol, std::sqrt(var_vol), WF(p), SWF(p), V.RF(p, n), ph.ATZ, brindley(p, n));
    }
    // Stands outside the loop over the units, so a phase gets one BRAG line and not two.
    if (RD::Run.Rpa >= 1)
      vx::rt::write(Rpa_Unit, "('BRAG',I1,2F9.3,4F12.3)", p, V.RBragg(p, n), V.RF(p, n), vol, WF(p), ph.ATZ, brindley(p, n));
  }
}

}  // namespace Vardex_Bragg_Factors
