// The calculator's echoes of crystal data: the modulation wave vector, the supercell with its cell, the number of
// formula units and the molecular features of the formula.
#pragma once

namespace Tabrix_Crystal_Features {

// The modulation wave vector, whatever the output switch.
void write_QVEC();
// The supercell multipliers and the supercell's parameters from the current cell, whatever the output switch.
void write_SUPERCELL();
// Z; nothing with the output switch off.
void write_Zunit_features();
// Formula, Z, content, weight, density and electrons, whatever the output switch.
void write_molecular_features();

}  // namespace Tabrix_Crystal_Features
