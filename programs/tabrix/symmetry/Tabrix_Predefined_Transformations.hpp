// The calculator's predefined transformation sets on the current cell: the triclinic permutations, the twin-related
// hexagonal and pseudo-hexagonal settings, the monoclinic settings with their summary, the rhombohedral and
// hexagonal cell changes, and the list of every matrix with its inverse.
#pragma once

#include <array>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Predefined_Transformations {

struct Predefined_Transformations_Access;  // this module's write key, defined where it writes
struct Predefined_Transformations_Variables {
  // MONOCLINIC's cells, one for each of slots 27 to 34 (zeros while no cell was known).
  std::array<std::array<float, 6>, 8> monoclinic_cells{};
};
// Written only by this module's files and by the tests' key.
using Predefined_Transformations_Store =
    vx::rt::Owned_State<Predefined_Transformations_Variables, Predefined_Transformations_Access, ::Tabrix_Test_Access>;
inline constexpr const std::array<std::array<float, 6>, 8>& monoclinic_cells =
    Predefined_Transformations_Store::View.monoclinic_cells;

void transf_triclinic();
void permutation_abc();
void twin_hexa();
void twin_pseudo_hexa();
void transf_monoclinic();
void trasnf_rhomb_to_hex();
void transf_hex_to_rhomb();
void write_list_matrice();

}  // namespace Tabrix_Predefined_Transformations
