// Brent's root finder with the pseudo-Voigt residuals, and the matrices MATMUL reads.
#include "geometry/Tabrix_Matrix_Product.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "programs/tabrix/model_test_access.hpp"

namespace MP = Tabrix_Matrix_Product;

namespace {

TEST(TabrixMatrixProduct, BrentFindsTheRootAndKeepsTheOkSwitch) {
  for (const bool before : {true, false}) {
    Tabrix_Test_Access::values<Tabrix_Matrix_Product::Matrix_Product_Store>().ok_switch = before;
    bool bracketed = false;
    const float root = MP::find_root_Brent([](float x) { return x * x - 2.f; }, 0.f, 2.f, 1e-6f, &bracketed);
    EXPECT_NEAR(root, 1.41421f, 1e-5f);
    EXPECT_NEAR(root, std::sqrt(2.f), 1e-6f);
    EXPECT_TRUE(bracketed);
    EXPECT_EQ(MP::ok_switch, before);
    // The same sign at both ends: not bracketed, and still a value.
    const float none = MP::find_root_Brent([](float x) { return x * x + 1.f; }, -1.f, 2.f, 1e-6f, &bracketed);
    EXPECT_FALSE(bracketed);
    EXPECT_TRUE(std::isfinite(none));
    EXPECT_EQ(MP::ok_switch, before);
  }
  Tabrix_Test_Access::values<Tabrix_Matrix_Product::Matrix_Product_Store>().ok_switch = true;
  // A function with no root in reach ends after its evaluations.
  int calls = 0;
  MP::find_root_Brent([&](float x) { ++calls; return x > 0.f ? 1.f : -1.f; }, -1.f, 1.f, 0.f);
  EXPECT_LE(calls, 102);
}

TEST(TabrixMatrixProduct, TheSplitOfAPseudoVoigtWidth) {
  struct Case {
    float eta, q;
  };
  // q = Gamma_L / H from the mixing parameter: 1 for a Lorentzian, 0 for a Gaussian.
  for (const Case& c : std::vector<Case>{{1.f, 1.f}, {0.f, 0.f}, {0.5f, 0.42216f}}) {
    Tabrix_Test_Access::values<Tabrix_Matrix_Product::Matrix_Product_Store>().pv_split_inputs = {c.eta, 0.1f, 0.f};
    const float q = MP::find_root_Brent(MP::eta_residual, 0.f, 1.f, 1e-6f);
    EXPECT_NEAR(q, c.q, 1e-4f) << c.eta;
    EXPECT_NEAR(MP::eta_residual(q), 0.f, 1e-5f) << c.eta;
  }
  // Without a Lorentzian part the Gaussian width is the whole width.
  Tabrix_Test_Access::values<Tabrix_Matrix_Product::Matrix_Product_Store>().pv_split_inputs = {0.f, 0.2f, 0.f};
  EXPECT_NEAR(MP::find_root_Brent(MP::fwhm_residual, 0.f, 0.2f, 1e-6f), 0.2f, 1e-5f);
  EXPECT_NEAR(MP::fwhm_residual(0.2f), 0.f, 1e-6f);
  // With one, the two widths give back the total width.
  Tabrix_Test_Access::values<Tabrix_Matrix_Product::Matrix_Product_Store>().pv_split_inputs = {0.5f, 0.2f, 0.08f};
  const float G = MP::find_root_Brent(MP::fwhm_residual, 0.f, 0.2f, 1e-6f);
  EXPECT_GT(G, 0.f);
  EXPECT_LT(G, 0.2f);
  EXPECT_NEAR(MP::fwhm_residual(G), 0.f, 1e-5f);
}

TEST(TabrixMatrixProduct, NineNumbersRowByRow) {
  MP::Matrix3 m{};
  ASSERT_TRUE(MP::read_matrix("1 2 3 4 5 6 7 8 9", m));
  EXPECT_EQ(m[0][2], 3.f);
  EXPECT_EQ(m[1][0], 4.f);
  EXPECT_EQ(m[2][2], 9.f);
  ASSERT_TRUE(MP::read_matrix(" 1,0,0, 0,1,0  0 0 -1.5 extra", m));
  EXPECT_EQ(m[2][2], -1.5f);
  const MP::Matrix3 kept = m;
  for (const char* bad : {"1 0 0 0 1 0 0 0", "1 0 0 0 1 0 0 0 x", "", "1 0 0 0 1 0 0 0 1e"}) {
    EXPECT_FALSE(MP::read_matrix(bad, m)) << bad;
    EXPECT_EQ(m, kept) << bad;
  }
}

}  // namespace
