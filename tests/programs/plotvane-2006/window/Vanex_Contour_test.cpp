// The contour view of the stacked-profile grid read back from Plot_Bitmap: the custom bands at the nodes the level
// formula puts in them with their key, lines without bands, the two-colour gradients, the clamps stored back, the
// titles, a flat grid, the redraw by mode and the grid kept across a return to the 2-D plot.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_graphics.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
namespace VP = vanex_preferences;
using Prims = std::vector<K::test::Primitive_Record>;

constexpr int NX = 50, NY = 10;

class Contour : public ::testing::Test {
 protected:
  VP::Plot_Preferences saved = VP::Preferences();
  void SetUp() override {
    open_main_window();
    // z rises with x only: the bands are upright stripes, each node well inside its own.
    vanex_window_test::set_grid(
        NX, NY, [](int i) { return 10.0f + 0.5f * static_cast<float>(i - 1); },
        [](int j) { return static_cast<float>(j); }, [](int i, int) { return static_cast<float>(i); }, "Pattern");
    Vanex_Test_Access::values<VP::Preferences_Record>().contour_min_z = 255 * 65536;  // blue
    Vanex_Test_Access::values<VP::Preferences_Record>().contour_max_z = 255;          // red
  }
  void TearDown() override { Vanex_Test_Access::values<VP::Preferences_Record>() = saved; }
  QImage picture() const {
    return K::test::picture(K::TargetBitmap, W::State().Main_Window_Bitmap).convertToFormat(QImage::Format_RGB32);
  }
  const Prims& prims() const { return K::test::primitives(K::TargetBitmap, W::State().Main_Window_Bitmap); }
  int count(const char* kind) const {
    int n = 0;
    for (const auto& p : prims()) n += p.kind == kind;
    return n;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> v;
    for (const auto& p : prims())
      if (p.kind == "text") v.push_back(p.text);
    return v;
  }
  // The pixel of grid node (i, j): the grid spans the frame 0.15-0.85 of the picture.
  QColor node(const QImage& img, int i, int j) const {
    const double fx = 0.15 + 0.7 * (i - 1) / double(NX - 1), fy = 0.15 + 0.7 * (j - 1) / double(NY - 1);
    return img.pixelColor(static_cast<int>(std::lround((img.width() - 1) * fx)),
                          static_cast<int>(std::lround((img.height() - 1) * (1.0 - fy))));
  }
  void draw(int kind) {
    Vanex_Test_Access::values<VP::Preferences_Record>().contour_type = kind;
    K::WInfoError();
    G::plot_graph2dcontour(10.0f, 34.5f, 1, NY);
    EXPECT_EQ(K::WInfoError(), 0);
  }
};

bool contains(const std::vector<std::string>& v, const std::string& s) {
  for (const auto& t : v)
    if (t == s) return true;
  return false;
}

TEST_F(Contour, CustomBandsAtTheLevelsWithTheirKey) {
  auto& pref = Vanex_Test_Access::values<VP::Preferences_Record>();
  pref.contour_granularity = 8;
  for (int i = 1; i <= 20; ++i) pref.contour_level_colours(i) = (10 * i) + 256 * (200 - 5 * i) + 65536 * (3 * i);
  draw(5);
  const QImage img = picture();
  // Level k = zmin + k (zmax - zmin) / 8 bounds band k above; z = i at node i.
  for (const int i : {4, 10, 20, 27, 33, 40, 47}) {
    SCOPED_TRACE(i);
    const double z = i, lo = 1.0, hi = NX, step = (hi - lo) / 8.0;
    const int band = std::min(8, static_cast<int>(std::floor((z - lo) / step)) + 1);
    EXPECT_EQ(node(img, i, 5).rgb() & 0xffffff, QColor(pref.contour_level_colours(band) & 255,
                                                       (pref.contour_level_colours(band) >> 8) & 255,
                                                       (pref.contour_level_colours(band) >> 16) & 255)
                                                    .rgb() &
                                                    0xffffff);
  }
  const auto t = texts();
  for (const char* label : {"1 Min", "2", "3", "4", "5", "6", "7", "8 Max"}) EXPECT_TRUE(contains(t, label)) << label;
  EXPECT_GT(count("polygon"), 0);
  EXPECT_EQ(G::State().Drawn_First, 1);
  EXPECT_EQ(G::State().Drawn_Last, NY);
  EXPECT_FLOAT_EQ(G::State().Drawn_Window(1), 10.0f);
  EXPECT_FLOAT_EQ(G::State().Drawn_Window(2), 34.5f);
}

TEST_F(Contour, ClampsAreStoredBack) {
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_granularity = 13;
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_levels = 2;
  draw(5);
  EXPECT_EQ(VP::Preferences().contour_granularity, 12);
  EXPECT_EQ(VP::Preferences().contour_levels, 3);
  EXPECT_TRUE(contains(texts(), "12 Max"));
  EXPECT_EQ(G::Custom_Band_Count(25), 20);
  EXPECT_EQ(G::Custom_Band_Count(1), 4);
  EXPECT_EQ(G::Custom_Key_Labels(20).back(), "20 Max");
}

TEST_F(Contour, LinesDrawNoBandsAndGradientsRunFromMinToMax) {
  for (const int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    draw(kind);
    EXPECT_EQ(count("polygon"), 0);
    EXPECT_GT(count("line") + count("polyline"), 0);
  }
  for (const int kind : {3, 4}) {
    SCOPED_TRACE(kind);
    draw(kind);
    const QImage img = picture();
    const QColor low = node(img, 2, 5), high = node(img, NX - 1, 5);
    EXPECT_GT(low.blue(), low.red());
    EXPECT_GT(high.red(), high.blue());
  }
}

TEST_F(Contour, TitlesFollowTheGridAndThePositions) {
  auto& pref = Vanex_Test_Access::values<VP::Preferences_Record>();
  pref.title.position = 3;
  pref.y_label.position = 7;
  draw(1);
  EXPECT_TRUE(contains(texts(), pref.contour_title.trimmed()));
  EXPECT_TRUE(contains(texts(), "Pattern"));
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Y_Label = "Temperature";
  pref.title.position = 1;  // "-none-"
  draw(1);
  EXPECT_FALSE(contains(texts(), pref.contour_title.trimmed()));
  EXPECT_TRUE(contains(texts(), "Temperature"));
}

TEST_F(Contour, FlatGridDrawsWithoutAKitError) {
  for (int j = 1; j <= NY; ++j)
    for (int i = 1; i <= NX; ++i) Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z(i, j) = 7.0f;
  for (const int kind : {1, 3, 5}) {
    SCOPED_TRACE(kind);
    draw(kind);
  }
}

// A node without a number stays out of the spans and is missing: the frame shows where its triangles were, and the
// rest draws in its bands.
TEST_F(Contour, NodeWithoutANumberIsMissing) {
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z(NX, 3) = std::numeric_limits<float>::quiet_NaN();
  Vanex_Test_Access::values<G::Graphics_Record>().Grid_Z(25, 5) = std::numeric_limits<float>::quiet_NaN();
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_granularity = 8;
  draw(5);
  for (const auto& p : prims())
    for (const double v : p.points) ASSERT_TRUE(std::isfinite(v)) << p.kind;
  const QImage img = picture();
  const int frame = VP::Preferences().contour_foreground;
  EXPECT_EQ(node(img, 25, 5).rgb() & 0xffffff, QColor(frame & 255, (frame >> 8) & 255, (frame >> 16) & 255).rgb() &
                                                   0xffffff);
  // The span is still 1 to 49 on the other nodes: node 10 stays in band 2.
  EXPECT_EQ(node(img, 10, 5).rgb() & 0xffffff, QColor(VP::Preferences().contour_level_colours(2) & 255,
                                                      (VP::Preferences().contour_level_colours(2) >> 8) & 255,
                                                      (VP::Preferences().contour_level_colours(2) >> 16) & 255)
                                                       .rgb() &
                                                   0xffffff);
}

// The signature with a blank name and version: one blank, blue, right-aligned at 99 % of the width and 2 % of the
// height of the window units.
TEST_F(Contour, ModelLabelOfBlankTexts) {
  namespace C = vanex_configuration;
  Vanex_Test_Access::values<C::Configuration_Record>().Program_Name = "";
  Vanex_Test_Access::values<C::Configuration_Record>().Program_Version = "";
  int bitmap = 0;
  K::WBitmapCreate(bitmap, 1200, 800);
  K::IGrSelect(K::TargetBitmap, bitmap);
  G::Draw_Model_Label();
  const auto& drawn = K::test::primitives(K::TargetBitmap, bitmap);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].kind, "text");
  EXPECT_EQ(drawn[0].text, " ");
  EXPECT_EQ(drawn[0].justify, 'R');
  EXPECT_EQ(drawn[0].colour, 255 * 65536);
  // (1188, 16) of the 1200 x 800 units in the pixels of a picture of that size, the last pixel at 1.
  EXPECT_NEAR(drawn[0].points[0], 1188.0 * 1199.0 / 1200.0, 0.5);
  EXPECT_NEAR(drawn[0].points[1], (800.0 - 16.0) * 799.0 / 800.0, 0.5);
  K::IGrSelect(K::TargetWindow, 0);
  K::WBitmapDestroy(bitmap);
}

// The redraw in "graph2dcontour" takes the stacked views' profile range; after the 2-D plot the same grid draws
// the same picture again.
TEST_F(Contour, RedrawByModeAndTheGridKept) {
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_type = 5;
  Vanex_Test_Access::values<G::Graphics_Record>().Pattern_First = 2;
  Vanex_Test_Access::values<G::Graphics_Record>().Pattern_Last = 9;
  Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 34.5f;
  Vanex_Test_Access::shared().Plot_Mode = "graph2dcontour";
  WC::Plot_Current_Mode();
  EXPECT_EQ(G::State().Drawn_First, 2);
  EXPECT_EQ(G::State().Drawn_Last, 9);
  const QImage first = picture();
  // The 2-D plot of a profile in between, then the contour view again without a new grid.
  ++Vanex_Test_Access::store().nperfiles;
  auto& pat = Vanex_Test_Access::pattern(1);
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(Vanex_Test_Access::info(1));
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, 3);
  for (int i = 1; i <= 3; ++i) pat.x(i) = static_cast<float>(i), pat.y(i) = static_cast<float>(i);
  pat.xmin = pat.ymin = 1.0f;
  pat.xmax = pat.ymax = 3.0f;
  Vanex_Test_Access::shared().Plot_Mode = "single";
  WC::Plot_Current_Mode();
  EXPECT_NE(picture(), first);
  Vanex_Test_Access::shared().Plot_Mode = "graph2dcontour";
  WC::Plot_Current_Mode();
  const QImage again = picture();
  int differ = 0;
  for (int y = 0; y < again.height(); ++y)
    for (int x = 0; x < again.width(); ++x) differ += again.pixel(x, y) != first.pixel(x, y);
  EXPECT_EQ(differ, 0);
  P::Clear_All_Profiles();
}

}  // namespace
