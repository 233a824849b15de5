// The elementary peak shapes against their formulas evaluated apart: areas, the two densities, the derivative arrays, edge values.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "patterns/ORVL_Peak_Shapes.hpp"

namespace {

namespace PS = ORVL_Peak_Shapes;
using Value_Form = float (*)(float, const PS::Params&);
using Der_Form = void (*)(float, const PS::Params&, float&, PS::Derivs*);

// Pairs the plain value function with the one that also fills derivatives, so the tests can run
// over shapes by the name in the reference file.
struct Shape_Forms {
  Value_Form value;
  Der_Form der;
};

// Tests look names up with at(), which throws on a name that is not listed, so a new shape in the
// reference file needs an entry here as well.
const std::map<std::string, Shape_Forms>& shapes() {
  static const std::map<std::string, Shape_Forms> m = {
      {"gauss", {PS::Shape_Gauss, PS::Shape_Gauss_Der}},
      {"lorentz", {PS::Shape_Lorentz, PS::Shape_Lorentz_Der}},
      {"pv", {PS::Shape_Pv, PS::Shape_Pv_Der}},
      {"split_pv", {PS::Shape_Split_Pv, PS::Shape_Split_Pv_Der}},
      {"tch_pv", {PS::Shape_Tch_Pv, PS::Shape_Tch_Pv_Der}},
      {"box", {PS::Shape_Box, PS::Shape_Box_Der}},
      {"exp_decay", {PS::Shape_Exp_Decay, PS::Shape_Exp_Decay_Der}},
      {"b2b_exp", {PS::Shape_B2b_Exp, PS::Shape_B2b_Exp_Der}},
      {"ikeda_carpenter", {PS::Shape_Ikeda_Carpenter, PS::Shape_Ikeda_Carpenter_Der}},
  };
  return m;
}

// What rest holds depends on the kind: for "area" the interval ends, the quadrature value and the
// full area; for "pdf" x and the density; for "der" x, the value and then the derivatives.
struct Row {
  std::string kind, shape;
  PS::Params p;
  std::vector<double> rest;
};

// Returns the rows of one kind in file order. A file that can't be opened gives an empty vector
// rather than an error, which is why the tests that compare against tabulated numbers first assert
// the count of rows.
std::vector<Row> reference(const std::string& kind) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/patterns/peak_shape_reference.txt");
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Row r;
    s >> r.kind >> r.shape;
    if (r.kind != kind) continue;
    int n = 1;
    // Rows of kind "pdf" carry no parameter count, since both densities have the width as their
    // one parameter; the other kinds state it before the parameters.
    if (kind != "pdf") s >> n;
    r.p = PS::Params(n);
    for (int i = 1; i <= n; ++i) {
      double v = 0.0;
      s >> v;
      r.p(i) = static_cast<float>(v);
    }
    // Takes whatever numbers remain on the line, so the length of rest varies from row to row and
    // is asserted where it matters.
    for (double v; s >> v;) r.rest.push_back(v);
    rows.push_back(r);
  }
  return rows;
}

PS::Params par(std::initializer_list<float> v) { return PS::Params(v); }

TEST(PeakShapes, AreasOverTheReferenceIntervalsMatchQuadrature) {
  const std::vector<Row> rows = reference("area");
  ASSERT_EQ(rows.size(), 26u);
  std::map<std::string, int> seen;
  for (const Row& r : rows) {
    const double lo = r.rest[0], hi = r.rest[1], quad = r.rest[2], full = r.rest[3];
    const Shape_Forms& f = shapes().at(r.shape);
    // Simpson's rule over the interval on the shape as computed.
    const int n = 400000;
    // Simpson's rule needs an even number of intervals, so n must stay even if it is changed.
    const double h = (hi - lo) / n;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
      // The weights run 1, 4, 2, 4, ..., 2, 4, 1; the division by 3 follows after the sum.
      const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
      // Abscissae and the sum are kept in double and only the argument is narrowed to float, so
      // that adding 400001 terms brings in no visible rounding of its own.
      sum += w * static_cast<double>(f.value(static_cast<float>(lo + i * h), r.p));
    }
    const double area = sum * h / 3.0;
    // The box edges fall on grid points, where the rule is first-order.
    const double tol = r.shape == "box" ? 1e-4 : 2e-6;
    EXPECT_NEAR(area, quad, tol) << r.shape << " p1 " << r.p(1);
    // Tests the stored column itself, not the code: each reference shape must have unit area over
    // its full range. The area above is compared with the value for the finite interval, which
    // leaves out the tails.
    EXPECT_NEAR(full, 1.0, 1e-9) << r.shape;
    ++seen[r.shape];
  }
  // All nine shapes of the table must occur, or one could lose its rows without a failure.
  EXPECT_EQ(seen.size(), 9u);
}

TEST(PeakShapes, GaussAndLorentzEqualTheNormalAndCauchyDensities) {
  const std::vector<Row> rows = reference("pdf");
  ASSERT_EQ(rows.size(), 300u);
  for (const Row& r : rows) {
    const float x = static_cast<float>(r.rest[0]);
    const double want = r.rest[1];
    const float got = r.shape == "gauss" ? PS::Shape_Gauss(x, r.p) : PS::Shape_Lorentz(x, r.p);
    // The limit is relative, so the far tails, where the density is tiny, are held to the same
    // number of digits as the top.
    EXPECT_NEAR(got, want, 1e-6 * want) << r.shape << " H " << r.p(1) << " x " << x;
  }
}

TEST(PeakShapes, DerivativeArraysMatchCentralDifferences) {
  const std::vector<Row> rows = reference("der");
  ASSERT_EQ(rows.size(), 50u);
  for (const Row& r : rows) {
    const Shape_Forms& f = shapes().at(r.shape);
    const float x = static_cast<float>(r.rest[0]);
    // There is one derivative more than there are parameters: four parameters give n = 5 and a
    // rest of 7 numbers, with x and the value in front.
    const int n = r.p.size() + 1;
    ASSERT_EQ(static_cast<int>(r.rest.size()), 2 + n) << r.shape;
    // The fill of -99 makes an element that the function leaves unwritten stand out.
    PS::Derivs d(n, -99.0f);
    float v = 0.0f;
    f.der(x, r.p, v, &d);
    EXPECT_NEAR(v, r.rest[1], 1e-6 * std::abs(r.rest[1]) + 1e-7) << r.shape << " x " << x;
    double scale = 0.0;
    // The largest derivative of the row sets the scale for the small ones. With a largest of 2, a
    // derivative whose reference is 0 may be off by 2e-5 plus 1e-7; a purely relative limit would
    // demand an exact zero there.
    for (int k = 1; k <= n; ++k) scale = std::max(scale, std::abs(r.rest[1 + k]));
    for (int k = 1; k <= n; ++k) {
      const double want = r.rest[1 + k];
      EXPECT_NEAR(d(k), want, 1e-3 * std::abs(want) + 1e-5 * scale + 1e-7)
          << r.shape << " x " << x << " derivative " << k;
    }
  }
}

TEST(PeakShapes, ValuesAtTheDefiningPoints) {
  // For unit width the Gaussian of unit area has the height 2 * sqrt(ln 2 / pi) = 0.939437, and it
  // falls to half of that at x = 0.5, half the width at half maximum.
  EXPECT_FLOAT_EQ(PS::Shape_Gauss(0.0f, par({1.0f})), 0.93943727f);
  EXPECT_FLOAT_EQ(PS::Shape_Gauss(0.5f, par({1.0f})), 0.5f * 0.93943727f);
  for (float h : {0.3f, 1.0f, 2.4f}) {
    const float peak = PS::Shape_Lorentz(0.0f, par({h}));
    EXPECT_FLOAT_EQ(PS::Shape_Lorentz(0.5f * h, par({h})), 0.5f * peak);
    EXPECT_FLOAT_EQ(PS::Shape_Lorentz(-0.5f * h, par({h})), 0.5f * peak);
    EXPECT_FLOAT_EQ(PS::Shape_Box(-0.5f * h, par({h})), 1.0f / h);
    EXPECT_FLOAT_EQ(PS::Shape_Box(0.5f * h, par({h})), 1.0f / h);
    // The box includes both of its edges; the next float outside either one already gives exactly
    // zero.
    EXPECT_EQ(PS::Shape_Box(std::nextafter(0.5f * h, 1e9f), par({h})), 0.0f);
    EXPECT_EQ(PS::Shape_Box(std::nextafter(-0.5f * h, -1e9f), par({h})), 0.0f);
  }
}

TEST(PeakShapes, OneSidedShapesVanishBelowZeroAndTheBackToBackPairJoins) {
  for (float x : {-3.0f, -0.5f, -1e-6f}) {
    // The arrays start at 7 and v at 1, so the zeros expected below must have been written by the
    // call. v is set to 1 again before the second shape because the first has left it at 0.
    PS::Derivs d1(2, 7.0f), d2(4, 7.0f);
    float v = 1.0f;
    EXPECT_EQ(PS::Shape_Exp_Decay(x, par({1.3f})), 0.0f);
    PS::Shape_Exp_Decay_Der(x, par({1.3f}), v, &d1);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(d1(1), 0.0f);
    EXPECT_EQ(d1(2), 0.0f);
    EXPECT_EQ(PS::Shape_Ikeda_Carpenter(x, par({2.0f, 0.5f, 0.3f})), 0.0f);
    v = 1.0f;
    PS::Shape_Ikeda_Carpenter_Der(x, par({2.0f, 0.5f, 0.3f}), v, &d2);
    EXPECT_EQ(v, 0.0f);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(d2(k), 0.0f);
    EXPECT_GT(PS::Shape_B2b_Exp(x, par({2.0f, 0.8f})), 0.0f);
  }
  // With the two rates 2 and 0.8 the height at the join is their product over their sum, 1.6 / 2.8
  // = 0.5714. The value just below zero must come close to it, so the two branches meet without a
  // step.
  const float n = 2.0f * 0.8f / 2.8f;
  EXPECT_FLOAT_EQ(PS::Shape_B2b_Exp(0.0f, par({2.0f, 0.8f})), n);
  EXPECT_NEAR(PS::Shape_B2b_Exp(-1e-6f, par({2.0f, 0.8f})), n, 1e-5f);
  EXPECT_GT(PS::Shape_B2b_Exp(1.5f, par({2.0f, 0.8f})), 0.0f);
}

// The split form mixes its two parts at equal height, the plain one at equal area: with equal sides they agree
// for the pure shapes, and in between only in area.
TEST(PeakShapes, SplitWithEqualSidesIsThePseudoVoigtForThePureShapes) {
  for (float x : {-2.0f, -0.4f, 0.0f, 0.3f, 1.7f})
    for (float eta : {0.0f, 1.0f})
      EXPECT_NEAR(PS::Shape_Split_Pv(x, par({0.9f, 0.9f, eta, eta})), PS::Shape_Pv(x, par({0.9f, eta})),
                  2e-6f * PS::Shape_Pv(0.0f, par({0.9f, eta})))
          << x << " " << eta;
}

// H_L = 0: H = H_G and the mixing at its floor 1e-6; H_G = 0: H = H_L and the mixing 1.36603 - 0.47719 + 0.11116.
TEST(PeakShapes, TchLimitsGiveThePureShapes) {
  // The three coefficients add up to 1, so with no Gaussian width the shape is purely Lorentzian.
  const float eta_l = 1.36603f - 0.47719f + 0.11116f;
  for (float x : {0.0f, 0.25f, -0.9f}) {
    EXPECT_FLOAT_EQ(PS::Shape_Tch_Pv(x, par({0.4f, 0.0f})), PS::Shape_Pv(x, par({0.4f, 1e-6f})));
    EXPECT_FLOAT_EQ(PS::Shape_Tch_Pv(x, par({0.0f, 0.7f})), PS::Shape_Pv(x, par({0.7f, eta_l})));
  }
}

TEST(PeakShapes, DerivativeFormsWithoutAnArrayGiveTheValue) {
  const std::vector<Row> rows = reference("der");
  for (const Row& r : rows) {
    const Shape_Forms& f = shapes().at(r.shape);
    const float x = static_cast<float>(r.rest[0]);
    float v = -1.0f;
    f.der(x, r.p, v, nullptr);
    // Exact equality is meant: both forms have to do the same float arithmetic, so a change to the
    // formula of one must be made in the other too. The null array also checks that the
    // derivatives are optional.
    EXPECT_EQ(v, f.value(x, r.p)) << r.shape << " x " << x;
  }
}

}  // namespace
