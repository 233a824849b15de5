// The Monte Carlo search (Cry 2 and its grid form -2) on the anglesite set from cctbx
// (tools/engine_fixtures/make_anglesite_annealing.py): the draw of a configuration, the RF2 agreement with its groups
// and guards, the rescaling, the search without draws, a three-coordinate problem whose minimum is known, and the
// whole job with its report, fragments and rewritten control file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "annealing_test_support.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data_test_access.hpp"
#include "structure_factors/Vardex_Fast_Structure_Factor.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "test_access.hpp"

namespace {

namespace SA = Vardex_Annealing;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Data_Dir;
using Lines = std::vector<std::string>;

using annealing_test::fixed_stream;
using annealing_test::sa_values;

// The generator's X, Z of Pb and Y of O3, the three coordinates of the small problem.
constexpr double True_X_Pb = 0.1879, True_Z_Pb = 0.1670, True_Y_O3 = 0.0272;


bool has(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }

// The values listed under the line "Sol#: k" of a report (as many as asked, from the lines of values that follow).
std::vector<double> listed_solution(const Lines& lines, int k, size_t count, const std::string& prefix = " =>  ") {
  const std::string head = prefix + vx::rt::sformat("(a,i2,a)", "Sol#:", k, " RF2=");
  std::vector<double> v;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(head, 0) != 0) continue;
    for (size_t r = i + 2; r < lines.size() && v.size() < count; r += 2) {
      std::istringstream in(lines[r].substr(std::min(lines[r].size(), prefix.size() - 1)));
      double x = 0.0;
      while (in >> x) v.push_back(x);
    }
    break;
  }
  return v;
}

// The three-coordinate job read and set up in this process.
class Anglesite_Three : public annealing_test::Search_Job_Test {
 protected:
  Anglesite_Three() : Search_Job_Test("montecarlo_", "mc", "anglesite_mc3.pcr", "sxtal/anglesite_n_sa.int") {}
  int first = 0, last = 0;
  void SetUp() override {
    Search_Job_Test::SetUp();
    if (HasFatalFailure()) return;
    SA::detail::Phase_Reflection_Range(1, 1, first, last);
    Vardex_Fast_Structure_Factor::Set_Scattering_Table(1, 1, 0, last, first, Vardex_Reflections::Metric_Matrix(1, 1));
  }
  static void put_truth() {
    RD::Atoms(1).Val(1) = static_cast<float>(True_X_Pb);
    RD::Atoms(1).Val(3) = static_cast<float>(True_Z_Pb);
    RD::Atoms(5).Val(2) = static_cast<float>(True_Y_O3);
  }
  float rf2(int lo, float w, float* ratio_out = nullptr) const {
    float ratio = 0.0f;
    const float r = SA::detail::Montecarlo_RF2(1, 1, 0, last, lo, last, w, ratio);
    if (ratio_out) *ratio_out = ratio;
    return r;
  }
  float observed(int lo) const { return SA::detail::Observed_Sum(1, 1, lo, last, false); }
};

// A draw puts each limited parameter between its limits from the stream, in the order of the atoms' slots; a copy
// of a parameter follows it by its multiplier; what no limit line names keeps its value.
TEST_F(Anglesite_Three, DrawTakesTheStreamWithinTheLimits) {
  RD::Atoms(3).Num(1) = 1;
  RD::Atoms(3).Code(1) = -1.0f;
  const float x_o1 = RD::Atoms(3).Val(1), x_pb = RD::Atoms(1).Val(1), x_s = RD::Atoms(2).Val(1);
  std::vector<float> drawn;
  sa_values().Uniform_Source = [&drawn, s = fixed_stream(7)]() mutable {
    drawn.push_back(s());
    return drawn.back();
  };
  SA::Draw_Random_Configuration(1, 1, 0, 5);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(1), 0.1f + (0.3f - 0.1f) * drawn[0]);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(3), 0.05f + (0.25f - 0.05f) * drawn[1]);
  EXPECT_FLOAT_EQ(RD::Atoms(3).Val(1), x_o1 - (RD::Atoms(1).Val(1) - x_pb));
  EXPECT_FLOAT_EQ(RD::Atoms(5).Val(2), -0.05f + (0.15f - -0.05f) * drawn[2]);
  EXPECT_EQ(RD::Atoms(2).Val(1), x_s);
}

// RF2: nothing at the truth; an unobserved reflection gives its intensity to the next observed one below it, and one
// below the lowest observed reflection adds nothing; a reflection of code 0 is neither computed nor counted; no
// observed sum, or (with Nscalef) nothing calculated, is the guarded cost with ratio 1.
TEST_F(Anglesite_Three, AgreementGroupsAndGuards) {
  put_truth();
  const float w = observed(first);
  EXPECT_LT(rf2(first, w), 0.01f);
  RD::Atoms(1).Val(1) += 0.02f;
  const float off = rf2(first, w);
  EXPECT_GT(off, 1.0f);
  put_truth();

  // The top reflection unobserved: its calculated value joins the one below, whose observation then holds both.
  const float top = D::FOBS(last, 1);
  D::FOBS(last - 1, 1) += top;
  D::FOBS(last, 1) = -1.0f;
  EXPECT_LT(rf2(first, w), 0.01f);
  D::FOBS(last - 1, 1) -= top;
  D::FOBS(last, 1) = top;
  // The lowest reflection unobserved: its calculated value is dropped, so RF2 only loses that reflection's |O - C|.
  const float low = D::FOBS(first, 1);
  D::FOBS(first, 1) = -1.0f;
  EXPECT_LT(rf2(first, w), 0.01f);
  D::FOBS(first, 1) = low;
  // Code 0: a wrong observation there does not count, and the kernel leaves its F2 alone.
  D::FOBS(last, 1) = 10.0f * top + 100.0f;
  D::ICOD(last, 1) = 0;
  D::FF(last, 1) = -7.0f;
  EXPECT_LT(rf2(first, w), 0.01f);
  EXPECT_EQ(D::FF(last, 1), -7.0f);
  D::ICOD(last, 1) = 1;
  D::FOBS(last, 1) = top;

  float ratio = 0.0f;
  EXPECT_EQ(rf2(first, 0.0f, &ratio), SA::Guarded_Cost);
  EXPECT_EQ(ratio, 1.0f);
  RD::Run.Nscalef = 1;
  for (int j = first; j <= last; ++j) D::ICOD(j, 1) = 0;
  EXPECT_EQ(rf2(first, w, &ratio), SA::Guarded_Cost);
  EXPECT_EQ(ratio, 1.0f);
  RD::Run.Nscalef = 0;
}

// With Nscalef the calculated intensities are scaled to the observed sum: a doubled scale still agrees, the ratio
// is one half, and the search's final pass puts scales 1-5 and 12 back by it (20 stays).
TEST_F(Anglesite_Three, ScaleFromTheDataAndNoDraws) {
  put_truth();
  RD::Run.Nscalef = 1;
  RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(1)) = 2.0f;
  RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(7)) = 3.0f;
  float ratio = 0.0f;
  EXPECT_LT(rf2(first, observed(first), &ratio), 0.01f);
  EXPECT_NEAR(ratio, 0.5f, 1.0e-4f);

  // No configuration drawn: nothing loaded, the model scored as it is over every reflection, no fragment written.
  RD::Run.Nconfg = 0;
  Lines l;
  {
    engine_test::Screen_Capture screen;
    SA::Montecarlo_Search(1);
    l = screen.lines();
  }
  EXPECT_TRUE(has(l, " => no configuration drawn"));
  EXPECT_LT(SA::Final_Cost(1), 0.01f);
  EXPECT_EQ(SA::Configuration_Counter, 1);
  EXPECT_NEAR(RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(1)), 1.0f, 1.0e-4f);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(7)), 3.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(1), static_cast<float>(True_X_Pb));
  EXPECT_FALSE(std::filesystem::exists("mc.so1"));

  // Draws but no place to keep them (Nsolu 0): the phase keeps its own values, not the last draw.
  RD::Run.Nconfg = 20;
  RD::Run.Nsolu = 0;
  sa_values().Uniform_Source = fixed_stream(5);
  {
    engine_test::Screen_Capture again;
    SA::Montecarlo_Search(1);
    l = again.lines();
  }
  EXPECT_TRUE(has(l, " => no configuration drawn"));
  EXPECT_EQ(RD::Atoms(1).Val(1), static_cast<float>(True_X_Pb));
  EXPECT_EQ(RD::Atoms(5).Val(2), static_cast<float>(True_Y_O3));
  EXPECT_FALSE(std::filesystem::exists("mc.so1"));
}

// Phase kinds the search does not score are refused in one line before the set-up; profile points are the annealing's
// concern only.
TEST_F(Anglesite_Three, RefusesPhaseKindsItDoesNotScore) {
  struct Case {
    int cry, jbt, ipr;
    std::string line;
  };
  const std::string na = " => Not available in this build: ";
  const Case cases[] = {
      {2, 3, 0, na + "Cry 2 (Monte Carlo search) of phase type Jbt 3"},
      {2, -4, 0, ""},
      {-2, 2, 0, na + "Cry -2 (Monte Carlo search) of phase type Jbt 2"},
      {2, 0, -1, ""},
      {2, 6, 0, ""},
      {2, -6, 0, na + "Cry 2 (Monte Carlo search) of phase type Jbt -6"},
      {-2, 15, 0, na + "Cry -2 (Monte Carlo search) of phase type Jbt 15"},
  };
  for (const Case& c : cases) {
    RD::Run.Cry = c.cry;
    RD::Phase(1).Jbt = c.jbt;
    RD::Pattern(1).Ipr = c.ipr;
    std::string line;
    {
      engine_test::Screen_Capture screen;
      try {
        SA::Check_Annealing_Run();
      } catch (const vx::rt::Stop_Request&) {
        const Lines l = screen.lines();
        line = l.empty() ? std::string("(stop without a line)") : l.back();
      }
    }
    EXPECT_EQ(line, c.line) << c.cry << " " << c.jbt;
  }
  RD::Run.Cry = 2;
  RD::Phase(1).Jbt = 0;
  RD::Pattern(1).Ipr = 0;
}

// The small problem as a whole job with a fixed stream: the best of 10^4 configurations lies within 0.02 of the
// known minimum, the configuration counter counts the draws and the final pass, and the rewritten control file holds
// the best configuration. The grid form (Cry -2) reads the same line and runs the same search: from the same stream it
// keeps the same solutions under its own banner.
TEST(Monte_Carlo_Run, FindsTheMinimumOfThreeCoordinates) {
  engine_test::Scratch_Folder folder("montecarlo_three");
  const std::string pcr = engine_test::read_text(Data_Dir + "anglesite_mc3.pcr");
  engine_test::write_file("mc.int", engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int"));
  auto run = [&](const std::string& text) {
    SA::Reset_Annealing_Variables();
    sa_values().Uniform_Source = fixed_stream(11);
    engine_test::write_file("mc.pcr", text);
    return engine_test::run_main_program({"mc"});
  };
  const engine_test::Main_Result r = run(engine_test::replaced(pcr, "   10000       3       0       0", "   10000       3      50       0"));
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_TRUE(has(r.console, " =>  **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****"));
  EXPECT_EQ(SA::Configuration_Counter, 10000 + 1);
  const std::vector<double> best = listed_solution(r.console, 1, 3);
  ASSERT_EQ(best.size(), 3u);
  EXPECT_NEAR(best[0], True_X_Pb, 0.02);
  EXPECT_NEAR(best[1], True_Z_Pb, 0.02);
  EXPECT_NEAR(best[2], True_Y_O3, 0.02);
  // The rewritten control file carries the best configuration and the count of reflections used.
  const Lines rewritten = engine_test::file_lines("mc.pcr");
  const auto pb = std::find_if(rewritten.begin(), rewritten.end(), [](const std::string& l) { return l.rfind("Pb ", 0) == 0; });
  ASSERT_NE(pb, rewritten.end());
  std::istringstream in(*pb);
  std::string label, type;
  double x = 0.0, y = 0.0, z = 0.0;
  in >> label >> type >> x >> y >> z;
  EXPECT_NEAR(x, best[0], 1.0e-4);
  EXPECT_NEAR(z, best[1], 1.0e-4);
  EXPECT_TRUE(has(rewritten, "   10000       3      50       0"));

  // Monte Carlo and grid forms from one stream over fewer draws.
  // The grid form takes its intensities from the pattern's Int flag: the control file as rewritten, which has it.
  const engine_test::Main_Result mc =
      run(engine_test::replaced(pcr, "   10000       3       0       0", "     300       3      20       0"));
  std::string grid_pcr = engine_test::replaced(engine_test::read_text("mc.pcr"), "\n   1   0   0   3   2   0   0\n",
                                               "\n   1   0   0   3  -2   0   0\n");
  grid_pcr = engine_test::replaced(grid_pcr, "   0  !-> Patt#: 1", "   1  !-> Patt#: 1");
  const engine_test::Main_Result grid = run(grid_pcr);
  ASSERT_EQ(mc.code, 0);
  ASSERT_EQ(grid.code, 0) << (grid.console.empty() ? std::string() : grid.console.back());
  EXPECT_TRUE(has(grid.console, " =>  **** GRID SEARCH FOR STARTING CONFIGURATION ****"));
  EXPECT_FALSE(has(grid.console, " =>  **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****"));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(listed_solution(grid.console, k, 3), listed_solution(mc.console, k, 3)) << k;
}

// The eleven coordinates of anglesite as a whole Cry 2 job: the improvements and the kept solutions in the report,
// ranked; the listing's block; one fragment per kept solution, whose atoms, read back in a control file, are the
// solution; the control file rewritten and read again.
TEST(Monte_Carlo_Run, AnglesiteJobEndToEnd) {
  engine_test::Scratch_Folder folder("montecarlo_anglesite");
  SA::Reset_Annealing_Variables();
  sa_values().Uniform_Source = fixed_stream(3);
  const std::string pcr = engine_test::read_text(Data_Dir + "anglesite_mc.pcr");
  engine_test::write_file("mc.pcr", pcr);
  engine_test::write_file("mc.int", engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int"));
  const engine_test::Main_Result r = engine_test::run_main_program({"mc"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_TRUE(has(r.console, " =>      => BEST STARTING CONFIGURATIONS FOR PHASE:       1"));
  EXPECT_TRUE(has(r.console, " =>  -> Configuration parameters (    60 reflections):"));
  std::vector<float> costs;
  for (const std::string& l : r.console)
    if (l.rfind(" =>  Sol#:", 0) == 0) costs.push_back(std::strtof(l.substr(17, 8).c_str(), nullptr));
  ASSERT_EQ(costs.size(), 3u);
  EXPECT_TRUE(std::is_sorted(costs.begin(), costs.end()));
  EXPECT_NEAR(costs[0], SA::Best_Costs(1), 1.0e-3f);
  EXPECT_TRUE(std::any_of(r.console.begin(), r.console.end(), [](const std::string& l) {
    return l.rfind(" => RF2-Factor for the best 1th solution: ", 0) == 0;
  }));
  const Lines out = engine_test::file_lines("mc.out");
  EXPECT_TRUE(has(out, "          => BEST STARTING CONFIGURATIONS FOR PHASE:  1"));
  EXPECT_TRUE(has(out, " -> Configuration parameters (    60 reflections):"));
  EXPECT_TRUE(has(out, "          1        2        3        4        5        6        7        8"));

  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(std::filesystem::exists("mc.so" + std::to_string(k))) << k;
  EXPECT_FALSE(std::filesystem::exists("mc.so4"));
  // Solution 1's fragment in place of the phase block of the control file (taking the intensities, Irf 4).
  std::string so1 = engine_test::read_text("mc.so1");
  so1 = engine_test::replaced(so1, "   0   0   0   0   0     1213.00", "   0   4   0   0   0     1213.00");
  const size_t from = pcr.find("!-------------------------------------------------------------------------------\n!  Data");
  const size_t to = pcr.find("!-------> Profile Parameters");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  engine_test::write_file("back.pcr", pcr.substr(0, from) + so1 + pcr.substr(to));
  engine_test::write_file("back.int", engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int"));
  const std::vector<double> sol = listed_solution(r.console, 1, 11);
  ASSERT_EQ(sol.size(), 11u);
  ASSERT_EQ(engine_test::read_and_set_up_job("back"), 0);
  // Parameters 1..11: X, Z of Pb, S, O1, O2, then X, Y, Z of O3.
  const int atom[11] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5}, slot[11] = {1, 3, 1, 3, 1, 3, 1, 3, 1, 2, 3};
  for (int n = 0; n < 11; ++n)
    EXPECT_NEAR(static_cast<double>(Vardex_Run_Data::Atoms(atom[n]).Val(slot[n])), sol[static_cast<size_t>(n)], 1.0e-4) << n + 1;
  engine_test::close_job();

  // The rewritten control file reads back as a search of its own, with the best configuration (rescaled): scored
  // again without draws it gives the same agreement.
  const float final_cost = SA::Final_Cost(1);
  SA::Reset_Annealing_Variables();
  sa_values().Uniform_Source = fixed_stream(3);
  engine_test::write_file("mc.pcr", engine_test::replaced(engine_test::read_text("mc.pcr"), "     200       3      60       1",
                                                          "       0       3      60       1"));
  const engine_test::Main_Result again = engine_test::run_main_program({"mc"});
  ASSERT_EQ(again.code, 0) << (again.console.empty() ? std::string() : again.console.back());
  EXPECT_TRUE(has(again.console, " => no configuration drawn"));
  EXPECT_NEAR(SA::Final_Cost(1), final_cost, 0.05f);
}

}  // namespace
