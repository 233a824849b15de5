// The background by Fourier filtering: the transforms against a direct sum, and the filter on residuals of known
// shape (none, a constant, the highest frequency), with and without excluded regions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cycle/Vardex_Background_Filter.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "test_access.hpp"

namespace {

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace FB = Vardex_Background_Filter;

constexpr double Two_Pi = 6.283185307179586;
constexpr int Points = 400;

class Arrays {
 public:
  Arrays() {
    D::Deallocate_Arrays();
    Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 2048;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 50;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 20;
    Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = 20;
    D::Allocate_Arrays();
    RD::Set_Control_Defaults();
    RD::Pattern_Record& p = RD::Pattern(1);
    p.NPTS = Points;
    p.Thmin = 10.0f;
    p.Step = 0.1f;
    p.Thmax = 10.0f + 0.1f * (Points - 1);
    p.Step_Constant = 1;
    p.Nba = 2;
    p.Nba_Sign = -1;
    p.Fourier_Window = 20.0f;
    for (int i = 1; i <= Points; ++i) {
      D::TXV(i, 1) = 10.0f + 0.1f * static_cast<float>(i - 1);
      D::BK(i, 1) = 50.0f;
      D::YC(i, 1) = 0.0f;
      D::Y(i, 1) = 50.0f;
    }
  }
  ~Arrays() { engine_test::restore_standard_arrays(); }
};

}  // namespace

// The complex transform of a few lengths against the direct sum; the real transform there and back gives the data
// times n/2.
TEST(Background_Filter, TransformsAgainstTheDirectSum) {
  for (int nn : {2, 8, 64}) {
    std::vector<float> data(static_cast<size_t>(2 * nn));
    for (int k = 0; k < 2 * nn; ++k) data[static_cast<size_t>(k)] = static_cast<float>(std::sin(0.7 * k) + 0.1 * k);
    const std::vector<float> in = data;
    FB::Complex_Fft(data, nn, 1);
    for (int j = 0; j < nn; ++j) {
      double re = 0.0, im = 0.0;
      for (int k = 0; k < nn; ++k) {
        const double a = Two_Pi * j * k / nn;
        const double xr = in[static_cast<size_t>(2 * k)], xi = in[static_cast<size_t>(2 * k + 1)];
        re += xr * std::cos(a) - xi * std::sin(a);
        im += xr * std::sin(a) + xi * std::cos(a);
      }
      EXPECT_NEAR(data[static_cast<size_t>(2 * j)], re, 1e-3 * nn) << nn << " " << j;
      EXPECT_NEAR(data[static_cast<size_t>(2 * j + 1)], im, 1e-3 * nn) << nn << " " << j;
    }
  }
  for (int n : {4, 16, 256}) {
    std::vector<float> data(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) data[static_cast<size_t>(k)] = static_cast<float>(std::cos(0.3 * k) - 0.02 * k);
    const std::vector<float> in = data;
    FB::Real_Fft(data, n, 1);
    double dc = 0.0;
    for (float v : in) dc += static_cast<double>(v);
    EXPECT_NEAR(data[0], dc, 1e-3 * n) << n;
    FB::Real_Fft(data, n, -1);
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR(data[static_cast<size_t>(k)], static_cast<double>(in[static_cast<size_t>(k)]) * n / 2.0, 1e-3 * n) << n << " " << k;
  }
}

// No residual: the background stays as it is.
TEST(Background_Filter, ZeroResidualLeavesTheBackground) {
  Arrays arrays;
  FB::Background_Fourier_Filter(1, 4 * (Points + 20));
  for (int i = 1; i <= Points; ++i) EXPECT_FLOAT_EQ(D::BK(i, 1), 50.0f) << i;
}

// A constant residual r raises the middle by about r and the ends by less, where the zeros behind the pattern enter
// the smoothing.
TEST(Background_Filter, ConstantResidual) {
  Arrays arrays;
  for (int i = 1; i <= Points; ++i) D::Y(i, 1) = 58.0f;
  FB::Background_Fourier_Filter(1, 4 * (Points + 20));
  const float mid = D::BK(Points / 2, 1) - 50.0f;
  EXPECT_NEAR(mid, 8.0f, 0.4f);
  EXPECT_LT(D::BK(1, 1) - 50.0f, 0.8f * mid);
  EXPECT_LT(D::BK(Points, 1) - 50.0f, 0.8f * mid);
}

// The Nyquist term of the transform: 1020 values with a window of pts take m = 1024, whose first 512 values are
// transformed; an alternating sequence there is that term alone. A window of 2 or more removes it; a window of 1
// keeps 0.75 of it, of which half comes back.
TEST(Background_Filter, WindowOfTwoRemovesTheNyquistTerm) {
  for (float pts : {1.0f, 2.0f}) {
    std::vector<float> y(4096, 0.0f);
    for (int k = 0; k < 1020; ++k) y[static_cast<size_t>(k)] = k % 2 == 0 ? 5.0f : -5.0f;
    FB::Fourier_Smooth(y, 1020, pts, 4096);
    const float want = pts < 2.0f ? 0.75f * 5.0f / 2.0f : 0.0f;
    for (int k = 0; k < 512; ++k)
      EXPECT_NEAR(y[static_cast<size_t>(k)], k % 2 == 0 ? want : -want, 1e-3f) << pts << " " << k;
  }
}

// Inside an excluded region the residual counts as 0: a constant residual there leaves the background near the
// middle of a wide region almost unchanged.
TEST(Background_Filter, ExcludedRegionsContributeNothing) {
  Arrays arrays;
  RD::Pattern_Record& p = RD::Pattern(1);
  p.Nex = 1;
  p.Excl_Low(1) = 20.0f;
  p.Excl_High(1) = 40.0f;  // points 101 to 301
  for (int i = 1; i <= Points; ++i) D::Y(i, 1) = 58.0f;
  FB::Background_Fourier_Filter(1, 4 * (Points + 20));
  EXPECT_NEAR(D::BK(201, 1), 50.0f, 0.2f);
  EXPECT_GT(D::BK(50, 1), 53.0f);
}
