// Speed of the plotting program's time-of-flight peak fit: the fit of its run (LM_Der with Tof_Fit_Model on the
// fitted points, files and plot off) of a pattern of 8000 points from 10000 to 40000 us with 40 peaks and 10
// background points, made from known values with Poisson noise of a fixed seed, Gaussian only (argument 0) and with a
// Lorentzian part of eta 0.3, fixed (argument 1); alpha, beta, Sig-1, the background values, the positions and the
// intensities (93 parameters) free, from starting values off by 2 us, 10 % and more. Against, on the same points and
// starting values, scipy.optimize.least_squares(method="lm") on an independent numpy model of the back-to-back
// exponentials convoluted with a Gaussian (closed form with erfc) and its Lorentzian part, with its analytic
// Jacobian and the tolerances of the run (plotvane_tof_fit_peer.py under /usr/bin/python3, the fastest of five fits
// by its thread's CPU time); target ratio = ours / scipy <= 0.5. Ours is the fastest of seven fits by the thread's
// CPU time. Counters: ours_ms, scipy_ms, ratio, and the chi-squares of both.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_shared_state.hpp"
#include "core/vanex_tof_model.hpp"
#include "kit/kit.hpp"
#include "plotvane_fit_bench_support.hpp"
#include "rt/io.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace F = vanex_fit_setup;
namespace M = vanex_tof_model;
namespace W = vanex_shared_state;
namespace FB = plotvane_fit_bench;
using FB::Pattern_Files;

constexpr int Points = 8000, Peaks = 40, Background = 10, Free = 3 + Background + 2 * Peaks;
constexpr float D2tof = 10000.0f, Step = 3.75f;
// Alpha, Beta, Sig-2, Sig-1, Sig-0, Eta (Eta set per argument).
constexpr float True_Global[6] = {0.1f, 0.03f, 0.0f, 40.0f, 5.0f, 0.0f};
constexpr float Start_Global[6] = {0.12f, 0.0255f, 0.0f, 32.0f, 5.0f, 0.0f};
constexpr float True_Background[Background] = {30, 34, 38, 36, 33, 30, 28, 27, 25, 24};

float point_t(int i) { return 10000.0f + Step * static_cast<float>(i - 1); }
float background_x(int j) {
  return 10000.0f + (point_t(Points) - 10000.0f) * static_cast<float>(j - 1) / static_cast<float>(Background - 1);
}
float peak_pos(int k) { return 10600.0f + 730.0f * static_cast<float>(k - 1); }
float peak_intensity(int k) { return 2.0e5f + 2.0e4f * static_cast<float>((k * 7) % 11); }

// The job's vector at the given values: Sig-2, Sig-0, Eta and the shifts fixed.
void set_vector(const float* glb, float eta, bool start) {
  auto& v = Vanex_Test_Access::fit_setup().Fit_Vector;
  v = {};
  for (int i = 1; i <= 6; ++i) {
    v.value(i) = i == 6 ? eta : glb[i - 1];
    v.refine_code(i) = i == 1 || i == 2 || i == 4 ? 1 : 0;
  }
  for (int j = 1; j <= Background; ++j) {
    v.value(6 + j) = True_Background[j - 1] + (start ? 5.0f : 0.0f);
    v.refine_code(6 + j) = 1;
  }
  for (int k = 1; k <= Peaks; ++k) {
    const int b = 6 + Background + 6 * (k - 1);
    v.value(b + 1) = peak_pos(k) + (start ? 2.0f : 0.0f);
    v.value(b + 2) = peak_intensity(k) * (start ? 0.9f : 1.0f);
    v.refine_code(b + 1) = v.refine_code(b + 2) = 1;
  }
  v.n_params = 6 + Background + 6 * Peaks;
}

// The job, the fitted points (as the run takes them: sigma the root of the variance) and the two files of the peer.
Pattern_Files prepare(float eta) {
  auto& job = Vanex_Test_Access::fit_setup().Job;
  F::Reset_Fit_Job();
  job.d2tof = D2tof;
  job.n_ba = Background;
  job.n_peak = Peaks;
  job.x_ini = background_x(1) - 1.0f;
  job.x_fin = background_x(Background) + 1.0f;
  Vanex_Test_Access::shared().Background_Points.n = Background;
  for (int j = 1; j <= Background; ++j) Vanex_Test_Access::shared().Background_Points.x(j) = background_x(j);

  set_vector(True_Global, eta, false);
  auto& pts = vanex_cw_model::Points_For_Fit();
  pts.m = Points;
  for (auto* a : {&pts.x, &pts.yobs, &pts.sig, &pts.ycalc, &pts.bgr, &pts.w}) a->allocate(Points);
  std::mt19937 rng(eta > 0.0f ? 20261231u : 20261230u);
  Pattern_Files f = FB::pattern_files("plotvane_tof_fit");
  std::ofstream out(f.pattern);
  for (int i = 1; i <= Points; ++i) {
    const float x = point_t(i);
    float y = 0.0f;
    M::Tof_Profile_Value(i, x, y, Vanex_Test_Access::fit_setup().Fit_Vector);
    float var = 0.0f;
    const float c = FB::noisy_point(i, x, y, rng, var);
    out << vx::rt::sformat("(F10.2,2F12.2)", x, c, var) << "\n";
  }
  std::ofstream par(f.parameters);
  par.precision(9);
  par << "d2tof " << D2tof << "\nglobal";
  for (int i = 0; i < 6; ++i) par << " " << (i == 5 ? eta : Start_Global[i]);
  par << "\nbackground_x";
  for (int j = 1; j <= Background; ++j) par << " " << background_x(j);
  par << "\nbackground";
  for (float b : True_Background) par << " " << b + 5.0f;
  par << "\npeaks";
  for (int k = 1; k <= Peaks; ++k) par << " " << peak_pos(k) + 2.0f << " " << peak_intensity(k) * 0.9f;
  par << "\n";
  return f;
}

void BM_TOF_Peak_Fit(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vx::kit::WInitialise();
  const float eta = state.range(0) == 0 ? 0.0f : 0.3f;
  const Pattern_Files files = prepare(eta);
  const double best = FB::time_our_fit(state, M::Tof_Fit_Model, Points, Free,
                                       [eta] { set_vector(Start_Global, eta, true); });
  FB::run_fit_peer(state, VX_PLOTVANE_TOF_FIT_PEER_SCRIPT, {files.pattern, files.parameters}, files,
                   "peer not run: ", best);
}

BENCHMARK(BM_TOF_Peak_Fit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
