#include "dimensions_test_access.hpp"
#include "profile/Vardex_Peak_Shapes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine_test_support.hpp"
#include "profile/Vardex_Axial_Divergence.hpp"
#include "profile/Vardex_Cell_Slopes.hpp"
#include "profile/Vardex_Tof_Profiles.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "test_access.hpp"
#include "support/rounding_support.hpp"

namespace PK = Vardex_Peak_Shapes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;

namespace {

using engine_test::dbl;
float flt(double v) { return static_cast<float>(v); }

constexpr double Pi = 3.14159265358979323846;

// Reference pseudo-Voigt of unit FWHM and unit area, written from its definition.
double pv_ref(double eta, double x) {
  const double ln2 = std::log(2.0);
  const double gauss = 2.0 * std::sqrt(ln2 / Pi) * std::exp(-4.0 * ln2 * x);
  const double lorentz = 2.0 / Pi / (1.0 + 4.0 * x);
  return (1.0 - eta) * gauss + eta * lorentz;
}
double pv_slope_ref(double eta, double x) {  // minus d/dx
  const double ln2 = std::log(2.0);
  return (1.0 - eta) * 2.0 * std::sqrt(ln2 / Pi) * 4.0 * ln2 * std::exp(-4.0 * ln2 * x) +
         eta * 8.0 / Pi / ((1.0 + 4.0 * x) * (1.0 + 4.0 * x));
}

// Profile npr at offset delta for FWHM h (and the phase's shape value already set); Dlog through dlog.
float profile_at(int npr, float delta, float h, float* dlog = nullptr) {
  Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current.Phase_Index = 1;
  Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current.Fwhm = h;
  Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current.Delta = delta;
  const float x = (delta / h) * (delta / h);
  const float v = PK::Profile_Value(1, npr, x, 30.0f);
  if (dlog) *dlog = PK::Profile_Current.Dlog;
  return v;
}

using engine_test::stop_of;

struct Shape_Case {
  const char* name;
  int npr;
  float eta;
};
const std::vector<Shape_Case> shape_cases{
    {"Gaussian", 0, 0.0f},
    {"Lorentzian", 1, 0.0f},
    {"modified Lorentzian 1", 2, 0.0f},
    {"modified Lorentzian 2", 3, 0.0f},
    {"pseudo-Voigt 0", 5, 0.0f},
    {"pseudo-Voigt 0.35", 5, 0.35f},
    {"pseudo-Voigt 1", 5, 1.0f},
};

}  // namespace

// Unit area (integrated over Delta = (H/2) tan u, so the Lorentzian tails are included exactly), half height
// at Delta = H/2, and Dlog = -d ln(value)/dx against a central difference, for several widths.
TEST(Profile_Value, UnitAreaFwhmAndLogSlope) {
  for (const Shape_Case& sc : shape_cases) {
    Vardex_Test_Access::tables<PK::Peak_Shapes_Store>().Shape_Ph(1, 1) = sc.eta;
    for (float h : {0.05f, 0.3f, 2.0f}) {
      const int m = 40000;
      double area = 0.0;
      for (int i = 0; i <= m; ++i) {
        const double u = -Pi / 2.0 + Pi * i / m;
        double w = (i == 0 || i == m) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        if (i == 0 || i == m) continue;  // the integrand vanishes or is finite there; the ends carry no weight
        const double c = std::cos(u);
        const double delta = 0.5 * dbl(h) * std::tan(u);
        const double jac = 0.5 * dbl(h) / (c * c);
        area += w * dbl(profile_at(sc.npr, flt(delta), h)) * jac;
      }
      area *= Pi / m / 3.0;
      EXPECT_NEAR(area, 1.0, 2.0e-5) << sc.name << " H " << h;
      const float top = profile_at(sc.npr, 0.0f, h);
      EXPECT_NEAR(dbl(profile_at(sc.npr, 0.5f * h, h) / top), 0.5, 2.0e-6) << sc.name << " H " << h;
      EXPECT_NEAR(dbl(profile_at(sc.npr, -0.5f * h, h) / top), 0.5, 2.0e-6) << sc.name << " H " << h;
    }
    for (float x : {0.0f, 0.1f, 0.6f, 2.0f, 5.0f}) {
      Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current.Fwhm = 0.4f;
      const float dx = 1.0e-2f * (1.0f + x);
      const float vp = PK::Profile_Value(1, sc.npr, x + dx, 30.0f);
      const float vm = PK::Profile_Value(1, sc.npr, std::max(x - dx, 0.0f), 30.0f);
      const float v = PK::Profile_Value(1, sc.npr, x, 30.0f);
      const double fd = -(std::log(dbl(vp)) - std::log(dbl(vm))) / dbl(x + dx - std::max(x - dx, 0.0f));
      if (x == 0.0f) continue;  // one-sided there
      EXPECT_NEAR(dbl(PK::Profile_Current.Dlog), fd, 1.0e-3 * std::fabs(fd)) << sc.name << " x " << x;
      EXPECT_GT(v, 0.0f);
    }
  }
}

// The pseudo-Voigt mixes the Gaussian and Lorentzian profiles of the same FWHM by eta.
TEST(Profile_Value, PseudoVoigtMixesByEta) {
  for (float eta : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
    for (float r : {0.0f, 0.3f, 1.0f, 3.5f}) {
      const float h = 0.25f;
      Vardex_Test_Access::tables<PK::Peak_Shapes_Store>().Shape_Ph(1, 1) = eta;
      const float pv = profile_at(5, r * h, h);
      const float g = profile_at(0, r * h, h);
      const float l = profile_at(1, r * h, h);
      EXPECT_NEAR(dbl(pv), dbl((1.0f - eta) * g + eta * l), 2.0e-6 * dbl(pv)) << eta << " " << r;
      EXPECT_NEAR(dbl(pv), pv_ref(dbl(eta), dbl(r * r)) / dbl(h), 2.0e-6 * dbl(pv)) << eta << " " << r;
    }
  }
  Vardex_Test_Access::tables<PK::Peak_Shapes_Store>().Shape_Ph(1, 1) = 0.0f;
}

// The building blocks against the definition and their derivatives against central differences.
TEST(Pseudo_Voigt_Blocks, ValuesAndDerivatives) {
  for (float eta : {0.0f, 0.3f, 0.75f, 1.0f}) {
    for (float x : {0.0f, 0.05f, 0.4f, 1.3f, 4.0f}) {
      EXPECT_NEAR(dbl(PK::Pseudo_Voigt_Value(eta, x)), pv_ref(dbl(eta), dbl(x)), 1.0e-6);
      EXPECT_NEAR(dbl(PK::Pseudo_Voigt_Slope(eta, x)), pv_slope_ref(dbl(eta), dbl(x)), 2.0e-6);
      const double de = pv_ref(1.0, dbl(x)) - pv_ref(0.0, dbl(x));
      EXPECT_NEAR(dbl(PK::Pseudo_Voigt_Deta(x)), de, 1.0e-6);
      const double peak = (1.0 - dbl(eta)) * std::exp(-4.0 * std::log(2.0) * dbl(x)) + dbl(eta) / (1.0 + 4.0 * dbl(x));
      EXPECT_NEAR(dbl(PK::Pseudo_Voigt_Peak(eta, x)), peak, 1.0e-6);
      EXPECT_NEAR(dbl(PK::Pseudo_Voigt_Peak_Deta(x)),
                  dbl(PK::Pseudo_Voigt_Peak(1.0f, x) - PK::Pseudo_Voigt_Peak(0.0f, x)), 1.0e-6);
      if (x > 0.0f) {
        const float dx = 1.0e-2f * x;
        const double fd =
            -dbl(PK::Pseudo_Voigt_Value(eta, x + dx) - PK::Pseudo_Voigt_Value(eta, x - dx)) / dbl(2.0f * dx);
        EXPECT_NEAR(dbl(PK::Pseudo_Voigt_Slope(eta, x)), fd, 1.0e-3 * std::fabs(fd) + 1.0e-6) << eta << " " << x;
      }
    }
  }
  EXPECT_FLOAT_EQ(PK::Pseudo_Voigt_Peak(0.4f, 0.0f), 1.0f);
  EXPECT_NEAR(dbl(PK::Pseudo_Voigt_Peak(0.4f, 0.25f)), 0.5, 1.0e-6);
}

// Numbers outside the family stop as illegal.
TEST(Profile_Value, IllegalNumbers) {
  engine_test::Scratch_Folder folder("peak_shapes");
  Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current.Fwhm = 0.3f;
  for (int npr : {14, -1, 99}) {
    const auto [line, status] = stop_of([npr] { PK::Profile_Value(1, npr, 0.2f, 30.0f); });
    EXPECT_EQ(line, " =>  Illegal profile function request") << npr;
    EXPECT_EQ(status, 1) << npr;
  }
}

// The time-of-flight profiles are the kernels at the reflection's own alpha, beta, FWHM, eta, kappa and d (profile 13
// with the bank's 2 sin theta, global 9 of the pattern), at the distance Delta, whatever x says.
TEST(Profile_Value, TimeOfFlightProfilesAreTheirKernels) {
  namespace TP = Vardex_Tof_Profiles;
  const float bank = RD::Pattern(1).Glb(9);
  RD::Pattern(1).Glb(9) = 1.2f;
  PK::Profile_Current_Type& pc = Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current;
  pc.Delta = 6.0f;
  pc.Tof_Alpha = 0.4f;
  pc.Tof_Beta = 0.05f;
  pc.Tof_Fwhm = 9.0f;
  pc.Tof_Eta = 0.3f;
  pc.Tof_Kappa = 25.0f;
  pc.Tof_D = 1.8f;
  for (int flag : {0, -1}) {
    Vardex_Test_Access::values<TP::Tof_Profiles_Store>().Tof_Lorentz_Flag = flag;
    float gauss = 0.0f, moderator = 0.0f;
    TP::Tof_B2b_Gauss(6.0f, 0.4f, 0.05f, 9.0f, 0.3f, gauss);
    TP::Tof_B2b_Voigt(6.0f, 1.8f, 0.4f, 0.05f, 9.0f, 0.3f, 25.0f, 1.2f, moderator);
    EXPECT_EQ(PK::Profile_Value(1, 9, 123.0f, 30.0f), gauss) << flag;
    EXPECT_EQ(PK::Profile_Value(1, 10, 0.0f, 30.0f), gauss) << flag;
    EXPECT_EQ(PK::Profile_Value(1, 13, 0.0f, 30.0f), moderator) << flag;
    EXPECT_GT(moderator, 0.0f);
  }
  TP::Reset_Tof_Profiles_Variables();
  Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current = PK::Profile_Current_Type{};
  RD::Pattern(1).Glb(9) = bank;
}

// A zero width gives a finite value (the tiny width of the negative case), never a division by zero.
TEST(Profile_Value, ZeroWidthStaysFinite) {
  for (int npr : {0, 1, 2, 3, 5}) {
    Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current.Fwhm = 0.0f;
    const float v = PK::Profile_Value(1, npr, 1.0e6f, 30.0f);
    EXPECT_TRUE(std::isfinite(v)) << npr;
    EXPECT_TRUE(std::isfinite(PK::Profile_Current.Dlog)) << npr;
  }
}

// ------------------------------------------------------------------------------------------------ TCH
namespace {
// The published Thompson-Cox-Hastings formulas, in double.
void tch_ref(double hg, double hl, double& h, double& eta) {
  h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                   4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
               0.2);
  const double q = h > 0.0 ? hl / h : 0.0;
  eta = std::max(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, 1.0e-6);
}
}  // namespace

TEST(Tch_Fwhm_Eta, PublishedFormulasAndLimits) {
  struct Case {
    float hg, hl;
  };
  const std::vector<Case> cases{{0.1f, 0.0f}, {0.0f, 0.1f},  {0.1f, 0.05f},  {0.05f, 0.2f},
                                {0.3f, 0.3f}, {1.2f, 0.01f}, {0.002f, 0.7f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    float h = -1.0f, eta = -1.0f;
    PK::Tch_Fwhm_Eta(c.hg, c.hl, h, eta);
    double hr = 0, er = 0;
    tch_ref(dbl(c.hg), dbl(c.hl), hr, er);
    EXPECT_NEAR(dbl(h), hr, 2.0e-6 * hr + 1.0e-12) << c.hg << " " << c.hl;
    EXPECT_NEAR(dbl(eta), er, 2.0e-6) << c.hg << " " << c.hl;
    EXPECT_TRUE(std::isfinite(h) && std::isfinite(eta));
    // The TCH width follows the Voigt width (Olivero-Longbothum approximation) to about half a percent.
    const double fv = 0.5346 * dbl(c.hl) + std::sqrt(0.2166 * dbl(c.hl) * dbl(c.hl) + dbl(c.hg) * dbl(c.hg));
    if (fv > 0.0) {
      EXPECT_NEAR(dbl(h), fv, 6.0e-3 * fv) << c.hg << " " << c.hl;
    }
  }
  float h = 0, eta = 0;
  PK::Tch_Fwhm_Eta(0.1f, 0.0f, h, eta);
  EXPECT_FLOAT_EQ(h, 0.1f);
  EXPECT_FLOAT_EQ(eta, 1.0e-6f);
  PK::Tch_Fwhm_Eta(0.0f, 0.1f, h, eta);
  EXPECT_FLOAT_EQ(h, 0.1f);
  EXPECT_FLOAT_EQ(eta, 1.36603f - 0.47719f + 0.11116f);
}

TEST(Tch_Derivatives, MatchCentralDifferences) {
  struct Case {
    float hg, hl;
  };
  const std::vector<Case> cases{{0.1f, 0.05f}, {0.05f, 0.2f}, {0.3f, 0.3f}, {1.2f, 0.1f}, {0.02f, 0.7f}};
  for (const Case& c : cases) {
    float h = 0, eta = 0;
    PK::Tch_Fwhm_Eta(c.hg, c.hl, h, eta);
    float dh_dg = 0, dh_dl = 0, de_dg = 0, de_dl = 0;
    const float de_dq = PK::Tch_Derivatives(c.hg, c.hl, h, dh_dg, dh_dl, de_dg, de_dl);
    auto ref = [](double g, double l, int which) {
      double hh = 0, ee = 0;
      tch_ref(g, l, hh, ee);
      return which == 0 ? hh : ee;
    };
    const double g = dbl(c.hg), l = dbl(c.hl), sg = 1.0e-5 * g, sl = 1.0e-5 * l;
    const double fd_h_g = (ref(g + sg, l, 0) - ref(g - sg, l, 0)) / (2 * sg);
    const double fd_h_l = (ref(g, l + sl, 0) - ref(g, l - sl, 0)) / (2 * sl);
    const double fd_e_g = (ref(g + sg, l, 1) - ref(g - sg, l, 1)) / (2 * sg);
    const double fd_e_l = (ref(g, l + sl, 1) - ref(g, l - sl, 1)) / (2 * sl);
    EXPECT_NEAR(dbl(dh_dg), fd_h_g, 1.0e-3 * std::fabs(fd_h_g)) << c.hg << " " << c.hl;
    EXPECT_NEAR(dbl(dh_dl), fd_h_l, 1.0e-3 * std::fabs(fd_h_l)) << c.hg << " " << c.hl;
    EXPECT_NEAR(dbl(de_dg), fd_e_g, 1.0e-3 * std::fabs(fd_e_g)) << c.hg << " " << c.hl;
    EXPECT_NEAR(dbl(de_dl), fd_e_l, 1.0e-3 * std::fabs(fd_e_l)) << c.hg << " " << c.hl;
    const double q = dbl(c.hl / h), dq = 1.0e-5;
    auto poly = [](double qq) { return 1.36603 * qq - 0.47719 * qq * qq + 0.11116 * qq * qq * qq; };
    const double fd_q = (poly(q + dq) - poly(q - dq)) / (2 * dq);
    EXPECT_NEAR(dbl(de_dq), fd_q, 1.0e-3 * std::fabs(fd_q));
  }
}

TEST(Asymmetry_Terms, ClosedForms) {
  for (float z : {-2.0f, -0.7f, 0.0f, 0.3f, 1.0f, 1.9f}) {
    float fa = 0, fb = 0;
    const float e = PK::Asymmetry_Terms(z, fa, fb);
    const double zr = dbl(z), er = std::exp(-zr * zr);
    EXPECT_NEAR(dbl(e), er, 1.0e-7);
    EXPECT_NEAR(dbl(fa), 2.0 * zr * er, 1.0e-6);
    EXPECT_NEAR(dbl(fb), 2.0 * zr * er * (4.0 * zr * zr - 3.0), 1.0e-6);
  }
}

// ------------------------------------------------------------------------------------------------ chain factors
namespace {

// One reflection of a cubic phase (h00 satellite h + kx) with every kind of profile-7 parameter refined. The
// widths use a fixed angle (the chain factors are checked, not the angle dependence of the widths), the
// position follows Bragg's law of the current cell.
enum Par {
  pU = 1,
  pV,
  pW,
  pGauSiz,
  pX,
  pY,
  pLorStr,
  pStrain,
  pSize,
  pCellA,
  pZero,
  pSyCos,
  pSL,
  pDL,
  pAsy1,
  pAsy2,
  pAsy3,
  pAsy4,
  pDHG2,
  pDHL,
  pShift,
  pDelU,
  pDelY,
  pScale,
  pShift1,
  pKx,
  pU2,
  pLambda,
  pPhZero,
  pShiftModel,
  pAtom,
  NP = pAtom
};
constexpr int Icod = 101;
constexpr int Slot = 2;

struct Model {
  std::array<double, NP + 1> p{};
  bool asym = true;
  double x_point = 0.0;
  // constants of the reflection
  double hidx = 2.0, th0 = 22.6 * Pi / 180.0, N = 150.0, I3 = 1.7, s1 = 0.8, z1 = 0.5, sd1 = 0.6;
  double t0() const { return std::tan(th0); }
  double c0() const { return std::cos(th0); }
  double t20() const { return std::tan(2.0 * th0); }
  double hs() const { return hidx + p[pKx]; }
  double Q() const { return p[pCellA] * hs() * hs(); }
  double theta() const { return std::asin(p[pLambda] * std::sqrt(Q()) / 2.0); }
  double G() const {
    const double th = theta();
    return p[pLambda] * p[pLambda] / 4.0 * 114.59155 / (std::sin(th) * std::cos(th));
  }
  double S() const { return p[pStrain] * s1; }
  double hg() const {
    const double t = t0(), c = c0(), xi = p[pLorStr];
    return std::sqrt(p[pU] * t * t + p[pV] * t + p[pW] + p[pGauSiz] / (c * c) + (1 - xi) * (1 - xi) * S() * t * t +
                     p[pDHG2] + p[pDelU] * t * t + p[pU2] * t * t);
  }
  double hl() const {
    const double t = t0(), c = c0();
    return p[pX] * t + (p[pY] + p[pSize] * z1 + p[pDelY]) / c + p[pLorStr] * std::sqrt(S()) * t + p[pDHL];
  }
  double pos() const {
    return 2.0 * theta() * 180.0 / Pi + p[pZero] + p[pSyCos] * c0() + p[pShift1] * sd1 + p[pShift] + p[pPhZero] +
           p[pShiftModel] * sd1;
  }
  double sl() const { return p[pSL]; }
  double dl() const { return p[pDL]; }
  double m() const { return asym ? 1.0 + 0.4 * sl() + 3.0 * dl() * dl() : 1.0; }
  void widths(double& h, double& eta) const { tch_ref(hg(), hl(), h, eta); }
  double omega() const {
    double h = 0, eta = 0;
    widths(h, eta);
    const double d = x_point - pos();
    return pv_ref(eta, d * d / (h * h)) / h * m();
  }
  double asym_factor() const {
    if (!asym) return 1.0;
    double h = 0, eta = 0;
    widths(h, eta);
    const double z = (x_point - pos()) / h, e = std::exp(-z * z), fa = 2 * z * e, fb = fa * (4 * z * z - 3);
    const double a = (p[pAsy1] * fa + p[pAsy2] * fb) / t0() + (p[pAsy3] * fa + p[pAsy4] * fb) / t20();
    return std::max(1.0 - a, 1.0e-4);
  }
  // The atom parameter scales |F|^2 (the intensity kind).
  double y() const { return p[pScale] * (1.0 + 0.3 * p[pAtom]) * I3 * N * omega() * asym_factor(); }
};

Model base_model() {
  Model md;
  auto& p = md.p;
  p[pU] = 0.02;
  p[pV] = -0.015;
  p[pW] = 0.012;
  p[pGauSiz] = 0.004;
  p[pX] = 0.03;
  p[pY] = 0.02;
  p[pLorStr] = 0.3;
  p[pStrain] = 0.05;
  p[pSize] = 0.01;
  p[pCellA] = 1.0 / (4.2 * 4.2);
  p[pZero] = 0.05;
  p[pSyCos] = 0.02;
  p[pSL] = 0.02;
  p[pDL] = 0.015;
  p[pAsy1] = 0.05;
  p[pAsy2] = 0.02;
  p[pAsy3] = 0.03;
  p[pAsy4] = 0.01;
  p[pDHG2] = 0.001;
  p[pDHL] = 0.002;
  p[pShift] = 0.01;
  p[pDelU] = 0.003;
  p[pDelY] = 0.004;
  p[pScale] = 2.5;
  p[pShift1] = 0.02;
  p[pKx] = 0.1;
  p[pU2] = 0.004;
  p[pLambda] = 1.54;
  p[pPhZero] = -0.01;
  p[pShiftModel] = 0.02;
  p[pAtom] = 0.2;
  return md;
}

void allocate_small() {
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPOINT = 100;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxREFLX = 50;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxPARAM = 40;
  Vardex_Test_Access::values<D::Dimensions_Store>().MaxOVERL = 10;
  Vardex_Test_Access::values<D::Dimensions_Store>().N_PATT = 1;
  D::Deallocate_Arrays();
  D::Allocate_Arrays();
}

// How distribute() makes its calls: `calls` pairs of the same reflection, the k-th (from 0) with its profile value
// and contribution times 1 + k/8 and 1 + k/16, either each on its own or queued (row then the slot's own) and the
// queue emptied after the last; sl_slope, when not 0, the profile's slope in S_L.
struct Calls {
  int calls = 1;
  bool queue = false;
  float sl_slope = 0.0f;
};

// Fills the run data, the reflection store and the current-reflection record from the model, calls the
// distribution with the caller's values and returns DERIV; with a row, through the slot's non-zero entries in
// contiguous form (the point routine's way), the row kept from call to call as the slot keeps it.
std::vector<float> distribute(const Model& md, int size_flag = 0, PK::Stored_Row_Type* row = nullptr,
                              const std::vector<int>& zeroed = {}, const Calls& how = {}) {
  RD::Run.N_Refined = NP;
  RD::Phase(1).Nvk = 1;
  RD::Phase(1).ModS = 1;
  auto& pp = RD::Phase_Pattern(1, 1);
  pp.Num = {};
  pp.Val = {};
  const std::vector<std::pair<int, int>> slots{
      {3, pU},           {4, pV},       {5, pW},          {34, pGauSiz},      {15, pX},
      {16, pY},          {33, pLorStr}, {18, pStrain},    {51, pSize},        {6, pCellA},
      {41, pSL},         {42, pDL},     {14, pAsy1},      {35, pAsy2},        {36, pAsy3},
      {37, pAsy4},       {Icod, pDHG2}, {Icod + 1, pDHL}, {Icod + 2, pShift}, {Icod + 3, pDelU},
      {Icod + 4, pDelY}, {1, pScale},   {38, pShift1},    {43, pU2},          {95, pPhZero},
      {64, pShiftModel}};
  for (const auto& [slot, par] : slots) {
    pp.Num(slot) = par;
    pp.Val(slot) = flt(md.p[static_cast<size_t>(par)]);
  }
  RD::Pattern(1).Glb_Num = {};
  RD::Pattern(1).Glb_Num(1) = pZero;
  RD::Pattern(1).Glb_Num(2) = pSyCos;
  RD::Pattern(1).Glb_Num(9) = pLambda;
  RD::Restraints(1).Kvec(1).Num = {pKx, 0, 0};

  double h = 0, eta = 0;
  md.widths(h, eta);
  const double t = md.t0(), c = md.c0(), N = md.N, G = md.G(), hs = md.hs();
  D::HALFG(1, 1) = flt(md.hg());
  D::HALFL(1, 1) = flt(md.hl());
  D::TANN(Slot) = flt(t);
  D::TANN2(Slot) = flt(md.t20());
  D::HSS(Slot) = flt(std::sqrt(md.S()));
  std::array<double, NP + 1> e{};
  e[pU] = N * t * t;
  e[pV] = N * t;
  e[pW] = N;
  e[pGauSiz] = N / (c * c);
  e[pX] = N;
  e[pY] = N / c;
  e[pLorStr] = N * t * std::sqrt(md.S());
  e[pStrain] = 0.5 * N * t * md.s1;
  e[pSize] = N * md.z1 / c;
  e[pCellA] = N * G * hs * hs;
  e[pZero] = N;
  e[pSyCos] = N * c;
  e[pSL] = N;
  e[pDL] = N;
  e[pAsy1] = -N / t;
  e[pAsy2] = -N / t;
  e[pAsy3] = -N / md.t20();
  e[pAsy4] = -N / md.t20();
  if (!md.asym) e[pSL] = e[pDL] = e[pAsy1] = e[pAsy2] = e[pAsy3] = e[pAsy4] = 0.0;
  e[pDHG2] = N;
  e[pDHL] = N;
  e[pShift] = N;
  e[pDelU] = N * t * t;
  e[pDelY] = N / c;
  const double fn = 1.0 + 0.3 * md.p[pAtom];
  e[pScale] = N / md.p[pScale];
  e[pShift1] = N * md.sd1;
  e[pKx] = N * G * 2.0 * md.p[pCellA] * hs;
  e[pU2] = N * t * t;
  e[pLambda] = N * 114.59155 * std::tan(md.theta()) / md.p[pLambda];
  e[pPhZero] = N;
  e[pShiftModel] = N * md.sd1;
  for (double& v : e) v *= fn;  // N = |F|^2 CORR of the current structure
  e[pAtom] = N * 0.3;
  // The cell and propagation-vector entries hold dq/d(value); the slot's q terms carry the rest. In the model
  // only the position follows q.
  e[pCellA] = hs * hs;
  e[pKx] = 2.0 * md.p[pCellA] * hs;
  auto& q_terms = Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Q_Terms;
  if (static_cast<int>(q_terms.size()) <= Slot) q_terms.resize(Slot + 1);
  q_terms[Slot] = PK::Q_Terms_Type{};
  q_terms[Slot].Tth = flt(0.5 * G);
  q_terms[Slot].Pos = flt(0.5 * G);
  D::FF(1, 1) = flt(N * fn);
  D::CORR(1, 1) = 1.0f;
  for (int i = 1; i <= D::MaxPARAM; ++i) D::DERSTO(Slot, i) = i <= NP ? flt(e[static_cast<size_t>(i)]) : 0.0f;
  for (int i : zeroed) D::DERSTO(Slot, i) = 0.0f;
  for (int i = 1; i <= D::MaxPARAM; ++i) D::DERIV(i) = 0.0f;

  // The profile and its derivatives as the axial-divergence routine leaves them (with its own S/L and D/L law).
  const double pos = md.pos(), d = md.x_point - pos, x = d * d / (h * h), m = md.m();
  const double k = pv_ref(eta, x) / h;
  auto& pc = Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current;
  pc.Phase_Index = 1;
  pc.Asym_Active = md.asym ? -1 : 0;
  pc.Fwhm = flt(h);
  pc.Delta = flt(d);
  pc.Position = flt(pos);
  pc.X_Point = flt(md.x_point);
  pc.dP_dPos = flt(pv_slope_ref(eta, x) * 2.0 * d / (h * h * h) * m);
  pc.dP_dFwhm = flt((2.0 * x * pv_slope_ref(eta, x) - pv_ref(eta, x)) / (h * h) * m);
  pc.dP_dEta = flt((pv_ref(1.0, x) - pv_ref(0.0, x)) / h * m);
  pc.dP_dSl = md.asym ? flt(k * 0.4) : 0.0f;
  pc.dP_dDl = md.asym ? flt(k * 6.0 * md.dl()) : 0.0f;

  // The caller's asymmetry factor and contribution factor.
  float fa = 0.0f, fb = 0.0f, a_factor = 1.0f;
  if (md.asym) {
    PK::Asymmetry_Terms(flt(d / h), fa, fb);
    const float a = (flt(md.p[pAsy1]) * fa + flt(md.p[pAsy2]) * fb) / flt(t) +
                    (flt(md.p[pAsy3]) * fa + flt(md.p[pAsy4]) * fb) / flt(md.t20());
    a_factor = 1.0f - a;
    if (a_factor <= 0.0f) a_factor = 1.0e-4f;
  }
  const float omega = flt(md.omega());
  const float cfac = omega * flt(md.I3) * a_factor * flt(md.p[pScale]);  // scale, intensity factor, profile
  if (how.sl_slope != 0.0f) pc.dP_dSl = how.sl_slope;
  if (row != nullptr && !row->Valid) {
    row->Valid = true;
    for (int i = 1; i <= NP; ++i) {
      if (D::DERSTO(Slot, i) == 0.0f) continue;
      row->Num.push_back(i);
      row->Value.push_back(D::DERSTO(Slot, i));
    }
    row->Count = static_cast<int>(row->Num.size());
  }
  for (int call = 0; call < how.calls; ++call) {
    const float om = omega * (1.0f + 0.125f * static_cast<float>(call));
    const float cf = cfac * (1.0f + 0.0625f * static_cast<float>(call));
    if (row != nullptr && how.queue)
      PK::Queue_Derivatives_Tch(1, 1, Slot, Icod, cf, om, fa, fb, a_factor, size_flag, *row);
    else if (row != nullptr)
      PK::Distribute_Derivatives_Tch(1, 1, Slot, Icod, cf, om, fa, fb, a_factor, size_flag, *row);
    else
      PK::Distribute_Derivatives_Tch(1, 1, Slot, Icod, cf, om, fa, fb, a_factor, size_flag);
  }
  if (how.queue) PK::Flush_Derivatives_Tch();
  std::vector<float> out(NP + 1, 0.0f);
  for (int i = 1; i <= NP; ++i) out[static_cast<size_t>(i)] = D::DERIV(i);
  return out;
}

const char* par_name(int i) {
  static const char* names[] = {"",       "U",      "V",      "W",      "GauSiz", "X",      "Y",           "LorStr",
                                "strain", "size",   "Cell_A", "Zero",   "SyCos",  "S_L",    "D_L",         "Asy1",
                                "Asy2",   "Asy3",   "Asy4",   "D-HG^2", "D-HL",   "Shift",  "Del_U",       "Del_Y",
                                "Scale",  "Shift1", "kx",     "U2",     "Lambda", "phZero", "shift model", "atom"};
  return names[i];
}

}  // namespace

// Every refined kind of a profile-7 reflection against a central difference of its contribution, on both
// sides of the peak and in the tails, with and without the asymmetry corrections (and with the factor A at
// its floor, where the Asy parameters no longer act).
TEST(Distribute_Derivatives_Tch, EveryKindMatchesCentralDifferences) {
  allocate_small();
  struct Case {
    const char* name;
    bool asym;
    double r;  // (point - position) / H
    double asy_scale;
  };
  const std::vector<Case> cases{{"asym left", true, -1.2, 1.0},       {"asym near", true, -0.3, 1.0},
                                {"asym right", true, 0.4, 1.0},       {"asym tail", true, 1.7, 1.0},
                                {"symmetric left", false, -0.8, 1.0}, {"symmetric right", false, 0.6, 1.0},
                                {"asym floored", true, 0.7, 400.0}};
  for (const Case& cs : cases) {
    Model md = base_model();
    md.asym = cs.asym;
    for (int a : {pAsy1, pAsy2, pAsy3, pAsy4}) md.p[static_cast<size_t>(a)] *= cs.asy_scale;
    double h = 0, eta = 0;
    md.widths(h, eta);
    md.x_point = md.pos() + cs.r * h;
    if (cs.asy_scale > 1.0) {
      ASSERT_EQ(md.asym_factor(), 1.0e-4) << cs.name;
    }
    const std::vector<float> deriv = distribute(md);
    const double y = md.y();
    for (int i = 1; i <= NP; ++i) {
      Model up = md, dn = md;
      const double step = 1.0e-5 * (std::fabs(md.p[static_cast<size_t>(i)]) + 1.0e-2);
      up.p[static_cast<size_t>(i)] += step;
      dn.p[static_cast<size_t>(i)] -= step;
      const double fd = (up.y() - dn.y()) / (2.0 * step);
      EXPECT_NEAR(dbl(deriv[static_cast<size_t>(i)]), fd, 1.0e-3 * std::fabs(fd) + 1.0e-6 * std::fabs(y))
          << cs.name << " " << par_name(i);
    }
  }
}

namespace {

// The model of a row case: its asymmetry (coefficients scaled), the point r widths from the peak, and the slot's cell
// terms (the first constant's, multiplier 1) or none.
Model row_case_model(bool asym, double asy_scale, double r, bool cell_terms) {
  Model md = base_model();
  md.asym = asym;
  for (int a : {pAsy1, pAsy2, pAsy3, pAsy4}) md.p[static_cast<size_t>(a)] *= asy_scale;
  double h = 0, eta = 0;
  md.widths(h, eta);
  md.x_point = md.pos() + r * h;
  Vardex_Cell_Slopes::Keep(Slot, cell_terms ? std::array<float, 6>{0.37f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}
                                            : std::array<float, 6>{});
  RD::Phase_Pattern(1, 1).Code(RD::slot::Cell_First) = cell_terms ? 11.0f : 0.0f;
  return md;
}

void clear_cell_terms() {
  Vardex_Cell_Slopes::Keep(Slot, {});
  RD::Phase_Pattern(1, 1).Code(RD::slot::Cell_First) = 0.0f;
}

// A case of the TCH row tests: the model's asymmetry, offset and asymmetry scale, the size flag, the slot's entries set
// to zero, whether the slot holds cell terms of its own (added between the entries and the q terms), and the S/L
// slope of the profile.
struct Row_Case {
  const char* name;
  bool asym;
  double r, asy_scale;
  int size_flag;
  std::vector<int> zeroed;
  bool cell_terms = false;
  float sl_slope = 0.0f;
};

// Three entries of 31 left: the row is walked entry by entry, not as a whole.
const std::vector<int> Few_Entries = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                      16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30};

// Every derivative of `got` has the bits of `want` (within the rounding of a contracted tree).
void expect_same_bits(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  for (int i = 1; i <= NP; ++i)
    EXPECT_TRUE(vxtest::same_rounding(got[static_cast<size_t>(i)], want[static_cast<size_t>(i)]))
        << what << " " << par_name(i) << ": " << got[static_cast<size_t>(i)] << " against "
        << want[static_cast<size_t>(i)];
}

}  // namespace

// The contiguous row forms only the chain factors of its own entries' kinds: every derivative is the walk's bit for
// bit, at the first call (kinds made) and at the next ones (kinds kept), with and without asymmetry, with the factor
// at its floor, with the size flag, and when some entries are zero (their kinds unused).
TEST(Distribute_Derivatives_Tch, RowGivesTheWalksDerivativesBitForBit) {
  allocate_small();
  const std::vector<Row_Case> cases{{"asym left", true, -1.2, 1.0, 0, {}},
                                    {"cell terms of the slot", true, -0.7, 1.0, 0, {}, true},
                                    {"asym tail", true, 1.7, 1.0, 0, {}},
                                    {"symmetric", false, 0.6, 1.0, 0, {}},
                                    {"asym floored", true, 0.7, 400.0, 0, {}},
                                    {"size flag", true, -0.4, 1.0, 1, {}},
                                    {"no widths nor asymmetry entries", true, 0.3, 1.0, 0,
                                     {1, 2, 3, 4, 8, 15, 16, 17, 18}},
                                    {"asymmetry coefficients zero", true, -0.9, 0.0, 0, {}},
                                    {"few entries", true, 0.5, 1.0, 0, Few_Entries}};
  for (const Row_Case& cs : cases) {
    const Model md = row_case_model(cs.asym, cs.asy_scale, cs.r, cs.cell_terms);
    const std::vector<float> walk = distribute(md, cs.size_flag, nullptr, cs.zeroed);
    PK::Stored_Row_Type row;
    for (int call = 0; call < 2; ++call) {
      expect_same_bits(distribute(md, cs.size_flag, &row, cs.zeroed), walk,
                       std::string(cs.name) + " call " + std::to_string(call));
    }
  }
  clear_cell_terms();
}

// The pairs of a point queued and taken eight at a time (their quotients lane by lane, the reflection's terms kept
// from its first pair) give the derivatives of the calls one by one bit for bit: a queue emptied before it is full,
// one full queue, one and a bit, for each kind of row and asymmetry, and a non-finite factor (the full walk).
TEST(Distribute_Derivatives_Tch, QueuedPairsGiveTheCallsDerivativesBitForBit) {
  allocate_small();
  const std::vector<Row_Case> cases{{"asym left", true, -1.2, 1.0, 0, {}},
                                    {"cell terms of the slot", true, -0.7, 1.0, 0, {}, true},
                                    {"symmetric", false, 0.6, 1.0, 0, {}},
                                    {"asym floored", true, 0.7, 400.0, 0, {}},
                                    {"size flag", true, -0.4, 1.0, 1, {}},
                                    {"asymmetry coefficients zero", true, -0.9, 0.0, 0, {}},
                                    {"few entries", true, 0.5, 1.0, 0, Few_Entries},
                                    {"an infinite factor", true, 0.2, 1.0, 0, {}, false, HUGE_VALF}};
  for (const Row_Case& cs : cases) {
    const Model md = row_case_model(cs.asym, cs.asy_scale, cs.r, cs.cell_terms);
    for (const int calls : {3, 8, 11}) {
      const std::vector<float> one_by_one =
          distribute(md, cs.size_flag, nullptr, cs.zeroed, {calls, false, cs.sl_slope});
      PK::Stored_Row_Type& row = PK::Stored_Row_Of_Slot(Slot);
      row = PK::Stored_Row_Type{};
      expect_same_bits(distribute(md, cs.size_flag, &row, cs.zeroed, {calls, true, cs.sl_slope}), one_by_one,
                       std::string(cs.name) + " calls " + std::to_string(calls));
    }
  }
  clear_cell_terms();
}

// With bit 0 of the size flag the size places are not width parameters: they take the plain contribution.
// A profile product at or below 1e-10 adds nothing.
TEST(Distribute_Derivatives_Tch, SizeFlagAndNegligibleProfile) {
  allocate_small();
  Model md = base_model();
  md.asym = false;
  double h = 0, eta = 0;
  md.widths(h, eta);
  md.x_point = md.pos() + 0.5 * h;
  const std::vector<float> with_flag = distribute(md, 1);
  const float cfac = flt(md.omega() * md.I3 * md.p[pScale]);
  EXPECT_FLOAT_EQ(with_flag[pSize], D::DERSTO(Slot, pSize) * cfac);
  EXPECT_FLOAT_EQ(with_flag[pAtom], D::DERSTO(Slot, pAtom) * cfac);

  distribute(md);
  for (int i = 1; i <= NP; ++i) D::DERIV(i) = 0.0f;
  PK::Distribute_Derivatives_Tch(1, 1, Slot, Icod, 1.0e-12f, 1.0e-11f, 0.0f, 0.0f, 1.0f, 0);
  for (int i = 1; i <= NP; ++i) EXPECT_EQ(D::DERIV(i), 0.0f) << par_name(i);
}

// ------------------------------------------------------------------------------------------------ profile 7
namespace {

// Profile 7 at the point x for a reflection at pos, FWHM h, eta, S/L and D/L.
float tch_profile(float x, float pos, float h, float eta, float sl, float dl, bool asym) {
  auto& pc = Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current;
  pc.Phase_Index = 1;
  pc.Asym_Active = asym ? -1 : 0;
  pc.Axial_Option = 0;
  pc.Fwhm = h;
  pc.Sl = sl;
  pc.Dl = dl;
  pc.X_Point = x;
  pc.Position = pos;
  pc.Delta = x - pos;
  Vardex_Test_Access::tables<PK::Peak_Shapes_Store>().Shape_Ph(1, 1) = eta;
  return PK::Profile_Value(1, 7, (pc.Delta / h) * (pc.Delta / h), pos);
}

}  // namespace

// Without asymmetry profile 7 is the pseudo-Voigt of its FWHM and eta, with zero asymmetry derivatives;
// with it the peak keeps unit area. The position, width and eta derivatives left in the record match
// central differences of the value.
TEST(Profile_Value, Tch7ValueAreaAndDerivatives) {
  Vardex_Axial_Divergence::Fill_Gauss_Legendre_Tables_Once();
  struct Case {
    const char* name;
    bool asym;
    float pos, h, eta, sl, dl;
  };
  const std::vector<Case> cases{{"symmetric", false, 40.0f, 0.12f, 0.4f, 0.0f, 0.0f},
                                {"symmetric broad", false, 75.0f, 0.6f, 0.8f, 0.02f, 0.01f},
                                {"axial low angle", true, 12.0f, 0.08f, 0.3f, 0.03f, 0.02f},
                                {"axial", true, 30.0f, 0.1f, 0.5f, 0.02f, 0.015f}};
  for (const Case& c : cases) {
    // Area over +-60 FWHM (the Lorentzian tails beyond hold eta/(60 pi) of the area).
    const int m = 24000;
    const double lo = dbl(c.pos) - 60.0 * dbl(c.h), hi = dbl(c.pos) + 60.0 * dbl(c.h), dx = (hi - lo) / m;
    double area = 0.0;
    for (int i = 0; i <= m; ++i) {
      const double w = (i == 0 || i == m) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
      area += w * dbl(tch_profile(flt(lo + i * dx), c.pos, c.h, c.eta, c.sl, c.dl, c.asym));
    }
    area *= dx / 3.0;
    const double tail = dbl(c.eta) / (60.0 * Pi);
    EXPECT_NEAR(area + tail, 1.0, 2.0e-3) << c.name;
    for (float r : {-1.5f, -0.4f, 0.0f, 0.3f, 1.1f}) {
      const float x = c.pos + r * c.h;
      const float v = tch_profile(x, c.pos, c.h, c.eta, c.sl, c.dl, c.asym);
      const Vardex_Peak_Shapes::Profile_Current_Type d = PK::Profile_Current;
      if (!c.asym) {
        Vardex_Test_Access::tables<PK::Peak_Shapes_Store>().Shape_Ph(1, 1) = c.eta;
        Vardex_Test_Access::values<PK::Peak_Shapes_Store>().Profile_Current.Fwhm = c.h;
        const float pv = PK::Profile_Value(1, 5, (d.Delta / c.h) * (d.Delta / c.h), c.pos);
        EXPECT_NEAR(dbl(v), dbl(pv), 1.0e-5 * dbl(pv)) << c.name << " " << r;
        EXPECT_EQ(d.dP_dSl, 0.0f) << c.name;
        EXPECT_EQ(d.dP_dDl, 0.0f) << c.name;
      }
      // A power of two as position step keeps pos +- step and the offsets exact in single precision.
      const float sp = std::ldexp(1.0f, std::ilogb(1.0e-2f * c.h)), sh = 1.0e-3f * c.h, se = 1.0e-3f;
      const double fd_pos = dbl(tch_profile(x, c.pos + sp, c.h, c.eta, c.sl, c.dl, c.asym) -
                                tch_profile(x, c.pos - sp, c.h, c.eta, c.sl, c.dl, c.asym)) /
                            dbl(2.0f * sp);
      const double fd_h = dbl(tch_profile(x, c.pos, c.h + sh, c.eta, c.sl, c.dl, c.asym) -
                              tch_profile(x, c.pos, c.h - sh, c.eta, c.sl, c.dl, c.asym)) /
                          dbl(2.0f * sh);
      const double fd_eta = dbl(tch_profile(x, c.pos, c.h, c.eta + se, c.sl, c.dl, c.asym) -
                                tch_profile(x, c.pos, c.h, c.eta - se, c.sl, c.dl, c.asym)) /
                            dbl(2.0f * se);
      const double scale = dbl(v) / dbl(c.h);
      EXPECT_NEAR(dbl(d.dP_dPos), fd_pos, 1.0e-3 * std::fabs(fd_pos) + 1.0e-3 * scale) << c.name << " " << r;
      EXPECT_NEAR(dbl(d.dP_dFwhm), fd_h, 1.0e-3 * std::fabs(fd_h) + 1.0e-3 * scale) << c.name << " " << r;
      EXPECT_NEAR(dbl(d.dP_dEta), fd_eta, 1.0e-3 * std::fabs(fd_eta) + 1.0e-3 * dbl(v)) << c.name << " " << r;
    }
  }
}
