// Walks every image of every atom once, so distance, connectivity and polyhedron searches share one result.
#include "geometry/Tabrix_Neighbour_Search.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/Tabrix_Cell.hpp"

namespace Tabrix_Neighbour_Search {

namespace {

// Beyond this the shifts of the columns would not fit an int: such positions go through the plain walk.
constexpr double far_away = 1.0e6;

bool near_cell(const Point& p) {
  for (const float x : p) {
    if (!std::isfinite(x) || std::fabs(static_cast<double>(x)) >= far_away) return false;
  }
  return true;
}

// The distance test of the walk, with its arithmetic: z - centre through the cell's metric.
bool keep(const Tabrix_Metric::Metric& metric, const Point& centre, const Image& image, const std::array<int, 3>& t,
          const Window& window, Found& found) {
  const Point z{image.y[0] + static_cast<float>(t[0]), image.y[1] + static_cast<float>(t[1]),
                image.y[2] + static_cast<float>(t[2])};
  const Point u{z[0] - centre[0], z[1] - centre[1], z[2] - centre[2]};
  const float d = std::sqrt(std::max(0.f, metric.product(u, u)));
  const bool in = window.closed ? !(d < window.lo || d > window.hi) : d > window.lo && d < window.hi;
  if (!in) return false;
  found.t = t;
  found.z = z;
  found.d = d;
  return true;
}

bool walk_order(const Found& x, const Found& y) { return x.image != y.image ? x.image < y.image : x.t < y.t; }

}  // namespace

std::vector<Found> plain_walk(const std::vector<Image>& images, const Point& centre, const Window& window) {
  const Tabrix_Metric::Metric metric = Tabrix_Metric::current_metric();
  std::vector<Found> out;
  Found f;
  for (std::size_t i = 0; i < images.size(); ++i) {
    f.image = i;
    for (int t1 = -window.range[0]; t1 <= window.range[0]; ++t1) {
      for (int t2 = -window.range[1]; t2 <= window.range[1]; ++t2) {
        for (int t3 = -window.range[2]; t3 <= window.range[2]; ++t3) {
          if (keep(metric, centre, images[i], {t1, t2, t3}, window, f)) out.push_back(f);
        }
      }
    }
  }
  return out;
}

void Image_Grid::build(std::vector<Image> images, float reach) {
  images_ = std::move(images);
  reach_ = reach;
  metric_ = Tabrix_Metric::current_metric();
  columns_ = {0, 0, 0};
  half_ = {0., 0., 0.};
  start_.clear();
  entries_.clear();
  usable_ = false;
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  const double rad = 3.14159265358979323846 / 180.;
  const double a = static_cast<double>(k.a), b = static_cast<double>(k.b), c = static_cast<double>(k.c);
  const double alpha = rad * static_cast<double>(k.alpha), beta = rad * static_cast<double>(k.beta),
               gamma = rad * static_cast<double>(k.gamma);
  const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma);
  const double v = 1. - ca * ca - cb * cb - cg * cg + 2. * ca * cb * cg;
  if (!(reach > 0.f) || !std::isfinite(reach) || !(v > 1.0e-6) || !(k.a > 0.f) || !(k.b > 0.f) || !(k.c > 0.f)) {
    return;
  }
  for (const Image& image : images_) {
    if (!near_cell(image.y)) return;
  }
  // The reach along each axis is the reach times the reciprocal length; the margin covers the rounding of the
  // single-precision metric against this one.
  const double root = std::sqrt(v);
  const std::array<double, 3> star{std::sin(alpha) / (a * root), std::sin(beta) / (b * root),
                                   std::sin(gamma) / (c * root)};
  // Columns as wide as the reach: a centre looks at the 2 or 3 of each axis that its box reaches (more in a cell
  // narrower than the reach).
  for (std::size_t i = 0; i < 3; ++i) {
    half_[i] = static_cast<double>(reach) * star[i] * 1.001 + 1.0e-6;
    columns_[i] = half_[i] < 1. ? std::max(1, static_cast<int>(std::floor(1. / half_[i]))) : 1;
  }
  usable_ = true;
  // No more columns than a few per image: wider columns only add candidates.
  const std::size_t limit = std::max<std::size_t>(64, 8 * images_.size());
  while (static_cast<std::size_t>(columns_[0]) * columns_[1] * columns_[2] > limit) {
    int& widest = *std::max_element(columns_.begin(), columns_.end());
    widest = std::max(1, widest / 2);
  }
  const std::size_t cells = static_cast<std::size_t>(columns_[0]) * columns_[1] * columns_[2];
  std::vector<std::size_t> place(images_.size());
  std::vector<Entry> entries(images_.size());
  start_.assign(cells + 1, 0);
  for (std::size_t i = 0; i < images_.size(); ++i) {
    const Point& y = images_[i].y;
    Entry& e = entries[i];
    e.image = i;
    e.y = y;
    std::size_t c = 0;
    for (std::size_t a = 0; a < 3; ++a) {
      const double f = std::floor(static_cast<double>(y[a]));
      e.shift[a] = static_cast<int>(f);
      const int column = std::min(columns_[a] - 1, static_cast<int>((static_cast<double>(y[a]) - f) * columns_[a]));
      c = c * static_cast<std::size_t>(columns_[a]) + static_cast<std::size_t>(column);
    }
    place[i] = c;
    ++start_[c + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
  entries_.resize(images_.size());
  std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
  for (std::size_t i = 0; i < images_.size(); ++i) entries_[next[place[i]]++] = entries[i];
}

std::vector<Found> Image_Grid::find(const Point& centre, const Window& window) const {
  if (!usable_ || !near_cell(centre) || !(window.hi <= reach_)) return plain_walk(images_, centre, window);
  std::vector<Found> out;
  Found f;
  // Along each axis the columns the centre's box reaches, counted on from the cell's first column: column
  // k + u m is column k of the cell moved by the lattice step u.
  std::array<int, 3> q{}, first{}, last{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double c = static_cast<double>(centre[i]), s = std::floor(c), m = columns_[i];
    q[i] = static_cast<int>(s);
    first[i] = static_cast<int>(std::floor((c - s - half_[i]) * m));
    last[i] = static_cast<int>(std::floor((c - s + half_[i]) * m));
  }
  // Each axis's reached columns as (column of the cell, lattice step), worked out once per centre; a reach of many
  // cells goes through the walk.
  constexpr int most = 16;
  std::array<std::array<std::pair<std::size_t, int>, most>, 3> reached{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (last[i] - first[i] + 1 > most) return plain_walk(images_, centre, window);
    for (int b = first[i]; b <= last[i]; ++b) {
      const int u = b >= 0 ? b / columns_[i] : -((-b + columns_[i] - 1) / columns_[i]);
      reached[i][static_cast<std::size_t>(b - first[i])] = {static_cast<std::size_t>(b - u * columns_[i]), u + q[i]};
    }
  }
  const std::array<float, 3> box{static_cast<float>(half_[0]), static_cast<float>(half_[1]),
                                 static_cast<float>(half_[2])};
  const std::size_t n1 = static_cast<std::size_t>(columns_[1]), n2 = static_cast<std::size_t>(columns_[2]);
  out.reserve(32);
  for (int k0 = 0; k0 <= last[0] - first[0]; ++k0) {
    const auto [c0, u0] = reached[0][static_cast<std::size_t>(k0)];
    for (int k1 = 0; k1 <= last[1] - first[1]; ++k1) {
      const auto [c1, u1] = reached[1][static_cast<std::size_t>(k1)];
      const std::size_t row = (c0 * n1 + c1) * n2;
      for (int k2 = 0; k2 <= last[2] - first[2]; ++k2) {
        const auto [c2, u2] = reached[2][static_cast<std::size_t>(k2)];
        const std::array<int, 3> base{u0, u1, u2};
        const std::size_t c = row + c2;
        for (std::size_t e = start_[c]; e < start_[c + 1]; ++e) {
          const Entry& entry = entries_[e];
          bool tried = true;
          std::array<int, 3> t{};
          for (std::size_t i = 0; i < 3 && tried; ++i) {
            t[i] = base[i] - entry.shift[i];
            // Translations the walk does not try, and images out of the centre's box along this axis (the
            // position as the walk computes it).
            tried = t[i] >= -window.range[i] && t[i] <= window.range[i] &&
                    std::fabs(entry.y[i] + static_cast<float>(t[i]) - centre[i]) <= box[i];
          }
          if (!tried) continue;
          f.image = entry.image;
          if (keep(metric_, centre, images_[entry.image], t, window, f)) out.push_back(f);
        }
      }
    }
  }
  std::sort(out.begin(), out.end(), walk_order);
  return out;
}

bool Grid_Cache::same_cell() const {
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  return cell_ == std::array<float, 6>{k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
}

void Grid_Cache::keep_cell() {
  const Tabrix_Cell::Current_Cell& k = Tabrix_Cell::current_cell;
  cell_ = {k.a, k.b, k.c, k.alpha, k.beta, k.gamma};
}

}  // namespace Tabrix_Neighbour_Search
