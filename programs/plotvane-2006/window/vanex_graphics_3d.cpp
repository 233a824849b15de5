// The 3-D views of several profiles: the profiles stacked as lines one behind the other, and the grid as a surface.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_graphics_internal.hpp"
#include "window/vanex_plot_pending.hpp"

namespace vanex_graphics {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace VP = vanex_preferences;

namespace {

constexpr const char* Intensity_Label = "Intensity (arb. units)";

// An empty, reversed or flat range becomes one the kit takes: about its value by max(1, 0.05 |value|).
void usable(double& lo, double& hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0.0;
  if (lo > hi) std::swap(lo, hi);
  if (lo == hi) {
    const double d = std::max(1.0, 0.05 * std::fabs(lo));
    lo -= d;
    hi += d;
  }
}

template <typename F>
void span(int n, F value, double& lo, double& hi) {
  lo = std::numeric_limits<double>::infinity();
  hi = -lo;
  for (int i = 1; i <= n; ++i) {
    const double v = static_cast<double>(value(i));
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  usable(lo, hi);
}

// The colour a fraction t of the way from a to b, channel by channel.
int blend(int a, int b, double t) {
  int c = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = (a >> shift) & 255, cb = (b >> shift) & 255;
    c |= static_cast<int>(std::lround(ca + t * (cb - ca))) << shift;
  }
  return c;
}

void begin_frame(int background) {
  const auto U = [](int i) { return static_cast<double>(State().Window_Units(i)); };
  const auto F = [](int i) { return static_cast<double>(State().Plot_Frame(i)); };
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
  K::IPgArea(F(1), F(2), F(3), F(4));
  K::IGrBackground(background);
  K::IGrAreaClear();
}

void end_frame(int bitmap) {
  K::IGrColourN(0);
  K::IPgArea(State().Plot_Frame(1), State().Plot_Frame(2), State().Plot_Frame(3), State().Plot_Frame(4));
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(State().Window_Units(1), State().Window_Units(2), State().Window_Units(3), State().Window_Units(4));
  detail::End_Plot_Picture(bitmap);
}

}  // namespace

void Draw_Graph3D(const P::Loaded_Profiles& profiles, int n, float xmin, float xmax, float zmin, float zmax, float rotation, float elevation) {
  vanex_plot_pending::Note("Draw_Graph3D");
  const auto& pref = VP::Preferences();
  const int bitmap = detail::Begin_Plot_Picture();
  begin_frame(pref.plot3d_background);
  n = std::clamp(n, 0, profiles.count());
  // Every profile is drawn to the length of the shortest one.
  int m = n >= 1 ? std::numeric_limits<int>::max() : 0;
  for (int k = 1; k <= n; ++k) {
    const auto& pat = profiles.pattern(k);
    m = std::min({m, pat.npts, pat.x.size(), pat.y.size()});
  }
  m = std::max(m, 0);

  double d1 = 0.0, d2 = n - 1.0, x1 = xmin, x2 = xmax, z1 = zmin, z2 = zmax;
  usable(d1, d2);
  usable(x1, x2);
  usable(z1, z2);
  K::IPgNewPlot(K::PgLines3D, std::max(n, 1), std::max(m, 1));
  K::IPgUnits(d1, x1, d2, x2);
  K::IPgUnitsZ(z1, z2);
  K::IPgView3D(rotation, elevation);

  K::IGrColourN(0);
  K::WGrTextFont(K::FontSans, 0, 0.013333, 0.04);
  K::IPgTitle(pref.plot3d_title.trimmed());
  // The box's three fractions are set before any label: a label placed while the next axis still had the length
  // of the last drawing would move with the drawings before it.
  K::IPgAxisLength3D(1, 0.6);
  K::IPgAxisLength3D(2, 0.6);
  K::IPgAxisLength3D(3, 0.8);
  K::IPgLabel3D(1, "Patterns", "C");
  K::IPgLabel3D(2, W::State().X_Axis_Title.trimmed(), "C");
  K::IPgLabel3D(3, Intensity_Label, "CV");
  K::IPgBox3D();
  K::IPgScale3D(2, "NT");
  K::IPgScale3D(3, "NT");

  if (n >= 1 && m >= 1) {
    std::vector<double> depth, x, y;
    depth.reserve(static_cast<size_t>(n) * static_cast<size_t>(m));
    x.reserve(depth.capacity());
    y.reserve(depth.capacity());
    for (int k = 1; k <= n; ++k) {
      const auto& pat = profiles.pattern(k);
      const int c = pref.profile_styles(VP::Profile_Style_Row(k)).line_colour;
      K::IPgStyle(k, 0, 0, 1, c, c);
      for (int i = 1; i <= m; ++i) {
        depth.push_back(k - 1.0);
        x.push_back(static_cast<double>(pat.x(i)));
        y.push_back(static_cast<double>(pat.y(i)));
      }
    }
    K::IPgXYZ3D(depth, x, y);
  }
  end_frame(bitmap);
}

void Draw_Surface3D(float rotation, float elevation) {
  vanex_plot_pending::Note("Draw_Surface3D");
  const auto& pref = VP::Preferences();
  const int bitmap = detail::Begin_Plot_Picture();
  K::IGrColourN(0);
  begin_frame(pref.surface_background);

  const int nx = State().Grid_X.size(), ny = State().Grid_Y.size();
  const bool grid = nx >= 2 && ny >= 2 && State().Grid_Z.rows() == nx && State().Grid_Z.cols() == ny;
  const int kind = std::clamp(pref.surface_type, 1, 4);
  // The kinds' bands: graduated contours, one colour, a fine gradation, a coarse one.
  const int bands = kind == 1 ? 10 : kind == 2 ? 2 : kind == 3 ? 16 : 6;
  K::IPgNewPlot(K::PgSurface3D, bands, grid ? nx * ny : 1);
  for (int s = 1; s <= bands; ++s) {
    const int fill = kind == 2 ? (s == 1 ? pref.surface_min_z : pref.surface_max_z)
                               : blend(pref.surface_min_z, pref.surface_max_z, (s - 1.0) / (bands - 1.0));
    // The lattice of the surface is drawn in the sets' line colour.
    K::IPgStyle(s, 4, 0, 1, pref.surface_lattice, fill);
  }
  K::IPgView3D(rotation, elevation);
  for (int axis = 1; axis <= 3; ++axis) K::IPgAxisLength3D(axis, 1.0);
  K::IPgWalls3D(128 + 256 * 128 + 65536 * 128, 160 + 256 * 160 + 65536 * 160, 192 + 256 * 192 + 65536 * 192);

  double x1 = 0, x2 = 1, y1 = 0, y2 = 1, z1 = 0, z2 = 1;
  if (grid) {
    span(
        nx, [](int i) { return State().Grid_X(i); }, x1, x2);
    span(
        ny, [](int j) { return State().Grid_Y(j); }, y1, y2);
    span(
        nx * ny, [](int i) { return State().Grid_Z.data()[i - 1]; }, z1, z2);
  }
  K::IPgUnits(x1, y1, x2, y2);
  K::IPgUnitsZ(z1, z2);
  K::IPgBox3D();
  if (grid) {
    std::vector<double> z(State().Grid_Z.data(),
                          State().Grid_Z.data() + static_cast<size_t>(nx) * static_cast<size_t>(ny));
    // A node without a number is missing: the kit leaves out the facets that touch it.
    for (double& v : z)
      if (!std::isfinite(v)) v = std::numeric_limits<double>::quiet_NaN();
    if (kind == 2) {
      K::IPgSurf3Data(z, nx, ny);
    } else {
      K::IPgSurf3DataCont(z, nx, ny);
    }
  }

  K::IGrColour("Blue");
  K::WGrTextFont(103, 0, 0.02, 0.04);
  K::IPgTitle(pref.surface_title.trimmed());
  K::WGrTextFont(101, 0, 0.015, 0.03);
  K::IPgXNumberAngle(-30.0);
  K::IPgYNumberAngle(30.0);
  K::IGrColourN(0);
  K::IPgScale3D(1, "TN");
  K::IPgScale3D(2, "TN");
  K::IPgScale3D(3, "TN");
  K::WGrTextFont(101, 0, 0.02, 0.04);
  K::IPgLabel3D(1, W::State().X_Axis_Title.trimmed(), " ");
  K::IPgLabel3D(2, State().Grid_Y_Label.trimmed(),
                VP::YLabel_Position_Codes[std::clamp(pref.y_label.position, 1, 10) - 1]);
  // Upright: across, at this size, the title would run off the picture's left edge.
  K::IPgLabel3D(3, Intensity_Label, "TV");
  K::IPgXNumberAngle(0.0);
  K::IPgYNumberAngle(0.0);
  end_frame(bitmap);
}

}  // namespace vanex_graphics
