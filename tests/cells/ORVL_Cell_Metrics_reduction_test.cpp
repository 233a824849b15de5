/*
 * Checks changes of cell: applying a transformation matrix, going to a primitive cell, searching
 * for the matrix that links two cells, and Niggli reduction from a matrix, six parameters,
 * vectors, scalars or a cell record. It also covers naming the crystal family and the derivatives
 * of the orthonormal matrix. Results return through reference or optional pointer arguments, and
 * failures through the shared Cell_Error and Cell_Error_Message, which must be read before another
 * library call changes them. Where a matrix is found, some tests feed it back into Transform_Cell
 * or the input vectors to confirm that it reproduces the cell.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"

namespace {

using namespace ORVL_Cell_Metrics;
using vx::rt::M3;
using vx::rt::V3;
using P6 = vx::rt::FVec<float, 6>;

// Without a frame the library default applies; the tests below read it back as "C". Passing "a"
// puts x along a, which lets a test see whether a frame is kept or replaced.
Cell_Type MakeCell(V3<float> l, V3<float> a, std::optional<std::string_view> frame = std::nullopt) {
  Cell_Type c;
  Set_Cell_Metrics(l, a, c, frame);
  EXPECT_FALSE(Cell_Error);
  return c;
}

// Fills the matrix row by row: the sixth value has k = 5 and lands in row 2, column 3. At most
// nine values may be given, since a tenth would address row 4; missing ones stay 0.
M3<float> Rows(std::initializer_list<float> v) {
  M3<float> m{};
  int k = 0;
  for (float x : v) {
    m((k / 3) + 1, (k % 3) + 1) = x;
    ++k;
  }
  return m;
}

// The six wanted values are three lengths followed by three angles in degrees, with a separate
// tolerance for each kind.
void ExpectParams(const Cell_Type& c, const P6& want, float ltol, float atol) {
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(c.Lengths(i), want(i), ltol) << "length " << i;
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(c.Angles(i), want(i + 3), atol) << "angle " << i;
}

// ---------------------------------------------------------------------------------------------

TEST(TransformCell, ConventionsAndDefaults) {
  Cell_Type c;
  // Non-zero sigmas and a non-default frame go in so that the checks below can show that neither
  // is carried over, even by the identity.
  Set_Cell_Metrics({3.f, 4.f, 5.f}, {90.f, 90.f, 90.f}, c, "a", V3<float>{.1f, .1f, .1f}, V3<float>{.1f, .1f, .1f});
  Cell_Type n;
  Transform_Cell(c, M3<float>::identity(), n);
  ExpectParams(n, P6{3, 4, 5, 90, 90, 90}, 1e-5f, 1e-3f);
  EXPECT_EQ(n.Length_Sigmas, (V3<float>{0, 0, 0}));
  EXPECT_EQ(n.Frame_Code.view(), "C");

  // Rows: new a = a + b (length 5); columns: new b = a + b.
  const M3<float> m = Rows({1, 1, 0, 0, 1, 0, 0, 0, 1});
  struct {
    // The kind selects whether rows or columns hold the new axes. By rows a becomes a + b = (3, 4,
    // 0), of length 5, at acos(4/5) = 36.87 degrees to b. By columns b becomes that vector, at
    // acos(3/5) = 53.13 degrees to a. Only "IT" or "it" at the start selects columns; mixed case
    // or a lone "I" falls back to rows.
    std::optional<std::string_view> kind;
    P6 want;
  } rows[] = {
      {std::nullopt, {5, 4, 5, 90, 90, 36.869898f}},
      {"IT", {3, 5, 5, 90, 90, 53.130102f}},
      {"it", {3, 5, 5, 90, 90, 53.130102f}},
      {"ITA", {3, 5, 5, 90, 90, 53.130102f}},
      {"It", {5, 4, 5, 90, 90, 36.869898f}},
      {"iT", {5, 4, 5, 90, 90, 36.869898f}},
      {"I", {5, 4, 5, 90, 90, 36.869898f}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind ? std::string(*r.kind) : "no kind");
    Transform_Cell(c, m, n, r.kind);
    ExpectParams(n, r.want, 1e-5f, 1e-3f);
  }
}

TEST(PrimitiveCell, Letters) {
  Cell_Type cub = MakeCell({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f}, "a");
  struct {
    // Leading blanks, case and trailing characters do not matter: "  c" and "Cx" both mean C.
    const char* letter;
    P6 want;
    M3<float> t;
  } rows[] = {
      {"  c", {2.828427f, 2.828427f, 4, 90, 90, 90}, Rows({.5f, .5f, 0, -.5f, .5f, 0, 0, 0, 1})},
      {"Cx", {2.828427f, 2.828427f, 4, 90, 90, 90}, Rows({.5f, .5f, 0, -.5f, .5f, 0, 0, 0, 1})},
      {"F", {2.828427f, 2.828427f, 2.828427f, 60, 60, 60}, Rows({.5f, 0, .5f, .5f, .5f, 0, 0, .5f, .5f})},
      {"i", {4, 4, 3.464102f, 54.735610f, 54.735610f, 90}, Rows({1, 0, 0, 0, 1, 0, .5f, .5f, .5f})},
      {"A", {4, 2.828427f, 2.828427f, 90, 90, 90}, Rows({1, 0, 0, 0, .5f, .5f, 0, -.5f, .5f})},
      {"b", {2.828427f, 4, 2.828427f, 90, 90, 90}, Rows({.5f, 0, .5f, 0, 1, 0, -.5f, 0, .5f})},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.letter);
    Cell_Type p;
    M3<float> t{};
    Get_Primitive_Cell(r.letter, cub, p, t);
    EXPECT_EQ(t, r.t);
    ExpectParams(p, r.want, 1e-5f, 1e-3f);
    EXPECT_EQ(p.Frame_Code.view(), "C");
  }
  // Rhombohedral: the primitive cell of the obverse hexagonal setting a = 3, c = 12.
  Cell_Type hex = MakeCell({3.f, 3.f, 12.f}, {90.f, 90.f, 120.f});
  Cell_Type rh;
  M3<float> t{};
  Get_Primitive_Cell("R", hex, rh, t);
  EXPECT_EQ(t(1, 1), 2.0f / 3.0f);
  EXPECT_EQ(t(3, 2), -2.0f / 3.0f);
  // a_r^2 = a^2/3 + c^2/9 for the obverse setting; all three equal.
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(rh.Lengths(i), std::sqrt(3.f + 16.f), 1e-4f);
  EXPECT_NEAR(rh.Angles(1), rh.Angles(2), 1e-3f);
  // With no centring to remove the cell is copied as it is, so it keeps frame "a", unlike the
  // transformed cells above, which come back in frame "C".
  for (const char* letter : {"P", "x", ""}) {
    SCOPED_TRACE(letter);
    Cell_Type src = MakeCell({4.f, 5.f, 6.f}, {90.f, 100.f, 90.f}, "a");
    Cell_Type p;
    Get_Primitive_Cell(letter, src, p, t);
    EXPECT_EQ(t, M3<float>::identity());
    EXPECT_EQ(p.Frame_Code.view(), "a");
    EXPECT_EQ(p.Cr_Orth_cel, src.Cr_Orth_cel);
  }
}

TEST(FindCellTransformation, FirstMatchInLoopOrder) {
  Cell_Type c = MakeCell({3.f, 4.f, 5.f}, {90.f, 90.f, 90.f});
  M3<float> t{};
  bool found = false;
  Find_Cell_Transformation(c, P6{3, 4, 5, 90, 90, 90}, t, found);
  EXPECT_TRUE(found);
  // Candidates start from negative coefficients, so this matrix, which turns the cell by 180
  // degrees about c, is met before the identity. Both have determinant +1 and describe the target
  // equally well.
  EXPECT_EQ(t, Rows({-1, 0, 0, 0, -1, 0, 0, 0, 1}));
  // A zero tolerance rejects even an exact match, which forces the search to run through all its
  // candidates.
  Find_Cell_Transformation(c, P6{3, 4, 5, 90, 90, 90}, t, found, 0.f);
  EXPECT_FALSE(found);
  // The last determinant +1 candidate of the loop order (P(3,3) fastest) is left in the argument.
  EXPECT_EQ(t, Rows({2, 2, 1, 2, 1, 2, 1, 2, -1}));
  // A target reached only through a real change of basis: new b = a + b.
  Find_Cell_Transformation(c, P6{3, 5, 5, 90, 90, 53.130102f}, t, found);
  EXPECT_TRUE(found);
  Cell_Type n;
  Transform_Cell(c, t, n);
  // The tolerances are loose because the search accepts the first candidate that lies near the
  // target, not the closest one.
  ExpectParams(n, P6{3, 5, 5, 90, 90, 53.130102f}, 0.1f, 0.3f);
}

// ---------------------------------------------------------------------------------------------

TEST(Niggli, WorkedExample) {
  Niggli_Matrix n{};
  // The first row holds the squared lengths, the second the products b.c, a.c and a.b. Here a = 5,
  // b = 4 and a.b = 16, so gamma is acos(16/20) = 36.87 degrees. Taking -a + b as the new first
  // edge gives 25 + 16 - 32 = 9, the 3-4-5 cell expected below.
  n(1, 1) = 25.f;
  n(1, 2) = 16.f;
  n(1, 3) = 25.f;
  n(2, 3) = 16.f;
  Niggli_Point p{};
  Cell_Type red;
  M3<float> t{};
  bool found = false;
  Niggli_Cell_NiggliMat(n, &p, &red, &t, &found);
  EXPECT_FALSE(Cell_Error);
  EXPECT_EQ(n(1, 1), 9.f);
  EXPECT_EQ(n(1, 2), 16.f);
  EXPECT_EQ(n(1, 3), 25.f);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(n(2, j), 0.f);
    // Negative zero compares equal to zero, so the sign of these products has to be tested
    // separately.
    EXPECT_TRUE(std::signbit(n(2, j))) << j;
  }
  // The first two coordinates are the squared lengths divided by the largest: 9/25 = 0.36 and
  // 16/25 = 0.64.
  EXPECT_EQ(p, (Niggli_Point{0.36f, 0.64f, -0.f, -0.f, -0.f}));
  ExpectParams(red, P6{3, 4, 5, 90, 90, 90}, 1e-6f, 1e-4f);
  EXPECT_EQ(t, Rows({-1, 1, 0, 0, -1, 0, 0, 0, 1}));
  EXPECT_TRUE(found);

  // A transformation without a reduced cell is left alone.
  Niggli_Matrix n2{};
  n2(1, 1) = 25.f;
  n2(1, 2) = 16.f;
  n2(1, 3) = 25.f;
  n2(2, 3) = 16.f;
  M3<float> untouched = Rows({7, 7, 7, 7, 7, 7, 7, 7, 7});
  Niggli_Cell_NiggliMat(n2, nullptr, nullptr, &untouched);
  EXPECT_EQ(untouched, Rows({7, 7, 7, 7, 7, 7, 7, 7, 7}));
}

// Reduced cells from cctbx (uctbx.unit_cell(params).niggli_cell()), the Krivy-Gruber algorithm
// of International Tables A, section 9.2.
TEST(Niggli, ReducedCellsOfKnownLattices) {
  struct {
    const char* name;
    // In the sheared row b - a is shorter than b: 9 + 16 - 2*3*4*0.6 = 10.6, so its length is
    // 3.2558. Its product with a is 7.2 - 9 = -1.8, which gives the angle of 100.62 degrees.
    P6 in, want;
  } rows[] = {
      {"orthorhombic, axes out of order", {3, 5, 4, 90, 90, 90}, {3, 4, 5, 90, 90, 90}},
      {"monoclinic, long c", {4.0f, 6.0f, 7.211102551f, 90, 110.6f, 90}, {4, 6, 6.906712f, 90, 102.227791f, 90}},
      {"rhombohedral 60", {5, 5, 5, 60, 60, 60}, {5, 5, 5, 60, 60, 60}},
      {"sheared orthorhombic", {3, 4, 5, 90, 90, 53.130102354f}, {3, 3.255764f, 5, 90, 90, 100.619655f}},
      {"triclinic 1", {6, 7, 11, 100, 80, 60}, {6, 6.557439f, 10.692830f, 74.982618f, 86.837673f, 67.589089f}},
      {"triclinic 2", {2.8f, 4.1f, 9.3f, 120, 70, 110}, {2.8f, 4.098441f, 7.940427f, 87.906544f, 82.608708f, 70.059972f}},
      {"bcc, skewed primitive cell",
       {3.464102f, 4.f, 3.464102f, 54.735610f, 70.528779f, 54.735610f},
       {3.464102f, 3.464102f, 3.464102f, 109.471221f, 109.471221f, 109.471221f}},
      {"fcc, skewed primitive cell",
       {2.828427f, 4.898979f, 2.828427f, 54.735610f, 60.f, 30.f},
       {2.828427f, 2.828427f, 2.828427f, 60.f, 60.f, 60.f}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A copy is needed because the call overwrites its parameters with the reduced ones, even when
    // a cell record is also supplied, while the input values are used again further down.
    P6 par = r.in;
    Cell_Type red;
    M3<float> t{};
    bool found = false;
    Niggli_Cell_From_Params(par, nullptr, &red, &t, &found);
    ASSERT_FALSE(Cell_Error) << Cell_Error_Message.trimmed();
    ExpectParams(red, r.want, 2e-3f, 2e-2f);
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(par(i), i <= 3 ? red.Lengths(i) : red.Angles(i - 3), 1e-3f) << i;
    // The reduced cell is valid even when no matrix is found, since the matrix comes from a search
    // over a limited range of coefficients. It is therefore checked only when reported.
    if (found) {
      Cell_Type in = MakeCell({r.in(1), r.in(2), r.in(3)}, {r.in(4), r.in(5), r.in(6)});
      Cell_Type n;
      Transform_Cell(in, t, n);
      ExpectParams(n, r.want, 0.3f, 0.3f);
    }
  }
}

TEST(Niggli, EntryPoints) {
  // Vectors of a body-centred cubic lattice (a = 4) given by a skewed primitive basis.
  const V3<float> u{-2.f, 2.f, 2.f}, v{0.f, 0.f, 4.f}, w{2.f, 2.f, 2.f};
  Cell_Type red;
  M3<float> t{};
  bool found = false;
  Niggli_Cell_From_Vectors(u, v, w, nullptr, &red, &t, &found);
  ASSERT_FALSE(Cell_Error);
  ExpectParams(red, P6{3.464102f, 3.464102f, 3.464102f, 109.471221f, 109.471221f, 109.471221f}, 1e-4f, 1e-2f);
  ASSERT_TRUE(found);
  // The transformation expresses the reduced basis on u, v, w.
  for (int i = 1; i <= 3; ++i) {
    // Row i of the matrix holds the coefficients of reduced edge i, so its length can be checked
    // directly on the Cartesian vectors.
    V3<float> r = u * t(i, 1) + v * t(i, 2) + w * t(i, 3);
    EXPECT_NEAR(std::sqrt(r(1) * r(1) + r(2) * r(2) + r(3) * r(3)), 3.464102f, 1e-4f);
  }

  // Coplanar vectors.
  Cell_Type keep = red;
  Reset_Cell_Error();
  Niggli_Cell_From_Vectors(u, v, u + v, nullptr, &red);
  EXPECT_TRUE(Cell_Error);
  EXPECT_EQ(Cell_Error_Message.trimmed(), " The three input vectors are nor linearly independent!");
  EXPECT_EQ(red.Lengths, keep.Lengths);

  // Scalars: angle test, then in place or into the record.
  float a = 3, b = 4, c = 5, al = 60, be = 60, ga = 120;
  Niggli_Cell_From_Scalars(a, b, c, al, be, ga);
  EXPECT_TRUE(Cell_Error);
  EXPECT_EQ(Cell_Error_Message.trimmed(), " The provided angles cannot set a unit cell!");
  EXPECT_EQ(ga, 120.f);
  // The error flag is still set from the call above and is not reset here, so the next check also
  // shows that a successful reduction clears it.
  a = 3, b = 5, c = 4, al = 90, be = 90, ga = 90;
  Niggli_Cell_From_Scalars(a, b, c, al, be, ga, nullptr, &red);
  EXPECT_FALSE(Cell_Error);
  // With a record supplied the scalars stay as they were; the call after it, without one, writes
  // the reduced values into them.
  EXPECT_EQ(b, 5.f);
  EXPECT_NEAR(red.Lengths(2), 4.f, 1e-5f);
  Niggli_Cell_From_Scalars(a, b, c, al, be, ga);
  EXPECT_NEAR(b, 4.f, 1e-5f);
  EXPECT_NEAR(c, 5.f, 1e-5f);

  // A degenerate lattice is reported and leaves the parameters alone.
  P6 flat{0.f, 4.f, 5.f, 90.f, 90.f, 90.f};
  Niggli_Cell_From_Params(flat, nullptr, &red, &t);
  EXPECT_TRUE(Cell_Error);
  EXPECT_EQ(flat, (P6{0.f, 4.f, 5.f, 90.f, 90.f, 90.f}));

  // Cell record: in place or into the record.
  Cell_Type cell = MakeCell({3.f, 5.f, 4.f}, {90.f, 90.f, 90.f});
  Niggli_Cell_From_Cell(cell, nullptr, &red);
  // Follows the scalar version, not the parameter array: the input cell changes only when no
  // output record is given.
  EXPECT_EQ(cell.Lengths(2), 5.f);
  EXPECT_NEAR(red.Lengths(2), 4.f, 1e-5f);
  Niggli_Cell_From_Cell(cell);
  EXPECT_NEAR(cell.Lengths(2), 4.f, 1e-5f);

  // Primitive cubic: first matching candidate, not the identity.
  cell = MakeCell({4.f, 4.f, 4.f}, {90.f, 90.f, 90.f});
  Niggli_Cell_From_Cell(cell, nullptr, &red, &t, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(t, Rows({-1, 0, 0, 0, -1, 0, 0, 0, 1}));

  // A basis that needs coefficients beyond 2: the identity, flagged as not found, no error.
  Niggli_Cell_From_Vectors({3.f, 0.f, 0.f}, {0.f, 4.f, 0.f}, {15.f, 20.f, 5.f}, nullptr, &red, &t, &found);
  EXPECT_FALSE(Cell_Error);
  ExpectParams(red, P6{3, 4, 5, 90, 90, 90}, 1e-3f, 1e-2f);
  EXPECT_FALSE(found);
  EXPECT_EQ(t, M3<float>::identity());
}

// ---------------------------------------------------------------------------------------------

TEST(CrystalFamily, Table) {
  struct {
    V3<float> l, a;
    // Null names mark cells that must be rejected. The order of edges matters: 4, 4, 5 is
    // tetragonal, 3, 4, 4 counts as orthorhombic, and 4, 5, 4 is an error. Lengths 5 and 5.00005
    // count as equal but 5 and 5.0002 do not. Three equal edges with 60 degree angles show that
    // family and system can differ, hexagonal against trigonal.
    const char *family, *symbol, *system;
  } rows[] = {
      {{4, 4, 4}, {90, 90, 90}, "Cubic", "c", "Cubic"},
      {{3, 3, 5}, {90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
      {{4, 4, 4}, {60, 60, 60}, "Hexagonal", "h", "Trigonal"},
      {{3, 4, 5}, {90, 100, 90}, "Monoclinic", "m", "Monoclinic"},
      {{3, 4, 5}, {100, 100, 90}, "Monoclinic", "m", "Monoclinic"},
      {{3, 3, 5}, {100, 100, 120}, "Hexagonal", "h", "Hexagonal"},
      {{3, 4, 5}, {120, 120, 90}, "Monoclinic", "m", "Monoclinic"},
      {{3, 4, 5}, {80, 95, 105}, "Triclinic", "a", "Triclinic"},
      {{3, 4, 5}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{3, 4, 4}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{4, 4, 5}, {90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{5.f, 5.00005f, 6.f}, {90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{5.f, 5.0002f, 6.f}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{3, 4, 5}, {100, 90, 100}, nullptr, nullptr, nullptr},
      {{3, 4, 5}, {90, 90, 120}, nullptr, nullptr, nullptr},
      {{4, 5, 4}, {90, 90, 90}, nullptr, nullptr, nullptr},
      {{3, 4, 5}, {70, 70, 70}, nullptr, nullptr, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.l(1) << " " << r.l(2) << " " << r.l(3) << " / " << r.a(1) << " "
                                      << r.a(2) << " " << r.a(3));
    // MakeCell expects no error for the rejected rows too: they are valid cells, so an error seen
    // below comes from the classification.
    Cell_Type c = MakeCell(r.l, r.a);
    // Filled beforehand, so that blank strings after a failure prove they were cleared.
    vx::rt::Text<20> f = "x", s = "x", y = "x";
    Get_Crystal_Family(c, f, s, y);
    if (r.family) {
      EXPECT_FALSE(Cell_Error);
      EXPECT_EQ(f.trimmed(), r.family);
      EXPECT_EQ(s.trimmed(), r.symbol);
      EXPECT_EQ(y.trimmed(), r.system);
    } else {
      EXPECT_TRUE(Cell_Error);
      EXPECT_EQ(Cell_Error_Message.trimmed(), " Error obtaining Crystal Familiy");
      EXPECT_TRUE(f.blank() && s.blank() && y.blank());
    }
  }
}

TEST(OrthonormalDerivatives, AgainstFiniteDifferences) {
  // An oblique cell with unequal edges keeps the matrix entries general, so a mistake in one term
  // is not hidden by a zero cosine.
  const V3<float> l{5.1f, 6.2f, 7.3f}, an{80.f, 95.f, 105.f};
  for (const char* frame : {"A", "C"}) {
    SCOPED_TRACE(frame);
    Cell_Type c = MakeCell(l, an);
    vx::rt::Arr3<float> d;
    Orthonormal_Matrix_Derivatives(c, d, std::string_view(frame));
    for (int k = 1; k <= 6; ++k) {
      V3<float> lp = l, lm = l, ap = an, am = an;
      // Steps are 0.01 in length and 0.1 degree in angle, a compromise between the error of the
      // difference formula and the loss of digits when two close floats are subtracted.
      const float h = k <= 3 ? 1e-2f : 1e-1f;
      if (k <= 3) {
        lp(k) += h;
        lm(k) -= h;
      } else {
        ap(k - 3) += h;
        am(k - 3) -= h;
      }
      M3<float> mp{}, mm{};
      Crystal_Orthonormal_Matrix(lp, ap, mp, std::string_view(frame));
      Crystal_Orthonormal_Matrix(lm, am, mm, std::string_view(frame));
      // The third subscript runs over three lengths and then three angles. Angles are varied in
      // degrees but the derivatives are per radian, so the quotient is multiplied by 180 / pi for
      // k above 3.
      const float scale = k <= 3 ? 1.f : static_cast<float>(180.0 / M_PI);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          EXPECT_NEAR(d(i, j, k), (mp(i, j) - mm(i, j)) / (2.f * h) * scale, 2e-3f)
              << "d(" << i << "," << j << "," << k << ")";
    }
  }
  // Right angles, x along a: the listed non-zero derivatives.
  Cell_Type o = MakeCell({3.f, 4.f, 5.f}, {90.f, 90.f, 90.f});
  vx::rt::Arr3<float> d;
  Orthonormal_Matrix_Derivatives(o, d, "a");
  // Columns are the cell edges and rows the Cartesian components. With x along a, the x component
  // of c is c cos(beta), whose derivative at 90 degrees is -c = -5.
  EXPECT_NEAR(d(2, 3, 4), -5.f, 1e-5f);
  EXPECT_NEAR(d(1, 3, 5), -5.f, 1e-5f);
  EXPECT_NEAR(d(1, 2, 6), -4.f, 1e-5f);
  // The default frame puts z along c instead, so the z component of b is b cos(alpha) and its
  // derivative is -4.
  Orthonormal_Matrix_Derivatives(o, d);
  EXPECT_NEAR(d(3, 2, 4), -4.f, 1e-5f);
  EXPECT_NEAR(d(3, 1, 5), -3.f, 1e-5f);
  EXPECT_NEAR(d(2, 1, 6), -3.f, 1e-5f);
  // Three rows, three columns and six parameters make 54 elements.
  EXPECT_EQ(d.size(), 54u);
}

}  // namespace
