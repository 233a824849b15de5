// The calculator's atom coordinates: through a matrix (with and without the update, a singular one), by a
// translation with its sign, into the unit cell, and the atom lines' label and type columns.
#include "symmetry/Tabrix_Atom_Coordinates.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"

namespace AC = Tabrix_Atom_Coordinates;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace MR = Tabrix_Matrix_Requests::Test_Writes;
using vxtest::Lines;

namespace {

// Drives the coordinate routines through global state: a test puts atoms into the crystal data and
// a request into the matrix requests, runs one routine with unit 6 captured, then compares the
// listing and what is left in the store. Transform does this for a matrix; the translation and the
// unit cell tests call Capture themselves. Since the state is shared by the whole program, it is
// cleared both before and after a test, and the update of the stored atoms is switched on at the
// start, so a test that switches it off does not affect the next one here.
class TabrixAtomCoordinatesTest : public vxtest::UnitListingTest {
 protected:
  TabrixAtomCoordinatesTest() : UnitListingTest("tabrix_atom_coord_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    MR::reset_matrix_requests();
    Tabrix_Test_Access::settings.update_parameters = true;
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    MR::reset_matrix_requests();
    UnitListingTest::TearDown();
  }
  static void Atom(const std::string& label, const std::string& type, std::array<float, 3> x) {
    CD::Atom a;
    a.label = label;
    a.type = type;
    a.coord = x;
    CD::crystal_data.atoms.push_back(a);
  }
  Lines Transform(const Tabrix_Reference_Tables::Matrix3& m) {
    MR::matrix_requests.transformation = {m, 0};
    return Capture(6, [] { AC::transf_coord(); });
  }
};

TEST_F(TabrixAtomCoordinatesTest, ThroughTheMatrix) {
  Atom("O1", "O", {0.5f, 0.25f, 0.f});
  // The request holds twice the unit matrix but the listing shows 0.5 on the diagonal: coordinates
  // go through the inverse, so 0.5 becomes 0.25 and 0.25 becomes 0.125. These values are exact in
  // binary, which is why the stored coordinates can be compared with plain equality.
  const Lines l = Transform({{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}});
  EXPECT_EQ(l, (Lines{"   ", "    Transformation matrix for atomic coordinates:", "            |   0.5000   0.0000   0.0000|",
                      "            |   0.0000   0.5000   0.0000|", "            |   0.0000   0.0000   0.5000|", "   ",
                      "        x2 =    0.5000 * x1  +    0.0000 * y1  +    0.0000 * z1",
                      "        y2 =    0.0000 * x1  +    0.5000 * y1  +    0.0000 * z1",
                      "        z2 =    0.0000 * x1  +    0.0000 * y1  +    0.5000 * z1", "   ",
                      "    New atomic coordinates:", "   ", "    ATOM     O1     O   0.250000   0.125000   0.000000", "   "}));
  EXPECT_EQ(CD::crystal_data.atoms[0].coord, (std::array<float, 3>{0.25f, 0.125f, 0.f}));
  EXPECT_EQ(AC::transformed_coordinates.size(), 1u);
  // Without the update the list is the same twice and the atoms stay.
  Tabrix_Test_Access::settings.update_parameters = false;
  // This cyclic matrix tells the inverse from its transpose. From (0.25, 0.125, 0) the expected
  // result is (y, z, x) = (0.125, 0, 0.25), which is the inverse transposed; the plain inverse
  // would give (0, 0.25, 0.125).
  const Lines a = Transform({{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}});
  // Had the first run stored its result, this one would start from (0.125, 0, 0.25) and list other
  // numbers.
  EXPECT_EQ(Transform({{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}), a);
  EXPECT_EQ(CD::crystal_data.atoms[0].coord, (std::array<float, 3>{0.25f, 0.125f, 0.f}));
  EXPECT_EQ(AC::transformed_coordinates[0], (std::array<float, 3>{0.125f, 0.f, 0.25f}));
  // A singular matrix: its line alone, nothing changed.
  const Lines s = Transform({{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}});
  // The first two rows are equal, so the determinant is zero. The routine stops before it touches
  // the list of results, which still holds the values of the previous run.
  EXPECT_EQ(s, (Lines{"   ", "    !!! matrix determinant equal to zero !!!"}));
  EXPECT_EQ(AC::transformed_coordinates[0], (std::array<float, 3>{0.125f, 0.f, 0.25f}));
  // No atoms: the matrix block alone.
  CD::crystal_data.atoms.clear();
  // Ten lines are the matrix, the three equations and their blank lines; the heading of the new
  // coordinates is left out as well.
  EXPECT_EQ(Transform({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}).size(), 10u);
}

TEST_F(TabrixAtomCoordinatesTest, TranslationAndTheUnitCell) {
  Atom("O1", "O", {0.1f, 0.2f, 0.3f});
  // The second member is the sign, and it applies to the coordinate, not to the translation: 1 -
  // 0.1 = 0.9, 1 - 0.2 = 0.8, 1.5 - 0.3 = 1.2. The last value shows that the result is not folded
  // into the cell.
  MR::matrix_requests.translation = {{1.f, 1.f, 1.5f}, -1.f};
  Lines l = Capture(6, [] { AC::transl_coord(); });
  EXPECT_EQ(l[1], "    Unit cell translation:   1.000000   1.000000   1.500000      -1");
  EXPECT_EQ(l[5], "    ATOM     O1     O   0.900000   0.800000   1.200000");
  MR::matrix_requests.translation = {{0.5f, 0.5f, 0.5f}, 1.f};
  // The start values are put back so that the second sum does not depend on what the first call
  // stored: 0.5 + 0.1 = 0.6.
  CD::crystal_data.atoms[0].coord = {0.1f, 0.2f, 0.3f};
  l = Capture(6, [] { AC::transl_coord(); });
  EXPECT_EQ(l[1], "    Unit cell translation:   0.500000   0.500000   0.500000       1");
  EXPECT_EQ(l[5], "    ATOM     O1     O   0.600000   0.700000   0.800000");
  // Into [0, 1) whatever the distance, and stored.
  CD::crystal_data.atoms[0].coord = {-1.3f, 2.5f, 1.f};
  l = Capture(6, [] { AC::inside_unit_cell(); });
  EXPECT_EQ(l, (Lines{"   ", "   > List of atoms with atomic coordinates inside the unit cell",
                      "   -------------------------------------------------------------", "   ",
                      "    ATOM     O1     O  0.700000  0.500000  0.000000"}));
  // The last case holds -1e-9: adding 1 in single precision rounds to exactly 1, which is outside
  // the range, so the result has to be 0.
  struct Case {
    std::array<float, 3> in, out;
  } cases[] = {{{-1.3f, 2.5f, 1.f}, {0.7f, 0.5f, 0.f}}, {{0.f, 0.999f, -0.25f}, {0.f, 0.999f, 0.75f}},
               {{-3.f, 7.125f, -1e-9f}, {0.f, 0.125f, 0.f}}};
  for (const Case& c : cases) {
    std::array<float, 3> x = c.in;
    AC::put_coord_in_cell(x);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(x[k], c.out[k], 1e-6f) << c.in[k];
      // The tolerance above would accept -1e-9 left as it was; this check insists on the half-open
      // range itself.
      EXPECT_TRUE(x[k] >= 0.f && x[k] < 1.f) << c.in[k];
    }
  }
}

TEST_F(TabrixAtomCoordinatesTest, LabelAndTypeColumns) {
  Atom("Carbon12", "Fe+3", {0, 0, 0});
  Atom("C1", "C", {0, 0, 0});
  const Lines l = Capture(6, [] { AC::inside_unit_cell(); });
  // The label column is six wide: a longer label loses its end, a shorter one is set to the right.
  // The type is right-aligned too, so C and Fe+3 end in the same column.
  EXPECT_EQ(l[4], "    ATOM Carbon  Fe+3  0.000000  0.000000  0.000000");
  EXPECT_EQ(l[5], "    ATOM     C1     C  0.000000  0.000000  0.000000");
}

}  // namespace
