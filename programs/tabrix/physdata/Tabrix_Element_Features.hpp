// The element features of MENDEL: the library's element data, the calculator's own element table, and the X-ray
// form factor and anomalous-dispersion terms of each element or ion named.
#pragma once

#include <string>
#include <string_view>

namespace Tabrix_Element_Features {

// The 4-character display form of a symbol: first character upper case, the rest lower ("CU+2" gives "Cu+2").
std::string format_element_symbol(std::string_view text);

// The symbol of a word in the calculator's element table (a charge after the first character is cut), with the
// heading of its block written when found.
void identify_element_symbol(std::string_view text, std::string& symbol, bool& found);
// The symbol of an atomic-number word (1 to 98, or 201 for deuterium); the word becomes the symbol. A word that
// is no atomic number gets the incorrect-atomic-number line; 0 is passed over silently.
void get_symbol_from_atomic_number(std::string& text, std::string& symbol, bool& found);

void write_atomic_features_from__ORVL(std::string_view symbol);
void write_atomic_features_from_atome_module(std::string_view symbol);
void write_X_rays_scatt_factors(std::string_view text);
void write_X_rays_anomalous_factors(std::string_view symbol);

// The MENDEL handler: one block per element word, until a word names no element.
void write_atomic_features();

// The one line said for an element whose atomic radius this build does not carry (shared with DATA_ATOMIC_RADIUS).
void refuse_missing_radius(std::string_view symbols);

}  // namespace Tabrix_Element_Features
