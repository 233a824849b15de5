// Magnetic domains of single-crystal sets on the phases that carry their moments through the combined nuclear and
// magnetic kernel: MnF2 given by its magnetic group (Jbt 10, Isy 2) and by the amplitude of its magnetic mode
// (Jbt -6). The set holds the generator's |F|^2 + 0.7 |M_perp(1)|^2 + 0.3 |M_perp(D)|^2 of two domains
// (tools/engine_fixtures/make_mnf2_pattern.py sxtal-domains): at the true populations the job gives the set's F2, and
// from 0.5 the first population comes back to 0.7. The simulation (Cry 4) writes the same F2, and the annealing cost
// mixes the domains as the refinement does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"

#include "cycle_test_support.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"
#include "sxtal_test_support.hpp"

namespace {

using engine_test::Data_Dir;
using engine_test::file_lines;
using engine_test::replaced;

const std::string Mn_Moment = "                 0.00000   0.00000   3.00000   0.00000   0.00000   0.00000   0.00000\n"
                              "                 0.00      0.00     21.00      0.00      0.00      0.00      0.00\n";
const std::string F_Atom = "F      F        0   0   0.30000   0.30000   0.00000   0.40000   0.25000   0   0\n"
                           "                31.00     31.00      0.00      0.00      0.00\n";
const std::string F_True = "F      F        0   0   0.30500   0.30500   0.00000   0.40000   0.25000   0   0\n"
                           "                 0.00      0.00      0.00      0.00      0.00\n";
const std::string Scale = "  1.3000 0.0 0.0 0.0 0.0 0.0  0\n  11.00 0 0 0 0 0\n";

// The magnetic-group job at the generator's structure, its domains given with the first population and its code.
std::string group_job(const std::string& population, const std::string& code, int refined) {
  std::string t = engine_test::read_text(Data_Dir + "mnf2_sx_group.pcr");
  t = replaced(t, "    3    !Number of refined parameters", "    " + std::to_string(refined) + "    !Number of refined parameters");
  t = replaced(t, "MnF2\n!\n!Nat", "MnF2\nCOMMANDS\nMAGDOM u,v,w,0 : " + population + " " + code +
                                         "\nMAGDOM -w,v,u,0 : 0.3 0.0\nEND\n!\n!Nat");
  t = replaced(t, Mn_Moment, replaced(replaced(Mn_Moment, "3.00000", "4.60000"), "21.00", " 0.00"));
  t = replaced(t, F_Atom, F_True);
  return replaced(t, Scale, "  1.0000 0.0 0.0 0.0 0.0 0.0  0\n  0.00 0 0 0 0 0\n");
}

// The same structure as a phase of modes: the reference moment 0, the magnetic amplitude 4.60 along c.
std::string modes_job(const std::string& population, const std::string& code, int refined) {
  std::string t = group_job(population, code, refined);
  t = replaced(t, "   2   0   0 0.0 0.0 1.0  10   4   2", "   2   0   0 0.0 0.0 1.0  -6   4   2");
  t = replaced(t, "   0.00000   0.00000   4.60000   0.00000", "   0.00000   0.00000   0.00000   0.00000");
  return replaced(t, F_True,
                  F_True + "V_MODES   1\n   1 F      GM1+     1.0 1.0 0.0   0.01\nM_MODES   1\n"
                      "   1 Mn     mGM1+    0.0 0.0 0.302087 1.0\nA_MODES   1   1\n  A1_GM1+        0.000000   0.00\n"
                      "MA_MODES   1\n  MA1_mGM1+      4.600000   0.00\n");
}

struct Job_Result {
  int code = 0;
  std::string last;
  std::vector<std::string> out, pcr;
};

Job_Result run(const std::string& text) {
  engine_test::write_file("dom.pcr", text);
  std::filesystem::copy_file(Data_Dir + "sxtal/mnf2_domains.int", "dom.int",
                             std::filesystem::copy_options::overwrite_existing);
  const engine_test::Main_Result r = engine_test::run_main_program({"dom"});
  return {r.code, r.console.empty() ? std::string() : r.console.back(), file_lines("dom.out"), file_lines("dom.pcr")};
}

// The refined value and its standard deviation on the final "Parameter number" line of name.
std::pair<double, double> refined(const std::vector<std::string>& out, const std::string& name) {
  const double v = sxtal_test::final_value(out, name);
  double su = 0.0;
  for (const std::string& l : out)
    if (l.find("->  Parameter number") != std::string::npos && l.find(" : " + name + " ") != std::string::npos)
      su = std::stod(l.substr(l.find("+/-") + 3));
  return {v, su};
}

TEST(Magnetic_Domains_Sxtal, PopulationWeightedIntensitiesAndTheirPopulationRefineBack) {
  const struct {
    const char* name;
    std::string (*job)(const std::string&, const std::string&, int);
  } kinds[] = {{"magnetic group (Jbt 10, Isy 2)", group_job}, {"magnetic modes (Jbt -6)", modes_job}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    engine_test::Scratch_Folder folder("sxtal_domains");
    const Job_Result at = run(k.job("0.7", "0.0", 0));
    ASSERT_EQ(at.code, 0) << at.last;
    EXPECT_EQ(at.last, " => END");
    // The generator's F2 to the digits of the set.
    EXPECT_LT(sxtal_test::last_factor(at.out, " =>    RF2 -factor : "), 2.0e-4);

    const Job_Result back = run(k.job("0.5", "11.0", 1));
    ASSERT_EQ(back.code, 0) << back.last;
    const auto [p, su] = refined(back.out, "Pop_MagD_1");
    EXPECT_GT(su, 0.0);
    EXPECT_NEAR(p, 0.7, std::max(su, 1.0e-4));
    EXPECT_TRUE(sxtal_test::has(back.pcr, "MAGDOM u,v,w,0 :   0.70000   11.00")) << k.name;
    EXPECT_TRUE(sxtal_test::has(back.pcr, "MAGDOM -w,v,u,0 :   0.30000    0.00")) << k.name;
  }
}

// h k l -> F2 of the generator's set.
std::map<std::tuple<int, int, int>, double> generator_f2() {
  std::map<std::tuple<int, int, int>, double> f2;
  for (const std::string& l : file_lines(Data_Dir + "sxtal/mnf2_domains.int")) {
    std::istringstream in(l);
    int h, k, m;
    double v, sig;
    if (l.empty() || l[0] == '!' || l[0] == '(' || !(in >> h >> k >> m >> v >> sig)) continue;
    f2[{h, k, m}] = v;
  }
  return f2;
}

// Either job as a simulation: nothing refined, the reflections of the window up to sin(theta)/lambda 0.6 at 1 A
// generated by the run.
std::string simulation_job(const std::string& job) {
  std::string t = replaced(job, "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0",
                           "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0");
  t = replaced(t, "  30  0.01  1.00  1.00  1.00  1.00",
               "   1  0.01  1.00  1.00  1.00  1.00   1.0000  0.0200  73.0000  0.000  0.000");
  return t + "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat\n  1.00000       0       0   0.00000   0.00000    0\n";
}

// The simulation sums the domains as the refinement does: every simulated F2 whose indices the generator lists is
// the generator's population-weighted sum (the one domain alone gives 4.85 for 1 0 0, the mixture 3.40).
TEST(Magnetic_Domains_Sxtal, SimulationWritesThePopulationWeightedIntensities) {
  const auto expected = generator_f2();
  ASSERT_EQ(expected.size(), 58u);
  const struct {
    const char* name;
    std::string (*job)(const std::string&, const std::string&, int);
  } kinds[] = {{"magnetic group (Jbt 10, Isy 2)", group_job}, {"magnetic modes (Jbt -6)", modes_job}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    engine_test::Scratch_Folder folder("sxtal_domains_simulation");
    engine_test::write_file("sim.pcr", simulation_job(k.job("0.7", "0.0", 0)));
    const engine_test::Main_Result r = engine_test::run_main_program({"sim"});
    ASSERT_EQ(r.code, 0) << engine_test::join_lines(r.console);
    EXPECT_TRUE(engine_test::has_line(r.console, " =>  Simulation of single crystal intensities"));
    int matched = 0;
    for (const std::string& l : file_lines("sim.int")) {
      std::istringstream in(l);
      int h, kk, m, cod;
      double f2, sig;
      if (!(in >> h >> kk >> m >> f2 >> sig >> cod)) continue;
      const auto it = expected.find({h, kk, m});
      if (it == expected.end()) continue;
      // The file's four decimals.
      EXPECT_NEAR(f2, it->second, 6.0e-5 + 1.0e-5 * it->second) << h << " " << kk << " " << m;
      ++matched;
    }
    EXPECT_GT(matched, 30);
  }
}

// The annealing cost of the phase of modes with two domains: at the generator's structure nothing, and with the
// populations moved to 0.5 each the R-factor of the refinement's own F2 of every reflection, far from nothing.
TEST(Magnetic_Domains_Sxtal, AnnealingCostMixesTheDomainsAsTheRefinement) {
  namespace SA = Vardex_Annealing;
  namespace RD = Vardex_Run_Data::Test_Writes;
  namespace D = Vardex_Dimensions::Test_Writes;
  engine_test::Scratch_Folder folder("sxtal_domains_annealing");
  SA::Reset_Annealing_Variables();
  std::string t = engine_test::read_text(Data_Dir + "mnf2_modes_sa.pcr");
  t = replaced(t, "MnF2\n!\n!Nat", "MnF2\nCOMMANDS\nMAGDOM u,v,w,0 : 0.7 0.0\nMAGDOM -w,v,u,0 : 0.3 0.0\nEND\n!\n!Nat");
  t = replaced(t, "  A1_GM1+        0.300000  21.00", "  A1_GM1+        0.000000  21.00");
  t = replaced(t, "  MA1_mGM1+      1.000000  11.00", "  MA1_mGM1+      4.600000  11.00");
  engine_test::write_file("sa.pcr", t);
  std::filesystem::copy_file(Data_Dir + "sxtal/mnf2_domains.int", "sa.int");
  ASSERT_EQ(engine_test::read_and_set_up_job("sa"), 0) << engine_test::read_text("reader.txt");
  ASSERT_EQ(RD::Phase(1).Jbt, -6);
  ASSERT_EQ(RD::Phase(1).Domain_Set, 1);
  RD::Run.InitConf = 1;
  SA::Annealed_Phase a;
  SA::Prepare_Annealed_Phase(1, 1, RD::Run.Nre, a);
  ASSERT_EQ(a.Last - a.First + 1, 58);
  float at_truth = -1.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, a.Obs_Sum, at_truth);
  EXPECT_LT(at_truth, 2.0e-3f);

  RD::Magnetic_Domain_Set& set = RD::Run.Domain_Sets(1);
  set.Population(1, 1) = 0.5f;
  set.Population(1, 2) = 0.5f;
  float mixed = -1.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, a.Obs_Sum, mixed);
  const float scale = RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(1));
  double misfit = 0.0;
  for (int j = a.Last; j >= a.First; --j) {
    const vx::rt::V3<float> H = SA::detail::Scattering_Vector(1, 1, j);
    const float s2 = SA::detail::S_Squared(Vardex_Reflections::Metric_Matrix(1, 1), H);
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(j, 1));
    const float f2 =
        Vardex_Sxtal_Structure_Factor::Sxtal_Structure_Factor(1, j, 1, dc.h, dc.k, dc.l, H, s2, 0, false, 0);
    misfit += std::fabs(static_cast<double>(D::FOBS(j, 1)) - static_cast<double>(scale * D::CORR(j, 1) * f2));
  }
  const double r = 100.0 * misfit / static_cast<double>(a.Obs_Sum);
  EXPECT_GT(r, 1.0);
  EXPECT_NEAR(static_cast<double>(mixed), r, 1.0e-4 * r);
  engine_test::close_job();
}

// Each domain's value enters the sum times its population, and so does the derivative the kernel adds of it: the
// derivative of a magnetic reflection's F2 by the refined moment equals the central difference of the sum, at
// populations 0.7 and 0.3 (an unweighted sum of the domains' derivatives would be off by the populations).
TEST(Magnetic_Domains_Sxtal, DerivativesOfTheSumAreThoseOfThePopulationWeightedValues) {
  namespace RD = Vardex_Run_Data::Test_Writes;
  namespace D = Vardex_Dimensions::Test_Writes;
  engine_test::Scratch_Folder folder("sxtal_domain_derivatives");
  const std::string moment = "   0.00000   0.00000   4.60000   0.00000   0.00000   0.00000   0.00000\n"
                             "                 0.00      0.00      0.00";
  std::string text = group_job("0.7", "0.0", 1);
  text = replaced(text, moment, "   0.00000   0.00000   4.60000   0.00000   0.00000   0.00000   0.00000\n"
                                "                 0.00      0.00     11.00");
  engine_test::write_file("dom.pcr", text);
  std::filesystem::copy_file(Data_Dir + "sxtal/mnf2_domains.int", "dom.int");
  ASSERT_EQ(engine_test::read_and_set_up_job("dom"), 0);
  ASSERT_EQ(RD::Run.N_Refined, 1);
  ASSERT_EQ(RD::Atoms(1).Num(RD::atom::Rz), 1);
  const int count = Vardex_Sxtal_Data::Phase_Intensity_Count(1, 1);
  int checked = 0;
  for (int r = Vardex_Dimensions::MaxREFLX - count + 1; r <= Vardex_Dimensions::MaxREFLX; ++r) {
    if (D::IHKL(r, 1) == 0) continue;
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(r, 1));
    const vx::rt::V3<float> hr{static_cast<float>(dc.h), static_cast<float>(dc.k), static_cast<float>(dc.l)};
    const auto& cell = RD::Phase_Pattern(1, 1).Cell;
    const float s2 = 0.25f * (hr(1) * hr(1) / (cell(1) * cell(1)) + hr(2) * hr(2) / (cell(2) * cell(2)) +
                              hr(3) * hr(3) / (cell(3) * cell(3)));
    const auto f2 = [&] {
      return static_cast<double>(
          Vardex_Sxtal_Structure_Factor::Sxtal_Structure_Factor(1, r, 1, dc.h, dc.k, dc.l, hr, s2, 0, false, 0));
    };
    D::DERIV.fill_zero();
    const double f0 = f2();
    const double analytic = D::DERIV(1);
    const float m0 = RD::Atoms(1).Val(RD::atom::Rz);
    // Written through the rows' write access each time, as the kernels that keep atom values need.
    const auto set = [](float x) { RD::Atoms(1).Val(RD::atom::Rz) = x; };
    set(m0 + 0.01f);
    const double up = f2();
    set(m0 - 0.01f);
    const double down = f2();
    set(m0);
    if (std::fabs(up - down) < 1e-6 * f0) continue;  // no magnetic part that the moment moves
    EXPECT_NEAR(analytic, (up - down) / 0.02, 3e-3 * std::fabs(analytic) + 1e-5 * f0) << dc.h << dc.k << dc.l;
    ++checked;
  }
  EXPECT_GT(checked, 5);
  engine_test::close_job();
}

}  // namespace
