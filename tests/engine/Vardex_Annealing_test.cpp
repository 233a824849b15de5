// Simulated annealing on the anglesite set from cctbx (tools/engine_fixtures/make_anglesite_annealing.py): the scale
// selector, the cost at the true structure and its guarded cases, the link tables of a constrained parameter, the
// trial shift and its undo, the domain-population shift, the kept solutions, the run's properties with a fixed
// random stream, and the search finding the structure from random starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing_test_support.hpp"
#include "cycle_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "annealing/Vardex_Annealing_internal.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "utilities/ORVL_Text_Tools.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data_test_access.hpp"
#include "test_access.hpp"

namespace {

namespace SA = Vardex_Annealing;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Data_Dir;
using Lines = std::vector<std::string>;

using annealing_test::fixed_stream;
using annealing_test::sa_values;

struct Position {
  double x, y, z;
};
// The generator's structure.
const std::map<std::string, Position> Truth = {{"Pb", {0.1879, 0.25, 0.1670}},
                                               {"S", {0.0633, 0.25, 0.6842}},
                                               {"O1", {0.9079, 0.25, 0.5953}},
                                               {"O2", {0.1934, 0.25, 0.5427}},
                                               {"O3", {0.0811, 0.0272, 0.8086}}};
const char* const Labels[] = {"Pb", "S", "O1", "O2", "O3"};


// The fixture job read and set up in this process, with its cctbx set.
class Anglesite : public annealing_test::Search_Job_Test {
 protected:
  Anglesite() : Search_Job_Test("annealing_", "sa", "anglesite_sa.pcr", "sxtal/anglesite_n_sa.int") {}
  static void put_truth() {
    for (int a = 1; a <= 5; ++a) {
      const Position& p = Truth.at(Labels[a - 1]);
      RD::Atoms(a).Val(1) = static_cast<float>(p.x);
      RD::Atoms(a).Val(2) = static_cast<float>(p.y);
      RD::Atoms(a).Val(3) = static_cast<float>(p.z);
    }
  }
};

TEST(Scale_Selector_Table, TwentyFourScaleSlots) {
  const int want[25] = {0, 1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  for (int c = 1; c <= 24; ++c) EXPECT_EQ(SA::Scale_Selector_Table(c), want[c]) << c;
  EXPECT_EQ(SA::Scale_Selector_Table(0), 0);
  EXPECT_EQ(SA::Scale_Selector_Table(25), 0);
}

// The set-up: all 138 reflections used (Num_Ref 0), the observed sum of the set, the full ranges as steps (NAlgor 0),
// the control file's values as start (InitConf 1); the true structure costs nothing, a shifted one does.
TEST_F(Anglesite, CostOfTheTrueStructureIsZero) {
  put_truth();
  SA::Annealed_Phase a = prepared(1);
  EXPECT_EQ(a.Last - a.First + 1, 138);
  EXPECT_EQ(RD::Run.Num_Ref, 138);
  EXPECT_EQ(a.Used_First, a.First);
  EXPECT_EQ(SA::Configuration_Counter, 0);
  double sum = 0.0;
  for (int j = a.First; j <= a.Last; ++j) sum += static_cast<double>(D::FOBS(j, 1));
  EXPECT_NEAR(static_cast<double>(a.Obs_Sum), sum, 1.0e-3 * sum);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(a.Step(i), 1.0f) << i;
  EXPECT_FLOAT_EQ(a.State(1), 0.1879f);
  EXPECT_FLOAT_EQ(a.State(10), 0.0272f);
  EXPECT_LT(cost(a, a.First, a.Obs_Sum), 0.01f);
  RD::Atoms(1).Val(1) += 0.02f;
  EXPECT_GT(cost(a, a.First, a.Obs_Sum), 1.0f);
}

// The agreement's groups and guards: an empty range costs 0, no observed sum or no degree of freedom 1e30, a
// negative FOBS passes its calculated value to the next reflection below it.
TEST_F(Anglesite, CostGroupsAndGuards) {
  put_truth();
  SA::Annealed_Phase a = prepared(1);
  EXPECT_EQ(cost(a, a.Last + 1, a.Obs_Sum), 0.0f);
  EXPECT_EQ(cost(a, a.First, 0.0f), SA::Guarded_Cost);
  // Two reflections taken as one group: the upper one's observation moves to the lower one.
  const int j = a.Last;
  const float upper = D::FOBS(j, 1);
  D::FOBS(j - 1, 1) += upper;
  D::FOBS(j, 1) = -1.0f;
  EXPECT_LT(cost(a, a.First, a.Obs_Sum), 0.01f);
  RD::Run.Accept_Sign = -1;
  Vardex_Test_Access::values<Vardex_Sxtal_Data::Sxtal_Data_Store>().Set_Statistics(1, 1).Nobserv = 11;
  EXPECT_EQ(cost(a, a.First, a.Obs_Sum), SA::Guarded_Cost);
  RD::Run.Accept_Sign = 0;
}

// A parameter that drives X of two atoms (multipliers 1 and -1): both are linked, the first at its entry, the
// second behind the parameters; a shift moves both by their multipliers, and the undo puts every bit back.
TEST_F(Anglesite, LinkTablesOfAConstrainedParameterAndUndo) {
  RD::Atoms(2).Num(1) = 1;
  RD::Atoms(2).Code(1) = -1.0f;
  SA::Annealed_Phase a = prepared(1);
  EXPECT_EQ(a.Links.Count(1), 2);
  EXPECT_EQ(a.Links.Atom(1), 65 * 1 + 1);
  EXPECT_EQ(a.Links.Atom(12), 65 * 2 + 1);
  EXPECT_EQ(a.Links.Count(3), 0);  // X of S was parameter 3: it now drives nothing
  const float x1 = RD::Atoms(1).Val(1), x2 = RD::Atoms(2).Val(1);
  // The structure factor keeps the atoms from call to call: it sees the shift and the undo as a search evaluates
  // the model between them.
  const auto f2_of_first = [&a] {
    float f2 = 0.0f;
    const RD::Phase_Record& ph = RD::Phase(1);
    Vardex_Nuclear_Structure_Factor::Strf_Nuclear(1, a.First, 1, ph.Nsym, ph.Nat, 0, ph.Cen,
                                                  vx::rt::V3<float>{1.0f, 2.0f, 3.0f}, 0.05f, f2);
    return f2;
  };
  const float f2_before = f2_of_first();
  int position = 11;
  float shift = 0.1f;
  bool halved = true;
  SA::Shift_Undo undo;
  SA::Apply_Parameter_Shift(1, 1, 1, position, a.Links.Count(1), a.Links, shift, halved, &undo);
  EXPECT_FALSE(halved);
  EXPECT_EQ(position, 12);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(1), x1 + 0.1f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(1), x2 - 0.1f);
  EXPECT_NE(f2_of_first(), f2_before);
  SA::Undo_Parameter_Shift(undo);
  EXPECT_EQ(RD::Atoms(1).Val(1), x1);
  EXPECT_EQ(RD::Atoms(2).Val(1), x2);
  EXPECT_EQ(f2_of_first(), f2_before);
  // The opposite shift from the same running position undoes it too, up to rounding.
  position = 11;
  SA::Apply_Parameter_Shift(1, 1, 1, position, 2, a.Links, shift, halved);
  position = 11;
  float back = -shift;
  SA::Apply_Parameter_Shift(1, 1, 1, position, 2, a.Links, back, halved);
  EXPECT_NEAR(RD::Atoms(2).Val(1), x2, 1.0e-6f);
}

// The annealing lines of the control file as the reader stores them: the schedule, eight copies of the seed, the
// cycles and solutions, and the parameter count made the largest limited number.
TEST_F(Anglesite, ReaderTakesTheAnnealingLines) {
  const RD::Run_Record& run = RD::Run;
  EXPECT_EQ(run.Cry, 3);
  EXPECT_FLOAT_EQ(run.T_ini, 30.0f);
  EXPECT_FLOAT_EQ(run.Anneal, 0.93f);
  EXPECT_FLOAT_EQ(run.Accept, 0.001f);
  EXPECT_EQ(run.Accept_Sign, 0);
  EXPECT_EQ(run.NumTemps, 75);
  EXPECT_EQ(run.NumThCyc, 5);
  EXPECT_EQ(run.InitConf, 0);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(run.Seed_Random(k), 4) << k;
  EXPECT_EQ(run.Nconfg, 30);
  EXPECT_EQ(run.Nsolu, 5);
  EXPECT_EQ(run.N_Refined, 11);
  EXPECT_EQ(run.Limit_Lines(10).BoundCond, 1);
  engine_test::close_job();
  const Lines out = engine_test::file_lines("sa.out");
  EXPECT_NE(std::find(out.begin(), out.end(), "  => SIMULATED ANNELING PARAMETERS    "), out.end());
}

// Bad annealing lines: the reader's error lines and status, nothing set up.
TEST(Annealing_Reader, RefusesBadLines) {
  struct Case {
    std::string from, to, line;
  };
  const Case cases[] = {
      {"      30       5       0       0       0", "      30      11       0       0       0",
       " Number of solutions to keep (Nsolu) above 10:    11"},
      {"      30       5       0       0       0\n! ISwap     Var-Real/Imag\n       0       0\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    engine_test::Scratch_Folder folder("annealing_reader");
    engine_test::write_file("sa.pcr", engine_test::replaced(engine_test::read_text(Data_Dir + "anglesite_sa.pcr"),
                                                            c.from, c.to));
    engine_test::write_file("sa.int", engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int"));
    const engine_test::Main_Result r = engine_test::run_main_program({"sa"});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(std::filesystem::exists("sa.anl"));
    if (!c.line.empty()) {
      EXPECT_NE(std::find(r.console.begin(), r.console.end(), " => " + c.line), r.console.end())
          << (r.console.empty() ? std::string() : r.console.back());
    }
  }
}

// The switch coefficients of a phase given by basis functions (Isy -2): the line gives as many as the count asks
// (stored in order), and a line that gives fewer is the reader's error, not zeros that name no switch.
TEST(Annealing_Reader, RealImaginarySwitchCoefficients) {
  std::string pcr = engine_test::read_text(Data_Dir + "mnf2_sx_magdom.pcr");
  pcr = engine_test::replaced(pcr, "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0",
                              "   1   0   1   0   0   0   0   0   0   0   0   0   0   1   3   0   0   0   0");
  pcr += "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
         "   1      0.0000      2.0000      0.1000   0  Scale1\n"
         "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
         " 10.00000   0.9000  0.00100       10        1        0            7\n"
         "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
         "      10       1       0       0       0\n"
         "! ISwap     Var-Real/Imag\n"
         "       0       3\n"
         "! Coefficients for Real/Imag switch\n";
  struct Case {
    std::string coefficients;
    int code;
    std::vector<int> stored;
  };
  const Case cases[] = {
      {"   1   3   2\n", 0, {1, 3, 2}},
      {"   1   3   2   4\n", 0, {1, 3, 2}},
      {"   1   3\n", 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coefficients);
    engine_test::Scratch_Folder folder("annealing_switch");
    engine_test::write_file("sw.pcr", pcr + c.coefficients);
    EXPECT_EQ(engine_test::read_job_control_file("sw"), c.code);
    if (c.code != 0) {
      EXPECT_EQ(ORVL_Text_Tools::Input_Error_Lines.lines(1).trimmed(), " Real/Imag switch:   3 coefficients asked,  2 given");
      continue;
    }
    EXPECT_EQ(RD::Run.Var_Real_Imag, 3);
    for (size_t k = 0; k < c.stored.size(); ++k) EXPECT_EQ(RD::Run.Real_Imag_Coeff(static_cast<int>(k) + 1), c.stored[k]) << k;
  }
}

// Phase kinds and data the annealing does not carry are refused in one line before the set-up.
TEST_F(Anglesite, RefusesWhatItDoesNotCarry) {
  struct Case {
    void (*set)();
    std::string line;
  };
  const std::string na = " => Not available in this build: ";
  const Case cases[] = {
      {[] { RD::Phase(1).Jbt = 3; }, na + "Cry 3 (simulated annealing) of phase type Jbt 3"},
      {[] { RD::Phase(1).Jbt = 4; }, ""},
      {[] { RD::Phase(1).Jbt = 2; }, na + "Cry 3 (simulated annealing) of phase type Jbt 2"},
      {[] { RD::Phase(1).Jbt = -15; }, na + "Cry 3 (simulated annealing) of phase type Jbt -15"},
      {[] { RD::Phase(1).Jbt = -6; }, ""},
      {[] { RD::Pattern(1).Ipr = -2; }, ""},
      {[] {
         RD::Phase(1).Jbt = 10;
         Vardex_Test_Access::values<Vardex_Sxtal_Data::Sxtal_Data_Store>().Set_Header(1, 1).Itypdata = 2;
       },
       ""},
      {[] { RD::Phase(1).Jbt = -10; }, ""},
      {[] {}, ""},
  };
  for (const Case& c : cases) {
    const int jbt = RD::Phase(1).Jbt, ipr = RD::Pattern(1).Ipr;
    c.set();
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
    EXPECT_EQ(line, c.line);
    RD::Phase(1).Jbt = jbt;
    RD::Pattern(1).Ipr = ipr;
    Vardex_Test_Access::values<Vardex_Sxtal_Data::Sxtal_Data_Store>().Set_Header(1, 1).Itypdata = 0;
  }
}

// The slots of a parameter by number: collected from the first slot, set with its copies following by their
// multipliers, and mapped first at its entry and further behind the parameters.
TEST_F(Anglesite, ParameterSlotsByNumber) {
  RD::Atoms(2).Num(1) = 1;
  RD::Atoms(2).Code(1) = -1.0f;
  RD::Atoms(2).Val(1) = 0.5f;
  RD::Atoms(1).Val(1) = 0.2f;
  SA::Collect_Parameter_Values(1, 1, 0, 5);
  EXPECT_FLOAT_EQ(D::DVX(1), 0.2f);
  EXPECT_EQ(D::IANA(1), 1);
  SA::Set_Parameter_Value(1, 1, 0, 5, 1, 0.3f);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(1), 0.3f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Val(1), 0.4f);
  EXPECT_FLOAT_EQ(D::DERIV(1), 0.2f);
  EXPECT_FLOAT_EQ(D::SHF(1), 0.1f);
  vx::rt::Vec<int> counts, atoms, phases;
  counts.allocate(11);
  atoms.allocate(20);
  phases.allocate(20);
  EXPECT_TRUE(SA::Map_Parameter_Slots(1, 1, 5, 0, 11, counts, atoms, phases));
  EXPECT_EQ(counts(1), 2);
  EXPECT_EQ(atoms(1), 65 + 1);
  EXPECT_EQ(atoms(12), 130 + 1);
  EXPECT_EQ(counts(10), 1);
  EXPECT_EQ(atoms(10), 5 * 65 + 2);
  vx::rt::Vec<int> small;
  small.allocate(11);
  EXPECT_FALSE(SA::Map_Parameter_Slots(1, 1, 5, 0, 11, counts, small, phases));
}

// A parameter that drives nothing of the phase moves nothing.
TEST_F(Anglesite, ParameterOfNoQuantityTouchesNothing) {
  SA::Annealed_Phase a = prepared(1);
  a.Links.Count(5) = 0;
  const RD::Control_Atom_Record before = RD::Atoms(3);
  int position = 11;
  float shift = 0.3f;
  bool halved = false;
  SA::Apply_Parameter_Shift(1, 1, 5, position, 0, a.Links, shift, halved);
  EXPECT_EQ(position, 11);
  EXPECT_EQ(RD::Atoms(3).Val(1), before.Val(1));
}

// Two domains, chirality flag clear: the moved population gains what the last one loses, the shift halving while the
// last would leave [0, 1]; one that no halving helps (a population already outside) gives no shift at all.
TEST_F(Anglesite, DomainPopulationShiftKeepsTheSum) {
  RD::Magnetic_Domain_Set& s = RD::Run.Domain_Sets(1);
  s = RD::Magnetic_Domain_Set{};
  s.N_Domains = 2;
  s.Population(1, 1) = 0.6f;
  s.Population(1, 2) = 0.4f;
  s.Code(1, 1) = 1.0f;
  RD::Phase(1).Domain_Set = 1;
  SA::Link_Tables t;
  t.Atom.allocate(SA::Atom_Link_Capacity);
  t.Phase.allocate(SA::Other_Link_Capacity);
  t.Domain.allocate(SA::Other_Link_Capacity);
  t.Count.allocate(1);
  t.Domain(1) = 1;
  t.Count(1) = -1;
  struct Case {
    float p2, shift, want_shift;
    bool halved;
  };
  for (const Case& c : {Case{0.4f, 0.1f, 0.1f, false}, Case{0.4f, 0.7f, 0.35f, true}, Case{1.5f, 0.1f, 0.0f, true}}) {
    s.Population(1, 1) = 0.6f;
    s.Population(1, 2) = c.p2;
    int position = 1;
    float shift = c.shift;
    bool halved = false;
    SA::Apply_Parameter_Shift(1, 1, 1, position, -1, t, shift, halved);
    EXPECT_FLOAT_EQ(shift, c.want_shift) << c.shift;
    EXPECT_EQ(halved, c.halved) << c.shift;
    EXPECT_FLOAT_EQ(s.Population(1, 1) + s.Population(1, 2), 0.6f + c.p2) << c.shift;
  }
  RD::Phase(1).Domain_Set = 0;
  s = RD::Magnetic_Domain_Set{};
}

// The kept solutions: each store goes to rank 1 and pushes the others down; loading puts solution 1 back.
TEST_F(Anglesite, KeptSolutionsRankAndLoad) {
  SA::Annealed_Phase a = prepared(1);
  RD::Run.Nsolu = 3;
  for (int k = 1; k <= 3; ++k) sa_values().Best_Costs(k) = SA::Empty_Cost;
  for (int k = 1; k <= 4; ++k) {
    RD::Atoms(1).Val(1) = 0.1f * static_cast<float>(k);
    SA::Store_Solution(1, 1, k, 1, a.Offset, a.Natm, 50.0f - static_cast<float>(k), 0);
  }
  EXPECT_EQ(SA::Best_Costs(1), 46.0f);
  EXPECT_EQ(SA::Best_Costs(2), 47.0f);
  EXPECT_EQ(SA::Best_Costs(3), 48.0f);
  EXPECT_FLOAT_EQ(D::SOLUC(1, 1), 0.4f);
  EXPECT_FLOAT_EQ(D::SOLUC(1, 3), 0.2f);
  RD::Atoms(1).Val(1) = 0.9f;
  SA::Load_Best_Solution(1, 1, a.Offset, a.Natm);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(1), 0.4f);
}

// A random start draws every parameter inside its limits from the module's source and sets it into the model.
TEST_F(Anglesite, RandomStartWithinLimits) {
  sa_values().Uniform_Source = fixed_stream(7);
  SA::Annealed_Phase a = prepared(0);
  for (int i = 1; i <= 11; ++i) {
    EXPECT_GE(a.State(i), 0.0f);
    EXPECT_LE(a.State(i), 1.0f);
  }
  EXPECT_EQ(RD::Atoms(1).Val(1), a.State(1));
  EXPECT_EQ(RD::Atoms(5).Val(2), a.State(10));
}

// A short run with a fixed stream: the logs' heads, every configuration of the .cfg within its limits, the kept
// costs ascending with the best first, the counter one per evaluation, and the best solution left in the model.
TEST_F(Anglesite, RunPropertiesWithAFixedStream) {
  RD::Run.NumTemps = 4;
  RD::Run.Nconfg = 5;
  RD::Run.NumThCyc = 1;
  sa_values().Uniform_Source = fixed_stream(11);
  SA::Simulated_Annealing(1, RD::Run.Nre);
  const Lines cfg = engine_test::file_lines("sa.cfg"), anl = engine_test::file_lines("sa.anl");
  ASSERT_GE(cfg.size(), 3u);
  EXPECT_EQ(cfg[0], "! Simulated Anneling Run from Vardex 2000");
  EXPECT_EQ(cfg[1], "! NT    Temp   R-optimum      X_Pb      Z_Pb       X_S       Z_S      X_O1      Z_O1      X_O2"
                    "      Z_O2      X_O3      Y_O3      Z_O3");
  EXPECT_EQ(anl[1], "! PbSO4 anglesite               ");
  EXPECT_EQ(anl[2].substr(0, 54), "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   ");
  EXPECT_EQ(cfg.size(), 2u + 4u * 5u);
  for (size_t r = 2; r < cfg.size(); ++r) {
    ASSERT_EQ(cfg[r].size(), 4u + 13u * 10u) << cfg[r];
    for (int i = 0; i < 11; ++i) {
      const double v = std::atof(cfg[r].substr(4 + 10 * (2 + i), 10).c_str());
      EXPECT_GE(v, 0.0) << cfg[r];
      EXPECT_LE(v, 1.0) << cfg[r];
    }
  }
  EXPECT_EQ(anl.size(), 3u + 4u);
  for (int k = 2; k <= 5; ++k) EXPECT_LE(SA::Best_Costs(k - 1), SA::Best_Costs(k)) << k;
  // The initial cost, one per trial move, the plot's at the end of each temperature (Ls2 4, the default), and the
  // final one.
  EXPECT_EQ(SA::Configuration_Counter, 1 + 4 * 5 * 11 + 4 + 1);
  const float best = SA::Best_Costs(1);
  EXPECT_LT(best, 120.0f);
  EXPECT_NEAR(SA::Final_Cost(1), best, 1.0e-3f * best);
}

// A centrosymmetric phase (Pnma: its reduced operators and Multiplicity_R 2) with fixed contributions read with the
// reflections (Irf -4): the search's F2 and the refinement's kernel give the same F2 for every reflection, so the
// annealing's chi-square is the refinement's one for the same model.
TEST(Annealing_Cost, AgreesWithTheRefinementForACentredPhaseWithFixedParts) {
  engine_test::Scratch_Folder folder("annealing_fixed_parts");
  SA::Reset_Annealing_Variables();
  std::string pcr = engine_test::read_text(Data_Dir + "anglesite_sa.pcr");
  pcr = engine_test::replaced(pcr, "   5   0   0 0.0 0.0 1.0   0   4   0", "   5   0   0 0.0 0.0 1.0   0  -4   0");
  engine_test::write_file("fx.pcr", pcr);
  // Fixed parts A = 1.5, B = 0 on every reflection (B vanishes in a centrosymmetric phase).
  std::string data = engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int");
  for (size_t at = data.find("  0.0000  0.0000  0.0000"); at != std::string::npos;
       at = data.find("  0.0000  0.0000  0.0000", at + 1))
    data.replace(at, 24, "  1.5000  0.0000  0.0000");
  engine_test::write_file("fx.int", data);
  ASSERT_EQ(engine_test::read_and_set_up_job("fx"), 0);
  ASSERT_EQ(RD::Phase(1).Cen, 2);
  ASSERT_EQ(RD::Phase(1).Multiplicity_R, 2.0f);
  for (int a = 1; a <= 5; ++a) {
    const Position& p = Truth.at(Labels[a - 1]);
    RD::Atoms(a).Val(1) = static_cast<float>(p.x);
    RD::Atoms(a).Val(2) = static_cast<float>(p.y);
    RD::Atoms(a).Val(3) = static_cast<float>(p.z);
  }
  RD::Run.InitConf = 1;
  RD::Run.Accept_Sign = -1;
  SA::Annealed_Phase a;
  SA::Prepare_Annealed_Phase(1, 1, RD::Run.Nre, a);
  float chi2 = 0.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, a.Obs_Sum, chi2);

  Vardex_Form_Factor::Start_Cycle(1);
  const RD::Phase_Record& ph = RD::Phase(1);
  const float scale = RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(1));
  double sum = 0.0;
  int differ = 0;
  for (int j = a.Last; j >= a.First; --j) {
    const vx::rt::V3<float> H = SA::detail::Scattering_Vector(1, 1, j);
    const float s2 = SA::detail::S_Squared(Vardex_Reflections::Metric_Matrix(1, 1), H);
    float f2 = 0.0f;
    Vardex_Nuclear_Structure_Factor::Strf_Nuclear(1, j, 1, ph.Nsym, ph.Nat, 0, ph.Cen, H, s2, f2);
    if (std::fabs(f2 - D::FF(j, 1)) > 1.0e-4f * std::max(1.0f, f2) && differ++ < 3)
      ADD_FAILURE() << "reflection " << j << ": refinement " << f2 << ", search " << D::FF(j, 1);
    const double r = static_cast<double>(D::FOBS(j, 1)) - static_cast<double>(scale * D::CORR(j, 1) * f2);
    const double sig = static_cast<double>(D::SIGM(j, 1));
    sum += r * r / (sig * sig);
  }
  const int dof = Vardex_Sxtal_Data::Set_Statistics(1, 1).Nobserv - 11;
  EXPECT_NEAR(static_cast<double>(chi2), sum / dof, 1.0e-3 * sum / dof);
  engine_test::close_job();
  RD::Run.Accept_Sign = 0;
}

// The cost of a phase given by symmetry modes (Jbt 6): the perovskite's intensities made the model's own cost
// nothing; an amplitude moved is seen at the next evaluation (the mode tables are made again for each one), and put
// back it gives the same cost bit for bit.
TEST(Annealing_Cost, ModePhaseSeesItsAmplitudes) {
  engine_test::Scratch_Folder folder("annealing_modes");
  SA::Reset_Annealing_Variables();
  engine_test::write_file("md.pcr", engine_test::read_text(Data_Dir + "perovskite_modes_sa.pcr"));
  engine_test::write_file("md.int", engine_test::read_text(Data_Dir + "sxtal/perovskite_modes_placeholder.int"));
  ASSERT_EQ(engine_test::read_and_set_up_job("md"), 0) << engine_test::read_text("reader.txt");
  ASSERT_EQ(RD::Phase(1).Jbt, 6);
  RD::Run.InitConf = 1;
  SA::Annealed_Phase a;
  SA::Prepare_Annealed_Phase(1, 1, RD::Run.Nre, a);
  ASSERT_EQ(a.Last - a.First + 1, 39);
  EXPECT_FLOAT_EQ(a.State(1), 0.2f);
  EXPECT_FLOAT_EQ(a.State(2), 0.15f);
  float c = -1.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, a.Obs_Sum, c);
  const float scale = RD::Phase_Pattern(1, 1).Val(RD::slot::Sc(1));
  for (int j = a.First; j <= a.Last; ++j) D::FOBS(j, 1) = scale * D::CORR(j, 1) * D::FF(j, 1);
  const float w = SA::detail::Observed_Sum(1, 1, a.First, a.Last, false);
  ASSERT_GT(w, 0.0f);
  float at_model = -1.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, w, at_model);
  EXPECT_LT(at_model, 1.0e-3f);
  const float amplitude = RD::Phase_Pattern(1, 1).Val(97 + 1);
  RD::Phase_Pattern(1, 1).Val(97 + 1) = amplitude + 0.1f;
  float moved = -1.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, w, moved);
  EXPECT_GT(moved, 1.0f);
  RD::Phase_Pattern(1, 1).Val(97 + 1) = amplitude;
  float back = -1.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, w, back);
  EXPECT_EQ(back, at_model);
  engine_test::close_job();
}

// The whole job from random starts with fixed seeds: the best configuration is the true structure (each atom within
// 0.02 of an image of a true atom of its element, under the group's operators, for one of the origins of P n m a),
// with RF2 below 2 %, and its control file refines to the structure. Atoms of one element may trade places: the
// structure is the same.
bool near_structure(const Lines& pcr, double tolerance = 0.02) {
  std::map<std::string, Position> found;
  for (const std::string& l : pcr) {
    std::istringstream in(l);
    std::string label, type;
    Position p{};
    if (in >> label >> type >> p.x >> p.y >> p.z && Truth.count(label) != 0) found[label] = p;
  }
  auto element = [](const std::string& label) { return label.substr(0, 1) == "O" ? std::string("O") : label; };
  std::vector<annealing_test::Site> sites, truth;
  for (const auto& [label, f] : found) sites.push_back({element(label), f.x, f.y, f.z});
  for (const auto& [label, t] : Truth) truth.push_back({element(label), t.x, t.y, t.z});
  return annealing_test::pnma_sites_match(sites, truth, tolerance);
}

// One seed's whole job in a folder of its own. True when its best configuration is the structure with RF2 below 2 %;
// then its fragments hold it too, and (refine) its rewritten control file, refined as an integrated-intensity job
// (Cry 1), gives the structure itself: within 0.001, about one and a half of the refinement's standard deviations
// (0.0006 to 0.0007 for Pb with these sigmas).
bool anglesite_from_seed(int seed, bool refine) {
  SCOPED_TRACE(seed);
  engine_test::Scratch_Folder folder("annealing_run_" + std::to_string(seed));
  std::string text = engine_test::read_text(Data_Dir + "anglesite_sa.pcr");
  text = engine_test::replaced(text, "            4\n", vx::rt::sformat("(i13)", seed) + "\n");
  engine_test::write_file("sa.pcr", text);
  engine_test::write_file("sa.int", engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int"));
  const engine_test::Main_Result r = engine_test::run_main_program({"sa"});
  EXPECT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  if (r.code != 0) return false;
  for (const std::string& l : r.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  const Lines pcr = engine_test::file_lines("sa.pcr");
  if (!(SA::Final_Cost(1) < 2.0f) || !near_structure(pcr)) return false;
  // One fragment per kept solution, each with the solution's atoms; the best one is the control file's.
  for (int k = 1; k <= 5; ++k) EXPECT_TRUE(std::filesystem::exists("sa.so" + std::to_string(k))) << k;
  EXPECT_FALSE(std::filesystem::exists("sa.so6"));
  const Lines so1 = engine_test::file_lines("sa.so1");
  EXPECT_GE(so1.size(), 3u);
  if (so1.size() < 3) return true;
  EXPECT_EQ(so1[1].substr(0, 51), "!  Data for PHASE number:   1  ==> Current R_Bragg:");
  EXPECT_TRUE(near_structure(so1));
  EXPECT_NE(std::find(so1.begin(), so1.end(), std::string(13, ' ') + "    11.00     0.00    21.00     0.00     0.00"), so1.end());
  if (!refine) return true;
  std::string refined = engine_test::read_text("sa.pcr");
  refined = engine_test::replaced(refined, "   1   0   0  11   3   0   0\n", "   1   0   0  11   1   0   0\n");
  refined = engine_test::replaced(refined, "\n  1  0.10  1.00", "\n  30  0.10  1.00");
  engine_test::write_file("sa.pcr", refined);
  const engine_test::Main_Result cycles = engine_test::run_main_program({"sa"});
  EXPECT_EQ(cycles.code, 0) << (cycles.console.empty() ? std::string() : cycles.console.back());
  EXPECT_TRUE(near_structure(engine_test::file_lines("sa.pcr"), 1.0e-3));
  return true;
}

// Seeds first..last of the fixed run 1..30, of which a fifth must reach the structure in each half: each half is a
// test of its own (ctest runs them side by side) and must bring 3 of its 15. With this job's schedule a random start
// reaches it about four times in ten (13 of the 30 seeds on two roundings of the same sources: which seeds do is the
// rounding's, since a search's path parts at the first bit that differs), so that a share of a fifth holds on any
// rounding with a chance of failing of about 1 in 60, while a search that no longer finds the structure brings none.
// The seeds that reached it are named in the test's output.
void expect_share_of_seeds(int first, int last) {
  std::vector<int> found;
  for (int seed = first; seed <= last; ++seed)
    if (anglesite_from_seed(seed, first == 1 && found.empty())) found.push_back(seed);
  std::string names;
  for (int seed : found) names.append(" ").append(std::to_string(seed));
  ::testing::Test::RecordProperty("seeds_reaching_the_structure", names);
  std::printf("Seeds %d to %d reaching the structure:%s\n", first, last, names.c_str());
  EXPECT_GE(found.size(), 3u) << "seeds" << names;
}

TEST(Annealing_Run, FindsAnglesiteFromRandomStarts) { expect_share_of_seeds(1, 15); }

TEST(Annealing_Run, FindsAnglesiteFromRandomStartsSeedsSixteenToThirty) { expect_share_of_seeds(16, 30); }

// A magnetic phase (MnF2, Jbt -10: the moment as modulus and angles) annealed from random angles against the
// generator's intensities: the moment ends along the c axis (within 1 degree, either sense), and the control file is
// rewritten with it.
TEST(Annealing_Run, MnF2MomentFromRandomAngles) {
  engine_test::Scratch_Folder folder("annealing_run_mnf2");
  const engine_test::Main_Result r =
      annealing_test::run_search_job("mn", engine_test::read_text(Data_Dir + "mnf2_sx_sa.pcr"), "sxtal/mnf2_n.int");
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  for (const std::string& l : r.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  EXPECT_LT(SA::Final_Cost(1), 1.0f);
  const Lines pcr = engine_test::file_lines("mn.pcr");
  const auto mn = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.rfind("Mn ", 0) == 0; });
  ASSERT_TRUE(mn != pcr.end() && mn + 2 < pcr.end());
  std::istringstream in(*(mn + 2));
  double m = 0.0, phi = 0.0, theta = -1.0;
  in >> m >> phi >> theta;
  EXPECT_FLOAT_EQ(static_cast<float>(m), 4.6f);
  EXPECT_LT(std::min(std::fabs(theta), std::fabs(180.0 - theta)), 1.0) << *(mn + 2);
  // The best configuration's fragment: the time-reversal line of the magnetic symmetry, the atoms with their moment
  // values and code words.
  const Lines so1 = engine_test::file_lines("mn.so1");
  EXPECT_TRUE(std::find(so1.begin(), so1.end(), "  1 -1  1 -1  1 -1  1 -1  1") != so1.end());
  const auto at = std::find_if(so1.begin(), so1.end(), [](const std::string& l) { return l.rfind("Mn ", 0) == 0; });
  ASSERT_TRUE(at != so1.end() && at + 3 < so1.end());
  std::istringstream moment(*(at + 2));
  double fm = 0.0, fphi = 0.0, ftheta = 0.0;
  moment >> fm >> fphi >> ftheta;
  EXPECT_EQ(fm, m);
  EXPECT_EQ(fphi, phi);
  EXPECT_EQ(ftheta, theta);
  EXPECT_NE((at + 2)->find(" <-MagPar"), std::string::npos) << *(at + 2);
  EXPECT_EQ(*(at + 3), "      0.00     11.00     21.00      0.00      0.00      0.00      0.00");
}

// A phase of displacive and magnetic modes (MnF2, Jbt -6) annealed from a start far off (moment amplitude 1, F mode
// 0.3) against the generator's nuclear and magnetic intensities: the best configuration is the generator's structure
// (4.60 muB along c, F at x = 0.305, the mode's zero), at a cost far below the start's, and the rewritten control file
// holds it. The moment is found only when the cost takes the magnetic part of each intensity.
TEST(Annealing_Run, MnF2ModeAmplitudesFromAStartFarOff) {
  engine_test::Scratch_Folder folder("annealing_run_mnf2_modes");
  const engine_test::Main_Result r =
      annealing_test::run_search_job("mo", engine_test::read_text(Data_Dir + "mnf2_modes_sa.pcr"), "sxtal/mnf2_n.int");
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_EQ(r.console.empty() ? std::string() : vx::rt::trim(r.console.back()), " => END");
  const Lines out = engine_test::file_lines("mo.out");
  const std::vector<double> start = annealing_test::numbers_after(out, " => Initial configuration cost:", ":", 1);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_GT(start[0], 10.0);
  EXPECT_LT(SA::Final_Cost(1), 0.5f);
  const Lines pcr = engine_test::file_lines("mo.pcr");
  const std::vector<double> moment = annealing_test::numbers_after(pcr, "      MA1_mGM1+", "MA1_mGM1+", 2);
  const std::vector<double> shift = annealing_test::numbers_after(pcr, "      A1_GM1+", "A1_GM1+", 2);
  ASSERT_EQ(moment.size(), 2u);
  ASSERT_EQ(shift.size(), 2u);
  EXPECT_NEAR(moment[0], 4.60, 0.1);
  EXPECT_EQ(moment[1], 11.0);
  EXPECT_NEAR(shift[0], 0.0, 0.05);
  EXPECT_EQ(shift[1], 21.0);
}

// A purely magnetic phase (Jbt -1: Mn alone, operators with their magnetic matrices) annealed from random angles
// against the magnetic intensities alone: the moment ends along c, and the control file is rewritten with it.
TEST(Annealing_Run, PurelyMagneticMnF2FromRandomAngles) {
  engine_test::Scratch_Folder folder("annealing_run_mnf2_magnetic");
  const engine_test::Main_Result r =
      annealing_test::run_search_job("mm", engine_test::read_text(Data_Dir + "mnf2_m_sa.pcr"), "sxtal/mnf2_m.int");
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_LT(SA::Final_Cost(1), 1.0f);
  const Lines pcr = engine_test::file_lines("mm.pcr");
  const auto mn = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.rfind("Mn ", 0) == 0; });
  ASSERT_TRUE(mn != pcr.end());
  const std::vector<double> found = annealing_test::numbers_after(pcr, "Mn ", "0.12500", 3);
  EXPECT_FLOAT_EQ(static_cast<float>(found[0]), 4.6f) << *mn;
  EXPECT_LT(std::min(std::fabs(found[2]), std::fabs(180.0 - found[2])), 1.0) << *mn;

  // The best configuration's fragment: the atom block gives the moment with its code words.
  const Lines run_so1 = engine_test::file_lines("mm.so1");
  const auto at =
      std::find_if(run_so1.begin(), run_so1.end(), [](const std::string& l) { return l.rfind("Mn ", 0) == 0; });
  ASSERT_TRUE(at != run_so1.end() && at + 3 < run_so1.end());
  EXPECT_EQ(*(at - 2), "!Atom   Typ  Mag Vek    X      Y      Z       Biso   Occ      Rm      Rphi  Rtheta");
  const std::string moment = vx::rt::trim(*mn);
  EXPECT_EQ(at->substr(at->size() - 24), moment.substr(moment.size() - 24)) << "the control file holds solution 1";
  EXPECT_EQ(at->substr(0, 57), "Mn     MMN2  1  0 0.00000 0.00000 0.00000 0.30000 0.12500");
  EXPECT_EQ(*(at + 1), "                      0.00    0.00    0.00    0.00    0.00    0.00   11.00   21.00");
  EXPECT_EQ(*(at + 2), "     0.000   0.000   0.000   0.000   0.000   0.000 0.00000");
  // The MAGDOM lines (in any letter case) carry the domains' current values.
  RD::Magnetic_Domain_Set& set = RD::Run.Domain_Sets(RD::Phase(1).Domain_Set);
  set.Population(1, 2) = 0.25f;
  set.Code(1, 2) = -31.0f;
  // As operators written out (Isy 1), each is followed by its magnetic matrix.
  RD::Phase(1).Isy = 1;
  SA::Write_Best_Configuration_Files(1);
  const Lines so1 = engine_test::file_lines("mm.so1");
  const auto cmd = std::find(so1.begin(), so1.end(), "COMMANDS");
  ASSERT_TRUE(cmd != so1.end() && cmd + 3 < so1.end());
  EXPECT_EQ(vx::rt::trim(*(cmd + 1)), "MAGDOM  u,v,w,0 :   0.50000    0.00");
  EXPECT_EQ(vx::rt::trim(*(cmd + 2)), "magdom  -v,u,w,0 :   0.25000  -31.00");
  EXPECT_EQ(*(cmd + 3), "END COMMANDS");
  const Lines ops = {"!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph",
                     "   0  -1   0    0.500000   1   0   0    0.500000   0   0   1    0.500000",
                     "   0   1   0  -1   0   0   0   0  -1    0.000000"};
  const auto head = std::find(so1.begin(), so1.end(), ops[0]);
  ASSERT_TRUE(head != so1.end() && head + 4 < so1.end());
  EXPECT_EQ(*(head + 3), ops[1]);
  EXPECT_EQ(*(head + 4), ops[2]);
}

// A phase of the user magnetic kernel (Jbt 5: a conical Fe3+ structure, k = (0 0 0.3)) annealed from random starts:
// the moment and the cone's half-angle come back to the generator's 3.0 muB and 40 degrees.
TEST(Annealing_Run, UserConeFromRandomStarts) {
  engine_test::Scratch_Folder folder("annealing_run_cone");
  SA::Reset_Annealing_Variables();
  // With its frames (Ls2 6).
  engine_test::write_file("cc.pcr", engine_test::replaced(engine_test::read_text(Data_Dir + "cone_sx_sa.pcr"),
                                                          "   0   0   1   0   1   0   0   0   0   0   0   0   0   0",
                                                          "   0   0   1   0   1   0   6   0   0   0   0   0   0   0"));
  engine_test::write_file("cc.int", engine_test::read_text(Data_Dir + "sxtal/cone_n.int"));
  const engine_test::Main_Result r = engine_test::run_main_program({"cc"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  EXPECT_LT(SA::Final_Cost(1), 1.0f);
  const Lines pcr = engine_test::file_lines("cc.pcr");
  const auto fe = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.rfind("Fe     MFE3", 0) == 0; });
  ASSERT_TRUE(fe != pcr.end());
  std::istringstream in(fe->substr(fe->find("1.00000") + 7));
  double mom = 0.0, phic = 0.0;
  in >> mom >> phic;
  EXPECT_NEAR(mom, 3.0, 0.02) << *fe;
  EXPECT_NEAR(phic, 40.0, 0.5) << *fe;
  // The last frame: the rotating part of the moment, of modulus Mom sin(Phic) (about 1.93 muB), real and imaginary
  // parts at right angles.
  const Lines snl = engine_test::file_lines("cc.snl");
  ASSERT_FALSE(snl.empty());
  const std::string& sk = snl.back();
  ASSERT_EQ(sk.rfind("Sk_j ", 0), 0u) << sk;
  float re = 0.0f, im = 0.0f;
  for (int c = 0; c < 3; ++c) {
    re += std::pow(std::stof(sk.substr(static_cast<size_t>(10 + 12 * c), 12)), 2.0f);
    im += std::pow(std::stof(sk.substr(static_cast<size_t>(46 + 12 * c), 12)), 2.0f);
  }
  EXPECT_NEAR(std::sqrt(re), 3.0 * std::sin(40.0 * M_PI / 180.0), 0.01) << sk;
  EXPECT_NEAR(std::sqrt(im), std::sqrt(re), 1.0e-4) << sk;
}

}  // namespace
