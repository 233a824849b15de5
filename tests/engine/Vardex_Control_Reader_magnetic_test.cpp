// Symmetry given in the control file: operators as matrices with their magnetic matrices, operator texts with
// MSYM lines (GEN/gen/Gen), the word forms of time inversion (Isy 2), the time-reversal line of a combined phase
// given by its symbol, the errors of each, and the block the control-file writer gives back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controlfile/Vardex_Control_Writer_internal.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/reader_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "run_data/Vardex_Magnetic_Basis_Functions.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {

namespace CR = Vardex_Control_Reader;
namespace CW = Vardex_Control_Writer;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace FE = Vardex_Front_End;
namespace TT = ORVL_Text_Tools;
namespace CS = ORVL_Crystallographic_Symmetry;
using engine_test::Scratch_Folder;
using Lines = std::vector<std::string>;

// Puts the shared run data into a known state: defaults first, then one pattern in the
// single-pattern form and one phase. The order matters, since the values set afterwards would be
// lost if the defaults came later. The error code is cleared too, because several tests make a
// read fail and then read again in the same test body.
void preset() {
  RD::Set_Control_Defaults();
  RD::Run.NPATT = 1;
  RD::Run.Single_Pattern_Form = RD::L_True;
  RD::Run.Nph = 1;
  RD::Pattern(1).Job = 1;
  RD::Pattern(1).Npr = 7;
  Vardex_Test_Access::values<FE::Front_End_Store>().Integrated_Intensity_Flag(1) = false;
  Vardex_Test_Access::values<CR::Control_Reader_Store>().Echo_Unit = 0;
  TT::Input_Error_Code = 0;
}

// A single-pattern phase of type jbt and symmetry isy, its symbol line and the lines that follow it.
std::string phase_text(int jbt, int isy, const std::string& symbol_line, const std::string& block) {
  // Nat is fixed at 1 and Nvk at 0, and jbt and isy go in with width 4, so -1 becomes "  -1" and
  // stays apart from its neighbours. The closing !Atom comment gives the header reader a line at
  // which to stop; tests compare it with the outcome's next line or cut it off to imitate a file
  // that ends early.
  return "Phase\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More\n" +
         vx::rt::sformat("('   1   0   0 0.0 0.0 0.0',i4,'   0',i4,'   0   0  0.0   0   0   0')", jbt, isy) + "\n" +
         symbol_line + "\n" + block + "!Atom   Typ  Mag Vek    X      Y      Z\n";
}

// Runs the header reader alone on a text fragment as phase 1. The state is preset on each call, so
// a test can call this repeatedly and look at phase 1 after each one. The atom count returned
// through nat is dropped, since the atoms are read by a separate routine with its own helper.
engine_test::Reader_Outcome read_phase(const std::string& content) {
  preset();
  int nat = 0;
  return engine_test::run_on_fragment(content, [&] { CR::Read_Phase_Header(1, nat); });
}

// Gives the signed table number of an operator text, so that expectations can be written as
// readable operators and not as bare numbers. Changing the sign of the whole matrix changes the
// sign of the number: "x,y,-z" is minus the matrix of "-x,-y,z" and has minus its number. The
// translation part is read but plays no role.
int rotation_number(const std::string& text) {
  vx::rt::M3<int> r{};
  vx::rt::V3<float> t{};
  CS::Read_Operator_Text(text, 1, r, t);
  int n = 0;
  CS::Check_Standard_Rotations(r, 1, 24, n);
  return n;
}

// The lines the writer gives from the count line (or the time-reversal comment) on, n of them.
Lines written_block(const std::string& first, size_t n) {
  // The whole phase is written into a fresh writer state and the wanted part cut out afterwards.
  // The first line must match exactly, blanks included. No match gives an empty list, and output
  // that ends early gives fewer than n lines, so a comparison with the expected block fails
  // without reading past the end.
  CW::detail::Writer_State w;
  CW::detail::Write_Phase(w, 1);
  Lines out;
  for (size_t i = 0; i < w.out.lines.size(); ++i)
    if (w.out.lines[i] == first) {
      for (size_t k = i; k < i + n && k < w.out.lines.size(); ++k) out.push_back(w.out.lines[k]);
      break;
    }
  return out;
}

// Four operators with three rows each. The first row holds the rotation rows with a translation
// after each three numbers; the two rows below are the magnetic matrices of sets 1 and 2, nine
// numbers and a phase. In set 2 each matrix is the negative of the one in set 1, which lets the
// test tell the sets apart by sign.
const std::string Matrix_Block =
    "!Nsym Cen Laue MagMat\n"
    "   4   1   3   2\n"
    "  1  0  0  0.0    0  1  0  0.0    0  0  1  0.0\n"
    "  1  0  0  0  1  0  0  0  1   0.00\n"
    " -1  0  0  0 -1  0  0  0 -1   0.25\n"
    " -1  0  0  0.0    0 -1  0  0.0    0  0  1  0.5\n"
    " -1  0  0  0 -1  0  0  0  1   0.00\n"
    "  1  0  0  0  1  0  0  0 -1   0.50\n"
    "  0 -1  0  0.0    1  0  0  0.0    0  0  1  0.0\n"
    "  0 -1  0  1  0  0  0  0  1   0.00\n"
    "  0  1  0 -1  0  0  0  0 -1   0.00\n"
    "  0  1  0  0.0   -1  0  0  0.0    0  0  1  0.5\n"
    "  0  1  0 -1  0  0  0  0  1   0.00\n"
    "  0 -1  0  1  0  0  0  0 -1   0.75\n";

TEST(Read_Symmetry_Operator_Block, MatricesWithTwoMagneticSetsReadAndWriteBack) {
  Scratch_Folder folder("mag_isy1");
  auto r = read_phase(phase_text(1, 1, "P 4", Matrix_Block));
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(r.next, "!Atom   Typ  Mag Vek    X      Y      Z");
  const RD::Phase_Record& ph = RD::Phase(1);
  EXPECT_EQ(ph.Nsym, 4);
  EXPECT_EQ(ph.MagMat, 2);
  // Multiplicity is the square of Cen times the number of lattice translations, here (1 x 1)
  // squared = 1 for a primitive lattice without a centre. The group order, 4, is kept separately
  // in SpG.
  EXPECT_EQ(ph.Multiplicity, 1);
  EXPECT_EQ(ph.Multiplicity_R, 1.0f);
  EXPECT_EQ(ph.SpG.Multiplicity, 4);
  const char* ops[] = {"x,y,z", "-x,-y,z", "-y,x,z", "y,-x,z"};
  const float tz[] = {0.0f, 0.5f, 0.0f, 0.5f};
  for (int k = 1; k <= 4; ++k) {
    const int n = rotation_number(ops[k - 1]);
    // Set 1 repeats the crystal rotation and so has the same number n; set 2 is its negative and
    // must give -n. A mix-up of the two index positions of MagM would show here.
    EXPECT_EQ(ph.Op(k).Rot, n) << k;
    EXPECT_EQ(ph.Op(k).Tr(3), tz[k - 1]) << k;
    EXPECT_EQ(ph.MagM(1, k).Rot, n) << k;
    EXPECT_EQ(ph.MagM(2, k).Rot, -n) << k;
  }
  EXPECT_EQ(ph.MagM(2, 1).Ph, 0.25f);
  EXPECT_EQ(ph.MagM(2, 2).Ph, 0.5f);
  EXPECT_EQ(ph.MagM(2, 4).Ph, 0.75f);

  // Sixteen lines are the count comment, the counts, two legend comments and 4 x 3 operator rows.
  // Row r of operator k is therefore at index 4 + 3(k - 1) + r with r from 0, so block[6] is the
  // second magnetic matrix of operator 1 and block[15] that of operator 4.
  const Lines block = written_block("!Nsym Cen Laue MagMat", 16);
  ASSERT_EQ(block.size(), 16u);
  EXPECT_EQ(block[1], "   4   1   3   2");
  EXPECT_EQ(block[2], "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3");
  EXPECT_EQ(block[3], "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
  EXPECT_EQ(block[4], "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000");
  EXPECT_EQ(block[6], "  -1   0   0   0  -1   0   0   0  -1    0.250000");
  EXPECT_EQ(block[15], "   0  -1   0   1   0   0   0   0  -1    0.750000");
  // Read back, the written block gives the same tables.
  std::string again;
  for (const std::string& l : block) again += l + "\n";
  // This has to be a copy, not a reference: the next read resets and refills phase 1, and a
  // reference would compare the new tables with themselves.
  const RD::Phase_Record first = RD::Phase(1);
  r = read_phase(phase_text(1, 1, "P 4", again));
  ASSERT_EQ(r.error, 0);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(RD::Phase(1).Op(k).Rot, first.Op(k).Rot) << k;
    for (int m = 1; m <= 2; ++m) {
      EXPECT_EQ(RD::Phase(1).MagM(m, k).Rot, first.MagM(m, k).Rot) << k << " " << m;
      EXPECT_EQ(RD::Phase(1).MagM(m, k).Ph, first.MagM(m, k).Ph) << k << " " << m;
    }
  }
}

// Operator texts: "GEN" or "gen" on the first line makes generators (the group is their closure, the table the
// lines as read); any other word, "Gen" included, lists the operators themselves.
TEST(Read_Symmetry_Operator_Block, OperatorTextsWithMagneticLines) {
  Scratch_Folder folder("mag_text");
  // The word opens each operator line, group_order is the order expected of the resulting group,
  // and user_list says whether the lines count as the operators themselves. The trailing blank in
  // "GEN " and its like makes two blanks before the operator, which the written text later shows
  // unchanged.
  struct Case {
    std::string word;
    int group_order;
    bool user_list;
  };
  // As a generator, -y,x,z is a fourfold rotation whose powers give a group of 4 from two lines.
  // As a plain list, x,y,z and -x,-y,z are already a closed group of 2. Nsym stays 2 in both,
  // because the table holds the lines as read and not the closure.
  for (const Case& c : {Case{"GEN ", 4, false}, Case{"gen ", 4, false}, Case{"SYMM", 2, true}, Case{"Gen ", 2, true}}) {
    const std::string block = "!Nsym Cen Laue MagMat\n   2   1   3   1\n" + c.word + " x,y,z\n! a comment\nMSYM u,v,w,0.0\n" +
                              (c.group_order == 4 ? c.word + " -y,x,z\nMSYM -v,u,-w,0.5\n"
                                                  : c.word + " -x,-y,z\nmsym -u,-v,w,0.5\n");
    auto r = read_phase(phase_text(-1, 3, "P 4", block));
    ASSERT_EQ(r.error, 0) << c.word << " " << (r.errors.empty() ? "" : r.errors[0]);
    const RD::Phase_Record& ph = RD::Phase(1);
    EXPECT_EQ(ph.Nsym, 2) << c.word;
    EXPECT_EQ(ph.SpG.Multiplicity, c.group_order) << c.word;
    EXPECT_EQ(ph.User_Operators != 0, c.user_list) << c.word;
    EXPECT_EQ(ph.MagM(1, 1).Rot, 1) << c.word;
    EXPECT_EQ(ph.MagM(1, 2).Ph, 0.5f) << c.word;
    // The block's lines are kept for the writer, the magnetic ones with them; the comment among them is not.
    EXPECT_EQ(ph.N_Mag_Lines, 4) << c.word;
    // Eleven lines are four for the phase header and symbol, two for the count comment and counts,
    // two operator lines, two magnetic lines and the comment between them. The !Atom line is not
    // among them, so it is left for the atom reader.
    EXPECT_EQ(r.lines, 11) << c.word;
  }
  // After the loop phase 1 still holds the last case, "Gen ". Its second magnetic line, -u,-v,w,
  // is the negative of x,y,-z, hence the minus sign.
  EXPECT_EQ(RD::Phase(1).MagM(1, 2).Rot, -rotation_number("x,y,-z"));
  // The lines come back as text exactly as given, with their lower-case msym and double blanks,
  // framed by two bare "!" lines. The input's own comment does not reappear.
  const Lines block = written_block("!Nsym Cen Laue MagMat", 8);
  EXPECT_EQ(block, (Lines{"!Nsym Cen Laue MagMat", "   2   1   3   1", "!", "Gen  x,y,z", "MSYM u,v,w,0.0", "Gen  -x,-y,z",
                          "msym -u,-v,w,0.5", "!"}));
}

// Time inversion: the magnetic matrix of each word form.
TEST(Read_Symmetry_Operator_Block, TimeInversionWordForms) {
  Scratch_Folder folder("mag_isy2");
  struct Case {
    std::string line;
    std::string moment;  // the magnetic matrix as an operator text
  };
  // With an integer the magnetic matrix is time reversal x determinant x rotation. For -x,-y,z,-1
  // that is -1 x 1 x (-x,-y,z) = x,y,-z; for -x,-y,-z with -1 the two signs cancel and the
  // rotation itself remains. With a second operator text, in u,v,w or mx,my,mz, that text is the
  // matrix and no sign is worked out. Words after the form, such as a comment, do not change the
  // result.
  const Case cases[] = {
      {"SHUB x,y,z,-1", "-x,-y,-z"},
      {"SHUB -x,-y,-z,+1", "x,y,z"},
      {"SHUB -x,-y,z,-1", "x,y,-z"},
      {"SHUB -x,-y,z -u,-v,w", "-x,-y,z"},
      {"SHUB x,y,z mx,my,mz", "x,y,z"},
      {"SHUB x,y,z u,v,w  ! identity", "x,y,z"},
      {"SHUB -x,-y,-z -1 word", "-x,-y,-z"},
  };
  // The count line asks for 0 magnetic matrices, yet MagMat must be 1 after reading: in this form
  // each operator line brings its own matrix, whatever the count says.
  for (const Case& c : cases) {
    const std::string block = "!Nsym Cen Laue MagMat\n   1   1   1   0\n" + c.line + "\n";
    auto r = read_phase(phase_text(1, 2, "P 1", block));
    ASSERT_EQ(r.error, 0) << c.line << " " << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(RD::Phase(1).MagMat, 1) << c.line;
    vx::rt::M3<int> m{};
    vx::rt::V3<float> t{};
    CS::Read_Operator_Text(c.moment, 1, m, t);
    int n = 0;
    CS::Check_Standard_Rotations(m, 1, 36, n);
    EXPECT_EQ(RD::Phase(1).MagM(1, 1).Rot, n) << c.line;
  }
}

// Bad blocks: the error line, nothing taken past it.
TEST(Read_Symmetry_Operator_Block, BadBlocksGiveTheirErrorLines) {
  Scratch_Folder folder("mag_bad");
  const std::string head = "!Nsym Cen Laue MagMat\n";
  struct Case {
    const char* name;
    int jbt, isy;
    std::string block;
    std::string error;
  };
  // Each block has one fault. In "word after the integer form" the second line would be valid
  // alone; it is refused because the first operator used an integer, which sets the form for the
  // lines after it. The counts of 9 matrix sets and 385 operators are refused from the count line,
  // since no operator lines follow them.
  const Case cases[] = {
      {"one word", 1, 2, head + "   1   1   1   0\nSHUB\n", " Error in Shubnikov operator: SHUB, for phase:  1"},
      {"five words", 1, 2, head + "   1   1   1   0\nSHUB x,y,z 1 2 3\n",
       " Error in Shubnikov operator: SHUB x,y,z 1 2 3, for phase:  1"},
      {"no inversion", 1, 2, head + "   1   1   1   0\nSHUB x,y,z,a\n",
       " Error Reading the time inversion part of the operator: x,y,z,a  for phase:  1"},
      {"word after the integer form", 1, 2, head + "   2   1   1   0\nSHUB x,y,z 1\nSHUB -x,-y,-z u,v,w\n",
       " Error Reading the time inversion part of the operator: u,v,w  for phase:  1"},
      {"truncated", 1, 3, head + "   2   1   1   1\nSYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\n",
       " Error reading the symmetry operators of phase  1: the block ends early"},
      {"nine matrix sets", 1, 1, head + "   1   1   1   9\n", " Too many magnetic rotation matrices in phase  1"},
      {"385 operators", 0, 1, head + " 385   1   1   0\n", " Too many symmetry operators (at most 384) in phase  1"},
      {"matrix not in the table", 1, 3, head + "   1   1   1   1\nSYMM x,y,z\nMSYM u+v,v,w,0.0\n",
       " Magnetic matrix 1 of operator 1 is not a standard rotation, phase  1"},
      // A phase that is no finite number is refused, not taken as none.
      {"phase inf", 1, 3, head + "   1   1   1   1\nSYMM x,y,z\nMSYM u,v,w,inf\n",
       " Error Reading the phase of the operator: MSYM u,v,w,inf  for phase:  1"},
      {"phase beyond a real", 1, 3, head + "   1   1   1   1\nSYMM x,y,z\nMSYM u,v,w,1e39\n",
       " Error Reading the phase of the operator: MSYM u,v,w,1e39  for phase:  1"},
  };
  for (const Case& c : cases) {
    // The truncated block ends the file: no atom line after it.
    std::string text = phase_text(c.jbt, c.isy, "P 1", c.block);
    if (std::string(c.name) == "truncated") text = text.substr(0, text.rfind("!Atom"));
    auto r = read_phase(text);
    EXPECT_EQ(r.error, 100) << c.name;
    // The whole list is compared, so a bad block must give exactly one line and no follow-on
    // errors from reading further.
    EXPECT_EQ(r.errors, Lines{c.error}) << c.name;
  }
  // A short matrix line leaves its missing elements zero: no rotation.
  auto r = read_phase(phase_text(1, 1, "P 1", head + "   1   1   1   1\n 1 0 0 0.0 0 1 0 0.0 0 0 1 0.0\n 1 0 0 0 1\n"));
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, Lines{" Magnetic matrix 1 of operator 1 is not a standard rotation, phase  1"});
}

// A combined phase by its symbol with "Mag": the time reversal of each operator and, for a centric group, of
// the centre; a reversed centre lays the inversion-related operators after the reduced set.
TEST(Read_Symmetry_Operator_Block, TimeReversalLineOfACombinedPhase) {
  Scratch_Folder folder("mag_tr");
  const std::string symbol = "P 42/m n m           Mag";
  // Nine values belong to this group: one for each of the 8 operators of the reduced set and a
  // last one for the centre. The last is -1 here, so the centre is combined with time reversal.
  auto r = read_phase(phase_text(10, 0, symbol, "! Time Reversal Operations on Crystal Space Group\n"
                                                " 1 1 1 -1 -1 1 1 -1 -1\n"));
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  const RD::Phase_Record& ph = RD::Phase(1);
  EXPECT_EQ(ph.Magnetic_Symbol, 1);
  EXPECT_EQ(ph.Cen, 2);
  ASSERT_EQ(ph.Nsym, 8);
  EXPECT_EQ(ph.MagMat, 1);
  // The ninth entry is the centre's value and is not reached by the loop over the 8 operators; its
  // effect is checked in the loop that follows.
  const int tr[] = {1, 1, 1, -1, -1, 1, 1, -1, -1};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(ph.MagM(1, k).Rot, tr[k - 1] * ph.Op(k).Rot) << k;
  // Operator 8 + k is operator k times the reversed centre, so its rotation is the negative. In
  // its moment matrix three signs change, those of the time reversal, the determinant and the
  // rotation, and their product is again a minus. Both tables must therefore hold 16 entries
  // although Nsym stays 8.
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(ph.Op(8 + k).Rot, -ph.Op(k).Rot) << k;
    EXPECT_EQ(ph.MagM(1, 8 + k).Rot, -ph.MagM(1, k).Rot) << k;
  }
  EXPECT_EQ(written_block("! Time Reversal Operations on Crystal Space Group", 2),
            (Lines{"! Time Reversal Operations on Crystal Space Group", "  1  1  1 -1 -1  1  1 -1 -1"}));
  // Without "Mag" no line is read.
  r = read_phase(phase_text(10, 0, "P 42/m n m", ""));
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(RD::Phase(1).Magnetic_Symbol, 0);
  // A zero among the values.
  r = read_phase(phase_text(10, 0, symbol, " 1 1 1 -1 0 1 1 -1 -1\n"));
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, Lines{" Error Reading time reversal symbols! ...please provide +1 or -1 for the first  9 "
                            "symmetry operators"});
  // A missing value is a zero.
  r = read_phase(phase_text(10, 0, symbol, " 1 1 1 -1 1 1 1 -1\n"));
  EXPECT_EQ(r.error, 100);
}

}  // namespace

namespace {

// Starts at the atom lines of phase 1 with no header read before them. The layout depends on Jbt,
// Nat and MagMat, so magnetic_phase has to be called first.
engine_test::Reader_Outcome read_atoms(const std::string& content) {
  return engine_test::run_on_fragment(content, [] { CR::Read_Phase_Atoms(1); });
}

// Stands in for the phase header by setting the values the atom reader depends on. The first nat
// atom rows are cleared so that a value left by an earlier read cannot pass for one just read;
// rows beyond nat are left as they are.
void magnetic_phase(int jbt, int nat, int magmat) {
  preset();
  RD::Phase(1).Jbt = jbt;
  RD::Phase(1).Nat = nat;
  RD::Phase(1).MagMat = magmat;
  for (int a = 1; a <= nat; ++a) RD::Atoms(a) = RD::Control_Atom_Record{};
}

// The magnetic layout: four lines an atom, MagPh last on the second value line, N_t 1, Vek 0 without vectors.
TEST(Read_Phase_Atoms, MagneticLayout) {
  Scratch_Folder folder("mag_atoms");
  magnetic_phase(1, 1, 1);
  auto r = read_atoms(
      "Mn1  MMN2   1  2  0.10000 0.20000 0.30000 0.40000 0.50000 15.0 2.0 3.0  # spin\n"
      "  11.0 21.0 31.0 0.0 0.0 41.0 51.0 61.0\n"
      "  0.1 0.2 0.3 0.01 0.02 0.03 45.0\n"
      "  71.0 81.0 91.0 0.0 0.0 0.0 101.0\n"
      "!next\n");
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(r.lines, 4);
  const RD::Control_Atom_Record& a = RD::Atoms(1);
  EXPECT_EQ(a.Atom.trimmed(), "Mn1");
  EXPECT_EQ(a.Typ.trimmed(), "MMN2");
  EXPECT_EQ(a.N_t, 1);
  EXPECT_EQ(a.Mag, 1);
  // The line gives Vek 2, but this phase has no propagation vectors, so the index is dropped
  // without an error. N_t has no column in this layout and is set by the reader.
  EXPECT_EQ(a.Vek, 0);
  EXPECT_EQ(a.Comment.trimmed(), "# spin");
  // The slots do not follow the order of the file. MagPh is the last number of its line, after the
  // three betas, but sits in slot 12 ahead of them in slots 13 to 15. The codes below are moved in
  // the same way, which is why 101 must appear under MagPh.
  const float values[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 15.0f, 2.0f, 3.0f, 0.1f, 0.2f, 0.3f, 45.0f, 0.01f, 0.02f, 0.03f};
  for (int k = 1; k <= 15; ++k) EXPECT_EQ(a.Val(k), values[k - 1]) << k;
  EXPECT_EQ(a.Code(RD::atom::Rz), 61.0f);
  EXPECT_EQ(a.Code(RD::atom::Ix), 71.0f);
  EXPECT_EQ(a.Code(RD::atom::MagPh), 101.0f);
  // Rx is 15, above the limit of 14, so a warning goes to the screen while the read still succeeds
  // with the value kept.
  EXPECT_EQ(r.screen, (Lines{" =>  Warning!!, Some magnetic moment component of atom Mn1    exceeds 14 muB!"}));
}

// The crystal-and-magnetic layout: the moment line for N_t 1 and 3, the betas for 2 and 3.
TEST(Read_Phase_Atoms, CrystalAndMagneticLayout) {
  Scratch_Folder folder("mag_nuc_atoms");
  magnetic_phase(10, 3, 1);
  auto r = read_atoms(
      "Mn   MMN2   1  0  0.00000 0.00000 0.00000 0.30000 0.12500   1   0\n"
      "   0.0 0.0 0.0 0.0 0.0\n"
      "   0.0 0.0 3.0 0.0 0.0 0.0 0.0\n"
      "   0.0 0.0 11.0 0.0 0.0 0.0 0.0\n"
      "F    F      0  0  0.30500 0.30500 0.00000 0.40000 0.25000   2   0\n"
      "   21.0 21.0 0.0 0.0 0.0\n"
      "   0.001 0.001 0.002 0.0 0.0 0.0\n"
      "   0.0 0.0 0.0 0.0 0.0 0.0\n"
      "Fe   MFE3   1  0  0.50000 0.50000 0.50000 0.30000 0.12500   3   0\n"
      "   0.0 0.0 0.0 0.0 0.0\n"
      "   1.0 2.0 3.0 0.0 0.0 0.0 0.0\n"
      "   0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
      "   0.001 0.001 0.002 0.0 0.0 0.0\n"
      "   0.0 0.0 0.0 0.0 0.0 0.0\n");
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  // Each atom has its own line and a code line, then two lines for a moment and two for the betas:
  // 4 for N_t 1, 4 for N_t 2 and 6 for N_t 3, 14 in all. A wrong count for one atom would shift
  // all the atoms after it.
  EXPECT_EQ(r.lines, 14);
  EXPECT_EQ(RD::Atoms(1).Val(RD::atom::Rz), 3.0f);
  EXPECT_EQ(RD::Atoms(1).Code(RD::atom::Rz), 11.0f);
  EXPECT_EQ(RD::Atoms(2).N_t, 2);
  EXPECT_EQ(RD::Atoms(2).Code(RD::atom::X), 21.0f);
  EXPECT_EQ(RD::Atoms(2).Val(RD::atom::Beta33), 0.002f);
  EXPECT_EQ(RD::Atoms(3).Val(RD::atom::Ry), 2.0f);
  EXPECT_EQ(RD::Atoms(3).Val(RD::atom::Beta11), 0.001f);
  EXPECT_TRUE(r.screen.empty());
}

// Form-factor atoms of the crystal-and-magnetic layout: two, three or five pairs by Typ, then the harmonic set or
// the orbital object, then the betas for N_t 5; N_t -4 reads no extra line.
const std::string Form_Factor_Atoms =
    "Cu   SASH   0  0  0.10000 0.00000 0.00000 0.30000 0.50000   4   0\n"
    "   0.0 0.0 0.0 0.0 0.0\n"
    "   1.0 2.0 3.0 4.0 5.0 6.0 7.0\n"
    "   0.0 31.0 0.0 0.0 0.0 0.0 0.0\n"
    "   8.0 9.0 10.0 11.0 12.0 13.0 14.0\n"
    "   0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
    "ylmp  2 0 0 0 0 0 0 0 0 0\n"
    "  0 0 1  2 0 1\n"
    "Mn   MULT   0  0  0.00000 0.20000 0.00000 0.30000 0.50000  -5   0\n"
    "   0.0 0.0 0.0 0.0 0.0\n"
    "   1.5 2.5 3.5 4.5 5.5 6.5 7.5\n   0 0 0 0 0 0 0\n"
    "   0.1 0.2 0.3 0.4 0.5 0.6 0.7\n   0 0 0 0 0 0 0\n"
    "   0.1 0.2 0.3 0.4 0.5 0.6 0.7\n   0 0 0 0 0 0 0\n"
    "   0.1 0.2 0.3 0.4 0.5 0.6 0.7\n   0 0 0 0 0 0 0\n"
    "   0.1 0.2 0.3 0.4 0.52 0.6 0.7\n   0 0 0 0 41.0 0 0\n"
    "    2    4    4    4    4    4\n"
    "  1  3 Mn O1 O2 O3\n"
    "Co   DIPO   0  0  0.00000 0.00000 0.30000 0.30000 0.50000   5   0\n"
    "   0.0 0.0 0.0 0.0 0.0\n"
    "   1.0 0.5 0.0 0.0 0.0 0.0 2.0\n   0 0 0 0 0 0 0\n"
    "   0.0 0.0 0.0 0.0 0.0 0.0 0.0\n   0 0 0 0 0 0 0\n"
    "    3    0    0    0    0    0\n"
    "   30.0 0.0 0.0 0.0\n"
    "   0.001 0.002 0.003 0.0 0.0 0.0\n"
    "   51.0 0.0 0.0 0.0 0.0 0.0\n"
    "O    O      0  0  0.25000 0.25000 0.25000 0.50000 1.00000  -4   0\n"
    "   0.0 0.0 0.0 0.0 0.0\n";

TEST(Read_Phase_Atoms, FormFactorLinesOfCrystalAndMagneticAtoms) {
  Scratch_Folder folder("mag_ff_atoms");
  magnetic_phase(10, 4, 1);
  auto r = read_atoms(Form_Factor_Atoms + "!next\n");
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  // The terms are the four atoms. Cu takes 2 + 2 pairs + 2 harmonic lines = 8; Mn takes 2 + 5
  // pairs + 2 orbital lines = 14; Co takes 2 + 2 pairs + 2 orbital lines + 2 beta lines = 10; O
  // with N_t -4 takes its basic 2.
  EXPECT_EQ(r.lines, 8 + 14 + 10 + 2);
  const RD::Control_Atom_Record& sash = RD::Atoms(1);
  // Spc is 0 in each of these atom lines and is replaced by the index of the object read for the
  // atom. Harmonic sets and orbital objects are numbered separately, so Cu and Mn both get 1, and
  // Co, the second orbital atom, gets 2.
  EXPECT_EQ(sash.Spc, 1);
  EXPECT_EQ(RD::Run.N_SASH, 1);
  EXPECT_EQ(RD::SASH(1).N_Terms, 2);
  EXPECT_EQ(RD::SASH(1).Terms(1, 2), 2);
  // The nine numbers after the term count are all zero in the input, and the stored matrix
  // nevertheless has a 1 on its diagonal: a null matrix is not kept as such.
  EXPECT_EQ(RD::SASH(1).Matrix(2, 2), 1.0f);
  // A pair is seven values over seven codes, so offset 13 is the last value of the second pair. In
  // the same way offset 32 = 4 x 7 + 4 is the fifth value of the fifth pair.
  EXPECT_EQ(sash.Val(RD::atom::Form_First + 13), 14.0f);
  EXPECT_EQ(sash.Code(RD::atom::Form_First + 1), 31.0f);
  const RD::Control_Atom_Record& mult = RD::Atoms(2);
  EXPECT_EQ(mult.Spc, 1);
  EXPECT_EQ(mult.Val(RD::atom::Form_First), 1.5f);
  EXPECT_EQ(mult.Val(RD::atom::Form_First + 32), 0.52f);  // slot 51, on the fifth pair
  EXPECT_EQ(mult.Code(RD::atom::Form_First + 32), 41.0f);
  EXPECT_EQ(RD::Orbitals(1).Ints(1), 2);
  // The flag records which kind of frame line was read: -1 for two integers with four labels,
  // which is kept as text, and 0 for an angle with an axis, which is stored as numbers.
  EXPECT_EQ(RD::Orbitals(1).Frame_Flag, -1);
  EXPECT_EQ(RD::Orbitals(1).Frame_Line.trimmed(), "1  3 Mn O1 O2 O3");
  const RD::Control_Atom_Record& dipo = RD::Atoms(3);
  EXPECT_EQ(dipo.Spc, 2);
  EXPECT_EQ(RD::Run.N_Orbital, 2);
  EXPECT_EQ(RD::Orbitals(2).Frame_Flag, 0);
  EXPECT_EQ(RD::Orbitals(2).Angle, 30.0f);
  EXPECT_EQ(RD::Orbitals(2).Axis(3), 1.0f);  // a null axis is the c axis
  EXPECT_EQ(dipo.Val(RD::atom::Beta22), 0.002f);
  EXPECT_EQ(dipo.Code(RD::atom::Beta11), 51.0f);
  EXPECT_EQ(RD::Atoms(4).N_t, -4);
  EXPECT_TRUE(r.screen.empty());
}

// A frame line that is neither an angle and axis nor two integers and four labels ends the block; so does a
// form-factor line with letters.
TEST(Read_Phase_Atoms, BadFormFactorLinesOfCrystalAndMagneticAtoms) {
  Scratch_Folder folder("mag_ff_bad");
  magnetic_phase(10, 1, 1);
  auto r = read_atoms(
      "Co   DIPO   0  0  0.0 0.0 0.3 0.3 0.5   4   0\n 0 0 0 0 0\n"
      " 1 0 0 0 0 0 2\n 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
      "    3    0    0    0    0    0\n"
      "  x  y  Mn\n");
  EXPECT_NE(r.error, 0);
  magnetic_phase(10, 1, 1);
  r = read_atoms("Cu   SASH   0  0  0.1 0.0 0.0 0.3 0.5   4   0\n 0 0 0 0 0\n 1.0 abc 3.0 4 5 6 7\n");
  EXPECT_NE(r.error, 0);
}

TEST(Read_Phase_Atoms, MomentIndicesOutsideThePhaseAreRefused) {
  Scratch_Folder folder("mag_atom_bad");
  magnetic_phase(1, 1, 1);
  // The phase has one magnetic matrix set, so Mag may be 0 or 1. Both a value above the range and
  // a negative one are refused, in either layout, since the index would point outside the phase's
  // sets.
  auto r = read_atoms("Mn1  MMN2   2  0  0.0 0.0 0.0 0.4 0.5 1.0 2.0 3.0\n");
  EXPECT_EQ(r.error, 100);
  EXPECT_EQ(r.errors, Lines{" Magnetic matrix set (Mag) of atom Mn1 out of range 0 to 1 in phase: 1"});
  magnetic_phase(10, 1, 1);
  r = read_atoms("Mn   MMN2  -1  0  0.0 0.0 0.0 0.3 0.125 1 0\n");
  EXPECT_EQ(r.error, 100);
  // An atom without a moment keeps no index.
  magnetic_phase(10, 1, 1);
  r = read_atoms("F    F      5  3  0.3 0.3 0.0 0.4 0.25 0 0\n 0 0 0 0 0\n");
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(RD::Atoms(1).Vek, 0);
}

}  // namespace

namespace {

// What the writer gives for the atoms reads back to the same rows.
TEST(Write_Magnetic_Atoms, AtomLinesReadBackToTheSameRows) {
  Scratch_Folder folder("mag_atoms_back");
  struct Case {
    int jbt;
    std::string header;  // the first atom comment line the writer gives
    size_t comments;     // its comment lines
    std::string atoms;
    int nat = 0;         // 1 for the magnetic layout, 3 for the other unless given
  };
  const Case cases[] = {
      {1, "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz", 2,
       "Mn1  MMN2   1  0  0.10000 0.20000 0.30000 0.40000 0.50000 1.5 2.0 -3.25  # spin\n"
       "  11.0 21.0 31.0 0.0 0.0 41.0 51.0 61.0\n"
       "  0.1 0.2 0.3 0.01 0.02 0.03 0.45\n"
       "  71.0 81.0 91.0 0.0 0.0 0.0 101.0\n"},
      {10, "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes",
       3,
       "Mn   MMN2   1  0  0.00000 0.00000 0.00000 0.30000 0.12500   1   0\n"
       "   0.0 0.0 0.0 0.0 0.0\n"
       "   0.0 0.0 4.6 0.0 0.0 0.0 0.0\n"
       "   0.0 0.0 11.0 0.0 0.0 0.0 0.0\n"
       "F    F      0  0  0.30500 0.30500 0.00000 0.40000 0.25000   0   0\n"
       "   21.0 21.0 0.0 0.0 0.0\n"
       "Fe   MFE3   1  0  0.50000 0.50000 0.50000 0.30000 0.12500   3   0\n"
       "   0.0 0.0 0.0 0.0 0.0\n"
       "   1.0 2.0 3.0 0.0 0.0 0.0 0.0\n"
       "   0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
       "   0.001 0.001 0.002 0.0 0.0 0.0\n"
       "   0.0 0.0 0.0 0.0 0.0 0.0\n"},
      {10, "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes",
       3, Form_Factor_Atoms, 4},
  };
  for (const Case& c : cases) {
    // Uses the case's own atom count if given, otherwise 1 for the magnetic layout and 3 for the
    // other. The same number sets up both reads and bounds the comparison.
    const int nat = c.nat != 0 ? c.nat : c.jbt == 1 ? 1 : 3;
    magnetic_phase(c.jbt, nat, 1);
    auto r = read_atoms(c.atoms);
    ASSERT_EQ(r.error, 0) << c.jbt;
    std::vector<RD::Control_Atom_Record> first;
    // The rows are copied before the second read clears them, so the two results can be compared.
    for (int a = 1; a <= nat; ++a) first.push_back(RD::Atoms(a));
    CW::detail::Writer_State w;
    CW::detail::Write_Phase(w, 1);
    std::string back;
    bool in = false;
    size_t skip = 0;
    for (const std::string& l : w.out.lines) {
      if (l == c.header) {
        in = true;
        // The header is itself one of the comment lines to skip, as control falls through to the
        // skip test in the same pass. With comments = 2 the header and one more line are passed
        // over, and copying starts at the third.
        skip = c.comments;
      }
      if (!in) continue;
      if (skip > 0) {
        --skip;
        continue;
      }
      // The first comment after the atom lines ends the block. The leading comments are already
      // skipped by then, so they cannot stop the copy too soon.
      if (l.rfind("!", 0) == 0) break;
      back += l + "\n";
    }
    // Without this check a changed header text would leave the block empty, and the failure would
    // show up later as a puzzling read error.
    ASSERT_TRUE(in) << c.jbt;
    magnetic_phase(c.jbt, nat, 1);
    r = read_atoms(back);
    ASSERT_EQ(r.error, 0) << c.jbt << "\n" << back;
    for (int a = 1; a <= nat; ++a) {
      const RD::Control_Atom_Record& now = RD::Atoms(a);
      const RD::Control_Atom_Record& was = first[static_cast<size_t>(a - 1)];
      EXPECT_EQ(now.Atom.view(), was.Atom.view()) << c.jbt << " " << a;
      EXPECT_EQ(now.N_t, was.N_t) << c.jbt << " " << a;
      EXPECT_EQ(now.Mag, was.Mag) << c.jbt << " " << a;
      EXPECT_EQ(now.Comment.view(), was.Comment.view()) << c.jbt << " " << a;
      // Spc is given out while reading and not taken from the line, so the two reads agree because
      // the numbering of harmonic sets and orbital objects starts afresh for the second.
      EXPECT_EQ(now.Spc, was.Spc) << c.jbt << " " << a;
      for (int k = 1; k <= 64; ++k) {
        // Values pass through decimal text of limited length and are compared within 1e-5, while
        // codes must come back exactly. Going through all 64 slots also catches a value written
        // into the wrong column.
        EXPECT_NEAR(now.Val(k), was.Val(k), 1e-5) << c.jbt << " " << a << " slot " << k;
        EXPECT_EQ(now.Code(k), was.Code(k)) << c.jbt << " " << a << " slot " << k;
      }
    }
  }
}

}  // namespace

namespace {

// The vectors as the header gave them (the -k added when reading left out) and the chiral fraction of each pattern.
TEST(Write_Magnetic_Atoms, PropagationVectorsAndChiralFractions) {
  magnetic_phase(1, 0, 1);
  RD::Phase_Record& ph = RD::Phase(1);
  // Two vectors are stored but one is expected in the output, because the second is just the
  // negative of the first. The chiral comment directly after the first vector's codes shows that
  // the second was left out.
  ph.Nvk = 2;  // k and -k of a negative Nvk
  ph.Nvk_Sign = "Y";
  ph.Chiral_Flag = -1;
  RD::Restraints(1).Kvec(1).K = {0.3f, 0.0f, 0.25f};
  RD::Restraints(1).Kvec(1).Code = {31.0f, 0.0f, 0.0f};
  RD::Restraints(1).Kvec(2).K = {-0.3f, 0.0f, -0.25f};
  RD::Phase_Pattern(1, 1).Val(RD::slot::Chiral_Fraction) = 0.25f;
  RD::Phase_Pattern(1, 1).Code(RD::slot::Chiral_Fraction) = 41.0f;
  EXPECT_EQ(written_block("! Propagation vectors: ", 5),
            (Lines{"! Propagation vectors: ",
                   "   0.3000000   0.0000000   0.2500000          Propagation Vector  1",
                   "   31.000000    0.000000    0.000000", "! Chiral fraction + code", "       0.25000      41.00000"}));
}

}  // namespace

namespace {

// In a centred lattice an operator that repeats another up to a centring translation is left out of the table,
// and its magnetic matrix with it: every later operator keeps its own.
TEST(Read_Symmetry_Operator_Block, ARepeatedOperatorTakesItsMatricesWithIt) {
  Scratch_Folder folder("mag_repeat");
  // The second operator is the identity shifted by (1/2, 1/2, 1/2), which is the centring of I, so
  // it repeats the first. Its magnetic matrix is minus the identity on purpose: if the rotation
  // were removed but its matrix left behind, the twofold axis would end up with that matrix.
  const std::string block =
      "!Nsym Cen Laue MagMat\n   3   1   3   1\n"
      "  1  0  0  0.0    0  1  0  0.0    0  0  1  0.0\n"
      "  1  0  0  0  1  0  0  0  1   0.00\n"
      "  1  0  0  0.5    0  1  0  0.5    0  0  1  0.5\n"
      " -1  0  0  0 -1  0  0  0 -1   0.00\n"
      " -1  0  0  0.0    0 -1  0  0.0    0  0  1  0.0\n"
      " -1  0  0  0 -1  0  0  0  1   0.00\n";
  auto r = read_phase(phase_text(1, 1, "I 2", block));
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(RD::Phase(1).Nsym, 2);
  // The lattice has two translations and Cen is 1, so the value is (1 x 2) squared = 4.
  EXPECT_EQ(RD::Phase(1).Multiplicity, 4);
  EXPECT_EQ(RD::Phase(1).Op(2).Rot, rotation_number("-x,-y,z"));
  EXPECT_EQ(RD::Phase(1).MagM(1, 2).Rot, rotation_number("-x,-y,z"));
}

}  // namespace

namespace {

namespace BF = Vardex_Magnetic_Basis_Functions;

const std::string Basis_Head = "! Nsym   Cen  Laue Ireps N_Bas\n";

// Basis functions: a complex representation gives a BASR and a BASI line per operator; the indicators, the counts
// and the tables are stored, and the writer gives back the count line, the indicators and the block.
TEST(Read_Symmetry_Operator_Block, BasisFunctionsReadAndWriteBack) {
  Scratch_Folder folder("mag_basis");
  // Ireps is -1: the sign asks for a BASI line after each BASR line, and the size is the number of
  // representations. With N_Bas 2 each line carries 2 x 3 numbers, three components for one basis
  // function after the other.
  const std::string block = Basis_Head + "     2     1     3    -1     2\n" +
                            "! Real(0)-Imaginary(1) indicator for Ci\n  0  1\n"
                            "SYMM x,y,z\nBASR  1 0 0  0 1 0\nBASI  0 0 0  0.5 0 0\n"
                            "SYMM -x,-y,z\n! a comment\nBASR -1 0 0  0 -1 0 7.0\nBASI  0 0 0 -0.5 0 0\n";
  auto r = read_phase(phase_text(1, -2, "P 2", block));
  ASSERT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
  const RD::Phase_Record& ph = RD::Phase(1);
  EXPECT_EQ(ph.Nsym, 2);
  // MagMat keeps the signed value of Ireps, while the run's total counts one representation.
  EXPECT_EQ(ph.MagMat, -1);
  EXPECT_EQ(ph.N_Bas, 2);
  EXPECT_EQ(ph.Ci(1), 0);
  EXPECT_EQ(ph.Ci(2), 1);
  EXPECT_EQ(RD::Run.N_Ireps_Total, 1);
  // The first index is the vector component, the second the basis function and the last the
  // operator. The 0.5 in fourth place on the first BASI line is thus component 1 of function 2, at
  // (1, 2, 1, 1).
  EXPECT_EQ(BF::Basis_Real(1, 1, 1, 1), 1.0f);
  EXPECT_EQ(BF::Basis_Real(2, 2, 1, 1), 1.0f);
  EXPECT_EQ(BF::Basis_Imag(1, 2, 1, 1), 0.5f);
  EXPECT_EQ(BF::Basis_Real(1, 1, 1, 2), -1.0f);
  EXPECT_EQ(BF::Basis_Imag(1, 2, 1, 2), -0.5f);
  EXPECT_EQ(BF::Basis_Real(3, 2, 1, 2), 0.0f);  // the extra number is not taken
  // Two operators with three lines each; the comment between them is not counted. The lines are
  // kept as text, so the extra 7.0 comes back in the written block although it is in no table.
  EXPECT_EQ(ph.N_Mag_Lines, 6);
  const Lines written = written_block("! Nsym   Cen  Laue Ireps N_Bas", 11);
  EXPECT_EQ(written, (Lines{"! Nsym   Cen  Laue Ireps N_Bas", "     2     1     3    -1     2",
                            "! Real(0)-Imaginary(1) indicator for Ci", "  0  1", "!", "SYMM x,y,z",
                            "BASR  1 0 0  0 1 0", "BASI  0 0 0  0.5 0 0", "SYMM -x,-y,z",
                            "BASR -1 0 0  0 -1 0 7.0", "BASI  0 0 0 -0.5 0 0"}));
}

TEST(Read_Symmetry_Operator_Block, BadBasisBlocksGiveTheirErrorLines) {
  Scratch_Folder folder("mag_basis_bad");
  // One complete operator for a real representation with one basis function. For N_Bas 2 the same
  // line is too short, with 3 numbers where 6 are needed. The cases with a count of ten would lack
  // data as well, but the count is checked first and gives the error.
  const std::string one = "SYMM x,y,z\nBASR  1 0 0\n";
  struct Case {
    const char* name;
    std::string block;
    std::string error;
  };
  const Case cases[] = {
      {"indicator 2", Basis_Head + "     1     1     1     1     1\n  2\n" + one,
       " Error in the Real(0)-Imaginary(1) indicators of the coefficients (0 or 1) of phase  1"},
      {"ten basis functions", Basis_Head + "     1     1     1     1    10\n  0\n" + one,
       " Too many basis functions (at most 9, one per coefficient C1..C9) in phase  1"},
      {"ten representations", Basis_Head + "     1     1     1    10     1\n  0\n" + one,
       " Too many irreducible representations. Phase:   1"},
      {"short BASR", Basis_Head + "     1     1     1     1     2\n  0  0\n" + one,
       " Error Reading BASR! ...less Basis Functions than asked. Phase:  1"},
      {"BASI not numbers", Basis_Head + "     1     1     1    -1     1\n  0\n" + one + "BASI  a b c\n",
       " Error Reading BASI! ...less Basis Functions than asked. Phase:  1"},
  };
  for (const Case& c : cases) {
    auto r = read_phase(phase_text(1, -2, "P 1", c.block));
    EXPECT_EQ(r.error, 100) << c.name;
    EXPECT_EQ(r.errors, Lines{c.error}) << c.name;
  }
}

}  // namespace
