// Hall symbols: reading them into operators, deriving them from operators and identifying the group; generalized symbols.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "rt/intrinsics.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Crystallographic_Symmetry {

namespace {

M3<int> identity3() { return M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}; }

M3<int> rot(std::string_view text) { return detail::rotation_of_triplet(text); }

// Maps any whole number of twelfths the file produces, negative ones included, onto 0 to 11. For
// -5 the steps are 43, 7, 19 and 7, so a shift of -5/12 is stored as 7/12.
int red12(int c) { return ((c + 48) % 12 + 12) % 12; }

// One standard rotation with the order and axis character that name it in a symbol. The reference
// field is filled for the two diagonal axis marks, where it tells which principal axis the
// two-fold lies across.
struct Hall_Reference {
  int order;
  char axis;
  char reference;
  M3<int> r;
};

// Holds proper rotations only; users compare or negate to cover the improper ones. The identity is
// not listed, nor are the inverse three-, four- and six-fold turns, so a search here keeps one
// rotation of each such pair. Built once, on the first call.
const std::vector<Hall_Reference>& hall_references() {
  static const std::vector<Hall_Reference> t = {
      {2, 'x', ' ', rot("x,-y,-z")},   {2, 'y', ' ', rot("-x,y,-z")},  {2, 'z', ' ', rot("-x,-y,z")},
      {3, 'x', ' ', rot("x,-z,y-z")},  {3, 'y', ' ', rot("-x+z,y,-x")}, {3, 'z', ' ', rot("-y,x-y,z")},
      {4, 'x', ' ', rot("x,-z,y")},    {4, 'y', ' ', rot("z,y,-x")},   {4, 'z', ' ', rot("-y,x,z")},
      {6, 'x', ' ', rot("x,y-z,y")},   {6, 'y', ' ', rot("z,y,-x+z")}, {6, 'z', ' ', rot("x-y,x,z")},
      {2, '\'', 'x', rot("-x,-z,-y")}, {2, '\'', 'y', rot("-z,-y,-x")}, {2, '\'', 'z', rot("-y,-x,-z")},
      {2, '"', 'x', rot("-x,z,y")},    {2, '"', 'y', rot("z,-y,x")},   {2, '"', 'z', rot("y,x,-z")},
      {3, '*', ' ', rot("z,x,y")}};
  return t;
}

// Translation letters in their search order, in twelfths.
const std::vector<std::pair<char, V3<int>>>& hall_letters() {
  // The order decides how translation_letters spells a vector: n precedes a, b and c so that
  // (6,6,6) becomes "n" and not "abc", and the halves precede the quarters so that 6 along x
  // becomes "a" and not "uu".
  static const std::vector<std::pair<char, V3<int>>> t = {
      {'n', {6, 6, 6}}, {'a', {6, 0, 0}}, {'b', {0, 6, 0}}, {'c', {0, 0, 6}},
      {'d', {3, 3, 3}}, {'u', {3, 0, 0}}, {'v', {0, 3, 0}}, {'w', {0, 0, 3}}};
  return t;
}

// Folds capitals to lower case, because the symbol reader works on upper-case text. An unknown
// character yields -1 in each component, which no listed letter has, so is_translation_letter
// needs to test just the first one.
V3<int> letter_vector(char c) {
  char l = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const auto& [k, v] : hall_letters())
    if (k == l) return v;
  return V3<int>{-1, -1, -1};
}

bool is_translation_letter(char c) { return letter_vector(c)(1) >= 0; }

// A generator as read from the symbol. The order is stored without sign and the sign goes into
// improper. The translation is in twelfths and may leave the range 0 to 11 until it is copied into
// the operator table.
struct Hall_Generator {
  int order = 0;
  bool improper = false;
  char axis = ' ';
  M3<int> r{};
  V3<int> t{0, 0, 0};
};

// Turns order, axis and sign into a matrix and returns false for a combination the grammar does
// not allow. g.r is set on success only, so the caller must check the result before using g.
bool generator_rotation(Hall_Generator& g, int index, char first_axis) {
  char a = g.axis;
  M3<int> m{};
  if (g.order == 1) {
    if (a != 'X' && a != 'Y' && a != 'Z') return false;
    m = identity3();
  } else if (a == '\'' || a == '"') {
    // The marks ' and " describe a two-fold relative to the first generator's axis, so they mean
    // nothing on the first generator itself. After a first axis of * only ' is accepted.
    if (g.order != 2 || index == 1) return false;
    if (a == '\'') {
      if (first_axis == 'X') m = rot("-x,-z,-y");
      else if (first_axis == 'Y') m = rot("-z,-y,-x");
      else if (first_axis == 'Z' || first_axis == '*') m = rot("-y,-x,-z");
      else return false;
    } else {
      if (first_axis == 'X') m = rot("-x,z,y");
      else if (first_axis == 'Y') m = rot("z,-y,x");
      else if (first_axis == 'Z') m = rot("y,x,-z");
      else return false;
    }
  } else if (a == '*') {
    if (g.order != 3) return false;
    m = rot("z,x,y");
  } else {
    // Symbols carry the axis in capitals while the reference table uses small letters, hence the
    // conversion before the search. An order without an entry for the axis, or a stray axis
    // character, ends with found still false.
    char l = static_cast<char>(a - 'X' + 'x');
    bool found = false;
    for (const Hall_Reference& h : hall_references())
      if (h.order == g.order && h.axis == l) {
        m = h.r;
        found = true;
      }
    if (!found) return false;
  }
  g.r = g.improper ? -m : m;
  return true;
}

// Lattice reduction of a vector in twelfths by the centring vectors of a letter.
V3<int> hall_lattice_reduce(const V3<int>& w, char letter) {
  std::vector<V3<int>> cs;
  switch (letter) {
    case 'A': cs = {{0, 6, 6}}; break;
    case 'B': cs = {{6, 0, 6}}; break;
    case 'C': cs = {{6, 6, 0}}; break;
    case 'I': cs = {{6, 6, 6}}; break;
    case 'R': cs = {{8, 4, 4}, {4, 8, 8}}; break;
    case 'F': cs = {{6, 6, 0}, {6, 0, 6}, {0, 6, 6}}; break;
    default: return w;
  }
  V3<int> best = w;
  int bs = w(1) + w(2) + w(3);
  for (const V3<int>& c : cs) {
    V3<int> cand{red12(w(1) - c(1)), red12(w(2) - c(2)), red12(w(3) - c(3))};
    int s = cand(1) + cand(2) + cand(3);
    if (s < bs) {
      bs = s;
      best = cand;
    }
  }
  return best;
}

// Greedy spelling: each pass takes the first letter in table order that still fits and subtracts
// it. (9,9,9) gives "nd" and (6,0,9) gives "acw". At most three letters are written, and whatever
// is left over is dropped without a message, so (4,0,0) gives just "u".
std::string translation_letters(V3<int> v) {
  std::string out;
  for (int pass = 0; pass < 3 && v != V3<int>{0, 0, 0}; ++pass)
    for (const auto& [l, u] : hall_letters())
      if (v(1) >= u(1) && v(2) >= u(2) && v(3) >= u(3)) {
        v = v - u;
        out += l;
        break;
      }
  return out;
}

// ---- Operator sets of table rows, for identification by comparison ----

using Op_Key = std::tuple<std::array<int, 9>, int, int, int>;

// Rounding to twelfths makes float translations comparable exactly: 0.3333 and -0.6667 both become
// 4. The result is a tuple of integers, so keys can be sorted and tested for equality.
Op_Key key_of(const M3<int>& r, const V3<float>& t) {
  std::array<int, 9> a{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) a[static_cast<size_t>((i - 1) * 3 + j - 1)] = r(i, j);
  return {a, red12(vx::rt::nint(12.0f * t(1))), red12(vx::rt::nint(12.0f * t(2))), red12(vx::rt::nint(12.0f * t(3)))};
}

// Sorting and removing duplicates makes the list a canonical form, so comparing two vectors with
// == compares the operator sets whatever order they were generated in. row_keys must finish its
// lists the same way.
std::vector<Op_Key> group_keys(const Space_Group& g) {
  std::vector<Op_Key> k;
  int m = std::min(g.Multiplicity, g.Operators.size());
  for (int i = 1; i <= m; ++i) k.push_back(key_of(g.Operators(i).Rotation, g.Operators(i).Translation));
  std::sort(k.begin(), k.end());
  k.erase(std::unique(k.begin(), k.end()), k.end());
  return k;
}

// Full operator set of a setting row, built from its Hall symbol; the module state is left as found.
const std::vector<Op_Key>& row_keys(int row) {
  static std::vector<std::vector<Op_Key>> cache;
  static std::vector<bool> done;
  int rows = ORVL_Symmetry_Tables::Setting_Table.size();
  // The cache is thrown away when the number of table rows changes. Only the count is compared, so
  // editing a row in place does not refresh its entry.
  if (static_cast<int>(cache.size()) != rows) {
    cache.assign(static_cast<size_t>(rows), {});
    done.assign(static_cast<size_t>(rows), false);
  }
  size_t r = static_cast<size_t>(row - 1);
  // done is kept apart from the keys because a row whose symbol fails is stored as an empty set;
  // testing for emptiness would parse such a row again on each call.
  if (done[r]) return cache[r];
  // Reading a symbol resets the error state, and the loops below use the centring values that
  // belong to the row, so the caller's values are set aside here and put back once the keys are
  // finished.
  bool err = Symmetry_Error;
  Text<150> msg = Symmetry_Error_Message;
  int lc = Current_Lattice_Code, cc = Current_Centring_Count;
  Text<1> ll = Current_Lattice_Letter;
  Mat<float> cv = Current_Centring_Vectors;
  int sys = 0, centro = 0, lat = 0, n = 0, ng = 0;
  Arr3<int> R(3, 3, 24);
  Mat<float> T(3, 24);
  Text<2> ls;
  V3<float> c{};
  Hall_Symbol_Operators(sys, centro, lat, n, R, T, ls, c, ng, ORVL_Symmetry_Tables::Setting_Table(row).Hall_Symbol.view());
  std::vector<Op_Key> keys;
  if (!Symmetry_Error) {
    for (int k = 1; k <= n; ++k) {
      M3<int> m{};
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) m(i, j) = R(i, j, k);
      V3<float> t{T(1, k), T(2, k), T(3, k)};
      // No copy without a centring vector is added separately, so the set is complete only because
      // the centring list itself holds the zero vector.
      for (int v = 1; v <= Current_Centring_Count; ++v) {
        V3<float> cvv{Current_Centring_Vectors(1, v), Current_Centring_Vectors(2, v), Current_Centring_Vectors(3, v)};
        keys.push_back(key_of(m, t + cvv));
        // Combining x -> Rx + t with an inversion at c gives x -> -Rx + 2c - t. With code 2 the
        // centre is the origin and c is zero, so the same formula serves both centrosymmetric
        // codes.
        if (centro != 1) keys.push_back(key_of(-m, c * 2.0f - t + cvv));
      }
    }
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  Symmetry_Error = err;
  Symmetry_Error_Message = msg;
  Current_Lattice_Code = lc;
  Current_Centring_Count = cc;
  Current_Lattice_Letter = ll;
  Current_Centring_Vectors = cv;
  cache[r] = std::move(keys);
  done[r] = true;
  return cache[r];
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void Hall_Symbol_Operators(int& System, int& Centrosymmetry, int& Lattice, int& Count, Arr3<int>& Rotations,
                           Mat<float>& Translations, TextRef Lattice_Symbol, V3<float>& Centre, int& Generator_Count,
                           std::string_view Symbol) {
  // Outputs get defaults before any check, so an early return leaves Count and System at zero.
  // Centrosymmetry is 1 without inversion, 2 with the inversion at the origin and 0 with it at
  // Centre. Failures are reported through Symmetry_Error, not by a return value.
  System = 0;
  Centrosymmetry = 1;
  Lattice = 0;
  Count = 0;
  Generator_Count = 1;
  Centre = V3<float>{0.0f, 0.0f, 0.0f};
  Lattice_Symbol = "  ";
  Rotations.fill(0);
  Translations.fill(0.0f);
  Reset_Symmetry_Error();
  // Callers own the work arrays and must size them for 24 operators, the number the copy loop at
  // the end may have to fill.
  if (Rotations.extent(1) < 3 || Rotations.extent(2) < 3 || Rotations.extent(3) < 24 || Translations.rows() < 3 ||
      Translations.cols() < 24) {
    detail::set_error(" Work arrays too small for the operators of a Hall symbol");
    return;
  }
  std::string s = vx::rt::upper(vx::rt::adjustl(vx::rt::fit(Symbol, 16)));
  int n = vx::rt::len_trim(s);
  // One-based access that yields a blank outside the string, so the parser can look one character
  // ahead without a bounds test.
  auto ch = [&](int i) { return (i >= 1 && i <= static_cast<int>(s.size())) ? s[static_cast<size_t>(i - 1)] : ' '; };
  // Raised by bad for grammar errors and cleared on each call. An unknown lattice letter sets the
  // error text without raising it, so the two cases can be told apart afterwards.
  detail::Hall_Grammar_Failure = false;
  auto bad = [&](std::string_view why) {
    detail::Hall_Grammar_Failure = true;
    detail::set_error(std::string(" Wrong Hall symbol: ") + std::string(vx::rt::trim(Symbol)) + " (" + std::string(why) + ")");
  };
  int lpos;
  if (ch(1) == '-') {
    Centrosymmetry = 2;
    lpos = 2;
  } else {
    lpos = 1;
    // The search for an explicit "-1" stops before the parenthesis, since an origin shift such as
    // (0 0 -1) contains the same two characters. The last occurrence is taken because the
    // inversion closes the generator list.
    int paren = vx::rt::index(s, "(");
    std::string head = paren > 0 ? s.substr(0, static_cast<size_t>(paren - 1)) : s;
    int p = vx::rt::index(head, "-1", true);
    if (p > 0) {
      V3<int> v{0, 0, 0};
      // Everything after the "-1" has to be a translation letter. The scan runs to the end of the
      // symbol, so an explicit inversion followed by an origin shift is refused.
      for (int i = p + 2; i <= n; ++i) {
        char c = ch(i);
        if (c == ' ') continue;
        if (!is_translation_letter(c)) {
          bad("inversion translation");
          return;
        }
        v = v + letter_vector(c);
      }
      for (int i = 1; i <= 3; ++i) v(i) = v(i) % 12;
      if (v == V3<int>{0, 0, 0}) {
        Centrosymmetry = 2;
      } else {
        Centrosymmetry = 0;
        // The letters give the translation of the inversion, which is twice its centre, hence 24
        // and not 12. For "-1n" the translation is (6,6,6) twelfths and the centre is
        // (1/4,1/4,1/4).
        Centre = V3<float>{static_cast<float>(v(1)) / 24.0f, static_cast<float>(v(2)) / 24.0f,
                           static_cast<float>(v(3)) / 24.0f};
      }
      // Cuts the inversion and the blank before it off the text, so the generator loop below does
      // not read it again as a one-fold axis.
      n = p - 2;
    }
  }
  char letter = ch(lpos);
  size_t li = std::string_view("PABCIRF").find(letter);
  if (letter == ' ' || li == std::string_view::npos) {
    detail::set_error(" IBRAVL is Equal Zero");
    return;
  }
  Lattice = static_cast<int>(li) + 1;
  if (lpos + 1 <= n && ch(lpos + 1) != ' ') {
    bad("lattice letter");
    return;
  }
  std::vector<Hall_Generator> gens;
  V3<int> shift{0, 0, 0};
  bool has_shift = false;
  int start = lpos + 2;
  while (start <= n) {
    // A generator runs to the next blank, and the next one is expected two places after its end.
    // Two blanks in a row therefore make the following token start with a blank, which is refused
    // as a wrong rotation order.
    int end = start;
    while (end + 1 <= n && ch(end + 1) != ' ') ++end;
    if (ch(start) == '(') {
      int comp = 0, sign = 1;
      int lastc = vx::rt::len_trim(s);
      // Components are single digits in twelfths. A minus sign applies to the next digit only,
      // blanks are optional, and components that are not given stay zero. "(0 0 -1)" yields
      // (0,0,-1).
      for (int i = start + 1; i <= lastc - 1; ++i) {
        char c = ch(i);
        if (c == ' ') continue;
        if (c == '-') {
          sign = -1;
          continue;
        }
        if (comp >= 3) {
          bad("origin shift");
          return;
        }
        ++comp;
        shift(comp) = (c >= '1' && c <= '5') ? sign * (c - '0') : 0;
        if (!(c >= '0' && c <= '9')) {
          bad("origin shift");
          return;
        }
        sign = 1;
      }
      if (ch(lastc) != ')') {
        bad("origin shift");
        return;
      }
      has_shift = true;
      break;
    }
    if (gens.size() >= 4) {
      bad("more than four generators");
      return;
    }
    Hall_Generator g;
    int i = start;
    if (ch(i) == '-') {
      g.improper = true;
      ++i;
    }
    char o = ch(i);
    if (i > end || !(o == '1' || o == '2' || o == '3' || o == '4' || o == '6')) {
      bad("rotation order");
      return;
    }
    g.order = o - '0';
    int index = static_cast<int>(gens.size()) + 1;
    // Axis taken when the symbol names none: z first, then x, or the ' diagonal for a two-fold
    // after a three- or six-fold, then the body diagonal for a three-fold in third place. The
    // writing loop in Hall_Symbol_From_Operators leaves out axes by these same rules, so both must
    // change together.
    auto default_axis = [&]() {
      if (index == 1) return 'Z';
      if (index == 2) return (g.order == 2 && (gens[0].order == 3 || gens[0].order == 6)) ? '\'' : 'X';
      if (index == 3) return g.order == 3 ? '*' : 'X';
      return 'X';
    };
    for (int k = i + 1; k <= end; ++k) {
      char c = ch(k);
      if (c == 'X' || c == 'Y' || c == 'Z' || c == '\'' || c == '"' || c == '*') {
        g.axis = c;
        continue;
      }
      // The default has to be settled before a screw digit is handled, because the digit puts its
      // translation along the axis.
      if (g.axis == ' ') g.axis = default_axis();
      if (is_translation_letter(c)) {
        g.t = g.t + letter_vector(c);
      } else if (c >= '1' && c <= '5') {
        if (g.order <= 2) {
          bad("screw on a one- or two-fold axis");
          return;
        }
        int a = g.axis == 'X' ? 1 : (g.axis == 'Y' ? 2 : (g.axis == 'Z' ? 3 : 0));
        if (a == 0) {
          bad("screw on a diagonal axis");
          return;
        }
        // A screw digit replaces the translation collected so far, so letters count only when they
        // follow it.
        g.t = V3<int>{0, 0, 0};
        // The digit is a fraction of the order, converted to twelfths: 31 gives 12*1/3 = 4 and 62
        // gives 12*2/6 = 4. The division is exact for orders 3, 4 and 6.
        g.t(a) = 12 * (c - '0') / g.order;
      } else {
        bad("character outside the grammar");
        return;
      }
    }
    if (g.axis == ' ') g.axis = default_axis();
    if (!generator_rotation(g, index, gens.empty() ? g.axis : gens[0].axis)) {
      bad("axis not allowed for the order");
      return;
    }
    gens.push_back(g);
    start = end + 2;
  }
  Generator_Count = static_cast<int>(gens.size());
  // The change of basis moves the inversion of a leading "-" with the other generators: from the
  // origin to the shift itself.
  if (has_shift && Centrosymmetry == 2 && lpos == 2) {
    // An inversion at the origin moved by s becomes x -> 2s - x. A shift of (0,0,-1) gives 2s =
    // (0,0,10) after reduction, which is not zero, so the centre moves to (0,0,-1/12) and the code
    // changes to 0.
    V3<int> two{red12(2 * shift(1)), red12(2 * shift(2)), red12(2 * shift(3))};
    if (two != V3<int>{0, 0, 0}) {
      Centrosymmetry = 0;
      Centre = V3<float>{static_cast<float>(shift(1)) / 12.0f, static_cast<float>(shift(2)) / 12.0f,
                         static_cast<float>(shift(3)) / 12.0f};
    }
  }
  if (has_shift)
    for (Hall_Generator& g : gens) {
      for (int i = 1; i <= 3; ++i) {
        int rs = 0;
        for (int j = 1; j <= 3; ++j) rs += g.r(i, j) * shift(j);
        // Moving the origin changes a translation to t + s - Rs. For the two-fold x,-y,-z and s =
        // (0,0,-1), the z part changes by -1 - 1 = -2, stored later as 10.
        g.t(i) += shift(i) - rs;
      }
    }
  detail::clear_operator_table();
  // A symbol such as "P 1" puts no entry of its own into the operator table, which is then passed
  // on as it was cleared.
  bool lone_identity = gens.size() == 1 && gens[0].order == 1;
  if (!lone_identity)
    for (const Hall_Generator& g : gens) {
      detail::Twelfths_Operator& e = detail::Operator_Table[static_cast<size_t>(detail::Operator_Table_Count)];
      e.Rotation = g.r;
      for (int i = 1; i <= 3; ++i) e.Translation(i) = red12(g.t(i));
      ++detail::Operator_Table_Count;
    }
  // On failure Count and System are still zero, although the lattice and centrosymmetry outputs
  // are already set. Count has to be read after this call, since the table may have grown beyond
  // the generators.
  if (!detail::operator_table_products(Lattice, false)) return;
  Count = detail::Operator_Table_Count;
  for (int k = 1; k <= Count; ++k) {
    const detail::Twelfths_Operator& e = detail::Operator_Table[static_cast<size_t>(k - 1)];
    for (int i = 1; i <= 3; ++i) {
      Translations(i, k) = static_cast<float>(e.Translation(i)) / 12.0f;
      for (int j = 1; j <= 3; ++j) Rotations(i, j, k) = e.Rotation(i, j);
    }
  }
  Text<1> fam;
  Crystal_System_From_Rotations(Count, Rotations, System, fam);
  if (Symmetry_Error) return;
  Lattice_Symbol = std::string(1, fam(1)) + Lattice_Letters_By_Code(Lattice);
  // Comes last, so it is reached only by a symbol that passed all checks. row_keys reads the
  // current centring vectors right after this function returns.
  Lattice_Centring_Vectors(std::string(1, letter));
}

// ---------------------------------------------------------------------------------------------

void Hall_Symbol_From_Operators(Space_Group& Group, std::optional<TextRef> Text) {
  if (Group.Reduced_Operator_Count > 24) {
    detail::set_error(" Too many reduced operators for a Hall symbol");
    return;
  }
  int nred = std::min({Group.Reduced_Operator_Count, 24, Group.Operators.size()});
  // Works on copies, because the matrices are blanked and reordered below while the group's own
  // operators are needed again for the comparison at the end.
  std::vector<M3<int>> R(static_cast<size_t>(std::max(nred, 0)));
  std::vector<V3<float>> T(R.size());
  for (int k = 1; k <= nred; ++k) {
    R[static_cast<size_t>(k - 1)] = Group.Operators(k).Rotation;
    T[static_cast<size_t>(k - 1)] = Group.Operators(k).Translation;
  }
  std::string sym;
  char L = Group.Lattice_Letter(1);
  if (Group.Centrosymmetry_Code == 0 || Group.Centrosymmetry_Code == 1) sym = std::string(1, L);
  else if (Group.Centrosymmetry_Code == 2) sym = std::string("-") + L;
  std::vector<Hall_Matrix_Symbol> list;
  bool overflow = false;
  // A symbol holds four generators at most. A fifth is not stored but sets overflow, which ends
  // the selection loop and is reported afterwards.
  auto append = [&](int order, char axis, char ref, const std::string& tr) {
    if (list.size() >= 4) {
      overflow = true;
      return;
    }
    Hall_Matrix_Symbol h;
    h.Order = order;
    h.Axis = std::string(1, axis);
    h.Reference_Axis = std::string(1, ref);
    h.Translation_Symbols = tr;
    list.push_back(h);
  };
  if (Group.Centrosymmetry_Code == 0) {
    V3<int> v{vx::rt::nint(24.0f * Group.Inversion_Centre(1)), vx::rt::nint(24.0f * Group.Inversion_Centre(2)),
              vx::rt::nint(24.0f * Group.Inversion_Centre(3))};
    v = hall_lattice_reduce(v, L);
    append(-1, 'z', ' ', translation_letters(v));
  }
  const auto& refs = hall_references();
  for (M3<int>& r : R) {
    bool known = false;
    for (const Hall_Reference& h : refs)
      if (r == h.r || r == -h.r) known = true;
    // The zero matrix marks an operator to be ignored. The identity is blanked too, as it is not a
    // reference rotation, and for a group without other operators this leads to the generator "1"
    // below.
    if (!known) r = M3<int>{};
  }
  int cnt[7] = {};
  for (const M3<int>& r : R)
    if (r != M3<int>{}) ++cnt[std::abs(Rotation_Type(r))];
  int n0 = 0;
  // Moves the kept operators to the front in descending order of rotation and counts them in n0.
  // Matrix and translation must be swapped together, since they are paired by index.
  for (int o = 6; o >= 1; --o) {
    if (cnt[o] == 0) continue;
    for (int j = 0; j < nred; ++j) {
      M3<int>& r = R[static_cast<size_t>(j)];
      if (r == M3<int>{} || std::abs(Rotation_Type(r)) != o) continue;
      std::swap(R[static_cast<size_t>(j)], R[static_cast<size_t>(n0)]);
      std::swap(T[static_cast<size_t>(j)], T[static_cast<size_t>(n0)]);
      ++n0;
    }
  }
  if (n0 == 0) append(1, 'z', ' ', "");
  for (int& c : cnt) c = 0;
  for (int l = 0; l < n0; ++l) ++cnt[std::abs(Rotation_Type(R[static_cast<size_t>(l)]))];
  // The square of a six-fold is already a three-fold, so three-folds add nothing in a hexagonal
  // group; a zero count makes the loop below skip them.
  if (cnt[6] > 0) cnt[3] = 0;
  for (int l = 0; l < n0 && !overflow; ++l) {
    const M3<int>& r = R[static_cast<size_t>(l)];
    int N = Rotation_Type(r);
    int a = std::abs(N);
    if (cnt[a] == 0) continue;
    char axis = ' ', ref = ' ';
    for (const Hall_Reference& h : refs)
      if (h.order == a && ((N > 0 && r == h.r) || (N < 0 && r == -h.r))) {
        axis = h.axis;
        ref = h.reference;
        break;
      }
    const V3<float>& t = T[static_cast<size_t>(l)];
    V3<int> V{red12(vx::rt::nint(12.0f * t(1))), red12(vx::rt::nint(12.0f * t(2))), red12(vx::rt::nint(12.0f * t(3)))};
    V = hall_lattice_reduce(V, L);
    std::string tr;
    if ((a == 3 || a == 6) && (axis == 'x' || axis == 'y' || axis == 'z')) {
      int ax = axis - 'x' + 1;
      // The two axes other than ax, found cyclically: for ax = 3 they are 1 and 2. A screw digit
      // is used only if the translation has no part along them.
      int o1 = ax % 3 + 1, o2 = (ax + 1) % 3 + 1;
      if (V(o1) == 0 && V(o2) == 0) {
        int c = V(ax);
        char d = ' ';
        // Only fractions without a letter spelling become digits: 4 and 8 for a three-fold, 2, 4,
        // 8 and 10 for a six-fold. A six-fold with 6 twelfths along z is written "6c", and
        // four-folds use letters throughout.
        if (a == 3) d = c == 4 ? '1' : (c == 8 ? '2' : ' ');
        else d = c == 2 ? '1' : (c == 4 ? '2' : (c == 8 ? '4' : (c == 10 ? '5' : ' ')));
        if (d != ' ') {
          tr = std::string(1, d);
          V(ax) = 0;
        }
      }
    }
    tr += translation_letters(V);
    if (tr.size() > 3) tr.resize(3);
    // A lone operator is written whatever its axis is. This is how a group with a single two-fold
    // along y gets its symbol, as the choices below accept no y axis.
    if (n0 == 1) {
      append(N, axis, ' ', tr);
      continue;
    }
    // From here each family keeps just the axes its symbol is built from: a six-fold along z with
    // a diagonal two-fold, a four-fold along z with * and x, and so on. The zeroed three-fold
    // count keeps a hexagonal group out of the trigonal branch.
    if (cnt[6] > 0) {
      if (a == 6 && axis == 'z') append(N, axis, ' ', tr);
      if (a == 2 && (axis == '\'' || axis == '"') && ref == 'z') append(N, axis, ref, tr);
    }
    if (cnt[4] > 0) {
      if ((a == 4 && axis == 'z') || (a == 3 && axis == '*') || (a == 2 && axis == 'x')) append(N, axis, ' ', tr);
    }
    if (cnt[3] > 0 && cnt[4] == 0) {
      if (a == 3 && (axis == 'z' || axis == '*')) append(N, axis, ' ', tr);
      if (a == 2 && (axis == 'z' || axis == 'x' || axis == '\'' || axis == '"')) append(N, axis, ref, tr);
    }
    if (cnt[2] > 0 && cnt[3] == 0 && cnt[4] == 0 && cnt[6] == 0 && a == 2) {
      if (axis == 'z' || axis == 'x') append(N, axis, ' ', tr);
    }
  }
  if (overflow) {
    detail::set_error(" Error in generators");
    return;
  }
  int K = static_cast<int>(list.size());
  if (K >= 2) {
    int sq = -1, dq = -1;
    for (int i = 0; i < K; ++i) {
      if (list[static_cast<size_t>(i)].Axis(1) == '\'') sq = i;
      if (list[static_cast<size_t>(i)].Axis(1) == '"') dq = i;
    }
    // One diagonal two-fold is enough. The ' axis is kept when it refers to z, since the reader
    // supplies that one by default after a three- or six-fold.
    if (sq >= 0 && dq >= 0) {
      int drop = list[static_cast<size_t>(sq)].Reference_Axis(1) == 'z' ? dq : sq;
      list.erase(list.begin() + drop);
      K = static_cast<int>(list.size());
    }
  }
  auto absord = [&](int i) { return std::abs(list[static_cast<size_t>(i)].Order); };
  // The target index applies after the element has been taken out, so passing the last index puts
  // it at the end of the list.
  auto move_to = [&](int i, int last) {
    Hall_Matrix_Symbol h = list[static_cast<size_t>(i)];
    list.erase(list.begin() + i);
    list.insert(list.begin() + last, h);
  };
  if (K == 3) {
    for (int i = 0; i < 3; ++i)
      if (absord(i) == 1 || absord(i) == 3) move_to(i, 2);
  } else if (K == 4) {
    // The inversion goes to the end first and the three-fold then to third place. The entries -1,
    // 2, 2, 3 become 2, 2, 3, -1, the order the reader's defaults and its search for a closing
    // "-1" rely on.
    for (int i = 0; i < 4; ++i)
      if (absord(i) == 1) move_to(i, 3);
    for (int i = 0; i < 3; ++i)
      if (absord(i) == 3) move_to(i, 2);
  }
  if (K >= 2 && K <= 4) {
    // The highest order comes first and, for equal orders, the z axis. Two-folds along x and z are
    // thus written as "2 2", with both axes left to the defaults.
    if (absord(1) > absord(0) || (absord(1) == absord(0) && list[1].Axis(1) == 'z')) std::swap(list[0], list[1]);
  }
  for (int i = 0; i < K; ++i) {
    const Hall_Matrix_Symbol& h = list[static_cast<size_t>(i)];
    sym += ' ';
    if (h.Order >= 1) sym += std::to_string(h.Order % 10);
    else sym.append("-").append(std::to_string(std::abs(h.Order) % 10));
    char ax = h.Axis(1);
    // The axis is written only where default_axis in the reader would pick another one. After a
    // four-fold, a two-fold along x needs no mark; after a six-fold, the ' two-fold needs none.
    bool write = false;
    int a = std::abs(h.Order);
    if (i == 0) {
      write = ax != 'z';
    } else if (i == 1) {
      int a1 = absord(0);
      if (a == 2) write = ((a1 == 2 || a1 == 4) && ax != 'x') || ((a1 == 3 || a1 == 6) && ax != '\'');
      else if (a == 1) write = false;
      else write = true;
    } else if (i == 2) {
      write = a != 1 && a != 3;
    }
    if (write) sym += ax;
    sym += h.Translation_Symbols.trimmed();
  }
  if (sym.size() > 20) sym.resize(20);
  if (std::count(sym.begin(), sym.end(), '-') > 1) sym.erase(sym.rfind('-'), 1);
  const auto& table = ORVL_Symmetry_Tables::Setting_Table;
  int match = 0;
  for (int d = 1; d <= table.size() && match == 0; ++d)
    if (vx::rt::same(vx::rt::fit(sym, 16), table(d).Hall_Symbol.view())) match = d;
  // The derived symbol must stand for the very operators built; otherwise, and when the symbol is
  // not in the table, the first row with the same operator set names the group.
  std::vector<Op_Key> mine = group_keys(Group);
  if (match > 0 && row_keys(match) != mine) match = 0;
  // An empty set must not be searched for, because rows whose symbol cannot be read are cached as
  // empty and would compare equal.
  if (match == 0 && !mine.empty())
    for (int d = 1; d <= table.size() && match == 0; ++d)
      if (table(d).Hall_Symbol.view()[0] != ' ' && row_keys(d) == mine) match = d;
  if (match > 0 && !vx::rt::same(vx::rt::fit(sym, 16), table(match).Hall_Symbol.view()))
    sym = table(match).Hall_Symbol.trimmed();
  // Symbols without a leading minus get a blank in its place, so the lattice letter stands in the
  // same column for both kinds.
  if (sym.empty() || sym[0] != '-') sym = " " + sym;
  std::string sym20 = vx::rt::fit(sym, 20);
  // The leading blank must not push the end of a 16-character symbol ("P 32 2c (0 0 -1)") out.
  Group.Hall_Symbol = vx::rt::len_trim(sym) > 16 && sym[0] == ' ' ? sym.substr(1) : sym20;
  if (match > 0) {
    detail::fill_from_table_row(Group, table(match));
  } else {
    Group.HM_Symbol = "Unknown";
    Group.Setting_Choice = std::string_view("User-provided generators ").substr(0, 5);
  }
  // The optional output receives the 20-character form with its leading blank, even where the
  // group's own field had that blank removed.
  if (Text) *Text = sym20;
}

// ---------------------------------------------------------------------------------------------

void Generalized_Hall_Symbol_From_Generators(const std::vector<std::string>& Texts, int Count, TextRef Symbol) {
  // Builds the text from the lattice part, then one symbol per generator in input order, then an
  // inversion that lies off the origin. A zero matrix marks an operator already accounted for, so
  // the main loop passes over it.
  Symbol = "";
  int n = std::min(Count, static_cast<int>(Texts.size()));
  std::string sym;
  char letter = 'P';
  std::string inversion;
  int first = 1;
  bool part = false;
  if (n >= 1) {
    // The lattice part is a text that is a lattice letter and nothing else, so that an operator
    // written in capitals (X,Y,-Z) is never taken for one.
    std::string t = vx::rt::upper(vx::rt::trim(vx::rt::adjustl(Texts[0])));
    std::string core = !t.empty() && t[0] == '-' ? t.substr(1) : t;
    if (core.size() == 1 && std::string_view("PABCIRFZ").find(core[0]) != std::string_view::npos) {
      sym = t;
      part = true;
      first = 2;
      if (t.size() == 1) letter = t[0];
    }
  }
  std::vector<M3<int>> R;
  std::vector<V3<float>> T;
  for (int k = first; k <= n; ++k) {
    M3<int> r{};
    V3<float> tr{};
    Read_Operator_Text(Texts[static_cast<size_t>(k - 1)], 1, r, tr);
    R.push_back(r);
    T.push_back(tr);
  }
  // Without a lattice text the letter is derived from the pure translations among the generators.
  // They are collected as centring vectors and blanked, so they are not written again as
  // generators; if there are none, the letter stays P.
  if (!part) {
    Mat<float> list(3, 192, 0.0f);
    int c = 0;
    for (size_t k = 0; k < R.size(); ++k)
      if (R[k] == identity3()) {
        if (c < 191) {
          ++c;
          for (int i = 1; i <= 3; ++i) list(i, c) = T[k](i);
        }
        R[k] = M3<int>{};
      }
    if (c > 0) {
      Text<1> l;
      Lattice_Letter_From_Centrings(c, list, l);
      letter = l(1);
    }
  }
  int inv = -1;
  for (size_t k = 0; k < R.size(); ++k)
    if (R[k] == -identity3()) {
      inv = static_cast<int>(k);
      break;
    }
  if (inv >= 0) {
    V3<float> t = T[static_cast<size_t>(inv)];
    R[static_cast<size_t>(inv)] = M3<int>{};
    // The translation of the inversion decides its form: practically zero gives a leading minus
    // before the letter. Otherwise "-1" with the centre, which is half the translation, is kept
    // for the end of the symbol.
    if (std::fabs(t(1)) + std::fabs(t(2)) + std::fabs(t(3)) < 2e-4f) {
      sym = std::string("-") + letter;
    } else {
      if (!part) sym = std::string(1, letter);
      Text<40> fv;
      ORVL_Text_Tools::Fraction_Vector_Text(t * 0.5f, fv);
      inversion = "-1" + fv.trimmed();
    }
  } else if (!part) {
    sym = std::string(1, letter);
  }
  for (size_t k = 0; k < R.size(); ++k) {
    if (R[k] == M3<int>{}) continue;
    Text<40> e;
    Symmetry_Operation_Symbol(R[k], T[k], e);
    std::string s = e.str();
    size_t close = s.find(')');
    // A symbol with a parenthesis is kept up to its first closing one, with its first plus sign
    // and all blanks removed. One without is cut at the first blank or plus sign. Blanks must go
    // because they separate the generators.
    if (close != std::string::npos) {
      s = s.substr(0, close + 1);
      size_t plus = s.find('+');
      if (plus != std::string::npos) s[plus] = ' ';
      s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    } else {
      std::string a = vx::rt::adjustl(s);
      size_t blank = a.find(' ');
      s = blank == std::string::npos ? a : a.substr(0, blank);
      size_t plus = s.find('+');
      if (plus != std::string::npos) s = s.substr(0, plus);
    }
    // If no text is left, the signed rotation type followed by empty brackets stands in, for
    // example "2[]", so the generator still has a place in the symbol.
    if (vx::rt::trim(s).empty()) s = std::to_string(Rotation_Type(R[k])) + "[]";
    sym = vx::rt::trim(sym) + " " + vx::rt::trim(s);
  }
  sym = vx::rt::trim(sym) + " " + inversion;
  Symbol = sym;
}

}  // namespace ORVL_Crystallographic_Symmetry
