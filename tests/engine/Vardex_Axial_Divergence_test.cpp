#include "profile/Vardex_Axial_Divergence.hpp"
#include "test_access.hpp"
#include "support/rounding_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace AD = Vardex_Axial_Divergence;

// Every stored node and weight of the 14 rules against an independent quadrature library, to single
// precision; the positive weights of each rule sum to 1.
TEST(Gauss_Legendre_Tables, EveryRuleAgainstTheReference) {
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().GL_Tables_Filled = 0;
  AD::Fill_Gauss_Legendre_Tables_Once();
  EXPECT_EQ(AD::GL_Tables_Filled, -1);
  EXPECT_EQ(AD::GL_Abscissae(0), 0.0f);
  EXPECT_EQ(AD::GL_Weights(0), 0.0f);
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/engine/profile/gauss_legendre_rules.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  int rule = 0, last_n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    int n = 0, k = 0;
    double x = 0, w = 0;
    is >> n >> k >> x >> w;
    if (n != last_n) {
      ++rule;
      last_n = n;
    }
    ASSERT_LE(rule, AD::GL_Rules);
    ASSERT_EQ(AD::GL_Counts(rule), n);
    const int at = AD::GL_Offsets(rule) + k;
    EXPECT_EQ(AD::GL_Abscissae(at), static_cast<float>(x)) << n << " " << k;
    EXPECT_NEAR(AD::GL_Weights(at), static_cast<float>(w), 2.0e-7f * static_cast<float>(w) + 1.0e-12f) << n << " " << k;
    ++rows;
  }
  EXPECT_EQ(rows, AD::GL_Size);
  for (int r = 1; r <= AD::GL_Rules; ++r) {
    double sum = 0.0;
    for (int k = 1; k <= AD::GL_Counts(r) / 2; ++k) sum += static_cast<double>(AD::GL_Weights(AD::GL_Offsets(r) + k));
    EXPECT_NEAR(sum, 1.0, 1.0e-5) << AD::GL_Counts(r);
    if (r < AD::GL_Rules) {
      EXPECT_EQ(AD::GL_Offsets(r + 1), AD::GL_Offsets(r) + AD::GL_Counts(r) / 2);
    }
  }
}

// The tables are filled only while they are not filled.
TEST(Gauss_Legendre_Tables, FilledOncePerProcess) {
  AD::Gauss_Legendre_Tables();
  const float first = AD::GL_Abscissae(1);
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().GL_Abscissae(1) = -5.0f;
  AD::Fill_Gauss_Legendre_Tables_Once();
  EXPECT_EQ(AD::GL_Abscissae(1), -5.0f);
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().GL_Tables_Filled = 0;
  AD::Fill_Gauss_Legendre_Tables_Once();
  EXPECT_EQ(AD::GL_Abscissae(1), first);
}

// The first asymmetric profile fills the rules it integrates with; a symmetric one needs none.
TEST(Gauss_Legendre_Tables, FilledByTheFirstAsymmetricProfile) {
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().GL_Tables_Filled = 0;
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().GL_Abscissae.fill(0.0f);
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().GL_Weights.fill(0.0f);
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = AD::Axial_Cache_Type<float>{};
  float pos = 0, fwhm = 0, eta = 0, sl = 0, dl = 0, value = 0;
  AD::Axial_Divergence_Profile_Deriv(0.3f, 0.1f, 0.02f, 0.01f, 29.9f, 30.0f, pos, fwhm, eta, sl, dl, value, 0, 0);
  EXPECT_EQ(AD::GL_Tables_Filled, 0);
  AD::Axial_Divergence_Profile_Deriv(0.3f, 0.1f, 0.02f, 0.01f, 29.9f, 30.0f, pos, fwhm, eta, sl, dl, value, -1, 0);
  EXPECT_EQ(AD::GL_Tables_Filled, -1);
  const float asymmetric = value;
  AD::Gauss_Legendre_Tables();
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = AD::Axial_Cache_Type<float>{};
  AD::Axial_Divergence_Profile_Deriv(0.3f, 0.1f, 0.02f, 0.01f, 29.9f, 30.0f, pos, fwhm, eta, sl, dl, value, -1, 0);
  EXPECT_GT(asymmetric, 0.0f);
  EXPECT_EQ(value, asymmetric);
}

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Rad = Pi / 180.0;

void Tables() { AD::Fill_Gauss_Legendre_Tables_Once(); }

// Outputs of one profile call.
template <typename T>
struct Out {
  T value = 0, pos = 0, fwhm = 0, eta = 0, sl = 0, dl = 0;
};

Out<float> Engine(float eta, float fwhm, float s_l, float d_l, float x, float x0, bool asym, int option = 0) {
  Out<float> o;
  const Vardex_Dimensions::Logical flag = asym ? -1 : 0;
  AD::Axial_Divergence_Profile_Deriv(eta, fwhm, s_l, d_l, x, x0, o.pos, o.fwhm, o.eta, o.sl, o.dl, o.value, flag, option);
  return o;
}

// The same algorithm in double precision on a cache of its own, fresh for every call so that the
// finite differences below never meet a cached geometry.
Out<double> Twin(double eta, double fwhm, double s_l, double d_l, double x, double x0, bool asym, int option = 0) {
  Out<double> o;
  AD::Axial_Cache_Type<double> cache;
  AD::detail::Axial_Profile(cache, eta, fwhm, s_l, d_l, x, x0, o.pos, o.fwhm, o.eta, o.sl, o.dl, o.value, asym, option);
  return o;
}

// Closed-form pseudo-Voigt of unit area.
double Pseudo_Voigt(double x, double h, double eta) {
  const double g = 2.0 * std::sqrt(std::log(2.0) / Pi) / h * std::exp(-4.0 * std::log(2.0) * x * x / (h * h));
  const double l = 2.0 / (Pi * h) / (1.0 + 4.0 * x * x / (h * h));
  return (1.0 - eta) * g + eta * l;
}

// Axial weight of a ray at 2phi for the peak at 2theta0 (degrees), written from the geometry of
// finite source and detector heights: h is the relative height at which the ray leaves the cone.
double Fcj_Weight(double dphi, double theta0, double s, double d) {
  const double phi = theta0 + dphi;
  const double c = std::cos(phi * Rad), c0 = std::cos(theta0 * Rad);
  const double q = -2.0 * std::sin((phi + theta0) / 2.0 * Rad) * std::sin(dphi / 2.0 * Rad) * (c + c0) / (c0 * c0);
  if (q <= 0.0) return 0.0;
  const double h = std::sqrt(q);
  if (h > s + d) return 0.0;
  if (h >= std::fabs(s - d)) return (s + d - h) / (h * std::fabs(c));
  return 2.0 * std::min(s, d) / (h * std::fabs(c));
}

// Integrals of the weight alone (radians of ray angle) and of the weight times the kernel at x,
// with 2phi = 2theta0 - range t^2 taking out the inverse square root at the peak, Simpson's rule
// on each side of the inflection.
struct Reference {
  double weight = 0, profile = 0;
};
Reference Convolution(double eta, double fwhm, double s, double d, double x, double theta0) {
  const double c0 = std::cos(theta0 * Rad);
  const double phi_min = std::acos(c0 * std::sqrt(1.0 + (s + d) * (s + d))) / Rad;
  const double range = theta0 - phi_min;
  double t_infl = 1.0;
  const double ti = c0 * std::sqrt(1.0 + (s - d) * (s - d));
  if (std::fabs(s - d) > 0.0) t_infl = std::sqrt((theta0 - std::acos(ti) / Rad) / range);
  Reference r;
  const int panels = 1500;
  auto piece = [&](double a, double b) {
    const double step = (b - a) / (2 * panels);
    for (int i = 0; i <= 2 * panels; ++i) {
      const double t = a + i * step;
      const double f = i == 0 || i == 2 * panels ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
      const double phi = theta0 - range * t * t;
      const double jac = 2.0 * std::fabs(range) * t;
      const double w = Fcj_Weight(-range * t * t, theta0, s, d) * jac;
      r.weight += f * step / 3.0 * w * Rad;
      r.profile += f * step / 3.0 * w * Pseudo_Voigt(x - phi, fwhm, eta);
    }
  };
  // The integrand has a finite limit at t = 0 that the weight formula cannot give; starting the
  // first panel just off it costs far less than the tolerances below.
  piece(1.0e-9, t_infl);
  if (t_infl < 1.0) piece(t_infl, 1.0);
  r.profile /= (r.weight / Rad);
  return r;
}

float F(double v) { return static_cast<float>(v); }
double D(float v) { return static_cast<double>(v); }

// Ratios s + d that put 2phi_min at the given distance from 2theta0 (below it under 90 degrees,
// above it over 90).
double Sum_For_Range(double theta0, double range) {
  const double c0 = std::cos(theta0 * Rad);
  const double edge = theta0 < 90.0 ? theta0 - range : theta0 + range;
  const double r = std::cos(edge * Rad) / c0;
  return std::sqrt(r * r - 1.0);
}

// Area under f: Simpson's rule on the core centre +- core with about the given step, and on each
// tail x = edge +- t/(1 - t), which keeps the slow Lorentzian fall-off finite.
template <typename Fn>
double Area(Fn f, double centre, double core, double step) {
  auto simpson = [](auto g, double a, double b, int panels) {
    const double hh = (b - a) / (2 * panels);
    double sum = 0.0;
    for (int i = 0; i <= 2 * panels; ++i) sum += (i == 0 || i == 2 * panels ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0)) * g(a + i * hh);
    return sum * hh / 3.0;
  };
  const int panels = static_cast<int>(core / step) + 1;
  double area = simpson(f, centre - core, centre + core, panels);
  for (double side : {-1.0, 1.0}) {
    area += simpson(
        [&](double t) {
          const double r = 1.0 - t;
          return f(centre + side * (core + t / r)) / (r * r);
        },
        0.0, 1.0 - 1.0e-7, 800);
  }
  return area;
}

}  // namespace

// The plain branch is the unit-area pseudo-Voigt: its value against the closed form, its area, its
// half maximum at +-H/2 and the mixing parameter read back from the peak height; the asymmetry
// derivatives are exactly 0 and the cache is left alone.
TEST(Axial_Divergence_Profile_Deriv, SymmetricBranchIsThePseudoVoigt) {
  Tables();
  struct Case {
    double eta, fwhm, x0;
  };
  const Case cases[] = {{0.0, 0.1, 30.0}, {1.0, 0.05, 12.0}, {0.35, 0.2, 75.0}, {0.8, 0.013, 140.0}};
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache.Two_Phi_Min = 7.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "eta " << c.eta << " fwhm " << c.fwhm << " at " << c.x0);
    const float eta = F(c.eta), h = F(c.fwhm), x0 = F(c.x0);
    const Out<float> top = Engine(eta, h, 0.03f, 0.02f, x0, x0, false);
    const double peak = Pseudo_Voigt(0.0, c.fwhm, c.eta);
    for (double u = -12.0; u <= 12.0; u += 0.37) {
      const Out<float> o = Engine(eta, h, 0.03f, 0.02f, F(c.x0 + u * c.fwhm), x0, false);
      const double x = D(F(c.x0 + u * c.fwhm)) - D(x0);
      EXPECT_NEAR(D(o.value), Pseudo_Voigt(x, c.fwhm, c.eta), 2.0e-6 * peak) << u;
      EXPECT_EQ(o.sl, 0.0f);
      EXPECT_EQ(o.dl, 0.0f);
      if (std::fabs(u) > 6.0) {
        // Beyond six widths only the Lorentzian tail is left.
        EXPECT_NEAR(D(o.value), c.eta * 2.0 / (Pi * c.fwhm) / (1.0 + 4.0 * x * x / (c.fwhm * c.fwhm)), 1.0e-6 * peak);
      }
    }
    // Half maximum at +-H/2 (about 0, where the half width is exact in single precision).
    const Out<float> top0 = Engine(eta, h, 0.0f, 0.0f, 0.0f, 0.0f, false);
    for (float side : {-0.5f, 0.5f}) {
      const Out<float> half = Engine(eta, h, 0.0f, 0.0f, side * h, 0.0f, false);
      EXPECT_NEAR(D(half.value), D(top0.value) / 2.0, 2.0e-6 * D(top0.value)) << side;
    }
    const double eta_back = (0.93943727 - D(top.value) * D(h)) / (0.93943727 - 0.63661975);
    EXPECT_NEAR(eta_back, c.eta, 2.0e-6);
    const double area =
        Area([&](double x) { return D(Engine(eta, h, 0.0f, 0.0f, F(x), 0.0f, false).value); }, 0.0, 30.0 * c.fwhm,
             c.fwhm / 40.0);
    EXPECT_NEAR(area, 1.0, 1.0e-5);
  }
  EXPECT_EQ(AD::Axial_Cache.Two_Phi_Min, 7.0f);
  EXPECT_FALSE(AD::Axial_Cache.Filled);
}

// Each derivative is the derivative of the computed value: the single-precision routine against a
// central difference of the same algorithm in double precision (1e-3), and the double one against
// its own central difference (1e-6).
TEST(Axial_Divergence_Profile_Deriv, DerivativesMatchCentralDifferences) {
  Tables();
  struct Case {
    const char* what;
    double eta, fwhm, s_l, d_l, x0;
    bool asym;
    int option;
  };
  const Case cases[] = {
      {"plain", 0.4, 0.09, 0.0, 0.0, 35.0, false, 0},
      {"s < d", 0.3, 0.1, 0.02, 0.03, 20.0, true, 0},
      {"s > d", 0.5, 0.05, 0.03, 0.01, 10.0, true, 0},
      {"s = d", 0.1, 0.2, 0.05, 0.05, 30.0, true, 0},
      {"above 90 degrees", 0.7, 0.08, 0.02, 0.04, 150.0, true, 0},
      {"D_L = 0: sum and difference", 0.4, 0.06, 0.05, 0.0, 15.0, true, 0},
      {"option bit: sum and difference", 0.25, 0.06, 0.06, 0.01, 15.0, true, 1},
      {"option -1 of the pseudo-Voigt mode", 0.6, 0.07, 0.04, 0.0, 25.0, true, -1},
      {"S_L = 0", 0.2, 0.05, 0.0, 0.03, 18.0, true, 0},
      {"narrow weight, 6 points", 0.5, 0.1, 0.004, 0.006, 60.0, true, 0},
  };
  const double offsets[] = {-0.4, -0.15, -0.05, -0.01, 0.0, 0.02, 0.08, 0.3, 0.9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double peak = Twin(c.eta, c.fwhm, c.s_l, c.d_l, c.x0, c.x0, c.asym, c.option).value;
    const double ratios = std::max(c.s_l + c.d_l, 1.0e-2);
    for (double off : offsets) {
      const double x = D(F(c.x0 + off));
      Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
      const Out<float> o = Engine(F(c.eta), F(c.fwhm), F(c.s_l), F(c.d_l), F(x), F(c.x0), c.asym, c.option);
      const Out<double> t = Twin(c.eta, c.fwhm, c.s_l, c.d_l, x, c.x0, c.asym, c.option);
      auto val = [&](double eta, double fwhm, double s_l, double d_l, double x0) {
        return Twin(eta, fwhm, s_l, d_l, x, x0, c.asym, c.option).value;
      };
      // Steps below the 1e-6 threshold of D_L keep the sum-and-difference reading on both sides.
      const double hp = 1.0e-6, hw = 1.0e-7, he = 1.0e-5, hr = 4.0e-7;
      struct Row {
        const char* name;
        double fd, twin;
        float engine;
        double scale;
      };
      const Row rows[] = {
          {"position", (val(c.eta, c.fwhm, c.s_l, c.d_l, c.x0 + hp) - val(c.eta, c.fwhm, c.s_l, c.d_l, c.x0 - hp)) / (2 * hp),
           t.pos, o.pos, peak / c.fwhm},
          {"fwhm", (val(c.eta, c.fwhm + hw, c.s_l, c.d_l, c.x0) - val(c.eta, c.fwhm - hw, c.s_l, c.d_l, c.x0)) / (2 * hw),
           t.fwhm, o.fwhm, peak / c.fwhm},
          {"eta", (val(c.eta + he, c.fwhm, c.s_l, c.d_l, c.x0) - val(c.eta - he, c.fwhm, c.s_l, c.d_l, c.x0)) / (2 * he),
           t.eta, o.eta, peak},
          {"S_L", (val(c.eta, c.fwhm, c.s_l + hr, c.d_l, c.x0) - val(c.eta, c.fwhm, c.s_l - hr, c.d_l, c.x0)) / (2 * hr),
           t.sl, o.sl, peak / ratios},
          {"D_L", (val(c.eta, c.fwhm, c.s_l, c.d_l + hr, c.x0) - val(c.eta, c.fwhm, c.s_l, c.d_l - hr, c.x0)) / (2 * hr),
           t.dl, o.dl, peak / ratios},
      };
      for (const Row& r : rows) {
        EXPECT_NEAR(r.twin, r.fd, 1.0e-6 * (std::fabs(r.fd) + 1.0e-2 * r.scale)) << r.name << " at offset " << off;
        EXPECT_NEAR(D(r.engine), r.fd, 1.0e-3 * (std::fabs(r.fd) + 1.0e-1 * r.scale)) << r.name << " at offset " << off;
      }
      EXPECT_NEAR(D(o.value), t.value, 5.0e-5 * peak) << off;
      if (!c.asym) {
        EXPECT_EQ(o.sl, 0.0f);
        EXPECT_EQ(o.dl, 0.0f);
      }
    }
  }
}

// The asymmetric profile against the convolution integrated independently (the weight written
// from the source and detector heights, a substitution that removes the inverse square root at the
// peak and Simpson's rule): the stored rules give it to a few parts in a thousand of the
// peak; the closed-form normalisation is the integral of the weight; the profile has unit area.
TEST(Axial_Divergence_Profile_Deriv, AsymmetricProfileIsTheConvolution) {
  Tables();
  struct Case {
    double eta, fwhm, s, d, x0;
  };
  const Case cases[] = {{0.3, 0.1, 0.02, 0.03, 20.0}, {0.5, 0.05, 0.03, 0.01, 10.0}, {0.1, 0.2, 0.05, 0.05, 30.0},
                        {0.7, 0.08, 0.02, 0.04, 150.0}, {0.0, 0.03, 0.015, 0.01, 40.0}, {1.0, 0.1, 0.04, 0.02, 5.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "eta " << c.eta << " fwhm " << c.fwhm << " s " << c.s << " d " << c.d << " at " << c.x0);
    Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
    const float x0 = F(c.x0);
    double peak = 0.0;
    std::vector<double> xs, refs;
    for (double off = -1.0; off <= 0.4; off += 0.02) {
      const double x = D(F(c.x0 + off));
      const Reference r = Convolution(c.eta, c.fwhm, c.s, c.d, x, D(x0));
      xs.push_back(x);
      refs.push_back(r.profile);
      peak = std::max(peak, r.profile);
    }
    for (size_t i = 0; i < xs.size(); ++i) {
      const Out<float> o = Engine(F(c.eta), F(c.fwhm), F(c.s), F(c.d), F(xs[i]), x0, true);
      EXPECT_NEAR(D(o.value), refs[i], 5.0e-3 * peak) << xs[i];
    }
    // The closed form in double precision to the integral; single precision loses some digits in
    // the differences of its angle terms.
    const Reference r = Convolution(c.eta, c.fwhm, c.s, c.d, D(x0), D(x0));
    AD::Axial_Cache_Type<double> twin;
    Out<double> t;
    AD::detail::Axial_Profile(twin, c.eta, c.fwhm, c.s, c.d, c.x0, c.x0, t.pos, t.fwhm, t.eta, t.sl, t.dl, t.value, true, 0);
    EXPECT_NEAR(twin.N, r.weight / (2.0 * c.d), 1.0e-6 * twin.N);
    EXPECT_NEAR(D(AD::Axial_Cache.N), twin.N, 1.0e-3 * twin.N);
    const double core = std::fabs(D(AD::Axial_Cache.Range)) + 30.0 * c.fwhm;
    const double area = Area(
        [&](double x) { return D(Engine(F(c.eta), F(c.fwhm), F(c.s), F(c.d), F(x), x0, true).value); }, c.x0, core,
        c.fwhm / 20.0);
    EXPECT_NEAR(area, 1.0, 1.0e-3);
  }
}

// 1000 points per degree of weight range, truncated, then the first stored rule that is large
// enough; above 90 degrees the range lies above the peak and its width counts the same.
TEST(Axial_Divergence_Profile_Deriv, RuleFollowsTheWeightRange) {
  Tables();
  struct Case {
    double x0, range;
    int points;
  };
  const Case cases[] = {{30.0, 0.0405, 40}, {30.0, 0.0415, 60}, {30.0, 0.0055, 6},  {30.0, 0.0095, 10},
                        {25.0, 0.85, 1000}, {45.0, 1.7, 1000}, {150.0, 0.0405, 40}, {150.0, 0.0415, 60},
                        {120.0, 0.003, 6},  {130.0, 0.95, 1000}};
  for (const Case& c : cases) {
    const double sum = Sum_For_Range(c.x0, c.range);
    Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
    const Out<float> o = Engine(0.5f, 0.1f, F(0.4 * sum), F(0.6 * sum), F(c.x0), F(c.x0), true);
    EXPECT_EQ(AD::Axial_Cache.Points, c.points) << c.x0 << " " << c.range;
    EXPECT_EQ(AD::Axial_Cache.Half_Points, c.points / 2);
    EXPECT_NEAR(std::fabs(D(AD::Axial_Cache.Two_Phi_Min) - c.x0), c.range, 2.0e-5);
    EXPECT_TRUE(std::isfinite(o.value));
  }
}

// A geometry is reused only while all three keys are unchanged (and the ratios are read the same
// way); whenever one of them moves, the result is that of a fresh computation.
TEST(Axial_Divergence_Profile_Deriv, CacheIsReusedOnlyForTheSameKey) {
  Tables();
  struct Step {
    const char* what;
    float s_l, d_l, x, x0;
    int option;
  };
  const Step steps[] = {
      {"first", 0.03f, 0.02f, 24.9f, 25.0f, 0},     {"same key, other point", 0.03f, 0.02f, 25.02f, 25.0f, 0},
      {"position moves", 0.03f, 0.02f, 25.02f, 25.3f, 0}, {"S_L moves", 0.05f, 0.02f, 25.1f, 25.3f, 0},
      {"D_L moves", 0.05f, 0.035f, 25.1f, 25.3f, 0}, {"read as sum and difference", 0.05f, 0.035f, 25.1f, 25.3f, 1},
      {"back to the ratios", 0.05f, 0.035f, 25.1f, 25.3f, 0},
  };
  Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
  for (const Step& s : steps) {
    const Out<float> kept = Engine(0.4f, 0.07f, s.s_l, s.d_l, s.x, s.x0, true, s.option);
    const AD::Axial_Cache_Type<float> after = AD::Axial_Cache;
    Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
    const Out<float> fresh = Engine(0.4f, 0.07f, s.s_l, s.d_l, s.x, s.x0, true, s.option);
    EXPECT_EQ(kept.value, fresh.value) << s.what;
    EXPECT_EQ(kept.pos, fresh.pos) << s.what;
    EXPECT_EQ(kept.sl, fresh.sl) << s.what;
    EXPECT_EQ(kept.dl, fresh.dl) << s.what;
    Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = after;
  }
}

// With both ratios 0 the weight is a spike at the peak: the value and the position, width and
// eta derivatives are those of the plain kernel and the asymmetry derivatives are their one-sided
// limits, 0 (the weight range grows with the square of the ratios); nothing degenerate gives a NaN.
TEST(Axial_Divergence_Profile_Deriv, ZeroAndDegenerateGeometry) {
  Tables();
  for (float off : {-0.2f, -0.03f, 0.0f, 0.05f}) {
    for (int option : {0, -1}) {
      Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
      const Out<float> a = Engine(0.3f, 0.08f, 0.0f, 0.0f, 40.0f + off, 40.0f, true, option);
      const Out<float> p = Engine(0.3f, 0.08f, 0.0f, 0.0f, 40.0f + off, 40.0f, false);
      EXPECT_EQ(a.value, p.value) << off;
      EXPECT_EQ(a.pos, p.pos);
      EXPECT_EQ(a.fwhm, p.fwhm);
      EXPECT_EQ(a.eta, p.eta);
      EXPECT_EQ(a.sl, 0.0f);
      EXPECT_EQ(a.dl, 0.0f);
      // The one-sided difference quotient from 0 vanishes with its step.
      const double base = Twin(0.3, 0.08, 0.0, 0.0, 40.0 + D(off), 40.0, true, option).value;
      const double q3 = (Twin(0.3, 0.08, 1.0e-3, 0.0, 40.0 + D(off), 40.0, true, option).value - base) / 1.0e-3;
      const double q2 = (Twin(0.3, 0.08, 1.0e-2, 0.0, 40.0 + D(off), 40.0, true, option).value - base) / 1.0e-2;
      EXPECT_LE(std::fabs(q3), 0.2 * std::fabs(q2) + 1.0e-9) << off;
    }
  }
  struct Case {
    float s_l, d_l, x0;
  };
  const Case odd[] = {{0.03f, 0.02f, 90.0f}, {0.03f, 0.02f, 89.999f}, {0.03f, 0.02f, 90.001f}, {0.03f, 0.02f, 0.5f},
                      {2.0f, 1.5f, 10.0f},   {1.0e-7f, 1.0e-7f, 30.0f}, {0.03f, 0.02f, 179.5f}, {0.02f, 0.02f, 45.0f}};
  for (const Case& c : odd) {
    for (float off : {-0.5f, 0.0f, 0.3f}) {
      Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
      const Out<float> o = Engine(0.5f, 0.1f, c.s_l, c.d_l, c.x0 + off, c.x0, true);
      const float all[] = {o.value, o.pos, o.fwhm, o.eta, o.sl, o.dl};
      for (float v : all) {
        EXPECT_TRUE(std::isfinite(v)) << c.s_l << " " << c.d_l << " " << c.x0 << " " << off;
      }
    }
  }
}

// The exponentials of the node passes are the C library's, bit for bit: arguments across the whole range the kernel
// gives them and beyond (the tails, the underflow near -104, the library's own cases at and past 88, zeros,
// infinities and NaN), with the gate's left-out lanes +0, in blocks of every length against the lanes.
TEST(Exp_Values, EqualsTheLibraryBitForBit) {
  std::vector<float> arg;
  for (float x = -110.0f; x <= 95.0f; x += 0.0137f) arg.push_back(x);
  for (float x : {0.0f, -0.0f, -87.33655f, -87.33654f, -88.0f, -88.00001f, -103.27893f, -103.97208f, -103.97209f,
                  88.0f, 88.72283f, 88.72284f, 1.0e-30f, -1.0e-42f, INFINITY, -INFINITY, NAN})
    arg.push_back(x);
  // A fine sweep where the Gaussian part of the kernel lives.
  for (float x = -100.0f; x <= 0.0f; x = std::nextafter(x, 1.0f) + 0.0004f) arg.push_back(x);
  std::vector<int> gate(arg.size());
  for (size_t j = 0; j < gate.size(); ++j) gate[j] = j % 5 == 2 ? 0 : 1;
  for (int start : {0, 1, 3}) {
    const int m = static_cast<int>(arg.size()) - start;
    std::vector<float> e(static_cast<size_t>(m), -1.0f);
    AD::Exp_Values(arg.data() + start, gate.data() + start, m, e.data());
    int differ = 0;
    for (int j = 0; j < m; ++j) {
      const size_t u = static_cast<size_t>(start + j);
      const float ref = gate[u] != 0 ? std::exp(arg[u]) : 0.0f;
      const bool same = std::isnan(ref) ? std::isnan(e[static_cast<size_t>(j)])
                                         : std::bit_cast<unsigned>(ref) == std::bit_cast<unsigned>(e[static_cast<size_t>(j)]);
      if (!same && ++differ < 5) ADD_FAILURE() << "exp(" << arg[u] << ") gate " << gate[u];
    }
    EXPECT_EQ(differ, 0) << start;
  }
}

// The point routine's plain kernel over a run of points is Pseudo_Voigt_Kernel bit for bit in value and derivatives
// (within the rounding of a contracted tree, whose two routes fuse apart):
// points walked in order, backwards, skipped and repeated; across the 6-FWHM window and the exponentials the library
// takes itself (exponents past 88 inside it); widths from 1e-10 to wide, eta 0 to past 1; two peaks taking turns in one
// slot; a column whose values change under the same pointer; abscissae not in the column, its last points, and
// offsets that are not finite.
TEST(Plain_Kernel_Of_Run, EachPointIsTheKernelBitForBit) {
  AD::Reset_Axial_Divergence_Variables();
  std::vector<float> column;
  for (int i = 0; i < 3000; ++i) column.push_back(10.0f + 0.025f * static_cast<float>(i));
  const int count = static_cast<int>(column.size());
  long checked = 0, differ = 0;
  auto check = [&](int slot, float eta, float fwhm, float x, float x0) {
    float v = -1.0f, c = -1.0f, h = -1.0f, e = -1.0f, rv, rc, rh, re;
    AD::Plain_Kernel_Of_Run(slot, eta, fwhm, x, x0, column.data(), count, v, c, h, e);
    AD::Pseudo_Voigt_Kernel<float>(x - x0, fwhm, eta, rv, rc, rh, re);
    ++checked;
    const float got[4] = {v, c, h, e}, want[4] = {rv, rc, rh, re};
    for (int k = 0; k < 4; ++k) {
      // The four are formed from the same factors: a derivative that passes zero is the difference of terms of
      // the size of the largest of them.
      const float scale = std::max({std::fabs(rv), std::fabs(rc), std::fabs(rh), std::fabs(re)});
      if (!vxtest::same_rounding(got[k], want[k], std::isfinite(scale) ? scale : 0.0f) && ++differ < 8)
        ADD_FAILURE() << "x " << x << " peak " << x0 << " fwhm " << fwhm << " eta " << eta << " term " << k << ": "
                      << got[k] << " against " << want[k];
    }
  };
  struct Peak {
    float x0, fwhm, eta;
  };
  const Peak peaks[] = {{40.0123f, 0.1f, 0.3f},  {80.0f, 0.4f, 0.0f},     {25.3f, 0.031f, 1.0f},
                        {60.0f, 2.5f, 1.2f},     {33.3333f, 1.0e-10f, 0.5f}, {70.01f, 0.07f, -0.1f}};
  for (const Peak& p : peaks) {
    const int centre = static_cast<int>((p.x0 - 10.0f) / 0.025f);
    const int reach = std::min(1200, static_cast<int>(9.0f * p.fwhm / 0.025f) + 10);
    for (int i = std::max(0, centre - reach); i <= std::min(count - 1, centre + reach); ++i) check(3, p.eta, p.fwhm, column[static_cast<size_t>(i)], p.x0);
    for (int i = std::min(count - 1, centre + 40); i >= std::max(0, centre - 40); i -= 3) check(3, p.eta, p.fwhm, column[static_cast<size_t>(i)], p.x0);
  }
  // Every float offset just inside and outside 6 FWHM and where the exponent passes 88, on both sides.
  for (const float fwhm : {0.1f, 0.3f}) {
    for (const double edge : {6.0, std::sqrt(88.0 / (4.0 * std::log(2.0))), 5.7}) {
      for (const float sign : {1.0f, -1.0f}) {
        const float x0 = 0.0f;  // so that the offsets are every float near the edges
        float d = static_cast<float>(edge * static_cast<double>(fwhm));
        for (int k = 0; k < 20; ++k) d = std::nextafter(d, 0.0f);
        std::vector<float> run;
        for (int k = 0; k < 40; ++k, d = std::nextafter(d, 1.0f)) run.push_back(x0 + sign * d);
        std::sort(run.begin(), run.end());
        std::vector<float> keep = column;
        column.assign(run.begin(), run.end());
        for (const float eta : {0.0f, 0.4f})
          for (const float x : run) check(4, eta, fwhm, x, x0);
        column = keep;
      }
    }
  }
  // Two peaks in turns in one slot; the column's values changed under the same pointer; points not in it.
  for (int i = 1200; i < 1260; ++i) {
    check(5, 0.3f, 0.1f, column[static_cast<size_t>(i)], 40.0123f);
    check(5, 0.5f, 0.12f, column[static_cast<size_t>(i)], 40.1f);
  }
  for (int i = 1200; i < 1210; ++i) check(6, 0.3f, 0.1f, column[static_cast<size_t>(i)], 40.0123f);
  for (int i = 1201; i < 1210; ++i) column[static_cast<size_t>(i)] += 0.001f;
  for (int i = 1201; i < 1210; ++i) check(6, 0.3f, 0.1f, column[static_cast<size_t>(i)], 40.0123f);
  for (const float x : {40.0001f, 39.95001f, 84.9876f, column.back(), column[static_cast<size_t>(count - 3)]}) check(6, 0.3f, 0.1f, x, 40.0123f);
  check(7, 0.3f, 0.1f, std::numeric_limits<float>::infinity(), 40.0f);
  check(7, 0.3f, 0.1f, std::numeric_limits<float>::quiet_NaN(), 40.0f);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(checked, 2000);
  AD::Reset_Axial_Divergence_Variables();
}

// The kernel's window bound decides |x| / fwhm > 6 as the rounded quotient does, for every float |x| on both sides
// of the bound and of the midpoint above 6 fwhm, widths from subnormal to large; other widths have no bound.
TEST(Six_Fwhm_Bound, DecidesAsTheRoundedQuotient) {
  const float inf = std::numeric_limits<float>::infinity();
  float bound = -1.0f;
  for (float f : {0.0f, -0.1f, inf, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_FALSE(AD::detail::Six_Fwhm_Bound(f, bound)) << f;
  EXPECT_EQ(bound, -1.0f);
  long cases = 0;
  std::vector<float> widths = {1.0e-10f, 5.0e-40f, 0.0123457f, 0.08f, 0.5f, 1.0f, 3.0f, 1.0e37f,
                               std::numeric_limits<float>::max()};
  for (float f = 0.01f; f < 2.0f; f *= 1.37f) widths.push_back(f);
  for (float f : widths) {
    ASSERT_TRUE(AD::detail::Six_Fwhm_Bound(f, bound)) << f;
    const double fd = static_cast<double>(f);
    for (double centre : {6.0 * fd, (6.0 + 0x1p-22) * fd, static_cast<double>(bound)}) {
      float v = static_cast<float>(centre);
      for (int k = 0; k < 8; ++k) v = std::nextafter(v, -inf);
      for (int k = 0; k < 17; ++k, v = std::nextafter(v, inf)) {
        ++cases;
        EXPECT_EQ(v > bound, v / f > 6.0f) << v << " / " << f;
      }
    }
  }
  EXPECT_GT(cases, 500);
}

// The values of a window of points at once are those of one call per point, bit for bit: peaks low and high in angle
// (rules of many and few nodes, a range above 90 degrees), counts that do not fill the lanes, zero ratios, the
// plain kernel and the sum-and-difference reading.
TEST(Axial_Divergence_Profile_Values, EachValueIsThatOfItsOwnCall) {
  Tables();
  struct Case {
    float eta, fwhm, s_l, d_l, x0;
    int asym, option, points;
  };
  const Case cases[] = {{0.3f, 0.08f, 0.03f, 0.01f, 10.0f, -1, 0, 161}, {0.6f, 0.5f, 0.03f, 0.01f, 24.7f, -1, 0, 13},
                        {0.1f, 0.2f, 0.05f, 0.02f, 60.0f, -1, 0, 7},    {0.4f, 0.1f, 0.03f, 0.02f, 120.0f, -1, 1, 33},
                        {0.3f, 0.08f, 0.0f, 0.0f, 40.0f, -1, 0, 17},    {0.3f, 0.08f, 0.03f, 0.01f, 40.0f, 0, 0, 9},
                        {0.0f, 0.3f, 0.04f, 0.015f, 15.0f, -1, 0, 1}};
  for (const Case& c : cases) {
    std::vector<float> x;
    const float half = 8.0f * c.fwhm;
    for (int i = 0; i < c.points; ++i)
      x.push_back(c.x0 - half + 2.0f * half * static_cast<float>(i) / static_cast<float>(std::max(1, c.points - 1)));
    std::vector<float> batch(x.size(), -1.0f);
    Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
    AD::Axial_Divergence_Profile_Values(c.eta, c.fwhm, c.s_l, c.d_l, x.data(), c.points, c.x0, c.asym, c.option,
                                        batch.data());
    for (size_t i = 0; i < x.size(); ++i) {
      Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
      float pos, fwhm, eta, sl, dl, value;
      AD::Axial_Divergence_Profile_Deriv(c.eta, c.fwhm, c.s_l, c.d_l, x[i], c.x0, pos, fwhm, eta, sl, dl, value, c.asym,
                                         c.option);
      EXPECT_EQ(std::bit_cast<unsigned>(batch[i]), std::bit_cast<unsigned>(value)) << c.x0 << " point " << i;
      EXPECT_EQ(std::bit_cast<unsigned>(AD::Axial_Divergence_Profile_Value(c.eta, c.fwhm, c.s_l, c.d_l, x[i], c.x0,
                                                                           c.asym, c.option)),
                std::bit_cast<unsigned>(value))
          << c.x0 << " point " << i;
    }
  }
}

// The sums over a peak's nodes: the vector form and the lane-by-lane form give the same bits (so a result does not
// depend on the machine), and the value is the quadrature over the same nodes summed in double with the double
// kernel to a few units in the last place of single precision, tails and lanes that the nodes do not fill included.
TEST(Axial_Node_Sums, SameOnEveryMachineAndTheQuadratureInSinglePrecision) {
  Tables();
  struct Case {
    float eta, fwhm, x0;
  };
  const Case cases[] = {{0.3f, 0.08f, 10.0f}, {0.6f, 0.5f, 24.7f}, {0.0f, 0.03f, 40.0f}, {1.0f, 0.1f, 5.0f},
                        {0.4f, 0.1f, 120.0f}};
  int unfilled = 0;  // rules whose node count leaves lanes of the last group empty
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "peak at " << c.x0 << " fwhm " << c.fwhm << " eta " << c.eta);
    AD::Axial_Nodes_Type<float> nodes;
    Vardex_Test_Access::values<AD::Axial_Divergence_Store>().Axial_Cache = {};
    float pos, fwhm, eta, sl, dl, value;
    AD::Axial_Divergence_Profile_Deriv(c.eta, c.fwhm, 0.03f, 0.01f, c.x0, c.x0, pos, fwhm, eta, sl, dl, value, -1, 0,
                                       nodes);
    ASSERT_TRUE(nodes.Valid);
    if (nodes.Phi.size() % 8 != 0) ++unfilled;
    double peak = 0.0;
    std::vector<std::pair<double, double>> values;  // single, double
    for (int i = -400; i <= 400; ++i) {
      const float x = c.x0 + static_cast<float>(i) * c.fwhm / 40.0f;
      float fast[6], portable[6];
      ASSERT_TRUE(AD::detail::Node_Sums(nodes, x, c.fwhm, c.eta, false, fast));
      ASSERT_TRUE(AD::detail::Node_Sums(nodes, x, c.fwhm, c.eta, true, portable));
      for (int k = 0; k < 6; ++k) EXPECT_EQ(std::bit_cast<unsigned>(fast[k]), std::bit_cast<unsigned>(portable[k])) << x;
      double sum = 0.0;
      for (size_t q = 0; q < nodes.Phi.size(); ++q) {
        double v, dc, dh, de;
        AD::Pseudo_Voigt_Kernel<double>(static_cast<double>(x) - static_cast<double>(nodes.Phi[q]), c.fwhm, c.eta, v,
                                        dc, dh, de);
        sum += static_cast<double>(nodes.Ww[q]) * v;
      }
      values.emplace_back(fast[0], sum);
      peak = std::max(peak, sum);
    }
    for (const auto& [single, reference] : values) EXPECT_NEAR(single, reference, 1.0e-6 * reference + 1.0e-9 * peak);
  }
  EXPECT_GT(unfilled, 0);
  float sums[6] = {};
  EXPECT_FALSE(AD::detail::Node_Sums(AD::Axial_Nodes_Type<float>{}, 1.0f, 0.0f, 0.5f, false, sums));
}
