// The viewer as a user starts it on a real display: the program built, started on a fixture job in a folder of its
// own; screenshots taken from outside show the title picture centred in its window once fourier has run, and the
// Quit key of the menu bar ends it with status 0 and the folder kept for the next start.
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
#include "programs/densovue/densovue_test_support.hpp"

namespace {

using namespace densovue_test;
using kit_screen::tool_exists;

// The pure blue of the title picture's texts on the screenshot: how many pixels and their bounding box.
struct Blue {
  long count = 0;
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Blue blue_on(const QImage& shot) {
  Blue b;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      if ((shot.pixel(x, y) & 0xFFFFFF) != 0x0000FF) continue;
      ++b.count;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  return b;
}

TEST(Densovue_Live, StartOnAJobShowsTheTitlePictureAndQuitEndsTheProgram) {
  if (!tool_exists("import") || !tool_exists("xdotool")) GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  Scratch s("live");
  s.copy_job("monoclinic", "monoclinic.inp");
  const std::string job_folder = s.job().substr(0, s.job().size() - 1);

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    (void)!::chdir(job_folder.c_str());
    std::freopen("viewer.txt", "w", stdout);
    std::freopen("viewer.txt", "a", stderr);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execl(VX_PROGRAM_PATH, "densovue", "monoclinic", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  auto ended = [pid](int& status, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (::waitpid(pid, &status, WNOHANG) == pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };

  // The window, once fourier has run and the title picture is on the screen.
  std::string id;
  std::optional<QRect> g;
  Blue blue;
  QImage shot;
  const std::string shot_file = s.job("shot.png");
  for (int tries = 0; tries < 120 && blue.count == 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    id = kit_screen::window_id("Densovue Program");
    g = id.empty() ? std::nullopt : kit_screen::window_rect(id);
    if (!g) continue;
    shot = kit_screen::root_shot(shot_file);
    if (!shot.isNull()) blue = blue_on(shot);
  }
  ASSERT_TRUE(g.has_value()) << "no window titled Densovue Program";
  ASSERT_GT(blue.count, 2000) << shot_file;
  // The three texts stand centred in the window, in its upper half, and nothing blue is outside it.
  const double centre = g->x() + g->width() / 2.0;
  EXPECT_NEAR((blue.left + blue.right) / 2.0, centre, 0.03 * g->width());
  EXPECT_GE(blue.left, g->x());
  EXPECT_LE(blue.right, g->x() + g->width());
  EXPECT_GT(blue.top, g->y() + 0.15 * g->height());
  EXPECT_LT(blue.bottom, g->y() + 0.65 * g->height());
  EXPECT_GT(blue.right - blue.left, 0.6 * g->width()) << "the first line spans most of the window";
  // The run behind the picture.
  EXPECT_NE(text_of(s.job("monoclinic.fout")).find("Fourier Program finished OK"), std::string::npos);
  EXPECT_TRUE(fs::exists(s.job("monoclinic.bin")));

  // Quit, by its key in the menu bar, as a user presses it.
  std::system(("xdotool windowfocus --sync " + id + " 2>/dev/null; xdotool key alt+q").c_str());
  int status = 0;
  if (!ended(status, 20)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "Quit did not end the program";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << text_of(s.job("viewer.txt"));
  EXPECT_EQ(text_of(s.home(".densovue_dir")), job_folder + "\n");
}

}  // namespace
