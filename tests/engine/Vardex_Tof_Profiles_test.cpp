// The time-of-flight kernels against closed forms and reference values (scipy's exp1 and erfc, quoted, and a table of
// exp(z)E1(z) from mpmath), their areas, every derivative against central differences, and the places where a
// formula divides by zero or overflows.
#include "profile/Vardex_Tof_Profiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "test_access.hpp"

namespace {

namespace TP = Vardex_Tof_Profiles;
using cd = std::complex<double>;

class Tof_Profiles : public ::testing::Test {
 protected:
  void SetUp() override { TP::Reset_Tof_Profiles_Variables(); }
  void TearDown() override { TP::Reset_Tof_Profiles_Variables(); }
};

TEST_F(Tof_Profiles, ErfcApproximationIsWithinItsStatedError) {
  EXPECT_NEAR(TP::Erfc_Approx_Dp(0.0), 1.0, 1.2e-7);
  EXPECT_NEAR(TP::Erfc_Approx_Dp(1.0), 0.157299207050285, 1.2e-7 * 0.1573);
  EXPECT_NEAR(TP::Erfc_Approx_Dp(-1.0), 1.842700792949715, 1.2e-7 * 1.8427);
  EXPECT_NEAR(TP::Erfc_Approx_Dp(3.0), 2.209049699858544e-05, 1.2e-7 * 2.209e-5);
  for (double x = -4.0; x <= 9.0; x += 0.03125) {
    EXPECT_LE(std::fabs(TP::Erfc_Approx_Dp(x) / std::erfc(x) - 1.0), 1.2e-7) << x;
    // Single precision: the same formula, to the digits of a float (the float exponential of -x^2 carries x^2 of
    // its rounding).
    EXPECT_LE(std::fabs(static_cast<double>(TP::Erfc_Approx(static_cast<float>(x))) / std::erfc(x) - 1.0),
              1e-6 + 1e-7 * x * x)
        << x;
    EXPECT_NEAR(TP::Erfc_Derivative_Dp(x), -2.0 / std::sqrt(M_PI) * std::exp(-x * x), 1e-12) << x;
  }
  EXPECT_FLOAT_EQ(TP::Erfc_Approx(-1.0f), 2.0f - TP::Erfc_Approx(1.0f));
  EXPECT_FLOAT_EQ(TP::Erfc_Derivative(0.5f), -1.1283792f * std::exp(-0.25f));
}

// exp(z) E1(z) at a few points quoted from scipy's exp1, one or more by each method, the cut of the negative axis
// (the value from above), and z = 0.
TEST_F(Tof_Profiles, ExpE1ComplexMatchesReferenceValues) {
  struct Case {
    cd z, want;
  };
  const Case cases[] = {
      {{1.0, 0.0}, {0.596347362323195, 0.0}},                           // series about the origin
      {{10.0, 0.0}, {0.09156333393978809, 0.0}},                        // fraction
      {{10.5, 0.0}, {0.08753172672423111, 0.0}},                        // fraction
      {{-15.0, 0.0}, {-0.07187354049241068, -9.610204828046063e-07}},  // Taylor series, less i pi exp(z)
      {{-25.0, 0.0}, {-0.04174647745066452, -4.3630262419638404e-11}},  // Taylor series, less i pi exp(z)
      {{2.0, 3.0}, {0.16042136047142166, -0.17450608457881361}},        // Taylor series
  };
  for (const Case& c : cases) {
    const cd got = TP::Exp_E1_Complex(c.z);
    EXPECT_NEAR(got.real(), c.want.real(), 1e-10 * std::abs(c.want)) << c.z;
    EXPECT_NEAR(got.imag(), c.want.imag(), 1e-10 * std::abs(c.want) + 1e-18) << c.z;
  }
  EXPECT_EQ(TP::Exp_E1_Complex(cd(0.0, 0.0)), cd(1.0e300, 0.0));
}

// exp(z) E1(z) over the whole table of tools/engine_fixtures/exp_e1_reference.py (40-digit values rounded to doubles):
// every method of the kernel on both sides of its borders, tiny imaginary parts beside the negative axis, |z| to
// 1e10, the lower half plane. Far within single precision everywhere, so that the profiles' float values are the
// reference's rounded.
TEST_F(Tof_Profiles, ExpE1ComplexAgreesWithTheReferenceTable) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/engine/profile/exp_e1_values.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  double worst = 0.0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    double x = 0, y = 0, fr = 0, fi = 0;
    is >> x >> y >> fr >> fi;
    const cd want(fr, fi), got = TP::Exp_E1_Complex(cd(x, y));
    const double error = std::abs(got - want) / std::abs(want);
    EXPECT_LE(error, 1e-10) << x << " " << y << ": " << got << " against " << want;
    worst = std::max(worst, error);
    ++rows;
  }
  EXPECT_EQ(rows, 1223);
  RecordProperty("worst_relative_error", std::to_string(worst));
}

double trapezoid(const std::function<double(double)>& f, double from, double to, double step) {
  const int n = static_cast<int>(std::lround((to - from) / step));
  double sum = 0.5 * (f(from) + f(to));
  for (int i = 1; i < n; ++i) sum += f(from + step * i);
  return sum * step;
}

float b2b(float delta, float alpha, float beta, float fwhm, float eta) {
  float v = 0.0f;
  TP::Tof_B2b_Gauss(delta, alpha, beta, fwhm, eta, v);
  return v;
}

TEST_F(Tof_Profiles, BackToBackGaussValuesAndAreas) {
  EXPECT_NEAR(b2b(0.0f, 1.0f, 1.0f, 2.35482f, 0.0f), 0.2615783f, 2e-7f);
  // alpha = beta and delta = 0: the two edges are equal, N 2 exp(A1) erfc(y1) with sigma^2 = 1.
  const double s2 = 2.35482 * 2.35482 / (8.0 * std::log(2.0));
  EXPECT_NEAR(b2b(0.0f, 1.0f, 1.0f, 2.35482f, 0.0f), 0.25 * 2.0 * std::exp(0.5 * s2) * std::erfc(s2 / std::sqrt(2.0 * s2)),
              2e-7);
  const double area = trapezoid([](double x) { return static_cast<double>(b2b(static_cast<float>(x), 0.5f, 0.05f, 10.0f, 0.0f)); },
                                -300.0, 3000.0, 0.05);
  EXPECT_NEAR(area, 1.0, 1e-5);

  TP::Set_Tof_Lorentz_Flag(-1);
  EXPECT_NEAR(b2b(0.0f, 0.5f, 0.05f, 10.0f, 1.0f), 0.0204594f, 2e-7f);
  const double lorentz_area = trapezoid(
      [](double x) { return static_cast<double>(b2b(static_cast<float>(x), 0.5f, 0.05f, 10.0f, 1.0f)); }, -5000.0, 5000.0,
      0.25);
  EXPECT_NEAR(lorentz_area, 0.999363, 2e-6);
  // eta 0 with the flag is the Gaussian value.
  EXPECT_FLOAT_EQ(b2b(3.0f, 0.5f, 0.05f, 10.0f, 0.0f), [] {
    TP::Set_Tof_Lorentz_Flag(0);
    const float g = b2b(3.0f, 0.5f, 0.05f, 10.0f, 0.7f);
    TP::Set_Tof_Lorentz_Flag(-1);
    return g;
  }());
}

// Far from the peak the exponentials of the edges leave the range of a double while erfc underflows: the value goes to
// zero, never to infinity or NaN.
TEST_F(Tof_Profiles, FarTailsStayFinite) {
  for (float delta : {-1.0e5f, -3000.0f, -800.0f, 800.0f, 3000.0f, 1.0e5f})
    for (float fwhm : {0.5f, 10.0f}) {
      TP::Tof_Shape_Derivs d{};
      float v = -1.0f;
      TP::Tof_B2b_Gauss(delta, 2.0f, 0.9f, fwhm, 0.0f, v, &d);
      EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v < 1e-6f) << delta << " " << fwhm << " " << v;
      for (int i = 1; i <= 6; ++i) EXPECT_TRUE(std::isfinite(d(i))) << delta << " " << i;
      TP::Tof_B2b_Voigt(delta, 2.0f, 2.0f, 0.9f, fwhm, 0.0f, 20.0f, 1.0f, v, &d);
      EXPECT_TRUE(std::isfinite(v) && std::fabs(v) < 1e-6f) << "moderator " << delta << " " << fwhm << " " << v;
      for (int i = 1; i <= 7; ++i) EXPECT_TRUE(std::isfinite(d(i))) << "moderator " << delta << " " << i;
    }
}

// Edges much steeper than the Gaussian (alpha sigma near 50): erfc of either edge is below a double's range near the
// peak while exp(A) erfc(y) is not, and the profile keeps both edges' share (the exact sum in long double).
TEST_F(Tof_Profiles, SteepEdgesKeepTheirShareOfThePeak) {
  const float alpha = 12.0f, beta = 9.0f, fwhm = 10.0f;
  const long double a = alpha, b = beta, sigma2 = static_cast<long double>(fwhm) * fwhm / (8.0L * std::log(2.0L));
  const long double s = std::sqrt(2.0L * sigma2), n = a * b / (2.0L * (a + b));
  for (float delta : {-30.0f, -8.0f, 0.0f, 5.0f, 25.0f}) {
    const long double dl = delta;
    const long double want = n * (std::exp(0.5L * a * (a * sigma2 + 2.0L * dl)) * std::erfc((a * sigma2 + dl) / s) +
                                  std::exp(0.5L * b * (b * sigma2 - 2.0L * dl)) * std::erfc((b * sigma2 - dl) / s));
    float v = 0.0f;
    TP::Tof_B2b_Gauss(delta, alpha, beta, fwhm, 0.0f, v);
    EXPECT_NEAR(v, static_cast<double>(want), 1e-6 * static_cast<double>(want)) << delta;
    TP::Tof_B2b_Gauss_Sigma(delta, alpha, beta, static_cast<float>(sigma2), v);
    EXPECT_NEAR(v, static_cast<double>(want), 1e-6 * static_cast<double>(want)) << "variance " << delta;
  }
}

// kappa for a storage weight R = exp(-81.799 / (kappa lambda^2)) with lambda = 2: R 0 and 1 at the extremes.
float kappa_for(double r) {
  if (r <= 0.0) return 1.0e-3f;
  if (r >= 1.0) return 1.0e30f;
  return static_cast<float>(-81.799 / (4.0 * std::log(r)));
}

TEST_F(Tof_Profiles, ModeratorFunctionHasUnitArea) {
  for (double r : {0.0, 0.3, 0.7, 1.0})
    for (bool lorentz : {false, true}) {
      TP::Set_Tof_Lorentz_Flag(lorentz ? -1 : 0);
      const float kappa = kappa_for(r);
      const double span = lorentz ? 4000.0 : 1500.0;
      const double area = trapezoid(
          [&](double x) {
            float v = 0.0f;
            TP::Tof_B2b_Voigt(static_cast<float>(x), 2.0f, 0.3f, 0.03f, 8.0f, 0.4f, kappa, 1.0f, v);
            return static_cast<double>(v);
          },
          -span, span, 0.25);
      // The Lorentzian share loses its tails beyond the span: 0.4 (2/pi) (H/2) / span of the area.
      const double lost = lorentz ? 0.4 * 2.0 / M_PI * 4.0 / span : 0.0;
      EXPECT_NEAR(area, 1.0 - lost, 2e-5) << "R " << r << (lorentz ? " with the Lorentzian part" : "");
    }
}

// Where beta meets 0.95, 1 or 1.05 alpha a coefficient divides by zero: value and derivatives stay finite and join
// those of the neighbouring betas.
TEST_F(Tof_Profiles, ModeratorFunctionIsContinuousWhereCoefficientsDivideByZero) {
  for (bool lorentz : {false, true}) {
    TP::Set_Tof_Lorentz_Flag(lorentz ? -1 : 0);
    for (float ratio : {0.95f, 1.0f, 1.05f}) {
      const float alpha = 0.2f, beta = ratio * alpha;
      TP::Tof_Shape_Derivs at{}, below{}, above{};
      float v = 0.0f, vb = 0.0f, va = 0.0f;
      TP::Tof_B2b_Voigt(4.0f, 2.0f, alpha, beta, 8.0f, 0.3f, 30.0f, 1.0f, v, &at);
      TP::Tof_B2b_Voigt(4.0f, 2.0f, alpha, beta * 0.999f, 8.0f, 0.3f, 30.0f, 1.0f, vb, &below);
      TP::Tof_B2b_Voigt(4.0f, 2.0f, alpha, beta * 1.001f, 8.0f, 0.3f, 30.0f, 1.0f, va, &above);
      ASSERT_TRUE(std::isfinite(v)) << ratio;
      EXPECT_NEAR(v, 0.5f * (va + vb), 1e-4f * std::fabs(v)) << ratio;
      for (int i = 1; i <= 7; ++i) {
        ASSERT_TRUE(std::isfinite(at(i))) << ratio << " " << i;
        const float mid = 0.5f * (above(i) + below(i));
        EXPECT_NEAR(at(i), mid, 2e-3f * std::fabs(mid) + 1e-7f) << ratio << " " << i;
      }
    }
  }
}

// ------------------------------------------------------------------------------------------------ derivatives

struct Inputs {
  float x[8];  // delta, alpha, beta, FWHM (or sigma^2), eta, kappa, d, 2 sin theta
};

using Kernel = std::function<float(const Inputs&, TP::Tof_Shape_Derivs*)>;

// Each analytic element against the five-point central difference of the value in its input (element, input index).
void check_derivatives(const char* what, const Kernel& f, Inputs in, const std::vector<std::pair<int, int>>& pairs) {
  TP::Tof_Shape_Derivs d{};
  (void)f(in, &d);
  for (auto [element, input] : pairs) {
    const float h = in.x[input] != 0.0f ? std::fabs(in.x[input]) * 1e-2f : 1e-2f;
    auto at = [&](float k) {
      Inputs moved = in;
      moved.x[input] += k * h;
      return static_cast<double>(f(moved, nullptr));
    };
    const double fd = (8.0 * (at(1.0f) - at(-1.0f)) - (at(2.0f) - at(-2.0f))) / (12.0 * static_cast<double>(h));
    EXPECT_NEAR(static_cast<double>(d(element)), fd, 1e-3 * std::fabs(fd) + 1e-7)
        << what << ": element " << element << " at delta " << in.x[0];
  }
}

TEST_F(Tof_Profiles, DerivativesMatchCentralDifferences) {
  const Kernel gauss = [](const Inputs& i, TP::Tof_Shape_Derivs* d) {
    float v = 0.0f;
    TP::Tof_B2b_Gauss(i.x[0], i.x[1], i.x[2], i.x[3], i.x[4], v, d);
    return v;
  };
  const Kernel voigt = [](const Inputs& i, TP::Tof_Shape_Derivs* d) {
    float v = 0.0f;
    TP::Tof_B2b_Voigt(i.x[0], i.x[6], i.x[1], i.x[2], i.x[3], i.x[4], i.x[5], i.x[7], v, d);
    return v;
  };
  const Kernel sigma = [](const Inputs& i, TP::Tof_Shape_Derivs* d) {
    float v = 0.0f;
    TP::Tof_B2b_Gauss_Sigma(i.x[0], i.x[1], i.x[2], i.x[3], v, d);
    return v;
  };
  for (float delta : {-25.0f, -6.0f, 0.0f, 3.5f, 12.0f, 40.0f})
    for (bool lorentz : {false, true}) {
      TP::Set_Tof_Lorentz_Flag(lorentz ? -1 : 0);
      const std::string tag = lorentz ? " with the Lorentzian part" : "";
      std::vector<std::pair<int, int>> shape = {{1, 1}, {2, 2}, {3, 0}, {5, 3}};
      if (lorentz) shape.push_back({6, 4});
      check_derivatives(("profile 9" + tag).c_str(), gauss, Inputs{{delta, 0.4f, 0.06f, 9.0f, 0.35f, 0, 0, 0}}, shape);
      std::vector<std::pair<int, int>> moderator = shape;
      moderator.push_back({7, 5});
      check_derivatives(("profile 13" + tag).c_str(), voigt, Inputs{{delta, 0.4f, 0.06f, 9.0f, 0.35f, 25.0f, 1.8f, 1.2f}},
                        moderator);
    }
  TP::Set_Tof_Lorentz_Flag(0);
  for (float delta : {-20.0f, 0.0f, 15.0f})
    check_derivatives("Gaussian variance", sigma, Inputs{{delta, 0.4f, 0.06f, 14.0f, 0, 0, 0, 0}},
                      {{1, 1}, {2, 2}, {3, 0}, {4, 3}});
  // The fourth element of the FWHM kernels is the fifth per unit of d sigma^2 / d FWHM.
  TP::Tof_Shape_Derivs d{};
  float v = 0.0f;
  TP::Tof_B2b_Gauss(2.0f, 0.4f, 0.06f, 9.0f, 0.0f, v, &d);
  EXPECT_FLOAT_EQ(d(4), d(5) / (9.0f * 0.36067376f));
  // and the variance kernel's fifth element is its derivative in the FWHM of that variance.
  float vs = 0.0f;
  TP::Tof_B2b_Gauss_Sigma(2.0f, 0.4f, 0.06f, 81.0f * 0.18033688f, vs, &d);
  EXPECT_NEAR(vs, v, 1e-6f * v);
  EXPECT_NEAR(d(5), d(4) * 2.0f * 9.0f * 0.18033688f, 1e-5f * std::fabs(d(5)));
}

}  // namespace
