/*
 * Checks the chain from unit cell to two-fold axes to conventional cell, and separately the search
 * for two vectors that span the plane of a zone axis. Cells come from lengths and angles in
 * degrees, or from Cartesian vectors first reduced to those six numbers. Search_Twofold_Axes has
 * to fill a Twofold_Axes_List before Conventional_Cell_From_Twofolds reads it; the Conventional
 * helper joins the two calls, while the failure tests fill the list by hand. Several output
 * arguments are preset to wrong or recognisable values, so that a result the library did not write
 * makes the test fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "math/ORVL_Vector_Geometry.hpp"

namespace {

using namespace ORVL_Cell_Metrics;
using vx::rt::M3;
using vx::rt::V3;

// Cell_Error is state shared by the whole library, so it is checked right after the call that sets
// it. The check is an EXPECT, so a rejected cell is still returned and the test goes on.
Cell_Type MakeCell(V3<float> l, V3<float> a) {
  Cell_Type c;
  Set_Cell_Metrics(l, a, c);
  EXPECT_FALSE(Cell_Error);
  return c;
}

// Cell parameters of the lattice spanned by three Cartesian vectors.
Cell_Type CellOfVectors(V3<float> u, V3<float> v, V3<float> w) {
  // Orientation is lost here: only lengths and angles survive. The angles follow the
  // crystallographic order, v^w, u^w, u^v. For u = (1.5, 3.5, 0) and v = (-1.5, 3.5, 0) both
  // lengths are sqrt(14.5) = 3.808 and the third angle is acos(10 / 14.5) = 46.4 degrees.
  auto dot = [](V3<float> x, V3<float> y) { return x(1) * y(1) + x(2) * y(2) + x(3) * y(3); };
  const float a = std::sqrt(dot(u, u)), b = std::sqrt(dot(v, v)), c = std::sqrt(dot(w, w));
  auto deg = [](float x) { return static_cast<float>(std::acos(static_cast<double>(x)) * 180.0 / M_PI); };
  return MakeCell({a, b, c}, {deg(dot(v, w) / (b * c)), deg(dot(u, w) / (a * c)), deg(dot(u, v) / (a * b))});
}

// Each axis is a column of the index table: the first subscript is the component, the second the
// axis, both counted from 1.
V3<int> Dir(const Twofold_Axes_List& t, int i) {
  return V3<int>{t.Direct_Indices(1, i), t.Direct_Indices(2, i), t.Direct_Indices(3, i)};
}
V3<int> Rec(const Twofold_Axes_List& t, int i) {
  return V3<int>{t.Reciprocal_Indices(1, i), t.Reciprocal_Indices(2, i), t.Reciprocal_Indices(3, i)};
}
// Gives the indices a lexicographic order, which std::set needs for its keys.
std::tuple<int, int, int> Tup(V3<int> v) { return {v(1), v(2), v(3)}; }

// ---------------------------------------------------------------------------------------------

TEST(TwofoldAxes, CountsByLattice) {
  struct {
    const char* name;
    V3<float> l, a;
    // The count belongs to the lattice and not to the cell chosen for it: the primitive fcc cell,
    // with edges 4 / sqrt(2) and angles of 60 degrees, must give the same 9 axes as the cubic
    // cell.
    int count;
  } rows[] = {
      {"triclinic", {5.1f, 6.2f, 7.3f}, {80.f, 95.f, 105.f}, 0},
      {"monoclinic", {5.f, 6.f, 7.f}, {90.f, 103.f, 90.f}, 1},
      {"orthorhombic", {5.f, 3.f, 4.f}, {90.f, 90.f, 90.f}, 3},
      {"tetragonal", {4.f, 4.f, 6.f}, {90.f, 90.f, 90.f}, 5},
      {"hexagonal", {3.f, 3.f, 5.f}, {90.f, 90.f, 120.f}, 7},
      {"cubic", {4.f, 4.f, 4.f}, {90.f, 90.f, 90.f}, 9},
      {"fcc primitive", {2.828427f, 2.828427f, 2.828427f}, {60.f, 60.f, 60.f}, 9},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Twofold_Axes_List t;
    // A stale count shows that the search writes the field itself, which matters most for the
    // triclinic row, where the answer is 0.
    t.Axis_Count = 99;
    Search_Twofold_Axes(MakeCell(r.l, r.a), 2.5f, t);
    EXPECT_EQ(t.Axis_Count, r.count);
    EXPECT_EQ(t.Angle_Tolerance, 2.5f);
    for (int i = 1; i <= t.Axis_Count; ++i) {
      // First non-zero index positive; lengths ascending; no two parallel.
      V3<int> d = Dir(t, i);
      int first = d(1) != 0 ? d(1) : (d(2) != 0 ? d(2) : d(3));
      EXPECT_GT(first, 0);
      if (i > 1) {
        EXPECT_LE(t.Axis_Length(i - 1), t.Axis_Length(i));
      }
      // Two parallel directions have a zero cross product, so the triple product is 0 whatever the
      // first vector is. The skew vector (17, 41, 71) is there to keep ordinary pairs from being
      // coplanar with it; [1 0 0] and [0 1 0], for instance, give 71 in magnitude.
      for (int j = 1; j < i; ++j)
        EXPECT_NE(ORVL_Vector_Geometry::Triple_Product_I(V3<int>{17, 41, 71}, d, Dir(t, j)), 0);
    }
    // Slots past the count, up to the capacity of twelve, must read as zero.
    for (int i = t.Axis_Count + 1; i <= 12; ++i) {
      EXPECT_EQ(t.Axis_Length(i), 0.f);
      EXPECT_EQ(Dir(t, i), (V3<int>{0, 0, 0}));
    }
  }
}

TEST(TwofoldAxes, CubicCellEdgesThenFaceDiagonals) {
  Twofold_Axes_List t;
  Search_Twofold_Axes(MakeCell({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f}), 3.f, t);
  ASSERT_EQ(t.Axis_Count, 9);
  // Axes of equal length may come in either order, so directions are compared as sets. Only the
  // split between the two length groups is fixed: edges of 4 first, then diagonals of 4 * sqrt(2)
  // = 5.656854.
  std::set<std::tuple<int, int, int>> edges, diags;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(t.Axis_Length(i), 4.f, 1e-5f);
    EXPECT_EQ(t.Index_Product(i), 1);
    EXPECT_EQ(Rec(t, i), Dir(t, i));
    edges.insert(Tup(Dir(t, i)));
  }
  for (int i = 4; i <= 9; ++i) {
    EXPECT_NEAR(t.Axis_Length(i), 5.656854f, 1e-5f);
    EXPECT_EQ(t.Index_Product(i), 2);
    diags.insert(Tup(Dir(t, i)));
  }
  EXPECT_EQ(edges, (std::set<std::tuple<int, int, int>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(diags, (std::set<std::tuple<int, int, int>>{{1, 1, 0}, {1, -1, 0}, {1, 0, 1}, {1, 0, -1}, {0, 1, 1},
                                                         {0, 1, -1}}));
  // Cartesian axes and the basis copies.
  EXPECT_NEAR(t.Basis_A(1), 4.f, 1e-6f);
  EXPECT_NEAR(t.Basis_A(2), 0.f, 1e-6f);
  // Compared exactly, because in the default frame c lies along the Cartesian z axis and no
  // trigonometric rounding enters.
  EXPECT_EQ(t.Basis_C, (V3<float>{0.f, 0.f, 4.f}));
  for (int i = 1; i <= 9; ++i)
    EXPECT_NEAR(t.Cartesian_Axes(1, i) * t.Cartesian_Axes(1, i) + t.Cartesian_Axes(2, i) * t.Cartesian_Axes(2, i) +
                    t.Cartesian_Axes(3, i) * t.Cartesian_Axes(3, i),
                t.Axis_Length(i) * t.Axis_Length(i), 1e-4f);
}

TEST(TwofoldAxes, OrthorhombicMonoclinicAndWideTolerance) {
  Twofold_Axes_List t;
  // The ascending length order decides the numbering: b = 3 comes first, then c = 4, then a = 5.
  Search_Twofold_Axes(MakeCell({5.f, 3.f, 4.f}, {90.f, 90.f, 90.f}), 3.f, t);
  ASSERT_EQ(t.Axis_Count, 3);
  EXPECT_EQ(Dir(t, 1), (V3<int>{0, 1, 0}));
  EXPECT_EQ(Dir(t, 2), (V3<int>{0, 0, 1}));
  EXPECT_EQ(Dir(t, 3), (V3<int>{1, 0, 0}));

  // The list still holds three axes from the call above, so this also checks that a new search
  // replaces the old result.
  Search_Twofold_Axes(MakeCell({5.f, 6.f, 7.f}, {90.f, 103.f, 90.f}), 3.f, t);
  ASSERT_EQ(t.Axis_Count, 1);
  EXPECT_EQ(Dir(t, 1), (V3<int>{0, 1, 0}));
  EXPECT_EQ(Rec(t, 1), (V3<int>{0, 1, 0}));

  // With 40 degrees of tolerance all twelve slots fill up, and the entries kept are longer than
  // the cell edges. The expected deviations are atan(1/2) = 26.57 and atan(1/sqrt(2)) = 35.26
  // degrees. The angle between [2 1 0] and [1 0 0] is an example of the first, and the length of
  // [2 1 0], 4 * sqrt(5) = 8.94, just passes the bound.
  Search_Twofold_Axes(MakeCell({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f}), 40.f, t);
  ASSERT_EQ(t.Axis_Count, 12);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_GT(t.Axis_Length(i), 8.9f);
    EXPECT_TRUE(std::fabs(t.Deviation(i) - 26.57f) < 0.01f || std::fabs(t.Deviation(i) - 35.26f) < 0.01f)
        << t.Deviation(i);
  }

  // Primitive fcc: [0 1 0] goes with the first perpendicular plane of the search order.
  Search_Twofold_Axes(MakeCell({2.828427f, 2.828427f, 2.828427f}, {60.f, 60.f, 60.f}), 3.f, t);
  // Without this flag the loop would pass silently if [0 1 0] were missing from the list.
  bool seen = false;
  for (int i = 1; i <= t.Axis_Count; ++i)
    if (Dir(t, i) == V3<int>{0, 1, 0}) {
      seen = true;
      EXPECT_EQ(Rec(t, i), (V3<int>{1, 2, 1}));
      // The value agrees with the product of direct and reciprocal indices: 0*1 + 1*2 + 0*1 = 2.
      EXPECT_EQ(t.Index_Product(i), 2);
    }
  EXPECT_TRUE(seen);
}

// ---------------------------------------------------------------------------------------------

struct ConvResult {
  Cell_Type cell;
  M3<int> m;
  std::string text;
  bool ok;
};

// The text starts as "untouched" so that a failure that writes no message can be told from one
// that does. An empty len_tol leaves the choice of length tolerance to the library.
ConvResult Conventional(const Cell_Type& c, std::optional<float> len_tol = std::nullopt, float tol = 3.f) {
  Twofold_Axes_List t;
  Search_Twofold_Axes(c, tol, t);
  ConvResult r;
  vx::rt::Text<80> text = "untouched";
  Conventional_Cell_From_Twofolds(t, r.cell, r.m, text, r.ok, len_tol);
  r.text = text.trimmed();
  return r;
}

TEST(ConventionalCell, KnownLattices) {
  const float s = 1.f / std::sqrt(2.f);
  struct {
    const char* name;
    Cell_Type cell;
    std::optional<float> len_tol;
    const char* text;
    int det;
    // Expected lengths are not averaged to the ideal symmetry: the pseudo-cubic row keeps 4, 4.05
    // and 4.1. An acute monoclinic angle comes back as its supplement, 80 as 100. In the B-centred
    // row u - v and u + v give edges 3 and 7, and sorting 3, 5, 7 puts the centring between the
    // first and third.
    V3<float> lengths, angles;
  } rows[] = {
      {"fcc primitive", MakeCell({2.828427f, 2.828427f, 2.828427f}, {60.f, 60.f, 60.f}), std::nullopt,
       "Cubic, F-centred cell", 4, {4.f, 4.f, 4.f}, {90.f, 90.f, 90.f}},
      {"bcc primitive", MakeCell({3.4641016f, 3.4641016f, 3.4641016f}, {109.47122f, 109.47122f, 109.47122f}),
       std::nullopt, "Cubic, I-centred cell", 2, {4.f, 4.f, 4.f}, {90.f, 90.f, 90.f}},
      {"cubic P", MakeCell({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f}), std::nullopt, "Cubic, Primitive cell", 1,
       {4.f, 4.f, 4.f}, {90.f, 90.f, 90.f}},
      {"pseudo-cubic", MakeCell({4.f, 4.05f, 4.1f}, {90.f, 90.f, 90.f}), std::nullopt, "Cubic, Primitive cell", 1,
       {4.f, 4.05f, 4.1f}, {90.f, 90.f, 90.f}},
      {"monoclinic beta 80", MakeCell({5.f, 6.f, 7.f}, {90.f, 80.f, 90.f}), std::nullopt,
       "Monoclinic, primitive cell", 1, {5.f, 6.f, 7.f}, {90.f, 100.f, 90.f}},
      {"monoclinic beta 103", MakeCell({5.f, 6.f, 7.f}, {90.f, 103.f, 90.f}), std::nullopt,
       "Monoclinic, primitive cell", 1, {5.f, 6.f, 7.f}, {90.f, 103.f, 90.f}},
      {"orthorhombic, centring in the plane of the 3 and 7 edges", CellOfVectors({1.5f, 3.5f, 0.f}, {-1.5f, 3.5f, 0.f}, {0.f, 0.f, 5.f}), std::nullopt,
       "Orthorhombic, B-centred cell", 2, {3.f, 5.f, 7.f}, {90.f, 90.f, 90.f}},
      {"tetragonal I", CellOfVectors({3.f, 0.f, 0.f}, {0.f, 3.f, 0.f}, {1.5f, 1.5f, 2.5f}), std::nullopt,
       "Tetragonal, I-centred cell", 2, {3.f, 3.f, 5.f}, {90.f, 90.f, 90.f}},
      {"hexagonal", MakeCell({3.f, 3.02f, 5.f}, {90.f, 90.f, 120.f}), std::nullopt, "Hexagonal, Primitive cell", 1,
       {3.f, 3.02f, 5.f}, {90.f, 90.f, 120.f}},
      {"tetragonal P from C-centred setting", CellOfVectors({4.f * s, 4.f * s, 0.f}, {-4.f * s, 4.f * s, 0.f},
                                                             {0.f, 0.f, 6.f}),
       std::nullopt, "Tetragonal, Primitive cell", 1, {4.f, 4.f, 6.f}, {90.f, 90.f, 90.f}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ConvResult c = Conventional(r.cell, r.len_tol);
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.text, r.text);
    EXPECT_EQ(ORVL_Vector_Geometry::Determinant_I3(c.m), r.det);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(c.cell.Lengths(i), r.lengths(i), 2e-3f) << i;
      EXPECT_NEAR(c.cell.Angles(i), r.angles(i), 2e-2f) << i;
    }
    // The new metric is M GD M^T.
    for (int i = 1; i <= 3; ++i) {
      // Squared length of row i of M in the input metric. In the fcc cell GD has 8 on the diagonal
      // and 4 elsewhere, so a row (1, 1, -1) gives 24 - 8 = 16 and length 4.
      float g = 0.f;
      for (int k = 1; k <= 3; ++k)
        for (int l = 1; l <= 3; ++l)
          g += static_cast<float>(c.m(i, k) * c.m(i, l)) * r.cell.GD(k, l);
      EXPECT_NEAR(std::sqrt(g), c.cell.Lengths(i), 1e-3f);
    }
  }
}

TEST(ConventionalCell, RhombohedralPrimitiveCell) {
  ConvResult c = Conventional(MakeCell({5.f, 5.f, 5.f}, {70.f, 70.f, 70.f}));
  EXPECT_TRUE(c.ok);
  // Either setting is accepted; what is fixed is the hexagonal shape and a volume three times that
  // of the rhombohedral cell.
  EXPECT_TRUE(c.text == "Rhombohedral, obverse setting cell" || c.text == "Rhombohedral, reverse setting cell")
      << c.text;
  EXPECT_EQ(ORVL_Vector_Geometry::Determinant_I3(c.m), 3);
  EXPECT_NEAR(c.cell.Angles(3), 120.f, 1e-2f);
  EXPECT_NEAR(c.cell.Lengths(1), c.cell.Lengths(2), 1e-3f);
}

TEST(ConventionalCell, Failures) {
  Cell_Type before = MakeCell({1.f, 2.f, 3.f}, {90.f, 90.f, 90.f});
  struct {
    const char* name;
    int count;
    const char* text;
  } counts[] = {{"four axes", 4, "Wrong number of two-fold axes!   4"},
                {"no axis", 0, "Wrong number of two-fold axes!   0"}};
  for (const auto& r : counts) {
    SCOPED_TRACE(r.name);
    Twofold_Axes_List t;
    // Only the count is set, so the rejection has to come from the number of axes alone. The
    // message prints it right-aligned in four columns.
    t.Axis_Count = r.count;
    Cell_Type c = before;
    M3<int> m{};
    vx::rt::Text<80> text;
    bool ok = true;
    Conventional_Cell_From_Twofolds(t, c, m, text, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(text.trimmed(), r.text);
    // The matrix went in as zeros, so the identity proves that it is written on failure too, while
    // the cell keeps its old lengths.
    EXPECT_EQ(m, M3<int>::identity());
    EXPECT_EQ(c.Lengths, before.Lengths);
  }

  // Hexagonal pair lengths differ by more than the length tolerance: no text, ok false.
  ConvResult h = Conventional(MakeCell({3.f, 3.02f, 5.f}, {90.f, 90.f, 120.f}), 0.01f);
  EXPECT_FALSE(h.ok);
  EXPECT_EQ(h.text, "untouched");
  ConvResult pc = Conventional(MakeCell({4.f, 4.05f, 4.1f}, {90.f, 90.f, 90.f}), 0.01f);
  EXPECT_FALSE(pc.ok);
  EXPECT_EQ(pc.text, "Pseudo-cubic but tolerance too small ...");
}

TEST(ConventionalCell, DegenerateInputsFailInsteadOfSucceeding) {
  // One axis on a basis of zero vectors: no perpendicular candidates at all.
  Twofold_Axes_List t;
  t.Axis_Count = 1;
  t.Cartesian_Axes(2, 1) = 1.f;
  t.Axis_Length(1) = 1.f;
  t.Direct_Indices(2, 1) = 1;
  Cell_Type c = MakeCell({1.f, 2.f, 3.f}, {90.f, 90.f, 90.f});
  M3<int> m{};
  vx::rt::Text<80> text;
  bool ok = true;
  Conventional_Cell_From_Twofolds(t, c, m, text, ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(text.blank());
  EXPECT_EQ(c.Lengths, (V3<float>{1.f, 2.f, 3.f}));

  // Three orthogonal axes whose indices are linearly dependent: determinant 0.
  Twofold_Axes_List d;
  d.Axis_Count = 3;
  // The third row is the sum of the first two. The Cartesian axes set below are still orthogonal,
  // so the fault can only be seen in the indices.
  const int idx[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  for (int i = 1; i <= 3; ++i) {
    d.Cartesian_Axes(i, i) = static_cast<float>(i);
    d.Axis_Length(i) = static_cast<float>(i);
    for (int k = 1; k <= 3; ++k) d.Direct_Indices(k, i) = idx[i - 1][k - 1];
  }
  d.Basis_A = {1.f, 0.f, 0.f};
  d.Basis_B = {0.f, 2.f, 0.f};
  d.Basis_C = {0.f, 0.f, 3.f};
  // Both outputs still carry the result of the first call and would satisfy the checks below
  // without being written again.
  ok = true;
  text = "";
  Conventional_Cell_From_Twofolds(d, c, m, text, ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(text.blank());
  EXPECT_EQ(c.Lengths, (V3<float>{1.f, 2.f, 3.f}));
}

// ---------------------------------------------------------------------------------------------

TEST(ZoneAxisBasis, Cases) {
  Cell_Type cub = MakeCell({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f});
  // The long b edge separates the spacings: 100 for (0 1 0) against 1 for (1 0 0), so a limit of
  // 10 admits only one direction.
  Cell_Type needle = MakeCell({1.f, 100.f, 1.f}, {90.f, 90.f, 90.f});
  struct {
    const char* name;
    const Cell_Type* cell;
    // The rows show two readings of the limit. In reciprocal mode it acts as a smallest spacing: 5
    // excludes everything in a cell of edge 4, and 0 excludes nothing. In direct mode it acts as a
    // greatest length: 10 admits 4 and 5.66, and 0 admits nothing.
    float limit;
    V3<int> axis;
    bool direct;
    // Both vectors satisfy the zone condition, a zero index product with the axis: for [1 1 1],
    // (-1 1 0) gives -1 + 1 = 0. The large triples (71 121 113) and (117 91 -111) are what a slot
    // holds when no vector was found for it, so a partial result keeps its first vector.
    V3<int> first, second;
    bool found;
  } rows[] = {
      {"[001] reciprocal", &cub, 1.f, {0, 0, 1}, false, {1, 0, 0}, {0, 1, 0}, true},
      {"[111] reciprocal", &cub, 1.f, {1, 1, 1}, false, {-1, 1, 0}, {0, 1, -1}, true},
      {"[00-2] reciprocal", &cub, 1.f, {0, 0, -2}, false, {1, 0, 0}, {0, 1, 0}, true},
      {"[110] direct", &cub, 10.f, {1, 1, 0}, true, {0, 0, 1}, {-1, 1, 0}, true},
      {"limit out of reach", &cub, 5.f, {0, 0, 1}, false, {71, 121, 113}, {117, 91, -111}, false},
      {"zero axis", &cub, 1.f, {0, 0, 0}, false, {71, 121, 113}, {117, 91, -111}, false},
      {"one direction only", &needle, 10.f, {0, 0, 1}, false, {0, 1, 0}, {71, 121, 113}, false},
      {"zero limit, direct", &cub, 0.f, {0, 0, 1}, true, {71, 121, 113}, {117, 91, -111}, false},
      {"zero limit, reciprocal", &cub, 0.f, {0, 0, 1}, false, {1, 0, 0}, {0, 1, 0}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Zone_Plane_Basis z;
    z.Spare = 7;
    // Starts as the opposite of the expected answer, so the call has to write it.
    bool found = !r.found;
    if (r.direct)
      Zone_Axis_Basis(r.limit, r.axis, *r.cell, z, found, 1);
    else
      Zone_Axis_Basis(r.limit, r.axis, *r.cell, z, found);
    EXPECT_EQ(found, r.found);
    EXPECT_EQ(z.Spare, 0);
    // The axis is stored as given, without removing a common factor: [0 0 -2] stays [0 0 -2].
    EXPECT_EQ(z.Zone_Axis, r.axis);
    EXPECT_EQ(z.First_Vector, r.first);
    EXPECT_EQ(z.Second_Vector, r.second);
  }
}

}  // namespace
