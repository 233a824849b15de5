// Speed of the nuclear structure factor (Strf_Nuclear) against cctbx's direct summation
// (cctbx::xray::structure_factors::direct) on three structures: PbSO4 in P n m a (five atoms), 60 general atoms
// in P n m a and 200 atoms in P 1, every reflection of one asymmetric set to a given d spacing. Both sides get the
// same atoms, the same reflections and the same form factors (the four-Gaussian coefficients, f' and f'' of the
// engine's Cu K-alpha species set-up, isotropic B) and compute F for every reflection; the benchmark checks that
// they agree before it times them in alternating batches (the thread's CPU time: the machine is shared) and keeps
// the fastest batch of each. Without cctbx only our time is printed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine/test_access.hpp"
#include "paired_timing.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/array.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factor_bench_support.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "structure_factors/Vardex_Scattering_Data.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace fs = std::filesystem;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace SD = Vardex_Scattering_Data;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace NS = Vardex_Nuclear_Structure_Factor;
namespace RU = ORVL_Reflection_Utilities;

constexpr double Pi = 3.14159265358979323846;

struct Atom {
  std::string label, type;
  double x[3], biso, occ;  // occ as the engine takes it: chemical occupancy times multiplicity / group order
};
struct Structure {
  std::string name, group;
  double cell[6];
  double d_min;
  std::vector<Atom> atoms;
};

Structure pbso4() {
  // Anglesite as in bench/data/pbso4_bench.pcr; reflections to 130 degrees two-theta with Cu K-alpha1.
  Structure s{"pbso4", "P n m a", {8.48, 5.40, 6.96, 90.0, 90.0, 90.0}, 1.540560 / (2.0 * std::sin(65.0 * Pi / 180.0)),
              {}};
  s.atoms = {{"Pb", "PB", {0.18790, 0.25000, 0.16700}, 1.2, 0.5},
             {"S", "S", {0.06330, 0.25000, 0.68420}, 0.6, 0.5},
             {"O1", "O", {0.90790, 0.25000, 0.59530}, 1.1, 0.5},
             {"O2", "O", {0.19340, 0.25000, 0.54270}, 1.3, 0.5},
             {"O3", "O", {0.08110, 0.02720, 0.80860}, 1.2, 1.0}};
  return s;
}

// n atoms at general positions, mostly carbon with nitrogen, oxygen and some sulphur, B from 1.5 to 4.5.
std::vector<Atom> general_atoms(int n, std::uint64_t seed) {
  vx_bench::Sequence r{seed};
  std::vector<Atom> atoms;
  for (int j = 0; j < n; ++j) {
    const double u = r.next();
    const char* type = u < 0.66 ? "C" : u < 0.82 ? "N" : u < 0.96 ? "O" : "S";
    std::string label(type);
    label.append(std::to_string(j + 1));
    Atom a{label, type, {r.next(), r.next(), r.next()}, 1.5 + 3.0 * r.next(), 1.0};
    atoms.push_back(a);
  }
  return atoms;
}

Structure pnma_60() {
  Structure s{"pnma_60", "P n m a", {20.08, 14.93, 18.17, 90.0, 90.0, 90.0}, 0.99, general_atoms(60, 60)};
  return s;
}

Structure p1_200() {
  Structure s{"p1_200", "P 1", {14.44, 15.87, 19.13, 84.3, 78.6, 71.2}, 0.99, general_atoms(200, 200)};
  return s;
}

// The reciprocal metric of the cell, for d*^2 = h G* h.
std::array<double, 9> reciprocal_metric(const double c[6]) {
  const double ca = std::cos(c[3] * Pi / 180.0), cb = std::cos(c[4] * Pi / 180.0), cg = std::cos(c[5] * Pi / 180.0);
  const double g[9] = {c[0] * c[0],     c[0] * c[1] * cg, c[0] * c[2] * cb, c[0] * c[1] * cg, c[1] * c[1],
                       c[1] * c[2] * ca, c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]};
  const double det = g[0] * (g[4] * g[8] - g[5] * g[7]) - g[1] * (g[3] * g[8] - g[5] * g[6]) +
                     g[2] * (g[3] * g[7] - g[4] * g[6]);
  return {(g[4] * g[8] - g[5] * g[7]) / det, (g[2] * g[7] - g[1] * g[8]) / det, (g[1] * g[5] - g[2] * g[4]) / det,
          (g[5] * g[6] - g[3] * g[8]) / det, (g[0] * g[8] - g[2] * g[6]) / det, (g[2] * g[3] - g[0] * g[5]) / det,
          (g[3] * g[7] - g[4] * g[6]) / det, (g[1] * g[6] - g[0] * g[7]) / det, (g[0] * g[4] - g[1] * g[3]) / det};
}

double d_star_sq(const std::array<double, 9>& gs, const int h[3]) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += static_cast<double>(h[i]) * gs[static_cast<size_t>(3 * i + j)] * h[j];
  return s;
}

// One job: the phase, its species and atom rows in the engine, and the reflections.
struct Job {
  Structure st;
  std::array<double, 9> gs{};
  std::vector<std::array<int, 3>> hkl;
  std::string error;
};

// The scratch folder of the run (the species set-up lists its coefficients on unit 7), made on first use.
void enter_scratch_folder() {
  static bool done = false;
  if (done) return;
  vx_bench::open_listing("structure_factor_bench", "species.out");
  done = true;
}

// Loads the structure into the engine's run data as the control-file reader and the species set-up leave it,
// nothing refined, and lists the reflections: one asymmetric set (h, k, l >= 0 for m m m; the half sphere of
// l > 0, or l = 0 and k > 0, or h > 0 on the axis for -1) without the systematic absences, to d_min.
bool load(Job& job) {
  enter_scratch_folder();
  const Structure& st = job.st;
  vx_bench::allocate_one_pattern(10000, 100);
  RD::Clear_Phase_Record(RD::Phase(1));
  RD::Run.N_Refined = 0;
  vx_bench::single_phase_pattern(0);
  RD::Pattern(1).Fou = 0;
  RD::Phase_Record& ph = RD::Phase(1);
  CS::Set_SpaceGroup(st.group, ph.SpG);
  if (CS::Symmetry_Error) {
    job.error = "the group " + st.group + " was refused";
    return false;
  }
  ph.Nsym = ph.SpG.Reduced_Operator_Count;
  Vardex_Control_Reader::Read_Symmetry_Operator_Block(1, st.group, D::NMAGM);
  ph.Nat = static_cast<int>(st.atoms.size());
  for (size_t j = 0; j < st.atoms.size(); ++j) {
    const Atom& a = st.atoms[j];
    const int row = static_cast<int>(j) + 1;
    RD::Atoms(row) = RD::Control_Atom_Record{};
    RD::Atoms(row).Atom = a.label;
    RD::Atoms(row).Typ = a.type;
    for (int i = 0; i < 3; ++i) RD::Atoms(row).Val(RD::atom::X + i) = static_cast<float>(a.x[i]);
    RD::Atoms(row).Val(RD::atom::Biso) = static_cast<float>(a.biso);
    RD::Atoms(row).Val(RD::atom::Occ) = static_cast<float>(a.occ);
  }
  if (!vx_bench::engine_species(ph.Nat, job.error)) return false;

  job.gs = reciprocal_metric(st.cell);
  const bool triclinic = st.group == "P 1";
  const double limit = 1.0 / (st.d_min * st.d_min);
  const int hmax = static_cast<int>(st.cell[0] / st.d_min) + 2, kmax = static_cast<int>(st.cell[1] / st.d_min) + 2,
            lmax = static_cast<int>(st.cell[2] / st.d_min) + 2;
  job.hkl.clear();
  for (int h = triclinic ? -hmax : 0; h <= hmax; ++h)
    for (int k = triclinic ? -kmax : 0; k <= kmax; ++k)
      for (int l = 0; l <= lmax; ++l) {
        if (triclinic && !(l > 0 || (l == 0 && (k > 0 || (k == 0 && h > 0))))) continue;
        if (h == 0 && k == 0 && l == 0) continue;
        const int hv[3] = {h, k, l};
        if (d_star_sq(job.gs, hv) > limit) continue;
        if (RU::Reflection_Absent(vx::rt::V3<int>{h, k, l}, ph.SpG)) continue;
        job.hkl.push_back({h, k, l});
      }
  return true;
}

// F of every reflection, ours: the kernel as the reflection set-up calls it, s2 from the cell's metric.
void ours(const Job& job, std::vector<std::complex<float>>* f = nullptr) {
  const RD::Phase_Record& ph = RD::Phase(1);
  const int n = static_cast<int>(job.hkl.size());
  for (int i = 0; i < n; ++i) {
    const int* h = job.hkl[static_cast<size_t>(i)].data();
    const float s2 = static_cast<float>(d_star_sq(job.gs, h) / 4.0);
    const vx::rt::V3<float> hr{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    float f2 = 0.0f;
    NS::Strf_Nuclear(1, i + 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hr, s2, f2);
    benchmark::DoNotOptimize(f2);
    if (f) f->emplace_back(D::ASFA(i + 1, 1), D::BSFA(i + 1, 1));
  }
}

#ifdef VX_HAVE_CCTBX
// The same structure for cctbx: u_iso = B / (8 pi^2), the chemical occupancy (cctbx applies the site's weight
// itself), f' and f'' and the Gaussians of the engine's species slots.
struct Peer : vx_bench::Direct_Peer {
  explicit Peer(const Job& job)
      : Direct_Peer(scitbx::af::double6(job.st.cell[0], job.st.cell[1], job.st.cell[2], job.st.cell[3], job.st.cell[4],
                                      job.st.cell[5]),
                    job.st.group) {
    for (const auto& h : job.hkl) indices.push_back(cctbx::miller::index<>(h[0], h[1], h[2]));
    for (size_t j = 0; j < job.st.atoms.size(); ++j) {
      const Atom& a = job.st.atoms[j];
      const int k = SD::Atom_Species(static_cast<int>(j) + 1, 1);
      cctbx::xray::scatterer<> s(a.label, cctbx::fractional<>(a.x[0], a.x[1], a.x[2]), a.biso / (8.0 * Pi * Pi), 1.0,
                                 a.type, SD::Species_Fp(k, 1), SD::Species_Fpp(k, 1));
      s.apply_symmetry(cell, group, 0.0);
      s.occupancy = a.occ * static_cast<double>(group.order_z()) / static_cast<double>(s.multiplicity());
      scatterers.push_back(s);
    }
    registry.process(scatterers.const_ref());
    vx_bench::assign_engine_species(registry, static_cast<int>(job.st.atoms.size()));
  }
};
#endif

void BM_Structure_Factors(benchmark::State& state, Structure (*make)()) {
  Job job;
  job.st = make();
  if (!load(job)) {
    state.SkipWithError(job.error.c_str());
    return;
  }
  std::function<void()> ours_call = [&] { ours(job); };
  for (auto _ : state) ours_call();
  state.counters["reflections"] = static_cast<double>(job.hkl.size());
  state.counters["atoms"] = static_cast<double>(job.st.atoms.size());
#ifdef VX_HAVE_CCTBX
  Peer peer(job);
  std::vector<std::complex<float>> f;
  ours(job, &f);
  const scitbx::af::shared<std::complex<double>> g = peer.f_calc();
  // Single precision against double: a few units of the float's last place of the largest F.
  if (!vx_bench::agrees_with_peer(state, f.size(), 1e-5, [&](size_t i) { return std::pair{f[i], g[i]}; })) return;
  std::function<void()> peer_call = [&] { benchmark::DoNotOptimize(peer.f_calc().begin()); };
  vx_bench::time_against_peer(state, ours_call, peer_call, 0.02, vx_bench::Clock::Thread_Cpu);
#else
  vx_bench::time_alone(state, ours_call, 0.02, vx_bench::Clock::Thread_Cpu);
#endif
}
BENCHMARK_CAPTURE(BM_Structure_Factors, pbso4_pnma_5, pbso4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Structure_Factors, pnma_60, pnma_60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Structure_Factors, p1_200, p1_200)->Unit(benchmark::kMillisecond);

}  // namespace
