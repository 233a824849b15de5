// Reflections of a magnetic space group: the nuclear and magnetic extinction rules and the sorted set.
#include "magnetic/ORVL_Magnetic_Reflections.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "rt/intrinsics.hpp"

namespace RU = ORVL_Reflection_Utilities;

namespace ORVL_Magnetic_Reflections {

namespace {

using vx::rt::nint;

float dot(const V3<int>& h, float t1, float t2, float t3) {
  return static_cast<float>(h(1)) * t1 + static_cast<float>(h(2)) * t2 + static_cast<float>(h(3)) * t3;
}

// cos(2 pi x) evaluated in double and rounded to single, as the phase factor of the rule.
int phase_sign(float x) {
  const double c = std::cos(6.283185307179586 * static_cast<double>(x));
  // A whole-number phase gives 1, a half gives -1 and a quarter gives 0.
  return nint(static_cast<float>(c));
}

// Serves as a score when the representative of a class is chosen.
int positives(const V3<int>& h) { return (h(1) > 0) + (h(2) > 0) + (h(3) > 0); }

// Uses the rotation part only; translations enter through the phase instead.
V3<int> image(const V3<int>& h, const ORVL_Crystallographic_Symmetry::Symmetry_Operator& op) {
  return RU::detail::times_rotation(h, op.Rotation);
}

}  // namespace

// An operator that maps h onto itself but adds a phase that is not a whole number cancels the
// reflection. For a rotation with diagonal -1,1,-1 and translation (0,1/2,0), the reflection 0 1 0
// has phase 1/2 and is absent, while 0 2 0 has phase 1 and passes.
bool Magnetic_Group_Absent(const V3<int>& h, const Magnetic_Space_Group_Type& mgroup) {
  // Goes through the full operator list, not the reduced set, and stays within the array if the
  // stated multiplicity exceeds it.
  const int nops = std::min(mgroup.Multiplicity, mgroup.Operators.size());
  for (int i = 1; i <= nops; ++i) {
    const auto& op = mgroup.Operators(i);
    if (!(image(h, op) == h)) continue;
    const V3<float>& t = op.Translation;
    if (RU::detail::phase_forbids(dot(h, t(1), t(2), t(3)))) return true;
  }
  return false;
}

bool Equal_Reflections_Magnetic(const V3<int>& h, const V3<int>& k, const Magnetic_Space_Group_Type& mgroup) {
  const int n = std::min(mgroup.Reduced_Operator_Count, mgroup.Operators.size());
  for (int i = 1; i <= n; ++i) {
    const V3<int> kp = image(h, mgroup.Operators(i));
    // Accepting the negative counts h and -h as equivalent even in a group without an inversion
    // centre.
    if (k == kp || k == -kp) return true;
  }
  return false;
}

// With the identity and a rotation of diagonal -1,1,-1, the reflection 1 2 3 has the second image
// -1 2 -3 and gets 4, while 0 2 0 maps onto itself and gets 2.
int Magnetic_Reflection_Multiplicity(const V3<int>& h, const Magnetic_Space_Group_Type& mgroup) {
  // The reduced set of a space group has at most 48 operators.
  const int nred = std::min({mgroup.Reduced_Operator_Count, mgroup.Operators.size(), 48});
  V3<int> list[48];
  int m = 1;
  list[0] = h;
  // Starts at 2 because h itself already fills the first place, which takes operator 1 to be the
  // identity.
  for (int i = 2; i <= nred; ++i) {
    const V3<int> k = image(h, mgroup.Operators(i));
    bool found = false;
    for (int j = 0; j < m && !found; ++j) found = k == list[j] || k == -list[j];
    if (!found && m < 48) list[m++] = k;
  }
  return 2 * m;
}

bool Magnetic_Reflection_Absent(const V3<int>& h, const Magnetic_Space_Group_Type& mgroup) {
  switch (mgroup.Magnetic_Group_Type) {
    case 1:
    case 3: {
      // Operators and Magnetic_Operators are read in parallel by the same index, so the loop stops
      // at the shorter one.
      const int n = std::min({mgroup.Reduced_Operator_Count, mgroup.Operators.size(), mgroup.Magnetic_Operators.size()});
      if (n <= 0) return true;
      int s = 0;
      for (int i = 1; i <= n; ++i) {
        const auto& m = mgroup.Magnetic_Operators(i).Moment_Rotation;
        if (!(RU::detail::times_rotation(h, m) == h)) continue;
        const V3<float>& t = mgroup.Operators(i).Translation;
        s += phase_sign(dot(h, t(1), t(2), t(3))) * orvl_math_general::trace_i(m);
      }
      return s == 0;
    }
    // In a type 2 group time reversal is itself an operation, so no ordered moment can exist.
    case 2:
      return true;
    // An anti-translation reverses the moments it shifts, so magnetic scattering survives only
    // where its phase is -1. For (0,0,1/2) that keeps 0 0 1 and removes 0 0 2. One such vector is
    // enough to keep the reflection.
    case 4: {
      const auto& a = mgroup.Anti_Translations;
      const int n = std::min(mgroup.Anti_Translation_Count, a.rows() >= 3 ? a.cols() : 0);
      if (n <= 0) return true;
      for (int j = 1; j <= n; ++j)
        if (phase_sign(dot(h, a(1, j), a(2, j), a(3, j))) == -1) return false;
      return true;
    }
    // An unknown type rules nothing out.
    default:
      return false;
  }
}

void Magnetic_Reflection_Set(const Cell_Type& cell, const Magnetic_Space_Group_Type& mgroup, float smax, int& n,
                             Vec<Reflection_Entry>& entries) {
  // Cleared first, so that each early return below leaves an empty result.
  entries.deallocate();
  n = 0;
  // An index cannot exceed twice the cell length times smax, also in oblique cells; the added 1 is
  // a margin for rounding. A length of 10 and smax of 0.5 give 11.
  const int H = nint(2.0f * cell.Lengths(1) * smax + 1.0f);
  const int K = nint(2.0f * cell.Lengths(2) * smax + 1.0f);
  const int L = nint(2.0f * cell.Lengths(3) * smax + 1.0f);
  const auto& cv = mgroup.Centring_Vectors;
  const int ncent = std::min(mgroup.Centring_Count, cv.rows() >= 3 ? cv.cols() : 0);

  std::vector<V3<int>> cand_h;
  std::vector<float> cand_s;
  const V3<int> zero{};
  for (int h1 = -H; h1 <= H; ++h1)
    for (int h2 = -K; h2 <= K; ++h2)
      for (int h3 = -L; h3 <= L; ++h3) {
        V3<int> h{h1, h2, h3};
        if (h == zero) continue;
        float s = RU::Sin_Theta_Over_Lambda(h, cell);
        if (s > smax) continue;
        // Every centring translation extinguishes what it does not leave integral, the face
        // centrings of F lattices as well as the first one.
        bool forbidden = false;
        // Starts at 2, taking the first vector to be the null translation.
        for (int j = 2; j <= ncent && !forbidden; ++j)
          forbidden = RU::detail::phase_forbids(dot(h, cv(1, j), cv(2, j), cv(3, j)));
        if (forbidden) continue;
        cand_h.push_back(h);
        cand_s.push_back(s);
      }
  const int nc = static_cast<int>(cand_h.size());
  if (nc == 0) return;

  Vec<float> sv(nc);
  for (int i = 1; i <= nc; ++i) sv(i) = cand_s[static_cast<size_t>(i - 1)];
  Vec<int> order(nc, 0);
  // The order array holds positions counted from 1, hence the subtraction when the candidates are
  // copied in sorted order.
  orvl_math_general::sort_r(sv, nc, order);
  std::vector<V3<int>> hs(static_cast<size_t>(nc));
  std::vector<float> ss(static_cast<size_t>(nc));
  for (int i = 1; i <= nc; ++i) {
    hs[static_cast<size_t>(i - 1)] = cand_h[static_cast<size_t>(order(i) - 1)];
    ss[static_cast<size_t>(i - 1)] = cand_s[static_cast<size_t>(order(i) - 1)];
  }

  // Classes of equivalent candidates, searched only among equal sin(theta)/lambda.
  std::vector<int> klass(static_cast<size_t>(nc), 0);
  // Members of different classes can interleave between first and last, so the class number must
  // still be checked within the range.
  struct Class { int first, last; };
  std::vector<Class> classes;
  for (int i = 0; i < nc; ++i) {
    if (klass[static_cast<size_t>(i)] != 0) continue;
    // The position of the first member plus one, which leaves 0 free to mean not yet assigned.
    const int number = i + 1;
    klass[static_cast<size_t>(i)] = number;
    Class c{i, i};
    for (int j = i + 1; j < nc; ++j) {
      // Stopping here is valid only because the list is sorted; the tolerance absorbs rounding
      // between equivalent reflections.
      if (std::fabs(ss[static_cast<size_t>(i)] - ss[static_cast<size_t>(j)]) > 1.0e-6f) break;
      if (klass[static_cast<size_t>(j)] != 0) continue;
      if (Equal_Reflections_Magnetic(hs[static_cast<size_t>(i)], hs[static_cast<size_t>(j)], mgroup)) {
        klass[static_cast<size_t>(j)] = number;
        c.last = j;
      }
    }
    classes.push_back(c);
  }

  std::vector<Reflection_Entry> kept;
  for (const Class& c : classes) {
    const int number = c.first + 1;
    // The member with the most positive indices represents the class, and on a tie the earlier one
    // stays.
    int best = c.first;
    for (int j = c.first + 1; j <= c.last; ++j)
      if (klass[static_cast<size_t>(j)] == number &&
          positives(hs[static_cast<size_t>(j)]) > positives(hs[static_cast<size_t>(best)]))
        best = j;
    V3<int> r = hs[static_cast<size_t>(best)];
    // Keeps the first index from being negative: -1 1 1 wins over 1 -1 -1 by two positives to one,
    // and is then turned into 1 -1 -1. Its length, and so its S, is unchanged.
    if (r(1) < 0) r = -r;
    // Both flags mean absent, so a true nuclear flag leads to the magnetic-only kind 1 below.
    const bool nuclear = Magnetic_Group_Absent(r, mgroup);
    const bool magnetic = Magnetic_Reflection_Absent(r, mgroup);
    if (nuclear && magnetic) continue;
    Reflection_Entry e;
    e.H = r;
    e.Mult = Magnetic_Reflection_Multiplicity(r, mgroup);
    e.S = ss[static_cast<size_t>(best)];
    e.Reflection_Kind = nuclear ? 1 : magnetic ? 0 : 2;
    kept.push_back(e);
  }
  n = static_cast<int>(kept.size());
  // Leaves entries unallocated when no class survives.
  if (n == 0) return;
  entries.allocate(n, Reflection_Entry{});
  for (int j = 1; j <= n; ++j) entries(j) = kept[static_cast<size_t>(j - 1)];
}

}  // namespace ORVL_Magnetic_Reflections
