// The viewer's drawing in its main window: the graphics set-up, the logo and the scale of the plane and 3-D views.
#include "recivue_plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "core/recivue_edits.hpp"
#include "core/recivue_param.hpp"
#include "recivue_view_access.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"

namespace RCVU_PLOT {

namespace {
// The extent of the current view in reciprocal units, kept from one scale computation to the next.
vx::rt::FVec<float, 2> Plot_XLim{0.0f, 1.0f};
vx::rt::FVec<float, 2> Plot_YLim{0.0f, 1.0f};
}  // namespace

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
  if (P::V().Mode_2D) {
    const int n = P::Ref_XY.allocated() ? std::min(P::Ref_Calc.NRef, P::Ref_XY.rows()) : 0;
    extent(P::Ref_XY, n, 1, xl(1), xl(2));
    extent(P::Ref_XY, n, 2, yl(1), yl(2));
    // The largest intensity circle (half the mark size about its node) stays inside the frame at every edge,
    // whether the intensities are shown now or later without a new scale.
    const float r = 0.5f * P::Mark_Size;
    if (n > 0 && r > 0.0f && std::isfinite(r)) {
      xl(1) -= r;
      xl(2) += r;
      yl(1) -= r;
      yl(2) += r;
    }
  }
  if (P::V().Mode_3D) {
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
  P::V().Scale = scale;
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
  const int mode = P::V().View_Mode;
  if (mode >= 1 && mode <= 3) {
    // In the order the view lists its plane (the first basis vector along x), so the horizontal arrow names the
    // axis drawn along x.
    static const char* const labels[3][2] = {{"b*", "c*"}, {"a*", "c*"}, {"a*", "b*"}};
    static const int axes[3][2] = {{2, 3}, {1, 3}, {1, 2}};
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

namespace {

constexpr int Blue = P::Packed_Colour(0, 0, 255);

int nint(float x) { return static_cast<int>(std::lround(x)); }

// A length in reciprocal units in the plot's units, computed in single precision as the state holds it.
double plot_units(float v) { return static_cast<double>(v * P::V().Scale); }

int node_count() { return P::Ref_XY.allocated() ? std::min(P::Ref_Calc.NRef, P::Ref_XY.rows()) : 0; }

// The node's indices with the shown layer's index in place of the zero layer's.
vx::rt::V3<int> layer_hkl(int i) {
  vx::rt::V3<int> h = P::Ref_Calc.Ref(i).H;
  if (P::V().View_Mode >= 1 && P::V().View_Mode <= 3) h(P::V().View_Mode) = P::Layer(P::V().View_Mode);
  return h;
}

// The indices an observed reflection and a node must share in the view: the two beside the fixed one along a*, b*
// or c* (the observed one must also lie in the shown layer), all three along a zone axis.
std::optional<std::array<int, 3>> match_key(const vx::rt::V3<int>& h, bool observed) {
  const int m = P::V().View_Mode;
  if (m >= 1 && m <= 3) {
    if (observed && h(m) != P::Layer(m)) return std::nullopt;
    std::array<int, 3> k{h(1), h(2), h(3)};
    k[static_cast<std::size_t>(m - 1)] = 0;
    return k;
  }
  if (m == 4) return std::array<int, 3>{h(1), h(2), h(3)};
  return std::nullopt;
}

std::string info_line;

}  // namespace

void PLOT_RECCELL_GRID(const vx::rt::V3<float>& u1, const vx::rt::V3<float>& u2, float d_min) {
  K::IGrSelect(K::TargetWindow, 0);
  const auto& gr = P::Cells(1).GR;
  const float l1 = orvl_math_general::norm_r(u1, gr);
  const float l2 = orvl_math_general::norm_r(u2, gr);
  if (!(l1 > 0.0f) || !(l2 > 0.0f) || !(d_min > 0.0f)) return;
  const int n1 = nint(1.0f / (d_min * l1)) + 1;
  const int n2 = nint(1.0f / (d_min * l2)) + 1;
  const float c = orvl_math_general::scalar_r(u1, u2, gr) / (l1 * l2);
  const float s = std::sqrt(1.0f - std::min(c * c, 1.0f));
  const double ux = l1, uy = 0.0, vx = static_cast<double>(l2 * c), vy = static_cast<double>(l2 * s);
  const double sc = static_cast<double>(P::V().Scale);
  K::IGrLineType(K::LineSolid);
  K::IGrLineWidth(1);
  for (int i = -n1; i <= n1; ++i) {
    for (int j = -n2; j <= n2; ++j) {
      const double px = i * ux + j * vx, py = i * uy + j * vy;
      K::IGrColourN(i == 0 && j == 0 ? Blue : P::V().Grid_Colour);
      if (i < n1) K::IGrJoin(px * sc, py * sc, (px + ux) * sc, (py + uy) * sc);
      if (j < n2) K::IGrJoin(px * sc, py * sc, (px + vx) * sc, (py + vy) * sc);
    }
  }
}

void PLOT_RECHKL_PLANE() {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrColourN(P::V().Node_Colour);
  K::IGrFillPattern(K::FillSolid);
  for (int i = 1; i <= node_count(); ++i) {
    if (ORVL_Reflection_Utilities::Reflection_Absent(layer_hkl(i), P::SpG)) continue;
    // A dot of a tenth of a pixel shows or not by where it falls between pixels: one pixel of radius always shows.
    K::IGrCircle(plot_units(P::Ref_XY(i, 1)), plot_units(P::Ref_XY(i, 2)), 1.0);
  }
  K::IGrFillPattern(K::FillOutline);
  K::IGrColourN(Blue);
  // The origin's plus sign, a few pixels wide (one unit is one pixel).
  K::IGrJoin(-4.0, 0.0, 4.0, 0.0);
  K::IGrJoin(0.0, -4.0, 0.0, 4.0);
}

void PLOT_RECHKLABS_PLANE() {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrColourN(P::V().Absence_Colour);
  for (int i = 1; i <= node_count(); ++i) {
    if (P::Ref_Calc.Ref(i).S < P::Dmin) continue;
    if (!ORVL_Reflection_Utilities::Reflection_Absent(layer_hkl(i), P::SpG)) continue;
    K::IGrCircle(plot_units(P::Ref_XY(i, 1)), plot_units(P::Ref_XY(i, 2)), plot_units(0.5f * 0.3f * P::Mark_Size));
  }
}

void PLOT_RESOLUTION_CIRCLES() {
  K::IGrSelect(K::TargetWindow, 0);
  const int n = node_count();
  if (n < 1) return;  // no node to take a radius from
  for (int c = 1; c <= std::min(P::V().NRes_Circles, P::Max_Res_Circles); ++c) {
    const float dc = P::V().Res_Circle(c).D;
    if (dc < P::Dmin) continue;
    K::IGrColourN(P::V().Res_Circle(c).Colour);
    float best = 10000.0f;
    int at = 0;
    for (int i = 1; i <= n; ++i) {
      const float delta = std::fabs(P::Ref_Calc.Ref(i).S - dc);
      if (delta <= 0.001f) {
        at = i;
        break;
      }
      if (delta < best) {
        best = delta;
        at = i;
      }
    }
    if (at == 0) continue;
    const float x = P::Ref_XY(at, 1), y = P::Ref_XY(at, 2), z = P::Ref_XY(at, 3);
    K::IGrCircle(0.0, 0.0, plot_units(std::sqrt(x * x + y * y + z * z)));
  }
}

void PLOT_INTENSITY_CIRCLES(int kind) {
  K::IGrSelect(K::TargetWindow, 0);
  const int nobs = P::Ref_Obs.NRef;
  if (nobs <= 0) return;
  const auto value = [kind](const ORVL_Reflection_Utilities::Reflection_Record& r) {
    return kind == 0 ? r.Fo : kind == 1 ? r.Fc : r.AA;
  };
  if (kind == 2) RCVU_PROC::Set_Difference_Intensities();
  float vmin = value(P::Ref_Obs.Ref(1)), vmax = vmin;
  for (int s = 2; s <= nobs; ++s) {
    vmin = std::min(vmin, value(P::Ref_Obs.Ref(s)));
    vmax = std::max(vmax, value(P::Ref_Obs.Ref(s)));
  }
  const float step = std::fabs(vmax - vmin) / 18.0f;
  K::IGrFillPattern(K::FillSolid);
  // The nodes by the indices that a match compares, each key's nodes in list order, so that every reflection is
  // drawn at its nodes in the order of a scan of the list without scanning it for each reflection.
  std::map<std::array<int, 3>, std::vector<int>> nodes;
  for (int i = 1; i <= node_count(); ++i)
    if (const auto key = match_key(P::Ref_Calc.Ref(i).H, false)) nodes[*key].push_back(i);
  for (int s = 1; s <= nobs; ++s) {
    const auto& r = P::Ref_Obs.Ref(s);
    const auto key = match_key(r.H, true);
    if (!key) continue;
    const auto found = nodes.find(*key);
    if (found == nodes.end()) continue;
    // All values equal: every circle in the lowest class.
    const int k = step > 0.0f ? std::clamp(nint((value(r) - vmin) / step), 1, 18) : 1;
    for (const int i : found->second) {
      K::IGrColourN(P::V().Int_Colour(k));
      K::IGrCircle(plot_units(P::Ref_XY(i, 1)), plot_units(P::Ref_XY(i, 2)), plot_units(0.5f * P::Mark_Size * static_cast<float>(k) / 18.0f));
    }
  }
  K::IGrFillPattern(K::FillOutline);
}

void DRAW_PLOT() {
  K::IGrSelect(K::TargetWindow, 0);
  K::IGrBackground(0);
  K::IGrAreaClear();
  // A view whose scale could not be set draws nothing at positions that are not numbers.
  if (std::isfinite(P::V().Scale) && P::V().Scale > 0.0f) {
    if (P::V().Plot_RecCell) {
      const vx::rt::V3<float> u1{P::V().Plane_Vec(1, 1), P::V().Plane_Vec(1, 2), P::V().Plane_Vec(1, 3)};
      const vx::rt::V3<float> u2{P::V().Plane_Vec(2, 1), P::V().Plane_Vec(2, 2), P::V().Plane_Vec(2, 3)};
      PLOT_RECCELL_GRID(u1, u2, P::Dmin);
    }
    PLOT_RECHKL_PLANE();
    if (P::V().Show_Obs) PLOT_INTENSITY_CIRCLES(P::V().Int_Kind);
    if (P::V().Show_Absences) PLOT_RECHKLABS_PLANE();
    if (P::V().Show_Res_Circles) PLOT_RESOLUTION_CIRCLES();
    PLOT_SYSTEM();
  }
  const int m = P::V().View_Mode;
  if (m >= 1 && m <= 3) {
    static const char* const keys[3] = {"H= ", "K= ", "L= "};
    info_line = std::string(keys[m - 1]).append(vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(i4)", P::Layer(m)))));
  } else if (m == 4) {
    const auto& z = P::Zone.Zone_Axis;
    info_line = std::string("View [uvw]= ")
                    .append(vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(3i4)", z(1), z(2), z(3)))));
  }
  WRITE_INFO_INPLOT(info_line, static_cast<int>(info_line.size()));
}

namespace {

// A point of reciprocal space drawn in the 3-D view: the translation, then the scale.
double proj_x(float x) { return static_cast<double>((P::V().Shift_X + x) * P::V().Scale); }
double proj_y(float y) { return static_cast<double>((P::V().Shift_Y + y) * P::V().Scale); }

vx::rt::V3<float> view_vector(int j, int c) {
  return {P::RecCell_View(1, j, c), P::RecCell_View(2, j, c), P::RecCell_View(3, j, c)};
}

// The frame of columns 2 to 4 of a cell table's cell 1, times Cart_To_HKL, summed from zero.
vx::rt::M3<float> frame_times_inverse(const vx::rt::Arr3<float>& cells) {
  vx::rt::M3<float> r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float sum = 0.0f;
      for (int k = 1; k <= 3; ++k) sum += cells(i, k + 1, 1) * P::Cart_To_HKL(k, j);
      r(i, j) = sum;
    }
  return r;
}

// Class 1 to 20 of a value; all values equal (no width) or a value that is not a number gives class 1.
int colour_class(float v, float vmin, float width) {
  const float q = (v - vmin) / width;
  if (std::isnan(q)) return 1;
  if (q < 1.0f) return 1;
  if (q > 20.0f) return 20;
  return std::clamp(static_cast<int>(std::lround(q)), 1, 20);
}

}  // namespace

void DRAW_PLOT_3D() {
  // A minimised window has no bitmap: there is nothing to draw into until it is shown again.
  if (P::V().Bitmap_3D <= 0) return;
  K::IGrSelect(K::TargetBitmap, P::V().Bitmap_3D);
  K::IGrBackground(0);
  K::IGrAreaClear();
  K::IGrColourN(P::Packed_Colour(255, 255, 255));
  K::IGrFillPattern(K::FillSolid, 3);
  const int n = P::Spot_XYZ.allocated() ? std::min(P::NSpots, P::Spot_XYZ.rows()) : 0;
  if (P::V().Show_Obs && n > 0) {
    float vmin = P::Spot_XYZ(1, 4), vmax = vmin;
    vx::rt::Vec<float> depth;
    depth.allocate(n);
    for (int i = 1; i <= n; ++i) {
      vmin = std::min(vmin, P::Spot_XYZ(i, 4));
      vmax = std::max(vmax, P::Spot_XYZ(i, 4));
      depth(i) = P::Spot_XYZ(i, 3);
    }
    const float width = std::fabs(vmax - vmin) / 20.0f;
    vx::rt::Vec<int> order;
    order.allocate(n);
    orvl_math_general::sort_r(depth, n, order);
    const int selected = P::Spot_Selected.allocated() ? P::Spot_Selected.size() : 0;
    const double radius = static_cast<double>(0.004f * P::V().Scale);
    for (int s = 1; s <= n; ++s) {
      const int p = order(s);
      if (p < 1 || p > n) continue;
      if (P::Spot_XYZ(p, 5) < P::Dmin) continue;
      if (p > selected || P::Spot_Selected(p) == 0) continue;
      K::IGrColourN(P::V().Int_Colour(colour_class(P::Spot_XYZ(p, 4), vmin, width)));
      K::IGrCircle(proj_x(P::Spot_XYZ(p, 1)), proj_y(P::Spot_XYZ(p, 2)), radius);
    }
  }
  K::IGrFillPattern(K::FillOutline);
  for (int c = 1; c <= std::min(P::NCells, 3); ++c) {
    if (c == 1) PLOT_SYSTEM_3D(1);
    if (P::V().Plot_Cell(c)) PLOT_RECCELL_3D(c);
  }
  K::IGrSelect(K::TargetWindow, 0);
  K::WBitmapPut(P::V().Bitmap_3D, K::BitmapTopLeft, 0);
}

void PLOT_SYSTEM_3D(int c) {
  if (c < 1 || c > 3) return;
  for (int j = 1; j <= 3; ++j) {
    K::IGrColourN(P::V().Axis_Colour(3 * (c - 1) + j));
    const auto v = view_vector(j + 1, c);
    K::IGrMoveTo(proj_x(0.0f), proj_y(0.0f));
    K::IGrLineTo(proj_x(v(1)), proj_y(v(2)));
  }
  GET_ROTCELL();
}

void PLOT_RECCELL_3D(int c) {
  if (c < 1 || c > 3) return;
  const auto a = view_vector(2, c), b = view_vector(3, c), cs = view_vector(4, c);
  const auto point = [&](int h, int k, int l) {
    const float fh = static_cast<float>(h), fk = static_cast<float>(k), fl = static_cast<float>(l);
    return vx::rt::FVec<float, 2>{fh * a(1) + fk * b(1) + fl * cs(1), fh * a(2) + fk * b(2) + fl * cs(2)};
  };
  const auto line = [](const vx::rt::FVec<float, 2>& p, const vx::rt::FVec<float, 2>& q) {
    K::IGrMoveTo(proj_x(p(1)), proj_y(p(2)));
    K::IGrLineTo(proj_x(q(1)), proj_y(q(2)));
  };
  const int h1 = P::Cell_Range(1, 1, c), h2 = P::Cell_Range(2, 1, c);
  const int k1 = P::Cell_Range(1, 2, c), k2 = P::Cell_Range(2, 2, c);
  const int l1 = P::Cell_Range(1, 3, c), l2 = P::Cell_Range(2, 3, c);
  K::IGrColourN(P::V().Axis_Colour(3 * (c - 1) + 1));
  for (int l = l1; l <= l2; ++l)
    for (int k = k1; k <= k2; ++k) line(point(h1, k, l), point(h2, k, l));
  K::IGrColourN(P::V().Axis_Colour(3 * (c - 1) + 2));
  for (int l = l1; l <= l2; ++l)
    for (int h = h1; h <= h2; ++h) line(point(h, k1, l), point(h, k2, l));
  K::IGrColourN(P::V().Axis_Colour(3 * (c - 1) + 3));
  for (int h = h1; h <= h2; ++h)
    for (int k = k1; k <= k2; ++k) line(point(h, k, l1), point(h, k, l2));
}

void GET_ROTMAT() { P::V().Rot_Mat = frame_times_inverse(P::RecCell_Vec); }

void GET_ROTCELL() { P::V().Cell_Rot = frame_times_inverse(P::RecCell_View); }

std::string Contour_Title(const vx::rt::V3<int>& h) {
  const auto index = [](int v) { return vx::rt::trim(vx::rt::adjustl(vx::rt::sformat("(i5)", v))); };
  std::string t = index(h(1));
  t.append("  ").append(index(h(2))).append("  ").append(index(h(3)));
  return std::string("HKL ").append(t.substr(0, 20));
}

Contour_Points Select_Contour_Points(const vx::rt::V3<int>& h) {
  Contour_Points pts;
  const int m = P::V().View_Mode;
  if (m < 1 || m > 3) return pts;
  // The in-plane indices of the view and the one fixed across it.
  static const int in_plane[3][2] = {{2, 3}, {1, 3}, {1, 2}};
  const int u = in_plane[m - 1][0], v = in_plane[m - 1][1];
  const float hu = static_cast<float>(h(u)), hv = static_cast<float>(h(v)), hw = static_cast<float>(h(m));
  // Only the records the point array holds: the count may be that of the angle file read last.
  const int n = P::Ref_Points.allocated() ? std::min(P::N_Ref_Points, P::Ref_Points.size()) : 0;
  for (int p = 1; p <= n; ++p) {
    const auto& r = P::Ref_Points(p);
    if (r.H(u) < hu - 0.5f || r.H(u) > hu + 0.5f || r.H(v) < hv - 0.5f || r.H(v) > hv + 0.5f) continue;
    if (r.H(m) < hw - 0.05f || r.H(m) > hw + 0.05f) continue;
    if (pts.x.size() == 1000) break;
    pts.x.push_back(r.H(u));
    pts.y.push_back(r.H(v));
    pts.z.push_back(r.Intensity);
  }
  return pts;
}

namespace {

constexpr int Red = P::Packed_Colour(255, 0, 0);
constexpr int Green = P::Packed_Colour(0, 255, 0);
constexpr int Yellow = P::Packed_Colour(255, 255, 0);
constexpr int Cyan = P::Packed_Colour(0, 255, 255);
constexpr int Magenta = P::Packed_Colour(255, 0, 255);
constexpr int White = P::Packed_Colour(255, 255, 255);

// The range of values; a single value is widened by half the step either way, so that the kit takes it.
void range_of(const std::vector<float>& v, double step, double& lo, double& hi) {
  lo = *std::min_element(v.begin(), v.end());
  hi = *std::max_element(v.begin(), v.end());
  if (!(hi > lo)) {
    lo -= step / 2.0;
    hi += step / 2.0;
  }
}

// The colour of band k of n from blue to green.
int band_colour(int k, int n) {
  const double f = n > 1 ? static_cast<double>(k - 1) / (n - 1) : 0.0;
  return P::Packed_Colour(0, static_cast<int>(std::lround(255.0 * f)),
                          static_cast<int>(std::lround(255.0 * (1.0 - f))));
}

std::vector<double> equal_levels(double lo, double hi, int n) {
  std::vector<double> levels;
  for (int k = 1; k <= n; ++k) levels.push_back(lo + (hi - lo) * k / (n + 1));
  return levels;
}

}  // namespace

Contour_Frame Contour_Frame_Of(const Contour_Points& pts) {
  Contour_Frame f;
  range_of(pts.x, 0.2, f.x1, f.x2);
  range_of(pts.y, 0.2, f.y1, f.y2);
  range_of(pts.z, 1.0, f.z1, f.z2);
  const auto span = [](const std::vector<float>& v) {
    return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
  };
  f.dx = std::max(0.2, static_cast<double>(span(pts.x) / 20.0f));
  f.dy = std::max(0.2, static_cast<double>(span(pts.y) / 20.0f));
  return f;
}

std::vector<double> Grid_Contour_Points(const Contour_Points& pts, const Contour_Frame& f) {
  K::IPgUnits(f.x1, f.y1, f.x2, f.y2);
  K::IPgUnitsZ(f.z1, f.z2);
  K::IPgGridWindow(f.dx, f.dy);
  K::IPgGridEmpty(-100000.0);
  const std::vector<double> x(pts.x.begin(), pts.x.end()), y(pts.y.begin(), pts.y.end()),
      z(pts.z.begin(), pts.z.end());
  std::vector<double> grid;
  K::IPgGridScattered(x, y, z, static_cast<int>(x.size()), grid, Contour_Grid, Contour_Grid);
  return grid;
}

void PLOT_CONTOUR(const vx::rt::V3<int>& h, int mode) {
  if (P::V().Contour_Handle < 0) {
    int handle = -1;
    K::WindowOpenChild(handle, "Contour", 400, 400);
    P::V().Contour_Handle = handle > 0 ? handle : -1;
  }
  if (P::V().Contour_Handle <= 0) return;
  K::WindowSelect(P::V().Contour_Handle);
  K::IGrSelect(K::TargetWindow, P::V().Contour_Handle);
  // The main view's units stay as they are for its next drawing.
  const Saved_Units saved;
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(0);
  K::IGrAreaClear();
  const std::string title = Contour_Title(h);
  K::WindowTitle(title);
  const Contour_Points pts = Select_Contour_Points(h);
  if (pts.x.empty()) {
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    K::IGrColourN(White);
    K::IGrCharJustify("C");
    K::WGrTextFont(Fixed_Family, 0, 0.02, 0.04);
    K::WGrTextString(0.5, 0.5, std::string("No measured points around ").append(title));
    return;
  }
  const Contour_Frame f = Contour_Frame_Of(pts);
  if (mode == 1) {
    K::IPgNewPlot(K::PgSurface3D, 7, Contour_Grid);
    const int colours[7] = {Red, Yellow, Green, Blue, Cyan, Magenta, White};
    for (int s = 1; s <= 7; ++s) K::IPgStyle(s, 4, 0, 0, colours[s - 1], colours[s - 1]);
  } else {
    K::IPgNewPlot(K::PgContourPlot, 10, Contour_Grid);
    // The bands run from blue at the lowest to green at the highest; their lines are white.
    for (int s = 1; s <= 10; ++s) K::IPgStyle(s, 0, 0, 0, White, band_colour(s, 10));
  }
  K::IPgArea(0.05, 0.05, 0.95, 0.95);
  const std::vector<double> grid = Grid_Contour_Points(pts, f);
  if (grid.size() != static_cast<std::size_t>(Contour_Grid * Contour_Grid)) return;
  const double z1 = f.z1, z2 = f.z2;
  if (mode == 1) {
    const float elev = std::clamp(P::V().Surf_Elev, 0.0f, 45.0f);
    float azim = P::V().Surf_Azim;
    if (std::fabs(azim) >= 360.0f) azim = 0.0f;
    if (azim < 0.0f) azim += 360.0f;
    K::IPgView3D(static_cast<double>(azim), static_cast<double>(elev));
    K::IPgContourLevels(equal_levels(z1, z2, 6));
    K::IPgSurf3DataCont(grid, Contour_Grid, Contour_Grid);
  } else {
    K::IPgContourLevels(equal_levels(z1, z2, 9));
    K::IPgConFill2(grid, Contour_Grid, Contour_Grid);
    K::IPgContourLines(grid, Contour_Grid, Contour_Grid);
  }
}

}  // namespace RCVU_PLOT
