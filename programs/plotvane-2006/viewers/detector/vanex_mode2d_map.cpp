// The 2-D detector viewer's drawings: the graph records, the contour map of the image, the cross section and the
// omega scan.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/vanex_preferences.hpp"
#include "density_maps/ORVL_Density_Maps.hpp"
#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "viewers/detector/vanex_mode2d.hpp"
#include "viewers/detector/vanex_mode2d_internal.hpp"
#include "window/vanex_graphics.hpp"
#include "window/vanex_text_styles.hpp"

namespace vanex_mode2d {

namespace K = vx::kit;
namespace VP = vanex_preferences;
namespace G = vanex_graphics;

namespace {

double d(float v) { return static_cast<double>(v); }

// The kit refuses an empty range and keeps the units it had: such a range is drawn from 0 to 1.
void pg_units(double x1, double y1, double x2, double y2) {
  if (!(x1 < x2)) x1 = 0.0, x2 = 1.0;
  if (!(y1 < y2)) y1 = 0.0, y2 = 1.0;
  K::IPgUnits(x1, y1, x2, y2);
}

void window_units() {
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(d(G::State().Window_Units(1)), d(G::State().Window_Units(2)), d(G::State().Window_Units(3)),
              d(G::State().Window_Units(4)));
}

// The cell of an axis that holds v, and v's place in it (0 to 1); a value outside the axis takes its edge cell.
void cell_of(const vx::rt::Vec<float>& axis, int n, float v, int& j, float& u) {
  if (n < 2) {
    j = 1;
    u = 0.0f;
    return;
  }
  j = std::clamp(orvl_math_general::locate_r(axis, n, v), 1, n - 1);
  const float w = axis(j + 1) - axis(j);
  u = w != 0.0f ? std::clamp((v - axis(j)) / w, 0.0f, 1.0f) : 0.0f;
}

// A corner of a band's polygon in plot units, with the value there.
struct Corner {
  double x, y, z;
};
// A triangle cut by two levels has at most six corners.
struct Band_Polygon {
  Corner v[8];
  int n = 0;
};

// The part of a polygon where the value is at least the level (above) or at most it.
Band_Polygon clip_band(const Band_Polygon& in, double level, bool above) {
  Band_Polygon out;
  const auto keep = [&](const Corner& c) { return above ? c.z >= level : c.z <= level; };
  for (int k = 0; k < in.n; ++k) {
    const Corner &p = in.v[k], &q = in.v[(k + 1) % in.n];
    if (keep(p)) out.v[out.n++] = p;
    if (keep(p) != keep(q)) {
      const double t = (level - p.z) / (q.z - p.z);
      out.v[out.n++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), level};
    }
  }
  return out;
}

// The filled bands of the kit's filled contour: each cell cut into the triangles (i, j) (i + 1, j) (i + 1, j + 1)
// and (i, j) (i + 1, j + 1) (i, j + 1), the value linear over each, the band below level 1 and between levels k and
// k + 1 in the fill colours of sets 1 and k + 1. A run of cells along a row that lies wholly in one band is painted
// as one rectangle: a detector frame is mostly background, which the kit paints triangle by triangle, two for each
// of its pixels, and a frame of 640 x 256 would then take seconds to draw.
void fill_bands(const std::vector<double>& z, int nx, int ny, const std::vector<double>& levels,
                const std::vector<int>& colours) {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  K::IPgGetUnits(x1, y1, x2, y2);
  const auto X = [&](int i) { return x1 + i * (x2 - x1) / (nx - 1); };
  const auto Y = [&](int j) { return y1 + j * (y2 - y1) / (ny - 1); };
  const auto at = [&](int i, int j) { return z[static_cast<size_t>(i) + static_cast<size_t>(nx) * j]; };
  const auto colour = [&](size_t band) { return colours[std::min(band, colours.size() - 1)]; };
  // The bands a range of values reaches, as the kit finds them.
  const auto first_band = [&](double lo) {
    return static_cast<size_t>(std::lower_bound(levels.begin(), levels.end(), lo) - levels.begin());
  };
  const auto last_band = [&](double hi) {
    return static_cast<size_t>(std::upper_bound(levels.begin(), levels.end(), hi) - levels.begin());
  };
  std::vector<double> gx, gy;
  const auto paint = [&](const Band_Polygon& p, int c) {
    if (p.n < 3) return;
    gx.resize(static_cast<size_t>(p.n));
    gy.resize(static_cast<size_t>(p.n));
    for (int k = 0; k < p.n; ++k)
      K::IPgUnitsToGrUnits(p.v[k].x, p.v[k].y, gx[static_cast<size_t>(k)], gy[static_cast<size_t>(k)]);
    K::IGrColourN(c);
    K::IGrPolygonSimple(gx, gy, p.n);
  };
  const auto triangle = [&](const Corner& a, const Corner& b, const Corner& c) {
    Band_Polygon t;
    t.n = 3;
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    const double lo = std::min({a.z, b.z, c.z}), hi = std::max({a.z, b.z, c.z});
    for (size_t band = first_band(lo), last = last_band(hi); band <= last && band <= levels.size(); ++band) {
      Band_Polygon p = t;
      if (band > 0 && levels[band - 1] > lo) p = clip_band(p, levels[band - 1], true);
      if (band < levels.size() && p.n >= 3 && levels[band] < hi) p = clip_band(p, levels[band], false);
      paint(p, colour(band));
    }
  };
  constexpr size_t no_band = static_cast<size_t>(-1);
  K::IGrFillPattern(K::FillSolid);
  for (int j = 0; j + 1 < ny; ++j) {
    int start = 0;
    size_t run_band = no_band;
    const auto flush = [&](int end) {
      if (run_band == no_band) return;
      double ax = 0, ay = 0, bx = 0, by = 0;
      K::IPgUnitsToGrUnits(X(start), Y(j), ax, ay);
      K::IPgUnitsToGrUnits(X(end), Y(j + 1), bx, by);
      K::IGrColourN(colour(run_band));
      K::IGrRectangle(ax, ay, bx, by);
      run_band = no_band;
    };
    for (int i = 0; i + 1 < nx; ++i) {
      const Corner a{X(i), Y(j), at(i, j)}, b{X(i + 1), Y(j), at(i + 1, j)}, c{X(i + 1), Y(j + 1), at(i + 1, j + 1)},
          d{X(i), Y(j + 1), at(i, j + 1)};
      const size_t band = first_band(std::min({a.z, b.z, c.z, d.z}));
      if (band == last_band(std::max({a.z, b.z, c.z, d.z}))) {
        if (band == run_band) continue;
        flush(i);
        start = i;
        run_band = band;
        continue;
      }
      flush(i);
      triangle(a, b, c);
      triangle(a, c, d);
    }
    flush(nx - 1);
  }
}

bool has_scan_values(std::string_view instrument) {
  const vx::rt::Text<12> t(instrument);
  return vx::rt::same(t.view(), "T4") || vx::rt::same(t.view(), "F62") || vx::rt::same(t.view(), "T4new");
}

}  // namespace

void Reset_Graph_Settings(int n) {
  if (n >= 1 && n <= 3) Graph_Settings()(n) = Graph_Settings_Record{};
}

void Get_Graph_Settings(int n, float* ax1, float* ay1, float* ax2, float* ay2, float* ux1, float* uy1, float* ux2,
                        float* uy2, float* emin, float* emax, float* px1, float* py1, float* px2, float* py2,
                        float* xmin, float* ymin, float* xmax, float* ymax, float* zmin, float* zmax) {
  if (n < 1 || n > 3) return;
  const Graph_Settings_Record& r = Graph_Settings()(n);
  const std::pair<float*, float> out[20] = {
      {ax1, r.area_x1},    {ay1, r.area_y1},    {ax2, r.area_x2},    {ay2, r.area_y2},    {ux1, r.units_x1},
      {uy1, r.units_y1},   {ux2, r.units_x2},   {uy2, r.units_y2},   {emin, r.extra_min}, {emax, r.extra_max},
      {px1, r.plot_x1},    {py1, r.plot_y1},    {px2, r.plot_x2},    {py2, r.plot_y2},    {xmin, r.plot_xmin},
      {ymin, r.plot_ymin}, {xmax, r.plot_xmax}, {ymax, r.plot_ymax}, {zmin, r.zmin},      {zmax, r.zmax}};
  for (const auto& [p, v] : out)
    if (p) *p = v;
}

void Set_Graph_Settings(int n, std::optional<float> ax1, std::optional<float> ay1, std::optional<float> ax2,
                        std::optional<float> ay2, std::optional<float> ux1, std::optional<float> uy1,
                        std::optional<float> ux2, std::optional<float> uy2, std::optional<float> emin,
                        std::optional<float> emax, std::optional<float> px1, std::optional<float> py1,
                        std::optional<float> px2, std::optional<float> py2, std::optional<float> xmin,
                        std::optional<float> ymin, std::optional<float> xmax, std::optional<float> ymax,
                        std::optional<float> zmin, std::optional<float> zmax) {
  if (n < 1 || n > 3) return;
  Graph_Settings_Record& r = Graph_Settings()(n);
  const std::pair<float*, std::optional<float>> in[20] = {
      {&r.area_x1, ax1},    {&r.area_y1, ay1},    {&r.area_x2, ax2},    {&r.area_y2, ay2},    {&r.units_x1, ux1},
      {&r.units_y1, uy1},   {&r.units_x2, ux2},   {&r.units_y2, uy2},   {&r.extra_min, emin}, {&r.extra_max, emax},
      {&r.plot_x1, px1},    {&r.plot_y1, py1},    {&r.plot_x2, px2},    {&r.plot_y2, py2},    {&r.plot_xmin, xmin},
      {&r.plot_ymin, ymin}, {&r.plot_xmax, xmax}, {&r.plot_ymax, ymax}, {&r.zmin, zmin},      {&r.zmax, zmax}};
  for (const auto& [p, v] : in)
    if (v) *p = *v;
}

void Draw_Detector_Map(float x_min, float x_max, float y_min, float y_max) {
  Mode2D_State& s = Mode2D_Access::Values();
  const VP::Plot_Preferences& pref = VP::Preferences();
  s.Shown_Limits = {x_min, x_max, y_min, y_max};
  const int cols = s.Frame_Image.allocated() ? s.Frame_Image.extent(1) : 0;
  const int rows = s.Frame_Image.allocated() ? s.Frame_Image.extent(2) : 0;
  // 2. The window of the image, kept inside the image.
  int i1 = 1, i2 = cols, j1 = 1, j2 = rows;
  if (!s.Reciprocal_Mode) {
    // A zoom far outside the image still rounds to an index, which the clamps below bring back into it.
    const auto index = [](float v) { return vx::rt::nint(std::clamp(std::isfinite(v) ? v : 0.0f, -1.0e6f, 1.0e6f)); };
    i1 = index(x_min), i2 = index(x_max), j1 = index(y_min), j2 = index(y_max);
  } else {
    const int nx = std::min(cols, s.Pixel_X.size()), ny = std::min(rows, s.Pixel_Y.size());
    if (nx >= 1 && ny >= 1) {
      i1 = orvl_math_general::locate_r(s.Pixel_X, nx, x_min), i2 = orvl_math_general::locate_r(s.Pixel_X, nx, x_max);
      j1 = orvl_math_general::locate_r(s.Pixel_Y, ny, y_min), j2 = orvl_math_general::locate_r(s.Pixel_Y, ny, y_max);
    }
  }
  i1 = std::clamp(i1, 1, std::max(cols, 1)), i2 = std::clamp(i2, i1, std::max(cols, 1));
  j1 = std::clamp(j1, 1, std::max(rows, 1)), j2 = std::clamp(j2, j1, std::max(rows, 1));
  const int nx = cols >= 1 ? i2 - i1 + 1 : 0, ny = rows >= 1 ? j2 - j1 + 1 : 0;

  // 3. A new picture of the pane's size (no pane, no picture: the window opens it before anything is shown).
  if (s.Window_2D < 0) return;
  K::IGrSelect(K::TargetWindow, s.Window_2D);
  const int width = std::max(K::WInfoWindow(s.Window_2D, 1), 1), height = std::max(K::WInfoWindow(s.Window_2D, 2), 1);
  if (s.Map_Bitmap != 0) K::WBitmapDestroy(s.Map_Bitmap);
  K::WBitmapCreate(s.Map_Bitmap, width, height);
  K::IGrSelect(K::TargetBitmap, s.Map_Bitmap);
  window_units();
  const float W = G::State().Window_Units(3), H = G::State().Window_Units(4);
  Set_Graph_Settings(1, 0.0f, 0.0f, 1.0f, 1.0f, G::State().Window_Units(1), G::State().Window_Units(2), W, H);
  // 4. and 5. Equal side margins, the bottom one; the background and the plot area.
  const float px1 = G::State().Plot_Frame(2), py1 = G::State().Plot_Frame(2), px2 = 1.0f - G::State().Plot_Frame(2),
              py2 = G::State().Plot_Frame(4);
  K::IPgArea(d(px1), d(py1), d(px2), d(py2));
  K::IGrBackground(pref.contour_background);
  K::IGrAreaClear();
  K::IGrColourN(pref.contour_foreground);
  K::IGrFillPattern(K::FillSolid);
  K::IGrRectangle(d(px1 * W), d(py1 * H), d(px2 * W), d(py2 * H));
  // 6. and 7. Units, and the z range of the window's values.
  pg_units(d(x_min), d(y_min), d(x_max), d(y_max));
  std::vector<double> z(static_cast<size_t>(nx) * static_cast<size_t>(ny));
  double z1 = std::numeric_limits<double>::infinity(), z2 = -z1;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const float v = s.Frame_Image(i1 + i - 1, j1 + j - 1);
      const double w = std::isfinite(v) ? d(v) : 0.0;
      z[static_cast<size_t>(i - 1) + static_cast<size_t>(nx) * static_cast<size_t>(j - 1)] = w;
      z1 = std::min(z1, w);
      z2 = std::max(z2, w);
    }
  if (!(z1 < z2)) z1 = 0.0, z2 = 1.0;
  K::IPgUnitsZ(z1, z2);
  Set_Graph_Settings(1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt, std::nullopt, std::nullopt, std::nullopt, px1, py1, px2, py2, x_min, y_min, x_max,
                     y_max, static_cast<float>(z1), static_cast<float>(z2));

  // 8. The map by the preferences' style.
  const int style = pref.contour_type;
  if (nx >= 2 && ny >= 2 && style >= 1 && style <= 5) {
    if (style <= 2) {
      // Lines at levels inside the range; the coarser kind at every second of the finer one's places.
      K::IPgNewPlot(K::PgContourPlot, 10, nx * ny);
      K::IPgStyle(1, 0, 0, 1, pref.contour_min_z, pref.contour_min_z);
      K::IPgStyle(2, 0, 0, 1, pref.contour_max_z, pref.contour_max_z);
      std::vector<double> levels;
      const int steps = style == 1 ? 11 : 6;
      for (int i = 1; i < steps; ++i) levels.push_back(z1 + (z2 - z1) * i / steps);
      K::IPgContourLevels(levels);
      K::IPgContourLines(z, nx, ny);
    } else if (style <= 4) {
      K::IPgNewPlot(K::PgContourPlot, 2, nx * ny);
      K::IPgStyle(1, 4, 0, 1, pref.contour_min_z, pref.contour_min_z);
      K::IPgStyle(2, 4, 0, 1, pref.contour_max_z, pref.contour_max_z);
      K::IPgConGrad2(z, nx, ny);
    } else {
      VP::Set_Contour_Bands(std::clamp(pref.contour_levels, 3, 50),
                            std::clamp(pref.contour_granularity, 4, 20) / 4 * 4);
      const int n = pref.contour_granularity;
      K::IPgNewPlot(K::PgContourPlot, n, nx * ny);
      std::vector<double> levels;
      for (int i = 1; i <= n; ++i) {
        const int c = pref.contour_level_colours(i);
        K::IPgStyle(i, 4, 0, 1, c, c);
        levels.push_back(z1 + i * (z2 - z1) / n);
      }
      K::IPgContourLevels(levels);
      std::vector<int> colours;
      for (int i = 1; i <= n; ++i) colours.push_back(pref.contour_level_colours(i));
      fill_bands(z, nx, ny, levels, colours);
      const VP::Text_Style& t = pref.y_scale;
      K::IGrColourN(t.colour);
      K::WGrTextFont(vanex_text_styles::pick(VP::Font_Codes, t.font),
                     vanex_text_styles::pick(VP::Text_Style_Codes, t.style), 0.8 * d(VP::Milli_To_Real(t.size)),
                     0.8 * d(VP::Milli_To_Real_Double(t.size)));
      std::vector<std::string> labels;
      for (int i = 1; i <= n; ++i)
        labels.push_back(vx::rt::Text<8>(i == 1   ? std::string("1 Min")
                                         : i == n ? std::to_string(i) + " Max"
                                                  : std::to_string(i))
                             .trimmed());
      K::IPgKey(labels, "U");
    }
  }

  // 9. Title, axis titles and scales.
  if (pref.title.position > 1) {
    vanex_text_styles::apply_text(pref.title);
    K::IPgTitle(s.Map_Title.trimmed(), std::string(1, vanex_text_styles::position_letter(pref.title.position)));
  }
  const char* x_title = !s.Reciprocal_Mode     ? "X-Horizontal PIXEL"
                        : s.View_L || s.View_K ? " H-(r.l.u.)"
                                               : " K-(r.l.u.)";
  const char* y_title = !s.Reciprocal_Mode ? "Y-Vertical PIXEL" : s.View_H || s.View_K ? " L-(r.l.u.)" : " K-(r.l.u.)";
  if (pref.x_label.position > 1) {
    vanex_text_styles::apply_text(pref.x_label);
    K::IPgXLabel(x_title, std::string(1, vanex_text_styles::position_letter(pref.x_label.position)));
  }
  if (pref.y_label.position > 1) {
    vanex_text_styles::apply_text(pref.y_label);
    K::IPgYLabel(y_title, vanex_text_styles::pick(VP::YLabel_Position_Codes, pref.y_label.position));
  }
  vanex_text_styles::apply_text(pref.x_scale);
  K::IPgXScale("TN");
  vanex_text_styles::apply_text(pref.y_scale);
  K::IPgYScale("TN");

  // 10. The picture onto the pane.
  window_units();
  K::IGrColourN(0);
  K::IGrSelect(K::TargetWindow, s.Window_2D);
  K::WBitmapPut(s.Map_Bitmap, K::BitmapTopLeft);
  K::WInfoError();
}

void Extract_Scan_Curve() {
  Mode2D_State& s = Mode2D_Access::Values();
  if (s.Plot_Mode == 0) {
    // Every instrument's section: it reads only the image.
    const int cols = s.Frame_Image.allocated() ? s.Frame_Image.extent(1) : 0;
    const int rows = s.Frame_Image.allocated() ? s.Frame_Image.extent(2) : 0;
    const int nx = std::min(cols, s.Pixel_X.size()), ny = std::min(rows, s.Pixel_Y.size());
    if (nx < 1 || ny < 1) return;
    for (int i = 1; i <= 50; ++i) {
      int j = 1, k = 1;
      float u = 0.0f, v = 0.0f;
      cell_of(s.Pixel_X, nx, s.Section_Points(1, i), j, u);
      cell_of(s.Pixel_Y, ny, s.Section_Points(2, i), k, v);
      const int j2 = std::min(j + 1, nx), k2 = std::min(k + 1, ny);
      s.Section_Intensities(i) = ORVL_Density_Maps::Bilinear_Interpolation(
          u, v, s.Frame_Image(j, k), s.Frame_Image(j, k2), s.Frame_Image(j2, k), s.Frame_Image(j2, k2));
    }
    return;
  }
  if (s.Plot_Mode != 1) return;
  // The omega scan reads the frames' own totals, which only these instruments' runs hold.
  s.Scan_Count = 0;
  if (!has_scan_values(s.Instrument_Name.view())) return;
  if (s.Current_Index < 1 || s.Current_Index > std::min(s.Numor_Count, s.Run_List.size())) return;
  const ORVL_Instrument_Runs::SXtal_Numor& run = s.Run_List(s.Current_Index);
  const vx::rt::Mat<float>& fv = run.frame_values;
  const int frames = fv.allocated() && fv.extent(1) >= 3 ? std::min(run.nb_frames, fv.extent(2)) : 0;
  if (frames < 1) return;
  s.Scan_Intensities.allocate(frames);
  for (int f = 1; f <= frames; ++f) {
    const float v = fv(3, f);
    float w = v;
    if (s.Intensity_Scale == 1)
      w = v > 0.0f ? std::log(v) : 0.0f;
    else if (s.Intensity_Scale == 2)
      w = v > 0.0f ? std::sqrt(v) : 0.0f;
    s.Scan_Intensities(f) = w;
  }
  s.Scan_Count = frames;
}

void Draw_Scan_Curve() {
  Mode2D_State& s = Mode2D_Access::Values();
  K::IGrBackground(vanex_preferences::RGB(255, 255, 255));
  K::IGrAreaClear();
  if (s.Plot_Mode != 0 && s.Plot_Mode != 1) return;
  const bool section = s.Plot_Mode == 0;
  const int n = section ? 50 : s.Scan_Count;
  window_units();
  K::IPgArea(0.15, 0.15, 0.9, 0.9);
  if (n < 1) {
    // No values were computed for this run: the frame and the reason, and nothing read.
    pg_units(0.0, 0.0, 1.0, 1.0);
    K::IGrColourN(0);
    K::IPgBorder();
    K::WGrTextFont(101, 0, 0.0133, 0.04);
    K::IGrCharJustify("C");
    K::WGrTextString(0.5 * d(G::State().Window_Units(3)), 0.5 * d(G::State().Window_Units(4)), No_Scan_Values);
    return;
  }
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (int i = 1; i <= n; ++i) {
    const double v = d(section ? s.Section_Intensities(i) : s.Scan_Intensities(i));
    y[static_cast<size_t>(i - 1)] = v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  double x1 = 1.0, x2 = static_cast<double>(n), y1 = 0.0, y2 = 0.0;
  if (section) {
    x1 = std::numeric_limits<double>::infinity(), x2 = -x1;
    for (int i = 1; i <= 50; ++i)
      x1 = std::min(x1, d(s.Section_Points(1, i))), x2 = std::max(x2, d(s.Section_Points(1, i)));
    y1 = 0.9 * std::min(0.0, lo), y2 = 1.1 * std::max(0.0, hi);
  } else {
    y1 = 0.9 * lo, y2 = 1.1 * hi;
  }
  if (!(x1 < x2)) x1 = 0.0, x2 = 1.0;
  if (!(y1 < y2)) y1 = 0.0, y2 = 1.0;
  for (int i = 1; i <= n; ++i) x[static_cast<size_t>(i - 1)] = n > 1 ? x1 + (x2 - x1) * (i - 1) / (n - 1) : x1;
  const int record = section ? 3 : 2;
  Reset_Graph_Settings(record);
  Set_Graph_Settings(record, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.15f, 0.15f, 0.9f, 0.9f,
                     static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
  if (!section) s.Shown_Limits = {1.0f, static_cast<float>(n), static_cast<float>(y1), static_cast<float>(y2)};
  pg_units(x1, y1, x2, y2);
  K::IPgNewPlot(K::PgLinePlot, 1, n);
  K::IPgStyle(1, 0, 0, 1, vanex_preferences::RGB(131, 0, 0), vanex_preferences::RGB(131, 131, 0));
  K::IGrColourN(0);
  K::WGrTextFont(101, 0, 0.0133, 0.04);
  K::IPgTitle(section ? "Cross Section" : "Omega Scan", "C");
  K::IPgXLabel(section ? "Pixels" : "Frames", "C");
  K::IPgYLabel("Intensity", "CV");
  K::IPgXScale("NT");
  K::IPgYScale("NT");
  K::IPgXYPairs(x, y);
  K::IPgBorder();
}

}  // namespace vanex_mode2d
