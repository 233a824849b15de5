// The placement of new windows worked out on rectangles, on screens of several sizes, with no display.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kit/kit_place.hpp"

namespace {

using vx::kit::detail::centred_on;
using vx::kit::detail::Hidden_Share;
using vx::kit::detail::place_window;
using vx::kit::detail::Placement;

// The weight a rectangle hides, pixel by pixel: each pixel counts one over the area of the topmost window there.
double hidden_by_pixels(const QRect& screen, const std::vector<QRect>& lowest_first, const QRect& r) {
  double sum = 0;
  const QRect on = r & screen;
  for (int y = on.top(); y <= on.bottom(); ++y) {
    for (int x = on.left(); x <= on.right(); ++x) {
      for (auto w = lowest_first.rbegin(); w != lowest_first.rend(); ++w) {
        if (w->contains(x, y)) {
          sum += 1.0 / (static_cast<double>(w->width()) * w->height());
          break;
        }
      }
    }
  }
  return sum;
}

TEST(KitPlacementGeometry, TheShareAPlaceHidesIsThatOfTheWindowsPixelsInViewBelowIt) {
  // Windows overlapping each other, some reaching beyond the screen, on a screen that does not start at 0.
  std::mt19937 random(7);
  const QRect screen(10, 20, 97, 61);
  std::uniform_int_distribution<int> x(-10, 110), y(0, 90), side(1, 50);
  for (int round = 0; round < 20; ++round) {
    std::vector<QRect> windows;
    for (int k = 0; k < 1 + round % 6; ++k) windows.emplace_back(x(random), y(random), side(random), side(random));
    const Hidden_Share shown(screen, windows);
    for (int probe = 0; probe < 30; ++probe) {
      const QRect r(x(random), y(random), side(random), side(random));
      EXPECT_NEAR(shown.of(r), hidden_by_pixels(screen, windows, r), 1e-12)
          << "round " << round << ", rectangle " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
  }
  // The whole screen hides each window's share in view: the top one whole, the one below only its uncovered half.
  const QRect small(0, 0, 100, 100);
  const Hidden_Share two(small, {QRect(0, 0, 40, 20), QRect(20, 0, 20, 20)});
  EXPECT_NEAR(two.of(small), 1.5, 1e-12);
}

TEST(KitPlacementGeometry, AChildStandsRightBelowOrLeftOfItsParentOnEveryScreen) {
  struct Case {
    const char* what;
    int screen_w, screen_h;
    QRect parent;
    QSize size;
    QPoint expected;  // where the child's top left stands
  };
  const Case cases[] = {
      {"1280x1024, room on the right", 1280, 1024, QRect(0, 0, 500, 400), QSize(400, 300), QPoint(504, 0)},
      {"1280x1024, room below only", 1280, 1024, QRect(0, 0, 900, 400), QSize(600, 500), QPoint(0, 404)},
      {"1280x1024, room on the left only", 1280, 1024, QRect(700, 0, 500, 900), QSize(600, 500), QPoint(96, 0)},
      {"1920x1080, room on the right", 1920, 1080, QRect(0, 0, 1200, 700), QSize(700, 600), QPoint(1204, 0)},
      {"3840x2160, room on the right", 3840, 2160, QRect(100, 100, 2000, 1500), QSize(1700, 1200), QPoint(2104, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect screen(0, 0, c.screen_w, c.screen_h);
    const QRect at = place_window(Placement{screen, c.size, c.parent, 30, {}, false, {}});
    EXPECT_EQ(at.topLeft(), c.expected);
    EXPECT_EQ(at.size(), c.size);
    EXPECT_TRUE(screen.contains(at));
  }
  // No room beside: over the parent, below its bars, never over them.
  const QRect screen(0, 0, 1280, 1024);
  const QRect parent(0, 0, 1200, 900);
  const QRect at = place_window(Placement{screen, QSize(1000, 800), parent, 50, {}, false, {}});
  EXPECT_TRUE(screen.contains(at));
  EXPECT_FALSE(at.intersects(QRect(parent.topLeft(), QSize(parent.width(), 50))));
  // A child larger than the screen is made to fit it.
  const QRect big = place_window(Placement{screen, QSize(2000, 1500), QRect(100, 50, 1000, 900), 30, {}, false, {}});
  EXPECT_TRUE(screen.contains(big));
  EXPECT_EQ(centred_on(QRect(0, 0, 101, 51), QRect(100, 100, 301, 201)), QPoint(200, 175));
}

TEST(KitPlacementGeometry, AProgramStartedFromAFullScreenStandsWhereItHidesLeastAndClearOfEveryBar) {
  // The screen taken by a form on the left and a plot on the right: the new window covers some of them, but never
  // a bar, and it stands over the smaller share; on a 4K screen with room to spare it covers nothing.
  const QRect screen(0, 0, 1920, 1080);
  const QRect form(0, 0, 900, 1080), plot(904, 0, 1016, 700);
  const std::vector<QRect> bars{QRect(0, 0, 900, 60), QRect(904, 0, 1016, 60)};
  const QRect at = place_window(Placement{screen, QSize(800, 600), form, 60, bars, false, {form, plot}});
  EXPECT_TRUE(screen.contains(at));
  for (const QRect& b : bars) EXPECT_FALSE(at.intersects(b));
  EXPECT_EQ(at.size(), QSize(800, 600));
  const Hidden_Share shown(screen, {form, plot});
  EXPECT_LT(shown.of(at), 0.5);

  const QRect wide(0, 0, 3840, 2160);
  const QRect free_at = place_window(Placement{wide, QSize(800, 600), form, 60, bars, false, {form, plot}});
  EXPECT_FALSE(free_at.intersects(form));
  EXPECT_FALSE(free_at.intersects(plot));
  EXPECT_TRUE(wide.contains(free_at));
}

}  // namespace
