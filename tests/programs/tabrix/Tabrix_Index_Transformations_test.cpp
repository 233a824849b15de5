// The calculator's indices in the new axes: the HKL reflections, and a SHELX reflection file split by whether the
// new indices are integers, with the names derived from the FILE name, a nearly integer matrix, short and unreadable
// lines, and the files that are not there.
#include "symmetry/Tabrix_Index_Transformations.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "keywords/Tabrix_Crystal_Data.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"

namespace IT = Tabrix_Index_Transformations;
namespace CD = Tabrix_Crystal_Data;
namespace MR = Tabrix_Matrix_Requests;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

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
  void TearDown() override {
    fs::current_path(here_);
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    MR::reset_matrix_requests();
    IT::SHELX_file_name.clear();
    IT::FILE_name.clear();
    UnitListingTest::TearDown();
  }
  Lines File(const std::string& name, const std::string& text, const Tabrix_Reference_Tables::Matrix3& m) {
    { std::ofstream(name) << text; }
    IT::SHELX_file_name = name;
    IT::FILE_name = name;
    MR::matrix_requests.transformation = {m, 0};
    return Capture(6, [] { IT::transf_HKl_file(); });
  }
  fs::path here_;
};

TEST_F(TabrixIndexTransformationsTest, KeywordReflections) {
  CD::crystal_data.hkl_list = {{1, 0, 1}};
  MR::matrix_requests.transformation = {{{{0, 0, 1}, {0, 1, 0}, {-1, 0, -1}}}, 0};
  EXPECT_EQ(Capture(6, [] { IT::transf_hkl(); }),
            (Lines{"    h1 k1 l1 :   1.00  0.00  1.00            h2 k2 l2 :   1.00  0.00 -2.00", "   "}));
  CD::crystal_data.hkl_list.clear();
  EXPECT_EQ(Capture(6, [] { IT::transf_hkl(); }), (Lines{"   "}));
}

TEST_F(TabrixIndexTransformationsTest, AFractionalMatrixSplitsTheFile) {
  const std::string text = "   1   1   0  123.45    2.34   1\n   1   0   0   55.00    1.50   2\n   0   0   0    0.00    0.00   0\n";
  const Lines l = File("data.v1.hkl", text, {{{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1}}});
  EXPECT_EQ(vxtest::ReadLines("data.v1_trans.HKL"), (Lines{"   1   0   0  123.45    2.34   1", "   0   0   0    0.00    0.00   0"}));
  EXPECT_EQ(vxtest::ReadLines("data.v1_ini_1.HKL"), (Lines{"   1   1   0  123.45    2.34   1", "   0   0   0    0.00    0.00   0"}));
  EXPECT_EQ(vxtest::ReadLines("data.v1_new_2.HKL"), (Lines{"   0.500  -0.500   0.000    55.00    1.50   2"}));
  EXPECT_EQ(vxtest::ReadLines("data.v1_ini_2.HKL"), (Lines{"   1   0   0   55.00    1.50   2"}));
  EXPECT_EQ(l, (Lines{"   ", "    >> HKL file after matrix transformation: data.v1_trans.HKL", "   ",
                      "    >> HKL file after matrix transformation (reals indices): data.v1_new_2.HKL", "   ",
                      "    >> Initial HKL file with \"even\" indices: data.v1_ini_1.HKL", "   ",
                      "    >> Initial HKL file with \"odd\" indices : data.v1_ini_2.HKL", "   "}));
  EXPECT_EQ(IT::transformed_file_name, "data.v1_trans.HKL");
}

TEST_F(TabrixIndexTransformationsTest, IntegerAndNearlyIntegerMatrices) {
  const std::string text = "   1   2   3  100.00    1.00   1\n   2   0   1   50.00    0.50\nxx yy\n";
  const Lines l = File("b.hkl", text, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  EXPECT_EQ(vxtest::ReadLines("b_trans.HKL"), (Lines{"   1   2   3  100.00    1.00   1", "   2   0   1   50.00    0.50   0"}));
  EXPECT_FALSE(fs::exists("b_ini_1.HKL"));
  EXPECT_FALSE(fs::exists("b_new_2.HKL"));
  EXPECT_EQ(l.back(), "    ! 1 lines of b.hkl could not be read and were left out !");
  // Within 0.001 of integers: the integers, so that no reflection is left without a file.
  (void)File("c.hkl", "   1   1   1   10.00    1.00   1\n", {{{0.9995f, 0, 0}, {0, 1.0004f, 0}, {0, 0, -1}}});
  EXPECT_EQ(vxtest::ReadLines("c_trans.HKL"), (Lines{"   1   1  -1   10.00    1.00   1"}));
  EXPECT_FALSE(fs::exists("c_new_2.HKL"));
  // A fractional matrix whose reflections all come out whole opens no file for fractional ones.
  (void)File("d.hkl", "   2   0   0   10.00    1.00   1\n", {{{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  EXPECT_EQ(vxtest::ReadLines("d_trans.HKL"), (Lines{"   1   0   0   10.00    1.00   1"}));
  EXPECT_FALSE(fs::exists("d_new_2.HKL"));
}

TEST_F(TabrixIndexTransformationsTest, FilesThatAreNotThere) {
  EXPECT_EQ(Capture(6, [] { IT::transf_HKl_file(); }),
            (Lines{"   ", "     >>> No reflection file in the SHELX layout to transform <<<", "   "}));
  IT::SHELX_file_name = "missing.hkl";
  EXPECT_EQ(Capture(6, [] { IT::transf_HKl_file(); }),
            (Lines{"   ", "     >>> Error opening the missing.hkl file <<<", "   "}));
  fs::create_directory("e_trans.HKL");  // the output cannot be made
  const Lines l = File("e.hkl", "   1   0   0   10.00    1.00   1\n", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  EXPECT_EQ(l, (Lines{"   ", "     >>> Error opening the e_trans.HKL file <<<", "   "}));
}

}  // namespace
