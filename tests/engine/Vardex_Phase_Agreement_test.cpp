// Phase agreement factors: the Gamma-ratio tables of the Pearson VII constants, the Rietveld partition of the
// observed counts (floors, excluded regions, points without Bragg contribution) and the intensity extraction of
// profile matching through a whole NaCl job.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cycle/Vardex_Phase_Agreement.hpp"
#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "engine_test_support.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PA = Vardex_Phase_Agreement;
using engine_test::Cycle_Run;
using engine_test::has_line;
using engine_test::run_cycles;

double exact_ratio(double m) { return std::exp(std::lgamma(m) - std::lgamma(m - 0.5)); }

// Table entries are read exactly at the grid points; elsewhere the linear reading and the recurrence stay
// within the interpolation error of the 0.02 grid.
TEST(GammaRatio, TablesInterpolationAndRecurrence) {
  struct Row {
    float m;
    double G, dG, tol;
  };
  // The slope entries carry about four significant figures (within 3e-4 relative of the exact derivative).
  const std::vector<Row> rows = {
      {0.60f, 0.156535, 1.390576, 2e-6},
      {0.62f, 0.183771, 1.334036, 2e-6},
      {0.64f, 0.209926, 1.282282, 2e-6},
      {1.00f, 0.564190, 0.782274, 2e-6},
      {1.60f, 0.939207, 0.516400, 5e-6},  // read at 0.6 and raised once
      {1.13f, exact_ratio(1.13), -1.0, 1e-4},
      {2.10f, exact_ratio(2.1), -1.0, 1e-4},  // read at 1.1 and raised once
      {3.37f, exact_ratio(3.37), -1.0, 2e-4},
  };
  for (const Row& r : rows) {
    float G = 0.0f, dG = 0.0f;
    PA::Gamma_Ratio(r.m, G, dG);
    EXPECT_NEAR(G, r.G, r.tol) << "m = " << r.m;
    // At 1.6 the recurrence multiplies the slope entry of 0.6 by 6: its last figures give 6e-4 there.
    if (r.dG >= 0.0) {
      EXPECT_NEAR(dG, r.dG, (r.m > 1.5f ? 1e-3 : 3e-4) * r.dG) << "m = " << r.m;
    }
  }
  // The raised derivative against a central difference of the exact ratio.
  float G = 0.0f, dG = 0.0f;
  PA::Gamma_Ratio(2.1f, G, dG);
  const double slope = (exact_ratio(2.1 + 1e-4) - exact_ratio(2.1 - 1e-4)) / 2e-4;
  EXPECT_NEAR(dG, slope, 2e-3);
}

TEST(PearsonVII, ConstantsOfTheExponent) {
  PA::Pearson_VII_Shape(1.0f);  // a Lorentzian: u = 2, s = 1
  const auto& c = PA::Pearson_VII_Constants;
  EXPECT_NEAR(c.F, 1.0f, 1e-6f);
  EXPECT_NEAR(c.Norm, 2.0f * 0.564190f / 1.7724538f, 1e-5f);
  EXPECT_NEAR(c.G_Term, 0.6931472f, 1e-6f);
  EXPECT_NEAR(c.Dx, 2.7725887f * 2.0f, 1e-5f);
  EXPECT_NEAR(c.Mslope, 4.0f, 1e-6f);
  EXPECT_NEAR(c.Slope, 4.0f, 1e-6f);
  EXPECT_NEAR(c.Dlnc, 0.782274f / 0.564190f - 0.6931472f, 5e-4f);
}

TEST(PearsonVII, ExponentBelowTheTableStopsTheProgram) {
  engine_test::Scratch_Folder folder("pearson_stop");
  vx::rt::OpenOptions out;
  out.status = "replace";
  out.action = "write";
  vx::rt::open(7, "stop.out", out);
  const auto [last, status] = engine_test::stop_of([] { PA::Pearson_VII_Shape(0.55f); });
  vx::rt::close(7);
  EXPECT_EQ(status, 1);
  EXPECT_NE(last.find("Pearson VII M-value unacceptable!"), std::string::npos) << last;
  const std::vector<std::string> expected = {
      "", "", " => Unacceptable M value in calculating Pearson VII function  0.55", "", ""};
  EXPECT_EQ(engine_test::file_lines("stop.out"), expected);
}

// ------------------------------------------------------------------ the control file of a profile-matching job

// The profile-matching control file with another phase type: profile matching of either sign, with a fixed or a
// variable scale, is read (no atom lines follow).
TEST(ProfileMatchingControlFile, PhaseTypesTheReaderTakes) {
  engine_test::Scratch_Folder folder("match_reader");
  const std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n_match.pcr");
  const std::string header = "   0   0   0   2   0   0   0       0.0000   0   0";
  const size_t at = text.find(header);
  ASSERT_NE(at, std::string::npos);
  for (const char* jbt : {"   2", "  -2", "   3", "  -3"}) {
    std::string t = text;
    t.replace(at + 12, 4, jbt);
    engine_test::write_job_files(t, "match");
    EXPECT_EQ(engine_test::read_job_control_file("match", "reader.txt"), 0) << "Jbt" << jbt;
    EXPECT_EQ(RD::Phase(1).Nat, 0) << "Jbt" << jbt;
    EXPECT_EQ(RD::Phase_Pattern(1, 1).Val(1), 2.0f) << "Jbt" << jbt;
  }
}

// ------------------------------------------------------------------ partition on a set-up NaCl job

class Partition : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"phase_agreement"};
};

// Lines of one call on the listing and the screen.
struct Call_Lines {
  std::vector<std::string> out, screen;
};

Call_Lines agreement(int listing) {
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(7, "agree.out", o);
  engine_test::Screen_Capture screen("agree_screen.txt");
  PA::Phase_Agreement_Factors(listing, 1);
  vx::rt::close(7);
  return {engine_test::file_lines("agree.out"), screen.lines()};
}

// After the cycles of the refined NaCl job the partition gives a small Bragg R-factor; the lines are those of
// a nuclear phase, on the listing only with the listing flag.
TEST_F(Partition, RefinedJobReportsItsFactors) {
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  ASSERT_EQ(r.status, -1);
  const Call_Lines with = agreement(RD::L_True);
  ASSERT_EQ(with.out.size(), 5u);
  EXPECT_EQ(with.out[0], "");
  EXPECT_EQ(with.out[1], " => ---------> Pattern#  1");
  EXPECT_EQ(with.out[2], " => Phase:  1");
  EXPECT_EQ(with.out[3].substr(0, 22), " =>    Bragg R-factor:");
  EXPECT_EQ(with.out[4].substr(0, 22), " =>    RF-factor     :");
  EXPECT_LT(PA::Phase_Bragg_R(1, 1), 2.0f);
  EXPECT_GT(PA::Phase_Bragg_R(1, 1), 0.0f);
  const Call_Lines without = agreement(RD::L_False);
  EXPECT_TRUE(without.out.empty());
  ASSERT_GE(without.screen.size(), 4u);
  EXPECT_NE(without.screen[0].find("=> ---------> Pattern#       1"), std::string::npos) << without.screen[0];
  EXPECT_NE(without.screen[1].find("=> Phase:       1"), std::string::npos) << without.screen[1];
}

// Edge cases of the sums, each on the state the cycles left.
TEST_F(Partition, FloorsExcludedRegionsAndBraggPoints) {
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  ASSERT_EQ(r.status, -1);
  RD::Pattern_Record& pat = RD::Pattern(1);
  const int npts = pat.NPTS;
  const std::vector<float> yc0 = [&] {
    std::vector<float> v;
    for (int i = 1; i <= npts; ++i) v.push_back(D::YC(i, 1));
    return v;
  }();
  const float ff1 = D::FF(1, 1);

  // Every reflection in one excluded region: both sums stay 0 and the factors are 0.
  pat.Nex = 1;
  pat.Excl_Low(1) = 0.0f;
  pat.Excl_High(1) = 180.0f;
  agreement(RD::L_False);
  EXPECT_EQ(PA::Phase_Bragg_R(1, 1), 0.0f);
  pat.Nex = 0;

  // No calculated Bragg intensity anywhere: every area element counts whole, observed = calculated.
  for (int i = 1; i <= npts; ++i) D::YC(i, 1) = 0.0f;
  agreement(RD::L_False);
  EXPECT_NEAR(PA::Phase_Bragg_R(1, 1), 0.0f, 1e-3f);
  for (int i = 1; i <= npts; ++i) D::YC(i, 1) = yc0[static_cast<size_t>(i - 1)];

  // Points without a Bragg contribution never enter: the observed counts there may be anything.
  const float rb = [&] {
    agreement(RD::L_False);
    return PA::Phase_Bragg_R(1, 1);
  }();
  for (int i = 1; i <= npts; ++i)
    if (D::KR(i, 1) == 0 || D::KR(i, 1) == static_cast<std::int64_t>(D::MaxREFLX)) D::Y(i, 1) = 1.0e6f;
  agreement(RD::L_False);
  EXPECT_EQ(PA::Phase_Bragg_R(1, 1), rb);
  // A crystal-structure phase keeps its squared structure factors.
  EXPECT_EQ(D::FF(1, 1), ff1);
}

// Profile matching: twice the net calculated counts as observed counts double every extracted intensity.
TEST_F(Partition, ProfileMatchingTakesThePartitionedIntensity) {
  engine_test::set_up_job("nacl_n_match.pcr", "nacl_n_match");
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  ASSERT_EQ(r.status, -1);
  const int nref = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_GT(nref, 5);
  std::vector<float> before;
  for (int k = 1; k <= nref; ++k) before.push_back(D::FF(k, 1));
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
    const float b = Vardex_Reflection_Order::Point_Background ? Vardex_Reflection_Order::Point_Background(i, 1)
                                                              : D::BK(i, 1);
    D::Y(i, 1) = b + 2.0f * D::YC(i, 1);
  }
  agreement(RD::L_False);
  for (int k = 1; k <= nref; ++k) {
    // The peaks beyond the last point, whose tails alone reach the range, keep what they have.
    if (Vardex_Reflections::Peak_Position(1, k) > RD::Pattern(1).Thmax) continue;
    const float q = D::FF(k, 1) / before[static_cast<size_t>(k - 1)];
    EXPECT_NEAR(q, 2.0f, 2e-3f) << "reflection " << k;
  }
  // Each observed intensity twice the calculated one: half of the observed sum is difference.
  EXPECT_NEAR(PA::Phase_Bragg_R(1, 1), 50.0f, 0.1f);
}

// The starting intensity of a profile-matching phase without atoms: the net observed count at the peak times
// the width, over the multiplicity, Lorentz factor, scale and correction (with the Kfac floor of 1 in between); a
// peak beyond the last point, whose tail alone reaches the pattern, from the floor.
TEST_F(Partition, StartingIntensityOfProfileMatching) {
  engine_test::set_up_job("nacl_n_match.pcr", "nacl_n_match");
  engine_test::close_job();
  const RD::Pattern_Record& pat = RD::Pattern(1);
  const int npts = pat.NPTS;
  const float step = (D::TXV(npts, 1) - D::TXV(1, 1)) / static_cast<float>(npts - 1);
  const float kfac = 0.8772982f * RD::Phase(1).Cell->Volume * step / (1.54f * 1.54f * 1.54f);
  const float scale = RD::Phase_Pattern(1, 1).Val(1);
  const int nref = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_GT(nref, 5);
  for (int k = 1; k <= nref; ++k) {
    const float S = D::REFS(k, 4, 1);
    const float rho = kfac * S * std::sqrt(1.0f - S);
    const float xw = D::REFS(k, 2, 1) + pat.Glb(1);
    const int i = std::clamp(static_cast<int>((xw - pat.Thmin) / pat.Step + 1.5f), 1, npts);
    const float mlt_lp = D::REFS(k, 3, 1);  // the multiplicity is folded into the Lorentz factor after generation
    const float net = xw < pat.Thmin || xw > pat.Thmax ? 0.0f : std::fabs(D::Y(i, 1) - D::BK(i, 1));
    const float expected =
        std::max(net * D::REFS(k, 1, 1) / std::max(1.0f, rho), 0.001f) / (mlt_lp * scale * D::CORR(k, 1));
    EXPECT_NEAR(D::FF(k, 1), expected, 1e-4f * expected) << "reflection " << k;
  }
}

// Integrated intensities as observations take the observed/calculated list of their set (mode 0, the cycle) in place
// of the powder factors; without a list lent to the cycles the run stops in one line.
std::vector<std::array<int, 4>> Listed_Sets;
float record_set(int pattern, int phase, int mode, int cycle) {
  Listed_Sets.push_back({pattern, phase, mode, cycle});
  return 0.0f;
}

TEST_F(Partition, IntegratedIntensityPhasesTakeTheirSetsList) {
  for (const int irf : {4, -4}) {
    engine_test::set_up_job("nacl_n.pcr", "nacl_n");
    engine_test::close_job();
    RD::Phase_Pattern(1, 1).Irf = irf;
    Listed_Sets.clear();
    Vardex_Sxtal_Intensities::Set_Obs_Calc_Writer(record_set);
    PA::Phase_Agreement_Factors(RD::L_False, 3);
    ASSERT_EQ(Listed_Sets.size(), 1u) << irf;
    EXPECT_EQ(Listed_Sets[0], (std::array<int, 4>{1, 1, 0, 3})) << irf;
    Vardex_Sxtal_Intensities::Set_Obs_Calc_Writer(nullptr);
    const auto [last, status] = engine_test::stop_of([] { PA::Phase_Agreement_Factors(RD::L_False, 1); });
    EXPECT_EQ(status, 1) << irf;
    EXPECT_EQ(last, " => Not available in this build: the observed/calculated list of integrated intensities") << irf;
  }
}

// Two wavelengths: the second component of a reflection takes the extracted intensity of its first component
// instead of a partition of its own.
TEST_F(Partition, SecondComponentTakesTheFirstComponentsIntensity) {
  std::string text = engine_test::read_text(engine_test::Data_Dir + "nacl_n_match.pcr");
  const std::string waves = " 1.540000 1.540000  0.00000";
  const size_t at = text.find(waves);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, waves.size(), " 1.540000 1.544000  0.50000");
  const std::string cycles = "  20  0.10";
  const size_t c = text.find(cycles);
  ASSERT_NE(c, std::string::npos);
  text.replace(c, cycles.size(), "   1  0.10");
  engine_test::set_up_job_text(text, "two_waves");
  const Cycle_Run r = run_cycles();
  engine_test::close_job();
  ASSERT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  const int nref = RD::Phase_Pattern(1, 1).N_Refl;
  int pairs = 0;
  for (int k = 1; k <= nref; ++k) {
    const int code = std::abs(D::IREFS(k, 1));
    if (((code >> 24) & 7) != 2) continue;
    for (int j = k - 1; j >= 1; --j)
      if ((std::abs(D::IREFS(j, 1)) & 0xFFFFFF) == (code & 0xFFFFFF)) {
        EXPECT_EQ(D::FF(k, 1), D::FF(j, 1)) << "reflection " << k;
        ++pairs;
        break;
      }
  }
  EXPECT_GT(pairs, 5);
}

// ------------------------------------------------------------------ the whole job

// Integrated intensities of the phase by reference position: reflections at the same position (in the cubic
// cell 333 and 511, for instance) cannot be told apart by any partition of the counts and are summed.
std::map<int, float> integrated_intensities() {
  std::map<int, float> m;
  const int nref = RD::Phase_Pattern(1, 1).N_Refl;
  const float s = RD::Phase_Pattern(1, 1).Val(1);
  for (int k = 1; k <= nref; ++k) {
    const int at = static_cast<int>(std::lround(D::REFS(k, 2, 1) * 1000.0f));
    m[at] += s * D::FF(k, 1) * D::CORR(k, 1) * D::REFS(k, 3, 1);
  }
  return m;
}

// A profile-matching job from its control text converges, and its extracted integrated intensities agree
// with those of the refined structure within 2 %.
void expect_profile_matching_agrees(const std::string& control, int atoms, const std::map<int, float>& expected) {
  engine_test::set_up_job_text(control, "nacl_n_match");
  ASSERT_EQ(RD::Phase(1).Jbt, 2);
  ASSERT_EQ(RD::Phase(1).Nat, atoms);
  ASSERT_EQ(RD::Phase_Pattern(1, 1).Code(1), 0.0f);
  const Cycle_Run match = run_cycles();
  engine_test::close_job();
  ASSERT_EQ(match.status, -1) << (match.lines.empty() ? "" : match.lines.back());
  EXPECT_EQ(match.interrupted, 0);
  EXPECT_GE(engine_test::convergence_cycle(match.lines), 1);
  EXPECT_LT(PA::Phase_Bragg_R(1, 1), 2.0f);

  const std::map<int, float> extracted = integrated_intensities();
  ASSERT_EQ(extracted.size(), expected.size());
  for (const auto& [at, i_model] : expected) {
    // A peak beyond the last point has only its tail in the range to be extracted from.
    if (static_cast<float>(at) / 1000.0f > 145.0f) continue;  // the job ends at 145 degrees
    ASSERT_TRUE(extracted.count(at)) << at;
    const float i_pm = extracted.at(at);
    EXPECT_NEAR(i_pm / i_model, 1.0f, 0.02f) << "2theta " << at / 1000.0 << ": " << i_pm << " against " << i_model;
  }
}

// The NaCl job as profile matching with a fixed scale, without atoms (intensities started from the observed
// counts) and with the atoms of the structure (started from its structure factors).
TEST_F(Partition, ProfileMatchingAgreesWithTheRefinedStructure) {
  engine_test::set_up_job("nacl_n.pcr", "nacl_n");
  const Cycle_Run model = run_cycles();
  engine_test::close_job();
  ASSERT_EQ(model.status, -1);
  const std::map<int, float> expected = integrated_intensities();

  const std::string without = engine_test::read_text(engine_test::Data_Dir + "nacl_n_match.pcr");
  expect_profile_matching_agrees(without, 0, expected);

  std::string with = without;
  const std::string header = "   0   0   0   2   0   0   0       0.0000   0   0";
  const std::string group = "F m -3 m                 <--Space group symbol\n";
  ASSERT_NE(with.find(header), std::string::npos);
  ASSERT_NE(with.find(group), std::string::npos);
  with.replace(with.find(header), header.size(), "   2   0   0   2   0   0   0       0.0000   0   0");
  with.replace(with.find(group), group.size(),
               group + "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
                       "Na     NA     0.00000  0.00000  0.00000  1.00000  0.0208333   0   0   0    0\n"
                       "                 0.00     0.00     0.00     0.00      0.00\n"
                       "Cl     CL     0.50000  0.50000  0.50000  1.00000  0.0208333   0   0   0    0\n"
                       "                 0.00     0.00     0.00     0.00      0.00\n");
  expect_profile_matching_agrees(with, 2, expected);
}

}  // namespace
