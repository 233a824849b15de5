// The calculator's echoes of crystal data: the modulation vector, the supercell of a cell (the fields that
// overflow), Z with the output switch, and the molecular features with the lines they leave out.
#include "physdata/Tabrix_Crystal_Features.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Chemistry.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace CF = Tabrix_Crystal_Features;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

namespace {

// Sets crystal data, cell, chemistry results and switches by hand in the program's shared stores,
// calls one writer inside Capture and compares the lines it sent to unit 6. The writers take no
// arguments, so whatever the stores hold at the moment of the call decides the text. Because that
// state is global, Reset returns the shell, the crystal data, the cell and the chemistry results
// to their starting state. Within one test the changes add up, and later calls build on the values
// set earlier.
class TabrixCrystalFeaturesTest : public tabrix_test::ClearedListingTest {
 protected:
  TabrixCrystalFeaturesTest() : ClearedListingTest("tabrix_crystal_features_") {}
  void Reset() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Cell::reset_cell();
    // The whole result object is replaced, so weight, density and electron count go back to their
    // defaults together.
    Tabrix_Test_Access::values<Tabrix_Chemistry::Chemistry_Store>().chemistry = Tabrix_Chemistry::Chemistry_Results{};
  }
};

TEST_F(TabrixCrystalFeaturesTest, ModulationVectorAndZ) {
  // Components print with two decimals in six columns, so -0.333 comes out as -0.33 after one
  // blank.
  CD::crystal_data.modulation_vector = {0.5f, 0.f, -0.333f};
  EXPECT_EQ(Capture(6, [] { CF::write_QVEC(); }),
            (Lines{"   ", "    > Modulation wave vector Qvec =   0.50  0.00 -0.33", "   "}));
  // Z is a float and prints here with a bare point, 4 as "4."; the molecular features print the
  // same value as a whole number.
  CD::crystal_data.Z_unit = 4.f;
  EXPECT_EQ(Capture(6, [] { CF::write_Zunit_features(); }),
            (Lines{"   ", "    > Z unit number of molecular unit) =  4.", "   "}));
  // The switch silences the Z line, while the modulation vector still gives its text between two
  // blank lines.
  Tabrix_Test_Access::switches.results_output = false;
  EXPECT_TRUE(Capture(6, [] { CF::write_Zunit_features(); }).empty());
  EXPECT_EQ(Capture(6, [] { CF::write_QVEC(); }).size(), 3u);  // written whatever the switch
}

TEST_F(TabrixCrystalFeaturesTest, SupercellOfTheCurrentCell) {
  // The edges give 5 x 6 x 7 = 210. Factors 2, 2, 1 make the edges 10, 12 and 7 and multiply the
  // volume by 4, to 840; the angles stay as they are.
  Tabrix_Test_Access::cell_record.cell.a = 5.f;
  Tabrix_Test_Access::cell_record.cell.b = 6.f;
  Tabrix_Test_Access::cell_record.cell.c = 7.f;
  Tabrix_Test_Access::cell_record.cell.alpha = Tabrix_Test_Access::cell_record.cell.beta = Tabrix_Test_Access::cell_record.cell.gamma = 90.f;
  Tabrix_Test_Access::cell_record.cell.volume = 210.f;
  CD::crystal_data.supercell_factors = {2, 2, 1};
  Tabrix_Test_Access::switches.results_output = false;  // written whatever the switch, and whether or not the cell is known
  EXPECT_EQ(Capture(6, [] { CF::write_SUPERCELL(); }),
            (Lines{"   ", "    > SUPERCELL:  2a *  2b *  1c", "   ", "             a =   10.00000 A",
                   "             b =   12.00000 A", "             c =    7.00000 A", "          alfa =   90.00000 deg.",
                   "          beta =   90.00000 deg.", "         gamma =   90.00000 deg.",
                   "        Volume =  840.00000 A3"}));
  // A cell whose volume is not worked out yet (a keyword file's SUPERCELL comes before it): from its parameters.
  Tabrix_Test_Access::cell_record.cell.volume = 0.f;
  // With the stored volume at 0 the writer has to work it out, and an oblique beta shows that the
  // angles enter: 210 sin 120 is about 181.87, four times that 727.46.
  Tabrix_Test_Access::cell_record.cell.beta = 120.f;
  const std::string volume = Capture(6, [] { CF::write_SUPERCELL(); }).back();
  // The label fills 17 characters and the number the next ten. Asserting the label first also
  // guarantees that substr(17, 10) starts inside the line and cannot throw.
  ASSERT_EQ(volume.substr(0, 17), "        Volume = ");
  EXPECT_NEAR(std::stof(volume.substr(17, 10)), 840.f * std::sqrt(3.f) / 2.f, 2e-3f);  // 2 x 2 x 210 sin 120
  // A factor has two columns, so 100 prints as two stars. The edge is still computed from the real
  // factor: 100 x 5 = 500.
  CD::crystal_data.supercell_factors = {100, 1, 1};
  const Lines wide = Capture(6, [] { CF::write_SUPERCELL(); });
  EXPECT_EQ(wide[1], "    > SUPERCELL: **a *  1b *  1c");
  EXPECT_EQ(wide[3], "             a =  500.00000 A");
}

TEST_F(TabrixCrystalFeaturesTest, MolecularFeaturesLeaveOutWhatIsNotKnown) {
  // The leading blank belongs to the formula and is kept, which is why two blanks follow the colon
  // in the expected line.
  CD::crystal_data.molecule_formula = " Na1 Cl1";
  CD::crystal_data.Z_unit = 4.f;
  CD::crystal_data.cell_content_text = "NA   4.00 CL   4.00";
  Tabrix_Test_Access::values<Tabrix_Chemistry::Chemistry_Store>().chemistry.formula_weight = 58.44f;
  Tabrix_Test_Access::values<Tabrix_Chemistry::Chemistry_Store>().chemistry.calculated_density = 2.165f;
  Tabrix_Test_Access::values<Tabrix_Chemistry::Chemistry_Store>().chemistry.electron_count = 28;
  Tabrix_Test_Access::switches.results_output = false;  // written whatever the switch
  EXPECT_EQ(Capture(6, [] { CF::write_molecular_features(); }),
            (Lines{"   ", "    >> Molecular features:", "   ",
                   "      . formula                                     :  Na1 Cl1",
                   "      . number of formula units                     :   4",
                   "      . content                                     : NA   4.00 CL   4.00",
                   "      . weight                                      :    58.44",
                   "      . density                                     :     2.165",
                   "      . total number of electrons in the molecule   :     28", "   "}));
  // No formula, Z 0, no content, density 0.01 and no electrons: the label alone and the weight, also 0.00.
  CD::crystal_data.molecule_formula = "";
  CD::crystal_data.Z_unit = 0.f;
  // A question mark counts as no content, so its line is left out like that of an empty value.
  CD::crystal_data.cell_content_text = "?";
  // The density must be set after this reset, which would otherwise wipe it.
  Tabrix_Test_Access::values<Tabrix_Chemistry::Chemistry_Store>().chemistry = Tabrix_Chemistry::Chemistry_Results{};
  // The value is above zero and still gives no line, so the writer's limit for a known density is
  // not zero itself.
  Tabrix_Test_Access::values<Tabrix_Chemistry::Chemistry_Store>().chemistry.calculated_density = 0.01f;
  EXPECT_EQ(Capture(6, [] { CF::write_molecular_features(); }),
            (Lines{"   ", "    >> Molecular features:", "   ", "      . formula                                     :",
                   "      . weight                                      :     0.00", "   "}));
}

}  // namespace
