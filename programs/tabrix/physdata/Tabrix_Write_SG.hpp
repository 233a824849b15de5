// The calculator's short description of the current space group at the prompt: number, symbols, system, Laue
// class, lattice, multiplicity and centrosymmetry.
#pragma once

#include <string_view>

namespace Tabrix_Write_SG {

// The group of the symbol, rebuilt from it; "  !! Unknown space group !!" when the current group holds no number.
// With the CIF switch on the SPACE_GROUP items follow.
void write_current_space_group(std::string_view symbol);

}  // namespace Tabrix_Write_SG
