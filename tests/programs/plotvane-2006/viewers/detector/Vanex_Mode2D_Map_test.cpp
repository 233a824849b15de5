// The 2-D detector viewer's pictures: the frame image and its scales, the titles, the contour map read back from its
// picture, the cross section, the omega scan, the redraw and the start screen.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "math/orvl_math_general_splines.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "programs/plotvane-2006/viewers/detector/vanex_mode2d_test_support.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"
#include "rt/io.hpp"
#include "window/vanex_graphics.hpp"

namespace {

using namespace vanex_mode2d_test;
namespace VP = vanex_preferences;

// Reads run 401 on its own into a fresh viewer with the T4 detector and an open pane. The frame is
// written to the record after the read, so a test builds or redraws before it looks at the
// picture. Frame 5, the default, is where the tests find the strong spot. A failed ASSERT here
// leaves this helper, not the test that called it.
void show_run_401(int frame = 5) {
  fresh_viewer();
  open_pane();
  choose_instrument("T4");
  folder_lists({{"000401", 401}});
  read_range(401, 401);
  ASSERT_EQ(D::State().Current_Index, 1);
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = frame;
}

// RGB32 gives the pictures one pixel layout with full alpha, so that two pixels can be compared as
// plain QRgb values.
QImage map_picture() {
  return T::picture(K::TargetBitmap, D::State().Map_Bitmap).convertToFormat(QImage::Format_RGB32);
}

// The picture's pixel of a point of the map's plot units, through the units graph record 1 holds.
QColor map_colour(float x, float y) {
  // Record 1 is filled when the map is drawn, so a map must have been drawn before this is called.
  const D::Graph_Settings_Record& r = D::Graph_Settings()(1);
  // The picture is selected again and its units set from the record, because later drawing may
  // have left another target or other units current, and the conversion to pixels below depends on
  // them.
  K::IGrSelect(K::TargetBitmap, D::State().Map_Bitmap);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(r.units_x1, r.units_y1, r.units_x2, r.units_y2);
  // The value becomes a fraction of the plotted range, then a place between the plot area's edges,
  // then a graph unit. With a range of 1 to 32, x 16 lies 15/31, about 0.48, of the way from
  // plot_x1 to plot_x2.
  const double gx =
      r.units_x1 + (r.plot_x1 + (x - r.plot_xmin) / (r.plot_xmax - r.plot_xmin) * (r.plot_x2 - r.plot_x1)) *
                       (r.units_x2 - r.units_x1);
  const double gy =
      r.units_y1 + (r.plot_y1 + (y - r.plot_ymin) / (r.plot_ymax - r.plot_ymin) * (r.plot_y2 - r.plot_y1)) *
                       (r.units_y2 - r.units_y1);
  // The cast below drops the fraction, which names the pixel the point falls in. The point has to
  // lie inside the picture, since QImage has no valid pixel outside its bounds.
  double px = 0, py = 0;
  K::IGrUnitsToPixels(gx, gy, px, py);
  return QColor(map_picture().pixel(static_cast<int>(px), static_cast<int>(py)));
}

// The kit's colour number holds red in the lowest byte, then green, then blue, the reverse of
// QRgb: 255 is pure red and 255 * 65536 pure blue.
QColor rgb(int c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// Works for a bitmap or a window, by target kind and id, and keeps the order in which the strings
// were recorded.
std::vector<std::string> texts(int kind, int id) {
  std::vector<std::string> out;
  for (const T::Primitive_Record& p : T::primitives(kind, id))
    if (p.kind == "text") out.push_back(p.text);
  return out;
}

// Compares whole strings, so leading blanks count: " H-(r.l.u.)" is not found without its first
// blank.
bool has(const std::vector<std::string>& list, const std::string& t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

// A run in memory of one row of five pixels and two frames.
void five_pixel_run(const std::vector<float>& frame1, const std::vector<float>& frame2) {
  // Fills the record by hand, with no instrument or data file. The reset comes first because it
  // would undo the settings below. Both vectors must hold five values, as they are indexed without
  // a check.
  fresh_viewer();
  Vanex_Test_Access::values<D::Mode2D_Record>().Npix_X = 5;
  Vanex_Test_Access::values<D::Mode2D_Record>().Npix_Y = 1;
  D::Setup_Pixel_Axes();
  Vanex_Test_Access::values<D::Mode2D_Record>().Run_List.allocate(1);
  IR::SXtal_Numor& run = Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1);
  run.numor = 7;
  run.nb_frames = 2;
  run.counts.allocate(5, 2);
  for (int p = 1; p <= 5; ++p)
    run.counts(p, 1) = frame1[static_cast<size_t>(p - 1)], run.counts(p, 2) = frame2[static_cast<size_t>(p - 1)];
  // The state of a viewer that has read one run: a list of one, its first run current, its first
  // frame shown.
  Vanex_Test_Access::values<D::Mode2D_Record>().Numor_Count = 1;
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Index = 1;
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = 1;
}

// Scale 0 shows the counts as they are, 1 their natural logarithm, 2 their square root, each for a
// single frame and for the sum over the frames.
TEST(Mode2DImage, FramesSumsAndTheirScales) {
  struct Case {
    int scale;
    bool projection;
    std::vector<float> want;
  };
  // Frame 1: 0, 0.5, 1, e^2, -4; frame 2: 0, 0.25, 0, 0, 8.
  const float e2 = std::exp(2.0f);
  // A projection is summed first and scaled afterwards. Pixel 5 holds -4 and 8: frame 1 alone
  // gives 0 under the logarithm and the root, while the sum of 4 gives log 4 and 2. Pixel 2 sums
  // to 0.75, whose logarithm would be negative, so it shows 0.
  const Case cases[] = {{0, false, {0.0f, 0.5f, 1.0f, e2, -4.0f}},
                        {0, true, {0.0f, 0.75f, 1.0f, e2, 4.0f}},
                        {1, false, {0.0f, 0.0f, 0.0f, 2.0f, 0.0f}},  // below 1, and 1 itself, show 0
                        {1, true, {0.0f, 0.0f, 0.0f, 2.0f, std::log(4.0f)}},
                        {2, false, {0.0f, std::sqrt(0.5f), 1.0f, std::exp(1.0f), 0.0f}},  // negatives 0
                        {2, true, {0.0f, std::sqrt(0.75f), 1.0f, std::exp(1.0f), 2.0f}}};
  for (const Case& c : cases) {
    // The trace reads as two digits, scale then projection: 21 is the square root of the sum.
    SCOPED_TRACE(c.scale * 10 + c.projection);
    // The run is made anew for each case, so nothing carries over from the one before.
    five_pixel_run({0.0f, 0.5f, 1.0f, e2, -4.0f}, {0.0f, 0.25f, 0.0f, 0.0f, 8.0f});
    Vanex_Test_Access::values<D::Mode2D_Record>().Intensity_Scale = c.scale;
    Vanex_Test_Access::values<D::Mode2D_Record>().Projection_Mode = c.projection;
    Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = 1;
    D::Build_Frame_Image();
    for (int x = 1; x <= 5; ++x) EXPECT_NEAR(D::State().Frame_Image(x, 1), c.want[static_cast<size_t>(x - 1)], 1e-5f);
  }
  // A frame the run does not hold, and counts that are no number, give zeros.
  five_pixel_run({std::nanf(""), 1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  // The last case left the square root and the projection on. The checks here need single frames,
  // so they count on the reset inside five_pixel_run: a projection would make pixel 2 nonzero
  // whichever frame is asked for.
  D::Build_Frame_Image();
  EXPECT_EQ(D::State().Frame_Image(1, 1), 0.0f);
  // The run has two frames. Pixel 2 was 1 in the image just built, so a 0 shows that the old image
  // was overwritten and not left standing.
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = 3;
  D::Build_Frame_Image();
  EXPECT_EQ(D::State().Frame_Image(2, 1), 0.0f);
}

TEST(Mode2DImage, TitlesOfFramesCutsAndProjections) {
  show_run_401();
  D::Show_Frame_Image();
  EXPECT_EQ(D::State().Map_Title.trimmed(), "2D contour plot, Numor:     401  Frame:   5");
  EXPECT_TRUE(D::State().Image_Drawn);
  EXPECT_TRUE(has(texts(K::TargetBitmap, D::State().Map_Bitmap), "2D contour plot, Numor:     401  Frame:   5"));
  EXPECT_TRUE(has(texts(K::TargetBitmap, D::State().Map_Bitmap), "X-Horizontal PIXEL"));
  // The title has seven places for the run number and three for the frame. Eight digits and the
  // frame 1000 do not fit, and as in Fortran output the fields fill with asterisks instead of
  // being cut short.
  Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1).numor = 12345678;
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = 1000;
  D::Show_Frame_Image();
  EXPECT_EQ(D::State().Map_Title.trimmed(), "2D contour plot, Numor: *******  Frame: ***");
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = 5;
  Vanex_Test_Access::values<D::Mode2D_Record>().Projection_Mode = true;
  D::Show_Frame_Image();
  EXPECT_EQ(D::State().Map_Title.trimmed(), "2D contour plot of projection for all frames");

  Vanex_Test_Access::values<D::Mode2D_Record>().Projection_Mode = false;
  // The grid is built before the reciprocal mode is switched on, because the images that follow
  // are cut from it.
  ASSERT_TRUE(D::Build_Reciprocal_Grid());
  Vanex_Test_Access::values<D::Mode2D_Record>().Reciprocal_Mode = true;
  // Layer k lies at Grid_Min + (k - 1) * Grid_Step, so the layer nearest l = 0 is -min / step,
  // rounded, plus 1. A minimum of -0.5 and a step of 0.1 would give layer 6.
  const int k0 = static_cast<int>(std::lround(-D::State().Grid_Min(3) / D::State().Grid_Step(3))) + 1;
  // In reciprocal mode Current_Frame counts layers of the grid along the viewing axis, not frames
  // of the run.
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = k0;
  D::Show_Frame_Image();
  EXPECT_EQ(D::State().Map_Title.trimmed(),
            "Reciprocal Space contour plot cut at qL:" + vx::rt::sformat("(f8.3)", D::State().Grid_L(k0)));
  EXPECT_EQ(D::State().Frame_Image.extent(1), D::State().Grid_NH);
  EXPECT_TRUE(has(texts(K::TargetBitmap, D::State().Map_Bitmap), " H-(r.l.u.)"));
  EXPECT_TRUE(has(texts(K::TargetBitmap, D::State().Map_Bitmap), " K-(r.l.u.)"));
  // The view directions are separate flags, so the old one is cleared when another is set.
  Vanex_Test_Access::values<D::Mode2D_Record>().View_L = false;
  Vanex_Test_Access::values<D::Mode2D_Record>().View_H = true;
  Vanex_Test_Access::values<D::Mode2D_Record>().Current_Frame = 2;
  D::Show_Frame_Image();
  EXPECT_EQ(D::State().Map_Title.trimmed(),
            "Reciprocal Space contour plot cut at qH:" + vx::rt::sformat("(f8.3)", D::State().Grid_H(2)));
  EXPECT_TRUE(has(texts(K::TargetBitmap, D::State().Map_Bitmap), " L-(r.l.u.)"));
  // A projection has no cut position: the title names the axis and carries no value, although
  // Current_Frame is still 2.
  Vanex_Test_Access::values<D::Mode2D_Record>().Projection_Mode = true;
  D::Show_Frame_Image();
  EXPECT_EQ(D::State().Map_Title.trimmed(), "Reciprocal Space contour plot projection along H:");
}

// The pixel number runs along x first: (28 - 1) * 32 + 16 = 880, which is where the spot is looked
// up.
TEST(Mode2DMap, TheStrongestPixelShowsTheTopLevelColourAndTheBackgroundTheLowest) {
  show_run_401();
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_type = 5;
  D::Redraw_2D_Views();
  ASSERT_NE(D::State().Map_Bitmap, 0);
  // Pixel 880 of frame 5 is x 16, row 28.
  EXPECT_EQ(map_colour(16.0f, 28.0f), rgb(VP::Preferences().contour_level_colours(20)));
  // A point far from the spot. With counts from 3 to 877 and 20 levels a band is 43.7 wide, so a
  // background below about 46 stays in the first colour.
  EXPECT_EQ(map_colour(4.0f, 4.0f), rgb(VP::Preferences().contour_level_colours(1)));
  const D::Graph_Settings_Record& r = D::Graph_Settings()(1);
  EXPECT_EQ(r.plot_xmin, 1.0f);
  EXPECT_EQ(r.plot_xmax, 32.0f);
  EXPECT_EQ(r.zmax, 877.0f);
  EXPECT_EQ(r.zmin, 3.0f);
  EXPECT_EQ(r.plot_x1, vanex_graphics::State().Plot_Frame(2));  // side margins equal to the bottom one
  EXPECT_EQ(r.plot_x2, 1.0f - vanex_graphics::State().Plot_Frame(2));
  EXPECT_EQ(r.units_x2, vanex_graphics::State().Window_Units(3));
  // The limits are held as low x, high x, low y, high y; the fourth is the top row of the image.
  EXPECT_EQ(D::State().Shown_Limits(4), 32.0f);
  // The key: "1 Min" to "20 Max".
  const std::vector<std::string> drawn = texts(K::TargetBitmap, D::State().Map_Bitmap);
  EXPECT_TRUE(has(drawn, "1 Min"));
  EXPECT_TRUE(has(drawn, "20 Max"));
}

// Draws one image twice, by the viewer and by the kit's own filled contour, and asks for nearly
// the same pixels from less than a third of the recorded figures.
TEST(Mode2DMap, TheFilledMapPaintsTheKitsFilledContourWithFewerFigures) {
  show_run_401();
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_type = 5;
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_granularity = 8;
  Vanex_Test_Access::values<VP::Preferences_Record>().title.position = 1;
  D::Redraw_2D_Views();
  const QImage ours = map_picture();
  const size_t our_figures = T::primitives(K::TargetBitmap, D::State().Map_Bitmap).size();
  // The same image through the kit's own filled contour, onto a picture of the same size in the same units.
  const D::Graph_Settings_Record r = D::Graph_Settings()(1);
  const vx::rt::Mat<float>& img = D::State().Frame_Image;
  const int nx = img.extent(1), ny = img.extent(2);
  // x runs fastest, in the order the kit is given nx and ny: the spot at x 16, row 28 becomes
  // element 27 * 32 + 15 = 879.
  std::vector<double> z;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) z.push_back(img(i, j));
  int kit_map = 0;
  K::WBitmapCreate(kit_map, ours.width(), ours.height());
  K::IGrSelect(K::TargetBitmap, kit_map);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(r.units_x1, r.units_y1, r.units_x2, r.units_y2);
  K::IPgArea(r.plot_x1, r.plot_y1, r.plot_x2, r.plot_y2);
  K::IPgUnits(r.plot_xmin, r.plot_ymin, r.plot_xmax, r.plot_ymax);
  K::IPgNewPlot(K::PgContourPlot, 8, nx * ny);
  std::vector<double> levels;
  for (int i = 1; i <= 8; ++i) {
    const int c = VP::Preferences().contour_level_colours(i);
    K::IPgStyle(i, 4, 0, 1, c, c);
    // Each level is the upper bound of its band, so the eighth equals the maximum. For counts from
    // 3 to 877 the first is 3 + 874 / 8 = 112.25.
    levels.push_back(static_cast<double>(r.zmin) + static_cast<double>(i * (r.zmax - r.zmin)) / 8.0);
  }
  K::IPgContourLevels(levels);
  K::IPgConFill2(z, nx, ny);
  const QImage kit = T::picture(K::TargetBitmap, kit_map).convertToFormat(QImage::Format_RGB32);
  const size_t kit_figures = T::primitives(K::TargetBitmap, kit_map).size();
  // Inside the plot area, off its border and its ticks: the spots' bands agree pixel by pixel.
  const QRgb background = rgb(VP::Preferences().contour_level_colours(1)).rgb();
  const int px1 = static_cast<int>(r.plot_x1 * ours.width()) + 12,
            px2 = static_cast<int>(r.plot_x2 * ours.width()) - 12;
  // Plot heights grow upwards and picture rows downwards, so the plot's upper edge gives the first
  // row. The 12 pixels taken off each side leave out the border and ticks.
  const int py1 = static_cast<int>((1.0f - r.plot_y2) * ours.height()) + 12;
  const int py2 = static_cast<int>((1.0f - r.plot_y1) * ours.height()) - 12;
  int banded = 0, same = 0, shown_background = 0;
  for (int y = py1; y <= py2; ++y)
    for (int x = px1; x <= px2; ++x) {
      const QRgb a = ours.pixel(x, y), b = kit.pixel(x, y);
      // Pixels that are background in both pictures are set aside, since their large number would
      // hide differences at the spots. A pixel that is background in just one of them is counted,
      // as a mismatch.
      if (a == background && b == background) {
        ++shown_background;
        continue;
      }
      ++banded;
      if (a == b) ++same;
    }
  EXPECT_GT(shown_background, 0);
  // Without a least number of coloured pixels the next check would pass on an empty map, as 0 >=
  // 0. That check lets about one pixel in a hundred differ.
  EXPECT_GT(banded, 500);
  EXPECT_GE(same, banded * 99 / 100) << same << " of " << banded;
  EXPECT_LT(our_figures * 3, kit_figures) << our_figures << " figures, the kit's " << kit_figures;
}

TEST(Mode2DMap, LevelsOfTheFilledStyleAreClampedAndStoredBack) {
  struct Case {
    int asked, drawn, resolution_asked, resolution;
  };
  // Asked for 3 levels the map draws 4, and for 25 it draws 20; the resolution is likewise brought
  // from 2 to 3 and from 60 to 50. A value within the limits can change too: 13 levels become 12,
  // while a resolution of 30 stays.
  const Case cases[] = {{3, 4, 2, 3}, {25, 20, 60, 50}, {13, 12, 30, 30}};
  show_run_401();
  Vanex_Test_Access::values<VP::Preferences_Record>().contour_type = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // Both preferences are set again for each case, because the redraw writes the values it used
    // back into them.
    Vanex_Test_Access::values<VP::Preferences_Record>().contour_granularity = c.asked;
    Vanex_Test_Access::values<VP::Preferences_Record>().contour_levels = c.resolution_asked;
    D::Redraw_2D_Views();
    EXPECT_EQ(VP::Preferences().contour_granularity, c.drawn);
    EXPECT_EQ(VP::Preferences().contour_levels, c.resolution);
    const std::vector<std::string> drawn = texts(K::TargetBitmap, D::State().Map_Bitmap);
    EXPECT_TRUE(has(drawn, std::to_string(c.drawn) + " Max"));
    // The bands are filled in the first colours of the list and in no colour after them.
    std::vector<int> fills;
    // Lines and texts are left out: what counts is the colour of filled polygons and rectangles.
    for (const T::Primitive_Record& p : T::primitives(K::TargetBitmap, D::State().Map_Bitmap))
      if (p.fill != 0 && (p.kind == "polygon" || p.kind == "rectangle")) fills.push_back(p.colour);
    const auto& colours = VP::Preferences().contour_level_colours;
    EXPECT_TRUE(std::find(fills.begin(), fills.end(), colours(c.drawn)) != fills.end());
    // With 20 levels drawn there is no next colour to look for, and entry 21 of the list is not
    // read.
    if (c.drawn < 20) {
      EXPECT_TRUE(std::find(fills.begin(), fills.end(), colours(c.drawn + 1)) == fills.end());
    }
  }
}

// For each style it is enough that the drawing reaches the axis title. The flat map is then drawn
// in style 6, the last one of the loop.
TEST(Mode2DMap, EveryStyleDrawsAndAFlatMapTakesTheRangeZeroToOne) {
  show_run_401();
  for (int style = 0; style <= 6; ++style) {
    SCOPED_TRACE(style);
    Vanex_Test_Access::values<VP::Preferences_Record>().contour_type = style;
    D::Redraw_2D_Views();
    EXPECT_TRUE(has(texts(K::TargetBitmap, D::State().Map_Bitmap), "Y-Vertical PIXEL"));
  }
  // With all counts 0 the lowest and highest values are equal. The range 0 to 1 keeps the levels
  // from falling together on one value.
  Vanex_Test_Access::values<D::Mode2D_Record>().Run_List(1).counts.fill_zero();
  D::Redraw_2D_Views();
  EXPECT_EQ(D::Graph_Settings()(1).zmin, 0.0f);
  EXPECT_EQ(D::Graph_Settings()(1).zmax, 1.0f);
  // A window reaching outside the image is kept to it.
  D::Draw_Detector_Map(-10.0f, 50.0f, 20.0f, 90.0f);
  // The limits are stored as they were asked for, even where they lie outside the image's 32
  // columns.
  EXPECT_EQ(D::State().Shown_Limits(1), -10.0f);
  // Neither 3.0e9 nor a NaN fits a 32-bit int, and converting one unchecked is undefined in C++,
  // so the limits must be bounded before they become cell numbers.
  D::Draw_Detector_Map(-3.0e9f, 3.0e9f, std::nanf(""), 1.0e30f);
  EXPECT_EQ(D::State().Shown_Limits(2), 3.0e9f);
}

TEST(Mode2DCurves, ACrossSectionThroughTheSpotPeaksAtItsInterpolatedValue) {
  show_run_401();
  // The section is sampled from Frame_Image, so the image of frame 5 has to exist before the curve
  // is taken.
  D::Build_Frame_Image();
  // A line across the spot at row 28.3 from x 6.1 to x 26.1: points 0.4 apart; the 25th is x 15.7.
  vx::rt::Mat<float> line;
  orvl_math_general::points_in_line2d({6.1f, 28.3f}, {26.1f, 28.3f}, 50, line);
  for (int i = 1; i <= 50; ++i)
    Vanex_Test_Access::values<D::Mode2D_Record>().Section_Points(1, i) = line(1, i),
    Vanex_Test_Access::values<D::Mode2D_Record>().Section_Points(2, i) = line(2, i);
  // Plot mode 0 takes the curve along Section_Points; mode 1, used in the omega scan test, takes
  // one value for each frame.
  Vanex_Test_Access::values<D::Mode2D_Record>().Plot_Mode = 0;
  D::Extract_Scan_Curve();
  const vx::rt::Mat<float>& img = D::State().Frame_Image;
  float best = -1.0f, expected_best = -1.0f;
  for (int i = 1; i <= 50; ++i) {
    // The weights of the four corners, as a bilinear interpolation on the image grid gives them.
    const float x = line(1, i), y = line(2, i);
    // The cell's lower corner and the fractions beyond it: row 28.3 gives k = 28 and v = 0.3, so
    // row 28 weighs 0.7 and row 29 0.3. The whole line lies inside the image, so j + 1 and k + 1
    // need no bound.
    const int j = static_cast<int>(std::floor(x)), k = static_cast<int>(std::floor(y));
    const float u = x - static_cast<float>(j), v = y - static_cast<float>(k);
    const float want = (1 - u) * (1 - v) * img(j, k) + u * (1 - v) * img(j + 1, k) + (1 - u) * v * img(j, k + 1) +
                       u * v * img(j + 1, k + 1);
    EXPECT_NEAR(D::State().Section_Intensities(i), want, 1e-3f * std::max(1.0f, want));
    best = std::max(best, D::State().Section_Intensities(i));
    expected_best = std::max(expected_best, want);
  }
  EXPECT_NEAR(best, expected_best, 1e-2f);
  // Makes sure that the line really crosses the spot; two curves of plain background would agree
  // as well.
  EXPECT_GT(best, 200.0f);

  // Drawn in the section window: 0 at the bottom of the y axis, the line's x range across.
  int section = 0;
  K::WindowOpenChild(section, "Cross Section", 400, 300);
  Vanex_Test_Access::values<D::Mode2D_Record>().Section_Window = section;
  Vanex_Test_Access::values<D::Mode2D_Record>().Select_Tool = 1;
  D::Redraw_2D_Views();
  // Record 3 belongs to the cross section, as 1 does to the map and 2 to the scan.
  const D::Graph_Settings_Record& r = D::Graph_Settings()(3);
  EXPECT_FLOAT_EQ(r.plot_xmin, 6.1f);
  EXPECT_FLOAT_EQ(r.plot_xmax, 26.1f);
  EXPECT_EQ(r.plot_ymin, 0.0f);
  // The y axis leaves a tenth of the highest value free above the curve.
  EXPECT_NEAR(r.plot_ymax, 1.1f * best, 1e-3f * best);
  EXPECT_EQ(r.plot_x1, 0.15f);
  EXPECT_TRUE(has(texts(K::TargetWindow, section), "Cross Section"));
  EXPECT_TRUE(has(texts(K::TargetWindow, section), "Pixels"));

  // A vertical line: its x range is empty, drawn from 0 to 1; points outside the image take its edge cells.
  for (int i = 1; i <= 50; ++i)
    Vanex_Test_Access::values<D::Mode2D_Record>().Section_Points(1, i) = 40.0f, Vanex_Test_Access::values<D::Mode2D_Record>().Section_Points(2, i) = -5.0f + i;
  D::Redraw_2D_Views();
  EXPECT_EQ(D::Graph_Settings()(3).plot_xmin, 0.0f);
  EXPECT_EQ(D::Graph_Settings()(3).plot_xmax, 1.0f);
  // Column 40 is held to 32. The rows run from -4 to 45, so the first point takes row 1 and the
  // last row 32. img refers to the viewer's own image, so it is the one the redraw has just made.
  EXPECT_EQ(D::State().Section_Intensities(1), img(32, 1));
  EXPECT_EQ(D::State().Section_Intensities(50), img(32, 32));
}

TEST(Mode2DCurves, TheOmegaScanPeaksAtTheSpotsFrameAndOtherInstrumentsHaveNone) {
  show_run_401();
  Vanex_Test_Access::values<D::Mode2D_Record>().Plot_Mode = 1;
  D::Redraw_2D_Views();
  // An ASSERT, because the loop below reads nine values. On a tie the strict comparison keeps the
  // earlier frame.
  ASSERT_EQ(D::State().Scan_Count, 9);
  int top = 1;
  for (int f = 2; f <= 9; ++f)
    if (D::State().Scan_Intensities(f) > D::State().Scan_Intensities(top)) top = f;
  EXPECT_EQ(top, 5);
  EXPECT_EQ(D::State().Shown_Limits(1), 1.0f);
  EXPECT_EQ(D::State().Shown_Limits(2), 9.0f);
  EXPECT_EQ(D::Graph_Settings()(2).plot_xmax, 9.0f);
  // The scan is drawn straight into the pane's window, whereas the map's texts are looked up in
  // its bitmap.
  const std::vector<std::string> drawn = texts(K::TargetWindow, D::State().Window_2D);
  EXPECT_TRUE(has(drawn, "Omega Scan"));
  EXPECT_TRUE(has(drawn, "Frames"));
  // The square root of the frames' totals.
  const float total5 = D::State().Scan_Intensities(5);
  Vanex_Test_Access::values<D::Mode2D_Record>().Intensity_Scale = 2;
  // The root is taken of a frame's total, not of each pixel before summing. The plain total was
  // copied beforehand because this call overwrites the curve.
  D::Extract_Scan_Curve();
  EXPECT_NEAR(D::State().Scan_Intensities(5), std::sqrt(total5), 1e-3f);

  // Just the name changes and run 401 stays loaded, so it is the instrument that decides whether
  // there is a scan. The count falls from 9 to 0 and a message takes the curve's place.
  Vanex_Test_Access::values<D::Mode2D_Record>().Instrument_Name = "M84";
  Vanex_Test_Access::values<D::Mode2D_Record>().Intensity_Scale = 0;
  D::Redraw_2D_Views();
  EXPECT_EQ(D::State().Scan_Count, 0);
  EXPECT_TRUE(has(texts(K::TargetWindow, D::State().Window_2D), D::No_Scan_Values));
}

TEST(Mode2DScreens, TheStartScreenBeforeAnyRead) {
  fresh_viewer();
  Vanex_Test_Access::values<vanex_configuration::Configuration_Record>().Program_Name = "PlotVane-2006";
  Vanex_Test_Access::values<vanex_configuration::Configuration_Record>().Program_Version = "Version: 4.2";
  Vanex_Test_Access::values<vanex_configuration::Configuration_Record>().Program_Date = "December 2026";
  open_pane();
  D::Draw_2D_Start_Screen();
  const std::vector<std::string> drawn = texts(K::TargetWindow, D::State().Window_2D);
  EXPECT_TRUE(has(drawn, "PlotVane-2006"));
  EXPECT_TRUE(has(drawn, "2D/3D Image Visualisation of 2D-detectors"));
  // Version and date share one line, joined by two blanks.
  EXPECT_TRUE(has(drawn, "Version: 4.2  December 2026"));
  // The start screen does not count as an image; the flag is seen set after Show_Frame_Image in
  // the titles test.
  EXPECT_FALSE(D::State().Image_Drawn);
}

}  // namespace
