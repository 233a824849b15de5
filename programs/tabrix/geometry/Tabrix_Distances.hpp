// The calculator's interatomic distances of DIST and its new-atom forms DIST_X, DIST_PLUS and DIST_DHA, the
// coordinate difference vectors of DIFF, and the walk over the symmetry images of a label ending in "_*".
#pragma once

#include <string_view>

#include "geometry/Tabrix_Metric.hpp"

namespace Tabrix_Distances {

// Every request of DIST in order; a second label "X_*" is stored back as "X" and its images within the
// connectivity window (both bounds excluded) are listed.
void calcul_distances();
// Every request of DIFF in order; with "X_*" every image of X within one cell on each side.
void calcul_difference_vector();
// The images of atom atom2_index (from 1) under every operator and the lattice translations -2..2 ("dist") or
// -1..1 ("diff") on each axis, the last axis fastest; a position reached again (a special position) is not listed
// again.
void calcul_equivalent_atoms(std::string_view label1, std::string_view label2, const Tabrix_Metric::Point& position1,
                             int atom2_index, std::string_view mode);

}  // namespace Tabrix_Distances
