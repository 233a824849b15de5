// The calculator's text tables: the fractions coordinates may be written as, and the accented letters the CIF
// texts write as accent codes.
#pragma once

#include <array>
#include <string>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Text_Tables {

struct Fraction_Row {
  std::string fraction_text, neg_fraction_text;
  float fraction_value = 0.f, neg_fraction_value = 0.f;
};

struct Special_Character_Row {
  char special_character = ' ';  // one byte of ISO 8859-1
  std::string CIF_code;          // a backslash, the accent mark and the base letter
};
struct Text_Tables_Access;  // this module's write key, defined where it writes
struct Text_Tables_Variables {
  std::array<Fraction_Row, 35> fraction_table;
  std::array<Special_Character_Row, 14> special_characters_table;
};
// Written only by this module's files and by the tests' key.
using Text_Tables_Store = vx::rt::Owned_State<Text_Tables_Variables, Text_Tables_Access, ::Tabrix_Test_Access>;
inline constexpr const std::array<Fraction_Row, 35>& fraction_table = Text_Tables_Store::View.fraction_table;
inline constexpr const std::array<Special_Character_Row, 14>& special_characters_table =
    Text_Tables_Store::View.special_characters_table;

// Each writes its whole table again.
void set_fractions_table();
void set_special_characters_table();

}  // namespace Tabrix_Text_Tables
