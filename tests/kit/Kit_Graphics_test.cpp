// The kit's graphics in user units and its bitmaps: figures at the pixels their units give, colours by value, name
// and palette, fill styles, line thickness, text alignment, the exclusive-or overlay, bitmaps put back after a
// repaint, texts drawn again over the same pixels, saved pictures.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "demos/graphics_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;

namespace {

// The demo's bitmap: 401 x 201 pixels for 0 to 10 by 0 to 5, so one unit is 40 pixels.
constexpr int W = 401, H = 201;
int px(double x) { return static_cast<int>(std::lround(x * 40.0)); }
int py(double y) { return static_cast<int>(std::lround((5.0 - y) * 40.0)); }

int rgb_at(const QImage& img, int x, int y) {
  const QColor c(img.pixel(x, y));
  return c.red() + 256 * c.green() + 65536 * c.blue();
}

// Pixels of a colour in a box of the picture.
int count(const QImage& img, QRect r, int rgb) {
  int n = 0;
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) n += rgb_at(img, x, y) == rgb ? 1 : 0;
  }
  return n;
}

// The box of the dark pixels in a region.
QRect dark_box(const QImage& img, QRect r) {
  QRect box;
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      if (QColor(img.pixel(x, y)).lightness() < 100) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

constexpr int Red = 255, Blue = 255 * 65536, White = 0xFFFFFF, Green = 255 * 256, Magenta = 255 + 255 * 65536;

class KitGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    K::WBitmapCreate(bmp, W, H);
    ASSERT_GT(bmp, 0);
    K::IGrSelect(K::TargetBitmap, bmp);
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  }
  QImage img() const { return T::picture(K::TargetBitmap, bmp); }
  int bmp = 0;
};

TEST_F(KitGraphics, FiguresSitAtTheirUnitsInTheirColoursAndFills) {
  kit_demo::draw_primitives_demo();
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage p = img();
  struct Probe {
    double x, y;
    int rgb;
    const char* what;
  } probes[] = {
      {2.0, 1.5, Red, "inside the solid red rectangle (by name)"},
      {1.0, 1.0, Red, "its corner"},
      {0.9, 1.5, White, "left of it"},
      {3.1, 1.5, White, "right of it"},
      {7.5, 2.5, Blue, "the circle's centre (blue by value)"},
      {7.5 + 0.75, 2.5, Blue, "inside its radius"},
      {7.5 + 0.85, 2.5, White, "beyond its radius"},
      {0.5, 3.75, Green, "the outline rectangle's left side (pure green)"},
      {1.5, 3.75, White, "inside the outline rectangle"},
      {4.0, 0.4, 255 + 256 * 128, "the triangle, palette entry 120"},
      {4.0, 0.9, White, "above the triangle"},
      {6.0, 4.0, 0, "the thick line"},
  };
  for (const Probe& pr : probes) EXPECT_EQ(rgb_at(p, px(pr.x), py(pr.y)), pr.rgb) << pr.what;

  // The hatched ellipse: its colour and the background both inside, none of its colour outside.
  const QRect inside(px(8.5) - 25, py(1.0) - 10, 50, 20);
  EXPECT_GT(count(p, inside, Magenta), 50);
  EXPECT_GT(count(p, inside, White), 50);
  EXPECT_EQ(count(p, QRect(px(8.5) - 20, py(1.0) - 40, 40, 15), Magenta), 0) << "above it";

  // Thickness 5 across a horizontal line, width 1 across the outline.
  EXPECT_EQ(count(p, QRect(px(6.0), 0, 1, H), 0) - 0, 5 + 0) << "thick line's column (no text there)";
  EXPECT_EQ(count(p, QRect(0, py(3.75), px(1.5), 1), Green), 1);
}

TEST_F(KitGraphics, TextStandsOnItsPointWithEachAlignment) {
  kit_demo::draw_primitives_demo();
  const QImage p = img();
  const int cell = static_cast<int>(std::lround(0.08 * (H - 1)));
  struct Case {
    double y;
    char how;
  } cases[] = {{3.2, 'L'}, {2.6, 'C'}, {2.0, 'R'}};
  for (const Case& c : cases) {
    const QRect box = dark_box(p, QRect(px(2.5), py(c.y) - cell - 2, px(3.0), cell + 2));
    ASSERT_FALSE(box.isEmpty()) << c.how;
    EXPECT_GE(box.top(), py(c.y) - cell - 1) << c.how;
    EXPECT_LE(box.bottom(), py(c.y)) << c.how << ": the cell stands on y";
    EXPECT_GT(box.height(), cell / 2) << c.how;
    const int x = px(5.0);
    if (c.how == 'L') {
      EXPECT_GE(box.left(), x - 1);
    } else if (c.how == 'R') {
      EXPECT_LE(box.right(), x + 1);
    } else {
      EXPECT_LT(box.left(), x - 10);
      EXPECT_GT(box.right(), x + 10);
      EXPECT_LE(std::abs((box.left() + box.right()) / 2 - x), 3);
    }
  }
}

TEST_F(KitGraphics, AreaAndUnitsPlaceTheFigureAndBadUnitsFallBack) {
  K::IGrArea(0.5, 0.0, 1.0, 0.5);
  K::IGrUnits(-1.0, -1.0, 1.0, 1.0);
  K::IGrFillPattern(K::FillSolid);
  K::IGrColourN(Red);
  K::IGrRectangle(-1.0, -1.0, 1.0, 1.0);
  const QImage p = img();
  EXPECT_EQ(rgb_at(p, (W - 1) / 2, H - 1), Red) << "area's bottom left corner";
  EXPECT_EQ(rgb_at(p, W - 1, (H - 1) / 2), Red) << "area's top right corner";
  EXPECT_EQ(rgb_at(p, (W - 1) / 2 - 2, H - 1), White);
  EXPECT_EQ(rgb_at(p, W - 1, (H - 1) / 2 - 2), White);

  K::IGrUnits(1.0, 0.0, 1.0, 1.0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
  K::IGrColourN(Blue);
  K::IGrRectangle(0.0, 0.0, 0.25, 0.25);  // 0 to 1 stands in
  EXPECT_EQ(K::IGrInfoUnits(1), 0.0);
  EXPECT_EQ(K::IGrInfoUnits(4), 1.0);
  K::IGrUnits(-400.0, -300.0, 400.0, 250.0);
  const double units[] = {-400.0, -300.0, 400.0, 250.0};
  for (int item = 1; item <= 4; ++item) EXPECT_EQ(K::IGrInfoUnits(item), units[item - 1]) << item;
  EXPECT_EQ(K::IGrInfoUnits(5), 0.0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  EXPECT_EQ(rgb_at(img(), (W - 1) / 2 + 10, H - 10), Blue);
  K::IGrArea(0.6, 0.0, 0.2, 1.0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
}

TEST_F(KitGraphics, ExclusiveOrDrawnTwiceLeavesThePictureAsItWas) {
  kit_demo::draw_primitives_demo();
  const QImage before = img().copy();
  K::IGrPlotMode(K::DrawExclusiveOr);
  K::IGrFillPattern(K::FillOutline);
  K::IGrColour("Yellow");
  K::IGrRectangle(1.5, 0.5, 8.0, 3.0);
  const QImage band = img().copy();
  EXPECT_EQ(rgb_at(band, px(6.0), py(0.5)), White ^ 0x00FFFF) << "white under yellow flips to blue";
  EXPECT_EQ(rgb_at(band, px(1.5), py(1.5)), Red ^ 0x00FFFF) << "red under yellow flips too";
  EXPECT_EQ(rgb_at(band, px(4.0), py(1.5)), White) << "an outline leaves the inside";
  K::IGrRectangle(1.5, 0.5, 8.0, 3.0);
  K::IGrPlotMode(K::DrawNormal);
  EXPECT_EQ(img(), before);
}

TEST_F(KitGraphics, BitmapPutInTheWindowSurvivesARepaint) {
  K::WindowOpen("Plot", 300, 200);
  T::settle();
  const int w = K::WInfoWindow(0, 1), h = K::WInfoWindow(0, 2);
  int plot = 0;
  K::WBitmapCreate(plot, w, h);
  K::IGrSelect(K::TargetBitmap, plot);
  kit_demo::draw_primitives_demo();
  K::IGrSelect(K::TargetWindow, 0);
  K::WBitmapPut(plot, 0, 0);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  QWidget* area = T::area_widget(0);
  area->repaint();
  const QImage shown = T::grab(area).convertToFormat(QImage::Format_RGB32);
  const QImage drawn = T::picture(K::TargetBitmap, plot);
  ASSERT_EQ(shown.size(), drawn.size());
  EXPECT_EQ(shown, drawn);
  ASSERT_FALSE(T::primitives(K::TargetWindow, 0).empty());
  EXPECT_EQ(T::primitives(K::TargetWindow, 0).back().kind, "bitmap");

  int copy = 0;
  K::WBitmapGet(copy, 0);
  EXPECT_EQ(T::picture(K::TargetBitmap, copy), drawn);
  K::WindowClose();
}

// The drawing calls share one painter between calls and leave a whole clear for later: every read of a picture
// must see what was drawn, and a copy over the whole picture must cover the clear it skips.
TEST_F(KitGraphics, ClearsCopiesAndFiguresLandBeforeEachRead) {
  K::IGrUnits(0.0, 0.0, 10.0, 5.0);
  K::IGrColourN(Red);
  K::IGrFillPattern(K::FillSolid);
  K::IGrRectangle(1.0, 1.0, 4.0, 4.0);
  K::IGrBackground(Blue);
  K::IGrAreaClear();
  int got = 0;
  K::WBitmapGet(got, 0);
  EXPECT_EQ(count(T::picture(K::TargetBitmap, got), QRect(0, 0, W, H), Blue), W * H) << "the clear is in a copy";

  int layer = 0, small = 0, gone = 0;
  K::WBitmapCreate(layer, W, H);
  K::WBitmapCreate(small, 100, 50);
  K::WBitmapCreate(gone, W, H);
  K::IGrSelect(K::TargetBitmap, layer);
  K::IGrColourN(Green);
  K::IGrJoin(0.0, 2.5, 10.0, 2.5);
  K::IGrSelect(K::TargetBitmap, bmp);
  K::IGrAreaClear();
  K::WBitmapPut(layer, K::BitmapTopLeft);
  EXPECT_EQ(img(), T::picture(K::TargetBitmap, layer)) << "the copy covers the skipped clear";
  K::IGrColourN(Red);
  K::IGrJoin(5.0, 0.0, 5.0, 5.0);
  EXPECT_EQ(rgb_at(img(), px(5.0), py(1.0)), Red) << "a figure after the copy lands";
  EXPECT_EQ(rgb_at(img(), px(2.0), py(2.5)), Green);

  K::IGrAreaClear();
  K::WBitmapPut(small, K::BitmapTopLeft);
  EXPECT_EQ(count(img(), QRect(0, 0, 100, 50), White), 100 * 50);
  EXPECT_EQ(count(img(), QRect(100, 0, W - 100, H), Blue), (W - 100) * H) << "a smaller copy keeps the clear";

  // A picture destroyed or replaced while drawn into leaves no painter behind.
  K::IGrSelect(K::TargetBitmap, gone);
  K::IGrJoin(0.0, 0.0, 10.0, 5.0);
  K::WBitmapDestroy(gone);
  K::IGrSelect(K::TargetBitmap, bmp);
  K::IGrJoin(0.0, 4.0, 10.0, 4.0);
  EXPECT_GT(count(img(), QRect(100, py(4.0) - 1, W - 100, 3), Red), W - 110);

  K::WindowOpen("Plot", 300, 200);
  T::settle();
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrAreaClear();
  K::IGrColourN(Red);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrJoin(0.0, 0.5, 1.0, 0.5);
  QWidget* area = T::area_widget(0);
  area->repaint();
  const QImage shown = T::grab(area).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown, T::picture(K::TargetWindow, 0)) << "the window shows the clear and the line";
  EXPECT_EQ(rgb_at(shown, shown.width() / 2, 0), Blue);
  EXPECT_GT(count(shown, QRect(0, 0, shown.width(), shown.height()), Red), shown.width() / 2);

  // A bitmap put over the whole window, then a figure drawn into each: neither picture gets the other's.
  int whole = 0;
  K::WBitmapCreate(whole, shown.width(), shown.height());
  K::WBitmapPut(whole, K::BitmapTopLeft);
  K::IGrColourN(Green);
  K::IGrJoin(0.5, 0.0, 0.5, 1.0);
  K::IGrSelect(K::TargetBitmap, whole);
  K::IGrColourN(Magenta);
  K::IGrJoin(0.0, 0.25, 1.0, 0.25);
  const QImage window = T::picture(K::TargetWindow, 0), put = T::picture(K::TargetBitmap, whole);
  EXPECT_EQ(count(window, window.rect(), Red) + count(window, window.rect(), Blue), 0) << "the put covers all";
  EXPECT_GT(count(window, window.rect(), Green), window.height() / 2);
  EXPECT_EQ(count(window, window.rect(), Magenta), 0);
  EXPECT_EQ(count(put, put.rect(), Green), 0);
  EXPECT_GT(count(put, put.rect(), Magenta), put.width() / 2);
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrAreaClear();
  K::WBitmapPut(whole, K::BitmapTopLeft);
  EXPECT_EQ(T::picture(K::TargetWindow, 0), T::picture(K::TargetBitmap, whole)) << "a second put after a clear";
  K::WindowClose();
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
}

// A redraw of every kind of figure: the figures drawn pixel by pixel (thin lines and polylines, small circles) and by
// the painter (wide, dashed and clipped lines, large and hatched figures, texts at angles, part clears), some texts
// at the same places in every redraw.
void draw_redraw_figures(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  // Texts at the same places in each redraw, over the background only: drawn again over the same pixels.
  K::WGrTextFont(K::FontSans, K::TextItalic, 0.0, 0.07);
  K::IGrColourN(Blue);
  K::WGrTextString(0.1, 0.28, "Fixed 2Theta");
  K::WGrTextFont(K::FontSerif, K::TextBold, 0.0, 0.05);
  K::IGrCharJustify("R");
  K::WGrTextString(0.95, 0.9, "Chi2: 1.23");
  K::IGrCharJustify("L");
  K::IPgArea(0.15, 0.15, 0.85, 0.85);
  K::IPgUnits(0.0, 0.0, 10.0, 1000.0);
  K::IPgYLabel("Counts", "9");
  const int colours[] = {Red, Blue, Green, Magenta, 0};
  for (int k = 0; k < 40; ++k) {
    K::IGrColourN(colours[k % 5]);
    K::IGrLineWidth(k % 7 == 0 ? 3 : 1);
    K::IGrLineType(k % 9 == 0 ? K::LineDashed : K::LineSolid);
    // A few reach past the picture's edges.
    K::IGrJoin(u(rng) * 1.2 - 0.1, u(rng), u(rng), u(rng) * 1.2 - 0.1);
  }
  K::IGrLineWidth(1);
  K::IGrLineType(K::LineSolid);
  // A curve of many short steps, as a plot's calculated profile.
  K::IGrColourN(0);
  const double phase = u(rng);
  K::IGrMoveTo(0.05, 0.5);
  for (int i = 1; i <= 600; ++i) {
    const double x = 0.05 + 0.9 * i / 600.0;
    K::IGrLineTo(x, 0.5 + 0.4 * std::sin(40.0 * x + 6.0 * phase) * std::exp(-2.0 * x));
  }
  for (int k = 0; k < 12; ++k) {
    K::IGrColourN(colours[k % 5]);
    K::IGrFillPattern(k % 3 == 0 ? K::FillSolid : k % 3 == 1 ? K::FillOutline : K::FillCrossHatched);
    K::IGrCircle(u(rng), u(rng), k % 4 == 0 ? 0.2 : 0.01);
    K::IGrRectangle(u(rng), u(rng), u(rng), u(rng));
  }
  K::IGrFillPattern(K::FillHatched);
  K::IGrPolygonSimple({u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, 3);
  K::IGrFillPattern(K::FillOutline);
  const int styles[] = {0, K::TextItalic, K::TextBold, K::TextUnderline};
  const char* justify[] = {"L", "C", "R"};
  for (int k = 0; k < 8; ++k) {
    K::WGrTextFont(k % 2 == 0 ? K::FontSans : K::FontSerif, styles[k % 4], 0.0, 0.04 + 0.04 * u(rng));
    K::IGrCharJustify(justify[k % 3]);
    K::IGrColourN(colours[k % 5]);
    K::WGrTextString(u(rng), u(rng), k % 2 == 0 ? "Cycle: 12  Chi2: 3.45" : "Wy(j)g");
  }
  K::IGrCharJustify("L");
  // Texts at angles, as a plot's axis labels and numbers.
  K::IPgArea(0.15, 0.15, 0.85, 0.85);
  K::IPgUnits(0.0, 0.0, 10.0 + 10.0 * u(rng), 1000.0);
  K::IPgBorder();
  K::IPgXScale("TN");
  K::IPgYScale("TN");
  K::IPgYLabel("Intensity (arb. units)", "9");
  K::IPgTitle("Cycle:  3     Chi2: 1.23", "R");
  // A part of the picture cleared, and a small bitmap put in a part of it.
  K::IGrArea(u(rng) * 0.5, u(rng) * 0.5, 0.6 + 0.4 * u(rng), 0.6 + 0.4 * u(rng));
  K::IGrAreaClear();
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
}

TEST_F(KitGraphics, TextsDrawnAgainOverTheSamePixelsGiveThePaintersPixels) {
  // A background of markers, put under each redraw; from the sixth on, with a line across it under one of the texts
  // that each redraw draws at the same place.
  auto make_background = [](bool changed) {
    int made = 0;
    K::WBitmapCreate(made, W, H);
    std::mt19937 rng(62);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    K::IGrSelect(K::TargetBitmap, made);
    K::IGrArea(0.0, 0.0, 1.0, 1.0);
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    K::IGrColourN(Red);
    K::IGrFillPattern(K::FillSolid);
    for (int k = 0; k < 300; ++k) K::IGrCircle(u(rng), u(rng), 0.004);
    K::IGrFillPattern(K::FillOutline);
    if (changed) {
      K::IGrColourN(Blue);
      K::IGrJoin(0.0, 0.3, 1.0, 0.3);
    }
    return made;
  };
  constexpr int Redraws = 10;
  int background = make_background(false);
  std::vector<QImage> redrawn;
  for (int cycle = 1; cycle <= Redraws; ++cycle) {
    if (cycle == 6) {
      K::WBitmapDestroy(background);
      background = make_background(true);
    }
    K::IGrSelect(K::TargetBitmap, bmp);
    K::IGrAreaClear();
    K::WBitmapPut(background, K::BitmapTopLeft);
    std::mt19937 rng(static_cast<unsigned>(cycle));
    draw_redraw_figures(rng);
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    redrawn.push_back(img());
  }
  EXPECT_GT(count(redrawn.back(), QRect(0, 139, W, 3), Blue), W / 2) << "the changed background shows";  // y 0.3
  // Each redraw again with nothing kept from the others: the texts copied in are the ones the painter draws.
  for (int cycle = 1; cycle <= Redraws; ++cycle) {
    T::reset();
    const int fresh_background = make_background(cycle >= 6);
    int fresh = 0;
    K::WBitmapCreate(fresh, W, H);
    K::IGrSelect(K::TargetBitmap, fresh);
    K::WBitmapPut(fresh_background, K::BitmapTopLeft);
    std::mt19937 rng(static_cast<unsigned>(cycle));
    draw_redraw_figures(rng);
    ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    const QImage painted = T::picture(K::TargetBitmap, fresh), got = redrawn[static_cast<size_t>(cycle - 1)];
    int differ = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) differ += got.pixel(x, y) != painted.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0) << "pixels differing from redraw " << cycle << " drawn afresh";
  }
}

TEST_F(KitGraphics, ThePrimitivesAreRecordedInPixels) {
  K::IGrUnits(0.0, 0.0, 10.0, 5.0);
  K::IGrColourN(Red);
  K::IGrLineWidth(3);
  K::IGrJoin(1.0, 1.0, 4.0, 2.0);
  const auto& r = T::primitives(K::TargetBitmap, bmp);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, "line");
  EXPECT_EQ(r[0].colour, Red);
  EXPECT_EQ(r[0].width, 3);
  ASSERT_EQ(r[0].points.size(), 4u);
  EXPECT_DOUBLE_EQ(r[0].points[0], 40.0);
  EXPECT_DOUBLE_EQ(r[0].points[1], 160.0);
  EXPECT_DOUBLE_EQ(r[0].points[2], 160.0);
  EXPECT_DOUBLE_EQ(r[0].points[3], 120.0);
  K::IGrAreaClear();
  EXPECT_EQ(T::primitives(K::TargetBitmap, bmp).size(), 1u) << "a whole clear forgets the picture";
  // Figures recorded after clears, in the blocks the cleared ones let go, hold their own points and no others.
  for (int round = 0; round < 3; ++round) {
    const double d = round;
    K::IGrJoin(2.0 + d, 1.0, 3.0, 4.0);
    K::WGrTextString(1.0 + d, 2.0, "t");
    K::IGrCircle(5.0, 2.0 + d, 0.5);
    K::IGrRectangle(1.0, 1.0, 2.0 + d, 3.0);
    const auto& s = T::primitives(K::TargetBitmap, bmp);
    ASSERT_EQ(s.size(), 5u);
    const std::vector<std::vector<double>> want = {{40.0 * (2.0 + d), 160.0, 120.0, 40.0},
                                                   {40.0 * (1.0 + d), 120.0},
                                                   {200.0, 200.0 - 40.0 * (2.0 + d), 20.0, 20.0},
                                                   {40.0, 160.0, 40.0 * (2.0 + d), 80.0}};
    for (size_t k = 0; k < want.size(); ++k) {
      ASSERT_EQ(s[k + 1].points.size(), want[k].size()) << s[k + 1].kind << " round " << round;
      for (size_t i = 0; i < want[k].size(); ++i) EXPECT_NEAR(s[k + 1].points[i], want[k][i], 1e-9) << s[k + 1].kind;
    }
    EXPECT_FALSE(s[1].image.has_value()) << "no picture kept for a line";
    K::IGrAreaClear();
  }
}

// A 24-bit PCX read back: the header's size, then three run-length coded planes per line.
QImage read_pcx(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  if (b.size() < 128 || b[0] != 10 || b[3] != 8 || b[65] != 3) return {};
  auto u16 = [&](int at) { return static_cast<unsigned char>(b[at]) + 256 * static_cast<unsigned char>(b[at + 1]); };
  const int w = u16(8) - u16(4) + 1, h = u16(10) - u16(6) + 1, line = u16(66);
  QImage img(w, h, QImage::Format_RGB32);
  int at = 128;
  std::vector<unsigned char> planes(static_cast<size_t>(3 * line));
  for (int y = 0; y < h; ++y) {
    size_t n = 0;
    while (n < planes.size() && at < b.size()) {
      int c = static_cast<unsigned char>(b[at++]), run = 1;
      if (c >= 0xC0) {
        run = c & 0x3F;
        if (at >= b.size()) return {};
        c = static_cast<unsigned char>(b[at++]);
      }
      for (int k = 0; k < run && n < planes.size(); ++k) planes[n++] = static_cast<unsigned char>(c);
    }
    if (n < planes.size()) return {};
    for (int x = 0; x < w; ++x) {
      img.setPixel(x, y, qRgb(planes[static_cast<size_t>(x)], planes[static_cast<size_t>(line + x)],
                              planes[static_cast<size_t>(2 * line + x)]));
    }
  }
  return img;
}

// A title wider than the picture is drawn smaller, then cut with an ellipsis, and stays inside the picture at each
// placement; a short one is drawn as it was asked.
TEST_F(KitGraphics, ATitleFitsThePictureItIsDrawnIn) {
  const auto title_columns = [&](const char* text, const char* where) {
    K::IGrArea(0.0, 0.0, 1.0, 1.0);
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    K::IGrAreaClear();
    K::IPgArea(0.15, 0.15, 0.85, 0.75);
    K::IPgUnits(0.0, 0.0, 10.0, 10.0);
    K::WGrTextFont(K::FontSans, 0, 0.0, 0.08);
    K::IGrColourN(Red);
    K::IPgTitle(text, where);
    const QImage p = img();
    int first = W, last = -1;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (QColor(p.pixel(x, y)).red() > 200 && QColor(p.pixel(x, y)).green() < 120) first = std::min(first, x), last = std::max(last, x);
    return std::pair(first, last);
  };
  const char* long_title = "NaCl neutron, one wavelength, multi-pattern layout, refined from the start cell";
  for (const char* where : {"C", "L", "R"}) {
    const auto [first, last] = title_columns(long_title, where);
    EXPECT_GT(first, 0) << where;
    EXPECT_LT(last, W - 1) << where;
    EXPECT_GT(last - first, W / 3) << where << ": the title is drawn";
  }
  const auto [first, last] = title_columns("Cycle 3", "C");
  EXPECT_NEAR((first + last) / 2.0, W / 2.0, 4.0);
  EXPECT_LT(last - first, W / 3);
}

// An upright axis label in a margin narrower than it and the numbers need stays whole inside the picture, read
// upwards or downwards; in a wide margin it stands where it always has, left of the numbers.
TEST_F(KitGraphics, AnUprightAxisLabelStaysInsideANarrowMargin) {
  const auto label_box = [&](double left, const char* options) {
    K::IGrArea(0.0, 0.0, 1.0, 1.0);
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    K::IGrAreaClear();
    K::IPgArea(left, 0.15, 0.85, 0.85);
    K::IPgUnits(0.0, 0.0, 10.0, 10.0);
    K::WGrTextFont(K::FontSans, 0, 0.0, 0.08);
    K::IGrColourN(Red);
    K::IPgYLabel("Intensity", options);
    const QImage p = img();
    QRect box;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (QColor(p.pixel(x, y)).red() > 200 && QColor(p.pixel(x, y)).green() < 120) box |= QRect(x, y, 1, 1);
    return box;
  };
  for (const char* options : {"9", "CR"}) {
    SCOPED_TRACE(options);
    const QRect narrow = label_box(0.06, options);
    ASSERT_FALSE(narrow.isEmpty()) << "the label is drawn";
    EXPECT_GT(narrow.left(), 0) << "cut at the picture's edge";
    EXPECT_GT(narrow.height(), narrow.width() * 2) << "the whole word, upright";
    const QRect wide = label_box(0.3, options);
    EXPECT_EQ(wide.height(), narrow.height());
    EXPECT_NEAR(wide.width(), narrow.width(), 1);
    EXPECT_LT(wide.right(), static_cast<int>(0.3 * (W - 1)) - 30) << "left of the numbers' room";
  }
}

TEST_F(KitGraphics, SavedPicturesReadBackEqual) {
  kit_demo::draw_primitives_demo();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QImage drawn = img();
  for (const char* name : {"plot.png", "plot.bmp", "PLOT.PCX"}) {
    const QString file = dir.filePath(name);
    K::IGrSaveImage(file.toStdString());
    ASSERT_FALSE(K::Err_Kit) << name << ": " << K::Err_Kit_Mess.trimmed();
    const QImage back = QString(name).endsWith("PCX") ? read_pcx(file) : QImage(file);
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), drawn) << name;
  }
  K::IGrSaveImage(dir.filePath("plot.gif").toStdString());
  EXPECT_EQ(K::WInfoError(), K::ErrUnknownName);
  K::IGrSaveImage(dir.filePath("no/such/folder/plot.png").toStdString());
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
}

TEST_F(KitGraphics, AFailedSaveKeepsTheEarlierPicture) {
  kit_demo::draw_primitives_demo();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"plot.png", "plot.pcx"}) {
    const QString file = dir.filePath(name);
    {
      QFile earlier(file);
      ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
      earlier.write("the earlier picture");
    }
    // The work file's place taken by a folder: the write fails as on a full disk.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString(name) + ".part"));
    K::init_err_kit();
    K::IGrSaveImage(file.toStdString());
    EXPECT_EQ(K::WInfoError(), K::ErrFileIo) << name;
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the earlier picture")) << name;
  }
}

TEST_F(KitGraphics, RefusedCallsSetTheErrorAndDrawNothing) {
  struct Case {
    const char* what;
    void (*call)();
    int code;
  } cases[] = {
      {"an unknown colour name", [] { K::IGrColour("Ultraviolet"); }, K::ErrUnknownName},
      {"a palette index past 255", [] { K::IGrPaletteRGB(256, 1, 2, 3); }, K::ErrBadRange},
      {"a polygon longer than its lists", [] { K::IGrPolygonSimple({0.1, 0.5, 0.9}, {0.1, 0.9, 0.1}, 4); },
       K::ErrBadRange},
      {"an unknown font family", [] { K::WGrTextFont(7, 0, 0.01, 0.02); }, K::ErrUnknownName},
      {"an unknown fill style", [] { K::IGrFillPattern(9); }, K::ErrUnknownName},
      {"an unknown target kind", [] { K::IGrSelect(5, 0); }, K::ErrUnknownName},
      {"a bitmap put that is not there", [] { K::WBitmapPut(999); }, K::ErrNoBitmap},
  };
  for (const Case& c : cases) {
    c.call();
    EXPECT_EQ(K::WInfoError(), c.code) << c.what;
  }
  EXPECT_TRUE(T::primitives(K::TargetBitmap, bmp).empty());
  EXPECT_EQ(count(img(), img().rect(), White), W * H);

  K::WBitmapDestroy(bmp);
  K::IGrSelect(K::TargetBitmap, bmp);
  EXPECT_EQ(K::WInfoError(), K::ErrNoBitmap);
  int none = -1;
  K::WBitmapCreate(none, 0, 10);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
}

}  // namespace

TEST_F(KitGraphics, UnitsAndPixelsConvertBothWaysWithinTheAreaInForce) {
  K::IGrArea(0.5, 0.0, 1.0, 0.5);
  K::IGrUnits(-1.0, -1.0, 1.0, 1.0);
  double x = 0.0, y = 0.0;
  K::IGrUnitsToPixels(-1.0, 1.0, x, y);  // the area's top left corner
  EXPECT_DOUBLE_EQ(x, (W - 1) / 2.0);
  EXPECT_DOUBLE_EQ(y, (H - 1) / 2.0);
  K::IGrUnitsToPixels(1.0, -1.0, x, y);
  EXPECT_DOUBLE_EQ(x, W - 1.0);
  EXPECT_DOUBLE_EQ(y, H - 1.0);
  // A mark 4 pixels long drawn from units lands 4 pixels away: the figure's own size in pixels.
  K::IGrUnitsToPixels(0.25, 0.5, x, y);
  double ux = 0.0, uy = 0.0;
  K::IGrUnitsFromPixels(x + 4.0, y + 4.0, ux, uy);
  double bx = 0.0, by = 0.0;
  K::IGrUnitsToPixels(ux, uy, bx, by);
  EXPECT_NEAR(bx - x, 4.0, 1e-9);
  EXPECT_NEAR(by - y, 4.0, 1e-9);
  EXPECT_LT(uy, 0.5) << "pixels grow downwards, units upwards";
  EXPECT_NEAR(ux - 0.25, 4.0 * 2.0 / (0.5 * (W - 1)), 1e-12);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::WBitmapDestroy(bmp);
  K::IGrUnitsToPixels(0.3, 0.7, x, y);
  EXPECT_NE(K::WInfoError(), K::ErrNone) << "no target to measure in";
  EXPECT_EQ(x, 0.3);
  EXPECT_EQ(y, 0.7);
  bmp = 0;
}

TEST_F(KitGraphics, PaletteEntriesReadBackAsSet) {
  K::IGrPaletteRGB(16, 255, 0, 0);
  K::IGrPaletteRGB(192, 0, 160, 0);
  EXPECT_EQ(K::IGrInfoPalette(16), Red);
  EXPECT_EQ(K::IGrInfoPalette(192), 160 * 256);
  EXPECT_EQ(K::IGrInfoPalette(256), 0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadRange);
}
