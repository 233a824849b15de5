// Crystallographic symmetry, construction: symbol readers, operator closure, lattice decisions, identification and Set_SpaceGroup.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

namespace ORVL_Crystallographic_Symmetry {

// ---------------------------------------------------------------------------------------------
// Hermann-Mauguin symbols

// HM_Directions(d, p): character p (1..4) of symmetry direction d (1..3).
using HM_Direction_Table = FMat<char, 3, 4>;

void HM_Symbol_Operators(int& System, int& Centrosymmetry, int& Lattice, int& Count, Arr3<int>& Rotations,
                         Mat<float>& Translations, TextRef Lattice_Symbol, std::string_view Symbol);
void Check_HM_Symbol(const HM_Direction_Table& HM_Directions);
void Reduce_Operator_Translations(int Count, int Flag, Mat<float>& Translations, int* Centrosymmetry = nullptr);

// The blank-separated symbol of a compact one as spglib and pymatgen write it ("P2_1/c" -> "P 21/c", "Fd-3m" ->
// "F d -3 m", "Fd-3m:1" -> "F d -3 m:1"): a letter or an axis each, screw orders after "_"; empty for a symbol with a blank
// or one that is not of that form.
std::string Spaced_HM_Symbol(std::string_view Symbol);

bool Is_Rotation_Digit(std::string_view text);
bool Is_Plane_Letter(std::string_view text);
bool Is_Axis_Letter(std::string_view text);
bool Is_Digit_Text(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Hall symbols and identification

void Hall_Symbol_Operators(int& System, int& Centrosymmetry, int& Lattice, int& Count, Arr3<int>& Rotations,
                           Mat<float>& Translations, TextRef Lattice_Symbol, V3<float>& Centre, int& Generator_Count,
                           std::string_view Symbol);

struct Hall_Matrix_Symbol {
  int Order = 0;
  Text<1> Axis;
  Text<1> Reference_Axis;
  Text<3> Translation_Symbols;
};

void Hall_Symbol_From_Operators(Space_Group& Group, std::optional<TextRef> Text = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Generators, closure and lattices

void Lattice_Letter_From_Centrings(int& Count, Mat<float>& Vectors, TextRef Letter);

void Reduced_Operators_From_Generators(int& System_Code, int& Centrosymmetry, int& Lattice_Code, int& Count,
                                       Arr3<int>& Rotations, Mat<float>& Translations, TextRef Lattice_Symbol,
                                       V3<float>& Centre, int& Generator_Count, TextRef Letter,
                                       int* Vector_Count = nullptr, Mat<float>* Vector_List = nullptr);

void Lattice_Type_Of_Operators(int& System, int& Centrosymmetry, int& Lattice, int Count, const Arr3<int>& Rotations,
                               const Mat<float>& Translations, TextRef Lattice_Symbol, V3<float>& Centre,
                               TextRef Lattice_Letter, std::optional<std::string_view> Given_Letter = std::nullopt);

void Generalized_Hall_Symbol_From_Generators(const std::vector<std::string>& Texts, int Count, TextRef Symbol);
template <typename List>
  requires requires(const List& l) { l.size(); l(1); }
void Generalized_Hall_Symbol_From_Generators(const List& Texts, int Count, TextRef Symbol) {
  std::vector<std::string> t;
  int m = Count < static_cast<int>(Texts.size()) ? Count : static_cast<int>(Texts.size());
  for (int i = 1; i <= m; ++i) t.emplace_back(std::string_view(Texts(i)));
  Generalized_Hall_Symbol_From_Generators(t, Count < m ? Count : m, Symbol);
}

namespace detail {
// The operator table of the generator closure, translations in twelfths (0..11).
struct Twelfths_Operator {
  M3<int> Rotation{};
  V3<int> Translation{};
};
inline std::array<Twelfths_Operator, 24> Operator_Table{};
inline int Operator_Table_Count = 0;
inline std::vector<int> Centring_Moduli;
// Set by the Hall reader when the symbol breaks the Hall grammar (as opposed to a well-formed
// symbol whose group cannot be built): such a symbol may still be a Hermann-Mauguin one.
inline bool Hall_Grammar_Failure = false;

// Generator translations are counted in twelfths and reduced into the cell in single precision:
// beyond 1024 cells neither holds them to the 2e-4 by which operators are compared, and the
// conversions leave the integers.
inline bool translation_out_of_range(float x) { return !(std::fabs(x) < 1024.0f); }
inline bool translation_out_of_range(const V3<float>& t) {
  return translation_out_of_range(t(1)) || translation_out_of_range(t(2)) || translation_out_of_range(t(3));
}

void clear_operator_table();
// Appends the products until a pass adds nothing; the message of an overflow carries the count
// when with_count is set.
bool operator_table_products(int lattice_code, bool with_count);
// Conversion, powers and products of g generators.
bool operator_table_generate(int g, const std::vector<M3<int>>& rotations, const std::vector<V3<float>>& translations,
                             int lattice_code);
// Number, symbols, classes, setting code and asymmetric unit of a row of the settings table; the
// Hall symbol is left to the caller, which may keep the spelling it was given.
void fill_from_table_row(Space_Group& g, const ORVL_Symmetry_Tables::Setting_Entry& row);
// Residues modulo M of the sums Lo .. Hi - 1, tabulated at compile time: the closure and the Wyckoff orbits reduce
// translations into the cell at every product, where a division would cost more than the product itself.
template <int M, int Lo, int Hi>
struct Residue_Table {
  std::array<std::uint8_t, Hi - Lo> r{};
  constexpr Residue_Table() {
    for (int s = Lo; s < Hi; ++s) r[static_cast<std::size_t>(s - Lo)] = static_cast<std::uint8_t>(((s % M) + M) % M);
  }
  int operator()(int s) const { return r[static_cast<std::size_t>(s - Lo)]; }
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Space-group construction

// Generators is the caller's list of operator texts (nullptr when absent).
void Set_SpaceGroup(std::string_view Symbol, Space_Group& Group, const std::vector<std::string>* Generators,
                    std::optional<int> Total = std::nullopt, std::optional<std::string_view> Mode = std::nullopt,
                    std::optional<bool> Prefer_Hall = std::nullopt);
inline void Set_SpaceGroup(std::string_view Symbol, Space_Group& Group) { Set_SpaceGroup(Symbol, Group, nullptr); }
inline void Set_SpaceGroup(std::string_view Symbol, Space_Group& Group, std::string_view Mode) {
  Set_SpaceGroup(Symbol, Group, nullptr, std::nullopt, Mode);
}
template <typename List>
  requires requires(const List& l) { l.size(); l(1); }
void Set_SpaceGroup(std::string_view Symbol, Space_Group& Group, const List& Generators,
                    std::optional<int> Total = std::nullopt, std::optional<std::string_view> Mode = std::nullopt,
                    std::optional<bool> Prefer_Hall = std::nullopt) {
  std::vector<std::string> t;
  for (int i = 1; i <= static_cast<int>(Generators.size()); ++i) t.emplace_back(std::string_view(Generators(i)));
  Set_SpaceGroup(Symbol, Group, &t, Total, Mode, Prefer_Hall);
}

// ---------------------------------------------------------------------------------------------
// Settings

struct General_Operator {
  M3<float> Rotation{};
  V3<float> Translation{};
};

// A space group in any setting: real rotations, no Wyckoff block or asymmetric unit.
struct General_Space_Group {
  int Number = 0;
  Text<20> HM_Symbol;
  Text<16> Hall_Symbol;
  Text<90> Generalized_Hall_Symbol;
  Text<12> Crystal_System;
  Text<5> Laue_Class;
  Text<5> Point_Group;
  Text<5> Setting_Choice;
  Text<90> Setting_Text;
  Text<1> Lattice_Letter;
  Text<2> Lattice_Symbol;
  int Centring_Count = 1;
  Mat<float> Centring_Vectors;
  Text<51> Centring_Text;
  Text<80> Centrosymmetry_Text;
  int Centrosymmetry_Code = 0;
  V3<float> Inversion_Centre{};
  int Reduced_Operator_Count = 0;
  int Multiplicity = 0;
  int Generator_Count = 0;
  Vec<General_Operator> Operators;
  Vec<Text<50>> Operator_Texts;
};

void Setting_Transformation_Text(const M3<float>& Matrix, const V3<float>& Origin, TextRef Text,
                                 std::optional<std::string_view> Matrix_Kind = std::nullopt);
void Setting_Change_NonConv(const M3<float>& Matrix, const V3<float>& Origin, const Space_Group& Group,
                            General_Space_Group& New_Group, std::optional<std::string_view> Matrix_Kind = std::nullopt);
void Copy_General_Space_Group(const General_Space_Group& Source, Space_Group& Destination);

void similar_SG(const M3<float>& Matrix, const V3<float>& Origin, const Space_Group& Group, Space_Group& New_Group,
                std::optional<std::string_view> Matrix_Kind = std::nullopt,
                std::optional<std::string_view> Lattice = std::nullopt);

void Invert_Transformation(const M3<int>& A, const V3<float>& a, M3<int>& B, V3<float>& b);
void Change_Setting_Convention(std::string_view From, std::string_view To, Space_Group& Group, Text<35>& Table_Text,
                               Text<35>& Second_Text);

// Subgroups holds the caller's records. When they cannot hold every subgroup, the error state is set and
// Count is their size: the list is then incomplete. membership[s-1][k-1] tells whether parent operator k
// is in subgroup s; it is filled only when the search ran to its end.
void Translationengleiche_Subgroups(const Space_Group& Group, Vec<Space_Group>& Subgroups, int& Count,
                                    std::vector<std::vector<bool>>* membership);
inline void Translationengleiche_Subgroups(const Space_Group& Group, Vec<Space_Group>& Subgroups, int& Count) {
  Translationengleiche_Subgroups(Group, Subgroups, Count, nullptr);
}
// Membership is any logical array with Membership(k, s), rows() and cols() (for example FMat<bool, 192, 48>).
template <typename Logical2D>
  requires requires(Logical2D& m) { m(1, 1) = true; m.rows(); m.cols(); }
void Translationengleiche_Subgroups(const Space_Group& Group, Vec<Space_Group>& Subgroups, int& Count,
                                    Logical2D& Membership) {
  std::vector<std::vector<bool>> m;
  Translationengleiche_Subgroups(Group, Subgroups, Count, &m);
  if (m.empty() && Count > 0) return;
  for (int s = 1; s <= Membership.cols(); ++s)
    for (int k = 1; k <= Membership.rows(); ++k) Membership(k, s) = false;
  for (int s = 1; s <= Count && s <= Membership.cols() && s <= static_cast<int>(m.size()); ++s)
    for (int k = 1; k <= Membership.rows() && k <= static_cast<int>(m[static_cast<size_t>(s - 1)].size()); ++k)
      Membership(k, s) = m[static_cast<size_t>(s - 1)][static_cast<size_t>(k - 1)];
}

}  // namespace ORVL_Crystallographic_Symmetry
