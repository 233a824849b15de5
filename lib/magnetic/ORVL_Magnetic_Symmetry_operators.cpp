// Magnetic groups completed from the whole operator list of a file.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "magnetic/ORVL_Magnetic_Symmetry.hpp"
#include "magnetic/ORVL_Magnetic_Symmetry_internal.hpp"
#include "math/orvl_math_general.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;

namespace ORVL_Magnetic_Symmetry {

namespace {

// A translation shorter than this (sum of the absolute components) is the null translation.
constexpr float Null_Translation = 1.0e-4f;
// Room for the pure translations of one kind found in a list.
constexpr int Max_Pure_Translations = 192;

// Keeps an operator, its magnetic part and both of its texts in one value, so that sorting and
// swapping in Complete_Magnetic_Group can't pair an operator with another one's text.
struct Entry {
  Symmetry_Operator op;
  Magnetic_Operator mag;
  Text<40> text;
  Text<40> moment_text;
};

// Serves as the sort key and as the measure tested against Null_Translation. No lattice reduction
// happens here: (1, 0, 0) has length 1 and isn't null.
float norm1(const V3<float>& t) { return std::fabs(t(1)) + std::fabs(t(2)) + std::fabs(t(3)); }

// Compares integers exactly. With s = 1 it finds pure translations and with s = -1 inversions; the
// translation part has to be tested separately.
bool is_scaled_identity(const M3<int>& r, int s) {
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i)
      if (r(i, j) != (i == j ? s : 0)) return false;
  return true;
}

// Rounds the stored float to an integer so that the signs can be compared with ==.
int sign_of(float time_reversal) { return vx::rt::nint(time_reversal); }

// Only the diagonals are written; the off-diagonal terms and the translation stay as a
// default-built Entry has them.
Entry canonical(int s, float time_reversal, std::string_view text, std::string_view moment_text) {
  Entry e;
  for (int i = 1; i <= 3; ++i) {
    e.op.Rotation(i, i) = s;
    e.mag.Moment_Rotation(i, i) = s;
  }
  e.mag.Time_Reversal = time_reversal;
  e.text = text;
  e.moment_text = moment_text;
  return e;
}

V3<float> reduced(const V3<float>& t) { return MG::modulo_lat(t); }

V3<float> column(const Mat<float>& a, int j) { return V3<float>{a(1, j), a(2, j), a(3, j)}; }

// Only records the message. The caller still has to return.
void fail(std::string_view message) { Set_Magnetic_Symmetry_Error(message); }

}  // namespace

// Tests v against the first count columns of list, modulo whole lattice steps. A v that is itself
// a lattice vector is accepted even with an empty list, and which stays 0. For a column (0.5, 0.5,
// 0) and v = (-0.5, 0.5, 1) the difference is (1, 0, -1), so the column matches and which gets its
// number.
bool Is_Listed_Translation(const V3<float>& v, const Mat<float>& list, int count, int& which) {
  which = 0;
  if (MG::zbelongv(v)) return true;
  const int m = std::min(count, list.allocated() && list.rows() >= 3 ? list.cols() : 0);
  for (int i = 1; i <= m; ++i) {
    const V3<float> d{list(1, i) - v(1), list(2, i) - v(2), list(3, i) - v(3)};
    if (MG::zbelongv(d)) {
      which = i;
      return true;
    }
  }
  return false;
}

// Strips the list to the operators that can't be rebuilt from the others, then multiplies these
// out again by inversion, anti-translations and centrings. The lists in the group are rewritten
// only in the last loop, once the rebuilt count equals the multiplicity.
void Complete_Magnetic_Group(Magnetic_Space_Group_Type& group) {
  const int n = group.Multiplicity;
  if (n < 1) {
    fail("The identity operator is not provided in the mCIF file");
    return;
  }
  if (group.Operators.size() < n || group.Magnetic_Operators.size() < n || group.Operator_Texts.size() < n ||
      group.Magnetic_Operator_Texts.size() < n) {
    fail(" => The operator lists hold fewer entries than the multiplicity " + std::to_string(n));
    return;
  }
  group.Magnetic_Group_Type = 1;

  // Entries 1..n, ordered by the length of their translations; equal lengths keep the file's order.
  std::vector<Entry> e(static_cast<size_t>(n) + 1);
  {
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    // Putting short translations first matters below: of several operators that differ by a listed
    // translation, the earliest is kept as the representative.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return norm1(group.Operators(a).Translation) < norm1(group.Operators(b).Translation);
    });
    for (int k = 1; k <= n; ++k) {
      const int o = order[static_cast<size_t>(k - 1)];
      e[static_cast<size_t>(k)] = Entry{group.Operators(o), group.Magnetic_Operators(o), group.Operator_Texts(o),
                                        group.Magnetic_Operator_Texts(o)};
    }
  }
  auto R = [&](int k) -> const M3<int>& { return e[static_cast<size_t>(k)].op.Rotation; };
  auto t = [&](int k) -> const V3<float>& { return e[static_cast<size_t>(k)].op.Translation; };
  auto i_of = [&](int k) { return sign_of(e[static_cast<size_t>(k)].mag.Time_Reversal); };

  // The identity is the unprimed one: 1' alone at the head of a grey list is not it.
  auto is_identity = [&](int k) { return is_scaled_identity(R(k), 1) && norm1(t(k)) < Null_Translation && i_of(k) > 0; };
  if (!is_identity(1)) {
    int h = 0;
    for (int k = 2; k <= n && h == 0; ++k)
      if (is_identity(k)) h = k;
    if (h == 0) {
      fail("The identity operator is not provided in the mCIF file");
      return;
    }
    // The first entry moves into the place the identity leaves, so no operator is lost when slot 1
    // is overwritten next.
    e[static_cast<size_t>(h)] = e[1];
  }
  // Written even when the identity was already first, which clears any translation residue below
  // Null_Translation.
  e[1] = canonical(1, 1.0f, "x,y,z", "mx,my,mz");

  if (n >= 2) {
    for (int c = 2; c <= n; ++c) {
      if (is_scaled_identity(R(c), -1) && norm1(t(c)) < Null_Translation && e[static_cast<size_t>(c)].mag.Time_Reversal < 0.0f) {
        e[static_cast<size_t>(c)] = e[2];
        // The moment matrix is -1 as well: inversion leaves an axial moment unchanged and time
        // reversal flips it.
        e[2] = canonical(-1, -1.0f, "-x,-y,-z", "-mx,-my,-mz");
        break;
      }
    }
  }

  Magnetic_Symmetry_Error = false;
  // Marks operators that the rebuild will produce again. Slot 1 is never marked, so the identity
  // always stays in the reduced set.
  std::vector<bool> marked(static_cast<size_t>(n) + 1, false);
  Mat<float> centrings, antis;
  centrings.allocate(3, Max_Pure_Translations, 0.0f);
  antis.allocate(3, Max_Pure_Translations, 0.0f);
  int nc = 0, na = 0;
  bool grey = false;
  for (int c = 2; c <= n; ++c) {
    // Provisional: type 3 stands only if no anti-translation turns up, since these set type 2 or 4
    // further down.
    if (i_of(c) < 0) group.Magnetic_Group_Type = 3;
    if (!is_scaled_identity(R(c), 1)) continue;
    marked[static_cast<size_t>(c)] = true;
    Mat<float>& list = i_of(c) == 1 ? centrings : antis;
    int& count = i_of(c) == 1 ? nc : na;
    if (count == Max_Pure_Translations) {
      fail(i_of(c) == 1 ? " => More than 192 centring translations in the operator list"
                        : " => More than 192 anti-translations in the operator list");
      return;
    }
    ++count;
    for (int j = 1; j <= 3; ++j) list(j, count) = t(c)(j);
    // Time reversal alone: the grey group.
    if (i_of(c) != 1 && norm1(t(c)) < Null_Translation) grey = true;
  }

  // Column 1 stays the null vector, so the centrings found start at column 2 and the count is nc +
  // 1.
  group.Centring_Vectors.allocate(3, nc + 1, 0.0f);
  for (int v = 1; v <= nc; ++v)
    for (int j = 1; j <= 3; ++j) group.Centring_Vectors(j, v + 1) = centrings(j, v);
  group.Centring_Count = nc + 1;
  // A list without anti-translations has none, whatever the record held before.
  group.Anti_Translations.allocate(3, na, 0.0f);
  for (int v = 1; v <= na; ++v)
    for (int j = 1; j <= 3; ++j) group.Anti_Translations(j, v) = antis(j, v);
  group.Anti_Translation_Count = na;
  if (na > 0) group.Magnetic_Group_Type = grey ? 2 : 4;

  std::vector<int> inversions, primed_inversions;
  for (int c = 2; c <= n; ++c) {
    if (!is_scaled_identity(R(c), -1)) continue;
    (i_of(c) == 1 ? inversions : primed_inversions).push_back(c);
  }
  // Without an inversion at the origin, K stays at the first one in the list and later gives the
  // centre's position.
  int K = inversions.empty() ? 0 : inversions.front();
  bool at_origin = false;
  int f = 1;
  for (int c : inversions) {
    if (norm1(t(c)) < Null_Translation) {
      K = c;
      marked[static_cast<size_t>(c)] = true;
      f = 2;
      at_origin = true;
      break;
    }
  }
  int which = 0;
  for (int c : primed_inversions) {
    if (norm1(t(c)) >= Null_Translation) {
      if (Is_Listed_Translation(t(c), centrings, nc, which) || Is_Listed_Translation(t(c), antis, na, which))
        marked[static_cast<size_t>(c)] = true;
    } else if (at_origin && grey) {
      // -1' at the origin beside -1 there is the time-reversed copy of the inversion.
      marked[static_cast<size_t>(c)] = true;
    }
  }

  // A marked d is still compared, because a dropped operator can have translated copies that must
  // go too. The inversion at the origin, for instance, removes its centred copies this way.
  for (int d = 2; d <= n - 1; ++d) {
    for (int x = d + 1; x <= n; ++x) {
      if (marked[static_cast<size_t>(x)]) continue;
      if (MG::equal_matrix_i(R(x), R(d), 3)) {
        const V3<float> v{t(x)(1) - t(d)(1), t(x)(2) - t(d)(2), t(x)(3) - t(d)(3)};
        if (Is_Listed_Translation(v, centrings, nc, which) || Is_Listed_Translation(v, antis, na, which))
          marked[static_cast<size_t>(x)] = true;
      } else if (at_origin && MG::equal_matrix_i(R(x), detail::Negated(R(d)), 3)) {
        V3<float> v{};
        // The inversion times d has rotation -R(d) and translation t(K) - t(d); v is its distance
        // from x. With t(K) = 0 and (0, 0.5, 0.5) for both d and x, v = (0, -1, -1), a lattice
        // vector, so x is dropped.
        for (int j = 1; j <= 3; ++j) v(j) = t(K)(j) - t(x)(j) - t(d)(j);
        const bool same = i_of(x) == i_of(d);
        if ((same && Is_Listed_Translation(v, centrings, nc, which)) ||
            (!same && Is_Listed_Translation(v, antis, na, which)))
          marked[static_cast<size_t>(x)] = true;
      }
    }
  }

  std::vector<Entry> out;
  out.reserve(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k)
    if (!marked[static_cast<size_t>(k)]) out.push_back(e[static_cast<size_t>(k)]);
  const int d = static_cast<int>(out.size());
  // Each kept operator must account for f * (na + nc + 1) entries. For the list 1, 1', -1, -1'
  // only the identity is kept, with f = 2, na = 1 and nc = 0: 2 * 2 * 1 = 4.
  const long long expected = static_cast<long long>(f) * (na + nc + 1) * d;
  if (expected != n) {
    fail(" Warning! Multip=" + std::to_string(n) + " Calculated Multip: " + std::to_string(expected));
    return;
  }

  group.Reduced_Operator_Count = d;
  if (at_origin) {
    group.Centre_Code = 2;
    for (int g = 0; g < d; ++g) {
      Entry p = out[static_cast<size_t>(g)];
      // The moment matrix and the time sign are left alone, since a plain inversion doesn't act on
      // an axial moment.
      p.op.Rotation = detail::Negated(p.op.Rotation);
      V3<float> m{};
      for (int j = 1; j <= 3; ++j) m(j) = -p.op.Translation(j);
      p.op.Translation = reduced(m);
      out.push_back(p);
    }
    group.Centrosymmetry_Text = "Centric (-1 at origin)";
  } else if (K != 0) {
    group.Centre_Code = 1;
    // An inversion with translation t leaves the point t / 2 fixed: (0.5, 0, 0) puts the centre at
    // (0.25, 0, 0).
    for (int j = 1; j <= 3; ++j) group.Centre_Coordinates(j) = 0.5f * t(K)(j);
    group.Centrosymmetry_Text = "Centric (-1 not at origin)";
  } else {
    group.Centre_Code = 0;
    group.Centrosymmetry_Text = "Acentric";
  }

  // Fixed before any translation is applied, so both loops below act on the base set only and not
  // on copies they have just appended.
  const int e0 = static_cast<int>(out.size());
  auto shifted = [&](const Entry& g, const V3<float>& a) {
    Entry c = g;
    V3<float> s{};
    for (int j = 1; j <= 3; ++j) s(j) = g.op.Translation(j) + a(j);
    c.op.Translation = reduced(s);
    return c;
  };
  for (int a = 1; a <= na; ++a) {
    for (int g = 0; g < e0; ++g) {
      Entry c = shifted(out[static_cast<size_t>(g)], column(group.Anti_Translations, a));
      // An anti-translation carries time reversal, so moment and time sign flip together. In a
      // grey group the null column yields the primed copy of each base operator.
      c.mag.Moment_Rotation = detail::Negated(c.mag.Moment_Rotation);
      c.mag.Time_Reversal = -c.mag.Time_Reversal;
      out.push_back(c);
    }
  }
  for (int l = 2; l <= group.Centring_Count; ++l)
    for (int g = 0; g < e0; ++g) out.push_back(shifted(out[static_cast<size_t>(g)], column(group.Centring_Vectors, l)));

  if (static_cast<int>(out.size()) != n) {
    fail(" => Problem! the multiplicity " + std::to_string(n) + " has not been recovered, value of ng=" +
         std::to_string(out.size()));
    return;
  }

  std::string text(80, ' ');
  for (int k = 1; k <= n; ++k) {
    const Entry& c = out[static_cast<size_t>(k - 1)];
    group.Operators(k) = c.op;
    group.Magnetic_Operators(k) = c.mag;
    // The texts are rebuilt from the matrices so that they agree with the reduced translations.
    // The line is then split at its blanks: the first word is the operator, the second its moment
    // part.
    CS::Magnetic_Operator_Text(c.op.Rotation, c.mag.Moment_Rotation, c.op.Translation, vx::rt::TextRef(text), true);
    const std::string w = vx::rt::adjustl(text);
    const size_t b1 = w.find(' ');
    const std::string first = w.substr(0, b1);
    std::string rest = b1 == std::string::npos ? std::string() : vx::rt::adjustl(w.substr(b1));
    const size_t b2 = rest.find(' ');
    group.Operator_Texts(k) = first;
    group.Magnetic_Operator_Texts(k) = rest.substr(0, b2);
  }
}

}  // namespace ORVL_Magnetic_Symmetry
