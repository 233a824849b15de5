// The kit's presentation graphics: a plot area with units of its own, line and marker sets, the border, axis
// scales at nice numbers and the titles. Everything is drawn through the graphics calls, in graphics units.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/kit_internal.hpp"

namespace vx::kit {
namespace detail {

// The state is built on the first call and lives until the program ends. Callers here hold
// references to it, and reset_presentation assigns a fresh value in place, so those references
// stay valid.
Pg_State& P() {
  static Pg_State p;
  return p;
}

void to_gr(double px, double py, double& gx, double& gy) {
  const Pg_State& p = P();
  double u[4];
  graphics_units(u);
  const double fx = p.area[0] + (px - p.units[0]) / (p.units[2] - p.units[0]) * (p.area[2] - p.area[0]);
  const double fy = p.area[1] + (py - p.units[1]) / (p.units[3] - p.units[1]) * (p.area[3] - p.area[1]);
  gx = u[0] + fx * (u[2] - u[0]);
  gy = u[1] + fy * (u[3] - u[1]);
}

// Liang-Barsky: the part of a segment inside the units, false when none is.
bool clip(double& x1, double& y1, double& x2, double& y2) {
  const Pg_State& p = P();
  double t0 = 0.0, t1 = 1.0;
  const double dx = x2 - x1, dy = y2 - y1;
  // One row for each edge: left, right, bottom, top. The second number is how far the start lies
  // inside that edge, negative when it is outside; the first is how fast the segment moves towards
  // it.
  const double q[4][2] = {{-dx, x1 - p.units[0]}, {dx, p.units[2] - x1}, {-dy, y1 - p.units[1]},
                          {dy, p.units[3] - y1}};
  for (const auto& e : q) {
    // A segment parallel to the edge would divide by zero below. It either lies outside that edge
    // along its whole length or is not limited by it.
    if (e[0] == 0.0) {
      if (e[1] < 0.0) return false;
      continue;
    }
    const double t = e[1] / e[0];
    // A negative rate means the segment enters across this edge, which raises t0; a positive one
    // means it leaves, which lowers t1. For units 0 to 10 and x from -5 to 15, the left edge gives
    // t0 = 5/20 = 0.25 and the right edge t1 = 15/20 = 0.75, so x runs from 0 to 10.
    if (e[0] < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  // The new start waits in ax and ay because the new end is still worked out from the old start.
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
  x2 = x1 + t1 * dx;
  y2 = y1 + t1 * dy;
  x1 = ax;
  y1 = ay;
  return true;
}

void pg_line(double x1, double y1, double x2, double y2) {
  if (!clip(x1, y1, x2, y2)) return;
  double a, b, c, d;
  to_gr(x1, y1, a, b);
  to_gr(x2, y2, c, d);
  IGrJoin(a, b, c, d);
}

// The edges count as inside. A coordinate that is not a number fails the comparisons, so such a
// point gets no marker.
bool inside(double x, double y) {
  const Pg_State& p = P();
  return x >= p.units[0] && x <= p.units[2] && y >= p.units[1] && y <= p.units[3];
}

// A stamp made for one marker repeats the constructor's reading of the state and setting of the
// pen, so loops over points keep one stamp for the whole set instead.
void marker_at(const Set_Style& s, double px, double py) { Marker_Stamp(s).at(px, py); }

void marker_at_gr(const Set_Style& s, double gx, double gy) { Marker_Stamp(s).at_gr(gx, gy); }

// The pen is set as drawing each marker sets it, which leaves it the same after one marker as after many.
Marker_Stamp::Marker_Stamp(const Set_Style& s) : marker_(s.marker) {
  double u[4];
  graphics_units(u);
  const Pg_State& p = P();
  // The mapping is copied as starts and spans, so that at() need not read the state again for each
  // point. A stamp made before a change of area or units goes on mapping by the old ones.
  for (int k = 0; k < 2; ++k) {
    area_[k] = p.area[k];
    units_[k] = p.units[k];
    unit_span_[k] = p.units[k + 2] - p.units[k];
    area_span_[k] = p.area[k + 2] - p.area[k];
    gr_[k] = u[k];
    gr_span_[k] = u[k + 2] - u[k];
  }
  // Half a character high, the same size across in graphics units of x.
  hy_ = std::max(char_height_units() * 0.5, (u[3] - u[1]) * 0.004);
  // The ratio of the character's two sizes turns the height into x units: sizes of 3 across and 2
  // high with hy_ = 1 give hx_ = 1.5. The tiny lower bound keeps a zero character height from
  // dividing by zero.
  hx_ = hy_ * char_height_x_units() / std::max(char_height_units(), 1e-300);
  IGrColourN(s.colour);
  IGrLineType(LineSolid);
  // Markers up to 3 are made of strokes and need no fill.
  if (marker_ <= 3) return;
  // The filled shapes replace the set's colour, chosen above, with its fill colour; the outlined
  // ones keep the set's colour.
  const bool filled = marker_ == 5 || marker_ == 7 || marker_ == 9 || marker_ == 14;
  IGrFillPattern(filled ? FillSolid : FillOutline);
  if (filled) IGrColourN(s.fill_colour);
}

// As to_gr maps the point, term for term.
void Marker_Stamp::at(double px, double py) {
  const double fx = area_[0] + (px - units_[0]) / unit_span_[0] * area_span_[0];
  const double fy = area_[1] + (py - units_[1]) / unit_span_[1] * area_span_[1];
  at_gr(gr_[0] + fx * gr_span_[0], gr_[1] + fy * gr_span_[1]);
}

void Marker_Stamp::at_gr(double gx, double gy) {
  const int m = marker_;
  const double hx = hx_, hy = hy_;
  // Marker 3 takes this branch and the next, which lays an upright cross over a diagonal one.
  if (m == 1 || m == 3) {
    IGrJoin(gx - hx, gy, gx + hx, gy);
    IGrJoin(gx, gy - hy, gx, gy + hy);
  }
  if (m == 2 || m == 3) {
    IGrJoin(gx - hx, gy - hy, gx + hx, gy + hy);
    IGrJoin(gx - hx, gy + hy, gx + hx, gy - hy);
  }
  // A marker of 0 or below has matched nothing so far and leaves here undrawn.
  if (m <= 3) return;
  if (m == 4 || m == 5) {
    IGrRectangle(gx - hx, gy - hy, gx + hx, gy + hy);
  } else if (m == 6 || m == 7) {
    IGrTriangle(gx - hx, gy - hy, gx + hx, gy - hy, gx, gy + hy);
  } else if (m == 8 || m == 9) {
    IGrPolygonSimple({gx - hx, gx, gx + hx, gx}, {gy, gy - hy, gy, gy + hy}, 4);
  } else {
    // Numbers from 10 up become circles. Their centres are gathered as x, y pairs and reach the
    // screen when flush() runs, not at this call.
    circles_.push_back(gx);
    circles_.push_back(gy);
  }
}

// The gathered circles share one radius, so a single call draws them. The list is emptied
// afterwards, and a second flush draws nothing twice.
void Marker_Stamp::flush() {
  if (circles_.empty()) return;
  circles(circles_, hx_);
  circles_.clear();
}

// The step of about five intervals over a span: 1, 2 or 5 times a power of ten.
double nice_step(double span) {
  // The span must be above zero for the logarithm. A span of 37 gives raw = 7.4, p = 1 and f =
  // 7.4, hence a step of 5; a span of 40 gives f = 8, hence a step of 10 and four intervals.
  const double raw = span / 5.0;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / p;
  return (f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0) * p;
}

std::string number(double v, double step) {
  // The step's power of ten sets the decimals: 0.05 has a logarithm of about -1.3, whose floor is
  // -2, so two decimals; 20 needs none. The small addition keeps an exact power such as 0.001 from
  // rounding down to one decimal too many.
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  char buf[64];
  // A value within a millionth of a step of zero is rounding error and is printed as plain zero,
  // which also avoids "-0.0".
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::abs(v) < step * 1e-6 ? 0.0 : v);
  return buf;
}

namespace {
// Draws one axis: its line in any case, ticks when the options hold T and numbers when they hold
// N. The ticks given by the program take the place of the generated ones.
void scale(bool x_axis, std::string_view options) {
  const Pg_State& p = P();
  const Axis_Options& o = p.axes[x_axis ? 0 : 1];
  const bool ticks = options.find('T') != std::string_view::npos;
  const bool numbers = options.find('N') != std::string_view::npos;
  const double lo = x_axis ? p.units[0] : p.units[1], hi = x_axis ? p.units[2] : p.units[3];
  if (!(hi > lo)) return;
  const double step = nice_step(hi - lo);
  std::vector<double> values = o.ticks;
  if (values.empty()) {
    // Multiplying a whole k by the step keeps rounding errors from adding up along the axis, and
    // the small tolerances keep a tick that falls on either end. From -3 to 7 the step is 2 and k
    // starts at -1, giving -2, 0, 2, 4 and 6.
    for (long k = static_cast<long>(std::ceil(lo / step - 1e-9)); k * step <= hi + step * 1e-9; ++k) {
      values.push_back(static_cast<double>(k) * step);
    }
  }
  // Numbers of given ticks carry as many decimals as the values need (up to six).
  double spacing = step;
  if (!o.ticks.empty()) {
    // Spacings of 1, 0.1, 0.01 and so on are tried until the ticks are whole multiples of one.
    // Ticks 0.5 and 1.25 fail at 1 and at 0.1 (12.5), and pass at 0.01, so both get two decimals:
    // 0.50 and 1.25.
    spacing = 1.0;
    for (int decimals = 0; decimals < 6; ++decimals, spacing /= 10.0) {
      bool whole = true;
      for (double v : o.ticks) {
        const double scaled = std::abs(v) / spacing;
        // The tolerance grows with the scaled value, since the rounding error of a large number
        // does too.
        whole = whole && std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled);
      }
      if (whole) break;
    }
  }
  // The x axis can be moved by IPgXAxisPos and otherwise lies along the bottom; the y axis stands
  // at the left edge.
  const double base = x_axis ? (p.x_axis_set ? p.x_axis : p.units[1]) : p.units[0];
  const Pen kept = save_pen();
  // Ticks stand inwards, a hundredth and a half of the other axis's span long.
  const double len = 0.015 * o.tick_length * (x_axis ? p.units[3] - p.units[1] : p.units[2] - p.units[0]);
  const double ch = char_height_units();
  const double ch_x = char_height_x_units();
  if (x_axis) {
    pg_line(lo, base, hi, base);
  } else {
    pg_line(base, lo, base, hi);
  }
  // Ticks go through pg_line, so a part that would reach outside the units is cut off.
  auto tick = [&](double v, double length) {
    if (x_axis) {
      pg_line(v, base, v, base + length);
    } else {
      pg_line(base, v, base + length, v);
    }
  };
  for (size_t k = 0; k < values.size(); ++k) {
    const double v = values[k];
    // Generated ticks pass this test; it drops given ticks that lie outside the axis.
    if (v < lo - spacing * 1e-9 || v > hi + spacing * 1e-9) continue;
    if (ticks) {
      tick(v, len);
      // The setting counts intervals, not ticks: 5 between ticks at 0 and 10 draws half-length
      // ticks at 2, 4, 6 and 8, while 0 or 1 draws none. They need a following tick to divide the
      // gap with, so none come after the last.
      if (o.minor >= 2 && k + 1 < values.size()) {
        for (int m = 1; m < o.minor; ++m) tick(v + (values[k + 1] - v) * m / o.minor, 0.5 * len);
      }
    }
    if (numbers) {
      double gx, gy;
      const std::string text = number(v, spacing);
      // Turned numbers hang from their end nearer the axis.
      const bool turned = std::abs(o.number_angle) > 1e-9;
      if (x_axis) {
        // A negative distance stands for the default. A given one is counted from one character
        // height below the axis, so that 0 still leaves room for the number itself.
        const double d = o.number_distance >= 0.0 ? o.number_distance + 1.0 : 1.3;
        to_gr(v, base, gx, gy);
        IGrCharJustify(turned ? "R" : "C");
        text_angled(gx, gy - d * ch, text, o.number_angle);
      } else {
        const double d = o.number_distance >= 0.0 ? o.number_distance : 0.5;
        to_gr(base, v, gx, gy);
        IGrCharJustify("R");
        // The gap is measured in the character's x size and the drop in its height, because
        // graphics units may differ between the two directions.
        text_angled(gx - d * ch_x, gy - 0.4 * ch, text, o.number_angle);
      }
    }
  }
  restore_pen(kept);
}

// The first L, C or R in the options wins and other letters are passed over; with none of them the
// text is centred.
char placement(std::string_view options) {
  for (char c : options) {
    if (c == 'L' || c == 'C' || c == 'R') return c;
  }
  return 'C';
}

}  // namespace
}  // namespace detail

using namespace detail;

void IPgArea(double x1, double y1, double x2, double y2) {
  // Written as a negation so that a bound that is not a number is refused too. A refused call
  // leaves the previous area in place.
  if (!(x1 < x2 && y1 < y2)) {
    fail(ErrBadRange, "The presentation area's first bounds must be below the second");
    return;
  }
  double* a = P().area;
  a[0] = std::clamp(x1, 0.0, 1.0);
  a[1] = std::clamp(y1, 0.0, 1.0);
  a[2] = std::clamp(x2, 0.0, 1.0);
  a[3] = std::clamp(y2, 0.0, 1.0);
}

void IPgUnits(double x1, double y1, double x2, double y2) {
  // Infinite bounds can pass the order test, hence the separate checks. The mapping divides by
  // these spans, so they must be finite and above zero.
  if (!(x1 < x2 && y1 < y2) || !std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2)) {
    fail(ErrBadRange, "The plot units' first bounds must be below the second");
    return;
  }
  double* u = P().units;
  u[0] = x1;
  u[1] = y1;
  u[2] = x2;
  u[3] = y2;
}

void IPgGetUnits(double& x1, double& y1, double& x2, double& y2) {
  const double* u = P().units;
  x1 = u[0];
  y1 = u[1];
  x2 = u[2];
  y2 = u[3];
}

void IPgUnitsToGrUnits(double px, double py, double& gx, double& gy) { to_gr(px, py, gx, gy); }

// The steps of to_gr undone in reverse order: with its example, gx = 50 gives 0.5, then (0.5 -
// 0.1) / 0.8 = 0.5, and px = 5. A point outside the area gives values outside the units.
void IPgUnitsFromGrUnits(double gx, double gy, double& px, double& py) {
  const Pg_State& p = P();
  double u[4];
  graphics_units(u);
  const double fx = ((gx - u[0]) / (u[2] - u[0]) - p.area[0]) / (p.area[2] - p.area[0]);
  const double fy = ((gy - u[1]) / (u[3] - u[1]) - p.area[1]) / (p.area[3] - p.area[1]);
  px = p.units[0] + fx * (p.units[2] - p.units[0]);
  py = p.units[1] + fy * (p.units[3] - p.units[1]);
}

// Styles and axis options go back to their defaults here, so they must be set after this call. The
// area, the units and the x axis position are kept from before. A refused kind or count changes
// nothing.
void IPgNewPlot(int kind, int sets, int points) {
  if (kind != PgLinePlot && kind != PgMarkerPlot && kind != PgContourPlot && kind != PgLineMarkerPlot &&
      kind != PgHistogram && kind != PgPolarPlot && kind != PgPieChart && kind != PgLines3D &&
      kind != PgSurface3D) {
    fail(ErrUnknownName, "No presentation plot of kind " + std::to_string(kind));
    return;
  }
  if (sets < 1 || points < 0) {
    fail(ErrBadRange, "A plot has one data set or more, and no negative number of points");
    return;
  }
  Pg_State& p = P();
  p.kind = kind;
  p.sets = sets;
  p.points = points;
  // One style per set: style_of checks a set against the count and then indexes this list.
  p.styles.assign(static_cast<size_t>(sets), Set_Style{});
  p.axes[0] = Axis_Options{};
  p.axes[1] = Axis_Options{};
  p.polar_radius = 1.0;
  p.polar_rmin = 0.0;
  p.polar_amin = 0.0;
  p.pie_values.clear();
}

namespace {
// Sets are numbered from 1. The pointer leads into the style list and must not be kept past the
// next IPgNewPlot, which refills it. On a bad number the error is set and the result is null.
Set_Style* style_of(int set) {
  if (set < 1 || set > P().sets) {
    fail(ErrBadRange, "No data set " + std::to_string(set) + " in the plot");
    return nullptr;
  }
  return &P().styles[static_cast<size_t>(set - 1)];
}
}  // namespace

// The marker and line given here go to marker_code and line, whereas the curves and markers of
// IPgXYPairs follow marker and line_type, set by IPgMarker and IPgLineType.
void IPgStyle(int set, int fill, int marker, int line, int colour, int fill_colour) {
  Set_Style* s = style_of(set);
  if (!s) return;
  s->fill = fill;
  s->marker_code = marker;
  s->line = line;
  // Colours are cut to their low 24 bits.
  s->colour = colour & 0xFFFFFF;
  s->fill_colour = fill_colour & 0xFFFFFF;
}

void IPgMarker(int set, int marker) {
  if (Set_Style* s = style_of(set)) s->marker = marker;
}

void IPgLineType(int set, int type) {
  if (Set_Style* s = style_of(set)) s->line_type = type;
}

void IPgXYPairs(const std::vector<double>& x, const std::vector<double>& y) {
  const Pg_State& p = P();
  // The sets lie one after another in the lists: two sets of three points need six values, and the
  // second set starts at index 3. Further values are ignored.
  const size_t need = static_cast<size_t>(p.sets) * static_cast<size_t>(p.points);
  if (p.sets < 1 || x.size() < need || y.size() < need) {
    fail(ErrBadRange, "The x-y lists hold fewer values than the plot's sets and points");
    return;
  }
  const Pen kept = save_pen();
  // Room for a marker at each point.
  const Figure_Batch batch(p.kind == PgMarkerPlot || p.kind == PgLineMarkerPlot || p.kind == PgPolarPlot ? need : 0);
  const size_t n = static_cast<size_t>(p.points);
  for (int s = 0; s < p.sets; ++s) {
    const Set_Style& st = p.styles[static_cast<size_t>(s)];
    const size_t first = static_cast<size_t>(s) * n;
    if (p.kind == PgPolarPlot) {
      Marker_Stamp stamp(st);
      for (size_t i = first; i < first + n; ++i) {
        double gx, gy;
        // A polar plot draws markers alone, with y as the radius. Points with a negative radius or
        // one beyond the plot's are left out rather than moved to the rim.
        if (std::isfinite(x[i]) && std::isfinite(y[i]) && y[i] >= 0.0 && y[i] <= p.polar_radius) {
          polar_to_gr(x[i], y[i], gx, gy);
          stamp.at_gr(gx, gy);
        }
      }
      continue;
    }
    if (p.kind != PgMarkerPlot) {
      IGrColourN(st.colour);
      IGrLineType(line_type_of(st.line_type));
      // Runs of points inside the units make one polyline each; a segment clipped at an edge ends or starts one.
      // Kept from one set to the next: a plot redrawn each cycle would otherwise allocate and free it each time.
      static std::vector<double> run;
      // Clearing keeps the memory already held, and no point of the previous set may lead into
      // this one.
      run.clear();
      run.reserve(2 * n);
      auto flush = [&] {
        polyline(run);
        run.clear();
      };
      // Presentation to graphics units as one scale and offset per axis, worked out once for the set.
      double ox, oy, sx_, sy_;
      // The mapping is linear, so the images of 0 and 1 give its offset and scale. In the example
      // at to_gr they are 10 and 18: the scale is 8, and x = 5 lands at 10 + 8 * 5 = 50.
      to_gr(0.0, 0.0, ox, oy);
      to_gr(1.0, 1.0, sx_, sy_);
      sx_ -= ox;
      sy_ -= oy;
      // Each point's test inside the units serves both segments it ends.
      const double ux0 = p.units[0], uy0 = p.units[1], ux1 = p.units[2], uy1 = p.units[3];
      auto in = [&](size_t i) { return x[i] >= ux0 && x[i] <= ux1 && y[i] >= uy0 && y[i] <= uy1; };
      // With no points there is no first value to read.
      bool was_in = n > 0 && in(first);
      for (size_t i = first + 1; i < first + n; ++i) {
        double x1 = x[i - 1], y1 = y[i - 1], x2 = x[i], y2 = y[i];
        const bool now_in = in(i), both = was_in && now_in;
        was_in = now_in;
        // A segment with both ends inside lies wholly inside and skips the clipping. One with both
        // ends outside must still be clipped, as it may cross the plot.
        if (!both && !clip(x1, y1, x2, y2)) {
          flush();
          continue;
        }
        const double a = ox + sx_ * x1, b = oy + sy_ * y1, c = ox + sx_ * x2, d = oy + sy_ * y2;
        // A start moved by the clipping means the curve comes in from outside, so what was
        // gathered must not be joined to it. With units 0 to 10 and x going 8, 12, 9, the first
        // run ends at 10 and a second starts there.
        if (x1 != x[i - 1] || y1 != y[i - 1]) flush();
        if (run.empty()) {
          run.push_back(a);
          run.push_back(b);
        }
        // The segment's start is already in the run, as the end of the one before or just added
        // above, so its end is enough.
        run.push_back(c);
        run.push_back(d);
        if (x2 != x[i] || y2 != y[i]) flush();
      }
      flush();
    }
    // Markers come after the curve and so lie over it. Their stamp sets a pen of its own, which
    // the next set's curve replaces.
    if (p.kind == PgMarkerPlot || p.kind == PgLineMarkerPlot) {
      Marker_Stamp stamp(st);
      for (size_t i = first; i < first + n; ++i) {
        if (inside(x[i], y[i])) stamp.at(x[i], y[i]);
      }
    }
  }
  restore_pen(kept);
}

void IPgErrorBars(const std::vector<double>& x, const std::vector<double>& low, const std::vector<double>& high) {
  const Pg_State& p = P();
  const size_t need = static_cast<size_t>(p.sets) * static_cast<size_t>(p.points);
  if (p.sets < 1 || x.size() < need || low.size() < need || high.size() < need) {
    fail(ErrBadRange, "The error-bar lists hold fewer values than the plot's sets and points");
    return;
  }
  const Pen kept = save_pen();
  const Figure_Batch batch;
  IGrLineType(LineSolid);
  double ux = 0.0, uy = 0.0;
  units_per_pixel(ux, uy);
  for (int s = 0; s < p.sets; ++s) {
    IGrColourN(p.styles[static_cast<size_t>(s)].colour);
    for (size_t i = static_cast<size_t>(s) * static_cast<size_t>(p.points);
         i < static_cast<size_t>(s + 1) * static_cast<size_t>(p.points); ++i) {
      // Both ends share one x, so the clipping shortens the bar up or down, or rejects it whole
      // when x lies outside.
      double y1 = low[i], y2 = high[i], x1 = x[i], x2 = x[i];
      if (!clip(x1, y1, x2, y2)) continue;
      pg_line(x1, y1, x2, y2);
      // Short caps, three pixels each way, where the bar's end lies inside the plot.
      for (double end : {low[i], high[i]}) {
        // The test takes the given end, not the clipped one: a bar cut off at the plot's edge gets
        // no cap there that would pass for its true end.
        if (!inside(x[i], end)) continue;
        double gx, gy;
        to_gr(x[i], end, gx, gy);
        IGrJoin(gx - 3.0 * ux, gy, gx + 3.0 * ux, gy);
      }
    }
  }
  restore_pen(kept);
}

// The lines run exactly along the units' bounds, which the clipping counts as inside.
void IPgBorder() {
  const double* u = P().units;
  pg_line(u[0], u[1], u[2], u[1]);
  pg_line(u[2], u[1], u[2], u[3]);
  pg_line(u[2], u[3], u[0], u[3]);
  pg_line(u[0], u[3], u[0], u[1]);
}

// The flag is kept apart from the value because 0 is a position like another. The label of the x
// axis follows the axis to its new place.
void IPgXAxisPos(double y) {
  P().x_axis = y;
  P().x_axis_set = true;
}

void IPgXScale(std::string_view options) { scale(true, options); }
void IPgYScale(std::string_view options) { scale(false, options); }

void IPgXLabel(std::string_view text, std::string_view options) {
  const Pg_State& p = P();
  const char c = placement(options);
  const double x = c == 'L' ? p.units[0] : c == 'R' ? p.units[2] : (p.units[0] + p.units[2]) / 2.0;
  double gx, gy;
  to_gr(x, p.x_axis_set ? p.x_axis : p.units[1], gx, gy);
  const Pen kept = save_pen();
  IGrCharJustify(std::string(1, c));
  // The label stands 2.8 character heights below the axis, past the numbers at their default 1.3.
  // It does not move when the numbers' distance is changed.
  text_angled(gx, gy - 2.8 * char_height_units(), text, 0.0);
  restore_pen(kept);
}

void IPgYLabel(std::string_view text, std::string_view options) {
  const Pg_State& p = P();
  char c = placement(options);
  double angle = options.find('9') != std::string_view::npos ? 90.0 : 0.0;
  // The two-letter codes: top, centre or bottom, then upright reading up ("V", "9") or down ("R").
  if (options.size() == 2 && (options[0] == 'T' || options[0] == 'C' || options[0] == 'B')) {
    c = options[0] == 'T' ? 'R' : options[0] == 'B' ? 'L' : 'C';
    angle = options[1] == 'R' ? -90.0 : (options[1] == 'V' || options[1] == '9') ? 90.0 : 0.0;
  }
  const bool upright = angle != 0.0;
  const double y = c == 'L' ? p.units[1] : c == 'R' ? p.units[3] : (p.units[1] + p.units[3]) / 2.0;
  double gx, gy;
  to_gr(p.units[0], y, gx, gy);
  const double ch_x = char_height_x_units();
  const Pen kept = save_pen();
  // Read downwards, the text's start is at the top: its placement letter turns round.
  const char along = angle < 0.0 ? (c == 'L' ? 'R' : c == 'R' ? 'L' : 'C') : c;
  IGrCharJustify(std::string(1, upright ? along : 'R'));
  // Upright, the text's foot faces the axis (read upwards) or its head does (read downwards); across, it ends left
  // of the numbers. Upright, it never leaves the graphics area: a narrow window's margin would cut it off whole.
  double lx = gx - (upright ? (angle > 0.0 ? 4.5 : 5.5) : 5.0) * ch_x;
  if (upright) {
    double u[4];
    graphics_units(u);
    const double edge = std::min(u[0], u[2]) + (angle > 0.0 ? 1.1 : 0.3) * ch_x;
    // The label is pushed inwards just as far as the edge needs, and not when that would carry it
    // across the axis.
    if (ch_x > 0.0 && lx < edge && edge < gx) lx = edge;
  }
  text_angled(lx, gy, text, angle);
  restore_pen(kept);
}

// In these setters a value that is not finite brings back the default: a factor of 1, an angle of
// 0, or a distance of -1, which the scale reads as unset.
void IPgXTickLength(double factor) { P().axes[0].tick_length = std::isfinite(factor) ? factor : 1.0; }
void IPgYTickLength(double factor) { P().axes[1].tick_length = std::isfinite(factor) ? factor : 1.0; }
void IPgXMinorTicks(int intervals) { P().axes[0].minor = intervals; }
void IPgYMinorTicks(int intervals) { P().axes[1].minor = intervals; }
void IPgXNumberAngle(double degrees) { P().axes[0].number_angle = std::isfinite(degrees) ? degrees : 0.0; }
void IPgYNumberAngle(double degrees) { P().axes[1].number_angle = std::isfinite(degrees) ? degrees : 0.0; }
void IPgXNumberDistance(double heights) { P().axes[0].number_distance = std::isfinite(heights) ? heights : -1.0; }
void IPgYNumberDistance(double heights) { P().axes[1].number_distance = std::isfinite(heights) ? heights : -1.0; }

namespace {
// The values are checked before the axis is touched, so a bad one leaves the old ticks in place.
// An empty list brings back the generated ticks.
void tick_positions(int axis, const std::vector<double>& values) {
  for (double v : values) {
    if (!std::isfinite(v)) {
      fail(ErrBadRange, "A tick value is not a number");
      return;
    }
  }
  std::vector<double> sorted = values;
  // The minor ticks divide the gap between neighbours in the list, which therefore has to be in
  // rising order.
  std::sort(sorted.begin(), sorted.end());
  P().axes[axis].ticks = sorted;
}
}  // namespace

void IPgXTickPositions(const std::vector<double>& values) { tick_positions(0, values); }
void IPgYTickPositions(const std::vector<double>& values) { tick_positions(1, values); }

void IPgTitle(std::string_view text, std::string_view options) {
  const Pg_State& p = P();
  const char c = placement(options);
  const double x = c == 'L' ? p.units[0] : c == 'R' ? p.units[2] : (p.units[0] + p.units[2]) / 2.0;
  double gx, gy;
  to_gr(x, p.units[3], gx, gy);
  const Pen kept = save_pen();
  IGrCharJustify(std::string(1, c));
  // A title longer than the picture is wide is drawn smaller, then cut, never past the picture's edges.
  double u[4];
  graphics_units(u);
  const double margin = 0.01 * (u[2] - u[0]);
  // Centred text grows both ways, so its room is twice the shorter side. With graphics units 0 to
  // 100, a margin of 1 and gx = 60, that is 2 * (40 - 1) = 78.
  const double room = c == 'L'   ? u[2] - margin - gx
                      : c == 'R' ? gx - u[0] - margin
                                 : 2.0 * (std::min(gx - u[0], u[2] - gx) - margin);
  double scale = 1.0;
  const std::string shown = fitted_text(text, room, 0.6, scale);
  text_angled(gx, gy + 0.8 * char_height_units(), shown, 0.0, scale);
  restore_pen(kept);
}

namespace detail {
// Besides what IPgNewPlot resets, this puts back the area, the units and the x axis position.
void reset_presentation() {
  P() = Pg_State{};
  reset_gridding();
}

// Types other than 2, 3 and 4 are drawn solid, unknown numbers included.
int line_type_of(int set_line_type) {
  return set_line_type == 2 ? LineDotted : set_line_type == 3 ? LineDashed : set_line_type == 4 ? LineDotDash
                                                                                                : LineSolid;
}

bool set_colours(int set, int& colour, int& fill_colour) {
  const Pg_State& p = P();
  if (p.styles.empty()) return false;
  // Unlike style_of, a number out of range is no error here: with three sets, 0 gives the first
  // and 9 the third. Without styles the two colours are left as they were.
  const Set_Style& s = p.styles[static_cast<size_t>(std::clamp(set, 1, static_cast<int>(p.styles.size())) - 1)];
  colour = s.colour;
  fill_colour = s.fill_colour;
  return true;
}
}  // namespace detail

}  // namespace vx::kit
