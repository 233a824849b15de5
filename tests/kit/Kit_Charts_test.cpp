// The kit's presentation plots: markers and lines at their mapped points, clipped sets, ticks and a blanked band
// drawn over them, axis numbers at nice steps, the titles where their options put them.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <set>
#include <string>

#include "demos/charts_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;

namespace {

// Draws the chart demo into an off-screen bitmap and checks it in two ways: by reading pixels of
// the finished picture and by reading the recorded text primitives. The fixture draws the demo
// anew for each test, and its mapping functions work out the expected pixel positions from the
// limits and plot area the demo hands back. The last test plots into a second bitmap of its own to
// check clipping, unit conversion and refused calls.
constexpr int W = 801, H = 501;
// Colours are packed as red + 256 * green + 65536 * blue, so Blue is 255 * 65536 and Green is the
// half-bright 128 * 256.
constexpr int Red = 255, Black = 0, Blue = 16711680, Green = 32768, White = 16777215;

int rgb_at(const QImage& img, int x, int y) {
  const QColor c(img.pixel(x, y));
  return c.red() + 256 * c.green() + 65536 * c.blue();
}

// Whether the colour is within rows y - reach .. y + reach of column x.
bool near(const QImage& img, int x, int y, int rgb, int reach = 1) {
  for (int k = -reach; k <= reach; ++k) {
    // Rows outside the picture are skipped, but the column is not checked, so x must lie within
    // the image.
    if (y + k >= 0 && y + k < img.height() && rgb_at(img, x, y + k) == rgb) return true;
  }
  return false;
}

class KitCharts : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    K::WBitmapCreate(bmp, W, H);
    K::IGrSelect(K::TargetBitmap, bmp);
    // The bitmap has to be created and selected first, since the demo is given no target; the
    // picture is fetched afterwards so that img holds the finished chart.
    demo = kit_demo::draw_chart_demo();
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    img = T::picture(K::TargetBitmap, bmp);
  }
  // Presentation units to pixels: the plot area in the whole bitmap.
  double fx(double x) const {
    // The area holds left, bottom, right and top as fractions of the bitmap. Fractions 0 to 1 span
    // columns 0 to 800, so 0.5 is column 400.
    return (demo.area[0] + (x - demo.xmin) / (demo.xmax - demo.xmin) * (demo.area[2] - demo.area[0])) * (W - 1);
  }
  double fy(double y) const {
    // Fractions count up from the bottom and pixel rows count down from the top, hence the 1.0
    // minus: fraction 0 is row 500, fraction 1 is row 0.
    return (1.0 - (demo.area[1] + (y - demo.ymin) / (demo.ymax - demo.ymin) * (demo.area[3] - demo.area[1]))) *
           (H - 1);
  }
  int ix(double x) const { return static_cast<int>(std::lround(fx(x))); }
  int iy(double y) const { return static_cast<int>(std::lround(fy(y))); }
  // The margin of 0.1 also leaves out markers that stand just beside the band, whose rims it could
  // cut.
  bool in_band(double x) const { return x >= demo.band_low - 0.1 && x <= demo.band_high + 0.1; }
  int bmp = 0;
  kit_demo::Chart_Demo demo;
  QImage img;
};

TEST_F(KitCharts, SetsSitAtTheirMappedPointsInTheirColours) {
  int markers = 0;
  for (double x : demo.marker_x) {
    if (in_band(x) || x == demo.xmin || x >= demo.xmax) continue;
    // The curve is drawn over the markers' centres; their rims stay red around the mapped point.
    int red = 0;
    // Counts red pixels in a 7 by 7 square around the mapped point; 6 of the 49 are enough, as the
    // black curve takes part of the marker.
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) red += rgb_at(img, ix(x) + dx, iy(std::sin(x)) + dy) == Red ? 1 : 0;
    }
    EXPECT_GE(red, 6) << "marker at x = " << x;
    ++markers;
  }
  // Guards against a loop that skipped nearly every marker and so proved nothing.
  EXPECT_GT(markers, 15);
  // Halfway between two markers the calculated curve shows, and the difference set lies at its own level.
  for (double x : {0.375, 1.125, 2.625, 3.875, 4.375}) {
    EXPECT_TRUE(near(img, ix(x), iy(std::sin(x)), Black)) << "curve at x = " << x;
    EXPECT_TRUE(near(img, ix(x), iy(kit_demo::Chart_Demo::difference(x)), Blue)) << "difference at x = " << x;
    // Looks at the rows 6 to 10 above the curve, so a smeared or doubled line fails here even if
    // the curve itself is in place.
    EXPECT_FALSE(near(img, ix(x), iy(std::sin(x)) - 8, Black, 2)) << "nothing black above the curve at " << x;
  }
}

TEST_F(KitCharts, TicksStandBetweenTheirLevelsAndTheBandBlanksTheCurves) {
  for (double t : demo.tick_x) {
    EXPECT_EQ(rgb_at(img, ix(t), iy(-2.15)), Green) << "tick at " << t;
    EXPECT_NE(rgb_at(img, ix(t), iy(demo.tick_top) - 3), Green) << "above the tick at " << t;
    EXPECT_NE(rgb_at(img, ix(t), iy(demo.tick_bottom) + 3), Green) << "below the tick at " << t;
  }
  for (double x : {4.9, 5.0, 5.1}) {
    EXPECT_EQ(rgb_at(img, ix(x), iy(std::sin(x))), White) << "curve blanked at " << x;
    EXPECT_EQ(rgb_at(img, ix(x), iy(kit_demo::Chart_Demo::difference(x))), White) << "difference blanked at " << x;
  }
  EXPECT_EQ(rgb_at(img, ix(3.0), iy(demo.ymax)), Black) << "the border's top";
  EXPECT_EQ(rgb_at(img, ix(demo.xmax), iy(0.0)), Black) << "the border's right side";
}

TEST_F(KitCharts, AxisNumbersStandAtNiceStepsUnderTheirTicks) {
  std::set<std::string> xs, ys;
  const auto& rec = T::primitives(K::TargetBitmap, bmp);
  for (const auto& r : rec) {
    if (r.kind != "text") continue;
    // The x title is centred below the axis too, so the 40-pixel limit has to keep it out:
    // std::stod would read "2Theta" as 2 without throwing.
    if (r.justify == 'C' && std::abs(r.points[1] - fy(demo.ymin)) < 40.0 && r.points[1] > fy(demo.ymin)) {
      xs.insert(r.text);
      const double v = std::stod(r.text);
      EXPECT_NEAR(r.points[0], fx(v), 0.5) << "x number " << r.text << " centred under its tick";
    } else if (r.justify == 'R' && r.angle == 0.0 && r.points[0] < fx(demo.xmin)) {
      ys.insert(r.text);
    }
  }
  // Comparing whole sets makes a missing number fail as well as an extra one; order and repeats do
  // not matter.
  EXPECT_EQ(xs, (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(ys, (std::set<std::string>{"-2", "-1", "0", "1"}));
  // A tick of the x scale rises from the axis at x = 3.
  EXPECT_EQ(rgb_at(img, ix(3.0), iy(demo.ymin) - 2), Black);
}

TEST_F(KitCharts, TitlesStandWhereTheirOptionsPutThem) {
  const T::Primitive_Record* x_title = nullptr;
  const T::Primitive_Record* y_title = nullptr;
  const T::Primitive_Record* title = nullptr;
  for (const auto& r : T::primitives(K::TargetBitmap, bmp)) {
    if (r.text == "2Theta") x_title = &r;
    if (r.text == "Intensity (arb. units)") y_title = &r;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (r.text.rfind("Cycle:", 0) == 0) title = &r;
  }
  ASSERT_TRUE(x_title && y_title && title);
  EXPECT_EQ(x_title->justify, 'C');
  EXPECT_NEAR(x_title->points[0], fx(3.0), 0.5);
  EXPECT_GT(x_title->points[1], fy(demo.ymin) + x_title->text_height) << "below the numbers";
  EXPECT_EQ(y_title->angle, 90.0);
  EXPECT_NEAR(y_title->points[1], fy(-0.5), 0.5) << "centred along the y axis";
  EXPECT_LT(y_title->points[0], fx(demo.xmin));
  EXPECT_EQ(title->justify, 'R');
  EXPECT_NEAR(title->points[0], fx(demo.xmax), 0.5);
  EXPECT_LT(title->points[1], fy(demo.ymax)) << "above the plot";
  // The upright title leaves dark pixels in a tall, narrow box left of the numbers.
  int dark = 0, wide = 0;
  for (int y = iy(1.0); y <= iy(-2.0); ++y) {
    for (int x = 0; x < static_cast<int>(y_title->points[0]) + 2; ++x) {
      if (QColor(img.pixel(x, y)).lightness() < 100) ++dark;
    }
  }
  // One row, 60 pixels below the axis, must stay light left of the plot; a title written level
  // across that corner would darken it.
  for (int x = 0; x < ix(demo.xmin) - 60; ++x) {
    if (QColor(img.pixel(x, iy(demo.ymin) + 60)).lightness() < 100) ++wide;
  }
  EXPECT_GT(dark, 100);
  EXPECT_EQ(wide, 0);
}

TEST_F(KitCharts, DataOutsideTheUnitsAreClippedAndBadCallsRefused) {
  int fresh = 0;
  K::WBitmapCreate(fresh, W, H);
  K::IGrSelect(K::TargetBitmap, fresh);
  K::IPgUnits(0.0, 0.0, 1.0, 1.0);
  K::IPgNewPlot(K::PgLinePlot, 1, 2);
  K::IPgStyle(1, 0, 0, 0, Red, Red);
  // The line runs from x = -1 to 2 at mid height, past both ends of the units 0 to 1, so it has to
  // be cut on both sides.
  K::IPgXYPairs({-1.0, 2.0}, {0.5, 0.5});
  const QImage p = T::picture(K::TargetBitmap, fresh);
  double gx = 0, gy = 0;
  K::IPgUnitsToGrUnits(0.5, 0.5, gx, gy);
  const int cy = static_cast<int>(std::lround((1.0 - gy) * (H - 1)));
  EXPECT_EQ(rgb_at(p, static_cast<int>(0.5 * (W - 1)), cy), Red);
  // The area runs from 0.15 to 0.85 of the width, columns 120 to 680, so columns 117 and 683 must
  // be blank.
  EXPECT_EQ(rgb_at(p, static_cast<int>(0.15 * (W - 1)) - 3, cy), White) << "left of the area";
  EXPECT_EQ(rgb_at(p, static_cast<int>(0.85 * (W - 1)) + 3, cy), White) << "right of the area";
  double back_x = 0, back_y = 0;
  K::IPgUnitsFromGrUnits(gx, gy, back_x, back_y);
  EXPECT_NEAR(back_x, 0.5, 1e-12);
  EXPECT_NEAR(back_y, 0.5, 1e-12);

  K::IPgXYPairs({0.0}, {0.0});
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "fewer pairs than the plot's points";
  K::IPgStyle(2, 0, 0, 0, 0, 0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "no set 2";
  // Both x limits are 1.0; a range of no width cannot be mapped, so it is refused.
  K::IPgUnits(1.0, 0.0, 1.0, 1.0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::IPgNewPlot(99, 1, 1);
  EXPECT_EQ(K::WInfoError(), K::ErrUnknownName);
}

}  // namespace
