// Set-up tail: the names and start values of the refined parameters of the NaCl job, the parameter limits,
// the normal-matrix, zero-count and capacity checks, the calculation modes, and the paths this build refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "driver/Vardex_Engine.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "codes/Vardex_Refinement_Codes.hpp"
#include "controlfile/Vardex_Control_Writer.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace CD = Vardex_Refinement_Codes;
namespace CR = Vardex_Control_Reader;
namespace SU = Vardex_Setup::detail;
using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::read_text;
using engine_test::write_file;
using engine_test::replaced;

// One job in a scratch folder: the control file read, the first numbering of the set-up done, the listing
// and summary open on their units.
struct Job {
  explicit Job(const std::string& pcr = read_text(Data_Dir + "nacl_n.pcr")) : folder("setup_tail") {
    write_file("nacl_n.pcr", pcr);
    write_file("nacl_n.dat", read_text(Data_Dir + "nacl_n.dat"));
    EXPECT_EQ(engine_test::read_job_control_file("nacl_n", "reader.txt"), 0);
    vx::rt::OpenOptions out;
    out.status = "replace";
    out.action = "write";
    vx::rt::open(7, "nacl_n.out", out);
    vx::rt::open(8, "nacl_n.sum", out);
    RD::Calc_Mode.fill(-1);
  }
  ~Job() {
    vx::rt::close(7);
    vx::rt::close(8);
  }
  // The first numbering of the set-up, as its preparation makes it.
  void number() {
    CD::Assign_Parameter_Numbers();
    CD::Rebuild_Code_Words();
  }
  // Runs the tail; the stop status stays -1 when it returns.
  void tail() {
    engine_test::Screen_Capture capture;
    try {
      result = SU::Setup_Tail();
    } catch (const vx::rt::Stop_Request& s) {
      stop = s.code();
    }
    screen = capture.lines();
    vx::rt::flush(7);
    listing = file_lines(folder.path() + "/nacl_n.out");
  }
  engine_test::Scratch_Folder folder;
  bool result = false;
  int stop = -1;
  std::vector<std::string> screen, listing;
};

bool has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

TEST(Setup_Tail, NaClJobNamesItsElevenParametersAndEndsThePreliminaryCalculations) {
  Job job;
  job.number();
  job.tail();
  ASSERT_EQ(job.stop, -1) << (job.screen.empty() ? "" : job.screen.back());
  EXPECT_TRUE(job.result);
  EXPECT_EQ(job.listing, file_lines(Data_Dir + "setup/nacl_n_tail.out"));
  EXPECT_EQ(job.screen, std::vector<std::string>{" => End of preliminary calculations !"});
  EXPECT_EQ(RD::Run.N_Refined, 11);
  EXPECT_FLOAT_EQ(D::VALX(11), 5.635f);
  EXPECT_EQ(RD::Calc_Mode(1), 0);
  EXPECT_EQ(RD::Refined_Atom_Parameters(1), 2);
}

// The twin job starts from the true cell; its start value is taken from the cell, not from the metric.
TEST(Setup_Tail, TwinJobStartsFromTheTrueCell) {
  Job job(read_text(Data_Dir + "nacl_n0.pcr"));
  job.number();
  job.tail();
  ASSERT_EQ(job.stop, -1);
  EXPECT_EQ(D::VALX(11), 5.6402f);
  EXPECT_TRUE(has(job.listing, "      ->  Parameter number   11   -> Symbolic Name:      Cell_A_ph1_pat1     5.6402001    "));
}

// The simulated NaCl files: the range header, 2701 values, and the noisy file scattered about the exact
// one as counting statistics scatter (a reduced chi-square near 1).
TEST(Synthetic_NaCl_Data, RangeHeaderPointsAndCountingNoise) {
  auto values = [](const std::string& file, std::string& header) {
    std::vector<double> v;
    const std::vector<std::string> lines = file_lines(Data_Dir + file);
    header = lines.empty() ? "" : lines[0];
    for (size_t i = 1; i < lines.size(); ++i) {
      std::istringstream in(lines[i]);
      double x = 0.0;
      while (in >> x) v.push_back(x);
    }
    return v;
  };
  std::string h_exact, h_noisy;
  const std::vector<double> exact = values("nacl_n.dat", h_exact);
  const std::vector<double> noisy = values("nacl_n_noisy.dat", h_noisy);
  EXPECT_EQ(h_exact.substr(0, 22), "10.000 0.050 145.000  ");
  EXPECT_EQ(h_noisy.substr(0, 22), "10.000 0.050 145.000  ");
  ASSERT_EQ(exact.size(), 2701u);
  ASSERT_EQ(noisy.size(), 2701u);
  EXPECT_EQ(file_lines(Data_Dir + "nacl_n.dat"), file_lines(std::string(VX_TEST_DATA_DIR) + "/../../examples/nacl_n.dat"));
  double chi2 = 0.0;
  for (size_t i = 0; i < exact.size(); ++i) chi2 += (noisy[i] - exact[i]) * (noisy[i] - exact[i]) / exact[i];
  chi2 /= static_cast<double>(exact.size());
  EXPECT_GT(chi2, 0.9);
  EXPECT_LT(chi2, 1.1);
  // Background at the first point, b0 + b1 (10/80 - 1), far from every peak.
  EXPECT_NEAR(exact[0], 108.75, 1e-4);
}

// A code that the second numbering cannot accept ends the set-up there, with nothing listed.
TEST(Setup_Tail, CodeErrorAfterModifyingReturnsAtOnce) {
  Job job;
  job.number();
  RD::Phase_Pattern(1, 1).Code(1) = 99991.0f;
  job.tail();
  EXPECT_EQ(job.stop, -1);
  EXPECT_FALSE(job.result);
  EXPECT_EQ(job.screen, std::vector<std::string>{" => W A R N I N G : error after modifying codes!"});
  EXPECT_TRUE(job.listing.empty());
}

// Parameter numbers that nothing refers to are listed one by one before the run stops.
TEST(Setup_Tail, HolesInTheNormalMatrixAreAllReportedBeforeTheStop) {
  std::string pcr = read_text(Data_Dir + "nacl_n.pcr");
  pcr = replaced(pcr, "    21.00      31.00", "     0.00      31.00");
  pcr = replaced(pcr, "   0.00     0.00     0.00    51.00", "   0.00     0.00     0.00     0.00");
  Job job(pcr);
  job.number();
  job.tail();
  EXPECT_EQ(job.stop, 1);
  // The screen lines are shaped by the front end's message routines.
  const std::vector<std::string> screen = {" => End of preliminary calculations !",
                                           "  => Hole in the matrix!, missing element:       2",
                                           "  => Hole in the matrix!, missing element:       5",
                                           " =>  Hole(s) in the Normal Matrix"};
  EXPECT_EQ(job.screen, screen);
  EXPECT_TRUE(has(job.listing, " => Hole in the matrix!, element   2in the Normal matrix is missing"));
  EXPECT_TRUE(has(job.listing, " => Hole in the matrix!, element   5in the Normal matrix is missing"));
}

// Codes numbered above the count of refined parameters would be left out of every cycle: the run stops with the
// count and the highest code instead of converging without them.
TEST(Setup_Tail, CodesBeyondTheCountStopTheRun) {
  const std::string base = read_text(Data_Dir + "nacl_n.pcr");
  const std::string count_line = "   11    !Number of refined parameters";
  Job job(replaced(base, count_line, "    8    !Number of refined parameters"));
  job.number();
  job.tail();
  EXPECT_EQ(job.stop, 1);
  const std::vector<std::string> screen = {" => End of preliminary calculations !",
                                           " => Number of refined parameters:   8 but the codes reach parameter  11",
                                           " =>  Codes beyond the number of refined parameters"};
  EXPECT_EQ(job.screen, screen);
  EXPECT_TRUE(has(job.listing, " => Number of refined parameters:   8 but the codes reach parameter  11"));
}

// A pattern left out of the refinement turns the automatic numbering on: the count then follows the codes.
TEST(Setup_Tail, CodesNumberedAutomaticallyGiveTheCount) {
  Job job(replaced(read_text(Data_Dir + "nacl_n.pcr"), "   11    !Number of refined parameters",
                   "    8    !Number of refined parameters"));
  job.number();
  RD::Run.Aut = RD::L_True;
  job.tail();
  EXPECT_EQ(job.stop, -1) << (job.screen.empty() ? "" : job.screen.back());
  EXPECT_EQ(RD::Run.N_Refined, 11);
}

TEST(Setup_Tail, ZeroVariancesAreRepairedUpToTheirLimit) {
  Job job;
  job.number();
  RD::Pattern(1).NPTS = 3;
  const float var[] = {1.0e-6f, 1.0000001e-6f, 0.0f};
  for (int i = 1; i <= 3; ++i) {
    D::TXV(i, 1) = 10.0f + 0.05f * static_cast<float>(i - 1);
    D::VAR(i, 1) = var[i - 1];
    D::Y(i, 1) = 7.0f;
  }
  job.tail();
  ASSERT_EQ(job.stop, -1);
  struct Point {
    float var, y;
  };
  const Point expected[] = {{1.0e6f, 1.0f}, {1.0000001e-6f, 7.0f}, {1.0e6f, 1.0f}};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(D::VAR(i, 1), expected[i - 1].var) << i;
    EXPECT_EQ(D::Y(i, 1), expected[i - 1].y) << i;
  }
  EXPECT_TRUE(has(job.listing,
                  " => Zero counts at step no.      1 at 2theta/TOF/E(KeV):        10.0000  Intensity fixed to 1.0 and "
                  "variance to 1E6"));
  EXPECT_TRUE(has(job.listing,
                  " => Zero counts at step no.      3 at 2theta/TOF/E(KeV):        10.1000  Intensity fixed to 1.0 and "
                  "variance to 1E6"));
  EXPECT_FALSE(has(job.listing,
                   " => Zero counts at step no.      2 at 2theta/TOF/E(KeV):        10.0500  Intensity fixed to 1.0 "
                   "and variance to 1E6"));
}

TEST(Setup_Tail, PointsAndReflectionsMustStayBelowThePointCapacity) {
  struct Case {
    int points, reflections;
    bool stops;
  };
  const Case cases[] = {{2701, 0, false}, {D::MaxPOINT - 101, 100, false}, {D::MaxPOINT - 100, 100, true}};
  for (const Case& c : cases) {
    Job job;
    job.number();
    RD::Pattern(1).NPTS = 0;
    D::VAR.fill(1.0f);
    RD::Pattern(1).NPTS = c.points;
    RD::Phase_Pattern(1, 1).N_Refl = c.reflections;
    job.tail();
    EXPECT_EQ(job.stop, c.stops ? 1 : -1) << c.points;
    EXPECT_EQ(!job.screen.empty() && job.screen.back() == " =>  Too many reflections or too many points!", c.stops)
        << c.points;
  }
}

// A calculation job ends at the end of the preliminary calculations: no checks, tables kept, no modes. An
// electron pattern holds observed data: its zero variances are repaired and its modes chosen.
TEST(Setup_Tail, CalculationJobStopsAfterTheEndLine) {
  for (const int kind : {3, 2, -3, 4}) {
    SCOPED_TRACE(kind);
    const bool calculation = kind != 4;
    Job job;
    job.number();
    RD::Pattern(1).Job = kind;
    RD::Pattern(1).NPTS = 1;
    D::VAR(1, 1) = 0.0f;
    ORVL_Chemical_Tables::Load_Element_Table();
    job.tail();
    EXPECT_EQ(job.stop, -1);
    EXPECT_TRUE(job.result);
    if (calculation) {
      EXPECT_EQ(job.listing.back(), "  ");
    }
    EXPECT_EQ(D::VAR(1, 1), calculation ? 0.0f : 1.0e6f);
    EXPECT_EQ(RD::Calc_Mode(1) == -1, calculation);
    EXPECT_EQ(ORVL_Chemical_Tables::Element_Table.allocated(), calculation);
    ORVL_Chemical_Tables::Release_Element_Table();
  }
}

TEST(Setup_Tail, LimitsOfParametersOtherThanTheCellAreListed) {
  Job job;
  job.number();
  RD::Run.Nre = 2;
  D::ILI(1) = 1;
  D::ILI(2) = 7;
  D::VLIM1(1) = -0.1f;
  D::VLIM2(1) = 0.1f;
  D::VLIM1(7) = 0.0f;
  D::VLIM2(7) = 1.5f;
  RD::Run.Limit_Lines.allocate(2);
  RD::Run.Limit_Lines(1) = {0.01f, 0.0f, 0};
  RD::Run.Limit_Lines(2) = {0.2f, 1.0f, 1};
  // The tables the cycle reuses by parameter number are not the steps and conditions of the lines.
  D::DVX(1) = 7.0f;
  D::JPOUT(2) = 9;
  job.tail();
  ASSERT_EQ(job.stop, -1);
  const std::vector<std::string> block = {
      "",
      " => The following parameter limits have been read:",
      "",
      "  -> Parameter no.:    1 Limits:    -0.1000    0.1000 Step for SA & BoundaryCond:     0.0100    0",
      "  -> Parameter no.:    7 Limits:     0.0000    1.5000 Step for SA & BoundaryCond:     0.2000    1"};
  ASSERT_GE(job.listing.size(), block.size());
  EXPECT_EQ(std::vector<std::string>(job.listing.begin(), job.listing.begin() + 5), block);
}

// Cell limits become limits of the metric coefficients that the cycles refine: a cubic a in [5.0, 5.2] gives
// [1/5.2^2, 1/5.0^2]; limits on alpha and gamma of a triclinic cell give the two values of 2G*23 and 2G*12 of
// the limiting cells in order, evaluated here from the inverse of the direct metric.
TEST(Convert_Cell_Limits, LengthAndAngleLimitsBecomeMetricLimits) {
  namespace CW = Vardex_Control_Writer;
  {
    Job job;
    job.number();
    RD::Run.Nre = 1;
    D::ILI(1) = 11;
    D::VLIM1(11) = 5.0f;
    D::VLIM2(11) = 5.2f;
    EXPECT_TRUE(SU::Convert_Cell_Limits());
    EXPECT_NEAR(D::VLIM1(11), 0.0369822f, 2e-7f);
    EXPECT_NEAR(D::VLIM2(11), 0.04f, 2e-7f);
    EXPECT_FLOAT_EQ(CW::Saved_Cell_Limits(1)(1, 1), 5.0f);
    EXPECT_FLOAT_EQ(CW::Saved_Cell_Limits(1)(2, 1), 5.2f);
    EXPECT_FLOAT_EQ(CW::Saved_Cell_Limits(1)(1, 4), 90.0f);
  }
  {
    Job job;
    job.number();
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
    const double cell[6] = {5.1, 6.2, 7.3, 81.0, 97.0, 104.0};
    for (int k = 1; k <= 6; ++k) RD::Set_Cell(pp.Cell, k, static_cast<float>(cell[k - 1]));
    pp.Num(9) = 20;
    pp.Num(11) = 21;
    RD::Run.Nre = 2;
    D::ILI(1) = 20;
    D::ILI(2) = 21;
    D::VLIM1(20) = 80.0f;
    D::VLIM2(20) = 85.0f;
    D::VLIM1(21) = 100.0f;
    D::VLIM2(21) = 110.0f;
    EXPECT_TRUE(SU::Convert_Cell_Limits());
    // G* of a, b, c, alpha, beta, gamma, as (2G*23, 2G*12).
    auto metric = [](double a, double b, double c, double al, double be, double ga) {
      const double r = M_PI / 180.0;
      const double ca = std::cos(al * r), cb = std::cos(be * r), cg = std::cos(ga * r);
      const double g[3][3] = {{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
      const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                         g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
      const double i23 = -(g[0][0] * g[1][2] - g[0][2] * g[1][0]) / det;
      const double i12 = -(g[0][1] * g[2][2] - g[0][2] * g[2][1]) / det;
      return std::pair<double, double>{2.0 * i23, 2.0 * i12};
    };
    const auto low = metric(cell[0], cell[1], cell[2], 80.0, cell[4], 100.0);
    const auto high = metric(cell[0], cell[1], cell[2], 85.0, cell[4], 110.0);
    EXPECT_NEAR(D::VLIM1(20), std::min(low.first, high.first), 2e-6);
    EXPECT_NEAR(D::VLIM2(20), std::max(low.first, high.first), 2e-6);
    EXPECT_NEAR(D::VLIM1(21), std::min(low.second, high.second), 2e-6);
    EXPECT_NEAR(D::VLIM2(21), std::max(low.second, high.second), 2e-6);
    EXPECT_LT(D::VLIM1(20), D::VLIM2(20));
    EXPECT_LT(D::VLIM1(21), D::VLIM2(21));
    EXPECT_FLOAT_EQ(CW::Saved_Cell_Limits(1)(1, 4), 80.0f);
    EXPECT_FLOAT_EQ(CW::Saved_Cell_Limits(1)(2, 6), 110.0f);
    EXPECT_FLOAT_EQ(CW::Saved_Cell_Limits(1)(2, 2), 6.2f);
  }
  {
    // No limited cell parameter: nothing changes.
    Job job;
    job.number();
    RD::Run.Nre = 1;
    D::ILI(1) = 4;
    D::VLIM1(4) = 0.5f;
    D::VLIM2(4) = 1.5f;
    EXPECT_FALSE(SU::Convert_Cell_Limits());
    EXPECT_FLOAT_EQ(D::VLIM1(4), 0.5f);
    EXPECT_FLOAT_EQ(D::VLIM2(4), 1.5f);
  }
}

// Phases read in hexagonal axes take the start values of a and c only; other cell parameters keep theirs.
TEST(Setup_Tail, HexagonalAxesTakeOnlyAAndCAsStartValues) {
  struct Case {
    int laue;
    float b, c;
  };
  const Case cases[] = {{9, -1.0f, 6.0f}, {14, 5.0f, 6.0f}};
  for (const Case& c : cases) {
    Job job;
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
    pp.Code(7) = 121.0f;
    pp.Code(8) = 131.0f;
    RD::Run.N_Refined = 13;
    RD::Set_Cell(pp.Cell, 2, 5.0f);
    RD::Set_Cell(pp.Cell, 3, 6.0f);
    job.number();
    RD::Phase(1).Laue = c.laue;
    job.tail();
    ASSERT_EQ(job.stop, -1) << c.laue << (job.screen.empty() ? "" : job.screen.back());
    EXPECT_EQ(D::VALX(11), 5.635f) << c.laue;
    // Slot 7 keeps the value the numbering collected, the reciprocal-metric coefficient.
    EXPECT_EQ(D::VALX(12), c.b < 0.0f ? pp.Val(7) : c.b) << c.laue;
    EXPECT_EQ(D::VALX(13), c.c) << c.laue;
  }
}

std::pair<int, std::string> stop_of(const std::function<void()>& f) {
  engine_test::Screen_Capture screen("gate.txt");
  int status = -1;
  try {
    f();
  } catch (const vx::rt::Stop_Request& s) {
    status = s.code();
  }
  const std::vector<std::string> lines = screen.lines();
  return {status, lines.empty() ? "" : lines.back()};
}

TEST(Setup_Tail, PathsNotBuiltAreGated) {
  struct Case {
    const char* name;
    std::function<void()> set;
    const char* line;
  };
  const Case cases[] = {
      {"Cry 5", [] { RD::Run.Cry = 5; }, " => Not available in this build: Cry 5 (calculation modes other than 0, 1, 2, 3, 4, -1, -2 and -3)"},
  };
  for (const Case& c : cases) {
    Job job;
    job.number();
    c.set();
    const auto [status, line] = stop_of([&] { SU::Setup_Tail(); });
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_EQ(line, c.line) << c.name;
    RD::Pattern(12).Uni = 0;
  }
}

// The observed integrated intensities share the per-point arrays with the points and reflections of the pattern.
TEST(Setup_Tail, ObservedSetsCountInThePatternsCapacity) {
  Job job;
  job.number();
  RD::Phase_Pattern(1, 1).Irf = 4;
  Vardex_Sxtal_Data::Intensity_Set_Result set;
  const int room = D::MaxPOINT - RD::Pattern(1).NPTS - RD::Phase_Pattern(1, 1).N_Refl;
  set.Reflections.resize(static_cast<std::size_t>(room));
  Vardex_Sxtal_Data::Keep_Intensity_Set(1, 1, set);
  const auto full = stop_of([&] { SU::Setup_Tail(); });
  EXPECT_EQ(full.first, 1);
  EXPECT_NE(full.second.find("Too many reflections or too many points!"), std::string::npos) << full.second;
  // One fewer fits.
  set.Reflections.pop_back();
  Vardex_Sxtal_Data::Keep_Intensity_Set(1, 1, set);
  Job again;
  again.number();
  RD::Phase_Pattern(1, 1).Irf = 4;
  // A set that fits goes on to its starting scale (nothing to compare here) and the calculation modes.
  EXPECT_EQ(stop_of([&] { SU::Setup_Tail(); }).first, -1);
  set.Reflections.clear();
  Vardex_Sxtal_Data::Keep_Intensity_Set(1, 1, set);
}

// ---------------------------------------------------------------------------------------- calculation modes

struct Mode_Phase {
  int jbt, jtyp, npr, str, strain, size;
  bool contributes;
};

struct Mode_Case {
  const char* name;
  bool opt;
  int uni;
  std::vector<Mode_Phase> phases;
  int mode;
};

TEST(Select_Calculation_Modes, ModeFromThePhasesOfThePattern) {
  const Mode_Case cases[] = {
      {"x-ray Npr 5", true, 0, {{0, 0, 5, 0, 0, 0, true}}, 5},
      {"x-ray Npr 7", true, 0, {{0, 0, 7, 0, 0, 0, true}}, 15},
      {"x-ray Npr 7 with Str", true, 0, {{0, 0, 7, 1, 0, 0, true}}, 10},
      {"neutrons Npr 7", true, 0, {{0, 1, 7, 0, 0, 0, true}}, 11},
      {"neutrons Jtyp 3", true, 0, {{0, 3, 5, 0, 0, 0, true}}, 1},
      {"neutrons Npr 7 off 2-theta", true, 3, {{0, 1, 7, 0, 0, 0, true}}, 10},
      {"strain model", true, 0, {{0, 1, 5, 0, 1, 0, true}}, 0},
      {"size model", true, 0, {{0, 0, 12, 0, 0, 2, true}}, 0},
      {"neutron and magnetic", true, 0, {{0, 1, 5, 0, 0, 0, true}, {1, 1, 5, 0, 0, 0, true}}, 0},
      {"neutron and x-ray", true, 0, {{0, 1, 5, 0, 0, 0, true}, {0, 0, 5, 0, 0, 0, true}}, 0},
      {"profile matching x-ray", true, 0, {{2, 0, 5, 0, 0, 0, true}}, 5},
      {"rigid body", true, 0, {{4, 0, 5, 0, 0, 0, true}}, 0},
      {"other Jtyp", true, 0, {{0, 4, 5, 0, 0, 0, true}}, 0},
      {"non-contributing phase ignored", true, 0, {{0, 0, 5, 0, 0, 0, true}, {1, 1, 6, 0, 0, 0, false}}, 5},
      {"no contributing phase", true, 0, {{0, 0, 5, 0, 0, 0, false}}, 10},
  };
  for (const Mode_Case& c : cases) {
    engine_test::Scratch_Folder folder("modes");
    RD::Set_Control_Defaults();
    RD::Run.Opt = c.opt ? RD::L_True : RD::L_False;
    RD::Run.NPATT = 1;
    RD::Run.Nph = static_cast<int>(c.phases.size());
    RD::Pattern(1).Uni = c.uni;
    for (int k = 1; k <= RD::Run.Nph; ++k) {
      const Mode_Phase& m = c.phases[static_cast<size_t>(k - 1)];
      RD::Phase(k).Jbt = m.jbt;
      RD::Phase(k).Str = m.str;
      RD::Phase(k).Strain_Model = m.strain;
      RD::Phase(k).Size_Model = m.size;
      RD::Phase_Pattern(k, 1).Jtyp = m.jtyp;
      RD::Phase_Pattern(k, 1).Npr = m.npr;
      RD::Phase_Pattern(k, 1).Contributes = m.contributes ? 1 : 0;
    }
    RD::Calc_Mode.fill(-1);
    vx::rt::OpenOptions out;
    out.status = "replace";
    out.action = "write";
    vx::rt::open(7, "modes.out", out);
    SU::Select_Calculation_Modes();
    vx::rt::close(7);
    EXPECT_EQ(SU::Choose_Calculation_Mode(1), c.mode) << c.name;
    EXPECT_EQ(RD::Calc_Mode(1), c.mode) << c.name;
    EXPECT_EQ(RD::Calc_Mode(2), 0) << c.name;
    const std::map<int, std::string> names = {{0, "CM_GENERAL     "},    {1, "CM_NEUTRONS_N  "}, {5, "CM_XRAYS       "},
                                              {10, "CM_PSEUDO_VOIGT"}, {11, "PV_NEUTRONS_N  "}, {15, "PV_XRAYS       "}};
    const std::vector<std::string> expected = {"", " => Optimizations for routine tasks applied:",
                                               " => Calculation mode for patter#:   1  " + names.at(c.mode), ""};
    EXPECT_EQ(file_lines("modes.out"), expected) << c.name;
  }
}

// What a mode's pair does not cover sends the pattern back to the general mode: the shift models, propagation
// vectors, special reflections and tabulated factors that the pair of modes 1 and 5 leaves out, the layer term
// that neither pair has. The pseudo-Voigt pair takes every kind of phase; a pattern of another abscissa keeps its
// mode, which its own routines do not read.
TEST(Select_Calculation_Modes, WhatThePairDoesNotCoverIsGeneral) {
  struct Case {
    const char* name;
    int npr, jbt, isy, mods, nvk, nsp_ref, layer, nsc, uni;
    int mode;
  };
  const Case cases[] = {
      {"x-ray Npr 5", 5, 0, 0, 0, 0, 0, 0, 0, 0, 5},
      {"shift model", 5, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {"propagation vector", 5, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {"special reflections", 5, 0, 0, 0, 0, 2, 0, 0, 0, 0},
      {"tabulated factors", 5, 0, 0, 0, 0, 0, 0, -1, 0, 0},
      {"user coefficients", 5, 0, 0, 0, 0, 0, 0, 1, 0, 5},
      {"layered phase", 5, 0, 0, 0, 0, 0, 3, 0, 0, 0},
      {"energy abscissa", 5, 0, 0, 0, 0, 0, 0, 0, 2, 5},
      {"energy abscissa, layered phase", 5, 0, 0, 0, 0, 0, 3, 0, 2, 5},
      {"x-ray Npr 7", 7, 0, 0, 0, 0, 0, 0, 0, 0, 15},
      {"Npr 7, shift model kept", 7, 0, 0, 1, 0, 2, 0, -1, 0, 15},
      {"Npr 7, layered phase", 7, 0, 0, 0, 0, 0, 1, 0, 0, 0},
      {"Npr 7, combined phase", 7, 10, 0, 0, 0, 0, 0, 0, 0, 10},
      {"Npr 7, combined phase of a magnetic group", 7, 10, 2, 0, 0, 0, 0, 0, 0, 10},
      {"Npr 7, symmetry modes", 7, 6, 0, 0, 0, 0, 0, 0, 0, 10},
      {"Npr 7, modulated structure", 7, 15, 0, 0, 1, 0, 0, 0, 0, 10},
  };
  for (const Case& c : cases) {
    RD::Set_Control_Defaults();
    RD::Run.Opt = RD::L_True;
    RD::Run.NPATT = 1;
    RD::Run.Nph = 1;
    RD::Pattern(1).Uni = c.uni;
    RD::Pattern(1).Nsc = c.nsc;
    RD::Phase(1).Jbt = c.jbt;
    RD::Phase(1).Isy = c.isy;
    RD::Phase(1).ModS = c.mods;
    RD::Phase(1).Nvk = c.nvk;
    RD::Phase(1).Layer_Axis = c.layer;
    RD::Phase_Pattern(1, 1).Jtyp = 0;
    RD::Phase_Pattern(1, 1).Npr = c.npr;
    RD::Phase_Pattern(1, 1).Nsp_Ref = c.nsp_ref;
    RD::Phase_Pattern(1, 1).Contributes = 1;
    EXPECT_EQ(SU::Covered_Calculation_Mode(1), c.mode) << c.name;
  }
}

TEST(Select_Calculation_Modes, WithoutOptEveryPatternIsGeneral) {
  engine_test::Scratch_Folder folder("modes_off");
  RD::Set_Control_Defaults();
  RD::Run.Opt = RD::L_False;
  RD::Run.NPATT = 2;
  RD::Calc_Mode.fill(7);
  vx::rt::OpenOptions out;
  out.status = "replace";
  out.action = "write";
  vx::rt::open(7, "modes.out", out);
  SU::Select_Calculation_Modes();
  vx::rt::close(7);
  for (int p = 1; p <= D::NPATT; ++p) EXPECT_EQ(RD::Calc_Mode(p), 0) << p;
  EXPECT_EQ(file_lines("modes.out"), (std::vector<std::string>{"", " => No optimization for routine tasks"}));
}

}  // namespace
