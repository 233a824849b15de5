// The stacked-profile grid: the checks that the loaded profiles share one x grid, and the grid of their intensities.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/vanex_profile_store.hpp"
#include "core/vanex_smoothing_filters.hpp"
#include "rt/text.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_graphics_internal.hpp"

namespace vanex_graphics {

namespace P = vanex_profile_store;

namespace {

// The sample temperatures of every loaded profile rise or fall strictly from each profile to the next (the way
// chosen by the first two); fewer than three profiles always pass.
bool temperatures_monotonic(const P::Loaded_Profiles& profiles) {
  const int n = profiles.count();
  if (n < 3) return true;
  const bool rising = profiles.pattern(2).tsample > profiles.pattern(1).tsample;
  for (int i = 1; i < n; ++i) {
    const float a = profiles.pattern(i).tsample, b = profiles.pattern(i + 1).tsample;
    if (rising ? !(b > a) : !(b < a)) return false;
  }
  return true;
}

// The x values of two profiles stored alike, bit for bit.
bool same_x(const P::Diffraction_Pattern& a, const P::Diffraction_Pattern& b, int n) {
  for (int i = 1; i <= n; ++i) {
    const float u = a.x(i), v = b.x(i);
    if (std::memcmp(&u, &v, sizeof u) != 0) return false;
  }
  return true;
}

}  // namespace

void Make_Grid_Data(const P::Loaded_Profiles& profiles, float xlow, float xhigh, int first, int last, bool& failed,
                    vx::rt::TextRef message) {
  failed = true;
  const std::string space = vx::rt::trim(profiles.xspace);
  if (space != "2theta" && space != "TOF" && space != "mono" && space != "Distance" && space != "Lambda") {
    message = "Graphic type not permitted in present xspace";
    return;
  }
  const int n = profiles.count();
  // The points a profile holds: its count, never beyond its arrays.
  const auto points = [](const P::Diffraction_Pattern& p) { return std::min({p.npts, p.x.size(), p.y.size()}); };
  for (int i = 1; i < n; ++i) {
    if (profiles.pattern(i).npts != profiles.pattern(i + 1).npts || points(profiles.pattern(i)) != points(profiles.pattern(i + 1))) {
      message = "X Size mismatch data";
      return;
    }
  }
  for (int i = 1; i < n; ++i) {
    if (!same_x(profiles.pattern(i), profiles.pattern(i + 1), points(profiles.pattern(i)))) {
      message = "X-values of different patterns are not equal ";
      return;
    }
  }
  const int np = n >= 1 ? points(profiles.pattern(1)) : 0;
  // The range the contour mouse handler computes from the pointer may leave the store: it is kept inside.
  first = std::max(first, 1);
  last = std::min(last, n);
  if (last - first + 1 < 4) {
    message = "Data points along Y < 4";
    return;
  }
  const auto& x = profiles.pattern(1).x;
  int k = np, g = 1;
  for (int i = 1; i <= np; ++i) {
    if (x(i) > xlow) {
      k = i;
      break;
    }
  }
  for (int i = np; i >= 1; --i) {
    if (x(i) < xhigh) {
      g = i;
      break;
    }
  }
  if (g - k + 1 < 10) {
    message = "Data points along X < 10";
    return;
  }

  const int nx = g - k + 1, ny = last - first + 1;
  Graphics_Access::Values().Grid_X.deallocate();
  Graphics_Access::Values().Grid_Y.deallocate();
  Graphics_Access::Values().Grid_Z.deallocate();
  Graphics_Access::Values().Grid_X.allocate(nx);
  Graphics_Access::Values().Grid_Y.allocate(ny);
  Graphics_Access::Values().Grid_Z.allocate(nx, ny);
  for (int i = 1; i <= nx; ++i) Graphics_Access::Values().Grid_X(i) = x(k + i - 1);
  const bool by_temperature = temperatures_monotonic(profiles);
  for (int j = 1; j <= ny; ++j) {
    Graphics_Access::Values().Grid_Y(j) =
        by_temperature ? profiles.pattern(first + j - 1).tsample : static_cast<float>(first + j - 1);
    const auto& y = profiles.pattern(first + j - 1).y;
    for (int i = 1; i <= nx; ++i) Graphics_Access::Values().Grid_Z(i, j) = y(k + i - 1);
  }
  Graphics_Access::Values().Grid_Y_Label = by_temperature ? "Temperature" : "Pattern";
  failed = false;
}

void Smooth_Grid() {
  const int nx = State().Grid_Z.rows(), ny = State().Grid_Z.cols();
  if (nx < 1 || ny < 1) return;
  float* z = Graphics_Access::Values().Grid_Z.data();
  for (int j = 0; j < ny; ++j) vanex_smoothing::Low_Pass_Filter(z + static_cast<std::ptrdiff_t>(j) * nx, nx, 1);
  for (int i = 0; i < nx; ++i) vanex_smoothing::Low_Pass_Filter(z + i, ny, nx);
}

}  // namespace vanex_graphics
