// The GUI programs' boxes (titles, icons, buttons, the framed lines on a unit, the fatal end) and the Info Window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kit/ORVL_GUI_Messages.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"

namespace {

namespace GM = ORVL_GUI_Messages;
namespace K = vx::kit;
namespace T = vx::kit::test;

// Gives each test a fresh main window, no Info Window and an output file of its own. The message
// module keeps its captions and the Info Window's handle at namespace level, so they outlive a
// single test and the window is closed both before and after. The process number in the file name
// keeps test programs running side by side apart.
class GUI_Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    K::WindowOpen("Main", 300, 200);
    GM::Close_Info_Window();
    file_ = vx::rt::temp_folder() + "/vx_gui_messages_" + std::to_string(::getpid()) + ".txt";
  }
  void TearDown() override {
    GM::Close_Info_Window();
    // The unit is closed before its file is removed; tests that never opened it pass through here
    // too.
    vx::rt::close(Unit);
    std::remove(file_.c_str());
    T::reset();
  }
  void open_unit() {
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(vx::rt::open(Unit, file_, o).ok());
  }
  // Closes the unit first, so that everything written has reached the file before it is read.
  // Further output therefore needs open_unit() again, which starts an empty file.
  std::vector<std::string> unit_lines() {
    vx::rt::close(Unit);
    std::vector<std::string> out;
    std::ifstream in(file_);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Gives a recognisable text when the window or its editor is missing, so a comparison fails
  // cleanly instead of following a null pointer.
  static std::string info_text() {
    QWidget* w = T::window_widget(GM::Info_Window_Handle);
    auto* e = w ? w->findChild<QPlainTextEdit*>() : nullptr;
    return e ? e->toPlainText().toStdString() : std::string("<no editor>");
  }
  static constexpr int Unit = 41;
  std::string file_;
};

TEST_F(GUI_Messages, BoxTable) {
  // show is a plain function pointer, so the lambdas in the table cannot capture anything and each
  // repeats its text.
  struct Row {
    const char* what;
    void (*show)();
    const char* title;
    int icon;
    std::vector<std::string> buttons;
  };
  const std::vector<Row> rows = {
      {"info", [] { GM::Show_Info_Message("  text  "); }, "Information Message", K::InformationIcon, {"OK"}},
      {"warning", [] { GM::Show_Warning_Message("  text  "); }, "Warning Message", K::ExclamationIcon, {"OK"}},
      {"error", [] { GM::Show_Error_Message("  text  "); }, "Error Message", K::ExclamationIcon, {"OK"}},
      {"question", [] { GM::Ask_Question("  text  ", "Asked"); }, "Asked", K::QuestionIcon, {"Yes", "No"}},
      {"stop", [] { GM::Show_Stop_Message("  text  ", "Stopped"); }, "Stopped", K::StopIcon, {"Yes", "No"}},
  };
  for (const Row& r : rows) {
    // The answer must be set before the box is shown, as nobody is there to press a button.
    T::answer_box(1);
    r.show();
    const T::Box_Record& b = T::last_box();
    EXPECT_EQ(b.title, r.title) << r.what;
    EXPECT_EQ(b.text, "  text") << r.what;  // leading blanks kept, trailing ones cut
    EXPECT_EQ(b.icon, r.icon) << r.what;
    // Fatal on purpose: the loop below indexes b.buttons by the expected count.
    ASSERT_EQ(b.buttons.size(), r.buttons.size()) << r.what;
    // Searches within the button's text, so extra characters such as a shortcut mark do not
    // matter.
    for (size_t i = 0; i < r.buttons.size(); ++i) EXPECT_NE(b.buttons[i].find(r.buttons[i]), std::string::npos) << r.what;
    EXPECT_NE(b.default_button.find(r.buttons[0]), std::string::npos) << r.what;
  }
  T::answer_box(2);
  GM::Ask_Question("Go on?");
  // Button 2 is No; the program learns the choice from WInfoDialog after the box has closed.
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 2);
}

TEST_F(GUI_Messages, CaptionsAreCutAndNotCarriedOver) {
  const std::string long_caption(100, 'c');
  T::answer_box(1);
  GM::Ask_Question("q", long_caption);
  // Of the 100 characters given, the first 80 remain.
  EXPECT_EQ(T::last_box().title, std::string(80, 'c'));
  T::answer_box(1);
  GM::Ask_Question("q");
  EXPECT_EQ(T::last_box().title, "");
  EXPECT_TRUE(GM::Question_Caption.blank());
  T::answer_box(1);
  GM::Show_Stop_Message("s", "Stop caption");
  EXPECT_EQ(GM::Stop_Caption.trimmed(), "Stop caption");
  // Each kind of box has its own caption variable: the stop caption is kept and does not leak into
  // the question's.
  EXPECT_TRUE(GM::Question_Caption.blank());
}

TEST_F(GUI_Messages, FramedLinesOnTheUnit) {
  open_unit();
  T::answer_box(1);
  GM::Show_Info_Message(" info  ", Unit);
  T::answer_box(1);
  GM::Show_Warning_Message("warn", Unit);
  T::answer_box(1);
  GM::Show_Error_Message("err  ", Unit, "Routine_X", false);
  // The info text gets one blank in front of its own leading one, so " info  " becomes "  info".
  // Warnings and errors are framed by asterisks, and the error adds a blank line and the routine's
  // name. Without the fatal flag no closing line about stopping follows.
  EXPECT_EQ(unit_lines(), (std::vector<std::string>{" ", "  info", " ", "****", "**** WARNING: warn", "****", "****",
                                                     "**** ERROR: err", "****", " ", "**** Subroutine: Routine_X"}));
}

TEST_F(GUI_Messages, FatalErrorEndsOnlyWithAUnit) {
  T::answer_box(1);
  GM::Show_Error_Message("no unit", std::nullopt, "R", true);  // the box only; the program goes on
  EXPECT_EQ(T::last_box().text, "no unit");
  open_unit();
  // Stays -1 if nothing is thrown, so the check for 1 also catches a call that simply returns.
  int code = -1;
  T::answer_box(1);
  try {
    GM::Show_Error_Message("bad", Unit, "Routine_Y", true);
  } catch (const vx::rt::Stop_Request& s) {
    code = s.code();
  }
  EXPECT_EQ(code, 1);
  // Compared with a non-fatal error there are two more lines, and both are in the file before the
  // exception ends the call.
  EXPECT_EQ(unit_lines(), (std::vector<std::string>{"****", "**** ERROR: bad", "****", " ", "**** Subroutine: Routine_Y", "",
                                                     "**** The Program Will Stop Here."}));
}

TEST_F(GUI_Messages, InfoWindowAppendsClosesAndReopensEmpty) {
  GM::Close_Info_Window();  // before any window: nothing
  EXPECT_FALSE(GM::Info_Window_Open);
  const int main_window = K::WInfoWindowCurrent();
  GM::Write_Info_Window("A  ");
  GM::Write_Info_Window("B", 1);  // the variant counts only at the opening
  ASSERT_TRUE(GM::Info_Window_Open);
  // Writing opens a window of its own but must hand the role of current window back to the main
  // one.
  EXPECT_EQ(K::WInfoWindowCurrent(), main_window);
  EXPECT_EQ(info_text(), "A\nB\n");  // each line ended by its CR LF, which the editor keeps as line ends
  QWidget* w = T::window_widget(GM::Info_Window_Handle);
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w->findChild<QLineEdit*>("info_entry"), nullptr);
  EXPECT_EQ(w->width(), K::WInfoScreen(1) * 8 / 10);
  // Half the screen height, rounded up: 1080 gives 540 and 1081 gives 541.
  EXPECT_EQ(w->height(), (K::WInfoScreen(2) + 1) / 2);
  EXPECT_TRUE(w->findChild<QPlainTextEdit*>()->isReadOnly());
  GM::Close_Info_Window();
  // The second call finds nothing to close and must leave the state as it is.
  GM::Close_Info_Window();
  EXPECT_EQ(GM::Info_Window_Handle, -1);
  // This call opens a new window, so here variant 1 does count: it has no entry field, and the
  // earlier lines A and B are gone.
  GM::Write_Info_Window("C", 1);
  EXPECT_EQ(info_text(), "C\n");
  EXPECT_EQ(T::window_widget(GM::Info_Window_Handle)->findChild<QLineEdit*>("info_entry"), nullptr);
}

}  // namespace
