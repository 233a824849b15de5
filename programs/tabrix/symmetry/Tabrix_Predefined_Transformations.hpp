// The calculator's predefined transformation sets on the current cell: the triclinic permutations, the twin-related
// hexagonal and pseudo-hexagonal settings, the monoclinic settings with their summary, the rhombohedral and
// hexagonal cell changes, and the list of every matrix with its inverse.
#pragma once

#include <array>
#include <vector>

namespace Tabrix_Predefined_Transformations {

// MONOCLINIC's cells, one for each of slots 27 to 34 (zeros while no cell was known).
inline std::array<std::array<float, 6>, 8> monoclinic_cells{};

void transf_triclinic();
void permutation_abc();
void twin_hexa();
void twin_pseudo_hexa();
void transf_monoclinic();
void trasnf_rhomb_to_hex();
void transf_hex_to_rhomb();
void write_list_matrice();

}  // namespace Tabrix_Predefined_Transformations
