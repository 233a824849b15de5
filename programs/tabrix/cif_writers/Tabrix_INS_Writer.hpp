// The SHELXL instruction file of the current structure, and the SHELX card layouts that every SHELX writer shares.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/Tabrix_Crystal_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace Tabrix_INS_Writer {

// B over 8 pi^2: the U of a SHELX atom line.
inline constexpr float Eight_Pi_Squared = 78.95684f;

// "CELL ", the wavelength (0.71073 below 0.01), a, b, c with 4 decimals and the angles with 3.
std::string CELL_line(float wavelength, const std::array<float, 6>& cell);
// "ZERR ", Z with 2 decimals, the deviations of a, b, c with 4 decimals and of the angles with 3.
std::string ZERR_line(float Z, const std::array<float, 6>& esd);
// "LATT " and the code in 6 columns.
std::string LATT_line(int latt);
// One "SYMM " card per operator of the reduced set but the identity, the operator in its 50 characters.
std::vector<std::string> SYMM_lines(const ORVL_Crystallographic_Symmetry::Space_Group& group);
// The SFAC and UNIT cards of the species: each symbol in 6 columns, each number per cell as F6.1 after a blank;
// "SFAC ?" and "UNIT ?" without species. A card holds 99 species at most: the rest are left out.
std::vector<std::string> species_lines(const std::vector<Tabrix_Crystal_Data::Species>& species);

// A card as SHELX reads it, within its 80 columns: a longer one is broken between words, each line but the last
// ending in " =" and each continuation beginning with four blanks.
std::vector<std::string> continued_card(const std::string& card);

// The position (from 1) of the atom type among the species, compared in upper case, a charge (Fe3+) dropped when
// the type as written is not there; index unchanged when neither is.
void get_SFAC_index(std::string_view type, const std::vector<Tabrix_Crystal_Data::Species>& species, int& index);
// The site occupancy in the control-file convention: occupancy times the site multiplicity over the general one
// (the occupancy itself without a group).
float occupancy_crys(const Tabrix_Crystal_Data::Atom& atom, const ORVL_Crystallographic_Symmetry::Space_Group* group);
// Uiso of the atom line: B / 8 pi^2, 0.03 for an atom without B.
float U_iso(const Tabrix_Crystal_Data::Atom& atom);
// The label in 8 columns, the SFAC number in 4 ("   ?" for 0), then x, y, z, occupancy + 10 and U as F10.5.
std::string atom_line(std::string_view label, int sfac, const std::array<float, 3>& x, float occ_crys, float U);
// An atom with anisotropic U (U11, U22, U33, U12, U13, U23): the atom line with U11 in place of U and " =", then
// four blanks and U22, U33, U23, U13, U12 as F10.5, SHELX's order.
std::vector<std::string> anisotropic_atom_lines(std::string_view label, int sfac, const std::array<float, 3>& x,
                                                float occ_crys, const std::array<float, 6>& U);

// The name of a writer's file after a structure file: its folder and name up to the first "." of the file-name
// part, "_", the kind, then the ending; fixed_name when no input is named.
std::string named_after(std::string_view input_name, std::string_view input_type, std::string_view ending,
                        std::string_view fixed_name);

// The current structure as a SHELXL starting file named after input_name and its kind ("tabrix.ins" for that
// name or none); false when the file could not be written. The structure is left as it is. A structure without
// species takes them from its sites' elements, with their atoms in the cell and Z 1; an atom with anisotropic U is
// written with them.
bool create_INS_file(std::string_view input_name, std::string_view input_type);
// CREATE_INS at the prompt: one file after the CIF read last and one after the control file read last, or
// "tabrix.ins" when neither was read.
void run_create_INS();

}  // namespace Tabrix_INS_Writer
