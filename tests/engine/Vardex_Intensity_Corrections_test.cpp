// The Becker-Coppens extinction factor against its formula in double precision and its derivatives against central
// differences; the cylinder absorption coefficients at the two ends the tables are checked at.
#include "pattern_data/Vardex_Intensity_Corrections.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "test_access.hpp"

namespace {

namespace IC = Vardex_Intensity_Corrections;

// y of the Becker-Coppens model written out from its definition.
double y_ref(double f2, double t, double a, double ca, double cb, double r, double g, int model) {
  const double c = 1.5 * r / a;
  const double phi = model == 1 ? 1.0 / std::sqrt(1.0 + c * c / (2.0 * g * g)) : model == 2 ? 1.0 / (1.0 + c / (1.5 * g)) : 0.0;
  const double x = t * f2 / 1.5 * c * phi;
  return 1.0 / std::sqrt(1.0 + 2.0 * x + ca * x * x / (1.0 + cb * x));
}

TEST(Extinction_Becker_Coppens, BothMosaicModelsAndTheirDerivatives) {
  struct Case {
    float f2, t, a, ca, cb, r, g;
  };
  const Case cases[] = {
      {250.0f, 0.02f, 1.3f, 0.3f, 0.2f, 0.8f, 1.5f},
      {40.0f, 0.05f, 0.9f, 0.0f, 0.0f, 1.6f, 0.4f},  // A = B = 0: y = 1/sqrt(1 + 2x)
      {900.0f, 0.01f, 2.1f, 0.15f, 0.6f, 0.3f, 3.0f},
  };
  for (int model : {1, 2})
    for (const Case& k : cases) {
      const IC::Extinction_Coefficients coef{k.t, k.a, k.ca, k.cb};
      float y = 0.0f, dr = 0.0f, dg = 0.0f;
      IC::Extinction_Becker_Coppens(k.f2, coef, k.r, k.g, model, y, &dr, &dg);
      EXPECT_NEAR(y, y_ref(k.f2, k.t, k.a, k.ca, k.cb, k.r, k.g, model), 2e-6) << model << " " << k.f2;
      EXPECT_LT(y, 1.0f);
      const double r = k.r, g = k.g, hr = 1e-3 * r, hg = 1e-3 * g;
      const double fr = (y_ref(k.f2, k.t, k.a, k.ca, k.cb, r + hr, g, model) -
                         y_ref(k.f2, k.t, k.a, k.ca, k.cb, r - hr, g, model)) / (2.0 * hr);
      const double fg = (y_ref(k.f2, k.t, k.a, k.ca, k.cb, r, g + hg, model) -
                         y_ref(k.f2, k.t, k.a, k.ca, k.cb, r, g - hg, model)) / (2.0 * hg);
      EXPECT_NEAR(dr, fr, 1e-4 * std::fabs(fr) + 1e-7) << "dy/dr, model " << model << " " << k.f2;
      EXPECT_NEAR(dg, fg, 1e-4 * std::fabs(fg) + 1e-7) << "dy/dg, model " << model << " " << k.f2;
    }
}

TEST(Extinction_Becker_Coppens, NoExtinctionCases) {
  const IC::Extinction_Coefficients coef{0.02f, 1.3f, 0.3f, 0.2f};
  // F2 = 0 and a model outside 1 and 2 give y = 1 and no change with the parameters.
  for (auto [f2, model] : {std::pair{0.0f, 1}, std::pair{0.0f, 2}, std::pair{250.0f, 3}, std::pair{250.0f, 0}}) {
    float y = 0.0f, dr = 5.0f, dg = 5.0f;
    IC::Extinction_Becker_Coppens(f2, coef, 0.8f, 1.5f, model, y, &dr, &dg);
    EXPECT_EQ(y, 1.0f) << f2 << " " << model;
    EXPECT_EQ(dr, 0.0f) << f2 << " " << model;
    EXPECT_EQ(dg, 0.0f) << f2 << " " << model;
  }
  // Only what is asked for is written.
  float y = 0.0f, dg = 7.0f;
  IC::Extinction_Becker_Coppens(250.0f, coef, 0.8f, 1.5f, 1, y, nullptr, &dg);
  EXPECT_NE(dg, 7.0f);
  float dr = 7.0f;
  IC::Extinction_Becker_Coppens(250.0f, coef, 0.8f, 1.5f, 1, y, &dr);
  EXPECT_NE(dr, 7.0f);
}

TEST(Cylinder_Absorption_Coefficients, AtTheBeamAndAtThirtyDegrees) {
  struct Case {
    float x;
    float c[10];
  };
  const Case cases[] = {
      {0.0f,
       {1.71133f, -0.0927f, 1.697653f, 25.99978f - 26.0456f, -0.02489f, 0.003045f, 0.01433902f, 0.013869f + 0.337894f,
        1.933433f + 1.163198f, 0.00044365f - 0.004259f}},
      // x = sin 30 degrees, the table's formulas in double precision: c3..c10 at sin^2 theta = 0.25
      {0.5f,
       {1.70213f, -0.18645f, 1.697653f, -0.163322142f, -0.0297100312f, 0.005521125f, 0.0379768073f, 0.482803479f,
        1.17188125f, 0.000443647852f}},
  };
  for (const Case& k : cases) {
    IC::Cylinder_Absorption_Coefficients(k.x);
    for (int i = 1; i <= 10; ++i)
      EXPECT_NEAR(IC::Cylinder_Absorption_Set(i), k.c[i - 1], 2e-6f * std::fabs(k.c[i - 1]) + 2e-6f)
          << "x " << k.x << " c" << i;
  }
  IC::Reset_Intensity_Corrections_Variables();
  EXPECT_EQ(IC::Cylinder_Absorption_Set(1), 0.0f);
}

}  // namespace
