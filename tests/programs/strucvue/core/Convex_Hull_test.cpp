// The convex hull without a display: 200 point sets against qhull (vertices, volume, area, orientation, two faces
// per edge), the cases of regular polyhedra, inner and face points, repeated points, the refused and the flat sets, a seed
// that has to move along the list, and a second hull that leaves nothing of the first.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hull/chull3D.hpp"

namespace {

namespace CH = chull3D;

// The hull the cases of this file build, one after the other.
CH::Hull hull;
using P3 = std::array<double, 3>;

vx::rt::Mat<float> to_mat(const std::vector<P3>& p) {
  vx::rt::Mat<float> m(3, static_cast<int>(p.size()));
  for (size_t j = 0; j < p.size(); ++j) {
    for (int i = 0; i < 3; ++i) m(i + 1, static_cast<int>(j) + 1) = static_cast<float>(p[j][static_cast<size_t>(i)]);
  }
  return m;
}

P3 d3(const CH::Point& p) { return {p(1), p(2), p(3)}; }
P3 sub(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
P3 cross(const P3& a, const P3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

template <typename T, typename F>
void walk(T* head, F f) {
  if (!head) return;
  T* r = head;
  do {
    f(*r);
    r = r->next;
  } while (r != head);
}

struct Hull_Summary {
  double volume = 0.0, area = 0.0;
  int faces = 0, edges = 0, vertices = 0, drawn_edges = 0;
  bool two_faces_per_edge = true;
  std::set<P3> corners;
};

// Volume by the divergence sum of the oriented triangles, area by their cross products, in double precision.
Hull_Summary summarise() {
  Hull_Summary s;
  walk(hull.faces, [&](const CH::Hull_Face& f) {
    const P3 a = d3(f.vertices[0]->coordinates), b = d3(f.vertices[1]->coordinates),
             c = d3(f.vertices[2]->coordinates);
    s.volume += dot(a, cross(b, c)) / 6.0;
    const P3 n = cross(sub(b, a), sub(c, a));
    s.area += std::sqrt(dot(n, n)) / 2.0;
    for (const CH::Hull_Vertex* v : f.vertices) s.corners.insert(d3(v->coordinates));
    ++s.faces;
  });
  walk(hull.edges, [&](const CH::Hull_Edge& e) {
    ++s.edges;
    if (!e.adjacent_faces[0] || !e.adjacent_faces[1]) s.two_faces_per_edge = false;
    if (CH::Edge_Drawn(e)) ++s.drawn_edges;
  });
  walk(hull.vertices, [&](const CH::Hull_Vertex&) { ++s.vertices; });
  return s;
}

// The smallest of (p - a) . n / |n| over faces and points: no point lies outside a face, seen from outside.
double worst_outside(const std::vector<P3>& points) {
  double worst = 0.0;
  walk(hull.faces, [&](const CH::Hull_Face& f) {
    const P3 a = d3(f.vertices[0]->coordinates), b = d3(f.vertices[1]->coordinates),
             c = d3(f.vertices[2]->coordinates);
    const P3 n = cross(sub(b, a), sub(c, b));
    const double len = std::sqrt(dot(n, n));
    for (const P3& p : points) worst = std::max(worst, dot(sub(p, a), n) / len);
  });
  return worst;
}

struct Reference_Set {
  std::string name;
  std::vector<P3> points;
  std::vector<int> vertices;
  double volume = 0.0, area = 0.0;
};

std::vector<Reference_Set> read_reference() {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/hulls_scipy.txt");
  std::vector<Reference_Set> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::string key;
    ss >> key;
    if (key == "SET") {
      out.emplace_back();
      int n = 0;
      ss >> out.back().name >> n;
      for (int k = 0; k < n; ++k) {
        std::getline(in, line);
        std::istringstream ps(line);
        P3 p{};
        ps >> p[0] >> p[1] >> p[2];
        out.back().points.push_back(p);
      }
    } else if (key == "VERTICES") {
      int i = 0;
      while (ss >> i) out.back().vertices.push_back(i);
    } else if (key == "VOLUME") {
      ss >> out.back().volume;
    } else if (key == "AREA") {
      ss >> out.back().area;
    }
  }
  return out;
}

TEST(ConvexHull, TwoHundredSetsAgainstQhull) {
  const std::vector<Reference_Set> sets = read_reference();
  ASSERT_EQ(sets.size(), 200u);
  for (const Reference_Set& r : sets) {
    SCOPED_TRACE(r.name + " of " + std::to_string(r.points.size()) + " points");
    ASSERT_TRUE(CH::Build_Convex_Hull(hull, to_mat(r.points)));
    EXPECT_FALSE(hull.failed) << hull.message.trimmed();
    const Hull_Summary s = summarise();
    std::set<P3> expected;
    for (int i : r.vertices) expected.insert(r.points[static_cast<size_t>(i) - 1]);
    EXPECT_EQ(s.corners, expected);
    // A repeated point processed later is dropped: every vertex left is a corner.
    EXPECT_EQ(s.vertices, static_cast<int>(expected.size()));
    EXPECT_NEAR(s.volume, r.volume, 1e-5 * r.volume);
    EXPECT_NEAR(s.area, r.area, 1e-5 * r.area);
    EXPECT_TRUE(s.two_faces_per_edge);
    EXPECT_EQ(2 * s.edges, 3 * s.faces);
    EXPECT_EQ(s.vertices - s.edges + s.faces, 2);
    EXPECT_LT(worst_outside(r.points), 1e-5);
  }
}

// The first three collinear: the seed is (1, 0, 0), (2, 0, 0), (0, 1, 0) and (1, 0, 0) stays on the hull's edge, its
// faces in z = 0 and y = 0 meeting at two edges that are not drawn. The square: the two seed triangles back to back,
// the fourth point in their plane dropped, their three edges drawn (the faces' normals are opposite).
struct Case {
  const char* name;
  std::vector<P3> points;
  int faces, edges, drawn_edges, vertices;
  const char* message;  // nullptr: no error
};

TEST(ConvexHull, ThePolyhedraAndTheDegenerateSets) {
  const std::vector<P3> cube{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  std::vector<P3> cube_and_inner = cube;
  cube_and_inner.insert(cube_and_inner.begin() + 3, {0.5, 0.5, 0.5});
  cube_and_inner.push_back({0.5, 0.5, 1.0});  // on the top face
  cube_and_inner.push_back({1.0, 0.25, 0.0});  // on an edge
  std::vector<P3> octa_dup{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}};
  const std::vector<Case> cases{
      {"tetrahedron", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 4, 6, 6, 4, nullptr},
      {"cube", cube, 12, 18, 12, 8, nullptr},
      {"octahedron", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, 8, 12, 12, 6, nullptr},
      {"cube with inner, face and edge points", cube_and_inner, 12, 18, 12, 8, nullptr},
      {"octahedron with a point repeated", octa_dup, 8, 12, 12, 6, nullptr},
      {"first three collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 6, 9, 7, 5, nullptr},
      {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2, 3, 3, 3, "The Hull is coplanar."},
      {"five collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, 0, 0, 0, 5,
       "All points are colinear."},
      {"all equal", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 0, 0, 0, 5, "All points are colinear."},
      {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 0, 0, 0,
       " At least 4 points are required for 3D convex Hull"},
      {"no point", {}, 0, 0, 0, 0, " At least 4 points are required for 3D convex Hull"},
      {"not a number", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}}, 0, 0, 0, 0, " Points are not finite numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool drawable = CH::Build_Convex_Hull(hull, to_mat(c.points));
    EXPECT_EQ(drawable, c.faces > 0);
    const Hull_Summary s = summarise();
    EXPECT_EQ(s.faces, c.faces);
    EXPECT_EQ(s.edges, c.edges);
    EXPECT_EQ(s.drawn_edges, c.drawn_edges);
    EXPECT_EQ(s.vertices, c.vertices);
    EXPECT_EQ(hull.failed, c.message != nullptr);
    if (c.message) {
      EXPECT_EQ(hull.message.trimmed(), std::string(c.message));
    } else {
      EXPECT_LT(worst_outside(c.points), 1e-6);
    }
  }
}

TEST(ConvexHull, CubeDrawsItsTwelveEdgesAndNoDiagonal) {
  const std::vector<P3> cube{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  ASSERT_TRUE(CH::Build_Convex_Hull(hull, to_mat(cube)));
  int drawn = 0;
  walk(hull.edges, [&](const CH::Hull_Edge& e) {
    const P3 d = sub(d3(e.end_points[0]->coordinates), d3(e.end_points[1]->coordinates));
    const bool cube_edge = std::fabs(dot(d, d) - 1.0) < 1e-9;
    EXPECT_EQ(CH::Edge_Drawn(e), cube_edge);
    drawn += cube_edge;
  });
  EXPECT_EQ(drawn, 12);
}

TEST(ConvexHull, EveryTetrahedronFaceTurnsAwayFromItsOppositeCorner) {
  // The seed triangle runs clockwise seen from the fourth point in one order and counter-clockwise in the other.
  for (const std::vector<P3>& t : {std::vector<P3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                   std::vector<P3>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}}) {
    ASSERT_TRUE(CH::Build_Convex_Hull(hull, to_mat(t)));
    walk(hull.faces, [&](const CH::Hull_Face& f) {
      int opposite = 10;
      for (int k = 1; k <= 4; ++k) {
        if (f.vertices[0]->number != k && f.vertices[1]->number != k && f.vertices[2]->number != k) opposite = k;
      }
      ASSERT_LE(opposite, 4);
      const P3 a = d3(f.vertices[0]->coordinates), b = d3(f.vertices[1]->coordinates),
               c = d3(f.vertices[2]->coordinates);
      EXPECT_LT(dot(sub(t[static_cast<size_t>(opposite) - 1], a), cross(sub(b, a), sub(c, b))), 0.0);
    });
  }
}

TEST(ConvexHull, ASecondCallHoldsOnlyTheSecondHullAndARefusalNone) {
  std::vector<P3> many;
  for (int k = 0; k < 60; ++k) {
    const double t = 0.7 * k, z = -1.0 + 2.0 * (k + 0.5) / 60.0, r = std::sqrt(1.0 - z * z);
    many.push_back({r * std::cos(t), r * std::sin(t), z});
  }
  ASSERT_TRUE(CH::Build_Convex_Hull(hull, to_mat(many)));
  EXPECT_EQ(summarise().vertices, 60);
  ASSERT_TRUE(CH::Build_Convex_Hull(hull, to_mat({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {5, 5, 6}})));
  const Hull_Summary s = summarise();
  EXPECT_EQ(s.faces, 4);
  EXPECT_EQ(s.edges, 6);
  EXPECT_EQ(s.vertices, 4);
  for (const P3& p : s.corners) EXPECT_GE(p[0], 5.0);
  // A refused set empties the lists as well; the message stays until the next refusal.
  EXPECT_FALSE(CH::Build_Convex_Hull(hull, vx::rt::Mat<float>(2, 6)));
  EXPECT_EQ(hull.message.trimmed(), " Points not of dimension 3");
  EXPECT_EQ(CH::face_count(hull) + CH::edge_count(hull) + CH::vertex_count(hull), 0);
  ASSERT_TRUE(CH::Build_Convex_Hull(hull, to_mat({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {5, 5, 6}})));
  EXPECT_FALSE(hull.failed);
  EXPECT_EQ(hull.message.trimmed(), " Points not of dimension 3");
}

TEST(ConvexHull, TenThousandRandomPointsEndWithAClosedHull) {
  std::vector<P3> p;
  unsigned s = 12345u;
  auto next = [&]() {
    s = s * 1103515245u + 12345u;
    return static_cast<double>((s >> 8) & 0xffffu) / 65535.0 * 2.0 - 1.0;
  };
  for (int k = 0; k < 10000; ++k) p.push_back({next(), next(), next()});
  ASSERT_TRUE(CH::Build_Convex_Hull(hull, to_mat(p)));
  const Hull_Summary sum = summarise();
  EXPECT_TRUE(sum.two_faces_per_edge);
  EXPECT_EQ(sum.vertices - sum.edges + sum.faces, 2);
  EXPECT_LT(worst_outside(p), 1e-5);
  EXPECT_NEAR(sum.volume, 8.0, 0.1);
}

}  // namespace
