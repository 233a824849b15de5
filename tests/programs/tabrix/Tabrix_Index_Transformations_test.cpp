// The calculator's indices in the new axes: the HKL reflections, and a SHELX reflection file split by whether the
// new indices are integers, with the names derived from the FILE name, a nearly integer matrix, short and unreadable
// lines, and the files that are not there.
#include "symmetry/Tabrix_Index_Transformations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "symmetry/Tabrix_Atom_Coordinates.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

namespace IT = Tabrix_Index_Transformations;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace MR = Tabrix_Matrix_Requests::Test_Writes;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

// Each test runs with the temporary folder as the current directory, because the reflection files
// and the output names derived from them are relative. The shell, the crystal data and the matrix
// requests are global state, so they are reset before and after each test. The base set-up comes
// first, since dir_ is used after it.
class TabrixIndexTransformationsTest : public vxtest::UnitListingTest {
 protected:
  TabrixIndexTransformationsTest() : UnitListingTest("tabrix_index_transf_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    MR::reset_matrix_requests();
    here_ = fs::current_path();
    fs::current_path(dir_);
  }
  // The two file names are cleared here and not in SetUp, so a test that follows another of this
  // fixture finds them empty. The old directory is restored before the base class tears down.
  void TearDown() override {
    fs::current_path(here_);
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    MR::reset_matrix_requests();
    Tabrix_Index_Transformations::Test_Writes::SHELX_file_name.clear();
    Tabrix_Index_Transformations::Test_Writes::FILE_name.clear();
    UnitListingTest::TearDown();
  }
  // Writes the text, names it both as the SHELX file and as the FILE name, sets the matrix with
  // number 0 and returns the listing of the transformation. The inner braces close the stream
  // first, so that the text is on disk before it is read back.
  Lines File(const std::string& name, const std::string& text, const Tabrix_Reference_Tables::Matrix3& m) {
    { std::ofstream(name) << text; }
    Tabrix_Index_Transformations::Test_Writes::SHELX_file_name = name;
    Tabrix_Index_Transformations::Test_Writes::FILE_name = name;
    MR::matrix_requests.transformation = {m, 0};
    return Capture(6, [] { IT::transf_HKl_file(); });
  }
  fs::path here_;
};

TEST_F(TabrixIndexTransformationsTest, KeywordReflections) {
  CD::crystal_data.hkl_list = {{1, 0, 1}};
  // The matrix rows multiply the index column: for 1 0 1 the third row gives -1*1 + 0*0 + -1*1 =
  // -2 and the first gives 1, hence 1 0 -2.
  MR::matrix_requests.transformation = {{{{0, 0, 1}, {0, 1, 0}, {-1, 0, -1}}}, 0};
  EXPECT_EQ(Capture(6, [] { IT::transf_hkl(); }),
            (Lines{"    h1 k1 l1 :   1.00  0.00  1.00            h2 k2 l2 :   1.00  0.00 -2.00", "   "}));
  // An empty list still writes the closing blank line.
  CD::crystal_data.hkl_list.clear();
  EXPECT_EQ(Capture(6, [] { IT::transf_hkl(); }), (Lines{"   "}));
}

// Every predefined matrix that is not singular: three points through the atom coordinates and five indices through
// HKL, in the new axes, against cctbx's change-of-basis operator.
TEST_F(TabrixIndexTransformationsTest, PointsAndIndicesOfEveryPredefinedMatrixAgainstCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/symmetry/cctbx_basis.txt");
  ASSERT_TRUE(in.good());
  Tabrix_Reference_Tables::set_transformation_matrices_list();
  const bool update = Tabrix_Settings::settings.update_parameters;
  Tabrix_Test_Access::settings.update_parameters = false;
  // Points and indices are set once for the whole loop, so each row of the table must be reached
  // from these same starting values and not from the result of the row before.
  const std::vector<std::array<float, 3>> points = {{0.1234f, 0.2345f, 0.3456f}, {0.5f, 0.f, 0.25f}, {-0.3f, 0.7f, 1.2f}};
  CD::crystal_data.hkl_list = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {-2, 1, 4}};
  for (const std::array<float, 3>& x : points) {
    CD::Atom a;
    a.label = "X";
    a.type = "C";
    a.coord = x;
    CD::crystal_data.atoms.push_back(a);
  }
  // The triples of a field, separated by ";".
  auto triples = [](const std::string& field) {
    std::vector<std::array<float, 3>> out;
    std::istringstream list(field);
    for (std::string t; std::getline(list, t, ';');) {
      std::istringstream v(t);
      std::array<float, 3> x{};
      v >> x[0] >> x[1] >> x[2];
      out.push_back(x);
    }
    return out;
  };
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++rows;
    // A row reads slot|points|indices. With no bar at all, bar1 + 1 wraps to 0 and the second
    // search fails as well, so the one check on bar2 covers both bars.
    const std::size_t bar1 = line.find('|'), bar2 = line.find('|', bar1 + 1);
    ASSERT_NE(bar2, std::string::npos) << line;
    const int slot = std::stoi(line.substr(0, bar1));
    const auto want_points = triples(line.substr(bar1 + 1, bar2 - bar1 - 1));
    const auto want_indices = triples(line.substr(bar2 + 1));
    ASSERT_EQ(want_points.size(), 3u);
    ASSERT_EQ(want_indices.size(), 5u);
    // Slots count from 1 and the list from 0: slot 1 takes element 0.
    MR::matrix_requests.transformation = {
        Tabrix_Reference_Tables::transformation_list[static_cast<std::size_t>(slot - 1)].transformation_matrix, slot};
    (void)Capture(6, [] { Tabrix_Atom_Coordinates::transf_coord(); });
    ASSERT_EQ(Tabrix_Atom_Coordinates::transformed_coordinates.size(), 3u) << slot;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(Tabrix_Atom_Coordinates::transformed_coordinates[i][k], want_points[i][k], 2e-5f) << slot << " " << i;
    const Lines l = Capture(6, [] { IT::transf_hkl(); });
    std::size_t i = 0;
    for (const std::string& s : l) {
      // The label is 10 characters long, so the new indices start at at + 10. Lines without it,
      // such as the closing blank one, are passed over.
      const std::size_t at = s.find("h2 k2 l2 :");
      if (at == std::string::npos) continue;
      ASSERT_LT(i, want_indices.size()) << slot;
      std::istringstream v(s.substr(at + 10));
      for (std::size_t k = 0; k < 3; ++k) {
        // If the line ends too early, h stays NaN, which no tolerance accepts; a start value of 0
        // could match an expected 0.
        float h = NAN;
        v >> h;
        // The listing prints two decimals, so rounding alone can be off by 0.005: 1/3 printed as
        // 0.33 differs by 0.0033.
        EXPECT_NEAR(h, want_indices[i][k], 0.0051f) << slot << " " << s;
      }
      ++i;
    }
    // Without this count, a listing with too few index lines would pass unnoticed.
    EXPECT_EQ(i, want_indices.size()) << slot;
  }
  // Guards against a shortened table, which would otherwise pass with fewer comparisons.
  EXPECT_EQ(rows, 34);
  Tabrix_Test_Access::settings.update_parameters = update;
}

TEST_F(TabrixIndexTransformationsTest, AFractionalMatrixSplitsTheFile) {
  const std::string text = "   1   1   0  123.45    2.34   1\n   1   0   0   55.00    1.50   2\n   0   0   0    0.00    0.00   0\n";
  // 1 1 0 becomes 0.5+0.5, -0.5+0.5, 0 = 1 0 0, which is whole, so it goes to _trans and its old
  // form to _ini_1. 1 0 0 becomes 0.5 -0.5 0 and goes to _new_2, its old form to _ini_2. The
  // closing 0 0 0 line counts as whole.
  const Lines l = File("data.v1.hkl", text, {{{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1}}});
  // Just the last extension is cut from the name, so the ".v1" stays.
  EXPECT_EQ(vxtest::ReadLines("data.v1_trans.HKL"), (Lines{"   1   0   0  123.45    2.34   1", "   0   0   0    0.00    0.00   0"}));
  EXPECT_EQ(vxtest::ReadLines("data.v1_ini_1.HKL"), (Lines{"   1   1   0  123.45    2.34   1", "   0   0   0    0.00    0.00   0"}));
  // Fractional indices are written with three decimals; intensity, sigma and the last number are
  // carried over unchanged.
  EXPECT_EQ(vxtest::ReadLines("data.v1_new_2.HKL"), (Lines{"   0.500  -0.500   0.000    55.00    1.50   2"}));
  EXPECT_EQ(vxtest::ReadLines("data.v1_ini_2.HKL"), (Lines{"   1   0   0   55.00    1.50   2"}));
  EXPECT_EQ(l, (Lines{"   ", "    >> HKL file after matrix transformation: data.v1_trans.HKL", "   ",
                      "    >> HKL file after matrix transformation (reals indices): data.v1_new_2.HKL", "   ",
                      "    >> Initial HKL file with \"even\" indices: data.v1_ini_1.HKL", "   ",
                      "    >> Initial HKL file with \"odd\" indices : data.v1_ini_2.HKL", "   "}));
  EXPECT_EQ(IT::transformed_file_name, "data.v1_trans.HKL");
}

TEST_F(TabrixIndexTransformationsTest, IntegerAndNearlyIntegerMatrices) {
  // The second line lacks its last number, which comes out as 0. The third cannot be read, so it
  // is left out and counted in the last line of the listing.
  const std::string text = "   1   2   3  100.00    1.00   1\n   2   0   1   50.00    0.50\nxx yy\n";
  const Lines l = File("b.hkl", text, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  EXPECT_EQ(vxtest::ReadLines("b_trans.HKL"), (Lines{"   1   2   3  100.00    1.00   1", "   2   0   1   50.00    0.50   0"}));
  EXPECT_FALSE(fs::exists("b_ini_1.HKL"));
  EXPECT_FALSE(fs::exists("b_new_2.HKL"));
  EXPECT_EQ(l.back(), "    ! 1 lines of b.hkl could not be read and were left out !");
  // Within 0.001 of integers: the integers, so that no reflection is left without a file.
  (void)File("c.hkl", "   1   1   1   10.00    1.00   1\n", {{{0.9995f, 0, 0}, {0, 1.0004f, 0}, {0, 0, -1}}});
  // The products are 0.9995, 1.0004 and -1; the first two are off by 0.0005 and 0.0004 and are
  // written as 1.
  EXPECT_EQ(vxtest::ReadLines("c_trans.HKL"), (Lines{"   1   1  -1   10.00    1.00   1"}));
  EXPECT_FALSE(fs::exists("c_new_2.HKL"));
  // A fractional matrix whose reflections all come out whole opens no file for fractional ones.
  (void)File("d.hkl", "   2   0   0   10.00    1.00   1\n", {{{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  // The choice is made from the new indices and not from the matrix: 2*0.5 = 1 is whole.
  EXPECT_EQ(vxtest::ReadLines("d_trans.HKL"), (Lines{"   1   0   0   10.00    1.00   1"}));
  EXPECT_FALSE(fs::exists("d_new_2.HKL"));
}

TEST_F(TabrixIndexTransformationsTest, FilesThatAreNotThere) {
  // Relies on both file names being empty at the start of the test.
  EXPECT_EQ(Capture(6, [] { IT::transf_HKl_file(); }),
            (Lines{"   ", "     >>> No reflection file in the SHELX layout to transform <<<", "   "}));
  Tabrix_Index_Transformations::Test_Writes::SHELX_file_name = "missing.hkl";
  EXPECT_EQ(Capture(6, [] { IT::transf_HKl_file(); }),
            (Lines{"   ", "     >>> Error opening the missing.hkl file <<<", "   "}));
  // A folder that already bears the output name makes opening it for writing fail, without any
  // change of permissions.
  fs::create_directory("e_trans.HKL");  // the output cannot be made
  const Lines l = File("e.hkl", "   1   0   0   10.00    1.00   1\n", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  // The message names the output and not e.hkl, and no line announces a transformed file.
  EXPECT_EQ(l, (Lines{"   ", "     >>> Error opening the e_trans.HKL file <<<", "   "}));
}

}  // namespace
