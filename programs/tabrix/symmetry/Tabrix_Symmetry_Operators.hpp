// The calculator's symmetry operators in both forms: component texts such as x+1/2,-y,z read into a rotation and a
// translation, and the canonical texts of a rotation and a translation.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Tabrix_Symmetry_Operators {

using Rotation = std::array<std::array<float, 3>, 3>;  // [row][column]: row i holds the coefficients of x, y, z
using Translation = std::array<float, 3>;
using Components = std::array<std::string, 3>;

// The text with the term of the variable found at position pos (1-based, 0 when absent) taken out, with its sign
// and its coefficient character.
std::string remove_op_term(std::string_view text, std::size_t pos);
// The translation a component's remainder stands for (its first 12 characters count): 0 when empty, the value of a
// fraction p/q or a real; false (and 0) when the remainder reads as neither.
bool get_op_translation(std::string_view remainder, float& value);
// One component into row i and trans(i); false when a coefficient or the translation could not be read (what
// could not be read counts as 0 there, a coefficient without a digit as 1).
bool decode_op_component(std::string_view text, std::array<float, 3>& row, float& trans);
// The three components, returned without blanks and in lower case; false when one did not read in full.
bool decode_op_components(Components& texts, Rotation& rot, Translation& trans);
// The canonical components of an operator, each at most 12 characters (blank for a zero row and no translation).
Components get_symm_op_string(const Rotation& rot, const Translation& trans);
// Every operator of the calculator's list given as text gets its rotation and translation; the texts stay.
void get_op_mat();

}  // namespace Tabrix_Symmetry_Operators
