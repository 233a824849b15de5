// The reflection list of a phase in a pattern, as the set-up has it, in the listing when the pattern's Ls1 is 1.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup_internal.hpp"

namespace Vardex_Setup::detail {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
using Vardex_Constants::Listing_Unit;
constexpr int Heads_Every = 60;

const char* head_text(bool tch, bool vectors) {
  if (tch)
    return vectors ? "1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL       HwG     ETA "
                   : "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ";
  return vectors ? "(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    d-spacing      "
                   "TOF_alpha      TOF_Beta"
                 : "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha"
                   "      TOF_Beta";
}

// d of the reflection from the phase's cell in the pattern: at this stage the list's fourth column still holds
// the generation's own value, not the spacing the head names.
float d_spacing(const RD::Phase_Pattern_Record& pp, int h, int k, int l) {
  const double rad = Vardex_Constants::Rad_Per_Deg;
  const double a = pp.Cell(1), b = pp.Cell(2), c = pp.Cell(3);
  const double ca = std::cos(static_cast<double>(pp.Cell(4)) * rad), cb = std::cos(static_cast<double>(pp.Cell(5)) * rad),
               cg = std::cos(static_cast<double>(pp.Cell(6)) * rad);
  const double g[3][3] = {{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  if (!(det > 0.0)) return 0.0f;
  // The reciprocal metric is the inverse of the direct one (the adjugate over the determinant).
  const double x[3] = {static_cast<double>(h), static_cast<double>(k), static_cast<double>(l)};
  double q = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const double cof = g[j1][i1] * g[j2][i2] - g[j1][i2] * g[j2][i1];
      q += x[i] * x[j] * cof / det;
    }
  return q > 0.0 ? static_cast<float>(1.0 / std::sqrt(q)) : 0.0f;
}

}  // namespace

void List_Setup_Reflections(int phase, int pattern) {
  if (RD::Pattern(pattern).Ls1 != 1) return;
  int last = 0;
  for (int k = 1; k <= phase; ++k) last += RD::Phase_Pattern(k, pattern).N_Refl;
  const int first = last - RD::Phase_Pattern(phase, pattern).N_Refl + 1;
  if (!D::IREFS.allocated() || !D::REFS.allocated() || !D::MLT.allocated()) return;
  last = std::min(last, D::IREFS.extent(1));
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const bool tch = pp.Npr == 7;
  const bool vectors = RD::Phase(phase).Nvk != 0;
  // The numbers are those of the pattern's list, so a later phase's heads fall where that numbering reaches
  // 1, 61, 121 ...
  for (int i = std::max(first, 1); i <= last; ++i) {
    if ((i - 1) % Heads_Every == 0) {
      vx::rt::write(Listing_Unit, "(a)", head_text(tch, vectors));
      vx::rt::write(Listing_Unit, "(a)", "");
    }
    const auto c = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(i, pattern));
    const int m = D::MLT(i, pattern), ivk = D::IHKL(i, pattern);
    auto r = [&](int j) { return D::REFS(i, j, pattern); };
    if (tch && vectors)
      vx::rt::write(Listing_Unit, "(1X,2I4,3X,3I4,I5,I6,2F12.3,F14.4,3F8.3)", i, c.wavelength, c.h, c.k, c.l, ivk, m,
                    r(1), r(2), r(3), D::HALFL(i, pattern), D::HALFG(i, pattern), D::GAM(i, pattern));
    else if (tch)
      vx::rt::write(Listing_Unit, "(1X,2I4,3X,3I4,I6,2F12.3,F14.4,3F8.3)", i, c.wavelength, c.h, c.k, c.l, m, r(1),
                    r(2), r(3), D::HALFL(i, pattern), D::HALFG(i, pattern), D::GAM(i, pattern));
    else if (vectors)
      vx::rt::write(Listing_Unit, "(1X,2I4,3X,3I4,I6,I5,2F12.3,4F14.4)", i, c.wavelength, c.h, c.k, c.l, ivk, m, r(1),
                    r(2), r(3), d_spacing(pp, c.h, c.k, c.l), r(5), r(6));
    else
      vx::rt::write(Listing_Unit, "(1X,2I4,3X,3I4,I6,2F12.3,4F14.4)", i, c.wavelength, c.h, c.k, c.l, m, r(1), r(2),
                    r(3), d_spacing(pp, c.h, c.k, c.l), r(5), r(6));
  }
}

}  // namespace Vardex_Setup::detail
