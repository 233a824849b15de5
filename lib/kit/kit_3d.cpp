// The kit's 3-D plots: a box seen from a rotation and an elevation without perspective, its walls and scales,
// stacked x-y-z lines and surfaces of a grid. Hidden parts go by the painter's rule: what lies farther is drawn
// first and covered by what lies nearer, which is exact for a surface over a grid seen from above.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kit/kit_internal.hpp"

namespace vx::kit {
namespace detail {
namespace {

constexpr double Degree = std::numbers::pi / 180.0;

struct P3 {
  double x, y, z;  // box coordinates
};

// The view: box coordinates to screen coordinates u, v (and depth, larger farther), then to graphics units.
struct View {
  double cr = 1.0, sr = 0.0, ce = 1.0, se = 0.0;
  double scale = 1.0, umid = 0.0, vmid = 0.0, cx = 0.0, cy = 0.0, ux = 1.0, uy = 1.0;
  double u(const P3& p) const { return p.x * cr - p.y * sr; }
  double v(const P3& p) const { return p.z * ce + (p.x * sr + p.y * cr) * se; }
  double depth(const P3& p) const { return (p.x * sr + p.y * cr) * ce - p.z * se; }
  void gr(const P3& p, double& gx, double& gy) const {
    gx = cx + (u(p) - umid) * scale * ux;
    gy = cy + (v(p) - vmid) * scale * uy;
  }
};

std::array<P3, 8> corners() {
  const double* l = P().lengths;
  std::array<P3, 8> c{};
  for (int k = 0; k < 8; ++k) {
    c[static_cast<size_t>(k)] = {(k & 1 ? 0.5 : -0.5) * l[0], (k & 2 ? 0.5 : -0.5) * l[1], (k & 4 ? 1.0 : 0.0) * l[2]};
  }
  return c;
}

bool view_of(View& w) {
  const Pg_State& p = P();
  w.cr = std::cos(p.rotation * Degree);
  w.sr = std::sin(p.rotation * Degree);
  w.ce = std::cos(p.elevation * Degree);
  w.se = std::sin(p.elevation * Degree);
  if (!units_per_pixel(w.ux, w.uy)) return false;
  double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
  for (const P3& c : corners()) {
    umin = std::min(umin, w.u(c));
    umax = std::max(umax, w.u(c));
    vmin = std::min(vmin, w.v(c));
    vmax = std::max(vmax, w.v(c));
  }
  double u[4];
  graphics_units(u);
  const double x1 = u[0] + p.area[0] * (u[2] - u[0]), x2 = u[0] + p.area[2] * (u[2] - u[0]);
  const double y1 = u[1] + p.area[1] * (u[3] - u[1]), y2 = u[1] + p.area[3] * (u[3] - u[1]);
  // Pixels per box unit, the same across and up so that the box keeps its shape.
  w.scale = std::min((x2 - x1) / w.ux / (umax - umin), (y2 - y1) / w.uy / std::max(vmax - vmin, 1e-12));
  w.umid = (umin + umax) / 2.0;
  w.vmid = (vmin + vmax) / 2.0;
  w.cx = (x1 + x2) / 2.0;
  w.cy = (y1 + y2) / 2.0;
  return true;
}

P3 to_box(double x, double y, double z) {
  const Pg_State& p = P();
  const double* l = p.lengths;
  return {((x - p.units[0]) / (p.units[2] - p.units[0]) - 0.5) * l[0],
          ((y - p.units[1]) / (p.units[3] - p.units[1]) - 0.5) * l[1],
          (std::clamp(z, p.zunits[0], p.zunits[1]) - p.zunits[0]) / (p.zunits[1] - p.zunits[0]) * l[2]};
}

// The corners' graphics units go through lists kept from one polygon to the next: a surface draws hundreds of
// thousands of them.
template <class Points>
void polygon_of(const View& w, const Points& pts, size_t n, int colour, bool filled) {
  if (n < 3) return;
  static std::vector<double> gx, gy;
  gx.resize(n);
  gy.resize(n);
  for (size_t k = 0; k < n; ++k) w.gr(pts[k], gx[k], gy[k]);
  IGrFillPattern(filled ? FillSolid : FillOutline);
  IGrColourN(colour);
  IGrPolygonSimple(gx, gy, static_cast<int>(n));
}

void polygon(const View& w, const std::vector<P3>& pts, int colour, bool filled) {
  polygon_of(w, pts, pts.size(), colour, filled);
}

void join(const View& w, const P3& a, const P3& b) {
  double x1, y1, x2, y2;
  w.gr(a, x1, y1);
  w.gr(b, x2, y2);
  IGrJoin(x1, y1, x2, y2);
}

// Which side of each pair of walls is at the back: +1 the high side, -1 the low one.
int back_x(const View& w) { return w.sr >= 0.0 ? 1 : -1; }
int back_y(const View& w) { return w.cr >= 0.0 ? 1 : -1; }

bool grid_ok(const std::vector<double>& z, int nx, int ny) {
  if (nx < 2 || ny < 2 || z.size() < static_cast<size_t>(nx) * static_cast<size_t>(ny)) {
    fail(ErrBadRange, "A surface grid is 2 x 2 or more, and its list holds nx x ny values");
    return false;
  }
  for (size_t k = 0; k < static_cast<size_t>(nx) * static_cast<size_t>(ny); ++k) {
    if (std::isinf(z[k])) {
      fail(ErrBadRange, "A surface grid holds an infinite value");
      return false;
    }
  }
  if (P().styles.empty()) {
    fail(ErrBadRange, "A surface needs a plot with a data set");
    return false;
  }
  return true;
}

struct Vz {
  P3 p;
  double value;  // the grid's value, for the bands and lines
};
using Tri = std::array<Vz, 3>;

// A triangle cut by at most two levels, held in place: each cut adds at most half its corners again.
struct Part {
  Vz v[8];
  size_t n = 0;
  const P3& operator[](size_t k) const { return v[k].p; }
};

// The part of a polygon where the value is at or above (above) or at or below (not above) a level.
Part clip(const Part& in, double level, bool above) {
  Part out;
  auto keep = [&](const Vz& v) { return above ? v.value >= level : v.value <= level; };
  for (size_t k = 0; k < in.n; ++k) {
    const Vz& a = in.v[k];
    const Vz& b = in.v[(k + 1) % in.n];
    if (keep(a)) out.v[out.n++] = a;
    if (keep(a) != keep(b)) {
      const double t = (level - a.value) / (b.value - a.value);
      out.v[out.n++] = {{a.p.x + t * (b.p.x - a.p.x), a.p.y + t * (b.p.y - a.p.y), a.p.z + t * (b.p.z - a.p.z)},
                        level};
    }
  }
  return out;
}

void surface(const std::vector<double>& z, int nx, int ny, bool bands) {
  if (!grid_ok(z, nx, ny)) return;
  View w;
  if (!view_of(w)) return;
  const Pg_State& p = P();
  auto at = [&](int i, int j) {
    const double v = z[static_cast<size_t>(i) + static_cast<size_t>(nx) * static_cast<size_t>(j)];
    const double x = p.units[0] + i * (p.units[2] - p.units[0]) / (nx - 1);
    const double y = p.units[1] + j * (p.units[3] - p.units[1]) / (ny - 1);
    const double zc = std::clamp(v, p.zunits[0], p.zunits[1]);
    return Vz{to_box(x, y, zc), zc};
  };
  // Two triangles a cell, each with the grid edges it owns (not the diagonal), the farthest first.
  // Each facet by its depth and place (cell, and which of its two), the farthest first; its corners are worked out
  // again when it is drawn, which costs less than keeping them for a grid of a hundred thousand cells.
  auto facet = [&](unsigned code) {
    const int cell = static_cast<int>(code / 2), i = cell % (nx - 1), j = cell / (nx - 1);
    return code % 2 == 0 ? Tri{at(i, j), at(i + 1, j), at(i + 1, j + 1)}
                         : Tri{at(i, j), at(i + 1, j + 1), at(i, j + 1)};
  };
  std::vector<std::pair<double, unsigned>> order;
  order.reserve(static_cast<size_t>(nx - 1) * static_cast<size_t>(ny - 1) * 2);
  for (int j = 0; j + 1 < ny; ++j) {
    for (int i = 0; i + 1 < nx; ++i) {
      const Vz a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      for (int k = 0; k < 2; ++k) {
        const Tri t = k == 0 ? Tri{a, b, c} : Tri{a, c, d};
        // A missing node takes the facets that touch it with it.
        if (std::isnan(t[0].value) || std::isnan(t[1].value) || std::isnan(t[2].value)) continue;
        const P3 m{(t[0].p.x + t[1].p.x + t[2].p.x) / 3.0, (t[0].p.y + t[1].p.y + t[2].p.y) / 3.0,
                   (t[0].p.z + t[1].p.z + t[2].p.z) / 3.0};
        order.push_back({w.depth(m), static_cast<unsigned>(2 * (i + (nx - 1) * j) + k)});
      }
    }
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& l, const auto& r) { return l.first > r.first; });

  std::vector<double> levels = contour_levels();
  const int sets = static_cast<int>(p.styles.size());
  if (bands && levels.empty()) {
    for (int k = 1; k < sets; ++k) levels.push_back(p.zunits[0] + (p.zunits[1] - p.zunits[0]) * k / sets);
  }
  auto style = [&](int set) { return p.styles[static_cast<size_t>(std::clamp(set, 1, sets) - 1)]; };
  // The side seen: towards the viewer is (-sin r cos e, -cos r cos e, sin e).
  const P3 eye{-w.sr * w.ce, -w.cr * w.ce, w.se};
  const Pen kept = save_pen();
  IGrLineType(LineSolid);
  // A polygon a facet at least, and its grid lines without bands; the painter stays open across them.
  const Figure_Batch batch(order.size() * (bands ? 1 : 3));
  for (const auto& entry : order) {
    const Tri t = facet(entry.second);
    const bool lower_right = entry.second % 2 == 0;  // the cell's first triangle
    const P3 e1{t[1].p.x - t[0].p.x, t[1].p.y - t[0].p.y, t[1].p.z - t[0].p.z};
    const P3 e2{t[2].p.x - t[0].p.x, t[2].p.y - t[0].p.y, t[2].p.z - t[0].p.z};
    const P3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const bool upper = n.x * eye.x + n.y * eye.y + n.z * eye.z >= 0.0;
    const P3 pts[3] = {t[0].p, t[1].p, t[2].p};
    if (!bands) {
      polygon_of(w, pts, 3, style(upper ? 1 : 2).fill_colour, true);
      IGrColourN(style(1).colour);
      if (lower_right) {
        join(w, t[0].p, t[1].p);
        join(w, t[1].p, t[2].p);
      } else {
        join(w, t[1].p, t[2].p);
        join(w, t[2].p, t[0].p);
      }
      continue;
    }
    Part tri;
    tri.n = 3;
    for (size_t k = 0; k < 3; ++k) tri.v[k] = t[k];
    const double lo = std::min({t[0].value, t[1].value, t[2].value});
    const double hi = std::max({t[0].value, t[1].value, t[2].value});
    // A band wholly below or above the facet clips to nothing, and a level that no corner lies beyond cuts nothing
    // off: only the bands the facet reaches are cut, and only by the levels that cross it.
    const size_t first = static_cast<size_t>(std::lower_bound(levels.begin(), levels.end(), lo) - levels.begin());
    const size_t last = static_cast<size_t>(std::upper_bound(levels.begin(), levels.end(), hi) - levels.begin());
    for (size_t band = first; band <= last && band <= levels.size(); ++band) {
      Part part = tri;
      if (band > 0 && levels[band - 1] > lo) part = clip(part, levels[band - 1], true);
      if (band < levels.size() && part.n >= 3 && levels[band] < hi) part = clip(part, levels[band], false);
      if (part.n < 3) continue;
      polygon_of(w, part, part.n, style(static_cast<int>(band) + 1).fill_colour, true);
    }
    // A level crosses the facet when a corner lies below it and another at or above it.
    for (size_t k = first < levels.size() && levels[first] == lo ? first + 1 : first; k < last; ++k) {
      P3 cut[3];
      size_t n = 0;
      for (size_t e = 0; e < 3; ++e) {
        const Vz& a = t[e];
        const Vz& b = t[(e + 1) % 3];
        if ((a.value >= levels[k]) != (b.value >= levels[k])) {
          const double s = (levels[k] - a.value) / (b.value - a.value);
          cut[n++] = {a.p.x + s * (b.p.x - a.p.x), a.p.y + s * (b.p.y - a.p.y), a.p.z + s * (b.p.z - a.p.z)};
        }
      }
      if (n == 2) {
        IGrColourN(style(static_cast<int>(k) + 1).colour);
        join(w, cut[0], cut[1]);
      }
    }
  }
  restore_pen(kept);
}

}  // namespace

}  // namespace detail

using namespace detail;

void IPgUnitsZ(double z1, double z2) {
  if (!(z1 < z2) || !std::isfinite(z1) || !std::isfinite(z2)) {
    fail(ErrBadRange, "The z units' first bound must be below the second");
    return;
  }
  P().zunits[0] = z1;
  P().zunits[1] = z2;
}

void IPgView3D(double rotation, double elevation) {
  Pg_State& p = P();
  double r = std::isfinite(rotation) ? rotation : 0.0;
  if (std::abs(r) >= 360.0) r = 0.0;
  if (r < 0.0) r += 360.0;
  p.rotation = r;
  p.elevation = std::isfinite(elevation) ? std::clamp(elevation, 0.0, 45.0) : 0.0;
}

void IPgAxisLength3D(int axis, double fraction) {
  if (axis < 1 || axis > 3) {
    fail(ErrBadRange, "A 3-D axis is 1, 2 or 3");
    return;
  }
  P().lengths[axis - 1] = std::isfinite(fraction) ? std::clamp(fraction, 0.05, 1.0) : 1.0;
}

void IPgWalls3D(int x_wall, int y_wall, int floor) {
  int* w = P().walls;
  w[0] = x_wall < 0 ? -1 : x_wall & 0xFFFFFF;
  w[1] = y_wall < 0 ? -1 : y_wall & 0xFFFFFF;
  w[2] = floor < 0 ? -1 : floor & 0xFFFFFF;
}

void IPgBox3D() {
  View w;
  if (!view_of(w)) return;
  const Pg_State& p = P();
  const double* l = p.lengths;
  const double bx = back_x(w) * 0.5 * l[0], by = back_y(w) * 0.5 * l[1];
  const double hx = 0.5 * l[0], hy = 0.5 * l[1], h = l[2];
  const std::vector<P3> x_wall{{bx, -hy, 0.0}, {bx, hy, 0.0}, {bx, hy, h}, {bx, -hy, h}};
  const std::vector<P3> y_wall{{-hx, by, 0.0}, {hx, by, 0.0}, {hx, by, h}, {-hx, by, h}};
  const std::vector<P3> floor{{-hx, -hy, 0.0}, {hx, -hy, 0.0}, {hx, hy, 0.0}, {-hx, hy, 0.0}};
  const Pen kept = save_pen();
  const std::vector<P3>* walls[3] = {&x_wall, &y_wall, &floor};
  for (int k = 0; k < 3; ++k) {
    if (p.walls[k] >= 0) polygon(w, *walls[k], p.walls[k], true);
  }
  IGrLineType(LineSolid);
  for (const auto* wall : walls) polygon(w, *wall, kept.colour, false);
  restore_pen(kept);
}

void IPgUnits3DToGrUnits(double x, double y, double z, double& gx, double& gy) {
  View w;
  if (!view_of(w)) return;
  w.gr(to_box(x, y, z), gx, gy);
}

void IPgScale3D(int axis, std::string_view options) {
  if (axis < 1 || axis > 3) {
    fail(ErrBadRange, "A 3-D axis is 1, 2 or 3");
    return;
  }
  View w;
  if (!view_of(w)) return;
  const Pg_State& p = P();
  const bool ticks = options.find('T') != std::string_view::npos;
  const bool numbers = options.find('N') != std::string_view::npos;
  const double lo = axis == 1 ? p.units[0] : axis == 2 ? p.units[1] : p.zunits[0];
  const double hi = axis == 1 ? p.units[2] : axis == 2 ? p.units[3] : p.zunits[1];
  const double step = nice_step(hi - lo);
  const double* l = p.lengths;
  // Axis 1 along the front edge across y, axis 2 along the front edge across x, axis 3 up the back corner that
  // stands farthest left.
  const double fx = -back_x(w) * 0.5 * l[0], fy = -back_y(w) * 0.5 * l[1];
  P3 corner{back_x(w) * 0.5 * l[0], fy, 0.0};
  if (w.u({-back_x(w) * 0.5 * l[0], back_y(w) * 0.5 * l[1], 0.0}) < w.u(corner)) {
    corner = {-back_x(w) * 0.5 * l[0], back_y(w) * 0.5 * l[1], 0.0};
  }
  auto point = [&](double value) {
    const double f = (value - lo) / (hi - lo);
    if (axis == 1) return P3{(f - 0.5) * l[0], fy, 0.0};
    if (axis == 2) return P3{fx, (f - 0.5) * l[1], 0.0};
    return P3{corner.x, corner.y, f * l[2]};
  };
  // Ticks and numbers stand outwards: away from the box's middle on the screen.
  const double tick = 6.0 / w.scale;  // six pixels, in box units
  const Pen kept = save_pen();
  IGrLineType(LineSolid);
  join(w, point(lo), point(hi));
  const double ch = char_height_units(), ch_x = char_height_x_units();
  for (long k = static_cast<long>(std::ceil(lo / step - 1e-9)); k * step <= hi + step * 1e-9; ++k) {
    const double v = static_cast<double>(k) * step;
    const P3 a = point(v);
    P3 out = a;
    if (axis == 1) out.y += fy > 0 ? tick : -tick;
    if (axis == 2) out.x += fx > 0 ? tick : -tick;
    double gx, gy, ox, oy;
    w.gr(a, gx, gy);
    if (axis == 3) {
      ox = gx - 6.0 * w.ux;
      oy = gy;
    } else {
      w.gr(out, ox, oy);
    }
    if (ticks) IGrJoin(gx, gy, ox, oy);
    if (numbers) {
      const std::string text = number(v, step);
      if (axis == 3) {
        IGrCharJustify("R");
        text_angled(ox - 0.3 * ch_x, oy - 0.4 * ch, text, 0.0);
      } else {
        IGrCharJustify(ox < gx - 1e-12 ? "R" : ox > gx + 1e-12 ? "L" : "C");
        text_angled(ox, oy - 1.1 * ch, text, 0.0);
      }
    }
  }
  restore_pen(kept);
}

void IPgLabel3D(int axis, std::string_view text, std::string_view options) {
  if (axis < 1 || axis > 3) {
    fail(ErrBadRange, "A 3-D axis is 1, 2 or 3");
    return;
  }
  View w;
  if (!view_of(w)) return;
  const Pg_State& p = P();
  const double* l = p.lengths;
  const double fx = -back_x(w) * 0.5 * l[0], fy = -back_y(w) * 0.5 * l[1];
  const double ch = char_height_units(), ch_x = char_height_x_units();
  const Pen kept = save_pen();
  double gx, gy;
  if (axis == 3) {
    P3 corner{back_x(w) * 0.5 * l[0], fy, 0.5 * l[2]};
    const P3 other{-back_x(w) * 0.5 * l[0], back_y(w) * 0.5 * l[1], 0.5 * l[2]};
    if (w.u(other) < w.u(corner)) corner = other;
    w.gr(corner, gx, gy);
    const bool upright = options.find('V') != std::string_view::npos || options.find('9') != std::string_view::npos;
    IGrCharJustify(upright ? "C" : "R");
    text_angled(gx - (upright ? 5.0 : 5.5) * ch_x, gy, text, upright ? 90.0 : 0.0);
  } else {
    const P3 mid = axis == 1 ? P3{0.0, fy, 0.0} : P3{fx, 0.0, 0.0};
    P3 out = mid;
    if (axis == 1) out.y += fy > 0 ? 1.0 : -1.0;
    if (axis == 2) out.x += fx > 0 ? 1.0 : -1.0;
    double ox, oy;
    w.gr(mid, gx, gy);
    w.gr(out, ox, oy);
    IGrCharJustify(ox < gx - 1e-12 ? "R" : ox > gx + 1e-12 ? "L" : "C");
    text_angled(gx + (ox > gx ? 1.0 : ox < gx ? -1.0 : 0.0) * 2.0 * ch_x, gy - 2.6 * ch, text, 0.0);
  }
  restore_pen(kept);
}

void IPgXYZ3D(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z) {
  const Pg_State& p = P();
  const size_t n = static_cast<size_t>(p.points);
  const size_t need = static_cast<size_t>(p.sets) * n;
  if (p.sets < 1 || p.points < 2 || x.size() < need || y.size() < need || z.size() < need) {
    fail(ErrBadRange, "The x-y-z lists hold fewer values than the plot's sets and points (two or more)");
    return;
  }
  for (size_t k = 0; k < need; ++k) {
    if (!std::isfinite(x[k]) || !std::isfinite(y[k]) || !std::isfinite(z[k])) {
      fail(ErrBadRange, "An x-y-z point is not a number");
      return;
    }
  }
  View w;
  if (!view_of(w)) return;
  std::vector<std::pair<double, int>> order;
  for (int s = 0; s < p.sets; ++s) {
    double d = 0.0;
    for (size_t i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(s) * n + i;
      d += w.depth(to_box(x[k], y[k], p.zunits[0]));
    }
    order.push_back({d / static_cast<double>(n), s});
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const Pen kept = save_pen();
  const int background = background_colour();
  for (const auto& entry : order) {
    const int s = entry.second;
    const Set_Style& st = p.styles[static_cast<size_t>(s)];
    std::vector<P3> line, curtain;
    for (size_t i = 0; i < n; ++i) {
      const size_t k = static_cast<size_t>(s) * n + i;
      line.push_back(to_box(x[k], y[k], z[k]));
    }
    curtain = line;
    for (size_t i = n; i-- > 0;) curtain.push_back({line[i].x, line[i].y, 0.0});
    polygon(w, curtain, background, true);
    IGrColourN(st.colour);
    IGrLineType(line_type_of(st.line_type));
    for (size_t i = 1; i < n; ++i) join(w, line[i - 1], line[i]);
  }
  restore_pen(kept);
}

void IPgSurf3Data(const std::vector<double>& z, int nx, int ny) { surface(z, nx, ny, false); }
void IPgSurf3DataCont(const std::vector<double>& z, int nx, int ny) { surface(z, nx, ny, true); }

}  // namespace vx::kit
