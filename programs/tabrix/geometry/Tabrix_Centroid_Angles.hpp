// The calculator's centroids of atom groups (with the SHELX MOVE that brings them into the cell), the plane through
// three atoms and the angles of two vectors of the direct or the reciprocal space.
#pragma once

#include <array>
#include <string_view>

namespace Tabrix_Centroid_Angles {

// Every stored centroid request from the first; a label that names no atom drops the request stored last and ends
// the call.
void barycentre();
// Every stored plane request from the first: Ax + By + Cz + D = 0 in fractional coordinates through its three atoms
// (labels with their "_$n" operator); a request whose label cannot be used is skipped after its message.
void plane();
// space "direct" or "reciprocal": every stored request of that space; any other word a blank line only.
void calcul_vector_angle(std::string_view space);

// The translations that bring a point into the cell: +1 for each 1 added to a component below 0, -1 for each 1
// taken from one above 1 (exactly 1 stays); the point is moved.
std::array<int, 3> move_into_cell(std::array<float, 3>& point);

}  // namespace Tabrix_Centroid_Angles
