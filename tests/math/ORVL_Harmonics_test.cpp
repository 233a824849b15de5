/*
 * Checks the harmonic, Slater integral and spherical Bessel routines of ORVL_Harmonics with
 * GoogleTest. Expected values come from the C++ special math functions, closed forms, tabulated
 * constants, or properties such as orthonormality and symmetry. The helpers at the top turn angles
 * into float directions, build quadrature nodes for integrals over the sphere, and supply a
 * double-precision reference harmonic. Tolerances mostly follow single-precision accuracy, while
 * the Bessel series is held to much tighter double-precision limits. The cubic point-group
 * selection reports failure through the shared Err_Harm flag and message, so its test sets or
 * reads them around each call.
 */
#include "math/ORVL_Harmonics.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rt/units.hpp"

namespace H = ORVL_Harmonics;
using vx::rt::V3;

namespace {

constexpr double kPi = 3.141592653589793;

// Both angles are in radians, with theta measured from +z and phi from +x. The sines and cosines
// are taken in double and narrowed last, so the length is 1 to float rounding.
V3<float> dir(double theta, double phi) {
  return V3<float>{static_cast<float>(std::sin(theta) * std::cos(phi)),
                   static_cast<float>(std::sin(theta) * std::sin(phi)), static_cast<float>(std::cos(theta))};
}

// Gauss-Legendre nodes and weights on [-1, 1].
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  // The nodes are the roots of the Legendre polynomial P_n, found by Newton iteration and stored
  // in descending order. For n = 2 the first guess is cos(0.3 pi) = 0.588, which converges to
  // 0.57735 with weight 1.
  x.assign(n, 0.0);
  w.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    // This cosine guess lies close enough to the i-th root for Newton to reach that root and not a
    // neighbour, so no node is found twice.
    double z = std::cos(kPi * (i + 0.75) / (n + 0.5));
    double dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      // The three-term recurrence leaves P_n(z) in p1 and P_(n-1)(z) in p0, and both are needed
      // for the derivative below.
      for (int k = 2; k <= n; ++k) {
        double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      // The derivative identity divides by z * z - 1, which is harmless here because the roots of
      // P_n lie strictly inside (-1, 1).
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-15) break;
    }
    x[i] = z;
    // The weight needs P_n' at the root. dp was taken just before the last correction, a shift too
    // small to matter. The weights add up to 2, the length of the interval.
    w[i] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

// Reference real harmonic from the library's complex spherical harmonics (Condon-Shortley phase).
double reference_y(int l, int m, int p, double theta, double phi) {
  // std::sph_legendre already includes the normalisation and the (-1)^m phase, so neither is
  // applied again here.
  double base = std::sph_legendre(l, m, theta);
  if (m == 0) return p >= 1 ? base : 0.0;
  // cos^2 and sin^2 average 1/2 over a full turn, against 1 for the complex exponential, so
  // sqrt(2) restores unit norm when m > 0. At m = 0 there is no sine partner, hence the early
  // return of 0 for p < 1.
  return std::sqrt(2.0) * base * (p >= 1 ? std::cos(m * phi) : std::sin(m * phi));
}

}  // namespace

TEST(Harmonics, AssociatedLegendreMatchesStandardLibraryWithPhase) {
  const float xs[] = {-1.0f, -0.73f, -0.2f, 0.0f, 0.31f, 0.9f, 1.0f};
  for (int l = 0; l <= 12; ++l) {
    for (int m = 0; m <= l; ++m) {
      for (float x : xs) {
        // std::assoc_legendre leaves out the Condon-Shortley phase, so odd m needs a sign change.
        // For l = m = 1 at x = 0 the library gives 1 and the reference becomes -1.
        double ref = ((m % 2) ? -1.0 : 1.0) * std::assoc_legendre(l, m, static_cast<double>(x));
        double got = H::Associated_Legendre(l, m, x);
        // The tolerance is absolute for values up to 1 and relative above that, because the
        // unnormalised functions grow very large with m.
        EXPECT_NEAR(got, ref, 2e-5 * std::max(1.0, std::fabs(ref))) << l << " " << m << " " << x;
      }
    }
  }
  // Outside the domain the function is 0.
  struct Case {
    // The rows cover m > l, negative m, and x just above 1 and well below -1. The result must be
    // exactly zero in each.
    int l, m;
    float x;
  } out[] = {{2, 3, 0.5f}, {2, -1, 0.5f}, {3, 1, 1.0001f}, {3, 1, -1.5f}};
  for (const auto& c : out) EXPECT_EQ(H::Associated_Legendre(c.l, c.m, c.x), 0.0f);
}

TEST(Harmonics, RealSphericalHarmonicMatchesIndependentReference) {
  // Pairs of theta and phi in radians. The last pair lies practically on the equator, where
  // harmonics with l + m odd nearly vanish.
  const double angles[][2] = {{0.3, 0.2}, {1.1, -2.5}, {2.0, 1.7}, {2.9, 3.0}, {1.5707963, 0.8}};
  for (int l = 0; l <= 10; ++l) {
    for (int m = 0; m <= l; ++m) {
      for (int p : {1, -1}) {
        // For l = 0 and p = -1 the direction form returns 0.28209478 while reference_y returns 0,
        // so the comparison would fail there.
        if (l == 0) continue;  // y(0,0) is special-cased below
        for (const auto& a : angles) {
          double ref = reference_y(l, m, p, a[0], a[1]);
          float got = H::Real_Spherical_Harmonic(l, m, p, dir(a[0], a[1]));
          EXPECT_NEAR(got, ref, 5e-5 * std::max(1.0, std::fabs(ref))) << l << m << p;
          // Length of the direction does not matter.
          float scaled = H::Real_Spherical_Harmonic(l, m, p, dir(a[0], a[1]) * 3.5f);
          EXPECT_NEAR(scaled, ref, 5e-5 * std::max(1.0, std::fabs(ref)));
          // The angle form takes degrees, theta first, hence the conversion from the radians used
          // by dir.
          float by_angles = H::Real_Spherical_Harmonic_Angles(l, m, p, static_cast<float>(a[0] * 180.0 / kPi),
                                                              static_cast<float>(a[1] * 180.0 / kPi));
          EXPECT_NEAR(by_angles, ref, 5e-5 * std::max(1.0, std::fabs(ref)));
        }
      }
    }
  }
}

TEST(Harmonics, RealSphericalHarmonicsAreOrthonormal) {
  std::vector<double> xg, wg;
  // With l up to 6 a product of two harmonics has degree at most 12. 24 nodes integrate
  // polynomials up to degree 47 exactly, and 48 even azimuth steps handle the frequencies up to
  // 12, so what error remains is rounding.
  gauss_legendre(24, xg, wg);
  const int nphi = 48;
  struct Y {
    int l, m, p;
  };
  std::vector<Y> ys;
  for (int l = 0; l <= 6; ++l)
    for (int m = 0; m <= l; ++m) {
      ys.push_back({l, m, 1});
      // The sine harmonic for m = 0 is identically zero and could not have unit norm, so it is
      // left out. That gives 2l + 1 functions per l and 49 in total.
      if (m > 0) ys.push_back({l, m, -1});
    }
  const int ny = static_cast<int>(ys.size());
  // Row-major matrix of the integrals of y_a * y_b over the sphere, which should come out as the
  // identity.
  std::vector<double> gram(static_cast<size_t>(ny * ny), 0.0);
  std::vector<float> vals(static_cast<size_t>(ny));
  for (size_t i = 0; i < xg.size(); ++i) {
    double theta = std::acos(xg[i]);
    for (int k = 0; k < nphi; ++k) {
      // The even spacing makes the azimuth sum exact, and the 0.37 offset keeps the samples off
      // the coordinate axes without changing the result.
      double phi = 2.0 * kPi * (k + 0.37) / nphi;
      V3<float> r = dir(theta, phi);
      for (int a = 0; a < ny; ++a) vals[a] = H::Real_Spherical_Harmonic(ys[a].l, ys[a].m, ys[a].p, r);
      // Solid angle of one sample. Over the whole grid these add up to 2 * 2 pi = 4 pi.
      double w = wg[i] * 2.0 * kPi / nphi;
      for (int a = 0; a < ny; ++a)
        for (int b = 0; b < ny; ++b) gram[a * ny + b] += w * static_cast<double>(vals[a]) * static_cast<double>(vals[b]);
    }
  }
  for (int a = 0; a < ny; ++a)
    for (int b = 0; b < ny; ++b)
      EXPECT_NEAR(gram[a * ny + b], a == b ? 1.0 : 0.0, 2e-5)
          << ys[a].l << ys[a].m << ys[a].p << " / " << ys[b].l << ys[b].m << ys[b].p;
}

TEST(Harmonics, WorkedValues) {
  struct Case {
    const char* what;
    // got is computed while the array is initialised, so the loop below merely compares. A tol of
    // 0 demands exact equality, used mainly where the routine must return a plain zero, as for m >
    // l or an unsupported l.
    float got, want, tol;
  } cases[] = {
      {"y10 scaled", H::Real_Spherical_Harmonic(1, 0, 1, V3<float>{0.f, 0.f, 2.f}), 0.48860252f, 1e-6f},
      {"zero direction", H::Real_Spherical_Harmonic(1, 0, 1, V3<float>{0.f, 0.f, 0.f}), 0.0f, 0.0f},
      {"y00 any r, p=-1", H::Real_Spherical_Harmonic(0, 0, -1, V3<float>{0.f, 0.f, 0.f}), 0.28209478f, 0.0f},
      {"y22 at x", H::Real_Spherical_Harmonic(2, 2, 1, V3<float>{1.f, 0.f, 0.f}), 0.54627422f, 1e-6f},
      {"y22 sine at x", H::Real_Spherical_Harmonic(2, 2, -1, V3<float>{1.f, 0.f, 0.f}), 0.0f, 1e-7f},
      // At the pole the azimuth is 0, so sine harmonics vanish there whatever x and y say.
      {"pole azimuth", H::Real_Spherical_Harmonic(1, 1, -1, V3<float>{0.f, 0.003f, 0.999995f}), 0.0f, 0.0f},
      {"off the pole", H::Real_Spherical_Harmonic(1, 1, -1, V3<float>{0.f, 0.03f, 0.99955f}),
       -0.48860252f * 0.03f, 2e-6f},
      {"m > l", H::Real_Spherical_Harmonic(2, 3, 1, V3<float>{0.f, 0.6f, 0.8f}), 0.0f, 0.0f},
      {"angles y00 sine", H::Real_Spherical_Harmonic_Angles(0, 0, -1, 30.f, 40.f), 0.0f, 0.0f},
      {"angles y00", H::Real_Spherical_Harmonic_Angles(0, 0, 1, 30.f, 40.f), 0.28209478f, 1e-7f},
      {"cubic l=4 pole", H::Cubic_Harmonic(4, 1, V3<float>{0.f, 0.f, 1.f}), 0.76376259f * 0.84628438f, 1e-6f},
      {"cubic l=5", H::Cubic_Harmonic(5, 1, V3<float>{0.3f, 0.4f, 0.5f}), 0.0f, 0.0f},
      {"cubic l=22", H::Cubic_Harmonic(22, 1, V3<float>{0.3f, 0.4f, 0.5f}), 0.0f, 0.0f},
      {"cubic l<0", H::Cubic_Harmonic(-4, 1, V3<float>{0.3f, 0.4f, 0.5f}), 0.0f, 0.0f},
      {"cubic angles l=12", H::Cubic_Harmonic_Angles(12, 1, 33.f, 12.f), 0.0f, 0.0f},
      {"cubic angles l=0", H::Cubic_Harmonic_Angles(0, 1, 33.f, 12.f), 0.28209479f, 1e-7f},
      {"density 00", H::Density_Harmonic(0, 0, 1, V3<float>{0.f, 1.f, 0.f}), static_cast<float>(1.0 / (4.0 * kPi)),
       1e-7f},
      {"density 00 sine", H::Density_Harmonic(0, 0, -1, V3<float>{0.f, 1.f, 0.f}), 0.0f, 0.0f},
      {"density l=11", H::Density_Harmonic(11, 0, 1, V3<float>{0.f, 0.f, 1.f}), 0.0f, 0.0f},
      {"density m>l", H::Density_Harmonic(3, 4, 1, V3<float>{0.f, 0.f, 1.f}), 0.0f, 0.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, c.tol) << c.what;
}

// Every tabulated cubic harmonic is unit-normalised and keeps its value under the three-fold
// rotation about [111] and the two-fold rotations about the axes; the four-fold rotation about z
// and the inversion keep exactly the harmonics the point-group table lists for 432 and m3.
TEST(Harmonics, CubicHarmonicsAreCubicInvariantsOfUnitNorm) {
  struct Pair {
    // in432 says that the harmonic survives a quarter turn about z, centro that it survives
    // inversion. For example (9, 2) keeps its value under the turn but changes sign under
    // inversion, while (6, 2) does the opposite.
    int l, j;
    bool in432, centro;
  } pairs[] = {{0, 1, true, true},   {3, 1, false, false}, {4, 1, true, true},   {6, 1, true, true},
               {6, 2, false, true},  {7, 1, false, false}, {8, 1, true, true},   {9, 1, false, false},
               {9, 2, true, false},  {10, 1, true, true},  {10, 2, false, true}, {12, 1, true, true},
               {12, 2, true, true},  {14, 1, true, true},  {16, 1, true, true},  {16, 2, true, true},
               {18, 1, true, true},  {18, 2, true, true},  {20, 1, true, true},  {20, 2, true, true}};
  const V3<float> probes[] = {{0.31f, -0.52f, 0.79f}, {-0.8f, 0.1f, 0.59f}, {0.2f, 0.9f, -0.38f}};
  for (const auto& pr : pairs) {
    for (const auto& r : probes) {
      float v = H::Cubic_Harmonic(pr.l, pr.j, r);
      float tol = 2e-4f * std::max(1.0f, std::fabs(v));
      // V3 components are numbered from 1. This is the cyclic shift (x, y, z) to (y, z, x), the
      // three-fold rotation about [111].
      EXPECT_NEAR(H::Cubic_Harmonic(pr.l, pr.j, V3<float>{r(2), r(3), r(1)}), v, tol) << pr.l << pr.j;
      // Testing the two-fold rotation about z is enough, since combining it with the cyclic shift
      // yields those about x and y.
      EXPECT_NEAR(H::Cubic_Harmonic(pr.l, pr.j, V3<float>{-r(1), -r(2), r(3)}), v, tol) << pr.l << pr.j;
      float rot4 = H::Cubic_Harmonic(pr.l, pr.j, V3<float>{-r(2), r(1), r(3)});
      float inv = H::Cubic_Harmonic(pr.l, pr.j, V3<float>{-r(1), -r(2), -r(3)});
      if (pr.in432) {
        EXPECT_NEAR(rot4, v, tol) << pr.l << pr.j;
      } else {
        // Two quarter turns make the two-fold rotation, which leaves the value alone. A harmonic
        // that the quarter turn merely multiplies by a factor can therefore only keep or flip its
        // sign, and those outside 432 flip.
        EXPECT_NEAR(rot4, -v, tol) << pr.l << pr.j;
      }
      EXPECT_NEAR(inv, pr.centro ? v : -v, tol) << pr.l << pr.j;
      // The angle form is compared up to l = 10 because it returns 0 at l = 12, where the
      // direction form still has a harmonic.
      if (pr.l <= 10) {
        // The probes are not exactly unit vectors, so z is divided by the length before acos;
        // atan2 keeps the right quadrant for phi.
        double th = std::acos(static_cast<double>(r(3)) / std::sqrt(static_cast<double>(r(1) * r(1) + r(2) * r(2) + r(3) * r(3))));
        double ph = std::atan2(static_cast<double>(r(2)), static_cast<double>(r(1)));
        EXPECT_NEAR(H::Cubic_Harmonic_Angles(pr.l, pr.j, static_cast<float>(th * 180 / kPi),
                                             static_cast<float>(ph * 180 / kPi)),
                    v, tol)
            << pr.l << pr.j;
      }
    }
    // Unit norm over the sphere.
    std::vector<double> xg, wg;
    // The highest l is 20, so the squared harmonic has degree 40. 30 nodes are exact up to degree
    // 59, and 64 azimuth steps exceed its highest frequency of 40.
    gauss_legendre(30, xg, wg);
    double norm = 0.0;
    const int nphi = 64;
    for (size_t i = 0; i < xg.size(); ++i)
      for (int k = 0; k < nphi; ++k) {
        float v = H::Cubic_Harmonic(pr.l, pr.j, dir(std::acos(xg[i]), 2 * kPi * (k + 0.5) / nphi));
        norm += wg[i] * 2 * kPi / nphi * static_cast<double>(v) * static_cast<double>(v);
      }
    EXPECT_NEAR(norm, 1.0, 2e-4) << pr.l << pr.j;
  }
}

// The density harmonics integrate in absolute value to 2 (1 for l = 0); checked by a direct
// numerical integration in cos(theta) at an azimuth where the azimuthal factor is 1, times the
// exact azimuthal integral of |cos m phi| or |sin m phi| (4, or 2 pi for m = 0).
TEST(Harmonics, DensityHarmonicsIntegrateToTwo) {
  // The absolute value puts kinks at the zeros of the harmonic, which spoils the accuracy of
  // Gauss-Legendre, so a fine midpoint rule with step 1e-4 is used.
  const int nx = 20000;
  for (int l = 0; l <= 10; ++l) {
    for (int m = 0; m <= l; ++m) {
      for (int p : {1, -1}) {
        // There is no sine harmonic for m = 0, and phi0 below would divide by zero.
        if (m == 0 && p == -1) continue;
        // The azimuth where the cosine or sine factor equals 1. For the sine with m = 3 it is pi /
        // 6, since sin(3 * pi / 6) = 1.
        double phi0 = (p == 1) ? 0.0 : kPi / (2.0 * m);
        double sum = 0.0;
        for (int i = 0; i < nx; ++i) {
          double x = -1.0 + (i + 0.5) * 2.0 / nx;
          sum += static_cast<double>(std::fabs(H::Density_Harmonic(l, m, p, dir(std::acos(x), phi0))));
        }
        sum *= 2.0 / nx * (m == 0 ? 2.0 * kPi : 4.0);
        // The allowance grows with l because higher orders oscillate more and have more kinks for
        // the midpoint rule to cross.
        EXPECT_NEAR(sum, l == 0 ? 1.0 : 2.0, 2e-5 * (l + 1)) << l << " " << m << " " << p;
      }
    }
  }
}

TEST(Harmonics, DensityTableAgreesWithPublishedRows) {
  struct Row {
    int l, m, p;
    // Expected ratio of the density harmonic to the orthonormal one.
    double d;
  } rows[] = {{0, 0, 1, 0.28209481},  {1, 0, 1, 0.65147001},   {1, 1, 1, 0.65146995},  {1, 1, -1, 0.65147001},
              {2, 0, 1, 0.65552908},  {2, 1, 1, 0.68646836},   {2, 1, -1, 0.68646836}, {2, 2, 1, 0.68646848},
              {2, 2, -1, 0.68646848}, {3, 0, 1, 0.65613419},   {3, 1, 1, 0.70087814},  {3, 1, -1, 0.70087820},
              {3, 2, 1, 0.69189525},  {3, 2, -1, 0.69189525},  {3, 3, 1, 0.71929145},  {3, 3, -1, 0.71929127},
              {10, 10, 1, 0.88188988}, {10, 10, -1, 0.88188988}};
  for (const auto& r : rows) {
    // A direction where y is well away from zero.
    V3<float> d = dir(1.0, r.p == 1 ? 0.1 : kPi / (2.0 * r.m));
    double y = H::Real_Spherical_Harmonic(r.l, r.m, r.p, d);
    // The two functions differ by a constant factor, so one direction is enough to obtain it. For
    // l = 0 it is (1 / (4 pi)) / 0.28209479 = 0.28209479.
    double dh = H::Density_Harmonic(r.l, r.m, r.p, d);
    // The published rows come from a numerical integration and are off by up to 1e-6 (3,1 is
    // 0.70087744 by the exact antiderivative); the rule itself is checked above.
    EXPECT_NEAR(dh / y, r.d, 1.2e-6 * r.d) << r.l << r.m << r.p;
  }
}

TEST(Harmonics, PikoutLjCubic) {
  struct Case {
    const char* group;
    // The expected (l, j) pairs in the exact order returned. The blanks after m3m in the last
    // group show that trailing padding in the name is accepted.
    std::vector<std::pair<int, int>> pairs;
  } cases[] = {
      {"23", {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}},
      {"m3", {{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}},
      {"432", {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}},
      {"-43m", {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {"m3m   ", {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}},
  };
  for (const auto& c : cases) {
    // Row 1 receives l and row 2 receives j, with columns counted from 1. The fill value -7 shows
    // which columns were written.
    vx::rt::Mat<int> lj(2, 11, -7);
    int count = -1;
    // Raised beforehand to prove that a successful call clears the flag.
    H::Err_Harm = true;
    H::pikout_lj_cubic(c.group, lj, count);
    EXPECT_FALSE(H::Err_Harm) << c.group;
    // Must stop the test on a mismatch, because count then indexes c.pairs.
    ASSERT_EQ(count, static_cast<int>(c.pairs.size())) << c.group;
    for (int i = 1; i <= count; ++i) {
      EXPECT_EQ(lj(1, i), c.pairs[i - 1].first) << c.group << i;
      EXPECT_EQ(lj(2, i), c.pairs[i - 1].second) << c.group << i;
    }
    // Columns past count must keep their old contents.
    for (int i = count + 1; i <= 11; ++i) EXPECT_EQ(lj(1, i), -7);
  }
  // A too small array is replaced rather than overrun.
  vx::rt::Mat<int> small(2, 3, 0);
  int count = 0;
  H::pikout_lj_cubic("23", small, count);
  EXPECT_EQ(count, 11);
  // Group 23 has 11 pairs, so three columns cannot hold them. The width is asserted before column
  // 11 is read.
  ASSERT_GE(small.cols(), 11);
  EXPECT_EQ(small(1, 11), 10);

  // Names must match in full and in lower case: a different spelling, an empty name, capitals and
  // an extra character are all rejected.
  for (const char* bad : {"m-3m", "", "M3M", "23x"}) {
    vx::rt::Mat<int> lj(2, 11, -7);
    int cnt = -3;
    H::pikout_lj_cubic(bad, lj, cnt);
    EXPECT_TRUE(H::Err_Harm) << bad;
    EXPECT_EQ(H::Err_Harm_Mess.trimmed(), " Wrong cubic point group passed to subroutine: pikout_lj_cubic") << bad;
    // On failure the count and the array stay as the caller left them, so Err_Harm has to be
    // checked before using either.
    EXPECT_EQ(cnt, -3);
    EXPECT_EQ(lj(1, 1), -7);
  }
}

TEST(Harmonics, SlaterRadialIntegral) {
  // Reference: closed form of j_l as e^{ix} times a polynomial in 1/x, integrated term by term,
  // int r^(N-1-k) exp(-(z - i s) r) dr = (N-1-k)! / (z - i s)^(N-k), evaluated in python3.
  struct Case {
    int n, l;
    float z, s;
    // The rows fit the integral of r^(n+2) exp(-z r) j_l(s r) over r from 0 to infinity. For n =
    // -1, l = 0, z = 2, s = 1.5 that is 1 / (4 + 2.25) = 0.16.
    double want;
  } cases[] = {
      {-1, 0, 2.00f, 1.50f, 1.600000000000e-01}, {0, 0, 2.00f, 1.50f, 1.024000000000e-01},
      {1, 0, 2.00f, 1.50f, 7.987200000000e-02},  {0, 1, 3.00f, 0.70f, 1.554517483325e-02},
      {2, 2, 4.00f, 2.50f, 4.896222944922e-03},  {4, 2, 5.20f, 3.10f, 1.270438958923e-03},
      {6, 4, 2.40f, 1.20f, 1.874714220393e+00},  {3, 4, 6.00f, 4.00f, 2.585559113692e-04},
      {8, 6, 10.00f, 5.00f, 2.467716409590e-06}, {5, 0, 1.30f, 0.40f, 1.815199716051e+02},
      {6, 6, 7.50f, 0.90f, 2.288244616011e-08},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(H::Slater_Radial_Integral(c.n, c.l, c.z, c.s), c.want, 2e-5 * std::fabs(c.want)) << c.n << " " << c.l;

  // Closed forms for l = 0 at a few (z, s), and the orders outside the domain.
  for (float z : {0.5f, 2.0f, 7.0f})
    for (float s : {0.0f, 1.0f, 3.5f}) {
      float g = s * s + z * z;
      EXPECT_NEAR(H::Slater_Radial_Integral(-1, 0, z, s), 1.0f / g, 1e-6f / g);
      EXPECT_NEAR(H::Slater_Radial_Integral(0, 0, z, s), 2.0f * z / (g * g), 1e-5f * 2.0f * z / (g * g));
      float w = (6.0f * z * z - 2.0f * s * s) / (g * g * g);
      // The two terms of w can nearly cancel: at z = 2, s = 3.5 they are 24 and 24.5. The small
      // absolute term keeps the tolerance from becoming too tight there.
      EXPECT_NEAR(H::Slater_Radial_Integral(1, 0, z, s), w, 1e-5f * std::fabs(w) + 1e-9f);
    }
  // Valid orders need l >= 0, n >= -1 and l <= n + 1. Each line breaks one of these and must give
  // exactly 0.
  EXPECT_EQ(H::Slater_Radial_Integral(0, 2, 2.0f, 1.0f), 0.0f);
  EXPECT_EQ(H::Slater_Radial_Integral(-2, 0, 2.0f, 1.0f), 0.0f);
  EXPECT_EQ(H::Slater_Radial_Integral(3, -1, 2.0f, 1.0f), 0.0f);
}

TEST(Harmonics, SlaterRadialIntegralBeyondTwelve) {
  // l! beyond 32-bit range still scales correctly: l = n + 1 = 14 against its closed form.
  const float z = 3.0f, s = 2.0f;
  double g = static_cast<double>(s * s + z * z);
  double fact = 1.0;
  for (int k = 2; k <= 14; ++k) fact *= k;
  // For l = n + 1 the integral reduces to l! (2s)^l / g^(l+1). Here g = 13 and 14! = 87178291200,
  // which does not fit in 32 bits.
  double want = fact * std::pow(2.0 * static_cast<double>(s) / g, 14) / g;
  EXPECT_NEAR(H::Slater_Radial_Integral(13, 14, z, s), want, 1e-4 * want);
}

TEST(Harmonics, SphericalBesselSeriesMatchesStandardLibrary) {
  struct Case {
    int n;
    double x;
  } cases[] = {{0, 0.7}, {1, 2.0}, {5, 0.1}, {10, 1.0}, {20, 5.0}, {30, 20.0}, {40, 50.0}, {12, -3.0}};
  for (const auto& c : cases) {
    // The arrays run from order 0 and must reach at least order 1, even for n = 0; otherwise the
    // routine replaces them.
    vx::rt::Vec<double> sj(0, c.n > 1 ? c.n : 1, 0.0), dj(0, c.n > 1 ? c.n : 1, 0.0);
    int nm = -1;
    H::Spherical_Bessel_Series(c.n, c.x, nm, sj, dj);
    // nm is the highest order actually computed. It must equal n here, and the loop below relies
    // on it for indexing.
    ASSERT_EQ(nm, c.n) << c.n << " " << c.x;
    double ax = std::fabs(c.x), sgn = c.x < 0 ? -1.0 : 1.0;
    for (int k = 0; k <= nm; ++k) {
      double par = (k % 2) ? sgn : 1.0;  // j_k(-x) = (-1)^k j_k(x)
      double ref = par * std::sph_bessel(k, ax);
      EXPECT_NEAR(sj(k), ref, 1e-12 + 1e-9 * std::fabs(ref)) << c.n << " " << c.x << " k=" << k;
      par = (c.x < 0) ? -par : par;  // the derivative has the opposite parity
      // Uses j_k' = (k / x) j_k - j_(k+1), which for k = 0 is simply -j_1. At x = -3 and k = 0,
      // par is -1 and the expected derivative is +j_1(3).
      double dref = (k == 0) ? -par * std::sph_bessel(1, ax)
                             : -par * (std::sph_bessel(k + 1, ax) - k / ax * std::sph_bessel(k, ax));
      EXPECT_NEAR(dj(k), dref, 1e-12 + 1e-8 * std::fabs(dref)) << c.n << " " << c.x << " k=" << k;
    }
  }
}

TEST(Harmonics, SphericalBesselSeriesLimits) {
  {
    // The fill of 9 ensures that the zeros checked below were really written by the routine.
    vx::rt::Vec<double> sj(0, 3, 9.0), dj(0, 3, 9.0);
    int nm = 0;
    H::Spherical_Bessel_Series(3, 0.0, nm, sj, dj);
    EXPECT_EQ(nm, 3);
    // At x = 0 only j_0 is nonzero. Since j_1(x) behaves as x / 3 near the origin, its derivative
    // there is 1/3, and the other derivatives vanish.
    const double wsj[] = {1, 0, 0, 0}, wdj[] = {0, 1.0 / 3.0, 0, 0};
    for (int k = 0; k <= 3; ++k) {
      EXPECT_EQ(sj(k), wsj[k]);
      EXPECT_EQ(dj(k), wdj[k]);
    }
  }
  {
    // High orders at a small argument underflow: only the orders that do not are computed.
    vx::rt::Vec<double> sj(0, 300, 0.0), dj(0, 300, 0.0);
    int nm = 0;
    H::Spherical_Bessel_Series(300, 0.5, nm, sj, dj);
    EXPECT_GT(nm, 1);
    EXPECT_LT(nm, 300);
    // Orders above nm were not computed, so the comparison stops at nm, or at 60 if that is lower.
    for (int k = 0; k <= std::min(nm, 60); ++k) {
      double ref = std::sph_bessel(k, 0.5);
      EXPECT_NEAR(sj(k), ref, 1e-9 * std::fabs(ref) + 1e-300) << k;
    }
  }
  {
    // Arrays too short for the orders asked are replaced, not overrun.
    vx::rt::Vec<double> sj(0, 0, 0.0), dj;
    int nm = 0;
    H::Spherical_Bessel_Series(0, 1.0, nm, sj, dj);
    EXPECT_EQ(nm, 0);
    EXPECT_NEAR(sj(0), std::sin(1.0), 1e-15);
    // Even with n = 0 both arrays end up reaching order 1.
    EXPECT_GE(sj.ubound(), 1);
    EXPECT_GE(dj.ubound(), 1);
  }
}

TEST(Harmonics, BesselStartOrders) {
  // The envelope is 0.5 log10(6.28 n) - n log10(1.36 x / n), an estimate of how many decades below
  // 1 the function lies. For n = 10 and x = 2 it is about 6.55.
  EXPECT_NEAR(H::Bessel_Envelope(10, 2.0), 0.5 * std::log10(62.8) - 10 * std::log10(0.272), 1e-12);
  // The magnitude estimate: j_n(x) at the returned order is about 10^-mp.
  for (double x : {0.5, 3.0, 25.0}) {
    int n = H::Bessel_Start_Order_Magnitude(x, 30);
    double v = std::fabs(std::sph_bessel(n, x));
    // The start order comes from an estimate, so the value may miss 1e-30 by four decades upwards
    // or six downwards.
    EXPECT_LT(v, 1e-26) << x;
    EXPECT_GT(v, 1e-36) << x;
  }
  // The precision start lies above both the requested order and the magnitude start for mp digits.
  for (double x : {0.5, 3.0, 25.0}) {
    int n = H::Bessel_Start_Order_Precision(x, 8, 15);
    EXPECT_GT(n, 8) << x;
    EXPECT_GE(n, H::Bessel_Start_Order_Magnitude(x, 15)) << x;
  }
}

TEST(Harmonics, PikoutLjCubicPrintsTheList) {
  char name[] = "/tmp/vx_pikoutXXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // mkstemp is used just to reserve a unique name; the runtime opens the file again through its
  // own unit.
  close(fd);
  const int u = vx::rt::free_unit();
  ASSERT_TRUE(vx::rt::open(u, name, {"replace", "write", "asis", "formatted"}).ok());
  vx::rt::Mat<int> lj(2, 11, 0);
  int count = 0;
  // Passing a unit as the last argument makes the routine print the list as well as return it.
  H::pikout_lj_cubic("432", lj, count, u);
  // The unit must be closed before the file is read back, or buffered records might be missing.
  vx::rt::close(u);
  std::ifstream f(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(f, l);) lines.push_back(l);
  // Deleted before the content is asserted, so a failed check does not leave the file behind.
  std::remove(name);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " => Allowed cubic harmonics for point group < O, 432 >");
  EXPECT_EQ(lines[1], " => Six coefficients");
  // The pairs come back in order from the list record.
  std::string rec = lines[2];
  // Blanking the parentheses in a copy lets stream extraction read the bare integers, while
  // lines[2] keeps its layout for the last check.
  for (char& c : rec)
    if (c == '(' || c == ')') c = ' ';
  std::istringstream in(rec);
  std::vector<int> got;
  for (int v; in >> v;) got.push_back(v);
  EXPECT_EQ(got, (std::vector<int>{0, 1, 4, 1, 6, 1, 8, 1, 9, 2, 10, 1}));
  EXPECT_NE(lines[2].find("  ("), std::string::npos);
}
