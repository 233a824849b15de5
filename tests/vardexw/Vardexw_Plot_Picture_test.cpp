// What the progress plot shows of a job: the calculated curve as the profile file writes it, background included,
// the difference curve about its level, and after the job the zoom and the full frame with the reflection ticks and
// the title of the last cycle run.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dimensions/Vardex_Dimensions.hpp"
#include "vardexw/vardexw_test_support.hpp"
#include "vardexw/vardexw_test_access.hpp"

namespace {

using namespace vardexw_test;
namespace M = Vardexw_Main;
namespace P = Vardexw_Plot;

bool black(const QColor& c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }
bool blue(const QColor& c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; }
bool green(const QColor& c) { return c.green() > 100 && c.red() < 60 && c.blue() < 60; }
bool red(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

// A drawing with the plot units it was drawn in: a point of the plot's units on the bitmap's pixels.
struct Drawing {
  QImage image;
  double gx0 = 0, gy0 = 0, gx1 = 1, gy1 = 1;  // graphics units of the frame's corners
  double x0 = 0, y0 = 0, x1 = 1, y1 = 1;      // the same corners in plot units
  double ymin = 0, margin = 0;
  std::string title;
  double px(double x) const { return (gx0 + (x - x0) / (x1 - x0) * (gx1 - gx0)) * (image.width() - 1); }
  double py(double y) const { return (1.0 - (gy0 + (y - y0) / (y1 - y0) * (gy1 - gy0))) * (image.height() - 1); }
};

// Taken while the plot's units are those of the drawing just made.
Drawing drawing_now() {
  Drawing d;
  d.image = K::test::picture(K::TargetBitmap, P::Plot_Bitmap);
  d.x0 = P::Plot_Xmin, d.x1 = P::Plot_Xmax;
  d.y0 = double(P::Plot_Ymin) - 3.0 * double(P::Plot_Margin), d.y1 = double(P::Plot_Ymax) + double(P::Plot_Margin);
  K::IPgUnitsToGrUnits(d.x0, d.y0, d.gx0, d.gy0);
  K::IPgUnitsToGrUnits(d.x1, d.y1, d.gx1, d.gy1);
  d.ymin = P::Plot_Ymin, d.margin = P::Plot_Margin;
  d.title = P::Plot_Title;
  return d;
}

// The distance in rows from row y to the nearest pixel of the kind in column x (1000 when none).
template <typename F>
int rows_to(const QImage& img, int x, double y, F is_kind) {
  int best = 1000;
  for (int j = 0; j < img.height(); ++j)
    if (is_kind(QColor(img.pixel(x, j)))) best = std::min(best, static_cast<int>(std::lround(std::fabs(j - y))));
  return best;
}

template <typename F>
int count_in(const QImage& img, int x0, int x1, int y0, int y1, F is_kind) {
  int n = 0;
  for (int j = std::max(0, y0); j <= std::min(img.height() - 1, y1); ++j)
    for (int i = std::max(0, x0); i <= std::min(img.width() - 1, x1); ++i)
      if (is_kind(QColor(img.pixel(i, j)))) ++n;
  return n;
}

size_t index_of(const std::vector<double>& x, double v) {
  size_t k = 0;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::fabs(x[i] - v) < std::fabs(x[k] - v)) k = i;
  return k;
}

int last_cycle(const Window_Run& w) {
  int c = 0;
  for (const std::string& l : w.pane)
    if (l.find("Writing results for cycle") != std::string::npos) c = std::stoi(l.substr(l.rfind(' ')));
  return c;
}

K::Win_Message mouse(int button, float gx, float gy) {
  K::Win_Message m;
  m.win = 2;  // the plot window, the first child
  m.value1 = button;
  m.gx = gx;
  m.gy = gy;
  return m;
}

TEST(Vardexw_Plot_Picture, TheCalculatedCurveIsTheProfileFilesBackgroundIncluded) {
  Scratch s("picture");
  write_generated_job(s, "gen", 20, 1.0);
  s.set_output_flag("gen.pcr", 5, 4);
  Drawing last;
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = [&last] { last = drawing_now(); };
  const Window_Run w = run_window({"gen"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = nullptr;
  ASSERT_EQ(w.code, 0);
  ASSERT_FALSE(last.image.isNull());
  const Profile_File prf = read_profile_file(s.job("gen.prf"));
  ASSERT_EQ(prf.ycalc.size(), prf.x.size());
  ASSERT_GT(prf.x.size(), 100u);
  // The highest peak, and a point between peaks where the calculated profile is the background alone.
  size_t top = 0;
  for (size_t i = 0; i < prf.yobs.size(); ++i)
    if (prf.yobs[i] > prf.yobs[top]) top = i;
  const size_t between = index_of(prf.x, 20.0);
  ASSERT_GT(prf.ycalc[top], 1800.0);
  ASSERT_NEAR(prf.ycalc[between], 200.0, 10.0);
  for (const size_t i : {top, between}) {
    SCOPED_TRACE("2theta " + std::to_string(prf.x[i]));
    const int col = static_cast<int>(std::lround(last.px(prf.x[i])));
    EXPECT_LE(rows_to(last.image, col, last.py(prf.ycalc[i]), black), 2);
  }
  // The difference curve about the level two margins below the lowest observed count.
  const double level = last.ymin - 2.0 * last.margin + prf.yobs[between] - prf.ycalc[between];
  EXPECT_LE(rows_to(last.image, static_cast<int>(std::lround(last.px(prf.x[between]))), last.py(level), blue), 2);
}

// After the job: a drag over the first reflections zooms with their ticks at their places, the right button brings
// the full frame back with its ticks; both titles name the last cycle run and keep a blank before the file's name.
TEST(Vardexw_Plot_Picture, ZoomAndFullFrameKeepTheTicksAndTheLastCycle) {
  Scratch s("picture_zoom");
  write_generated_job(s, "gen", 20, 1.0);
  s.set_output_flag("gen.pcr", 5, 4);
  std::vector<Drawing> after;
  // The press waits in the queue until the job has ended; each mouse message handled lets the next one in.
  std::vector<std::pair<int, K::Win_Message>> script = {{K::MouseButUp, mouse(K::LeftButton, 0.42f, 0.9f)},
                                                        {K::MouseButDown, mouse(K::RightButton, 0.5f, 0.5f)},
                                                        {K::CommandRequested, command(M::Cmd_Exit)}};
  size_t next = 0;
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = [&](int itype, const K::Win_Message& m) {
    if (itype != K::MouseButUp && itype != K::MouseButDown) return;
    if (!(itype == K::MouseButDown && m.value1 == K::LeftButton)) after.push_back(drawing_now());
    if (next < script.size()) K::test::inject(script[next].first, script[next].second), ++next;
  };
  const Window_Run w = run_window({"gen"}, {{K::MouseButDown, mouse(K::LeftButton, 0.16f, 0.1f)}});
  Vardexw_Test_Access::values<Vardexw_Main::Main_Store>().Message_Observer = nullptr;
  ASSERT_EQ(w.code, 0);
  ASSERT_EQ(after.size(), 2u);
  const int cycle = last_cycle(w);
  ASSERT_GE(cycle, 2);
  const Profile_File prf = read_profile_file(s.job("gen.prf"));
  ASSERT_FALSE(prf.positions.empty());
  for (size_t k = 0; k < after.size(); ++k) {
    const Drawing& d = after[k];
    SCOPED_TRACE(k == 0 ? "zoomed" : "full frame");
    EXPECT_EQ(d.title.rfind(vx::rt::sformat("(a,i3)", "Cycle:", cycle), 0), 0u) << d.title;
    EXPECT_NE(d.title.find("  gen.dat"), std::string::npos) << d.title;
    // One phase: its ticks span two steps of a quarter margin from one step below the lowest count.
    const double top = d.py(d.ymin - d.margin / 4.0), bottom = d.py(d.ymin - 3.0 * d.margin / 4.0);
    int inside = 0;
    for (const double x : prf.positions) {
      if (!(d.x0 < x && x < d.x1)) continue;
      ++inside;
      const int col = static_cast<int>(std::lround(d.px(x)));
      EXPECT_GT(count_in(d.image, col - 2, col + 2, static_cast<int>(top) + 1, static_cast<int>(bottom) - 1, green), 0)
          << "tick at " << x;
    }
    EXPECT_GE(inside, k == 0 ? 2 : 10);
  }
  EXPECT_LT(after[0].x1 - after[0].x0, 0.5 * (after[1].x1 - after[1].x0));
}

// A zoom box dragged while the cycles go on: each cycle's plot is drawn as ever (the box's flipped drawing is the
// box's alone) and the box stays on the window over it, until the release zooms.
TEST(Vardexw_Plot_Picture, AZoomBoxDraggedDuringTheRunStaysOverEachCyclesPlot) {
  Scratch s("picture_drag");
  write_generated_job(s, "gen", 20, 0.2);
  s.set_output_flag("gen.pcr", 5, 4);
  const float x0 = 0.3f, y0 = 0.6f, x1 = 0.5f, y1 = 0.3f;
  int hooks = 0;
  QImage plot, window;
  float width_before = 0, width_after = 0;
  // Each message is served at the next cycle's hook, before its observer.
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = [&] {
    ++hooks;
    if (hooks == 1) {
      width_before = P::Plot_Xmax - P::Plot_Xmin;
      K::test::inject(K::MouseButDown, mouse(K::LeftButton, x0, y0));
    } else if (hooks == 2) {
      K::test::inject(K::MouseMove, mouse(K::LeftButton, x1, y1));
    } else if (hooks == 3) {
      // Drawn with the box held since the last cycle, then the box moved.
      plot = K::test::picture(K::TargetBitmap, P::Plot_Bitmap);
      window = K::test::picture(K::TargetWindow, Vardexw_Window::Plot_Window);
      K::test::inject(K::MouseButUp, mouse(K::LeftButton, x1, y1));
    } else if (hooks == 4) {
      width_after = P::Plot_Xmax - P::Plot_Xmin;
    }
  };
  const Window_Run w = run_window({"gen"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = nullptr;
  ASSERT_EQ(w.code, 0);
  ASSERT_GE(hooks, 4);
  ASSERT_FALSE(plot.isNull());
  ASSERT_EQ(plot.size(), window.size());
  // The plot's own colours, none flipped as the box's are: red observed points, green ticks, on white.
  auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
  EXPECT_GT(count_in(plot, 0, plot.width() - 1, 0, plot.height() - 1, red), 50);
  EXPECT_GT(count_in(plot, 0, plot.width() - 1, 0, plot.height() - 1, green), 50);
  EXPECT_EQ(QColor(plot.pixel(1, 1)), QColor(Qt::white));
  // The box on the window: its left side, between its corners, differs from the plot under it.
  const int col = static_cast<int>(std::lround(x0 * (window.width() - 1)));
  const int top = static_cast<int>(std::lround((1.0f - y0) * (window.height() - 1)));
  const int bottom = static_cast<int>(std::lround((1.0f - y1) * (window.height() - 1)));
  int box = 0;
  for (int j = top + 2; j <= bottom - 2; ++j) {
    bool differs = false;
    for (int i = std::max(0, col - 1); i <= std::min(window.width() - 1, col + 1); ++i)
      differs = differs || window.pixel(i, j) != plot.pixel(i, j);
    box += differs ? 1 : 0;
  }
  EXPECT_GE(box, (bottom - top - 4) * 9 / 10);
  // The release zoomed.
  EXPECT_LT(width_after, 0.5f * width_before);
}

// A Laue job (Uni 10, Cry 1) plots its progress curve in the frame of integrated intensities: s against the observed
// intensity of each counted observation (red markers) and its calculated one (black), their difference (blue) about
// the level two margins below 0. The first cycle's drawing, from the starting model, where the two differ.
TEST(Vardexw_Plot_Picture, ALaueJobShowsItsProgressCurve) {
  Scratch s("picture_laue");
  const std::string dir = std::string(VX_TEST_DATA_DIR) + "/engine/laue/";
  for (const char* f : {"anglesite_laue_1.int", "anglesite_laue_2.int"}) fs::copy_file(dir + f, s.job(f));
  fs::copy_file(dir + "anglesite_laue_start.pcr", s.job("laue.pcr"));
  s.set_output_flag("laue.pcr", 7, 4);
  struct Point {
    double x, obs, calc;
  };
  std::vector<Point> curve;
  Drawing first;
  int hooks = 0;
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = [&] {
    if (hooks++ > 0) return;
    first = drawing_now();
    namespace D = Vardex_Dimensions;
    for (int i = 1; i <= Vardex_Run_Data::Pattern(1).NPTS; ++i) curve.push_back({D::TXV(i, 1), D::Y(i, 1), D::YC(i, 1)});
  };
  const Window_Run w = run_window({"laue"}, {{K::CommandRequested, command(M::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = nullptr;
  ASSERT_EQ(w.code, 0);
  ASSERT_GE(hooks, 2);
  ASSERT_EQ(curve.size(), 1656u);
  ASSERT_FALSE(first.image.isNull());
  // The frame: the range of s widened by 0.02 each side, the intensities from 0 to the largest observed one.
  float lo = 1e30f, hi = -1e30f, top = 0.0f;
  for (const Point& q : curve) {
    lo = std::min(lo, static_cast<float>(q.x));
    hi = std::max(hi, static_cast<float>(q.x));
    top = std::max(top, static_cast<float>(q.obs));
  }
  EXPECT_FLOAT_EQ(static_cast<float>(first.x0), lo - 0.02f);
  EXPECT_FLOAT_EQ(static_cast<float>(first.x1), hi + 0.02f);
  EXPECT_EQ(first.ymin, 0.0);
  EXPECT_FLOAT_EQ(static_cast<float>(first.y1 - first.margin), top);
  // Every calculated and difference marker is on the bitmap where its point is (black markers are drawn over red ones
  // and blue ones over both: a few may be hidden); the observed markers that stand clear of the calculated ones show.
  const QImage& img = first.image;
  auto near = [&img](double x, double y, auto kind) {
    const int i = static_cast<int>(std::lround(x)), j = static_cast<int>(std::lround(y));
    return count_in(img, i - 2, i + 2, j - 2, j + 2, kind) > 0;
  };
  size_t calc = 0, dif = 0, clear = 0, obs = 0;
  const double base = first.ymin - 2.0 * first.margin;
  for (const Point& q : curve) {
    calc += near(first.px(q.x), first.py(q.calc), black);
    dif += near(first.px(q.x), first.py(q.obs - q.calc + base), blue);
    if (std::fabs(first.py(q.obs) - first.py(q.calc)) > 12.0 && first.py(q.obs) < first.py(first.ymin) - 12.0) {
      ++clear;
      obs += near(first.px(q.x), first.py(q.obs), red);
    }
  }
  EXPECT_GE(calc, curve.size() * 9 / 10);
  EXPECT_GE(dif, curve.size() * 9 / 10);
  ASSERT_GE(clear, 10u);
  EXPECT_GE(obs, clear * 8 / 10) << obs << " of " << clear;
}

}  // namespace
