// The preferences dialog: the page it opens on, the working copy behind its colour buttons, "Apply" and "Exit".
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "window/vanex_preferences_dialog.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <QWidget>
#include <filesystem>
#include <string>

#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "vanex_window_test_support.hpp"

namespace {

using namespace vanex_window_test;
namespace VP = vanex_preferences;
namespace T = vx::kit::test;
namespace P = vanex_profile_store;

// Drives the dialog without a user. Button presses are queued as window messages that
// Preferences_Message_Loop works through, and the answers for choosers are queued ahead of the
// button that asks for them. A test can also call Preference_Buttons directly, which acts at once
// without the loop. The dialog has to be ended by each test, normally with finish(); TearDown puts
// the record and the shared flags back.
class PreferencesDialog : public ::testing::Test {
 protected:
  // The member is initialised before SetUp, so it holds the record from before the test's own
  // changes. The tests also use it as the expected value of fields they leave alone.
  VP::Plot_Preferences saved = VP::Preferences();
  void SetUp() override {
    open_main_window();
    Vanex_Test_Access::shared().QuickView_Open = false;
    Vanex_Test_Access::store().ProfilePRFpresent = false;
  }
  void TearDown() override {
    P::Clear_All_Profiles();
    Vanex_Test_Access::store().ProfilePRFactive = 0;
    Vanex_Test_Access::values<VP::Preferences_Record>() = saved;
    Vanex_Test_Access::shared().Plot_Mode = "none";
    Vanex_Test_Access::shared().QuickView_Open = false;
    Vanex_Test_Access::store().ProfilePRFpresent = false;
  }
  // Only queues the press: nothing happens until the message loop runs. Presses are handled in the
  // order they were pushed.
  static void push(int button) {
    K::Win_Message m;
    m.win = VP::Dialog_Preferences;
    m.dialog = true;
    m.value1 = button;
    T::inject(K::PushButton, m);
  }
  // Must be called before the button that opens the chooser. Code 1 stands for a colour taken and
  // code 0 for a chooser cancelled.
  static void colour_answer(int code, int colour) {
    T::Answer a;
    a.kind = T::Answer_Kind::Colour;
    a.code = code;
    a.colour = colour;
    T::answer(a);
  }
  // Null when the dialog is not open or the field is no tab widget, which is why the first test
  // asserts on it before going on.
  static QTabWidget* tabs() {
    return qobject_cast<QTabWidget*>(T::field_widget(VP::Dialog_Preferences, VP::Tab_Pages));
  }
  // Looks the page up by its vx_page property, because the position of a tab need not equal the
  // page number. An unknown page is reported as a failure, so it does not pass for a disabled one.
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
  // Packs the widget's window colour with the same RGB function as the record, so that a swatch
  // can be compared directly with a stored colour.
  static int swatch(int field) {
    const QColor c = T::field_widget(VP::Dialog_Preferences, field)->palette().color(QPalette::Window);
    return VP::RGB(c.red(), c.green(), c.blue());
  }
  // Runs the open dialog to its end with an "Exit".
  static void finish() {
    // The "Exit" is queued before the loop starts, since the loop returns only once the dialog has
    // been ended. Presses a test has queued earlier are handled first.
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
  // An open quick view decides the page before anything else, and an active PRF profile comes
  // before the plot mode: "single" with both set opens on the quick view. The profile tabs follow
  // the mode alone, so the last row opens on the quick view with those tabs still disabled.
  const Case cases[] = {
      {"none", false, false, VP::Page_Environment, true},   {"single", false, false, VP::Page_Graph2D, true},
      {"multi", true, false, VP::Page_PRF, true},           {"single", true, true, VP::Page_QuickView, true},
      {"graph3d", false, false, VP::Page_Graph3D, false},   {"graph3dsurf", false, false, VP::Page_Surface, false},
      {"graph_2dcontour", false, false, VP::Page_Contour, false},
      {"graph2dcontour", false, true, VP::Page_QuickView, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Vanex_Test_Access::shared().Plot_Mode = c.mode;
    Vanex_Test_Access::store().ProfilePRFpresent = c.prf;
    // A PRF case needs more than the flag: profile 1 has to exist, be the active one and have the
    // kind "PRF".
    Vanex_Test_Access::store().nperfiles = c.prf ? 1 : 0;
    Vanex_Test_Access::store().ProfilePRFactive = c.prf ? 1 : 0;
    Vanex_Test_Access::info(1).kind = "PRF";
    Vanex_Test_Access::shared().QuickView_Open = c.quick_view;
    VP::Open_Preferences_Dialog();
    ASSERT_NE(tabs(), nullptr);
    EXPECT_EQ(shown_page(), c.page);
    EXPECT_EQ(tab_enabled(VP::Page_Profiles), c.profile_tabs);
    EXPECT_EQ(tab_enabled(VP::Page_PRF), c.profile_tabs);
    Vanex_Test_Access::shared().QuickView_Open = false;
    finish();
  }
}

TEST_F(PreferencesDialog, ExitDropsTheColoursChosenAndACancelledChooserChangesNothing) {
  Vanex_Test_Access::shared().Plot_Mode = "graph3d";
  VP::Open_Preferences_Dialog();
  EXPECT_EQ(swatch(VP::Field_QV_Background_Swatch), VP::Preferences().quick_view_background);
  EXPECT_EQ(swatch(VP::Field_Graph3D_Swatch), VP::Preferences().plot3d_background);
  // The cancelled answer carries a colour all the same, so the check below shows that the code
  // decides and not the colour.
  colour_answer(0, VP::RGB(1, 2, 3));
  VP::Preference_Buttons(VP::Button_QV_Background);
  EXPECT_EQ(VP::Preferences_Work_Copy().qv_background, VP::Preferences().quick_view_background);
  colour_answer(1, VP::RGB(10, 20, 30));
  VP::Preference_Buttons(VP::Button_QV_Foreground);
  colour_answer(1, VP::RGB(40, 50, 60));
  VP::Preference_Buttons(VP::Button_Graph3D_Background);
  // The swatches follow the chosen colour at once, while the record stays as it was because no
  // "Apply" comes before the "Exit".
  EXPECT_EQ(swatch(VP::Field_QV_Foreground_Swatch), VP::RGB(10, 20, 30));
  EXPECT_EQ(swatch(VP::Field_Graph3D_Swatch), VP::RGB(40, 50, 60));
  finish();
  EXPECT_EQ(VP::Preferences().quick_view_foreground, saved.quick_view_foreground);
  EXPECT_EQ(VP::Preferences().plot3d_background, saved.plot3d_background);
  // Opened again, the working copy is the record's once more.
  VP::Open_Preferences_Dialog();
  // Opening copies the record into the working copy again, so the colour dropped by the "Exit"
  // before must not show up here.
  EXPECT_EQ(swatch(VP::Field_QV_Foreground_Swatch), saved.quick_view_foreground);
  finish();
}

TEST_F(PreferencesDialog, ApplyWritesTheRecordThroughTheLoopAndTheDialogStaysOpen) {
  Vanex_Test_Access::shared().Plot_Mode = "graph3d";
  VP::Open_Preferences_Dialog();
  EXPECT_EQ(T::field_widget(VP::Dialog_Preferences, VP::Field_Graph3D_Type)->isEnabled(), false);
  auto* title = qobject_cast<QLineEdit*>(T::field_widget(VP::Dialog_Preferences, VP::Field_Graph3D_Title));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text().toStdString(), "Plot 3D multi file");
  // Typed into the field with no message sent; the title reaches the record when the queued
  // "Apply" is handled.
  K::WDialogPutString(VP::Field_Graph3D_Title, "Cooling run");
  // Answers and presses are queued in pairs, and nothing runs until finish() starts the loop. The
  // first colour goes to the first colour button, the second to the next, and the third to the
  // button pressed after "Apply". Changing the order of one queue without the other would give the
  // colours to the wrong buttons.
  colour_answer(1, VP::RGB(200, 100, 50));
  push(VP::Button_QV_Background);
  colour_answer(1, VP::RGB(5, 6, 7));
  push(VP::Button_Graph3D_Background);
  push(VP::Button_Apply);
  colour_answer(1, VP::RGB(9, 9, 9));
  push(VP::Button_QV_Foreground);
  finish();
  EXPECT_EQ(VP::Preferences().quick_view_background, VP::RGB(200, 100, 50));
  EXPECT_EQ(VP::Preferences().plot3d_background, VP::RGB(5, 6, 7));
  EXPECT_EQ(VP::Preferences().plot3d_title.trimmed(), "Cooling run");
  // Chosen after "Apply" and left by "Exit".
  EXPECT_EQ(VP::Preferences().quick_view_foreground, saved.quick_view_foreground);
}

TEST_F(PreferencesDialog, TheCloseBoxEndsTheDialogWithoutApplying) {
  Vanex_Test_Access::shared().Plot_Mode = "none";
  VP::Open_Preferences_Dialog();
  colour_answer(1, VP::RGB(1, 1, 1));
  push(VP::Button_QV_Background);
  // The close box arrives as a message of its own and not as a button press, so it needs its own
  // way out of the loop. The colour queued ahead of it has been put into the working copy by then
  // and must be lost with it.
  K::Win_Message m;
  m.win = VP::Dialog_Preferences;
  m.dialog = true;
  T::inject(K::CloseRequest, m);
  VP::Preferences_Message_Loop();
  EXPECT_EQ(T::dialog_widget(VP::Dialog_Preferences), nullptr);
  EXPECT_EQ(VP::Preferences().quick_view_background, saved.quick_view_background);
}

TEST_F(PreferencesDialog, TheSurfacePageItsKindTitleAndFourColours) {
  Vanex_Test_Access::shared().Plot_Mode = "graph3dsurf";
  // Set before the dialog opens, because the fields are filled from the record at that moment.
  Vanex_Test_Access::values<VP::Preferences_Record>().surface_type = 3;
  VP::Open_Preferences_Dialog();
  EXPECT_EQ(shown_page(), VP::Page_Surface);
  int entry = 0;
  K::WDialogGetMenu(VP::Field_Surface_Type, entry);
  EXPECT_EQ(entry, 3);
  // The four buttons and the four swatches have consecutive numbers, so + k reaches both. The
  // colours 10 to 13 differ from one another, so two swapped buttons would be noticed in the
  // record below.
  for (int k = 0; k < 4; ++k) {
    colour_answer(1, VP::RGB(10 + k, 0, 0));
    VP::Preference_Buttons(VP::Button_Surface_Colour_1 + k);
    EXPECT_EQ(swatch(VP::Field_Surface_Swatch_1 + k), VP::RGB(10 + k, 0, 0)) << k;
  }
  K::WDialogPutOption(VP::Field_Surface_Type, 2);
  // Putting an option does not by itself tell the dialog of it, so the test reports the change.
  // The same field is passed twice, because two different fields mean a move of the focus and not
  // a change.
  VP::Preference_Field_Changed(VP::Field_Surface_Type, VP::Field_Surface_Type);
  K::WDialogPutString(VP::Field_Surface_Title, "Surface of the run");
  VP::Preference_Buttons(VP::Button_Apply);
  const VP::Plot_Preferences& p = VP::Preferences();
  EXPECT_EQ(p.surface_type, 2);
  EXPECT_EQ(p.surface_title.trimmed(), "Surface of the run");
  // Buttons 1 to 4 belong to the background, the lattice, the lowest and the highest z, in that
  // order.
  EXPECT_EQ(p.surface_background, VP::RGB(10, 0, 0));
  EXPECT_EQ(p.surface_lattice, VP::RGB(11, 0, 0));
  EXPECT_EQ(p.surface_min_z, VP::RGB(12, 0, 0));
  EXPECT_EQ(p.surface_max_z, VP::RGB(13, 0, 0));
  finish();
}

TEST_F(PreferencesDialog, TheContourPageGranularityGreysTheLevelsItLeavesOutAndPaletteAFillsOnlyItsOwn) {
  Vanex_Test_Access::shared().Plot_Mode = "graph_2dcontour";
  // Both values lie outside what the page offers. The 80 levels are cut to 50, and granularity 19
  // falls to 16, the next lower step of four, which is entry 4 of the list.
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_levels = 80;
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_granularity = 19;
  VP::Open_Preferences_Dialog();
  int entry = 0;
  K::WDialogGetMenu(VP::Field_Granularity, entry);
  EXPECT_EQ(entry, 4);
  EXPECT_EQ(VP::Preferences_Work_Copy().contour_granularity, 16);
  int levels = 0;
  K::WDialogGetInteger(VP::Field_Contour_Levels, levels);
  EXPECT_EQ(levels, 50);
  // Entries stand for steps of four levels: entry 1 is 4 levels, entry 2 is 8, entry 4 is 16.
  auto choose_granularity = [](int entry_chosen) {
    K::WDialogPutOption(VP::Field_Granularity, entry_chosen);
    VP::Preference_Field_Changed(VP::Field_Granularity, VP::Field_Granularity);
  };
  const int grey = VP::RGB(192, 192, 192);
  choose_granularity(2);
  for (int k = 1; k <= 20; ++k) {
    SCOPED_TRACE(k);
    // With entry 2 the first eight levels are in use. The buttons from the ninth on are disabled
    // and their swatches turn grey; the comparison with k > 8 also fails if a level in use is
    // shown grey.
    EXPECT_EQ(T::field_widget(VP::Dialog_Preferences, VP::Button_Custom_Colour_1 + k - 1)->isEnabled(), k <= 8);
    EXPECT_EQ(swatch(VP::Field_Custom_Swatch_1 + k - 1) == grey, k > 8);
  }
  choose_granularity(1);
  // A copy of the twenty colours from before the palette is applied, needed to show which of them
  // stay the same.
  const auto before = VP::Preferences_Work_Copy().contour_custom;
  VP::Preference_Buttons(VP::Button_Palette_A);
  const auto& after = VP::Preferences_Work_Copy().contour_custom;
  // With granularity 4 the palette runs from yellow at level 1 to red at level 4. Levels 5 to 20
  // must keep their colours, although they are out of use at the moment.
  EXPECT_EQ(after(1), VP::RGB(255, 255, 0));
  EXPECT_EQ(after(4), VP::RGB(255, 0, 0));
  for (int k = 5; k <= 20; ++k) EXPECT_EQ(after(k), before(k)) << k;
  EXPECT_EQ(swatch(VP::Field_Custom_Swatch_1), VP::RGB(255, 255, 0));
  colour_answer(1, VP::RGB(3, 4, 5));
  // Level 2 is given a colour of its own after the palette, so the later choice has to win over
  // the palette's colour.
  VP::Preference_Buttons(VP::Button_Custom_Colour_1 + 1);
  colour_answer(1, VP::RGB(6, 7, 8));
  // The fourth contour button is the one for the highest z, checked below as contour_max_z.
  VP::Preference_Buttons(VP::Button_Contour_Colour_1 + 3);
  K::WDialogPutOption(VP::Field_Contour_Type, 5);
  VP::Preference_Field_Changed(VP::Field_Contour_Type, VP::Field_Contour_Type);
  // In the 2-D detector viewer's mode "Apply" writes the record without redrawing the main window.
  T::settle();
  // The count is read after settle, so that paints still pending from the steps above do not count
  // against "Apply". The second settle lets a redraw asked for by "Apply" arrive before the counts
  // are compared.
  const int paints = T::paint_count(0);
  VP::Preference_Buttons(VP::Button_Apply);
  T::settle();
  EXPECT_EQ(T::paint_count(0), paints);
  const VP::Plot_Preferences& p = VP::Preferences();
  EXPECT_EQ(p.contour_granularity, 4);
  EXPECT_EQ(p.contour_type, 5);
  EXPECT_EQ(p.contour_levels, 50);
  EXPECT_EQ(p.contour_max_z, VP::RGB(6, 7, 8));
  EXPECT_EQ(p.contour_level_colours(1), VP::RGB(255, 255, 0));
  EXPECT_EQ(p.contour_level_colours(2), VP::RGB(3, 4, 5));
  // Disabled and grey on the page, level 20 is still written with its old colour: the grey is for
  // show and does not enter the record.
  EXPECT_EQ(p.contour_level_colours(20), before(20));
  finish();
}

TEST_F(PreferencesDialog, TheGraph2DPageItsTextRowsAndFrameColours) {
  Vanex_Test_Access::shared().Plot_Mode = "calculation";
  Vanex_Test_Access::values<VP::Preferences_Record>().y_label.position = 8;
  Vanex_Test_Access::values<VP::Preferences_Record>().legend.style = 6;
  Vanex_Test_Access::values<VP::Preferences_Record>().match_foreground = true;
  VP::Open_Preferences_Dialog();
  int entry = 0;
  // Field 1091 shows the position of the y label and 1295 the style of the legend, each as the
  // number held in the record.
  K::WDialogGetMenu(1091, entry);
  EXPECT_EQ(entry, 8);
  K::WDialogGetMenu(1295, entry);
  EXPECT_EQ(entry, 6);
  EXPECT_FALSE(T::field_widget(VP::Dialog_Preferences, 1098)->isEnabled());
  EXPECT_FALSE(T::field_widget(VP::Dialog_Preferences, 1103)->isEnabled());
  EXPECT_EQ(swatch(1292), VP::Preferences().y_label.colour);
  colour_answer(1, VP::RGB(20, 30, 40));
  VP::Preference_Buttons(VP::Button_Frame_Foreground);
  EXPECT_EQ(swatch(1058), VP::RGB(20, 30, 40));
  // The excluded regions follow the foreground while their match box is ticked.
  EXPECT_EQ(swatch(VP::Field_Excl_Swatch), VP::RGB(20, 30, 40));
  colour_answer(1, VP::RGB(50, 60, 70));
  // The colour chosen through button 1102 ends up in y_scale.colour.
  VP::Preference_Buttons(1102);
  K::WDialogPutString(VP::Field_Title_Multi, "Many runs");
  // These fields are only set, with no change reported, so "Apply" has to read them from the page.
  // They go to the title's position (1080), the legend's font (1303) and the size of the x scale
  // (1100).
  K::WDialogPutOption(1080, 4);
  K::WDialogPutOption(1303, 3);
  K::WDialogPutInteger(1100, 14);
  VP::Preference_Buttons(VP::Button_Apply);
  const VP::Plot_Preferences& p = VP::Preferences();
  EXPECT_EQ(p.frame_foreground, VP::RGB(20, 30, 40));
  EXPECT_EQ(p.excluded_colour, VP::RGB(20, 30, 40));
  EXPECT_EQ(p.y_scale.colour, VP::RGB(50, 60, 70));
  EXPECT_EQ(p.multi_plot_title.trimmed(), "Many runs");
  EXPECT_EQ(p.title.position, 4);
  EXPECT_EQ(p.legend.font, 3);
  EXPECT_EQ(p.x_scale.size, 14);
  // A value that was not edited must come through "Apply" as it was, here the position beside a
  // size that did change.
  EXPECT_EQ(p.x_scale.position, saved.x_scale.position);
  EXPECT_EQ(p.frame_background, saved.frame_background);
  finish();
}

TEST_F(PreferencesDialog, TheProfilePageRowsMatchAndTheAllLists) {
  Vanex_Test_Access::shared().Plot_Mode = "single";
  // Row 9 starts with a marker colour of its own, so its marker button is enabled from the start
  // and both directions of the match box can be tried on it.
  Vanex_Test_Access::values<VP::Preferences_Record>().profile_styles(9).marker_matches_line = false;
  Vanex_Test_Access::values<VP::Preferences_Record>().profile_styles(9).marker_colour = VP::RGB(1, 1, 1);
  VP::Open_Preferences_Dialog();
  // The table of field numbers counts from 0 and the style rows from 1: element 3 belongs to row 4
  // and element 8 to row 9.
  const VP::Profile_Row_Fields& row4 = VP::Profile_Rows[3];
  const VP::Profile_Row_Fields& row9 = VP::Profile_Rows[8];
  auto change = [](int field) { VP::Preference_Field_Changed(field, field); };
  EXPECT_TRUE(T::field_widget(VP::Dialog_Preferences, row9.marker_button)->isEnabled());
  // Entry 1 of this list means no line and is kept as style -1. The pitch has no use without a
  // line, so its field is disabled until a line is chosen again.
  K::WDialogPutOption(row4.line_style, 1);
  change(row4.line_style);
  EXPECT_FALSE(T::field_widget(VP::Dialog_Preferences, row4.pitch)->isEnabled());
  EXPECT_EQ(VP::Preferences_Work_Copy().profile_styles(4).line_style, -1);
  K::WDialogPutOption(row4.line_style, 2);
  change(row4.line_style);
  EXPECT_TRUE(T::field_widget(VP::Dialog_Preferences, row4.pitch)->isEnabled());
  K::WDialogPutCheckBox(row9.match, 1);
  change(row9.match);
  EXPECT_FALSE(T::field_widget(VP::Dialog_Preferences, row9.marker_button)->isEnabled());
  // While the box is ticked the marker swatch shows the line's colour and the marker cannot be
  // given another one.
  EXPECT_EQ(swatch(row9.marker_swatch), VP::Preferences().profile_styles(9).line_colour);
  K::WDialogPutCheckBox(row9.match, 0);
  change(row9.match);
  EXPECT_TRUE(T::field_widget(VP::Dialog_Preferences, row9.marker_button)->isEnabled());
  EXPECT_FALSE(VP::Preferences_Work_Copy().profile_styles(9).marker_matches_line);
  // The neighbouring row is checked too, so a change written one row off would be noticed.
  EXPECT_TRUE(VP::Preferences_Work_Copy().profile_styles(8).marker_matches_line);
  // "custom5" in the All marker list: every row's marker 7, the All list back on its dashes.
  K::WDialogPutOption(VP::Field_All_Marker, 8);
  change(VP::Field_All_Marker);
  int entry = 0;
  K::WDialogGetMenu(VP::Field_All_Marker, entry);
  EXPECT_EQ(entry, 1);
  colour_answer(1, VP::RGB(9, 8, 7));
  VP::Preference_Buttons(VP::Button_All_Line_Colour);
  colour_answer(1, VP::RGB(4, 4, 4));
  VP::Preference_Buttons(VP::Button_All_Marker_Colour);
  // The All buttons change the working copy of the rows; the record still has its old colours
  // until "Apply".
  EXPECT_EQ(VP::Preferences().profile_styles(3).line_colour, saved.profile_styles(3).line_colour);
  VP::Preference_Buttons(VP::Button_Apply);
  for (int r = 1; r <= 12; ++r) {
    SCOPED_TRACE(r);
    const VP::Profile_Style& st = VP::Preferences().profile_styles(r);
    EXPECT_EQ(st.marker_type, 7);
    EXPECT_EQ(st.line_colour, VP::RGB(9, 8, 7));
    // Row 9 was unticked above, so it takes the colour given to all markers. The other rows match
    // their line and end with the line colour, even though the All marker colour was chosen last.
    EXPECT_EQ(st.marker_colour, r == 9 ? VP::RGB(4, 4, 4) : VP::RGB(9, 8, 7));
  }
  finish();
}

std::string label(int field) {
  auto* l = qobject_cast<QLabel*>(T::field_widget(VP::Dialog_Preferences, field));
  return l ? l->text().toStdString() : "<none>";
}
bool field_enabled(int field) { return T::field_widget(VP::Dialog_Preferences, field)->isEnabled(); }

class PrfPage : public PreferencesDialog {
 protected:
  void TearDown() override {
    P::Clear_All_Profiles();
    Vanex_Test_Access::store().ProfilePRFactive = 0;
    PreferencesDialog::TearDown();
  }
  // Makes profile n the active one by writing to the store directly, with no file opened. The
  // count is set to n as well, so the active profile is also the last one.
  static void active_profile(int n, const char* kind) {
    Vanex_Test_Access::store().nperfiles = n;
    Vanex_Test_Access::info(n).kind = kind;
    Vanex_Test_Access::info(n).file_name = "nacl_300K.prf";
    Vanex_Test_Access::store().ProfilePRFactive = n;
    Vanex_Test_Access::store().ProfilePRFpresent = true;
  }
};

TEST_F(PrfPage, TheActiveProfileItsRowAndTheMonoRule) {
  // The line and pitch lists of the calculated and the difference curve, the fields that the kind
  // of the active profile can disable.
  const int lists[] = {VP::Field_Ycalc_Line, VP::Field_Ycalc_Pitch, VP::Field_Ydif_Line, VP::Field_Ydif_Pitch};
  Vanex_Test_Access::shared().Plot_Mode = "calculation";
  VP::Open_Preferences_Dialog();
  EXPECT_EQ(label(VP::Field_PRF_File), "--- No file PRF loaded --");
  EXPECT_EQ(label(VP::Field_PRF_Row), "---");
  for (int f : lists) EXPECT_TRUE(field_enabled(f)) << f;
  finish();

  active_profile(14, "PRF");
  VP::Open_Preferences_Dialog();
  EXPECT_EQ(label(VP::Field_PRF_File), "nacl_300K.prf");
  // Profile 14 uses style row (14 - 1) % 12 + 1 = 2. The number is right-aligned in five places,
  // hence the four blanks.
  EXPECT_EQ(label(VP::Field_PRF_Row), "    2");
  for (int f : lists) EXPECT_TRUE(field_enabled(f)) << f;
  finish();

  active_profile(3, "MONO");
  VP::Open_Preferences_Dialog();
  EXPECT_EQ(label(VP::Field_PRF_Row), "    3");
  // For a "MONO" profile the line styles and pitches cannot be chosen, while colours, markers and
  // sizes stay open. The dialog is opened anew for each profile, as the page is filled on opening.
  for (int f : lists) EXPECT_FALSE(field_enabled(f)) << f;
  for (int f : {VP::Button_Ycalc_Colour, VP::Field_Ycalc_Marker, VP::Field_Ydif_Size}) EXPECT_TRUE(field_enabled(f)) << f;
  finish();
}

TEST_F(PrfPage, MatchingTheForegroundAndApplyingThePage) {
  Vanex_Test_Access::shared().Plot_Mode = "none";
  Vanex_Test_Access::values<VP::Preferences_Record>().match_foreground = true;
  Vanex_Test_Access::values<VP::Preferences_Record>().frame_foreground = VP::RGB(11, 22, 33);
  VP::Open_Preferences_Dialog();
  EXPECT_FALSE(field_enabled(VP::Button_Excl_Colour));
  K::WDialogPutCheckBox(VP::Box_Excl_Match, 0);
  VP::Preference_Field_Changed(VP::Box_Excl_Match, VP::Box_Excl_Match);
  EXPECT_TRUE(field_enabled(VP::Button_Excl_Colour));
  // A colour of its own for the excluded regions is possible only while the match box is unticked.
  // Ticking the box again brings back the frame's foreground, so this colour must be gone from the
  // swatch and from the record after "Apply".
  colour_answer(1, VP::RGB(90, 80, 70));
  VP::Preference_Buttons(VP::Button_Excl_Colour);
  EXPECT_EQ(swatch(VP::Field_Excl_Swatch), VP::RGB(90, 80, 70));
  K::WDialogPutCheckBox(VP::Box_Excl_Match, 1);
  VP::Preference_Field_Changed(VP::Box_Excl_Match, VP::Box_Excl_Match);
  EXPECT_FALSE(field_enabled(VP::Button_Excl_Colour));
  EXPECT_EQ(swatch(VP::Field_Excl_Swatch), VP::RGB(11, 22, 33));
  // Lists, boxes, a spinner and a colour, then "Apply".
  auto choose = [](int field, int entry) {
    K::WDialogPutOption(field, entry);
    VP::Preference_Field_Changed(field, field);
  };
  // This list has no entry for "no line", so entry 3 is stored as style 2. The pitch lists are
  // stored unshifted: entry 4 is pitch 4.
  choose(VP::Field_Ycalc_Line, 3);
  choose(VP::Field_Ydif_Pitch, 4);
  choose(VP::Field_Refl_Pitch, 5);
  // Set without reporting a change, like the size and the box for negative values below; "Apply"
  // reads them from the page.
  K::WDialogPutOption(VP::Field_Ydif_Marker, 7);
  K::WDialogPutInteger(VP::Field_Ycalc_Size, 9);
  K::WDialogPutCheckBox(VP::Box_Refl_Live, 1);
  VP::Preference_Field_Changed(VP::Box_Refl_Live, VP::Box_Refl_Live);
  K::WDialogPutCheckBox(VP::Box_Hide_Negative, 0);
  colour_answer(1, VP::RGB(1, 2, 3));
  VP::Preference_Buttons(VP::Button_Ydif_Colour);
  // The line style chosen above is still only in the dialog at this point.
  EXPECT_EQ(VP::Preferences().calculated.line_style, saved.calculated.line_style);
  VP::Preference_Buttons(VP::Button_Apply);
  const VP::Plot_Preferences& p = VP::Preferences();
  EXPECT_EQ(p.calculated.line_style, 2);
  EXPECT_EQ(p.difference.pitch, 4);
  EXPECT_EQ(p.reflection_pitch, 5);
  EXPECT_EQ(p.difference.marker_style, 7);
  EXPECT_EQ(p.calculated.marker_size, 9);
  EXPECT_TRUE(p.live_reflexions);
  EXPECT_FALSE(p.hide_negative);
  EXPECT_TRUE(p.match_foreground);
  EXPECT_EQ(p.excluded_colour, VP::RGB(11, 22, 33));
  EXPECT_EQ(p.difference.colour, VP::RGB(1, 2, 3));
  EXPECT_EQ(p.calculated.colour, saved.calculated.colour);
  finish();
}

// The environment page and the preferences files, with HOME and the working folder on scratch folders.
class EnvironmentPage : public PreferencesDialog {
 protected:
  Scratch home, work;
  // had_home tells an unset HOME from an empty one, so that TearDown can remove the variable again
  // when it did not exist before.
  std::string old_home;
  bool had_home = false;
  // This and the file name are read while the fixture is constructed, before SetUp changes both.
  std::filesystem::path before = std::filesystem::current_path();
  vx::rt::Text<20> old_name = vanex_configuration::State().Preferences_File_Name;
  void SetUp() override {
    PreferencesDialog::SetUp();
    // The value is copied before setenv replaces it, since the pointer from getenv may not outlive
    // that call.
    if (const char* h = std::getenv("HOME")) had_home = true, old_home = h;
    ::setenv("HOME", home.dir.c_str(), 1);
    // The local preferences file is written to and read from the working folder, the global one
    // from .vxsu under HOME. With both on scratch folders, saving and loading cannot touch the
    // user's files.
    std::filesystem::current_path(work.dir);
    Vanex_Test_Access::values<vanex_configuration::Configuration_Record>().Preferences_File_Name = "vaneq050.set";
    Vanex_Test_Access::shared().Plot_Mode = "none";
  }
  void TearDown() override {
    // The working folder is left first, while the scratch folder still exists: members of the
    // fixture are destroyed only after TearDown.
    std::filesystem::current_path(before);
    if (had_home) ::setenv("HOME", old_home.c_str(), 1);
    else ::unsetenv("HOME");
    Vanex_Test_Access::values<vanex_configuration::Configuration_Record>().Preferences_File_Name = old_name;
    PreferencesDialog::TearDown();
  }
  static std::string text(int field) {
    auto* e = qobject_cast<QLineEdit*>(T::field_widget(VP::Dialog_Preferences, field));
    return e ? e->text().toStdString() : "<none>";
  }
  static bool enabled_field(int field) { return T::field_widget(VP::Dialog_Preferences, field)->isEnabled(); }
  // Sets the box and reports it as changed; WDialogPutCheckBox alone would leave the record
  // untouched.
  static void tick(int box, int state) {
    K::WDialogPutCheckBox(box, state);
    VP::Preference_Field_Changed(box, box);
  }
  // Queues the path for the next file chooser, so it comes before the button press. Code 1 means a
  // file was chosen.
  static void file_answer(const std::string& path) {
    T::Answer a;
    a.kind = T::Answer_Kind::File;
    a.code = 1;
    a.paths = {path};
    T::answer(a);
  }
};

TEST_F(EnvironmentPage, TheFillerAndTheTwoBoxes) {
  Vanex_Test_Access::values<VP::Preferences_Record>().text_editor = "nedit";
  Vanex_Test_Access::values<VP::Preferences_Record>().console_prefix = "konsole -e";
  Vanex_Test_Access::values<VP::Preferences_Record>().internal_text_editor = false;
  VP::Open_Preferences_Dialog();
  EXPECT_EQ(shown_page(), VP::Page_Environment);
  EXPECT_EQ(text(VP::Field_Text_Editor), "nedit");
  EXPECT_EQ(text(VP::Field_Console_Prefix), "konsole -e");
  EXPECT_EQ(text(VP::Field_Engine_Exe), "vardexw");
  EXPECT_TRUE(enabled_field(VP::Field_Text_Editor));
  // The two boxes of this page write to the record at once, without "Apply". With the internal
  // editor in use, the field and the button for an external one are disabled.
  tick(VP::Box_Internal_Editor, 1);
  EXPECT_TRUE(VP::Preferences().internal_text_editor);
  EXPECT_FALSE(enabled_field(VP::Field_Text_Editor));
  EXPECT_FALSE(enabled_field(VP::Button_Text_Editor));
  tick(VP::Box_Internal_Editor, 0);
  EXPECT_FALSE(VP::Preferences().internal_text_editor);
  EXPECT_TRUE(enabled_field(VP::Button_Text_Editor));
  tick(VP::Box_Save_Context, 1);
  EXPECT_TRUE(VP::Preferences().always_save_context);
  // A move of the focus between two fields is no change.
  K::WDialogPutCheckBox(VP::Box_Save_Context, 0);
  VP::Preference_Field_Changed(VP::Box_Save_Context, VP::Field_Text_Editor);
  // The record keeps true although the box on the page is now clear, which shows that the call was
  // ignored.
  EXPECT_TRUE(VP::Preferences().always_save_context);
  // Typed texts take effect with "Apply".
  K::WDialogPutString(VP::Field_Pdf_Reader, "evince");
  EXPECT_EQ(VP::Preferences().pdf_reader.trimmed(), "acroread");
  VP::Preference_Buttons(VP::Button_Apply);
  EXPECT_EQ(VP::Preferences().pdf_reader.trimmed(), "evince");
  finish();
}

TEST_F(EnvironmentPage, SavedThenLoadedTheWholeRecordComesBackAndUnappliedColoursAreNotSaved) {
  Vanex_Test_Access::values<VP::Preferences_Record>().web_navigator = "chromium";
  Vanex_Test_Access::values<VP::Preferences_Record>().plot3d_title = "Saved title";
  Vanex_Test_Access::values<VP::Preferences_Record>().always_save_context = true;
  VP::Open_Preferences_Dialog();
  colour_answer(1, VP::RGB(1, 2, 3));
  VP::Preference_Buttons(VP::Button_QV_Background);
  // The record as text, taken with a colour waiting in the working copy. It is the expected state
  // after the load, so the waiting colour must appear in neither file.
  const std::string applied = VP::Preferences_Text();
  VP::Preference_Buttons(VP::Button_Save_Global);
  VP::Preference_Buttons(VP::Button_Save_Local);
  EXPECT_TRUE(std::filesystem::is_regular_file(home.path(".vxsu/vaneq050.set")));
  ASSERT_TRUE(std::filesystem::is_regular_file(work.path("vaneq050.set")));
  // Both buttons write the same contents and differ only in the folder.
  EXPECT_EQ(work.read("vaneq050.set"), home.read(".vxsu/vaneq050.set"));
  // Changed in the record and on the page after the save: the load brings back every saved value.
  Vanex_Test_Access::values<VP::Preferences_Record>().web_navigator = "lynx";
  Vanex_Test_Access::values<VP::Preferences_Record>().plot3d_title = "Other";
  Vanex_Test_Access::values<VP::Preferences_Record>().always_save_context = false;
  Vanex_Test_Access::values<VP::Preferences_Record>().quick_view_foreground = VP::RGB(7, 7, 7);
  // The page is changed as well as the record, so the load has to refill the fields and not just
  // the record.
  K::WDialogPutString(VP::Field_Web_Navigator, "links");
  VP::Preference_Buttons(VP::Button_Load_Local);
  EXPECT_EQ(VP::Preferences_Text(), applied);
  EXPECT_EQ(VP::Preferences().quick_view_background, saved.quick_view_background);
  EXPECT_EQ(text(VP::Field_Web_Navigator), "chromium");
  EXPECT_EQ(text(VP::Field_Graph3D_Title), "Saved title");
  // Loading also resets the working copy: the colour chosen before the save is no longer shown.
  EXPECT_EQ(swatch(VP::Field_QV_Background_Swatch), saved.quick_view_background);
  int box = 0;
  K::WDialogGetCheckBox(VP::Box_Save_Context, box);
  EXPECT_EQ(box, 1);
  // Neither the saves nor the load may ask or report anything when they succeed.
  EXPECT_TRUE(T::boxes().empty());
  finish();
}

TEST_F(EnvironmentPage, LoadingAMissingOrDamagedLocalFile) {
  Vanex_Test_Access::values<VP::Preferences_Record>().multi_plot_title = "Changed";
  VP::Open_Preferences_Dialog();
  // The answer is queued before the press, because the message box opens during the call.
  T::answer_box(1);
  VP::Preference_Buttons(VP::Button_Load_Local);
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::last_box().title, "Loading preferences file");
  EXPECT_EQ(T::last_box().text, "ERROR: Local preferences file not found");
  // A file that is not there leaves the record as it is; only the message is shown.
  EXPECT_EQ(VP::Preferences().multi_plot_title.trimmed(), "Changed");

  work.put("vaneq050.set", "not a preferences file\n");
  T::answer_box(1);
  VP::Preference_Buttons(VP::Button_Load_Local);
  ASSERT_EQ(T::boxes().size(), 2u);
  const std::string shown = T::last_box().text;
  // rfind with start 0 can match only at the beginning, so the result 0 means that the text starts
  // with this sentence.
  EXPECT_EQ(shown.rfind("ERROR: Reading local preferences file.", 0), 0u) << shown;
  EXPECT_NE(shown.find("The preferences default will be restore"), std::string::npos);
  // Unlike the missing file, a damaged one puts the defaults in force: the changed title is gone
  // from the record, and the page is filled again with default values.
  EXPECT_EQ(VP::Preferences().multi_plot_title.trimmed(), "Plot multi file");
  EXPECT_EQ(text(VP::Field_Graph3D_Title), "Plot 3D multi file");
  finish();
}

TEST_F(EnvironmentPage, TheEngineChooserKeepsOnlyAProgramOfTheSuiteFolder) {
  Scratch other;
  // The engine is kept as a bare file name, so it has to lie in this folder. The scratch home
  // takes the part of the suite folder here.
  Vanex_Test_Access::values<VP::Preferences_Record>().vardex_path = home.dir;
  VP::Open_Preferences_Dialog();
  file_answer(home.put("vardexq", ""));
  VP::Preference_Buttons(VP::Button_Engine_Exe);
  EXPECT_EQ(VP::Preferences().engine_program.trimmed(), "vardexq");
  EXPECT_EQ(text(VP::Field_Engine_Exe), "vardexq");
  // Ten characters more than the 30 allowed.
  const std::string long_name(40, 'e');
  // Two reasons for a refusal, one each: a short name in another folder, and a name that is too
  // long in the right folder. After both, the engine accepted before must still be in the record
  // and on the page.
  for (const std::string& refused : {other.put("vardexo", ""), home.put(long_name, "")}) {
    SCOPED_TRACE(refused);
    file_answer(refused);
    T::answer_box(1);
    VP::Preference_Buttons(VP::Button_Engine_Exe);
    EXPECT_EQ(T::last_box().text, "The engine must be a program of at most 30 characters in the suite folder");
    EXPECT_EQ(VP::Preferences().engine_program.trimmed(), "vardexq");
    EXPECT_EQ(text(VP::Field_Engine_Exe), "vardexq");
  }
  // Another chooser stores its full path at once; a cancelled one changes nothing.
  file_answer("/usr/bin/okular");
  VP::Preference_Buttons(VP::Button_Pdf_Reader);
  EXPECT_EQ(VP::Preferences().pdf_reader.trimmed(), "/usr/bin/okular");
  // Code 0 and no path, as a chooser gives when it is closed without a choice.
  T::Answer cancel;
  cancel.kind = T::Answer_Kind::File;
  cancel.code = 0;
  T::answer(cancel);
  VP::Preference_Buttons(VP::Button_Pdf_Reader);
  EXPECT_EQ(VP::Preferences().pdf_reader.trimmed(), "/usr/bin/okular");
  finish();
}

}  // namespace
