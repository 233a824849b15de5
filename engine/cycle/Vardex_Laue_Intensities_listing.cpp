// The Laue sets of a cycle: the observed/calculated listing, the reliability factors and the chi2 of a set.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "constants/Vardex_Constants.hpp"
#include "cycle/Vardex_Laue_Intensities.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions/Vardex_Dimensions_calculation.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "pattern_data/Vardex_Pattern_Data.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Laue_Intensities {

namespace {
namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions::Calculation_Writes;
namespace FE = Vardex_Front_End;
namespace LD = Vardex_Laue_Data;
namespace PD = Vardex_Pattern_Data;
using Vardex_Constants::Deg_Per_Rad_F;
using Vardex_Constants::Listing_Unit;
using Vardex_Constants::Summary_Unit;

// Taken when |Ipow| is above 1; its four values are phase, RF2, RF2w and chi2. The long form puts
// RF between RF2w and chi2, so the argument list of each sformat call must follow its own format.
constexpr const char* Block_Short =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)";
constexpr const char* Block_Long =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/' =>    RF  -factor : ',g10.3/"
    "' =>    Chi2(Intens): ',g10.3)";

// The lines of a format that holds '/' as one text each.
void add_lines(std::vector<std::string>& to, const std::string& text) {
  // A text without a line break gives one entry, and one that ends in a break gives a last empty
  // entry: "a\nb" becomes "a" and "b".
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    to.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

// Sets without counted observations reach this with a zero denominator; returning 0 keeps NaN and
// infinity out of the factors and of the square roots taken from them.
float ratio(float num, float den) { return den != 0.0f ? num / den : 0.0f; }

// Numerators of the factors over the counted groups: DF sums |sqrt(Fo) - sqrt(|Icalc|)|, D sums
// |Fo - Icalc| and WD2 sums weight times the squared difference, with Icalc the sum over the
// group.
struct Sums {
  float DF = 0.0f, D = 0.0f, WD2 = 0.0f;
};

}  // namespace

// Overlapped reflections are handled in one walk. An observation with negative Fo only adds its
// Ical to the open group; the next one with Fo of 0 or more is the leader, which adds its own
// Ical, is compared with the sum and closes the group. Fo of -1, -1, 50 with Ical 10, 15, 20
// compares 50 with 45. Members must therefore come before their leader in Observations.
Listing_Out Laue_Obs_Calc(const Listing_In& in) {
  Listing_Out out;
  const bool final_mode = in.Mode == 1;
  const auto& w = in.Weights;
  auto& L = out.Listing;
  if (final_mode) {
    L.push_back(" => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
    L.push_back("   h   k   l ivk   cod      Iobs         Ical       Ical(mag)     Dif/sig  Flux.Ext.Abs.Eff    "
                "Sinthet/lamb     Lambda ");
  }
  // Domain fractions: f(i) = Scale(i + 1), the last one what the others leave.
  vx::rt::FVec<float, 25> frac{};
  // The limit of 24 keeps both frac(nd) and the highest scale read, Scale(nd), inside their
  // arrays.
  const int nd = std::clamp(in.N_Domains, 0, 24);
  if (nd > 0) {
    float sum = 0.0f;
    // With three domains and Scale(2) = 0.3, Scale(3) = 0.2 the fractions are 0.3, 0.2 and 0.5.
    // With one domain the loop does not run and the fraction is 1.
    for (int i = 1; i < nd; ++i) sum += (frac(i) = in.Scale(i + 1));
    frac(nd) = 1.0f - sum;
  }
  // The sign of the code plays no part in the scale. With Scale(1) = 2 and a second fraction of
  // 0.3, codes 2 and -2 both give 0.6. A code outside 1 to 24, or beyond the domains, gives 0, so
  // its Ical is 0 while the observation stays in its group.
  const auto scale_of = [&](int c) {
    const int k = std::abs(c);
    if (k < 1 || k > 24) return 0.0f;
    return nd == 0 ? in.Scale(k) : (k <= nd ? in.Scale(1) * frac(k) : 0.0f);
  };

  // Each counted group goes into all and into one of the other two, chosen by the leader's ivk: 0
  // for main, anything else for sat.
  Sums all, main, sat;
  // This and the next two variables describe the open group; they live across iterations and are
  // reset together once a leader has been handled.
  float s_group = 0.0f;
  int first_member = -1;  // the walk position of the open group's first member
  bool unlinked = false;  // an observation of the open group has no generated reflection
  const bool fourier = final_mode && in.Fou != 0 && in.Cry != 0;
  const int fou = std::abs(in.Fou);
  if (final_mode && (fou == 1 || fou == 2))
    out.Fourier.push_back(vx::rt::sformat("(a,i3,1x,a)", " Phase no.: ", in.Phase, vx::rt::fit(in.Phase_Name, 30)));
  // The bad-reflection lines wait for the largest |Dif/sig| of the whole set.
  struct Leader_Line {
    std::string Text;
    float Dif_Sig;
  };
  std::vector<Leader_Line> leaders;
  struct Profile_Record {
    float S, Fo, Calc, Sigma, Dif_Sig;
    int h, k, l, ivk;
    std::string Text;
  };
  std::vector<Profile_Record> profile;
  // Holds the Ical of each single observation in walk order, not the group sum; excluded
  // observations keep 0.
  out.Calculated.assign(in.Observations.size(), 0.0f);
  // The scale of each observation is kept because the Fourier records go back over the members
  // once their leader is known.
  std::vector<float> scales(in.Observations.size(), 0.0f);
  for (std::size_t n = 0; n < in.Observations.size(); ++n) {
    const Listing_Observation& o = in.Observations[n];
    float ical = 0.0f, imag = 0.0f;
    // An excluded observation adds no intensity but still takes its place in the group. If the
    // leader itself has code 0, the whole group stays out of the sums.
    if (o.Code != 0) {
      const float u = scale_of(o.Code);
      scales[n] = u;
      ical = o.FF * u * o.CORR;
      imag = o.Mag * u * o.CORR;
    }
    out.Calculated[n] = ical;
    std::string flag = o.Code == 0 ? " Excl" : "     ";
    // Added before the test on Fo, so that the leader's own intensity is part of the sum it is
    // compared with.
    s_group += ical;
    unlinked = unlinked || !o.Linked;
    if (o.Fo < 0.0f) {
      if (first_member < 0) first_member = static_cast<int>(n);
      if (final_mode)
        L.push_back(vx::rt::sformat("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,a)", o.h, o.k, o.l, o.ivk, o.Code,
                                    ical, imag, o.CORR, flag, o.S, o.Lambda, vx::rt::trim(o.Extra)));
      // Skipping the rest of the loop also skips the reset at its end, which is what keeps the
      // group open for the next observation.
      continue;
    }
    flag = " Excl";
    // Starting values for a group that is not counted: with d = 0 its Dif/sig is 0, so it can
    // neither raise the maximum nor enter the bad-reflection list.
    float d = 0.0f, q = 1.0f, v = 1.0e20f;
    // A group counts when its leader reaches Rmub sigmas, has a nonzero code and no observation of
    // the group lacks its reflection. With Rmub = 3 and sigma = 2, an Fo of 6 counts and 5.9 does
    // not.
    if (o.Fo >= w.Rmub * o.Sigma && o.Code != 0 && !unlinked) {
      d = o.Fo - s_group;
      // Fo cannot be negative here, but the group sum can be, for instance with a negative scale,
      // hence the absolute value under the root.
      const float df = std::fabs(std::sqrt(o.Fo) - std::sqrt(std::fabs(s_group)));
      v = Vardex_Sxtal_Intensities::Observation_Variance(w, o.Fo, s_group, o.Sigma, o.S, q);
      const float wt = q / v;
      Sums& part = o.ivk == 0 ? main : sat;
      for (Sums* s : {&all, &part}) {
        s->DF += df;
        s->D += std::fabs(d);
        s->WD2 += wt * d * d;
      }
      // Summed over the same groups and with the same weights as WD2, so that RF2w compares like
      // with like.
      out.SumF2w += wt * o.Fo * o.Fo;
      (o.ivk == 0 ? out.SumF2w_Main : out.SumF2w_Sat) += wt * o.Fo * o.Fo;
      if (in.Progress) out.Progress.push_back({o.S, o.Fo, s_group});
      // Five blanks mark a counted group; the profile records below test for exactly this text.
      flag = "     ";
    }
    // Its square is the term added to WD2: d = 5, q = 1 and v = 4 give Dif/sig 2.5 and a term of
    // 6.25.
    const float dif_sig = d * std::sqrt(q / v);
    out.Max_Dif_Sig = std::max(out.Max_Dif_Sig, std::fabs(dif_sig));
    if (final_mode) {
      // With Ipow 1 the leader is printed like a member and a second line carries Fo, the group
      // sum and Dif/sig. Otherwise one line holds everything; its Ical is the leader's own, while
      // its Dif/sig still refers to the group sum.
      if (in.Ipow == 1) {
        L.push_back(vx::rt::sformat("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)", o.h, o.k, o.l, o.ivk, o.Code, ical,
                                    imag, o.CORR, flag, o.S, o.Lambda));
        L.push_back(vx::rt::sformat("(22x,2f13.4,14x,f14.4)", o.Fo, s_group, dif_sig));
      } else {
        L.push_back(vx::rt::sformat("(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5)", o.h, o.k, o.l, o.ivk, o.Code, o.Fo, ical,
                                    imag, dif_sig, o.CORR, flag, o.S, o.Lambda));
        leaders.push_back({vx::rt::sformat("(4i4,i6,2f13.4,f14.4)", o.h, o.k, o.l, o.ivk, o.Code, o.Fo, ical, dif_sig),
                           std::fabs(dif_sig)});
      }
      if (in.Prf != 0 && flag == "     ")
        profile.push_back({o.S, o.Fo, s_group, o.Sigma, dif_sig, o.h, o.k, o.l, o.ivk,
                           std::string("  ").append(o.Extra.substr(0, std::min<std::size_t>(58, o.Extra.size())))});
      if (fourier) {
        // Every member of the group takes the leader's ratio of observed to calculated intensity.
        const float am = s_group > 0.0f ? std::sqrt(o.Fo / s_group) : 1.0f;
        // A leader without members has no first member, and the range shrinks to the leader
        // itself.
        const std::size_t top = first_member >= 0 ? static_cast<std::size_t>(first_member) : n;
        for (std::size_t m = top; m <= n; ++m) {
          const Listing_Observation& r = in.Observations[m];
          if (r.Code == 0) continue;
          // The structure factor amplitude is the root of F2 alone, without scale or correction.
          // For Fo = 80 and a group sum of 20, am is 2, and a member with FF = 9 gets fc = 3 and
          // fobs = 6.
          const float fc = std::sqrt(std::max(r.FF, 0.0f));
          const float fobs = fc * am;
          const float phase = r.Phase * Deg_Per_Rad_F;
          // A leader without intensity or a member without scale or correction has no propagated sigma.
          const float yc = scales[m] * r.CORR;
          // The relative error of the root is half that of Fo, brought to the member's F by am and
          // its scale times correction. Sigma = 4, Fo = 100, am = 1 and yc = 0.5 give 0.04. The
          // next line sets a floor of 0.1 percent of fobs, so sigf is 0 only when both are 0.
          const float propagated = o.Fo > 0.0f && yc != 0.0f ? o.Sigma / (2.0f * o.Fo) * am / yc : 0.0f;
          const float sigf = std::max(0.001f * fobs, propagated);
          std::string line;
          // Fou values beyond 5 leave the line empty, and no record is written.
          switch (fou) {
            case 1: line = vx::rt::sformat("(3i5,4f10.4)", r.h, r.k, r.l, fc, phase, fobs, sigf); break;
            case 2: line = vx::rt::sformat("(3i4,2f8.2)", r.h, r.k, r.l, fobs, sigf); break;
            case 3: line = vx::rt::sformat("(3i4,3f10.4,f8.5)", r.h, r.k, r.l, r.A, r.B, fobs, r.S); break;
            case 4: line = vx::rt::sformat("(3i4,3f12.4)", r.h, r.k, r.l, fobs, fc, phase); break;
            case 5: line = vx::rt::sformat("(3i4,5f14.6)", r.h, r.k, r.l, fc, phase, fobs, sigf, r.S); break;
            default: break;
          }
          if (!line.empty()) out.Fourier.push_back(std::move(line));
        }
      }
    }
    s_group = 0.0f;
    first_member = -1;
    unlinked = false;
  }
  if (final_mode && in.Cry != 4) {
    out.Bad = {"  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)",
               "  ------------------------------------------------------------",
               std::string("  => PCR-file:").append(vx::rt::trim(in.Job_Code)).append(".pcr"),
               "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2",
               "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   "};
    // Has to follow the walk, since the threshold uses the final maximum: with 5 as the largest
    // value, only lines above 3 are listed.
    for (const Leader_Line& b : leaders)
      if (b.Dif_Sig > 0.6f * out.Max_Dif_Sig) out.Bad.push_back(b.Text);
  }
  if (final_mode && in.Prf != 0) {
    const std::string_view title = in.Title;
    // A leading COMM is cut off and at most 146 characters after it are kept; any other title is
    // taken whole.
    const std::string line1 = title.substr(0, 4) == "COMM" ? std::string(title.substr(4, 146)) : std::string(title);
    out.Profile.push_back(vx::rt::trim(line1));
    out.Profile.push_back(" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
                          "        Additional information            ");
    // The stable sort keeps records of equal S in the order of the walk.
    std::stable_sort(profile.begin(), profile.end(),
                     [](const Profile_Record& a, const Profile_Record& b) { return a.S < b.S; });
    for (const Profile_Record& r : profile)
      out.Profile.push_back(vx::rt::sformat("(f12.5,4f12.2,3i4,i5,a)", r.S, r.Fo, r.Calc, r.Sigma, r.Dif_Sig, r.h, r.k,
                                            r.l, r.ivk, vx::rt::trim(r.Text)));
  }

  const auto& st = in.Statistics;
  out.RF2 = 100.0f * ratio(all.D, st.SumF2);
  out.RF = 100.0f * ratio(all.DF, st.SumF);
  out.RF2w = 100.0f * std::sqrt(ratio(all.WD2, out.SumF2w));
  // Chi2 is WD2 over observations minus the phase's parameters: 120 observations, 20 parameters
  // and WD2 = 250 give 2.5. A difference of 0 gives 0 instead of a division by zero.
  const int dof = st.Nobserv - in.Phase_Param_Count;
  out.Chi2 = dof != 0 ? all.WD2 / static_cast<float>(dof) : 0.0f;
  // The split factors are formed only for a phase with propagation vectors, and each part only
  // when its sum of F exceeds 1; otherwise they stay 0 and are printed as such.
  if (in.Nvk != 0) {
    if (st.SumF_Main > 1.0f) {
      out.RF2_Main = 100.0f * ratio(main.D, st.SumF2_Main);
      out.RF_Main = 100.0f * ratio(main.DF, st.SumF_Main);
      out.RF2w_Main = 100.0f * std::sqrt(ratio(main.WD2, out.SumF2w_Main));
    }
    if (st.SumF_Sat > 1.0f) {
      out.RF2_Sat = 100.0f * ratio(sat.D, st.SumF2_Sat);
      out.RF_Sat = 100.0f * ratio(sat.DF, st.SumF_Sat);
      out.RF2w_Sat = 100.0f * std::sqrt(ratio(sat.WD2, out.SumF2w_Sat));
    }
  }

  const bool long_block = std::abs(in.Ipow) <= 1;
  std::vector<std::string> block;
  if (long_block) add_lines(block, vx::rt::sformat(Block_Long, in.Phase, out.RF2, out.RF2w, out.RF, out.Chi2));
  else add_lines(block, vx::rt::sformat(Block_Short, in.Phase, out.RF2, out.RF2w, out.Chi2));
  std::vector<std::string> parts;
  if (in.Nvk != 0 && long_block) {
    parts.push_back(vx::rt::sformat("(a,e10.3)", " =>    RF2 - fundamental reflections: ", out.RF2_Main));
    parts.push_back(vx::rt::sformat("(a,e10.3)", " =>    RF  - fundamental reflections: ", out.RF_Main));
    parts.push_back(vx::rt::sformat("(a,e10.3)", " =>    RF2w- fundamental reflections: ", out.RF2w_Main));
    parts.push_back(vx::rt::sformat("(a,e10.3)", " =>    RF2 - satellite   reflections: ", out.RF2_Sat));
    parts.push_back(vx::rt::sformat("(a,e10.3)", " =>    RF  - satellite   reflections: ", out.RF_Sat));
    parts.push_back(vx::rt::sformat("(a,e10.3)", " =>    RF2w- satellite   reflections: ", out.RF2w_Sat));
  }
  // Mode 1 fills the listing and the summary with the same block, mode 0 sends the factors to the
  // screen and the block to the listing, and mode 2 leaves only the numbers in the result.
  if (final_mode) {
    const std::string rule = "     -----------------------------------------------------";
    const std::string title = vx::rt::sformat("(a,i3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #",
                                              in.Pattern);
    L.push_back("");
    for (auto* to : {&L, &out.Summary}) {
      to->push_back(rule);
      to->push_back(title);
      to->push_back(rule);
    }
    out.Summary.insert(out.Summary.end(), block.begin(), block.end());
    L.insert(L.end(), block.begin(), block.end());
    out.Summary.insert(out.Summary.end(), parts.begin(), parts.end());
    L.insert(L.end(), parts.begin(), parts.end());
  } else if (in.Mode == 0) {
    out.Screen.push_back({" => Phase:", in.Phase, 0.0f, 1});
    out.Screen.push_back({" =>    RF2 -factor : ", 0, out.RF2, 2});
    out.Screen.push_back({" =>    RF2w-factor : ", 0, out.RF2w, 2});
    if (long_block) out.Screen.push_back({" =>    RF  -factor : ", 0, out.RF, 2});
    out.Screen.push_back({" =>    Chi2(Intens): ", 0, out.Chi2, 2});
    L.insert(L.end(), block.begin(), block.end());
    if (long_block && in.Nvk != 0) {
      out.Screen.push_back({" => RF2-satellites : ", 0, out.RF2_Sat, 2});
      out.Screen.push_back({" => RF -satellites : ", 0, out.RF_Sat, 2});
    }
  }
  return out;
}


std::vector<std::string> Correction_Table(const std::vector<LD::Laue_Record>& records) {
  std::vector<std::string> lines{"   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction"};
  // Positions are sorted rather than the records, so the caller's vector is left as it is; records
  // of equal wavelength keep their order.
  std::vector<std::size_t> order(records.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return records[a].Lambda < records[b].Lambda; });
  for (const std::size_t i : order) {
    const LD::Laue_Record& r = records[i];
    lines.push_back(vx::rt::sformat("(3i4,5f12.5)", r.h, r.k, r.l, r.Lambda, r.Flux, r.Absorption, r.Efficiency,
                                    r.Extinction));
  }
  return lines;
}

Listing_In Laue_Listing_Input(int pattern, int phase, int mode) {
  Listing_In in;
  in.Mode = mode;
  in.Pattern = pattern;
  in.Phase = phase;
  // With a pattern or phase out of range, or FF not allocated, the input comes back without
  // observations, holding only the mode and the two numbers.
  if (pattern < 1 || pattern > D::NPATT || phase < 1 || phase > D::NPHT || !D::FF.allocated()) return in;
  const RD::Phase_Record& ph = RD::Phase(phase);
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(phase, pattern);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  in.Nvk = ph.Nvk;
  in.N_Domains = ph.N_Domains;
  for (int k = 1; k <= 24; ++k) in.Scale(k) = pp.Val(RD::slot::Sc(k));
  auto& w = in.Weights;
  w.Iwg = pat.Iwg;
  if (D::WGHT.allocated()) {
    const auto& g = D::WGHT(pattern);
    w.Wght = {g.a, g.b, g.c, g.d, g.e, g.f};
  }
  in.Statistics = LD::Intensity_Set_Sums(phase, pattern).Statistics;
  w.Mean_Variance = in.Statistics.Mean_Variance;
  w.Rmub = pp.Rmub;
  w.Rmuc = pp.Rmuc;
  // The weights use the chi2 kept by an earlier listing, so this must be read before
  // Keep_Laue_Listing stores the new one.
  w.Last_Chi2 = LD::Laue_Set_Chi2(phase, pattern);
  in.Phase_Param_Count = RD::Phase_Parameter_Count(phase, pattern);
  in.Fou = pat.Fou;
  in.Prf = pat.Prf;
  in.Cry = RD::Run.Cry;
  in.Title = std::string(RD::Run.Title.view());
  in.Job_Code = FE::Job_Code.trimmed();
  in.Phase_Name = std::string(ph.Name.view());
  in.Progress = pat.Ls2 == 4 && pat.Ipr >= 0;
  // The magnetic parts lie in the last MaxREFLX rows of BK. With MaxPOINT = 1000 and MaxREFLX =
  // 200, reflection 5 is in row 805.
  const int bk_base = D::MaxPOINT - D::MaxREFLX;
  const bool domains = Laue_Domain_Variant();
  const LD::Observation_Range range = LD::Phase_Observations(pattern, phase);
  // Going down puts the members of a group before their leader, as Laue_Obs_Calc needs; an upward
  // walk would add them to the wrong group.
  for (int t = range.Last; t >= range.First; --t) {
    if (range.By_Code && D::Code_ph(t, pattern) != phase) continue;
    Listing_Observation o;
    // The three indices are packed one byte each with 128 added, so they range from -128 to 127.
    // Indices 1 -2 3 are stored as bytes 129, 126, 131, that is 8486531. The sign of the packed
    // number is dropped before unpacking.
    const int c = std::abs(D::IREFS(t, pattern));
    o.h = ((c >> 16) & 255) - 128;
    o.k = ((c >> 8) & 255) - 128;
    o.l = (c & 255) - 128;
    o.ivk = D::IHKL(t, pattern);
    o.Code = D::ICOD(t, pattern);
    o.Fo = D::FOBS(t, pattern);
    o.Sigma = D::SIGM(t, pattern);
    o.FF = D::FF(t, pattern);
    o.CORR = D::CORR(t, pattern);
    // The plain calculation keeps the magnetic part by generated reflection: that of the observation's own. The
    // domain-fraction one calculates every observation by itself, in its own row.
    const int r = LD::Laue_Link_Of(t, pattern);
    // With domain fractions no generated reflection is needed, so every observation counts as
    // linked; otherwise a link of 0 or less drops its group.
    o.Linked = domains || r > 0;
    const int row = bk_base + (domains ? t : (r > 0 ? r : t));
    // A row outside the array leaves the magnetic part at 0.
    if (D::BK.allocated() && row >= D::BK.lbound(1) && row <= D::BK.ubound(1)) o.Mag = D::BK(row, pattern);
    o.S = D::REFS(t, 4, pattern);
    o.Lambda = D::REFS(t, 5, pattern);
    const int j = LD::Laue_Phase(phase);
    // With domains the structure factor is read per observation; without them observations linked
    // to the same generated reflection share its A, B and phase. With neither source the three
    // stay 0.
    if (domains) {
      if (D::ASFA.allocated()) o.A = D::ASFA(t, pattern);
      if (D::BSFA.allocated()) o.B = D::BSFA(t, pattern);
      if (D::FHASEN.allocated()) o.Phase = D::FHASEN(t, pattern);
    } else if (j > 0 && r >= 1 && r <= LD::Generated_Count(phase)) {
      const LD::Generated_Reflection& g = LD::Generated_Of(j, r);
      o.A = g.A;
      o.B = g.B;
      o.Phase = g.Phase;
    }
    if (D::extraSXinfo.allocated()) o.Extra = D::extraSXinfo(t, pattern).text().str();
    in.Observations.push_back(std::move(o));
  }
  return in;
}

void Keep_Laue_Listing(int pattern, int phase, const Listing_Out& out) {
  for (const std::string& l : out.Listing) vx::rt::write(Listing_Unit, "(a)", l);
  for (const std::string& l : out.Summary) vx::rt::write(Summary_Unit, "(a)", l);
  for (const auto& m : out.Screen) FE::Write_Message(m.Text, m.Ivalue, m.Rvalue, m.Kind);
  LD::Keep_Laue_Agreement(phase, pattern, out.Chi2, out.SumF2w, out.SumF2w_Main, out.SumF2w_Sat);
  LD::Keep_Laue_R_Bragg(phase, pattern, out.RF2);
  const RD::Pattern_Record& pat = RD::Pattern(pattern);
  if (pat.Ls2 == 4 && pat.Ipr >= 0) {
    int count = Put_Progress_Curve(pattern, out.Progress);
    // The plotted pattern number is forced into 1 to NPATT, so an out-of-range setting shows the
    // nearest valid pattern.
    if (pattern == std::clamp(RD::Run.Pattern_To_Plot, 1, std::max(1, D::NPATT))) FE::Show_Progress(count);
  }
}

int Put_Progress_Curve(int pattern, const std::vector<Progress_Point>& points) {
  if (pattern < 1 || pattern > D::NPATT) return 0;
  // All three arrays are checked before anything is written; on an early return the pattern's
  // point count is left untouched.
  for (const auto* a : {&D::TXV, &D::Y, &D::YC})
    if (!a->allocated() || pattern > a->ubound(2)) return 0;
  // A Laue pattern has no profile of its own: its point arrays are free for the curve, which the hook and every
  // later drawing read as the pattern's points.
  const int room = std::min({D::TXV.ubound(1), D::Y.ubound(1), D::YC.ubound(1)});
  // The smallest of the three arrays sets the limit and points beyond it are dropped: 620 points
  // with room for 500 give a curve of 500.
  const int n = std::min(static_cast<int>(points.size()), std::max(room, 0));
  for (int i = 1; i <= n; ++i) {
    const Progress_Point& q = points[static_cast<std::size_t>(i - 1)];
    D::TXV(i, pattern) = q.S;
    D::Y(i, pattern) = q.Fo;
    D::YC(i, pattern) = q.Calc;
  }
  // Set even when there are no points, so the count of an earlier curve does not remain.
  PD::Set_Point_Count(pattern, n);
  return n;
}

float Write_Laue_Obs_Calc(int pattern, int phase, int mode) {
  if (pattern < 1 || pattern > D::NPATT || phase < 1 || phase > D::NPHT || !D::FF.allocated()) return 0.0f;
  // Keeping the result is part of every mode, including mode 2, which prints nothing: chi2, the
  // weighted sums and RF2 are stored each time.
  const Listing_Out out = Laue_Obs_Calc(Laue_Listing_Input(pattern, phase, mode));
  Keep_Laue_Listing(pattern, phase, out);
  return out.Chi2;
}

float Laue_Phase_R_Bragg(int pattern, int phase, int mode) {
  Write_Laue_Obs_Calc(pattern, phase, mode);
  // The call above returns chi2, so RF2 is read back from where Keep_Laue_Listing stored it. If FF
  // is not allocated nothing new is stored, and the value already held is returned.
  return pattern >= 1 && pattern <= D::NPATT && phase >= 1 && phase <= D::NPHT ? LD::Laue_R_Bragg(phase, pattern)
                                                                                 : 0.0f;
}

}  // namespace Vardex_Laue_Intensities
