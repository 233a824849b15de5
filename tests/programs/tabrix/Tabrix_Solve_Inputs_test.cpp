// The inputs of the structure-solution programs: golden files of the P 21/c structure, the symmetry lines of
// P 21/c and F m -3 m, the checks with their messages, and CREATE_SOLVE with struct.cif.
#include "cif_writers/Tabrix_Solve_Inputs.hpp"

#include <gtest/gtest.h>

#include <string>

#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "tabrix_writer_support.hpp"

namespace {

namespace SI = Tabrix_Solve_Inputs;
namespace CS = ORVL_Crystallographic_Symmetry;
using vxtest::Lines;

// Each test starts from Solvable, a state with everything the three writers ask for, and then
// takes away or replaces single items to see what changes on the screen and in the files.
class TabrixSolveInputs : public tabrix_test::WriterTest {
 protected:
  TabrixSolveInputs() : WriterTest("tabrix_solve_inputs_") {}
  // The reflection file name lives in the request keywords, so it is cleared here in addition to
  // what the base class resets; a name left over would hide the missing FILE case.
  void Reset() override {
    WriterTest::Reset();
    Tabrix_Request_Keywords::Test_Writes::requests.hkl_file = {};
  }
  static void Solvable() {
    P21c();
    Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.name = "mono.hkl";
    Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Test_Writes::crystal_data;
    d.molecule_formula = "C H4 Cu0.5 O2 S";
    d.CHEM_defined = true;
    // The cell content is the formula times four: Cu 0.5 x 4 = 2, S 1 x 4 = 4, O 2 x 4 = 8, C 1 x
    // 4 = 4. Hydrogen is not listed in it. Change the formula and this text together.
    d.cell_content_text = " CU   2.00 S   4.00 O   8.00 C   4.00";
    d.crystal_size = {0.3f, 0.2f, 0.1f};
    d.size_defined = true;
    Tabrix_Test_Access::settings.INS_temperature = 100.f;
  }
};

TEST_F(TabrixSolveInputs, GoldenFilesOfTheP21cStructure) {
  Solvable();
  // The programs are served in a fixed order, SIR97, SHELXS, SUPERFLIP, each with its message
  // between two blank lines, which makes nine lines.
  const Lines screen = Capture(6, [] { SI::create_solve_input_files(); });
  EXPECT_EQ(screen, (Lines{"   ", "     >> tabrix_SIR97.in input file for SIR97 has been created", "   ", "   ",
                           "     >> tabrix_SHELXS.ins input file for SHELXS/T has been created", "   ", "   ",
                           "     >> tabrix_SUPERFLIP.in input file for SUPERFLIP has been created", "   "}));
  for (const char* name : {"tabrix_SIR97.in", "tabrix_SHELXS.ins", "tabrix_SUPERFLIP.in"}) {
    EXPECT_EQ(vxtest::ReadLines(name), vxtest::ReadLines(Golden(name).string())) << name;
  }
}

TEST_F(TabrixSolveInputs, SymmetryLinesOfP21cAndFm3m) {
  CS::Space_Group p21c, fm3m;
  CS::Set_SpaceGroup("P 1 21/c 1", p21c);
  CS::Set_SpaceGroup("F m -3 m", fm3m);
  const Lines p = SI::SUPERFLIP_symmetry_lines(p21c);
  ASSERT_EQ(p.size(), 4u);
  // The operator lines are padded to 48 characters; this check and the one on SUPERFLIP_operator
  // include the padding, while the second line is compared trimmed.
  EXPECT_EQ(p[0], vx::rt::fit("x1  x2  x3", 48));
  EXPECT_EQ(vx::rt::trim(p[1]), "-x1  x2+1/2  -x3+1/2");
  // The axes x, y, z become x1, x2, x3 and each comma becomes two blanks; signs and fractions stay
  // as they are.
  EXPECT_EQ(SI::SUPERFLIP_operator("-x+1/2,y,-z"), vx::rt::fit("-x1+1/2  x2  -x3", 48));
  // 48 rotations times the 4 translations of the F lattice give 192.
  const Lines f = SI::SUPERFLIP_symmetry_lines(fm3m);
  EXPECT_EQ(f.size(), 192u);  // centring translations and the inversion included
  // SHELXS: F-centred LATT 4 and the 23 SYMM cards of the reduced set.
  Solvable();
  // Solvable sets P 21/c, so the group has to be replaced after it, not before.
  Group("F m -3 m");
  Capture(6, [] { SI::create_SHELXS_file(); });
  const Lines s = vxtest::ReadLines("tabrix_SHELXS.ins");
  EXPECT_EQ(tabrix_test::count_containing(s, "LATT      4"), 1);
  // The positive LATT number already stands for the inversion and the F centring, so 192 / 4 / 2 =
  // 24 operators remain, and the identity is never written: 23 cards.
  EXPECT_EQ(tabrix_test::count_containing(s, "SYMM "), 23);
}

TEST_F(TabrixSolveInputs, EachMissingItemIsSaidOncePerProgramAndNoFileWritten) {
  struct Case {
    std::string what, message;
  };
  // The loop below adds the program name and the closing mark, as in "CELL keyword is mandatory to
  // create an input file for SIR97 <<<". The content message ends without "for", so it cannot
  // share this tail.
  const std::string tail = " keyword is mandatory to create an input file for ";
  for (const Case& c : {Case{"cell", "  >>> CELL" + tail}, Case{"group", "  >>> SPGR" + tail},
                        Case{"file", "  >>> FILE" + tail},
                        Case{"content", "  >>> Atom content (keywords: CONT, SFAC/UNIT, CHEM/ZUNIT) is mandatory to "
                                        "create an input file "}}) {
    // Rebuilding the full state for each case keeps exactly one item missing; a flag cleared by
    // the previous case could otherwise bring in a second message.
    Reset();
    Solvable();
    Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Test_Writes::crystal_data;
    if (c.what == "cell") Tabrix_Test_Access::cell_record.cell_known = false;
    if (c.what == "group") d.space_group_defined = false;
    if (c.what == "file") Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.name.clear();
    // All three flags must go, because any one source of the atom content could be enough.
    if (c.what == "content") d.SFAC_defined = d.CHEM_defined = d.CONT_defined = false;
    const Lines screen = Capture(6, [] { SI::create_solve_input_files(); });
    Lines expected;
    for (const char* program : {"SIR97", "SHELXS", "SUPERFLIP"}) {
      expected.insert(expected.end(), {"   ", "  " + c.message + program + " <<<", "   "});
    }
    EXPECT_EQ(screen, expected) << c.what;
    for (const char* name : {"tabrix_SIR97.in", "tabrix_SHELXS.ins", "tabrix_SUPERFLIP.in"}) {
      // This holds only while nothing has been written in this test, so the successful run has to
      // come after the loop.
      EXPECT_FALSE(std::filesystem::exists(name)) << c.what << " " << name;
    }
  }
  // Species alone are content enough; without a formula SUPERFLIP gets the commented example, and SHELXS the
  // integer Z when none is known.
  Reset();
  Solvable();
  Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Test_Writes::crystal_data;
  d.CHEM_defined = false;
  d.Z_defined = false;
  d.Z_unit_integer = 4;
  Capture(6, [] { SI::create_solve_input_files(); });
  EXPECT_EQ(tabrix_test::count_containing(vxtest::ReadLines("tabrix_SUPERFLIP.in"),
                                          "#composition C62 H46 N14 (cell content !)"),
            1);
  // The third line of the file carries Z, here the integer 4 printed as 4.00.
  EXPECT_EQ(vxtest::ReadLines("tabrix_SHELXS.ins").at(2).substr(0, 13), "ZERR     4.00");
}

TEST_F(TabrixSolveInputs, CreateSolveNeedsAFormulaThenWritesStructCIF) {
  Solvable();
  // The missing formula stops the run before struct.cif is written; the same state with the
  // formula restored then goes through.
  Tabrix_Crystal_Data::Test_Writes::crystal_data.CHEM_defined = false;
  EXPECT_EQ(Capture(6, [] { SI::run_create_solve(); }), (Lines{"   ", "    !! Chemical formula is missing !!", "   "}));
  EXPECT_FALSE(std::filesystem::exists("struct.cif"));
  Tabrix_Crystal_Data::Test_Writes::crystal_data.CHEM_defined = true;
  Tabrix_Crystal_Data::Test_Writes::crystal_data.Z_unit_integer = 4;
  const Lines screen = Capture(6, [] { SI::run_create_solve(); });
  EXPECT_EQ(screen.back(), "   ");
  EXPECT_EQ(tabrix_test::count_containing(screen, ">> struct.cif file has been created"), 1);
  // The block name matches the reflection file mono.hkl without its extension.
  EXPECT_EQ(vxtest::ReadLines("struct.cif").at(0), "data_mono");
  // The run also writes the solution inputs; the SUPERFLIP file, last in the order, stands for
  // them here.
  EXPECT_TRUE(std::filesystem::exists("tabrix_SUPERFLIP.in"));
}

}  // namespace
