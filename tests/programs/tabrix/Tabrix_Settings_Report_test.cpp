// SETTING: the report of the settings in effect, section by section, and the one line without a settings file.
#include "services/Tabrix_Debug.hpp"
#include "app/shell/Tabrix_Settings_Report.hpp"

#include "app/keywords/Tabrix_Interactive.hpp"
#include "model/Tabrix_Settings.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"
#include "programs/tabrix/model_test_access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using vxtest::Lines;

namespace {

// Prints the settings report from known values and compares its lines, blanks included. SetUp lets
// the base class prepare the listing before it puts in the default settings, and the tests then
// write straight into the settings record, so no settings file is read. TearDown switches expert
// mode off and resets the shell, because both are shared by the whole program and would add lines
// to later reports.
class TabrixSettingsReport : public vxtest::UnitListingTest {
 protected:
  TabrixSettingsReport() : UnitListingTest("tabrix_settings_report_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Start_Values::set_global_defaults();
  }
  void TearDown() override {
    Tabrix_Settings::set_expert_mode(false);
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  Lines report() { return Capture(6, [] { Tabrix_Settings_Report::output_setting(); }); }
  static int count(const Lines& out, const std::string& line) {
    return static_cast<int>(std::count(out.begin(), out.end(), line));
  }
};

TEST_F(TabrixSettingsReport, WithoutASettingsFileOneLine) {
  // The name of the settings file alone decides between the one line and the full report; the
  // default values are still in place here.
  Tabrix_Test_Access::settings.TABRIX_ini.clear();
  EXPECT_EQ(report(), (Lines{"   ", "    No tabrix.ini setting file has been defined.", "   "}));
}

TEST_F(TabrixSettingsReport, SectionsAndTheirLines) {
  Tabrix_Settings::Settings_Record& s = Tabrix_Test_Access::settings;
  s.TABRIX_ini = "tabrix.ini";
  s.Max_ref = 500000;
  s.WEB_count = 2;
  s.WEB_name[0] = "LAB";
  s.WEB_address[0] = "https://lab.example.org";
  // Names are fitted to ten characters: LAB is padded with blanks, and this one is cut to
  // CRYSTALLOG.
  s.WEB_name[1] = "CRYSTALLOGRAPHY";
  s.WEB_address[1] = "https://c.example.org";
  Lines out = report();
  for (const char* l : {"   [EXTERNAL APPLICATIONS]", "     > EDITOR   :   not defined.", "   [WEB ADDRESS]",
                        "     > LAB        = https://lab.example.org", "     > CRYSTALLOG = https://c.example.org",
                        "     > hkl_reflections =   500000", "   [OPTIONS]",
                        "     > expert_mode                = 0           ! Expert mode OFF",
                        "  [PATTERN SIMULATION (Pseudo-Voigt function)]", "   X-ray pattern profile :",
                        "     > X_Pattern_xmax           =  120.00000", "   Neutron diffraction pattern :"}) {
    EXPECT_EQ(count(out, l), 1) << l;
  }
  EXPECT_EQ(count(out, "  [USER TRANSFORMATION MATRICES]"), 0);
  EXPECT_EQ(count(out, "  [USER SHORTCUTS]"), 0);
  // Searched as part of a line, so the entry must be missing in whatever form it might be printed.
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.find("distangle") != std::string::npos; }), 0);

  // Expert mode and level 3 add their lines; debug mode adds the shortcuts; a user matrix its section.
  Tabrix_Settings::set_expert_mode(true);
  Tabrix_Debug::Test_Writes::switches.debug_mode = Tabrix_Debug::Test_Writes::switches.debug_level_3 = true;
  s.user_matrix_count = 1;
  // Swaps a and b and reverses c. The determinant is (-1)(-1) = 1, so the handedness of the axes
  // is kept.
  s.user_matrices[0] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  s.user_matrix_texts[0] = "swap";
  out = report();
  EXPECT_EQ(count(out, "     > distangle.out               = 0           ! remove distangle.out"), 1);
  EXPECT_EQ(count(out, "     > debug_mode level 3         = 1           ! Debug mode (level 3) activated"), 1);
  // The rows follow one another on one line. A minus sign takes the place of the blank before its
  // number, hence "0.-1." in the last row.
  EXPECT_EQ(count(out, "     > MAT_1                      =   0. 1. 0.   1. 0. 0.   0. 0.-1.   !  swap"), 1);
  EXPECT_EQ(count(out, "  [USER SHORTCUTS]"), 1);
}

}  // namespace
