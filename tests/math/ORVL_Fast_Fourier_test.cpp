// Tests of the Fourier transforms against direct sums, round trips and the sign and scaling conventions.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "math/ORVL_Fast_Fourier.hpp"

using namespace ORVL_Fast_Fourier;
using cf = std::complex<float>;
using cd = std::complex<double>;
using vx::rt::Arr3;
using vx::rt::Vec;

namespace {

const double kTwoPi = 6.283185307179586;

// Fixed seeds make every run repeatable. The order in which the two draws of one number are made
// is left to the compiler, so real and imaginary parts may be swapped between platforms. No test
// may rely on particular values; each builds its reference from the same vector.
std::vector<cf> random_values(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<cf> v(n);
  for (auto& x : v) x = cf(u(gen), u(gen));
  return v;
}

// Direct 3-D sum with exp(sign*i*phi), in double.
std::vector<cd> direct_dft3(const std::vector<cf>& x, int nx, int ny, int nz, int sign) {
  std::vector<cd> out(x.size());
  // separable: along x, then y, then z
  std::vector<cd> a(x.begin(), x.end());
  // Transforms all lines of one dimension in place: n is the length of a line, st the distance
  // between its neighbouring elements and count_outer the number of blocks of st*n elements. The
  // product st*n*count_outer has to equal the size of the array.
  auto along = [&](int n, size_t st, size_t count_outer) {
    std::vector<cd> line(static_cast<size_t>(n)), res(static_cast<size_t>(n));
    for (size_t g = 0; g < count_outer; ++g)
      for (size_t v = 0; v < st; ++v) {
        // For a 3 x 5 x 2 array along y, st is 3 and n is 5. Block g = 1 with v = 2 starts at
        // 1*3*5 + 2 = 17 and takes elements 17, 20, 23, 26 and 29.
        size_t base = g * st * static_cast<size_t>(n) + v;
        // The line is copied out because every output value needs all n inputs; writing into a
        // during the sum would spoil the later ones.
        for (int j = 0; j < n; ++j) line[static_cast<size_t>(j)] = a[base + static_cast<size_t>(j) * st];
        for (int k = 0; k < n; ++k) {
          cd s = 0;
          for (int j = 0; j < n; ++j) {
            // j*k is reduced modulo n before it becomes an angle. The phase is the same, and the
            // small argument keeps cos and sin accurate.
            double ph = sign * kTwoPi * static_cast<double>((static_cast<long long>(j) * k) % n) / n;
            s += line[static_cast<size_t>(j)] * cd(std::cos(ph), std::sin(ph));
          }
          res[static_cast<size_t>(k)] = s;
        }
        for (int k = 0; k < n; ++k) a[base + static_cast<size_t>(k) * st] = res[static_cast<size_t>(k)];
      }
  };
  // The stride is the product of the extents already passed: 1, then nx, then nx*ny. The x index
  // runs fastest in memory.
  along(nx, 1, static_cast<size_t>(ny) * nz);
  along(ny, static_cast<size_t>(nx), static_cast<size_t>(nz));
  along(nz, static_cast<size_t>(nx) * ny, 1);
  return a;
}

double max_abs(const std::vector<cd>& v) {
  double m = 0;
  for (auto& x : v) m = std::max(m, std::abs(x));
  return m;
}

// Copies in memory order with x fastest, the layout direct_dft3 assumes, so index i of the vector
// and of the grid's data() mean the same point. The vector must hold exactly nx*ny*nz values.
Arr3<cf> to_grid(const std::vector<cf>& v, int nx, int ny, int nz) {
  Arr3<cf> g(nx, ny, nz);
  std::copy(v.begin(), v.end(), g.data());
  return g;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(FourierTransform3D, EqualsDirectSumBothDirections) {
  struct Case { int nx, ny, nz, direction; };
  // Extents that differ within one grid show up any mix-up of the axes, which a cube could hide.
  const Case cases[] = {{8, 8, 8, 1}, {8, 8, 8, -1}, {16, 8, 32, 1}, {32, 16, 8, -1}, {8, 64, 16, 1}, {64, 8, 8, -1}, {128, 8, 8, 1}};
  for (const Case& c : cases) {
    const size_t N = static_cast<size_t>(c.nx) * c.ny * c.nz;
    auto x = random_values(N, 7u + static_cast<unsigned>(c.nx));
    // A positive direction uses exp(+i*phi) without a scale; a negative one uses exp(-i*phi) and
    // divides by the number of points. The mixed-radix and split-radix functions further down have
    // the opposite sign in their forward direction.
    auto ref = direct_dft3(x, c.nx, c.ny, c.nz, c.direction > 0 ? 1 : -1);
    if (c.direction < 0)
      for (auto& r : ref) r /= static_cast<double>(N);
    Arr3<cf> g = to_grid(x, c.nx, c.ny, c.nz);
    // The status starts at a value the routine does not return here, so a 0 afterwards must have
    // been written by the call.
    int status = -7;
    Fourier_Transform_3D(g, c.direction, status);
    EXPECT_EQ(status, 0);
    double err = 0;
    for (size_t i = 0; i < N; ++i) err = std::max(err, std::abs(cd(g.data()[i]) - ref[i]));
    // The error is taken relative to the largest value of the reference. Bins close to zero would
    // make a bin-by-bin ratio meaningless in single precision.
    EXPECT_LT(err / max_abs(ref), 2e-6) << c.nx << "x" << c.ny << "x" << c.nz << " direction " << c.direction;
  }
}

TEST(FourierTransform3D, RoundTrips) {
  struct Case { int nx, ny, nz, first; };
  const Case cases[] = {{8, 64, 128, 1}, {8, 64, 128, -1}, {32, 32, 32, 1}, {256, 8, 16, -2}};
  for (const Case& c : cases) {
    const size_t N = static_cast<size_t>(c.nx) * c.ny * c.nz;
    auto x = random_values(N, 3u);
    Arr3<cf> g = to_grid(x, c.nx, c.ny, c.nz);
    int status = 5;
    Fourier_Transform_3D(g, c.first, status);
    ASSERT_EQ(status, 0);
    // Only the backward direction carries the factor 1/N, so the pair gives the input back
    // whichever comes first.
    Fourier_Transform_3D(g, -c.first, status);
    ASSERT_EQ(status, 0);
    float err = 0;
    for (size_t i = 0; i < N; ++i) err = std::max(err, std::abs(g.data()[i] - x[i]));
    EXPECT_LT(err, 5e-6f) << c.nx << "x" << c.ny << "x" << c.nz << " first " << c.first;
  }
}

TEST(FourierTransform3D, SignAndScalingConventions) {
  const int nx = 16, ny = 8, nz = 8;
  const float N = static_cast<float>(nx * ny * nz);
  int status = 9;
  // constant c forward -> N*c at the origin
  Arr3<cf> g(nx, ny, nz, cf(0.5f, -0.25f));
  Fourier_Transform_3D(g, 1, status);
  EXPECT_EQ(status, 0);
  // N is 16*8*8 = 1024, so the constant 0.5 - 0.25i adds up to 512 - 256i at the origin and
  // cancels everywhere else.
  EXPECT_NEAR(g(1, 1, 1).real(), 0.5f * N, 1e-3f);
  EXPECT_NEAR(g(1, 1, 1).imag(), -0.25f * N, 1e-3f);
  EXPECT_NEAR(std::abs(g(2, 1, 1)), 0.0f, 1e-3f);
  EXPECT_NEAR(std::abs(g(5, 3, 7)), 0.0f, 1e-3f);
  // delta at the origin backward -> 1/N everywhere
  Arr3<cf> d(nx, ny, nz);
  d(1, 1, 1) = 1.0f;
  Fourier_Transform_3D(d, -1, status);
  for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(std::abs(d.data()[i] - cf(1.0f / N, 0.0f)), 0.0f, 1e-8f);
  // delta at (1,0,0): forward exp(+2 pi i kx/nx); backward exp(-2 pi i kx/nx)/N
  for (int dir : {1, -1}) {
    Arr3<cf> e(nx, ny, nz);
    // Indices count from 1, so this is the point one step along x. Its transform depends on kx
    // alone: at kx = 5 the phase is 2*pi*4/16, a quarter turn, which gives i forward and -i/1024
    // backward.
    e(2, 1, 1) = 1.0f;
    Fourier_Transform_3D(e, dir, status);
    const float scale = dir > 0 ? 1.0f : 1.0f / N;
    for (int kz = 1; kz <= nz; ++kz)
      for (int ky = 1; ky <= ny; ++ky)
        for (int kx = 1; kx <= nx; ++kx) {
          double ph = dir * kTwoPi * (kx - 1) / nx;
          cf want(static_cast<float>(std::cos(ph)) * scale, static_cast<float>(std::sin(ph)) * scale);
          // The tolerance is scaled with the expected size, 1/1024 backward. ASSERT stops at the
          // first wrong point instead of printing up to a thousand of them.
          ASSERT_LT(std::abs(e(kx, ky, kz) - want), 2e-6f * scale) << kx << " " << ky << " " << kz << " dir " << dir;
        }
  }
}

TEST(FourierTransform3D, RefusedExtentsLeaveGridAlone) {
  struct Case { int nx, ny, nz; };
  // Each row has one extent that is below 8 or not a power of two. In the last row 12 is large
  // enough and fails for the second reason alone.
  const Case cases[] = {{4, 8, 8}, {8, 6, 8}, {8, 8, 2}, {1, 8, 8}, {8, 8, 0}, {12, 16, 16}};
  for (const Case& c : cases) {
    auto x = random_values(static_cast<size_t>(c.nx) * c.ny * c.nz, 11u);
    Arr3<cf> g = to_grid(x, c.nx, c.ny, c.nz);
    int status = 0;
    Fourier_Transform_3D(g, 1, status);
    EXPECT_EQ(status, 1) << c.nx << "x" << c.ny << "x" << c.nz;
    // Exact equality: a refusal has to come before the first write to the grid.
    EXPECT_TRUE(std::equal(x.begin(), x.end(), g.data()));
  }
}

TEST(FourierTransform3D, DirectionZeroAndLargeDirections) {
  auto x = random_values(8 * 8 * 16, 5u);
  Arr3<cf> g = to_grid(x, 8, 8, 16);
  int status = 3;
  // Direction 0 is not an error: the status is 0 and the grid stays as it was.
  Fourier_Transform_3D(g, 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::equal(x.begin(), x.end(), g.data()));
  Arr3<cf> a = to_grid(x, 8, 8, 16), b = to_grid(x, 8, 8, 16);
  Fourier_Transform_3D(a, 1, status);
  // Only the sign of the direction counts: 5 acts as 1 and, below, -3 as -1. Neither size enters
  // the scale.
  Fourier_Transform_3D(b, 5, status);
  EXPECT_TRUE(std::equal(a.data(), a.data() + a.size(), b.data()));
  Fourier_Transform_3D(a, -1, status);
  Fourier_Transform_3D(b, -3, status);
  EXPECT_TRUE(std::equal(a.data(), a.data() + a.size(), b.data()));
}

TEST(FourierTransform3D, StridedSectionInPlace) {
  // every other element of a 17 x 9 x 10 array, (1..16:2, 2..9, 1..8)
  Arr3<cf> big(17, 9, 10);
  auto x = random_values(big.size(), 13u);
  std::copy(x.begin(), x.end(), big.data());
  // A dense copy of the section serves as the reference: i = 1..8 stands for 1, 3, ... 15 of the
  // big array and j is shifted by one.
  Arr3<cf> ref(8, 8, 8);
  for (int k = 1; k <= 8; ++k)
    for (int j = 1; j <= 8; ++j)
      for (int i = 1; i <= 8; ++i) ref(i, j, k) = big(2 * i - 1, j + 1, k);
  int status = 1;
  Fourier_Transform_3D(ref, -1, status);
  Grid3_Section s;
  // The base is the address of the section's first element, and the strides count elements, not
  // bytes: 2 along x, one column of 17 along y, one plane of 17*9 = 153 along z.
  s.base = &big(1, 2, 1);
  s.nx = s.ny = s.nz = 8;
  s.sx = 2;
  s.sy = 17;
  s.sz = 17 * 9;
  Fourier_Transform_3D(s, -1, status);
  EXPECT_EQ(status, 0);
  // The walk covers the whole array, not only the section, so a write to an element between or
  // beyond the strides is noticed.
  for (int k = 1; k <= 10; ++k)
    for (int j = 1; j <= 9; ++j)
      for (int i = 1; i <= 17; ++i) {
        // i = 17 is odd as well but lies past the eighth element, hence the limit of 15.
        bool inside = (i % 2 == 1) && i <= 15 && j >= 2 && k <= 8;
        size_t off = static_cast<size_t>(i - 1) + 17u * (static_cast<size_t>(j - 1) + 9u * static_cast<size_t>(k - 1));
        if (inside)
          ASSERT_EQ(big(i, j, k), ref((i + 1) / 2, j - 1, k));
        else
          ASSERT_EQ(big(i, j, k), x[off]) << i << " " << j << " " << k;
      }
}

// A dense grid is transformed where it lies, any other section through a work copy: both give the same
// bits, on grids whose three extents differ (so that index reversal pairs lines of different planes and
// leaves some in place) and on long lines transformed one at a time.
TEST(FourierTransform3D, DenseGridAndSectionAgreeBitForBit) {
  struct Case { int nx, ny, nz; };
  const Case cases[] = {{8, 16, 32}, {32, 8, 16}, {64, 8, 8}, {16, 128, 8}, {1024, 8, 8}, {8192, 8, 8}};
  for (const Case& c : cases)
    for (int direction : {1, -1}) {
      const size_t N = static_cast<size_t>(c.nx) * c.ny * c.nz;
      auto x = random_values(N, 17u + static_cast<unsigned>(c.ny));
      Arr3<cf> dense = to_grid(x, c.nx, c.ny, c.nz);
      int status = -1;
      Fourier_Transform_3D(dense, direction, status);
      ASSERT_EQ(status, 0);
      // the same values in a grid one element longer along x, the extra element untouched
      Arr3<cf> padded(c.nx + 1, c.ny, c.nz, cf(7.0f, -7.0f));
      // next runs through x with i fastest, the same order to_grid uses for the dense grid.
      size_t next = 0;
      for (int k = 1; k <= c.nz; ++k)
        for (int j = 1; j <= c.ny; ++j)
          for (int i = 1; i <= c.nx; ++i) padded(i, j, k) = x[next++];
      Grid3_Section s;
      s.base = padded.data();
      s.nx = c.nx;
      s.ny = c.ny;
      s.nz = c.nz;
      // Rows are nx + 1 elements apart, which steps over the extra one: for 8 x 16 x 32 the
      // strides are 9 and 144. The stride along x is left at its default, and the comparison holds
      // only if that is one element.
      s.sy = c.nx + 1;
      s.sz = static_cast<std::ptrdiff_t>(c.nx + 1) * c.ny;
      Fourier_Transform_3D(s, direction, status);
      ASSERT_EQ(status, 0);
      // Differences are counted and reported once per grid, as the largest one has over half a
      // million points.
      int differ = 0;
      for (int k = 1; k <= c.nz; ++k)
        for (int j = 1; j <= c.ny; ++j) {
          if (padded(c.nx + 1, j, k) != cf(7.0f, -7.0f)) ++differ;
          for (int i = 1; i <= c.nx; ++i)
            if (padded(i, j, k) != dense(i, j, k)) ++differ;
        }
      EXPECT_EQ(differ, 0) << c.nx << "x" << c.ny << "x" << c.nz << " direction " << direction;
    }
}

TEST(FourierTransform3D, FriedelSymmetricInputGivesRealMap) {
  const int nx = 16, ny = 8, nz = 32;
  Arr3<cf> g(nx, ny, nz);
  auto x = random_values(g.size(), 17u);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        // The index of the opposite point, wrapped into the grid: with nx = 16, i = 3 gives 13 and
        // i = 0 stays 0, thanks to the second modulo.
        int mi = (nx - i) % nx, mj = (ny - j) % ny, mk = (nz - k) % nz;
        size_t a = static_cast<size_t>(i + nx * (j + ny * k)), b = static_cast<size_t>(mi + nx * (mj + ny * mk));
        // Each pair is filled once, when its lower offset is reached. A point that is its own
        // opposite, with every index 0 or half the extent, must be real and is handled by the
        // second branch.
        if (a < b) {
          g(i + 1, j + 1, k + 1) = x[a];
          g(mi + 1, mj + 1, mk + 1) = std::conj(x[a]);
        } else if (a == b) {
          g(i + 1, j + 1, k + 1) = x[a].real();
        }
      }
  int status = 1;
  Fourier_Transform_3D(g, -1, status);
  float big = 0, im = 0;
  for (size_t i = 0; i < g.size(); ++i) {
    big = std::max(big, std::abs(g.data()[i].real()));
    im = std::max(im, std::abs(g.data()[i].imag()));
  }
  // The imaginary parts are measured against the largest real one, since rounding grows with the
  // values.
  EXPECT_LT(im, 1e-6f * big + 1e-9f);
}

// ---------------------------------------------------------------------------------------------
namespace {

// Direct one-dimensional sum with exp(sign*2*pi*i*j*k/n), in double.
std::vector<cd> direct_dft1(const std::vector<cf>& x, int sign) {
  const int n = static_cast<int>(x.size());
  std::vector<cd> out(x.size());
  for (int k = 0; k < n; ++k) {
    cd s = 0;
    for (int j = 0; j < n; ++j) {
      double ph = sign * kTwoPi * static_cast<double>((static_cast<long long>(j) * k) % n) / n;
      s += cd(x[static_cast<size_t>(j)]) * cd(std::cos(ph), std::sin(ph));
    }
    out[static_cast<size_t>(k)] = s;
  }
  return out;
}

Vec<cf> to_vec(const std::vector<cf>& v) {
  Vec<cf> r(static_cast<int>(v.size()));
  std::copy(v.begin(), v.end(), r.data());
  return r;
}

// scale is applied to the reference, not to the result, so one unscaled direct sum serves
// functions with different conventions. The reference must not be zero throughout, as its largest
// value is the divisor.
double rel_err(const Vec<cf>& got, const std::vector<cd>& ref, double scale) {
  double err = 0, big = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    err = std::max(err, std::abs(cd(got.data()[i]) - ref[i] * scale));
    big = std::max(big, std::abs(ref[i] * scale));
  }
  return err / big;
}

}  // namespace

TEST(MixedRadixFFT, EqualsUnitaryDirectSum) {
  // The lengths mix primes such as 97, prime powers, and products up to 30030 = 2*3*5*7*11*13, so
  // that many different factors are taken.
  const int lengths[] = {2, 3, 4, 5, 6, 7, 8, 9, 12, 16, 18, 25, 27, 32, 45, 49, 64, 97, 100, 121, 128, 210, 1024, 30030};
  for (int n : lengths) {
    auto x = random_values(static_cast<size_t>(n), static_cast<unsigned>(n));
    const Vec<cf> a = to_vec(x);
    for (bool inv : {false, true}) {
      // The direct sum costs n*n terms, about 900 million for 30030. Above 4096 the reference
      // stays empty and only the round trip and the energy are checked.
      std::vector<cd> ref = n <= 4096 ? direct_dft1(x, inv ? 1 : -1) : std::vector<cd>();
      Vec<cf> r = Mixed_Radix_FFT(a, std::nullopt, inv);
      EXPECT_EQ(Last_FFT_Status, 0);
      if (!ref.empty()) {
        // Both directions carry the factor 1/sqrt(n), so one followed by the other gives the input
        // back without a further scale.
        EXPECT_LT(rel_err(r, ref, 1.0 / std::sqrt(static_cast<double>(n))), 3e-6) << "n=" << n << " inv=" << inv;
      }
      Vec<cf> back = Mixed_Radix_FFT(r, std::nullopt, !inv);
      float err = 0;
      for (int i = 1; i <= n; ++i) err = std::max(err, std::abs(back(i) - a(i)));
      EXPECT_LT(err, 4e-6f) << "round trip n=" << n;
      // energy is kept
      double e0 = 0, e1 = 0;
      for (int i = 1; i <= n; ++i) {
        e0 += std::norm(cd(a(i)));
        e1 += std::norm(cd(r(i)));
      }
      // This holds only with the factor 1/sqrt(n): without a scale the ratio would be n, and with
      // 1/n it would be 1/n.
      EXPECT_NEAR(e1 / e0, 1.0, 1e-5) << "n=" << n;
    }
  }
}

TEST(MixedRadixFFT, LargeLengthsAgainstDirectSumAtSampledFrequencies) {
  for (int n : {30030, 65536, 1 << 17, 3 * 3 * 5 * 5 * 7 * 7 * 11}) {
    auto x = random_values(static_cast<size_t>(n), 99u);
    Vec<cf> r = Mixed_Radix_FFT(to_vec(x));
    double big = 0, err = 0;
    // Six bins cost six passes over the data instead of n. They include both ends and places near
    // a third and a half of the range.
    for (int k : {0, 1, 7, n / 3, n / 2, n - 1}) {
      cd s = 0;
      for (int j = 0; j < n; ++j) {
        // The product needs 64 bits: for n = 131072 it reaches about 1.7e10, far beyond a 32-bit
        // int.
        double ph = -kTwoPi * static_cast<double>((static_cast<long long>(j) * k) % n) / n;
        s += cd(x[static_cast<size_t>(j)]) * cd(std::cos(ph), std::sin(ph));
      }
      s /= std::sqrt(static_cast<double>(n));
      err = std::max(err, std::abs(cd(r(k + 1)) - s));
      big = std::max(big, std::abs(s));
    }
    EXPECT_LT(err / big, 2e-5) << "n=" << n;
  }
}

TEST(MixedRadixFFT, WorkedCases) {
  // (1,0,0,0,0,0) -> 1/sqrt(6) everywhere, and back
  Vec<cf> d(6);
  d(1) = 1.0f;
  Vec<cf> r = Mixed_Radix_FFT(d);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(std::abs(r(i) - cf(1.0f / std::sqrt(6.0f), 0.0f)), 0.0f, 1e-7f);
  Vec<cf> b = Mixed_Radix_FFT(r, std::nullopt, true);
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(std::abs(b(i) - d(i)), 0.0f, 1e-7f);
  // (0,1,0,...) -> exp(-+2 pi i k/n)/sqrt(n)
  for (int n : {8, 12, 97}) {
    Vec<cf> e(n);
    e(2) = 1.0f;
    for (bool inv : {false, true}) {
      Vec<cf> t = Mixed_Radix_FFT(e, std::nullopt, inv);
      for (int k = 0; k < n; ++k) {
        // For n = 8 and k = 2 the phase is a quarter turn: -i/sqrt(8) forward and +i/sqrt(8)
        // inverse.
        double ph = (inv ? 1 : -1) * kTwoPi * k / n;
        cd want = cd(std::cos(ph), std::sin(ph)) / std::sqrt(static_cast<double>(n));
        EXPECT_LT(std::abs(cd(t(k + 1)) - want), 1e-6) << n << " " << k << " " << inv;
      }
    }
  }
}

TEST(MixedRadixFFT, SelectedDimensionsAndFlatForm) {
  vx::rt::Mat<cf> a(4, 6);
  auto x = random_values(24, 21u);
  std::copy(x.begin(), x.end(), a.data());
  // along the second dimension only, scaled by 1/sqrt(6)
  vx::rt::Mat<cf> r = Mixed_Radix_FFT(a, Vec<int>{2});
  for (int i = 1; i <= 4; ++i)
    for (int k = 0; k < 6; ++k) {
      // The sum runs over the second index with the row i fixed, so it would not match if the
      // first dimension had been transformed too.
      cd s = 0;
      for (int j = 0; j < 6; ++j) {
        double ph = -kTwoPi * j * k / 6;
        s += cd(a(i, j + 1)) * cd(std::cos(ph), std::sin(ph));
      }
      EXPECT_LT(std::abs(cd(r(i, k + 1)) - s / std::sqrt(6.0)), 1e-6);
    }
  // empty selection leaves the values alone
  vx::rt::Mat<cf> same_a = Mixed_Radix_FFT(a, Vec<int>());
  // An empty list selects no dimension, while std::nullopt selects all of them, so the two must
  // not be exchanged.
  EXPECT_TRUE(same_a == a);
  // the flat form gives the same numbers as the rank-2 function, with and without a selection
  for (const Dims_List& dims : {Dims_List(), Dims_List(Vec<int>{2}), Dims_List(Vec<int>{1, 2}), Dims_List(Vec<int>{2, 1})}) {
    vx::rt::Mat<cf> fr = Mixed_Radix_FFT(a, dims, true);
    // A fresh copy in every pass, because the flat form works in place.
    Vec<cf> flat = to_vec(x);
    int status = -3;
    Mixed_Radix_FFT_N(flat, Vec<int>{4, 6}, dims, true, status);
    EXPECT_EQ(status, 0);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(flat.data()[i], fr.data()[i]);
  }
  // a dimension listed twice is transformed twice and counts twice in the scale: F F x(j) = x(-j)
  vx::rt::Mat<cf> twice = Mixed_Radix_FFT(a, Vec<int>{1, 1});
  // Indices are mirrored modulo 4: row offset 0 and 2 stay, 1 and 3 change places. Two transforms
  // multiply by 4, which the scale 1/sqrt(4), applied twice, takes back.
  for (int j = 1; j <= 6; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_LT(std::abs(twice(i + 1, j) - a((4 - i) % 4 + 1, j)), 1e-6f);
  // a shape that does not describe the array is refused
  Vec<cf> flat = to_vec(x);
  int status = 0;
  // 5 x 6 describes 30 elements, but the array has 24.
  Mixed_Radix_FFT_N(flat, Vec<int>{5, 6}, std::nullopt, std::nullopt, status);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(std::equal(x.begin(), x.end(), flat.data()));
}

TEST(MixedRadixFFT, HigherRanksAndUnitDimensions) {
  // 3 x 1 x 5 x 2: the length-1 dimension is left alone; compare with the separable direct sum
  Complex_Array<4> a(vx::rt::FVec<int, 4>{3, 1, 5, 2});
  auto x = random_values(a.size(), 31u);
  std::copy(x.begin(), x.end(), a.data());
  // The functions that return their result report through this shared variable, so a value from an
  // earlier call must not survive.
  Last_FFT_Status = 77;  // reset by the call
  Complex_Array<4> r = Mixed_Radix_FFT(a);
  EXPECT_EQ(Last_FFT_Status, 0);
  // along dims 1,3,4 equals the 3-D direct transform of the 3 x 5 x 2 array
  auto ref = direct_dft3(x, 3, 5, 2, -1);
  double err = 0;
  for (size_t i = 0; i < ref.size(); ++i) err = std::max(err, std::abs(cd(r.data()[i]) - ref[i] / std::sqrt(30.0)));
  EXPECT_LT(err, 2e-6);
  Complex_Array<7> one(vx::rt::FVec<int, 7>{1, 1, 1, 1, 1, 1, 1}, cf(2.0f, 1.0f));
  Complex_Array<7> ro = Mixed_Radix_FFT(one);
  EXPECT_EQ(ro(1, 1, 1, 1, 1, 1, 1), cf(2.0f, 1.0f));
  // a unit dimension does not touch the status
  Vec<cf> v{cf(1.0f, 2.0f)};
  int status = 42;
  // With length 1 the call returns without writing the status, so a caller that checks it must
  // have set it beforehand.
  Transform_Along_Dimension(v, 1, 1, 1, false, status);
  EXPECT_EQ(status, 42);
  // sizes that do not describe the array are refused without touching it
  Vec<cf> w = to_vec(random_values(6, 1u));
  Vec<cf> w0 = w;
  // The sizes are the total, the length of the dimension and the span of one block. A total of 12
  // does not match six elements; in the next call the length 4 does not divide the span 6.
  Transform_Along_Dimension(w, 12, 6, 6, false, status);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(w == w0);
  Transform_Along_Dimension(w, 6, 4, 6, false, status);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(w == w0);
  // unscaled along one dimension
  Transform_Along_Dimension(w, 6, 6, 6, false, status);
  EXPECT_EQ(status, 0);
  std::vector<cf> wv(w0.begin(), w0.end());
  // The factor 1.0 shows that this routine adds no scale; 1/sqrt(n) comes from the functions built
  // around it.
  EXPECT_LT(rel_err(w, direct_dft1(wv, -1), 1.0), 2e-6);
}

// Along any dimension of a grid, every line comes out bit for bit as the same line transformed alone, for
// line counts that do not fill the batches the lines go through together, and for lengths that take the
// radix-4 first pass (48), the general odd factors (13, 11) and the other butterflies.
TEST(MixedRadixFFT, EveryLineOfAGridAsTransformedAlone) {
  const int shape[3] = {48, 13, 22};
  const int total = shape[0] * shape[1] * shape[2];
  for (int d = 0; d < 3; ++d)
    for (bool inv : {false, true}) {
      const int n = shape[d];
      int span = 1;
      // span is the product of the extents up to and including d, and inc the stride along d. For
      // d = 1 they are 48*13 = 624 and 48.
      for (int e = 0; e <= d; ++e) span *= shape[e];
      const int inc = span / n;
      const Vec<cf> x = to_vec(random_values(static_cast<size_t>(total), 40u + static_cast<unsigned>(d)));
      Vec<cf> grid = x;
      int status = -1;
      Transform_Along_Dimension(grid, total, n, span, inv, status);
      ASSERT_EQ(status, 0);
      int differ = 0;
      for (int blk = 0; blk < total / span; ++blk)
        for (int v = 0; v < inc; ++v) {
          Vec<cf> line(n);
          // A line is picked by its block and its place v within the stride. For d = 1, block 3, v
          // = 5 and j = 2 the offset is 3*624 + 5 + 2*48 = 1973.
          for (int j = 0; j < n; ++j) line.data()[j] = x.data()[blk * span + v + j * inc];
          // A single line is its own block, so total, length and span are all n.
          Transform_Along_Dimension(line, n, n, n, inv, status);
          for (int j = 0; j < n; ++j)
            if (grid.data()[blk * span + v + j * inc] != line.data()[j]) ++differ;
        }
      EXPECT_EQ(differ, 0) << "dimension " << d + 1 << " inverse " << inv;
    }
}

// ---------------------------------------------------------------------------------------------

TEST(SplitRadixFFT, EqualsDirectSumAndRoundTrips) {
  for (int m = 1; m <= 11; ++m) {
    const int n = 1 << m;
    auto x = random_values(static_cast<size_t>(n), static_cast<unsigned>(m));
    for (bool inv : {false, true}) {
      Vec<cf> a = to_vec(x);
      int error = 5;
      Split_Radix_FFT(a, inv ? "INV" : "", error);
      EXPECT_EQ(error, 0);
      // Here the inverse carries the whole factor 1/n and the forward direction none, unlike the
      // 1/sqrt(n) on both sides of Mixed_Radix_FFT.
      EXPECT_LT(rel_err(a, direct_dft1(x, inv ? 1 : -1), inv ? 1.0 / n : 1.0), 2e-6) << "n=" << n << " inv=" << inv;
      // Trailing blanks after INV are accepted.
      Vec<cf> back = Split_Radix_FFT_Copy(a, inv ? "" : "INV  ");
      float err = 0;
      for (int i = 1; i <= n; ++i) err = std::max(err, std::abs(back(i) - x[static_cast<size_t>(i - 1)]));
      EXPECT_LT(err, 3e-6f) << "round trip n=" << n;
    }
  }
}

// Long lengths take the blocked paths and the angle tables kept per length: a few bins against
// the direct sum in double, and the round trip.
TEST(SplitRadixFFT, LongLengthsAgainstDirectBins) {
  for (int m : {16, 17}) {
    const int n = 1 << m;
    auto x = random_values(static_cast<size_t>(n), static_cast<unsigned>(100 + m));
    Vec<cf> a = to_vec(x);
    int error = 5;
    Split_Radix_FFT(a, "", error);
    ASSERT_EQ(error, 0);
    double scale = 0;
    // The largest bin serves as the yardstick for the errors below, as a bin near zero would give
    // a useless ratio.
    for (int i = 1; i <= n; ++i) scale = std::max(scale, static_cast<double>(std::abs(a(i))));
    for (int k : {0, 1, 7, n / 3, n / 2, n - 1}) {
      std::complex<double> sum = 0;
      for (int j = 0; j < n; ++j) {
        double ang = -2.0 * M_PI * static_cast<double>(static_cast<long long>(j) * k % n) / n;
        sum += std::complex<double>(x[static_cast<size_t>(j)]) * std::complex<double>(std::cos(ang), std::sin(ang));
      }
      EXPECT_LT(std::abs(std::complex<double>(a(k + 1)) - sum) / scale, 2e-6) << "n=" << n << " k=" << k;
    }
    Vec<cf> back = Split_Radix_FFT_Copy(a, "INV");
    float err = 0;
    for (int i = 1; i <= n; ++i) err = std::max(err, std::abs(back(i) - x[static_cast<size_t>(i - 1)]));
    EXPECT_LT(err, 5e-6f) << "round trip n=" << n;
  }
}

TEST(SplitRadixFFT, WorkedCasesAndModes) {
  Vec<cf> two{cf(3.0f, 1.0f), cf(1.0f, -1.0f)};
  Vec<cf> t = Split_Radix_FFT_Copy(two);
  // The sum is 4 and the difference 2 + 2i; the inverse gives half of each. These values are exact
  // in float, so plain equality is used.
  EXPECT_EQ(t(1), cf(4.0f, 0.0f));
  EXPECT_EQ(t(2), cf(2.0f, 2.0f));
  t = Split_Radix_FFT_Copy(two, "INV");
  EXPECT_EQ(t(1), cf(2.0f, 0.0f));
  EXPECT_EQ(t(2), cf(1.0f, 1.0f));
  Vec<cf> d{1.0f, 0.0f, 0.0f, 0.0f};
  for (const cf& v : Split_Radix_FFT_Copy(d)) EXPECT_EQ(v, cf(1.0f, 0.0f));
  Vec<cf> e{0.0f, 1.0f, 0.0f, 0.0f};
  Vec<cf> fe = Split_Radix_FFT_Copy(e);
  // exp(-2*pi*i*k/4) for k = 0 to 3, a quarter turn clockwise at each step.
  const cf want[] = {cf(1, 0), cf(0, -1), cf(-1, 0), cf(0, 1)};
  for (int i = 1; i <= 4; ++i) EXPECT_LT(std::abs(fe(i) - want[i - 1]), 1e-7f);
  Vec<cf> ie = Split_Radix_FFT_Copy(fe, "INV");
  for (int i = 1; i <= 4; ++i) EXPECT_LT(std::abs(ie(i) - e(i)), 1e-7f);
  // lower-case inv is a forward transform
  Vec<cf> lo = Split_Radix_FFT_Copy(fe, "inv");
  Vec<cf> fw = Split_Radix_FFT_Copy(fe);
  // The mode is compared by case, so a misspelt or lower-case word quietly gives the forward
  // transform instead of an error.
  EXPECT_TRUE(lo == fw);
}

TEST(SplitRadixFFT, RefusedLengthsLeaveArrayAlone) {
  // The last length is a power of two and is still refused: there is an upper limit, above the
  // 2^17 used earlier.
  for (int n : {0, 1, 3, 6, 12, 1 << 21}) {
    Vec<cf> a = to_vec(random_values(static_cast<size_t>(n), 4u));
    Vec<cf> a0 = a;
    int error = 0;
    Split_Radix_FFT(a, "", error);
    EXPECT_EQ(error, 1) << n;
    EXPECT_TRUE(a == a0);
    // The copying form has no error argument. After a refusal it returns its input unchanged, so
    // the caller has to check the length.
    EXPECT_TRUE(Split_Radix_FFT_Copy(a0, "INV") == a0);
  }
}

TEST(SplitRadixFFT, StridedSection) {
  auto x = random_values(32, 8u);
  std::vector<cf> big(x);
  int error = 1;
  // Base, count and stride: starting at element 1, 16 elements two apart are taken, which are 1,
  // 3, ... 31.
  Split_Radix_FFT(big.data() + 1, 16, 2, "", error);
  EXPECT_EQ(error, 0);
  std::vector<cf> odd;
  for (int i = 1; i < 32; i += 2) odd.push_back(x[static_cast<size_t>(i)]);
  Vec<cf> ref = Split_Radix_FFT_Copy(to_vec(odd));
  for (int i = 0; i < 16; ++i) {
    // The even elements lie between those of the section and must come through untouched.
    EXPECT_EQ(big[static_cast<size_t>(2 * i)], x[static_cast<size_t>(2 * i)]);
    EXPECT_EQ(big[static_cast<size_t>(2 * i + 1)], ref(i + 1));
  }
}

// ---------------------------------------------------------------------------------------------
namespace {
// A curve of unit area, which the tests rely on when they expect an area of 1 after convolving.
// The width p(1) must be present and not zero; the centre may be left out and is then 0.
float gaussian(float x, const Vec<float>& p) {  // p(1) = sigma, p(2) = centre
  const float c = p.size() >= 2 ? p(2) : 0.0f;
  return std::exp(-0.5f * (x - c) * (x - c) / (p(1) * p(1))) / (p(1) * 2.5066283f);
}
double area(const Vec<float>& v, double h) {
  double s = 0;
  for (float x : v) s += static_cast<double>(x);
  return s * h;
}
}  // namespace

TEST(Convolution, OnGridGivesGaussianOfSummedVariance) {
  const Sample_Grid grid{512, -10.0f, 10.0f};
  // Both ends belong to the grid, so 512 points leave 511 steps.
  const float h = 20.0f / 511.0f;
  Vec<float> pf{0.6f}, pg{0.8f, 1.0f};
  Vec<float> c = Convolve_On_Grid(gaussian, pf, gaussian, pg, grid);
  ASSERT_EQ(c.size(), 512);
  // The area of a convolution is the product of the two areas, here 1*1.
  EXPECT_NEAR(area(c, h), 1.0, 1e-5);
  double mean = 0, var = 0;
  const double hd = static_cast<double>(h);
  // Point j lies at -10 + (j-1)*h. Because the area is 1, the sums need no division; centres add
  // up to 0 + 1 and variances to 0.36 + 0.64. The mean must be complete before the second loop
  // uses it.
  for (int j = 1; j <= 512; ++j) mean += static_cast<double>(c(j)) * hd * (-10.0 + (j - 1) * hd);
  for (int j = 1; j <= 512; ++j) var += static_cast<double>(c(j)) * hd * std::pow(-10.0 + (j - 1) * hd - mean, 2);
  EXPECT_NEAR(var, 0.36 + 0.64, 0.01);
  EXPECT_NEAR(mean, 1.0, 0.05);
  // a length the transform refuses gives zeros of that length
  Vec<float> z = Convolve_On_Grid(gaussian, pf, gaussian, pg, Sample_Grid{300, -1.0f, 1.0f});
  ASSERT_EQ(z.size(), 300);
  // There is no error argument, so an array of exact zeros is the only sign of a refused length;
  // 300 is not a power of two.
  for (float v : z) EXPECT_EQ(v, 0.0f);
}

TEST(Convolution, PeakShapesFineGridAndInterpolation) {
  Vec<float> pf{0.5f}, pg{0.3f};
  struct Case { int n; double tol; };
  // 200 points are interpolated from a finer grid, which costs accuracy, hence the looser
  // tolerance.
  for (Case c : {Case{256, 1e-5}, Case{200, 2e-3}, Case{1024, 1e-5}}) {
    Vec<float> r = Convolve_Peak_Shapes(gaussian, pf, gaussian, pg, 8.0f, c.n);
    ASSERT_EQ(r.size(), c.n);
    EXPECT_NEAR(area(r, 8.0 / (c.n - 1)), 1.0, c.tol) << c.n;
  }
  // 256 points: the fine grid's real parts directly; 200 points: interpolated from it
  Vec<float> fine = Convolve_Peak_Shapes(gaussian, pf, gaussian, pg, 8.0f, 256);
  Vec<float> coarse = Convolve_Peak_Shapes(gaussian, pf, gaussian, pg, 8.0f, 200);
  // The ends of both grids coincide, so they are taken over without interpolation and compare
  // exactly.
  EXPECT_EQ(coarse(200), fine(256));
  EXPECT_EQ(coarse(1), fine(1));
  EXPECT_NEAR(coarse(100), 0.5f * (fine(128) + fine(129)), 2e-3f);
  Vec<float> one = Convolve_Peak_Shapes(gaussian, pf, gaussian, pg, 1.0f, 1);
  ASSERT_EQ(one.size(), 1);
  // With one point there are no steps, and a spacing formed by dividing by n - 1 would not be
  // finite.
  EXPECT_TRUE(std::isfinite(one(1)));
  Vec<float> two = Convolve_Peak_Shapes(gaussian, pf, gaussian, pg, 1.0f, 2);
  // A single point gets the value at the end of the range, the same as the last of two points.
  EXPECT_EQ(one(1), two(2));
  EXPECT_EQ(Convolve_Peak_Shapes(gaussian, pf, gaussian, pg, 8.0f, 0).size(), 0);
  // no first parameter: no range, zeros
  Vec<float> none = Convolve_Peak_Shapes(gaussian, Vec<float>(), gaussian, pg, 8.0f, 16);
  ASSERT_EQ(none.size(), 16);
  for (float v : none) EXPECT_EQ(v, 0.0f);
}
