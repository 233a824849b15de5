// Private helpers of the rigid-body module's sources: the write key, the listing pass and the rotations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"

struct Vardex_Rigid_Body::Rigid_Body_Access {
  static constexpr Rigid_Body_Variables& Values = Rigid_Body_Store::Values;
};

namespace Vardex_Rigid_Body::detail {

inline Rigid_Body_Variables& Values() { return Rigid_Body_Access::Values; }

// One line to the screen and the same line to the listing.
void Both(std::string_view text);
// The listing pass that ends the full set-up: group descriptions, mass reports, TLS tensors and the U-to-beta
// conversion of free atoms. first_group is the phase's first group number minus 1.
void Listing_Pass(int phase, int n_atoms, int atom_offset, int first_group, bool listed);
// Rz(a) and its element-wise derivative; Ry(a) and its derivative (columns as stored).
vx::rt::M3<float> Rot_Z(float a);
vx::rt::M3<float> Rot_Z_Prime(float a);
vx::rt::M3<float> Rot_Y(float a);
vx::rt::M3<float> Rot_Y_Prime(float a);
vx::rt::M3<float> Times(const vx::rt::M3<float>& a, const vx::rt::M3<float>& b);
vx::rt::V3<float> Times(const vx::rt::M3<float>& a, const vx::rt::V3<float>& v);

// How one Z-matrix value of a molecule group (column Col of the atom on row Row) moves the group's atoms:
// Move[i - 1] is the derivative of the Cartesian offset of the group's atom i by the value.
struct Zmatrix_Derivative {
  int Row = 0, Col = 0;
  std::vector<vx::rt::V3<float>> Move;
};
// The values of the molecule group whose first atom is on the given row that move some atom, renewed with the
// group's atoms once a cycle; empty for any other row.
std::vector<Zmatrix_Derivative>& Zmatrix_Derivatives(int first_row);

}  // namespace Vardex_Rigid_Body::detail
