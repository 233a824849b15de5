// The structural report's tables from the archive loops: symmetry codes and legends, atom, ADP and geometry
// tables in the three kinds, other writers' column orders, data blocks, large and damaged archives, the picture.
#include "report/Tabrix_Report_Tables.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "report/Tabrix_Report_Driver.hpp"
#include "report/Tabrix_Report_Picture.hpp"
#include "report/Tabrix_Report_Symmetry_Codes.hpp"
#include "rt/system.hpp"
#include "shell/Tabrix_CIF_Archive_Fields.hpp"
#include "shell/Tabrix_Settings.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"
#include "tabrix_text_support.hpp"

namespace {

namespace RD = Tabrix_Report_Driver;
namespace RT = Tabrix_Report_Tables;
namespace SC = Tabrix_Report_Symmetry_Codes;
namespace fs = std::filesystem;
using RD::Kind;
using vxtest::Lines;

const std::string Ten(10, ' ');

class TabrixReportTables : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixReportTables() : ClearedFolderListingTest("tabrix_report_tables_") {}
  void Reset() override {
    tabrix_test::reset_structure();
    RD::report_options = {};
    RD::report_texts = {};
    RD::archive_CIF_name.clear();
    Tabrix_CIF_Archive_Fields::CIF_archive_fields = {};
    RT::tables_read_error = false;
  }
  static void Write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
  // The tables of the archive into every kind; what they say on the screen.
  Lines Tables(const std::string& archive, bool geometry = true) {
    RD::archive_CIF_name = archive;
    RD::report_options.HTML_report = RD::report_options.TXT_report = RD::report_options.LATEX_report = true;
    return Capture(6, [&] {
      RT::write_atom_tables();
      if (geometry) RT::write_geometry_tables();
    });
  }
  static bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static const Lines& Html() { return RD::report_texts.HTML; }
  static const Lines& Txt() { return RD::report_texts.TXT; }
  static const Lines& Latex() { return RD::report_texts.LATEX; }
};

// ---- symmetry codes ----

TEST(TabrixReportSymmetryCodes, CodesAreReadNumberedAndMarked) {
  struct Case {
    std::string code;
    bool known;
    int op;
    std::array<int, 3> t;
  };
  for (const Case& c : {Case{"2_655", true, 2, {1, 0, 0}}, Case{"3", true, 3, {0, 0, 0}},
                        Case{"  4_465", true, 4, {-1, 1, 0}}, Case{"1_555", true, 1, {0, 0, 0}},
                        Case{".", true, 1, {0, 0, 0}}, Case{"12_559", true, 12, {0, 0, 4}},
                        Case{"x_655", false, 0, {0, 0, 0}}, Case{"2_6a5", false, 0, {0, 0, 0}},
                        Case{"2_65", false, 0, {0, 0, 0}}, Case{"abc", false, 0, {0, 0, 0}}}) {
    int op = -7;
    std::array<int, 3> t{9, 9, 9};
    EXPECT_EQ(SC::decode_symm_code(c.code, op, t), c.known) << c.code;
    EXPECT_EQ(op, c.op) << c.code;
    EXPECT_EQ(t, c.t) << c.code;
  }
  EXPECT_EQ(SC::get_symm_code_mark(7), "_#7");
  EXPECT_EQ(SC::get_symm_code_mark(12), "_#12");
  EXPECT_EQ(SC::get_symm_code_mark(500), "_#500");

  auto table = std::make_unique<SC::Symm_Code_Table>();
  Lines marks;
  for (const char* c : {"2_655", "3", "2_655", "2_565", "1_555"}) marks.push_back(SC::add_symm_code(*table, c));
  EXPECT_EQ(marks, (Lines{"_#1", "_#2", "_#1", "_#3", "_#4"}));
  EXPECT_EQ(SC::largest_number(*table), 4);
  EXPECT_EQ(table->count, 5);
}

TEST(TabrixReportSymmetryCodes, TheLegendListsEachNumberOnceInItsColumns) {
  auto table = std::make_unique<SC::Symm_Code_Table>();
  for (const char* c : {"2_655", "3", "2_655", "2_565"}) SC::add_symm_code(*table, c);
  const std::vector<std::string> ops = {"x, y, z", "-x+1/2, y+1/2, -z+1/2", "-x, -y, -z", "x&y<z"};
  const std::string op2 = "-x+1/2, y+1/2, -z+1/2   ";
  EXPECT_EQ(SC::symm_code_legend(*table, 3, ops, Kind::TXT),
            (Lines{Ten + " #1   " + op2 + "  T = [ 1,  0,  0]", Ten + " #2   -x, -y, -z                T = [ 0,  0,  0]",
                   Ten + " #3   " + op2 + "  T = [ 0,  1,  0]"}));
  EXPECT_EQ(SC::symm_code_legend(*table, 1, ops, Kind::LATEX),
            (Lines{"\\begin{verbatim}", "      #1   " + op2 + "  T = [ 1,  0,  0]", "\\end{verbatim}"}));
  EXPECT_TRUE(SC::symm_code_legend(*table, 0, ops, Kind::HTML).empty());
  // The operator text starts in column 17 (12 in LaTeX) up to number 99, one later from 100 on.
  auto many = std::make_unique<SC::Symm_Code_Table>();
  std::vector<std::string> hundred;
  for (int i = 1; i <= 100; ++i) {
    SC::add_symm_code(*many, std::to_string(i) + "_555");
    hundred.push_back("op" + std::to_string(i));
  }
  const Lines text = SC::symm_code_legend(*many, SC::largest_number(*many), hundred, Kind::TXT);
  ASSERT_EQ(text.size(), 100u);
  EXPECT_EQ(text[98].find("op99"), 16u);
  EXPECT_EQ(text[99].find("op100"), 17u);
  EXPECT_EQ(SC::symm_code_legend(*many, 100, hundred, Kind::LATEX)[100].find("op100"), 12u);
  // HTML escapes the operator texts it is given.
  auto one = std::make_unique<SC::Symm_Code_Table>();
  SC::add_symm_code(*one, "4");
  EXPECT_EQ(SC::symm_code_legend(*one, 1, ops, Kind::HTML)[0], Ten + " #1   x&amp;y&lt;z" + std::string(19, ' ') + "  T = [ 0,  0,  0]");
}

TEST_F(TabrixReportTables, CodesBeyondTheListOrTheOperatorsAreWrittenAsReadWithOneWarning) {
  auto table = std::make_unique<SC::Symm_Code_Table>();
  Lines said = Capture(6, [&] {
    for (int i = 0; i < SC::Max_Code_Entries; ++i) EXPECT_EQ(SC::add_symm_code(*table, "2_655"), "_#1");
    EXPECT_EQ(SC::add_symm_code(*table, "3_565"), "_3_565");
    EXPECT_EQ(SC::add_symm_code(*table, "2_655"), "_2_655");
  });
  EXPECT_EQ(tabrix_test::count_containing(said, "symmetry codes in one table"), 1);
  // Operator 9 of a list of two, and a code of no known form: each as read, one warning for the table.
  auto table2 = std::make_unique<SC::Symm_Code_Table>();
  SC::add_symm_code(*table2, "9_655");
  SC::add_symm_code(*table2, "x_y");
  Lines legend;
  said = Capture(6, [&] { legend = SC::symm_code_legend(*table2, 2, {"x, y, z", "-x, -y, -z"}, Kind::TXT); });
  EXPECT_EQ(legend, (Lines{Ten + " #1   9_655                     T = [ 1,  0,  0]",
                           Ten + " #2   x_y                       T = [ 0,  0,  0]"}));
  EXPECT_EQ(tabrix_test::count_containing(said, "names no operator"), 1);
  EXPECT_EQ(SC::verbatim_safe("a\\end{verbatim}b"), "a\\end {verbatim}b");
}

// ---- atom and ADP tables ----

TEST_F(TabrixReportTables, TheArchiveTablesMatchTheirGoldenText) {
  const std::string abc = std::string(VX_TEST_DATA_DIR) + "/tabrix/archive_parts/abc12.cif";
  // The archive has no operator loop of its own: the legend takes the operators the archive values gave.
  auto& f = Tabrix_CIF_Archive_Fields::CIF_archive_fields;
  f.block_name = "abc12";
  f.operator_store[0] = "x, y, z";
  f.operator_store[1] = "-x, y+1/2, -z+1/2";
  f.operator_store[2] = "-x, -y, -z";
  f.operator_store[3] = "x, -y-1/2, z-1/2";
  f.operator_store[4] = "";
  Tables(abc);
  vxtest::ExpectSameLines(Txt(), vxtest::Fixture("tabrix/report_tables", "abc12_tables.txt"), "text");
  vxtest::ExpectSameLines(Html(), vxtest::Fixture("tabrix/report_tables", "abc12_tables.html"), "html");
  vxtest::ExpectSameLines(Latex(), vxtest::Fixture("tabrix/report_tables", "abc12_tables.ltx"), "latex");
  EXPECT_FALSE(RT::tables_read_error);
}

}  // namespace
