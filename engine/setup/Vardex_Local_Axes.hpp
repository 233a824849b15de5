// Local axes of atoms from the positions of other atoms of their phase: the rotation of a local-axes line.
#pragma once

#include <string_view>

#include "rt/array.hpp"

namespace Vardex_Local_Axes {

using vx::rt::M3;
using vx::rt::V3;

// a along a, b in the plane of a and b, c = a x b: the right-handed orthonormal triple, a and b overwritten.
// err 1 when a, or the product, is shorter than 1e-7 (c then unnormalised), else 0.
void Orthonormal_Frame(V3<float>& a, V3<float>& b, V3<float>& c, int& err);

// The rotation of a local-axes line "i1 i2 A B C D" of the phase whose atoms follow offset: column i1 along
// A -> B, column i2 in the plane of A -> B and C -> D, the third completing a right-handed triple in the order
// of the columns, all in the phase's orthonormal frame. A line that cannot give one (axes out of range, equal
// or not integers, a label of no atom of the phase, coincident or parallel directions) leaves the unit matrix
// and writes a warning on the listing.
void Rotation_From_Atoms(int offset, int phase, std::string_view line, M3<float>& R);

}  // namespace Vardex_Local_Axes
