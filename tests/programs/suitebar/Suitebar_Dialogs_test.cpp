// The dimension-file editor (its reading, its rewrite in place and from the template, Cancel, a failed write, and the
// engine's own reader reading what it wrote) and the settings dialog (OK in memory, "Save settings" written with its
// box and the dialog kept, Cancel, Browse, blank tools moving up).
#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include "Suitebar_Dialogs.hpp"
#include "programs/suitebar/suitebar_test_support.hpp"

#ifdef VX_WITH_ENGINE
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#endif

namespace {

using namespace suitebar_test;
namespace SD = Suitebar_Dialogs;

// The fixture holds nothing: each test builds its own Scratch folder and fills the session itself,
// so no test relies on what another left behind.
class SuitebarDialogs : public ::testing::Test {};

// A complete five-line file. The failed-write test starts from it, so an untouched file can be
// told from one rewritten with the values 1, 2, 3 and 4.
const std::string Template =
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern\n"
    "MaxREFLX  = 20000     ! Maximum number of reflections\n"
    "MaxPARAM  =   300     ! Maximum number of free parameters\n"
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point\n"
    "shorten   =  0.7      ! Control the size of the window corresponding to the vardexw program\n";

// Runs the dimension editor: the fields read when shown, new values put (when given), then the button.
struct Dimension_Run {
  // Filled in the order of fields 1048 to 1051, which is MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL;
  // expected arrays must use the same order.
  std::array<int, 4> shown{};
  float shown_shorten = 0.0f;
};
// Without sizes the fields stay as the editor filled them and the shorten argument is ignored, so
// OK then writes back exactly what was shown.
Dimension_Run run_dimension_editor(int button, std::optional<std::array<int, 4>> sizes = std::nullopt,
                                   float shorten = 0.0f) {
  Dimension_Run r;
  // The hook runs inside edit_dimension_file, once the fields are filled and before the queued
  // button takes effect. ASSERT_EQ leaves only the lambda, so with a wrong dialog r keeps its
  // zeros and the test's own comparisons fail as well.
  SS::window_state().Dialog_Shown = [&](int dialog) {
    ASSERT_EQ(dialog, SD::Dimension_Dialog);
    const int fields[4] = {1048, 1049, 1050, 1051};
    for (int i = 0; i < 4; ++i) K::WDialogGetInteger(fields[i], r.shown[static_cast<size_t>(i)]);
    K::WDialogGetReal(1052, r.shown_shorten);
    if (sizes) {
      for (int i = 0; i < 4; ++i) K::WDialogPutInteger(fields[i], (*sizes)[static_cast<size_t>(i)]);
      // The Fortran format gives three decimals, so 0.85 goes into the field as 0.850, the form
      // the tests then expect in the file.
      K::WDialogPutReal(1052, shorten, "(F6.3)");
    }
  };
  // The button is queued first because edit_dimension_file returns only after the dialog has
  // ended. The qualified name is needed: the parameter called button hides the helper function.
  K::test::inject(K::PushButton, suitebar_test::button(SD::Dimension_Dialog, button));
  SD::edit_dimension_file();
  // The hook holds references to this function's locals, so it must go before they do; a later
  // dialog would otherwise call it with dangling references.
  SS::window_state().Dialog_Shown = nullptr;
  return r;
}

// A file of three lines is not read at all: the dialog shows the template's numbers, not 1, 2 and
// 3. Between "=" and "!" lie eleven characters, with the number right-aligned in the first seven:
// 60000 is written as two blanks, five digits and four blanks, and 400 as four blanks, three
// digits and four blanks.
TEST_F(SuitebarDialogs, AShortFileBecomesTheTemplateWithTheDialogsValues) {
  Scratch s("dim_short");
  SS::read_viduv_settings();
  SD::register_dialogs();
  write_text(s.vardex("vardex.dim"), "MaxPOINT = 1\nMaxREFLX = 2\nMaxPARAM = 3\n");
  const Dimension_Run r = run_dimension_editor(K::IDOK, std::array<int, 4>{60000, 25000, 400, 3000}, 0.85f);
  EXPECT_EQ(r.shown, (std::array<int, 4>{50000, 20000, 300, 2000}));
  EXPECT_FLOAT_EQ(r.shown_shorten, 0.7f);
  EXPECT_EQ(text_of(s.vardex("vardex.dim")),
            "MaxPOINT  =  60000    ! Maximum number of data points per pattern\n"
            "MaxREFLX  =  25000    ! Maximum number of reflections\n"
            "MaxPARAM  =    400    ! Maximum number of free parameters\n"
            "MaxOVERL  =   3000    ! Maximum number of reflections contributing to a point\n"
            "shorten   =  0.850    ! Control the size of the window corresponding to the vardexw program\n");
  EXPECT_TRUE(K::test::boxes().empty());
#ifdef VX_WITH_ENGINE
  // The engine reads what the editor wrote.
  Vardex_Front_End::Set_OS_Tag("LIN");
  // Reading the sizes through the engine checks that the column layout produced by the editor is
  // one its reader accepts, which a comparison of text alone could not show.
  Vardex_Dimensions::Read_Dim_File();
  EXPECT_EQ(Vardex_Dimensions::MaxPOINT, 60000);
  EXPECT_EQ(Vardex_Dimensions::MaxREFLX, 25000);
  EXPECT_EQ(Vardex_Dimensions::MaxPARAM, 400);
  EXPECT_EQ(Vardex_Dimensions::MaxOVERL, 3000);
#endif
}

// Each value falls back by itself: "lots", a number above 2147483647 and "half" give 20000, 300
// and 0.7, while 40000 and 1500 are still read from their lines. The MaxOVERL line shows that
// reading needs no "!".
TEST_F(SuitebarDialogs, UnreadableValuesShowTheirDefaultsAndCancelLeavesTheFile) {
  Scratch s("dim_letters");
  SS::read_viduv_settings();
  SD::register_dialogs();
  const std::string file =
      "MaxPOINT  = 40000  ! points\n"
      "MaxREFLX  = lots   ! letters\n"
      "MaxPARAM  = 99999999999 ! beyond 32 bits\n"
      "MaxOVERL  = 1500\n"
      "! a comment\n"
      "shorten   = half  ! what share\n";
  write_text(s.vardex("vardex.dim"), file);
  // New values are put before Cancel, so an editor that wrote anyway would leave 1, 2, 3 and 4 in
  // the file.
  const Dimension_Run r = run_dimension_editor(K::IDCANCEL, std::array<int, 4>{1, 2, 3, 4}, 0.1f);
  EXPECT_EQ(r.shown, (std::array<int, 4>{40000, 20000, 300, 1500}));
  EXPECT_FLOAT_EQ(r.shown_shorten, 0.7f);
  EXPECT_EQ(text_of(s.vardex("vardex.dim")), file) << "Cancel leaves the file byte for byte";
}

// A value is written into the text between "=" and "!". The MaxPOINT line has no "!", so it is
// replaced by the template line with the template's comment; MaxPARAM has only the four characters
// "400 " there, so it takes the template's layout but keeps "! short". Lines that are long enough
// keep their own wording, and blanks at the end of a line are dropped.
TEST_F(SuitebarDialogs, LinesWithoutTheirStretchComeFromTheTemplateAndOthersStayAsTheyWere) {
  Scratch s("dim_lines");
  SS::read_viduv_settings();
  SD::register_dialogs();
  std::string file =
      "MaxPOINT = 40000\n"                  // no "!": the template line
      "MaxREFLX  = 30000     ! my reflections\n"
      "MaxPARAM=400 ! short\n"              // a stretch of four: the template line, its comment kept
      "MaxOVERL  =  2500     ! overlaps\n"
      "! notes kept   \n"
      "shorten   =  0.6      ! window\n"
      "shorten   =  0.5      ! a second one is not touched\n";
  for (int i = 0; i < 40; ++i) file += "extra line " + std::to_string(i) + "\n";
  write_text(s.vardex("vardex.dim"), file);
  // No new values are put, so every difference in the file comes from the rewrite itself and not
  // from an edit.
  const Dimension_Run r = run_dimension_editor(K::IDOK);
  EXPECT_EQ(r.shown, (std::array<int, 4>{40000, 30000, 400, 2500}));
  EXPECT_FLOAT_EQ(r.shown_shorten, 0.6f);
  std::string expected =
      "MaxPOINT  =  40000    ! Maximum number of data points per pattern\n"
      "MaxREFLX  =  30000    ! my reflections\n"
      "MaxPARAM  =    400    ! short\n"
      "MaxOVERL  =   2500    ! overlaps\n"
      "! notes kept\n"
      "shorten   =  0.600    ! window\n"
      "shorten   =  0.5      ! a second one is not touched\n";
  // 34 lines survive a rewrite.
  for (int i = 0; i < 27; ++i) expected += "extra line " + std::to_string(i) + "\n";
  EXPECT_EQ(text_of(s.vardex("vardex.dim")), expected);
}

// OK with new values must leave the old text whole when the work file cannot be created, and must
// tell the user so in a single box.
TEST_F(SuitebarDialogs, AFailedWriteShowsTheErrorAndKeepsTheOldFile) {
  Scratch s("dim_fail");
  SS::read_viduv_settings();
  SD::register_dialogs();
  write_text(s.vardex("vardex.dim"), Template);
  // The work file cannot be made: a folder stands under its name (root writes into a read-only folder).
  fs::create_directories(s.vardex("vardex.dim.part"));
  // The answer is queued beforehand because the box comes up inside the editor's run, where the
  // test has no chance to reply.
  K::test::answer_box(1);
  run_dimension_editor(K::IDOK, std::array<int, 4>{1, 2, 3, 4}, 0.5f);
  EXPECT_EQ(text_of(s.vardex("vardex.dim")), Template);
  // ASSERT rather than EXPECT, since the next lines index the first box and an empty list would be
  // read out of bounds.
  ASSERT_EQ(K::test::boxes().size(), 1u);
  EXPECT_EQ(K::test::boxes()[0].title, "Error Message");
  EXPECT_EQ(K::test::boxes()[0].text, "The file " + s.vardex("vardex.dim") + " could not be written");
}

// Runs the settings dialog: check sees the fields when shown and may change them; the buttons follow.
void run_settings_dialog(const std::vector<int>& buttons, std::function<void()> check = {}) {
  SS::window_state().Dialog_Shown = [&](int dialog) {
    ASSERT_EQ(dialog, SD::Settings_Dialog);
    if (check) check();
  };
  // The buttons are handled in the order given. The last one has to be OK or Cancel, because "Save
  // settings" and Browse leave the dialog open.
  for (int b : buttons) K::test::inject(K::PushButton, button(SD::Settings_Dialog, b));
  SD::settings_dialog();
  SS::window_state().Dialog_Shown = nullptr;
}

// The toolkit fills a fixed, blank-padded text, so the field is read into 512 blanks and trimmed.
// No dialog is named in the call: use it from the check function, while the settings dialog is up.
std::string field(int id) {
  std::string t(512, ' ');
  K::WDialogGetString(id, vx::rt::TextRef(t));
  return vx::rt::trim(t);
}

// The start value of -1 is neither checked nor unchecked, so a call that left the state alone
// would fail a comparison with 0 or 1.
int check_box(int id) {
  int state = -1;
  K::WDialogGetCheckBox(id, state);
  return state;
}

// The check function first compares the fields with the session, then changes them; what follows
// proves that OK carried the changes back into memory and into the menu.
TEST_F(SuitebarDialogs, OkAppliesTheFieldsInMemoryOnly) {
  Scratch s("set_ok");
  SS::read_viduv_settings();
  SW::open_main_window();
  // Set after the settings are read, so that the dialog has to show the session's current values
  // and not the defaults.
  SS::session().settings.editor = "gedit";
  SS::session().settings.r_svz = true;
  run_settings_dialog({K::IDOK}, [] {
    EXPECT_EQ(field(1014), "gedit");
    EXPECT_EQ(field(1015), "firefox");
    EXPECT_EQ(field(1045), "xterm -geometry 140 -bg black -fg green -e");
    // Field 1019 is the label of program 1; while no tool is defined it shows this filler text,
    // which must not count as a tool when OK is pressed.
    EXPECT_EQ(field(1019), "---- Not Defined ----");
    EXPECT_EQ(check_box(1029), 1);
    EXPECT_EQ(check_box(1011), 0);
    EXPECT_EQ(check_box(1032), 0);
    K::WDialogPutString(1014, "kate");
    K::WDialogPutString(1001, "okular");
    K::WDialogPutString(1045, "konsole -e");
    // Box 1011 goes to r_fourier, 1029 to r_svz and 1030 to r_vardexc, with refinement_program
    // then naming vardexc; 1032 gives the behaviour "onTop".
    K::WDialogPutCheckBox(1011, 1);
    K::WDialogPutCheckBox(1029, 0);
    K::WDialogPutCheckBox(1030, 1);
    K::WDialogPutCheckBox(1032, 1);
    K::WDialogPutString(1020, "xclock");
    K::WDialogPutString(1023, "Clock");
  });
  const SS::Viduv_Settings& st = SS::session().settings;
  EXPECT_EQ(st.editor.trimmed(), "kate");
  EXPECT_EQ(st.pdf_viewer.trimmed(), "okular");
  EXPECT_EQ(st.prefix.trimmed(), "konsole -e");
  EXPECT_TRUE(st.r_fourier);
  EXPECT_FALSE(st.r_svz);
  EXPECT_TRUE(st.r_vardexc);
  EXPECT_EQ(st.refinement_program.trimmed(), "vardexc");
  EXPECT_EQ(st.behaviour.trimmed(), "onTop");
  // Program 1 blank, program 2 set: it becomes tool 1.
  ASSERT_EQ(st.tool_count, 1);
  EXPECT_EQ(st.tools[0].command.trimmed(), "xclock");
  EXPECT_EQ(st.tools[0].label.trimmed(), "Clock");
  // The menu follows the moved tool: its first entry is enabled and the second, the row where the
  // tool was typed, is not.
  EXPECT_EQ(K::WMenuGetState(SW::Cmd_Tool_1, K::ItemEnabled), 1);
  EXPECT_EQ(K::WMenuGetState(SW::Cmd_Tool_2, K::ItemEnabled), 0);
  EXPECT_FALSE(fs::exists(s.settings_file())) << "OK writes nothing";
  EXPECT_TRUE(K::test::boxes().empty());
}

TEST_F(SuitebarDialogs, SaveSettingsWritesAndConfirmsEachTimeAndKeepsTheDialogOpen) {
  Scratch s("set_save");
  SS::read_viduv_settings();
  SW::open_main_window();
  // One answer for each of the two saves; both must be queued before the dialog runs.
  K::test::answer_box(1);
  K::test::answer_box(1);
  run_settings_dialog({1033, 1033, K::IDCANCEL}, [] { K::WDialogPutString(1015, "chromium"); });
  ASSERT_EQ(K::test::boxes().size(), 2u);
  for (const K::test::Box_Record& b : K::test::boxes())
    EXPECT_EQ(b.text, " Preferences have been saved in " + s.settings_file() + " setting file");
  EXPECT_NE(text_of(s.settings_file()).find("  Browser = chromium\n"), std::string::npos);
  EXPECT_EQ(SS::session().settings.browser.trimmed(), "chromium") << "what was saved stays after the Cancel";
}

// Browse stores its choice in the session at once, so Cancel does not undo it, whereas the typed
// prefix is lost.
TEST_F(SuitebarDialogs, CancelDropsTheFieldsButKeepsWhatBrowseStored) {
  Scratch s("set_cancel");
  SS::read_viduv_settings();
  SW::open_main_window();
  fs::create_directories(s.root("bin"));
  write_text(s.root("bin/myeditor"), "");
  write_text(s.root("bin/mytool"), "");
  // Answers are used in the order queued: the editor's Browse button 1040 gets the first file, and
  // button 1036 of program 3 the second.
  answer_file(s.root("bin/myeditor"));
  answer_file(s.root("bin/mytool"));
  run_settings_dialog({1040, 1036, K::IDCANCEL}, [] { K::WDialogPutString(1045, "dropped -e"); });
  EXPECT_EQ(K::test::last_file_dialog().title, "Select external program #3");
  EXPECT_EQ(K::test::last_file_dialog().filters, K::test::qt_filters("Programs files|*.exe;*|"));
  EXPECT_EQ(SS::session().settings.editor.trimmed(), s.root("bin/myeditor"));
  // The tool stays in the third place although the first two are blank; tools move up on OK, not
  // on Browse.
  EXPECT_EQ(SS::session().settings.tools[2].command.trimmed(), s.root("bin/mytool"));
  EXPECT_EQ(SS::session().settings.prefix.trimmed(), "xterm -geometry 140 -bg black -fg green -e");
  EXPECT_EQ(vx::rt::current_folder(), s.root("job")) << "Browse leaves the current folder";
}

// The settings dialog as a resource: each row's label before its field and its Browse button beside it, every control
// within its group box and none over another.
TEST_F(SuitebarDialogs, TheSettingsDialogPutsEachBrowseButtonBesideItsField) {
  SD::register_dialogs();
  K::WDialogLoad(SD::Settings_Dialog);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  // geometry() is relative to the parent widget, so these comparisons mean something only while
  // the group boxes and the controls share one parent.
  const auto place = [](int field) { return K::test::field_widget(SD::Settings_Dialog, field)->geometry(); };
  const struct {
    int group;
    std::vector<std::vector<int>> rows;  // label, field, ..., button from left to right
  } groups[] = {{1006, {{1011}, {1012}, {1028}, {1029}, {1030}, {1031}}},
                {1002, {{1007, 1014, 1040}, {1008, 1015, 1041}, {1013, 1001, 1042}, {1016, 1003, 1043},
                        {1047, 1053, 1054}}},
                {1004, {{1018, 1005, 1017, 1019, 1034}, {1021, 1020, 1022, 1023, 1035}, {1025, 1024, 1026, 1027, 1036}}}};
  // Starts with the controls that stand outside the three groups; the loop adds the grouped ones.
  // The group boxes themselves stay out, since they overlap their own contents by design.
  std::vector<int> controls = {1032, 1044, 1045, 1, 2, 1033};
  for (const auto& g : groups) {
    for (const auto& row : g.rows) {
      for (size_t k = 0; k < row.size(); ++k) {
        EXPECT_TRUE(place(g.group).contains(place(row[k]))) << row[k] << " in " << g.group;
        if (k > 0) {
          // QRect::right() is the last pixel inside, so neighbours that touch still pass: one
          // ending at 99 and the next starting at 100. The centres may differ by two pixels, which
          // leaves room for controls of different heights.
          EXPECT_LT(place(row[k - 1]).right(), place(row[k]).left()) << row[k - 1] << " before " << row[k];
          EXPECT_LE(std::abs(place(row[k - 1]).center().y() - place(row[k]).center().y()), 2) << row[k];
        }
        controls.push_back(row[k]);
      }
    }
  }
  const QRect whole = K::test::dialog_widget(SD::Settings_Dialog)->rect();
  // Each pair is compared once, as j starts after i; the 42 controls make 861 pairs.
  for (size_t i = 0; i < controls.size(); ++i) {
    EXPECT_TRUE(whole.contains(place(controls[i]))) << controls[i];
    for (size_t j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(place(controls[i]).intersects(place(controls[j]))) << controls[i] << " over " << controls[j];
  }
  K::WDialogUnload(SD::Settings_Dialog);
}

// The dimension dialog as a resource: each label whole on the line of its value, the buttons below them all.
TEST_F(SuitebarDialogs, TheDimensionDialogPutsEachLabelOnTheLineOfItsValue) {
  SD::register_dialogs();
  K::WDialogLoad(SD::Dimension_Dialog);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const auto place = [](int field) { return K::test::field_widget(SD::Dimension_Dialog, field)->geometry(); };
  // The rows are listed from top to bottom, and the loop relies on that when it compares each
  // value with the one before.
  const std::pair<int, int> rows[] = {{1007, 1048}, {1008, 1049}, {1009, 1050}, {1010, 1051}, {1013, 1052}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto [label, value] = rows[i];
    // qobject_cast gives null when the control is not a QLabel, so the check below also catches a
    // wrong kind of control under this number.
    const auto* text = qobject_cast<const QLabel*>(K::test::field_widget(SD::Dimension_Dialog, label));
    ASSERT_NE(text, nullptr) << label;
    // The width the text needs in the label's own font must not exceed the label, or its end would
    // be cut off.
    EXPECT_LE(QFontMetrics(text->font()).horizontalAdvance(text->text()), text->width()) << label;
    EXPECT_LT(place(label).right(), place(value).left()) << label;
    EXPECT_LE(std::abs(place(label).center().y() - place(value).center().y()), 2) << label;
    if (i > 0) {
      EXPECT_GT(place(value).top(), place(rows[i - 1].second).bottom()) << value;
    }
    for (const int button : {1, 2}) EXPECT_GT(place(button).top(), place(value).bottom()) << button;
  }
  K::WDialogUnload(SD::Dimension_Dialog);
}

}  // namespace
