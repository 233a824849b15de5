// Shifts and physical checks of the parameters of one phase in one pattern, with the refreshed cell, and their listing in the cycle report; owner of Phase_Shifts_Store.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Phase_Shifts {

inline constexpr int Max_Vectors = 24;
inline constexpr int Max_MD_Axes = 5;

struct Phase_Shifts_Access;  // this module's write key, defined where it writes

struct Phase_Shifts_Variables {
  // Shift and standard deviation of every slot of the last call.
  vx::rt::FVec<float, Vardex_Dimensions::MPAR> Slot_Shift{};
  vx::rt::FVec<float, Vardex_Dimensions::MPAR> Slot_Sigma{};
  // Per propagation vector and component.
  vx::rt::FMat<float, Max_Vectors, 3> Vector_Shift{};
  vx::rt::FMat<float, Max_Vectors, 3> Vector_Sigma{};
  // The approximate variance of the cell volume and the variance of the scale factor, per phase and pattern (the
  // volume itself is the one the cell of the phase in the pattern holds).
  vx::rt::FMat<vx::rt::FVec<float, 2>, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT> Cell_Volume_Variances{};
  // Standard deviations of a, b, c, alpha, beta, gamma from the metric conversion of the last call.
  vx::rt::FVec<float, 6> Cell_Sigma{};
  // Multi-axial March-Dollase axes of the last call as the listing shows them, taken before their checks:
  // per axis r, its fraction, and their standard deviations.
  vx::rt::FMat<float, Max_MD_Axes, 4> MD_Axis_Copy{};
};

// Written only by this module's files and by the tests' key.
using Phase_Shifts_Store = vx::rt::Owned_State<Phase_Shifts_Variables, Phase_Shifts_Access, ::Vardex_Test_Access>;

inline constexpr const vx::rt::FVec<float, Vardex_Dimensions::MPAR>& Slot_Shift = Phase_Shifts_Store::View.Slot_Shift;
inline constexpr const vx::rt::FVec<float, Vardex_Dimensions::MPAR>& Slot_Sigma = Phase_Shifts_Store::View.Slot_Sigma;
inline constexpr const vx::rt::FMat<float, Max_Vectors, 3>& Vector_Shift = Phase_Shifts_Store::View.Vector_Shift;
inline constexpr const vx::rt::FMat<float, Max_Vectors, 3>& Vector_Sigma = Phase_Shifts_Store::View.Vector_Sigma;
inline constexpr const vx::rt::FMat<vx::rt::FVec<float, 2>, Vardex_Dimensions::NPHT, Vardex_Dimensions::NPATT>& Cell_Volume_Variances =
    Phase_Shifts_Store::View.Cell_Volume_Variances;
inline constexpr const vx::rt::FVec<float, 6>& Cell_Sigma = Phase_Shifts_Store::View.Cell_Sigma;
inline constexpr const vx::rt::FMat<float, Max_MD_Axes, 4>& MD_Axis_Copy = Phase_Shifts_Store::View.MD_Axis_Copy;

// Restores the variables above to their defaults.
void Reset_Phase_Shifts_Variables();

// A cell angle within 2e-5 degrees of 90 or of 120 becomes exactly that angle.
float Snap_Cell_Angle(float angle);

// Clears the volume variances a previous job's cycles left, before the first cycle.
void Init_Cell_Records();

// The listing of the TLS parameters of a rigid-body phase or of the mode amplitudes of a symmetry-mode phase
// (slots 98 to 97 + Furth of pattern 1) with the shifts and deviations of the update just made, the amplitudes
// first held within their Max_Amplitude; nothing for another pattern or phase.
void List_Further_Parameters(int pattern, int phase, bool listing, bool summary);

// The header of the block of phase `phase` in pattern `pattern`: to .out when `listing`, to .sum when `summary`.
void Write_Phase_Header(int pattern, int phase, bool listing, bool summary);

// Scale, profile, cell, propagation vectors and integrated-intensity parameters of the block after its update:
// value, shift and sigma in .out when `listing`; value and sigma in .sum, and the .rpa records when the run asks
// for them, when `summary`.
void Write_Phase_Listing(int pattern, int phase, bool listing, bool summary);

// Whether propagation vector k of the phase is equivalent to its opposite in the phase's lattice, as the job
// decided it for the vectors it gave (a refined vector keeps the decision).
bool K_Equivalent_To_Minus_K(int phase, int k);

// The model sections of phase `phase` in pattern `pattern` after its update, each when the phase's models select it:
// value, shift and sigma in .out when `listing`; value and sigma in .sum, and the strain records of the .rpa file
// when the run asks for them, when `summary`.
void Write_Microstructure_Listing(int pattern, int phase, bool listing, bool summary);

// The update of phase `phase` in pattern `pattern` for this cycle, each of its steps followed by its listing.
void Apply_Shifts(int pattern, int phase, int& out_of_limit_count, bool listing, bool summary,
                  vx::rt::Vec<int>& stored_flags);

// Ext1 of every set whose negative value the extinction routine took as 1e-5 becomes 1e-5 (its start value in the
// parameter table too), so that the shifts, the listings and the rewritten control file carry the value used.
void Store_Ext1_Resets();

}  // namespace Vardex_Phase_Shifts
