// Generator closure in twelfths, lattice letters of centring lists, reduced operators from generators and fixed lists.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace ORVL_Crystallographic_Symmetry {

namespace {

M3<int> identity3() { return M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}; }
bool is_identity(const M3<int>& r) { return r == identity3(); }
bool is_inversion(const M3<int>& r) { return r == -identity3(); }
bool is_zero(const M3<int>& r) { return r == M3<int>{}; }

// Adding 48 keeps the first remainder non-negative for inputs down to -48. The second step brings
// anything lower into 0..11 as well: -5 gives 43 % 12 = 7, and -50 gives -2, then 10.
int red12(int c) { return ((c + 48) % 12 + 12) % 12; }

// Rounds to the nearest twelfth but does not wrap into the cell: 1.0 gives 12 and -0.25 gives -3.
// Callers that compare positions within the cell apply red12 afterwards.
V3<int> twelfths(const V3<float>& t) {
  return V3<int>{vx::rt::nint(12.0f * t(1)), vx::rt::nint(12.0f * t(2)), vx::rt::nint(12.0f * t(3))};
}

// One centring vector subtracted where the lattice allows it.
V3<int> lattice_reduce(V3<int> t, int code, bool in_products, bool* reduced = nullptr, bool* zero_after = nullptr) {
  bool done = false;
  auto sub = [&](int a, int b, int c) {
    t(1) -= a; t(2) -= b; t(3) -= c;
    done = true;
  };
  // At most one centring vector is taken off for codes 2 to 7, and only when no component would go
  // below zero. Under code 2, (3,9,7) becomes (3,3,1), but (3,9,2) stays although it is equivalent
  // to (3,3,8). The result is therefore not a unique representative, and callers still have to
  // compare entries modulo the lattice.
  switch (code) {
    case 2: if (t(2) >= 6 && t(3) >= 6) sub(0, 6, 6); break;
    case 3: if (t(1) >= 6 && t(3) >= 6) sub(6, 0, 6); break;
    case 4: if (t(1) >= 6 && t(2) >= 6) sub(6, 6, 0); break;
    case 5: if (t(1) >= 6 && t(2) >= 6 && t(3) >= 6) sub(6, 6, 6); break;
    // The two rhombohedral vectors are tried in turn, so (9,5,4) becomes (1,1,0) and (5,9,8)
    // becomes (1,1,0) as well.
    case 6:
      if (t(1) >= 8 && t(2) >= 4 && t(3) >= 4) sub(8, 4, 4);
      else if (t(1) >= 4 && t(1) < 8 && t(2) >= 8 && t(3) >= 8) sub(4, 8, 8);
      break;
    // With components in 0..11 one subtraction is enough: when all three reach 6, taking off one
    // face vector leaves a single component at 6 or above, and no other pair fits.
    case 7:
      if (t(2) >= 6 && t(3) >= 6) sub(0, 6, 6);
      else if (t(2) >= 6 && t(1) >= 6) sub(6, 6, 0);
      else if (t(1) >= 6 && t(3) >= 6) sub(6, 0, 6);
      break;
    case 8: {
      V3<int> before = t;
      for (int m : detail::Centring_Moduli) {
        if (m <= 0) continue;  // a vector below 1/24 in every component cannot serve as a modulus
        // During the product rounds each modulus is tested against the translation as it came in,
        // so several moduli can act one after another. Otherwise the first modulus that fits ends
        // the search and sets both flags before returning.
        const V3<int>& ref = in_products ? before : t;
        if (ref(1) >= m && ref(2) >= m && ref(3) >= m) {
          // The remainder is taken component by component: with m = 4, (9,5,4) becomes (1,1,0),
          // where the first component loses 8 and the others 4.
          t = V3<int>{t(1) % m, t(2) % m, t(3) % m};
          done = true;
          if (!in_products) {
            if (zero_after) *zero_after = t == V3<int>{0, 0, 0};
            if (reduced) *reduced = true;
            return t;
          }
        }
      }
      break;
    }
    default: break;
  }
  if (reduced) *reduced = done;
  if (zero_after) {
    // For codes 2 to 4 the flag looks just at the two components that the centring vector shifts;
    // the remaining codes need all three to be zero.
    switch (code) {
      case 2: *zero_after = t(2) == 0 && t(3) == 0; break;
      case 3: *zero_after = t(1) == 0 && t(3) == 0; break;
      case 4: *zero_after = t(1) == 0 && t(2) == 0; break;
      default: *zero_after = t == V3<int>{0, 0, 0}; break;
    }
  }
  return t;
}

// Expects s already reduced to 0..11. For codes 2 to 4 the component that the centring leaves
// alone is not examined, so this test is wider than same_coset, which compares all three
// components for those codes.
bool lattice_test(const V3<int>& s, int code) {
  // Both components must have the same state: (6,6) and (0,0) pass, while (6,0) fails.
  auto both = [&](int a, int b) { return (s(a) == 6 && s(b) == 6) || (s(a) == 0 && s(b) == 0); };
  switch (code) {
    case 2: return both(2, 3);
    case 3: return both(1, 3);
    case 4: return both(1, 2);
    case 5: return s == V3<int>{6, 6, 6} || s == V3<int>{0, 0, 0};
    case 6: return s == V3<int>{0, 0, 0} || s == V3<int>{8, 4, 4} || s == V3<int>{4, 8, 8};
    case 7: {
      int six = 0, zero = 0;
      for (int i = 1; i <= 3; ++i) {
        six += s(i) == 6 ? 1 : 0;
        zero += s(i) == 0 ? 1 : 0;
      }
      return six >= 2 || zero >= 2;
    }
    case 8:
      if (s == V3<int>{0, 0, 0}) return true;
      // An unconventional lattice is represented here by its moduli alone, each standing for the
      // translation (m,m,m).
      for (int m : detail::Centring_Moduli)
        if (s == V3<int>{m, m, m}) return true;
      return false;
    default: return false;
  }
}

// Rotation elements of a finite group given by operator texts stay far below this; a product
// beyond it belongs to an infinite group, whose closure could only end when the table is full.
// The generation ends there at once, before the integers could overflow.
constexpr long long Rotation_Element_Limit = 512;

// The product of two table entries; false, with p unset, when a rotation element lies beyond
// the limit.
bool product(const detail::Twelfths_Operator& a, const detail::Twelfths_Operator& b, detail::Twelfths_Operator& p,
             long long limit) {
  // The result is built in a local operator because p may be the same object as a or b:
  // operator_table_generate calls this with P as both left factor and result. It also leaves p
  // untouched on failure.
  detail::Twelfths_Operator r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // The element is summed in 64 bits and checked against the limit before the cast to int, so
      // a large value is refused instead of being cut down.
      long long e = 0;
      for (int k = 1; k <= 3; ++k) e += static_cast<long long>(a.Rotation(i, k)) * b.Rotation(k, j);
      if (e > limit || e < -limit) return false;
      r.Rotation(i, j) = static_cast<int>(e);
    }
  for (int i = 1; i <= 3; ++i) {
    // The product means b first and then a, so b's translation is turned by a's rotation and a's
    // own is added. A twofold screw along the third axis with translation (0,0,6), multiplied by
    // itself, gives 6 + 6 = 12, which reduces to 0.
    long long s = a.Translation(i);
    for (int j = 1; j <= 3; ++j) s += static_cast<long long>(a.Rotation(i, j)) * b.Translation(j);
    // Taking the remainder in 64 bits first leaves -11..11, which fits an int; red12 then removes
    // the sign.
    r.Translation(i) = red12(static_cast<int>(s % 12));
  }
  p = r;
  return true;
}

// A sum of twelfths within -288..287 (a narrow product's) reduced into the cell.
constexpr detail::Residue_Table<12, -288, 288> twelfths_in_cell{};

// The product of two entries whose rotation elements lie within -8..7 (every Hall symbol's): no element of
// it can reach the limit, and the translations (0..11) stay far inside the integers.
void narrow_product(const detail::Twelfths_Operator& a, const detail::Twelfths_Operator& b, detail::Twelfths_Operator& p) {
  // Unlike product, this writes straight into p while still reading a and b, so p must be a
  // separate object.
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      p.Rotation(i, j) = a.Rotation(i, 1) * b.Rotation(1, j) + a.Rotation(i, 2) * b.Rotation(2, j) +
                         a.Rotation(i, 3) * b.Rotation(3, j);
    // With rotation elements in -8..7 and translations in 0..11 the sum runs from 3 * (-8) * 11 =
    // -264 to 11 + 3 * 7 * 11 = 242, inside the range of the table. A translation outside the cell
    // would break that bound.
    const int s = a.Translation(i) + a.Rotation(i, 1) * b.Translation(1) + a.Rotation(i, 2) * b.Translation(2) +
                  a.Rotation(i, 3) * b.Translation(3);
    p.Translation(i) = twelfths_in_cell(s);
  }
}

// Two entries with one rotation whose translations differ by exactly a centring translation of
// the lattice are one operator of the group.
bool same_coset(const detail::Twelfths_Operator& a, const detail::Twelfths_Operator& b, int code) {
  if (!(a.Rotation == b.Rotation)) return false;
  // Reducing the difference makes the order of a and b irrelevant to the outcome: (2,9,8) against
  // (2,3,2) gives (0,6,6) either way, which code 2 accepts. For rhombohedral centring both vectors
  // are listed, since the negative of (8,4,4) reduces to (4,8,8).
  V3<int> d{red12(a.Translation(1) - b.Translation(1)), red12(a.Translation(2) - b.Translation(2)),
            red12(a.Translation(3) - b.Translation(3))};
  if (d == V3<int>{0, 0, 0}) return true;
  switch (code) {
    case 2: return d == V3<int>{0, 6, 6};
    case 3: return d == V3<int>{6, 0, 6};
    case 4: return d == V3<int>{6, 6, 0};
    case 5: return d == V3<int>{6, 6, 6};
    case 6: return d == V3<int>{8, 4, 4} || d == V3<int>{4, 8, 8};
    case 7: return d == V3<int>{0, 6, 6} || d == V3<int>{6, 0, 6} || d == V3<int>{6, 6, 0};
    case 8: return lattice_test(d, code);
    default: return false;
  }
}

// The tolerance of 0.012 twelfths is 0.001 of a cell edge. A third typed as 0.333 gives 3.996 and
// passes, while 0.33 gives 3.96 and is refused.
bool close_to_twelfth(float x) {
  float v = 12.0f * x;
  return std::fabs(v - std::round(v)) <= 0.012f;
}

}  // namespace

namespace detail {

// Leaves the identity as entry 0 with a count of 1. The generator code relies on that place: it
// stores generators from entry 1 on, and later scans skip the first entry.
void clear_operator_table() {
  for (Twelfths_Operator& e : Operator_Table) e = Twelfths_Operator{};
  Operator_Table[0].Rotation = identity3();
  Operator_Table_Count = 1;
}

// Completes Operator_Table in place by multiplying entries until a round adds nothing, and then
// returns true. It returns false with the error set when a 25th operator would be needed or a
// rotation element passes the limit; the entries added up to then remain in the table. The flag
// with_count changes just the wording of the error.
bool operator_table_products(int lattice_code, bool with_count) {
  int& count = Operator_Table_Count;
  auto table_full = [&] {
    set_error(with_count ? std::string(" Dimension of Table exceeded (II): ") + "   25"
                         : std::string(" Dimension of Table exceeded (II)"));
    return false;
  };
  // Each entry's rotation packed into one word (four bits an element) finds the entries of the same rotation
  // without comparing matrices; the few rotations with an element outside -8..7 share one word and are
  // compared element by element.
  constexpr std::uint64_t Wide = ~std::uint64_t{0};
  auto rotation_key = [](const M3<int>& r) {
    std::uint64_t k = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const int e = r(i, j);
        if (e < -8 || e > 7) return Wide;
        // The shift by 8 maps -8..7 onto 0..15, so -1, 0 and 1 are stored as 7, 8 and 9. Two
        // packed words are equal exactly when the rotations are.
        k = k << 4 | static_cast<std::uint64_t>(e + 8);
      }
    return k;
  };
  std::array<std::uint64_t, 24> keys{};
  // The entries by their rotation's word: 64 slots (open addressing) that hold an entry's number.
  std::array<std::uint8_t, 64> slots{};
  // The product wraps modulo 2^64 and the shift keeps its top six bits, giving 0..63 for the 64
  // slots. A change in the number of slots needs a matching shift here and matching masks in the
  // probing loops.
  auto slot_of = [](std::uint64_t key) { return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 58); };
  // The entry's key must be set before this call. With at most 24 entries in 64 slots the probe is
  // sure to meet an empty slot, so the loop ends.
  auto enter = [&](int e) {
    std::size_t i = slot_of(keys[static_cast<size_t>(e)]);
    while (slots[i] != 0) i = (i + 1) & 63;
    slots[i] = static_cast<std::uint8_t>(e + 1);
  };
  for (int e = 0; e < count; ++e) {
    keys[static_cast<size_t>(e)] = rotation_key(Operator_Table[static_cast<size_t>(e)].Rotation);
    enter(e);
  }
  // A product of two entries that a round found again, or added, is found again in every later round, as the
  // table only grows: each round forms only the products that involve an entry added in the round before.
  int done = 0;
  for (;;) {
    // The count is frozen for the round: entries added meanwhile can be found as duplicates at
    // once, but serve as factors from the next round on.
    int n = count;
    bool added = false;
    // The second factor starts at the first entry not yet used. With n = 3 and done = 2 the pairs
    // are (1,3), (2,3) and (3,3); in the first round, with done = 0, every pair with m <= k is
    // formed.
    for (int m = 1; m <= n; ++m)
      for (int k = std::max(m, done + 1); k <= n; ++k) {
        Twelfths_Operator p;
        if (keys[static_cast<size_t>(m - 1)] != Wide && keys[static_cast<size_t>(k - 1)] != Wide)
          narrow_product(Operator_Table[static_cast<size_t>(m - 1)], Operator_Table[static_cast<size_t>(k - 1)], p);
        else if (!product(Operator_Table[static_cast<size_t>(m - 1)], Operator_Table[static_cast<size_t>(k - 1)], p,
                          Rotation_Element_Limit))
          return table_full();
        // The reduction has to come before the search, because the stored products are in reduced
        // form and the first comparison is for plain equality.
        p.Translation = lattice_reduce(p.Translation, lattice_code, true);
        const std::uint64_t key = rotation_key(p.Rotation);
        bool is_new = true;
        // Entries with the same rotation lie on one probe path, as they start from the same slot
        // and no entry is ever taken out. An empty slot therefore proves that the rotation has no
        // further entry.
        for (std::size_t i = slot_of(key); slots[i] != 0 && is_new; i = (i + 1) & 63) {
          const int e = slots[i];
          if (keys[static_cast<size_t>(e - 1)] != key) continue;
          const Twelfths_Operator& q = Operator_Table[static_cast<size_t>(e - 1)];
          // Words other than Wide already prove equal rotations; Wide is shared by different
          // matrices, so these have to be compared in full.
          if (key == Wide && !(p.Rotation == q.Rotation)) continue;
          if (p.Translation == q.Translation) {
            is_new = false;
          } else if (lattice_code >= 2 && lattice_code <= 8) {
            // The entries' translations lie in the cell (0..11), where the sum and the difference need no division.
            V3<int> s, d;
            // The sum and difference catch equivalents that the partial reduction leaves apart.
            // Under code 5, (1,7,1) and (7,1,7) both stay as they are because neither has three
            // components of 6 or more, but their difference is (6,6,6), a centring vector.
            for (int i = 1; i <= 3; ++i) {
              const int a = p.Translation(i), b = q.Translation(i);
              if (a >= 0 && a < 12 && b >= 0 && b < 12) {
                s(i) = a + b >= 12 ? a + b - 12 : a + b;
                d(i) = a - b < 0 ? a - b + 12 : a - b;
              } else {
                s(i) = (a + b) % 12;
                d(i) = red12(a - b);
              }
            }
            if (lattice_test(s, lattice_code) || lattice_test(d, lattice_code)) is_new = false;
          }
        }
        if (!is_new) continue;
        // Checked after the search, so a full table still passes when all remaining products are
        // already in it.
        if (count >= 24) return table_full();
        Operator_Table[static_cast<size_t>(count)] = p;
        // The key is stored before enter reads it, and the count goes up last, when table, keys
        // and slots all hold the new entry.
        keys[static_cast<size_t>(count)] = key;
        enter(count);
        ++count;
        added = true;
      }
    if (!added) return true;
    // Set to the count at the start of the round, not the present one: entries added in this round
    // have not been multiplied yet.
    done = n;
  }
}

// Fills the table with the identity, the g generators and their powers, then hands it to
// operator_table_products for the closure. Both vectors must hold at least g items. A false return
// leaves the error set and the table partly filled.
bool operator_table_generate(int g, const std::vector<M3<int>>& rotations, const std::vector<V3<float>>& translations,
                             int lattice_code) {
  clear_operator_table();
  // The identity takes one of the 24 places, which leaves 23 for generators.
  if (g > 23) {
    set_error(" Dimension of Table exceeded (I)");
    return false;
  }
  for (int k = 1; k <= g; ++k) {
    Twelfths_Operator& e = Operator_Table[static_cast<size_t>(k)];
    e.Rotation = rotations[static_cast<size_t>(k - 1)];
    V3<int> a = twelfths(translations[static_cast<size_t>(k - 1)]);
    for (int i = 1; i <= 3; ++i) e.Translation(i) = red12(a(i));
  }
  Operator_Table_Count = g + 1;
  for (int e = 2; e <= g + 1; ++e) {
    Twelfths_Operator gen = Operator_Table[static_cast<size_t>(e - 1)];
    int type = Rotation_Type(gen.Rotation);
    // The type gives the number of powers to form. An inversion (-1) has order 2, and a threefold
    // rotoinversion (-3) has order 6 because its cube is the inversion; for the other types the
    // absolute value is the order.
    int order = type == -1 ? 2 : (type == -3 ? 6 : std::abs(type));
    Twelfths_Operator P;
    P.Rotation = identity3();
    // The first pass gives the generator itself, which same_coset finds in the table. The power
    // equal to the order is left out because its rotation is the identity again; any translation
    // it carries comes up in the product rounds.
    for (int p = 1; p <= order - 1; ++p) {
      // A generator's powers are formed wide: one beyond the integers is refused, never wrapped.
      if (!product(P, gen, P, std::numeric_limits<int>::max())) {
        set_error(" Dimension of Table exceeded (I)");
        return false;
      }
      // A power that differs from an entry by a centring translation alone is that entry again;
      // the lattice reduction below cannot see it when the power's translation is below the
      // centring vector in some component.
      bool equal = false;
      for (int q = 1; q <= Operator_Table_Count && !equal; ++q)
        equal = same_coset(P, Operator_Table[static_cast<size_t>(q - 1)], lattice_code);
      if (equal) continue;
      Twelfths_Operator cand = P;
      if (lattice_code >= 2) {
        bool reduced = false, zero = false;
        cand.Translation = lattice_reduce(P.Translation, lattice_code, false, &reduced, &zero);
        // A power whose reduced translation counts as zero is not entered at this point. The
        // product rounds multiply the generator by itself and can still bring it in.
        if (reduced && zero) continue;
      }
      if (Operator_Table_Count >= 24) {
        set_error(" Dimension of Table exceeded (I)");
        return false;
      }
      Operator_Table[static_cast<size_t>(Operator_Table_Count)] = cand;
      ++Operator_Table_Count;
    }
  }
  return operator_table_products(lattice_code, true);
}

}  // namespace detail

// Drops zero and repeated vectors, completes the rest under addition modulo the cell, writes the
// completed list back and names it. Count can therefore grow: (2/3,1/3,1/3) alone comes back with
// (1/3,2/3,2/3) and the letter R. The number of columns of Vectors limits the completion, so the
// caller must leave room. A Count of zero or less gives P and leaves the vectors alone.
void Lattice_Letter_From_Centrings(int& Count, Mat<float>& Vectors, TextRef Letter) {
  Letter = "P";
  if (Count <= 0) return;
  int capacity = Vectors.cols();
  int n = Count < capacity ? Count : capacity;
  std::vector<V3<float>> work;
  for (int k = 1; k <= n; ++k) work.push_back(V3<float>{Vectors(1, k), Vectors(2, k), Vectors(3, k)});
  // The distance does not wrap around the cell, so components near 0 and near 1 count as far
  // apart; the completion loop has to drop values near 1 for that reason.
  auto dist = [](const V3<float>& a, const V3<float>& b) {
    return std::fabs(a(1) - b(1)) + std::fabs(a(2) - b(2)) + std::fabs(a(3) - b(3));
  };
  auto null = [](const V3<float>& a) { return std::fabs(a(1)) + std::fabs(a(2)) + std::fabs(a(3)) < 0.0006f; };
  // Repeats are overwritten with zero instead of erased, which keeps the indices of this double
  // loop valid; the next step filters them out.
  for (int i = 0; i + 1 < n; ++i) {
    const V3<float> vi = work[static_cast<size_t>(i)];
    if (vi(1) + vi(2) + vi(3) < 0.0006f) continue;
    for (int j = i + 1; j < n; ++j)
      if (dist(vi, work[static_cast<size_t>(j)]) < 0.0006f) work[static_cast<size_t>(j)] = V3<float>{0.0f, 0.0f, 0.0f};
  }
  std::vector<V3<float>> list;
  for (const V3<float>& v : work)
    if (!null(v)) list.push_back(v);
  // Gives the highest multiple of a vector worth trying, from its smallest positive component:
  // (1/2,0,1/2) gives 2 and (2/3,1/3,1/3) gives 3. Components near zero are passed over to avoid
  // dividing by them.
  auto bound = [](const V3<float>& v) {
    int b = 0;
    for (int i = 1; i <= 3; ++i) {
      float r = std::fabs(v(i)) > 0.0006f ? 1.0f / v(i) : 0.0f;
      int k = vx::rt::nint(r);
      if (k > b) b = k;
    }
    return b;
  };
  std::vector<int> bounds;
  for (const V3<float>& v : list) bounds.push_back(bound(v));
  bool full = false;
  for (;;) {
    bool added = false;
    // The loops index into list and bounds instead of holding references, because push_back inside
    // them may move the storage.
    int n0 = static_cast<int>(list.size());
    for (int j = 0; j < n0 && !full; ++j) {
      int nj = static_cast<int>(list.size());
      for (int k = j; k < nj && !full; ++k)
        for (int m = 0; m <= bounds[static_cast<size_t>(j)] && !full; ++m)
          for (int l = 0; l <= bounds[static_cast<size_t>(k)] && !full; ++l) {
            V3<float> v;
            for (int i = 1; i <= 3; ++i) {
              // Adding 10 makes the sum positive for moderately negative components, so that
              // cutting off the integer part wraps it into the cell: 2 * 2/3 + 10 = 11.333 leaves
              // 0.333.
              float x = static_cast<float>(m) * list[static_cast<size_t>(j)](i) +
                        static_cast<float>(l) * list[static_cast<size_t>(k)](i) + 10.0f;
              v(i) = x - static_cast<float>(static_cast<int>(x));
            }
            // A component just below 1 is a whole translation that rounding left short, and would
            // otherwise enter the list as a new vector.
            if (null(v) || v(1) > 0.9994f || v(2) > 0.9994f || v(3) > 0.9994f) continue;
            bool known = false;
            for (const V3<float>& u : list)
              if (dist(u, v) < 0.0006f) {
                known = true;
                break;
              }
            if (known) continue;
            // The caller's array bounds the completion; a list that fills it is no conventional centring.
            if (static_cast<int>(list.size()) >= capacity) {
              full = true;
              break;
            }
            list.push_back(v);
            // The bounds must grow in step with the list, since both are read with the same index.
            bounds.push_back(bound(v));
            added = true;
          }
    }
    if (!added || full) break;
  }
  Count = static_cast<int>(list.size());
  for (int k = 1; k <= Count; ++k)
    for (int i = 1; i <= 3; ++i) Vectors(i, k) = list[static_cast<size_t>(k - 1)](i);
  const float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  auto is = [&](int k, V3<float> r) { return dist(list[static_cast<size_t>(k)], r) < 0.0006f; };
  // Z stands for every completed set that matches no conventional one, and also for a list that
  // ran out of room.
  std::string letter = "Z";
  if (!full) {
    if (Count == 1) {
      if (is(0, {h, h, h})) letter = "I";
      else if (is(0, {0.0f, h, h})) letter = "A";
      else if (is(0, {h, 0.0f, h})) letter = "B";
      else if (is(0, {h, h, 0.0f})) letter = "C";
    } else if (Count == 2) {
      // Just one rhombohedral setting is recognised; the pair (1/3,2/3,1/3) and (2/3,1/3,2/3)
      // stays Z. Repeats are gone by now, so two matches are the two different vectors.
      auto r = [&](int k) { return is(k, {t2, t1, t1}) || is(k, {t1, t2, t2}); };
      if (r(0) && r(1)) letter = "R";
    } else if (Count == 3) {
      auto f = [&](int k) { return is(k, {0.0f, h, h}) || is(k, {h, 0.0f, h}) || is(k, {h, h, 0.0f}); };
      if (f(0) && f(1) && f(2)) letter = "F";
    }
  }
  Letter = letter;
}

// On entry Count and the arrays hold generators; on return they hold the reduced operators.
// Translations and inversions are split off first, the lattice is fixed from them, and the
// remaining generators are closed modulo that lattice. Errors are reported through the shared
// error state with an early return, which may leave the arrays partly rewritten. Centrosymmetry is
// 1 without inversion, 2 with one at the origin and 0 with one elsewhere.
void Reduced_Operators_From_Generators(int& System_Code, int& Centrosymmetry, int& Lattice_Code, int& Count,
                                       Arr3<int>& Rotations, Mat<float>& Translations, TextRef Lattice_Symbol,
                                       V3<float>& Centre, int& Generator_Count, TextRef Letter, int* Vector_Count,
                                       Mat<float>* Vector_List) {
  if (Vector_List && Vector_List->allocated()) Vector_List->deallocate();
  System_Code = 0;
  Centrosymmetry = 1;
  Lattice_Code = 0;
  Centre = V3<float>{0.0f, 0.0f, 0.0f};
  Lattice_Symbol = "";
  Letter = "";
  Current_Centring_Count = 0;
  Current_Centring_Vectors.fill(0.0f);
  int capacity = Rotations.extent(3) < Translations.cols() ? Rotations.extent(3) : Translations.cols();
  if (Rotations.extent(1) < 3 || Rotations.extent(2) < 3 || Translations.rows() < 3) capacity = 0;
  int n = Count;
  // Room for 24 operators is required even for a single generator, because the whole operator
  // table is written back into the caller's arrays.
  if (n < 0 || n > capacity || capacity < 24) {
    detail::set_error(" Too many generators for the work arrays");
    return;
  }
  std::vector<M3<int>> R(static_cast<size_t>(n));
  std::vector<V3<float>> T(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) {
    for (int i = 1; i <= 3; ++i) {
      T[static_cast<size_t>(k - 1)](i) = Translations(i, k);
      for (int j = 1; j <= 3; ++j) R[static_cast<size_t>(k - 1)](i, j) = Rotations(i, j, k);
    }
    // Only a rotation of determinant +1 or -1 maps the lattice onto itself; the powers of any
    // other grow without end.
    if (std::abs(ORVL_Vector_Geometry::Determinant_I3(R[static_cast<size_t>(k - 1)])) != 1) {
      detail::set_error("The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
      return;
    }
    for (int i = 1; i <= 3; ++i) {
      const float x = T[static_cast<size_t>(k - 1)](i);
      // The range is tested before any translation is turned into integer twelfths.
      if (detail::translation_out_of_range(x)) {
        detail::set_error(" Generator translation out of range: operator " + std::to_string(k));
        return;
      }
      // The machinery counts in twelfths: a translation off that grid would be changed silently.
      if (!close_to_twelfth(x)) {
        detail::set_error(" Generator translation is not a multiple of 1/12: operator " + std::to_string(k));
        return;
      }
    }
  }
  // The steps below rewrite and remove generators, so the input is kept for a possible second run
  // with added lattice translations.
  const int original_count = n;
  const std::vector<M3<int>> original_r = R;
  const std::vector<V3<float>> original_t = T;
  auto rk = [&](int k) -> M3<int>& { return R[static_cast<size_t>(k - 1)]; };
  auto tk = [&](int k) -> V3<float>& { return T[static_cast<size_t>(k - 1)]; };
  // A zero matrix marks a removed generator. The numbering and n stay as they are, so the loops
  // can go on.
  auto remove = [&](int k) {
    rk(k) = M3<int>{};
    tk(k) = V3<float>{0.0f, 0.0f, 0.0f};
  };
  auto passive = [&](int k) { return is_zero(rk(k)) || is_identity(rk(k)) || is_inversion(rk(k)); };
  // Pairs
  for (int i = 1; i <= n - 1; ++i)
    for (int j = i + 1; j <= n; ++j) {
      if (passive(i) || passive(j)) continue;
      V3<int> ai = twelfths(tk(i)), aj = twelfths(tk(j));
      if (rk(i) == rk(j)) {
        // Two operators with one rotation differ by a pure translation. With (0,0,6) and (6,6,6)
        // the second becomes the identity with (6,6,0), a C centring that the lattice step then
        // picks up.
        V3<int> d{red12(ai(1) - aj(1)), red12(ai(2) - aj(2)), red12(ai(3) - aj(3))};
        if (d == V3<int>{0, 0, 0}) {
          remove(j);
        } else {
          rk(j) = identity3();
          tk(j) = V3<float>{static_cast<float>(d(1)) / 12.0f, static_cast<float>(d(2)) / 12.0f,
                            static_cast<float>(d(3)) / 12.0f};
        }
      } else if (rk(j) == -rk(i)) {
        // Opposite rotations combine to an inversion whose translation is the sum of both. With
        // (0,0,6) and (6,0,6) it is (6,0,0), so the centre lies at 1/4 on the first axis.
        V3<int> s{red12(ai(1) + aj(1)), red12(ai(2) + aj(2)), red12(ai(3) + aj(3))};
        rk(j) = -identity3();
        tk(j) = V3<float>{static_cast<float>(s(1)) / 12.0f, static_cast<float>(s(2)) / 12.0f,
                          static_cast<float>(s(3)) / 12.0f};
      }
    }
  // Lattice translations, reduced into the cell: an integral one is no centring at all.
  bool fA = false, fB = false, fC = false, fI = false, fR = false, fF = false, fP = true, unconv = false;
  Mat<float> found(3, 192, 0.0f);
  int c = 0;
  for (int k = 1; k <= n; ++k) {
    if (!is_identity(rk(k))) continue;
    V3<int> a = twelfths(tk(k));
    for (int i = 1; i <= 3; ++i) a(i) = red12(a(i));
    if (a == V3<int>{0, 0, 0}) {
      remove(k);
      continue;
    }
    int row = 0;
    for (int r = 1; r <= 6 && row == 0; ++r)
      if (a(1) == Centring_Twelfths(1, r) && a(2) == Centring_Twelfths(2, r) && a(3) == Centring_Twelfths(3, r)) row = r;
    switch (row) {
      case 1: fA = true; break;
      case 2: fB = true; break;
      case 3: fC = true; break;
      case 4: fI = true; break;
      case 5:
      case 6: fR = true; break;
      default: unconv = true; break;
    }
    bool dup = false;
    // Column 1 of found stays unused: the vectors sit in columns 2 to c + 1, so the 192 columns
    // hold at most 191 of them, and the later copy reads from column k + 1.
    for (int q = 2; q <= c + 1 && !dup; ++q)
      dup = twelfths(V3<float>{found(1, q), found(2, q), found(3, q)}) == a;
    if (!dup) {
      if (c + 1 >= 192) {
        detail::set_error(" Too many centring translations among the generators");
        return;
      }
      ++c;
      for (int i = 1; i <= 3; ++i) found(i, c + 1) = static_cast<float>(a(i)) / 12.0f;
    }
    remove(k);
  }
  int ab = (fA ? 1 : 0) + (fB ? 1 : 0) + (fC ? 1 : 0);
  // I together with a face centring implies further translations (1/2,0,0 and the like): only the
  // completion of the whole set keeps them all.
  if (fI && (ab > 0 || fF)) unconv = true;
  // Two face centrings imply the third, as (0,1/2,1/2) + (1/2,0,1/2) is (1/2,1/2,0) modulo the
  // cell.
  if (ab >= 2) {
    fF = true;
    fA = fB = fC = fI = fP = false;
  }
  if (fR && (fF || fI || fA || fB || fC)) unconv = true;
  // Clearing every flag, P included, keeps all the set calls below from running, so that the
  // unconventional branch alone decides the lattice.
  if (unconv) fA = fB = fC = fI = fR = fF = fP = false;
  int ncent = 0;
  Mat<float> list(3, 192, 0.0f);
  auto set = [&](const char* l, int code, std::initializer_list<V3<float>> vs) {
    Letter = l;
    Lattice_Code = code;
    ncent = 0;
    for (const V3<float>& v : vs) {
      ++ncent;
      for (int i = 1; i <= 3; ++i) list(i, ncent) = v(i);
    }
  };
  const float t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  // The order matters: fP can still be true beside another flag, and the later call then replaces
  // the letter, the code and the vectors set for P.
  if (fP) set("P", 1, {});
  if (fA) set("A", 2, {{0.0f, 0.5f, 0.5f}});
  if (fB) set("B", 3, {{0.5f, 0.0f, 0.5f}});
  if (fC) set("C", 4, {{0.5f, 0.5f, 0.0f}});
  if (fI) set("I", 5, {{0.5f, 0.5f, 0.5f}});
  if (fR) set("R", 6, {{t2, t1, t1}, {t1, t2, t2}});
  if (fF) set("F", 7, {{0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.5f}});
  // Cleared for every lattice, so that moduli from an earlier call cannot take part in this
  // closure.
  detail::Centring_Moduli.clear();
  if (unconv) {
    Lattice_Code = 8;
    ncent = c;
    for (int k = 1; k <= c; ++k)
      for (int i = 1; i <= 3; ++i) list(i, k) = found(i, k + 1);
    // This may complete the list and even return a conventional letter, while Lattice_Code stays
    // 8. The moduli are therefore taken afterwards, from the completed vectors.
    Lattice_Letter_From_Centrings(ncent, list, Letter);
    for (int k = 1; k <= ncent; ++k) {
      int m = 0;
      // The modulus is the largest component in twelfths, so (1/2,0,0) gives 6.
      for (int i = 1; i <= 3; ++i) m = std::max(m, vx::rt::nint(12.0f * list(i, k)));
      detail::Centring_Moduli.push_back(m);
    }
  }
  if (Vector_Count && Vector_List) {
    *Vector_Count = ncent;
    Vector_List->allocate(3, ncent);
    for (int k = 1; k <= ncent; ++k)
      for (int i = 1; i <= 3; ++i) (*Vector_List)(i, k) = list(i, k);
  }
  if (Lattice_Code == 8) {
    std::string l = Letter.trimmed();
    if (l == "Z" || l.empty())
      Lattice_Centring_Vectors("Z", ncent, list);
    else
      Lattice_Centring_Vectors(l);
  } else {
    Lattice_Centring_Vectors(Letter.trimmed());
  }
  if (Symmetry_Error) return;
  // Inversions: one at the origin wins whatever the order.
  bool inversion = false;
  V3<float> inversion_t{0.0f, 0.0f, 0.0f};
  for (int k = 1; k <= n; ++k) {
    if (!is_inversion(rk(k))) continue;
    // Reduced before the test, so an inversion with a whole translation such as (1,0,0) counts as
    // one at the origin.
    V3<int> a = twelfths(tk(k));
    for (int i = 1; i <= 3; ++i) a(i) = red12(a(i));
    if (a == V3<int>{0, 0, 0}) {
      Centrosymmetry = 2;
      inversion_t = V3<float>{0.0f, 0.0f, 0.0f};
    } else if (Centrosymmetry != 2) {
      Centrosymmetry = 0;
      // The operation -x + t leaves t/2 fixed, so a translation of (1/2,0,0) puts the centre at
      // (1/4,0,0).
      Centre = tk(k) * 0.5f;
      inversion_t = tk(k);
    }
    inversion = true;
    remove(k);
  }
  std::vector<M3<int>> gr;
  std::vector<V3<float>> gt;
  for (int k = 1; k <= n; ++k)
    if (!is_zero(rk(k))) {
      gr.push_back(rk(k));
      gt.push_back(tk(k));
    }
  int g = static_cast<int>(gr.size());
  // Counts what is left after translations, inversions and repeats have been taken out; the
  // caller's arrays are packed to match, with zeros behind.
  Generator_Count = g;
  for (int k = 1; k <= n; ++k) {
    for (int i = 1; i <= 3; ++i) {
      Translations(i, k) = k <= g ? gt[static_cast<size_t>(k - 1)](i) : 0.0f;
      for (int j = 1; j <= 3; ++j) Rotations(i, j, k) = k <= g ? gr[static_cast<size_t>(k - 1)](i, j) : 0;
    }
  }
  if (!detail::operator_table_generate(g, gr, gt, Lattice_Code)) {
    // Improper generators bring the inversion back among their products, and a cubic group with
    // it has more operations than the table holds. With the inversion known, each improper
    // generator is replaced by its product with the inversion: the proper operations alone fill
    // the table and the inversion completes the group.
    bool improper = false;
    for (const M3<int>& r : gr) improper = improper || ORVL_Vector_Geometry::Determinant_I3(r) < 0;
    if (!inversion || !improper) return;
    for (int k = 0; k < g; ++k) {
      const size_t kk = static_cast<size_t>(k);
      if (ORVL_Vector_Geometry::Determinant_I3(gr[kk]) > 0) continue;
      gr[kk] = -gr[kk];
      // Applying the inversion after an operator negates its rotation and turns its translation t
      // into inversion_t - t. A mirror diag(1,1,-1) becomes the twofold rotation diag(-1,-1,1).
      gt[kk] = inversion_t - gt[kk];
    }
    // The first attempt left its error set; without the reset the caller would see a failure even
    // when the second attempt succeeds.
    Reset_Symmetry_Error();
    if (!detail::operator_table_generate(g, gr, gt, Lattice_Code)) return;
  }
  int cnt = detail::Operator_Table_Count;
  // A product that is a pure translation (the square of a screw with the wrong pitch, say) is a
  // lattice translation the generators imply: the lattice is decided again with it.
  auto as_float = [](const V3<int>& t) {
    return V3<float>{static_cast<float>(t(1)) / 12.0f, static_cast<float>(t(2)) / 12.0f,
                     static_cast<float>(t(3)) / 12.0f};
  };
  std::string current = Current_Lattice_Letter.trimmed();
  std::vector<V3<float>> implied;
  for (int k = 2; k <= cnt; ++k) {
    const detail::Twelfths_Operator& e = detail::Operator_Table[static_cast<size_t>(k - 1)];
    // For example, a twofold rotation along the third axis with a translation of 1/4 has the
    // square (0,0,1/2), which a primitive lattice does not contain.
    if (is_identity(e.Rotation) && e.Translation != V3<int>{0, 0, 0} &&
        !Is_Lattice_Translation(as_float(e.Translation), current))
      implied.push_back(as_float(e.Translation));
  }
  // The twelfths reduction of an unconventional lattice is partial: entries that differ from an
  // earlier one by a centring translation of the lattice found are the same coset.
  if (implied.empty() && Lattice_Code == 8) {
    // Packs the table in place and keeps the first entry of each coset. The write position m never
    // passes the entry being read, so nothing is overwritten before it has been compared.
    int m = 1;
    for (int k = 2; k <= cnt; ++k) {
      const detail::Twelfths_Operator& e = detail::Operator_Table[static_cast<size_t>(k - 1)];
      bool dup = false;
      for (int q = 1; q <= m && !dup; ++q) {
        const detail::Twelfths_Operator& f = detail::Operator_Table[static_cast<size_t>(q - 1)];
        dup = e.Rotation == f.Rotation && Is_Lattice_Translation(as_float(e.Translation) - as_float(f.Translation), current);
      }
      if (!dup) detail::Operator_Table[static_cast<size_t>(m++)] = e;
    }
    cnt = detail::Operator_Table_Count = m;
  }
  // The second run starts from the untouched generators plus the implied translations as identity
  // operators, so its lattice step takes them in. The room in the caller's arrays is checked
  // first.
  if (!implied.empty() && original_count + static_cast<int>(implied.size()) <= capacity) {
    int m = original_count;
    for (int k = 1; k <= m; ++k)
      for (int i = 1; i <= 3; ++i) {
        Translations(i, k) = original_t[static_cast<size_t>(k - 1)](i);
        for (int j = 1; j <= 3; ++j) Rotations(i, j, k) = original_r[static_cast<size_t>(k - 1)](i, j);
      }
    for (const V3<float>& v : implied) {
      ++m;
      for (int i = 1; i <= 3; ++i) {
        Translations(i, m) = v(i);
        for (int j = 1; j <= 3; ++j) Rotations(i, j, m) = i == j ? 1 : 0;
      }
    }
    Count = m;
    Reduced_Operators_From_Generators(System_Code, Centrosymmetry, Lattice_Code, Count, Rotations, Translations,
                                      Lattice_Symbol, Centre, Generator_Count, Letter, Vector_Count, Vector_List);
    // The inner call has set every output, so this pass must not write its own table over them.
    return;
  }
  for (int k = 1; k <= cnt; ++k) {
    const detail::Twelfths_Operator& e = detail::Operator_Table[static_cast<size_t>(k - 1)];
    for (int i = 1; i <= 3; ++i) {
      Translations(i, k) = static_cast<float>(e.Translation(i)) / 12.0f;
      for (int j = 1; j <= 3; ++j) Rotations(i, j, k) = e.Rotation(i, j);
    }
  }
  Count = cnt;
  for (int k = 1; k <= cnt; ++k) {
    const detail::Twelfths_Operator& e = detail::Operator_Table[static_cast<size_t>(k - 1)];
    if (!is_inversion(e.Rotation)) continue;
    Count = cnt / 2;
    // An inversion given among the generators has already fixed the centre; this applies to one
    // that first appears as a product. Dividing twelfths by 24 halves the translation: (6,0,0)
    // gives a centre at 1/4.
    if (Centrosymmetry == 1) {
      if (e.Translation == V3<int>{0, 0, 0}) {
        Centrosymmetry = 2;
      } else {
        Centrosymmetry = 0;
        for (int i = 1; i <= 3; ++i) Centre(i) = static_cast<float>(e.Translation(i)) / 24.0f;
      }
    }
    break;
  }
  Text<1> fam;
  // Called after Count is final, since the crystal system is judged from that many rotations.
  Crystal_System_From_Rotations(Count, Rotations, System_Code, fam);
  std::string ls = std::string(1, fam(1)) + Lattice_Letters_By_Code(Lattice_Code);
  Lattice_Symbol = ls;
}

// Works on a list of operators as it stands: it reads the arrays without changing or closing them,
// finds the lattice from the identity rotations, then looks for inversions modulo that lattice.
// Count is cut to what the arrays hold. An early return with the error set can leave Lattice at 0.
void Lattice_Type_Of_Operators(int& System, int& Centrosymmetry, int& Lattice, int Count, const Arr3<int>& Rotations,
                               const Mat<float>& Translations, TextRef Lattice_Symbol, V3<float>& Centre,
                               TextRef Lattice_Letter, std::optional<std::string_view> Given_Letter) {
  System = 0;
  Centrosymmetry = 1;
  Lattice = 0;
  Centre = V3<float>{0.0f, 0.0f, 0.0f};
  Lattice_Symbol = "";
  Lattice_Letter = Given_Letter ? std::string(Given_Letter->substr(0, 1)) : std::string(" ");
  int n = Count;
  int cap = Rotations.extent(3) < Translations.cols() ? Rotations.extent(3) : Translations.cols();
  if (n > cap) n = cap;
  auto rot = [&](int k) {
    M3<int> r{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) r(i, j) = Rotations(i, j, k);
    return r;
  };
  auto tra = [&](int k) { return V3<float>{Translations(1, k), Translations(2, k), Translations(3, k)}; };
  Mat<float> list(3, 192, 0.0f);
  int nl = 0;
  // A false return means the error is set, and both callers leave the routine at once.
  auto append = [&](const V3<float>& v) {
    if (nl >= 191) {
      detail::set_error(" Too many centring translations in the operator list");
      return false;
    }
    ++nl;
    for (int i = 1; i <= 3; ++i) list(i, nl) = v(i);
    return true;
  };
  std::string letter;
  // A blank letter counts as none given. A real one does not name the lattice: this branch chooses
  // between P and Z alone.
  bool given = Given_Letter && vx::rt::len_trim(*Given_Letter) > 0;
  if (given) {
    if (n < 2) {
      letter = "P";
    } else {
      // Starts at the second operator, so the first is taken to be the identity itself.
      for (int k = 2; k <= n; ++k)
        if (is_identity(rot(k)) && !append(tra(k))) return;
      letter = nl > 0 ? 'Z' : 'P';
    }
  } else {
    bool fl[9] = {};
    for (int k = 1; k <= n; ++k) {
      if (!is_identity(rot(k))) continue;
      V3<int> m = twelfths(tra(k));
      if (m == V3<int>{0, 0, 0}) continue;
      if (!append(tra(k))) return;
      int row = 0;
      for (int r = 1; r <= 6 && row == 0; ++r)
        if (m(1) == Centring_Twelfths(1, r) && m(2) == Centring_Twelfths(2, r) && m(3) == Centring_Twelfths(3, r)) row = r;
      // Row 0 means no conventional vector matched and maps to code 8; rows 5 and 6 are the two
      // rhombohedral vectors and share code 6.
      static const int code_of_row[7] = {8, 2, 3, 4, 5, 6, 6};
      fl[code_of_row[row]] = true;
    }
    letter = 'P';
    if ((fl[2] ? 1 : 0) + (fl[3] ? 1 : 0) + (fl[4] ? 1 : 0) >= 2) {
      fl[7] = true;
      fl[2] = fl[3] = fl[4] = fl[5] = false;
    }
    // The highest code found wins, so one unmatched vector makes the lattice Z whatever else is
    // present, and F outranks R.
    for (int code = 2; code <= 8; ++code)
      if (fl[code]) letter = std::string(1, Lattice_Letters_By_Code(code));
  }
  Lattice_Letter = letter;
  // The position in the string plus one gives the code: P is 1, F is 7 and Z is 8.
  Lattice = static_cast<int>(std::string_view("PABCIRFZ").find(letter[0])) + 1;
  // Z has no fixed set of vectors, so the ones collected are handed over. This has to happen
  // before the inversion loop, which tests translations against the lattice.
  if (letter == "Z")
    Lattice_Centring_Vectors("Z", nl, list);
  else
    Lattice_Centring_Vectors(letter);
  if (Symmetry_Error) return;
  // An inversion through a lattice translation is the inversion at the origin.
  for (int k = 1; k <= n; ++k) {
    if (!is_inversion(rot(k))) continue;
    V3<float> t = tra(k);
    if (Is_Lattice_Translation(t, letter)) {
      Centrosymmetry = 2;
      Centre = V3<float>{0.0f, 0.0f, 0.0f};
    } else if (Centrosymmetry != 2) {
      // An inversion off the lattice sets the centre at half its translation, unless one
      // equivalent to the origin was found before; one found later replaces it.
      Centrosymmetry = 0;
      Centre = t * 0.5f;
    }
  }
  Text<1> fam;
  Crystal_System_From_Rotations(Count < n ? Count : n, Rotations, System, fam);
  Lattice_Symbol = std::string(1, fam(1)) + Lattice_Letters_By_Code(Lattice);
}

}  // namespace ORVL_Crystallographic_Symmetry
