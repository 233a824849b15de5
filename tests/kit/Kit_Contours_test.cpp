// The kit's contour plots of f = x + y: lines only along x + y = c, bands in their colours with their key, a
// gradient that grows along the slope, a missing node left undrawn, and refused grids.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "demos/contours_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
using kit_demo::Contour_View;

namespace {

constexpr int N = 401;  // the plot spans pixels 40 to 360 for 0 to 1

int rgb_at(const QImage& img, int x, int y) {
  const QColor c(img.pixel(x, y));
  return c.red() + 256 * c.green() + 65536 * c.blue();
}
double ux(int x) { return (x / double(N - 1) - 0.1) / 0.8; }
double uy(int y) { return ((1.0 - y / double(N - 1)) - 0.1) / 0.8; }
int px(double x) { return static_cast<int>(std::lround((0.1 + 0.8 * x) * (N - 1))); }
int py(double y) { return static_cast<int>(std::lround((1.0 - (0.1 + 0.8 * y)) * (N - 1))); }

class KitContours : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    K::WBitmapCreate(bmp, N, N);
    K::IGrSelect(K::TargetBitmap, bmp);
  }
  QImage draw(Contour_View v, const std::vector<double>& z = kit_demo::plane_grid()) {
    kit_demo::draw_contour_demo(v, z);
    EXPECT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    return T::picture(K::TargetBitmap, bmp);
  }
  int bmp = 0;
};

TEST_F(KitContours, LinesHaveTheirColourOnlyAlongTheirLevel) {
  const QImage img = draw(Contour_View::Lines);
  struct Level {
    int rgb;
    double c;
  } levels[] = {{255, 0.5}, {255 * 256, 1.0}, {255 * 65536, 1.5}};
  const double per_unit = 0.8 * (N - 1);
  for (const Level& l : levels) {
    int on = 0;
    double worst = 0.0;
    for (int y = 0; y < N; ++y) {
      for (int x = 0; x < N; ++x) {
        if (rgb_at(img, x, y) != l.rgb) continue;
        ++on;
        worst = std::max(worst, std::abs(ux(x) + uy(y) - l.c) / std::sqrt(2.0) * per_unit);
      }
    }
    EXPECT_LE(worst, 1.0) << "level " << l.c << ": pixels off the line";
    // The line's length across the square, in pixels, at least once each.
    const double length = (l.c <= 1.0 ? l.c : 2.0 - l.c) * std::sqrt(2.0) * per_unit;
    EXPECT_GT(on, static_cast<int>(0.7 * length)) << "level " << l.c;
  }
}

TEST_F(KitContours, BandsHaveTheirColoursAndTheKeyListsTheLevels) {
  const QImage img = draw(Contour_View::Bands);
  struct Probe {
    double x, y;
    int band;
  } probes[] = {{0.1, 0.1, 0}, {0.4, 0.35, 1}, {0.0, 0.9, 1}, {0.6, 0.65, 2}, {1.0, 0.3, 2}, {0.9, 0.9, 3}};
  for (const Probe& p : probes) {
    EXPECT_EQ(rgb_at(img, px(p.x), py(p.y)), kit_demo::Band_Colours[p.band]) << "f = " << p.x + p.y;
  }
  std::set<std::string> labels;
  for (const auto& r : T::primitives(K::TargetBitmap, bmp)) {
    if (r.kind == "text") labels.insert(r.text);
  }
  EXPECT_EQ(labels, (std::set<std::string>{"0.5", "1", "1.5"}));
  // The key's boxes right of the plot, bottom up, one quarter of its height each.
  const int kx = static_cast<int>(std::lround((0.9 + 0.02 + 0.015) * (N - 1)));
  for (int band = 0; band < 4; ++band) {
    EXPECT_EQ(rgb_at(img, kx, py((band + 0.5) / 4.0)), kit_demo::Band_Colours[band]) << "key box " << band;
  }
}

TEST_F(KitContours, TheGradientGrowsAlongTheSlope) {
  const QImage img = draw(Contour_View::Gradient);
  int last = -1;
  for (double t = 0.05; t < 1.0; t += 0.1) {
    const QColor c(img.pixel(px(t), py(t)));
    EXPECT_GT(c.red(), last) << "at f = " << 2 * t;
    EXPECT_EQ(c.green(), 0);
    EXPECT_EQ(c.blue(), 0);
    last = c.red();
  }
  EXPECT_GT(last, 200);
  // Along a level line the colour stays.
  EXPECT_NEAR(QColor(img.pixel(px(0.2), py(0.8))).red(), QColor(img.pixel(px(0.8), py(0.2))).red(), 8);
}

TEST_F(KitContours, AMissingNodeLeavesTheTrianglesAroundItUndrawn) {
  // The middle node, on the level 1.0, is not a number; the grid's step is 8 pixels.
  std::vector<double> z = kit_demo::plane_grid();
  z[20 + 20 * kit_demo::ContourN] = NAN;
  for (const Contour_View v : {Contour_View::Lines, Contour_View::Bands, Contour_View::Gradient}) {
    SCOPED_TRACE(static_cast<int>(v));
    T::reset();
    K::WBitmapCreate(bmp, N, N);
    K::IGrSelect(K::TargetBitmap, bmp);
    const QImage img = draw(v, z);
    const int paper = rgb_at(img, 2, 2);
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) ASSERT_EQ(rgb_at(img, px(0.5) + dx, py(0.5) + dy), paper) << dx << ", " << dy;
    }
    // Beyond the triangles around the node (one step of the grid, 8 pixels) the picture is the whole grid's.
    const QImage whole = draw(v);
    int changed = 0;
    for (int y = 0; y < N; ++y) {
      for (int x = 0; x < N; ++x) {
        if (rgb_at(img, x, y) == rgb_at(whole, x, y)) continue;
        ++changed;
        EXPECT_LE(std::max(std::abs(x - px(0.5)), std::abs(y - py(0.5))), 9) << x << ", " << y;
      }
    }
    EXPECT_GT(changed, 0);
    if (v == Contour_View::Bands) {
      EXPECT_EQ(rgb_at(img, px(0.4), py(0.5)), kit_demo::Band_Colours[1]);
    }
  }
}

TEST_F(KitContours, BadGridsAndLevelsAreRefused) {
  K::IPgNewPlot(K::PgContourPlot, 2, 0);
  K::IPgConFill2({0.0, 1.0, 2.0}, 2, 2);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "fewer values than 2 x 2";
  K::IPgContourLines({0.0, 1.0, INFINITY, 2.0}, 2, 2);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "an infinite value";
  K::IPgContourLevels({1.0, 0.5});
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "falling levels";
  EXPECT_TRUE(T::primitives(K::TargetBitmap, bmp).empty());
}

}  // namespace
