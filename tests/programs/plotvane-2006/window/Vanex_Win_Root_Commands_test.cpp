// The main window's command table: every row's routine and redraw, the tool and pointer states, the shared error
// conventions, the view commands and their fault stop, the copy of a profile, the About dialog and the generic-graphs
// viewer the rows open, and the engine, pair-distribution and sequential rows on real runs.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "window/vanex_win_root_commands.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "kit/ORVL_GUI_Messages.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "vanex_hkl_gen.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_main.hpp"
#include "vanex_profile_sums.hpp"
#include "vanex_window_test_support.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/generic/vanex_generic_graphs.hpp"
#include "window/vanex_engine_runs.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_initialize.hpp"
#include "window/vanex_pdf_input.hpp"
#include "window/vanex_profile_dialogs.hpp"
#include "window/vanex_sequential_dialog.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
using vanex_plot_pending::Calls;
namespace fs = std::filesystem;
namespace D = vanex_dialogs;
namespace I = vanex_initialize;
using Paths = std::vector<std::string>;

const std::string Examples = std::string(VX_SOURCE_DIR) + "/examples/";
const std::string Prf_Fixture = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/prf/nacl_n.prf";

// A profile of n points from x0 to x1 in the next slot.
int add_profile(const char* var = "2theta", float x0 = 10.0f, float x1 = 20.0f, int n = 21,
                const char* name = "p.dat") {
  ++Vanex_Test_Access::store().nperfiles;
  const int k = P::Store().nperfiles;
  auto& pat = Vanex_Test_Access::pattern(k);
  auto& info = Vanex_Test_Access::info(k);
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(info);
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, n);
  pat.scat_var = var;
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = x0 + (x1 - x0) * static_cast<float>(i - 1) / static_cast<float>(n - 1);
    pat.y(i) = 100.0f + 50.0f * std::sin(static_cast<float>(i));
  }
  pat.xmin = x0;
  pat.xmax = x1;
  pat.ymin = 50.0f;
  pat.ymax = 150.0f;
  pat.x_conversion(1) = 1.54f;
  pat.x_conversion(2) = 1.54f;
  pat.x_conversion(4) = 1.39f;
  info.file_name = name;
  info.kind = "DATA";
  return k;
}

// The queued commands through the program's routing; the repaints and resizes that the dialogs brought are left
// out, so that the redraws counted are the command's own.
void pump() {
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessagePeek(itype, m);
    if (itype == 0) return;
    if (itype == K::CommandRequested) vanex_main::Dispatch_Message(itype, m);
  }
}

// Closes, by its close box, every dialog that runs a loop of its own while a command runs.
struct Dialog_Closer {
  QTimer timer;
  Dialog_Closer() {
    QObject::connect(&timer, &QTimer::timeout, [] {
      for (int id = 100; id <= 200; ++id) {
        QWidget* d = K::test::dialog_widget(id);
        if (d && d->isVisible()) K::test::close_dialog(id);
      }
    });
    timer.start(2);
  }
};

// The command as the kit delivers it; the dialogs that its routines open are closed unless the test answers them.
void inject(int command, bool close_dialogs = true) {
  std::optional<Dialog_Closer> closer;
  if (close_dialogs) closer.emplace();
  K::Win_Message m;
  m.win = 0;
  m.value1 = command;
  K::test::inject(K::CommandRequested, m);
  pump();
}

void when_shown(int dialog, std::function<void()> act, int tries = 5000) {
  QTimer::singleShot(1, [dialog, act, tries]() {
    QWidget* d = K::test::dialog_widget(dialog);
    if (d && d->isVisible()) act();
    else if (tries > 0) when_shown(dialog, act, tries - 1);
  });
}

std::vector<std::string> box_texts() {
  std::vector<std::string> t;
  for (const auto& b : K::test::boxes()) t.push_back(b.text);
  return t;
}

class Commands : public ::testing::Test {
 protected:
  vanex_preferences::Plot_Preferences saved = vanex_preferences::Preferences();
  void SetUp() override { fresh(); }
  void TearDown() override {
    P::Clear_All_Profiles();
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>() = saved;
    Vanex_Test_Access::shared().Plot_Mode = "none";
    Vanex_Test_Access::shared().MoveMode = 0;
  }
  // Two profiles of 2theta drawn in mode "multi", the tool flags as at start, programs recorded only.
  void fresh(int profiles = 2) {
    open_main_window();
    R::Set_Resource_States();
    K::test::record_commands(true, false);
    for (int i = 0; i < profiles; ++i) add_profile();
    if (profiles > 0) Vanex_Test_Access::store().xspace = "2theta";
    Vanex_Test_Access::shared().Peak_List.n = Vanex_Test_Access::shared().Background_Points.n = Vanex_Test_Access::shared().N_HKL_Marks = 0;
    Vanex_Test_Access::shared().Fit_Started = Vanex_Test_Access::shared().Fitted_State = Vanex_Test_Access::shared().Fresh_Peaks = false;
    Vanex_Test_Access::shared().Fitting_Reset_Pending = true;
    Vanex_Test_Access::shared().Peak_Insert_Mode = Vanex_Test_Access::shared().Peak_Delete_Mode = Vanex_Test_Access::shared().Background_Insert_Mode =
        Vanex_Test_Access::shared().Background_Delete_Mode = false;
    Vanex_Test_Access::shared().QuickView_Open = Vanex_Test_Access::shared().Target_At_Centre = Vanex_Test_Access::shared().Spectral_Lines_On = false;
    for (int k = 1; k <= 4; ++k) Vanex_Test_Access::shared().Spectral_Line_Shown(k) = 0;
    Vanex_Test_Access::shared().Numor_Directory_Set = false;
    Vanex_Test_Access::values<vanex_hkl_gen::Tool_Record>().active = false;
    if (profiles > 0) WC::Plot_ReMake();
    vanex_plot_pending::Clear_Calls();
  }
};

// With every dialog cancelled: the routine each row hands its work to and the redraw that follows (R Plot_ReMake,
// P Plot_Current_Mode, - none; x: the routine's own dialog draws the window while it is open, so only the absence
// of R is looked at). A cancelled routine under E ends its command without a redraw.
TEST_F(Commands, EveryRowReachesItsRoutineAndRedrawsAsTabled) {
  struct Row {
    int command;
    const char* routine;
    char after;
  };
  const Row rows[] = {
      {40014, "Open_Data_Files", 'R'}, {40016, "Open_Prf_File", 'R'}, {40015, "Load_Buffer_File", 'R'},
      {40157, "Open_Raw_Data_File", 'R'}, {40212, "Open_Numor_Files", 'R'}, {40211, "Open_Instrument_Numors", 'R'},
      {40210, "View_Numor_Header", '-'}, {40208, "Export_Dat_File", '-'}, {40209, "Export_Xys_File", '-'},
      {40009, "Save_Buffer_File", '-'}, {40044, "Export_Graphic", '-'}, {40030, "Open_Quick_View", '-'},
      {40122, "Print_Plot", '-'}, {40038, "Open_Recent_File", 'R'}, {40070, "Open_Recent_File", 'R'},
      {40021, "Focus_Plot", 'P'}, {40111, "Target_At_Centre", 'P'}, {40027, "plot_graph2d", '-'},
      {40028, "Draw_Graph3D", '-'}, {40031, "Make_Grid_Data", '-'}, {40125, "Make_Grid_Data", '-'},
      {40022, "Make_Grid_Data", '-'}, {40102, "Copy_Pattern", 'R'}, {40141, "Shift_Profiles", '-'},
      {40149, "Select_Offset_Align", 'P'}, {40124, "Select_Scaling_X", 'P'}, {40115, "Select_Scaling_Y", 'P'},
      {40036, "Focus_Exact_Limits", '-'}, {40023, "ShowProfile_Config", 'P'}, {40025, "Sort_Profiles_Dialog", 'P'},
      {40037, "Delete_Profiles", 'R'}, {40110, "Select excluded regions", '-'},
      {40151, "Insert_Excluded_Region", '-'}, {40034, "Admin_Excluded_Regions", 'R'}, {40158, "Play_Profiles", 'x'},
      {40033, "Preferences_Dialog", '-'}, {40042, "Convert_Xspace", 'R'}, {40017, "Convert_Xspace", 'R'},
      {40087, "Change_Wavelength", '-'}, {40088, "Change_Dtt", '-'}, {40100, "Sum_Profiles", '-'},
      {40101, "Difference_Profiles", '-'}, {40162, "Multiply_Shift_Profiles", 'x'}, {40123, "Sum_Profiles", 'P'},
      {40163, "Apply_Efficiency_Correction", 'x'}, {40020, "Fourier_Filtering", 'P'},
      {40090, "Polynomial_Smoothing", 'P'}, {40194, "Start_Profile_Fitting", 'P'}, {40150, "CW_Fitting_Dialog", '-'},
      {40092, "Peak_Detection_Dialog", '-'}, {40180, "Satellite_Detection_Dialog", '-'},
      {40010, "Save_Peaks_File", '-'}, {40098, "Save_Peaks_File", '-'}, {40159, "Background_Detection_Dialog", '-'},
      {40002, "Save_Background_File", '-'}, {40154, "Get_HKL_Gen_Input", '-'}, {40222, "Spectral_Line_Settings", '-'},
      {40018, "About", '-'}, {40135, "Run_Engine_Job", '-'},
      {40207, "Run_Pdf_Calculation", '-'},
      {40213, "Prepare_Pdf_Input", '-'}, {40161, "Sequential_Refinement_Dialog", '-'}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.command) + " " + r.routine);
    fresh();
    inject(r.command);
    EXPECT_GE(Calls(r.routine), 1);
    EXPECT_EQ(Calls("Plot_ReMake"), r.after == 'R' ? 1 : 0);
    if (r.after != 'x') { EXPECT_EQ(Calls("Plot_Current_Mode"), r.after == 'P' ? 1 : 0); }
  }
}

// Every command that asks for a file, its file dialog cancelled: no box, the profiles kept as they were shown.
TEST_F(Commands, ACancelledFileDialogSaysNothingAndKeepsTheProfiles) {
  for (const int command : {40014, 40016, 40015, 40157, 40212, 40211, 40210, 40208, 40209, 40009, 40044, 40135, 40207, 40188, 40193, 40192, 40178, 40197}) {
    SCOPED_TRACE(command);
    fresh();
    const std::string mode = W::State().Plot_Mode.trimmed();
    inject(command);
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    EXPECT_EQ(P::Store().nperfiles, 2);
    EXPECT_EQ(W::State().Plot_Mode.trimmed(), mode);
    EXPECT_TRUE(K::test::commands().empty());
  }
}

// The rows that set the tools' states: flags, counts, the hint of status part 1, the plot mode and the redraw.
TEST_F(Commands, ToolRowsSetTheirStatesHintsAndRedraws) {
  struct Row {
    int command;
    const char* hint;  // nullptr: part 1 not written
    int tool;
    bool redraw;
  };
  const Row rows[] = {{40095, "Select the range for fitting procedure on two Background points", 1, true},
                      {40099, " ", 0, true},
                      {40096, "Peaks allocation: ", 2, true},
                      {40097, " ", 0, true},
                      {40093, "Peaks allocation: Insert peak", -1, false},
                      {40094, "Peaks allocation: Delete peak", -1, false},
                      {40138, "Background allocation: ", 3, true},
                      {40139, " ", 0, true},
                      {40144, "Background allocation: Insert point", -1, false},
                      {40145, "Background allocation: Delete point", -1, false},
                      {40146, "Select the range for fitting procedure on two Background points", -1, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    fresh();
    K::WindowOutStatusBar(1, "before");
    Vanex_Test_Access::shared().Peak_Insert_Mode = Vanex_Test_Access::shared().Background_Delete_Mode = true;
    inject(r.command);
    EXPECT_EQ(status(1), r.hint);
    if (r.tool >= 0) { EXPECT_EQ(W::State().Tool_State, r.tool); }
    EXPECT_EQ(Calls("Plot_Current_Mode"), r.redraw ? 1 : 0);
  }
  // The insert and delete modes of each pair exclude each other; "Enable" clears both.
  fresh();
  inject(40094);
  EXPECT_TRUE(W::State().Peak_Delete_Mode);
  EXPECT_FALSE(W::State().Peak_Insert_Mode);
  EXPECT_EQ(K::test::area_widget(0)->cursor().shape(), Qt::CrossCursor);
  inject(40096);
  EXPECT_FALSE(W::State().Peak_Delete_Mode || W::State().Peak_Insert_Mode);
  inject(40144);
  EXPECT_TRUE(W::State().Background_Insert_Mode);
  inject(40139);
  EXPECT_EQ(K::test::area_widget(0)->cursor().shape(), Qt::ArrowCursor);
  inject(40138);
  EXPECT_FALSE(W::State().Background_Insert_Mode || W::State().Background_Delete_Mode);
  // Counts: "Clear all" of peaks and of background points.
  Vanex_Test_Access::shared().Peak_List.n = 3;
  Vanex_Test_Access::shared().Background_Points.n = 4;
  Vanex_Test_Access::shared().Fresh_Peaks = true;
  inject(40147);
  EXPECT_EQ(W::State().Peak_List.n, 0);
  EXPECT_FALSE(W::State().Fresh_Peaks);
  EXPECT_EQ(W::State().Background_Points.n, 4);
  inject(40148);
  EXPECT_EQ(W::State().Background_Points.n, 0);
}

TEST_F(Commands, ProfileFittingEnableResetsOnceAndClearAllAsksAgain) {
  Vanex_Test_Access::shared().Fit_Started = true;
  inject(40095);  // the first "Enable" resets the fitting state
  EXPECT_FALSE(W::State().Fit_Started);
  EXPECT_FALSE(W::State().Fitting_Reset_Pending);
  Vanex_Test_Access::shared().Fit_Started = true;
  inject(40095);
  EXPECT_TRUE(W::State().Fit_Started);
  // "Auto detection" checks its item, starts the fitting and leaves the peaks for the fitting dialog.
  inject(40194);
  EXPECT_EQ(checked(40194), 1);
  EXPECT_TRUE(W::State().Fit_Started && W::State().Fresh_Peaks);
  EXPECT_EQ(status(1), "Insert or delete peaks can be done before fitting procedure");
  // "Clear all" leaves one profile, whatever was loaded, and asks for the reset again.
  add_profile();
  Vanex_Test_Access::shared().Background_Points.n = 2;
  inject(40146);
  EXPECT_EQ(P::Store().nperfiles, 1);
  EXPECT_EQ(checked(40194), 0);
  EXPECT_FALSE(W::State().Fresh_Peaks || W::State().Fit_Started);
  EXPECT_EQ(W::State().Background_Points.n, 0);
  EXPECT_TRUE(W::State().Fitting_Reset_Pending);
  // "Disabled" keeps the fitting state: the mode "single" with its argument.
  inject(40095);
  inject(40194);
  inject(40099);
  EXPECT_EQ(checked(40194), 0);
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "single");
  EXPECT_TRUE(W::State().Fit_Started);
  EXPECT_FALSE(P::Store().ProfilePRFpresent || W::State().Fitted_State);
}

// FIT goes by the lower-cased scattering variable of profile 1; "Start/Repeat Refinement" opens the dialog even
// when it cannot start the fitting.
TEST_F(Commands, FittingRunGoesByTheScatteringVariable) {
  struct Case {
    const char* var;
    const char* dialog;  // nullptr: the message instead
  };
  for (const Case& c : {Case{"2theta", "CW_Fitting_Dialog"}, Case{"DISTANCE", "CW_Fitting_Dialog"},
                        Case{"TOF", "TOF_Fitting_Dialog"}, Case{"Energy", nullptr}}) {
    SCOPED_TRACE(c.var);
    fresh(0);
    add_profile(c.var);
    Vanex_Test_Access::shared().Background_Points.n = 1;  // fewer than two: no start
    Vanex_Test_Access::shared().Peak_List.n = 1;
    inject(40150);
    EXPECT_EQ(Calls("Start_Profile_Fitting"), 0);
    EXPECT_FALSE(W::State().Fit_Started);
    if (c.dialog) {
      EXPECT_EQ(Calls(c.dialog), 1);
      EXPECT_EQ(Calls("Run_Peaksolve") + Calls("Run_Tofsolve"), 0);  // the dialog was cancelled
      EXPECT_TRUE(K::test::boxes().empty());
    } else {
      EXPECT_EQ(Calls("CW_Fitting_Dialog") + Calls("TOF_Fitting_Dialog"), 0);
      EXPECT_EQ(box_texts(), std::vector<std::string>{std::string(R::Fit_Not_Available)});
    }
    EXPECT_EQ(Calls("Plot_ReMake") + Calls("Plot_Current_Mode"), 0);
  }
}

// E shows nothing for "Cancelled" and ends; another message is shown and ends without a redraw; "Average" draws
// again after a failure, "Summation" does not.
TEST_F(Commands, ErrorConventionsOfTheRows) {
  inject(40100);  // cancelled
  EXPECT_TRUE(K::test::boxes().empty());
  for (int command : {40100, 40123}) {
    SCOPED_TRACE(command);
    fresh();
    when_shown(vanex_profile_sums::Dialog_Sum, [] { K::test::click_button(vanex_profile_sums::Dialog_Sum, K::IDOK); });
    inject(command, false);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"ERROR: No profile selected to make sum/average"});
    EXPECT_EQ(Calls("Plot_ReMake"), 0);
    EXPECT_EQ(Calls("Plot_Current_Mode"), command == 40123 ? 1 : 0);
  }
  // G: two profiles are too few rows for a grid.
  fresh();
  inject(40031);
  ASSERT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(K::test::boxes()[0].text, "ERROR: Data points along Y < 4");
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  EXPECT_EQ(Calls("plot_graph2dcontour"), 0);
}

TEST_F(Commands, XSpaceWithMixedVariablesRefusesOnlyTheOrigins) {
  Vanex_Test_Access::shared().Different_Scat_Var = true;
  inject(40042);
  // The box shows the two sentences on two lines.
  std::string shown(R::Mixed_Scatvar_Text);
  std::replace(shown.begin(), shown.end(), '\r', '\n');
  EXPECT_EQ(box_texts(), std::vector<std::string>{shown});
  EXPECT_EQ(Calls("Convert_Xspace"), 1);  // noted by the row, refused before the conversion
  EXPECT_EQ(Calls("Plot_ReMake"), 0);
  fresh();
  Vanex_Test_Access::shared().Different_Scat_Var = true;
  inject(40043);
  EXPECT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(Calls("Plot_ReMake"), 0);
  fresh();
  Vanex_Test_Access::shared().Different_Scat_Var = true;
  Vanex_Test_Access::pattern(1).x_conversion(1) = Vanex_Test_Access::pattern(2).x_conversion(1) = 1.54f;
  inject(40017);
  EXPECT_EQ(P::Store().xspace.trimmed(), "d-space");
  EXPECT_EQ(Calls("Plot_ReMake"), 1);
}

// The view commands on a view from 10 to 20 (y 0 to 100), and the guard's fault stop in the stacked views.
TEST_F(Commands, ViewCommandsMoveTheLimitsThroughTheToolbar) {
  struct Case {
    int command;
    float xmin, xmax, ymin, ymax;
  };
  const Case cases[] = {{40106, 9.0f, 19.0f, 0.0f, 100.0f},  {40109, 11.0f, 21.0f, 0.0f, 100.0f},
                        {40133, 5.0f, 15.0f, 0.0f, 100.0f},  {40116, 15.0f, 25.0f, 0.0f, 100.0f},
                        {40136, 9.5f, 20.5f, 0.0f, 100.0f},  {40137, 10.5f, 19.5f, 0.0f, 100.0f},
                        {40118, 10.0f, 20.0f, -5.0f, 95.0f}, {40119, 10.0f, 20.0f, 5.0f, 105.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    fresh(1);
    ASSERT_EQ(W::State().Plot_Mode.trimmed(), "single");
    Vanex_Test_Access::values<G::Graphics_Record>().Xmin_Data = 5.0f;
    Vanex_Test_Access::values<G::Graphics_Record>().Xmax_Data = 25.0f;
    Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
    Vanex_Test_Access::shared().Plot_Xmax = 20.0f;
    Vanex_Test_Access::shared().Plot_Ymin = 0.0f;
    Vanex_Test_Access::shared().Plot_Ymax = 100.0f;
    ASSERT_TRUE(K::test::click_toolbar(c.command));
    pump();
    EXPECT_FLOAT_EQ(W::State().Plot_Xmin, c.xmin);
    EXPECT_FLOAT_EQ(W::State().Plot_Xmax, c.xmax);
    EXPECT_FLOAT_EQ(W::State().Plot_Ymin, c.ymin);
    EXPECT_FLOAT_EQ(W::State().Plot_Ymax, c.ymax);
    EXPECT_EQ(Calls("Plot_Current_Mode"), 1);
  }
  // Dragging the plot and back to the pointer.
  fresh(1);
  ASSERT_TRUE(K::test::click_toolbar(40105));
  pump();
  EXPECT_EQ(W::State().MoveMode, 1);
  EXPECT_EQ(enabled(40105), 0);
  EXPECT_EQ(enabled(40113), 1);
  EXPECT_EQ(K::test::area_widget(0)->cursor().shape(), Qt::SizeAllCursor);
  ASSERT_TRUE(K::test::click_toolbar(40113));
  pump();
  EXPECT_EQ(W::State().MoveMode, 0);
  EXPECT_EQ(K::test::area_widget(0)->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(enabled(40105), 1);
  EXPECT_EQ(enabled(40113), 0);
}

[[noreturn]] void run_in_mode(const char* mode, int command) {
  char name[] = "plotvane-2006";
  char* argv[] = {name, nullptr};
  std::exit(vx::rt::run_main_routine(1, argv, [mode, command] {
    Vanex_Test_Access::shared().Plot_Mode = mode;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::CommandRequested;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message = K::Win_Message{};
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.value1 = command;
    WC::Ihand_WinRoot();
    return 3;
  }));
}

TEST(VanexWinRootCommandsDeathTest, ViewCommandsInAStackedViewEndWithTheirFaultText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  open_main_window();
  EXPECT_EXIT(run_in_mode("graph3d", 40106), ::testing::ExitedWithCode(0),
              "/Fault: /vanex_win_root/ihand_winroot/035 Op. not permitted");
  EXPECT_EXIT(run_in_mode("graph3dsurf", 40137), ::testing::ExitedWithCode(0),
              "/Fault: /vanex_win_root/ihand_winroot/035 Op. not permited");
  EXPECT_EXIT(run_in_mode("graph2dcontour", 40021), ::testing::ExitedWithCode(0),
              "Fault: vanex_win_root/ihand_win_root/017 focus no permited");
}

TEST_F(Commands, CopyProfileTakesProfileOneIntoTheNextSlot) {
  fresh(0);
  add_profile("2theta", 10.0f, 20.0f, 21, "first.dat");
  add_profile("2theta", 10.0f, 20.0f, 11, "second.dat");
  add_profile("2theta", 10.0f, 20.0f, 31, "third.dat");
  Vanex_Test_Access::store().ProfilePRFactive = 3;
  K::test::trigger_menu(40102);
  pump();
  ASSERT_EQ(P::Store().nperfiles, 4);
  EXPECT_EQ(P::Pattern(4).title.trimmed(), "Copy of first.dat");
  EXPECT_EQ(P::Pattern(4).npts, 21);
  EXPECT_EQ(P::Info(4).file_name.trimmed(), "<copy>");
  EXPECT_EQ(std::string(P::Info(4).kind.view()), "COPY      ");
  EXPECT_EQ(Calls("Plot_ReMake"), 1);
  // A full store is refused and nothing is written past it.
  fresh(1);
  Vanex_Test_Access::store().nperfiles = P::Max_Profiles;
  inject(40102);
  EXPECT_EQ(P::Store().nperfiles, P::Max_Profiles);
  EXPECT_EQ(box_texts(), std::vector<std::string>{std::string(R::Store_Full)});
  EXPECT_EQ(Calls("Plot_ReMake"), 0);
  Vanex_Test_Access::store().nperfiles = 1;
}

TEST_F(Commands, ThreeDViewsSetTheirAnglesAndStatusTexts) {
  Vanex_Test_Access::values<G::Graphics_Record>().View_Rotation = 40.0f;
  Vanex_Test_Access::values<G::Graphics_Record>().View_Elevation = 5.0f;
  K::test::trigger_menu(40028);
  pump();
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "graph3d");
  EXPECT_EQ(Calls("Draw_Graph3D"), 1);
  EXPECT_EQ(status(3), " Rotation :     0.00");
  EXPECT_EQ(status(4), " Elevation :    22.00");
  EXPECT_EQ(R::Angle_Status(" Rotation : ", -123.456f), " Rotation :  -123.46");
}

TEST_F(Commands, TargetAtCentreToggleAndExcludedRegionMode) {
  K::test::trigger_menu(40111);
  pump();
  EXPECT_TRUE(W::State().Target_At_Centre);
  EXPECT_EQ(checked(40111), 1);
  inject(40111);
  EXPECT_FALSE(W::State().Target_At_Centre);
  EXPECT_EQ(checked(40111), 0);
  inject(40110);
  EXPECT_EQ(W::State().MoveMode, 2);
  EXPECT_EQ(enabled(40110), 0);
}

TEST_F(Commands, RunFileFolderIsTakenOnce) {
  Scratch a, b;
  const std::string start = vx::rt::current_folder();
  K::IOsDirChange(a.dir);
  inject(40210);
  K::IOsDirChange(b.dir);
  inject(40211);
  inject(40212);
  K::IOsDirChange(start);
  EXPECT_TRUE(W::State().Numor_Directory_Set);
  EXPECT_EQ(W::State().Numor_Directory.trimmed(), a.dir + "/");
}

TEST_F(Commands, SpectralLinesToggleAndSwitchOff) {
  Vanex_Test_Access::pattern(1).x_conversion(1) = 0.0f;  // no wavelength: the settings open at once
  bool settings = false;
  when_shown(vanex_dialogs::Dialog_Spectral, [&settings] {
    settings = true;
    K::test::close_dialog(vanex_dialogs::Dialog_Spectral);
  });
  inject(40220, false);
  EXPECT_TRUE(W::State().Spectral_Lines_On);
  EXPECT_TRUE(settings);
  EXPECT_EQ(checked(40215), 1);
  inject(40217);
  EXPECT_EQ(W::State().Spectral_Line_Shown(2), 1);
  EXPECT_EQ(checked(40217), 1);
  inject(40217);
  EXPECT_EQ(W::State().Spectral_Line_Shown(2), 0);
  EXPECT_EQ(checked(40217), 0);
  inject(40216);
  inject(40221);
  EXPECT_FALSE(W::State().Spectral_Lines_On);
  EXPECT_EQ(W::State().Spectral_Line_Shown(1), 0);
  EXPECT_EQ(checked(40216), 0);
  EXPECT_EQ(enabled(40216), 0);
  EXPECT_EQ(enabled(40220), 1);
  EXPECT_EQ(enabled(40221), 0);
  EXPECT_EQ(checked(40215), 0);
}

TEST_F(Commands, AboutShowsNameVersionDateAndIcon) {
  vanex_initialize::init_configure();
  bool seen = false;
  std::string name, version;
  bool icon = false;
  when_shown(R::Dialog_About, [&] {
    seen = true;
    name = qobject_cast<QLabel*>(K::test::field_widget(R::Dialog_About, R::Field_About_Name))->text().toStdString();
    version =
        qobject_cast<QLabel*>(K::test::field_widget(R::Dialog_About, R::Field_About_Version))->text().toStdString();
    auto* image = qobject_cast<QLabel*>(K::test::field_widget(R::Dialog_About, R::Field_About_Icon));
    icon = image != nullptr && !image->pixmap().isNull();
    K::test::click_button(R::Dialog_About, K::IDOK);
  });
  K::test::trigger_menu(40018);
  pump();
  ASSERT_TRUE(seen);
  EXPECT_EQ(vx::rt::trim(name), "Plotvane-2006");
  EXPECT_EQ(version.substr(0, 30), "Version: 0.50                 ");
  EXPECT_EQ(vx::rt::trim(version.substr(30)), "June 2013");
  EXPECT_TRUE(icon);
  EXPECT_EQ(K::test::dialog_widget(R::Dialog_About), nullptr);
}

// The generic-graphs viewer from the File menu (its title screen, then the main window current and rebuilt) and from
// the sequential results button (the file asked for at once, no redraw of the main window).
TEST_F(Commands, GenericGraphsRowsRunTheViewerAndComeBack) {
  namespace GG = vanex_generic_graphs;
  struct Case {
    int command;
    bool menu;
    std::string file;  // the file dialog's answer, blank: not asked
    int curves;
    int remakes;
  };
  const Case cases[] = {
      {40179, true, "", 0, 1},
      {40155, false, std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/generic/example.gdf", 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    fresh();
    GG::Empty_Generic_Store();
    if (!c.file.empty()) {
      K::test::Answer a;
      a.kind = K::test::Answer_Kind::File;
      a.code = 1;
      a.paths = {c.file};
      K::test::answer(a);
    }
    int open_window = 0, curves = -1;
    std::function<void(int)> leave = [&](int tries) {
      QTimer::singleShot(1, [&, tries] {
        if (GG::Generic_Window() <= 0 && tries > 0) return leave(tries - 1);
        open_window = GG::Generic_Window();
        curves = GG::Generic_Graph_Store().n_curves;
        K::test::trigger_menu(GG::Cmd_Exit, GG::Generic_Window());
      });
    };
    leave(5000);
    if (c.menu) K::test::trigger_menu(c.command);
    else ASSERT_TRUE(K::test::click_toolbar(c.command));
    pump();
    EXPECT_GT(open_window, 0);
    EXPECT_EQ(curves, c.curves);
    EXPECT_EQ(GG::Generic_Window(), 0);
    if (!c.file.empty()) { EXPECT_EQ(K::test::last_file_dialog().title, "Generic Data Files"); }
    EXPECT_EQ(K::WInfoWindowCurrent(), 0);
    EXPECT_EQ(Calls("Generic_Graphs_Main"), 1);
    EXPECT_EQ(Calls("Plot_ReMake"), c.remakes);
    EXPECT_EQ(Calls("Plot_Current_Mode"), 0);
  }
}

// "Plotvane 2D" runs the detector viewer until its window is closed, then marks detector data as loaded; the main
// window is back in "multi" with its profiles.
TEST_F(Commands, Plotvane2DRunsTheDetectorViewerUntilItIsClosed) {
  namespace D = vanex_mode2d;
  Vanex_Test_Access::values<D::Mode2D_Record>() = D::Mode2D_State{};
  Vanex_Test_Access::shared().Detector_Data_Loaded = false;
  EXPECT_EQ(enabled(40169), 1);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (D::State().Viewer_Window > 0 && K::test::window_widget(D::State().Viewer_Window))
      K::test::close_window(D::State().Viewer_Window);
  });
  closer.start(5);
  inject(40169);
  closer.stop();
  EXPECT_EQ(Calls("Mode2D_Main"), 1);
  EXPECT_TRUE(W::State().Detector_Data_Loaded);
  EXPECT_EQ(D::State().Viewer_Window, -1);
  EXPECT_EQ(K::test::last_box().text, " Leaving 2D mode");
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  EXPECT_EQ(Calls("Plot_ReMake"), 1);
}

TEST_F(Commands, NumbersOutsideTheTableChangeNothing) {
  for (int command : {40001, 40112, 40140, 40143, 40153, 40114, 40226, 39999}) {
    SCOPED_TRACE(command);
    inject(command);
  }
  EXPECT_EQ(Calls("Plot_ReMake") + Calls("Plot_Current_Mode"), 0);
  EXPECT_TRUE(K::test::boxes().empty());
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  // The engine rows are live, on the start screen's toolbar too.
  fresh(0);
  WC::Set_Mode_None();
  for (int command : {40135, 40207, 40213, 40161}) EXPECT_EQ(enabled(command), 1) << command;
}

// The engine and pair-distribution rows start real programs in a scratch folder: the console engine from the
// search path, or stand-ins written by the test.
class EngineRows : public Commands {
 protected:
  Scratch s;
  std::string home = fs::current_path().string();
  void SetUp() override {
    Commands::SetUp();
    auto& e = Vanex_Test_Access::values<vanex_preferences::Preferences_Record>();
    e.engine_program = "vardexc";
    e.console_prefix = "";
    e.vardex_path = s.dir;
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Viduv_Programs(12) = "Quorpel";
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Control_File = "";
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Data_File = "";
    static const bool path_set = [] {
      const std::string dir = fs::path(VX_VARDEXC_PATH).parent_path().string();
      ::setenv("PATH", (dir + ":" + std::getenv("PATH")).c_str(), 1);
      return true;
    }();
    (void)path_set;
    K::test::record_commands(true, true);
  }
  void TearDown() override {
    fs::current_path(home);
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Control_File = "";
    Vanex_Test_Access::values<I::Start_Configuration_Record>().Current_Data_File = "";
    Commands::TearDown();
  }
  void choose(const std::string& file) {
    K::test::answer({K::test::Answer_Kind::File, file.empty() ? 0 : 1, file.empty() ? Paths{} : Paths{file}});
  }
  void copy(const std::string& from, const std::string& to) {
    fs::copy_file(from, s.path(to), fs::copy_options::overwrite_existing);
  }
  std::string program_file(const std::string& name, const std::string& script) {
    const std::string path = s.put(name, "#!/bin/sh\n" + script);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    return path;
  }
  // The window after a run that loaded a profile: only that profile, mode "single" with the PRF state, redrawn once.
  void expect_loaded(const std::string& prf) {
    EXPECT_TRUE(K::test::boxes().empty()) << ::testing::PrintToString(box_texts());
    EXPECT_EQ(P::Store().nperfiles, 1);
    EXPECT_EQ(P::Info(1).file_name.trimmed(), prf);
    EXPECT_EQ(W::State().Plot_Mode.trimmed(), "single");
    EXPECT_TRUE(P::Store().ProfilePRFpresent);
    EXPECT_EQ(Calls("Plot_ReMake"), 1);
  }
  // A failed run: its boxes, the window left empty and drawn again.
  void expect_emptied(const std::vector<std::string>& boxes) {
    EXPECT_EQ(box_texts(), boxes);
    EXPECT_EQ(P::Store().nperfiles, 0);
    EXPECT_EQ(W::State().Plot_Mode.trimmed(), "none");
    EXPECT_FALSE(P::Store().ProfilePRFpresent);
    EXPECT_EQ(Calls("Plot_ReMake"), 1);
  }
  // Nothing run and nothing changed: the two profiles still drawn in "multi".
  void expect_untouched() {
    EXPECT_TRUE(K::test::commands().empty());
    EXPECT_TRUE(K::test::boxes().empty()) << ::testing::PrintToString(box_texts());
    EXPECT_EQ(P::Store().nperfiles, 2);
    EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
    EXPECT_EQ(Calls("Plot_ReMake") + Calls("Plot_Current_Mode"), 0);
  }
  // The window as at the test's start, its records empty.
  void again() {
    fresh();
    K::test::record_commands(true, true);
  }
};

TEST_F(EngineRows, RunVardexEmptiesTheWindowAndShowsTheEnginesProfile) {
  copy(Examples + "nacl_n.pcr", "nacl_n.pcr");
  copy(Examples + "nacl_n.dat", "nacl_n.dat");
  choose(s.path("nacl_n.pcr"));
  inject(40135);
  ASSERT_EQ(K::test::commands().size(), 1u);
  EXPECT_EQ(K::test::commands()[0].program, "vardexc");
  EXPECT_EQ(K::test::commands()[0].args, (Paths{"nacl_n", "lprompt"}));
  expect_loaded("nacl_n.prf");
  EXPECT_GT(P::Pattern(1).npts, 1000);

  // The control-file dialog cancelled: no box, and the profiles shown stay.
  again();
  choose("");
  inject(40135);
  expect_untouched();

  // A profile the window's x-space refuses (an engine stand-in writing a peak-fitting layout of an unknown
  // variable): the refusal's text, and the window left empty.
  again();
  std::string odd = "odd\npkvt\nScattering Variable: Wobble\nNumber of points: 5\nNumber of peaks: 0\nhdr\n";
  for (int i = 1; i <= 5; ++i) odd += vx::rt::sformat("(5f10.3)", float(i), 100.0f + float(i), 99.0f, 1.0f, 5.0f) + "\n";
  s.put("odd.source", odd);
  copy(Examples + "nacl_n.pcr", "odd.pcr");
  program_file("engine-stand-in", "cp odd.source \"$1.prf\"\n");
  // The settings hold 30 characters: the stand-in is named from the folder the dialog makes the working one.
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().engine_program = "./engine-stand-in";
  choose(s.path("odd.pcr"));
  inject(40135);
  ASSERT_EQ(K::test::commands().size(), 1u);
  expect_emptied({"Unknown scattering variable: Wobble"});
}

TEST_F(EngineRows, PairgenRunsOnTheChosenOrPreparedFile) {
  program_file("Quorpel", "[ \"$2\" = calcp ] && cp '" + Prf_Fixture + "' \"$(basename \"$1\" .qvl)\".prf\n");
  s.put("nacl.qvl", "title\n");

  // The dialog cancelled: nothing happens.
  choose("");
  inject(40207);
  expect_untouched();

  choose(s.path("nacl.qvl"));
  inject(40207);
  ASSERT_EQ(K::test::commands().size(), 1u);
  EXPECT_EQ(K::test::commands()[0].program, s.path("Quorpel"));
  EXPECT_EQ(K::test::commands()[0].args, (Paths{"nacl.qvl", "calcp"}));
  expect_loaded("nacl.prf");

  // The preparation cancelled changes nothing; its "Run Pairgen" runs the program on the file it wrote.
  again();
  inject(40213);
  expect_untouched();
  again();
  fs::current_path(s.dir);
  when_shown(D::Dialog_Pdf_Input, [this] {
    K::WDialogSelect(D::Dialog_Pdf_Input);
    K::WDialogPutString(D::Field_Pdf_Cell, "5.6402 5.6402 5.6402 90 90 90");
    K::WDialogPutString(D::Field_Pdf_Group, "F m -3 m");
    K::WDialogPutString(D::Field_Pdf_Atoms, "Atom Na1 Na 0 0 0 1.25 1.0\nAtom Cl1 Cl 0.5 0.5 0.5 1.1 1.0");
    K::WDialogPutString(D::Field_Pdf_Output, s.path("typed.qvl"));
    K::test::click_button(D::Dialog_Pdf_Input, D::Button_Pdf_Run);
  });
  inject(40213, false);
  EXPECT_TRUE(fs::exists(s.path("typed.qvl")));
  ASSERT_EQ(K::test::commands().size(), 1u);
  EXPECT_EQ(K::test::commands()[0].args, (Paths{"typed.qvl", "calcp"}));
  expect_loaded("typed.prf");

  // A program that cannot start: its box, then the run's failure.
  again();
  fs::remove(s.path("Quorpel"));
  choose(s.path("nacl.qvl"));
  inject(40207);
  expect_emptied({"Unable to start " + s.path("Quorpel"), "Error loading PRF file ..."});
}

TEST_F(EngineRows, SequentialRowRunsTheSeriesWaitedForWithoutARedraw) {
  const std::string series = std::string(VX_TEST_DATA_DIR) + "/engine/sequential/";
  for (const char* f : {"nacl_seq.pcr", "nacl_seq1.dat", "nacl_seq2.dat", "nacl_seq3.dat"}) copy(series + f, f);
  const std::string engines = fs::path(VX_VARDEXC_PATH).parent_path().string();
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().vardex_path = engines;
  auto answer = [this](bool ok) {
    when_shown(D::Dialog_Sequential, [this, ok] {
      K::test::answer({K::test::Answer_Kind::File, 1, {s.path("nacl_seq.pcr")}});
      K::test::click_button(D::Dialog_Sequential, D::Button_Seq_Select_Control);
      K::WDialogSelect(D::Dialog_Sequential);
      K::WDialogPutString(D::Field_Seq_Data_Code, "nacl_seq");
      K::WDialogPutInteger(D::Spin_Seq_First, 1);
      K::WDialogPutInteger(D::Spin_Seq_Last, 3);
      K::WDialogPutCheckBox(D::Check_Seq_Save_Prf, 1);
      K::test::click_button(D::Dialog_Sequential, ok ? K::IDOK : K::IDCANCEL);
    });
  };
  answer(false);
  inject(40161, false);
  expect_untouched();

  answer(true);
  inject(40161, false);
  ASSERT_EQ(K::test::commands().size(), 1u);
  const K::test::Command_Record& run = K::test::commands()[0];
  EXPECT_EQ(run.program, engines + "/vardexc");
  EXPECT_EQ(run.args, (Paths{"seq", s.path("nacl_seq"), "nacl_seq", "1", "3", "Y", "N", "N", "N", "N"}));
  EXPECT_EQ(run.flags, K::ProcBlocked);
  // The series' profiles were written before the command came back.
  int profiles = 0;
  for (const auto& e : fs::directory_iterator(s.dir)) profiles += e.path().extension() == ".prf";
  EXPECT_EQ(profiles, 4);
  EXPECT_TRUE(K::test::boxes().empty()) << ::testing::PrintToString(box_texts());
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  EXPECT_EQ(Calls("Plot_ReMake") + Calls("Plot_Current_Mode"), 0);
}

}  // namespace
