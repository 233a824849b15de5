// The calculator's start values, the settings file with its sections and the beam and diffractometer derived from it.
#include "model/Tabrix_CIF_Archive_Fields.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "services/Tabrix_Debug.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/keywords/Tabrix_Interactive.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

namespace fs = std::filesystem;
namespace TS = Tabrix_Settings;
using vxtest::Lines;

namespace {

// Writes small settings files, has them read over the default values and checks the records they
// change: settings, switches, device texts, anode table, beam and user matrices. Each test gets a
// work folder as the current one and a program folder that TABRIX points to. Load does the usual
// round: write the file, set the defaults, read, return the screen lines. The defaults must come
// before the reading, since they would overwrite what the file set. All these records are global,
// so SetUp and TearDown both put them back.
class TabrixSettingsTest : public vxtest::UnitListingTest {
 protected:
  TabrixSettingsTest() : UnitListingTest("tabrix_settings_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    old_dir_ = fs::current_path();
    work_ = dir_ / "work";
    program_ = dir_ / "program";
    fs::create_directories(work_);
    fs::create_directories(program_);
    fs::current_path(work_);
    ::setenv("TABRIX", program_.c_str(), 1);
    ::unsetenv("PLOTVANE");
    Tabrix_Shell::reset_shell();
    // An empty record comes first because the defaults do not reset all of it: shortcuts, for one,
    // survive set_global_defaults.
    Tabrix_Test_Access::settings = TS::Settings_Record{};
    Tabrix_Start_Values::set_global_defaults();
  }
  void TearDown() override {
    // The process leaves work_ first, so it no longer stands in a folder below dir_ when the base
    // class tears down.
    fs::current_path(old_dir_);
    ::unsetenv("TABRIX");
    Tabrix_Test_Access::settings = TS::Settings_Record{};
    Tabrix_Start_Values::set_global_defaults();
    UnitListingTest::TearDown();
  }
  // The settings file in the current folder, read after the defaults; the screen lines of the reading.
  Lines Load(const std::string& ini) {
    { std::ofstream(work_ / "tabrix.ini") << ini; }
    // By now the stream above is closed and the text is on disk. Setting the defaults on each Load
    // lets a loop over many files start every case from the same values.
    Tabrix_Start_Values::set_global_defaults();
    return Capture(6, [] { Tabrix_Start_Values::read_setting_file(); });
  }
  fs::path old_dir_, work_, program_;
};

// Gives the first row marked as selected, or null when no anode is chosen. The pointer goes into
// the live table, so a later choice of radiation changes what it shows.
const TS::Anode_Row* selected_anode() {
  for (const TS::Anode_Row& r : TS::X_anode_table) {
    if (r.selected) return &r;
  }
  return nullptr;
}

TEST_F(TabrixSettingsTest, StartValues) {
  const TS::Settings_Record& s = TS::settings;
  EXPECT_EQ(s.Max_ref, 500000);
  EXPECT_EQ(s.hkl_format, "(3I4,2F8.2,I4,6F8.5)");
  EXPECT_EQ(s.SHELX_hkl_format, s.hkl_format);
  EXPECT_TRUE(Tabrix_Settings::switches.skip_start_menu);
  EXPECT_FALSE(Tabrix_Settings::switches.include_HKL_file);
  EXPECT_EQ(Tabrix_Settings::switches.pdp_beam, "x-rays");
  EXPECT_FLOAT_EQ(s.CIF_torsion_limit, 170.f);
  EXPECT_FLOAT_EQ(s.LOCK_wave_value, 0.02f);
  EXPECT_FLOAT_EQ(s.INS_temperature, -999.f);
  // The beam starts as X-rays, yet no anode is chosen until a radiation code or a device names
  // one.
  EXPECT_EQ(selected_anode(), nullptr);
  EXPECT_EQ(s.USER_name, "?");
  EXPECT_EQ(s.structure_solution_cif_ref, "SIR97 (Altomare et al., 1999)");
  EXPECT_TRUE(TS::beam.beam_is_X_rays);
  EXPECT_FLOAT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.Z_unit, 1.f);

  const TS::Device_Settings& d = TS::device;
  // Numbering starts at 1, and only fields 1 to 25 are unknown throughout; the publication text
  // checked next lies beyond them.
  for (int k = 1; k <= 25; ++k) EXPECT_EQ(d.texts[k], "?") << k;
  EXPECT_EQ(d.texts[TS::COMPUTING_publication_material], "WinGX publication routines (Farrugia, 2012),");
  EXPECT_EQ(d.APEX_texts[TS::MEASUREMENT_device_type], "'APEXII, Bruker-AXS'");
  EXPECT_EQ(d.APEX_texts[TS::COMPUTING_data_reduction], "'Bruker APEX2 (Bruker, 2014)'");
  // Where a diffractometer has no text of its own, its set may carry the general one, as here.
  EXPECT_EQ(d.APEX_texts[28], d.texts[28]);
  EXPECT_EQ(d.KCCD_texts[26], "?");
  // An unfilled field is not the same in all sets: field 26 is "?" for KCCD but empty for
  // XCALIBUR.
  EXPECT_EQ(d.XCALIBUR_texts[26], "");
  EXPECT_EQ(d.XCALIBUR_texts[TS::RADIATION_type], "");
  EXPECT_EQ(d.D8V_CU_texts[TS::RADIATION_wavelength], "1.54178");
  EXPECT_EQ(d.SUPERNOVA_texts[TS::DIFFRACTION_detector_area], "5.2474");
  for (int k : {1, 7, 19, 20}) EXPECT_EQ(d.X2S_texts[k], "") << k;
  for (const std::string& t : d.D8_VENTURE_texts.field) EXPECT_EQ(t, "");
  EXPECT_EQ(d.SADABS_absorption_text[0].find("multi-scan"), 53u);  // 23 blanks after the name
  EXPECT_EQ(d.CrysAlisPro_absorption_text[0].find("multi-scan"), 56u);

  const std::vector<std::string> symbols = {"Ag", "Mo", "Cu", "Ni", "Co", "Fe", "Cr"};
  // The order is fixed because rows are also addressed by number: row 6 in the next check is
  // chromium.
  for (std::size_t i = 0; i < symbols.size(); ++i) EXPECT_EQ(TS::X_anode_table[i].symbol, symbols[i]);
  EXPECT_FLOAT_EQ(TS::X_anode_table[6].Kb, 2.08491f);
  // Profile 0 is the X-ray pattern and profile 1 the neutron pattern; the keys starting with X_
  // and N_ in a settings file go to them in this way.
  EXPECT_EQ(TS::pattern_profile[0].profile_kind, 2);
  EXPECT_FLOAT_EQ(TS::pattern_profile[1].scale, 100.f);
}

TEST_F(TabrixSettingsTest, AnodeCodes) {
  struct Case {
    std::string code;
    std::string symbol;  // "" for none
    float wavelength;
  };
  // A code is X, an optional underscore and a two-letter symbol, with blanks allowed after it.
  // X_MOO is too long, XM too short, and MOX does not begin with X. Lower case is refused here,
  // although X_Mo in a settings file does find its anode.
  const std::vector<Case> cases = {
      {"X_MO", "Mo", 0.70932f}, {"XCU", "Cu", 1.5406f}, {"X_MO   ", "Mo", 0.70932f}, {"XNI", "Ni", 1.65794f},
      {"X_NI", "Ni", 1.65794f}, {"XAG", "Ag", 0.55942f}, {"X_CR", "Cr", 2.28975f},    {"X_MOO", "", 0.f},
      {"MOX", "", 0.f},         {"XM", "", 0.f},         {"x_mo", "", 0.f},
  };
  auto& cd = Tabrix_Crystal_Data::Test_Writes::crystal_data;
  for (const Case& c : cases) {
    // No anode has this wavelength, so a 9 afterwards shows that the value was left alone.
    cd.wavelength = 9.f;
    TS::get_X_radiation(c.code);
    const TS::Anode_Row* r = selected_anode();
    if (c.symbol.empty()) {
      // A refused code must also clear the earlier choice: X_CR has just selected chromium when
      // X_MOO is tried.
      EXPECT_EQ(r, nullptr) << c.code;
      EXPECT_FALSE(cd.wavelength_defined) << c.code;
      EXPECT_FALSE(TS::beam.X_anode_found) << c.code;
      EXPECT_FLOAT_EQ(cd.wavelength, 9.f) << c.code;  // kept, but counts as not given
    } else {
      // Stops the test here on a null row, which the next line would read through.
      ASSERT_NE(r, nullptr) << c.code;
      EXPECT_EQ(r->symbol, c.symbol);
      EXPECT_FLOAT_EQ(cd.wavelength, c.wavelength) << c.code;
      EXPECT_TRUE(cd.wavelength_defined && TS::beam.X_anode_found) << c.code;
    }
  }
}

TEST_F(TabrixSettingsTest, SectionCases) {
  struct Case {
    std::string name, ini;
    std::function<void()> check;
  };
  // References to the live records: the checks below are built before any file is read, but each
  // sees the values left by its own Load.
  const TS::Settings_Record& s = TS::settings;
  const Tabrix_Settings::Command_Line_Switches& sw = Tabrix_Settings::switches;
  // For hkl_reflections the fraction is cut off (1234.7 gives 1234) and 500000 is the ceiling;
  // 600000 and 0 both end at that default. Headers must start in column 1. The values 0 and no
  // switch an option off, but a capital N does not. A torsion limit of 200 is refused and 170
  // stays. The order of lines counts too: distangle.out is taken only after expert_mode has been
  // switched on.
  const std::vector<Case> cases = {
      {"hkl_reflections 1234.7", "[ARRAYS DIMENSIONS]\nhkl_reflections = 1234.7\n", [&] { EXPECT_EQ(s.Max_ref, 1234); }},
      {"hkl_reflections 600000", "[ARRAYS DIMENSIONS]\nhkl_reflections = 600000\n", [&] { EXPECT_EQ(s.Max_ref, 500000); }},
      {"hkl_reflections 500000", "[ARRAYS DIMENSIONS]\nhkl_reflections = 500000\n", [&] { EXPECT_EQ(s.Max_ref, 500000); }},
      {"hkl_reflections 200000", "[ARRAYS DIMENSIONS]\nhkl_reflections = 200000\n", [&] { EXPECT_EQ(s.Max_ref, 200000); }},
      {"hkl_reflections 0", "[ARRAYS DIMENSIONS]\nhkl_reflections = 0\n", [&] { EXPECT_EQ(s.Max_ref, 500000); }},
      {"temperature 100K", "[CREATE INS]\ntemperature = 100K\nu_threshold = 0.1\n",
       [&] {
         // The K marks kelvin, which is converted with 273: 100 - 273 = -173. A plain 25 is taken
         // as degrees Celsius.
         EXPECT_FLOAT_EQ(s.INS_temperature, -173.f);
         EXPECT_FLOAT_EQ(s.U_threshold, 0.1f);
       }},
      {"temperature 25", "[CREATE INS]\ntemperature = 25\n", [&] { EXPECT_FLOAT_EQ(s.INS_temperature, 25.f); }},
      {"indented [CREATE INS]", "  [CREATE INS]\ntemperature = 25\n", [&] { EXPECT_FLOAT_EQ(s.INS_temperature, -999.f); }},
      {"skip_start_menu N", "[OPTIONS]\nskip_start_menu = N\n", [&] { EXPECT_TRUE(sw.skip_start_menu); }},
      {"skip_start_menu 0", "[OPTIONS]\nskip_start_menu = 0\n", [&] { EXPECT_FALSE(sw.skip_start_menu); }},
      {"skip_start_menu n", "[OPTIONS]\nskip_start_menu = no\n", [&] { EXPECT_FALSE(sw.skip_start_menu); }},
      {"cif_torsion_limit 200", "[OPTIONS]\ncif_torsion_limit = 200\n", [&] { EXPECT_FLOAT_EQ(s.CIF_torsion_limit, 170.f); }},
      {"cif_torsion_limit 120.", "[OPTIONS]\nCIF_torsion_limit = 120.\n", [&] { EXPECT_FLOAT_EQ(s.CIF_torsion_limit, 120.f); }},
      {"debug_level_3", "[OPTIONS]\ndebug_level_3 = 1\n",
       [&] { EXPECT_TRUE(Tabrix_Debug::switches.debug_mode && Tabrix_Debug::switches.debug_level_2 && Tabrix_Debug::switches.debug_level_3); }},
      {"debug", "[OPTIONS]\ndebug = 1\n", [&] { EXPECT_TRUE(Tabrix_Debug::switches.debug_mode && !Tabrix_Debug::switches.debug_level_2 && !Tabrix_Debug::switches.debug_level_3); }},
      {"distangle before expert", "[OPTIONS]\ndistangle.out = 1\nexpert_mode = 1\n",
       [&] { EXPECT_TRUE(Tabrix_Settings::session.expert_mode && !s.keep_distangle_out); }},
      {"distangle after expert", "[OPTIONS]\nexpert_mode = y\ndistangle.out = 1\n", [&] { EXPECT_TRUE(s.keep_distangle_out); }},
      {"hkl_format", "[OPTIONS]\nhkl_format = '3I4,2F8.2'\ncartesian_frame%type = c\n",
       [&] {
         // The quotes are removed and the missing parentheses added.
         EXPECT_EQ(s.hkl_format, "(3I4,2F8.2)");
         EXPECT_EQ(s.cartesian_frame_axis, "x // c");
       }},
      {"switches only one way", "[OPTIONS]\ncif_format80 = yes\ninclude_res_file = no\nupdate_parameters = 0\n",
       [&] { EXPECT_TRUE(s.CIF_format80 && !s.include_RES_file && !s.update_parameters); }},
      {"create_PAT_PRF_out", "[COMMAND LINE ARGUMENTS]\ncreate_PAT_PRF_out = 1\ncreate_cel = no\n",
       [&] {
         // One key sets three flags in different records, and each has to follow; create_ins in
         // the next case must leave the pattern output alone.
         EXPECT_TRUE(s.command_line_create.PAT_PRF && sw.create_PAT_PRF && s.create_PAT_PRF_output);
         EXPECT_FALSE(s.command_line_create.CEL || s.create_requests.CREATE_CEL);
       }},
      {"create_ins", "[COMMAND LINE ARGUMENTS]\ncreate_ins = yes\n",
       [&] { EXPECT_TRUE(s.command_line_create.INS && s.create_requests.CREATE_INS && !s.create_PAT_PRF_output); }},
      {"indented remark ends [PARAMETERS]", "[PARAMETERS]\ni_sig = 5\n   ! remark\nthreshold = 0.5\n",
       [&] {
         // i_sig stands before the remark and is taken. The threshold after it is no longer in a
         // section, so it keeps its default of 0.03.
         EXPECT_FLOAT_EQ(s.SEARCH_I_sig, 5.f);
         EXPECT_FLOAT_EQ(s.SEARCH_threshold, 0.03f);
       }},
      {"column-1 remark inside [PARAMETERS]", "[PARAMETERS]\ni_sig = 5\n! remark\nthreshold = 0.5 ! I_max\n",
       [&] { EXPECT_FLOAT_EQ(s.SEARCH_threshold, 0.5f); }},
      {"unreadable number ends its section", "[PARAMETERS]\ni_sig = abc\nthreshold = 0.5\n[OPTIONS]\nexpert_mode=1\n",
       [&] {
         // The unreadable value leaves the default 3, and the rest of the section is lost with it.
         // The reader then goes on to the next header, so expert_mode is still set.
         EXPECT_FLOAT_EQ(s.SEARCH_I_sig, 3.f);
         EXPECT_FLOAT_EQ(s.SEARCH_threshold, 0.03f);
         EXPECT_TRUE(Tabrix_Settings::session.expert_mode);
       }},
      {"lower-case [parameters] is no header", "[parameters]\ni_sig = 5\n", [&] { EXPECT_FLOAT_EQ(s.SEARCH_I_sig, 3.f); }},
      {"a header met again", "[PARAMETERS]\nd_max_a = 2.5\n\n[PARAMETERS]\nd_max_a = 3.5\n",
       [&] {
         // A section may come twice, and the later value wins. The default is set along with the
         // current distance.
         EXPECT_FLOAT_EQ(s.CONNECTIVITY_dmax, 3.5f);
         EXPECT_FLOAT_EQ(s.CONNECTIVITY_dmax_default, 3.5f);
       }},
      {"[device] in lower case", "[device]\nWave_A = 0.71073\nlaboratory = Lab 4\ntemperature = 150(2) K\n",
       [&] {
         // The wavelength is kept as the text typed and also as a number, in the crystal data and
         // for the cell measurement.
         EXPECT_EQ(TS::device.DEVICE_wave, "0.71073");
         EXPECT_FLOAT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength, 0.71073f);
         EXPECT_TRUE(Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined);
         EXPECT_FLOAT_EQ(TS::device.cell_measurement_wavelength, 0.71073f);
         EXPECT_EQ(TS::device.DEVICE_lab, "Lab 4");
         // The unit is dropped, but the uncertainty in parentheses stays, because this field is
         // text.
         EXPECT_EQ(TS::device.cell_measurement_temperature, "150(2)");
       }},
      {"user initials", "[USER]\nname = zorn\nfirst_name = xyla\nemail = x@z.org\n",
       [&] {
         // Both initials are put in capitals. They are formed when first_name is read, so the name
         // has to be known by then; the next case turns the two lines round and gets none.
         EXPECT_EQ(s.USER_initials, "X.Z.");
         EXPECT_EQ(s.USER_email, "x@z.org");
       }},
      {"initials need the name first", "[AUTHOR]\nfirst_name = xyla\nname = zorn\n", [&] { EXPECT_EQ(s.USER_initials, "?"); }},
      {"outside programs", "browser = \"/no/such/Browser\"\nkeywords = notes\nEDITOR=vi\nEDITOR=/bin/sh\n",
       [&] {
         // The name is stored in capitals with its quotes. A program counts as defined only if its
         // file exists, and this one does not.
         EXPECT_EQ(s.browser.name, "\"/NO/SUCH/BROWSER\"");
         EXPECT_FALSE(s.browser.defined);
         EXPECT_EQ(s.word.name, "NOTES");
         // The second EDITOR line replaces the first.
         EXPECT_EQ(s.editor.name, "/BIN/SH");
         EXPECT_TRUE(s.editor.defined);  // the lower-case spelling exists
       }},
      {"[PROGRAMS] references win", "[DEVICE]\ndiffractometer = APEX\n[PROGRAMS]\nstructure_refinement_cif_ref = SHELXL-2014\n",
       [&] {
         // The reference goes into the settings and also replaces the matching APEX text; the
         // other APEX texts, such as the device type, stay.
         EXPECT_EQ(s.structure_refinement_cif_ref, "SHELXL-2014");
         EXPECT_EQ(TS::device.texts[TS::COMPUTING_structure_refinement], "SHELXL-2014");
         EXPECT_EQ(TS::device.texts[TS::MEASUREMENT_device_type], "'APEXII, Bruker-AXS'");
       }},
      {"pattern profiles", "[PATTERN SIMULATION (Pseudo-Voigt profile)]\nX_profile_U = 0.01\nN_pattern_scale = 7\nX_pattern_step = \n",
       [&] {
         EXPECT_FLOAT_EQ(TS::pattern_profile[0].U, 0.01f);
         EXPECT_FLOAT_EQ(TS::pattern_profile[1].scale, 7.f);
         // The key without a value leaves the step at 0.01.
         EXPECT_FLOAT_EQ(TS::pattern_profile[0].step, 0.01f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines screen = Load(c.ini);
    // Nothing may be printed in any case, not even for values that are refused.
    EXPECT_TRUE(screen.empty());
    c.check();
  }
}

TEST_F(TabrixSettingsTest, WebAddressesStopAtTen) {
  std::string ini = "[WEB ADDRESS]\n";
  for (int i = 1; i <= 12; ++i) {
    ini += "  site_" + std::to_string(i) + " = https://example.org/" + std::to_string(i) + "\n";
    // This line must be passed over without using up a slot: the fourth site still lands in slot
    // 3, counted from 0.
    if (i == 3) ini += "no equals sign here\n";
  }
  Load(ini);
  const TS::Settings_Record& s = TS::settings;
  // Twelve addresses are offered; the last two are dropped.
  EXPECT_EQ(s.WEB_count, 10);
  // The name is put in capitals and keeps the blanks around it, while the address keeps its case
  // and loses the leading blank.
  EXPECT_EQ(s.WEB_name[0], "  SITE_1 ");
  EXPECT_EQ(s.WEB_address[9], "https://example.org/10");
  EXPECT_EQ(s.WEB_name[3], "  SITE_4 ");
}

TEST_F(TabrixSettingsTest, UserMatricesGoToTheSlotTheirKeyNames) {
  Lines screen = Load(
      "[USER TRANSFORMATION MATRICES]\n"
      "mat_1 = 1 0 0 0 1 0 0 0 1 ! identity\n"
      "MAT_1 = 0 1 0 1 0 0 0 0 -1 ! swap a and b\n"
      "mat_3 = 1 2 3 ! too few numbers\n"
      "mat_6 = 1 0 0 0 1 0 0 0 1 ! no such slot\n"
      "mat_2 = -1 0 0 0 -1 0 0 0 -1 !\n"
      "  mat_4 = 1 0 0 0 1 0 0 0 1\n"
      "\n"
      "mat_5 = 1 0 0 0 1 0 0 0 1\n");
  const TS::Settings_Record& s = TS::settings;
  // Only the key without a slot is reported. The row with too few numbers and the indented key are
  // passed over in silence.
  EXPECT_EQ(screen, (Lines{"   => tabrix.ini: mat_6 is no user matrix (mat_1 to mat_5): the line is skipped."}));
  EXPECT_EQ(s.user_matrix_count, 2);  // slot 3 holds no matrix, the blank line ends the section
  // mat_1 is given twice and the second matrix wins, so this element is 1 and not the 0 of the
  // identity.
  EXPECT_FLOAT_EQ(s.user_matrices[0][0][1], 1.f);
  EXPECT_FLOAT_EQ(s.user_matrices[0][2][2], -1.f);
  EXPECT_EQ(s.user_matrix_texts[0], "swap a and b");
  EXPECT_EQ(s.user_matrix_texts[1], "");  // a "!" at the end gives no text
  // The remark is stored even though the three numbers before it make no matrix.
  EXPECT_EQ(s.user_matrix_texts[2], "too few numbers");
  EXPECT_FALSE(s.user_matrix_read[2]);
  // Slot 4: its key was indented and so not recognised.
  EXPECT_FALSE(s.user_matrix_read[3]);
  // MATR #35 to #39 reach them: the matrices read, their comments; a slot without numbers keeps the identity.
  namespace RT = Tabrix_Reference_Tables;
  // The list counts from 0, so entry 34 is MATR #35 and holds user matrix 1.
  EXPECT_EQ(RT::transformation_list[34].transformation_matrix, s.user_matrices[0]);
  EXPECT_FLOAT_EQ(RT::transformation_list[35].transformation_matrix[1][1], -1.f);
  EXPECT_FLOAT_EQ(RT::transformation_list[36].transformation_matrix[2][2], 1.f);
  EXPECT_EQ(RT::transformation_list[34].transformation_text, "#35: user matrix #1");
  EXPECT_EQ(RT::user_matrix_texts[0], "swap a and b");
  // Slot 2 has an empty remark, so the built-in text stays in the table.
  EXPECT_EQ(RT::user_matrix_texts[1], "#u 2: user matrix #2");
  // The defaults put the built-in entries back.
  Tabrix_Start_Values::set_global_defaults();
  // Back to the identity: the defaults also undo what the file put into the reference tables, not
  // only the settings record.
  EXPECT_FLOAT_EQ(RT::transformation_list[34].transformation_matrix[0][1], 0.f);
  EXPECT_EQ(RT::user_matrix_texts[0], "#u 1: user matrix #1");
}

TEST_F(TabrixSettingsTest, ShortcutsStopAtTenAndSurviveTheDefaults) {
  std::string ini = "[USER SHORTCUTS]\n";
  for (int i = 1; i <= 11; ++i) ini += "s" + std::to_string(i) + "= CELL " + std::to_string(i) + " ! cubic\n";
  // A section after the full list shows that the refused eleventh shortcut does not end the
  // reading.
  ini += "[OPTIONS]\nskip_start_menu = no\n";
  Lines screen = Load(ini);
  const TS::Settings_Record& s = TS::settings;
  EXPECT_EQ(screen, (Lines{"   => tabrix.ini: USER SHORTCUTS holds at most 10 shortcuts: the others are skipped."}));
  ASSERT_EQ(s.shortcut_count, 10);
  EXPECT_EQ(s.shortcut_name[9], "s10");
  // The remark after "!" and the blanks before it are not part of the command.
  EXPECT_EQ(s.shortcut_text[9], "CELL 10");
  EXPECT_FALSE(Tabrix_Settings::switches.skip_start_menu);
  // The defaults again (as RESET does): the switches come back, the shortcuts stay until the file is read.
  Tabrix_Test_Access::switches.results_output = false;  // NO_OUT on the command line
  Tabrix_Start_Values::set_global_defaults();
  EXPECT_TRUE(Tabrix_Settings::switches.skip_start_menu);
  EXPECT_TRUE(Tabrix_Settings::switches.results_output);
  EXPECT_EQ(s.shortcut_count, 10);
  // The file is still in the current folder, so reading it again switches the start menu off once
  // more.
  Capture(6, [] { Tabrix_Start_Values::read_setting_file(); });
  EXPECT_FALSE(Tabrix_Settings::switches.skip_start_menu);
}

TEST_F(TabrixSettingsTest, ShortcutsReplaceAWholeLine) {
  // The name and command are in lower case here, yet the typed C finds the shortcut and the result
  // is in capitals.
  Load("[USER SHORTCUTS]\nc = cell 5 5 5 90 90 90 ! cubic\n");
  struct Case {
    std::string typed, line;
  };
  // The first word must equal the name, so CX is left alone. What is typed after the name is
  // dropped: C 6 6 6 gives the stored cell with 5 5 5.
  for (const Case& c : std::vector<Case>{{"C 6 6 6", "CELL 5 5 5 90 90 90"}, {"CX", "CX"}, {"C", "CELL 5 5 5 90 90 90"},
                                         {"CELL 1", "CELL 1"}}) {
    // A copy, because apply_shortcuts changes the line in place.
    std::string line = c.typed;
    Tabrix_Interactive::apply_shortcuts(line);
    EXPECT_EQ(line, c.line) << c.typed;
  }
}

TEST_F(TabrixSettingsTest, WhereTheFileIsLookedFor) {
  struct Case {
    std::string name, tabrix, plotvane;
    bool here, in_program;
    Lines screen;
    std::string ini;
  };
  const std::string folder = program_.string();
  const std::string missing = "!! " + folder + "/tabrix.ini does not exist. Default values will be used.";
  // The current folder comes before TABRIX, and TABRIX before PLOTVANE. Quotes and a trailing
  // backslash are taken off the folder name. When TABRIX is set but holds no file, the message
  // names that folder alone; with neither variable set the defaults are used without a word.
  const std::vector<Case> cases = {
      {"the current folder first", folder, "", true, true, {}, "tabrix.ini"},
      {"the TABRIX folder", folder, "", false, true, {}, folder + "/tabrix.ini"},
      {"a TABRIX folder without the file", folder, folder + "/p", false, false, {"   ", "  " + missing, "   "}, ""},
      {"trailing backslash and quotes", "\"" + folder + "\\\"", "", false, false, {"   ", "  " + missing, "   "}, ""},
      {"PLOTVANE when TABRIX is not set", "", folder + "\\", false, true, {}, folder + "/tabrix.ini"},
      {"nothing anywhere", "", "", false, false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both places are cleared first, since the case before may have left a file in either.
    fs::remove(work_ / "tabrix.ini");
    fs::remove(program_ / "tabrix.ini");
    // The two files differ in their number, so Max_ref tells which one was read: 11 for the
    // current folder, 22 for the program folder and 500000 for none.
    if (c.here) std::ofstream(work_ / "tabrix.ini") << "[ARRAYS DIMENSIONS]\nhkl_reflections = 11\n";
    if (c.in_program) std::ofstream(program_ / "tabrix.ini") << "[ARRAYS DIMENSIONS]\nhkl_reflections = 22\n";
    // An empty entry means that the variable is removed, not that it is set to an empty text.
    c.tabrix.empty() ? ::unsetenv("TABRIX") : ::setenv("TABRIX", c.tabrix.c_str(), 1);
    c.plotvane.empty() ? ::unsetenv("PLOTVANE") : ::setenv("PLOTVANE", c.plotvane.c_str(), 1);
    Tabrix_Start_Values::set_global_defaults();
    // Emptied so that the path found in the case before cannot pass for this one.
    Tabrix_Test_Access::settings.TABRIX_ini.clear();
    const Lines screen = Capture(6, [] { Tabrix_Start_Values::read_setting_file(); });
    EXPECT_EQ(screen, c.screen);
    EXPECT_EQ(TS::settings.TABRIX_ini, c.ini);
    EXPECT_EQ(TS::settings.Max_ref, c.here ? 11 : c.in_program ? 22 : 500000);
    if (!c.tabrix.empty()) {
      // The style sheet is taken from the TABRIX folder even when the settings file came from the
      // current one.
      EXPECT_EQ(TS::settings.TABRIX_css, folder + "/tabrix.css");
    }
  }
  ::unsetenv("PLOTVANE");
}

TEST_F(TabrixSettingsTest, TheFileIsAlsoFoundInCapitals) {
  // A folder holding only TABRIX.INI gives that file, named as it is; tabrix.ini comes first where both are.
  const std::string folder = program_.string();
  ::unsetenv("PLOTVANE");
  ::setenv("TABRIX", folder.c_str(), 1);
  struct Case {
    bool here_upper, program_lower, program_upper;
    std::string ini;
    int max_ref;
  };
  // The folder counts before the spelling: in the first case TABRIX.INI here beats tabrix.ini in
  // the program folder. Within one folder the lower-case name wins, as the third case shows with
  // 33.
  for (const Case& c : {Case{true, true, false, "TABRIX.INI", 11}, Case{false, false, true, folder + "/TABRIX.INI", 22},
                        Case{false, true, true, folder + "/tabrix.ini", 33}}) {
    // All four possible files go, because each case depends on which ones are absent.
    for (const fs::path& f : {work_ / "tabrix.ini", work_ / "TABRIX.INI", program_ / "tabrix.ini", program_ / "TABRIX.INI"}) {
      fs::remove(f);
    }
    if (c.here_upper) std::ofstream(work_ / "TABRIX.INI") << "[ARRAYS DIMENSIONS]\nhkl_reflections = 11\n";
    if (c.program_upper) std::ofstream(program_ / "TABRIX.INI") << "[ARRAYS DIMENSIONS]\nhkl_reflections = 22\n";
    if (c.program_lower) std::ofstream(program_ / "tabrix.ini") << "[ARRAYS DIMENSIONS]\nhkl_reflections = 33\n";
    Tabrix_Start_Values::set_global_defaults();
    Tabrix_Test_Access::settings.TABRIX_ini.clear();
    const Lines screen = Capture(6, [] { Tabrix_Start_Values::read_setting_file(); });
    EXPECT_EQ(screen, Lines{}) << c.ini;
    EXPECT_EQ(TS::settings.TABRIX_ini, c.ini);
    EXPECT_EQ(TS::settings.Max_ref, c.max_ref) << c.ini;
  }
  for (const fs::path& f : {work_ / "TABRIX.INI", program_ / "tabrix.ini", program_ / "TABRIX.INI"}) fs::remove(f);
  ::unsetenv("TABRIX");
}

TEST_F(TabrixSettingsTest, BeamAndDiffractometerFromTheDevice) {
  struct Case {
    std::string diffractometer, radiation, wave;
    std::string anode;  // "" for none
    bool neutrons;
    std::string kind;
    std::string radiation_type;  // field 2 of the current texts
  };
  // With the wave unknown, the radiation code selects the anode. A given wave selects none, but
  // the radiation text is still filled in. Only neut counts as neutrons; neutrons written out does
  // not. D8V_Cu selects copper whatever radiation is given, while the neutron flag stays. A longer
  // name may still be recognised, such as APEXII AXS Bruker, but D8 VENTURE II is not.
  const std::vector<Case> cases = {
      {"?", "X_Mo", "?", "Mo", false, "", "MoK\\a"},
      {"?", "X_Mo", "0.71073", "", false, "", "MoK\\a"},
      {"?", "neut", "1.2", "", true, "", "?"},
      {"?", "neutrons", "1.2", "", false, "", "?"},
      {"D8V_Cu", "NEUT", "?", "Cu", true, "D8V_CU", ""},
      {"D8 VENTURE", "X_Cu", "?", "Cu", false, "D8_VENTURE", ""},
      {"D8 VENTURE II", "X_Cu", "1.54", "", false, "", "CuK\\a"},
      {"APEXII AXS Bruker", "X_Cu", "1.54", "", false, "APEX", ""},
      {"Bruker SMART X2S benchtop", "?", "?", "", false, "", "?"},
      {"SuperNova", "X_Mo", "?", "Mo", false, "SUPERNOVA", ""},
      {"excalibur", "?", "?", "", false, "XCALIBUR", ""},
      {"Saphire 3", "?", "?", "", false, "XCALIBUR", ""},
      {"KCCD", "XMO", "?", "Mo", false, "KCCD", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diffractometer + " / " + c.radiation + " / " + c.wave);
    Load("[DEVICE]\ndiffractometer = " + c.diffractometer + "\nradiation = " + c.radiation + "\nwave = " + c.wave + "\n");
    const TS::Device_Settings& d = TS::device;
    const TS::Anode_Row* r = selected_anode();
    EXPECT_EQ(r == nullptr ? std::string() : r->symbol, c.anode);
    EXPECT_EQ(TS::beam.beam_is_neutrons, c.neutrons);
    EXPECT_EQ(TS::beam.beam_is_X_rays, !c.neutrons);
    // D8_VENTURE counts as a kind of its own only when neither variant is on, because its flag may
    // be set along with theirs.
    const std::vector<std::pair<std::string, bool>> kinds = {
        {"APEX", d.APEX}, {"D8V_CU", d.D8V_CU}, {"D8_VENTURE", d.D8_VENTURE && !d.D8V_CU && !d.D8V_MO},
        {"KCCD", d.KCCD}, {"XCALIBUR", d.XCALIBUR}, {"SUPERNOVA", d.SUPERNOVA}, {"X2S", d.X2S}};
    // Checks all the flags, so at most one kind can be on, and none when the expected kind is
    // empty.
    for (const auto& [name, on] : kinds) EXPECT_EQ(on, name == c.kind) << name;
    // A recognised device brings its own set of texts; only otherwise do the radiation and wave of
    // the file show in these fields.
    if (c.kind.empty()) {
      EXPECT_EQ(d.texts[TS::diffrn_radiation_type], c.radiation_type);
      EXPECT_EQ(d.texts[TS::diffrn_radiation_wavelength], c.wave);
    }
  }
  Load("[DEVICE]\ndiffractometer = D8V_Cu\nradiation = NEUT\nwave = ?\n");
  // The device overrules the file: NEUT was given, but the stored radiation is the copper code.
  EXPECT_EQ(TS::device.DEVICE_radiation, "X_Cu");
  EXPECT_EQ(TS::device.texts, TS::device.D8V_CU_texts);
  // This number comes from the copper row of the anode table, not from the 1.54178 in the device's
  // texts.
  EXPECT_FLOAT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength, 1.5406f);
}

TEST_F(TabrixSettingsTest, JunkNeverStopsTheReader) {
  std::string junk = "[OPTIONS]\n";
  junk += std::string(1000, 'x') + "=" + std::string(400, 'y') + "\n";
  // The zero byte is added as a single character so that it stays inside the key; within a plain
  // literal the text would end there.
  junk += std::string("expert_mode") + '\0' + "=1\n";
  junk += "=\n==\n[DEVICE]\nwave=\nwave = , \ntemperature = '\n[USER SHORTCUTS]\n=\n = \n[USER TRANSFORMATION MATRICES]\n";
  // 1e40 is beyond the range of a float, so this row must not count as a matrix although it has
  // nine numbers.
  junk += "mat_1 = 1e40 0 0 0 1 0 0 0 1\nmat_= 1\nmat_x\n";
  Load(junk);
  EXPECT_EQ(TS::settings.user_matrix_count, 0);
  // The lines "=" and " = " each count as a shortcut with an empty name and text.
  EXPECT_EQ(TS::settings.shortcut_count, 2);
  // Neither the empty wave nor the lone comma may be taken as a wavelength.
  EXPECT_FALSE(Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined);
}

// Runs without the fixture: it touches only the archive fields, which it first fills with other
// values so that a field the defaults leave out would show.
TEST(TabrixGlobalDefaults, TheArchiveFieldsStartUnknownButTheHydrogenTreatment) {
  namespace AF = Tabrix_CIF_Archive_Fields::Test_Writes;
  AF::CIF_archive_fields.Flack = "0.01(2)";
  AF::CIF_archive_fields.hydrogen_treatment = "mixed";
  // A late entry of the store, so the check over all entries below fails if the defaults fill only
  // the first ones.
  AF::CIF_archive_fields.operator_store[95] = "x,y,z";
  AF::CIF_archive_fields.abs_structure_details.push_back("Flack x");
  Tabrix_Start_Values::set_global_defaults();
  const AF::CIF_Archive_Fields& f = AF::CIF_archive_fields;
  EXPECT_EQ(f.hydrogen_treatment, "constr");
  for (const std::string* t : {&f.formula_weight, &f.Flack, &f.res_checksum, &f.hkl_checksum, &f.Rint, &f.theta_full,
                               &f.weighting_details, &f.diff_density_rms, &f.chemical_formula_moiety}) {
    EXPECT_EQ(*t, "?");
  }
  for (const std::string& t : f.operator_store) EXPECT_EQ(t, "?");
  // This list is emptied rather than filled with "?", since its entries are added one at a time.
  EXPECT_TRUE(f.abs_structure_details.empty());
}

}  // namespace
