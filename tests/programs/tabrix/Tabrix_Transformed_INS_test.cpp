// The SHELX files after MATR: the further lines kept from the file, the operators in the new axes (the a<->b and
// a<->c cases), the golden PLINTHOR_transf.ins and PLINTHOR_new.ins of a P 21/c structure with a and c
// swapped, the new lattice code of a centred cell, and a structure left as it was.
#include "cif_writers/Tabrix_Transformed_INS.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/keywords/Tabrix_Matrix_Keyword.hpp"
#include "keywords/Tabrix_Matrix_Requests.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "symmetry/Tabrix_Atom_Coordinates.hpp"
#include "symmetry/Tabrix_Matrix_Transformations.hpp"
#include "tabrix_writer_support.hpp"

namespace {

namespace TI = Tabrix_Transformed_INS;
namespace SO = Tabrix_Symmetry_Operators;
using vxtest::Lines;

// The tests fill the SHELX record, the operators and the matrix by hand, run MATR, and then
// compare the files and the listing of the writers. Matrix, new cell and transformed coordinates
// are process-wide, so Reset clears them on top of what the base class clears; a leftover matrix
// would otherwise act on the next structure.
class TabrixTransformedINS : public tabrix_test::WriterTest {
 protected:
  TabrixTransformedINS() : WriterTest("tabrix_transformed_ins_") {}
  void Reset() override {
    WriterTest::Reset();
    Tabrix_Matrix_Requests::reset_matrix_requests();
    Tabrix_Atom_Coordinates::Test_Writes::transformed_coordinates.clear();
    Tabrix_Matrix_Transformations::Test_Writes::new_cell = {};
    Tabrix_Matrix_Transformations::Test_Writes::new_cell_esd = {};
  }
  // Adds one operator by its texts alone; its rotation and translation keep their default values.
  static void Operator(const std::string& x, const std::string& y, const std::string& z) {
    Tabrix_Crystal_Data::Symmetry_Operator op;
    op.text = {x, y, z};
    op.as_text = true;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.symmetry_operators.push_back(op);
  }
  // The P 21/c structure as the SHELX reader leaves it, then MATR with the matrix given by rows.
  void ReadAndTransform(const Tabrix_Reference_Tables::Matrix3& m) {
    // The order matters: structure, record, further lines, operator and matrix must all be in
    // place before the MATR keyword runs on the last line, since it works on this shared state.
    P21c();
    Tabrix_Input_Files::SHELX_Record& r = Tabrix_Input_Files::Test_Writes::shelx_record;
    r.latt = 1;
    r.symm_count = 1;
    r.sfac_count = 4;
    r.sfac_symbol = {"CU", "S", "O", "C"};
    r.unit = {2.f, 4.f, 8.f, 4.f};
    r.fvar_count = 2;
    r.fvar = {0.5f, 0.25f};
    // ASSERT_TRUE leaves a function by a plain return, so this helper has to return void.
    ASSERT_TRUE(TI::read_INS_SHELX_lines(std::string(VX_TEST_DATA_DIR) + "/tabrix/readers/p21c_lines.ins"));
    Operator("-x", "y+1/2", "-z+1/2");
    Tabrix_Matrix_Requests::Test_Writes::matrix_requests.transformation.m = m;
    Capture(6, [] { Tabrix_Matrix_Keyword::run_matrix_keyword(false); });
  }
};

// The rows are the new axes in terms of the old ones: the first row makes the new a the old c.
// This matrix and the next are their own inverse and their own transpose, so the expected
// operators can be worked out by exchanging letters.
constexpr Tabrix_Reference_Tables::Matrix3 Swap_a_c{{{0.f, 0.f, 1.f}, {0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}}};
constexpr Tabrix_Reference_Tables::Matrix3 Swap_a_b{{{0.f, 1.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 0.f, 1.f}}};

TEST_F(TabrixTransformedINS, TheFurtherLinesOfTheFileAreKeptInUpperCase) {
  ASSERT_TRUE(TI::read_INS_SHELX_lines(std::string(VX_TEST_DATA_DIR) + "/tabrix/readers/p21c_lines.ins"));
  const Tabrix_Input_Files::SHELX_Record& r = Tabrix_Input_Files::Test_Writes::shelx_record;
  ASSERT_EQ(r.line_count, 3);
  EXPECT_EQ(r.lines[0].substr(0, 4), "ZERR");
  EXPECT_EQ(r.lines[1], "L.S. 4");
  EXPECT_EQ(r.lines[2], "PLAN 20");
  // A file that cannot be opened answers false and leaves the three lines already kept.
  EXPECT_FALSE(TI::read_INS_SHELX_lines("no_such_file.ins"));
  EXPECT_EQ(r.line_count, 3);
}

TEST_F(TabrixTransformedINS, LongLinesBinaryBytesAndTooManyLinesStopAtTheRecordsSize) {
  {
    std::ofstream f("broken.ins", std::ios::binary);
    // The blank before abc ends the hexadecimal escape; without it a, b and c would be read as
    // further hex digits. Binary mode writes the bytes as they stand.
    f << "TITL x\n" << std::string(300, 'q') << "\n" << std::string("\x01\xff\xef abc\n");
    for (int i = 0; i < 150; ++i) f << "REM " << i << "\n";
  }
  ASSERT_TRUE(TI::read_INS_SHELX_lines("broken.ins"));
  const Tabrix_Input_Files::SHELX_Record& r = Tabrix_Input_Files::Test_Writes::shelx_record;
  EXPECT_EQ(r.line_count, 100);  // no FVAR: every line up to the record's 100
  EXPECT_EQ(r.lines[0], std::string(80, 'Q'));
  // The three raw bytes are passed over; only the readable rest is checked for its capitals.
  EXPECT_EQ(r.lines[1].substr(3), " ABC");
  // TITL is not kept, so the long line is entry 0, the line of raw bytes entry 1 and \"REM 0\"
  // entry 2. Entry 99 is therefore \"REM 97\", and the remaining lines are dropped.
  EXPECT_EQ(r.lines[99], "REM 97");
}

TEST_F(TabrixTransformedINS, OperatorsInTheNewAxes) {
  struct Case {
    Tabrix_Reference_Tables::Matrix3 m;
    SO::Components op;
    std::string expected;
  };
  // An operator moves in two steps: its components change places, and so do the letters in them.
  // For a and c swapped, the old third component -z+1/2 becomes the first and reads -x+1/2, while
  // the old first, -x, becomes the last and reads -z.
  for (const Case& c : {Case{Swap_a_c, {"-x", "y+1/2", "-z+1/2"}, "-x+1/2,y+1/2,-z"},
                        Case{Swap_a_b, {"-y", "x-y", "z"}, "-x+y,-x,z"},
                        Case{Swap_a_b, {"x+1/2", "y", "-z"}, "x,y+1/2,-z"}}) {
    Tabrix_Matrix_Requests::Test_Writes::matrix_requests.transformation.m = c.m;
    // Repeated for each case, because the matrix was changed just before.
    Capture(6, [] { Tabrix_Matrix_Transformations::get_matrice_inverse_transposee(); });
    SO::Components parts = c.op;
    SO::Rotation rot{}, new_rot{};
    SO::Translation t{}, new_t{};
    ASSERT_TRUE(SO::decode_op_components(parts, rot, t));
    TI::transform_operator(rot, t, new_rot, new_t);
    const SO::Components p = SO::get_symm_op_string(new_rot, new_t);
    std::string text;
    for (std::size_t k = 0; k < 3; ++k) {
      std::string s = vx::rt::trim(vx::rt::adjustl(p[k]));
      // The writer puts a sign before the first term too, \"+x\", while the expected texts start
      // without a plus. A zero component is an empty text, so emptiness is tested before front().
      if (!s.empty() && s.front() == '+') s.erase(0, 1);
      text.append(k == 0 ? "" : ",").append(s);
    }
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(TabrixTransformedINS, GoldenFilesOfP21cWithAAndCSwapped) {
  ReadAndTransform(Swap_a_c);
  // A copy, taken after MATR and before the writers, so that the last checks see only what the
  // writers changed.
  const Tabrix_Crystal_Data::Crystal_Data before = Tabrix_Crystal_Data::Test_Writes::crystal_data;
  const Lines transf = Capture(6, [] { TI::create_TRANSF_INS(); });
  EXPECT_EQ(transf, (Lines{"   ", "     >> The PLINTHOR_transf.ins file has been created.", "   "}));
  EXPECT_EQ(vxtest::ReadLines("PLINTHOR_transf.ins"), vxtest::ReadLines(Golden("PLINTHOR_transf.ins").string()));
  const Lines screen = Capture(6, [] { TI::create_NEW_ins(); });
  // Swapping a and c turns the glide along c into one along a, so P 1 21/c 1 is announced as P 1
  // 21/a 1. The listing shows the operator twice, first by components and then as one text.
  EXPECT_EQ(screen, (Lines{"    LATT:  1 (centric )", "    SYMM#  1 : -x+1/2,  y+1/2,  -z", "    1  -x+1/2,y+1/2,-z",
                           "   ", "    > New Space group: P 1 21/a 1", "   ", "    PLINTHOR_new.INS file has been created",
                           "   "}));
  EXPECT_EQ(vxtest::ReadLines("PLINTHOR_new.ins"), vxtest::ReadLines(Golden("PLINTHOR_new.ins").string()));
  // cctbx's SHELX reader finds the group announced in the cards of the golden file (tools/tabrix/check_shelx.py).
  EXPECT_EQ(tabrix_test::count_containing(vxtest::ReadLines(Golden("shelx_cctbx_reference.txt").string()),
                                          "group P 1 21/a 1 | order 4"),
            1);
  // The writers leave the operators and the group as the file gave them.
  EXPECT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.symmetry_operators[0].text, before.symmetry_operators[0].text);
  EXPECT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.current_space_group_symbol, "P 1 21/c 1");
}

TEST_F(TabrixTransformedINS, ACentredCellTakesTheLatticeCodeOfItsNewAxes) {
  ReadAndTransform(Swap_a_c);
  // This must follow ReadAndTransform, which sets the code to 1. The C centring (1/2, 1/2, 0)
  // becomes (0, 1/2, 1/2) when a and c change places; that is A centring, SHELX code 5.
  Tabrix_Input_Files::Test_Writes::shelx_record.latt = 7;  // C-centred: with a and c swapped it is A-centred
  Tabrix_Input_Files::Test_Writes::shelx_record.lattice_text = "C-centred";
  Capture(6, [] { TI::create_NEW_ins(); });
  EXPECT_EQ(vxtest::ReadLines("PLINTHOR_new.ins").at(3), "LATT    5");
}

TEST_F(TabrixTransformedINS, AfterMatrOnlyForASHELXFileAndAMatrixThatKeepsTheVolume) {
  ReadAndTransform(Swap_a_c);
  Capture(6, [] { TI::write_after_matrix("NEW"); });
  EXPECT_FALSE(std::filesystem::exists("PLINTHOR_new.ins"));  // no SHELX file was read
  Tabrix_Input_Files::note_structure_file(std::string(VX_TEST_DATA_DIR) + "/tabrix/readers/p21c_lines.ins", "INS");
  // The count is set back to none, yet the file has to match the golden one that the direct call
  // wrote with three lines kept.
  Tabrix_Input_Files::Test_Writes::shelx_record.line_count = 0;
  Capture(6, [] { TI::write_after_matrix("TRANSF"); });
  EXPECT_EQ(vxtest::ReadLines("PLINTHOR_transf.ins"), vxtest::ReadLines(Golden("PLINTHOR_transf.ins").string()));
  // The determinant is 2, so the new cell has twice the volume. MATR runs again first, so that the
  // new cell belongs to this matrix when the writer is asked.
  Tabrix_Matrix_Requests::Test_Writes::matrix_requests.transformation.m = {{{2.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}}};
  Capture(6, [] { Tabrix_Matrix_Keyword::run_matrix_keyword(false); });
  Capture(6, [] { TI::write_after_matrix("NEW"); });
  EXPECT_FALSE(std::filesystem::exists("PLINTHOR_new.ins"));  // the doubled cell is no setting of the same lattice
}

}  // namespace
