// The refinement cycles on the NaCl job read and set up for real: the calculation twin against the noise-free
// synthetic pattern, the point counts of the loop, the screen lines of one cycle and the ways the cycles end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "dimensions_test_access.hpp"
#include "update/Vardex_Parameter_Update.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reader_test_support.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "setup/Vardex_Setup.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace RC = Vardex_Refinement_Cycles;
namespace PS = Vardex_Pattern_Statistics;
namespace VO = Vardex_Reflection_Order;

using engine_test::Data_Dir;
using engine_test::has_line;
using engine_test::run_cycles;
using engine_test::set_up_job;
using engine_test::close_job;
using engine_test::Cycle_Run;
using engine_test::read_text;

// The counts of the committed pattern file: a header line (start, step, end, title), then the counts.
std::vector<double> pattern_counts(const std::string& path) {
  std::ifstream in(path);
  std::string header;
  std::getline(in, header);
  std::vector<double> y;
  double v = 0.0;
  while (in >> v) y.push_back(v);
  return y;
}

class Cycles : public ::testing::Test {
 protected:
  engine_test::Scratch_Folder folder{"refinement_cycles"};
};

// At the generator's true values the calculated pattern plus background is the noise-free synthetic pattern.
TEST_F(Cycles, CalculationTwinOfNaClReproducesTheSyntheticPattern) {
  set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
  ASSERT_EQ(RD::Pattern(1).Job, 3);
  const Cycle_Run r = run_cycles();
  close_job();
  EXPECT_EQ(r.status, -1) << (r.lines.empty() ? "" : r.lines.back());
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back(), " => Normal end, final calculations and writing...");
  EXPECT_FALSE(has_line(r.lines, " =>  Solving L.S. equations..."));
  EXPECT_TRUE(has_line(r.lines, " => Calculation of Yi for all points + Normal Matrix & Vector..."));
  EXPECT_TRUE(has_line(r.lines, " => Control file *.pcr: nacl_n_calc"));
  EXPECT_EQ(RC::Cycle_Counter, 1);

  // The committed pattern was written in double precision; the engine places its peaks in single precision, a
  // few units in the last place of 2theta. So each point may differ by 1e-5 of its value plus the local slope
  // times that placement, and by nothing more.
  const std::vector<double> y = pattern_counts(Data_Dir + "nacl_n.dat");
  const int npts = RD::Pattern(1).NPTS;
  ASSERT_EQ(static_cast<int>(y.size()), npts);
  const double placement = 6.0e-5;  // degrees: 8 units in the last place of a float near 128 degrees
  double worst = 0.0, worst_in_slope = 0.0;
  int worst_i = 0;
  for (int i = 2; i < npts; ++i) {
    const double x = static_cast<double>(D::TXV(i, 1));
    const double calc = static_cast<double>(D::YC(i, 1)) + static_cast<double>(D::BK(i, 1));
    const double ref = y[static_cast<size_t>(i - 1)];
    const double slope = std::fabs(y[static_cast<size_t>(i)] - y[static_cast<size_t>(i - 2)]) / 0.1;
    const double dev = std::fabs(calc - ref);
    if (dev / ref > worst) {
      worst = dev / ref;
      worst_i = i;
    }
    worst_in_slope = std::max(worst_in_slope, (dev - 1e-5 * ref) / std::max(slope, 1e-30));
    EXPECT_LE(dev, 1e-5 * ref + placement * slope) << "point " << i << " at " << x << ": " << calc << " against " << ref;
  }
  std::printf("largest relative deviation %.3g at point %d; largest placement needed %.3g degrees\n", worst, worst_i,
              worst_in_slope);
  const PS::Pattern_Statistics_Record& st = PS::Pattern_Statistics(1);
  EXPECT_EQ(st.Points_Computed, npts);
  EXPECT_GT(st.Points_With_Reflections, 0);
  EXPECT_LE(st.Points_With_Reflections, npts);
}

// The paths this build does not carry stop the run by name; NCY 0 runs no cycle at all.
TEST_F(Cycles, GatesAndTheEmptyRun) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string last;
  };
  const std::string na = " => Not available in this build: ";
  const std::vector<Case> cases = {
      // Profile 5 has no time-of-flight routine in the cycles.
      {"time of flight",
       [] {
         RD::Pattern(1).Uni = 1;
         RD::Phase_Pattern(1, 1).Npr = 5;
       },
       na + "the time-of-flight profile Npr 5 in the cycles"},
      // An energy pattern computes only the profiles it has a kernel for.
      {"energy",
       [] {
         RD::Pattern(1).Uni = 2;
         RD::Phase_Pattern(1, 1).Npr = 11;
       },
       na + "the energy-dispersive profile Npr 11"},
      {"no cycle", [] { RD::Run.NCY = 0; }, " => Normal end, final calculations and writing..."},
  };
  for (const Case& c : cases) {
    set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
    c.change();
    const Cycle_Run r = run_cycles();
    close_job();
    ASSERT_FALSE(r.lines.empty()) << c.what;
    EXPECT_EQ(r.lines.back(), c.last) << c.what;
    if (std::string(c.what) == "no cycle") {
      EXPECT_EQ(r.status, -1);
      EXPECT_EQ(r.lines.size(), 1u);
    } else {
      EXPECT_EQ(r.status, 1) << c.what;
    }
  }
}

// A refined beta 11, 22 or 33 of an atom with a moment and beta lines in a phase given by basis functions whose
// nuclear kernel takes betas is refused before the first cycle: the slot would be the nuclear kernel's beta and the
// basis kernel's coefficient at once.
TEST_F(Cycles, DiagonalBetasOfAtomsWithMomentsInABasisFunctionPhaseAreRefused) {
  for (const int jbt : {10, -10, -6}) {
    for (const int slot : {RD::atom::Beta11, RD::atom::Beta33}) {
      set_up_job("nacl_n.pcr", "basis_betas");
      RD::Phase(1).Jbt = jbt;
      RD::Phase(1).Isy = -2;
      RD::Atoms(1).N_t = 3;
      RD::Atoms(1).Num(slot) = 1;
      const Cycle_Run r = run_cycles();
      close_job();
      ASSERT_FALSE(r.lines.empty()) << jbt;
      EXPECT_EQ(r.lines.back(), " => Not available in this build: refined betas 11, 22 and 33 of atoms with moments and "
                                "beta lines (N_t 3) in a phase given by basis functions (Isy -2)")
          << jbt << " " << slot;
      EXPECT_EQ(r.status, 1) << jbt;
    }
  }
}

// A point outside the calculated range is neither calculated nor counted; a point no reflection reaches is
// counted as computed only.
TEST_F(Cycles, PointLoopCountsAndSkips) {
  set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
  {
    engine_test::Screen_Capture screen("order.txt");
    VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
  }
  const int npts = RD::Pattern(1).NPTS;
  int reached = 0, outside = 0, first_reached = 0;
  for (int i = 1; i <= npts; ++i) {
    const VO::KR_Code w = D::KR(i, 1);
    if (w == D::MaxREFLX) {
      ++outside;
    } else if (VO::First_Refl(w, D::MaxREFLX) != 0 && VO::Last_Refl(w, D::MaxREFLX) != 0) {
      ++reached;
      if (first_reached == 0) first_reached = i;
    }
  }
  ASSERT_GT(reached, 2);
  ASSERT_LT(reached + outside, npts);  // the job has points no reflection reaches
  D::KR(first_reached, 1) = D::MaxREFLX;  // now outside the calculated range
  for (bool analytic : {false, true}) {
    PS::Start_Point_Counts(1);
    int hg = 0, hl = 0;
    D::YC(first_reached, 1) = 7.0f;
    RC::Point_Loop(1, analytic, hg, hl);
    EXPECT_EQ(PS::Pattern_Statistics(1).Points_Computed, npts - outside - 1) << analytic;
    EXPECT_EQ(PS::Pattern_Statistics(1).Points_With_Reflections, reached - 1) << analytic;
    EXPECT_EQ(D::YC(first_reached, 1), 0.0f) << analytic;
    EXPECT_GT(D::YC(first_reached + 1, 1), 0.0f) << analytic;
    EXPECT_EQ(hg, 0);
    EXPECT_EQ(hl, 0);
  }
  close_job();
}

// With the progress option 4 a calculation leaves the calculated profile in place of the observed one.
TEST_F(Cycles, ProgressOptionReplacesTheObservedProfile) {
  set_up_job("nacl_n_calc.pcr", "nacl_n_calc");
  RD::Pattern(1).Ls2 = 4;
  const Cycle_Run r = run_cycles();
  close_job();
  EXPECT_EQ(r.status, -1);
  int same = 0;
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) same += D::Y(i, 1) == D::YC(i, 1) + D::BK(i, 1) ? 1 : 0;
  EXPECT_EQ(same, RD::Pattern(1).NPTS);
}

// An electron pattern holds observed data: the progress option 4 leaves them as they were read.
TEST_F(Cycles, ProgressOptionKeepsTheObservedElectronProfile) {
  set_up_job("nacl_n.pcr", "nacl_n");
  RD::Pattern(1).Job = 4;
  RD::Pattern(1).Ls2 = 4;
  const int npts = RD::Pattern(1).NPTS;
  std::vector<float> observed(static_cast<size_t>(npts) + 1);
  for (int i = 1; i <= npts; ++i) observed[static_cast<size_t>(i)] = D::Y(i, 1);
  const Cycle_Run r = run_cycles();
  close_job();
  RD::Pattern(1).Job = 1;
  RD::Pattern(1).Ls2 = 0;
  EXPECT_EQ(r.status, -1);
  int kept = 0;
  for (int i = 1; i <= npts; ++i) kept += D::Y(i, 1) == observed[static_cast<size_t>(i)] ? 1 : 0;
  EXPECT_EQ(kept, npts);
}

// The whole program on the calculation twin: the cycle runs and ends normally, and the run stops at the output
// that follows the cycles.
TEST_F(Cycles, ProgramRunsTheCalculationTwinToTheEndOfTheCycles) {
  engine_test::write_file("nacl_n_calc.pcr", read_text(Data_Dir + "nacl_n_calc.pcr"));
  engine_test::write_file("nacl_n.dat", read_text(Data_Dir + "nacl_n.dat"));
  const engine_test::Main_Result r = engine_test::run_main_program({"nacl_n_calc", "nacl_n.dat"});
  EXPECT_EQ(r.code, 0);
  ASSERT_GE(r.console.size(), 2u);
  EXPECT_EQ(r.console.back(), " => END");
  EXPECT_TRUE(has_line(r.console, " => Normal end, final calculations and writing..."));
  // The marker text keeps its own leading blank after the message's one.
  EXPECT_TRUE(has_line(r.console, "  ===================>>> CYCLE:       1"));
  EXPECT_TRUE(has_line(r.console, " => Calculation for pattern:       1"));
}

}  // namespace

namespace {

// The shift test: the largest shift in units of Eps x sigma decides, whatever the units of the parameter (no
// absolute floor while Eps is positive and sigma or the precision measures it), rounding of the stored value aside;
// the screen shows it with its name.
TEST(Shift_Test, LargestRatioDecides) {
  struct Case {
    const char* what;
    float eps;
    std::vector<float> shifts;
    std::vector<float> variances;
    bool converged;
    std::string line;
    float value = 0.0f;  // the stored value of the first parameter after its shift (0: none noted)
  };
  const std::vector<Case> cases = {
      {"all small", 0.1f, {0.01f, -0.02f}, {1.0f, 1.0f}, true, ""},
      {"negative largest", 0.1f, {0.01f, -0.325f}, {1.0f, 1.0f}, false,
       " =>  Conv. not yet reached -> [Max] Shift(Second_name)/(eps*Sigma)=   -3.25 abs> 1"},
      {"a tie keeps the first", 0.1f, {0.2f, -0.2f}, {1.0f, 1.0f}, false,
       " =>  Conv. not yet reached -> [Max] Shift(First)/(eps*Sigma)=    2.00 abs> 1"},
      {"Eps 0 falls to the floor", 0.0f, {1.0e-7f, 0.0f}, {1.0f, 1.0f}, true, ""},
      {"Eps 0 and a larger shift", 0.0f, {2.0e-7f, 0.0f}, {1.0f, 1.0f}, false,
       " =>  Conv. not yet reached -> [Max] Shift(First)/(eps*Sigma)=    2.00 abs> 1"},
      // A metric coefficient of sigma 1e-7 A^-2 with 5e-8 still to go has not converged.
      {"a tiny sigma has no floor", 0.1f, {5.0e-8f, 0.0f}, {1.0e-14f, 1.0f}, false,
       " =>  Conv. not yet reached -> [Max] Shift(First)/(eps*Sigma)=    5.00 abs> 1", 0.04f},
      {"an X-ray scale of 1e-3", 0.1f, {3.0e-7f, 0.0f}, {1.0e-12f, 1.0f}, false,
       " =>  Conv. not yet reached -> [Max] Shift(First)/(eps*Sigma)=    3.00 abs> 1", 1.0e-3f},
      // 1.0 is stored to 1.19e-7: a pending 2e-7 is rounding when sigma is far below it.
      {"rounding of the stored value", 0.1f, {2.0e-7f, 0.0f}, {1.0e-18f, 1.0f}, true, "", 1.0f},
      {"beyond rounding", 0.1f, {6.0e-7f, 0.0f}, {1.0e-18f, 1.0f}, false,
       " =>  Conv. not yet reached -> [Max] Shift(First)/(eps*Sigma)=    2.52 abs> 1", 1.0f},
      // Without a deviation or a noted precision only the absolute floor measures a shift.
      {"sigma 0 within the floor", 0.1f, {5.0e-8f, 0.0f}, {0.0f, 1.0f}, true, ""},
      {"sigma 0 beyond the floor", 0.1f, {3.0e-7f, 0.0f}, {0.0f, 1.0f}, false,
       " =>  Conv. not yet reached -> [Max] Shift(First)/(eps*Sigma)=    3.00 abs> 1"},
  };
  engine_test::Scratch_Folder folder("shift_test");
  D::VX = vx::rt::Vec<float>(2, 0.0f);
  D::RJAC = vx::rt::Mat<float>(2, 2, 0.0f);
  D::NAMPAR = vx::rt::Vec<vx::rt::Text<20>>(2);
  D::NAMPAR(1) = "First";
  D::NAMPAR(2) = "Second_name";
  for (const Case& c : cases) {
    RD::Run.Eps = c.eps;
    Vardex_Parameter_Update::Reset_Parameter_Update_Variables();
    if (c.value != 0.0f) Vardex_Parameter_Update::Note_Value_Precision(1, 1.0f, c.value);
    for (int j = 1; j <= 2; ++j) {
      D::VX(j) = c.shifts[static_cast<size_t>(j - 1)];
      D::RJAC(j, j) = c.variances[static_cast<size_t>(j - 1)];
    }
    engine_test::Screen_Capture screen("shift.txt");
    EXPECT_EQ(RC::Shift_Test(2), c.converged) << c.what;
    const std::vector<std::string> lines = screen.lines();
    EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line}) << c.what;
  }
  EXPECT_TRUE(RC::Shift_Test(0));
}

}  // namespace
