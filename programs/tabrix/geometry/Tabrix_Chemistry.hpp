// The calculator's chemistry of the current formula or cell content: the elements, atomic densities, molecular
// formula, weight and electrons, the calculated density and the estimate of Z.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include "model/Tabrix_Crystal_Data.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Chemistry {

// What the operations find for the species of Tabrix_Crystal_Data::crystal_data (entry i for species i + 1); the
// formula text is the crystal data's molecule_formula.
struct Chemistry_Results {
  std::vector<int> species_element;             // row of the element table, 0 while not identified
  std::vector<float> species_atomic_density;    // atoms per cm3
  float formula_weight = 0.f, calculated_density = 0.f;
  int electron_count = 0;
};
struct Chemistry_Access;  // this module's write key, defined where it writes
struct Chemistry_Variables {
  Chemistry_Results chemistry{};
};
// Written only by this module's files and by the tests' key.
using Chemistry_Store = vx::rt::Owned_State<Chemistry_Variables, Chemistry_Access, ::Tabrix_Test_Access>;
inline constexpr const Chemistry_Results& chemistry = Chemistry_Store::View.chemistry;

// Left-justifies every species symbol and finds its element; false, with its message, at the first unknown symbol
// (that species and the ones after it are left without an element).
bool atomic_identification();
void atomic_density_calculation();
void molecular_weight();
void density_calculation();
// Z = max(1, nint(0.90345 V / M)), the cell content from the formula, Z known.
void estimate_Z_and_cell_content();
// Z from the atom list and the formula: each species' atoms in the cell (site multiplicity times occupancy) over its
// count in the formula, the same whole number for every species. False, Z untouched, where the list does not give
// one: no atoms, a site without a multiplicity, an atom of no formula species, a species without atoms or
// species that disagree.
bool Z_from_sites(float& Z);
// The element of a site in upper case: the letters (two at most) its type, else its label, begins with, "Na1+" and
// "NA1" giving NA; empty when it begins with none.
std::string site_element(const Tabrix_Crystal_Data::Atom& atom);
// The electrons of the cell content: Z times the atoms per cell, summed over the identified species.
float F000_of_content();

// The element symbol of a species text: the trailing sign and the digits beside it go ("Fe3+", "Fe+3" and "Fe+"
// give "Fe"); a text without a sign stays whole. The charge, when asked for, is signed, and a sign without a
// digit counts 1.
std::string remove_ion_charge(std::string_view text, float* charge = nullptr);

}  // namespace Tabrix_Chemistry
