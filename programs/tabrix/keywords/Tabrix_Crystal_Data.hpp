// The calculator's crystal-data keywords: the arguments of a line and the cell they give, with the argument warnings.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
inline Crystal_Data crystal_data;

void reset_crystal_data();
// The warning of a missing or wrong argument, between two empty lines.
void write_argument_warning(std::string_view code, std::string_view name);
// The argument words of a line after its keyword: a leading "=" dropped, items ended by blanks or commas, at most
// 128 (the most a line of 256 characters holds), each cut at 256.
std::vector<std::string> argument_words(std::string_view line);
// The argument text of a line: what follows its keyword, left-adjusted, a leading "=" dropped.
std::string argument_text(std::string_view line);
// CELL and CELL_PARAMETERS: true when a cell was taken (cell_defined is set only then).
bool cell_keyword(const std::vector<std::string>& words);
void title_keyword(std::string_view line);
bool size_keyword(const std::vector<std::string>& words);
bool zunit_keyword(const std::vector<std::string>& words);
// The other crystal-data keywords; each is true when its values were taken (nothing changes otherwise).
bool wave_keyword(const std::vector<std::string>& words);
bool beam_keyword(const std::vector<std::string>& words);
bool space_group_keyword(std::string_view line);
// SFAC takes its UNIT values from the line that unit_line gives once the SFAC line is echoed.
bool sfac_keyword(std::string_view line, const std::vector<std::string>& words,
                  const std::function<std::string()>& unit_line);
bool cont_keyword(std::string_view line, const std::vector<std::string>& words);
bool chem_keyword(std::string_view line);
bool atom_keyword(std::string_view line, const std::vector<std::string>& words);
// HKL (sf false) and SF_HKL (sf true); at the keyboard each line replaces the list's single entry.
bool hkl_keyword(const std::vector<std::string>& words, bool sf, bool keyboard);
bool qvec_keyword(std::string_view line, const std::vector<std::string>& words);
bool supercell_keyword(const std::vector<std::string>& words);
bool symm_keyword(std::string_view line);

}  // namespace Tabrix_Crystal_Data
