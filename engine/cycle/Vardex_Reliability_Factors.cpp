/*
 * Turns the sums in a pattern's statistics record into reliability factors and reports them on the
 * listing, the summary, the screen and the Rpa file. Derive_Pattern_Factors must run first,
 * because Write_Reliability_Factors reads the expected factors, chi-squares and N-sigma that it
 * stores in the record. The report is made twice, for all non-excluded points and for the points
 * with Bragg contributions; both are copied into a Factor_Set so that the same output routines
 * serve them. The conventional expected factors are formed only while writing and are kept in this
 * module's own state.
 */
#include "cycle/Vardex_Reliability_Factors.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "cycle/Vardex_Normal_Equations.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "constants/Vardex_Constants.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace D = Vardex_Dimensions;

// Exposes the writable values of the store; the reference V below is the short name through which
// this file changes them.
struct Vardex_Reliability_Factors::Reliability_Factors_Access {
  static constexpr Reliability_Factors_Variables& Values = Reliability_Factors_Store::Values;
};
namespace {
auto& V = Vardex_Reliability_Factors::Reliability_Factors_Access::Values;
}

namespace Vardex_Reliability_Factors {

// Assigning a fresh object puts each field back to its default initializer, so a field added later
// is reset without a change here.
void Reset_Reliability_Factors_Variables() { V = Reliability_Factors_Variables{}; }

namespace {

namespace RD = Vardex_Run_Data;
namespace PS = Vardex_Pattern_Statistics;
namespace FE = Vardex_Front_End;

using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
using Vardex_Constants::Rpa_Unit;
constexpr int Screen_Width = 132;

// A factor whose denominator is zero (or, under a square root, not positive) has no meaning: it is reported as 0
// rather than as NaN or Inf, so the listings and the files read by other programs stay numeric.
float ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
// The second test catches a negative numerator, whose root would be NaN. A NaN argument also ends
// as 0, because r > 0 is then false.
float sqrt_ratio(float a, float b) {
  if (b <= 0.0f) return 0.0f;
  const float r = a / b;
  return r > 0.0f ? std::sqrt(r) : 0.0f;
}
// In percent. It is 0 when no degree of freedom is left or the weighted sum is not positive, and
// the callers use that 0 as the sign of an undefined value.
float expected_r(float np, float sum) { return 100.0f * sqrt_ratio(np, sum); }
// An expected factor of 0 makes the ratio 0, so an undefined chi-square is reported as 0.
float chi2_of(float rwp, float rexp) {
  const float r = ratio(rwp, rexp);
  return r * r;
}

// Degrees of freedom used by every pattern: the refined parameters shared out evenly over the patterns.
int shared_parameters() { return RD::Run.NPATT > 0 ? RD::Run.N_Refined / RD::Run.NPATT : 0; }

void screen(const std::string& line) { FE::Write_Line(vx::rt::fit(line, Screen_Width)); }

// The values of one reported set: all non-excluded points or the points with Bragg contributions.
struct Factor_Set {
  // The number of points in the set, with no parameters subtracted.
  int count = 0;
  float rp = 0, rwp = 0, chi2 = 0, dw = 0, rexp = 0, dw_exp = 0, deviance = 0, dev_star = 0, residual = 0;
  float ydif = 0, yobs = 0, ycal = 0, wyobs2 = 0, ynet = 0, wynet2 = 0, np = 0, n_sigma = 0;
  // Conventional values refer to the net intensities, with the background taken off, and so pair
  // with wynet2 rather than wyobs2.
  float rp_conv = 0, rwp_conv = 0, rexp_conv = 0, chi2_conv = 0;
};

// The set of the pattern's record with all non-excluded points, or with the Bragg points only (bragg), and its
// conventional expected R-factor and chi-square for p refined parameters.
Factor_Set factor_set(const PS::Pattern_Statistics_Record& s, bool bragg, int p) {
  Factor_Set f;
  f.count = bragg ? s.Points_With_Reflections : s.Points_Computed;
  f.rp = bragg ? s.B_Rp : s.Rp;
  f.rwp = bragg ? s.B_Rwp : s.Rwp;
  f.chi2 = bragg ? s.B_Chi2 : s.Chi2;
  f.dw = bragg ? s.B_DW : s.DW;
  f.rexp = bragg ? s.B_Rexp : s.Rexp;
  f.dw_exp = bragg ? s.B_DW_Expected : s.DW_Expected;
  f.deviance = bragg ? s.B_Deviance : s.Deviance;
  f.dev_star = bragg ? s.B_Dev_Star : s.Dev_Star;
  f.residual = bragg ? s.B_Residual : s.Residual;
  f.ydif = bragg ? s.B_SumYdif : s.SumYdif;
  f.yobs = bragg ? s.B_SumYobs : s.SumYobs;
  f.ycal = bragg ? s.B_SumYcal : s.SumYcal;
  f.wyobs2 = bragg ? s.B_SumwYobsSQ : s.SumwYobsSQ;
  f.ynet = bragg ? s.B_SumYnet : s.SumYnet;
  f.wynet2 = bragg ? s.B_SumwYnetSQ : s.SumwYnetSQ;
  // The absolute value keeps the root in expected_r real. With 90 points and p = 100 this gives
  // 10, whereas write_block prints the signed difference, -10.
  f.np = std::fabs(static_cast<float>(f.count - p));
  f.n_sigma = bragg ? s.B_N_Sigma : s.N_Sigma;
  f.rp_conv = bragg ? s.B_Rp_Conv : s.Rp_Conv;
  f.rwp_conv = bragg ? s.B_Rwp_Conv : s.Rwp_Conv;
  // Only these two conventional values are formed here; the conventional Rp and Rwp come ready
  // from the record.
  f.rexp_conv = expected_r(f.np, f.wynet2);
  f.chi2_conv = chi2_of(f.rwp_conv, f.rexp_conv);
  return f;
}

std::string r_factors_line(const Factor_Set& f, int n) {
  return vx::rt::sformat("(a,2g10.3,a,g10.3,a,f8.4,a,i3)", " => R-Factors: ", f.rp, f.rwp, " Chi2:", f.chi2,
                         " DW-Stat.:", f.dw, "   Patt#:", n);
}

// The blanks bring the expected R under Rwp and the expected Durbin-Watson value under the
// observed one of r_factors_line, each to within a column. A change of width in one line needs the
// same change in the other.
std::string expected_line(const Factor_Set& f) {
  return vx::rt::sformat("(a,g10.3,26x,f8.4)", " => Expected :          ", f.rexp, f.dw_exp);
}

// all_points marks the first of the two sets: it alone goes to the screen and carries the cycle
// line in the summary. The screen lines do not depend on the listing or summary flags.
void write_block(const Factor_Set& f, int n, std::string_view header, bool listing, bool summary, int cycle,
                 bool all_points, int p) {
  if (listing) {
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write(Listing_Unit, "(a,i3)", header, n);
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write_line(Listing_Unit, r_factors_line(f, n));
    vx::rt::write_line(Listing_Unit, expected_line(f));
    vx::rt::write(Listing_Unit, "(a,g10.3,a,g11.4)", " => Deviance :", f.deviance, "     Dev*: ", f.dev_star);
    // A residual of 400 over 100 points gives 2; a set without points gives 0 instead of a
    // division by zero.
    vx::rt::write(Listing_Unit, "(a,g9.2,a)", " => GoF-index:", sqrt_ratio(f.residual, static_cast<float>(f.count)),
                  "     Sqrt(Residual/N)");
  }
  if (all_points) {
    screen(r_factors_line(f, n));
    screen(expected_line(f));
  }
  if (summary) {
    vx::rt::write_line(Summary_Unit, "");
    vx::rt::write(Summary_Unit, "(a,i3)", header, n);
    vx::rt::write_line(Summary_Unit, "");
    if (all_points)
      vx::rt::write(Summary_Unit, "(a," + vx::rt::widened_int_edit(3, cycle) + ",a," + vx::rt::widened_int_edit(3, RD::Run.NCY) + ")", "  => Cycle:", cycle,
                    " => MaxCycle:", RD::Run.NCY);
  }
  // Signed, unlike np, so a pattern with fewer points than its share of parameters shows a
  // negative number.
  const int dof = f.count - p;
  const std::string degrees = "(a," + vx::rt::widened_int_edit(5, dof) + ")";
  if (listing) vx::rt::write(Listing_Unit, degrees, " => N-P+C: ", dof);
  if (summary) vx::rt::write(Summary_Unit, degrees, " => N-P+C: ", dof);
  if (listing) {
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write_line(Listing_Unit, " =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition");
    // The condition number is not indexed by pattern, so both sets of a pattern print the same
    // one.
    vx::rt::write(Listing_Unit, "(1x,6g14.4)", f.ydif, f.yobs, f.ycal, f.wyobs2, f.residual,
                  Vardex_Normal_Equations::Condition_Number);
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write_line(Listing_Unit, "");
    vx::rt::write(Listing_Unit, "(a,3g10.3,g11.4)", " => Conventional Rietveld Rp,Rwp,Re and Chi2: ", f.rp_conv, f.rwp_conv,
                  f.rexp_conv, f.chi2_conv);
    vx::rt::write_line(Listing_Unit, " => (Values obtained using Ynet, but true sigma(y))");
    vx::rt::write(Listing_Unit, "(a,2g14.4)", " =>  SumYnet, Sum(w Ynet**2): ", f.ynet, f.wynet2);
    vx::rt::write_line(Listing_Unit, "");
  }
}

// Called only when the summary is requested; its N-sigma line goes to the listing as well.
void write_summary(const Factor_Set& f, int n, const vx::rt::Text<4>& method, int p, bool bragg) {
  vx::rt::write(Summary_Unit, "(a,i3,/,a,g10.3,a,g10.3,a,f8.2,a,g10.3,a,a,a)",
                " =>  R-factors (not corrected for background) for Pattern:", n, " => Rp:", f.rp, " Rwp:", f.rwp,
                " Rexp:", f.rexp, " Chi2:", f.chi2, "  ", method.view(), " refinement");
  vx::rt::write(Summary_Unit, "(a,i3,/,a,g10.3,a,g10.3,a,f8.2,a,g10.3)", " => Conventional Rietveld R-factors for Pattern:", n,
                " => Rp:", f.rp_conv, " Rwp:", f.rwp_conv, " Rexp:", f.rexp_conv, " Chi2:", f.chi2_conv);
  vx::rt::write(Summary_Unit, "(a,g10.3,a,g11.4,/,a,f9.4,a,f10.4)", " => Deviance: ", f.deviance, "     Dev*  : ", f.dev_star,
                " => DW-Stat.: ", f.dw, "     DW-exp: ", f.dw_exp);
  // Each record starts with a tag whose letter A or B separates all points from Bragg points: RFAR
  // and RFBR hold the plain factors, RFAC and RFBC the conventional ones with the degrees of
  // freedom, DEVA and DEVB the deviance and Durbin-Watson values. Programs reading the file depend
  // on these tags and the order of the fields.
  if (RD::Run.Rpa > 0) {
    const int dof = f.count - p;
    vx::rt::write(Rpa_Unit, "(a,4g11.4)", bragg ? "RFBR " : "RFAR ", f.rp, f.rwp, f.rexp, f.chi2);
    vx::rt::write(Rpa_Unit, "(a,4g11.4," + vx::rt::widened_int_edit(8, dof) + ")", bragg ? "RFBC " : "RFAC ", f.rp_conv, f.rwp_conv,
                  f.rexp_conv, f.chi2_conv, dof);
    vx::rt::write(Rpa_Unit, "(a,4g11.4)", bragg ? "DEVB " : "DEVA ", f.deviance, f.dev_star, f.dw, f.dw_exp);
  }
  const std::string sigma_format = bragg ? "(a,f12.3)" : "(a,f8.3)";
  vx::rt::write(Listing_Unit, sigma_format, " => N-sigma of the GoF: ", f.n_sigma);
  vx::rt::write(Summary_Unit, sigma_format, " => N-sigma of the GoF: ", f.n_sigma);
}

}  // namespace

// Works on a copy of the record and stores it whole at the end. The sums, Rp, Rwp and deviances
// must already be in it; a pattern number out of range changes nothing.
void Derive_Pattern_Factors(int n) {
  if (n < 1 || n > D::NPATT) return;
  PS::Pattern_Statistics_Record s = PS::Pattern_Statistics(n);
  const int p = shared_parameters();
  const float n_all = static_cast<float>(s.Points_Computed);
  const float n_b = static_cast<float>(s.Points_With_Reflections);
  const float np = std::fabs(static_cast<float>(s.Points_Computed - p));
  const float npb = std::fabs(static_cast<float>(s.Points_With_Reflections - p));

  s.Rexp = expected_r(np, s.SumwYobsSQ);
  s.B_Rexp = expected_r(npb, s.B_SumwYobsSQ);
  // A denominator of 0 yields 0 through ratio.
  s.Dev_Star = ratio(s.Deviance, s.Deviance_Corr + np);
  s.B_Dev_Star = ratio(s.B_Deviance, s.B_Deviance_Corr + npb);
  // Without degrees of freedom the expected Durbin-Watson value is undefined as a whole, not just its first term.
  s.DW_Expected = np != 0.0f ? 2.0f * ((n_all - 1.0f) / np - 3.0902f / std::sqrt(n_all + 2.0f)) : 0.0f;
  // With 98 Bragg points and p = 1, npb is 97 and the value is 2 * (97/97 - 3.0902/10), about
  // 1.382. Adding 2 under the root keeps that divisor above zero even for an empty set.
  s.B_DW_Expected = npb != 0.0f ? 2.0f * ((n_b - 1.0f) / npb - 3.0902f / std::sqrt(n_b + 2.0f)) : 0.0f;
  s.N_Minus_P = np;
  s.Nb_Minus_P = npb;
  // Needs the Rexp formed above, and N_Sigma below needs this result. For 1002 points, p = 2 and a
  // weighted sum of 100000, Rexp is 10; an Rwp of 12 then gives a chi-square of 1.44 and an
  // N-sigma of 0.44 * sqrt(500), about 9.84.
  s.Chi2 = chi2_of(s.Rwp, s.Rexp);
  s.B_Chi2 = chi2_of(s.B_Rwp, s.B_Rexp);
  // A chi-square that could not be formed has no distance from 1 either.
  s.N_Sigma = s.Rexp != 0.0f ? (s.Chi2 - 1.0f) * std::sqrt(np / 2.0f) : 0.0f;
  // The test is on B_Rexp rather than npb because B_Rexp is also 0 when the weighted sum is not
  // positive. Without it an undefined chi-square of 0 would show as a negative N-sigma.
  s.B_N_Sigma = s.B_Rexp != 0.0f ? (s.B_Chi2 - 1.0f) * std::sqrt(npb / 2.0f) : 0.0f;
  PS::Set_Reliability_Factors(n, s);
}

// With both flags off it still writes the screen lines and updates the two stored expected
// factors.
void Write_Reliability_Factors(int n, bool listing, bool summary, int cycle,
                               const vx::rt::FVec<vx::rt::Text<4>, D::NPATT>& fit_method_text) {
  if (n < 1 || n > D::NPATT) return;
  const PS::Pattern_Statistics_Record& s = PS::Pattern_Statistics(n);
  const int p = shared_parameters();

  // All non-excluded points.
  const Factor_Set a = factor_set(s, false, p);
  // Kept apart from the statistics record, which is only read here.
  V.Conventional_Rexp(n) = a.rexp_conv;
  write_block(a, n, " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:", listing, summary, cycle,
              true, p);
  FE::Write_Message(" Conventional Rietveld R-factors for Pattern:", n, 0.0f, 1);
  screen(vx::rt::sformat("(a,g10.3,a,g10.3,a,f8.2,a,g10.3)", " => Rp:", a.rp_conv, " Rwp:", a.rwp_conv, " Rexp:",
                         a.rexp_conv, "                        Chi2:", a.chi2_conv));
  if (summary) write_summary(a, n, fit_method_text(n), p, false);

  // Points with Bragg contributions.
  const Factor_Set b = factor_set(s, true, p);
  // Stored even when nothing of the Bragg set is printed, so both values belong to the same call.
  V.Conventional_Rexp_Bragg(n) = b.rexp_conv;
  write_block(b, n, " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:", listing, summary,
              cycle, false, p);
  if (summary) write_summary(b, n, fit_method_text(n), p, true);
}

}  // namespace Vardex_Reliability_Factors
