// The calculator's text tables: the fractions coordinates may be written as, and the accented letters the CIF
// texts write as accent codes.
#pragma once

#include <array>
#include <string>

namespace Tabrix_Text_Tables {

struct Fraction_Row {
  std::string fraction_text, neg_fraction_text;
  float fraction_value = 0.f, neg_fraction_value = 0.f;
};
inline std::array<Fraction_Row, 35> fraction_table;

struct Special_Character_Row {
  char special_character = ' ';  // one byte of ISO 8859-1
  std::string CIF_code;          // a backslash, the accent mark and the base letter
};
inline std::array<Special_Character_Row, 14> special_characters_table;

// Each writes its whole table again.
void set_fractions_table();
void set_special_characters_table();

}  // namespace Tabrix_Text_Tables
