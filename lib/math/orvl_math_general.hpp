// General numerical mathematics: tolerance tests, degree trigonometry, special functions, integer arithmetic, sorting.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "math/orvl_math_general_state.hpp"
#include "rt/array.hpp"
#include "rt/intrinsics.hpp"
#include "rt/text.hpp"

namespace orvl_math_general {

// ---------------------------------------------------------------------------------------------
// Array shapes accepted by the whole-array routines: any 1-based vector with size() and v(i)
// (Vec, FVec) and any 1-based matrix with rows(), cols() and m(i,j) (Mat, FMat).
namespace detail {
// The element type is what a(1) returns on a const array, with reference and const stripped, so a
// vector returning const float& and one returning float by value both give float.
template <typename A>
using vec_elem_t = std::remove_cvref_t<decltype(std::declval<const A&>()(1))>;
template <typename A>
using mat_elem_t = std::remove_cvref_t<decltype(std::declval<const A&>()(1, 1))>;

// Only size() and one-index access are checked; lower bounds and contiguous storage are not part
// of the concept, so code that needs them must ensure them itself.
template <typename A>
concept AnyVec = requires(const A& a) {
  { a.size() } -> std::convertible_to<int>;
  a(1);
};
// The element type must match exactly, with no conversion. That is what lets the int, float and
// complex overloads further down share one name without ambiguity: a vector of double matches
// neither VecOf<int> nor VecOf<float>.
template <typename A, typename T>
concept VecOf = AnyVec<A> && std::same_as<vec_elem_t<A>, T>;

template <typename A>
concept AnyMat = requires(const A& a) {
  { a.rows() } -> std::convertible_to<int>;
  { a.cols() } -> std::convertible_to<int>;
  a(1, 1);
};
template <typename A, typename T>
concept MatOf = AnyMat<A> && std::same_as<mat_elem_t<A>, T>;
}  // namespace detail

namespace detail {
inline int vsize(const AnyVec auto& a) { return static_cast<int>(a.size()); }
// Limits n from above only. A negative n comes back unchanged, so callers either test for n < 1 or
// rely on loops starting at 1 that then do not run.
inline int clamp_n(int n, int size) { return std::min(n, size); }
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Tolerance

inline void set_epsg(float eps) { epsg = eps; }
// The tolerance is one shared variable read at the time of each test, so a change here affects the
// later results of every tolerance test in this header, not just those of the code that set it.
inline void set_epsg_default() { epsg = 1.0e-5f; }

// ---------------------------------------------------------------------------------------------
// Trigonometry in degrees

namespace detail {
// pi/180, the factor from degrees to radians; to_deg_dp is its reciprocal, 180/pi, and the two
// must stay consistent for round trips to agree.
inline constexpr double to_rad_dp = 0.017453292519943295;
inline constexpr double to_deg_dp = 57.29577951308232;
}  // namespace detail

double acosd_dp(double x);
float acosd_sp(float x);
double asind_dp(double x);
float asind_sp(float x);
double atan2d_dp(double y, double x);
float atan2d_sp(float y, float x);
double atand_dp(double x);
float atand_sp(float x);
double cosd_dp(double x);
float cosd_sp(float x);
double sind_dp(double x);
float sind_sp(float x);
double tand_dp(double x);
float tand_sp(float x);

// The unsuffixed names choose precision by argument type. An integer argument converts equally
// well to float and double, so acosd(1) is ambiguous and does not compile; write 1.0 or 1.0f. For
// atan2d, mixing a float with a double is ambiguous too.
inline double acosd(double x) { return acosd_dp(x); }
inline float acosd(float x) { return acosd_sp(x); }
inline double asind(double x) { return asind_dp(x); }
inline float asind(float x) { return asind_sp(x); }
inline double atan2d(double y, double x) { return atan2d_dp(y, x); }
inline float atan2d(float y, float x) { return atan2d_sp(y, x); }
inline double atand(double x) { return atand_dp(x); }
inline float atand(float x) { return atand_sp(x); }
inline double cosd(double x) { return cosd_dp(x); }
inline float cosd(float x) { return cosd_sp(x); }
inline double sind(double x) { return sind_dp(x); }
inline float sind(float x) { return sind_sp(x); }
inline double tand(double x) { return tand_dp(x); }
inline float tand(float x) { return tand_sp(x); }

// ---------------------------------------------------------------------------------------------
// Tolerance tests

namespace detail {
// A NaN is never greater than the tolerance, so it passes: hence "not greater" rather than "<=".
inline bool within_epsg(float d) { return !(std::fabs(d) > epsg); }
// The tolerance is stored as a float and widened here, so a double is compared with the rounded
// float value, not with the decimal literal it was set from.
inline bool within_epsg(double d) { return !(std::fabs(d) > static_cast<double>(epsg)); }

// The squares are formed in double because the square of a large float, say 1e30, would overflow
// in single precision, while 1e60 fits a double easily.
inline double modulus_dp(std::complex<float> v) {
  double re = static_cast<double>(v.real()), im = static_cast<double>(v.imag());
  return std::sqrt(re * re + im * im);
}
}  // namespace detail

inline bool negligibler(float v) { return detail::within_epsg(v); }
inline bool negligiblec(std::complex<float> v) { return detail::within_epsg(detail::modulus_dp(v)); }
inline bool negligible(float v) { return negligibler(v); }
inline bool negligible(std::complex<float> v) { return negligiblec(v); }

namespace detail {
// Integers are tested exactly and ignore epsg.
inline bool nonzero_comp(int v) { return v != 0; }
// The exact complement of within_epsg: a NaN is not greater than the tolerance, so it counts as a
// zero component here.
inline bool nonzero_comp(float v) { return std::fabs(v) > epsg; }
inline bool nonzero_comp(std::complex<float> v) { return modulus_dp(v) > static_cast<double>(epsg); }

// Both integers are converted before dividing, so 1 and 2 give 0.5 and not the truncated 0.
inline float colin_quot(int a, int b) { return static_cast<float>(a) / static_cast<float>(b); }
inline float colin_quot(float a, float b) { return a / b; }
// Divides as a * conj(b) / |b|^2, computed in double and narrowed at the end. For a = 1+i and b =
// 1-i, a * conj(b) is 2i and |b|^2 is 2, so the quotient is i. The caller must make sure b is not
// zero.
inline std::complex<float> colin_quot(std::complex<float> a, std::complex<float> b) {
  std::complex<double> ad(static_cast<double>(a.real()), static_cast<double>(a.imag())),
      bd(static_cast<double>(b.real()), static_cast<double>(b.imag()));
  double b2 = bd.real() * bd.real() + bd.imag() * bd.imag();
  std::complex<double> q = ad * std::conj(bd);
  return std::complex<float>(static_cast<float>(q.real() / b2), static_cast<float>(q.imag() / b2));
}
// True when a differs from c * b by more than the tolerance. Integers go through float as well,
// because the ratio c is generally not an integer.
inline bool colin_off(int a, float c, int b) {
  return !within_epsg(static_cast<float>(a) - c * static_cast<float>(b));
}
inline bool colin_off(float a, float c, float b) { return !within_epsg(a - c * b); }
inline bool colin_off(std::complex<float> a, std::complex<float> c, std::complex<float> b) {
  return !within_epsg(modulus_dp(a - c * b));
}

// Two vectors with no component outside the tolerance (or n < 1) count as co-linear: the null
// vector is a multiple of the null vector. One null and one non-null vector are not.
template <typename A, typename B>
bool co_linear_t(const A& a, const B& b, int n) {
  // Components beyond the shorter vector are not looked at, so vectors of different length are
  // compared over their common part.
  n = std::min({n, vsize(a), vsize(b)});
  int ia = 0, ib = 0;
  for (int i = 1; i <= n; ++i)
    if (nonzero_comp(a(i))) { ia = i; break; }
  for (int i = 1; i <= n; ++i)
    if (nonzero_comp(b(i))) { ib = i; break; }
  // If a = c * b with c not zero, both vectors have their first significant component at the same
  // position, so differing positions settle the answer before any division.
  if (ia != ib) return false;
  if (ia == 0) return true;
  // With a non-negative tolerance, b(ib) has passed nonzero_comp and cannot be a zero divisor. For
  // a = (0,2,4) and b = (0,1,2) the position is 2 and c = 2, and every residual is 0. With b =
  // (0,1,3) the last residual is 4 - 6 = -2, so the result is false.
  auto c = colin_quot(a(ia), b(ib));
  for (int i = 1; i <= n; ++i)
    if (colin_off(a(i), c, b(i))) return false;
  return true;
}
}  // namespace detail

template <detail::VecOf<std::complex<float>> A, detail::VecOf<std::complex<float>> B>
bool co_linear_c(const A& a, const B& b, int n) { return detail::co_linear_t(a, b, n); }
template <detail::VecOf<int> A, detail::VecOf<int> B>
bool co_linear_i(const A& a, const B& b, int n) { return detail::co_linear_t(a, b, n); }
template <detail::VecOf<float> A, detail::VecOf<float> B>
bool co_linear_r(const A& a, const B& b, int n) { return detail::co_linear_t(a, b, n); }
template <detail::VecOf<std::complex<float>> A, detail::VecOf<std::complex<float>> B>
bool co_linear(const A& a, const B& b, int n) { return co_linear_c(a, b, n); }
template <detail::VecOf<int> A, detail::VecOf<int> B>
bool co_linear(const A& a, const B& b, int n) { return co_linear_i(a, b, n); }
template <detail::VecOf<float> A, detail::VecOf<float> B>
bool co_linear(const A& a, const B& b, int n) { return co_linear_r(a, b, n); }

template <detail::MatOf<int> A, detail::MatOf<int> B>
bool equal_matrix_i(const A& a, const B& b, int n) {
  // Compares only the leading n by n block, cut down to what both matrices hold. A difference in
  // shape is therefore not reported, and n < 1 gives true because there is nothing to compare.
  n = std::min({n, a.rows(), a.cols(), b.rows(), b.cols()});
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (a(i, j) != b(i, j)) return false;
  return true;
}
template <detail::MatOf<float> A, detail::MatOf<float> B>
bool equal_matrix_r(const A& a, const B& b, int n) {
  n = std::min({n, a.rows(), a.cols(), b.rows(), b.cols()});
  // The test is on the difference, so NaN entries pass, and so do two infinities of the same sign,
  // whose difference is NaN. An infinity against a finite value fails.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (!detail::within_epsg(a(i, j) - b(i, j))) return false;
  return true;
}
template <detail::MatOf<int> A, detail::MatOf<int> B>
bool equal_matrix(const A& a, const B& b, int n) { return equal_matrix_i(a, b, n); }
template <detail::MatOf<float> A, detail::MatOf<float> B>
bool equal_matrix(const A& a, const B& b, int n) { return equal_matrix_r(a, b, n); }

template <detail::VecOf<int> A, detail::VecOf<int> B>
bool equal_vector_i(const A& a, const B& b, int n) {
  // As with the matrices, a length mismatch is not a failure: only the common first n components
  // decide, and an empty comparison is true.
  n = std::min({n, detail::vsize(a), detail::vsize(b)});
  for (int i = 1; i <= n; ++i)
    if (a(i) != b(i)) return false;
  return true;
}
template <detail::VecOf<float> A, detail::VecOf<float> B>
bool equal_vector_r(const A& a, const B& b, int n) {
  n = std::min({n, detail::vsize(a), detail::vsize(b)});
  for (int i = 1; i <= n; ++i)
    if (!detail::within_epsg(a(i) - b(i))) return false;
  return true;
}
template <detail::VecOf<int> A, detail::VecOf<int> B>
bool equal_vector(const A& a, const B& b, int n) { return equal_vector_i(a, b, n); }
template <detail::VecOf<float> A, detail::VecOf<float> B>
bool equal_vector(const A& a, const B& b, int n) { return equal_vector_r(a, b, n); }

// Integer-valued real: a value whose nearest integer is outside the 32-bit range never passes;
// a NaN passes like every other NaN tolerance test.
inline bool zbelongn(float a) {
  // Must come before the range test, which a NaN would fail.
  if (std::isnan(a)) return true;
  // The upper bound is exclusive because 2^31 does not fit an int, while the lower bound -2^31
  // does. Checking first keeps the conversion to int in range.
  if (!(a >= -2147483648.0f && a < 2147483648.0f)) return false;
  int k = vx::rt::nint(a);
  // For a = 2.5 the distance to the nearest integer is 0.5, so it fails at the default tolerance.
  // From a magnitude of 2^23 upward floats have no fractional part, so the difference is 0.
  return detail::within_epsg(static_cast<float>(k) - a);
}
template <detail::VecOf<float> A>
bool zbelongv(const A& a) {
  // Stops at the first element that is not integer-valued; an empty vector passes.
  for (int i = 1; i <= detail::vsize(a); ++i)
    if (!zbelongn(a(i))) return false;
  return true;
}
template <detail::MatOf<float> A>
bool zbelongm(const A& a) {
  for (int j = 1; j <= a.cols(); ++j)
    for (int i = 1; i <= a.rows(); ++i)
      if (!zbelongn(a(i, j))) return false;
  return true;
}
inline bool zbelong(float a) { return zbelongn(a); }
template <detail::VecOf<float> A>
bool zbelong(const A& a) { return zbelongv(a); }
template <detail::MatOf<float> A>
bool zbelong(const A& a) { return zbelongm(a); }

// ---------------------------------------------------------------------------------------------
// Location and limits

template <detail::VecOf<int> A>
int imaxloc_i(const A& arr) {
  // The strict comparison keeps the first of several equal maxima: (3,7,7) gives 2. An empty
  // array, or one filled with the smallest int, leaves pos at 1, so callers must check for
  // emptiness before using the result as an index.
  int best = std::numeric_limits<int>::min(), pos = 1;
  for (int i = 1; i <= detail::vsize(arr); ++i)
    if (arr(i) > best) { best = arr(i); pos = i; }
  return pos;
}
template <detail::VecOf<float> A>
int imaxloc_r(const A& arr) {
  // Starting from minus infinity lets any larger finite value win. A NaN fails the comparison and
  // is passed over; if nothing wins, the result is 1.
  float best = -std::numeric_limits<float>::infinity();
  int pos = 1;
  for (int i = 1; i <= detail::vsize(arr); ++i)
    if (arr(i) > best) { best = arr(i); pos = i; }
  return pos;
}
template <detail::VecOf<int> A>
int iminloc_i(const A& arr) {
  // Mirror of imaxloc_i: the first of equal minima is returned, and 1 when the array is empty.
  int best = std::numeric_limits<int>::max(), pos = 1;
  for (int i = 1; i <= detail::vsize(arr); ++i)
    if (arr(i) < best) { best = arr(i); pos = i; }
  return pos;
}
template <detail::VecOf<float> A>
int iminloc_r(const A& arr) {
  float best = std::numeric_limits<float>::infinity();
  int pos = 1;
  for (int i = 1; i <= detail::vsize(arr); ++i)
    if (arr(i) < best) { best = arr(i); pos = i; }
  return pos;
}
template <detail::VecOf<int> A> int imaxloc(const A& arr) { return imaxloc_i(arr); }
template <detail::VecOf<float> A> int imaxloc(const A& arr) { return imaxloc_r(arr); }
template <detail::VecOf<int> A> int iminloc(const A& arr) { return iminloc_i(arr); }
template <detail::VecOf<float> A> int iminloc(const A& arr) { return iminloc_r(arr); }

namespace detail {
// An empty table (n < 1) has no interval: the result is 0.
template <typename A, typename T>
int locate_t(const A& xx, int n, T x) {
  // Requires xx to be in ascending order over 1..n; the bisection does not check this.
  n = clamp_n(n, vsize(xx));
  if (n < 1) return 0;
  // The end cases come first so that values outside the table map to its ends: 1 at or below the
  // first entry, n at or above the last. A NaN passes both tests, fails every later comparison and
  // ends with 0.
  if (x <= xx(1)) return 1;
  if (x >= xx(n)) return n;
  // Positions 0 and n + 1 are imaginary ends that are not read, since mid lies strictly between lo
  // and hi. For ordered values the loop keeps xx(lo) < x <= xx(hi).
  int lo = 0, hi = n + 1;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    // A value equal to an interior entry goes to the interval below it. For xx = (1,3,5,7) and x =
    // 5, mid = 2 sets lo = 2, then mid = 3 sets hi = 3, and the result is 2.
    if (x > xx(mid)) lo = mid; else hi = mid;
  }
  return lo;
}
}  // namespace detail

template <detail::VecOf<int> A> int locate_i(const A& xx, int n, int x) { return detail::locate_t(xx, n, x); }
template <detail::VecOf<float> A> int locate_r(const A& xx, int n, float x) { return detail::locate_t(xx, n, x); }
template <detail::VecOf<int> A> int locate_ib(const A& xx, int x) { return detail::locate_t(xx, detail::vsize(xx), x); }
template <detail::VecOf<float> A> int locate_rb(const A& xx, float x) { return detail::locate_t(xx, detail::vsize(xx), x); }
template <detail::VecOf<int> A> int locate(const A& xx, int n, int x) { return locate_i(xx, n, x); }
template <detail::VecOf<float> A> int locate(const A& xx, int n, float x) { return locate_r(xx, n, x); }
template <detail::VecOf<int> A> int locate(const A& xx, int x) { return locate_ib(xx, x); }
template <detail::VecOf<float> A> int locate(const A& xx, float x) { return locate_rb(xx, x); }

namespace detail {
template <typename L, typename V>
bool in_limits_t(int n, const L& limits, const V& v) {
  // Column i of limits belongs to v(i), with row 1 as the lower bound and row 2 as the upper one.
  // Extra columns or extra components are ignored.
  n = std::min({n, limits.cols(), vsize(v)});
  // Without both rows there are no bounds to read, so the loop is emptied and the result is true.
  if (limits.rows() < 2) n = std::min(n, 0);
  // Both bounds are inclusive. The negated form makes a NaN fail, unlike in the tolerance tests
  // above, where a NaN passes.
  for (int i = 1; i <= n; ++i)
    if (!(limits(1, i) <= v(i) && v(i) <= limits(2, i))) return false;
  return true;
}
}  // namespace detail

template <detail::MatOf<int> L, detail::VecOf<int> V>
bool in_limits_int(int n, const L& limits, const V& v) { return detail::in_limits_t(n, limits, v); }
template <detail::MatOf<double> L, detail::VecOf<double> V>
bool in_limits_dp(int n, const L& limits, const V& v) { return detail::in_limits_t(n, limits, v); }
template <detail::MatOf<float> L, detail::VecOf<float> V>
bool in_limits_sp(int n, const L& limits, const V& v) { return detail::in_limits_t(n, limits, v); }
template <detail::MatOf<int> L, detail::VecOf<int> V>
bool in_limits(int n, const L& limits, const V& v) { return in_limits_int(n, limits, v); }
template <detail::MatOf<double> L, detail::VecOf<double> V>
bool in_limits(int n, const L& limits, const V& v) { return in_limits_dp(n, limits, v); }
template <detail::MatOf<float> L, detail::VecOf<float> V>
bool in_limits(int n, const L& limits, const V& v) { return in_limits_sp(n, limits, v); }

// ---------------------------------------------------------------------------------------------
// Matrix and vector tools

namespace detail {
template <typename T, typename A>
vx::rt::Mat<T> triangular_t(const A& a, int n, bool lower) {
  // The result has order n even when a is smaller; entries that a cannot supply stay 0. A negative
  // n gives an empty matrix.
  vx::rt::Mat<T> r(std::max(n, 0), std::max(n, 0), T(0));
  int m = std::min({n, a.rows(), a.cols()});
  // The diagonal belongs to both triangles. For a with rows (1,2) and (3,4), the lower form has
  // rows (1,0) and (3,4), and the upper form has rows (1,2) and (0,4).
  for (int j = 1; j <= m; ++j)
    for (int i = 1; i <= m; ++i)
      if (lower ? (j <= i) : (i <= j)) r(i, j) = a(i, j);
  return r;
}
template <typename T, typename A>
T trace_t(const A& a) {
  T s = T(0);
  // A rectangular matrix is summed along the diagonal of its largest leading square block; an
  // empty one gives 0.
  int m = std::min(a.rows(), a.cols());
  for (int i = 1; i <= m; ++i) s += a(i, i);
  return s;
}
}  // namespace detail

template <detail::MatOf<int> A> vx::rt::Mat<int> lower_triangular_i(const A& a, int n) { return detail::triangular_t<int>(a, n, true); }
template <detail::MatOf<float> A> vx::rt::Mat<float> lower_triangular_r(const A& a, int n) { return detail::triangular_t<float>(a, n, true); }
template <detail::MatOf<int> A> vx::rt::Mat<int> upper_triangular_i(const A& a, int n) { return detail::triangular_t<int>(a, n, false); }
template <detail::MatOf<float> A> vx::rt::Mat<float> upper_triangular_r(const A& a, int n) { return detail::triangular_t<float>(a, n, false); }
template <detail::MatOf<int> A> vx::rt::Mat<int> lower_triangular(const A& a, int n) { return lower_triangular_i(a, n); }
template <detail::MatOf<float> A> vx::rt::Mat<float> lower_triangular(const A& a, int n) { return lower_triangular_r(a, n); }
template <detail::MatOf<int> A> vx::rt::Mat<int> upper_triangular(const A& a, int n) { return upper_triangular_i(a, n); }
template <detail::MatOf<float> A> vx::rt::Mat<float> upper_triangular(const A& a, int n) { return upper_triangular_r(a, n); }

template <detail::MatOf<std::complex<float>> A> std::complex<float> trace_c(const A& a) { return detail::trace_t<std::complex<float>>(a); }
template <detail::MatOf<int> A> int trace_i(const A& a) { return detail::trace_t<int>(a); }
template <detail::MatOf<float> A> float trace_r(const A& a) { return detail::trace_t<float>(a); }
template <detail::MatOf<std::complex<float>> A> std::complex<float> trace(const A& a) { return trace_c(a); }
template <detail::MatOf<int> A> int trace(const A& a) { return trace_i(a); }
template <detail::MatOf<float> A> float trace(const A& a) { return trace_r(a); }

namespace detail {
// The metric must be square of the vectors' order; anything else is a shape mismatch.
template <typename X, typename Y, typename G>
bool metric_shape_ok(const X& x, const Y& y, const G& g) {
  // scalar_t indexes g and y by the length of x without checking, so this test has to come before
  // it.
  int n = vsize(x);
  return vsize(y) == n && g.rows() == n && g.cols() == n;
}
template <typename X, typename Y, typename G>
float scalar_t(const X& x, const Y& y, const G& g) {
  // Computes x^T G y in two steps: first t = G y, then the dot product of x and t. With G =
  // diag(4,9) and x = y = (1,1), t is (4,9) and the result is 13. Integer components are converted
  // to float before they are multiplied.
  int n = vsize(x);
  std::vector<float> t(static_cast<size_t>(n), 0.0f);
  for (int m = 1; m <= n; ++m)
    for (int k = 1; k <= n; ++k) t[static_cast<size_t>(k - 1)] += g(k, m) * static_cast<float>(y(m));
  float s = 0.0f;
  for (int k = 1; k <= n; ++k) s += static_cast<float>(x(k)) * t[static_cast<size_t>(k - 1)];
  return s;
}
}  // namespace detail

template <detail::VecOf<int> X, detail::MatOf<float> G>
float norm_i(const X& x, const G& g) {
  // A shape mismatch is signalled by the value of tiny<float>() and not by an error flag, so a
  // caller that must tell it from a real length has to compare the shapes itself.
  if (!detail::metric_shape_ok(x, x, g)) return vx::rt::tiny<float>();
  // This is a length only for a metric that gives x a non-negative square; a negative one makes
  // the square root NaN.
  return std::sqrt(detail::scalar_t(x, x, g));
}
template <detail::VecOf<float> X, detail::MatOf<float> G>
float norm_r(const X& x, const G& g) {
  if (!detail::metric_shape_ok(x, x, g)) return vx::rt::tiny<float>();
  return std::sqrt(detail::scalar_t(x, x, g));
}
template <detail::VecOf<int> X, detail::MatOf<float> G> float norm(const X& x, const G& g) { return norm_i(x, g); }
template <detail::VecOf<float> X, detail::MatOf<float> G> float norm(const X& x, const G& g) { return norm_r(x, g); }

template <detail::VecOf<int> X, detail::VecOf<int> Y, detail::MatOf<float> G>
float scalar_i(const X& x, const Y& y, const G& g) {
  // Same mismatch value as the norms. A real scalar product can be zero or negative, so the sign
  // of the result says nothing about whether the shapes agreed.
  if (!detail::metric_shape_ok(x, y, g)) return vx::rt::tiny<float>();
  return detail::scalar_t(x, y, g);
}
template <detail::VecOf<float> X, detail::VecOf<float> Y, detail::MatOf<float> G>
float scalar_r(const X& x, const Y& y, const G& g) {
  if (!detail::metric_shape_ok(x, y, g)) return vx::rt::tiny<float>();
  return detail::scalar_t(x, y, g);
}
template <detail::VecOf<int> X, detail::VecOf<int> Y, detail::MatOf<float> G>
float scalar(const X& x, const Y& y, const G& g) { return scalar_i(x, y, g); }
template <detail::VecOf<float> X, detail::VecOf<float> Y, detail::MatOf<float> G>
float scalar(const X& x, const Y& y, const G& g) { return scalar_r(x, y, g); }

// Three-sum Euclidean length (MINPACK enorm), single precision throughout.
template <detail::VecOf<float> A>
float euclidean_norm(int n, const A& x) {
  n = detail::clamp_n(n, detail::vsize(x));
  if (n <= 0) return 0.0f;
  // Components are split by size so that squaring neither overflows nor vanishes: between the two
  // limits they are squared directly, outside them they are scaled first. The square of 1.304e19
  // is about 1.7e38, still below the float maximum of about 3.4e38.
  const float rdwarf = 3.834e-20f, rgiant = 1.304e19f;
  float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, x1max = 0.0f, x3max = 0.0f;
  // Dividing by n keeps the whole sum of middle squares within range, not just one square.
  const float agiant = rgiant / static_cast<float>(n);
  for (int i = 1; i <= n; ++i) {
    float a = std::fabs(x(i));
    if (a > rdwarf && a < agiant) {
      s2 = s2 + a * a;
    } else if (a > rdwarf) {
      // x1max^2 * s1 stays equal to the sum of the large squares. A new maximum rescales the old
      // sum and adds 1 for itself: 3e19 gives s1 = 1, then 4e19 gives 1 + 0.75^2 = 1.5625, and
      // 4e19 * sqrt(1.5625) = 5e19, with no square of a raw component formed.
      if (a > x1max) {
        float r = x1max / a;
        s1 = 1.0f + s1 * (r * r);
        x1max = a;
      } else {
        float r = a / x1max;
        s1 = s1 + r * r;
      }
    } else {
      // The same scaling for tiny components, with x3max and s3. The zero test in the other branch
      // is needed because x3max may still be 0, and 0/0 would turn the sum into NaN.
      if (a > x3max) {
        float r = x3max / a;
        s3 = 1.0f + s3 * (r * r);
        x3max = a;
      } else if (a != 0.0f) {
        float r = a / x3max;
        s3 = s3 + r * r;
      }
    }
  }
  // The tiny sum is dropped here because it cannot matter next to a large component. Dividing s2
  // by x1max twice avoids squaring x1max, which could overflow.
  if (s1 != 0.0f) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  // Both branches give sqrt(s2 + x3max^2 * s3). The larger of s2 and x3max is factored out, so the
  // quotient between them stays at most 1.
  if (s2 != 0.0f) {
    if (s2 >= x3max) return std::sqrt(s2 * (1.0f + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * (s2 / x3max + x3max * s3));
  }
  // Only tiny components were seen. For an all-zero vector x3max and s3 are both 0, and so is the
  // result.
  return x3max * std::sqrt(s3);
}

template <detail::VecOf<float> A>
A modulo_lat(const A& u) {
  // Starting from a copy gives the result the shape of u without needing a sizing constructor for
  // A.
  A r = u;
  for (int i = 1; i <= detail::vsize(u); ++i) {
    // Adding 10 before cutting off the integer part maps slightly negative values into [0,1):
    // -0.25 becomes 9.75 and then 0.75. This holds for u(i) >= -10, because trunc rounds toward
    // zero and a negative sum would keep a negative fraction.
    float y = u(i) + 10.0f;
    r(i) = y - std::trunc(y);
  }
  return r;
}

// Angle of the point (x, y); the presence of deg (never its value) selects degrees.
void rtan_dp(double y, double x, double& ang, std::optional<std::string_view> deg = std::nullopt);
void rtan_sp(float y, float x, float& ang, std::optional<std::string_view> deg = std::nullopt);
inline void rtan(double y, double x, double& ang, std::optional<std::string_view> deg = std::nullopt) { rtan_dp(y, x, ang, deg); }
inline void rtan(float y, float x, float& ang, std::optional<std::string_view> deg = std::nullopt) { rtan_sp(y, x, ang, deg); }

// Median of x(1..n) by quickselect; x(1..n) is left partially reordered.
void am_median_impl(float* x, int n, float& xmed);
template <detail::VecOf<float> A>
void am_median(A& x, int n, float& xmed) {
  n = detail::clamp_n(n, detail::vsize(x));
  // Must come before &x(1), since an empty array has no first element to take the address of. The
  // median of nothing is reported as 0.
  if (n < 1) { xmed = 0.0f; return; }
  // The implementation receives a bare pointer and a count, so A has to store its elements
  // contiguously.
  am_median_impl(&x(1), n, xmed);
}

// ---------------------------------------------------------------------------------------------
// Special functions and integer arithmetic

namespace detail {
constexpr vx::rt::FVec<int, 1000> make_primes() {
  vx::rt::FVec<int, 1000> p{};
  int count = 0;
  for (int c = 2; count < 1000; ++c) {
    bool is_prime = true;
    // Trial division by the primes found so far is enough: candidates rise one by one, so every
    // prime up to the square root of c is already in the table. The <= matters for squares of
    // primes: 49 is rejected only when k reaches 7. The member v is indexed from 0 here, while
    // primes(i) counts from 1.
    for (int k = 0; k < count && p.v[k] * p.v[k] <= c; ++k)
      if (c % p.v[k] == 0) { is_prime = false; break; }
    if (is_prime) p.v[count++] = c;
  }
  return p;
}
}  // namespace detail

// The first 1000 primes, primes(1) = 2 ... primes(1000) = 7919.
inline constexpr vx::rt::FVec<int, 1000> primes = detail::make_primes();

float bessj0(float x);
float bessj1(float x);
float bessj(int n, float x);
float erf(float x);
int factorial(int n);
int pgcd(int a, int b);
int ppcm(int a, int b);

template <detail::VecOf<int> A>
bool co_prime(const A& v, std::optional<int> imax = std::nullopt) {
  int nv = detail::vsize(v);
  if (nv < 1) return false;
  // Magnitudes are kept in long long because the absolute value of the smallest int does not fit
  // an int.
  long long amax = 0;
  for (int i = 1; i <= nv; ++i) amax = std::max(amax, std::llabs(static_cast<long long>(v(i))));
  // A largest magnitude of 1 means some entry is 1 or -1, which rules out a common factor. If all
  // entries are 0, every integer divides them, so they are not co-prime.
  if (amax == 1) return true;
  if (amax == 0) return false;
  // imax replaces the largest magnitude as the bound of the search, and common primes well above
  // it are not tried. For (22,33) with imax = 7 the search ends at 7 and gives true; without imax
  // it reaches 11 and gives false.
  long long b = imax ? static_cast<long long>(*imax) : amax;
  int k = 1000;
  // k becomes the index of the first prime not below b. For b = 6 that is 4, the prime 7. Larger
  // bounds use the whole table.
  if (b <= 7919) {
    k = 1;
    while (k < 1000 && primes(k) < b) ++k;
  }
  for (int ip = 1; ip <= k; ++ip) {
    int p = primes(ip);
    bool all = true;
    for (int i = 1; i <= nv; ++i)
      if (v(i) % p != 0) { all = false; break; }
    if (all) return false;
  }
  return true;
}

template <detail::VecOf<int> A, detail::VecOf<int> B>
void co_prime_vector(const A& v, B& cop, int& f) {
  // Set before the early returns, so f has a defined value on every path.
  f = 1;
  int nv = std::min(detail::vsize(v), detail::vsize(cop));
  // The division works in place on this copy, leaving v unchanged. Entries of cop beyond the
  // length of v are not touched.
  for (int i = 1; i <= nv; ++i) cop(i) = v(i);
  long long m = 0;
  for (int i = 1; i <= nv; ++i) m = std::max(m, std::llabs(static_cast<long long>(cop(i))));
  // Besides saving work, this protects the loop below: with all entries zero, or with no entries
  // at all, every prime would divide for ever and the inner loop would not end.
  if (m <= 1) return;
  int k = 0;
  // The reduction needs a table prime above the largest magnitude as its stopping point, so it
  // takes place only when that magnitude is below 7919.
  for (int ip = 1; ip <= 1000; ++ip)
    if (primes(ip) > m) { k = ip; break; }
  if (k == 0) return;
  int factor = 1;
  for (int ip = 1; ip <= k; ++ip) {
    int p = primes(ip);
    // A prime is retried until it fails, so that powers come out completely. For (12,18), 2 gives
    // (6,9), then 3 gives (2,3), and factor is 6; v(i) equals factor * cop(i) throughout.
    for (;;) {
      bool all = true;
      for (int i = 1; i <= nv; ++i)
        if (cop(i) % p != 0) { all = false; break; }
      if (!all) break;
      factor *= p;
      for (int i = 1; i <= nv; ++i) cop(i) /= p;
    }
  }
  f = factor;
}
template <detail::VecOf<int> A, detail::VecOf<int> B>
void co_prime_vector(const A& v, B& cop) {
  int f = 1;
  co_prime_vector(v, cop, f);
}

// ---------------------------------------------------------------------------------------------
// Sorting and swaps

namespace detail {
// Work stacks of the two index sorts: pairs (lower, upper) of pending stretches.
inline vx::rt::FVec<int, 50> sort_i_stack{};
// These stacks are shared by the whole program, so two float sorts must not run at the same time:
// each would overwrite the pending stretches of the other. The same holds for integer sorts and
// their stack.
inline vx::rt::FVec<int, 50> sort_r_stack{};

template <typename V, typename O, typename S>
void index_sort_t(const V& values, int n, O& order, S& istack) {
  init_err_mathgen();
  n = std::min({n, vsize(values), vsize(order)});
  if (n <= 0) return;
  constexpr int nstack = 50, m = 7;
  // Keys are read through order and are not moved; sorting only permutes order, so
  // values(order(1)) is the smallest key at the end.
  auto val = [&](int k) { return values(order(k)); };
  auto exch = [&](int p, int q) { int t = order(p); order(p) = order(q); order(q) = t; };
  for (int k = 1; k <= n; ++k) order(k) = k;
  istack.fill(0);
  int jstack = 0, l = 1, ir = n;
  for (;;) {
    // Stretches of up to 7 entries are finished by insertion sort, which costs less than
    // partitioning them further.
    if (ir - l < m) {
      for (int j = l + 1; j <= ir; ++j) {
        int indxt = order(j);
        auto a = values(indxt);
        int i = j - 1;
        // The scan may run down to 1 and not just to l: for ordered keys, partitioning has left
        // nothing larger to the left of l, so it stops there by itself. The bound of 1 prevents
        // reading order(0).
        for (; i >= 1; --i) {
          if (!(values(order(i)) > a)) break;
          order(i + 1) = order(i);
        }
        order(i + 1) = indxt;
      }
      // An empty stack means no stretch is left and order is complete; otherwise the most recently
      // deferred stretch is taken up next.
      if (jstack == 0) return;
      ir = istack(jstack);
      l = istack(jstack - 1);
      jstack -= 2;
    } else {
      // Median of three: the middle entry is moved next to l, then the three are arranged so that
      // key(l+1) <= key(l) <= key(ir). The pivot then sits at l, and the other two stop the scans
      // at either end. Keys 5, 9, 1 at l, l+1, ir become 5, 1, 9.
      int k = (l + ir) / 2;
      exch(k, l + 1);
      if (val(l + 1) > val(ir)) exch(l + 1, ir);
      if (val(l) > val(ir)) exch(l, ir);
      if (val(l + 1) > val(l)) exch(l + 1, l);
      int i = l + 1, j = ir;
      int indxt = order(l);
      auto a = values(indxt);
      // The bounds on the scans never bind for ordered keys; they keep NaN keys inside the stretch.
      for (;;) {
        // Both scans also stop on keys equal to the pivot. This splits runs of equal keys evenly,
        // but it can change their order, so the sort as a whole is not stable.
        do { ++i; } while (i < ir && val(i) < a);
        do { --j; } while (j > l && val(j) > a);
        if (j < i) break;
        exch(i, j);
      }
      // The pivot moves to position j, its final place, and is left out of both remaining
      // stretches.
      order(l) = order(j);
      order(j) = indxt;
      jstack += 2;
      if (jstack > nstack) {
        // order is left as a valid but only partly sorted permutation, so callers must check
        // Err_MathGen before relying on it.
        Err_MathGen = true;
        Err_MathGen_Mess = " NSTACK too small in SORT";
        return;
      }
      // The larger part is deferred and the smaller one continued, so the stack holds at most
      // about log2(n) pairs. With l = 1, ir = 10, i = 5 and j = 4, the pair (5,10) is pushed and
      // 1..3 is sorted next.
      if (ir - i + 1 >= j - l) {
        istack(jstack) = ir;
        istack(jstack - 1) = i;
        ir = j - 1;
      } else {
        istack(jstack) = j - 1;
        istack(jstack - 1) = l;
        l = i;
      }
    }
  }
}
}  // namespace detail

template <detail::VecOf<int> V, detail::VecOf<int> O>
void sort_i(const V& values, int n, O& order) { detail::index_sort_t(values, n, order, detail::sort_i_stack); }
template <detail::VecOf<float> V, detail::VecOf<int> O>
void sort_r(const V& values, int n, O& order) { detail::index_sort_t(values, n, order, detail::sort_r_stack); }
template <detail::VecOf<int> V, detail::VecOf<int> O>
void sort(const V& values, int n, O& order) { sort_i(values, n, order); }
template <detail::VecOf<float> V, detail::VecOf<int> O>
void sort(const V& values, int n, O& order) { sort_r(values, n, order); }

// Stable counting sort of items(1..n) by keys(items(i)). Items that are not positions of keys
// make the call write nothing. A key range much wider than n is ordered by a stable merge sort
// instead of a huge counter table; the output is the same.
template <detail::VecOf<int> K, detail::VecOf<int> I, detail::VecOf<int> S>
void in_sort(const K& keys, int n, const I& items, S& sorted_items) {
  int nk = detail::vsize(keys);
  n = std::min({n, detail::vsize(items), detail::vsize(sorted_items)});
  if (n <= 0 || nk <= 0) return;
  // All items are checked before the first write, because each is used as an index into keys.
  for (int i = 1; i <= n; ++i)
    if (items(i) < 1 || items(i) > nk) return;
  int kmin = keys(1), kmax = keys(1);
  // The range is taken over all keys, not just those the items refer to, so one extreme unused key
  // can be enough to select the merge sort.
  for (int i = 2; i <= nk; ++i) { kmin = std::min(kmin, keys(i)); kmax = std::max(kmax, keys(i)); }
  // Needs 64 bits: keys spanning the whole int range give 2^32.
  long long range = static_cast<long long>(kmax) - static_cast<long long>(kmin) + 1;
  if (range > 4LL * n + 4096) {
    // The temporary copy is complete before any output is written, so on this path items and
    // sorted_items may be the same array. The counting path reads items again while writing and
    // needs two separate arrays.
    std::vector<int> tmp(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) tmp[static_cast<size_t>(i - 1)] = items(i);
    std::stable_sort(tmp.begin(), tmp.end(), [&](int p, int q) { return keys(p) < keys(q); });
    for (int i = 1; i <= n; ++i) sorted_items(i) = tmp[static_cast<size_t>(i - 1)];
    return;
  }
  std::vector<int> cnt(static_cast<size_t>(range), 0);
  auto slot = [&](int key) { return static_cast<size_t>(static_cast<long long>(key) - kmin); };
  for (int i = 1; i <= n; ++i) ++cnt[slot(keys(items(i)))];
  int run = 0;
  // Turns each count into the number of items with smaller keys, which is the position just before
  // that key's first output slot.
  for (auto& c : cnt) { int t = c; c = run; run += t; }
  for (int i = 1; i <= n; ++i) {
    int& c = cnt[slot(keys(items(i)))];
    // Incrementing before the write gives 1-based positions, and visiting items in input order
    // keeps equal keys in that order. Keys (5,3,5) with items (1,2,3) give counts 1,0,2 and starts
    // 0,1,1, so the output is (2,1,3).
    ++c;
    sorted_items(c) = items(i);
  }
}

namespace detail {
template <typename T>
std::string_view text_view(const T& t) {
  // The view refers to the storage of t, so it must not outlive t or be kept across a change to
  // it.
  if constexpr (std::is_convertible_v<const T&, std::string_view>) return std::string_view(t);
  else return t.view();
}
// Standard text order: character codes from the left, the shorter text padded with blanks.
inline int text_compare(std::string_view a, std::string_view b) {
  // Padding makes "ab" equal to "ab  ", but it also places "ab" after "ab" followed by a tab,
  // since a blank has a higher code. Going through unsigned char puts codes above 127 after ASCII
  // whether or not plain char is signed.
  size_t n = std::max(a.size(), b.size());
  for (size_t k = 0; k < n; ++k) {
    unsigned char ca = k < a.size() ? static_cast<unsigned char>(a[k]) : ' ';
    unsigned char cb = k < b.size() ? static_cast<unsigned char>(b[k]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}
}  // namespace detail

namespace detail {
// Hoare partition of texts(lo..hi) around the first text; marker = start of the upper part.
template <typename T>
void partition(vx::rt::Vec<T>& texts, int lo, int hi, int& marker) {
  // The pivot is copied because the exchanges below may move the entry at lo.
  T x = texts(lo);
  int i = lo - 1, j = hi + 1;
  auto cmp = [](const T& p, const T& q) { return text_compare(text_view(p), text_view(q)); };
  for (;;) {
    // The scans need no bounds check. The pivot at lo stops both on the first pass, and after an
    // exchange the entries just swapped do so. Using <= or >= in these tests would remove that
    // stop.
    do { --j; } while (cmp(texts(j), x) > 0);
    do { ++i; } while (cmp(texts(i), x) < 0);
    if (i < j) {
      T buf = texts(i);
      texts(i) = texts(j);
      texts(j) = buf;
    } else {
      // The marker lies between lo + 1 and hi, so neither part is empty and the caller makes
      // progress. For ("b","a") the entries are exchanged, then j = 1 and i = 2, and the marker is
      // 2. If both scans meet on one entry, it goes to the lower part.
      marker = (i == j) ? i + 1 : i;
      return;
    }
  }
}

// Recursion only on the shorter part, so the depth stays logarithmic; the result is unchanged.
template <typename T>
void sort_strings_range(vx::rt::Vec<T>& texts, int lo, int hi) {
  // A single entry or an empty range ends the loop; partition needs at least two entries to return
  // two non-empty parts.
  while (hi - lo + 1 >= 2) {
    int marker = lo;
    partition(texts, lo, hi, marker);
    if (marker - lo < hi - marker + 1) {
      sort_strings_range(texts, lo, marker - 1);
      lo = marker;
    } else {
      sort_strings_range(texts, marker, hi);
      hi = marker - 1;
    }
  }
}
}  // namespace detail

// The bounds come from the vector itself, so one whose lower bound is not 1 is sorted correctly
// too.
template <typename T>
void sort_strings(vx::rt::Vec<T>& texts) { detail::sort_strings_range(texts, texts.lbound(), texts.ubound()); }

// Exchanges. The arrays are assumed to have one shape; the whole contents are exchanged.
namespace detail {
template <typename T>
void swap_t(T& a, T& b) {
  T tmp = a;
  a = b;
  b = tmp;
}
}  // namespace detail

inline void swap_c(std::complex<float>& a, std::complex<float>& b) { detail::swap_t(a, b); }
template <detail::MatOf<std::complex<float>> A> void swap_cm(A& a, A& b) { detail::swap_t(a, b); }
template <detail::VecOf<std::complex<float>> A> void swap_cv(A& a, A& b) { detail::swap_t(a, b); }
inline void swap_i(int& a, int& b) { detail::swap_t(a, b); }
template <detail::MatOf<int> A> void swap_im(A& a, A& b) { detail::swap_t(a, b); }
template <detail::VecOf<int> A> void swap_iv(A& a, A& b) { detail::swap_t(a, b); }
inline void swap_r(float& a, float& b) { detail::swap_t(a, b); }
template <detail::MatOf<float> A> void swap_rm(A& a, A& b) { detail::swap_t(a, b); }
template <detail::VecOf<float> A> void swap_rv(A& a, A& b) { detail::swap_t(a, b); }

inline void swap(std::complex<float>& a, std::complex<float>& b) { swap_c(a, b); }
inline void swap(int& a, int& b) { swap_i(a, b); }
inline void swap(float& a, float& b) { swap_r(a, b); }
// Both arguments share the one type A, so arrays of different types cannot be exchanged even when
// their elements match. The constraint limits the template to the listed element types.
template <typename A>
  requires(detail::MatOf<A, std::complex<float>> || detail::MatOf<A, int> || detail::MatOf<A, float> ||
           detail::VecOf<A, std::complex<float>> || detail::VecOf<A, int> || detail::VecOf<A, float>)
void swap(A& a, A& b) { detail::swap_t(a, b); }

// The mask's shape governs the elements visited (limited to what all three arrays hold).
inline void masked_swap_r(float& a, float& b, bool mask) {
  if (mask) detail::swap_t(a, b);
}
template <detail::MatOf<float> A, detail::AnyMat M>
void masked_swap_rm(A& a, A& b, const M& mask) {
  // Rows and columns are clipped separately, so a mask larger than the matrices does not lead to
  // access outside them, and elements beyond a smaller mask keep their values.
  int nr = std::min({mask.rows(), a.rows(), b.rows()});
  int nc = std::min({mask.cols(), a.cols(), b.cols()});
  for (int j = 1; j <= nc; ++j)
    for (int i = 1; i <= nr; ++i)
      if (static_cast<bool>(mask(i, j))) detail::swap_t(a(i, j), b(i, j));
}
// The mask may have any element type that converts to bool, so an int vector works, with nonzero
// meaning exchange.
template <detail::VecOf<float> A, detail::AnyVec M>
void masked_swap_rv(A& a, A& b, const M& mask) {
  int n = std::min({detail::vsize(mask), detail::vsize(a), detail::vsize(b)});
  for (int i = 1; i <= n; ++i)
    if (static_cast<bool>(mask(i))) detail::swap_t(a(i), b(i));
}
inline void masked_swap(float& a, float& b, bool mask) { masked_swap_r(a, b, mask); }
template <detail::MatOf<float> A, detail::AnyMat M>
void masked_swap(A& a, A& b, const M& mask) { masked_swap_rm(a, b, mask); }
template <detail::VecOf<float> A, detail::AnyVec M>
void masked_swap(A& a, A& b, const M& mask) { masked_swap_rv(a, b, mask); }

}  // namespace orvl_math_general

#if __has_include("math/orvl_math_general_linalg.hpp")
#include "math/orvl_math_general_linalg.hpp"
#endif
#if __has_include("math/orvl_math_general_splines.hpp")
#include "math/orvl_math_general_splines.hpp"
#endif
