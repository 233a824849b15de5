// Single-crystal simulation: the squared structure factors of every reflection of the integrated-intensity phases
// of a pattern from the fast kernels, with their magnetic parts, domain mixing and extinction factors.
#pragma once

#include <vector>

#include "rt/array.hpp"
#include "structure_factors/Vardex_Fast_Structure_Factor.hpp"

namespace Vardex_Sxtal_Simulation {

// Whether the simulation has a structure factor for the phase's kind; the set-up refuses the others.
bool Sxtal_Kind_Available(int phase);

// The intensity of reflection r of the phase from the fast kernel of its kind, as the simulation forms it (last: the
// top of the block the scattering table was set for); for the magnetic kinds magnetic is set and m holds the magnetic
// part, fd the parts of the domains. with_group: a fundamental reflection of a phase of type 10 or -10 whose symmetry
// is a magnetic group takes its magnetic part too (the searches' rule). A kind without a fast kernel gives 0.
float Reflection_Intensity(int pattern, int last, int r, int phase, bool with_group, float& m, bool& magnetic,
                           std::vector<float>& fd);

// For every phase with |Irf| 4 in the pattern (every phase under Cry 4), its block of reflections from the top of
// the arrays down (phase 1 highest): FF, the magnetic part in the tail of BK for the magnetic kinds, and CORR
// through the extinction call (1 without one, and for flipping ratios). In the first cycle (cycle 1) a phase with
// a magnetic-domain set writes one record per reflection on the domain-contribution file when the pattern's Hkl
// is 10. A kind without a single-crystal structure factor gets 0.
void Simulate_Sxtal_Intensities(int pattern, int cycle,
                                const Vardex_Fast_Structure_Factor::Extinction_Call& extinction = {});

// The flipping ratio I+/I- of reflection refl of the phase in the pattern at h, with (sin theta/lambda)^2 s2, and
// its parts (A_N, B_N, A_M, B_M) without the centring factor.
using Flipping_Ratio_Kernel = float (*)(int pattern, int refl, int phase, const vx::rt::V3<float>& h, float s2,
                                        vx::rt::FVec<float, 4>& parts);
// Lends the kernel that the flipping-ratio sets are simulated with; without one they are refused in one line.
void Set_Flipping_Ratio_Kernel(Flipping_Ratio_Kernel kernel);

// Every phase with |Irf| 4 in the pattern (every phase under Cry 4), as Simulate_Sxtal_Intensities does, but the
// flipping-ratio sets (|Jbt| 10, data kind 2) take their ratios from the lent kernel: FF holds the ratio, CORR 1,
// GGI, CCI, ASFA and BSFA the parts times Cen, and under Cry 4 FOBS the ratio too. Gives per phase (index 1..Nph)
// the summed observations of its significant reflections over their summed calculated values (0 for a phase that
// took no part or whose calculated sum is not positive).
std::vector<float> Simulate_Flipping_Ratios(int pattern, int cycle);

// The extinction factor of simulated reflection refl of the phase in the pattern by the phase's model, stored in
// CORR (the value only: nothing is refined in a simulation). A reflection beyond the limiting sphere keeps 1 and
// raises the pending extinction warning.
void Simulated_Extinction(int pattern, int refl, int phase, const vx::rt::V3<float>& h, float s2, float lambda);

// The simulation step of a cycle (Cry 4): every pattern in use that holds integrated intensities is simulated,
// with its screen line and the extinction of its phases, then the pending extinction warning is shown.
void Simulate_Cycle(int cycle);

}  // namespace Vardex_Sxtal_Simulation
