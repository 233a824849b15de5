// The chart kinds beyond lines and markers: histogram bars at their mapped heights, polar markers and scales, pie
// segments at their computed angles, keys listing the sets, error bars and the axis settings.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "demos/chart_kinds_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
using namespace kit_demo;

namespace {

// One more than 800 and 600, so fractions scale by W - 1 and H - 1 to whole pixels: 0.5 is column
// 400 and row 300.
constexpr int W = 801, H = 601;
constexpr int White = 16777215;
constexpr double Degree = std::numbers::pi / 180.0;

// Rounds to the nearest pixel and packs it with red in the lowest byte, the layout of the kit's
// colour numbers. Nothing is clipped, so the point must lie inside the image.
int rgb_at(const QImage& img, double x, double y) {
  const QColor c(img.pixel(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))));
  return c.red() + 256 * c.green() + 65536 * c.blue();
}

// Looks for the exact colour in a square around the point, 3 by 3 pixels by default. It suits thin
// lines and outlines, which rounding can shift by a pixel.
bool near(const QImage& img, double x, double y, int rgb, int reach = 1) {
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (rgb_at(img, x + dx, y + dy) == rgb) return true;
    }
  }
  return false;
}

class KitChartKinds : public ::testing::Test {
 protected:
  // Each test draws on a new bitmap after a reset. The area covers all of it, which px and py
  // depend on when they turn fractions straight into pixels.
  void SetUp() override {
    T::reset();
    K::WBitmapCreate(bmp, W, H);
    K::IGrSelect(K::TargetBitmap, bmp);
    K::IGrArea(0.0, 0.0, 1.0, 1.0);
  }
  QImage pic() const { return T::picture(K::TargetBitmap, bmp); }
  const std::vector<T::Primitive_Record>& rec() const { return T::primitives(K::TargetBitmap, bmp); }
  // Returns the first record whose text matches exactly, or nullptr. The pointer leads into the
  // kit's own list, so use it before drawing anything more.
  const T::Primitive_Record* text(const std::string& t) const {
    for (const auto& r : rec()) {
      if (r.kind == "text" && r.text == t) return &r;
    }
    return nullptr;
  }
  // Presentation units to pixels in an area of the whole bitmap.
  static double px(const double a[4], double f) { return (a[0] + f * (a[2] - a[0])) * (W - 1); }
  // Turned over because pixel rows grow downwards. For an area from 0.2 to 0.8, fraction 0 gives
  // row 480 and fraction 1 row 120.
  static double py(const double a[4], double f) { return (1.0 - (a[1] + f * (a[3] - a[1]))) * (H - 1); }
  int bmp = 0;
};

TEST_F(KitChartKinds, HistogramBarsRiseFromZeroToTheirValuesAndTheKeyListsEverySet) {
  const Histogram_Demo d = draw_histogram_demo();
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage img = pic();
  auto fx = [&](double x) { return px(d.area, (x - d.xmin) / (d.xmax - d.xmin)); };
  auto fy = [&](double y) { return py(d.area, (y - d.ymin) / (d.ymax - d.ymin)); };
  for (int s = 0; s < 2; ++s) {
    for (int i = 0; i < 4; ++i) {
      // Values lie set after set: point 3 of set 2 is d.y[6]. Each of the two bars is 0.4 of a
      // slot wide, so in the first slot they are centred on 0.3 and 0.7.
      const double v = d.y[static_cast<size_t>(s * 4 + i)];
      // Slot i holds the sets side by side in its middle four fifths.
      const double mid = i + 0.1 + 0.4 * s + 0.2;
      const double top = fy(v), zero = fy(0.0);
      // For a negative value the bar's end lies below the zero line, so the steps into and out of
      // the bar change sign with it.
      const double dir = v > 0 ? 1.0 : -1.0;  // pixels grow downwards
      SCOPED_TRACE("set " + std::to_string(s + 1) + " point " + std::to_string(i + 1));
      EXPECT_EQ(rgb_at(img, fx(mid), (top + zero) / 2.0), d.fills[s]) << "inside the bar";
      EXPECT_EQ(rgb_at(img, fx(mid), top + 3.0 * dir), d.fills[s]) << "just inside its top";
      EXPECT_EQ(rgb_at(img, fx(mid), top - 3.0 * dir), White) << "just beyond its top";
      EXPECT_TRUE(near(img, fx(mid), top, Black)) << "its outline at the mapped height";
    }
  }
  // Between two slots nothing is filled.
  EXPECT_EQ(rgb_at(img, fx(1.0), fy(0.5)), White);
  // Every set has its entry in the key: the text, and a sample of its fill just left of it.
  for (int s = 0; s < 2; ++s) {
    const T::Primitive_Record* t = text(d.keys[static_cast<size_t>(s)]);
    ASSERT_TRUE(t) << d.keys[static_cast<size_t>(s)];
    EXPECT_GT(t->points[0], 0.86 * (W - 1));
    // The sample is looked for 1.2 text heights left of the entry and half a height up, within 3
    // pixels, so its exact size does not matter.
    EXPECT_TRUE(near(img, t->points[0] - 0.6 * t->text_height * 2.0, t->points[1] - t->text_height * 0.5,
                     d.fills[s], 3))
        << "sample of set " << s + 1;
  }
  // The smaller pixel row is the higher one.
  EXPECT_LT(text(d.keys[0])->points[1], text(d.keys[1])->points[1]) << "sets listed from the top down";
  // The scales' numbers stand at nice numbers.
  std::set<std::string> numbers;
  // Picks out the scales' numbers by their centred justification. A set drops repeats, so this
  // checks which numbers appear and not how often.
  for (const auto& r : rec()) {
    if (r.kind == "text" && r.justify == 'C') numbers.insert(r.text);
  }
  EXPECT_EQ(numbers, (std::set<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(KitChartKinds, PolarMarkersStandAtTheirAnglesAndRadii) {
  const Polar_Demo d = draw_polar_demo();
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage img = pic();
  const double cx = px(d.area, 0.5), cy = py(d.area, 0.5);
  // The radius is half the shorter side in pixels, which keeps the circle round in an area that is
  // not square.
  const double rp = std::min(px(d.area, 1.0) - px(d.area, 0.0), py(d.area, 0.0) - py(d.area, 1.0)) / 2.0;
  // Angles run anticlockwise from the right; the sine is subtracted because rows grow downwards. A
  // radius equal to d.radius lands on the edge circle.
  auto at = [&](double deg, double r, double& x, double& y) {
    x = cx + r / d.radius * rp * std::cos(deg * Degree);
    y = cy - r / d.radius * rp * std::sin(deg * Degree);
  };
  for (size_t i = 0; i < d.angle.size(); ++i) {
    double x, y;
    at(d.angle[i], d.r[i], x, y);
    EXPECT_EQ(rgb_at(img, x, y), Red) << "marker at " << d.angle[i] << " degrees";
  }
  // The edge circle is round in pixels; a point between two markers is not red.
  for (double deg : {20.0, 100.0, 200.0, 290.0}) {
    double x, y;
    at(deg, d.radius, x, y);
    EXPECT_TRUE(near(img, x, y, Black)) << "circle at " << deg;
  }
  double x, y;
  at(90.0, 7.0, x, y);
  EXPECT_NE(rgb_at(img, x, y), Red);
  // Radial numbers at nice radii along the axis, angles every 30 degrees round it.
  for (const char* t : {"0", "2", "4", "6", "8", "10", "30", "90", "180", "330"}) {
    EXPECT_TRUE(text(t)) << t;
  }
  const T::Primitive_Record* r8 = text("8");
  ASSERT_TRUE(r8);
  at(0.0, 8.0, x, y);
  EXPECT_NEAR(r8->points[0], x, 0.5);
  EXPECT_GT(r8->points[1], y) << "below the radial axis";
}

TEST_F(KitChartKinds, PieSegmentsFillTheirComputedAnglesAndLabelsStandBesideThem) {
  const Pie_Demo d = draw_pie_demo();
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage img = pic();
  const double cx = px(d.area, 0.5), cy = py(d.area, 0.5);
  // The pie takes 0.8 of the largest radius that fits, which leaves room for the labels at 1.08 of
  // the pie's radius.
  const double rp = 0.8 * std::min(px(d.area, 1.0) - px(d.area, 0.0), py(d.area, 0.0) - py(d.area, 1.0)) / 2.0;
  auto colour_at = [&](double deg, double f) {
    return rgb_at(img, cx + f * rp * std::cos(deg * Degree), cy - f * rp * std::sin(deg * Degree));
  };
  // 30 % from 90 degrees anticlockwise: to 198; the rest back round to 450.
  const int first = colour_at(144.0, 0.6), second = colour_at(324.0, 0.6);
  // The colours are compared with each other and with the background, so the test does not depend
  // on which ones the kit picks.
  EXPECT_NE(first, second);
  EXPECT_NE(first, White);
  EXPECT_NE(second, White);
  // The borders lie at 90 and 198 degrees, since 30 % of 360 is 108. The samples stop 5 degrees
  // short of them, clear of the lines between segments.
  for (double deg : {95.0, 150.0, 193.0}) EXPECT_EQ(colour_at(deg, 0.7), first) << deg;
  for (double deg : {203.0, 300.0, 45.0, 85.0}) EXPECT_EQ(colour_at(deg, 0.7), second) << deg;
  EXPECT_EQ(colour_at(144.0, 1.05), White) << "outside the pie";
  // Labels outside their segments' middles: Quartz left of the centre, Calcite right of it.
  const T::Primitive_Record* q = text("Quartz");
  const T::Primitive_Record* c = text("Calcite");
  ASSERT_TRUE(q && c);
  EXPECT_NEAR(q->points[0], cx + 1.08 * rp * std::cos(144.0 * Degree), 0.5);
  // Right justified, the text ends at its anchor and so runs away from the pie; the label on the
  // other side is left justified for the same reason.
  EXPECT_EQ(q->justify, 'R');
  EXPECT_NEAR(c->points[0], cx + 1.08 * rp * std::cos(324.0 * Degree), 0.5);
  EXPECT_EQ(c->justify, 'L');

  // Pulled out, the first segment reaches beyond the pie's edge along its middle.
  draw_pie_demo("E");
  const QImage out = pic();
  const double f = 1.05;
  // This spot was white before the segment was pulled out. The matching spot on the second segment
  // stays white, so just the first one has moved.
  EXPECT_EQ(rgb_at(out, cx + f * rp * std::cos(144.0 * Degree), cy - f * rp * std::sin(144.0 * Degree)), first);
  EXPECT_EQ(rgb_at(out, cx + f * rp * std::cos(324.0 * Degree), cy - f * rp * std::sin(324.0 * Degree)), White);
}

TEST_F(KitChartKinds, SetsWithTheirOwnColoursColourTheSegments) {
  K::IPgNewPlot(K::PgPieChart, 2, 2);
  K::IPgArea(0.2, 0.2, 0.8, 0.8);
  K::IPgStyle(1, K::FillSolid, 0, 0, Black, Blue);
  K::IPgStyle(2, K::FillSolid, 0, 0, Black, Yellow);
  // Equal values from 0 degrees split the pie along the horizontal: the first segment is the upper
  // half, the second the lower.
  K::IPgPieChart({1.0, 1.0}, 0.0);
  const QImage img = pic();
  const double a[4] = {0.2, 0.2, 0.8, 0.8};
  EXPECT_EQ(rgb_at(img, px(a, 0.5), py(a, 0.7)), Blue) << "the upper half, 0 to 180 degrees";
  EXPECT_EQ(rgb_at(img, px(a, 0.5), py(a, 0.3)), Yellow);
}

TEST_F(KitChartKinds, LineAndMarkerSetsAndErrorBars) {
  const double a[4] = {0.1, 0.1, 0.9, 0.9};
  K::IPgArea(a[0], a[1], a[2], a[3]);
  K::IPgUnits(0.0, 0.0, 10.0, 20.0);
  K::IPgNewPlot(K::PgLineMarkerPlot, 1, 3);
  K::WGrTextFont(K::FontSans, 0, 0.01, 0.03);
  K::IPgStyle(1, 0, 0, 0, Blue, Red);
  K::IPgMarker(1, 5);
  K::IPgXYPairs({2.0, 5.0, 8.0}, {10.0, 10.0, 4.0});
  // The first bar, from 9.8 to 10.2, reaches 4.8 pixels each way from its point; the second, from
  // 6 to 14, is long enough to sample well away from marker and line.
  K::IPgErrorBars({2.0, 5.0, 8.0}, {9.8, 6.0, 2.0}, {10.2, 14.0, 6.0});
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage img = pic();
  auto fx = [&](double x) { return px(a, x / 10.0); };
  auto fy = [&](double y) { return py(a, y / 20.0); };
  // Sampled one pixel beside the centre and two below it, to miss both the error bar's column and
  // the line's row.
  EXPECT_EQ(rgb_at(img, fx(2.0) + 1, fy(10.0) + 2), Red) << "filled marker";
  // The first two points share the value 10, so the line between them is level and its middle is
  // easy to find.
  EXPECT_EQ(rgb_at(img, fx(3.5), fy(10.0)), Blue) << "the line between the markers";
  EXPECT_EQ(rgb_at(img, fx(5.0), fy(13.0)), Blue) << "the bar above the point";
  EXPECT_EQ(rgb_at(img, fx(5.0), fy(7.0)), Blue) << "the bar below it";
  EXPECT_EQ(rgb_at(img, fx(5.0), fy(14.0) - 3), White) << "above the bar's end";
  EXPECT_EQ(rgb_at(img, fx(5.0) + 2, fy(14.0)), Blue) << "its cap";
  EXPECT_EQ(rgb_at(img, fx(6.5), fy(12.0)), White);

  // The plot was opened for three points, so one value per list is refused.
  K::IPgErrorBars({1.0}, {1.0}, {2.0});
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "fewer values than the plot's points";
}

TEST_F(KitChartKinds, AxisSettingsPlaceTicksAndNumbers) {
  const double a[4] = {0.15, 0.15, 0.85, 0.85};
  K::IPgArea(a[0], a[1], a[2], a[3]);
  K::IPgUnits(0.0, 0.0, 10.0, 1.0);
  K::IPgNewPlot(K::PgLinePlot, 1, 0);
  K::WGrTextFont(K::FontSans, 0, 0.01, 0.03);
  K::IGrColourN(Black);
  // The positions are given out of order on purpose: the ticks and the minor ticks between them
  // must not depend on the list's order.
  K::IPgXTickPositions({7.5, 2.5, 5.0});
  // Five steps between given ticks are 0.5 apart here, which puts minor ticks at 3.0 and 4.0, the
  // places sampled below.
  K::IPgXMinorTicks(5);
  K::IPgXTickLength(2.0);
  K::IPgXNumberDistance(2.0);
  K::IPgYNumberAngle(45.0);
  // The scales come after the tick, length, distance and angle settings that are meant to shape
  // them.
  K::IPgXScale("TN");
  K::IPgYScale("N");
  const QImage img = pic();
  auto fx = [&](double x) { return px(a, x / 10.0); };
  auto fy = [&](double y) { return py(a, y); };
  std::set<std::string> xs;
  for (const auto& r : rec()) {
    if (r.kind != "text") continue;
    // The y numbers were turned by 45 degrees, so the angle alone tells which axis a number
    // belongs to.
    if (r.angle == 0.0) {
      xs.insert(r.text);
      EXPECT_NEAR(r.points[1], fy(0.0) + 3.0 * r.text_height, 0.6) << "three heights below the axis";
    } else {
      EXPECT_EQ(r.angle, 45.0) << r.text;
    }
  }
  EXPECT_EQ(xs, (std::set<std::string>{"2.5", "5.0", "7.5"}));
  // Ticks twice the standard length (3 % of the y span), minor ones half as long between given ticks only.
  EXPECT_EQ(rgb_at(img, fx(5.0), fy(0.025)), Black);
  // The y span is 420 pixels, so a tick of 3 % is 12.6 pixels long and a minor one 6.3. The
  // samples at 0.025 and 0.04, and at 0.01 and 0.02, lie on either side of those ends.
  EXPECT_EQ(rgb_at(img, fx(5.0), fy(0.04)), White);
  EXPECT_EQ(rgb_at(img, fx(3.0), fy(0.01)), Black) << "minor tick";
  EXPECT_EQ(rgb_at(img, fx(3.0), fy(0.02)), White) << "minor ticks are shorter";
  EXPECT_EQ(rgb_at(img, fx(1.0), fy(0.01)), White) << "no minor ticks before the first tick";
  EXPECT_EQ(rgb_at(img, fx(4.0), fy(0.025)), White) << "no nice-number ticks when values are given";
}

TEST_F(KitChartKinds, YTitleCodesPlaceAndTurnTheTitle) {
  K::IPgArea(0.2, 0.2, 0.8, 0.8);
  K::IPgUnits(0.0, 0.0, 1.0, 1.0);
  K::WGrTextFont(K::FontSans, 0, 0.01, 0.03);
  K::IPgYLabel("top", "TV");
  K::IPgYLabel("down", "CR");
  K::IPgYLabel("bottom", "B9");
  const double a[4] = {0.2, 0.2, 0.8, 0.8};
  ASSERT_TRUE(text("top") && text("down") && text("bottom"));
  EXPECT_EQ(text("top")->angle, 90.0);
  EXPECT_EQ(text("top")->justify, 'R');
  // The title reads upwards and is right justified, so its last letter ends level with the top of
  // the axis.
  EXPECT_NEAR(text("top")->points[1], py(a, 1.0), 0.5);
  EXPECT_EQ(text("down")->angle, -90.0);
  EXPECT_NEAR(text("down")->points[1], py(a, 0.5), 0.5);
  EXPECT_EQ(text("bottom")->justify, 'L');
  EXPECT_NEAR(text("bottom")->points[1], py(a, 0.0), 0.5);
  // Read either way, the title lies in the same strip left of the axis.
  const QImage img = pic();
  // Both start at the wrong extreme, so the first dark pixel found replaces them.
  int left = W, right = 0;
  // Covers the middle of the axis, rows 228 to 371, and the columns left of it.
  for (int y = static_cast<int>(py(a, 0.7)); y < static_cast<int>(py(a, 0.3)); ++y) {
    for (int x = 0; x < static_cast<int>(px(a, 0.0)); ++x) {
      if (QColor(img.pixel(x, y)).lightness() < 100) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  // The text height is 18 pixels and the axis stands at column 160, so the dark pixels must lie
  // between columns 59 and 81.
  const double ch = 0.03 * (H - 1);
  EXPECT_LT(right, px(a, 0.0) - 4.5 * ch + 2.0);
  EXPECT_GT(left, px(a, 0.0) - 5.5 * ch - 2.0);
}

TEST_F(KitChartKinds, BadChartCallsAreRefused) {
  K::IPgNewPlot(K::PgPolarPlot, 1, 1);
  K::IPgPolarUnits(0.0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::IPgArea(0.1, 0.1, 0.9, 0.9);
  K::IPgStyle(1, 0, 0, 0, Red, Red);
  K::IPgMarker(1, 5);
  K::IPgXYPairs({0.0}, {0.5});
  // The refused call must not stand in the way of the calls after it.
  ASSERT_FALSE(K::Err_Kit);
  const double a[4] = {0.1, 0.1, 0.9, 0.9};
  const double rp = std::min(px(a, 1.0) - px(a, 0.0), py(a, 0.0) - py(a, 1.0)) / 2.0;
  // With radius 1 the value 0.5 falls half of rp, or 120 pixels, right of the centre. The refused
  // 0.0 has therefore left the earlier scale in force.
  EXPECT_EQ(rgb_at(pic(), px(a, 0.5) + 0.5 * rp, py(a, 0.5)), Red) << "radius 1 used";
  K::IPgPolarGrid(3);
  EXPECT_EQ(K::WInfoError(), K::ErrUnknownName);

  // Counted after the marker is drawn, so anything that a refused pie or key call adds shows up as
  // a difference.
  const size_t before = rec().size();
  K::IPgNewPlot(K::PgPieChart, 1, 2);
  K::IPgPieChart({1.0, -1.0});
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "a negative segment";
  K::IPgPieChart({0.0, 0.0});
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "nothing to share out";
  K::IPgPieChart({1.0});
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "fewer values than segments";
  // Both sums and signs were refused above, so there are no segments for this key to list.
  K::IPgKey({"a", "b"}, "P");
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "no pie drawn";
  EXPECT_EQ(rec().size(), before) << "nothing drawn by refused calls";
  K::IPgNewPlot(K::PgHistogram, 2, 3);
  // Two sets of three points need six values.
  K::IPgHistogram({1.0, 2.0, 3.0});
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange) << "one set's values for two";
  // The right edge at 0.8 lies left of the left edge at 0.9.
  K::IPgKeyArea(0.9, 0.5, 0.8, 0.6);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  // The plot has two sets, so there is no third one to show in the key.
  K::IPgKeyEntry(3, 0.5, 0.5, "none");
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
}

}  // namespace
