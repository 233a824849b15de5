/*
 * Evaluates real spherical harmonics and the cubic and density forms built from them, plus
 * spherical Bessel functions and a Slater-type radial integral. Vector input is reduced to
 * cos(theta) and phi by direction_angles, while the angle entry points convert degrees directly;
 * both routes meet in harmonic_from_angles, which multiplies the Legendre value, the normalisation
 * and the azimuthal factor. Cubic harmonics are weighted sums over the table row picked by l and
 * j. Unsupported orders give 0, whereas an unknown point group sets Err_Harm. The Bessel series
 * finds its starting order through the envelope and secant helpers before recurring downward.
 */
#include "math/ORVL_Harmonics.hpp"

#include <cmath>
#include <limits>

#include "rt/intrinsics.hpp"

#include <vector>

#include "rt/listio.hpp"
#include "rt/units.hpp"

namespace ORVL_Harmonics {

namespace {

constexpr double sqrt_pi = 1.7724539041519165;
constexpr double two_sqrt_pi = 3.544907808303833;
constexpr float deg_to_rad = 3.14159265358979f / 180.0f;

// N(l,m); the factorial ratio is built as a product so that large l does not overflow.
double normalisation(int l, int m) {
  if (m == 0) return std::sqrt(static_cast<double>(2 * l + 1)) / two_sqrt_pi;
  double ratio = 1.0;
  // Dividing by l-m+1 up to l+m gives (l-m)!/(l+m)! without forming either factorial. For l = 1, m
  // = 1 the ratio is 1/2, so the result is sqrt(3 * 0.5 / 2) / sqrt(pi) = 0.4886.
  for (int k = l - m + 1; k <= l + m; ++k) ratio /= static_cast<double>(k);
  return std::sqrt(static_cast<double>(2 * l + 1) * ratio / 2.0) / sqrt_pi;
}

// y(l,m,p) once the direction has been reduced to cos(theta) and phi (radians).
float harmonic_from_angles(int l, int m, int p, float cos_theta, float phi) {
  if (m < 0 || m > l || std::fabs(cos_theta) > 1.0f) return 0.0f;
  float mphi = static_cast<float>(m) * phi;
  // With m = 0 the cosine is 1 and the sine is 0, so p <= 0 yields 0 for m = 0 on this path.
  float f = (p >= 1) ? std::cos(mphi) : std::sin(mphi);
  float plm = Associated_Legendre(l, m, cos_theta);
  return static_cast<float>(static_cast<double>(plm) * normalisation(l, m) * static_cast<double>(f));
}

// Direction reduced to cos(theta) and phi; false when there is no direction.
bool direction_angles(const vx::rt::V3<float>& r, float& cos_theta, float& phi) {
  float q = r(1) * r(1) + r(2) * r(2) + r(3) * r(3);
  vx::rt::V3<float> u = r;
  // A vector already of unit length within the tolerance skips the square root and is used as it
  // stands.
  if (std::fabs(q - 1.0f) > 2.0e-5f) {
    // q is the squared length, so vectors shorter than about 0.0032 count as having no direction.
    if (q <= 1.0e-5f) return false;
    u = r / std::sqrt(q);
  }
  cos_theta = u(3);
  // Near either pole x and y carry almost no azimuth, so phi is fixed at 0 instead of being taken
  // from rounding noise.
  if (std::fabs(1.0f - cos_theta) < 1.0e-5f || std::fabs(1.0f + cos_theta) < 1.0e-5f) {
    phi = 0.0f;
  } else {
    phi = std::atan2(u(2), u(1));
  }
  return true;
}

float spherical_harmonic(int l, int m, int p, const vx::rt::V3<float>& r) {
  // The constant 1/(2 sqrt(pi)) needs no direction, so l = 0 is answered before the vector is
  // examined and holds for a null vector too.
  if (l == 0 && m == 0) return 0.28209478f;
  float ct = 0.0f, phi = 0.0f;
  if (!direction_angles(r, ct, phi)) return 0.0f;
  return harmonic_from_angles(l, m, p, ct, phi);
}

// One cosine or sine harmonic of order m and its weight in a cubic combination.
struct CubicTerm {
  int m;
  float c;
};

// One cubic harmonic of order l; only the first nterms entries of t are meaningful, the rest being
// zero-filled.
struct CubicHarmonicDef {
  int l;
  int j;  // 0 when the order has a single harmonic
  int nterms;
  CubicTerm t[6];
};

// Orders 3, 7 and 9 are built from sine harmonics, all others from cosine ones.
const CubicHarmonicDef cubic_table[] = {
    {0, 0, 1, {{0, 1.0f}}},
    {3, 0, 1, {{2, 1.0f}}},
    {4, 0, 2, {{0, 0.76376259f}, {4, 0.6454972f}}},
    {6, 1, 2, {{0, 0.35355338f}, {4, -0.93541437f}}},
    {6, 2, 2, {{2, 0.82915622f}, {6, -0.559017f}}},
    {7, 0, 2, {{2, 0.73598009f}, {6, 0.6770032f}}},
    {8, 0, 3, {{0, 0.71807033f}, {4, 0.3818813f}, {8, 0.58184332f}}},
    {9, 1, 2, {{2, 0.43301269f}, {6, -0.90138781f}}},
    {9, 2, 2, {{4, 0.84162539f}, {8, -0.54006171f}}},
    {10, 1, 3, {{0, 0.41142535f}, {4, -0.58630198f}, {8, -0.6978389f}}},
    {10, 2, 3, {{2, 0.80201572f}, {6, 0.15728822f}, {10, -0.57622153f}}},
    {12, 1, 4, {{0, 0.69550264f}, {4, 0.31412554f}, {8, 0.34844953f}, {12, 0.54422796f}}},
    {12, 2, 3, {{4, 0.55897939f}, {8, -0.8062675f}, {12, 0.193584f}}},
    {14, 0, 4, {{0, 0.44009644f}, {4, -0.45768183f}, {8, -0.49113229f}, {12, -0.59634846f}}},
    {16, 1, 5, {{0, 0.68136168f}, {4, 0.275868f}, {8, 0.29048988f}, {12, 0.32756975f}, {16, 0.51764542f}}},
    {16, 2, 4, {{4, 0.63704818f}, {8, -0.32999033f}, {12, -0.64798075f}, {16, 0.25572816f}}},
    {18, 1, 5, {{0, 0.45791513f}, {4, -0.38645598f}, {8, -0.40209463f}, {12, -0.43746594f}, {16, -0.5365715f}}},
    {18, 2, 4, {{4, 0.14872751f}, {8, -0.63774604f}, {12, 0.72334164f}, {16, -0.21894515f}}},
    {20, 1, 6, {{0, 0.67141497f}, {4, 0.24982619f}, {8, 0.25782847f}, {12, 0.27469334f}, {16, 0.31248918f},
                {20, 0.49719957f}}},
    {20, 2, 5, {{4, 0.6629954f}, {8, -0.11295259f}, {12, -0.42738441f}, {16, -0.52810431f}, {20, 0.29347435f}}},
};

// j = 1 picks the first harmonic of an order that has two, any other j the second.
const CubicHarmonicDef* find_cubic(int l, int j) {
  // Orders absent from the table, such as 1, 2 and 5, fall through to nullptr, which the callers
  // turn into 0. For l = 6, j = 1 selects the row starting at m = 0, and j = 2 the row starting at
  // m = 2.
  for (const auto& d : cubic_table) {
    if (d.l != l) continue;
    if (d.j == 0 || (d.j == 1 && j == 1) || (d.j == 2 && j != 1)) return &d;
  }
  return nullptr;
}

// The result is passed on as the p argument of the harmonics, where -1 selects sin(m phi) and 1
// selects cos(m phi).
int cubic_parity(int l) { return (l == 3 || l == 7 || l == 9) ? -1 : 1; }

// Density normalisation D(l, m): 2 / integral of |y(l,m,p)| over the sphere, the same for both
// azimuthal planes; D(0,0) is the value that makes d(0,0) = 1/(4 pi), integrating to 1.
constexpr double density_table[11][11] = {
    {0.28209481, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {0.651470016, 0.651470016, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {0.655529058, 0.686468425, 0.686468425, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {0.656134211, 0.700877439, 0.691895137, 0.719291233, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {0.656209911, 0.708474655, 0.698795569, 0.706162517, 0.748998457, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {0.656171824, 0.713066539, 0.704073036, 0.705475255, 0.722660902, 0.775913681, 0.0, 0.0, 0.0, 0.0, 0.0},
    {0.656110437, 0.716095887, 0.708008659, 0.707032345, 0.7155482, 0.739451462, 0.800479689, 0.0, 0.0, 0.0,
     0.0},
    {0.656049228, 0.718220536, 0.71099447, 0.708965526, 0.713446498, 0.726961948, 0.755869136, 0.823081218, 0.0,
     0.0, 0.0},
    {0.655994237, 0.719779732, 0.713311487, 0.710812888, 0.71311987, 0.72154721, 0.738825924, 0.771682572,
     0.844027813, 0.0, 0.0},
    {0.65594642, 0.720964646, 0.715148361, 0.712462594, 0.713495968, 0.719024163, 0.730465223, 0.750722478,
     0.786827216, 0.863565264, 0.0},
    {0.655905232, 0.721890494, 0.716632379, 0.713904158, 0.714151244, 0.717874037, 0.725900325, 0.739743667,
     0.762448208, 0.801306497, 0.88188965},
};

// Truncation toward zero that stays defined for values no int can hold.
int trunc_to_int(double v) {
  // Only NaN differs from itself; it has to be caught here because both range tests below are
  // false for it.
  if (!(v == v)) return 0;
  constexpr double lim = 2147483000.0;
  if (v > lim) return static_cast<int>(lim);
  if (v < -lim) return -static_cast<int>(lim);
  return static_cast<int>(v);
}

// Secant search for the order where F(k) = Bessel_Envelope(k, a) - objective changes sign.
int secant_order(double a, int n0, double objective) {
  auto F = [&](int k) { return Bessel_Envelope(k, a) - objective; };
  int n1 = n0 + 5;
  double f0 = F(n0), f1 = F(n1);
  int nn = n1;
  for (int it = 1; it <= 20; ++it) {
    // This is the secant step n1 - f1 (n1 - n0) / (f1 - f0), divided through by f1. If f1 is
    // exactly 0 while f0 is not, the quotient is infinite, the correction vanishes and nn equals
    // n1, which ends the search.
    nn = trunc_to_int(static_cast<double>(n1) - static_cast<double>(n1 - n0) / (1.0 - f0 / f1));
    double f = F(nn);
    // Orders are integers, so a step that truncates back to n1 counts as convergence; otherwise
    // the loop gives up after 20 steps with its latest estimate.
    if (nn == n1) break;
    n0 = n1;
    f0 = f1;
    n1 = nn;
    f1 = f;
  }
  return nn;
}

}  // namespace

float Associated_Legendre(int l, int m, float x) {
  if (m < 0 || m > l || std::fabs(x) > 1.0f) return 0.0f;
  // This is sin(theta); the factored form loses less precision near x = 1 or -1 than 1 - x*x
  // would.
  float s = std::sqrt((1.0f - x) * (1.0f + x));
  float pmm = 1.0f;
  // Builds the diagonal value P_m^m = (-1)^m (2m-1)!! s^m, from which the recurrence in the degree
  // starts.
  for (int i = 1; i <= m; ++i) pmm *= -static_cast<float>(2 * i - 1) * s;
  if (l == m) return pmm;
  float pm1 = x * static_cast<float>(2 * m + 1) * pmm;
  if (l == m + 1) return pm1;
  float p0 = pmm, p1 = pm1;
  // Raises the degree with m held fixed, keeping just the last two values. For m = 0, x = 0.5 the
  // start is 1 and 0.5, and k = 2 gives (0.5 * 3 * 0.5 - 1) / 2 = -0.125.
  for (int k = m + 2; k <= l; ++k) {
    float p2 = (x * static_cast<float>(2 * k - 1) * p1 - static_cast<float>(k + m - 1) * p0) /
               static_cast<float>(k - m);
    p0 = p1;
    p1 = p2;
  }
  return p1;
}

float Real_Spherical_Harmonic(int l, int m, int p, const vx::rt::V3<float>& r) {
  return spherical_harmonic(l, m, p, r);
}

// theta and phi are in degrees here and become cos(theta) and radians before the shared
// evaluation.
float Real_Spherical_Harmonic_Angles(int l, int m, int p, float theta, float phi) {
  return harmonic_from_angles(l, m, p, std::cos(theta * deg_to_rad), phi * deg_to_rad);
}

// Sums the table terms with a common p. A vector without direction makes the terms 0 for l > 0,
// while l = 0 still gives its constant.
float Cubic_Harmonic(int l, int j, const vx::rt::V3<float>& r) {
  const CubicHarmonicDef* d = find_cubic(l, j);
  if (d == nullptr) return 0.0f;
  int p = cubic_parity(l);
  float sum = 0.0f;
  for (int i = 0; i < d->nterms; ++i) sum += d->t[i].c * spherical_harmonic(l, d->t[i].m, p, r);
  return sum;
}

float Cubic_Harmonic_Angles(int l, int j, float theta, float phi) {
  // The angle form stops at order 10, although the table and the vector form reach order 20.
  if (l > 10) return 0.0f;
  const CubicHarmonicDef* d = find_cubic(l, j);
  if (d == nullptr) return 0.0f;
  if (l == 0) return Associated_Legendre(0, 0, std::cos(theta * deg_to_rad)) * static_cast<float>(0.28209479177387814);
  int p = cubic_parity(l);
  float sum = 0.0f;
  for (int i = 0; i < d->nterms; ++i) sum += d->t[i].c * Real_Spherical_Harmonic_Angles(l, d->t[i].m, p, theta, phi);
  return sum;
}

float Density_Harmonic(int l, int m, int p, const vx::rt::V3<float>& r) {
  // These limits also protect the 11 by 11 table lookup below, whose indices run from 0 to 10.
  if (l > 10 || m > 10 || m > l || l < 0 || m < 0) return 0.0f;
  // Only cosine harmonics exist for m = 0: the sine plane has no entry there.
  double dlm = (p <= 0 && m == 0) ? 0.0 : density_table[l][m];
  float y = spherical_harmonic(l, m, p, r);
  return static_cast<float>(static_cast<double>(y) * dlm);
}

void pikout_lj_cubic(std::string_view group, vx::rt::Mat<int>& lj, int& count, std::optional<int> unit) {
  // One point group with its two heading lines and n valid (l, j) pairs; j has the meaning
  // find_cubic gives it and is ignored for orders with a single harmonic.
  struct GroupDef {
    const char* name;
    const char* header;
    const char* count_line;
    int n;
    int pairs[11][2];
  };
  static const GroupDef groups[] = {
      {"23", " => Allowed cubic harmonics for point group < T, 23 >", " => Eleven coefficients", 11,
       {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}},
      {"m3", " => Allowed cubic harmonics for point group < Th, m3 >", " => Seven coefficients", 7,
       {{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}},
      {"432", " => Allowed cubic harmonics for point group < O, 432 >", " => Six coefficients", 6,
       {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}},
      {"-43m", " => Allowed cubic harmonics for point group < Td, -43m >", " => Eight coefficients", 8,
       {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {"m3m", " => Allowed cubic harmonics for point group < Oh, m3m >", " => Five coefficients", 5,
       {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}},
  };

  // Clears the error left by an earlier call, so Err_Harm describes this call alone.
  init_err_harm();
  const GroupDef* g = nullptr;
  for (const auto& d : groups) {
    if (vx::rt::same(group, d.name)) {
      g = &d;
      break;
    }
  }
  // An unknown group leaves lj and count as the caller passed them; Err_Harm must be checked
  // before they are used.
  if (g == nullptr) {
    Err_Harm = true;
    Err_Harm_Mess = " Wrong cubic point group passed to subroutine: pikout_lj_cubic ";
    return;
  }
  // The caller's array must take every pair of the largest group; a smaller one is replaced.
  if (lj.lbound(1) != 1 || lj.lbound(2) != 1 || lj.rows() < 2 || lj.cols() < 11) lj.allocate(2, 11, 0);
  count = g->n;
  // Table rows count from 0 and the caller's columns from 1. Columns beyond count are not written
  // by this loop, so readers must stop at count.
  for (int i = 1; i <= g->n; ++i) {
    lj(1, i) = g->pairs[i - 1][0];
    lj(2, i) = g->pairs[i - 1][1];
  }
  // Printing needs a unit of at least 1; without one the pairs are returned silently.
  if (unit && *unit >= 1) {
    vx::rt::write_line(*unit, g->header);
    vx::rt::write_line(*unit, g->count_line);
    // One list-directed record holding every pair.
    std::vector<vx::rt::listio_detail::OutSlot> items;
    for (int i = 1; i <= g->n; ++i) {
      vx::rt::listio_detail::add_out(items, "  (");
      vx::rt::listio_detail::add_out(items, lj(1, i));
      vx::rt::listio_detail::add_out(items, lj(2, i));
      vx::rt::listio_detail::add_out(items, ")");
    }
    vx::rt::write_list_record(*unit, vx::rt::listio_detail::write_slots(items));
  }
}

float Slater_Radial_Integral(int n, int l, float z, float s) {
  // Returning 0 for l > n + 1 confines the rest to n >= l - 1, where the two closed forms below
  // can start the recurrence.
  if (l < 0 || n < -1 || l > n + 1) return 0.0f;
  float g = s * s + z * z;
  // l! in double: exact as far as a 32-bit integer would be, and still right beyond l = 12.
  double lfact = 1.0;
  for (int k = 2; k <= l; ++k) lfact *= static_cast<double>(k);
  float fl = static_cast<float>(lfact);
  // Both starting integrals share the factor l! (2s/g)^l, with g = s^2 + z^2. Since they divide by
  // g, s and z must not both be 0.
  float base = fl * vx::rt::powi(2.0f * s / g, l);
  float i_low = base / g;  // n = l - 1
  if (n == l - 1) return i_low;
  float i_high = static_cast<float>(2 * l + 2) * base * z / (g * g);  // n = l
  // Raises n by one per pass from the two previous integrals. With l = 0 and z = s = 1, g is 2 and
  // both starting values are 0.5; for nn = 1, N is 3 and the next value is (2 * 2 * 0.5 - 2 * 1 *
  // 0.5) / 2 = 0.5.
  for (int nn = l + 1; nn <= n; ++nn) {
    int N = nn + 2;
    float next = (2.0f * z * static_cast<float>(N - 1) * i_high -
                  static_cast<float>((N - 1 + l) * (N - 2 - l)) * i_low) / g;
    i_low = i_high;
    i_high = next;
  }
  return i_high;
}

// Estimates -log10 of |J_n(x)| for n well above x, so a value of 200 means a magnitude near
// 1e-200. It needs n >= 1 and x > 0 for its logarithms.
double Bessel_Envelope(int n, double x) {
  double dn = static_cast<double>(n);
  return 0.5 * std::log10(6.28 * dn) - dn * std::log10(1.36 * x / dn);
}

int Bessel_Start_Order_Magnitude(double x, int mp) {
  double a = std::fabs(x);
  // The search begins just above |x|, where the function starts to decay with order; adding 1
  // keeps the first guess at 1 or more. For x = 10 the first two trial orders are 12 and 17.
  int n0 = trunc_to_int(1.1 * a) + 1;
  return secant_order(a, n0, static_cast<double>(mp));
}

int Bessel_Start_Order_Precision(double x, int n, int mp) {
  double a = std::fabs(x);
  double h = 0.5 * static_cast<double>(mp);
  double ejn = Bessel_Envelope(n, a);
  double objective;
  int n0;
  // When J_n is not yet small, aiming for a size of 10^-mp is enough. Otherwise the target lies
  // mp/2 decades below J_n itself: with mp = 15 and an envelope of 20 at n, the objective is 27.5.
  if (ejn <= h) {
    objective = static_cast<double>(mp);
    n0 = trunc_to_int(1.1 * a) + 1;
  } else {
    objective = h + ejn;
    n0 = n;
  }
  // The extra 10 orders are a margin for the approximate envelope and the truncated search.
  return secant_order(a, n0, objective) + 10;
}

void Spherical_Bessel_Series(int n, double x, int& nm, vx::rt::Vec<double>& sj, vx::rt::Vec<double>& dj) {
  // Both arrays must reach index max(n, 1) from 0; smaller ones are replaced.
  int top = n > 1 ? n : 1;
  if (sj.lbound() != 0 || sj.ubound() < top) sj.allocate_range(0, top, 0.0);
  if (dj.lbound() != 0 || dj.ubound() < top) dj.allocate_range(0, top, 0.0);

  nm = n;
  // The closed forms divide by x, so the limits at 0 are stored instead: j_0 = 1, j_1' = 1/3 and
  // the rest 0. dj(1) is written even for n = 0, which is why the arrays must reach index 1.
  if (std::fabs(x) <= 1.0e-30) {
    for (int k = 0; k <= n; ++k) {
      sj(k) = 0.0;
      dj(k) = 0.0;
    }
    sj(0) = 1.0;
    dj(1) = 1.0 / 3.0;
    return;
  }
  sj(0) = std::sin(x) / x;
  sj(1) = (sj(0) - std::cos(x)) / x;
  dj(0) = (std::cos(x) - sj(0)) / x;
  // Upward recurrence loses accuracy once the order exceeds |x|, so higher orders are obtained by
  // recurring downward from an arbitrary tiny seed and rescaling afterwards.
  if (n >= 2) {
    double sa = sj(0), sb = sj(1);
    int m = Bessel_Start_Order_Magnitude(x, 200);
    // Orders above m are below about 1e-200, so nm is lowered to m and the caller must read no
    // further than nm; entries beyond it are not computed.
    if (m < n) {
      nm = m;
    } else {
      m = Bessel_Start_Order_Precision(x, n, 15);
    }
    if (nm < 1) nm = 1;
    if (m < nm) m = nm;
    double f0 = 0.0, f1 = 1.0e-100, f = 0.0, fk0 = 0.0, fk1 = 0.0;
    for (int k = m; k >= 0; --k) {
      // Computes j_k = (2k+3)/x j_(k+1) - j_(k+2), up to a common factor. Orders above nm only let
      // the seed's error die out and are not stored.
      f = static_cast<double>(2 * k + 3) * f1 / x - f0;
      if (k <= nm) sj(k) = f;
      if (k == 1) fk1 = f;
      if (k == 0) fk0 = f;
      f0 = f1;
      f1 = f;
    }
    // The scale comes from the larger of the exact j_0 and j_1, because either can vanish. Near x
    // = pi, j_0 is almost 0 while j_1 is about 0.318, so j_1 is used.
    double cs = (std::fabs(sa) > std::fabs(sb)) ? sa / fk0 : sb / fk1;
    for (int k = 0; k <= nm; ++k) sj(k) *= cs;
  }
  // Uses j_k' = j_(k-1) - (k+1) j_k / x, so it must run after sj has been rescaled.
  for (int k = 1; k <= nm; ++k) dj(k) = sj(k - 1) - static_cast<double>(k + 1) * sj(k) / x;
}

}  // namespace ORVL_Harmonics
