// The calculator's supercell atoms: every atom in each of the na x nb x nc cells of SUPERCELL, as a numbered list
// or as control-file atom lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include "model/Tabrix_Crystal_Data.hpp"


namespace Tabrix_Supercell {

// The label of copy k: the label, "_" and k.
std::string make_supercell_label(int k, std::string_view label);
// Every copy of every atom, in the order of the directions 1, 1+2, 1+2+3, 1+3 (or 2, 2+3, or 3).
void Generate_atoms_in_SUPERCELL(const std::vector<Tabrix_Crystal_Data::Atom>& atoms);
// SUPERCELL at the prompt: the orbits of the last site report when there are any, else the atoms.
void run_supercell();

}  // namespace Tabrix_Supercell
