// The profile file: blocked and tab-separated layouts on a tiny pattern built by hand, the scaling and the
// reflection ticks, the fall-back of layout -3, the gates, and the first records of the NaCl job run for real.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "final/Vardex_Profile_File.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "support/listing_support.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace PF = Vardex_Profile_File;

const std::string TAB = "\t";

int packed(int phase, int wave, int h, int k, int l) {
  const int q = phase <= 8 ? phase : phase - 8;
  const int c = (q << 27) + (wave << 24) + ((h + 128) << 16) + ((k + 128) << 8) + (l + 128);
  return phase <= 8 ? c : -c;
}

// A pattern of five points from 10 to 14 degrees and three reflections, two phases, one excluded region.
class Tiny : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::make_unique<engine_test::Scratch_Folder>("profile_file");
    RD::Set_Control_Defaults();
    FE::Set_Job_Code("tiny");
    Vardex_Test_Access::values<FE::Front_End_Store>().Suffix_Mode = false;
    RD::Run.Title = "Tiny pattern";
    RD::Run.Nph = 2;
    RD::Phase_Cell(1).Lengths = vx::rt::V3<float>{5.6402f, 5.6402f, 5.6402f};
    RD::Phase_Cell(1).Angles = vx::rt::V3<float>{90.0f, 90.0f, 90.0f};
    RD::Phase(1).SpaceGroup_Symbol = "F m -3 m";
    RD::Phase_Pattern(1, 1).N_Refl = 2;
    RD::Phase_Pattern(2, 1).N_Refl = 1;
    RD::Phase_Pattern(2, 1).Val(95) = 0.1f;  // phase 2's own zero shift
    RD::Pattern_Record& pat = RD::Pattern(1);
    pat.Tsamp = 295.5f;
    pat.NPTS = 5;
    pat.Thmin = 10.0f;
    pat.Step = 1.0f;
    pat.Thmax = 14.0f;
    pat.Lambda1 = 1.54f;
    pat.Lambda2 = 1.54f;
    pat.Glb(1) = 0.02f;
    pat.Nex = 1;
    pat.Excl_Low(1) = 13.0f;
    pat.Excl_High(1) = 14.0f;
    pat.Prf = 1;
    D::TXV.allocate(5, 1, 0.0f);
    D::Y.allocate(5, 1, 0.0f);
    D::YC.allocate(5, 1, 0.0f);
    D::BK.allocate(5, 1, 0.0f);
    D::IREFS.allocate(3, 1, 0);
    D::IHKL.allocate(3, 1, 0);
    D::REFS.allocate(3, 6, 1, 0.0f);
    const float y[] = {10.0f, 50.0f, 20.0f, 12.0f, 11.0f};
    const float yc[] = {11.0f, 48.0f, 21.0f, 12.5f, 10.0f};
    for (int i = 1; i <= 5; ++i) {
      D::TXV(i, 1) = 9.0f + static_cast<float>(i);
      D::Y(i, 1) = y[i - 1];
      D::YC(i, 1) = yc[i - 1];
      D::BK(i, 1) = 10.0f;
    }
    const int codes[] = {packed(1, 1, 1, 1, 1), packed(1, 1, 2, 0, 0), packed(2, 1, -1, 0, 2)};
    const float pos[] = {11.0f, 12.5f, 13.25f};
    for (int j = 1; j <= 3; ++j) {
      D::IREFS(j, 1) = codes[j - 1];
      D::REFS(j, 2, 1) = pos[j - 1];
      D::REFS(j, 4, 1) = 2.0f;
    }
  }
  void TearDown() override {
    for (auto* m : {&D::TXV, &D::Y, &D::YC, &D::BK}) m->deallocate();
    D::IREFS.deallocate();
    D::IHKL.deallocate();
    D::REFS.deallocate();
    folder.reset();
  }
  vxtest::Lines write(int prf, float ymin = 10.0f, float ymax = 50.0f, int nref = 3) {
    RD::Pattern(1).Prf = prf;
    PF::Write_Profile_File(1, nref, ymin, ymax);
    return engine_test::file_lines("tiny.prf");
  }
  std::unique_ptr<engine_test::Scratch_Folder> folder;
};

// Compared by hand with the formats once: the title line (title, two blanks, then "  CELL: " 3F10.5 3F10.4,
// "   SPGR: " with the 20-character symbol and "   TEMP:  ", F8.2); "3111   1.0000" F9.4; (2F8.3,F8.5,2I8);
// (I3,I7,5F10.5); (16I5) counts then Nvk; Y and YC with (8(f7.4,1x)) below 100; (8I10) codes; (10F8.3)
// positions; (I8) Nex; (2F8.2) the region.
TEST_F(Tiny, BlockedLayout) {
  vxtest::ExpectSameLines(write(1), vxtest::Fixture("engine/final", "prf_blocked_tiny.txt"));
}

// Compared by hand once: (I3,I7,5F12.5,I5) with 0; (17I6) counts, Nvk and Nex; (2F14.5) the region; the
// heading of tab-separated names; profile lines (f12.4,4(a,f8.4)) with the difference 0 in the excluded region
// (13 and 14 on its limits) less ymax/4 = 12.5 and the background less ymin/4; reflection lines
// (F12.4,9A,I8,A,3I3,A,2I3) with the shifted position (11 + 0.02, 12.5 + 0.02, 13.25 + 0.02 + 0.1), tick levels
// 0 and -G = -3 (G = trunc(50/16)), the indices in parentheses, IHKL and the wavelength.
TEST_F(Tiny, TabbedLayout) {
  vxtest::Lines got = write(3);
  for (std::string& l : got) std::replace(l.begin(), l.end(), '\t', '|');
  vxtest::ExpectSameLines(got, vxtest::Fixture("engine/final", "prf_tabbed_tiny.txt"));
}

// Layout -3: one reflection on each of the first profile lines, the rest of the points alone; (17I5) counts.
TEST_F(Tiny, TabbedLayoutWithReflectionsOnTheProfileLines) {
  vxtest::Lines got = write(-3);
  for (std::string& l : got) std::replace(l.begin(), l.end(), '\t', '|');
  vxtest::ExpectSameLines(got, vxtest::Fixture("engine/final", "prf_carried_tiny.txt"));
  EXPECT_EQ(RD::Pattern(1).Prf, -3);
}

// More reflections than points: layout 3 is written; the run's Prf stays as the control file gave it.
TEST_F(Tiny, MoreReflectionsThanPointsFallsBackToLayoutThree) {
  RD::Phase_Pattern(2, 1).N_Refl = 3;  // 5 reflections counted, 5 points: no fall-back yet
  EXPECT_NE(write(-3).at(4).find("Bragg"), std::string::npos);
  EXPECT_EQ(RD::Pattern(1).Prf, -3);
  RD::Phase_Pattern(2, 1).N_Refl = 4;
  const vxtest::Lines got = write(-3);
  EXPECT_EQ(RD::Pattern(1).Prf, -3);
  EXPECT_EQ(got.at(4), " 2Theta" + TAB + "Yobs" + TAB + "Ycal" + TAB + "Yobs-Ycal" + TAB + "Backg" + TAB + "Posr" + TAB +
                           "(hkl)" + TAB + "K");
  EXPECT_EQ(got.at(2), vx::rt::sformat("(17I6)", 2, 4, 0, 0, 1));
}

// Scaling of the tab-separated intensities: the factor g, the decimals, the difference offset and the tick step.
TEST_F(Tiny, LargeIntensitiesAreScaledBelowAMillion) {
  struct Case {
    float ymax;
    const char* first_line;  // profile line of point 1 (Y 10, YC 11, background 10, ymin 10)
    int tick2;               // tick level of phase 2
  };
  // No decimals is F8.0: the number with its decimal point and nothing after it.
  for (const Case c : {Case{99.0f, "     10.0000| 10.0000| 11.0000|-25.7500|  7.5000", -6},
                       Case{999.0f, "     10.0000|  10.000|  11.000|-250.750|   7.500", -62},
                       Case{999999.0f, "     10.0000|     10.|     11.|-250001.|      8.", -62499},
                       Case{1.0e6f, "     10.0000|      1.|      1.| -25000.|      1.", -6250},
                       Case{2.0e6f, "     10.0000|      1.|      1.| -50000.|      1.", -12500},
                       Case{5.0e7f, "     10.0000|      0.|      0.|-125000.|      0.", -31250}}) {
    SCOPED_TRACE(c.ymax);
    vxtest::Lines got = write(3, 10.0f, c.ymax);
    for (std::string& l : got) std::replace(l.begin(), l.end(), '\t', '|');
    ASSERT_GE(got.size(), 13u);
    EXPECT_EQ(got[5], c.first_line);
    EXPECT_EQ(got[12].substr(12 + 5 + 4 * 8, 8), vx::rt::sformat("(i8)", c.tick2));
  }
}

TEST_F(Tiny, TitleAndPhaseCountRecords) {
  RD::Run.Title = "COMM NaCl at room temperature";
  EXPECT_EQ(write(1).at(0).substr(0, 30), " NaCl at room temperature    C");
  RD::Run.Title = "Tiny pattern";
  EXPECT_EQ(write(1).at(0).substr(0, 16), "Tiny pattern    ");
  // Nine phases: the counts split after phase 8, Nex closing the second record of the tabbed layout.
  RD::Run.Nph = 9;
  for (int p = 3; p <= 9; ++p) RD::Phase_Pattern(p, 1).N_Refl = 0;
  RD::Phase_Pattern(9, 1).N_Refl = 7;
  const vxtest::Lines blocked = write(1);
  EXPECT_EQ(blocked.at(4), vx::rt::sformat("(16I5)", 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(blocked.at(5), vx::rt::sformat("(16I5)", 7, 0));
  const vxtest::Lines tabbed = write(3);
  EXPECT_EQ(tabbed.at(2), vx::rt::sformat("(16I6)", 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(tabbed.at(3), vx::rt::sformat("(17I6)", 7, 0, 1));
  // Eight phases: one record of 8 + 8 values (+ Nex).
  RD::Run.Nph = 8;
  EXPECT_EQ(write(1).at(4), vx::rt::sformat("(16I5)", 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(write(3).at(2), vx::rt::sformat("(17I6)", 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1));
}

// A reflection of phase 10 carries a negative code: tick level -9G and the shifts of phase 10.
TEST_F(Tiny, ReflectionOfPhaseTenHasItsTickAndShifts) {
  RD::Run.Nph = 10;
  D::IREFS(3, 1) = packed(10, 1, -1, 0, 2);
  ASSERT_LT(D::IREFS(3, 1), 0);
  RD::Phase_Pattern(2, 1).N_Refl = 0;
  RD::Phase_Pattern(10, 1).N_Refl = 1;
  RD::Phase_Pattern(10, 1).Val(95) = 0.5f;
  vxtest::Lines got = write(3);
  for (std::string& l : got) std::replace(l.begin(), l.end(), '\t', '|');
  EXPECT_EQ(got.back(), "     13.7700|        |        |        |        |     -27|( -1  0  2)|  0  1");
}

TEST_F(Tiny, OtherLayoutsHaveFilesOfTheirOwn) {
  // The plot-file pair and the Grace project are no .prf layouts: no profile file for them.
  for (int prf : {4, 5, 6, 7}) {
    SCOPED_TRACE(prf);
    RD::Pattern(1).Prf = prf;
    PF::Write_Profile_File(1, 3, 10.0f, 50.0f);
    EXPECT_FALSE(vx::rt::file_exists("tiny.prf"));
  }
  // The IGOR text goes to the profile file.
  EXPECT_EQ(write(2).front(), "IGOR");
  // Another value leaves an empty file; 0 writes none.
  EXPECT_TRUE(write(8).empty());
  EXPECT_TRUE(vx::rt::file_exists("tiny.prf"));
}

TEST_F(Tiny, FailedOpenEndsTheRunWithTheOpenersMessage) {
  FE::Set_Job_Code("no_such_folder/tiny");
  RD::Pattern(1).Prf = 1;
  const auto [line, status] = engine_test::stop_of([] { PF::Write_Profile_File(1, 3, 10.0f, 50.0f); });
  EXPECT_EQ(status, 1);
  // The profile is written under its work name until it is whole: that is the file that could not be opened.
  EXPECT_EQ(line, " => Error opening file: no_such_folder/tiny.prf.tmp Unit:17");
}

// ---------------------------------------------------------------- the NaCl job

class NaCl : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::make_unique<engine_test::Scratch_Folder>("profile_file_nacl");
    engine_test::set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
    ASSERT_EQ(engine_test::run_cycles().status, -1);
    engine_test::close_job();
    // What the end of the run does first: the total profile, the calculated pattern as Y, the range.
    for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
      const float b = Vardex_Profile_Calculation::Background_Value(i, 1);
      const float t = b + D::YC(i, 1);
      ymin = std::min(ymin, b);
      ymax = std::max({ymax, t, D::Y(i, 1)});
      D::Y(i, 1) = t;
      D::YC(i, 1) = t;
    }
    for (int p = 1; p <= RD::Run.Nph; ++p) nref += RD::Phase_Pattern(p, 1).N_Refl;
  }
  void TearDown() override { folder.reset(); }
  std::unique_ptr<engine_test::Scratch_Folder> folder;
  float ymin = 1.0e20f, ymax = 0.0f;
  int nref = 0;
};

// First records compared by hand with the formats once (see the tiny layouts); the rest holds every point
// and reflection: NPTS values 8 to a line twice, the codes 8 to a line, the positions 10 to a line, Nex.
TEST_F(NaCl, BlockedFileOfTheJob) {
  RD::Pattern(1).Prf = 1;
  PF::Write_Profile_File(1, nref, ymin, ymax);
  const vxtest::Lines got = engine_test::file_lines("nacl_n_calc.prf");
  const vxtest::Lines head = vxtest::Fixture("engine/final", "prf_blocked_nacl_head.txt");
  vxtest::ExpectSameLines(vxtest::Lines(got.begin(), got.begin() + std::min(got.size(), head.size())), head);
  const int npts = RD::Pattern(1).NPTS;
  const size_t rows = static_cast<size_t>(5 + 2 * ((npts + 7) / 8) + (nref + 7) / 8 + (nref + 9) / 10 + 1);
  EXPECT_EQ(got.size(), rows);
  EXPECT_EQ(got.back(), "       0");
  float y1 = 0.0f;
  ASSERT_TRUE(vx::rt::read_from(got[5], "(f7.2)", y1).ok());
  EXPECT_NEAR(y1, D::Y(1, 1), 0.005f);
}

TEST_F(NaCl, TabbedFilesOfTheJob) {
  for (int prf : {3, -3}) {
    SCOPED_TRACE(prf);
    RD::Pattern(1).Prf = prf;
    PF::Write_Profile_File(1, nref, ymin, ymax);
    vxtest::Lines got = engine_test::file_lines("nacl_n_calc.prf");
    for (std::string& l : got) std::replace(l.begin(), l.end(), '\t', '|');
    const vxtest::Lines head =
        vxtest::Fixture("engine/final", prf == 3 ? "prf_tabbed_nacl_head.txt" : "prf_carried_nacl_head.txt");
    vxtest::ExpectSameLines(vxtest::Lines(got.begin(), got.begin() + std::min(got.size(), head.size())), head);
    const size_t npts = static_cast<size_t>(RD::Pattern(1).NPTS);
    EXPECT_EQ(got.size(), 4 + npts + (prf == 3 ? static_cast<size_t>(nref) : 0u));
  }
}

}  // namespace
