// The Input Data dialog on a real display, driven by keys as a user drives it: New opens it over the main window, OK
// on the empty first page brings the error box and keeps the dialog up, Escape closes it as Cancel, and no
// instruction file is written; screenshots taken from outside show the dialog's text and the title picture after it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kit/kit_screen_support.hpp"
#include "programs/densovue/densovue_live_support.hpp"
#include "programs/densovue/densovue_test_support.hpp"

namespace {

using namespace densovue_test;
using kit_screen::tool_exists;

long blue_pixels(const QImage& shot) {
  long n = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) n += (shot.pixel(x, y) & 0xFFFFFF) == 0x0000FF ? 1 : 0;
  return n;
}

std::string visible_window(const std::string& title) {
  std::string id =
      kit_screen::output_of("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n 1");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

// Waits up to seconds for a visible window of that title (or for none, when gone is set).
std::string wait_for(const std::string& title, bool gone = false, int seconds = 15) {
  for (int i = 0; i < seconds * 10; ++i) {
    const std::string id = visible_window(title);
    if (gone ? id.empty() : !id.empty()) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return gone ? std::string("still there") : std::string();
}

void keys(const std::string& window, const std::string& sequence) {
  std::system(("xdotool windowfocus --sync " + window + " 2>/dev/null; xdotool key " + sequence).c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST(Densovue_Dialog_Live, NewOpensTheDialogOkSaysWhatIsMissingAndEscapeCancels) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("dialog_live");
  const std::string job_folder = s.job().substr(0, s.job().size() - 1);

  const pid_t pid = densovue_live::start_viewer(VX_PROGRAM_PATH, job_folder, nullptr);
  ASSERT_GE(pid, 0);
  auto stop = [pid] {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  };

  const std::string main_id = wait_for("Densovue Program");
  if (main_id.empty()) {
    stop();
    FAIL() << "no window titled Densovue Program";
  }
  const std::optional<QRect> main_rect = kit_screen::window_rect(main_id);
  ASSERT_TRUE(main_rect.has_value());

  // File, New: the dialog with the first page's captions on it.
  kit_screen::menu_keys(pid, [&] { keys(main_id, "alt+f"); }, "n");
  const std::string dialog_id = wait_for("Input Data");
  if (dialog_id.empty()) {
    stop();
    FAIL() << "New showed no Input Data dialog";
  }
  std::optional<QRect> dialog_rect;
  QImage with_dialog;
  kit_screen::wait_until([&] {
    dialog_rect = kit_screen::window_rect(dialog_id);
    with_dialog = kit_screen::root_shot(s.job("dialog.png"));
    return dialog_rect && kit_screen::text_pixels(with_dialog, *dialog_rect) > 500;
  }, 30);
  ASSERT_TRUE(dialog_rect.has_value());
  ASSERT_FALSE(with_dialog.isNull());
  EXPECT_GT(kit_screen::text_pixels(with_dialog, *dialog_rect), 500) << s.job("dialog.png");
  EXPECT_GT(dialog_rect->height(), 200);

  // OK (the default button) on the empty page: the error box, and the dialog stays.
  keys(dialog_id, "Return");
  const std::string box_id = wait_for("Error Message");
  EXPECT_FALSE(box_id.empty()) << "no error box for the empty code";
  if (!box_id.empty()) keys(box_id, "Return");
  EXPECT_EQ(wait_for("Error Message", true), "");
  EXPECT_EQ(visible_window("Input Data"), dialog_id);

  // Escape closes the dialog as Cancel: the title picture is back and nothing is written.
  keys(dialog_id, "Escape");
  EXPECT_EQ(wait_for("Input Data", true), "");
  long blue = 0;
  for (int tries = 0; tries < 40 && blue < 2000; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    blue = blue_pixels(kit_screen::root_shot(s.job("after.png")));
  }
  EXPECT_GT(blue, 2000) << s.job("after.png");
  for (const auto& e : fs::directory_iterator(job_folder)) EXPECT_NE(e.path().extension(), ".inp") << e.path();

  keys(main_id, "alt+q");
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 400 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    stop();
    FAIL() << "Quit did not end the program";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << text_of(s.job("viewer.txt"));
}

// Instructions edited and not yet saved: Quit asks whether to save them; Cancel (Escape) keeps the program with its
// edit, No ends it with the file as it was read.
TEST(Densovue_Dialog_Live, QuitAsksBeforeDroppingAnEditAndCancelStays) {
  if (!tool_exists("xdotool")) GTEST_SKIP() << "no xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("quit_asks");
  s.copy_job("monoclinic", "monoclinic.inp");
  const std::string job_folder = s.job().substr(0, s.job().size() - 1);
  const std::string original = text_of(s.job("monoclinic.inp"));
  const pid_t pid = densovue_live::start_viewer(VX_PROGRAM_PATH, job_folder, nullptr);
  ASSERT_GE(pid, 0);
  int status = 0;
  bool gone = false;
  const auto ended = [&](int seconds) {
    for (int i = 0; i < seconds * 20 && !gone; ++i) {
      if (::waitpid(pid, &status, WNOHANG) == pid) gone = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return gone;
  };
  const auto stop = [&] {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  };
  const std::string main_id = wait_for("Densovue Program");
  if (main_id.empty()) {
    stop();
    FAIL() << "no window titled Densovue Program";
  }
  kit_screen::menu_keys(pid, [&] { keys(main_id, "alt+f"); }, "o");
  const std::string chooser = wait_for("Load Input File");
  if (chooser.empty()) {
    stop();
    FAIL() << "Open showed no file dialog";
  }
  EXPECT_TRUE(kit_screen::choose(chooser, s.job("monoclinic.inp"))) << "the file dialog stayed";
  // Edit > Title, a word more, OK.
  kit_screen::menu_keys(pid, [&] { keys(main_id, "alt+e"); }, "t");
  const std::string dialog = wait_for("Input Data");
  if (dialog.empty()) {
    stop();
    FAIL() << "Edit > Title showed no dialog";
  }
  keys(dialog, "End");
  std::system(("xdotool windowfocus --sync " + dialog + " type ' edited'; xdotool key Return").c_str());
  EXPECT_EQ(wait_for("Input Data", true), "");
  keys(main_id, "alt+q");
  std::string box = wait_for("Unsaved Modifications");
  if (box.empty()) {
    stop();
    FAIL() << "Quit asked nothing of the edited instructions";
  }
  keys(box, "Escape");
  EXPECT_EQ(wait_for("Unsaved Modifications", true), "");
  EXPECT_FALSE(ended(1)) << "Cancel ended the program";
  keys(main_id, "alt+q");
  box = wait_for("Unsaved Modifications");
  if (box.empty()) {
    stop();
    FAIL() << "no question after a Cancel";
  }
  keys(box, "alt+n");
  // The settings' own question, where the session changed them, is answered No as well: the box has the focus.
  if (!ended(5)) std::system("xdotool key alt+n");
  if (!ended(20)) {
    stop();
    FAIL() << "No did not end the program";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << text_of(s.job("viewer.txt"));
  EXPECT_EQ(text_of(s.job("monoclinic.inp")), original);
}

}  // namespace
