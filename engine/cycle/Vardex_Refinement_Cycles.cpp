/*
 * Runs the calculation cycles over the patterns in use. Refine_Cycles first fixes the titles and
 * background flags, then in each cycle clears the normal equations, orders the reflections per
 * point, evaluates the analytic backgrounds and hands each pattern to Point_Loop. That order
 * matters, because Point_Loop takes the reflection range of a point from KR and adds to counters
 * zeroed just before it. Warnings about negative widths pass from the counts of a sweep through
 * Negative_Fwhm_Warned to the closing messages in end_steps.
 */
#include "cycle/Vardex_Refinement_Cycles.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cycle/Vardex_Cycle_Background.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "driver/Vardex_Front_End.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Refinement_Cycles {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace PS = Vardex_Pattern_Statistics;

bool in_use(int p) { return RD::Run.Refine_Pattern(p) != 0; }

// Right-aligned in three characters, with asterisks when the number does not fit: 7 gives two
// blanks and a 7, while 1000 and -100 both give three asterisks.
std::string i3(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%3d", v);
  std::string s(b);
  return s.size() > 3 ? std::string("***") : s;
}

// A point list with at least one refined height: only then do its derivatives reach the normal equations.
bool interpolated_refined(const RD::Pattern_Record& rec) {
  // One point or none leaves nothing to interpolate between; set_pattern_flags gives those values
  // of Nba their own meaning.
  if (rec.Nba < 2) return false;
  const int nb = std::min(rec.Nba, D::IBACP);
  // The codes of the heights start at global parameter 14, so Nba = 3 tests 14, 15 and 16. The
  // second bound keeps a long list from running past the global parameters.
  for (int k = 1; k <= nb && 13 + k <= D::NGL; ++k)
    if (rec.Glb_Num(13 + k) > 0) return true;
  return false;
}

// The file and analytic flags exclude each other: with Nba = 1 a sign of +1 means a file and -1 an
// analytic form. A point list without a refined height, such as Nba = 6, sets none of the three
// background flags, so Refine_Cycles evaluates no background for it and Point_Loop passes over its
// points without reflections.
void set_pattern_flags(int p) {
  const RD::Pattern_Record& rec = RD::Pattern(p);
  const bool interp = interpolated_refined(rec);
  const int nba = rec.Nba;
  const bool file = nba == 1 && rec.Nba_Sign == 1;
  const bool analytic = nba == 0 || (rec.Nba_Sign == -1 && (nba == 1 || nba == 3 || nba == 4 || nba == 5)) || interp;
  PC::Bkg_Interpolated(p) = interp ? RD::L_True : RD::L_False;
  PC::Bkg_Refined(p) = analytic ? RD::L_True : RD::L_False;
  PC::Bkg_From_Pattern(p) = file ? RD::L_True : RD::L_False;
  const bool disp = rec.Job == 1 || rec.Job == 3 || rec.Ilo == 3 || rec.Ilo == -2;
  PC::Disp_Form_Flag(p) = disp ? RD::L_True : RD::L_False;
}

void end_steps() {
  const RD::Pattern_Record& p1 = RD::Pattern(1);
  if (std::abs(p1.Ls2) == 4 && std::abs(p1.Job) >= 2 && RD::Run.Cry != 4) {
    // YC holds the peaks without the background, so BK is added for the full curve. This
    // overwrites the observed values of pattern 1.
    for (int i = 1; i <= p1.NPTS; ++i) D::Y(i, 1) = D::YC(i, 1) + D::BK(i, 1);
    int one = 1;
    FE::Show_Progress(one);
  }
  // Cleared once at the start of Refine_Cycles and not between cycles, so a warning from an
  // earlier cycle is still reported here.
  if (Negative_Fwhm_Warned) {
    FE::Write_Line("Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    FE::Write_Line("Check the FWHM in the list of reflections given in the OUT file ...");
    FE::Write_Line("Restart, eventually, with new values of half-width parameters ...");
  }
  FE::Write_Line("Normal end, final calculations and writing...");
}

}  // namespace

// Walks the points in ascending order and calculates each reflection once, just before the first
// point whose range reaches it. KR must already be filled for the pattern.
void Point_Loop(int p, bool analytic_background, int& neg_gauss, int& neg_lorentz) {
  const int npts = RD::Pattern(p).NPTS;
  PS::Pattern_Statistics_Record& st = PS::Pattern_Statistics(p);
  PC::Bkg_Interval(p) = 0;
  PC::Bkg_Last_Point(p) = 0;
  // Excluded points are skipped below, so this clearing is what leaves them at 0 rather than at an
  // old value.
  for (int i = 1; i <= npts; ++i) D::YC(i, p) = 0.0f;
  int next = 1;
  for (int i = 1; i <= npts; ++i) {
    const VO::KR_Code code = D::KR(i, p);
    // An excluded point leaves before the counters and so enters neither of them.
    if (code == D::MaxREFLX) continue;
    const int first = VO::First_Refl(code, D::MaxREFLX), last = VO::Last_Refl(code, D::MaxREFLX);
    ++st.Points_Computed;
    st.Point_First_Reflection = first;
    st.Point_Last_Reflection = last;
    PC::First_Refl_Of_Point(p) = first;
    PC::Last_Refl_Of_Point(p) = last;
    const float x = D::TXV(i, p);
    // Without reflections only an analytic background gives the point something to calculate. It
    // still counts in Points_Computed, but not in Points_With_Reflections.
    if (first == 0 || last == 0) {
      if (analytic_background) PC::Calc_Yi_Cw(i, p, x);
      continue;
    }
    ++st.Points_With_Reflections;
    // next is the lowest reflection not yet calculated. If the first point reaches 3 to 5,
    // reflections 1 to 5 are calculated; a following point reaching 4 to 7 then adds only 6 and 7.
    if (last >= next) {
      for (int k = next; k <= last; ++k) PC::Reflections_Cw(k, p, neg_gauss, neg_lorentz);
      next = last + 1;
    }
    PC::Calc_Yi_Cw(i, p, x);
  }
}

void Refine_Cycles(int& interrupted, int count) {
  (void)interrupted;  // the ways of giving up the run come with the solution of the cycles
  RD::Run_Record& run = RD::Run;
  const int npatt = std::min(run.NPATT, D::NPATT);
  Negative_Fwhm_Warned = false;

  Title_Lines(0) = "Control file *.pcr: " + FE::Job_Code.trimmed();
  for (int p = 1; p <= npatt; ++p)
    if (in_use(p))
      Title_Lines(p) = "Pattern: " + i3(p) + "  " +
                           (p <= FE::NPATT_FILES ? FE::Data_File_Name(p).trimmed() : std::string());
  for (int p = 1; p <= npatt; ++p)
    if (in_use(p)) set_pattern_flags(p);

  bool integrated = false;
  for (int p = 1; p <= npatt; ++p)
    if (in_use(p) && RD::Pattern(p).Int != 0) integrated = true;

  for (int c = 1; run.NCY >= 1; ++c) {
    Cycle_Counter = c;
    FE::Write_Line("   ");
    FE::Write_Message(" ===================>>> CYCLE:", c, 0.0f, 1);
    FE::Write_Line("   ");
    FE::Write_Line(Title_Lines(0).trimmed());
    for (int p = 1; p <= npatt; ++p)
      if (in_use(p)) FE::Write_Line(Title_Lines(p).trimmed());
    // Bounded by the arrays as well as by count, so the clearing cannot run past their extents.
    const int n = std::min({count, D::VX.size(), D::RJAC.rows(), D::RJAC.cols()});
    for (int j = 1; j <= n; ++j) {
      D::VX(j) = 0.0f;
      for (int i = 1; i <= n; ++i) D::RJAC(i, j) = 0.0f;
    }

    if (run.Cry == 0) {
      PC::Install_Background_Hook();
      // The first cycle orders the reflections in any case; later ones repeat it only for Ias = 1
      // and otherwise reuse the ranges left in KR.
      for (int p = 1; p <= npatt; ++p)
        if (in_use(p) && RD::Pattern(p).Int == 0 && (run.Ias == 1 || c == 1))
          VO::Order_Reflections_Per_Point(p, RD::Pattern(p).NPTS);
      for (int p = 1; p <= npatt; ++p) {
        if (!in_use(p) || RD::Pattern(p).Int != 0) continue;
        // Point_Loop only increments these counters, so without the reset they would grow from
        // cycle to cycle.
        PS::Pattern_Statistics(p).Points_Computed = 0;
        PS::Pattern_Statistics(p).Points_With_Reflections = 0;
        if (RD::is_true(PC::Bkg_Refined(p))) Vardex_Cycle_Background::Evaluate_Background(p);
      }
      FE::Write_Line("Calculation of Yi for all points + Normal Matrix & Vector...");
      for (int p = 1; p <= npatt; ++p) {
        if (!in_use(p) || RD::Pattern(p).Int != 0) continue;
        FE::Write_Message("Calculation for pattern:", p, 0.0f, 1);
        int neg_gauss = 0, neg_lorentz = 0;
        const int uni = RD::Pattern(p).Uni;
        if (uni == 1) FE::Stop_Not_Available("the time-of-flight profiles");
        if (uni == 2) FE::Stop_Not_Available("the energy-dispersive profiles");
        // Every calculation mode runs through the general pair until a mode's own routines land.
        if (uni == 0) Point_Loop(p, RD::is_true(PC::Bkg_Refined(p)), neg_gauss, neg_lorentz);
        if (neg_gauss != 0) {
          FE::Write_Message(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", p, 0.0f, 1);
          FE::Write_Line(" The program continue ... but check FWHM parameters next run!");
          Negative_Fwhm_Warned = true;
        }
        if (neg_lorentz != 0) {
          FE::Write_Message(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", p, 0.0f, 1);
          FE::Write_Line(" The program continue ... but check FWHM parameters next run!");
          Negative_Fwhm_Warned = true;
        }
      }
    }
    if (integrated) FE::Stop_Not_Available("the integrated-intensity sets in the cycles");

    const int job = RD::Pattern(1).Job;
    // Values such as 2, 3 and -4 leave here after one sweep, while 0, 1, -1 and 4 go on to the
    // statistics.
    if (std::abs(job) > 1 && job != 4) break;  // calculation only

    if (count > 0) FE::Write_Line(" Solving L.S. equations...");
    float chi2 = 0.0f;
    Weighted_Chi2_Sum = 0.0f;
    if (run.Cry == 0) {
      for (int p = 1; p <= npatt; ++p) {
        if (!in_use(p) || RD::Pattern(p).Int != 0) continue;
        PS::Compute_Pattern_Statistics(p, c, 0);
        const float w = run.W_PAT(p) * PS::Pattern_Chi2_Sum(p);
        Weighted_Chi2_Sum += w;
        const int dof = PS::Pattern_Statistics(p).Points_With_Reflections - count / D::NPATT;
        // No degree of freedom left: the pattern's weighted sum stands alone rather than dividing by zero.
        chi2 += dof > 0 ? w / static_cast<float>(dof) : w;
      }
    }
    Chi2_Current = chi2;
    // Only the first cycle may set the starting value, and only if none is held yet; anything
    // below 1.0e-4 counts as not set.
    if (c == 1 && Chi2_Initial < 1.0e-4f) Chi2_Initial = chi2;
    FE::Stop_Not_Available("the least-squares solution of the refinement cycles");
  }
  end_steps();
}

}  // namespace Vardex_Refinement_Cycles
