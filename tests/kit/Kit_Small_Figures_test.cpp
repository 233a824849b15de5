// Small circles drawn pixel by pixel cover exactly the pixels within half a pixel of the circle (and inside it when
// filled), clipped at the picture's edges; a plot's markers drawn through one shared painter give the picture that
// drawing each recorded figure on its own gives.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "kit/kit.hpp"
#include "kit/kit_internal.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;

namespace {

constexpr int W = 40, H = 40;
constexpr int Red = 0x0000FF, Blue = 0xFF0000;

int rgb_at(const QImage& img, int x, int y) {
  const QColor c(img.pixel(x, y));
  return c.red() + 256 * c.green() + 65536 * c.blue();
}

class KitSmallFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    K::WBitmapCreate(bmp, W, H);
    K::IGrSelect(K::TargetBitmap, bmp);
    K::IGrArea(0.0, 0.0, 1.0, 1.0);
    // User units are the pixels, y counted up from the bottom row.
    K::IGrUnits(0.0, 0.0, W - 1.0, H - 1.0);
  }
  int bmp = 0;
};

TEST_F(KitSmallFigures, CirclesCoverThePixelsWithinHalfAPixelOfTheirRim) {
  struct Circle {
    double x, y, r;  // the centre in pixels from the top left
    bool filled;
    int colour;
  };
  const Circle circles[] = {{10.3, 12.6, 3.0, true, Red}, {27.45, 21.2, 4.2, false, Blue}, {1.2, 37.7, 3.1, true, Blue}};
  for (const Circle& c : circles) {
    K::IGrColourN(c.colour);
    K::IGrFillPattern(c.filled ? K::FillSolid : K::FillOutline);
    K::IGrCircle(c.x, H - 1.0 - c.y, c.r);
  }
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage img = T::picture(K::TargetBitmap, bmp);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      int want = 0xFFFFFF;
      for (const Circle& c : circles) {
        const double d = std::hypot(x - c.x, y - c.y);
        if (d <= c.r + 0.5 && (c.filled || d >= c.r - 0.5)) want = c.colour;
      }
      EXPECT_EQ(rgb_at(img, x, y), want) << "pixel " << x << ", " << y;
    }
  }
}

TEST_F(KitSmallFigures, APlotsSharedPainterDrawsWhatEachFigureDrawsAlone) {
  const int n = 25;
  std::vector<double> x, y;
  for (int s = 0; s < 4; ++s) {
    for (int i = 0; i < n; ++i) {
      x.push_back(1.0 + 1.5 * i);
      y.push_back(5.0 + 8.0 * s + 3.0 * std::sin(0.7 * i + s));
    }
  }
  K::IPgArea(0.0, 0.0, 1.0, 1.0);
  K::IPgUnits(0.0, 0.0, 40.0, 40.0);
  K::IPgNewPlot(K::PgLineMarkerPlot, 4, n);
  K::WGrTextFont(K::FontSans, 0, 0.05, 0.1);
  const int markers[] = {14, 13, 5, 7};
  for (int s = 0; s < 4; ++s) {
    K::IPgStyle(s + 1, 0, 0, 0, s % 2 ? Blue : Red, s % 2 ? Red : Blue);
    K::IPgMarker(s + 1, markers[s]);
  }
  K::IPgXYPairs(x, y);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage shared = T::picture(K::TargetBitmap, bmp);

  QImage alone(shared.size(), QImage::Format_RGB32);
  alone.fill(Qt::white);
  for (const T::Primitive_Record& r : T::primitives(K::TargetBitmap, bmp)) {
    QPainter p(&alone);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    K::detail::render_record(p, r);
  }
  EXPECT_EQ(shared.convertToFormat(QImage::Format_RGB32), alone);
}

}  // namespace
