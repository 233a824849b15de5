// Magnetic structure factor from basis functions of irreducible representations: the closed form of one basis
// vector at the origin, the empty sums, imaginary coefficients for +k and -k, the Fourier factor, the centric and
// combined-phase rules, chirality and domains, the fast variant, and every derivative against a central difference.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/magnetic_kernel_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "run_data/Vardex_Magnetic_Basis_Functions.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Basis_Structure_Factor.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace MK = Vardex_Magnetic_Structure_Factor;
namespace MB = Vardex_Magnetic_Basis_Structure_Factor;
namespace BF = Vardex_Magnetic_Basis_Functions;
using vx::rt::V3;
using namespace magnetic_kernel_test;

constexpr double R0 = 0.26954200863838196;

// Basis vectors of representation rep at operator op: the real parts, then the imaginary ones (empty: real).
void basis(int rep, int op, const std::vector<float>& re, const std::vector<float>& im = {}) {
  ASSERT_TRUE(BF::Store_Basis_Functions(rep, op, static_cast<int>(re.size() / 3), re.data(),
                                        im.empty() ? nullptr : im.data()));
}

// One pattern, one Jbt 1 phase of one operator, one representation of one real basis function (1, 0, 0), one atom
// at the origin with C1 = 2 and a form factor of 1 (D = 1).
void fresh_job(int jbt = 1) {
  magnetic_kernel_test::reset_job();
  BF::Reset_Basis_Functions();
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Phase_Record& ph = magnetic_kernel_test::one_operator_phase(jbt);
  ph.Isy = -2;
  ph.N_Bas = 1;
  basis(1, 1, {1.0f, 0.0f, 0.0f});
  RD::Control_Atom_Record& at = magnetic_kernel_test::unit_atom();
  at.Mag = 1;
  at.Val(MB::Coefficient_Column(1)) = 2.0f;
}

double strf(const V3<float>& h, float s2, const MB::Call_Options& o = {}) {
  const RD::Phase_Record& ph = RD::Phase(1);
  float f2 = 0.0f;
  MB::Strf_Magnetic_Basis(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2, o);
  return static_cast<double>(f2);
}

std::complex<float> mhv(int m) { return D::Mhv(m, 1); }

// The vector list k, -k (doubled from Nvk -1) with k = (kx, 0, 0) in a primitive cell.
void two_vectors(float kx) {
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Nvk = 2;
  ph.Nvk_Sign = "Y";
  ph.SpG.Lattice_Letter = "P";
  RD::Restraints(1).Kvec(1).K = {kx, 0.0f, 0.0f};
  RD::Restraints(1).Kvec(2).K = {-kx, 0.0f, 0.0f};
}

MB::Call_Options vector_number(int ivk) {
  MB::Call_Options o;
  o.Ivk = ivk;
  return o;
}

// ------------------------------------------------------------------------------------------------ values

TEST(Strf_Magnetic_Basis, OneBasisVectorAtTheOrigin) {
  fresh_job();
  RD::Phase(1).Multiplicity = 4;
  const V3<float> c_star{0.0f, 0.0f, 1.0f}, a_star{1.0f, 0.0f, 0.0f};
  EXPECT_NEAR(strf(c_star, s2_of(c_star)) / 4.0, 0.290612, 1e-6);  // the six digits given
  EXPECT_NEAR(std::real(mhv(1)), 0.539084, 1e-6);
  EXPECT_EQ(std::imag(mhv(1)), 0.0f);
  EXPECT_EQ(mhv(2), std::complex<float>{});
  EXPECT_EQ(mhv(3), std::complex<float>{});
  EXPECT_NEAR(strf(a_star, s2_of(a_star)), 0.0, 1e-7);
}

TEST(Strf_Magnetic_Basis, EmptySumsGiveZero) {
  const V3<float> h{0.0f, 0.0f, 1.0f};
  const struct {
    const char* what;
    int nsym, nbas, mag, n_t;
  } rows[] = {{"no operator", 0, 1, 1, 1},
              {"no basis function", 1, 0, 1, 1},
              {"representation beyond the phase's", 1, 1, 2, 1},
              {"non-magnetic atom", 1, 1, 1, 2}};
  for (const auto& r : rows) {
    fresh_job();
    RD::Phase(1).Nsym = r.nsym;
    RD::Phase(1).N_Bas = r.nbas;
    RD::Atoms(1).Mag = r.mag;
    RD::Atoms(1).N_t = r.n_t;
    D::Mhv(1, 1) = {9.0f, 9.0f};
    EXPECT_EQ(strf(h, s2_of(h)), 0.0) << r.what;
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(mhv(m), std::complex<float>{}) << r.what;
  }
}

// An imaginary coefficient gives i C for +k and its conjugate for the appended -k; the Fourier factor is 1/2 unless
// k is equivalent to -k, and Hel 1 halves whatever the equivalence; a refined MagPh folds, the sign kept.
TEST(Strf_Magnetic_Basis, PropagationVectorsAndImaginaryCoefficients) {
  const V3<float> h{0.0f, 0.0f, 1.0f};
  fresh_job();
  const float s2 = s2_of(h);
  const struct {
    float kx;
    int hel, ivk, indicator;
    float re, im;  // Mhv(1) / (2 r0)
  } rows[] = {
      {0.3f, 0, 1, 1, 0.0f, 0.5f},   // i C, halved
      {0.3f, 0, 2, 1, 0.0f, -0.5f},  // -i C for -k
      {0.3f, 0, 2, 0, 0.5f, 0.0f},   // a real coefficient stays real
      {0.5f, 0, 1, 1, 0.0f, 1.0f},   // k equivalent to -k: whole
      {0.5f, 0, 2, 1, 0.0f, 1.0f},   // and the second half keeps R = -1
      {0.5f, 1, 1, 0, 0.5f, 0.0f},   // Hel 1 halves
  };
  for (const auto& r : rows) {
    fresh_job();
    two_vectors(r.kx);
    RD::Phase(1).Hel = r.hel;
    RD::Phase(1).Ci(1) = r.indicator;
    strf(h, s2, vector_number(r.ivk));
    const std::string what = std::to_string(r.kx) + " hel " + std::to_string(r.hel) + " ivk " + std::to_string(r.ivk);
    EXPECT_NEAR(static_cast<double>(std::real(mhv(1))) / (2.0 * R0), r.re, 1e-6) << what;
    EXPECT_NEAR(static_cast<double>(std::imag(mhv(1))) / (2.0 * R0), r.im, 1e-6) << what;
  }
  const struct {
    float given, kept;
    int refined;
  } folds[] = {{1.25f, 0.25f, 1}, {-1.25f, -0.25f, 1}, {1.25f, 1.25f, 0}};
  for (const auto& r : folds) {
    fresh_job();
    RD::Atoms(1).Val(RD::atom::MagPh) = r.given;
    RD::Atoms(1).Num(RD::atom::MagPh) = r.refined;
    strf(h, s2);
    EXPECT_NEAR(MK::Moments(1).MagPh, r.kept, 1e-6) << r.given;
    // The phase of the moment is the folded one: exp(-2 pi i MagPh) for +k.
    const double ph = -2.0 * 3.14159265358979 * static_cast<double>(r.kept);
    EXPECT_NEAR(std::real(mhv(1)), 2.0 * R0 * std::cos(ph), 1e-5) << r.given;
    EXPECT_NEAR(std::imag(mhv(1)), 2.0 * R0 * std::sin(ph), 1e-5) << r.given;
  }
}

// A centric phase lists half of its operators: twice the real part, no imaginary part. A combined phase with an
// ordinary inversion takes half the amplitude; a time-reversed inversion makes the set acentric with the full one.
TEST(Strf_Magnetic_Basis, CentricAndCombinedPhases) {
  const V3<float> h{1.0f, 0.0f, 1.0f};
  const double proj = 1.0 - std::pow(1.0 / 5.0, 2) / (std::pow(1.0 / 5.0, 2) + std::pow(1.0 / 7.0, 2));
  const double c = std::cos(2.0 * 3.14159265358979 * 0.1), s = std::sin(2.0 * 3.14159265358979 * 0.1);
  const struct {
    int jbt, cen, reversal;
    double re, im;  // Mhv(1) / (2 r0)
  } rows[] = {{1, 1, 0, c, s}, {1, 2, 0, 2.0 * c, 0.0}, {10, 2, 1, c, 0.0}, {10, 2, -1, c, s}};
  for (const auto& r : rows) {
    fresh_job(r.jbt);
    RD::Phase(1).Cen = r.cen;
    RD::Phase(1).Time_Reversal(2) = r.reversal;
    RD::Atoms(1).Val(RD::atom::X) = 0.1f;
    const double f2 = strf(h, s2_of(h));
    const std::string what = "Jbt " + std::to_string(r.jbt) + " cen " + std::to_string(r.cen);
    EXPECT_NEAR(static_cast<double>(std::real(mhv(1))) / (2.0 * R0), r.re, 1e-5) << what;
    EXPECT_NEAR(static_cast<double>(std::imag(mhv(1))) / (2.0 * R0), r.im, 1e-5) << what;
    EXPECT_NEAR(f2, 4.0 * R0 * R0 * (r.re * r.re + r.im * r.im) * proj, 1e-5) << what;
  }
}

// The chiral partner changes only the sign of the imaginary parts of the basis vectors; imaginary coefficients keep
// theirs. A domain matrix that exchanges a and c turns the scattering vector (mode T) or the moments (any other).
TEST(Strf_Magnetic_Basis, ChiralityAndDomains) {
  const V3<float> h{0.0f, 0.0f, 1.0f};
  fresh_job();
  RD::Phase(1).MagMat = -1;  // complex basis functions
  basis(1, 1, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  strf(h, s2_of(h));
  const std::complex<float> plain = mhv(2);
  EXPECT_NEAR(std::imag(plain), 2.0 * R0, 1e-6);  // B = -i S Bi with S = -1
  MB::Call_Options o;
  o.Chirality = true;
  strf(h, s2_of(h), o);
  EXPECT_NEAR(std::imag(mhv(2)), -std::imag(plain), 1e-6);
  // An imaginary coefficient with a real basis vector is not reversed.
  fresh_job();
  RD::Phase(1).Ci(1) = 1;
  strf(h, s2_of(h));
  const std::complex<float> coefficient = mhv(1);
  strf(h, s2_of(h), o);
  EXPECT_EQ(mhv(1), coefficient);

  fresh_job();
  RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, 3, 5.0f);
  MB::Magnetic_Domain dom;
  dom.Matrix = {0, 0, 1, 0, 1, 0, 1, 0, 0};
  const V3<float> a_star{1.0f, 0.0f, 0.0f};
  const float s2 = s2_of(a_star);
  EXPECT_NEAR(strf(a_star, s2), 0.0, 1e-7);
  MB::Call_Options d;
  d.Domain = &dom;
  dom.Mode = 'T';
  EXPECT_NEAR(strf(a_star, s2, d), 4.0 * R0 * R0, 1e-6);
  EXPECT_NEAR(std::real(mhv(1)), 2.0 * R0, 1e-6);  // the moment stays along a
  dom.Mode = 'N';
  EXPECT_NEAR(strf(a_star, s2, d), 4.0 * R0 * R0, 1e-6);
  EXPECT_NEAR(std::real(mhv(3)), 2.0 * R0, 1e-6);  // the moment now along c
}

TEST(Strf_Magnetic_Basis, FastVariantWithTheSameFormFactorsGivesTheSameValue) {
  fresh_job();
  RD::Phase(1).Nat = 2;
  RD::Atoms(2) = RD::Atoms(1);
  RD::Atoms(2).Val(RD::atom::X) = 0.3f;
  RD::Atoms(2).Val(MB::Coefficient_Column(1)) = -1.5f;
  RD::Scattering_Entry& s = RD::Pattern(1).Scat(1);
  s.Table(1) = 0.4f;
  s.Table(2) = 12.0f;
  s.Table(7) = 0.6f;
  species_store().Atom_Mag_Species(2, 1) = 1;
  const V3<float> h{1.0f, 1.0f, 0.5f};
  const float s2 = s2_of(h);
  const double slow = strf(h, s2);
  const std::complex<float> m1 = mhv(1);
  const float f = 0.4f * std::exp(-12.0f * s2) + 0.6f;
  D::VAR(5, 2) = f;
  D::VAR(6, 2) = f;
  float fast = 0.0f;
  MB::Strf_Magnetic_Basis_Fast(1, 5, 3, 1, 1, 2, 0, 1, h, s2, fast);
  EXPECT_NEAR(static_cast<double>(fast), slow, 1e-7 + 1e-6 * slow);
  EXPECT_NEAR(std::abs(D::Mhv(1, 3) - m1), 0.0, 1e-6);
}

// ------------------------------------------------------------------------------------------------ derivatives

// Every refined parameter of a two-atom phase of two operators, three complex basis functions (one coefficient
// imaginary) and a propagation vector, in a monoclinic cell; acentric and centric, with and without the Fourier
// factor 1/2; multipliers 2 and -0.5 enter by their value. An atom whose coefficients are all 0 still gets
// coefficient derivatives.
TEST(Strf_Magnetic_Basis, DerivativesEqualCentralDifferences) {
  for (const int cen : {1, 2}) {
    for (const int hel : {0, 1}) {
      fresh_job();
      RD::Phase_Record& ph = RD::Phase(1);
      ph.Nat = 2;
      ph.Nsym = 2;
      ph.Cen = cen;
      ph.Hel = hel;
      ph.MagMat = -1;
      ph.N_Bas = 3;
      ph.Ci(2) = 1;
      ph.Op(2).Rot = diagonal_rotation(-1, -1, 1);
      ph.Op(2).Tr = {0.5f, 0.0f, 0.5f};
      ph.Nvk = 1;
      ph.SpG.Lattice_Letter = "P";
      RD::Restraints(1).Kvec(1).K = {0.0f, 0.0f, 0.31f};
      basis(1, 1, {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.2f, 0.3f, 1.0f}, {0.0f, 0.5f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.1f, 0.2f});
      basis(1, 2, {-1.0f, 0.0f, 0.0f, 0.0f, 0.7f, 0.2f, 0.0f, -0.3f, 1.0f}, {0.1f, 0.0f, 0.4f, 0.0f, 0.2f, 0.0f, 0.3f, 0.0f, 0.0f});
      RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, 5, 103.0f);
      RD::Atoms(2) = RD::Atoms(1);
      species_store().Atom_Mag_Species(2, 1) = 1;
      RD::Scattering_Entry& s = RD::Pattern(1).Scat(1);
      s.Table(1) = 0.4f;
      s.Table(2) = 12.0f;
      s.Table(7) = 0.6f;
      const float pos[2][5] = {{0.11f, 0.23f, 0.37f, 0.6f, 0.9f}, {0.61f, 0.17f, 0.83f, 0.3f, 1.0f}};
      const float coef[2][3] = {{1.3f, -0.7f, 0.9f}, {0.8f, 1.1f, -0.4f}};
      for (int a = 1; a <= 2; ++a) {
        for (int k = 1; k <= 5; ++k) RD::Atoms(a).Val(k) = pos[a - 1][k - 1];
        for (int m = 1; m <= 3; ++m) RD::Atoms(a).Val(MB::Coefficient_Column(m)) = coef[a - 1][m - 1];
        RD::Atoms(a).Val(RD::atom::MagPh) = 0.13f * static_cast<float>(a);
      }
      std::vector<int> slots = {RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Biso, RD::atom::Occ,
                                MB::Coefficient_Column(1), MB::Coefficient_Column(2), MB::Coefficient_Column(3),
                                RD::atom::MagPh};
      for (const int zero_coefficients : {0, 1}) {
        if (zero_coefficients)
          for (int m = 1; m <= 3; ++m) RD::Atoms(1).Val(MB::Coefficient_Column(m)) = 0.0f;
        int np = 0;
        for (const int k : slots) {
          RD::Atoms(1).Num(k) = ++np;
          RD::Atoms(1).Code(k) = k == RD::atom::Z ? 2.0f : k == MB::Coefficient_Column(2) ? -0.5f : 1.0f;
        }
        RD::Run.N_Refined = np;
        const V3<float> h{1.0f, 2.0f, 1.31f};
        const float s2 = monoclinic_s2(1.31);
        const MB::Call_Options o = vector_number(1);
        D::DERIV.fill_zero();
        MK::Clear_Moments_Ready();
        const double f0 = strf(h, s2, o);
        ASSERT_GT(f0, 0.0) << cen << " " << hel;
        std::vector<double> deriv(static_cast<size_t>(np) + 1);
        for (int n = 1; n <= np; ++n) deriv[static_cast<size_t>(n)] = D::DERIV(n);
        RD::Run.N_Refined = 0;
        int n = 0;
        for (const int k : slots) {
          ++n;
          const float v0 = RD::Atoms(1).Val(k);
          // Written through the rows' write access each time, as the kernels that keep atom values need.
          const auto set = [k](float x) { RD::Atoms(1).Val(k) = x; };
          const float step = k <= RD::atom::Z || k == RD::atom::MagPh ? 1e-3f : 1e-2f * std::max(1.0f, std::fabs(v0));
          set(v0 + step);
          MK::Clear_Moments_Ready();
          const double fp = strf(h, s2, o);
          set(v0 - step);
          MK::Clear_Moments_Ready();
          const double fm = strf(h, s2, o);
          set(v0);
          const double fd = static_cast<double>(RD::Atoms(1).Code(k)) * (fp - fm) / (2.0 * static_cast<double>(step));
          const std::string what = "cen " + std::to_string(cen) + " hel " + std::to_string(hel) + " zero " +
                                   std::to_string(zero_coefficients) + " slot " + std::to_string(k);
          if (zero_coefficients && k >= RD::atom::Moment_First && k <= RD::atom::Moment_Last) {
            EXPECT_NE(deriv[static_cast<size_t>(n)], 0.0) << what;
          }
          EXPECT_NEAR(deriv[static_cast<size_t>(n)], fd, 1e-3 * std::fabs(fd) + 1e-4 * f0) << what;
        }
        MK::Clear_Moments_Ready();
      }
    }
  }
}

// Nine basis functions fill every coefficient slot: C1..C6 in the moment columns, C7..C9 in the first three beta
// columns; each derivative goes to its own slot, with one coefficient imaginary and a multiplier.
TEST(Strf_Magnetic_Basis, NineCoefficientsTakeTheirOwnSlots) {
  fresh_job();
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Nsym = 2;
  ph.N_Bas = 9;
  ph.Ci(8) = 1;
  ph.Op(2).Rot = diagonal_rotation(-1, 1, -1);
  ph.Op(2).Tr = {0.5f, 0.5f, 0.0f};
  for (int op = 1; op <= 2; ++op) {
    std::vector<float> re(27);
    for (size_t i = 0; i < re.size(); ++i) re[i] = std::sin(0.7f * static_cast<float>(i + 1) + static_cast<float>(op));
    basis(1, op, re);
  }
  RD::Control_Atom_Record& at = RD::Atoms(1);
  at.Val(RD::atom::X) = 0.13f;
  at.Val(RD::atom::Y) = 0.27f;
  at.Val(RD::atom::Z) = 0.41f;
  for (int m = 1; m <= 9; ++m) {
    at.Val(MB::Coefficient_Column(m)) = 0.3f * static_cast<float>(m) - 1.2f;
    at.Num(MB::Coefficient_Column(m)) = m;
    at.Code(MB::Coefficient_Column(m)) = m == 9 ? -0.5f : 1.0f;
  }
  RD::Run.N_Refined = 9;
  const V3<float> h{1.0f, 2.0f, 3.0f};
  const float s2 = s2_of(h);
  D::DERIV.fill_zero();
  MK::Clear_Moments_Ready();
  const double f0 = strf(h, s2);
  ASSERT_GT(f0, 0.0);
  std::vector<double> deriv(10);
  for (int n = 1; n <= 9; ++n) deriv[static_cast<size_t>(n)] = D::DERIV(n);
  RD::Run.N_Refined = 0;
  for (int m = 1; m <= 9; ++m) {
    const int column = MB::Coefficient_Column(m);
    const float v0 = at.Val(column), step = 1e-2f;
    // Written through the rows' write access each time, as the kernels that keep atom values need.
    const auto set = [column](float x) { RD::Atoms(1).Val(column) = x; };
    set(v0 + step);
    const double fp = strf(h, s2);
    set(v0 - step);
    const double fm = strf(h, s2);
    set(v0);
    const double fd = static_cast<double>(at.Code(MB::Coefficient_Column(m))) * (fp - fm) / (2.0 * static_cast<double>(step));
    EXPECT_NEAR(deriv[static_cast<size_t>(m)], fd, 1e-3 * std::fabs(fd) + 1e-4 * f0) << "C" << m;
  }
}

}  // namespace
