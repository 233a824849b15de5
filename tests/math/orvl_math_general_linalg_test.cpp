/*
 * Checks the linear algebra routines of orvl_math_general with GoogleTest, on small matrices that
 * can be worked out by hand and on seeded pseudo-random ones through identities such as A *
 * inverse = I, A * v = value * v and U * W * V^T = A. Several routines work in place, so the tests
 * hand them a copy and keep the original for the comparison. Output arguments are often preset to
 * a wrong value, so that a call which writes nothing fails the test. The eigenvalue, SVD and
 * dependence routines report failures through the shared Err_MathGen and Err_MathGen_Mess, which
 * later calls overwrite, so both are read right after the call they belong to.
 */
#include "math/orvl_math_general_linalg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace G = orvl_math_general;
using vx::rt::Mat;
using vx::rt::Vec;
using cf = std::complex<float>;

namespace {

// Matrix from rows, as the cases are easiest to read that way.
template <typename T>
Mat<T> rows(std::initializer_list<std::initializer_list<T>> r) {
  int m = static_cast<int>(r.size());
  // The width comes from the first row alone, so the outer list must not be empty and no row may
  // be longer than the first. A shorter row would leave its last elements unassigned.
  int n = static_cast<int>(r.begin()->size());
  Mat<T> a(m, n);
  // Counters start at 1 because Mat is indexed from 1 in both directions.
  int i = 1;
  for (auto& row : r) {
    int j = 1;
    for (T v : row) a(i, j++) = v;
    ++i;
  }
  return a;
}

// Plain triple loop over the full extents. The inner index runs to a.cols(), so b must have at
// least that many rows; nothing checks this.
template <typename T>
Mat<T> matmul(const Mat<T>& a, const Mat<T>& b) {
  Mat<T> c(a.rows(), b.cols());
  for (int j = 1; j <= b.cols(); ++j)
    for (int i = 1; i <= a.rows(); ++i) {
      T s = T(0);
      for (int k = 1; k <= a.cols(); ++k) s += a(i, k) * b(k, j);
      c(i, j) = s;
    }
  return c;
}

// Deterministic pseudo-random entries in [-1, 1).
struct Lcg {
  unsigned s;
  double next() {
    // Unsigned arithmetic wraps on overflow by definition, which supplies the modulus of the
    // generator. A signed state would make the overflow undefined.
    s = s * 1103515245u + 12345u;
    // Bits 8 to 23 give an integer from 0 to 65535: 0 maps to -1, 32768 to 0 and 65535 to about
    // 0.99997, so 1 is not reached. Sixteen bits also fit a float exactly.
    return static_cast<double>((s >> 8) & 0xFFFFu) / 32768.0 - 1.0;
  }
};

Mat<float> random_mat(int m, int n, unsigned seed) {
  Lcg g{seed};
  Mat<float> a(m, n);
  // The fill order, column by column, is part of what a seed means. Swapping the loops would give
  // every non-trivial test matrix other entries.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) a(i, j) = static_cast<float>(g.next());
  return a;
}

Mat<float> random_symm(int n, unsigned seed) {
  Mat<float> a = random_mat(n, n, seed);
  // Mirrors the lower triangle into the upper one. The loop reads elements below the diagonal and
  // writes those above it, so no value is read after being changed.
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i < j; ++i) a(i, j) = a(j, i);
  return a;
}

// Returns a copy without the trailing blanks of the fixed-length message, so it can be compared
// with a plain literal. The leading blank of the messages stays and belongs to the expected text.
std::string mess() { return std::string(G::Err_MathGen_Mess.trimmed()); }

}  // namespace

// ---------------------------------------------------------------- LU, inversion, determinants

TEST(LinalgLU, InverseTimesMatrixIsIdentity) {
  struct Case { const char* name; Mat<float> a; };
  std::vector<Case> cases = {
      {"needs row exchanges", rows<float>({{0, 2, 1}, {1, 1, 0}, {3, 0, 1}})},
      {"swap", rows<float>({{0, 1}, {1, 0}})},
      {"random 5", random_mat(5, 5, 7u)},
      {"random 8", random_mat(8, 8, 99u)},
      {"badly scaled rows", rows<float>({{1e4f, 2e4f, 0}, {1e-3f, 0, 3e-3f}, {1, 1, 1}})},
  };
  for (auto& c : cases) {
    int n = c.a.rows();
    Mat<float> b;
    // Preset to true, so the routine has to clear it itself for a regular matrix.
    bool singular = true;
    Vec<int> perm;
    G::invert_matrix(c.a, b, singular, perm);
    ASSERT_FALSE(singular) << c.name;
    ASSERT_EQ(perm.size(), n);
    Mat<float> p = matmul(c.a, b);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        EXPECT_NEAR(p(i, j), i == j ? 1.0f : 0.0f, 2e-4f) << c.name << " (" << i << "," << j << ")";

    // The same matrix through the Gauss-Jordan routine.
    Mat<float> g = c.a;
    G::matinv(g, n);
    // The tolerance grows with the element, since inverses can be large. The badly scaled case has
    // determinant 10 and b(1,2) = -20000 / 10 = -2000, where a difference of about 4 is accepted;
    // near zero the limit is 2e-3.
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) EXPECT_NEAR(g(i, j), b(i, j), 2e-3f * (1.0f + std::fabs(b(i, j)))) << c.name;
  }
}

TEST(LinalgLU, DecompositionSolvesAndSkipsLeadingZeros) {
  Mat<float> a = rows<float>({{2, 1, 1, 0}, {4, 3, 3, 1}, {8, 7, 9, 5}, {6, 7, 9, 8}});
  // The decomposition overwrites its argument with the factors, while a is still needed below to
  // form the right-hand sides.
  Mat<float> lu = a;
  float d = 0;
  bool singular = true;
  Vec<int> indx;
  G::lu_decomp(lu, d, singular, indx);
  ASSERT_FALSE(singular);
  ASSERT_EQ(indx.size(), 4);
  // Right-hand sides with leading zeros, a zero one and a full one.
  for (auto x : {std::vector<float>{0, 0, 1, 2}, std::vector<float>{0, 0, 0, 0}, std::vector<float>{1, -1, 2, 3},
                 std::vector<float>{0, 0, 0, 5}}) {
    // The lists hold the solutions x, and b is formed as a * x. For x = (0,0,0,5) this gives b =
    // (0,5,25,40). lu_backsub replaces b by the solution in the original order of unknowns, so the
    // caller does not apply indx itself.
    Vec<float> b(4);
    for (int i = 1; i <= 4; ++i) {
      float s = 0;
      for (int k = 1; k <= 4; ++k) s += a(i, k) * x[static_cast<size_t>(k - 1)];
      b(i) = s;
    }
    G::lu_backsub(lu, indx, b);
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(b(i), x[static_cast<size_t>(i - 1)], 1e-4f) << i;
  }
}

TEST(LinalgLU, Determinants) {
  // A tol of 0 asks for exact equality, used where the routine must return a set value and not a
  // rounded one. The order n may be smaller than the array: the case with n = 2 in a 3x3 array
  // uses 1*4 - 2*3 = -2 and ignores the nines.
  struct Case { const char* name; Mat<float> a; int n; float det; float tol; };
  std::vector<Case> cases = {
      {"n = 0", rows<float>({{5}}), 0, 1.0f, 0.0f},
      {"1x1", rows<float>({{5}}), 1, 5.0f, 1e-5f},
      {"1x1 negative", rows<float>({{-0.25f}}), 1, -0.25f, 1e-6f},
      {"1x1 negligible", rows<float>({{1e-7f}}), 1, 0.0f, 0.0f},
      {"swap", rows<float>({{0, 1}, {1, 0}}), 2, -1.0f, 1e-6f},
      {"integer 3x3", rows<float>({{2, -3, 1}, {2, 0, -1}, {1, 4, 5}}), 3, 49.0f, 1e-4f},
      {"leading block of a larger array", rows<float>({{1, 2, 9}, {3, 4, 9}, {9, 9, 9}}), 2, -2.0f, 1e-5f},
      {"row of zeros", rows<float>({{1, 2}, {0, 0}}), 2, 0.0f, 0.0f},
      {"all elements about 1e-8", rows<float>({{2e-8f, 1e-8f}, {1e-8f, 3e-8f}}), 2, 0.0f, 0.0f},
      {"dependent rows", rows<float>({{1, 2}, {2, 4}}), 2, 0.0f, 0.0f},
  };
  for (auto& c : cases) {
    // The determinant is computed by value from the caller's point of view: whatever elimination
    // does, the argument must come back unchanged.
    Mat<float> keep = c.a;
    float det = -99.0f;
    G::determinant(c.a, c.n, det);
    if (c.tol == 0.0f)
      EXPECT_EQ(det, c.det) << c.name;
    else
      EXPECT_NEAR(det, c.det, c.tol) << c.name;
    EXPECT_TRUE(keep == c.a) << c.name << ": argument changed";
  }
}

// For complex input the result is real, |det|^2 and not det. diag(2i, 1+i) has determinant -2+2i,
// so 8 is expected; the real matrix of determinant -2 gives 4, which also shows that the sign is
// lost.
TEST(LinalgLU, ComplexDeterminantIsSquaredModulus) {
  struct Case { const char* name; Mat<cf> a; int n; float det; };
  cf i1(0, 1), one_i(1, 1);
  std::vector<Case> cases = {
      {"n = 0", Mat<cf>(1, 1), 0, 1.0f},
      {"(i)", rows<cf>({{i1}}), 1, 1.0f},
      {"real 2x2 of determinant -2", rows<cf>({{cf(1), cf(2)}, {cf(3), cf(4)}}), 2, 4.0f},
      {"all 1+i", rows<cf>({{one_i, one_i}, {one_i, one_i}}), 2, 0.0f},
      {"diag(2i, 1+i)", rows<cf>({{cf(0, 2), cf(0)}, {cf(0), one_i}}), 2, 8.0f},
  };
  for (auto& c : cases) {
    float det = -1;
    G::determinant(c.a, c.n, det);
    EXPECT_NEAR(det, c.det, 1e-4f) << c.name;
  }
}

TEST(LinalgLU, SingularInputs) {
  // A row of zeros: immediate return, a unchanged, b a copy of it, record 1..n.
  {
    Mat<float> a = rows<float>({{1, 2, 3}, {0, 0, 0}, {4, 5, 7}});
    Mat<float> lu = a;
    float d = 0;
    bool singular = false;
    // Filled with -1, so that the expected record 1, 2, 3 can only come from the call, even though
    // it returns early.
    Vec<int> indx(3, -1);
    G::lu_decomp(lu, d, singular, indx);
    EXPECT_TRUE(singular);
    // No rows were exchanged, so the sign factor is +1.
    EXPECT_EQ(d, 1.0f);
    EXPECT_TRUE(lu == a);
    EXPECT_TRUE((indx == Vec<int>{1, 2, 3}));
    Mat<float> b;
    Vec<int> perm;
    G::invert_matrix(a, b, singular, perm);
    EXPECT_TRUE(singular);
    EXPECT_TRUE(b == a);
    EXPECT_TRUE((perm == Vec<int>{1, 2, 3}));
  }
  // Seven pivots of 1e-6 pass one by one; their product does not.
  {
    Mat<float> a(7, 7, 0.0f);
    // Six such pivots multiply to 1e-36, still a normal float; seven give 1e-42, below the
    // smallest normal value of about 1.2e-38.
    for (int i = 1; i <= 7; ++i) a(i, i) = 1e-6f;
    Mat<float> b;
    bool singular = false;
    G::invert_matrix(a, b, singular);
    EXPECT_TRUE(singular);
    EXPECT_TRUE(b == a);  // the factors of a diagonal matrix are the matrix
    Mat<float> lu = a;
    float d = 0;
    // singular is still true from invert_matrix, so lu_decomp has to clear it. The two routines
    // differ here: the decomposition judges pivots one by one, and the inversion adds a test of
    // their product.
    G::lu_decomp(lu, d, singular);
    EXPECT_FALSE(singular);
  }
  // Small but well conditioned: refused by the LU path, inverted by Gauss-Jordan.
  {
    Mat<float> a = rows<float>({{2e-8f, 1e-8f}, {1e-8f, 3e-8f}});
    Mat<float> b;
    bool singular = false;
    G::invert_matrix(a, b, singular);
    EXPECT_TRUE(singular);
    // The determinant is 5e-16, yet the inverse is the ordinary matrix ((6e7, -2e7), (-2e7, 4e7)).
    // Callers with uniformly tiny elements therefore get different answers from the two inversion
    // routines.
    Mat<float> g = a;
    G::matinv(g, 2);
    Mat<float> p = matmul(a, g);
    EXPECT_NEAR(p(1, 1), 1.0f, 1e-5f);
    EXPECT_NEAR(p(1, 2), 0.0f, 1e-5f);
    EXPECT_NEAR(p(2, 2), 1.0f, 1e-5f);
  }
  // A negligible pivot during elimination is replaced by +1e-7 and the decomposition finishes.
  {
    Mat<float> a = rows<float>({{1, 2}, {2, 4}});
    float d = 0;
    bool singular = false;
    G::lu_decomp(a, d, singular);
    EXPECT_TRUE(singular);
    // Elimination leaves 4 - 2*2 = 0 in the last place. The substitute avoids a zero on the
    // diagonal, so the factors look usable and singular is what tells the caller otherwise.
    EXPECT_EQ(a(2, 2), 1e-7f);
  }
}

TEST(LinalgLU, PivotTiesAndReplacedPivots) {
  // Equal scaled candidates: the first row keeps the pivot, no exchange recorded.
  {
    Mat<float> a = rows<float>({{1, 1}, {1, -1}});
    float d = 0;
    bool singular = true;
    Vec<int> indx;
    G::lu_decomp(a, d, singular, indx);
    EXPECT_FALSE(singular);
    EXPECT_EQ(d, 1.0f);
    EXPECT_TRUE((indx == Vec<int>{1, 2}));
    // The factors share one array: the multiplier 1 sits below the diagonal and -1 - 1*1 = -2 is
    // the second pivot. Had the tie gone to the second row, the result would be ((1,-1),(1,2))
    // with d = -1.
    EXPECT_TRUE(a == rows<float>({{1, 1}, {1, -2}}));
  }
  // A negligible negative pivot is replaced by a positive one.
  {
    Mat<float> a = rows<float>({{1, 1}, {1, 1.0f - 5.9604645e-8f}});
    // Guards the test itself: the constant is 2^-24, and 1 - 2^-24 is the float just below 1. If
    // it rounded to 1, the pivot would be zero and the negative case would not be exercised.
    ASSERT_LT(a(2, 2), 1.0f);
    float d = 0;
    bool singular = false;
    G::lu_decomp(a, d, singular);
    EXPECT_TRUE(singular);
    // The computed pivot is 1 - 2^-24 - 1 = -6e-8. Its sign is not carried over to the substitute.
    EXPECT_EQ(a(2, 2), 1e-7f);
  }
}

TEST(LinalgLU, PermutationRecordAndInPlaceInverse) {
  Mat<float> a = rows<float>({{0, 1}, {1, 0}});
  Vec<int> perm;
  bool singular = true;
  // The same object is source and result, so the routine must not write b before it has finished
  // reading a.
  G::invert_matrix(a, a, singular, perm);
  EXPECT_FALSE(singular);
  // The record lists successive exchanges, not a permutation: step 1 swaps row 1 with row 2, step
  // 2 leaves row 2 in place. Read as a permutation vector it would have been 2, 1.
  EXPECT_TRUE((perm == Vec<int>{2, 2}));
  EXPECT_TRUE(a == rows<float>({{0, 1}, {1, 0}}));

  Mat<float> c = rows<float>({{4, 7}, {2, 6}});
  G::invert_matrix(c, c, singular);
  EXPECT_FALSE(singular);
  // The determinant is 4*6 - 7*2 = 10, so the inverse is ((6, -7), (-2, 4)) / 10.
  EXPECT_NEAR(c(1, 1), 0.6f, 1e-6f);
  EXPECT_NEAR(c(1, 2), -0.7f, 1e-6f);
  EXPECT_NEAR(c(2, 1), -0.2f, 1e-6f);
  EXPECT_NEAR(c(2, 2), 0.4f, 1e-6f);

  // Order zero counts as regular, with the sign factor of an empty product, 1.
  Mat<float> z(0, 0);
  Mat<float> bz;
  singular = true;
  G::invert_matrix(z, bz, singular);
  EXPECT_FALSE(singular);
  float d = 0;
  G::lu_decomp(z, d, singular);
  EXPECT_FALSE(singular);
  EXPECT_EQ(d, 1.0f);
}

TEST(LinalgLU, GaussJordanPivotsOffDiagonalAndOnTies) {
  struct Case { const char* name; Mat<float> a; };
  std::vector<Case> cases = {
      {"largest element off the diagonal", rows<float>({{1, 9, 0}, {2, 1, 8}, {7, 0, 1}})},
      {"ties of magnitude", rows<float>({{1, -1, 1}, {1, 1, -1}, {-1, 1, 1}})},
      {"leading block only", rows<float>({{3, 1, 100}, {1, 2, 100}, {100, 100, 100}})},
  };
  for (auto& c : cases) {
    // The value 100 in the corner marks the case in which only the leading 2x2 block is inverted.
    // A new case must not have 100 at (3,3) unless it is meant that way.
    int n = c.a.rows() == 3 && c.a(3, 3) == 100.0f ? 2 : 3;
    Mat<float> inv = c.a;
    G::matinv(inv, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        float s = 0;
        // Summed by hand up to n, because matmul would include the third column and row, which are
        // not part of the inverse.
        for (int k = 1; k <= n; ++k) s += c.a(i, k) * inv(k, j);
        EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-5f) << c.name;
      }
    if (n == 2) {
      for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(inv(3, k), 100.0f) << "outside the block";
        EXPECT_EQ(inv(k, 3), 100.0f) << "outside the block";
      }
    }
  }
}

TEST(LinalgLU, OrdersBeyondTheArrayTouchNothingOutside) {
  Mat<float> a = rows<float>({{1, 2}, {3, 4}});
  Mat<float> keep = a;
  // An order larger than the array makes matinv return without touching it; determinant_r and
  // determinant_c do write their result in that situation, and it is 0.
  G::matinv(a, 3);
  EXPECT_TRUE(a == keep);
  float det = 5;
  G::determinant_r(a, 3, det);
  EXPECT_EQ(det, 0.0f);
  G::determinant_c(Mat<cf>(2, 2), 4, det);
  EXPECT_EQ(det, 0.0f);
  // Right-hand side or record shorter than the factors, or a record pointing outside: nothing written.
  Vec<int> indx{1, 2};
  Vec<float> b{1.0f};
  // Here a is not a decomposition at all. The call must be refused on extents alone, two rows
  // against one element of b, before any factor is used.
  G::lu_backsub(a, indx, b);
  EXPECT_EQ(b(1), 1.0f);
  Vec<int> bad{3, 2};
  Vec<float> b2{1.0f, 2.0f};
  // Both lengths fit this time, but the first entry names row 3 of a system with two.
  G::lu_backsub(a, bad, b2);
  EXPECT_TRUE((b2 == Vec<float>{1.0f, 2.0f}));
  // Fewer columns than rows.
  Mat<float> tall(3, 2, 1.0f);
  float d = 0;
  bool singular = false;
  Vec<int> rec;
  G::lu_decomp(tall, d, singular, rec);
  EXPECT_TRUE(singular);
  // One entry per row, although there are only two columns, and the record was empty before the
  // call: it is sized and filled even when the input is refused.
  EXPECT_TRUE((rec == Vec<int>{1, 2, 3}));
}

// ---------------------------------------------------------------- eigenproblems

TEST(LinalgEigen, SymmetricRoundTrip) {
  for (int n : {2, 3, 5, 8}) {
    Mat<float> a = random_symm(n, 17u + static_cast<unsigned>(n));
    Vec<float> val(n);
    Mat<float> vec(n, n);
    // val and vec are sized by the caller. The residual below is formed with a, so the test also
    // relies on the call leaving a as it was.
    G::Diagonalize_SYMM(a, n, val, vec);
    ASSERT_FALSE(G::Err_MathGen) << mess();
    // Values come in decreasing order, with equality allowed; column j of vec belongs to val(j).
    for (int j = 2; j <= n; ++j) EXPECT_GE(val(j - 1), val(j)) << "n=" << n;
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) {
        float av = 0;
        for (int k = 1; k <= n; ++k) av += a(i, k) * vec(k, j);
        EXPECT_NEAR(av, val(j) * vec(i, j), 1e-5f) << "n=" << n << " vector " << j;
      }
      for (int k = 1; k <= n; ++k) {
        float dot = 0;
        for (int i = 1; i <= n; ++i) dot += vec(i, j) * vec(i, k);
        EXPECT_NEAR(dot, j == k ? 1.0f : 0.0f, 1e-5f) << "n=" << n;
      }
    }
    // Values alone agree with values and vectors.
    Vec<float> val2(n);
    G::Diagonalize_SYMM(a, n, val2);
    for (int j = 1; j <= n; ++j) EXPECT_NEAR(val2(j), val(j), 1e-5f);
  }
}

TEST(LinalgEigen, WorkedCases) {
  // Diagonal: values decreasing, vectors the matching identity columns.
  {
    Mat<float> a = rows<float>({{1, 0, 0}, {0, 5, 0}, {0, 0, -2}});
    Vec<float> val(3);
    Mat<float> v(3, 3);
    G::Diagonalize_SYMM(a, 3, val, v);
    EXPECT_TRUE((val == Vec<float>{5, 1, -2}));
    // The columns follow the sorted values: 5 stood in place 2, so the first column is the second
    // identity column, and 1 brings the first one after it.
    EXPECT_TRUE(v == rows<float>({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}));
  }
  // n = 1.
  {
    Vec<float> val(1);
    Mat<float> v(1, 1);
    G::Diagonalize_SYMM(rows<float>({{4.5f}}), 1, val, v);
    EXPECT_EQ(val(1), 4.5f);
    EXPECT_EQ(v(1, 1), 1.0f);
    Mat<cf> h(1, 1);
    h(1, 1) = cf(2.5f, 0);
    Mat<cf> hv(1, 1);
    G::Diagonalize_HERM(h, 1, val, hv);
    EXPECT_FALSE(G::Err_MathGen);
    EXPECT_EQ(val(1), 2.5f);
    // An eigenvector is determined only up to a factor of modulus 1. For order 1 the routine gives
    // i and not 1, and this pins that phase; the larger cases check length and residual instead.
    EXPECT_EQ(hv(1, 1), cf(0, 1));
  }
  // ((2, -i), (i, 2)): 3 then 1, each once; e_val longer than n is zero beyond it.
  {
    Mat<cf> h = rows<cf>({{cf(2), cf(0, -1)}, {cf(0, 1), cf(2)}});
    // Longer than the order and filled with 7, so the zeros expected in places 3 and 4 must have
    // been written by the call.
    Vec<float> val(4, 7.0f);
    Mat<cf> v(2, 2);
    G::Diagonalize_HERM(h, 2, val, v);
    EXPECT_NEAR(val(1), 3.0f, 1e-6f);
    EXPECT_NEAR(val(2), 1.0f, 1e-6f);
    EXPECT_EQ(val(3), 0.0f);
    EXPECT_EQ(val(4), 0.0f);
    for (int j = 1; j <= 2; ++j) {
      float len = 0;
      for (int i = 1; i <= 2; ++i) len += std::norm(v(i, j));
      EXPECT_NEAR(len, 1.0f, 1e-6f);
      for (int i = 1; i <= 2; ++i) {
        cf av = h(i, 1) * v(1, j) + h(i, 2) * v(2, j);
        EXPECT_NEAR(std::abs(av - val(j) * v(i, j)), 0.0f, 1e-5f);
      }
    }
  }
}

TEST(LinalgEigen, HermitianRoundTripAndRealCase) {
  const int n = 4;
  Mat<float> re = random_symm(n, 5u), im = random_mat(n, n, 6u);
  Mat<cf> h(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      // The imaginary part is made antisymmetric with a zero diagonal: h(2,1) gets +im(2,1) and
      // h(1,2) gets -im(2,1). With the symmetric real part this makes h(j,i) the conjugate of
      // h(i,j), as the routine presupposes.
      float x = i == j ? 0.0f : (i > j ? im(i, j) : -im(j, i));
      h(i, j) = cf(re(i, j), x);
    }
  Vec<float> val(n);
  Mat<cf> v(n, n);
  G::Diagonalize_HERM(h, n, val, v);
  ASSERT_FALSE(G::Err_MathGen);
  // Strict, unlike the symmetric test: a value reported twice would fail here.
  for (int j = 2; j <= n; ++j) EXPECT_GT(val(j - 1), val(j));
  for (int j = 1; j <= n; ++j) {
    float len = 0;
    for (int i = 1; i <= n; ++i) len += std::norm(v(i, j));
    EXPECT_NEAR(len, 1.0f, 1e-5f);
    for (int i = 1; i <= n; ++i) {
      cf av(0);
      for (int k = 1; k <= n; ++k) av += h(i, k) * v(k, j);
      EXPECT_NEAR(std::abs(av - val(j) * v(i, j)), 0.0f, 2e-5f) << j;
    }
  }
  // A real symmetric matrix through the Hermitian path.
  Mat<cf> hr(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) hr(i, j) = cf(re(i, j), 0);
  Vec<float> v1(n), v2(n);
  G::Diagonalize_HERM(hr, n, v1);
  G::Diagonalize_SYMM(re, n, v2);
  for (int j = 1; j <= n; ++j) EXPECT_NEAR(v1(j), v2(j), 1e-5f);
}

TEST(LinalgEigen, DimensionErrorsAndEmptyOrders) {
  G::Err_MathGen = false;
  struct Case { int n; bool herm; const char* message; };
  // The order of the cases matters: the two valid ones follow the errors, so they also show that a
  // call clears the flag and message left by an earlier failure.
  std::vector<Case> cases = {
      {3, false, " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n"},
      {3, true, " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n"},
      {0, false, ""},
      {-2, true, ""},
  };
  for (auto& c : cases) {
    // val must be zeroed over its full length in each case, whereas the vector arrays must keep
    // their nines.
    Vec<float> val(3, 9.0f);
    Mat<float> v(2, 2, 9.0f);
    Mat<cf> hv(2, 2, cf(9.0f));
    if (c.herm)
      G::Diagonalize_HERM(Mat<cf>(2, 2), c.n, val, hv);
    else
      G::Diagonalize_SYMM(Mat<float>(2, 2), c.n, val, v);
    EXPECT_EQ(G::Err_MathGen, c.message[0] != '\0') << c.n;
    EXPECT_EQ(mess(), c.message);
    EXPECT_TRUE((val == Vec<float>(3, 0.0f)));
    EXPECT_TRUE(v == Mat<float>(2, 2, 9.0f));
    EXPECT_TRUE(hv == Mat<cf>(2, 2, cf(9.0f)));
  }
  // After the last case the message is empty once trimmed, yet the untrimmed field still has its
  // fixed length of 150.
  EXPECT_EQ(std::string(G::Err_MathGen_Mess.view()).size(), 150u);
}

TEST(LinalgEigen, SortAndTies) {
  // Of equal values the one found later moves forward, with its column.
  Vec<float> d{1, 3, 3, 2};
  Mat<float> v = rows<float>({{1, 2, 3, 4}, {1, 2, 3, 4}});
  Mat<float> v4(4, 4);
  // Each element encodes its column and row, as 10 * j + i, so the moves can be read off
  // afterwards. The first step swaps columns 1 and 3, the second changes nothing, the third swaps
  // places 3 and 4: the columns end as 3, 2, 4, 1.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) v4(i, j) = static_cast<float>(10 * j + i);
  G::eigsrt(d, v4, 4, 1);
  EXPECT_TRUE((d == Vec<float>{3, 3, 2, 1}));
  EXPECT_EQ(v4(1, 1), 31.0f);
  EXPECT_EQ(v4(1, 2), 21.0f);
  EXPECT_EQ(v4(1, 3), 41.0f);
  EXPECT_EQ(v4(1, 4), 11.0f);
  // io other than 1: values only.
  Vec<float> d2{1, 2};
  Mat<float> keep = v;
  G::eigsrt(d2, v, 2, 0);
  EXPECT_TRUE((d2 == Vec<float>{2, 1}));
  EXPECT_TRUE(v == keep);
  Vec<float> d1{5};
  G::eigsrt(d1, v, 1, 1);
  EXPECT_EQ(d1(1), 5.0f);
  // A v too small to carry the columns: nothing is moved, values included.
  Vec<float> d3{1, 2, 3};
  // v has four columns but only two rows, too few for order 3. Sorting the values alone would
  // separate them from their vectors.
  G::eigsrt(d3, v, 3, 1);
  EXPECT_TRUE((d3 == Vec<float>{1, 2, 3}));
}

TEST(LinalgEigen, QlOnAlreadyDiagonalForms) {
  struct Case { const char* name; Vec<float> d; Vec<float> e; };
  // In the second case both neighbours on the diagonal are 0, so a limit relative to them alone
  // would be 0 too and 1e-13 would not count as negligible. The values would then become +1e-13
  // and -1e-13 instead of staying 0.
  std::vector<Case> cases = {
      {"zero off-diagonal", Vec<float>{3, -1, 2}, Vec<float>{0, 0, 0}},
      {"1e-13 between zeros", Vec<float>{0, 0}, Vec<float>{0, 1e-13f}},
  };
  for (auto& c : cases) {
    int n = c.d.size();
    Vec<float> d = c.d, e = c.e;
    G::TQLI1(d, e, n);
    EXPECT_TRUE(d == c.d) << c.name;
    // Both arrays are reloaded, since the QL routines work in place on d and e.
    d = c.d;
    e = c.e;
    Mat<float> z(n, n, 0.5f);
    G::TQLI2(d, e, n, z);
    EXPECT_TRUE(d == c.d) << c.name;
    EXPECT_TRUE(z == Mat<float>(n, n, 0.5f)) << c.name;
    EXPECT_FALSE(G::Err_MathGen);
  }
}

TEST(LinalgEigen, ReductionThenQlGivesTheEigenvalues) {
  // tred2 + TQLI2 by hand on a 3x3 with known eigenvalues 1, 2, 4.
  Mat<float> a = rows<float>({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}});
  Mat<float> q = a;
  Vec<float> d(3), e(3);
  // The steps depend on each other: tred2 replaces q by the transformation and leaves the
  // tridiagonal form in d and e, with e(1) unused and zero; TQLI2 then turns q into the
  // eigenvectors, and eigsrt orders values and columns together.
  G::tred2(q, 3, d, e);
  EXPECT_EQ(e(1), 0.0f);
  G::TQLI2(d, e, 3, q);
  G::eigsrt(d, q, 3, 1);
  const float s2 = std::sqrt(2.0f);
  // The characteristic equation is (2 - x) * ((2 - x)^2 - 2) = 0, hence 2 + sqrt(2), 2 and 2 -
  // sqrt(2), about 3.414, 2 and 0.586.
  EXPECT_NEAR(d(1), 2.0f + s2, 1e-5f);
  EXPECT_NEAR(d(2), 2.0f, 1e-5f);
  EXPECT_NEAR(d(3), 2.0f - s2, 1e-5f);
  Mat<float> t = a;
  Vec<float> d1(3), e1(3);
  G::tred1(t, 3, d1, e1);
  G::TQLI1(d1, e1, 3);
  // These values have not been sorted, so only their sum is compared, which must equal the trace 2
  // + 2 + 2.
  float sum = d1(1) + d1(2) + d1(3);
  EXPECT_NEAR(sum, 6.0f, 1e-5f);
  // n beyond the arrays: nothing written.
  Vec<float> ds(2, 4.0f), es(2, 4.0f);
  Mat<float> small(2, 2, 4.0f);
  G::tred2(small, 3, ds, es);
  G::TQLI2(ds, es, 3, small);
  EXPECT_TRUE((ds == Vec<float>(2, 4.0f)));
  EXPECT_TRUE(small == Mat<float>(2, 2, 4.0f));
}

// ---------------------------------------------------------------- SVD, rank, linear dependence

template <typename T>
void check_svd(const Mat<T>& a0, T tol, const char* name) {
  int m = a0.rows(), n = a0.cols();
  Mat<T> u = a0;
  Vec<T> w(n);
  Mat<T> v(n, n);
  G::SVDcmp(u, w, v);
  // A fatal assertion leaves only this helper; the calling loop goes on with the next matrix.
  ASSERT_FALSE(G::Err_MathGen) << name << mess();
  for (int i = 1; i <= n; ++i) EXPECT_GE(w(i), T(0)) << name;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      T s = T(0);
      // V is returned as such and not transposed, hence v(j, k) in the product.
      for (int k = 1; k <= n; ++k) s += u(i, k) * w(k) * v(j, k);
      EXPECT_NEAR(s, a0(i, j), tol) << name << " (" << i << "," << j << ")";
    }
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k) {
      T s = T(0);
      for (int i = 1; i <= n; ++i) s += v(i, j) * v(i, k);
      EXPECT_NEAR(s, j == k ? T(1) : T(0), tol) << name << " V orthogonal";
      // With fewer rows than columns, U cannot have n orthonormal columns: those of a 2x5 matrix
      // have only two components. For m >= n the check also covers the columns that belong to zero
      // singular values.
      if (m >= n) {
        T t = T(0);
        for (int i = 1; i <= m; ++i) t += u(i, j) * u(i, k);
        EXPECT_NEAR(t, j == k ? T(1) : T(0), tol) << name << " U orthonormal columns";
      }
    }
}

Mat<double> to_double(const Mat<float>& a) {
  Mat<double> d(a.rows(), a.cols());
  for (int j = 1; j <= a.cols(); ++j)
    for (int i = 1; i <= a.rows(); ++i) d(i, j) = static_cast<double>(a(i, j));
  return d;
}

TEST(LinalgSVD, Reconstruction) {
  struct Case { const char* name; Mat<float> a; };
  std::vector<Case> cases = {
      {"square 4", random_mat(4, 4, 3u)},
      {"tall 6x3", random_mat(6, 3, 4u)},
      {"wide 2x5", random_mat(2, 5, 8u)},
      {"rank one", rows<float>({{1, 2, 3}, {2, 4, 6}, {3, 6, 9}})},
      {"single column", rows<float>({{3}, {4}})},
  };
  for (auto& c : cases) {
    // Both precisions get the same matrix, because widening a float is exact; only the tolerance
    // changes.
    check_svd<float>(c.a, 2e-5f, c.name);
    check_svd<double>(to_double(c.a), 1e-12, c.name);
  }
}

TEST(LinalgSVD, WorkedCases) {
  // diag(1, -3, 2): values unsorted, signs carried by U and V.
  Mat<double> a = rows<double>({{1, 0, 0}, {0, -3, 0}, {0, 0, 2}});
  Vec<double> w(3);
  Mat<double> v(3, 3);
  G::SVDcmp_dp(a, w, v);
  EXPECT_FALSE(G::Err_MathGen);
  EXPECT_TRUE((w == Vec<double>{1, 3, 2}));
  // The product restores the input element by element: (-1)*1*(-1) = 1, (-1)*3*1 = -3 and
  // (-1)*2*(-1) = 2. Callers that need ordered values must sort them, together with the columns of
  // U and V.
  EXPECT_TRUE(a == rows<double>({{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}));
  EXPECT_TRUE(v == rows<double>({{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}));
  // Zero matrix.
  Mat<float> z(3, 2, 0.0f);
  Vec<float> wz(2, 5.0f);
  Mat<float> vz(2, 2, 5.0f);
  G::SVDcmp_sp(z, wz, vz);
  EXPECT_FALSE(G::Err_MathGen);
  EXPECT_TRUE((wz == Vec<float>{0, 0}));
  EXPECT_TRUE(vz == rows<float>({{1, 0}, {0, 1}}));
  // More columns than rows: values beyond min(m, n) vanish.
  Mat<double> wide = to_double(random_mat(2, 4, 11u));
  Vec<double> ww(4);
  Mat<double> vw(4, 4);
  G::SVDcmp(wide, ww, vw);
  EXPECT_FALSE(G::Err_MathGen);
  // A 2x4 matrix has rank 2 at most, so two of the four values vanish. They are counted and not
  // looked up, since their position is not fixed.
  int zeros = 0;
  for (int i = 1; i <= 4; ++i)
    if (std::fabs(ww(i)) < 1e-12) ++zeros;
  EXPECT_EQ(zeros, 2);
}

TEST(LinalgSVD, IncompatibleExtentsChangeNothing) {
  struct Case { int wn, vr, vc; };
  // For the 2x3 matrix, w needs 3 elements and v must be 3x3. Each case breaks one of these
  // extents, and one that is too large is refused just like one that is too small.
  for (Case c : {Case{4, 3, 3}, Case{3, 4, 3}, Case{2, 3, 3}, Case{3, 3, 2}}) {
    Mat<double> a = rows<double>({{1, 2, 3}, {4, 5, 6}});
    Mat<double> keep = a;
    Vec<double> w(c.wn, 7.0);
    Mat<double> v(c.vr, c.vc, 7.0);
    G::SVDcmp_dp(a, w, v);
    EXPECT_TRUE(G::Err_MathGen);
    EXPECT_EQ(mess(), " => Physical dimensions of arguments in SVDcmp_dp are not compatible");
    EXPECT_TRUE(a == keep);
    EXPECT_TRUE((w == Vec<double>(c.wn, 7.0)));
    Mat<float> af(2, 3, 1.0f);
    Vec<float> wf(c.wn);
    Mat<float> vf(c.vr, c.vc);
    G::SVDcmp_sp(af, wf, vf);
    EXPECT_EQ(mess(), " => Physical dimensions of arguments in SVDcmp_sp are not compatible");
  }
}

TEST(LinalgSVD, PythagAndOuterProduct) {
  struct Case { double a, b, r; };
  // The smallest normal double. Its fractions below are subnormal, and pythag is expected to give
  // 0 for them, while 1e300 checks that no square is formed directly, as 1e600 would overflow.
  const double tiny = 2.2250738585072014e-308;
  for (Case c : {Case{3, 4, 5}, Case{0, 0, 0}, Case{-7, 0, 7}, Case{0, -2, 2}, Case{1e300, 1e300, std::sqrt(2.0) * 1e300},
                 Case{tiny / 4, tiny / 2, 0}}) {
    EXPECT_DOUBLE_EQ(G::pythag(c.a, c.b), c.r) << c.a << " " << c.b;
    // Scaled into float range: 1e300 becomes 1e10, and the other pairs shrink to zero, where the
    // expected result shrinks with them.
    EXPECT_FLOAT_EQ(G::pythag_sp(static_cast<float>(c.a / 1e290), static_cast<float>(c.b / 1e290)),
                    static_cast<float>(c.r / 1e290));
  }
  EXPECT_EQ(G::pythag_sp(1e-39f, 2e-39f), 0.0f);
  Mat<float> p = G::outerprod(Vec<float>{1, 2, 3}, Vec<float>{4, 5});
  EXPECT_TRUE(p == rows<float>({{4, 5}, {8, 10}, {12, 15}}));
  Mat<double> e = G::outerprod(Vec<double>(), Vec<double>{1, 2});
  EXPECT_EQ(e.size(), 0);
}

TEST(LinalgSVD, Rank) {
  struct Case { const char* name; Mat<double> a; double tol; int r; };
  Mat<double> id(4, 4, 0.0);
  for (int i = 1; i <= 4; ++i) id(i, i) = 1.0;
  // A singular value counts only if it exceeds tol: the identity has rank 4 with 0.999 and rank 0
  // with exactly 1.
  std::vector<Case> cases = {
      {"zero", Mat<double>(3, 3, 0.0), 1e-6, 0},
      {"identity", id, 0.999, 4},
      {"singular value equal to tol", id, 1.0, 0},
      {"rank one", rows<double>({{1, 2, 3}, {2, 4, 6}}), 1e-6, 1},
      {"wide full rank", rows<double>({{1, 0, 2}, {0, 1, 3}}), 1e-6, 2},
      {"no columns", Mat<double>(2, 0), 1e-6, 0},
  };
  for (auto& c : cases) {
    int r = -1;
    G::rank(c.a, c.tol, r);
    EXPECT_EQ(r, c.r) << c.name;
    int rs = -1;
    Mat<float> af(c.a.rows(), c.a.cols());
    for (int j = 1; j <= c.a.cols(); ++j)
      for (int i = 1; i <= c.a.rows(); ++i) af(i, j) = static_cast<float>(c.a(i, j));
    G::rank(af, static_cast<float>(c.tol), rs);
    EXPECT_EQ(rs, c.r) << c.name << " (single)";
  }
}

TEST(LinalgSVD, LinearDependenceReal) {
  // li and lj give the part of b in use, and na decides whether a is compared with its rows or its
  // columns. In the independent column case lj = 1 matters: the second column of b equals a and
  // would make it dependent.
  struct Case { const char* name; Mat<float> b; int li, lj; Vec<float> a; int na; bool info; const char* message; };
  Mat<float> e12 = rows<float>({{1, 0, 0}, {0, 1, 0}});
  Mat<float> e23 = rows<float>({{0, 1, 0}, {0, 0, 1}});
  // Dependence is judged for b and a together, so b with rows that are already dependent gives
  // true whatever a is. In the two tolerance cases the smallest singular value is the first
  // element of a, which puts the limit between 5e-7 and 2e-6. Input errors also give true, so
  // callers must look at Err_MathGen to tell them apart.
  std::vector<Case> cases = {
      {"independent row", e12, 2, 3, Vec<float>{0, 0, 1}, 3, false, ""},
      {"dependent row", e12, 2, 3, Vec<float>{1, 1, 0}, 3, true, ""},
      {"too many rows, no computation", rows<float>({{1, 0}, {0, 1}}), 2, 2, Vec<float>{1, 1}, 2, true, ""},
      {"below the fixed tolerance", e23, 2, 3, Vec<float>{5e-7f, 0, 0}, 3, true, ""},
      {"above the fixed tolerance", e23, 2, 3, Vec<float>{2e-6f, 0, 0}, 3, false, ""},
      {"null vector", e23, 2, 3, Vec<float>{0, 0, 0}, 3, true, ""},
      {"independent column", rows<float>({{1, 0}, {0, 1}, {0, 0}}), 3, 1, Vec<float>{0, 1, 0}, 3, false, ""},
      {"dependent column", rows<float>({{2}, {4}, {6}}), 3, 1, Vec<float>{1, 2, 3}, 3, true, ""},
      {"matrix rows already dependent", rows<float>({{1, 2, 3}, {2, 4, 6}}), 2, 3, Vec<float>{0, 0, 1}, 3, true, ""},
      {"na fits neither", e12, 2, 3, Vec<float>{1, 2, 3, 4}, 4, true,
       " Linear_DependentR: input dimension of vector incompatible with matrix"},
      {"li beyond b", e12, 3, 3, Vec<float>{1, 2, 3}, 3, true,
       " Linear_DependentR: Error in dimension of input matrix or vector"},
      {"na beyond a", e12, 2, 3, Vec<float>{1, 2}, 3, true,
       " Linear_DependentR: Error in dimension of input matrix or vector"},
      {"negative count", e12, -1, 3, Vec<float>{1, 2, 3}, 3, true,
       " Linear_DependentR: Error in dimension of input matrix or vector"},
  };
  for (auto& c : cases) {
    // Starts as the opposite of the expected answer, so an unwritten result is noticed.
    bool info = !c.info;
    G::Linear_Dependent(c.a, c.na, c.b, c.li, c.lj, info);
    EXPECT_EQ(info, c.info) << c.name;
    EXPECT_EQ(G::Err_MathGen, c.message[0] != '\0') << c.name;
    EXPECT_EQ(mess(), c.message) << c.name;
  }
}

TEST(LinalgSVD, LinearDependenceIntegerAndComplex) {
  bool info = false;
  G::Linear_DependentI(Vec<int>{1, 2, 3}, 3, Mat<int>(2, 2, 1), 2, 2, info);
  EXPECT_TRUE(info);
  EXPECT_EQ(mess(), " Linear_DependentI: input dimension of vector incompatible with matrix");
  // Follows a failed call, so the flag checked below must have been cleared by this one.
  G::Linear_Dependent(Vec<int>{0, 0, 1}, 3, rows<int>({{1, 0, 0}, {0, 1, 0}}), 2, 3, info);
  EXPECT_FALSE(info);
  EXPECT_FALSE(G::Err_MathGen);
  G::Linear_Dependent(Vec<int>{2, 2, 0}, 3, rows<int>({{1, 0, 0}, {0, 1, 0}}), 2, 3, info);
  EXPECT_TRUE(info);

  struct Case { const char* name; Mat<cf> b; int li, lj; Vec<cf> a; int na; bool info; };
  Mat<cf> col = rows<cf>({{cf(1)}, {cf(0, 1)}});
  // Multiples are complex: i * (1, i) = (i, -1) and (2-i) * (1, i) = (2-i, 1+2i) are dependent.
  // The conjugate (1, -i) is not a multiple of (1, i), so treating real and imaginary parts
  // loosely would show here.
  std::vector<Case> cases = {
      {"i times the column", col, 2, 1, Vec<cf>{cf(0, 1), cf(-1)}, 2, true},
      {"independent column", col, 2, 1, Vec<cf>{cf(1), cf(0, -1)}, 2, false},
      {"row case, independent", rows<cf>({{cf(1), cf(0, 1)}}), 1, 2, Vec<cf>{cf(0, 1), cf(1)}, 2, false},
      {"row case, multiple by 2-i", rows<cf>({{cf(1), cf(0, 1)}}), 1, 2, Vec<cf>{cf(2, -1), cf(1, 2)}, 2, true},
  };
  for (auto& c : cases) {
    bool inf = !c.info;
    G::Linear_Dependent(c.a, c.na, c.b, c.li, c.lj, inf);
    EXPECT_EQ(inf, c.info) << c.name;
    EXPECT_FALSE(G::Err_MathGen) << c.name << mess();
  }
  G::Linear_DependentC(Vec<cf>{cf(1)}, 1, col, 3, 1, info);
  EXPECT_EQ(mess(), " Linear_DependentC: Error in dimension of input matrix or vector");
}

TEST(LinalgSVD, NonFiniteInputEndsWithoutFault) {
  const double nan = std::nan("");
  Mat<double> a = rows<double>({{1, nan}, {2, 3}});
  Vec<double> w(2);
  Mat<double> v(2, 2);
  // A NaN never lets an element become negligible: the iteration limits end the calls and say so.
  G::SVDcmp_dp(a, w, v);
  EXPECT_TRUE(G::Err_MathGen);
  EXPECT_EQ(mess(), " => SVDcmp_dp: convergence not reached !");
  Vec<float> d{std::nanf(""), 1.0f}, e{0.0f, 1.0f};
  G::TQLI1(d, e, 2);
  EXPECT_TRUE(G::Err_MathGen);
  EXPECT_EQ(mess(), " Too many iterations in TQLI1");
  // TQLI1 has worked on d and e in place, so the input is set up again.
  d = Vec<float>{std::nanf(""), 1.0f};
  e = Vec<float>{0.0f, 1.0f};
  Mat<float> z(2, 2, 0.0f);
  G::TQLI2(d, e, 2, z);
  EXPECT_EQ(mess(), " Too many iterations in TQLI2");
  // The text has 29 characters; the thirtieth must be a blank, which shows the rest of the field
  // is padded right after it.
  EXPECT_EQ(std::string(G::Err_MathGen_Mess.view()).substr(0, 30), " Too many iterations in TQLI2 ");
  int r = 7;
  G::rank_dp(rows<double>({{nan, 1}, {1, 1}}), 1e-6, r);
  EXPECT_EQ(mess(), " => SVDcmp_dp: convergence not reached !");
  // The preset 7 is replaced by 0 when the decomposition fails, so a rank of 0 means a zero matrix
  // only if Err_MathGen is false.
  EXPECT_EQ(r, 0);
  Mat<float> s = rows<float>({{1, std::nanf("")}, {std::nanf(""), 1}});
  Vec<float> val(2);
  Mat<float> vec(2, 2);
  G::Diagonalize_SYMM(s, 2, val, vec);
  EXPECT_TRUE(G::Err_MathGen);
  // The message names the inner routine, not Diagonalize_SYMM: the error of the QL step is passed
  // on unchanged.
  EXPECT_EQ(mess(), " Too many iterations in TQLI2");
}
