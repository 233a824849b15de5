/*
 * Checks how the atom lines of a rigid-body phase are read, converted and written back. The
 * atom-reading cases build their lines as text with row and group_line, run them through
 * read_atoms and look the values up in the shared run data by slot number; the angle and writer
 * cases fill the records directly. That run data is global, so preset comes before a read or a
 * direct fill to lay down the defaults and clear the error state. The write-back case sends the
 * writer's output through the reader again and compares the rows.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CR = Vardex_Control_Reader;
namespace CW = Vardex_Control_Writer;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace TT = ORVL_Text_Tools;
using engine_test::Scratch_Folder;

namespace {

// Closes a fragment. When the outcome's next line equals this text, the reader took exactly its
// own lines: one too few would leave a data line here, one too many would swallow it.
const std::string Next = "NEXT LINE";

// The defaults go in first, so that the values below are laid over them. The error code and line
// count belong to the text tools rather than to the run record, and are cleared here so that an
// earlier case's error is not taken for this one's.
void preset(int nat, int jbt = 4) {
  RD::Set_Control_Defaults();
  RD::Run.Nph = 1;
  RD::Phase(1).Nat = nat;
  RD::Phase(1).Jbt = jbt;
  TT::Input_Error_Code = 0;
  TT::Input_Error_Lines.count = 0;
}

// The content must end with a line break, or the closing line would join the last data line.
engine_test::Reader_Outcome read_atoms(const std::string& content) {
  return engine_test::run_on_fragment(content + Next + "\n", [] { CR::Read_Phase_Atoms(1); });
}

// Builds an atom's first line: the label padded to 7 columns, a four-column type, the values ten
// wide with five decimals, then spc. The label may have at most 7 characters, because the padding
// length is an unsigned subtraction and would wrap round.
std::string row(const std::string& label, const std::vector<double>& v, int spc = 0, const std::string& tail = "") {
  std::string s = label + std::string(7 - label.size(), ' ') + "PB  ";
  char buf[32];
  for (const double x : v) {
    std::snprintf(buf, sizeof buf, "%10.5f", x);
    s += buf;
  }
  std::snprintf(buf, sizeof buf, "%4d", spc);
  return s + buf + tail + "\n";
}

// Builds the internal-coordinate line of a group's first atom. DEG and KIND come last, after the
// values, so cutting the text after 30 characters leaves three values and neither flag.
std::string group_line(const std::vector<double>& v, int deg, int kind) {
  std::string s;
  char buf[32];
  for (const double x : v) {
    std::snprintf(buf, sizeof buf, "%10.5f", x);
    s += buf;
  }
  std::snprintf(buf, sizeof buf, "%4d%4d", deg, kind);
  return s + buf + "\n";
}

// A code names its own slot: 10 k + 1 belongs to slot k, so 81 must turn up in slot 8 and, from
// the next line, 151 in slot 15. A shift by one slot shows at once.
const std::string Codes8 = "  11.00 21.00 31.00 41.00 51.00 61.00 71.00 81.00\n";
const std::string Codes7 = "  91.00 101.00 111.00 121.00 131.00 141.00 151.00\n";
const std::string Betas = "  0.00100   0.00200   0.00300   0.00040   0.00050   0.00060\n";
const std::string BetaCodes = "    0.00 0.00 0.00 0.00 0.00 0.00\n";

}  // namespace

// The two answers give three roles: no digit for a free atom, index one for a group's first atom,
// and neither for a member such as C2. A lone zero counts as no digit, C01 still has index one,
// and C12 or H1A does not. Trailing blanks make no difference.
TEST(Rigid_Body_Labels, Roles) {
  struct Case {
    const char* label;
    bool no_digit, first;
  };
  const std::vector<Case> cases = {
      {"O1", false, true}, {"O", true, false},     {"O0", true, false},     {"", true, false},
      {"C1", false, true}, {"Fe1", false, true},   {"C01", false, true},    {"C12", false, false},
      {"Fe10", false, false}, {"H1A", false, false}, {"1A", false, false}, {"X0", true, false},
      {"Ow", true, false},  {"C2", false, false},  {"S1    ", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CR::Label_Has_No_Digit(c.label), c.no_digit) << c.label;
    EXPECT_EQ(CR::Label_Index_Is_One(c.label), c.first) << c.label;
  }
}

// A free atom, a group's first atom and a member read their own lines; N_t of a free atom is the
// nearest integer to P6 and asks for the beta lines only when it is 2.
TEST(Read_Rigid_Body_Atoms, LinesOfEachRole) {
  Scratch_Folder folder("rigid_roles");
  struct Case {
    double p6;
    int nt;
    std::string betas;
  };
  // 2.5 rounds up to 3, 1.6 gives 2 and -0.4 gives 0. The beta lines are in the text just for the
  // middle case, so asking for them wrongly would shift the later atoms by two lines.
  for (const Case& c : std::vector<Case>{{2.5, 3, ""}, {1.6, 2, Betas + BetaCodes}, {-0.4, 0, ""}}) {
    preset(3);
    // The free atom has two lines besides its betas, the first atom four and the member four. The
    // lines of the free atom and of the member carry more numbers than their layouts use, to show
    // that the surplus is dropped.
    const std::string content = row("Pb", {0.1, 0.25, 0.2, 0.5, 0.5, c.p6, 0, 0}, 0, "  # free") +
                                "  11.00 21.00 31.00 41.00 51.00 61.00\n" + c.betas +
                                row("S1", {0.18, 0.25, 0.68, 0.4, 0.5, 1.0, 10.0, 20.0}) + Codes8 +
                                group_line({0, 0, 0, 0.18, 0.25, 0.68, 30.0, 0}, 1, 0) + Codes7 +
                                row("S2", {0, 0, 0, 0.6, 0.5, 0, 0, 0}) + "  1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0\n" +
                                "  1.47 109.47 60.0 9 9 9 9 9\n" + "  161.0 171.0 181.0\n";
    const auto r = read_atoms(content);
    EXPECT_EQ(r.stop, -1) << c.p6;
    EXPECT_EQ(r.error, 0) << c.p6;
    EXPECT_EQ(r.next, Next) << c.p6;
    const auto& pb = RD::Atoms(1);
    EXPECT_EQ(pb.N_t, c.nt) << c.p6;
    EXPECT_EQ(pb.Comment.trimmed(), "# free");
    EXPECT_FLOAT_EQ(pb.Code(5), 51.0f);
    // The sixth number of the code line, 61, is not stored.
    EXPECT_FLOAT_EQ(pb.Code(6), 0.0f);
    EXPECT_FLOAT_EQ(pb.Val(RD::atom::Beta11), c.nt == 2 ? 0.001f : 0.0f);
    const auto& s1 = RD::Atoms(2);
    // The sixth value of S1 is 1.0, yet N_t stays 0: the rounding applies to free atoms, not to
    // the atoms of a group.
    EXPECT_EQ(s1.N_t, 0);
    EXPECT_FLOAT_EQ(s1.Val(8), 20.0f);
    EXPECT_FLOAT_EQ(s1.Code(8), 81.0f);
    // The group line continues the slots from 9 on, so its fourth value lands in slot 12 and its
    // seventh in slot 15.
    EXPECT_FLOAT_EQ(s1.Val(12), 0.18f);
    EXPECT_FLOAT_EQ(s1.Val(15), 30.0f);
    EXPECT_FLOAT_EQ(s1.Code(15), 151.0f);
    EXPECT_EQ(s1.Vek, 1);
    EXPECT_EQ(s1.Mag, 0);
    const auto& s2 = RD::Atoms(3);
    // The member's lines hold no DEG or KIND; both are taken over from S1, the first atom before
    // it.
    EXPECT_EQ(s2.Vek, 1);
    EXPECT_EQ(s2.Mag, 0);
    EXPECT_FLOAT_EQ(s2.Code(5), 5.0f);  // five codes of eight
    EXPECT_FLOAT_EQ(s2.Code(6), 0.0f);
    EXPECT_FLOAT_EQ(s2.Val(9), 1.47f);
    EXPECT_FLOAT_EQ(s2.Val(11), 60.0f);
    // The 9s after the third number of the member's line must not spill into slot 12 and beyond.
    EXPECT_FLOAT_EQ(s2.Val(12), 0.0f);
    EXPECT_FLOAT_EQ(s2.Code(11), 181.0f);
    EXPECT_FLOAT_EQ(s2.Code(12), 0.0f);
  }
}

// Group coordinates given in one system are stored in the group's target system; radians under a
// negative DEG become degrees; DEG and KIND are final after the block.
TEST(Read_Rigid_Body_Atoms, ConversionsAndDegrees) {
  Scratch_Folder folder("rigid_conv");
  struct Case {
    // A negative KIND asks for a conversion and its two digits say from and to: 0 is spherical, 1
    // Cartesian, 2 cylindrical. With -21 the cylindrical (2, 90, 1) becomes the Cartesian (0, 2,
    // 1) and KIND ends as 1; -1 reads as 01, spherical to Cartesian.
    int deg, kind;
    std::vector<double> first, member;     // slots 9-11 as written
    std::vector<float> first_9_11, member_9_11;
    int kind_after;
    // The angle in slot 7 is written as 10 and the one in slot 15 as 5, so the second is expected
    // at half the first. Under DEG -1, 10 radians become 572.9578 degrees; under DEG 1 or 0 the 10
    // stays.
    float theta_after;
  };
  const double r90 = 1.5707963267948966, r30 = 0.5235987755982988;
  // With DEG -1, KIND 0 turns both the second and third coordinate into degrees, while KIND 2
  // turns the second alone, since the third is a height: 0.5 stays 0.5. DEG 0 converts nothing.
  const std::vector<Case> cases = {
      {1, -1, {2, 90, 0}, {1, 90, 90}, {2, 0, 0}, {0, 1, 0}, 1, 10.0f},
      {1, -10, {0, 0, 3}, {0, 2, 0}, {3, 0, 0}, {2, 90, 90}, 0, 10.0f},
      {1, -21, {2, 90, 1}, {1, 0, 0}, {0, 2, 1}, {1, 0, 0}, 1, 10.0f},
      {1, -12, {0, 2, 1}, {1, 0, 0}, {2, 90, 1}, {1, 0, 0}, 2, 10.0f},
      {1, -2, {2, 90, 90}, {2, 0, 0}, {2, 90, 0}, {0, 0, 2}, 2, 10.0f},
      {1, -20, {2, 90, 0}, {0, 0, 3}, {2, 90, 90}, {3, 0, 0}, 0, 10.0f},
      {-1, 0, {1.0, r90, r30}, {1.5, r30, r90}, {1, 90, 30}, {1.5, 30, 90}, 0, 572.9578f},
      {-1, 2, {1.0, r90, 0.5}, {1.5, r30, 0.7}, {1, 90, 0.5f}, {1.5, 30, 0.7f}, 2, 572.9578f},
      {0, 0, {1.0, r90, r30}, {1.5, r30, r90}, {1, float(r90), float(r30)}, {1.5, float(r30), float(r90)}, 0, 10.0f},
  };
  for (const Case& c : cases) {
    preset(2);
    // The member's coordinate line is a group line cut after three fields of ten columns, so the
    // conversion has to use the DEG and KIND of the first atom.
    const std::string content = row("S1", {0.18, 0.25, 0.68, 0.4, 0.5, 1.0, 10.0, 20.0}) + Codes8 +
                                group_line({c.first[0], c.first[1], c.first[2], 0.1, 0.2, 0.3, 5.0, 0}, c.deg,
                                           c.kind) +
                                Codes7 + row("S2", {0, 0, 0, 0.6, 0.5, 0, 0, 0}) + "  0 0 0 0 0\n" +
                                group_line({c.member[0], c.member[1], c.member[2]}, 0, 0).substr(0, 30) + "\n" +
                                "  0 0 0\n";
    const auto r = read_atoms(content);
    ASSERT_EQ(r.error, 0) << c.kind;
    const auto& s1 = RD::Atoms(1);
    const auto& s2 = RD::Atoms(2);
    // Radians are written with five decimals: 1e-5 rad is 6e-4 degrees.
    const double tol = c.deg < 0 ? 1e-3 : 2e-5;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(s1.Val(9 + k), c.first_9_11[static_cast<size_t>(k)], tol) << c.kind << " " << c.deg << " " << k;
      EXPECT_NEAR(s2.Val(9 + k), c.member_9_11[static_cast<size_t>(k)], tol) << c.kind << " " << c.deg << " " << k;
    }
    EXPECT_EQ(s1.Mag, c.kind_after);
    EXPECT_EQ(s2.Mag, c.kind_after);
    // DEG -1 is stored as 1, because the angles are in degrees by then.
    EXPECT_EQ(s1.Vek, std::abs(c.deg));
    EXPECT_EQ(s2.Vek, std::abs(c.deg));
    EXPECT_NEAR(s1.Val(7), c.theta_after, 1e-3) << c.kind;
    EXPECT_NEAR(s1.Val(15), c.theta_after / 2, 1e-3) << c.kind;
  }
}

// A member before any first atom has no group: the block stops with an input error.
TEST(Read_Rigid_Body_Atoms, MemberBeforeFirstAtom) {
  Scratch_Folder folder("rigid_orphan");
  preset(1);
  // S2 has index 2, so it is a member, and no atom of index one stands before it.
  const auto r = read_atoms(row("S2", {0, 0, 0, 0.6, 0.5, 0, 0, 0}) + "  0 0 0 0 0\n" + "  1 0 0\n" + "  0 0 0\n");
  EXPECT_EQ(r.stop, -1);
  EXPECT_EQ(r.error, 100);
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0], " => The atom S2 of phase 1 comes before the first atom of its group");
  EXPECT_EQ(r.errors[1], " Atoms in a group must follow their first atom");
}

// Free atoms of a rigid-body phase read form-factor lines as plain atoms do (two pairs, the SASH set, the betas of
// N_t 5), and the writer gives lines that read back to the same rows.
TEST(Read_Rigid_Body_Atoms, FreeAtomFormFactorLinesReadAndWriteBack) {
  Scratch_Folder folder("rigid_ff");
  preset(3);
  std::string sash = row("Pb", {0.1, 0.25, 0.2, 0.5, 0.5, 4.0, 0, 0});
  // Works on fixed columns: row pads the label to 7 and gives the type four columns, so the type
  // can be swapped without moving the numbers.
  sash.replace(7, 4, "SASH");
  // Two pairs of a value line and a code line, seven numbers each, fill 14 form-factor slots: the
  // last value, 14, lands 13 slots after the first, and the code 31 one slot after it.
  const std::string pairs = "  1.0 2.0 3.0 4.0 5.0 6.0 7.0\n  0 31.0 0 0 0 0 0\n  8 9 10 11 12 13 14\n  0 0 0 0 0 0 0\n";
  const std::string text = sash + "  0 0 0 0 0 0\n" + pairs + "klj   2 0 1 0 1 0 0 0 0 1\n  2 1  4 2\n" +
                           row("O", {0.3, 0.1, 0.0, 0.7, 1.0, 5.0, 0, 0}) + "  0 0 0 0 0 0\n" + pairs +
                           "  0.001 0.002 0.003 0 0 0\n  41.0 0 0 0 0 0\n" +
                           row("Cu", {0.0, 0.0, 0.5, 0.3, 1.0, -4.0, 0, 0}) + "  0 0 0 0 0 0\n" + pairs;
  auto r = read_atoms(text);
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  // The SASH atom has two atom lines, four form-factor lines and two lines for its set; the atom
  // with N_t 5 has two, four and two beta lines; the one with -4 stops after its form-factor
  // lines.
  EXPECT_EQ(r.lines, 8 + 8 + 6);
  EXPECT_EQ(RD::Atoms(1).N_t, 4);
  EXPECT_EQ(RD::Atoms(1).Spc, 1);
  EXPECT_EQ(RD::SASH(1).Type.trimmed(), "klj");
  EXPECT_EQ(RD::SASH(1).Terms(2, 2), 2);
  EXPECT_EQ(RD::Atoms(1).Code(RD::atom::Form_First + 1), 31.0f);
  EXPECT_EQ(RD::Atoms(2).N_t, 5);
  EXPECT_EQ(RD::Atoms(2).Val(RD::atom::Form_First + 13), 14.0f);
  EXPECT_EQ(RD::Atoms(2).Val(RD::atom::Beta33), 0.003f);
  EXPECT_EQ(RD::Atoms(2).Code(RD::atom::Beta11), 41.0f);
  EXPECT_EQ(RD::Atoms(3).N_t, -4);
  // Holds copies of the records, since preset writes over the run data before the read-back.
  std::vector<RD::Control_Atom_Record> was;
  for (int a = 1; a <= 3; ++a) was.push_back(RD::Atoms(a));
  CW::detail::Writer_State w;
  CW::detail::Write_Rigid_Body_Atoms(w, 1, 0);
  std::string back;
  // Comment lines of the writer are left out, so just the data lines go back to the reader.
  for (const std::string& l : w.out.lines)
    if (l.rfind("!", 0) != 0) back += l + "\n";
  preset(3);
  r = read_atoms(back);
  ASSERT_EQ(r.error, 0) << back;
  for (int a = 1; a <= 3; ++a) {
    const RD::Control_Atom_Record& now = RD::Atoms(a);
    const RD::Control_Atom_Record& then = was[static_cast<size_t>(a - 1)];
    EXPECT_EQ(now.N_t, then.N_t) << a;
    EXPECT_EQ(now.Spc, then.Spc) << a;
    for (int k = 1; k <= 64; ++k) {
      // Values pass through decimal text and are compared within 1e-4; codes must come back
      // exactly.
      EXPECT_NEAR(now.Val(k), then.Val(k), 1e-4) << a << " slot " << k << "\n" << back;
      EXPECT_EQ(now.Code(k), then.Code(k)) << a << " slot " << k;
    }
  }
  EXPECT_EQ(RD::SASH(1).Type.trimmed(), "klj");
  EXPECT_EQ(RD::SASH(1).Terms(1, 2), 4);
}

// The TLS lines of a pattern's group: a name, a value into slot 97 + n and its code; the phase's last fixed slot
// moves behind them. A count that would run past the phase table is refused before any line is read, and the
// rigid-body angles given in degrees turn into radians by the group's KIND.
TEST(Read_Tls_Lines, NamesValuesCodesAndTheTableEnd) {
  Scratch_Folder folder("rigid_tls");
  preset(0);
  // Two lines fill slots 98 and 99, so the last fixed slot becomes 97 + 2 = 99.
  RD::Phase(1).Furth = 2;
  auto r = engine_test::run_on_fragment("T11    0.01000  11.00\nLongName9   -0.00200   0.00\n" + Next + "\n",
                                        [] { CR::detail::Read_Tls_Lines(1, 1); });
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Next);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(98), 0.01f);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Code(98), 11.0f);
  EXPECT_FLOAT_EQ(RD::Phase_Pattern(1, 1).Val(99), -0.002f);
  EXPECT_EQ(RD::Phase(1).Slot_Names(2).trimmed(), "LongName9");
  EXPECT_EQ(RD::Phase(1).Last_Fixed_Slot, 99);

  preset(0);
  // 1704 lines would end in slot 97 + 1704 = 1801, which is refused.
  RD::Phase(1).Furth = 1704;
  r = engine_test::run_on_fragment(Next + "\n", [] { CR::detail::Read_Tls_Lines(1, 1); });
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.next, Next);
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[1], " Dimension out of range with TLS option");
}

// Slots 7 to 15 start at 90, so a converted slot reads half pi and an untouched one 90. The two
// group angles turn for a first atom even with KIND 7; the internal angles turn by KIND: both for
// 0, the first alone for 2, none for 1 or 7. DEG 0 leaves everything, and the distance and origin
// slots stay as they are.
TEST(Rigid_Body_Angles_To_Radians, ByRoleDegAndKind) {
  struct Case {
    const char* label;
    int deg, kind;
    bool group_angles, the10, phi11;
  };
  const std::vector<Case> cases = {{"S1", 1, 0, true, true, true},  {"S2", 1, 0, false, true, true},
                                   {"S2", 1, 2, false, true, false}, {"S2", 1, 1, false, false, false},
                                   {"S1", 0, 0, false, false, false}, {"S1", 1, 7, true, false, false}};
  for (const Case& c : cases) {
    preset(1);
    RD::Control_Atom_Record& a = RD::Atoms(1);
    a.Atom = c.label;
    a.Vek = c.deg;
    a.Mag = c.kind;
    for (int s = 7; s <= 15; ++s) a.Val(s) = 90.0f;
    CR::Rigid_Body_Angles_To_Radians(1);
    const float half_pi = 1.5707964f, right = 90.0f;
    EXPECT_FLOAT_EQ(a.Val(RD::atom::Rigid_Theta), c.group_angles ? half_pi : right) << c.label << c.kind;
    EXPECT_FLOAT_EQ(a.Val(RD::atom::Rigid_Chi), c.group_angles ? half_pi : right) << c.label << c.kind;
    EXPECT_FLOAT_EQ(a.Val(RD::atom::Rigid_The), c.the10 ? half_pi : right) << c.label << c.kind;
    EXPECT_FLOAT_EQ(a.Val(RD::atom::Rigid_Phi11), c.phi11 ? half_pi : right) << c.label << c.kind;
    EXPECT_FLOAT_EQ(a.Val(RD::atom::Rigid_R), right);
    EXPECT_FLOAT_EQ(a.Val(RD::atom::Rigid_X0), right);
  }
}

// The writer's rigid-body layouts: a group's angles held in radians go to the file in degrees while the run
// keeps its radians; members carry their three connectivity integers; a KIND outside 0 to 3 keeps all five
// decimals and its internal coordinates as held, its group angles still in degrees.
TEST(Write_Rigid_Body_Atoms, LayoutsAndDegrees) {
  const float half_pi = 1.5707964f;
  for (const int kind : {1, 7}) {
    preset(3);
    RD::Control_Atom_Record& s1 = RD::Atoms(1);
    s1.Atom = "S1";
    s1.Typ = "S";
    s1.Vek = 1;
    s1.Mag = kind;
    s1.Val(RD::atom::Rigid_P6) = 1.0f;
    s1.Val(RD::atom::Rigid_Theta) = half_pi;
    s1.Val(RD::atom::Rigid_Chi) = -half_pi;
    s1.Val(RD::atom::Rigid_The) = 0.5f;
    RD::Control_Atom_Record& s2 = RD::Atoms(2);
    s2.Atom = "S2";
    s2.Typ = "O";
    s2.Vek = 1;
    s2.Mag = kind;
    // In a member the slots that hold group angles in a first atom carry connectivity integers.
    // The 1.0 set here must be written as 1 and not as 57.3 degrees.
    s2.Val(RD::atom::Rigid_P6) = 2.0f;
    s2.Val(RD::atom::Rigid_Theta) = 1.0f;
    s2.Val(RD::atom::Rigid_R) = 1.5f;
    s2.Val(RD::atom::Rigid_The) = half_pi;
    RD::Control_Atom_Record& o = RD::Atoms(3);
    o.Atom = "O";
    o.Typ = "O";
    o.N_t = 2;
    o.Val(RD::atom::Beta11) = 0.001f;
    CW::detail::Writer_State w;
    CW::detail::Write_Rigid_Body_Atoms(w, 1, 0);
    const std::vector<std::string>& l = w.out.lines;
    // Two heading lines, then four lines per atom: S1 starts at index 2, S2 at 6 and the free atom
    // at 10. The free atom reaches four because N_t 2 adds a beta line and its codes.
    ASSERT_EQ(l.size(), 2u + 4u + 4u + 4u) << kind;
    EXPECT_EQ(l[1], "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND");
    // Splitting at blanks keeps the word checks free of column widths, which differ between the
    // two KINDs.
    const auto words = [](const std::string& line) {
      std::vector<std::string> v;
      std::istringstream in(line);
      for (std::string x; in >> x;) v.push_back(x);
      return v;
    };
    const std::vector<std::string> a = words(l[2]), c = words(l[4]), m = words(l[6]);
    ASSERT_EQ(a.size(), 11u) << l[2];
    ASSERT_EQ(c.size(), 10u) << l[4];
    ASSERT_EQ(m.size(), 11u) << l[6];
    EXPECT_EQ(a[8], kind == 1 ? "90.000" : "90.00000") << l[2];
    EXPECT_EQ(c[6], kind == 1 ? "-90.000" : "-90.00000") << l[4];
    // The second internal coordinate stays 0.5 for both KINDs: under 1 it is a Cartesian
    // coordinate, under 7 it is written as held.
    EXPECT_EQ(c[1], "0.50000") << l[4];
    EXPECT_EQ(c[9], std::to_string(kind));
    EXPECT_EQ(std::vector<std::string>(m.begin() + 7, m.end()), (std::vector<std::string>{"2", "1", "0", "0"}));
    EXPECT_EQ(l[8], "      1.50000  1.57080  0.00000");
    EXPECT_EQ(l[10].substr(0, 13), "O      O     ");
    EXPECT_EQ(l[12], "      0.00100  0.00000  0.00000  0.00000  0.00000  0.00000");
    // The run keeps its radians.
    EXPECT_FLOAT_EQ(s1.Val(RD::atom::Rigid_Theta), half_pi);
    EXPECT_FLOAT_EQ(s2.Val(RD::atom::Rigid_The), half_pi);
  }
}
