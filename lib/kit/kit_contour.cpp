// The kit's contour plots of a regular grid: lines at levels, filled bands, a colour gradient and the bands' key.
// Each grid cell is split into two triangles over which the values are linear, so lines and band edges meet
// from one cell to the next without gaps. A node that is not a number is missing: the triangles that touch it
// have no line and no band.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/kit_internal.hpp"

namespace vx::kit {
namespace detail {
namespace {

struct Vertex {
  double x, y, z;
};
// A triangle cut by at most two levels: each cut adds at most half its corners again, so 3 become 4, then 6.
// Held in place, since a plot cuts hundreds of thousands of triangles.
struct Poly {
  Vertex v[8];
  size_t n = 0;
  size_t size() const { return n; }
  const Vertex& operator[](size_t k) const { return v[k]; }
  void push_back(const Vertex& p) { v[n++] = p; }
};

std::vector<double>& levels() {
  static std::vector<double> l;
  return l;
}

bool grid_ok(const std::vector<double>& z, int nx, int ny) {
  if (nx < 2 || ny < 2 || z.size() < static_cast<size_t>(nx) * static_cast<size_t>(ny)) {
    fail(ErrBadRange, "A contour grid is 2 x 2 or more, and its list holds nx x ny values");
    return false;
  }
  for (size_t k = 0; k < static_cast<size_t>(nx) * static_cast<size_t>(ny); ++k) {
    if (std::isinf(z[k])) {
      fail(ErrBadRange, "A contour grid holds an infinite value");
      return false;
    }
  }
  return true;
}

// The two triangles of every cell, in presentation units, but those with a missing corner.
template <class F>
void each_triangle(const std::vector<double>& z, int nx, int ny, F&& f) {
  double x1, y1, x2, y2;
  IPgGetUnits(x1, y1, x2, y2);
  auto at = [&](int i, int j) {
    return Vertex{x1 + i * (x2 - x1) / (nx - 1), y1 + j * (y2 - y1) / (ny - 1),
                  z[static_cast<size_t>(i) + static_cast<size_t>(nx) * static_cast<size_t>(j)]};
  };
  for (int j = 0; j + 1 < ny; ++j) {
    for (int i = 0; i + 1 < nx; ++i) {
      const Vertex a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (std::isnan(a.z) || std::isnan(c.z)) continue;
      Poly t;
      t.n = 3;
      t.v[0] = a;
      t.v[2] = c;
      if (!std::isnan(b.z)) {
        t.v[1] = b;
        f(t);
      }
      if (!std::isnan(d.z)) {
        t.v[1] = c;
        t.v[2] = d;
        f(t);
      }
    }
  }
}

// The part of a polygon where z >= level (above) or z <= level (not above).
Poly clip(const Poly& in, double level, bool above) {
  Poly out;
  auto keep = [&](const Vertex& v) { return above ? v.z >= level : v.z <= level; };
  for (size_t k = 0; k < in.size(); ++k) {
    const Vertex& p = in[k];
    const Vertex& q = in[(k + 1) % in.size()];
    if (keep(p)) out.push_back(p);
    if (keep(p) != keep(q)) {
      const double t = (level - p.z) / (q.z - p.z);
      out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), level});
    }
  }
  return out;
}

// gx, gy: the caller's lists, kept from one polygon to the next.
void fill(const Poly& p, int colour, std::vector<double>& gx, std::vector<double>& gy) {
  if (p.size() < 3) return;
  gx.resize(p.size());
  gy.resize(p.size());
  for (size_t k = 0; k < p.size(); ++k) IPgUnitsToGrUnits(p[k].x, p[k].y, gx[k], gy[k]);
  IGrColourN(colour);
  IGrPolygonSimple(gx, gy, static_cast<int>(p.size()));
}

int mix(int a, int b, double t) {
  auto ch = [&](int shift) {
    const double v = ((a >> shift) & 255) + t * (((b >> shift) & 255) - ((a >> shift) & 255));
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

}  // namespace

const std::vector<double>& contour_levels() { return levels(); }
}  // namespace detail

using namespace detail;

void IPgContourLevels(const std::vector<double>& l) {
  for (size_t k = 0; k < l.size(); ++k) {
    if (!std::isfinite(l[k]) || (k > 0 && !(l[k] > l[k - 1]))) {
      fail(ErrBadRange, "Contour levels are numbers in rising order");
      return;
    }
  }
  levels() = l;
}

void IPgContourLines(const std::vector<double>& z, int nx, int ny) {
  if (!grid_ok(z, nx, ny)) return;
  const Pen kept = save_pen();
  const auto& l = levels();
  for (size_t k = 0; k < l.size(); ++k) {
    int colour = 0, fill_colour = 0;
    set_colours(static_cast<int>(k) + 1, colour, fill_colour);
    IGrColourN(colour);
    each_triangle(z, nx, ny, [&](const Poly& t) {
      double pts[4];
      int n = 0;
      for (size_t e = 0; e < 3 && n < 4; ++e) {
        const Vertex& p = t[e];
        const Vertex& q = t[(e + 1) % 3];
        if ((p.z >= l[k]) != (q.z >= l[k])) {
          const double s = (l[k] - p.z) / (q.z - p.z);
          pts[n++] = p.x + s * (q.x - p.x);
          pts[n++] = p.y + s * (q.y - p.y);
        }
      }
      if (n == 4) {
        double a, b, c, d;
        IPgUnitsToGrUnits(pts[0], pts[1], a, b);
        IPgUnitsToGrUnits(pts[2], pts[3], c, d);
        IGrJoin(a, b, c, d);
      }
    });
  }
  restore_pen(kept);
}

void IPgConFill2(const std::vector<double>& z, int nx, int ny) {
  if (!grid_ok(z, nx, ny)) return;
  const Pen kept = save_pen();
  IGrFillPattern(FillSolid);
  const auto& l = levels();
  std::vector<int> colours(l.size() + 1);
  for (size_t k = 0; k < colours.size(); ++k) {
    int c = 0;
    set_colours(static_cast<int>(k) + 1, c, colours[k]);
  }
  std::vector<double> gx, gy;
  // About one polygon a triangle; the painter stays open across them.
  const Figure_Batch batch(2 * static_cast<size_t>(nx - 1) * static_cast<size_t>(ny - 1));
  each_triangle(z, nx, ny, [&](const Poly& t) {
    const double lo = std::min({t[0].z, t[1].z, t[2].z}), hi = std::max({t[0].z, t[1].z, t[2].z});
    // A band below the triangle's lowest corner or above its highest clips to nothing, and a level that no corner
    // lies beyond cuts nothing off: only the bands it reaches are cut, and only by the levels that cross it.
    const size_t first = static_cast<size_t>(std::lower_bound(l.begin(), l.end(), lo) - l.begin());
    const size_t last = static_cast<size_t>(std::upper_bound(l.begin(), l.end(), hi) - l.begin());
    for (size_t band = first; band <= last && band <= l.size(); ++band) {
      Poly p = t;
      if (band > 0 && l[band - 1] > lo) p = clip(p, l[band - 1], true);
      if (band < l.size() && p.size() >= 3 && l[band] < hi) p = clip(p, l[band], false);
      fill(p, colours[band], gx, gy);
    }
  });
  restore_pen(kept);
}

void IPgConGrad2(const std::vector<double>& z, int nx, int ny) {
  if (!grid_ok(z, nx, ny)) return;
  const size_t n = static_cast<size_t>(nx) * static_cast<size_t>(ny);
  double zmin = INFINITY, zmax = -INFINITY;
  for (size_t k = 0; k < n; ++k) {
    if (std::isnan(z[k])) continue;
    zmin = std::min(zmin, z[k]);
    zmax = std::max(zmax, z[k]);
  }
  const double span = zmax - zmin;
  int c = 0, from = 0, to = 0;
  set_colours(1, c, from);
  set_colours(2, c, to);
  const Pen kept = save_pen();
  IGrFillPattern(FillSolid);
  std::vector<double> gx, gy;
  each_triangle(z, nx, ny, [&](const Poly& t) {
    const double mean = (t[0].z + t[1].z + t[2].z) / 3.0;
    fill(t, mix(from, to, span > 0.0 ? (mean - zmin) / span : 0.0), gx, gy);
  });
  restore_pen(kept);
}

void IPgContourKey() {
  const auto& l = levels();
  double x1, y1, x2, y2, gx1, gy1, gx2, gy2;
  IPgGetUnits(x1, y1, x2, y2);
  IPgUnitsToGrUnits(x2, y1, gx1, gy1);
  IPgUnitsToGrUnits(x2, y2, gx2, gy2);
  double u[4];
  graphics_units(u);
  const double gap = 0.02 * (u[2] - u[0]), wide = 0.03 * (u[2] - u[0]);
  const double h = (gy2 - gy1) / static_cast<double>(l.size() + 1);
  const Pen kept = save_pen();
  for (size_t k = 0; k <= l.size(); ++k) {
    int c = 0, f = 0;
    set_colours(static_cast<int>(k) + 1, c, f);
    const double b = gy1 + h * static_cast<double>(k);
    IGrFillPattern(FillSolid);
    IGrColourN(f);
    IGrRectangle(gx1 + gap, b, gx1 + gap + wide, b + h);
    IGrFillPattern(FillOutline);
    IGrColourN(0);
    IGrRectangle(gx1 + gap, b, gx1 + gap + wide, b + h);
    if (k < l.size()) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", l[k]);
      IGrCharJustify("L");
      text_angled(gx1 + gap * 1.5 + wide, b + h - 0.4 * char_height_units(), buf, 0.0);
    }
  }
  restore_pen(kept);
}

}  // namespace vx::kit
