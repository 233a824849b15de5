// The section drawing: levels and their colours, the contours against the peak's own circles, the filled bands, the
// 3-D view's transposed surface, the legend's room and texts, the oblique cell, the atom overlay and the layer sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "programs/densovue/densovue_plot_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

using namespace densovue_test;

namespace {

// Fixture that opens the viewer, puts in a peak map and a plot bitmap, and leaves the drawing
// itself to the test. The tests call draw_density_section and then examine the kit's record of
// primitives, the picture's pixels or the numbers left in session().display. Since pixel_of works
// through the units of the last drawing, it has to be called after a drawing, and again after a
// redraw that moves the frame.
class Sections : public ::testing::Test {
 protected:
  void SetUp() override {
    open_viewer();
    // The session is not made here, so settings changed by one test, such as plot_kind, legends or
    // atoms, have to be put back before the next.
    session().display = DS::Display_State{};
    put_cubic_peak();
    // By 21 exp(-r^2) - 1 this corner, 12 A^2 from the peak, would hold about 1.3e-4 more than -1,
    // too much for the 2e-5 that the level check allows. The node lies in layer 1 and not in the
    // drawn layer 17, so that check also shows that the range is the map's and not the section's.
    session().map.rho(1, 1, 1) = -1.0f;  // the floor exactly: the map runs from -1 to 20
    session().display.section_layer = {1, 1, 17};  // z = 0.5: the layer through the peak
    // A failed ASSERT below keeps the test body from drawing without a bitmap; TearDown still runs
    // and resets the kit.
    make_plot_bitmap();
    ASSERT_GT(session().display.plot_bitmap, 0) << K::Err_Kit_Mess.trimmed();
    ASSERT_GT(plot_picture().width(), 100);
  }
  void TearDown() override { K::test::reset(); }
};

// Picks the recorded lines of one colour. The result points into the kit's own record, so it must
// be used, or its points copied, before anything more is drawn.
std::vector<const K::test::Primitive_Record*> lines_in(int rgb) {
  std::vector<const K::test::Primitive_Record*> out;
  for (const auto& p : drawn())
    if ((p.kind == "line" || p.kind == "polyline") && p.colour == rgb) out.push_back(&p);
  return out;
}

}  // namespace

TEST_F(Sections, LevelsSpanTheMapAndEachLevelsLinesAreTheCircleOfItsValueInItsColour) {
  SE::draw_density_section(session());
  // Twenty levels cut the range into 21 equal steps: level i is -1 + i * (20 + 1) / 21 = i - 1, so
  // level 1 is 0 and level 20 is 19.
  for (int i = 1; i <= 20; ++i) EXPECT_NEAR(session().display.level_values[static_cast<size_t>(i - 1)], i - 1, 2e-5) << i;
  double cx = 0.0, cy = 0.0, ex = 0.0, ey = 0.0;
  pixel_of(0.5, 0.5, cx, cy);
  pixel_of(0.75, 0.5, ex, ey);
  const double pixels_per_angstrom = (ex - cx) / 1.0;  // 0.25 of 4 A
  ASSERT_GT(pixels_per_angstrom, 10.0);
  // The expected radius is the peak's formula solved for r. Level 1, value 0, gives sqrt(ln 21) =
  // 1.745 A, still inside the 2 A from the peak to the cell's edge, so the frame cuts none of
  // these circles. Level 19, value 18, gives sqrt(ln(21/19)) = 0.316 A.
  for (int i = 1; i <= 19; ++i) {
    SCOPED_TRACE(i);
    // Level i has palette entry 196 + i, so the levels take 197 to 216. The colour is what ties a
    // recorded line to its level.
    const int colour = K::IGrInfoPalette(196 + i);
    const auto lines = lines_in(colour);
    ASSERT_FALSE(lines.empty());
    // 21 exp(-r^2) - 1 = level: the circle of radius r around the peak, sampled on the grid's triangles.
    const double r = std::sqrt(-std::log((i - 1 + 1.0) / 21.0)) * pixels_per_angstrom;
    for (const auto* p : lines)
      for (size_t k = 0; k + 1 < p->points.size(); k += 2) {
        const double d = std::hypot(p->points[k] - cx, p->points[k + 1] - cy);
        // Crossings interpolated between grid nodes lie a little off the true circle, so the
        // allowance is 1.5 pixels plus 6 percent of the radius: 7.5 pixels at a radius of 100.
        EXPECT_NEAR(d, r, 1.5 + 0.06 * r);
      }
  }
  // Level 20 (value 19) lies above every node but the peak's: a small ring near the centre.
  std::set<std::string> texts;
  for (const auto& p : drawn())
    if (p.kind == "text") texts.insert(p.text);
  EXPECT_TRUE(texts.count("x/a"));
  EXPECT_TRUE(texts.count("y/b"));
}

// The distance of a point to the nearest segment of a set of polylines (x, y pairs each).
double distance_to(double x, double y, const std::vector<std::vector<double>>& polylines) {
  // Infinity remains the answer when no polyline has two points, so a comparison with an empty set
  // exceeds the caller's limit instead of passing.
  double best = std::numeric_limits<double>::infinity();
  for (const auto& l : polylines)
    for (size_t k = 0; k + 3 < l.size(); k += 2) {
      const double ax = l[k], ay = l[k + 1], dx = l[k + 2] - ax, dy = l[k + 3] - ay;
      const double q = dx * dx + dy * dy;
      // The foot of the perpendicular is held to the segment. For (0, 0) to (10, 0) and the point
      // (13, 4), t = 1.3 becomes 1 and the distance is hypot(3, 4) = 5. A segment of no length has
      // q = 0 and is measured as a point, which avoids the division by zero.
      const double t = q > 0.0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / q, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
  return best;
}

// Compares drawn and reference contours in both directions, since one direction alone misses a
// fault: stray lines show only from the drawn points, and a missing piece only from the reference
// points.
TEST_F(Sections, EachLevelsLinesFollowMatplotlibsContourOfTheSameSection) {
  // The reference: matplotlib's contour of the same layer's values at the levels 0 to 19, in fractional units.
  const std::vector<std::string> ref = reference_lines("cubic_peak_contours.ref");
  std::vector<std::vector<std::vector<double>>> expected;  // per level, its pieces in fractional units
  for (const std::string& l : ref) {
    // A "level" line opens a level, a "piece" line opens a polyline in it, and other lines add
    // their numbers to the last polyline. Numbers therefore need a level and a piece before them,
    // because back() on an empty vector is undefined.
    if (l.rfind("level", 0) == 0) expected.emplace_back();
    else if (l.rfind("piece", 0) == 0) expected.back().emplace_back();
    else for (double v : numbers_of(l)) expected.back().back().push_back(v);
  }
  ASSERT_EQ(expected.size(), 20u);
  SE::draw_density_section(session());
  for (size_t i = 1; i <= 20; ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    std::vector<std::vector<double>> reference;  // in pixels, through the drawing's own units
    // The pieces are turned into pixels here because the kit records its points in pixels and the
    // 1.5 limit is meant in pixels too.
    for (const auto& piece : expected[i - 1]) {
      std::vector<double> px;
      for (size_t k = 0; k + 1 < piece.size(); k += 2) {
        double x = 0.0, y = 0.0;
        pixel_of(piece[k], piece[k + 1], x, y);
        px.push_back(x);
        px.push_back(y);
      }
      reference.push_back(px);
    }
    std::vector<std::vector<double>> recorded;
    for (const auto* p : lines_in(K::IGrInfoPalette(196 + static_cast<int>(i)))) recorded.push_back(p->points);
    // With no drawn line the first loop below would leave worst at 0 and its check would pass.
    ASSERT_FALSE(recorded.empty());
    double worst = 0.0, worst_back = 0.0;
    for (const auto& l : recorded)
      for (size_t k = 0; k + 1 < l.size(); k += 2) worst = std::max(worst, distance_to(l[k], l[k + 1], reference));
    for (const auto& l : reference)
      for (size_t k = 0; k + 1 < l.size(); k += 2) worst_back = std::max(worst_back, distance_to(l[k], l[k + 1], recorded));
    EXPECT_LE(worst, 1.5) << "a drawn point off matplotlib's contour";
    EXPECT_LE(worst_back, 1.5) << "a piece of matplotlib's contour not drawn";
  }
}

TEST_F(Sections, FilledBandsHaveTheTopColourAtThePeakAndTheLowestFarFromIt) {
  session().display.plot_kind = 2;
  SE::draw_density_section(session());
  double cx = 0.0, cy = 0.0, fx = 0.0, fy = 0.0;
  // The peak's value of 20 lies above level 20 (19), so its pixel must have the last level colour,
  // entry 216. At (0.05, 0.05) the squared distance is 2 * 1.8^2 = 6.48 A^2 and the value about
  // -0.97. That is below level 1 (0), yet entry 197 is expected: the area under the first level is
  // painted too.
  pixel_of(0.5, 0.5, cx, cy);
  pixel_of(0.05, 0.05, fx, fy);
  const QImage img = plot_picture();
  EXPECT_EQ(rgb_of(img, static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))), K::IGrInfoPalette(216));
  EXPECT_EQ(rgb_of(img, static_cast<int>(std::lround(fx)), static_cast<int>(std::lround(fy))), K::IGrInfoPalette(197));
}

TEST_F(Sections, TheThreeDViewShowsTheTransposedSectionWithItsLabels) {
  session().display.plot_kind = 3;
  session().display.view_angle_1 = 30.0f;
  session().display.view_angle_2 = 40.0f;
  SE::draw_density_section(session());
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  K::IPgGetUnits(x1, y1, x2, y2);
  EXPECT_EQ(x1, session().display.section_origin[1]);  // the vertical axis across
  std::vector<std::string> texts;
  for (const auto& p : drawn())
    if (p.kind == "text") texts.push_back(p.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "y/b"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Density"), texts.end());
  // The surface is made of many small polygons; more than 100 tells it from a few filled shapes of
  // a frame.
  EXPECT_GT(std::count_if(drawn().begin(), drawn().end(), [](const auto& p) { return p.kind == "polygon"; }), 100);
  // Another view angle moves the picture: the angles reach the kit.
  const QImage first = plot_picture();
  session().display.view_angle_1 = 120.0f;
  SE::draw_density_section(session());
  // QImage compares the pixels, so this fails if the new angle leaves the picture as it was.
  EXPECT_NE(plot_picture(), first);
}

TEST_F(Sections, TheLegendMovesThePictureLeftAndListsTheLevelsInF10_3) {
  SE::draw_density_section(session());
  double a = 0, b = 0, c = 0, d = 0;
  pixel_of(0.0, 0.5, a, b);
  pixel_of(1.0, 0.5, c, d);
  // Pixel columns run from 0 to W - 1, so dividing by W - 1 gives a position as a fraction of the
  // picture's width. The mean of the section's left and right edges is then its centre.
  const double W = K::WInfoGrTarget(1);
  EXPECT_NEAR((a + c) / 2 / (W - 1), 0.5, 0.01);
  session().display.legends = true;
  SE::draw_density_section(session());
  pixel_of(0.0, 0.5, a, b);
  pixel_of(1.0, 0.5, c, d);
  // The centre moves from 0.50 to 0.45 and the section is at most about 0.68 wide. Its right edge
  // thus ends near 0.45 + 0.34 = 0.79, which leaves roughly a fifth of the width for the legend.
  EXPECT_NEAR((a + c) / 2 / (W - 1), 0.45, 0.01);
  EXPECT_LE((c - a) / (W - 1), 0.681);
  std::vector<std::string> texts;
  for (const auto& p : drawn())
    if (p.kind == "text") texts.push_back(p.text);
  // The level texts are ten characters wide with three decimals, so the leading blanks are part of
  // the match: five before 0.000 and four before 19.000.
  for (const char* t : {"     0.000", "    19.000", "plot test map"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}

// Draws degenerate maps in all three views and then odd bitmap sizes. For the 1 x 1 x 1 and the
// constant map no value is checked: coming through the drawing is the test.
TEST_F(Sections, BadMapsAndSizesDrawAFrameWithoutACrash) {
  struct Case {
    const char* what;
    int n;
    float value;  // NaN: one node not a number in a peak map
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{"1 x 1 x 1", 1, 2.0f}, Case{"constant", 8, 3.0f}, Case{"with a NaN", 8, nan}}) {
    SCOPED_TRACE(c.what);
    put_map(c.n, 4.0f, 4.0f, 4.0f, 90.0f, [&](float x, float, float) { return x * 10.0f; });
    // Only the constant map is filled. The others keep the ramp 10 x, which over 8 nodes ends at
    // 10 * 7/8 = 8.75.
    if (c.n == 8 && !std::isnan(c.value)) session().map.rho.fill(c.value);
    // The comma puts both assignments under the one condition. Both nodes lie in layer 1, the one
    // drawn below, and other nodes still hold the ramp's 0 and 8.75, so the finite range is
    // unchanged.
    if (std::isnan(c.value)) session().map.rho(2, 2, 1) = c.value, session().map.rho(3, 3, 1) = INFINITY;
    // Runs after the nodes are changed, so that the extension sees the constant or non-finite
    // values.
    Densovue_Map::extend_density_grid(session());
    session().display.section_layer = {1, 1, 1};
    for (int view : {1, 2, 3}) {
      session().display.plot_kind = view;
      session().display.legends = view == 2;
      SE::draw_density_section(session());
      // A NaN and an infinity are gaps: the contours and bands of the other nodes are drawn.
      if (std::isnan(c.value) && view != 3) {
        // A contour may be recorded as a line or a polyline, a band as a polygon. More than 10 of
        // them shows that two bad nodes do not empty the whole section.
        EXPECT_GT(std::count_if(drawn().begin(), drawn().end(),
                                [&](const auto& p) { return p.kind == (view == 1 ? "polyline" : "polygon") ||
                                                            (view == 1 && p.kind == "line"); }),
                  10)
            << "view " << view;
      }
    }
    // The nodes that are no number stay out of the range: 0 to 8.75 of the finite ones.
    if (std::isnan(c.value)) { EXPECT_NEAR(session().display.level_values[19], 8.75f * 20.0f / 21.0f, 1e-3); }
  }
  put_cubic_peak(8);
  session().map.map_limits[0] = {0.3f, 0.3f};  // min = max along x: step 1.0
  Densovue_Map::extend_density_grid(session());
  session().display.plot_kind = 1;
  SE::draw_density_section(session());
  EXPECT_EQ(session().display.section_step[0], 1.0f);
  for (auto [w, h] : {std::pair{1, 1}, std::pair{4000, 3000}}) {
    // The new bitmap's handle goes into the same field that the drawing reads, so destroying and
    // creating must stay together before the next drawing.
    K::WBitmapDestroy(session().display.plot_bitmap);
    K::WBitmapCreate(session().display.plot_bitmap, w, h);
    SE::draw_density_section(session());
    EXPECT_EQ(plot_picture().width(), w);
  }
}

// With section_axis 3 the section holds the a and c axes, which meet at beta = 110 degrees. The
// section is then drawn in true lengths on a resampled grid, 17 points a side where the map has 8
// nodes.
TEST_F(Sections, AMonoclinicLayerIsResampledFramedTickedAndMasked) {
  put_map(8, 5.0f, 6.0f, 7.0f, 110.0f, [](float x, float y, float z) { return x + y + z; });
  session().display.section_axis = 3;
  session().display.section_layer = {1, 1, 1};
  SE::draw_density_section(session());
  ASSERT_TRUE(session().display.oblique_axes[2]);
  EXPECT_EQ(session().display.section_grid.extent(1), 17);
  EXPECT_EQ(session().display.section_grid.extent(2), 17);
  // The corners are stored as x, y pairs, so corner k begins at f[2 * (k - 1)] and corner 4 at
  // f[6].
  const auto& f = session().display.frame_corners;
  // The sides from corner 1: to corner 4 along z (length c), to corner 2 along x (length a), at the angle beta.
  const double sz = std::hypot(f[6] - f[0], f[7] - f[1]), sx = std::hypot(f[2] - f[0], f[3] - f[1]);
  EXPECT_NEAR(sz, 7.0, 1e-4);
  EXPECT_NEAR(sx, 5.0, 1e-4);
  // The dot product keeps its sign, so 110 degrees is told from its supplement 70: here it is 7 *
  // 5 * cos 110 = -11.97, where 70 degrees would give +11.97.
  const double cosine = static_cast<double>((f[6] - f[0]) * (f[2] - f[0]) + (f[7] - f[1]) * (f[3] - f[1])) / (sz * sx);
  EXPECT_NEAR(std::acos(cosine) * 180.0 / M_PI, 110.0, 1e-3);
  std::vector<std::string> limits;
  int short_lines = 0;
  for (const auto& p : drawn()) {
    if (p.kind == "text") limits.push_back(p.text);
    // Ticks are known only by their shape: a single segment, four coordinates, 4 pixels long. Any
    // other line of that length would be counted as well.
    if (p.kind == "line" && p.points.size() == 4 &&
        std::abs(std::hypot(p.points[2] - p.points[0], p.points[3] - p.points[1]) - 4.0) < 0.01)
      ++short_lines;
  }
  EXPECT_EQ(short_lines, 22);
  EXPECT_NE(std::find(limits.begin(), limits.end(), " 0.0"), limits.end());
  EXPECT_NE(std::find(limits.begin(), limits.end(), " 1.0"), limits.end());
  // The box corners outside the cell are the background's.
  const QImage img = plot_picture();
  double bx = 0, by = 0;
  const float xmin = session().display.oblique_origin[0], ymin = session().display.oblique_origin[1];
  const float xmax = session().display.oblique_end[0], ymax = session().display.oblique_end[1];
  int background = 0, probes = 0;
  for (auto [u, v] : {std::pair{xmin, ymin}, std::pair{xmin, ymax}, std::pair{xmax, ymin}, std::pair{xmax, ymax}}) {
    // Each probe is moved 2 percent of the box inward from its corner, to stay off the box's own
    // edge. The exact comparison with xmin and ymin works because u and v are copies of those
    // values.
    const float pu = u + 0.02f * (xmax - xmin) * (u == xmin ? 1 : -1), pv = v + 0.02f * (ymax - ymin) * (v == ymin ? 1 : -1);
    pixel_of(pu, pv, bx, by);
    ++probes;
    background += rgb_of(img, static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by))) == 0 ? 1 : 0;
  }
  EXPECT_EQ(probes, 4);
  // A slanted cell with one side along its box leaves two opposite box corners empty and fills the
  // other two, so at least two of the four probes must show the background, 0.
  EXPECT_GE(background, 2);
}

// Places seven atoms around the layer z = 0.5 and tells them apart by label and by circle colour.
// An atom is in the box when it is within one grid step, 1/32 = 0.03125, of the layer: Below and
// Above are 0.01 away, while Under is moved to 0.46855, just past the limit.
TEST_F(Sections, TheOverlayDrawsAtomsByTheirDistanceToTheLayerWithinTheBox) {
  ORVL_Atoms::Atom_List& a = session().instructions.atoms;
  const char* labels[] = {"On", "Below", "Above", "Top", "Under", "pk1", "PK2"};
  const float z[] = {0.5f, 0.49f, 0.51f, 0.5f, 0.5f, 0.5f, 0.5f};
  const float x[] = {0.5f, 0.3f, 0.7f, 1.0f, 0.5f, 0.2f, 0.8f};
  ORVL_Atoms::Allocate_Atom_List(7, a);
  for (int k = 1; k <= 7; ++k) {
    a.Atoms(k).Label = labels[k - 1];
    a.Atoms(k).Position = {x[k - 1], 0.5f, z[k - 1]};
  }
  a.Atoms(5).Position = {0.5f, 0.5f, 0.5f - 1.0f / 32.0f - 2e-4f};  // just below the box
  // P 1 has no operation but the identity, so further copies of an atom come from lattice
  // translations alone and the circle counts below stay predictable.
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 1", session().instructions.space_group);
  session().display.atoms = true;
  SE::draw_density_section(session());
  auto circles = [](int rgb) {
    int n = 0;
    for (const auto& p : drawn())
      if (p.kind == "ellipse" && p.colour == rgb) ++n;
    return n;
  };
  std::set<std::string> texts;
  for (const auto& p : drawn())
    if (p.kind == "text") texts.insert(p.text);
  EXPECT_TRUE(texts.count("On") && texts.count("Below") && texts.count("Above") && texts.count("Top"));
  EXPECT_FALSE(texts.count("Under") || texts.count("pk1") || texts.count("PK2"));
  EXPECT_GE(circles(0xFF), 2);  // On, and Top at x = 1 (and x = 0 by the translation)
  // The two off-layer colours have one circle each, for Below and Above; the counts do not say
  // which colour belongs to which side.
  EXPECT_EQ(circles(0xFF0000), 1);
  EXPECT_EQ(circles(0xA000), 1);
  for (const auto& p : drawn())
    if (p.kind == "ellipse" && p.colour == 0xFF && p.points.size() >= 4) {
      EXPECT_NEAR(p.points[2], 15.0, 0.5);
    }
  // The labels pk1 and PK2, in either case, mark peaks. They lie on the layer like On and were
  // left out above only because this switch was off.
  session().display.peaks = true;
  SE::draw_density_section(session());
  texts.clear();
  for (const auto& p : drawn())
    if (p.kind == "text") texts.insert(p.text);
  EXPECT_TRUE(texts.count("pk1") && texts.count("PK2"));
}

TEST_F(Sections, TheLayerSumAddsItsLayersWithTheFilterAndItsLevelsFollowTheSum) {
  put_map(48, 4.0f, 4.0f, 4.0f, 90.0f, [](float x, float y, float z) { return z < 0.25f ? -1.0f : x + y + z; });
  session().display.slab_mode = true;
  session().display.sum_interval_count = 1;
  session().display.sum_from = {0.0f, 0.0f};
  // On this grid z = 0.5 is layer 25, since (25 - 1) / 48 = 0.5, but the sum ends at layer 24: the
  // upper limit itself is left out.
  session().display.sum_to = {0.5f, 0.0f};
  SE::draw_density_section(session());
  const auto& rho = session().map.rho_ext;
  double expected = 0.0;
  float lo = 1e30f, hi = -1e30f;
  // Node (5, 7) has x + y = 4/48 + 6/48. Layers 1 to 12 give -12 and layers 13 to 24 give 2.5 +
  // 4.375 = 6.875, so the sum is -5.125.
  for (int l = 1; l <= 24; ++l) expected += static_cast<double>(rho(5, 7, l));
  EXPECT_NEAR(session().display.section_grid(5, 7), expected, 1e-3);
  // The whole summed section against numpy's sum of layers 1 to 24 of the same map.
  const std::vector<std::string> ref = reference_lines("ramp48_layer_sum.ref");
  // One line for the layer range and one for each node of the 49 x 49 section; the 49th node
  // closes the cell of 48 steps.
  ASSERT_EQ(ref.size(), 1u + 49u * 49u);
  EXPECT_EQ(ref[0], "1 24");
  ASSERT_EQ(session().display.section_grid.extent(1), 49);
  int off = 0;
  for (int j = 1; j <= 49; ++j)
    for (int i = 1; i <= 49; ++i) {
      // The first index runs fastest in the reference: node (5, 7) is at 1 + 6 * 49 + 4 = 299.
      const double want = std::stod(ref[static_cast<size_t>(1 + (j - 1) * 49 + (i - 1))]);
      // off++ is reached only for a node that is out of tolerance, so off counts every bad node
      // while messages stop after five.
      if (std::fabs(static_cast<double>(session().display.section_grid(i, j)) - want) > 1e-4 * (1.0 + std::fabs(want)) &&
          off++ < 5)
        ADD_FAILURE() << "node (" << i << ", " << j << "): " << session().display.section_grid(i, j) << " against " << want;
    }
  EXPECT_EQ(off, 0) << "nodes off numpy's sum";
  for (int j = 1; j <= 49; ++j)
    for (int i = 1; i <= 49; ++i) lo = std::min(lo, session().display.section_grid(i, j)), hi = std::max(hi, session().display.section_grid(i, j));
  // The range is taken from the summed section, not from the map, whose single values are far
  // smaller than a sum of 24 layers.
  EXPECT_NEAR(session().display.level_values[0], lo + (hi - lo) / 21.0f, 1e-3);
  // With the positive filter in place of all values, node (5, 7) loses the -12 of the lower layers
  // and becomes 6.875.
  session().display.add_all_values = false;
  session().display.add_positive_values = true;
  SE::draw_density_section(session());
  expected = 0.0;
  // Layers below z = 0.25 hold -1 and add nothing.
  for (int l = 13; l <= 24; ++l) expected += static_cast<double>(rho(5, 7, l));
  EXPECT_NEAR(session().display.section_grid(5, 7), expected, 1e-3);
}
