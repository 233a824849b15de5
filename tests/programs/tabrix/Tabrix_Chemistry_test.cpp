// The chemistry of a formula: elements, atomic densities, formula text, weight, electrons, density and Z, against
// numpy on the committed element table; the labels, the "?" fields and the ion charges.
#include "geometry/Tabrix_Chemistry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Element_Table.hpp"
#include "tabrix_geometry_support.hpp"

namespace CH = Tabrix_Chemistry;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace TC = Tabrix_Cell;
using tabrix_test::bar_fields;
using tabrix_test::float_numbers;
using vxtest::Lines;

namespace {

// The fixture sets up a cell and a formula in the program's shared stores, runs the chemistry
// steps on them and reads the results back from the same stores. Those stores outlive a test, so
// SetUp clears the shell, cell, crystal data and chemistry results. Otherwise a test could pass on
// values left by the one before it.
class TabrixChemistryTest : public vxtest::UnitListingTest {
 protected:
  TabrixChemistryTest() : UnitListingTest("tabrix_chemistry_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
    CD::reset_crystal_data();
    Tabrix_Test_Access::values<Tabrix_Chemistry::Chemistry_Store>().chemistry = CH::Chemistry_Results{};
    Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = true;
  }
  // Several tests switch on_screen off, so it is put back here for whatever runs next in the same
  // process.
  void TearDown() override {
    Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = true;
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // The volume has to be recomputed after the parameters change, because the densities divide by
  // it. Capture keeps any unit 6 output of this step out of the listing under test.
  void Cell(const std::array<float, 6>& p) {
    tabrix_test::set_cell_parameters(p);
    Capture(6, [] { TC::volume_calculation("no_out"); });
  }
  // A formula as CHEM gives it: counts per formula unit, Z known.
  void Formula(const std::vector<std::pair<std::string, float>>& species, float Z) {
    // Both counts of a species are filled so that they agree: glucose carbon with n = 6 and Z = 4
    // gets 6 per formula unit and 24 in the cell. CHEM_defined marks the per-formula count as the
    // given one; with it false, as in a later test, that count is derived from the cell content
    // instead.
    CD::Crystal_Data& d = CD::crystal_data;
    d.species.clear();
    for (const auto& [symbol, n] : species) d.species.push_back({symbol, n, n * Z});
    d.Z_unit = Z;
    d.Z_defined = true;
    d.CHEM_defined = true;
  }
  // The order matters: identification finds the element of each species, which the weight and
  // electron sums use, and the density comes last because it needs the formula weight. Returns the
  // unit 6 lines of all four steps together.
  Lines Chain() {
    return Capture(6, [] {
      CH::atomic_identification();
      CH::atomic_density_calculation();
      CH::molecular_weight();
      CH::density_calculation();
    });
  }
};

TEST_F(TabrixChemistryTest, WeightsElectronsAndDensitiesAgainstNumpy) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/geometry/chemistry_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = bar_fields(line);
    // An assertion rather than an expectation, since the fields are indexed directly below.
    ASSERT_EQ(f.size(), 11u) << line;
    SCOPED_TRACE(f[0]);
    const std::vector<float> cell = float_numbers(f[1]);
    Cell({cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
    std::vector<std::pair<std::string, float>> formula;
    // The formula field alternates symbol and count, as in "C 6 H 12"; reading ends at the first
    // incomplete pair.
    std::stringstream fs(f[3]);
    std::string symbol;
    float n = 0.f;
    while (fs >> symbol >> n) formula.emplace_back(symbol, n);
    Formula(formula, float_numbers(f[2])[0]);
    Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = false;
    EXPECT_TRUE(Chain().empty());  // silent, but every result stored
    // Tolerances are relative to the reference value, so small and large cells are held to the
    // same precision: a weight of 180 may differ by 0.0018. The electron count is an integer and
    // must match exactly.
    EXPECT_NEAR(Tabrix_Test_Access::cell_record.cell.volume, float_numbers(f[4])[0], 2e-5f * float_numbers(f[4])[0]);
    EXPECT_NEAR(CH::chemistry.formula_weight, float_numbers(f[5])[0], 1e-5f * float_numbers(f[5])[0]);
    EXPECT_EQ(CH::chemistry.electron_count, static_cast<int>(float_numbers(f[6])[0]));
    EXPECT_NEAR(CH::chemistry.calculated_density, float_numbers(f[7])[0], 5e-5f * float_numbers(f[7])[0]);
    const std::vector<float> dens = float_numbers(f[8]);
    ASSERT_EQ(dens.size(), formula.size());
    for (std::size_t i = 0; i < dens.size(); ++i) {
      EXPECT_NEAR(CH::chemistry.species_atomic_density[i], dens[i], 5e-5f * dens[i]) << i;
    }
    ++cases;
  }
  // Guards against a truncated reference file, with which the loop would pass having compared
  // little or nothing.
  EXPECT_EQ(cases, 9);
}

TEST_F(TabrixChemistryTest, GlucoseListing) {
  Cell({10.366f, 14.851f, 4.975f, 90.f, 90.f, 90.f});
  // The numbers can be checked by hand. The volume is 765.88 A3, so 24 carbons give 0.0313
  // atoms/A3, or 3.13 E22 per cm3. Electrons are 6*6 + 12*1 + 6*8 = 96, and carbon's weight share
  // is 72.07 / 180.16 = 40.00 %.
  Formula({{"C", 6.f}, {"H", 12.f}, {"O", 6.f}}, 4.f);
  const Lines expected = {
      "   ",
      "            Atomic density",
      "            --------------",
      "   ",
      "      Atom     nb atoms/cm3 E22",
      "   ",
      "         C               3.13",
      "         H               6.27",
      "         O               3.13",
      "   ",
      "                  => Atomic density =     12.53 E22 atoms/cm3",
      "   ",
      "   ",
      "            Molecular features",
      "            ------------------",
      "   ",
      "     >> Molecular formula:  C6 H12 O6",
      "   ",
      "     >> Molecular weight:   180.16",
      "   ",
      "     >> Total number of electrons in the molecule:     96",
      "   ",
      "      Atom       Z      Atomic weight    Stoechiometry        % atomic        % weight",
      "   ",
      "         C       6            12.0110             6.00           25.00           40.00",
      "         H       1             1.0079            12.00           50.00            6.71",
      "         O       8            15.9994             6.00           25.00           53.28",
      "   ",
      "      >> Density (g/cm3)    =     1.562",
      "   ",
  };
  vxtest::ExpectSameLines(Chain(), expected);
  EXPECT_EQ(CD::crystal_data.molecule_formula, " C6 H12 O6");
}

TEST_F(TabrixChemistryTest, TheLabelsOfTheFormulaText) {
  struct Case {
    std::vector<std::pair<std::string, float>> species;
    std::string text;
  };
  // A count just above an integer prints as whole (2.005 gives C2), but one just below keeps its
  // decimals (1.995 gives "C 2.00"). A count too large for its field, here 1200, turns the whole
  // label into "?" while the next species still prints.
  const std::vector<Case> cases = {
      {{{"C", 2.005f}}, " C2"},
      {{{"C", 1.995f}}, " C 2.00"},
      {{{"C", 0.5f}}, " C 0.50"},
      {{{"C", 3.5f}}, " C 3.50"},
      {{{"C", 12.25f}, {"H", 99.f}}, " C 12.25 H99"},
      {{{"C", 100.f}, {"H", 150.5f}}, " C100 H 150.50"},
      {{{"C", 1200.f}, {"O", 2.f}}, " ? O2"},
      {{{"FE", 2.f}, {"fe", 1.f}, {"Fe", 1.f}}, " Fe2 fe1 Fe1"},
  };
  Cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = false;
  for (const Case& c : cases) {
    Formula(c.species, 1.f);
    Chain();
    EXPECT_EQ(CD::crystal_data.molecule_formula, c.text) << c.text;
  }
  // fe, Fe and FE all find iron; only the stored upper-case pair changes case.
  EXPECT_EQ(CH::chemistry.species_element, (std::vector<int>{26, 26, 26}));
  // Identification writes the symbol back into the crystal data, so these checks read the species
  // of the last case after its run.
  EXPECT_EQ(CD::crystal_data.species[0].symbol, "Fe");
  EXPECT_EQ(CD::crystal_data.species[1].symbol, "fe");
  // A cell content: 8 carbons with Z = 4 are two per formula unit.
  CD::crystal_data.species = {{"C", 0.f, 8.f}};
  // With CHEM_defined false the formula count of 0 is replaced by cell content over Z, 8 / 4 = 2.
  CD::crystal_data.CHEM_defined = false;
  CD::crystal_data.Z_unit = 4.f;
  Chain();
  EXPECT_EQ(CD::crystal_data.species[0].formula_count, 2.f);
  EXPECT_EQ(CD::crystal_data.molecule_formula, " C2");
  // No species: nothing summed and the old text kept.
  CD::crystal_data.species.clear();
  Chain();
  EXPECT_EQ(CH::chemistry.formula_weight, 0.f);
  EXPECT_EQ(CH::chemistry.electron_count, 0);
  EXPECT_EQ(CD::crystal_data.molecule_formula, " C2");
  // Twelve species all reach the text.
  std::vector<std::pair<std::string, float>> twelve;
  // The two-letter symbols are given in upper case and come out as Cl, Br and Si.
  for (const char* s : {"H", "C", "N", "O", "F", "S", "CL", "BR", "I", "P", "B", "SI"}) twelve.emplace_back(s, 1.f);
  Formula(twelve, 1.f);
  Chain();
  EXPECT_EQ(CD::crystal_data.molecule_formula, " H1 C1 N1 O1 F1 S1 Cl1 Br1 I1 P1 B1 Si1");
}

TEST_F(TabrixChemistryTest, AnUnknownSymbolStopsTheIdentificationAndAddsNothing) {
  Cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  // This valid formula is identified first so that the element list holds two real entries, which
  // the failing run below must not leave behind.
  Formula({{"Na", 1.f}, {"Cl", 1.f}}, 1.f);
  Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = false;
  Chain();
  Formula({{"  C", 1.f}, {"Xx", 2.f}, {"Cl", 1.f}}, 1.f);
  Lines out = Capture(6, [] { EXPECT_FALSE(CH::atomic_identification()); });
  // The error is printed although on_screen is off.
  EXPECT_EQ(out, (Lines{"   ", "     !!! Xx: incorrect atomic symbol !!"}));
  EXPECT_EQ(CD::crystal_data.species[0].symbol, "C");  // left-justified
  // The species from the unknown one on keep no element of the earlier formula.
  EXPECT_EQ(CH::chemistry.species_element, (std::vector<int>{6, 0, 0}));
  Capture(6, [] { CH::molecular_weight(); });
  // Only the single carbon counts: 12.011 and 6 electrons, with nothing from the two Xx or the Cl.
  EXPECT_NEAR(CH::chemistry.formula_weight, 12.011f, 1e-4f);
  EXPECT_EQ(CH::chemistry.electron_count, 6);
}

TEST_F(TabrixChemistryTest, DivisionsByZeroPrintAQuestionMark) {
  // No volume, an unknown element only: the fields that would divide by zero hold "?".
  Tabrix_Test_Access::cell_record.cell = TC::Current_Cell{};
  Formula({{"Xx", 1.f}}, 1.f);
  const Lines out = Chain();
  // Compares whole lines, so the column of each "?" is checked too.
  const auto has = [&](const std::string& l) { return std::find(out.begin(), out.end(), l) != out.end(); };
  EXPECT_TRUE(has("        Xx                  ?"));
  EXPECT_TRUE(has("                  => Atomic density =         ? E22 atoms/cm3"));
  // The atomic percentage is still defined, 1 of 1 atoms, whereas the weight percentage would be 0
  // / 0.
  EXPECT_TRUE(has("        Xx       0             0.0000             1.00          100.00               ?"));
  EXPECT_TRUE(has("      >> Density (g/cm3)    =         ?"));
  // Besides nan and inf, this looks for asterisks, the Fortran-style mark of a number that
  // overflows its field.
  for (const std::string& l : out) {
    EXPECT_EQ(l.find("nan"), std::string::npos) << l;
    EXPECT_EQ(l.find("inf"), std::string::npos) << l;
    EXPECT_EQ(l.find("***"), std::string::npos) << l;
  }
  EXPECT_EQ(CH::chemistry.calculated_density, 0.f);
  // A formula of zero atoms has no sum for its percentages.
  Formula({{"C", 0.f}}, 1.f);
  const Lines zero = Chain();
  EXPECT_NE(std::find(zero.begin(), zero.end(),
                      "         C       6            12.0110             0.00               ?               ?"),
            zero.end());
}

TEST_F(TabrixChemistryTest, TheEstimateOfZ) {
  struct Case {
    float ratio;  // 0.90345 V / M
    float Z;
  };
  // Z = max(1, nint(ratio)): a ratio of 3.0 gives 3, not 4.
  const std::vector<Case> cases = {{3.0f, 3.f}, {2.7f, 3.f}, {2.4f, 2.f}, {2.5f, 3.f}, {0.2f, 1.f}, {7.9f, 8.f}};
  // A cubic cell of 10 A gives V = 1000, so the weight set in the loop is the one that yields the
  // wanted ratio: 301.15 for 3.0.
  Cell({10.f, 10.f, 10.f, 90.f, 90.f, 90.f});
  for (const Case& c : cases) {
    CD::crystal_data.species = {{"C", 2.f, 2.f}, {"O", 1.f, 1.f}};
    // Cleared each time so that the check below shows the estimate itself sets the flag.
    CD::crystal_data.Z_defined = false;
    Tabrix_Test_Access::values<Tabrix_Chemistry::Chemistry_Store>().chemistry.formula_weight =
        0.90345f * 1000.f / c.ratio;
    CH::estimate_Z_and_cell_content();
    EXPECT_EQ(CD::crystal_data.Z_unit, c.Z) << c.ratio;
    EXPECT_TRUE(CD::crystal_data.Z_defined);
    // The cell content is rewritten as formula count times the new Z; at ratio 2.7, Z is 3 and
    // carbon goes from 2 to 6.
    EXPECT_EQ(CD::crystal_data.species[0].cell_content, 2.f * c.Z) << c.ratio;
    EXPECT_EQ(CD::crystal_data.species[1].cell_content, c.Z) << c.ratio;
  }
  // Left by the last case, where 7.9 rounds to Z = 8: 2 * 8 carbons and 1 * 8 oxygens.
  EXPECT_EQ(CD::crystal_data.cell_content_text, " C  16.00 O   8.00");
  Tabrix_Test_Access::values<Tabrix_Chemistry::Chemistry_Store>().chemistry.formula_weight =
      0.f;  // no weight: one formula unit
  CH::estimate_Z_and_cell_content();
  // Z was 8 and already marked as defined, yet the estimate replaces it.
  EXPECT_EQ(CD::crystal_data.Z_unit, 1.f);
}

TEST(TabrixChemistry, RemoveIonCharge) {
  struct Case {
    const char* text;
    const char* symbol;
    float charge;
  };
  // The digits may stand before or after the sign, and a bare sign means a charge of 1.
  // Surrounding blanks are dropped, and a text without a sign keeps its symbol with charge 0.
  const std::vector<Case> cases = {
      {"Fe3+", "Fe", 3.f}, {"O2-", "O", -2.f}, {"Fe+3", "Fe", 3.f}, {"Na+", "Na", 1.f}, {"Cl-", "Cl", -1.f},
      {"Fe", "Fe", 0.f},   {"C", "C", 0.f},    {"Mn4+  ", "Mn", 4.f}, {"+", "", 1.f},    {"", "", 0.f},
      {"Cu1+", "Cu", 1.f}, {"S2-", "S", -2.f}, {" Na+", "Na", 1.f}, {"Fe12+", "Fe", 12.f}};
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a call that left the charge unwritten would fail, also
    // for neutral symbols.
    float charge = 9.f;
    EXPECT_EQ(CH::remove_ion_charge(c.text, &charge), c.symbol) << c.text;
    EXPECT_EQ(charge, c.charge) << c.text;
  }
  // The charge argument may be omitted when only the symbol is wanted.
  EXPECT_EQ(CH::remove_ion_charge("Fe3+"), "Fe");
}

}  // namespace
