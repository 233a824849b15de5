// The kit's charts beyond lines and markers: histograms, polar plots, pies, and the keys that list a plot's sets.
// Round figures are laid out in pixels (so that a circle stays round on any target) and drawn in graphics units.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kit/kit_internal.hpp"

namespace vx::kit {
namespace detail {
namespace {

// Draws bar, polar and pie charts and their keys straight into the current graphics area, reading
// the plot's kind, sets, points and styles from the shared state behind P(). Polar and pie calls
// first build a Round from the presentation area, then turn angles and radius fractions into
// graphics units through it. Some calls leave values for later ones: IPgPolarUnits and
// IPgPolarAxes set the radius, inner radius and axis angle that the scales read, and IPgPieChart
// stores the values, start and pull-out letters that IPgKey needs. The units and the axes
// therefore come before the scales, and the pie before its key.
constexpr double Degree = std::numbers::pi / 180.0;

// The presentation area in graphics units.
void area_gr(double& x1, double& y1, double& x2, double& y2) {
  const Pg_State& p = P();
  double u[4];
  graphics_units(u);
  // The area is held as fractions of the graphics units, ordered left, bottom, right, top. With
  // units 0 to 200 across and fractions 0.1 and 0.9, x1 is 20 and x2 is 180.
  x1 = u[0] + p.area[0] * (u[2] - u[0]);
  x2 = u[0] + p.area[2] * (u[2] - u[0]);
  y1 = u[1] + p.area[1] * (u[3] - u[1]);
  y2 = u[1] + p.area[3] * (u[3] - u[1]);
}

// The circle of the polar plot and the pie: its centre in graphics units and its radius in pixels.
struct Round {
  // ux and uy are the graphics units that one pixel spans along each axis. They differ when the
  // units are not square, which is why the radius is kept in pixels.
  double cx = 0.0, cy = 0.0, pixels = 0.0, ux = 1.0, uy = 1.0;
  // The point at an angle (degrees) and a fraction of the radius.
  void at(double degrees, double fraction, double& gx, double& gy) const {
    // The length is worked out in pixels and scaled per axis last. With 100 pixels, ux of 2 and a
    // fraction of 0.5, angle 0 lies 100 units right of the centre.
    gx = cx + fraction * pixels * std::cos(degrees * Degree) * ux;
    gy = cy + fraction * pixels * std::sin(degrees * Degree) * uy;
  }
};

// Gives false when the pixel size cannot be had, and callers that draw then stop before using the
// circle.
bool round_of(Round& r) {
  if (!units_per_pixel(r.ux, r.uy)) return false;
  double x1, y1, x2, y2;
  area_gr(x1, y1, x2, y2);
  r.cx = (x1 + x2) / 2.0;
  r.cy = (y1 + y2) / 2.0;
  // Both sides are compared in pixels, so the circle fits the shorter one: an area of 400 by 300
  // pixels gives a radius of 150.
  r.pixels = std::min((x2 - x1) / r.ux, (y2 - y1) / r.uy) / 2.0;
  return true;
}

// A circle about the centre as a polygon of short chords, or the arc between two angles.
void arc(const Round& r, double fraction, double from = 0.0, double to = 360.0) {
  // One chord covers at most two degrees, so a full circle takes 180 of them; a very short arc
  // still gets two.
  const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(to - from) / 2.0)));
  double px, py;
  r.at(from, fraction, px, py);
  for (int k = 1; k <= steps; ++k) {
    double qx, qy;
    // The angle is worked out afresh from both ends rather than added up, so rounding does not
    // build up and the last chord ends at the closing angle.
    r.at(from + (to - from) * k / steps, fraction, qx, qy);
    IGrJoin(px, py, qx, qy);
    px = qx;
    py = qy;
  }
}

// Fill codes other than the three filled ones fall back to the outline.
void fill_style_of(const Set_Style& s) {
  const int f = s.fill;
  IGrFillPattern(f == FillHatched || f == FillCrossHatched || f == FillSolid ? f : FillOutline);
}

// A closed figure filled by the set's fill code in its fill colour, and outlined in its colour.
void filled_box(const Set_Style& s, double x1, double y1, double x2, double y2) {
  if (s.fill == FillHatched || s.fill == FillCrossHatched || s.fill == FillSolid) {
    fill_style_of(s);
    IGrColourN(s.fill_colour);
    IGrRectangle(x1, y1, x2, y2);
  }
  // The border is a second rectangle over the fill, so the pattern must go back to outline first
  // or the set's colour would cover the fill. The pattern stays at outline on return.
  IGrFillPattern(FillOutline);
  IGrColourN(s.colour);
  IGrRectangle(x1, y1, x2, y2);
}

// A pie whose plot declares its points has that many segments; otherwise the length of the list
// decides. IPgPieChart checks its list against this count, so surplus values are ignored.
int segments_of(const std::vector<double>& values) {
  const Pg_State& p = P();
  return p.kind == PgPieChart && p.points > 0 ? p.points : static_cast<int>(values.size());
}

// The sample of a set as its plot draws it, in a box of a character's height and three widths at x, y (the box's
// left end, its middle height).
void sample(int set, int segment, double x, double y) {
  const Pg_State& p = P();
  const double h = char_height_units() * 0.4, w = 3.0 * char_height_x_units();
  // Sets count from 1 and styles from 0. A plot without styles gets a default one instead of an
  // index into an empty list.
  const Set_Style s = p.styles.empty() ? Set_Style{} : p.styles[static_cast<size_t>(set - 1)];
  IGrLineType(LineSolid);
  if (p.kind == PgPieChart) {
    IGrFillPattern(FillSolid);
    IGrColourN(segment_colour(segment, segments_of(p.pie_values)));
    IGrRectangle(x, y - h, x + w, y + h);
    IGrFillPattern(FillOutline);
    IGrColourN(0);
    IGrRectangle(x, y - h, x + w, y + h);
  } else if (p.kind == PgHistogram || p.kind == PgContourPlot) {
    Set_Style box = s;
    if (p.kind == PgContourPlot) box.fill = FillSolid;
    filled_box(box, x, y - h, x + w, y + h);
  } else {
    // The two tests overlap on purpose: a line-and-marker plot passes both and gets a line with
    // its marker in the middle, while marker and polar plots get the marker alone.
    if (p.kind != PgMarkerPlot && p.kind != PgPolarPlot) {
      IGrColourN(s.colour);
      IGrLineType(line_type_of(s.line_type));
      IGrJoin(x, y, x + w, y);
    }
    if (p.kind == PgMarkerPlot || p.kind == PgPolarPlot || p.kind == PgLineMarkerPlot) {
      marker_at_gr(s, x + w / 2.0, y);
    }
  }
}

}  // namespace

// The radius comes in the plot's own units and is divided by the full radius: 5 on a plot of
// radius 10 lies halfway out.
void polar_to_gr(double degrees, double radius, double& gx, double& gy) {
  Round r;
  round_of(r);
  r.at(degrees, radius / P().polar_radius, gx, gy);
}

// Segments count from 1. In a pie with at least as many sets as segments, the sets' fill colours
// are used if one of them differs from the first: three sets filled 5, 5, 7 colour three segments,
// while 5, 5, 5 leaves the kit's own colours in use.
int segment_colour(int k, int n) {
  static const int kit_colours[] = {255,     65280,   16711680, 65535,   16711935, 16776960,
                                    33023,   8388736, 8421504,  19350,   13150975, 32896};
  const Pg_State& p = P();
  // The sets colour the segments only when they tell them apart.
  if (p.kind == PgPieChart && p.sets >= n && n > 1) {
    bool differ = false;
    for (int s = 1; s < n; ++s) differ = differ || p.styles[static_cast<size_t>(s)].fill_colour != p.styles[0].fill_colour;
    if (differ) return p.styles[static_cast<size_t>(k - 1)].fill_colour;
  }
  // The list starts again after twelve, so segment 13 has the colour of segment 1.
  return kit_colours[(k - 1) % 12];
}

}  // namespace detail

using namespace detail;

// The values lie set after set: with 2 sets of 3 points, y[4] is the second point of the second
// set. A list that is too short is refused before anything is drawn; surplus values are ignored.
void IPgHistogram(const std::vector<double>& y) {
  const Pg_State& p = P();
  const size_t need = static_cast<size_t>(p.sets) * static_cast<size_t>(p.points);
  if (p.sets < 1 || p.points < 1 || y.size() < need) {
    fail(ErrBadRange, "The histogram's list holds fewer values than the plot's sets and points");
    return;
  }
  const Pen kept = save_pen();
  IGrLineType(LineSolid);
  const double* u = p.units;
  // A point's slot is shared by the bars of the sets, with a tenth left free at both ends. For
  // units 0 to 10, 5 points and 2 sets, the slot is 2 and a bar 0.8 wide, so the first set's bar
  // at the second point starts at 2.2.
  const double slot = (u[2] - u[0]) / p.points, bar = 0.8 * slot / p.sets;
  // Bars grow from zero, or from the nearest edge when zero is outside the units: with 10 to 50
  // they stand on 10.
  const double base = std::clamp(0.0, u[1], u[3]);
  for (int s = 0; s < p.sets; ++s) {
    const Set_Style& st = p.styles[static_cast<size_t>(s)];
    for (int i = 0; i < p.points; ++i) {
      const double v = y[static_cast<size_t>(s) * static_cast<size_t>(p.points) + static_cast<size_t>(i)];
      // A value that is not finite leaves its place empty; the other bars keep theirs, since
      // positions come from the index.
      if (!std::isfinite(v)) continue;
      const double left = u[0] + i * slot + 0.1 * slot + s * bar;
      double x1, y1, x2, y2;
      to_gr(left, base, x1, y1);
      to_gr(left + bar, std::clamp(v, u[1], u[3]), x2, y2);
      // A bar without height, such as a zero value on a zero base, is drawn as a flat line.
      if (y1 == y2) {
        IGrColourN(st.colour);
        IGrJoin(x1, y1, x2, y2);
      } else {
        // A value below the base gives y2 under y1, so the corners are put in order.
        filled_box(st, x1, std::min(y1, y2), x2, std::max(y1, y2));
      }
    }
  }
  restore_pen(kept);
}

void IPgPolarUnits(double radius) {
  // The radius is a divisor wherever polar points are placed. Writing the test as a negation makes
  // it catch NaN as well as zero and negative values.
  if (!(radius > 0.0) || !std::isfinite(radius)) {
    fail(ErrBadRange, "A polar plot's radius must be above 0: 1 is used");
    P().polar_radius = 1.0;
    return;
  }
  P().polar_radius = radius;
}

void IPgPolarAxes(double rmin, double amin) {
  Pg_State& p = P();
  // The inner radius and angle are stored before the circle is worked out, so the scales can read
  // them even if nothing is drawn here. The inner radius is held within the full radius set
  // earlier.
  p.polar_rmin = std::isfinite(rmin) ? std::clamp(rmin, 0.0, p.polar_radius) : 0.0;
  p.polar_amin = std::isfinite(amin) ? amin : 0.0;
  Round r;
  if (!round_of(r)) return;
  double x1, y1, x2, y2;
  r.at(p.polar_amin, p.polar_rmin / p.polar_radius, x1, y1);
  r.at(p.polar_amin, 1.0, x2, y2);
  IGrLineType(LineSolid);
  IGrJoin(x1, y1, x2, y2);
  arc(r, 1.0);
}

void IPgPolarRadialScale(std::string_view options) {
  const Pg_State& p = P();
  Round r;
  if (!round_of(r)) return;
  const bool ticks = options.find('T') != std::string_view::npos;
  const bool numbers = options.find('N') != std::string_view::npos;
  // When the inner radius equals the full one there is no range left, so the step is taken from
  // the whole radius instead.
  const double step = nice_step(p.polar_radius - p.polar_rmin > 0.0 ? p.polar_radius - p.polar_rmin : p.polar_radius);
  const Pen kept = save_pen();
  IGrLineType(LineSolid);
  // Ticks across the axis, five pixels each way; numbers below it.
  const double a = p.polar_amin * Degree;
  // This is the axis direction turned by a right angle, five pixels long. For an axis at 0 degrees
  // it is purely vertical.
  const double nx = -std::sin(a) * 5.0 * r.ux, ny = std::cos(a) * 5.0 * r.uy;
  // Marks fall on multiples of the step, not on steps from the inner radius: from 3 to 10 with a
  // step of 2 they are 4, 6, 8 and 10. The small tolerances keep an end mark that rounding puts
  // just outside.
  for (long k = static_cast<long>(std::ceil(p.polar_rmin / step - 1e-9)); k * step <= p.polar_radius * (1 + 1e-9); ++k) {
    const double v = static_cast<double>(k) * step;
    double gx, gy;
    r.at(p.polar_amin, v / p.polar_radius, gx, gy);
    if (ticks) IGrJoin(gx - nx, gy - ny, gx + nx, gy + ny);
    if (numbers) {
      IGrCharJustify("C");
      text_angled(gx, gy - 1.3 * char_height_units(), number(v, step), 0.0);
    }
  }
  restore_pen(kept);
}

void IPgPolarAngularScale(std::string_view options) {
  Round r;
  if (!round_of(r)) return;
  const bool ticks = options.find('T') != std::string_view::npos;
  const bool numbers = options.find('N') != std::string_view::npos;
  const Pen kept = save_pen();
  IGrLineType(LineSolid);
  // Puts the numbers six pixels outside the circle: at a radius of 120 pixels the fraction is
  // 1.05. The lower limit of 1 avoids a division by zero.
  const double lift = 1.0 + 6.0 / std::max(r.pixels, 1.0);
  for (int deg = 0; deg < 360; deg += 30) {
    double x1, y1, x2, y2;
    if (ticks) {
      r.at(deg, 1.0, x1, y1);
      r.at(deg, 1.0 - 6.0 / std::max(r.pixels, 1.0), x2, y2);
      IGrJoin(x1, y1, x2, y2);
    }
    if (numbers) {
      const double c = std::cos(deg * Degree), s = std::sin(deg * Degree);
      r.at(deg, lift, x1, y1);
      // Text grows away from the circle: it starts at the point on the right (0 degrees), ends at
      // it on the left (180) and is centred near the top and bottom (90, 270).
      IGrCharJustify(c > 0.3 ? "L" : c < -0.3 ? "R" : "C");
      // Below the circle the text hangs from the point; elsewhere it stands on it, half a character lower.
      const double ch = char_height_units();
      text_angled(x1, y1 - (s < -0.3 ? ch : s > 0.3 ? 0.0 : 0.4 * ch), std::to_string(deg), 0.0);
    }
  }
  restore_pen(kept);
}

void IPgPolarGrid(int element) {
  const Pg_State& p = P();
  if (element != PolarGridCircles && element != PolarGridSpokes) {
    fail(ErrUnknownName, "No polar grid element " + std::to_string(element));
    return;
  }
  Round r;
  if (!round_of(r)) return;
  const Pen kept = save_pen();
  IGrLineType(LineDotted);
  if (element == PolarGridCircles) {
    const double step = nice_step(p.polar_radius);
    // Stops short of the full radius, whose circle IPgPolarAxes draws: a radius of 10 with a step
    // of 2 gives circles at 2, 4, 6 and 8.
    for (long k = 1; k * step < p.polar_radius * (1 - 1e-9); ++k) arc(r, static_cast<double>(k) * step / p.polar_radius);
  } else {
    for (int deg = 0; deg < 360; deg += 30) {
      double gx, gy;
      r.at(deg, 1.0, gx, gy);
      IGrJoin(r.cx, r.cy, gx, gy);
    }
  }
  restore_pen(kept);
}

void IPgPieChart(const std::vector<double>& values, double start, std::string_view explode) {
  const int n = segments_of(values);
  double sum = 0.0;
  bool ok = n >= 1 && values.size() >= static_cast<size_t>(n) && std::isfinite(start);
  for (int k = 0; ok && k < n; ++k) {
    ok = std::isfinite(values[static_cast<size_t>(k)]) && values[static_cast<size_t>(k)] >= 0.0;
    sum += ok ? values[static_cast<size_t>(k)] : 0.0;
  }
  // Checked before the state is touched, so a refused pie leaves the stored values of the previous
  // one for the key.
  if (!ok || !(sum > 0.0)) {
    fail(ErrBadRange, "A pie needs its segments' values, none negative and their sum above 0");
    return;
  }
  Pg_State& p = P();
  p.pie_values.assign(values.begin(), values.begin() + n);
  p.pie_start = start;
  p.pie_explode = std::string(explode);
  Round r;
  if (!round_of(r)) return;
  r.pixels *= 0.8;  // room for the pulled-out segments and the labels
  const Pen kept = save_pen();
  IGrLineType(LineSolid);
  double from = start;
  for (int k = 1; k <= n; ++k) {
    // Values become shares of the full turn: 1, 1 and 2 give 90, 90 and 180 degrees.
    const double span = 360.0 * values[static_cast<size_t>(k - 1)] / sum;
    // An empty segment draws nothing but keeps its number, so later segments keep their colours
    // and texts.
    if (span <= 0.0) continue;
    // A copy is moved, so pulling out one segment leaves the centre of the others alone. The shift
    // is a tenth of the radius along the segment's middle angle.
    Round seg = r;
    if (static_cast<size_t>(k - 1) < explode.size() && (explode[k - 1] == 'E' || explode[k - 1] == 'e')) {
      seg.at(from + span / 2.0, 0.1, seg.cx, seg.cy);
    }
    std::vector<double> xs{seg.cx}, ys{seg.cy};
    const int steps = std::max(1, static_cast<int>(std::ceil(span / 2.0)));
    for (int s = 0; s <= steps; ++s) {
      double gx, gy;
      seg.at(from + span * s / steps, 1.0, gx, gy);
      xs.push_back(gx);
      ys.push_back(gy);
    }
    // A whole circle has no corner at the centre.
    if (span >= 360.0) {
      xs.erase(xs.begin());
      ys.erase(ys.begin());
    }
    IGrFillPattern(FillSolid);
    IGrColourN(segment_colour(k, n));
    IGrPolygonSimple(xs, ys, static_cast<int>(xs.size()));
    IGrFillPattern(FillOutline);
    IGrColourN(0);
    IGrPolygonSimple(xs, ys, static_cast<int>(xs.size()));
    from += span;
  }
  restore_pen(kept);
}

void IPgKeyArea(double x1, double y1, double x2, double y2) {
  // The negated test also refuses NaN bounds, which would pass through the clamps below.
  if (!(x1 < x2 && y1 < y2)) {
    fail(ErrBadRange, "The key area's first bounds must be below the second");
    return;
  }
  double* a = P().key_area;
  a[0] = std::clamp(x1, 0.0, 1.0);
  a[1] = std::clamp(y1, 0.0, 1.0);
  a[2] = std::clamp(x2, 0.0, 1.0);
  a[3] = std::clamp(y2, 0.0, 1.0);
}

namespace {
void key_box(double& x1, double& y1, double& x2, double& y2) {
  const double* a = P().key_area;
  double u[4];
  graphics_units(u);
  x1 = u[0] + a[0] * (u[2] - u[0]);
  x2 = u[0] + a[2] * (u[2] - u[0]);
  y1 = u[1] + a[1] * (u[3] - u[1]);
  y2 = u[1] + a[3] * (u[3] - u[1]);
}
}  // namespace

void IPgKeyTitle(std::string_view text, std::string_view options) {
  double x1, y1, x2, y2;
  key_box(x1, y1, x2, y2);
  char c = 'L';
  for (char o : options) {
    // The last of these letters wins, and others are skipped; without one the title starts at the
    // left edge.
    if (o == 'L' || o == 'C' || o == 'R') c = o;
  }
  const Pen kept = save_pen();
  IGrCharJustify(std::string(1, c));
  text_angled(c == 'L' ? x1 : c == 'R' ? x2 : (x1 + x2) / 2.0, y2 + 0.3 * char_height_units(), text, 0.0);
  restore_pen(kept);
}

void IPgKeyEntry(int set, double x, double y, std::string_view text) {
  const Pg_State& p = P();
  // In a pie the number names a segment, so it is checked against the segments rather than the
  // sets.
  if (p.kind == PgPieChart ? (set < 1 || set > segments_of(p.pie_values)) : (set < 1 || set > p.sets)) {
    fail(ErrBadRange, "No data set " + std::to_string(set) + " in the plot");
    return;
  }
  const Pen kept = save_pen();
  // The styles are indexed by set, and a pie may have more segments than sets, so it passes 1
  // there and its real number as the segment.
  sample(p.kind == PgPieChart ? 1 : set, set, x, y);
  // The sample leaves its own colour behind; the text goes back to the caller's.
  IGrColourN(kept.colour);
  IGrCharJustify("L");
  text_angled(x + 4.0 * char_height_x_units(), y - 0.4 * char_height_units(), text, 0.0);
  restore_pen(kept);
}

void IPgKey(const std::vector<std::string>& texts, std::string_view options) {
  const Pg_State& p = P();
  const bool pie = p.kind == PgPieChart;
  if (pie && p.pie_values.empty()) {
    fail(ErrBadRange, "No pie drawn for its key");
    return;
  }
  // Surplus texts are ignored, and sets or segments without a text get no entry.
  const int entries = std::min(static_cast<int>(texts.size()), pie ? static_cast<int>(p.pie_values.size()) : p.sets);
  const Pen kept = save_pen();
  if (pie && options.find('P') != std::string_view::npos) {
    Round r;
    if (!round_of(r)) return;
    double sum = 0.0;
    // Sums all the values, even those without a text, so the angles match the segments as drawn.
    for (double v : p.pie_values) sum += v;
    double from = p.pie_start;
    for (int k = 1; k <= entries; ++k) {
      const double span = 360.0 * p.pie_values[static_cast<size_t>(k - 1)] / sum;
      const double mid = from + span / 2.0;
      const bool out = static_cast<size_t>(k - 1) < p.pie_explode.size() &&
                       (p.pie_explode[k - 1] == 'E' || p.pie_explode[k - 1] == 'e');
      double gx, gy;
      // The 0.8 must match the shrinking in IPgPieChart. Labels sit at 0.864 of the full radius,
      // just outside the pie's 0.8, and at 0.944 for a pulled-out segment.
      r.at(mid, 0.8 * ((out ? 0.1 : 0.0) + 1.08), gx, gy);
      const double c = std::cos(mid * Degree);
      IGrCharJustify(c > 0.3 ? "L" : c < -0.3 ? "R" : "C");
      text_angled(gx, gy - 0.4 * char_height_units(), texts[static_cast<size_t>(k - 1)], 0.0);
      from += span;
    }
    restore_pen(kept);
    return;
  }
  double x1, y1, x2, y2;
  key_box(x1, y1, x2, y2);
  (void)y1;
  const double row = 1.6 * char_height_units();
  const bool right = options.find('R') != std::string_view::npos;
  for (int k = 1; k <= entries; ++k) {
    // Entries past the area's foot go on below it rather than being left out.
    const double y = y2 - (k - 0.5) * row;
    sample(pie ? 1 : k, k, x1, y);
    IGrColourN(kept.colour);
    IGrCharJustify(right ? "R" : "L");
    // With R the text ends at the area's right edge, while the sample stays at the left.
    text_angled(right ? x2 : x1 + 4.0 * char_height_x_units(), y - 0.4 * char_height_units(),
                texts[static_cast<size_t>(k - 1)], 0.0);
  }
  restore_pen(kept);
}

}  // namespace vx::kit
