/*
 * Looks up an atom's default colour and radius in a fixed table of 86 rows by the first two
 * characters of its symbol. Both public functions go through find_row, which scans the rows in
 * order and returns a pointer into the table or null; each caller turns null into its own default.
 * The table is constexpr and the functions keep no state, so they can be called in any order and a
 * returned row stays valid for the whole run.
 */
#include "scene/Element_Defaults.hpp"

#include <array>

namespace Element_Defaults {

namespace {

// The symbol is a C string, so symbol[1] can be read in each row: for a one-letter element it is
// the terminating zero, which find_row uses to tell the two kinds apart.
struct Element_Row {
  const char* symbol;  // as normally written: one capital, or a capital and a small letter
  float radius, red, green, blue;
};

// In order of atomic number.
constexpr std::array<Element_Row, Element_Count> Table{{
    {"H", 0.37f, 0.80f, 0.80f, 0.80f},
    {"He", 0.32f, 0.80f, 0.80f, 0.80f},
    {"Li", 0.90f, 0.80f, 0.20f, 0.45f},
    {"Be", 0.50f, 0.10f, 0.50f, 0.65f},
    {"B", 0.32f, 0.40f, 0.90f, 0.25f},
    {"C", 0.77f, 0.60f, 0.60f, 0.60f},
    {"N", 0.75f, 0.20f, 0.70f, 0.20f},
    {"O", 1.26f, 0.80f, 0.10f, 0.10f},
    {"F", 1.18f, 0.23f, 0.23f, 0.89f},
    {"Ne", 0.38f, 0.50f, 0.50f, 0.50f},
    {"Na", 1.21f, 0.70f, 0.70f, 0.15f},
    {"Mg", 0.86f, 0.70f, 0.00f, 0.74f},
    {"Al", 0.60f, 0.00f, 0.40f, 0.94f},
    {"Si", 1.11f, 0.50f, 0.50f, 0.24f},
    {"P", 1.06f, 0.00f, 0.56f, 0.14f},
    {"S", 1.84f, 0.90f, 0.90f, 0.05f},
    {"Cl", 1.67f, 0.05f, 0.90f, 0.10f},
    {"Ar", 0.71f, 0.50f, 0.50f, 0.50f},
    {"K", 1.52f, 0.10f, 0.70f, 0.23f},
    {"Ca", 1.20f, 0.75f, 0.10f, 0.74f},
    {"Sc", 0.95f, 0.78f, 0.98f, 0.24f},
    {"Ti", 0.74f, 0.28f, 0.38f, 0.48f},
    {"V", 0.81f, 0.68f, 0.22f, 0.11f},
    {"Cr", 0.75f, 0.18f, 0.45f, 0.87f},
    {"Mn", 0.81f, 0.68f, 0.07f, 0.68f},
    {"Fe", 0.75f, 0.62f, 0.31f, 0.01f},
    {"Co", 0.78f, 0.78f, 0.18f, 0.28f},
    {"Ni", 0.70f, 0.28f, 0.68f, 0.81f},
    {"Cu", 0.70f, 0.05f, 0.05f, 0.59f},
    {"Zn", 0.88f, 0.85f, 0.15f, 0.59f},
    {"Ga", 0.69f, 0.05f, 0.15f, 0.49f},
    {"Ge", 1.22f, 0.45f, 0.45f, 0.49f},
    {"As", 1.19f, 0.75f, 0.75f, 0.79f},
    {"Se", 1.98f, 0.95f, 0.15f, 0.59f},
    {"Br", 1.95f, 0.45f, 0.75f, 0.19f},
    {"Kr", 0.88f, 0.95f, 0.65f, 0.89f},
    {"Rb", 1.70f, 0.55f, 0.05f, 0.59f},
    {"Sr", 1.35f, 0.75f, 0.65f, 0.29f},
    {"Y", 1.09f, 0.85f, 0.65f, 0.59f},
    {"Zr", 0.86f, 0.95f, 0.15f, 0.89f},
    {"Nb", 0.82f, 0.15f, 0.35f, 0.59f},
    {"Mo", 0.78f, 0.45f, 0.55f, 0.39f},
    {"Tc", 0.72f, 0.45f, 0.15f, 0.69f},
    {"Ru", 0.76f, 0.35f, 0.95f, 0.19f},
    {"Rh", 0.74f, 0.75f, 0.15f, 0.19f},
    {"Pd", 0.90f, 0.85f, 0.15f, 0.39f},
    {"Ag", 1.08f, 0.95f, 0.15f, 0.79f},
    {"Cd", 1.09f, 0.05f, 0.15f, 0.89f},
    {"In", 0.94f, 0.05f, 0.65f, 0.79f},
    {"Sn", 1.41f, 0.05f, 0.85f, 0.49f},
    {"Sb", 1.38f, 0.25f, 0.85f, 0.79f},
    {"Te", 2.21f, 0.15f, 0.45f, 0.39f},
    {"I", 2.06f, 0.75f, 0.85f, 0.19f},
    {"Xe", 1.08f, 0.05f, 0.45f, 0.59f},
    {"Cs", 1.85f, 0.15f, 0.35f, 0.59f},
    {"Ba", 1.52f, 0.65f, 0.65f, 0.59f},
    {"La", 1.40f, 0.85f, 0.05f, 0.89f},
    {"Ce", 1.30f, 0.95f, 0.05f, 0.29f},
    {"Pr", 1.20f, 0.05f, 0.95f, 0.59f},
    {"Nd", 1.18f, 0.15f, 0.15f, 0.89f},
    {"Pm", 1.17f, 0.45f, 0.45f, 0.59f},
    {"Sm", 1.15f, 0.25f, 0.85f, 0.09f},
    {"Eu", 1.25f, 0.85f, 0.15f, 0.59f},
    {"Gd", 1.13f, 0.15f, 0.75f, 0.19f},
    {"Tb", 1.12f, 0.55f, 0.55f, 0.59f},
    {"Dy", 1.10f, 0.85f, 0.85f, 0.06f},
    {"Ho", 1.10f, 0.35f, 0.45f, 0.59f},
    {"Er", 1.08f, 0.45f, 0.75f, 0.59f},
    {"Tm", 1.07f, 0.75f, 0.15f, 0.09f},
    {"Yb", 1.15f, 0.12f, 0.65f, 0.49f},
    {"Lu", 1.05f, 0.85f, 0.85f, 0.59f},
    {"Hf", 0.85f, 0.95f, 0.35f, 0.69f},
    {"Ta", 0.83f, 0.55f, 0.15f, 0.59f},
    {"W", 0.76f, 0.75f, 0.95f, 0.79f},
    {"Re", 0.72f, 0.55f, 0.45f, 0.59f},
    {"Os", 0.70f, 0.85f, 0.95f, 0.59f},
    {"Ir", 0.76f, 0.05f, 0.05f, 0.59f},
    {"Pt", 0.82f, 0.55f, 0.05f, 0.59f},
    {"Au", 1.00f, 0.55f, 0.45f, 0.59f},
    {"Hg", 1.16f, 0.45f, 0.45f, 0.59f},
    {"Tl", 1.48f, 0.15f, 0.05f, 0.59f},
    {"Pb", 1.33f, 0.05f, 0.75f, 0.59f},
    {"Bi", 1.46f, 0.85f, 0.65f, 0.59f},
    {"Po", 1.08f, 0.35f, 0.35f, 0.59f},
    {"At", 0.76f, 0.15f, 0.65f, 0.89f},
    {"Rn", 1.20f, 0.35f, 0.35f, 0.59f},
}};

// The row whose accepted form the two characters match exactly, or none. A one-letter element is accepted only with
// a blank after it; a two-letter one as written or in capitals.
const Element_Row* find_row(std::string_view symbol) {
  // Missing characters count as blanks, so "H" and "H " find the same row, and an empty symbol
  // becomes two blanks and matches nothing. Characters past the second are not looked at: "Fe3+"
  // gives the row of "Fe".
  const char c1 = symbol.size() >= 1 ? symbol[0] : ' ';
  const char c2 = symbol.size() >= 2 ? symbol[1] : ' ';
  for (const Element_Row& row : Table) {
    const char r1 = row.symbol[0], r2 = row.symbol[1];
    if (r2 == '\0') {
      // The blank test keeps C from taking "Cl": the second character is 'l', so the row of C
      // fails and the scan goes on to the row of Cl.
      if (c1 == r1 && c2 == ' ') return &row;
    } else if (c1 == r1 && (c2 == r2 || c2 == static_cast<char>(r2 - 'a' + 'A'))) {
      // For Fe, r2 is 'e' and 'e' - 'a' + 'A' is 'E', so both "Fe" and "FE" arrive here, while
      // "fe" already fails on its first character.
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

Colour element_colour(std::string_view symbol) {
  const Element_Row* row = find_row(symbol);
  if (!row) return Default_Colour;
  // The rows hold no alpha, so it is set here to 1, the same as in Default_Colour.
  return Colour{row->red, row->green, row->blue, 1.0f};
}

// The result does not tell whether the symbol was known: Default_Radius is 1.0, and so is the
// radius in the row of Au.
float element_radius(std::string_view symbol) {
  const Element_Row* row = find_row(symbol);
  return row ? row->radius : Default_Radius;
}

}  // namespace Element_Defaults
