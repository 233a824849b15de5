// The kit's waits under a real X server, seen from outside the program: while a started program is waited for, or
// a timed wait lasts, the window is on the screen painted, grows when it is resized and is painted again when it
// comes back from off the screen; what that sends reaches the program afterwards, in order.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "kit_screen_support.hpp"
#include "kit_test_support.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int W = 300, H = 200;        // the window as opened
constexpr int W2 = 460, H2 = 320;      // and as the outside resizes it
constexpr int X0 = 20, Y0 = 20;        // where it stands on the screen (no window manager moves it)
const QRgb Ink = qRgb(200, 40, 150);   // what the program drew over the whole window
constexpr int CX = 600, CY = 400, CW = 200, CH = 150;  // a child window beside it
const QRgb Child_Ink = qRgb(30, 170, 60);

// An outside command run at a moment of the wait, from the test's second thread.
struct Step {
  double at;  // seconds after the wait began
  std::string command;
  double done = -1.0;  // seconds after the wait began, when the command had ended (-1: never ran)
  int status = -1;
};

// The share of the pixels of r (screen coordinates) in the colour c.
double share(const QImage& img, const QRect& r, QRgb c) {
  if (img.isNull() || r.isEmpty()) return 0.0;
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (img.rect().contains(x, y) && (img.pixel(x, y) & 0xffffff) == (c & 0xffffff)) ++n;
    }
  }
  return static_cast<double>(n) / (static_cast<double>(r.width()) * r.height());
}

struct Wait_Case {
  const char* name;
  std::function<int()> wait;  // the wait; its result
  int result;                 // what the wait gives back
};

class KitWaitX11 : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!kit_screen::tool_exists("import") || !kit_screen::tool_exists("xdotool"))
      GTEST_SKIP() << "needs ImageMagick's import and xdotool";
    T::reset();
    ASSERT_TRUE(dir.isValid());
  }
  // The screenshots stay for a look when a case fails.
  void TearDown() override {
    if (HasFailure()) {
      dir.setAutoRemove(false);
      std::printf("screenshots kept in %s\n", dir.path().toStdString().c_str());
    }
  }
  std::string file(const char* name) const { return dir.filePath(name).toStdString(); }
  QTemporaryDir dir;
};

const std::vector<Wait_Case>& wait_cases() {
  static const std::vector<Wait_Case> cases = {
      {"a program waited for", [] { return K::IOsCommand(VX_KIT_HELPER, {"sleep", "3", "5"}, K::ProcBlocked); }, 5},
      {"a timed wait", [] { K::WMessageTimedWait(3000); return 0; }, 0},
  };
  return cases;
}

// The program opens its window, draws it and waits at once, as a window program that starts a job does: the
// window is shown, painted and served only by the wait.
TEST_P(KitWaitX11, WindowStaysPaintedAndAnswersResizeAndExposeWhileWaiting) {
  const Wait_Case& c = wait_cases()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(c.name);
  K::WindowOpen("Kit wait", W, H, 0, 0, X0, Y0);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  int child = 0;
  K::WindowOpenChild(child, "Kit wait child", CW, CH, 0, CX, CY);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  K::IGrFillPattern(K::FillSolid);
  for (const auto& [handle, ink] : {std::pair{0, Ink}, std::pair{child, Child_Ink}}) {
    K::IGrSelect(K::TargetWindow, handle);
    K::IGrColourN(qRed(ink) + 256 * qGreen(ink) + 65536 * qBlue(ink));
    K::IGrRectangle(0.0, 0.0, 1.0, 1.0);
  }
  K::WMessageTimer(100, 9);
  const std::string id = std::to_string(T::window_widget(0)->winId());

  // Moving the window mostly off the screen and back loses what it showed there: the server asks for it again.
  std::vector<Step> steps = {
      {0.5, "import -window root " + file("painted.png")},
      {0.8, "xdotool windowsize " + id + " " + std::to_string(W2) + " " + std::to_string(H2)},
      {1.3, "import -window root " + file("resized.png")},
      {1.5, "xdotool windowmove " + id + " 1200 " + std::to_string(Y0)},
      {1.8, "xdotool windowmove " + id + " " + std::to_string(X0) + " " + std::to_string(Y0)},
      {2.3, "import -window root " + file("exposed.png")},
  };
  const Clock::time_point start = Clock::now();
  auto since = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  std::thread outside([&steps, since] {
    for (Step& s : steps) {
      std::this_thread::sleep_until(Clock::now() + std::chrono::duration<double>(std::max(0.0, s.at - since())));
      s.status = std::system(s.command.c_str());
      s.done = since();
    }
  });
  const int result = c.wait();
  const double waited = since();
  outside.join();
  K::WMessageTimer(0, 9);

  EXPECT_EQ(result, c.result);
  EXPECT_GE(waited, 2.9);
  for (const Step& s : steps) {
    EXPECT_EQ(s.status, 0) << s.command;
    EXPECT_LT(s.done, waited) << s.command << ": ended after the wait; the machine is too slow for this test";
  }
  const QRect first(X0, Y0, W, H), grown(X0, Y0, W2, H2);
  const QImage painted(QString::fromStdString(file("painted.png")));
  EXPECT_GT(share(painted, first, Ink), 0.99) << "the window drawn before the wait shows while it lasts";
  for (const char* shot : {"painted.png", "resized.png", "exposed.png"}) {
    const QImage img(QString::fromStdString(file(shot)));
    EXPECT_GT(share(img, QRect(CX, CY, CW, CH), Child_Ink), 0.99) << shot << ": the child window too";
    if (shot == std::string("painted.png")) continue;
    EXPECT_GT(share(img, first, Ink), 0.99) << shot << ": the drawing is kept";
    // What the window gained below and to the right of the drawing is white, as the kit fills a grown window.
    const double white = share(img, grown, qRgb(255, 255, 255));
    const double gained = 1.0 - static_cast<double>(W * H) / (W2 * H2);
    EXPECT_GT(white, gained - 0.01) << shot << ": the grown part is painted";
  }

  // The program learns of the new size after the wait, Resize before Expose; input held back stays away.
  std::vector<kit_test::Got> got;
  for (kit_test::Got g = kit_test::next(); g.kind != 0; g = kit_test::next()) got.push_back(g);
  int resize_at = -1, ticks = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i].kind == K::Resize && got[i].m.nx == W2 && got[i].m.ny == H2 && resize_at < 0) {
      resize_at = static_cast<int>(i);
    }
    if (got[i].kind == K::TimerExpired) ++ticks;
    EXPECT_NE(got[i].kind, K::CommandRequested);
  }
  ASSERT_GE(resize_at, 0) << "the resize reaches the program";
  ASSERT_LT(static_cast<size_t>(resize_at) + 1, got.size());
  EXPECT_EQ(got[static_cast<size_t>(resize_at) + 1].kind, K::Expose);
  EXPECT_EQ(got[static_cast<size_t>(resize_at) + 1].m.nx, W2);
  EXPECT_LE(ticks, 1) << "ticks do not pile up behind a wait";
  K::WindowClose();
}

INSTANTIATE_TEST_SUITE_P(Waits, KitWaitX11, ::testing::Range(0, 2));

// A program that cannot be started is the kit's error, at once, and leaves the windows taking input.
TEST(KitWaitX11Start, FailedStartIsReportedAndHoldsNothingBack) {
  T::reset();
  K::WindowOpen("Kit wait", W, H, 0, 0, X0, Y0);
  kit_test::drain();
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(K::IOsCommand("/nonexistent/vardex_no_such_program", {}, K::ProcBlocked), -1);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0);
  EXPECT_EQ(K::WInfoError(), K::ErrStartFailed);
  T::key(0, 'a');
  const kit_test::Got g = kit_test::next();
  EXPECT_EQ(g.kind, K::KeyDown) << "the windows take input again";
  K::WindowClose();
}

// A close box's request that Qt's X11 connection sets aside while it serves events without the user's input (as it
// does at moments of painting, and on a loaded machine all the more) reaches the program at the loop's next turn,
// not only once some other event comes from the server: the main window's close request, set aside, then the loop
// served with nothing else happening.
TEST(KitWaitX11Close, ACloseRequestSetAsideReachesTheLoop) {
  T::reset();
  K::WindowOpen("Kit close", W, H, 0, 0, X0, Y0);
  kit_test::drain();
  QWidget* w = T::window_widget(0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(kit_screen::close_window(std::to_string(w->window()->winId())));
  const Clock::time_point aside = Clock::now() + std::chrono::milliseconds(1500);
  while (Clock::now() < aside) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
  bool closed = false;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
  while (!closed && Clock::now() < end) {
    int itype = 0;
    K::Win_Message m;
    K::WMessagePeek(itype, m);
    closed = itype == K::CloseRequest && !m.dialog && m.win == 0;
    if (itype == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(closed) << "the close request set aside never reached the loop";
  K::WindowClose();
}

}  // namespace
