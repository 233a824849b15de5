// The searches where a job carries more than the common case: atoms with harmonic sets and orbital objects in the
// fragments of kept solutions, the user magnetic kernel of a Jbt -5 phase, profile points (.spr) that do not fit the
// intensity file or the phases, the observed profile of an annealing run, and what the cost hands the progress plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "cycle_test_support.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "reader/Vardex_Profile_Points.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data_test_access.hpp"

namespace SA = Vardex_Annealing;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::Data_Dir;
using Lines = std::vector<std::string>;

namespace {

// The flipping-ratio phase with a SASH atom (Cu, a klj set in a turned frame) and an orbital atom (Co, DIPO, with
// its integers and an angle about b); the search varies the <j0> and <j2> weights of Fe3 and x of O.
class Objects : public annealing_test::Search_Job_Test {
 protected:
  Objects() : Search_Job_Test("annealing_gaps_", "ob", "fe3_p1_objects_sa.pcr", "sxtal/fe3_p1_flip.int") {}
};

// The fragment of a kept solution carries each atom's harmonic set and orbital object in the control file's lines,
// so that it reads back in place of the phase's atoms: the objects as they were, the searched values as stored.
TEST_F(Objects, FragmentKeepsHarmonicSetsAndOrbitalObjects) {
  SA::Annealed_Phase a = prepared();
  RD::Atoms(1).Val(RD::atom::Form_First) = 2.5f;
  RD::Atoms(1).Val(RD::atom::Form_First + 1) = 0.75f;
  RD::Atoms(2).Val(RD::atom::X) = 0.125f;
  RD::Run.Nsolu = 1;
  SA::Store_Solution(1, 1, 1, 1, a.Offset, a.Natm, cost(a, a.Used_First, a.Obs_Sum), 0);
  RD::Atoms(2).Val(RD::atom::X) = 0.5f;  // the model moves on: the fragment is the stored solution's
  SA::Write_Best_Configuration_Files(1);
  const Lines so = engine_test::file_lines("ob.so1");
  auto after = [&](const std::string& head, int n) {
    const auto at = std::find_if(so.begin(), so.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    return at == so.end() || so.end() - at <= n ? std::string("(none)") : at[n];
  };
  EXPECT_EQ(after("Cu     SASH", 6), "klj   2  1.0000  0.0000  0.0000  0.0000  0.8000  0.6000  0.0000 -0.6000  0.8000");
  EXPECT_EQ(after("Cu     SASH", 7), "    4  1    6  2");
  EXPECT_EQ(after("Co     DIPO", 6), "    1    9    0    0    0    0");
  EXPECT_EQ(after("Co     DIPO", 7), "  30.00000   0.00000   1.00000   0.00000");

  Lines pcr = engine_test::file_lines("ob.pcr");
  const std::string text = annealing_test::with_fragment_atoms(pcr, so, "Fe3 ");
  ASSERT_FALSE(text.empty());
  engine_test::close_job();
  engine_test::write_file("again.pcr", text);
  engine_test::write_file("again.int", engine_test::read_text(Data_Dir + "sxtal/fe3_p1_flip.int"));
  ASSERT_EQ(engine_test::read_and_set_up_job("again"), 0);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(RD::atom::Form_First), 2.5f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(RD::atom::Form_First + 1), 0.75f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(RD::atom::X), 0.125f);
  annealing_test::expect_the_fixtures_harmonic_set();
  EXPECT_FLOAT_EQ(RD::Atoms(3).Val(RD::atom::Form_First), 1.5f);
  const RD::Control_Atom_Record& co = RD::Atoms(4);
  ASSERT_EQ(RD::Run.N_Orbital, 1);
  ASSERT_EQ(co.Spc, 1);
  EXPECT_EQ(RD::Orbitals(1).Ints(1), 1);
  EXPECT_EQ(RD::Orbitals(1).Ints(2), 9);
  EXPECT_FLOAT_EQ(RD::Orbitals(1).Angle, 30.0f);
  EXPECT_FLOAT_EQ(RD::Orbitals(1).Axis(2), 1.0f);
  EXPECT_FLOAT_EQ(co.Val(RD::atom::Form_First + 6), 2.0f);
}

}  // namespace

namespace {

class Anglesite_Objects : public annealing_test::Search_Job_Test {
 protected:
  Anglesite_Objects() : Search_Job_Test("annealing_gaps_", "sa", "anglesite_sa.pcr", "sxtal/anglesite_n_sa.int") {}
};

// A nuclear atom with form-factor values (N_t 5) and a harmonic set: its fragment lines follow the reader's order,
// the two form-factor pairs with zero codes, the set, then the betas.
TEST_F(Anglesite_Objects, NuclearFragmentCarriesFormFactorsSetAndBetas) {
  SA::Annealed_Phase a = prepared();
  RD::Run.Nsolu = 1;
  SA::Store_Solution(1, 1, 1, 1, a.Offset, a.Natm, cost(a, a.Used_First, a.Obs_Sum), 0);
  RD::Control_Atom_Record& o = RD::Atoms(5);
  o.N_t = 5;
  o.Typ = "SASH";
  for (int k = 0; k < 14; ++k) o.Val(RD::atom::Form_First + k) = 0.5f + 0.25f * static_cast<float>(k % 3);
  o.Val(RD::atom::Beta11) = 0.002f;
  RD::SASH(1).Type = "ylmp";
  RD::SASH(1).N_Terms = 1;
  RD::SASH(1).Terms(1, 1) = 2;
  RD::SASH(1).Terms(2, 1) = 1;
  RD::SASH(1).Terms(3, 1) = 0;
  RD::SASH(1).Matrix = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  SA::Write_Best_Configuration_Files(1);
  const Lines so = engine_test::file_lines("sa.so1");
  const auto at = std::find_if(so.begin(), so.end(), [&](const std::string& l) { return l.rfind("O3 ", 0) == 0; });
  ASSERT_GE(so.end() - at, 10);
  const std::string zeros7 = "         0.00     0.00     0.00     0.00     0.00     0.00     0.00";
  EXPECT_EQ(Lines(at + 2, at + 10),
            (Lines{"! Form-factor refinable parameters",
                   "      0.50000  0.75000  1.00000  0.50000  0.75000  1.00000  0.50000", zeros7,
                   "      0.75000  1.00000  0.50000  0.75000  1.00000  0.50000  0.75000", zeros7,
                   "ylmp  1  1.0000  0.0000  0.0000  0.0000  1.0000  0.0000  0.0000  0.0000  1.0000",
                   "   2  1  0", "      0.00200  0.00000  0.00000  0.00000  0.00000  0.00000"}));
}

}  // namespace

namespace {

// The conical Fe3+ structure of the user kernel given as a Jbt -5 phase (the sign changes nothing of the kernel).
class Cone_Minus_Five : public annealing_test::Search_Job_Test {
 protected:
  Cone_Minus_Five() : Search_Job_Test("annealing_gaps_", "cm", "cone_sx_m5_sa.pcr", "sxtal/cone_n.int") {}
};

// The generator's moment and cone angle (3.0 muB, 40 degrees) cost about nothing; the fixture's start does not.
TEST_F(Cone_Minus_Five, TrueModelCostsAboutNothing) {
  ASSERT_EQ(Vardex_Run_Data::Phase(1).Jbt, -5);
  SA::Annealed_Phase a = prepared();
  const float start = cost(a, a.Used_First, a.Obs_Sum);
  RD::Atoms(1).Val(RD::atom::Moment_First) = 3.0f;
  RD::Atoms(1).Val(RD::atom::Moment_First + 1) = 40.0f;
  const float truth = cost(a, a.Used_First, a.Obs_Sum);
  EXPECT_LT(truth, 0.01f);
  EXPECT_GT(start, 10.0f);
}

// The whole job from random starts ends at the generator's values, written back to the control file.
TEST(Annealing_Run, UserConeOfJbtMinusFiveFromRandomStarts) {
  engine_test::Scratch_Folder folder("annealing_gaps_run_cone_m5");
  const engine_test::Main_Result r =
      annealing_test::run_search_job("cm", engine_test::read_text(Data_Dir + "cone_sx_m5_sa.pcr"), "sxtal/cone_n.int");
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_LT(SA::Final_Cost(1), 1.0f);
  const std::vector<double> cone = annealing_test::numbers_after(engine_test::file_lines("cm.pcr"), "Fe     MFE3", "1.00000", 2);
  ASSERT_EQ(cone.size(), 2u);
  EXPECT_NEAR(cone[0], 3.0, 0.02);
  EXPECT_NEAR(cone[1], 40.0, 0.5);
}

}  // namespace

namespace {

bool console_has(const engine_test::Main_Result& r, const std::string& line) {
  return std::find(r.console.begin(), r.console.end(), line) != r.console.end();
}

// A points file whose groups name a reflection that the intensity file does not give (NaCl's 16th, dropped from the
// .int) stops the job in one line before the search writes anything; the points would be calculated from nothing.
TEST(Annealing_Run, ProfilePointsBeyondTheIntensityFileAreRefused) {
  engine_test::Scratch_Folder folder("annealing_gaps_spr_beyond");
  SA::Reset_Annealing_Variables();
  Lines intensities = engine_test::file_lines(Data_Dir + "sxtal/nacl_spr.int");
  ASSERT_EQ(intensities.back().substr(0, 12), "   0   6   2");
  intensities.pop_back();
  std::string text;
  for (const std::string& l : intensities) text += l + "\n";
  engine_test::write_file("ns.pcr", engine_test::read_text(Data_Dir + "nacl_spr.pcr"));
  engine_test::write_file("ns.int", text);
  engine_test::write_file("ns.spr", engine_test::read_text(Data_Dir + "nacl_spr.spr"));
  const engine_test::Main_Result r = engine_test::run_main_program({"ns"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(console_has(r, " => Error reading the profile intensity file: ns.spr, group 131 names reflections 16 to "
                             "16, not all of them reflections of phase 1 (1 to 15)"))
      << (r.console.empty() ? std::string() : r.console.back());
  for (const char* f : {"ns.anl", "ns.cfg", "ns.so1"}) EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

// Two annealed phases on one pattern of profile points: a group that names a reflection beyond both intensity files
// (KCl's last, dropped from its .int) stops the job in one line naming the reflections of each phase.
TEST(Annealing_Run, ProfilePointsBeyondTheIntensityFilesOfTwoPhasesAreRefused) {
  engine_test::Scratch_Folder folder("annealing_gaps_spr_two_phases");
  SA::Reset_Annealing_Variables();
  Lines kcl = engine_test::file_lines(Data_Dir + "sxtal/two_phase_kcl.int");
  kcl.pop_back();
  std::string text;
  for (const std::string& l : kcl) text += l + "\n";
  engine_test::write_file("tp.pcr", engine_test::read_text(Data_Dir + "two_phase_spr.pcr"));
  engine_test::write_file("tp1.int", engine_test::read_text(Data_Dir + "sxtal/two_phase_nacl.int"));
  engine_test::write_file("tp2.int", text);
  engine_test::write_file("tp.spr", engine_test::read_text(Data_Dir + "two_phase.spr"));
  const engine_test::Main_Result r = engine_test::run_main_program({"tp"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(console_has(r, " => Error reading the profile intensity file: tp.spr, group 301 names reflections 35 to "
                             "35, not all of them reflections of phase 1 (1 to 16) or phase 2 (17 to 34)"))
      << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_FALSE(std::filesystem::exists("tp.anl"));
}

}  // namespace

namespace {

// An annealing job (Cry 3) reads its data into the search's own observed profile: Y with two columns, while the
// other profile arrays keep one per pattern; a Monte Carlo job (Cry 2) keeps the common shape.
TEST(Annealing_Reader, AnnealingRunGivesTheObservedProfileTwoColumns) {
  namespace D = Vardex_Dimensions;
  struct Case {
    const char* pcr;
    int y_columns;
  };
  for (const Case& c : {Case{"anglesite_sa.pcr", 2}, Case{"anglesite_mc.pcr", 1}}) {
    SCOPED_TRACE(c.pcr);
    engine_test::Scratch_Folder folder("annealing_gaps_simann_array");
    engine_test::write_file("sa.pcr", engine_test::read_text(Data_Dir + c.pcr));
    engine_test::write_file("sa.int", engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int"));
    ASSERT_EQ(engine_test::read_and_set_up_job("sa"), 0);
    EXPECT_EQ(Vardex_Run_Data::Run.NPATT, 1);
    ASSERT_TRUE(D::Y.allocated());
    EXPECT_EQ(D::Y.ubound(2), c.y_columns);
    EXPECT_EQ(D::YC.ubound(2), 1);
    EXPECT_EQ(D::TXV.ubound(2), 1);
    engine_test::close_job();
  }
}

}  // namespace

namespace {

namespace D = Vardex_Dimensions;

// The plot mode on integrated intensities: group g (visiting order) hands over its observed value, its calculated
// sum and its s, and the pattern's count of points is the number of groups; a reflection of negative FOBS joins the
// group that the next one closes. The cost is the same with and without the mode.
TEST_F(Anglesite_Objects, PlotModeHandsOverTheGroups) {
  SA::Annealed_Phase a = prepared();
  const float plain = cost(a, a.Used_First, a.Obs_Sum);
  for (const bool joined : {false, true}) {
    SCOPED_TRACE(joined ? "a negative FOBS joins the next group" : "one group per reflection");
    if (joined) Vardex_Dimensions::Test_Writes::FOBS(a.Last, 1) = -1.0f;
    float c = -1.0f;
    SA::Simann_Cost(1, 1, a.Offset, a.Last, a.Used_First, a.Obs_Sum, c, "plot");
    if (!joined) {
      EXPECT_EQ(c, plain);
    }
    const auto& pp = Vardex_Run_Data::Phase_Pattern(1, 1);
    int g = 0;
    float G = 0.0f;
    for (int j = a.Last; j >= a.Used_First; --j) {
      if (D::ICOD(j, 1) == 0) continue;
      G += pp.Val(SA::Scale_Selector_Table(std::abs(D::ICOD(j, 1)))) * D::CORR(j, 1) * D::FF(j, 1);
      if (D::FOBS(j, 1) < 0.0f) continue;
      ++g;
      ASSERT_EQ(D::Y(g, 1), D::FOBS(j, 1)) << g;
      ASSERT_EQ(D::YC(g, 1), G) << g;
      ASSERT_EQ(D::TXV(g, 1), D::REFS(j, 4, 1)) << g;
      G = 0.0f;
    }
    EXPECT_GT(g, 100);
    EXPECT_EQ(Vardex_Run_Data::Pattern(1).NPTS, g);
    EXPECT_EQ(g, a.Last - a.Used_First + 1 - (joined ? 1 : 0));
  }
}

class Nacl_Points : public annealing_test::Search_Job_Test {
 protected:
  Nacl_Points() : Search_Job_Test("annealing_gaps_", "ns", "nacl_spr.pcr", "sxtal/nacl_spr.int") {}
  void SetUp() override {
    engine_test::write_file("ns.spr", engine_test::read_text(Data_Dir + "nacl_spr.spr"));
    Search_Job_Test::SetUp();
  }
  void TearDown() override {
    Search_Job_Test::TearDown();
    Vardex_Profile_Points::Reset_Profile_Points_Variables();
  }
};

// The plot mode on profile points: each point hands over its observed value, its calculated one and its abscissa.
TEST_F(Nacl_Points, PlotModeHandsOverThePoints) {
  namespace PP = Vardex_Profile_Points;
  SA::Annealed_Phase a = prepared();
  float c = -1.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.Used_First, a.Obs_Sum, c, "plot");
  ASSERT_EQ(PP::Groups, 140);
  ASSERT_EQ(Vardex_Run_Data::Pattern(1).NPTS, 140);
  ASSERT_EQ(SA::Profile_Calculated.size(), 140u);
  for (int i = 1; i <= 140; ++i) {
    const PP::Profile_Group& g = PP::Group[static_cast<size_t>(i - 1)];
    ASSERT_EQ(D::Y(i, 1), g.Value1) << i;
    ASSERT_EQ(D::YC(i, 1), SA::Profile_Calculated[static_cast<size_t>(i - 1)]) << i;
    ASSERT_EQ(D::TXV(i, 1), g.Value5) << i;
  }
  EXPECT_EQ(D::TXV(1, 1), 26.9f);
  EXPECT_GT(D::YC(1, 1), 0.0f);
}

// A run whose plotted pattern has Ls2 4 (also the default, which 0 takes) evaluates the plot at the end of every
// temperature, one evaluation more each time, where Ls2 5 (scenes only) does not: the search goes exactly as without
// it (the same log and kept solutions), and the pattern's count of points is its own again at the end.
TEST(Annealing_Run, PlotAtEveryTemperatureLeavesTheSearchAsItWas) {
  engine_test::Scratch_Folder folder("annealing_gaps_run_plot");
  const std::string flags = "   0   0   1   0   1   0   0   0   0   0   0   0   0   0";
  const std::string pcr = engine_test::read_text(Data_Dir + "cone_sx_m5_sa.pcr");
  ASSERT_NE(pcr.find(flags), std::string::npos);
  std::vector<Lines> solutions;
  std::vector<int> evaluations;
  int temperatures = 0;
  for (const char* ls2 : {"5", "4"}) {
    SCOPED_TRACE(std::string("Ls2 ") + ls2);
    const engine_test::Main_Result r = annealing_test::run_search_job(
        "cm", engine_test::replaced(pcr, flags, std::string("   0   0   1   0   1   0   ") + ls2 + "   0   0   0   0   0   0   0"),
        "sxtal/cone_n.int");
    ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
    EXPECT_EQ(Vardex_Run_Data::Pattern(1).NPTS, 0);
    solutions.push_back(engine_test::file_lines("cm.so1"));
    solutions.back().push_back(engine_test::read_text("cm.cfg"));
    evaluations.push_back(SA::Configuration_Counter);
    temperatures = 0;
    for (const std::string& l : engine_test::file_lines("cm.anl")) temperatures += l.rfind("!", 0) == 0 ? 0 : 1;
  }
  EXPECT_EQ(solutions[0], solutions[1]);
  // One more evaluation per temperature: the plot's.
  EXPECT_GT(temperatures, 5);
  EXPECT_EQ(evaluations[1] - evaluations[0], temperatures);
}

}  // namespace
