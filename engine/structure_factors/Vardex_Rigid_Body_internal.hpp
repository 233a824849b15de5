// Private helpers of the rigid-body module's sources: the write key, the listing pass and the rotations.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace Vardex_Rigid_Body::detail
