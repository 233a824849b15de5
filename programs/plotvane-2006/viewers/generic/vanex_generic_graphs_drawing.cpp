// The drawings of the generic-graphs store: lines and scatter, histogram, polar and pie graphs in the "Graph 2D" preferences' styles.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "kit/kit.hpp"
#include "viewers/generic/vanex_generic_graphs.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_text_styles.hpp"

namespace vanex_generic_graphs {

namespace K = vx::kit;
namespace VP = vanex_preferences;
using vanex_text_styles::apply_text;
using vanex_text_styles::pick;
using vanex_text_styles::position_letter;

namespace {

using Points = std::vector<double>;
// Every drawing reads the curves through this constant view, so drawing changes nothing in the
// store and the same picture can be drawn again, or in another target, from the same record.
const Generic_Graph_Record& S() { return Generic_Graph_Store(); }

// Curve c in the style of entry ((c - 1) mod 12) + 1.
const VP::Profile_Style& curve_style(int c) { return VP::Preferences().profile_styles(VP::Profile_Style_Row(c)); }
// The preference's line styles start at 0 for solid; the kit's at 1.
int kit_line(int style) { return std::max(style, 0) + 1; }
// A curve asked to show markers whose style has none gets the kit's open circle, so that its points stay visible.
int kit_marker(const VP::Profile_Style& st) {
  const int code = pick(VP::Marker_Codes, st.marker_type);
  return code == 0 ? 13 : code;
}
void marker_font(int size) { K::WGrTextFont(K::FontSans, 0, VP::Milli_To_Real(size), VP::Milli_To_Real_Double(size)); }

// The points a curve really has: never beyond the arrays, whatever its count says.
int points_of(int c) {
  // The column test covers a store whose arrays are smaller than its curve count, or not sized at
  // all: such a curve has no points, and the callers can index x, y and z up to the result without
  // a test of their own.
  if (c < 1 || c > Max_Curves || c > S().x_values.cols()) return 0;
  return std::clamp(S().n_points(c), 0, S().x_values.rows());
}
// Looks at all 40 counts, not just those of the curves in use, and is not held to the array size
// as points_of is. It only tells the kit how large a plot to expect and must not serve as a loop
// bound over the arrays.
int largest_count() {
  int p = 0;
  for (int c = 1; c <= Max_Curves; ++c) p = std::max(p, S().n_points(c));
  return std::max(p, 0);
}
// The curve count held to what the arrays have columns for: a count of 3 with arrays of two
// columns gives 2.
int curves() { return std::clamp(S().n_curves, 0, std::min(Max_Curves, S().x_values.cols())); }

// The kit refuses a range whose bounds do not rise: a single value gets a unit about it, no value at all 0 to 1.
void usable(double& lo, double& hi) {
  if (lo < hi) return;
  if (lo == hi) {
    // Five percent of the value to each side: 200 alone becomes 190 to 210. Zero needs the fixed
    // 1.0, as five percent of it would leave the range empty.
    const double d = lo == 0.0 ? 1.0 : std::abs(lo) * 0.05;
    lo -= d;
    hi += d;
    return;
  }
  // Bounds still in falling order are the start values of a search that met no point.
  lo = 0.0;
  hi = 1.0;
}

// Covers all 40 flags, so a reader has to clear those beyond its own curves; a flag left over
// would bring up the key or widen the y range.
bool any(const vx::rt::FVec<bool, Max_Curves>& flags) {
  for (int c = 1; c <= Max_Curves; ++c)
    if (flags(c)) return true;
  return false;
}

void title_step() {
  const auto& pref = VP::Preferences();
  apply_text(pref.title);
  const char where = position_letter(pref.title.position);
  // The letter 'N' stands for a title that is not drawn.
  if (where != 'N') K::IPgTitle(S().graph_title.trimmed(), std::string(1, where));
}

void label_steps() {
  const auto& pref = VP::Preferences();
  apply_text(pref.x_label);
  const char where = position_letter(pref.x_label.position);
  if (where != 'N') K::IPgXLabel(S().x_label.trimmed(), std::string(1, where));
  apply_text(pref.y_label);
  const std::string code = pick(VP::YLabel_Position_Codes, pref.y_label.position);
  if (code != "--") K::IPgYLabel(S().y_label.trimmed(), code);
}

void frame_step() {
  // The wide line is for the border alone; the width goes back to 1 before the axes are drawn.
  K::IGrLineWidth(2);
  K::IGrColourN(0);
  K::IPgBorder();
  K::IGrLineWidth(1);
}

void axis_step() {
  const auto& pref = VP::Preferences();
  K::IPgXTickLength(1.0);
  K::IPgXMinorTicks(-1);
  K::IPgXNumberAngle(0.0);
  K::IPgXNumberDistance(0.38);
  // The text style is set just before each scale, so that x and y numbers can differ in font, size
  // and colour.
  apply_text(pref.x_scale);
  K::IPgXScale("NT");
  K::IPgYTickLength(1.0);
  K::IPgYMinorTicks(-1);
  K::IPgYNumberAngle(0.0);
  K::IPgYNumberDistance(1.5);
  apply_text(pref.y_scale);
  K::IPgYScale("NT");
}

void key_font() {
  const auto& k = VP::Preferences().legend;
  K::WGrTextFont(pick(VP::Font_Codes, k.font), pick(VP::Text_Style_Codes, k.style), VP::Milli_To_Real(k.size),
                 VP::Milli_To_Real_Double(k.size));
}

// The key of every data set of the plot in force, once any curve asks for it.
void key_step(int sets) {
  // One ticked curve brings up the key for all sets. The texts go in curve order, so text c
  // belongs to the style that the plot in force gave set c.
  if (!any(S().show_key) || sets < 1) return;
  K::IPgKeyArea(0.85, 0.5, 0.95, 0.85);
  key_font();
  std::vector<std::string> texts;
  for (int c = 1; c <= sets; ++c) texts.push_back(S().key_text(c).trimmed());
  K::IPgKey(texts, "");
}

void plot_area() {
  const auto& f = vanex_graphics::State().Plot_Frame;
  K::IPgArea(f(1), f(2), f(3), f(4));
}

}  // namespace

// The range of all curves is found first, then one frame with axes is drawn, then each curve as a
// plot of its own in those same units, and at the end a plot of all curves that serves the key.
void Plot_Generic_Lines() {
  const auto& s = S();
  const int n = curves();
  // The start values are reversed so that the first point replaces both; without points they stay
  // reversed and usable turns them into 0 to 1.
  double xmin = 1e36, xmax = -1e36, ymin = 1e36, ymax = -1e36;
  for (int c = 1; c <= n; ++c)
    for (int i = 1; i <= points_of(c); ++i) {
      xmin = std::min(xmin, static_cast<double>(s.x_values(i, c)));
      xmax = std::max(xmax, static_cast<double>(s.x_values(i, c)));
      ymin = std::min(ymin, static_cast<double>(s.y_values(i, c)));
      ymax = std::max(ymax, static_cast<double>(s.y_values(i, c)));
    }
  if (any(s.error_bars)) {
    double e = 0.0;
    // The largest deviation of the whole array widens the range on both sides, whichever curve it
    // belongs to. As a bar reaches only half its value from the point, every bar fits: a value of
    // 4 reaches 2 but makes room for 4.
    for (float z : s.z_values) e = std::max(e, std::abs(static_cast<double>(z)));
    ymin -= e;
    ymax += e;
  }
  usable(xmin, xmax);
  usable(ymin, ymax);
  K::IGrAreaClear();
  // At least one set is asked for, so that an empty store still gets its title, frame and axes.
  K::IPgNewPlot(K::PgLinePlot, std::max(n, 1), largest_count());
  plot_area();
  K::IPgUnits(xmin, ymin, xmax, ymax);
  title_step();
  label_steps();
  frame_step();
  axis_step();
  bool with_markers = false, all_scatter = n >= 1;
  for (int c = 1; c <= n; ++c) {
    const VP::Profile_Style& st = curve_style(c);
    const int m = points_of(c);
    // These flags are gathered before the test for points, so a curve without points still counts
    // when the key's plot type is chosen.
    with_markers = with_markers || s.markers(c) || s.scatter(c);
    all_scatter = all_scatter && s.scatter(c);
    if (m < 1) continue;
    Points x(static_cast<size_t>(m)), y(static_cast<size_t>(m));
    for (int i = 1; i <= m; ++i) {
      x[static_cast<size_t>(i - 1)] = s.x_values(i, c);
      y[static_cast<size_t>(i - 1)] = s.y_values(i, c);
    }
    const bool marked = s.markers(c) || s.scatter(c);
    // Scatter wins over markers: a curve with both flags gets markers and no line.
    const int kind = s.scatter(c) ? K::PgMarkerPlot : marked ? K::PgLineMarkerPlot : K::PgLinePlot;
    if (marked) marker_font(st.marker_size);
    // A plot per curve lets the curves differ in length, for example 10 points in one and 250 in
    // the next.
    K::IPgNewPlot(kind, 1, m);
    K::IPgStyle(1, marked ? 4 : 0, marked ? kit_marker(st) : 0, kit_line(st.line_style), st.line_colour,
                marked ? st.marker_colour : st.line_colour);
    if (marked) K::IPgMarker(1, kit_marker(st));
    K::IPgLineType(1, kit_line(st.line_style));
    K::IGrLineWidth(std::max(st.line_pitch, 1));
    K::IPgXYPairs(x, y);
    // Back to width 1 before the error bars, which would otherwise take the curve's width.
    K::IGrLineWidth(1);
    if (s.error_bars(c)) {
      Points low(static_cast<size_t>(m)), high(static_cast<size_t>(m));
      for (int i = 1; i <= m; ++i) {
        // The z value is the whole height of the bar: y = 10 with z = 4 gives a bar from 8 to 12.
        const double half = static_cast<double>(s.z_values(i, c)) / 2.0;
        low[static_cast<size_t>(i - 1)] = y[static_cast<size_t>(i - 1)] - half;
        high[static_cast<size_t>(i - 1)] = y[static_cast<size_t>(i - 1)] + half;
      }
      K::IPgErrorBars(x, low, high);
    }
  }
  // The key's samples come from a plot of every curve in its style.
  if (n >= 1 && any(s.show_key)) {
    // One plot has one type, so the key shows bare markers when every curve is scatter, and lines
    // with markers as soon as one curve has them.
    K::IPgNewPlot(all_scatter ? K::PgMarkerPlot : with_markers ? K::PgLineMarkerPlot : K::PgLinePlot, n,
                  largest_count());
    for (int c = 1; c <= n; ++c) {
      const VP::Profile_Style& st = curve_style(c);
      const bool marked = s.markers(c) || s.scatter(c);
      K::IPgStyle(c, marked ? 4 : 0, marked ? kit_marker(st) : 0, kit_line(st.line_style), st.line_colour,
                  marked ? st.marker_colour : st.line_colour);
      K::IPgLineType(c, kit_line(st.line_style));
    }
    key_step(n);
  }
}

void Plot_Generic_Histogram() {
  const auto& s = S();
  const int n = curves();
  // Bars are drawn for every row of the array, not for each curve's own count, because each set
  // hands over the same number of values.
  const int p = s.y_values.rows();
  // The values are stored as float, so none can lie outside these start bounds.
  constexpr double big = std::numeric_limits<float>::max();
  double xmin = big, xmax = -big, ymin = big, ymax = -big;
  for (int c = 1; c <= n; ++c)
    for (int i = 1; i <= p; ++i) {
      xmin = std::min(xmin, static_cast<double>(s.x_values(i, c)));
      xmax = std::max(xmax, static_cast<double>(s.x_values(i, c)));
      ymin = std::min(ymin, static_cast<double>(s.y_values(i, c)));
      ymax = std::max(ymax, static_cast<double>(s.y_values(i, c)));
    }
  // Bars stand on zero, so zero belongs to the range even when all values are positive: 5 to 9
  // becomes 0 to 9.
  ymin = std::min(ymin, 0.0);
  usable(xmin, xmax);
  usable(ymin, ymax);
  K::IGrAreaClear();
  K::IPgNewPlot(K::PgHistogram, std::max(n, 1), p);
  plot_area();
  K::IPgUnits(xmin, ymin, xmax, ymax);
  title_step();
  label_steps();
  frame_step();
  axis_step();
  // Leaves an empty store with title, frame and axes but no bars.
  if (n < 1 || p < 1) return;
  Points y;
  y.reserve(static_cast<size_t>(n) * static_cast<size_t>(p));
  for (int c = 1; c <= n; ++c) {
    const int colour = curve_style(c).line_colour;
    K::IPgStyle(c, 4, 0, 0, colour, colour);
    // The values go to the kit as one list, curve after curve: two curves of three points give six
    // values, the first three being curve 1.
    for (int i = 1; i <= p; ++i) y.push_back(s.y_values(i, c));
  }
  K::IPgHistogram(y);
  key_step(n);
}

// Here x holds the radius and y the angle. The range search covers all rows, while each curve is
// drawn with its own number of points.
void Plot_Generic_Polar() {
  const auto& s = S();
  const int n = curves();
  const int p = s.x_values.rows();
  constexpr double big = std::numeric_limits<float>::max();
  double rmin = big, rmax = -big, amin = big;
  for (int c = 1; c <= n; ++c)
    for (int i = 1; i <= p; ++i) {
      rmin = std::min(rmin, static_cast<double>(s.x_values(i, c)));
      rmax = std::max(rmax, static_cast<double>(s.x_values(i, c)));
      amin = std::min(amin, static_cast<double>(s.y_values(i, c)));
    }
  if (n < 1 || p < 1) rmin = amin = 0.0;
  K::IGrAreaClear();
  K::IPgNewPlot(K::PgPolarPlot, std::max(n, 1), p);
  K::IPgArea(0.1, 0.1, 0.8, 0.8);
  K::IPgPolarUnits(rmax);
  // Reads and so clears an error the kit may have noted for these units, which a later check would
  // otherwise take for its own.
  K::WInfoError();
  title_step();
  const auto& pref = VP::Preferences();
  K::WGrTextFont(pick(VP::Font_Codes, pref.x_scale.font), pick(VP::Text_Style_Codes, pref.x_scale.style),
                 VP::Milli_To_Real(pref.x_scale.size), VP::Milli_To_Real_Double(pref.x_scale.size));
  K::IGrColourN(pref.x_label.colour);
  K::IPgPolarAxes(rmin, amin);
  K::IPgPolarRadialScale("NT");
  K::IPgPolarAngularScale("NT");
  K::IPgPolarGrid(K::PolarGridCircles);
  K::IPgPolarGrid(K::PolarGridSpokes);
  for (int c = 1; c <= n; ++c) {
    const VP::Profile_Style& st = curve_style(c);
    const int m = points_of(c);
    if (m < 1) continue;
    Points angle(static_cast<size_t>(m)), radius(static_cast<size_t>(m));
    for (int i = 1; i <= m; ++i) {
      angle[static_cast<size_t>(i - 1)] = s.y_values(i, c);
      radius[static_cast<size_t>(i - 1)] = s.x_values(i, c);
    }
    marker_font(st.marker_size);
    K::IPgNewPlot(K::PgPolarPlot, 1, m);
    // Each curve's new plot is given the common largest radius again, so that all curves keep the
    // scale of the axes drawn above.
    K::IPgPolarUnits(rmax);
    K::WInfoError();
    K::IPgStyle(1, 4, kit_marker(st), kit_line(st.line_style), st.line_colour, st.marker_colour);
    K::IPgMarker(1, kit_marker(st));
    K::IPgXYPairs(angle, radius);
  }
  if (n >= 1 && any(s.show_key)) {
    // As with the lines, a plot holding every curve's style comes last, from which the key takes
    // its samples.
    K::IPgNewPlot(K::PgPolarPlot, n, p);
    for (int c = 1; c <= n; ++c) {
      const VP::Profile_Style& st = curve_style(c);
      K::IPgStyle(c, 4, kit_marker(st), kit_line(st.line_style), st.line_colour, st.marker_colour);
    }
    key_step(n);
  }
}

// Draws the y values of curve 1 as slices; further curves and the x values play no part.
void Plot_Generic_Pie() {
  const auto& s = S();
  const int m = curves() >= 1 ? points_of(1) : 0;
  K::IGrAreaClear();
  std::vector<double> values;
  bool ok = m >= 1;
  double sum = 0.0;
  for (int i = 1; i <= m; ++i) {
    values.push_back(s.y_values(i, 1));
    ok = ok && values.back() >= 0.0;
    sum += values.back();
  }
  // Values 3, 0, 5 pass; 3, -1 fails on the sign and 0, 0 on the sum, which would leave no whole
  // to divide.
  ok = ok && sum > 0.0;
  K::IPgNewPlot(K::PgPieChart, 1, std::max(m, 1));
  K::IPgArea(0.2, 0.2, 0.8, 0.8);
  title_step();
  if (!ok) {
    // The kit draws no pie of these values: the window says why instead.
    K::IGrColour("Red");
    K::IGrCharJustify("C");
    K::WGrTextFont(K::FontSans, 0, 0.015, 0.03);
    K::WGrTextString(0.5, 0.5, Msg_Pie_Values);
    // Justification stays in force in the kit, so it is set back to left before leaving.
    K::IGrCharJustify("L");
    return;
  }
  const int colour = curve_style(1).line_colour;
  K::IPgStyle(1, 4, 0, 0, colour, colour);
  K::IPgPieChart(values, 90.0, std::string(10, ' '));
  if (any(s.show_key)) {
    key_font();
    std::vector<std::string> texts;
    // In a pie the key texts count slices, not curves: slice i takes text i, and slices past the
    // 40 texts get a blank one.
    for (int i = 1; i <= m; ++i) texts.push_back(i <= Max_Curves ? s.key_text(i).trimmed() : std::string());
    K::IPgKey(texts, "P");
  }
}

void Redraw_Generic_Graph() {
  const std::string kind = Generic_Graph_Store().plot_kind.trimmed();
  // Both kinds share one drawing; whether a curve shows as points or as a line is decided by its
  // scatter flag, not by the kind.
  if (kind == "polyl" || kind == "scatt") {
    Plot_Generic_Lines();
  } else if (kind == "histo") {
    Plot_Generic_Histogram();
  } else if (kind == "polar") {
    Plot_Generic_Polar();
  } else if (kind == "piech") {
    Plot_Generic_Pie();
  }
}

}  // namespace vanex_generic_graphs
