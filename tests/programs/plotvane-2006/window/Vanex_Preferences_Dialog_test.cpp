// The preferences dialog: the page it opens on, the working copy behind its colour buttons, "Apply" and "Exit".
#include <gtest/gtest.h>

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <QWidget>

#include "vanex_preferences.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_preferences_dialog.hpp"

namespace {

using namespace vanex_window_test;
namespace VP = vanex_preferences;
namespace T = vx::kit::test;
namespace P = vanex_profile_store;

class PreferencesDialog : public ::testing::Test {
 protected:
  VP::Plot_Preferences saved = VP::Preferences;
  void SetUp() override {
    open_main_window();
    W::QuickView_Open = false;
    P::ProfilePRFpresent = false;
  }
  void TearDown() override {
    VP::Preferences = saved;
    W::Plot_Mode = "none";
    W::QuickView_Open = false;
    P::ProfilePRFpresent = false;
  }
  static void push(int button) {
    K::Win_Message m;
    m.win = VP::Dialog_Preferences;
    m.dialog = true;
    m.value1 = button;
    T::inject(K::PushButton, m);
  }
  static void colour_answer(int code, int colour) {
    T::Answer a;
    a.kind = T::Answer_Kind::Colour;
    a.code = code;
    a.colour = colour;
    T::answer(a);
  }
  static QTabWidget* tabs() {
    return qobject_cast<QTabWidget*>(T::field_widget(VP::Dialog_Preferences, VP::Tab_Pages));
  }
  static bool tab_enabled(int page) {
    QTabWidget* t = tabs();
    for (int i = 0; i < t->count(); ++i)
      if (t->widget(i)->property("vx_page").toInt() == page) return t->isTabEnabled(i);
    ADD_FAILURE() << "no page " << page;
    return false;
  }
  static int shown_page() {
    int page = 0;
    K::WDialogGetTab(VP::Tab_Pages, page);
    return page;
  }
  static int swatch(int field) {
    const QColor c = T::field_widget(VP::Dialog_Preferences, field)->palette().color(QPalette::Window);
    return VP::RGB(c.red(), c.green(), c.blue());
  }
  // Runs the open dialog to its end with an "Exit".
  static void finish() {
    push(VP::Button_Exit);
    VP::Preferences_Message_Loop();
    EXPECT_EQ(T::dialog_widget(VP::Dialog_Preferences), nullptr);
  }
};

TEST_F(PreferencesDialog, OpensOnThePageOfThePlotMode) {
  struct Case {
    const char* mode;
    bool prf, quick_view;
    int page;
    bool profile_tabs;
  };
  const Case cases[] = {
      {"none", false, false, VP::Page_Environment, true},   {"single", false, false, VP::Page_Graph2D, true},
      {"multi", true, false, VP::Page_PRF, true},           {"single", true, true, VP::Page_QuickView, true},
      {"graph3d", false, false, VP::Page_Graph3D, false},   {"graph3dsurf", false, false, VP::Page_Surface, false},
      {"graph_2dcontour", false, false, VP::Page_Contour, false},
      {"graph2dcontour", false, true, VP::Page_QuickView, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    W::Plot_Mode = c.mode;
    P::ProfilePRFpresent = c.prf;
    W::QuickView_Open = c.quick_view;
    VP::Open_Preferences_Dialog();
    ASSERT_NE(tabs(), nullptr);
    EXPECT_EQ(shown_page(), c.page);
    EXPECT_EQ(tab_enabled(VP::Page_Profiles), c.profile_tabs);
    EXPECT_EQ(tab_enabled(VP::Page_PRF), c.profile_tabs);
    W::QuickView_Open = false;
    finish();
  }
}

TEST_F(PreferencesDialog, ExitDropsTheColoursChosenAndACancelledChooserChangesNothing) {
  W::Plot_Mode = "graph3d";
  VP::Open_Preferences_Dialog();
  EXPECT_EQ(swatch(VP::Field_QV_Background_Swatch), VP::Preferences.quick_view_background);
  EXPECT_EQ(swatch(VP::Field_Graph3D_Swatch), VP::Preferences.plot3d_background);
  colour_answer(0, VP::RGB(1, 2, 3));
  VP::Preference_Buttons(VP::Button_QV_Background);
  EXPECT_EQ(VP::Preferences_Work_Copy.qv_background, VP::Preferences.quick_view_background);
  colour_answer(1, VP::RGB(10, 20, 30));
  VP::Preference_Buttons(VP::Button_QV_Foreground);
  colour_answer(1, VP::RGB(40, 50, 60));
  VP::Preference_Buttons(VP::Button_Graph3D_Background);
  EXPECT_EQ(swatch(VP::Field_QV_Foreground_Swatch), VP::RGB(10, 20, 30));
  EXPECT_EQ(swatch(VP::Field_Graph3D_Swatch), VP::RGB(40, 50, 60));
  finish();
  EXPECT_EQ(VP::Preferences.quick_view_foreground, saved.quick_view_foreground);
  EXPECT_EQ(VP::Preferences.plot3d_background, saved.plot3d_background);
  // Opened again, the working copy is the record's once more.
  VP::Open_Preferences_Dialog();
  EXPECT_EQ(swatch(VP::Field_QV_Foreground_Swatch), saved.quick_view_foreground);
  finish();
}

TEST_F(PreferencesDialog, ApplyWritesTheRecordThroughTheLoopAndTheDialogStaysOpen) {
  W::Plot_Mode = "graph3d";
  VP::Open_Preferences_Dialog();
  EXPECT_EQ(T::field_widget(VP::Dialog_Preferences, VP::Field_Graph3D_Type)->isEnabled(), false);
  auto* title = qobject_cast<QLineEdit*>(T::field_widget(VP::Dialog_Preferences, VP::Field_Graph3D_Title));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text().toStdString(), "Plot 3D multi file");
  K::WDialogPutString(VP::Field_Graph3D_Title, "Cooling run");
  colour_answer(1, VP::RGB(200, 100, 50));
  push(VP::Button_QV_Background);
  colour_answer(1, VP::RGB(5, 6, 7));
  push(VP::Button_Graph3D_Background);
  push(VP::Button_Apply);
  colour_answer(1, VP::RGB(9, 9, 9));
  push(VP::Button_QV_Foreground);
  finish();
  EXPECT_EQ(VP::Preferences.quick_view_background, VP::RGB(200, 100, 50));
  EXPECT_EQ(VP::Preferences.plot3d_background, VP::RGB(5, 6, 7));
  EXPECT_EQ(VP::Preferences.plot3d_title.trimmed(), "Cooling run");
  // Chosen after "Apply" and left by "Exit".
  EXPECT_EQ(VP::Preferences.quick_view_foreground, saved.quick_view_foreground);
}

TEST_F(PreferencesDialog, TheCloseBoxEndsTheDialogWithoutApplying) {
  W::Plot_Mode = "none";
  VP::Open_Preferences_Dialog();
  colour_answer(1, VP::RGB(1, 1, 1));
  push(VP::Button_QV_Background);
  K::Win_Message m;
  m.win = VP::Dialog_Preferences;
  m.dialog = true;
  T::inject(K::CloseRequest, m);
  VP::Preferences_Message_Loop();
  EXPECT_EQ(T::dialog_widget(VP::Dialog_Preferences), nullptr);
  EXPECT_EQ(VP::Preferences.quick_view_background, saved.quick_view_background);
}

}  // namespace
