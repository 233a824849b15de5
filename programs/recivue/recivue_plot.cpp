// The viewer's drawing in its main window: the graphics set-up, the logo and the scale of the plane and 3-D views.
#include "recivue_plot.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "kit/kit.hpp"
#include "recivue_param.hpp"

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

void DRAW_PLOT() {
  // The plane's elements are not drawn yet: the view is the cleared area in the units of its scale.
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(0);
  K::IGrAreaClear();
}

}  // namespace RCVU_PLOT
