// Text tables for writing values as crystallographers write them: fractions and accented names.
#include "tables/Tabrix_Text_Tables.hpp"

#include <string>

// Fills both text tables, each from a fixed list of rows inside its own function, so filling again
// gives the same contents. Each list has as many rows as its table, and the loops rely on that.
struct Tabrix_Text_Tables::Text_Tables_Access {
  static constexpr Text_Tables_Variables& Values = Text_Tables_Store::Values;
};

namespace {
auto& V = Tabrix_Text_Tables::Text_Tables_Access::Values;
}  // namespace

namespace Tabrix_Text_Tables {

void set_fractions_table() {
  static constexpr std::array<std::array<int, 2>, 35> rows = {{
      {1, 2}, {1, 3}, {2, 3}, {4, 3}, {5, 3}, {1, 4}, {3, 4}, {5, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5},
      {6, 5}, {1, 6}, {5, 6}, {7, 6}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {8, 7}, {1, 8},
      {3, 8}, {5, 8}, {7, 8}, {9, 8}, {1, 9}, {2, 9}, {4, 9}, {5, 9}, {7, 9}, {8, 9}, {10, 9},
  }};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Row {4, 3} gives "4/3", "-4/3", about 1.3333334 and its negative; the minus sign goes before
    // the whole fraction.
    Fraction_Row& r = V.fraction_table[i];
    r.fraction_text = std::to_string(rows[i][0]).append("/").append(std::to_string(rows[i][1]));
    r.neg_fraction_text = "-" + r.fraction_text;
    // Divided in double, then rounded once: the nearest single-precision value of the fraction.
    r.fraction_value = static_cast<float>(static_cast<double>(rows[i][0]) / static_cast<double>(rows[i][1]));
    r.neg_fraction_value = -r.fraction_value;
  }
}

void set_special_characters_table() {
  static constexpr std::array<std::pair<unsigned char, const char*>, 14> rows = {{
      {0xE0, "\\`a"}, {0xE2, "\\^a"}, {0xE9, "\\'e"}, {0xE8, "\\`e"}, {0xEA, "\\^e"}, {0xEB, "\\\"e"}, {0xEE, "\\^i"},
      {0xEF, "\\\"i"}, {0xF4, "\\^o"}, {0xF9, "\\`u"}, {0xFB, "\\^u"}, {0xFC, "\\\"u"}, {0xE7, "\\,c"}, {0xF1, "\\~n"},
  }};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The codes lie above 0x7F, so where char is signed the stored value is negative: compare it
    // with another char, not with an int such as 0xE9.
    V.special_characters_table[i].special_character = static_cast<char>(rows[i].first);
    V.special_characters_table[i].CIF_code = rows[i].second;
  }
}

}  // namespace Tabrix_Text_Tables
