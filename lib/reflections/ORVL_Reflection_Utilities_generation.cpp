// Generation and ordering of reflection sets: asymmetric-unit scans, index boxes and phases under an operator.
#include <cmath>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/intrinsics.hpp"

namespace ORVL_Reflection_Utilities {

namespace {

using vx::rt::nint;

struct Found {
  std::vector<V3<int>> h;
  std::vector<int> mult;
  std::vector<float> s;
  void reserve(int n) {
    const size_t m = static_cast<size_t>(std::max(0, std::min(n, 1 << 20)));
    h.reserve(m);
    mult.reserve(m);
    s.reserve(m);
  }
  int size() const { return static_cast<int>(h.size()); }
};

V3<int> index_limits(const Cell_Type& cell, float smax) {
  return V3<int>{nint(2.0f * cell.Lengths(1) * smax + 1.0f), nint(2.0f * cell.Lengths(2) * smax + 1.0f),
                 nint(2.0f * cell.Lengths(3) * smax + 1.0f)};
}

bool is_31m_number(int n) {
  switch (n) {
    case 149: case 151: case 153: case 157: case 159: case 162: case 163: return true;
    default: return false;
  }
}

// Lower bounds of the scan; the upper bounds are the limits themselves.
V3<int> lower_bounds(const Space_Group& g, const V3<int>& lim, bool whole_sphere_p1) {
  const int n = g.Number;
  const int H = lim(1), K = lim(2), L = lim(3);
  // The rhombohedral units keep h > 0 with k and l of either sign.
  if (detail::rhombohedral_axes(g)) return V3<int>{0, -K, -L};
  if (n == 1) return V3<int>{-H, -K, whole_sphere_p1 ? -L : 0};
  if (n == 2) return V3<int>{-H, -K, 0};
  if (n >= 3 && n <= 15) return detail::unique_axis(g) == 'a' ? V3<int>{0, -K, 0} : V3<int>{-H, 0, 0};
  if (n >= 143 && n <= 148) return V3<int>{0, -K, 0};
  if (is_31m_number(n)) return V3<int>{0, 0, -L};
  if (n >= 16 && n <= 230) return V3<int>{0, 0, 0};
  // A group built from operators with the -31m class needs both signs of l, as the numbered ones.
  if (vx::rt::Text<5>("-31m").view() == g.Laue_Class.view()) return V3<int>{0, 0, -L};
  return V3<int>{-H, -K, 0};
}

// The scan shared by the asymmetric-unit generators. keep_negative: whether an index whose
// representative is its negative is kept (as generated).
void scan_unit(const Cell_Type& cell, const Space_Group& group, bool friedel, float smin, float smax,
               bool whole_sphere_p1, bool keep_negative, int capacity, Found& out) {
  const V3<int> hi = index_limits(cell, smax);
  const V3<int> lo = lower_bounds(group, hi, whole_sphere_p1);
  out.reserve(capacity);
  if (capacity <= 0) return;
  const V3<int> zero{};
  for (int h = lo(1); h <= hi(1); ++h)
    for (int k = lo(2); k <= hi(2); ++k)
      for (int l = lo(3); l <= hi(3); ++l) {
        V3<int> hh{h, k, l};
        if (Same_Reflection(hh, zero)) continue;
        float s = Sin_Theta_Over_Lambda(hh, cell);
        if (s > smax || s < smin) continue;
        if (Reflection_Absent(hh, group)) continue;
        V3<int> r = Reduce_To_Laue_Unit(hh, group);
        if (r == zero) continue;
        if (r == -hh && !keep_negative) continue;
        out.h.push_back(hh);
        out.mult.push_back(Reflection_Multiplicity(r, group, friedel));
        out.s.push_back(s);
        if (out.size() >= capacity) return;
      }
}

void limits_of(float x1, float x2, std::string_view code, float& smin, float& smax) {
  const float lo = std::min(x1, x2), hi = std::max(x1, x2);
  if (!code.empty() && (code[0] == 'r' || code[0] == 'R')) {
    smin = 1.0f / (2.0f * hi);
    smax = 1.0f / (2.0f * lo);
  } else {
    smin = lo;
    smax = hi;
  }
}

// Friedel pairs are listed separately only where the group itself does not relate them.
bool keeps_friedel_partner(bool friedel, const Space_Group& group) {
  return !friedel && group.Centrosymmetry_Code == 1;
}

// The order of the n found reflections: sorted by s through the library's index sort, or as found.
std::vector<int> order_of(const Found& f, bool sorted) {
  const int n = f.size();
  std::vector<int> idx(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) idx[static_cast<size_t>(i)] = i + 1;
  if (!sorted || n == 0) return idx;
  Vec<float> s(n);
  for (int i = 1; i <= n; ++i) s(i) = f.s[static_cast<size_t>(i - 1)];
  Vec<int> order(n, 0);
  orvl_math_general::sort_r(s, n, order);
  for (int i = 1; i <= n; ++i) idx[static_cast<size_t>(i - 1)] = order(i);
  return idx;
}

void sorted_scan(const Cell_Type& cell, const Space_Group& group, bool friedel, float x1, float x2,
                 std::string_view code, int capacity, std::optional<bool> no_order, Found& f,
                 std::vector<int>& idx) {
  float smin = 0.0f, smax = 0.0f;
  limits_of(x1, x2, code, smin, smax);
  scan_unit(cell, group, friedel, smin, smax, !friedel, keeps_friedel_partner(friedel, group), capacity, f);
  idx = order_of(f, !(no_order.has_value() && *no_order));
}

template <typename R>
void fill_box(const Cell_Type& cell, const Space_Group& group, float smin, float smax, int capacity,
              std::optional<V3<int>> ord, std::optional<FMat<int, 3, 2>> limits, R&& record) {
  const V3<int> lim = index_limits(cell, smax);
  V3<int> lo{-lim(1), -lim(2), -lim(3)}, hi = lim;
  if (limits) {
    for (int i = 1; i <= 3; ++i) {
      lo(i) = (*limits)(i, 1);
      hi(i) = (*limits)(i, 2);
    }
  }
  V3<int> o = ord.value_or(V3<int>{3, 2, 1});
  // An order that does not name each index once would leave indices unscanned.
  {
    bool seen[4] = {false, false, false, false};
    bool ok = true;
    for (int i = 1; i <= 3; ++i) {
      if (o(i) < 1 || o(i) > 3 || seen[o(i)]) ok = false;
      else seen[o(i)] = true;
    }
    if (!ok) o = V3<int>{3, 2, 1};
  }
  if (capacity <= 0) return;
  const V3<int> zero{};
  int n = 0;
  V3<int> h{};
  for (int a = lo(o(3)); a <= hi(o(3)); ++a) {
    h(o(3)) = a;
    for (int b = lo(o(2)); b <= hi(o(2)); ++b) {
      h(o(2)) = b;
      for (int c = lo(o(1)); c <= hi(o(1)); ++c) {
        h(o(1)) = c;
        if (Same_Reflection(h, zero)) continue;
        float s = Sin_Theta_Over_Lambda(h, cell);
        if (s > smax || s < smin) continue;
        if (Reflection_Absent(h, group)) continue;
        record(h, Reflection_Multiplicity(h, group, false), s);
        if (++n >= capacity) return;
      }
    }
  }
}

}  // namespace

namespace {

// The found reflections in sorted order: indices, multiplicity and sin(theta)/lambda.
template <typename Item>
void store_sorted(const Found& f, const std::vector<int>& idx, Vec<Item>& out, int& n) {
  n = f.size();
  for (int i = 1; i <= n; ++i) {
    const size_t j = static_cast<size_t>(idx[static_cast<size_t>(i - 1)] - 1);
    Item& item = out(out.lbound() + i - 1);
    item.H = f.h[j];
    item.Mult = f.mult[j];
    item.S = f.s[j];
  }
}

}  // namespace

void Sorted_Reflection_Set(const Cell_Type& cell, const Space_Group& group, bool friedel, float x1, float x2,
                           std::string_view code, int& n, Vec<Reflection_Entry>& entries,
                           std::optional<bool> no_order) {
  // A fresh zeroed block: the entries past the list are never written, so a list sized to a run's capacity
  // touches only the pages it fills.
  entries.fill_zero();
  Found f;
  std::vector<int> idx;
  sorted_scan(cell, group, friedel, x1, x2, code, entries.size(), no_order, f, idx);
  store_sorted(f, idx, entries, n);
}

void Sorted_Reflection_Records(const Cell_Type& cell, const Space_Group& group, bool friedel, float x1, float x2,
                               std::string_view code, int& n, Vec<Reflection_Record>& records,
                               std::optional<bool> no_order) {
  Found f;
  std::vector<int> idx;
  sorted_scan(cell, group, friedel, x1, x2, code, records.size(), no_order, f, idx);
  store_sorted(f, idx, records, n);
}

void Sorted_Reflection_List(const Cell_Type& cell, const Space_Group& group, bool friedel, float x1, float x2,
                            std::string_view code, int maxn, Reflection_List& list, std::optional<bool> no_order) {
  Allocate_Reflection_List(list);
  Found f;
  std::vector<int> idx;
  sorted_scan(cell, group, friedel, x1, x2, code, maxn, no_order, f, idx);
  const int n = f.size();
  Allocate_Reflection_List(list, n);
  for (int i = 1; i <= n; ++i) {
    const size_t j = static_cast<size_t>(idx[static_cast<size_t>(i - 1)] - 1);
    Reflection_Record& r = list.Ref(i);
    r.H = f.h[j];
    r.Mult = f.mult[j];
    r.S = f.s[j];
  }
}

void Unique_Reflection_Set(const Cell_Type& cell, const Space_Group& group, bool friedel, float x1, float x2, int& n,
                           Vec<Reflection_Entry>& entries) {
  // A fresh zeroed block: the entries past the list are never written, so a list sized to a run's capacity
  // touches only the pages it fills.
  entries.fill_zero();
  const float smin = std::min(x1, x2), smax = std::max(x1, x2);
  Found f;
  scan_unit(cell, group, friedel, smin, smax, false, false, entries.size(), f);
  n = f.size();
  for (int i = 1; i <= n; ++i) {
    Reflection_Entry& e = entries(entries.lbound() + i - 1);
    e.H = f.h[static_cast<size_t>(i - 1)];
    e.Mult = f.mult[static_cast<size_t>(i - 1)];
    e.S = f.s[static_cast<size_t>(i - 1)];
  }
}

void Reflections_In_Box(const Cell_Type& cell, const Space_Group& group, float smin, float smax, int& n,
                        Reflection_List& list, std::optional<V3<int>> ord, std::optional<FMat<int, 3, 2>> limits) {
  Allocate_Reflection_List(list);
  const V3<int> lim = index_limits(cell, smax);
  const long long cap = static_cast<long long>(2 * lim(1) + 1) * (2 * lim(2) + 1) * (2 * lim(3) + 1);
  const int capacity = static_cast<int>(std::max(0LL, std::min(cap, static_cast<long long>(1) << 30)));
  Found f;
  fill_box(cell, group, smin, smax, capacity, ord, limits, [&](const V3<int>& h, int m, float s) {
    f.h.push_back(h);
    f.mult.push_back(m);
    f.s.push_back(s);
  });
  n = f.size();
  Allocate_Reflection_List(list, n);
  for (int i = 1; i <= n; ++i) {
    Reflection_Record& r = list.Ref(i);
    r.H = f.h[static_cast<size_t>(i - 1)];
    r.Mult = f.mult[static_cast<size_t>(i - 1)];
    r.S = f.s[static_cast<size_t>(i - 1)];
  }
}

void Reflection_Entries_In_Box(const Cell_Type& cell, const Space_Group& group, float smin, float smax, int& n,
                               Vec<Reflection_Entry>& entries, std::optional<V3<int>> ord,
                               std::optional<FMat<int, 3, 2>> limits) {
  // A fresh zeroed block: the entries past the list are never written, so a list sized to a run's capacity
  // touches only the pages it fills.
  entries.fill_zero();
  n = 0;
  fill_box(cell, group, smin, smax, entries.size(), ord, limits, [&](const V3<int>& h, int m, float s) {
    Reflection_Entry& e = entries(entries.lbound() + n);
    ++n;
    e.H = h;
    e.Mult = m;
    e.S = s;
  });
}

void Equivalent_Reflection_Phase(const V3<int>& h, float phase, const Symmetry_Operator& op, V3<int>& k,
                                 float& phase_out) {
  k = Reflection_Times_Rotation(h, op);
  const V3<float>& t = op.Translation;
  float ht = static_cast<float>(h(1)) * t(1) + static_cast<float>(h(2)) * t(2) + static_cast<float>(h(3)) * t(3);
  phase_out = std::fmod(phase - 360.0f * ht + 3600.0f, 360.0f);
}

void Equivalent_Reflection_Phase_R(const V3<float>& h, float phase, const Symmetry_Operator& op, V3<float>& k,
                                   float& phase_out) {
  k = Reflection_Times_Rotation_R(h, op);
  const V3<float>& t = op.Translation;
  float ht = h(1) * t(1) + h(2) * t(2) + h(3) * t(3);
  phase_out = std::fmod(phase - 360.0f * ht + 3600.0f, 360.0f);
}

}  // namespace ORVL_Reflection_Utilities
