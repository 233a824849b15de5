// Speed of the rigid-body structure factor, alone and with its derivatives (Strf_Rigid_Body), on four TLS groups of twelve
// atoms in P 21/c (a 12.3, b 9.8, c 15.6, beta 104), 2000 reflections, every TLS parameter and group origin
// refined, against cctbx's direct summation (cctbx::xray::structure_factors::direct) over the same 48 atoms
// written as explicit anisotropic atoms: the positions the groups place, u* = B U B^T from each group's T, L,
// S at the atom's offset from the group's centre of mass. The benchmark checks that both give the same F before
// it times them in alternating batches; without cctbx only our time is printed.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "paired_timing.hpp"
#include "rt/array.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factor_bench_support.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace RB = Vardex_Rigid_Body;
using vx::rt::M3;
using vx::rt::V3;

constexpr double Pi = 3.14159265358979323846;
constexpr int Groups = 4, Per_Group = 12, N_Refl = 2000;
const double Cell[6] = {12.3, 9.8, 15.6, 90.0, 104.0, 90.0};

struct Job {
  std::vector<std::array<int, 3>> hkl;
  std::vector<float> s2;
  std::string error;
};

// U of a TLS group at r (Cartesian offset from the centre of mass), written out term by term.
[[maybe_unused]] void tls_u(const RB::Rigid_Group_Record& g, const V3<float>& rr, double u[6]) {
  const double x = rr(1), y = rr(2), z = rr(3);
  const auto T = [&](int k) { return static_cast<double>(g.T(k)); };
  const auto L = [&](int k) { return static_cast<double>(g.L(k)); };
  const auto S = [&](int k) { return static_cast<double>(g.S(k)); };  // S11 S22 S33 S12 S13 S23 S21 S31 S32
  u[0] = T(1) + L(2) * z * z + L(3) * y * y - 2 * L(6) * y * z + 2 * S(7) * z - 2 * S(8) * y;
  u[1] = T(2) + L(1) * z * z + L(3) * x * x - 2 * L(5) * x * z + 2 * S(9) * x - 2 * S(4) * z;
  u[2] = T(3) + L(1) * y * y + L(2) * x * x - 2 * L(4) * x * y + 2 * S(5) * y - 2 * S(6) * x;
  u[3] = T(4) - L(3) * x * y - L(4) * z * z + L(5) * y * z + L(6) * x * z + (S(2) - S(1)) * z + S(8) * x - S(9) * y;
  u[4] = T(5) - L(2) * x * z + L(4) * y * z - L(5) * y * y + L(6) * x * y + (S(1) - S(3)) * y + S(6) * z - S(7) * x;
  u[5] = T(6) - L(1) * y * z - L(6) * x * x + L(4) * x * z + L(5) * x * y + (S(3) - S(2)) * x + S(4) * y - S(5) * z;
}

bool load(Job& job) {
  vx_bench::open_listing("rigid_body_bench", "species.out");
  vx_bench::allocate_one_pattern(N_Refl + 10, 200);
  RB::Reset_Rigid_Body_Variables();
  Vardex_Test_Access::values<RB::Rigid_Body_Store>().Banner_Done = true;
  Vardex_Test_Access::values<RB::Rigid_Body_Store>().Ort_Written = true;
  vx_bench::single_phase_pattern(0);
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 4;
  ORVL_Cell_Metrics::Cell_Type cell;
  if (!vx_bench::set_p21c_phase(cell)) {
    job.error = "P 21/c refused";
    return false;
  }
  ph.Nat = Groups * Per_Group;
  vx_bench::Sequence r{45};
  auto& pp = RD::Phase_Pattern(1, 1);
  int refined = 0;
  for (int g = 0; g < Groups; ++g) {
    for (int j = 1; j <= Per_Group; ++j) {
      const int row = g * Per_Group + j;
      RD::Control_Atom_Record& a = RD::Atoms(row);
      a = RD::Control_Atom_Record{};
      const char* letters[Groups] = {"C", "N", "O", "S"};
      a.Atom = std::string(letters[g]) + std::to_string(j);
      a.Typ = j == 1 ? "S" : j % 3 == 0 ? "O" : "C";
      a.Val(RD::atom::Occ) = 1.0f;
      // Spherical internal coordinates within 2.5 A of the group's origin (the first atom at it).
      if (j > 1) {
        a.Val(RD::atom::Rigid_R) = static_cast<float>(1.2 + 1.3 * r.next());
        a.Val(RD::atom::Rigid_The) = static_cast<float>(Pi * r.next());
        a.Val(RD::atom::Rigid_Phi11) = static_cast<float>(2.0 * Pi * r.next());
      }
    }
    RD::Control_Atom_Record& f = RD::Atoms(g * Per_Group + 1);
    f.Val(RD::atom::Rigid_P6) = 5.0f;
    f.Val(RD::atom::Rigid_Theta) = static_cast<float>(0.3 + 0.5 * g);
    f.Val(RD::atom::Rigid_Phi) = static_cast<float>(0.7 - 0.2 * g);
    f.Val(RD::atom::Rigid_Chi) = static_cast<float>(-0.4 + 0.3 * g);
    for (int k = 0; k < 3; ++k) {
      f.Val(RD::atom::Rigid_X0 + k) = static_cast<float>(0.1 + 0.2 * g + 0.05 * k);
      f.Num(RD::atom::Rigid_X0 + k) = ++refined;
      f.Code(RD::atom::Rigid_X0 + k) = 1.0f;
    }
    const int s0 = RB::TLS_First_Slot + RB::TLS_Slot_Count * g;
    const float t[6] = {0.012f, 0.010f, 0.014f, 0.002f, -0.001f, 0.0015f};
    const float l[6] = {0.0009f, 0.0011f, 0.0007f, 0.0002f, 0.0001f, -0.0003f};
    const float s[9] = {0.0004f, 0.0f, -0.0001f, 0.0002f, -0.0003f, 0.0001f, 0.00015f, -0.0002f, 0.0003f};
    for (int k = 0; k < 6; ++k) pp.Val(s0 + k) = t[k] * (1.0f + 0.1f * static_cast<float>(g));
    for (int k = 0; k < 6; ++k) pp.Val(s0 + 6 + k) = l[k];
    for (int k = 0; k < 9; ++k) pp.Val(s0 + 12 + k) = s[k];
    for (int k = 0; k < RB::TLS_Slot_Count; ++k) {
      pp.Num(s0 + k) = ++refined;
      pp.Code(s0 + k) = 1.0f;
    }
  }
  RD::Run.N_Refined = refined;
  if (!vx_bench::engine_species(ph.Nat, job.error)) return false;
  vx_bench::first_p21c_reflections(cell, ph.SpG, N_Refl, job.hkl, job.s2);
  if (static_cast<int>(job.hkl.size()) < N_Refl) {
    job.error = "too few reflections";
    return false;
  }
  return true;
}

// F^2 of every reflection with the derivatives of every refined parameter, the groups set up anew first.
void ours(const Job& job, std::vector<std::complex<float>>* f = nullptr) {
  const RD::Phase_Record& ph = RD::Phase(1);
  RB::Start_Cycle(RB::Setup_Cycle + 1);
  for (int i = 0; i < N_Refl; ++i) {
    const auto& h = job.hkl[static_cast<size_t>(i)];
    const V3<float> hr{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    float f2 = 0.0f;
    D::DERIV.fill_zero();
    RB::Strf_Rigid_Body(1, i + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hr, job.s2[static_cast<size_t>(i)], f2);
    benchmark::DoNotOptimize(f2);
    if (f) f->emplace_back(D::ASFA(i + 1, 1), D::BSFA(i + 1, 1));
  }
}

#ifdef VX_HAVE_CCTBX
struct Peer : vx_bench::Direct_Peer {
  explicit Peer(const Job& job)
      : Direct_Peer(scitbx::af::double6(Cell[0], Cell[1], Cell[2], Cell[3], Cell[4], Cell[5]), "P 1 21/c 1") {
    for (const auto& h : job.hkl) indices.push_back(cctbx::miller::index<>(h[0], h[1], h[2]));
    const M3<float>& b = RD::Phase_Setup_Values(1).Orth_Cr;
    for (int row = 1; row <= RD::Phase(1).Nat; ++row) {
      const RD::Control_Atom_Record& a = RD::Atoms(row);
      const int g = (row - 1) / Per_Group + 1;
      const RB::Rigid_Group_Record& gr = RB::Group(g);
      V3<float> rr{};
      for (int k = 1; k <= 3; ++k) rr(k) = RB::Atom(row).Cart(k) - gr.Centre_Of_Mass(k);
      double u[6];
      tls_u(gr, rr, u);
      const double um[3][3] = {{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}};
      double w[3][3] = {};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k)
            for (int m = 0; m < 3; ++m)
              w[i][j] += static_cast<double>(b(i + 1, k + 1)) * um[k][m] * static_cast<double>(b(j + 1, m + 1));
      const int k = SD::Atom_Species(row, 1);
      cctbx::xray::scatterer<> s(a.Atom.trimmed(),
                                 cctbx::fractional<>(a.Val(RD::atom::X), a.Val(RD::atom::Y), a.Val(RD::atom::Z)),
                                 scitbx::sym_mat3<double>(w[0][0], w[1][1], w[2][2], w[0][1], w[0][2], w[1][2]), 1.0,
                                 a.Typ.trimmed(), SD::Species_Fp(k, 1), SD::Species_Fpp(k, 1));
      // The site's multiplicity and weight (every atom is in a general position).
      s.apply_symmetry(cell, group, 0.0);
      scatterers.push_back(s);
    }
    registry.process(scatterers.const_ref());
    vx_bench::assign_engine_species(registry, RD::Phase(1).Nat);
  }
};
#endif

// derivatives: every TLS parameter and group origin refined (96 parameters); else the value alone, the form
// the cctbx peer computes.
void BM_Rigid_Body_Tls(benchmark::State& state, bool derivatives) {
  Job job;
  if (!load(job)) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  if (!derivatives) RD::Run.N_Refined = 0;
  std::function<void()> ours_call = [&] { ours(job); };
  for (auto _ : state) ours_call();
  state.counters["reflections"] = N_Refl;
  state.counters["atoms"] = Groups * Per_Group;
  state.counters["refined"] = RD::Run.N_Refined;
#ifdef VX_HAVE_CCTBX
  std::vector<std::complex<float>> f;
  ours(job, &f);
  Peer peer(job);
  const scitbx::af::shared<std::complex<double>> g = peer.f_calc();
  if (!vx_bench::agrees_with_peer(state, f.size(), 1e-4, [&](size_t i) { return std::pair{f[i], g[i]}; })) return;
  std::function<void()> peer_call = [&] { benchmark::DoNotOptimize(peer.f_calc().begin()); };
  vx_bench::time_against_peer(state, ours_call, peer_call, 0.05);
#else
  vx_bench::time_alone(state, ours_call, 0.05);
#endif
}
BENCHMARK_CAPTURE(BM_Rigid_Body_Tls, value, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rigid_Body_Tls, with_derivatives, true)->Unit(benchmark::kMillisecond);

}  // namespace
