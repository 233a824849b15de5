// Gaussian fit of a tabulated scattering curve: sixty points of carbon's X-ray curve give back a five-term form
// that follows the curve; short curves free fewer parameters; the residual and gradient agree; bad input leaves the
// species as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/run_data_test_access.hpp"
#include "structure_factors/Vardex_Scattering_Fit.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace SF = Vardex_Scattering_Fit;
using vx::rt::FVec;

auto& fit() { return Vardex_Test_Access::values<SF::Scattering_Fit_Store>(); }

// Carbon's X-ray factor (the four Gaussians and c of the chemical table).
double carbon(double s) {
  const double a[4] = {2.31, 1.02, 1.5886, 0.865}, b[4] = {20.8439, 10.2075, 0.5687, 51.6512};
  double f = 0.2156;
  for (int i = 0; i < 4; ++i) f += a[i] * std::exp(-b[i] * s * s);
  return f;
}

void tabulate(int n, double s_max) {
  for (int i = 1; i <= n; ++i) {
    const double s = s_max * (i - 1) / (n - 1);
    fit().Curve_S(i, 1) = static_cast<float>(s);
    fit().Curve_F(i, 1) = static_cast<float>(carbon(s));
  }
}

double fitted(const RD::Scattering_Entry& e, double s) {
  double f = e.Table(9);
  for (int k = 0; k < 4; ++k) f += static_cast<double>(e.Table(2 * k + 1)) * std::exp(-static_cast<double>(e.Table(2 * k + 2)) * s * s);
  return f;
}

class Scattering_Fit : public ::testing::Test {
 protected:
  void SetUp() override {
    RD::Set_Control_Defaults();
    SF::Reset_Scattering_Fit_Variables();
  }
};

TEST_F(Scattering_Fit, SixtyPointsOfATabulatedCurveGiveBackItsForm) {
  tabulate(60, 1.5);
  SF::Fit_Scattering_Coefficients(RD::Pattern(1).Scat(2), 60, 1);
  ASSERT_FALSE(SF::Fit_State.Fit_Error) << SF::Fit_State.Fit_Error_Message;
  const RD::Scattering_Entry& e = RD::Pattern(1).Scat(2);
  for (int i = 0; i <= 150; ++i) EXPECT_NEAR(fitted(e, 0.01 * i), carbon(0.01 * i), 1e-3) << 0.01 * i;
  EXPECT_NEAR(e.Table(10), e.Table(1) + e.Table(3) + e.Table(5) + e.Table(7) + e.Table(9), 1e-5f);
  EXPECT_NEAR(e.Table(10), 6.0f, 1e-3f);
}

TEST_F(Scattering_Fit, ShortCurvesFreeFewerParameters) {
  // Four points: a1, b1, a2, b2 alone, so c = 0; five: a3 is the constant and c = 0.
  for (const int n : {4, 5}) {
    tabulate(n, 0.8);
    RD::Pattern(1).Scat(1).Table(9) = 7.0f;
    SF::Fit_Scattering_Coefficients(RD::Pattern(1).Scat(1), n, 1);
    ASSERT_FALSE(SF::Fit_State.Fit_Error) << n;
    const RD::Scattering_Entry& e = RD::Pattern(1).Scat(1);
    EXPECT_EQ(e.Table(9), 0.0f) << n;
    if (n == 4) {
      EXPECT_EQ(e.Table(5), 0.0f);
    } else {
      EXPECT_EQ(e.Table(6), 0.0f);  // b3 stays 0: a3 is a constant
    }
    float F = 0.0f;
    FVec<float, SF::N_Fit> p{};
    for (int k = 1; k <= 8; ++k) p(k) = e.Table(k);
    SF::Gaussian_Fit_Residual(p, F);
    EXPECT_LT(F, 1e-4f) << n;
  }
}

TEST_F(Scattering_Fit, ResidualGradientAndMinimisation) {
  tabulate(12, 1.0);
  SF::Fit_Scattering_Coefficients(RD::Pattern(1).Scat(1), 12, 1);  // sets the data set
  FVec<float, SF::N_Fit> p{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 0.0f};
  FVec<float, SF::N_Fit> g{};
  SF::Gaussian_Fit_Gradient(p, g);
  for (int k = 1; k <= 9; ++k) {
    FVec<float, SF::N_Fit> up = p, down = p;
    const float h = 1e-2f;
    up(k) += h;
    down(k) -= h;
    float fu, fd;
    SF::Gaussian_Fit_Residual(up, fu);
    SF::Gaussian_Fit_Residual(down, fd);
    // The residual is rounded to single precision: the quotient carries its rounding over the step.
    const double slope = (static_cast<double>(fu) - static_cast<double>(fd)) / (2e-2);
    EXPECT_NEAR(g(k), slope, 2e-3 * std::fabs(slope) + 2e-2) << k;
  }
  EXPECT_EQ(g(10), 0.0f);  // b5 is no free parameter
  // Zero iterations leave the start; a few lower the residual.
  FVec<float, SF::N_Fit> q = p;
  SF::Minimise_Gaussian_Fit(q, 0, SF::N_Fit);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(q(k), p(k));
  float f0, f3;
  SF::Gaussian_Fit_Residual(p, f0);
  SF::Minimise_Gaussian_Fit(q, 3, SF::N_Fit);
  SF::Gaussian_Fit_Residual(q, f3);
  EXPECT_LT(f3, f0);
}

TEST_F(Scattering_Fit, BadCurvesLeaveTheSpeciesAsItWas) {
  RD::Pattern(1).Scat(1).Table(1) = 4.5f;
  tabulate(20, 1.0);
  fit().Curve_F(3, 1) = std::numeric_limits<float>::infinity();
  SF::Fit_Scattering_Coefficients(RD::Pattern(1).Scat(1), 20, 1);
  EXPECT_TRUE(SF::Fit_State.Fit_Error);
  EXPECT_EQ(SF::Fit_State.Fit_Error_Message, " => No Gaussian fit: the residual of the curve is not a finite number");
  EXPECT_EQ(RD::Pattern(1).Scat(1).Table(1), 4.5f);
  for (const int n : {0, 61}) {
    SF::Fit_Scattering_Coefficients(RD::Pattern(1).Scat(1), n, 1);
    EXPECT_TRUE(SF::Fit_State.Fit_Error) << n;
    EXPECT_EQ(RD::Pattern(1).Scat(1).Table(1), 4.5f);
  }
}

}  // namespace
