// The single-crystal layout of a phase's per-pattern lines: scale factors or twin-domain fractions with their further
// lines, the extinction line and its model, the x-Lambda/2 line, and no profile lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reader_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"

namespace CR = Vardex_Control_Reader;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace slot = Vardex_Run_Data::slot;
using engine_test::Scratch_Folder;

namespace {

const std::string Extinction = "! Ext1 .. Ext7  Ext-Model\n 0.1 0.2 0.3 0.4 0.5 0.6 0.7  0\n 71 0 0 0 0 0 0\n";
const std::string Cell = "   8.480000   5.400000   6.960000  90.000000  90.000000  90.000000\n 101 111 121 0 0 0\n";
const std::string Lambda_Half = " 0.05 0.0 0.0 0.0 0.0\n 81 0 0 0 0\n";
const std::string Next = "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot";

void preset(int irf, int domains = 0) {
  RD::Set_Control_Defaults();
  RD::Run.NPATT = 1;
  RD::Run.Cry = 1;
  RD::Pattern(1).Res = 0;
  RD::Pattern(1).Uni = 0;
  RD::Pattern(1).Nor = 1;
  RD::Pattern(1).Negative_Ratio = 0;
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  pp.Contributes = 1;
  pp.Npr = 0;
  pp.Irf = irf;
  pp.Ph_Shift = 1;  // no phase-shift line in this layout
  pp.Num_ScaleFact = 0;
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 0;
  ph.Laue = 3;
  ph.N_Domains = domains;
  ph.Strain_Model = 3;
  ph.Size_Model = 2;
  ph.Ext_Model = 0;
}

engine_test::Reader_Outcome read_lines(const std::string& content) {
  return engine_test::run_on_fragment(content + Next + "\n", [] { CR::Read_Phase_Pattern_Lines(1); });
}

float val(int k) { return RD::Phase_Pattern(1, 1).Val(k); }
float code(int k) { return RD::Phase_Pattern(1, 1).Code(k); }

// Scale factors n..n+5 with values n/100 and codes 10 n.
std::string six(int first) {
  std::string v, c;
  for (int n = first; n < first + 6; ++n) {
    v += " " + std::to_string(n / 100.0);
    c += " " + std::to_string(10 * n);
  }
  return v + "\n" + c + "\n";
}

}  // namespace

TEST(Read_Sxtal_Phase_Lines, ScaleFactorsExtinctionAndLambdaHalf) {
  Scratch_Folder folder("sx_lines_scales");
  // Num_ScaleFact 14: Sc7..Sc12 and Sc13..Sc18 follow, no Sc19 line.
  preset(4);
  const std::string first = " 0.01 0.02 0.03 0.04 0.05 0.06  14\n 10 20 30 40 50 60\n";
  engine_test::Reader_Outcome r = read_lines(first + six(7) + six(13) + Extinction + Cell + Lambda_Half);
  ASSERT_EQ(r.stop, -1) << (r.screen.empty() ? "" : r.screen.back());
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Num_ScaleFact, 14);
  for (int n = 1; n <= 18; ++n) {
    EXPECT_FLOAT_EQ(val(slot::Sc(n)), n / 100.0f) << n;
    EXPECT_EQ(code(slot::Sc(n)), 10.0f * n) << n;
  }
  for (int k = 13; k <= 19; ++k) EXPECT_FLOAT_EQ(val(k), (k - 12) / 10.0f) << k;
  EXPECT_EQ(code(13), 71.0f);
  EXPECT_EQ(RD::Phase(1).Ext_Model, 1);  // Ext1 refined with model 0
  EXPECT_EQ(RD::Phase(1).Strain_Model, 0);
  EXPECT_EQ(RD::Phase(1).Size_Model, 0);
  EXPECT_FLOAT_EQ(val(slot::X_Lambda_Half), 0.05f);
  EXPECT_EQ(code(slot::X_Lambda_Half), 81.0f);
  for (int k = slot::Cell_First; k <= slot::Cell_Last; ++k) EXPECT_EQ(code(k), 0.0f) << k;
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Cell(1), 8.48f);
}

TEST(Read_Sxtal_Phase_Lines, DomainFractions) {
  Scratch_Folder folder("sx_lines_domains");
  // Eight domains: the scale and five fractions, then one further line of six.
  preset(-4, 8);
  const std::string first = " 0.01 0.02 0.03 0.04 0.05 0.06\n 10 20 30 40 50 60\n";
  engine_test::Reader_Outcome r = read_lines(first + six(7) + Extinction + Cell + Lambda_Half);
  ASSERT_EQ(r.stop, -1);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  for (int n = 1; n <= 12; ++n) EXPECT_FLOAT_EQ(val(slot::Sc(n)), n / 100.0f) << n;
  // With Cry 4 and Irf 0 the domain lines beyond the first are not read.
  preset(0, 8);
  RD::Run.Cry = 4;
  r = read_lines(first + Extinction + Cell + Lambda_Half);
  ASSERT_EQ(r.stop, -1);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  EXPECT_FLOAT_EQ(val(slot::Sc(6)), 0.06f);
}

TEST(Read_Sxtal_Phase_Lines, ABadLineLeavesTheErrorState) {
  Scratch_Folder folder("sx_lines_bad");
  preset(4);
  engine_test::Reader_Outcome r = read_lines(" 0.01 0.02 0.03 0.04 0.05 0.06  0\n 10 20 30 40 50 60\n 0.1 x 0.3\n");
  EXPECT_EQ(r.stop, -1);
  EXPECT_NE(r.error, 0);
}

// A whole single-crystal job: one pattern without wavelength, background or pattern block, the phase's group in
// the single-crystal layout.
TEST(Read_Sxtal_Phase_Lines, AnglesiteJobReadsToTheEnd) {
  Scratch_Folder folder("sx_lines_job");
  engine_test::write_file("anglesite_sx.pcr", engine_test::read_text(engine_test::Data_Dir + "anglesite_sx.pcr"));
  ASSERT_EQ(engine_test::read_job_control_file("anglesite_sx"), 0);
  EXPECT_EQ(Vardex_Run_Data::Run.Cry, 1);
  EXPECT_EQ(Vardex_Run_Data::Run.NPATT, 1);
  EXPECT_EQ(Vardex_Run_Data::Run.Single_Crystal, 1);
  EXPECT_EQ(Vardex_Run_Data::Run.NCY, 10);
  EXPECT_EQ(Vardex_Run_Data::Run.N_Refined, 33);
  EXPECT_EQ(Vardex_Run_Data::Pattern(1).Weights(1), 1.0f);
  EXPECT_EQ(Vardex_Run_Data::Pattern(1).Weights(2), 0.0f);
  EXPECT_EQ(Vardex_Run_Data::Phase_Pattern(1, 1).Irf, 4);
  EXPECT_EQ(Vardex_Run_Data::Phase(1).Nat, 5);
  EXPECT_EQ(Vardex_Run_Data::Phase_Pattern(1, 1).Val(slot::Sc(1)), 1.0f);
  EXPECT_EQ(Vardex_Run_Data::Phase_Pattern(1, 1).Code(slot::Sc(1)), 11.0f);
  EXPECT_FLOAT_EQ(Vardex_Run_Data::Phase_Pattern(1, 1).Cell(3), 6.96f);
}

// The anglesite job as a simulation (Cry 4): the run's window from the cycle line, the simulation line with and
// without its orientation matrix, the pattern turned into a calculation and nothing refined.
TEST(Read_Sxtal_Phase_Lines, SimulationJobReadsItsOwnLines) {
  Scratch_Folder folder("sx_lines_simulation");
  std::string text = engine_test::read_text(engine_test::Data_Dir + "anglesite_sx.pcr");
  text = engine_test::replaced(text, "   0   0   0   0   0   1   0   0   0   0\n", "   0   0   0   0   0   4   0   0   0   0\n");
  text = engine_test::replaced(text, "  10  0.10  1.00  1.00  1.00  1.00", "  10  0.10  1.00  1.00  1.00  1.00  2.0 0.02 60.0");
  text = engine_test::replaced(text, "   0   0   1   0   1   0   0   0", "   0   1   1   0   1   1   0   1");
  struct Case {
    std::string lines;
    int ub_given;
    float ub23;
  };
  const Case cases[] = {{"  0.71073   0   1   0.9   0.8   0\n", 0, 0.0f},
                        {"  0.71073   0   1   0.9   0.8   1\n 0.1 0 0\n 0 0.2 0.05\n 0 0 0.15\n", -1, 0.05f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    engine_test::write_file("sim.pcr", text + c.lines);
    ASSERT_EQ(engine_test::read_job_control_file("sim"), 0);
    const Vardex_Run_Data::Run_Record& run = Vardex_Run_Data::Run;
    EXPECT_EQ(run.Cry, 4);
    EXPECT_EQ(run.N_Refined, 0);
    EXPECT_EQ(run.Mat, 0);
    EXPECT_EQ(Vardex_Run_Data::Pattern(1).Job, 2);
    EXPECT_EQ(Vardex_Run_Data::Pattern(1).Ppl, 0);
    EXPECT_EQ(Vardex_Run_Data::Pattern(1).Ls1, 0);
    EXPECT_FLOAT_EQ(Vardex_Run_Data::Pattern(1).Thmin, 2.0f);
    EXPECT_FLOAT_EQ(Vardex_Run_Data::Pattern(1).Thmax, 60.0f);
    EXPECT_FLOAT_EQ(run.SC_Lambda, 0.71073f);
    EXPECT_EQ(run.ipow, 1);
    EXPECT_FLOAT_EQ(run.Polarp, 0.9f);
    EXPECT_FLOAT_EQ(run.Polarm, 0.8f);
    EXPECT_EQ(run.UB_Given, c.ub_given);
    if (c.ub_given != 0) {
      EXPECT_FLOAT_EQ(run.UB(2, 3), c.ub23);
    }
    EXPECT_EQ(Vardex_Run_Data::Phase_Pattern(1, 1).Irf, 4);
  }
  // A simulation line cut short is the reader's error.
  engine_test::write_file("sim.pcr", text + "  0.71073   0   1   0.9   0.8   1\n 0.1 0 0\n");
  EXPECT_NE(engine_test::read_job_control_file("sim"), 0);
}
