// The global searches on polarised-neutron flipping ratios (the P 1 Fe3+ set made by the engine's own kernel,
// tools/engine_fixtures/make_flipping_ratio_set.py): the ratio as the calculated value, compared as it stands, the
// annealing of the <j0> and <j2> weights and of a coordinate back to the generator's values with its label, listing
// and fragments, and the Monte Carlo search on the same set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "annealing_test_support.hpp"
#include "dimensions_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "form_factors/Vardex_Flipping_Ratio.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data_test_access.hpp"

namespace {

namespace SA = Vardex_Annealing;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Data_Dir;
using Lines = std::vector<std::string>;

// The generator's model: the <j0> and <j2> weights of Fe3 (its first two form-factor values) and x of O.
constexpr double True_J0 = 2.0, True_J2 = 0.3, True_X_O = 0.31;
constexpr int J0 = Vardex_Run_Data::atom::Form_First, J2 = J0 + 1;

bool has(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }

// The values listed `below` lines below the first line that starts with `head` (after the screen's " =>").
std::vector<double> listed_after(const Lines& lines, const std::string& head, size_t below) {
  std::vector<double> v;
  for (size_t i = 0; i + below < lines.size(); ++i)
    if (lines[i].rfind(head, 0) == 0) {
      const std::string& l = lines[i + below];
      std::istringstream in(l.rfind(" =>", 0) == 0 ? l.substr(3) : l);
      double x = 0.0;
      while (in >> x) v.push_back(x);
      break;
    }
  return v;
}

// The annealing job read and set up in this process; its control file holds the generator's model.
class Flipping : public annealing_test::Search_Job_Test {
 protected:
  Flipping() : Search_Job_Test("annealing_flip_", "fe", "fe3_p1_flip_sa.pcr", "sxtal/fe3_p1_flip.int") {}
  static float cost(const SA::Annealed_Phase& a) { return Search_Job_Test::cost(a, a.First, a.Obs_Sum); }
};

// The true model scores (almost) nothing, each reflection's calculated value being the kernel's ratio with CORR 1;
// a wrong weight costs. The ratio holds the scale of its magnetic part already: with the scale at 1.3 and the ratios
// of that model as observations the cost is still 0 (scaled again it would be 30 %), and Nscalef leaves the scale.
TEST_F(Flipping, TheRatioIsTheCalculatedValue) {
  ASSERT_TRUE(SA::detail::Flipping_Ratio_Phase(1, 1));
  const SA::Annealed_Phase a = prepared();
  ASSERT_EQ(a.Last - a.First + 1, 42);
  for (int j = a.First; j <= a.Last; ++j) D::CORR(j, 1) = 0.5f;
  EXPECT_LT(cost(a), 1.0e-3f);
  const vx::rt::M3<float> q = Vardex_Reflections::Metric_Matrix(1, 1);
  for (int j = a.First; j <= a.Last; ++j) {
    EXPECT_EQ(D::CORR(j, 1), 1.0f) << j;
    const float ff = D::FF(j, 1);
    const vx::rt::V3<float> H = SA::detail::Scattering_Vector(1, 1, j);
    float r = 0.0f;
    Vardex_Flipping_Ratio::Strf_Nuclear_Magnetic_Sx(1, j, 1, RD::Phase(1).Nsym, 2, 0, RD::Phase(1).Cen, H,
                                                    SA::detail::S_Squared(q, H), r);
    EXPECT_FLOAT_EQ(ff, r) << j;
  }
  RD::Atoms(1).Val(J0) = 1.6f;
  EXPECT_GT(cost(a), 1.0f);
  RD::Atoms(1).Val(J0) = static_cast<float>(True_J0);

  RD::Phase_Pattern(1, 1).Val(1) = 1.3f;
  cost(a);
  for (int j = a.First; j <= a.Last; ++j) D::FOBS(j, 1) = D::FF(j, 1);
  const float s_obs = SA::detail::Observed_Sum(1, 1, a.First, a.Last, false);
  RD::Run.Nscalef = 1;
  float c = -1.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, s_obs, c);
  EXPECT_LT(c, 1.0e-4f);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Val(1), 1.3f);
  float ratio = 0.0f;
  EXPECT_LT(SA::detail::Montecarlo_RF2(1, 1, a.Offset, a.Last, a.First, a.Last, s_obs, ratio), 1.0e-4f);
  EXPECT_EQ(ratio, 1.0f);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Val(1), 1.3f);
}

// The whole job from random starts: the weights and the coordinate come back to the generator's values; the
// listing carries the flipping-ratio label; the control file is rewritten with the best configuration, and the
// fragment of solution 1, with the form-factor lines of the MPOL atom, reads back as that solution.
TEST(Annealing_Run, FlippingRatiosFromRandomStarts) {
  engine_test::Scratch_Folder folder("annealing_run_flipping");
  SA::Reset_Annealing_Variables();
  const std::string pcr = engine_test::read_text(Data_Dir + "fe3_p1_flip_sa.pcr");
  engine_test::write_file("fe.pcr", pcr);
  engine_test::write_file("fe.int", engine_test::read_text(Data_Dir + "sxtal/fe3_p1_flip.int"));
  const engine_test::Main_Result r = engine_test::run_main_program({"fe"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_LT(SA::Final_Cost(1), 0.05f);
  const Lines out = engine_test::file_lines("fe.out");
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& l) {
    return l.rfind(" => NT:   1 Temp:  2.0000 (%Acc):", 0) == 0 && l.find("  <R-factor(Flip):") == 58 && l.size() == 84;
  }));
  const std::vector<double> sol = listed_after(out, " Sol#: 1 <R-factor(Flip): ", 3);
  ASSERT_EQ(sol.size(), 3u);
  EXPECT_NEAR(sol[0], True_J0, 0.005);
  EXPECT_NEAR(sol[1], True_J2, 0.005);
  EXPECT_NEAR(sol[2], True_X_O, 0.001);
  EXPECT_TRUE(has(engine_test::file_lines("fe.anl"),
                  "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp      FF1_Fe3   FF2_Fe3       X_O"));

  std::string so1 = engine_test::read_text("fe.so1");
  EXPECT_NE(so1.find("\n       11.00     21.00      0.00      0.00      0.00      0.00      0.00\n"), std::string::npos);
  so1 = engine_test::replaced(so1, "  10   0   0   0   0", "  10   4   0   0   0");
  const size_t from = pcr.find("!-------------------------------------------------------------------------------\n!  Data");
  const size_t to = pcr.find("!-------> Profile Parameters");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  engine_test::write_file("back.pcr", pcr.substr(0, from) + so1 + pcr.substr(to));
  engine_test::write_file("back.int", engine_test::read_text(Data_Dir + "sxtal/fe3_p1_flip.int"));
  ASSERT_EQ(engine_test::read_and_set_up_job("back"), 0);
  EXPECT_NEAR(Vardex_Run_Data::Atoms(1).Val(J0), sol[0], 1.0e-4);
  EXPECT_NEAR(Vardex_Run_Data::Atoms(1).Val(J2), sol[1], 1.0e-4);
  EXPECT_NEAR(Vardex_Run_Data::Atoms(2).Val(1), sol[2], 1.0e-4);
  EXPECT_EQ(Vardex_Run_Data::Atoms(2).Atom.trimmed(), "O");
  engine_test::close_job();
}

// The Monte Carlo search scores the same ratios: from a fixed stream its best draw lies near the generator's model
// and is the one the rewritten control file holds; Nscalef leaves the scale as it was.
TEST(Monte_Carlo_Run, FlippingRatios) {
  engine_test::Scratch_Folder folder("montecarlo_flipping");
  SA::Reset_Annealing_Variables();
  annealing_test::sa_values().Uniform_Source = annealing_test::fixed_stream(5);
  engine_test::write_file("fe.pcr", engine_test::read_text(Data_Dir + "fe3_p1_flip_mc.pcr"));
  engine_test::write_file("fe.int", engine_test::read_text(Data_Dir + "sxtal/fe3_p1_flip.int"));
  const engine_test::Main_Result r = engine_test::run_main_program({"fe"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  const std::vector<double> sol = listed_after(r.console, " =>  Sol#: 1 RF2=", 2);
  ASSERT_EQ(sol.size(), 3u);
  EXPECT_NEAR(sol[0], True_J0, 0.05);
  EXPECT_NEAR(sol[2], True_X_O, 0.005);
  EXPECT_LT(SA::Best_Costs(1), 1.0f);
  EXPECT_LE(SA::Best_Costs(1), SA::Best_Costs(2));
  const Lines pcr = engine_test::file_lines("fe.pcr");
  const auto fe = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.rfind("Fe3 ", 0) == 0; });
  ASSERT_TRUE(fe != pcr.end() && fe + 2 < pcr.end());
  std::istringstream in(*(fe + 2));
  double j0 = 0.0, j2 = 0.0;
  in >> j0 >> j2;
  EXPECT_NEAR(j0, sol[0], 1.0e-4);
  EXPECT_NEAR(j2, sol[1], 1.0e-4);
  EXPECT_FLOAT_EQ(Vardex_Run_Data::Phase_Pattern(1, 1).Val(1), 1.0f);
}

}  // namespace
