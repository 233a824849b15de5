// The structural report's tables from the archive loops: symmetry codes and legends, atom, ADP and geometry
// tables in the three kinds, other writers' column orders, data blocks, large and damaged archives, the picture.
#include "report/Tabrix_Report_Tables.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "report/Tabrix_Report_Driver.hpp"
#include "report/Tabrix_Report_Picture.hpp"
#include "report/Tabrix_Report_Symmetry_Codes.hpp"
#include "rt/system.hpp"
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

// The left margin of the text rows and legend lines, used to spell out expected lines.
const std::string Ten(10, ' ');

class TabrixReportTables : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixReportTables() : ClearedFolderListingTest("tabrix_report_tables_") {}
  void Reset() override {
    tabrix_test::reset_structure();
    Tabrix_Report_Requests::Test_Writes::report_options = {};
    Tabrix_Report_Driver::Test_Writes::report_texts = {};
    Tabrix_Report_Requests::Test_Writes::archive_CIF_name.clear();
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    // The error flag keeps its value between tests, so a damaged archive in one test would make a
    // later check for false fail.
    Tabrix_Report_Tables::Test_Writes::tables_read_error = false;
  }
  // Binary mode writes the bytes exactly as given, which the cut and badly quoted archives need.
  static void Write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
  // The tables of the archive into every kind; what they say on the screen.
  Lines Tables(const std::string& archive, bool geometry = true) {
    // The texts are not emptied here: a second call in the same test adds its tables to those of
    // the first unless the test clears report_texts in between.
    Tabrix_Report_Requests::Test_Writes::archive_CIF_name = archive;
    Tabrix_Report_Requests::Test_Writes::report_options.HTML_report = true;
    Tabrix_Report_Requests::Test_Writes::report_options.TXT_report = true;
    Tabrix_Report_Requests::Test_Writes::report_options.LATEX_report = true;
    return Capture(6, [&] {
      RT::write_atom_tables();
      if (geometry) RT::write_geometry_tables();
    });
  }
  // Compares whole lines, trailing blanks included; for a part of a line the tests use
  // count_containing.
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
  // The number before "_" is the operator; each of the three digits after it is a cell shift plus
  // 5. "4_465" is thus operator 4 shifted by 4-5 = -1, 6-5 = 1 and 5-5 = 0. Without the digits the
  // shift is zero, and "." stands for operator 1. Exactly three digits are needed, so "2_65" and
  // "2_6a5" are not known.
  for (const Case& c : {Case{"2_655", true, 2, {1, 0, 0}}, Case{"3", true, 3, {0, 0, 0}},
                        Case{"  4_465", true, 4, {-1, 1, 0}}, Case{"1_555", true, 1, {0, 0, 0}},
                        Case{".", true, 1, {0, 0, 0}}, Case{"12_559", true, 12, {0, 0, 4}},
                        Case{"x_655", false, 0, {0, 0, 0}}, Case{"2_6a5", false, 0, {0, 0, 0}},
                        Case{"2_65", false, 0, {0, 0, 0}}, Case{"abc", false, 0, {0, 0, 0}}}) {
    // Start values that no row expects, so an output left unset is noticed. A code that is not
    // known must set them too, to operator 0 and no shift.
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
  // A code seen before gets its first number back: the second "2_655" is again #1, and "2_565",
  // with the same operator but another shift, is a new #3.
  for (const char* c : {"2_655", "3", "2_655", "2_565", "1_555"}) marks.push_back(SC::add_symm_code(*table, c));
  EXPECT_EQ(marks, (Lines{"_#1", "_#2", "_#1", "_#3", "_#4"}));
  EXPECT_EQ(SC::largest_number(*table), 4);
  // The count covers the repeated code as well, five entries for four numbers, so repeats also use
  // up room in the table.
  EXPECT_EQ(table->count, 5);
}

TEST(TabrixReportSymmetryCodes, TheLegendListsEachNumberOnceInItsColumns) {
  auto table = std::make_unique<SC::Symm_Code_Table>();
  for (const char* c : {"2_655", "3", "2_655", "2_565"}) SC::add_symm_code(*table, c);
  const std::vector<std::string> ops = {"x, y, z", "-x+1/2, y+1/2, -z+1/2", "-x, -y, -z", "x&y<z"};
  // The 21 characters of this operator are padded to 24, which puts the "T =" of all legend lines
  // in one column.
  const std::string op2 = "-x+1/2, y+1/2, -z+1/2   ";
  // Four codes were added but three lines come out, one for each number. #1 and #3 name the same
  // operator and differ in their shift alone.
  EXPECT_EQ(SC::symm_code_legend(*table, 3, ops, Kind::TXT),
            (Lines{Ten + " #1   " + op2 + "  T = [ 1,  0,  0]", Ten + " #2   -x, -y, -z                T = [ 0,  0,  0]",
                   Ten + " #3   " + op2 + "  T = [ 0,  1,  0]"}));
  // The LaTeX legend brings its own verbatim frame and a narrower margin. Asked for numbers up to
  // 1, it stops after the first although the table holds three.
  EXPECT_EQ(SC::symm_code_legend(*table, 1, ops, Kind::LATEX),
            (Lines{"\\begin{verbatim}", "      #1   " + op2 + "  T = [ 1,  0,  0]", "\\end{verbatim}"}));
  // Without codes nothing at all comes back, so no empty frame can appear.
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
  // find counts from 0, so 16 here is column 17. Entry 98 is number 99 because the legend starts
  // with #1.
  EXPECT_EQ(text[98].find("op99"), 16u);
  EXPECT_EQ(text[99].find("op100"), 17u);
  // In LaTeX the opening verbatim line takes entry 0, so number 100 is entry 100 here and not 99.
  EXPECT_EQ(SC::symm_code_legend(*many, 100, hundred, Kind::LATEX)[100].find("op100"), 12u);
  // HTML escapes the operator texts it is given.
  auto one = std::make_unique<SC::Symm_Code_Table>();
  SC::add_symm_code(*one, "4");
  // The padding is counted on the text before escaping: "x&y<z" has 5 characters and gets 19
  // blanks to make 24. Counted on the longer escaped form, the column would shift in the browser.
  EXPECT_EQ(SC::symm_code_legend(*one, 1, ops, Kind::HTML)[0], Ten + " #1   x&amp;y&lt;z" + std::string(19, ' ') + "  T = [ 0,  0,  0]");
}

TEST_F(TabrixReportTables, CodesBeyondTheListOrTheOperatorsAreWrittenAsReadWithOneWarning) {
  auto table = std::make_unique<SC::Symm_Code_Table>();
  Lines said = Capture(6, [&] {
    // One code repeated fills the table, since each call takes an entry even when the number is an
    // old one.
    for (int i = 0; i < SC::Max_Code_Entries; ++i) EXPECT_EQ(SC::add_symm_code(*table, "2_655"), "_#1");
    // With the table full, a code is returned as read behind a "_", without the "#" of a number.
    // That holds even for "2_655", which had number 1 before. Two codes are turned away, yet the
    // warning comes once.
    EXPECT_EQ(SC::add_symm_code(*table, "3_565"), "_3_565");
    EXPECT_EQ(SC::add_symm_code(*table, "2_655"), "_2_655");
  });
  EXPECT_EQ(tabrix_test::count_containing(said, "symmetry codes in one table"), 1);
  // Operator 9 of a list of two, and a code of no known form: each as read, one warning for the table.
  auto table2 = std::make_unique<SC::Symm_Code_Table>();
  // "9_655" can be decoded but names an operator beyond the two given, so its shift [1, 0, 0] is
  // still shown. "x_y" cannot be decoded and gets zeros.
  SC::add_symm_code(*table2, "9_655");
  SC::add_symm_code(*table2, "x_y");
  Lines legend;
  said = Capture(6, [&] { legend = SC::symm_code_legend(*table2, 2, {"x, y, z", "-x, -y, -z"}, Kind::TXT); });
  EXPECT_EQ(legend, (Lines{Ten + " #1   9_655                     T = [ 1,  0,  0]",
                           Ten + " #2   x_y                       T = [ 0,  0,  0]"}));
  EXPECT_EQ(tabrix_test::count_containing(said, "names no operator"), 1);
  // LaTeX ends a verbatim block at the first exact "\end{verbatim}", wherever it stands. The added
  // blank breaks that text, so a label holding it cannot close the table early.
  EXPECT_EQ(SC::verbatim_safe("a\\end{verbatim}b"), "a\\end {verbatim}b");
}

// ---- atom and ADP tables ----

TEST_F(TabrixReportTables, TheArchiveTablesMatchTheirGoldenText) {
  const std::string abc = std::string(VX_TEST_DATA_DIR) + "/tabrix/archive_parts/abc12.cif";
  // The archive has no operator loop of its own: the legend takes the operators the archive values gave.
  auto& f = Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields;
  f.block_name = "abc12";
  f.operator_store[0] = "x, y, z";
  f.operator_store[1] = "-x, y+1/2, -z+1/2";
  f.operator_store[2] = "-x, -y, -z";
  f.operator_store[3] = "x, -y-1/2, z-1/2";
  f.operator_store[4] = "";
  Tables(abc);
  // The three files hold the complete expected output, so a change to a heading, a blank or a
  // column has to be made in them as well.
  vxtest::ExpectSameLines(Txt(), vxtest::Fixture("tabrix/report_tables", "abc12_tables.txt"), "text");
  vxtest::ExpectSameLines(Html(), vxtest::Fixture("tabrix/report_tables", "abc12_tables.html"), "html");
  vxtest::ExpectSameLines(Latex(), vxtest::Fixture("tabrix/report_tables", "abc12_tables.ltx"), "latex");
  EXPECT_FALSE(RT::tables_read_error);
}

TEST_F(TabrixReportTables, AtomRowsTakeTheirColumnsByItemNameInEveryBlock) {
  // The first block in the archive writer's order with its documented rows; the second from another writer: the
  // occupancy before the coordinates, no type column, item names in capitals.
  Write("a.cif",
        "data_first\n"
        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
        "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n"
        "_atom_site_site_symmetry_order\n_atom_site_calc_flag\n_atom_site_refinement_flags_posn\n"
        "_atom_site_refinement_flags_adp\n_atom_site_refinement_flags_occupancy\n"
        "C1 C 0.1234(2) 0.5678(3) 0.9012(4) 0.0213(5) Uani 1 1 d . . .\n"
        "O1 O 0.1 0.2 0.3 ? ? ? ? ? ? ? ?\n"
        "Label_of_fifteen O 0.5 0.5 0.5 0.02 Uiso 0.5 1 d . . .\n"
        "data_second\n"
        "loop_\n_ATOM_SITE_LABEL\n_atom_site_occupancy\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
        "_atom_site_U_iso_or_equiv\n"
        "N1 0.25 0.11 0.22 0.33 0.044(3)\n"
        "loop_\n_atom_site_aniso_label\n_atom_site_aniso_type_symbol\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
        "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
        "N1 N 0.011 0.022 0.033 0.012 0.013 0.023\n");
  // The archive has no geometry loops, and the counts below are meant for the atom tables alone.
  Tables("a.cif", false);
  const auto row = [](const std::vector<std::string>& v) {
    std::string r = Ten;
    // Each value is filled up to 15 columns, and the blanks at the end of the row are cut. A value
    // longer than 15 would make the unsigned difference wrap round, so expected values must be
    // shorter.
    for (const std::string& x : v) r.append(x).append(15 - x.size(), ' ');
    return r.substr(0, r.find_last_not_of(' ') + 1);
  };
  const Lines& t = Txt();
  // The table puts the occupancy before U, while the archive has U first: the fields are picked by
  // name and not by position.
  EXPECT_TRUE(Has(t, row({"C1", "0.1234(2)", "0.5678(3)", "0.9012(4)", "1", "0.0213(5)"})));
  EXPECT_TRUE(Has(t, row({"O1", "0.1", "0.2", "0.3", "?", "?"})));
  // The label is cut to 12 characters, which leaves at least three blanks before the next column.
  EXPECT_TRUE(Has(t, row({"Label_of_fif", "0.5", "0.5", "0.5", "0.5", "0.02"})));
  // The second block has its occupancy in second place and its label item in capitals, yet 0.25
  // still lands in the fifth column.
  EXPECT_TRUE(Has(t, row({"N1", "0.11", "0.22", "0.33", "0.25", "0.044(3)"})));
  // The anisotropic columns by name: U23 before U13 before U12 whatever the loop's order.
  EXPECT_TRUE(Has(t, row({"N1", "0.011", "0.022", "0.033", "0.023", "0.013", "0.012"})));
  // Each block's table names its own block, each with its column heading.
  EXPECT_TRUE(Has(t, "           parameters (\xC5^2) for first."));
  EXPECT_TRUE(Has(t, "           parameters (\xC5^2) for second."));
  // Only the second block has an anisotropic loop, so this table comes once while the atom table
  // comes twice.
  EXPECT_EQ(tabrix_test::count_containing(t, "Table 3."), 1);
  EXPECT_EQ(tabrix_test::count_containing(Html(), "Atom           x"), 2);
  // Two atom tables and one anisotropic table make three frames. The equal number of ends shows
  // that each is closed.
  EXPECT_EQ(tabrix_test::count_containing(Latex(), "\\begin{verbatim}"), 3);
  EXPECT_EQ(tabrix_test::count_containing(Latex(), "\\end{verbatim}"), 3);
}

TEST_F(TabrixReportTables, WithoutLoopsTheAtomTableKeepsItsFrameAndTheAnisotropicTableOnlyItsLatexPage) {
  Write("a.cif", "data_empty\n_cell_length_a 5.0\n");
  Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields.block_name = "empty";
  Tables("a.cif");
  // The complete list is compared, so an anisotropic or geometry heading left behind in HTML would
  // show as an extra line.
  EXPECT_EQ(Html(), (Lines{"<br>", "<p class='title_2'>",
                           "&nbsp;&nbsp;Atomic coordinates, site occupancy (%) and equivalent isotropic displacement "
                           " parameters (\xC5<sup>2</sup>). ",
                           "U(eq) is defined as one third of the trace of the orthogonalized U<sub>ij</sub> tensor.",
                           "</p>", "<pre style='font-size:14' class='color_grey1'>", "</pre>", "<br>"}));
  EXPECT_EQ(Txt().size(), 7u);
  EXPECT_EQ(Txt()[3], "           parameters (\xC5^2) for empty.");
  EXPECT_EQ(Lines(Latex().end() - 6, Latex().end()),
            (Lines{"\\end{verbatim}", "", "\\newpage", "\\noindent",
                   "\\SousTitre{Anisotropic displacement parameters (\\AA$^2$)}", ""}));
}

// A block with its operators and geometry loops; more rows as given.
std::string geometry_cif(const std::string& block, const std::string& bonds, const std::string& torsions,
                         const std::string& hbonds) {
  // Builds one data block with four operators, quoted because they contain blanks. An empty
  // argument leaves out its whole loop, header included. Rows need one value for each item named
  // in the header: 5 for a bond, 9 for a torsion, 8 for a hydrogen bond.
  std::string s = "data_" + block + "\nloop_\n_space_group_symop_id\n_space_group_symop_operation_xyz\n"
                  "1 'x, y, z'\n2 '-x+1/2, y+1/2, -z+1/2'\n3 '-x, -y, -z'\n4 'x-1/2, -y-1/2, z-1/2'\n";
  if (!bonds.empty()) {
    s += "loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n_geom_bond_distance\n"
         "_geom_bond_site_symmetry_2\n_geom_bond_publ_flag\n" + bonds;
  }
  if (!torsions.empty()) {
    s += "loop_\n_geom_torsion_atom_site_label_1\n_geom_torsion_atom_site_label_2\n_geom_torsion_atom_site_label_3\n"
         "_geom_torsion_atom_site_label_4\n_geom_torsion\n_geom_torsion_site_symmetry_1\n"
         "_geom_torsion_site_symmetry_2\n_geom_torsion_site_symmetry_3\n_geom_torsion_site_symmetry_4\n" + torsions;
  }
  if (!hbonds.empty()) {
    s += "loop_\n_geom_hbond_atom_site_label_D\n_geom_hbond_atom_site_label_H\n_geom_hbond_atom_site_label_A\n"
         "_geom_hbond_distance_DH\n_geom_hbond_distance_HA\n_geom_hbond_distance_DA\n_geom_hbond_angle_DHA\n"
         "_geom_hbond_site_symmetry_A\n" + hbonds;
  }
  return s;
}

TEST_F(TabrixReportTables, BondCodesAreNumberedPerTableAndExplainedInItsLegend) {
  Write("a.cif", geometry_cif("mine",
                              "C1 C2 1.523(3) . ?\nC1 O1 1.43(1) 2_655 ?\nC2 O2 1.2 3 ?\nC2 O1 1.44 2_655 ?\n"
                              "C3 <b>&x 1.5 2_565 ?\n",
                              "C1 C2 C3 O1 179.6(3) . . . 4_455\nC1 C2 C3 C4 175.0 . . . .\nC1 C2 C3 C5 -175.0 . . . .\n"
                              "C1 C2 C3 C6 4.5(3) . . . .\nC1 C2 C3 C7 ? . . . .\n",
                              "O1 H1 O2 0.82(3) 2.02(3) 2.820(3) 165(3) 2_565\n"));
  Tables("a.cif");
  const Lines& t = Txt();
  const auto at = [&](const std::string& line) { return std::find(t.begin(), t.end(), line) - t.begin(); };
  const auto bonds = at("  Table 4. Bond lengths [\xC5] for mine.");
  // If the heading is missing, the search gives the size of the text, and the slice below would
  // run past the end. The ASSERT stops the test before that.
  ASSERT_LT(bonds, static_cast<long>(t.size()));
  // Skips the heading and the line after it, then takes twelve lines: five rows, a blank, the
  // sentence, a blank, three legend lines and a blank. The codes 2_655, 3, 2_655, 2_565 become #1,
  // #2, #1, #3, and the "." of the first bond gets no mark.
  EXPECT_EQ(Lines(t.begin() + bonds + 2, t.begin() + bonds + 14),
            (Lines{Ten + "C1   - C2       = 1.523(3)", Ten + "C1   - O1_#1    = 1.43(1)", Ten + "C2   - O2_#2    = 1.2",
                   Ten + "C2   - O1_#1    = 1.44", Ten + "C3   - <b>&x_#3 = 1.5", "",
                   "   Symmetry transformations used to generate equivalent atoms:", "",
                   Ten + " #1   -x+1/2, y+1/2, -z+1/2     T = [ 1,  0,  0]",
                   Ten + " #2   -x, -y, -z                T = [ 0,  0,  0]",
                   Ten + " #3   -x+1/2, y+1/2, -z+1/2     T = [ 0,  1,  0]", ""}));
  // Torsions: the value before "(" against the limit of 170 in size; a value that is no number is kept.
  EXPECT_EQ(Lines(t.begin() + at("  Table 6. Torsion angles [deg] for mine.") + 2,
                  t.begin() + at("  Table 6. Torsion angles [deg] for mine.") + 4),
            (Lines{Ten + "C1       - C2       - C3       - C6       = 4.5(3)",
                   Ten + "C1       - C2       - C3       - C7       = ?"}));
  // The torsions 179.6(3), 175.0 and -175.0 all exceed 170 in size and are left out, so the sign
  // does not matter.
  EXPECT_EQ(tabrix_test::count_containing(t, "= 17"), 0);
  EXPECT_EQ(tabrix_test::count_containing(t, "= -17"), 0);
  // The hydrogen bonds number their own codes from 1.
  EXPECT_TRUE(Has(t, Ten + "O1   - H1  .... O2  _#1     0.82(3)     2.02(3)     2.820(3)    165(3)"));
  EXPECT_TRUE(Has(t, Ten + " #1   -x+1/2, y+1/2, -z+1/2     T = [ 0,  1,  0]"));
  // HTML: shading from ligne_2, values escaped, the legend closed by its own "</pre>".
  const Lines& h = Html();
  // The rows are padded with blanks to 70 characters, so the shaded band is equally wide in each:
  // 10 + 26 + 34 here and 10 + 25 + 35 in the next. The first row has ligne_2, the second ligne_1.
  EXPECT_TRUE(Has(h, "<span class=\"ligne_2\">" + Ten + "C1   - C2       = 1.523(3)" + std::string(34, ' ') + "</span>"));
  EXPECT_TRUE(Has(h, "<span class=\"ligne_1\">" + Ten + "C1   - O1_#1    = 1.43(1)" + std::string(35, ' ') + "</span>"));
  // The third atom label holds markup characters of its own. It must reach the page escaped, or
  // the browser would take its "<b>" for a tag and turn the rest bold.
  EXPECT_EQ(tabrix_test::count_containing(h, "&lt;b&gt;&amp;x_#3"), 1);
  EXPECT_EQ(tabrix_test::count_containing(h, "<b>"), 0);
  EXPECT_EQ(tabrix_test::count_containing(h, "</ul>"), 0);
  EXPECT_TRUE(Has(h, "</pre><br>"));
  EXPECT_TRUE(Has(Latex(), "\\end{verbatim} "));
  EXPECT_TRUE(Has(Latex(), "Symmetry transformations used to generate equivalent atoms:"));
}

TEST_F(TabrixReportTables, TablesWithoutCodesOrRowsLeaveNoLegendOrNoTrace) {
  // The bond has "." for its code and so needs no legend. Both torsions lie beyond 170 in size and
  // are dropped, and the code 2_655 of the second must go with them instead of leaving a legend
  // without a table.
  Write("a.cif", geometry_cif("b", "C1 C2 1.5 . ?\n", "C1 C2 C3 C4 178.0(9) . . . .\nC1 C2 C3 C5 -171 . . . 2_655\n", ""));
  Tables("a.cif");
  EXPECT_EQ(tabrix_test::count_containing(Txt(), "Symmetry transformations"), 0);
  EXPECT_EQ(tabrix_test::count_containing(Txt(), "Torsion"), 0);
  EXPECT_EQ(tabrix_test::count_containing(Html(), "Torsion"), 0);
  EXPECT_EQ(tabrix_test::count_containing(Latex(), "Torsion"), 0);
  EXPECT_EQ(tabrix_test::count_containing(Html(), "Hydrogen"), 0);
  // A larger limit of the settings keeps them.
  Tabrix_Test_Access::settings.CIF_torsion_limit = 179.f;
  // Tables adds to the texts, so the first run is removed before the second is counted. Under the
  // limit of 179 both 178.0 and 171 now pass.
  Tabrix_Report_Driver::Test_Writes::report_texts = {};
  Tables("a.cif");
  EXPECT_EQ(tabrix_test::count_containing(Txt(), "= 178.0(9)"), 1);
  EXPECT_EQ(tabrix_test::count_containing(Txt(), "= -171"), 1);
}

TEST_F(TabrixReportTables, EachBlockGetsItsOwnTableAndLegendFromItsOwnOperators) {
  std::string second = geometry_cif("second", "N1 N2 1.1 2_655 ?\n", "", "");
  // Gives operator 2 another meaning in the second block. The 23 characters are the old operator
  // with its two quotes. A legend made from the first block's operators would then show the wrong
  // text.
  second.replace(second.find("'-x+1/2, y+1/2, -z+1/2'"), 23, "'-x, y, -z'");
  Write("a.cif", geometry_cif("first", "C1 C2 1.5 3_655 ?\nC1 C3 1.6 2_655 ?\n", "", "") + second);
  Tables("a.cif");
  const Lines& t = Txt();
  EXPECT_EQ(tabrix_test::count_containing(t, "Table 4. Bond lengths"), 2);
  // Numbers go by first appearance in the table and not by operator: 3_655 comes first and is #1,
  // 2_655 is #2. In the second block 2_655 starts again at #1.
  EXPECT_TRUE(Has(t, Ten + "C1   - C2_#1    = 1.5"));
  EXPECT_TRUE(Has(t, Ten + "C1   - C3_#2    = 1.6"));
  EXPECT_TRUE(Has(t, Ten + "N1   - N2_#1    = 1.1"));
  EXPECT_TRUE(Has(t, Ten + " #1   -x, -y, -z                T = [ 1,  0,  0]"));
  EXPECT_TRUE(Has(t, Ten + " #1   -x, y, -z                 T = [ 1,  0,  0]"));
  EXPECT_EQ(tabrix_test::count_containing(Html(), "<span class=\"ligne_2\">"), 2);
}

TEST_F(TabrixReportTables, LargeDamagedAndBadlyQuotedArchivesGiveWhatWasRead) {
  // 200 atoms and 2,000 bonds, each bond with a code.
  std::string big = "data_big\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  for (int i = 1; i <= 200; ++i) big += "C" + std::to_string(i) + " 0.1 0.2 0.3\n";
  big += "loop_\n_geom_bond_atom_site_label_1\n_geom_bond_atom_site_label_2\n_geom_bond_distance\n"
         "_geom_bond_site_symmetry_2\n";
  // The remainder gives 700 different codes, starting with "2_555", spread over 2000 bonds.
  for (int i = 1; i <= 2000; ++i) big += "C1 C2 1.5 " + std::to_string(i % 700 + 1) + "_555\n";
  Write("big.cif", big);
  Lines said = Tables("big.cif");
  EXPECT_EQ(tabrix_test::count_containing(Txt(), "0.1            0.2"), 200);
  EXPECT_EQ(tabrix_test::count_containing(Txt(), "= 1.5"), 2000);
  // The first 500 codes are all different and fill the table, so the legend stops at 500 lines.
  // The later bonds keep their rows and show their code as read.
  EXPECT_EQ(tabrix_test::count_containing(Txt(), "  T = ["), 500);
  EXPECT_EQ(tabrix_test::count_containing(said, "symmetry codes in one table"), 1);
  // This archive has no operator loop, so none of the 500 legend codes finds an operator; the
  // warning still comes once for the table and not once for each code.
  EXPECT_EQ(tabrix_test::count_containing(said, "names no operator"), 1);
  EXPECT_FALSE(RT::tables_read_error);

  // Cut inside a loop, in the middle of a row: the rows read stand, the tables are closed.
  Write("cut.cif", geometry_cif("cut", "C1 C2 1.5 . ?\nC1 C3 1.6 2", "", ""));
  Tabrix_Report_Driver::Test_Writes::report_texts = {};
  said = Tables("cut.cif");
  // The last row breaks off before its fifth value, but label, distance and code had been read. It
  // is kept, and the code "2" is numbered as usual.
  EXPECT_TRUE(Has(Txt(), Ten + "C1   - C3_#1    = 1.6"));
  EXPECT_EQ(Html().back(), "</pre>");
  // An archive that ends in the middle of a row is not treated as a read error.
  EXPECT_FALSE(RT::tables_read_error);

  // A quote that never closes: the three lines once, the tables of what came before it.
  Write("quote.cif", geometry_cif("q", "C1 C2 1.5 . ?\n'C1 C3 1.6 . ?\nC1 C4 1.7 . ?\n", "", "") +
                         "loop_\n_geom_angle_atom_site_label_1\n_geom_angle_atom_site_label_2\n_geom_angle_atom_site_label_3\n"
                         "_geom_angle\nC1 C2 C3 109.5\n");
  Tabrix_Report_Driver::Test_Writes::report_texts = {};
  said = Tables("quote.cif");
  // The open quote swallows its own row, and reading stops there. The bond before it stays, while
  // the 1.7 bond and the angle loop after it never reach a table.
  EXPECT_TRUE(RT::tables_read_error);
  // The atom step and the geometry step both run over this archive, yet the message must come only
  // once.
  EXPECT_EQ(tabrix_test::count_containing(said, "!! Error reading archive.CIF file !!"), 1);
  EXPECT_TRUE(Has(Txt(), Ten + "C1   - C2       = 1.5"));
  EXPECT_EQ(tabrix_test::count_containing(Txt(), "= 1.7"), 0);
  EXPECT_EQ(tabrix_test::count_containing(Txt(), "Angles"), 0);
}

// ---- the structure picture ----

class TabrixReportPicture : public TabrixReportTables {
 protected:
  void SetUp() override {
    // The base class goes first: current_path() has to be the test's own folder by the time it is
    // put on PATH. Standing at the front, the script "convert" is found before an installed
    // program of that name.
    TabrixReportTables::SetUp();
    path_ = vx::rt::get_environment_variable("PATH");
    ::setenv("PATH", (fs::current_path().string() + ":" + path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", path_.c_str(), 1);
    // The base class comes last, after PATH is back, so the changed value does not reach the next
    // test.
    TabrixReportTables::TearDown();
  }
  // A converter that records its arguments and, when asked, makes its last argument.
  void Converter(bool makes_png) {
    std::ofstream s("convert");
    // The record goes to a relative name, so it lands in the folder from which the converter is
    // started.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > convert.args\n";
    // After the loop "last" holds the final argument, the output name, and an empty file is made
    // there. That will do where no program has to read the picture.
    if (makes_png) s << "for a in \"$@\"; do last=\"$a\"; done\n: > \"$last\"\n";
    s.close();
    fs::permissions("convert", fs::perms::owner_all);
  }
  std::string path_;
};

TEST_F(TabrixReportPicture, TheFirstPictureFoundIsShownAndConvertedForLatex) {
  auto& f = Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields;
  f.block_name = "mycompound";
  f.ambient_temperature = "150(2)";
  // The temperature loses its bracket and gets a "K": "150(2)" gives "150K". The list is in order
  // of preference, with the compound's own picture first and the fixed names after it.
  EXPECT_EQ(Tabrix_Report_Picture::picture_candidates("mycompound", "150(2)"),
            (Lines{"mycompound_150K_ortep.gif", "platon_ortep.gif", "ortep.gif", "platon_jobte.gif", "platon_Ite.gif"}));
  // A block name that carries a LaTeX escape is turned back into the plain file name, and an
  // unknown temperature stays as "?".
  EXPECT_EQ(Tabrix_Report_Picture::picture_candidates("a\\_b", "?")[0], "a_b_?K_ortep.gif");
  // A block name with a path in it gives no candidate at all, so a picture outside the folder
  // cannot be picked; the list then starts with the fixed names.
  EXPECT_EQ(Tabrix_Report_Picture::picture_candidates("../up", "150")[0], "platon_ortep.gif");
  const std::string forty(40, 'x');
  // A long block name is kept whole; cut short, it would not match the file on disk.
  EXPECT_EQ(Tabrix_Report_Picture::picture_candidates(forty, "293")[0], forty + "_293K_ortep.gif");

  // None there: each missing name said, nothing written.
  Tabrix_Report_Requests::Test_Writes::report_options.HTML_report = true;
  Tabrix_Report_Requests::Test_Writes::report_options.LATEX_report = true;
  Lines said = Capture(6, [] { Tabrix_Report_Picture::write_structure_picture(); });
  EXPECT_TRUE(tabrix_test::said(said, " >>> mycompound_150K_ortep.gif does not exist !"));
  EXPECT_TRUE(tabrix_test::said(said, " >>> platon_Ite.gif does not exist !"));
  // The heading has to be missing too, so it must not be written before a picture has been found.
  EXPECT_TRUE(Html().empty() && Latex().empty());

  // The second candidate: HTML shows it, LaTeX includes the PNG the converter made from it.
  Write("platon_ortep.gif", "GIF89a");
  Converter(true);
  said = Capture(6, [] { Tabrix_Report_Picture::write_structure_picture(); });
  EXPECT_TRUE(tabrix_test::said(said, " >>> mycompound_150K_ortep.gif does not exist !"));
  // The search stops at the first file present, so the names after it are neither tried nor
  // reported.
  EXPECT_FALSE(tabrix_test::said(said, " >>> ortep.gif does not exist !"));
  // The converter gets the GIF as its fifth argument and the PNG to be made, with the same stem,
  // as its last.
  EXPECT_EQ(vxtest::ReadLines("convert.args"),
            (Lines{"-bordercolor", "rgb(255,255,255)", "-border", "1", "platon_ortep.gif", "platon_ortep.png"}));
  EXPECT_EQ(Html(), (Lines{"", "<br>", "<p class='title_2'>&nbsp;&nbsp;Structure visualisation</p>",
                           "<center><img width=600 src=\"platon_ortep.gif\" alt=\"Structure visualisation\"></center>"}));
  // pdflatex can include a PNG but not a GIF, so LaTeX names the converted file while HTML links
  // to the GIF itself.
  EXPECT_EQ(Latex(), (Lines{"", "\\newpage", "\\SousTitre{Structure visualisation}", "", "\\begin{figure}[h]",
                            " \\centering", " \\includegraphics[width=350.pt]{platon_ortep.png}", "\\end{figure}"}));

  // A converter that makes nothing: no figure, one line; a block name LaTeX cannot read gets a plain PNG name.
  Tabrix_Report_Driver::Test_Writes::report_texts = {};
  f.block_name = "a%b";
  Write("a%b_150K_ortep.gif", "GIF89a");
  Converter(false);
  said = Capture(6, [] { Tabrix_Report_Picture::write_structure_picture(); });
  // "%" starts a comment in LaTeX, so a PNG named after this block would cut the include line
  // short. Only the made file gets the plain name; the converter's input and the HTML link keep
  // the real one.
  EXPECT_EQ(vxtest::ReadLines("convert.args").back(), "structure_picture.png");
  EXPECT_EQ(vxtest::ReadLines("convert.args")[4], "a%b_150K_ortep.gif");
  // Whether the PNG exists is checked after the conversion and before the section is written, so a
  // converter that fails leaves no heading and no figure pointing at a missing file.
  EXPECT_TRUE(Latex().empty());
  EXPECT_EQ(tabrix_test::count_containing(said, "structure_picture.png has not been made"), 1);
  EXPECT_EQ(Html().back(), "<center><img width=600 src=\"a%b_150K_ortep.gif\" alt=\"Structure visualisation\"></center>");

  // With the text report on there is no picture section at all, and nothing is looked for.
  Tabrix_Report_Driver::Test_Writes::report_texts = {};
  Tabrix_Report_Requests::Test_Writes::report_options.TXT_report = true;
  said = Capture(6, [] { Tabrix_Report_Picture::write_structure_picture(); });
  // HTML is still switched on here, so it is the text kind alone that suppresses the section.
  EXPECT_TRUE(said.empty() && Html().empty());
}

TEST_F(TabrixReportPicture, AWholeReportOfTheTablesPassesTidyAndCompiles) {
  const bool tidy = vx::rt::file_exists("/usr/bin/tidy"), latex = vx::rt::file_exists("/usr/bin/pdflatex");
  // One of the two tools is enough to run the test; each is then checked on its own further down.
  if (!tidy && !latex) GTEST_SKIP() << "neither tidy nor pdflatex is installed";
  // The archive with HTML and LaTeX specials in its labels, a picture, and a converter that leaves a real PNG.
  std::string cif = geometry_cif("x_1", "C1 C2 1.5 2_655 ?\nC#1 C%2 1.6 . ?\n", "C1 C2 C3 C4 4.5(3) . . . 3\n",
                                 "O1 H1 O2 0.82(3) 2.02(3) 2.820(3) 165(3) 2_565\n");
  // The label "<b>{x}&$" holds characters special to HTML and to LaTeX, and the anisotropic loop
  // gives just one of its six values. Both reports must stay valid all the same.
  cif += "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "C1 0.1 0.2 0.3\n<b>{x}&$ 0.1 0.2 0.3\n"
         "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\nC1 0.01\n";
  Write("x.cif", cif);
  static const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00,
      0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0x0f, 0x00, 0x01, 0x01, 0x01, 0x00,
      0xb1, 0x38, 0xf6, 0x14, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  std::ofstream("tiny.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  Write("ortep.gif", "GIF89a");
  {
    std::ofstream s("convert");
    // Copies a readable picture to the output name. An empty file would satisfy the check for
    // existence but stop pdflatex when it loads the figure.
    s << "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\ncp tiny.png \"$last\"\n";
  }
  fs::permissions("convert", fs::perms::owner_all);
  Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields.block_name = "x_1";
  RD::set_command_line_report("REPORT_LATEX", "x.cif");
  // REPORT_LATEX alone leaves HTML off, and tidy needs the page too.
  Tabrix_Report_Requests::Test_Writes::report_options.HTML_report = true;
  RD::create_report_header(vx::rt::Date_Time{});
  Tabrix_Report_Driver::Test_Writes::report_texts.HTML.emplace_back("<div class='cadre'>");
  // The order is fixed: the header has started the texts, the tables and the picture add to them,
  // and close_report writes the files, so what came after it would not be in them.
  Capture(6, [] {
    RT::write_atom_tables();
    RT::write_geometry_tables();
    Tabrix_Report_Picture::write_structure_picture();
    RD::close_report();
  });
  // Without the figure in the text, a successful compile would say nothing about the picture, so
  // the test stops here.
  ASSERT_TRUE(Has(RD::report_texts.LATEX, " \\includegraphics[width=350.pt]{ortep.png}"));
  const auto run = [](const std::string& command, const std::string& out) {
    // Both output streams go to one file, whose text is returned with the exit status, so a
    // failing check can print what the tool complained about.
    const int status = std::system((command + " > " + out + " 2>&1").c_str());
    std::string text;
    for (const std::string& l : vxtest::ReadLines(out)) text.append(l).append("\n");
    return std::pair{status, text};
  };
  if (tidy) {
    // The page holds single Latin-1 bytes, so tidy is told the encoding; read as UTF-8 they would
    // be reported as invalid characters.
    const auto [status, text] = run("/usr/bin/tidy -q -e -latin1 x_structural_report.html", "tidy.txt");
    EXPECT_EQ(status, 0) << text;
  }
  if (latex) {
    const auto [status, text] =
        run("/usr/bin/pdflatex -interaction=nonstopmode -no-shell-escape x_structural_report.ltx", "latex.txt");
    EXPECT_EQ(status, 0) << text;
    // TeX begins its error lines in the log with "!". In nonstopmode it carries on after an error
    // and can still leave a PDF, so the log is checked as well as the status and the file.
    for (const std::string& l : vxtest::ReadLines("x_structural_report.log")) EXPECT_NE(l.substr(0, 1), "!") << l;
    EXPECT_TRUE(fs::exists("x_structural_report.pdf"));
  }
}

}  // namespace
