// The 2-D detector viewer's window: its panes, panel and status bar at entry, the year list, the expose of the start
// screen, the toolbar's commands and toggle states, and leaving back to the main window's mode.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "core/vanex_profile_store.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "programs/plotvane-2006/viewers/detector/vanex_mode2d_test_support.hpp"
#include "programs/plotvane-2006/window/vanex_window_test_support.hpp"
#include "vanex_data_files.hpp"
#include "window/vanex_graphics.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_mode2d_test;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;
namespace G = vanex_graphics;

const char* Start_Text = "2D/3D Image Visualisation of 2D-detectors";

class Mode2DWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    vanex_window_test::open_main_window();
    Vanex_Test_Access::values<D::Mode2D_Record>() = D::Mode2D_State{};
    for (int n = 1; n <= 3; ++n) D::Reset_Graph_Settings(n);
    Vanex_Test_Access::values<D::Clock_Record>().year = 0;
    IR::Reset_Instrm_Error();
    IR::Reset_Current_Instrm();
    IR::Instrument_Directory = detector_data();
  }
  void TearDown() override {
    if (D::State().Viewer_Window > 0) K::WindowCloseChild(D::State().Viewer_Window);
    Vanex_Test_Access::values<D::Mode2D_Record>().Viewer_Window = -1;
    P::Clear_All_Profiles();
    Vanex_Test_Access::values<D::Clock_Record>().year = 0;
  }
  static bool shows(int target, const std::string& text) {
    for (const auto& p : T::primitives(K::TargetWindow, target))
      if (p.kind == "text" && p.text == text) return true;
    return false;
  }
  static void clear_pane() {
    K::IGrSelect(K::TargetWindow, D::State().Window_2D);
    K::IGrAreaClear();
  }
  static void message(int kind, int win) {
    K::Win_Message m;
    m.win = win;
    D::Mode2D_Message(kind, m);
  }
  // The T4 runs 101 and 103 read as the panel reads them, and the panel then shown.
  static void read_t4_runs() {
    choose_instrument("T4");
    folder_lists({{"000101", 101}, {"000103", 103}});
    read_range(101, 103);
    ASSERT_TRUE(D::State().Runs_Loaded);
    // The record put into the panel attaches the toolbar with the states the read gave it.
    D::Put_Panel();
  }
  static bool pressed(int command) {
    QWidget* b = T::toolbar_button(D::State().Window_2D, command);
    return b != nullptr && b->property("checked").toBool();
  }
};

TEST_F(Mode2DWindow, EntryBuildsTwoPanesThePanelTheFourPartBarAndTheStartScreen) {
  Vanex_Test_Access::values<G::Graphics_Record>().Window_Units = {0.0f, 0.0f, 1200.0f, 800.0f};
  D::Open_Mode2D_Window();
  T::settle();
  const D::Mode2D_State& s = D::State();
  ASSERT_GT(s.Viewer_Window, 0);
  ASSERT_GT(s.Window_2D, 0);
  EXPECT_NE(s.Viewer_Window, s.Window_2D);
  QWidget* w = T::window_widget(s.Viewer_Window);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "Graphics in 2D");
  QWidget* panel = T::dialog_widget(D::Dialog_Numor_Panel);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->window(), w);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(T::area_widget(s.Viewer_Window)->isVisible());
  for (int part = 1; part <= 4; ++part) EXPECT_NE(T::status_part(s.Window_2D, part), nullptr) << part;
  EXPECT_EQ(T::status_part(s.Window_2D, 5), nullptr);
  EXPECT_TRUE(shows(s.Window_2D, Start_Text));
  // The search, folder, range, view and run fields wait for an instrument; the instrument list and its file do not.
  for (int f : {1620, 1626, 1579, 1584, 1648, 1654, 2023, 1586, 1590})
    EXPECT_FALSE(T::field_widget(D::Dialog_Numor_Panel, f)->isEnabled()) << f;
  for (int f : {1577, 1656}) EXPECT_TRUE(T::field_widget(D::Dialog_Numor_Panel, f)->isEnabled()) << f;
  auto* instruments = qobject_cast<QComboBox*>(T::field_widget(D::Dialog_Numor_Panel, D::List_Instrument));
  ASSERT_NE(instruments, nullptr);
  ASSERT_EQ(instruments->count(), 8);
  EXPECT_EQ(instruments->itemText(3).toStdString(), "T4new");
  EXPECT_TRUE(T::message_enabled(K::MouseMove));
  EXPECT_TRUE(T::message_enabled(K::FieldChanged));
  // Nothing read yet: an expose draws the start screen again, in either plot mode.
  for (int mode : {0, 1}) {
    Vanex_Test_Access::values<D::Mode2D_Record>().Plot_Mode = mode;
    clear_pane();
    message(K::Expose, s.Window_2D);
    EXPECT_TRUE(shows(s.Window_2D, Start_Text)) << mode;
  }
}

TEST_F(Mode2DWindow, TheYearListRunsFrom1973ToTheClocksYear) {
  EXPECT_EQ(D::Build_Year_List(1973), (std::vector<std::string>{"----", "1973"}));
  Vanex_Test_Access::values<D::Clock_Record>().year = 2080;
  D::Open_Mode2D_Window();
  auto* years = qobject_cast<QComboBox*>(T::field_widget(D::Dialog_Numor_Panel, D::List_Year));
  ASSERT_NE(years, nullptr);
  ASSERT_EQ(years->count(), 2 + 2080 - 1973);
  EXPECT_EQ(years->itemText(0).toStdString(), "----");
  EXPECT_EQ(years->itemText(1).toStdString(), "1973");
  EXPECT_EQ(years->itemText(years->count() - 1).toStdString(), "2080");
  EXPECT_EQ(years->currentIndex(), 0);
}

TEST_F(Mode2DWindow, ToolbarCommandsSetModesToolsAndToggleStatesAsTabled) {
  D::Open_Mode2D_Window();
  read_t4_runs();
  D::Mode2D_State& s = Vanex_Test_Access::values<D::Mode2D_Record>();
  for (int c : {40189, 40190, 40181, 40182, 40183, 40184, 40185, 40186, 40187})
    EXPECT_NE(T::toolbar_button(s.Window_2D, c), nullptr) << c;
  // The cross-section tool switches the selection to a line; pressed again it closes its open window.
  ASSERT_TRUE(T::click_toolbar(D::Tool_Section, s.Window_2D));
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessagePeek(itype, m);
    ASSERT_NE(itype, 0) << "the press arrives";
    if (itype != K::CommandRequested) continue;
    D::Mode2D_Message(itype, m);
    break;
  }
  EXPECT_EQ(s.Select_Tool, 1);
  EXPECT_EQ(s.Select_Shape, 1);
  EXPECT_TRUE(pressed(D::Tool_Section));
  EXPECT_TRUE(pressed(D::Tool_Line));
  EXPECT_FALSE(pressed(D::Tool_Rectangle));
  int section = 0;
  K::WindowOpenChild(section, "Cross section", 300, 200);
  s.Section_Window = section;
  // Omega scan clears the tool but keeps the open section window; the tools are then ignored.
  D::Toolbar_Command(D::Tool_Omega);
  EXPECT_EQ(s.Plot_Mode, 1);
  EXPECT_EQ(s.Select_Tool, 0);
  EXPECT_EQ(s.Section_Window, section);
  EXPECT_FALSE(pressed(D::Tool_Section));
  EXPECT_TRUE(pressed(D::Tool_Omega));
  EXPECT_FALSE(pressed(D::Tool_Contour));
  EXPECT_FALSE(s.Panel.enabled[D::Field_Frame]);
  EXPECT_TRUE(s.Image_Drawn);
  for (int c : {D::Tool_Section, D::Tool_Zone}) {
    D::Toolbar_Command(c);
    EXPECT_EQ(s.Select_Tool, 0) << c;
    EXPECT_FALSE(pressed(c)) << c;
  }
  // Contour goes to the run's strongest frame (the generator's frame 3 of run 101).
  s.Current_Frame = 1;
  D::Toolbar_Command(D::Tool_Contour);
  EXPECT_EQ(s.Plot_Mode, 0);
  EXPECT_EQ(s.Current_Frame, 3);
  EXPECT_TRUE(pressed(D::Tool_Contour));
  EXPECT_FALSE(pressed(D::Tool_Omega));
  EXPECT_TRUE(s.Panel.enabled[D::Field_Frame]);
  EXPECT_TRUE(s.Panel.enabled[D::Button_Strongest_Frame]);
  D::Toolbar_Command(D::Tool_Section);
  D::Toolbar_Command(D::Tool_Section);
  EXPECT_EQ(s.Section_Window, -1);
  EXPECT_EQ(s.Select_Shape, 0);
  EXPECT_TRUE(pressed(D::Tool_Rectangle));
  // The zone tool: the rectangle; from the section tool it takes the place of it.
  D::Toolbar_Command(D::Tool_Section);
  D::Toolbar_Command(D::Tool_Zone);
  EXPECT_EQ(s.Select_Tool, 2);
  EXPECT_EQ(s.Select_Shape, 0);
  EXPECT_FALSE(pressed(D::Tool_Section));
  EXPECT_TRUE(pressed(D::Tool_Zone));
  D::Toolbar_Command(D::Tool_Zone);
  EXPECT_EQ(s.Select_Tool, 0);
  // The scales: one button pressed at a time.
  struct Scale {
    int command, scale;
  };
  for (const Scale& c : {Scale{D::Tool_Log, 1}, Scale{D::Tool_Root, 2}, Scale{D::Tool_Linear, 0}}) {
    D::Toolbar_Command(c.command);
    EXPECT_EQ(s.Intensity_Scale, c.scale) << c.command;
    for (int b : {D::Tool_Linear, D::Tool_Root, D::Tool_Log}) EXPECT_EQ(pressed(b), b == c.command) << b;
  }
}

TEST_F(Mode2DWindow, ClosingLeavesThroughTheBoxToTheStartScreenWithoutProfiles) {
  Vanex_Test_Access::values<G::Graphics_Record>().Window_Units = {0.0f, 0.0f, 1200.0f, 800.0f};
  Vanex_Test_Access::values<G::Graphics_Record>().Plot_Frame = {0.15f, 0.15f, 0.85f, 0.85f};
  Vanex_Test_Access::shared().Plot_Mode = "calculation";
  QTimer::singleShot(20, [] { T::close_window(D::State().Viewer_Window); });
  T::answer_box(1);
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrAreaClear();
  D::Mode2D_Main();
  EXPECT_EQ(T::last_box().text, " Leaving 2D mode");
  EXPECT_EQ(D::State().Viewer_Window, -1);
  EXPECT_EQ(T::window_widget(1), nullptr);
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "none");
  EXPECT_FALSE(T::message_enabled(K::MouseMove));
  EXPECT_FALSE(T::message_enabled(K::FieldChanged));
  EXPECT_EQ(G::State().Window_Units(3), 1200.0f);
  EXPECT_EQ(G::State().Plot_Frame(1), 0.15f);
  const QImage left = T::picture(K::TargetWindow, 0);
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrAreaClear();
  vanex_window_calls::Draw_Start_Screen();
  EXPECT_EQ(left, T::picture(K::TargetWindow, 0)) << "the main window shows its start screen";
  // "Show" stays off: its routine would stop the program without profiles.
  EXPECT_EQ(vanex_window_test::enabled(40023), 0);
}

TEST_F(Mode2DWindow, ClosingWithTwoProfilesRedrawsThemInModeMulti) {
  const std::string profiles = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/profiles/";
  for (const char* f : {"grid_rise_01.xy", "grid_rise_02.xy"}) vanex_data_files::Open_Data_Files(profiles + f);
  ASSERT_EQ(P::Store().nperfiles, 2);
  D::Open_Mode2D_Window();
  // The viewer draws with its own units; they go back on leaving.
  Vanex_Test_Access::values<G::Graphics_Record>().Window_Units = {0.0f, 0.0f, 1.0f, 1.0f};
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrAreaClear();
  T::answer_box(1);
  message(K::CloseRequest, D::State().Viewer_Window);
  EXPECT_EQ(T::last_box().text, " Leaving 2D mode");
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  EXPECT_EQ(G::State().Window_Units(3), 1200.0f);
  const QImage left = T::picture(K::TargetWindow, 0);
  vanex_window_calls::Plot_ReMake();
  EXPECT_EQ(left, T::picture(K::TargetWindow, 0)) << "the main window shows its two profiles";
  vanex_window_calls::Draw_Start_Screen();
  EXPECT_NE(left, T::picture(K::TargetWindow, 0));
  // The main window's commands are live again: Open is enabled, as the multi mode has it.
  EXPECT_EQ(vanex_window_test::enabled(40014), 1);
}

}  // namespace

namespace {

// What the run routines leave in the panel record reaches the panel's fields, and what is typed comes back.
TEST_F(Mode2DWindow, ThePanelRecordGoesIntoTheFieldsAndTypedValuesComeBack) {
  D::Open_Mode2D_Window();
  read_t4_runs();
  D::Put_Panel();
  T::settle();
  auto text_of = [](int field) {
    vx::rt::Text<255> t{};
    K::WDialogSelect(D::Dialog_Numor_Panel);
    K::WDialogGetString(field, vx::rt::TextRef(t));
    return t.trimmed();
  };
  const D::Panel_Record& p = D::State().Panel;
  EXPECT_EQ(text_of(D::Field_Title), p.text.at(D::Field_Title));
  EXPECT_FALSE(text_of(D::Field_Title).empty());
  int numor = 0, frame = 0;
  K::WDialogGetInteger(D::Field_Numor, numor);
  K::WDialogGetInteger(D::Field_Frame, frame);
  EXPECT_EQ(numor, 101);
  EXPECT_EQ(frame, 3);
  // The read indicator turned green; the run fields the read enabled can be used.
  const QColor green = T::field_widget(D::Dialog_Numor_Panel, D::Field_Read_Indicator)->palette().window().color();
  EXPECT_EQ(green, QColor(0, 255, 0));
  EXPECT_TRUE(T::field_widget(D::Dialog_Numor_Panel, D::Field_Frame)->isEnabled());
  EXPECT_TRUE(pressed(D::Tool_Contour));
  EXPECT_TRUE(pressed(D::Tool_Linear));
  EXPECT_FALSE(pressed(D::Tool_Omega));
  // The frame field keeps to the run's frames.
  K::WDialogPutInteger(D::Field_Frame, 9);
  K::WDialogGetInteger(D::Field_Frame, frame);
  EXPECT_LE(frame, 3);
  Vanex_Test_Access::values<D::Mode2D_Record>().Panel.enabled[1579] = true;
  D::Put_Panel();
  ASSERT_TRUE(T::type_into(D::Dialog_Numor_Panel, 1579, "/data/runs"));
  D::Get_Panel();
  EXPECT_EQ(p.text.at(1579), "/data/runs");
  EXPECT_EQ(p.text.at(D::Field_Numor), "101");
  // A number field left blank comes back blank, and a blank record entry clears it.
  Vanex_Test_Access::values<D::Mode2D_Record>().Panel.text[1620] = "";
  D::Put_Panel();
  D::Get_Panel();
  EXPECT_EQ(p.text.at(1620), "");
}

}  // namespace
