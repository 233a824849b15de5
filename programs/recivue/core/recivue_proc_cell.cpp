// The cell search from the spot list: the shortest spot and inter-spot vectors grouped by direction, trial bases
// among the group vectors, their Niggli and conventional cells ranked by how well they index the groups.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "core/recivue_data_access.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_proc_internal.hpp"
#include "reflections/ORVL_SXtal_Geometry.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"

namespace RCVU_PROC {

namespace P = RCVU_PARAM;
namespace MG = orvl_math_general;
namespace VG = ORVL_Vector_Geometry;
namespace CM = ORVL_Cell_Metrics;
namespace SG = ORVL_SXtal_Geometry;
using V3f = vx::rt::V3<float>;
using M3f = vx::rt::M3<float>;

namespace {

// Lengths here are in reciprocal units. Anything shorter is treated as no vector at all, which
// also drops the difference of two coincident spots.
constexpr float Min_Length = 0.008f;
constexpr float Length_Tolerance = 0.008f;
constexpr float Parallel_Angle = 5.0f;
constexpr float Antiparallel_Angle = 175.0f;
// Bounds on the direct-cell volume, the inverse of the reciprocal basis determinant: a determinant
// of 0.001 gives 1000 and passes, 0.0001 gives 10000 and is refused.
constexpr float Min_Volume = 40.0f;
constexpr float Max_Volume = 8000.0f;
constexpr float Volume_Percent = 5.0f;
// The deviations of all three indices are summed, so R runs from 0 to 1.5 and this limit allows
// about 0.07 per index.
constexpr float Max_R = 0.2f;
constexpr int Max_Trial_Cells = 50;

struct Candidate {
  V3f v;
  float len;
};

using Group = detail::Search_Group;
using detail::Trial_Cell;

// p turns a Cartesian spot vector into indices on this cell; cell holds the three lengths, then
// the three angles.
struct Kept_Cell {
  vx::rt::FVec<float, 6> cell;
  M3f p;
  float r;
  std::string kind;
};

}  // namespace

// The mean distance of the group vectors from integer indices under the matrix a. A group indexed
// as (1.02, -0.97, 2.00) adds 0.02 + 0.03 + 0 = 0.05. The list must not be empty, as the sum is
// divided by its size.
float detail::Search_R_Factor(const M3f& a, const std::vector<Group>& groups) {
  float sum = 0.0f;
  for (const Group& g : groups) {
    const V3f h = vx::rt::matmul(a, g.g);
    for (int c = 1; c <= 3; ++c) sum += std::fabs(h(c) - std::round(h(c)));
  }
  return sum / static_cast<float>(groups.size());
}

namespace {

float r_factor(const M3f& a, const std::vector<Group>& groups) { return detail::Search_R_Factor(a, groups); }

// The group vectors i, j and k, counted from 1, become the columns. The matrix thus takes indices
// to Cartesian coordinates, and its inverse takes a vector to its indices.
M3f basis_of(const std::vector<Group>& groups, int i, int j, int k) {
  M3f m{};
  const int col[3] = {i, j, k};
  for (int c = 0; c < 3; ++c)
    for (int r = 1; r <= 3; ++r) m(r, c + 1) = groups[static_cast<std::size_t>(col[c] - 1)].g(r);
  return m;
}

// The integer cross product, held within the 32-bit range for indices that far-off spots can give.
vx::rt::V3<int> zone_axis(const vx::rt::V3<int>& a, const vx::rt::V3<int>& b) {
  // The products are formed in 64 bits, since two 32-bit indices can overflow before the clamp is
  // reached.
  const auto comp = [&](int i, int j) {
    const long long x = static_cast<long long>(a(i)) * b(j) - static_cast<long long>(a(j)) * b(i);
    return static_cast<int>(std::clamp<long long>(x, -2147483647LL, 2147483647LL));
  };
  return vx::rt::V3<int>{comp(2, 3), comp(3, 1), comp(1, 2)};
}

float length(const V3f& v) { return std::sqrt(vx::rt::dot_product(v, v)); }

// Collects each selected spot and each difference of two selected spots, sorted by length; three
// selected spots offer six vectors. An r_max of 0 lets none through, as it lies below Min_Length.
std::vector<Candidate> candidates(int n, float r_max) {
  std::vector<Candidate> c;
  const auto take = [&](const V3f& v) {
    const float l = length(v);
    if (l >= Min_Length && l <= r_max) c.push_back({v, l});
  };
  for (int i = 1; i <= n; ++i)
    if (P::D().Spot_Selected(i)) take(V3f{P::D().Spot_XYZ(i, 1), P::D().Spot_XYZ(i, 2), P::D().Spot_XYZ(i, 3)});
  // Each pair is taken in one sense only; the grouping by direction later brings opposite vectors
  // together.
  for (int i = 1; i < n; ++i) {
    if (!P::D().Spot_Selected(i)) continue;
    const V3f vi{P::D().Spot_XYZ(i, 1), P::D().Spot_XYZ(i, 2), P::D().Spot_XYZ(i, 3)};
    for (int j = i + 1; j <= n; ++j)
      if (P::D().Spot_Selected(j)) take(vi - V3f{P::D().Spot_XYZ(j, 1), P::D().Spot_XYZ(j, 2), P::D().Spot_XYZ(j, 3)});
  }
  // Equal lengths keep the spot order, so that the listing is the same from run to run.
  std::vector<int> order(c.size());
  std::iota(order.begin(), order.end(), 0);
  // The ascending order matters beyond the listing: the grouping makes the first vector of a
  // direction its head, and the trial search starts from the first groups.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return c[static_cast<std::size_t>(a)].len < c[static_cast<std::size_t>(b)].len;
  });
  std::vector<Candidate> sorted;
  sorted.reserve(c.size());
  for (int o : order) sorted.push_back(c[static_cast<std::size_t>(o)]);
  return sorted;
}

// Splits the sorted vectors into directions, each led by its shortest vector. mark holds 0 for a
// vector not yet claimed, i for a head or a vector parallel to head i, and -i for one antiparallel
// to it.
std::vector<Group> direction_groups(const std::vector<Candidate>& c) {
  const int n = static_cast<int>(c.size());
  std::vector<int> mark(c.size(), 0);
  std::vector<int> heads;
  for (int i = 1; i <= n; ++i) {
    int& mi = mark[static_cast<std::size_t>(i - 1)];
    if (mi == 0) mi = i;
    if (mi != i) continue;
    heads.push_back(i);
    const Candidate& ci = c[static_cast<std::size_t>(i - 1)];
    for (int j = i + 1; j <= n; ++j) {
      int& mj = mark[static_cast<std::size_t>(j - 1)];
      // The first head to claim a vector keeps it, so one lying within the angle of two heads goes
      // to the shorter head.
      if (mj != 0) continue;
      const Candidate& cj = c[static_cast<std::size_t>(j - 1)];
      float cs = vx::rt::dot_product(ci.v, cj.v) / ci.len / cj.len;
      // Rounding can carry the cosine of parallel vectors just past 1, where the arc cosine is
      // undefined.
      cs = std::clamp(cs, -1.0f, 1.0f);
      const float theta = MG::acosd_sp(cs);
      if (theta < Parallel_Angle)
        mj = i;
      else if (theta > Antiparallel_Angle)
        mj = -i;
    }
  }
  std::vector<int> group_of(c.size() + 1, 0);
  for (std::size_t g = 0; g < heads.size(); ++g) group_of[static_cast<std::size_t>(heads[g])] = static_cast<int>(g);
  std::vector<Group> groups(heads.size(), Group{V3f{}, 0, 0.0f});
  for (int j = 1; j <= n; ++j) {
    const int m = mark[static_cast<std::size_t>(j - 1)];
    const int h = std::abs(m);
    const Candidate& cj = c[static_cast<std::size_t>(j - 1)];
    // Multiples of the head's vector belong to its direction but stay out of its average.
    if (!(std::fabs(cj.len - c[static_cast<std::size_t>(h - 1)].len) < Length_Tolerance)) continue;
    Group& g = groups[static_cast<std::size_t>(group_of[static_cast<std::size_t>(h)])];
    // Antiparallel vectors are turned round before they are added, or they would cancel: (0.100,
    // 0, 0) and (-0.102, 0, 0) average to (0.101, 0, 0).
    g.g += m < 0 ? -cj.v : cj.v;
    g.mean += cj.len;
    ++g.count;
  }
  for (Group& g : groups) {
    // The head passes its own length test, so count is at least 1 here.
    g.g *= 1.0f / static_cast<float>(g.count);
    g.mean /= static_cast<float>(g.count);
  }
  return groups;
}

}  // namespace

// Tries triples of groups with i < j < k, the first two drawn from the shortest directions and the
// third from all that follow. Fewer than three groups give no trial.
std::vector<Trial_Cell> detail::Search_Trial_Cells(const std::vector<Group>& groups) {
  std::vector<Trial_Cell> t;
  const int ng = static_cast<int>(groups.size());
  for (int i = 1; i <= std::min(4, ng); ++i) {
    for (int j = i + 1; j <= std::min(i + 5, ng); ++j) {
      for (int k = j + 1; k <= ng; ++k) {
        const M3f m = basis_of(groups, i, j, k);
        // Coplanar vectors have a determinant of 0 and an infinite volume, which the upper bound
        // refuses.
        const float v = 1.0f / std::fabs(VG::Determinant_R3(m));
        if (!(v >= Min_Volume && v <= Max_Volume)) continue;
        bool seen = false;
        // Cells are told apart by volume alone: beside a kept 100, a trial of 104 is skipped and
        // one of 106 goes on. Only accepted cells are compared, so a basis refused for its R does
        // not block a later one of like volume.
        for (const Trial_Cell& c : t) seen = seen || 100.0f * std::fabs(v - c.volume) / c.volume < Volume_Percent;
        if (seen) continue;
        vx::rt::FVec<float, 6> direct{};
        SG::Write_UB_Matrix_Params(m, std::nullopt, &direct);
        // The three basis groups index themselves as unit vectors and add nothing but rounding, so
        // the remaining groups decide the test.
        if (!(r_factor(VG::Inverse_R3(m), groups) <= Max_R)) continue;
        t.push_back({v, direct, i, j, k});
        if (static_cast<int>(t.size()) == Max_Trial_Cells) return t;
      }
    }
  }
  return t;
}

namespace {

// The conventional cell of a trial cell, or false when it is dropped.
bool conventional_cell(const Trial_Cell& t, const std::vector<Group>& groups, Kept_Cell& kept) {
  vx::rt::FVec<float, 6> par = t.cell;
  CM::Cell_Type niggli;
  M3f tn{1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f};
  // A step that reports an error leaves nothing to trust in its outputs: the cell is dropped.
  CM::Reset_Cell_Error();
  CM::Niggli_Cell_From_Params(par, nullptr, &niggli, &tn);
  if (CM::Cell_Error) return false;
  vx::rt::write(6, "(a,6f10.4)", "Niggli Cell: ", par(1), par(2), par(3), par(4), par(5), par(6));
  CM::Twofold_Axes_List axes;
  CM::Search_Twofold_Axes(niggli, 5.0f, axes);
  if (CM::Cell_Error) return false;
  // Without twofold axes the Niggli cell is itself the result, so its matrix and cell are the
  // starting values.
  M3f tr = tn;
  CM::Cell_Type conv = niggli;
  if (axes.Axis_Count == 0) {
    kept.kind = "Triclinic cell (Niggli Cell)";
  } else {
    vx::rt::M3<int> tc{};
    vx::rt::Text<80> text;
    bool accepted = false;
    CM::Conventional_Cell_From_Twofolds(axes, conv, tc, text, accepted, 0.4f);
    if (CM::Cell_Error || !accepted) return false;
    M3f tcf{};
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) tcf(r, c) = static_cast<float>(tc(r, c));
    tr = vx::rt::matmul(tcf, tn);
    kept.kind = vx::rt::trim(text);
  }
  // Read from the right: Cartesian vector to trial indices, then to Niggli indices, then to
  // conventional ones. Indices transform as the direct axes do, so doubling an axis turns index 1
  // into 2.
  kept.p = vx::rt::matmul(tr, VG::Inverse_R3(basis_of(groups, t.i, t.j, t.k)));
  // R is tested again because the change of axes can add deviations up: a row (1, 1, 0) turns 0.04
  // and 0.05 into 0.09.
  kept.r = r_factor(kept.p, groups);
  if (!(kept.r <= Max_R)) return false;
  for (int c = 1; c <= 3; ++c) {
    kept.cell(c) = conv.Lengths(c);
    kept.cell(c + 3) = conv.Angles(c);
  }
  return true;
}

}  // namespace

// The program state is written only once a best cell is chosen, so each early return leaves the
// cell, the spot indices and the planes as they were, with ok false.
void SEARCH_SHORTEST_VECTORS(bool& ok) {
  ok = false;
  int n = std::max(P::D().NSpots, 0);
  // The spot count is held to what all three arrays can index; the spot is the first index of
  // Spot_XYZ but the second of Spot_HKL. An unallocated array gives 0 and the search ends without
  // trials.
  n = std::min({n, P::D().Spot_XYZ.allocated() ? P::D().Spot_XYZ.extent(1) : 0,
                P::D().Spot_HKL.allocated() ? P::D().Spot_HKL.extent(2) : 0,
                P::D().Spot_Selected.allocated() ? P::D().Spot_Selected.size() : 0});
  // The longest vector admitted: the second module of the last loaded plane, the tenth at most, or
  // else 1/Dmin. It stays 0, admitting nothing, when neither is usable.
  float r_max = 0.0f;
  if (P::D().ED_Loaded) {
    const int p = std::min(P::D().N_ED_Planes, 10);
    if (p >= 1) r_max = P::D().ED_Plane(p).U2_Module;
  } else if (P::D().Dmin > 0.0f) {
    r_max = 1.0f / P::D().Dmin;
  }

  const std::vector<Candidate> cand = candidates(n, r_max);
  vx::rt::write(6, "(a,i6)", " => Number of spot + inter-spot vectors: ", static_cast<int>(cand.size()));
  const std::vector<Group> groups = direction_groups(cand);
  vx::rt::write(6, "(a,i6,a)", " => There are ", static_cast<int>(groups.size()), " non-parallel vectors");
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Group& gr = groups[g];
    vx::rt::write(6, "(2i6,f10.4,a,3f10.4,a)", static_cast<int>(g + 1), gr.count, gr.mean, ": [", gr.g(1), gr.g(2),
                  gr.g(3), "]");
  }
  const std::vector<Trial_Cell> trials = detail::Search_Trial_Cells(groups);
  vx::rt::write(6, "(a,i4,a)", " => A total of ", static_cast<int>(trials.size()), " different cells has been found");
  if (trials.empty()) return;

  std::vector<Kept_Cell> kept;
  for (const Trial_Cell& t : trials) {
    Kept_Cell k;
    if (conventional_cell(t, groups, k)) kept.push_back(k);
  }
  if (kept.empty()) return;
  std::vector<int> rank(kept.size());
  std::iota(rank.begin(), rank.end(), 0);
  // Cells of equal R keep the trial order, which favours bases from the shorter groups.
  std::stable_sort(rank.begin(), rank.end(), [&](int a, int b) {
    return kept[static_cast<std::size_t>(a)].r < kept[static_cast<std::size_t>(b)].r;
  });
  vx::rt::write(6, "(a)", " => Printing the list of distinct cells");
  for (std::size_t i = 0; i < rank.size(); ++i) {
    const Kept_Cell& k = kept[static_cast<std::size_t>(rank[i])];
    vx::rt::write(6, "(a,i4,a,3f8.3,3f8.2,a,f8.4,a,a)", " -> Cell #", static_cast<int>(i + 1), ": ", k.cell(1),
                  k.cell(2), k.cell(3), k.cell(4), k.cell(5), k.cell(6), "  RFactor: ", k.r, "  Cell-Type: ", k.kind);
  }

  const Kept_Cell& best = kept[static_cast<std::size_t>(rank[0])];
  CM::Set_Cell_Metrics(V3f{best.cell(1), best.cell(2), best.cell(3)}, V3f{best.cell(4), best.cell(5), best.cell(6)},
                       P::D().Cells(1));
  // Unselected spots are indexed too, though they had no part in the search.
  for (int s = 1; s <= n; ++s) {
    const V3f h = vx::rt::matmul(best.p, V3f{P::D().Spot_XYZ(s, 1), P::D().Spot_XYZ(s, 2), P::D().Spot_XYZ(s, 3)});
    for (int c = 1; c <= 3; ++c) P::D().Spot_HKL(c, s) = detail::Nint_Clamped(h(c));
  }
  if (P::D().ED_Loaded) {
    const int np = std::min(std::max(P::D().N_ED_Planes, 0), P::Max_ED_Planes);
    for (int p = 1; p <= np; ++p) {
      P::ED_Plane_Type& e = P::D().ED_Plane(p);
      const int s1 = e.Spot_U1, s2 = e.Spot_U2;
      // A plane whose spot numbers fall outside the list, or whose second spot is not selected,
      // keeps its former indices and zone axis.
      if (s1 < 1 || s1 > n || s2 < 1 || s2 > n || !P::D().Spot_Selected(s2)) continue;
      vx::rt::V3<int> h1{}, h2{}, uvw{};
      for (int c = 1; c <= 3; ++c) {
        h1(c) = P::D().Spot_HKL(c, s1);
        h2(c) = P::D().Spot_HKL(c, s2);
      }
      e.HKL_U1 = h1;
      e.HKL_U2 = h2;
      // The cross product of the two index triples is the zone axis, reduced by its common factor:
      // (2, 0, 0) and (0, 2, 0) give (0, 0, 4), hence [0 0 1].
      MG::co_prime_vector(zone_axis(h1, h2), uvw);
      for (int c = 1; c <= 3; ++c) P::D().ED_Zone_Axis(c, p) = uvw(c);
      vx::rt::write(6, "(a,i3,a,3i5,a,3i5,a,3i5,a)", "  Reciprocal plane #", p, "  basis indices: (", h1(1), h1(2),
                    h1(3), ")  (", h2(1), h2(2), h2(3), ")    uvw =[", uvw(1), uvw(2), uvw(3), "]");
    }
  }
  ok = true;
}

}  // namespace RCVU_PROC
