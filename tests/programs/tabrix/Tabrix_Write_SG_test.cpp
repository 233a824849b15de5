// The calculator's short description of the current group: the seven lines of a centred cubic group and of an
// acentric monoclinic one, the CIF items with the switch on, and a symbol that gives no group.
#include "physdata/Tabrix_Write_SG.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/shell/Tabrix_Shell.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

namespace {

class TabrixWriteSGTest : public tabrix_test::ClearedListingTest {
 protected:
  TabrixWriteSGTest() : ClearedListingTest("tabrix_write_sg_") {}
  // The calculator keeps its state in variables shared by the whole process. A remembered group,
  // or an ACTA request left by another case, would otherwise change what the next one writes.
  void Reset() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Space_Group::forget_current_space_group();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    Tabrix_CIF_Output::Test_Writes::CIF_result_file_begun = false;
  }
  // Sets the symbol together with the defined flag, as a known group would have them, and returns
  // what the writer puts on the screen.
  Lines Write(const std::string& symbol) {
    CD::crystal_data.current_space_group_symbol = symbol;
    CD::crystal_data.space_group_defined = true;
    return Capture(6, [] { Tabrix_Write_SG::write_current_space_group(CD::crystal_data.current_space_group_symbol); });
  }
};

TEST_F(TabrixWriteSGTest, SevenLinesOfTheGroup) {
  // Three heading lines come before the seven, so the number is at index 3. The multiplicity is
  // the 48 operations of m-3m times the 4 lattice points of F, which gives 192.
  EXPECT_EQ(Write("F m -3 m"),
            (Lines{"   ", "    > Space group:", "   ", "     .  Number of space group: 225",
                   "     . Hermann-Mauguin symbol: F m -3 m", "     .       Crystal symmetry: Cubic",
                   "     .             Laue class: m-3m",
                   "     .           Lattice type:   F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
                   "     .   General multiplicity: 192", "     .         Centrosymmetry: Centric (-1 at origin)"}));
  const Lines p21 = Write("P 21");
  // Stops the case before the indexing below can run past the end of a shorter output.
  ASSERT_EQ(p21.size(), 10u);
  EXPECT_EQ(p21[4], "     . Hermann-Mauguin symbol: P 21");
  EXPECT_EQ(p21[5], "     .       Crystal symmetry: Monoclinic");
  EXPECT_EQ(p21[8], "     .   General multiplicity:   2");
  EXPECT_EQ(p21[9], "     .         Centrosymmetry: Acentric");
}

// With ACTA the group's CIF items follow the lines; a symbol that gives no group is unknown and adds none.
TEST_F(TabrixWriteSGTest, CifItemsOfTheGroupAndNoneForAnUnknownOne) {
  const std::filesystem::path old = std::filesystem::current_path();
  // The CIF file is opened in the working directory, so the case moves to its own folder first.
  std::filesystem::current_path(dir_);
  Tabrix_Request_Keywords::Test_Writes::keyword_requests.insert("ACTA");
  (void)Capture(6, [] { Tabrix_CIF_Output::open_CIF_result_file(); });
  const Lines known = Write("P 21/c");
  // The CIF items go to the file only: the screen shows the same ten lines as without ACTA.
  EXPECT_EQ(known.size(), 10u);
  EXPECT_EQ(Write("Q 9 z"), (Lines{"    !! Unknown space group !!", "   "}));
  // Closing comes before reading, so that everything written is in the file.
  Tabrix_CIF_Output::close_CIF_result_file();
  Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
  // The working directory belongs to the whole process, and later cases rely on the old one.
  std::filesystem::current_path(old);
  const Lines cif = vxtest::ReadLines((dir_ / "tabrix.cif").string());
  // Two symbols were written but one number is found, so the unknown symbol added no item.
  EXPECT_EQ(std::count_if(cif.begin(), cif.end(), [](const std::string& l) { return l.rfind("_space_group_IT_number", 0) == 0; }), 1);
  EXPECT_NE(std::find(cif.begin(), cif.end(), "_space_group_IT_number                    14"), cif.end());
}

}  // namespace
