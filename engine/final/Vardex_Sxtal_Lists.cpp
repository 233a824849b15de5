// Observed and calculated lists of the single-crystal sets.
#include "final/Vardex_Sxtal_Lists.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "constants/Vardex_Constants.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Sxtal_Files.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

// Gives the rest of the file one alias, V, for the module state. The code here keeps two things in
// it between calls: Max_Dif_Sig, the largest |Dif/sig| of a mode 0 pass, and Run_Factors, the last
// factors of each pattern and phase.
struct Vardex_Sxtal_Lists::Sxtal_Lists_Access {
  static constexpr Sxtal_Lists_Variables& Values = Sxtal_Lists_Store::Values;
};
namespace {
auto& V = Vardex_Sxtal_Lists::Sxtal_Lists_Access::Values;
}

namespace Vardex_Sxtal_Lists {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace SF = Vardex_Sxtal_Files;
namespace SI = Vardex_Sxtal_Intensities;

namespace {

using Vardex_Constants::Deg_Per_Rad_F;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Prf_Unit;
using Vardex_Constants::Summary_Unit;

constexpr int Flip_Unit = 10;
constexpr int Bad_Unit = 77;

// The flipping-ratio factors, one line each.
const std::string Flip_Factors_Layout =
    std::string("(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ',g11.4/' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/") +
    "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ',g11.4/" +
    "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ',g11.4/" +
    "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ',g11.4)";

const std::string Bad_Title = "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)";

// A zero denominator gives 0, so a set without observations reports zero factors instead of
// infinities or NaN.
float ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
// A negative numerator is clipped to 0 before the root, and a denominator that is zero or negative
// gives 0.
float root_ratio(float a, float b) { return b > 0.0f ? std::sqrt(std::max(a, 0.0f) / b) : 0.0f; }

}  // namespace

// Drops the stored factors and the Dif/sig maximum together, so Last_Factors falls back to its
// default record until the next Run_Sxtal_Obs_Calc.
void Reset_Sxtal_Lists_Variables() { V = Sxtal_Lists_Variables{}; }

// Turns the sums of one pass into percentages. In the arrays of Call_Sums index 0 is the whole
// set, 1 the fundamental reflections (ivk 0) and 2 the satellites. The unweighted denominators
// come from the stored statistics of the set, those of RF2w from the same pass as the numerators.
// With Abs_Diff[0] = 50 and Sum_Gobs = 1000, R1 is 5.
Factors Reliability_Factors(const Set_Record& set, const Call_Sums& s, bool with_vectors) {
  Factors f;
  // Flipping ratios get two more factors on the ratios themselves; their denominators are held at
  // 1 or more.
  if (set.Itypdata == 2) {
    f.RFlip = 100.0f * s.Abs_Diff[0] / std::max(1.0f, set.Sum_Flip);
    f.RFlipW = 100.0f * std::sqrt(s.W_Diff2[0] / std::max(1.0f, set.Sum_W_Flip2));
  }
  f.R1 = 100.0f * ratio(s.Abs_Diff[0], set.Sum_Gobs);
  f.RF = 100.0f * ratio(s.Root_Diff[0], set.Sum_Root_Gobs);
  // 100 observations and 12 parameters leave 88. With 12 observations or fewer the result is below
  // 1: the flag is raised and Chi2 is divided by 1.
  const int dof = set.Nobserv - set.Phase_Param_Count;
  f.Few_Observations = dof < 1;
  f.Chi2 = s.W_Diff2[0] / static_cast<float>(std::max(1, dof));
  // For flipping ratios W_Obs2 was summed over (ratio - 1)^2, which is why this value is printed
  // there as R(1-Flip)W.
  f.RF2w = 100.0f * root_ratio(s.W_Diff2[0], s.W_Obs2[0]);
  if (with_vectors) {
    // A class whose sum of root intensities does not exceed 1 counts as absent, and its factors
    // keep their defaults.
    if (set.Sum_Root_Gobs_Fund > 1.0f) {
      f.RF2w_Fund = 100.0f * root_ratio(s.W_Diff2[1], s.W_Obs2[1]);
      f.RF2_Fund = 100.0f * ratio(s.Abs_Diff[1], set.Sum_Gobs_Fund);
      f.RF_Fund = 100.0f * ratio(s.Root_Diff[1], set.Sum_Root_Gobs_Fund);
    }
    if (set.Sum_Root_Gobs_Sat > 1.0f) {
      f.RF_Sat = 100.0f * ratio(s.Root_Diff[2], set.Sum_Root_Gobs_Sat);
      f.RF2_Sat = 100.0f * ratio(s.Abs_Diff[2], set.Sum_Gobs_Sat);
      f.RF2w_Sat = 100.0f * root_ratio(s.W_Diff2[2], s.W_Obs2[2]);
    }
  }
  return f;
}

float Fourier_Sigma(float fo, float gobs, float sigma) {
  const float propagated = gobs > 0.0f ? fo * sigma / (2.0f * gobs) : 0.0f;
  return std::max(0.001f * fo, propagated);
}

// Formats one reflection in the layout chosen by |fou|; the sign plays no part here. phi is in
// degrees, and a number outside 1 to 6 yields an empty string.
std::string Fourier_Line(int fou, int h, int k, int l, float a, float b, float fc, float phi, float fo, float sigf,
                         float s, std::string_view mark) {
  // The five-character mark becomes a nine-character field, used by layouts 4, 5 and 6.
  const std::string mark9 = std::string(4, ' ').append(mark);
  const float rad = phi / Deg_Per_Rad_F;
  switch (std::abs(fou)) {
    case 1: return vx::rt::sformat("(3i5,4f10.4)", h, k, l, fc, phi, fo, sigf);
    case 2: return vx::rt::sformat("(3i4,2f8.2)", h, k, l, fo, sigf);
    case 3: return vx::rt::sformat("(3i4,3f10.4,f8.5)", h, k, l, a, b, fo, s);
    case 4: return vx::rt::sformat("(3i4,3f12.4,a)", h, k, l, fo, fc, phi, mark9);
    case 5: return vx::rt::sformat("(3i4,5f14.6,a)", h, k, l, fc, phi, fo, sigf, s, mark9);
    // Combines the observed modulus with the calculated phase: fo = 10 and phi = 60 give the parts
    // 5 and 8.66.
    case 6: return vx::rt::sformat("(3i4,3f14.6,a)", h, k, l, fo * std::cos(rad), fo * std::sin(rad), sigf, mark9);
    default: return std::string();
  }
}

namespace {

// The heading of the set's kind on the listing: its first line, then the column texts as one line.
void listing_heading(const Set_Record& set, int pattern, int hkl) {
  const char* const mag = "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz";
  const char* const miv = "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";
  const char* const first = "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)";
  // The cluster kinds are tested before the data type, so a powder cluster set of data type 2 gets
  // the cluster heading, in step with the rows that Write_Sxtal_Obs_Calc prints for it.
  if (set.iPow == 2)
    vx::rt::write(Listing_Unit, "(a,/,a,a,a,a)", " => Ical= scale*j*LP*Corr*F2  (C.W.)", first,
                  "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb", mag, miv);
  else if (set.iPow == -2)
    vx::rt::write(Listing_Unit, "(a,/,a,a,a,a)", " => Ical=  j*F2  (T.O.F.)", first,
                  "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb", mag, miv);
  else if (set.Itypdata == 2) {
    const char* const second = "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)";
    vx::rt::write(Listing_Unit, "(a,/,a,a)", " => Flipping Ratios (I+/I-):",
                  "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)", second);
    // The separate flipping-ratio file is opened here, ahead of the loop over the reflections,
    // which adds its rows under the same Hkl value.
    if (hkl == 2) {
      FE::Open_Job_Files(8, pattern, 1);
      vx::rt::write(Flip_Unit, "(a,/,a,a)", " => Flipping Ratios (I+/I-):",
                    "   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)", second);
    }
  } else
    vx::rt::write(Listing_Unit, "(a,/,a,a,a,a)", " => F2cal= scale*Corr*F2",
                  "   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)",
                  "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr", mag, miv);
}

// The magnetic structure-factor vector of the reflection (real and imaginary parts by axis) and its part
// perpendicular to the scattering vector, in the same components.
void magnetic_vectors(int g, int pattern, int phase, const float hr[3], float msf[6], float miv[6]) {
  // Both vectors are cleared before the early return, because the caller prints all twelve numbers
  // even when no magnetic vector is stored for the reflection.
  std::fill_n(msf, 6, 0.0f);
  std::fill_n(miv, 6, 0.0f);
  if (pattern != 1 || !D::Mhv.allocated() || g < D::Mhv.lbound(2) || g > D::Mhv.ubound(2)) return;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const float s = D::REFS(g, 4, pattern);
  float q[3], e[3];
  for (int a = 0; a < 3; ++a) q[a] = s * hr[a];
  for (int a = 0; a < 3; ++a) {
    e[a] = 0.0f;
    for (int b = 0; b < 3; ++b) e[a] += ph.Cell->GR(a + 1, b + 1) * q[b];
  }
  // The first pass takes the real parts, the second the imaginary ones. They interleave as Rx, Ix,
  // Ry, Iy, Rz, Iz, the order of the column headings.
  for (int part = 0; part < 2; ++part) {
    float m[3], p = 0.0f;
    for (int a = 0; a < 3; ++a) {
      const std::complex<float> c = D::Mhv(a + 1, g);
      msf[2 * a + part] = part == 0 ? c.real() : c.imag();
      const float len = ph.Cell->Lengths(a + 1);
      // Components are divided by the cell lengths for the product with q and multiplied by them
      // again when miv is stored; a zero length gives a zero component.
      m[a] = len != 0.0f ? msf[2 * a + part] / len : 0.0f;
      p += m[a] * q[a];
    }
    for (int a = 0; a < 3; ++a) miv[2 * a + part] = ph.Cell->Lengths(a + 1) * (m[a] - p * e[a]);
  }
}

// One row of the profile file, held back until the loop has ended because the file is ordered by s
// while the loop runs by reflection number.
struct Profile_Slot {
  int h, k, l, ivk;
  float s, gobs, gcal, sigma, dif;
  std::string text;
};

}  // namespace

// Makes one pass over the phase's block, sums the differences, prints according to mode and
// returns the factors. Mode 0 finds the largest |Dif/sig| and sends the factors to the messages
// and the listing; mode 1 writes the full lists and files; mode 2 computes without the warning or
// the factor tables. Mode 1 takes its limit for bad reflections from the maximum that the last
// mode 0 pass left, so that pass has to come first. The weighted sums and the new Chi2 go back
// into set.
Factors Write_Sxtal_Obs_Calc(int pattern, int phase, int mode, Set_Record& set) {
  const RD::Run_Record& run = RD::Run;
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const bool final_mode = mode == 1;
  const bool simulation = run.Cry == 4;
  const int nvk = std::clamp(ph.Nvk, 0, D::N_EQ);
  const vx::rt::FVec<float, 25> fd = SF::Domain_Fractions(phase, pattern);
  const bool domains = ph.N_Domains > 0;
  // Without allocated reflection arrays the extent is 0, the range below ends before it starts and
  // the loop does nothing.
  const int maxreflx = D::IREFS.allocated() ? D::IREFS.extent(1) : 0;
  // Powder clusters keep their own kind whatever the data type says.
  const bool flipping = set.Itypdata == 2 && std::abs(set.iPow) <= 1;

  if (final_mode) {
    if (pat.Fou == 1 || pat.Fou == 2 || pat.Fou == -1 || pat.Fou == -2)
      vx::rt::write(Fourier_Unit, "(a,i3,1x,a30)", " Phase no.: ", phase, ph.Name.view());
    listing_heading(set, pattern, pat.Hkl);
    // A simulation has no observations to disagree with, so the file of bad reflections is neither
    // opened here nor closed at the end.
    if (!simulation) {
      vx::rt::OpenOptions o;
      o.status = "unknown";
      o.action = "write";
      vx::rt::open(Bad_Unit, FE::Job_Code.trimmed() + "_bad_refl.hkl", o);
      vx::rt::write(Bad_Unit, "(a,/,a)", Bad_Title, "  ------------------------------------------------------------");
      vx::rt::write(Bad_Unit, "(a,a)", "  => PCR-file:", FE::Job_Code.trimmed() + ".pcr");
      vx::rt::write(Bad_Unit, "(a,/,a)", "  => F2cal= scale*Corr*F2",
                    "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
    }
  }

  set.Sum_W_Obs2 = set.Sum_W_Obs2_Fund = set.Sum_W_Obs2_Sat = 0.0f;
  Call_Sums sums;
  // The blocks of the phases are stacked down from the top of the arrays. With 1000 places, 200
  // reflections in earlier phases and 50 in this one, the block runs from 751 to 800.
  const int first = std::max(0, maxreflx - (set.Count_Before + set.Count)) + 1;
  const int last = std::min(first - 1 + set.Count, maxreflx);
  // The half-wavelength part is active when its parameter has a number, even at value zero, or
  // when its value exceeds 1e-4.
  const bool half_lambda = pp.Num(RD::slot::X_Lambda_Half) != 0 || pp.Val(RD::slot::X_Lambda_Half) > 1.0e-4f;
  if (mode == 0) V.Max_Dif_Sig = 0.0f;
  // The observations weigh here as in the cycles' normal equations.
  SI::Set_Input weights;
  weights.Iwg = pat.Iwg;
  if (D::WGHT.allocated()) {
    const auto& w = D::WGHT(pattern);
    weights.Wght = {w.a, w.b, w.c, w.d, w.e, w.f};
  }
  weights.Mean_Variance = set.Mean_Variance;
  weights.Rmuc = pp.Rmuc;
  // This is the Chi2 from before this pass; set.Set_Chi2 is replaced only after the loop, so all
  // reflections are weighted with the same value.
  weights.Last_Chi2 = set.Set_Chi2;
  // carried holds the calculated intensity of the group members met so far, and group_open tells
  // the Fourier output that such members exist.
  float carried = 0.0f;
  bool group_open = false;
  int m = 0;
  std::vector<Profile_Slot> slots;
  std::vector<SF::Simulated_Reflection> simulated;
  // The magnetic parts lie in the last MaxREFLX places of the BK column: with MaxPOINT 20000 and
  // MaxREFLX 5000, reflection 751 is at 15751.
  const int bk_base = D::MaxPOINT - D::MaxREFLX;

  // The loop must run downward: the members of a group, marked by negative observations, lie above
  // the reflection that closes it.
  for (int g = last; g >= first; --g) {
    const int p = std::abs(D::IREFS(g, pattern));
    // Each index takes one byte, offset by 128, so it ranges from -128 to 127. The reflection 1 -2
    // 3 is packed as 129*65536 + 126*256 + 131 = 8486531. The sign of the packed number is dropped
    // first.
    const int h = (p / 65536) % 256 - 128, k = (p / 256) % 256 - 128, l = p % 256 - 128;
    const int ivk = D::IHKL(g, pattern);
    float hr[3] = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
    // Satellites get the fractional indices h + k; a vector number outside 1 to nvk leaves the
    // integers as they are.
    if (nvk != 0 && ivk >= 1 && ivk <= nvk)
      for (int c = 0; c < 3; ++c) hr[c] += RD::Restraints(phase).Kvec(ivk).K(c + 1);
    const int c = D::ICOD(g, pattern);
    // A code beyond the scale table or the domains has no scale: the reflection is left out.
    const bool known = std::abs(c) <= 24 && (!domains || std::abs(c) <= ph.N_Domains);
    float u = 0.0f;
    // fd counts from 1 and starts with f(0) = 0, so code 2 reads fd(3) and code 0 gets no scale.
    // Without domains the code selects a scale slot of its own.
    if (known) u = domains ? pp.Val(RD::slot::Scale) * fd(std::abs(c) + 1) : pp.Val(SF::Scale_Slot(c));
    // The kernel puts the scale into the magnetic part of a ratio: the ratio itself is not scaled again.
    if (flipping) u = 1.0f;
    float v = 0.0f, imag = 0.0f, b = 0.0f;
    std::string mark = " Excl";
    // A reflection of code 0 normally keeps v = 0, but with an active half-wavelength part it is
    // calculated as well.
    if ((c != 0 && known) || half_lambda) {
      if (c == 0) u = pp.Val(SF::Scale_Slot(Vardex_Sxtal_Data::Lambda_Half_Flag_Of(g, pattern)));
      // While the half-wavelength part is active, this branch is entered for every reflection, so
      // m keeps step with the loop. The entries it points to lie below the blocks of all phases,
      // and an index outside the arrays adds nothing.
      if (half_lambda) {
        ++m;
        const int t = maxreflx - set.Count_All_Phases - m;
        if (t >= 1 && t <= maxreflx)
          b = u * pp.Val(RD::slot::X_Lambda_Half) * D::CORR(t, pattern) * D::FF(t, pattern);
      }
      v = u * D::CORR(g, pattern) * D::FF(g, pattern) + b;
      if (!flipping && bk_base + g >= 1 && bk_base + g <= D::BK.ubound(1))
        imag = u * D::BK(bk_base + g, pattern) * D::CORR(g, pattern);
      mark = "     ";
    }
    float msf[6], miv[6];
    magnetic_vectors(g, pattern, phase, hr, msf, miv);
    const float s = D::REFS(g, 4, pattern);
    // In a simulation the calculated value stands in for the observation.
    const float gobs = simulation ? v : D::FOBS(g, pattern);
    const float ical = v + carried;
    const std::string extra = std::string("  ").append(D::extraSXinfo(g, pattern).text().view());
    // A negative observation joins the group of the next one, as in the cycles' normal equations, for single
    // crystals (twin domains) as for clusters: the list compares what the refinement fitted.
    if (gobs < 0.0f) {
      // Only the calculated value is passed on, and the jump past the sums keeps the member from
      // counting as an observation. If members of 30 and 20 share an observed 55, the closing
      // reflection compares 55 with 50.
      group_open = true;
      carried = ical;
      if (final_mode) {
        if (std::abs(set.iPow) == 2)
          vx::rt::write(Listing_Unit, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5,2x,a)", h, k, l,
                        ivk, D::MLT(g, pattern), v, imag, D::FF(g, pattern), D::CORR(g, pattern), s, msf, miv, extra);
        else
          vx::rt::write(Listing_Unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5,2x,a)", h, k, l,
                        ivk, c, v, imag, D::CORR(g, pattern), mark, s, b, msf, miv, extra);
      }
      continue;
    }
    // Variance 1e20 marks a reflection left out of the fit, by the Rmub cut on gobs/sigma, by code
    // 0 or by a code without scale. Its Dif/sig then prints as 0.
    const float sigma = D::SIGM(g, pattern);
    float delta = 0.0f, var = 1.0e20f, q = 1.0f;
    mark = " Excl";
    if (!(gobs < pp.Rmub * sigma) && c != 0 && known) {
      delta = gobs - ical;
      var = SI::Observation_Variance(weights, gobs, ical, sigma, s, q);
      // A reflection without variance has no weight.
      const float wt = var > 0.0f ? q / var : 0.0f;
      const int part = ivk == 0 ? 1 : 2;
      const float root = std::fabs(std::sqrt(std::max(gobs, 0.0f)) - std::sqrt(std::fabs(ical)));
      // Each accepted observation enters the total and exactly one of the two classes, so the two
      // class sums make up the total.
      for (const int i : {0, part}) {
        sums.Abs_Diff[i] += std::fabs(delta);
        sums.W_Diff2[i] += wt * delta * delta;
        sums.Root_Diff[i] += root;
        // For flipping ratios the weighted denominator measures the departure from 1: a ratio of
        // 1.2 adds 0.2 squared, not 1.2 squared.
        const float G = set.Itypdata == 2 ? gobs - 1.0f : gobs;
        sums.W_Obs2[i] += wt * G * G;
      }
      mark = "     ";
    }
    // A difference of 5 with variance 4 and q = 1 gives 2.5; the sign of the difference is kept.
    const float dif = var > 0.0f && var < 1.0e20f ? delta * std::sqrt(q / var) : 0.0f;
    if (mode == 0) V.Max_Dif_Sig = std::max(V.Max_Dif_Sig, std::fabs(dif));
    if (final_mode) {
      // Excluded reflections stay out of the profile file; a flipping ratio enters it with its
      // plain calculated ratio.
      if (pat.Prf != 0 && mark == "     ")
        slots.push_back({h, k, l, ivk, s, gobs, flipping ? D::FF(g, pattern) : ical, sigma, dif, extra.substr(0, 60)});
      // Twin and cluster sets take two lines: the reflection's own contribution, then the group's
      // observation against the summed calculation.
      if (set.iPow == 1) {
        vx::rt::write(Listing_Unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", h, k, l, ivk,
                      c, v, imag, D::CORR(g, pattern), mark, s, b, msf, miv);
        vx::rt::write(Listing_Unit, "(22x,2f13.4,14x,f14.4)", gobs, ical, dif);
      } else if (std::abs(set.iPow) == 2) {
        vx::rt::write(Listing_Unit, "(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5)", h, k, l, ivk,
                      D::MLT(g, pattern), v, imag, D::FF(g, pattern), D::CORR(g, pattern), s, msf, miv);
        vx::rt::write(Listing_Unit, "(22x,2f13.4,14x,f14.4,a)", gobs, ical, dif, mark);
      } else if (flipping) {
        const float ff = D::FF(g, pattern);
        // This column is divided by the measured sigma alone, not by the weighting variance behind
        // dif; without a positive sigma it is 0.
        const float dif_f = sigma > 0.0f ? (gobs - ff) / sigma : 0.0f;
        vx::rt::write(Listing_Unit, "(4i4,i6,8f12.4,a,2f14.5)", h, k, l, ivk, c, gobs, ff, dif_f, D::GGI(g, pattern),
                      D::CCI(g, pattern), D::ASFA(g, pattern), D::BSFA(g, pattern), D::CORR(g, pattern), mark, s,
                      D::GAM(g, pattern));
        if (pat.Hkl == 2)
          vx::rt::write(Flip_Unit, "(3i4,i6,8f12.4,a,2f14.5)", h, k, l, c, gobs, ff, dif_f, D::GGI(g, pattern),
                        D::CCI(g, pattern), D::ASFA(g, pattern), D::BSFA(g, pattern), D::CORR(g, pattern), mark, s,
                        D::GAM(g, pattern));
        if (!simulation && std::fabs(dif_f) > 0.6f * V.Max_Dif_Sig)
          vx::rt::write(Bad_Unit, "(4i4,i6,2f13.4,f14.4)", h, k, l, ivk, c, gobs, v, dif_f);
      } else {
        vx::rt::write(Listing_Unit, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", h, k, l, ivk, c, gobs,
                      v, imag, dif, D::CORR(g, pattern), mark, s, b, msf, miv);
        // With a largest deviation of 5 from the mode 0 pass, reflections beyond 3 are listed.
        if (!simulation && std::fabs(dif) > 0.6f * V.Max_Dif_Sig)
          vx::rt::write(Bad_Unit, "(4i4,i6,2f13.4,f14.4)", h, k, l, ivk, c, gobs, v, dif);
      }
      if (pat.Fou != 0 && flipping) {
        // One entry, the magnetic structure factor of g: its modulus stands for both Fo and Fc, and no standard
        // deviation is formed (1e-6 says so).
        const float a = D::ASFA(g, pattern), bb = D::BSFA(g, pattern);
        const float fc = std::sqrt(a * a + bb * bb);
        vx::rt::write_line(Fourier_Unit, Fourier_Line(pat.Fou, h, k, l, a, bb, fc, D::FHASEN(g, pattern) * Deg_Per_Rad_F,
                                                      fc, 1.0e-6f, s, mark));
      } else if (pat.Fou != 0) {
        // The entries of the group that ends here, from its first member down to g.
        const float r = ical > 0.0f ? std::sqrt(std::max(gobs, 0.0f) / ical) : 1.0f;
        // The main loop kept just the sum of the group, so its members are found again by walking
        // up through the negative observations, at most 250 of them and not past the block.
        int top = g;
        while (group_open && top < last && D::FOBS(top + 1, pattern) < 0.0f && top - g < 250) ++top;
        for (int t = top; t >= g; --t) {
          const int ct = D::ICOD(t, pattern);
          // Members without a usable scale code get no Fourier entry.
          if (ct == 0 || std::abs(ct) > 24) continue;
          const int pt = std::abs(D::IREFS(t, pattern));
          const float fc = std::sqrt(std::max(D::FF(t, pattern), 0.0f));
          // All members share one factor, so the observed total is divided in proportion to the
          // calculated parts: observed 144 against 100 gives 1.2, and a member with Fc = 5 gets Fo
          // = 6.
          const float fo = fc * r;
          const float sigf = Fourier_Sigma(fo, gobs, sigma);
          vx::rt::write_line(Fourier_Unit,
                             Fourier_Line(pat.Fou, (pt / 65536) % 256 - 128, (pt / 256) % 256 - 128, pt % 256 - 128,
                                          D::ASFA(t, pattern), D::BSFA(t, pattern), fc,
                                          D::FHASEN(t, pattern) * Deg_Per_Rad_F, fo, sigf, D::REFS(t, 4, pattern),
                                          mark));
        }
      }
    }
    if (simulation) simulated.push_back({D::IREFS(g, pattern), ivk, v, D::CORR(g, pattern), D::GAM(g, pattern)});
    // The group is closed only after the Fourier entries have been written, since they still need
    // group_open.
    carried = 0.0f;
    group_open = false;
  }
  set.Sum_W_Obs2 = sums.W_Obs2[0];
  set.Sum_W_Obs2_Fund = sums.W_Obs2[1];
  set.Sum_W_Obs2_Sat = sums.W_Obs2[2];

  if (final_mode) {
    if (pat.Prf != 0) {
      FE::Open_Job_Files(11, pattern, -phase);
      if (FE::Error_Flag) FE::Fatal_Stop(FE::Error_Message.trimmed(), 1);
      // A title that begins with COMM loses those four characters.
      const std::string title = run.Title.view().substr(0, 4) == "COMM" ? std::string(run.Title.view().substr(4))
                                                                       : std::string(run.Title.view());
      vx::rt::write_line(Prf_Unit, vx::rt::trim(title));
      vx::rt::write(Prf_Unit, "(a,a)", " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv",
                    "        Additional information            ");
      // The stable sort keeps reflections of equal s in the order of the loop, so the members of a
      // tie do not change places between runs.
      std::stable_sort(slots.begin(), slots.end(), [](const Profile_Slot& a, const Profile_Slot& b) { return a.s < b.s; });
      for (const Profile_Slot& sl : slots)
        vx::rt::write(Prf_Unit, flipping ? "(f12.5,4f12.6,3i4,i5,a)" : "(f12.5,4f12.2,3i4,i5,a)", sl.s, sl.gobs, sl.gcal, sl.sigma, sl.dif, sl.h, sl.k, sl.l,
                      sl.ivk, vx::rt::trim(sl.text));
    }
    // The Fourier list collects all phases, so the merge waits for the last one. It reads the unit
    // back and rewrites it, using the group and cell of phase 1; the flush puts pending records in
    // the file before that.
    if (pat.Fou == 5 && phase == RD::Phase_Count()) {
      vx::rt::flush(Fourier_Unit);
      SF::Merge_Equivalents(Fourier_Unit, 1);
      FE::Close_Output(Fourier_Unit);
    }
    if (!simulation) FE::Close_Output(Bad_Unit);
    if (pat.Prf != 0) FE::Close_Profile();
  }

  const Factors f = Reliability_Factors(set, sums, nvk != 0);
  // The new Chi2 is handed back through set, from where Run_Sxtal_Obs_Calc stores it for the
  // weights of the next pass.
  set.Set_Chi2 = f.Chi2;
  if (f.Few_Observations && mode != 2)
    FE::Write_Line(" => Warning: no more observations than refined parameters of the phase: Chi2 divided by 1");
  if (mode == 0) {
    FE::Write_Message(" => Phase:", phase, 0.0f, 1);
    // The same fields carry different labels by kind: R1 and RF2w become the R(1-Flip) factors for
    // ratios and the RF2 factors for intensities.
    if (flipping) {
      FE::Write_Message(" =>    R(Flip)   -factor : ", 0, f.RFlip, 2);
      FE::Write_Message(" =>    R(Flip)W  -factor : ", 0, f.RFlipW, 2);
      FE::Write_Message(" =>    R(1-Flip) -factor : ", 0, f.R1, 2);
      FE::Write_Message(" =>    R(1-Flip)W-factor : ", 0, f.RF2w, 2);
      FE::Write_Message(" =>    Chi2(I+/I-)       : ", 0, f.Chi2, 2);
    } else if (std::abs(set.iPow) > 1) {
      FE::Write_Message(" =>    RF2 -factor : ", 0, f.R1, 2);
      FE::Write_Message(" =>    RF2w-factor : ", 0, f.RF2w, 2);
      FE::Write_Message(" =>    Chi2(Intens): ", 0, f.Chi2, 2);
    } else {
      FE::Write_Message(" =>    RF2 -factor : ", 0, f.R1, 2);
      FE::Write_Message(" =>    RF2w-factor : ", 0, f.RF2w, 2);
      FE::Write_Message(" =>    RF  -factor : ", 0, f.RF, 2);
      FE::Write_Message(" =>    Chi2(Intens): ", 0, f.Chi2, 2);
      if (nvk != 0) {
        FE::Write_Message(" => RF2-satellites : ", 0, f.RF2_Sat, 2);
        FE::Write_Message(" => RF -satellites : ", 0, f.RF_Sat, 2);
      }
    }
  }
  if (mode == 0 || mode == 1) {
    std::vector<int> units;
    // The final factors go to the summary and the listing, those of a mode 0 pass to the listing
    // alone.
    if (mode == 1) units = {Summary_Unit, Listing_Unit};
    else units = {Listing_Unit};
    for (const int u : units) {
      if (mode == 1) {
        vx::rt::write(u, "(/,a)", "     -----------------------------------------------------");
        vx::rt::write(u, "(a,i3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", pattern);
        vx::rt::write(u, "(a)", "     -----------------------------------------------------");
      }
      if (flipping)
        vx::rt::write(u, Flip_Factors_Layout, phase, f.RFlip, f.RFlipW, f.R1, f.RF2w, f.Chi2);
      else if (std::abs(set.iPow) > 1)
        vx::rt::write(u, "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)",
                      phase, f.R1, f.RF2w, f.Chi2);
      else
        vx::rt::write(u, "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)",
                      phase, f.R1, f.RF2w, f.RF, f.Chi2);
      if (mode == 1 && std::abs(set.iPow) <= 1 && nvk != 0) {
        vx::rt::write(u, "(a,g10.3)", " =>    RF2 - fundamental reflections: ", f.RF2_Fund);
        vx::rt::write(u, "(a,g10.3)", " =>    RF  - fundamental reflections: ", f.RF_Fund);
        vx::rt::write(u, "(a,g10.3)", " =>    RF2w- fundamental reflections: ", f.RF2w_Fund);
        vx::rt::write(u, "(a,g10.3)", " =>    RF2 - satellite   reflections: ", f.RF2_Sat);
        vx::rt::write(u, "(a,g10.3)", " =>    RF  - satellite   reflections: ", f.RF_Sat);
        vx::rt::write(u, "(a,g10.3)", " =>    RF2w- satellite   reflections: ", f.RF2w_Sat);
      }
    }
  }
  if (simulation && mode == 1) SF::Write_Simulated_Int_File(phase, simulated);
  return f;
}

}  // namespace Vardex_Sxtal_Lists

namespace Vardex_Sxtal_Lists {

namespace {

namespace SX = Vardex_Sxtal_Data;

// First and Last are both inside the block: 11 to 20 is 10 reflections. A Last below First means
// an empty block.
int block_count(int phase, int pattern) {
  const SX::Intensity_Set_Header& h = SX::Set_Header(phase, pattern);
  return h.Last >= h.First ? h.Last - h.First + 1 : 0;
}


// Row by pattern, column by phase, both counted from 1. If NPHT were 16, pattern 2 and phase 3
// would give 18. A phase above NPHT would land in the next pattern's row.
std::size_t factors_index(int pattern, int phase) {
  return static_cast<std::size_t>((pattern - 1) * Vardex_Dimensions::NPHT + (phase - 1));
}

}  // namespace

// Collects what the stored header and statistics know of a set. The counts come through the
// callback, so a caller may count blocks in its own way. The parameter count, the flipping sums
// and Chi2 are left at their defaults.
Set_Record Stored_Set_Record(int pattern, int phase, int (*count)(int phase, int pattern)) {
  Set_Record set;
  const SX::Intensity_Set_Header& h = SX::Set_Header(phase, pattern);
  const SX::Intensity_Set_Statistics& st = SX::Set_Statistics(phase, pattern);
  set.iPow = h.iPow;
  set.Itypdata = h.Itypdata;
  set.Count = count(phase, pattern);
  // Counts of 200, 50 and 30 seen from phase 2 give Count_Before = 200 and Count_All_Phases = 280;
  // the first places the block, the second the half-wavelength entries.
  for (int ph = 1; ph <= RD::Phase_Count(); ++ph) {
    if (ph < phase) set.Count_Before += count(ph, pattern);
    set.Count_All_Phases += count(ph, pattern);
  }
  set.Nobserv = st.Nobserv;
  set.Mean_Variance = st.Mean_Variance;
  set.Sum_Gobs = st.SumF2;
  set.Sum_Root_Gobs = st.SumF;
  set.Sum_Gobs_Fund = st.SumF2_Main;
  set.Sum_Root_Gobs_Fund = st.SumF_Main;
  set.Sum_Gobs_Sat = st.SumF2_Sat;
  set.Sum_Root_Gobs_Sat = st.SumF_Sat;
  return set;
}

// Completes the stored record with what the run adds. Last_Chi2 is the value the previous pass
// left, which the weights of the next pass use.
Set_Record Run_Set_Record(int pattern, int phase) {
  Set_Record set = Stored_Set_Record(pattern, phase, block_count);
  const SX::Intensity_Set_Statistics& st = SX::Set_Statistics(phase, pattern);
  set.Phase_Param_Count = RD::Phase_Parameter_Count(phase, pattern);
  set.Sum_Flip = st.Sum_R;
  set.Sum_W_Flip2 = st.Sum_R_Sig2;
  set.Set_Chi2 = SX::Set_Agreement(phase, pattern).Last_Chi2;
  return set;
}

// Runs one pass on a fresh record and keeps its results: Chi2 in the agreement of the set, the
// factors in the table for Last_Factors. This happens in every mode.
float Run_Sxtal_Obs_Calc(int pattern, int phase, int mode, int) {
  Set_Record set = Run_Set_Record(pattern, phase);
  const Factors f = Write_Sxtal_Obs_Calc(pattern, phase, mode, set);
  // The agreement is read, changed in two fields and written back whole, so its other fields
  // survive.
  SX::Intensity_Set_Agreement a = SX::Set_Agreement(phase, pattern);
  a.Chi2 = set.Set_Chi2;
  a.Last_Chi2 = set.Set_Chi2;
  SX::Set_Agreement_Sums(phase, pattern, a);
  const std::size_t i = factors_index(pattern, phase);
  // The table grows on demand; places of sets not yet run hold default factors.
  if (V.Run_Factors.size() <= i) V.Run_Factors.resize(i + 1);
  V.Run_Factors[i] = f;
  return set.Set_Chi2;
}

// A set that was never run gives a static default record. A reference into the table holds until
// the table grows or is reset, so copy the factors if they must outlive a later run.
const Factors& Last_Factors(int pattern, int phase) {
  static const Factors none{};
  const std::size_t i = factors_index(pattern, phase);
  return i < V.Run_Factors.size() ? V.Run_Factors[i] : none;
}

}  // namespace Vardex_Sxtal_Lists
