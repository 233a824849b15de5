// Crystallographic symmetry: operators, space-group records, operator texts, lattices, classes, positions and listings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace ORVL_Crystallographic_Symmetry {

using vx::rt::Arr3;
using vx::rt::FMat;
using vx::rt::FVec;
using vx::rt::M3;
using vx::rt::Mat;
using vx::rt::Text;
using vx::rt::TextRef;
using vx::rt::V3;
using vx::rt::Vec;

// ---------------------------------------------------------------------------------------------
// Records

struct Symmetry_Operator {
  M3<int> Rotation{};
  V3<float> Translation{};
};

// Texts of an orbit hold zero bytes until a constructor fills them: the binary record carries
// them as they are. Constant-evaluable, so that records holding a group in static storage are
// initialised at compile time.
struct Wyckoff_Orbit {
  int Multiplicity = 0;
  int Position_Count = 0;
  Text<40> Orbit_Text;
  FVec<Text<40>, 48> Position_Texts;
  constexpr Wyckoff_Orbit() {
    clear(Orbit_Text);
    for (Text<40>& t : Position_Texts.v) clear(t);
  }

 private:
  static constexpr void clear(Text<40>& t) {
    char* c = t.data();
    for (int i = 0; i < 40; ++i) c[i] = '\0';
  }
};

struct Wyckoff_Info {
  int Orbit_Count = 0;
  FVec<Wyckoff_Orbit, 26> Orbits;
};

struct Space_Group {
  int Number = 0;
  Text<20> HM_Symbol;
  Text<16> Hall_Symbol;
  Text<90> Generalized_Hall_Symbol;
  Text<12> Crystal_System;
  Text<5> Laue_Class;
  Text<5> Point_Group;
  Text<5> Setting_Choice;
  Text<90> Setting_Text;
  bool Hexagonal_Axes = false;
  Text<1> Lattice_Letter;
  Text<2> Lattice_Symbol;
  int Centring_Count = 0;
  Mat<float> Centring_Vectors;
  Text<51> Centring_Text;
  Text<80> Centrosymmetry_Text;
  int Centrosymmetry_Code = 0;
  V3<float> Inversion_Centre{};
  int Reduced_Operator_Count = 0;
  int Multiplicity = 0;
  int Generator_Count = 0;
  Vec<Symmetry_Operator> Operators;
  Vec<Text<50>> Operator_Texts;
  Wyckoff_Info Wyckoff;
  FMat<float, 3, 2> Asymmetric_Unit{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
};

// Releases the three arrays and gives every field its reset value.
void Reset_Space_Group(Space_Group& group);

// ---------------------------------------------------------------------------------------------
// Module state

inline bool Symmetry_Error = false;
inline Text<150> Symmetry_Error_Message;
inline bool Current_Hexagonal_Axes = false;

inline void Reset_Symmetry_Error() {
  Symmetry_Error = false;
  Symmetry_Error_Message = "";
}

// The current lattice: the one set last by Lattice_Centring_Vectors.
inline int Current_Lattice_Code = 0;
inline Text<1> Current_Lattice_Letter;
inline int Current_Centring_Count = 0;
inline Mat<float> Current_Centring_Vectors(3, 192, 0.0f);

// ---------------------------------------------------------------------------------------------
// Constant tables

extern const FVec<Text<12>, 7> Crystal_System_Names;
extern const FVec<Text<51>, 8> Centring_Descriptions;
extern const Vec<Text<26>> Centrosymmetry_Texts;  // indexed 0..2 by centrosymmetry code
extern const FVec<Text<5>, 41> Point_Group_Symbols;

extern const FMat<float, 3, 2> Centring_Translations_A;
extern const FMat<float, 3, 2> Centring_Translations_B;
extern const FMat<float, 3, 2> Centring_Translations_C;
extern const FMat<float, 3, 2> Centring_Translations_I;
extern const FMat<float, 3, 3> Centring_Translations_R;
extern const FMat<float, 3, 4> Centring_Translations_F;
extern const FMat<int, 3, 6> Centring_Twelfths;  // column k is row k of the table
extern const Text<8> Lattice_Letters_By_Code;

// Rotation reference tables: Standard_Rotations(n, i, j) is element (i, j) of rotation n.
extern const Arr3<int> Standard_Rotations;
extern const FVec<Text<10>, 48> Cubic_Operator_Texts;
extern const FVec<Text<14>, 48> Cubic_Element_Texts;
extern const FVec<Text<3>, 48> Cubic_Operation_Labels;
extern const FVec<Text<19>, 48> Cubic_Moment_Texts;
extern const FVec<Text<19>, 48> Cubic_Displacement_Texts;
extern const FVec<Text<14>, 24> Hexagonal_Operator_Texts;
extern const FVec<Text<19>, 24> Hexagonal_Moment_Texts;
extern const FVec<Text<14>, 24> Hexagonal_Element_Texts;
extern const FVec<Text<3>, 24> Hexagonal_Operation_Labels;
extern const FVec<Text<19>, 24> Hexagonal_Displacement_Texts;
extern const FVec<Text<5>, 24> Hexagonal_Seitz_Symbols;
extern const FVec<Text<8>, 48> Cubic_Seitz_Symbols;
extern const FVec<Text<5>, 16> Laue_Class_Symbols;
extern const FVec<Text<3>, 16> Fraction_Texts;
extern const FVec<float, 16> Fraction_Values;

// ---------------------------------------------------------------------------------------------
// Helpers shared by the sources of the module

namespace detail {
// Fraction_Text of a value, trimmed.
std::string fraction(float value);
// The text Position_Text writes, untrimmed; the view holds until the calling thread's next call.
std::string_view position_text_view(const M3<float>& matrix, const V3<float>& translation);
// Lattice-translation test with the group's own centring vectors for the letter Z.
bool group_lattice_translation(const V3<float>& v, const Space_Group& g, std::string_view letter);
V3<float> rotate(const M3<int>& r, const V3<float>& x);
V3<float> reduced(const V3<float>& x);
void set_error(std::string_view message);
// A vector as short fractions, trimmed, in a field of the given length.
std::string listing_vector_text(const V3<float>& v, int length);
// Centring vectors (or anti-translations) first..last two to a listing line, numbered from 1 after the label;
// false when page_lines lines are full before the last.
bool listing_vector_block(int unit, const Mat<float>& vectors, int first, int last, const char* label, int page_lines);
// Rotation part of a coordinate triplet without translations, such as "-x+z,y,-x"; row i gives
// the i-th coordinate of the image.
M3<int> rotation_of_triplet(std::string_view text);
// The translation part of a Seitz symbol: each component as a signed tabulated fraction
// (blank for positive), nothing for a component that is not one of them.
std::string seitz_translation(const V3<float>& t);
// Every field of a group reset as Reset_Space_Group does it but the orbits, which the caller clears or writes.
void reset_all_but_orbits(Space_Group& group);
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Operators and groups

V3<float> Apply_Operator(const Symmetry_Operator& op, const V3<float>& x);
bool Operators_Equal(const Symmetry_Operator& a, const Symmetry_Operator& b);
Symmetry_Operator Operator_Product(const Symmetry_Operator& a, const Symmetry_Operator& b);
bool Operator_Is_New(const Symmetry_Operator& op, int n, const Vec<Symmetry_Operator>& list);
bool Has_Hexagonal_Rotations(int n, const Arr3<int>& rotations);
int Point_Group_Number(std::string_view symbol);
bool Space_Groups_Equal(const Space_Group& g1, const Space_Group& g2);

// ---------------------------------------------------------------------------------------------
// Operator texts

// Check absent counts as true.
void Read_Operator_Text(std::string_view text, int start, M3<int>& rotation, V3<float>& translation,
                        std::optional<bool> check = std::nullopt);
void Read_Operator_Text(std::string_view text, int start, M3<int>& rotation,
                        std::optional<bool> check = std::nullopt);
void Operator_Text(const M3<int>& rotation, const V3<float>& translation, TextRef text);
void Position_Text(const M3<float>& matrix, const V3<float>& translation, TextRef text);
void Operator_Text_From_Parts(const M3<int>& matrix, const V3<float>& origin, TextRef text1,
                              std::optional<TextRef> text2 = std::nullopt);
void Translation_Text(const V3<float>& vector, TextRef text);
void Symmetry_Code_Text(int number, const V3<float>& translation, TextRef text);

// ---------------------------------------------------------------------------------------------
// Lattices

void Lattice_Centring_Vectors(std::string_view symbol);
void Lattice_Centring_Vectors(std::string_view symbol, int count, const Mat<float>& vectors);
bool Is_Lattice_Translation(const V3<float>& v, std::string_view letter);
bool Equal_Operators_Modulo_Lattice(const Symmetry_Operator& op1, const Symmetry_Operator& op2,
                                    std::string_view letter);
void Lattice_Letter_Of_Centring_Set(int count, const Mat<float>& vectors, TextRef letter);
void Lattice_Letter_Of_Known_Centrings(int count, const Mat<float>& vectors, TextRef letter);

// ---------------------------------------------------------------------------------------------
// Crystal system, rotation types, Laue class and point group

void Crystal_System_From_Rotations(int count, const Arr3<int>& rotations, int& code, TextRef letter);
int Rotation_Type(const M3<int>& r);
void Check_Standard_Rotations(const M3<int>& r, int first, int last, int& number);
void Laue_And_Point_Group(const Space_Group& g, TextRef laue, TextRef point);
void Laue_Class_Text(int n, TextRef text);
void Point_Group_Text(int n, TextRef text);
int Laue_Class_Number(std::string_view text);
void Rotation_Moment_Text(const M3<int>& r, TextRef text);
void Rotation_Element_Text(const M3<int>& r, TextRef text);
void Rotation_Element_Label_Text(const M3<int>& r, TextRef text);
void Crystal_System_Of_Operator_Texts(int n, const std::vector<std::string>& texts, int& code, TextRef letter);
template <typename List>
void Crystal_System_Of_Operator_Texts(int n, const List& texts, int& code, TextRef letter) {
  std::vector<std::string> t;
  int m = n < static_cast<int>(texts.size()) ? n : static_cast<int>(texts.size());
  for (int i = 1; i <= m; ++i) t.emplace_back(std::string_view(texts(i)));
  Crystal_System_Of_Operator_Texts(n, t, code, letter);
}

// ---------------------------------------------------------------------------------------------
// Positions

struct Point_List {
  int Point_Count = 0;
  int Point_Spare_Count = 0;
  Mat<float> Point_Coordinates;
};

int Position_Multiplicity(const V3<float>& x, const Space_Group& g);
float Site_Occupancy_Factor(const V3<float>& x, const Space_Group& g);
// The flags act by their presence alone.
void Equivalent_Positions(const V3<float>& x, const Space_Group& g, int& n, Mat<float>& orbit, Vec<int>& op_numbers,
                          std::optional<bool> merge_centring = std::nullopt,
                          std::optional<bool> around_origin = std::nullopt,
                          std::optional<bool> keep_unreduced = std::nullopt);
void Equivalent_Positions(const V3<float>& x, const Space_Group& g, int& n, Mat<float>& orbit,
                          std::optional<bool> merge_centring = std::nullopt,
                          std::optional<bool> around_origin = std::nullopt,
                          std::optional<bool> keep_unreduced = std::nullopt);
int Site_Stabilizer(const V3<float>& x, const Space_Group& g, int& n, Vec<int>& op_numbers, Mat<float>& translations);
void Orbit_And_Sub_Orbits(const V3<float>& x, const Space_Group& g, const Vec<int>& op_list, int& n, Mat<float>& orbit,
                          Vec<int>& sub_orbit, std::optional<bool> primitive_only = std::nullopt);
Symmetry_Operator Operator_Product_Reduced(const Symmetry_Operator& a, const Symmetry_Operator& b,
                                           std::optional<bool> reduce = std::nullopt);
void Allocate_Point_List(Point_List& list, int count, std::optional<bool> with_extra_row = std::nullopt);
void Operator_Text_Product(std::string_view text1, std::string_view text2, TextRef product,
                           std::optional<bool> reduce = std::nullopt);

// Texts of the distinct images of a position, centring translations excluded.
namespace detail {
void position_orbit_texts(const Space_Group& g, std::string_view position, int& count, std::vector<std::string>& texts,
                          int length, int capacity);
}
template <typename List>
void Position_Orbit_Texts(const Space_Group& g, std::string_view position, int& count, List& texts) {
  int capacity = static_cast<int>(texts.size());
  int length = capacity > 0 ? static_cast<int>(texts(1).size()) : 0;
  std::vector<std::string> out;
  detail::position_orbit_texts(g, position, count, out, length, capacity);
  for (int i = 1; i <= capacity; ++i) texts(i) = out[static_cast<size_t>(i - 1)];
}

// ---------------------------------------------------------------------------------------------
// Symmetry elements and Seitz texts

void Symmetry_Operation_Symbol(const M3<int>& r, const V3<float>& t, TextRef symbol);
void Operator_Record_Element_Symbol(const Symmetry_Operator& op, TextRef symbol);
void Operator_Text_To_Element(std::string_view text, TextRef symbol);
void Element_Location_Text(const V3<float>& p, const V3<float>& c, const V3<int>& v, TextRef text);
void Operator_Element_Symbol(std::string_view text, bool& ok, std::optional<TextRef> symbol = std::nullopt);
void Seitz_Symbol_Text(int n, int time_reversal, const V3<float>& t, TextRef text);
void Standard_Operator_Seitz_Text(int n, const V3<float>& t, TextRef text);

// ---------------------------------------------------------------------------------------------
// Displacement-tensor constraints (components 11, 22, 33, 12, 13, 23)

void Tensor_Constraints_Of_Rotation(const M3<int>& r, FVec<int, 6>& codes, FVec<float, 6>& multipliers);
void Tensor_Constraints_Of_Operator_Text(std::string_view text, FVec<int, 6>& codes, FVec<float, 6>& multipliers);

// ---------------------------------------------------------------------------------------------
// Multiplication table and binary record

void Multiplication_Table(const Space_Group& g, Mat<int>& table, std::optional<bool> full = std::nullopt);
void Write_Binary_Space_Group(const Space_Group& g, int unit);
void Read_Binary_Space_Group(Space_Group& g, int unit, bool& success);

// ---------------------------------------------------------------------------------------------
// Listings

void Write_Space_Group_Info(const Space_Group& g, std::optional<int> unit = std::nullopt,
                            std::optional<bool> full = std::nullopt);
void Write_Wyckoff_Positions(const Wyckoff_Info& wyckoff, std::string_view symbol, std::optional<int> unit = std::nullopt,
                             std::optional<bool> sorted = std::nullopt);
void Write_Operator_Line(int unit, int number, const M3<int>& rotation, const V3<float>& translation, float phase,
                         bool magnetic);

// ---------------------------------------------------------------------------------------------
// Magnetic operator texts and the magnetic group listing (the record is the magnetic module's)

// The moment form is chosen by the presence of moment_form alone.
void Magnetic_Operator_Text(const M3<int>& rotation, const M3<int>& moment_rotation, const V3<float>& translation,
                            TextRef text, std::optional<bool> moment_form = std::nullopt);
void Magnetic_Operator_Text(const M3<int>& rotation, const M3<int>& moment_rotation, const V3<float>& translation,
                            TextRef text, std::optional<bool> moment_form, int& time_reversal);
void Read_Magnetic_Operator_Text(std::string_view text, M3<int>& moment_rotation, int& time_reversal,
                                 std::optional<bool> check = std::nullopt);
void Read_Symmetry_Code(std::string_view text, int& number, V3<int>& translation);

}  // namespace ORVL_Crystallographic_Symmetry
