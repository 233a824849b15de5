#include "profile/Vardex_Tof_Profiles.hpp"

#include <cmath>
#include <vector>

#include "constants/Vardex_Constants.hpp"

struct Vardex_Tof_Profiles::Tof_Profiles_Access {
  static constexpr Tof_Profiles_Variables& Values = Tof_Profiles_Store::Values;
};
namespace {
auto& V = Vardex_Tof_Profiles::Tof_Profiles_Access::Values;
}

namespace Vardex_Tof_Profiles {

void Reset_Tof_Profiles_Variables() { V = Tof_Profiles_Variables{}; }
void Set_Tof_Lorentz_Flag(int flag) { V.Tof_Lorentz_Flag = flag; }

namespace {

using cd = std::complex<double>;

constexpr double Pi = Vardex_Constants::Pi;
constexpr double Two_Over_Pi = 2.0 / Pi;
constexpr double Sqrt_Pi = 1.7724538509055159;
constexpr double Sigma2_Per_Fwhm2 = 0.18033688011112042;  // 1 / (8 ln 2)
constexpr double Fwhm_Over_4ln2 = 0.36067376022224085;     // d sigma^2 / d FWHM per unit FWHM
constexpr double Euler_Gamma = 0.5772156649015328;

bool lorentz_on() { return (V.Tof_Lorentz_Flag & 1) != 0; }

// exp(x), taking the far tails at once: below these bounds the exponential is +0 in its precision (the smallest
// subnormals lie near -745.1 and -103.97), which the library reaches only through its slow underflow path, and
// most points of a bank lie in the tails of most of the peaks that their range holds.
inline double tail_exp(double x) { return x < -746.0 ? 0.0 : std::exp(x); }
inline float tail_exp(float x) { return x < -104.0f ? 0.0f : std::exp(x); }

// exp(a) erfc_value without overflow where a is large and erfc tiny: the exponential goes in pieces of about 333.
double exp_times(double a, double erfc_value) {
  if (erfc_value == 0.0 || std::isnan(a)) return 0.0;
  if (a < 500.0) return erfc_value * tail_exp(a);
  // Beyond any exponent the product could carry the pieces only multiply towards infinity.
  if (!(a < 1.0e7)) return erfc_value * std::exp(a);
  const long n = std::lround(0.003 * a);
  const double piece = std::exp(a / static_cast<double>(n));
  double t = erfc_value;
  for (long i = 0; i < n && t != 0.0 && std::isfinite(t); ++i) t *= piece;
  return t;
}

// The two exponential-erfc terms of one rate and their derivative term: T = exp(A) erfc(y), and
// D = erfc'(y) exp(A), which is -2/sqrt(pi) exp(-delta^2 / (2 sigma^2)) whatever the rate (A - y^2 does not
// depend on it), so it is formed without the pieces.
struct Rate_Term {
  double T = 0.0, D = 0.0, y = 0.0;
};

// Decaying edge of rate r at delta: A = (r/2)(r sigma^2 - 2 delta), y = (r sigma^2 - delta) / s.
Rate_Term decaying(double r, double delta, double sigma2, double s, bool asymptotic) {
  Rate_Term t;
  const double a = 0.5 * r * (r * sigma2 - 2.0 * delta);
  t.y = (r * sigma2 - delta) / s;
  if (asymptotic && t.y >= 27.0) {
    const double p = 2.0 * t.y * t.y;
    t.T = tail_exp(a - t.y * t.y) / (Sqrt_Pi * t.y) * (1.0 - 1.0 / p + 3.0 / (p * p) - 15.0 / (p * p * p));
  } else {
    t.T = exp_times(a, Erfc_Approx_Dp(t.y));
  }
  t.D = -1.128379167096 * tail_exp(-delta * delta / (2.0 * sigma2));
  return t;
}

// Im[exp(z)E1(z)] of z = r w and the complex value itself.
cd g_of(double r, cd w) { return Exp_E1_Complex(r * w); }

}  // namespace

namespace {

// The rational approximation of erfc (fractional error below 1.2e-7), the same steps in either precision.
template <typename T>
T erfc_approx(T x) {
  const auto c = [](double v) { return static_cast<T>(v); };
  const T z = std::fabs(x);
  const T t = T(1) / (T(1) + c(0.5) * z);
  const T r =
      t * tail_exp(-z * z - c(1.26551223) +
                   t * (c(1.00002368) +
                        t * (c(0.37409196) +
                             t * (c(0.09678418) +
                                  t * (c(-0.18628806) +
                                       t * (c(0.27886807) +
                                            t * (c(-1.13520398) + t * (c(1.48851587) + t * (c(-0.82215223) + t * c(0.17087277))))))))));
  return x < T(0) ? T(2) - r : r;
}

}  // namespace

namespace {

// exp(A) erfc(y) of one edge of profiles 9 and 10 by the rational form of erfc, its exponent -y^2 joined with A:
// A - y^2 = -delta^2 / (2 sigma^2) = b whatever the rate, so erfc|y| exp(A) = t exp(b + Q(t)) takes one exponential
// and keeps its value where erfc|y| alone is below a double's range (an edge much steeper than the Gaussian, y above
// 27 near the peak). For y < 0, where A < 0, erfc y = 2 - erfc|y|.
double edge_term(double y, double a, double b) {
  const double t = 1.0 / (1.0 + 0.5 * std::fabs(y));
  // Q(t), the polynomial of the rational form, by Estrin's scheme.
  const double t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
  const double p01 = -1.26551223 + 1.00002368 * t, p23 = 0.37409196 + 0.09678418 * t;
  const double p45 = -0.18628806 + 0.27886807 * t, p67 = -1.13520398 + 1.48851587 * t;
  const double p89 = -0.82215223 + 0.17087277 * t;
  const double q = (p01 + p23 * t2) + (p45 + p67 * t2) * t4 + p89 * t8;
  const double r = t * tail_exp(b + q);
  return y < 0.0 ? 2.0 * tail_exp(a) - r : r;
}

}  // namespace

float Erfc_Approx(float x) { return erfc_approx(x); }

float Erfc_Derivative(float x) { return -1.1283792f * std::exp(-x * x); }

double Erfc_Approx_Dp(double x) { return erfc_approx(x); }

double Erfc_Derivative_Dp(double x) { return -1.128379167096 * std::exp(-x * x); }

namespace {

// exp(z)E1(z) = 1 / (z + 1 - 1 / (z + 3 - 4 / (z + 5 - 9 / ...))) (the even part of the classical continued fraction,
// whose n-th convergent is the n-point Gauss-Laguerre sum of the integral of exp(-t) / (z + t)), its convergents
// A_n / B_n formed from the front by the three-term recurrence, each divided by n! so that they stay within range
// (the scaled A_n, B_n grow like exp(2 sqrt(n |z|))). Two successive convergents differ by 1 / (n A_n B_{n-1})
// relative to the n-th (their cross difference is +-1/n after the scaling), so the fraction stops where that is
// below 1e-12 and needs no division but the last. Off the negative axis it converges quickly: a few steps for
// |z| above 30, fewer than 25 over the region it is used for (by_fraction).
constexpr int Fraction_Steps = 40;
constexpr double Fraction_Tolerance2 = 1.0e24;  // 1 / 1e-12^2

struct Forward_Fraction {
  double ar, ai, br, bi;      // scaled A_n, B_n
  double pr, pi, qr, qi;      // scaled A_{n-1}, B_{n-1}
  bool step(double zr, double zi, int n) {
    // A_n = ((z + 2n - 1) A_{n-1} - (n - 1) A_{n-2}) / n, the same for B.
    const double cr = zr + static_cast<double>(2 * n - 1), inv = 1.0 / static_cast<double>(n),
                 m = static_cast<double>(n - 1);
    const double nar = ((cr * ar - zi * ai) - m * pr) * inv, nai = ((cr * ai + zi * ar) - m * pi) * inv;
    const double nbr = ((cr * br - zi * bi) - m * qr) * inv, nbi = ((cr * bi + zi * br) - m * qi) * inv;
    pr = ar;
    pi = ai;
    qr = br;
    qi = bi;
    ar = nar;
    ai = nai;
    br = nbr;
    bi = nbi;
    // Converged when (n |A_n| |B_{n-1}|)^2 >= 1 / tolerance^2.
    const double nn = static_cast<double>(n);
    return nn * nn * (ar * ar + ai * ai) * (qr * qr + qi * qi) >= Fraction_Tolerance2;
  }
  cd value() const {
    const double n2 = br * br + bi * bi;
    return cd((ar * br + ai * bi) / n2, (ai * br - ar * bi) / n2);
  }
};

// The fifth convergent's scaled A_5 and B_5 as polynomials in z (B_5 is the Laguerre polynomial L_5(-z)), their
// coefficients from the recurrence itself, lowest power first.
struct Fifth_Convergent {
  double a[5] = {}, b[6] = {};
};
constexpr Fifth_Convergent fifth_convergent() {
  double a0[6] = {}, a1[6] = {1.0}, b0[6] = {1.0}, b1[6] = {1.0, 1.0};
  for (int n = 2; n <= 5; ++n) {
    double a2[6] = {}, b2[6] = {};
    for (int k = 0; k < 6; ++k) {
      const double za = k > 0 ? a1[k - 1] : 0.0, zb = k > 0 ? b1[k - 1] : 0.0;
      a2[k] = (za + (2 * n - 1) * a1[k] - (n - 1) * a0[k]) / n;
      b2[k] = (zb + (2 * n - 1) * b1[k] - (n - 1) * b0[k]) / n;
    }
    for (int k = 0; k < 6; ++k) {
      a0[k] = a1[k];
      a1[k] = a2[k];
      b0[k] = b1[k];
      b1[k] = b2[k];
    }
  }
  Fifth_Convergent c;
  for (int k = 0; k < 5; ++k) c.a[k] = a1[k];
  for (int k = 0; k < 6; ++k) c.b[k] = b1[k];
  return c;
}
constexpr Fifth_Convergent Fifth = fifth_convergent();

// Beyond |z| = 60 the fifth convergent is within 1e-14 at any angle: A_5(z) / B_5(z), both by Horner's rule side by
// side.
cd by_fifth_convergent(double zr, double zi) {
  double ar = Fifth.a[4], ai = 0.0, br = Fifth.b[5] * zr + Fifth.b[4], bi = Fifth.b[5] * zi;
  for (int k = 3; k >= 0; --k) {
    const double nar = ar * zr - ai * zi + Fifth.a[k], nai = ar * zi + ai * zr;
    const double nbr = br * zr - bi * zi + Fifth.b[k], nbi = br * zi + bi * zr;
    ar = nar;
    ai = nai;
    br = nbr;
    bi = nbi;
  }
  const double n2 = br * br + bi * bi;
  return cd((ar * br + ai * bi) / n2, (ai * br - ar * bi) / n2);
}

// The fraction from A_1 = 1, B_1 = z + 1 (scaled by 1!), A_0 = 0, B_0 = 1; false when it has not converged within
// its steps.
bool by_forward_fraction(double zr, double zi, double r, cd& value) {
  if (r >= 60.0) {
    value = by_fifth_convergent(zr, zi);
    return true;
  }
  Forward_Fraction f{1.0, 0.0, zr + 1.0, zi, 0.0, 0.0, 1.0, 0.0};
  for (int n = 2; n <= Fraction_Steps; ++n)
    if (f.step(zr, zi, n)) {
      value = f.value();
      return true;
    }
  return false;
}

// Where the fraction converges in fewer than about 25 steps: everywhere beyond |z| = 30, and nearer the origin where
// |z|^2 (|z| + Re z) >= 378, which leaves out a region around the origin that reaches out along the negative axis
// (|z|^2 (|z| + Re z) is 2 |z|^2 Re(sqrt z)^2, and the steps the fraction needs go about as 1 / (|z| Re sqrt z)).
bool by_fraction(double x, double r) { return r >= 30.0 || r * r * (r + x) >= 378.0; }

// exp(z) (-gamma - log z + sum_k>=1 (-1)^(k+1) z^k / (k k!)), for |z| below 30 where the fraction is slow: near the
// negative axis the terms do not cancel (the sum grows as exp|z| / |z| and exp(z) brings it back), and elsewhere
// |z| is small. The principal logarithm: on the negative axis (Im z = +0) the value from above.
cd by_series(double zr, double zi) {
  double sr = 1.0, si = 0.0, tr = 1.0, ti = 0.0;
  for (int k = 1; k <= 150; ++k) {
    const double kk = static_cast<double>(k), k1 = kk + 1.0;
    // term = -term k z / (k+1)^2
    const double f = -kk / (k1 * k1);
    const double nr = (tr * zr - ti * zi) * f, ni = (tr * zi + ti * zr) * f;
    tr = nr;
    ti = ni;
    sr += tr;
    si += ti;
    // |term| <= 1e-15 |sum|, compared squared.
    if (tr * tr + ti * ti <= (sr * sr + si * si) * 1.0e-30) break;
  }
  // -gamma - log z + z sum, then times exp(z), in real arithmetic.
  const double ur = -Euler_Gamma - 0.5 * std::log(zr * zr + zi * zi) + (zr * sr - zi * si);
  const double ui = -std::atan2(zi, zr) + (zr * si + zi * sr);
  const double e = std::exp(zr), c = std::cos(zi), sn = std::sin(zi);
  return cd(e * (ur * c - ui * sn), e * (ur * sn + ui * c));
}

// exp(z)E1(z) in the closed upper half plane by the fraction or the series, each where it is accurate.
cd exp_e1_direct(double zr, double zi, double r) {
  if (r > 1.0e4) {
    // Two steps of the fraction are within 1e-16 there: 1 / (z + 1 - 1 / (z + 3)).
    const cd w(zr + 3.0, zi);
    return 1.0 / (cd(zr + 1.0, zi) - 1.0 / w);
  }
  cd value;
  if (by_fraction(zr, r) && by_forward_fraction(zr, zi, r, value)) return value;
  return by_series(zr, zi);
}

// Where the fraction is slow and |z| is not small, the Taylor series about the nearest node of a grid of step 1/8
// over the region (Re z from -30 to 7.5, Im z from 0 to 8): f' = f - 1/z gives every coefficient from f(z0) alone,
// c_k = (c_(k-1) + u^k) / k with u = -1/z0. With |z0| above 1.4 and |h| = |z - z0| within 0.09, the terms fall as
// |h / z0|^k / k and |h|^k / k!: 9 of them are within 3e-12. The nodes, each with its ten coefficients, are made on
// first use (some 4 ms), by the fraction or the series.
constexpr double Node_Step = 0.125, Node_Per_Unit = 8.0;
constexpr int Node_X_First = -240, Node_X_Last = 60, Node_Y_Last = 64;
constexpr int Node_Columns = Node_X_Last - Node_X_First + 1;
constexpr int Taylor_Terms = 9;
constexpr int Node_Offset = 1024;  // beyond the grid's columns below zero
constexpr double Taylor_From = 1.5;  // below this |z|, the series about the origin

struct Taylor_Node {
  double cr[Taylor_Terms + 1], ci[Taylor_Terms + 1];  // the coefficients c_0 = f(z0) to c_9
};

const std::vector<Taylor_Node>& taylor_nodes() {
  static const std::vector<Taylor_Node>& nodes = *[] {
    auto* t = new std::vector<Taylor_Node>(static_cast<size_t>(Node_Columns * (Node_Y_Last + 1)));
    for (int j = 0; j <= Node_Y_Last; ++j)
      for (int i = Node_X_First; i <= Node_X_Last; ++i) {
        const double x0 = i * Node_Step, y0 = j * Node_Step, r0 = std::hypot(x0, y0);
        Taylor_Node& n = (*t)[static_cast<size_t>(j * Node_Columns + (i - Node_X_First))];
        // Nodes whose cell (within half a step in x and y) lies wholly where another method serves are never used.
        if (r0 + Node_Step < Taylor_From || by_fraction(x0 - 0.5 * Node_Step, r0 - 0.75 * Node_Step)) continue;
        const cd f = exp_e1_direct(x0, y0, r0);
        const double ur = -x0 / (r0 * r0), ui = y0 / (r0 * r0);
        double cr = f.real(), ci = f.imag(), pr = 1.0, pi = 0.0;
        n.cr[0] = cr;
        n.ci[0] = ci;
        for (int k = 1; k <= Taylor_Terms; ++k) {
          const double inv = 1.0 / static_cast<double>(k);
          // p = u^k
          const double npr = pr * ur - pi * ui, npi = pr * ui + pi * ur;
          pr = npr;
          pi = npi;
          cr = (cr + pr) * inv;
          ci = (ci + pi) * inv;
          n.cr[k] = cr;
          n.ci[k] = ci;
        }
      }
    return t;
  }();
  return nodes;
}

// The sum of c_k h^k by Estrin's scheme: pairs c_2m + c_2m+1 h, joined by h^2, h^4 and h^8.
cd by_taylor(double zr, double zi) {
  // The nearest node, rounded by truncation of positive values (|z| is below 30 here, Im z not negative).
  const int i = static_cast<int>(zr * Node_Per_Unit + (0.5 + Node_Offset)) - Node_Offset,
            j = static_cast<int>(zi * Node_Per_Unit + 0.5);
  // The region lies within the grid (its highest point near Im z = 7.6); the series serves beyond, should it not.
  if (i < Node_X_First || i > Node_X_Last || j > Node_Y_Last) return by_series(zr, zi);
  const Taylor_Node& n = taylor_nodes()[static_cast<size_t>(j * Node_Columns + (i - Node_X_First))];
  const double hr = zr - i * Node_Step, hi = zi - j * Node_Step;
  static_assert(Taylor_Terms == 9, "the scheme below joins ten coefficients");
  double qr[5], qi[5];
  for (int m = 0; m < 5; ++m) {
    const double ar = n.cr[2 * m + 1], ai = n.ci[2 * m + 1];
    qr[m] = n.cr[2 * m] + (ar * hr - ai * hi);
    qi[m] = n.ci[2 * m] + (ar * hi + ai * hr);
  }
  const double h2r = hr * hr - hi * hi, h2i = 2.0 * hr * hi;
  const double h4r = h2r * h2r - h2i * h2i, h4i = 2.0 * h2r * h2i;
  const double h8r = h4r * h4r - h4i * h4i, h8i = 2.0 * h4r * h4i;
  // (q0 + q1 h^2) + (q2 + q3 h^2) h^4 + q4 h^8
  const double r0r = qr[0] + (qr[1] * h2r - qi[1] * h2i), r0i = qi[0] + (qr[1] * h2i + qi[1] * h2r);
  const double r1r = qr[2] + (qr[3] * h2r - qi[3] * h2i), r1i = qi[2] + (qr[3] * h2i + qi[3] * h2r);
  const double sr = r0r + (r1r * h4r - r1i * h4i) + (qr[4] * h8r - qi[4] * h8i);
  const double si = r0i + (r1r * h4i + r1i * h4r) + (qr[4] * h8i + qi[4] * h8r);
  return cd(sr, si);
}

// exp(z) (-gamma - log z + z s(z)) within |z| = 1.5, s(z) = sum_k>=0 (-z)^k / ((k+1) (k+1)!) to the power 19 (the
// next term below 3e-18 of its sum there) by Estrin's scheme, its exponential and logarithm in real arithmetic.
struct Origin_Series {
  double a[20] = {};
};
constexpr Origin_Series origin_series() {
  Origin_Series s;
  double t = 1.0;  // (-1)^k / (k+1)!
  for (int k = 0; k < 20; ++k) {
    t /= (k + 1);
    s.a[k] = t / (k + 1);
    t = -t;
  }
  return s;
}
constexpr Origin_Series Origin = origin_series();

cd by_origin_series(double zr, double zi) {
  double qr[10], qi[10];
  for (int m = 0; m < 10; ++m) {
    qr[m] = Origin.a[2 * m] + Origin.a[2 * m + 1] * zr;
    qi[m] = Origin.a[2 * m + 1] * zi;
  }
  const double wr = zr * zr - zi * zi, wi = 2.0 * zr * zi;
  double rr[5], ri[5];
  for (int m = 0; m < 5; ++m) {
    rr[m] = qr[2 * m] + (qr[2 * m + 1] * wr - qi[2 * m + 1] * wi);
    ri[m] = qi[2 * m] + (qr[2 * m + 1] * wi + qi[2 * m + 1] * wr);
  }
  const double w2r = wr * wr - wi * wi, w2i = 2.0 * wr * wi;
  const double s0r = rr[0] + (rr[1] * w2r - ri[1] * w2i), s0i = ri[0] + (rr[1] * w2i + ri[1] * w2r);
  const double s1r = rr[2] + (rr[3] * w2r - ri[3] * w2i), s1i = ri[2] + (rr[3] * w2i + ri[3] * w2r);
  const double w4r = w2r * w2r - w2i * w2i, w4i = 2.0 * w2r * w2i;
  const double w8r = w4r * w4r - w4i * w4i, w8i = 2.0 * w4r * w4i;
  const double sr = s0r + (s1r * w4r - s1i * w4i) + (rr[4] * w8r - ri[4] * w8i);
  const double si = s0i + (s1r * w4i + s1i * w4r) + (rr[4] * w8i + ri[4] * w8r);
  const double ur = -Euler_Gamma - 0.5 * std::log(zr * zr + zi * zi) + (zr * sr - zi * si);
  const double ui = -std::atan2(zi, zr) + (zr * si + zi * sr);
  const double e = std::exp(zr), c = std::cos(zi), sn = std::sin(zi);
  return cd(e * (ur * c - ui * sn), e * (ur * sn + ui * c));
}

// exp(z)E1(z) in the closed upper half plane.
cd exp_e1_upper(double zr, double zi) {
  // Beyond 1e150 the square is infinite, which takes the two steps of the fraction for |z| > 1e4 as it should.
  const double r = std::sqrt(zr * zr + zi * zi);
  if (by_fraction(zr, r)) return exp_e1_direct(zr, zi, r);
  if (r >= Taylor_From) return by_taylor(zr, zi);
  return by_origin_series(zr, zi);
}

}  // namespace

cd Exp_E1_Complex(cd z) {
  if (z == cd(0.0, 0.0)) return cd(1.0e300, 0.0);
  // exp(conj z)E1(conj z) is the conjugate: the lower half plane by the upper, the negative axis from above.
  if (z.imag() < 0.0) return std::conj(exp_e1_upper(z.real(), -z.imag()));
  return exp_e1_upper(z.real(), std::fabs(z.imag()));
}

namespace {

// The back-to-back exponentials convoluted with a Gaussian of variance sigma2 (s = sqrt(2 sigma2), n the rates'
// normalisation): its two edges and their sum g. The rising edge is the decaying one of rate -alpha seen from the
// other side: A1 = (alpha/2)(alpha sigma^2 + 2 delta), y1 = (alpha sigma^2 + delta) / s. One division for the three
// quotients by s: -delta^2 / (2 sigma^2) = -(delta / s)^2.
struct B2b_Edges {
  Rate_Term t1, t2;
  double e0 = 0.0, g = 0.0;
};

B2b_Edges b2b_edges(double dl, double a, double b, double n, double sigma2, double inv_s) {
  B2b_Edges e;
  const double u = dl * inv_s;
  e.e0 = -u * u;
  e.t1.y = (a * sigma2 + dl) * inv_s;
  e.t1.T = edge_term(e.t1.y, 0.5 * a * (a * sigma2 + 2.0 * dl), e.e0);
  e.t2.y = (b * sigma2 - dl) * inv_s;
  e.t2.T = edge_term(e.t2.y, 0.5 * b * (b * sigma2 - 2.0 * dl), e.e0);
  e.g = n * (e.t1.T + e.t2.T);
  return e;
}

// The slopes of g in alpha, beta, delta and sigma2; the edges' derivative terms D are one value, formed only here.
struct B2b_Slopes {
  double d_alpha = 0.0, d_beta = 0.0, d_delta = 0.0, d_sigma2 = 0.0;
};

B2b_Slopes b2b_slopes(B2b_Edges& e, double dl, double a, double b, double n, double sigma2, double s) {
  Rate_Term &t1 = e.t1, &t2 = e.t2;
  t1.D = t2.D = -1.128379167096 * tail_exp(e.e0);
  B2b_Slopes r;
  r.d_delta = n * (a * t1.T - b * t2.T + (t1.D - t2.D) / s);
  r.d_alpha = e.g * 2.0 * n / (a * a) + n * s * (t1.y * t1.T + 0.5 * t1.D);
  r.d_beta = e.g * 2.0 * n / (b * b) + n * s * (t2.y * t2.T + 0.5 * t2.D);
  r.d_sigma2 = 0.5 * n *
               (a * a * t1.T + b * b * t2.T + (t1.D * (a * sigma2 - dl) + t2.D * (b * sigma2 + dl)) * 2.0 / (s * s * s));
  return r;
}

}  // namespace

B2b_Frame Tof_B2b_Frame(float alpha, float beta, float fwhm) {
  B2b_Frame f;
  f.a = alpha;
  f.b = beta;
  f.h = fwhm;
  f.sigma2 = f.h * f.h * Sigma2_Per_Fwhm2;
  f.s = std::sqrt(2.0 * f.sigma2);
  f.n = f.a * f.b / (2.0 * (f.a + f.b));
  f.inv_s = 1.0 / f.s;
  return f;
}

void Tof_B2b_Gauss(float delta, float alpha, float beta, float fwhm, float eta, float& value, Tof_Shape_Derivs* derivs) {
  Tof_B2b_Gauss(delta, Tof_B2b_Frame(alpha, beta, fwhm), eta, value, derivs);
}

void Tof_B2b_Gauss(float delta, const B2b_Frame& frame, float eta, float& value, Tof_Shape_Derivs* derivs) {
  const double dl = delta, a = frame.a, b = frame.b, h = frame.h;
  const double sigma2 = frame.sigma2, s = frame.s, n = frame.n;
  B2b_Edges edges = b2b_edges(dl, a, b, n, sigma2, frame.inv_s);
  const double g = edges.g;

  double dg_da = 0.0, dg_db = 0.0, dg_dd = 0.0, dg_ds2 = 0.0;
  if (derivs != nullptr && g > 1.0e-30) {
    const B2b_Slopes sl = b2b_slopes(edges, dl, a, b, n, sigma2, s);
    dg_dd = sl.d_delta;
    dg_da = sl.d_alpha;
    dg_db = sl.d_beta;
    dg_ds2 = sl.d_sigma2;
  }
  double dg_dh = dg_ds2 * h * Fwhm_Over_4ln2;

  if (!lorentz_on()) {
    value = static_cast<float>(g);
    if (derivs != nullptr) {
      Tof_Shape_Derivs& r = *derivs;
      r(1) = static_cast<float>(dg_da);
      r(2) = static_cast<float>(dg_db);
      r(3) = static_cast<float>(dg_dd);
      r(5) = static_cast<float>(dg_dh);
      r(4) = static_cast<float>(dg_dh / (h * Fwhm_Over_4ln2));
      r(6) = 0.0f;
    }
    return;
  }

  // Lorentzian part: p = alpha w+, q = beta w- with w+ = delta + i H/2, w- = -delta + i H/2. The 1/z terms of the
  // derivatives of exp(z)E1(z) cancel between the two edges and are left out.
  const double e = eta;
  const cd wp(dl, 0.5 * h), wm(-dl, 0.5 * h);
  const cd gp = Exp_E1_Complex(a * wp), gq = Exp_E1_Complex(b * wm);
  const double l = -Two_Over_Pi * n * (gp.imag() + gq.imag());
  value = static_cast<float>(e * l + (1.0 - e) * g);
  if (derivs == nullptr) return;
  const double dl_dd = -Two_Over_Pi * n * (a * gp - b * gq).imag();
  const double dl_da = l * 2.0 * n / (a * a) - Two_Over_Pi * n * (gp * wp).imag();
  const double dl_db = l * 2.0 * n / (b * b) - Two_Over_Pi * n * (gq * wm).imag();
  const double dl_dh = -Two_Over_Pi * n * (gp * cd(0.0, 0.5 * a) + gq * cd(0.0, 0.5 * b)).imag();
  Tof_Shape_Derivs& r = *derivs;
  r(1) = static_cast<float>(e * dl_da + (1.0 - e) * dg_da);
  r(2) = static_cast<float>(e * dl_db + (1.0 - e) * dg_db);
  r(3) = static_cast<float>(e * dl_dd + (1.0 - e) * dg_dd);
  const double dh = e * dl_dh + (1.0 - e) * dg_dh;
  r(5) = static_cast<float>(dh);
  r(4) = static_cast<float>(dh / (h * Fwhm_Over_4ln2));
  r(6) = static_cast<float>(l - g);
}

namespace {

struct Voigt_Result {
  double value = 0.0;
  double d[7] = {0, 0, 0, 0, 0, 0, 0};
};

// The moderator function at one beta; the caller takes the removable singularities at beta = 0.95, 1 or 1.05 alpha.
Voigt_Result moderator(double dl, double lambda, double a, double b, double h, double e, double kappa, bool lorentz,
                       bool want) {
  constexpr double k = 0.05;
  const double sigma2 = h * h * Sigma2_Per_Fwhm2;
  const double s = std::sqrt(2.0 * sigma2);
  const double x = 81.799 / (kappa * lambda * lambda);
  const double R = kappa > 0.0 ? std::exp(-x) : 0.0;
  const double r[4] = {0.95 * a, 1.05 * a, a, b};
  const double m1 = r[0] - b, m2 = r[1] - b, m3 = a - b;
  const double c4_per_r = 2.0 * a * a * b * k * k / (m1 * m3 * m2);
  const double c[4] = {1.0 - R * r[0] / m1, 1.0 - R * r[1] / m2, -2.0 * (1.0 - R * a / m3), R * c4_per_r};
  // d c / d alpha, d c / d beta, d c / d R
  const double dca[4] = {0.95 * R * b / (m1 * m1), 1.05 * R * b / (m2 * m2), -2.0 * R * b / (m3 * m3),
                         c[3] * (2.0 / a - 0.95 / m1 - 1.0 / m3 - 1.05 / m2)};
  const double dcb[4] = {-R * r[0] / (m1 * m1), -R * r[1] / (m2 * m2), 2.0 * R * a / (m3 * m3),
                         c[3] * (1.0 / b + 1.0 / m1 + 1.0 / m3 + 1.0 / m2)};
  const double dcr[4] = {-r[0] / m1, -r[1] / m2, 2.0 * a / m3, c4_per_r};
  const double dr_da[4] = {0.95, 1.05, 1.0, 0.0};
  const double dr_dk = kappa > 0.0 ? R * 81.799 / (kappa * kappa * lambda * lambda) : 0.0;
  const double norm = 0.25 * a * 0.9975 / 0.05 / 0.05;

  Rate_Term t[4];
  double g = 0.0;
  for (int i = 0; i < 4; ++i) {
    t[i] = decaying(r[i], dl, sigma2, s, true);
    g += c[i] * t[i].T;
  }
  Voigt_Result out;
  double dg_da = 0.0, dg_db = 0.0, dg_dd = 0.0, dg_ds2 = 0.0, dg_dk = 0.0;
  if (want && std::fabs(g) > 1.0e-35) {
    for (int i = 0; i < 4; ++i) {
      const double dt_dr = t[i].y * s * t[i].T + 0.5 * s * t[i].D;
      const double dt_dd = -r[i] * t[i].T - t[i].D / s;
      const double dt_ds2 = 0.5 * r[i] * r[i] * t[i].T + t[i].D * (r[i] * sigma2 + dl) / (s * s * s);
      dg_da += c[i] * dt_dr * dr_da[i] + dca[i] * t[i].T;
      dg_db += dcb[i] * t[i].T;
      dg_dd += c[i] * dt_dd;
      dg_ds2 += c[i] * dt_ds2;
      dg_dk += dcr[i] * dr_dk * t[i].T;
    }
    dg_db += c[3] * (t[3].y * s * t[3].T + 0.5 * s * t[3].D);
  }
  const double dg_dh = dg_ds2 * h * Fwhm_Over_4ln2;
  if (!lorentz) {
    out.value = norm * g;
    if (want) {
      out.d[0] = out.value / a + norm * dg_da;
      out.d[1] = norm * dg_db;
      out.d[2] = norm * dg_dd;
      out.d[4] = norm * dg_dh;
      out.d[6] = norm * dg_dk;
    }
    return out;
  }
  // The Lorentzian part: z_r = r w with w = -delta + i H/2, the same w for every rate.
  const cd w(-dl, 0.5 * h);
  double lf = 0.0, dlf_da = 0.0, dlf_db = 0.0, dlf_dd = 0.0, dlf_dh = 0.0, dlf_dk = 0.0, csum = 0.0;
  for (int i = 0; i < 4; ++i) {
    const cd gi = g_of(r[i], w);
    const double im = -Two_Over_Pi * gi.imag();
    lf += c[i] * im;
    csum += c[i];
    const double dlf_dr = -Two_Over_Pi * c[i] * (gi * w).imag();
    dlf_da += dlf_dr * dr_da[i] + dca[i] * im;
    dlf_db += dcb[i] * im;
    if (i == 3) dlf_db += dlf_dr;
    dlf_dd += -Two_Over_Pi * c[i] * (-r[i] * gi).imag();
    dlf_dh += -Two_Over_Pi * c[i] * (gi * cd(0.0, 0.5 * r[i])).imag();
    dlf_dk += dcr[i] * dr_dk * im;
  }
  // The 1/z part of the derivative of exp(z)E1(z): r / z_r = 1 / w for every rate.
  dlf_dd += -Two_Over_Pi * (1.0 / w).imag() * csum;
  dlf_dh += -Two_Over_Pi * (-cd(0.0, 0.5) / w).imag() * csum;
  out.value = norm * (e * lf + (1.0 - e) * g);
  if (want) {
    out.d[0] = out.value / a + norm * (e * dlf_da + (1.0 - e) * dg_da);
    out.d[1] = norm * (e * dlf_db + (1.0 - e) * dg_db);
    out.d[2] = norm * (e * dlf_dd + (1.0 - e) * dg_dd);
    out.d[4] = norm * (e * dlf_dh + (1.0 - e) * dg_dh);
    out.d[5] = norm * (lf - g);
    out.d[6] = norm * (e * dlf_dk + (1.0 - e) * dg_dk);
  }
  return out;
}

}  // namespace

void Tof_B2b_Voigt(float delta, float d, float alpha, float beta, float fwhm, float eta, float kappa, float two_sin,
                   float& value, Tof_Shape_Derivs* derivs) {
  const float lambda_f = d * two_sin;
  const double lambda = lambda_f, a = alpha, b = beta, h = fwhm, dl = delta, e = eta, kp = kappa;
  const bool lorentz = lorentz_on();
  const bool want = derivs != nullptr;
  // Where beta meets one of the rates 0.95, 1 or 1.05 alpha a coefficient divides by zero while the sum stays finite:
  // there the function is taken as the mean of its values at beta (1 +- 1e-4), continuous to 1e-8 in value and
  // derivatives.
  constexpr double band = 1.0e-4;
  bool near = false;
  for (double rr : {0.95 * a, 1.05 * a, a})
    if (std::fabs(rr - b) <= band * std::fabs(b)) near = true;
  Voigt_Result res;
  if (near) {
    const Voigt_Result lo = moderator(dl, lambda, a, b * (1.0 - 2.0 * band), h, e, kp, lorentz, want);
    const Voigt_Result hi = moderator(dl, lambda, a, b * (1.0 + 2.0 * band), h, e, kp, lorentz, want);
    res.value = 0.5 * (lo.value + hi.value);
    for (int i = 0; i < 7; ++i) res.d[i] = 0.5 * (lo.d[i] + hi.d[i]);
  } else {
    res = moderator(dl, lambda, a, b, h, e, kp, lorentz, want);
  }
  value = static_cast<float>(res.value);
  if (!want) return;
  Tof_Shape_Derivs& r = *derivs;
  r(1) = static_cast<float>(res.d[0]);
  r(2) = static_cast<float>(res.d[1]);
  r(3) = static_cast<float>(res.d[2]);
  r(5) = static_cast<float>(res.d[4]);
  r(4) = static_cast<float>(res.d[4] / (h * Fwhm_Over_4ln2));
  r(6) = static_cast<float>(res.d[5]);
  r(7) = static_cast<float>(res.d[6]);
}

void Tof_B2b_Gauss_Sigma(float delta, float alpha, float beta, float sigma2_in, float& value, Tof_Shape_Derivs* derivs) {
  const double dl = delta, a = alpha, b = beta, sigma2 = sigma2_in;
  const double s = std::sqrt(2.0 * sigma2);
  const double n = a * b / (2.0 * (a + b));
  B2b_Edges edges = b2b_edges(dl, a, b, n, sigma2, 1.0 / s);
  const double g = edges.g;
  value = static_cast<float>(g);
  if (derivs == nullptr) return;
  Tof_Shape_Derivs& r = *derivs;
  if (!(g > 1.0e-30)) {
    for (int i = 1; i <= 4; ++i) r(i) = 0.0f;
    return;
  }
  const B2b_Slopes sl = b2b_slopes(edges, dl, a, b, n, sigma2, s);
  r(3) = static_cast<float>(sl.d_delta);
  r(1) = static_cast<float>(sl.d_alpha);
  r(2) = static_cast<float>(sl.d_beta);
  const double ds2 = sl.d_sigma2;
  r(4) = static_cast<float>(ds2);
  r(5) = static_cast<float>(2.0 * ds2 * std::sqrt(sigma2 * Sigma2_Per_Fwhm2));
}

}  // namespace Vardex_Tof_Profiles
