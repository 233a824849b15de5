// The shift, size and strain lines of a phase in one pattern: each model's lines in their slots, the condition
// tables and axes, and the refusals of selectors that name no model.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"

namespace CR = Vardex_Control_Reader;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::Scratch_Folder;

namespace {

// The lines of one pattern as the control-file writer lays them out, with the strain and size models given.
std::string scale(int strain_model) {
  // The strain model is the seventh item of the value line and has no partner in the code line,
  // which holds six codes. Str1 to Str3 are non-zero (0.1, 0.2, 0.3 with codes 71, 81, 91).
  return "   2.0000       0.0000   0.00000   0.10000   0.20000   0.30000       " + std::to_string(strain_model) +
         "\n     61.000      0.000     0.000     71.00     81.00     91.00\n";
}
// The size model closes the value line as its eighth item. The first three widths must not all be
// zero here, because preset leaves Res at 0 and a group with zero widths and no resolution file is
// refused with error 100 before any model line counts.
std::string widths(int size_model) {
  return "   0.150000  -0.200000   0.120000   0.000000   0.050000   0.000000   0.000000    " +
         std::to_string(size_model) + "\n     71.000     81.000     91.000      0.000    101.000      0.000      0.000\n";
}
// With a = b and right angles, 1/d^2 of (0 0 1) is simply 1/c^2 = 1/2.959^2, about 0.1142, which
// is the number the shift-axis case compares with.
const std::string Cell =
    "   4.594000   4.594000   2.959000  90.000000  90.000000  90.000000\n"
    "    111.000      0.000      0.000      0.000      0.000      0.000\n";
// Eight items, because preset chooses Npr 7; the other profiles take a line of six, so changing
// Npr there means changing this line too.
const std::string Orient8 =
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
// Stands behind the group in each fragment. Finding it as the next unread line proves that the
// reader took exactly the lines of the model, neither one too few nor one too many.
const std::string Next = "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot";

// n numbered values (first, first + 1, ...) and their codes 10 times as large, on two lines.
std::string pair(int n, int first) {
  // For example pair(2, 7) gives the lines " 7.0 8.0" and " 70.0 80.0". The factor of ten lets a
  // check tell a value from a code, and the running numbers show a swapped or shifted slot.
  std::string v, c;
  for (int i = 0; i < n; ++i) {
    v += " " + std::to_string(first + i) + ".0";
    c += " " + std::to_string(10 * (first + i)) + ".0";
  }
  return v + "\n" + c + "\n";
}

using Outcome = engine_test::Reader_Outcome;

// The run data are global and outlive a case, so this has to run before each read. It sets by hand
// the counts and flags that would otherwise bring optional lines into the group, such as phase
// shifts, orientation axes and propagation vectors.
void preset(int sol, int str) {
  RD::Set_Control_Defaults();
  RD::Run.NPATT = 1;
  RD::Run.Cry = 0;
  RD::Pattern(1).Res = RD::Pattern(1).Uni = RD::Pattern(1).Nor = RD::Pattern(1).Negative_Ratio = 0;
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  pp.Contributes = 1;
  pp.Npr = 7;
  pp.Irf = pp.Ph_Shift = pp.Nsp_Ref = pp.Num_ScaleFact = 0;
  pp.Pref(3, 1) = 1.0f;
  pp.naxes = pp.N_Int_steps = 0;
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 0;
  ph.Laue = 5;
  ph.Furth = ph.Nvk = 0;
  // Sol and Str are set in the phase record, while the strain and size models reach the reader
  // through the text of scale() and widths(). A case therefore needs both routes to choose its
  // model.
  ph.Sol = sol;
  ph.Str = str;
  ph.Cell_Info = "#preset";
  // Reading a cell marks it as kept for the phase, so the marks of the case before are cleared;
  // otherwise a case would start with a cell that it has not read.
  for (auto& p : RD::Phase) p.Kept_Cell.fill(0);
}

// The model lines go behind the orientation lines, which is where the reader looks for them. The
// result lies in two places: the outcome returned here and the global parameter table that val()
// and code() read afterwards.
Outcome read_group(int strain_model, int size_model, const std::string& micro) {
  const std::string content = scale(strain_model) + widths(size_model) + Cell + Orient8 + micro + Next + "\n";
  Outcome r = engine_test::run_on_fragment(content, [] { CR::Read_Phase_Pattern_Lines(1); });
  // A stop of -1 means that the run was not stopped. After a real stop the error lines are
  // dropped, so that they are compared only for reads that came back.
  if (r.stop >= 0) r.errors.clear();
  return r;
}

float val(int k) { return RD::Phase_Pattern(1, 1).Val(k); }
float code(int k) { return RD::Phase_Pattern(1, 1).Code(k); }

// The slots from `first` hold first_value, first_value + 1, ... for n slots.
void expect_run(int first, int n, int first_value) {
  // The numbers are small integers, which single precision holds exactly, so plain equality is
  // enough and no tolerance is needed.
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(val(first + i), float(first_value + i)) << "slot " << first + i;
    EXPECT_EQ(code(first + i), float(10 * (first_value + i))) << "slot " << first + i;
  }
}

namespace slot = Vardex_Run_Data::slot;

}  // namespace

// Each row gives the four selectors, the model's own lines and a check of the table. The rows
// share one loop, and an ASSERT in it ends the whole test, so the rows after a failed read are not
// tried; the trace names the row concerned.
TEST(Read_Microstructure_Lines, EachModelReadsItsLinesIntoItsSlots) {
  Scratch_Folder folder("micro_lines");
  struct Case {
    const char* name;
    // A row's four integers stand in this order: 0, 4, 14, 21 means Sol 0, Str 4, Strain-Model 14
    // and Size-Model 21.
    int sol, str, strain_model, size_model;
    std::string micro;
    std::function<void()> check;
  };
  // Left open at the end, because ModS is the fourth item of the same line; each row appends its
  // model number and then the line of three codes.
  const std::string shift_line = "  0.01 0.02 0.03 ";
  const std::vector<Case> cases = {
      {"Sol 1, ModS 0", 1, 0, 0, 0, shift_line + "0\n 381 391 401\n",
       [] {
         EXPECT_EQ(val(slot::Shift1), 0.01f);
         EXPECT_EQ(val(slot::Shift3), 0.03f);
         EXPECT_EQ(code(slot::Shift2), 391.0f);
         EXPECT_EQ(RD::Phase(1).ModS, 0);
       }},
      {"ModS 1 and its axis", 1, 0, 0, 0, shift_line + "1\n 0 0 0\n 0.0 0.0 1.0 Shift-cos(1) or Shift-sin(-1) axis\n",
       [] {
         EXPECT_EQ(RD::Phase(1).Shift_Axis(3), 1.0f);
         // The axis's 1/d^2 under the phase's metric: 1/c^2.
         EXPECT_NEAR(RD::Phase(1).Shift_Axis(4), 1.0f / (2.959f * 2.959f), 1e-6f);
       }},
      {"ModS -102", 1, 0, 0, 0, shift_line + "-102\n 0 0 0\n" + pair(4, 1) + pair(5, 5) + pair(4, 10),
       [] {
         // The first pair fills four slots, and the next values start six slots behind the model's
         // first one, not four. The pairs of five and four are numbered 5 to 13 without a gap, so
         // one run of nine covers both.
         expect_run(slot::Shift_Model_First, 4, 1);
         expect_run(slot::Shift_Model_First + 6, 9, 5);
       }},
      {"ModS 105", 1, 0, 0, 0, shift_line + "105\n 0 0 0\n" + pair(2, 1) + pair(4, 3),
       [] {
         // Same layout as for ModS -102 with fewer terms: 1 and 2 at the start, then 3 to 6 from
         // the seventh slot on.
         expect_run(slot::Shift_Model_First, 2, 1);
         expect_run(slot::Shift_Model_First + 6, 4, 3);
       }},
      {"ModS -3", 1, 0, 0, 0,
       shift_line + "-3\n 0 0 0\n 0 0 1 4 2 0.5 651\n 1 1 0 3 3 0.6 661\n 1 0 0 0 1 0.7 671\n",
       [] {
         // ModS -3 stands for three condition lines, each with five integers, a value and its
         // code. The value of line n goes to the n-th slot, and Shift_Cond(i, n) is integer i of
         // line n: Shift_Cond(5, 3) is the 1 in front of 0.7.
         EXPECT_EQ(val(slot::Shift_Model_First), 0.5f);
         EXPECT_EQ(code(slot::Shift_Model_First + 2), 671.0f);
         EXPECT_EQ(RD::Phase(1).Shift_Cond(4, 1), 4);
         EXPECT_EQ(RD::Phase(1).Shift_Cond(5, 3), 1);
       }},
      {"Size-Model 16", 0, 0, 0, 16, pair(6, 1) + pair(1, 7),
       [] {
         expect_run(slot::Size_First, 7, 1);
         EXPECT_EQ(val(slot::Size_First + 7), 0.0f);
       }},
      {"Size-Model -2", 0, 0, 0, -2, " 0 0 0 1 0 0 2 0 0.4 511\n 1 2 3 0 0 0 1 1 0.5 521\n",
       [] {
         // Each line has eight integers, a value and a code. The first three integers go to
         // Size_Cond_Signs and the other five to Size_Cond, so Size_Cond(4, 1) is the seventh
         // integer of the first line, 2.
         EXPECT_EQ(val(slot::Size_First + 1), 0.5f);
         EXPECT_EQ(code(slot::Size_First), 511.0f);
         EXPECT_EQ(RD::Phase(1).Size_Cond_Signs(3, 2), 3);
         EXPECT_EQ(RD::Phase(1).Size_Cond(4, 1), 2.0f);
         EXPECT_EQ(RD::Phase(1).Size_Cond_Zero, 1);
       }},
      {"Size-Model 30", 0, 0, 0, 30, pair(6, 1), [] { expect_run(slot::Size_First, 6, 1); }},
      {"Size-Model 12", 0, 0, 0, 12, "", [] {}},
      {"Size-Model 1", 0, 0, 0, 1, " 1 1 0\n", [] { EXPECT_EQ(RD::Phase(1).Platelet(2), 1.0f); }},
      {"Str 1, Strain-Model 1", 0, 1, 1, 0, pair(5, 1) + pair(5, 6) + pair(5, 11) + " 0.3 331\n",
       [] {
         // Three pairs of five lie back to back in 15 slots. The Lorentzian strain follows with
         // value and code on a single line, unlike the pairs.
         expect_run(slot::Strain_First, 15, 1);
         EXPECT_EQ(val(slot::Lor_Strain), 0.3f);
       }},
      {"Str 4, Strain-Model 1", 0, 4, 1, 0, pair(5, 1) + pair(1, 6) + " 0.3 331\n",
       [] { expect_run(slot::Strain_First, 6, 1); }},
      // An older file's trailing zeros after the model's values are not taken.
      {"Str 4, Strain-Model 5", 0, 4, 5, 0, pair(4, 1) + " 5.0 6.0 0.0 0.0\n 50.0 60.0 0.0 0.0\n 0.3 331\n",
       [] { expect_run(slot::Strain_First, 6, 1); }},
      {"Str 1, Strain-Model 13", 0, 1, 13, 0, pair(2, 1) + " 0.3 331\n",
       [] { expect_run(slot::Strain_First, 2, 1); }},
      // The general and cell-spread forms have the Lorentzian strain line too.
      {"Str 1, Strain-Model 0", 0, 1, 0, 0, pair(6, 1) + pair(6, 7) + " 0.3 331\n",
       [] { expect_run(slot::Strain_First + 3, 12, 1); }},
      {"Str 0, Strain-Model 7", 0, 0, 7, 0, " 0 0 1\n 0.3 331\n",
       [] { EXPECT_EQ(RD::Phase(1).Strain_Axis(3), 1.0f); }},
      {"Str 0, Strain-Model 9", 0, 0, 9, 0, pair(5, 4) + " 0.3 331\n",
       [] { expect_run(slot::Strain_First + 3, 5, 4); }},
      // Str -1: the generalised size before the S_hkl lines; with Strain-Model 0 the twelve general parameters.
      {"Str -1, Strain-Model 3", 0, -1, 3, 0, pair(6, 1) + pair(6, 7) + " 0.3 331\n",
       [] {
         expect_run(slot::Size_First, 6, 1);
         expect_run(slot::Strain_First, 6, 7);
         EXPECT_EQ(val(slot::Lor_Strain), 0.3f);
       }},
      {"Str -1, Strain-Model 0", 0, -1, 0, 0, pair(6, 1) + pair(6, 7),
       [] {
         // The twelve general parameters start three slots behind Strain_First. The zero in the
         // first size slot shows that the first six values were not taken for a size, as they are
         // with Strain-Model 3.
         expect_run(slot::Strain_First + 3, 12, 1);
         EXPECT_EQ(val(slot::Size_First), 0.0f);
       }},
      {"Str 2", 0, 2, 0, 0, pair(6, 1), [] { expect_run(slot::Size_First, 6, 1); }},
      {"Str 3", 0, 3, 0, 0, pair(6, 1) + pair(6, 7) + pair(6, 13) + " 0.3 331\n",
       [] {
         expect_run(slot::Size_First, 6, 1);
         expect_run(slot::Strain_First + 3, 12, 7);
       }},
      {"Str 4, Strain-Model 14 with Size-Model 21", 0, 4, 14, 21, pair(6, 1) + pair(2, 7) + pair(4, 11) + " 0.3 331\n",
       [] {
         // The size lines are read before the strain lines, whatever the order of the selectors: 1
         // to 8 are the six plus two values of the size model, 11 to 14 those of the strain model.
         expect_run(slot::Size_First, 8, 1);
         expect_run(slot::Strain_First, 4, 11);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    preset(c.sol, c.str);
    Outcome r = read_group(c.strain_model, c.size_model, c.micro);
    ASSERT_EQ(r.stop, -1);
    ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.next, Next);
    // Runs last, since it reads the global table that this read has just filled and that the next
    // preset will reset.
    c.check();
  }
}

// A refused selector is reported as error 100 with the run not stopped. The whole list of messages
// is compared, so a second message after the first would fail the test as well.
TEST(Read_Microstructure_Lines, SelectorsThatNameNoModelAreRefused) {
  Scratch_Folder folder("micro_refused");
  struct Case {
    int sol, str, strain_model, size_model;
    std::string micro;
    std::string line;
  };
  // A negative ModS is normally a count of condition lines, as in the case of ModS -3. So -12 and
  // -101 are refused as counts that are too large, whereas -102 names a model of its own.
  const std::vector<Case> cases = {
      {1, 0, 0, 0, "  0 0 0 -12\n 0 0 0\n", " Too many shift conditions!"},
      {1, 0, 0, 0, "  0 0 0 50\n 0 0 0\n", " Unknown hkl-dependent shift model: ModS = 50"},
      {1, 0, 0, 0, "  0 0 0 -101\n 0 0 0\n", " Too many shift conditions!"},
      {2, 0, 0, 0, "", " Unknown peak-shift flag: Sol = 2 for phase 1 (0 or 1)"},
      {0, 1, 20, 0, "", " Unknown strain model: Strain-Model = 20 for phase 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    preset(c.sol, c.str);
    Outcome r = read_group(c.strain_model, c.size_model, c.micro);
    EXPECT_EQ(r.stop, -1);
    EXPECT_EQ(r.error, 100);
    EXPECT_EQ(r.errors, std::vector<std::string>{c.line});
  }
  // A model line with fewer values than the model needs is the reader's descriptor error.
  preset(1, 0);
  // The line holds two items where the shift line needs four, its three values and ModS.
  Outcome r = read_group(0, 0, "  0.01 0.02\n");
  EXPECT_NE(r.error, 0);
}

// Special reflections: their indices into the table, their five corrections into the slots behind the phase's
// fixed ones and those of the earlier phases; a count that would go past the last slot is refused.
TEST(Read_Special_Reflections, CorrectionsGoBehindTheEarlierPhases) {
  Scratch_Folder folder("micro_special");
  // A line holds four integers and then five pairs of value and code. Special_Reflections(i, n) is
  // integer i of line n, so (1, 2) is the leading 2 of the second line.
  const std::string lines =
      "  1 1 0 0  0.01 981 0.02 991 0.03 1001 0.04 1011 0.05 1021\n"
      "  2 0 0 0  0.11 1031 0.12 1041 0.13 1051 0.14 1061 0.15 1071\n";
  for (int earlier : {0, 3}) {
    SCOPED_TRACE(earlier);
    preset(0, 0);
    RD::Phase_Pattern(1, 1).Nsp_Ref = 2;
    Outcome r = engine_test::run_on_fragment(lines + Next + "\n", [earlier] {
      RD::Phase_Pattern(2, 1) = RD::Phase_Pattern_Record{};
      // Both phases get the same last fixed slot, so that the start of the corrections depends
      // only on the reflections counted for phase 1.
      RD::Phase(2).Last_Fixed_Slot = RD::Phase(1).Last_Fixed_Slot;
      RD::Phase_Pattern(1, 1).Nsp_Ref = earlier;
      RD::Phase_Pattern(2, 1).Nsp_Ref = 2;
      CR::Read_Special_Reflections(2, 1);
    });
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.next, Next);
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(2, 1);
    // With three earlier reflections s0 is 97 + 15 = 112 and the two reflections take slots 113 to
    // 122; with none they take 98 to 107. Thus s0 + 5 is the last correction of the first
    // reflection and s0 + 10 that of the second.
    const int s0 = slot::Last_Fixed + 5 * earlier;
    EXPECT_EQ(pp.Val(s0 + 1), 0.01f);
    EXPECT_EQ(pp.Code(s0 + 5), 1021.0f);
    EXPECT_EQ(pp.Val(s0 + 10), 0.15f);
    EXPECT_EQ(pp.Special_Reflections(1, 2), 2);
    EXPECT_EQ(pp.Special_Reflections(2, 1), 1);
  }
  // 97 + 5 x 341 = 1802 slots.
  preset(0, 0);
  // 340 reflections would end at slot 1797 and still fit; 341 is the first count that does not.
  // The fragment has only two lines, and the single message shows that the count is refused before
  // lines are missed.
  Outcome r = engine_test::run_on_fragment(lines + Next + "\n", [] {
    RD::Phase_Pattern(1, 1).Nsp_Ref = 341;
    CR::Read_Special_Reflections(1, 1);
  });
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, std::vector<std::string>{
                          " Too many special reflections: Nsp_Ref = 341 for phase 1 and pattern 1 takes slots beyond 1800"});
  // A negative count reads no line.
  preset(0, 0);
  r = engine_test::run_on_fragment(Next + "\n", [] {
    RD::Phase_Pattern(1, 1).Nsp_Ref = -3;
    CR::Read_Special_Reflections(1, 1);
  });
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
}
