// What the matrix keywords store: the transformation matrix by number, by lattice pair, as expressions in a, b, c
// or as nine numbers, with its determinant; the user matrices of the settings; the UB matrix in either order; the
// diagonal matrix and the translation.
#include "keywords/Tabrix_Matrix_Requests.hpp"

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"
#include "tabrix_request_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace MR = Tabrix_Matrix_Requests::Test_Writes;
using Tabrix_Reference_Tables::Matrix3;
using vxtest::Lines;

namespace {

// Feeds whole keyword lines to the parser and checks what each leaves behind in the matrix
// requests, the UB matrix and the list of requested keywords. That state is global and carries
// over from one line to the next inside a test, so the order of the lines matters: a refused line
// is judged against what the accepted line before it stored. The tests cover the transformation
// matrix, the user matrices, and the UB, diagonal and translation keywords in turn.
class TabrixMatrixRequests : public vxtest::RequestKeywordTest {
 protected:
  TabrixMatrixRequests() : RequestKeywordTest("tabrix_matrix_") {}
  // The list has to be filled before a test body runs, because the case table copies matrices out
  // of it.
  void SetUp() override {
    RequestKeywordTest::SetUp();
    Tabrix_Reference_Tables::set_transformation_matrices_list();
  }
  Lines take(const std::string& name, const std::string& line) { return take_upper(name, line); }
};

TEST_F(TabrixMatrixRequests, TheFormsOfMatrix) {
  // A reference to the global request, so it shows the result of each later take without being
  // fetched again.
  const MR::Transformation_Matrix& t = MR::matrix_requests.transformation;
  struct Case {
    const char* line;
    Matrix3 m;
    // Counted from 1, so the entry at index 1 of the list has number 2; 0 stands for a matrix
    // typed in rather than picked from the list.
    int number;
    const char* determinant;
  };
  // The determinants follow from the rows: A+B, A-B, C gives 1*(-1) - 1*1 = -2, and the halves
  // give 0.25 + 0.25 = 0.5.
  const Case cases[] = {
      {"MAT A+B A-B C", {{{1, 1, 0}, {1, -1, 0}, {0, 0, 1}}}, 0, "    > Matrix determinant:   -2.000"},
      {"MAT 1/2 1/2 0 -1/2 1/2 0 0 0 1", {{{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1}}}, 0,
       "    > Matrix determinant:    0.500"},
      {"MAT 2 0 0 0 2 0 0 0 2 NO_UPDATE", {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}}, 0, "    > Matrix determinant:    8.000"},
      {"MAT -I", Tabrix_Reference_Tables::transformation_list[1].transformation_matrix, 2, ""},
      {"MAT P C", Tabrix_Reference_Tables::transformation_list[15].transformation_matrix, 16, ""},
      {"MAT R_OBV R_REV", Tabrix_Reference_Tables::transformation_list[10].transformation_matrix, 11, ""},
  };
  // Switched on first so that the NO_UPDATE case has something to switch off.
  Tabrix_Test_Access::settings.update_parameters = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Lines out = take("MATR", c.line);
    EXPECT_TRUE(requested("MATR"));
    EXPECT_EQ(t.m, c.m);
    EXPECT_EQ(t.number, c.number);
    if (*c.determinant != '\0') {
      EXPECT_TRUE(has(out, c.determinant));
    }
  }
  // Only the third case carries NO_UPDATE; the three named matrices after it must not switch the
  // update on again.
  EXPECT_FALSE(Tabrix_Settings::settings.update_parameters);

  // Forms that give no matrix leave the last one and no request.
  struct Bad {
    const char* line;
    const char* said;
  };
  for (const Bad& b : {Bad{"MAT #40", "   ... Numor of matrix has to be in the 1-39 range..."},
                       Bad{"MAT P X", "    > Unknown matrix !!"},
                       Bad{"MAT #X", "   ... Incorrect way to input the matric. Please enter \"MAN MAT\" keyword for more details."},
                       Bad{"MAT 1 0 0 0", "    Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ..."},
                       // Three words are three rows in a, b, c, never the warning; plain numbers are not rows.
                       Bad{"MAT 1 0 0", ""}, Bad{"MAT A+X B C", ""}, Bad{"MAT 1 0 0 0 1 0 0 0 Y", ""}}) {
    SCOPED_TRACE(b.line);
    // A copy, since t follows the global request and would otherwise be compared with itself.
    const Matrix3 before = t.m;
    const Lines out = take("MATR", b.line);
    if (*b.said != '\0') {
      EXPECT_TRUE(has(out, b.said));
    }
    // The last accepted line left MATR requested, so a refused one must also withdraw the request.
    EXPECT_FALSE(requested("MATR"));
    EXPECT_EQ(t.m, before);
  }
}

TEST_F(TabrixMatrixRequests, UserMatricesByNumberAndName) {
  const MR::Transformation_Matrix& t = MR::matrix_requests.transformation;
  // Must come before the settings are filled below, while there is no user matrix to choose.
  EXPECT_TRUE(has(take("USER_MAT", "USER_MAT #1"), "   ... No matrix provided by user in the setting.ini file !"));
  Tabrix_Settings::Settings_Record& s = Tabrix_Test_Access::settings;
  s.user_matrix_count = 3;
  s.user_matrix_texts = {"ortho", "hexa", "tetra", "", ""};
  // "hexa" is the second user name and its matrix has number 36, which is index 35 here.
  Tabrix_Reference_Tables::Test_Writes::transformation_list[35].transformation_matrix = {
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  take("USER_MAT", "USER_MAT $HEXA");
  EXPECT_EQ(t.number, 36);
  EXPECT_EQ(t.m, (Matrix3{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}));
  EXPECT_TRUE(requested("MATR"));
  // The upper bound in the message is the user_matrix_count of 3, not the five places for names.
  EXPECT_TRUE(has(take("USER_MAT", "USER_MAT #6"), "   ... Numor of user matrix has to be in the 1- 3 range..."));
  EXPECT_FALSE(requested("MATR"));
  EXPECT_TRUE(has(take("USER_MAT", "USER_MAT $CUBIC"), "   ... Matrix not defined in the setting file !"));
}

TEST_F(TabrixMatrixRequests, UbDiagonalAndTranslation) {
  take("UB_MATRIX", "UB_MATRIX 1 2 3 4 5 6 7 8 9");  // column order
  EXPECT_TRUE(Tabrix_Cell::UB_matrix_known);
  // The first three numbers fill the first column, so 2 lands in row 2, column 1; with P4P they
  // fill the first row and 2 lands in row 1, column 2.
  EXPECT_FLOAT_EQ(Tabrix_Cell::UB_matrix(2, 1), 2.f);
  take("UB_MATRIX", "UB_MATRIX 1 2 3 4 5 6 7 8 9 P4P");  // row order
  EXPECT_FLOAT_EQ(Tabrix_Cell::UB_matrix(1, 2), 2.f);
  EXPECT_TRUE(requested("UB_MATRIX"));
  // The line before left a known matrix, so an unknown tenth word has to clear the flag.
  take("UB_MATRIX", "UB_MATRIX 1 2 3 4 5 6 7 8 9 XYZ");
  EXPECT_FALSE(Tabrix_Cell::UB_matrix_known);
  EXPECT_TRUE(has(take("UB_MATRIX", "UB_MATRIX 1 2 3"),
                  "    Warning: Arguments (components of the 3*3 matrix) are mandatory for MATRIX keyword ..."));

  EXPECT_TRUE(has(take("DIAG_MAT", "DIAG_MAT 1 0 0 0 1 0 0 0 3"), "    > Matrix determinant:    3.000"));
  EXPECT_TRUE(requested("DIAG_MAT"));

  take("TRANSLATION", "TRANSLATION 0.5 0 0 -1");
  const MR::Translation_Request& tr = MR::matrix_requests.translation;
  EXPECT_FLOAT_EQ(tr.t[0], 0.5f);
  // The optional fourth number is stored as the sign, apart from the three components.
  EXPECT_FLOAT_EQ(tr.sign, -1.f);
  EXPECT_TRUE(has(take("TRANSLATION", "TRANSLATION 0.5 0"), "    Warning: 3 arguments are mandatory for TRANSLATION keyword ..."));
}

}  // namespace
