/*
 * Runs Read_Phase_Header on phase blocks written out as text and compares what it leaves behind
 * with expected values. A test puts the global run data into a known state with preset, changes
 * single settings if it needs to, and passes the text to read_header, which returns the stop code,
 * error code, messages, lines consumed and the next unread line. The decoded values are then
 * checked in the global records RD::Run, RD::Phase and RD::Phase_Pattern. Three endings are told
 * apart: a header that goes through (stop -1, error 0), a reading error (stop -1, error code set)
 * and a stopped run (stop 1, text on the screen). Since the records are shared by all tests,
 * preset has to come before a read that must not see earlier results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "engine_test_support.hpp"
#include "reader_test_support.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace CR = Vardex_Control_Reader;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace TT = ORVL_Text_Tools;
namespace CS = ORVL_Crystallographic_Symmetry;
using engine_test::Scratch_Folder;
using engine_test::Screen_Capture;
using engine_test::write_file;

namespace {

// The header hands back the phase's atom count.
struct Outcome : engine_test::Reader_Outcome {
  // Starts at -1 so that a count that was not handed back differs from 0, which is a valid count
  // for a phase without atoms.
  int nat = -1;
};

// Run data of a one-pattern job whose head was read: neutron pattern 1, Npr 7.
void preset(bool single_form, int npatt = 1) {
  // The defaults go in first, so that the job settings below stand on top of them.
  RD::Set_Control_Defaults();
  RD::Run.NPATT = npatt;
  RD::Run.Single_Pattern_Form = single_form ? RD::L_True : RD::L_False;
  RD::Run.Nph = 1;
  for (int k = 1; k <= npatt; ++k) {
    RD::Pattern(k).Job = 1;
    RD::Pattern(k).Npr = 7;
    // This flag lives in the front end's store and not in the run data, so it is cleared here by
    // itself for each pattern of the job.
    Vardex_Test_Access::values<FE::Front_End_Store>().Integrated_Intensity_Flag(k) = false;
  }
  // Unit 0 stands for no echo file in these tests. The NaCl test sets its own unit after calling
  // preset.
  Vardex_Test_Access::values<CR::Control_Reader_Store>().Echo_Unit = 0;
  // The error code is global to the text tools; an error provoked by one case must not be found by
  // the next.
  TT::Input_Error_Code = 0;
}

// Reads the phase block text as phase ph from unit 1.
Outcome read_header(const std::string& content, int ph = 1) {
  Outcome r;
  int nat = -1;
  // The cast makes the assignment fill just the inherited part of r. The atom count comes back
  // through nat, which the lambda captures by reference, and is copied in afterwards.
  static_cast<engine_test::Reader_Outcome&>(r) = engine_test::run_on_fragment(content, [&] { CR::Read_Phase_Header(ph, nat); });
  r.nat = nat;
  // After a stop or an error the reading position has no agreed meaning, so the next line is
  // blanked; r.lines and the messages stay as they were.
  if (r.stop >= 0 || r.error != 0) r.next.clear();
  return r;
}

// The NaCl phase of the multi-pattern layout, up to its space-group line, and the line after it.
const std::string Multi_Phase_Head =
    "NaCl\n"
    "!\n"
    "!Nat Dis Ang Jbt Isy Str Furth       ATZ    Nvk More\n"
    "   2   0   0   0   0   0   0       0.0000   0   0\n"
    "!\n"
    "!Contributions (0/1) of this phase to the  1 patterns\n"
    " 1\n"
    "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
    "   0   7   0   0   0\n"
    "!     Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
    "   0.000  0.000  1.000  1.0000  0.0000  0.0000  0.0000\n"
    "F m -3 m                 <--Space group symbol\n";
// Counts every line of Multi_Phase_Head, the six comment lines as well as the six with data. It
// has to follow changes to that text, because both the line count and the echo are compared with
// it.
const int Multi_Phase_Lines = 12;
// Stands right behind the space-group line. Finding it as r.next proves that the reader took the
// symbol line and nothing further.
const std::string Atom_Comment = "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes";

// The same phase in the single-pattern layout, with the space group put in by the caller.
std::string single_phase(const std::string& header_line, const std::string& symbol_line,
                         const std::string& before = "") {
  // With an empty before this makes four lines up to the symbol: name, column titles, header
  // values, symbol. The text in before lands between the name and the column titles, where a
  // command block would stand.
  return "NaCl\n" + before + "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More\n" + header_line + "\n" +
         symbol_line + "\n" + Atom_Comment + "\n";
}
// Fifteen values in the order Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More. Npr
// is 0 here, which makes the phase take the peak shape of its pattern, 7 after preset.
const std::string Single_Line = "   2   0   0 0.0 0.0 0.0   0   0   0   0   0  0.0   0   0   0";

// A single-pattern phase block with the given command block and switches.
std::string with_commands(const std::string& block, const std::string& header_line = Single_Line,
                          const std::string& name = "NaCl") {
  // The block must bring its own COMMANDS and END lines and a closing newline. With one command
  // inside, the header is 6 lines long: name, COMMANDS, command, END, values, symbol.
  return name + "\n" + block + header_line + "\nF m -3 m\n" + Atom_Comment + "\n";
}

// Gives the first n lines without blanks at either end, or fewer if the text runs out. Each wanted
// line has to end in a newline, because the next one is looked for just behind it.
std::vector<std::string> lines_of(const std::string& text, int n) {
  std::vector<std::string> out;
  size_t at = 0;
  while (static_cast<int>(out.size()) < n && at < text.size()) {
    size_t nl = text.find('\n', at);
    out.push_back(vx::rt::trim(vx::rt::adjustl(text.substr(at, nl - at))));
    at = nl + 1;
  }
  return out;
}

}  // namespace

// One phase written in two layouts has to give the same records. The layouts differ in where
// values stand: the single form has no contribution or per-pattern lines and carries Pr1 to Pr3,
// Irf and Npr in the header line itself.
TEST(Read_Phase_Header, NaClInBothLayoutsReadsToTheSpaceGroupLine) {
  Scratch_Folder folder("hdr_nacl");
  struct Case {
    const char* name;
    bool single;
    std::string content;
    int lines;
  };
  const std::vector<Case> cases = {
      {"multi", false, Multi_Phase_Head + Atom_Comment + "\n", Multi_Phase_Lines},
      {"single", true, single_phase(Single_Line, "F m -3 m                 <--Space group symbol"), 4},
  };
  for (const Case& c : cases) {
    preset(c.single);
    // Traces of an earlier job in marks that only the phase's own lines may set.
    RD::Phase(1).MAG_ONLY = RD::L_True;
    RD::Phase(1).MAG_MERGE = RD::L_True;
    RD::Phase(1).Domain_Set = 2;
    // The unit number has to be set before the file is opened, because the open call takes it from
    // CR::Echo_Unit, and after preset, which puts it back to 0.
    Vardex_Test_Access::values<CR::Control_Reader_Store>().Echo_Unit = 111;
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "readwrite";
    vx::rt::open(CR::Echo_Unit, "echo.lst", o);
    Outcome r = read_header(c.content);
    // The echo is closed before file_lines reads it back further down, and the unit is set back to
    // 0 so that later reads have no echo.
    vx::rt::close(CR::Echo_Unit);
    Vardex_Test_Access::values<CR::Control_Reader_Store>().Echo_Unit = 0;
    ASSERT_EQ(r.stop, -1) << c.name << (r.screen.empty() ? "" : r.screen[0]);
    EXPECT_EQ(r.error, 0) << c.name;
    EXPECT_EQ(r.nat, 2) << c.name;
    EXPECT_EQ(r.lines, c.lines) << c.name;
    EXPECT_EQ(r.next, Atom_Comment) << c.name;
    // Every consumed line once in the echo, the pushed-back header line included only once.
    EXPECT_EQ(engine_test::file_lines("echo.lst"), lines_of(c.content, c.lines)) << c.name;

    const RD::Phase_Record& ph = RD::Phase(1);
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
    EXPECT_EQ(ph.Name.trimmed(), "NaCl") << c.name;
    EXPECT_EQ(ph.N_Commands, 0) << c.name;
    EXPECT_EQ(ph.SpaceGroup_Symbol.trimmed(), "F m -3 m") << c.name;
    EXPECT_EQ(ph.Hall_Flag, 0) << c.name;
    // F m -3 m has 192 operators. Dropping the 4 lattice points and the centre leaves 192 / (4 *
    // 2) = 24 entries.
    EXPECT_EQ(ph.Nsym, 24) << c.name;
    EXPECT_EQ(ph.Cen, 2) << c.name;
    EXPECT_EQ(ph.Laue, 14) << c.name;
    // The number of group operators each table entry stands for: 4 lattice points times 2 for the
    // centre. The whole number below is its square, 8 * 8 = 64.
    EXPECT_EQ(ph.Multiplicity_R, 8.0f) << c.name;
    EXPECT_EQ(ph.Multiplicity, 64) << c.name;
    // Y marks a propagation-vector count given with a minus sign. The 0 given here counts as
    // unsigned.
    EXPECT_EQ(ph.Nvk_Sign.trimmed(), "N") << c.name;
    EXPECT_EQ(ph.MAG_ONLY, RD::L_False) << c.name;
    EXPECT_EQ(ph.MAG_MERGE, RD::L_False) << c.name;
    EXPECT_EQ(ph.Domain_Set, 0) << c.name;
    EXPECT_EQ(ph.Magnetic_Group, RD::L_False) << c.name;
    EXPECT_EQ(pp.Contributes, 1) << c.name;
    // The multi-pattern text gives 7 itself; the single form gives 0 and gets the 7 of pattern 1.
    EXPECT_EQ(pp.Npr, 7) << c.name;
    // Comes out as 1 although the per-pattern line of the multi layout gives 0 and the single
    // layout has no such field.
    EXPECT_EQ(pp.Jtyp, 1) << c.name;
    EXPECT_EQ(pp.Irf, 0) << c.name;
    // The single layout has no Brind column, so the value there is a default of 1 and not a
    // leftover 0.
    EXPECT_EQ(pp.Brind, 1.0f) << c.name;
    EXPECT_EQ(pp.Pref(1, 1), 0.0f) << c.name;
    EXPECT_EQ(pp.Pref(2, 1), 0.0f) << c.name;
    // The single header gives the direction 0 0 0, which has no meaning as an axis and is replaced
    // by 0 0 1. The multi layout writes 0 0 1 outright.
    EXPECT_EQ(pp.Pref(3, 1), 1.0f) << c.name;
    EXPECT_EQ(RD::Run.Restraints_Present, RD::L_False) << c.name;
    EXPECT_EQ(RD::Run.Single_Crystal, 0) << c.name;
  }
}

// The operator table of a symbol: centring repeats dropped, and for a centre at the origin only
// the proper rotations kept; every entry is an operator of the group.
TEST(Read_Phase_Header, OperatorTablesOfRepresentativeGroups) {
  Scratch_Folder folder("hdr_groups");
  // nsym counts the table entries, and cen is 2 with a centre at the origin and otherwise 1.
  // factor is the order of the group divided by nsym, and factor2 its square. C 2/c has 8
  // operators, of which 2 are kept, so factor is 8 / 2 = 4 and factor2 is 16.
  struct Case {
    std::string symbol;
    int nsym, cen, laue;
    float factor;
    int factor2;
    bool hexagonal;
    int hall;
  };
  const std::vector<Case> cases = {
      {"P 1", 1, 1, 1, 1.0f, 1, false, 0},
      {"P -1", 1, 2, 1, 2.0f, 4, false, 0},
      {"P 21/c", 2, 2, 2, 2.0f, 4, false, 0},
      {"C 2/c", 2, 2, 2, 4.0f, 16, false, 0},
      {"P n m a", 4, 2, 3, 2.0f, 4, false, 0},
      {"P 21 21 21", 4, 1, 3, 1.0f, 1, false, 0},
      {"I 4/m m m", 8, 2, 5, 4.0f, 16, false, 0},
      {"R -3 m", 6, 2, 9, 6.0f, 36, true, 0},
      {"P 63/m m c", 12, 2, 12, 2.0f, 4, true, 0},
      {"F d -3 m", 24, 2, 14, 8.0f, 64, false, 0},
      {"F m -3 m", 24, 2, 14, 8.0f, 64, false, 0},
      {"HALL -F 4 2 3", 24, 2, 14, 8.0f, 64, false, 1},
      {"hall P 2ac 2ab", 4, 1, 3, 1.0f, 1, false, 1},
  };
  for (const Case& c : cases) {
    preset(true);
    Outcome r = read_header(single_phase(Single_Line, c.symbol));
    ASSERT_EQ(r.stop, -1) << c.symbol;
    ASSERT_EQ(r.error, 0) << c.symbol << " " << (r.errors.empty() ? "" : r.errors[0]);
    const RD::Phase_Record& ph = RD::Phase(1);
    EXPECT_EQ(ph.Nsym, c.nsym) << c.symbol;
    EXPECT_EQ(ph.Cen, c.cen) << c.symbol;
    EXPECT_EQ(ph.Laue, c.laue) << c.symbol;
    EXPECT_EQ(ph.Multiplicity_R, c.factor) << c.symbol;
    EXPECT_EQ(ph.Multiplicity, c.factor2) << c.symbol;
    EXPECT_EQ(ph.SpG.Hexagonal_Axes, c.hexagonal) << c.symbol;
    // The symmetry module keeps the axis choice as global state too. It has to agree with the
    // group just built, because the rotation numbers checked below depend on the axes.
    EXPECT_EQ(CS::Current_Hexagonal_Axes, c.hexagonal) << c.symbol;
    EXPECT_EQ(ph.Hall_Flag, c.hall) << c.symbol;
    // Rotation numbers 1 to 24 belong to the cubic axes and 25 to 36 to the hexagonal ones, so a
    // number from the wrong range would mean a rotation in the wrong setting.
    const int first = c.hexagonal ? 25 : 1, last = c.hexagonal ? 36 : 24;
    for (int k = 1; k <= ph.Nsym; ++k) {
      // The sign carries the inversion: -5 means the standard rotation 5 with all its elements
      // negated. 0 marks an empty entry, so it may not turn up within the first Nsym.
      const int idx = ph.Op(k).Rot;
      ASSERT_NE(idx, 0) << c.symbol << " op " << k;
      const int a = idx < 0 ? -idx : idx;
      EXPECT_TRUE(a >= first && a <= last) << c.symbol << " op " << k << " index " << idx;
      // With a centre at the origin the improper half follows from the proper one. A negative
      // number in the table would count an operator twice.
      if (c.cen == 2) {
        EXPECT_GT(idx, 0) << c.symbol << " op " << k;
      }
      // Turns the number back into a matrix, so that the entry can be compared with the full
      // operator list built by the symmetry module.
      vx::rt::M3<int> rot{};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) rot(i, j) = (idx < 0 ? -1 : 1) * CS::Standard_Rotations(a, i, j);
      bool found = false;
      // Searches the whole group, because the table is a reduced selection and its order need not
      // be that of the full list. For P n m a 4 entries are looked up among 8 operators.
      for (int g = 1; g <= ph.SpG.Multiplicity && !found; ++g) {
        const CS::Symmetry_Operator& op = ph.SpG.Operators(g);
        bool same = true;
        for (int i = 1; i <= 3; ++i) {
          // Translations are compared as they stand, within a small tolerance and without taking
          // off whole cells. A table entry that differs by 1 from the group's operator therefore
          // counts as not found.
          same = same && std::fabs(op.Translation(i) - ph.Op(k).Tr(i)) < 1.0e-4f;
          for (int j = 1; j <= 3; ++j) same = same && op.Rotation(i, j) == rot(i, j);
        }
        found = same;
      }
      EXPECT_TRUE(found) << c.symbol << " op " << k << " index " << idx;
      // No two entries are the same operator.
      for (int m = 1; m < k; ++m) {
        bool same = ph.Op(m).Rot == idx;
        for (int i = 1; i <= 3; ++i) same = same && std::fabs(ph.Op(m).Tr(i) - ph.Op(k).Tr(i)) < 1.0e-4f;
        EXPECT_FALSE(same) << c.symbol << " ops " << m << " and " << k;
      }
    }
    // Nothing of a larger earlier table stays behind the last entry.
    EXPECT_EQ(ph.Op(ph.Nsym + 1).Rot, 0) << c.symbol;
  }
}

// Text behind the arrow, extra blanks, comment lines before the symbol and a trailing Mag are all
// dropped. The stored symbol must come out in the plain form, since it is compared as text.
TEST(Read_Phase_Header, SpaceGroupLineIsCleanedBeforeUse) {
  Scratch_Folder folder("hdr_symbol");
  struct Case {
    std::string before;  // lines between the header line and the symbol line
    std::string line;
    std::string symbol;
    int nsym;
  };
  const std::vector<Case> cases = {
      {"", "P n m a <-- comment", "P n m a", 4},
      {"", "P  n   m  a", "P n m a", 4},
      {"", "   P n m a", "P n m a", 4},
      {"! a comment\n   ! an indented comment\n", "P n m a", "P n m a", 4},
      {"", "F m -3 m            Mag", "F m -3 m", 24},
      {"", "HALL  -P 2ac 2n", "-P 2ac 2n", 4},
  };
  for (const Case& c : cases) {
    preset(true);
    std::string content = "Phase\n" + Single_Line + "\n" + c.before + c.line + "\n" + Atom_Comment + "\n";
    Outcome r = read_header(content);
    ASSERT_EQ(r.stop, -1) << c.line;
    EXPECT_EQ(r.error, 0) << c.line;
    // For the Hall case the keyword is taken off and the symbol behind it is kept, with its
    // leading minus sign.
    EXPECT_EQ(RD::Phase(1).SpaceGroup_Symbol.trimmed(), c.symbol) << c.line;
    EXPECT_EQ(RD::Phase(1).Nsym, c.nsym) << c.line;
    // The word Mag behind a symbol is cut off without turning the phase's symbol into a magnetic
    // one.
    EXPECT_EQ(RD::Phase(1).Magnetic_Symbol, 0) << c.line;
    EXPECT_EQ(r.next, Atom_Comment) << c.line;
  }
}

// A variable-scale phase takes the symbol its reflection file names between ":" and ";" on its second line; a
// file naming the phase's own symbol, or without the ";", leaves it. A file that is not there stops the run.
TEST(Read_Phase_Header, VariableScalePhaseTakesTheSymbolOfItsReflectionFile) {
  // The phase block itself names F m -3 m. A case that expects P n m a shows the file's symbol
  // taking over; the cases without a complete SPGR entry show the block's symbol staying.
  Scratch_Folder folder("hdr_hkl_symbol");
  struct Case {
    std::string second_line, symbol;
    int nsym;
  };
  const std::vector<Case> cases = {
      {"!  SPGR: P n m a;  CELL: 8.48 5.40 6.96 90 90 90", "P n m a", 4},
      {"!  SPGR:   F m -3 m  ;  CELL: 5.64 5.64 5.64 90 90 90", "F m -3 m", 24},
      {"!  SPGR: P n m a   CELL: 8.48 5.40 6.96 90 90 90", "F m -3 m", 24},
      {"   h   k   l mult  F", "F m -3 m", 24},
  };
  // Jbt is 3, the seventh value, and Irf is 2, the eighth. The file is looked up for the phase
  // because of this type.
  const std::string jbt3 = "   2   0   0 0.0 0.0 0.0   3   2   0   0   0  0.0   0   0   0";
  const std::string block = "COMMANDS\nFILE_HKL 1 phase.hkl\nEND\n";
  for (const Case& c : cases) {
    // The symbol is searched on the second line, so a title has to come first. The file is written
    // anew for each case under the same name, which the command block refers to.
    write_file("phase.hkl", "title\n" + c.second_line + "\n   1   1   1    8   10.0\n");
    preset(true);
    Outcome r = read_header(with_commands(block, jbt3));
    ASSERT_EQ(r.stop, -1) << c.second_line;
    EXPECT_EQ(r.error, 0) << c.second_line;
    EXPECT_EQ(RD::Phase(1).SpaceGroup_Symbol.trimmed(), c.symbol) << c.second_line;
    EXPECT_EQ(RD::Phase(1).Nsym, c.nsym) << c.second_line;
  }
  preset(true);
  Outcome r = read_header(with_commands("COMMANDS\nFILE_HKL 1 none.hkl\nEND\n", jbt3));
  // A missing file ends the run with stop code 1; it does not come back to the caller as an error
  // code.
  EXPECT_EQ(r.stop, 1);
  ASSERT_FALSE(r.screen.empty());
  EXPECT_EQ(r.screen.back(), " => Error opening the file none.hkl when checking space group");
}

TEST(Read_Phase_Header, AnglesiteInPnma) {
  Scratch_Folder folder("hdr_pnma");
  preset(false);
  std::string content = Multi_Phase_Head;
  content.replace(0, 4, "PbSO4 anglesite");
  // The search text is exactly 20 characters long, five columns of four, and so is its
  // replacement. The rest of the header line keeps its columns.
  content.replace(content.find("   2   0   0   0   0"), 20, "   5   0   0   0   0");
  // The trailing blank pads the symbol to the 8 characters it replaces. The position is searched
  // for and not fixed, because the longer name has already moved everything behind it.
  content.replace(content.find("F m -3 m"), 8, "P n m a ");
  Outcome r = read_header(content + Atom_Comment + "\n");
  ASSERT_EQ(r.stop, -1);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.nat, 5);
  EXPECT_EQ(RD::Phase(1).Name.trimmed(), "PbSO4 anglesite");
  EXPECT_EQ(RD::Phase(1).Nsym, 4);
  EXPECT_EQ(RD::Phase(1).Cen, 2);
  EXPECT_EQ(RD::Phase(1).Laue, 3);
  EXPECT_EQ(RD::Phase(1).Multiplicity_R, 2.0f);
  EXPECT_EQ(RD::Phase(1).Multiplicity, 4);
}

// Comment lines before the name, the command block with its keywords, and what a line counts.
TEST(Read_Phase_Header, CommandBlockIsStoredAsWrittenAndItsKeywordsApplied) {
  Scratch_Folder folder("hdr_commands");
  preset(true);
  // A count left from before, so that the 2 found afterwards must come from the CONTENT line.
  RD::Run.N_Species = 5;
  const std::string block =
      "# not a comment for the name reader\n"  // becomes the name
      "! comment\n"
      "commands\n"
      "CONTENT Fe 4 O 6\n"
      "! kept as a command line\n"
      "   nn_grid 10 20 30\n"
      "END commands\n";
  Outcome r = read_header("! before the name\n" + block + Single_Line + "\nF m -3 m\n" + Atom_Comment + "\n");
  ASSERT_EQ(r.stop, -1) << (r.screen.empty() ? "" : r.screen[0]);
  ASSERT_EQ(r.error, 0);
  // The comment before the name, the name, the comment after it, the 5 lines from commands to END,
  // the header values and the symbol: 1 + 1 + 1 + 5 + 1 + 1 = 10.
  EXPECT_EQ(r.lines, 10);
  const RD::Phase_Record& ph = RD::Phase(1);
  EXPECT_EQ(ph.Name.trimmed(), "# not a comment for the name reader");
  // Between commands and END a line starting with an exclamation mark is stored and counted like
  // any other; outside the block such lines are skipped. The two enclosing lines are not stored.
  ASSERT_EQ(ph.N_Commands, 3);
  EXPECT_EQ(ph.Commands(1).trimmed(), "CONTENT Fe 4 O 6");
  EXPECT_EQ(ph.Commands(2).trimmed(), "! kept as a command line");
  // Leading blanks survive in the stored text, as trimmed takes off the trailing ones. The keyword
  // is still recognised, indented and in lower case.
  EXPECT_EQ(ph.Commands(3).trimmed(), "   nn_grid 10 20 30");
  EXPECT_EQ(RD::Run.N_Species, 2);
  EXPECT_EQ(RD::Run.Species_Symbol(1).trimmed(), "Fe");
  EXPECT_EQ(RD::Run.Species_Symbol(2).trimmed(), "O");
  EXPECT_EQ(RD::Run.Species_Count(1), 4);
  EXPECT_EQ(RD::Run.Species_Count(2), 6);
  EXPECT_EQ(RD::Run.Species_Z(1), 26);
  EXPECT_EQ(RD::Run.Species_Z(2), 8);
  EXPECT_EQ(ph.Content_Flag, RD::L_True);
  EXPECT_EQ(ph.NN_GRID(1), 10);
  EXPECT_EQ(ph.NN_GRID(2), 20);
  EXPECT_EQ(ph.NN_GRID(3), 30);
}

// Only the indented line leaves the earlier species count alone. A zero count for Fe gives 0
// species but still sets the content flag, and the last line decodes in full to 3 species. None of
// them counts as an error.
TEST(Read_Phase_Header, ContentLinesThatDoNotDecodeChangeNothing) {
  Scratch_Folder folder("hdr_content");
  struct Case {
    std::string line;
    int species;
    bool flag;
  };
  const std::vector<Case> cases = {
      {"  CONTENT Fe 4 O 6", 7, false},  // the decoding starts inside the keyword
      {"CONTENT Fe 0 O 6", 0, true},
      {"CONTENT Mn 2 Si 1 O 4", 3, true},
  };
  for (const Case& c : cases) {
    preset(true);
    // A value that none of the lines could produce, so that an untouched count can be told from a
    // decoded one.
    RD::Run.N_Species = 7;
    Outcome r = read_header(with_commands("COMMANDS\n" + c.line + "\nEND\n"));
    ASSERT_EQ(r.stop, -1) << c.line;
    EXPECT_EQ(r.error, 0) << c.line;
    EXPECT_TRUE(r.errors.empty()) << c.line;
    EXPECT_EQ(r.lines, 6) << c.line;
    EXPECT_EQ(RD::Run.N_Species, c.species) << c.line;
    EXPECT_EQ(RD::Phase(1).Content_Flag, c.flag ? RD::L_True : RD::L_False) << c.line;
  }
}

TEST(Read_Phase_Header, TwentyCommandLinesPassAndTheTwentyFirstIsRefused) {
  Scratch_Folder folder("hdr_limit");
  // 20 fills the store exactly, 21 is the first count beyond it, and 30 shows that further lines
  // add no second message.
  for (int n : {20, 21, 30}) {
    preset(true);
    std::string block = "COMMANDS\n";
    for (int i = 1; i <= n; ++i) block += "! command " + std::to_string(i) + "\n";
    block += "END\n";
    Outcome r = read_header(with_commands(block));
    ASSERT_EQ(r.stop, -1) << n;
    if (n == 20) {
      EXPECT_EQ(r.error, 0) << n;
      EXPECT_EQ(RD::Phase(1).N_Commands, 20) << n;
      EXPECT_EQ(RD::Phase(1).Commands(20).trimmed(), "! command 20") << n;
    } else {
      EXPECT_EQ(r.error, 100) << n;
      EXPECT_EQ(r.errors, std::vector<std::string>{" Too many command lines for Phase:   1 # limited to:  20"}) << n;
      // The refused line must not overwrite the last slot, so entry 20 still holds the twentieth
      // command.
      EXPECT_EQ(RD::Phase(1).Commands(20).trimmed(), "! command 20") << n;
    }
  }
}

TEST(Read_Phase_Header, ReadingErrorsGiveTheirLines) {
  Scratch_Folder folder("hdr_errors");
  const std::string eof = " => Non FATAL End of file !,  logical unit:    1";
  // Jbt is -2 with no atoms, followed by all lines up to the symbol, so the missing atoms are the
  // one thing to complain about.
  const std::string jbt2_multi =
      "Phase\n   0   0   0  -2   0   0   0   0.0   0   0\n 1\n   0   7   0   0   0\n0 0 1 1 0 0 0\nP 1\n";
  const std::string no_atoms =
      "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!!";
  // code is the expected error code: 100 for errors the reader words itself, -1 for the end of the
  // file. A 0 in the table does not mean success but any positive code, for a value that cannot be
  // read.
  struct Case {
    const char* name;
    bool single;
    int job;
    std::string content;
    int code;
    std::vector<std::string> lines;  // empty: only the code is checked
  };
  // The limits are tried just outside their ends: patterns 0 and 81 for a range of 1 to 80, and 17
  // cations for a limit of 16. The 17 names are not in the text, so the count has to be refused
  // before the names are read.
  const std::vector<Case> cases = {
      {"no name", true, 1, "", 100, {" Error reading the phase name in PCR file. Phase:   1"}},
      {"only comments before the name",
       true,
       1,
       "! a\n! b\n",
       100,
       {" Error reading the phase name in PCR file. Phase:   1"}},
      {"nothing after the name", true, 1, "Phase\n! c\n", 100, {" Error reading the command lines of Phase:   1"}},
      {"commands without end", true, 1, "Phase\nCOMMANDS\nCONTENT Fe 1\n", -1, {eof}},
      {"header line missing", true, 1, "Phase\nCOMMANDS\nEND\n", -1, {eof}},
      {"header line malformed", true, 1, "Phase\n   2   0   0 x\n", 0, {}},
      {"no space-group line",
       true,
       1,
       "Phase\n" + Single_Line + "\n! c\n",
       100,
       {"  Error reading the space group symbol of phase  1"}},
      {"profile matching without atoms, single",
       true,
       2,
       "Phase\n   0   0   0 0 0 0  -2   0   0   0   0  0.0   0   0   0\nP 1\n",
       100,
       {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1", no_atoms}},
      {"profile matching without atoms, multi",
       false,
       3,
       jbt2_multi,
       100,
       {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1 and pattern # 1",
        no_atoms}},
      {"contribution line missing", false, 1, "Phase\n   0   0   0   0   0   0   0   0.0   0   0\n", -1, {}},
      {"grid unreadable",
       true,
       1,
       with_commands("COMMANDS\nNN_GRID 10 x\nEND\n"),
       100,
       {" Error reading the grid for density map in phase number:   1"}},
      {"layer order unreadable",
       true,
       1,
       with_commands("COMMANDS\nLAYER_C\nEND\n"),
       100,
       {" Error reading the order of the supercell in layered structure. Phase:   1"}},
      {"domain population unreadable",
       true,
       1,
       with_commands("COMMANDS\nMAGDOM u,v,w,0 : a\nEND\n"),
       100,
       {" Error reading population of magnetic domains. Phase:   1"}},
      {"domain line without colon",
       true,
       1,
       with_commands("COMMANDS\nMAGDOM u,v,w,0 1.0 0.0\nEND\n"),
       100,
       {" Error reading population of magnetic domains. Phase:   1"}},
      {"FILE_HKL pattern out of range",
       true,
       1,
       with_commands("COMMANDS\nFILE_HKL 81 refl.hkl\nEND\n",
                     "   0   0   0 0.0 0.0 0.0   3   0   0   0   0  0.0   0   0   0"),
       100,
       {" Pattern number of a FILE_HKL command out of range (1 to 80):    81"}},
      {"FILE_HKL pattern 0",
       true,
       1,
       with_commands("COMMANDS\nFILE_HKL 0 refl.hkl\nEND\n",
                     "   0   0   0 0.0 0.0 0.0   3   0   0   0   0  0.0   0   0   0"),
       100,
       {" Pattern number of a FILE_HKL command out of range (1 to 80):     0"}},
      {"17 cations",
       false,
       1,
       "Phase\n   0   0   0   0   0   0   0   0.0   0   1\n 0 3 0 0 0 0 0\n 1\n   0   7   0   0   0\n0 0 1 1 0 0 0\n"
       "2.5 0.0 BVS\n17 2 0.1\n",
       100,
       {" Too many cations or anions for bond-valence sums in Phase:   1 # limited to:  16"}},
      {"bond-valence names missing",
       false,
       1,
       "Phase\n   0   0   0   0   0   0   0   0.0   0   1\n 0 3 0 0 0 0 0\n 1\n   0   7   0   0   0\n0 0 1 1 0 0 0\n"
       "2.5 0.0 bvs\n2 1 0.1\nPB S\n",
       -1,
       {}},
  };
  for (const Case& c : cases) {
    preset(c.single);
    // Has to come after preset, which sets job 1. The two cases without atoms need jobs 2 and 3,
    // as the complaint depends on the kind of calculation.
    RD::Pattern(1).Job = c.job;
    Outcome r = read_header(c.content);
    // A reading error returns to the caller with a code and messages; it does not end the run.
    ASSERT_EQ(r.stop, -1) << c.name << " " << (r.screen.empty() ? "" : r.screen[0]);
    if (c.code == 0) {
      EXPECT_GT(r.error, 0) << c.name;
    } else {
      EXPECT_EQ(r.error, c.code) << c.name;
    }
    if (c.lines.empty()) {
      EXPECT_FALSE(r.errors.empty()) << c.name;
    } else {
      EXPECT_EQ(r.errors, c.lines) << c.name;
    }
  }
}

// A symbol the symmetry services cannot build stops the reading with their message.
TEST(Read_Phase_Header, UnknownSymbolIsAnErrorWithTheSymmetryMessage) {
  Scratch_Folder folder("hdr_badsymbol");
  for (const std::string symbol : {"P m -3 q", "Q 1 2", "HALL Q 9", ""}) {
    preset(true);
    Outcome r = read_header(single_phase(Single_Line, symbol));
    ASSERT_EQ(r.stop, -1) << symbol;
    EXPECT_EQ(r.error, 100) << symbol;
    ASSERT_EQ(r.errors.size(), 1u) << symbol;
    // The expected text is fetched by building the same symbol directly, so the test does not
    // repeat the wording of the symmetry module. The reader's message is already stored in r, so
    // this second call cannot change it.
    CS::Space_Group g;
    // Cuts off HALL and the blank behind it, 5 characters, because the symmetry module is told
    // about the notation by the extra argument below.
    std::string s = symbol.rfind("HALL", 0) == 0 ? symbol.substr(5) : symbol;
    if (symbol.rfind("HALL", 0) == 0)
      CS::Set_SpaceGroup(s, g, "HAL");
    else
      CS::Set_SpaceGroup(s, g);
    ASSERT_TRUE(CS::Symmetry_Error) << symbol;
    EXPECT_EQ(r.errors[0], CS::Symmetry_Error_Message.trimmed()) << symbol;
    EXPECT_FALSE(r.errors[0].empty()) << symbol;
  }
}

// The values of the header that this build cannot follow stop the run, after they were stored.
TEST(Read_Phase_Header, PathsNotBuiltStopTheRun) {
  Scratch_Folder folder("hdr_gates");
  auto single = [](const std::string& line) { return with_commands("", line); };
  // The line passed in is the per-pattern one, whose second value is Npr. In the single form Npr
  // is the last but one value of the header line.
  auto multi_pattern = [](const std::string& line) {
    return "Phase\n   1   0   0   0   0   0   0   0.0   0   0\n 1\n" + line + "\n0 0 1 1 0 0 0\nP 1\n";
  };
  struct Case {
    const char* name;
    bool single;
    std::string content;
    std::string what;
  };
  const std::vector<Case> cases = {
      {"Jbt 7", true, single("   1   0   0 0 0 0   7   0   0   0   0  0.0   0   0   0"), "Jbt 7 (phase type)"},
      {"Npr 10", true, single("   1   0   0 0 0 0   0   0   0   0   0  0.0   0  10   0"),
       "Npr 10 (peak shape of a phase)"},
      {"Npr 9", false, multi_pattern("   0   9   0   0   0"), "Npr 9 (peak shape of a phase)"},
  };
  for (const Case& c : cases) {
    preset(c.single);
    Outcome r = read_header(c.content);
    EXPECT_EQ(r.stop, 1) << c.name;
    EXPECT_EQ(r.screen, std::vector<std::string>{" => Not available in this build: " + c.what}) << c.name;
    // A stop of this kind is reported on the screen, and the error code stays at 0.
    EXPECT_EQ(r.error, 0) << c.name;
  }
}

// Header values without a file or model of their own go through and are kept: Str -1, Furth on a crystal
// structure, every Jvi and Jdi, Hel on a nuclear phase, and twin domains of a powder phase.
TEST(Read_Phase_Header, ValuesWithoutAPathOfTheirOwnAreKept) {
  Scratch_Folder folder("hdr_kept");
  // The closing 1 of the header line is More, which announces the second header line. Its first
  // three values are Jvi, Jdi and Hel, and its seventh is N_Domains.
  auto multi_more = [](const std::string& second) {
    return "Phase\n   1   0   0   0   0   0   0   0.0   0   1\n" + second + "\n 1\n   0   7   0   0   0\n0 0 1 1 0 0 0\nP 1\n";
  };
  struct Case {
    const char* name;
    bool single;
    std::string content;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"Str -1", true, with_commands("", "   1   0   0 0 0 0   0   0   0  -1   0  0.0   0   0   0"),
       [] { EXPECT_EQ(RD::Phase(1).Str, -1); }},
      {"Furth 2", true, with_commands("", "   1   0   0 0 0 0   0   0   0   0   2  0.0   0   0   0"),
       [] { EXPECT_EQ(RD::Phase(1).Furth, 2); }},
      {"Jvi 3", false, multi_more(" 3 0 0 0 0 0 0"), [] { EXPECT_EQ(RD::Phase(1).Jvi, 3); }},
      {"Jvi -2", false, multi_more(" -2 0 0 0 0 0 0"), [] { EXPECT_EQ(RD::Phase(1).Jvi, -2); }},
      {"Jdi -3", false, multi_more(" 0 -3 0 0 0 0 0"), [] { EXPECT_EQ(RD::Phase(1).Jdi, -3); }},
      {"Jdi 7", false, multi_more(" 0 7 0 0 0 0 0"), [] { EXPECT_EQ(RD::Phase(1).Jdi, 7); }},
      {"Hel 1 on a nuclear phase", false, multi_more(" 0 0 1 0 0 0 0"), [] { EXPECT_EQ(RD::Phase(1).Hel, 1); }},
      {"Hel 3", false, multi_more(" 0 0 3 0 0 0 0"), [] { EXPECT_EQ(RD::Phase(1).Hel, 3); }},
      {"N_Domains 2 on a powder phase", false, multi_more(" 0 0 0 0 0 0 2"),
       [] {
         EXPECT_EQ(RD::Phase(1).N_Domains, 2);
         // More than one domain in a phase also sets a mark for the whole run.
         EXPECT_EQ(RD::Run.Domains_Present, RD::L_True);
       }},
  };
  for (const Case& c : cases) {
    // The checks held in the table do not name their case, so the trace adds the name to any
    // failure inside them.
    SCOPED_TRACE(c.name);
    preset(c.single);
    Outcome r = read_header(c.content);
    EXPECT_EQ(r.stop, -1);
    EXPECT_EQ(r.error, 0) << (r.errors.empty() ? "" : r.errors[0]);
    c.check();
  }
}

// Values stored on the way to a stop: the command results, the sign mark, the restraint flag (of a header that
// goes through),
// the phase-type switches.
TEST(Read_Phase_Header, ValuesAreStoredBeforeTheStop) {
  Scratch_Folder folder("hdr_stored");
  preset(true);
  // Both words of the first command count. LAYER_B names the second axis, which gives 2, and the
  // number behind it is the order, 3.
  Outcome r = read_header(with_commands("COMMANDS\nEFF_MOMENT MAG_ONLY\nLAYER_B 3\nEND\n"));
  EXPECT_EQ(r.stop, -1);
  EXPECT_EQ(RD::Phase(1).EFF_MOMENT, RD::L_True);
  EXPECT_EQ(RD::Phase(1).MAG_ONLY, RD::L_True);
  EXPECT_EQ(RD::Phase(1).Layer_Axis, 2);
  EXPECT_EQ(RD::Phase(1).Layer_Order, 3);

  // The magnetic commands are taken: the header goes through.
  preset(true);
  r = read_header(with_commands("COMMANDS\nmag_merge EFF_MOMENT\nEND\n"));
  EXPECT_EQ(r.stop, -1);
  EXPECT_EQ(RD::Phase(1).MAG_MERGE, RD::L_True);
  // Behind mag_merge the word EFF_MOMENT is not taken, while at the start of a line, as in the
  // first block above, it is.
  EXPECT_EQ(RD::Phase(1).EFF_MOMENT, RD::L_False);
  preset(true);
  // There is no command block here: the word in the phase name alone sets the mark, in lower case
  // too.
  r = read_header(with_commands("", Single_Line, "Fe2O3 mag_only"));
  EXPECT_EQ(r.stop, -1);
  EXPECT_EQ(RD::Phase(1).MAG_ONLY, RD::L_True);

  preset(true);
  r = read_header(with_commands("", "   1   0   0 0 0 0   0   0   0   0   0  0.0  -2   0   0"));
  EXPECT_EQ(r.stop, -1);
  // The minus sign of -2 is split off: the count is kept as 2 and the sign as Y.
  EXPECT_EQ(RD::Phase(1).Nvk, 2);
  EXPECT_EQ(RD::Phase(1).Nvk_Sign.trimmed(), "Y");

  preset(true);
  // Angle restraints are read: the header goes through and marks the run.
  r = read_header(with_commands("", "   1   0   2 0 0 0   0   0   0   0   0  0.0   0   0   0"));
  EXPECT_EQ(r.stop, -1);
  EXPECT_EQ(RD::Run.Restraints_Present, RD::L_True);

  // Runs of integrated intensities turn the phase's reflections into intensities, and the header goes through.
  preset(true);
  RD::Run.Cry = 3;
  r = read_header(with_commands("", "   1   0   0 0 0 0   0   0   0   0   0  0.0   0   0   0"));
  EXPECT_EQ(r.stop, -1);
  // The header gives Irf 0; the kind of run turns it into 4.
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Irf, 4);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Rmua, 1.0f);
  preset(true);
  // The second way to the same result: Cry is not set by hand here, and the flag of the pattern
  // brings Irf 4 and marks the run as single crystal. It is set after preset, which would clear
  // it.
  Vardex_Test_Access::values<FE::Front_End_Store>().Integrated_Intensity_Flag(1) = true;
  r = read_header(with_commands("", "   1   0   0 0 0 0   0   0   0   0   0  0.0   0   0   0"));
  Vardex_Test_Access::values<FE::Front_End_Store>().Integrated_Intensity_Flag(1) = false;
  EXPECT_EQ(r.stop, -1);
  EXPECT_EQ(RD::Phase_Pattern(1, 1).Irf, 4);
  EXPECT_EQ(RD::Run.Single_Crystal, 1);

  struct Name_Case {
    std::string name, result;
  };
  // Jbt -6 adds FIX xyz to the name, in a fixed column for short names and one blank behind a long
  // one. VARY xyz is overwritten with blanks, so the word after it keeps its place. A name that
  // already holds FIX xyz is left alone.
  const std::vector<Name_Case> names = {
      {"Short name", "Short name                     FIX xyz"},
      {"Name VARY xyz here", "Name          here             FIX xyz"},
      {"Name with FIX xyz", "Name with FIX xyz"},
      {"A name that is longer than thirty", "A name that is longer than thirty FIX xyz"},
  };
  for (const Name_Case& n : names) {
    preset(true);
    r = read_header(with_commands("", "   1   0   0 0 0 0  -6   0   0   0   0  0.0   0   0   0", n.name));
    EXPECT_EQ(r.stop, -1) << n.name;
    EXPECT_EQ(RD::Phase(1).Name.trimmed(), n.result) << n.name;
    EXPECT_EQ(RD::Phase(1).Magnetic_Group, RD::L_True) << n.name;
  }

  // (the file of pattern 1 is opened for its symbol)
  write_file("one.hkl", "title\n   h   k   l mult  F\n");
  preset(true);
  r = read_header(with_commands("COMMANDS\nFILE_HKL 2  my folder/refl.hkl\n  file_hkl 3 one.hkl\nEND\n",
                                "   0   0   0 0.0 0.0 0.0  -3   0   0   0   0  0.0   0   0   0"));
  EXPECT_EQ(r.stop, -1);
  // A blank splits the file name, and the part behind it is what is kept.
  EXPECT_EQ(RD::Phase_Pattern_Hkl_File(1, 2).trimmed(), "folder/refl.hkl");
  // The second command gives the number 3, but its file is expected under pattern 1. That is why
  // one.hkl has to exist, while refl.hkl is not opened.
  EXPECT_EQ(RD::Phase_Pattern_Hkl_File(1, 1).trimmed(), "one.hkl");
}

// Domain sets are numbered over the phases that use them; a fourth phase's lines are refused (three sets).
TEST(Read_Phase_Header, MagneticDomainSetsOfFourPhases) {
  Scratch_Folder folder("hdr_domains");
  // Called once before the loop and not for each phase, because the sets must pile up in the run
  // data until the fourth finds no room.
  preset(true);
  for (int ph = 1; ph <= 4; ++ph) RD::Phase(ph).Domain_Set = 0;
  const std::string block =
      "COMMANDS\n"
      "MAGDOM u,v,w,0 : 0.6 21.0 TWIN\n"
      "MAGDOM -u,v,-w,1 : 0.3 0.1 31.0 0.0\n"
      "MAGDOMT -x,y,-z+1/2 : 0.2 0.2 0.0 0.0\n"
      "END\n";
  for (int ph = 1; ph <= 4; ++ph) {
    Outcome r = read_header(with_commands(block), ph);
    if (ph <= 3) {
      // A crystal structure keeps its domains: nothing stops the reading.
      EXPECT_EQ(r.stop, -1) << ph;
      EXPECT_EQ(r.error, 0) << ph;
    } else {
      EXPECT_EQ(r.error, 100);
      EXPECT_EQ(r.errors, std::vector<std::string>{" Too many magnetic domain sets (at most 3): Phase:   4"});
    }
    // The phase that was refused must not point to a set, so its number stays 0.
    EXPECT_EQ(RD::Phase(ph).Domain_Set, ph <= 3 ? ph : 0) << ph;
  }
  for (int a = 1; a <= 3; ++a) {
    const RD::Magnetic_Domain_Set& s = RD::Run.Domain_Sets(a);
    EXPECT_EQ(s.N_Domains, 3) << a;
    // Comes from the word TWIN at the end of the first domain line. The translation flag further
    // down belongs to the MAGDOMT line.
    EXPECT_EQ(s.Twin_Flag, RD::L_True) << a;
    EXPECT_EQ(s.Phase_Flag, RD::L_True) << a;
    EXPECT_EQ(s.Translation_Flag, RD::L_True) << a;
    EXPECT_EQ(s.Population(1, 1), 0.6f) << a;
    EXPECT_EQ(s.Code(1, 1), 21.0f) << a;
    EXPECT_EQ(s.Population(1, 2), 0.3f) << a;
    EXPECT_EQ(s.Population(2, 2), 0.1f) << a;
    EXPECT_EQ(s.Code(1, 2), 31.0f) << a;
    // The operator -u,v,-w becomes a matrix with -1, 1, -1 on the diagonal.
    EXPECT_EQ(s.Rotation(2)(1, 1), -1) << a;
    EXPECT_EQ(s.Rotation(2)(2, 2), 1) << a;
    EXPECT_EQ(s.Rotation(2)(3, 3), -1) << a;
    EXPECT_EQ(s.Rotation(3)(1, 1), -1) << a;
    // The +1/2 behind -z is the third component of the translation.
    EXPECT_EQ(s.Translation(3)(3), 0.5f) << a;
  }
}

// The multi-pattern form reads per-pattern lines only for the patterns the phase contributes to.
TEST(Read_Phase_Header, PerPatternLinesOfTheMultiPatternForm) {
  Scratch_Folder folder("hdr_patterns");
  preset(false, 3);
  // The patterns differ in job and peak shape, so a value taken from the wrong pattern would show.
  RD::Pattern(1).Job = 0;
  RD::Pattern(1).Npr = 5;
  RD::Pattern(2).Job = 1;
  RD::Pattern(2).Npr = 7;
  RD::Pattern(3).Job = 1;
  RD::Pattern(3).Npr = 2;
  const std::string content =
      "Phase\n   1   0   0   0   0   0   0   0.0   0   0\n 0 1 0\n"
      "   0   0   5   0   0\n"
      "   1.0  0.0  0.0  0.0  0.0  0.0  0.0\n"
      "P 1\n" +
      Atom_Comment + "\n";
  Outcome r = read_header(content);
  ASSERT_EQ(r.stop, -1) << (r.screen.empty() ? "" : r.screen[0]);
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.next, Atom_Comment);
  struct Expect {
    int contributes, npr, jtyp;
    float pr1, pr3, brind;
  };
  // Pattern 1 keeps the preset Jtyp of phase 1.
  const Expect e[3] = {{0, 5, 2, 0.0f, 1.0f, 1.0f}, {1, 7, 1, 1.0f, 0.0f, 1.0f}, {0, 2, 1, 0.0f, 1.0f, 1.0f}};
  // Pattern 2 reads Npr 0, Jtyp 5 and Brind 0.0 and ends with 7, 1 and 1.0, while its direction 1
  // 0 0 is kept as given. Patterns 1 and 3 read nothing: they get the peak shape of their pattern,
  // the direction 0 0 1 and Brind 1.
  for (int p = 1; p <= 3; ++p) {
    const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, p);
    EXPECT_EQ(pp.Contributes, e[p - 1].contributes) << p;
    EXPECT_EQ(pp.Npr, e[p - 1].npr) << p;
    EXPECT_EQ(pp.Jtyp, e[p - 1].jtyp) << p;
    EXPECT_EQ(pp.Pref(1, 1), e[p - 1].pr1) << p;
    EXPECT_EQ(pp.Pref(3, 1), e[p - 1].pr3) << p;
    EXPECT_EQ(pp.Brind, e[p - 1].brind) << p;
  }
}

// Bond-valence lines follow the second header line when Jdi asks for them.
TEST(Read_Phase_Header, BondValenceLinesAreRead) {
  Scratch_Folder folder("hdr_bvs");
  preset(false);
  // Jdi 4 announces four further lines behind the per-pattern ones: two limits with the switch
  // word, the counts with the tolerance, the cations and the anions. The counts 2 and 1 say how
  // many names to take from the last two.
  const std::string content =
      "Phase\n   1   0   0   0   0   0   0   0.0   0   1\n 0 4 0 0 0 0 0\n 1\n   0   7   0   0   0\n0 0 1 1 0 0 0\n"
      "3.2 2.9 bvs\n2 1 0.25\nPB+2 S+6\nO-2\nP 1\n";
  Outcome r = read_header(content);
  EXPECT_EQ(r.stop, -1);
  EXPECT_TRUE(r.screen.empty());
  const RD::Phase_Record& ph = RD::Phase(1);
  EXPECT_EQ(ph.Jdi, 4);
  EXPECT_EQ(ph.Max_dst, 3.2f);
  EXPECT_EQ(ph.Angle_Dist_Limit, 2.9f);
  // The switch is written in lower case in the text and stored in capitals.
  EXPECT_EQ(ph.BV_Switch.trimmed(), "BVS");
  EXPECT_EQ(ph.N_cations, 2);
  EXPECT_EQ(ph.N_anions, 1);
  EXPECT_EQ(ph.BV_Tolerance, 0.25f);
  EXPECT_EQ(ph.Cations(1).trimmed(), "PB+2");
  EXPECT_EQ(ph.Cations(2).trimmed(), "S+6");
  EXPECT_EQ(ph.Anions(1).trimmed(), "O-2");
  EXPECT_EQ(r.lines, 11);  // on to the space-group line
}
