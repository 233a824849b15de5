#include "draw/Scene_Moments.hpp"

#include <cmath>
#include <complex>
#include <numbers>

namespace Scene_Moments {

namespace SG = Scene_Magnetic;
namespace SM = Scene_Model;

namespace {

constexpr float Two_Pi = 2.0f * std::numbers::pi_v<float>;

bool has_site(const Moment_Component& c, int site) {
  return site >= 1 && site <= static_cast<int>(c.site_coefficients.size()) && SG::component_usable(c);
}

Point real_part(const SM::Complex3& s, float angle) {
  const std::complex<float> f(std::cos(angle), std::sin(angle));
  return Point{(s[0] * f).real(), (s[1] * f).real(), (s[2] * f).real()};
}

}  // namespace

Point component_moment(const Moment_Component& c, int site, const Point& cell) {
  if (!has_site(c, site)) return Point{0.0f, 0.0f, 0.0f};
  const Point& k = *SG::component_k_vector(c);
  const float kl = k(1) * cell(1) + k(2) * cell(2) + k(3) * cell(3);
  return real_part(c.site_coefficients[static_cast<std::size_t>(site - 1)], -Two_Pi * (kl + c.phase));
}

Point component_moment_at_angle(const Moment_Component& c, int site, float theta) {
  if (!has_site(c, site)) return Point{0.0f, 0.0f, 0.0f};
  return real_part(c.site_coefficients[static_cast<std::size_t>(site - 1)], theta - Two_Pi * c.phase);
}

Point site_moment(const Scene_Magnetic_Atom& a, int site, const Point& cell, std::optional<int> component) {
  Point m{0.0f, 0.0f, 0.0f};
  const int n = static_cast<int>(a.components.size());
  for (int c = 1; c <= n; ++c) {
    if (component && *component != c) continue;
    m += component_moment(a.components[static_cast<std::size_t>(c - 1)], site, cell);
  }
  return m;
}

Point site_moment_at_angle(const Scene_Magnetic_Atom& a, int site, float theta) {
  Point m{0.0f, 0.0f, 0.0f};
  for (const Moment_Component& c : a.components) m += component_moment_at_angle(c, site, theta);
  return m;
}

Point cartesian_moment(const Point& m) {
  if (!SM::scene_cell) return m;
  const vx::rt::M3<float>& u = SM::scene_cell->axis_directions;
  Point v{0.0f, 0.0f, 0.0f};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) v(i) += u(i, j) * m(j);
  }
  return v;
}

}  // namespace Scene_Moments
