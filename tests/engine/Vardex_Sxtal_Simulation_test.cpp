// Single-crystal simulation: generated reflections of a crystal phase get the F2 of the full nuclear kernel and
// their extinction call; a magnetic phase's domain populations and chiral mixing, its BK tail and the records of
// the domain-contribution file; flipping-ratio sets from the lent kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine/engine_test_support.hpp"
#include "engine/magnetic_kernel_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reflections/Vardex_Sxtal_Data.hpp"
#include "reflections/Vardex_Sxtal_Reflections.hpp"
#include "reflections/Vardex_Sxtal_Simulation.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace NS = Vardex_Nuclear_Structure_Factor;
namespace MK = Vardex_Magnetic_Structure_Factor;
namespace SX = Vardex_Sxtal_Reflections;
namespace SM = Vardex_Sxtal_Simulation;
using vx::rt::V3;

auto& species_store() { return Vardex_Test_Access::values<SD::Scattering_Data_Store>(); }

void set_metric(float a, float b, float c) {
  RD::Phase_Pattern_Record& pp = RD::Phase_Pattern(1, 1);
  pp.Val(RD::slot::Metric_A) = 1.0f / (a * a);
  pp.Val(RD::slot::Metric_B) = 1.0f / (b * b);
  pp.Val(RD::slot::Metric_C) = 1.0f / (c * c);
}

// A P b n m crystal phase of two atoms, X-rays with f'' for one species, its reflections generated for Cry 4.
void crystal_job() {
  engine_test::allocate_kernel_arrays();
  RD::Set_Control_Defaults();
  RD::Clear_Phase_Record(RD::Phase(1));
  RD::Phase_Pattern(1, 1) = RD::Phase_Pattern_Record{};
  for (int a = 1; a <= 4; ++a) {
    RD::Atoms(a) = RD::Control_Atom_Record{};
    species_store().Atom_Species(a, 1) = 0;
    species_store().Atom_Mag_Species(a, 1) = 0;
  }
  RD::Run.Cry = 4;
  RD::Run.Nph = 1;
  RD::Run.N_Refined = 0;
  RD::Run.SC_Lambda = 0.71073f;
  RD::Pattern(1).Thmin = 2.0f;
  RD::Pattern(1).Thmax = 20.0f;
  RD::Pattern(1).Nsc = 0;
  RD::Phase_Record& ph = RD::Phase(1);
  ph.SpaceGroup_Symbol = "P b n m";
  CS::Set_SpaceGroup("P b n m", ph.SpG);
  ph.Nsym = ph.SpG.Reduced_Operator_Count;
  Vardex_Control_Reader::Read_Symmetry_Operator_Block(1, "P b n m", D::NMAGM);
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{5.0f, 5.5f, 7.5f}, V3<float>{90.0f, 90.0f, 90.0f}, RD::Phase_Cell(ph));
  set_metric(5.0f, 5.5f, 7.5f);
  ph.Nat = 2;
  for (int k = 1; k <= 2; ++k) {
    SD::Species_Slot& s = RD::Pattern(1).Scat(k);
    s = SD::Species_Slot{};
    s.Table(1) = 10.0f * static_cast<float>(k);
    s.Table(2) = 12.0f;
    s.Table(3) = 3.0f;
    s.Table(4) = 1.0f;
    s.Table(9) = 1.0f;
    s.Value1 = -0.5f;
    s.Value2 = k == 1 ? 2.0f : 0.0f;
  }
  const float xyz[2][3] = {{0.11f, 0.23f, 0.25f}, {0.37f, 0.08f, 0.61f}};
  for (int a = 1; a <= 2; ++a) {
    RD::Control_Atom_Record& at = RD::Atoms(a);
    for (int i = 1; i <= 3; ++i) at.Val(i) = xyz[a - 1][i - 1];
    at.Val(RD::atom::Biso) = 0.5f * static_cast<float>(a);
    at.Val(RD::atom::Occ) = 1.0f;
    at.N_t = 1;
    species_store().Atom_Species(a, 1) = a;
  }
}

struct Listing_Off {
  Listing_Off() : folder("sxtal_sim") {
    vx::rt::OpenOptions o;
    o.status = "replace";
    o.action = "write";
    vx::rt::open(7, "listing.out", o);
  }
  ~Listing_Off() { vx::rt::close(7); }
  engine_test::Scratch_Folder folder;
};

TEST(Simulate_Sxtal_Intensities, CrystalPhaseEqualsTheFullKernel) {
  crystal_job();
  Listing_Off listing;
  SX::Generate_Sxtal_Reflections(D::MaxREFLX, 1);
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_GT(n, 5);
  int calls = 0;
  SM::Simulate_Sxtal_Intensities(1, 1, [&](int p, int r, int k, const V3<float>&, float, float lambda) {
    EXPECT_EQ(p, 1);
    EXPECT_EQ(k, 1);
    EXPECT_EQ(lambda, 0.71073f);
    D::CORR(r, p) = 0.5f;
    ++calls;
  });
  // Once for each reflection, after its F2.
  EXPECT_EQ(calls, n);
  for (int i = 1; i <= n; ++i) {
    const int t = D::MaxREFLX + 1 - i;
    const int u = std::abs(D::IREFS(t, 1));
    const V3<float> h{static_cast<float>((u / 65536) % 256 - 128), static_cast<float>((u / 256) % 256 - 128),
                      static_cast<float>(u % 256 - 128)};
    float f2 = 0.0f;
    const float s2 = D::REFS(t, 4, 1) * D::REFS(t, 4, 1);
    NS::Strf_Nuclear(1, 1, 1, RD::Phase(1).Nsym, 2, 0, RD::Phase(1).Cen, h, s2, f2);
    EXPECT_NEAR(D::FF(t, 1), f2, 2e-5f * std::max(1.0f, f2)) << h(1) << " " << h(2) << " " << h(3);
    EXPECT_EQ(D::CORR(t, 1), 0.5f);
  }
  // Without an extinction call there is no correction.
  SM::Simulate_Sxtal_Intensities(1, 2);
  EXPECT_EQ(D::CORR(D::MaxREFLX, 1), 1.0f);
}

// One magnetic atom at the origin (moment along a) of a Jbt 1 phase, with two domains: the identity and a
// rotation that turns the moment onto b.
void magnetic_job() {
  magnetic_kernel_test::reset_job();
  RD::Run.Cry = 4;
  RD::Run.Nph = 1;
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Phase_Record& ph = magnetic_kernel_test::one_operator_phase(1);
  ph.MagM(1, 1).Rot = ph.Op(1).Rot;
  RD::Control_Atom_Record& at = magnetic_kernel_test::unit_atom();
  at.Mag = 1;
  at.Val(RD::atom::Rx) = 1.0f;
  set_metric(5.0f, 6.0f, 7.0f);
  const int hkl[3][3] = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    const int t = D::MaxREFLX - i;
    D::IREFS(t, 1) = (hkl[i][0] + 128) * 65536 + (hkl[i][1] + 128) * 256 + (hkl[i][2] + 128);
    D::IHKL(t, 1) = 0;
  }
  RD::Phase_Pattern(1, 1).N_Refl = 3;
}

std::vector<float> simulated() {
  MK::Clear_Moments_Ready();
  SM::Simulate_Sxtal_Intensities(1, 1);
  std::vector<float> v;
  for (int i = 0; i < 3; ++i) v.push_back(D::FF(D::MaxREFLX - i, 1));
  return v;
}

TEST(Simulate_Sxtal_Intensities, MagneticDomainsAndChiralMixing) {
  magnetic_job();
  const std::vector<float> plain = simulated();
  EXPECT_GT(plain[0], 0.0f);
  // The magnetic part is kept in the tail of BK.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(D::BK(D::MaxPOINT - i, 1), plain[static_cast<size_t>(i)]) << i;
  // Chiral fraction 0: the first kernel value.
  RD::Phase(1).Chiral_Flag = 1;
  RD::Phase_Pattern(1, 1).Val(RD::slot::Chiral_Fraction) = 0.0f;
  EXPECT_EQ(simulated(), plain);
  RD::Phase(1).Chiral_Flag = 0;

  RD::Magnetic_Domain_Set& set = RD::Run.Domain_Sets(1);
  set = RD::Magnetic_Domain_Set{};
  set.N_Domains = 2;
  set.Rotation(1) = vx::rt::M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1};
  set.Rotation(2) = vx::rt::M3<int>{0, 1, 0, -1, 0, 0, 0, 0, 1};
  set.Population(1, 1) = 1.0f;
  set.Population(1, 2) = 0.0f;
  RD::Phase(1).Domain_Set = 1;
  EXPECT_EQ(simulated(), plain) << "populations (1, 0): domain 1 alone";
  set.Population(1, 1) = 0.3f;
  set.Population(1, 2) = 0.7f;
  const std::vector<float> mixed = simulated();
  // (0 1 1) sees the moment along a fully in domain 1 and partly after the turn onto b; (1 0 1) the other way.
  EXPECT_NE(mixed[1], plain[1]);
  EXPECT_NE(mixed[2], plain[2]);

  // The domain-contribution file in the first cycle with Hkl 10: H, M, then the two domain values.
  engine_test::Scratch_Folder folder("sxtal_sim_mdom");
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(30, "job_mdom.hkl", o);
  RD::Pattern(1).Hkl = 10;
  SM::Simulate_Sxtal_Intensities(1, 2);  // not the first cycle: nothing
  MK::Clear_Moments_Ready();
  SM::Simulate_Sxtal_Intensities(1, 1);
  vx::rt::close(30);
  const std::vector<std::string> lines = engine_test::file_lines(folder.path() + "/job_mdom.hkl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 3u * 7u + 3u * 10u);
  EXPECT_EQ(lines[0].substr(0, 21), "   0.00   0.00   1.00");
  EXPECT_EQ(lines[0].substr(21, 10), vx::rt::sformat("(f10.4)", mixed[0]));
  RD::Pattern(1).Hkl = 0;
  RD::Phase(1).Domain_Set = 0;
}

// The cycle's simulation step: the phase's own extinction model (Shelx-like, Ext1 0.5) gives each reflection's
// CORR from its F2; a phase that is not magnetic keeps its F2 and extinction in a run of flipping ratios.
TEST(Simulate_Sxtal_Intensities, CycleStepTakesThePhaseExtinction) {
  crystal_job();
  Listing_Off listing;
  SX::Generate_Sxtal_Reflections(D::MaxREFLX, 1);
  RD::Run.Refine_Pattern(1) = 1;
  Vardex_Front_End::Set_Integrated_Intensity_Flag(1, true);
  RD::Phase(1).Ext_Model = 1;
  RD::Phase_Pattern(1, 1).Val(RD::slot::Ext_First) = 0.5f;
  engine_test::Screen_Capture screen;
  SM::Simulate_Cycle(1);
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_GT(n, 5);
  std::vector<float> f2, corr;
  for (int i = 1; i <= n; ++i) {
    const int t = D::MaxREFLX + 1 - i;
    const float s = D::REFS(t, 4, 1), lambda = 0.71073f;
    const float x0 = 0.001f * lambda * lambda * lambda * D::FF(t, 1) / std::sin(2.0f * std::asin(lambda * s));
    EXPECT_NEAR(D::CORR(t, 1), 1.0f / std::sqrt(1.0f + 0.5f * x0), 1e-5f) << i;
    f2.push_back(D::FF(t, 1));
    corr.push_back(D::CORR(t, 1));
  }
  // The magnetic symmetry-mode phases have no fast kernel: the set-up refuses them.
  RD::Phase(1).Jbt = -6;
  EXPECT_FALSE(SM::Sxtal_Kind_Available(1));
  RD::Phase(1).Jbt = 0;
  RD::Run.itypd = 2;
  for (int i = 1; i <= n; ++i) D::FF(D::MaxREFLX + 1 - i, 1) = D::CORR(D::MaxREFLX + 1 - i, 1) = -1.0f;
  SM::Simulate_Cycle(1);
  RD::Run.itypd = 0;
  RD::Phase(1).Ext_Model = 0;
  Vardex_Front_End::Set_Integrated_Intensity_Flag(1, false);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(D::FF(D::MaxREFLX + 1 - i, 1), f2[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(D::CORR(D::MaxREFLX + 1 - i, 1), corr[static_cast<size_t>(i - 1)]) << i;
  }
}

// A stand-in for the flipping-ratio kernel: a ratio and parts that name the reflection.
float stub_ratio(int, int refl, int, const V3<float>& h, float s2, vx::rt::FVec<float, 4>& parts) {
  parts = {h(1), h(2), h(3), s2};
  return 1.0f + 0.001f * static_cast<float>(refl % 1000);
}

// A set of flipping ratios (Jbt 10, data kind 2) under Cry 4: each ratio comes from the lent kernel and becomes the
// observation, CORR is 1, the parts go where the list reads them (times Cen), a reflection of code 0 is 0, and the
// ratio of summed observations to summed values is 1. The beam polarisations of the run are kept (0 stands for 1).
// Without a kernel the sets are refused in one line.
TEST(Simulate_Flipping_Ratios, RatiosOfTheKernelBecomeTheObservations) {
  crystal_job();
  Listing_Off listing;
  RD::Phase(1).Jbt = 10;
  RD::Phase(1).Cen = 2;
  RD::Run.itypd = 2;
  RD::Run.Polarp = 0.0f;
  RD::Run.Polarm = 0.9f;
  SX::Generate_Sxtal_Reflections(D::MaxREFLX, 1);
  EXPECT_EQ(Vardex_Sxtal_Data::Polarp, 1.0f);
  EXPECT_EQ(Vardex_Sxtal_Data::Polarm, 0.9f);
  const int n = RD::Phase_Pattern(1, 1).N_Refl;
  ASSERT_GT(n, 5);
  const int off = D::MaxREFLX - 2;  // the third reflection of the set is left out
  D::ICOD(off, 1) = 0;
  SM::Set_Flipping_Ratio_Kernel(stub_ratio);
  const std::vector<float> ratios = SM::Simulate_Flipping_Ratios(1, 1);
  for (int i = 1; i <= n; ++i) {
    const int t = D::MaxREFLX + 1 - i;
    EXPECT_EQ(D::CORR(t, 1), 1.0f) << i;
    if (t == off) {
      EXPECT_EQ(D::FF(t, 1), 0.0f);
      continue;
    }
    const int u = std::abs(D::IREFS(t, 1));
    const float s = D::REFS(t, 4, 1);
    EXPECT_EQ(D::FF(t, 1), 1.0f + 0.001f * static_cast<float>(t % 1000)) << i;
    EXPECT_EQ(D::FOBS(t, 1), D::FF(t, 1)) << i;
    EXPECT_EQ(D::GGI(t, 1), 2.0f * static_cast<float>((u / 65536) % 256 - 128)) << i;
    EXPECT_EQ(D::CCI(t, 1), 2.0f * static_cast<float>((u / 256) % 256 - 128)) << i;
    EXPECT_EQ(D::ASFA(t, 1), 2.0f * static_cast<float>(u % 256 - 128)) << i;
    EXPECT_NEAR(D::BSFA(t, 1), 2.0f * s * s, 1e-5f) << i;
  }
  ASSERT_EQ(ratios.size(), 2u);
  EXPECT_NEAR(ratios[1], 1.0f, 1e-6f);

  SM::Set_Flipping_Ratio_Kernel(nullptr);
  const auto r = engine_test::stop_of([] { SM::Simulate_Flipping_Ratios(1, 1); });
  RD::Run.itypd = 0;
  RD::Run.Polarp = RD::Run.Polarm = 0.0f;
  RD::Phase(1).Jbt = 0;
  RD::Phase(1).Cen = 1;
  EXPECT_EQ(r.second, 1);
  EXPECT_NE(r.first.find(" => Not available in this build: the simulation of flipping ratios (Cry 4, itypd 2)"),
            std::string::npos)
      << r.first;
}

}  // namespace
