// The archive-CIF values of the structural report: item forms, text fields, the operator loop, block names, marks
// and the run-long record.
#include "report/Tabrix_Report_Values.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace {

namespace RV = Tabrix_Report_Values;
using Tabrix_CIF_Archive_Fields::CIF_archive_fields;
using vxtest::Lines;

class TabrixReportValues : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixReportValues() : ClearedFolderListingTest("tabrix_report_values_") {}
  void Reset() override {
    tabrix_test::reset_structure();
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
  }
  static void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
};

TEST_F(TabrixReportValues, ItemsAreTakenInEveryFormTheArchiveWritesThem) {
  Write("a.cif",
        "#  CIF produced by WinGX routine CIF_UPDATE\n"
        "DATA_not_a_block\n"
        "data_abc12_a_block_name_of_forty_characters\n"
        "_Cell_Length_A   10.1234(5)\n"
        "_cell_length_b\n"
        "  7.654(2)\n"
        "_chemical_formula_moiety\n"
        ";\n"
        "C12 H22 O11,\n"
        "  2(H2 O)\n"
        ";\n"
        "_diffrn_radiation_type 'Mo K\\a'\n"
        "_exptl_crystal_description \"plate\"\n"
        "_diffrn_radiation_source \"fine-focus tube\"\n"
        "_exptl_crystal_colour\n"
        "colourless\n"
        "_cell_length_c\n"
        "_cell_angle_beta 93.21(3)\n"
        "_space_group_symop_id\n"
        "_space_group_symop_operation_xyz\n"
        "1 'x, y, z'\n"
        "2 '-x, y+1/2, -z+1/2'\n"
        "loop_\n"
        "_platon_squeeze_void_nr 1\n"
        "_refine_ls_hydrogen_treatment mixed\n");
  ASSERT_TRUE(RV::get_CIF_parameter("a.cif"));
  const auto& f = CIF_archive_fields;
  EXPECT_TRUE(f.WinGX_archive);
  EXPECT_EQ(f.block_name, "abc12_a_block_name_of_forty_char");
  EXPECT_EQ(f.cell_length_a, "10.1234(5)");
  EXPECT_EQ(f.cell_length_b, "7.654(2)");
  EXPECT_EQ(f.chemical_formula_moiety, "C12 H22 O11, 2(H2 O)");
  EXPECT_EQ(f.radiation_type, "Mo K\\a");
  EXPECT_EQ(f.radiation_source, "\"fine-focus tube\"");
  EXPECT_EQ(f.crystal_colour, "");  // a colour is read from its own line only
  // A value-less item takes the next line whole, an item line included, whose own item is lost.
  EXPECT_EQ(f.cell_length_c, "_cell_angle_beta 93.21(3)");
  EXPECT_EQ(f.cell_angle_beta, "?");
  EXPECT_EQ(f.operator_store[0], "x, y, z");
  EXPECT_EQ(f.operator_store[1], "-x, y+1/2, -z+1/2");
  EXPECT_EQ(f.operator_store[2], "");  // "loop_" directly after the last operator is one more (empty) operator
  EXPECT_TRUE(f.squeeze_used);
  EXPECT_EQ(f.hydrogen_treatment, "mixed");

  // A second archive of the run: its items win, what it lacks keeps the first one's value; operators without an
  // identifier column are the whole line.
  Write("b.cif",
        "data_b\n"
        "_cell_length_a 5.0\n"
        "loop_\n"
        "_symmetry_equiv_pos_as_xyz\n"
        "'x, y, z'\n"
        "1 'x, y, z'\n"
        "\n"
        "_cell_volume 1234.5(3)\n");
  ASSERT_TRUE(RV::get_CIF_parameter("b.cif"));
  EXPECT_EQ(f.block_name, "b");
  EXPECT_EQ(f.cell_length_a, "5.0");
  EXPECT_EQ(f.cell_length_b, "7.654(2)");
  EXPECT_EQ(f.cell_volume, "1234.5(3)");
  EXPECT_EQ(f.operator_store[0], "x, y, z");
  EXPECT_EQ(f.operator_store[1], "1 'x, y, z'");
  EXPECT_FALSE(f.squeeze_used);
  EXPECT_TRUE(f.WinGX_archive);
}

TEST_F(TabrixReportValues, BrokenAndMissingArchivesAreSaid) {
  Lines said = Capture(6, [] { EXPECT_FALSE(RV::get_CIF_parameter("missing.cif")); });
  EXPECT_TRUE(tabrix_test::said(said, ">>> missing.cif does not exist !"));

  // A text field that never closes ends the reading there; what was read stays.
  Write("cut.cif", "_cell_length_a 4.1\n_chemical_formula_moiety\n;\nNa Cl\n");
  said = Capture(6, [] { EXPECT_TRUE(RV::get_CIF_parameter("cut.cif")); });
  EXPECT_TRUE(tabrix_test::said(said, "!! Error reading archive.CIF file !!"));
  EXPECT_EQ(CIF_archive_fields.cell_length_a, "4.1");
  EXPECT_EQ(CIF_archive_fields.chemical_formula_moiety, "Na Cl");

  // A line of 256 characters without a blank is no item line.
  Write("long.cif", std::string(300, 'x') + "\n_cell_length_b 9\n");
  said = Capture(6, [] { EXPECT_TRUE(RV::get_CIF_parameter("long.cif")); });
  EXPECT_TRUE(tabrix_test::said(said, "!! Error reading archive.CIF file !!"));
  EXPECT_EQ(CIF_archive_fields.cell_length_b, "?");

  // The 192 first operators are kept; more are read and dropped.
  std::string many = "_symmetry_equiv_pos_as_xyz\n";
  for (int i = 1; i <= 200; ++i) many += "'x+" + std::to_string(i) + ", y, z'\n";
  Write("many.cif", many + "_cell_length_b 9\n");
  ASSERT_TRUE(RV::get_CIF_parameter("many.cif"));
  EXPECT_EQ(CIF_archive_fields.operator_store[191], "x+192, y, z");
  EXPECT_EQ(CIF_archive_fields.cell_length_b, "9");
}

}  // namespace
