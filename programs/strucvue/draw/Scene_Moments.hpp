// The moments of the magnetic atoms cell by cell, computed apart from any drawing so that the listing and the
// list builders share one evaluation.
#pragma once

#include <optional>

#include "rt/array.hpp"
#include "scene/Scene_Magnetic.hpp"

namespace Scene_Moments {

using Point = vx::rt::V3<float>;
using Scene_Model::Moment_Component;
using Scene_Model::Scene_Magnetic_Atom;

// Re(S_m exp(-2 pi i (k . L + phase))) along a, b, c for site m (from 1) in the cell L; zero for a component that
// names no stored k vector or operator set, or a site the atom does not have.
Point component_moment(const Moment_Component& c, int site, const Point& cell);
// The same for a phase angle theta in place of -2 pi k . L.
Point component_moment_at_angle(const Moment_Component& c, int site, float theta);
// The sum over all components, or over component n (from 1) alone.
Point site_moment(const Scene_Magnetic_Atom& a, int site, const Point& cell, std::optional<int> component = {});
Point site_moment_at_angle(const Scene_Magnetic_Atom& a, int site, float theta);
// U m with the scene cell's axis directions, m itself without a cell.
Point cartesian_moment(const Point& m);

}  // namespace Scene_Moments
