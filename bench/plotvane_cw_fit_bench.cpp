// Speed of the plotting program's constant-wavelength peak fit: the fit of its run (LM_Der with CW_Fit_Function on
// the fitted points, files and plot off) of a 2theta pattern of 6000 points with 12 peaks, the K-alpha doublet
// (ratio 0.5, fixed) and 8 background points, asymmetry off, made from known values with Poisson noise of a fixed
// seed; U, V, W, Eta0, the background values, the positions and the intensities (36 parameters) free, from starting
// values off by 0.008 degrees, 10 % and more. Against, on the same points and starting values:
// - scipy.optimize.least_squares(method="lm") on an independent numpy model of the same pseudo-Voigt with its
//   analytic Jacobian, the tolerances of the run (plotvane_cw_fit_peer.py under /usr/bin/python3, the fastest of
//   five fits by its thread's CPU time); target ratio = ours / scipy <= 0.5;
// - fityk's Levenberg-Marquardt (cfityk, PseudoVoigt functions tied as the model ties them, on a polyline
//   background), for the record; target <= 1.0.
// Ours is the fastest of seven fits by the thread's CPU time. Counters: ours_ms, scipy_ms, ratio, fityk_ms,
// fityk_ratio, and the chi-squares of the three.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_setup.hpp"
#include "core/vanex_shared_state.hpp"
#include "kit/kit.hpp"
#include "plotvane_fit_bench_support.hpp"
#include "profile/Vardex_Axial_Divergence.hpp"
#include "rt/io.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace F = vanex_fit_setup;
namespace M = vanex_cw_model;
namespace W = vanex_shared_state;
namespace FB = plotvane_fit_bench;
using FB::Pattern_Files;

constexpr int Points = 6000, Peaks = 12, Background = 8;
constexpr float Lambda1 = 1.5406f, Lambda2 = 1.5444f, Ratio = 0.5f;
constexpr float True_Global[6] = {0.03f, -0.015f, 0.01f, 0.0f, 0.4f, 0.001f};
constexpr float Start_Global[6] = {0.039f, -0.012f, 0.012f, 0.0f, 0.32f, 0.001f};
constexpr float True_Background[Background] = {150, 160, 170, 165, 160, 150, 140, 135};

float background_x(int j) { return 20.0f + 59.99f * static_cast<float>(j - 1) / static_cast<float>(Background - 1); }
float peak_pos(int k) { return 24.0f + 52.0f * static_cast<float>(k - 1) / static_cast<float>(Peaks - 1); }
float peak_intensity(int k) { return 2000.0f + 1000.0f * static_cast<float>(k - 1); }

// The job and its vector at the given values: the ratio, Z and X fixed, the shifts fixed at 0.
void set_vector(const float* glb, const float* bkg, bool start) {
  auto& v = Vanex_Test_Access::fit_setup().Fit_Vector;
  v.value(1) = Ratio;
  v.refine_code(1) = 0;
  v.value(2) = v.value(3) = 0.0f;
  v.refine_code(2) = v.refine_code(3) = 0;
  for (int i = 1; i <= 6; ++i) {
    v.value(3 + i) = glb[i - 1];
    v.refine_code(3 + i) = i == 4 || i == 6 ? 0 : 1;
  }
  for (int j = 1; j <= Background; ++j) {
    v.value(9 + j) = bkg[j - 1] + (start ? 8.0f : 0.0f);
    v.refine_code(9 + j) = 1;
  }
  for (int k = 1; k <= Peaks; ++k) {
    const int b = 9 + Background + 4 * (k - 1);
    v.value(b + 1) = peak_pos(k) + (start ? 0.008f : 0.0f);
    v.value(b + 2) = peak_intensity(k) * (start ? 0.9f : 1.0f);
    v.value(b + 3) = v.value(b + 4) = 0.0f;
    v.refine_code(b + 1) = v.refine_code(b + 2) = 1;
    v.refine_code(b + 3) = v.refine_code(b + 4) = 0;
  }
  v.n_params = 9 + Background + 4 * Peaks;
}

// The job, the fitted points (the pattern as the run takes it: x strictly inside the range, sigma the root of the
// variance) and the two files of the peers.
Pattern_Files prepare() {
  auto& job = Vanex_Test_Access::fit_setup().Job;
  F::Reset_Fit_Job();
  job.Lambda1 = Lambda1;
  job.Lambda2 = Lambda2;
  job.Jobt = 1;
  job.lambda_ratio = Lambda2 / Lambda1;
  job.n_ba = Background;
  job.n_peak = Peaks;
  job.x_ini = background_x(1) - 0.005f;
  job.x_fin = background_x(Background) + 0.005f;
  Vanex_Test_Access::shared().Background_Points.n = Background;
  for (int j = 1; j <= Background; ++j) Vanex_Test_Access::shared().Background_Points.x(j) = background_x(j);
  M::Set_Asymmetry_Switches(0, 1);
  Vardex_Axial_Divergence::Fill_Gauss_Legendre_Tables_Once();

  set_vector(True_Global, True_Background, false);
  auto& pts = M::Points_For_Fit();
  pts.m = Points;
  for (auto* a : {&pts.x, &pts.yobs, &pts.sig, &pts.ycalc, &pts.bgr, &pts.w}) a->allocate(Points);
  std::mt19937 rng(20261230u);
  Pattern_Files f = FB::pattern_files("plotvane_cw_fit");
  std::ofstream out(f.pattern);
  for (int i = 1; i <= Points; ++i) {
    const float x = 20.0f + 0.01f * static_cast<float>(i - 1);
    float y = 0.0f;
    M::Calc_CW_Profile_Point(i, x, y, Vanex_Test_Access::fit_setup().Fit_Vector, false);
    float var = 0.0f;
    const float c = FB::noisy_point(i, x, y, rng, var);
    out << vx::rt::sformat("(F10.4,2F12.2)", x, c, var) << "\n";
  }
  std::ofstream par(f.parameters);
  par.precision(9);
  par << "lambda " << Lambda1 << " " << Lambda2 << "\nratio " << Ratio << "\nglobal";
  for (float g : Start_Global) par << " " << g;
  par << "\nbackground_x";
  for (int j = 1; j <= Background; ++j) par << " " << background_x(j);
  par << "\nbackground";
  for (float b : True_Background) par << " " << b + 8.0f;
  par << "\npeaks";
  for (int k = 1; k <= Peaks; ++k)
    par << " " << peak_pos(k) + 0.008f << " " << peak_intensity(k) * 0.9f;
  par << "\n";
  return f;
}

void BM_CW_Peak_Fit(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vx::kit::WInitialise();
  const Pattern_Files files = prepare();
  const double best = FB::time_our_fit(state, M::CW_Fit_Function, Points, 36,
                                       [] { set_vector(Start_Global, True_Background, true); });
  FB::run_fit_peer(state, VX_PLOTVANE_CW_FIT_PEER_SCRIPT, {files.pattern, files.parameters, files.dir}, files,
                   "peers not run: ", best);
}

BENCHMARK(BM_CW_Peak_Fit)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
