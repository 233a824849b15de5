// The viewer's drawing in its main window: the graphics set-up, the logo and the scale of the plane and 3-D views.
#include "recivue_plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "recivue_param.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"

namespace RCVU_PLOT {

namespace P = RCVU_PARAM;
namespace K = vx::kit;

namespace {

// The kit's families standing for the fixed-pitch and the serif faces of the drawing.
constexpr int Fixed_Family = K::FontMono;
constexpr int Serif_Family = K::FontSerif;

void fill_window_black() {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(0);
  K::IGrAreaClear();
}

// The smallest and largest of rows 1..n of one column; an empty set gives (huge, -huge).
void extent(const vx::rt::Mat<float>& m, int n, int column, float& lo, float& hi) {
  lo = std::numeric_limits<float>::max();
  hi = -std::numeric_limits<float>::max();
  for (int i = 1; i <= n; ++i) {
    lo = std::min(lo, m(i, column));
    hi = std::max(hi, m(i, column));
  }
}

void symmetric(float& lo, float& hi) {
  if (std::fabs(hi) <= std::fabs(lo)) hi = -lo;
  else lo = -hi;
}

// The units in force, put back at the end of the object's life.
class Saved_Units {
 public:
  Saved_Units() {
    for (int i = 1; i <= 4; ++i) u_[static_cast<std::size_t>(i - 1)] = K::IGrInfoUnits(i);
  }
  ~Saved_Units() { K::IGrUnits(u_[0], u_[1], u_[2], u_[3]); }
  Saved_Units(const Saved_Units&) = delete;
  Saved_Units& operator=(const Saved_Units&) = delete;

 private:
  std::array<double, 4> u_{};
};

// The kit has no arrow: a line and a filled triangle whose length along the line is the head size.
void arrow(double x1, double y1, double x2, double y2, double head) {
  K::IGrJoin(x1, y1, x2, y2);
  const double dx = x2 - x1, dy = y2 - y1;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0.0)) return;
  const double ux = dx / len, uy = dy / len;
  const double bx = x2 - head * ux, by = y2 - head * uy;
  const double half = head / 2.0;
  K::IGrFillPattern(K::FillSolid);
  K::IGrTriangle(x2, y2, bx - half * uy, by + half * ux, bx + half * uy, by - half * ux);
}

std::string zone_label(const vx::rt::V3<int>& v) {
  return vx::rt::trim(vx::rt::fit(vx::rt::sformat("(3i4)", v(1), v(2), v(3)), 12));
}

}  // namespace

void INIT_DISPLAY() {
  fill_window_black();
  K::IGrPaletteRGB(0, 0, 0, 0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
}

void WRITE_LOGO_RECIVUE() {
  fill_window_black();
  K::IGrColour("Yellow");
  K::IGrCharJustify("C");
  K::WGrTextFont(Serif_Family, K::TextBold, 0.04, 0.06);
  K::WGrTextString(0.5, 0.65, "Recivue");
  K::WGrTextFont(Fixed_Family, K::TextBold, 0.015, 0.03);
  std::string line = P::Version;
  line.append("  ").append(std::string(P::Version_Date));
  K::WGrTextString(0.5, 0.35, line);
  K::WGrTextFont(Fixed_Family, 0, 0.015, 0.03);
}

void SET_SCALE_LIMITS() {
  K::IGrSelect(K::TargetWindow, 0);
  const float w = static_cast<float>(K::WInfoGrTarget(1));
  const float h = static_cast<float>(K::WInfoGrTarget(2));
  vx::rt::FVec<float, 2> xl = Plot_XLim;
  vx::rt::FVec<float, 2> yl = Plot_YLim;
  if (P::Mode_2D) {
    const int n = P::Ref_XY.allocated() ? std::min(P::Ref_Calc.NRef, P::Ref_XY.rows()) : 0;
    extent(P::Ref_XY, n, 1, xl(1), xl(2));
    extent(P::Ref_XY, n, 2, yl(1), yl(2));
  }
  if (P::Mode_3D) {
    if (P::ED_Loaded) {
      xl = {-1.0f / P::Dmin, 1.0f / P::Dmin};
      yl = xl;
    } else {
      const int n = P::Spot_XYZ.allocated() ? std::min(P::NSpots, P::Spot_XYZ.rows()) : 0;
      extent(P::Spot_XYZ, n, 1, xl(1), xl(2));
      extent(P::Spot_XYZ, n, 2, yl(1), yl(2));
      symmetric(xl(1), xl(2));
      symmetric(yl(1), yl(2));
    }
  }
  Plot_XLim = xl;
  Plot_YLim = yl;
  const float dx = xl(2) - xl(1);
  const float dy = yl(2) - yl(1);
  // A single node on a line leaves one range empty: the other decides. With no usable range, or no window,
  // the previous scale and units stay rather than units at positions that are not numbers.
  float scale = std::numeric_limits<float>::infinity();
  if (dx > 0.0f && std::isfinite(dx)) scale = std::min(scale, 0.9f * w / dx);
  if (dy > 0.0f && std::isfinite(dy)) scale = std::min(scale, 0.9f * h / dy);
  if (!std::isfinite(scale) || scale <= 0.0f || w < 2.0f || h < 2.0f) return;
  P::Scale = scale;
  const float mx = (w - dx * scale) / 2.0f;
  const float my = (h - dy * scale) / 2.0f;
  K::IGrUnits(xl(1) * scale - mx, yl(1) * scale - my, xl(2) * scale + mx, yl(2) * scale + my);
}

void PLOT_SYSTEM() {
  K::IGrSelect(K::TargetWindow, 0);
  const Saved_Units saved;
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrColour("white");
  K::IGrCharJustify("L");
  K::WGrTextFont(Fixed_Family, K::TextBold + K::TextItalic, 0.008, 0.02);
  const double ox = 0.02, oy = 0.02;
  const auto& gr = P::Cells(1).GR;
  std::string first, second;
  float c = 0.0f;
  const int mode = P::View_Mode;
  if (mode >= 1 && mode <= 3) {
    static const char* const labels[3][2] = {{"b*", "c*"}, {"c*", "a*"}, {"a*", "b*"}};
    static const int axes[3][2] = {{2, 3}, {3, 1}, {1, 2}};
    vx::rt::V3<float> e1{}, e2{};
    e1(axes[mode - 1][0]) = 1.0f;
    e2(axes[mode - 1][1]) = 1.0f;
    c = orvl_math_general::scalar_r(e1, e2, gr) /
        (orvl_math_general::norm_r(e1, gr) * orvl_math_general::norm_r(e2, gr));
    first = labels[mode - 1][0];
    second = labels[mode - 1][1];
  } else if (mode == 4) {
    const auto& e1 = P::Zone.First_Vector;
    const auto& e2 = P::Zone.Second_Vector;
    c = orvl_math_general::scalar_i(e1, e2, gr) /
        (orvl_math_general::norm_i(e1, gr) * orvl_math_general::norm_i(e2, gr));
    first = zone_label(e1);
    second = zone_label(e2);
  }
  if (mode >= 1 && mode <= 4 && std::isfinite(c)) {
    const float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
    arrow(ox, oy, ox + 0.06, oy, 0.015);
    K::WGrTextString(ox + 0.06 + 0.01, oy, first);
    const double tx = ox + 0.08 * static_cast<double>(c), ty = oy + 0.08 * static_cast<double>(s);
    arrow(ox, oy, tx, ty, 0.015);
    K::WGrTextString(tx + 0.01, ty, second);
  }
  K::WGrTextFont(Fixed_Family, 0, 0.013333, 0.033333);
}

void WRITE_INFO_INPLOT(std::string_view text, int length) {
  K::IGrSelect(K::TargetWindow, 0);
  const Saved_Units saved;
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrCharJustify("R");
  K::WGrTextFont(Fixed_Family, K::TextBold, 0.01, 0.03);
  K::IGrColour("Yellow");
  K::WGrTextString(0.95, 0.95, text.substr(0, static_cast<std::size_t>(std::max(0, length))));
  K::WGrTextFont(Fixed_Family, 0, 0.013333, 0.033333);
}

void DRAW_PLOT() {
  // The plane's elements are not drawn yet: the view is the cleared area in the units of its scale.
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(0);
  K::IGrAreaClear();
}

}  // namespace RCVU_PLOT
