/*
 * Writes the profile of pattern n to a .pl1 file and its reflection markers to a .pl2 file, when
 * the pattern's Prf is 4, 5 or 6. The profile comes from the caller's columns where they hold the
 * row, otherwise from the shared arrays, and is worked on in local copies. Prf 4 gives
 * list-directed lines with zeros in the excluded regions, while 5 and 6 give fixed columns with
 * the difference and background shifted down. Both files are staged and committed together at the
 * end.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Result_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/orvl_math_general.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Result_Files {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace MG = orvl_math_general;
using Vardex_Constants::Deg_Per_Rad_6_F;

// Cuts toward zero, so -3.7 gives -3; the clamp comes before the cast because a float beyond the
// int range has no defined conversion.
int trunc_int(float v) { return static_cast<int>(std::clamp(std::trunc(v), -2.0e9f, 2.0e9f)); }

// The point of an excluded-region limit, inside the pattern.
int limit_point(const RD::Pattern_Record& pat, const vx::rt::Vec<float>& x, int npts, float limit) {
  int i = 0;
  if (pat.Step_Constant == 1) {
    // Nearest point, counted from 1: with Thmin 10, Step 0.05 and a limit of 10.12 this is 2.4 +
    // 1.5 = 3.9, cut to point 3 at 10.10.
    const float r = (limit - pat.Thmin) / pat.Step + 1.5f;
    // A zero step makes r infinite or NaN; point 1 is taken then.
    i = std::isfinite(r) ? trunc_int(r) : 1;
  } else {
    i = MG::locate_r(x, npts, limit);
  }
  // A limit outside the pattern falls on its first or last point. The upper bound is held at 1 or
  // more, since clamp needs ordered bounds even when npts is 0.
  return std::clamp(i, 1, std::max(npts, 1));
}
}  // namespace

bool Write_Pl_Files(int n, int nref, float ymin, float ymax, const Vardex_Profile_File::Profile_Columns* cols) {
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const int prf = pat.Prf;
  if (prf < 4 || prf > 6) return true;
  // Written as a negated comparison so that a NaN range is skipped along with an empty one;
  // skipping counts as success.
  if (prf == 4 && !(ymax - ymin > 0.0f)) return true;
  const int npts = std::clamp(pat.NPTS, 0, std::min({D::TXV.extent(1), D::Y.extent(1), D::YC.extent(1)}));
  nref = std::clamp(nref, 0, std::min(D::IREFS.extent(1), D::REFS.extent(1)));
  const int nex = std::clamp(pat.Nex, 0, D::IEXCL);
  // The pattern number enters the name only when there are several patterns: job abc gives abc.pl1
  // alone, but abc_2.pl1 for the second of two.
  const std::string base = vx::rt::trim(FE::Job_Code.view()) + (RD::Pattern_Count() == 1 ? std::string() : std::string("_").append(std::to_string(n)));
  Staged_File pl1(base + ".pl1", false), pl2(base + ".pl2", false);

  // The observed and calculated profile, zero inside the excluded regions for the list variant; the run's own
  // profile is left as it is for the files written after these.
  std::vector<float> y(static_cast<size_t>(npts) + 1), yc(y.size()), scale(y.size(), 1.0f);
  for (int i = 1; i <= npts; ++i) {
    const size_t r = static_cast<size_t>(i - 1);
    // The columns count from 0 and the arrays from 1. A row is taken from the columns only if all
    // three hold it, so Y, YC and Scale never come from different sources.
    const bool raw = cols != nullptr && r < cols->Y.size() && r < cols->YC.size() && r < cols->Scale.size();
    y[static_cast<size_t>(i)] = raw ? cols->Y[r] : D::Y(i, n);
    yc[static_cast<size_t>(i)] = raw ? cols->YC[r] : D::YC(i, n);
    if (raw) scale[static_cast<size_t>(i)] = cols->Scale[r];
  }
  auto excluded_point = [&](float x) {
    for (int r = 1; r <= nex; ++r)
      if (pat.Excl_Low(r) <= x && x <= pat.Excl_High(r)) return true;
    return false;
  };
  auto position = [&](int J) { return Vardex_Reflections::Peak_Position(n, J); };

  if (prf == 4) {
    vx::rt::Vec<float> x;
    // With a constant step limit_point works from Thmin and Step, so the abscissae are copied only
    // for the search.
    if (pat.Step_Constant != 1 && npts > 0) {
      x = vx::rt::Vec<float>(npts);
      for (int i = 1; i <= npts; ++i) x(i) = D::TXV(i, n);
    }
    for (int r = 1; r <= nex && npts > 0; ++r) {
      const int i1 = limit_point(pat, x, npts, pat.Excl_Low(r)), i2 = limit_point(pat, x, npts, pat.Excl_High(r));
      for (int i = i1; i <= i2; ++i) y[static_cast<size_t>(i)] = yc[static_cast<size_t>(i)] = 0.0f;
    }
    for (int i = 1; i <= npts; ++i) {
      const float xi = D::TXV(i, n), yo = y[static_cast<size_t>(i)], ycal = yc[static_cast<size_t>(i)];
      pl1.Line(vx::rt::write_list_text(xi, yo, ycal, yo - ycal));
      for (int r = 1; r <= nex; ++r) {
        const float low = pat.Excl_Low(r), high = pat.Excl_High(r);
        // Positions are compared in whole tenths, so each point sharing the tenth of an edge adds
        // a zero line just outside the region, one step beyond its limit.
        if (trunc_int(10.0f * (low - pat.Step)) == trunc_int(10.0f * xi))
          pl1.Line(vx::rt::write_list_text(low - pat.Step, 0.0f, 0.0f, 0.0f));
        else if (trunc_int(10.0f * xi) == trunc_int(10.0f * high))
          pl1.Line(vx::rt::write_list_text(high + pat.Step, 0.0f, 0.0f, 0.0f));
      }
    }
    for (int J = 1; J <= nref; ++J) {
      const int p10 = trunc_int(10.0f * D::REFS(J, 2, n));
      bool inside = false;
      // Both comparisons are strict: a reflection in the same tenth as a limit keeps its marker.
      for (int r = 1; r <= nex && !inside; ++r)
        inside = trunc_int(10.0f * pat.Excl_Low(r)) < p10 && p10 < trunc_int(10.0f * pat.Excl_High(r));
      if (inside) continue;
      pl2.Line(vx::rt::write_list_text(position(J), 10 - D::IREFS(J, n) / 140000000, 0.8f));
    }
  } else {
    const int G = trunc_int(ymax / 16.0f);
    for (int i = 1; i <= npts; ++i) {
      const float xi = D::TXV(i, n), yo = y[static_cast<size_t>(i)], ycal = yc[static_cast<size_t>(i)];
      const float bk = Vardex_Profile_Calculation::Background_Value(i, n) * scale[static_cast<size_t>(i)];
      const bool out = excluded_point(xi);
      if (prf == 5) {
        // Only the difference is zeroed in an excluded region; the observed and calculated values
        // are written as they are.
        const int diff = out ? 0 : trunc_int(yo - ycal);
        pl1.Line(vx::rt::sformat("(F14.4,4(1X,I8))", xi, trunc_int(yo), trunc_int(ycal), diff - trunc_int(ymax / 4.0f),
                                 trunc_int(bk) - trunc_int(ymin / 4.0f)));
      } else {
        const float diff = out ? 0.0f : yo - ycal;
        pl1.Line(vx::rt::sformat("(5F14.4)", xi, yo, ycal, diff - ymax / 4.0f, bk - ymin / 4.0f));
      }
    }
    for (int J = 1; J <= nref; ++J) {
      const Vardex_Reflections::Reflection_Code rc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(J, n));
      // Each phase has its own row, one sixteenth of ymax apart. Prf 5 cuts the step first and Prf
      // 6 the product: with ymax 1000, phase 3 lies at 62 - 186 = -124 for Prf 5 and at -125 for
      // Prf 6.
      const int level = prf == 5 ? G - rc.phase * G : trunc_int(static_cast<float>(rc.phase - 1) * (-ymax / 16.0f));
      pl2.Line(vx::rt::sformat("(F14.4,I8,A,3I3,A,I3)", position(J), level, " (", rc.h, rc.k, rc.l, ") ", D::IHKL(J, n)));
    }
  }
  const bool ok = pl1.Commit();
  // The second commit stands before the && so that it runs even when the first failed.
  return pl2.Commit() && ok;
}

}  // namespace Vardex_Result_Files
