// The blocks of the calculator's CIF output: symmetry, chemistry, atoms, geometry, experiment and reflections,
// the channel lent to P4P.cif and given back, and tabrix.cif kept whole when it is reopened in a run.
#include "help/Tabrix_CIF_Blocks.hpp"

#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Data_Stores.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace CO = Tabrix_CIF_Output;
namespace CB = Tabrix_CIF_Blocks;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

namespace {

// The width test is needed because the sizes are unsigned: for a name longer than the width the
// difference would wrap to a huge number of blanks. "_cell_formula_units_Z" has 21 characters, so
// a width of 41 adds 20 blanks, and a name that fills the width comes back unchanged.
std::string pad(const std::string& name, std::size_t width) {
  return name + std::string(width > name.size() ? width - name.size() : 0, ' ');
}

// The CIF files are written to the current directory under fixed names, so each test works inside
// dir_ and goes back to the old directory afterwards.
class TabrixCIFBlocks : public vxtest::UnitListingTest {
 protected:
  TabrixCIFBlocks() : UnitListingTest("tabrix_cif_blocks_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    // Must be saved before the next line changes it, as TearDown() returns to this path.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    Tabrix_Start_Values::set_global_defaults();
    CD::reset_crystal_data();
    Tabrix_Cell::reset_cell();
    CO::Test_Writes::CIF_result_file_begun = false;
    CO::Test_Writes::create_archive_run = false;
  }
  void TearDown() override {
    // The file is closed while its directory is still the current one, and the current directory
    // leaves dir_ before the base class cleans up.
    CO::close_CIF_result_file();
    CO::Test_Writes::CIF_result_file_begun = false;
    CO::Test_Writes::create_archive_run = false;
    Tabrix_Data_Stores::deallocate_HKL_arrays();
    CD::reset_crystal_data();
    std::filesystem::current_path(old_);
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  Lines file(const std::string& name) { return vxtest::ReadLines((dir_ / name).string()); }
  // What the calls appended to a fresh tabrix.cif after "data_tabrix" and its empty line.
  Lines blocks(const std::function<void()>& call) {
    // Clearing this flag makes the next open start a new tabrix.cif. Without it the file would be
    // appended to, and the result would include blocks from earlier calls in the same test.
    CO::Test_Writes::CIF_result_file_begun = false;
    Capture(6, [] { CO::open_CIF_result_file(); });
    Capture(6, call);
    // Closing comes before reading, so that everything written has reached the file.
    CO::close_CIF_result_file();
    Lines all = file("tabrix.cif");
    // The search skips whatever header stands above the data line; the offset of 2 then passes
    // that line and the empty one after it.
    const auto data = std::find(all.begin(), all.end(), "data_tabrix");
    return Lines(data + 2, all.end());
  }
  // Gives the lines of one block alone; as each call starts a new file, blocks can be compared in
  // any order.
  Lines block(const std::string& name) {
    return blocks([&name] { Tabrix_CIF_Blocks::write_CIF_file(name); });
  }
  std::filesystem::path old_;
};

// A name that selects nothing still writes one empty line, while DIST_values is recognised and
// writes no line at all. Trailing blanks in a name are ignored, but a leading blank or lower case
// makes it unknown.
TEST_F(TabrixCIFBlocks, ShortBlocksAndNamesThatSelectNothing) {
  CD::crystal_data.Z_unit = 4.f;
  CD::crystal_data.wavelength = 0.71073f;
  Tabrix_Test_Access::device.cell_measurement_wavelength = 1.54184f;
  CB::Test_Writes::CIF_block_values.F000_value = 1234.5f;
  struct Case {
    std::string name;
    Lines lines;
  };
  // Values that were not set show their start state: -1 for the cell measurement counts and
  // angles, and "?" for the formula and its weight.
  const std::vector<Case> cases = {
      {"ZUNIT", {pad("_cell_formula_units_Z", 41) + " 4.0"}},
      {"WAVE   ", {pad("_diffrn_radiation_wavelength", 40) + "   0.71073"}},
      {"CELL_WAVE", {pad("_cell_measurement_wavelength", 40) + "   1.54184"}},
      {"CIF_THMIN,THMAX",
       {pad("_cell_measurement_reflns_used", 39) + "    -1", pad("_cell_measurement_theta_min", 39) + " -1.00",
        pad("_cell_measurement_theta_max", 39) + " -1.00"}},
      {"F000", {pad("_exptl_crystal_F_000", 46) + "  1234.5"}},
      {"CHEMICAL_2",
       {"_chemical_formula_sum                  '?'", "_chemical_formula_weight                ?", " "}},
      {"CRYSTAL_SYSTEM", {""}},
      {"DIST_values", {}},
      {"DIST",
       {"", "loop_", "_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_distance",
        "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"}},
      {"D8V_CU", {""}},
      {"", {""}},
      {"zunit", {""}},
      {" ZUNIT", {""}},
  };
  // The quotes in the message make leading and trailing blanks of a name visible.
  for (const Case& c : cases) EXPECT_EQ(block(c.name), c.lines) << "'" << c.name << "'";

  // With a name set, the block gains an empty line and the _chemical_name_common row at the top.
  // The blanks before the formula are removed, and the weight 180.157 is rounded to 180.16.
  CD::crystal_data.molecule_name = "aspirin";
  CD::crystal_data.molecule_formula = "  C9 H8 O4";
  CB::Test_Writes::CIF_block_values.formula_weight = 180.157f;
  EXPECT_EQ(block("CHEMICAL_2"), (Lines{"", "_chemical_name_common                  'aspirin'",
                                        "_chemical_formula_sum                  'C9 H8 O4'",
                                        pad("_chemical_formula_weight", 40) + "  180.16", " "}));
  // Without these two values the same block was a single empty line in the table above.
  CB::Test_Writes::CIF_block_values.P4P_crystal_system = "monoclinic";
  CB::Test_Writes::CIF_block_values.P4P_space_group = "P 2/m";
  EXPECT_EQ(block("CRYSTAL_SYSTEM"), (Lines{"", "_symmetry_cell_setting                  'monoclinic'",
                                            "_symmetry_space_group_name_H-M          'P 2/m'", ""}));
}

// The operators come from the SYMM list or from the group, and in an archive run stored rows take
// precedence over the group's. With none of these the block is 8 lines long, and each operator
// adds one row from index 7 on.
TEST_F(TabrixCIFBlocks, SpaceGroupRowsFromTheGroupTheSymmOperatorsOrTheArchiveStore) {
  const Lines none = block("SPACE_GROUP");
  EXPECT_EQ(none, (Lines{"", "_space_group_crystal_system              '?'", "_space_group_name_H-M_alt                '?'",
                         "_space_group_name_Hall                   '?'", "_space_group_IT_number                   '?'",
                         "loop_", "  _space_group_symop_operation_xyz", ""}));

  CD::Symmetry_Operator op;
  op.text = {"-x", "y+1/2", "-z"};
  CD::crystal_data.symmetry_operators.push_back(op);
  Lines out = block("SPACE_GROUP");
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[7], "'-x, y+1/2, -z'");

  // The list has to be emptied first, so that the rows below can come from the group and not from
  // SYMM.
  CD::crystal_data.symmetry_operators.clear();
  CD::crystal_data.current_space_group_symbol = "P 21/c";
  CD::crystal_data.space_group_defined = true;
  out = block("SPACE_GROUP");
  // The 8 fixed lines and the four operators of P 21/c make 12.
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[1], pad("_space_group_crystal_system", 41) + "monoclinic");
  EXPECT_EQ(out[2], "_space_group_name_H-M_alt                'P 21/c'");
  EXPECT_EQ(out[3], "_space_group_name_Hall                   '-P 2ybc'");
  EXPECT_EQ(out[4], pad("_space_group_IT_number", 41) + " 14");
  EXPECT_EQ(out[7].front(), '\'');
  EXPECT_EQ(out[11], "");

  // In an archive run the rows copied from the structure CIF are kept as read; the others are the group's own.
  CO::Test_Writes::create_archive_run = true;
  auto& store = Tabrix_CIF_Archive_Fields::Test_Writes::CIF_archive_fields.operator_store;
  ASSERT_EQ(store.size(), 192u);
  // Just the second slot is filled, so row 7 remains the group's own operator and row 8 shows the
  // stored text. The stored text differs from what any operator set in this test would give, which
  // makes its source plain.
  store[1] = "'-x, y+1/2, -z+1/2'";
  const Lines archive = block("SPACE_GROUP");
  EXPECT_EQ(archive[7], out[7]);
  EXPECT_EQ(archive[8], "'-x, y+1/2, -z+1/2'");

  // The PyMOL form numbers the group's operators when SYMM gave none, and leaves the SYMM list empty; each operator
  // is one quoted value of the loop.
  CO::Test_Writes::create_archive_run = false;
  out = block("SPACE_GROUP_PYMOL");
  // Seven lines come before the numbered operators, which fill rows 7 to 10.
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(out[0], pad("_symmetry_cell_setting", 41) + "monoclinic");
  EXPECT_EQ(out[4], "loop_");
  EXPECT_EQ(out[7], "1 'x, y, z'");
  EXPECT_EQ(out[10].substr(0, 2), "4 ");
  EXPECT_TRUE(CD::crystal_data.symmetry_operators.empty());
}

// Labels longer than their column push the rest of the row to the right and are not cut, because
// the label is what ties an atom to its other rows.
TEST_F(TabrixCIFBlocks, AtomRowsKeepWholeLabels) {
  CD::Atom c12;
  c12.label = "C12";
  c12.type = "C";
  c12.coord = {0.1234f, 0.5f, 0.75f};
  // B equals 8 pi squared times U, and 78.956835 is that factor, so the row must show U as 0.02500
  // again.
  c12.Biso = 0.025f * 78.956835f;
  CD::Atom fe;
  fe.label = "Fe1234";
  fe.type = "Fe";
  fe.coord = {0.f, 0.f, 0.f};
  fe.aniso = true;
  // The Uani column shows the mean of the first three terms: (0.01 + 0.02 + 0.03) / 3 = 0.02.
  fe.Uaniso = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  fe.occupancy = 0.5f;
  CD::crystal_data.atoms = {c12, fe};
  const Lines rows = block("ATOM");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "C12  C      0.12340  0.50000  0.75000  0.02500 Uiso  1.00000");
  EXPECT_EQ(rows[1], "Fe1234 Fe     0.00000  0.00000  0.00000  0.02000 Uani  0.50000");
  // The isotropic atom gets a row here as well, so the block has one row per atom.
  const Lines aniso = block("ATOMS_ANISO");
  ASSERT_EQ(aniso.size(), 2u);
  // Stored U11 U22 U33 U12 U13 U23, written U11 U22 U33 U23 U13 U12.
  EXPECT_EQ(aniso[1], "Fe1234   0.01000   0.02000   0.03000   0.00600   0.00500   0.00400");
  EXPECT_EQ(aniso[0].substr(0, 4), "C12 ");
  // The PyMOL rows end after the coordinates, without U and occupancy.
  const Lines pymol = block("ATOMS_PYMOL");
  EXPECT_EQ(pymol.back(), "Fe1234 Fe     0.00000  0.00000  0.00000");
  EXPECT_EQ(block("ATOMS_HEADER_LOOP")[1], "   _atom_site_label");
  EXPECT_EQ(block("ATOMS_ANISO_HEADER")[0], " ");
}

// An ACTA session read back by the suite's CIF reader: the cell with its esds, the group and the atoms.
TEST_F(TabrixCIFBlocks, TheResultFileReadsBackAsTheSameStructure) {
  Tabrix_Cell::set_cell({7.1234f, 8.5f, 9.25f, 90.f, 101.5f, 90.f});
  // The esds are written into the test's view of the cell record together with the flag that says
  // they are known; the checks on sig below depend on them.
  Tabrix_Test_Access::cell_record.cell.sig_a = 0.0012f;
  Tabrix_Test_Access::cell_record.cell.sig_beta = 0.02f;
  Tabrix_Test_Access::cell_record.cell_esd_known = true;
  CD::crystal_data.current_space_group_symbol = "P 21/c";
  CD::crystal_data.space_group_defined = true;
  CD::Atom a;
  a.label = "O1_long";
  a.type = "O";
  a.coord = {0.1f, 0.2f, 0.3f};
  a.Biso = 1.5f;
  CD::crystal_data.atoms = {a};
  blocks([] {
    // The order matters for the reader: the loop header has to stand directly before the atom rows
    // it describes.
    for (const char* b : {"UNIT_CELL_INFO", "CELL_PARAM_ESD", "SPACE_GROUP", "ATOMS_HEADER", "ATOMS_HEADER_LOOP",
                          "ATOM"}) {
      Tabrix_CIF_Blocks::write_CIF_file(b);
    }
  });
  const Lines text = file("tabrix.cif");
  ORVL_Structure_Files::Text_Lines lines(static_cast<int>(text.size()));
  // Text_Lines counts from one and the vector from zero, hence the shift.
  for (std::size_t i = 0; i < text.size(); ++i) lines(static_cast<int>(i) + 1) = text[i];
  vx::rt::FVec<float, 6> cell{}, sig{};
  int first = 1;
  ORVL_Structure_Files::Read_CIF_Cell(lines, first, lines.size(), cell, &sig);
  // Elements 1 to 6 are a, b, c, alpha, beta and gamma, so index 5 is beta with its esd of 0.02.
  EXPECT_NEAR(cell(1), 7.1234f, 1e-4f);
  EXPECT_NEAR(sig(1), 0.0012f, 1e-6f);
  EXPECT_NEAR(cell(5), 101.5f, 1e-4f);
  EXPECT_NEAR(sig(5), 0.02f, 1e-6f);
  ORVL_Cell_Metrics::Cell_Type c;
  ORVL_Crystallographic_Symmetry::Space_Group g;
  ORVL_Atoms::Atom_List atoms;
  ORVL_Structure_Files::Read_CIF_Structure(lines, lines.size(), c, g, atoms);
  EXPECT_EQ(g.Number, 14);
  // Stops the test here unless exactly one atom was read, as the next lines access atom 1.
  ASSERT_EQ(atoms.Atom_Count, 1);
  EXPECT_EQ(atoms.Atoms(1).Label.trimmed(), "O1_long");
  EXPECT_NEAR(atoms.Atoms(1).Position(3), 0.3f, 1e-5f);
}

// The absorption text wins over the number when it holds a value. The number is written as a
// tenth, so 12.5 becomes 1.250, and with neither given the row ends in "?".
TEST_F(TabrixCIFBlocks, AbsorptionAndTransmission) {
  // A reference to the global record: each value set below stays in force for the later blocks
  // until it is changed.
  CB::CIF_Block_Values& v = CB::Test_Writes::CIF_block_values;
  const std::string mu = "_exptl_absorpt_coefficient_mu";
  v.absorption_mu = 12.5f;
  EXPECT_EQ(block("ABSORPTION").back(), pad(mu, 54) + "  1.250");
  v.absorption_mu_text = "0.543";
  EXPECT_EQ(block("ABSORPTION").back(), pad(mu, 54) + "0.543");
  v.absorption_mu_text = "?";
  v.absorption_mu = 0.f;
  EXPECT_EQ(block("ABSORPTION").back(), "_exptl_absorpt_coefficient_mu                        ?");

  const std::string tmin = pad("_exptl_absorpt_correction_T_min", 54);
  struct Case {
    bool archive;
    float ratio, tmin, tmax;
    std::string line;
  };
  // Outside the archive form the minimum is written as it stands. In that form it is the ratio
  // times the maximum, 0.85 * 0.9 = 0.765, while a ratio of -999 is not multiplied in. A minimum
  // of zero gives "?" even though ratio and maximum are present.
  const std::vector<Case> cases = {
      {false, 0.85f, 0.7f, 0.9f, tmin + "  0.700"},
      {true, 0.85f, 0.7f, 0.9f, tmin + "  0.765"},
      {true, -999.f, 0.8f, 0.9f, tmin + "  0.788"},
      {true, 0.85f, 0.f, 0.9f, "_exptl_absorpt_correction_T_min                      ?"},
  };
  for (const Case& c : cases) {
    v.archive_cif_argument = c.archive;
    v.sadabs_ratio = c.ratio;
    v.transmission_min = c.tmin;
    v.transmission_max = c.tmax;
    EXPECT_EQ(block("TMIN"), (Lines{c.line})) << c.archive << " " << c.ratio;
  }

  // The maximum is still the 0.9 left by the last case above. The stored SADABS lines are added
  // below it as remarks, which makes 7 lines, or 10 with the ratio line.
  v.sadabs_transmission_line = "Tmin 0.61 Tmax 0.75";
  Lines out = block("TMAX");
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0], pad("_exptl_absorpt_correction_T_max", 54) + "  0.900");
  EXPECT_EQ(out[4], "# Tmin 0.61 Tmax 0.75                #");
  v.sadabs_ratio_line = "Ratio 0.85";
  out = block("TMAX");
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[8], "# Ratio 0.85         #");
  CO::Test_Writes::create_archive_run = true;
  // In an archive run the remarks are left out and the value row stands alone, although both texts
  // are still set.
  EXPECT_EQ(block("TMAX").size(), 1u);
  CO::Test_Writes::create_archive_run = false;

  // One stored line gives a block of 5 lines; the second one is then written at the end,
  // unchanged.
  v.squeeze_lines = {"first line of the file"};
  EXPECT_EQ(block("SQUEEZE").size(), 5u);
  v.squeeze_lines.push_back("_platon_squeeze_details ?");
  EXPECT_EQ(block("SQUEEZE").back(), "_platon_squeeze_details ?");
}

// Several names share one block, so the pairs are compared with each other before the rows of one
// of them are checked.
TEST_F(TabrixCIFBlocks, DiffractometerBlocks) {
  // The whole set of texts is filled first and two entries are replaced afterwards; in the other
  // order the copy would overwrite them.
  Tabrix_Test_Access::device.texts = Tabrix_Test_Access::device.XCALIBUR_texts;
  Tabrix_Test_Access::device.texts[Tabrix_Settings::MEASUREMENT_method] = "'\\w scans'";
  Tabrix_Test_Access::device.texts[Tabrix_Settings::COMPUTING_data_collection] = "'CrysAlis CCD'";
  EXPECT_EQ(block("APEX"), block("D8V"));
  EXPECT_EQ(block("XCALIBUR"), block("SUPERNOVA"));
  EXPECT_EQ(block("EVAL_PROGRAMS"), block("DENZO_PROGRAMS"));
  const Lines x = block("XCALIBUR");
  ASSERT_EQ(x.size(), 5u + 8u + 5u + 6u);
  // This block puts the item on one line and its value on the next, whereas DATACOL keeps both on
  // one line with a wider name column.
  EXPECT_EQ(x[7], pad("_diffrn_measurement_method", 35));
  EXPECT_EQ(x[8], "'\\w scans'");
  EXPECT_EQ(x[18], pad("_computing_data_collection", 32));
  EXPECT_EQ(x[19], std::string(10, ' ') + "'CrysAlis CCD'");
  const Lines k = block("KCCD");
  EXPECT_EQ(k.size(), 5u + 11u);
  EXPECT_EQ(block("DATACOL")[6], pad("_diffrn_measurement_method", 39) + "'\\w scans'");
  const Lines p = block("COMPUTER_PROGRAMS");
  EXPECT_EQ(p.size(), 5u + 4u);
  EXPECT_EQ(p[5].substr(0, 34), "_computing_structure_solution    '");
  CO::Test_Writes::create_archive_run = true;
  // The archive run adds three rows to the four of a normal run.
  EXPECT_EQ(block("COMPUTER_PROGRAMS").size(), 5u + 7u);
}

// The block has one line above the reflection count and six limits below it, 8 lines in all; the
// theta rows come on top of that when the wavelength is defined.
TEST_F(TabrixCIFBlocks, ReflectionLimitsAndRows) {
  const std::string h_min = pad("_diffrn_reflns_limit_h_min", 40);
  // An empty store has no limits to give.
  Lines out = block("DATA_LIMITS");
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[1], pad("_diffrn_reflns_number", 40) + "     0");
  EXPECT_EQ(out[2], h_min + "     ?");

  // The capacity has to be set before the arrays are allocated, since it later limits the number
  // of rows.
  Tabrix_Test_Access::settings.Max_ref = 4;
  Tabrix_Data_Stores::allocate_HKL_arrays();
  auto& a = Tabrix_Data_Stores::Test_Writes::HKL_arrays;
  const int h[2] = {-1, 3}, k[2] = {2, 0}, l[2] = {10, -4};
  // The store counts from one and the local arrays from zero. The first reflection has the
  // smallest h and the largest l, so the limits must be found separately for each index.
  for (int i = 1; i <= 2; ++i) {
    a.h(i) = h[i - 1];
    a.k(i) = k[i - 1];
    a.l(i) = l[i - 1];
    a.code(i) = 1;
    // Gives 5 and 10 degrees, so the greatest theta is 10.00.
    a.Theta_hkl(i) = 5.f * static_cast<float>(i);
  }
  a.F2(1) = 123.456f;
  a.sig_F2(1) = 1.5f;
  CB::Test_Writes::CIF_block_values.reflection_count = 2;
  Tabrix_Test_Access::cell_record.cell_known = true;
  out = block("DATA_LIMITS");
  ASSERT_EQ(out.size(), 8u);  // no wavelength: no theta lines
  EXPECT_EQ(out[2], h_min + "    -1");
  EXPECT_EQ(out[7], pad("_diffrn_reflns_limit_l_max", 40) + "    10");
  CD::crystal_data.wavelength_defined = true;
  out = block("DATA_LIMITS");
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[9], pad("_diffrn_reflns_theta_max", 40) + " 10.00");
  // A count beyond the store is cut to it.
  CB::Test_Writes::CIF_block_values.reflection_count = 99;
  out = block("HKL_DATA");
  ASSERT_EQ(out.size(), 5u + 7u + 4u);
  EXPECT_EQ(out[12], "  -1    2   10   123.46     1.50    1");
}

// Each element spells its own position, 0.01 * (10 * 2 + 1) = 0.21 for row 2 and column 1, so a
// swapped row and column would show at once. The first index runs fastest in the output: UB_11 is
// followed by UB_21.
TEST_F(TabrixCIFBlocks, OrientationMatrixColumnByColumn) {
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) Tabrix_Test_Access::cell_record.UB_matrix(i, j) = 0.01f * static_cast<float>(10 * i + j);
  }
  const Lines out = block("MATRIX_SAINT");
  ASSERT_EQ(out.size(), 5u + 1u + 9u + 1u);
  EXPECT_EQ(out[6], pad("_diffrn_orient_matrix_UB_11", 29) + " 0.1100000");
  EXPECT_EQ(out[7], pad("_diffrn_orient_matrix_UB_21", 29) + " 0.2100000");
  EXPECT_EQ(out[14], pad("_diffrn_orient_matrix_UB_33", 29) + " 0.3300000");
}

// P4P.cif borrows the channel; tabrix.cif gets it back for appending, and a later ACTA (after RESET closed the
// file) appends too: one header, every block kept.
TEST_F(TabrixCIFBlocks, TheResultFileIsNeverEmptiedInARun) {
  // WAVE is written while P4P holds the channel and so belongs to P4P.cif; CELL_WAVE comes after
  // the channel is returned and goes to tabrix.cif. The steps have to run in this order within one
  // capture.
  Capture(6, [] {
    CO::open_CIF_result_file();
    Tabrix_CIF_Blocks::write_CIF_file("ZUNIT");
    Tabrix_CIF_Blocks::write_CIF_file("P4P");
    Tabrix_CIF_Blocks::write_CIF_file("WAVE");
    CO::return_CIF_channel();
    Tabrix_CIF_Blocks::write_CIF_file("CELL_WAVE");
    CO::close_CIF_result_file();
    // The flag that marks the file as begun is still set after closing, so this open appends and
    // writes no second header.
    CO::open_CIF_result_file();
    CO::open_CIF_result_file();  // a second ACTA while open does nothing
    Tabrix_CIF_Blocks::write_CIF_file("F000");
    CO::close_CIF_result_file();
  });
  const Lines p4p = file("P4P.cif");
  ASSERT_GE(p4p.size(), 3u);
  EXPECT_EQ(p4p[p4p.size() - 3], "data_P4P");
  EXPECT_EQ(p4p.back().substr(0, 28), "_diffrn_radiation_wavelength");
  const Lines cif = file("tabrix.cif");
  EXPECT_EQ(std::count(cif.begin(), cif.end(), "data_tabrix"), 1);
  ASSERT_GE(cif.size(), 3u);
  // The last three rows are ZUNIT, CELL_WAVE and F000 in the order of writing, which shows that
  // neither the loan of the channel nor the reopening lost a block.
  EXPECT_EQ(cif[cif.size() - 3].substr(0, 21), "_cell_formula_units_Z");
  EXPECT_EQ(cif[cif.size() - 2].substr(0, 28), "_cell_measurement_wavelength");
  EXPECT_EQ(cif.back().substr(0, 20), "_exptl_crystal_F_000");

  // Without ACTA the channel is given back to nobody.
  CO::close_CIF_request();
  Capture(6, [] {
    Tabrix_CIF_Blocks::write_CIF_file("P4P");
    CO::return_CIF_channel();
  });
  // Zero means that no channel is open: with the request closed, returning the channel does not
  // reopen tabrix.cif.
  EXPECT_EQ(CO::Test_Writes::CIF_channel, 0);
}

// The same name in UTF-8 and in Latin-1 must give the same CIF text, in which a backslash and an
// accent sign come before the plain letter.
TEST(TabrixCIFText, AccentedLettersInLatin1AndUTF8) {
  struct Case {
    std::string in, out;
  };
  // The byte c3 starts a two-byte letter only if a continuation byte follows. "(" is not one, so
  // both characters pass through unchanged.
  const std::vector<Case> cases = {
      {"H\xc3\xa9l\xc3\xa8ne No\xc3\xabl", "H\\'el\\`ene No\\\"el"},
      {"H\xe9l\xe8ne No\xebl", "H\\'el\\`ene No\\\"el"},
      {"\xe0\xe2\xee\xef\xf4\xf9\xfb\xfc\xe7\xf1\xea", "\\`a\\^a\\^i\\\"i\\^o\\`u\\^u\\\"u\\,c\\~n\\^e"},
      {"Gr\xc3\xbc\xc3\x9f", "Gr\\\"u\xc3\x9f"},  // sharp s has no CIF form: kept as it is
      {"\xc3(", "\xc3("},                          // no UTF-8 sequence: a Latin-1 letter
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(CO::verif_CIF_character(c.in), c.out) << c.in;
}

}  // namespace
