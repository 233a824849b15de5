// The refinement cycles on the NaCl job read and set up for real: the calculation twin against the noise-free
// synthetic pattern, the point counts of the loop, the screen lines of one cycle and the ends of the road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle/Vardex_Refinement_Cycles.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reader_test_support.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup.hpp"

namespace {

namespace RD = Vardex_Run_Data;
namespace D = Vardex_Dimensions;
namespace RC = Vardex_Refinement_Cycles;
namespace PS = Vardex_Pattern_Statistics;
namespace VO = Vardex_Reflection_Order;

const std::string Data_Dir = std::string(VX_TEST_DATA_DIR) + "/engine/";

std::string read_text(const std::string& path) {
  std::string s;
  for (const std::string& l : engine_test::file_lines(path)) s += l + "\n";
  return s;
}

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

// Reads and sets up the job of the given control file (copied with its data under the job's own name).
void set_up_job(const std::string& pcr, const std::string& code) {
  engine_test::write_file(code + ".pcr", read_text(Data_Dir + pcr));
  engine_test::write_file(code + ".dat", read_text(Data_Dir + "nacl_n.dat"));
  engine_test::write_file("nacl_n.dat", read_text(Data_Dir + "nacl_n.dat"));
  ASSERT_EQ(engine_test::read_job_control_file(code, "reader.txt"), 0);
  vx::rt::OpenOptions out;
  out.status = "replace";
  out.action = "write";
  vx::rt::open(7, code + ".out", out);
  vx::rt::open(8, code + ".sum", out);
  engine_test::Screen_Capture screen("setup.txt");
  Vardex_Setup::Treat_Control_Content();
}

void close_job() {
  vx::rt::close(7);
  vx::rt::close(8);
}

// Screen lines of a call of the cycles and its exit status (-1 when it returned).
struct Cycle_Run {
  std::vector<std::string> lines;
  int status = -1;
};
Cycle_Run run_cycles() {
  engine_test::Screen_Capture screen("cycles.txt");
  Cycle_Run r;
  try {
    int interrupted = 0;
    RC::Refine_Cycles(interrupted, RD::Run.N_Refined);
    EXPECT_EQ(interrupted, 0);
  } catch (const vx::rt::Stop_Request& s) {
    r.status = s.code();
  }
  r.lines = screen.lines();
  return r;
}

bool has_line(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

class Cycles : public ::testing::Test {
 protected:
  void SetUp() override { folder = std::make_unique<engine_test::Scratch_Folder>("refinement_cycles"); }
  void TearDown() override { folder.reset(); }
  std::unique_ptr<engine_test::Scratch_Folder> folder;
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

// A refinement job computes its first cycle and its statistics, then stops where the solution would begin.
TEST_F(Cycles, RefinementJobStopsBeforeTheSolution) {
  set_up_job("nacl_n.pcr", "nacl_n");
  const Cycle_Run r = run_cycles();
  close_job();
  EXPECT_EQ(r.status, 1);
  ASSERT_GE(r.lines.size(), 2u);
  EXPECT_EQ(r.lines.back(), " => Not available in this build: the least-squares solution of the refinement cycles");
  EXPECT_EQ(r.lines[r.lines.size() - 2], " =>  Solving L.S. equations...");
  EXPECT_GT(PS::Pattern_Chi2_Sum(1), 0.0f);
  EXPECT_GT(RC::Chi2_Current, 0.0f);
  EXPECT_GT(D::RJAC(1, 1), 0.0f);  // the zero shift's diagonal entry has been accumulated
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
      {"time of flight", [] { RD::Pattern(1).Uni = 1; }, na + "the peak windows of time-of-flight and energy-dispersive patterns (Uni 1)"},
      {"energy", [] { RD::Pattern(1).Uni = 2; }, na + "the peak windows of time-of-flight and energy-dispersive patterns (Uni 2)"},
      {"integrated set", [] { RD::Pattern(1).Int = 1; }, na + "the integrated-intensity sets in the cycles"},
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
    PS::Pattern_Statistics(1).Points_Computed = 0;
    PS::Pattern_Statistics(1).Points_With_Reflections = 0;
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

// The whole program on the calculation twin: the cycle runs and ends normally, and the run stops at the output
// that follows the cycles.
TEST_F(Cycles, ProgramRunsTheCalculationTwinToTheEndOfTheCycles) {
  engine_test::write_file("nacl_n_calc.pcr", read_text(Data_Dir + "nacl_n_calc.pcr"));
  engine_test::write_file("nacl_n.dat", read_text(Data_Dir + "nacl_n.dat"));
  const engine_test::Main_Result r = engine_test::run_main_program({"nacl_n_calc", "nacl_n.dat"});
  EXPECT_EQ(r.code, 1);
  ASSERT_GE(r.console.size(), 2u);
  EXPECT_EQ(r.console.back(), " => Not available in this build: the end-of-run output");
  EXPECT_EQ(r.console[r.console.size() - 2], " => Normal end, final calculations and writing...");
  // The marker text keeps its own leading blank after the message's one.
  EXPECT_TRUE(has_line(r.console, "  ===================>>> CYCLE:       1"));
  EXPECT_TRUE(has_line(r.console, " => Calculation for pattern:       1"));
}

}  // namespace
