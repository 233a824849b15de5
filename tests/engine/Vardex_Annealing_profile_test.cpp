// Simulated annealing on profile points (.spr, Ipr -1 and -2), on the NaCl points of
// tools/engine_fixtures/make_nacl_profile_points.py: the cost of the generator's model, the calculated profile from a
// hand-made file, the guards, the rescaling, and a run that finds the two B factors and lists the profile. Two
// phases on one points file (NaCl and KCl of tools/engine_fixtures/make_two_phase_profile_points.py): each
// reflection scaled by its own phase, and a run that finds the four B factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "reader/Vardex_Profile_Points.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data_test_access.hpp"
#include "test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {

namespace SA = Vardex_Annealing;
namespace PP = Vardex_Profile_Points;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Data_Dir;
using Lines = std::vector<std::string>;

constexpr float B_Na = 0.75f, B_Cl = 1.10f;  // the generator's values

auto& points() { return Vardex_Test_Access::values<PP::Profile_Points_Store>(); }

// The NaCl job with its reflections and profile points (Ipr -1: the points file is the job's own name).
class Nacl_Profile : public annealing_test::Search_Job_Test {
 protected:
  Nacl_Profile() : Search_Job_Test("annealing_profile_", "ns", "nacl_spr.pcr", "sxtal/nacl_spr.int") {}
  void SetUp() override {
    engine_test::write_file("ns.spr", engine_test::read_text(Data_Dir + "nacl_spr.spr"));
    Search_Job_Test::SetUp();
  }
  void TearDown() override {
    Search_Job_Test::TearDown();
    PP::Reset_Profile_Points_Variables();
  }
  static void put_truth() {
    RD::Atoms(1).Val(4) = B_Na;
    RD::Atoms(2).Val(4) = B_Cl;
  }
  static float cost(const SA::Annealed_Phase& a) { return Search_Job_Test::cost(a, a.Used_First, a.Obs_Sum); }
};

// The generator's model reproduces its points: the profile R-factor and the reduced chi-square are ~0, and each
// point's calculated value is its observed one; a B factor off by 0.1 shows.
TEST_F(Nacl_Profile, GeneratorsModelCostsNothing) {
  EXPECT_EQ(PP::Groups, 140);
  EXPECT_EQ(RD::Run.Num_Ref, 16);
  put_truth();
  SA::Annealed_Phase a = prepared();
  EXPECT_EQ(a.Last - a.Used_First + 1, 16);
  EXPECT_LT(cost(a), 0.01f);
  ASSERT_EQ(SA::Profile_Calculated.size(), 140u);
  for (int i = 0; i < 140; ++i)
    EXPECT_NEAR(SA::Profile_Calculated[static_cast<size_t>(i)], PP::Group[static_cast<size_t>(i)].Value1,
                1.0e-3f + 1.0e-4f * PP::Group[static_cast<size_t>(i)].Value1)
        << i;
  RD::Run.Accept_Sign = -1;
  EXPECT_LT(cost(a), 1.0e-3f);
  RD::Run.Accept_Sign = 0;
  RD::Atoms(2).Val(4) = B_Cl + 0.1f;
  EXPECT_GT(cost(a), 0.5f);
}

// A hand-made file: the coefficients go with the group's reflections from its first to its last, a group may start
// anywhere in the list, and a point of no reflection calculates 0.
TEST_F(Nacl_Profile, HandMadePointsTakeTheirReflectionsInOrder) {
  put_truth();
  SA::Annealed_Phase a = prepared();
  const std::string head = "! hand-made\n     3     4     0\n!\n!\n";
  const std::string spr = head +
                          "     1     1     1     2      10.000       1.000       0.000       0.000      20.000\n"
                          "                              2.0000      0.0000\n"
                          "     2     2     2     3      10.000       1.000       0.000       5.000      30.000\n"
                          "                              0.5000      1.5000\n"
                          "     3     3     4     4      10.000       1.000       0.000       5.000      40.000\n"
                          "                              1.0000\n";
  engine_test::write_file("hand.spr", spr);
  int num_ref = 0;
  PP::Read_Profile_Points_File(1, "hand", num_ref);
  ASSERT_EQ(ORVL_Text_Tools::Input_Error_Code, 0);
  ASSERT_EQ(PP::Groups, 3);
  float c = 0.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, a.Obs_Sum, c);
  // The .int file's F2 (cctbx) of reflections 1 to 4, the first stored at the top of the arrays.
  auto f2 = [&](int n) { return D::FOBS(a.Last - n + 1, 1); };
  ASSERT_EQ(SA::Profile_Calculated.size(), 3u);
  const float want[3] = {2.0f * f2(1), 0.5f * f2(2) + 1.5f * f2(3), f2(4)};
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(SA::Profile_Calculated[static_cast<size_t>(i)], want[i], 2.0e-4f * want[i]) << i;
  EXPECT_NEAR(c, 100.0f * (std::fabs(10.0f - want[0]) + std::fabs(10.0f - want[1]) + std::fabs(10.0f - want[2])) / 30.0f,
              1.0e-3f);
  points().Group[1].Count = 0;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, a.Obs_Sum, c);
  EXPECT_EQ(SA::Profile_Calculated[1], 0.0f);
}

// Denominators that vanish give the guarded cost, never a number that the Metropolis test would take.
TEST_F(Nacl_Profile, VanishingDenominatorsAreGuarded) {
  put_truth();
  SA::Annealed_Phase a = prepared();
  struct Case {
    const char* what;
    void (*set)();
  };
  const Case cases[] = {
      {"no observed sum (R)", [] { points().Sum_Value1 = 0.0f; }},
      {"rescaling a profile that vanishes",
       [] {
         RD::Run.Nscalef = 1;
         RD::Atoms(1).Val(5) = RD::Atoms(2).Val(5) = 0.0f;
       }},
      {"as many points as parameters (chi2)",
       [] {
         RD::Run.Accept_Sign = -1;
         RD::Run.Nre = PP::Groups;
       }},
      {"fewer points than parameters (chi2)",
       [] {
         RD::Run.Accept_Sign = -1;
         RD::Run.Nre = PP::Groups + 1;
       }},
      {"a zero variance (chi2)",
       [] {
         RD::Run.Accept_Sign = -1;
         points().Group[5].Value2 = 0.0f;
       }},
      {"a zero mean variance (chi2, Iwg 1)",
       [] {
         RD::Run.Accept_Sign = -1;
         RD::Pattern(1).Iwg = 1;
         points().Mean_Value2 = 0.0f;
       }},
  };
  for (const Case& k : cases) {
    const PP::Profile_Points_Variables kept = points();
    const RD::Run_Record run = RD::Run;
    const float occ1 = RD::Atoms(1).Val(5), occ2 = RD::Atoms(2).Val(5);
    k.set();
    EXPECT_EQ(cost(a), SA::Guarded_Cost) << k.what;
    points() = kept;
    RD::Run.Nscalef = run.Nscalef;
    RD::Run.Accept_Sign = run.Accept_Sign;
    RD::Run.Nre = run.Nre;
    RD::Pattern(1).Iwg = 0;
    RD::Atoms(1).Val(5) = occ1;
    RD::Atoms(2).Val(5) = occ2;
  }
  EXPECT_LT(cost(a), 0.01f);
}

// Nscalef: the main scale is brought to the observed sum before the agreement and stays in the model.
TEST_F(Nacl_Profile, RescalingKeepsTheScale) {
  put_truth();
  SA::Annealed_Phase a = prepared();
  RD::Phase_Pattern(1, 1).Val(1) = 2.5f;
  EXPECT_GT(cost(a), 50.0f);
  RD::Run.Nscalef = 1;
  EXPECT_LT(cost(a), 0.01f);
  EXPECT_NEAR(RD::Phase_Pattern(1, 1).Val(1), 1.0f, 1.0e-4f);
  double sum = 0.0;
  for (float y : SA::Profile_Calculated) sum += static_cast<double>(y);
  EXPECT_NEAR(sum, static_cast<double>(PP::Sum_Value1), 1.0e-5 * static_cast<double>(PP::Sum_Value1));
  RD::Run.Nscalef = 0;
}

// Acceptance: from random starts the annealing of the two B factors on the profile points comes back to
// the generator's values; the listing ends the search with the profile of the best configuration.
TEST(Annealing_Run, NaclBFactorsFromProfilePoints) {
  engine_test::Scratch_Folder folder("annealing_run_profile");
  SA::Reset_Annealing_Variables();
  engine_test::write_file("ns.pcr", engine_test::read_text(Data_Dir + "nacl_spr.pcr"));
  engine_test::write_file("ns.int", engine_test::read_text(Data_Dir + "sxtal/nacl_spr.int"));
  engine_test::write_file("ns.spr", engine_test::read_text(Data_Dir + "nacl_spr.spr"));
  const engine_test::Main_Result r = engine_test::run_main_program({"ns"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_LT(SA::Final_Cost(1), 0.05f);
  const Lines pcr = engine_test::file_lines("ns.pcr");
  for (const auto& [label, b] : {std::pair<std::string, float>{"Na ", B_Na}, {"Cl ", B_Cl}}) {
    const auto at = std::find_if(pcr.begin(), pcr.end(), [&](const std::string& l) { return l.rfind(label, 0) == 0; });
    ASSERT_TRUE(at != pcr.end()) << label;
    std::istringstream in(at->substr(6));
    std::string typ;
    double x = 0, y = 0, z = 0, biso = -1;
    in >> typ >> x >> y >> z >> biso;
    EXPECT_NEAR(biso, static_cast<double>(b), 0.01) << *at;
  }
  const Lines out = engine_test::file_lines("ns.out");
  const std::string dashes(92, '-');
  const auto title = std::find(out.begin(), out.end(),
                               "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
  ASSERT_TRUE(title != out.end());
  ASSERT_TRUE(title - out.begin() >= 3 && out.end() - title > 3 + 140);
  EXPECT_EQ(*(title - 1), dashes);
  EXPECT_EQ(*(title - 2), "");
  EXPECT_EQ(*(title - 3), "");
  EXPECT_EQ(*(title + 1), dashes);
  EXPECT_EQ(*(title + 2), "");
  EXPECT_EQ(*(title + 3), "");
  // x, observed + background, calculated + background, background (4f14.5).
  const std::string& first = *(title + 4);
  ASSERT_EQ(first.size(), 56u) << first;
  EXPECT_EQ(first.substr(0, 28), "      26.90000     123.80200");
  EXPECT_NEAR(std::atof(first.substr(28, 14).c_str()), 123.802, 0.05) << first;
  EXPECT_EQ(first.substr(42), "      50.00000");
  EXPECT_EQ((title + 4 + 139)->substr(0, 14), "     119.90000");
  bool labelled = false;
  for (const std::string& l : engine_test::file_lines("ns.sum")) labelled = labelled || l.find("<Rp-Factor(y)>") != std::string::npos;
  EXPECT_TRUE(labelled);
}

// The points file named after the output flags (Ipr -2) is read; one that is missing stops the job in one line.
TEST(Annealing_Run, ProfilePointsFileByNameOrMissing) {
  engine_test::Scratch_Folder folder("annealing_profile_name");
  SA::Reset_Annealing_Variables();
  const std::string pcr = engine_test::replaced(engine_test::read_text(Data_Dir + "nacl_spr.pcr"),
                                                "\n  -1   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n",
                                                "\n  -2   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n"
                                                "points_of_nacl\n");
  engine_test::write_file("nm.pcr", pcr);
  engine_test::write_file("nm.int", engine_test::read_text(Data_Dir + "sxtal/nacl_spr.int"));
  const engine_test::Main_Result missing = engine_test::run_main_program({"nm"});
  EXPECT_EQ(missing.code, 1);
  bool said = false;
  for (const std::string& l : missing.console)
    said = said || l.find(" Error reading the profile intensity file: points_of_nacl.spr") != std::string::npos;
  EXPECT_TRUE(said);
  EXPECT_FALSE(std::filesystem::exists("nm.anl"));

  engine_test::write_file("nm.pcr", pcr);
  engine_test::write_file("points_of_nacl.spr", engine_test::read_text(Data_Dir + "nacl_spr.spr"));
  const engine_test::Main_Result found = engine_test::run_main_program({"nm"});
  ASSERT_EQ(found.code, 0) << (found.console.empty() ? std::string() : found.console.back());
  EXPECT_EQ(PP::Groups, 140);
  EXPECT_LT(SA::Final_Cost(1), 0.05f);
  PP::Reset_Profile_Points_Variables();
}

// NaCl and KCl on one points file: reflections 1-16 NaCl's, 17-35 KCl's (scales 1.0 and 0.6); the last point takes
// one of each.
class Two_Phase_Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    SA::Reset_Annealing_Variables();
    write_two_phase_job("tp");
    ASSERT_EQ(engine_test::read_and_set_up_job("tp"), 0);
    RD::Run.InitConf = 1;
    // The generator's model.
    const float b[4] = {0.75f, 1.10f, 1.30f, 0.90f};
    for (int n = 1; n <= 4; ++n) RD::Atoms(n).Val(4) = b[n - 1];
  }
  void TearDown() override {
    engine_test::close_job();
    SA::Reset_Annealing_Variables();
    PP::Reset_Profile_Points_Variables();
  }
  static void write_two_phase_job(const std::string& code) {
    engine_test::write_file(code + ".pcr", engine_test::read_text(Data_Dir + "two_phase_spr.pcr"));
    engine_test::write_file(code + "1.int", engine_test::read_text(Data_Dir + "sxtal/two_phase_nacl.int"));
    engine_test::write_file(code + "2.int", engine_test::read_text(Data_Dir + "sxtal/two_phase_kcl.int"));
    engine_test::write_file(code + ".spr", engine_test::read_text(Data_Dir + "two_phase.spr"));
  }
  static SA::Annealed_Phase prepared(int phase) {
    SA::Annealed_Phase a;
    SA::Prepare_Annealed_Phase(1, phase, RD::Run.Nre, a);
    return a;
  }
  static float cost(int phase, const SA::Annealed_Phase& a) {
    float c = -1.0f;
    SA::Simann_Cost(1, phase, a.Offset, a.Last, a.Used_First, a.Obs_Sum, c);
    return c;
  }
  engine_test::Scratch_Folder folder{"annealing_two_phase_profile"};
};

// The generator's model reproduces the generator's profile (numpy: each F2 times its own phase's scale), whichever
// phase is searched, the other's F2 standing as its model gives it; the point of two phases takes both scales. The
// second phase, longer than the first, recalculates every reflection its points take.
TEST_F(Two_Phase_Profile, EveryReflectionTakesItsOwnPhasesScale) {
  ASSERT_EQ(PP::Groups, 311);
  ASSERT_EQ(PP::Group.back().Count, 2);
  for (int searched = 1; searched <= 2; ++searched) {
    SCOPED_TRACE(searched);
    SA::detail::Phase_F2_Of_Model(1, 3 - searched);
    const SA::Annealed_Phase a = prepared(searched);
    EXPECT_EQ(a.Used_First, a.First);
    EXPECT_EQ(a.Last - a.First + 1, searched == 1 ? 16 : 19);
    EXPECT_LT(cost(searched, a), 0.01f);
    ASSERT_EQ(SA::Profile_Calculated.size(), 311u);
    for (int i = 0; i < 311; ++i) {
      const float want = PP::Group[static_cast<size_t>(i)].Value3;
      EXPECT_NEAR(SA::Profile_Calculated[static_cast<size_t>(i)], want, 1.0e-3f + 2.0e-5f * want) << i;
    }
  }
  EXPECT_EQ(RD::Run.Num_Ref, 16);
}

// Nscalef rescales the searched phase's scale alone: the calls of the cost bring it to the one whose profile, with
// the other phase's as it stands, has the observed sum, here the generator's 0.6; the first phase keeps its own.
TEST_F(Two_Phase_Profile, RescalingMovesTheSearchedPhasesScaleOnly) {
  SA::detail::Phase_F2_Of_Model(1, 1);
  const SA::Annealed_Phase a = prepared(2);
  RD::Phase_Pattern(2, 1).Val(1) = 1.2f;
  EXPECT_GT(cost(2, a), 20.0f);
  RD::Run.Nscalef = 1;
  for (int call = 0; call < 30; ++call) cost(2, a);
  EXPECT_NEAR(RD::Phase_Pattern(2, 1).Val(1), 0.6f, 1.0e-4f);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Val(1), 1.0f);
  EXPECT_LT(cost(2, a), 0.01f);
  RD::Run.Nscalef = 0;
}

// Acceptance: the two phases annealed in turn on their common points come back to the generator's four B factors;
// the last search's cost over all reflections is that of the whole profile.
TEST(Annealing_Run, TwoPhasesOnOneFileOfProfilePoints) {
  engine_test::Scratch_Folder folder("annealing_run_two_phase_profile");
  SA::Reset_Annealing_Variables();
  engine_test::write_file("tp.pcr", engine_test::read_text(Data_Dir + "two_phase_spr.pcr"));
  engine_test::write_file("tp1.int", engine_test::read_text(Data_Dir + "sxtal/two_phase_nacl.int"));
  engine_test::write_file("tp2.int", engine_test::read_text(Data_Dir + "sxtal/two_phase_kcl.int"));
  engine_test::write_file("tp.spr", engine_test::read_text(Data_Dir + "two_phase.spr"));
  const engine_test::Main_Result r = engine_test::run_main_program({"tp"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_EQ(r.console.back(), " => END");
  EXPECT_LT(SA::Final_Cost(2), 0.05f);
  const Lines pcr = engine_test::file_lines("tp.pcr");
  const std::pair<std::string, float> truth[4] = {{"Na ", 0.75f}, {"Cl ", 1.10f}, {"K  ", 1.30f}, {"Cl ", 0.90f}};
  auto at = pcr.begin();
  for (const auto& [label, b] : truth) {
    at = std::find_if(at, pcr.end(), [&](const std::string& l) { return l.rfind(label, 0) == 0; });
    ASSERT_TRUE(at != pcr.end()) << label;
    std::istringstream in(at->substr(6));
    std::string typ;
    double x = 0, y = 0, z = 0, biso = -1;
    in >> typ >> x >> y >> z >> biso;
    EXPECT_NEAR(biso, static_cast<double>(b), 0.01) << *at;
    ++at;
  }
  // The listing's profile: the point of both phases (the last) at the generator's value over its background.
  const Lines out = engine_test::file_lines("tp.out");
  const auto title = std::find(out.begin(), out.end(),
                               "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
  ASSERT_TRUE(title != out.end());
  ASSERT_TRUE(out.end() - title > 4 + 310);
  const std::string& last = *(title + 4 + 310);
  EXPECT_EQ(last.substr(0, 28), "     119.40000      71.42000") << last;
  EXPECT_NEAR(std::atof(last.substr(28, 14).c_str()), 71.42, 0.05) << last;
}

}  // namespace
