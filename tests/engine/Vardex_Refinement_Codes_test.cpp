/*
 * Sets up small refinement runs in the global run tables, calls the code-word operations and
 * checks the numbers, multipliers and start values they leave behind. A code word packs a
 * parameter number and a signed multiplier into one float. Decoding splits it in place, leaving
 * the multiplier in the code cell and the number in a separate cell, and rebuilding joins the two
 * again. Since the tables, the start values and the input error state are shared by the tests,
 * fresh() has to run before a case fills in its own entries. The later tests cover marking phases
 * without refined structure, the steps applied to raw code words before decoding, and the single
 * operations called directly.
 */
#include "codes/Vardex_Refinement_Codes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CD = Vardex_Refinement_Codes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace TT = ORVL_Text_Tools;

namespace {

// A run of one pattern and one phase without atoms, every pattern refined, fixed codes only.
void fresh(int max_param = D::Standard_MaxPARAM) {
  // The limit is set before VALX is allocated with the same upper bound, so each number from 0 to
  // max_param has a start value cell. Tests that pass a small limit hold a Restore_MaxPARAM to put
  // the standard one back.
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = max_param;
  D::VALX.allocate_range(0, max_param);
  // The defaults go in first because the assignments below override some of them.
  RD::Set_Control_Defaults();
  RD::Run.NPATT = 1;
  // The loop covers the whole array, not just the one pattern in use, so a test can raise NPATT to
  // 2 and have a refined pattern without further set-up. Tests that want an unrefined one set its
  // entry to 0 afterwards.
  for (int k = 1; k <= D::NPATT; ++k) RD::Run.Refine_Pattern(k) = 1;
  RD::Run.Aut = RD::L_False;
  RD::Run.Codes_Decoded = RD::L_False;
  RD::Run.Maximum_Lcode = 0;
  RD::Run.N_Refined = 0;
  RD::Run.Nph = 1;
  for (int p = 1; p <= D::NPHT; ++p) {
    // Zero stands for no domain set; a positive value is the 1-based index into Run.Domain_Sets.
    RD::Phase(p).Domain_Set = 0;
    RD::Phase(p).Nat = 0;
    for (int k = 1; k <= D::NPATT; ++k) {
      // The records are global and keep what the last case wrote, so values, codes and numbers are
      // cleared together. A number left behind would survive in a slot whose new code is zero.
      RD::Phase_Pattern(p, k).Val.fill(0.0f);
      RD::Phase_Pattern(p, k).Code.fill(0.0f);
      RD::Phase_Pattern(p, k).Num.fill(0);
    }
  }
  // A test that adds a second phase sets this mark itself for the pattern it wants. A phase that
  // contributes to unrefined patterns alone is excluded from the refinement.
  RD::Phase_Pattern(1, 1).Contributes = 1;
  // Code and lines are cleared together, otherwise a case expecting no error would see the one
  // raised by the case before it.
  TT::Input_Error_Code = 0;
  TT::Input_Error_Lines.count = 0;
}

// Puts the standard limit and the full-size VALX back when a test ends. Being a destructor, it
// also runs when a failed ASSERT returns early from the test body.
struct Restore_MaxPARAM {
  ~Restore_MaxPARAM() {
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = D::Standard_MaxPARAM;
    D::VALX.allocate_range(0, D::MaxPARAM);
  }
};

RD::Pattern_Record& pat(int k = 1) { return RD::Pattern(k); }
RD::Phase_Pattern_Record& pp(int ph = 1, int k = 1) { return RD::Phase_Pattern(ph, k); }

// Strips blanks on both sides, so it checks the text of an error line but not its column. Where
// the indentation matters, the test looks at the untrimmed line as well.
std::string error_line(int i) { return vx::rt::trim(vx::rt::adjustl(TT::Input_Error_Lines.lines(i).view())); }

}  // namespace

// The number and multiplier of a code word, and the start value its entry leaves.
TEST(Assign_Parameter_Numbers, CodeWordGivesNumberAndSignedMultiplier) {
  struct Case {
    float code;
    int n;
    float m;
  };
  // The number is the whole part of |code| / 10 and the multiplier is the rest, with the sign of
  // the word. So -20.25 gives number 2 and multiplier -0.25, and 5001 gives 500 and 1. A word
  // below 10, such as 1.00, has number 0 and is a bare multiplier.
  const std::vector<Case> cases = {
      {21.00f, 2, 1.00f},  {20.50f, 2, 0.50f},  {-31.00f, 3, -1.00f}, {10.00f, 1, 0.00f},
      {1.00f, 0, 1.00f},   {0.00f, 0, 0.00f},   {-0.0f, 0, 0.0f},     {-20.25f, 2, -0.25f},
      {29.99999f, 2, 29.99999f - 20.0f},        {5001.0f, 500, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fresh();
    pat().Glb(1) = 3.5f;
    pat().Glb_Code(1) = c.code;
    CD::Assign_Parameter_Numbers();
    EXPECT_EQ(TT::Input_Error_Code, 0);
    EXPECT_EQ(pat().Glb_Num(1), c.n);
    // After decoding, the code cell holds the multiplier, not the word: 20.50 has become 0.50
    // here.
    EXPECT_FLOAT_EQ(pat().Glb_Code(1), c.m);
    // EXPECT_FLOAT_EQ treats -0 and +0 as equal, so the sign bit needs a check of its own. The
    // case -0.0f is the one that exercises it.
    EXPECT_FALSE(std::signbit(pat().Glb_Code(1)) && c.m == 0.0f) << "a zero multiplier keeps the plus sign";
    EXPECT_EQ(RD::Run.Maximum_Lcode, c.n);
    if (c.n > 0) {
      // Only a positive multiplier passes its value on as the start value. For -31.00 and 10.00
      // the cell VALX(n) stays at zero although the entry holds 3.5.
      EXPECT_FLOAT_EQ(D::VALX(c.n), c.m > 0.0f ? 3.5f : 0.0f);
    }
    EXPECT_TRUE(RD::is_true(RD::Run.Codes_Decoded));
  }
}

// Decoding visits phases (atoms, then the pattern loop) and takes the first positive, non-zero value.
TEST(Assign_Parameter_Numbers, StartValueComesFromFirstPositiveEntryInDecodingOrder) {
  struct Case {
    const char* name;
    std::vector<float> codes;   // atoms 1..n, slot 1
    std::vector<float> values;  // their X
    float global_code;          // global slot 1 of pattern 1, visited after the atoms
    float global_value;
    float expected;
  };
  // All nonzero words here carry number 2, so the entries compete for VALX(2). With atom codes -21
  // and 21 and values 0.1 and 0.2, the first is passed over for its sign and 0.2 is taken. A start
  // value as small as 1e-7 still counts as unset, so the next carrier replaces it with 0.3.
  const std::vector<Case> cases = {
      {"first atom wins", {21.0f, 21.0f}, {0.1f, 0.2f}, 21.0f, 9.0f, 0.1f},
      {"negative multiplier never sets it", {-21.0f, 21.0f}, {0.1f, 0.2f}, 0.0f, 0.0f, 0.2f},
      {"only negative carriers keep zero", {-21.0f, -20.5f}, {0.1f, 0.2f}, 0.0f, 0.0f, 0.0f},
      {"zero multiplier never sets it", {20.0f, 21.0f}, {0.1f, 0.2f}, 0.0f, 0.0f, 0.2f},
      {"tiny first value is replaced", {21.0f, 21.0f}, {1.0e-7f, 0.3f}, 0.0f, 0.0f, 0.3f},
      {"atoms before globals", {0.0f, 21.0f}, {0.0f, 0.4f}, 21.0f, 7.0f, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    RD::Phase(1).Nat = static_cast<int>(c.codes.size());
    for (size_t i = 0; i < c.codes.size(); ++i) {
      RD::Atoms(static_cast<int>(i) + 1).Code(1) = c.codes[i];
      RD::Atoms(static_cast<int>(i) + 1).Val(1) = c.values[i];
    }
    pat().Glb_Code(1) = c.global_code;
    pat().Glb(1) = c.global_value;
    CD::Assign_Parameter_Numbers();
    EXPECT_FLOAT_EQ(D::VALX(2), c.expected);
  }
}

// A code beyond MaxPARAM: code 100, two exact lines; an atom error lets decoding go on, others end it.
TEST(Assign_Parameter_Numbers, CodeBeyondMaxParamIsAnError) {
  Restore_MaxPARAM restore;
  struct Case {
    const char* name;
    float code;
    bool error;
    const char* line1;
  };
  // With a limit of 20, the word 201 has number 20 and passes, while 211 and -215.5 have number 21
  // and fail. The word is printed in a field of 12 characters with two decimals, and 3e10 does not
  // fit, so the field is filled with asterisks.
  const std::vector<Case> cases = {
      {"number equal to MaxPARAM", 201.0f, false, ""},
      {"MaxPARAM + 1", 211.0f, true, "Error in a code:       211.00"},
      {"negative", -215.5f, true, "Error in a code:      -215.50"},
      {"beyond any integer", 3.0e10f, true, "Error in a code: ************"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh(20);
    // These two values are marks: on an error the decoding must leave both run totals as they
    // were, which the end of the loop checks.
    RD::Run.N_Refined = 7;
    RD::Run.Maximum_Lcode = 3;
    // Slots 1 and 3 surround the bad word in slot 2, to show where decoding stops. Slot 1 is
    // already split into a multiplier, slot 3 is still a raw word.
    pat().Glb_Code(1) = 11.0f;
    pat().Glb_Code(2) = c.code;
    pat().Glb_Code(3) = 31.0f;
    CD::Assign_Parameter_Numbers();
    EXPECT_TRUE(RD::is_true(RD::Run.Codes_Decoded));
    if (!c.error) {
      EXPECT_EQ(TT::Input_Error_Code, 0);
      EXPECT_EQ(pat().Glb_Num(2), 20);
      continue;
    }
    EXPECT_EQ(TT::Input_Error_Code, 100);
    ASSERT_EQ(TT::Input_Error_Lines.count, 2);
    // error_line() drops leading blanks, so the indentation of 24 columns is checked on the raw
    // line.
    EXPECT_EQ(TT::Input_Error_Lines.lines(1).sub(1, 24), std::string(24, ' '));
    EXPECT_EQ(error_line(1), c.line1);
    EXPECT_EQ(TT::Input_Error_Lines.lines(2).trimmed(), "    The maximum number of parameters is:   20");
    EXPECT_FLOAT_EQ(pat().Glb_Code(1), 1.0f) << "visited before the error: a multiplier";
    EXPECT_FLOAT_EQ(pat().Glb_Code(2), c.code) << "the bad entry keeps its word";
    EXPECT_FLOAT_EQ(pat().Glb_Code(3), 31.0f) << "after the error: still a code word";
    EXPECT_EQ(RD::Run.N_Refined, 7);
    EXPECT_EQ(RD::Run.Maximum_Lcode, 3);
  }
}

// Atoms of all phases lie in one table, phase after phase: rows 1 and 2 belong to phase 1 and row
// 3 to phase 2. With a limit of 20, 301 (number 30) ends the atoms of phase 1, yet row 3 and the
// phase slots are still decoded. Then 222 (number 22) ends the decoding, and its message replaces
// the earlier one.
TEST(Assign_Parameter_Numbers, AtomErrorEndsOnlyThatPhasesAtomsAndLastErrorIsReported) {
  Restore_MaxPARAM restore;
  fresh(20);
  RD::Run.Nph = 2;
  RD::Phase(1).Nat = 2;
  RD::Phase(2).Nat = 1;
  RD::Phase_Pattern(2, 1).Contributes = 1;
  RD::Atoms(1).Code(1) = 11.0f;
  RD::Atoms(1).Code(2) = 301.0f;  // bad
  RD::Atoms(1).Code(3) = 21.0f;   // same atom, after the bad slot
  RD::Atoms(2).Code(1) = 31.0f;   // later atom of the same phase
  RD::Atoms(3).Code(1) = 41.0f;   // next phase
  // Type 2 on an atom gives line level 1, so the level stored for phase 2 shows that its atoms
  // were processed to the end despite the error in phase 1.
  RD::Atoms(3).N_t = 2;
  pp(1, 1).Code(1) = 51.0f;
  pat().Glb_Code(1) = 222.0f;  // bad, in the pattern loop
  pat().Glb_Code(2) = 61.0f;
  CD::Assign_Parameter_Numbers();
  EXPECT_EQ(TT::Input_Error_Code, 100);
  EXPECT_EQ(error_line(1), "Error in a code:       222.00");
  EXPECT_EQ(RD::Atoms(1).Num(1), 1);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(3), 21.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(2).Code(1), 31.0f);
  EXPECT_EQ(RD::Atoms(3).Num(1), 4);
  EXPECT_EQ(RD::Phase(2).Atom_Line_Level, 1);
  EXPECT_EQ(pp(1, 1).Num(1), 5);
  EXPECT_FLOAT_EQ(pat().Glb_Code(2), 61.0f);
}

// Without Aut multipliers without numbers stay unrefined; with Aut they get numbers in the numbering order.
TEST(Assign_Parameter_Numbers, AutomaticNumbering) {
  // One code entry with its input and the expected result. The field where selects the table, so a
  // single case can mix global, phase and atom entries and test the order in which they are
  // numbered.
  struct Slot {
    int where;  // 0 global slot s, 1 phase slot s, 2 atom 1 slot s
    int s;
    float code;
    float value;
    int n;    // number expected
    float m;  // multiplier expected
  };
  struct Case {
    const char* name;
    bool aut;
    std::vector<Slot> slots;
    int refined;  // expected number of refined parameters
  };
  // In the mixed case, 11 and 41 take numbers 1 and 4, leaving 2 and 3 free. The global entry gets
  // 2, the phase slot 3, and the atom gets 5, one above the largest. In the last case only 1 and 4
  // are in use, so 4 becomes 2 for both of its carriers. A multiplier of 1.5 or 2.0 without a
  // number loses 1 first, and 0.0005 is too small to be given a number.
  const std::vector<Case> cases = {
      {"no Aut",
       false,
       {{0, 1, 1.0f, 2.0f, 0, 1.0f}, {0, 2, 0.5f, 2.0f, 0, 0.5f}},
       0},
      {"Aut reduces multipliers above 1",
       true,
       {{0, 1, 1.0f, 1.0f, 1, 1.0f},
        {0, 2, 1.5f, 2.0f, 2, 0.5f},
        {0, 3, 2.0f, 3.0f, 3, 1.0f},
        {0, 4, -1.0f, 4.0f, 4, -1.0f},
        {0, 5, 0.0005f, 5.0f, 0, 0.0005f}},
       4},
      {"free numbers first, then above the largest, globals before phase slots before atoms",
       true,
       {{2, 1, 11.0f, 0.1f, 1, 1.0f},
        {1, 1, 41.0f, 2.0f, 4, 1.0f},
        {2, 2, 1.0f, 0.3f, 5, 1.0f},
        {1, 3, 1.0f, 0.7f, 3, 1.0f},
        {0, 1, 1.0f, 0.02f, 2, 1.0f}},
       5},
      {"gaps closed from the top",
       true,
       {{2, 1, 11.0f, 0.1f, 1, 1.0f}, {1, 1, 41.0f, 2.0f, 2, 1.0f}, {1, 2, -40.5f, 9.0f, 2, -0.5f}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    RD::Run.Aut = c.aut ? RD::L_True : RD::L_False;
    // A wrong count on purpose: with Aut on, the numbering must replace it with the number of
    // distinct parameters.
    RD::Run.N_Refined = 9;
    RD::Phase(1).Nat = 1;
    // Returns pointers to the code and value cells of a slot. The same code cell is written as a
    // word before the call and read as a multiplier after it.
    auto cell = [](const Slot& s) -> std::pair<float*, float*> {
      if (s.where == 0) return {&pat().Glb_Code(s.s), &pat().Glb(s.s)};
      if (s.where == 1) return {&pp().Code(s.s), &pp().Val(s.s)};
      return {&RD::Atoms(1).Code(s.s), &RD::Atoms(1).Val(s.s)};
    };
    auto num = [](const Slot& s) {
      if (s.where == 0) return pat().Glb_Num(s.s);
      if (s.where == 1) return pp().Num(s.s);
      return RD::Atoms(1).Num(s.s);
    };
    for (const Slot& s : c.slots) {
      *cell(s).first = s.code;
      *cell(s).second = s.value;
    }
    CD::Assign_Parameter_Numbers();
    ASSERT_EQ(TT::Input_Error_Code, 0);
    for (const Slot& s : c.slots) {
      SCOPED_TRACE(s.code);
      EXPECT_EQ(num(s), s.n);
      EXPECT_FLOAT_EQ(*cell(s).first, s.m);
      // Entries with a negative multiplier do not set a start value, so their value is not
      // compared.
      if (s.n > 0 && s.m > 0.0f) {
        EXPECT_FLOAT_EQ(D::VALX(s.n), s.value);
      }
    }
    if (c.aut) {
      EXPECT_EQ(RD::Run.N_Refined, c.refined);
    }
  }
}

// A new number beyond MaxPARAM is the same error as a decoded one.
TEST(Assign_Parameter_Numbers, AutomaticNumberBeyondMaxParamIsAnError) {
  Restore_MaxPARAM restore;
  fresh(2);
  RD::Run.Aut = RD::L_True;
  RD::Run.N_Refined = 2;
  pat().Glb_Code(1) = 11.0f;
  pat().Glb_Code(2) = 21.0f;
  // Numbers 1 and 2 are taken and the limit is 2, so this bare multiplier would need number 3. The
  // error line shows the word it would have become, -(10 * 3 + 1) = -31.00, and the entry itself
  // keeps number 0.
  pat().Glb_Code(3) = -1.0f;
  CD::Assign_Parameter_Numbers();
  EXPECT_EQ(TT::Input_Error_Code, 100);
  ASSERT_EQ(TT::Input_Error_Lines.count, 2);
  EXPECT_EQ(error_line(1), "Error in a code:       -31.00");
  EXPECT_EQ(error_line(2), "The maximum number of parameters is:    2");
  EXPECT_EQ(pat().Glb_Num(3), 0);
  EXPECT_EQ(RD::Run.N_Refined, 2);
}

// Pattern 2 not refined: its codes are cleared, Aut forced on; a phase only in pattern 2 is excluded.
TEST(Assign_Parameter_Numbers, UnrefinedPatternAndExcludedPhase) {
  // Two runs over the same tables, with N_Refined at 0 and at 3. The numbers come out the same in
  // both, and what differs is whether Aut is left on and which count remains.
  for (bool refines_nothing : {false, true}) {
    SCOPED_TRACE(refines_nothing);
    fresh();
    RD::Run.NPATT = 2;
    RD::Run.Refine_Pattern(2) = 0;
    RD::Run.Nph = 2;
    RD::Run.N_Refined = refines_nothing ? 0 : 3;
    RD::Phase(1).Nat = 1;
    RD::Phase(2).Nat = 1;
    // Phase 2 contributes to pattern 2 alone, and that pattern is not refined. This makes the
    // phase excluded, and its atom and vector codes are cleared with it.
    RD::Phase_Pattern(2, 2).Contributes = 1;
    RD::Atoms(1).Code(1) = 11.0f;
    RD::Atoms(2).Code(1) = 21.0f;
    RD::Phase(2).Nvk = 1;
    // The propagation vectors are kept in the restraint record of the phase, so an excluded phase
    // has to lose these codes too.
    RD::Restraints(2).Kvec(1).Code(1) = 31.0f;
    RD::Phase(2).Domain_Set = 1;
    auto& set = RD::Run.Domain_Sets(1);
    set.N_Domains = 2;
    set.Phase_Flag = RD::L_False;
    set.Code(1, 1) = 41.0f;
    set.Population(1, 1) = 0.6f;
    set.Code(1, 2) = 51.0f;
    set.Code(2, 1) = 61.0f;
    pp(1, 2).Code(1) = 71.0f;
    pp(2, 2).Code(3) = 81.0f;
    pat(2).Glb_Code(1) = 91.0f;
    // Number 10 is given to an entry of the refined pattern, far above the others, so that there
    // are gaps to close.
    pp(1, 1).Code(1) = 101.0f;
    CD::Assign_Parameter_Numbers();
    ASSERT_EQ(TT::Input_Error_Code, 0);
    EXPECT_FALSE(RD::is_true(RD::Phase(1).Excluded));
    EXPECT_TRUE(RD::is_true(RD::Phase(2).Excluded));
    EXPECT_EQ(RD::Atoms(2).Num(1), 0);
    EXPECT_FLOAT_EQ(RD::Atoms(2).Code(1), 0.0f);
    EXPECT_EQ(RD::Restraints(2).Kvec(1).Num(1), 0);
    EXPECT_EQ(pp(1, 2).Num(1), 0);
    EXPECT_EQ(pp(2, 2).Num(3), 0);
    EXPECT_EQ(pat(2).Glb_Num(1), 0);
    // domain populations ignore the exclusion; the last population and the chiral codes are cleared
    EXPECT_FLOAT_EQ(set.Code(2, 1), 0.0f);
    EXPECT_FLOAT_EQ(set.Code(1, 2), 0.0f);
    // numbers 1, 4 and 10 remain; closing the gaps from the top gives 10 -> 2 and 4 -> 3
    EXPECT_EQ(RD::Atoms(1).Num(1), 1);
    EXPECT_EQ(pp(1, 1).Num(1), 2);
    EXPECT_EQ(set.Param(1, 1), 3.0f);
    // The start value moves along with its number: 0.6 was stored under 4 and is found under 3
    // after the renumbering.
    EXPECT_FLOAT_EQ(D::VALX(3), 0.6f);
    // The largest number is the one met while decoding, taken before the gaps are closed, so it
    // stays 10 though the highest number in use is now 3.
    EXPECT_EQ(RD::Run.Maximum_Lcode, 10);
    if (refines_nothing) {
      EXPECT_EQ(RD::Run.N_Refined, 0);
      EXPECT_FALSE(RD::is_true(RD::Run.Aut));
    } else {
      EXPECT_EQ(RD::Run.N_Refined, 3);
      EXPECT_TRUE(RD::is_true(RD::Run.Aut));
    }
  }
}

// With Phase_Flag on, the second component of a domain is decoded as well as the first. For the
// last domain the first component keeps its number 3, while the second is cleared and gets none.
// With the flag off it is the last first component that is cleared, along with all second ones.
TEST(Assign_Parameter_Numbers, PopulationPairsDecodeBothComponents) {
  fresh();
  RD::Phase(1).Domain_Set = 2;
  auto& set = RD::Run.Domain_Sets(2);
  set.N_Domains = 2;
  set.Phase_Flag = RD::L_True;
  set.Code(1, 1) = 11.0f;
  set.Code(2, 1) = 21.0f;
  set.Code(1, 2) = 31.0f;
  set.Code(2, 2) = 41.0f;
  CD::Assign_Parameter_Numbers();
  EXPECT_EQ(set.Param(1, 1), 1.0f);
  EXPECT_EQ(set.Param(2, 1), 2.0f);
  EXPECT_EQ(set.Param(1, 2), 3.0f);
  EXPECT_EQ(set.Param(2, 2), 0.0f);
  EXPECT_FLOAT_EQ(set.Code(2, 2), 0.0f);
}

TEST(Assign_Parameter_Numbers, AtomLineLevel) {
  struct Case {
    const char* name;
    int jbt;
    int nt1, nt2;
    float imag;  // value of slot 10 of atom 2
    int level;
  };
  // The highest level asked for by either atom wins. Type 4 or 5 gives 3, an imaginary moment part
  // with Jbt 1 gives 2, and type 2 or 3 or a rigid body (Jbt 4 or -4) gives 1. So types 4 and 2
  // together give 3. Slot 10 counts by magnitude, with 1e-10 taken as zero, and it is ignored for
  // a rigid body.
  const std::vector<Case> cases = {
      {"isotropic", 0, 0, 0, 0.0f, 0},      {"anisotropic", 0, 2, 0, 0.0f, 1},
      {"anisotropic 3", 1, 0, 3, 0.0f, 1},  {"form factors", 0, 4, 2, 0.0f, 3},
      {"imaginary moment", 1, 0, 0, 0.5f, 2}, {"imaginary below 1e-9", 1, 0, 0, 1.0e-10f, 0},
      {"rigid body", 4, 0, 0, 0.5f, 1},     {"rigid body negative", -4, 0, 0, 0.0f, 1},
      {"beta and imaginary", 1, 2, 0, -0.5f, 2}, {"N_t 5", 0, 5, 0, 0.0f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    RD::Phase(1).Jbt = c.jbt;
    RD::Phase(1).Nat = 2;
    // Starts at the highest level to show that the level is worked out anew and can go down.
    RD::Phase(1).Atom_Line_Level = 3;
    RD::Atoms(1).N_t = c.nt1;
    RD::Atoms(2).N_t = c.nt2;
    RD::Atoms(2).Val(10) = c.imag;
    CD::Assign_Parameter_Numbers();
    EXPECT_EQ(RD::Phase(1).Atom_Line_Level, c.level);
  }
}

TEST(Assign_Parameter_Numbers, ProfileAndMagneticOnlyPhasesKeepAtomCodes) {
  // For these values of Jbt the atom rows are passed over altogether: the word 31 is not split, no
  // number is stored and the line level keeps its old value, even with an atom of type 4.
  for (int jbt : {2, 3, -2, -3}) {
    SCOPED_TRACE(jbt);
    fresh();
    RD::Phase(1).Jbt = jbt;
    RD::Phase(1).Nat = 1;
    RD::Phase(1).Atom_Line_Level = 2;
    RD::Atoms(1).Code(1) = 31.0f;
    RD::Atoms(1).N_t = 4;
    CD::Assign_Parameter_Numbers();
    EXPECT_FLOAT_EQ(RD::Atoms(1).Code(1), 31.0f);
    EXPECT_EQ(RD::Atoms(1).Num(1), 0);
    EXPECT_EQ(RD::Phase(1).Atom_Line_Level, 2);
  }
}

// Hel 1: the imaginary moment part is held perpendicular to the real part.
TEST(Assign_Parameter_Numbers, HelicalMomentConstraint) {
  // Slots 6 to 8 hold the real part of the moment and 9 to 11 the imaginary part, as components
  // along the axes for Jbt 1 and as size and two angles for Jbt -1.
  struct Case {
    const char* name;
    int jbt;
    std::vector<float> moment;  // slots 6 to 11
    int refined_slot;           // slot whose number switches the constraint on
    int fixed_slot;             // slot whose code and number the constraint clears
    int slot;                   // a value checked afterwards
    float expected;
    int other_slot;             // a second value checked
    float other;
  };
  // Axes: 1*1 + 0*0 + 1*z = 0 gives z = -1 in slot 11. Spherical: the cosine of the difference in
  // slots 7 and 10 is -cot(60) * cot(60) = -1/3, so slot 10 becomes 10 + 109.47 = 119.47. For 30
  // and 150 degrees that cosine would be 3, so slot 10 takes the 30 of slot 7 and slot 11 becomes
  // 30 + 90 = 120. A zero denominator leaves the value alone.
  const std::vector<Case> cases = {
      {"axes", 1, {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 7.0f}, 8, 11, 11, -1.0f, 10, 0.0f},
      {"axes, zero denominator keeps the value", 1, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 7.0f}, 8, 11, 11, 7.0f, 9, 1.0f},
      {"spherical, angles far apart", -1, {2.0f, 30.0f, 30.0f, 1.0f, 5.0f, 150.0f}, 7, 10, 11, 120.0f, 10, 30.0f},
      {"spherical", -1, {2.0f, 10.0f, 60.0f, 1.0f, 5.0f, 60.0f}, 7, 10, 10, 119.4712206f, 11, 60.0f},
      {"spherical, arc cosine of -1", -1, {2.0f, 10.0f, 45.0f, 1.0f, 5.0f, 45.0f}, 7, 10, 10, 190.0f, 11, 45.0f},
      {"spherical without solution keeps the value", -1, {2.0f, 10.0f, 0.0f, 1.0f, 5.0f, 45.0f}, 7, 10, 10, 5.0f,
       11, 45.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    RD::Phase(1).Jbt = c.jbt;
    RD::Phase(1).Hel = 1;
    RD::Phase(1).Nat = 1;
    // Right angles between the axes leave no cross terms in the scalar product, so the expected
    // values can be worked out by hand.
    for (int k = 4; k <= 6; ++k) RD::Set_Cell(pp().Cell, k, 90.0f);
    for (int k = 6; k <= 11; ++k) RD::Atoms(1).Val(k) = c.moment[static_cast<size_t>(k - 6)];
    RD::Atoms(1).Code(c.refined_slot) = 21.0f;
    // This slot starts with a number of its own, 3. The constraint determines its value, so code
    // and number must both be gone afterwards, also when the value could not be computed.
    RD::Atoms(1).Code(c.fixed_slot) = 31.0f;
    CD::Assign_Parameter_Numbers();
    EXPECT_NEAR(RD::Atoms(1).Val(c.slot), c.expected, 1.0e-3f);
    EXPECT_NEAR(RD::Atoms(1).Val(c.other_slot), c.other, 1.0e-4f);
    EXPECT_EQ(RD::Atoms(1).Num(c.fixed_slot), 0);
    EXPECT_FLOAT_EQ(RD::Atoms(1).Code(c.fixed_slot), 0.0f);
    EXPECT_EQ(RD::Atoms(1).Num(c.refined_slot), 2);
    // Zero denominators and arc cosines at or beyond their range must not leave an infinity or a
    // NaN in the moment.
    for (int k = 6; k <= 11; ++k) EXPECT_TRUE(std::isfinite(RD::Atoms(1).Val(k)));
  }
  // Without Hel, or with the switching slot unrefined, nothing moves.
  for (int hel : {0, 1}) {
    fresh();
    RD::Phase(1).Jbt = 1;
    RD::Phase(1).Hel = hel;
    RD::Phase(1).Nat = 1;
    RD::Atoms(1).Val(6) = 1.0f;
    RD::Atoms(1).Val(8) = 1.0f;
    RD::Atoms(1).Val(9) = 1.0f;
    RD::Atoms(1).Val(11) = 7.0f;
    // With Hel 0 the slot is refined but the constraint is off. With Hel 1 the constraint is on,
    // but 0.5 is a bare multiplier without a number, so it is not triggered. In both cases slot 11
    // keeps its value 7 and its number 3.
    RD::Atoms(1).Code(8) = hel == 0 ? 21.0f : 0.5f;
    RD::Atoms(1).Code(11) = 31.0f;
    CD::Assign_Parameter_Numbers();
    EXPECT_FLOAT_EQ(RD::Atoms(1).Val(11), 7.0f);
    EXPECT_EQ(RD::Atoms(1).Num(11), 3);
  }
}

// The NaCl job of the control file nacl_n.pcr, filled by hand as the reader leaves it.
TEST(Assign_Parameter_Numbers, NaclJobNumbersElevenParameters) {
  fresh();
  // With Aut off the decoding does not count the parameters, so this preset count has to come
  // through both decodings unchanged.
  RD::Run.N_Refined = 11;
  RD::Phase(1).Nat = 2;
  RD::Phase(1).Laue = 14;
  auto& g = pat();
  g.Glb(1) = 0.0f;
  g.Glb_Code(1) = 11.0f;  // Zero
  g.Glb(14) = 100.0f;
  g.Glb_Code(14) = 21.0f;  // background
  g.Glb(15) = 0.0f;
  g.Glb_Code(15) = 31.0f;
  RD::Atoms(1).Atom = "Na";
  RD::Atoms(1).Val(4) = 1.0f;
  RD::Atoms(1).Code(4) = 41.0f;
  RD::Atoms(2).Atom = "Cl";
  RD::Atoms(2).Val(4) = 1.0f;
  RD::Atoms(2).Code(4) = 51.0f;
  const float a = 5.635f;
  // Slots 6 to 8 hold reciprocal squares, here 1 / 5.635^2 = 0.03149, while the cell record below
  // holds the lengths themselves.
  const float A = 1.0f / (a * a);
  struct Ph {
    int slot;
    float value;
    float code;
  };
  for (const Ph& s : std::vector<Ph>{{1, 2.0f, 61.0f},
                                     {3, 0.15f, 71.0f},
                                     {4, -0.2f, 81.0f},
                                     {5, 0.12f, 91.0f},
                                     {16, 0.05f, 101.0f},
                                     {6, A, 111.0f},
                                     {7, A, 111.0f},
                                     {8, A, 111.0f},
                                     {9, 0.0f, 0.0f}}) {
    pp().Val(s.slot) = s.value;
    pp().Code(s.slot) = s.code;
  }
  for (int k = 1; k <= 3; ++k) RD::Set_Cell(pp().Cell, k, a);
  for (int k = 4; k <= 6; ++k) RD::Set_Cell(pp().Cell, k, 90.0f);

  // Decoding, rebuilding and decoding again must end at the same numbers as one decoding. Without
  // the rebuild in between, the second call would read the multiplier 1.0 as a word with number 0.
  CD::Assign_Parameter_Numbers();
  CD::Rebuild_Code_Words();
  EXPECT_FLOAT_EQ(pp().Code(6), 111.0f);
  CD::Assign_Parameter_Numbers();
  ASSERT_EQ(TT::Input_Error_Code, 0);
  CD::Mark_Fixed_Structure_Phases();

  EXPECT_EQ(RD::Run.N_Refined, 11);
  EXPECT_EQ(RD::Run.Maximum_Lcode, 11);
  EXPECT_FALSE(RD::is_true(RD::Phase(1).Fixed_Structure));
  struct Expect {
    const char* what;
    int num;
    float mult;
    float valx;
  };
  // Built after the second decoding because the rows copy numbers and multipliers. The rows stand
  // in the order of the expected numbers, so row i must have number i + 1. V shows that the sign
  // of a value does not matter for the start value: its multiplier is positive, so -0.2 is taken.
  const std::vector<Expect> expected = {
      {"Zero", g.Glb_Num(1), g.Glb_Code(1), 0.0f},
      {"Bck0", g.Glb_Num(14), g.Glb_Code(14), 100.0f},
      {"Bck1", g.Glb_Num(15), g.Glb_Code(15), 0.0f},
      {"Biso_Na", RD::Atoms(1).Num(4), RD::Atoms(1).Code(4), 1.0f},
      {"Biso_Cl", RD::Atoms(2).Num(4), RD::Atoms(2).Code(4), 1.0f},
      {"Scale", pp().Num(1), pp().Code(1), 2.0f},
      {"U", pp().Num(3), pp().Code(3), 0.15f},
      {"V", pp().Num(4), pp().Code(4), -0.2f},
      {"W", pp().Num(5), pp().Code(5), 0.12f},
      {"Y", pp().Num(16), pp().Code(16), 0.05f},
      {"a", pp().Num(6), pp().Code(6), A},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].what);
    EXPECT_EQ(expected[i].num, static_cast<int>(i) + 1);
    EXPECT_FLOAT_EQ(expected[i].mult, 1.0f);
    EXPECT_FLOAT_EQ(D::VALX(expected[i].num), expected[i].valx);
  }
  // b and c share the number of a; the run set-up later takes a itself from the phase cell table.
  EXPECT_EQ(pp().Num(7), 11);
  EXPECT_EQ(pp().Num(8), 11);
  EXPECT_EQ(pp().Num(9), 0);
  EXPECT_FLOAT_EQ(pp().Cell(1), 5.635f);
}

// A decoded table comes back as the code words it was made from.
TEST(Rebuild_Code_Words, RoundTripAndDroppedMultipliers) {
  struct Case {
    float code;
    bool aut;
    float rebuilt;
  };
  // A word is put back as sign * (10 * number + |multiplier|), so number 3 with -0.5 becomes
  // -30.5. A multiplier without a number is dropped to zero when Aut is off, and kept when Aut is
  // on, where the next decoding can still number it.
  const std::vector<Case> cases = {
      {-31.0f, false, -31.0f}, {20.5f, false, 20.5f}, {21.0f, false, 21.0f}, {10.0f, false, 10.0f},
      {30.0f, true, 30.0f},    {-30.5f, false, -30.5f}, {1.0f, false, 0.0f},  {1.0f, true, 1.0f},
      {0.0f, true, 0.0f},      {-0.5f, true, -0.5f},   {29.99999f, false, 29.99999f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fresh();
    RD::Phase(1).Nat = 1;
    // The same word goes into a global, a phase and an atom slot, since each table is rebuilt
    // separately.
    pat().Glb_Code(7) = c.code;
    pp().Code(12) = c.code;
    RD::Atoms(1).Code(13) = c.code;
    CD::Assign_Parameter_Numbers();
    // The set-up may hand over Aut switched after decoding (forced, or off again); the rebuild reads it now.
    RD::Run.Aut = c.aut ? RD::L_True : RD::L_False;
    CD::Rebuild_Code_Words();
    EXPECT_FALSE(RD::is_true(RD::Run.Codes_Decoded));
    EXPECT_FLOAT_EQ(pat().Glb_Code(7), c.rebuilt);
    EXPECT_FLOAT_EQ(pp().Code(12), c.rebuilt);
    EXPECT_FLOAT_EQ(RD::Atoms(1).Code(13), c.rebuilt);
  }
}

TEST(Rebuild_Code_Words, DoesNothingUnlessDecoded) {
  fresh();
  pat().Glb_Code(1) = 21.0f;
  // The number is there to expose an unwanted rebuild: joining 2 with the cell value 21 would
  // change the word.
  pat().Glb_Num(1) = 2;
  RD::Run.Codes_Decoded = RD::L_False;
  CD::Rebuild_Code_Words();
  EXPECT_FLOAT_EQ(pat().Glb_Code(1), 21.0f);
  // and a second rebuild after one decoding changes nothing either
  CD::Assign_Parameter_Numbers();
  CD::Rebuild_Code_Words();
  // The first rebuild clears Codes_Decoded, which turns this call into a no-op. Otherwise number 2
  // would be added to the finished word 21 once more.
  CD::Rebuild_Code_Words();
  EXPECT_FLOAT_EQ(pat().Glb_Code(1), 21.0f);
}

TEST(Rebuild_Code_Words, DomainsAndVectorsAndAutomaticNumbers) {
  fresh();
  RD::Run.Aut = RD::L_True;
  RD::Phase(1).Nvk = 1;
  RD::Restraints(1).Kvec(1).Code(2) = -1.0f;
  RD::Phase(1).Domain_Set = 1;
  auto& set = RD::Run.Domain_Sets(1);
  set.N_Domains = 2;
  set.Phase_Flag = RD::L_False;
  set.Code(1, 1) = 21.5f;
  // With Phase_Flag off, the second components are cleared in the decoding, so their numbers 3 and
  // 4 are not in use. That leaves the vector with 1 and the population with 2, hence a refined
  // count of 2.
  set.Code(2, 1) = 31.0f;
  set.Code(2, 2) = 41.0f;
  CD::Assign_Parameter_Numbers();
  CD::Rebuild_Code_Words();
  // the vector takes the free number 1; the numbered population keeps its multiplier 1.5
  EXPECT_FLOAT_EQ(set.Code(1, 1), 21.5f);
  EXPECT_FLOAT_EQ(set.Code(2, 1), 0.0f);
  EXPECT_FLOAT_EQ(set.Code(2, 2), 0.0f);
  EXPECT_FLOAT_EQ(RD::Restraints(1).Kvec(1).Code(2), -11.0f);
  EXPECT_EQ(RD::Run.N_Refined, 2);
}

TEST(Mark_Fixed_Structure_Phases, PhasesWithoutRefinedStructureAreMarked) {
  // One row describes phase 2 of a run whose phase 1 is always refined.
  struct Case {
    const char* name;
    int jbt;
    int nat;
    int atom_num;        // number on atom slot 2 of the last atom
    int furth;
    int tls_pattern;     // pattern whose slot 99 carries a number (0 none)
    bool marked;
  };
  // A number on an atom row keeps a phase unmarked, even with Jbt 2. For rigid bodies and symmetry
  // modes the extra phase slots count too, as far as Furth reaches: slot 99 is included with Furth
  // 2 but not with Furth 1. These slots are looked up in pattern 1 alone, so a number in pattern 2
  // does not prevent the mark.
  const std::vector<Case> cases = {
      {"fixed atoms", 0, 2, 0, 0, 0, true},
      {"no atoms", 0, 0, 0, 0, 0, true},
      {"refined atom", 0, 2, 3, 0, 0, false},
      {"profile matching", 2, 0, 0, 0, 0, true},
      {"profile matching with numbered atom rows", 2, 1, 3, 0, 0, false},
      {"rigid body, TLS refined", 4, 1, 0, 2, 1, false},
      {"rigid body, TLS refined in pattern 2 only", 4, 1, 0, 2, 2, true},
      {"symmetry modes, amplitude refined", -6, 1, 0, 3, 1, false},
      {"TLS slot beyond Furth", 4, 1, 0, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    RD::Run.NPATT = 2;
    RD::Run.Nph = 2;
    // This atom fills row 1, so the atoms of phase 2 start at row 2 and its last one is row 1 +
    // nat. An error in the row offset would make phase 2 see the number of phase 1.
    RD::Phase(1).Nat = 1;  // phase 1, refined, owns row 1
    RD::Atoms(1).Num(1) = 1;
    RD::Phase(2).Jbt = c.jbt;
    RD::Phase(2).Nat = c.nat;
    RD::Phase(2).Furth = c.furth;
    if (c.nat > 0) RD::Atoms(1 + c.nat).Num(2) = c.atom_num;
    if (c.tls_pattern > 0) RD::Phase_Pattern(2, c.tls_pattern).Num(99) = 5;
    CD::Mark_Fixed_Structure_Phases();
    EXPECT_FALSE(RD::is_true(RD::Phase(1).Fixed_Structure));
    EXPECT_EQ(RD::is_true(RD::Phase(2).Fixed_Structure), c.marked);
    // a later call never clears a mark
    RD::Atoms(1 + std::max(c.nat, 1)).Num(3) = 9;
    // Slot 98 with Furth 3 and the atom number above would count as refined structure in a first
    // call. A phase already marked has to keep its mark all the same.
    RD::Phase_Pattern(2, 1).Num(98) = 9;
    RD::Phase(2).Furth = 3;
    CD::Mark_Fixed_Structure_Phases();
    EXPECT_EQ(RD::is_true(RD::Phase(2).Fixed_Structure), c.marked);
  }
}

namespace {

// Members are built in the order written and destroyed in reverse, so the folder exists for the
// whole time the screen is captured.
struct Screen_Run {
  engine_test::Scratch_Folder folder{"codes"};
  engine_test::Screen_Capture screen;
};

}  // namespace

TEST(Apply_Symmetry_Constraints, LargestNumberOverAllCodes) {
  struct Case {
    const char* name;
    int nph;
    int where;  // 0 global, 1 phase slot 1800 of pattern 2, 2 atom slot 64, 3 vector, 4 domain component 2
    float code;
    int expected;
  };
  // The words are still raw here, so the number is taken from |code| / 10 without the fraction:
  // -121 gives 12 and 75.5 gives 7. Pattern 2 is searched as well as pattern 1, and the second
  // domain component counts although decoding may clear it. Without phases the atom, though
  // present in the table, is not visited.
  const std::vector<Case> cases = {
      {"global", 1, 0, -121.0f, 12},  {"phase slot", 1, 1, 75.5f, 7}, {"atom", 1, 2, 99.0f, 9},
      {"vector", 1, 3, 130.0f, 13},   {"domain", 1, 4, 141.0f, 14},   {"no phases: atoms do not count", 0, 2, 99.0f, 0},
      {"no phases: globals count", 0, 0, 51.0f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen_Run run;
    fresh();
    RD::Run.NPATT = 2;
    RD::Run.Nph = c.nph;
    // A stale value larger than any expected result: the search has to start from zero and not
    // from the old maximum.
    RD::Run.Maximum_Lcode = 77;
    RD::Phase(1).Nat = 1;
    RD::Phase(1).Nvk = 1;
    RD::Phase(1).Domain_Set = 1;
    RD::Run.Domain_Sets(1).N_Domains = 1;
    switch (c.where) {
      case 0: pat(2).Glb_Code(300) = c.code; break;
      case 1: pp(1, 2).Code(1800) = c.code; break;
      case 2: RD::Atoms(1).Code(64) = c.code; break;
      case 3: RD::Restraints(1).Kvec(1).Code(3) = c.code; break;
      default: RD::Run.Domain_Sets(1).Code(2, 1) = c.code; break;
    }
    CD::Apply_Symmetry_Constraints();
    EXPECT_EQ(RD::Run.Maximum_Lcode, c.expected);
  }
}

TEST(Apply_Symmetry_Constraints, OppositePropagationVectors) {
  struct Case {
    const char* name;
    bool aut;
    int cry;
    const char* sign;
    int nvk_after;
    float code1_after;  // code of component 1 of vector 1
  };
  // The global word 121 makes 12 the largest number. With Aut on, the bare multipliers 1.0 and
  // -0.5 become 131 and -140.5, raising the largest to 14, while 0.00005 is too small for a
  // number. With Aut off they stay as they are.
  const std::vector<Case> cases = {
      {"Aut 0: no new numbers", false, 0, "Y", 4, 1.0f},
      {"Aut 1 in a simulated annealing run: new number", true, 3, "Y", 4, 131.0f},
      {"no sign mark", false, 0, "N", 2, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen_Run run;
    fresh();
    RD::Run.Aut = c.aut ? RD::L_True : RD::L_False;
    RD::Run.Cry = c.cry;
    auto& ph = RD::Phase(1);
    ph.Nvk = 2;
    ph.Nvk_Sign = c.sign;
    auto& kv = RD::Restraints(1).Kvec;
    kv(1).K = {0.5f, 0.1f, 0.0f};
    kv(1).Code = {1.0f, 21.0f, 0.00005f};
    kv(2).K = {0.0f, 0.25f, 0.3f};
    kv(2).Code = {0.0f, -0.5f, -51.0f};
    pat().Glb_Code(1) = 121.0f;
    CD::Apply_Symmetry_Constraints();
    EXPECT_EQ(ph.Nvk, c.nvk_after);
    EXPECT_FLOAT_EQ(kv(1).Code(1), c.code1_after);
    if (c.nvk_after == 4) {
      for (int i = 1; i <= 2; ++i)
        for (int k = 1; k <= 3; ++k) {
          // Vector i gets its opposite at position i + 2, behind the original ones. The negated
          // word has the same number with the opposite multiplier, so both vectors follow one
          // parameter and stay opposite during refinement.
          EXPECT_FLOAT_EQ(kv(2 + i).K(k), -kv(i).K(k));
          EXPECT_FLOAT_EQ(kv(2 + i).Code(k), -kv(i).Code(k));
        }
      EXPECT_FLOAT_EQ(kv(1).Code(2), 21.0f);
      EXPECT_FLOAT_EQ(kv(1).Code(3), 0.00005f);
      EXPECT_FLOAT_EQ(kv(2).Code(2), c.aut ? -140.5f : -0.5f);
      EXPECT_EQ(RD::Run.Maximum_Lcode, c.aut ? 14 : 12);
    } else {
      // Without the sign mark nothing is written behind the second vector.
      EXPECT_FLOAT_EQ(kv(3).K(1), 0.0f);
    }
  }
}

TEST(Apply_Symmetry_Constraints, DlimItemsOfThePhaseName) {
  struct Case {
    const char* name_line;
    std::vector<std::string> lines;  // screen lines
    float dlim1, dlim2;
  };
  // Each DLIM in the name is followed by a pattern number and a value, separated by blanks, "=" or
  // ",". The pair is echoed even when it is refused: a pattern outside 1 to 2 or a missing or zero
  // value gives the warning and changes nothing. The keyword is matched in capitals only, so
  // "dlim" prints nothing.
  const std::vector<Case> cases = {
      {"NaCl DLIM 2 1.25", {" => Values of n_pat and dlim:   2   1.250"}, 0.0f, 1.25f},
      {"NaCl DLIM=1 0.8 DLIM 2,1.5",
       {" => Values of n_pat and dlim:   1   0.800", " => Values of n_pat and dlim:   2   1.500"},
       0.8f,
       1.5f},
      {"NaCl DLIM x",
       {" => Values of n_pat and dlim:   0   0.000", " => W A R N I N G: Dlim not applied!"},
       0.0f,
       0.0f},
      {"NaCl DLIM 2", {" => Values of n_pat and dlim:   2   0.000", " => W A R N I N G: Dlim not applied!"}, 0.0f, 0.0f},
      {"NaCl DLIM 3 1.0", {" => Values of n_pat and dlim:   3   1.000", " => W A R N I N G: Dlim not applied!"}, 0.0f,
       0.0f},
      {"NaCl DLIM 0 1.0", {" => Values of n_pat and dlim:   0   1.000", " => W A R N I N G: Dlim not applied!"}, 0.0f,
       0.0f},
      {"NaCl dlim 1 1.0", {}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name_line);
    Screen_Run run;
    fresh();
    RD::Run.NPATT = 2;
    RD::Phase(1).Name = c.name_line;
    CD::Apply_Symmetry_Constraints();
    // The front end may put its own marker before a screen line; the text itself must end the line.
    const auto lines = run.screen.lines();
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // Drops the four characters " => " from the expected line, so that what precedes the text
      // does not matter. Warnings are compared in full below.
      const std::string tail = c.lines[i].substr(4);
      EXPECT_TRUE(lines[i].size() >= tail.size() && lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail) == 0)
          << lines[i];
      if (tail.rfind("W A R N", 0) == 0) {
        EXPECT_EQ(lines[i], c.lines[i]);
      }
    }
    EXPECT_FLOAT_EQ(pp(1, 1).DLIM, c.dlim1);
    EXPECT_FLOAT_EQ(pp(1, 2).DLIM, c.dlim2);
  }
}

TEST(Apply_Symmetry_Constraints, DlimAtTheEndOfTheName) {
  Screen_Run run;
  fresh();
  RD::Run.NPATT = 2;
  vx::rt::Text<164> name;
  // The text fills the last 8 of 164 columns, so the value 1 stands in the very last one. Reading
  // it must work without a blank behind it.
  name.put(157, 164, "DLIM 2 1");
  RD::Phase(1).Name = name;
  CD::Apply_Symmetry_Constraints();
  EXPECT_FLOAT_EQ(pp(1, 2).DLIM, 1.0f);
  name = "";
  // The keyword itself now ends the name, leaving nothing to read after it. This call echoes zeros
  // and adds the warning, which together with the one line of the first call makes three.
  name.put(161, 164, "DLIM");
  RD::Phase(1).Name = name;
  CD::Apply_Symmetry_Constraints();
  const auto lines = run.screen.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], " => W A R N I N G: Dlim not applied!");
}

// Aut 1 outside simulated annealing runs the command and site constraints: an atom without codes on a
// phase without commands stays as it is, without a screen line, whatever the switches.
TEST(Apply_Symmetry_Constraints, AutomaticConstraintsRunQuietly) {
  struct Case {
    bool aut;
    int cry;
    int nph;
  };
  // Cry 3 with Aut on and Aut off are the two settings that pass over the constraints; with Nph 0
  // there is no phase to apply them to.
  const std::vector<Case> cases = {{true, 0, 1}, {true, 2, 1}, {true, 3, 1}, {false, 0, 1}, {true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.aut) + " " + std::to_string(c.cry) + " " + std::to_string(c.nph));
    Screen_Run run;
    fresh();
    RD::Run.Aut = c.aut ? RD::L_True : RD::L_False;
    RD::Run.Cry = c.cry;
    RD::Run.Nph = c.nph;
    RD::Atoms(1).Code(1) = 0.0f;
    RD::Phase(1).Nat = 1;
    EXPECT_NO_THROW(CD::Apply_Symmetry_Constraints());
    EXPECT_EQ(RD::Atoms(1).Code(1), 0.0f);
    EXPECT_TRUE(run.screen.lines().empty());
  }
}

// The operations without a caller in the engine share the decoding rule but not the run-level steps.
TEST(Refinement_Code_Operations, DecodeAllCodesLeavesTheRunStateAlone) {
  fresh();
  RD::Run.NPATT = 2;
  RD::Run.Refine_Pattern(2) = 0;
  RD::Run.N_Refined = 4;
  RD::Run.Maximum_Lcode = 9;
  RD::Phase(1).Nat = 1;
  RD::Atoms(1).Code(2) = 41.0f;
  pat(1).Glb_Code(1) = 1.0f;
  pat(2).Glb_Code(1) = 71.0f;
  // Starts below any valid result, so the 4 must come from the call. The word 71 in the unrefined
  // pattern is cleared without being counted, or the result would be 7.
  int largest = -1;
  CD::Decode_All_Codes(largest);
  EXPECT_EQ(largest, 4);
  EXPECT_EQ(RD::Atoms(1).Num(2), 4);
  EXPECT_EQ(pat(1).Glb_Num(1), 0) << "no automatic numbering";
  EXPECT_FLOAT_EQ(pat(2).Glb_Code(1), 0.0f);
  EXPECT_FALSE(RD::is_true(RD::Run.Aut));
  EXPECT_FALSE(RD::is_true(RD::Run.Codes_Decoded));
  EXPECT_EQ(RD::Run.N_Refined, 4);
  // The counterpart of the run-level call: the largest number is handed back through the argument
  // and not stored in the run.
  EXPECT_EQ(RD::Run.Maximum_Lcode, 9);
}

TEST(Refinement_Code_Operations, LargestCodeNumberChangesNothing) {
  fresh();
  RD::Phase(1).Nat = 1;
  RD::Atoms(1).Code(5) = -91.5f;
  pat().Glb_Code(3) = 31.0f;
  int largest = 0;
  // Reads raw words and leaves them raw: -91.5 gives 9 through its magnitude, and the entry keeps
  // its word and gets no number.
  CD::Largest_Code_Number(largest);
  EXPECT_EQ(largest, 9);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(5), -91.5f);
  EXPECT_EQ(RD::Atoms(1).Num(5), 0);
}

TEST(Refinement_Code_Operations, NumberCodesAutomaticallySetsTheRefinedCount) {
  fresh();
  pat().Glb_Code(1) = 0.5f;
  pat().Glb(1) = 4.0f;
  pat().Glb_Code(2) = 1.0f;
  pat().Glb_Num(2) = 3;
  // The argument is the largest number in use. Slot 1 takes the free number 1, then number 3 moves
  // down to 2 to close the gap. The call numbers the codes even though fresh() has switched Aut
  // off, so testing that switch is up to the caller.
  CD::Number_Codes_Automatically(3);
  EXPECT_EQ(pat().Glb_Num(1), 1);
  EXPECT_FLOAT_EQ(D::VALX(1), 4.0f);
  EXPECT_EQ(pat().Glb_Num(2), 2);
  EXPECT_EQ(RD::Run.N_Refined, 2);
}

TEST(Refinement_Code_Operations, DecodePhaseAtomCodesStoresTheLevelOnlyWithoutError) {
  Restore_MaxPARAM restore;
  for (bool bad : {false, true}) {
    SCOPED_TRACE(bad);
    fresh(20);
    RD::Phase(1).Atom_Line_Level = 0;
    RD::Atoms(1).N_t = 4;
    RD::Atoms(2).Code(1) = bad ? 501.0f : 51.0f;
    int largest = 2;
    // The atoms to decode are given by the arguments, since Nat is zero after fresh(). The largest
    // number is passed in and updated: 51 raises it from 2 to 5, whereas 501, number 50 with a
    // limit of 20, fails and leaves both it and the line level alone.
    CD::Decode_Phase_Atom_Codes(1, 2, 0, largest, false);
    EXPECT_EQ(RD::Phase(1).Atom_Line_Level, bad ? 0 : 3);
    EXPECT_EQ(largest, bad ? 2 : 5);
    EXPECT_EQ(TT::Input_Error_Code, bad ? 100 : 0);
  }
  fresh();
  RD::Atoms(1).Code(1) = 51.0f;
  int largest = 0;
  CD::Decode_Phase_Atom_Codes(1, 1, 0, largest, true);
  EXPECT_FLOAT_EQ(RD::Atoms(1).Code(1), 0.0f) << "an excluded phase loses its atom codes";
  EXPECT_EQ(RD::Atoms(1).Num(1), 0);
}

// A code word far beyond any parameter number must not overflow the numbers given to the -k vectors.
TEST(Apply_Symmetry_Constraints, HugeCodeWordWithNewVectorNumbers) {
  // 3e10 / 10 does not fit a 32-bit integer, and a NaN has no number at all. 2.1e10 / 10 = 2.1e9
  // just fits, but multiplying it by 10 again to form a new word does not.
  for (float huge : {3.0e10f, std::nanf(""), 2.1e10f}) {
    SCOPED_TRACE(huge);
    Screen_Run run;
    fresh();
    RD::Run.Aut = RD::L_True;
    RD::Run.Cry = 3;
    pat().Glb_Code(2) = huge;
    RD::Phase(1).Nvk = 1;
    RD::Phase(1).Nvk_Sign = "Y";
    RD::Restraints(1).Kvec(1).Code = {1.0f, 1.0f, 1.0f};
    CD::Apply_Symmetry_Constraints();
    EXPECT_EQ(RD::Phase(1).Nvk, 2);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_TRUE(std::isfinite(RD::Restraints(1).Kvec(1).Code(k)));
      // A word above 10 has a number of at least 1, so each bare multiplier 1.0 has been given
      // one. The exact number is left open, as it depends on how the huge word is limited.
      EXPECT_GT(RD::Restraints(1).Kvec(1).Code(k), 10.0f);
      EXPECT_FLOAT_EQ(RD::Restraints(1).Kvec(2).Code(k), -RD::Restraints(1).Kvec(1).Code(k));
    }
    EXPECT_GT(RD::Run.Maximum_Lcode, 3);
  }
}
