// The small parsers of the crystal-data keywords: fractions, the modulation vector and atom coordinates, chemical
// formulas and the cell contents, the anode lock of the incident beam, and the check of a 3x3 matrix.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include "model/Tabrix_Crystal_Data.hpp"
#include "model/Tabrix_Crystal_Data_keywords.hpp"


namespace Tabrix_Argument_Parsers {

// One item: a number, or p/q with an optional sign ("1/24", "+1/2", "-7/5"), read whole; false when it is neither.
bool read_fraction(std::string_view item, float& value);
// Three blank-separated components, each a number or a fraction; false (nothing given back) when one is missing
// or does not read.
bool get_qvec_coord(std::string_view text, std::array<float, 3>& vector);
// Three coordinates, then Biso alone or Biso and occupancy; false when a value does not read.
bool get_atom_coord(std::string_view text, Tabrix_Crystal_Data::Atom& atom);
// A blank before every letter that follows a digit (C24H30N2O4 gives C24 H30 N2 O4); false with the wrong-formula
// line when the formula begins with a digit.
bool insert_blank(std::string& text, int& count);
// The species and their counts from a formula of count words; a formula that cannot be decoded, or that gives a
// count beyond Max_Species_Count, changes nothing and is said as a read error of the line named line_name.
bool decode_chem_string(std::string_view text, int count, std::string_view line_name = "CHEM");
// cell_content_text from the species: " C  96.00 H 120.00 ...".
void set_cell_content_string();
// The beam marked as X-rays; a wavelength within the lock tolerance of an anode's Ka1 becomes that Ka1.
void incident_beam();
// Whether every element is within 0.001 of a whole number, and the determinant.
void check_matrice(const std::array<std::array<float, 3>, 3>& m, bool& is_integer, float& determinant);

}  // namespace Tabrix_Argument_Parsers
