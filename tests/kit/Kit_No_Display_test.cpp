// Without a display the kit refuses to start with its error, where Qt itself would end the program.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "kit/kit.hpp"

namespace K = vx::kit;

TEST(KitNoDisplay, StartWithoutADisplayIsTheKitsError) {
  if (QApplication::instance() != nullptr) GTEST_SKIP() << "the kit has started in this process already";
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  K::init_err_kit();
  EXPECT_FALSE(K::WInitialise());
  EXPECT_EQ(K::WInfoError(), K::ErrNoDisplay);
  K::WindowOpen("No display", 100, 100);
  int kind = -1;
  K::Win_Message m;
  K::WMessagePeek(kind, m);
  EXPECT_EQ(kind, 0) << "the loop hands out nothing and does not wait";
  K::WMessage(kind, m);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(QApplication::instance(), nullptr);
}
