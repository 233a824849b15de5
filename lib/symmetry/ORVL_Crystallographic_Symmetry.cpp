// Operators, the space-group record, lattices and crystal systems.
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Crystallographic_Symmetry {

namespace {
// Rounded once here and used by both the R table and Lattice_Centring_Vectors, so the two hold
// identical floats.
constexpr float third1 = 1.0f / 3.0f;
constexpr float third2 = 2.0f / 3.0f;
}  // namespace

const FVec<Text<12>, 7> Crystal_System_Names{
    {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"}};

const FVec<Text<51>, 8> Centring_Descriptions{{"  P: { 000 }", "  A: { 000;  0  1/2 1/2 }+", "  B: { 000; 1/2  0  1/2 }+",
                                              "  C: { 000; 1/2 1/2  0  }+", "  I: { 000; 1/2 1/2 1/2 }+",
                                              "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+",
                                              "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
                                              "  Z: { 000;  Unconventional Z-centering vectors  }+"}};

const Vec<Text<26>> Centrosymmetry_Texts = [] {
  Vec<Text<26>> v(0, 2, Text<26>());
  v(0) = "Centric (-1 not at origin)";
  v(1) = "Acentric";
  v(2) = "Centric (-1 at origin)";
  return v;
}();

// The position in this list is the number Point_Group_Number returns, so a symbol inserted in the
// middle renumbers those after it. The last two are second spellings of entries 36 and 39.
const FVec<Text<5>, 41> Point_Group_Symbols{
    {"1",    "-1",  "2",    "m",   "2/m", "222",   "mm2",  "m2m", "2mm", "mmm", "4",   "-4",  "4/m", "422",
     "4mm",  "-42m", "-4m2", "4/mmm", "3",  "-3",   "32",   "3m",  "-3m", "312", "31m", "-31m", "6",  "-6",
     "6/m",  "622", "6mm",  "-62m", "-6m2", "6/mmm", "23", "m-3", "432", "-43m", "m-3m", "m3", "m3m"}};

// The values run column by column, one translation to a column. Column 1 is the zero vector in
// each of these tables, and any_translation relies on that by starting at column 2.
const FMat<float, 3, 2> Centring_Translations_A{0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f};
const FMat<float, 3, 2> Centring_Translations_B{0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f};
const FMat<float, 3, 2> Centring_Translations_C{0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f};
const FMat<float, 3, 2> Centring_Translations_I{0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f};
const FMat<float, 3, 3> Centring_Translations_R{0.0f, 0.0f, 0.0f, third2, third1, third1, third1, third2, third2};
const FMat<float, 3, 4> Centring_Translations_F{0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f,
                                                0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f};
// Centring vectors times twelve, so that they compare as integers: 6 is 1/2, 8 is 2/3 and 4 is
// 1/3. Columns 1 to 4 are A, B, C and I; columns 5 and 6 are the two vectors of R.
const FMat<int, 3, 6> Centring_Twelfths{0, 6, 6, 6, 0, 6, 6, 6, 0, 6, 6, 6, 8, 4, 4, 4, 8, 8};
// The order is that of Current_Lattice_Code: 1 is P, 7 is F, 8 is Z.
const Text<8> Lattice_Letters_By_Code("PABCIRFZ");

// A group is 51 KB of orbit texts and 0.5 KB of the rest: the orbits are cleared to their reset bytes (all zero) in
// one block, which costs less than reading them to find the few a group used (Set_SpaceGroup clears them itself,
// all but those it writes). Every other field is given the value a new record has.
void Reset_Space_Group(Space_Group& group) {
  detail::reset_all_but_orbits(group);
  // Writing raw bytes over the orbits is allowed because they are trivially copyable, which
  // reset_all_but_orbits asserts.
  std::memset(static_cast<void*>(&group.Wyckoff.Orbits.v), 0, sizeof group.Wyckoff.Orbits.v);
}

void detail::reset_all_but_orbits(Space_Group& group) {
  // Most of the size is the orbits: 26 of 1968 bytes each, from two ints and 49 texts of 40
  // characters. When the size or the offset changes, add the new field to the list below before
  // correcting the numbers.
  static_assert(sizeof(Space_Group) == 51728 && offsetof(Space_Group, Wyckoff) == 528,
                "a field added to the group is reset here too");
  static_assert(std::is_trivially_copyable_v<Wyckoff_Orbit>);
  group.Number = 0;
  group.HM_Symbol = Text<20>{};
  group.Hall_Symbol = Text<16>{};
  group.Generalized_Hall_Symbol = Text<90>{};
  group.Crystal_System = Text<12>{};
  group.Laue_Class = Text<5>{};
  group.Point_Group = Text<5>{};
  group.Setting_Choice = Text<5>{};
  group.Setting_Text = Text<90>{};
  group.Hexagonal_Axes = false;
  group.Lattice_Letter = Text<1>{};
  group.Lattice_Symbol = Text<2>{};
  group.Centring_Count = 0;
  group.Centring_Vectors = Mat<float>{};
  group.Centring_Text = Text<51>{};
  group.Centrosymmetry_Text = Text<80>{};
  group.Centrosymmetry_Code = 0;
  group.Inversion_Centre = V3<float>{};
  group.Reduced_Operator_Count = 0;
  group.Multiplicity = 0;
  group.Generator_Count = 0;
  group.Operators = Vec<Symmetry_Operator>{};
  group.Operator_Texts = Vec<Text<50>>{};
  // Repeats the default initializer of the struct; the two must be changed together.
  group.Asymmetric_Unit = FMat<float, 3, 2>{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
  group.Wyckoff.Orbit_Count = 0;
}

// ---------------------------------------------------------------------------------------------

namespace detail {

// Operator and position texts ask for the same few fractions again and again, and writing one through
// the format engine costs far more than finding it again: each text is kept with the value and the
// tolerance it was written with (the search for the fraction depends on both), a bounded number per
// thread.
std::string fraction(float value) {
  static thread_local std::unordered_map<std::uint64_t, std::string> written;
  // The low half holds the bits of the value and the high half those of the tolerance, so a
  // changed tolerance misses the old entries instead of returning their text. Keying on bits also
  // keeps 0.0 and -0.0 apart and lets a NaN be found again, which comparing floats would not.
  const std::uint64_t key = static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value)) |
                            static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(orvl_math_general::epsg)) << 32;
  if (auto it = written.find(key); it != written.end()) return it->second;
  std::string s(40, ' ');
  ORVL_Text_Tools::Fraction_Text(value, TextRef(s));
  std::string text = vx::rt::trim(vx::rt::adjustl(s));
  // The whole store is dropped at 4096 entries. Callers hold copies, so clearing does not disturb
  // a text already returned.
  if (written.size() >= 4096) written.clear();
  written.emplace(key, text);
  return text;
}

// The sums are taken column by column, then the translation is added by the caller.
V3<float> rotate(const M3<int>& r, const V3<float>& x) {
  V3<float> y{};
  for (int i = 1; i <= 3; ++i) {
    float s = 0.0f;
    for (int k = 1; k <= 3; ++k) s += static_cast<float>(r(i, k)) * x(k);
    y(i) = s;
  }
  return y;
}

V3<float> reduced(const V3<float>& x) { return orvl_math_general::modulo_lat(x); }

// The flag stays up until Reset_Symmetry_Error runs. Both forms of Lattice_Centring_Vectors clear
// it on entry; Crystal_System_From_Rotations does not, so its caller should clear it first.
void set_error(std::string_view message) {
  Symmetry_Error = true;
  Symmetry_Error_Message = message;
}

namespace {
bool integral(const V3<float>& v) { return orvl_math_general::zbelongv(v); }

// V matches a centring vector when their difference is integral, so it need not be reduced to the
// cell first. For C, (-1/2, 1/2, 0) gives the difference (1, 0, 0) and matches. The zero vector in
// column 1 is skipped because Is_Lattice_Translation has already tested V itself.
template <int N>
bool any_translation(const V3<float>& v, const FMat<float, 3, N>& table) {
  for (int k = 2; k <= N; ++k) {
    V3<float> d{table(1, k) - v(1), table(2, k) - v(2), table(3, k) - v(3)};
    if (integral(d)) return true;
  }
  return false;
}

// The same test for a list whose length is known at run time. The count includes the zero vector
// in column 1, so a count of 1 finds nothing.
bool any_column(const V3<float>& v, const Mat<float>& vectors, int count) {
  int last = count < vectors.ubound(2) ? count : vectors.ubound(2);
  for (int k = 2; k <= last; ++k) {
    V3<float> d{vectors(1, k) - v(1), vectors(2, k) - v(2), vectors(3, k) - v(3)};
    if (integral(d)) return true;
  }
  return false;
}

// Steps 2 to 4 of the test once V is known not to be integral; Z is answered by the caller.
int standard_letter(std::string_view letter) {
  // Capital and small letters stand in pairs, so half the offset gives the number: 'c' is at
  // offset 5, and 5 / 2 + 1 = 3. P is not listed and gives 0, which leaves it with integral
  // translations alone.
  static const char* names = "AaBbCcIiRrFf";
  if (vx::rt::len_trim(letter) != 1) return 0;
  const char* p = std::strchr(names, letter[0]);
  return p ? static_cast<int>((p - names) / 2) + 1 : 0;
}

// The numbers are those of standard_letter, each one less than the Current_Lattice_Code of the
// same letter.
bool standard_translation(const V3<float>& v, int which) {
  switch (which) {
    case 1: return any_translation(v, Centring_Translations_A);
    case 2: return any_translation(v, Centring_Translations_B);
    case 3: return any_translation(v, Centring_Translations_C);
    case 4: return any_translation(v, Centring_Translations_I);
    case 5: return any_translation(v, Centring_Translations_R);
    case 6: return any_translation(v, Centring_Translations_F);
    default: return false;
  }
}
}  // namespace

// Z is answered from the group's own vectors because Is_Lattice_Translation would use the current
// lattice of the module, which may have been set for another group.
bool group_lattice_translation(const V3<float>& v, const Space_Group& g, std::string_view letter) {
  if (vx::rt::same(letter, "Z")) {
    if (integral(v)) return true;
    // A reset group has no centring array, so this must come before any_column reads its bounds.
    if (!g.Centring_Vectors.allocated()) return false;
    return any_column(v, g.Centring_Vectors, g.Centring_Count);
  }
  return Is_Lattice_Translation(v, letter);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Operators and groups

V3<float> Apply_Operator(const Symmetry_Operator& op, const V3<float>& x) {
  V3<float> y = detail::rotate(op.Rotation, x);
  for (int i = 1; i <= 3; ++i) y(i) = y(i) + op.Translation(i);
  return y;
}

// Translations are compared as they stand, not modulo the lattice: 0 and 1 differ here. The
// tolerance takes 0.3333 as 1/3 but not 0.333, which is off by 0.00033. Use
// Equal_Operators_Modulo_Lattice where a lattice translation should not count.
bool Operators_Equal(const Symmetry_Operator& a, const Symmetry_Operator& b) {
  for (int i = 1; i <= 3; ++i)
    if (std::fabs(a.Translation(i) - b.Translation(i)) > 2.0e-4f) return false;
  return a.Rotation == b.Rotation;
}

// The product applies b first, then a: the rotation is Ra Rb and the translation Ra tb + ta. The
// translation is not reduced to the cell, so a twofold screw with translation 1/2 along its axis,
// multiplied by itself, gives 1 there and not 0.
Symmetry_Operator Operator_Product(const Symmetry_Operator& a, const Symmetry_Operator& b) {
  Symmetry_Operator c;
  c.Rotation = vx::rt::matmul(a.Rotation, b.Rotation);
  c.Translation = detail::rotate(a.Rotation, b.Translation);
  for (int i = 1; i <= 3; ++i) c.Translation(i) = c.Translation(i) + a.Translation(i);
  return c;
}

// Looks at the entries up to index n, or to the end of the list if that comes first; with none to
// look at, the operator is new. Translations must be reduced the same way on both sides, since
// Operators_Equal does not reduce them.
bool Operator_Is_New(const Symmetry_Operator& op, int n, const Vec<Symmetry_Operator>& list) {
  int last = n < list.ubound() ? n : list.ubound();
  for (int k = list.lbound(); k <= last; ++k)
    if (Operators_Equal(op, list(k))) return false;
  return true;
}

// On hexagonal axes a rotation such as -y,x-y,z has a column with two non-zero entries, here (-1,
// -1, 0), whose absolute sum is 2. Rotations that just permute the axes or change their signs have
// sums of 1. The search starts at 2, taking the first operator as the identity.
bool Has_Hexagonal_Rotations(int n, const Arr3<int>& rotations) {
  int last = n < rotations.ubound(3) ? n : rotations.ubound(3);
  for (int k = 2; k <= last; ++k)
    for (int j = 1; j <= 2; ++j) {
      int s = std::abs(rotations(1, j, k)) + std::abs(rotations(2, j, k)) + std::abs(rotations(3, j, k));
      if (s > 1) return true;
    }
  return false;
}

int Point_Group_Number(std::string_view symbol) {
  Text<5> s(symbol);
  for (int k = 1; k <= 41; ++k)
    if (s.view() == Point_Group_Symbols(k).view()) {
      // The spellings m3 and m3m get the numbers of m-3 and m-3m.
      if (k == 40) return 36;
      if (k == 41) return 39;
      return k;
    }
  return 0;
}

// A group with Multiplicity 0, as after a reset, equals no group, not even itself.
bool Space_Groups_Equal(const Space_Group& g1, const Space_Group& g2) {
  if (g1.Multiplicity == 0 || g2.Multiplicity == 0 || g1.Multiplicity != g2.Multiplicity) return false;
  return ORVL_Text_Tools::Same_Text_Set(g1.Operator_Texts, g1.Multiplicity, g2.Operator_Texts, g2.Multiplicity);
}

// ---------------------------------------------------------------------------------------------
// Lattices

void Lattice_Centring_Vectors(std::string_view symbol) {
  // Sets the module's current lattice, which Is_Lattice_Translation later reads for the letter Z.
  // Columns beyond the new count keep what an earlier call wrote, so readers must stop at
  // Current_Centring_Count.
  Reset_Symmetry_Error();
  std::string s = vx::rt::adjustl(symbol);
  char letter = ' ';
  // Blanks and minus signs are passed over, so "-C" is read as C. A symbol with nothing else
  // leaves the letter blank and ends in the error case.
  for (char c : s)
    if (c != ' ' && c != '-') {
      letter = c;
      break;
    }
  Current_Centring_Count = 1;
  for (int i = 1; i <= 3; ++i) Current_Centring_Vectors(i, 1) = 0.0f;
  // The vectors are given without the zero vector, which already fills column 1, so k starts at 1
  // and the count includes it: 1 for P, 4 for F.
  auto set = [](int code, char l, std::initializer_list<V3<float>> vs) {
    Current_Lattice_Code = code;
    Current_Lattice_Letter = std::string(1, l);
    int k = 1;
    for (const V3<float>& v : vs) {
      ++k;
      for (int i = 1; i <= 3; ++i) Current_Centring_Vectors(i, k) = v(i);
    }
    Current_Centring_Count = k;
  };
  switch (letter) {
    case 'P': case 'p': set(1, 'P', {}); return;
    case 'A': case 'a': set(2, 'A', {{0.0f, 0.5f, 0.5f}}); return;
    case 'B': case 'b': set(3, 'B', {{0.5f, 0.0f, 0.5f}}); return;
    case 'C': case 'c': set(4, 'C', {{0.5f, 0.5f, 0.0f}}); return;
    case 'I': case 'i': set(5, 'I', {{0.5f, 0.5f, 0.5f}}); return;
    case 'R': case 'r': set(6, 'R', {{third2, third1, third1}, {third1, third2, third2}}); return;
    case 'F': case 'f': set(7, 'F', {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}}); return;
    // The count is back at 1 here, but Current_Lattice_Code still holds the value of the previous
    // call. The error flag must be checked before the code is used.
    case 'Z': case 'z': case 'X': case 'x':
      Current_Lattice_Letter = std::string(1, letter);
      detail::set_error("Unconventional Lattice Symbol Z needs centring vectors");
      return;
    default:
      Current_Lattice_Letter = std::string(1, letter);
      detail::set_error(std::string("Wrong Lattice Symbol ") + letter);
      return;
  }
}

// The count and the vectors matter for Z and X alone; other letters go to the form above. The
// count leaves out the zero vector. Do not pass Current_Centring_Vectors itself: each column is
// written one place after the one it is read from, so the copy would overwrite its own source.
void Lattice_Centring_Vectors(std::string_view symbol, int count, const Mat<float>& vectors) {
  std::string s = vx::rt::adjustl(symbol);
  char letter = ' ';
  for (char c : s)
    if (c != ' ' && c != '-') {
      letter = c;
      break;
    }
  if (letter != 'Z' && letter != 'z' && letter != 'X' && letter != 'x') {
    Lattice_Centring_Vectors(symbol);
    return;
  }
  Reset_Symmetry_Error();
  Current_Centring_Count = 1;
  for (int i = 1; i <= 3; ++i) Current_Centring_Vectors(i, 1) = 0.0f;
  // The array holds 192 translations; the vectors given must also be there to be copied.
  int available = vectors.allocated() ? vectors.ubound(2) - vectors.lbound(2) + 1 : 0;
  // 191 vectors and the zero vector fill the 192 columns. The last condition asks for at least
  // three rows. A count of 0 passes even with an unallocated array and gives a Z lattice with the
  // zero vector alone.
  if (count < 0 || count > 191 || count > available || (count > 0 && vectors.ubound(1) - vectors.lbound(1) < 2)) {
    Current_Lattice_Letter = std::string(1, letter);
    detail::set_error("Too many or missing centring vectors for the unconventional lattice Z");
    return;
  }
  Current_Lattice_Code = 8;
  Current_Lattice_Letter = "Z";
  // Indices are taken from the lower bounds of the array given, so it need not start at 1.
  for (int k = 1; k <= count; ++k)
    for (int i = 1; i <= 3; ++i)
      Current_Centring_Vectors(i, k + 1) = vectors(vectors.lbound(1) + i - 1, vectors.lbound(2) + k - 1);
  Current_Centring_Count = count + 1;
}

// For Z the answer depends on the last call of Lattice_Centring_Vectors. P and unknown letters
// accept integral vectors alone.
bool Is_Lattice_Translation(const V3<float>& v, std::string_view letter) {
  if (orvl_math_general::zbelongv(v)) return true;
  int which = detail::standard_letter(letter);
  if (which > 0) return detail::standard_translation(v, which);
  if (vx::rt::len_trim(letter) == 1 && letter[0] == 'Z')
    return detail::any_column(v, Current_Centring_Vectors, Current_Centring_Count);
  return false;
}

// With C, the translations (0, 0, 1/2) and (1/2, 1/2, 1/2) differ by a centring vector, so
// operators with the same rotation and these translations are equal.
bool Equal_Operators_Modulo_Lattice(const Symmetry_Operator& op1, const Symmetry_Operator& op2,
                                    std::string_view letter) {
  V3<float> d = op1.Translation - op2.Translation;
  if (!Is_Lattice_Translation(d, letter)) return false;
  return op1.Rotation == op2.Rotation;
}

namespace {
// The count and the vectors leave out the zero vector, which matches no row of the table and would
// turn a strict answer into Z. Components should lie from 0 up to 1: -1/3 becomes -4 and is not
// recognised as 2/3.
void lattice_letter(int count, const Mat<float>& vectors, TextRef letter, bool strict) {
  if (count <= 0) {
    letter = "P";
    return;
  }
  // F has the most centring vectors of the standard lattices, three, so a longer list cannot be
  // one of them.
  if (strict && count >= 4) {
    letter = "Z";
    return;
  }
  bool flag[7] = {false, false, false, false, false, false, false};  // A B C I R
  int available = vectors.allocated() ? vectors.ubound(2) - vectors.lbound(2) + 1 : 0;
  int last = count < available ? count : available;
  for (int k = 1; k <= last; ++k) {
    int iv[3];
    for (int i = 0; i < 3; ++i)
      iv[i] = vx::rt::nint(12.0f * vectors(vectors.lbound(1) + i, vectors.lbound(2) + k - 1));
    int row = 0;
    for (int r = 1; r <= 6 && row == 0; ++r)
      if (iv[0] == Centring_Twelfths(1, r) && iv[1] == Centring_Twelfths(2, r) && iv[2] == Centring_Twelfths(3, r))
        row = r;
    if (row == 0) {
      if (strict) {
        letter = "Z";
        return;
      }
      continue;
    }
    // Both R vectors set the same flag, so either one is enough for R.
    flag[row <= 5 ? row : 5] = true;
  }
  int abc = (flag[1] ? 1 : 0) + (flag[2] ? 1 : 0) + (flag[3] ? 1 : 0);
  // Two of the face centrings imply the third: (0, 1/2, 1/2) + (1/2, 0, 1/2) is (1/2, 1/2, 1),
  // which is C modulo the lattice.
  if (abc >= 2) {
    letter = "F";
    return;
  }
  const char* letters = " ABCIR";
  char l = 'P';
  for (int r = 1; r <= 5; ++r)
    if (flag[r]) l = letters[r];
  letter = std::string(1, l);
}
}  // namespace

void Lattice_Letter_Of_Centring_Set(int count, const Mat<float>& vectors, TextRef letter) {
  lattice_letter(count, vectors, letter, true);
}

// Vectors outside the table are passed over, so a list with no known vector gives P where
// Lattice_Letter_Of_Centring_Set gives Z.
void Lattice_Letter_Of_Known_Centrings(int count, const Mat<float>& vectors, TextRef letter) {
  lattice_letter(count, vectors, letter, false);
}

// ---------------------------------------------------------------------------------------------
// Crystal system

void Crystal_System_From_Rotations(int count, const Arr3<int>& rotations, int& code, TextRef letter) {
  // Counts the rotations by type and reads the system from the counts. The set must hold each
  // rotation once, without the copies that an inversion centre or centring adds: 2/m is recognised
  // by one twofold operation, but its full set has a twofold and a mirror, which count as 2 and
  // fall through to triclinic.
  int n[13] = {};  // kind k at n[k + 6]
  int last = count < rotations.ubound(3) ? count : rotations.ubound(3);
  for (int k = 1; k <= last; ++k) {
    M3<int> r{};
    // The operator number is the last index here, whereas Standard_Rotations has it first.
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) r(i, j) = rotations(i, j, k);
    int kind = Rotation_Type(r);
    if (kind == 0) {
      // Code and letter are left untouched on this return, so the caller must look at
      // Symmetry_Error before using them.
      detail::set_error(" Axes rotation wrong");
      return;
    }
    ++n[kind + 6];
  }
  auto c = [&](int k) { return n[k + 6]; };
  // The order of the tests matters, since higher systems also contain the lower axes: 23 has three
  // twofold rotations like 222, 622 has two threefold ones like 3, and 4 has a single twofold like
  // 2. Proper and improper axes are added together, so -6 counts as hexagonal. The codes index
  // Crystal_System_Names.
  if (c(3) + c(-3) == 8) {
    code = 7;
    letter = "c";
  } else if (c(6) + c(-6) == 2) {
    code = 6;
    letter = "h";
  } else if (c(3) + c(-3) == 2) {
    code = 5;
    letter = "h";
  } else if (c(4) + c(-4) == 2) {
    code = 4;
    letter = "t";
  } else if (c(2) + c(-2) == 3) {
    code = 3;
    letter = "o";
  } else if (c(2) + c(-2) == 1) {
    code = 2;
    letter = "m";
  } else {
    // Whatever matches no count above ends here, an empty set included.
    code = 1;
    letter = "a";
  }
}

}  // namespace ORVL_Crystallographic_Symmetry
