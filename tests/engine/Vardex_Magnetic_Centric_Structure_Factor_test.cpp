// Magnetic structure factor from helix amplitudes and angles: the closed form of a helix at the origin, the
// perpendicular components of equal length, the centric set, chirality, and every derivative against a central
// difference.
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
#include "structure_factors/Vardex_Magnetic_Centric_Structure_Factor.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace MK = Vardex_Magnetic_Structure_Factor;
namespace MC = Vardex_Magnetic_Centric_Structure_Factor;
using vx::rt::V3;
using namespace magnetic_kernel_test;

constexpr double R0 = 0.269542;
constexpr int Mr = RD::atom::Moment_First, Mi = Mr + 1, Chi = Mr + 2, Phi = Mr + 3, Theta = Mr + 4;

// One Jbt -1 Hel 2 phase of one operator, one atom at the origin with Mr = Mi = 1 and all angles 0 (real component
// along a, imaginary along b), form factor 1.
void fresh_job() {
  magnetic_kernel_test::reset_job();
  RD::Phase_Record& ph = magnetic_kernel_test::one_operator_phase(-1);
  ph.Hel = 2;
  ph.MagM(1, 1).Rot = ph.Op(1).Rot;
  RD::Control_Atom_Record& at = magnetic_kernel_test::unit_atom();
  at.Mag = 1;
  at.Val(Mr) = 1.0f;
  at.Val(Mi) = 1.0f;
}

double strf(const V3<float>& h, float s2, const MC::Call_Options& o = {}) {
  const RD::Phase_Record& ph = RD::Phase(1);
  float f2 = 0.0f;
  MC::Strf_Magnetic_Centric(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, h, s2, f2, o);
  return static_cast<double>(f2);
}

TEST(Strf_Magnetic_Centric, HelixAtTheOrigin) {
  fresh_job();
  const V3<float> c_star{0.0f, 0.0f, 1.0f}, a_star{1.0f, 0.0f, 0.0f};
  // (R + i I)/2 with R along a and I along b: both perpendicular to c*, only I to a*.
  EXPECT_NEAR(strf(c_star, s2_of(c_star)), 0.5 * R0 * R0, 1e-7);
  EXPECT_NEAR(std::real(D::Mhv(1, 1)), 0.5 * R0, 1e-7);
  EXPECT_NEAR(std::imag(D::Mhv(2, 1)), 0.5 * R0, 1e-7);
  EXPECT_NEAR(strf(a_star, s2_of(a_star)), 0.25 * R0 * R0, 1e-7);
  // Chirality turns the imaginary component: the same intensity, the conjugate b part.
  MC::Call_Options o;
  o.Chirality = true;
  EXPECT_NEAR(strf(c_star, s2_of(c_star), o), 0.5 * R0 * R0, 1e-7);
  EXPECT_NEAR(std::imag(D::Mhv(2, 1)), -0.5 * R0, 1e-7);
  // A centric set: twice the cosine sum of the real component, nothing of Mi.
  RD::Phase(1).Cen = 2;
  RD::Atoms(1).Val(RD::atom::X) = 0.1f;
  const V3<float> h{0.0f, 1.0f, 0.0f};
  const double f2 = strf(h, s2_of(h));
  for (int m = 1; m <= 3; ++m) EXPECT_EQ(std::imag(D::Mhv(m, 1)), 0.0f) << m;
  EXPECT_NEAR(f2, std::pow(R0, 2), 1e-6);
  RD::Atoms(1).Val(Mi) = 3.0f;
  MK::Clear_Moments_Ready();
  EXPECT_EQ(strf(h, s2_of(h)), f2);
}

TEST(Strf_Magnetic_Centric, ComponentsArePerpendicularAndChiTurnsThem) {
  const float angles[][3] = {{0.0f, 0.0f, 0.0f}, {30.0f, 40.0f, 50.0f}, {-120.0f, 200.0f, 95.0f}};
  for (const auto& a : angles) {
    V3<float> re{}, im{};
    MC::Helix_Components(2.0f, 2.0f, a[0], a[1], a[2], re, im);
    const double dot = re(1) * im(1) + re(2) * im(2) + re(3) * im(3);
    EXPECT_NEAR(dot, 0.0, 1e-6) << a[0];
    EXPECT_NEAR(std::hypot(re(1), re(2), re(3)), 2.0, 1e-6) << a[0];
    EXPECT_NEAR(std::hypot(im(1), im(2), im(3)), 2.0, 1e-6) << a[0];
    // Chi 90 brings the real component where the imaginary one was.
    V3<float> re90{}, im90{};
    MC::Helix_Components(2.0f, 2.0f, a[0] + 90.0f, a[1], a[2], re90, im90);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(re90(i), im(i), 1e-5) << a[0];
  }
}

// Every refined parameter of a two-atom phase of two operators (a magnetic matrix with a phase) with a propagation
// vector in a monoclinic cell, acentric and centric; multipliers 2 and -0.5 enter by their value.
TEST(Strf_Magnetic_Centric, DerivativesEqualCentralDifferences) {
  for (const int cen : {1, 2}) {
    fresh_job();
    RD::Phase_Record& ph = RD::Phase(1);
    ph.Nat = 2;
    ph.Nsym = 2;
    ph.Cen = cen;
    ph.Op(2).Rot = diagonal_rotation(-1, -1, 1);
    ph.Op(2).Tr = {0.5f, 0.0f, 0.5f};
    ph.MagM(1, 2).Rot = -diagonal_rotation(-1, -1, 1);
    ph.MagM(1, 2).Ph = 0.1f;
    ph.Nvk = 1;
    ph.SpG.Lattice_Letter = "P";
    RD::Restraints(1).Kvec(1).K = {0.0f, 0.0f, 0.31f};
    RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, 5, 103.0f);
    RD::Atoms(2) = RD::Atoms(1);
    species_store().Atom_Mag_Species(2, 1) = 1;
    // An atom with a moment and beta lines (as in a crystal-and-magnetic phase): its betas are differentiated.
    RD::Atoms(1).N_t = 3;
    const float values[2][12] = {{0.11f, 0.23f, 0.37f, 0.6f, 0.9f, 1.2f, 0.8f, 30.0f, 50.0f, 70.0f, 0.0f, 0.13f},
                                 {0.61f, 0.17f, 0.83f, 0.3f, 1.0f, 2.1f, 1.4f, 110.0f, 40.0f, 20.0f, 0.0f, 0.2f}};
    for (int a = 1; a <= 2; ++a)
      for (int k = 1; k <= 12; ++k) RD::Atoms(a).Val(k) = values[a - 1][k - 1];
    const float betas[6] = {0.012f, 0.018f, 0.015f, 0.003f, -0.0024f, 0.0015f};
    for (int k = 0; k < 6; ++k) RD::Atoms(1).Val(RD::atom::Beta_First + k) = betas[k];
    std::vector<int> slots = {RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Biso, RD::atom::Occ, Mr, Mi,
                              Chi, Phi, Theta, RD::atom::MagPh};
    for (int k = 0; k < 6; ++k) slots.push_back(RD::atom::Beta_First + k);
    int np = 0;
    for (const int k : slots) {
      RD::Atoms(1).Num(k) = ++np;
      RD::Atoms(1).Code(k) = k == RD::atom::Z ? 2.0f : k == Phi ? -0.5f : 1.0f;
    }
    RD::Run.N_Refined = np;
    const V3<float> h{1.0f, 2.0f, 1.31f};
    const float s2 = monoclinic_s2(1.31);
    MC::Call_Options o;
    o.Ivk = 1;
    D::DERIV.fill_zero();
    const double f0 = strf(h, s2, o);
    ASSERT_GT(f0, 0.0) << cen;
    std::vector<double> deriv(static_cast<size_t>(np) + 1);
    for (int n = 1; n <= np; ++n) deriv[static_cast<size_t>(n)] = D::DERIV(n);
    RD::Run.N_Refined = 0;
    int n = 0;
    for (const int k : slots) {
      ++n;
      const float v0 = RD::Atoms(1).Val(k);
      // Written through the rows' write access each time, as the kernels that keep atom values need.
      const auto set = [k](float x) { RD::Atoms(1).Val(k) = x; };
      const bool small = k <= RD::atom::Z || k == RD::atom::MagPh || k >= RD::atom::Beta_First;
      const float step = small ? 1e-3f : k >= Chi && k <= Theta ? 0.2f : 1e-2f;
      set(v0 + step);
      MK::Clear_Moments_Ready();
      const double fp = strf(h, s2, o);
      set(v0 - step);
      MK::Clear_Moments_Ready();
      const double fm = strf(h, s2, o);
      set(v0);
      const double fd = static_cast<double>(RD::Atoms(1).Code(k)) * (fp - fm) / (2.0 * static_cast<double>(step));
      if (cen == 2 && k == Mi) {
        EXPECT_EQ(deriv[static_cast<size_t>(n)], 0.0) << "cen 2 Mi";
        continue;
      }
      EXPECT_NEAR(deriv[static_cast<size_t>(n)], fd, 1e-3 * std::fabs(fd) + 1e-4 * f0) << "cen " << cen << " slot " << k;
    }
    // The atom of a purely magnetic phase (N_t 1) gets no beta derivatives; the others stay.
    RD::Atoms(1).N_t = 1;
    RD::Run.N_Refined = np;
    D::DERIV.fill_zero();
    MK::Clear_Moments_Ready();
    strf(h, s2, o);
    n = 0;
    for (const int k : slots) {
      ++n;
      const bool beta = k >= RD::atom::Beta_First && k <= RD::atom::Beta_Last;
      EXPECT_EQ(static_cast<double>(D::DERIV(n)), beta ? 0.0 : deriv[static_cast<size_t>(n)]) << "N_t 1 slot " << k;
    }
    RD::Run.N_Refined = 0;
    MK::Clear_Moments_Ready();
  }
}

}  // namespace
