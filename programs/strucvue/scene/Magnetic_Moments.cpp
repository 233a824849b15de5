/*
 * Evaluates the moment of a magnetic atom's site as the real part of complex site coefficients
 * times a phase factor, and builds arrows and envelope curves from it. Two paths give the moment
 * in a cell: site_moment works out the phases on each call, while cell_factors makes them once per
 * cell for site_moment_from_factors to use with every site. arrow_placements walks the cells of
 * the scene box and picks a path by the size of the factor table. envelope_points puts a free
 * angle in place of the cell. Sums are formed along a, b, c, and cartesian_moment converts them
 * last.
 */
#include "scene/Magnetic_Moments.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "scene/Scene_Box.hpp"

namespace Scene_Moments {

namespace SM = Scene_Model;
namespace BX = Scene_Box;

namespace {

constexpr float Two_Pi = 2.0f * std::numbers::pi_v<float>;

// Sites count from 1, so 0 and numbers past the stored coefficients are refused. The usability
// test matters as much as the range: cell_angle dereferences the k vector without a test of its
// own, so it must be reached only after component_usable has agreed.
bool has_site(Scene_Model::Scene& scene, const Moment_Component& c, int site) {
  return site >= 1 && site <= static_cast<int>(c.site_coefficients.size()) && SM::component_usable(scene, c);
}

std::complex<float> turn(float angle) { return std::complex<float>(std::cos(angle), std::sin(angle)); }

// Each result is Re(s) cos - Im(s) sin of the angle: a coefficient 2 + i turned by a quarter (f =
// i) gives -1.
Point real_part(const SM::Complex3& s, const std::complex<float>& f) {
  return Point{(s[0] * f).real(), (s[1] * f).real(), (s[2] * f).real()};
}
Point real_part(const SM::Complex3& s, float angle) { return real_part(s, turn(angle)); }

// With k = (0.5, 0, 0), cell (1, 0, 0) and phase 0, kl is 0.5 and the angle is -pi, so a
// coefficient of 2 gives a moment of -2: the sign alternates along a. The phase counts in whole
// turns, not radians, since it is added before the factor 2 pi.
float cell_angle(Scene_Model::Scene& scene, const Moment_Component& c, const Point& cell) {
  const Point& k = *SM::component_k_vector(scene, c);
  const float kl = k(1) * cell(1) + k(2) * cell(2) + k(3) * cell(3);
  return -Two_Pi * (kl + c.phase);
}

}  // namespace

Point component_moment(Scene_Model::Scene& scene, const Moment_Component& c, int site, const Point& cell) {
  if (!has_site(scene, c, site)) return Point{0.0f, 0.0f, 0.0f};
  return real_part(c.site_coefficients[static_cast<std::size_t>(site - 1)], cell_angle(scene, c, cell));
}

std::vector<std::complex<float>> cell_factors(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a,
                                              const Point& cell) {
  // Unusable components keep a zero entry. Leaving them out would shift the later factors onto the
  // wrong components, because the two lists are matched by index.
  std::vector<std::complex<float>> out(a.components.size(), std::complex<float>(0.0f, 0.0f));
  for (std::size_t c = 0; c < a.components.size(); ++c) {
    if (SM::component_usable(scene, a.components[c])) out[c] = turn(cell_angle(scene, a.components[c], cell));
  }
  return out;
}

Point site_moment_from_factors(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a, int site,
                               const std::vector<std::complex<float>>& factors,
                               std::optional<int> component) {
  Point m{0.0f, 0.0f, 0.0f};
  // The shorter list bounds the loop, so factors is not read past its end when it has fewer
  // entries than the atom has components.
  const int n = std::min(static_cast<int>(a.components.size()), static_cast<int>(factors.size()));
  for (int c = 1; c <= n; ++c) {
    if (component && *component != c) continue;
    const Moment_Component& mc = a.components[static_cast<std::size_t>(c - 1)];
    if (!has_site(scene, mc, site)) continue;
    m += real_part(mc.site_coefficients[static_cast<std::size_t>(site - 1)], factors[static_cast<std::size_t>(c - 1)]);
  }
  return m;
}

Point component_moment_at_angle(Scene_Model::Scene& scene, const Moment_Component& c, int site, float theta) {
  if (!has_site(scene, c, site)) return Point{0.0f, 0.0f, 0.0f};
  // theta already has its sign, so only the component's own phase is still subtracted; theta = -2
  // pi k . L gives the same angle as cell_angle.
  return real_part(c.site_coefficients[static_cast<std::size_t>(site - 1)], theta - Two_Pi * c.phase);
}

Point site_moment(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a, int site, const Point& cell,
                  std::optional<int> component) {
  Point m{0.0f, 0.0f, 0.0f};
  const int n = static_cast<int>(a.components.size());
  for (int c = 1; c <= n; ++c) {
    // Component numbers count from 1; a number that names no component skips every term and the
    // moment stays zero.
    if (component && *component != c) continue;
    m += component_moment(scene, a.components[static_cast<std::size_t>(c - 1)], site, cell);
  }
  return m;
}

// The components all turn by the same theta here, whatever their k vectors, unlike in site_moment,
// where each has its own angle for the cell.
Point site_moment_at_angle(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a, int site, float theta) {
  Point m{0.0f, 0.0f, 0.0f};
  for (const Moment_Component& c : a.components) m += component_moment_at_angle(scene, c, site, theta);
  return m;
}

Point cartesian_moment(Scene_Model::Scene& scene, const Point& m) {
  if (!scene.cell) return m;
  const vx::rt::M3<float>& u = scene.cell->axis_directions;
  Point v{0.0f, 0.0f, 0.0f};
  // Column j of u multiplies the moment along axis j, so v is the sum of the three axis directions
  // weighted by m.
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) v(i) += u(i, j) * m(j);
  }
  return v;
}

namespace {

// The order matters: clamp passes a NaN through, so it is caught first, and the clamp comes before
// the cast because converting a float outside the range of int is undefined.
int whole(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -1.0e6f, 1.0e6f)));
}

bool longer_than_threshold(const Point& v) {
  const float r = std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3));
  return r > Arrow_Threshold;  // not a number fails too
}

}  // namespace

std::vector<Arrow> arrow_placements(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a) {
  std::vector<Arrow> out;
  BX::ensure_scene_box(scene);
  const SM::Box& b = *scene.box;
  // Truncation goes toward zero, so a lower limit of -0.5 becomes 0 and the extra cell brings the
  // range back to -1. Limits 0 and 1 give cells -1 to 2; copies that fall outside the box are
  // dropped later by inside_scene_box.
  const int x0 = whole(b(1)) - 1, x1 = whole(b(2)) + 1;
  const int y0 = whole(b(3)) - 1, y1 = whole(b(4)) + 1;
  const int z0 = whole(b(5)) - 1, z1 = whole(b(6)) + 1;
  long copies = 0;
  const int npos = static_cast<int>(a.site_positions.size());
  const int ncomp = static_cast<int>(a.components.size());
  // Every site of a cell shares the cell's phase factors: they are made once per cell, unless the box holds so many
  // cells that the table would outgrow its bound, when each copy makes its own.
  const long nx = long(x1) - x0 + 1, ny = long(y1) - y0 + 1, nz = long(z1) - z0 + 1;
  // Limits in reverse order (a box typed so) span no cell and place no arrow.
  if (nx < 1 || ny < 1 || nz < 1) return out;
  const bool table = nx * ny * nz * std::max(ncomp, 1) <= (1L << 20);
  std::vector<std::vector<std::complex<float>>> factors;
  if (table && npos > 0) {
    factors.reserve(static_cast<std::size_t>(nx * ny * nz));
    for (int i = x0; i <= x1; ++i) {
      for (int j = y0; j <= y1; ++j) {
        for (int k = z0; k <= z1; ++k) {
          // The push order, with k innermost, must stay in step with the index formula used below.
          // With x0 = y0 = z0 = -1 and ny = nz = 4, cell (0, 0, 0) is entry (1 * 4 + 1) * 4 + 1 =
          // 21.
          factors.push_back(cell_factors(scene, a, Point{static_cast<float>(i), static_cast<float>(j),
                                                         static_cast<float>(k)}));
        }
      }
    }
  }
  for (int m = 1; m <= npos; ++m) {
    for (int i = x0; i <= x1; ++i) {
      for (int j = y0; j <= y1; ++j) {
        for (int k = z0; k <= z1; ++k) {
          // A box of very many cells is cut at the copy limit rather than left to run.
          if (++copies > Max_Copies) return out;
          const Point l{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
          const Point p = a.site_positions[static_cast<std::size_t>(m - 1)] + l;
          if (!BX::inside_scene_box(scene, p)) continue;
          auto push = [&](std::optional<int> c, const SM::Colour& colour) {
            Arrow arrow;
            arrow.site = m;
            arrow.cell = l;
            arrow.place = p;
            arrow.moment = cartesian_moment(scene, 
                table ? site_moment_from_factors(scene, 
                            a, m, factors[static_cast<std::size_t>(((i - x0) * ny + (j - y0)) * nz + (k - z0))], c)
                      : site_moment(scene, a, m, l, c));
            arrow.colour = colour;
            // An arrow that is too short stays in the list with drawn false, so a reader of the
            // list still sees its site and moment.
            arrow.drawn = longer_than_threshold(arrow.moment);
            out.push_back(arrow);
          };
          if (a.group) {
            // A grouped atom gets one arrow per copy, the sum of its components in the colour of
            // the first; red stands in when there are no components to take a colour from.
            push(std::nullopt, ncomp > 0 ? a.components.front().colour : SM::Colour{1.0f, 0.0f, 0.0f, 1.0f});
          } else {
            for (int c = 1; c <= ncomp; ++c) push(c, a.components[static_cast<std::size_t>(c - 1)].colour);
          }
        }
      }
    }
  }
  return out;
}

std::vector<Point> envelope_points(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a, int site) {
  std::vector<Point> out;
  out.reserve(Envelope_Points);
  const float factor = Envelope_Factor * a.scale;
  for (int j = 0; j < Envelope_Points; ++j) {
    // Dividing by Envelope_Points - 1 makes the last point fall a full turn after the first, so
    // the curve closes. Point 50 of 0 to 200 lies at -pi / 2, where a real coefficient with phase
    // 0 gives a moment of zero, up to rounding.
    const float theta = -Two_Pi * static_cast<float>(j) / static_cast<float>(Envelope_Points - 1);
    Point m = site_moment_at_angle(scene, a, site, theta);
    for (int i = 1; i <= 3; ++i) m(i) *= factor;
    out.push_back(cartesian_moment(scene, m));
  }
  return out;
}

}  // namespace Scene_Moments
