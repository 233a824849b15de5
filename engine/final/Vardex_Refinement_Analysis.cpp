/*
 * Judges a finished refinement of one pattern and writes the result to Summary_Unit, with key
 * figures repeated on Rpa_Unit on request. The main routine first derives its figures from shared
 * results: phase fractions, an expected R-factor, classes of the refined parameters and effective
 * reflection numbers that allow for overlap. It then prints them as global, per-phase and
 * standard-deviation sections. Last, it passes a few of them to a separate rule function, which
 * returns message numbers that a switch turns into text. Phases with Irf of 4 or -4 are kept out
 * of the fractions and the per-phase tables.
 */
#include "final/Vardex_Refinement_Analysis.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "final/Vardex_Bragg_Factors.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "math/ORVL_Random_Deviates.hpp"
#include "math/orvl_math_general.hpp"
#include "pattern_data/Vardex_Resolution_File.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace Vardex_Refinement_Analysis {

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace BF = Vardex_Bragg_Factors;
namespace PS = Vardex_Pattern_Statistics;
namespace FE = Vardex_Front_End;
namespace MG = orvl_math_general;
using Vardex_Constants::Deg_Per_Rad_F;
using Vardex_Constants::Pi_F;
using Vardex_Constants::Rpa_Unit;
using Vardex_Constants::Summary_Unit;
using Vardex_Constants::Two_Pi_F;

constexpr float Q_Per_Degree = 0.1096622f;  // pi^2/90: dQ per degree of 2theta, with Q = 4 pi sin(theta)/lambda
// This is 2 pi^2. It enters the expected spacing of reflections in Q, where a shell of reciprocal
// space holds V Q^2 dQ / (2 pi^2) lattice points.
constexpr float Two_Pi_Squared = 19.739208f;

// None marks a parameter that no slot has claimed yet. Vector counts with the profile parameters
// in the totals, but it is a kind of its own when slots of one parameter are compared.
enum Kind { None = 0, Global = 1, Profile = 2, Vector = 3, Intensity = 4 };

// A zero denominator gives 0, so empty patterns and missing sums print as 0 instead of infinity.
float ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
// A negative argument is raised to 0 before the root.
float root(float a) { return std::sqrt(std::max(a, 0.0f)); }

void line(const std::string& s) { vx::rt::write_line(Summary_Unit, s); }
void blank() { line(""); }
template <typename... Items>
void put(const char* fmt, const Items&... items) {
  line(vx::rt::sformat(fmt, items...));
}

// The point of an abscissa: from the constant step, or searched among the abscissae; kept inside the pattern.
int point_of(const RD::Pattern_Record& pat, const vx::rt::Vec<float>& x, int npts, float a) {
  int c = 0;
  if (pat.Step_Constant == 1) {
    // Adding 1.5 and truncating gives the nearest point, counted from 1: with Thmin 10, Step 0.05
    // and a of 10.12, r is 3.9 and the point is 3, at 10.10. The clamp comes before the cast
    // because a float beyond the range of int has no defined conversion. Results from -1 to npts +
    // 1 are possible, so callers must bound them before indexing.
    const float r = ratio(a - pat.Thmin, pat.Step) + 1.5f;
    c = std::isfinite(r) ? static_cast<int>(std::clamp(r, -1.0f, static_cast<float>(npts + 1))) : 0;
  } else {
    c = MG::locate_r(x, npts, a);
  }
  return c;
}

}  // namespace

// Gathers warnings while counting a penalty score, then picks at most one closing verdict from a
// or b. The numbers are pushed in rising order, which is the order in which the messages are
// printed.
std::vector<int> Advice_Records(const Advice_Inputs& in) {
  std::vector<int> records;
  // One parameter shared between distinct kinds already gives 4, enough for record 57 and too much
  // for any verdict. The other penalties cannot reach 4 alone: chi2 is never both below 0.9 and
  // above 10, so they add up to 3 at most.
  int score = 4 * std::max(in.Distinct_Kind_Parameters, 0);
  int a = 0, b = 0;
  const float chi2 = in.Chi2, rbw = in.RBragg_Weighted;
  if (chi2 < 0.9f) {
    records.push_back(51);
    ++score;
  }
  if (in.Preferred_Orientation_Job1) {
    records.push_back(52);
    ++score;
  }
  // Here chi2 is moderate, so a verdict is prepared: a for a low Bragg factor, b for a high one.
  // Above 10 both stay 0 and no verdict can follow. A chi2 of exactly 3 with rbw below 5 leaves a
  // at 1.
  if (chi2 <= 10.0f) {
    if (rbw >= 8.0f) {
      b = 1;
      if (rbw < 15.0f && chi2 < 3.0f) b = 5;
    } else {
      a = 1;
      if (rbw < 5.0f) {
        if (chi2 > 3.0f) a = 5;
        else if (chi2 < 3.0f) a = 10;
      }
    }
  } else if (rbw >= 8.0f) {
    records.push_back(53);
    ++score;
  } else {
    records.push_back(54);
    // Record 55 continues the text of record 54, so it must follow it directly. It applies for rbw
    // above 5 and below 8.
    if (rbw > 5.0f) records.push_back(55);
  }
  if (in.Eclectic_Ratio < 4.0f) {
    records.push_back(56);
    ++score;
  }
  if (score > 3) records.push_back(57);
  // The best verdict needs a score of 0, the others allow 1. With chi2 2, rbw 4 and no penalty, a
  // is 10 and record 60 is returned; a single penalty would leave that case without a verdict.
  if (score < 2 && a == 1) records.push_back(58);
  if (score < 2 && a == 5) records.push_back(59);
  if (score < 1 && a == 10) records.push_back(60);
  if (score < 2 && b == 1) records.push_back(61);
  if (score < 2 && b == 5) records.push_back(62);
  return records;
}

// Reads the shared results of the last cycle, so statistics, Bragg sums and reflection entries
// must be in place for pattern n. Counts are clamped to the array extents before any loop. Work
// arrays have one spare element so that phases, parameters and points can be indexed from 1.
void Write_Refinement_Analysis(int n) {
  const RD::Run_Record& run = RD::Run;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  const PS::Pattern_Statistics_Record& st = PS::Pattern_Statistics(n);
  const int nph = std::clamp(RD::Phase_Count(), 0, D::NPHT);
  const int npar = std::max(run.N_Refined, 0);
  const int npts = std::clamp(pat.NPTS, 0, std::min({D::Y.extent(1), D::VAR.extent(1), D::YC.extent(1),
                                                    D::TXV.extent(1), D::KR.extent(1)}));
  const std::int64_t M = D::MaxREFLX;
  const bool rpa = run.Rpa > 0;
  auto irf4 = [&](int p) { return std::abs(RD::Phase_Pattern(p, n).Irf) == 4; };

  // 1. Phase fractions of the observed intensity; a phase of integrated intensities keeps its own sum.
  std::vector<float> x(static_cast<size_t>(D::NPHT) + 1, 0.0f);
  float S = 0.0f;
  for (int p = 1; p <= nph; ++p)
    if (!irf4(p)) S += BF::SumIobs(p, n);
  float rbw = 0.0f, rfw = 0.0f;
  // The 1000 is a start value above any expected width. A phase with no reflection in range keeps
  // it, together with position 0.
  std::vector<float> fwhm_min(x.size(), 1000.0f), x_sharp(x.size(), 0.0f);
  for (int p = 1; p <= nph; ++p) {
    if (irf4(p)) {
      x[static_cast<size_t>(p)] = BF::SumIobs(p, n);
      continue;
    }
    x[static_cast<size_t>(p)] = ratio(BF::SumIobs(p, n), S);
    // The averages weight each phase by its share of the intensity: sums of 300 and 100 give
    // fractions 0.75 and 0.25, and Bragg factors 4 and 8 then average to 5.
    rbw += BF::RBragg(p, n) * x[static_cast<size_t>(p)];
    rfw += BF::RF(p, n) * x[static_cast<size_t>(p)];
  }

  // 2, 3. The R-factor counting statistics alone would give, from one Poisson draw per point, and the residuals
  // of the four quarters of the pattern. The cycles calculate every point, those no reflection reaches too.
  FE::Set_Random_Seed(vx::rt::FVec<int, 8>{});
  vx::rt::Vec<float> abscissa;
  // The copy is made only for a variable step, the one case in which point_of reads it. With a
  // constant step the vector stays empty.
  if (pat.Step_Constant != 1 && npts > 0) {
    abscissa = vx::rt::Vec<float>(npts);
    for (int i = 1; i <= npts; ++i) abscissa(i) = D::TXV(i, n);
  }
  std::vector<char> excluded(static_cast<size_t>(npts) + 1, 0);
  const int nex = std::clamp(pat.Nex, 0, D::IEXCL);
  for (int e = 1; e <= nex; ++e) {
    // Regions can reach past the pattern, so both ends are bounded here. If a region lies wholly
    // outside, first exceeds last and nothing is marked; overlapping regions simply set the same
    // flags twice.
    const int first = std::max(point_of(pat, abscissa, npts, pat.Excl_Low(e)), 1);
    const int last = std::min(point_of(pat, abscissa, npts, pat.Excl_High(e)), npts);
    for (int i = first; i <= last; ++i) excluded[static_cast<size_t>(i)] = 1;
  }
  // The fourth quarter takes what the division leaves over: with 10 points v is 2, and the
  // quarters hold 2, 2, 2 and 4 points.
  const int v = npts / 4;
  float E = 0.0f;
  float quarter[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 1; i <= npts; ++i) {
    if (D::KR(i, n) == M || excluded[static_cast<size_t>(i)]) continue;
    const float y = D::Y(i, n), var = D::VAR(i, n);
    // f scales the intensity to a count whose Poisson spread matches the variance. For y 200 and
    // var 50, f is 4: the draw has mean 800 and deviation 28.3, which divided by 4 is 7.07, the
    // root of 50. The negated test below also catches NaN.
    float f = var > 0.0f ? y / var : 1.0f;
    if (!(f >= 1.0e-4f)) f = 1.0f;
    int kappa = 0;
    ORVL_Random_Deviates::poisson_deviate(y * f, kappa);
    E += std::abs(y - static_cast<float>(kappa) / f);
    const int q = i <= v ? 1 : i <= 2 * v ? 2 : i <= 3 * v ? 3 : 4;
    quarter[q] += y - D::YC(i, n);
  }
  const float exp_rp = 100.0f * ratio(E, st.SumYobs), exp_crp = 100.0f * ratio(E, st.SumYnet);

  // 4, 5. The classes of the refined parameters: the first list that holds a parameter decides its class; a
  // parameter that other slots hold under another kind is counted there.
  std::vector<int> C(static_cast<size_t>(npar) + 1, None), N(C.size(), 0), Dk(C.size(), 0);
  // C holds the class of a parameter, N the number of slots that refer to it, and Dk how many of
  // those slots are of a kind other than its class.
  int nglob = 0, nprof = 0, nint = 0;
  std::vector<int> nintdp(x.size(), 0), nprofp(x.size(), 0);
  bool po = false;
  auto valid = [&](int k) { return k >= 1 && k <= npar; };
  // Only the first slot met counts a parameter, so one shared by phases 1 and 2 is added to phase
  // 1 alone and the totals hold no duplicates. po is likewise set only if that first slot is a
  // preferred-orientation one.
  auto classify = [&](int k, Kind kind, int p, bool pref) {
    if (!valid(k) || C[static_cast<size_t>(k)] != None) return;
    C[static_cast<size_t>(k)] = kind;
    if (kind == Global) ++nglob;
    if (kind == Profile || kind == Vector) {
      ++nprof;
      ++nprofp[static_cast<size_t>(p)];
    }
    if (kind == Intensity) {
      ++nint;
      ++nintdp[static_cast<size_t>(p)];
      if (pref) po = true;
    }
  };
  // The order of the visits decides the classes: global slots, then for each phase its profile
  // slots, propagation vectors and atoms. Both passes use this one walk, so they see the same
  // slots. Slots that hold no valid parameter number are visited too, and the visitors must reject
  // them.
  auto each_slot = [&](auto&& visit) {
    for (int s = 1; s <= D::NGL; ++s) visit(pat.Glb_Num(s), Global, 0, false);
    for (int p = 1; p <= nph; ++p) {
      const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(p, n);
      for (int s = 1; s <= D::MPAR; ++s) {
        const bool pref = s == RD::slot::Pref1 || s == RD::slot::Pref2;
        visit(pp.Num(s), pref ? Intensity : Profile, p, pref);
      }
      for (int j = 1; j <= std::clamp(RD::Phase(p).Nvk, 0, D::N_EQ); ++j)
        for (int c = 1; c <= 3; ++c) visit(RD::Restraints(p).Kvec(j).Num(c), Vector, p, false);
      const int first = RD::Atom_Offset(p);
      for (int a = 1; a <= std::max(RD::Phase(p).Nat, 0) && first + a <= D::NATS; ++a)
        for (int s = 1; s <= D::NAT_P; ++s) visit(RD::Atoms(first + a).Num(s), Intensity, p, false);
    }
  };
  // The first pass follows the lists in their order, so the classes come from the first slot met.
  each_slot([&](int k, Kind kind, int p, bool pref) { classify(k, kind, p, pref); });
  // A parameter held by a profile slot and a vector slot ends with N 2 and Dk 1, while nprof
  // counted it once.
  each_slot([&](int k, Kind kind, int, bool) {
    if (!valid(k)) return;
    ++N[static_cast<size_t>(k)];
    if (kind != C[static_cast<size_t>(k)]) ++Dk[static_cast<size_t>(k)];
  });

  // 6. The reflections: the independent ones and the effective numbers at three overlap levels.
  int nref_total = 0;
  // Excluded phases add nothing to the length of the reflection list, which is then bounded by the
  // arrays that hold it.
  for (int p = 1; p <= nph; ++p)
    if (!RD::is_true(RD::Phase(p).Excluded)) nref_total += RD::Phase_Pattern(p, n).N_Refl;
  nref_total = std::clamp(nref_total, 0, std::min(D::IREFS.extent(1), D::REFS.extent(1)));
  int count = 0, j1 = 0, j2 = 0;
  float sum_h = 0.0f;
  float eff[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<int> nref(x.size(), 0);
  std::vector<std::vector<float>> enref(x.size(), std::vector<float>(4, 0.0f));
  // An entry with a phase number outside 1 to nph weighs nothing in the overlap sums.
  auto fraction = [&](int q) { return q >= 1 && q <= nph ? x[static_cast<size_t>(q)] : 0.0f; };
  for (int j = 1; j <= nref_total; ++j) {
    const Vardex_Reflections::Reflection_Code rc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, n));
    const int q = rc.phase;
    const float P = D::REFS(j, 2, n), H = D::REFS(j, 1, n);
    const Vardex_Reflections::Entry_Window window = Vardex_Reflections::Window_Of_Entry(n, j);
    const float T = window.x;
    // The entries of the range, as the cycles take them.
    if (!Vardex_Reflection_Order::Entry_In_Range(n, window) || rc.wavelength != 1) continue;
    ++count;
    sum_h += H;
    // Zero means that no entry has been accepted yet; afterwards j1 and j2 are the first and last
    // accepted entries in list order.
    if (j1 == 0) j1 = j;
    j2 = j;
    if (q < 1 || q > nph || npts < 1) continue;
    const int c = std::clamp(point_of(pat, abscissa, npts, T), 1, npts);
    // KR packs the first and last entry that reach a point in base M. If M were 1000, a value of
    // 25012 would unpack to 12 and 25. Looking only at that range avoids comparing each reflection
    // with the whole list.
    const std::int64_t kr = D::KR(c, n);
    const int first = static_cast<int>(std::max<std::int64_t>(1, kr % M));
    const int last = static_cast<int>(std::min<std::int64_t>((kr / M) % M, nref_total));
    if (H < fwhm_min[static_cast<size_t>(q)]) {
      fwhm_min[static_cast<size_t>(q)] = H;
      x_sharp[static_cast<size_t>(q)] = P;
    }
    // sa sums the weights of neighbours from all phases and sp those of the same phase. Index 1 to
    // 3 stands for windows of one, a half and a quarter of the width H to either side of T.
    float sa[4] = {0.0f, 0.0f, 0.0f, 0.0f}, sp[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = first; k <= last; ++k) {
      const Vardex_Reflections::Reflection_Code kc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, n));
      if (kc.wavelength != 1) continue;
      const float tk = Vardex_Reflections::Peak_Position(n, k);
      for (int l = 1; l <= 3; ++l) {
        const float half = l == 1 ? H : l == 2 ? H / 2.0f : H / 4.0f;
        if (T - half <= tk && tk <= T + half) {
          sa[l] += fraction(kc.phase);
          if (kc.phase == q) sp[l] += fraction(q);
        }
      }
    }
    ++nref[static_cast<size_t>(q)];
    for (int l = 1; l <= 3; ++l) {
      // The floor of 1 stops a reflection from adding more than its phase fraction, and it
      // prevents division by 0 when the window is empty. In a single-phase pattern, three
      // reflections inside one window make sa 3, so each adds 1/3 and together they count as one.
      sa[l] = std::max(sa[l], 1.0f);
      sp[l] = std::max(sp[l], 1.0f);
      eff[l] += fraction(q) / sa[l];
      enref[static_cast<size_t>(q)][static_cast<size_t>(l)] += fraction(q) / sp[l];
    }
  }

  // 7, 8. The average width, in steps too, and the ratios of effective reflections to intensity parameters.
  const float hav = ratio(sum_h, static_cast<float>(count));
  // F is the average width in steps; a variable step uses the mean step. With 1001 points over 100
  // degrees and a width of 0.3, F is 3. It also feeds the Pawley factor further down.
  float F = 0.0f;
  if (pat.Step_Constant == 1)
    F = ratio(hav, pat.Step);
  else if (npts >= 2)
    F = ratio(static_cast<float>(npts - 1) * hav, D::TXV(npts, n) - D::TXV(1, n));
  // With no intensity parameter the divisor becomes 1, so the ratios equal the effective numbers.
  const float nm = static_cast<float>(std::max(1, nint));
  float rho[4] = {0.0f, eff[1] / nm, eff[2] / nm, eff[3] / nm};

  // 11, 12. Scott's formula and the expected corrections.
  const float chi2 = st.Chi2;
  // With 3 global and 10 profile parameters, 2000 points and a residual of 2500, K is 513. For 60
  // effective reflections and 20 intensity parameters, den is 40 and the result is 513 / 40 + 1 =
  // 13.8. A den of 0 gives 0.
  const int K = static_cast<int>(static_cast<float>(nglob - st.Points_With_Reflections + nprof) + st.B_Residual);
  float scott[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int l = 1; l <= 3; ++l) {
    const float den = eff[l] - static_cast<float>(nint);
    scott[l] = den != 0.0f ? std::abs(static_cast<float>(K) / den + 1.0f) : 0.0f;
  }

  // The positions of the first and last reflection in the variables of the pattern. Q is 2 pi/d throughout.
  auto s_of = [&](float X) {
    if (pat.Uni == 1) return ratio(pat.Glb(RD::glb::Dtt1), X);
    if (pat.Uni == 2) return ratio(X, pat.Glb(RD::glb::Dtt1));
    return ratio(2.0f * std::sin(X / (2.0f * Deg_Per_Rad_F)), pat.Lambda1);
  };
  const float X1 = j1 > 0 ? D::REFS(j1, 2, n) : 0.0f, X2 = j2 > 0 ? D::REFS(j2, 2, n) : 0.0f;
  const float s1 = s_of(X1), s2 = s_of(X2);
  const float d1 = ratio(1.0f, s1), d2 = ratio(1.0f, s2);

  const std::string dashes = std::string(7, ' ') + std::string(52, '-');
  blank();
  blank();
  line(dashes);
  put("(A,I2,A)", "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", n, "   -");
  line(dashes);
  blank();
  blank();
  line(" => GLOBAL INDICATORS:");
  blank();
  line("    The first and last reflections appears at:");
  put("(A,2F14.3)", "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", X1, X2);
  put("(A,2F10.4)", "    s (angstroms-1) => ", s1, s2);
  put("(A,2F10.4)", "    D (angstroms  ) => ", d1, d2);
  // Half of s is sin(theta)/lambda, by Bragg's law.
  put("(A,2F10.4)", "    sin(theta/lamb) => ", ratio(0.5f, d1), ratio(0.5f, d2));
  put("(A,2F10.4)", "    Q (angstroms-1) => ", Two_Pi_F * s1, Two_Pi_F * s2);
  blank();
  put("(2(A,F8.4))", "    The average FWHM is: ", hav, "  Fwhm(av)/step = ", F);
  blank();
  put("(A,4F11.2,A)", " => Sum(Yiobs-Yical): ", quarter[1], quarter[2], quarter[3], quarter[4], " <- Four regions");
  put("(A,F11.2)", "            Total ->  ", quarter[1] + quarter[2] + quarter[3] + quarter[4]);
  blank();
  put("(A,F8.2,A,F8.2)", "  Expected Rp (background uncorrected): ", exp_rp, " Observed-> ", st.Rp);
  put("(A,F8.2,A,F8.2)", "  Expected cRp(background   corrected): ", exp_crp, " Observed-> ", st.Rp_Conv);
  put("(A,F8.2)", "  -> Ratio Rp/Exp=cRp/cExp: ", ratio(st.Rp, exp_rp));
  put("(A,F8.2)", "  Weighted Average Bragg R-factor: ", rbw);
  put("(A,F8.2)", "  Weighted Average      RF-factor: ", rfw);
  put("(A,F8.2)", "  Reduced Chi-square : ", chi2);
  blank();
  put("(A,I6)", " => Total number of \"independent\" reflections: ", count);
  line("    Effective number (account for resolution) of reflections: ");
  put("(A,F6.1)", "                      at level p=1.00  :", eff[1]);
  put("(A,F6.1)", "                      at level p=0.50  :", eff[2]);
  put("(A,F6.1)", "                      at level p=0.25  :", eff[3]);
  blank();
  line("    A reflection contributes as x/(x+nearest), where \"x\"  ");
  line("    is the fraction of the total area of the current phase and ");
  line("   \"nearest\" is the number of adjacent reflections verifying the formula:");
  blank();
  line("    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ");
  blank();
  line("   \"nearest\" is weighted by the corresponding \"x(s)\" ");
  blank();
  put("(A,I6)", " =>             Number of global  refined parameters: ", nglob);
  put("(A,I6)", "                Number of profile refined parameters: ", nprof);
  put("(A,I6)", "    Number of intensity-affecting refined parameters: ", nint);
  line("      (Preferred orientation belongs to this class)   ");
  blank();
  line(" => (Effective Number of reflections)/(Number of intensity parameters)= refni");
  put("(A,F6.1)", "      Ratio ( Optimistic view,p=0.25): ", rho[3]);
  put("(A,F6.1)", "      Ratio (Pessimistic view,p=1.00): ", rho[1]);
  put("(A,F6.1)", "      Ratio (   Eclectic view,p=0.50): ", rho[2]);
  // The Rpa records repeat the figures just printed, each under a short tag at the start of the
  // line.
  if (rpa) {
    vx::rt::write(Rpa_Unit, "(A,2F8.3)", "EXRP ", exp_rp, ratio(st.Rp, exp_rp));
    vx::rt::write(Rpa_Unit, "(A,I5,3F8.2)", "REFL ", count, eff[1], eff[2], eff[3]);
    vx::rt::write(Rpa_Unit, "(A,3I5)", "REFP ", nglob, nprof, nint);
    vx::rt::write(Rpa_Unit, "(A,3F8.2)", "SOLV ", rho[1], rho[2], rho[3]);
  }

  // 9, 10. The phases: the sharpest reflection, the effective numbers, their ratios and chi-squares.
  blank();
  line(" => PHASE DEPENDENT INDICATORS:");
  blank();
  line(" => Positions and FWHM of the sharpest reflection");
  blank();
  line("     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  blank();
  auto listed = [&](int p) { return RD::Phase_In_Pattern(p, n) && !irf4(p); };
  for (int p = 1; p <= nph; ++p) {
    if (!listed(p)) continue;
    const float X = x_sharp[static_cast<size_t>(p)], H = fwhm_min[static_cast<size_t>(p)];
    float Q = 0.0f, DQ = 0.0f, dd = 0.0f;
    if (pat.Uni == 1 || pat.Uni == 2) {
      Q = Two_Pi_F * s_of(X);
      // Q is proportional to 1/X or to X here, so its relative width equals that of X to first
      // order.
      DQ = ratio(H * Q, X);
      dd = 100.0f * ratio(H, X);
    } else {
      const float theta = X / (2.0f * Deg_Per_Rad_F);
      Q = ratio(4.0f * Pi_F * std::sin(theta), pat.Lambda1);
      DQ = ratio(H * Q_Per_Degree * std::cos(theta), pat.Lambda1);
      dd = 100.0f * ratio(DQ, Q);
    }
    // The expected gap falls with cell volume and Q^2 and grows with the number of symmetry
    // operators: Nsym 8, volume 1000 and Q 2 give 157.9 / 4000 = 0.039.
    const float delta = ratio(Two_Pi_Squared * static_cast<float>(RD::Phase(p).Nsym), RD::Phase_Cell_Volume(p, n) * Q * Q);
    put("(I8,2X,F9.2,F9.4,F9.4,2F9.5,F7.3)", p, X, H, Q, DQ, delta, dd);
  }
  blank();
  line("   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms");
  line(" Delta is the expected step between consecutive reflections at Q");
  blank();
  line(" Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  line("                                         R:p=1  R:p=1/2  R:p=1/4");
  std::vector<std::vector<float>> dof(x.size(), std::vector<float>(4, 0.0f)), chi_i = dof;
  for (int p = 1; p <= nph; ++p) {
    if (irf4(p)) continue;
    const size_t ps = static_cast<size_t>(p);
    for (int l = 1; l <= 3; ++l) {
      const float en = enref[ps][static_cast<size_t>(l)];
      if (!RD::Phase_In_Pattern(p, n)) {
        chi_i[ps][static_cast<size_t>(l)] = en;
        continue;
      }
      // The degrees of freedom are never below 1 here, even with more parameters than effective
      // reflections. With 40 effective reflections, 10 parameters and a BraggChi of 120, they are
      // 30 and the chi-square is 4.
      dof[ps][static_cast<size_t>(l)] = std::max(1.0f, en - static_cast<float>(nintdp[ps]));
      chi_i[ps][static_cast<size_t>(l)] = BF::BraggChi(p, n) / dof[ps][static_cast<size_t>(l)];
    }
  }
  for (int p = 1; p <= nph; ++p) {
    if (!listed(p)) continue;
    const size_t ps = static_cast<size_t>(p);
    const float m = static_cast<float>(std::max(1, nintdp[ps]));
    put("(1X,I5,F8.2,3I8,3F8.2)", p, 100.0f * x[ps], nintdp[ps], nprofp[ps], nref[ps], enref[ps][1], enref[ps][2],
        enref[ps][3]);
    // This second row sits under the effective numbers and divides them by the phase's intensity
    // parameters, with the same floor of 1 as the global ratios.
    put("(38X,3F8.2)", enref[ps][1] / m, enref[ps][2] / m, enref[ps][3] / m);
  }
  line("  Where:");
  line("  %Cont: percentage of the total integrated intensity (100x)");
  line(" Nintdp: Number of intensity-affecting refined parameters");
  line(" Nprofp: Number of profile refined parameters");
  line("   Nref: Number \"independent\" contributing reflections");
  line("  Enref: Effective Number of reflections for each p-value");
  line("R:p=1/n: Ratio Enref(Effective)/Nintdp <- \"Solvability Index\" ");
  blank();

  // 11, 12. The standard deviations.
  blank();
  line(" => ANALYSIS OF STANDARD DEVIATIONS");
  blank();
  const std::string thirteen(13, ' ');
  for (int p = 1; p <= nph; ++p) {
    if (!listed(p)) continue;
    const size_t ps = static_cast<size_t>(p);
    put("(A,I2,A,3F8.2)", "    Phase: ", p, " Degrees of freedom for p=1, 1/2, 1/4: ", dof[ps][1], dof[ps][2], dof[ps][3]);
    put("(A,A,3F8.2)", thirteen, " Chi2 based on integrated intensities: ", chi_i[ps][1], chi_i[ps][2], chi_i[ps][3]);
  }
  put("(A,A,3F8.2)", thirteen, " Calculated with Scott'S FORMULA     : ", scott[1], scott[2], scott[3]);
  blank();
  line(" => Standard deviations concern the PRECISION of parameters and");
  line("    represent ACCURACY only if there is no systematic errors");
  line("    A better estimate of the accuracy of structural parameters");
  line("    is obtained multiplying sigmas by the parameter SCOR");
  put("(A,F8.4,A)", " -> SCOR = ", st.Scor, " { Berar'S FORMULA}");
  put("(A,F8.4,A)", " -> SCOR = ", root(F), " {Pawley'S FORMULA}");
  if (rpa) vx::rt::write(Rpa_Unit, "(A,F10.4)", "SCOR ", st.Scor);
  line(" -> Application of modified Scott'S FORMULA");
  for (int p = 1; p <= nph; ++p) {
    if (irf4(p)) continue;
    const size_t ps = static_cast<size_t>(p);
    float scor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Each factor is the root of the phase's integrated-intensity chi-square over that of the
    // whole profile: 4 over 2 gives 1.41. A profile chi-square of 0 gives 0.
    for (int l = 1; l <= 3; ++l) scor[l] = root(ratio(chi_i[ps][static_cast<size_t>(l)], chi2));
    put("(A,3F8.4)", "    SCOR(p=1,1/2,1/4) = ", scor[1], scor[2], scor[3]);
    if (rpa) vx::rt::write(Rpa_Unit, "(A,I1,2X,3F8.2)", "SCOR", p, scor[1], scor[2], scor[3]);
  }
  put("(A,3F8.4)", "    SCOR(expected Si) = ", root(ratio(scott[1], chi2)), root(ratio(scott[2], chi2)),
      root(ratio(scott[3], chi2)));
  line("   Warning! Do not take into account Scott'S SCOR");
  line("            These indicators are under test....");

  // The parameters that several slots hold.
  blank();
  line(" => ANALYSIS OF CORRELATED PARAMETERS ");
  blank();
  int correlated = 0;
  int distinct = 0;
  for (int k = 1; k <= npar; ++k) {
    if (N[static_cast<size_t>(k)] <= 1) continue;
    ++correlated;
    put("(A,I4,A,I4,A)", "  -> The parameter: ", k, " appears", N[static_cast<size_t>(k)], " times");
  }
  put("(A,I4)", "  -> The number of correlated parameters is :", correlated);
  blank();
  // Each parameter listed here raises distinct, which alone is enough to turn the closing advice
  // into a warning.
  for (int k = 1; k <= npar; ++k) {
    if (Dk[static_cast<size_t>(k)] <= 0) continue;
    ++distinct;
    put("(A,I4,A)", " => WARNING!!!  Parameter: ", k, " -> correlation of distinct kind");
  }

  // 13. The advice.
  Advice_Inputs in;
  in.Distinct_Kind_Parameters = distinct;
  in.Chi2 = chi2;
  // The question about preferred orientation is raised only for jobs 1 and -1 in which such a
  // parameter is refined.
  in.Preferred_Orientation_Job1 = po && std::abs(pat.Job) == 1;
  in.RBragg_Weighted = rbw;
  // The advice uses the half-width window, the middle of the three overlap levels.
  in.Eclectic_Ratio = rho[2];
  for (int r : Advice_Records(in)) {
    // The case numbers must agree with those pushed by Advice_Records; a number without a case
    // prints nothing.
    switch (r) {
      case 51:
        line(" => WARNING!:");
        line("  Reduced Chi-square  TOO LOW, probably the standard deviations");
        line("  of the data are not correct and/or you are using an excessive");
        line("  number of parameters");
        break;
      case 52:
        line(" => WARNING!:");
        line("  Are you really dealing with a preferred orientation problem?");
        break;
      case 53:
        line(" => WARNING!:");
        line("  Reduced Chi-square and average R-Bragg are TOO HIGH");
        line("  the model should be improved  ");
        break;
      case 54:
        line(" => WARNING!:");
        line("  Reduced Chi-square  TOO HIGH, the model is probably good but");
        line("  the residuals are dominated by systematic errors in profile.");
        break;
      case 55: line("  Try to improve the peak shape model!"); break;
      case 56:
        line(" => WARNING!:");
        line("  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint");
        line("  your intensity-affecting parameters could be rather inaccurate !");
        blank();
        break;
      case 57: line(" => Please, check carefully what are you doing!"); break;
      case 58: line(" => Your refinement could still be improved!"); break;
      case 59: line(" => Your refinement seems to be rather good!"); break;
      case 60: line(" => Your refinement seems to be very good!"); break;
      case 61:
        line(" => Your Chi-square is NOT HIGH but the model could be improved");
        line("    if the statistic is good enough!");
        break;
      case 62:
        line(" => Chi-square is LOW but the HIGH R-Bragg factor can be due to");
        line("    a bad structural model and/or a rather poor statistic");
        break;
      default: break;
    }
  }
}

}  // namespace Vardex_Refinement_Analysis
