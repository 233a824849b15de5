// The loop columns and loop-line layouts of a CIF, and the archive items read from input CIFs: whole-item matching,
// loop headers that give no value, first and last file winning, Z, the crystal size, the formula, the volume, the
// abs-structure text field, the hydrogen treatment and the echo line.
#include "readers/Tabrix_CIF_Archive_Reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_CIF_Loops.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "support/listing_support.hpp"

namespace AR = Tabrix_CIF_Archive_Reader::Test_Writes;
namespace CL = Tabrix_CIF_Loops;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

namespace {

// VX_TEST_DATA_DIR is a macro that must expand to a string literal; the name is appended to it
// without any check that the file exists.
std::string fixture(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/tabrix/readers/" + name; }

const CL::CIF_Lines loops = {
    "data_x",                                  // 1
    "_atom_site_fract_x_comment  outside",     // 2
    "  loop_",                                 // 3
    "  _atom_site_label",                      // 4
    "  _atom_site_type_symbol",                // 5
    "  _atom_site_fract_x",                    // 6
    "  _atom_site_refinement_flags_posn",      // 7
    "  _atom_site_refinement_flags_adp",       // 8
    "  _atom_site_site_symmetry_order",        // 9
    "  C1 C 0.1 . . 1",                        // 10
    "loop_",                                   // 11
    "_atom_site_aniso_label",                  // 12
    "_atom_site_aniso_U_11",                   // 13
    "# a comment in the header",               // 14
    "_atom_site_aniso_U_22",                   // 15
    "C1 0.01 0.02",                            // 16
};

TEST(TabrixCIFLoops, ColumnsCountsAndLoopLines) {
  struct Case {
    std::string item;
    int column;
  };
  const std::vector<Case> columns = {
      {"_atom_site_label", 1}, {"_atom_site_fract_x", 0},  // first met outside any loop: no column
      {"_atom_site_refinement_flags", 4},                   // the split flags stand for it
      {"_atom_site_site_symmetry_order", 6}, {"_atom_site_aniso_U_22", 4}, {"_atom_site_disorder_group", 0}};
  for (const Case& c : columns) EXPECT_EQ(CL::GET_CIF_CHAMP_NUMOR(loops, c.item), c.column) << c.item;

  // Both start at -1, so a zero found later was written by the call and is not a leftover.
  int count = -1, line = -1;
  CL::GET_CIF_CHAMP_NB(loops, "_atom_site_label", count, line);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(line, 3);  // a "loop_" with leading blanks is found
  CL::GET_CIF_CHAMP_NB(loops, "_atom_site_aniso_label", count, line);
  EXPECT_EQ(count, 2);  // the comment ends the header count
  EXPECT_EQ(line, 11);
  CL::GET_CIF_CHAMP_NB(loops, "_atom_site_disorder_group", count, line);
  EXPECT_EQ(count, 0);
  // For an item found nowhere the line comes back as 16, the length of the list, and not as zero.
  // Zero is the answer for an item that is present but has no loop_ above it, as in the next call.
  EXPECT_EQ(line, 16);
  CL::GET_CIF_CHAMP_NB(loops, "_atom_site_fract_x_comment", count, line);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(line, 0);

  // The columns are kept in a global record, so they are cleared before the first fill.
  Tabrix_CIF_Loops::Test_Writes::atom_site_columns = CL::Atom_Site_Columns{};
  CL::get_atom_site_columns(loops);
  EXPECT_EQ(CL::atom_site_columns.type_symbol, 2);
  EXPECT_EQ(CL::atom_site_columns.refinement_flags, 4);
  EXPECT_EQ(CL::atom_site_columns.site_symmetry, 6);
  // With the multiplicity present it wins over the symmetry order.
  CL::CIF_Lines both = loops;
  both.insert(both.begin() + 9, "  _atom_site_symmetry_multiplicity");
  CL::get_atom_site_columns(both);
  EXPECT_EQ(CL::atom_site_columns.site_symmetry, 7);
}

// Each value gets a piece of a Fortran-style format that always covers 13 characters, filled with
// blanks on the left: "5.5(5)" gives 3x,a10, "12.5(5)" gives 2x,a11 and "-100.5(5)" gives a13. The
// mode selects the rule: 0 looks for a minus sign, 100 for values from 100 up, and -100 for both
// the sign and the number of digits before the point.
TEST(TabrixCIFLoops, LoopLineLayouts) {
  struct Case {
    std::vector<std::string> fields;
    int mode;
    std::string fragment;
  };
  // In modes 0 and 100 a line whose first piece is 1x,a12 has no leading comma, whereas one that
  // starts with a13 has it; in the -100 cases the comma is always there. A "?" or "." is laid out
  // like a one-digit value, and an empty list or the mode 7 gives an empty fragment.
  const std::vector<Case> cases = {
      {{"0.2345(3)", "-0.0123(2)", "0.5", "0.0234(5)"}, 0, "1x,a12,a13,1x,a12,1x,a12"},
      {{"-0.0012(3)", "0.1"}, 0, ",a13,1x,a12"},
      {{"109.5(2)", "99.9(3)", "100.0(3)"}, 100, ",a13,1x,a12,a13"},
      {{"89.5(2)"}, 100, "1x,a12"},
      {{"-178.2(3)"}, -100, ",a13"},
      {{"5.1(4)"}, -100, ",3x,a10"},
      {{"-100.5(5)", "-12.5(5)", "-0.5(5)", "5.5(5)", "12.5(5)", "125.5(5)"}, -100,
       ",a13,1x,a12,2x,a11,3x,a10,2x,a11,1x,a12"},
      {{"?", "."}, -100, ",3x,a10,3x,a10"},
      {{}, 0, ""},
      {{"1.0"}, 7, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CL::write_CIF_loop_line(static_cast<int>(c.fields.size()), c.fields, c.mode), c.fragment)
        << "mode " << c.mode << " first " << (c.fields.empty() ? "" : c.fields[0]);
  }
}

// The first line holds a longer item that begins with the name of a later one, so a prefix match
// would return 293 instead of 1.45 for the density.
TEST(TabrixCIFArchiveValue, WholeItemsNextLineValuesAndLoopHeaders) {
  const CL::CIF_Lines lines = {
      "_exptl_crystal_density_meas_temp 293",
      "loop_",
      "_diffrn_radiation_wavelength",
      "_diffrn_radiation_type",
      "0.71073 MoK\\a",
      "  _exptl_crystal_density_meas   1.45 ",
      "_refine_ls_weighting_details",
      " 'calc w=1/[\\s^2^(Fo^2^)]'",
      "_refine_ls_R_factor_gt ?",
  };
  struct Case {
    std::string item, value;
    bool found;
  };
  // Item names match whatever their case, and blanks around the item and its value are dropped. An
  // item followed by another item name is a loop header and leaves the variable alone. A "?" is
  // different: the result is false, yet the variable does receive "?", so callers must test the
  // result and not the text.
  const std::vector<Case> cases = {
      {"_exptl_crystal_density_meas", "1.45", true},
      {"_EXPTL_crystal_density_meas_temp", "293", true},
      {"_diffrn_radiation_wavelength", "untouched", false},
      {"_refine_ls_weighting_details", "'calc w=1/[\\s^2^(Fo^2^)]'", true},
      {"_refine_ls_R_factor_gt", "?", false},
      {"_cell_length_a", "untouched", false},
  };
  for (const Case& c : cases) {
    // The start text shows whether the call wrote to the variable, also when it returns false.
    std::string v = "untouched";
    EXPECT_EQ(AR::GET_CHAMP_VALUE(lines, c.item, v), c.found) << c.item;
    EXPECT_EQ(v, c.value) << c.item;
  }
}

// The reader puts its results into global records of several namespaces, so they are reset both
// before and after each test; values from one test would otherwise count as an earlier file in the
// next.
class TabrixCIFArchiveReader : public vxtest::UnitListingTest {
 protected:
  TabrixCIFArchiveReader() : UnitListingTest("tabrix_cif_archive_reader_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    UnitListingTest::TearDown();
  }
  static void Reset() {
    Tabrix_Shell::reset_shell();
    Tabrix_Start_Values::set_global_defaults();
    CD::reset_crystal_data();
    Tabrix_Crystal_Size::reset_crystal_size();
    Tabrix_Cell::reset_cell();
    Tabrix_Crystal_Size::reset_crystal_size();
    Tabrix_CIF_Blocks::reset_CIF_block_values();
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    // "?" is the CIF mark for an unknown value, and these texts must start with it because an item
    // under the first-file rule keeps a value it already has.
    Tabrix_CIF_Output::Test_Writes::CIF_cell_texts.fill("?");
    Tabrix_CIF_Output::Test_Writes::CIF_volume_text = Tabrix_CIF_Output::Test_Writes::CIF_Z_text = "?";
    Tabrix_CIF_Output::Test_Writes::crystal_description = Tabrix_CIF_Output::Test_Writes::crystal_colour = "?";
    Tabrix_CIF_Output::Test_Writes::create_archive_run = false;
    // The echo switch belongs to the reader itself and is set by one of the tests, so it is turned
    // off here along with the records.
    AR::item_echo = false;
    Tabrix_Input_Files::Test_Writes::input_files.sample_ID.clear();
  }
  // Returns the lines written to unit 6; the values read are left in the global records, where the
  // tests look them up.
  Lines Read(const std::string& name) {
    return Capture(6, [&] { AR::read_CIF_archive_fields(fixture(name)); });
  }
};

// The two files are read in sequence without a reset between them, since the rules on which file
// wins show only when the second meets values left by the first.
TEST_F(TabrixCIFArchiveReader, FirstFileWinsLastFileWinsAndZ) {
  // The density and the abs-structure text are taken only in an archive run, so the flag has to be
  // set before the first read.
  Tabrix_CIF_Output::Test_Writes::create_archive_run = true;
  (void)Read("archive_first.cif");
  // Both names refer to the global records and are not copies, so the checks after the second read
  // see the new values through them.
  const CD::Crystal_Data& d = CD::crystal_data;
  const Tabrix_CIF_Archive_Fields::CIF_Archive_Fields& a = Tabrix_CIF_Archive_Fields::CIF_archive_fields;
  EXPECT_EQ(Tabrix_Input_Files::Test_Writes::input_files.sample_ID, "sample_A1");
  // Not the _id line before it; the beam then takes the Mo Ka1 line the wavelength is close to.
  EXPECT_FLOAT_EQ(Tabrix_Settings::device.cell_measurement_wavelength, 0.71073f);
  // The measured wavelength stays as read in the device record, while the beam moves from 0.71073
  // to 0.70932. The second file does the same with 1.54184 and 1.5406.
  EXPECT_FLOAT_EQ(d.wavelength, 0.70932f);
  EXPECT_TRUE(d.wavelength_defined);
  EXPECT_FLOAT_EQ(d.Z_unit, 4.f);
  EXPECT_TRUE(d.Z_defined);
  EXPECT_EQ(Tabrix_CIF_Output::Test_Writes::CIF_cell_texts[0], "10.1234(5)");
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.density_meas_text, "1.45");
  EXPECT_EQ(d.molecule_formula, "C12 H10 N2 O");
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.volume, 1234.5f);
  EXPECT_NEAR(Tabrix_Cell::current_cell.volume_esd, 0.3f, 1e-6f);
  EXPECT_TRUE(d.size_defined);
  EXPECT_FLOAT_EQ(Tabrix_Crystal_Size::crystal_size.size_min, 0.10f);
  EXPECT_NEAR(Tabrix_Crystal_Size::crystal_size.crystal_volume, 0.006f, 1e-7f);
  EXPECT_EQ(a.weighting_details, "'calc w=1/[\\s^2^(Fo^2^)+(0.0452P)^2^] where P=(Fo^2^+2Fc^2^)/3'");
  const std::vector<std::string> details = {";", "Flack x determined using 1234 quotients", "[(I+)-(I-)]/[(I+)+(I-)]",
                                            "(Parsons, Flack and Wagner, 2013)", ";"};
  // The text field is stored line by line with both of its ";" delimiters, five entries in total.
  EXPECT_EQ(a.abs_structure_details, details);
  EXPECT_EQ(a.hydrogen_treatment, "constr");  // the refined atom is a carbon; the hydrogen row goes on a line

  (void)Read("archive_second.cif");
  // The sample name follows the last file, unlike the cell text checked next.
  EXPECT_EQ(Tabrix_Input_Files::Test_Writes::input_files.sample_ID, "sample_B2");
  EXPECT_EQ(Tabrix_CIF_Output::Test_Writes::CIF_cell_texts[0], "10.1234(5)");  // first file wins
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.density_meas_text, "1.45");
  EXPECT_EQ(a.measured_fraction_theta_full, "0.981");  // last file wins
  EXPECT_EQ(Tabrix_Settings::device.texts[Tabrix_Settings::COMPUTING_structure_refinement], "'olex2.refine'");
  EXPECT_FLOAT_EQ(Tabrix_Settings::device.cell_measurement_wavelength, 1.54184f);
  EXPECT_FLOAT_EQ(d.wavelength, 1.5406f);
  EXPECT_FLOAT_EQ(d.Z_unit, 12.f);  // 12 formula units are taken like 4
  EXPECT_EQ(d.Z_unit_integer, 12);
  EXPECT_EQ(d.molecule_formula, "C12 H10 N2 O");  // "?" is never taken
  EXPECT_EQ(a.abs_structure_details, details);
  // The treatment is worked out again from the atom rows of each file, so the later one replaces
  // "constr".
  EXPECT_EQ(a.hydrogen_treatment, "mixed");
}

// The same file is read twice, first outside and then inside an archive run, so the flag alone
// accounts for the difference in the abs-structure text.
TEST_F(TabrixCIFArchiveReader, SecondTableOnlyForTheArchiveAndLongTextFields) {
  (void)Read("archive_second.cif");
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.density_meas_text, "?");
  EXPECT_TRUE(Tabrix_CIF_Archive_Fields::CIF_archive_fields.abs_structure_details.empty());
  // No size in the file: none is known.
  EXPECT_FALSE(CD::crystal_data.size_defined);
  Tabrix_CIF_Output::Test_Writes::create_archive_run = true;
  (void)Read("archive_second.cif");
  // Five entries are kept here too, counting the opening ";", so the closing ";" of this field is
  // not among them.
  const std::vector<std::string> five = {";", "line 1", "line 2", "line 3", "line 4"};
  EXPECT_EQ(Tabrix_CIF_Archive_Fields::CIF_archive_fields.abs_structure_details, five);
}

// The archive flag is off here, so the cell length belongs to the items that are taken in any run.
TEST_F(TabrixCIFArchiveReader, EchoLineOfAnItemTaken) {
  AR::item_echo = true;
  const Lines out = Read("archive_second.cif");
  // The 14 characters of the item and 34 blanks fill a column of 48, after which come the path and
  // the value in brackets.
  const std::string expected = std::string("    > _cell_length_a") + std::string(34, ' ') + "extracted from " +
                               fixture("archive_second.cif") + " [11.0000(9)]";
  // Other items can be echoed too, so the line is looked for anywhere in the output and not at a
  // fixed place.
  bool seen = false;
  for (const std::string& l : out) seen = seen || l == expected;
  EXPECT_TRUE(seen) << expected;
}

// The third field of a hydrogen row decides: "calc" on all of them gives "constr", and one "d"
// gives "mixed". Rows of other elements do not count, so carbon and nitrogen with "d" still give
// "constr".
TEST_F(TabrixCIFArchiveReader, HydrogenTreatment) {
  struct Case {
    CL::CIF_Lines lines;
    std::string treatment;
  };
  const CL::CIF_Lines head = {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_calc_flag"};
  // Works on a copy of the header, so the cases do not add rows to each other.
  auto with = [&head](std::vector<std::string> rows) {
    CL::CIF_Lines l = head;
    l.insert(l.end(), rows.begin(), rows.end());
    return l;
  };
  // A remark between rows is skipped, so the hydrogen after it still counts, whereas a blank line
  // ends the table and hides the one below it. Without an atom loop the caller's text is left as
  // it was.
  const std::vector<Case> cases = {
      {with({"C1 C d", "H1 H calc", "H2 H calc"}), "constr"},
      {with({"C1 C d", "# a remark", "H1 H d"}), "mixed"},
      {with({"C1 C d", "N1 N d"}), "constr"},
      {with({"C1 C d", "", "H1 H d"}), "constr"},  // the blank line ends the rows
      {{"data_no_atoms"}, "unchanged"},
  };
  for (const Case& c : cases) {
    std::string t = "unchanged";
    AR::get_hydrogen_treatment(c.lines, t);
    EXPECT_EQ(t, c.treatment) << c.lines.back();
  }
}

}  // namespace
