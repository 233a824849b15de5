// Speed of the Fourier maps. The fourier program's synthesis (compute_fourier_density: coefficients, their
// equivalents and Friedel mates on the grid, one transform over the cell, the statistics) on the reflections
// (d >= 0.6 A) of a 24-atom P 1 21/c 1 structure on 64^3 and of its cell doubled along c on 64 x 64 x 128,
// against (a) the same placement followed by FFTW's single-precision complex transform and the same
// statistics, and (b) cctbx's map of the same reflections on the same grid as fft_map makes it
// (maptbx::structure_factors::to_map, then fftpack's real-to-complex backward transform; double precision),
// and (c) cctbx's Python fft_map itself, run by the peer script fourier_map_peer.py under /usr/bin/python3 on
// the same reflections, written to a file for it (its time is the script's; no Python leaves ours alone).
// Then Search_Density_Peaks and Calculate_Iso_Surface on a 128^3 map, each against one streaming pass over
// the grid (its largest value and its sum). Counters: ours_ms, peer_ms and ratio, fastest of seven
// alternating batches; a missing peer leaves ours_ms alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Fourier_Run.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "density_maps/ORVL_Density_Maps.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

#ifdef VX_HAVE_FFTW
#include <fftw3.h>
#endif
#ifdef VX_HAVE_CCTBX
#include <cctbx/maptbx/structure_factors.h>
#include <cctbx/sgtbx/space_group.h>
#include <scitbx/fftpack/real_to_complex_3d.h>
#endif

namespace {

namespace FP = Fourier_Program;
using cf = std::complex<float>;

struct Atom {
  double x, y, z, f, b;
};

// Six atoms of the asymmetric unit (24 in the cell); the doubled cell holds them and their copies shifted by
// half of its c with small displacements.
std::vector<Atom> atoms(bool doubled) {
  std::vector<Atom> a = {{0.1123, 0.2012, 0.0871, 26, 0.6}, {0.3311, 0.0543, 0.2224, 8, 1.0},
                         {0.2276, 0.4119, 0.1592, 8, 1.1}, {0.4452, 0.3325, 0.4117, 7, 1.2},
                         {0.0912, 0.1478, 0.3821, 6, 1.3}, {0.3765, 0.2784, 0.0339, 6, 1.3}};
  if (!doubled) return a;
  std::vector<Atom> d;
  for (const Atom& t : a) {
    d.push_back({t.x, t.y, t.z / 2, t.f, t.b});
    d.push_back({t.x + 0.013, t.y - 0.021, t.z / 2 + 0.5 + 0.007, t.f, t.b});
  }
  return d;
}

// The run of the program on the structure: cell, group, one reflection of each set of equivalents with Fo and
// its phase from the atoms of the whole cell, the grid.
FP::Fourier_Run& prepared_run(bool doubled) {
  static FP::Fourier_Run runs[2];
  FP::Fourier_Run& r = runs[doubled ? 1 : 0];
  if (r.n_refl > 0) return r;
  const float c = doubled ? 31.4f : 15.7f;
  ORVL_Cell_Metrics::Set_Cell_Metrics({10.13f, 12.2f, c}, {90.0f, 101.3f, 90.0f}, r.cell);
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 1 21/c 1", r.spg);
  const std::vector<Atom> asu = atoms(doubled);
  std::vector<Atom> cell;
  for (const Atom& t : asu) {
    const double p[4][3] = {{t.x, t.y, t.z}, {-t.x, t.y + 0.5, -t.z + 0.5}, {-t.x, -t.y, -t.z}, {t.x, -t.y + 0.5, t.z + 0.5}};
    for (const auto& q : p) cell.push_back({q[0], q[1], q[2], t.f, t.b});
  }
  const vx::rt::M3<float>& g = r.cell.GR;
  const int hmax = 17, kmax = 21, lmax = doubled ? 53 : 27;
  std::vector<vx::rt::V3<int>> unique;
  for (int h = -hmax; h <= hmax; ++h)
    for (int k = -kmax; k <= kmax; ++k)
      for (int l = -lmax; l <= lmax; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const float s2 = static_cast<float>(h * h) * g(1, 1) + static_cast<float>(k * k) * g(2, 2) +
                         static_cast<float>(l * l) * g(3, 3) + 2.0f * static_cast<float>(h * l) * g(1, 3);
        if (s2 > 1.0f / 0.36f) continue;
        // The absences of the 2_1 axis and the c glide are left out, as in a set of measured reflections.
        if ((h == 0 && l == 0 && k % 2 != 0) || (k == 0 && l % 2 != 0)) continue;
        // One of each set (h k l), (-h k -l), (-h -k -l), (h -k l): the largest.
        const int e[4][3] = {{h, k, l}, {-h, k, -l}, {-h, -k, -l}, {h, -k, l}};
        bool largest = true;
        for (const auto& q : e)
          if (std::tuple(q[0], q[1], q[2]) > std::tuple(h, k, l)) largest = false;
        if (largest) unique.push_back({h, k, l});
      }
  r.refl.allocate(static_cast<int>(unique.size()));
  for (const vx::rt::V3<int>& h : unique) {
    const float s2 = static_cast<float>(h(1) * h(1)) * g(1, 1) + static_cast<float>(h(2) * h(2)) * g(2, 2) +
                     static_cast<float>(h(3) * h(3)) * g(3, 3) + 2.0f * static_cast<float>(h(1) * h(3)) * g(1, 3);
    std::complex<double> f = 0;
    for (const Atom& t : cell)
      f += t.f * std::exp(-t.b * static_cast<double>(s2) / 4.0) *
           std::exp(std::complex<double>(0, 2 * std::numbers::pi * (h(1) * t.x + h(2) * t.y + h(3) * t.z)));
    ORVL_Reflection_Utilities::Reflection_Record& x = r.refl(++r.n_refl);
    x.H = h;
    x.Fo = x.Fc = static_cast<float>(std::abs(f));
    double phase = std::arg(f) * 180.0 / std::numbers::pi;
    if (phase < 0) phase += 360.0;
    x.Phase = static_cast<float>(phase);
    x.S = std::sqrt(s2) / 2.0f;
    x.W = 1.0f;
  }
  r.s_min = 0.0f;
  r.s_max = 10.0f;
  r.grid = {64, 64, doubled ? 128 : 64};
  return r;
}

#ifdef VX_HAVE_FFTW
// The program's placement, then FFTW's transform of the grid and the same statistics.
struct Fftw_Side {
  FP::Fourier_Run& run;
  int nx, ny, nz;
  std::vector<cf> work;
  vx::rt::Arr3<float> rho;
  fftwf_plan plan;
  float mx = 0, mn = 0, mean = 0, sigma = 0;
  explicit Fftw_Side(FP::Fourier_Run& r)
      : run(r), nx(r.grid(1)), ny(r.grid(2)), nz(r.grid(3)),
        work(static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz)), rho(nx, ny, nz) {
    auto* p = reinterpret_cast<fftwf_complex*>(work.data());
    plan = fftwf_plan_dft_3d(nz, ny, nx, p, p, FFTW_FORWARD, FFTW_ESTIMATE);
  }
  ~Fftw_Side() { fftwf_destroy_plan(plan); }
  size_t at(int h, int k, int l) const {
    const auto w = [](int i, int n) { return static_cast<size_t>(((i % n) + n) % n); };
    return w(h, nx) + static_cast<size_t>(nx) * (w(k, ny) + static_cast<size_t>(ny) * w(l, nz));
  }
  void operator()() {
    std::fill(work.begin(), work.end(), cf(0.0f, 0.0f));
    const float v = run.cell.Volume;
    const int nops = run.spg.Multiplicity;
    for (int i = 1; i <= run.n_refl; ++i) {
      const auto& r = run.refl(i);
      const float ph = r.Phase * std::numbers::pi_v<float> / 180.0f;
      const cf c(r.W * r.Fo * std::cos(ph) / v, r.W * r.Fo * std::sin(ph) / v);
      for (int op = 1; op <= nops; ++op) {
        const auto& o = run.spg.Operators(op);
        const float ht = static_cast<float>(r.H(1)) * o.Translation(1) + static_cast<float>(r.H(2)) * o.Translation(2) +
                         static_cast<float>(r.H(3)) * o.Translation(3);
        const float p = static_cast<float>(-2.0 * std::numbers::pi * static_cast<double>(ht));
        cf cp = c * cf(std::cos(p), std::sin(p));
        const auto& R = o.Rotation;
        int h = r.H(1) * R(1, 1) + r.H(2) * R(2, 1) + r.H(3) * R(3, 1);
        int k = r.H(1) * R(1, 2) + r.H(2) * R(2, 2) + r.H(3) * R(3, 2);
        int l = r.H(1) * R(1, 3) + r.H(2) * R(2, 3) + r.H(3) * R(3, 3);
        if (l < 0 || (l == 0 && h < 0) || (l == 0 && h == 0 && k < 0)) h = -h, k = -k, l = -l, cp = std::conj(cp);
        work[at(h, k, l)] = cp;
        work[at(-h, -k, -l)] = std::conj(cp);
      }
    }
    fftwf_execute(plan);
    float* d = rho.data();
    for (size_t p = 0; p < work.size(); ++p) d[p] = work[p].real();
    ORVL_Density_Maps::Density_Map_Statistics(rho, mx, mn, mean, sigma);
    benchmark::DoNotOptimize(mx);
  }
};
#endif

#ifdef VX_HAVE_CCTBX
// cctbx's map of the same reflections, as fft_map makes it: the coefficients and their equivalents on the
// half-complex grid, then the real-to-complex backward transform.
struct Cctbx_Side {
  cctbx::sgtbx::space_group group{cctbx::sgtbx::space_group_symbols("P 1 21/c 1").hall()};
  cctbx::af::shared<cctbx::miller::index<>> indices;
  cctbx::af::shared<std::complex<double>> coefficients;
  scitbx::fftpack::real_to_complex_3d<double> rfft;
  double top = 0;
  explicit Cctbx_Side(const FP::Fourier_Run& run)
      : rfft(scitbx::af::int3(run.grid(1), run.grid(2), run.grid(3))) {
    for (int i = 1; i <= run.n_refl; ++i) {
      const auto& r = run.refl(i);
      indices.push_back(cctbx::miller::index<>(r.H(1), r.H(2), r.H(3)));
      coefficients.push_back(std::polar(static_cast<double>(r.Fo) / static_cast<double>(run.cell.Volume),
                                        static_cast<double>(r.Phase) * std::numbers::pi / 180.0));
    }
  }
  void operator()() {
    const scitbx::af::int3 n_complex = rfft.n_complex();
    cctbx::maptbx::structure_factors::to_map<double> map(group, false, indices.const_ref(), coefficients.const_ref(),
                                                         rfft.n_real(), scitbx::af::c_grid_padded<3>(n_complex), true);
    auto complex_map = map.complex_map();
    scitbx::af::ref<std::complex<double>, scitbx::af::c_grid<3>> view(complex_map.begin(),
                                                                     scitbx::af::c_grid<3>(n_complex));
    rfft.backward(view);
    const double* d = reinterpret_cast<const double*>(complex_map.begin());
    top = *std::max_element(d, d + 2 * complex_map.size());
    benchmark::DoNotOptimize(top);
  }
};
#endif

// The Python peer: the reflections go to a file, the script runs under /usr/bin/python3 from an argument list
// (no shell) and prints "peer_ms T max M". Returns T, or a negative value with the reason in `why`; `top` gets
// the maximum of the peer's map.
double python_fft_map_ms(const FP::Fourier_Run& run, bool doubled, std::string& why, double& top) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = fs::temp_directory_path(ec) /
                        ("fourier_map_peer_" + std::to_string(getpid()) + (doubled ? "_doubled" : "") + ".hkl");
  {
    std::ofstream out(file);
    out << "cell " << run.cell.Lengths(1) << ' ' << run.cell.Lengths(2) << ' ' << run.cell.Lengths(3) << ' '
        << run.cell.Angles(1) << ' ' << run.cell.Angles(2) << ' ' << run.cell.Angles(3) << "\ngroup P 1 21/c 1\ngrid "
        << run.grid(1) << ' ' << run.grid(2) << ' ' << run.grid(3) << '\n';
    out.precision(9);
    for (int i = 1; i <= run.n_refl; ++i) {
      const auto& r = run.refl(i);
      out << r.H(1) << ' ' << r.H(2) << ' ' << r.H(3) << ' ' << r.Fo << ' ' << r.Phase << '\n';
    }
    if (!out) {
      why = "cannot write " + file.string();
      return -1;
    }
  }
  std::string text;
  int status = 0;
  const vx_bench::Peer_Run ran = vx_bench::run_peer_script(VX_FOURIER_PEER_SCRIPT, {file.string()}, text, status);
  fs::remove(file, ec);
  if (ran == vx_bench::Peer_Run::No_Pipe) {
    why = "no pipe for the peer script";
    return -1;
  }
  if (ran == vx_bench::Peer_Run::Not_Started) {
    why = "cannot run " + vx_bench::Peer_Python;
    return -1;
  }
  std::istringstream in(text);
  std::string word;
  double ms = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && in >> word >> ms >> word >> top && word == "max") return ms;
  why = text.empty() ? "the peer script failed" : text.substr(0, text.find('\n'));
  return -1;
}

void BM_Fourier_Map(benchmark::State& state, bool doubled, int peer) {
  FP::Fourier_Run& run = prepared_run(doubled);
  auto ours = [&] { FP::compute_fourier_density(run); };
  for (auto _ : state) ours();
  state.counters["reflections"] = run.n_refl;
#ifdef VX_HAVE_FFTW
  if (peer == 0) {
    Fftw_Side fftw(run);
    vx_bench::time_against_peer(state, ours, fftw, 0.2);
    return;
  }
#endif
#ifdef VX_HAVE_CCTBX
  if (peer == 1) {
    Cctbx_Side cctbx(run);
    vx_bench::time_against_peer(state, ours, cctbx, 0.2);
    return;
  }
#endif
  if (peer == 2) {
    std::string why;
    double top = 0;
    const double peer_ms = python_fft_map_ms(run, doubled, why, top);
    vx_bench::time_alone(state, ours, 0.2);
    // Both maps must be the same map: their maxima agree to single precision.
    if (peer_ms > 0 && std::abs(top - static_cast<double>(run.rho_max)) > 1e-4 * std::abs(top)) {
      state.SkipWithError("cctbx's Python map differs from ours");
      return;
    }
    if (peer_ms > 0) {
      state.counters["peer_ms"] = peer_ms;
      state.counters["ratio"] = state.counters["ours_ms"] / peer_ms;
    } else {
      std::fprintf(stderr, "fourier map against cctbx's Python fft_map skipped: %s\n", why.c_str());
    }
    return;
  }
  vx_bench::time_alone(state, ours, 0.2);
}

// A smooth 128^3 map with a few hundred maxima: the doubled structure's synthesis on the finer grid.
const vx::rt::Arr3<float>& map128() {
  static vx::rt::Arr3<float> rho;
  if (!rho.allocated()) {
    FP::Fourier_Run& run = prepared_run(false);
    const vx::rt::V3<int> keep = run.grid;
    run.grid = {128, 128, 128};
    FP::compute_fourier_density(run);
    rho = run.RHO;
    run.grid = keep;
  }
  return rho;
}

struct Streaming_Pass {
  const vx::rt::Arr3<float>& rho;
  void operator()() const {
    const float* d = rho.data();
    float top = d[0], sum = 0.0f;
    for (size_t i = 0; i < rho.size(); ++i) {
      top = std::max(top, d[i]);
      sum += d[i];
    }
    benchmark::DoNotOptimize(top);
    benchmark::DoNotOptimize(sum);
  }
};

void BM_Search_Density_Peaks_128(benchmark::State& state) {
  const vx::rt::Arr3<float>& rho = map128();
  FP::Fourier_Run& run = prepared_run(false);
  vx::rt::Mat<float> peaks(5, 100);
  auto ours = [&] {
    int n = 100;
    ORVL_Density_Maps::Search_Density_Peaks(rho, run.spg, run.cell, n, peaks, true);
    benchmark::DoNotOptimize(n);
  };
  for (auto _ : state) ours();
  vx_bench::time_against_peer(state, ours, Streaming_Pass{rho}, 0.2);
}

void BM_Calculate_Iso_Surface_128(benchmark::State& state) {
  const vx::rt::Arr3<float>& rho = map128();
  float mx = 0, mn = 0, mean = 0, sigma = 0;
  ORVL_Density_Maps::Density_Map_Statistics(rho, mx, mn, mean, sigma);
  vx::rt::Vec<float> level(1, mean + 3.0f * sigma);
  vx::rt::Vec<int> counts(1);
  vx::rt::Mat<float> points(4, ORVL_Density_Maps::Max_Points);
  auto ours = [&] {
    ORVL_Density_Maps::Calculate_Iso_Surface(rho, {128, 128, 128}, 1, level, "TT", counts, points);
    benchmark::DoNotOptimize(counts(1));
  };
  for (auto _ : state) ours();
  state.counters["points"] = counts(1);
  vx_bench::time_against_peer(state, ours, Streaming_Pass{rho}, 0.2);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Fourier_Map, P21c_64_vs_fftw, false, 0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Fourier_Map, P21c_64x64x128_vs_fftw, true, 0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Fourier_Map, P21c_64_vs_cctbx, false, 1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Fourier_Map, P21c_64x64x128_vs_cctbx, true, 1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Fourier_Map, P21c_64_vs_cctbx_python, false, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Fourier_Map, P21c_64x64x128_vs_cctbx_python, true, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Search_Density_Peaks_128)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Calculate_Iso_Surface_128)->Unit(benchmark::kMillisecond)->Iterations(3);
