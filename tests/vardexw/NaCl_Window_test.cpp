// The NaCl job in the window: the pane holds the console's screen lines, the files equal the console's, and every
// progress plot shows its curves and ticks where the pattern puts them.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "vardexw/vardexw_test_support.hpp"
#include "vardexw/vardexw_test_access.hpp"

namespace {

using namespace vardexw_test;
namespace P = Vardexw_Plot;
namespace D = Vardex_Dimensions;

struct Capture {
  QImage image;
  float xmin, xmax, ymin, ymax, margin;
  std::string title;
  // Pixel places of the probes, taken while the capture's units were set.
  int top_x, top_y;      // the highest observed point
  int calc_x, calc_y;    // the calculated curve at that point
  int diff_y;            // the difference curve's level
  int tick_x, tick_free_x, tick_top_y, tick_bottom_y;
};

void pixel_of(double x, double y, const QImage& img, int& px, int& py) {
  double gx = 0, gy = 0;
  K::IPgUnitsToGrUnits(x, y, gx, gy);
  px = static_cast<int>(std::lround(gx * img.width()));
  py = static_cast<int>(std::lround((1.0 - gy) * img.height()));
}

// Pixels of a colour kind within a box about (x, y).
template <typename F>
int count_near(const QImage& img, int x, int y, int dx, int dy, F is_kind) {
  int n = 0;
  for (int j = y - dy; j <= y + dy; ++j)
    for (int i = x - dx; i <= x + dx; ++i)
      if (i >= 0 && j >= 0 && i < img.width() && j < img.height() && is_kind(QColor(img.pixel(i, j)))) ++n;
  return n;
}
// The pane's line against the console's: the same words and, where the window writes a message's real value in
// general notation (the console in fixed notation with 4 decimals), the same value to the console's rounding.
bool same_line(const std::string& got, const std::string& want) {
  if (got == want) return true;
  std::istringstream g(got), w(want);
  std::vector<std::string> a, b;
  for (std::string t; g >> t;) a.push_back(t);
  for (std::string t; w >> t;) b.push_back(t);
  if (a.size() != b.size() || got.substr(0, 4) != want.substr(0, 4)) return false;
  // The fields' widths differ; the words and numbers in them do not.
  bool has_number = false;
  for (size_t i = 0; i < a.size(); ++i) {
    char* end_a = nullptr;
    char* end_b = nullptr;
    const double x = std::strtod(a[i].c_str(), &end_a), y = std::strtod(b[i].c_str(), &end_b);
    const bool numbers = *end_a == 0 && *end_b == 0 && !a[i].empty() && !b[i].empty();
    if (!numbers) {
      if (a[i] != b[i]) return false;
      continue;
    }
    if (std::fabs(x - y) > 0.5e-4 + 1.0e-6 * std::fabs(x)) return false;
    has_number = true;
  }
  return has_number;
}

bool red(const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
bool black(const QColor& c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }
bool blue(const QColor& c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; }
bool green(const QColor& c) { return c.green() > 100 && c.red() < 60 && c.blue() < 60; }

TEST(NaCl_Window, RunsTheConsoleJobInTheWindowAndPlotsEveryCycle) {
  Scratch s("nacl");
  // Plot at each cycle (Ls2 4), in both copies.
  s.set_output_flag("nacl_n.pcr", 5, 4);
  const auto [console_code, console] = run_console(s, "nacl_n");
  ASSERT_EQ(console_code, 0);

  std::vector<Capture> caps;
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = [&caps] {
    Capture c;
    c.image = K::test::picture(K::TargetBitmap, P::Plot_Bitmap);
    c.xmin = P::Plot_Xmin, c.xmax = P::Plot_Xmax, c.ymin = P::Plot_Ymin, c.ymax = P::Plot_Ymax;
    c.margin = P::Plot_Margin;
    c.title = P::Plot_Title;
    const int n = Vardex_Run_Data::Pattern(1).NPTS;
    int top = 1;
    for (int i = 2; i <= n; ++i)
      if (D::Y(i, 1) > D::Y(top, 1)) top = i;
    pixel_of(D::TXV(top, 1), D::Y(top, 1), c.image, c.top_x, c.top_y);
    // The calculated curve as the profile file has it: the background added.
    pixel_of(D::TXV(top, 1), Vardex_Profile_Calculation::Background_Value(top, 1) + D::YC(top, 1), c.image, c.calc_x,
             c.calc_y);
    int unused = 0;
    pixel_of(D::TXV(top, 1), P::Plot_Ymin - 2.0f * P::Plot_Margin, c.image, unused, c.diff_y);
    const float step = P::Plot_Margin / 4.0f;  // one phase: the step of up to three phases
    pixel_of(27.37, P::Plot_Ymin - step, c.image, c.tick_x, c.tick_top_y);
    pixel_of(20.0, P::Plot_Ymin - 3.0f * step, c.image, c.tick_free_x, c.tick_bottom_y);
    caps.push_back(c);
  };
  const Window_Run w = run_window({"nacl_n"}, {{K::CommandRequested, command(Vardexw_Main::Cmd_Exit)}});
  Vardexw_Test_Access::values<Vardexw_Plot::Plot_Store>().Progress_Observer = nullptr;
  ASSERT_EQ(w.code, 0);

  // The pane: the console's screen lines from the start line to the end line, with the same " => " rules.
  std::vector<std::string> want = from_line(console, "START Date:");
  const auto end = std::find_if(want.begin(), want.end(), [](const std::string& l) { return l.find("END   Date:") != std::string::npos; });
  ASSERT_NE(end, want.end());
  want.erase(end + 1, want.end());
  std::vector<std::string> got = from_line(w.pane, "START Date:");
  ASSERT_GE(got.size(), want.size());
  got.resize(want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_PRED2(same_line, masked(rtrim(got[i])), masked(rtrim(want[i]))) << "line " << i + 1 << " after the start line";
  EXPECT_EQ(rtrim(from_line(w.pane, "PROGRAM Vardex.2k").at(0)).substr(0, 9), " =>   ** ");

  for (const char* f : {"nacl_n.out", "nacl_n.sum", "nacl_n.prf", "nacl_n.pcr"}) {
    const auto a = lines_of(s.job(f)), b = lines_of(s.console(f));
    ASSERT_EQ(a.size(), b.size()) << f;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(masked(a[i]), masked(b[i])) << f << " line " << i + 1;
  }

  // One capture per cycle plotted, every one with the same frame.
  ASSERT_GE(caps.size(), 2u);
  for (size_t k = 0; k < caps.size(); ++k) {
    const Capture& c = caps[k];
    SCOPED_TRACE("capture " + std::to_string(k + 1));
    ASSERT_FALSE(c.image.isNull());
    EXPECT_EQ(c.xmin, caps[0].xmin);
    EXPECT_EQ(c.xmax, caps[0].xmax);
    EXPECT_EQ(c.ymin, caps[0].ymin);
    EXPECT_EQ(c.ymax, caps[0].ymax);
    EXPECT_GT(count_near(c.image, c.top_x, c.top_y, 3, 3, red), 0);
    EXPECT_GT(count_near(c.image, c.calc_x, c.calc_y, 3, 3, black), 0);
    EXPECT_GT(count_near(c.image, c.top_x, c.diff_y, 40, 12, blue), 0);
    const int tick_rows = std::max(1, (c.tick_bottom_y - c.tick_top_y) / 2);
    EXPECT_GT(count_near(c.image, c.tick_x, c.tick_top_y + tick_rows, 2, tick_rows, green), 0);
    EXPECT_EQ(count_near(c.image, c.tick_free_x, c.tick_top_y + tick_rows, 2, tick_rows, green), 0);
  }
  // The last title: the last cycle and its chi-square.
  int last_cycle = 0;
  for (const std::string& l : w.pane)
    if (l.find("Writing results for cycle") != std::string::npos) last_cycle = std::stoi(l.substr(l.rfind(' ')));
  const std::string title = vx::rt::trim(vx::rt::sformat("(a,i3,a,g10.3,2x,a)", "Cycle:", last_cycle, "     Chi2:",
                                                         Vardex_Pattern_Statistics::Pattern_Statistics(1).Chi2,
                                                         "nacl_n.dat"));
  EXPECT_EQ(caps.back().title, title);
}

}  // namespace
