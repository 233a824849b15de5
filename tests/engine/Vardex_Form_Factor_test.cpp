// Form factors of scattering objects: the radial functions across their series; the oriented shapes against
// numerical integration over the body (axis-aligned and oblique) and every derivative row against a central
// difference; the harmonic density and the shells, spheres and dispersion terms against closed forms; the
// frames kept for a cycle and their listing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Form_Factor.hpp"
#include "structure_factors/Vardex_Form_Factor_internal.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace FF = Vardex_Form_Factor;
using vx::rt::FVec;
using vx::rt::V3;
using engine_test::dbl;

constexpr double Pi = 3.14159265358979323846;

// ------------------------------------------------------------------------------------------------ radial

TEST(Form_Factor_Radial, SeriesAndClosedFormsMeetAndLimitsHold) {
  // Closed forms in long double, where they lose nothing at these arguments.
  const auto sinc = [](long double x) { return std::sin(x) / x; };
  const auto sphere = [](long double x) { return 3.0L * (std::sin(x) - x * std::cos(x)) / (x * x * x); };
  const auto profile2 = [](long double x) {
    return 60.0L * (2.0L * x + x * std::cos(x) - 3.0L * std::sin(x)) / (x * x * x * x * x);
  };
  for (const double x : {0.4, 0.999999, 1.000001, 1.5, 1.999999, 2.000001, 3.0, 7.3}) {
    EXPECT_NEAR(FF::detail::sinc(x).V, static_cast<double>(sinc(x)), 1e-12) << x;
    EXPECT_NEAR(FF::detail::sphere(x).V, static_cast<double>(sphere(x)), 1e-10) << x;
    EXPECT_NEAR(FF::detail::profile2(x).V, static_cast<double>(profile2(x)), x < 1.0 ? 1e-6 : 1e-9) << x;
    EXPECT_NEAR(FF::detail::disc(x).V, 2.0 * std::cyl_bessel_j(1.0, x) / x, 1e-12) << x;
    // Slopes against a central difference of the values, and the slope over x.
    for (const auto& f : {FF::detail::sinc, FF::detail::sphere, FF::detail::profile2, FF::detail::disc}) {
      const double h = 1e-5;
      const double slope = (f(x + h).V - f(x - h).V) / (2 * h);
      EXPECT_NEAR(f(x).D, slope, 1e-8) << x;
      EXPECT_NEAR(f(x).Over * x, f(x).D, 1e-12) << x;
    }
  }
  // The limits at 0 and the cancellation-free small arguments.
  EXPECT_DOUBLE_EQ(FF::detail::sphere(0.0).V, 1.0);
  EXPECT_DOUBLE_EQ(FF::detail::profile2(0.0).V, 1.0);
  EXPECT_DOUBLE_EQ(FF::detail::disc(0.0).V, 1.0);
  EXPECT_NEAR(FF::detail::sphere(0.03).V, 1.0 - 0.0009 / 10 + 0.03 * 0.03 * 0.03 * 0.03 / 280, 1e-12);
  EXPECT_NEAR(FF::detail::profile2(0.03).V, 1.0 - 0.0009 / 21 + 0.03 * 0.03 * 0.03 * 0.03 / 1008, 1e-12);
  EXPECT_NEAR(FF::detail::sphere(0.0).Over, -0.2, 1e-15);
}

// ------------------------------------------------------------------------------------------------ shapes

struct Shape_Case {
  std::string key;
  double phi, theta, chi, p[6], eps, rho[3], q[3], value;
};

std::vector<Shape_Case> shape_reference() {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/engine/structure_factors/form_factor_shapes_reference.txt");
  std::vector<Shape_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Shape_Case c;
    s >> c.key >> c.phi >> c.theta >> c.chi;
    for (double& v : c.p) s >> v;
    s >> c.eps;
    for (double& v : c.rho) s >> v;
    for (double& v : c.q) s >> v;
    s >> c.value;
    cases.push_back(c);
  }
  return cases;
}

// R = Rz(phi) Ry(theta) Rz(chi), the test's own.
void rotation(double phi, double theta, double chi, double R[3][3]) {
  const double a[3][3] = {{std::cos(phi), -std::sin(phi), 0}, {std::sin(phi), std::cos(phi), 0}, {0, 0, 1}};
  const double b[3][3] = {{std::cos(theta), 0, std::sin(theta)}, {0, 1, 0}, {-std::sin(theta), 0, std::cos(theta)}};
  const double c[3][3] = {{std::cos(chi), -std::sin(chi), 0}, {std::sin(chi), std::cos(chi), 0}, {0, 0, 1}};
  double ab[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ab[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i][j] = ab[i][0] * c[0][j] + ab[i][1] * c[1][j] + ab[i][2] * c[2][j];
}

// fr of the case with its twelve parameters (phi, theta, chi, P19-P24, rho1-rho3) as given in x; ELLI reads its
// axial ratio from P22. g receives the derivative rows.
float shape_value(const Shape_Case& c, const double x[12], FVec<float, 12>* g = nullptr) {
  double R[3][3];
  rotation(x[0], x[1], x[2], R);
  double qp[3];
  for (int j = 0; j < 3; ++j) qp[j] = R[0][j] * c.q[0] + R[1][j] * c.q[1] + R[2][j] * c.q[2];
  const double Q = std::sqrt(c.q[0] * c.q[0] + c.q[1] * c.q[1] + c.q[2] * c.q[2]);
  const double theta_q = std::acos(std::clamp(qp[2] / Q, -1.0, 1.0));
  const double phi_q = std::atan2(qp[1], qp[0]);
  const auto f = [](double v) { return static_cast<float>(v); };
  FVec<float, 12> work{};
  float fr = 1.0f;
  const V3<float> q{f(c.q[0]), f(c.q[1]), f(c.q[2])};
  FF::Shape_Form_Factor(c.key, f(x[0]), f(x[1]), f(x[2]), f(Q), f(x[3]), f(x[4]), f(x[5]), f(x[6]), f(x[7]), f(x[8]),
                        f(x[6]), f(x[9]), f(x[10]), f(x[11]), f(theta_q), f(phi_q), g ? 1 : 0, q, fr, g ? *g : work);
  return fr;
}

void parameters(const Shape_Case& c, double x[12]) {
  x[0] = c.phi;
  x[1] = c.theta;
  x[2] = c.chi;
  for (int i = 0; i < 6; ++i) x[3 + i] = c.p[i];
  if (c.key == "ELLI") x[6] = c.eps;
  for (int i = 0; i < 3; ++i) x[9 + i] = c.rho[i];
}

TEST(Form_Factor_Shapes, EveryOrientationMatchesTheIntegralOverTheBody) {
  const std::vector<Shape_Case> cases = shape_reference();
  ASSERT_EQ(cases.size(), 336u);
  std::map<std::string, double> scale;
  for (const Shape_Case& c : cases) scale[c.key] = std::max(scale[c.key], std::fabs(c.value));
  for (const Shape_Case& c : cases) {
    double x[12];
    parameters(c, x);
    const double fr = shape_value(c, x);
    EXPECT_NEAR(fr, c.value, 1e-4 * std::fabs(c.value) + 2e-6 * scale[c.key])
        << c.key << " orientation " << c.phi << " " << c.theta << " " << c.chi << " q " << c.q[0] << " " << c.q[1]
        << " " << c.q[2];
  }
}

TEST(Form_Factor_Shapes, EveryDerivativeRowIsTheSlopeOfTheValue) {
  const std::vector<Shape_Case> cases = shape_reference();
  int checked = 0;
  for (size_t n = 0; n < cases.size(); n += 5) {
    const Shape_Case& c = cases[n];
    double x[12];
    parameters(c, x);
    FVec<float, 12> g{};
    const float fr = shape_value(c, x, &g);
    for (int r = 0; r < 12; ++r) {
      // Rows a shape does not read stay 0.
      const bool used = c.key == "ELLI" ? (r != 7 && r != 8) : c.key == "CYLI" ? (r < 6 || r == 9 || r == 10) : r != 11;
      if (!used) {
        EXPECT_EQ(g(r + 1), 0.0f) << c.key << " row " << r + 1;
        continue;
      }
      const double h = 1e-3 * std::max(1.0, std::fabs(x[r]));
      double xp[12], xm[12];
      std::copy(x, x + 12, xp);
      std::copy(x, x + 12, xm);
      xp[r] += h;
      xm[r] -= h;
      const double up = shape_value(c, xp), down = shape_value(c, xm), value = fr;
      const double slope = (up - down) / (2 * h);
      EXPECT_NEAR(g(r + 1), slope, 1e-3 * std::fabs(slope) + 2e-4 * (std::fabs(value) + 1.0))
          << c.key << " row " << r + 1 << " line " << n;
      ++checked;
    }
  }
  EXPECT_GT(checked, 500);
}

TEST(Form_Factor_Shapes, PartValuesAndLimits) {
  // A layered spheroid with eps = 1 and one shell is the sphere: 4 pi / 3 at Q -> 0.
  FVec<float, 12> g{};
  float fr = 1.0f;
  const V3<float> z{0.0f, 0.0f, 1.0f};
  FF::Shape_Form_Factor("ELLI", 0, 0, 0, 1e-6f, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0.3f, 0.2f, 0, z, fr, g);
  EXPECT_NEAR(fr, 4.18879f, 1e-5f);
  // A box seen along a face or an axis takes its finite limit; at Q = 0 its volume 8 X Y Z.
  float B = 0, dX, dY, dZ, dt, dp;
  FF::Box_Form_Factor(B, 0.0f, 1.0f, 1.5f, 2.0f, 0.0f, 0.0f, dX, dY, dZ, dt, dp, true);
  EXPECT_FLOAT_EQ(B, 24.0f);
  EXPECT_FLOAT_EQ(dX, 24.0f);
  FF::Box_Form_Factor(B, 2.0f, 1.0f, 1.5f, 2.0f, static_cast<float>(Pi / 2), 0.0f, dX, dY, dZ, dt, dp, true);
  EXPECT_NEAR(B, 24.0f * std::sin(2.0f) / 2.0f, 1e-5f);  // along x: only the x edge's sinc is left
  // A cylinder across its axis (Q H cos theta_q = 0) keeps the disc factor.
  FF::Shape_Form_Factor("CYLI", 0, 0, 0, 1.5f, 0, 2, 1, 0, 0, 0, 0, 0, 1, 0, static_cast<float>(Pi / 2), 0, 0, z, fr, g);
  EXPECT_NEAR(fr, static_cast<float>(Pi * 4.0 * 2.0 * std::cyl_bessel_j(1.0, 3.0) / 3.0), 1e-5f);
  // Another keyword leaves fr as it is.
  fr = 1.0f;
  FF::Shape_Form_Factor("TORE", 0, 0, 0, 1.5f, 1, 2, 1, 0, 0, 0, 0, 1, 1, 0, 0.4f, 0, 1, z, fr, g);
  EXPECT_EQ(fr, 1.0f);
  EXPECT_EQ(g(4), 0.0f);
}

TEST(Form_Factor_Shapes, BoxDerivativesInItsOwnAnglesAndEdges) {
  struct Point {
    float Q, X, Y, Z, t, p;
  };
  for (const Point& pt : {Point{1.3f, 1.0f, 0.7f, 2.0f, 0.8f, 0.4f}, Point{2.0f, 1.0f, 0.7f, 2.0f, 0.0f, 0.0f},
                          Point{0.9f, 1.2f, 0.5f, 1.0f, 1.5707964f, 0.0f}}) {
    float B, d[5];
    FF::Box_Form_Factor(B, pt.Q, pt.X, pt.Y, pt.Z, pt.t, pt.p, d[0], d[1], d[2], d[3], d[4], true);
    const auto value = [&](int k, float h) {
      float v[5] = {pt.X, pt.Y, pt.Z, pt.t, pt.p}, b, u[5];
      v[k] += h;
      FF::Box_Form_Factor(b, pt.Q, v[0], v[1], v[2], v[3], v[4], u[0], u[1], u[2], u[3], u[4], false);
      EXPECT_EQ(u[3], 0.0f);
      return static_cast<double>(b);
    };
    for (int k = 0; k < 5; ++k) {
      const float h = 1e-3f;
      const double slope = (value(k, h) - value(k, -h)) / (2.0 * dbl(h));
      EXPECT_NEAR(d[k], slope, 1e-3 * std::fabs(slope) + 1e-4 * std::fabs(dbl(B))) << k;
    }
  }
}

// ------------------------------------------------------------------------------------------------ run data

// One phase with a cubic cell of edge 1 (Cartesian = reciprocal indices), one X-ray species of constant factor
// c = fx and f'' = fpp in slot 1, and nat atoms; atom `object` carries the keyword.
class Form_Factor_Run : public ::testing::Test {
 protected:
  void SetUp() override {
    RD::Set_Control_Defaults();
    FF::Reset_Form_Factor_Variables();
    RD::Phase(1).Nat = 1;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) RD::Phase_Setup_Values(1).Orth_Cr_T(i, j) = i == j ? 1.0f : 0.0f;
    species(10.0f, 0.0f);
  }
  void species(float fx, float fpp) {
    RD::Scattering_Entry& e = RD::Pattern(1).Scat(1);
    for (int i = 1; i <= 11; ++i) e.Table(i) = 0.0f;
    e.Table(9) = fx;
    e.Value1 = 0.0f;
    e.Value2 = fpp;
  }
  RD::Control_Atom_Record& atom(int a, const char* typ) {
    RD::Control_Atom_Record& at = RD::Atoms(a);
    at.Atom = "Obj1";
    at.Typ = typ;
    return at;
  }
  void refine(RD::Control_Atom_Record& at, std::initializer_list<int> slots) {
    RD::Run.N_Refined = 10;
    int n = 1;
    for (const int s : slots) at.Num(s) = n++;
  }
  static constexpr int P19 = RD::atom::Form_First;
};

TEST_F(Form_Factor_Run, HarmonicDensitySingleTermAndOddTerms) {
  RD::Control_Atom_Record& at = atom(1, "SASH");
  at.Spc = 1;
  at.Val(P19) = 2.0f;      // R
  at.Val(P19 + 1) = 1.0f;  // A
  at.Val(P19 + 2) = 1.0f;  // C1
  RD::SASH(1).Type = "ylmp";
  RD::SASH(1).N_Terms = 1;
  RD::SASH(1).Terms(1, 1) = 0;
  RD::SASH(1).Terms(2, 1) = 0;
  RD::SASH(1).Terms(3, 1) = 1;
  float fr = 0, fi = 0;
  FF::Object_Form_Factor(1, 1, -1, 1, 0.01f, V3<float>{1, 0, 0}, fr, fi);
  EXPECT_NEAR(fr, 2.33872f, 1e-5f);
  EXPECT_EQ(fi, 0.0f);
  // The cubic harmonic of l = 0 is the same constant.
  RD::SASH(1).Type = "klj";
  RD::SASH(1).Terms(2, 1) = 1;
  FF::Object_Form_Factor(1, 1, -1, 1, 0.01f, V3<float>{0.3f, -1, 2}, fr, fi);
  EXPECT_NEAR(fr, 2.33872f, 1e-5f);
  // l = 1 along the frame's z axis: i C Y10 j1(x), so with f'' the two parts swap roles.
  species(10.0f, 0.5f);
  RD::SASH(1).Type = "ylmp";
  RD::SASH(1).Terms(1, 1) = 1;
  RD::SASH(1).Terms(2, 1) = 0;
  FF::Object_Form_Factor(1, 1, -1, 1, 0.01f, V3<float>{0, 0, 2}, fr, fi);
  const double x = 4 * Pi * 0.1 * 2.0, j1 = (std::sin(x) / x - std::cos(x)) / x;
  const double y10 = std::sqrt(3.0 / (4 * Pi)), F = 2 * std::sqrt(Pi) * 10.0, G = 2 * std::sqrt(Pi) * 0.5;
  EXPECT_NEAR(fr, -G * y10 * j1, 1e-5);
  EXPECT_NEAR(fi, F * y10 * j1, 1e-5);
}

// Harmonic densities (real spherical harmonics up to l = 6 and cubic ones, in the unit frame and a turned one)
// against numerical integration of their shells over the sphere
// (tools/engine_fixtures/form_factor_harmonic_reference.py): within 1e-4 of the largest value of the model.
TEST_F(Form_Factor_Run, HarmonicDensityAgainstNumericalIntegration) {
  species(1.0f, 0.0f);
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/engine/structure_factors/form_factor_harmonic_reference.txt");
  ASSERT_TRUE(in.good());
  struct Row {
    std::string line;
    float fr, fi;
    double re, im;
  };
  std::map<std::string, std::vector<Row>> models;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string type;
    int n = 0;
    s >> type >> n;
    ASSERT_TRUE(n >= 1 && n <= 12) << line;
    RD::Control_Atom_Record& at = atom(1, "SASH");
    at.Spc = 1;
    RD::SASH(1).Type = type;
    RD::SASH(1).N_Terms = n;
    std::string key = type;
    for (int t = 1; t <= n; ++t) {
      const int parts = type == "ylmp" ? 3 : 2;
      for (int i = 1; i <= parts; ++i) {
        s >> RD::SASH(1).Terms(i, t);
        key += " " + std::to_string(RD::SASH(1).Terms(i, t));
      }
    }
    for (int t = 0; t < n; ++t) s >> at.Val(P19 + 2 + t);
    s >> at.Val(P19) >> at.Val(P19 + 1);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) s >> RD::SASH(1).Matrix(i, j);
    V3<float> h{};
    float s2 = 0.0f;
    Row r{line, 0, 0, 0, 0};
    s >> h(1) >> h(2) >> h(3) >> s2 >> r.re >> r.im;
    ASSERT_FALSE(s.fail()) << line;
    FF::Object_Form_Factor(1, 1, -1, 1, s2, h, r.fr, r.fi);
    models[key].push_back(r);
  }
  ASSERT_EQ(models.size(), 4u);
  for (const auto& [key, rows] : models) {
    double largest = 0.0;
    for (const Row& r : rows) largest = std::max(largest, std::hypot(r.re, r.im));
    for (const Row& r : rows) {
      EXPECT_NEAR(r.fr, r.re, 1e-4 * largest) << r.line;
      EXPECT_NEAR(r.fi, r.im, 1e-4 * largest) << r.line;
    }
  }
}

TEST_F(Form_Factor_Run, HarmonicDensityRowsAreTheSlopes) {
  species(6.0f, 0.3f);
  RD::Control_Atom_Record& at = atom(1, "SASH");
  at.Spc = 2;
  const float v[6] = {1.7f, 0.0f, 0.8f, 0.5f, -0.4f, 0.9f};  // R, A = 0 (its row still holds), C1..C4
  for (int i = 0; i < 6; ++i) at.Val(P19 + i) = v[i];
  RD::SASH(2).Type = "ylmp";
  RD::SASH(2).N_Terms = 4;
  const int terms[4][3] = {{0, 0, 1}, {1, 1, 1}, {2, 1, 0}, {3, 2, 1}};
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 3; ++i) RD::SASH(2).Terms(i + 1, t + 1) = terms[t][i];
  // A frame turning the crystal axes.
  const float m[9] = {0.8f, 0.6f, 0, -0.6f, 0.8f, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) RD::SASH(2).Matrix(i % 3 + 1, i / 3 + 1) = m[i];
  refine(at, {P19, P19 + 1, P19 + 2, P19 + 3, P19 + 4, P19 + 5});
  const V3<float> h{1.0f, 2.0f, -1.0f};
  FVec<float, 64> dfr{}, dfi{};
  float fr, fi;
  FF::Object_Form_Factor(1, 1, -1, 1, 0.04f, h, fr, fi, &dfr, &dfi);
  for (int r = 0; r < 6; ++r) {
    const float keep = at.Val(P19 + r), step = 1e-3f;
    float frp, fip, frm, fim;
    at.Val(P19 + r) = keep + step;
    FF::Object_Form_Factor(1, 1, -1, 1, 0.04f, h, frp, fip);
    at.Val(P19 + r) = keep - step;
    FF::Object_Form_Factor(1, 1, -1, 1, 0.04f, h, frm, fim);
    at.Val(P19 + r) = keep;
    const double sr = (dbl(frp) - dbl(frm)) / (2.0 * dbl(step)), si = (dbl(fip) - dbl(fim)) / (2.0 * dbl(step));
    EXPECT_NEAR(dfr(P19 + r), sr, 1e-3 * std::fabs(sr) + 2e-4) << "row " << P19 + r;
    EXPECT_NEAR(dfi(P19 + r), si, 1e-3 * std::fabs(si) + 2e-4) << "row " << P19 + r;
  }
  // Rows of fixed parameters stay empty.
  at.Num(P19 + 3) = 0;
  FF::Object_Form_Factor(1, 1, -1, 1, 0.04f, h, fr, fi, &dfr, &dfi);
  EXPECT_EQ(dfr(P19 + 3), 0.0f);
}

TEST_F(Form_Factor_Run, ShellsSpheresAndDispersionTerms) {
  species(6.0f, 0.01f);
  float fr, fi;
  const V3<float> h{1, 1, 0};
  struct Case {
    const char* typ;
    float p19, p20, p21, s2, fr, fi;
  };
  const double x1 = 4 * Pi * std::sqrt(0.02) * 3.55;
  const double q003 = 0.03 / 1.2;  // Q R = 0.03 with R = 1.2
  const Case cases[] = {
      // A shell of radius 0 is A atoms at a point; the dispersion term comes from the same shell.
      {"SPHS", 0.0f, 60.0f, 0, 0.02f, 360.0f, 0.6f},
      {"SPHS", 3.55f, 60.0f, 0, 0.02f, static_cast<float>(360 * std::sin(x1) / x1),
       static_cast<float>(0.6 * std::sin(x1) / x1)},
      // The bare Gaussian sum without f', then with refinable terms.
      {"ANOM", 0.0f, 0.0f, 0, 0.02f, 6.0f, 0.0f},
      {"ANOM", 0.3f, 0.5f, 0, 0.02f, 6.3f, 0.5f},
      {"SPHE", 1.2f, 2.0f, 2, static_cast<float>(q003 * q003 / (16 * Pi * Pi)), 2.0f * 0.99996f, 0.0f},
      {"SPHE", 1.2f, 2.0f, 1, static_cast<float>(q003 * q003 / (16 * Pi * Pi)), 2.0f * 0.99991f, 0.0f},
      {"SPHE", 1.2f, 2.0f, 3, 0.3f, 1.0f, 0.0f},
      {"DIPO", 1.2f, 2.0f, 3, 0.3f, 1.0f, 0.0f},
      {"MULT", 1.2f, 2.0f, 3, 0.3f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    RD::Control_Atom_Record& at = atom(1, c.typ);
    at.Val(P19) = c.p19;
    at.Val(P19 + 1) = c.p20;
    at.Val(P19 + 2) = static_cast<float>(c.p21);
    FF::Form_Factor_Option(1, 1, -1, 1, c.s2, h, fr, fi);
    EXPECT_NEAR(fr, c.fr, 2e-5f * std::max(1.0f, std::fabs(c.fr))) << c.typ << " " << c.p19;
    EXPECT_NEAR(fi, c.fi, 1e-6f) << c.typ << " " << c.p19;
  }
}

TEST_F(Form_Factor_Run, ShellAndSphereRowsAreTheSlopes) {
  species(6.0f, 0.2f);
  const V3<float> h{1, 0, 0};
  for (const char* typ : {"SPHS", "SPHE", "SPHE2", "ANOM"}) {
    const bool second = std::string(typ) == "SPHE2";
    RD::Control_Atom_Record& at = atom(1, second ? "SPHE" : typ);
    at.Val(P19) = 2.3f;
    at.Val(P19 + 1) = 3.0f;
    at.Val(P19 + 2) = second ? 2.0f : 1.0f;
    refine(at, {P19, P19 + 1});
    FVec<float, 64> dfr{}, dfi{};
    float fr, fi;
    FF::Form_Factor_Option(1, 1, -1, 1, 0.05f, h, fr, fi, &dfr, &dfi);
    for (int r = 0; r < 2; ++r) {
      const float keep = at.Val(P19 + r), step = 1e-3f;
      float frp, fip, frm, fim;
      at.Val(P19 + r) = keep + step;
      FF::Form_Factor_Option(1, 1, -1, 1, 0.05f, h, frp, fip);
      at.Val(P19 + r) = keep - step;
      FF::Form_Factor_Option(1, 1, -1, 1, 0.05f, h, frm, fim);
      at.Val(P19 + r) = keep;
      const double sr = (dbl(frp) - dbl(frm)) / (2.0 * dbl(step)), si = (dbl(fip) - dbl(fim)) / (2.0 * dbl(step));
      EXPECT_NEAR(dfr(P19 + r), sr, 1e-3 * std::fabs(sr) + 2e-4) << typ << " row " << P19 + r;
      EXPECT_NEAR(dfi(P19 + r), si, 1e-3 * std::fabs(si) + 2e-4) << typ << " row " << P19 + r;
    }
  }
}

TEST_F(Form_Factor_Run, OrientedObjectsKeepTheirCopyForACycleAndListIt) {
  engine_test::Scratch_Folder folder("form_factor_frames");
  ASSERT_TRUE(vx::rt::open(7, "listing.txt", {.status = "replace", .action = "write"}).ok());
  // The object is atom 150 of the run: its frame is its own entry, whatever its number.
  RD::Control_Atom_Record& at = atom(150, "ELLI");
  at.Val(RD::atom::X) = 0.25f;
  at.Val(P19) = 1.0f;
  at.Val(P19 + 3) = 1.0f;   // eps
  at.Val(P19 + 10) = 1.0f;  // rho1
  float fr, fi;
  FF::Start_Cycle(1);
  FF::Form_Factor_Option(1, 1, -1, 150, 1e-12f, V3<float>{0, 0, 1}, fr, fi);
  EXPECT_NEAR(fr, 4.18879f, 1e-5f);
  // Within the cycle the copy stays, whatever the parameters do; the next cycle takes them afresh.
  at.Val(P19) = 2.0f;
  FF::Form_Factor_Option(1, 1, -1, 150, 1e-12f, V3<float>{0, 0, 1}, fr, fi);
  EXPECT_NEAR(fr, 4.18879f, 1e-5f);
  FF::Start_Cycle(2);
  FF::Form_Factor_Option(1, 1, -1, 150, 1e-12f, V3<float>{0, 0, 1}, fr, fi);
  EXPECT_NEAR(fr, 8.0f * 4.18879f, 1e-4f);
  EXPECT_EQ(FF::Object_Frame_Index(150), 1);
  vx::rt::close(7);
  const std::vector<std::string> lines = vxtest::ReadLines("listing.txt");
  const std::vector<std::string> block1 = {"",
                                           " ==> Obj1       0.25000 0.00000 0.00000",
                                           "       R1= 1.000   R2= 0.000   R3= 0.000   Exc.=  1.000",
                                           "       Th.= 0.000   Phi= 0.000   Chi= 0.000",
                                           "       D.sh1.=   1.000   D.sh2=   0.000   D.sh3=   0.000"};
  ASSERT_EQ(lines.size(), 6u + 2 * block1.size());
  EXPECT_EQ(lines[1], std::string(33, ' ') + "Form factor option");
  EXPECT_EQ(lines[4], std::string(15, ' ') + std::string(52, '='));
  for (size_t i = 0; i < block1.size(); ++i) EXPECT_EQ(lines[6 + i], block1[i]) << i;
  EXPECT_EQ(lines[6 + block1.size() + 2], "       R1= 2.000   R2= 0.000   R3= 0.000   Exc.=  1.000");
}

TEST_F(Form_Factor_Run, MoreObjectsThanFramesStopTheRun) {
  engine_test::Scratch_Folder folder("form_factor_many");
  ASSERT_TRUE(vx::rt::open(7, "listing.txt", {.status = "replace", .action = "write"}).ok());
  for (int a = 1; a <= FF::N_Object_Frames; ++a) FF::Init_Object_Frame(a, "TORE");
  const auto [line, status] = engine_test::stop_of([] { FF::Init_Object_Frame(FF::N_Object_Frames + 1, "TORE"); });
  vx::rt::close(7);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(line, " =>  Too many form factors");
}

}  // namespace
