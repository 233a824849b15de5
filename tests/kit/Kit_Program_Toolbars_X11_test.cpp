// The window programs' toolbars as each shows at its start, looked at from outside on a real display: every button
// shows a picture, none is a square of one colour (the kit's buttons without a picture once were).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit_screen_support.hpp"

namespace {

struct Program {
  const char* name;
  const char* path;
};
const std::vector<Program>& programs() {
  static const std::vector<Program> list = {
#ifdef VX_PROGRAM_SUITEBAR
      {"suitebar", VX_PROGRAM_SUITEBAR},
#endif
#ifdef VX_PROGRAM_PLOTVANE_2006
      {"plotvane-2006", VX_PROGRAM_PLOTVANE_2006},
#endif
#ifdef VX_PROGRAM_RECIVUE
      {"recivue", VX_PROGRAM_RECIVUE},
#endif
#ifdef VX_PROGRAM_DENSOVUE
      {"densovue", VX_PROGRAM_DENSOVUE},
#endif
#ifdef VX_PROGRAM_STRUCVUE
      {"strucvue", VX_PROGRAM_STRUCVUE},
#endif
  };
  return list;
}

using kit_screen::plain_squares;
using kit_screen::strong_pixels;
using kit_screen::windows_of;

TEST(KitProgramToolbars, EveryButtonAtAProgramsStartShowsAPicture) {
  if (!kit_screen::tool_exists("import") || !kit_screen::tool_exists("xdotool"))
    GTEST_SKIP() << "no screenshot tool (import) or xdotool";
  ASSERT_TRUE(std::getenv("DISPLAY") != nullptr) << "runs under a virtual X server";
  if (programs().empty()) GTEST_SKIP() << "no window program is built";
  for (const Program& p : programs()) {
    SCOPED_TRACE(p.name);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(home.path());
    run.setProgram(QString::fromUtf8(p.path));
    run.setStandardInputFile(QProcess::nullDevice());
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start();
    ASSERT_TRUE(run.waitForStarted(10000));
    const std::string shot_file = home.filePath("shot.png").toStdString();
    QImage shot;
    QRect bars;
    long strong = 0;
    std::vector<QPoint> plain;
    // The largest window is the program's main one; a box it opens at its start (a settings file it asks about) is
    // answered with Return. The bars are the window's top 130 pixels: its menu and toolbars.
    for (int tries = 0; tries < 100; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const auto wins = windows_of(run.processId());
      if (wins.empty()) continue;
      auto main = wins.front();
      for (const auto& w : wins)
        if (w.second.width() * w.second.height() > main.second.width() * main.second.height()) main = w;
      for (const auto& w : wins)
        if (w.first != main.first)
          std::system(("xdotool windowfocus --sync " + w.first + " key Return 2>/dev/null").c_str());
      shot = kit_screen::root_shot(shot_file);
      if (shot.isNull()) continue;
      bars = QRect(main.second.topLeft(), QSize(main.second.width(), std::min(130, main.second.height())));
      strong = strong_pixels(shot, bars);
      plain = plain_squares(shot, bars, 12);
      if (wins.size() == 1 && strong >= 150 && tries >= 10) break;
    }
    EXPECT_GE(strong, 150) << "no toolbar pictures shown: " << shot_file;
    EXPECT_TRUE(plain.empty()) << plain.size() << " squares of one colour, the first at " << plain.front().x()
                               << "," << plain.front().y() << ": " << shot_file;
    if (HasFailure()) home.setAutoRemove(false);  // the screenshot stays to be looked at
    run.kill();
    run.waitForFinished(10000);
  }
}

}  // namespace
