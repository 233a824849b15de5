// Shifts and physical checks of the parameters of one phase in one pattern, with the refreshed cell.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"

namespace Vardex_Phase_Shifts {

namespace D = Vardex_Dimensions;

// Shift and standard deviation of every slot of the last call.
inline vx::rt::FVec<float, D::MPAR> Slot_Shift{};
inline vx::rt::FVec<float, D::MPAR> Slot_Sigma{};
// Per propagation vector and component.
inline constexpr int Max_Vectors = 24;
inline vx::rt::FMat<float, Max_Vectors, 3> Vector_Shift{};
inline vx::rt::FMat<float, Max_Vectors, 3> Vector_Sigma{};
// Direct cell (a, b, c, alpha, beta, gamma) of every phase and pattern left by the last call.
inline vx::rt::FMat<vx::rt::FVec<float, 6>, D::NPHT, D::NPATT> Stored_Cell{};
// Volume, its approximate variance and the variance of the scale factor, per phase and pattern.
inline vx::rt::FMat<vx::rt::FVec<float, 3>, D::NPHT, D::NPATT> Cell_Volume_Record{};

// Standard deviations of a, b, c, alpha, beta, gamma from the metric conversion of the last call.
inline vx::rt::FVec<float, 6> Cell_Sigma{};
// Multi-axial March-Dollase axes of the last call as the listing shows them, taken before their checks:
// per axis r, its fraction, and their standard deviations.
inline constexpr int Max_MD_Axes = 5;
inline vx::rt::FMat<float, Max_MD_Axes, 4> MD_Axis_Copy{};

// A cell angle within 2e-5 degrees of 90 or of 120 becomes exactly that angle.
float Snap_Cell_Angle(float angle);

// Takes the cells of the set-up as the reference of the first cycle's cell shifts.
void Init_Stored_Cells();

// The update of phase `phase` in pattern `pattern` for this cycle.
void Apply_Shifts(int pattern, int phase, int& out_of_limit_count, bool listing, bool summary,
                  vx::rt::Vec<int>& stored_flags);

}  // namespace Vardex_Phase_Shifts
