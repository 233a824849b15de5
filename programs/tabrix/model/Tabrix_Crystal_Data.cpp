// The owner's operations on the crystal, so that a calculation changes only what it names and nothing else.
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"
#include "model/Tabrix_Crystal_Data_readers.hpp"

// Holds the write side of the one crystal. Owner_Access names the store's writable values, the two
// accessors lend that same object to the keywords and the readers, and the setters change it
// through V. Nothing is copied between these routes, so a write made by one is what the next one
// finds. Species and atoms are reached with at(), which throws std::out_of_range past the end, so
// both lists must be filled before their setters are called.
struct Tabrix_Crystal_Data::Owner_Access {
  static constexpr Crystal_Data& Values = Store::Values;
};

// The writes this module lends the keywords and the readers.
Tabrix_Crystal_Data::Crystal_Data& Tabrix_Crystal_Data::Keyword_Access::crystal_data() { return Owner_Access::Values; }
Tabrix_Crystal_Data::Crystal_Data& Tabrix_Crystal_Data::Reader_Access::crystal_data() { return Owner_Access::Values; }

namespace Tabrix_Crystal_Data {

namespace {

Crystal_Data& V = Owner_Access::Values;

}  // namespace

void reset_crystal_data() { V = Crystal_Data{}; }

void set_wavelength(float wavelength, bool defined) {
  V.wavelength = wavelength;
  V.wavelength_defined = defined;
}

void set_space_group_symbol(std::string_view symbol) { V.current_space_group_symbol = std::string(symbol); }

void set_space_group_defined(bool defined) { V.space_group_defined = defined; }

void set_symmetry_operators(const std::vector<Symmetry_Operator>& operators) { V.symmetry_operators = operators; }

// Marks the cell and its esd as defined together, even when esd is all zeros.
void set_cell_parameters(const std::array<float, 6>& cell, const std::array<float, 6>& esd) {
  V.cell_parameters = cell;
  V.cell_parameters_esd = esd;
  V.cell_defined = V.cell_esd_defined = true;
}

void set_species_symbol(std::size_t species, const std::string& symbol) { V.species.at(species).symbol = symbol; }

void set_formula_count(std::size_t species, float count) { V.species.at(species).formula_count = count; }

void set_molecule_formula(const std::string& formula) { V.molecule_formula = formula; }

// The formula counts must be set first: a count changed afterwards leaves cell_content at the old
// product until this is called again. With Z = 4, a species counted 2 in the formula gets a
// content of 8.
void set_Z_unit(float Z) {
  V.Z_unit = Z;
  for (Species& s : V.species) s.cell_content = s.formula_count * Z;
}

void set_Z_known(bool defined, bool supposed) {
  V.Z_defined = defined;
  V.Z_supposed = supposed;
}

void set_atom_multiplicity(std::size_t atom, int multiplicity) { V.atoms.at(atom).multiplicity = multiplicity; }

void set_atom_occupancy(std::size_t atom, float occupancy) { V.atoms.at(atom).occupancy = occupancy; }

void set_atom_occ_factor(std::size_t atom, float occ_factor) { V.atoms.at(atom).occ_factor = occ_factor; }

void set_atom_coordinates(std::size_t atom, const std::array<float, 3>& coord) { V.atoms.at(atom).coord = coord; }
void set_atom_coordinates(std::size_t atom, const std::array<float, 3>& coord, const std::array<float, 3>& coord_su) {
  Atom& a = V.atoms.at(atom);
  a.coord = coord;
  a.coord_su = coord_su;
}

}  // namespace Tabrix_Crystal_Data
