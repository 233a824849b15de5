// Magnetic symmetry: groups from Hermann-Mauguin symbols with primes, and their summary listing.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace ORVL_Magnetic_Symmetry {

namespace {

namespace cs = ORVL_Crystallographic_Symmetry;

// An eleventh prime makes the symbol fail.
constexpr int Max_Primes = 10;

// One symmetry element written in the symbol: its kind (2, 21, m, -3, ...), the position in the
// symbol it stands at (0 before the first blank) and whether it carries a prime.
struct Symbol_Element {
  std::string kind;
  int direction = 0;
  bool primed = false;
  int op = 0;  // operator of the group it was matched to, 0 while none
};

// Plain substring search: "x" is also found inside "-x", so the order and sense of the tests in
// Element_Matches matter.
bool contains(std::string_view e, std::string_view what) { return e.find(what) != std::string_view::npos; }

// Whether the element's kind and direction fit the symmetry-element text e of an operator.
bool Element_Matches(const Symbol_Element& el, std::string_view e, std::string_view system) {
  const std::string& p = el.kind;
  // Most tests use only this first character, so a screw axis is matched by its order: "21" looks
  // for "2" and "42" for "4+". The screw part isn't compared.
  const std::string p1 = p.substr(0, 1);
  const int d = el.direction;
  const std::string s = std::string(system.substr(0, std::min<size_t>(4, system.size())));
  const bool plane = p == "m" || p == "a" || p == "b" || p == "c" || p == "d" || p == "n";
  const bool twofold = p == "2" || p == "21";
  // Rotoinversions are matched by their positive sense and the direction is ignored, except that
  // cubic groups also need the body diagonal. For "-3" the text must contain "-3+".
  if (p1 == "-") {
    if (!contains(e, p.substr(0, 2) + "+")) return false;
    return s != "Cubi" || contains(e, "x,x,x");
  }
  // Position isn't checked in the monoclinic system; the first character of the kind is enough.
  if (s == "Mono") return contains(e, p1);
  if (s == "Orth") {
    static const char* axis[] = {"", "x", "y", "z"};
    if (twofold) return contains(e, p1) && (d < 1 || d > 3 || contains(e, axis[d]));
    // A plane is named by its normal, and its element text lacks that axis letter. An "m" at
    // position 1 therefore needs a text without "x", the reverse of the twofold test above.
    if (plane) return contains(e, p1) && (d < 1 || d > 3 || !contains(e, axis[d]));
    return false;
  }
  if (s == "Tetr") {
    if (p == "4" || p == "41" || p == "42" || p == "43") return contains(e, p1 + "+");
    if (twofold) {
      if (!contains(e, p1)) return false;
      // Position 1 belongs to the main axis here, so a twofold element there gets no candidate.
      if (d == 1) return false;
      if (d == 2) return contains(e, "x");
      if (d == 3) return contains(e, "-x");
      return true;
    }
    if (plane) {
      if (!contains(e, p1)) return false;
      // Position 1 takes the plane normal to the main axis, whose text has no "z". This is how the
      // "m" of "4/m" is found, as both parts of that word share position 1.
      if (d == 1) return !contains(e, "z");
      if (d == 2) return !contains(e, "x");
      if (d == 3) return !contains(e, "-x");
      return true;
    }
    return false;
  }
  const bool trigonal = s == "Trig";
  const bool hexagonal = s == "Hexa";
  if (trigonal || hexagonal) {
    if (trigonal && (p == "3" || p == "31" || p == "32")) return contains(e, p1 + "+");
    if (hexagonal && (p == "6" || (p.size() == 2 && p[0] == '6' && p[1] >= '1' && p[1] <= '5')))
      return contains(e, p1 + "+");
    if (twofold) {
      if (!contains(e, p1)) return false;
      // Asking for "x,0" rather than "x" keeps diagonal axes such as "x,x,0" from matching by
      // their first letter alone.
      if (d == 2) return contains(e, "x,0");
      if (d == 3) return contains(e, "-x");
      return true;
    }
    if (p == "m" || p == "c") {
      if (!contains(e, p1)) return false;
      if (d == 1) return !contains(e, "z");
      if (d == 2) return !contains(e, "x");
      if (d == 3) return !contains(e, "-x");
      return true;
    }
    return false;
  }
  if (s == "Cubi") {
    // The axis along z stands for the cubic fourfold axes, just as the x,x,x diagonal stands for
    // the threefold ones; Close_Signs carries the sign to the equivalent operators.
    if (p == "4" || p == "41" || p == "42" || p == "43") return contains(e, p1 + "+") && contains(e, "z");
    if (p == "3") return contains(e, "3+") && contains(e, "x,x,x");
    if (twofold) {
      // Position 2 of a cubic symbol is the threefold direction, so neither twofold axes nor
      // planes are accepted there.
      if (!contains(e, p1) || d == 2) return false;
      if (d == 1) return contains(e, "z");
      if (d == 3) return contains(e, "-x");
      return true;
    }
    if (plane) {
      if (!contains(e, p1) || d == 2) return false;
      if (d == 1) return contains(e, "x,y,0");
      if (d == 3) return contains(e, "x,x,z");
      return true;
    }
  }
  return false;
}

// The operator of the list equal to a (rotation equal, translations equal modulo the lattice).
int Find_Operator(const Vec<Symmetry_Operator>& ops, int n, const Symmetry_Operator& a) {
  for (int k = 1; k <= n; ++k) {
    const Symmetry_Operator& b = ops(k);
    if (!(b.Rotation == a.Rotation)) continue;
    bool same = true;
    for (int i = 1; i <= 3 && same; ++i) {
      const float d = a.Translation(i) - b.Translation(i);
      // Differences close to any whole number count as equal: 0.9995 rounds to 1 and leaves
      // 0.0005, below the limit. This lets Product hand over translations it hasn't reduced to the
      // cell.
      same = std::fabs(d - std::round(d)) < 1.0e-3f;
    }
    if (same) return k;
  }
  // Operators are numbered from 1, so 0 can mean "not found".
  return 0;
}

// Applies b first, then a: the rotation is Ra * Rb and the translation ta + Ra * tb. The order
// counts, since operators needn't commute.
Symmetry_Operator Product(const Symmetry_Operator& a, const Symmetry_Operator& b) {
  Symmetry_Operator c;
  c.Rotation = vx::rt::matmul(a.Rotation, b.Rotation);
  for (int i = 1; i <= 3; ++i) {
    float t = a.Translation(i);
    for (int j = 1; j <= 3; ++j) t += static_cast<float>(a.Rotation(i, j)) * b.Translation(j);
    c.Translation(i) = t;
  }
  return c;
}

// Extends the signs given (0 = not yet known) to the whole group they generate, the pure
// translations of the lattice keeping time. False when two products give one operator both signs.
bool Close_Signs(const cs::Space_Group& g, std::vector<int>& sign) {
  // The caller provides n + 1 signs, with slot 0 unused. The vector is changed in place, and on a
  // false result it's left partly filled, so a caller that wants to go on must pass a copy.
  const int n = g.Multiplicity;
  std::vector<int> known;
  for (int k = 1; k <= n; ++k)
    if (sign[static_cast<size_t>(k)] != 0) known.push_back(k);
  // Every known operator is multiplied by every other, the new ones joining the list, until it closes.
  for (size_t i = 0; i < known.size(); ++i) {
    // Pairing entry i only with those up to i is enough: a later entry meets the earlier ones when
    // its own turn comes. New operators join the end of the list and are reached by the outer
    // loop.
    for (size_t j = 0; j <= i; ++j) {
      for (int order = 0; order < 2; ++order) {
        const int a = order == 0 ? known[i] : known[j];
        const int b = order == 0 ? known[j] : known[i];
        const int c = Find_Operator(g.Operators, n, Product(g.Operators(a), g.Operators(b)));
        if (c == 0) continue;
        // Signs multiply like time reversals: two primed operators give an unprimed product, and
        // one primed with one unprimed gives a primed one.
        const int s = sign[static_cast<size_t>(a)] * sign[static_cast<size_t>(b)];
        int& sc = sign[static_cast<size_t>(c)];
        if (sc == 0) {
          sc = s;
          known.push_back(c);
        } else if (sc != s) {
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

void Shubnikov_Group_From_Symbol(std::string_view symbol, Primed_Space_Group& primed_group,
                                 Magnetic_Kvector_Symmetry& kvector_symmetry, int length) {
  // Parses the symbol into elements, builds the unprimed space group, matches each element to an
  // operator and spreads the signs with Close_Signs. Each exit goes through finish, which also
  // initialises kvector_symmetry.
  Reset_Magnetic_Symmetry_Error();
  std::destroy_at(&primed_group);
  std::construct_at(&primed_group);
  // With a message, the record is rebuilt empty except for its symbol, and the error is set; an
  // empty message means success and keeps the result. The symbol is copied first because
  // destroying the record would take it away.
  auto finish = [&](std::string_view message) {
    if (!message.empty()) {
      const Text<30> kept = primed_group.Symbol;
      std::destroy_at(&primed_group);
      std::construct_at(&primed_group);
      primed_group.Symbol = kept;
      Set_Magnetic_Symmetry_Error(message);
    }
    Init_Magnetic_Kvector_Symmetry(kvector_symmetry);
  };

  // A length that is negative or beyond the view is clamped, so substr stays within the symbol.
  const std::string_view given = symbol.substr(0, static_cast<size_t>(std::clamp<int>(length, 0, static_cast<int>(symbol.size()))));
  const std::string left = vx::rt::trim(vx::rt::adjustl(given));
  primed_group.Symbol = left;
  if (static_cast<int>(left.size()) > Text<30>::len()) {
    finish(" Error in Shubnikov symbol: longer than 30 characters -> " + left);
    return;
  }
  std::string sym = primed_group.Symbol.trimmed();
  const int t = static_cast<int>(sym.size());
  // Positions of the blanks, counted from 1. Unused slots hold t, which can't be a blank because
  // the symbol is trimmed, so blanks[b] < t tells a real one. For "P m' m' m" the values are 2, 5
  // and 8 with t = 9.
  int blanks[3] = {t, t, t};
  int nb = 0;
  for (int i = 1; i <= t; ++i) {
    if (sym[static_cast<size_t>(i - 1)] != ' ') continue;
    if (nb == 3) {
      finish(" Error in Shubnikov symbol: more than three blanks -> " + sym);
      return;
    }
    blanks[nb++] = i;
  }
  // The lattice part keeps its case; the elements are read in lower case.
  sym = sym.substr(0, static_cast<size_t>(blanks[0] - 1)) + vx::rt::lower(sym.substr(static_cast<size_t>(blanks[0] - 1)));
  primed_group.Symbol = sym;

  // The unprimed symbol, and each element of it with its position and prime.
  std::string work;
  std::vector<Symbol_Element> elements;
  int primes = 0;
  // Counts the blanks before character q, using positions in the primed symbol. In "P m' m' m" the
  // primes at 4 and 7 get directions 1 and 2.
  auto direction_of = [&](int q) {
    int d = 0;
    for (int b = 0; b < 3; ++b)
      if (blanks[b] < t && q > blanks[b]) d = b + 1;
    return d;
  };
  for (int q = 1; q <= t; ++q) {
    const char c = sym[static_cast<size_t>(q - 1)];
    if (c != '\'') {
      work.push_back(c);
      continue;
    }
    if (++primes > Max_Primes) {
      finish(" Error in Shubnikov symbol: more than 10 primes -> " + sym);
      return;
    }
    // A prime belongs to what stands directly before it, back to a blank or a slash. In "P 4/m' m
    // m" work holds "P 4/m" at that point, so the kind is "m" and not "4/m".
    size_t start = work.size();
    while (start > 0 && work[start - 1] != ' ' && work[start - 1] != '/') --start;
    Symbol_Element el;
    el.kind = work.substr(start);
    el.direction = direction_of(q);
    el.primed = true;
    // An empty kind means that the prime follows a blank or a slash, with nothing to apply to.
    if (el.kind.empty() || el.kind.size() > 4) {
      finish(" Error in Shubnikov symbol: wrong primed element -> " + sym);
      return;
    }
    elements.push_back(el);
  }
  // The unprimed elements take part in the closure: each says its operator keeps time.
  {
    int position = 0;
    size_t i = 0;
    const size_t first_blank = work.find(' ');
    // Reading starts at the first blank, so the lattice part never becomes an unprimed element.
    if (first_blank != std::string::npos) {
      i = first_blank;
      while (i < work.size()) {
        while (i < work.size() && work[i] == ' ') ++i;
        if (i >= work.size()) break;
        ++position;
        const size_t end = std::min(work.find(' ', i), work.size());
        const std::string word = work.substr(i, end - i);
        // Positions in the primed symbol's numbering are those of the blank before the word.
        size_t from = 0;
        while (from <= word.size()) {
          const size_t slash = std::min(word.find('/', from), word.size());
          const std::string kind = word.substr(from, slash - from);
          from = slash + 1;
          // A "1" only fills a position and says nothing about any operator's sign.
          if (kind.empty() || kind == "1" || kind.size() > 4) continue;
          // The primes are already gone from work, so primed elements turn up here again. Without
          // this check "m'" would also ask for an unprimed "m" at the same position.
          const bool already = std::any_of(elements.begin(), elements.end(), [&](const Symbol_Element& e) {
            return e.primed && e.kind == kind && e.direction == std::min(position, 3);
          });
          if (already) continue;
          Symbol_Element el;
          el.kind = kind;
          el.direction = std::min(position, 3);
          elements.push_back(el);
        }
        i = end;
      }
    }
  }
  const size_t first_blank = work.find(' ');
  // Set_SpaceGroup receives just the first lattice letter: "Pc m m" becomes "P m m". The stored
  // symbol keeps the full form.
  if (first_blank != std::string::npos && first_blank >= 2) work = work.substr(0, 1) + work.substr(first_blank);

  cs::Space_Group& g = primed_group.Group;
  cs::Set_SpaceGroup(work, g);
  if (cs::Symmetry_Error || g.Multiplicity <= 0 || !g.Operators.allocated()) {
    finish(" Error in Shubnikov symbol: " + std::string(cs::Symmetry_Error_Message.trimmed()));
    return;
  }
  const int n = std::min(g.Multiplicity, std::min(g.Operators.size(), 192));
  if (g.Multiplicity > n) {
    finish(" Error in Shubnikov symbol: too many operators -> " + sym);
    return;
  }
  // Indexed like the operators, from 1: 1 keeps time, -1 reverses it and 0 is still unknown. The
  // identity in slot 1 must keep time.
  std::vector<int> sign(static_cast<size_t>(n) + 1, 0);
  sign[1] = 1;
  // The lattice translations keep time: their copies of an operator share its sign.
  for (int k = 2; k <= n; ++k) {
    if (g.Operators(k).Rotation == M3<int>::identity()) sign[static_cast<size_t>(k)] = 1;
  }

  // The inversion stands right after the reduced set in a centrosymmetric group.
  for (auto& el : elements) {
    if (el.kind != "-1") continue;
    int k = g.Reduced_Operator_Count + 1;
    // The guess is verified against the rotation, and the whole list is searched if it fails. If
    // there's no inversion at all, op becomes 0 and the next loop passes the element over.
    if (k > n || !(g.Operators(k).Rotation == -M3<int>::identity())) {
      k = 0;
      for (int j = 2; j <= n && k == 0; ++j)
        if (g.Operators(j).Rotation == -M3<int>::identity()) k = j;
    }
    el.op = k;
  }
  // Each element takes the first operator of its kind and direction that is still free and agrees with
  // the signs settled so far; the primed elements go first. Where a later element finds no operator that
  // agrees, an earlier one tries its next candidate.
  for (const auto& el : elements) {
    // At this stage only "-1" elements have an operator. They're settled first because they leave
    // no choice, and all later matches must agree with them.
    if (el.op == 0) continue;
    int& s = sign[static_cast<size_t>(el.op)];
    const int want = el.primed ? -1 : 1;
    if (s != 0 && s != want) {
      finish(" Error in Shubnikov symbol: inconsistent primes -> " + sym);
      return;
    }
    s = want;
  }
  if (!Close_Signs(g, sign)) {
    finish(" Error in Shubnikov symbol: inconsistent primes -> " + sym);
    return;
  }
  const std::string system = g.Crystal_System.trimmed();
  // Holds pointers into elements, so that vector must not grow from here on. The two passes put
  // primed elements before unprimed ones.
  std::vector<Symbol_Element*> open;
  for (int pass = 0; pass < 2; ++pass)
    for (auto& el : elements)
      if (el.primed == (pass == 0) && el.kind != "-1") open.push_back(&el);
  std::vector<Text<40>> element_texts(static_cast<size_t>(n) + 1);
  for (int k = 2; k <= n; ++k) cs::Operator_Text_To_Element(g.Operator_Texts(k).view(), element_texts[static_cast<size_t>(k)]);
  // Worked out once, since the fit of kind and direction doesn't depend on the signs tried.
  // Operator 1, the identity, is never a candidate.
  std::vector<std::vector<int>> candidates(open.size());
  for (size_t i = 0; i < open.size(); ++i)
    for (int k = 2; k <= n; ++k)
      if (Element_Matches(*open[i], element_texts[static_cast<size_t>(k)].view(), system)) candidates[i].push_back(k);
  // Limits how many closures the search may try, since each one multiplies many operator pairs.
  // Once it's used up, a candidate of unknown sign ends its branch with false.
  int budget = 512;
  // Keeps two elements from claiming the same operator; the inversion is reserved from the start.
  std::vector<bool> taken(static_cast<size_t>(n) + 1, false);
  for (const auto& el : elements)
    if (el.op > 0) taken[static_cast<size_t>(el.op)] = true;
  // Depth-first over the elements; an element with no operator of its kind is passed over.
  std::function<bool(size_t, const std::vector<int>&)> settle = [&](size_t i, const std::vector<int>& signs) -> bool {
    if (i == open.size()) {
      sign = signs;
      return true;
    }
    if (candidates[i].empty()) return settle(i + 1, signs);
    const int want = open[i]->primed ? -1 : 1;
    for (const int k : candidates[i]) {
      if (taken[static_cast<size_t>(k)]) continue;
      const int have = signs[static_cast<size_t>(k)];
      if (have != 0 && have != want) continue;
      // Each candidate works on its own copy of the signs, so backtracking just drops it. Only
      // taken and op have to be restored by hand.
      std::vector<int> trial = signs;
      trial[static_cast<size_t>(k)] = want;
      // If the operator already has the wanted sign, it came from an earlier closure and nothing
      // new follows, so neither a closure nor budget is spent.
      if (have == 0) {
        if (--budget < 0) return false;
        if (!Close_Signs(g, trial)) continue;
      }
      taken[static_cast<size_t>(k)] = true;
      open[i]->op = k;
      if (settle(i + 1, trial)) return true;
      taken[static_cast<size_t>(k)] = false;
      open[i]->op = 0;
    }
    return false;
  };
  if (!settle(0, sign)) {
    finish(" Error in Shubnikov symbol: inconsistent primes -> " + sym);
    return;
  }
  // Operators the symbol's elements do not generate keep time where that is consistent.
  for (int k = 2; k <= n; ++k) {
    // A closure for one operator may settle many others, so later ones are often known by the time
    // they're reached.
    if (sign[static_cast<size_t>(k)] != 0) continue;
    std::vector<int> trial = sign;
    trial[static_cast<size_t>(k)] = 1;
    if (!Close_Signs(g, trial)) {
      // Started afresh from sign because the failed closure has already written into trial.
      trial = sign;
      trial[static_cast<size_t>(k)] = -1;
      if (!Close_Signs(g, trial)) {
        finish(" Error in Shubnikov symbol: inconsistent primes -> " + sym);
        return;
      }
    }
    sign = trial;
  }
  // By now no sign is 0: each operator was reached by a closure or given a sign in the loop above.
  for (int k = 1; k <= n; ++k) primed_group.Time_Inversion(k) = sign[static_cast<size_t>(k)];
  // The empty message leaves the finished group in place and only initialises kvector_symmetry.
  finish("");
}

}  // namespace ORVL_Magnetic_Symmetry

namespace ORVL_Magnetic_Symmetry {

namespace {
constexpr int Centring_Store_Lines = 24;
}  // namespace

void Write_Primed_Group_Info(const Primed_Space_Group& primed_group, std::optional<int> unit) {
  namespace cs = ORVL_Crystallographic_Symmetry;
  Reset_Magnetic_Symmetry_Error();
  const int u = unit.value_or(6);
  const cs::Space_Group& g = primed_group.Group;
  // Counts the null vector in column 1 as well, so n - 1 vectors are to be listed. The column
  // count caps it, and without allocated vectors it's at most 1.
  const int n = std::min(g.Centring_Count, g.Centring_Vectors.allocated() ? g.Centring_Vectors.cols() : 1);
  // Two vectors a line: a lattice with more than 48 non-null vectors does not fit the store.
  if (n - 1 > 2 * Centring_Store_Lines) {
    Set_Magnetic_Symmetry_Error(" Error writing the primed group: more than 48 centring vectors");
    return;
  }
  std::vector<Text<100>> store(Centring_Store_Lines);
  int line = 0;
  for (int k = 1; k <= n - 1; ++k) {
    Text<40> vector;
    ORVL_Text_Tools::Short_Fraction_Vector_Text(
        vx::rt::V3<float>{g.Centring_Vectors(1, k + 1), g.Centring_Vectors(2, k + 1), g.Centring_Vectors(3, k + 1)},
        vector);
    const Text<50> entry = vx::rt::sformat("(a,i2,a)", " => Latt(", k, "): ") + vector.trimmed();
    // Odd vectors fill columns 1 to 50 and even ones 51 to 100, and the line advances after each
    // even one. Vector 3 thus starts the second line.
    const int first = k % 2 == 1 ? 1 : 51;
    store[static_cast<size_t>(line)].put(first, first + 49, entry.view());
    if (k % 2 == 0) ++line;
  }
  // Three vectors (n = 4) give 1 + 3 / 2 = 2 lines. A full store of 48 (n = 49) gives 25, one more
  // than store holds, which is why the print loop tests the index.
  const int lines = n >= 2 ? 1 + (n - 1) / 2 : 1;

  vx::rt::write(u, "(a)", "");
  vx::rt::write(u, "(a)", "");
  vx::rt::write(u, "(a)", "        Information on Space Group: ");
  vx::rt::write(u, "(a)", "        --------------------------- ");
  vx::rt::write(u, "(a)", "");
  vx::rt::write(u, "(a,a)", " =>       Shubnikov Symbol: ", primed_group.Symbol.str());
  vx::rt::write(u, "(a,i3)", " =>  Number of Space group: ", g.Number);
  vx::rt::write(u, "(a,a)", " => Hermann-Mauguin Symbol: ", g.HM_Symbol.str());
  vx::rt::write(u, "(a,a)", " =>            Hall Symbol: ", g.Hall_Symbol.str());
  vx::rt::write(u, "(a,a)", " =>   Table Setting Choice: ", g.Setting_Choice.str());
  vx::rt::write(u, "(a,a)", " =>           Setting Type: ", g.Setting_Text.str());
  vx::rt::write(u, "(a,a)", " =>         Crystal System: ", g.Crystal_System.str());
  vx::rt::write(u, "(a,a)", " =>             Laue Class: ", g.Laue_Class.str());
  vx::rt::write(u, "(a,a)", " =>            Point Group: ", g.Point_Group.str());
  vx::rt::write(u, "(a,a)", " =>        Bravais Lattice: ", g.Lattice_Letter.str());
  vx::rt::write(u, "(a,a)", " =>         Lattice Symbol: ", g.Lattice_Symbol.str());
  vx::rt::write(u, "(a,i3)", " => Reduced Number of S.O.: ", g.Reduced_Operator_Count);
  vx::rt::write(u, "(a,i3)", " =>   General multiplicity: ", g.Multiplicity);
  vx::rt::write(u, "(a,a)", " =>         Centrosymmetry: ", g.Centrosymmetry_Text.str());
  vx::rt::write(u, "(a,i3)", " => Generators (exc. -1&L): ", g.Generator_Count);
  const auto& au = g.Asymmetric_Unit;
  vx::rt::write(u, "(a,f6.3,a,f6.3)", " =>        Asymmetric unit: ", au(1, 1), " <= x <= ", au(1, 2));
  vx::rt::write(u, "(a,f6.3,a,f6.3)", std::string(28, ' '), au(2, 1), " <= y <= ", au(2, 2));
  vx::rt::write(u, "(a,f6.3,a,f6.3)", std::string(28, ' '), au(3, 1), " <= z <= ", au(3, 2));
  // Code 0 is the case with a centre position to print. Centre_Code in Complete_Magnetic_Group is
  // numbered differently: there 0 goes with "Acentric".
  if (g.Centrosymmetry_Code == 0) {
    Text<100> centre;
    ORVL_Text_Tools::Short_Fraction_Vector_Text(g.Inversion_Centre, centre);
    vx::rt::write(u, "(a,a)", " =>              Centre at: ", centre.trimmed());
  }
  if (g.Lattice_Letter.view() == "Z")
    vx::rt::write(u, "(a,i3)", " => Non-conventional Centring vectors:", n);
  else
    vx::rt::write(u, "(a,i3)", " => Centring vectors:", n - 1);
  // With an even number of vectors the listing ends on a blank line, one past a full store.
  for (int i = 0; i < lines; ++i)
    vx::rt::write(u, "(a)", i < Centring_Store_Lines ? store[static_cast<size_t>(i)].str() : std::string(100, ' '));
  vx::rt::write(u, "(a)", "");
  vx::rt::write(u, "(a)", " => List of all Symmetry Operators and Symmetry Symbols");
  vx::rt::write(u, "(a)", "");
  // Bounded by the number of stored texts, so a multiplicity larger than the list doesn't read
  // past its end.
  const int operators = std::min(g.Multiplicity, g.Operator_Texts.size());
  for (int m = 1; m <= operators; ++m) {
    Text<100> element;
    cs::Operator_Text_To_Element(g.Operator_Texts(m).view(), element);
    std::string text = vx::rt::sformat("(a,i3,a)", " => SYMM(", m, "): ") + g.Operator_Texts(m).trimmed();
    // The symbol starts at column 50, over whatever a long operator text put there.
    text.resize(49, ' ');
    text.append("Symbol: ").append(element.trimmed());
    vx::rt::write(u, "(a)", text);
  }
}

}  // namespace ORVL_Magnetic_Symmetry
