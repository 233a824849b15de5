// The calculator's cell transformation: the listing of the matrix, the new cell with its deviations and volume
// for every predefined matrix on three cells against cctbx, the update of the cell and what blocks it, the output
// switch of MONOCLINIC, a singular matrix, and the inverse.
#include "symmetry/Tabrix_Matrix_Transformations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/keywords/Tabrix_Matrix_Keyword.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "rt/io.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"
#include "tabrix_table_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

namespace MT = Tabrix_Matrix_Transformations;
namespace TC = Tabrix_Cell;
namespace MR = Tabrix_Matrix_Requests::Test_Writes;
using vxtest::Lines;

namespace {

// Runs the matrix keyword on a chosen cell and matrix and checks both the printed lines and the
// resulting cell. A test calls Cell, then Matrix, then Run, and these pass their data through the
// global cell and matrix request rather than through arguments. A run may replace the current
// cell, so a second Run starts from the result of the first unless the update is off or blocked.
// The global state is therefore reset both before and after each test.
class TabrixMatrixTransformationsTest : public vxtest::UnitListingTest {
 protected:
  TabrixMatrixTransformationsTest() : UnitListingTest("tabrix_matrix_transf_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
    MR::reset_matrix_requests();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    // This switch and update_parameters are set explicitly because tests here turn them off.
    Tabrix_Request_Keywords::Test_Writes::requests.MONOCLINIC_output = true;
    Tabrix_Test_Access::settings.update_parameters = true;
    Tabrix_Reference_Tables::set_transformation_matrices_list();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
    MR::reset_matrix_requests();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    UnitListingTest::TearDown();
  }
  // Deviations are given for the three lengths only, those of the angles being 0. The volume is
  // calculated inside a Capture of its own, so its lines do not mix with those a test gets from
  // Run.
  void Cell(const std::array<float, 6>& p, const std::array<float, 3>& sig = {}) {
    TC::set_cell(p);
    TC::set_cell_esd({sig[0], sig[1], sig[2], 0, 0, 0}, true);
    (void)Capture(6, [] { TC::volume_calculation(""); });
  }
  static void Matrix(int number) {
    MR::matrix_requests.transformation.m = Tabrix_Reference_Tables::transformation_list[static_cast<std::size_t>(number - 1)].transformation_matrix;
    MR::matrix_requests.transformation.number = number;
  }
  // Number 0 marks a matrix without a list entry, and the listing then starts without the "#2:
  // ..." kind of line.
  static void Matrix(const Tabrix_Reference_Tables::Matrix3& m) { MR::matrix_requests.transformation = {m, 0}; }
  Lines Run() { return Capture(6, [] { Tabrix_Matrix_Keyword::run_matrix_keyword(true); }); }
};

// Reading stops at the first piece that is not a number, and a blank text gives an empty vector.
std::vector<float> Split(const std::string& s) {
  std::istringstream in(s);
  std::vector<float> v;
  for (float x; in >> x;) v.push_back(x);
  return v;
}

TEST_F(TabrixMatrixTransformationsTest, EveryPredefinedMatrixOnThreeCellsAgainstCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_cells.txt");
  ASSERT_TRUE(in.good());
  // With the update on, each run would overwrite the cell that the last check of the loop compares
  // with the input.
  Tabrix_Test_Access::settings.update_parameters = false;
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = tabrix_test::Table_Fields(line);
    ASSERT_EQ(f.size(), 6u) << line;
    ++rows;
    // The fields of a row are the matrix number, the cell, its deviations, the expected cell, the
    // expected deviations and the expected volume.
    const std::vector<float> cell = Split(f[1]), sig = Split(f[2]), want = Split(f[3]), want_sig = Split(f[4]);
    Cell({cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]}, {sig[0], sig[1], sig[2]});
    Matrix(std::stoi(f[0]));
    const Lines l = Run();
    for (std::size_t k = 0; k < 6; ++k) {
      // The first three values are lengths and the rest angles, which get a tolerance ten times
      // wider.
      EXPECT_NEAR(MT::new_cell[k], want[k], k < 3 ? 2e-4f : 2e-3f) << k << ": " << line;
    }
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(MT::new_cell_esd[k], want_sig[k], 2e-6f) << k << ": " << line;
    // The expected volume goes through the f12.2 format so that rounding and leading blanks match
    // the printed line exactly.
    const std::string volume = std::string("    New cell volume : ").append(vx::rt::sformat("(f12.2)", std::stof(f[5]))).append(" A3");
    EXPECT_TRUE(std::find(l.begin(), l.end(), volume) != l.end()) << volume << ": " << line;
    EXPECT_FLOAT_EQ(TC::current_cell.a, cell[0]);  // update_parameters off: the cell stays
  }
  // Guards against a shortened table, which would otherwise pass unnoticed; 102 rows are 34
  // matrices on three cells.
  EXPECT_EQ(rows, 102);
}

TEST_F(TabrixMatrixTransformationsTest, ListingUpdateAndWhatBlocksIt) {
  Cell({5.1f, 6.2f, 7.3f, 90, 101.5f, 90}, {0.01f, 0.02f, 0.03f});
  // Reversing all three axes keeps lengths and angles, so the cell is printed unchanged and the
  // volume is 5.1 * 6.2 * 7.3 * sin(101.5) = 226.19.
  Matrix(2);
  const Lines run = Run();
  ASSERT_GE(run.size(), 16u);
  EXPECT_EQ(run[17], "            |  -1.0000   0.0000   0.0000|");  // then the coordinate step
  const Lines l(run.begin(), run.begin() + 15);
  EXPECT_EQ(l, (Lines{"   ", "     #2: a b c  ==> -a -b -c", "   ", "    Transformation matrix for metrics:",
                      "            |  -1.0000   0.0000   0.0000|", "            |   0.0000  -1.0000   0.0000|",
                      "            |   0.0000   0.0000  -1.0000|", "    > Matrix determinant:   -1.000", "   ", "   ",
                      "    New cell parameters:", "               5.1000   6.2000   7.3000  90.0000 101.5000  90.0000", "   ",
                      "    New cell volume :       226.19 A3", "   "}));
  // Nine numbers name no matrix; a determinant of 2 doubles the volume and, updated, the cell takes it.
  Matrix({{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}});
  const Lines d = Run();
  EXPECT_EQ(d[1], "    Transformation matrix for metrics:");
  EXPECT_TRUE(std::find(d.begin(), d.end(), "    New cell volume :       452.38 A3") != d.end());
  // The new a is a+b of the old cell, and with gamma 90 its length is sqrt(5.1^2 + 6.2^2) =
  // 8.0281.
  EXPECT_NEAR(TC::current_cell.a, 8.0281f, 1e-4f);
  EXPECT_NEAR(TC::current_cell.volume, 452.38f, 0.01f);
  EXPECT_FLOAT_EQ(TC::current_cell.sig_a, 0.01f);  // the deviations stay
  // TRICLINIC, MONOCLINIC, TWIN_HEXA or TWIN_PSEUDO_HEXA asked for: the cell stays; MONOCLINIC NO_OUT: no lines.
  for (const char* block : {"TRICLINIC", "MONOCLINIC", "TWIN_HEXA", "TWIN_PSEUDO_HEXA"}) {
    // The assignment replaces the whole list, so each keyword is shown to block on its own.
    Tabrix_Request_Keywords::Test_Writes::keyword_requests = {block};
    // The doubling matrix is still set: an unblocked run would give (a+b) + (-a+b) = 2b, changing
    // a from 8.0281 to 12.4.
    const float a = TC::current_cell.a;
    (void)Run();
    EXPECT_FLOAT_EQ(TC::current_cell.a, a) << block;
  }
  // The list still holds only TWIN_PSEUDO_HEXA, so the output switch works without MONOCLINIC
  // being requested.
  Tabrix_Request_Keywords::Test_Writes::requests.MONOCLINIC_output = false;
  const Lines quiet = Run();
  EXPECT_TRUE(std::find(quiet.begin(), quiet.end(), "    New cell parameters:") == quiet.end());
}

TEST_F(TabrixMatrixTransformationsTest, ASingularMatrixAndTheInverse) {
  Cell({10, 10, 10, 90, 90, 90});
  Matrix({{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  const Lines l = Run();
  // The message must appear exactly once in the whole run, not once for each step that needs the
  // determinant.
  EXPECT_EQ(std::count(l.begin(), l.end(), "    !!! matrix determinant equal to zero !!!"), 1);
  EXPECT_TRUE(std::find(l.begin(), l.end(), "    New cell parameters:") == l.end());
  EXPECT_FLOAT_EQ(TC::current_cell.a, 10.f);
  // Dividing by the zero determinant would show up here as an infinite or undefined angle.
  EXPECT_TRUE(std::isfinite(TC::current_cell.alpha));
  // Starts as true so that the false expected below can only come from the call.
  bool ok = true;
  (void)Capture(6, [&] { ok = MT::get_matrice_inverse_transposee(); });
  EXPECT_FALSE(ok);
  Matrix({{{0, 1, 0}, {0, 0, 1}, {2, 0, 0}}});
  (void)Capture(6, [&] { ok = MT::get_matrice_inverse_transposee(); });
  ASSERT_TRUE(ok);
  EXPECT_FLOAT_EQ(MR::matrix_requests.determinant, 2.f);
  // The matrix takes (x, y, z) to (y, z, 2x), so the inverse takes (u, v, w) to (w/2, u, v).
  const float inverse[3][3] = {{0, 0, 0.5f}, {1, 0, 0}, {0, 1, 0}};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      EXPECT_FLOAT_EQ(MT::transf_matrix_inv(i, j), inverse[i - 1][j - 1]) << i << j;
      // The indices are swapped because this one holds the transpose of the inverse; both count
      // from 1, the expected array from 0.
      EXPECT_FLOAT_EQ(MT::transf_matrix_inv_t(j, i), inverse[i - 1][j - 1]) << i << j;
    }
  }
}

}  // namespace
