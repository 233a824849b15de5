// The crystal the calculator works on: cell parameters, wavelength, group symbol, contents, atoms and the reflections
// given by hand. Owned here: the keywords and the readers write it through their views, every other folder reads
// it and changes it only through the operations below.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Crystal_Data {

inline constexpr std::size_t Max_Atoms = 1000;
inline constexpr std::size_t Max_Symmetry_Operators = 200;
inline constexpr std::size_t Max_Hand_Reflections = 1000;
// The largest count of one species, per formula or per cell, that an input line may give: the formula's labels,
// the electron count and the contents are whole numbers of atoms, and no crystal holds more of one element.
inline constexpr float Max_Species_Count = 1.0e6f;
inline bool species_count_fits(float count) { return std::isfinite(count) && std::fabs(count) <= Max_Species_Count; }

struct Species {
  std::string symbol;  // upper case, 6 characters
  float formula_count = 0.f, cell_content = 0.f;
};

struct Atom {
  std::string label, type;  // 8 and 4 characters
  std::array<float, 3> coord{};
  std::array<float, 3> coord_su{};  // as the file gave them; 0 where it gave none
  // occupancy is the site occupancy as given, occ_factor the control-file Occ (site multiplicity over the general
  // one when the atom list has a group to work it out)
  float Biso = 0.f, occupancy = 1.f, occ_factor = 1.f;
  int multiplicity = 0;  // of the site, once the atom list has a group to work it out
  bool aniso = false;
  std::array<float, 6> Uaniso{};  // U11, U22, U33, U12, U13, U23
};

struct Symmetry_Operator {
  std::array<std::array<float, 3>, 3> rotation{};  // [row][column]
  std::array<float, 3> translation{};
  std::array<std::string, 3> text;  // x,y,z form, lower case
  bool as_text = false;
};

struct Crystal_Data {
  std::array<float, 6> cell_parameters{};
  std::array<float, 6> cell_parameters_esd{};
  bool cell_defined = false, cell_esd_defined = false;
  float wavelength = 0.f;
  bool wavelength_defined = false;
  std::string job_title;
  std::array<float, 3> crystal_size{};
  bool size_defined = false;
  float Z_unit = 1.f;
  int Z_unit_integer = 1;
  bool Z_defined = false;
  // Z_unit was not given for the structure last read (a CIF without the item whose sites do not tell it): what
  // follows from it, the density, is not known.
  bool Z_supposed = false;
  std::string current_space_group_symbol = "ZZZ";
  bool space_group_defined = false;
  std::string P4P_lattice_symbol = "?";  // the centring letter of the last .P4P file
  std::vector<Species> species;
  std::string cell_content_text = "?";
  bool SFAC_defined = false, CONT_defined = false, CHEM_defined = false;
  std::string molecule_name = "?", molecule_formula = "?";
  std::vector<Atom> atoms;
  // Reflections given by hand: HKL and SF_HKL each keep their own list.
  std::vector<std::array<float, 3>> hkl_list, sf_hkl_list;
  std::array<float, 3> modulation_vector{};
  bool QVEC_defined = false;
  std::array<int, 3> supercell_factors{};
  bool SUPERCELL_defined = false, supercell_PCR = false;
  std::vector<Symmetry_Operator> symmetry_operators;
  bool symm_op_defined = false;
};

struct Keyword_Access;  // the keywords' write key (Tabrix_Crystal_Data_keywords.hpp)
struct Reader_Access;   // the readers' write key (Tabrix_Crystal_Data_readers.hpp)
struct Owner_Access;    // this module's own operations

// The one crystal of a session: read by every folder through crystal_data, written by this module and by the
// keys above, through the accessors that this module's source defines for them.
using Store = vx::rt::Owned_State<Crystal_Data, Owner_Access, ::Tabrix_Test_Access>;
inline constexpr const Crystal_Data& crystal_data = Store::View;

// Back to the start values, with the crystal size that goes with them.
void reset_crystal_data();

// What the calculations change in the crystal they work on: the wavelength of a reflection file or of a simulated
// pattern, the group a search or a new setting found, the operators a group listing made, the cell of a reflection
// file, the formula and contents the chemistry worked out, and the sites and coordinates the symmetry gave the atoms.
void set_wavelength(float wavelength, bool defined = true);
void set_space_group_symbol(std::string_view symbol);
void set_space_group_defined(bool defined);
void set_symmetry_operators(const std::vector<Symmetry_Operator>& operators);
void set_cell_parameters(const std::array<float, 6>& cell, const std::array<float, 6>& esd);
void set_species_symbol(std::size_t species, const std::string& symbol);
void set_formula_count(std::size_t species, float count);
void set_molecule_formula(const std::string& formula);
// Z formula units in the cell: every species' content follows from its formula count (Z_defined waits for the
// caller, which first writes the contents' text).
void set_Z_unit(float Z);
void set_Z_known(bool defined, bool supposed);
void set_atom_multiplicity(std::size_t atom, int multiplicity);
void set_atom_occupancy(std::size_t atom, float occupancy);
void set_atom_occ_factor(std::size_t atom, float occ_factor);
// A translation or a change of sign keeps the coordinates' su; a new basis gives them anew.
void set_atom_coordinates(std::size_t atom, const std::array<float, 3>& coord);
void set_atom_coordinates(std::size_t atom, const std::array<float, 3>& coord, const std::array<float, 3>& coord_su);

}  // namespace Tabrix_Crystal_Data
