// Observed intensities, Bragg R-factors and weight fractions on the NaCl job run for real, and the layout of the
// R-factor table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "cycle/Vardex_Phase_Agreement.hpp"
#include "final/Vardex_Bragg_Factors.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "support/listing_support.hpp"
#include "test_access.hpp"
#include "update/Vardex_Phase_Shifts.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace BF = Vardex_Bragg_Factors;
namespace PC = Vardex_Profile_Calculation;
using BF::Reflection_Values;

// What the end of the run does before the intensities: the background joins the calculated profile.
void add_background(int n) {
  for (int i = 1; i <= RD::Pattern(n).NPTS; ++i) D::YC(i, n) += PC::Background_Value(i, n);
}

std::vector<Reflection_Values> phase_pass(int n, int p) {
  std::vector<Reflection_Values> v;
  BF::Phase_Intensities(n, p, [&](const Reflection_Values& r) { v.push_back(r); });
  return v;
}

// The NaCl calculation job set up and calculated once per test, with the total profile in YC.
class NaCl : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::make_unique<engine_test::Scratch_Folder>("bragg_factors");
    engine_test::set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
    const engine_test::Cycle_Run r = engine_test::run_cycles();
    ASSERT_EQ(r.status, -1);
    add_background(1);
    BF::Clear_Result_Tables();
  }
  void TearDown() override {
    engine_test::close_job();
    folder.reset();
  }
  // Turns the calculated pattern into observed data: Y = background + factor x the calculated net intensity.
  void observe(float factor) {
    RD::Pattern(1).Job = 0;
    for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
      const float b = PC::Background_Value(i, 1);
      D::Y(i, 1) = b + factor * (D::YC(i, 1) - b);
      RD::Pattern(1).Ymax = std::max(RD::Pattern(1).Ymax, D::Y(i, 1));
    }
  }
  std::unique_ptr<engine_test::Scratch_Folder> folder;
};

TEST_F(NaCl, CalculatedPatternGivesObservedEqualToCalculatedAndZeroRFactors) {
  const std::vector<Reflection_Values> v = phase_pass(1, 1);
  ASSERT_GT(v.size(), 10u);
  for (const Reflection_Values& r : v) {
    EXPECT_EQ(r.Iobs, r.Icalc) << r.h << r.k << r.l;
    EXPECT_FLOAT_EQ(r.Icalc, r.F2 * r.Scale * r.L * r.Corr);
    // A peak beyond the last point counts where its window reaches the points, as the cycles take it.
    EXPECT_LE(r.T - RD::Pattern(1).Wdt * r.H, D::TXV(RD::Pattern(1).NPTS, 1));
  }
  EXPECT_EQ(BF::RBragg(1, 1), 0.0f);
  EXPECT_EQ(BF::RF(1, 1), 0.0f);
  EXPECT_EQ(BF::SumIobs(1, 1), 1.0f);
}

// Observed counts that are the calculated ones times a factor share out as that factor times Icalc, so the
// Bragg R-factor is 100 |f - 1| / f; an exact fit gives 0 up to rounding.
TEST_F(NaCl, ObservedIntensitiesFollowTheObservedCounts) {
  struct Case {
    float factor;
    float rbragg;
  };
  for (const Case c : {Case{1.0f, 0.0f}, Case{2.0f, 50.0f}, Case{0.5f, 100.0f}}) {
    SCOPED_TRACE(c.factor);
    observe(c.factor);
    const std::vector<Reflection_Values> v = phase_pass(1, 1);
    ASSERT_GT(v.size(), 10u);
    for (const Reflection_Values& r : v) {
      EXPECT_NEAR(r.Iobs / r.Icalc, c.factor, 2e-4f * c.factor) << r.h << " " << r.k << " " << r.l;
      EXPECT_GT(r.Icalc, 0.0f);
      EXPECT_GE(r.Sigma_Iobs, 0.0f);
      EXPECT_TRUE(std::isfinite(r.Sigma_Fobs));
      EXPECT_NEAR(r.Fobs / r.Fcalc, std::sqrt(c.factor), 2e-4f);
      EXPECT_NEAR(D::FOBS(r.Index, 1), r.F2 / r.A, 1e-3f * r.F2);
    }
    EXPECT_NEAR(BF::RBragg(1, 1), c.rbragg, 0.05f);
    EXPECT_GT(BF::SumIobs(1, 1), 1.0f);
  }
}

// Reflections whose position lies in an excluded region (with Dum 3, whose window reaches into it) take no part.
TEST_F(NaCl, ReflectionsOutsideTheRangeOrInExcludedRegionsAreSkipped) {
  observe(1.0f);
  const std::vector<Reflection_Values> all = phase_pass(1, 1);
  ASSERT_GT(all.size(), 10u);
  const Reflection_Values& second = all[1];
  RD::Pattern_Record& pat = RD::Pattern(1);
  struct Case {
    const char* what;
    int dum;
    float low, high;
    bool second_counted;
  };
  const float T = second.T, reach = pat.Wdt * second.H;
  for (const Case c : {Case{"region around the position", 0, T - 0.01f, T + 0.01f, false},
                       Case{"region reached by the window, Dum 0", 0, T + 0.5f * reach, T + 0.6f * reach, true},
                       Case{"region reached by the window, Dum 3", 3, T + 0.5f * reach, T + 0.6f * reach, false}}) {
    SCOPED_TRACE(c.what);
    pat.Nex = 1;
    pat.Excl_Low(1) = c.low;
    pat.Excl_High(1) = c.high;
    RD::Run.Dum = c.dum;
    pat.Dum3_Factor = c.dum == 3 ? 1.0f : 0.0f;
    bool found = false;
    for (const Reflection_Values& r : phase_pass(1, 1)) found = found || r.Index == second.Index;
    EXPECT_EQ(found, c.second_counted);
  }
  pat.Nex = 0;
  RD::Run.Dum = 0;
  pat.Dum3_Factor = 0.0f;
  // The points make the range, as they do for the cycles: a last peak above Thmax whose window reaches them counts.
  const float saved = pat.Thmax;
  pat.Thmax = all.back().T - 1.0e-3f;
  const std::vector<Reflection_Values> cut = phase_pass(1, 1);
  EXPECT_EQ(cut.size(), all.size());
  pat.Thmax = saved;
}

// Points with no net calculated intensity share with ratio 1 and no variance: their observed counts change nothing.
TEST_F(NaCl, PointsWithoutNetIntensityShareWithRatioOne) {
  observe(1.0f);
  const Reflection_Values first = phase_pass(1, 1).front();
  const int i = (first.I1 + first.I2) / 2 + 3;
  D::YC(i, 1) = PC::Background_Value(i, 1);
  const Reflection_Values before = phase_pass(1, 1).front();
  D::Y(i, 1) += 1000.0f;
  const Reflection_Values after = phase_pass(1, 1).front();
  EXPECT_EQ(after.Iobs, before.Iobs);
  EXPECT_EQ(after.Sigma_Iobs, before.Sigma_Iobs);
  // The same change at a point with net intensity moves the observed intensity.
  D::Y(i + 1, 1) += 1000.0f;
  EXPECT_GT(phase_pass(1, 1).front().Iobs, before.Iobs);
  // Also without a largest count the empty point divides nothing by zero.
  RD::Pattern(1).Ymax = 0.0f;
  const Reflection_Values no_max = phase_pass(1, 1).front();
  EXPECT_TRUE(std::isfinite(no_max.Iobs));
  EXPECT_TRUE(std::isfinite(no_max.Sigma_Iobs));
}

TEST_F(NaCl, PhaseWithoutReflectionsShowsTheMessageAndDividesByOne) {
  RD::Phase_Pattern(1, 1).N_Refl = 0;
  engine_test::Screen_Capture screen;
  EXPECT_TRUE(phase_pass(1, 1).empty());
  EXPECT_TRUE(engine_test::has_line(screen.lines(),
                                    " => Sum(Iobs)=0 for one of the phases: have you really reflections?"));
  EXPECT_EQ(BF::SumIobs(1, 1), 1.0f);
  EXPECT_EQ(BF::RBragg(1, 1), 0.0f);
}

// ---------------------------------------------------------------- weight fractions

class Fractions : public ::testing::Test {
 protected:
  void SetUp() override {
    RD::Set_Control_Defaults();
    RD::Run.Nph = 3;
    for (int p = 1; p <= 3; ++p) {
      RD::Phase(p).Jbt = 0;
      RD::Phase(p).ATZ = 100.0f * static_cast<float>(p);
      RD::Phase(p).Excluded = RD::L_False;
      RD::Phase_Pattern(p, 1).Contributes = 1;
      RD::Phase_Pattern(p, 1).Val(1) = 2.0f;
      RD::Phase_Pattern(p, 1).Brind = 1.0f;
      RD::Phase_Cell_Volume(p, 1) = 50.0f;
      Vardex_Test_Access::values<Vardex_Phase_Shifts::Phase_Shifts_Store>().Cell_Volume_Variances(p, 1) =
          vx::rt::FVec<float, 2>{4.0f, 0.01f};
    }
  }
  void TearDown() override {
    for (int p = 1; p <= 3; ++p) {
      RD::Phase_Cell_Volume(p, 1) = 0.0f;
      Vardex_Test_Access::values<Vardex_Phase_Shifts::Phase_Shifts_Store>().Cell_Volume_Variances(p, 1) = {};
    }
  }
};

TEST_F(Fractions, PhasesShareByScaleVolumeAndMass) {
  struct Case {
    const char* what;
    int jbt2, contr2;
    float brind2;
    bool excluded2;
    float wf1, wf2, wf3;
  };
  // v = S Vol ATZ / Brind: 10000, 20000, 30000 for the three phases as set up.
  for (const Case c : {Case{"three crystal phases", 0, 1, 1.0f, false, 100.0f / 6, 200.0f / 6, 300.0f / 6},
                       Case{"magnetic-only phase 2", 1, 1, 1.0f, false, 25.0f, 0.0f, 75.0f},
                       Case{"phase 2 not contributing", 0, 0, 1.0f, false, 25.0f, 0.0f, 75.0f},
                       Case{"phase 2 inactive", 0, 1, 1.0f, true, 25.0f, 0.0f, 75.0f},
                       Case{"Brindley 2 halves phase 2's share", 0, 1, 2.0f, false, 20.0f, 20.0f, 60.0f},
                       Case{"tiny Brindley taken as 1", 0, 1, 1.0e-5f, false, 100.0f / 6, 200.0f / 6, 300.0f / 6},
                       Case{"profile matching phase 2", 2, 1, 1.0f, false, 25.0f, 0.0f, 75.0f}}) {
    SCOPED_TRACE(c.what);
    RD::Phase(2).Jbt = c.jbt2;
    RD::Phase_Pattern(2, 1).Contributes = c.contr2;
    RD::Phase_Pattern(2, 1).Brind = c.brind2;
    RD::Phase(2).Excluded = c.excluded2 ? RD::L_True : RD::L_False;
    BF::Phase_Values wf, swf;
    BF::Weight_Fractions(1, wf, swf);
    EXPECT_NEAR(wf(1), c.wf1, 1e-4f);
    EXPECT_NEAR(wf(2), c.wf2, 1e-4f);
    EXPECT_NEAR(wf(3), c.wf3, 1e-4f);
    // The coefficient as given stays in the run data: the control file keeps it.
    EXPECT_EQ(RD::Phase_Pattern(2, 1).Brind, c.brind2);
    // w = VarScale/S^2 + VarVol/Vol^2 = 0.0025 + 0.0016 for every phase.
    const float w = 0.01f / 4.0f + 4.0f / 2500.0f;
    float U = 0.0f;
    for (float f : {wf(1), wf(2), wf(3)}) U += (f / 100.0f) * (f / 100.0f) * w;
    EXPECT_NEAR(swf(1), wf(1) * std::sqrt(U + w), 1e-4f);
    if (c.wf2 == 0.0f) {
      EXPECT_EQ(swf(2), 0.0f);
    }
  }
}

// A phase whose cycle left no volume takes the set-up's, and a zero scale adds no NaN to the deviations.
TEST_F(Fractions, MissingVolumeOrScaleGivesFiniteFractions) {
  Vardex_Test_Access::values<Vardex_Phase_Shifts::Phase_Shifts_Store>().Cell_Volume_Variances(1, 1) = {};
  RD::Phase_Cell_Volume(1, 1) = 50.0f;
  RD::Phase_Pattern(3, 1).Val(1) = 0.0f;
  BF::Phase_Values wf, swf;
  BF::Weight_Fractions(1, wf, swf);
  EXPECT_NEAR(wf(1), 100.0f / 3, 1e-4f);
  EXPECT_NEAR(wf(3), 0.0f, 1e-6f);
  for (int p = 1; p <= 3; ++p) EXPECT_TRUE(std::isfinite(swf(p))) << p;
}

// ---------------------------------------------------------------- the table

class Table : public vxtest::UnitListingTest {
 protected:
  Table() : UnitListingTest("vx_bragg_table_") {}
};

// Compared by hand with the formats of the table once: the blank line, dashed line (5 blanks, 53 dashes), the
// title with the pattern number in I3, per phase "(/,' => Phase:',I3,5X,A,...)": phase number in 3 columns, 5
// blanks, trimmed name; G10.3 R-factors (fixed form with 4 trailing blanks when 0.1 <= x < 1000, E form
// otherwise), Vol F9.3 with its sigma F6.3 in parentheses, Fract F7.2 with F5.2, ATZ F16.3, Brindley F7.4; the
// magnetic-only phase with "Magnetic R-factor" alone; the BRAG line ('BRAG',I1,2F9.3,4F12.3) per phase.
TEST_F(Table, ListingSummaryAndRpaLinesHaveTheirLayouts) {
  RD::Set_Control_Defaults();
  RD::Run.Nph = 2;
  RD::Run.Rpa = 1;
  RD::Phase(1).Name = "NaCl";
  RD::Phase(1).Jbt = 0;
  RD::Phase(1).ATZ = 233.76f;
  RD::Phase(2).Name = "NaCl magnetic";
  RD::Phase(2).Jbt = 1;
  RD::Phase_Pattern(1, 1).Brind = 1.0f;
  RD::Phase_Cell_Volume(1, 1) = 179.425f;
  Vardex_Test_Access::values<Vardex_Phase_Shifts::Phase_Shifts_Store>().Cell_Volume_Variances(1, 1) =
      vx::rt::FVec<float, 2>{0.0004f, 0.0f};
  BF::Clear_Result_Tables();
  Vardex_Test_Access::values<BF::Bragg_Factors_Store>().RBragg(1, 1) = 3.456f;
  Vardex_Test_Access::values<BF::Bragg_Factors_Store>().RF(1, 1) = 2.1f;
  Vardex_Test_Access::values<BF::Bragg_Factors_Store>().RBragg(2, 1) = 0.05f;
  BF::Phase_Values wf{}, swf{};
  wf(1) = 100.0f;
  swf(1) = 0.5f;
  vxtest::Lines rpa, summary;
  const vxtest::Lines listing = Capture(7, [&] {
    summary = Capture(8, [&] { rpa = Capture(BF::Rpa_Unit, [&] { BF::Write_Bragg_Table(1, wf, swf); }); });
  });
  RD::Phase_Cell_Volume(1, 1) = 0.0f;
  Vardex_Test_Access::values<Vardex_Phase_Shifts::Phase_Shifts_Store>().Cell_Volume_Variances(1, 1) = {};
  vxtest::ExpectSameLines(listing, vxtest::Fixture("engine/final", "bragg_table_two_phases.txt"), "listing");
  vxtest::ExpectSameLines(summary, listing, "summary");
  vxtest::ExpectSameLines(rpa,
                          {"BRAG1    3.456    2.100     179.425     100.000     233.760       1.000",
                           "BRAG2    0.050    0.000       0.000       0.000       0.000       0.000"},
                          "rpa");
}

namespace range_ends {

namespace PA = Vardex_Phase_Agreement;
namespace VO = Vardex_Reflection_Order;

// The entries of phase 1 that the cycles' profile gives points to, with those points: a point takes the entries of
// its range whose window holds it (a bank's window holding its decay tails, where the profile has no other cut).
std::map<int, std::vector<int>> cycle_points(int n) {
  std::map<int, std::vector<int>> taken;
  const RD::Pattern_Record& pat = RD::Pattern(n);
  for (int i = 1; i <= pat.NPTS; ++i) {
    const VO::KR_Code code = D::KR(i, n);
    if (code == 0 || code == D::MaxREFLX) continue;
    const float x = D::TXV(i, n);
    for (int k = VO::First_Refl(code, D::MaxREFLX); k <= VO::Last_Refl(code, D::MaxREFLX); ++k) {
      const auto w = Vardex_Reflections::Window_Of_Entry(n, k);
      const float u = x - w.x;
      if (u < -w.low || u > w.high) continue;
      taken[k].push_back(i);
    }
  }
  return taken;
}

struct Ends_Case {
  const char* pcr;
  // The job made a calculation over a range whose ends stand just inside the peaks of (200) and (220).
  engine_test::Edits calculation;
  int job;  // the job's own, which observes the counts
  const char* data;
};

class Range_Ends : public ::testing::TestWithParam<Ends_Case> {
 protected:
  void TearDown() override {
    engine_test::close_job();
    folder.reset();
  }
  std::unique_ptr<engine_test::Scratch_Folder> folder;
};

// Strong reflections just beyond both ends: the listed R_Bragg takes the entries and points the cycles took, and
// equals the cycles' own agreement factor.
TEST_P(Range_Ends, ListedBraggFactorTakesTheCyclesEntriesAndPoints) {
  const Ends_Case& c = GetParam();
  folder = std::make_unique<engine_test::Scratch_Folder>("bragg_range_ends");
  engine_test::write_job_files(engine_test::edited(engine_test::read_text(engine_test::Data_Dir + c.pcr), c.calculation),
                               "ends", c.data);
  engine_test::write_file(c.data, engine_test::read_text(engine_test::Data_Dir + c.data));
  ASSERT_EQ(engine_test::read_and_set_up_job("ends"), 0) << engine_test::read_text("reader.txt");
  const engine_test::Cycle_Run r = engine_test::run_cycles();
  ASSERT_EQ(r.status, -1) << engine_test::join_lines(r.lines);
  RD::Pattern_Record& pat = RD::Pattern(1);
  const std::map<int, std::vector<int>> cycle = cycle_points(1);
  // Peaks beyond both ends whose tails the cycles calculated.
  int below = 0, above = 0;
  for (const auto& [k, points] : cycle) {
    const float x = Vardex_Reflections::Peak_Position(1, k);
    below += x < D::TXV(1, 1) ? 1 : 0;
    above += x > D::TXV(pat.NPTS, 1) ? 1 : 0;
  }
  ASSERT_GT(below, 0);
  ASSERT_GT(above, 0);
  // Observed counts that part from the calculated ones unevenly along the range.
  pat.Job = c.job;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float b = PC::Background_Value(i, 1);
    D::Y(i, 1) = b + (0.6f + 0.8f * static_cast<float>(i) / static_cast<float>(pat.NPTS)) * (D::YC(i, 1) - b);
    pat.Ymax = std::max(pat.Ymax, D::Y(i, 1));
  }
  for (int i = 1; i <= pat.NPTS; ++i) D::YC(i, 1) -= PC::Background_Value(i, 1);
  PA::Phase_Agreement_Factors(0, 1);
  const float cycle_r = PA::Phase_Bragg_R(1, 1);
  add_background(1);
  BF::Clear_Result_Tables();
  std::map<int, std::pair<int, int>> listed;
  for (const Reflection_Values& v : phase_pass(1, 1)) listed[v.Index] = {v.I1, v.I2};
  for (const auto& [k, points] : cycle) {
    ASSERT_EQ(listed.count(k), 1u) << "entry " << k << " at " << Vardex_Reflections::Peak_Position(1, k);
    EXPECT_LE(listed[k].first, points.front()) << k;
    EXPECT_GE(listed[k].second, points.back()) << k;
  }
  for (const auto& [k, range] : listed) EXPECT_EQ(cycle.count(k), 1u) << "entry " << k << " listed only";
  EXPECT_GT(cycle_r, 1.0f);
  EXPECT_NEAR(BF::RBragg(1, 1), cycle_r, 1e-3f * cycle_r);
}

INSTANTIATE_TEST_SUITE_P(Patterns, Range_Ends,
                         ::testing::Values(Ends_Case{"nacl_n.pcr",
                                                     {{"\n   1   7   0", "\n   3   7   0"},
                                                      {"   10.0000   0.050000   145.0000", "   31.9000   0.050000    45.2500"}},
                                                     1, "nacl_n.dat"},
                                           Ends_Case{"nacl_tof0.pcr",
                                                     {{"\n  -1   9   0", "\n  -3   9   0"},
                                                      {"   4000.0000     4.000000  24000.0000", "  14100.0000     4.000000  19500.0000"}},
                                                     -1, "nacl_tof.dat"}));

}  // namespace range_ends

}  // namespace
