/*
 * Formats the restraint part of a refinement cycle's report and writes it to the listing unit, the
 * summary unit or both, as two flags ask. Targets come from the run data, while calculated values
 * and sums come from the soft and linear restraint modules, so those must already hold the cycle's
 * results. The caller passes the cycle's Chi2 and weighted sum, which put the restraint sums on
 * the same footing as the pattern's sum. Distances, angles and moments share one summary writer
 * fed by a table of texts; linear restraints have a writer of their own, because their sum arrives
 * in another form.
 */
#include "update/Vardex_Restraint_Reports.hpp"

#include <algorithm>
#include <string>

#include "constants/Vardex_Constants.hpp"
#include "cycle/Vardex_Linear_Restraints.hpp"
#include "cycle/Vardex_Soft_Restraints.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Restraint_Reports {

namespace {
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;
constexpr const char* Chi2_Text = " => Global user-weigthed Chi2 (Bragg contrib.): ";

namespace D = Vardex_Dimensions;
namespace RD = Vardex_Run_Data;
namespace LR = Vardex_Linear_Restraints;
namespace SR = Vardex_Soft_Restraints;

// The value of parameter q before this cycle's shift; 0 for a number the arrays do not hold.
float value_before_shift(int q) {
  // The two arrays are tested against their own bounds, so a parameter that VALX holds and DVX
  // does not counts as unshifted. With VALX(q) = 1.25 and DVX(q) = 0.05 the result is 1.20.
  if (q < D::VALX.lbound() || q > D::VALX.ubound()) return 0.0f;
  const float shift = q >= D::DVX.lbound() && q <= D::DVX.ubound() ? D::DVX(q) : 0.0f;
  return D::VALX(q) - shift;
}

// "    - Equation# j -> a*p+a*p+... = Vcal        Obs: Vobs": ten terms take 275 characters, so the line is
// built in a text that grows with it.
std::string equation_line(int j, const RD::Linear_Restraint& r, float vcal) {
  std::string eq = vx::rt::sformat("(a,i2,a)", "    - Equation#", j, " -> ");
  // At most ten terms are read whatever N_Coeff holds, and a negative count gives none.
  const int terms = std::clamp(r.N_Coeff, 0, 10);
  for (int k = 1; k <= terms; ++k)
    eq += vx::rt::sformat("(f10.5,a,f10.5,a)", r.Coeff(k), "*", value_before_shift(r.Param(k)), "+");
  // The closing text starts on the last non-blank character: the trailing "+" gives way to " = ".
  eq.resize(static_cast<size_t>(std::max(0, vx::rt::len_trim(eq) - 1)));
  eq += vx::rt::sformat("(a,f10.5,a,f10.5)", " = ", vcal, "        Obs:", r.Value);
  return vx::rt::trim(eq);
}

void write_linear_summary(int unit, int nli, float chi2, float lr, float s2) {
  // lr already carries the factor Chi2, so it is divided out again to print the plain weighted
  // mean: lr = 12 with 3 restraints and Chi2 = 2 gives 2. A zero Chi2 or S2 prints 0 instead of a
  // division by zero.
  const float mean = chi2 != 0.0f ? lr / static_cast<float>(nli) / chi2 : 0.0f;
  const float ratio = s2 != 0.0f ? lr / s2 : 0.0f;
  vx::rt::write(unit, "(/,a,/,a,i3,a,g12.3,4x,a,f12.5,/,a,g12.3,/,a,g12.3)", " => Sum Restraints(linear):",
                "         Sum{W(Vobs-Vcal)**2}/", nli, " =", mean, " LR/S2 =", ratio,
                "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =", lr, "    S2=      Sum{w(yobs-ycal)**2} =", s2);
}
}  // namespace

namespace {

// The texts of one kind of soft restraint's summary block.
struct Summary_Texts {
  const char* title;
  const char* mean;
  const char* sm;
  const char* s2;
  const char* rms;
  const char* count_edit;  // I3 for distances and angles, I2 for moments
};

// Here the restraint sum arrives as a mean per restraint without Chi2, so it is multiplied up
// before it is compared with S2. SM = 1.5 with N = 4 and Chi2 = 2 gives 12, and against S2 = 240
// the ratio is 0.05.
void write_soft_summary(int unit, const Summary_Texts& t, const SR::Restraint_Summary& s, const Cycle_Chi2& cycle) {
  const float chi2 = cycle.Chi2;
  const float s2 = cycle.Weighted_Sum;
  const float sm = s.SM * chi2 * static_cast<float>(s.N);
  const float ratio = s2 != 0.0f ? sm / s2 : 0.0f;
  // The count's edit descriptor is spliced into both formats; with "i3" the second one becomes
  // "(a,i3,a,f10.4)".
  const std::string n = t.count_edit;
  vx::rt::write(unit, "(/,a,/,a," + n + ",a,g12.3,4x,a,f12.5,/,a,g12.3,/,a,g12.3)", t.title, t.mean, s.N, " =", s.SM,
                " SM/S2 =", ratio, t.sm, sm, t.s2, s2);
  vx::rt::write(unit, "(a," + n + ",a,f10.4)", t.rms, s.N, "}=", s.Rms);
}

// The mean text ends in "/" and the rms text leaves its brace open because the writer puts the
// count right after them and then closes with " =" or "}=". A new kind of restraint needs texts
// cut the same way.
constexpr Summary_Texts Distance_Texts{" => Restraints(dist):", "         Sum{W(Dobs-Dcal)**2}/",
                                       "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2} =",
                                       "   Rms=Sqrt{Sum[Dobs-Dcal]**2/", "i3"};
constexpr Summary_Texts Angle_Texts{" => Restraints(Angles):", "         Sum{W(Angobs-Angcal)**2}/",
                                    "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =",
                                    "    S2=      Sum{w(yobs-ycal)**2}     =", "   Rms=Sqrt{Sum[Angobs-Angcal]**2/", "i3"};
constexpr Summary_Texts Moment_Texts{" => Restraints(mag):", "         Sum{W(Mobs-Mcal)**2}/",
                                     "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", "    S2=     Sum{w(yobs-ycal)**2} =",
                                     "   Rms=Sqrt{Sum[Mobs-Mcal]**2/", "i2"};

void write_distances(int unit, int ph, const Cycle_Chi2& chi2) {
  const RD::Phase_Restraints& rs = RD::Restraints(ph);
  vx::rt::write(unit, "(/,a,/)", " => Distance  restraints:      Dobs     Dcalc  diff/sigma");
  const int count = std::min(RD::Phase(ph).Dis, D::NCONST);
  // The rows stop at the table size NCONST, even when the phase announces more restraints. The
  // last column is positive when the calculated distance is shorter than its target.
  for (int j = 1; j <= count; ++j) {
    const RD::Distance_Restraint& d = rs.Dist(j);
    const float calc = SR::Distance_Value(j, ph);
    vx::rt::write(unit, "(a,a6,a,a6,a,2f10.5,f12.5)", "    (", d.Label1.view(), " - ", d.Label2.view(), "):       ",
                  d.Dist, calc, (d.Dist - calc) / d.Sigma);
  }
  write_soft_summary(unit, Distance_Texts, SR::Distance_Summary(ph), chi2);
}

void write_angles(int unit, int ph, const Cycle_Chi2& chi2) {
  const RD::Phase_Restraints& rs = RD::Restraints(ph);
  vx::rt::write(unit, "(/,a,/)", " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ");
  const int count = std::min(RD::Phase(ph).Ang, D::NCONST);
  for (int j = 1; j <= count; ++j) {
    const RD::Angle_Restraint& a = rs.Angle(j);
    const float calc = SR::Angle_Value(j, ph);
    vx::rt::write(unit, "(3(a,a6),a,2f10.2,f12.5)", "    (", a.Label1.view(), " - ", a.Label2.view(), " - ",
                  a.Label3.view(), "):", a.Angle, calc, (a.Angle - calc) / a.Sigma);
  }
  write_soft_summary(unit, Angle_Texts, SR::Angle_Summary(ph), chi2);
}

}  // namespace

void Write_Restraint_Report(int ph, bool listing, bool summary, const Cycle_Chi2& chi2) {
  // The range test has to come before any access to the phase's record, and a phase number outside
  // 1 to NPHT writes nothing.
  if (ph < 1 || ph > D::NPHT) return;
  const RD::Phase_Record& phase = RD::Phase(ph);
  if (phase.Dis > 0) {
    if (listing) write_distances(Listing_Unit, ph, chi2);
    if (summary) write_distances(Summary_Unit, ph, chi2);
  }
  if (phase.Ang > 0) {
    if (listing) write_angles(Listing_Unit, ph, chi2);
    if (summary) write_angles(Summary_Unit, ph, chi2);
  }
}

void Write_Moment_Restraint_Report(int ph, bool listing, bool summary, const Cycle_Chi2& chi2) {
  // The tests run from left to right, so the phase record is read only for a number already known
  // to be in range.
  if (ph < 1 || ph > D::NPHT || RD::Phase(ph).Mom <= 0) return;
  if (listing) write_soft_summary(Listing_Unit, Moment_Texts, SR::Moment_Summary(ph), chi2);
  if (summary) write_soft_summary(Summary_Unit, Moment_Texts, SR::Moment_Summary(ph), chi2);
}

void Write_Linear_Restraint_Report(bool listing, bool summary, const Cycle_Chi2& cycle) {
  const RD::Run_Record& run = RD::Run;
  if (run.NLI <= 0) return;
  // Only the rows are limited to the N_LINC entries of the table; the summary below divides by the
  // full NLI.
  const int nli = std::min(run.NLI, D::N_LINC);
  if (listing) {
    vx::rt::write(Listing_Unit, "(/,/,a,/)", " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm");
    for (int j = 1; j <= nli; ++j) {
      const RD::Linear_Restraint& r = run.Linear_Restraints(j);
      const float vcal = LR::Linear_Restraint_Value(j);
      // A sigma of zero or less prints a difference of 0 rather than dividing by it.
      const float diff = r.Sigma > 0.0f ? (r.Value - vcal) / r.Sigma : 0.0f;
      vx::rt::write(Listing_Unit, "(a,a8,a,2f10.5,f12.5)", "    Indentifier: ", r.Identifier.view(), "      ", r.Value,
                    vcal, diff);
      vx::rt::write(Listing_Unit, "(a)", equation_line(j, r, vcal));
    }
  }
  const float chi2 = cycle.Chi2;
  const float lr = LR::Linear_Restraint_Sum;
  const float s2 = cycle.Weighted_Sum;
  // NLI is at least 1 here because of the early return, so the mean's division by the count is
  // defined.
  if (listing) write_linear_summary(Listing_Unit, run.NLI, chi2, lr, s2);
  if (summary) write_linear_summary(Summary_Unit, run.NLI, chi2, lr, s2);
}

void Write_Chi2_Lines(bool listing, bool summary, const Cycle_Chi2& cycle) {
  const float chi2 = cycle.Chi2;
  if (listing) vx::rt::write(Listing_Unit, "(/,a,g10.3)", Chi2_Text, chi2);
  if (summary) vx::rt::write(Summary_Unit, "(/,a,g10.3)", Chi2_Text, chi2);
  // The screen message goes out whatever the two flags say; they govern the files alone.
  Vardex_Front_End::Write_Message(Chi2_Text, 0, chi2, 2);
}

}  // namespace Vardex_Restraint_Reports
