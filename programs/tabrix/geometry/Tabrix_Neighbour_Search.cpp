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
  const double a = k.a, b = k.b, c = k.c, alpha = rad * static_cast<double>(k.alpha),
               beta = rad * static_cast<double>(k.beta), gamma = rad * static_cast<double>(k.gamma);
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
  for (std::size_t i = 0; i < 3; ++i) {
    half_[i] = static_cast<double>(reach) * star[i] * 1.001 + 1.0e-6;
    columns_[i] = half_[i] < 0.3 ? static_cast<int>(std::floor(0.999999 / half_[i])) : 0;
  }
  usable_ = true;
  if (columns_[0] < 3 || columns_[1] < 3 || columns_[2] < 3) {
    // A cell hardly wider than the reach: every image is boxed alone.
    columns_ = {0, 0, 0};
    return;
  }
  // No more columns than a few per image: wider columns only add candidates.
  const std::size_t limit = std::max<std::size_t>(64, 8 * images_.size());
  while (static_cast<std::size_t>(columns_[0]) * columns_[1] * columns_[2] > limit) {
    int& widest = *std::max_element(columns_.begin(), columns_.end());
    if (widest <= 3) break;
    widest = std::max(3, widest / 2);
  }
  const auto column = [this](const Point& y, std::array<int, 3>& shift) {
    std::size_t c = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      const double s = std::floor(static_cast<double>(y[i]));
      shift[i] = static_cast<int>(s);
      const int b = std::min(columns_[i] - 1, static_cast<int>((static_cast<double>(y[i]) - s) * columns_[i]));
      c = c * static_cast<std::size_t>(columns_[i]) + static_cast<std::size_t>(b);
    }
    return c;
  };
  const std::size_t cells = static_cast<std::size_t>(columns_[0]) * columns_[1] * columns_[2];
  std::vector<std::size_t> place(images_.size());
  std::vector<std::array<int, 3>> shifts(images_.size());
  start_.assign(cells + 1, 0);
  for (std::size_t i = 0; i < images_.size(); ++i) {
    place[i] = column(images_[i].y, shifts[i]);
    ++start_[place[i] + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
  entries_.resize(images_.size());
  std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
  for (std::size_t i = 0; i < images_.size(); ++i) entries_[next[place[i]]++] = {i, shifts[i]};
}

std::vector<Found> Image_Grid::find(const Point& centre, const Window& window) const {
  if (!usable_ || !near_cell(centre) || !(window.hi <= reach_)) return plain_walk(images_, centre, window);
  std::vector<Found> out;
  Found f;
  // Whether a translation is tried by the walk and can reach the window along every axis.
  const auto inside = [&](const Image& image, const std::array<int, 3>& t) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (t[i] < -window.range[i] || t[i] > window.range[i]) return false;
      if (std::fabs(static_cast<double>(image.y[i]) + t[i] - static_cast<double>(centre[i])) > half_[i]) return false;
    }
    return true;
  };
  if (columns_[0] == 0) {
    for (std::size_t i = 0; i < images_.size(); ++i) {
      const Image& image = images_[i];
      std::array<int, 3> lo{}, hi{};
      for (std::size_t a = 0; a < 3; ++a) {
        const double gap = static_cast<double>(centre[a]) - static_cast<double>(image.y[a]);
        lo[a] = std::max(-window.range[a], static_cast<int>(std::ceil(gap - half_[a])));
        hi[a] = std::min(window.range[a], static_cast<int>(std::floor(gap + half_[a])));
      }
      f.image = i;
      for (int t1 = lo[0]; t1 <= hi[0]; ++t1) {
        for (int t2 = lo[1]; t2 <= hi[1]; ++t2) {
          for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
            if (keep(metric_, centre, image, {t1, t2, t3}, window, f)) out.push_back(f);
          }
        }
      }
    }
    return out;
  }
  std::array<int, 3> q{}, home{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double s = std::floor(static_cast<double>(centre[i]));
    q[i] = static_cast<int>(s);
    home[i] = std::min(columns_[i] - 1, static_cast<int>((static_cast<double>(centre[i]) - s) * columns_[i]));
  }
  // The columns next to the centre's, across the cell's faces with a lattice step u.
  std::array<std::array<int, 3>, 3> column{}, step{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      const int b = home[i] + k - 1;
      step[i][k] = b < 0 ? -1 : b >= columns_[i] ? 1 : 0;
      column[i][k] = b - step[i][k] * columns_[i];
    }
  }
  for (int k0 = 0; k0 < 3; ++k0) {
    for (int k1 = 0; k1 < 3; ++k1) {
      for (int k2 = 0; k2 < 3; ++k2) {
        const std::size_t c =
            (static_cast<std::size_t>(column[0][k0]) * columns_[1] + column[1][k1]) * columns_[2] + column[2][k2];
        for (std::size_t e = start_[c]; e < start_[c + 1]; ++e) {
          const Entry& entry = entries_[e];
          const Image& image = images_[entry.image];
          const std::array<int, 3> t{step[0][k0] + q[0] - entry.shift[0], step[1][k1] + q[1] - entry.shift[1],
                                     step[2][k2] + q[2] - entry.shift[2]};
          if (!inside(image, t)) continue;
          f.image = entry.image;
          if (keep(metric_, centre, image, t, window, f)) out.push_back(f);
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
