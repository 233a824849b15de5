// The direct cell of refined reciprocal-metric coefficients against the inverse metric in double, and its
// standard deviations against a finite-difference propagation of the coefficients' covariance.
#include <gtest/gtest.h>

#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "update/Vardex_Cell_From_Metric.hpp"

namespace {

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
using Vardex_Cell_From_Metric::Cell_From_Metric;

using Six = std::array<double, 6>;
using Matrix6 = std::array<Six, 6>;
using Matrix3 = std::array<std::array<double, 3>, 3>;

constexpr double Deg = 180.0 / 3.14159265358979323846;

// Guard for the module arrays and run data: each test declares it first as a named local, so the
// sizes and defaults hold until the test ends and the destructor then restores the standard
// arrays.
class Arrays {
 public:
  Arrays() {
    engine_test::allocate_small_arrays(12);
    RD::Set_Control_Defaults();
    // With the codes marked as decoded, Num holds the parameter number and Code only the
    // multiplier, which is how store() fills them.
    RD::Run.Codes_Decoded = RD::L_True;
  }
  ~Arrays() {
    engine_test::restore_standard_arrays();
  }
};

Matrix3 invert(const Matrix3& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices carry the cofactor's sign, so no alternating factor is needed: r[0][1]
      // becomes (m[2][1] m[0][2] - m[2][2] m[0][1]) / det. Taking the rows from j and the columns
      // from i gives the transpose the inverse needs.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
    }
  return r;
}

// Coefficients A..F of 1/d^2 for a direct cell (lengths, angles in degrees).
Six coefficients_of(const Six& cell) {
  const double ca = std::cos(cell[3] / Deg), cb = std::cos(cell[4] / Deg), cg = std::cos(cell[5] / Deg);
  const double a = cell[0], b = cell[1], c = cell[2];
  const Matrix3 g{{{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}}};
  const Matrix3 r = invert(g);
  // The cross terms are doubled because kl, hl and hk each occur twice in the symmetric quadratic
  // form; cell_of() halves them again.
  return {r[0][0], r[1][1], r[2][2], 2.0 * r[1][2], 2.0 * r[0][2], 2.0 * r[0][1]};
}

// Direct cell of coefficients A..F: the inverse of the reciprocal metric.
Six cell_of(const Six& x) {
  const Matrix3 gr{{{x[0], x[5] / 2, x[4] / 2}, {x[5] / 2, x[1], x[3] / 2}, {x[4] / 2, x[3] / 2, x[2]}}};
  const Matrix3 g = invert(gr);
  const double a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
  return {a, b, c, std::acos(g[1][2] / (b * c)) * Deg, std::acos(g[0][2] / (a * c)) * Deg,
          std::acos(g[0][1] / (a * b)) * Deg};
}

// Standard deviations of the direct cell by central differences, for a covariance of the coefficients.
Six propagated_sigmas(const Six& x, const Matrix6& V) {
  Matrix6 J{};  // J[i][j] = d cell_i / d x_j
  for (int j = 0; j < 6; ++j) {
    // The step is a millionth of the coefficient; the floor of 1e-3 gives a zero coefficient a
    // step of 1e-9 instead of a division by zero.
    const double h = std::max(std::fabs(x[j]), 1e-3) * 1e-6;
    Six xp = x, xm = x;
    xp[j] += h;
    xm[j] -= h;
    const Six cp = cell_of(xp), cm = cell_of(xm);
    for (int i = 0; i < 6; ++i) J[i][j] = (cp[i] - cm[i]) / (2 * h);
  }
  Six s{};
  for (int i = 0; i < 6; ++i) {
    double v = 0.0;
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k) v += J[i][j] * V[j][k] * J[i][k];
    // Rounding can leave a variance that should be zero slightly negative, and the square root
    // would then be NaN.
    s[i] = std::sqrt(std::max(v, 0.0));
  }
  return s;
}

// Number 0 means the slot is not refined; slots that share a number move together, each scaled by
// its multiplier.
struct Refinement {
  std::array<int, 6> num;     // parameter numbers of slots 6-11
  std::array<float, 6> mult;  // multipliers
};

// Puts the coefficients (rounded to single precision) into slots 6-11 of phase 1, pattern 1, with the codes;
// returns the coefficients as stored.
Six store(const Six& coefficients, const Refinement& r) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  Six stored{};
  for (int j = 0; j < 6; ++j) {
    pp.Val(6 + j) = static_cast<float>(coefficients[j]);
    pp.Num(6 + j) = r.num[j];
    pp.Code(6 + j) = r.mult[j];
    // Reading the value back lets the expected cell start from the same single-precision
    // coefficients the routine sees.
    stored[j] = static_cast<double>(pp.Val(6 + j));
  }
  return stored;
}

// A covariance of the parameters with a spread of rel times each coefficient and some correlation.
void fill_covariance(const Six& x, const Refinement& r, double rel) {
  D::RJAC.fill(0.0f);
  std::array<double, 13> s{};
  // Slots that share a number write the same entry, and the last one wins. In the hexagonal case
  // A, B and F share number 1 and have the same size, so the order does not matter; numbers
  // without a slot keep a zero spread.
  for (int j = 0; j < 6; ++j)
    if (r.num[j] > 0) s[static_cast<size_t>(r.num[j])] = rel * std::max(std::fabs(x[j]), 1e-3);
  for (int p = 1; p <= 12; ++p)
    for (int q = 1; q <= 12; ++q) {
      // Correlation falls with the distance between numbers: neighbours get 0.3 / 2 = 0.15,
      // numbers two apart 0.1.
      const double rho = p == q ? 1.0 : 0.3 / (1.0 + std::abs(p - q));
      D::RJAC(p, q) = static_cast<float>(rho * s[static_cast<size_t>(p)] * s[static_cast<size_t>(q)]);
    }
}

// The covariance of the coefficients the cell routine should form: m_j m_k RJAC(n_j, n_k).
Matrix6 coefficient_covariance(const Refinement& r) {
  // Entries of unrefined slots stay zero. In the triclinic case D has multiplier -1 and E has 2,
  // so their covariance is -2 RJAC(4, 5).
  Matrix6 V{};
  for (int j = 0; j < 6; ++j)
    for (int k = 0; k < 6; ++k)
      if (r.num[j] > 0 && r.num[k] > 0)
        V[j][k] = static_cast<double>(r.mult[j]) * static_cast<double>(r.mult[k]) *
                  static_cast<double>(D::RJAC(r.num[j], r.num[k]));
  return V;
}

struct Case {
  const char* what;
  Six cell;
  Refinement refined;
};

const Refinement None{{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};

// Tests below pick Cases[0] as the orthorhombic and Cases[3] as the triclinic cell by index, so
// new rows belong at the end.
const Case Cases[] = {
    {"orthorhombic", {8.48, 5.40, 6.96, 90, 90, 90}, {{1, 2, 3, 0, 0, 0}, {1, 1, 1, 0, 0, 0}}},
    {"hexagonal", {4.913, 4.913, 5.405, 90, 90, 120}, {{1, 1, 2, 0, 0, 1}, {1, 1, 1, 0, 0, 1}}},
    {"monoclinic b unique", {5.12, 6.34, 7.05, 90, 104.7, 90}, {{1, 2, 3, 0, 4, 0}, {1, 1, 1, 0, 1, 0}}},
    {"triclinic", {5.1, 6.2, 7.3, 80.5, 95.2, 110.4}, {{1, 2, 3, 4, 5, 6}, {1, 0.5f, 1, -1, 2, 1}}},
    {"triclinic, nothing refined", {5.1, 6.2, 7.3, 80.5, 95.2, 110.4}, None},
};

TEST(Cell_From_Metric, DirectCellAgainstTheInverseMetric) {
  Arrays arrays;
  for (const Case& c : Cases) {
    const Six x = store(coefficients_of(c.cell), c.refined);
    const Six expected = cell_of(x);
    vx::rt::FMat<float, 6, 6> V{};
    vx::rt::FVec<float, 6> cell{};
    Cell_From_Metric(1, 1, V, cell);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(static_cast<double>(cell(i + 1)), expected[i], 2e-6 * expected[i]) << c.what << " length " << i + 1;
    for (int i = 3; i < 6; ++i)
      EXPECT_NEAR(static_cast<double>(cell(i + 1)), expected[i], 2e-4) << c.what << " angle " << i - 2;
  }
}

TEST(Cell_From_Metric, RightAnglesOfAnOrthorhombicMetricAreExact) {
  Arrays arrays;
  // The cross terms are literal zeros here: coefficients_of() would leave tiny residues from the
  // cosine of a rounded 90 degrees, and the test asks for exactly 90.
  store({1.0 / (8.48 * 8.48), 1.0 / (5.4 * 5.4), 1.0 / (6.96 * 6.96), 0, 0, 0}, Cases[0].refined);
  fill_covariance(Six{0.0139, 0.0343, 0.0206, 0, 0, 0}, Cases[0].refined, 1e-4);
  vx::rt::FMat<float, 6, 6> V{};
  vx::rt::FVec<float, 6> cell{};
  Cell_From_Metric(1, 1, V, cell);
  for (int i = 4; i <= 6; ++i) {
    EXPECT_EQ(cell(i), 90.0f) << i;
    EXPECT_EQ(V(i, i), 0.0f) << i;
  }
  EXPECT_NEAR(cell(1), 8.48f, 1e-5f);
  EXPECT_NEAR(cell(2), 5.40f, 1e-5f);
  EXPECT_NEAR(cell(3), 6.96f, 1e-5f);
}

TEST(Cell_From_Metric, SigmasAgainstAFiniteDifferencePropagation) {
  Arrays arrays;
  for (const Case& c : Cases) {
    const Six x = store(coefficients_of(c.cell), c.refined);
    fill_covariance(x, c.refined, 2e-4);
    const Matrix6 Vc = coefficient_covariance(c.refined);
    Six expected = propagated_sigmas(x, Vc);
    // A right angle whose cross term is not refined has no spread.
    for (int i = 3; i < 6; ++i)
      if (std::fabs(c.cell[i] - 90.0) < 1e-9) expected[i] = 0.0;
    vx::rt::FMat<float, 6, 6> V{};
    vx::rt::FVec<float, 6> cell{};
    Cell_From_Metric(1, 1, V, cell);
    for (int i = 0; i < 6; ++i) {
      // The diagonal of V holds standard deviations, not variances. The 1e-7 term covers sigmas of
      // zero, such as that of the hexagonal gamma: A, B and F scale together, which changes no
      // angle.
      EXPECT_NEAR(static_cast<double>(V(i + 1, i + 1)), expected[i], 2e-3 * expected[i] + 1e-7)
          << c.what << " sigma " << i + 1;
    }
    // Off the diagonal V keeps the covariances of the coefficients, not of the cell constants, so
    // they must equal m_j m_k RJAC rounded to float.
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k)
        if (j != k) {
          EXPECT_EQ(static_cast<double>(V(j + 1, k + 1)), static_cast<double>(static_cast<float>(Vc[j][k])))
              << c.what << " covariance " << j + 1 << "," << k + 1;
        }
  }
}

TEST(Cell_From_Metric, NothingRefinedGivesZeroCovariancesAndSigmas) {
  Arrays arrays;
  const Six x = store(coefficients_of(Cases[3].cell), None);
  // RJAC is filled for six numbers although no slot uses them, and V starts at 7, so zeros appear
  // only if the routine writes them.
  fill_covariance(x, Refinement{{1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}}, 1e-3);
  vx::rt::FMat<float, 6, 6> V{};
  V.fill(7.0f);
  vx::rt::FVec<float, 6> cell{};
  Cell_From_Metric(1, 1, V, cell);
  for (int j = 1; j <= 6; ++j)
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(V(j, k), 0.0f) << j << "," << k;
  EXPECT_NEAR(cell(4), 80.5f, 2e-4f);
}

TEST(Cell_From_Metric, EqualLengthsShareTheSigmaOfB) {
  Arrays arrays;
  // A tetragonal metric whose A and B carry parameters of their own with different spreads.
  const Refinement r{{1, 2, 3, 0, 0, 0}, {1, 1, 1, 0, 0, 0}};
  store({1.0 / 16.0, 1.0 / 16.0, 1.0 / 36.0, 0, 0, 0}, r);
  D::RJAC.fill(0.0f);
  // sigma(A) is 1e-5 and sigma(B) 2e-5, so a on its own would get 3.2e-4 and b 6.4e-4; the test
  // expects b's value for both.
  D::RJAC(1, 1) = 1e-10f;
  D::RJAC(2, 2) = 4e-10f;
  D::RJAC(3, 3) = 1e-10f;
  vx::rt::FMat<float, 6, 6> V{};
  vx::rt::FVec<float, 6> cell{};
  Cell_From_Metric(1, 1, V, cell);
  EXPECT_EQ(cell(1), cell(2));
  EXPECT_EQ(V(1, 1), V(2, 2));
  // sigma(b) = sqrt(var(B)) b^3 / 2 for b = 1/sqrt(B).
  EXPECT_NEAR(V(2, 2), 2e-5f * 64.0f / 2.0f, 1e-7f);
}

}  // namespace
