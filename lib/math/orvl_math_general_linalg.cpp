// LU decomposition, inversion, determinants, symmetric/Hermitian eigenproblems, SVD, rank and linear dependence.
#include "math/orvl_math_general_linalg.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rt/intrinsics.hpp"

namespace orvl_math_general {

using vx::rt::Mat;
using vx::rt::Vec;

namespace {

// Absolute thresholds of the LU routines; deliberately independent of epsg.
constexpr float lu_tiny = 1.0e-7f;
// Compared with |det| after every pivot has passed its own test, so it catches products that
// shrink too far: seven pivots of 1e-6 each exceed lu_tiny, yet their product is 1e-42.
constexpr float det_tiny = 1.0e-36f;
// Absolute threshold of the reductions and the QL iteration.
constexpr float eig_tiny = 1.0e-12f;
// Counted separately for each eigenvalue index l, because tqli_core restarts its counter there.
constexpr int ql_max_steps = 40;

// A negative n passes this test, so callers that take n as an argument clamp it to 0 or reject n <
// 1 themselves.
bool square_block_fits(int rows, int cols, int n) { return n <= rows && n <= cols; }

// Decomposition of the leading n x n block of a (n already checked against the extents).
void lu_core(Mat<float>& a, int n, float& d, bool& singular, int* indx) {
  singular = false;
  // Starting from the identity record keeps every entry within 1..n even when the row check below
  // returns early.
  if (indx) for (int j = 1; j <= n; ++j) indx[j - 1] = j;
  d = 1.0f;
  std::vector<float> s(static_cast<size_t>(std::max(n, 0)));
  for (int i = 1; i <= n; ++i) {
    // The largest magnitude in each row becomes its scale. A row with nothing above lu_tiny ends
    // the routine before a is modified, leaving d = 1 and the identity record.
    float big = 0.0f;
    for (int c = 1; c <= n; ++c) big = std::max(big, std::fabs(a(i, c)));
    if (big <= lu_tiny) {
      singular = true;
      return;
    }
    s[static_cast<size_t>(i - 1)] = big;
  }
  // From here s holds reciprocals, so pivots are compared relative to their row. For rows (10,
  // 1000) and (1, 1) the scaled candidates are 0.01 and 1, and the second row is chosen although
  // 10 is the larger element.
  for (float& v : s) v = 1.0f / v;
  for (int j = 1; j <= n; ++j) {
    int imax = j;
    float best = s[static_cast<size_t>(j - 1)] * std::fabs(a(j, j));
    for (int r = j + 1; r <= n; ++r) {
      float v = s[static_cast<size_t>(r - 1)] * std::fabs(a(r, j));
      if (v > best) {
        best = v;
        imax = r;
      }
    }
    if (imax != j) {
      // The whole row moves, including the multipliers already stored left of column j, so that L
      // and U stay factors of one consistently permuted matrix.
      for (int c = 1; c <= n; ++c) std::swap(a(imax, c), a(j, c));
      d = -d;
      // Only row imax needs its scale afterwards; the entry for row j is not read again once
      // column j has its pivot.
      s[static_cast<size_t>(imax - 1)] = s[static_cast<size_t>(j - 1)];
    }
    // This records the exchange partner of step j, not a finished permutation. A record (3, 3, 3)
    // means swap rows 1 and 3, then 2 and 3, then nothing, so repeated values are normal.
    if (indx) indx[j - 1] = imax;
    if (std::fabs(a(j, j)) <= lu_tiny) {
      // The replacement keeps the division below defined and lets the factorization run to the
      // end, while singular tells the caller that the factors no longer represent the input
      // exactly.
      a(j, j) = lu_tiny;
      singular = true;
    }
    // The multipliers of L are stored below the diagonal, and its unit diagonal is implied. They
    // must be complete before the trailing block is updated, since that update reads them.
    for (int r = j + 1; r <= n; ++r) a(r, j) = a(r, j) / a(j, j);
    for (int c = j + 1; c <= n; ++c)
      for (int r = j + 1; r <= n; ++r) a(r, c) = a(r, c) - a(r, j) * a(j, c);
  }
}

// Determinant from the factors through the sum of logarithms, so the product cannot overflow early.
float det_from_factors(const Mat<float>& a, int m, float d) {
  // The sign is tracked apart from the magnitude because the logarithm takes absolute values. With
  // d = -1 and pivots 2 and -3, the sign flips once to +1 and exp(ln 2 + ln 3) gives 6. An empty
  // block returns d itself.
  float sgn = d;
  float l = 0.0f;
  for (int i = 1; i <= m; ++i) {
    if (a(i, i) < 0.0f) sgn = -sgn;
    l = l + std::log(std::fabs(a(i, i)));
  }
  return sgn * std::exp(l);
}

Mat<float> leading_copy(const Mat<float>& a, int n) {
  Mat<float> w(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) w(i, j) = a(i, j);
  return w;
}

}  // namespace

void lu_decomp(Mat<float>& a, float& d, bool& singular) {
  int n = a.rows();
  // Since n is the row count, this fails only when there are fewer columns than rows. With extra
  // columns, the leading n x n block is factored and the rest is left alone.
  if (!square_block_fits(a.rows(), a.cols(), n)) {
    // Fewer columns than rows: there is no n x n matrix to decompose.
    d = 1.0f;
    singular = true;
    return;
  }
  lu_core(a, n, d, singular, nullptr);
}

void lu_decomp(Mat<float>& a, float& d, bool& singular, Vec<int>& indx) {
  int n = a.rows();
  if (indx.size() < n) indx.resize(n);
  if (!square_block_fits(a.rows(), a.cols(), n)) {
    // The identity record satisfies the 1..n range that lu_backsub checks.
    for (int j = 1; j <= n; ++j) indx(j) = j;
    d = 1.0f;
    singular = true;
    return;
  }
  std::vector<int> rec(static_cast<size_t>(n));
  lu_core(a, n, d, singular, rec.data());
  for (int j = 1; j <= n; ++j) indx(j) = rec[static_cast<size_t>(j - 1)];
}

void lu_backsub(const Mat<float>& a, const Vec<int>& indx, Vec<float>& b) {
  int n = a.rows();
  // Short record or right-hand side, or an exchange record pointing outside 1..n: nothing safe to solve.
  if (a.cols() < n || indx.size() < n || b.size() < n) return;
  for (int i = 1; i <= n; ++i)
    if (indx(i) < 1 || indx(i) > n) return;
  // Index of the first nonzero right-hand side entry, or 0 while none has been seen. Leading zeros
  // stay zero in forward substitution, which saves work for the unit vectors passed by
  // invert_core.
  int first = 0;
  for (int i = 1; i <= n; ++i) {
    // Exchanges are replayed in factorization order while L is being solved. A record from
    // lu_decomp has p >= i, so the swap touches only entries that are not solved yet.
    int p = indx(i);
    float t = b(p);
    b(p) = b(i);
    if (first != 0) {
      for (int k = first; k <= i - 1; ++k) t = t - a(i, k) * b(k);
    } else if (t != 0.0f) {
      first = i;
    }
    b(i) = t;
  }
  // Back substitution runs upwards because row i of U needs the solved entries i+1..n. Only this
  // pass divides by the diagonal, as the diagonal of L is an implied 1.
  for (int i = n; i >= 1; --i) {
    float t = b(i);
    for (int k = i + 1; k <= n; ++k) t = t - a(i, k) * b(k);
    b(i) = t / a(i, i);
  }
}

namespace {

void invert_core(const Mat<float>& a, Mat<float>& b, bool& singular, Vec<int>* perm) {
  int n = a.rows();
  if (perm && perm->size() < n) perm->resize(n);
  if (a.cols() < n) {
    // Not a square matrix: refuse, and give back a as it came (no partial inverse).
    if (perm) for (int j = 1; j <= n; ++j) (*perm)(j) = j;
    singular = true;
    if (&a != &b) b = a;
    return;
  }
  // All later work uses this copy, and a is not read again. That is what allows b to be the same
  // array as a, even when b is reallocated below.
  Mat<float> w = leading_copy(a, n);
  float d = 1.0f;
  std::vector<int> rec(static_cast<size_t>(n));
  lu_core(w, n, d, singular, rec.data());
  if (perm) for (int j = 1; j <= n; ++j) (*perm)(j) = rec[static_cast<size_t>(j - 1)];
  if (b.rows() != n || b.cols() != n) b.allocate(n, n);
  // If lu_core stopped at a negligible row, w is still the unfactored copy, and that is what b
  // receives.
  if (singular) {
    b = w;
    return;
  }
  // Second singularity test: the pivots were individually acceptable, but their product may still
  // be negligible.
  float det = det_from_factors(w, n, d);
  if (std::fabs(det) <= det_tiny) {
    singular = true;
    b = w;
    return;
  }
  b.fill(0.0f);
  // The record is copied again because perm may be null, while lu_backsub needs a Vec.
  Vec<int> indx(n);
  for (int j = 1; j <= n; ++j) indx(j) = rec[static_cast<size_t>(j - 1)];
  Vec<float> col(n);
  // Column i of the inverse is the solution for the i-th unit vector. The factors are computed
  // once and reused for all n solves.
  for (int i = 1; i <= n; ++i) {
    col.fill(0.0f);
    col(i) = 1.0f;
    lu_backsub(w, indx, col);
    for (int r = 1; r <= n; ++r) b(r, i) = col(r);
  }
}

}  // namespace

void invert_matrix(const Mat<float>& a, Mat<float>& b, bool& singular) { invert_core(a, b, singular, nullptr); }
void invert_matrix(const Mat<float>& a, Mat<float>& b, bool& singular, Vec<int>& perm) {
  invert_core(a, b, singular, &perm);
}

void matinv(Mat<float>& a, int n) {
  // A bad size returns silently with a unchanged.
  if (n < 1 || !square_block_fits(a.rows(), a.cols(), n)) return;
  std::vector<int> ik(static_cast<size_t>(n + 1)), jk(static_cast<size_t>(n + 1));
  for (int k = 1; k <= n; ++k) {
    // amax keeps the signed pivot while the comparison uses magnitudes. An equal magnitude also
    // replaces it, so among ties the last element scanned wins.
    float amax = 0.0f;
    ik[k] = k;
    jk[k] = k;
    for (int i = k; i <= n; ++i)
      for (int j = k; j <= n; ++j) {
        // Written as a negated test so that a NaN difference also takes the element.
        if (!(std::fabs(amax) - std::fabs(a(i, j)) > 0.0f)) {
          amax = a(i, j);
          ik[k] = i;
          jk[k] = j;
        }
      }
    int i = ik[k];
    if (i > k)
      for (int j = 1; j <= n; ++j) {
        float save = a(k, j);
        a(k, j) = a(i, j);
        // One of the two rows is negated during the exchange, and the column exchange below does
        // the same. The restoring loop at the end uses the opposite sign placement, so both places
        // must change together.
        a(i, j) = -save;
      }
    int j = jk[k];
    if (j > k)
      for (int r = 1; r <= n; ++r) {
        float save = a(r, k);
        a(r, k) = a(r, j);
        a(r, j) = -save;
      }
    // The pivot column is divided first, and the update then multiplies it by the still undivided
    // pivot row. Dividing row k earlier would apply the pivot twice. For rows (4, 2) and (2, 3),
    // step 1 leaves (0.25, 0.5) and (-0.5, 2), and step 2 gives the inverse (0.375, -0.25) and
    // (-0.25, 0.5).
    for (int r = 1; r <= n; ++r)
      if (r != k) a(r, k) = -a(r, k) / amax;
    for (int r = 1; r <= n; ++r) {
      if (r == k) continue;
      for (int c = 1; c <= n; ++c)
        if (c != k) a(r, c) = a(r, c) + a(r, k) * a(k, c);
    }
    for (int c = 1; c <= n; ++c)
      if (c != k) a(k, c) = a(k, c) / amax;
    a(k, k) = 1.0f / amax;
  }
  // Exchanges are undone in reverse order with the roles switched: a row exchange of the matrix is
  // a column exchange of its inverse, so ik now drives columns and jk drives rows.
  for (int k = n; k >= 1; --k) {
    int j = ik[k];
    if (j > k)
      for (int r = 1; r <= n; ++r) {
        float save = a(r, k);
        a(r, k) = -a(r, j);
        a(r, j) = save;
      }
    int i = jk[k];
    if (i > k)
      for (int c = 1; c <= n; ++c) {
        float save = a(k, c);
        a(k, c) = -a(i, c);
        a(i, c) = save;
      }
  }
}

void determinant_r(const Mat<float>& a, int n, float& determ) {
  // A negative order is treated as an empty block, whose determinant comes out as 1.
  if (n < 0) n = 0;
  if (!square_block_fits(a.rows(), a.cols(), n)) {
    // The block asked for is not in the array: no determinant can be formed, report it as singular.
    determ = 0.0f;
    return;
  }
  // The factorization overwrites its input, so it works on a copy and leaves the caller's matrix
  // intact.
  Mat<float> w = leading_copy(a, n);
  float d = 1.0f;
  bool singular = false;
  lu_core(w, n, d, singular, nullptr);
  determ = singular ? 0.0f : det_from_factors(w, n, d);
}

void determinant_c(const Mat<std::complex<float>>& a, int n, float& determ) {
  if (n < 0) n = 0;
  if (!square_block_fits(a.rows(), a.cols(), n)) {
    determ = 0.0f;
    return;
  }
  // Each complex entry spreads over four real blocks, Re and -Im above Im and Re. A 1 x 1 matrix
  // 3+4i becomes rows (3, -4) and (4, 3) with determinant 25, the squared modulus.
  Mat<float> w(2 * n, 2 * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      float re = a(i, j).real(), im = a(i, j).imag();
      w(i, j) = re;
      w(n + i, n + j) = re;
      w(n + i, j) = im;
      w(i, n + j) = -im;
    }
  float d = 1.0f;
  bool singular = false;
  lu_core(w, 2 * n, d, singular, nullptr);
  determ = singular ? 0.0f : det_from_factors(w, 2 * n, d);
}

}  // namespace orvl_math_general

// ---------------------------------------------------------------------------------------------------------
// Symmetric and Hermitian eigenproblems
// ---------------------------------------------------------------------------------------------------------

namespace orvl_math_general {

namespace {

bool tridiag_args_fit(const Mat<float>& a, int n, const Vec<float>& d, const Vec<float>& e) {
  return n >= 1 && a.rows() >= n && a.cols() >= n && d.size() >= n && e.size() >= n;
}

// Householder reduction; with_q also accumulates the orthogonal transformation in a.
void tred_core(Mat<float>& a, int n, Vec<float>& d, Vec<float>& e, bool with_q) {
  // Rows are reduced from the last upwards, each reflection clearing row i left of its subdiagonal
  // element. Matrix values are taken from the lower triangle only; with_q uses the upper triangle
  // as storage.
  for (int i = n; i >= 2; --i) {
    int l = i - 1;
    float h = 0.0f;
    if (l > 1) {
      float scale = 0.0f;
      for (int k = 1; k <= l; ++k) scale = scale + std::fabs(a(i, k));
      // The row is already negligible, so no reflection is made. h stays 0, which later tells the
      // accumulation loop to skip this row.
      if (scale <= eig_tiny) {
        e(i) = a(i, l);
      } else {
        for (int k = 1; k <= l; ++k) {
          a(i, k) = a(i, k) / scale;
          h = h + a(i, k) * a(i, k);
        }
        float f = a(i, l);
        // g takes the sign opposite to f so that f - g cannot cancel. For a row part (3, 4), scale
        // is 7, the scaled row is (3/7, 4/7), h is 25/49, g is -5/7 and e(i) becomes -5.
        float g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
        e(i) = scale * g;
        h = h - f * g;
        a(i, l) = f - g;
        f = 0.0f;
        for (int j = 1; j <= l; ++j) {
          // Keeps the reflection vector divided by h in column i, where the accumulation loop
          // reads it back as a(k, i).
          if (with_q) a(j, i) = a(i, j) / h;
          g = 0.0f;
          for (int k = 1; k <= j; ++k) g = g + a(j, k) * a(i, k);
          for (int k = j + 1; k <= l; ++k) g = g + a(k, j) * a(i, k);
          // The entries e(1..l) serve as scratch space here. Their final values are written when
          // the outer loop reaches those smaller indices.
          e(j) = g / h;
          f = f + e(j) * a(i, j);
        }
        // hh corrects the scratch vector so that the two-sided reflection becomes one symmetric
        // rank-two update of the lower triangle. e(j) must be corrected before the inner loop,
        // which reads e(1..j).
        float hh = f / (h + h);
        for (int j = 1; j <= l; ++j) {
          f = a(i, j);
          g = e(j) - hh * f;
          e(j) = g;
          for (int k = 1; k <= j; ++k) a(j, k) = a(j, k) - f * e(k) - g * a(i, k);
        }
      }
    } else {
      e(i) = a(i, 1);
    }
    // d temporarily holds h, which doubles as the mark that a reflection exists for row i.
    d(i) = h;
  }
  e(1) = 0.0f;
  if (!with_q) {
    for (int i = 1; i <= n; ++i) d(i) = a(i, i);
    return;
  }
  d(1) = 0.0f;
  // The transformation grows from the top left: before step i, the leading l x l block already
  // holds the product of the earlier reflections, and reflection i is applied to it.
  for (int i = 1; i <= n; ++i) {
    int l = i - 1;
    if (std::fabs(d(i)) > eig_tiny) {
      for (int j = 1; j <= l; ++j) {
        float g = 0.0f;
        for (int k = 1; k <= l; ++k) g = g + a(i, k) * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) = a(k, j) - g * a(k, i);
      }
    }
    // The diagonal must be saved before it is overwritten with 1. Row and column i then become
    // those of an identity matrix, ready for the next reflection.
    d(i) = a(i, i);
    a(i, i) = 1.0f;
    for (int j = 1; j <= l; ++j) {
      a(i, j) = 0.0f;
      a(j, i) = 0.0f;
    }
  }
}

// QL iteration with implicit shifts; z (when given) collects the rotations.
void tqli_core(Vec<float>& d, Vec<float>& e, int n, Mat<float>* z, const char* too_many) {
  // The reductions leave the element coupling i-1 and i in e(i). Shifting it down makes e(i)
  // couple d(i) and d(i+1), as the loops below expect; the caller's e is consumed.
  for (int i = 1; i <= n - 1; ++i) e(i) = e(i + 1);
  e(n) = 0.0f;
  for (int l = 1; l <= n; ++l) {
    int iter = 0;
    for (;;) {
      // Finds the first negligible coupling at or after l, so the sweep works on the block l..m
      // only. If m equals l, d(l) is decoupled and finished. With dd = 1 and e = 1e-9, the float
      // sum rounds back to 1 and the difference is 0.
      int m = n;
      for (int mm = l; mm <= n - 1; ++mm) {
        float dd = std::fabs(d(mm)) + std::fabs(d(mm + 1));
        float sum = std::fabs(e(mm)) + dd;
        if (std::fabs(sum - dd) <= eig_tiny) {
          m = mm;
          break;
        }
      }
      if (m == l) break;
      if (iter == ql_max_steps) {
        // Giving up ends the work on this l only. The outer loop goes on to the next one, so d is
        // filled even though the error is set.
        Err_MathGen = true;
        Err_MathGen_Mess = too_many;
        break;
      }
      ++iter;
      // The shift comes from the 2 x 2 block at l. Adding r with the sign of g keeps the
      // denominator away from cancellation.
      float g = (d(l + 1) - d(l)) / (2.0f * e(l));
      float r = std::sqrt(g * g + 1.0f);
      g = d(m) - d(l) + e(l) / (g + (g < 0.0f ? -r : r));
      float s = 1.0f, c = 1.0f, p = 0.0f;
      bool restarted = false;
      for (int i = m - 1; i >= l; --i) {
        float f = s * e(i);
        float b = c * e(i);
        r = std::sqrt(f * f + g * g);
        e(i + 1) = r;
        // A vanishing rotation radius means the block splits in the middle of the sweep. The
        // pending shift p is taken off d(i+1), and the search for a split starts over, skipping
        // the end-of-sweep updates that assume a finished sweep.
        if (std::fabs(r) <= eig_tiny) {
          d(i + 1) = d(i + 1) - p;
          e(m) = 0.0f;
          restarted = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d(i + 1) - p;
        r = (d(i) - g) * s + 2.0f * c * b;
        p = s * r;
        d(i + 1) = g + p;
        g = c * r - b;
        // Applies the same rotation to columns i and i+1. Eigenvectors of the full matrix result
        // if z enters as the output of tred2; with an identity matrix they are those of the
        // tridiagonal one.
        if (z) {
          Mat<float>& zz = *z;
          for (int k = 1; k <= n; ++k) {
            f = zz(k, i + 1);
            zz(k, i + 1) = s * zz(k, i) + c * f;
            zz(k, i) = c * zz(k, i) - s * f;
          }
        }
      }
      if (restarted) continue;
      d(l) = d(l) - p;
      e(l) = g;
      e(m) = 0.0f;
    }
  }
}

// Decreasing selection sort; of equal values the one found last moves forward.
void sort_desc(Vec<float>& d, Mat<float>* v, int n) {
  if (n < 2) return;
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    float p = d(i);
    // With d = (5, 5) the test also accepts the equal value, so the pair and its columns are
    // exchanged. The order of vectors with equal values is therefore not preserved.
    for (int j = i + 1; j <= n; ++j)
      if (d(j) >= p) {
        k = j;
        p = d(j);
      }
    if (k != i) {
      d(k) = d(i);
      d(i) = p;
      if (v)
        for (int r = 1; r <= n; ++r) std::swap((*v)(r, i), (*v)(r, k));
    }
  }
}

}  // namespace

// Leaves the diagonal in d and the subdiagonal in e(2..n) with e(1) = 0, the layout TQLI1 takes.
// The contents of a are used up, and unsuitable sizes return silently.
void tred1(Mat<float>& a, int n, Vec<float>& d, Vec<float>& e) {
  if (!tridiag_args_fit(a, n, d, e)) return;
  tred_core(a, n, d, e, false);
}

// As tred1, but a ends up holding the orthogonal transformation, to be passed as z to TQLI2.
void tred2(Mat<float>& a, int n, Vec<float>& d, Vec<float>& e) {
  if (!tridiag_args_fit(a, n, d, e)) return;
  tred_core(a, n, d, e, true);
}

void TQLI1(Vec<float>& d, Vec<float>& e, int n) {
  init_err_mathgen();
  if (n < 1 || d.size() < n || e.size() < n) return;
  tqli_core(d, e, n, nullptr, " Too many iterations in TQLI1");
}

void TQLI2(Vec<float>& d, Vec<float>& e, int n, Mat<float>& z) {
  init_err_mathgen();
  if (n < 1 || d.size() < n || e.size() < n || z.rows() < n || z.cols() < n) return;
  tqli_core(d, e, n, &z, " Too many iterations in TQLI2");
}

void eigsrt(Vec<float>& d, Mat<float>& v, int n, int io) {
  if (n > d.size()) return;
  // For any other io the values are sorted alone, and their positions no longer match the columns
  // of v.
  bool move = io == 1;
  // Moving columns of a v smaller than n x n would separate values from vectors: refuse instead.
  if (move && (v.rows() < n || v.cols() < n)) return;
  sort_desc(d, move ? &v : nullptr, n);
}

namespace {

template <typename TA>
bool diag_prologue(const Mat<TA>& a, int n, Vec<float>& e_val, const char* mess) {
  // Clearing comes before the checks, so a refused call returns zeros rather than old values. An
  // order n <= 0 stops here without an error, while a matrix that is too small sets one.
  e_val.fill(0.0f);
  init_err_mathgen();
  if (n <= 0) return false;
  if (a.rows() < n || a.cols() < n) {
    Err_MathGen = true;
    Err_MathGen_Mess = mess;
    return false;
  }
  if (e_val.size() < n) e_val.resize(n, 0.0f);
  return true;
}

// Eigenvalues (decreasing) of the symmetric w of order n; w becomes the eigenvectors when want_vectors.
void symm_solve(Mat<float>& w, int n, Vec<float>& val, bool want_vectors) {
  // The three steps depend on each other: the reduction fills val and e, the iteration turns val
  // into eigenvalues, and sorting comes last so that w's columns move together with them.
  Vec<float> e(n);
  val.allocate(n);
  if (want_vectors) {
    tred_core(w, n, val, e, true);
    tqli_core(val, e, n, &w, " Too many iterations in TQLI2");
    sort_desc(val, &w, n);
  } else {
    tred_core(w, n, val, e, false);
    tqli_core(val, e, n, nullptr, " Too many iterations in TQLI1");
    sort_desc(val, nullptr, n);
  }
}

void symm_entry(const Mat<float>& a, int n, Vec<float>& e_val, Mat<float>* e_vect) {
  if (!diag_prologue(a, n, e_val, " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n "))
    return;
  Mat<float> w = leading_copy(a, n);
  Vec<float> val;
  symm_solve(w, n, val, e_vect != nullptr);
  for (int i = 1; i <= n; ++i) e_val(i) = val(i);
  if (e_vect) {
    // An array that is already large enough keeps its size, and only its leading n x n block is
    // written.
    if (e_vect->rows() < n || e_vect->cols() < n) e_vect->allocate(n, n);
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) (*e_vect)(i, j) = w(i, j);
  }
}

void herm_entry(const Mat<std::complex<float>>& a, int n, Vec<float>& e_val, Mat<std::complex<float>>* e_vect) {
  if (!diag_prologue(a, n, e_val, " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n "))
    return;
  // The Hermitian problem is solved as a real symmetric one of twice the order, with blocks Re and
  // -Im above Im and Re.
  int n2 = 2 * n;
  Mat<float> w(n2, n2);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      float re = a(i, j).real(), im = a(i, j).imag();
      w(i, j) = re;
      w(n + i, n + j) = re;
      w(n + i, j) = im;
      w(i, n + j) = -im;
    }
  Vec<float> val;
  symm_solve(w, n2, val, e_vect != nullptr);
  // Every eigenvalue appears twice in the doubled problem, and sorting puts the copies side by
  // side. Eigenvalues 7 and 2 give val = (7, 7, 2, 2), and the odd positions 1 and 3 are taken.
  for (int j = 1; j <= n; ++j) e_val(j) = val(2 * j - 1);
  if (e_vect) {
    if (e_vect->rows() < n || e_vect->cols() < n) e_vect->allocate(n, n);
    // The upper half of a real eigenvector is the real part and the lower half the imaginary part,
    // because the block layout reproduces the complex product.
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) (*e_vect)(i, j) = std::complex<float>(w(i, 2 * j - 1), w(n + i, 2 * j - 1));
  }
}

}  // namespace

void Diagonalize_SYMM(const Mat<float>& a, int n, Vec<float>& e_val) { symm_entry(a, n, e_val, nullptr); }
void Diagonalize_SYMM(const Mat<float>& a, int n, Vec<float>& e_val, Mat<float>& e_vect) {
  symm_entry(a, n, e_val, &e_vect);
}
void Diagonalize_HERM(const Mat<std::complex<float>>& a, int n, Vec<float>& e_val) {
  herm_entry(a, n, e_val, nullptr);
}
void Diagonalize_HERM(const Mat<std::complex<float>>& a, int n, Vec<float>& e_val,
                      Mat<std::complex<float>>& e_vect) {
  herm_entry(a, n, e_val, &e_vect);
}

}  // namespace orvl_math_general

// ---------------------------------------------------------------------------------------------------------
// Singular value decomposition, rank and linear dependence
// ---------------------------------------------------------------------------------------------------------

namespace orvl_math_general {

namespace {

template <typename T>
T pythag_t(T a, T b) {
  // Squaring only the ratio of smaller to larger avoids overflow in the squares. For 3 and 4 the
  // ratio is 0.75 and the result 4 * 1.25 = 5.
  T absa = std::fabs(a), absb = std::fabs(b);
  if (absa > absb) {
    T q = absb / absa;
    return absa * std::sqrt(T(1) + q * q);
  }
  // Here absb is the larger magnitude, so both are negligible; returning 0 avoids dividing zero by
  // zero.
  if (absb < vx::rt::tiny<T>()) return T(0);
  T q = absa / absb;
  return absb * std::sqrt(T(1) + q * q);
}

template <typename T>
Mat<T> outerprod_t(const Vec<T>& a, const Vec<T>& b) {
  Mat<T> r(a.size(), b.size());
  for (int j = 1; j <= b.size(); ++j)
    for (int i = 1; i <= a.size(); ++i) r(i, j) = a(i) * b(j);
  return r;
}

template <typename T>
void svd_t(Mat<T>& a, Vec<T>& w, Mat<T>& v, const char* dim_mess, const char* conv_mess) {
  init_err_mathgen();
  const int m = a.rows(), n = a.cols();
  // The sizes must match exactly, as nothing is resized here. On a mismatch a, w and v are left
  // untouched.
  if (w.size() != n || v.rows() != n || v.cols() != n) {
    Err_MathGen = true;
    Err_MathGen_Mess = dim_mess;
    return;
  }
  const T tiny = vx::rt::tiny<T>();
  const T zero = T(0), one = T(1), two = T(2);
  std::vector<T> e(static_cast<size_t>(n + 1), zero);  // superdiagonal, 1-based
  std::vector<T> tn(static_cast<size_t>(n + 1), zero), tm(static_cast<size_t>(m + 1), zero);
  auto sgn_sqrt = [](T s, T f) { return f >= T(0) ? -std::sqrt(s) : std::sqrt(s); };

  T g = zero, scale = zero, anorm = zero;
  for (int i = 1; i <= n; ++i) {
    int l = i + 1;
    // g and scale still carry the result of the previous row reflection, so the superdiagonal is
    // stored one pass late. For i = 1 both are zero, which makes e[1] zero.
    e[i] = scale * g;
    g = scale = zero;
    // With fewer rows than columns there is no column left to reflect once i > m, and w(i) becomes
    // 0.
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale += std::fabs(a(k, i));
      if (std::fabs(scale) > tiny) {
        T s = zero;
        for (int k = i; k <= m; ++k) {
          a(k, i) /= scale;
          s += a(k, i) * a(k, i);
        }
        T f = a(i, i);
        g = sgn_sqrt(s, f);
        // h is minus half the squared length of the reflection vector, which is why the updates
        // below add rather than subtract.
        T h = f * g - s;
        a(i, i) = f - g;
        for (int j = l; j <= n; ++j) {
          T t = zero;
          for (int k = i; k <= m; ++k) t += a(k, i) * a(k, j);
          tn[j] = t / h;
        }
        for (int j = l; j <= n; ++j)
          for (int k = i; k <= m; ++k) a(k, j) += a(k, i) * tn[j];
        // Undoing the scaling leaves the reflection vector in a, where the accumulation of U finds
        // it.
        for (int k = i; k <= m; ++k) a(k, i) *= scale;
      }
    }
    w(i) = scale * g;
    g = scale = zero;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale += std::fabs(a(i, k));
      if (std::fabs(scale) > tiny) {
        T s = zero;
        for (int k = l; k <= n; ++k) {
          a(i, k) /= scale;
          s += a(i, k) * a(i, k);
        }
        T f = a(i, l);
        g = sgn_sqrt(s, f);
        T h = f * g - s;
        a(i, l) = f - g;
        // e[l..n] holds the scaled row vector only for this update; later passes overwrite these
        // entries with the superdiagonal.
        for (int k = l; k <= n; ++k) e[k] = a(i, k) / h;
        for (int j = l; j <= m; ++j) {
          T t = zero;
          for (int k = l; k <= n; ++k) t += a(j, k) * a(i, k);
          tm[j] = t;
        }
        for (int k = l; k <= n; ++k)
          for (int j = l; j <= m; ++j) a(j, k) += tm[j] * e[k];
        for (int k = l; k <= n; ++k) a(i, k) *= scale;
      }
    }
  }
  // Sets the size against which the iteration judges an element to be negligible.
  for (int i = 1; i <= n; ++i) anorm = std::max(anorm, std::fabs(w(i)) + std::fabs(e[i]));

  // V is built from the last column backwards out of the row reflections stored in a. This has to
  // precede the U pass, which zeroes those rows.
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      int l = i + 1;
      g = e[l];
      if (std::fabs(g) > tiny) {
        // Two successive divisions avoid forming the product a(i, l) * g, which could underflow.
        for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
        for (int j = l; j <= n; ++j) {
          T t = zero;
          for (int k = l; k <= n; ++k) t += a(i, k) * v(k, j);
          tn[j] = t;
        }
        for (int j = l; j <= n; ++j)
          for (int k = l; k <= n; ++k) v(k, j) += v(k, i) * tn[j];
      }
      for (int j = l; j <= n; ++j) {
        v(i, j) = zero;
        v(j, i) = zero;
      }
    }
    v(i, i) = one;
  }

  // Only min(m, n) column reflections exist. Each one is expanded in place, so a turns from stored
  // reflection vectors into the columns of U.
  for (int i = std::min(m, n); i >= 1; --i) {
    int l = i + 1;
    g = w(i);
    for (int j = l; j <= n; ++j) a(i, j) = zero;
    if (std::fabs(g) > tiny) {
      g = one / g;
      for (int j = l; j <= n; ++j) {
        T t = zero;
        for (int k = l; k <= m; ++k) t += a(k, i) * a(k, j);
        tn[j] = (t / a(i, i)) * g;
      }
      for (int j = l; j <= n; ++j)
        for (int k = i; k <= m; ++k) a(k, j) += a(k, i) * tn[j];
      for (int k = i; k <= m; ++k) a(k, i) *= g;
    } else {
      // Without a reflection the column is cleared, and adding one to the diagonal afterwards
      // makes it a unit column.
      for (int k = i; k <= m; ++k) a(k, i) = zero;
    }
    a(i, i) += one;
  }

  // True when x disappears in rounding next to anorm, so the test adapts to both the matrix size
  // and the precision of T.
  auto negligible = [&](T x) { return std::fabs(x) + anorm == anorm; };
  auto rotate = [](Mat<T>& mat, int rows, int c1, int c2, T c, T s) {
    for (int r = 1; r <= rows; ++r) {
      T y = mat(r, c1), z = mat(r, c2);
      mat(r, c1) = y * c + z * s;
      mat(r, c2) = -y * s + z * c;
    }
  };

  // Singular values are settled from the last to the first. Each pass looks for a split point l,
  // then either accepts w(k) or sweeps the block l..k.
  for (int k = n; k >= 1; --k) {
    for (int its = 1;; ++its) {
      int l = k;
      for (; l >= 1; --l) {
        // e(1) is zero by construction; stopping at l = 1 also keeps w(0) out of reach for non-finite input.
        if (l == 1 || negligible(e[l])) break;
        // A negligible w(l-1) also permits a split, but e[l] must first be rotated away. The
        // rotations mix columns l-1 and i of U and leave V alone.
        if (negligible(w(l - 1))) {
          T c = zero, s = one;
          for (int i = l; i <= k; ++i) {
            T f = s * e[i];
            e[i] = c * e[i];
            if (negligible(f)) break;
            g = w(i);
            T h = pythag_t(f, g);
            w(i) = h;
            h = one / h;
            c = g * h;
            s = -f * h;
            rotate(a, m, l - 1, i, c, s);
          }
          break;
        }
      }
      T z = w(k);
      if (l == k) {
        // Singular values are made non-negative. Flipping the matching column of V keeps the
        // product U diag(w) V^T unchanged.
        if (z < zero) {
          w(k) = -z;
          for (int r = 1; r <= n; ++r) v(r, k) = -v(r, k);
        }
        break;
      }
      // The limit applies to each k. Returning here leaves a, w and v partly iterated, so callers
      // must look at Err_MathGen before using them.
      if (its == 500) {
        Err_MathGen = true;
        Err_MathGen_Mess = conv_mess;
        return;
      }
      // The shift is derived from the bottom 2 x 2 part of the block. Since l < k at this point,
      // index k - 1 is at least 1.
      T x = w(l), y = w(k - 1);
      g = e[k - 1];
      T h = e[k];
      T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (two * h * y);
      g = pythag_t(f, one);
      T sigma = f >= zero ? std::fabs(g) : -std::fabs(g);
      f = ((x - z) * (x + z) + h * (y / (f + sigma) - h)) / x;
      T c = one, s = one;
      // Each step makes two rotations: the first acts on V, the second on U, and together they
      // push the unwanted element one position down until it leaves the block.
      for (int j = l; j <= k - 1; ++j) {
        int i = j + 1;
        g = e[i];
        y = w(i);
        h = s * g;
        g = c * g;
        z = pythag_t(f, h);
        e[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = -x * s + g * c;
        h = y * s;
        y = y * c;
        rotate(v, n, j, i, c, s);
        z = pythag_t(f, h);
        w(j) = z;
        // When z is negligible any rotation will do, so c and s keep their values from the first
        // rotation instead of dividing by z.
        if (std::fabs(z) > tiny) {
          z = one / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = -s * g + c * y;
        rotate(a, m, j, i, c, s);
      }
      e[l] = zero;
      e[k] = f;
      w(k) = x;
    }
  }
}

template <typename T>
void rank_t(const Mat<T>& a, T tol, int& r, void (*svd)(Mat<T>&, Vec<T>&, Mat<T>&)) {
  // The decomposition overwrites its input, so it runs on a copy.
  Mat<T> work = a;
  int n = a.cols();
  Vec<T> w(n);
  Mat<T> v(n, n);
  svd(work, w, v);
  r = 0;
  // The SVD routine resets the error state on entry, so the flag describes this call. A failed
  // decomposition reports rank 0.
  if (Err_MathGen || n < 1) return;
  for (int i = 1; i <= n; ++i)
    if (w(i) > tol) ++r;
}

// Shared tail of the three dependence tests: checks, layout by the caller's filler, rank of the work matrix.
template <typename Fill>
void dependence_t(int a_size, int na, int b_rows, int b_cols, int li, int lj, bool& info, bool complex_layout,
                  const char* extent_mess, const char* vector_mess, Fill fill) {
  // Room for b plus one extra vector in either orientation: li = 2 and lj = 3 give order 4, or 8
  // with doubled complex storage. Unused rows and columns stay zero and add nothing to the rank.
  int order = complex_layout ? 2 * std::max(li, lj) + 2 : std::max(li, lj) + 1;
  init_err_mathgen();
  // Dependence is the preset answer, so every early return, including the error ones, reports
  // true.
  info = true;
  // Negative counts are refused as dimension errors: no layout can be built from them.
  if (li < 0 || lj < 0 || na < 0 || li > b_rows || lj > b_cols || na > a_size) {
    Err_MathGen = true;
    Err_MathGen_Mess = extent_mess;
    return;
  }
  Mat<double> work(order, order, 0.0);
  int vectors;
  // This case is tested first, so for a square b the vector a is treated as an extra row, not as a
  // column.
  if (na == lj) {
    // More vectors than components are always dependent, for example four vectors of length three,
    // so no rank is needed and no error is set.
    if (li + 1 > lj) return;
    fill(work, true);
    vectors = li + 1;
  } else if (na == li) {
    if (lj + 1 > li) return;
    fill(work, false);
    vectors = lj + 1;
  } else {
    Err_MathGen = true;
    Err_MathGen_Mess = vector_mess;
    return;
  }
  // Each complex vector is stored as two real ones, so full independence means twice the rank.
  if (complex_layout) vectors *= 2;
  int r = 0;
  // If the decomposition fails, r is 0 while vectors is at least 1, so info stays true and the
  // error remains set.
  rank_dp(work, 1.0e-6, r);
  if (r == vectors) info = false;
}

template <typename TA, typename TB>
void real_dependence(const Vec<TA>& a, int na, const Mat<TB>& b, int li, int lj, bool& info, const char* extent_mess,
                     const char* vector_mess) {
  dependence_t(a.size(), na, b.rows(), b.cols(), li, lj, info, false, extent_mess, vector_mess,
               [&](Mat<double>& w, bool as_row) {
                 // b occupies the top left corner in both orientations; only the place of a
                 // differs, as row li + 1 or column lj + 1.
                 for (int j = 1; j <= lj; ++j)
                   for (int i = 1; i <= li; ++i) w(i, j) = static_cast<double>(b(i, j));
                 if (as_row)
                   for (int j = 1; j <= lj; ++j) w(li + 1, j) = static_cast<double>(a(j));
                 else
                   for (int i = 1; i <= li; ++i) w(i, lj + 1) = static_cast<double>(a(i));
               });
}

}  // namespace

double pythag_dp(double a, double b) { return pythag_t(a, b); }
float pythag_sp(float a, float b) { return pythag_t(a, b); }
Mat<double> outerprod_dp(const Vec<double>& a, const Vec<double>& b) { return outerprod_t(a, b); }
Mat<float> outerprod_sp(const Vec<float>& a, const Vec<float>& b) { return outerprod_t(a, b); }

void SVDcmp_dp(Mat<double>& a, Vec<double>& w, Mat<double>& v) {
  svd_t(a, w, v, " => Physical dimensions of arguments in SVDcmp_dp are not compatible ",
        " => SVDcmp_dp: convergence not reached ! ");
}
void SVDcmp_sp(Mat<float>& a, Vec<float>& w, Mat<float>& v) {
  svd_t(a, w, v, " => Physical dimensions of arguments in SVDcmp_sp are not compatible ",
        " => SVDcmp_sp: convergence not reached ! ");
}

void rank_dp(const Mat<double>& a, double tol, int& r) { rank_t(a, tol, r, &SVDcmp_dp); }
void rank_sp(const Mat<float>& a, float tol, int& r) { rank_t(a, tol, r, &SVDcmp_sp); }

void Linear_DependentI(const Vec<int>& a, int na, const Mat<int>& b, int li, int lj, bool& info) {
  real_dependence(a, na, b, li, lj, info, " Linear_DependentI: Error in dimension of input matrix or vector",
                  " Linear_DependentI: input dimension of vector incompatible with matrix");
}

void Linear_DependentR(const Vec<float>& a, int na, const Mat<float>& b, int li, int lj, bool& info) {
  real_dependence(a, na, b, li, lj, info, " Linear_DependentR: Error in dimension of input matrix or vector",
                  " Linear_DependentR: input dimension of vector incompatible with matrix");
}

void Linear_DependentC(const Vec<std::complex<float>>& a, int na, const Mat<std::complex<float>>& b, int li, int lj,
                       bool& info) {
  dependence_t(a.size(), na, b.rows(), b.cols(), li, lj, info, true,
               " Linear_DependentC: Error in dimension of input matrix or vector",
               " Linear_DependentC: input dimension of vector incompatible with matrix",
               [&](Mat<double>& w, bool as_row) {
                 for (int j = 1; j <= lj; ++j)
                   for (int i = 1; i <= li; ++i) {
                     double re = static_cast<double>(b(i, j).real()), im = static_cast<double>(b(i, j).imag());
                     // A row z is stored as (re, im) and i*z as (-im, re), so real combinations of
                     // the two rows cover all complex multiples. The entry 1+2i becomes rows (1,
                     // 2) and (-2, 1).
                     if (as_row) {
                       w(i, j) = re;
                       w(i, lj + j) = im;
                       w(li + i, j) = -im;
                       w(li + i, lj + j) = re;
                     } else {
                       // The column layout is the transpose of that pattern: the entry 1+2i
                       // becomes columns (1, 2) and (-2, 1).
                       w(i, j) = re;
                       w(li + i, j) = im;
                       w(i, lj + j) = -im;
                       w(li + i, lj + j) = re;
                     }
                   }
                 if (as_row) {
                   for (int j = 1; j <= lj; ++j) {
                     double re = static_cast<double>(a(j).real()), im = static_cast<double>(a(j).imag());
                     // The two rows of a follow the 2 * li rows used by b and must use the same
                     // sign pattern, or the rank would compare unlike vectors.
                     w(2 * li + 1, j) = re;
                     w(2 * li + 1, lj + j) = im;
                     w(2 * li + 2, j) = -im;
                     w(2 * li + 2, lj + j) = re;
                   }
                 } else {
                   for (int i = 1; i <= li; ++i) {
                     double re = static_cast<double>(a(i).real()), im = static_cast<double>(a(i).imag());
                     // Here a takes the two columns after the 2 * lj columns of b, again in the
                     // pattern used for b.
                     w(i, 2 * lj + 1) = re;
                     w(li + i, 2 * lj + 1) = im;
                     w(i, 2 * lj + 2) = -im;
                     w(li + i, 2 * lj + 2) = re;
                   }
                 }
               });
}

}  // namespace orvl_math_general
