// The user's conical model: the closed forms of one moment at the origin (along and across the cone axis, the
// rotating component along it), the warnings once per cycle, every derivative against a central difference; the
// magnetic supercell of propagation vectors and the moment of an atom at a lattice translation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "constants/Vardex_Constants.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/magnetic_kernel_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_User_Structure_Factor.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace MK = Vardex_Magnetic_Structure_Factor;
namespace MU = Vardex_Magnetic_User_Structure_Factor;
using vx::rt::V3;
using namespace magnetic_kernel_test;

constexpr double R0 = 0.269542;
constexpr int Mom = RD::atom::Moment_First, Phic = Mom + 1, Phase = Mom + 2, Axis_Phi = Mom + 3, Axis_Theta = Mom + 4;

// One Jbt 5 phase, no operator, one atom at the origin with Mom 1, Phic 0, the cone axis along c, form factor 1.
void fresh_job() {
  magnetic_kernel_test::reset_job();
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 5;
  ph.Nat = 1;
  ph.Cen = 1;
  ph.Nvk_Sign = "N";
  ph.SpG.Lattice_Letter = "P";
  magnetic_kernel_test::unit_atom().Val(Mom) = 1.0f;
}

double strf(const V3<int>& hkl, const V3<float>& h, int ivk, int nsym = 0, int cen = 1) {
  float f2 = 0.0f;
  MU::Strf_Magnetic_User(1, 1, 1, nsym, RD::Phase(1).Nat, 0, cen, hkl, h, s2_of(h), f2, ivk);
  return static_cast<double>(f2);
}

TEST(Strf_Magnetic_User, ConeAlongC) {
  fresh_job();
  EXPECT_NEAR(strf({0, 0, 1}, {0.0f, 0.0f, 1.0f}, 0), 0.0, 1e-9);
  EXPECT_NEAR(strf({1, 0, 0}, {1.0f, 0.0f, 0.0f}, 0), R0 * R0, 1e-7);
  EXPECT_NEAR(R0 * R0, 0.0726529, 1e-7);
  // The rotating component is sin Phic: none with Phic 0.
  RD::Phase(1).Nvk = 2;
  RD::Restraints(1).Kvec(1).K = {0.0f, 0.0f, 0.3f};
  EXPECT_NEAR(strf({0, 0, 1}, {0.0f, 0.0f, 1.3f}, 1), 0.0, 1e-9);
  // Phic 90: nothing at the nuclear reflections, (1 + 1)/4 of r0^2 at a satellite along the axis.
  fresh_job();
  RD::Atoms(1).Val(Phic) = 90.0f;
  RD::Phase(1).Nvk = 2;
  RD::Restraints(1).Kvec(1).K = {0.0f, 0.0f, 0.3f};
  EXPECT_NEAR(strf({1, 0, 0}, {1.0f, 0.0f, 0.0f}, 0), 0.0, 1e-9);
  EXPECT_NEAR(strf({0, 0, 1}, {0.0f, 0.0f, 1.3f}, 1), 0.5 * R0 * R0, 1e-7);
  EXPECT_NEAR(0.5 * R0 * R0, 0.0363264, 1e-7);
}

// A centric declaration and listed operators are named once per cycle and change nothing.
TEST(Strf_Magnetic_User, WarningsOncePerCycle) {
  engine_test::Scratch_Folder folder("user_warn");
  fresh_job();
  const double plain = strf({1, 0, 0}, {1.0f, 0.0f, 0.0f}, 0);
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(Vardex_Constants::Listing_Unit, "user_warn.out", o);
  MK::Clear_Moments_Ready();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(strf({1, 0, 0}, {1.0f, 0.0f, 0.0f}, 0, 3, 2), plain);
  vx::rt::close(Vardex_Constants::Listing_Unit);
  EXPECT_EQ(engine_test::file_lines("user_warn.out"),
            (std::vector<std::string>{" Warning! ICENT should be equal to 1", " Warning! NSYM should be equal to 0"}));
}

// Two atoms, a refined Phase (folded), a satellite and a nuclear reflection in a monoclinic cell with a tilted
// axis; multipliers 2 and -0.5 enter by their value.
TEST(Strf_Magnetic_User, DerivativesEqualCentralDifferences) {
  for (const int ivk : {0, 1}) {
    fresh_job();
    RD::Phase_Record& ph = RD::Phase(1);
    ph.Nat = 2;
    ph.Nvk = 2;
    RD::Restraints(1).Kvec(1).K = {0.0f, 0.0f, 0.31f};
    RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, 5, 103.0f);
    RD::Atoms(2) = RD::Atoms(1);
    species_store().Atom_Mag_Species(2, 1) = 1;
    const float values[2][10] = {{0.11f, 0.23f, 0.37f, 0.6f, 0.9f, 2.2f, 35.0f, 0.13f, 30.0f, 50.0f},
                                 {0.61f, 0.17f, 0.83f, 0.3f, 1.0f, 1.4f, 60.0f, 0.2f, 0.0f, 0.0f}};
    for (int a = 1; a <= 2; ++a)
      for (int k = 1; k <= 10; ++k) RD::Atoms(a).Val(k) = values[a - 1][k - 1];
    const std::vector<int> slots = {RD::atom::X, RD::atom::Y, RD::atom::Z, RD::atom::Biso, RD::atom::Occ,
                                    Mom, Phic, Phase, Axis_Phi, Axis_Theta};
    int np = 0;
    for (const int k : slots) {
      RD::Atoms(1).Num(k) = ++np;
      RD::Atoms(1).Code(k) = k == RD::atom::Z ? 2.0f : k == Phic ? -0.5f : 1.0f;
    }
    RD::Run.N_Refined = np;
    const V3<int> hkl{1, 2, 1};
    const V3<float> h{1.0f, 2.0f, ivk ? 1.31f : 1.0f};
    const float s2 = monoclinic_s2(static_cast<double>(h(3)));
    const auto value = [&] {
      float f2 = 0.0f;
      MU::Strf_Magnetic_User(1, 1, 1, 0, 2, 0, 1, hkl, h, s2, f2, ivk);
      return static_cast<double>(f2);
    };
    D::DERIV.fill_zero();
    MK::Clear_Moments_Ready();
    const double f0 = value();
    ASSERT_GT(f0, 0.0) << ivk;
    std::vector<double> deriv(static_cast<size_t>(np) + 1);
    for (int n = 1; n <= np; ++n) deriv[static_cast<size_t>(n)] = D::DERIV(n);
    // The value alone, as the slopes in a refined vector take it: the same F2, and DERIV left as it was.
    float only = 0.0f;
    MU::Strf_Magnetic_User(1, 1, 1, 0, 2, 0, 1, hkl, h, s2, only, ivk, true);
    EXPECT_EQ(static_cast<double>(only), f0) << ivk;
    for (int n = 1; n <= np; ++n) EXPECT_EQ(static_cast<double>(D::DERIV(n)), deriv[static_cast<size_t>(n)]) << n;
    RD::Run.N_Refined = 0;
    int n = 0;
    for (const int k : slots) {
      ++n;
      const float v0 = RD::Atoms(1).Val(k);
      // Written through the rows' write access each time, as the kernels that keep atom values need.
      const auto set = [k](float x) { RD::Atoms(1).Val(k) = x; };
      const float step = k <= RD::atom::Z || k == Phase ? 1e-3f : k == Phic || k >= Axis_Phi ? 0.2f : 1e-2f;
      set(v0 + step);
      MK::Clear_Moments_Ready();
      const double fp = value();
      set(v0 - step);
      MK::Clear_Moments_Ready();
      const double fm = value();
      set(v0);
      const double fd = static_cast<double>(RD::Atoms(1).Code(k)) * (fp - fm) / (2.0 * static_cast<double>(step));
      EXPECT_NEAR(deriv[static_cast<size_t>(n)], fd, 1e-3 * std::fabs(fd) + 1e-4 * f0) << "ivk " << ivk << " slot " << k;
    }
    MK::Clear_Moments_Ready();
  }
}

TEST(Magnetic_Supercell_Factors, SmallestCommonSupercell) {
  const struct {
    std::vector<V3<float>> k;
    V3<int> m;
    bool ok;
  } rows[] = {
      {{}, {1, 1, 1}, true},
      {{{0.5f, 0.0f, 1.0f}}, {2, 1, 1}, true},
      {{{0.5f, 1.0f / 3.0f, 0.25f}, {0.0f, 0.5f, 1.0f / 6.0f}}, {2, 6, 12}, true},
      // The error counts over the supercell: 80 cells of 0.0125 close exactly, 75 only to 0.0625.
      {{{0.0125f, 0.0f, 0.0f}}, {80, 1, 1}, true},
      {{{-0.2f, 0.0f, 0.0f}}, {5, 1, 1}, true},
      // Any component has some g up to 1000 within 1/1000 of an integer (Dirichlet): 81 x 0.1234567 = 9.99999.
      {{{0.0f, 0.0f, 0.1234567f}}, {1, 1, 81}, true},
  };
  for (const auto& r : rows) {
    fresh_job();
    RD::Phase(1).Nvk = static_cast<int>(r.k.size());
    for (size_t i = 0; i < r.k.size(); ++i) RD::Restraints(1).Kvec(static_cast<int>(i + 1)).K = {r.k[i](1), r.k[i](2), r.k[i](3)};
    V3<int> m{};
    std::string message;
    EXPECT_EQ(MU::Magnetic_Supercell_Factors(1, m, message), r.ok) << r.k.size();
    EXPECT_EQ(m, r.m) << r.k.size();
    EXPECT_EQ(message.empty(), r.ok) << message;
  }
}

TEST(Moment_At_Translation, FourierComponentsAtALatticeTranslation) {
  fresh_job();
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 1;
  RD::Control_Atom_Record& at = RD::Atoms(1);
  at.Val(RD::atom::Rx) = 2.0f;
  at.Val(RD::atom::Iy) = 1.0f;
  // Without vectors the real part everywhere.
  EXPECT_EQ(MU::Moment_At_Translation(1, 1, {3, 1, 2}), (V3<float>{2.0f, 0.0f, 0.0f}));
  // k = (0 0 1/4): R cos(pi l / 2) + I sin(pi l / 2).
  MK::Clear_Moments_Ready();
  ph.Nvk = 1;
  at.Vek = 1;
  RD::Restraints(1).Kvec(1).K = {0.0f, 0.0f, 0.25f};
  const struct {
    int l;
    float x, y;
  } rows[] = {{0, 2.0f, 0.0f}, {1, 0.0f, 1.0f}, {2, -2.0f, 0.0f}, {3, 0.0f, -1.0f}};
  for (const auto& r : rows) {
    const V3<float> m = MU::Moment_At_Translation(1, 1, {5, -2, r.l});
    EXPECT_NEAR(m(1), r.x, 1e-6) << r.l;
    EXPECT_NEAR(m(2), r.y, 1e-6) << r.l;
    EXPECT_NEAR(m(3), 0.0f, 1e-6) << r.l;
  }
}

}  // namespace
