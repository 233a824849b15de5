// The helpers keep no state: they read the loaded map, the cell of the instructions and the display's fields, and
// write only into the display's section grid, never outside it.
#include "core/Densovue_Grid.hpp"

#include <cmath>

#include "core/Densovue_State.hpp"

namespace Densovue_Grid {

namespace DS = Densovue_State;

namespace {

// One tolerance serves for vector components, node distances, fractions and steps alike, so
// changing it moves the snapping to nodes as well as the zeroing.
constexpr float Eps = 1.0e-4f;
constexpr float Deg = 0.017453292519943295f;

float zeroed(float v) { return std::fabs(v) <= Eps ? 0.0f : v; }

Point times(const vx::rt::M3<float>& m, const Point& p) {
  Point r{};
  for (int i = 1; i <= 3; ++i) r(i) = zeroed(m(i, 1) * p(1) + m(i, 2) * p(2) + m(i, 3) * p(3));
  return r;
}

// x + 10 - floor(x + 10): into [0, 1) for any coordinate of a drawn section.
float reduced(float x) {
  // For x = -0.25 the sum is 9.75 and the result 0.75. A result of 1 would be the next cell's
  // first node, so it becomes 0.
  const float s = x + 10.0f;
  const float r = s - std::floor(s);
  return r >= 1.0f ? 0.0f : r;
}

// The section grid grown (cleared) when it is smaller than a fill needs, so that no node is written outside it.
void ensure_section_grid(Densovue_State::Session& session, int nu, int nv) {
  vx::rt::Mat<float>& g = session.display.section_grid;
  // A grid that is large enough keeps its size and its values, which lets successive layers add
  // up. One that must grow starts again from 0 and loses the layers added before.
  if (!g.allocated() || g.extent(1) < nu || g.extent(2) < nv) g.allocate(nu, nv, 0.0f);
}

// Here s runs along the first index and r along the second. With corners 0, 1, 2, 3 in argument
// order and s = r = 0.5 the value is 1.5.
float bilinear(float f00, float f10, float f01, float f11, float s, float r) {
  return f00 + s * (f10 - f00) + r * (f01 - f00) + s * r * (f11 - f10 - f01 + f00);
}

// The node interval of u on an axis of n nodes from origin in steps of step: the first whose start lies within 1e-4
// of u or below it with u inside; a zero step or a point outside takes the nearest end.
void interval(float u, float origin, float step, int n, int& i, float& s) {
  // These starting values are also the answer for a zero step, for a single node and for a point
  // before the origin: the first node, unmixed.
  i = 1;
  s = 0.0f;
  if (n < 2 || step == 0.0f) return;
  for (int k = 1; k <= n - 1; ++k) {
    const float lo = origin + static_cast<float>(k - 1) * step;
    // With origin 0, step 0.1 and u = 0.25 the third interval matches, giving i = 3 and s = 0.5.
    // The tolerance lets a point a rounding before the first node still belong to it, with s
    // slightly negative.
    if (std::fabs(u - lo) <= Eps || (lo <= u && u <= lo + step)) {
      i = k;
      s = (u - lo) / step;
      return;
    }
  }
  const float last = origin + static_cast<float>(n - 1) * step;
  if ((step > 0.0f && u > last) || (step < 0.0f && u < last)) {
    // The last interval with s = 1 gives the last node's value while i + 1 stays on the axis.
    i = n - 1;
    s = 1.0f;
  }
}

}  // namespace

Axis_Place locate_on_axis(float t, int n) {
  Axis_Place a;
  if (n < 1) return a;
  // Written as a negated test so that NaN enters the branch too; it becomes 0, as infinity does.
  // Finite values are folded: 1.25 gives 0.25 and -0.25 gives 0.75.
  if (!(t >= 0.0f && t <= 1.0f)) t = std::isfinite(t) ? t - std::floor(t) : 0.0f;
  const float fn = static_cast<float>(n);
  int k = 1;
  if (std::fabs(t) > Eps) {
    int g = static_cast<int>(std::floor(t * fn));
    // For t = 1 the floor is n, one past the last zero-based node, so it is held to n - 1.
    g = g < 0 ? 0 : (g > n - 1 ? n - 1 : g);
    k = 0;
    // Rounding down misses a node lying just above t, so the next one is tested as well. With n =
    // 10 and t = 0.29995, g is 2 but node 4 (at 0.3) is chosen, and the fraction comes out as
    // about -0.0005.
    for (int c = g; c <= g + 1 && c <= n - 1; ++c)
      if (std::fabs(static_cast<float>(c) / fn - t) <= Eps) {
        k = c + 1;
        break;
      }
    if (k == 0) {
      // Away from the nodes the interval is the floor's, moved by one where the rounding of t * fn
      // disagrees with the rounded quotients k / fn.
      k = g + 1;
      if (k > 1 && !(static_cast<float>(k - 1) / fn < t)) --k;
      if (k < n && !(t <= static_cast<float>(k) / fn)) ++k;
    }
  }
  a.lower = k;
  // Closing the axis on itself: for n = 10, t = 0.95 lies halfway between node 10 and node 1, and
  // t = 1 gives node 10 with fraction 1, which is node 1's value.
  a.upper = k == n ? 1 : k + 1;
  a.fraction = (t - static_cast<float>(k - 1) / fn) * fn;
  return a;
}

// The eight surrounding nodes are mixed along x, then y, then z. The grid must have nodes, because
// locate_on_axis answers node 1 even for an empty axis; add_plane_section checks this before
// calling.
float periodic_value(const vx::rt::Arr3<float>& rho, float x, float y, float z, bool snap) {
  const Axis_Place a = locate_on_axis(x, rho.extent(1));
  const Axis_Place b = locate_on_axis(y, rho.extent(2));
  const Axis_Place c = locate_on_axis(z, rho.extent(3));
  const float fx = snap ? zeroed(a.fraction) : a.fraction;
  const float fy = snap ? zeroed(b.fraction) : b.fraction;
  const float fz = snap ? zeroed(c.fraction) : c.fraction;
  const float c00 = rho(a.lower, b.lower, c.lower) + fx * (rho(a.upper, b.lower, c.lower) - rho(a.lower, b.lower, c.lower));
  const float c10 = rho(a.lower, b.upper, c.lower) + fx * (rho(a.upper, b.upper, c.lower) - rho(a.lower, b.upper, c.lower));
  const float c01 = rho(a.lower, b.lower, c.upper) + fx * (rho(a.upper, b.lower, c.upper) - rho(a.lower, b.lower, c.upper));
  const float c11 = rho(a.lower, b.upper, c.upper) + fx * (rho(a.upper, b.upper, c.upper) - rho(a.lower, b.upper, c.upper));
  const float d0 = c00 + fy * (c10 - c00);
  const float d1 = c01 + fy * (c11 - c01);
  return d0 + fz * (d1 - d0);
}

Point fractional_to_cartesian(Densovue_State::Session& session, const Point& p) { return times(session.instructions.cell.Cr_Orth_cel, p); }
Point cartesian_to_fractional(Densovue_State::Session& session, const Point& p) { return times(session.instructions.cell.Orth_Cr_cel, p); }

// The tilt acts first, about the second axis, and then the turn about z. With a tilt of 90 and a
// turn of 0 the plane's normal (0, 0, 1) becomes (1, 0, 0); a turn of 90 takes it on to (0, 1, 0).
Point plane_to_cartesian(Densovue_State::Session& session, const Point& p) {
  const float t = session.display.plane_tilt * Deg, v = session.display.plane_turn * Deg;
  const float l = std::cos(t) * p(1) + std::sin(t) * p(3);
  const float z = -std::sin(t) * p(1) + std::cos(t) * p(3);
  return Point{std::cos(v) * l - std::sin(v) * p(2), std::sin(v) * l + std::cos(v) * p(2), z};
}

// The exact reverse of plane_to_cartesian, so the turn is undone before the tilt. It equals
// rotate_about_z by plane_turn followed by rotate_about_y by plane_tilt; a change of sign in one
// function needs the same in the other.
Point cartesian_to_plane(Densovue_State::Session& session, const Point& p) {
  const float t = session.display.plane_tilt * Deg, v = session.display.plane_turn * Deg;
  const float l = std::cos(v) * p(1) + std::sin(v) * p(2);
  const float h = -std::sin(v) * p(1) + std::cos(v) * p(2);
  return Point{std::cos(t) * l - std::sin(t) * p(3), h, std::sin(t) * l + std::cos(t) * p(3)};
}

// In all three rotations a positive angle turns the axes, not the vector, so the vector moves
// against the right-hand sense: here 90 degrees takes (0, 1, 0) to (0, 0, -1).
Point rotate_about_x(const Point& p, float angle) {
  const float c = std::cos(angle * Deg), s = std::sin(angle * Deg);
  return Point{p(1), c * p(2) + s * p(3), -s * p(2) + c * p(3)};
}
// At 90 degrees (0, 0, 1) goes to (-1, 0, 0).
Point rotate_about_y(const Point& p, float angle) {
  const float c = std::cos(angle * Deg), s = std::sin(angle * Deg);
  return Point{c * p(1) - s * p(3), p(2), s * p(1) + c * p(3)};
}
// At 90 degrees (1, 0, 0) goes to (0, -1, 0).
Point rotate_about_z(const Point& p, float angle) {
  const float c = std::cos(angle * Deg), s = std::sin(angle * Deg);
  return Point{c * p(1) + s * p(2), -s * p(1) + c * p(2), p(3)};
}

float section_value_at(Densovue_State::Session& session, float u, float v) {
  const DS::Display_State& d = session.display;
  const vx::rt::Mat<float>& g = d.section_grid;
  if (!g.allocated() || g.extent(1) < 1 || g.extent(2) < 1) return 0.0f;
  const auto& n = session.instructions.grid;
  int nu = 0, nv = 0;
  float ou = 0.0f, ov = 0.0f, su = 0.0f, sv = 0.0f;
  if (d.plane_mode) {
    // The node count and the 49 intervals must match those add_plane_section fills with, or the
    // value read belongs to another point.
    nu = nv = 50;
    ou = d.plane_u_range[0];
    ov = d.plane_v_range[0];
    su = std::fabs(d.plane_u_range[1] - d.plane_u_range[0]) / 49.0f;
    sv = std::fabs(d.plane_v_range[1] - d.plane_v_range[0]) / 49.0f;
  } else {
    const int axis = d.section_axis;
    // One node more than the grid count along each axis, for the node that closes the cell. The
    // pairs run a-b, b-c and c-a.
    if (axis == 1) nu = n[0] + 1, nv = n[1] + 1;
    else if (axis == 2) nu = n[1] + 1, nv = n[2] + 1;
    else nu = n[2] + 1, nv = n[0] + 1;
    // oblique_axes is held for the sections perpendicular to c, a and b: section_axis 1, 2 and 3.
    const int flag = axis >= 1 && axis <= 3 ? axis - 1 : 0;
    // Oblique sections are stored twice as fine, as add_oblique_section_layer makes them: 20 grid
    // steps give 21 nodes, and those give 41. Their origin and step are Cartesian, so u and v must
    // be too.
    if (d.oblique_axes[static_cast<size_t>(flag)]) {
      nu = 2 * nu - 1;
      nv = 2 * nv - 1;
      ou = d.oblique_origin[0], ov = d.oblique_origin[1];
      su = d.oblique_step[0], sv = d.oblique_step[1];
    } else {
      ou = d.section_origin[0], ov = d.section_origin[1];
      su = d.section_step[0], sv = d.section_step[1];
    }
  }
  // Never past the grid the display made.
  nu = nu < g.extent(1) ? nu : g.extent(1);
  nv = nv < g.extent(2) ? nv : g.extent(2);
  if (nu < 1 || nv < 1) return 0.0f;
  int i = 1, j = 1;
  float s = 0.0f, r = 0.0f;
  interval(u, ou, su, nu, i, s);
  interval(v, ov, sv, nv, j, r);
  // With a single node along a direction the upper neighbour is the node itself, which keeps the
  // read inside the grid.
  const int i1 = i < nu ? i + 1 : i, j1 = j < nv ? j + 1 : j;
  return bilinear(g(i, j), g(i1, j), g(i, j1), g(i1, j1), s, r);
}

// The layer is added to what the section grid holds, so several calls with different w build a
// sum. On the early return nu and nv keep the caller's values.
void add_oblique_section_layer(Densovue_State::Session& session, int w, int& nu, int& nv) {
  const DS::Display_State& d = session.display;
  const vx::rt::Arr3<float>& rho = session.map.rho;
  const auto& n = session.instructions.grid;
  const int axis = d.section_axis;
  if (axis < 1 || axis > 3 || !rho.allocated() || rho.size() == 0) return;
  // In-plane axes (as indices 1..3 of a, b, c) and the perpendicular one.
  static constexpr int First[3] = {1, 2, 3}, Second[3] = {2, 3, 1}, Normal[3] = {3, 1, 2};
  const int ia = First[axis - 1], ib = Second[axis - 1], ip = Normal[axis - 1];
  const int na = n[static_cast<size_t>(ia - 1)] + 1, nb = n[static_cast<size_t>(ib - 1)] + 1;
  const int np = n[static_cast<size_t>(ip - 1)];
  // The closing layer repeats the first one: with np = 20, w = 21 leaves remainder 0 and becomes
  // layer 1.
  int layer = np >= 0 ? w % (np + 1) : 1;
  if (layer <= 0) layer = 1;
  const float perpendicular = d.section_origin[2] + static_cast<float>(w - 1) * d.section_step[2];
  Point corner{};
  corner(ia) = d.section_origin[0];
  corner(ib) = d.section_origin[1];
  corner(ip) = perpendicular;
  // Only one component of this corner is used below, the Cartesian coordinate that stays constant
  // over the section.
  const Point p0 = fractional_to_cartesian(session, corner);
  nu = 2 * na - 1;
  nv = 2 * nb - 1;
  ensure_section_grid(session, nu, nv);
  vx::rt::Mat<float>& g = session.display.section_grid;
  const int nla = rho.extent(ia), nlb = rho.extent(ib);
  for (int j = 1; j <= nv; ++j) {
    const float v = d.oblique_origin[1] + static_cast<float>(j - 1) * d.oblique_step[1];
    for (int i = 1; i <= nu; ++i) {
      const float u = d.oblique_origin[0] + static_cast<float>(i - 1) * d.oblique_step[0];
      Point c{};
      // Each case puts u and v on the Cartesian axes of its plane. For axis 3 the first direction
      // is c, so u becomes z and v becomes x.
      if (axis == 1) c = Point{u, v, p0(3)};
      else if (axis == 2) c = Point{p0(1), u, v};
      else c = Point{v, p0(2), u};
      const Point f = cartesian_to_fractional(session, c);
      // Folding lets the rectangular Cartesian grid reach beyond the slanted cell and still find
      // density there. Only the two in-plane coordinates are located; the layer is fixed by w, so
      // four nodes are enough.
      const Axis_Place pa = locate_on_axis(reduced(f(ia)), nla);
      const Axis_Place pb = locate_on_axis(reduced(f(ib)), nlb);
      auto at = [&](int a, int b) {
        int idx[3] = {0, 0, 0};
        idx[ia - 1] = a;
        idx[ib - 1] = b;
        idx[ip - 1] = layer <= rho.extent(ip) ? layer : 1;
        return rho(idx[0], idx[1], idx[2]);
      };
      const float value = bilinear(at(pa.lower, pb.lower), at(pa.upper, pb.lower), at(pa.lower, pb.upper),
                                   at(pa.upper, pb.upper), pa.fraction, pb.fraction);
      // The sign is tested layer by layer before summing, so a positive-only sum leaves out each
      // negative contribution instead of cutting the total.
      if (d.add_all_values || (d.add_positive_values && value >= 0.0f) || (d.add_negative_values && value < 0.0f))
        g(i, j) += value;
    }
  }
}

// Values are summed over the levels and not averaged, onto what the section grid already holds.
// Unlike the oblique fill, no sign selection is made here.
void add_plane_section(Densovue_State::Session& session) {
  const DS::Display_State& d = session.display;
  const vx::rt::Arr3<float>& rho = session.map.rho;
  if (!rho.allocated() || rho.size() == 0) return;
  float du = std::fabs(d.plane_u_range[1] - d.plane_u_range[0]) / 49.0f;
  float dv = std::fabs(d.plane_v_range[1] - d.plane_v_range[0]) / 49.0f;
  if (du <= Eps) du = 1.0f;
  if (dv <= Eps) dv = 1.0f;
  float lo = d.plane_depth, hi = d.plane_depth;
  if (d.slab_mode) {
    lo = d.plane_depth - std::fabs(d.slab_below);
    hi = d.plane_depth + std::fabs(d.slab_above);
  }
  // A slab is cut into ten steps: depth 2 with 1 below and 1 above gives levels 1.0, 1.2 and so on
  // to 3.0. A single plane has no thickness, so the step becomes 1 and the second level already
  // lies beyond hi, ending the loop after one.
  float dj = std::fabs(hi - lo) / 10.0f;
  if (dj <= Eps) dj = 1.0f;
  ensure_section_grid(session, 50, 50);
  vx::rt::Mat<float>& g = session.display.section_grid;
  for (int m = 0; m <= 10; ++m) {
    const float depth = lo + static_cast<float>(m) * dj;
    // The last level may land a rounding above hi; it is still the slab's top.
    if (depth > hi + Eps * dj) break;
    for (int k = 1; k <= 50; ++k)
      for (int i = 1; i <= 50; ++i) {
        const Point plane{d.plane_u_range[0] + static_cast<float>(i - 1) * du,
                          d.plane_v_range[0] + static_cast<float>(k - 1) * dv, depth};
        // Each node goes from plane to Cartesian to fractional coordinates and is then folded into
        // the cell, so the plane may extend past the cell's edges.
        const Point f = cartesian_to_fractional(session, plane_to_cartesian(session, plane));
        g(i, k) += periodic_value(rho, reduced(f(1)), reduced(f(2)), reduced(f(3)), true);
      }
  }
}

// The stored points themselves are changed, so turns accumulate: view_matrix has to be the turn
// since the last call, and calling twice applies it twice.
void rotate_view_points(Densovue_State::Session& session) {
  DS::Display_State& d = session.display;
  const auto& r = d.view_matrix;
  auto turn = [&r](float& x, float& y, float& z) {
    // The coordinates are references into the arrays, so the old values are copied before the
    // first is overwritten. The point is a row vector multiplied from the left, which makes the
    // first matrix index the old component.
    const float a = x, b = y, c = z;
    x = a * r[0][0] + b * r[1][0] + c * r[2][0];
    y = a * r[0][1] + b * r[1][1] + c * r[2][1];
    z = a * r[0][2] + b * r[1][2] + c * r[2][2];
  };
  if (d.network_loaded) {
    // The count is held to the columns the array really has; the surface points are treated
    // likewise.
    const int n = d.network_count < d.network_cartesian.extent(2) ? d.network_count : d.network_cartesian.extent(2);
    for (int e = 1; e <= n; ++e) turn(d.network_cartesian(1, e), d.network_cartesian(2, e), d.network_cartesian(3, e));
  }
  if (d.surface_points.extent(1) >= 3) {
    const int n = d.surface_point_count < d.surface_points.extent(2) ? d.surface_point_count : d.surface_points.extent(2);
    for (int e = 1; e <= n; ++e) turn(d.surface_points(1, e), d.surface_points(2, e), d.surface_points(3, e));
  }
}

int level_colour_index(float x, float low, float high) {
  if (high == low) return 95;
  // Linear between the bounds: for low 0 and high 10, x = 5 gives 89, and x = 1 gives 93.8, cut to
  // 93. Above the high bound it goes on falling, so x = 20 gives 71.
  const float c = (83.0f * (x - low) - 95.0f * (x - high)) / (high - low);
  // The negated test sends NaN to 95 along with values at or below the low bound, before the
  // conversion to int.
  if (!(c < 95.0f)) return 95;
  // Far below the high bound the number would leave int's range: the colour numbers end long before.
  return c < -1.0e9f ? -1000000000 : static_cast<int>(c);
}

}  // namespace Densovue_Grid
