// Speed of the magnetic structure factor (Strf_Magnetic) on a phase of 16 operators with their magnetic matrices
// and 20 magnetic atoms, over 2000 reflections, with and without the derivatives of every moment, position,
// displacement, occupancy and magnetic-phase parameter; the fast variant with the form factors laid out.
// The time is given per reflection and per operator-atom term. cctbx has no magnetic summation of its own: the
// value row is set beside its direct summation of the same 20 atoms under the 16 operators of P 4/m m m over the
// same reflections, per operator-atom term (ratio = ours / peer). The kernels of basis functions (three per
// operator), of helix amplitudes and angles and of the user's conical model (no operators: one term per atom) take
// the same phase, atoms and reflections.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "paired_timing.hpp"

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "rt/array.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "run_data/Vardex_Magnetic_Basis_Functions.hpp"
#include "structure_factor_bench_support.hpp"
#include "structure_factors/Vardex_Magnetic_Basis_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_Centric_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_Structure_Factor.hpp"
#include "structure_factors/Vardex_Magnetic_User_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace MK = Vardex_Magnetic_Structure_Factor;
namespace MB = Vardex_Magnetic_Basis_Structure_Factor;
namespace MC = Vardex_Magnetic_Centric_Structure_Factor;
namespace MU = Vardex_Magnetic_User_Structure_Factor;
using vx::rt::V3;

constexpr int N_Refl = 2000, N_Atoms = 20, N_Ops = 16;

struct Sequence {
  std::uint64_t s;
  float next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0));
  }
};

struct Reflections {
  std::vector<V3<float>> h;
  std::vector<float> s2;
};

// A tetragonal phase whose 16 operators are the standard rotations 1-16 with translations, each with its own
// rotation as magnetic matrix; 20 atoms with moments, MMN2-like form factor; reflections of a sphere.
Reflections set_up(bool refined) {
  // The fast variant reads its form factors from VAR, one row per atom and reflection.
  vx_bench::allocate_one_pattern(N_Refl + 10, 12 * N_Atoms + 10, N_Refl * N_Atoms + 10);
  MK::Reset_Magnetic_Structure_Factor_Variables();
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Run.Cry = 0;
  RD::Phase_Record& ph = RD::Phase(1);
  RD::Clear_Phase_Record(ph);
  ph.Jbt = 1;
  ph.Nat = N_Atoms;
  ph.Nsym = N_Ops;
  ph.Cen = 1;
  ph.MagMat = 1;
  ph.Multiplicity = 1;
  ph.Multiplicity_R = 1.0f;
  ph.Nvk_Sign = "N";
  Sequence q{12345};
  for (int g = 1; g <= N_Ops; ++g) {
    ph.Op(g).Rot = g;
    ph.Op(g).Tr = {0.5f * static_cast<float>(g % 2), 0.0f, 0.5f * static_cast<float>((g / 2) % 2)};
    ph.MagM(1, g).Rot = g % 3 == 0 ? -g : g;
  }
  const float cell[6] = {6.0f, 6.0f, 9.0f, 90.0f, 90.0f, 90.0f};
  for (int i = 1; i <= 6; ++i) RD::Set_Cell(RD::Phase_Pattern(1, 1).Cell, i, cell[i - 1]);
  RD::Scattering_Entry& s = RD::Pattern(1).Scat(1);
  s = RD::Scattering_Entry{};
  const float j0[7] = {0.422f, 17.684f, 0.5948f, 6.005f, 0.0043f, -0.609f, -0.0219f};
  for (int i = 1; i <= 7; ++i) s.Table(i) = j0[i - 1];
  int np = 0;
  for (int a = 1; a <= N_Atoms; ++a) {
    RD::Control_Atom_Record& at = RD::Atoms(a);
    at = RD::Control_Atom_Record{};
    at.N_t = 1;
    at.Mag = 1;
    for (int k = 1; k <= 3; ++k) at.Val(k) = q.next();
    at.Val(RD::atom::Biso) = 0.5f;
    at.Val(RD::atom::Occ) = 1.0f;
    for (int k = RD::atom::Moment_First; k <= RD::atom::Moment_Last; ++k) at.Val(k) = 4.0f * q.next() - 2.0f;
    Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Mag_Species(a, 1) = 1;
    if (refined)
      for (int k = 1; k <= RD::atom::MagPh; ++k) {
        at.Num(k) = ++np;
        at.Code(k) = 1.0f;
      }
  }
  RD::Run.N_Refined = np;
  Reflections r;
  for (int i = 0; r.h.size() < static_cast<size_t>(N_Refl); ++i) {
    const V3<float> h{static_cast<float>(static_cast<int>(14.0f * q.next()) - 7),
                      static_cast<float>(static_cast<int>(14.0f * q.next()) - 7),
                      static_cast<float>(static_cast<int>(20.0f * q.next()) - 10)};
    const float s2 = (h(1) * h(1) / 36.0f + h(2) * h(2) / 36.0f + h(3) * h(3) / 81.0f) / 4.0f;
    if (s2 <= 0.0f) continue;
    r.h.push_back(h);
    r.s2.push_back(s2);
  }
  for (int a = 1; a <= N_Atoms; ++a)
    for (int i = 0; i < N_Refl; ++i) D::VAR(N_Atoms * i + a, 2) = 1.0f;
  // Three real basis functions of one representation at every operator, for the basis-function kernel.
  ph.N_Bas = 3;
  for (int g = 1; g <= N_Ops; ++g) {
    float re[9];
    for (float& x : re) x = 2.0f * q.next() - 1.0f;
    Vardex_Magnetic_Basis_Functions::Store_Basis_Functions(1, g, 3, re, nullptr);
  }
  return r;
}

// The phase read as another magnetic description: 0 matrices, 1 basis functions, 2 helix amplitudes and angles,
// 3 the conical model.
void describe(int kind) {
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Isy = kind == 1 ? -2 : 0;
  ph.Hel = kind == 2 ? 2 : 0;
  ph.Jbt = kind == 2 ? -1 : kind == 3 ? 5 : 1;
  MK::Clear_Moments_Ready();
}

void all_reflections_of(int kind, const Reflections& r, bool derivatives) {
  for (int i = 0; i < N_Refl; ++i) {
    if (derivatives) D::DERIV.fill_zero();
    float f2 = 0.0f;
    const V3<float>& h = r.h[static_cast<size_t>(i)];
    const float s2 = r.s2[static_cast<size_t>(i)];
    if (kind == 1) {
      MB::Strf_Magnetic_Basis(1, i + 1, 1, N_Ops, N_Atoms, 0, 1, h, s2, f2);
    } else if (kind == 2) {
      MC::Strf_Magnetic_Centric(1, i + 1, 1, N_Ops, N_Atoms, 0, 1, h, s2, f2);
    } else {
      const V3<int> hkl{static_cast<int>(h(1)), static_cast<int>(h(2)), static_cast<int>(h(3))};
      MU::Strf_Magnetic_User(1, i + 1, 1, 0, N_Atoms, 0, 1, hkl, h, s2, f2, 0);
    }
    benchmark::DoNotOptimize(f2);
  }
}

// A description without operators (the conical model) sums one term per atom.
void report(benchmark::State& state, int operators = N_Ops) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * N_Refl);
  state.counters["ns_per_term"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * N_Refl * operators * N_Atoms,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void all_reflections(const Reflections& r, bool derivatives) {
  for (int i = 0; i < N_Refl; ++i) {
    if (derivatives) D::DERIV.fill_zero();
    float f2 = 0.0f;
    MK::Strf_Magnetic(1, i + 1, 1, N_Ops, N_Atoms, 0, 1, r.h[static_cast<size_t>(i)], r.s2[static_cast<size_t>(i)], f2);
    benchmark::DoNotOptimize(f2);
  }
}

#ifdef VX_HAVE_CCTBX
// The peer's work of the same size: the 20 atoms at the same positions with B 0.5 as manganese under the 16
// operators of P 4/m m m (no centring, so the direct summation takes every operator), the same reflections.
struct Peer : vx_bench::Direct_Peer {
  explicit Peer(const Reflections& r) : Direct_Peer(scitbx::af::double6(6.0, 6.0, 9.0, 90.0, 90.0, 90.0), "P 4/m m m") {
    for (const V3<float>& h : r.h)
      indices.push_back(cctbx::miller::index<>(static_cast<int>(h(1)), static_cast<int>(h(2)), static_cast<int>(h(3))));
    for (int a = 1; a <= N_Atoms; ++a) {
      const auto& v = RD::Atoms(a).Val;
      cctbx::xray::scatterer<> s("Mn" + std::to_string(a), cctbx::fractional<>(v(1), v(2), v(3)),
                                 0.5 / (8.0 * 3.14159265358979323846 * 3.14159265358979323846), 1.0, "Mn", 0.0, 0.0);
      s.apply_symmetry(cell, group, 0.0);
      scatterers.push_back(s);
    }
    registry.process(scatterers.const_ref());
    registry.assign_from_table("IT1992");
  }
};
#endif

void BM_Strf_Magnetic(benchmark::State& state) {
  const bool derivatives = state.range(0) != 0;
  const Reflections r = set_up(derivatives);
  for (auto _ : state) all_reflections(r, derivatives);
  report(state);
  if (derivatives) return;
#ifdef VX_HAVE_CCTBX
  const Peer peer(r);
  if (static_cast<int>(peer.group.order_z()) != N_Ops) {
    state.SkipWithError("the peer's group has not 16 operators");
    return;
  }
  std::function<void()> ours_call = [&] { all_reflections(r, false); };
  std::function<void()> peer_call = [&] { benchmark::DoNotOptimize(peer.f_calc().begin()); };
  vx_bench::time_against_peer(state, ours_call, peer_call, 0.05);
#endif
}

void BM_Strf_Magnetic_Fast(benchmark::State& state) {
  const Reflections r = set_up(false);
  for (auto _ : state) {
    for (int i = 0; i < N_Refl; ++i) {
      float f2 = 0.0f;
      MK::Strf_Magnetic_Fast(1, N_Refl, i + 1, 1, N_Ops, N_Atoms, 0, 1, r.h[static_cast<size_t>(i)],
                             r.s2[static_cast<size_t>(i)], f2);
      benchmark::DoNotOptimize(f2);
    }
  }
  report(state);
}

// The other descriptions, per operator-atom term as the matrices (the conical model has one term per atom).
void BM_Magnetic_Description(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const bool derivatives = state.range(1) != 0;
  const Reflections r = set_up(derivatives);
  describe(kind);
  for (auto _ : state) all_reflections_of(kind, r, derivatives);
  report(state, kind == 3 ? 1 : N_Ops);
}

}  // namespace

BENCHMARK(BM_Magnetic_Description)
    ->ArgNames({"kind", "derivatives"})
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strf_Magnetic)->ArgName("derivatives")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strf_Magnetic_Fast)->Unit(benchmark::kMillisecond);
