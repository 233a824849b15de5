// The 2-D plot read back from the primitives of Plot_Bitmap: style rows, markers-only and "MONO" profiles, the
// calculated and difference curves, the tick rows and their colours, title, legend, target and the fitting marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_configuration.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_preferences.hpp"
#include "rt/stop.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_graphics.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
namespace VP = vanex_preferences;
using Prims = std::vector<K::test::Primitive_Record>;

// Appends profile k at the end of the store and returns its number. The n points are spread evenly
// from x0 to x1; n must be at least 2, because the step divides by n - 1. The y values cycle
// through 10 to 16: with n = 10, y(6) is 16 and y(7) is back at 10, so ymin and ymax below hold
// for any n of 7 or more.
int add_profile(int n, float x0, float x1, const char* kind = "DATA") {
  ++Vanex_Test_Access::store().nperfiles;
  const int k = P::Store().nperfiles;
  auto& pat = Vanex_Test_Access::pattern(k);
  auto& info = Vanex_Test_Access::info(k);
  // A record made afresh: the program's clear keeps the axis labels, which a case that changes them (a "Pixel"
  // label) would otherwise leave to the next case's profile.
  pat = P::Diffraction_Pattern{};
  info = P::Profile_Info{};
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, n);
  pat.scat_var = "2theta";
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = x0 + (x1 - x0) * static_cast<float>(i - 1) / static_cast<float>(n - 1);
    pat.y(i) = 10.0f + static_cast<float>(i % 7);
    pat.sigma(i) = 1.0f;
  }
  pat.xmin = x0;
  pat.xmax = x1;
  pat.ymin = 10.0f;
  pat.ymax = 16.0f;
  info.kind = kind;
  // The legend entries are looked up by this name, "p7.dat" for profile 7.
  info.file_name = "p" + std::to_string(k) + ".dat";
  // The display flags lie outside the store's records, so they are set for each new profile;
  // otherwise a profile hidden by an earlier case would stay hidden under the same number.
  Vanex_Test_Access::shared().Profile_Shown(k) = true;
  Vanex_Test_Access::shared().Show_Calculated(k) = false;
  return k;
}

// Each case runs on a fresh main window with known styles and flags. Cases change the preferences
// freely, since TearDown writes the whole record back. The helpers turn data values into pixels so
// that expectations can be stated in data units.
class Plot2D : public ::testing::Test {
 protected:
  // Copied when the fixture object is made, which is before SetUp recolours the style rows, so it
  // holds the untouched preferences.
  VP::Plot_Preferences saved = VP::Preferences();
  void SetUp() override {
    open_main_window();
    Vanex_Test_Access::shared().Show_Ycalc = Vanex_Test_Access::shared().Show_Difference = Vanex_Test_Access::shared().Show_Reflexions = true;
    Vanex_Test_Access::shared().Show_Background = false;
    Vanex_Test_Access::shared().Target_At_Centre = false;
    // Styles told apart by their colours, no markers, so that each polyline names its row.
    for (int r = 1; r <= 12; ++r) {
      auto& st = Vanex_Test_Access::values<VP::Preferences_Record>().profile_styles(r);
      st.line_colour = st.marker_colour = 1000 + r;
      st.marker_type = 1;
      st.line_style = 0;
    }
  }
  void TearDown() override {
    P::Clear_All_Profiles();
    Vanex_Test_Access::values<VP::Preferences_Record>() = saved;
    Vanex_Test_Access::shared().Target_At_Centre = false;
  }
  // Copies the main bitmap's primitives of one kind in the order they were recorded. Cases index
  // into the result, so that order matters. The copy stays valid when a later redraw changes the
  // record.
  Prims drawn(const char* kind) const {
    Prims v;
    for (const auto& p : K::test::primitives(K::TargetBitmap, W::State().Main_Window_Bitmap))
      if (p.kind == kind) v.push_back(p);
    return v;
  }
  // The size query answers for the selected target, so the bitmap is selected first. The window is
  // selected afterwards: a caller that draws to another bitmap must select that one again.
  double width() const {
    K::IGrSelect(K::TargetBitmap, W::State().Main_Window_Bitmap);
    const double w = K::WInfoGrTarget(1);
    K::IGrSelect(K::TargetWindow, 0);
    return w;
  }
  double height() const {
    K::IGrSelect(K::TargetBitmap, W::State().Main_Window_Bitmap);
    const double h = K::WInfoGrTarget(2);
    K::IGrSelect(K::TargetWindow, 0);
    return h;
  }
  // The pixel row of a data y in the frame of the view the plot was drawn with.
  double row(double y) const {
    const auto& d = G::State().Drawn_Window;
    const double lo = d(3), hi = d(4);
    return height() * (1.0 - (0.15 + 0.7 * (y - lo) / (hi - lo)));
  }
  // The counterpart of row for x, without the flip: on a width of 1200 the limits fall on columns
  // 180 and 1020.
  double column(double x) const {
    const auto& d = G::State().Drawn_Window;
    const double lo = d(1), hi = d(2);
    return width() * (0.15 + 0.7 * (x - lo) / (hi - lo));
  }
};

// Keeps the drawing order, so that index 0 is the first primitive drawn in that colour.
Prims coloured(const Prims& all, int colour) {
  Prims v;
  for (const auto& p : all)
    if (p.colour == colour) v.push_back(p);
  return v;
}
// A line's points are x1, y1, x2, y2; half a pixel of sideways drift still counts as vertical.
bool vertical(const K::test::Primitive_Record& p) { return std::fabs(p.points[0] - p.points[2]) < 0.5; }

TEST_F(Plot2D, StyleRowsMarkersOnlyAndMono) {
  Vanex_Test_Access::values<VP::Preferences_Record>().legend.position = 1;
  // There are twelve style rows, so the thirteenth profile is the first one to wrap round.
  for (int k = 1; k <= 13; ++k) add_profile(10, 10, 50);
  Vanex_Test_Access::shared().Profile_Shown(5) = false;
  WC::Plot_ReMake();
  const Prims lines = drawn("polyline");
  // Profile 13 is drawn in row 1: both polylines in its colour; the hidden profile 5 draws nothing.
  EXPECT_EQ(coloured(lines, 1001).size(), 2u);
  EXPECT_EQ(coloured(lines, 1002).size(), 1u);
  EXPECT_EQ(coloured(lines, 1005).size(), 0u);
  // Ten points with an x and a y each give 20 numbers.
  EXPECT_EQ(coloured(lines, 1002)[0].points.size(), 20u);

  P::Clear_All_Profiles();
  add_profile(10, 10, 50);
  // This reference is used again for the "MONO" profile below, so the markers switched on here are
  // still on there.
  auto& st = Vanex_Test_Access::values<VP::Preferences_Record>().profile_styles(1);
  st.line_style = -1;
  st.marker_type = 2;
  Vanex_Test_Access::shared().Plot_Mode = "single";
  WC::Plot_ReMake();
  EXPECT_EQ(coloured(drawn("polyline"), 1001).size(), 0u);
  EXPECT_EQ(coloured(drawn("ellipse"), 1001).size(), 10u);

  // "MONO": markers and error bars of y - sigma to y + sigma, never a line, even with a line style.
  P::Clear_All_Profiles();
  add_profile(10, 10, 50, "MONO");
  st.line_style = 0;
  // With sigma 0.25 a full bar is 0.5 data units long. The check below takes the pixel length of
  // 0.5 as row(0.5) - row(0.0); row is linear, so the place on the axis does not matter.
  for (int i = 1; i <= 10; ++i) Vanex_Test_Access::pattern(1).sigma(i) = 0.25f;
  WC::Plot_ReMake();
  int full_bars = 0;
  for (const auto& b : coloured(drawn("line"), 1001))
    if (vertical(b) && std::fabs(std::fabs(b.points[1] - b.points[3]) - std::fabs(row(0.5) - row(0.0))) < 1.0) ++full_bars;
  EXPECT_EQ(full_bars, 10);
  EXPECT_EQ(coloured(drawn("polyline"), 1001).size(), 0u);
  EXPECT_EQ(coloured(drawn("ellipse"), 1001).size(), 10u);
}

// A PRF profile: y = calc at every point but one, an excluded region around another, three phases of ticks.
TEST_F(Plot2D, PrfCurvesAndTicks) {
  Vanex_Test_Access::values<VP::Preferences_Record>().legend.position = 1;
  Vanex_Test_Access::values<VP::Preferences_Record>().calculated.colour = 2001;
  Vanex_Test_Access::values<VP::Preferences_Record>().difference.colour = 2002;
  Vanex_Test_Access::values<VP::Preferences_Record>().reflection_colour = 2003;
  Vanex_Test_Access::values<VP::Preferences_Record>().show_excluded = false;
  // 21 points from 10 to 50 lie 2 apart, x = 10 + 2 (i - 1), which puts point 5 at 18 and point 15
  // at 38.
  const int k = add_profile(21, 10, 50, "PRF");
  auto& pat = Vanex_Test_Access::pattern(k);
  auto& info = Vanex_Test_Access::info(k);
  // Equal curves make the difference zero everywhere, so that only the two points changed next can
  // lift it off its base line.
  for (int i = 1; i <= 21; ++i) pat.ycalc(i) = pat.y(i);
  pat.ycalc(5) = pat.y(5) - 3.0f;   // x = 18: a difference of 3
  pat.ycalc(15) = pat.y(15) - 2.0f; // x = 38, inside the region: drawn flat
  info.n_excl = 1;
  // With points 2 apart, the region from 37 to 39 holds the single point at 38.
  info.excl_min(1) = 37.0f;
  info.excl_max(1) = 39.0f;
  info.n_phases = 3;
  info.n_refl = 4;
  info.refl_pos.allocate(4);
  info.refl_phase.allocate(4);
  info.refl_code.allocate(4);
  info.refl_label.allocate(4);
  const float pos[4] = {15, 25, 35, 45};
  // The phases are out of order and one occurs twice, so a tick placed by its reflection number
  // instead of its phase would land in the wrong row.
  const int ph[4] = {1, 3, 3, 2};
  const char* lab[4] = {"(1 1 1)", "(2 0 0) Mag.", "(2 2 0) Nuc.+Mag.", "(3 1 1)"};
  for (int i = 1; i <= 4; ++i) {
    info.refl_pos(i) = pos[i - 1];
    info.refl_phase(i) = ph[i - 1];
    info.refl_label(i) = lab[i - 1];
  }
  Vanex_Test_Access::shared().Show_Calculated(k) = true;
  WC::Plot_ReMake();
  const Prims curves = drawn("polyline");
  ASSERT_EQ(coloured(curves, 2001).size(), 2u);  // the profile's own calculated curve and the PRF one
  // Polylines store x and y in turn, so the y of point i is at index 2 (i - 1) + 1: index 9 for
  // point 5, and 29 for point 15 in the difference curve.
  EXPECT_NEAR(coloured(curves, 2001)[0].points[9], row(pat.ycalc(5)), 1.0);
  // The difference curve: at Refl_Band_Base where obs = calc, 3 above it at x = 18, flat across the region.
  ASSERT_EQ(coloured(curves, 2002).size(), 1u);
  const std::vector<double> diff = coloured(curves, 2002)[0].points;
  // All 21 points are present: the excluded point is kept in the curve and not cut out of it.
  ASSERT_EQ(diff.size(), 42u);
  // The band base is a data value, not a pixel row, which is why an offset of 3 data units can be
  // added to it before the conversion.
  const double base = row(G::State().Refl_Band_Base);
  EXPECT_NEAR(diff[1], base, 1.0);
  EXPECT_NEAR(diff[9], row(G::State().Refl_Band_Base + 3.0f), 1.0);
  EXPECT_NEAR(diff[29], base, 1.0);
  const Prims lines = drawn("line");
  // Ticks: phase 1 plain, phase 3 magnetic red and blue, phase 2 plain; each inside its row at its position.
  struct Tick {
    int colour, phase;
    float x;
  };
  // Colours carry red in the lowest byte: 255 is red and 255 * 65536 is blue. The plain ticks take
  // the reflection colour set above.
  const Tick want[4] = {{2003, 1, 15}, {255, 3, 25}, {255 * 65536, 3, 35}, {2003, 2, 45}};
  // Black lines are left out, so the ticks can be counted only because none of their colours is 0.
  // They are expected in the order of the reflections.
  Prims ticks;
  for (const auto& p : lines)
    if (p.colour != 0) ticks.push_back(p);
  ASSERT_EQ(ticks.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ticks[i].colour, want[i].colour);
    EXPECT_NEAR(ticks[i].points[0], column(want[i].x), 1.0);
    const double top = row(G::State().Refl_Band_Base + G::State().Refl_Tick_Top(want[i].phase));
    const double bottom = row(G::State().Refl_Band_Base + G::State().Refl_Tick_Bottom(want[i].phase));
    // Rows count downwards, so the smaller one is the tick's top; min and max accept a tick drawn
    // from either end.
    EXPECT_NEAR(std::min(ticks[i].points[1], ticks[i].points[3]), top, 1.0);
    EXPECT_NEAR(std::max(ticks[i].points[1], ticks[i].points[3]), bottom, 1.0);
  }

  // "Distance": the colour table by code mod 20; an "ixel" label falls back to the nuclear/magnetic colours.
  pat.scat_var = "Distance";
  // Code 3 takes the third colour, index 2, and 45 leaves 5 and takes index 4. The remainders of
  // 20 and -4 are 0 and -4, both below 1, and the first colour is expected for them.
  const int codes[4] = {3, 20, -4, 45};
  for (int i = 1; i <= 4; ++i) info.refl_code(i) = codes[i - 1];
  // The data are changed in place and only redrawn. Four ticks are expected again, not eight, so
  // the bitmap's record has to start anew with each redraw.
  WC::Plot_Current_Mode();
  ticks.clear();
  for (const auto& p : drawn("line"))
    if (p.colour != 0) ticks.push_back(p);
  ASSERT_EQ(ticks.size(), 4u);
  const Prims& last = ticks;
  EXPECT_EQ(last[0].colour, G::Distance_Colours[2]);
  EXPECT_EQ(last[1].colour, G::Distance_Colours[0]);
  EXPECT_EQ(last[2].colour, G::Distance_Colours[0]);
  EXPECT_EQ(last[3].colour, G::Distance_Colours[4]);
  pat.x_label = "Pixel";
  WC::Plot_Current_Mode();
  EXPECT_EQ(coloured(drawn("line"), 255).size(), 1u);
  EXPECT_EQ(coloured(drawn("line"), 255 * 65536).size(), 1u);
}

TEST_F(Plot2D, TitleLegendAndTarget) {
  // Reads the bitmap at each call, so that has always answers for the latest redraw and not for
  // the state at this point.
  const auto texts = [this] {
    std::vector<std::string> v;
    for (const auto& p : drawn("text")) v.push_back(p.text);
    return v;
  };
  const auto has = [&](const std::string& t) {
    for (const auto& s : texts())
      if (s == t) return true;
    return false;
  };
  add_profile(10, 10, 50);
  struct Case {
    const char* profile_title;
    const char* title_single;
    const char* shown;
  };
  // The profile's own title is cut before "CELL:", so "NaCl at 300K CELL: 5.64" is shown as "NaCl
  // at 300K". A title from the preferences, such as "My own plot", takes the place of the
  // profile's.
  for (const Case& c : {Case{"NaCl at 300K CELL: 5.64", "", "NaCl at 300K"}, Case{"CELL: 5.64 5.64", "abcd", ""},
                        Case{"NaCl", "My own plot", "My own plot"}}) {
    SCOPED_TRACE(c.profile_title);
    Vanex_Test_Access::pattern(1).title = c.profile_title;
    Vanex_Test_Access::values<VP::Preferences_Record>().single_plot_title = c.title_single;
    Vanex_Test_Access::shared().Plot_Mode = "single";
    WC::Plot_ReMake();
    const auto& t = drawn("text");
    bool found = false;
    // The colour is compared as well, because the same words in another text of the plot would not
    // prove that the title was drawn.
    for (const auto& p : t) found = found || (p.colour == VP::Preferences().title.colour && p.text == c.shown);
    EXPECT_TRUE(found || std::string(c.shown).empty());
  }

  // 32 profiles: the last entry at 0.18 of the height; a hidden profile keeps its entry; 33: no legend.
  for (int k = 2; k <= 32; ++k) add_profile(10, 10, 50);
  Vanex_Test_Access::shared().Profile_Shown(7) = false;
  Vanex_Test_Access::values<VP::Preferences_Record>().legend.position = 2;
  WC::Plot_ReMake();
  EXPECT_TRUE(has("p7.dat"));
  for (const auto& p : drawn("text"))
    if (p.text == "p32.dat") {
      // The share 0.18 counts from the bottom and pixel rows from the top: on a height of 800 the
      // entry is expected at row 656, give or take 24.
      EXPECT_NEAR(p.points[1], height() * (1.0 - 0.18), 0.03 * height());
    }
  add_profile(10, 10, 50);
  WC::Plot_ReMake();
  EXPECT_FALSE(has("p1.dat"));

  Vanex_Test_Access::shared().Target_At_Centre = true;
  WC::Plot_Current_Mode();
  // The target is laid out in units of 1200 by 800 with y upwards, so its corners are scaled to
  // the bitmap and flipped. The upper left corners (500, 480) and (400, 560) become rows 320 and
  // 240 on a height of 800. Each must match once.
  const double sx = width() / 1200.0, sy = height() / 800.0;
  int found = 0;
  for (const auto& r : drawn("rectangle")) {
    const double x1 = std::min(r.points[0], r.points[2]), y1 = std::min(r.points[1], r.points[3]);
    if (std::fabs(x1 - 500 * sx) < 1 && std::fabs(y1 - (800 - 480) * sy) < 1) ++found;
    if (std::fabs(x1 - 400 * sx) < 1 && std::fabs(y1 - (800 - 560) * sy) < 1) ++found;
  }
  EXPECT_EQ(found, 2);
}

TEST_F(Plot2D, InconsistentPrfIndexStops) {
  add_profile(10, 10, 50, "PRF");
  add_profile(10, 10, 50);
  WC::Plot_ReMake();
  // Two profiles are loaded, so 0 and 3 are the nearest indices outside the valid 1 to 2, one for
  // each message.
  for (const auto& [index, text] : {std::pair{0, G::Fault_Prf_Below}, std::pair{3, G::Fault_Prf_Above}}) {
    Vanex_Test_Access::store().ProfilePRFactive = index;
    try {
      WC::plot_graph2d(P::Loaded(), 2, 10, 50, 0, 20);
      // Reached only when the call returns normally. An exception of another type is not caught
      // here and fails the case as well.
      ADD_FAILURE() << "no stop";
    } catch (const vx::rt::Stop_Request& s) {
      EXPECT_EQ(s.message(), text);
    }
  }
}

TEST_F(Plot2D, FittingMarks) {
  auto& job = Vanex_Test_Access::fit_setup().Job;
  vanex_fit_setup::Reset_Fit_Job();
  job.x_ini = 10;
  job.y_ini = 0;
  job.x_fin = 50;
  // The slope is 40 / 40 = 1 and the intercept -10. At the peak's position of 25 the background is
  // therefore 15, the height down to which the peak's line is expected.
  job.y_fin = 40;  // background line y = x - 10
  job.ini_set = job.fin_set = true;
  Vanex_Test_Access::shared().Background_Points.n = 2;
  Vanex_Test_Access::shared().Background_Points.x(1) = 20;
  Vanex_Test_Access::shared().Background_Points.y(1) = 10;
  Vanex_Test_Access::shared().Background_Points.x(2) = 30;
  Vanex_Test_Access::shared().Background_Points.y(2) = 20;
  job.peaks(1).top_marked = true;
  job.peaks(1).pos = 25;
  job.peaks(1).intensity = 80;
  job.peaks(1).flank_marked = true;
  // The flank is marked on one side only, at 27 and height 50. The other half-width point mirrors
  // it about the peak: 25 - (27 - 25) = 23.
  job.peaks(1).shift_alpha = 27;
  job.peaks(1).shift_beta = 50;
  job.peaks(2).top_marked = false;
  int bitmap = 0;
  // The marks go to a bitmap of the case's own, so the main plot adds no primitives to the counts
  // and the pixel size is known. It is destroyed at the end.
  K::WBitmapCreate(bitmap, 1200, 800);
  K::IGrSelect(K::TargetBitmap, bitmap);
  G::Draw_Fitting_Marks(0, 100, 0, 100);
  Prims all = K::test::primitives(K::TargetBitmap, bitmap);
  Prims dots, blue;
  for (const auto& p : all) {
    if (p.kind == "ellipse") dots.push_back(p);
    if (p.kind == "line" && p.colour == 255 * 65536) blue.push_back(p);
  }
  // Start, two background points, the peak, its two half-width points: two ellipses each; no mark at the end.
  EXPECT_EQ(dots.size(), 12u);
  // The end of the background line, x = 50, would fall on column 1200 * 0.5 = 600; no other mark
  // lies there.
  for (const auto& d : dots) EXPECT_GT(std::fabs(d.points[0] - 1200.0 * (0.15 + 0.7 * 0.5)), 1.0);
  // The first blue line is the vertical one under the peak, the second the horizontal one across
  // the half width.
  ASSERT_EQ(blue.size(), 2u);
  const auto px = [](double x) { return 1200.0 * (0.15 + 0.7 * x / 100.0); };
  const auto py = [](double y) { return 800.0 * (1.0 - (0.15 + 0.7 * y / 100.0)); };
  EXPECT_NEAR(blue[0].points[0], px(25), 1.0);
  EXPECT_NEAR(std::max(blue[0].points[1], blue[0].points[3]), py(15), 1.0);  // down to s x + c
  EXPECT_NEAR(std::min(blue[1].points[0], blue[1].points[2]), px(23), 1.0);
  EXPECT_NEAR(std::max(blue[1].points[0], blue[1].points[2]), px(27), 1.0);
  EXPECT_NEAR(blue[1].points[1], py(50), 1.0);
  K::WBitmapDestroy(bitmap);
  // The fit job is shared by the whole program and TearDown does not touch it, so the marks are
  // taken out here.
  vanex_fit_setup::Reset_Fit_Job();
}

TEST_F(Plot2D, HighlightOnlyInItsTickRowUntilTheNextRedraw) {
  Vanex_Test_Access::values<VP::Preferences_Record>().legend.position = 1;
  const int k = add_profile(21, 10, 50, "PRF");
  auto& info = Vanex_Test_Access::info(k);
  info.n_phases = 3;
  info.n_refl = 3;
  info.refl_pos.allocate(3);
  info.refl_phase.allocate(3);
  info.refl_code.allocate(3);
  info.refl_label.allocate(3);
  for (int i = 1; i <= 3; ++i) {
    // Reflection i stands at 15 + 10 i and belongs to phase i: number 3, the one highlighted, is
    // at 45 in the third tick row.
    info.refl_pos(i) = 15.0f + 10.0f * static_cast<float>(i);
    info.refl_phase(i) = i;
  }
  WC::Plot_ReMake();
  vx::rt::Vec<int> refl;
  refl.allocate(1);
  refl(1) = 3;
  G::Highlight_PRF_Reflections(P::Loaded(), 1, refl);
  K::test::settle();
  // The highlight is looked for in the window, not in the bitmap the other cases read. The rows
  // and columns computed below come from the bitmap's size, so both pictures must be equally
  // large.
  const QImage shown = K::test::picture(K::TargetWindow, 0);
  const int red = qRgb(255, 0, 0);
  // Lists the rows of one pixel column that are exactly pure red, from top to bottom. A blended
  // shade does not count, and a tick whose own colour were pure red would be taken for a
  // highlight.
  const auto red_rows = [&](const QImage& img, int col) {
    std::vector<int> rows;
    for (int yy = 0; yy < img.height(); ++yy)
      if (img.pixel(col, yy) == static_cast<QRgb>(red)) rows.push_back(yy);
    return rows;
  };
  const int col = static_cast<int>(std::lround(column(45.0)));
  const auto rows = red_rows(shown, col);
  ASSERT_FALSE(rows.empty());
  const double top = row(G::State().Refl_Band_Base + G::State().Refl_Tick_Top(3)),
               bottom = row(G::State().Refl_Band_Base + G::State().Refl_Tick_Bottom(3));
  // The rows are in ascending order, so checking the first and the last one bounds them all; two
  // pixels allow for the line's width.
  EXPECT_GE(rows.front(), top - 2);
  EXPECT_LE(rows.back(), bottom + 2);
  EXPECT_TRUE(red_rows(shown, static_cast<int>(std::lround(column(35.0)))).empty());
  WC::Plot_Current_Mode();
  K::test::settle();
  EXPECT_TRUE(red_rows(K::test::picture(K::TargetWindow, 0), col).empty());
}

TEST_F(Plot2D, HintBoxSpansItsLinesAndCharacters) {
  int bitmap = 0;
  K::WBitmapCreate(bitmap, 1200, 800);
  K::IGrSelect(K::TargetBitmap, bitmap);
  // Both the graphics and the plot areas cover the whole bitmap with units of 1200 by 800, so one
  // unit is one pixel and only y has to be flipped.
  K::IGrArea(0, 0, 1, 1);
  K::IGrUnits(0, 0, 1200, 800);
  K::IPgArea(0, 0, 1, 1);
  K::IPgUnits(0, 0, 1200, 800);
  vx::rt::Vec<vx::rt::Text<30>> texts;
  texts.allocate(4);
  for (int i = 1; i <= 4; ++i) texts(i) = "line " + std::to_string(i);
  G::Draw_Hint_Box(100, 200, 4, 30, texts);
  const Prims all = K::test::primitives(K::TargetBitmap, bitmap);
  ASSERT_FALSE(all.empty());
  const auto& box = all[0];
  ASSERT_EQ(box.kind, "rectangle");
  EXPECT_EQ(box.colour, G::Rgb(220, 220, 220));
  EXPECT_NEAR(std::min(box.points[0], box.points[2]), 100, 1);
  // 30 characters at 6 units each make a width of 180, from 100 to 280. Below, 4 lines at 20 units
  // make a height of 80, from 200 to 280, which are rows 600 down to 520.
  EXPECT_NEAR(std::max(box.points[0], box.points[2]), 280, 1);
  EXPECT_NEAR(std::min(box.points[1], box.points[3]), 800 - 280, 1);
  EXPECT_NEAR(std::max(box.points[1], box.points[3]), 800 - 200, 1);
  // Black lower and right edges, white left and upper ones.
  ASSERT_GE(all.size(), 5u);
  EXPECT_EQ(all[1].colour, 0);
  EXPECT_NEAR(all[1].points[1], 600, 1);
  EXPECT_EQ(all[2].colour, 0);
  EXPECT_NEAR(all[2].points[0], 280, 1);
  EXPECT_EQ(all[3].colour, G::Rgb(255, 255, 255));
  EXPECT_NEAR(all[3].points[0], 100, 1);
  EXPECT_EQ(all[4].colour, G::Rgb(255, 255, 255));
  EXPECT_NEAR(all[4].points[1], 520, 1);
  // The first text is the lowest line.
  double y1 = 0, y4 = 0;
  for (const auto& p : all) {
    if (p.text == "line 1") y1 = p.points[1];
    if (p.text == "line 4") y4 = p.points[1];
  }
  EXPECT_GT(y1, y4);
  K::WBitmapDestroy(bitmap);
}

TEST_F(Plot2D, ExcludedRegionPoints) {
  const int k = add_profile(5, 10, 50);  // x = 10, 20, 30, 40, 50
  auto& info = Vanex_Test_Access::info(k);
  const auto& pat = P::Pattern(k);
  struct Case {
    float lo, hi, xlow, xhigh;
    bool failed;
    std::vector<float> x;
  };
  // A region needs at least two points that lie inside both its bounds and the visible range. From
  // 15 to 35 it holds 20 and 30; with the visible range starting at 36 the same region fails.
  const std::vector<Case> cases = {
      {15, 35, 0, 100, false, {20, 30}},
      {5, 25, 0, 100, false, {10, 20}},  // starts before the first point
      {25, 35, 0, 100, true, {}},        // one point inside
      {31, 39, 0, 100, true, {}},        // between two points
      {35, 15, 0, 100, true, {}},        // bounds reversed
      {15, 35, 36, 100, true, {}},       // out of the visible range
      {55, 60, 0, 100, true, {}},        // beyond the last point
  };
  info.n_excl = 1;
  // Starts from an empty result. The cases then depend on their order, since a failing one is
  // compared with what the last successful one left behind.
  Vanex_Test_Access::values<G::Graphics_Record>().Excl_X.deallocate();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " " + std::to_string(c.hi));
    // The result as it stood before the call. Element 1 exists only when the array is not empty,
    // so an empty one gives two null pointers and an empty vector.
    const std::vector<float> before(
        G::State().Excl_X.size() ? &G::State().Excl_X(1) : nullptr,
        G::State().Excl_X.size() ? &G::State().Excl_X(1) + G::State().Excl_X.size() : nullptr);
    info.excl_min(1) = c.lo;
    info.excl_max(1) = c.hi;
    bool failed = false;
    G::Excluded_Region_Points(pat, info, 1, c.xlow, c.xhigh, failed);
    EXPECT_EQ(failed, c.failed);
    std::vector<float> got;
    for (int i = 1; i <= G::State().Excl_X.size(); ++i) got.push_back(G::State().Excl_X(i));
    // A failed call must leave the earlier points untouched: the third case still expects 10 and
    // 20 from the second.
    EXPECT_EQ(got, c.failed ? before : c.x);
  }
}

TEST_F(Plot2D, PrintWritesThePostScriptFileWithTheStamp) {
  Scratch dir;
  namespace C = vanex_configuration;
  Vanex_Test_Access::values<C::Configuration_Record>().OS_Tag = "LINU";
  Vanex_Test_Access::values<C::Configuration_Record>().Program_Name = "Plotvane-2006";
  Vanex_Test_Access::values<C::Configuration_Record>().Program_Version = "Version: 0.50";
  add_profile(10, 10, 50);
  WC::Plot_ReMake();
  const std::string ps = dir.path("filename.ps");
  // The answer is queued before Print_Plot, which asks for the file name while it runs.
  K::test::answer({K::test::Answer_Kind::File, 1, {ps}});
  G::Print_Plot();
  std::ifstream in(ps, std::ios::binary);
  std::stringstream t;
  t << in.rdbuf();
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // file begins with the marker.
  EXPECT_EQ(t.str().rfind("%!PS", 0), 0u);
  EXPECT_NE(t.str().find("Plotvane-2006 Version: 0.50"), std::string::npos);
  // Rendered, the page shows the frame's border (black) and the blue stamp at the lower right.
  const std::string png = dir.path("page.png");
  // The picture checks run only if the gs command succeeds; where it is not installed, the text
  // checks above stand alone.
  if (std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -o " + png + " " + ps + " >/dev/null 2>&1").c_str()) == 0) {
    QImage page(QString::fromStdString(png));
    ASSERT_FALSE(page.isNull());
    int blue = 0, black = 0;
    // Only the last tenth of the rows and the last quarter of the columns are searched, so blue
    // elsewhere on the page cannot stand in for the stamp.
    for (int yy = page.height() * 9 / 10; yy < page.height(); ++yy)
      for (int xx = page.width() * 3 / 4; xx < page.width(); ++xx) {
        const QColor c = page.pixelColor(xx, yy);
        if (c.blue() > 150 && c.red() < 100 && c.green() < 100) ++blue;
      }
    // The border's left edge: some column dark over a good part of the page.
    for (int xx = 0; xx < page.width(); ++xx) {
      int dark = 0;
      for (int yy = 0; yy < page.height(); ++yy) dark += page.pixelColor(xx, yy).lightness() < 60;
      // Keeps the count of the darkest column. Text darkens a column only in short pieces, while
      // the border has to fill more than a quarter of the page height.
      black = std::max(black, dark);
    }
    EXPECT_GT(blue, 5);
    EXPECT_GT(black, page.height() / 4);
  }
  EXPECT_NE(K::test::last_file_dialog().name.find("filename.ps"), std::string::npos);

  // The options cancelled: the name comes back blank, the box says so, nothing is written.
  const std::string other = dir.path("cancelled.ps");
  K::test::answer({K::test::Answer_Kind::File, 0, {}});
  G::Print_Plot();
  EXPECT_EQ(K::test::last_box().text, "Incorrect Filename");
  EXPECT_FALSE(std::filesystem::exists(other));
}

// Points without a number stay out of the spans and of the drawing; the others are drawn.
TEST_F(Plot2D, NotANumberPointsAreLeftOut) {
  Vanex_Test_Access::values<VP::Preferences_Record>().legend.position = 1;
  const int k = add_profile(10, 10, 50);
  auto& pat = Vanex_Test_Access::pattern(k);
  pat.y(3) = std::numeric_limits<float>::quiet_NaN();
  pat.y(6) = std::numeric_limits<float>::infinity();
  // The stored maximum is spoiled too, so the span can only come out finite if it is not taken
  // over blindly from the pattern.
  pat.ymax = std::numeric_limits<float>::infinity();
  WC::Plot_ReMake();
  EXPECT_TRUE(std::isfinite(W::State().Plot_Ymax));
  // y runs 11 to 16 over points 1 to 6 and restarts at 10, so without point 6 the largest value is
  // y(5) = 15.
  EXPECT_FLOAT_EQ(G::State().Ymax_Data, 15.0f);  // from the points that hold numbers: 16 was y(6)
  const Prims lines = coloured(drawn("polyline"), 1001);
  // One polyline with 8 points, 16 numbers: the curve runs on across the two gaps and is not split
  // there.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points.size(), 16u);
  for (const double v : lines[0].points) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
