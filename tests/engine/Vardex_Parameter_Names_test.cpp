/*
 * Checks the 20-character names given to refined parameters from where they sit in the run data.
 * Some tests pass a position straight to a naming function for atoms, phases, patterns, vectors or
 * domains. Others put parameter numbers into the run tables, call Parameter_Names with the
 * parameter count and read the result from NAMPAR. The run tables and NAMPAR are global, so the
 * fixture sets them up afresh before a test and clears them after it. Within a test, the phase
 * type, layout and unit fields must be set before the naming call, because they decide which name
 * a position gets.
 */
#include "codes/Vardex_Parameter_Names.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace {

namespace PN = Vardex_Parameter_Names;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;

// Well above the 11 parameters of the NaCl job, so entries past the parameter count can be
// checked, and small enough that a count of Name_Slots + 100 overruns the list.
constexpr int Name_Slots = 40;

// Fresh run data of one phase in one 2theta pattern, with a name list of Name_Slots entries.
class Names : public ::testing::Test {
 protected:
  // Some tests also call this in mid-test to start again from clean data, so it must work when the
  // previous state is still in place.
  void SetUp() override {
    // On a second call within one test the list is still allocated; it is dropped first so that
    // the new one starts blank.
    D::NAMPAR.deallocate();
    D::NAMPAR.allocate(Name_Slots);
    RD::Set_Control_Defaults();
    RD::Run.Nph = 1;
    RD::Run.NPATT = 1;
    RD::Run.Cry = 0;
    // Makes the pass take parameter numbers from the Num tables. Tests that work from code words
    // switch this off themselves.
    RD::Run.Codes_Decoded = RD::L_True;
    // Without this, a domain set chosen by one test could give a later test's phase domains to
    // name.
    for (int p = 1; p <= D::NPHT; ++p) RD::Phase(p).Domain_Set = 0;
  }
  // Gives back the name list and resets the run data, so that nothing set here reaches other tests
  // in the same program.
  void TearDown() override {
    D::NAMPAR.deallocate();
    RD::Set_Control_Defaults();
  }
};

// Names are padded with blanks to their full width; trimming lets them be compared with plain
// literals, and an unnamed entry reads as "".
std::string nampar(int n) { return D::NAMPAR(n).trimmed(); }

// Lines "position|name" of a fixture; lines beginning "#" are comments.
std::vector<std::pair<int, std::string>> name_table(const std::string& file) {
  // Rows keep the order of the file, and repeated positions are kept, so the size checks in the
  // tests count data lines and not distinct positions.
  std::vector<std::pair<int, std::string>> rows;
  for (const std::string& line : engine_test::file_lines(std::string(VX_TEST_DATA_DIR) + "/engine/names/" + file)) {
    if (line.empty() || line[0] == '#') continue;
    // "4|Biso" gives 4 and "Biso"; "17|" gives 17 and an empty name, which stands for a position
    // that must stay blank. The text before the bar has to start with a number, or std::stoi
    // throws.
    const size_t bar = line.find('|');
    rows.emplace_back(std::stoi(line.substr(0, bar)), line.substr(bar + 1));
  }
  return rows;
}

// The NaCl job: Zero, two background coefficients, B of Na and Cl, Scale, U, V, W, Y and a, numbered 1 to 11
// in the order of their codes 11 to 111; b and c carry the number of a, as the cubic cell ties them.
void fill_nacl(bool split) {
  // The same job can be stored in two ways: with numbers already split off into Num, or still
  // packed in the code words. The flag has to agree with what the lambda below writes.
  RD::Run.Codes_Decoded = split ? RD::L_True : RD::L_False;
  RD::Phase(1).Nat = 2;
  RD::Phase_Pattern(1, 1).Npr = 7;
  RD::Pattern(1).Npr = 7;
  RD::Atoms(1).Atom = "Na";
  RD::Atoms(2).Atom = "Cl";
  // The parameters are generic because the lambda is used on the tables of patterns, atoms and
  // phases alike.
  auto set = [split](auto& num, auto& code, int pos, int n) {
    if (split) {
      num(pos) = n;
      // Once split, the code word holds just the multiplier, and the number is found in Num alone.
      code(pos) = 1.0f;
    } else {
      // Packs number and multiplier into one value: parameter 4 becomes 41 and parameter 11
      // becomes 111. Num is left untouched, so a pass that read it here would find no names.
      code(pos) = 10.0f * static_cast<float>(n) + 1.0f;
    }
  };
  // Position 1 is the zero shift; 14 and 15 are the first two background coefficients, named Bck_0
  // and Bck_1.
  RD::Pattern_Record& pt = RD::Pattern(1);
  set(pt.Glb_Num, pt.Glb_Code, 1, 1);
  set(pt.Glb_Num, pt.Glb_Code, 14, 2);
  set(pt.Glb_Num, pt.Glb_Code, 15, 3);
  set(RD::Atoms(1).Num, RD::Atoms(1).Code, 4, 4);
  set(RD::Atoms(2).Num, RD::Atoms(2).Code, 4, 5);
  // With Npr 7 and Uni 0, positions 1, 3, 4, 5 and 16 are the scale, U, V, W and Y. Position 2 is
  // left out because that value is not refined in this job.
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  set(pp.Num, pp.Code, 1, 6);
  set(pp.Num, pp.Code, 3, 7);
  set(pp.Num, pp.Code, 4, 8);
  set(pp.Num, pp.Code, 5, 9);
  set(pp.Num, pp.Code, 16, 10);
  // Three positions share number 11. The first one met gives the name, so the expected result is
  // Cell_A and not the name of b or c.
  for (int pos = 6; pos <= 8; ++pos) set(pp.Num, pp.Code, pos, 11);
}

// Both ways of storing the codes must lead to the same eleven names.
TEST_F(Names, NaClJobFromNumbersAndFromCodeWords) {
  const std::vector<std::string> expected{"Zero_pat1",       "Bck_0_pat1",      "Bck_1_pat1",      "Biso_Na_ph1",
                                          "Biso_Cl_ph1",     "Scale_ph1_pat1",  "U-Cagl_ph1_pat1", "V-Cagl_ph1_pat1",
                                          "W-Cagl_ph1_pat1", "Y-cos_ph1_pat1",  "Cell_A_ph1_pat1"};
  for (bool split : {true, false}) {
    // Clears the numbers and names of the first round; otherwise the code-word round could pass on
    // names left over from the split round.
    SetUp();
    fill_nacl(split);
    // One entry past the count given to the pass, filled as if the limits block had named it.
    D::NAMPAR(12) = "kept from limits";
    PN::Parameter_Names(11);
    for (int n = 1; n <= 11; ++n) {
      EXPECT_EQ(nampar(n), expected[static_cast<size_t>(n - 1)]) << "parameter " << n << " split " << split;
      // The stored entry keeps its full width: "Zero_pat1" has 9 characters and is followed by 11
      // blanks.
      EXPECT_EQ(D::NAMPAR(n).view().size(), 20u);
    }
    EXPECT_EQ(nampar(12), "kept from limits") << "a number beyond NPAR is never written";
    EXPECT_EQ(nampar(13), "");
  }
}

// Atoms are numbered through all phases, so with three atoms in phase 1 the first atom of phase 2
// is number 4. The phase passed in supplies the suffix.
TEST_F(Names, EveryAtomSlotOfTheDefaultKind) {
  RD::Run.Nph = 2;
  RD::Phase(1).Nat = 3;
  RD::Atoms(4).Atom = "Fe1";  // first atom of phase 2
  for (const auto& [pos, name] : name_table("atom_slots_default.txt"))
    EXPECT_EQ(PN::Atom_Parameter_Name(4, pos, 2).trimmed(), name) << "position " << pos;
  // The loop above would also pass on a table with missing rows; this makes sure that all 64
  // positions were there.
  EXPECT_EQ(name_table("atom_slots_default.txt").size(), 64u);
  // Positions outside 1 to 64 must give a blank name.
  for (int pos : {0, 65, -3}) EXPECT_EQ(PN::Atom_Parameter_Name(4, pos, 2).trimmed(), "") << "position " << pos;
}

// Isy is looked at first, then Hel, then Jbt. Position 6 shows the order: C1 with Isy -2 even
// though Hel is 2, Mr with Isy 0 and Hel 2, Rx with both 0 and Jbt 1.
TEST_F(Names, AtomSlotsByKindOfPhase) {
  struct Row {
    int Isy, Hel, Jbt, pos;
    const char* name;
  };
  // The rows also mark where a special kind stops: with Hel 2 the helix names end at position 10,
  // so position 11 falls back to the phase type, Iz for Jbt 1 and PhiIn for Jbt 0.
  const Row rows[] = {
      // basis-function coefficients win over the helix and the phase type
      {-2, 2, 1, 6, "C1_O1_ph1"}, {-2, 2, 1, 7, "C2_O1_ph1"}, {-2, 0, 5, 8, "C3_O1_ph1"},
      {-2, 0, -1, 9, "C4_O1_ph1"}, {-2, 2, 4, 10, "C5_O1_ph1"}, {-2, 0, 0, 11, "C6_O1_ph1"},
      {-2, 0, 1, 12, "Mphas_O1_ph1"}, {-2, 0, 4, 13, "C7_O1_ph1"}, {-2, 0, 4, 14, "C8_O1_ph1"},
      {-2, 0, 4, 15, "C9_O1_ph1"}, {-2, 0, 0, 16, "bet12_O1_ph1"},
      // helix, positions 6 to 10 only
      {0, 2, 1, 6, "Mr_O1_ph1"}, {0, 2, 1, 7, "Mi_O1_ph1"}, {0, 2, 1, 8, "HChi_O1_ph1"},
      {0, 2, 1, 9, "HPhi_O1_ph1"}, {0, 2, 1, 10, "HThet_O1_ph1"}, {0, 2, 1, 11, "Iz_O1_ph1"},
      {0, 2, 0, 11, "PhiIn_O1_ph1"}, {0, 2, 0, 13, "bet11_O1_ph1"},
      // magnetic Cartesian moments
      {0, 0, 1, 6, "Rx_O1_ph1"}, {0, 0, 1, 7, "Ry_O1_ph1"}, {0, 0, 10, 8, "Rz_O1_ph1"},
      {0, 0, 10, 9, "Ix_O1_ph1"}, {0, 0, 1, 10, "Iy_O1_ph1"}, {0, 0, 1, 11, "Iz_O1_ph1"},
      {0, 0, 10, 12, "Mphas_O1_ph1"},
      // magnetic spherical moments
      {0, 0, -1, 6, "Rmom_O1_ph1"}, {0, 0, -1, 7, "RPhi_O1_ph1"}, {0, 0, -10, 8, "RThet_O1_ph1"},
      {0, 0, -10, 9, "Imon_O1_ph1"}, {0, 0, -1, 10, "IPhi_O1_ph1"}, {0, 0, -1, 11, "IThet_O1_ph1"},
      {0, 0, -10, 12, "Mphas_O1_ph1"},
      // Jbt 5
      {0, 0, 5, 6, "Rmom_O1_ph1"}, {0, 0, 5, 7, "RPhi_O1_ph1"}, {0, 0, 5, 8, "Mphas_O1_ph1"},
      {0, 0, 5, 9, "PhCon_O1_ph1"}, {0, 0, 5, 10, "ThCon_O1_ph1"}, {0, 0, 5, 11, "PhiIn_O1_ph1"},
      {0, 0, 5, 12, "X_RGB_O1_ph1"},
      // rigid bodies
      {0, 0, 4, 7, "ThRGB_O1_ph1"}, {0, 0, -4, 8, "PhRGB_O1_ph1"}, {0, 0, 4, 12, "X_RGB_O1_ph1"},
      {0, 0, -4, 13, "Y_RGB_O1_ph1"}, {0, 0, 4, 14, "Z_RGB_O1_ph1"}, {0, 0, -4, 15, "ChRGB_O1_ph1"},
      {0, 0, 4, 18, "bet23_O1_ph1"}, {0, 0, 0, 13, "bet11_O1_ph1"},
      // other phase types take the last column
      {0, 0, 2, 9, "Dm_In_O1_ph1"}, {0, 0, -5, 10, "TheIn_O1_ph1"}, {0, 1, 3, 6, "Rmom_O1_ph1"},
  };
  RD::Atoms(1).Atom = "O1";
  for (const Row& r : rows) {
    // All three selectors are written for each row, so no row depends on what the one before it
    // left behind.
    RD::Phase(1).Isy = r.Isy;
    RD::Phase(1).Hel = r.Hel;
    RD::Phase(1).Jbt = r.Jbt;
    EXPECT_EQ(PN::Atom_Parameter_Name(1, r.pos, 1).trimmed(), r.name)
        << "Isy " << r.Isy << " Hel " << r.Hel << " Jbt " << r.Jbt << " position " << r.pos;
  }
}

// In a modulated phase the columns from 19 on are the atom's displacement-wave terms, seven values each, named by
// the value and the term; columns past the atom's last term keep their form-factor names.
TEST_F(Names, WaveTermsOfModulatedPhases) {
  // Two terms of seven values fill columns 19 to 32, so column 33 is the first one that returns to
  // a form-factor name. With six terms, as for the second atom, that happens at 61.
  RD::Atoms(1).Atom = "Cu12ab";
  RD::Atoms(1).N_Terms = 2;
  RD::Atoms(2).Atom = "O1";
  RD::Atoms(2).N_Terms = 6;
  struct Row {
    int Jbt, atom, pos, phase;
    const char* name;
  };
  // Counting from 19, the term is (position - 19) / 7 + 1 and the remainder picks the value:
  // position 30 gives 11, so term 2 and the fifth value, Iy2. Form-factor names count from 18, so
  // position 33 is FF15. The sign of Jbt makes no difference, but with Jbt 0 column 19 is plain
  // FF1.
  const Row rows[] = {
      {15, 1, 19, 1, "Rx1_Cu12ab_ph1"},      {15, 1, 21, 1, "Rz1_Cu12ab_ph1"},  {15, 1, 22, 1, "Ix1_Cu12ab_ph1"},
      {15, 1, 25, 1, "MagPh1_Cu12ab_ph1"},   {15, 1, 26, 1, "Rx2_Cu12ab_ph1"},  {15, 1, 30, 1, "Iy2_Cu12ab_ph1"},
      {-15, 1, 32, 1, "MagPh2_Cu12ab_ph1"},  {15, 1, 33, 1, "FF15_Cu12ab_ph1"}, {15, 2, 60, 1, "MagPh6_O1_ph1"},
      {15, 2, 61, 1, "FF43_O1_ph1"},         {15, 1, 6, 1, "Rmom_Cu12ab_ph1"},  {0, 1, 19, 1, "FF1_Cu12ab_ph1"},
      {15, 1, 25, 16, "MagPh1_Cu12ab_ph16"},
  };
  for (const Row& r : rows) {
    // Set on the phase that is passed in. The last row names atom 1 with phase 16, so the wave
    // names must follow the type of phase 16, not that of phase 1, which the row before set to 0.
    RD::Phase(r.phase).Jbt = r.Jbt;
    EXPECT_EQ(PN::Atom_Parameter_Name(r.atom, r.pos, r.phase).trimmed(), r.name)
        << "Jbt " << r.Jbt << " atom " << r.atom << " position " << r.pos;
  }
}

// Checks labels of different lengths with one- and two-digit phase numbers. "FF46_Cu12ab_ph16"
// takes 16 of the 20 characters, so nothing is cut.
TEST_F(Names, AtomLabelsAndNumbers) {
  RD::Atoms(7).Atom = "Cu12ab";
  RD::Atoms(8).Atom = "O2";
  // Trailing blanks of a label must not end up inside the name: the result is Biso_Fe1_ph2.
  RD::Atoms(9).Atom = "Fe1   ";
  EXPECT_EQ(PN::Atom_Parameter_Name(7, 64, 16).trimmed(), "FF46_Cu12ab_ph16");
  EXPECT_EQ(PN::Atom_Parameter_Name(8, 28, 10).trimmed(), "FF10_O2_ph10");
  EXPECT_EQ(PN::Atom_Parameter_Name(9, 4, 2).trimmed(), "Biso_Fe1_ph2");
  EXPECT_EQ(PN::Atom_Parameter_Name(8, 1, 12).trimmed(), "X_O2_ph12");
  // An atom number outside the atom table has no label but still a name.
  EXPECT_EQ(PN::Atom_Parameter_Name(D::NATS + 1, 1, 1).trimmed(), "X__ph1");
}

TEST_F(Names, EveryPhaseSlotOfThePowderConstantWavelengthLayout) {
  RD::Phase_Pattern(1, 1).Npr = 7;
  const auto rows = name_table("phase_slots_cw.txt");
  // Asserted before the loop, so that a short table stops the test instead of passing with fewer
  // checks.
  ASSERT_EQ(rows.size(), 97u);
  for (const auto& [pos, name] : rows) EXPECT_EQ(PN::Phase_Parameter_Name(1, pos, 1).trimmed(), name) << pos;
  // No further parameters and no special reflections: nothing above 97 is named.
  for (int pos = 98; pos <= D::MPAR; ++pos) ASSERT_EQ(PN::Phase_Parameter_Name(1, pos, 1).trimmed(), "") << pos;
  // A position outside the table gets PAR_unknown with its suffix, unlike a position inside it
  // that has no meaning, which stays blank.
  EXPECT_EQ(PN::Phase_Parameter_Name(1, 0, 1).trimmed(), "PAR_unknown_ph1_pat1");
  EXPECT_EQ(PN::Phase_Parameter_Name(1, 1801, 1).trimmed(), "PAR_unknown_ph1_pat1");
}

// Phase 2 and pattern 3 are used so that swapped indices, or a read from phase 1 or pattern 1,
// would show up in the suffix or the name.
TEST_F(Names, PhaseSlotsByLayout) {
  struct Row {
    int Uni, Irf, Cry, Npr, N_Domains, ModS, pos;
    const char* name;
  };
  // Pairs of rows change one selector at a time. Position 2 is Bover by default, Scale2 with Irf
  // -4, and Dom_x1 with Irf 4 and two domains. For ModS, position 70 is Shf7 with 2 (70 - 63) but
  // D4_Shf1 with 100 (70 - 69), while -102 and 114 give D2 names counted from 63. Uni 3 and 4
  // share the names of Uni 0 in the rows tried, whereas 2 and 10 leave position 3 blank.
  const Row rows[] = {
      {0, 0, 0, 7, 0, 0, 1, "Scale_ph2_pat3"},    {0, 4, 0, 7, 0, 0, 1, "Scale1_ph2_pat3"},
      {0, -4, 0, 7, 3, 0, 1, "Scale_ph2_pat3"},   {0, 0, 4, 7, 0, 0, 1, "Scale1_ph2_pat3"},
      {0, -4, 0, 7, 0, 0, 2, "Scale2_ph2_pat3"},  {0, 0, 0, 7, 0, 0, 2, "Bover_ph2_pat3"},
      {0, 0, 4, 7, 0, 0, 2, "Scale2_ph2_pat3"},   {0, 4, 0, 7, 2, 0, 2, "Dom_x1_ph2_pat3"},
      {0, 0, 0, 11, 0, 0, 3, "U-left_ph2_pat3"},  {0, 0, 0, 11, 0, 0, 4, "V-left_ph2_pat3"},
      {0, 0, 0, 11, 0, 0, 5, "W-left_ph2_pat3"},  {0, 0, 0, 11, 0, 0, 15, "X-left_ph2_pat3"},
      {0, 0, 0, 11, 0, 0, 16, "Y-left_ph2_pat3"}, {1, 0, 0, 7, 0, 0, 3, "Sig-2_ph2_pat3"},
      {1, 0, 0, 7, 0, 0, 4, "Sig-1_ph2_pat3"},    {1, 0, 0, 7, 0, 0, 5, "Sig-0_ph2_pat3"},
      {2, 0, 0, 7, 0, 0, 3, ""},                  {2, 0, 0, 7, 0, 0, 15, ""},
      {2, 0, 0, 7, 0, 0, 17, ""},                 {2, 0, 0, 7, 0, 0, 14, "Asym1_ph2_pat3"},
      {0, 4, 0, 7, 0, 0, 3, "Scale3_ph2_pat3"},   {0, 4, 0, 7, 1, 0, 5, "Dom_x4_ph2_pat3"},
      {0, 0, 0, 5, 0, 0, 17, "EtaPV_ph2_pat3"},   {0, 0, 0, 12, 0, 0, 17, "EtaPV_ph2_pat3"},
      {0, 0, 0, 6, 0, 0, 17, "MPears_ph2_pat3"},  {0, 0, 0, 7, 0, 0, 17, ""},
      {1, 0, 0, 7, 0, 0, 17, "ExtTOF_ph2_pat3"},  {1, 0, 0, 7, 0, 0, 15, "XTOF_ph2_pat3"},
      {1, 0, 0, 7, 0, 0, 16, "YTOF_ph2_pat3"},    {1, 0, 0, 7, 0, 0, 14, "Alpha0_ph2_pat3"},
      {0, 4, 0, 7, 0, 0, 12, "Scale6_ph2_pat3"},  {0, 4, 0, 7, 1, 0, 12, "Dom_x5_ph2_pat3"},
      {0, 4, 0, 7, 0, 0, 13, "Ext1_ph2_pat3"},    {1, 4, 0, 7, 0, 0, 14, "Ext2_ph2_pat3"},
      {0, 4, 0, 7, 0, 0, 17, "Ext5_ph2_pat3"},    {0, 4, 0, 7, 0, 0, 19, "Ext7_ph2_pat3"},
      {0, 4, 0, 7, 2, 0, 23, "Dom_x9_ph2_pat3"},  {0, 4, 0, 7, 2, 0, 24, "Dom_x10_ph2_pat3"},
      {0, 4, 0, 7, 0, 0, 23, "Scale10_ph2_pat3"}, {0, 4, 0, 7, 0, 0, 24, "Scale11_ph2_pat3"},
      {0, 0, 0, 7, 0, 0, 23, "Strain6_ph2_pat3"}, {0, 4, 0, 7, 0, 0, 20, "Scale7_ph2_pat3"},
      {0, 4, 0, 7, 0, 0, 32, "Scale19_ph2_pat3"}, {0, 4, 0, 7, 5, 0, 32, "Dom_x18_ph2_pat3"},
      {0, 4, 0, 7, 0, 0, 33, "Scale20_ph2_pat3"}, {0, 4, 0, 7, 1, 0, 34, "Dom_x20_ph2_pat3"},
      {1, 0, 0, 7, 0, 0, 34, "Z1_ph2_pat3"},      {1, 4, 0, 7, 0, 0, 35, "Beta0_ph2_pat3"},
      {0, 4, 0, 7, 0, 0, 35, "x-Lamb1_2_ph2_pat3"}, {1, 0, 0, 7, 0, 0, 36, "Alpha1_ph2_pat3"},
      {1, 0, 0, 7, 0, 0, 37, "Beta1_ph2_pat3"},   {0, 4, 0, 7, 0, 0, 37, "Scale23_ph2_pat3"},
      {0, 4, 0, 7, 1, 0, 38, "Dom_x23_ph2_pat3"}, {0, 4, 0, 7, 0, 0, 39, "Chir_frac_ph2_pat3"},
      {0, 4, 0, 7, 0, 0, 40, ""},                 {1, 0, 0, 7, 0, 0, 41, "TOF_Abs1_ph2_pat3"},
      {1, 0, 0, 12, 0, 0, 42, "TOF_Abs2_ph2_pat3"}, {0, 0, 0, 12, 0, 0, 41, "SL_asym_ph2_pat3"},
      {0, 0, 0, 5, 0, 0, 41, "Shp1_ph2_pat3"},    {0, 0, 0, 5, 0, 0, 42, "Shp2_ph2_pat3"},
      {1, 0, 0, 7, 0, 0, 46, "Gam-2_ph2_pat3"},   {1, 0, 0, 7, 0, 0, 47, "Gam-1_ph2_pat3"},
      {1, 0, 0, 7, 0, 0, 48, "Gam-0_ph2_pat3"},   {1, 0, 0, 7, 0, 0, 49, "LStr_ph2_pat3"},
      {1, 0, 0, 7, 0, 0, 50, "LSiz_ph2_pat3"},    {1, 0, 0, 7, 0, 0, 51, "Z0_ph2_pat3"},
      {0, 0, 0, 7, 0, 100, 70, "D4_Shf1_ph2_pat3"}, {0, 0, 0, 7, 0, 2, 70, "Shf7_ph2_pat3"},
      {0, 0, 0, 7, 0, -102, 64, "D2_Shf1_ph2_pat3"}, {0, 0, 0, 7, 0, 114, 69, "D2_Shf6_ph2_pat3"},
      {0, 0, 0, 7, 0, 100, 84, "D4_Shf15_ph2_pat3"}, {0, 0, 0, 7, 0, 99, 84, "Shf21_ph2_pat3"},
      {10, 0, 0, 7, 0, 0, 3, ""},                 {3, 0, 0, 7, 0, 0, 5, "W-Cagl_ph2_pat3"},
      {3, 0, 0, 7, 0, 0, 3, "U-Cagl_ph2_pat3"},   {3, 0, 0, 5, 0, 0, 17, "EtaPV_ph2_pat3"},
      {4, 0, 0, 7, 0, 0, 16, "Y-cos_ph2_pat3"},   {4, 0, 0, 5, 0, 0, 15, "X-tan_ph2_pat3"},
      {4, 0, 0, 7, 0, 0, 34, "G-Size_ph2_pat3"},
  };
  RD::Run.Nph = 2;
  RD::Run.NPATT = 3;
  for (const Row& r : rows) {
    // The selectors live at different levels: Uni on the pattern, Irf and Npr on the phase and
    // pattern together, Cry on the whole run, N_Domains and ModS on the phase. All are rewritten
    // for each row.
    RD::Pattern(3).Uni = r.Uni;
    RD::Phase_Pattern(2, 3).Irf = r.Irf;
    RD::Run.Cry = r.Cry;
    RD::Phase_Pattern(2, 3).Npr = r.Npr;
    RD::Phase(2).N_Domains = r.N_Domains;
    RD::Phase(2).ModS = r.ModS;
    EXPECT_EQ(PN::Phase_Parameter_Name(2, r.pos, 3).trimmed(), r.name)
        << "Uni " << r.Uni << " Irf " << r.Irf << " Cry " << r.Cry << " Npr " << r.Npr << " N_Domains "
        << r.N_Domains << " ModS " << r.ModS << " position " << r.pos;
  }
}

TEST_F(Names, LongestPhaseNamesAndTheirCuts) {
  // Two-digit phase and pattern numbers make the suffix "_ph16_pat80" 11 characters long, which
  // leaves 9 for the name itself.
  RD::Run.Nph = 16;
  RD::Run.NPATT = 80;
  RD::Phase_Pattern(16, 80).Irf = 4;
  EXPECT_EQ(PN::Phase_Parameter_Name(16, 39, 80).view(), "Chir_frac_ph16_pat80");  // exactly 20, unmarked
  EXPECT_EQ(PN::Phase_Parameter_Name(16, 96, 80).trimmed(), "phSyCos_ph16_pat80");
  EXPECT_EQ(PN::Phase_Parameter_Name(12, 1, 3).trimmed(), "Scale_ph12_pat3");

  // A special reflection whose index and numbers need more room than 20 characters is marked.
  RD::Phase_Pattern(16, 80).Irf = 0;
  RD::Phase_Pattern(16, 80).Nsp_Ref = 100;
  // Value k of reflection r sits at 97 + 5 * (r - 1) + k, so this is position 593, the first value
  // of reflection 100. "DHG2_ref100" with its suffix would need 22 characters, so the whole suffix
  // gives way to the mark.
  EXPECT_EQ(PN::Phase_Parameter_Name(16, 97 + 5 * 99 + 1, 80).trimmed(), "DHG2_ref100 ..?");
  EXPECT_EQ(PN::Phase_Parameter_Name(16, 97 + 5 * 98 + 5, 80).trimmed(), "DYG2_ref99 ..?");
  EXPECT_EQ(PN::Phase_Parameter_Name(16, 97 + 5 * 9 + 1, 80).trimmed(), "DHG2_ref10 ..?");
  // One digit fewer than reflection 10, which needs 21 characters, and so the last one whose
  // suffix still fits.
  EXPECT_EQ(PN::Phase_Parameter_Name(16, 97 + 5 * 8 + 1, 80).view(), "DHG2_ref9_ph16_pat80");  // exactly 20
}

TEST_F(Names, FurtherParametersAndSpecialReflections) {
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 4;
  ph.Furth = 2;
  // The 97 fixed positions plus the two further ones. Special reflections start right after this
  // slot, so their first name moves from 98 to 100.
  ph.Last_Fixed_Slot = 99;
  ph.Slot_Names.allocate(2);
  ph.Slot_Names(1) = "Tx";
  ph.Slot_Names(2) = "Ty";
  // One reflection takes five positions, 100 to 104, and 105 is blank again.
  RD::Phase_Pattern(1, 1).Nsp_Ref = 1;
  const std::vector<std::pair<int, std::string>> rows{
      {98, "Tx_ph1_pat1"},         {99, "Ty_ph1_pat1"},         {100, "DHG2_ref1_ph1_pat1"},
      {101, "DHLo_ref1_ph1_pat1"}, {102, "Shft_ref1_ph1_pat1"}, {103, "DUS1_ref1_ph1_pat1"},
      {104, "DYG2_ref1_ph1_pat1"}, {105, ""},                   {1800, ""}};
  for (const auto& [pos, name] : rows) EXPECT_EQ(PN::Phase_Parameter_Name(1, pos, 1).trimmed(), name) << pos;

  // A 14-character further name with its suffix is cut at 20 characters, unmarked.
  ph.Slot_Names(1) = "ABCDEFGHIJKLMN";
  // The full name would have 23 characters. Unlike special reflections, further names simply lose
  // their end: 14 characters plus "_ph1_p" make 20.
  EXPECT_EQ(PN::Phase_Parameter_Name(1, 98, 1).view(), "ABCDEFGHIJKLMN_ph1_p");
  // Further names belong to the phase's further positions only: without them position 98 is a special reflection.
  ph.Furth = 0;
  // Goes together with Furth: both describe where the fixed positions end, and the reflections are
  // placed from here.
  ph.Last_Fixed_Slot = 97;
  EXPECT_EQ(PN::Phase_Parameter_Name(1, 98, 1).trimmed(), "DHG2_ref1_ph1_pat1");
  // With neither further parameters nor reflections, position 98 has no owner and no name.
  RD::Phase_Pattern(1, 1).Nsp_Ref = 0;
  EXPECT_EQ(PN::Phase_Parameter_Name(1, 98, 1).trimmed(), "");
}

// Two reflections of phase 1 fill 98 to 107. Phase 2 then starts at 108, and its reflections are
// numbered 3 and 4, not 1 and 2 again.
TEST_F(Names, SpecialReflectionsRunOnAcrossThePhasesOfAPattern) {
  RD::Run.Nph = 2;
  RD::Phase_Pattern(1, 1).Nsp_Ref = 2;
  RD::Phase_Pattern(2, 1).Nsp_Ref = 2;
  const struct {
    int phase, pos;
    const char* name;
  } rows[] = {
      {1, 98, "DHG2_ref1_ph1_pat1"},  {1, 107, "DYG2_ref2_ph1_pat1"}, {1, 108, ""},
      {2, 108, "DHG2_ref3_ph2_pat1"}, {2, 117, "DYG2_ref4_ph2_pat1"}, {2, 118, ""},
      {2, 98, ""},  // the first phase's block
  };
  for (const auto& r : rows)
    EXPECT_EQ(PN::Phase_Parameter_Name(r.phase, r.pos, 1).trimmed(), r.name) << r.phase << " " << r.pos;
}

TEST_F(Names, EveryGlobalSlotOfA2ThetaPattern) {
  const auto rows = name_table("global_slots_2theta.txt");
  // Covers the full range of pattern positions, 1 to 300; the test below tries 0 and 301.
  ASSERT_EQ(rows.size(), 300u);
  for (const auto& [pos, name] : rows) EXPECT_EQ(PN::Pattern_Parameter_Name(pos, 1).trimmed(), name) << pos;
}

TEST_F(Names, GlobalSlotsByUnitAndPattern) {
  struct Row {
    int Uni, pattern, pos;
    const char* name;
  };
  // Background names count from 14, so position 300 is Bck_286. With Uni 10 the ranges are 1 to
  // 12, 13 to 40 and 41 upwards, so position 152 is flux 112 (152 - 40). Position 0 gives
  // GLB_unknown for the ordinary units but a blank name for Uni 10.
  const Row rows[] = {
      {1, 1, 2, "Dtt1_pat1"},          {2, 1, 2, "Dtt1_pat1"},           {1, 1, 3, "Dtt2_pat1"},
      {1, 1, 9, "TOF_2Theta_pat1"},    {2, 12, 9, "TOF_2Theta_pat12"},   {0, 12, 9, "Lambda_pat12"},
      {0, 3, 14, "Bck_0_pat3"},        {0, 3, 24, "Bck_10_pat3"},        {0, 80, 300, "Bck_286_pat80"},
      {0, 10, 127, "Bck_113_pat10"},   {0, 2, 0, "GLB_unknown_pat2"},    {1, 2, 301, "GLB_unknown_pat2"},
      {10, 1, 1, "Laue_DEff_1_pat1"},  {10, 1, 12, "Laue_DEff_12_pat1"}, {10, 1, 13, "Laue_Abs_1_pat1"},
      {10, 1, 15, "Laue_Abs_3_pat1"},  {10, 1, 40, "Laue_Abs_28_pat1"},  {10, 1, 41, "Laue_flux_1_pat1"},
      {10, 2, 100, "Laue_flux_60_pat2"}, {10, 12, 152, "Laue_flux_112_pat12"},
      {10, 10, 300, "Laue_flux_260_pat10"}, {10, 1, 0, ""},
  };
  for (const Row& r : rows) {
    RD::Pattern(r.pattern).Uni = r.Uni;
    EXPECT_EQ(PN::Pattern_Parameter_Name(r.pos, r.pattern).trimmed(), r.name)
        << "Uni " << r.Uni << " pattern " << r.pattern << " position " << r.pos;
    // Puts the unit back, so that a later row on another pattern cannot get its name right from a
    // unit left here.
    RD::Pattern(r.pattern).Uni = 0;
  }
}

// The width of each number follows its own digits: 99 and 3 give i2 and i1. The fixture is not
// needed, as both numbers are passed in.
TEST(Two_Number_Label_Format, WidthsByValue) {
  const struct {
    int n, pattern;
    const char* format;
  } rows[] = {{1, 1, "(a,i1,a,i1)"},  {9, 9, "(a,i1,a,i1)"},   {10, 10, "(a,i2,a,i2)"}, {99, 3, "(a,i2,a,i1)"},
              {260, 3, "(a,i3,a,i1)"}, {100, 80, "(a,i3,a,i2)"}};
  for (const auto& r : rows) {
    // Exactly the length of the format, so there is no room to spare.
    vx::rt::Text<11> f;
    PN::Two_Number_Label_Format(r.n, r.pattern, f);
    EXPECT_EQ(f.view(), r.format) << r.n << " " << r.pattern;
    // Filled with x to show that the rest of a longer target is blanked: 11 characters of format
    // and 4 blanks.
    std::string longer(15, 'x');
    PN::Two_Number_Label_Format(r.n, r.pattern, longer);
    EXPECT_EQ(longer, std::string(r.format) + "    ");
  }
}

// The pass goes through the atoms of all phases, then the phase positions, then the pattern
// positions, and the first position that carries a number names it. Later positions with the same
// number change nothing.
TEST_F(Names, FirstPositionInPassOrderNamesANumber) {
  RD::Run.Nph = 2;
  RD::Run.NPATT = 2;
  RD::Phase(1).Nat = 1;
  RD::Phase(2).Nat = 2;
  RD::Atoms(1).Atom = "Fe1";
  RD::Atoms(2).Atom = "O1";
  RD::Atoms(3).Atom = "O2";
  // 1: x of the last atom and of the first: the first atom wins.
  RD::Atoms(3).Num(1) = 1;
  // Written after atom 3 on purpose: the order of the pass decides, not the order in which the
  // numbers were set.
  RD::Atoms(1).Num(1) = 1;
  // 2: an atom of phase 2 against the scale of phase 1 and the zero of pattern 1: the atom wins.
  RD::Phase_Pattern(1, 1).Num(1) = 2;
  RD::Pattern(1).Glb_Num(1) = 2;
  // With one atom in phase 1, atom 2 is the first of phase 2, and its position 4 gives
  // Biso_O1_ph2.
  RD::Atoms(2).Num(4) = 2;
  // 3: a scale shared by patterns 1 and 2 is named with pattern 1, even when pattern 2 has it at a lower position.
  RD::Phase_Pattern(2, 2).Num(1) = 3;
  // Position 6 is the a length, so number 3 becomes Cell_A_ph2_pat1 although pattern 2 holds it at
  // position 1.
  RD::Phase_Pattern(2, 1).Num(6) = 3;
  // 4: within one phase and pattern the lower position wins; the phase positions come before the pattern's.
  RD::Pattern(1).Glb_Num(2) = 4;
  RD::Phase_Pattern(1, 1).Num(7) = 4;
  // Position 6 comes before 7, so the name is Cell_A, and pattern position 2 is not used.
  RD::Phase_Pattern(1, 1).Num(6) = 4;
  // 5: the first position has no name: the number stays blank although a later position has one.
  RD::Phase_Pattern(1, 1).Npr = 7;
  // Position 17 has no name with Npr 7 and Uni 0, yet it still settles number 5. Bck_0 at position
  // 14 of the pattern must not fill the gap.
  RD::Phase_Pattern(1, 1).Num(17) = 5;
  RD::Pattern(1).Glb_Num(14) = 5;
  // 6: a pattern-2 zero.
  RD::Pattern(2).Glb_Num(1) = 6;
  // 7: nothing carries it: it keeps the name the limits block gave it.
  D::NAMPAR(7) = "Limit_name";
  // Numbers out of range are skipped.
  RD::Pattern(1).Glb_Num(20) = 0;
  // Zero, a negative number and 8, one more than the count passed in, must not write to any entry.
  RD::Pattern(1).Glb_Num(21) = -4;
  RD::Pattern(1).Glb_Num(22) = 8;
  D::NAMPAR(8) = "beyond NPAR";

  PN::Parameter_Names(7);
  const std::vector<std::string> expected{"X_Fe1_ph1",       "Biso_O1_ph2", "Cell_A_ph2_pat1", "Cell_A_ph1_pat1",
                                          "",                "Zero_pat2",   "Limit_name"};
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(nampar(n), expected[static_cast<size_t>(n - 1)]) << "parameter " << n;
  EXPECT_EQ(nampar(8), "beyond NPAR");
}

// The number is the size of the code word divided by 10, with the fraction dropped.
TEST_F(Names, NumbersFromCodeWordsWhenTheCodesAreNotSplit) {
  RD::Run.Codes_Decoded = RD::L_False;
  RD::Phase(1).Nat = 0;
  RD::Pattern_Record& pt = RD::Pattern(1);
  pt.Glb_Num(1) = 9;  // stale numbers are not used while the code words are current
  // The sign belongs to the multiplier: 21.5 / 10 drops to 2, so the zero shift is parameter 2.
  pt.Glb_Code(1) = -21.5f;
  // A multiplier of zero still leaves a number: 30 / 10 is 3.
  pt.Glb_Code(14) = 30.0f;
  pt.Glb_Code(15) = 9.0f;  // a multiplier alone: not refined
  // Neither this value nor the 3.0e30 below can be held in an int, and converting them would be
  // undefined in C++. Both must be passed over, so numbers 4 and 5 stay blank.
  pt.Glb_Code(16) = std::numeric_limits<float>::quiet_NaN();
  pt.Glb_Code(17) = 3.0e30f;
  pt.Glb_Code(18) = 11.0f;
  PN::Parameter_Names(5);
  EXPECT_EQ(nampar(1), "Bck_4_pat1");
  EXPECT_EQ(nampar(2), "Zero_pat1");
  EXPECT_EQ(nampar(3), "Bck_0_pat1");
  EXPECT_EQ(nampar(4), "");
  EXPECT_EQ(nampar(5), "");
}

TEST_F(Names, CountsBeyondTheTablesStayInside) {
  // More refined parameters than the name list holds, and counts beyond the fixed tables.
  RD::Run.Nph = D::NPHT + 5;
  // The counts now exceed the tables for phases, patterns and atoms; the pass has to stop at the
  // table sizes and still reach the last entry of each.
  RD::Run.NPATT = D::NPATT + 5;
  RD::Phase(1).Nat = D::NATS + 10;
  RD::Atoms(D::NATS).Atom = "Last";
  // The last atom carries the last number the name list can hold, which checks both upper ends at
  // once.
  RD::Atoms(D::NATS).Num(1) = Name_Slots;
  RD::Phase_Pattern(D::NPHT, D::NPATT).Num(1) = 1;
  // Asks for 140 names with room for 40.
  PN::Parameter_Names(Name_Slots + 100);
  EXPECT_EQ(nampar(Name_Slots), "X_Last_ph1");
  EXPECT_EQ(nampar(1), "Scale_ph16_pat80");
  // No parameter: nothing is written.
  SetUp();
  // With a count of 0, even number 1 on the zero shift is out of range, so the preset name
  // survives.
  D::NAMPAR(1) = "preset";
  RD::Pattern(1).Glb_Num(1) = 1;
  PN::Parameter_Names(0);
  EXPECT_EQ(nampar(1), "preset");
}

// The vector number has two digits at most, so 100 shows as two asterisks. A component other than
// 1 to 3 gives PVK_unknown without a phase suffix.
TEST_F(Names, PropagationVectorComponents) {
  const struct {
    int phase, vector, component;
    const char* name;
  } rows[] = {{1, 1, 1, "Kx_1_ph1"}, {2, 1, 2, "Ky_1_ph2"}, {3, 12, 3, "Kz_12_ph3"}, {10, 10, 3, "Kz_10_ph10"},
              {1, 100, 1, "Kx_**_ph1"}, {1, 1, 4, "PVK_unknown"}};
  for (const auto& r : rows)
    EXPECT_EQ(PN::Kvector_Parameter_Name(r.phase, r.vector, r.component).trimmed(), r.name) << r.name;
  // In the pass, after the phase's atoms.
  RD::Phase(1).Nvk = 2;
  // Both vectors are cleared so that the third component of the second is the only one with a
  // number, which must give Kz_2.
  RD::Restraints(1).Kvec(1) = RD::Propagation_Vector{};
  RD::Restraints(1).Kvec(2) = RD::Propagation_Vector{};
  RD::Restraints(1).Kvec(2).Num(3) = 1;
  PN::Parameter_Names(1);
  EXPECT_EQ(nampar(1), "Kz_2_ph1");
}

// Kind 1 is the plain population and kind 2 the chirality one; kind 3 is unknown.
// Pop_Chir_MagD_12_ph3 fills all 20 characters. For phase 10 just one place is left after "_ph",
// and the number is left out whole, since a lone 1 would read as phase 1.
TEST_F(Names, MagneticDomainPopulations) {
  const struct {
    int phase, kind, domain;
    const char* name;
  } rows[] = {{1, 1, 1, "Pop_MagD_1_ph1"},        {2, 2, 3, "Pop_Chir_MagD_3_ph2"},
              {3, 1, 12, "Pop_MagD_12_ph3"},      {3, 2, 12, "Pop_Chir_MagD_12_ph3"},
              {10, 2, 10, "Pop_Chir_MagD_10_ph"}, {1, 3, 1, "PMagD_unknown"}};
  for (const auto& r : rows) EXPECT_EQ(PN::Domain_Parameter_Name(r.phase, r.kind, r.domain).trimmed(), r.name) << r.name;
  // In the pass, after the phase's atoms and vectors: domain 3's chirality population of the phase's set.
  RD::Phase(1).Domain_Set = 2;
  // The phase points to a set by index, and the number of domains comes from that set.
  RD::Run.Domain_Sets(2).N_Domains = 3;
  // Indexed by kind, then domain; the value is the parameter number, stored as a float.
  RD::Run.Domain_Sets(2).Param(2, 3) = 1.0f;
  PN::Parameter_Names(1);
  EXPECT_EQ(nampar(1), "Pop_Chir_MagD_3_ph1");
}

// Vectors and domains come after the atoms in the pass, so they cannot replace a name an atom has
// given.
TEST_F(Names, VectorAndDomainNamesNotNeeded) {
  // Vectors and domains whose values are not refined, or whose numbers an atom already named, need no name.
  SetUp();
  RD::Phase(1).Nat = 1;
  RD::Atoms(1).Atom = "Mn";
  RD::Atoms(1).Num(1) = 1;
  RD::Phase(1).Nvk = 1;
  // The same number as the atom's x, so Kx_1_ph1 must not appear.
  RD::Restraints(1).Kvec(1).Num(1) = 1;
  RD::Phase(1).Domain_Set = 1;
  // Two domains without parameter numbers, which the pass has to skip.
  RD::Run.Domain_Sets(1).N_Domains = 2;
  PN::Parameter_Names(1);
  EXPECT_EQ(nampar(1), "X_Mn_ph1");
}

}  // namespace
