// Nuclear and magnetic structure factors of a phase given by its magnetic group: the parts each reflection kind
// takes (IHKL 0, 1, 2, MAG_ONLY), a moment along and across the scattering vector, the spherical description
// against the Cartesian one, the magnetic matrices of time-reversed operators, and every derivative against a
// central difference.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Nuclear_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace NM = Vardex_Nuclear_Magnetic_Structure_Factor;
using vx::rt::M3;
using vx::rt::V3;

constexpr double R0 = 0.26954200863838196;
constexpr float B = 0.5f;  // the nuclear scattering length of the fixture's species

auto& species_store() { return Vardex_Test_Access::values<SD::Scattering_Data_Store>(); }

// Operator k of the phase's magnetic group: rotation r, translation t, time reversal tr (moment matrix
// tr det(r) r).
void set_operator(int k, const M3<int>& r, const V3<float>& t, int tr) {
  auto& g = RD::Phase(1).MGp;
  g.Operators(k).Rotation = r;
  g.Operators(k).Translation = t;
  int det = 0;
  det = r(1, 1) * (r(2, 2) * r(3, 3) - r(2, 3) * r(3, 2)) - r(1, 2) * (r(2, 1) * r(3, 3) - r(2, 3) * r(3, 1)) +
        r(1, 3) * (r(2, 1) * r(3, 2) - r(2, 2) * r(3, 1));
  g.Magnetic_Operators(k).Moment_Rotation = r * (tr * det);
  g.Magnetic_Operators(k).Time_Reversal = static_cast<float>(tr);
}

// One pattern, one Jbt 10 phase given by a group of the identity alone, one atom at the origin scattering
// with b = 0.5 and carrying the moment (0, 0, 1) along c with <j0> = 1; both parts of the reflection formed.
void fresh_job(int jbt = 10, int nops = 1) {
  engine_test::allocate_kernel_arrays();
  RD::Set_Control_Defaults();
  RD::Clear_Phase_Record(RD::Phase(1));
  for (int a = 1; a <= 4; ++a) {
    RD::Atoms(a) = RD::Control_Atom_Record{};
    species_store().Atom_Species(a, 1) = 0;
    species_store().Atom_Mag_Species(a, 1) = 0;
  }
  RD::Run.N_Refined = 0;
  RD::Run.Cry = 0;
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Pattern(1).Nsc = 0;
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = jbt;
  ph.Isy = 2;
  ph.Nat = 1;
  ph.Cen = 1;
  ph.Magnetic_Group = RD::L_True;
  ph.MGp.Multiplicity = nops;
  ph.MGp.Operators.allocate(nops);
  ph.MGp.Magnetic_Operators.allocate(nops);
  set_operator(1, M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}, V3<float>{}, 1);
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  const float cell[6] = {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f};
  for (int i = 1; i <= 6; ++i) RD::Set_Cell(pp.Cell, i, cell[i - 1]);
  RD::Scattering_Entry& n = RD::Pattern(1).Scat(1);
  n = RD::Scattering_Entry{};
  n.Symbol = "NTST";
  n.Table(9) = B;
  RD::Scattering_Entry& m = RD::Pattern(1).Scat(2);
  m = RD::Scattering_Entry{};
  m.Symbol = "MTST";
  m.Table(7) = 1.0f;
  species_store().Atom_Species(1, 1) = 1;
  species_store().Atom_Mag_Species(1, 1) = 2;
  RD::Control_Atom_Record& at = RD::Atoms(1);
  at.Atom = "M1";
  at.N_t = 1;
  at.Mag = 1;
  at.Val(RD::atom::Occ) = 1.0f;
  at.Val(RD::atom::Rz) = 1.0f;
  D::IHKL(1, 1) = 2;
}

struct Parts {
  double n = 0.0, m = 0.0;
};

Parts strf(const V3<float>& h, float s2, const Vardex_Magnetic_Structure_Factor::Magnetic_Domain* domain = nullptr) {
  const RD::Phase_Record& ph = RD::Phase(1);
  float fn = 0.0f, fm = 0.0f;
  NM::Strf_Nuclear_Magnetic(1, 1, 1, ph.Nat, 0, ph.Cen, h, s2, fn, fm, domain);
  return {static_cast<double>(fn), static_cast<double>(fm)};
}

// s2 = 1/(4 d^2) of h in the orthogonal cell of the fixture.
float s2_of(const V3<float>& h) {
  const RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  double q = 0.0;
  for (int i = 1; i <= 3; ++i) q += std::pow(h(i) / pp.Cell(i), 2);
  return static_cast<float>(q / 4.0);
}

TEST(Strf_Nuclear_Magnetic, ReflectionKindsAndTheMomentAlongAndAcrossTheScatteringVector) {
  const V3<float> c_star{0.0f, 0.0f, 1.0f}, a_star{1.0f, 0.0f, 0.0f};
  struct Case {
    int ihkl;
    bool mag_only;
    double nuclear, magnetic_a;  // F2n, and F2m of (1 0 0)
  };
  const double b2 = static_cast<double>(B) * static_cast<double>(B);
  for (const Case& c : {Case{2, false, b2, R0 * R0}, Case{0, false, b2, 0.0}, Case{1, false, 0.0, R0 * R0},
                        Case{2, true, 0.0, R0 * R0}}) {
    SCOPED_TRACE(c.ihkl);
    fresh_job();
    D::IHKL(1, 1) = c.ihkl;
    if (c.mag_only) RD::Phase(1).MAG_ONLY = RD::L_True;
    const Parts a = strf(a_star, s2_of(a_star));
    EXPECT_NEAR(a.n, c.nuclear, 1e-6);
    EXPECT_NEAR(a.m, c.magnetic_a, 1e-7);
    // The moment along c does not scatter along c*.
    EXPECT_NEAR(strf(c_star, s2_of(c_star)).m, 0.0, 1e-7);
  }
  // The structure-factor vector of (1 0 0) holds the moment along c.
  fresh_job();
  strf(a_star, s2_of(a_star));
  EXPECT_NEAR(std::real(D::Mhv(3, 1)), R0, 1e-7);
  EXPECT_NEAR(std::abs(D::Mhv(1, 1)), 0.0, 1e-9);
}

TEST(Strf_Nuclear_Magnetic, TimeReversedOperatorsAndTheSphericalDescription) {
  // Two atoms related by (x+1/2, y+1/2, z+1/2) with time reversal: antiparallel moments along c, so (1 0 0)
  // sees both (h + k + l odd, 2 R0)^2 and the nuclear part cancels there.
  fresh_job(10, 2);
  set_operator(2, M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}, V3<float>{0.5f, 0.5f, 0.5f}, -1);
  const V3<float> a_star{1.0f, 0.0f, 0.0f}, b_c{0.0f, 1.0f, 1.0f};
  const Parts odd = strf(a_star, s2_of(a_star));
  EXPECT_NEAR(odd.n, 0.0, 1e-9);
  EXPECT_NEAR(odd.m, 4.0 * R0 * R0, 1e-6);
  const Parts even = strf(b_c, s2_of(b_c));
  EXPECT_NEAR(even.n, 4.0 * static_cast<double>(B) * static_cast<double>(B), 1e-6);
  EXPECT_NEAR(even.m, 0.0, 1e-9);
  // Jbt -10 with Rm 2 along the Cartesian z axis (theta 0) is Jbt 10 with Rz 2 in the orthogonal cell.
  RD::Atoms(1).Val(RD::atom::Rz) = 2.0f;
  const double cartesian = strf(a_star, s2_of(a_star)).m;
  RD::Phase(1).Jbt = -10;
  RD::Atoms(1).Val(RD::atom::Rm) = 2.0f;
  RD::Atoms(1).Val(RD::atom::Rphi) = 30.0f;
  RD::Atoms(1).Val(RD::atom::Rtheta) = 0.0f;
  EXPECT_NEAR(strf(a_star, s2_of(a_star)).m, cartesian, 1e-6 * cartesian);
  EXPECT_NEAR(cartesian, 16.0 * R0 * R0, 1e-5);
}

// A domain: a twin law turns the indices (the identity changes nothing), any other D turns the moment matrices
// (K D), and its translation moves the atoms to D x + t.
TEST(Strf_Nuclear_Magnetic, DomainsTurnTheIndicesOrTheMomentsAndMoveTheAtoms) {
  using Domain = Vardex_Magnetic_Structure_Factor::Magnetic_Domain;
  fresh_job(10, 2);
  set_operator(2, M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}, V3<float>{0.5f, 0.5f, 0.5f}, -1);
  RD::Atoms(1).Val(RD::atom::X) = 0.1f;
  const V3<float> h{1.0f, 0.0f, 0.0f};
  const Parts plain = strf(h, s2_of(h));
  Domain twin;
  twin.Mode = 'T';
  const Parts same = strf(h, s2_of(h), &twin);
  EXPECT_EQ(same.n, plain.n);
  EXPECT_EQ(same.m, plain.m);
  // u,w,v turns the moment along c (lattice units 1/7) to b: 6/7 along the unit axis b, still across (1 0 0).
  Domain turn;
  turn.Matrix = M3<int>{1, 0, 0, 0, 0, 1, 0, 1, 0};
  const Parts turned = strf(h, s2_of(h), &turn);
  EXPECT_EQ(turned.n, plain.n);
  EXPECT_NEAR(turned.m, plain.m * 36.0 / 49.0, 1e-6 * plain.m);
  // The same law on the indices: (0 1 0) becomes (0 0 1), along the moment (s2 of the reflection the law gives).
  twin.Matrix = turn.Matrix;
  const V3<float> k{0.0f, 1.0f, 0.0f}, l{0.0f, 0.0f, 1.0f};
  EXPECT_NEAR(strf(k, s2_of(l), &twin).m, 0.0, 1e-6 * plain.m);
  EXPECT_GT(strf(k, s2_of(k)).m, 0.0);
  // A translation of 1/8 along a moves the atoms from x 0.1 and 0.6 to 0.225 and 0.725: the phase of (2 0 0) turns
  // by a quarter, its modulus stays.
  Domain shifted;
  shifted.Has_Translation = true;
  shifted.Translation = V3<float>{0.125f, 0.0f, 0.0f};
  const V3<float> h2{2.0f, 0.0f, 0.0f};
  const Parts moved = strf(h2, s2_of(h2), &shifted);
  const float phase = std::atan2(D::BSFA(1, 1), D::ASFA(1, 1));
  const Parts still = strf(h2, s2_of(h2));
  const float phase0 = std::atan2(D::BSFA(1, 1), D::ASFA(1, 1));
  EXPECT_NEAR(moved.n, still.n, 1e-6 * still.n);
  EXPECT_NEAR(std::remainder(phase - phase0, 2.0f * 3.14159265f), 0.5f * 3.14159265f, 1e-5f);
}

// Every refined parameter of atom 1 of a two-atom, four-operator acentric phase in a monoclinic cell, with
// anomalous scattering, betas and a form factor that falls with s; the multiplier of one parameter is 2, of
// another -0.5 (they enter by their value). Without a domain, with the twofold axis along b turning the moments and
// moving the atoms by a translation, and as a twin law on the indices.
TEST(Strf_Nuclear_Magnetic, DerivativesEqualCentralDifferences) {
  using Domain = Vardex_Magnetic_Structure_Factor::Magnetic_Domain;
  Domain moved, twin;
  moved.Matrix = twin.Matrix = M3<int>{-1, 0, 0, 0, 1, 0, 0, 0, -1};
  moved.Has_Translation = true;
  moved.Translation = V3<float>{0.1f, 0.2f, 0.3f};
  twin.Mode = 'T';
  const struct {
    int jbt;
    const Domain* domain;
  } runs[] = {{10, nullptr}, {-10, nullptr}, {10, &moved}, {-10, &twin}};
  for (const auto& run : runs) {
    const int jbt = run.jbt;
    SCOPED_TRACE(run.domain == nullptr ? "no domain" : run.domain->Mode == 'T' ? "twin law" : "moved domain");
    fresh_job(jbt, 4);
    set_operator(2, M3<int>{-1, 0, 0, 0, -1, 0, 0, 0, 1}, V3<float>{0.5f, 0.0f, 0.5f}, -1);
    set_operator(3, M3<int>{-1, 0, 0, 0, 1, 0, 0, 0, -1}, V3<float>{0.0f, 0.5f, 0.0f}, 1);
    set_operator(4, M3<int>{1, 0, 0, 0, -1, 0, 0, 0, -1}, V3<float>{0.5f, 0.5f, 0.5f}, -1);
    RD::Phase(1).Nat = 2;
    RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, 5, 103.0f);
    RD::Pattern(1).Scat(1).Value2 = 0.1f;  // f''
    RD::Pattern(1).Scat(2).Table(1) = 0.4f;
    RD::Pattern(1).Scat(2).Table(2) = 2.0f;
    RD::Pattern(1).Scat(2).Table(7) = 0.6f;
    RD::Atoms(2) = RD::Atoms(1);
    RD::Atoms(1).N_t = 3;  // magnetic, with betas
    species_store().Atom_Species(2, 1) = 1;
    species_store().Atom_Mag_Species(2, 1) = 2;
    const float values[2][8] = {{0.11f, 0.23f, 0.37f, 0.6f, 0.9f, 1.2f, 0.5f, 0.8f},
                                {0.61f, 0.17f, 0.83f, 0.3f, 1.0f, 2.1f, -0.4f, 0.3f}};
    const float spherical[2][3] = {{2.5f, 30.0f, 50.0f}, {1.7f, 200.0f, 70.0f}};
    const float betas[6] = {0.004f, 0.006f, 0.003f, 0.001f, -0.0015f, 0.0008f};
    for (int a = 1; a <= 2; ++a) {
      for (int k = 1; k <= 8; ++k) RD::Atoms(a).Val(k) = values[a - 1][k - 1];
      if (jbt < 0)
        for (int k = 0; k < 3; ++k) RD::Atoms(a).Val(RD::atom::Moment_First + k) = spherical[a - 1][k];
    }
    for (int k = 0; k < 6; ++k) RD::Atoms(1).Val(RD::atom::Beta_First + k) = betas[k];
    std::vector<int> slots;
    for (int k = 1; k <= 8; ++k) slots.push_back(k);
    for (int k = RD::atom::Beta_First; k <= RD::atom::Beta_Last; ++k) slots.push_back(k);
    int np = 0;
    for (int k : slots) {
      RD::Atoms(1).Num(k) = ++np;
      RD::Atoms(1).Code(k) = k == 3 ? 2.0f : k == 7 ? -0.5f : 1.0f;
    }
    RD::Run.N_Refined = np;
    const V3<float> h{1.0f, 2.0f, 1.0f};
    const double sb = std::sin(103.0 * 3.14159265358979 / 180.0), cb = std::cos(103.0 * 3.14159265358979 / 180.0);
    const double q = (1.0 / 25.0 + 4.0 * sb * sb / 36.0 + 1.0 / 49.0 - 2.0 * cb / 35.0) / (sb * sb);
    const float s2 = static_cast<float>(q / 4.0);
    D::DERIV.fill_zero();
    const Parts p0 = strf(h, s2, run.domain);
    const double f0 = p0.n + p0.m;
    ASSERT_GT(p0.n, 0.0) << jbt;
    ASSERT_GT(p0.m, 0.0) << jbt;
    std::vector<double> deriv(static_cast<size_t>(np) + 1);
    for (int n = 1; n <= np; ++n) deriv[static_cast<size_t>(n)] = D::DERIV(n);
    RD::Run.N_Refined = 0;
    for (int i = 0; i < np; ++i) {
      const int k = slots[static_cast<size_t>(i)];
      const float v0 = RD::Atoms(1).Val(k);
      // Written through the rows' write access each time, as the kernels that keep atom values need.
      const auto set = [k](float x) { RD::Atoms(1).Val(k) = x; };
      const float step = k <= 3 ? 1e-3f : k >= RD::atom::Beta_First ? 2e-4f : 1e-2f * std::max(1.0f, std::fabs(v0));
      set(v0 + step);
      const Parts pp = strf(h, s2, run.domain);
      set(v0 - step);
      const Parts pm = strf(h, s2, run.domain);
      set(v0);
      const double fd =
          static_cast<double>(RD::Atoms(1).Code(k)) * ((pp.n + pp.m) - (pm.n + pm.m)) / (2.0 * static_cast<double>(step));
      EXPECT_NEAR(deriv[static_cast<size_t>(i + 1)], fd, 1e-3 * std::fabs(fd) + 1e-4 * f0)
          << "Jbt " << jbt << " slot " << k;
    }
  }
}

}  // namespace
