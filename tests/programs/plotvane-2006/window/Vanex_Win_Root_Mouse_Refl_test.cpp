// The reflections under the pointer through real pointer input on the NaCl result: the live highlight and its hint
// box, the copy of a click into the clipboard dialog, the profile named by a click in "multi", the HKL generator's
// marks, and the fitting tool's range and peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_preferences.hpp"
#include "vanex_hkl_gen.hpp"
#include "vanex_io_files.hpp"
#include "vanex_mouse_test_support.hpp"
#include "window/vanex_initialize.hpp"

namespace {

using namespace vanex_window_test;

const std::string Nacl_Prf = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/prf/nacl_n.prf";

class MouseRefl : public Mouse2D {
 protected:
  void SetUp() override {
    open_main_window();
    Vanex_Test_Access::values<vanex_graphics::Graphics_Record>().Drawn_Window = {};
    Vanex_Test_Access::values<R::Mouse_State_Record>().Drag_State = 0;
    Vanex_Test_Access::values<R::Mouse_State_Record>().Found_Refl = {};
    Vanex_Test_Access::values<R::Mouse_State_Record>().Shown_PRF_Refl = {};
    Vanex_Test_Access::values<R::Mouse_State_Record>().Shown_HKLGen_Refl = {};
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().live_reflexions = true;
    Vanex_Test_Access::shared().Show_Reflexions = true;
    Vanex_Test_Access::shared().Profile_Shown(1) = true;
    vanex_io_files::Open_Prf_File(Nacl_Prf);
    ASSERT_EQ(P::Store().nperfiles, 1);
    WC::Plot_ReMake();
    pump();
    ASSERT_TRUE(P::Store().ProfilePRFpresent);
  }
  void TearDown() override {
    Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().live_reflexions = false;
    Mouse2D::TearDown();
  }
};

// The middle of the tick band of phase 1.
float band_middle() {
  return G::State().Refl_Band_Base + 0.5f * (G::State().Refl_Tick_Bottom(1) + G::State().Refl_Tick_Top(1));
}

std::string clipboard_text() {
  K::WDialogSelect(R::Dialog_Clipboard);
  vx::rt::Text<10000> t;
  K::WDialogGetString(R::Field_Clipboard_Text, t);
  return t.trimmed();
}

bool drawn_text(const std::string& text, size_t from) {
  const auto& prims = K::test::primitives(K::TargetWindow, 0);
  for (size_t i = from; i < prims.size(); ++i)
    if (prims[i].kind == "text" && prims[i].text == text) return true;
  return false;
}

TEST_F(MouseRefl, PointerOverATickHighlightsItAndLabelsItInAHintBox) {
  const double px = x_pixel();
  vanex_plot_pending::Clear_Calls();
  size_t from = K::test::primitives(K::TargetWindow, 0).size();
  mouse(K::MouseMove, 0, 31.69, band_middle());
  ASSERT_EQ(R::Mouse_State().Found_Refl.count, 1);
  EXPECT_EQ(R::Mouse_State().Found_Refl.numbers(1), 2) << "(2 0 0)";
  EXPECT_TRUE(R::Mouse_State().Found_Refl.show);
  EXPECT_EQ(vanex_plot_pending::Calls("Refresh_Plot_Window"), 1);
  // The tick in red, three pixels wide, and its label in the box.
  bool red = false;
  int tx = 0, ty = 0;
  pixel_of(31.69, 0.0, tx, ty);
  const auto& prims = K::test::primitives(K::TargetWindow, 0);
  for (size_t i = from; i < prims.size(); ++i)
    red = red || (prims[i].kind == "line" && prims[i].colour == 0x0000FF && prims[i].width == 3 &&
                  std::abs(prims[i].points[0] - tx) <= 1.0);
  EXPECT_TRUE(red);
  EXPECT_TRUE(drawn_text(" (  2  0  0) ph: 1  Lambda:  1", from) || drawn_text("(  2  0  0) ph: 1  Lambda:  1", from));

  // A move that finds the same list draws nothing again.
  from = K::test::primitives(K::TargetWindow, 0).size();
  mouse(K::MouseMove, 0, 31.69 + 2 * px, band_middle());
  EXPECT_EQ(R::Mouse_State().Found_Refl.count, 1);
  EXPECT_FALSE(R::Mouse_State().Found_Refl.show);
  EXPECT_EQ(vanex_plot_pending::Calls("Refresh_Plot_Window"), 1);

  // Above the band: nothing found, the box erased by the saved plot.
  mouse(K::MouseMove, 0, 31.69, G::State().Refl_Band_Base + G::State().Refl_Tick_Top(1) + 200.0f);
  EXPECT_EQ(R::Mouse_State().Found_Refl.count, 0);
  EXPECT_TRUE(R::Mouse_State().Found_Refl.erase);
  EXPECT_EQ(vanex_plot_pending::Calls("Refresh_Plot_Window"), 2);
  EXPECT_FALSE(R::Mouse_State().Shown_PRF_Refl.shown);
  // Nothing shown, nothing found: no erase either.
  mouse(K::MouseMove, 0, 31.69, G::State().Refl_Band_Base + G::State().Refl_Tick_Top(1) + 300.0f);
  EXPECT_FALSE(R::Mouse_State().Found_Refl.erase);
  EXPECT_EQ(vanex_plot_pending::Calls("Refresh_Plot_Window"), 2);
  // Live mode off in the preferences: no search at all.
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().live_reflexions = false;
  mouse(K::MouseMove, 0, 31.69, band_middle());
  EXPECT_EQ(R::Mouse_State().Found_Refl.count, 0);
}

TEST_F(MouseRefl, ClicksCopyTheFoundBlocksNewestOnTop) {
  mouse(K::MouseMove, 0, 31.69, band_middle());
  ASSERT_EQ(R::Mouse_State().Found_Refl.count, 1);
  drag(31.69, band_middle(), 31.69, band_middle());
  ASSERT_TRUE(W::State().Clipboard_Loaded);
  // The text field keeps its lines with the system's line end.
  const std::string eol = "\n";
  ASSERT_EQ(vanex_initialize::State().End_Of_Line.trimmed(), "\r\n");
  const std::string first = "   1)    31.6900 (  2  0  0) ph: 1  Lambda:  1" + eol + "---------" + eol;
  EXPECT_EQ(clipboard_text(), vx::rt::trim(first));
  // (3 3 3) and (5 1 1) lie together at 90.369: the block lists the last found first.
  mouse(K::MouseMove, 0, 90.369, band_middle());
  ASSERT_EQ(R::Mouse_State().Found_Refl.count, 2);
  drag(90.369, band_middle(), 90.369, band_middle());
  const std::string second = "   2)    90.3690 (  5  1  1) ph: 1  Lambda:  1" + eol + "   1)    90.3690 (  3  3  3) ph: 1  Lambda:  1" +
                             eol + "---------" + eol;
  EXPECT_EQ(clipboard_text(), vx::rt::trim(second + first));
  // A click where the last search found nothing copies nothing.
  mouse(K::MouseMove, 0, 40.0, band_middle());
  ASSERT_EQ(R::Mouse_State().Found_Refl.count, 0);
  drag(40.0, band_middle(), 40.0, band_middle());
  EXPECT_EQ(clipboard_text(), vx::rt::trim(second + first));
}

TEST_F(MouseRefl, SearchBoundsCapAndTheMemoryOfTheShownList) {
  auto& info = Vanex_Test_Access::info(P::Store().ProfilePRFactive);
  const float y = band_middle();
  Vanex_Test_Access::shared().Plot_Xmin = 10.0f, Vanex_Test_Access::shared().Plot_Xmax = 60.0f;  // t = 1
  R::Found_Refl_Record r;
  // Right of the view's right end or on it: a tick within t of x is found only up to Xmax_Plot.
  Vanex_Test_Access::shared().Plot_Xmax = 31.5f;  // t = 0.43
  R::Search_PRF_Refl(31.6f, y, r);
  EXPECT_EQ(r.count, 0);
  R::Search_PRF_Refl(31.5f, y, r);
  EXPECT_EQ(r.count, 1);
  Vanex_Test_Access::shared().Plot_Xmax = 60.0f;
  // Strict: exactly at x - t or x + t is not taken.
  R::Search_PRF_Refl(info.refl_pos(2) + 1.0f, y, r);
  EXPECT_EQ(r.count, 0);
  R::Search_PRF_Refl(info.refl_pos(2) + 0.99f, y, r);
  EXPECT_EQ(r.count, 1);
  // Just outside the band on either side.
  R::Search_PRF_Refl(31.69f, G::State().Refl_Band_Base + G::State().Refl_Tick_Bottom(1) - 1.0f, r);
  EXPECT_EQ(r.count, 0);
  R::Search_PRF_Refl(31.69f, G::State().Refl_Band_Base + G::State().Refl_Tick_Top(1), r);
  EXPECT_EQ(r.count, 1);

  // Forty ticks inside the tolerance: the first 28 in list order.
  info.n_refl = 40;
  info.refl_pos.allocate(40);
  info.refl_phase.allocate(40);
  info.refl_label.allocate(40);
  for (int i = 1; i <= 40; ++i) {
    info.refl_pos(i) = 30.0f + 0.01f * static_cast<float>(i);
    info.refl_phase(i) = 1;
  }
  Vanex_Test_Access::values<R::Mouse_State_Record>().Shown_PRF_Refl = {};
  R::Search_PRF_Refl(30.2f, y, r);
  ASSERT_EQ(r.count, 28);
  for (int k = 1; k <= 28; ++k) EXPECT_EQ(r.numbers(k), k);
  EXPECT_TRUE(r.show);
  // The list shrinking to its first entries is no change; another first entry is.
  info.n_refl = 3;
  R::Search_PRF_Refl(30.2f, y, r);
  EXPECT_EQ(r.count, 3);
  EXPECT_FALSE(r.show);
  info.n_refl = 2;
  R::Search_PRF_Refl(30.2f, y, r);
  EXPECT_EQ(r.count, 2);
  EXPECT_FALSE(r.show);
  EXPECT_FALSE(r.erase);
  info.refl_pos(1) = 50.0f;
  R::Search_PRF_Refl(30.2f, y, r);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.numbers(1), 2);
  EXPECT_TRUE(r.show);
}

TEST_F(MouseRefl, HklMarksStrictBoundsAndOnlyBelowTheirTop) {
  Vanex_Test_Access::shared().Plot_Xmin = 0.0f, Vanex_Test_Access::shared().Plot_Xmax = 100.0f;  // t = 1
  Vanex_Test_Access::shared().Plot_Ymin = 0.0f, Vanex_Test_Access::shared().Plot_Ymax = 1000.0f;
  Vanex_Test_Access::shared().N_HKL_Marks = 3;
  Vanex_Test_Access::shared().HKL_Marks.allocate(3);
  Vanex_Test_Access::shared().HKL_Marks(1) = {40.0f, 500.0f, vx::rt::Text<30>{"(1 0 0)"}};
  Vanex_Test_Access::shared().HKL_Marks(2) = {41.0f, 200.0f, vx::rt::Text<30>{"(1 1 0)"}};
  Vanex_Test_Access::shared().HKL_Marks(3) = {70.0f, 900.0f, vx::rt::Text<30>{"(1 1 1)"}};
  R::Found_Refl_Record r;
  R::Search_HKLGen_Refl(40.5f, 100.0f, r);
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.numbers(1), 1);
  EXPECT_EQ(r.numbers(2), 2);
  R::Search_HKLGen_Refl(40.5f, 300.0f, r);  // above the top of mark 2
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.numbers(1), 1);
  R::Search_HKLGen_Refl(41.0f, 100.0f, r);  // mark 1 exactly at x - t
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(r.numbers(1), 2);
  R::Search_HKLGen_Refl(40.5f, 1000.5f, r);  // above the view
  EXPECT_EQ(r.count, 0);

  // Through the pointer, with the generator's dialog open: magenta marks and a box of the labels.
  Vanex_Test_Access::values<vanex_hkl_gen::Tool_Record>().active = true;
  WC::Plot_ReMake();
  pump();
  Vanex_Test_Access::shared().N_HKL_Marks = 3;
  Vanex_Test_Access::shared().HKL_Marks.allocate(3);
  Vanex_Test_Access::shared().HKL_Marks(3) = {70.0f, 900.0f, vx::rt::Text<30>{"(1 1 1)"}};
  ASSERT_LT(W::State().Plot_Ymin, 100.0f);
  const size_t from = K::test::primitives(K::TargetWindow, 0).size();
  mouse(K::MouseMove, 0, 70.0, 100.0);
  Vanex_Test_Access::values<vanex_hkl_gen::Tool_Record>().active = false;
  bool magenta = false;
  const auto& prims = K::test::primitives(K::TargetWindow, 0);
  for (size_t i = from; i < prims.size(); ++i) magenta = magenta || (prims[i].kind == "line" && prims[i].colour == 0xFF00FF);
  EXPECT_TRUE(magenta);
  EXPECT_TRUE(drawn_text("(1 1 1)", from));
  Vanex_Test_Access::shared().N_HKL_Marks = 0;
}

TEST_F(Mouse2D, ClickInMultiNamesTheProfileNearestInY) {
  add_ramp(2000.0f, "upper.xy");
  Vanex_Test_Access::shared().Profile_Shown(2) = true;
  WC::Plot_ReMake();
  pump();
  ASSERT_EQ(W::State().Plot_Mode.trimmed(), "multi");
  mouse(K::MouseMove, 0, 50.0, 2400.0);
  drag(50.0, 2400.0, 50.0, 2400.0);
  EXPECT_EQ(status(2), "Pointed Pattern    2");
  mouse(K::MouseMove, 0, 50.0, 600.0);
  drag(50.0, 600.0, 50.0, 600.0);
  EXPECT_EQ(status(2), "Pointed Pattern    1");
  // Equal distances: the lower number; a profile whose x range misses the pointer does not count.
  int profile = 0;
  R::Search_Pointed_Pattern(10.0f, 1000.0f, profile);
  EXPECT_EQ(profile, 1);
  Vanex_Test_Access::pattern(1).xmax = 40.0f;
  R::Search_Pointed_Pattern(50.0f, 0.0f, profile);
  EXPECT_EQ(profile, 2);
  profile = 0;
  R::Search_Pointed_Pattern(95.0f, 0.0f, profile);
  EXPECT_EQ(profile, 0) << "none found: untouched";
}

TEST_F(Mouse2D, FittingToolClicksSetTheRangeByScatteringVariable) {
  vanex_fit_setup::Reset_Fit_Job();
  Vanex_Test_Access::shared().Plot_Mode = "calculation";
  Vanex_Test_Access::shared().Tool_State = 1;
  auto& job = Vanex_Test_Access::fit_setup().Job;
  mouse(K::MouseMove, 0, 40.0, 300.0);
  drag(40.0, 300.0, 40.0, 300.0);
  ASSERT_TRUE(job.ini_set);
  EXPECT_NEAR(job.x_ini, 40.0, x_pixel());
  EXPECT_EQ(K::test::status_part(1)->property("text").toString().toStdString(), R::Msg_Fit_Upper);
  // The second point at the same x: refused, and asked again.
  drag(40.0, 500.0, 40.0, 500.0);
  EXPECT_FALSE(job.fin_set);
  bool reversed = false;
  for (const auto& b : K::test::boxes())
    reversed = reversed || (b.text.find("ERROR: The maximal X-value CANNOT") == 0 &&
                            b.text.find("       be lower than the minimal X-value") == 34);
  EXPECT_TRUE(reversed);
  EXPECT_EQ(std::string(R::Msg_Fit_Reversed).size(), 74u);
  EXPECT_EQ(status(1), R::Msg_Fit_Peaks_Now);
  drag(60.0, 500.0, 60.0, 500.0);
  EXPECT_TRUE(job.fin_set);
  // A time-of-flight profile picks without widths; a variable neither 2theta nor tof only redraws.
  Vanex_Test_Access::pattern(1).scat_var = "TOF";
  drag(50.0, 800.0, 50.0, 800.0);
  ASSERT_EQ(job.n_peak, 1);
  EXPECT_TRUE(job.peaks(1).top_marked);
  EXPECT_FALSE(job.peaks(1).flank_marked);
  Vanex_Test_Access::pattern(1).scat_var = "d-spacing";
  vanex_plot_pending::Clear_Calls();
  drag(55.0, 800.0, 55.0, 800.0);
  EXPECT_EQ(job.n_peak, 1);
  EXPECT_EQ(vanex_plot_pending::Calls("Plot_Current_Mode"), 1);
  vanex_fit_setup::Reset_Fit_Job();
}

TEST(VanexWinRootMouse, FittingPeaksInsideTheRangeAddedDeletedAndLimited) {
  open_main_window();
  vanex_fit_setup::Reset_Fit_Job();
  auto& job = Vanex_Test_Access::fit_setup().Job;
  R::Select_Fitting_Peaks(40.0f, 100.0f, true);
  R::Select_Fitting_Peaks(60.0f, 140.0f, true);
  ASSERT_TRUE(job.fin_set);
  // The range includes its ends; beyond them nothing happens.
  R::Select_Fitting_Peaks(40.0f, 500.0f, true);
  R::Select_Fitting_Peaks(60.0f, 500.0f, true);
  R::Select_Fitting_Peaks(39.99f, 500.0f, true);
  R::Select_Fitting_Peaks(60.01f, 500.0f, true);
  ASSERT_EQ(job.n_peak, 2);
  EXPECT_EQ(job.peaks(1).pos, 40.0f);
  EXPECT_EQ(job.peaks(2).pos, 60.0f);
  EXPECT_EQ(status(1), R::Msg_Fit_Added);
  // Within 0.1 % of the range (0.02) of a peak: the first such peak in picking order goes, and its record is cleared.
  R::Select_Fitting_Peaks(45.0f, 300.0f, true);
  R::Select_Fitting_Peaks(45.015f, 300.0f, true);
  ASSERT_EQ(job.n_peak, 2) << "45.015 lies 0.015 from 45: that peak is deleted instead";
  R::Select_Fitting_Peaks(45.0f, 300.0f, true);
  R::Select_Fitting_Peaks(45.03f, 300.0f, true);
  ASSERT_EQ(job.n_peak, 4);
  R::Select_Fitting_Peaks(45.015f, 300.0f, true);
  ASSERT_EQ(job.n_peak, 3);
  EXPECT_EQ(status(1), R::Msg_Fit_Deleted);
  EXPECT_EQ(job.peaks(1).pos, 40.0f);
  EXPECT_EQ(job.peaks(2).pos, 60.0f);
  EXPECT_FLOAT_EQ(job.peaks(3).pos, 45.03f);
  EXPECT_FALSE(job.peaks(4).top_marked) << "the vacated record is absent";
  EXPECT_EQ(job.peaks(4).pos, 0.0f);
  // A full list: the information box and no deletion either.
  job.n_peak = 300;
  R::Select_Fitting_Peaks(40.0f, 300.0f, true);
  EXPECT_EQ(job.n_peak, 300);
  EXPECT_EQ(K::test::last_box().text, R::Msg_Fit_Full);
  vanex_fit_setup::Reset_Fit_Job();
}

TEST(VanexWinRootMouse, FittingPeakWidthFromTheProfileFor2Theta) {
  open_main_window();
  vanex_fit_setup::Reset_Fit_Job();
  // A Gaussian of sigma 0.1 and height 1000 at 50 over a background of 100: FWHM 2 sqrt(2 ln 2) 0.1 (numpy 0.235482).
  ++Vanex_Test_Access::store().nperfiles;
  auto& pat = Vanex_Test_Access::pattern(1);
  P::Clear_Pattern(pat);
  const int n = 4001;
  ORVL_Diffraction_Patterns::Allocate_Pattern(pat, n);
  pat.scat_var = "2theta";
  for (int i = 1; i <= n; ++i) {
    pat.x(i) = 30.0f + 0.01f * static_cast<float>(i - 1);
    const double d = (static_cast<double>(pat.x(i)) - 50.0) / 0.1;
    pat.y(i) = static_cast<float>(100.0 + 1000.0 * std::exp(-0.5 * d * d));
  }
  pat.xmin = 30.0f, pat.xmax = 70.0f;
  auto& job = Vanex_Test_Access::fit_setup().Job;
  R::Select_Fitting_Peaks(40.0f, 100.0f, false);
  R::Select_Fitting_Peaks(60.0f, 100.0f, false);
  R::Select_Fitting_Peaks(50.0f, 1100.0f, false);
  ASSERT_EQ(job.n_peak, 1);
  const auto& pk = job.peaks(1);
  EXPECT_NEAR(pk.shift_sigma, 0.235482, 2e-3);
  EXPECT_FLOAT_EQ(pk.shift_alpha, 50.0f - pk.shift_sigma / 2.0f);
  EXPECT_FLOAT_EQ(pk.shift_beta, 600.0f);
  EXPECT_TRUE(pk.flank_marked);
  EXPECT_TRUE(pk.top_marked);
  // On the flat background no flank crosses half the height: nothing is added.
  R::Select_Fitting_Peaks(45.0f, 500.0f, false);
  EXPECT_EQ(job.n_peak, 1);
  P::Clear_All_Profiles();
  vanex_fit_setup::Reset_Fit_Job();
}

}  // namespace
