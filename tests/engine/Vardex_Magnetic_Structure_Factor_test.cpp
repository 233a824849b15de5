// Magnetic structure factor from magnetic rotation matrices: the closed forms of one moment at the origin
// (intensity along c* and a*, the centric and combined-phase constants), the propagation-vector rules (the
// halving, the +-k partners, the vector of each atom), chirality and domains, the folding of MagPh, the fast
// variant, and every derivative against a central difference.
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
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace MK = Vardex_Magnetic_Structure_Factor;
using vx::rt::V3;
using namespace magnetic_kernel_test;

constexpr double R0 = 0.269542;

// One pattern, one Jbt 1 phase of one operator and one matrix set, one magnetic atom at the origin with the
// moment (1, 0, 0) along a and a form factor of 1 from its coefficients (D = 1).
void fresh_job(int jbt = 1) {
  magnetic_kernel_test::reset_job();
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Phase_Record& ph = magnetic_kernel_test::one_operator_phase(jbt);
  ph.MagM(1, 1).Rot = ph.Op(1).Rot;
  RD::Control_Atom_Record& at = magnetic_kernel_test::unit_atom();
  at.Mag = 1;
  at.Val(RD::atom::Rx) = 1.0f;
}

double strf(const V3<float>& h, float s2, const MK::Call_Options& o = {}) {
  const RD::Phase_Record& ph = RD::Phase(1);
  float f2 = 0.0f;
  MK::Strf_Magnetic(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2, o);
  return static_cast<double>(f2);
}

std::complex<float> mhv(int m) { return D::Mhv(m, 1); }

// ------------------------------------------------------------------------------------------------ values

TEST(Strf_Magnetic, MomentAtTheOriginAlongAndAcrossTheScatteringVector) {
  fresh_job();
  RD::Phase(1).Multiplicity = 4;  // the intensity factor multiplies the result
  const V3<float> c_star{0.0f, 0.0f, 1.0f}, a_star{1.0f, 0.0f, 0.0f};
  EXPECT_NEAR(strf(c_star, s2_of(c_star)), R0 * R0 * 4.0, 1e-6);
  EXPECT_NEAR(std::real(mhv(1)), R0, 1e-7);
  EXPECT_NEAR(strf(a_star, s2_of(a_star)), 0.0, 1e-7);
}

TEST(Strf_Magnetic, CentricPhasesHaveNoImaginaryPart) {
  fresh_job();
  RD::Phase(1).Cen = 2;
  RD::Atoms(1).Val(RD::atom::Iy) = 3.0f;  // has no effect
  RD::Atoms(1).Val(RD::atom::X) = 0.1f;
  const V3<float> h{1.0f, 0.0f, 1.0f};
  const double f2 = strf(h, s2_of(h));
  for (int m = 1; m <= 3; ++m) EXPECT_EQ(std::imag(mhv(m)), 0.0f) << m;
  RD::Atoms(1).Val(RD::atom::Iy) = 0.0f;
  MK::Clear_Moments_Ready();
  EXPECT_EQ(strf(h, s2_of(h)), f2);
  // Twice the cosine sum: 2 cos(2 pi 0.1) r0, projected with the factor 1 - (h.m)^2/|h|^2.
  const double proj = 1.0 - std::pow(1.0 / 5.0, 2) / (std::pow(1.0 / 5.0, 2) + std::pow(1.0 / 7.0, 2));
  EXPECT_NEAR(f2, std::pow(2.0 * std::cos(2.0 * 3.14159265358979 * 0.1) * R0, 2) * proj, 1e-6);
}

// Jbt 10 with an ordinary inversion takes half the constant; an inversion with time reversal takes the full one,
// both halves of the operator list and half the amplitude.
TEST(Strf_Magnetic, CombinedPhaseConstants) {
  const V3<float> h{0.0f, 0.0f, 1.0f};
  fresh_job(10);
  RD::Phase(1).Cen = 2;
  RD::Phase(1).Time_Reversal(2) = 1;
  EXPECT_NEAR(strf(h, s2_of(h)), std::pow(2.0 * R0 / 2.0, 2), 1e-7);
  fresh_job(10);
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Cen = 2;
  ph.Time_Reversal(2) = -1;
  // The inversion-related operator follows the reduced set, with its moment reversed.
  ph.Op(2).Rot = -ph.Op(1).Rot;
  ph.MagM(1, 2).Rot = -ph.Op(1).Rot;
  RD::Atoms(1).Val(RD::atom::Z) = 0.125f;
  // Operators 1 and 2: phases +-pi/4 with moments +-m: M = -2i sin(pi/4) r0 m / 2.
  EXPECT_NEAR(strf(h, s2_of(h)), std::pow(std::sin(3.14159265358979 / 4.0) * R0, 2), 1e-6);
  EXPECT_NEAR(std::real(mhv(1)), 0.0, 1e-7);
}

// The magnetic phase of a refined atom keeps only its fractional part.
TEST(Strf_Magnetic, RefinedMagneticPhaseFolds) {
  const struct {
    float given, kept;
    int refined;
  } rows[] = {{1.3f, 0.3f, 1}, {-1.3f, -0.3f, 1}, {0.45f, 0.45f, 1}, {1.3f, 1.3f, 0}};
  for (const auto& r : rows) {
    fresh_job();
    RD::Atoms(1).Val(RD::atom::MagPh) = r.given;
    RD::Atoms(1).Num(RD::atom::MagPh) = r.refined;
    strf(V3<float>{0.0f, 0.0f, 1.0f}, 0.01f);
    EXPECT_NEAR(MK::Moments(1).MagPh, r.kept, 1e-6) << r.given << " refined " << r.refined;
    EXPECT_EQ(MK::Moments_Ready(1), 1);
  }
}

// Propagation vectors: the halving, the sign of the magnetic phases for the -k half of a doubled list, and
// the vectors an atom takes.
TEST(Strf_Magnetic, PropagationVectorRules) {
  const V3<float> h{0.0f, 0.0f, 1.0f};
  fresh_job();  // s2 from the fixture's cell, whatever test ran before
  const float s2 = s2_of(h);
  // Amplitude of a moment of phase 1/4 at the origin, vector list k, -k (doubled from Nvk -1).
  const struct {
    float kx;
    int hel, ivk;
    float re, im;  // Mhv(1) / r0
  } rows[] = {
      {0.3f, 0, 1, 0.0f, -0.5f},  // k not equivalent to -k: half, h = -1
      {0.3f, 0, 2, 0.0f, 0.5f},   // its partner: h = +1
      {0.5f, 0, 1, 0.0f, -1.0f},  // k equivalent to -k: whole
      {0.5f, 0, 2, 0.0f, -1.0f},  // and the second half keeps h = -1
      {0.5f, 1, 1, 0.0f, -0.5f},  // Hel 1 halves every reflection
  };
  for (const auto& r : rows) {
    fresh_job();
    RD::Phase_Record& ph = RD::Phase(1);
    ph.Nvk = 2;
    ph.Nvk_Sign = "Y";
    ph.Hel = r.hel;
    ph.SpG.Lattice_Letter = "P";
    RD::Restraints(1).Kvec(1).K = {r.kx, 0.0f, 0.0f};
    RD::Restraints(1).Kvec(2).K = {-r.kx, 0.0f, 0.0f};
    RD::Atoms(1).Val(RD::atom::MagPh) = 0.25f;
    MK::Call_Options o;
    o.Ivk = r.ivk;
    strf(h, s2, o);
    EXPECT_NEAR(static_cast<double>(std::real(mhv(1))) / R0, static_cast<double>(r.re), 1e-6) << r.kx << " hel " << r.hel << " ivk " << r.ivk;
    EXPECT_NEAR(static_cast<double>(std::imag(mhv(1))) / R0, static_cast<double>(r.im), 1e-6) << r.kx << " hel " << r.hel << " ivk " << r.ivk;
  }
  // Vek -2: vectors 2 and 5 of a list doubled from Nvk -3, vectors 2 and 3 of an undoubled one.
  for (const char* sign : {"Y", "N"}) {
    fresh_job();
    RD::Phase(1).Nvk = std::string(sign) == "Y" ? 6 : 3;
    RD::Phase(1).Nvk_Sign = sign;
    RD::Atoms(1).Vek = -2;
    for (int ivk = 1; ivk <= 6; ++ivk) {
      MK::Call_Options o;
      o.Ivk = ivk;
      const bool takes = ivk == 2 || ivk == (std::string(sign) == "Y" ? 5 : 3);
      EXPECT_EQ(strf(h, s2, o) > 0.0, takes) << sign << " ivk " << ivk;
    }
  }
}

// A refined k that comes onto a value equivalent to -k (kx 0.49 refined to 0.5) stays half of its pair: the
// cycles after the shift keep the halving and the sign of each half that the job started from.
TEST(Strf_Magnetic, RefinedVectorStaysHalfOfItsPair) {
  const V3<float> h{0.0f, 0.0f, 1.0f};
  fresh_job();
  const float s2 = s2_of(h);
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Nvk = 2;
  ph.Nvk_Sign = "Y";
  ph.SpG.Lattice_Letter = "P";
  RD::Atoms(1).Val(RD::atom::MagPh) = 0.25f;
  RD::Atoms(1).Vek = -1;
  for (const float kx : {0.49f, 0.5f}) {
    RD::Restraints(1).Kvec(1).K = {kx, 0.0f, 0.0f};
    RD::Restraints(1).Kvec(2).K = {-kx, 0.0f, 0.0f};
    MK::Clear_Moments_Ready();  // the cycle's shifts are applied
    for (const int ivk : {1, 2}) {
      MK::Call_Options o;
      o.Ivk = ivk;
      strf(h, s2, o);
      EXPECT_NEAR(static_cast<double>(std::real(mhv(1))) / R0, 0.0, 1e-6) << kx << " ivk " << ivk;
      EXPECT_NEAR(static_cast<double>(std::imag(mhv(1))) / R0, ivk == 1 ? -0.5 : 0.5, 1e-6) << kx << " ivk " << ivk;
    }
  }
}

TEST(Strf_Magnetic, ChiralityReversesTheImaginaryMoment) {
  fresh_job();
  RD::Atoms(1).Val(RD::atom::Rx) = 0.0f;
  RD::Atoms(1).Val(RD::atom::Iy) = 1.0f;
  const V3<float> h{0.0f, 0.0f, 1.0f};
  strf(h, s2_of(h));
  const std::complex<float> plain = mhv(2);
  MK::Call_Options o;
  o.Chirality = true;
  strf(h, s2_of(h), o);
  EXPECT_NEAR(std::imag(plain), R0, 1e-7);  // -i sigma mI with sigma = -1
  EXPECT_NEAR(std::imag(mhv(2)), -std::imag(plain), 1e-7);
  EXPECT_EQ(std::real(mhv(2)), std::real(plain));
}

// A domain matrix that exchanges a and c: mode "T" turns the scattering vector, any other mode the moments.
TEST(Strf_Magnetic, DomainsTurnTheScatteringVectorOrTheMoments) {
  fresh_job();
  // An a = c cell, so that exchanging the axes keeps the metric.
  RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, 3, 5.0f);
  MK::Magnetic_Domain dom;
  dom.Matrix = {0, 0, 1, 0, 1, 0, 1, 0, 0};
  const V3<float> a_star{1.0f, 0.0f, 0.0f};
  const float s2 = s2_of(a_star);
  EXPECT_NEAR(strf(a_star, s2), 0.0, 1e-7);
  MK::Call_Options o;
  o.Domain = &dom;
  dom.Mode = 'T';
  EXPECT_NEAR(strf(a_star, s2, o), R0 * R0, 1e-6);
  dom.Mode = 'N';
  EXPECT_NEAR(strf(a_star, s2, o), R0 * R0, 1e-6);
  EXPECT_NEAR(std::real(mhv(3)), R0, 1e-7);  // the moment now along c
  // A translation moves the positions: half a cell along a gives the phase pi.
  dom.Matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  dom.Has_Translation = true;
  dom.Translation = {0.5f, 0.0f, 0.0f};
  const V3<float> c_star{1.0f, 0.0f, 1.0f};
  strf(c_star, s2_of(c_star), o);
  EXPECT_NEAR(std::real(mhv(1)), -R0, 1e-6);
}

TEST(Strf_Magnetic, FastVariantWithTheSameFormFactorsGivesTheSameValue) {
  fresh_job();
  RD::Phase(1).Nat = 2;
  RD::Atoms(2) = RD::Atoms(1);
  RD::Atoms(2).Val(RD::atom::X) = 0.3f;
  RD::Atoms(2).Val(RD::atom::Rz) = 2.0f;
  RD::Scattering_Entry& s = RD::Pattern(1).Scat(1);
  s.Table(1) = 0.4f;
  s.Table(2) = 12.0f;
  s.Table(7) = 0.6f;
  species_store().Atom_Mag_Species(2, 1) = 1;
  const V3<float> h{1.0f, 1.0f, 0.5f};
  const float s2 = s2_of(h);
  const double slow = strf(h, s2);
  const std::complex<float> m1 = mhv(1), m3 = mhv(3);
  const float f = 0.4f * std::exp(-12.0f * s2) + 0.6f;
  // Reflection 3 of a range that starts at 5: rows nat (5 - 3) + j.
  D::VAR(5, 2) = f;
  D::VAR(6, 2) = f;
  float fast = 0.0f;
  MK::Strf_Magnetic_Fast(1, 5, 3, 1, 1, 2, 0, 1, h, s2, fast);
  EXPECT_EQ(static_cast<double>(fast), slow);
  EXPECT_EQ(D::Mhv(1, 3), m1);
  EXPECT_EQ(D::Mhv(3, 3), m3);
}

// ------------------------------------------------------------------------------------------------ derivatives

// Every refined parameter of a two-atom phase of two operators with a propagation vector; the multiplier of
// one parameter is 2, of another -0.5 (they enter by their value).
TEST(Strf_Magnetic, DerivativesEqualCentralDifferences) {
  for (const int jbt : {1, -1}) {
    for (const int cen : {1, 2}) {
      fresh_job(jbt);
      RD::Phase_Record& ph = RD::Phase(1);
      ph.Nat = 2;
      ph.Nsym = 2;
      ph.Cen = cen;
      ph.Op(2).Rot = diagonal_rotation(-1, -1, 1);
      ph.Op(2).Tr = {0.5f, 0.0f, 0.5f};
      ph.MagM(1, 2).Rot = -diagonal_rotation(-1, -1, 1);
      ph.MagM(1, 2).Ph = 0.1f;
      ph.Nvk = 1;
      RD::Restraints(1).Kvec(1).K = {0.0f, 0.0f, 0.31f};
      RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, 5, 103.0f);
      RD::Atoms(2) = RD::Atoms(1);
      species_store().Atom_Mag_Species(2, 1) = 1;
      // An atom with a moment and beta lines (as in a crystal-and-magnetic phase): its betas are differentiated.
      RD::Atoms(1).N_t = 3;
      // Slots 1-12, then the six betas.
      const float values[2][18] = {{0.11f, 0.23f, 0.37f, 0.6f, 0.9f, 1.2f, 30.0f, 50.0f, 0.4f, 20.0f, 70.0f, 0.13f,
                                    0.012f, 0.018f, 0.015f, 0.003f, -0.0024f, 0.0015f},
                                   {0.61f, 0.17f, 0.83f, 0.3f, 1.0f, 2.1f, 110.0f, 40.0f, 0.3f, 200.0f, 30.0f, 0.2f,
                                    0.01f, 0.02f, 0.008f, 0.0f, 0.0f, 0.0f}};
      for (int a = 1; a <= 2; ++a)
        for (int k = 1; k <= 18; ++k) RD::Atoms(a).Val(k) = values[a - 1][k - 1];
      if (jbt > 0)
        for (int a = 1; a <= 2; ++a)
          for (int k = RD::atom::Moment_First; k <= RD::atom::Moment_Last; ++k) RD::Atoms(a).Val(k) *= 0.02f;
      int np = 0;
      for (int k = 1; k <= 18; ++k) {
        RD::Atoms(1).Num(k) = ++np;
        RD::Atoms(1).Code(k) = k == 3 ? 2.0f : k == 7 ? -0.5f : 1.0f;
      }
      RD::Run.N_Refined = np;
      const V3<float> h{1.0f, 2.0f, 1.31f};
      const float s2 = monoclinic_s2(1.31);
      MK::Call_Options o;
      o.Ivk = 1;
      D::DERIV.fill_zero();
      const double f0 = strf(h, s2, o);
      ASSERT_GT(f0, 0.0) << jbt << " " << cen;
      std::vector<double> deriv(19);
      for (int n = 1; n <= np; ++n) deriv[static_cast<size_t>(n)] = D::DERIV(n);
      RD::Run.N_Refined = 0;
      for (int k = 1; k <= 18; ++k) {
        const float v0 = RD::Atoms(1).Val(k);
        // Written through the rows' write access each time, as the kernels that keep atom values need.
        const auto set = [k](float x) { RD::Atoms(1).Val(k) = x; };
        const float step = k <= 3 || k >= RD::atom::MagPh ? 1e-3f : 1e-2f * std::max(1.0f, std::fabs(v0));
        set(v0 + step);
        MK::Clear_Moments_Ready();
        const double fp = strf(h, s2, o);
        set(v0 - step);
        MK::Clear_Moments_Ready();
        const double fm = strf(h, s2, o);
        set(v0);
        const double fd = static_cast<double>(RD::Atoms(1).Code(k)) * (fp - fm) / (2.0 * static_cast<double>(step));
        const bool imaginary_column = k >= RD::atom::Ix && k <= RD::atom::Iz;
        if (cen == 2 && imaginary_column) {
          EXPECT_EQ(deriv[static_cast<size_t>(k)], 0.0) << jbt << " cen 2 slot " << k;
          continue;
        }
        EXPECT_NEAR(deriv[static_cast<size_t>(k)], fd, 1e-3 * std::fabs(fd) + 1e-4 * f0)
            << "Jbt " << jbt << " cen " << cen << " slot " << k;
      }
      // The atom of a purely magnetic phase (N_t 1) gets no beta derivatives; the others stay.
      RD::Atoms(1).N_t = 1;
      RD::Run.N_Refined = np;
      D::DERIV.fill_zero();
      MK::Clear_Moments_Ready();
      strf(h, s2, o);
      for (int k = 1; k <= 18; ++k) {
        const bool beta = k >= RD::atom::Beta_First && k <= RD::atom::Beta_Last;
        EXPECT_EQ(static_cast<double>(D::DERIV(k)), beta ? 0.0 : deriv[static_cast<size_t>(k)]) << "N_t 1 slot " << k;
      }
      RD::Run.N_Refined = 0;
      MK::Clear_Moments_Ready();
    }
  }
}

}  // namespace
