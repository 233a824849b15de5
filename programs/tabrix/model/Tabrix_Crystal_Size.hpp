// The calculator's crystal size: the dimensions typed and what they give, sorted, with the crystal volume and the
// radius of the sphere of the same volume.
#pragma once

#include <array>

namespace Tabrix_Crystal_Size {

struct Crystal_Size {
  std::array<float, 3> dimensions{};  // mm, in the order given
  float size_min = 0.f, size_mid = 0.f, size_max = 0.f;
  float crystal_volume = 0.f, crystal_radius = 0.f;
};
inline Crystal_Size crystal_size;

// No crystal measured: the start of a session.
void reset_crystal_size();
void get_crystal_size_min_max();

}  // namespace Tabrix_Crystal_Size
