// The calculator's predefined transformation sets: TRICLINIC on one cell, PERMUT in succession, the rhombohedral and
// hexagonal cells there and back, MONOCLINIC with and without its output and without a cell, and LIST_MATR.
#include "symmetry/Tabrix_Predefined_Transformations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/shell/Tabrix_Shell.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace PT = Tabrix_Predefined_Transformations;
namespace TC = Tabrix_Cell;
using vxtest::Lines;

namespace {

// The modules under test keep their state in globals, so each test starts from a cleared shell,
// cell and keyword list and from a freshly filled matrix list. Tests fill the cell and keywords,
// run one transformation set inside Capture, then check the lines written to unit 6 and the cell
// left behind.
class TabrixPredefinedTransformationsTest : public vxtest::UnitListingTest {
 protected:
  TabrixPredefinedTransformationsTest() : UnitListingTest("tabrix_predefined_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
    Tabrix_Matrix_Requests::reset_matrix_requests();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    // Monoclinic turns this switch off and ListOfTheMatrices raises user_matrix_count to 2.
    // TearDown touches neither directly, so both are set here before each test.
    Tabrix_Request_Keywords::Test_Writes::requests.MONOCLINIC_output = true;
    Tabrix_Test_Access::settings.update_parameters = true;
    Tabrix_Test_Access::settings.user_matrix_count = 0;
    Tabrix_Reference_Tables::set_transformation_matrices_list();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    UnitListingTest::TearDown();
  }
  // The volume calculation follows set_cell because the rhombohedral test reads
  // current_cell.volume; its listing is thrown away so that it does not mix with the lines a test
  // checks.
  void Cell(const std::array<float, 6>& p) {
    TC::set_cell(p);
    (void)Capture(6, [] { TC::volume_calculation(""); });
  }
  // Gathers the six separate fields into one array, so that a whole cell can be compared in a
  // single expectation.
  static std::array<float, 6> Current() {
    const TC::Current_Cell& k = TC::current_cell;
    return {k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
  }
  // Counts lines, not occurrences: a line holding the text twice still counts once.
  static int Count(const Lines& l, const std::string& part) {
    return static_cast<int>(std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; }));
  }
};

TEST_F(TabrixPredefinedTransformationsTest, TriclinicAndPermut) {
  Cell({5.1f, 6.2f, 7.3f, 81, 97, 103});
  Tabrix_Request_Keywords::Test_Writes::keyword_requests = {"TRICLINIC"};  // its flag keeps the cell
  const Lines l = Capture(6, [] { PT::transf_triclinic(); });
  EXPECT_EQ(l[1], "   --------- Triclinic  transformations -----------");
  // One heading and one new cell for each of the five matrices; equal counts show that no matrix
  // was announced without its result.
  EXPECT_EQ(Count(l, "  *** M "), 5);
  EXPECT_EQ(Count(l, "New cell parameters:"), 5);
  EXPECT_TRUE(std::find(l.begin(), l.end(), "    *** M  #3: a b c  ==>  a -c  b ***") != l.end());
  // Exact comparison of floats is right here: the cell must be left untouched, not transformed and
  // brought back with rounding.
  EXPECT_EQ(Current(), (std::array<float, 6>{5.1f, 6.2f, 7.3f, 81, 97, 103}));
  // PERMUT blocks nothing: each permutation acts on the cell the one before it made. Slots 3 to 7 in turn give
  // a -c b, then b a -c of that, and so on; the lengths end as c a b of the start.
  Tabrix_Request_Keywords::Test_Writes::keyword_requests = {"PERMUT"};
  (void)Capture(6, [] { PT::permutation_abc(); });
  // The request keeps the number of the last matrix applied, which shows that the run went through
  // to slot 7.
  EXPECT_EQ(Tabrix_Matrix_Requests::Test_Writes::matrix_requests.transformation.number, 7);
  const std::array<float, 6> c = Current();
  // Permuting axes and changing their signs keeps the product of the edges, 5.1 x 6.2 x 7.3 =
  // 230.826. The product says nothing about their order, so the next check makes sure that the
  // cell did change.
  EXPECT_NEAR(c[0] * c[1] * c[2], 5.1f * 6.2f * 7.3f, 1e-3f);
  EXPECT_NE(c, (std::array<float, 6>{5.1f, 6.2f, 7.3f, 81, 97, 103}));
}

TEST_F(TabrixPredefinedTransformationsTest, RhombohedralAndHexagonalThereAndBack) {
  Cell({5, 5, 5, 60, 60, 60});
  // Taken before the transformation, which replaces the current cell and its volume.
  const float v = TC::current_cell.volume;
  const Lines l = Capture(6, [] { PT::trasnf_rhomb_to_hex(); });
  EXPECT_EQ(l[1], "    ---------Special transformations -----------");
  EXPECT_EQ(l[4], "    Rhomboedral cell  =====> Hexagonal cell");
  std::array<float, 6> h = Current();
  EXPECT_NEAR(h[0], h[1], 1e-4f);
  EXPECT_NEAR(h[3], 90.f, 1e-3f);
  EXPECT_NEAR(h[4], 90.f, 1e-3f);
  EXPECT_NEAR(h[5], 120.f, 1e-3f);
  // The hexagonal cell holds three rhombohedral ones. For a = 5 and alpha = 60 the volume is 125 x
  // sqrt(0.5) = 88.39, and the hexagonal cell with a = 5, c = 12.247 has 265.17.
  EXPECT_NEAR(TC::current_cell.volume, 3.f * v, 0.01f);
  EXPECT_EQ(Tabrix_Matrix_Requests::Test_Writes::matrix_requests.transformation.number, 0);  // left as it was
  (void)Capture(6, [] { PT::transf_hex_to_rhomb(); });
  // The second call works on the hexagonal cell the first one left, so getting 5 and 60 back shows
  // that the two matrices are inverse to each other.
  h = Current();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(h[static_cast<std::size_t>(k)], 5.f, 1e-4f);
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(h[static_cast<std::size_t>(k)], 60.f, 1e-3f);
}

TEST_F(TabrixPredefinedTransformationsTest, Monoclinic) {
  Cell({5.1f, 6.2f, 7.3f, 90, 101.5f, 90});
  Tabrix_Request_Keywords::Test_Writes::keyword_requests = {"MONOCLINIC"};
  Lines l = Capture(6, [] { PT::transf_monoclinic(); });
  EXPECT_EQ(Count(l, "Transformation matrix for metrics:"), 8);
  // The lines are indexed back from the end; with fewer lines the unsigned subtraction would wrap
  // round.
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[l.size() - 3], "          . cell #1:     5.1000    6.2000    7.3000   90.0000  101.5000   90.0000     [Mat. #1,  #30, #32]");
  // The new a is the length of a + c: sqrt(5.1^2 + 7.3^2 + 2 x 5.1 x 7.3 x cos 101.5) = 8.0284.
  // The old a becomes c, and b is kept.
  EXPECT_EQ(l[l.size() - 2], "          . cell #2:     8.0284    6.2000    5.1000   90.0000  116.9984   90.0000     [Mat. #27, #29, #33]");
  Tabrix_Request_Keywords::Test_Writes::requests.MONOCLINIC_output = false;  // NO_OUT: the summary alone
  l = Capture(6, [] { PT::transf_monoclinic(); });
  // A title and three more lines, so cell #2, next to last in the full listing, is at index 2
  // here.
  EXPECT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "       Summary of monoclinic settings:");
  // Without a cell the summary shows zeros, never the cells of an earlier keyword.
  TC::reset_cell();
  l = Capture(6, [] { PT::transf_monoclinic(); });
  EXPECT_EQ(l[2], "          . cell #2:     0.0000    0.0000    0.0000    0.0000    0.0000    0.0000     [Mat. #27, #29, #33]");
}

TEST_F(TabrixPredefinedTransformationsTest, ListOfTheMatrices) {
  Lines l = Capture(6, [] { PT::write_list_matrice(); });
  // One determinant line for each built-in matrix; user matrices add theirs only when some are
  // counted.
  EXPECT_EQ(Count(l, "> det = "), 34);
  EXPECT_TRUE(std::find(l.begin(), l.end(), "    #12: R_reverse  ==>  O_obverse") != l.end());
  EXPECT_TRUE(std::find(l.begin(), l.end(), "       1.00000   1.00000   0.00000        0.50000   0.50000   0.00000") != l.end());
  // With no user matrix the listing ends on #34, which has determinant -1.
  EXPECT_EQ(l.back(), "            > det = -1.00");
  Tabrix_Test_Access::settings.user_matrix_count = 2;
  l = Capture(6, [] { PT::write_list_matrice(); });
  // The 34 built-in matrices and the two now counted as user matrices.
  EXPECT_EQ(Count(l, "> det = "), 36);
}

}  // namespace
