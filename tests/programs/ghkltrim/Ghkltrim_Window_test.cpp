// The data-reduction editor's window, offscreen with the kit's seam: start, commands, field rules, checks, Save, Run and the views.
#include "Ghkltrim_Window.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Red_File.hpp"
#include "ghkltrim_test_support.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"

namespace {

namespace fs = std::filesystem;
namespace GW = Ghkltrim_Window;
namespace K = vx::kit;
namespace RF = Red_File;
namespace T = vx::kit::test;
using ghkltrim_test::file_text;
using ghkltrim_test::Folder;
using ghkltrim_test::write_file;

// The OUTFIL name, results, differs from the job's code, twin, so a check can tell which of the
// two named a file. There is no line for the scale or for Friedel, so what the dialog shows for
// them comes from defaults.
const char* const Twin_Job =
    "TITLE A twinned job\n"
    "INPFIL twin.hkl\n"
    "OUTFIL results\n"
    "CELL 5 6 7 90 95 90\n"
    "SPGR P 21/c\n"
    "WAVE 0.84\n"
    "HKL_T 2\n"
    "KVEC 0.5 0 0\n"
    "DOMAIN\n"
    "TWIN\n"
    "TWIN_nam pair\n"
    "TWIN_typ 2\n"
    "TWIN_mat 1 0 0 0 1 0 0 0 1\n"
    "TWIN_mat -1 0 0 0 1 0 0 0 -1\n"
    "TWIN_mac D9\n"
    "TWIN_end\n";

// The kit fills a buffer of fixed length, so 512 blanks are handed over and the padding is trimmed
// off. The main dialog is selected first because the kit's get and put calls name only the field,
// not the dialog.
std::string field(int f) {
  std::string t(512, ' ');
  K::WDialogSelect(GW::Main_Dialog);
  K::WDialogGetString(f, vx::rt::TextRef(t));
  return vx::rt::trim(t);
}
int check(int f) {
  // Starts at -1, so a call that sets nothing cannot pass for a cleared (0) or a ticked (1) box.
  int on = -1;
  K::WDialogSelect(GW::Main_Dialog);
  K::WDialogGetCheckBox(f, on);
  return on;
}
// Sets the text directly and serves no messages. A case that needs the program to react to the
// change uses type() instead.
void put(int f, const std::string& text) {
  K::WDialogSelect(GW::Main_Dialog);
  K::WDialogPutString(f, text);
}
bool enabled(int f) { return T::field_widget(GW::Main_Dialog, f)->isEnabled(); }
bool command_on(int c) { return K::WMenuGetState(c, K::ItemEnabled) == 1; }
std::string status_text(int part) {
  auto* l = qobject_cast<QLabel*>(T::status_part(part));
  // A part that is missing or is no label gives "?", so the comparison fails with a readable value
  // instead of a crash.
  return l ? l->text().toStdString() : std::string("?");
}
// Gives null unless the field is a table. rows() uses the result unchecked, so the main dialog
// must be loaded before it is called.
QTableWidget* grid() { return qobject_cast<QTableWidget*>(T::field_widget(GW::Main_Dialog, GW::Field_Domain_Grid)); }

struct Row {
  std::string label;
  bool enabled;
  std::string text;
  // Lets whole vectors of rows be compared in one check, which covers the row count and order too.
  bool operator==(const Row&) const = default;
};
std::vector<Row> rows() {
  std::vector<Row> out;
  QTableWidget* g = grid();
  for (int r = 0; r < g->rowCount(); ++r) {
    QTableWidgetItem* h = g->verticalHeaderItem(r);
    QTableWidgetItem* c = g->item(r, 0);
    // A row counts as enabled only if its cell exists and is both enabled and editable. A missing
    // header or cell reads as empty text, so a filler row comes out as {"", false, ""}.
    out.push_back({h ? h->text().toStdString() : "", c && (c->flags() & Qt::ItemIsEnabled) && (c->flags() & Qt::ItemIsEditable),
                   c ? c->text().toStdString() : ""});
  }
  return out;
}

// The session the cases share, owned here as ghkltrim_main owns it; each case starts with a fresh one.
GW::Session session;

// Serves the queued messages as the loop does; false once the program is to end.
bool serve() {
  T::settle();
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessagePeek(itype, m);
    // Type 0 means that the queue is empty. Serving one message may queue others, so the peek is
    // repeated until nothing is left.
    if (itype == 0) return true;
    // Stops at once when the program is to end; messages queued behind that one stay unserved.
    if (!GW::handle_message(session, itype, m)) return false;
  }
}
// Triggers the menu item and serves what it queued. The result is serve()'s: true while the
// program goes on, false once the command ends it, as Exit answered with No does.
bool command(int c) {
  T::trigger_menu(c);
  return serve();
}
// Types into a field as the user does and leaves it, so that the kit tells of the change.
void type(int f, const std::string& text) {
  // The old text is removed first, so the field ends up with just what is typed.
  put(f, "");
  // A failed ASSERT in a helper returns from the helper only. The calling case runs on, though it
  // is marked as failed.
  ASSERT_TRUE(T::type_into(GW::Main_Dialog, f, text));
  // The focus goes to the title, or to the space group when the title itself was typed into, since
  // the field must really lose the focus for its change to be told.
  T::move_focus(GW::Main_Dialog, f, f == GW::Field_Title ? GW::Field_Space_Group : GW::Field_Title);
  serve();
}
void click(int f) {
  ASSERT_TRUE(T::click_button(GW::Main_Dialog, f));
  serve();
}
void spin_domains(int n) {
  // QSpinBox signals only a real change and clamps to its range, so setting the number already
  // shown would send the program nothing.
  qobject_cast<QSpinBox*>(T::field_widget(GW::Main_Dialog, GW::Field_Domain_Count))->setValue(n);
  serve();
}

// Catches the modal text editor once it shows: its title and text, then its close box.
struct Editor_Catch {
  // The editor runs modal inside the command that opens it, so this object must exist before that
  // command is given. Its timer ticks in the editor's own event loop. If no editor comes up, both
  // texts stay empty and the case's comparison fails.
  std::string title, text;
  QTimer timer;
  Editor_Catch() {
    timer.setInterval(5);
    // The lambda keeps the object's address, so the object must stay where it was built; the
    // QTimer member already forbids copying it.
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const int h = K::WInfoWindowCurrent();
      QWidget* w = h > 0 ? T::window_widget(h) : nullptr;
      auto* e = w ? w->findChild<QPlainTextEdit*>() : nullptr;
      // Until a window with a text widget is current, the tick does nothing and the next one looks
      // again after 5 ms.
      if (!e) return;
      title = w->window()->windowTitle().toStdString();
      text = e->toPlainText().toStdString();
      // Title and text are taken before the window goes, and the timer is stopped before the close
      // so that no later tick handles the same editor twice. Closing it lets the blocked command
      // return.
      timer.stop();
      T::close_window(h);
    });
    timer.start();
  }
};

// Each case begins with the kit reset, no VARDEX in the environment and an empty session, so
// neither an earlier case nor the user's own setup can change its outcome.
class GhkltrimWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    ::unsetenv("VARDEX");
    session = GW::Session{};
  }
  void TearDown() override { T::reset(); }
  // The program started as the launcher starts it, with a path or with nothing.
  bool start(const std::string& path = "") {
    // The first argument is the program's own name, as in argv, and the path follows only if one
    // is given.
    std::vector<std::string> args{"ghkltrim"};
    if (!path.empty()) args.push_back(path);
    vx::rt::set_command_arguments(args);
    // Only starts the program and does not enter its loop. The cases then serve messages
    // themselves through serve(), which keeps control in the test.
    return GW::start_program(session);
  }
  // Built before SetUp and destroyed after TearDown. The relative paths in the cases and
  // here_.path() meet in the same folder.
  Folder here_;
};

// The name has two dots on purpose: from twin.job.red the code is cut at the first dot and gives
// twin, while the file name is kept whole.
TEST_F(GhkltrimWindow, AStartWithAPathTakesItsFolderAndCodeAndShowsTheJob) {
  fs::create_directory("jobs");
  write_file("jobs/twin.job.red", Twin_Job);
  const std::string folder = (here_.path() / "jobs").string() + "/";
  ASSERT_TRUE(start(folder + "twin.job.red"));
  // The session keeps the folder with its closing slash. parent_path() takes off just that slash
  // here, since nothing follows it, and so gives the jobs folder itself.
  EXPECT_EQ(fs::current_path(), fs::path(folder).parent_path());
  EXPECT_EQ(session.working_folder.trimmed(), folder);
  EXPECT_EQ(session.job.code.trimmed(), "twin");
  EXPECT_EQ(session.job.file_name.trimmed(), "twin.job.red");
  EXPECT_EQ(status_text(1), "Work Directory:");
  EXPECT_EQ(status_text(2), folder);
  EXPECT_EQ(status_text(3), "Code File:");
  EXPECT_EQ(status_text(4), "twin");
  EXPECT_EQ(status_text(5), "Date:");
  EXPECT_EQ(T::window_widget(0)->windowTitle().toStdString(), "GUI Hkltrim Program");
  // The menu items' texts in the status bar.
  const std::vector<std::pair<int, std::string>> help = {
      {GW::Cmd_New, "New Data"},          {GW::Cmd_Save, "Save a Hkltrim File"},
      {GW::Cmd_Print, "Print a Hkltrim File"}, {GW::Cmd_Exit, "Quit of the Program"},
      {GW::Cmd_Run, "Run a calculation task"}};
  for (const auto& [c, text] : help) EXPECT_EQ(T::hover_menu(c, 0), text) << c;
  for (int c : {GW::Cmd_Save, GW::Cmd_Print, GW::Cmd_Run}) EXPECT_TRUE(command_on(c)) << c;
  // The dialog from the record.
  EXPECT_EQ(field(GW::Field_Code), "twin");
  // The record's numbers are written out anew, not copied from the file: 5 becomes 5.000000 with
  // six decimals for a length, and 90 becomes 90.0000 with four for an angle.
  EXPECT_EQ(field(GW::Field_Cell), "5.000000    6.000000    7.000000       90.0000     95.0000     90.0000");
  EXPECT_EQ(field(GW::Field_Wavelength), "0.84000");
  // Twin_Job gives no scale, so 1.000 is the default.
  EXPECT_EQ(field(GW::Field_Scale), "1.000");
  EXPECT_EQ(field(GW::Field_Kvec), "0.5000    0.0000    0.0000");
  EXPECT_EQ(check(GW::Field_Domains_Average), 1);
  EXPECT_EQ(check(GW::Field_Friedel), 1);
  EXPECT_EQ(check(GW::Field_Twin), 1);
  int kind = 0;
  K::WDialogGetMenu(GW::Field_Format, kind);
  // HKL_T 2 in the file appears as the third choice of the menu.
  EXPECT_EQ(kind, 3);
  EXPECT_TRUE(enabled(GW::Field_Domain_Grid));
  // The two TWIN_mat lines fill two rows. The third is a filler without label or text that cannot
  // be edited, as the grid shows three rows even for two domains.
  const std::vector<Row> expected = {{"Domain 1", true, "1.0000    0.0000    0.0000    0.0000    1.0000    0.0000    0.0000    0.0000    1.0000"},
                                     {"Domain 2", true, "-1.0000    0.0000    0.0000    0.0000    1.0000    0.0000    0.0000    0.0000   -1.0000"},
                                     {"", false, ""}};
  EXPECT_EQ(rows(), expected);
  EXPECT_EQ(T::boxes().size(), 0u);
}

// A job given at start that cannot be read is said in its box, as File > Open says it, and the window stays: the
// close request waiting in the queue is served by the loop, which ends the program with status 0.
TEST_F(GhkltrimWindow, AStartWithAFileThatCannotBeReadSaysSoAndTheWindowStays) {
  // The close request must be queued before the program is run: ghkltrim_main() enters the loop
  // itself and would not return without it.
  K::Win_Message close;
  T::inject(K::CloseRequest, close);
  vx::rt::set_command_arguments({"ghkltrim", "missing.red"});
  T::answer_box(1);
  EXPECT_EQ(GW::ghkltrim_main(), 0);
  // Counts boxes and dialogs shown without a queued answer. Zero means that the error box took the
  // answer given above.
  EXPECT_EQ(T::unanswered(), 0);
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::boxes()[0].title, "Error Message");
  EXPECT_EQ(T::boxes()[0].text, "Cannot Found the Input Hkltrim File!");
  // The title line is sound and the cell after it has a length of 0, so reading fails halfway.
  // That makes the empty title below prove that no part of the failed job reached the dialog.
  write_file("bad.red", "TITLE half\nCELL 0 5 5 90 90 90\n");
  vx::rt::set_command_arguments({"ghkltrim", "bad.red"});
  GW::Session started;
  ASSERT_TRUE(GW::start_program(started));
  // The code is taken from the file's name and is kept although the reading failed.
  EXPECT_EQ(started.job.code.trimmed(), "bad");
  EXPECT_EQ(field(GW::Field_Title), "") << "the half-read job is shown";
  for (int c : {GW::Cmd_Save, GW::Cmd_Print, GW::Cmd_Run}) EXPECT_FALSE(command_on(c)) << c;
  EXPECT_TRUE(command_on(GW::Cmd_Open));
}

TEST_F(GhkltrimWindow, TheLoopServesWhatWaitsAndEndsAtTheMainWindowsCloseBox) {
  // A dialog's close box is served and passed over; the main window's ends the program with status 0 and its window.
  write_file("twin.red", Twin_Job);
  K::Win_Message dialog_close;
  dialog_close.dialog = true;
  // The dialog's request goes in ahead of the main window's. If it ended the loop, the second one
  // would still be queued and the drain at the end would find it.
  T::inject(K::CloseRequest, dialog_close);
  K::Win_Message close;
  T::inject(K::CloseRequest, close);
  vx::rt::set_command_arguments({"ghkltrim", "twin.red"});
  EXPECT_EQ(GW::ghkltrim_main(), 0);
  EXPECT_EQ(T::window_widget(0), nullptr) << "the main window is closed";
  EXPECT_EQ(T::boxes().size(), 0u);
  // What the start queued after them may wait still; neither close request does.
  for (int itype = -1; itype != 0;) {
    K::Win_Message m;
    K::WMessagePeek(itype, m);
    EXPECT_NE(itype, K::CloseRequest) << "the dialog's close box ended the loop";
  }
}

TEST_F(GhkltrimWindow, NewClearsTheJobAndDisablesSavePrintAndRun) {
  write_file("twin.red", Twin_Job);
  ASSERT_TRUE(start("twin.red"));
  EXPECT_TRUE(command(GW::Cmd_New));
  for (int c : {GW::Cmd_Save, GW::Cmd_Print, GW::Cmd_Run}) EXPECT_FALSE(command_on(c)) << c;
  EXPECT_EQ(field(GW::Field_Cell), "");
  // New puts defaults back where a job needs a value, here the wavelength 1.00000 and the Friedel
  // box ticked, while the cell is left empty.
  EXPECT_EQ(field(GW::Field_Wavelength), "1.00000");
  EXPECT_EQ(check(GW::Field_Twin), 0);
  EXPECT_EQ(check(GW::Field_Friedel), 1);
  for (int f : {GW::Field_Twin_Name, GW::Field_Diffractometer, GW::Field_Twin_Type, GW::Field_Twin_Group,
                GW::Field_Domain_Count, GW::Field_Domain_Grid, GW::Field_UB, GW::Field_Twin_Transformation})
    EXPECT_FALSE(enabled(f)) << f;
  // A change of a field enables Save and Run again, not Print.
  type(GW::Field_Title, "new title");
  EXPECT_TRUE(command_on(GW::Cmd_Save));
  EXPECT_TRUE(command_on(GW::Cmd_Run));
  EXPECT_FALSE(command_on(GW::Cmd_Print));
  // Exit with the form edited asks first: Cancel stays, No ends the loop.
  T::answer_box(0);
  EXPECT_TRUE(command(GW::Cmd_Exit));
  EXPECT_EQ(T::last_box().text, "Do you want to save the last modifications?");
  T::answer_box(2);
  // Without the title typed above there would be no edit to ask about. The result false comes from
  // handle_message() and is what ends the program's loop.
  EXPECT_FALSE(command(GW::Cmd_Exit));
}

TEST_F(GhkltrimWindow, TheFieldRulesOfTheDomainsBoxTheTwinBoxAndTheDomainCount) {
  ASSERT_TRUE(start());
  // The Average K-domains box cannot be ticked without a propagation vector.
  click(GW::Field_Domains_Average);
  EXPECT_EQ(check(GW::Field_Domains_Average), 0);
  type(GW::Field_Kvec, "0.5 0.5");
  click(GW::Field_Domains_Average);
  EXPECT_EQ(check(GW::Field_Domains_Average), 0) << "two numbers are no vector";
  type(GW::Field_Kvec, "0.5 0.5 0");
  click(GW::Field_Domains_Average);
  EXPECT_EQ(check(GW::Field_Domains_Average), 1);

  // The Twin box enables the fifteen twin fields (their labels among them), with three rows of which none is a
  // domain yet.
  const std::vector<int> twin_fields = {1026,
                                        1033,
                                        1029,
                                        1031,
                                        1035,
                                        1040,
                                        1041,
                                        GW::Field_Twin_Name,
                                        GW::Field_Diffractometer,
                                        GW::Field_Twin_Type,
                                        GW::Field_Twin_Group,
                                        GW::Field_Domain_Count,
                                        GW::Field_Domain_Grid,
                                        GW::Field_UB,
                                        GW::Field_Twin_Transformation};
  for (int f : twin_fields) EXPECT_FALSE(enabled(f)) << f;
  click(GW::Field_Twin);
  for (int f : twin_fields) EXPECT_TRUE(enabled(f)) << f;
  EXPECT_EQ(rows(), (std::vector<Row>{{"", false, ""}, {"", false, ""}, {"", false, ""}}));
  spin_domains(3);
  EXPECT_EQ(rows(), (std::vector<Row>{{"Domain 1", true, ""}, {"Domain 2", true, ""}, {"Domain 3", true, ""}}));
  // The kit counts columns and rows from 1, so this writes the cell of Domain 3, which rows()
  // reads as row index 2.
  K::WGridPutCellString(GW::Field_Domain_Grid, 1, 3, "1 0 0 0 1 0 0 0 1");
  // Raising the count adds empty rows at the end and must keep the text already entered.
  spin_domains(5);
  EXPECT_EQ(rows(), (std::vector<Row>{{"Domain 1", true, ""},
                                      {"Domain 2", true, ""},
                                      {"Domain 3", true, "1 0 0 0 1 0 0 0 1"},
                                      {"Domain 4", true, ""},
                                      {"Domain 5", true, ""}}));
  // Lowering the count to 2 clears the label and text of the third row, but the row stays as a
  // filler because the grid does not go below three.
  spin_domains(2);
  EXPECT_EQ(rows(), (std::vector<Row>{{"Domain 1", true, ""}, {"Domain 2", true, ""}, {"", false, ""}}));
  // Clearing the box disables them all again.
  click(GW::Field_Twin);
  for (int f : twin_fields) EXPECT_FALSE(enabled(f)) << f;
}

// The dialog as a resource: each label a field of its own before the field it names on the same line, every field
// within its group box, none over another, no label cut, and the window holding the whole dialog.
TEST_F(GhkltrimWindow, TheDialogStandsAsAResourceWithEachLabelBeforeItsField) {
  ASSERT_TRUE(start());
  // geometry() is relative to the parent widget. Comparing places, and testing them against the
  // dialog's rectangle, therefore relies on labels, fields and group boxes all being direct
  // children of the dialog.
  const auto place = [](int f) { return T::field_widget(GW::Main_Dialog, f)->geometry(); };
  const struct {
    int label;
    const char* text;
    int field;
  } labels[] = {{1001, "Title:", GW::Field_Title},
                {1005, "Cell Parameters:", GW::Field_Cell},
                {1007, "Space Group:", GW::Field_Space_Group},
                {1015, "Wavelength:", GW::Field_Wavelength},
                {1010, "File:", GW::Field_Reflections},
                {1013, "Format:", GW::Field_Format},
                {1018, "Transf. Matrix:", GW::Field_Transformation},
                {1044, "Scale Factor:", GW::Field_Scale},
                {1020, "K-vector:", GW::Field_Kvec},
                {1026, "Name:", GW::Field_Twin_Name},
                {1033, "Diffractometer:", GW::Field_Diffractometer},
                {1029, "Type:", GW::Field_Twin_Type},
                {1031, "Space Group:", GW::Field_Twin_Group},
                {1035, "N. Domains:", GW::Field_Domain_Count},
                {1040, "UB-Matrix:", GW::Field_UB},
                {1041, "UB-Matrix Transformation:", GW::Field_Twin_Transformation}};
  for (const auto& l : labels) {
    const auto* label = qobject_cast<const QLabel*>(T::field_widget(GW::Main_Dialog, l.label));
    ASSERT_NE(label, nullptr) << l.text;
    EXPECT_EQ(label->text().toStdString(), l.text);
    // The text is measured in the label's own font; a wider text than the label would be shown
    // cut.
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << l.text;
    // QRect::right() is the last pixel column inside the rectangle, so "less than" means that
    // label and field share no column.
    EXPECT_LT(place(l.label).right(), place(l.field).left()) << l.text;
    // A label and its field may differ in height, so their centres are compared, with two pixels
    // allowed for rounding.
    EXPECT_LE(std::abs(place(l.label).center().y() - place(l.field).center().y()), 2) << l.text;
  }
  EXPECT_LT(place(GW::Field_Reflections).right(), place(GW::Field_Browse).left()) << "Browse beside the file";
  const struct {
    int group;
    std::vector<int> fields;
  } groups[] = {{1050, {GW::Field_Code}},
                {1051, {1010, GW::Field_Reflections, GW::Field_Browse, 1013, GW::Field_Format, 1018,
                        GW::Field_Transformation, GW::Field_Friedel, 1044, GW::Field_Scale}},
                {1052, {1020, GW::Field_Kvec, GW::Field_Domains_Average}},
                {1053, {GW::Field_Twin, 1026, GW::Field_Twin_Name, 1033, GW::Field_Diffractometer, 1029,
                        GW::Field_Twin_Type, 1031, GW::Field_Twin_Group, 1035, GW::Field_Domain_Count,
                        GW::Field_Domain_Grid, 1040, GW::Field_UB, 1041, GW::Field_Twin_Transformation}}};
  // Begins with the controls that stand outside the group boxes; the loop below adds the grouped
  // ones. The boxes themselves are left out, since they enclose their fields and would count as
  // overlaps. A new control must be added here or in a group to be checked.
  std::vector<int> controls = {1001, GW::Field_Title, GW::Field_Powder, 1005, GW::Field_Cell, 1007,
                               GW::Field_Space_Group, 1015, GW::Field_Wavelength, GW::Field_Help};
  for (const auto& g : groups) {
    for (const int f : g.fields) {
      EXPECT_TRUE(place(g.group).contains(place(f))) << f << " in " << g.group;
      controls.push_back(f);
    }
  }
  QWidget* dialog = T::dialog_widget(GW::Main_Dialog);
  for (size_t i = 0; i < controls.size(); ++i) {
    EXPECT_TRUE(dialog->rect().contains(place(controls[i]))) << controls[i];
    // Starting at i + 1 compares each pair once and no control with itself.
    for (size_t j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(place(controls[i]).intersects(place(controls[j]))) << controls[i] << " over " << controls[j];
  }
  QWidget* window = T::window_widget(0)->window();
  // The dialog lies inside the main window, so its corner is first mapped to the top-level
  // window's coordinates; its own rectangle begins at 0, 0.
  const QRect shown(dialog->mapTo(window, QPoint(0, 0)), dialog->size());
  EXPECT_TRUE(window->rect().contains(shown)) << "the window holds the whole dialog";
}

// Each wrong field stops Save with its box before the file dialog, and nothing is written.
TEST_F(GhkltrimWindow, SaveIsRefusedWithTheMessageOfTheFirstWrongField) {
  struct Case {
    int field;
    std::string text, message;
  };
  // The counts are just off what is wanted: five or seven numbers for the six of the cell, eight
  // for the nine of a matrix, two for the three of the vector. One matrix has nine entries, the
  // last of them no number.
  const std::vector<Case> cases = {
      {GW::Field_Cell, "", "Bad Cell Parameters were introduced!"},
      {GW::Field_Cell, "5 5 5 90 90", "Bad Cell Parameters were introduced!"},
      {GW::Field_Cell, "5 5 5 90 90 90 1", "Bad Cell Parameters were introduced!"},
      {GW::Field_Transformation, "1 0 0 0 1 0 0 0", "Incorrect Transformation Matrix!"},
      {GW::Field_Kvec, "0.5 0.5", "Incorrect Propagation Vector!"},
      {GW::Field_UB, "1 2 3", "Bad UB Matrix parameters!"},
      {GW::Field_Twin_Transformation, "1 0 0 0 1 0 0 0 x", "Bad UB-Tranf Vector parameters!"},
      {GW::Field_Domain_Grid, "1 0 0 0 1 0 0 0", "Bad TWIN Matrix parameters!"},
  };
  write_file("twin.red", Twin_Job);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + " [" + c.text + "]");
    // Clears the boxes of the case before, so that the count of one below belongs to this entry
    // alone.
    T::reset();
    ASSERT_TRUE(start("twin.red"));
    // The grid is set by cell, not as a plain field. Row 2 is the second domain, so the first
    // matrix is still good and the check has to go on past it.
    if (c.field == GW::Field_Domain_Grid) K::WGridPutCellString(GW::Field_Domain_Grid, 1, 2, c.text);
    else put(c.field, c.text);
    const std::string before = file_text("twin.red");
    EXPECT_TRUE(command(GW::Cmd_Save));
    ASSERT_EQ(T::boxes().size(), 1u);
    EXPECT_EQ(T::boxes()[0].title, "Error Message");
    EXPECT_EQ(T::boxes()[0].text, c.message);
    // No answer was queued, so each box or dialog shown counts as unanswered. The message box
    // makes one; a file dialog would have made two.
    EXPECT_EQ(T::unanswered(), 1) << "only the box was shown: no file dialog";
    EXPECT_EQ(file_text("twin.red"), before);
  }
}

TEST_F(GhkltrimWindow, SaveProposesTheCodeAndWritesTheDialogsJob) {
  write_file("twin.red", Twin_Job);
  ASSERT_TRUE(start("twin.red"));
  EXPECT_EQ(session.job.output_name.trimmed(), "results") << "a file read keeps its OUTFIL name";
  fs::create_directory("saved");
  put(GW::Field_Title, "Saved from the dialog");
  put(GW::Field_UB, "0.1 0 0 0 0.1 0 0 0 0.1");
  // The answer must be queued before the command, because the file dialog is met inside it. The 1
  // stands for accepting, and the path names another folder and another code than the job has.
  T::answer({T::Answer_Kind::File, 1, {(here_.path() / "saved" / "pair.red").string()}});
  EXPECT_TRUE(command(GW::Cmd_Save));
  EXPECT_EQ(T::last_file_dialog().title, "Save Hkltrim Files");
  // The name proposed is the job's code with .red, before the user picks pair.red.
  EXPECT_EQ(T::last_file_dialog().name, "twin.red");
  EXPECT_TRUE(T::last_file_dialog().save);
  EXPECT_EQ(T::boxes().size(), 0u);
  // The chosen folder is current, the job is written there by its name and keeps the OUTFIL it was read with.
  EXPECT_EQ(fs::current_path(), here_.path() / "saved");
  EXPECT_EQ(session.job.code.trimmed(), "pair");
  EXPECT_EQ(field(GW::Field_Code), "pair");
  EXPECT_EQ(status_text(4), "pair");
  EXPECT_EQ(session.job.output_name.trimmed(), "results");
  RF::Red_Job back;
  // The bare name is enough, as the save has made its folder the current one.
  back.file_name = "pair.red";
  back.code = "pair";
  RF::read_red_file(back);
  ASSERT_EQ(back.status, 0);
  ghkltrim_test::expect_same_job(back, session.job);
  EXPECT_EQ(back.title.trimmed(), "Saved from the dialog");
  // Twin_Job has no UB matrix, so this flag can only come from the nine numbers put into the
  // dialog.
  EXPECT_TRUE(back.ub_given);
  EXPECT_EQ(back.domain_count, 2);
  EXPECT_TRUE(back.average_domains);
}

// Open and Save over and over leave the file as its first save wrote it: no number wanders in its last digit.
TEST_F(GhkltrimWindow, TenOpenSaveCyclesLeaveTheFirstSaveByteForByte) {
  fs::copy_file(std::string(VX_TEST_DATA_DIR) + "/programs/ghkltrim/hand_written_twin.red", "ho2banio5.red");
  write_file("twin.red", Twin_Job);
  for (const std::string name : {"ho2banio5.red", "twin.red"}) {
    ASSERT_TRUE(start(name));
    const std::string saved = (here_.path() / ("saved_" + name)).string();
    T::answer({T::Answer_Kind::File, 1, {saved}});
    ASSERT_TRUE(command(GW::Cmd_Save));
    // The reference is the first file saved, not the file opened, whose spacing and number formats
    // may differ from what the program writes.
    const std::string first = file_text(saved);
    // Guards the comparison: an empty file would also stay the same through all ten cycles.
    ASSERT_NE(first.find("CELL"), std::string::npos) << name;
    for (int cycle = 1; cycle <= 10; ++cycle) {
      // Each cycle reads the file the last save wrote and writes over it, so a rounding error
      // would build up. Both commands ask for a file, hence one answer before each.
      T::answer({T::Answer_Kind::File, 1, {saved}});
      ASSERT_TRUE(command(GW::Cmd_Open));
      T::answer({T::Answer_Kind::File, 1, {saved}});
      ASSERT_TRUE(command(GW::Cmd_Save));
      ASSERT_EQ(file_text(saved), first) << name << " after cycle " << cycle;
    }
    EXPECT_EQ(T::boxes().size(), 0u) << name;
    T::reset();
  }
}

TEST_F(GhkltrimWindow, OpenAndBrowseTakeTheChosenFiles) {
  fs::create_directory("other");
  write_file("other/job.red", Twin_Job);
  ASSERT_TRUE(start());
  T::answer({T::Answer_Kind::File, 1, {(here_.path() / "other" / "job.red").string()}});
  EXPECT_TRUE(command(GW::Cmd_Open));
  EXPECT_EQ(T::last_file_dialog().title, "Open Hkltrim Files");
  EXPECT_EQ(fs::current_path(), here_.path() / "other");
  EXPECT_EQ(status_text(4), "job");
  EXPECT_EQ(field(GW::Field_Title), "A twinned job");
  EXPECT_TRUE(command_on(GW::Cmd_Print));
  // A cancelled dialog leaves the job shown.
  T::answer({T::Answer_Kind::File, 0, {}});
  EXPECT_TRUE(command(GW::Cmd_Open));
  EXPECT_EQ(session.job.code.trimmed(), "job");
  EXPECT_EQ(session.job.title.trimmed(), "A twinned job");
  // A file that cannot be read: its box, and the job shown stays with Save, Print and Run.
  write_file("bad.red", "KVEC 1 2\n");
  T::answer({T::Answer_Kind::File, 1, {(here_.path() / "other" / "bad.red").string()}});
  EXPECT_TRUE(command(GW::Cmd_Open));
  // The box gives the reader's message and then the file, the place and the text of the line at
  // fault. KVEC needs three numbers and has two here.
  EXPECT_EQ(T::last_box().text, "Error reading the propagation vector!\nbad.red, line 1: KVEC 1 2");
  for (int c : {GW::Cmd_Save, GW::Cmd_Print, GW::Cmd_Run}) EXPECT_TRUE(command_on(c)) << c;
  EXPECT_EQ(session.job.title.trimmed(), "A twinned job");
  EXPECT_EQ(status_text(4), "job");

  // The file is never created, so Browse only takes the path over. The blank in the name checks
  // that the path reaches the field whole.
  T::answer({T::Answer_Kind::File, 1, {(here_.path() / "other" / "data set.hkl").string()}});
  click(GW::Field_Browse);
  EXPECT_EQ(T::last_file_dialog().title, "Select Reflections Files");
  EXPECT_EQ(field(GW::Field_Reflections), (here_.path() / "other" / "data set.hkl").string());
  EXPECT_TRUE(command_on(GW::Cmd_Save));
  EXPECT_TRUE(command_on(GW::Cmd_Run));
}

TEST_F(GhkltrimWindow, PrintPrintsTheJobFileThroughThePrintDialog) {
  write_file("twin.red", Twin_Job);
  ASSERT_TRUE(start("twin.red"));
  const std::string pdf = (here_.path() / "printed.pdf").string();
  // Sends the print to a PDF file, so whether the file exists shows whether anything was printed.
  T::printer_file(pdf);
  T::answer_box(0);
  EXPECT_TRUE(command(GW::Cmd_Print));
  EXPECT_FALSE(fs::exists(pdf)) << "the print dialog was cancelled";
  T::answer_box(1);
  EXPECT_TRUE(command(GW::Cmd_Print));
  T::printer_file("");
  EXPECT_TRUE(fs::exists(pdf));
  EXPECT_GT(fs::file_size(pdf), 0u);
  EXPECT_EQ(T::boxes().size(), 0u);
}

TEST_F(GhkltrimWindow, RunStartsTheEngineInATerminalAndWaits) {
  ASSERT_TRUE(start());
  EXPECT_FALSE(command_on(GW::Cmd_Run));
  // An edit alone enables Run, although the job has no code yet. The command must then stop at its
  // message instead of starting the engine without a job.
  type(GW::Field_Title, "no code yet");
  EXPECT_TRUE(command(GW::Cmd_Run));
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::boxes()[0].title, "Information Message");
  EXPECT_EQ(T::boxes()[0].text, "The input file passed to Hkltrim program was empty!");

  T::record_commands(true, false);
  put(GW::Field_Code, "my job");
  // Save refuses an empty cell, so six numbers must be given before the file dialog is reached.
  put(GW::Field_Cell, "5 5 5 90 90 90");
  T::answer({T::Answer_Kind::File, 1, {(here_.path() / "my job.red").string()}});
  EXPECT_TRUE(command(GW::Cmd_Save));
  EXPECT_EQ(T::commands().size(), 0u);
  EXPECT_TRUE(command(GW::Cmd_Run));
  ASSERT_EQ(T::commands().size(), 1u);
  EXPECT_EQ(T::commands()[0].program, "xterm");
  // The code has a blank and must arrive as one argument without quotes; split in two, the engine
  // would get "my" as its job.
  EXPECT_EQ(T::commands()[0].args, (std::vector<std::string>{"-e", "hkltrim", "my job"}));
  EXPECT_EQ(T::commands()[0].flags, K::ProcBlocked);
}

TEST_F(GhkltrimWindow, WithoutATerminalTheEngineRunsAloneAndTheOutputViewShowsItsFile) {
  fs::create_directory("bin");
  fs::create_symlink(VX_HKLTRIM_STAND_IN, "bin/hkltrim");
  // getenv() may return null, from which no std::string may be built. The value is kept because
  // PATH belongs to the whole test process and must be put back for the cases that follow.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (here_.path() / "bin").c_str(), 1);
  write_file("twin.red", Twin_Job);
  ASSERT_TRUE(start("twin.red"));
  // The commands must really run here as well as being recorded, since the checks below read the
  // files the engine leaves.
  T::record_commands(true, true);
  // Before a save the views look for the files of the OUTFIL read.
  EXPECT_TRUE(command(GW::Cmd_View_Output));
  // The view looks for results.out, not twin.out: the name comes from OUTFIL and not from the
  // job's code.
  EXPECT_EQ(T::last_box().text, "The file results.out does not exist!");
  put(GW::Field_Cell, "5 5 5 90 90 90");
  T::answer({T::Answer_Kind::File, 1, {(here_.path() / "twin.red").string()}});
  EXPECT_TRUE(command(GW::Cmd_Save));
  {
    // Must stand before Run, which opens the .out file in the modal editor when the engine has
    // finished and returns only after that editor is closed. The inner block ends this catcher
    // before the next one is made.
    Editor_Catch editor;
    EXPECT_TRUE(command(GW::Cmd_Run));
    EXPECT_EQ(editor.title, "Hkltrim Text Editor");
    EXPECT_EQ(editor.text, "Stand-in data reduction of job [twin]: .out file\n");
  }
  ::setenv("PATH", path.c_str(), 1);
  // The terminal is tried first and is recorded even though PATH holds no xterm. The engine is
  // then started directly, with the code as its one argument.
  ASSERT_EQ(T::commands().size(), 2u);
  EXPECT_EQ(T::commands()[0].program, "xterm");
  EXPECT_EQ(T::commands()[1].program, "hkltrim");
  EXPECT_EQ(T::commands()[1].args, std::vector<std::string>{"twin"});
  EXPECT_EQ(T::commands()[1].flags, K::ProcBlocked);
  // The engine names its results after the job's OUTFIL, which the save kept.
  for (const char* ext : {".out", ".int", ".rej"}) EXPECT_TRUE(fs::exists(std::string("results") + ext)) << ext;
  {
    Editor_Catch editor;
    EXPECT_TRUE(command(GW::Cmd_View_Rejected));
    EXPECT_EQ(editor.text, "Stand-in data reduction of job [twin]: .rej file\n");
  }
  {
    Editor_Catch editor;
    EXPECT_TRUE(command(GW::Cmd_View_Input));
    // The title line has 19 characters, its line end makes 20, and the 21st is the first letter of
    // the INPFIL line.
    EXPECT_EQ(editor.text.substr(0, 21), "TITLE A twinned job\nI");
  }
}

TEST_F(GhkltrimWindow, AnEngineThatCannotBeStartedIsToldInABox) {
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", here_.path().c_str(), 1);
  write_file("twin.red", Twin_Job);
  ASSERT_TRUE(start("twin.red"));
  EXPECT_TRUE(command(GW::Cmd_Run));
  ::setenv("PATH", path.c_str(), 1);
  // Two starts fail but the user gets a single box, and the command above still returned true: the
  // program goes on.
  ASSERT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::boxes()[0].text, "The data-reduction program hkltrim could not be started!");
}

TEST_F(GhkltrimWindow, ManualOpensTheSuitesHelpPageOnlyWithTheSuiteFolderAndAboutShowsTheVersion) {
  ASSERT_TRUE(start());
  T::record_commands(true, false);
  // Without VARDEX the menu item and the Help button both do nothing: no box, no dialog and no
  // command.
  EXPECT_TRUE(command(GW::Cmd_Manual));
  click(GW::Field_Help);
  EXPECT_EQ(T::boxes().size(), 0u);
  EXPECT_EQ(T::unanswered(), 0);
  EXPECT_EQ(T::commands().size(), 0u);

  // The About box runs modal: once it shows, its version is read and its OK pressed.
  // With the suite's folder: its manual through the desktop's viewer; a missing manual is told.
  fs::create_directories("suite/Html");
  ::setenv("VARDEX", (here_.path() / "suite").c_str(), 1);
  // Drops the boxes and commands so far, so the counts below start from zero; the recording is
  // then switched on again.
  T::reset();
  ASSERT_TRUE(start());
  T::record_commands(true, false);
  EXPECT_TRUE(command(GW::Cmd_Manual));
  EXPECT_EQ(T::boxes().size(), 1u);
  EXPECT_EQ(T::last_box().text, "No help file " + (here_.path() / "suite/Html/hkltrim.html").string());
  // The page is created after the start and the button still finds it, so its existence is checked
  // at each request.
  write_file("suite/Html/hkltrim.html", "<html></html>\n");
  click(GW::Field_Help);
  ASSERT_EQ(T::commands().size(), 1u);
  EXPECT_EQ(T::commands()[0].program, "xdg-open");
  EXPECT_EQ(T::commands()[0].args, std::vector<std::string>{(here_.path() / "suite/Html/hkltrim.html").string()});
  ::unsetenv("VARDEX");

  std::string version;
  QTimer about;
  about.setInterval(5);
  // The About command blocks until its dialog is closed, so the timer is set up first and works
  // from inside the dialog's event loop. It refers to the local variables, which live until the
  // case ends.
  QObject::connect(&about, &QTimer::timeout, [&] {
    QWidget* d = T::dialog_widget(GW::About_Dialog);
    // The dialog may not exist yet, or exist but not be shown; the next tick then tries again.
    if (!d || !d->isVisible()) return;
    about.stop();
    std::string t(80, ' ');
    K::WDialogSelect(GW::About_Dialog);
    K::WDialogGetString(GW::Field_Version, vx::rt::TextRef(t));
    version = vx::rt::trim(t);
    // The version must be read before OK is pressed, as that closes the dialog and lets the
    // blocked command return.
    T::click_button(GW::About_Dialog, K::IDOK);
  });
  about.start();
  EXPECT_TRUE(command(GW::Cmd_About));
  EXPECT_EQ(version, "Version: July - 2010");
}

}  // namespace
