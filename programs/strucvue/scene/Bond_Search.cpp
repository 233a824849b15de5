/*
 * Finds the bonds between two atom selections by going over pairs of their atoms, pairs of
 * equivalent positions and the 27 cell shifts of the second position. A Metric, read once from the
 * scene, turns each fractional difference into a length. The segments within range are gathered in
 * a buffer reused from pair to pair and copied into that pair's record; the records move to the
 * caller's array at the end.
 */
#include "scene/Bond_Search.hpp"

#include <cmath>
#include <vector>

#include "scene/Scene_Model.hpp"
#include "vectors/Strucvue_Vectors.hpp"

namespace Bond_Search {

namespace SM = Scene_Model;
namespace SV = Strucvue_Vectors;

namespace {

// The scene cell's M, or none: the same products, in the same order, as the scene's fractional-to-Cartesian
// conversion, read once per search instead of once per distance.
struct Metric {
  bool cell = false;
  float m11 = 1, m12 = 0, m13 = 0, m21 = 0, m22 = 1, m23 = 0, m31 = 0, m32 = 0, m33 = 1;
  explicit Metric(const Scene_Model::Scene& scene) {
    if (!scene.cell) return;
    const vx::rt::M3<float>& m = scene.cell->to_cartesian;
    cell = true;
    m11 = m(1, 1), m12 = m(1, 2), m13 = m(1, 3);
    m21 = m(2, 1), m22 = m(2, 2), m23 = m(2, 3);
    m31 = m(3, 1), m32 = m(3, 2), m33 = m(3, 3);
  }
  float length(float x, float y, float z) const {
    // Without a cell the difference itself is measured, with no conversion.
    if (!cell) return SV::vector_length(SV::Vec3{x, y, z});
    return SV::vector_length(SV::Vec3{m11 * x + m12 * y + m13 * z, m21 * x + m22 * y + m23 * z,
                                      m31 * x + m32 * y + m33 * z});
  }
};

}  // namespace

void search_bond_pairs(Scene_Model::Scene& scene, const vx::rt::Vec<Scene_Atom>& first,
                       const vx::rt::Vec<Scene_Atom>& second, float minimum,
                       float maximum, vx::rt::Vec<Bond_Pair>& pairs, bool by_species, std::optional<Colour> colour) {
  pairs.deallocate();
  const int n = first.size(), m = second.size();
  if (n == 0 || m == 0) return;
  const Scene_Atom& f1 = first(first.lbound());
  const Scene_Atom& s1 = second(second.lbound());
  // Only the first atoms are compared: the shortcut below presumes that each selection holds atoms
  // of one symbol (or label), so that a match means the same list twice.
  const bool same_selection = by_species ? f1.symbol.view() == s1.symbol.view() : f1.label.view() == s1.label.view();
  const Metric metric(scene);
  std::vector<Bond_Pair> made;
  // Segments grow as bonds are found: room for every combination would be gigabytes for large groups.
  std::vector<float> seg;
  for (int i = 1; i <= n; ++i) {
    const Scene_Atom& a = first(first.lbound() + i - 1);
    // Three atoms against themselves give 6 pairs and not 9; pair (i, j) lands at place i(i - 1)/2
    // + j, so (3, 2) is the fifth.
    const int last_j = same_selection ? std::min(i, m) : m;
    for (int j = 1; j <= last_j; ++j) {
      const Scene_Atom& b = second(second.lbound() + j - 1);
      const float dx = a.position(1) - b.position(1), dy = a.position(2) - b.position(2),
                  dz = a.position(3) - b.position(3);
      const bool one_atom = SV::vector_length(SV::Vec3{dx, dy, dz}) <= Same_Atom;
      const vx::rt::Mat<float>& pa = a.equivalent_positions;
      const vx::rt::Mat<float>& pb = b.equivalent_positions;
      const int np = std::min(a.multiplicity, pa.cols()), nq = std::min(b.multiplicity, pb.cols());
      seg.clear();
      for (int p1 = 1; p1 <= np; ++p1) {
        const float x1 = pa(1, p1), y1 = pa(2, p1), z1 = pa(3, p1);
        for (int t1 = -1; t1 <= 1; ++t1) {
          for (int t2 = -1; t2 <= 1; ++t2) {
            for (int t3 = -1; t3 <= 1; ++t3) {
              const float s1f = static_cast<float>(t1), s2f = static_cast<float>(t2), s3f = static_cast<float>(t3);
              // For an atom against itself, a p2 beyond p1 would only find the same bonds from
              // their other end.
              const int last_p2 = one_atom ? std::min(p1, nq) : nq;
              for (int p2 = 1; p2 <= last_p2; ++p2) {
                const float x2 = pb(1, p2), y2 = pb(2, p2), z2 = pb(3, p2);
                // With x1 = 0.1, x2 = 0.9 and t1 = -1 the difference is 0.1 - 0.9 + 1 = 0.2: the
                // neighbour lies across the cell face, and its end is stored at -0.1, outside the
                // cell.
                const float l = metric.length(x1 - x2 - s1f, y1 - y2 - s2f, z1 - z2 - s3f);
                // Both limits are inclusive. The last test drops an unshifted position paired with
                // itself, whose length of 0 would pass a minimum of 0.
                if (minimum <= l && l <= maximum && l > Shortest_Bond) {
                  seg.insert(seg.end(), {x1, y1, z1, x2 + s1f, y2 + s2f, z2 + s3f});
                }
              }
            }
          }
        }
      }
      Bond_Pair pair;
      const int count = static_cast<int>(seg.size() / 6);
      pair.segments.allocate(6, count == 0 ? 1 : count);
      for (int s = 1; s <= count; ++s) {
        for (int k = 1; k <= 6; ++k) pair.segments(k, s) = seg[static_cast<size_t>(6 * (s - 1) + k - 1)];
      }
      pair.first_colour = colour ? *colour : a.colour;
      pair.second_colour = colour ? *colour : b.colour;
      made.push_back(std::move(pair));
    }
  }
  pairs.allocate(static_cast<int>(made.size()));
  for (size_t k = 0; k < made.size(); ++k) pairs(static_cast<int>(k) + 1) = std::move(made[k]);
}

}  // namespace Bond_Search
