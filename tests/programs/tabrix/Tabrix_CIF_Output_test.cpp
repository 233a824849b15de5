// The CIF result file: ACTA's header, the section titles, the value(esd) texts of the cell, the cell and crystal
// blocks, and the cell listing with standard deviations on the screen.
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Crystal_Volume.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace CO = Tabrix_CIF_Output;
using vxtest::Lines;

namespace {

// The result file tabrix.cif is created in the current directory, so the fixture moves the process
// into its own folder and sets the program's defaults before each test.
class TabrixCIF : public vxtest::UnitListingTest {
 protected:
  TabrixCIF() : UnitListingTest("tabrix_cif_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    // Saved before the change of directory, as the whole process shares one current directory and
    // TearDown has to return to it.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    Tabrix_Start_Values::set_global_defaults();
  }
  void TearDown() override {
    // The file is closed first, while the current directory is still the one in which it was
    // opened.
    CO::close_CIF_result_file();
    std::filesystem::current_path(old_);
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // What the calls appended to tabrix.cif after its header.
  Lines blocks(const std::function<void()>& call) {
    CO::Test_Writes::CIF_result_file_begun = false;  // each call a file of its own
    // The listing that goes with opening the file is captured and dropped, so it does not mix with
    // the test's own output.
    Capture(6, [] { CO::open_CIF_result_file(); });
    Capture(6, call);
    // Must come before the file is read back, because the last loop is held until the file is
    // closed.
    CO::close_CIF_result_file();
    Lines all = vxtest::ReadLines((dir_ / "tabrix.cif").string());
    // Finds the whole line "data_tabrix", so a later block such as "data_tabrix_2" does not match.
    // The header must contain this line followed by an empty one, since the result starts two
    // lines further on.
    const auto data = std::find(all.begin(), all.end(), "data_tabrix");
    return Lines(data + 2, all.end());  // after "data_tabrix" and its empty line
  }
  std::filesystem::path old_;
};

TEST_F(TabrixCIF, EsdTextsInUnitsOfTheLastDecimal) {
  struct Case {
    int n;
    float s;
    std::string text;
  };
  const std::vector<Case> cases = {
      {1, 0.00123f, "12"}, {1, 0.00005f, "1"},      {1, 0.0999f, "999"},      {7, 1.5f, "1.500"},
      {7, 12.3f, "12.300"}, {4, 0.f, "?"},          {1, 0.00004f, "?"},       {7, 150.f, "?"},
      {1, 9.99996f, "******"}, {1, -0.1f, "?"},     {1, std::nanf(""), "?"},
  };
  for (const Case& c : cases) {
    // Clears the cell before each case, so the one esd set below is the only nonzero one and a
    // mistaken index shows.
    Tabrix_Test_Access::cell_record.cell = {};
    // The order is that of the parameter numbers 1 to 7: the three lengths, the three angles, then
    // the volume. The number counts from 1, hence the n - 1 below.
    float* sig[7] = {&Tabrix_Test_Access::cell_record.cell.sig_a,     &Tabrix_Test_Access::cell_record.cell.sig_b,
                     &Tabrix_Test_Access::cell_record.cell.sig_c,     &Tabrix_Test_Access::cell_record.cell.sig_alpha,
                     &Tabrix_Test_Access::cell_record.cell.sig_beta,  &Tabrix_Test_Access::cell_record.cell.sig_gamma,
                     &Tabrix_Test_Access::cell_record.cell.volume_esd};
    *sig[c.n - 1] = c.s;
    // "?" is also the value before the call, so in the cases that expect "?" the function may
    // either write it or leave the text alone.
    std::string text = "?";
    CO::get_cell_parameter_esd_string(c.n, text);
    EXPECT_EQ(text, c.text) << c.n << " " << c.s;
  }
}

TEST_F(TabrixCIF, TitlesAndTheCellAndCrystalBlocks) {
  // 1 + 76 + 1 characters make the 78 columns that the title line must match.
  const std::string separator = "#" + std::string(76, '-') + "#";
  Lines out = blocks([] { CO::write_CIF_section_title("X"); });
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], separator);
  // 78 columns, the closing "#" in column 78.
  EXPECT_EQ(out[2], "#" + std::string(39, ' ') + "X" + std::string(36, ' ') + "#");
  EXPECT_EQ(out[4], " ");

  Tabrix_Cell::set_cell({10.23456f, 6.f, 7.f, 90.f, 95.f, 90.f});
  Tabrix_Test_Access::cell_record.cell.sig_a = 0.00123f;
  Tabrix_Test_Access::cell_record.cell_esd_known = true;
  // Index 2 is the c length. A text stored here is written in place of the number, which is how c
  // gets "(3)" below although no sig_c was set.
  CO::Test_Writes::CIF_cell_texts[2] = "7.0000(3)";
  out = blocks([] {
    Tabrix_Test_Access::values<Tabrix_Cell::Cell_Store>().on_screen = false;
    Tabrix_Cell::volume_calculation("no_out");  // silent, and still written
  });
  ASSERT_EQ(out.size(), 14u);
  // The 76 inner columns are 29 blanks, 21 letters and 26 blanks. As with the title "X", there are
  // three more blanks on the left than on the right.
  EXPECT_EQ(out[2], "#" + std::string(29, ' ') + "UNIT CELL INFORMATION" + std::string(26, ' ') + "#");
  // The length 10.23456 is rounded to four decimals and its esd of 0.00123 becomes 12 units of the
  // last one. The b length on the next line has no esd and gets no parentheses.
  EXPECT_EQ(out[5], "_cell_length_a" + std::string(22, ' ') + "   10.2346(12)");
  EXPECT_EQ(out[6], "_cell_length_b" + std::string(22, ' ') + "    6.0000");
  EXPECT_EQ(out[7], "_cell_length_c" + std::string(25, ' ') + "7.0000(3)");
  // Checks just the name and its padding to column 36; the value of the volume is left open.
  EXPECT_EQ(out[11].substr(0, 36), "_cell_volume" + std::string(24, ' '));
  EXPECT_EQ(out[12], "_cell_formula_units_Z" + std::string(17, ' ') + "?");

  Tabrix_Crystal_Data::Test_Writes::crystal_data.size_defined = true;
  Tabrix_Crystal_Size::set_crystal_dimensions({0.3f, 0.1f, 0.2f});
  // The largest and smallest sizes are worked out from the dimensions by this call, so it has to
  // come before the block is written: 0.3, 0.1 and 0.2 give a maximum of 0.300 and a minimum of
  // 0.100.
  Tabrix_Crystal_Size::get_crystal_size_min_max();
  out = blocks([] { Tabrix_Crystal_Volume::crystal_volume_calculation("no_out"); });
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(out[5], "_exptl_crystal_description             ?");
  EXPECT_EQ(out[7], "_exptl_crystal_size_max                 0.300");
  EXPECT_EQ(out[9], "_exptl_crystal_size_min                 0.100");
  EXPECT_EQ(out[10], "");
  // The dimensions are still stored, but the flag decides: once it is false the block writes "?"
  // for the size.
  Tabrix_Crystal_Data::Test_Writes::crystal_data.size_defined = false;
  out = blocks([] { Tabrix_CIF_Blocks::write_CIF_file("CRYSTAL_INFORMATION"); });
  EXPECT_EQ(out[8], "_exptl_crystal_size_mid                ?");
  // A name that is no block, in small letters too, writes one empty line.
  EXPECT_EQ(blocks([] { Tabrix_CIF_Blocks::write_CIF_file("cell_param"); }), (Lines{""}));
}

TEST_F(TabrixCIF, ADataNameIsGivenOnceInADataBlock) {
  // A repeated item or loop is left out, its value in another column too; another value starts a new block (before
  // its loop); an item whose value follows on its own lines is never left out; the last loop is written when the
  // file is closed.
  const Lines out = blocks([] {
    // The repeats of _a and _b and the first repeated loop vanish. "_a 2" conflicts with "_a 1"
    // and opens block 2. Inside the semicolons "_a text" is text and not an item, so it causes no
    // conflict. The second _c cannot be compared in advance and opens block 3, where the loop with
    // 'y' is new and needs no further block.
    for (const char* l : {"_a 1", "loop_", "_op", "'x'", "'-x'", "", "_a 1", "_a        1", "_b ?", "loop_", "_op", "'x'",
                          "'-x'", "# title", "_b ?", "_a 2", "_c", ";", "_a text", ";", "_c", ";", "t", ";",
                          "loop_", "_op", "'x'", "'y'"}) {
      CO::write_CIF_line(l);
    }
  });
  EXPECT_EQ(out, (Lines{"_a 1", "loop_", "_op", "'x'", "'-x'", "", "_b ?", "# title", "", "data_tabrix_2", "",
                        "_a 2", "_c", ";", "_a text", ";", "", "data_tabrix_3", "", "_c", ";", "t", ";", "loop_",
                        "_op", "'x'", "'y'"}));
}

TEST_F(TabrixCIF, TheCellListingWithStandardDeviations) {
  Tabrix_Cell::set_cell({10.1234f, 6.f, 7.f, 90.f, 95.f, 90.f});
  Tabrix_Test_Access::cell_record.cell.sig_a = 0.0005f;
  Tabrix_Test_Access::cell_record.cell.sig_beta = 0.02f;
  Tabrix_Test_Access::cell_record.cell.volume_esd = 0.7f;
  Tabrix_Test_Access::cell_record.cell_esd_known = true;
  const Lines out = Capture(6, [] { Tabrix_Cell::volume_calculation("out"); });
  // Compares whole lines, so trailing text or a changed blank makes the check fail.
  const auto has = [&out](const std::string& l) { return std::find(out.begin(), out.end(), l) != out.end(); };
  EXPECT_TRUE(has("                   .     a =    10.1234(5) A"));
  EXPECT_TRUE(has("                   .     b =     6.0000 A"));
  EXPECT_TRUE(has("                   .  alfa =    90.0000 deg"));  // no esd: the plain unit
  EXPECT_TRUE(has("                   .  beta =    95.0000(200) deg"));
  int volume = 0;
  for (const std::string& l : out) {
    // The number itself is skipped and only the start and the end of the line are compared. The
    // length is tested first because size() - 8 would wrap around on a shorter line.
    if (l.rfind("        . unit cell volume =    ", 0) == 0 && l.size() > 45 && l.substr(l.size() - 8) == "(700) A3") ++volume;
  }
  EXPECT_EQ(volume, 1);
}

}  // namespace

namespace {

// The cell in memory is listed first, then the matrix, and only then is the cell replaced by the
// one the matrix implies.
TEST_F(TabrixCIF, TheUBMatrixGivesTheCellAfterTheListing) {
  Tabrix_Cell::set_cell({4.f, 4.f, 4.f, 90.f, 90.f, 90.f});
  Tabrix_Test_Access::cell_record.UB_matrix = {};
  // Indices run from 1. A diagonal of 0.2 means reciprocal lengths of 0.2 and right angles, so the
  // direct lengths are 1 / 0.2 = 5, clearly different from the 4 set above.
  for (int i = 1; i <= 3; ++i) Tabrix_Test_Access::cell_record.UB_matrix(i, i) = 0.2f;
  Tabrix_Test_Access::cell_record.UB_matrix_known = true;
  const Lines out = Capture(6, [] { Tabrix_Cell::volume_calculation("out"); });
  // Returns the position of a line, or the number of lines when it is absent.
  const auto at = [&out](const std::string& l) {
    return std::find(out.begin(), out.end(), l) - out.begin();
  };
  const auto listed = at("                   .     a =      4.00000 A");
  const auto ub = at("    UB_matrix 11 12 13:     0.20000    0.00000    0.00000");
  const auto deduced = at("   => Direct     cell dimensions:      5.00000     5.00000     5.00000      90.0000  90.0000  90.0000");
  EXPECT_LT(listed, ub);
  EXPECT_LT(ub, deduced);
  // Together with the two comparisons above, this proves that all three lines were found, since an
  // absent one would have the position out.size().
  EXPECT_LT(deduced, static_cast<long>(out.size()));
  EXPECT_EQ(at("   => Parameters deduced from the UB matrix"), deduced - 1);
  EXPECT_FLOAT_EQ(Tabrix_Test_Access::cell_record.cell.a, 5.f);
  EXPECT_TRUE(Tabrix_Test_Access::cell_record.cell_known);

  // A matrix that implies no cell leaves the cell as it was.
  Tabrix_Test_Access::cell_record.UB_matrix = {};
  Capture(6, [] { Tabrix_Cell::write_UB_matrix(); });
  EXPECT_FLOAT_EQ(Tabrix_Test_Access::cell_record.cell.a, 5.f);
  // Resetting the cell must also forget the matrix, or the next volume calculation would replace a
  // new cell with the old matrix's one.
  Tabrix_Cell::reset_cell();
  EXPECT_FALSE(Tabrix_Test_Access::cell_record.UB_matrix_known);
}

}  // namespace

namespace {

TEST(TabrixArchiveCheck, ArchiveNamesAndCifCharacters) {
  // The name has to be exactly archive.cif in small letters, alone or after a drive letter with or
  // without folders. A relative folder, a prefix or a further extension is refused.
  const std::vector<std::pair<std::string, bool>> names = {
      {"archive.cif", true},         {"c:archive.cif", true},  {"c:\\data\\archive.cif", true},
      {"dir\\archive.cif", false}, {"ARCHIVE.CIF", false},   {"my_archive.cif", false},
      {"c:\\archive.cif.bak", false},
  };
  for (const auto& [name, archive] : names) EXPECT_EQ(CO::is_archive_CIF_name(name), archive) << name;

  // Each accented letter becomes a backslash, an accent mark and the plain letter, here from
  // two-byte UTF-8 and below from single bytes. In these literals the letter after an \x escape
  // must not be a hexadecimal digit, or it would be taken into the escape.
  EXPECT_EQ(CO::verif_CIF_character("H\xc3\xa9l\xc3\xa8ne No\xc3\xabl"), "H\\'el\\`ene No\\\"el");
  EXPECT_EQ(CO::verif_CIF_character("Fran\xe7ois Ca\xf1on"), "Fran\\,cois Ca\\~non");  // ISO 8859-1
  EXPECT_EQ(CO::verif_CIF_character(""), "");
  // The accent code takes three characters, which would make 258 in all, but the result must have
  // 256.
  EXPECT_EQ(CO::verif_CIF_character(std::string(255, 'x') + "\xe9").size(), 256u);
}

}  // namespace
