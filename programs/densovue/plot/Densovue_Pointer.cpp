// The read-out converts the pointer with the units of the last drawing, so that what it shows is the point of the
// picture on the screen, whatever the window's size.
#include "Densovue_Pointer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/Densovue_Grid.hpp"
#include "Densovue_Iso.hpp"
#include "Densovue_Sections.hpp"
#include "Densovue_Status_Line.hpp"
#include "core/Densovue_State.hpp"
#include "kit/kit.hpp"
#include "Densovue_Window_Session.hpp"

namespace Densovue_Pointer {

namespace K = vx::kit;
namespace DS = Densovue_State;
namespace G = Densovue_Grid;

namespace {





void zoom_iso_view(Densovue_Window::Session& session, float factor) {
  DS::Display_State& d = session.display;
  if (d.network_loaded && d.network_cartesian.allocated()) {
    const int n = std::min(d.network_count, d.network_cartesian.extent(2));
    for (int e = 1; e <= n; ++e)
      for (int i = 1; i <= 3; ++i) d.network_cartesian(i, e) *= factor;
  }
  if (d.surface_points.allocated()) {
    const int n = std::clamp(d.surface_point_count, 0, d.surface_points.extent(2));
    for (int e = 1; e <= n; ++e)
      for (int i = 1; i <= 3; ++i) d.surface_points(i, e) *= factor;
  }
}

// A position of the window (0..1 from the bottom left) in the units of the iso-surface drawing, where its drags are
// measured.
void iso_units(Densovue_Window::Session& session, float x, float y, float& wx, float& wy) {
  double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
  Densovue_Iso::view_window(session, x1, x2, y1, y2);
  wx = static_cast<float>(x1 + static_cast<double>(x) * (x2 - x1));
  wy = static_cast<float>(y1 + static_cast<double>(y) * (y2 - y1));
}

// The angle of a drag over a window extent; a window without extent gives no turn rather than an infinite one.
float drag_angle(float delta, float low, float high) {
  const float width = high - low;
  return width > 0.0f && std::isfinite(width) ? 45.0f * delta / width : 0.0f;
}

}  // namespace

// Applied alike to the atoms, the surface points and the axes, so that the picture turns as one body. The cosine
// and sine are taken once for the whole store, which a drag turns at every message.
void turn_iso_view(Densovue_Window::Session& session, int axis, float angle) {
  DS::Display_State& d = session.display;
  constexpr float Deg = 0.017453292519943295f;
  const float c = std::cos(angle * Deg);
  // About x and z the turn takes (y, z) and (x, y) as (u, w) with u' = c u + s w, w' = -s u + c w; about y it takes
  // (x, z) with the sine's sign changed.
  const float s = axis == 2 ? -std::sin(angle * Deg) : std::sin(angle * Deg);
  const std::size_t u = axis == 1 ? 1 : 0, w = axis == 3 ? 1 : 2;
  auto turn = [c, s, u, w](float* p) {
    const float a = p[u], b = p[w];
    p[u] = c * a + s * b;
    p[w] = -s * a + c * b;
  };
  if (d.network_loaded && d.network_cartesian.allocated() && d.network_cartesian.extent(1) >= 3) {
    const int n = std::min(d.network_count, d.network_cartesian.extent(2));
    for (int e = 1; e <= n; ++e) turn(&d.network_cartesian(1, e));
  }
  if (d.surface_points.allocated() && d.surface_points.extent(1) == 4) {
    const int n = std::clamp(d.surface_point_count, 0, d.surface_points.extent(2));
    if (n > 0) {
      float* p = &d.surface_points(1, 1);
      for (int e = 0; e < n; ++e) turn(p + 4 * static_cast<std::size_t>(e));
    }
  }
  for (auto& v : d.view_matrix) turn(v.data());
}

void pointer_pressed(Densovue_Window::Session& session, float x, float y, int button) {
  DS::Display_State& d = session.display;
  d.mouse_x = x;
  d.mouse_y = y;
  if (d.plot_kind == 4) iso_units(session, x, y, d.mouse_x, d.mouse_y);
  d.mouse_button = button;
}

void pointer_released(Densovue_Window::Session& session) { session.display.mouse_button = 0; }

bool read_out_text(Densovue_Window::Session& session, float h, float v, std::string& text) {
  const DS::Display_State& d = session.display;
  G::Point shown{};
  float density = 0.0f;
  if (d.plane_mode) {
    const float u0 = std::fmin(d.plane_u_range[0], d.plane_u_range[1]), u1 = std::fmax(d.plane_u_range[0], d.plane_u_range[1]);
    const float v0 = std::fmin(d.plane_v_range[0], d.plane_v_range[1]), v1 = std::fmax(d.plane_v_range[0], d.plane_v_range[1]);
    if (!(h >= u0 && h <= u1 && v >= v0 && v <= v1)) return false;
    density = G::section_value_at(session, h, v);
    shown = G::cartesian_to_fractional(session, G::plane_to_cartesian(session, G::Point{h, v, d.plane_depth}));
  } else {
    const int axis = d.section_axis >= 1 && d.section_axis <= 3 ? d.section_axis : 1;
    const Section_Axes ax = section_axes(axis);
    const int layer = d.section_layer[static_cast<std::size_t>(ax.layer)];
    float across = h, up = v;
    if (d.oblique_axes[static_cast<std::size_t>(axis - 1)]) {
      // The pointer is Cartesian in an oblique section: the layer's Cartesian coordinate along the layer axis
      // completes the point, which is then taken back to fractions.
      const float w = static_cast<float>(layer - 1) * d.section_step[2] + d.section_origin[2];
      G::Point f{};
      f(ax.layer + 1) = w;
      const G::Point c = G::fractional_to_cartesian(session, f);
      G::Point q{};
      q(ax.h + 1) = h;
      q(ax.v + 1) = v;
      q(ax.layer + 1) = c(ax.layer + 1);
      const G::Point x = G::cartesian_to_fractional(session, q);
      across = x(ax.h + 1);
      up = x(ax.v + 1);
    }
    if (!(across >= d.section_origin[0] && across <= d.section_end[0] && up >= d.section_origin[1] &&
          up <= d.section_end[1]))
      return false;
    density = G::section_value_at(session, h, v);
    const std::size_t l = static_cast<std::size_t>(ax.layer);
    shown(ax.h + 1) = across;
    shown(ax.v + 1) = up;
    shown(ax.layer + 1) = static_cast<float>(layer - 1) * session.map.grid_step[l] + std::fmin(session.map.map_limits[l][0], session.map.map_limits[l][1]);
  }
  text = std::string("X:").append(fixed_field(shown(1), 7, 3)).append("   Y:").append(fixed_field(shown(2), 7, 3));
  text.append("   Z:").append(fixed_field(shown(3), 7, 3)).append("   Density:").append(fixed_field(density, 9, 3));
  return true;
}

void pointer_moved(Densovue_Window::Session& session, float x, float y) {
  DS::Display_State& d = session.display;
  const int view = d.plot_kind;
  if (view == 1 || view == 2) {
    double h = 0.0, v = 0.0;
    K::IPgUnitsFromGrUnits(x, y, h, v);
    std::string text;
    if (read_out_text(session, static_cast<float>(h), static_cast<float>(v), text)) show_in_status(text, 80);
    else write_status_text(session);
    return;
  }
  if (view != 3 && view != 4) return;
  if (view == 4) {
    float wx = 0.0f, wy = 0.0f;
    iso_units(session, x, y, wx, wy);
    iso_moved(session, wx, wy);
    return;
  }
  const float dx = x - d.mouse_x, dy = y - d.mouse_y;
  d.mouse_x = x;
  d.mouse_y = y;
  if (d.mouse_button != 1) return;
  d.view_angle_1 = std::fmod(d.view_angle_1 + (dx > 0.0f ? 1.0f : -1.0f), 360.0f);
  d.view_angle_2 = dy > 0.0f ? std::fmin(d.view_angle_2 + 0.75f, 45.0f) : std::fmax(d.view_angle_2 - 0.75f, 0.0f);
  Densovue_Sections::draw_density_section(session);
}

void iso_moved(Densovue_Window::Session& session, float x, float y) {
  DS::Display_State& d = session.display;
  const float dx = x - d.mouse_x, dy = y - d.mouse_y;
  d.mouse_x = x;
  d.mouse_y = y;
  const float a = drag_angle(dx, d.oblique_origin[0], d.oblique_end[0]);
  const float b = drag_angle(dy, d.oblique_origin[1], d.oblique_end[1]);
  if (d.mouse_button == 1) {
    if (dx != 0.0f && a != 0.0f) turn_iso_view(session, 2, a);
    if (dy != 0.0f && b != 0.0f) turn_iso_view(session, 1, -b);
  } else if (d.mouse_button == 3) {
    if (dx != 0.0f && a != 0.0f) turn_iso_view(session, 3, -a);
    if (dy != 0.0f) zoom_iso_view(session, dy > 0.0f ? 1.05f : 0.95f);
  } else {
    return;
  }
  Densovue_Iso::draw_iso_surface(session);
}


}  // namespace Densovue_Pointer
