// The TIDY output and crystal-faces readers, and the faces rewritten after a matrix: the group, cell and atoms of
// stidy.out up to TRANS, the cell by crystal system, occupancies from the multiplicity, the FACE lines echoed and
// kept when they read, the table's capacity, and the new faces file with its indices cut toward zero.
#include "readers/Tabrix_TIDY_Faces_Readers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Face_Transformation.hpp"
#include "readers/Tabrix_PCR_CEL_Readers.hpp"
#include "support/listing_support.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"
#include "tabrix_geometry_support.hpp"

namespace TF = Tabrix_TIDY_Faces_Readers::Test_Writes;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

std::vector<std::string> fixture_lines(const std::string& name) {
  std::vector<std::string> lines;
  EXPECT_TRUE(Tabrix_PCR_CEL_Readers::read_text_lines(
      std::string(VX_TEST_DATA_DIR) + "/tabrix/structure_files/" + name, lines)) << name;
  return lines;
}

class TabrixTIDYFaces : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixTIDYFaces() : ClearedFolderListingTest("tabrix_tidy_faces_") {}
  void Reset() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Cell::reset_cell();
    Tabrix_Space_Group::forget_current_space_group();
    TF::crystal_faces.clear();
    Tabrix_Matrix_Requests::reset_matrix_requests();
    Tabrix_Output_Requests::reset_output_requests();
  }
  static std::array<float, 6> cell() {
    const Tabrix_Unit_Cell::Current_Cell& k = Tabrix_Test_Access::cell_record.cell;
    return {k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
  }
};

TEST_F(TabrixTIDYFaces, TIDYOutputGivesGroupCellAndAtomsUpToTRANS) {
  CD::crystal_data.atoms.resize(5);  // a former structure: not counted any more
  TF::read_TIDY_out_input_file(fixture_lines("stidy_hexagonal.out"));
  const CD::Crystal_Data& d = CD::crystal_data;
  EXPECT_EQ(d.current_space_group_symbol, "P 63/M M C");
  EXPECT_TRUE(d.space_group_defined);
  EXPECT_EQ(d.job_title, " TIDY output in P 63/M M C");
  EXPECT_FLOAT_EQ(d.Z_unit, 24.f);
  EXPECT_TRUE(d.Z_defined);
  EXPECT_EQ(cell(), (std::array<float, 6>{3.2094f, 3.2094f, 5.2105f, 90.f, 90.f, 120.f}));
  ASSERT_EQ(d.atoms.size(), 3u);  // Q1 follows TRANS
  EXPECT_EQ(d.atoms[0].label, "MG1");
  EXPECT_EQ(d.atoms[0].multiplicity, 2);
  EXPECT_FLOAT_EQ(d.atoms[0].occ_factor, 2.f / 24.f);
  EXPECT_FLOAT_EQ(d.atoms[1].coord[0], 1.f / 3.f);
  EXPECT_FLOAT_EQ(d.atoms[1].coord[2], 0.0621f);
  EXPECT_FLOAT_EQ(d.atoms[1].Biso, 0.f);  // the column after the coordinates is not a displacement
  EXPECT_EQ(d.atoms[2].label, "X9");      // no parentheses: only its label
  EXPECT_EQ(d.atoms[2].multiplicity, 0);
}

TEST_F(TabrixTIDYFaces, TheCellLineFollowsTheCrystalSystem) {
  struct Case {
    std::string group, cell;
    std::array<float, 6> expected;
  };
  const std::vector<Case> cases = {
      {"(12) C 1 2/m 1 - C2h-3", "CELL 5 6 7 95", {5.f, 6.f, 7.f, 90.f, 95.f, 90.f}},
      {"(2) P -1 -", "CELL 5 6 7 80 85 95", {5.f, 6.f, 7.f, 80.f, 85.f, 95.f}},  // "-" ends the symbol: P
      {"(62) P n m a - D2h", "CELL 5 6 7", {5.f, 6.f, 7.f, 90.f, 90.f, 90.f}},
      {"(139) I 4/m m m - x", "CELL 4 9", {4.f, 4.f, 9.f, 90.f, 90.f, 90.f}},
      {"(225) F m 3 m - x", "CELL 4.2", {4.2f, 4.2f, 4.2f, 90.f, 90.f, 90.f}},
      {"(166) R 3 m:R - x", "CELL 6 40", {6.f, 6.f, 6.f, 40.f, 40.f, 40.f}},
      {"(166) R 3 m - x", "CELL 5 14", {5.f, 5.f, 14.f, 90.f, 90.f, 120.f}},  // trigonal on hexagonal axes
  };
  for (const Case& c : cases) {
    Reset();
    TF::read_TIDY_out_input_file({c.group, c.cell});
    EXPECT_EQ(cell(), c.expected) << c.group;
    EXPECT_TRUE(Tabrix_Test_Access::cell_record.cell_known) << c.group;
  }
  // A cell line before any group sets only the angles; a multiplicity of 4 in a group of 8 is half the site.
  Reset();
  TF::read_TIDY_out_input_file({"CELL 5 6 7", "(12) C 1 2/m 1 - x", "ATOM Na1 4(i) 0.1 0 0.2 1.00", "END OF STIDY",
                                "ATOM K1 4(i) 0 0 0 1.00"});
  EXPECT_EQ(cell(), (std::array<float, 6>{0.f, 0.f, 0.f, 90.f, 90.f, 90.f}));
  ASSERT_EQ(CD::crystal_data.atoms.size(), 1u);
  EXPECT_EQ(CD::crystal_data.atoms[0].multiplicity, 4);
  EXPECT_FLOAT_EQ(CD::crystal_data.atoms[0].occ_factor, 0.5f);
}

TEST_F(TabrixTIDYFaces, BrokenTIDYLinesReadWhatTheyCan) {
  // A bad symbol, a cell of letters, atoms without coordinates, binary bytes: no crash, nothing invented.
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  TF::read_TIDY_out_input_file({"(999) Q 9 - x", "CELL a b c", "ATOM C1 4(e) x y z 1.00", "ATOM (", "ATOM", bytes,
                                std::string(300, 'A')});
  EXPECT_EQ(CD::crystal_data.atoms.size(), 3u);
  EXPECT_EQ(CD::crystal_data.atoms[0].coord, (std::array<float, 3>{0.f, 0.f, 0.f}));
  EXPECT_EQ(CD::crystal_data.atoms[2].label, "");
}

TEST_F(TabrixTIDYFaces, FacesAreEchoedAndKeptWhenTheyRead) {
  const Lines out = Capture(6, [] { TF::read_faces_file(fixture_lines("faces_three.ins")); });
  EXPECT_EQ(out, (Lines{"   ", "       FACE 1 0 0 0.10", "       FACE -1 0 0 0.12", "       FACE 0 1 x 0.20",
                        "       FACE 0 0 1 0.05", "       FACE 0 0"}));
  ASSERT_EQ(TF::crystal_faces.size(), 3u);
  EXPECT_EQ(TF::crystal_faces[1].hkl, (std::array<int, 3>{-1, 0, 0}));
  EXPECT_FLOAT_EQ(TF::crystal_faces[2].distance, 0.05f);
  EXPECT_EQ(cell(), (std::array<float, 6>{5.f, 6.f, 7.f, 90.f, 95.f, 90.f}));
  // A CELL line with five numbers leaves the cell; the table stops at its capacity with one message.
  Reset();
  std::vector<std::string> lines = {"CELL 1 2 3 90 90"};
  for (int i = 0; i < 101; ++i) lines.push_back("FACE 1 0 0 " + std::to_string(i));
  const Lines many = Capture(6, [&] { TF::read_faces_file(lines); });
  EXPECT_FALSE(Tabrix_Test_Access::cell_record.cell_known);
  EXPECT_EQ(TF::crystal_faces.size(), TF::Max_Faces);
  int said = 0;
  for (const std::string& l : many) said += l == "    ! Too many faces: only the first 100 are kept.";
  EXPECT_EQ(said, 1);
}

TEST_F(TabrixTIDYFaces, FacesFollowTheMatrixIntoANewFile) {
  TF::crystal_faces = {{{1, 2, 3}, 0.1f}, {{-1, 0, 2}, 0.25f}};
  Tabrix_Matrix_Requests::Test_Writes::matrix_requests.transformation.m = {{{0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 0.f, -1.f}}};
  Tabrix_Matrix_Transformations::Test_Writes::new_cell = {6.f, 5.f, 7.f, 90.f, 95.f, 90.f};
  Tabrix_Output_Requests::Test_Writes::output_requests.FACES_input_name = "my_absorb.ins";
  Tabrix_Test_Access::cell_record.cell_known = true;
  const Lines log = Capture(6, [] { Tabrix_Face_Transformation::transf_faces(); });
  EXPECT_EQ(log[0], "    h1 k1 l1 :   1.00  2.00  3.00            h2 k2 l2 :   2.00  1.00 -3.00");
  EXPECT_EQ(log[3], "  my_absorb_new.ins has been created.");
  EXPECT_EQ(vxtest::ReadLines("my_absorb_new.ins"),
            (Lines{"# The unit cell upon which faces are based:",
                   "# CELL     6.0000    5.0000    7.0000   90.0000   95.0000   90.0000",
                   "FACE      2     1    -3    0.1000", "FACE      0    -1    -2    0.2500"}));
  // The faces file read back holds the new indices (its cell lines are comments); a fractional index is cut.
  const std::vector<std::string> back = vxtest::ReadLines("my_absorb_new.ins");
  Capture(6, [&] { TF::read_faces_file(back); });
  ASSERT_EQ(TF::crystal_faces.size(), 2u);
  EXPECT_EQ(TF::crystal_faces[0].hkl, (std::array<int, 3>{2, 1, -3}));
  Tabrix_Test_Access::cell_record.cell_known = false;
  Tabrix_Matrix_Requests::Test_Writes::matrix_requests.transformation.m = {{{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.5f}}};
  Tabrix_Output_Requests::Test_Writes::output_requests.FACES_input_name = "faces";
  TF::crystal_faces = {{{0, 0, 3}, 0.1f}};
  Capture(6, [] { Tabrix_Face_Transformation::transf_faces(); });
  EXPECT_EQ(vxtest::ReadLines("absorb_new.ins"), (Lines{"FACE      0     0     1    0.1000"}));
  EXPECT_EQ(Tabrix_Face_Transformation::new_faces_file_name("data/faces.def"), "data/faces_new.def");
}

}  // namespace
