// The slopes of satellites' F^2 in their refined propagation vectors, kept per reflection slot for the points;
// owner of Satellite_Slopes_Store.
#pragma once

#include <array>
#include <vector>

#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Satellite_Slopes {

struct Satellite_Slopes_Access;  // this module's write key, defined where it writes

struct Satellite_Slopes_Variables {
  // Per reflection slot: the multiplier times dF^2/dk_j of a satellite at its own position, for each refined
  // component j of its propagation vector (0 elsewhere); the position's share goes through q.
  std::vector<std::array<float, 3>> Terms;
};

// Written only by this module's files and by the tests' key.
using Satellite_Slopes_Store =
    vx::rt::Owned_State<Satellite_Slopes_Variables, Satellite_Slopes_Access, ::Vardex_Test_Access>;

inline constexpr const std::vector<std::array<float, 3>>& Terms = Satellite_Slopes_Store::View.Terms;

// Forgets every slot's terms.
void Reset_Satellite_Slopes_Variables();

// Sets the slopes of reflection slot s (growing the table as needed).
void Keep(int s, const std::array<float, 3>& slopes);

// Adds c times the slopes of slot s to DERIV at the numbers of the refined components of propagation vector iv
// of the phase (iv outside the phase's vectors: nothing).
void Add_To_Derivatives(int s, int phase, int iv, float c, int npar);

}  // namespace Vardex_Satellite_Slopes
