// The progress plot is drawn through the kit's graphics and presentation calls only, into a fresh bitmap each time.
#include "Vardexw_Plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "kit/kit.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/io.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "Vardexw_Window.hpp"

struct Vardexw_Plot::Plot_Access {
  static constexpr Plot_Variables& Values = Plot_Store::Values;
};

namespace Vardexw_Plot {

namespace {
auto& V = Plot_Access::Values;
}  // namespace

namespace D = Vardex_Dimensions;
namespace FE = Vardex_Front_End;
namespace PC = Vardex_Profile_Calculation;
namespace PS = Vardex_Pattern_Statistics;
namespace RC = Vardex_Refinement_Cycles;
namespace RD = Vardex_Run_Data;
namespace VR = Vardex_Reflections;
namespace K = vx::kit;

namespace {

constexpr float Huge = 3.4028235e38f;
constexpr int Red = 255;
constexpr int Black = 0;
constexpr int Blue = 16711680;
constexpr int Green = 32768;
constexpr int White = 16777215;

int plotted_pattern() {
  const int p = RD::Run.Pattern_To_Plot;
  return p >= 1 && p <= RD::Pattern_Count() ? p : 1;
}

// The points of the pattern that the run arrays hold.
int point_count(int p) {
  const int n = RD::Pattern(p).NPTS;
  for (const auto* a : {&D::TXV, &D::Y, &D::YC})
    if (!a->allocated() || p > a->ubound(2)) return 0;
  return std::clamp(n, 0, std::min({D::TXV.ubound(1), D::Y.ubound(1), D::YC.ubound(1)}));
}

bool integrated_display(const RD::Pattern_Record& pat) { return RD::Run.Cry > 0 || pat.Int != 0; }

// The point of the abscissae below or at x, as the bisection search gives it (1 or n at the ends; 0 when empty).
int locate(const std::vector<float>& xs, float x) {
  const int n = static_cast<int>(xs.size());
  if (n < 1) return 0;
  auto at = [&xs](int i) { return xs[static_cast<size_t>(i - 1)]; };
  if (x <= at(1)) return 1;
  if (x >= at(n)) return n;
  int lo = 0, hi = n + 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x > at(mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

void to_graphics(double px, double py, double& gx, double& gy) { K::IPgUnitsToGrUnits(px, py, gx, gy); }

void plot_set(int kind, int n, int p, const std::vector<double>& x, const std::vector<double>& y, int colour,
              bool markers) {
  K::IPgNewPlot(kind, 1, n);
  K::WGrTextFont(K::FontSans, 0, 0.01, 0.01);
  if (markers) {
    K::IPgStyle(1, 0, 3, 0, colour, colour);
    K::IPgMarker(1, 14);
  } else {
    K::IPgStyle(1, 0, 0, 0, colour, colour);
    K::IPgLineType(1, 1);
  }
  (void)p;
  K::IPgXYPairs(x, y);
}

// A line of more points than the bitmap has pixel columns: of the points in a row that fall in one column, the
// first, the lowest, the highest and the last are kept, in their order. The line through them covers that column's
// span as the line through all of them does, and joins the next column from the same point. Points outside the
// abscissa range, or not finite, are kept as they are (the kit clips there). columns: the bitmap's width less one,
// the kit's scale from graphics units to pixels.
//
// Both curves share their abscissae: the column of each point is worked out once, and both lines are thinned in
// the same pass. The lists are kept from one cycle to the next: a plot each cycle would otherwise allocate and free
// them each time.
constexpr long Outside = -1;

// One line's thinning: the points kept so far, and the first, lowest, highest and last of the open column.
struct Column_Thinning {
  const std::vector<double>& y;
  std::vector<double>& tx;
  std::vector<double>& ty;
  size_t first = 0, low = 0, high = 0, last = 0;
  long column = Outside;
  bool open = false;

  void keep(const std::vector<double>& x, size_t i) {
    tx.push_back(x[i]);
    ty.push_back(y[i]);
  }
  // first <= low, high <= last: the four in order, each once.
  void flush(const std::vector<double>& x) {
    if (!open) return;
    const size_t a = std::min(low, high), b = std::max(low, high);
    keep(x, first);
    if (a != first) keep(x, a);
    if (b != a) keep(x, b);
    if (last != b) keep(x, last);
    open = false;
  }
  // Point i, in column c (Outside: outside the abscissa range, or not finite).
  void add(const std::vector<double>& x, size_t i, long c) {
    if (c == Outside || !std::isfinite(y[i])) {
      flush(x);
      keep(x, i);
      return;
    }
    if (open && c == column) {
      if (y[i] < y[low]) low = i;
      if (y[i] > y[high]) high = i;
      last = i;
      return;
    }
    flush(x);
    column = c;
    first = low = high = last = i;
    open = true;
  }
};

// Whether the lines are thinned at all; if so, both are. A point's column is as every rounding to whole pixels
// takes it (whole pixel, below or above its half).
bool thin_to_columns(const std::vector<double>& x, int columns, Column_Thinning& a, Column_Thinning& b) {
  const double x0 = V.Plot_Xmin, x1 = V.Plot_Xmax, span = x1 - x0;
  if (columns < 1 || !(span > 0.0) || x.size() <= static_cast<size_t>(columns)) return false;
  const double scale = 0.7 * columns / span, offset = 0.15 * columns;
  for (Column_Thinning* t : {&a, &b}) {
    t->tx.clear();
    t->ty.clear();
    t->tx.reserve(x.size());
    t->ty.reserve(x.size());
  }
  for (size_t i = 0; i < x.size(); ++i) {
    const double v = x[i];
    long c = Outside;
    if (v >= x0 && v <= x1) {  // NaN fails both
      const double px = offset + (v - x0) * scale;
      const double k = std::floor(px);
      // 0 on the whole pixel, 1 below its half, 2 from it on: added rather than chosen, as the points fall either way.
      c = 3 * static_cast<long>(k) + long{px != k} + long{px - k >= 0.5};
    }
    a.add(x, i, c);
    b.add(x, i, c);
  }
  a.flush(x);
  b.flush(x);
  return true;
}

// The tick's shift from the reflection's listed position, by the pattern's unit.
float tick_shift(const RD::Pattern_Record& pat, int ph, int p, float x, float d) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(ph, p);
  namespace slot = RD::slot;
  switch (pat.Uni) {
    case 0: {
      const float tt = x / Vardex_Constants::Deg_Per_Rad_6_F;
      const float c = (pat.Job == 1 || pat.Job == 3 || pat.Ilo == 3 || pat.Ilo == -2) ? std::cos(tt)
                                                                                       : std::cos(0.5f * tt);
      return (pat.Glb(RD::glb::SySin) + pp.Val(slot::Shift3)) * std::sin(tt) + pp.Val(slot::Shift1) +
             (pat.Glb(RD::glb::SyCos) + pp.Val(slot::Shift2)) * c;
    }
    case 1:
      if (pp.Npr == 10) return -pat.Glb(RD::glb::Zero);
      return pat.Glb(RD::glb::Dtt2) * d * d;
    case 2: return d != 0.0f ? pat.Glb(RD::glb::Dtt2) / (d * d) : 0.0f;
    default: return 0.0f;
  }
}

// The observed set does not change during a job: it is drawn once into a bitmap of its own and copied under each
// cycle's curves. The picture is the one the set would give drawn afresh; a new size, new limits or new observed
// points draw it again.
struct Observed_Layer {
  int bitmap = 0;
  int width = 0, height = 0, points = 0, pattern = 0;
  int bitmap_width = 0, bitmap_height = 0;  // of the plot's own bitmap
  float limits[5] = {0, 0, 0, 0, 0};
  std::vector<double> x, y;  // the observed points it shows
};
Observed_Layer Layer{};

// Bit for bit, as the layer was drawn from them (a NaN is the NaN it was).
bool same_values(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The plot's lists, kept from one cycle to the next.
struct Plot_Lists {
  std::vector<double> x, yo, yc, dif, xc, ycc, xd, difd;
  std::vector<unsigned char> drawn;  // the tick columns drawn, per phase
};
Plot_Lists Lists;

// The fields of the title stay apart: a blank always comes before the file's name, also after a chi-square in
// exponent form.
std::string title_line(const RD::Pattern_Record& pat, int p) {
  const std::string file = FE::Data_File_Name(p).trimmed() + FE::Data_File_Ext(p).trimmed();
  std::string t;
  if (RD::Run.Cry == 3) {
    t = vx::rt::sformat("(a,i10,11x,a)", "Function evaluations: ", RC::Cycle_Counter, file);
  } else if (pat.Tsamp > 1.0e-6f) {
    t = vx::rt::sformat("(a,f8.2,a,i3,a,g10.3,2x,a)", "Temperature: ", pat.Tsamp, "    Cycle:", RC::Cycle_Counter,
                        "     Chi2:", PS::Pattern_Statistics(p).Chi2, file);
  } else {
    t = vx::rt::sformat("(a,i3,a,g10.3,2x,a)", "Cycle:", RC::Cycle_Counter, "     Chi2:",
                        PS::Pattern_Statistics(p).Chi2, file);
  }
  if (t.size() > 120) t.resize(120);
  return vx::rt::trim(t);
}

// What the last progress hook found in the run. Every drawing shows it, the zoom, the full frame and a resize after
// the job included: they show the last cycle run, with its ticks and title, whatever the end of the run has done to
// the run's arrays and counters since (the calculated profile takes its background there, the counter moves on).
struct Tick {
  int phase = 0;
  float listed = 0.0f;  // the reflection's position: it decides whether the tick is inside the frame
  float drawn = 0.0f;   // where the tick stands, with the pattern's zero and shifts
};
struct Progress_Picture {
  int pattern = 1;
  bool integrated = false;  // Cry > 0 or the pattern's Int flag
  int ipr = 0, cry = 0, nph = 0, uni = 0;
  float plot_min = 0.0f, plot_max = 0.0f;
  std::vector<std::pair<float, float>> excluded;
  std::vector<float> x, yo, yc;  // yc as the profile file writes it, background included
  std::vector<Tick> ticks;
  std::string title;
};
Progress_Picture Picture{};

bool excluded(const Progress_Picture& c, float x) {
  for (const auto& [lo, hi] : c.excluded)
    if (x >= lo && x <= hi) return true;
  return false;
}

}  // namespace

bool Plot_Limits_Degenerate() {
  return !(V.Plot_Xmax > V.Plot_Xmin) || !(V.Plot_Ymax + V.Plot_Margin > V.Plot_Ymin - 3.0f * V.Plot_Margin) ||
         !std::isfinite(V.Plot_Xmax - V.Plot_Xmin) || !std::isfinite(V.Plot_Ymax - V.Plot_Ymin) || !(V.Plot_Ymax > V.Plot_Ymin);
}

void Reset_Plot_State() {
  V.Plot_Xmin = 0.0f;
  V.Plot_Xmax = 1.0f;
  V.Plot_Ymin = 0.0f;
  V.Plot_Ymax = 1.0f;
  V.Plot_Margin = 0.08f;
  V.Plot_Started = false;
  V.Plot_Refresh = false;
  V.Plot_Bitmap = 0;
  V.Plot_Title.clear();
  Layer = Observed_Layer{};
  Picture = Progress_Picture{};
}

void Take_Progress_Picture() {
  Progress_Picture& c = Picture;
  const int p = plotted_pattern();
  const RD::Pattern_Record& pat = RD::Pattern(p);
  const int n = point_count(p);
  c.pattern = p;
  c.integrated = integrated_display(pat);
  c.ipr = pat.Ipr;
  c.cry = RD::Run.Cry;
  c.nph = RD::Run.Nph;
  c.uni = pat.Uni;
  c.plot_min = pat.Plot_Min;
  c.plot_max = pat.Plot_Max;
  c.excluded.clear();
  for (int k = 1; k <= std::clamp(pat.Nex, 0, D::IEXCL); ++k) c.excluded.emplace_back(pat.Excl_Low(k), pat.Excl_High(k));
  // During the cycles the calculated profile holds the reflections' part alone: the profile file adds the background
  // to it, in the same order, and so does the picture. Integrated sets have no background.
  const bool background = !c.integrated && D::BK.allocated() && p <= D::BK.ubound(2) &&
                          D::BK.ubound(1) >= std::max(n, pat.NPTS);
  const auto count = static_cast<size_t>(n);
  c.x.resize(count);
  c.yo.resize(count);
  c.yc.resize(count);
  for (int i = 1; i <= n; ++i) {
    const size_t j = static_cast<size_t>(i - 1);
    c.x[j] = D::TXV(i, p);
    c.yo[j] = D::Y(i, p);
    c.yc[j] = background ? PC::Background_Value(i, p) + D::YC(i, p) : D::YC(i, p);
  }
  c.ticks.clear();
  int refs = 0;
  for (int ph = 1; ph <= std::min(D::NPHT, 16); ++ph) refs += RD::Phase_Pattern(ph, p).N_Refl;
  // Never past the lists the run holds, whatever the counts say.
  if (D::IREFS.allocated() && D::REFS.allocated() && p <= D::IREFS.ubound(2) && p <= D::REFS.ubound(3) &&
      D::REFS.ubound(2) >= 4)
    refs = std::min({refs, D::IREFS.ubound(1), D::REFS.ubound(1)});
  else
    refs = 0;
  c.ticks.reserve(static_cast<size_t>(std::max(refs, 0)));
  for (int r = 1; r <= refs; ++r) {
    Tick t;
    t.phase = VR::Decode_Reflection_Code(D::IREFS(r, p)).phase;
    t.listed = D::REFS(r, 2, p);
    const float shift = t.phase >= 1 && t.phase <= D::NPHT ? tick_shift(pat, t.phase, p, t.listed, D::REFS(r, 4, p)) : 0.0f;
    t.drawn = t.listed + pat.Glb(RD::glb::Zero) + shift;
    c.ticks.push_back(t);
  }
  c.title = title_line(pat, p);
}

void Compute_Plot_Limits() {
  const Progress_Picture& c = Picture;
  const std::vector<float>& x = c.x;
  const std::vector<float>& y = c.yo;
  const int n = static_cast<int>(x.size());
  auto at = [](const std::vector<float>& v, int i) { return v[static_cast<size_t>(i - 1)]; };
  if (c.integrated) {
    if (n > 0) {
      float lo = Huge, hi = -Huge, ym = -1.0e10f;
      for (int i = 1; i <= n; ++i) {
        lo = std::min(lo, at(x, i));
        hi = std::max(hi, at(x, i));
        ym = std::max(ym, at(y, i));
      }
      V.Plot_Xmin = lo - 0.02f;
      V.Plot_Xmax = hi + 0.02f;
      V.Plot_Ymin = 0.0f;
      V.Plot_Ymax = ym;
    } else {
      V.Plot_Xmin = Huge;
      V.Plot_Xmax = -Huge;
      V.Plot_Ymin = 0.0f;
      V.Plot_Ymax = -1.0e10f;
    }
  } else {
    const int i1 = locate(x, c.plot_min);
    const int i2 = locate(x, c.plot_max);
    float t = Huge, o = Huge, h = -Huge;
    if (i2 >= i1 && i1 >= 1) {
      for (int i = i1; i <= i2; ++i) {
        t = std::min(t, at(x, i));
        o = std::min(o, at(y, i));
        h = std::max(h, at(x, i));
      }
    }
    V.Plot_Ymin = std::max(0.0f, std::min(1.0e10f, o));
    float low = std::min(1.0e10f, t), high = std::max(-1.0e10f, h);
    for (const auto& [lk, hk] : c.excluded) {
      if (low >= lk && hk > low) low = hk;
      if (lk <= high && high <= hk) high = lk;
    }
    V.Plot_Xmax = std::min(high, c.plot_max);
    V.Plot_Xmin = std::max(low, c.plot_min);
    V.Plot_Ymax = -1.0e10f;
    if (i2 >= i1 && i1 >= 1)
      for (int i = i1; i <= i2; ++i)
        if (c.excluded.empty() || !excluded(c, at(x, i))) V.Plot_Ymax = std::max(V.Plot_Ymax, at(y, i));
  }
  V.Plot_Margin = (V.Plot_Ymax - V.Plot_Ymin) * 0.08f;
}

void Set_Plot_Units() {
  K::IGrSelect(K::TargetWindow, Vardexw_Window::Plot_Window);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IPgArea(0.15, 0.15, 0.85, 0.85);
  // An empty or all-excluded pattern has no frame: its units are left as they were.
  if (Plot_Limits_Degenerate()) return;
  K::IPgUnits(V.Plot_Xmin, V.Plot_Ymin - 3.0f * V.Plot_Margin, V.Plot_Xmax, V.Plot_Ymax + V.Plot_Margin);
}

void Draw_Progress_Plot() {
  if (Vardexw_Window::Plot_Window <= 0 || Plot_Limits_Degenerate()) return;
  const Progress_Picture& c = Picture;
  const int p = c.pattern;
  const int n = static_cast<int>(c.x.size());
  const int win = Vardexw_Window::Plot_Window;
  K::IGrSelect(K::TargetWindow, win);
  const int width = std::max(1, K::WInfoWindow(win, 1)), height = std::max(1, K::WInfoWindow(win, 2));
  // The window's picture is replaced whole at the end; cleared now, it lets go of the last picture it was given, so
  // that the bitmap of the same size is drawn again in place rather than copied or made anew (a fresh picture
  // of the window's size each cycle costs more than the drawing). A new size gets a new bitmap.
  K::IGrAreaClear();
  if (V.Plot_Bitmap <= 0 || Layer.bitmap_width != width || Layer.bitmap_height != height) {
    if (V.Plot_Bitmap > 0) K::WBitmapDestroy(V.Plot_Bitmap);
    K::WBitmapCreate(V.Plot_Bitmap, width, height);
    Layer.bitmap_width = width;
    Layer.bitmap_height = height;
  }
  K::IGrSelect(K::TargetBitmap, V.Plot_Bitmap);
  K::IGrAreaClear();
  K::WGrTextFont(K::FontSans, 0, 0.004, 0.005);

  const float base = V.Plot_Ymin - 2.0f * V.Plot_Margin;
  Plot_Lists& l = Lists;
  std::vector<double>&x = l.x, &yo = l.yo, &yc = l.yc, &dif = l.dif;
  for (auto* v : {&x, &yo, &yc, &dif}) v->resize(static_cast<size_t>(n));
  for (size_t j = 0; j < static_cast<size_t>(n); ++j) {
    x[j] = c.x[j];
    yo[j] = c.yo[j];
    yc[j] = c.yc[j];
    dif[j] = c.yo[j] - c.yc[j] + base;
  }
  const float limits[5] = {V.Plot_Xmin, V.Plot_Xmax, V.Plot_Ymin, V.Plot_Ymax, V.Plot_Margin};
  const bool same = Layer.bitmap > 0 && Layer.width == width && Layer.height == height && Layer.points == n &&
                    Layer.pattern == p && same_values(Layer.x, x) && same_values(Layer.y, yo) && std::memcmp(Layer.limits, limits, sizeof limits) == 0;
  if (same) {
    K::WBitmapPut(Layer.bitmap, K::BitmapTopLeft);
    K::WGrTextFont(K::FontSans, 0, 0.01, 0.01);
  } else {
    plot_set(K::PgMarkerPlot, n, p, x, yo, Red, true);
    if (Layer.bitmap > 0) K::WBitmapDestroy(Layer.bitmap);
    K::WBitmapGet(Layer.bitmap);
    Layer.width = width;
    Layer.height = height;
    Layer.points = n;
    Layer.pattern = p;
    Layer.x = x;
    Layer.y = yo;
    std::memcpy(Layer.limits, limits, sizeof limits);
  }
  const bool marker_display = c.ipr >= 0 && c.integrated;
  if (marker_display) {
    plot_set(K::PgMarkerPlot, n, p, x, yc, Black, true);
    plot_set(K::PgMarkerPlot, n, p, x, dif, Blue, true);
    double gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
    to_graphics(V.Plot_Xmin, base, gx1, gy1);
    to_graphics(V.Plot_Xmax, base, gx2, gy2);
    K::IGrColourN(Blue);
    K::IGrMoveTo(gx1, gy1);
    K::IGrLineTo(gx2, gy2);
  } else {
    Column_Thinning calculated{yc, l.xc, l.ycc}, difference{dif, l.xd, l.difd};
    if (thin_to_columns(x, std::max(1, width - 1), calculated, difference)) {
      plot_set(K::PgLinePlot, static_cast<int>(l.xc.size()), p, l.xc, l.ycc, Black, false);
      plot_set(K::PgLinePlot, static_cast<int>(l.xd.size()), p, l.xd, l.difd, Blue, false);
    } else {
      plot_set(K::PgLinePlot, n, p, x, yc, Black, false);
      plot_set(K::PgLinePlot, n, p, x, dif, Blue, false);
    }
    if (!(c.ipr < 0 && c.cry != 0)) {
      // Reflection ticks, a band per phase just below the observed data.
      K::IGrColourN(Green);
      const float s = V.Plot_Margin / static_cast<float>(std::max(c.nph + 1, 4));
      // Reflections of one phase often fall on one pixel column (the two wavelengths of a pattern, the close
      // reflections at high angles): a tick that would light the pixels of one drawn before is not drawn again.
      // Two positions count as one column when every rounding to whole pixels takes them alike.
      const int pixels = std::max(1, width - 1);
      std::vector<unsigned char>& drawn = l.drawn;
      drawn.assign(static_cast<size_t>(17) * static_cast<size_t>(pixels + 1) * 3, 0);
      for (const Tick& t : c.ticks) {
        const int ph = t.phase;
        const float top = V.Plot_Ymin - static_cast<float>(ph) * s;
        const float bottom = top - 2.0f * s;
        if (!(V.Plot_Xmin < t.listed && t.listed < V.Plot_Xmax)) continue;
        double gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
        to_graphics(t.drawn, top, gx1, gy1);
        to_graphics(t.drawn, bottom, gx2, gy2);
        const double px = gx1 * pixels;
        if (ph >= 0 && ph <= 16 && px >= 0.0 && px <= pixels) {
          const double k = std::floor(px);
          const int half = px == k ? 0 : px - k < 0.5 ? 1 : 2;
          const size_t key = (static_cast<size_t>(ph) * static_cast<size_t>(pixels + 1) + static_cast<size_t>(k)) * 3 +
                             static_cast<size_t>(half);
          if (drawn[key]) continue;
          drawn[key] = 1;
        }
        K::IGrMoveTo(gx1, gy1);
        K::IGrLineTo(gx2, gy2);
      }
      // Excluded regions blanked.
      K::IGrColourN(White);
      K::IGrFillPattern(K::FillSolid);
      for (const auto& [lk, hk] : c.excluded) {
        if (V.Plot_Xmin < std::min(V.Plot_Xmax, hk) && std::max(V.Plot_Xmin, lk) < V.Plot_Xmax) {
          double gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
          to_graphics(std::max(V.Plot_Xmin, lk), V.Plot_Ymin - 3.0f * V.Plot_Margin, gx1, gy1);
          to_graphics(std::min(V.Plot_Xmax, hk), V.Plot_Ymax + V.Plot_Margin, gx2, gy2);
          K::IGrRectangle(gx1, gy1, gx2, gy2);
        }
      }
      K::IGrFillPattern(K::FillOutline);
    }
  }
  // Frame, axes and titles.
  K::IGrColourN(Black);
  K::IPgBorder();
  K::WGrTextFont(K::FontSans, 0, 0.013333, 0.04);
  K::IPgXAxisPos(V.Plot_Ymin - 3.0f * V.Plot_Margin);
  K::IPgXScale("TN");
  K::IPgYScale("TN");
  if (c.integrated && c.ipr >= 0) {
    K::IPgXLabel("sin(Theta)/Lambda", "R");
    K::IPgYLabel("Intensity (arb. units)", "9");
  } else if (c.uni == 0) {
    K::IPgXLabel("2Theta", "R");
    K::IPgYLabel("Intensity (arb. units)", "9");
  } else if (c.uni == 1) {
    K::IPgXLabel("TOF (usec)", "R");
    K::IPgYLabel("Intensity (arb. units)", "9");
  } else if (c.uni == 2) {
    K::IPgXLabel("Energy (KeV)", "R");
    K::IPgYLabel(" ", "9");
  }
  V.Plot_Title = c.title;
  K::IPgTitle(V.Plot_Title, "R");
  K::IGrSelect(K::TargetWindow, win);
  K::WBitmapPut(V.Plot_Bitmap, K::BitmapTopLeft);
}

void Zoom_To(float xmin, float xmax, float ymin, float ymax) {
  V.Plot_Xmin = xmin;
  V.Plot_Xmax = xmax;
  V.Plot_Ymin = ymin;
  V.Plot_Ymax = ymax;
  V.Plot_Margin = 0.08f * (ymax - ymin);
}

void Request_Refresh() { V.Plot_Refresh = true; }

void Settle_Progress_Frame() {
  if (!V.Plot_Started) {
    Compute_Plot_Limits();
    Set_Plot_Units();
    V.Plot_Started = true;
  } else if (V.Plot_Refresh) {
    Compute_Plot_Limits();
    Set_Plot_Units();
    V.Plot_Refresh = false;
  }
}

}  // namespace Vardexw_Plot
