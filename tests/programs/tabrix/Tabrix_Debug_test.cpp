// The calculator's trace lines: key lines, comment and separator lines, routine and step lines.
#include "services/Tabrix_Debug.hpp"

#include <gtest/gtest.h>

#include "programs/tabrix/model_test_access.hpp"

#include <filesystem>
#include <string>

#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"

namespace fs = std::filesystem;
namespace TD = Tabrix_Debug;
using vxtest::Lines;

namespace {

// Writes trace lines through the debug module and reads the resulting file back. The module opens
// tabrix_debug.txt in the working directory, so SetUp moves the process into the test's folder and
// TearDown returns it. Debug switches and the trace unit are global: TearDown closes the trace
// before it resets the shell. A test sets its switches, opens the trace, writes, and gets the text
// through Trace, which ends the tracing.
class TabrixDebugTest : public vxtest::UnitListingTest {
 protected:
  TabrixDebugTest() : UnitListingTest("tabrix_debug_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    old_ = fs::current_path();
    fs::current_path(dir_);
    Tabrix_Shell::reset_shell();
  }
  void TearDown() override {
    TD::close_debug_file();
    Tabrix_Shell::reset_shell();
    fs::current_path(old_);
    UnitListingTest::TearDown();
  }
  Lines Trace() {
    // Closing first puts the pending lines on disk; anything traced afterwards needs a new
    // opening.
    TD::close_debug_file();
    return vxtest::ReadLines((dir_ / "tabrix_debug.txt").string());
  }
  fs::path old_;
};

TEST_F(TabrixDebugTest, KeyAndRoutineLines) {
  // Set before the opening, because the header reports the level; that extra line makes it six
  // lines long instead of five.
  Tabrix_Debug::Test_Writes::switches.debug_level_3 = true;
  TD::open_debug_file();
  ASSERT_GT(TD::trace_unit, 0);
  // Keys are padded to 32 columns before the colon: 12 characters here and 20 blanks.
  TD::write_debug_key_value("SEARCH_I_sig", " 3.00    ! sigma_I");
  TD::write_debug_key_value("Absorption_correction_reference", "?");
  TD::write_debug_key_value("Max_ref", "");
  // For a blank key, a remark starting with ! and a lone dash the value is dropped; they give an
  // empty line, the trimmed remark and a rule of 60 dashes.
  TD::write_debug_key_value("   ", "ignored");
  TD::write_debug_key_value("! a remark   ", "ignored");
  TD::write_debug_key_value("-", "ignored");
  // Level 2 names are put in capitals, level 3 names in small letters. The level 1 call and the
  // blank name leave no line.
  TD::write_debug_routine_name(2, "calcul_angles");
  TD::write_debug_routine_name(3, "Volume (Direct Space)");
  TD::write_debug_routine_name(1, "calcul_angles");
  TD::write_debug_routine_name(2, "  ");
  const Lines trace = Trace();
  const Lines body(trace.begin() + 6, trace.end());
  EXPECT_EQ(trace[3], "           . debug level : 3");
  EXPECT_EQ(body, (Lines{" SEARCH_I_sig" + std::string(20, ' ') + ":  3.00    ! sigma_I",
                         " Absorption_correction_reference : ?", " Max_ref" + std::string(25, ' ') + ": ", "",
                         " ! a remark", " " + std::string(60, '-'), " . debug_level 2 :  routine = CALCUL_ANGLES",
                         "         level 3 :  ...volume (direct space)"}));
}

TEST_F(TabrixDebugTest, EveryOpeningStartsAnewAndAFailureSwitchesDebugOff) {
  TD::open_debug_file();
  TD::write_debug_key_value("-", "");
  TD::open_debug_file();
  EXPECT_EQ(Trace().size(), 5u);  // the header alone, without a level line
  fs::remove(dir_ / "tabrix_debug.txt");
  // A folder under the trace's name makes the opening fail for certain; the file has to be removed
  // first, as it would block the folder.
  fs::create_directories(dir_ / "tabrix_debug.txt");
  Tabrix_Debug::Test_Writes::switches.debug_mode = Tabrix_Debug::Test_Writes::switches.debug_level_2 = true;
  const Lines screen = Capture(6, [] { TD::open_debug_file(); });
  EXPECT_EQ(screen, (Lines{"   ", "    !! Problem opening tabrix_debug.txt file (Is a directory) !!", "   "}));
  // The failure clears debug_mode but leaves the level switch as it was.
  EXPECT_FALSE(Tabrix_Debug::switches.debug_mode);
  EXPECT_TRUE(Tabrix_Debug::switches.debug_level_2);
  EXPECT_EQ(TD::trace_unit, 0);
  TD::trace_routine("nowhere");  // no trace open: nothing is written, nothing fails
}

}  // namespace
