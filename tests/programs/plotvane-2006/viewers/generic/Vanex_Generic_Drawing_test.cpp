// The generic graphs drawn into a window: the ranges each kind takes from the store, the curves, error bars and key
// at the places the presentation units give them, the styles of the "Graph 2D" preferences, and the pie's segments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "programs/plotvane-2006/viewers/generic/vanex_generic_test_support.hpp"

namespace {

using namespace vanex_generic_test;
namespace VP = vanex_preferences;
using Prims = std::vector<K::test::Primitive_Record>;

constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

class GenericDrawing : public ::testing::Test {
 protected:
  Scratch s;
  double W = 0, H = 0;
  void SetUp() override {
    fresh();
    K::WindowOpen("generic drawing", 1000, 600);
    K::IGrSelect(K::TargetWindow, 0);
    K::IGrArea(0.0, 0.0, 1.0, 1.0);
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    W = K::WInfoGrTarget(1);
    H = K::WInfoGrTarget(2);
    // Twelve styles of distinct colours, so that a curve's style is known by its colour.
    for (int k = 1; k <= 12; ++k) {
      auto& st = Vanex_Test_Access::values<VP::Preferences_Record>().profile_styles(k);
      st.line_colour = Rgb(10 * k, 255 - 10 * k, 7 * k);
      st.marker_colour = st.line_colour;
      st.line_pitch = 1;
    }
  }
  void load(const std::string& text) {
    int status = -1;
    G::Read_Generic_Data_File(s.put("g.gdf", text), status);
    ASSERT_EQ(status, 0) << last_box_text();
  }
  // The pixel of a point of the presentation units over the plot frame 0.15 .. 0.85.
  void pixel(double x, double y, double& px, double& py) const {
    double x1, y1, x2, y2;
    K::IPgGetUnits(x1, y1, x2, y2);
    px = (0.15 + 0.7 * (x - x1) / (x2 - x1)) * W;
    py = (1.0 - (0.15 + 0.7 * (y - y1) / (y2 - y1))) * H;
  }
  static Prims of(const std::string& kind, int colour) {
    Prims out;
    for (const auto& p : K::test::primitives(K::TargetWindow, 0))
      if (p.kind == kind && p.colour == colour) out.push_back(p);
    return out;
  }
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& p : K::test::primitives(K::TargetWindow, 0))
      if (p.kind == "text") out.push_back(p.text);
    return out;
  }
  static bool has_text(const std::string& t) {
    for (const auto& x : texts())
      if (x == t) return true;
    return false;
  }
};

const int Style1 = Rgb(10, 245, 7), Style2 = Rgb(20, 235, 14);

TEST_F(GenericDrawing, LineGraphRangeCoversTheRealPointsAndTheCurvesStandThere) {
  ASSERT_NO_FATAL_FAILURE(load("N_PLOTS 2\n{/ a\nN_POINTS 3\n1 5\n2 7\n3 6\n/}\n{/ b\nN_POINTS 5\n0.5 2\n1.5 12\n"
                               "2.5 4\n3.5 8\n4.5 3\n/}\n"));
  G::Plot_Generic_Lines();
  double x1, y1, x2, y2;
  K::IPgGetUnits(x1, y1, x2, y2);
  // The zero entries beyond the shorter curve take no part.
  EXPECT_DOUBLE_EQ(x1, 0.5);
  EXPECT_DOUBLE_EQ(x2, 4.5);
  EXPECT_DOUBLE_EQ(y1, 2.0);
  EXPECT_DOUBLE_EQ(y2, 12.0);
  const Prims a = of("polyline", Style1), b = of("polyline", Style2);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  ASSERT_EQ(a[0].points.size(), 6u);
  ASSERT_EQ(b[0].points.size(), 10u);
  const double ax[] = {1, 2, 3}, ay[] = {5, 7, 6};
  for (int i = 0; i < 3; ++i) {
    double px, py;
    pixel(ax[i], ay[i], px, py);
    EXPECT_NEAR(a[0].points[2 * i], px, 1.5) << i;
    EXPECT_NEAR(a[0].points[2 * i + 1], py, 1.5) << i;
  }
  double px, py;
  pixel(4.5, 3, px, py);
  EXPECT_NEAR(b[0].points[8], 0.85 * W, 1.5);
  EXPECT_NEAR(b[0].points[9], py, 1.5);
  // The picture shows the second curve's colour at its peak point.
  const QImage img = K::test::picture(K::TargetWindow, 0);
  pixel(1.5, 12, px, py);
  EXPECT_EQ(img.pixelColor(static_cast<int>(px), static_cast<int>(py)).rgb() & 0xffffff, QColor(20, 235, 14).rgb() & 0xffffff);
  // No curve asks for the key: none is drawn.
  EXPECT_FALSE(has_text("a"));
  EXPECT_FALSE(has_text("b"));
}

TEST_F(GenericDrawing, ErrorBarsHaveTheFullLengthAndWidenTheRange) {
  ASSERT_NO_FATAL_FAILURE(load("N_PLOTS 1\n{/ a\nN_POINTS 2\nerrbar\n1 10 0.4\n2 12 0.2\n/}\n"));
  G::Plot_Generic_Lines();
  double x1, y1, x2, y2;
  K::IPgGetUnits(x1, y1, x2, y2);
  EXPECT_NEAR(y1, 9.6, 1e-6);
  EXPECT_NEAR(y2, 12.4, 1e-6);
  double px, lo, hi, dummy;
  pixel(1, 9.8, px, lo);
  pixel(1, 10.2, dummy, hi);
  bool found = false;
  for (const auto& p : K::test::primitives(K::TargetWindow, 0)) {
    if (p.colour != Style1 || (p.kind != "line" && p.kind != "polyline") || p.points.size() != 4) continue;
    if (std::abs(p.points[0] - px) < 1.5 && std::abs(p.points[2] - px) < 1.5 &&
        std::abs(std::min(p.points[1], p.points[3]) - hi) < 1.5 && std::abs(std::max(p.points[1], p.points[3]) - lo) < 1.5)
      found = true;
  }
  EXPECT_TRUE(found) << "no bar from 9.8 to 10.2 at x = 1";
}

TEST_F(GenericDrawing, CurveThirteenTakesTheFirstStyleAndAKeyNamesEveryCurve) {
  std::string t = "N_PLOTS 13\nPLOT_TYPE scatter\n";
  for (int c = 1; c <= 13; ++c)
    t += "{/ c" + std::to_string(c) + "\nN_POINTS 2\n" + (c == 5 ? "legend\n" : "") + "1 " + std::to_string(c) +
         "\n2 " + std::to_string(c + 1) + "\n/}\n";
  ASSERT_NO_FATAL_FAILURE(load(t));
  EXPECT_EQ(G::Generic_Graph_Store().plot_kind.trimmed(), "scatt");
  G::Plot_Generic_Lines();
  // A scatter graph whose curves carry no "scatter" option draws lines; curves 1 and 13 in style 1.
  const Prims first = of("polyline", Style1);
  ASSERT_EQ(first.size(), 2u);
  double px, py;
  pixel(1, 13, px, py);
  EXPECT_NEAR(first[1].points[1], py, 1.5);
  // One curve asks for the key: all thirteen are named.
  for (int c = 1; c <= 13; ++c) EXPECT_TRUE(has_text("c" + std::to_string(c))) << c;
}

TEST_F(GenericDrawing, HistogramRangesTakeTheWholeArrays) {
  ASSERT_NO_FATAL_FAILURE(load("N_PLOTS 2\nPLOT_TYPE histogram\n{/ a\nN_POINTS 3\n1 5\n2 7\n3 6\n/}\n{/ b\n"
                               "N_POINTS 5\n1.5 2\n2 3\n2.5 4\n3 8\n3.5 3\n/}\n"));
  G::Redraw_Generic_Graph();
  double x1, y1, x2, y2;
  K::IPgGetUnits(x1, y1, x2, y2);
  // Points 4 and 5 of the first curve are zeros: the x range starts at 0, the bars rise from 0.
  EXPECT_DOUBLE_EQ(x1, 0.0);
  EXPECT_DOUBLE_EQ(x2, 3.5);
  EXPECT_DOUBLE_EQ(y1, 0.0);
  EXPECT_DOUBLE_EQ(y2, 8.0);
  EXPECT_FALSE(of("rectangle", Style1).empty());
  ASSERT_NO_FATAL_FAILURE(load("N_PLOTS 1\nPLOT_TYPE histogram\n{/ a\nN_POINTS 3\n1 5\n2 -4\n3 6\n/}\n"));
  G::Redraw_Generic_Graph();
  K::IPgGetUnits(x1, y1, x2, y2);
  EXPECT_DOUBLE_EQ(y1, -4.0);
}

TEST_F(GenericDrawing, PolarPointsStandAtTheirAngleAndRadius) {
  ASSERT_NO_FATAL_FAILURE(load("N_PLOTS 2\nPLOT_TYPE polar\n{/ a\nN_POINTS 1\n2 90\n/}\n{/ b\nN_POINTS 2\n4 0\n"
                               "3 180\n/}\n"));
  G::Redraw_Generic_Graph();
  // The circle of radius 4 (the largest radius) fills the smaller side of the area 0.1 .. 0.8.
  const double cx = 0.45 * W, cy = (1.0 - 0.45) * H, R = std::min(0.7 * W, 0.7 * H) / 2.0;
  auto near_marker = [&](int colour, double x, double y) {
    for (const auto& p : K::test::primitives(K::TargetWindow, 0))
      if (p.colour == colour && p.kind == "ellipse" && std::abs(p.points[0] - x) < 2 && std::abs(p.points[1] - y) < 2)
        return true;
    return false;
  };
  EXPECT_TRUE(near_marker(Style1, cx, cy - 0.5 * R));
  EXPECT_TRUE(near_marker(Style2, cx + R, cy));
  EXPECT_TRUE(near_marker(Style2, cx - 0.75 * R, cy));
  // Only the first curve's one point: its zero entry is not drawn at the centre.
  EXPECT_FALSE(near_marker(Style1, cx, cy));
  // The radial axis runs along the smallest angle of the whole arrays. Curves of one length, the smallest angle 45
  // degrees (between the grid's spokes, every 30): the axis stands there; a shorter curve's zero entry makes it 0.
  auto axis_at_45 = [&] {
    const double a = M_PI / 4.0;
    for (const auto& p : K::test::primitives(K::TargetWindow, 0))
      if ((p.kind == "line" || p.kind == "polyline") && p.points.size() == 4 &&
          std::abs(p.points[2] - (cx + R * std::cos(a))) < 2 && std::abs(p.points[3] - (cy - R * std::sin(a))) < 2)
        return true;
    return false;
  };
  ASSERT_NO_FATAL_FAILURE(load("N_PLOTS 2\nPLOT_TYPE polar\n{/ a\nN_POINTS 2\n1 90\n4 60\n/}\n{/ b\nN_POINTS 2\n"
                               "4 45\n3 180\n/}\n"));
  G::Redraw_Generic_Graph();
  EXPECT_TRUE(axis_at_45());
  ASSERT_NO_FATAL_FAILURE(load("N_PLOTS 2\nPLOT_TYPE polar\n{/ a\nN_POINTS 1\n4 90\n/}\n{/ b\nN_POINTS 2\n"
                               "4 45\n3 180\n/}\n"));
  G::Redraw_Generic_Graph();
  EXPECT_FALSE(axis_at_45());
}

TEST_F(GenericDrawing, PieSegmentsOfThirtyAndSeventyFromNinetyDegrees) {
  int status = -1;
  G::Read_Generic_Data_File(fixture("pie_30_70.gdf"), status);
  ASSERT_EQ(status, 0);
  G::Redraw_Generic_Graph();
  const QImage img = K::test::picture(K::TargetWindow, 0);
  const double cx = 0.5 * W, cy = 0.5 * H, r = 0.3 * std::min(0.6 * W, 0.6 * H) ;
  auto at = [&](double degrees) {
    const double a = degrees * M_PI / 180.0;
    return img.pixelColor(static_cast<int>(cx + r * std::cos(a)), static_cast<int>(cy - r * std::sin(a))).rgb();
  };
  const auto first = at(90 + 54), second = at(90 + 108 + 126);
  EXPECT_NE(first, second);
  EXPECT_NE(first & 0xffffff, 0xffffffu);
  EXPECT_NE(second & 0xffffff, 0xffffffu);
  // 30 % is 108 degrees: the first segment runs from 90 to 198.
  EXPECT_EQ(at(93), first);
  EXPECT_EQ(at(195), first);
  EXPECT_EQ(at(201), second);
  EXPECT_EQ(at(87), second);
  EXPECT_TRUE(has_text("first"));
  EXPECT_TRUE(has_text("second"));
}

TEST_F(GenericDrawing, PieThatTheKitRefusesAndKindsThatDrawNothing) {
  ASSERT_NO_FATAL_FAILURE(load("N_PLOTS 1\nPLOT_TYPE piechart\n{/ a\nN_POINTS 2\n1 -30 x\n2 70 y\n/}\n"));
  G::Redraw_Generic_Graph();
  EXPECT_TRUE(has_text(G::Msg_Pie_Values));
  ASSERT_NO_FATAL_FAILURE(load("N_PLOTS 1\nPLOT_TYPE piechart\n{/ a\nN_POINTS 2\n1 0 x\n2 0 y\n/}\n"));
  G::Redraw_Generic_Graph();
  EXPECT_TRUE(has_text(G::Msg_Pie_Values));
  ASSERT_NO_FATAL_FAILURE(load("N_PLOTS 1\nPLOT_TYPE pie\n{/ a\nN_POINTS 2\n1 30\n2 70\n/}\n"));
  K::IGrAreaClear();
  const size_t before = K::test::primitives(K::TargetWindow, 0).size();
  G::Redraw_Generic_Graph();
  EXPECT_EQ(K::test::primitives(K::TargetWindow, 0).size(), before);
  // An empty store draws a frame without failing.
  G::Empty_Generic_Store();
  G::Plot_Generic_Lines();
  G::Plot_Generic_Histogram();
  G::Plot_Generic_Polar();
  G::Plot_Generic_Pie();
}

}  // namespace
