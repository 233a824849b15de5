// Distance, angle and moment restraints of the phases: their weighted residuals and gradients in the normal equations of a cycle.
#pragma once

#include "dimensions/Vardex_Dimensions.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Vardex_Test_Access;  // the tests' key (tests/engine/test_access.hpp)

namespace Vardex_Soft_Restraints {

struct Soft_Restraints_Access;  // this module's write key, defined where it writes

// What the restraints of one kind of a phase gave at the last call: the number applied, the mean weighted
// square sum(w r^2)/n and the RMS sqrt(sum(r^2)/n); both 0 when none was applied.
struct Restraint_Summary {
  int N = 0;
  float SM = 0.0f;
  float Rms = 0.0f;
};

struct Soft_Restraints_Variables {
  vx::rt::FVec<Restraint_Summary, Vardex_Dimensions::NPHT> Distances{};
  vx::rt::FVec<Restraint_Summary, Vardex_Dimensions::NPHT> Angles{};
  vx::rt::FVec<Restraint_Summary, Vardex_Dimensions::NPHT> Moments{};
};

// Kept apart from the variables above so that the tables stay zero-filled storage.
struct Soft_Restraints_Tables {
  // Calculated distance (angstrom) and angle (degrees) of restraint k of phase ph at the last call.
  vx::rt::FMat<float, Vardex_Dimensions::NCONST, Vardex_Dimensions::NPHT> Distance_Value{};
  vx::rt::FMat<float, Vardex_Dimensions::NCONST, Vardex_Dimensions::NPHT> Angle_Value{};
};

// Written only by this module's files and by the tests' key.
using Soft_Restraints_Store =
    vx::rt::Owned_State<Soft_Restraints_Variables, Soft_Restraints_Access, ::Vardex_Test_Access, Soft_Restraints_Tables>;

inline constexpr const vx::rt::FVec<Restraint_Summary, Vardex_Dimensions::NPHT>& Distance_Summary =
    Soft_Restraints_Store::View.Distances;
inline constexpr const vx::rt::FVec<Restraint_Summary, Vardex_Dimensions::NPHT>& Angle_Summary =
    Soft_Restraints_Store::View.Angles;
inline constexpr const vx::rt::FVec<Restraint_Summary, Vardex_Dimensions::NPHT>& Moment_Summary =
    Soft_Restraints_Store::View.Moments;
inline constexpr const vx::rt::FMat<float, Vardex_Dimensions::NCONST, Vardex_Dimensions::NPHT>& Distance_Value =
    Soft_Restraints_Store::Tables_View.Distance_Value;
inline constexpr const vx::rt::FMat<float, Vardex_Dimensions::NCONST, Vardex_Dimensions::NPHT>& Angle_Value =
    Soft_Restraints_Store::Tables_View.Angle_Value;

// Restores the variables above to their defaults.
void Reset_Soft_Restraints_Variables();

// Position of fractional x under restraint operator op (signed: -op is the rotation times -1) and translation
// t. An operator number outside 1 to 36 leaves x where it is.
vx::rt::V3<double> Operated(int op, const vx::rt::V3<double>& x, const vx::rt::V3<double>& t);

// Distance (angstrom) and angle (degrees, the second point the vertex) of fractional points in the cell of
// lengths and angles given; an angle between points that coincide with the vertex is 0.
double Metric_Distance(const vx::rt::V3<double>& cell_lengths, const vx::rt::V3<double>& cell_angles,
                       const vx::rt::V3<double>& x1, const vx::rt::V3<double>& x2);
double Metric_Angle(const vx::rt::V3<double>& cell_lengths, const vx::rt::V3<double>& cell_angles,
                    const vx::rt::V3<double>& a, const vx::rt::V3<double>& b, const vx::rt::V3<double>& c);

// Adds the distance, angle and moment restraints of every phase to VX and RJAC with weight chi2 / sigma^2 and
// records the calculated values and the summaries; refined is the number of refined parameters (the order of
// the equations). Angles enter per degree, as their residuals and sigmas; an angle of 0 or 180 degrees has no
// gradient. The equations take the full product of each restraint's gradient, across its atoms. A restraint
// whose atom was not found writes its warning line and is skipped.
void Add_Soft_Restraints(float chi2, int refined);

}  // namespace Vardex_Soft_Restraints
