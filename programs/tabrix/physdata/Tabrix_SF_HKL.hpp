// The calculator's structure factors of reflections named by their indices (SF_HKL): every reflection of a thin
// sin(theta)/lambda shell around each that shares an index with it, for the current atoms and beam.
#pragma once

namespace Tabrix_SF_HKL {

// Reads the requested reflections (SF_HKL's list), the atoms, the cell, the group and the beam.
void calcul_SFAC_hkl();

}  // namespace Tabrix_SF_HKL
