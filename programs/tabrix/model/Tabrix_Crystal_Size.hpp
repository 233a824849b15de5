// The calculator's crystal size: the dimensions typed and what they give, sorted, with the crystal volume and the
// radius of the sphere of the same volume.
#pragma once

#include <array>
#include <cstddef>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Crystal_Size {

struct Crystal_Size {
  std::array<float, 3> dimensions{};  // mm, in the order given
  float size_min = 0.f, size_mid = 0.f, size_max = 0.f;
  float crystal_volume = 0.f, crystal_radius = 0.f;
};
struct Size_Owner;  // this module's key to the size

// Read by every folder through crystal_size, changed only through the operations below.
using Size_Store = vx::rt::Owned_State<Crystal_Size, Size_Owner, ::Tabrix_Test_Access>;
inline constexpr const Crystal_Size& crystal_size = Size_Store::View;

// No crystal measured: the start of a session.
void reset_crystal_size();
// The dimensions a keyword or a file gives, in their order; what follows from them waits for the calls below.
void set_crystal_dimensions(const std::array<float, 3>& dimensions);
// A size an archive gives already sorted: the largest (0), the middle (1) or the smallest (2), taken also as that
// dimension.
void set_sorted_size(std::size_t rank, float size);
void get_crystal_size_min_max();
// The crystal's volume and the radius of the sphere of that volume, from the dimensions.
void derive_crystal_volume();

}  // namespace Tabrix_Crystal_Size
