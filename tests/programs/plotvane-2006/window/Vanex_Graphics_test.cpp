// The plot limits and the redraw by plot mode: the spans with their side clipping, the PRF band and tick layout, the
// menus and mode Plot_ReMake leaves, Focus, the mode table of the redraw and the marks of the tools in their frame.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "window/vanex_graphics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "core/vanex_fit_setup.hpp"
#include "core/vanex_preferences.hpp"
#include "rt/stop.hpp"
#include "vanex_window_test_support.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
namespace PD = vanex_plot_pending;

// One excluded x region, lower bound then upper. The bounds are stored as given and not sorted,
// which lets XSpanTable pass a reversed region on purpose.
struct Region {
  float lo, hi;
};

// A profile of points (x, y) in the next slot, its recorded limits taken from the points that hold numbers.
int add_profile(const std::vector<std::pair<float, float>>& pts, const char* kind = "DATA", const char* var = "2theta",
                std::initializer_list<Region> excl = {}, int phases = 0) {
  // The count goes up first, so the new count is also the 1-based slot of the new profile. Tests
  // that add two profiles can therefore address them as 1 and 2.
  ++Vanex_Test_Access::store().nperfiles;
  const int k = P::Store().nperfiles;
  auto& pat = Vanex_Test_Access::pattern(k);
  auto& info = Vanex_Test_Access::info(k);
  P::Clear_Pattern(pat);
  P::Clear_Profile_Info(info);
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, static_cast<int>(pts.size()));
  pat.scat_var = var;
  // The limits start inverted so that the first finite value replaces both. x and y are tested
  // separately, so a point with a NaN x still counts for the y limits. With no finite value at all
  // the limits would stay inverted at 1e30 and -1e30.
  float xl = 1e30f, xh = -1e30f, yl = 1e30f, yh = -1e30f;
  for (int i = 1; i <= pat.npts; ++i) {
    pat.x(i) = pts[i - 1].first;
    pat.y(i) = pts[i - 1].second;
    if (std::isfinite(pat.x(i))) xl = std::min(xl, pat.x(i)), xh = std::max(xh, pat.x(i));
    if (std::isfinite(pat.y(i))) yl = std::min(yl, pat.y(i)), yh = std::max(yh, pat.y(i));
  }
  pat.xmin = xl;
  pat.xmax = xh;
  pat.ymin = yl;
  pat.ymax = yh;
  info.kind = kind;
  info.n_phases = phases;
  // The region count is raised before it is used as an index because the exclusion tables are
  // 1-based. The first region lands in element 1.
  for (const Region& r : excl) {
    ++info.n_excl;
    info.excl_min(info.n_excl) = r.lo;
    info.excl_max(info.n_excl) = r.hi;
  }
  return k;
}

// Evenly spaced points on a straight line, both ends included. ramp(10, 50, 0, 1) gives x = 10,
// 14, ... 50 and y = 0, 0.1, ... 1. n must be at least 2, since the step divides by n - 1.
std::vector<std::pair<float, float>> ramp(float x0, float x1, float y0, float y1, int n = 11) {
  std::vector<std::pair<float, float>> v;
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    v.push_back({x0 + t * (x1 - x0), y0 + t * (y1 - y0)});
  }
  return v;
}

// The fixture for tests that read the shared window state after a redraw. That state outlives a
// single test, so SetUp puts the switches, mark counts and fit flag at known values. A test
// needing something else must set it after SetUp and before the redraw.
class Graphics : public ::testing::Test {
 protected:
  void SetUp() override {
    open_main_window();
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().ignore_excluded_at_sides = false;
    Vanex_Test_Access::shared().Show_Difference = Vanex_Test_Access::shared().Show_Reflexions = true;
    Vanex_Test_Access::shared().Peak_List.n = Vanex_Test_Access::shared().Background_Points.n = Vanex_Test_Access::shared().N_HKL_Marks = 0;
    Vanex_Test_Access::shared().Fitted_State = false;
  }
  // Removes the profiles and turns the side clipping off again, so that a test which enabled it
  // does not change the x spans seen by the next one.
  void TearDown() override {
    P::Clear_All_Profiles();
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().ignore_excluded_at_sides = false;
  }
};

// Cases of the x span: the first and last x of every profile, narrowed by the regions at the sides when the
// preference asks for it, unclipped when the clipping leaves nothing.
TEST_F(Graphics, XSpanTable) {
  // Each row is a full setup: profiles[i] goes with regions[i], so both lists need the same
  // length. An empty inner list means a profile without regions.
  struct Case {
    const char* name;
    bool ignore_sides;
    std::vector<std::vector<std::pair<float, float>>> profiles;
    std::vector<std::vector<Region>> regions;
    float xmin, xmax;
  };
  // The span is the union of the clipped profiles. With 0-12 on a profile from 10 to 50 its left
  // end becomes 12, but a second profile starting at 5 still gives min(12, 5) = 5. With 0-12,
  // 20-22 and 45-99 the ends move to 12 and 45, and the inner region has no effect. The single
  // point at 30 is widened by 5 percent each way, 1.5, to 28.5 and 31.5.
  const std::vector<Case> cases = {
      {"second wider than first", false, {ramp(10, 50, 0, 1), ramp(5, 60, 0, 1)}, {{}, {}}, 5, 60},
      {"0-12 on the first, second starts below", true, {ramp(10, 50, 0, 1), ramp(5, 60, 0, 1)},
       {{{0, 12}}, {}}, 5, 60},
      {"0-12 on the only profile", true, {ramp(10, 50, 0, 1)}, {{{0, 12}}}, 12, 50},
      {"regions at both sides, one inside", true, {ramp(10, 50, 0, 1)}, {{{0, 12}, {20, 22}, {45, 99}}}, 12, 45},
      {"the same regions without the preference", false, {ramp(10, 50, 0, 1)}, {{{0, 12}, {45, 99}}}, 10, 50},
      {"a region covering the first profile", true, {ramp(10, 50, 0, 1), ramp(20, 40, 0, 1)},
       {{{0, 100}}, {}}, 20, 40},
      {"every profile covered: unclipped", true, {ramp(10, 50, 0, 1), ramp(20, 40, 0, 1)},
       {{{0, 100}}, {{5, 45}}}, 10, 50},
      {"a region with its bounds reversed is skipped", true, {ramp(10, 50, 0, 1)}, {{{12, 0}}}, 10, 50},
      {"one-point profile widened", false, {{{30, 1}}}, {{}}, 28.5f, 31.5f},
      {"NaN at the ends: the points that hold numbers",
       false,
       {{{std::numeric_limits<float>::quiet_NaN(), 1}, {11, 2}, {19, 3}, {std::numeric_limits<float>::infinity(), 4}}},
       {{}},
       11,
       19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so each row has to drop the profiles of the row before
    // it. Otherwise add_profile would append to them and widen the span.
    P::Clear_All_Profiles();
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().ignore_excluded_at_sides = c.ignore_sides;
    for (size_t i = 0; i < c.profiles.size(); ++i) {
      const int k = add_profile(c.profiles[i]);
      for (const Region& r : c.regions[i]) {
        auto& info = Vanex_Test_Access::info(k);
        ++info.n_excl;
        info.excl_min(info.n_excl) = r.lo;
        info.excl_max(info.n_excl) = r.hi;
      }
    }
    // The mode left by the previous row is put back to "none", so every row enters Plot_ReMake
    // from the same state.
    Vanex_Test_Access::shared().Plot_Mode = "none";
    WC::Plot_ReMake();
    EXPECT_FLOAT_EQ(G::State().Xmin_Data, c.xmin);
    EXPECT_FLOAT_EQ(G::State().Xmax_Data, c.xmax);
    // Compared exactly: the x view takes the data span as it is, without the margin that the y
    // view gets.
    EXPECT_EQ(W::State().Plot_Xmin, G::State().Xmin_Data);
    EXPECT_EQ(W::State().Plot_Xmax, G::State().Xmax_Data);
    EXPECT_LT(W::State().Plot_Ymin, W::State().Plot_Ymax);
  }
}

// Calls the clipping directly. The preference is off here by SetUp, yet the span is clipped, so
// the choice whether to clip lies with the caller.
TEST_F(Graphics, ClippedSpanAlone) {
  add_profile(ramp(10, 50, 0, 1), "DATA", "2theta", {{0, 12}});
  // The first profile is clipped to 12-50. Here 1-4 covers the start at 3 and 38-41 covers the end
  // at 40, leaving 4-38. The union of the two is min(12, 4) = 4 to max(50, 38) = 50.
  add_profile(ramp(3, 40, 0, 1), "DATA", "2theta", {{1, 4}, {38, 41}});
  float a = 0, b = 0;
  // Starts as true so that the check below passes only if the call writes the flag.
  bool empty = true;
  G::X_Range_Inside_Exclusions(P::Loaded(), a, b, empty);
  EXPECT_FALSE(empty);
  EXPECT_FLOAT_EQ(a, 4.0f);  // a region starting before the first point moves the left end to its upper bound
  EXPECT_FLOAT_EQ(b, 50.0f);
}

// The y span is -100 to 300, a height of 400. The view adds 5 percent, 20, at each end, giving
// -120 and 320. The reflection band is 14 percent high, 56, and its base lies at -100 - 56 = -156.
// The lower limit for a PRF plot is 20 percent below the data, -100 - 80 = -180. These are
// computed even though neither profile is a PRF.
TEST_F(Graphics, YSpanMarginsAndFlatProfiles) {
  add_profile(ramp(10, 20, 100, 300));
  add_profile(ramp(10, 20, -100, 200));
  WC::Plot_ReMake();
  EXPECT_FLOAT_EQ(G::State().Ymin_Data, -100.0f);
  EXPECT_FLOAT_EQ(G::State().Ymax_Data, 300.0f);
  EXPECT_FLOAT_EQ(W::State().Plot_Ymax, 320.0f);
  EXPECT_FLOAT_EQ(W::State().Plot_Ymin, -120.0f);
  EXPECT_FLOAT_EQ(G::State().Refl_Band_Height, 56.0f);
  EXPECT_FLOAT_EQ(G::State().Refl_Band_Base, -156.0f);
  EXPECT_FLOAT_EQ(G::State().Ymin_Prf, -180.0f);
  EXPECT_EQ(G::State().Pattern_First, 1);
  EXPECT_EQ(G::State().Pattern_Last, 2);
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");

  P::Clear_All_Profiles();
  // A flat profile has no height to scale by, so the data limits are spread by 5 percent of the
  // value: 500 - 25 = 475 and 500 + 25 = 525. The usual margin is then added outside these, which
  // is why the view must start lower than 475.
  add_profile(ramp(10, 20, 500, 500));
  Vanex_Test_Access::shared().Plot_Mode = "none";
  WC::Plot_ReMake();
  EXPECT_FLOAT_EQ(G::State().Ymin_Data, 475.0f);
  EXPECT_FLOAT_EQ(G::State().Ymax_Data, 525.0f);
  EXPECT_LT(W::State().Plot_Ymin, G::State().Ymin_Data);
}

// A PRF profile in slot 2 must still be found and must drive the layout. The data run from 0 to
// 100, so the band is 14 high and the view begins at Ymin_Prf, -20, rather than at the -5 of an
// ordinary plot.
TEST_F(Graphics, PrfLoadedSecondSetsTheBandAndTicks) {
  add_profile(ramp(10, 50, 0, 100));
  add_profile(ramp(10, 50, 0, 100), "PRF", "2theta", {}, 3);
  WC::Plot_ReMake();
  EXPECT_TRUE(P::Store().ProfilePRFpresent);
  EXPECT_EQ(P::Store().ProfilePRFactive, 2);
  EXPECT_EQ(G::State().PRF_Nphases, 3);
  EXPECT_EQ(W::State().Plot_Ymin, G::State().Ymin_Prf);
  // The band is divided into 8 units per phase plus 20, which is 44 for three phases. Row i has
  // its top at 10 + 8(i - 1) units below the band top and is 7 units tall. For a band of 14 the
  // unit is about 0.318, so row 1 runs from about 10.82 down to 8.59, measured from the band base.
  const float band = G::State().Refl_Band_Height, u = band / 44.0f;
  EXPECT_FLOAT_EQ(G::State().Refl_Tick_Unit, u);
  EXPECT_FLOAT_EQ(G::State().Refl_Tick_Top(1), band - 10 * u);
  EXPECT_FLOAT_EQ(G::State().Refl_Tick_Bottom(1), band - 17 * u);
  EXPECT_FLOAT_EQ(G::State().Refl_Tick_Top(3), band - 26 * u);
  EXPECT_FLOAT_EQ(G::State().Refl_Tick_Bottom(3), band - 33 * u);

  // More phases than the tables hold: rows for 16.
  Vanex_Test_Access::info(2).n_phases = 20;
  Vanex_Test_Access::shared().Plot_Mode = "multi";
  WC::Plot_ReMake();
  // The phase count is capped at 16, and the unit follows the capped count: 8 * 16 + 20 = 148,
  // where 20 phases would have given 180.
  EXPECT_EQ(G::State().PRF_Nphases, 16);
  EXPECT_FLOAT_EQ(G::State().Refl_Tick_Unit, G::State().Refl_Band_Height / 148.0f);
}

TEST_F(Graphics, ScatteringVariableMenus) {
  add_profile(ramp(10, 50, 0, 1), "DATA", "2theta");
  add_profile(ramp(1000, 5000, 0, 1), "DATA", "TOF");
  // The menu items start in the opposite state to the one expected after the redraw, so a redraw
  // that leaves them alone fails the checks.
  K::WMenuSetState(40042, K::ItemEnabled, 1);
  K::WMenuSetState(40043, K::ItemEnabled, 1);
  K::WMenuSetState(40016, K::ItemEnabled, 0);
  WC::Plot_ReMake();
  EXPECT_TRUE(W::State().Different_Scat_Var);
  EXPECT_EQ(enabled(40042), 0);
  EXPECT_EQ(enabled(40043), 0);
  EXPECT_EQ(enabled(40016), 1);

  // The TOF profile gone: 2theta enabled, TOF left as it was.
  Vanex_Test_Access::store().nperfiles = 1;
  // Only the profile count was lowered; the second pattern keeps its data and its TOF variable.
  // The check therefore also shows that slots beyond the count are ignored.
  WC::Plot_ReMake();
  EXPECT_FALSE(W::State().Different_Scat_Var);
  EXPECT_EQ(enabled(40042), 1);
  EXPECT_EQ(enabled(40043), 0);

  // A variable that is neither 2theta nor TOF must turn both items off, so both are enabled first.
  Vanex_Test_Access::pattern(1).scat_var = "d-spacing";
  K::WMenuSetState(40042, K::ItemEnabled, 1);
  K::WMenuSetState(40043, K::ItemEnabled, 1);
  WC::Plot_ReMake();
  EXPECT_EQ(enabled(40042), 0);
  EXPECT_EQ(enabled(40043), 0);
}

TEST_F(Graphics, OnePrfProfileGivesSingleWithTheToolsOffAndDraws) {
  add_profile(ramp(10, 50, 0, 100), "PRF", "2theta", {}, 1);
  // The counts are set above zero so that the zero sum checked below can only come from the redraw
  // clearing the marks. Plot_ReMake drops peaks, background points and HKL marks when the profile
  // is a PRF.
  Vanex_Test_Access::shared().Peak_List.n = 3;
  Vanex_Test_Access::shared().Background_Points.n = 4;
  Vanex_Test_Access::shared().N_HKL_Marks = 2;
  // The menus are taken from the same list the window code exposes, and are enabled first so that
  // each one has to be switched off by the redraw. The menu number is printed on failure because
  // the loop has no trace of its own.
  for (const int n : G::Menus_Off_For_PRF) K::WMenuSetState(n, K::ItemEnabled, 1);
  WC::Plot_ReMake();
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "single");
  EXPECT_EQ(W::State().Tool_State, 0);
  EXPECT_EQ(W::State().Peak_List.n + W::State().Background_Points.n + W::State().N_HKL_Marks, 0);
  for (const int n : G::Menus_Off_For_PRF) EXPECT_EQ(enabled(n), 0) << n;
  EXPECT_EQ(PD::Calls("plot_graph2d"), 1);
  EXPECT_EQ(vx::rt::trim(status(5)), "single");
}

TEST_F(Graphics, NoProfileDrawsTheStartScreenOnly) {
  // A marker value. With no profile the redraw must return before it writes any view limits, so 7
  // has to survive.
  Vanex_Test_Access::shared().Plot_Xmin = 7.0f;
  WC::Plot_ReMake();
  // A nonzero handle shows that the start screen did produce a picture, although the 2D plot was
  // not called.
  EXPECT_NE(W::State().Main_Window_Bitmap, 0);
  EXPECT_EQ(PD::Calls("plot_graph2d"), 0);
  EXPECT_EQ(W::State().Plot_Xmin, 7.0f);
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "none");
}

// The tool and stacked modes are left first, so a command that ends in Plot_ReMake from there is served.
TEST_F(Graphics, PlotReMakeLeavesToolAndStackedModes) {
  add_profile(ramp(10, 50, 0, 1));
  WC::Set_Tool_Menu_State(3);
  // Guards the premise: unless the tool really put the window into "calculation", the checks below
  // would say nothing about leaving that mode.
  ASSERT_EQ(W::State().Plot_Mode.trimmed(), "calculation");
  WC::Plot_ReMake();
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "single");
  EXPECT_EQ(W::State().Tool_State, 0);

  // With a second profile present, leaving the stacked mode must give "multi", where the single
  // profile above gave "single". The mode is chosen again from the profile count.
  add_profile(ramp(10, 50, 0, 1));
  WC::Set_Mode_Graph3d();
  WC::Plot_ReMake();
  EXPECT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  EXPECT_EQ(W::State().Tool_State, 0);
  // The count covers both redraws in this test, one for each Plot_ReMake.
  EXPECT_EQ(PD::Calls("plot_graph2d"), 2);

  // This text has an underscore after "graph", unlike the valid "graph2dcontour". Plot_ReMake
  // raises a stop request for such a mode, while Plot_Current_Mode draws nothing for the same
  // text, as CurrentModeTable checks.
  Vanex_Test_Access::shared().Plot_Mode = "graph_2dcontour";
  try {
    WC::Plot_ReMake();
    // Reached only when no stop request is thrown; without this line the test would pass silently
    // in that case.
    ADD_FAILURE() << "no stop";
  } catch (const vx::rt::Stop_Request& s) {
    EXPECT_EQ(s.message(), G::Fault_Mode_Invalid);
  }
}

TEST_F(Graphics, FocusFitsTheYViewInsideTheXView) {
  // The y values are chosen so that one point too many shows at once: 5 at x = 10 would pull the
  // lower limit down and 500 at x = 40 would push the upper one up.
  add_profile({{10, 5}, {20, 50}, {30, 30}, {40, 500}});
  WC::Plot_ReMake();
  // No point strictly inside: nothing changes.
  Vanex_Test_Access::shared().Plot_Xmin = 10.5f;
  Vanex_Test_Access::shared().Plot_Xmax = 19.5f;
  // Read after the x view was changed by hand. The view 10.5 to 19.5 falls between the points at
  // 10 and 20, so there is nothing to fit and both y limits must stay exactly the same.
  const float y0 = W::State().Plot_Ymin, y1 = W::State().Plot_Ymax;
  G::Focus_Plot(P::Loaded());
  EXPECT_EQ(W::State().Plot_Ymin, y0);
  EXPECT_EQ(W::State().Plot_Ymax, y1);
  // 20 and 30 inside, 10 and 40 on or beyond the bounds.
  Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 35.0f;
  G::Focus_Plot(P::Loaded());
  // The points at 20 and 30 have y = 50 and 30. Their height is 20 and the 5 percent margin is 1,
  // which gives 51 and 29. The point at x = 10 sits on the bound and does not count, because the
  // comparison is strict.
  EXPECT_FLOAT_EQ(W::State().Plot_Ymax, 51.0f);
  EXPECT_FLOAT_EQ(W::State().Plot_Ymin, 29.0f);
  EXPECT_EQ(W::State().Plot_Xmin, 10.0f);

  // A PRF profile: the lower limit by the display switches.
  Vanex_Test_Access::info(1).kind = "PRF";
  Vanex_Test_Access::info(1).n_phases = 2;
  // The redraw is needed to make the profile's new kind and phase count known to the plot state.
  // It also resets the view, so the x limits are narrowed again afterwards.
  Vanex_Test_Access::shared().Plot_Mode = "single";
  WC::Plot_ReMake();
  Vanex_Test_Access::shared().Plot_Xmin = 10.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 35.0f;
  G::Focus_Plot(P::Loaded());
  // The band is scaled by the height after the margin, 51 - 29 = 22, and not by the raw 20. The
  // band base is then 29 - 3.08 = 25.92 and the lowest limit 29 - 4.4 = 24.6.
  const float h = 51.0f - 29.0f;
  EXPECT_FLOAT_EQ(G::State().Refl_Band_Base, 29.0f - 0.14f * h);
  EXPECT_FLOAT_EQ(G::State().Ymin_Prf, 29.0f - 0.2f * h);
  EXPECT_FLOAT_EQ(W::State().Plot_Ymin, G::State().Ymin_Prf);
  // Without the difference curve the view needs to reach only the bottom of the last phase row.
  // For two phases the unit is 3.08 / 36 and the row ends 25 units down, about 0.94 above the band
  // base, so the view begins near 26.86.
  Vanex_Test_Access::shared().Show_Difference = false;
  G::Focus_Plot(P::Loaded());
  EXPECT_FLOAT_EQ(W::State().Plot_Ymin, G::State().Refl_Band_Base + G::State().Refl_Tick_Bottom(2));
  EXPECT_FLOAT_EQ(G::State().Refl_Tick_Bottom(2), 0.14f * h - 25.0f * (0.14f * h / 36.0f));
  // With the reflections hidden as well, no room is kept under the data and the lower limit
  // returns to 29.
  Vanex_Test_Access::shared().Show_Reflexions = false;
  G::Focus_Plot(P::Loaded());
  EXPECT_FLOAT_EQ(W::State().Plot_Ymin, 29.0f);
}

// The redraw by mode: what each row reaches, limits untouched.
TEST_F(Graphics, CurrentModeTable) {
  add_profile(ramp(10, 50, 0, 1));
  add_profile(ramp(10, 50, 0, 1));
  WC::Plot_ReMake();
  Vanex_Test_Access::shared().Plot_Xmin = 20.0f;  // a zoom
  // Pairs a plot mode with the name under which the called drawing routine is counted. Several
  // modes may share one routine.
  struct Row {
    const char* mode;
    const char* reached;
  };
  for (const Row& r : {Row{"single", "plot_graph2d"}, Row{"multi", "plot_graph2d"},
                       Row{"calculation", "plot_graph2d"}, Row{"graph2dcontour", "plot_graph2dcontour"},
                       Row{"graph3d", "Draw_Graph3D"}, Row{"graph3dsurf", "Draw_Surface3D"}}) {
    SCOPED_TRACE(r.mode);
    // The call counts are cumulative, so they are cleared for each row. Otherwise the "single" row
    // would be counted again in "multi".
    PD::Clear_Calls();
    Vanex_Test_Access::shared().Plot_Mode = r.mode;
    WC::Plot_Current_Mode();
    EXPECT_EQ(PD::Calls(r.reached), 1);
    // Plot_Current_Mode must only draw. Going through Plot_ReMake would recompute the limits and
    // replace the zoomed left end of 20 by the data start of 10.
    EXPECT_EQ(PD::Calls("Plot_ReMake"), 0);
    EXPECT_EQ(W::State().Plot_Xmin, 20.0f);
  }
  PD::Clear_Calls();
  Vanex_Test_Access::shared().Plot_Mode = "graph_2dcontour";
  WC::Plot_Current_Mode();
  EXPECT_EQ(PD::Calls("plot_graph2d") + PD::Calls("plot_graph2dcontour"), 0);
}

// Pixels of the window bitmap of 1200 x 800 for a data point in the frame 0.15-0.85 of the view.
std::pair<double, double> pixel(double x, double y, double xmin, double xmax, double ymin, double ymax,
                                double w = 1200.0, double h = 800.0) {
  // The y term is subtracted from 1 because pixel rows count downwards from the top. For x = 30 in
  // 10-50 the result is 1200 * 0.5 = 600. For y in 0-100, y = 0 gives 800 * 0.85 = 680 and y = 80
  // gives 800 * 0.29 = 232.
  return {w * (0.15 + 0.7 * (x - xmin) / (xmax - xmin)), h * (1.0 - (0.15 + 0.7 * (y - ymin) / (ymax - ymin)))};
}

// Adds a bitmap of known size as the drawing target, so the marks can be compared with pixel() and
// its default size. Tests that draw on the window instead must pass the window's own size.
class Marks : public Graphics {
 protected:
  int bitmap = 0;
  void SetUp() override {
    Graphics::SetUp();
    K::WBitmapCreate(bitmap, 1200, 800);
    // The bitmap has to be selected before the area is set and cleared, since those calls act on
    // the current target. The area is the whole bitmap, which pixel() relies on.
    K::IGrSelect(K::TargetBitmap, bitmap);
    K::IGrArea(0, 0, 1, 1);
    K::IGrAreaClear();
  }
  void TearDown() override {
    K::WBitmapDestroy(bitmap);
    Graphics::TearDown();
  }
  // Picks the recorded primitives of one kind from the bitmap, in drawing order. The records are
  // copied, so an earlier result stays usable after more is drawn.
  std::vector<K::test::Primitive_Record> drawn(const char* kind) {
    std::vector<K::test::Primitive_Record> v;
    for (const auto& p : K::test::primitives(K::TargetBitmap, bitmap))
      if (p.kind == kind) v.push_back(p);
    return v;
  }
};

TEST_F(Marks, PeakAndHklMarksRunFromTheViewBottom) {
  Vanex_Test_Access::shared().Peak_List.n = 2;
  Vanex_Test_Access::shared().Peak_List.pos(1) = 30.0f;
  Vanex_Test_Access::shared().Peak_List.intensity(1) = 80.0f;
  Vanex_Test_Access::shared().Peak_List.pos(2) = 40.0f;
  Vanex_Test_Access::shared().Peak_List.intensity(2) = 20.0f;
  // The arguments are the view limits xmin, xmax, ymin, ymax. Each peak becomes a vertical line
  // from the view bottom to its intensity: the first from (600, 680) to (600, 232).
  G::Draw_Peak_Marks(10, 50, 0, 100);
  auto lines = drawn("line");
  // An ASSERT, because the checks below index into the list and must not run on an empty one.
  ASSERT_EQ(lines.size(), 2u);
  const auto [x1, y1] = pixel(30, 0, 10, 50, 0, 100);
  const auto [x2, y2] = pixel(30, 80, 10, 50, 0, 100);
  EXPECT_NEAR(lines[0].points[0], x1, 1.0);
  EXPECT_NEAR(lines[0].points[1], y1, 1.0);
  EXPECT_NEAR(lines[0].points[2], x2, 1.0);
  EXPECT_NEAR(lines[0].points[3], y2, 1.0);
  EXPECT_EQ(lines[0].colour, 0);
  EXPECT_EQ(lines[0].width, 2);

  // The table must be allocated before an element is written. The number of marks in use is kept
  // separately from the table size, so both have to be set.
  Vanex_Test_Access::shared().HKL_Marks.allocate(1);
  Vanex_Test_Access::shared().N_HKL_Marks = 1;
  Vanex_Test_Access::shared().HKL_Marks(1).pos = 20.0f;
  Vanex_Test_Access::shared().HKL_Marks(1).intensity = 50.0f;
  G::Draw_HKL_Gen_Marks(10, 50, 0, 100);
  lines = drawn("line");
  // The bitmap is not cleared between the two calls, so the two peak lines are still recorded and
  // the HKL line is the third, at index 2.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].colour, 128 * 256);
  EXPECT_EQ(lines[2].width, 1);
  EXPECT_NEAR(lines[2].points[0], pixel(20, 0, 10, 50, 0, 100).first, 1.0);
  EXPECT_NEAR(lines[2].points[3], pixel(20, 50, 10, 50, 0, 100).second, 1.0);
}

// In mode "calculation" the marks go over the plot on the window, where the redraw leaves the output.
TEST_F(Marks, BackgroundMarksInCalculationMode) {
  add_profile(ramp(10, 50, 0, 100));
  // The order matters: Plot_ReMake leaves the tool modes, so the tool has to be chosen after it
  // for the redraw to run in "calculation".
  WC::Plot_ReMake();
  WC::Set_Tool_Menu_State(3);
  // Taken from the state because the view is wider than the data: y 0-100 becomes -5 to 105. Using
  // the data limits in pixel() would put the expected points in the wrong place.
  const float x0 = W::State().Plot_Xmin, x1 = W::State().Plot_Xmax, y0 = W::State().Plot_Ymin,
              y1 = W::State().Plot_Ymax;
  const auto on_window = [](const char* kind) {
    std::vector<K::test::Primitive_Record> v;
    for (const auto& p : K::test::primitives(K::TargetWindow, 0))
      if (p.kind == kind) v.push_back(p);
    return v;
  };
  Vanex_Test_Access::shared().Background_Points.n = 1;
  Vanex_Test_Access::shared().Background_Points.x(1) = 20.0f;
  Vanex_Test_Access::shared().Background_Points.y(1) = 10.0f;
  // The window keeps records of everything drawn so far, so the checks compare with counts taken
  // before each redraw.
  const size_t dots_before = on_window("ellipse").size();
  WC::Plot_Current_Mode();
  EXPECT_EQ(on_window("ellipse").size(), dots_before);  // a single point is not drawn

  Vanex_Test_Access::shared().Background_Points.n = 2;
  Vanex_Test_Access::shared().Background_Points.x(2) = 40.0f;
  Vanex_Test_Access::shared().Background_Points.y(2) = 30.0f;
  const size_t lines_before = on_window("line").size();
  WC::Plot_Current_Mode();
  const auto lines = on_window("line");
  const auto dots = on_window("ellipse");
  ASSERT_EQ(lines.size(), lines_before + 1);
  // Two points give four ellipses. The baseline from before the first redraw still holds, as the
  // single point added none.
  ASSERT_EQ(dots.size(), dots_before + 4);
  const auto& line = lines.back();
  EXPECT_EQ(line.colour, 255 * 65536);
  EXPECT_EQ(line.width, 2);
  // The size queries answer for the selected target, so the window is selected first. Its size
  // replaces the 1200 x 800 default of pixel().
  K::IGrSelect(K::TargetWindow, 0);
  const double w = K::WInfoGrTarget(1), h = K::WInfoGrTarget(2);
  // From point 2 back to point 1.
  EXPECT_NEAR(line.points[0], pixel(40, 30, x0, x1, y0, y1, w, h).first, 1.0);
  EXPECT_NEAR(line.points[3], pixel(20, 10, x0, x1, y0, y1, w, h).second, 1.0);
  EXPECT_EQ(dots[dots_before].colour, 128 + 256 * 128);
  EXPECT_EQ(dots[dots_before + 1].colour, 200 * 65536);
  EXPECT_EQ(dots[dots_before].fill, K::FillSolid);
}

// The refresh puts the picture back and draws the tool marks on the window only; it never recomputes.
TEST_F(Marks, RefreshPutsThePictureAndTheToolMarks) {
  add_profile(ramp(10, 50, 0, 100));
  WC::Plot_ReMake();
  WC::Set_Tool_Menu_State(1);
  Vanex_Test_Access::shared().Fitted_State = true;
  auto& job = Vanex_Test_Access::fit_setup().Job;
  // The job is emptied before the start point is filled in, so that the range start is the only
  // fitting mark there is to draw.
  vanex_fit_setup::Reset_Fit_Job();
  job.ini_set = true;
  job.x_ini = 20;
  job.y_ini = 10;
  const auto count = [](const char* kind) {
    int n = 0;
    for (const auto& p : K::test::primitives(K::TargetWindow, 0)) n += p.kind == kind;
    return n;
  };
  PD::Clear_Calls();
  const int puts = count("bitmap"), dots = count("ellipse");
  // The number of primitives in the stored picture. It must not grow, or the tool marks would
  // become part of the picture and come back with every later refresh.
  const size_t kept = K::test::primitives(K::TargetBitmap, W::State().Main_Window_Bitmap).size();
  WC::Refresh_Plot_Window();
  EXPECT_EQ(count("bitmap"), puts + 1);
  EXPECT_EQ(count("ellipse"), dots);  // the fit is done: no fitting marks
  Vanex_Test_Access::shared().Fitted_State = false;
  WC::Refresh_Plot_Window();
  EXPECT_EQ(count("ellipse"), dots + 2);  // the range start
  EXPECT_EQ(K::test::primitives(K::TargetBitmap, W::State().Main_Window_Bitmap).size(),
            kept);  // never into the picture
  // Counted since Clear_Calls above, so it covers both refreshes and not the redraw used for the
  // setup.
  EXPECT_EQ(PD::Calls("Plot_ReMake") + PD::Calls("plot_graph2d"), 0);
  // TearDown does not touch the fit job, so it is emptied here to keep the start point out of
  // later tests.
  vanex_fit_setup::Reset_Fit_Job();
}

}  // namespace
