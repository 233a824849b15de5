// Small circles drawn pixel by pixel cover exactly the pixels within half a pixel of the circle (and inside it when
// filled), clipped at the picture's edges; a plot's markers drawn through one shared painter give the picture that
// drawing each recorded figure on its own gives; one-pixel lines, put pixel by pixel, light the pixels the
// painter's stroker lights, and small polygons put pixel by pixel the pixels the painter fills and strokes; texts drawn
// again from the kept fonts and laid-out strings are the painter's.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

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
  // A picture of w by h pixels, selected, its units the pixels counted up from the bottom row.
  static int pixel_picture(int w, int h) {
    int picture = 0;
    K::WBitmapCreate(picture, w, h);
    K::IGrSelect(K::TargetBitmap, picture);
    K::IGrUnits(0.0, 0.0, w - 1.0, h - 1.0);
    return picture;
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

// An ellipse's rim lies half the pen's width either side of it: its half-axes grown and shrunk by that much.
TEST_F(KitSmallFigures, EllipsesCoverThePixelsWithinHalfThePenOfTheirRim) {
  struct Ellipse {
    double x, y, rx, ratio;  // the centre in pixels from the top left
    int width;
    bool filled;
    int colour;
  };
  const Ellipse ellipses[] = {{10.3, 12.6, 6.1, 0.75, 2, true, Red}, {27.45, 24.2, 8.3, 0.5, 1, false, Blue},
                              {30.2, 6.7, 5.2, 0.8, 2, false, Red}};
  for (const Ellipse& e : ellipses) {
    K::IGrColourN(e.colour);
    K::IGrLineWidth(e.width);
    K::IGrFillPattern(e.filled ? K::FillSolid : K::FillOutline);
    K::IGrEllipse(e.x, H - 1.0 - e.y, e.rx, e.ratio);
  }
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage img = T::picture(K::TargetBitmap, bmp);
  auto within = [](double dx, double dy, double a, double b) { return (dx / a) * (dx / a) + (dy / b) * (dy / b) <= 1.0; };
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      int want = 0xFFFFFF;
      for (const Ellipse& e : ellipses) {
        const double h = 0.5 * e.width, ry = e.rx * e.ratio, dx = x - e.x, dy = y - e.y;
        if (within(dx, dy, e.rx + h, ry + h) && (e.filled || !within(dx, dy, e.rx - h, ry - h))) want = e.colour;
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

// The painter's pixels for the line through two points (or the polyline through more) on a white picture, with the
// kit's pen.
QImage painters_line(int w, int h, const std::vector<double>& v) {
  QImage want(w, h, QImage::Format_RGB32);
  want.fill(Qt::white);
  QPainter p(&want);
  QPen pen(QColor(0, 0, 255));
  pen.setWidth(1);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  std::vector<QPointF> pts;
  for (size_t i = 0; i + 1 < v.size(); i += 2) pts.emplace_back(v[i], v[i + 1]);
  if (pts.size() == 2) p.drawLine(pts[0], pts[1]);
  else p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
  return want;
}

// Each line alone on a white picture, against the same line stroked by the painter: straight across or down, in
// every octant, on exact halves, sixty-fourths and whole pixels, at the picture's edges and corners, the diagonal
// (where neither axis is the longer), steep and shallow slopes that climb and fall, lines shorter than a pixel, a
// line of no length and lines partly outside (the painter's own road), then lines at random places.
TEST_F(KitSmallFigures, ThinLinesLightThePaintersPixels) {
  struct Line {
    double x1, y1, x2, y2;  // pixels from the top left
  };
  std::vector<Line> lines = {{5.0, 3.0, 5.0, 20.0},      {5.5, 3.5, 5.5, 20.5},    {12.49, 30.51, 12.49, 2.49},
                             {0.0, 0.0, 0.0, H - 1.0},   {W - 1.0, H - 1.0, W - 1.0, 0.0},
                             {3.0, 0.0, W - 1.0, 0.0},   {W - 1.0, H - 1.0, 0.0, H - 1.0},
                             {7.984375, 9.0, 30.015625, 9.0}, {2.2, 17.5, 2.2, 17.5},
                             {-3.0, 10.0, 20.0, 10.0},   {8.0, -2.5, 8.0, 44.0},   {20.3, 5.7, 20.3, 5.71},
                             // sloped, one per octant, then the special slopes and places
                             {3.3, 4.1, 30.7, 12.6},     {30.7, 12.6, 3.3, 4.1},   {3.3, 12.6, 30.7, 4.1},
                             {30.7, 4.1, 3.3, 12.6},     {4.1, 3.3, 12.6, 30.7},   {12.6, 30.7, 4.1, 3.3},
                             {12.6, 3.3, 4.1, 30.7},     {4.1, 30.7, 12.6, 3.3},
                             {0.0, 0.0, W - 1.0, H - 1.0}, {W - 1.0, 0.0, 0.0, H - 1.0}, {2.5, 2.5, 20.5, 20.5},
                             {10.5, 30.5, 30.5, 10.5},   {1.0, 2.0, 38.0, 3.0},    {1.0, 3.0, 38.0, 2.0},
                             {2.0, 1.0, 3.0, 38.0},      {3.0, 1.0, 2.0, 38.0},    {0.0, 17.25, W - 1.0, 18.75},
                             {6.015625, 7.984375, 25.046875, 19.953125}, {15.2, 15.2, 15.9, 15.6},
                             {15.2, 15.6, 15.3, 15.2},   {9.49, 9.49, 9.51, 9.52}, {17.0, 5.0, 18.0, 6.0},
                             {-2.0, 5.0, 20.0, 9.0},     {5.0, 5.0, 20.0, 40.5}};
  std::mt19937 rng(62);
  std::uniform_real_distribution<double> along(0.0, W - 1.0), near(-1.5, 1.5);
  for (int k = 0; k < 3000; ++k) {
    auto at = [&](double c) { return k % 7 == 0 ? std::round(c * 2.0) / 2.0 : k % 7 == 1 ? std::round(c * 64.0) / 64.0 : c; };
    const double x1 = at(along(rng)), y1 = at(along(rng));
    double x2 = at(along(rng)), y2 = at(along(rng));
    if (k % 5 == 0) {  // short lines, less than two pixels
      x2 = at(std::clamp(x1 + near(rng), 0.0, W - 1.0));
      y2 = at(std::clamp(y1 + near(rng), 0.0, H - 1.0));
    }
    if (k < 300) {  // straight ones
      lines.push_back(k % 2 ? Line{x1, y1, x1, y2} : Line{x1, y1, x2, y1});
    } else {
      lines.push_back({x1, y1, x2, y2});
    }
  }
  K::IGrColourN(Blue);
  for (const Line& l : lines) {
    K::IGrAreaClear();
    K::IGrJoin(l.x1, H - 1.0 - l.y1, l.x2, H - 1.0 - l.y2);
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    const std::vector<double>& v = T::primitives(K::TargetBitmap, bmp).back().points;
    ASSERT_EQ(T::picture(K::TargetBitmap, bmp), painters_line(W, H, v))
        << l.x1 << ", " << l.y1 << " to " << l.x2 << ", " << l.y2;
  }
}

// Polylines against the painter's polyline through the same points, on a wider picture so that segments are also
// stepped over hundreds of pixels: joints where the line turns back along either axis (both ways), turns from across
// to down, jumps in the same direction, runs through steps shorter than a pixel (the next step starts from the last
// that was not), repeats a point or starts with a short step, polylines on whole and half pixels, a closed one and
// one a pixel off the edge (both the painter's road); then random ones, curves of many short steps, and curves thinned to four points a
// pixel column as the window's plot draws them.
TEST_F(KitSmallFigures, PolylinesLightThePaintersPixels) {
  constexpr int PW = 700, PH = 500;
  const int wide = pixel_picture(PW, PH);
  K::IGrColourN(Blue);
  std::vector<std::vector<double>> lines = {
      {10.3, 20.7, 200.6, 40.2, 120.4, 45.9, 330.8, 44.1},        // across, back, forward again
      {50.2, 10.1, 60.7, 300.4, 58.1, 120.6, 70.9, 400.3},         // down, up, down
      {100.5, 100.5, 140.5, 100.5, 140.5, 160.5, 100.5, 160.5, 100.5, 101.5},  // half pixels, straight turns
      {150.5, 100.5, 190.5, 100.5, 190.5, 160.5, 150.5, 160.5, 150.5, 100.5},  // closed (the painter's road)
      {5.0, 5.0, 25.0, 5.0, 25.0, 25.0, 45.0, 25.0},               // whole pixels, straight turns
      {20.2, 300.3, 60.6, 310.9, 61.1, 340.2, 100.4, 350.7},      // across, a jump down, across
      {200.1, 200.2, 200.4, 200.3, 200.6, 200.9, 201.2, 201.1, 210.8, 204.3},  // steps under a pixel
      {300.0, 50.0, 300.2, 50.1, 330.5, 80.2, 330.5, 80.2, 350.1, 60.3},       // short first step, a repeat
      {400.3, 300.1, 420.6, 299.2, 420.9, 250.4, 421.3, 310.7, 440.2, 309.9},  // a spike up and back
      {0.5, 10.2, 30.3, 20.4, 60.1, 10.8}};                         // a pixel off the edge
  std::mt19937 rng(6201);
  std::uniform_real_distribution<double> xs(1.0, PW - 2.0), ys(1.0, PH - 2.0), u(0.0, 1.0);
  for (int k = 0; k < 40; ++k) {  // random, two to eight points
    std::vector<double> xy;
    for (int i = 0, n = 2 + k % 7; i < n; ++i) {
      xy.push_back(xs(rng));
      xy.push_back(ys(rng));
    }
    lines.push_back(xy);
  }
  for (int k = 0; k < 12; ++k) {  // curves: short steps, sudden jumps, repeated points; thinned ones
    std::vector<double> xy;
    double x = 1.0 + 3.0 * u(rng), y = PH / 2.0;
    const bool thinned = k % 2 == 1;
    while (x < PW - 2.0) {
      xy.push_back(k % 4 == 2 ? std::round(x * 64.0) / 64.0 : x);
      xy.push_back(std::clamp(y, 1.0, PH - 2.0));
      if (k % 4 == 0 && u(rng) < 0.05) xy.insert(xy.end(), {xy[xy.size() - 2], xy.back()});
      x += thinned ? 0.35 * u(rng) : 1.2 * u(rng);
      y += (u(rng) - 0.5) * (u(rng) < 0.1 ? 120.0 : 4.0);
    }
    lines.push_back(xy);
  }
  for (const std::vector<double>& xy : lines) {
    std::vector<double> gr(xy);
    for (size_t i = 1; i < gr.size(); i += 2) gr[i] = PH - 1.0 - gr[i];  // units count up from the bottom row
    K::IGrAreaClear();
    K::detail::polyline(gr);
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    const std::vector<double>& v = T::primitives(K::TargetBitmap, wide).back().points;
    ASSERT_EQ(T::picture(K::TargetBitmap, wide), painters_line(PW, PH, v))
        << "polyline of " << xy.size() / 2 << " points from " << xy[0] << ", " << xy[1];
  }
}

// Small polygons, filled and outlined, against the painter's polygon through the same corners in the kit's pen and
// brush: three to eight corners, convex and crossing themselves, from a fraction of a pixel to twenty across, corners
// on whole and quarter pixels, repeated corners (also the last repeating the first) and corners that fall on the same
// sixty-fourth of a pixel, the tiny fans of corners a contour's cut triangles give; then a polygon too wide and one
// a pixel off the edge (both the painter's road).
TEST_F(KitSmallFigures, SmallPolygonsLightThePaintersPixels) {
  std::vector<std::vector<double>> polygons = {
      {10.0, 10.0, 14.0, 10.0, 12.0, 13.0},                        // whole pixels
      {20.5, 5.5, 24.5, 5.5, 24.5, 9.5, 20.5, 9.5},                // a square on half pixels
      {6.5099001665224607, 7.2722399671384235, 6.4854763012017829, 7.3326604627086187, 6.4794409860309425,
       7.3449454295201493, 6.4761906639634885, 7.3512541425377425, 5.8592009842913226, 7.626048444470511,
       5.6656189589852195, 7.53270352913579, 5.5108485786540413, 6.8487529855931335},  // two corners on one 1/64
      {30.2, 30.1, 30.9, 30.3, 30.4, 30.8},                        // under a pixel
      {15.0, 25.0, 22.0, 32.0, 15.0, 32.0, 22.0, 25.0},            // crossing itself
      {3.0, 3.0, 8.0, 3.0, 8.0, 8.0, 3.0, 3.0},                    // the last repeats the first
      {2.0, 20.0, 38.0, 21.0, 20.0, 37.5},                         // too wide: the painter's
      {0.5, 30.0, 6.0, 32.0, 3.0, 36.0}};                          // a pixel off the edge: the painter's
  std::mt19937 rng(111);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double sizes[] = {0.3, 0.8, 1.5, 3.0, 6.0, 12.0, 20.0};
  for (int k = 0; k < 6000; ++k) {
    const int n = 3 + k % 6;
    const double r = sizes[k % 7], cx = 10.0 + 20.0 * u(rng), cy = 10.0 + 20.0 * u(rng);
    std::vector<double> v(2 * static_cast<size_t>(n));
    if (k % 3 == 0) {  // convex: corners at rising angles
      std::vector<double> angles(static_cast<size_t>(n));
      for (double& a : angles) a = 2.0 * std::numbers::pi * u(rng);
      std::sort(angles.begin(), angles.end());
      const double rr = r * (0.5 + u(rng));
      for (size_t i = 0; i < angles.size(); ++i) {
        v[2 * i] = cx + rr * std::cos(angles[i]);
        v[2 * i + 1] = cy + rr * std::sin(angles[i]);
      }
    } else {
      for (size_t i = 0; i < v.size(); i += 2) {
        v[i] = cx + r * (2.0 * u(rng) - 1.0);
        v[i + 1] = cy + r * (2.0 * u(rng) - 1.0);
      }
    }
    if (k % 10 == 1) v[2] = v[0], v[3] = v[1];                          // a repeated corner
    if (k % 20 == 3) v[v.size() - 2] = v[0], v[v.size() - 1] = v[1];  // the last repeating the first
    if (k % 10 == 5) for (double& c : v) c = std::round(c * 4.0) / 4.0;
    if (k % 20 == 7) for (double& c : v) c = std::round(c);
    polygons.push_back(v);
  }
  // Corners fanned out by less than a sixty-fourth of a pixel, two or more on one.
  for (int k = 0; k < 600; ++k) {
    std::vector<double> v;
    const double cx = 10.0 + 20.0 * u(rng), cy = 10.0 + 20.0 * u(rng), start = 2.0 * std::numbers::pi * u(rng);
    for (int i = 0; i < 7; ++i) {
      const double a = start + (i < 4 ? 0.01 * i * u(rng) : 1.5 + 1.2 * (i - 4));
      v.push_back(cx + 0.5 * std::cos(a));
      v.push_back(cy + 0.5 * std::sin(a));
    }
    polygons.push_back(v);
  }
  const QColor colour(0, 0, 255);
  QPen pen(colour);
  pen.setWidth(1);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  K::IGrColourN(Blue);
  for (const bool filled : {true, false}) {
    K::IGrFillPattern(filled ? K::FillSolid : K::FillOutline);
    for (const std::vector<double>& xy : polygons) {
      std::vector<double> x, y;
      for (size_t i = 0; i < xy.size(); i += 2) {
        x.push_back(xy[i]);
        y.push_back(H - 1.0 - xy[i + 1]);
      }
      K::IGrAreaClear();
      K::IGrPolygonSimple(x, y, static_cast<int>(x.size()));
      ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
      const std::vector<double>& v = T::primitives(K::TargetBitmap, bmp).back().points;
      QImage want(W, H, QImage::Format_RGB32);
      want.fill(Qt::white);
      {
        QPainter p(&want);
        p.setPen(pen);
        p.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
        QPolygonF poly;
        for (size_t i = 0; i + 1 < v.size(); i += 2) poly << QPointF(v[i], v[i + 1]);
        p.drawPolygon(poly);
      }
      ASSERT_EQ(T::picture(K::TargetBitmap, bmp), want)
          << (filled ? "filled" : "outlined") << " polygon of " << xy.size() / 2 << " corners from " << xy[0] << ", "
          << xy[1];
    }
  }
}

// Each text twice (the second from the kept font and string) against the painter's drawText in the same font, at
// whole and fractional places, each justification, plain, bold, italic and underlined.
TEST_F(KitSmallFigures, TextsDrawnAgainAreThePaintersText) {
  constexpr int TW = 200, TH = 60;
  const int big = pixel_picture(TW, TH);
  struct Text {
    double x, y;  // pixels from the top left
    const char* text;
    int style;
    double height;  // of the area
    const char* justify;
  };
  const Text texts[] = {{10.0, 30.0, "Cycle:  3     Chi2:  1.23", 0, 0.2, "L"},
                        {100.3, 40.7, "2Theta", K::TextBold, 0.25, "C"},
                        {190.55, 20.25, "-1000", K::TextItalic, 0.15, "R"},
                        {20.0, 50.5, "0.25", K::TextBold | K::TextItalic, 0.3, "L"},
                        {60.4, 35.0, "Intensity", K::TextUnderline, 0.2, "L"}};
  K::IGrColourN(Blue);
  for (const Text& t : texts) {
    for (int again = 0; again < 2; ++again) {
      K::IGrAreaClear();
      K::WGrTextFont(K::FontSans, t.style, 0.0, t.height);
      K::IGrCharJustify(t.justify);
      K::WGrTextString(t.x, TH - 1.0 - t.y, t.text);
      ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
      const T::Primitive_Record& r = T::primitives(K::TargetBitmap, big).back();
      QFont f(QStringLiteral("DejaVu Sans"));
      f.setPixelSize(static_cast<int>(std::lround(r.text_height)));
      f.setBold((t.style & K::TextBold) != 0);
      f.setItalic((t.style & K::TextItalic) != 0);
      f.setUnderline((t.style & K::TextUnderline) != 0);
      const QFontMetricsF fm(f);
      const QString s = QString::fromUtf8(t.text);
      const double w = fm.horizontalAdvance(s);
      const double x = r.justify == 'C' ? r.points[0] - w / 2.0 : r.justify == 'R' ? r.points[0] - w : r.points[0];
      QImage want(TW, TH, QImage::Format_RGB32);
      want.fill(Qt::white);
      {
        QPainter p(&want);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(f);
        p.setPen(QColor(0, 0, 255));
        p.drawText(QPointF(x, r.points[1] - fm.descent()), s);
      }
      EXPECT_EQ(T::picture(K::TargetBitmap, big), want) << t.text << (again ? ", drawn again" : "");
    }
  }
}

}  // namespace
