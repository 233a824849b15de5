// Degree trigonometry, point angles, median, Bessel functions, error function, integer arithmetic.
#include "math/orvl_math_general.hpp"

#include <cmath>
#include <cstdlib>

namespace orvl_math_general {

namespace {

using detail::to_deg_dp;
using detail::to_rad_dp;

// Degrees are converted and the cosine taken in double even when T is float, with a single
// rounding at the end. A float argument of 90 therefore gives about 6e-17, where a cosine run in
// float on a rounded pi/2 would give about -4e-8.
template <typename T>
T cosd_t(T x) { return static_cast<T>(std::cos(static_cast<double>(x) * to_rad_dp)); }
template <typename T>
T sind_t(T x) { return static_cast<T>(std::sin(static_cast<double>(x) * to_rad_dp)); }
template <typename T>
T tand_t(T x) { return static_cast<T>(std::tan(static_cast<double>(x) * to_rad_dp)); }

// The inverse function runs in the argument's precision; the degree factor in double.
template <typename T>
T to_deg(T a) { return static_cast<T>(static_cast<double>(a) * to_deg_dp); }

template <typename T>
T acosd_t(T x) {
  // An argument pushed just past the ends by rounding, such as 1.0000001, gets the end angle
  // instead of the NaN of std::acos. A NaN argument fails the comparison and comes back as NaN.
  if (std::fabs(x) > T(1)) return x > T(0) ? T(0) : T(180);
  return to_deg(std::acos(x));
}
template <typename T>
T asind_t(T x) {
  if (std::fabs(x) > T(1)) return x > T(0) ? T(90) : T(-90);
  return to_deg(std::asin(x));
}

}  // namespace

double acosd_dp(double x) { return acosd_t(x); }
float acosd_sp(float x) { return acosd_t(x); }
double asind_dp(double x) { return asind_t(x); }
float asind_sp(float x) { return asind_t(x); }
double atan2d_dp(double y, double x) { return to_deg(std::atan2(y, x)); }
float atan2d_sp(float y, float x) { return to_deg(std::atan2(y, x)); }
double atand_dp(double x) { return to_deg(std::atan(x)); }
float atand_sp(float x) { return to_deg(std::atan(x)); }
double cosd_dp(double x) { return cosd_t(x); }
float cosd_sp(float x) { return cosd_t(x); }
double sind_dp(double x) { return sind_t(x); }
float sind_sp(float x) { return sind_t(x); }
double tand_dp(double x) { return tand_t(x); }
float tand_sp(float x) { return tand_t(x); }

// ---------------------------------------------------------------------------------------------

void rtan_dp(double y, double x, double& ang, std::optional<std::string_view> deg) {
  // The float constant is widened on purpose of equality: rtan_sp compares with the same value, so
  // both precisions switch branches at the same threshold.
  const double thr = static_cast<double>(1.0e-5f);
  double ax = std::fabs(x), ay = std::fabs(y), a;
  if (ax < thr && ay < thr) {
    ang = 0.0;
    return;
  }
  // Near the vertical axis the sign of x no longer matters: x = -1e-6 with y = 1 gives exactly the
  // quarter turn.
  if (ax < thr) {
    a = 1.5707963267948966;
  } else {
    // Dividing the smaller magnitude by the larger keeps the atan argument within 0 to 1. The
    // angle is first found for the quadrant where both are positive, then mirrored for x and last
    // for y. With x = -1, y = -1: pi/4, then 3pi/4, then -3pi/4.
    if (ax > ay) a = std::atan(ay / ax);
    else a = 1.5707963267948966 - std::atan(ax / ay);
    if (x < 0.0) a = 3.141592653589793 - a;
  }
  if (y < 0.0) a = -a;
  // Only the presence of deg selects degrees; its text is not read.
  ang = deg ? a * detail::to_deg_dp : a;
}

void rtan_sp(float y, float x, float& ang, std::optional<std::string_view> deg) {
  const float thr = 1.0e-5f;
  float ax = std::fabs(x), ay = std::fabs(y), a;
  if (ax < thr && ay < thr) {
    ang = 0.0f;
    return;
  }
  if (ax < thr) {
    a = 1.5707964f;
  } else {
    if (ax > ay) a = std::atan(ay / ax);
    else a = static_cast<float>(1.5707963267948966 - static_cast<double>(std::atan(ax / ay)));
    if (x < 0.0f) a = static_cast<float>(3.141592653589793 - static_cast<double>(a));
  }
  if (y < 0.0f) a = -a;
  ang = deg ? static_cast<float>(static_cast<double>(a) * detail::to_deg_dp) : a;
}

// ---------------------------------------------------------------------------------------------

void am_median_impl(float* xp, int n, float& xmed) {
  // Indices are 1-based through this accessor. The caller's array is partially reordered in place,
  // so its order does not survive the call.
  auto x = [xp](int i) -> float& { return xp[i - 1]; };
  if (n < 1) { xmed = 0.0f; return; }
  if (n == 1) { xmed = x(1); return; }
  if (n == 2) { xmed = (x(1) + x(2)) * 0.5f; return; }
  // For odd n the median is the element of rank h + 1; for even n it is the mean of ranks h and h
  // + 1. Each pass partitions lo..hi around a pivot and keeps the part that still holds those
  // ranks.
  const int h = n / 2;
  const bool even = (n % 2 == 0);
  int lo = 1, hi = n;
  for (;;) {
    int mid = (lo + hi) / 2;
    float xlh = std::max(x(lo), x(hi));
    // The pivot is the median of the first, middle and last values: 3, 9, 5 gives xlh = 5 and p =
    // 5.
    float p = (x(mid) > xlh) ? xlh : std::max(std::min(x(lo), x(hi)), x(mid));
    int i = lo, j = hi;
    do {
      while (i < hi && x(i) < p) ++i;
      while (j > lo && x(j) > p) --j;
      if (i >= j) break;
      std::swap(x(i), x(j));
      ++i;
      --j;
    } while (i <= j);
    if (even) {
      // The split falls exactly between the two middle ranks, so they are the largest value on the
      // left and the smallest on the right. Sorted order is not needed: 4, 1, 3, 2 becomes 2, 1,
      // 3, 4 with j = 2 and i = 3, giving (2 + 3) / 2 = 2.5.
      if (j == h && i == h + 1) {
        float xmax = x(1), xmin = x(n);
        for (int k = lo; k <= j; ++k) xmax = std::max(xmax, x(k));
        for (int k = i; k <= hi; ++k) xmin = std::min(xmin, x(k));
        xmed = (xmax + xmin) * 0.5f;
        return;
      }
      int nlo = lo, nhi = hi;
      if (j < h) nlo = i;
      if (i > h + 1) nhi = j;
      // Both scans stopped on one element. If it sits at h or h + 1 it must stay inside the range,
      // since the other middle rank is still to be found beside it.
      if (i == j) {
        if (i == h) nlo = h;
        if (j == h + 1) nhi = h + 1;
      }
      lo = nlo;
      hi = nhi;
    } else {
      if (j < h + 1) lo = i;
      if (i > h + 1) hi = j;
      if (i == j && i == h + 1) {
        xmed = p;
        return;
      }
    }
    if (!(lo < hi - 1)) break;
  }
  if (even) {
    xmed = (x(h) + x(h + 1)) * 0.5f;
  } else {
    // At most two elements are left and they may be out of order. The even case needs no such swap
    // because a sum ignores order.
    if (x(lo) > x(hi)) std::swap(x(lo), x(hi));
    xmed = x(h + 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Bessel functions (rational and asymptotic forms of Numerical Recipes)

namespace {

float j0_small(float x) {
  double y = static_cast<double>(x * x);
  double p = 57568490574.0 + y * (-13362590354.0 + y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
  double q = 57568490411.0 + y * (1029532985.0 + y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y * 1.0))));
  return static_cast<float>(p / q);
}

float j0_large(float ax) {
  float z = 8.0f / ax;
  float yf = z * z;
  float t = ax - 0.7853982f;
  double y = static_cast<double>(yf);
  double p0 = 1.0 + y * (-0.1098628627e-2 + y * (0.2734510407e-4 + y * (-0.2073370639e-5 + y * 0.2093887211e-6)));
  double q0 = -0.1562499995e-1 + y * (0.1430488765e-3 + y * (-0.6911147651e-5 + y * (0.7621095161e-6 - y * 0.934945152e-7)));
  float zs = z * std::sin(t);
  return static_cast<float>(static_cast<double>(std::sqrt(0.63661975f / ax)) *
                            (static_cast<double>(std::cos(t)) * p0 - static_cast<double>(zs) * q0));
}

float j1_small(float x) {
  double y = static_cast<double>(x * x);
  double p = 72362614232.0 + y * (-7895059235.0 + y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * (-30.16036606)))));
  double q = 144725228442.0 + y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y * 1.0))));
  // The leading factor x makes the result odd, so negative arguments need no sign correction here,
  // unlike in j1_large, which works on the magnitude.
  return static_cast<float>(static_cast<double>(x) * p / q);
}

float j1_large(float x, float ax) {
  float z = 8.0f / ax;
  float yf = z * z;
  float t = ax - 2.3561945f;
  double y = static_cast<double>(yf);
  double p1 = 1.0 + y * (0.183105e-2 + y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * (-0.240337019e-6))));
  double q1 = 0.04687499995 + y * (-0.2002690873e-3 + y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
  float zs = z * std::sin(t);
  float r = static_cast<float>(static_cast<double>(std::sqrt(0.63661975f / ax)) *
                               (static_cast<double>(std::cos(t)) * p1 - static_cast<double>(zs) * q1));
  return x < 0.0f ? -r : r;
}

}  // namespace

float bessj0(float x) {
  float ax = std::fabs(x);
  if (ax < 1.0e-5f) return 1.0f;
  if (ax < 8.0f) return j0_small(x);
  return j0_large(ax);
}

float bessj1(float x) {
  float ax = std::fabs(x);
  if (ax < 1.0e-5f) return 0.0f;
  if (ax < 8.0f) return j1_small(x);
  return j1_large(x, ax);
}

// A negative order uses J(-n) = (-1)^n J(n).
float bessj(int n, float x) {
  if (n < 0) {
    // The lowest int has no positive counterpart, so it must leave before -n is formed.
    if (n == std::numeric_limits<int>::min()) return 0.0f;
    float r = bessj(-n, x);
    // In C++ an odd negative n leaves remainder -1, hence the test against 0 rather than 1.
    return (n % 2 != 0) ? -r : r;
  }
  if (n == 0) return bessj0(x);
  if (n == 1) return bessj1(x);
  float ax = std::fabs(x);
  if (ax == 0.0f) return 0.0f;
  float tox = 2.0f / ax;
  float ans;
  // Above the order, the upward recurrence J(j+1) = (2j/x) J(j) - J(j-1) is stable. At or below
  // it, rounding errors would grow, so the other branch recurs downward from an arbitrary start
  // and normalises afterwards.
  if (ax > static_cast<float>(n)) {
    float bjm = bessj0(ax), bj = bessj1(ax);
    for (int j = 1; j <= n - 1; ++j) {
      float bjp = static_cast<float>(j) * tox * bj - bjm;
      bjm = bj;
      bj = bjp;
    }
    ans = bj;
  } else {
    const float bigno = 1.0e10f, bigni = 1.0e-10f;
    // The start order m is even and lies above n; for n = 2, sqrt(80) truncates to 8 and m = 10.
    // Evenness matters because jsum starts false and toggles, so that exactly the even orders down
    // to 0 are summed. The product with 40 is 64-bit to avoid overflow.
    int m = 2 * ((n + static_cast<int>(std::sqrt(static_cast<float>(40 * static_cast<long long>(n))))) / 2);
    bool jsum = false;
    float bjp = 0.0f, bj = 1.0f, sum = 0.0f;
    ans = 0.0f;
    for (int j = m; j >= 1; --j) {
      float bjm = static_cast<float>(j) * tox * bj - bjp;
      bjp = bj;
      bj = bjm;
      // All four running values shrink by the same factor, which prevents float overflow and
      // leaves the final ratio unchanged.
      if (std::fabs(bj) > bigno) {
        bj *= bigni;
        bjp *= bigni;
        ans *= bigni;
        sum *= bigni;
      }
      if (jsum) sum += bj;
      jsum = !jsum;
      // After step j, bjp holds order j and bj order j - 1.
      if (j == n) ans = bjp;
    }
    // The identity J0 + 2(J2 + J4 + ...) = 1 gives the scale. The sum already holds order 0 once,
    // now in bj, so doubling it counts that term twice and one copy is taken off.
    sum = 2.0f * sum - bj;
    ans = ans / sum;
  }
  return (x < 0.0f && (n % 2 == 1)) ? -ans : ans;
}

// ---------------------------------------------------------------------------------------------

float erf(float x) {
  float ax = std::fabs(x);
  // Near zero erf is computed directly, since 1 minus a value close to 1 would lose digits. The
  // factor x carries the sign.
  if (ax <= 0.5f) {
    float tf = x * x;
    double t = static_cast<double>(tf);
    float top = static_cast<float>((((7.7105849500132e-5 * t - 1.33733772997339e-3) * t + 3.23076579225834e-2) * t +
                                    4.79137145607681e-2) * t + 1.128379167095513);
    float bot = static_cast<float>(((3.01048631703895e-3 * t + 5.38971687740286e-2) * t + 3.75795757275549e-1) * t + 1.0);
    return x * top / bot;
  }
  if (ax <= 4.0f) {
    double a = static_cast<double>(ax);
    float top = static_cast<float>(((((((-1.36864857382717e-7 * a + 0.564195517478974) * a + 7.21175825088309) * a +
                                       43.1622272220567) * a + 152.98928504694) * a + 339.320816734344) * a +
                                    451.918953711873) * a + 300.459261020162);
    float bot = static_cast<float>(((((((a + 12.7827273196294) * a + 77.0001529352295) * a + 277.585444743988) * a +
                                       638.980264465631) * a + 931.35409485061) * a + 790.950925327898) * a +
                                   300.459260956983);
    // Here r approximates the complement 1 - erf(ax); the sign of x is restored afterwards.
    float r = std::exp(-x * x) * top / bot;
    float e = 1.0f - r;
    return x < 0.0f ? -e : e;
  }
  if (ax < 5.8f) {
    float x2 = x * x;
    double t = static_cast<double>(1.0f / x2);
    float top = static_cast<float>(((((2.10144126479064 * t + 26.2370141675169) * t + 21.3688200555087) * t +
                                     4.6580782871847) * t + 0.282094791773523));
    float bot = static_cast<float>(((((94.153775055546 * t + 187.11481179959) * t + 99.0191814623914) * t +
                                     18.0124575948747) * t + 1.0));
    float w = (0.5641896f - top / (x2 * bot)) / ax;
    float e = 1.0f - std::exp(-x2) * w;
    return x < 0.0f ? -e : e;
  }
  // In float the result has already rounded to 1 in magnitude. The comparison is spelled out
  // because a NaN fails it, as it failed those above, and so reaches the last return.
  if (ax >= 5.8f) return x < 0.0f ? -1.0f : 1.0f;
  return x;  // NaN
}

// ---------------------------------------------------------------------------------------------

// Beyond 12 the factorial leaves the 32-bit range; the product is then kept modulo 2^32 (as a
// wrapping 32-bit product would be), which is 0 from 34 on since 34! holds 2^32.
int factorial(int n) {
  // Negating in unsigned arithmetic is defined even for the lowest int. The sign is dropped, so -3
  // gives 6, while 0 and 1 skip the loop and give 1.
  unsigned int m = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
  if (m >= 34u) return 0;
  unsigned int f = 1u;
  for (unsigned int k = m; k >= 2u; --k) f *= k;
  return static_cast<int>(f);
}

namespace {
// Euclid's algorithm for arguments that are not negative. The zero test must precede the first
// remainder; two zeros give 0. For 12 and 18: 18 % 12 = 6, then 12 % 6 = 0, so 6.
long long gcd_ll(long long a, long long b) {
  long long u = std::max(a, b), v = std::min(a, b);
  if (v == 0) return u;
  for (;;) {
    long long r = u % v;
    if (r == 0) return v;
    u = v;
    v = r;
  }
}
}  // namespace

// Magnitudes are used, so a zero argument gives the other's magnitude.
int pgcd(int a, int b) {
  // Widening comes before the absolute value because the magnitude of the lowest int does not fit
  // in an int.
  long long ua = std::llabs(static_cast<long long>(a)), ub = std::llabs(static_cast<long long>(b));
  return static_cast<int>(gcd_ll(ua, ub));
}

int ppcm(int a, int b) {
  int u = std::max(a, b), v = std::min(a, b);
  // Unlike pgcd, this uses the signed values, and gcd_ll is reached only when both are at least 2.
  if (v <= 1) return u;
  long long g = gcd_ll(u, v);
  // Dividing before multiplying is exact, as g divides u, and keeps the intermediate small: 12 and
  // 18 give 18 / 6 * 12 = 36.
  return static_cast<int>(static_cast<long long>(u) / g * static_cast<long long>(v));
}

}  // namespace orvl_math_general
