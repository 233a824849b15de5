// The menu states by plot mode and tool: every command of each routine's column read back from the menu, the tool
// cases that depend on the mode and the PRF profile, the fitting data, the toolbars, the status part and the mouse.
#include <gtest/gtest.h>

#include <set>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_fit_setup.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_menu_states.hpp"

namespace {

using namespace vanex_window_test;
namespace MS = vanex_menu_states;
namespace P = vanex_profile_store;
namespace FS = vanex_fit_setup;

// Every command of both tables set to one state, so that an untouched one shows it afterwards.
void sentinel(int enabled_state, int checked_state) {
  // Rows of the mode table get only an enabled state, rows of the tool table a checked state too.
  // A command found in both tables is written twice with the same value, so the order of the two
  // loops does not matter.
  for (const MS::Mode_Row& r : MS::Mode_Table()) K::WMenuSetState(r.command, K::ItemEnabled, enabled_state);
  for (const MS::Tool_Row& r : MS::Tool_Table()) {
    K::WMenuSetState(r.command, K::ItemEnabled, enabled_state);
    K::WMenuSetState(r.command, K::ItemChecked, checked_state);
  }
}

// Reads one column back: E expects 1, D expects 0, and the dash expects the sentinel, meaning the
// routine left the command alone. One sentinel cannot tell all three apart. With 0 a D and a dash
// both read 0, with 1 an E and a dash both read 1, so a column is proved only by running it with
// both.
void check_column(int column, int sentinel_state) {
  for (const MS::Mode_Row& r : MS::Mode_Table()) {
    SCOPED_TRACE(std::to_string(r.command) + " " + r.text);
    const char s = r.states[column];
    EXPECT_EQ(enabled(r.command), s == 'E' ? 1 : s == 'D' ? 0 : sentinel_state);
  }
}

// The toolbars 30104 shows 40105 and 40113: slot 4 must be filled for them to take states.
void in_single_mode() {
  // The order matters: the tool call leaves Plot_Mode at "calculation", so the mode routine has to
  // come second for the state to end as "single". It is called without its argument, which also
  // clears the fitting data.
  WC::Set_Tool_Menu_State(0);
  WC::Set_Mode_Single();
}

TEST(VanexMenuStates, TablesHoldEveryRowOfTheirParts) {
  EXPECT_EQ(MS::Mode_Table().size(), 53u);
  EXPECT_EQ(MS::Tool_Table().size(), 28u);
  std::set<int> seen;
  // insert().second is false for a command already seen. A command with two rows could ask for two
  // different states in one column, and the column checks would then contradict each other.
  for (const MS::Mode_Row& r : MS::Mode_Table()) EXPECT_TRUE(seen.insert(r.command).second) << r.command;
  // Rows as the tables give them.
  auto row = [](int command) {
    // A command without a row gives an empty string, which differs from every seven-letter text
    // below, so a lost row fails its comparison.
    for (const MS::Mode_Row& r : MS::Mode_Table())
      if (r.command == command) return std::string(r.states);
    return std::string();
  };
  EXPECT_EQ(row(40014), "EEEDDDD");
  EXPECT_EQ(row(40028), "DDEDEDE");
  EXPECT_EQ(row(40125), "DDEDEED");
  EXPECT_EQ(row(40024), "DED-DDD");
  EXPECT_EQ(row(40225), "-----DD");
  EXPECT_EQ(row(40113), "DDDDDDD");
}

TEST(VanexMenuStates, EachPlotModeSetsItsColumn) {
  open_main_window();
  // The routine is a plain function pointer. Lambdas without captures convert to it, and they let
  // Set_Mode_Single be called without its argument although the pointer type takes none.
  struct Case {
    const char* name;
    void (*routine)();
    int column;
  };
  const Case cases[] = {
      {"single", [] { WC::Set_Mode_Single(); }, MS::Col_Single},
      {"multi", [] { WC::Set_Mode_Multi(); }, MS::Col_Multi},
      {"graph2dcontour", [] { WC::Set_Mode_Graph2dContour(); }, MS::Col_Graph2dContour},
      {"graph3d", [] { WC::Set_Mode_Graph3d(); }, MS::Col_Graph3d},
      {"graph3dsurf", [] { WC::Set_Mode_Graph3dSurf(); }, MS::Col_Graph3dSurf},
  };
  for (const Case& c : cases) {
    for (int s : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + " sentinel " + std::to_string(s));
      // Each pass starts from the same mode, tool and toolbars, whatever the case before it left.
      // The sentinel has to follow, since these calls write menu states themselves.
      in_single_mode();
      sentinel(s, 0);
      // A value other than 0, so that the 0 read after the routine shows that the routine reset
      // it.
      Vanex_Test_Access::shared().MoveMode = 3;
      c.routine();
      EXPECT_EQ(W::State().Plot_Mode.trimmed(), c.name);
      EXPECT_EQ(W::State().MoveMode, 0);
      // The status part is compared with the whole text of the mode, blanks included, while the
      // name check above trims it.
      EXPECT_EQ(status(5), W::State().Plot_Mode.view());
      if (c.column == MS::Col_Single || c.column == MS::Col_Multi) {
        check_column(c.column, s);
      } else {
        // The stacked views empty slot 4: the view-movement buttons (40105, 40113) are no longer shown.
        for (const MS::Mode_Row& r : MS::Mode_Table()) {
          // Only these two commands are left out, because their buttons went with slot 4. The
          // other rows follow the same E, D and dash rule as check_column, written out here
          // because that helper has no way to skip a row.
          if (r.command == 40105 || r.command == 40113) continue;
          SCOPED_TRACE(r.command);
          const char st = r.states[c.column];
          EXPECT_EQ(enabled(r.command), st == 'E' ? 1 : st == 'D' ? 0 : s);
        }
        EXPECT_EQ(K::test::toolbar_button(0, 40113), nullptr);
        EXPECT_NE(K::test::toolbar_button(0, 40027), nullptr) << "toolbar 30103 in slot 1";
      }
    }
  }
}

TEST(VanexMenuStates, ToolsSetTheirColumnThenCalculation) {
  open_main_window();
  // One call of a tool with the state it starts from. The two lists name the commands worth
  // reading for that tool and need not be complete, because the whole "calculation" column is
  // checked separately for each case.
  struct Case {
    int tool;
    const char* mode_before;
    bool prf;
    std::vector<std::pair<int, int>> enabled_after;  // command, state
    std::vector<std::pair<int, int>> checked_after;
  };
  const std::vector<Case> cases = {
      {0, "single", false, {{40095, 1}, {40096, 1}, {40138, 1}, {40154, 0}, {40215, 0}, {40105, 0}, {40099, 0},
                            {40091, 1}, {40120, 1}, {40014, 0}, {40009, 1}, {40023, 1}},
       {{40024, 0}, {40091, 0}, {40120, 0}}},
      {1, "single", false, {{40099, 1}, {40194, 1}, {40146, 1}, {40150, 1}, {40225, 1}, {40224, 1}, {40095, 0},
                            {40096, 0}, {40154, 0}},
       {{40024, 1}, {40091, 0}, {40120, 0}}},
      {2, "single", false, {{40097, 1}, {40092, 1}, {40180, 0}, {40147, 1}, {40093, 1}, {40094, 1}, {40008, 1}},
       {{40091, 1}, {40024, 0}}},
      {2, "single", true, {{40180, 1}}, {{40091, 1}}},
      {3, "single", false, {{40139, 1}, {40159, 1}, {40148, 1}, {40144, 1}, {40145, 1}, {40002, 1}},
       {{40120, 1}}},
      {3, "multi", false, {{40159, 0}, {40139, 1}}, {{40120, 1}}},
      {4, "single", false, {{40095, 0}, {40099, 0}, {40194, 0}, {40146, 0}, {40150, 0}, {40225, 0}, {40224, 0},
                            {40096, 0}, {40097, 0}, {40092, 0}, {40180, 0}, {40147, 0}, {40093, 0}, {40094, 0},
                            {40008, 0}, {40138, 0}, {40139, 0}, {40159, 0}, {40148, 0}, {40144, 0}, {40145, 0},
                            {40002, 0}, {40154, 0}, {40215, 0}},
       {{40024, 0}, {40091, 0}, {40120, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tool " + std::to_string(c.tool) + " from " + c.mode_before + (c.prf ? " with PRF" : ""));
    in_single_mode();
    // The plot mode must be in place before the tool is chosen, because the tool call itself
    // replaces it with "calculation". Tool 3 shows the difference: 40159 ends at 1 from "single"
    // and at 0 from "multi".
    if (std::string(c.mode_before) == "multi") WC::Set_Mode_Multi();
    // Set before the tool call, which reads it: tool 2 leaves 40180 at 0 without a PRF profile and
    // at 1 with one.
    Vanex_Test_Access::store().ProfilePRFpresent = c.prf;
    // With everything enabled and checked beforehand, a 0 read back comes from the tool call and
    // is not a leftover.
    sentinel(1, 1);
    WC::Set_Tool_Menu_State(c.tool);
    EXPECT_EQ(W::State().Tool_State, c.tool);
    EXPECT_EQ(W::State().Plot_Mode.trimmed(), "calculation");
    EXPECT_EQ(status(5), W::State().Plot_Mode.view());
    for (auto [command, state] : c.enabled_after) EXPECT_EQ(enabled(command), state) << command;
    for (auto [command, state] : c.checked_after) EXPECT_EQ(checked(command), state) << command;
    // The "calculation" column follows every tool.
    for (const MS::Mode_Row& r : MS::Mode_Table()) {
      // A dash is skipped because the tool's own state stands there, which the lists above cover.
      // Where a list and this column name the same command they have to agree, as for 40014, which
      // is 0 with tool 0.
      const char st = r.states[MS::Col_Calculation];
      if (st != '-') { EXPECT_EQ(enabled(r.command), st == 'E' ? 1 : 0) << r.command; }
    }
    // The store is shared by all tests of the program, so the flag must not outlive the loop.
    Vanex_Test_Access::store().ProfilePRFpresent = false;
  }
  // Only the mode routine after Set_Tool_Menu_State(0) gives "HKL Gen" back.
  in_single_mode();
  // Calling the mode routine without a tool turns 40154 off as well, so the 1 read at the end is
  // the work of Set_Mode_Single.
  WC::Set_Mode_Calculation();
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "calculation");
  EXPECT_EQ(enabled(40154), 0);
  WC::Set_Mode_Single(1);
  EXPECT_EQ(enabled(40154), 1);
}

TEST(VanexMenuStates, NoneLeavesTheXSpacePopupOpenWithItsItemsGreyed) {
  open_main_window();
  in_single_mode();
  // The values read back at the end start out different from their cleared form. They are set
  // once, before the loop: the first pass clears them, and the second must leave them cleared.
  Vanex_Test_Access::store().nperfiles = 0;
  Vanex_Test_Access::store().ProfilePRFpresent = true;
  Vanex_Test_Access::store().ProfilePRFactive = 1;
  Vanex_Test_Access::store().xspace = "2theta";
  Vanex_Test_Access::shared().Different_Scat_Var = true;
  Vanex_Test_Access::shared().X_Axis_Title = "2theta (deg)";
  for (int s : {0, 1}) {
    SCOPED_TRACE(s);
    // The enabled sentinel changes with the pass and the checked one stays at 1. The expected
    // states below are the same in both passes, so they cannot depend on what the menu held
    // before.
    sentinel(s, 1);
    WC::Set_Mode_None();
    EXPECT_EQ(W::State().Plot_Mode.trimmed(), "none");
    EXPECT_EQ(status(5), W::State().Plot_Mode.view());
    EXPECT_EQ(enabled(40006), 1);
    for (int item : {40042, 40043, 40017, 40089, 40081, 40087, 40088}) EXPECT_EQ(enabled(item), 0) << item;
    // The dashes of "none": as the tools off left them.
    for (int item : {40095, 40096, 40138}) EXPECT_EQ(enabled(item), 1) << item;
    // The pass with sentinel 1 is the telling one here: a dash that truly left these commands
    // alone would read 1. For the three commands above it is the pass with sentinel 0.
    for (int item : {40099, 40150, 40225, 40224}) EXPECT_EQ(enabled(item), 0) << item;
    for (const MS::Mode_Row& r : MS::Mode_Table()) {
      const char st = r.states[MS::Col_None];
      if (st != '-') { EXPECT_EQ(enabled(r.command), st == 'E' ? 1 : 0) << r.command; }
    }
  }
  EXPECT_FALSE(P::Store().ProfilePRFpresent);
  EXPECT_EQ(P::Store().ProfilePRFactive, 0);
  EXPECT_EQ(P::Store().xspace.trimmed(), "----");
  EXPECT_FALSE(W::State().Different_Scat_Var);
  EXPECT_TRUE(W::State().X_Axis_Title.blank());
  EXPECT_NE(K::test::toolbar_button(0, 40019), nullptr);
  EXPECT_EQ(K::test::toolbar_button(0, 40095), nullptr) << "toolbar 30101 in slot 1";
  EXPECT_EQ(K::test::toolbar_button(0, 40106), nullptr) << "slot 4 empty";
}

TEST(VanexMenuStates, SingleKeepsOrClearsTheFittingDataByItsArgument) {
  open_main_window();
  // Gives every field the test reads a value that clearing must change, so one filling serves both
  // calls: the first must keep it, the second must clear it.
  auto fill_fit = [] {
    Vanex_Test_Access::fit_setup().Job.n_cycles = 7;
    Vanex_Test_Access::fit_setup().Job.n_peak = 12;
    Vanex_Test_Access::fit_setup().Job.ini_set = Vanex_Test_Access::fit_setup().Job.fin_set = true;
    Vanex_Test_Access::fit_setup().Job.x_ini = 10.0f;
    for (int i = 1; i <= FS::Max_Fit_Peaks; ++i) {
      Vanex_Test_Access::fit_setup().Job.peaks(i).label = "p";
      Vanex_Test_Access::fit_setup().Job.peaks(i).pos = 1.0f;
      Vanex_Test_Access::fit_setup().Job.peaks(i).top_marked = true;
      Vanex_Test_Access::fit_setup().Job.peaks(i).use = 0;
      // The reverse of the cleared flags 1 1 1 0 0 0, as use is 0 against a cleared 1, so each
      // element has to be rewritten to pass.
      Vanex_Test_Access::fit_setup().Job.peaks(i).flag = {0, 0, 0, 1, 1, 1};
    }
    Vanex_Test_Access::fit_setup().Job.Lambda1 = 1.54f;
    Vanex_Test_Access::fit_setup().Job.Lambda2 = 1.544f;
    Vanex_Test_Access::fit_setup().Job.lambda_ratio = Vanex_Test_Access::fit_setup().Job.ratio = 0.5f;
    Vanex_Test_Access::fit_setup().Job.ratio_flag = 1;
    Vanex_Test_Access::fit_setup().Job.bkg_flag(3) = 1;
    Vanex_Test_Access::shared().Fit_Started = true;
    Vanex_Test_Access::shared().Fitted_State = true;
  };
  fill_fit();
  // The keeping call comes first, while the filled data are still there. The call without an
  // argument then works on the same data.
  WC::Set_Mode_Single(0);
  EXPECT_EQ(FS::State().Job.n_cycles, 7);
  EXPECT_EQ(FS::State().Job.n_peak, 12);
  EXPECT_TRUE(W::State().Fit_Started);
  WC::Set_Mode_Single();
  // Cleared does not mean zero throughout: the cycles go back to 30, and each peak gets use 1 and
  // its first three flags set.
  EXPECT_EQ(FS::State().Job.n_cycles, 30);
  EXPECT_EQ(FS::State().Job.n_peak, 0);
  EXPECT_FALSE(FS::State().Job.ini_set || FS::State().Job.fin_set);
  EXPECT_EQ(FS::State().Job.x_ini, 0.0f);
  EXPECT_FALSE(W::State().Fit_Started || W::State().Fitted_State);
  EXPECT_EQ(FS::State().Job.Lambda1, 0.0f);
  EXPECT_EQ(FS::State().Job.Lambda2, 0.0f);
  EXPECT_EQ(FS::State().Job.lambda_ratio, 0.0f);
  EXPECT_EQ(FS::State().Job.ratio, 0.0f);
  EXPECT_EQ(FS::State().Job.ratio_flag, 0);
  EXPECT_EQ(FS::State().Job.bkg_flag(3), 0);
  for (int i = 1; i <= FS::Max_Fit_Peaks; ++i) {
    const FS::Fit_Peak& p = FS::State().Job.peaks(i);
    // ASSERT ends the test at the first wrong peak, so one fault is not reported again for every
    // peak up to Max_Fit_Peaks.
    ASSERT_TRUE(p.label.blank() && p.pos == 0.0f && !p.top_marked && p.use == 1) << i;
    ASSERT_EQ(p.flag, (vx::rt::FVec<int, 6>{1, 1, 1, 0, 0, 0})) << i;
  }
}

TEST(VanexMenuStates, ToolbarsReloadOnlyOnAModeChange) {
  open_main_window();
  in_single_mode();
  // The address of a button stands for its toolbar: the same address after a call means the
  // toolbar was not loaded again. The pointers are only compared and never followed, since a
  // reload may destroy the widget.
  QWidget* first = K::test::toolbar_button(0, 40095);
  QWidget* view = K::test::toolbar_button(0, 40106);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(view, nullptr);
  WC::Set_Mode_Single(1);
  EXPECT_EQ(K::test::toolbar_button(0, 40095), first);
  EXPECT_EQ(K::test::toolbar_button(0, 40106), view);
  // A tool keeps the toolbars; the way back to "single" from "calculation" loads them again.
  WC::Set_Tool_Menu_State(2);
  EXPECT_EQ(K::test::toolbar_button(0, 40095), first);
  WC::Set_Mode_Multi();
  // The button is gone because "multi" puts a different toolbar in its slot, the one that holds
  // 40027.
  EXPECT_EQ(K::test::toolbar_button(0, 40095), nullptr);
  EXPECT_NE(K::test::toolbar_button(0, 40027), nullptr);
  QWidget* multi = K::test::toolbar_button(0, 40027);
  WC::Set_Mode_Multi();
  EXPECT_EQ(K::test::toolbar_button(0, 40027), multi);
}

TEST(VanexMenuStates, MouseMovesReachTheWindowInThePlotModesOnly) {
  open_main_window();
  struct Case {
    void (*routine)();
    bool moves;
  };
  // The cases run on from each other without a reset, so "multi" is entered from "none" and the
  // tool from "multi". The tool case ends in "calculation", which passes moves on like the other
  // plot modes.
  for (const Case& c : {Case{[] { in_single_mode(); }, true}, Case{[] { WC::Set_Mode_None(); }, false},
                        Case{[] { WC::Set_Mode_Multi(); }, true}, Case{[] { WC::Set_Tool_Menu_State(1); }, true},
                        Case{[] { WC::Set_Mode_Graph3d(); }, true}}) {
    c.routine();
    (void)queued_kinds();
    K::test::mouse(0, K::MouseMove, 0, 20, 30);
    K::test::mouse(0, K::MouseButDown, K::LeftButton, 20, 30);
    K::test::mouse(0, K::MouseButUp, K::LeftButton, 20, 30);
    K::test::settle();
    const std::vector<int> kinds = queued_kinds();
    // The release of the button is sent in every case and expected in none. The move stands first
    // because it is sent first, and comparing whole vectors checks order and number as well as
    // kind.
    const std::vector<int> expected =
        c.moves ? std::vector<int>{K::MouseMove, K::MouseButDown} : std::vector<int>{K::MouseButDown};
    std::vector<int> mouse_kinds;
    // Keeps only the kinds from MouseButDown to MouseMove, so other messages in the queue do not
    // disturb the comparison. This relies on the mouse constants lying next to each other in that
    // range.
    for (int k : kinds)
      if (k >= K::MouseButDown && k <= K::MouseMove) mouse_kinds.push_back(k);
    EXPECT_EQ(mouse_kinds, expected) << W::State().Plot_Mode.trimmed();
  }
}

}  // namespace
