// Nuclear and magnetic structure factors of a magnetic-group phase: the caller's positions and added moments, for
// the phases described by symmetry modes.
#pragma once

namespace Vardex_Nuclear_Magnetic_Structure_Factor::detail {

// Atom j of the call (index j - 1) sits at X[k][j - 1] instead of its row's coordinates, and a magnetic atom adds
// U[k][j - 1] to its moment in lattice units (the moment component along axis k over that axis length). The
// derivatives of f2n + f2m with respect to a coordinate without a parameter number of its own go to
// Free_Position[k][j - 1], those with respect to the added moment component to Free_Moment[k][j - 1] (when the
// row's moment component has no parameter number), the multipliers not applied, for the caller to route.
struct Mode_Source {
  const float* X[3] = {};
  const float* U[3] = {};
  float* Free_Position[3] = {};
  float* Free_Moment[3] = {};
};
// Set by the caller for its call only.
inline const Mode_Source* Modes = nullptr;

}  // namespace Vardex_Nuclear_Magnetic_Structure_Factor::detail
