// The archive's atom and geometry loops: the structure CIF's seven loops in fixed columns (golden), the column
// rules (decimal points aligned, occupancy widths, dispersion terms), labels never cut, loops of other layouts
// kept whole, the ends of a loop's rows, and the trailer with its reports.
#include "cif_writers/Tabrix_Archive_Loops.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Start_Values.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "support/listing_support.hpp"

namespace AL = Tabrix_Archive_Loops;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

const std::string Parts = std::string(VX_TEST_DATA_DIR) + "/tabrix/archive_parts/";

class TabrixArchiveLoops : public vxtest::UnitListingTest {
 protected:
  TabrixArchiveLoops() : UnitListingTest("tabrix_loops_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    Tabrix_Test_Access::switches.include_HKL_file = false;
    Tabrix_Archive_Loops::Test_Writes::archive_screen_output = true;
  }
  void TearDown() override {
    Tabrix_CIF_Output::Test_Writes::CIF_channel = 0;
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    UnitListingTest::TearDown();
  }
  // The archive lines written for a structure CIF (a file name, or a text written to a file of the test).
  Lines Loops(const std::string& cif, const std::string& sample = "abc12", Lines* screen = nullptr) {
    Lines s;
    const Lines out = Capture(25, [&] {
      Tabrix_CIF_Output::Test_Writes::CIF_channel = 25;
      s = Capture(6, [&] {
        AL::write_archive_loops(cif, sample);
        AL::report_archive_written();
      });
      Tabrix_CIF_Output::Test_Writes::CIF_channel = 0;
    });
    if (screen != nullptr) *screen = s;
    return out;
  }
  Lines LoopsOfText(const std::string& text, Lines* screen = nullptr) {
    const std::string name = (dir_ / "s.cif").string();
    std::ofstream(name) << text;
    return Loops(name, "abc12", screen);
  }
  // The lines after the header line of the loop that holds item, up to its empty line.
  static Lines Rows(const Lines& out, const std::string& item) {
    auto at = std::find(out.begin(), out.end(), "    " + item);
    if (at == out.end()) return {};
    while (at != out.end() && at->rfind("    _", 0) == 0) ++at;
    return Lines(at, std::find(at, out.end(), ""));
  }
};

TEST_F(TabrixArchiveLoops, StructureCifGolden) {
  Lines screen;
  const Lines out = Loops(Parts + "abc12.cif", "abc12", &screen);
  vxtest::ExpectSameLines(out, vxtest::Fixture("tabrix/archive_parts", "archive_loops_abc12.cif"));
  EXPECT_EQ(std::count_if(screen.begin(), screen.end(),
                          [](const std::string& l) { return l.find("features extracted from") != l.npos; }),
            7);
  EXPECT_EQ(screen[0], "    > _atom_type_                            features extracted from " + Parts + "abc12.cif");
}

// Every label of the aniso and geometry loops is an atom-site label: none is cut, not even one of 6 characters.
TEST_F(TabrixArchiveLoops, LabelsAreNeverCut) {
  const Lines out = Loops(Parts + "abc12.cif");
  std::vector<std::string> sites;
  for (const std::string& r : Rows(out, "_atom_site_label")) sites.push_back(AL::split_loop_row(r)[0]);
  ASSERT_EQ(sites.size(), 20u);
  EXPECT_NE(std::find(sites.begin(), sites.end(), "C12_ab"), sites.end());
  const auto known = [&sites](const std::string& l) { return std::find(sites.begin(), sites.end(), l) != sites.end(); };
  for (const auto& [item, labels] : {std::pair{"_atom_site_aniso_label", 1}, std::pair{"_geom_bond_atom_site_label_1", 2},
                                     std::pair{"_geom_angle_atom_site_label_1", 3},
                                     std::pair{"_geom_torsion_atom_site_label_1", 4},
                                     std::pair{"_geom_hbond_atom_site_label_D", 3}}) {
    const Lines rows = Rows(out, item);
    EXPECT_FALSE(rows.empty()) << item;
    for (const std::string& r : rows) {
      const auto f = AL::split_loop_row(r);
      for (int i = 0; i < labels; ++i) EXPECT_TRUE(known(f[static_cast<std::size_t>(i)])) << item << ": " << r;
    }
  }
}

TEST_F(TabrixArchiveLoops, DecimalPointsLineUp) {
  struct Case {
    int mode;
    std::vector<std::string> values;
  };
  const std::vector<Case> cases = {
      {-100, {"-178.5(3)", "-65.2(4)", "-5.2(4)", "-0.5(4)", "5.2(4)", "65.2(4)", "178.5(3)"}},
      {100, {"109.5(2)", "95.3(2)", "178.1(3)"}},
      {0, {"0.1234(5)", "-0.1234(5)", "0.0301(4)", "-0.0021(3)"}},
  };
  for (const Case& c : cases) {
    std::size_t point = std::string::npos;
    for (const std::string& v : c.values) {
      const std::string column = AL::loop_value_column(v, c.mode);
      EXPECT_EQ(column.size(), 13u) << v;
      if (point == std::string::npos) point = column.find('.');
      EXPECT_EQ(column.find('.'), point) << c.mode << " " << v;
    }
  }
  // A value too wide for its column is kept whole and kept apart from the next one.
  EXPECT_EQ(AL::loop_value_column("-0.12345678(123)", 0), "-0.12345678(123) ");
  EXPECT_EQ(AL::loop_value_column("?", -100), " ?           ");
  EXPECT_EQ(AL::loop_text_column("C12_ab", 5), "C12_ab ");
}

TEST_F(TabrixArchiveLoops, TorsionColumnInTheArchive) {
  const Lines rows = Rows(Loops(Parts + "abc12.cif"), "_geom_torsion_atom_site_label_1");
  ASSERT_EQ(rows.size(), 8u);
  for (const std::string& r : rows) EXPECT_EQ(r.find('.'), rows[0].find('.')) << r;
}

TEST_F(TabrixArchiveLoops, RowsSplitIntoFields) {
  struct Case {
    std::string row;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"C1 C 0.1(2)", {"C1", "C", "0.1(2)"}},
      {"'C'  'C'   0.0033   0.0016", {"C", "C", "0.0033", "0.0016"}},
      {"O1,C1  1.360(2)", {"O1", "C1", "1.360(2)"}},
      {"'it''s here' \"a b\" x", {"it''s here", "a b", "x"}},
      {"a b / c d", {"a", "b"}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AL::split_loop_row(c.row), c.fields) << c.row;
}

// The older 13-item atom loop: occupancy in 2 columns, 10 for an atom flagged "P"; the site symmetry in 2 or 3.
TEST_F(TabrixArchiveLoops, ThirteenItemAtomLoopWidths) {
  const std::string text =
      "loop_\n _atom_site_label\n _atom_site_type_symbol\n _atom_site_fract_x\n _atom_site_fract_y\n"
      " _atom_site_fract_z\n _atom_site_U_iso_or_equiv\n _atom_site_adp_type\n _atom_site_occupancy\n"
      " _atom_site_symmetry_multiplicity\n _atom_site_calc_flag\n _atom_site_refinement_flags\n"
      " _atom_site_disorder_assembly\n _atom_site_disorder_group\n"
      "Fe1 Fe 0.2500 0.2500 0.5000 0.0123(2) Uani 1 1 d S . .\n"
      "O1 O -0.1234(5) 0.3456(4) 0.1111(3) 0.0201(8) Uani 1 1 d . . .\n"
      "O2 O 0.5000 0.1234(5) 0.2500 0.030(2) Uani 0.50(2) 2 d SP A 1\n"
      "O3 O 0.5000 0.1234(5) 0.2500 0.030(2) Uani 0.25 12 d P . .\n"
      "\n";
  const Lines out = LoopsOfText(text);
  const Lines rows = Rows(out, "_atom_site_label");
  ASSERT_EQ(rows.size(), 4u);
  const Lines expected = {
      "Fe1  Fe  0.2500       0.2500       0.5000       0.0123(2)   Uani 1  1 d    S  . .",
      "O1   O  -0.1234(5)    0.3456(4)    0.1111(3)    0.0201(8)   Uani 1  1 d    .  . .",
      "O2   O   0.5000       0.1234(5)    0.2500       0.030(2)    Uani 0.50(2)    2 d    SP A 1",
      "O3   O   0.5000       0.1234(5)    0.2500       0.030(2)    Uani 0.25         12 d    P  . .",
  };
  vxtest::ExpectSameLines(rows, expected);
  // The item names of the 13-item layout, in their order.
  const auto header = std::find(out.begin(), out.end(), "    _atom_site_symmetry_multiplicity");
  ASSERT_NE(header, out.end());
  EXPECT_EQ(*(header - 1), "    _atom_site_occupancy");
  // With the fixed columns switched off the rows stand as read, under the same names.
  Tabrix_Test_Access::settings.CIF_format80 = false;
  EXPECT_EQ(Rows(LoopsOfText(text), "_atom_site_label")[2], "O2 O 0.5000 0.1234(5) 0.2500 0.030(2) Uani 0.50(2) 2 d SP A 1");
}

TEST_F(TabrixArchiveLoops, AtomTypesAndOtherLayouts) {
  const std::string text =
      "data_x\nloop_\n _atom_type_symbol\n _atom_type_description\n _atom_type_scat_dispersion_real\n"
      " _atom_type_scat_dispersion_imag\n _atom_type_scat_source\n"
      " 'C'  'C'   0.0033   0.0016\n 'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'\n"
      " 'Fe'  'Fe'   -0.0021   0.8450\n 'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'\n"
      // A layout the columns are not made for: its own names, its rows as read; rows end at the next loop_.
      "loop_\n _atom_site_label\n _atom_site_type_symbol\n _atom_site_fract_x\n _atom_site_fract_y\n"
      " _atom_site_fract_z\n _atom_site_disorder_group\n"
      "C1 C 0.1 0.2 0.3 .\nC2 C 0.4 0.5 0.6 .\n"
      "loop_\n _geom_bond_atom_site_label_1\n _geom_bond_atom_site_label_2\n _geom_bond_distance\n"
      " _geom_bond_site_symmetry_2\n _geom_bond_publ_flag\n"
      "C1 C2 1.523(3) . ?\n"
      "_refine_ls_R_factor_gt 0.041\n"  // an item line ends the rows
      "C9 C9 9.999 . ?\n";
  const Lines out = LoopsOfText(text);
  const Lines types = Rows(out, "_atom_type_symbol");
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0], "C   C    0.0033  0.0016  'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'");
  EXPECT_EQ(types[1], "Fe  Fe  -0.0021  0.8450  'International Tables Vol C Tables 4.2.6.8 and 6.1.1.4'");
  const auto sites = std::find(out.begin(), out.end(), "    _atom_site_label");
  ASSERT_NE(sites, out.end());
  EXPECT_EQ(Lines(sites - 1, sites + 9), (Lines{"loop_", "    _atom_site_label", "    _atom_site_type_symbol",
                                                "    _atom_site_fract_x", "    _atom_site_fract_y",
                                                "    _atom_site_fract_z", "    _atom_site_disorder_group",
                                                "C1 C 0.1 0.2 0.3 .", "C2 C 0.4 0.5 0.6 .", ""}));
  EXPECT_EQ(Rows(out, "_geom_bond_atom_site_label_1"), (Lines{"C1   C2   1.523(3)    .           ?"}));
  EXPECT_EQ(std::count(out.begin(), out.end(), "#                           MOLECULAR GEOMETRY                               #"), 0);
}

TEST_F(TabrixArchiveLoops, TrailerAndReports) {
  Lines screen;
  Lines out = LoopsOfText("data_x\n_cell_length_a 5\n", &screen);
  const std::string separator = "#" + std::string(76, '-') + "#";
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out, (Lines{separator, "#===END OF CIF FILE FOR ABC12                                                #", separator}));
  EXPECT_EQ(out[1].size(), 78u);
  EXPECT_EQ(screen, (Lines{"   ", "     >>> TABRIX_ARCHIVE.cif file has been created.", "   "}));
  // With the reflections and a Flack parameter: the other name and the reminder.
  Tabrix_Test_Access::switches.include_HKL_file = true;
  Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields.Flack = "0.02(3)";
  Tabrix_Archive_Loops::Test_Writes::archive_screen_output = false;
  // A structure CIF that cannot be read is said, and the archive still gets its trailer.
  out = Loops((dir_ / "missing.cif").string(), "sample", &screen);
  EXPECT_EQ(out.size(), 3u);
  const Lines expected = {"   ", "   >>> " + (dir_ / "missing.cif").string() + " does not exist !", "   ",
                          "     >>> TABRIX_ARCHIVE_hkl.cif file has been created.", "   ", "   ",
                          "    !!! Please adjust the _chemical_absolute_configuration      'rm/ad/rmad/syn/unk/.' line.",
                          "   "};
  EXPECT_EQ(screen, expected);
  Tabrix_Test_Access::switches.include_HKL_file = false;
}

}  // namespace
