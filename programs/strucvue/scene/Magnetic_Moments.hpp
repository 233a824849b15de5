// The moments of the magnetic atoms cell by cell and the arrows and envelopes they give, computed apart from any
// drawing so that the listing and the list builders share one evaluation.
#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "rt/array.hpp"
#include "scene/Scene_Elements.hpp"
#include "scene/Scene_Model.hpp"

namespace Scene_Moments {

using Point = vx::rt::V3<float>;
using Scene_Model::Moment_Component;
using Scene_Model::Scene_Magnetic_Atom;

// Re(S_m exp(-2 pi i (k . L + phase))) along a, b, c for site m (from 1) in the cell L; zero for a component that
// names no stored k vector or operator set, or a site the atom does not have.
Point component_moment(Scene_Model::Scene& scene, const Moment_Component& c, int site, const Point& cell);
// The same for a phase angle theta in place of -2 pi k . L.
Point component_moment_at_angle(Scene_Model::Scene& scene, const Moment_Component& c, int site, float theta);
// The sum over all components, or over component n (from 1) alone.
Point site_moment(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a, int site, const Point& cell,
                  std::optional<int> component = {});
Point site_moment_at_angle(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a, int site, float theta);
// The phase factor exp(-2 pi i (k . L + phase)) of every component in the cell L, zero for a component that names
// no stored k vector or operator set: a cell's factors serve every site, as the site coefficients carry the rest.
std::vector<std::complex<float>> cell_factors(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a,
                                              const Point& cell);
// site_moment through the factors of its cell; the same values.
Point site_moment_from_factors(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a, int site,
                               const std::vector<std::complex<float>>& factors,
                               std::optional<int> component = {});
// U m with the scene cell's axis directions, m itself without a cell.
Point cartesian_moment(Scene_Model::Scene& scene, const Point& m);

}  // namespace Scene_Moments

namespace Scene_Moments {

inline constexpr int Envelope_Points = 201;  // J = 0 ... 200
inline constexpr float Arrow_Threshold = 1e-4f;
inline constexpr float Envelope_Factor = 0.5f;
// The most arrow copies one atom's main list holds: a box of very many cells stops here.
inline constexpr long Max_Copies = 1000000;

// One arrow of the main list: the site, the cell, the fractional place, the Cartesian moment and its colour.
struct Arrow {
  int site = 0;
  Point cell{0.0f, 0.0f, 0.0f};
  Point place{0.0f, 0.0f, 0.0f};
  Point moment{0.0f, 0.0f, 0.0f};
  Scene_Model::Colour colour{1.0f, 0.0f, 0.0f, 1.0f};
  bool drawn = false;  // longer than the threshold
};
// The arrows of the main list in their order (site, then cells with z innermost, then components when the group
// flag is clear); copies outside the scene box are left out.
std::vector<Arrow> arrow_placements(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a);
// The envelope of site m (from 1): 201 points U (0.5 scale m(theta)), theta = -2 pi J / 200.
std::vector<Point> envelope_points(Scene_Model::Scene& scene, const Scene_Magnetic_Atom& a, int site);

}  // namespace Scene_Moments
