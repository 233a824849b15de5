// The five-point smoothing and the Fourier low-pass filter against scipy and numpy, and the real-data transform's
// packing.
#include "core/vanex_smoothing_filters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vanex_smoothing_test_support.hpp"

namespace {

namespace S = vanex_smoothing;
using vanex_smoothing_test::pattern;
using vx::rt::Vec;

struct Block {
  std::vector<double> a, b;  // two columns (index and value for the filter blocks)
};
// The blocks of the reference file by their head line.
const std::map<std::string, Block>& reference() {
  // The map is read on the first call and never freed, so no destructor runs at program exit.
  // Should the file not open, the map stays empty and at() throws in the test that asks for a
  // block.
  static const std::map<std::string, Block>& r = *[] {
    auto* m = new std::map<std::string, Block>;
    std::ifstream f(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/filter_reference.txt");
    std::string line;
    while (std::getline(f, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream head(line);
      std::string kind;
      int a = 0, b = 0, c = 0;
      head >> kind >> a;
      // The number after the kind is the row count, as in "savgol 50". For lowpass and constant it
      // belongs to the key instead, and the count comes third: a head "constant 100 5 100" gives
      // the key "constant 100 5" and 100 rows.
      int count = a;
      std::string key = kind;
      if (kind == "lowpass" || kind == "constant") {
        head >> b >> c;
        count = c;
        key = kind + " " + std::to_string(a) + " " + std::to_string(b);
      }
      Block& blk = (*m)[key];
      // The rows are taken by count, so a blank or # line is skipped between blocks but would be
      // used up as a row inside one.
      for (int i = 0; i < count && std::getline(f, line); ++i) {
        std::istringstream row(line);
        double u = 0.0, v = 0.0;
        // A row with a single number leaves v at 0, so both columns keep the same length.
        row >> u >> v;
        blk.a.push_back(u);
        blk.b.push_back(v);
      }
    }
    return m;
  }();
  return r;
}

TEST(VanexSmoothing, FivePointKernelAgainstSavitzkyGolay) {
  const Block& ref = reference().at("savgol");
  ASSERT_EQ(ref.a.size(), 50u);
  Vec<float> y(50);
  for (int i = 1; i <= 50; ++i) y(i) = static_cast<float>(ref.a[static_cast<size_t>(i - 1)]);
  // The filter works in place, so the input is copied first to check the ends.
  const Vec<float> raw = y;
  S::Low_Pass_Filter(y);
  // Within the rounding of single precision: two units in the last place.
  for (int i = 3; i <= 48; ++i) {
    const double want = ref.b[static_cast<size_t>(i - 1)];
    EXPECT_NEAR(y(i), want, 2.4e-7 * std::fabs(want)) << i;
  }
  // These four points lack two neighbours on one side, so the five-point window does not fit
  // there.
  for (int i : {1, 2, 49, 50}) EXPECT_EQ(y(i), raw(i)) << "ends kept";
}

TEST(VanexSmoothing, FivePointKernelShortArraysRampsAndStrides) {
  Vec<float> four(4), five(5), ramp(200);
  for (int i = 1; i <= 4; ++i) four(i) = static_cast<float>(i * i);
  // The kernel is (-3, 12, 17, 12, -3) / 35, so 35 in the middle of zeros gives 35 * 17 / 35 = 17.
  // Points 2 and 4 would become 12 if they were smoothed too.
  for (int i = 1; i <= 5; ++i) five(i) = i == 3 ? 35.0f : 0.0f;
  for (int i = 1; i <= 200; ++i) ramp(i) = static_cast<float>(i);
  const Vec<float> four_raw = four, ramp_raw = ramp;
  S::Low_Pass_Filter(four);
  S::Low_Pass_Filter(five);
  S::Low_Pass_Filter(ramp);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(four(i), four_raw(i));
  EXPECT_EQ(five(3), 17.0f) << "only the third point of five changes";
  EXPECT_EQ(five(2), 0.0f);
  EXPECT_EQ(five(4), 0.0f);
  // The weights are symmetric and add up to 1, which keeps a straight line: at 10, (-24 + 108 +
  // 170 + 132 - 36) / 35 = 10.
  for (int i = 1; i <= 200; ++i) EXPECT_EQ(ramp(i), ramp_raw(i)) << "a ramp is unchanged";

  // A column of a 7 x 3 array (stride 7) smoothed as the same values alone.
  std::vector<float> grid(21);
  for (int i = 0; i < 21; ++i) grid[static_cast<size_t>(i)] = static_cast<float>((i * 37) % 11);
  Vec<float> column(3);
  column(1) = grid[2];
  column(2) = grid[9];
  column(3) = grid[16];
  std::vector<float> g = grid;
  // The arguments are the first element, the count and the stride: this call covers the indices 2,
  // 9 and 16, too few for a window of five.
  S::Low_Pass_Filter(g.data() + 2, 3, 7);
  EXPECT_EQ(g, grid) << "three values are left as they are";
  Vec<float> row(7);
  for (int i = 1; i <= 7; ++i) row(i) = grid[static_cast<size_t>((i - 1) * 3)];
  // Here the seven values are at 0, 3, 6 and so on to 18, and the result must equal the contiguous
  // run exactly.
  S::Low_Pass_Filter(grid.data(), 7, 3);
  S::Low_Pass_Filter(row);
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(grid[static_cast<size_t>((i - 1) * 3)], row(i));
  EXPECT_EQ(grid[1], static_cast<float>((1 * 37) % 11)) << "values between the strides untouched";
}

TEST(VanexSmoothing, RealTransformPackingSignAndInverse) {
  const Block& ref = reference().at("fft");
  Vec<float> d(16);
  for (int i = 1; i <= 16; ++i) d(i) = static_cast<float>(ref.a[static_cast<size_t>(i - 1)]);
  const Vec<float> x = d;
  S::Real_FFT(d, 16, 1);
  for (int i = 1; i <= 16; ++i) EXPECT_NEAR(d(i), ref.b[static_cast<size_t>(i - 1)], 2.0e-4) << i;
  S::Real_FFT(d, 16, -1);
  // Neither direction scales, so forward and back multiplies by n/2, here 8. A caller has to
  // divide by it.
  for (int i = 1; i <= 16; ++i) EXPECT_NEAR(d(i), 8.0f * x(i), 2.0e-3) << "n/2 times the input";

  Vec<float> odd = x;
  // Each of the three calls must return without touching the data: 12 is no power of two, 32
  // exceeds the 16 values held, and 16 complex values would need 32 floats.
  S::Real_FFT(odd, 12, 1);
  S::Real_FFT(odd, 32, 1);
  S::Complex_FFT(odd, 16, 1);
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(odd(i), x(i)) << "no power of two, or beyond the array";
}

// The complex transform against its sum for both signs, on the library's split-radix path and on the radix-2 path
// that takes the lengths beyond the library's (2^21 complex values: profiles of more than about a million points).
TEST(VanexSmoothing, ComplexTransformAgainstTheSum) {
  // Sixteen floats are eight complex values, real and imaginary parts in turn: value j, counted
  // from 0, is at 2j + 1 and 2j + 2.
  const Vec<float> x = pattern(16);
  for (int isign : {1, -1}) {
    SCOPED_TRACE("isign " + std::to_string(isign));
    Vec<float> d = x;
    S::Complex_FFT(d, 8, isign);
    for (int k = 0; k < 8; ++k) {
      double re = 0.0, im = 0.0;
      for (int j = 0; j < 8; ++j) {
        // The sign goes straight into the exponent, so isign 1 means exp(+i a), opposite to
        // numpy's forward transform.
        const double a = isign * 2.0 * 3.141592653589793 * j * k / 8.0;
        const double xr = x(2 * j + 1), xi = x(2 * j + 2);
        re += xr * std::cos(a) - xi * std::sin(a);
        im += xr * std::sin(a) + xi * std::cos(a);
      }
      EXPECT_NEAR(d(2 * k + 1), re, 2.0e-4) << k;
      EXPECT_NEAR(d(2 * k + 2), im, 2.0e-4) << k;
    }
  }
  const int nn = 1 << 21;
  const int j = 3;  // an impulse at j: F(k) = exp(isign 2 pi i j k / nn)
  for (int isign : {1, -1}) {
    SCOPED_TRACE("radix 2, isign " + std::to_string(isign));
    Vec<float> d(2 * nn);
    // Only this one real part is set; the impulse relies on the other values of a new Vec being 0.
    d(2 * j + 1) = 1.0f;
    S::Complex_FFT(d, nn, isign);
    // The direct sum would be far too slow at this length, but an impulse has a closed form, so a
    // few k suffice. At k = nn/2 the angle is 3 pi, giving -1 and 0.
    for (int k : {0, 1, 2, 1000, nn / 2 - 1, nn / 2, nn - 1}) {
      const double a = isign * 2.0 * 3.141592653589793 * j * static_cast<double>(k) / nn;
      EXPECT_NEAR(d(2 * k + 1), std::cos(a), 1.0e-5) << k;
      EXPECT_NEAR(d(2 * k + 2), std::sin(a), 1.0e-5) << k;
    }
  }
}

TEST(VanexSmoothing, FourierLowPassAgainstNumpy) {
  int blocks = 0;
  for (int n : {100, 1000, 4097}) {
    for (int pts : {1, 5, 250}) {
      SCOPED_TRACE("n " + std::to_string(n) + " pts " + std::to_string(pts));
      const Block& ref = reference().at("lowpass " + std::to_string(n) + " " + std::to_string(pts));
      Vec<float> y = pattern(n);
      S::Fourier_Low_Pass(y, n, static_cast<float>(pts));
      for (size_t k = 0; k < ref.a.size(); ++k) {
        // The first column holds the point number, counted from 1, so a block may list just some
        // points of a long profile.
        const int i = static_cast<int>(ref.a[k]);
        EXPECT_NEAR(y(i), ref.b[k], 1.0e-4 * std::fabs(ref.b[k])) << i;
      }
      ++blocks;
    }
  }
  // Three lengths times three widths: all combinations were compared.
  EXPECT_EQ(blocks, 9);

  // The constant profile: the window of T 210, L 256, M 128; flat in the middle, the ends about 3 % high.
  const Block& c = reference().at("constant 100 5");
  Vec<float> y(100);
  for (int i = 1; i <= 100; ++i) y(i) = 100.0f;
  S::Fourier_Low_Pass(y, 100, 5.0f);
  for (int i = 41; i <= 45; ++i) EXPECT_NEAR(y(i), 100.0f, 0.01f) << i;
  for (int i = 1; i <= 100; ++i) EXPECT_NEAR(y(i), c.b[static_cast<size_t>(i - 1)], 1.0e-4 * c.b[static_cast<size_t>(i - 1)]);
  EXPECT_NEAR(y(1), 103.07f, 0.01f);
  // Compared exactly, because each end point takes the value of its neighbour instead of one of
  // its own.
  EXPECT_EQ(y(1), y(2));
  EXPECT_EQ(y(100), y(99));
}

TEST(VanexSmoothing, FourierLowPassShortAndNotFinite) {
  // Below three points there is no inner point, so the values stay as they are.
  for (int n : {0, 1, 2}) {
    Vec<float> y(2);
    y(1) = 3.0f;
    y(2) = 4.0f;
    S::Fourier_Low_Pass(y, n, 5.0f);
    EXPECT_EQ(y(1), 3.0f);
    EXPECT_EQ(y(2), 4.0f);
  }
  Vec<float> three(3);
  three(1) = 1.0f;
  three(2) = 2.0f;
  three(3) = 3.0f;
  S::Fourier_Low_Pass(three, 3, 1.0f);
  // With n = 3 point 2 is the sole inner point, and both ends take its value.
  EXPECT_EQ(three(1), three(2));
  EXPECT_EQ(three(3), three(2));
  Vec<float> big = pattern(10);
  // No value is checked here; the call just has to return.
  S::Fourier_Low_Pass(big, 1000, 5.0f);  // a count beyond the array is cut to it
  Vec<float> nan = pattern(20);
  nan(7) = std::numeric_limits<float>::quiet_NaN();
  S::Fourier_Low_Pass(nan, 20, 5.0f);
  S::Low_Pass_Filter(nan);
  // Each transform output sums all inputs, so the NaN at 7 spreads over the profile. The
  // five-point kernel alone would carry it no further than points 5 to 9.
  EXPECT_TRUE(std::isnan(nan(10)));
}

}  // namespace
