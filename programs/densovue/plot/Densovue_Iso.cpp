// The surface is kept in one fixed store of points, Cartesian and centred, and is turned there in place: a redraw
// only projects it. Polygons are drawn in the order the surface routine wrote them, shaded by depth alone.
#include "Densovue_Iso.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "core/Densovue_Grid.hpp"
#include "core/Densovue_Network.hpp"
#include "Densovue_Plot_Commands.hpp"
#include "Densovue_Sections.hpp"
#include "Densovue_View_States.hpp"
#include "core/Densovue_State.hpp"
#include "density_maps/ORVL_Density_Maps.hpp"
#include "kit/kit.hpp"
#include "math/orvl_math_general.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Iso {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace G = Densovue_Grid;
namespace PW = Densovue_Plot_Window;
namespace MG = orvl_math_general;

namespace {

// The number of points of each group code 1 to 6 (any other code is one point drawn as nothing).
constexpr int Group_Size[7] = {1, 3, 4, 7, 10, 4, 7};

int valid_points(Densovue_Window::Session& session) {
  const DS::Display_State& d = session.display;
  const int stored = d.surface_points.allocated() ? d.surface_points.extent(2) : 0;
  return std::clamp(d.surface_point_count, 0, stored);
}

int atom_count(Densovue_Window::Session& session) {
  const DS::Display_State& d = session.display;
  if (!d.network_loaded || !d.network_cartesian.allocated()) return 0;
  return std::min({d.network_count, d.network_cartesian.extent(2), static_cast<int>(d.network_entries.size())});
}

void show_status(const std::string& text) {
  std::string t = text;
  t.resize(std::max<std::size_t>(t.size(), 14), ' ');
  K::WindowOutStatusBar(1, t);
}

// The mean of the points becomes the centre; an empty surface takes the cell's centre, since no point can say where
// the user looks.
void centre_on_points(Densovue_Window::Session& session, int n) {
  DS::Display_State& d = session.display;
  if (n < 1) {
    const G::Point c = G::fractional_to_cartesian(session, G::Point{0.5f, 0.5f, 0.5f});
    d.view_centre = {c(1), c(2), c(3)};
    return;
  }
  double sum[3] = {0.0, 0.0, 0.0};
  for (int e = 1; e <= n; ++e)
    for (int i = 0; i < 3; ++i) sum[i] += static_cast<double>(d.surface_points(i + 1, e));
  for (int i = 0; i < 3; ++i) d.view_centre[static_cast<std::size_t>(i)] = static_cast<float>(sum[i] / n);
}

void window_from_points(Densovue_Window::Session& session, int n, bool widen) {
  DS::Display_State& d = session.display;
  // No point: the window stays as the last surface left it, the unit window the first time.
  if (n < 1) {
    if (!d.iso_window_set) {
      d.oblique_origin = {-1.0f, -1.0f};
      d.oblique_end = {1.0f, 1.0f};
      d.iso_window_set = true;
    }
    return;
  }
  float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  float hi[2] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  for (int e = 1; e <= n; ++e)
    for (int i = 0; i < 2; ++i) {
      lo[i] = std::min(lo[i], d.surface_points(i + 1, e));
      hi[i] = std::max(hi[i], d.surface_points(i + 1, e));
    }
  for (std::size_t i = 0; i < 2; ++i) {
    const float margin = widen ? 0.2f * (hi[i] - lo[i]) : 0.0f;
    d.oblique_origin[i] = lo[i] - margin;
    d.oblique_end[i] = hi[i] + margin;
  }
  d.iso_window_set = true;
}

}  // namespace

void view_window(Densovue_Window::Session& session, double& x1, double& x2, double& y1, double& y2) {
  const DS::Display_State& d = session.display;
  if (!d.iso_window_set && !d.network_loaded) {
    x1 = y1 = -1.0;
    x2 = y2 = 1.0;
    return;
  }
  x1 = d.oblique_origin[0];
  x2 = d.oblique_end[0];
  y1 = d.oblique_origin[1];
  y2 = d.oblique_end[1];
  if (!(x2 > x1)) {
    const double m = 0.5 * (x1 + x2);
    x1 = m - 1.0;
    x2 = m + 1.0;
  }
  if (!(y2 > y1)) {
    const double m = 0.5 * (y1 + y2);
    y1 = m - 1.0;
    y2 = m + 1.0;
  }
}

namespace {

void draw_bonds(Densovue_Window::Session& session) {
  const DS::Display_State& d = session.display;
  const int n = atom_count(session);
  if (n < 1) return;
  vx::rt::Vec<float> z(n);
  vx::rt::Vec<int> order(n);
  for (int e = 1; e <= n; ++e) z(e) = d.network_cartesian(3, e);
  MG::sort_r(z, n, order);
  K::IGrColourIndex(DS::Foreground_Index);
  for (int k = 1; k <= n; ++k) {
    const int e = order(k);
    if (e < 1 || e > n) continue;
    const DS::Network_Entry& entry = d.network_entries[static_cast<std::size_t>(e - 1)];
    const int bonded = std::clamp(entry.neighbour_count, 0, static_cast<int>(entry.neighbours.size()));
    for (int b = 0; b < bonded; ++b) {
      const int j = entry.neighbours[static_cast<std::size_t>(b)];
      if (j < 1 || j > n || d.network_cartesian(3, j) < z(e)) continue;
      K::IGrMoveTo(d.network_cartesian(1, e), d.network_cartesian(2, e));
      K::IGrLineTo(d.network_cartesian(1, j), d.network_cartesian(2, j));
    }
  }
}

// The three axes of the view from a corner of the window, a tenth of its width long, so that the turn is seen even
// where the surface is empty.
void draw_axes(Densovue_Window::Session& session, double x1, double x2, double y1, double y2) {
  const DS::Display_State& d = session.display;
  const double length = 0.1 * (x2 - x1);
  const double ox = x1 + 0.12 * (x2 - x1), oy = y1 + 0.12 * (y2 - y1);
  K::IGrColourIndex(DS::Foreground_Index);
  for (const auto& axis : d.view_matrix) {
    K::IGrMoveTo(ox, oy);
    K::IGrLineTo(ox + length * static_cast<double>(axis[0]), oy + length * static_cast<double>(axis[1]));
  }
  // Each axis named just beyond its end, so that the cross says which way the view is turned.
  K::WGrTextFont(K::FontSans, K::TextBold, 0.011, 0.026);
  K::IGrCharJustify("C");
  constexpr const char* Names[3] = {"X", "Y", "Z"};
  const double lift = 0.013 * (y2 - y1);
  for (size_t k = 0; k < 3; ++k) {
    const auto& axis = d.view_matrix[k];
    double ax = static_cast<double>(axis[0]), ay = static_cast<double>(axis[1]);
    // An axis seen nearly end-on has its name beside the origin, below and to the left, off the other two.
    if (std::hypot(ax, ay) < 0.3) ax = ay = -0.35;
    K::WGrTextString(ox + 1.3 * length * ax, oy + 1.3 * length * ay - lift, Names[k]);
  }
  K::IGrCharJustify("L");
}

// One face of the surface: its 3 or 4 corners and its depth.
struct Figure {
  std::array<int, 4> corners{};
  int count = 0;
  float depth = 0.0f;
};

void draw_points(Densovue_Window::Session& session) {
  const DS::Display_State& d = session.display;
  const int n = valid_points(session);
  if (n < 1) return;
  const vx::rt::Mat<float>& p = d.surface_points;
  float zmin = std::numeric_limits<float>::max(), zmax = -std::numeric_limits<float>::max();
  for (int e = 1; e <= n; ++e) {
    zmin = std::min(zmin, p(3, e));
    zmax = std::max(zmax, p(3, e));
  }
  std::vector<Figure> figures;
  auto add = [&](int first, int count) {
    Figure f;
    f.count = count;
    for (int c = 0; c < count; ++c) {
      f.corners[static_cast<size_t>(c)] = first + c;
      f.depth += p(3, first + c) / static_cast<float>(count);
    }
    if (count == 4) {
      // The four corners of a cell's face come in no set order: taken round their centre, they bound the face
      // instead of crossing it as a bow tie, whose two empty halves showed as holes.
      float cx = 0.0f, cy = 0.0f;
      for (int c = 0; c < 4; ++c) {
        cx += p(1, first + c) / 4.0f;
        cy += p(2, first + c) / 4.0f;
      }
      std::sort(f.corners.begin(), f.corners.end(), [&](int u, int v) {
        return std::atan2(p(2, u) - cy, p(1, u) - cx) < std::atan2(p(2, v) - cy, p(1, v) - cx);
      });
    }
    figures.push_back(f);
  };
  int i = 1;
  while (i <= n) {
    const float w = p(4, i);
    const int code = std::isfinite(w) && std::fabs(w) < 100.0f ? static_cast<int>(std::lround(w)) : 0;
    if (code < 1 || code > 6) {
      ++i;
      continue;
    }
    const int size = Group_Size[code];
    // A group cut short by the count holds no whole polygon.
    if (i + size - 1 > n) break;
    switch (code) {
      case 1: add(i, 3); break;
      case 2: add(i, 4); break;
      case 3: add(i, 3); add(i + 3, 4); break;
      case 4: add(i, 3); add(i + 3, 3); add(i + 6, 4); break;
      // Half a hexagon is one face of four corners, a pentagon a triangle and a face of four: drawn as a triangle and
      // an edge, or two triangles and an edge, they left a triangle of each open, the black holes at a blob's corners.
      case 5: add(i, 4); break;
      case 6: add(i, 3); add(i + 3, 4); break;
      default: break;
    }
    i += size;
  }
  // The farthest first, so that what is nearer covers it. A face is the lighter the more it turns to the viewer and
  // the nearer it is: the turn gives the blob its shape, the depth tells the blobs behind from those in front.
  std::stable_sort(figures.begin(), figures.end(), [](const Figure& u, const Figure& v) { return u.depth < v.depth; });
  auto shade = [&](const Figure& f) {
    if (!(zmax > zmin)) return Flat_Colour;
    const int a = f.corners[0], b = f.corners[1], c = f.corners[2];
    const float ux = p(1, b) - p(1, a), uy = p(2, b) - p(2, a), uz = p(3, b) - p(3, a);
    const float vx = p(1, c) - p(1, a), vy = p(2, c) - p(2, a), vz = p(3, c) - p(3, a);
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float norm = std::sqrt(nx * nx + ny * ny + nz * nz);
    const float facing = norm > 0.0f && std::isfinite(norm) ? std::fabs(nz) / norm : 0.0f;
    const float near = std::clamp((f.depth - zmin) / (zmax - zmin), 0.0f, 1.0f);
    const float light = 0.6f * facing + 0.4f * near;
    const int steps = Farthest_Colour - Nearest_Colour;
    return std::clamp(Farthest_Colour - static_cast<int>(std::lround(light * static_cast<float>(steps))), Nearest_Colour,
                      Farthest_Colour);
  };
  std::vector<double> x(4), y(4);
  K::IGrFillPattern(K::FillSolid);
  for (const Figure& f : figures) {
    const int colour = shade(f);
    K::IGrColourIndex(colour);
    for (int c = 0; c < f.count; ++c) {
      x[static_cast<size_t>(c)] = p(1, f.corners[static_cast<size_t>(c)]);
      y[static_cast<size_t>(c)] = p(2, f.corners[static_cast<size_t>(c)]);
    }
    K::IGrPolygonSimple(x, y, f.count);
  }
}

void set_identity_axes(Densovue_Window::Session& session) { session.display.view_matrix = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}}; }

}  // namespace

void register_dialog() {
  K::WDialogRegister(Level_Dialog, [](K::Dialog_Spec& d) {
    d.caption = "IsoSurface Level";
    d.add(Level_Field, K::Field_Kind::Real, "Sigma Level:", "(f4.1)");
    d.add(K::IDOK, K::Field_Kind::PushButton, "OK");
    d.default_button = K::IDOK;
  });
}

void set_depth_palette() {
  // From a light amber nearest the viewer to a dark brown farthest away.
  constexpr int Light[3] = {255, 220, 150}, Dark[3] = {140, 60, 0};
  for (int k = 0; k <= Farthest_Colour - Nearest_Colour; ++k) {
    int c[3];
    for (int i = 0; i < 3; ++i) c[i] = Light[i] + (Dark[i] - Light[i]) * k / (Farthest_Colour - Nearest_Colour);
    K::IGrPaletteRGB(Nearest_Colour + k, c[0], c[1], c[2]);
  }
}

int compute_surface(Densovue_Window::Session& session, std::optional<vx::rt::FVec<float, 6>> limits) {
  DS::Display_State& d = session.display;
  const DS::Density_Map& map = session.map;
  d.iso_density = d.iso_level * map.rho_sigma + map.rho_mean;
  if (!d.surface_points.allocated() || d.surface_points.extent(1) != 4 || d.surface_points.extent(2) != Max_Points)
    d.surface_points.allocate(4, Max_Points);
  d.surface_point_count = 0;
  const auto& g = session.instructions.grid;
  const vx::rt::V3<int> grid{g[0], g[1], g[2]};
  const bool grid_ok = g[0] > 0 && g[1] > 0 && g[2] > 0 && map.rho.allocated() && map.rho.extent(1) >= g[0] &&
                       map.rho.extent(2) >= g[1] && map.rho.extent(3) >= g[2];
  ++session.picture.surfaces_computed;
  d.iso_cut = false;
  if (!grid_ok) return 0;
  vx::rt::Vec<float> levels(1);
  levels(1) = d.iso_density;
  vx::rt::Vec<int> counts(1);
  ORVL_Density_Maps::init_err_density_maps();
  ORVL_Density_Maps::Calculate_Iso_Surface(map.rho, grid, 1, levels, "TT", counts, d.surface_points, limits);
  // The store's limit is the only failure the routine has here: the surface drawn is what it kept, and the status
  // line says so, so that a part is not taken for the whole.
  d.iso_cut = ORVL_Density_Maps::Err_Density_Maps;
  ORVL_Density_Maps::init_err_density_maps();
  d.surface_point_count = std::clamp(counts(1), 0, Max_Points);
  for (int e = 1; e <= d.surface_point_count; ++e) {
    const G::Point c = G::fractional_to_cartesian(session, G::Point{d.surface_points(1, e), d.surface_points(2, e), d.surface_points(3, e)});
    for (int i = 1; i <= 3; ++i) d.surface_points(i, e) = c(i);
  }
  show_status(d.iso_cut ? std::string(Cut_Message) : std::string());
  return d.surface_point_count;
}

void run_pipeline(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  const int n = compute_surface(session);
  if (!d.network_loaded) centre_on_points(session, n);
  for (int e = 1; e <= n; ++e)
    for (int i = 1; i <= 3; ++i) d.surface_points(i, e) -= d.view_centre[static_cast<std::size_t>(i - 1)];
  if (!d.iso_ready && !d.network_loaded) window_from_points(session, n, true);
}

void centre_view_atoms(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  Densovue_Network::centre_network(session);
  d.view_centre = d.network_centroid;
}

void enter_iso_view(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  if (d.plot_kind == 4) return;
  d.plot_kind = 4;
  Densovue_View_States::show_view_commands(session);
  show_status(std::string());
  set_depth_palette();
  Densovue_Window::show_failure(Densovue_Network::read_network_file(session));
  if (d.network_loaded) d.view_centre = d.network_centroid;
  run_pipeline(session);
  set_identity_axes(session);
  draw_iso_surface(session);
}

void draw_iso_surface(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  K::IGrSelect(K::TargetBitmap, d.plot_bitmap);
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrBackground(K::IGrInfoPalette(DS::Background_Index));
  K::IGrAreaClear();
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  view_window(session, x1, x2, y1, y2);
  K::IGrUnits(x1, y1, x2, y2);
  K::IGrLineType(K::LineSolid);
  K::IGrLineWidth(1);
  draw_bonds(session);
  draw_points(session);
  draw_axes(session, x1, x2, y1, y2);
  K::IGrColourIndex(DS::Foreground_Index);
  K::IGrSelect(K::TargetWindow, 0);
  if (!session.picture.hardcopy_drawing) K::WBitmapPut(d.plot_bitmap, K::BitmapTopLeft, 0);
  ++session.picture.pictures_drawn;
}

void define_iso_level(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  register_dialog();
  K::WDialogLoad(Level_Dialog);
  K::WDialogPutReal(Level_Field, d.iso_level, "(f4.1)");
  K::WDialogShow(-1, -1, 0, K::DialogModal);
  K::WDialogSelect(Level_Dialog);
  if (K::WInfoDialog(K::ExitButtonCommon) != 1) {
    K::WDialogUnload(Level_Dialog);
    return;
  }
  float level = d.iso_level;
  K::WDialogGetReal(Level_Field, level);
  K::WDialogUnload(Level_Dialog);
  if (!std::isfinite(level) || std::fabs(level - d.iso_level) < 1.0e-4f) return;
  d.iso_level = level;
  if (d.network_loaded) centre_view_atoms(session);
  run_pipeline(session);
  G::rotate_view_points(session);
  draw_iso_surface(session);
}

void reset_iso_view(Densovue_Window::Session& session) {
  DS::Display_State& d = session.display;
  d.iso_ready = false;
  if (d.network_loaded) centre_view_atoms(session);
  run_pipeline(session);
  draw_iso_surface(session);
}

}  // namespace Densovue_Iso
