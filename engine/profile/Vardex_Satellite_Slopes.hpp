// The slopes of satellites' F^2 in their refined propagation vectors, kept per reflection slot for the points.
#pragma once

#include <array>
#include <vector>

namespace Vardex_Satellite_Slopes {

// Per reflection slot: the multiplier times dF^2/dk_j of a satellite at its own position, for each refined
// component j of its propagation vector (0 elsewhere); the position's share goes through q.
inline std::vector<std::array<float, 3>> Terms;

// Sets the slopes of reflection slot s (growing the table as needed).
void Keep(int s, const std::array<float, 3>& slopes);

// Adds c times the slopes of slot s to DERIV at the numbers of the refined components of propagation vector iv
// of the phase (iv outside the phase's vectors: nothing).
void Add_To_Derivatives(int s, int phase, int iv, float c, int npar);

}  // namespace Vardex_Satellite_Slopes
