// The pass of a calculation reflection by reflection against the point routine at every point: the same pattern
// bit for bit for each profile path, and the passes it leaves to the point routine untouched.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Profile_Calculation_internal.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"
#include "support/rounding_support.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
using engine_test::Data_Dir;
using engine_test::read_text;

auto& pc_values() { return Vardex_Test_Access::values<PC::Profile_Calculation_Store>(); }

// The point loop's calculation: each reflection prepared before its first point, then the point routine.
std::vector<float> point_by_point() {
  const int npts = RD::Pattern(1).NPTS;
  int prepared = 0, hg = 0, hl = 0;
  std::vector<float> yc(static_cast<size_t>(npts) + 1, 0.0f);
  for (int i = 1; i <= npts; ++i) {
    D::YC(i, 1) = 0.0f;
    const VO::KR_Code w = D::KR(i, 1);
    if (w == D::MaxREFLX) continue;
    const int first = VO::First_Refl(w, D::MaxREFLX), last = VO::Last_Refl(w, D::MaxREFLX);
    if (first == 0 || last == 0) continue;
    PC::Set_Point_Reflections(1, first, last);
    while (prepared < last) PC::Reflections_Cw(++prepared, 1, hg, hl);
    PC::Calc_Yi_Cw(i, 1, D::TXV(i, 1));
  }
  for (int i = 1; i <= npts; ++i) yc[static_cast<size_t>(i)] = D::YC(i, 1);
  return yc;
}

std::vector<float> by_reflection(bool& done) {
  const int npts = RD::Pattern(1).NPTS;
  int hg = 0, hl = 0;
  for (int i = 1; i <= npts; ++i) D::YC(i, 1) = -1.0f;
  done = PC::Calc_Pattern_Cw(1, hg, hl);
  std::vector<float> yc(static_cast<size_t>(npts) + 1, 0.0f);
  for (int i = 1; i <= npts; ++i) yc[static_cast<size_t>(i)] = D::YC(i, 1);
  return yc;
}

// The first point whose value differs in any bit (within a contracted tree's rounding), 0 when none.
int first_difference(const std::vector<float>& a, const std::vector<float>& b) {
  for (size_t i = 1; i < a.size(); ++i)
    if (!vxtest::same_rounding(b[i], a[i])) return static_cast<int>(i);
  return 0;
}

class Pattern_Pass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new engine_test::Scratch_Folder("pattern_pass");
    engine_test::write_file("nacl_n.pcr", read_text(Data_Dir + "nacl_n.pcr"));
    engine_test::write_file("nacl_n.dat", read_text(Data_Dir + "nacl_n.dat"));
    ASSERT_EQ(engine_test::read_and_set_up_job("nacl_n"), 0);
    PC::Install_Background_Hook();
    VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
  }
  static void TearDownTestSuite() {
    engine_test::close_job();
    delete folder;
  }
  void SetUp() override {
    RD::Pattern(1).Job = 2;
    pc_values().Bkg_Refined(1) = RD::L_False;
  }
  void TearDown() override {
    RD::Pattern(1).Job = job;
    pc_values().Bkg_Refined(1) = RD::L_True;
  }
  static engine_test::Scratch_Folder* folder;
  const int job = RD::Pattern(1).Job;
};
engine_test::Scratch_Folder* Pattern_Pass::folder = nullptr;

// Every path of the profile: the TCH pseudo-Voigt without and with the two asymmetry functions (the vectorised
// runs), with axial divergence and as the general pseudo-Voigt (the point routine's own evaluation per point),
// with a zero shift and displacement that move every peak, and an overall displacement factor that makes the
// corrections differ from 1.
TEST_F(Pattern_Pass, SameBitsAsThePointRoutine) {
  struct Case {
    const char* what;
    int npr;
    float asylim, asy1, asy2, s_l, d_l, zero, sycos, bov;
  };
  const Case cases[] = {
      {"TCH, symmetric", 7, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"TCH, symmetric, corrected", 7, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.37f},
      {"TCH, asymmetric below 60 degrees", 7, 60.0f, 0.08f, -0.03f, 0.0f, 0.0f, 0.0f, 0.0f, 0.21f},
      {"TCH, every peak asymmetric, moved", 7, 180.0f, 0.05f, 0.02f, 0.0f, 0.0f, 0.031f, -0.02f, 0.0f},
      {"TCH, axial divergence", 7, 180.0f, 0.0f, 0.0f, 0.03f, 0.02f, 0.0f, 0.0f, 0.37f},
      {"TCH, axial divergence and the two functions", 7, 180.0f, 0.04f, -0.02f, 0.03f, 0.02f, 0.0f, 0.0f, 0.0f},
      {"pseudo-Voigt, asymmetric", 5, 70.0f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.37f},
      {"pseudo-Voigt, zero asymmetry coefficients", 5, 70.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  RD::Pattern_Record& pat = RD::Pattern(1);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  const RD::Pattern_Record pat0 = pat;
  const int npr0 = pp.Npr;
  const float asy1 = pp.Val(RD::slot::Asy1), asy2 = pp.Val(RD::slot::Asy2), sl = pp.Val(RD::slot::S_L),
              dl = pp.Val(RD::slot::D_L), bov = pp.Val(RD::slot::Bov);
  for (const Case& c : cases) {
    pp.Npr = c.npr;
    pat.AsyLim = c.asylim;
    pp.Val(RD::slot::Asy1) = c.asy1;
    pp.Val(RD::slot::Asy2) = c.asy2;
    pp.Val(RD::slot::S_L) = c.s_l;
    pp.Val(RD::slot::D_L) = c.d_l;
    pat.Glb(RD::glb::Zero) = c.zero;
    pat.Glb(RD::glb::SyCos) = c.sycos;
    pp.Val(RD::slot::Bov) = c.bov;
    const std::vector<float> ref = point_by_point();
    bool done = false;
    const std::vector<float> ours = by_reflection(done);
    EXPECT_TRUE(done) << c.what;
    const int at = first_difference(ref, ours);
    EXPECT_EQ(at, 0) << c.what << ": point " << at << " ours " << ours[static_cast<size_t>(at)] << " point routine "
                     << ref[static_cast<size_t>(at)];
    float peak = 0.0f;
    for (float v : ref) peak = std::max(peak, v);
    EXPECT_GT(peak, 0.0f) << c.what;
  }
  pat.AsyLim = pat0.AsyLim;
  pat.Glb(RD::glb::Zero) = pat0.Glb(RD::glb::Zero);
  pat.Glb(RD::glb::SyCos) = pat0.Glb(RD::glb::SyCos);
  pp.Npr = npr0;
  pp.Val(RD::slot::Asy1) = asy1;
  pp.Val(RD::slot::Asy2) = asy2;
  pp.Val(RD::slot::S_L) = sl;
  pp.Val(RD::slot::D_L) = dl;
  pp.Val(RD::slot::Bov) = bov;
}

// A refinement, a calculation that refines the background, and ranges of reflections that move back are left to
// the point routine: the pass declines and writes nothing.
TEST_F(Pattern_Pass, DeclinesWhatNeedsThePointRoutine) {
  const int npts = RD::Pattern(1).NPTS;
  // Two points of different ranges: swapped, the later range comes first.
  int second = 0, third = 0;
  for (int i = 1; i <= npts && third == 0; ++i) {
    const VO::KR_Code w = D::KR(i, 1);
    if (w == D::MaxREFLX || VO::First_Refl(w, D::MaxREFLX) == 0 || VO::Last_Refl(w, D::MaxREFLX) == 0) continue;
    if (second == 0)
      second = i;
    else if (w != D::KR(second, 1))
      third = i;
  }
  ASSERT_GT(third, 0);
  struct Case {
    const char* what;
    int job;
    bool bkg_refined;
    bool ranges_back;
  };
  const Case cases[] = {{"refinement", 0, false, false},
                        {"electron refinement", 4, false, false},
                        {"calculation refining the background", 2, true, false},
                        {"ranges that move back", 2, false, true}};
  const VO::KR_Code k2 = D::KR(second, 1), k3 = D::KR(third, 1);
  for (const Case& c : cases) {
    RD::Pattern(1).Job = c.job;
    pc_values().Bkg_Refined(1) = c.bkg_refined ? RD::L_True : RD::L_False;
    if (c.ranges_back) {
      D::KR(second, 1) = k3;
      D::KR(third, 1) = k2;
    }
    bool done = true;
    const std::vector<float> yc = by_reflection(done);
    EXPECT_FALSE(done) << c.what;
    EXPECT_EQ(yc[static_cast<size_t>(second)], -1.0f) << c.what;
    D::KR(second, 1) = k2;
    D::KR(third, 1) = k3;
  }
}

// Two wavelengths (Cu Ka1 and Ka2): the second component of each reflection takes the F^2 its first formed in the
// pass, and the pattern is still the point routine's bit for bit, in a calculation and in a calculation of a job that
// refines values (whose pass forms no derivatives either).
TEST(Pattern_Pass_Two_Wavelengths, SameBitsAsThePointRoutine) {
  engine_test::Scratch_Folder folder("pattern_pass_x");
  engine_test::write_file("anglesite_x.pcr", read_text(Data_Dir + "anglesite_x.pcr"));
  engine_test::write_file("anglesite_x.dat", read_text(Data_Dir + "anglesite_x.dat"));
  ASSERT_EQ(engine_test::read_and_set_up_job("anglesite_x"), 0);
  ASSERT_GT(RD::Pattern(1).Lambda2, RD::Pattern(1).Lambda1);
  PC::Install_Background_Hook();
  VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
  const int job = RD::Pattern(1).Job, refined = RD::Run.N_Refined;
  RD::Pattern(1).Job = 2;
  pc_values().Bkg_Refined(1) = RD::L_False;
  ASSERT_GT(refined, 0);
  // Twice: the second pass must not take what the first kept; the job's March-Dollase r of 1 (a factor of 1) and a
  // texture that weighs each reflection by its own indices (kept by the pass for the second wavelength).
  for (const int count : {0, refined}) {
    for (const float r : {1.0f, 0.8f})
      for (const double a : {1.0, 1.001}) {
        RD::Run.N_Refined = count;
        RD::Phase_Pattern(1, 1).Val(RD::slot::Pref1) = r;
        RD::Phase_Pattern(1, 1).Val(RD::slot::Metric_A) *= static_cast<float>(a);
        const std::vector<float> ref = point_by_point();
        bool done = false;
        const std::vector<float> ours = by_reflection(done);
        EXPECT_TRUE(done);
        const int at = first_difference(ref, ours);
        EXPECT_EQ(at, 0) << count << " refined, r " << r << ", cell factor " << a << ": point " << at << " ours "
                         << ours[static_cast<size_t>(at)] << " point routine " << ref[static_cast<size_t>(at)];
      }
  }
  RD::Pattern(1).Job = job;
  RD::Run.N_Refined = refined;
  pc_values().Bkg_Refined(1) = RD::L_True;
  engine_test::close_job();
}

// The window bounds decide a / divisor > limit as the rounded quotient does, for every float a on both sides of the
// bound and of the exact midpoint product (ties to the limit's even neighbour), widths from subnormal to large, limits
// 0, 6, the squared windows and one with an odd last bit; unusable divisors and limits have no bound.
TEST(Quotient_Bound, DecidesAsTheRoundedQuotient) {
  namespace DT = Vardex_Profile_Calculation::detail;
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float big = std::numeric_limits<float>::max();
  float bound = -1.0f;
  for (const auto& [d, l] : std::vector<std::pair<float, float>>{
           {0.0f, 6.0f}, {-0.1f, 6.0f}, {inf, 6.0f}, {nan, 6.0f}, {0.1f, -1.0f}, {0.1f, inf}, {0.1f, nan}, {0.1f, big}})
    EXPECT_FALSE(DT::Quotient_Bound(d, l, bound)) << d << " " << l;
  EXPECT_EQ(bound, -1.0f);
  std::vector<float> divisors = {1.0e-10f, 5.0e-40f, 0.0123457f, 0.5f, 1.0f, 3.0f, 1.0e37f, big, 0.1f * 0.1f};
  for (float f = 0.01f; f < 2.0f; f *= 1.37f) divisors.push_back(f * f);
  const float odd = std::nextafter(36.0f, inf);
  ASSERT_NE(std::bit_cast<std::uint32_t>(odd) & 1u, 0u);
  long cases = 0;
  for (const float l : {0.0f, 6.0f, 36.0f, 400.0f, odd, 1.0e-30f})
    for (const float d : divisors) {
      ASSERT_TRUE(DT::Quotient_Bound(d, l, bound)) << d << " " << l;
      const float up = std::nextafter(l, inf);
      const double mid = (static_cast<double>(l) + static_cast<double>(up)) / 2.0 * static_cast<double>(d);
      for (const double centre : {static_cast<double>(l) * static_cast<double>(d), mid, static_cast<double>(bound)}) {
        if (!(centre < static_cast<double>(big))) continue;
        float v = static_cast<float>(centre);
        for (int k = 0; k < 8; ++k) v = std::nextafter(v, -inf);
        for (int k = 0; k < 17; ++k, v = std::nextafter(v, inf)) {
          ++cases;
          EXPECT_EQ(v > bound, v / d > l) << v << " / " << d << " against " << l;
        }
      }
      for (const float v : {0.0f, -0.0f, -1.0f, big, inf, nan}) EXPECT_EQ(v > bound, v / d > l) << v << " / " << d;
    }
  EXPECT_GT(cases, 2000);
}

}  // namespace
