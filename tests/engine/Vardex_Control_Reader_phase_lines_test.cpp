/*
 * Feeds the lines of a phase in a pattern to the reader as text and checks what arrives in the
 * parameter table: values and codes by slot, the constrained cell and its reciprocal metric, the
 * optional lines that profile, orientation model or scattering variable call for, and the error
 * lines or stops of bad input. Most tests call preset, change the few fields of the case, and pass
 * a group built from the shared line strings to read_lines, which adds a marker line to show where
 * reading ended. All results lie in global run data, which the next read reuses, so preset must
 * come first each time. The order of the strings in a group is the order in which the reader
 * expects its lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CR = Vardex_Control_Reader;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace TT = ORVL_Text_Tools;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using engine_test::write_file;

namespace {

// The NaCl phase lines of one pattern (Npr 7), as the control-file writer lays them out.
const std::string Scale =
    "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
    "   2.0000       0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
    "     61.000      0.000     0.000     0.000     0.000     0.000\n";
// U, V and W land in slots 3 to 5 and Y, the only non-zero value among the other four, in slot 16
// with code 101. Each non-zero code is different, so a code in a wrong slot shows.
const std::string Widths =
    "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
    "   0.150000  -0.200000   0.120000   0.000000   0.050000   0.000000   0.000000    0\n"
    "     71.000     81.000     91.000      0.000    101.000      0.000      0.000\n";
// Only the first edge has a code, 111. The cubic constraint spreads it to all three diagonal terms
// of the metric, slots 6 to 8.
const std::string Cell =
    "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    "   5.635000   5.635000   5.635000  90.000000  90.000000  90.000000\n"
    "    111.000      0.000      0.000      0.000      0.000      0.000\n";
// The eight-item form that Npr 7 reads; all its values are zero, so tests of non-zero orientation
// terms need another line.
const std::string Orient8 =
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
// The six-item form for a profile other than 7. Its values go in order to slots 12, 13, 14, 35, 36
// and 37, and they all differ, so that a swap between these slots would be seen.
const std::string Orient6 =
    "  0.50000  0.10000  0.01000  0.02000  0.03000  0.04000\n"
    "    31.00    41.00     0.00     0.00     0.00     0.00\n";
const std::string Next = "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot";
// The complete smallest group. Tests of optional lines append them to it, or rebuild it from its
// parts when a line has to go in between.
const std::string NaCl = Scale + Widths + Cell + Orient8;

using Outcome = engine_test::Reader_Outcome;

// One phase contributing to pattern 1 of a one-pattern 2theta job, cubic.
void preset(int npatt = 1) {
  RD::Set_Control_Defaults();
  RD::Run.NPATT = npatt;
  RD::Run.Cry = 0;
  for (int k = 1; k <= npatt; ++k) {
    // Without a resolution file the group must bring non-zero widths, or it is refused; a test
    // that sets Res to 1 lifts this rule.
    RD::Pattern(k).Res = 0;
    RD::Pattern(k).Uni = 0;
    RD::Pattern(k).Nor = 0;
    RD::Pattern(k).Negative_Ratio = 0;
    RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, k);
    pp.Contributes = 1;
    pp.Npr = 7;
    pp.Irf = 0;
    pp.Ph_Shift = 0;
    pp.Nsp_Ref = 0;
    pp.Num_ScaleFact = 0;
    pp.Pref(1, 1) = 0.0f;
    pp.Pref(2, 1) = 0.0f;
    // Makes (0 0 1) the first orientation axis, a vector with a length, so that its 1/d^2 can be
    // checked even when no axis line is read.
    pp.Pref(3, 1) = 1.0f;
    // Not preset by the defaults: a job keeps the previous job's counts until its own lines set them.
    pp.naxes = 0;
    pp.N_Int_steps = 0;
  }
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 0;
  ph.Laue = 14;
  ph.Sol = ph.Str = ph.Furth = ph.Nvk = 0;
  ph.Cell_Info = "#preset";
  // The mark of a kept cell would outlive the test before. Several tests read it as the sign that
  // a cell was accepted, so it has to start at 0.
  for (auto& p : RD::Phase) p.Kept_Cell.fill(0);
}

Outcome read_lines(const std::string& content) {
  // The marker line is added here, so the callers leave it out. Phase 1 is read for all patterns
  // in one call; a job of two patterns passes two groups one after the other.
  Outcome r = engine_test::run_on_fragment(content + Next + "\n", [] { CR::Read_Phase_Pattern_Lines(1); });
  // A stop of -1 means the reader came back. For a stopped run the error lines are emptied, and
  // the tests look at the screen text instead.
  if (r.stop >= 0) r.errors.clear();
  return r;
}

float val(int k, int pat = 1) { return RD::Phase_Pattern(1, pat).Val(k); }
float code(int k, int pat = 1) { return RD::Phase_Pattern(1, pat).Code(k); }

}  // namespace

// The NaCl lines: values and codes in their slots, the cell turned into its reciprocal metric.
TEST(Read_Phase_Pattern_Lines, NaClGroupFillsTheParameterTable) {
  Scratch_Folder folder("plines_nacl");
  preset();
  Outcome r = read_lines(NaCl);
  ASSERT_EQ(r.stop, -1);
  EXPECT_TRUE(r.screen.empty());
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  struct Slot {
    int k;
    float v, c;
  };
  // The slots follow the parameter, not the position in the text: Scale goes to 1, Shape1 to 17,
  // and the widths are split between 3 to 5 and higher slots.
  const std::vector<Slot> slots = {{1, 2.0f, 61.0f}, {3, 0.15f, 71.0f}, {4, -0.2f, 81.0f}, {5, 0.12f, 91.0f},
                                   {15, 0.0f, 0.0f}, {16, 0.05f, 101.0f}, {17, 0.0f, 0.0f}, {34, 0.0f, 0.0f},
                                   {51, 0.0f, 0.0f}, {12, 0.0f, 0.0f},  {41, 0.0f, 0.0f}};
  for (const Slot& s : slots) {
    EXPECT_EQ(val(s.k), s.v) << s.k;
    EXPECT_EQ(code(s.k), s.c) << s.k;
  }
  // A reciprocal term of a cubic cell is 1/a^2 = 1/5.635^2 = 0.0314929. The table holds this
  // metric, while the edges and angles as read stay in the record's Cell.
  for (int k = 6; k <= 8; ++k) {
    EXPECT_NEAR(val(k), 0.0314929f, 5.0e-8f) << k;
    EXPECT_EQ(code(k), 111.0f) << k;
  }
  // Off-diagonal terms of a right-angled cell: zero up to the single-precision cosine of 90 degrees.
  for (int k = 9; k <= 11; ++k) {
    EXPECT_NEAR(val(k), 0.0f, 1.0e-12f) << k;
    EXPECT_EQ(code(k), 0.0f) << k;
  }
  const auto& cell = RD::Phase_Pattern(1, 1).Cell;
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(cell(k), 5.635f) << k;
  for (int k = 4; k <= 6; ++k) EXPECT_EQ(cell(k), 90.0f) << k;
  // The cell has been accepted and copied to the phase, whose own Cell now gives the same edges as
  // that of the pattern.
  EXPECT_EQ(RD::Phase(1).Kept_Cell(1), 1);
  EXPECT_EQ(RD::Phase(1).Cell->Lengths(2), 5.635f);
  EXPECT_EQ(RD::Phase(1).Laue, 14);
  EXPECT_EQ(RD::Phase(1).Cell_Info.trimmed(), "#preset");
  // Axis 1 (0 0 1) has 1/d^2 = C; the phase's own axes are zero vectors.
  EXPECT_NEAR(RD::Phase_Pattern(1, 1).Pref(4, 1), 0.0314929f, 5.0e-8f);
  EXPECT_EQ(RD::Phase(1).Shift_Axis(4), 0.0f);
  EXPECT_EQ(RD::Phase(1).Platelet(4), 0.0f);
  EXPECT_EQ(RD::Phase(1).Strain_Axis(4), 0.0f);
}

// Peak-shape rules on Shape1 and the strain slots by Npr.
TEST(Read_Phase_Pattern_Lines, ShapeAndStrainSlotsByPeakShape) {
  Scratch_Folder folder("plines_npr");
  // The codes 17 to 20 are chosen equal to the slots of Shape1 and Str1 to Str3, so the expected
  // lists can be read as slot numbers; 21 belongs to Bov in slot 2.
  const std::string scale = "2.0 0.0 0.5 0.1 0.2 0.3 0\n61 17 21 18 19 20\n";
  const std::string scale_shape = "2.0 0.4 0.5 0.1 0.2 0.3 0\n61 17 21 18 19 20\n";
  struct Case {
    const char* name;
    int npr;
    std::string scale;
    float shape1;
    std::vector<float> codes_17_20;
  };
  const std::vector<Case> cases = {
      {"Npr 5 raises a zero Shape1", 5, scale, 1.0e-5f, {17, 18, 19, 20}},
      {"Npr 5 keeps a larger Shape1", 5, scale_shape, 0.4f, {17, 18, 19, 20}},
      {"Npr 3 clears Shape1 and the codes", 3, scale_shape, 0.0f, {0, 0, 0, 0}},
      {"Npr 0 clears Shape1 and the codes", 0, scale_shape, 0.0f, {0, 0, 0, 0}},
      {"Npr 7 clears Shape1 but keeps the codes read after", 7, scale_shape, 0.0f, {17, 18, 19, 20}},
  };
  for (const Case& c : cases) {
    preset();
    RD::Phase_Pattern(1, 1).Npr = c.npr;
    // The orientation line must fit the profile: eight items for Npr 7, six for the rest. With the
    // wrong one the reader would fail at this line and hide the rule under test.
    Outcome r = read_lines(c.scale + Widths + Cell + (c.npr == 7 ? Orient8 : Orient6));
    ASSERT_EQ(r.stop, -1) << c.name;
    EXPECT_EQ(r.error, 0) << c.name;
    EXPECT_EQ(r.next, Next) << c.name;
    EXPECT_EQ(val(17), c.shape1) << c.name;
    for (int k = 17; k <= 20; ++k) EXPECT_EQ(code(k), c.codes_17_20[k - 17]) << c.name << " slot " << k;
    EXPECT_EQ(val(2), 0.5f) << c.name;
    EXPECT_EQ(code(2), 21.0f) << c.name;
    // Npr 3 and 0 clear the codes of the strain slots but not their values, so 0.3 is expected for
    // all profiles.
    EXPECT_EQ(val(20), 0.3f) << c.name;
    // The eight-item line used with Npr 7 holds zeros, so the non-zero values checked below do not
    // apply to it.
    if (c.npr == 7) continue;
    // The six-item orientation line of Npr other than 7.
    EXPECT_EQ(val(12), 0.5f) << c.name;
    EXPECT_EQ(code(12), 31.0f) << c.name;
    EXPECT_EQ(val(13), 0.1f) << c.name;
    EXPECT_EQ(code(13), 41.0f) << c.name;
    EXPECT_EQ(val(14), 0.01f) << c.name;
    EXPECT_EQ(val(35), 0.02f) << c.name;
    EXPECT_EQ(val(36), 0.03f) << c.name;
    EXPECT_EQ(val(37), 0.04f) << c.name;
  }
}

// Zero widths need a resolution file; with one they are accepted.
TEST(Read_Phase_Pattern_Lines, ZeroWidthsWithoutResolutionFile) {
  Scratch_Folder folder("plines_zero");
  // Only the values are zero; the codes are not. With a resolution file the group is accepted and
  // the codes are kept, as the 91 in slot 5 shows.
  const std::string zero = "0 0 0 0 0 0 0 0\n71 81 91 0 101 0 0\n";
  for (int res : {0, 1}) {
    preset();
    RD::Pattern(1).Res = res;
    Outcome r = read_lines(Scale + zero + Cell + Orient8);
    ASSERT_EQ(r.stop, -1) << res;
    if (res == 0) {
      EXPECT_EQ(r.error, 100);
      EXPECT_EQ(r.errors,
                (std::vector<std::string>{
                    " Zero half-width parameters for phase  1 and NO resolution-file provided!",
                    " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y .."}));
    } else {
      EXPECT_EQ(r.error, 0);
      EXPECT_EQ(r.next, Next);
      EXPECT_EQ(code(5), 91.0f);
    }
  }
}

// The "#" text of the cell line is the phase's cell information, on pattern 1 only.
TEST(Read_Phase_Pattern_Lines, CellInformationTextFromPatternOne) {
  Scratch_Folder folder("plines_info");
  const std::string cell_hash = "5.635 5.635 5.635 90 90 90   #Cubic NaCl, room T\n111 0 0 0 0 0\n";
  const std::string cell_hash2 = "5.635 5.635 5.635 90 90 90   #second pattern\n111 0 0 0 0 0\n";
  // 101 characters in all. The cut to 80 counts the "#", so the text kept is "#" and 79 times x.
  const std::string long_remark = "#" + std::string(100, 'x');
  struct Case {
    const char* name;
    int npatt;
    bool pattern1;  // does the phase contribute to pattern 1
    std::string lines;
    std::string info;
  };
  const std::vector<Case> cases = {
      {"remark on pattern 1", 1, true, Scale + Widths + cell_hash + Orient8, "#Cubic NaCl, room T"},
      {"no remark", 1, true, NaCl, "#preset"},
      {"remark cut to 80", 1, true, Scale + Widths + "4 4 4 90 90 90 " + long_remark + "\n0 0 0 0 0 0\n" + Orient8,
       long_remark.substr(0, 80)},
      {"remark on pattern 2 ignored", 2, true, Scale + Widths + Cell + Orient8 + Scale + Widths + cell_hash2 + Orient8,
       "#preset"},
      {"phase absent from pattern 1", 2, false, Scale + Widths + cell_hash + Orient8, "#preset"},
  };
  for (const Case& c : cases) {
    preset(c.npatt);
    // The reader skips a pattern to which the phase does not contribute, so the text holds a
    // single group and that group belongs to pattern 2. Its remark is still not taken, although no
    // other pattern supplied one.
    if (!c.pattern1) RD::Phase_Pattern(1, 1).Contributes = 0;
    Outcome r = read_lines(c.lines);
    ASSERT_EQ(r.stop, -1) << c.name;
    EXPECT_EQ(r.error, 0) << c.name;
    EXPECT_EQ(r.next, Next) << c.name;
    EXPECT_EQ(RD::Phase(1).Cell_Info.trimmed(), c.info) << c.name;
  }
}

// Two pattern groups with different cells: each pattern keeps its cell, the phase keeps the first.
TEST(Read_Phase_Pattern_Lines, EachPatternKeepsItsCell) {
  Scratch_Folder folder("plines_two");
  preset(2);
  const std::string cell2 = "4.0 4.0 4.0 90 90 90\n0 0 0 0 0 0\n";
  // The two groups stand in pattern order and differ only in their cell, so a mix-up of the
  // patterns would show in the edges.
  Outcome r = read_lines(NaCl + Scale + Widths + cell2 + Orient8);
  ASSERT_EQ(r.stop, -1);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Cell(1), 5.635f);
  EXPECT_EQ(RD::Phase_Pattern(1, 2).Cell(1), 4.0f);
  EXPECT_EQ(RD::Phase_Pattern(1, 2).Cell(6), 90.0f);
  // 1/4^2 is 0.0625, a power of two that single precision holds exactly, so equality is tested
  // without a tolerance.
  for (int k = 6; k <= 8; ++k) EXPECT_EQ(val(k, 2), 0.0625f) << k;
  for (int k = 9; k <= 11; ++k) EXPECT_NEAR(val(k, 2), 0.0f, 1.0e-12f) << k;
  EXPECT_EQ(RD::Phase(1).Cell->Lengths(1), 5.635f);
}

// The cell is constrained to the crystal system before the metric; a hexagonal cell's gamma follows.
TEST(Read_Phase_Pattern_Lines, CellConstrainedAndLaueRuleOfMagneticTypes) {
  Scratch_Folder folder("plines_hex");
  // Breaks the hexagonal rules on purpose in b and in all three angles. The constraint turns it
  // into the values of hex_read, so both texts must give the same metric.
  const std::string hex_cell = "3.0 3.5 5.0 91 89 100\n11 21 31 41 51 61\n";
  const std::string hex_read = "3.0 3.0 5.0 90 90 120\n11 0 31 0 0 1\n";
  struct Case {
    const char* name;
    int laue, jbt;
    std::string cell;
    int want_laue;
  };
  const std::vector<Case> cases = {
      {"hexagonal class constrains", 12, 0, hex_cell, 12},
      {"magnetic triclinic with a hexagonal cell becomes -31m", 1, 1, hex_read, 10},
      {"nuclear triclinic stays", 1, 0, hex_read, 1},
      {"magnetic trigonal stays", 9, -1, hex_read, 9},
  };
  // For a hexagonal cell the first two terms are 4 / (3 a^2), here 4 / 27. The mixed term is 2 a*
  // b* cos(gamma*) with gamma* = 60 degrees, which gives 4 / 27 again and explains the same number
  // for slots 6, 7 and 11. The third term is 1/c^2 = 0.04.
  const float A = 4.0f / 27.0f;
  for (const Case& c : cases) {
    preset();
    RD::Phase(1).Laue = c.laue;
    RD::Phase(1).Jbt = c.jbt;
    Outcome r = read_lines(Scale + Widths + c.cell + Orient8);
    ASSERT_EQ(r.stop, -1) << c.name;
    EXPECT_EQ(r.error, 0) << c.name;
    EXPECT_EQ(RD::Phase(1).Laue, c.want_laue) << c.name;
    const auto& cell = RD::Phase_Pattern(1, 1).Cell;
    EXPECT_EQ(cell(2), 3.0f) << c.name;
    EXPECT_EQ(cell(6), 120.0f) << c.name;
    EXPECT_NEAR(val(6), A, 1.0e-6f) << c.name;
    EXPECT_NEAR(val(7), A, 1.0e-6f) << c.name;
    EXPECT_NEAR(val(8), 0.04f, 1.0e-6f) << c.name;
    EXPECT_NEAR(val(11), A, 1.0e-6f) << c.name;
    EXPECT_NEAR(val(9), 0.0f, 1.0e-6f) << c.name;
  }
  // The constrained codes of the hexagonal row.
  preset();
  RD::Phase(1).Laue = 12;
  Outcome r = read_lines(Scale + Widths + hex_cell + Orient8);
  ASSERT_EQ(r.error, 0);
  // From the codes 11 21 31 41 51 61, b and the mixed term take the code of a, since they follow
  // from it; c keeps 31, and the codes of the two right angles are dropped.
  const std::vector<float> want = {11, 11, 31, 0, 0, 11};
  for (int k = 6; k <= 11; ++k) EXPECT_EQ(code(k), want[k - 6]) << k;
}

// A cell without a metric stops the reading instead of running on.
TEST(Read_Phase_Pattern_Lines, BadCellIsAnError) {
  Scratch_Folder folder("plines_badcell");
  preset();
  // The triclinic class leaves the angles as they are. A class with fixed angles, such as the
  // hexagonal one, would replace them before the metric is formed and the bad cell would not be
  // noticed.
  RD::Phase(1).Laue = 1;
  // Three angles of 150 degrees add up to 450, more than the 360 that the angles around a corner
  // can reach, so no such cell exists.
  Outcome r = read_lines(Scale + Widths + "5 5 5 150 150 150\n0 0 0 0 0 0\n" + Orient8);
  ASSERT_EQ(r.stop, -1);
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, std::vector<std::string>{" Bad cell parameters  -> Phase#  1 Pattern#  1"});
  // The orientation lines behind the cell have been taken when the reader comes back, but the cell
  // itself is not marked as kept.
  EXPECT_EQ(r.next, Next);
  EXPECT_EQ(RD::Phase(1).Kept_Cell(1), 0);
}

// Preferred orientation by Nor: the March-Dollase factor, and the multi-axial lines.
TEST(Read_Phase_Pattern_Lines, PreferredOrientationByModel) {
  Scratch_Folder folder("plines_nor");
  // Line i holds the axis (1 0 i), its factor, the factor's code, a fraction and the fraction's
  // code. For i = 2 this is "1 0 2 0.0 21 0.2 22"; the zero factor is there to be replaced by the
  // reader.
  auto axes = [](int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
      s += "1 0 " + std::to_string(i) + " " + (i == 2 ? "0.0" : "0.9") + " " + std::to_string(10 * i + 1) + " 0.2 " +
           std::to_string(10 * i + 2) + "\n";
    return s;
  };
  struct Case {
    const char* name;
    int nor;
    std::string extra;
    int error;
    std::vector<std::string> errors;
    int naxes, steps;
  };
  // A step count of 0 becomes 20 for Nor 3 but stays 0 for Nor 2. The refused axis counts 6 and -1
  // remain in the record, so naxes may be used only after the error code has been looked at.
  const std::vector<Case> cases = {
      {"Nor 1 reads no line", 1, "", 0, {}, 0, 0},
      {"Nor 2, no axis", 2, "0 0\n", 0, {}, 0, 0},
      {"Nor 2, five axes", 2, "5 7\n" + axes(5), 0, {}, 5, 7},
      {"Nor 3 takes 20 steps by default", 3, "2 0\n" + axes(2), 0, {}, 2, 20},
      {"six axes", 2, "6 0\n" + axes(6), -2, {"  Maximum 5 preferred orientation directions"}, 6, 0},
      {"negative axes", 2, "-1 0\n", -2, {"  Negative number of preferred orientation directions: -1"}, -1, 0},
  };
  for (const Case& c : cases) {
    preset();
    RD::Pattern(1).Nor = c.nor;
    Outcome r = read_lines(NaCl + c.extra);
    ASSERT_EQ(r.stop, -1) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(r.errors, c.errors) << c.name;
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
    EXPECT_EQ(pp.naxes, c.naxes) << c.name;
    EXPECT_EQ(pp.N_Int_steps, c.steps) << c.name;
    if (c.error != 0) continue;
    EXPECT_EQ(r.next, Next) << c.name;
    if (c.nor == 1) {
      // The line gives 0 for the factor and the reader puts 1 in its place; in the March-Dollase
      // model a factor of 1 means no preferred orientation.
      EXPECT_EQ(val(12), 1.0f) << c.name;
      continue;
    }
    for (int n = 1; n <= c.naxes; ++n) {
      EXPECT_EQ(pp.Pref(3, n), static_cast<float>(n)) << c.name << " axis " << n;
      // Axis n has its factor in slot 2n + 83 and its fraction in 2n + 84: 85 and 86 for the first
      // axis, 93 and 94 for the fifth. Slot 95 already belongs to the phase shift, so there is no
      // room for a sixth.
      EXPECT_EQ(val(2 * n + 83), n == 2 ? 1.0f : 0.9f) << c.name << " axis " << n;
      EXPECT_EQ(code(2 * n + 83), static_cast<float>(10 * n + 1)) << c.name << " axis " << n;
      EXPECT_EQ(val(2 * n + 84), 0.2f) << c.name << " axis " << n;
      // The reader drops the fraction code of the last axis. With five axes the codes 12, 22, 32
      // and 42 stay, and slot 94 gets 0 instead of 52.
      const float fraction_code = n == c.naxes ? 0.0f : static_cast<float>(10 * n + 2);
      EXPECT_EQ(code(2 * n + 84), fraction_code) << c.name << " axis " << n;
      // 1/d^2 of (1 0 n) in the cubic cell.
      const float d2 = (1.0f + static_cast<float>(n * n)) * 0.0314929f;
      EXPECT_NEAR(pp.Pref(4, n), d2, 2.0e-6f * d2) << c.name << " " << n;
    }
    // Without axis lines the axis (0 0 1) of preset remains, and its 1/d^2 has still been
    // calculated.
    if (c.naxes == 0) {
      EXPECT_NEAR(pp.Pref(4, 1), 0.0314929f, 5.0e-8f) << c.name;
    }
  }
}

// Phase shifts and the widths of the second wavelength.
TEST(Read_Phase_Pattern_Lines, PhaseShiftAndSecondWavelengthLines) {
  Scratch_Folder folder("plines_extra");
  struct Case {
    const char* name;
    int ph_shift, negative_ratio;
    std::string extra;
    std::vector<int> slots;
  };
  // When both options are on, the phase-shift lines come first and the widths of the second
  // wavelength after them. Each option reads three values and three codes.
  const std::vector<Case> cases = {
      {"phase shift", 1, 0, "0.01 0.02 0.03\n11 21 31\n", {95, 96, 97}},
      {"second wavelength", 0, 1, "0.01 0.02 0.03\n11 21 31\n", {43, 44, 45}},
      {"both", 2, 1, "0.01 0.02 0.03\n11 21 31\n0.01 0.02 0.03\n11 21 31\n", {95, 96, 97, 43, 44, 45}},
  };
  for (const Case& c : cases) {
    preset();
    RD::Phase_Pattern(1, 1).Ph_Shift = c.ph_shift;
    RD::Pattern(1).Negative_Ratio = c.negative_ratio;
    Outcome r = read_lines(NaCl + c.extra);
    ASSERT_EQ(r.stop, -1) << c.name;
    EXPECT_EQ(r.error, 0) << c.name;
    EXPECT_EQ(r.next, Next) << c.name;
    for (size_t i = 0; i < c.slots.size(); ++i) {
      // The slots are listed in reading order and each line has three numbers, so i % 3 gives the
      // position in the line: for i = 4, slot 44, the value is 0.02 and the code 21.
      const int k = c.slots[i];
      EXPECT_EQ(val(k), 0.01f * static_cast<float>(i % 3 + 1)) << c.name << " slot " << k;
      EXPECT_EQ(code(k), static_cast<float>(10 * (i % 3 + 1) + 1)) << c.name << " slot " << k;
    }
  }
}

// Lines that cannot be decoded, or a file that ends inside the group, leave the line reader's error.
TEST(Read_Phase_Pattern_Lines, BrokenLinesLeaveTheReaderError) {
  Scratch_Folder folder("plines_broken");
  struct Case {
    const char* name;
    std::string lines;
    bool eof;
  };
  const std::vector<Case> cases = {
      {"letter in the scale line", "2.0 x 0 0 0 0 0\n", false},
      {"decimal point in Size-Model", Scale + "0.1 0.1 0.1 0 0 0 0 1.5\n", false},
      {"letter in the cell codes", Scale + Widths + "5.635 5.635 5.635 90 90 90\n111 a 0 0 0 0\n", false},
  };
  for (const Case& c : cases) {
    preset();
    Outcome r = read_lines(c.lines);
    ASSERT_EQ(r.stop, -1) << c.name;
    // A line that cannot be decoded gives a positive code; the end of the file, tested below,
    // gives -1.
    EXPECT_GT(r.error, 0) << c.name;
    ASSERT_FALSE(r.errors.empty()) << c.name;
    // rfind with position 0 asks whether the text starts with the phrase; the line number behind
    // it is left open.
    EXPECT_EQ(r.errors.back().rfind(" => Please check your input file at line:", 0), 0u) << c.name;
    EXPECT_EQ(RD::Phase(1).Kept_Cell(1), 0) << c.name;
  }
  // The file ends inside the group (the next line is appended by the helper, so cut here by hand).
  preset();
  // Ends after the widths, so the reader meets the end of the file where it expects the cell.
  // read_lines cannot be used for this, since it would add its marker line.
  write_file("cut.pcr", Scale + Widths);
  vx::rt::OpenOptions o;
  o.status = "old";
  o.action = "read";
  // The reader takes its lines from PCR_Unit, so the file must be open there before the call.
  // Start_FindFMT comes between opening and reading, and the unit is closed again for the tests
  // that follow.
  vx::rt::open(CR::PCR_Unit, "cut.pcr", o);
  TT::Start_FindFMT();
  CR::Read_Phase_Pattern_Lines(1);
  vx::rt::close(CR::PCR_Unit);
  EXPECT_EQ(TT::Input_Error_Code, -1);
  EXPECT_EQ(RD::Phase(1).Kept_Cell(1), 0);
}

// The phase lines of the shipped control files, from the profile block to the end of the group.
TEST(Read_Phase_Pattern_Lines, ShippedControlFiles) {
  Scratch_Folder folder("plines_files");
  struct Case {
    const char* file;
    int laue, nor;
    float a, b, c;
    const char* info;
    std::vector<float> cell_codes;
  };
  const std::vector<Case> cases = {
      {"nacl_n.pcr", 14, 0, 5.635f, 5.635f, 5.635f, "#preset", {111, 111, 111, 0, 0, 0}},
      {"pbso4_pnma.pcr", 3, 1, 8.48f, 5.40f, 6.96f, "#anglesite, room temperature", {101, 111, 121, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/engine/" + c.file);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    // Only the part from the profile block up to the line of the plotting range is used. That
    // closing line is cut off because read_lines adds its own marker, and if it is not found the
    // text runs to the end of the file.
    const size_t from = text.find("!-------> Profile Parameters");
    const size_t to = text.find("!  2Th1/TOF1");
    ASSERT_NE(from, std::string::npos) << c.file;
    preset();
    // The class and the orientation model are set by hand, because the text passed to the reader
    // starts behind the lines that would set them in a full job.
    RD::Phase(1).Laue = c.laue;
    RD::Pattern(1).Nor = c.nor;
    Outcome r = read_lines(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
    ASSERT_EQ(r.stop, -1) << c.file;
    EXPECT_EQ(r.error, 0) << c.file;
    EXPECT_EQ(r.next, Next) << c.file;
    const auto& cell = RD::Phase_Pattern(1, 1).Cell;
    EXPECT_EQ(cell(1), c.a) << c.file;
    EXPECT_EQ(cell(2), c.b) << c.file;
    EXPECT_EQ(cell(3), c.c) << c.file;
    EXPECT_NEAR(val(6), 1.0f / (c.a * c.a), 2.0e-6f * val(6)) << c.file;
    EXPECT_NEAR(val(7), 1.0f / (c.b * c.b), 2.0e-6f * val(7)) << c.file;
    EXPECT_NEAR(val(8), 1.0f / (c.c * c.c), 2.0e-6f * val(8)) << c.file;
    for (int k = 9; k <= 11; ++k) EXPECT_NEAR(val(k), 0.0f, 1.0e-9f) << c.file << " " << k;
    // The cubic file repeats one code for the three edges, while the orthorhombic one keeps three
    // separate codes, 101, 111 and 121.
    for (int k = 6; k <= 11; ++k) EXPECT_EQ(code(k), c.cell_codes[k - 6]) << c.file << " " << k;
    EXPECT_EQ(RD::Phase(1).Cell_Info.trimmed(), c.info) << c.file;
  }
}

// The split pseudo-Voigt's right-side width line follows the widths; the additional shape line of the tripled,
// numerical, split and axial profiles closes the group, values and codes in pairs.
TEST(Read_Phase_Pattern_Lines, RightWidthsAndAdditionalShapeLine) {
  Scratch_Folder folder("plines_shape_lines");
  // Read for Npr 11 only, between the widths and the cell. Its five values go to slots 46 to 50
  // with codes 141 to 181 in steps of ten.
  const std::string right = "0.18 -0.22 0.13 0.4 0.002\n141 151 161 171 181\n";
  struct Case {
    int npr;
    std::string lines;
    bool right;
  };
  // The closing line holds value and code side by side: 0.001 with 191 goes to slot 41 and 0.002
  // with 201 to slot 42.
  const std::vector<Case> cases = {
      {11, Scale + Widths + right + Cell + Orient6 + "0.001 191 0.002 201\n", true},
      {4, Scale + Widths + Cell + Orient6 + "0.001 191 0.002 201\n", false},
      {8, Scale + Widths + Cell + Orient6 + "0.001 191 0.002 201\n", false},
      {12, Scale + Widths + Cell + Orient6 + "0.001 191 0.002 201\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npr);
    preset();
    RD::Phase_Pattern(1, 1).Npr = c.npr;
    Outcome r = read_lines(c.lines);
    ASSERT_EQ(r.stop, -1);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.next, Next);
    EXPECT_EQ(val(41), 0.001f);
    EXPECT_EQ(code(41), 191.0f);
    EXPECT_EQ(val(42), 0.002f);
    EXPECT_EQ(code(42), 201.0f);
    const float right_values[] = {0.18f, -0.22f, 0.13f, 0.4f, 0.002f};
    for (int k = 46; k <= 50; ++k) {
      // The profiles without the extra width line must leave these slots at zero, which also shows
      // that nothing remains from the row with Npr 11 read before.
      EXPECT_EQ(val(k), c.right ? right_values[k - 46] : 0.0f) << k;
      EXPECT_EQ(code(k), c.right ? static_cast<float>(141 + 10 * (k - 46)) : 0.0f) << k;
    }
  }
}

// Paths this build does not carry stop the run at once, naming what was asked.
// A time-of-flight bank: the Lorentzian width line after the Gaussian one, decay coefficients in the asymmetry
// slots, the thermal line of the crossover profile and the shape pair closing the group.
TEST(Read_Phase_Pattern_Lines, TimeOfFlightGroup) {
  Scratch_Folder folder("plines_tof");
  // Uses the slots 46 to 50 that hold the right-side widths of Npr 11 in a 2theta pattern; what
  // these slots mean therefore depends on the scattering variable and the profile.
  const std::string gam = "  0.0100 0.0200 0.0300 0.0400 0.0500\n  121 131 0 0 141\n";
  const std::string shape = "  0.70 151.0 0.25 0.0\n";
  const std::string thermal = "  0.001 0.002 0.003 0.004 9.0 9.0\n  161 171 0 0 0 0\n";
  for (int npr : {9, 10, 13}) {
    preset();
    RD::Pattern(1).Uni = 1;
    RD::Phase_Pattern(1, 1).Npr = npr;
    // The thermal line is read only for Npr 10 and stands between the orientation line and the
    // shape pair. Given to another profile, it would be taken for the shape line.
    const std::string lines = Scale + Widths + gam + Cell + Orient6 + (npr == 10 ? thermal : "") + shape;
    Outcome r = read_lines(lines);
    ASSERT_EQ(r.stop, -1) << npr;
    ASSERT_EQ(r.error, 0) << npr;
    EXPECT_EQ(r.next, Next) << npr;
    EXPECT_FLOAT_EQ(val(5), 0.12f);  // Sig-0
    EXPECT_FLOAT_EQ(val(46), 0.01f);
    EXPECT_FLOAT_EQ(val(50), 0.05f);
    EXPECT_FLOAT_EQ(code(46), 121.0f);
    EXPECT_FLOAT_EQ(code(50), 141.0f);
    EXPECT_FLOAT_EQ(val(14), 0.01f);  // alph0
    // The fourth to sixth items of the orientation line go to slots 35 to 37, so beside slot 14
    // the decay coefficients lie in the slots of the asymmetry terms.
    EXPECT_FLOAT_EQ(val(37), 0.04f);  // beta1 or Kappa
    EXPECT_FLOAT_EQ(val(41), 0.70f);
    EXPECT_FLOAT_EQ(code(41), 151.0f);
    EXPECT_FLOAT_EQ(val(42), 0.25f);
    EXPECT_FLOAT_EQ(val(60), npr == 10 ? 0.001f : 0.0f);
    EXPECT_FLOAT_EQ(val(63), npr == 10 ? 0.004f : 0.0f);
    EXPECT_FLOAT_EQ(code(61), npr == 10 ? 171.0f : 0.0f);
  }
  // Profile 7 on a bank: the eight-item orientation line, its asymmetry and shape terms cleared
  preset();
  RD::Pattern(1).Uni = 1;
  Outcome r = read_lines(Scale + Widths + gam + Cell +
                         "  0.5 0.1 0.01 0.02 0.03 0.04 0.3 0.2\n  31 41 51 61 71 81 91 101\n");
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  EXPECT_FLOAT_EQ(val(12), 0.5f);
  // The line gives non-zero values and codes for these terms, so zeros here come from the reader
  // clearing them and not from the input.
  for (int k : {14, 35, 36, 37, 41, 42}) EXPECT_EQ(val(k) + code(k), 0.0f) << k;
}

// A variable-scale phase takes the cell of its reflection file when the control file's cell is far from it
// (the six values differ by more than 4 in all); a nearby cell, one the line does not state in full, or one no
// crystal has, leaves the control file's, and a value that is no number or no finite one stops the run at the line.
TEST(Read_Phase_Pattern_Lines, VariableScalePhaseTakesTheCellOfItsReflectionFile) {
  Scratch_Folder folder("plines_hkl_cell");
  struct Case {
    std::string second_line;
    float a;
  };
  // The edges decide: 4.0 against 5.635 differs by 3 x 1.635 = 4.905, above the limit of 4, so the
  // file's cell is taken. 5.0 gives 3 x 0.635 = 1.905 and the control file's cell stays.
  const std::vector<Case> cases = {
      {"   h   k   l mult  F   CELL: 4.0 4.0 4.0 90.0 90.0 90.0", 4.0f},
      {"CELL:5.0 5.0 5.0 90 90 90", 5.635f},
      {"CELL: 4.0 4.0 4.0 90 90", 5.635f},
      {"   h   k   l mult  F", 5.635f},
      {"CELL: -4.0 4.0 4.0 90 90 90", 5.635f},
      {"CELL: 4.0 4.0 4.0 90 200 90", 5.635f},
      {"CELL: 4.0 4.0 4.0 0 90 90", 5.635f},
  };
  for (const Case& c : cases) {
    engine_test::write_file("phase.hkl", "title\n" + c.second_line + "\n   1   1   1    8   10.0\n");
    preset();
    // The file is looked up because of Jbt 3 and the name stored for this phase and pattern. The
    // cell stands in its second line, so the title line in front must be there.
    RD::Phase(1).Jbt = 3;
    RD::Phase_Pattern_Hkl_File(1, 1) = "phase.hkl";
    Outcome r = read_lines(NaCl);
    ASSERT_EQ(r.stop, -1) << c.second_line;
    EXPECT_EQ(r.error, 0) << c.second_line;
    EXPECT_NEAR(val(6), 1.0f / (c.a * c.a), 1.0e-6f) << c.second_line;
  }
  // 1e39 is a proper number in the text but lies beyond the largest single-precision value, about
  // 3.4e38, so it turns into infinity and is reported as "inf".
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"CELL: 4.0 1e39 4.0 90 90 90", "inf is not a finite number"},
      {"CELL: 4.0 4.0 4.0 90 nan 90", "nan is not a finite number"},
      {"CELL: 4.0 4.0 x 90 90 90", "\"x\" is not a number"},
  };
  for (const auto& [bad, message] : refused) {
    engine_test::write_file("phase.hkl", "title\n" + bad + "\n   1   1   1    8   10.0\n");
    preset();
    RD::Phase(1).Jbt = 3;
    RD::Phase_Pattern_Hkl_File(1, 1) = "phase.hkl";
    Outcome r = read_lines(NaCl);
    // These faults stop the run with number 1 and leave their message on the screen, unlike the
    // refusals above, which come back with an error code. The message is the last line shown.
    EXPECT_EQ(r.stop, 1) << bad;
    ASSERT_FALSE(r.screen.empty()) << bad;
    EXPECT_EQ(r.screen.back(), " => Reflection file phase.hkl, line 2: the cell value " + message) << bad;
  }
  preset();
  // A negative Jbt of the same size looks for the file too, and a file that is not there ends the
  // run instead of leaving the control file's cell.
  RD::Phase(1).Jbt = -3;
  RD::Phase_Pattern_Hkl_File(1, 1) = "none.hkl";
  Outcome r = read_lines(NaCl);
  EXPECT_EQ(r.stop, 1);
  ASSERT_FALSE(r.screen.empty());
  EXPECT_EQ(r.screen.back(), " => Error opening the file none.hkl when checking cell parameters");
}

// A scattering variable of no kind (Uni 5, -1) reads the group of a 2theta pattern.
TEST(Read_Phase_Pattern_Lines, AnyOtherScatteringVariableReadsTheTwoThetaGroup) {
  Scratch_Folder folder("plines_other_unit");
  for (int uni : {5, -1}) {
    preset();
    RD::Pattern(1).Uni = uni;
    Outcome r = read_lines(NaCl);
    ASSERT_EQ(r.stop, -1) << uni;
    EXPECT_TRUE(r.screen.empty()) << uni;
    EXPECT_EQ(r.error, 0) << uni;
    EXPECT_EQ(r.next, Next) << uni;
    EXPECT_EQ(val(16), 0.05f) << uni;
    EXPECT_EQ(code(16), 101.0f) << uni;
    EXPECT_NEAR(val(6), 0.0314929f, 5.0e-8f) << uni;
  }
}

// Propagation vectors after the last pattern: each with its codes; a magnetic phase with a vector not equivalent
// to -k reads its chiral fractions when they are there and takes satellites only (Irf -1).
TEST(Read_Phase_Pattern_Lines, PropagationVectors) {
  Scratch_Folder folder("plines_kvec");
  // The first vector (1/2 0 0) is equivalent to its negative in a primitive lattice, as the two
  // differ by (1 0 0). The second is not: twice (0.3 0 0.25) is (0.6 0 0.5), which is no lattice
  // vector.
  const std::string vectors = "   0.5000000   0.0000000   0.0000000          Propagation Vector  1\n"
                              "    0.000000    0.000000    0.000000\n"
                              "   0.3000000   0.0000000   0.2500000          Propagation Vector  2\n"
                              "   31.000000    0.000000    0.000000\n";
  struct Case {
    const char* name;
    int jbt, nvk;
    const char* sign;
    std::string tail;
    int error, chiral, irf;
  };
  // The chiral line is optional: when it is absent the marker line must still be the next one, so
  // looking for it may not use up a line. Irf becomes -1 in all three magnetic cases, including
  // the one whose only vector is equivalent to its negative.
  const Case cases[] = {
      {"nuclear", 0, 2, "N", "", 0, 0, 0},
      {"magnetic, chiral line", 1, 2, "N", "! Chiral fraction + code\n   0.25000   41.00000\n", 0, -1, -1},
      {"magnetic, no chiral line", 1, 2, "N", "", 0, 0, -1},
      {"magnetic, one vector k = (1/2 0 0)", 1, 1, "N", "", 0, 0, -1},
  };
  for (const Case& c : cases) {
    preset();
    RD::Phase(1).Jbt = c.jbt;
    RD::Phase(1).Nvk = c.nvk;
    RD::Phase(1).Nvk_Sign = c.sign;
    // Whether k and -k are equivalent depends on the lattice centring, so the letter has to be set
    // before the vectors are read.
    RD::Phase(1).SpG.Lattice_Letter = "P";
    // For one vector the text is cut behind its code line: 10 characters reach the end of "Vector
    // 1" with its line break, and 37 more cover three fields of 12 and the next break.
    const std::string v = c.nvk == 1 ? vectors.substr(0, vectors.find("Vector  1\n") + 10 + 37) : vectors;
    Outcome r = read_lines(NaCl + v + c.tail);
    EXPECT_EQ(r.error, c.error) << c.name << " " << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.next, Next) << c.name;
    EXPECT_EQ(RD::Phase(1).Chiral_Flag, c.chiral) << c.name;
    EXPECT_EQ(RD::Phase_Pattern(1, 1).Irf, c.irf) << c.name;
    EXPECT_EQ(RD::Restraints(1).Kvec(1).K(1), 0.5f) << c.name;
    if (c.nvk == 2) {
      EXPECT_EQ(RD::Restraints(1).Kvec(2).K(3), 0.25f) << c.name;
      EXPECT_EQ(RD::Restraints(1).Kvec(2).Code(1), 31.0f) << c.name;
    }
    if (c.chiral != 0) {
      EXPECT_EQ(val(RD::slot::Chiral_Fraction), 0.25f) << c.name;
      EXPECT_EQ(code(RD::slot::Chiral_Fraction), 41.0f) << c.name;
    }
  }
  // One vector not equivalent to -k given with a positive Nvk.
  preset();
  RD::Phase(1).Jbt = 1;
  RD::Phase(1).Nvk = 1;
  RD::Phase(1).Nvk_Sign = "N";
  Outcome r = read_lines(NaCl + "  0.3 0.0 0.0\n 0.0 0.0 0.0\n");
  EXPECT_EQ(r.error, -2);
  EXPECT_EQ(r.errors, std::vector<std::string>{"  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!"});
  // More vectors than the table holds once the -k are added.
  preset();
  // With sign "Y" each vector also brings its negative, so 193 vectors need 386 places and exceed
  // 384, while 192 would just fit. The text holds no vector lines, and the single message shows
  // that the count is refused before they are looked for.
  RD::Phase(1).Nvk = 193;
  RD::Phase(1).Nvk_Sign = "Y";
  r = read_lines(NaCl);
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, std::vector<std::string>{" Too many propagation vectors (at most 384 with the -k added) in phase: 1"});
}
