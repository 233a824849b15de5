// The reflection list of a phase in the listing: banner, column heads every 60 reflections, the two line layouts
// of nuclear constant-wavelength phases and the codes each Ioc lists; and the list of the NaCl job run for real.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Bragg_Factors.hpp"
#include "final/Vardex_Reflection_Listing.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "support/listing_support.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace BF = Vardex_Bragg_Factors;
namespace RL = Vardex_Reflection_Listing;

const std::string Tch_Head =
    "   No.  Code     H   K   L  Mult     Hw         2theta      Icalc       Iobs      Sigma      HwG     HwL       "
    "ETA       d-hkl        CORR";
const std::string Other_Head =
    "   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      Sigma     "
    "StrFactor^2    d-hkl       CORR";

BF::Reflection_Values reflection(int index, int code) {
  BF::Reflection_Values r;
  r.Index = index;
  r.Code = code;
  r.h = 1;
  r.k = -2;
  r.l = 13;
  r.Mult = 48;
  r.H = 0.254321f;
  r.Y = 27.3456f;
  r.Icalc = 1234.56f;
  r.Iobs = 1230.04f;
  r.Sigma_Iobs = 12.3456f;
  r.F2 = 345.6789f;
  r.D_Spacing = 3.256789f;
  r.Corr = 1.0f;
  return r;
}

class Listing : public vxtest::UnitListingTest {
 protected:
  Listing() : UnitListingTest("vx_reflection_listing_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    RD::Set_Control_Defaults();
    RD::Phase(1).Name = "Sodium chloride, a phase name longer than thirty characters";
    D::HALFG.allocate(4, 1, 0.0f);
    D::HALFL.allocate(4, 1, 0.0f);
    D::GAM.allocate(4, 1, 0.0f);
    D::HALFG(2, 1) = 0.201234f;
    D::HALFL(2, 1) = 0.051234f;
    D::GAM(2, 1) = 0.151234f;
  }
  void TearDown() override {
    D::HALFG.deallocate();
    D::HALFL.deallocate();
    D::GAM.deallocate();
    UnitListingTest::TearDown();
  }
};

// Compared by hand with the formats once: banner (/,1X,110A1), (2(A,I3),A,A30) with the name cut to 30
// characters, (1X,110A1); head lines between blank lines; for profile function 7 the line
// (1X,I6,I4,3X,3I4,I6,F10.6,F12.3,2F11.1,F11.3,3F10.6,F10.6,F14.6) with HwG, HwL, ETA from the reflection's
// widths; for the pseudo-Voigt (1X,I6,I4,3X,3I4,I6,2F10.6,F12.3,2F11.1,F11.3,F16.4,F10.6,F14.6) with
// ETA = Shape1 + X 2theta and F^2.
TEST_F(Listing, BannerHeadsAndLinesOfBothLayouts) {
  RD::Pattern(1).Ioc = 1;
  const vxtest::Lines got = Capture(7, [] {
    RL::Write_Phase_Banner(1, 1);
    RD::Phase_Pattern(1, 1).Npr = 7;
    RL::Phase_Listing tch(1, 1);
    tch.Reflection(reflection(2, 1));
    RD::Phase_Pattern(1, 1).Npr = 5;
    RD::Phase_Pattern(1, 1).Val(17) = 0.5f;
    RD::Phase_Pattern(1, 1).Val(15) = 0.01f;
    RL::Phase_Listing pv(1, 1);
    pv.Reflection(reflection(2, 1));
  });
  vxtest::ExpectSameLines(got, vxtest::Fixture("engine/final", "reflection_listing_layouts.txt"));
}

// Every layout of the table: the TCH family, the split pseudo-Voigt and the others, each with propagation vectors,
// for a magnetic phase (Jbt 10: the vector number in the code column, the magnetic intensity beside the nuclear
// one) and plain, on 2theta and on time of flight. Compared by hand with the formats once: the split pseudo-Voigt
// shows Hw = (left + right)/2, the left width being the FWHM and the right one the Lorentzian width, and
// ETAR = Etar0 + Xr 2theta; time of flight shows HwG = sqrt(8 ln2 variance) and the exponentials' alpha and beta;
// H1..H3 add the vector (0.5, 0, 0.25) to h, k, l.
TEST_F(Listing, EveryLayoutOfTheTable) {
  struct Case {
    int npr, nvk, jbt, uni;
  };
  const Case cases[] = {{7, 1, 0, 0},  {7, 1, 0, 1},  {7, 0, 10, 0}, {7, 0, 10, 1}, {9, 0, 0, 1},
                        {7, 0, 0, 0},  {11, 1, 0, 0}, {11, 0, 10, 0}, {11, 0, 0, 0}, {5, 1, 0, 0},
                        {5, 0, -10, 0}, {5, 0, 0, 0}, {6, 0, 0, 0},  {12, 0, 0, 0}};
  D::REFS.allocate(4, 6, 1, 0.0f);
  D::REFS(2, 5, 1) = 0.041234f;
  D::REFS(2, 6, 1) = 0.023456f;
  RD::Pattern(1).Ioc = 1;
  RD::Restraints(1).Kvec(1).K = {0.5f, 0.0f, 0.25f};
  RD::Phase_Pattern(1, 1).Val(17) = 0.5f;     // Shape1
  RD::Phase_Pattern(1, 1).Val(15) = 0.01f;    // X
  RD::Phase_Pattern(1, 1).Val(16) = 0.02f;    // Y
  RD::Phase_Pattern(1, 1).Val(49) = 0.4f;     // Etar0
  RD::Phase_Pattern(1, 1).Val(50) = 0.002f;   // Xr
  BF::Reflection_Values r = reflection(2, 1);
  r.Ivk = 1;
  r.Imag = 234.56f;
  const vxtest::Lines got = Capture(7, [&] {
    for (const Case& c : cases) {
      RD::Phase_Pattern(1, 1).Npr = c.npr;
      RD::Phase(1).Nvk = c.nvk;
      RD::Phase(1).Jbt = c.jbt;
      RD::Pattern(1).Uni = c.uni;
      RL::Phase_Listing l(1, 1);
      l.Reflection(r);
    }
  });
  D::REFS.deallocate();
  vxtest::ExpectSameLines(got, vxtest::Fixture("engine/final", "reflection_listing_all_layouts.txt"));
  // Each head and its line are as wide as the table gives them.
  ASSERT_EQ(got.size(), 4u * std::size(cases));
  for (size_t i = 0; i < got.size(); i += 4) EXPECT_EQ(got[i + 3].substr(0, 11), "      1   1") << got[i + 1];
}

TEST_F(Listing, IocChoosesTheCodesAndNumbersTheListedOnes) {
  RD::Phase_Pattern(1, 1).Npr = 7;
  struct Case {
    int ioc;
    int listed;  // of 3 code-1 and 2 code-2 reflections
  };
  for (const Case c : {Case{0, 0}, Case{1, 3}, Case{2, 5}}) {
    SCOPED_TRACE(c.ioc);
    RD::Pattern(1).Ioc = c.ioc;
    int count = 0;
    const vxtest::Lines got = Capture(7, [&] {
      RL::Phase_Listing l(1, 1);
      for (int code : {1, 2, 1, 2, 1}) l.Reflection(reflection(2, code));
      count = l.Listed();
    });
    EXPECT_EQ(count, c.listed);
    ASSERT_EQ(got.size(), static_cast<size_t>(c.listed == 0 ? 0 : c.listed + 3));
    if (c.listed > 0) {
      EXPECT_EQ(got.back().substr(0, 7), "      " + std::to_string(c.listed));
    }
  }
}

TEST_F(Listing, HeadRepeatsBeforeEverySixtiethLine) {
  RD::Pattern(1).Ioc = 1;
  RD::Phase_Pattern(1, 1).Npr = 7;
  const vxtest::Lines got = Capture(7, [] {
    RL::Phase_Listing l(1, 1);
    for (int i = 1; i <= 121; ++i) l.Reflection(reflection(2, 1));
  });
  std::vector<size_t> heads;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] == Tch_Head) heads.push_back(i);
  // Lines 1, 61 and 121, each head with a blank line before and after.
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_EQ(heads[0], 1u);
  EXPECT_EQ(heads[1], 1u + 2u + 60u + 1u);
  EXPECT_EQ(heads[2], heads[1] + 2u + 60u + 1u);
  EXPECT_EQ(got.size(), 121u + 9u);
}

// ---------------------------------------------------------------- the NaCl job

class NaCl : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"reflection_listing"};
};

TEST_F(NaCl, PhasePassListsEveryCountedReflection) {
  engine_test::set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
  ASSERT_EQ(engine_test::run_cycles().status, -1);
  engine_test::close_job();
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) D::YC(i, 1) += Vardex_Profile_Calculation::Background_Value(i, 1);
  std::vector<BF::Reflection_Values> counted;
  const vxtest::Lines got = vxtest::CaptureUnit(folder.path(), 7, [&] {
    RL::Write_Phase_Banner(1, 1);
    RL::Phase_Listing l(1, 1);
    BF::Phase_Intensities(1, 1, [&](const BF::Reflection_Values& r) {
      counted.push_back(r);
      l.Reflection(r);
    });
  });
  ASSERT_GT(counted.size(), 10u);
  ASSERT_GE(got.size(), counted.size() + 6);
  EXPECT_EQ(got[2], " Pattern#  1 Phase No:   1 Phase name: NaCl" + std::string(26, ' '));
  EXPECT_EQ(got[5], Tch_Head);
  // The first line carries the first reflection: number 1, code 1, its indices and 2theta.
  const BF::Reflection_Values& r = counted.front();
  char expect[64];
  std::snprintf(expect, sizeof expect, "      1   1   %4d%4d%4d", r.h, r.k, r.l);
  EXPECT_EQ(got[7].substr(0, 26), std::string(expect));
  EXPECT_EQ(got[7].substr(42, 12), vx::rt::sformat("(f12.3)", r.Y));
}

}  // namespace
