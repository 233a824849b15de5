// The calculator's supercell atoms: no supercell, the orders of the directions, the running number across atoms,
// the control-file lines, the orbits of the site report taken first, and a label too long for its field.
#include "symmetry/Tabrix_Supercell.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "symmetry/Tabrix_Site_Info.hpp"

namespace SC = Tabrix_Supercell;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

namespace {

// Each test works on process-wide state: the shell, the crystal data and the atoms left by the
// last site report. The fixture clears all three on both sides of a test, so that no atom or
// factor reaches the next one. The base class sets up first and tears down last, which keeps the
// clearing inside its own span.
class TabrixSupercellTest : public vxtest::UnitListingTest {
 protected:
  TabrixSupercellTest() : UnitListingTest("tabrix_supercell_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Site_Info::Test_Writes::generated_atoms.clear();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Site_Info::Test_Writes::generated_atoms.clear();
    UnitListingTest::TearDown();
  }
  static CD::Atom Atom(const std::string& label, std::array<float, 3> x) {
    CD::Atom a;
    a.label = label;
    a.type = "C";
    a.coord = x;
    return a;
  }
  // Factors and both flags are written anew at each call, so one test can call this several times,
  // but the atoms must be in place beforehand. The lines returned are what the run wrote to unit
  // 6.
  Lines Supercell(std::array<int, 3> f, bool pcr = false) {
    CD::crystal_data.supercell_factors = f;
    CD::crystal_data.SUPERCELL_defined = true;
    CD::crystal_data.supercell_PCR = pcr;
    return Capture(6, [] { SC::run_supercell(); });
  }
  // Keeps the text from the first bracket to the end of the line. Lines without a bracket are
  // skipped, so headings do not count.
  static std::vector<std::string> Directions(const Lines& l) {
    std::vector<std::string> d;
    for (const std::string& s : l) {
      if (s.find('[') != std::string::npos) d.push_back(s.substr(s.find('[')));
    }
    return d;
  }
};

TEST_F(TabrixSupercellTest, DirectionsAndNumbers) {
  CD::crystal_data.atoms = {Atom("C1", {0.1f, 0.2f, 0.3f}), Atom("O1", {0.f, 0.f, 0.f})};
  EXPECT_EQ(Supercell({1, 1, 1}), (Lines{"   ", "      !! No SUPERCELL !!", "   "}));
  const Lines two = Supercell({2, 1, 1});
  EXPECT_EQ(two[3], "   Number of atoms in the supercell:      4");
  EXPECT_EQ(two[5], "          1  C1_1         C      0.05000   0.20000   0.30000   [1]");
  // The second copy along a lies at (0.1 + 1) / 2 = 0.55, while y and z stay because their factors
  // are 1.
  EXPECT_EQ(two[6], "          2  C1_2         C      0.55000   0.20000   0.30000   [1]");
  // The copy number in the label starts again at 1 for each atom, unlike the running number in
  // front.
  EXPECT_EQ(two[7], "          3  O1_1         C      0.00000   0.00000   0.00000   [1]");  // the number goes on
  EXPECT_EQ(Directions(Supercell({1, 2, 2})),
            (std::vector<std::string>{"[2]", "[2+3]", "[2]", "[2+3]", "[2]", "[2+3]", "[2]", "[2+3]"}));
  const std::vector<std::string> d = Directions(Supercell({2, 2, 2}));
  // Two atoms times eight copies give 16 entries; the first eight belong to C1.
  ASSERT_EQ(d.size(), 16u);
  EXPECT_EQ(std::vector<std::string>(d.begin(), d.begin() + 8),
            (std::vector<std::string>{"[1]", "[1+2]", "[1+2+3]", "[1+3]", "[1]", "[1+2]", "[1+2+3]", "[1+3]"}));
  EXPECT_EQ(Directions(Supercell({1, 1, 3})).size(), 6u);
}

TEST_F(TabrixSupercellTest, ControlFileLinesOrbitsAndLongLabels) {
  CD::crystal_data.atoms = {Atom("C1", {0.1f, 0.2f, 0.3f})};
  const Lines l = Supercell({2, 1, 1}, true);
  // In this form an atom takes two lines and has neither running number nor direction.
  EXPECT_EQ(l[5], "  C1_1         C      0.05000   0.20000   0.30000  0.25000   1.00000");
  EXPECT_EQ(l[6], "                         0.00      0.00      0.00     0.00      0.00");
  // The orbits of the last site report come first.
  Tabrix_Site_Info::Test_Writes::generated_atoms = {Atom("C1_1", {0.1f, 0.2f, 0.3f}), Atom("C1_2", {0.9f, 0.8f, 0.7f})};
  // Two orbit atoms times two copies give 4. The single C1 still in the crystal data would have
  // given 2, so the orbits replace it and are not added to it.
  EXPECT_EQ(Supercell({2, 1, 1})[3], "   Number of atoms in the supercell:      4");
  // A label with its copy number past 8 characters keeps it whole.
  Tabrix_Site_Info::Test_Writes::generated_atoms.clear();
  CD::crystal_data.atoms = {Atom("Carbon12", {0.f, 0.f, 0.f})};
  // The last of twelve copies of an atom at x = 0 lies at 11 / 12 = 0.91667.
  EXPECT_EQ(Supercell({12, 1, 1}).back(), "         12  Carbon12_12     C      0.91667   0.00000   0.00000   [1]");
  EXPECT_EQ(SC::make_supercell_label(10000, "C1"), "C1_10000");
}

}  // namespace
