// The rules of the archive completion on small archives: the data line and its header, the formula values read
// whole, the hydrogen facts, the absorption and SQUEEZE blocks, the device lines, the publication material, the
// author block; and the assembly's formula and date texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Archive_Completion.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "cif_writers/Tabrix_Archive_Assembly.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Squeeze_Results.hpp"
#include "services/Tabrix_Outside_Programs.hpp"
#include "support/listing_support.hpp"
#include "tabrix_text_support.hpp"

namespace AC = Tabrix_Archive_Completion;
using Lines = std::vector<std::string>;
using tabrix_test::count_containing;

namespace {

class TabrixArchiveCompletion : public vxtest::UnitListingTest {
 protected:
  TabrixArchiveCompletion() : UnitListingTest("tabrix_archive_completion_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
    Tabrix_CIF_Blocks::reset_CIF_block_values();
    Tabrix_Squeeze_Results::Test_Writes::squeeze_found = false;
  }
  // The atom loop of a small structure: the type and calc-flag columns, one row per (type, flag).
  static Lines atoms(const std::vector<std::pair<std::string, std::string>>& rows) {
    Lines l = {"loop_", " _atom_site_label", " _atom_site_type_symbol", " _atom_site_fract_x", " _atom_site_calc_flag"};
    int n = 0;
    for (const auto& [type, flag] : rows) l.push_back(type + std::to_string(++n) + " " + type + " 0.1 " + flag);
    l.emplace_back("");
    return l;
  }
  static Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }
};

TEST_F(TabrixArchiveCompletion, TheDataLineOpensTheFrame) {
  // A "data_" in a comment or a value changes nothing; the first real data line is replaced by the header, a
  // second one is copied; the end line names the first sample.
  const Lines out = AC::complete_archive_lines(
      {"# made from data_old by hand", "_publ_section_title 'data_x'", "data_first", "_cell_length_a 5", "data_second"},
      {});
  EXPECT_EQ(count_containing(out, "# made from data_old by hand"), 1);
  EXPECT_EQ(count_containing(out, "_publ_section_title 'data_x'"), 1);
  EXPECT_EQ(count_containing(out, "data_first"), 0);
  EXPECT_EQ(count_containing(out, "data_second"), 1);
  const std::string sample = Tabrix_Outside_Programs::get_sample_ID_from_folder(Tabrix_Outside_Programs::get_current_folder());
  EXPECT_EQ(count_containing(out, "#  CIF file completed and formatted by TABRIX (May 2016)"), 1);
  EXPECT_EQ(count_containing(out, "#===END OF CIF FILE FOR "), 1);
  for (const std::string& l : out) {
    if (l.rfind("#  CIF", 0) == 0 || l.rfind("#-", 0) == 0 || l.rfind("#=", 0) == 0) {
      EXPECT_EQ(l.size(), 78u) << l;
    }
  }
  EXPECT_FALSE(sample.empty());
  // Without any data line: no header, no end line, one separator at the end.
  const Lines none = AC::complete_archive_lines({"_exptl_crystal_colour red"}, {});
  EXPECT_EQ(count_containing(none, "completed and formatted"), 0);
  EXPECT_EQ(count_containing(none, "END OF CIF FILE"), 0);
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none.back(), std::string("#").append(76, '-').append("#"));
}

TEST_F(TabrixArchiveCompletion, FormulaValuesAreReadWhole) {
  struct Case {
    Lines input;
    std::string moiety;
  };
  const std::vector<Case> cases = {
      {{"_chemical_formula_moiety 'C12 H22 O11'"}, "C12 H22 O11"},
      {{"_chemical_formula_moiety", "'C10 H16 N4 2+, 2(Cl -)'"}, "C10 H16 N4 2+, 2(Cl -)"},
      {{"_chemical_formula_moiety", ";", "C10 H16 N4 2+,", " 2(Cl -)", ";"}, "C10 H16 N4 2+, 2(Cl -)"},
      {{"_chemical_formula_moiety", "_chemical_formula_sum 'Na'"}, ""},
  };
  for (const Case& c : cases) {
    Lines input = c.input;
    input.emplace_back("_cell_length_a 5");
    const Lines out = AC::complete_archive_lines(input, {});
    EXPECT_EQ(Tabrix_CIF_Archive_Fields::CIF_archive_fields.chemical_formula_moiety, c.moiety) << c.input.back();
    // One value only: the old value lines are consumed.
    EXPECT_EQ(count_containing(out, "_chemical_formula_moiety"), 1);
    EXPECT_EQ(count_containing(out, std::string("_chemical_formula_moiety").append(16, ' ').append("'").append(c.moiety)), 1);
    EXPECT_EQ(count_containing(out, ";"), 0) << c.input.back();
    EXPECT_EQ(count_containing(out, "_cell_length_a 5"), 1);
  }
}

TEST_F(TabrixArchiveCompletion, HydrogenFacts) {
  const Lines solution = {"_atom_sites_solution_hydrogens geom", "_refine_ls_hydrogen_treatment constr"};
  // Riding H atoms only: constr; one H with another flag: mixed; no H: both lines gone.
  Lines out = AC::complete_archive_lines(join({solution, atoms({{"C", "."}, {"H", "calc"}})}), {});
  EXPECT_EQ(count_containing(out, "_atom_sites_solution_hydrogens geom"), 1);
  EXPECT_EQ(count_containing(out, "_refine_ls_hydrogen_treatment           constr"), 1);
  out = AC::complete_archive_lines(join({solution, atoms({{"H", "calc"}, {"H", "d"}})}), {});
  EXPECT_EQ(count_containing(out, "_refine_ls_hydrogen_treatment           mixed"), 1);
  Tabrix_CIF_Archive_Fields::reset_CIF_archive_fields();
  out = AC::complete_archive_lines(join({solution, atoms({{"C", "."}, {"O", "."}})}), {});
  EXPECT_EQ(count_containing(out, "_atom_sites_solution_hydrogens"), 0);
  EXPECT_EQ(count_containing(out, "_refine_ls_hydrogen_treatment"), 0);
}

TEST_F(TabrixArchiveCompletion, AbsorptionAndSqueezeBlocks) {
  const Lines tabrix_cif = {"data_tabrix", "_exptl_absorpt_coefficient_mu   0.104",
                            "_exptl_absorpt_correction_type  multi-scan", "_exptl_absorpt_correction_T_min 0.907",
                            "#----------------------------------------------------------------------------#",
                            "_not_taken 1"};
  const Lines input = {"_exptl_absorpt_coefficient_mu 0.1", "_exptl_absorpt_correction_type none"};
  // The block replaces the coefficient and gives the type: the input's type line goes.
  Lines out = AC::complete_archive_lines(input, tabrix_cif);
  EXPECT_EQ(count_containing(out, "_exptl_absorpt_coefficient_mu   0.104"), 1);
  EXPECT_EQ(count_containing(out, "_exptl_absorpt_correction_type"), 1);
  EXPECT_EQ(count_containing(out, "multi-scan"), 1);
  EXPECT_EQ(count_containing(out, "_not_taken"), 0);
  // A block without a type keeps the input's; no block keeps the input's coefficient.
  out = AC::complete_archive_lines(input, {"_exptl_absorpt_coefficient_mu   0.104", "#----------"});
  EXPECT_EQ(count_containing(out, "_exptl_absorpt_correction_type none"), 1);
  out = AC::complete_archive_lines(input, {});
  EXPECT_EQ(count_containing(out, "_exptl_absorpt_coefficient_mu 0.1"), 1);
  // Process details in the input: the coefficient is its own; SQUEEZE after the type line, once.
  Tabrix_Squeeze_Results::Test_Writes::squeeze_found = true;
  Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.squeeze_lines = {"# banner", "loop_", "_platon_squeeze_void_nr", "1"};
  out = AC::complete_archive_lines({"_exptl_absorpt_process_details 'x'", "_exptl_absorpt_coefficient_mu 0.1",
                                    "_exptl_absorpt_correction_type none"},
                                   tabrix_cif);
  EXPECT_EQ(count_containing(out, "_exptl_absorpt_coefficient_mu 0.1"), 1);
  EXPECT_EQ(count_containing(out, "SQUEEZE RESULTS"), 1);
  EXPECT_EQ(count_containing(out, "# banner"), 0);
  EXPECT_EQ(count_containing(out, "_platon_squeeze_void_nr"), 1);
  out = AC::complete_archive_lines({"#  SQUEEZE RESULTS", "_exptl_absorpt_correction_type none"}, {});
  EXPECT_EQ(count_containing(out, "SQUEEZE RESULTS"), 1);
}

TEST_F(TabrixArchiveCompletion, DeviceLinesAndComputingTexts) {
  Tabrix_Settings::Device_Settings& d = Tabrix_Test_Access::device;
  d.D8_VENTURE = true;
  d.texts[Tabrix_Settings::MEASUREMENT_device_type] = "'D8 VENTURE'";
  d.texts[Tabrix_Settings::COMPUTING_publication_material] = "first text";
  d.texts[Tabrix_Settings::COMPUTING_publication_material_2] = "second text";
  const Lines input = {"_diffrn_radiation_monochromator graphite", "_diffrn_ambient_temperature 173(2)",
                       "_computing_structure_solution 'SHELXT'", "_computing_publication_material", "'old value'",
                       "_next_item 1"};
  Lines out = AC::complete_archive_lines(input, {});
  ASSERT_GE(out.size(), 6u);
  // Five device lines before the temperature, the input's monochromator dropped.
  EXPECT_EQ(out[0], "_diffrn_measurement_device_type         'D8 VENTURE'");
  EXPECT_EQ(out[4].rfind("_diffrn_radiation_monochromator", 0), 0u);
  EXPECT_EQ(out[5], "_diffrn_ambient_temperature 173(2)");
  EXPECT_EQ(count_containing(out, "graphite"), 0);
  // No solution text for the device: the archive's own stays.
  EXPECT_EQ(count_containing(out, "_computing_structure_solution 'SHELXT'"), 1);
  EXPECT_EQ(count_containing(out, "          first text"), 1);
  EXPECT_EQ(count_containing(out, "          second text"), 1);
  EXPECT_EQ(count_containing(out, "'old value'"), 0);
  EXPECT_EQ(count_containing(out, "_next_item 1"), 1);
  // A value on the item's line: the next line is the input's own.
  out = AC::complete_archive_lines({"_computing_publication_material 'old'", "'kept line'"}, {});
  EXPECT_EQ(count_containing(out, "'kept line'"), 1);
  // A device type in the input: no device lines, the monochromator still dropped.
  out = AC::complete_archive_lines({"_diffrn_measurement_device_type 'x'", "_diffrn_radiation_monochromator g",
                                    "_diffrn_ambient_temperature 173(2)"},
                                   {});
  EXPECT_EQ(out[0], "_diffrn_measurement_device_type 'x'");
  EXPECT_EQ(out[1], "_diffrn_ambient_temperature 173(2)");
  // Another device: nothing before the temperature.
  d = Tabrix_Settings::Device_Settings{};
  d.XCALIBUR = true;
  out = AC::complete_archive_lines({"_diffrn_ambient_temperature 173(2)"}, {});
  EXPECT_EQ(out[0], "_diffrn_ambient_temperature 173(2)");
}

TEST_F(TabrixArchiveCompletion, AuthorBlockAndSymmetry) {
  Tabrix_Test_Access::switches.CIF_deposition = true;
  const Lines input = {"#  CIF files read  : job", "data_job", "_cell_length_a 5"};
  Lines out = AC::complete_archive_lines(input, {});
  EXPECT_EQ(count_containing(out, "AUTHORS DETAILS"), 1);
  EXPECT_EQ(count_containing(out, "_publ_section_abstract"), 0);
  // The group's operators before the cell when the input has none, closed by a line of one blank.
  EXPECT_EQ(count_containing(out, "_space_group_symop_operation_xyz"), 1);
  Tabrix_Test_Access::switches.CIF_publication_text = true;
  out = AC::complete_archive_lines(input, {});
  EXPECT_EQ(count_containing(out, "_publ_section_abstract"), 1);
  // An archive that has its authors: the line is copied, nothing added.
  out = AC::complete_archive_lines({"#  AUTHORS DETAILS", "#  CIF files read  : job", "_symmetry_equiv_pos_as_xyz",
                                    "_cell_length_a 5"},
                                   {});
  EXPECT_EQ(count_containing(out, "AUTHORS DETAILS"), 1);
  EXPECT_EQ(count_containing(out, "_space_group_symop_operation_xyz"), 0);
}

TEST_F(TabrixArchiveCompletion, EmbeddedFilesFromTheWinGXSettings) {
  const std::filesystem::path job = dir_ / "job";
  std::filesystem::create_directories(job);
  std::ofstream(job / "abc.res") << "TITL abc\nEND\n";
  std::ofstream(job / "abc.hkl") << "   1   0   0   10.00    1.00\n";
  std::ofstream(dir_ / "wingx.ini") << "StructureDirectory=" << job.string() << "\nStructureName=abc\n";
  ::setenv("WINGXDIR", dir_.c_str(), 1);
  Tabrix_Test_Access::settings.include_RES_file = true;
  Tabrix_Test_Access::switches.include_HKL_file = true;
  Lines out = AC::complete_archive_lines({"_refine_diff_density_rms 0.05", "_next 1"}, {});
  EXPECT_EQ(out[0], "_refine_diff_density_rms 0.05");
  EXPECT_EQ(out[1], "");
  EXPECT_EQ(count_containing(out, "_iucr_refine_instructions_details"), 1);
  EXPECT_EQ(count_containing(out, " .res SHELXL file: abc.res"), 1);
  EXPECT_EQ(count_containing(out, "TITL abc"), 1);
  EXPECT_EQ(count_containing(out, "_iucr_refine_reflections_details"), 1);
  EXPECT_EQ(count_containing(out, "   1   0   0   10.00    1.00"), 1);
  EXPECT_EQ(count_containing(out, "# End of hkl file"), 1);
  // A settings file without the two keys: one message, nothing embedded.
  std::ofstream(dir_ / "wingx.ini") << "[Other]\nKey=1\n";
  out = AC::complete_archive_lines({"_refine_diff_density_rms 0.05"}, {});
  EXPECT_EQ(count_containing(out, "_iucr_refine"), 0);
  ::unsetenv("WINGXDIR");
}

TEST_F(TabrixArchiveCompletion, BrokenAndLargeArchives) {
  // An unterminated text field as the moiety: its value runs to the end, nothing is written twice.
  Lines out = AC::complete_archive_lines({"_chemical_formula_moiety", ";", "C2 H6"}, {});
  EXPECT_EQ(Tabrix_CIF_Archive_Fields::CIF_archive_fields.chemical_formula_moiety, "C2 H6");
  EXPECT_EQ(count_containing(out, "C2 H6"), 1);
  // An archive that ends inside its atom loop: the rows once, the handler's empty line, the end of the pass.
  out = AC::complete_archive_lines({"data_x", "loop_", "_atom_site_label", "_atom_site_type_symbol", "C1 C", "O1 O"}, {});
  EXPECT_EQ(count_containing(out, "C1"), 1);
  EXPECT_EQ(count_containing(out, "O1"), 1);
  // A large archive with its reflections embedded: every line is copied once, in order.
  Lines big = {"data_big", "_refine_diff_density_rms 0.05", "_shelx_hkl_file", ";"};
  for (int i = 0; i < 200000; ++i) big.push_back("   1   2   3   10.00    1.00");
  big.emplace_back(";");
  for (int i = 0; i < 20000; ++i) big.push_back("_item_" + std::to_string(i) + " 1");
  out = AC::complete_archive_lines(big, {});
  EXPECT_EQ(count_containing(out, "   1   2   3   10.00    1.00"), 200000);
  EXPECT_EQ(count_containing(out, "_item_19999 1"), 1);
}

TEST(TabrixArchiveAssembly, FormulaAndDateTexts) {
  namespace AA = Tabrix_Archive_Assembly;
  EXPECT_EQ(AA::normalised_formula("C12 H10 CL2 O"), "C12 H10 Cl2 O");
  EXPECT_EQ(AA::normalised_formula("c6 h5 br o"), "C6 H5 Br O");
  EXPECT_EQ(AA::normalised_formula("  C2   H6  "), "C2 H6");
  EXPECT_EQ(AA::normalised_formula(""), "");
  struct Date {
    const char* folder;
    const char* date;
  };
  for (const Date& d : {Date{"C:\\data\\abc12_nov16", "nov16"}, Date{"/home/x/abc12_nov16", "nov16"},
                        Date{"C:\\my_data\\abc", "data"}, Date{"/home/x/abc", ""}}) {
    EXPECT_EQ(AA::experiment_date_text(d.folder), d.date) << d.folder;
  }
  Tabrix_Test_Access::switches.include_HKL_file = false;
  EXPECT_EQ(AA::archive_file_name(), "tabrix_archive.cif");
  Tabrix_Test_Access::switches.include_HKL_file = true;
  EXPECT_EQ(AA::archive_file_name(), "tabrix_archive_hkl.cif");
  Tabrix_Test_Access::switches.include_HKL_file = false;
}

}  // namespace
