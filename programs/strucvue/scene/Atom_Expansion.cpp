#include "scene/Atom_Expansion.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/orvl_math_general.hpp"

namespace Atom_Expansion {

namespace CS = ORVL_Crystallographic_Symmetry;
namespace MG = orvl_math_general;

void init_scene_atom(Scene_Model::Scene& scene, std::string_view label, std::string_view symbol, const Point& position,
                     float reserved,
                     float radius, const Colour& colour, const CS::Space_Group& group, Scene_Atom& atom) {
  atom.label = label;
  atom.symbol = symbol;
  atom.radius = radius;
  atom.reserved = reserved;
  atom.colour = colour;
  atom.position = scene.molecule_mode ? position : MG::modulo_lat(position);
  expand_atom_positions(scene, atom, group);
}

float lattice_distance(const Point& q, const Point& e) {
  float d = 0.0f;
  for (int i = 1; i <= 3; ++i) {
    float t = std::fabs(q(i) - e(i));
    t -= std::floor(t);
    d += std::min(t, 1.0f - t);
  }
  return d;
}

namespace {

// The kept images bucketed by x, each bucket wider than the tolerance: an image within the tolerance of a kept one
// lies in its own bucket or a neighbour, so only those are compared, with the same test as a scan of every entry.
// A coordinate outside [0, 1) (not a number, or from a position beyond modulo_lat's reach) makes the caller scan.
constexpr int Buckets = 4096;
static_assert(1.0f / Buckets > Duplicate_Tolerance);

struct Kept_Images {
  std::vector<Point> points;
  std::vector<int> next;      // per point: the next one in its bucket, or -1
  std::vector<int> head;      // per bucket: its first point, or -1
  std::vector<int> touched;   // the buckets to clear for the next expansion
  bool scan = false;          // some point fell outside the buckets: compare with every entry

  static int bucket(float x) { return static_cast<int>(x * static_cast<float>(Buckets)); }
  static bool in_range(const Point& q) { return q(1) >= 0.0f && q(1) < 1.0f; }
  static bool close(const Point& q, const Point& e) { return lattice_distance(q, e) < Duplicate_Tolerance; }
  void start(int m) {
    if (head.empty()) head.assign(Buckets, -1);
    for (int b : touched) head[static_cast<size_t>(b)] = -1;
    touched.clear();
    points.clear();
    next.clear();
    points.reserve(static_cast<size_t>(m));
    scan = false;
  }
  bool duplicate(const Point& q) const {
    if (scan || !in_range(q)) {
      for (const Point& e : points) {
        if (close(q, e)) return true;
      }
      return false;
    }
    // The first and the last bucket are neighbours: 0.0001 and 0.9999 are one point a cell apart.
    const int b = bucket(q(1));
    for (int c : {b - 1, b, b + 1}) {
      const int wrapped = (c + Buckets) % Buckets;
      for (int k = head[static_cast<size_t>(wrapped)]; k >= 0; k = next[static_cast<size_t>(k)]) {
        if (close(q, points[static_cast<size_t>(k)])) return true;
      }
    }
    return false;
  }
  void add(const Point& q) {
    const int k = static_cast<int>(points.size());
    points.push_back(q);
    next.push_back(-1);
    if (!in_range(q)) {
      scan = true;
      return;
    }
    const int b = bucket(q(1));
    if (head[static_cast<size_t>(b)] < 0) touched.push_back(b);
    next.back() = head[static_cast<size_t>(b)];
    head[static_cast<size_t>(b)] = k;
  }
};

}  // namespace

void expand_atom_positions(Scene_Model::Scene& scene, Scene_Atom& atom, const CS::Space_Group& group) {
  thread_local Kept_Images kept;
  if (scene.molecule_mode) {
    kept.start(1);
    kept.add(atom.position);
  } else {
    // The operators the group really holds, whatever its multiplicity says; none is the identity alone.
    const int m = std::max(1, std::min(group.Multiplicity, group.Operators.size()));
    kept.start(m);
    // The images are those of the site itself and are told apart as they stand; only the kept ones are raised off
    // the zero faces. Raised first, the images of a site on a centre or a mirror at 0 would lie a few offsets apart
    // and count as several points.
    const Point p1 = MG::modulo_lat(atom.position);
    kept.add(p1);
    for (int k = 2; k <= m; ++k) {
      const Point q = MG::modulo_lat(CS::Apply_Operator(group.Operators(k), p1));
      if (!kept.duplicate(q)) kept.add(q);
    }
  }
  const int n = static_cast<int>(kept.points.size());
  atom.equivalent_positions.allocate(3, n);
  for (int j = 1; j <= n; ++j) {
    Point q = kept.points[static_cast<size_t>(j - 1)];
    if (!scene.molecule_mode) {
      // The first position keeps its zero coordinates unless it is the origin itself, as it always has.
      if (j > 1) {
        for (int i = 1; i <= 3; ++i) q(i) = std::max(q(i), Origin_Offset);
      } else if (q(1) + q(2) + q(3) < Origin_Offset) {
        q = Point{Origin_Offset, Origin_Offset, Origin_Offset};
      }
    }
    for (int i = 1; i <= 3; ++i) atom.equivalent_positions(i, j) = q(i);
  }
  atom.multiplicity = n;
}

}  // namespace Atom_Expansion
