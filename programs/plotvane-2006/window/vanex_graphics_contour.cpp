// The 2-D contour view of the stacked-profile grid: lines, two-colour gradients or custom bands with their key.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_graphics_internal.hpp"
#include "window/vanex_plot_pending.hpp"

namespace vanex_graphics {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace VP = vanex_preferences;

namespace {

// The span of the values that hold numbers; an empty or flat span is widened about its value, so the kit's units
// are never an empty range.
template <typename V>
void span_of(const V& v, int n, double& lo, double& hi) {
  // The limits start reversed, so the first finite value sets both.
  lo = std::numeric_limits<double>::infinity();
  hi = -lo;
  for (int i = 1; i <= n; ++i) {
    const double d = static_cast<double>(v(i));
    if (!std::isfinite(d)) continue;
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  // With no finite value lo is still infinite; both limits become 0 and are then widened to -1 and
  // 1.
  if (!std::isfinite(lo)) lo = hi = 0.0;
  if (lo == hi) {
    // A flat 100 becomes 95 to 105, and a flat 10 becomes 9 to 11 because the margin is at least
    // 1.
    const double d = std::max(1.0, 0.05 * std::fabs(lo));
    lo -= d;
    hi += d;
  }
}

// Lets span_of walk the matrix as one list counted from 1. The storage order does not matter for a
// minimum and maximum. It holds only a reference, so the matrix must outlive it.
struct Flat {
  const vx::rt::Mat<float>& m;
  float operator()(int i) const { return m.data()[i - 1]; }
};

}  // namespace

// The integer division rounds down to a multiple of 4 within 4 to 20: 11 gives 8, 3 gives 4 and 25
// gives 20.
int Custom_Band_Count(int granularity) { return std::clamp(granularity, 4, 20) / 4 * 4; }

// Four bands give "1 Min", "2", "3" and "4 Max". A single band would carry both words, and zero
// gives an empty list.
std::vector<std::string> Custom_Key_Labels(int bands) {
  std::vector<std::string> labels;
  for (int i = 1; i <= bands; ++i) {
    std::string t = std::to_string(i);
    if (i == 1) t += " Min";
    if (i == bands) t += " Max";
    labels.push_back(t);
  }
  return labels;
}

void plot_graph2dcontour(float xmin, float xmax, int first, int last) {
  vanex_plot_pending::Note("plot_graph2dcontour");
  const auto& pref = VP::Preferences();
  // Only the x half of the drawn window is replaced; the y half keeps its former values. The four
  // arguments are just recorded here, as the axes below take their range from the grid itself.
  Graphics_Access::Values().Drawn_Window(1) = xmin;
  Graphics_Access::Values().Drawn_Window(2) = xmax;
  Graphics_Access::Values().Drawn_First = first;
  Graphics_Access::Values().Drawn_Last = last;
  const int bitmap = detail::Begin_Plot_Picture();

  const auto U = [](int i) { return static_cast<double>(State().Window_Units(i)); };
  const auto F = [](int i) { return static_cast<double>(State().Plot_Frame(i)); };
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
  K::IPgArea(F(1), F(2), F(3), F(4));
  K::IGrBackground(pref.contour_background);
  K::IGrAreaClear();
  K::IGrColourN(pref.contour_foreground);
  K::IGrFillPattern(K::FillSolid);
  K::IGrRectangle(F(1) * U(3), F(2) * U(4), F(3) * U(3), F(4) * U(4));

  const int nx = State().Grid_X.size(), ny = State().Grid_Y.size();
  // Without a grid of at least 2 by 2 whose matrix matches both axes, no contours are drawn and
  // the kit's units stay as they were; background, labels and border still appear.
  if (nx >= 2 && ny >= 2 && State().Grid_Z.rows() == nx && State().Grid_Z.cols() == ny) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    span_of(State().Grid_X, nx, x1, x2);
    span_of(State().Grid_Y, ny, y1, y2);
    span_of(Flat{State().Grid_Z}, nx * ny, z1, z2);
    K::IPgUnits(x1, y1, x2, y2);
    K::IPgUnitsZ(z1, z2);
    // The x axis at the bottom of the grid, whatever crossing the 2-D plot left.
    K::IPgXAxisPos(y1);
    std::vector<double> z(static_cast<size_t>(nx) * static_cast<size_t>(ny));
    // A node without a number is missing: the kit leaves the triangles around it undrawn.
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) {
        const double v = static_cast<double>(State().Grid_Z(i, j));
        // x runs fastest in the list given to the kit: with nx = 5, node (2, 3) goes to index 1 +
        // 5 * 2 = 11.
        z[static_cast<size_t>(i - 1) + static_cast<size_t>(nx) * static_cast<size_t>(j - 1)] =
            std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN();
      }
    const int kind = std::clamp(pref.contour_type, 1, 5);
    if (kind <= 2) {
      // Lines at ten levels inside the span; the gross kind puts them at every second of those places.
      K::IPgNewPlot(K::PgContourPlot, 10, nx * ny);
      K::IPgStyle(1, 0, 0, 1, pref.contour_min_z, pref.contour_min_z);
      K::IPgStyle(2, 0, 0, 1, pref.contour_max_z, pref.contour_max_z);
      std::vector<double> levels;
      const int steps = kind == 1 ? 11 : 6;
      // No line falls on the limits themselves. For a span of 0 to 66 the first kind gives 6, 12
      // up to 60, and the second 11, 22, 33, 44 and 55.
      for (int i = 1; i < steps; ++i) levels.push_back(z1 + (z2 - z1) * i / steps);
      K::IPgContourLevels(levels);
      K::IPgContourLines(z, nx, ny);
    } else if (kind <= 4) {
      K::IPgNewPlot(K::PgContourPlot, 2, nx * ny);
      K::IPgStyle(1, 4, 0, 1, pref.contour_min_z, pref.contour_min_z);
      K::IPgStyle(2, 4, 0, 1, pref.contour_max_z, pref.contour_max_z);
      K::IPgConGrad2(z, nx, ny);
    } else {
      // Must run before g is read, because g takes the band count from the same preferences after
      // this call.
      VP::Set_Contour_Bands(std::clamp(pref.contour_levels, 3, 50), Custom_Band_Count(pref.contour_granularity));
      const int g = pref.contour_granularity;
      K::IPgNewPlot(K::PgContourPlot, g, nx * ny);
      std::vector<double> levels;
      for (int i = 1; i <= g; ++i) {
        const int c = pref.contour_level_colours(i);
        K::IPgStyle(i, 4, 0, 1, c, c);
        // Each level is the upper edge of its band, so the last one equals z2: 0 to 100 in four
        // bands gives 25, 50, 75 and 100.
        levels.push_back(z1 + i * (z2 - z1) / g);
      }
      K::IPgContourLevels(levels);
      K::IPgConFill2(z, nx, ny);
      const VP::Text_Style& s = pref.y_scale;
      K::IGrColourN(s.colour);
      // The key borrows the y scale's font and colour, with its own factors for the two sizes. The
      // y scale sets its text again further down, so this change does not reach it.
      K::WGrTextFont(detail::pick(VP::Font_Codes, s.font), detail::pick(VP::Text_Style_Codes, s.style),
                     0.8 * static_cast<double>(VP::Milli_To_Real(s.size)),
                     1.6 * static_cast<double>(VP::Milli_To_Real(s.size)));
      K::IPgKey(Custom_Key_Labels(g));
    }
  }

  if (pref.title.position > 1) {
    detail::apply_text(pref.title);
    K::IPgTitle(pref.contour_title.trimmed(), std::string(1, detail::position_letter(pref.title.position)));
  }
  K::IGrLineWidth(1);
  if (pref.x_label.position > 1) {
    detail::apply_text(pref.x_label);
    K::IPgXLabel(W::State().X_Axis_Title.trimmed(), std::string(1, detail::position_letter(pref.x_label.position)));
  }
  if (pref.y_label.position > 1) {
    detail::apply_text(pref.y_label);
    // Any grid label without "Patt", a blank one included, is shown as "Temperature".
    const bool pattern = State().Grid_Y_Label.view().find("Patt") != std::string_view::npos;
    K::IPgYLabel(pattern ? "Pattern" : "Temperature",
                 VP::YLabel_Position_Codes[std::clamp(pref.y_label.position, 1, 10) - 1]);
  }
  detail::apply_text(pref.x_scale);
  K::IPgXNumberAngle(0.0);
  K::IPgXScale("TN");
  detail::apply_text(pref.y_scale);
  K::IPgYNumberAngle(0.0);
  K::IPgYScale("TN");

  // Leaves the whole window as area with window units, the same state the 2-D plot ends in.
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(U(1), U(2), U(3), U(4));
  K::IGrColourN(0);
  K::IGrLineWidth(2);
  K::IPgBorder();
  K::IGrLineWidth(1);
  detail::End_Plot_Picture(bitmap);
}

}  // namespace vanex_graphics
