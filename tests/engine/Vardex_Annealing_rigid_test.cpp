// The searches on a rigid-body phase: anglesite with the sulfate as one group (option 1) against the cctbx neutron
// set. The group's parameters are annealed as the slots of its first atom, with the angle limits in radians; the
// kernel builds the group atoms again for every configuration; the fragments of the kept solutions carry the
// group block and the lines of free atoms with form factors and harmonic sets; the search finds the structure from a
// random start, and (the sulfate kept on its mirror and turned about b) from 8 of 10 fixed random starts, whose
// rewritten control file refines to the structure; a refinement writes the group atoms its refined group gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "annealing/Vardex_Annealing.hpp"
#include "annealing_test_support.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_main_support.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data_test_access.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "test_access.hpp"

namespace {

namespace SA = Vardex_Annealing;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Data_Dir;
using Lines = std::vector<std::string>;

constexpr double Rad = 0.017453292519943295;

struct Position {
  double x, y, z;
};

// Every atom line of a control file or fragment ("label type x y z ...") within the tolerance of a true atom of its
// element, under the operators of P n m a and one of its origins; each true atom taken once.
bool near_structure(const Lines& pcr, double tolerance = 0.02) {
  std::vector<annealing_test::Site> found;
  for (const std::string& l : pcr) {
    std::istringstream in(l);
    std::string label, type;
    Position p{};
    if (l.empty() || l[0] == '!' || !(in >> label >> type >> p.x >> p.y >> p.z)) continue;
    if (type == "PB" || type == "S" || type == "O") found.push_back({type, p.x, p.y, p.z});
  }
  return annealing_test::pnma_sites_match(found, annealing_test::anglesite_sites(), tolerance);
}

// The cost over all reflections of the job read and set up last, from its control file's values; the job is closed
// after.
float cost_of_the_set_up_job() {
  RD::Run.InitConf = 1;
  SA::Annealed_Phase a;
  SA::Prepare_Annealed_Phase(1, 1, RD::Run.Nre, a);
  ++annealing_test::sa_values().Configuration_Counter;
  float c = -1.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.First, a.Obs_Sum, c);
  engine_test::close_job();
  return c;
}

// One evaluation as the driver makes it: the counter first.
float evaluate(const SA::Annealed_Phase& a) {
  ++annealing_test::sa_values().Configuration_Counter;
  float c = -1.0f;
  SA::Simann_Cost(1, 1, a.Offset, a.Last, a.Used_First, a.Obs_Sum, c);
  return c;
}

// The atoms of a job's control file as its atom lines give them, and as its group parameters build them (the file
// read and set up again, the groups placed), in the order of the file.
struct Written_And_Built {
  std::vector<annealing_test::Site> written, built;
};
Written_And_Built written_and_built(const std::string& code) {
  Written_And_Built w;
  for (const std::string& l : engine_test::file_lines(code + ".pcr")) {
    std::istringstream in(l);
    std::string label, type;
    Position p{};
    if (l.empty() || l[0] == '!' || !(in >> label >> type >> p.x >> p.y >> p.z)) continue;
    if (type == "PB" || type == "S" || type == "O") w.written.push_back({type, p.x, p.y, p.z});
  }
  EXPECT_EQ(engine_test::read_and_set_up_job(code), 0);
  Vardex_Rigid_Body::Set_Rigid_Body_Groups_Fast(1, RD::Phase(1).Nat, RD::Atom_Offset(1));
  for (int r = 1; r <= RD::Phase(1).Nat; ++r) {
    const RD::Control_Atom_Record& a = RD::Atoms(RD::Atom_Offset(1) + r);
    w.built.push_back({std::string(a.Typ.trimmed()), a.Val(1), a.Val(2), a.Val(3)});
  }
  engine_test::close_job();
  return w;
}

// Each written atom where the group puts it, to the five decimals of the file.
void expect_written_as_built(const Written_And_Built& w) {
  ASSERT_EQ(w.written.size(), w.built.size());
  for (size_t i = 0; i < w.built.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(w.written[i].element, w.built[i].element);
    EXPECT_NEAR(w.written[i].x, w.built[i].x, 1.5e-5);
    EXPECT_NEAR(w.written[i].y, w.built[i].y, 1.5e-5);
    EXPECT_NEAR(w.written[i].z, w.built[i].z, 1.5e-5);
  }
}

// Atom 2 (S1) is the group's first atom: origin X0, Z0 in slots 12 and 14, THETA, PHI in 7 and 8, CHI in 15.
class Anglesite_Rigid : public annealing_test::Search_Job_Test {
 protected:
  Anglesite_Rigid() : Search_Job_Test("annealing_rigid_", "rb", "anglesite_rb_sa.pcr", "sxtal/anglesite_n_sa.int") {}
  static void put_truth() {
    RD::Atoms(1).Val(1) = 0.1879f;
    RD::Atoms(1).Val(3) = 0.1670f;
    RD::Control_Atom_Record& s = RD::Atoms(2);
    s.Val(12) = 0.0633f;
    s.Val(14) = 0.6842f;
    s.Val(7) = static_cast<float>(50.0 * Rad);
    s.Val(8) = static_cast<float>(20.0 * Rad);
    s.Val(15) = static_cast<float>(-35.0 * Rad);
  }
  // The 64 values of every atom, to compare bit for bit.
  static std::vector<float> model() {
    std::vector<float> v;
    for (int a = 1; a <= 5; ++a)
      for (int s = 1; s <= 64; ++s) v.push_back(RD::Atoms(a).Val(s));
    return v;
  }
};

// The set-up: the group's parameters are slots of its first atom, mapped and linked like any atom slot; the limits
// and steps of the three angles (recognised by their names) are radians, the others as given, and the listing says so.
TEST_F(Anglesite_Rigid, GroupParametersAreSlotsOfTheFirstAtom) {
  const int want[8] = {0, 65 + 1, 65 + 3, 130 + 12, 130 + 14, 130 + 7, 130 + 8, 130 + 15};
  vx::rt::Vec<int> counts, atoms, phases;
  counts.allocate(7);
  atoms.allocate(20);
  phases.allocate(20);
  ASSERT_TRUE(SA::Map_Parameter_Slots(1, 1, 5, 0, 7, counts, atoms, phases));
  SA::Annealed_Phase a = prepared();
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(counts(i), 1) << i;
    EXPECT_EQ(atoms(i), want[i]) << i;
    EXPECT_EQ(a.Links.Count(i), 1) << i;
    EXPECT_EQ(a.Links.Atom(i), want[i]) << i;
  }
  struct Limit {
    float low, high, step;
    bool radians;
  };
  const Limit limits[8] = {{},
                           {0.0f, 1.0f, 0.1f, false},
                           {0.0f, 1.0f, 0.1f, false},
                           {0.0f, 1.0f, 0.1f, false},
                           {0.0f, 1.0f, 0.1f, false},
                           {0.0f, static_cast<float>(180.0 * Rad), static_cast<float>(10.0 * Rad), true},
                           {0.0f, static_cast<float>(360.0 * Rad), static_cast<float>(10.0 * Rad), true},
                           {0.0f, static_cast<float>(360.0 * Rad), static_cast<float>(10.0 * Rad), true}};
  for (int i = 1; i <= 7; ++i) {
    EXPECT_FLOAT_EQ(D::VLIM1(i), limits[i].low) << i;
    EXPECT_FLOAT_EQ(D::VLIM2(i), limits[i].high) << i;
    EXPECT_FLOAT_EQ(RD::Run.Limit_Lines(i).Step, limits[i].step) << i;
    EXPECT_EQ(RD::Run.Limit_Lines(i).In_Radians, limits[i].radians) << i;
  }
  // The start values are the file's, the angles in radians as the groups take them.
  EXPECT_FLOAT_EQ(a.State(5), static_cast<float>(90.0 * Rad));
  const Lines out = engine_test::file_lines("rb.out");
  EXPECT_EQ(std::count(out.begin(), out.end(),
                       std::string(15, ' ') + "WARNING! (Angular parameters changed internally to radians: "),
            3);
  EXPECT_NE(std::find(out.begin(), out.end(),
                      std::string(15, ' ') + "Limits and step for Simulated Annealing: ThRGB_S1    0.0000    3.1416    0.1745"),
            out.end());
}

// The true structure costs nothing. A shifted group parameter moves the oxygens at the next evaluation and raises
// the cost; the undo puts the parameters back bit for bit, and the next evaluation (or the cycle's scene) builds the
// group from them again.
TEST_F(Anglesite_Rigid, ShiftedGroupParameterIsSeenByTheNextCost) {
  put_truth();
  SA::Annealed_Phase a = prepared();
  const float c0 = evaluate(a);
  EXPECT_LT(c0, 0.01f);
  const std::vector<float> before = model();
  for (int i : {3, 5, 7}) {
    SCOPED_TRACE(i);
    int position = 7;
    float shift = 0.05f;
    bool halved = false;
    SA::Shift_Undo undo;
    SA::Apply_Parameter_Shift(1, 1, i, position, a.Links.Count(i), a.Links, shift, halved, &undo);
    const float c1 = evaluate(a);
    EXPECT_GT(c1, c0 + 1.0f);
    EXPECT_NE(RD::Atoms(3).Val(1), before[2 * 64]);  // the first oxygen moved with the group
    SA::Undo_Parameter_Shift(undo);
    {
      // The group atoms are still those of the rejected move; the cycle's scene shows the accepted ones.
      EXPECT_NE(model(), before);
      const int ls2 = RD::Pattern(1).Ls2;
      RD::Pattern(1).Ls2 = 5;
      SA::detail::Cycle_Scene(1, 1, 0, true);
      RD::Pattern(1).Ls2 = ls2;
      EXPECT_EQ(model(), before);
      EXPECT_TRUE(std::filesystem::exists("simann.svz"));
    }
    EXPECT_EQ(evaluate(a), c0);
    EXPECT_EQ(model(), before);
  }
}

// The fragment of a kept solution: the group block with every code 0.00, the group's angles in degrees, the group
// atoms built from that solution; it reads back in place of the phase's atoms. A group whose KIND is outside 0 to 3
// (with DEG 1) gets no lines for its first atom and only the first line for a further member.
TEST_F(Anglesite_Rigid, FragmentCarriesTheGroupBlock) {
  put_truth();
  SA::Annealed_Phase a = prepared();
  RD::Run.Nsolu = 1;
  const float c = evaluate(a);
  SA::Store_Solution(1, 1, 1, 1, a.Offset, a.Natm, c, 0);
  RD::Atoms(2).Val(7) = 1.0f;  // the model moves on: the fragment is the stored solution's
  SA::Write_Best_Configuration_Files(1);
  const Lines so = engine_test::file_lines("rb.so1");
  const Lines want = {
      "!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc",
      "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND",
      "Pb     PB      0.18790  0.25000  0.16700  1.20000  0.50000                      0  0  0  0  ",
      "                  0.00     0.00     0.00     0.00     0.00",
      "S1     S       0.06330  0.25000  0.68420  0.60000  0.50000  1.00000   50.000   20.000  0  ",
      "                  0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
      "      0.00000    0.000    0.000  0.06330  0.25000  0.68420  -35.000    0.000     1     0",
      "         0.00     0.00     0.00     0.00     0.00     0.00     0.00"};
  const auto at = std::find(so.begin(), so.end(), want[0]);
  ASSERT_NE(at, so.end());
  ASSERT_GE(so.end() - at, 8 + 12);
  EXPECT_EQ(Lines(at, at + 8), want);
  EXPECT_EQ(at[9], "                  0.00     0.00     0.00     0.00     0.00");
  EXPECT_EQ(at[10], "      1.45582  157.637  160.542");
  EXPECT_TRUE(near_structure(Lines(at, so.end()), 2.0e-4)) << at[8] << "\n" << at[12] << "\n" << at[16];

  // The fragment in place of the atoms of the control file reads back as the solution (a job that varies
  // nothing: the fragment's codes are all 0).
  Lines pcr = engine_test::file_lines("rb.pcr");
  pcr.erase(std::find(pcr.begin(), pcr.end(), "! Limits for selected parameters (+ steps & BoundCond for SA):"), pcr.end());
  for (std::string& l : pcr) {
    if (l == "   1   0   1   0   0   0   0   0   0   0   0   0   0   7   3   0   0   0   0")
      l = "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0";
    if (l == "    7    !Number of refined parameters") l = "    0    !Number of refined parameters";
  }
  const std::string text = annealing_test::with_fragment_atoms(pcr, Lines(at, so.end()), want[0]);
  ASSERT_FALSE(text.empty());
  engine_test::close_job();
  engine_test::write_file("again.pcr", text);
  engine_test::write_file("again.int", engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int"));
  ASSERT_EQ(engine_test::read_and_set_up_job("again"), 0);
  EXPECT_NEAR(RD::Atoms(2).Val(7), 50.0 * Rad, 1.0e-5);
  EXPECT_NEAR(RD::Atoms(2).Val(15), -35.0 * Rad, 1.0e-5);
  EXPECT_LT(evaluate(prepared()), 0.01f);

  // KIND 7 with DEG 1.
  for (int r = 2; r <= 5; ++r) RD::Atoms(r).Mag = 7;
  RD::Run.Nsolu = 1;
  annealing_test::sa_values().Best_Costs(1) = 1.0f;
  SA::Write_Best_Configuration_Files(1);
  const Lines odd = engine_test::file_lines("again.so1");
  const auto head = std::find(odd.begin(), odd.end(), want[0]);
  ASSERT_GE(odd.end() - head, 7);
  EXPECT_EQ(head[4].substr(0, 6), "S2    ");
  EXPECT_EQ(head[5].substr(0, 6), "S3    ");
  EXPECT_EQ(head[6].substr(0, 6), "S4    ");
  EXPECT_EQ(odd.end() - head, 7);
}

// The sulfate kept on the mirror y = 1/4 (anglesite_rb_mirror_sa.pcr): THETA and PHI stay at 90, which puts the
// group's z axis along b, and only CHI is searched. The true origin with CHI 64.848 gives the structure; at any CHI,
// S and the two oxygens of internal theta 90 stay on the mirror, the third keeps its height above it, and every S-O
// length holds.
class Anglesite_Rigid_Mirror : public annealing_test::Search_Job_Test {
 protected:
  Anglesite_Rigid_Mirror()
      : Search_Job_Test("annealing_rigid_mirror_", "rbm", "anglesite_rb_mirror_sa.pcr", "sxtal/anglesite_n_sa.int") {}
};

TEST_F(Anglesite_Rigid_Mirror, ChiTurnsTheSulfateAboutB) {
  RD::Atoms(1).Val(1) = 0.1879f;
  RD::Atoms(1).Val(3) = 0.1670f;
  RD::Atoms(2).Val(12) = 0.0633f;
  RD::Atoms(2).Val(14) = 0.6842f;
  RD::Atoms(2).Val(15) = static_cast<float>(64.848 * Rad);
  SA::Annealed_Phase a = prepared();
  // Five parameters, CHI the only angle (slot 15 of the group's first atom, its limits in radians).
  EXPECT_EQ(a.Links.Atom(5), 130 + 15);
  EXPECT_FLOAT_EQ(D::VLIM2(5), static_cast<float>(360.0 * Rad));
  EXPECT_FALSE(RD::Run.Limit_Lines(3).In_Radians);
  const float c0 = evaluate(a);
  EXPECT_LT(c0, 0.01f);
  std::vector<annealing_test::Site> sites;
  const char* element[6] = {"", "PB", "S", "O", "O", "O"};
  for (int i = 1; i <= 5; ++i)
    sites.push_back({element[i], RD::Atoms(i).Val(1), RD::Atoms(i).Val(2), RD::Atoms(i).Val(3)});
  EXPECT_TRUE(annealing_test::pnma_sites_match(sites, annealing_test::anglesite_sites(), 2.0e-4));

  const double cell[3] = {8.48, 5.40, 6.96};
  auto length = [&](int o) {
    double s = 0.0;
    for (int k = 1; k <= 3; ++k) {
      const double d = static_cast<double>(RD::Atoms(o).Val(k) - RD::Atoms(2).Val(k)) * cell[k - 1];
      s += d * d;
    }
    return std::sqrt(s);
  };
  const double lengths[3] = {length(3), length(4), length(5)};
  for (double chi : {0.0, 100.0, 200.0, 300.0}) {
    SCOPED_TRACE(chi);
    RD::Atoms(2).Val(15) = static_cast<float>(chi * Rad);
    EXPECT_GT(evaluate(a), c0 + 1.0f);
    for (int i = 2; i <= 4; ++i) EXPECT_NEAR(RD::Atoms(i).Val(2), 0.25, 1.0e-6) << i;
    EXPECT_NEAR(RD::Atoms(5).Val(2), 0.0272, 1.0e-5);
    for (int o = 3; o <= 5; ++o) EXPECT_NEAR(length(o), lengths[o - 3], 1.0e-4) << o;
  }
}

}  // namespace

// The whole job from a random start: the best configuration is the structure (Pb, S and the oxygens, which the group
// carries, each within 0.02 of a true atom) with RF2 below 2 %, the fragments hold it, and the rewritten control
// file reads again with the group angles and their limits in degrees, and costs as little.
TEST(Annealing_Run, FindsAnglesiteWithTheSulfateAsOneRigidBody) {
  engine_test::Scratch_Folder folder("annealing_run_rigid");
  const engine_test::Main_Result r = annealing_test::run_search_job(
      "rb", engine_test::read_text(Data_Dir + "anglesite_rb_sa.pcr"), "sxtal/anglesite_n_sa.int");
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  for (const std::string& l : r.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  EXPECT_LT(SA::Final_Cost(1), 2.0f);
  const Lines pcr = engine_test::file_lines("rb.pcr");
  EXPECT_TRUE(near_structure(pcr)) << [&] {
    std::string atoms;
    for (const std::string& l : pcr)
      if (l.rfind("Pb ", 0) == 0 || (l.size() > 1 && l[0] == 'S' && l[1] >= '1' && l[1] <= '4')) atoms += l + "\n";
    return atoms;
  }();
  EXPECT_TRUE(near_structure(engine_test::file_lines("rb.so1")));
  EXPECT_NE(std::find_if(pcr.begin(), pcr.end(),
                         [](const std::string& l) { return l.rfind("   5      0.0000    180.0000", 0) == 0; }),
            pcr.end());
  ASSERT_EQ(engine_test::read_and_set_up_job("rb"), 0);
  EXPECT_FLOAT_EQ(D::VLIM2(5), static_cast<float>(180.0 * Rad));
  EXPECT_LT(cost_of_the_set_up_job(), 2.0f);
  SA::Reset_Annealing_Variables();
}

namespace {

// One seed's whole job with the sulfate kept on the mirror (CHI alone turns it about b), in a folder of its own. True
// when its best configuration is the structure with RF2 below 2 %; then (full) its fragment holds it too, the group's
// line keeps THETA and PHI at 90, the rewritten control file reads again with CHI's limits in degrees and costs as
// little, and it refines to the structure.
bool mirror_job_from_seed(int seed, bool full) {
  SCOPED_TRACE(seed);
  engine_test::Scratch_Folder folder("annealing_run_rigid_mirror_" + std::to_string(seed));
  const engine_test::Main_Result r = annealing_test::run_search_job(
      "rb",
      engine_test::replaced(engine_test::read_text(Data_Dir + "anglesite_rb_mirror_sa.pcr"), "            1\n",
                            vx::rt::sformat("(i13)", seed) + "\n"),
      "sxtal/anglesite_n_sa.int");
  EXPECT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  if (r.code != 0) return false;
  for (const std::string& l : r.console) EXPECT_EQ(l.find("not replaced"), std::string::npos) << l;
  const Lines pcr = engine_test::file_lines("rb.pcr");
  const bool found = SA::Final_Cost(1) < 2.0f && near_structure(pcr);
  if (found && full) {
    EXPECT_TRUE(near_structure(engine_test::file_lines("rb.so1")));
    const auto s1 = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.rfind("S1 ", 0) == 0; });
    EXPECT_TRUE(s1 != pcr.end() && s1->find("  1.00000   90.000   90.000  0") != std::string::npos);
    EXPECT_NE(std::find_if(pcr.begin(), pcr.end(),
                           [](const std::string& l) { return l.rfind("   5      0.0000    360.0000", 0) == 0; }),
              pcr.end());
    EXPECT_EQ(engine_test::read_and_set_up_job("rb"), 0);
    EXPECT_FLOAT_EQ(D::VLIM2(5), static_cast<float>(360.0 * Rad));
    EXPECT_LT(cost_of_the_set_up_job(), 2.0f);
    // Refined as an integrated-intensity job (Cry 1), the rewritten file gives the structure itself: Pb, and S and
    // the oxygens as the refined group builds them, within 0.001 (one and a half to two of the refinement's
    // standard deviations of Pb and the group's origin).
    std::string refined = engine_test::read_text("rb.pcr");
    refined = engine_test::replaced(refined, "   1   0   0   5   3   0   0\n", "   1   0   0   5   1   0   0\n");
    refined = engine_test::replaced(refined, "\n  1  0.10  1.00", "\n  30  0.10  1.00");
    engine_test::write_file("rb.pcr", refined);
    const engine_test::Main_Result cycles = engine_test::run_main_program({"rb"});
    EXPECT_EQ(cycles.code, 0) << (cycles.console.empty() ? std::string() : cycles.console.back());
    const Written_And_Built w = written_and_built("rb");
    expect_written_as_built(w);
    EXPECT_TRUE(annealing_test::pnma_sites_match(w.built, annealing_test::anglesite_sites(), 1.0e-3));
  }
  SA::Reset_Annealing_Variables();
  return found;
}

// Seeds first..last of the fixed run 1..30, of which a third must reach the structure in each half: each half is a
// test of its own and must bring 5 of its 15. A random start of this job reaches it about two times in three (20 of
// the 30 seeds, the same on two roundings of the same sources), so that the share holds on any rounding with a chance
// of failing below 1 in 100, while a search that no longer finds the structure brings none. The seeds that reached
// it are named in the test's output.
void expect_share_of_mirror_seeds(int first, int last) {
  std::vector<int> found;
  for (int seed = first; seed <= last; ++seed)
    if (mirror_job_from_seed(seed, found.empty())) found.push_back(seed);
  std::string names;
  for (int seed : found) names.append(" ").append(std::to_string(seed));
  ::testing::Test::RecordProperty("seeds_reaching_the_structure", names);
  std::printf("Seeds %d to %d reaching the structure:%s\n", first, last, names.c_str());
  EXPECT_GE(found.size(), 5u) << "seeds" << names;
}

}  // namespace

// The sulfate kept on the mirror and turned about b, from 30 random starts.
TEST(Annealing_Run, FindsAnglesiteWithTheSulfateOnTheMirrorFromRandomStarts) { expect_share_of_mirror_seeds(1, 15); }

TEST(Annealing_Run, FindsAnglesiteWithTheSulfateOnTheMirrorSeedsSixteenToThirty) {
  expect_share_of_mirror_seeds(16, 30);
}

// The Monte Carlo search of the same phase: every draw of a group angle lies within its limits in radians, so the
// fragments show angles within the limits the file gave in degrees, and the rewritten file keeps those degrees.
TEST(Monte_Carlo_Run, RigidBodyAnglesDrawnWithinTheirLimits) {
  engine_test::Scratch_Folder folder("monte_carlo_run_rigid");
  SA::Reset_Annealing_Variables();
  std::string text = engine_test::read_text(Data_Dir + "anglesite_rb_sa.pcr");
  text = engine_test::replaced(text, "   7   3   0   0   0   0\n", "   7   2   0   0   0   0\n");
  text = text.substr(0, text.find("!  T_ini")) + "! Nconfg   Nsolu Num_Ref Nscalef\n     300       3       0       0\n";
  engine_test::write_file("mc.pcr", text);
  engine_test::write_file("mc.int", engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int"));
  const engine_test::Main_Result r = engine_test::run_main_program({"mc"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const Lines so = engine_test::file_lines("mc.so" + std::to_string(k));
    const auto at = std::find_if(so.begin(), so.end(), [](const std::string& l) { return l.rfind("S1 ", 0) == 0; });
    ASSERT_NE(at, so.end());
    std::istringstream first(*at), second(at[2]);
    std::string label, type;
    double v[9] = {}, w[8] = {};
    first >> label >> type;
    for (double& x : v) first >> x;
    for (double& x : w) second >> x;
    EXPECT_GE(v[6], 0.0);
    EXPECT_LE(v[6], 180.0);  // THETA
    EXPECT_GE(v[7], 0.0);
    EXPECT_LE(v[7], 360.0);  // PHI
    EXPECT_GE(w[6], 0.0);
    EXPECT_LE(w[6], 360.0);  // CHI
  }
  const Lines pcr = engine_test::file_lines("mc.pcr");
  EXPECT_NE(std::find_if(pcr.begin(), pcr.end(),
                         [](const std::string& l) { return l.rfind("   7      0.0000    360.0000", 0) == 0; }),
            pcr.end());
  SA::Reset_Annealing_Variables();
}

// A refinement stopped by its cycle count, of integrated intensities (no final profile pass places the groups after
// the last shifts): the rewritten file's group atoms are those of the refined group parameters, not those the last
// cycle began with.
TEST(Rigid_Refinement, WrittenGroupAtomsFollowTheLastShifts) {
  engine_test::Scratch_Folder folder("rigid_refinement_last_shifts");
  SA::Reset_Annealing_Variables();
  std::string text = engine_test::read_text(Data_Dir + "anglesite_rb_mirror_sa.pcr");
  text = engine_test::replaced(text, "   5   3   0   0   0   0\n", "   5   1   0   0   0   0\n");
  text = engine_test::replaced(text, "  0.12500  0.25000  0.12500", "  0.18700  0.25000  0.16600");
  text = engine_test::replaced(text, "  0.00000  0.25000  0.50000    0.000", "  0.07000  0.25000  0.68000   62.000");
  engine_test::write_file("rr.pcr", text);
  engine_test::write_file("rr.int", engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int"));
  const engine_test::Main_Result r = engine_test::run_main_program({"rr"});
  ASSERT_EQ(r.code, 0) << (r.console.empty() ? std::string() : r.console.back());
  const Lines pcr = engine_test::file_lines("rr.pcr");
  const auto s1 = std::find_if(pcr.begin(), pcr.end(), [](const std::string& l) { return l.rfind("S1 ", 0) == 0; });
  ASSERT_GE(pcr.end() - s1, 3);
  EXPECT_EQ(s1[2].find("  0.07000  0.25000  0.68000   62.000"), std::string::npos) << s1[2];  // the group moved
  expect_written_as_built(written_and_built("rr"));
}

namespace {

// A rigid-body phase whose free atoms carry more lines: Pb with N_t 5 (form factors, then betas), Cu a SASH atom
// with N_t 4 and its harmonic set.
class Anglesite_Rigid_Objects : public annealing_test::Search_Job_Test {
 protected:
  Anglesite_Rigid_Objects()
      : Search_Job_Test("annealing_rigid_objects_", "ro", "anglesite_rb_objects_sa.pcr", "sxtal/anglesite_n_sa.int") {}
};

// The fragment gives those atoms the lines the control file has for them, in the reader's order and with codes 0,
// so that it reads back in place of the phase's atoms: the form factors, betas and set as they were, Pb as stored.
TEST_F(Anglesite_Rigid_Objects, FragmentKeepsTheLinesOfFreeAtoms) {
  RD::Atoms(1).Val(1) = 0.1879f;
  RD::Atoms(1).Val(3) = 0.1670f;
  SA::Annealed_Phase a = prepared();
  RD::Run.Nsolu = 1;
  SA::Store_Solution(1, 1, 1, 1, a.Offset, a.Natm, evaluate(a), 0);
  RD::Atoms(1).Val(1) = 0.5f;  // the model moves on: the fragment is the stored solution's
  SA::Write_Best_Configuration_Files(1);
  const Lines so = engine_test::file_lines("ro.so1");
  auto after = [&](const std::string& head, int n) {
    const auto at = std::find_if(so.begin(), so.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    return so.end() - at <= n ? Lines() : Lines(at + 2, at + n + 1);
  };
  const std::string zeros7(std::string(6, ' ') + "0.00" + std::string(6, ' ') + "0.00" + std::string(6, ' ') + "0.00" +
                           std::string(6, ' ') + "0.00" + std::string(6, ' ') + "0.00" + std::string(6, ' ') + "0.00" +
                           std::string(6, ' ') + "0.00");
  EXPECT_EQ(after("Pb ", 7), (Lines{"    1.2500    0.5000    0.0000    0.0000    0.0000    0.0000    0.7500", zeros7,
                                    "    0.0000    0.0000    0.2500    0.0000    0.0000    0.0000    0.0000", zeros7,
                                    "      0.00210  0.00340  0.00180  0.00000  0.00020  0.00000",
                                    "         0.00     0.00     0.00     0.00     0.00     0.00"}));
  EXPECT_EQ(after("Cu ", 7), (Lines{"    1.5000    0.2000    0.0000    0.0000    0.0000    0.0000    0.0000", zeros7,
                                    "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000", zeros7,
                                    "klj   2  1.0000  0.0000  0.0000  0.0000  0.8000  0.6000  0.0000 -0.6000  0.8000",
                                    "    4  1    6  2"}));

  // The fragment in place of the atoms of a job that varies nothing (the fragment's codes are all 0).
  Lines pcr = engine_test::file_lines("ro.pcr");
  pcr.erase(std::find(pcr.begin(), pcr.end(), "! Limits for selected parameters (+ steps & BoundCond for SA):"), pcr.end());
  for (std::string& l : pcr) {
    if (l == "   1   0   1   0   0   0   0   0   0   0   0   0   0   5   3   0   0   0   0")
      l = "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0";
    if (l == "    5    !Number of refined parameters") l = "    0    !Number of refined parameters";
  }
  const std::string text = annealing_test::with_fragment_atoms(pcr, so, "Pb ");
  ASSERT_FALSE(text.empty());
  engine_test::close_job();
  engine_test::write_file("again.pcr", text);
  engine_test::write_file("again.int", engine_test::read_text(Data_Dir + "sxtal/anglesite_n_sa.int"));
  ASSERT_EQ(engine_test::read_and_set_up_job("again"), 0) << engine_test::read_text("reader.txt");
  ASSERT_EQ(RD::Phase(1).Nat, 6);
  const RD::Control_Atom_Record& pb = RD::Atoms(1);
  EXPECT_EQ(pb.N_t, 5);
  EXPECT_FLOAT_EQ(pb.Val(1), 0.1879f);
  EXPECT_FLOAT_EQ(pb.Val(RD::atom::Form_First), 1.25f);
  EXPECT_FLOAT_EQ(pb.Val(RD::atom::Form_First + 6), 0.75f);
  EXPECT_FLOAT_EQ(pb.Val(RD::atom::Form_First + 9), 0.25f);
  EXPECT_FLOAT_EQ(pb.Val(RD::atom::Beta11), 0.0021f);
  EXPECT_FLOAT_EQ(pb.Val(RD::atom::Beta13), 0.0002f);
  const RD::Control_Atom_Record& cu = RD::Atoms(6);
  EXPECT_EQ(cu.Typ.trimmed(), "SASH");
  EXPECT_EQ(cu.N_t, 4);
  EXPECT_FLOAT_EQ(cu.Val(RD::atom::Form_First), 1.5f);
  annealing_test::expect_the_fixtures_harmonic_set();
}

}  // namespace
