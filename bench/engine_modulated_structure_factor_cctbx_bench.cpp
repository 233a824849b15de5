// Speed of the modulated-structure factor (Strf_Modulated) per reflection on a phase of 10 atoms in P 1 (a 5.1,
// b 6.2, c 7.3), each with one displacement wave, for k = (1/3 0 0) and k = (1/3 1/4 0), over 600 main and
// satellite reflections, against cctbx's direct summation (cctbx::xray::structure_factors::direct) over the
// equivalent explicit supercell (3 x 1 x 1 and 3 x 4 x 1 cells, every atom placed cell by cell with its wave's
// displacement there). The benchmark checks that both give the same F (cctbx's over the number of cells) before
// it times them in alternating batches; without cctbx only our time is printed.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "paired_timing.hpp"
#include "rt/array.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factor_bench_support.hpp"
#include "structure_factors/Vardex_Modulated_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace MW = Vardex_Modulated_Structure_Factor;
using vx::rt::V3;

// Turns phases in cycles into radians, and B into U, on the peer's side.
constexpr double Pi = 3.14159265358979323846;
// ours loops to N_Refl without looking at the list's length, so load must fill it completely: its
// index ranges offer 13 x 13 x 13 x 3 - 1 = 6590 candidates, well above 600.
constexpr int N_Atoms = 10, N_Refl = 600;
const double Cell[3] = {5.1, 6.2, 7.3};

// super, h and s2 run in parallel: entry i describes one reflection, in supercell indices for the
// peer and in fractional indices of the small cell for the engine.
struct Job {
  std::array<int, 3> n{1, 1, 1};  // supercell
  std::vector<std::array<int, 3>> super;  // supercell indices of the reflections
  std::vector<V3<float>> h;
  std::vector<float> s2;
  std::string error;
};

// Writes the engine's global run data, which both ours and Peer read afterwards, so it must
// succeed before either is used. num/den is the wave vector k, component by component. On failure
// job.error holds the reason and the lists stay empty.
bool load(Job& job, const std::array<int, 3>& num, const std::array<int, 3>& den) {
  vx_bench::open_listing("modulated_bench", "species.out");
  vx_bench::allocate_one_pattern(N_Refl + 10, 200);
  RD::Run.Codes_Decoded = RD::L_True;
  RD::Run.N_Refined = 0;
  RD::Pattern(1).Nsc = 0;
  auto& pp = RD::Phase_Pattern(1, 1);
  pp.Irf = 0;
  pp.Jtyp = 0;
  pp.Contributes = 1;
  for (int c = 1; c <= 3; ++c) RD::Set_Cell(pp.Cell, c, static_cast<float>(Cell[c - 1]));
  // The right angles are what lets the loop over reflections below take 1/d^2 as a plain sum of
  // squares.
  for (int c = 4; c <= 6; ++c) RD::Set_Cell(pp.Cell, c, 90.0f);
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 15;
  ph.Isy = 1;
  ph.Nsym = 1;
  ph.Cen = 1;
  ph.DepMat = 1;
  ph.Op(1).Rot = 1;
  ph.DepM(1, 1).Rot = 1;
  ph.Multiplicity_R = 1.0f;
  ph.Multiplicity = 1;
  ph.Nvk = 1;
  for (int c = 1; c <= 3; ++c)
    RD::Restraints(1).Kvec(1).K(c) = static_cast<float>(num[static_cast<size_t>(c - 1)]) /
                                     static_cast<float>(den[static_cast<size_t>(c - 1)]);
  ph.Nat = N_Atoms;
  // Eleven draws are taken per atom, in the order x, y, z, Biso, six wave amplitudes and phase;
  // reordering them changes the structure.
  vx_bench::Sequence r{17};
  const char* types[N_Atoms] = {"PB", "TI", "O", "O", "O", "SR", "O", "TI", "O", "O"};
  for (int row = 1; row <= N_Atoms; ++row) {
    RD::Control_Atom_Record& a = RD::Atoms(row);
    // The records are global and outlive a case, so each is reset before its few fields are set.
    a = RD::Control_Atom_Record{};
    a.Atom = std::string("A") + std::to_string(row);
    a.Typ = types[row - 1];
    for (int c = RD::atom::X; c <= RD::atom::Z; ++c) a.Val(c) = static_cast<float>(r.next());
    a.Val(RD::atom::Biso) = static_cast<float>(0.3 + 0.5 * r.next());
    a.Val(RD::atom::Occ) = 1.0f;
    a.N_Terms = 1;
    a.Dep(1) = 1;
    a.Dvek(1) = 1;
    // Values 1 to 3 are the cosine amplitudes along the axes and 4 to 6 the sine amplitudes, in
    // the unit of the cell lengths; value 7 is the phase in cycles.
    for (int v = 1; v <= 6; ++v) a.Val(RD::atom::Wave(1, v)) = static_cast<float>(0.1 * (r.next() - 0.5));
    a.Val(RD::atom::Wave(1, 7)) = static_cast<float>(r.next());
  }
  for (int row = 1; row <= N_Atoms; ++row) Vardex_Test_Access::values<SD::Scattering_Data_Store>().Atom_Species(row, 1) = 0;
  try {
    SD::Set_Chemical_Species(1, 1, N_Atoms, 0, 3, 0, {RD::Pattern(1).Scat, RD::Phase(1).Phase_Counter});
  } catch (const vx::rt::Stop_Request&) {
    job.error = "the species set-up stopped the run";
    return false;
  }
  V3<int> n{};
  if (!MW::Supercell(1, n)) {
    job.error = "no supercell";
    return false;
  }
  for (int c = 0; c < 3; ++c) job.n[static_cast<size_t>(c)] = n(c + 1);
  // Main reflections and their satellites +-k.
  for (int h = 0; static_cast<int>(job.h.size()) < N_Refl && h <= 12; ++h)
    for (int k = -6; k <= 6 && static_cast<int>(job.h.size()) < N_Refl; ++k)
      for (int l = -6; l <= 6 && static_cast<int>(job.h.size()) < N_Refl; ++l)
        for (int sign = -1; sign <= 1 && static_cast<int>(job.h.size()) < N_Refl; ++sign) {
          // Only the main reflection 0 0 0 is left out; its two satellites stay.
          if (h == 0 && k == 0 && l == 0 && sign == 0) continue;
          std::array<int, 3> sup{};
          V3<float> x{};
          const int hk[3] = {h, k, l};
          double q = 0.0;
          for (int c = 0; c < 3; ++c) {
            const size_t i = static_cast<size_t>(c);
            // The satellite's shift becomes a whole number because n is a multiple of den. With k
            // = (1/3 1/4 0) and n = (3 4 1), the + satellite of 1 -2 0 gets 1*3 + 1 = 4 and -2*4 +
            // 1 = -7, so sup = 4 -7 0 and x = 4/3 -7/4 0.
            sup[i] = hk[c] * job.n[i] + sign * num[i] * (job.n[i] / den[i]);
            x(c + 1) = static_cast<float>(sup[i]) / static_cast<float>(job.n[i]);
            q += std::pow(static_cast<double>(x(c + 1)) / Cell[c], 2);
          }
          job.super.push_back(sup);
          job.h.push_back(x);
          // q is 1/d^2, so a quarter of it is (sin theta / lambda)^2.
          job.s2.push_back(static_cast<float>(q / 4.0));
        }
  return true;
}

// Passing f collects the complex F for the comparison; the timed passes leave it null. Each value
// is read from ASFA and BSFA right after the call, under the same reflection number i + 1.
void ours(const Job& job, std::vector<std::complex<float>>* f = nullptr) {
  const RD::Phase_Record& ph = RD::Phase(1);
  for (int i = 0; i < N_Refl; ++i) {
    float f2 = 0.0f;
    MW::Strf_Modulated(1, i + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, job.h[static_cast<size_t>(i)],
                       job.s2[static_cast<size_t>(i)], f2);
    benchmark::DoNotOptimize(f2);
    if (f) f->emplace_back(D::ASFA(i + 1, 1), D::BSFA(i + 1, 1));
  }
}

#ifdef VX_HAVE_CCTBX
// Must be built after load, since it takes positions, waves, species and k from the engine's
// records. It holds 10 scatterers per cell: 30 for the first case and 120 for the second.
struct Peer : vx_bench::Direct_Peer {
  double cells = 1.0;

  explicit Peer(const Job& job)
      : Direct_Peer(
            scitbx::af::double6(Cell[0] * job.n[0], Cell[1] * job.n[1], Cell[2] * job.n[2], 90.0, 90.0, 90.0), "P 1") {
    cells = static_cast<double>(job.n[0] * job.n[1] * job.n[2]);
    for (const auto& h : job.super) indices.push_back(cctbx::miller::index<>(h[0], h[1], h[2]));
    const auto& kv = RD::Restraints(1).Kvec(1).K;
    for (int row = 1; row <= N_Atoms; ++row) {
      const RD::Control_Atom_Record& a = RD::Atoms(row);
      const int k = SD::Atom_Species(row, 1);
      for (int l1 = 0; l1 < job.n[0]; ++l1)
        for (int l2 = 0; l2 < job.n[1]; ++l2)
          for (int l3 = 0; l3 < job.n[2]; ++l3) {
            const int L[3] = {l1, l2, l3};
            // The wave's argument depends on the cell's origin L, not on the atom's place within
            // the cell. With phase 0.25, kx = 1/3 and l1 = 2 it is 0.9167 cycles, or 5.76 radians.
            double arg = a.Val(RD::atom::Wave(1, 7));
            for (int c = 0; c < 3; ++c) arg += static_cast<double>(kv(c + 1)) * L[c];
            arg *= 2.0 * Pi;
            double x[3];
            for (int c = 0; c < 3; ++c) {
              const double u = (static_cast<double>(a.Val(RD::atom::Wave(1, c + 1))) * std::cos(arg) +
                                static_cast<double>(a.Val(RD::atom::Wave(1, c + 4))) * std::sin(arg)) / Cell[c];
              // u is already a fraction of the small cell; dividing by n gives a fraction of the
              // supercell. For x = 0.5, u = 0.01, L = 2 and n = 3 this is 2.51 / 3 = 0.8367.
              x[c] = (static_cast<double>(a.Val(c + 1)) + u + L[c]) / job.n[static_cast<size_t>(c)];
            }
            // cctbx takes U = B / (8 pi^2), while the engine stores B. The dispersion terms come
            // from the engine's species, so both sides use the same ones.
            cctbx::xray::scatterer<> s(a.Atom.trimmed(), cctbx::fractional<>(x[0], x[1], x[2]),
                                       static_cast<double>(a.Val(RD::atom::Biso)) / (8.0 * Pi * Pi), 1.0, a.Typ.trimmed(),
                                       SD::Species_Fp(k, 1), SD::Species_Fpp(k, 1));
            // Sets the multiplicity and weight used by the direct sum, so it has to precede the
            // copy into scatterers.
            s.apply_symmetry(cell, group, 0.0);
            scatterers.push_back(s);
          }
    }
    // Needs the complete scatterer list, and the registry must know the types before the engine's
    // species are assigned to it.
    registry.process(scatterers.const_ref());
    vx_bench::assign_engine_species(registry, N_Atoms);
  }
};
#endif

void BM_Strf_Modulated(benchmark::State& state, std::array<int, 3> num, std::array<int, 3> den) {
  Job job;
  if (!load(job, num, den)) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  std::function<void()> ours_call = [&] { ours(job); };
  for (auto _ : state) ours_call();
  state.counters["reflections"] = N_Refl;
  state.counters["cells"] = job.n[0] * job.n[1] * job.n[2];
  // Rate and inversion together give seconds per reflection: a pass of 1.2 ms over 600 reflections
  // gives 2e-6.
  state.counters["per_reflection_us"] =
      benchmark::Counter(static_cast<double>(N_Refl), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
#ifdef VX_HAVE_CCTBX
  std::vector<std::complex<float>> f;
  ours(job, &f);
  Peer peer(job);
  const scitbx::af::shared<std::complex<double>> g = peer.f_calc();
  const double cells = peer.cells;
  // Both lists follow the order of the job's reflections. The supercell's sum covers every cell,
  // hence the division, by 12 for 3 x 4 x 1. A disagreement ends the benchmark before any
  // comparison of times.
  if (!vx_bench::agrees_with_peer(state, f.size(), 1e-4, [&](size_t i) { return std::pair{f[i], g[i] / cells}; }))
    return;
  std::function<void()> peer_call = [&] { benchmark::DoNotOptimize(peer.f_calc().begin()); };
  vx_bench::time_against_peer(state, ours_call, peer_call, 0.05);
#else
  vx_bench::time_alone(state, ours_call, 0.05);
#endif
}
// A zero component of k is written 0/1, which keeps both divisions by den defined.
BENCHMARK_CAPTURE(BM_Strf_Modulated, k_third, std::array<int, 3>{1, 0, 0}, std::array<int, 3>{3, 1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Strf_Modulated, k_third_quarter, std::array<int, 3>{1, 1, 0}, std::array<int, 3>{3, 4, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
