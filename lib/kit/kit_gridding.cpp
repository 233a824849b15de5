// Scattered points onto a regular grid for the contour and surface plots: a plane fitted by weighted least squares
// about each node, so that data on a plane come back exactly and the grid follows the data's slopes.
#include <cmath>
#include <vector>

#include "kit/kit_internal.hpp"

namespace vx::kit {
namespace detail {
namespace {

struct Grid_Settings {
  double dx = 0.0, dy = 0.0;  // 0: two grid steps
  double empty = 0.0;
};

Grid_Settings& GS() {
  static Grid_Settings g;
  return g;
}

}  // namespace
}  // namespace detail

using namespace detail;

void IPgGridWindow(double dx, double dy) {
  GS().dx = std::isfinite(dx) && dx > 0.0 ? dx : 0.0;
  GS().dy = std::isfinite(dy) && dy > 0.0 ? dy : 0.0;
}

void IPgGridEmpty(double value) { GS().empty = value; }

void IPgGridScattered(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z, int n,
                      std::vector<double>& grid, int nx, int ny) {
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  if (n < 0 || x.size() < count || y.size() < count || z.size() < count || nx < 2 || ny < 2) {
    fail(ErrBadRange, "Gridding needs n points in each list and a grid of 2 x 2 or more");
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !std::isfinite(z[i])) {
      fail(ErrBadRange, "A point to grid is not a number");
      return;
    }
  }
  double x1, y1, x2, y2;
  IPgGetUnits(x1, y1, x2, y2);
  const double sx = (x2 - x1) / (nx - 1), sy = (y2 - y1) / (ny - 1);
  const double wx = GS().dx > 0.0 ? GS().dx : 2.0 * sx, wy = GS().dy > 0.0 ? GS().dy : 2.0 * sy;
  std::vector<double> out(static_cast<size_t>(nx) * static_cast<size_t>(ny), GS().empty);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const double gx = x1 + i * sx, gy = y1 + j * sy;
      // Normal equations of z = a + b u + c v in the window's own scale, u and v from the node.
      double m[3][3] = {}, r[3] = {}, wsum = 0.0, wz = 0.0;
      for (size_t k = 0; k < count; ++k) {
        const double u = (x[k] - gx) / wx, v = (y[k] - gy) / wy;
        if (std::abs(u) > 1.0 || std::abs(v) > 1.0) continue;
        const double w = 1.0 / (u * u + v * v + 1e-6);
        const double f[3] = {1.0, u, v};
        for (int a = 0; a < 3; ++a) {
          for (int b = 0; b < 3; ++b) m[a][b] += w * f[a] * f[b];
          r[a] += w * f[a] * z[k];
        }
        wsum += w;
        wz += w * z[k];
      }
      if (wsum == 0.0) continue;
      // Cramer's rule; a system near singular (points on one line) falls back to the weighted mean.
      auto det3 = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
      };
      const double d = det3(m);
      double value = wz / wsum;
      if (std::abs(d) > 1e-10 * m[0][0] * m[1][1] * m[2][2]) {
        double a0[3][3];
        for (int a = 0; a < 3; ++a) {
          for (int b = 0; b < 3; ++b) a0[a][b] = b == 0 ? r[a] : m[a][b];
        }
        value = det3(a0) / d;
      }
      out[static_cast<size_t>(i) + static_cast<size_t>(nx) * static_cast<size_t>(j)] = value;
    }
  }
  grid = std::move(out);
}

namespace detail {
void reset_gridding() { GS() = Grid_Settings{}; }
}  // namespace detail

}  // namespace vx::kit
