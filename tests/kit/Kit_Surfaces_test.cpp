// 3-D plots: the projection of the box, a dome's apex at its computed pixel, hidden parts covered by the surface in
// front, bands and contour lines on the surface, a missing node's hole, the walls, stacked lines hiding what lies
// behind them.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "demos/surface_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;
using namespace kit_demo;

namespace {

constexpr int W = 601, H = 501;
constexpr int White = 0xFFFFFF;

int rgb_at(const QImage& img, double x, double y) {
  const QColor c(img.pixel(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))));
  return c.red() + 256 * c.green() + 65536 * c.blue();
}

// The projection written out: box coordinates X, Y in -0.5..0.5 and Z in 0..1, fitted into the area 0.1..0.9.
struct Projection {
  double r, e;
  double u(double X, double Y) const { return X * std::cos(r) - Y * std::sin(r); }
  double v(double X, double Y, double Z) const {
    return Z * std::cos(e) + (X * std::sin(r) + Y * std::cos(r)) * std::sin(e);
  }
  void pixel(double X, double Y, double Z, double& px, double& py) const {
    double umin = 1e9, umax = -1e9, vmin = 1e9, vmax = -1e9;
    for (int k = 0; k < 8; ++k) {
      const double cx = k & 1 ? 0.5 : -0.5, cy = k & 2 ? 0.5 : -0.5, cz = k & 4 ? 1.0 : 0.0;
      umin = std::min(umin, u(cx, cy));
      umax = std::max(umax, u(cx, cy));
      vmin = std::min(vmin, v(cx, cy, cz));
      vmax = std::max(vmax, v(cx, cy, cz));
    }
    const double s = std::min(0.8 * (W - 1) / (umax - umin), 0.8 * (H - 1) / (vmax - vmin));
    px = 0.5 * (W - 1) + (u(X, Y) - (umin + umax) / 2) * s;
    py = 0.5 * (H - 1) - (v(X, Y, Z) - (vmin + vmax) / 2) * s;
  }
};
constexpr double Degree = std::numbers::pi / 180.0;

class KitSurfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    K::WBitmapCreate(bmp, W, H);
    K::IGrSelect(K::TargetBitmap, bmp);
  }
  QImage pic() const { return T::picture(K::TargetBitmap, bmp); }
  int bmp = 0;
};

TEST_F(KitSurfaces, TheDomesApexProjectsToItsComputedPixel) {
  draw_dome(false);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage img = pic();
  const Projection p{30.0 * Degree, 20.0 * Degree};
  double ax, ay;
  p.pixel(0.0, 0.0, 1.0, ax, ay);
  double gx, gy;
  K::IPgUnits3DToGrUnits(0.0, 0.0, 1.0, gx, gy);
  EXPECT_NEAR(gx * (W - 1), ax, 1e-6);
  EXPECT_NEAR((1.0 - gy) * (H - 1), ay, 1e-6);
  EXPECT_EQ(rgb_at(img, ax, ay), Top);
  // The middle of the front edge (z = 0 there) with the surface rising behind it.
  double fx, fy;
  p.pixel(0.0, -0.5, 0.5, fx, fy);
  EXPECT_EQ(rgb_at(img, fx + 3, fy - 3), Top);
  EXPECT_EQ(rgb_at(img, fx + 3, fy + 3), White) << "in front of the edge";
}

TEST_F(KitSurfaces, AFoldInFrontHidesWhatLiesBehindIt) {
  const Projection front{0.0, 20.0 * Degree};
  double x, y;
  // Probes half a cell off the grid lines, which the mesh draws.
  front.pixel(0.0125, 0.2, 0.0, x, y);  // the floor at y = 0.7 behind the ridge
  draw_ridge(0.0);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  EXPECT_EQ(rgb_at(pic(), x, y), Under) << "the ridge's far slope, seen from behind, covers the floor";
  double tx, ty;
  front.pixel(0.0125, -0.3125, 1.0, tx, ty);
  EXPECT_EQ(rgb_at(pic(), tx, ty), Top) << "the ridge's top";
  // Turned round, the ridge stands at the back and the floor shows.
  const Projection back{180.0 * Degree, 20.0 * Degree};
  back.pixel(0.0125, 0.2, 0.0, x, y);  // the same floor point, now in front
  draw_ridge(180.0);
  EXPECT_EQ(rgb_at(pic(), x, y), Top);
}

TEST_F(KitSurfaces, BandsAndContourLinesLieOnTheSurface) {
  draw_dome(true);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage img = pic();
  const Projection p{30.0 * Degree, 20.0 * Degree};
  // Along the slope that faces the viewer: direction (-sin r, -cos r) from the top.
  const double dx = -std::sin(30.0 * Degree), dy = -std::cos(30.0 * Degree);
  auto at = [&](double rho, double& px, double& py) {
    const double gx = rho * dx, gy = rho * dy, z = 1.0 - rho * rho;
    p.pixel(gx / 2.0, gy / 2.0, (z + 1.0) / 2.0, px, py);
  };
  double px, py;
  at(0.3, px, py);
  EXPECT_EQ(rgb_at(img, px, py), 0x00FF00) << "above 0.5";
  p.pixel(0.0, 0.0, 1.0, px, py);
  EXPECT_EQ(rgb_at(img, px, py), 0xFF00FF) << "the apex, in the cap above 0.99";
  at(0.85, px, py);
  EXPECT_EQ(rgb_at(img, px, py), 0x00FFFF) << "between 0 and 0.5";
  at(1.0, px, py);
  EXPECT_EQ(rgb_at(img, px, py - 4), 0x00FFFF) << "still above 0 just inside the rim";
  // The line of level 0.5 at rho = sqrt(0.5), within a pixel.
  at(std::sqrt(0.5), px, py);
  bool black = false;
  for (int k = -1; k <= 1; ++k) {
    for (int m = -1; m <= 1; ++m) black = black || rgb_at(img, px + k, py + m) == 0;
  }
  EXPECT_TRUE(black);
}

TEST_F(KitSurfaces, AMissingNodeLeavesAHoleWhereItsFacetsWere) {
  // A level plane at z = 0.5 over -1..1 whose middle node is not a number: through the hole nothing lies behind.
  // Seen at 20 degrees the hole is about 12 pixels wide and 6 high.
  std::vector<double> z(static_cast<size_t>(SurfN * SurfN), 0.5);
  z[SurfN / 2 + SurfN * (SurfN / 2)] = NAN;
  const Projection p{30.0 * Degree, 20.0 * Degree};
  double hx, hy, fx, fy;
  p.pixel(0.0, 0.0, 0.75, hx, hy);
  p.pixel(0.2625, 0.2625, 0.75, fx, fy);  // the middle of a cell, between its mesh lines
  for (const bool bands : {false, true}) {
    SCOPED_TRACE(bands ? "bands" : "plain");
    T::reset();
    K::WBitmapCreate(bmp, W, H);
    K::IGrSelect(K::TargetBitmap, bmp);
    start_3d(K::PgSurface3D, 2, 30.0, 20.0);
    K::IPgUnits(-1.0, -1.0, 1.0, 1.0);
    K::IPgUnitsZ(-1.0, 1.0);
    K::IPgStyle(1, 4, 0, 0, Mesh, Top);
    K::IPgStyle(2, 4, 0, 0, Mesh, Under);
    if (bands) {
      K::IPgContourLevels({0.0});
      K::IPgSurf3DataCont(z, SurfN, SurfN);
    } else {
      K::IPgSurf3Data(z, SurfN, SurfN);
    }
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    const QImage img = pic();
    for (int dy = 0; dy <= 1; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) EXPECT_EQ(rgb_at(img, hx + dx, hy + dy), White) << dx << ", " << dy;
    }
    // Elsewhere the plane is drawn: its upper side, or the band above 0.
    EXPECT_EQ(rgb_at(img, fx, fy), bands ? Under : Top);
  }
}

TEST_F(KitSurfaces, TheBoxFillsItsBackWallsAndTheViewIsKeptInRange) {
  start_3d(K::PgSurface3D, 1, 30.0, 20.0);
  K::IPgWalls3D(0x0000FF, 0x00FF00, 0xFF0000);
  K::IGrColourN(0);
  K::IPgBox3D();
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage img = pic();
  const Projection p{30.0 * Degree, 20.0 * Degree};
  double x, y;
  p.pixel(0.5, 0.0, 0.5, x, y);
  EXPECT_EQ(rgb_at(img, x, y), 0x0000FF) << "the back wall across x";
  p.pixel(0.0, 0.5, 0.5, x, y);
  EXPECT_EQ(rgb_at(img, x, y), 0x00FF00) << "the back wall across y";
  p.pixel(-0.2, -0.2, 0.0, x, y);
  EXPECT_EQ(rgb_at(img, x, y), 0xFF0000) << "the floor";
  EXPECT_EQ(rgb_at(img, 0.95 * (W - 1), 0.5 * (H - 1)), White) << "beyond the box";

  // Scales: numbers at nice steps, the z numbers left of the box's leftmost back corner at their heights, the
  // x numbers below the front edge.
  K::IPgUnits(0.0, 0.0, 40.0, 1.0);
  K::IPgUnitsZ(0.0, 500.0);
  K::WGrTextFont(K::FontSans, 0, 0.01, 0.03);
  K::IPgScale3D(3, "NT");
  K::IPgScale3D(1, "N");
  K::IPgLabel3D(3, "Counts", "CV");
  std::set<std::string> zs, xs;
  double lx, ly;
  p.pixel(-0.5, 0.5, 0.0, lx, ly);  // at 30 degrees the back corner farthest left
  for (const auto& r : T::primitives(K::TargetBitmap, bmp)) {
    if (r.kind != "text") continue;
    if (r.justify == 'R' && r.points[0] < lx) {
      zs.insert(r.text);
      double zx, zy;
      p.pixel(-0.5, 0.5, std::stod(r.text) / 500.0, zx, zy);
      EXPECT_NEAR(r.points[1], zy + 0.4 * r.text_height, 0.6) << r.text;
    } else if (r.text == "Counts") {
      EXPECT_EQ(r.angle, 90.0);
      EXPECT_LT(r.points[0], lx);
    } else {
      xs.insert(r.text);
    }
  }
  EXPECT_EQ(zs, (std::set<std::string>{"0", "100", "200", "300", "400", "500"}));
  EXPECT_EQ(xs, (std::set<std::string>{"0", "10", "20", "30", "40"}));

  // Rotations reduce into 0..360 and the elevation into 0..45.
  double a, b, c, d;
  K::IPgUnits3DToGrUnits(0.3, 0.8, 0.5, a, b);
  K::IPgView3D(-330.0, 20.0);
  K::IPgUnits3DToGrUnits(0.3, 0.8, 0.5, c, d);
  EXPECT_NEAR(a, c, 1e-12);
  EXPECT_NEAR(b, d, 1e-12);
  K::IPgView3D(0.0, 45.0);
  K::IPgUnits3DToGrUnits(0.3, 0.8, 0.5, a, b);
  K::IPgView3D(360.0, 60.0);
  K::IPgUnits3DToGrUnits(0.3, 0.8, 0.5, c, d);
  EXPECT_NEAR(a, c, 1e-12) << "360 counts as 0";
  EXPECT_NEAR(b, d, 1e-12) << "60 is drawn as 45";
}

TEST_F(KitSurfaces, StackedLinesHideWhatLiesBehindThemInAnyOrder) {
  const Projection p{90.0 * Degree, 20.0 * Degree};
  double hx, hy;
  p.pixel(-0.5 + 1.0, 0.0, 0.1, hx, hy);  // the back line's middle, x = 1, z = 0.1
  for (bool front_first : {true, false}) {
    start_3d(K::PgLines3D, 2, 90.0, 20.0);
    K::IPgNewPlot(K::PgLines3D, 2, 3);
    K::IPgUnits(0.0, 0.0, 1.0, 10.0);
    K::IPgUnitsZ(0.0, 1.0);
    K::IPgStyle(1, 0, 0, 0, 0x0000FF, 0);
    K::IPgStyle(2, 0, 0, 0, 0xFF0000, 0);
    const double fx = front_first ? 0.0 : 1.0, bx = 1.0 - fx;
    const double fz = front_first ? 0.9 : 0.1, bz = 1.0 - fz - 0.0;
    K::IPgXYZ3D({fx, fx, fx, bx, bx, bx}, {0.0, 5.0, 10.0, 0.0, 5.0, 10.0}, {fz, fz, fz, bz, bz, bz});
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    const QImage img = pic();
    const int hidden_colour = front_first ? 0xFF0000 : 0x0000FF;
    const int front_colour = front_first ? 0x0000FF : 0xFF0000;
    double tx, ty;
    p.pixel(-0.5, 0.0, 0.9, tx, ty);
    SCOPED_TRACE(front_first ? "front set first" : "front set second");
    EXPECT_EQ(rgb_at(img, tx, ty), front_colour) << "the tall front line";
    EXPECT_NE(rgb_at(img, hx, hy), hidden_colour) << "the low back line is hidden";
    EXPECT_EQ(rgb_at(img, hx, hy), White);
  }
  K::IPgXYZ3D({0.0}, {0.0}, {0.0});
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::IPgSurf3Data({0.0, 1.0, INFINITY, 2.0}, 2, 2);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::IPgUnitsZ(1.0, 1.0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::IPgScale3D(4, "NT");
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
}

}  // namespace
