// Shubnikov groups from the database: whole records of the hand cases, the lookups by number and symbol,
// the parent group, the store's life across calls and every failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Database.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry_internal.hpp"
#include "support/magnetic_group_support.hpp"

namespace md = ORVL_Magnetic_Database;
namespace ms = ORVL_Magnetic_Symmetry;
namespace fs = std::filesystem;

namespace {

// Calls the internal setter directly on a loaded table, so the caller needs neither VARDEX nor the
// keep argument of Set_Shubnikov_Group. The record comes back by value, but success or failure is
// told only by the shared error flag and text, which have to be read before another call is made.
ms::Magnetic_Space_Group_Type from_store(std::string_view symbol, std::string_view setting = "",
                                         std::optional<std::string_view> parent = std::nullopt,
                                         std::optional<bool> mcif = std::nullopt) {
  vx_test::load_magnetic_database();
  ms::Magnetic_Space_Group_Type g;
  ms::detail::Shubnikov_Group_From_Store(symbol, setting, g, parent, mcif);
  return g;
}

// Only trailing blanks are cut: the expected messages keep their leading ones, as in " => The BNS
// symbol".
std::string error_text() { return ms::Magnetic_Symmetry_Error_Text.trimmed(); }

// P1, its grey group, P_S1 (an anti-translation), P-1' (a primed inversion), P_S-1 (its reduced set
// {1, t'} followed by the inversion partners) and Pn'ma' (whose table lists the general position in
// another order than its operators), every field.
TEST(ShubnikovGroup, HandCasesFieldByField) {
  // mcif switches the moment notation of the expected lines from u,v,w to mx,my,mz, and the second
  // digit of the flags line from 0 to 1. In the reduced line, an unprimed centre at the origin
  // halves the count, 2 of 4 for P_S-1 and 4 of 8 for Pn'ma'; the primed centre of P-1' does not,
  // so that group keeps 2 of 2.
  struct Case {
    const char* symbol;
    bool mcif;
    std::vector<std::string> lines;
  } cases[] = {
      {"1", false,
       {
           "1 1.1 1.1.1 P1 P1 type 1",
           "parent 1 P1 []",
           "flags 1010",
           "to a,b,c;0,0,0 from a,b,c;0,0,0",
           "Triclinic [P  ] [P   ]",
           "centrings 1 (0,0,0)",
           "anti 0",
           "Non-Centrosymmetric code 0 at (0,0,0)",
           "reduced 1 of 1",
           "x,y,z u,v,w +1",
       }},
      {"2", false,
       {
           "2 1.2 1.2.2 P11' P11' type 2",
           "parent 1 P1 []",
           "flags 1010",
           "to a,b,c;0,0,0 from a,b,c;0,0,0",
           "Triclinic [P  ] [P   ]",
           "centrings 1 (0,0,0)",
           "anti 1 (0,0,0)",
           "Non-Centrosymmetric code 0 at (0,0,0)",
           "reduced 1 of 2",
           "x,y,z u,v,w +1",
           "x,y,z -u,-v,-w -1",
       }},
      {"3", false,
       {
           "3 1.3 1.3.3 P_S1 P_2s1 type 4",
           "parent 1 P1 []",
           "flags 1010",
           "to a,b,c;0,0,0 from a,b,c;0,0,0",
           "Triclinic [P_S] [P_S ]",
           "centrings 1 (0,0,0)",
           "anti 1 (0,0,1/2)",
           "Non-Centrosymmetric code 0 at (0,0,0)",
           "reduced 2 of 2",
           "x,y,z u,v,w +1",
           "x,y,z+1/2 -u,-v,-w -1",
       }},
      {"6", false,
       {
           "6 2.6 2.3.6 P-1' P-1' type 3",
           "parent 2 P-1 []",
           "flags 1010",
           "to a,b,c;0,0,0 from a,b,c;0,0,0",
           "Triclinic [P  ] [P   ]",
           "centrings 1 (0,0,0)",
           "anti 0",
           "Non-Centrosymmetric code 0 at (0,0,0)",
           "reduced 2 of 2",
           "x,y,z u,v,w +1",
           "-x,-y,-z -u,-v,-w -1",
       }},
      {"P_S-1", true,
       {
           "7 2.7 2.4.7 P_S-1 P_2s-1 type 4",
           "parent 2 P-1 []",
           "flags 1110",
           "to a,b,c;0,0,0 from a,b,c;0,0,0",
           "Triclinic [P_S] [P_S ]",
           "centrings 1 (0,0,0)",
           "anti 1 (0,0,1/2)",
           "Centrosymmetric, -1@the origin code 2 at (0,0,0)",
           "reduced 2 of 4",
           "x,y,z mx,my,mz +1",
           "x,y,z+1/2 -mx,-my,-mz -1",
           "-x,-y,-z mx,my,mz +1",
           "-x,-y,-z+1/2 -mx,-my,-mz -1",
       }},
      {"546", false,
       {
           "546 62.448 62.8.509 Pn'ma' Pn'ma' type 3",
           "parent 62 Pnma []",
           "flags 1010",
           "to a,b,c;0,0,0 from a,b,c;0,0,0",
           "Orthorhombic [P  ] [P   ]",
           "centrings 1 (0,0,0)",
           "anti 0",
           "Centrosymmetric, -1@the origin code 2 at (0,0,0)",
           "reduced 4 of 8",
           "x,y,z u,v,w +1",
           "x+1/2,-y+1/2,-z+1/2 -u,v,w -1",
           "-x,y+1/2,-z -u,v,-w +1",
           "-x+1/2,-y,z+1/2 u,v,-w -1",
           "-x,-y,-z u,v,w +1",
           "-x+1/2,y+1/2,z+1/2 -u,v,w -1",
           "x,-y+1/2,z -u,v,-w +1",
           "x+1/2,y,-z+1/2 u,v,-w -1",
       }},
  };
  for (const Case& c : cases) {
    // Cases without mcif pass no value at all rather than false, which also covers the setter's
    // default for that argument.
    const ms::Magnetic_Space_Group_Type g = from_store(c.symbol, "", std::nullopt, c.mcif ? std::optional<bool>(true) : std::nullopt);
    // A failed group has no operators to print or check, so the test stops here instead of
    // comparing an empty record.
    ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << c.symbol << ": " << error_text();
    vx_test::expect_lines(vx_test::group_lines(g), c.lines, c.symbol);
    vx_test::expect_group_invariants(g, c.symbol);
  }
}

TEST(ShubnikovGroup, LookupByNumberAndSymbols) {
  // Blanks may surround a number but only follow a symbol: " P1" is among the refused ones further
  // down. P_2s-1 is the OG symbol of group 7, whose BNS symbol is P_S-1, so both kinds of symbol
  // are searched.
  struct Case {
    const char* symbol;
    int number;
  } cases[] = {
      {"1", 1},           {"  1651 ", 1651}, {"P1", 1},        {"Pn'ma'   ", 546}, {"P_2s-1", 7},
      {"Ia'-3'd'", 1651}, {"Pnma1'", 540},
      // P_C2 is the OG symbol of C_a2 (24) and the BNS symbol of an earlier type: the earlier one is taken.
      {"P_C2", 13},       {"C_a2", 24},
  };
  for (const Case& c : cases) {
    const ms::Magnetic_Space_Group_Type g = from_store(c.symbol);
    EXPECT_FALSE(ms::Magnetic_Symmetry_Error) << c.symbol << ": " << error_text();
    EXPECT_EQ(g.Shubnikov_Number, c.number) << c.symbol;
  }
}

TEST(ShubnikovGroup, RefusedSymbolsAndNumbers) {
  // Letter case counts, and a BNS number such as 62.448 is taken as a symbol and refused although
  // it belongs to group 546. Only whole numbers reach the range check, which accepts 1 to 1651;
  // its message right-aligns the value, so 0, 1652 and -3 end in the same column.
  struct Case {
    const char* symbol;
    const char* message;
  } cases[] = {
      {" P1", " => The BNS symbol:  P1 is illegal!"},
      {"p1", " => The BNS symbol: p1 is illegal!"},
      {"pn'ma'", " => The BNS symbol: pn'ma' is illegal!"},
      {"", " => The BNS symbol:  is illegal!"},
      {"62.448", " => The BNS symbol: 62.448 is illegal!"},
      {"0", " => The number of the Shubnikov group:            0 is illegal!"},
      {"1652", " => The number of the Shubnikov group:         1652 is illegal!"},
      {"-3", " => The number of the Shubnikov group:           -3 is illegal!"},
  };
  for (const Case& c : cases) {
    const ms::Magnetic_Space_Group_Type g = from_store(c.symbol);
    EXPECT_TRUE(ms::Magnetic_Symmetry_Error) << c.symbol;
    EXPECT_EQ(error_text(), c.message) << c.symbol;
    // A refusal has to leave the record at its defaults: number and multiplicity 0 and no operator
    // array. Callers that look at the record alone can therefore tell it was not filled.
    EXPECT_EQ(g.Shubnikov_Number, 0) << c.symbol;
    EXPECT_EQ(g.Multiplicity, 0) << c.symbol;
    EXPECT_FALSE(g.Operators.allocated()) << c.symbol;
  }
}

TEST(ShubnikovGroup, ParentGroup) {
  // Type 4 takes its parent from the OG number and symbol: P_c2_1/c (14.82) is OG 11.7.65 P_2c2_1/m'.
  ms::Magnetic_Space_Group_Type g = from_store("89");
  EXPECT_EQ(g.BNS_Number_Text.trimmed(), "14.82");
  // The BNS number 14.82 would suggest parent 14; the 11 comes from the leading part of 11.7.65.
  EXPECT_EQ(g.Parent_Group_Number, 11);
  EXPECT_EQ(g.Parent_Group_Symbol.trimmed(), "P2_1/m");
  // A grey group's parent drops its 1'.
  g = from_store("Pnma1'");
  EXPECT_EQ(g.Parent_Group_Number, 62);
  EXPECT_EQ(g.Parent_Group_Symbol.trimmed(), "Pnma");
  // Given: symbol, then number and transformation, or the transformation alone.
  g = from_store("546", "", "  Pbnm 62 b,c,a;0,0,0");
  EXPECT_EQ(g.Parent_Group_Symbol.trimmed(), "Pbnm");
  EXPECT_EQ(g.Parent_Group_Number, 62);
  EXPECT_EQ(g.Transform_From_Parent.trimmed(), "b,c,a;0,0,0");
  // A transformation from the parent describes where the group comes from and does not change its
  // own setting, so the flag stays true.
  EXPECT_TRUE(g.Standard_Setting);
  g = from_store("546", "a,b,c;0,0,0", "Pbnm b,c,a;0,0,0");
  EXPECT_EQ(g.Parent_Group_Symbol.trimmed(), "Pbnm");
  // With no number in the text the field is 0: it is neither looked up from Pbnm nor filled with
  // the 62 that the table would give.
  EXPECT_EQ(g.Parent_Group_Number, 0);
  EXPECT_EQ(g.Transform_From_Parent.trimmed(), "b,c,a;0,0,0");
}

TEST(ShubnikovGroup, GreyGroupsCarryTheTimeReversedCopies) {
  // P-11': the two positions, then their primed copies; the centre at the origin halves the reduced set.
  ms::Magnetic_Space_Group_Type g = from_store("5");
  vx_test::expect_group_invariants(g, "P-11'");
  // Two positions times two for the primed copies gives 4. The centre leaves one of the two
  // unprimed positions in the reduced set, and the primed copies are not counted there.
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.Reduced_Operator_Count, 1);
  EXPECT_EQ(g.Anti_Translation_Count, 1);
  // The inversion leaves an axial moment as it is and time reversal flips it, so the primed
  // inversion, last in the list, reads -u,-v,-w.
  EXPECT_EQ(g.Magnetic_Operator_Texts(4).trimmed(), "-u,-v,-w");
  // A centred grey group: the anti-translations are the null vector and each centring.
  g = from_store("C21'");
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  vx_test::expect_group_invariants(g, "C21'");
  // Two positions of C2 times two centrings gives 4, and the primed copies double that to 8.
  EXPECT_EQ(g.Multiplicity, 8);
  // Asserted rather than expected, because the lines below read columns 1 and 2 of the array.
  ASSERT_EQ(g.Anti_Translation_Count, 2);
  EXPECT_EQ(vx_test::vector_text(g.Anti_Translations(1, 1), g.Anti_Translations(2, 1), g.Anti_Translations(3, 1)), "(0,0,0)");
  EXPECT_EQ(vx_test::vector_text(g.Anti_Translations(1, 2), g.Anti_Translations(2, 2), g.Anti_Translations(3, 2)), "(1/2,1/2,0)");
}

// Set_Shubnikov_Group itself: it reads the table on every call and gives the store up unless kept.
class ShubnikovGroupStore : public ::testing::Test {
 protected:
  // VARDEX belongs to the whole process and the tests below repoint or unset it, so it is set
  // again both before and after each of them; otherwise a later test would look for the table in
  // the wrong place.
  void SetUp() override { ::setenv("VARDEX", VX_SHARE_DIR, 1); }
  void TearDown() override { ::setenv("VARDEX", VX_SHARE_DIR, 1); }
};

TEST_F(ShubnikovGroupStore, ReleasedUnlessKept) {
  ms::Magnetic_Space_Group_Type g;
  ms::Set_Shubnikov_Group("Pn'ma'", "", g);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  EXPECT_EQ(g.Shubnikov_Number, 546);
  EXPECT_FALSE(md::Database_Allocated);
  // The last argument keeps the store. It holds for a failing call too: number 1652 is refused,
  // yet the table stays allocated.
  ms::Set_Shubnikov_Group("1652", "", g, std::nullopt, std::nullopt, true);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_TRUE(md::Database_Allocated);
  // A kept store is read again by the next call: a table that cannot be found fails it.
  ::setenv("VARDEX", "/nonexistent/vardex", 1);
  // A non-zero number is planted so that the 0 expected after the failure proves the setter resets
  // the record, and does not merely leave a fresh one untouched.
  g.Shubnikov_Number = 5;
  ms::Set_Shubnikov_Group("1", "", g, std::nullopt, std::nullopt, true);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(error_text(), "     Error opening the data base: /nonexistent/vardex/Docs/magnetic_data.txt");
  EXPECT_EQ(g.Shubnikov_Number, 0);
  EXPECT_FALSE(g.Operators.allocated());
  ::unsetenv("VARDEX");
  ms::Set_Shubnikov_Group("1", "", g);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  // Only the start of the message is compared; the rest of the text is left open.
  EXPECT_EQ(error_text().substr(0, 52), " => The VARDEX environment variable is not defined! ");
  // The store kept by the earlier calls is given up here, since this call did not ask to keep it,
  // even though it failed before reading a table.
  EXPECT_FALSE(md::Database_Allocated);
}

// A table cut short: the group setter fails with the reader's message and leaves the record at its defaults.
TEST_F(ShubnikovGroupStore, TableCutShort) {
  // The process number in the name keeps test processes that run at the same time out of each
  // other's directory.
  const fs::path dir = fs::temp_directory_path() / ("vx_shubnikov_cut_" + std::to_string(::getpid()));
  // The reader looks for Docs/magnetic_data.txt below VARDEX, so the copy needs the same
  // subdirectory.
  fs::create_directories(dir / "Docs");
  {
    // The inner block closes both streams before the setter opens the copy; without it, lines
    // still buffered in out could be missing from the file.
    std::ifstream in(std::string(VX_SHARE_DIR) + "/Docs/magnetic_data.txt");
    std::ofstream out(dir / "Docs" / "magnetic_data.txt");
    std::string line;
    for (int i = 0; i < 2000 && std::getline(in, line); ++i) out << line << '\n';
  }
  ::setenv("VARDEX", dir.c_str(), 1);
  ms::Magnetic_Space_Group_Type g;
  ms::Set_Shubnikov_Group("1", "", g, std::nullopt, std::nullopt, true);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_TRUE(md::Database_Error);
  // The group setter hands on the reader's message cut to 150 characters, hence the comparison
  // with the start of the longer text.
  EXPECT_EQ(error_text(), md::Database_Error_Text.trimmed().substr(0, 150));
  EXPECT_NE(error_text().find("the file ends before the table does"), std::string::npos) << error_text();
  EXPECT_EQ(g.Shubnikov_Number, 0);
  EXPECT_FALSE(g.Operators.allocated());
  // The call above asked to keep the store, so it is released by hand; otherwise the half-read
  // table would outlast this test.
  md::Release_Magnetic_Database();
  fs::remove_all(dir);
}

TEST_F(ShubnikovGroupStore, SettingGoesThroughTheSettingChange) {
  ms::Magnetic_Space_Group_Type g;
  // Moving the origin by a quarter along each axis takes the centre off it: -x becomes -x-1/2,
  // which is -x+1/2 within the cell. The centre code is therefore 1, where the hand cases with a
  // centre at the origin have 2.
  ms::Set_Shubnikov_Group("P-1", "a,b,c;1/4,1/4,1/4", g, std::nullopt, true);
  ASSERT_FALSE(ms::Magnetic_Symmetry_Error) << error_text();
  EXPECT_FALSE(g.Standard_Setting);
  EXPECT_TRUE(g.Mcif_Form);
  EXPECT_EQ(g.Centre_Code, 1);
  // The second operator is the inversion, which leaves the moment unchanged; the mx,my,mz notation
  // comes from the true passed as the last argument.
  EXPECT_EQ(g.Magnetic_Operator_Texts(2).trimmed(), "mx,my,mz");
  ms::Set_Shubnikov_Group("P-1", "a,b,c/2;0,0,0", g);
  EXPECT_TRUE(ms::Magnetic_Symmetry_Error);
  EXPECT_EQ(error_text(), " => The transformation matrix should have a positive determinant!");
}

}  // namespace
