// The moment listing: the magnetic symmetry and, for every magnetic atom, the moment of each copy inside the
// scene box, term by term and in total, as plain text on an open unit.
#pragma once

#include "scene/Scene_Model.hpp"

namespace Moment_Listing {

void write_magnetic_moments(Scene_Model::Scene& scene, int unit);

}  // namespace Moment_Listing
