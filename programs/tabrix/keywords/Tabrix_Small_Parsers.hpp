// The small argument forms several keywords share: two labels with a value, an option word among the arguments,
// a matrix written with fractions, a range of atom labels, and a text put in parentheses.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Small_Parsers {

struct Small_Parsers_Access;  // this module's write key, defined where it writes
struct Small_Parsers_Variables {
  // The record built from the symbol a crystal-system word gives.
  ORVL_Crystallographic_Symmetry::Space_Group crystal_system_group;
};
// Written only by this module's files and by the tests' key.
using Small_Parsers_Store = vx::rt::Owned_State<Small_Parsers_Variables, Small_Parsers_Access, ::Tabrix_Test_Access>;
inline constexpr const ORVL_Crystallographic_Symmetry::Space_Group& crystal_system_group =
    Small_Parsers_Store::View.crystal_system_group;
// Builds the record of the group of a symbol as the crystal system's group.
void set_crystal_system_symbol(const std::string& symbol);

inline constexpr std::size_t Max_Range_Labels = 128;  // the most argument words a line holds

// "A B x" or "x A B": labels of 8 characters; the value changes only for a magnitude above 1e-7. False when
// neither form reads (the labels then hold words 1 and 2 when those were read).
bool read_two_labels_and_value(const std::vector<std::string>& words, float& value, std::string& label1,
                               std::string& label2);
// Finds the option as a whole word, or as the part before the first "_" of a word (the last such word wins),
// and removes it from the words. SHAPE_A and SHAPE_C also set the Cartesian frame of the settings.
bool take_option_word(std::string_view option, std::vector<std::string>& words);
// Nine components row by row, each a number or a fraction read whole; false (m unchanged) when one is missing
// or reads as neither.
bool read_fraction_matrix(std::string_view text, std::array<std::array<float, 3>, 3>& m);
// "C12 > C15" (words 1 to 3) becomes C12, C13, C14, C15; false with "! Wrong atomic labels !" when the prefixes
// differ, the numbers do not read or do not rise, and with its own line when the range has more labels than a
// line holds.
bool expand_label_range(std::vector<std::string>& words);
// The representative group of a crystal-system word (tricl, mono, ortho ... in English or French; any other word
// is triclinic), centred as the last .P4P file's lattice letter allows: its symbol becomes the current one and
// its record is built. Writes nothing.
void set_crystal_system_group(std::string_view word);
// Quotes and brackets removed, the rest in "(" and ")", at most 32 characters.
std::string wrap_in_parentheses(std::string_view text);

}  // namespace Tabrix_Small_Parsers
