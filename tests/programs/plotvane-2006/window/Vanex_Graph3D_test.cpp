// The 3-D views read back from Plot_Bitmap: the stacked lines cut to the shortest profile in their rows' colours, the
// view angles brought into their ranges, the redraw with the data limits, and the surface's colours, walls and labels.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_preferences.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_graphics.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
namespace VP = vanex_preferences;

int add_profile(int n, float x0, float x1) {
  ++Vanex_Test_Access::store().nperfiles;
  const int k = P::Store().nperfiles;
  auto& pat = Vanex_Test_Access::pattern(k);
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(Vanex_Test_Access::info(k));
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, n);
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = x0 + (x1 - x0) * static_cast<float>(i - 1) / static_cast<float>(n - 1);
    pat.y(i) = 100.0f + 50.0f * static_cast<float>(k) + 10.0f * std::sin(0.05f * static_cast<float>(i));
  }
  pat.xmin = x0;
  pat.xmax = x1;
  pat.ymin = 40.0f + 50.0f * static_cast<float>(k);
  pat.ymax = 160.0f + 50.0f * static_cast<float>(k);
  Vanex_Test_Access::info(k).kind = "DATA";
  return k;
}

class Graph3D : public ::testing::Test {
 protected:
  VP::Plot_Preferences saved = VP::Preferences();
  void SetUp() override {
    open_main_window();
    for (int r = 1; r <= 12; ++r)
      Vanex_Test_Access::values<VP::Preferences_Record>().profile_styles(r).line_colour = 1000 + r;
  }
  void TearDown() override {
    P::Clear_All_Profiles();
    Vanex_Test_Access::values<VP::Preferences_Record>() = saved;
  }
  const std::vector<K::test::Primitive_Record>& prims() const {
    return K::test::primitives(K::TargetBitmap, W::State().Main_Window_Bitmap);
  }
  QImage picture() const {
    return K::test::picture(K::TargetBitmap, W::State().Main_Window_Bitmap).convertToFormat(QImage::Format_RGB32);
  }
  // The pixel of a point of the 3-D box as the kit projects it in the view drawn last.
  QPoint pixel(double x, double y, double z) const {
    double gx = 0, gy = 0;
    K::IGrSelect(K::TargetBitmap, W::State().Main_Window_Bitmap);
    K::IPgUnits3DToGrUnits(x, y, z, gx, gy);
    const QImage img = picture();
    return QPoint(static_cast<int>(std::lround((img.width() - 1) * gx / 1200.0)),
                  static_cast<int>(std::lround((img.height() - 1) * (1.0 - gy / 800.0))));
  }
};

TEST_F(Graph3D, LinesCutToTheShortestProfileInTheirRowsColours) {
  add_profile(1000, 10, 50);
  add_profile(800, 10, 42);
  add_profile(1200, 10, 58);
  K::WInfoError();
  G::Draw_Graph3D(P::Loaded(), 3, 10, 58, 0, 300, 30, 20);
  EXPECT_EQ(K::WInfoError(), 0);
  std::map<int, int> segments;
  for (const auto& p : prims()) {
    if (p.kind == "line" && p.colour >= 1001 && p.colour <= 1012) ++segments[p.colour];
  }
  // The kit records a set's line segment by segment: 799 segments join 800 points.
  EXPECT_EQ(segments, (std::map<int, int>{{1001, 799}, {1002, 799}, {1003, 799}}));
  bool labels[3] = {false, false, false};
  for (const auto& p : prims()) {
    labels[0] = labels[0] || p.text == "Patterns";
    labels[1] = labels[1] || p.text == "Intensity (arb. units)";
    labels[2] = labels[2] || p.text == VP::Preferences().plot3d_title.trimmed();
  }
  EXPECT_TRUE(labels[0] && labels[1] && labels[2]);
}

// The kit brings the rotation into 0-360 (360 or more in size counts as 0) and the elevation into 0-45.
TEST_F(Graph3D, ViewAnglesBroughtIntoTheirRanges) {
  add_profile(100, 10, 50);
  add_profile(100, 10, 50);
  struct Pair {
    float r1, e1, r2, e2;
  };
  for (const Pair& c : {Pair{-30, 20, 330, 20}, Pair{370, 20, 0, 20}, Pair{40, 60, 40, 45}}) {
    SCOPED_TRACE(c.r1);
    G::Draw_Graph3D(P::Loaded(), 2, 10, 50, 0, 300, c.r1, c.e1);
    const QPoint a = pixel(1, 50, 300);
    const QImage first = picture();
    EXPECT_EQ(pixel(1, 50, 300), a);
    EXPECT_EQ(picture(), first);
  }
  G::Draw_Graph3D(P::Loaded(), 2, 10, 50, 0, 300, 0, 0);
  const QPoint flat = pixel(1, 50, 300);
  G::Draw_Graph3D(P::Loaded(), 2, 10, 50, 0, 300, 90, 0);
  EXPECT_NE(pixel(1, 50, 300), flat) << "the angles do turn the box";
}

// The pixel of (depth, x, intensity) by the projection the kit's header states: box coordinates X, Y in -L/2 .. L/2
// and Z in 0 .. L (L the box fractions 0.6, 0.6, 0.8 of the line view), u = X cos r - Y sin r, v = Z cos e +
// (X sin r + Y cos r) sin e, the box's corners fitted into the plot frame with one scale across and up.
QPointF projected(double d, double x, double z, const double (&lo)[3], const double (&hi)[3], double r, double e,
                  int w, int h) {
  const double pi = std::acos(-1.0), L[3] = {0.6, 0.6, 0.8};
  const double cr = std::cos(r * pi / 180), sr = std::sin(r * pi / 180), ce = std::cos(e * pi / 180),
               se = std::sin(e * pi / 180);
  const auto u = [&](double X, double Y) { return X * cr - Y * sr; };
  const auto v = [&](double X, double Y, double Z) { return Z * ce + (X * sr + Y * cr) * se; };
  double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
  for (int k = 0; k < 8; ++k) {
    const double X = (k & 1 ? 0.5 : -0.5) * L[0], Y = (k & 2 ? 0.5 : -0.5) * L[1], Z = (k & 4 ? 1.0 : 0.0) * L[2];
    umin = std::min(umin, u(X, Y));
    umax = std::max(umax, u(X, Y));
    vmin = std::min(vmin, v(X, Y, Z));
    vmax = std::max(vmax, v(X, Y, Z));
  }
  const double X = ((d - lo[0]) / (hi[0] - lo[0]) - 0.5) * L[0], Y = ((x - lo[1]) / (hi[1] - lo[1]) - 0.5) * L[1],
               Z = (z - lo[2]) / (hi[2] - lo[2]) * L[2];
  // The plot frame 0.15 - 0.85 of the picture, in pixels, the last pixel at 1.
  const double px1 = 0.15 * (w - 1), px2 = 0.85 * (w - 1), py1 = 0.15 * (h - 1), py2 = 0.85 * (h - 1);
  const double scale = std::min((px2 - px1) / (umax - umin), (py2 - py1) / (vmax - vmin));
  const double gx = (px1 + px2) / 2 + (u(X, Y) - (umin + umax) / 2) * scale;
  const double gy = (py1 + py2) / 2 + (v(X, Y, Z) - (vmin + vmax) / 2) * scale;
  return {gx, (h - 1) - gy};
}

// The first point of profile 1 stands where the header's projection puts it, the angles brought into their ranges.
TEST_F(Graph3D, FirstPointWhereTheProjectionPutsIt) {
  add_profile(100, 10, 50);
  add_profile(100, 10, 50);
  const auto& pat = P::Pattern(1);
  const double lo[3] = {0, 10, 0}, hi[3] = {1, 50, 300};
  struct Row {
    float r, e;
    double as_r, as_e;
  };
  for (const Row& c : {Row{-30, 20, 330, 20}, Row{370, 20, 0, 20}, Row{40, 60, 40, 45}}) {
    SCOPED_TRACE(c.r);
    G::Draw_Graph3D(P::Loaded(), 2, 10, 50, 0, 300, c.r, c.e);
    const QImage img = picture();
    const K::test::Primitive_Record* first = nullptr;
    for (const auto& p : prims())
      if (p.kind == "line" && p.colour == 1001 && !first) first = &p;
    ASSERT_NE(first, nullptr);
    const QPointF want = projected(0, static_cast<double>(pat.x(1)), static_cast<double>(pat.y(1)), lo, hi, c.as_r,
                                   c.as_e, img.width(), img.height());
    EXPECT_NEAR(first->points[0], want.x(), 0.5);
    EXPECT_NEAR(first->points[1], want.y(), 0.5);
  }
}

// The redraw in "graph3d" spans the data, whatever the zoom of the 2-D view.
TEST_F(Graph3D, RedrawTakesTheDataLimits) {
  add_profile(200, 10, 50);
  add_profile(200, 10, 50);
  WC::Plot_ReMake();
  Vanex_Test_Access::shared().Plot_Xmin = 20.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 30.0f;
  G::Draw_Graph3D(P::Loaded(), P::Store().nperfiles, W::State().Plot_Xmin, W::State().Plot_Xmax, G::State().Ymin_Data,
                  G::State().Ymax_Data, 30, 20);
  const QImage zoomed = picture();
  G::Draw_Graph3D(P::Loaded(), P::Store().nperfiles, G::State().Xmin_Data, G::State().Xmax_Data, G::State().Ymin_Data,
                  G::State().Ymax_Data, 30, 20);
  const QImage whole = picture();
  EXPECT_NE(zoomed, whole);
  Vanex_Test_Access::shared().Plot_Mode = "graph3d";
  Vanex_Test_Access::values<G::Graphics_Record>().View_Rotation = 30;
  Vanex_Test_Access::values<G::Graphics_Record>().View_Elevation = 20;
  WC::Plot_Current_Mode();
  EXPECT_EQ(picture(), whole);
  EXPECT_FLOAT_EQ(W::State().Plot_Xmin, 20.0f);
}

class Surface3D : public Graph3D {
 protected:
  static constexpr int NX = 30, NY = 8;
  void SetUp() override {
    Graph3D::SetUp();
    // A low plateau at the left end, a high one at the right, a slope between.
    vanex_window_test::set_grid(
        NX, NY, [](int i) { return static_cast<float>(i); }, [](int j) { return 10.0f * static_cast<float>(j); },
        [](int i, int) { return static_cast<float>(std::clamp(i, 6, 25)); }, "Temperature");
    Vanex_Test_Access::values<VP::Preferences_Record>().surface_min_z = 200 * 65536;      // dark blue
    Vanex_Test_Access::values<VP::Preferences_Record>().surface_max_z = 255 + 256 * 255;  // yellow
    Vanex_Test_Access::values<VP::Preferences_Record>().surface_lattice = 128 * 256;      // green
  }
  QColor at(double x, double y, double z) const {
    const QPoint p = pixel(x, y, z);
    return picture().pixelColor(p);
  }
};

TEST_F(Surface3D, GraduatedColoursRunFromTheLowestToTheHighestNode) {
  Vanex_Test_Access::values<VP::Preferences_Record>().surface_type = 3;
  K::WInfoError();
  G::Draw_Surface3D(30, 30);
  EXPECT_EQ(K::WInfoError(), 0);
  // Cell centres on the plateaus: away from the lattice lines through the nodes.
  EXPECT_EQ(at(2.5, 45, 6).rgb() & 0xffffff, QColor(0, 0, 200).rgb() & 0xffffff);
  EXPECT_EQ(at(28.5, 45, 25).rgb() & 0xffffff, QColor(255, 255, 0).rgb() & 0xffffff);
  std::set<int> walls;
  for (const auto& p : prims())
    if (p.kind == "polygon") walls.insert(p.colour);
  for (const int grey : {128, 160, 192}) EXPECT_EQ(walls.count(grey * (1 + 256 + 65536)), 1u) << grey;
  bool label = false;
  for (const auto& p : prims()) label = label || (p.kind == "text" && p.text == "Temperature");
  EXPECT_TRUE(label);
}

TEST_F(Surface3D, UniformColourOnTheUpperSide) {
  Vanex_Test_Access::values<VP::Preferences_Record>().surface_type = 2;
  G::Draw_Surface3D(30, 30);
  for (const double x : {2.5, 10.5, 20.5, 28.5}) {
    SCOPED_TRACE(x);
    const double z = std::clamp(x, 6.0, 25.0);
    EXPECT_EQ(at(x, 45, z).rgb() & 0xffffff, QColor(0, 0, 200).rgb() & 0xffffff);
  }
}

TEST_F(Surface3D, RedrawByModeAndAFlatGrid) {
  Vanex_Test_Access::values<VP::Preferences_Record>().surface_type = 1;
  Vanex_Test_Access::shared().Plot_Mode = "graph3dsurf";
  Vanex_Test_Access::values<G::Graphics_Record>().View_Rotation = 30;
  Vanex_Test_Access::values<G::Graphics_Record>().View_Elevation = 30;
  vanex_plot_pending::Clear_Calls();
  WC::Plot_Current_Mode();
  EXPECT_EQ(vanex_plot_pending::Calls("Draw_Surface3D"), 1);
  for (int j = 1; j <= NY; ++j)
    for (int i = 1; i <= NX; ++i) Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z(i, j) = 3.0f;
  K::WInfoError();
  WC::Plot_Current_Mode();
  EXPECT_EQ(K::WInfoError(), 0);
  // A node without a number is missing: the six facets that touch it are left out, the rest is drawn.
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z(4, 4) = std::numeric_limits<float>::quiet_NaN();
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z(5, 4) = 9.0f;
  WC::Plot_Current_Mode();
  EXPECT_EQ(K::WInfoError(), 0);
  int facets = 0;
  for (const auto& p : prims()) facets += p.kind == "polygon";
  EXPECT_GT(facets, (NX - 1) * (NY - 1));
}

TEST_F(Surface3D, ANodeWithoutANumberLeavesAHole) {
  Vanex_Test_Access::values<VP::Preferences_Record>().surface_type = 2;
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z(28, 4) = std::numeric_limits<float>::quiet_NaN();
  K::WInfoError();
  G::Draw_Surface3D(30, 30);
  EXPECT_EQ(K::WInfoError(), 0);
  // Through the hole in the high plateau the floor or a back wall shows; two cells away the upper side does.
  const QRgb seen = at(28, 40, 25).rgb() & 0xffffff;
  EXPECT_TRUE(seen == (QColor(128, 128, 128).rgb() & 0xffffff) || seen == (QColor(160, 160, 160).rgb() & 0xffffff) ||
              seen == (QColor(192, 192, 192).rgb() & 0xffffff))
      << std::hex << seen;
  EXPECT_EQ(at(25.5, 65, 25).rgb() & 0xffffff, QColor(0, 0, 200).rgb() & 0xffffff);
}

}  // namespace
