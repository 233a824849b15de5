/*
 * Makes the refinement codes of an atom's coordinates and six beta components obey the symmetry of
 * its site. Site_Stabilizer_Of collects the operators that keep the point in place, from which
 * relations are read off element texts (positions) or a test tensor (betas). These are checked
 * against the invariant subspace of the site's rotations, whose own relations replace them where
 * the check fails. In a Relation, parent 0 means fixed, and a component that is its own parent is
 * free. Get_atompos_ctr and get_atombet_ctr rewrite the code words accordingly and advance the
 * caller's max_lcode for codes without a number.
 */
#include "codes/Vardex_Site_Constraints.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "rt/text.hpp"

namespace Vardex_Site_Constraints {

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::M3;

// e counts stabilizer entries from 1, and the entry holds an index into the group's own operator
// list, hence the double lookup.
const M3<int>& rotation(const CS::Space_Group& g, const Stabilizer& s, int e) {
  return g.Operators(s.Operators(e)).Rotation;
}

// Number of leading entries that can be used: the smallest of N, the size of Operators and, if
// present, the columns of Translations, cut at the first operator index outside the group. A group
// without operators gives 0, and so no constraint.
int entries(const CS::Space_Group& g, const Stabilizer& s) {
  int n = std::min(s.N, s.Operators.size());
  if (s.Translations.size() > 0) n = std::min(n, s.Translations.ubound(2));
  int valid = 0;
  for (int e = 1; e <= n; ++e) {
    const int op = s.Operators(e);
    if (op < 1 || op > g.Operators.size()) break;
    valid = e;
  }
  return valid;
}

// The linear action of a rotation on the six beta components: beta -> R beta R^T.
using Mat6 = std::array<std::array<double, 6>, 6>;
// Component order 11, 22, 33, 12, 13, 23; the test tensor's V1 to V6 and the beta codes follow it
// too.
constexpr int pair_i[6] = {1, 2, 3, 1, 1, 2};
constexpr int pair_j[6] = {1, 2, 3, 2, 3, 3};

Mat6 beta_action(const M3<int>& r) {
  Mat6 m{};
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 6; ++col) {
      const int i = pair_i[row], j = pair_j[row], k = pair_i[col], l = pair_j[col];
      double v = static_cast<double>(r(i, k) * r(j, l));
      // An off-diagonal component stands for both beta_kl and beta_lk, so two products are added:
      // row 11, column 12 gives R11*R12 + R12*R11 = 2*R11*R12.
      if (k != l) v += static_cast<double>(r(i, l) * r(j, k));
      m[static_cast<size_t>(row)][static_cast<size_t>(col)] = v;
    }
  return m;
}

// Rows of (A_e - I) for every stabilizer entry, over dim components.
std::vector<std::vector<double>> invariance_rows(const CS::Space_Group& g, const Stabilizer& s, int dim) {
  std::vector<std::vector<double>> rows;
  const int n = entries(g, s);
  // Entry 1 is taken as the identity, whose rows would be all zero. A mirror z -> -z gives the
  // position row (0, 0, -2), which forces the third component to 0.
  for (int e = 2; e <= n; ++e) {
    const M3<int>& r = rotation(g, s, e);
    if (dim == 3) {
      for (int i = 1; i <= 3; ++i) {
        std::vector<double> row(3, 0.0);
        for (int j = 1; j <= 3; ++j) row[static_cast<size_t>(j - 1)] = r(i, j) - (i == j ? 1.0 : 0.0);
        rows.push_back(row);
      }
    } else {
      const Mat6 m = beta_action(r);
      for (int i = 0; i < 6; ++i) {
        std::vector<double> row(6, 0.0);
        for (int j = 0; j < 6; ++j)
          row[static_cast<size_t>(j)] = m[static_cast<size_t>(i)][static_cast<size_t>(j)] - (i == j ? 1.0 : 0.0);
        rows.push_back(row);
      }
    }
  }
  return rows;
}

// Anything up to this size counts as zero in the elimination, whose input rows are whole numbers.
constexpr double tiny = 1.0e-6;

// The invariant subspace in the code format: pivots are taken from the last component backwards, so every
// dependent component is written through earlier, free ones.
bool exact_relations(std::vector<std::vector<double>> rows, int dim, Relation* rel, int* nullity = nullptr) {
  // Gauss-Jordan elimination on a private copy of the rows. A component without a pivot keeps -1
  // and is free, so with no rows all are free. The single row (2, -1, 0) gets its pivot in column
  // 2 and becomes (-2, 1, 0), which is stored as y = 2x: parent 1, factor 2.
  std::vector<int> pivot_row(static_cast<size_t>(dim), -1);
  std::vector<bool> used(rows.size(), false);
  for (int j = dim - 1; j >= 0; --j) {
    // The largest entry among the unused rows is taken, which limits rounding; a row serves as
    // pivot for one column only.
    int best = -1;
    for (size_t r = 0; r < rows.size(); ++r)
      if (!used[r] && std::fabs(rows[r][static_cast<size_t>(j)]) > tiny &&
          (best < 0 || std::fabs(rows[r][static_cast<size_t>(j)]) > std::fabs(rows[static_cast<size_t>(best)][static_cast<size_t>(j)])))
        best = static_cast<int>(r);
    if (best < 0) continue;
    std::vector<double>& p = rows[static_cast<size_t>(best)];
    used[static_cast<size_t>(best)] = true;
    const double piv = p[static_cast<size_t>(j)];
    for (double& v : p) v /= piv;
    for (size_t r = 0; r < rows.size(); ++r) {
      if (static_cast<int>(r) == best) continue;
      const double f = rows[r][static_cast<size_t>(j)];
      if (std::fabs(f) <= tiny) continue;
      for (int k = 0; k < dim; ++k) rows[r][static_cast<size_t>(k)] -= f * p[static_cast<size_t>(k)];
      rows[r][static_cast<size_t>(j)] = 0.0;
    }
    pivot_row[static_cast<size_t>(j)] = best;
  }
  bool single = true;
  if (nullity) {
    *nullity = 0;
    // Components without a pivot count the dimension of the invariant subspace.
    for (int j = 0; j < dim; ++j)
      if (pivot_row[static_cast<size_t>(j)] < 0) ++*nullity;
  }
  for (int j = 0; j < dim; ++j) {
    const int pr = pivot_row[static_cast<size_t>(j)];
    if (pr < 0) {
      rel[j] = Relation{j + 1, 1.0f};
      continue;
    }
    int parent = 0, count = 0;
    double factor = 0.0;
    for (int k = 0; k < dim; ++k) {
      if (k == j) continue;
      // The reduced row says that component j plus v times component k is 0, so the factor is -v.
      // Columns that have a pivot were cleared in this row, so a parent found here is a free
      // component.
      const double v = rows[static_cast<size_t>(pr)][static_cast<size_t>(k)];
      if (std::fabs(v) <= tiny) continue;
      ++count;
      parent = k + 1;
      factor = -v;
    }
    if (count == 0) {
      rel[j] = Relation{0, 0.0f};
    } else if (count == 1) {
      rel[j] = Relation{parent, static_cast<float>(factor)};
    } else {
      // A component that depends on two or more free ones doesn't fit one parent and one factor.
      // It is written as free, and the false result tells the caller to leave the set alone.
      single = false;
      rel[j] = Relation{j + 1, 1.0f};
    }
  }
  return single;
}

bool relations_hold(const std::vector<std::vector<double>>& rows, int dim, const Relation* rel) {
  int free_count = 0;
  for (int j = 0; j < dim; ++j) {
    const int p = rel[j].Parent;
    if (p == 0) continue;
    // A follower must point straight at a free component; a chain of parents or an index outside
    // 1..dim is refused.
    if (p < 1 || p > dim || rel[p - 1].Parent != p) return false;
    if (p == j + 1) ++free_count;
  }
  // Each free component with its followers spans one direction; every one must be invariant.
  for (int f = 1; f <= dim; ++f) {
    if (rel[f - 1].Parent != f) continue;
    std::vector<double> v(static_cast<size_t>(dim), 0.0);
    // For y = 2x with z free, the directions tested are (1, 2, 0) and (0, 0, 1).
    for (int j = 0; j < dim; ++j)
      if (rel[j].Parent == f) v[static_cast<size_t>(j)] = j + 1 == f ? 1.0 : static_cast<double>(rel[j].Factor);
    for (const auto& row : rows) {
      double s = 0.0;
      for (int j = 0; j < dim; ++j) s += row[static_cast<size_t>(j)] * v[static_cast<size_t>(j)];
      if (std::fabs(s) > 1.0e-4) return false;
    }
  }
  // Same dimension as the invariant subspace.
  FVec<Relation, 6> exact{};
  // The row test alone would accept relations that are too strict: with every component fixed
  // there is no direction to test. Comparing the number of free components rules that out.
  int exact_free = 0;
  (void)exact_relations(rows, dim, &exact(1), &exact_free);
  return exact_free == free_count;
}

struct Code_Parts {
  // L is the number and M the multiplier with the word's sign: -215.0 splits into L = 21 and M =
  // -5.0.
  int L = 0;
  float M = 0.0f;
};

Code_Parts decompose(float c) {
  Code_Parts p;
  const float a = std::fabs(c);
  const float q = a / 10.0f;
  // The bound keeps the cast within int; a larger word, or NaN, gets a fixed large number instead.
  p.L = q < 2.0e9f ? static_cast<int>(q) : 200000000;
  p.M = vx::rt::sign(a - 10.0f * static_cast<float>(p.L), c);
  return p;
}

// The whole word takes the multiplier's sign: L = 1 with m = -0.5 gives -10.5.
float rebuild(int L, float m) {
  const float c = 10.0f * static_cast<float>(std::abs(L)) + std::fabs(m);
  return m < 0.0f ? -c : c;
}

bool contains(const std::string& t, std::string_view s) { return t.find(s) != std::string::npos; }

// Location expression k of an element text, with only the characters the rules read.
std::string location_expression(const std::string& w, int k) {
  // Starting after the first closing bracket keeps commas inside a bracketed part from being read
  // as separators of the location. In "m x,2x,z" the blank is at index 1 and the commas at 3 and
  // 6, so k = 2 yields "2x".
  const size_t close = w.find(')');
  const size_t o = close == std::string::npos ? 0 : close + 1;  // characters before o are skipped
  const size_t blank = w.find(' ', o);
  if (blank == std::string::npos) return "";
  const size_t start = blank + 1;
  const size_t c1 = w.find(',', o);
  std::string e;
  if (c1 == std::string::npos) {
    // Without a comma the remainder counts as the first expression and the others are empty, which
    // the caller turns into fixed coordinates.
    e = k == 1 ? w.substr(start) : "";
  } else {
    const size_t c2 = w.find(',', c1 + 1);
    if (k == 1) e = start <= c1 ? w.substr(start, c1 - start) : "";
    if (k == 2) e = c2 == std::string::npos ? w.substr(c1 + 1) : w.substr(c1 + 1, c2 - c1 - 1);
    if (k == 3) e = c2 == std::string::npos ? "" : w.substr(c2 + 1);
  }
  e = vx::rt::fit(e, 10);
  for (char& ch : e)
    if (ch != ' ' && ch != 'x' && ch != 'y' && ch != 'z' && ch != '-' && ch != '2') ch = ' ';
  return e;
}

}  // namespace

Stabilizer Site_Stabilizer_Of(const V3<float>& x, const CS::Space_Group& g) {
  Stabilizer s;
  // Position_Relations_By_Element_Texts reduces x in the same way, so both work on the same point.
  const V3<float> p = orvl_math_general::modulo_lat(x);
  if (g.Operators.size() < 1) {
    s.N = 1;
    s.Operators.allocate(1);
    s.Operators(1) = 1;
    s.Translations.allocate(3, 1);
    return s;
  }
  CS::Site_Stabilizer(p, g, s.N, s.Operators, s.Translations);
  return s;
}

void Position_Relations_By_Element_Texts(const V3<float>& x, const CS::Space_Group& g, const Stabilizer& s,
                                         FVec<Relation, 3>& rel) {
  const V3<float> p = orvl_math_general::modulo_lat(x);
  // Each text has three characters, right-justified, so its letter sits at index 2. The letters a,
  // b, c mark what is already settled, x, y, z what an element may still set. A site with fewer
  // than two entries keeps a, b, c and ends with three free coordinates.
  std::array<std::string, 3> T = {"  a", "  b", "  c"};
  const int n = entries(g, s);
  if (n >= 2) {
    T = {"  x", "  y", "  z"};
    for (int e = 2; e <= n; ++e) {
      const CS::Symmetry_Operator& op = g.Operators(s.Operators(e));
      V3<float> t = op.Translation;
      // The entry's own translation is added so that the text describes the element through this
      // point and not a parallel copy of it.
      for (int i = 1; i <= 3; ++i) t(i) += s.Translations(i, e);
      std::string text(50, ' ');
      CS::Operator_Text(op.Rotation, t, vx::rt::TextRef(text));
      std::string element(40, ' ');
      CS::Operator_Text_To_Element(text, vx::rt::TextRef(element));
      std::string w = element;
      if (const size_t semi = element.find(';'); semi != std::string::npos) {
        vx::rt::M3<int> r{};
        V3<float> q{};
        CS::Read_Operator_Text(element.substr(semi + 1), 1, r, q);
        // The part after the semicolon is a point, read as an operator text whose translation
        // holds its coordinates. If it coincides with the site, every coordinate is fixed, and
        // later elements can't reopen a text of 0.
        if (std::fabs(p(1) - q(1)) + std::fabs(p(2) - q(2)) + std::fabs(p(3) - q(3)) < 0.001f) {
          T = {"  0", "  0", "  0"};
          continue;
        }
        w = element.substr(0, semi);
      }
      for (int k = 1; k <= 3; ++k) {
        std::string ek = location_expression(w, k);
        std::string& tk = T[static_cast<size_t>(k - 1)];
        // A coordinate without a variable is constant along the element, so it becomes fixed even
        // if an earlier element left it free.
        if (vx::rt::len_trim(ek) == 0 || ek.find_first_of("xyz") == std::string::npos) {
          tk = "  0";
          continue;
        }
        const int last = vx::rt::len_trim(ek);
        // A 2 in last place is the rest of a fraction such as 1/2 and not a factor; in "2x" it
        // isn't last and stays. The minus left over from "x-1/2" goes in the next step.
        if (const size_t two = ek.find('2'); two != std::string::npos && static_cast<int>(two) + 1 == last)
          ek = ek.substr(0, two);
        if (const size_t minus = ek.find('-'); minus != std::string::npos && static_cast<int>(minus) + 1 == vx::rt::len_trim(ek))
          ek = ek.substr(0, minus);
        ek = vx::rt::adjustl(vx::rt::fit(ek, 10));
        bool settled = false;
        // What an earlier element settled isn't overwritten by a later one. The lists grow with k
        // because a coordinate may be tied to those before it.
        if (k == 1) settled = tk == "  0" || tk == "  a";
        if (k == 2) settled = tk == "  0" || tk == "  a" || tk == "  b" || tk == " -a" || tk == " 2a";
        if (k == 3)
          settled = tk == "  0" || tk == "  a" || tk == "  b" || tk == "  c" || tk == " -a" || tk == " -b" ||
                    tk == " 2a" || tk == " 2b";
        if (!settled) tk = vx::rt::adjustr(ek.substr(0, 3));
      }
      // Renaming waits until all three coordinates of the element are read; from the next element
      // on, the settled tests recognise these texts.
      for (std::string& tk : T) {
        char& c = tk[2];
        if (c == 'x') c = 'a';
        if (c == 'y') c = 'b';
        if (c == 'z') c = 'c';
      }
    }
  }
  // Each coordinate starts as fixed or free, and the ties below overwrite that. The texts "  a", "
  // 2a", "  c" (x,2x,z) give the second coordinate parent 1 and factor 2; with " 2a" and "  a" its
  // factor is 0.5.
  for (int k = 1; k <= 3; ++k) rel(k) = T[static_cast<size_t>(k - 1)] == "  0" ? Relation{0, 0.0f} : Relation{k, 1.0f};
  const std::string &tx = T[0], &ty = T[1], &tz = T[2];
  if (contains(tx, "a")) {
    for (int k = 2; k <= 3; ++k) {
      const std::string& tk = T[static_cast<size_t>(k - 1)];
      // The negative form is tested first, because a text with "-a" also contains "a".
      if (contains(tk, "-a")) {
        rel(k) = Relation{1, -1.0f};
      } else if (contains(tk, "a")) {
        rel(k) = Relation{1, contains(tk, "2") ? 2.0f : (contains(tx, "2") ? 0.5f : 1.0f)};
      }
    }
  } else if (contains(ty, "b") && contains(tz, "b")) {
    if (tz == ty) {
      rel(3) = Relation{2, 1.0f};
    } else if ((ty == " -b" && tz == "  b") || (ty == "  b" && tz == " -b")) {
      rel(3) = Relation{2, -1.0f};
    }
  }
}

void Beta_Relations_By_Test_Tensor(const CS::Space_Group& g, const Stabilizer& s, FVec<Relation, 6>& rel) {
  // Summed over the site's operators, R P R^T takes on the site symmetry, so components of the sum
  // that are zero, equal, opposite or halved point to the relations of the betas. P itself stands
  // for entry 1, and its six distinct values make a chance agreement unlikely.
  constexpr int P[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
  int T[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) T[i][j] = P[i][j];
  const int n = entries(g, s);
  for (int e = 2; e <= n; ++e) {
    const M3<int>& r = rotation(g, s, e);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        int v = 0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) v += r(i + 1, k + 1) * P[k][l] * r(j + 1, l + 1);
        T[i][j] += v;
      }
  }
  // The test numbers are integers times 1000: exact, so the comparisons of the table are exact too.
  const int V1 = 1000 * T[0][0], V2 = 1000 * T[1][1], V3 = 1000 * T[2][2], V4 = 1000 * T[0][1], V5 = 1000 * T[0][2],
            V6 = 1000 * T[1][2];
  struct Row {
    // Character i describes component i: its letter names the parent (a is 1, f is 6) and 0 a
    // fixed component. m holds the factors applied to the parents.
    const char* pattern;
    std::array<float, 6> m;
  };
  static const Row general{"abcdef", {1, 1, 1, 1, 1, 1}};
  const Row* pick = &general;
  auto use = [&pick](const Row& r) { pick = &r; };
  static const Row A1{"aaa000", {1, 1, 1, 0, 0, 0}}, A2{"aaaddd", {1, 1, 1, 1, 1, 1}},
      A3{"aaaddd", {1, 1, 1, 1, 1, -1}}, A4{"aaaddd", {1, 1, 1, 1, -1, -1}}, A5{"aaaddd", {1, 1, 1, 1, -1, 1}};
  static const Row B1{"aac000", {1, 1, 1, 0, 0, 0}}, B2{"aaca00", {1, 1, 1, 0.5f, 0, 0}},
      B3{"aacd00", {1, 1, 1, 1, 0, 0}}, B4{"aacdee", {1, 1, 1, 1, 1, 1}}, B5{"aacdee", {1, 1, 1, 1, 1, -1}};
  static const Row C1{"aba000", {1, 1, 1, 0, 0, 0}}, C2{"aba0e0", {1, 1, 1, 0, 1, 0}},
      C3{"abaded", {1, 1, 1, 1, 1, 1}}, C4{"abaded", {1, 1, 1, 1, 1, -1}};
  static const Row D1{"abb000", {1, 1, 1, 0, 0, 0}}, D2{"abb00f", {1, 1, 1, 0, 0, 1}},
      D3{"abbddf", {1, 1, 1, 1, 1, 1}}, D4{"abbddf", {1, 1, 1, 1, -1, 1}};
  static const Row E1{"abc000", {1, 1, 1, 0, 0, 0}}, E2{"abc00f", {1, 1, 1, 0, 0, 1}},
      E3{"abca00", {1, 1, 1, 0.5f, 0, 0}}, E4{"abcb00", {1, 1, 1, 0.5f, 0, 0}}, E5{"abcd00", {1, 1, 1, 1, 0, 0}},
      E6{"abc0e0", {1, 1, 1, 0, 1, 0}}, E7{"abca0f", {1, 1, 1, 0.5f, 0, 1}}, E8{"abcbe0", {1, 1, 1, 0.5f, 1, 0}},
      E9{"abcbff", {1, 1, 1, 0.5f, 0.5f, 1}}, E10{"abcaee", {1, 1, 1, 0.5f, 1, 0.5f}};
  // Stricter cases come first, as the half relations would also match the plain two-zeros test. A
  // twofold axis along z gives the sums 34, 26, 22, 14, 0, 0: the first three differ and 14 is
  // half of neither 34 nor 26, so E5 is picked, with 12 free and 13 and 23 zero. If nothing
  // matches, all six stay free.
  if (V1 == V2 && V2 == V3) {
    if (V4 == 0 && V5 == 0 && V6 == 0) use(A1);
    else if (V4 == V5 && V5 == V6) use(A2);
    else if (V4 == V5 && V6 == -V4 && V6 != V4) use(A3);
    else if (V5 == -V4 && V5 != V4 && V6 == -V4) use(A4);
    else if (V5 == -V4 && V5 != V4 && V6 == V4) use(A5);
  } else if (V1 == V2) {
    if (V4 == 0 && V5 == 0 && V6 == 0) use(B1);
    else if (V5 == 0 && V6 == 0 && V4 == V1 / 2) use(B2);
    else if (V5 == 0 && V6 == 0) use(B3);
    else if (V5 == V6) use(B4);
    else if (V6 == -V5 && V6 != V5) use(B5);
  } else if (V1 == V3) {
    if (V4 == 0 && V6 == 0 && V5 == 0) use(C1);
    else if (V4 == 0 && V6 == 0) use(C2);
    else if (V4 == V6) use(C3);
    else if (V6 == -V4 && V6 != V4) use(C4);
  } else if (V2 == V3) {
    if (V4 == 0 && V5 == 0 && V6 == 0) use(D1);
    else if (V4 == 0 && V5 == 0) use(D2);
    else if (V4 == V5) use(D3);
    else if (V5 == -V4 && V5 != V4) use(D4);
  } else {
    if (V4 == 0 && V5 == 0 && V6 == 0) use(E1);
    else if (V4 == 0 && V5 == 0) use(E2);
    else if (V5 == 0 && V6 == 0 && V4 == V1 / 2) use(E3);
    else if (V5 == 0 && V6 == 0 && V4 == V2 / 2) use(E4);
    else if (V5 == 0 && V6 == 0) use(E5);
    else if (V4 == 0 && V6 == 0) use(E6);
    else if (V4 == V1 / 2 && V5 == 0) use(E7);
    else if (V4 == V2 / 2 && V6 == 0) use(E8);
    else if (V4 == V2 / 2 && V5 == V6 / 2) use(E9);
    else if (V4 == V1 / 2 && V6 == V5 / 2) use(E10);
  }
  for (int i = 1; i <= 6; ++i) {
    const char sym = pick->pattern[i - 1];
    if (sym == '0') {
      rel(i) = Relation{0, 0.0f};
    } else {
      const int parent = sym - 'a' + 1;
      // In "aaca00" the fourth letter is a and its m is 0.5, so beta12 is stored as parent 1,
      // factor 0.5.
      rel(i) = Relation{parent, parent == i ? 1.0f : pick->m[static_cast<size_t>(i - 1)]};
    }
  }
}

// On false, some components are marked free although they depend on several others, so the callers
// drop the set; the same holds for the beta version.
bool Exact_Position_Relations(const CS::Space_Group& g, const Stabilizer& s, FVec<Relation, 3>& rel) {
  return exact_relations(invariance_rows(g, s, 3), 3, &rel(1));
}

bool Exact_Beta_Relations(const CS::Space_Group& g, const Stabilizer& s, FVec<Relation, 6>& rel) {
  return exact_relations(invariance_rows(g, s, 6), 6, &rel(1));
}

bool Position_Relations_Hold(const CS::Space_Group& g, const Stabilizer& s, const FVec<Relation, 3>& rel) {
  return relations_hold(invariance_rows(g, s, 3), 3, &rel(1));
}

bool Beta_Relations_Hold(const CS::Space_Group& g, const Stabilizer& s, const FVec<Relation, 6>& rel) {
  return relations_hold(invariance_rows(g, s, 6), 6, &rel(1));
}

void Get_atompos_ctr(const V3<float>& x, const CS::Space_Group& g, int& max_lcode, V3<float>& codes,
                     const Stabilizer* stabilizer) {
  // A stabilizer handed in saves the search; own then stays empty and isn't read.
  const Stabilizer own = stabilizer ? Stabilizer{} : Site_Stabilizer_Of(x, g);
  const Stabilizer& s = stabilizer ? *stabilizer : own;
  std::array<Code_Parts, 3> c;
  for (int k = 1; k <= 3; ++k) {
    Code_Parts& p = c[static_cast<size_t>(k - 1)];
    p = decompose(codes(k));
    // Numbers are given out before the relations are known, so one given to a component that turns
    // out fixed or tied goes unused.
    if (p.L < 1 && std::fabs(p.M) > 0.001f) p.L = ++max_lcode;
  }
  FVec<Relation, 3> rel{};
  Position_Relations_By_Element_Texts(x, g, s, rel);
  // The element-text rules miss some relations (and tie some free coordinates); the site's invariant
  // subspace decides then.
  if (!Position_Relations_Hold(g, s, rel)) {
    FVec<Relation, 3> exact{};
    // If the site's relations need more than one parent for a component, the ones from the element
    // texts stay in force.
    if (Exact_Position_Relations(g, s, exact)) rel = exact;
  }
  for (int k = 1; k <= 3; ++k) {
    const Relation r = rel(k);
    Code_Parts& p = c[static_cast<size_t>(k - 1)];
    if (r.Parent == 0) {
      p = Code_Parts{};
    } else if (r.Parent != k) {
      // The follower takes its parent's number and scaled multiplier even if its own code was 0.
      // At x,2x,z the codes 11, 21, 31 become 11, 12, 31: y has number 1 with multiplier 2.
      const Code_Parts& q = c[static_cast<size_t>(r.Parent - 1)];
      p.L = q.L;
      p.M = r.Factor * q.M;
    }
  }
  for (int k = 1; k <= 3; ++k) {
    const Code_Parts& p = c[static_cast<size_t>(k - 1)];
    codes(k) = std::fabs(p.M) < 0.001f ? 0.0f : rebuild(p.L, p.M);
  }
}

void get_atombet_ctr(const V3<float>& x, FVec<float, 6>& betas, const CS::Space_Group& g, int& max_lcode,
                     FVec<float, 6>& codes, const Stabilizer* stabilizer) {
  std::array<Code_Parts, 6> c;
  for (int i = 1; i <= 6; ++i) {
    Code_Parts& p = c[static_cast<size_t>(i - 1)];
    p = decompose(codes(i));
    if (p.L < 1 && std::fabs(p.M) > 0.01f) p.L = ++max_lcode;
  }
  float sum = 0.0f;
  for (int i = 1; i <= 6; ++i) sum += std::fabs(codes(i));
  // With no code set, the function ends before the beta values are touched, so they are brought
  // into line with the site only when at least one of them is coded.
  if (sum < 0.01f) return;
  const Stabilizer own = stabilizer ? Stabilizer{} : Site_Stabilizer_Of(x, g);
  const Stabilizer& s = stabilizer ? *stabilizer : own;
  FVec<Relation, 6> rel{};
  Beta_Relations_By_Test_Tensor(g, s, rel);
  // Where the test tensor's table gives other relations than the site's, the invariant subspace decides.
  if (!Beta_Relations_Hold(g, s, rel)) {
    FVec<Relation, 6> exact{};
    if (Exact_Beta_Relations(g, s, exact)) rel = exact;
  }
  // Followers are computed from the values as given, whatever the loop has already overwritten.
  const FVec<float, 6> given = betas;
  for (int i = 1; i <= 6; ++i) {
    const Relation r = rel(i);
    if (r.Parent == 0) {
      betas(i) = 0.0f;
    } else if (r.Parent != i) {
      betas(i) = r.Factor * given(r.Parent);
      c[static_cast<size_t>(i - 1)].L = c[static_cast<size_t>(r.Parent - 1)].L;
    }
  }
  for (int i = 1; i <= 6; ++i) {
    const Relation r = rel(i);
    const Code_Parts& p = c[static_cast<size_t>(i - 1)];
    // The relation's factor replaces the multiplier, 1 for a free component: with beta12 = beta11
    // / 2, the codes 11 and 41 become 11 and 10.5. A follower with no code of its own stays at 0,
    // whereas Get_atompos_ctr ties it to its parent.
    codes(i) = (std::fabs(p.M) < 0.01f || r.Parent == 0) ? 0.0f : rebuild(p.L, r.Factor);
  }
}

}  // namespace Vardex_Site_Constraints
