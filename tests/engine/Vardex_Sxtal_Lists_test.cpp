// Observed and calculated lists of the single-crystal sets: the reliability factors with their guarded
// denominators, the Fourier sigma and lines, and a hand-made set of squared structure factors through the three
// modes (statistics, the largest weighted difference, the listing, the bad-reflection file, the profile-file list,
// the simulated .int file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle/Vardex_Sxtal_Intensities.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "final/Vardex_Sxtal_Lists.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace SL = Vardex_Sxtal_Lists;
namespace SI = Vardex_Sxtal_Intensities;

TEST(Sxtal_Lists, ReliabilityFactorsAndTheirDenominators) {
  SL::Set_Record set;
  set.Sum_Gobs = 200.0f;
  set.Sum_Root_Gobs = 20.0f;
  set.Nobserv = 12;
  set.Phase_Param_Count = 2;
  SL::Call_Sums s;
  s.Abs_Diff[0] = 10.0f;
  s.Root_Diff[0] = 0.5f;
  s.W_Diff2[0] = 30.0f;
  s.W_Obs2[0] = 1200.0f;
  SL::Factors f = SL::Reliability_Factors(set, s, false);
  EXPECT_FLOAT_EQ(f.R1, 5.0f);
  EXPECT_FLOAT_EQ(f.RF, 2.5f);
  EXPECT_FLOAT_EQ(f.RF2w, 100.0f * std::sqrt(30.0f / 1200.0f));
  EXPECT_FLOAT_EQ(f.Chi2, 3.0f);
  EXPECT_FALSE(f.Few_Observations);
  // N - P of 0: divided by 1 and flagged; empty sums give 0, never a division by zero.
  set.Nobserv = 2;
  f = SL::Reliability_Factors(set, s, false);
  EXPECT_FLOAT_EQ(f.Chi2, 30.0f);
  EXPECT_TRUE(f.Few_Observations);
  const SL::Factors z = SL::Reliability_Factors(SL::Set_Record{}, SL::Call_Sums{}, true);
  EXPECT_EQ(z.R1, 0.0f);
  EXPECT_EQ(z.RF, 0.0f);
  EXPECT_EQ(z.RF2w, 0.0f);
  EXPECT_EQ(z.RF2_Sat, 0.0f);
}

TEST(Sxtal_Lists, FourierSigmaAndLines) {
  // Fo = 10 from Gobs 100 with sigma 4: 10 * 4 / 200 = 0.2; a tiny sigma gives 0.001 Fo.
  EXPECT_FLOAT_EQ(SL::Fourier_Sigma(10.0f, 100.0f, 4.0f), 0.2f);
  EXPECT_FLOAT_EQ(SL::Fourier_Sigma(10.0f, 100.0f, 1.0e-6f), 0.01f);
  EXPECT_EQ(SL::Fourier_Line(5, 1, -2, 3, 0.0f, 0.0f, 9.5f, 180.0f, 10.0f, 0.2f, 0.25f, "     "),
            "   1  -2   3      9.500000    180.000000     10.000000      0.200000      0.250000         ");
  EXPECT_EQ(SL::Fourier_Line(2, 1, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.2f, 0.0f, ""), "   1   0   0   10.00    0.20");
  EXPECT_EQ(SL::Fourier_Line(6, 1, 0, 0, 0.0f, 0.0f, 0.0f, 90.0f, 10.0f, 0.2f, 0.0f, " Excl"),
            vx::rt::sformat("(3i4,3f14.6,a)", 1, 0, 0, 10.0f * std::cos(90.0f / 57.29578f),
                            10.0f * std::sin(90.0f / 57.29578f), 0.2f, "     Excl"));
  EXPECT_EQ(SL::Fourier_Line(7, 1, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, ""), "");
}

// Three reflections of phase 1 at the top of the arrays (processed 40, 39, 38), scale 2, no extinction (CORR 1):
// (1 0 0) Gobs 100 sigma 5 F2 35 (Ical 70), (0 1 0) Gobs 50 sigma 5 F2 25 (Ical 50), (0 0 1) code 0 (excluded).
void small_set(SL::Set_Record& set) {
  engine_test::allocate_kernel_arrays();
  RD::Set_Control_Defaults();
  RD::Clear_Phase_Record(RD::Phase(1));
  RD::Phase_Pattern(1, 1) = RD::Phase_Pattern_Record{};
  RD::Run.Nph = 1;
  RD::Run.Cry = 0;
  RD::Run.Title = "Hand-made set";
  RD::Phase_Pattern(1, 1).Val(RD::slot::Scale) = 2.0f;
  RD::Pattern(1).Prf = 0;
  RD::Pattern(1).Fou = 0;
  RD::Pattern(1).Iwg = 0;
  const int hkl[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float gobs[3] = {100.0f, 50.0f, 10.0f}, ff[3] = {35.0f, 25.0f, 4.0f};
  const int code[3] = {1, 1, 0};
  for (int i = 0; i < 3; ++i) {
    const int g = D::MaxREFLX - i;
    D::IREFS(g, 1) = (hkl[i][0] + 128) * 65536 + (hkl[i][1] + 128) * 256 + (hkl[i][2] + 128);
    D::FOBS(g, 1) = gobs[i];
    D::SIGM(g, 1) = 5.0f;
    D::FF(g, 1) = ff[i];
    D::CORR(g, 1) = 1.0f;
    D::ICOD(g, 1) = code[i];
    D::REFS(g, 4, 1) = 0.1f * static_cast<float>(i + 1);
    D::GAM(g, 1) = 0.5f;
  }
  set = SL::Set_Record{};
  set.Count = 3;
  set.Count_All_Phases = 3;
  set.Nobserv = 2;
  set.Sum_Gobs = 150.0f;
  set.Sum_Root_Gobs = 10.0f + std::sqrt(50.0f);
}

struct Job_Files {
  Job_Files() : folder("sxtal_lists") {
    FE::Set_Job_Code("job");
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(7, "job.out", o);
    vx::rt::open(8, "job.sum", o);
  }
  ~Job_Files() {
    vx::rt::close(7);
    vx::rt::close(8);
  }
  std::vector<std::string> lines(const std::string& name) {
    vx::rt::flush(7);
    vx::rt::flush(8);
    return engine_test::file_lines(folder.path() + "/" + name);
  }
  engine_test::Scratch_Folder folder;
};

bool has(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

TEST(Write_Sxtal_Obs_Calc, StatisticsOfTheThreeModes) {
  SL::Set_Record set;
  small_set(set);
  Job_Files files;
  engine_test::Screen_Capture screen;
  // Mode 2: the statistics only. Iwg 0: V = sigma^2 = 25; chi2 = (30^2 + 0) / 25 / max(1, 2 - 0) = 18.
  SL::Factors f = SL::Write_Sxtal_Obs_Calc(1, 1, 2, set);
  EXPECT_FLOAT_EQ(f.R1, 100.0f * 30.0f / 150.0f);
  EXPECT_FLOAT_EQ(set.Set_Chi2, 18.0f);
  EXPECT_FLOAT_EQ(set.Sum_W_Obs2, (100.0f * 100.0f + 50.0f * 50.0f) / 25.0f);
  EXPECT_TRUE(files.lines("job.out").empty());
  // Iwg 2 with Gobs 100, Ical 70, sigma 5: P = 80, V = 25 + 256 = 281.
  RD::Pattern(1).Iwg = 2;
  f = SL::Write_Sxtal_Obs_Calc(1, 1, 2, set);
  EXPECT_FLOAT_EQ(f.Chi2, 900.0f / 281.0f / 2.0f);
  RD::Pattern(1).Iwg = 0;
  // Mode 0: the largest weighted difference 30 / 5, and the factors on the screen and the listing.
  f = SL::Write_Sxtal_Obs_Calc(1, 1, 0, set);
  EXPECT_FLOAT_EQ(SL::Max_Dif_Sig, 6.0f);
  const std::vector<std::string> out = files.lines("job.out");
  EXPECT_TRUE(has(out, " => Phase:  1")) << engine_test::join_lines(out);
  EXPECT_TRUE(has(out, " =>    Chi2(Intens):   18.0    ")) << engine_test::join_lines(out);
  EXPECT_NE(engine_test::join_lines(screen.lines()).find(" =>    RF2 -factor : "), std::string::npos);
}

// Each weighting scheme weighs the (1 0 0) observation of the small set in the normal equations of the cycles as in
// the set's chi2, which also scales the standard deviations: the fit minimises the chi2 it reports.
TEST(Write_Sxtal_Obs_Calc, TheFitWeighsAsTheListedChi2) {
  SL::Set_Record set;
  small_set(set);
  D::ICOD(D::MaxREFLX - 1, 1) = 0;  // (1 0 0) alone: chi2 = 30^2 / V / max(1, 1 - 0)
  set.Nobserv = 1;
  set.Mean_Variance = 9.0f;
  Job_Files files;
  engine_test::Screen_Capture screen;
  D::WGHT(1).a = 0.02f, D::WGHT(1).b = 0.1f, D::WGHT(1).d = 0.2f, D::WGHT(1).f = 0.4f;
  for (const int iwg : {0, 1, 2, 3}) {
    SCOPED_TRACE(iwg);
    RD::Pattern(1).Iwg = iwg;
    const float listed_variance = 900.0f / SL::Write_Sxtal_Obs_Calc(1, 1, 2, set).Chi2;
    SI::Set_Input in;
    in.Npar = 1;
    in.Scale(1) = 2.0f;
    in.Scale_Num(1) = 1;
    in.Iwg = iwg;
    in.Wght = {0.02f, 0.1f, 0.0f, 0.2f, 0.0f, 0.4f};
    in.Mean_Variance = set.Mean_Variance;
    SI::Reflection_In ref;
    ref.h = 1;
    ref.ICOD = 1;
    ref.FOBS = 100.0f;
    ref.SIGM = 5.0f;
    in.Reflections.push_back(ref);
    vx::rt::Mat<float> rjac(1, 1);
    vx::rt::Vec<float> vx(1);
    SI::Set_Output out;
    SI::Accumulate_Set(
        in, [](int, int, int, int, const vx::rt::V3<float>&, float, vx::rt::Vec<float>&) { return 35.0f; },
        [](int, bool, const vx::rt::V3<float>&, float, float, float, vx::rt::Vec<float>&) { return 1.0f; }, rjac, vx,
        out);
    ASSERT_FLOAT_EQ(out.Calculated[0], 70.0f);
    // d(Ic)/d(scale) = F2 = 35: the normal matrix holds 35^2 / V.
    EXPECT_FLOAT_EQ(35.0f * 35.0f / rjac(1, 1), listed_variance);
  }
  RD::Pattern(1).Iwg = 0;
}

TEST(Write_Sxtal_Obs_Calc, ListingBadReflectionsAndProfileList) {
  SL::Set_Record set;
  small_set(set);
  Job_Files files;
  engine_test::Screen_Capture screen;
  Vardex_Test_Access::values<SL::Sxtal_Lists_Store>().Max_Dif_Sig = 6.0f;
  RD::Pattern(1).Prf = 1;
  SL::Write_Sxtal_Obs_Calc(1, 1, 1, set);
  const std::vector<std::string> out = files.lines("job.out");
  EXPECT_TRUE(has(out, " => F2cal= scale*Corr*F2")) << engine_test::join_lines(out);
  EXPECT_TRUE(has(out, vx::rt::sformat("(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", 1, 0, 0, 0, 1,
                                       100.0f, 70.0f, 0.0f, 6.0f, 1.0f, "     ", 0.1f, 0.0f,
                                       std::vector<float>(6, 0.0f), std::vector<float>(6, 0.0f))))
      << engine_test::join_lines(out);
  // The code-0 reflection is listed as excluded with no calculated value and no difference.
  EXPECT_TRUE(has(out, vx::rt::sformat("(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", 0, 0, 1, 0, 0,
                                       10.0f, 0.0f, 0.0f, 0.0f, 1.0f, " Excl", 0.3f, 0.0f,
                                       std::vector<float>(6, 0.0f), std::vector<float>(6, 0.0f))));
  EXPECT_TRUE(has(out, "     R-Factors and Chi2 for Integrated Intensity Pattern #  1"));
  EXPECT_TRUE(has(files.lines("job.sum"), "     R-Factors and Chi2 for Integrated Intensity Pattern #  1"));
  const std::vector<std::string> bad = files.lines("job_bad_refl.hkl");
  ASSERT_GE(bad.size(), 6u);
  EXPECT_EQ(bad[0], "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
  EXPECT_EQ(bad[1], "  ------------------------------------------------------------");
  EXPECT_EQ(bad[2], "  => PCR-file:job.pcr");
  EXPECT_EQ(bad[3], "  => F2cal= scale*Corr*F2");
  // Only (1 0 0): |6| > 0.6 x 6; (0 1 0) has no difference.
  ASSERT_EQ(bad.size(), 6u);
  EXPECT_EQ(bad[5], vx::rt::sformat("(4i4,i6,2f13.4,f14.4)", 1, 0, 0, 0, 1, 100.0f, 70.0f, 6.0f));
  // The profile-file list of the included reflections, in increasing sin(theta)/lambda.
  const std::vector<std::string> prf = engine_test::file_lines(files.folder.path() + "/job.prf");
  ASSERT_EQ(prf.size(), 4u) << engine_test::join_lines(prf);
  EXPECT_EQ(prf[0], "Hand-made set");
  EXPECT_EQ(prf[2].substr(0, 12), vx::rt::sformat("(f12.5)", 0.1f));
  EXPECT_EQ(prf[3].substr(0, 12), vx::rt::sformat("(f12.5)", 0.2f));
}

// Under Cry 4 the calculated values stand for the observed ones and the set becomes the simulated .int file.
TEST(Write_Sxtal_Obs_Calc, SimulationWritesTheIntFile) {
  SL::Set_Record set;
  small_set(set);
  RD::Run.Cry = 4;
  Job_Files files;
  engine_test::Screen_Capture screen;
  SL::Write_Sxtal_Obs_Calc(1, 1, 1, set);
  const std::vector<std::string> in = files.lines("job.int");
  ASSERT_EQ(in.size(), 8u) << engine_test::join_lines(in);
  EXPECT_EQ(in[5], vx::rt::sformat("(3i4,2f13.4,i3,4f8.4)", 1, 0, 0, 70.0f, 0.1f, 1, 1.0f, 0.5f, 0.0f, 0.0f));
  EXPECT_EQ(in[7], vx::rt::sformat("(3i4,2f13.4,i3,4f8.4)", 0, 0, 1, 0.0f, 0.1f, 1, 1.0f, 0.5f, 0.0f, 0.0f));
  EXPECT_FALSE(std::filesystem::exists(files.folder.path() + "/job_bad_refl.hkl"));
}

// The small set as flipping ratios R_obs 1.2 and 0.9 against 1.1 and 1.0 (sigma 0.05): the ratio is compared as it
// is, never times the scale (2 here), and the factors are those of ratios: R(1-Flip) = 100 x 0.2 / 0.3,
// RFlip = 100 x 0.2 / 2.1, Chi2 = (2^2 + 2^2) / 2. With Hkl 2 the lines also go to the .hkl copy.
TEST(Write_Sxtal_Obs_Calc, FlippingRatiosListTheirPartsAndFactors) {
  SL::Set_Record set;
  small_set(set);
  const float gobs[3] = {1.2f, 0.9f, 1.0f}, ff[3] = {1.1f, 1.0f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    const int g = D::MaxREFLX - i;
    D::FOBS(g, 1) = gobs[i];
    D::FF(g, 1) = ff[i];
    D::SIGM(g, 1) = 0.05f;
    D::GGI(g, 1) = 0.5f, D::CCI(g, 1) = -0.25f, D::ASFA(g, 1) = 0.125f, D::BSFA(g, 1) = 0.0625f;
  }
  set.Itypdata = 2;
  set.Sum_Gobs = 0.3f;
  set.Sum_Flip = 2.1f;
  set.Sum_W_Flip2 = (1.2f / 0.05f) * (1.2f / 0.05f) + (0.9f / 0.05f) * (0.9f / 0.05f);
  RD::Pattern(1).Hkl = 2;
  Job_Files files;
  engine_test::Screen_Capture screen;
  SL::Factors f = SL::Write_Sxtal_Obs_Calc(1, 1, 0, set);
  EXPECT_NEAR(f.R1, 100.0f * 0.2f / 0.3f, 1e-3f);
  EXPECT_NEAR(f.RFlip, 100.0f * 0.2f / 2.1f, 1e-3f);
  EXPECT_NEAR(set.Set_Chi2, 4.0f, 1e-3f);
  // w (R - 1)^2 in place of w R^2.
  EXPECT_NEAR(set.Sum_W_Obs2, (0.04f + 0.01f) / 0.0025f, 1e-3f);
  EXPECT_NEAR(f.RF2w, 100.0f * std::sqrt(8.0f / 20.0f), 1e-3f);
  EXPECT_NE(engine_test::join_lines(screen.lines()).find(" =>    R(Flip)   -factor : "), std::string::npos);
  f = SL::Write_Sxtal_Obs_Calc(1, 1, 1, set);
  const std::vector<std::string> out = files.lines("job.out");
  EXPECT_TRUE(has(out, " => Flipping Ratios (I+/I-):")) << engine_test::join_lines(out);
  EXPECT_TRUE(has(out, "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)"
                       "      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)"));
  const std::string line = vx::rt::sformat("(4i4,i6,8f12.4,a,2f14.5)", 1, 0, 0, 0, 1, 1.2f, 1.1f, 2.0f, 0.5f, -0.25f,
                                           0.125f, 0.0625f, 1.0f, "     ", 0.1f, 0.5f);
  EXPECT_TRUE(has(out, line)) << engine_test::join_lines(out);
  EXPECT_TRUE(has(out, " =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = "
                       + vx::rt::sformat("(g11.4)", f.R1)));
  EXPECT_TRUE(has(files.lines("job.sum"), " =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)"
                                          "                  = " + vx::rt::sformat("(g11.4)", 4.0f)));
  vx::rt::flush(10);
  const std::vector<std::string> hkl = files.lines("job.hkl");
  ASSERT_EQ(hkl.size(), 5u) << engine_test::join_lines(hkl);
  EXPECT_EQ(hkl[2], vx::rt::sformat("(3i4,i6,8f12.4,a,2f14.5)", 1, 0, 0, 1, 1.2f, 1.1f, 2.0f, 0.5f, -0.25f, 0.125f,
                                    0.0625f, 1.0f, "     ", 0.1f, 0.5f));
  vx::rt::close(10);
  // The bad-reflection file holds both (|2| > 0.6 x 2) with the unscaled ratio.
  const std::vector<std::string> bad = files.lines("job_bad_refl.hkl");
  ASSERT_EQ(bad.size(), 7u) << engine_test::join_lines(bad);
  EXPECT_EQ(bad[5], vx::rt::sformat("(4i4,i6,2f13.4,f14.4)", 1, 0, 0, 0, 1, 1.2f, 1.1f, 2.0f));
  RD::Pattern(1).Hkl = 0;
}

}  // namespace
