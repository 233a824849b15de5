// What the plotting program's peak-fit benchmarks share: the noisy points and the peers' folder, the timed fit of
// the run, and the peers' counters.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_cw_model.hpp"
#include "core/vanex_fit_setup.hpp"
#include "fitting/ORVL_Least_Squares.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "rt/text.hpp"

namespace plotvane_fit_bench {

namespace F = vanex_fit_setup;

struct Pattern_Files {
  std::string dir, pattern, parameters;
};

// A fresh folder for the peers' two files.
inline Pattern_Files pattern_files(const std::string& prefix) {
  Pattern_Files f;
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  f.dir = ::mkdtemp(tmpl.data());
  f.pattern = f.dir + "/pattern.txt";
  f.parameters = f.dir + "/parameters.txt";
  return f;
}

// The fitted point i at x: Poisson counts drawn about the model's value y, weighted by the counts' variance (at
// least 1) as the run weighs them. Returns the counts; var is set to the variance.
inline float noisy_point(int i, float x, float y, std::mt19937& rng, float& var) {
  auto& pts = vanex_cw_model::Points_For_Fit();
  std::poisson_distribution<int> counts(static_cast<double>(y));
  const float c = static_cast<float>(counts(rng));
  var = std::max(c, 1.0f);
  pts.x(i) = x;
  pts.yobs(i) = c;
  pts.sig(i) = std::sqrt(var);
  pts.w(i) = 1.0f / var;
  return c;
}

// The fit of the run from the starting vector that set_start puts in place, timed by the thread's CPU time over the
// benchmark's iterations: returns the fastest in seconds and sets the counters ours_ms, ours_chi2, ours_jacobians.
template <class Set_Start>
double time_our_fit(benchmark::State& state, const ORVL_Least_Squares::LSQ_Model_Jacobian& model, int points,
                    int n_free, Set_Start set_start) {
  float chi2 = 0.0f;
  bool converged = false;
  int jacobians = 0;
  auto fit = [&] {
    set_start();
    auto& c = Vanex_Test_Access::fit_setup().Conditions;
    c.converged = false;
    c.corr_threshold = 70;
    c.tolerance = 1.0e-5f;
    c.max_cycles = 200;
    c.n_free = n_free;
    const int before = c.n_jacobian_calls;
    vx::rt::Text<256> info;
    ORVL_Least_Squares::LM_Der(model, points, c, Vanex_Test_Access::fit_setup().Fit_Vector, chi2, true,
                               vx::rt::TextRef(info));
    converged = c.converged;
    jacobians = c.n_jacobian_calls - before;
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(fit, 1, vx_bench::Clock::Thread_Cpu));
  if (!converged) state.SetLabel("our fit did not converge");
  state.counters["ours_ms"] = best * 1e3;
  state.counters["ours_chi2"] = chi2;
  state.counters["ours_jacobians"] = jacobians;
  return best;
}

// Runs the peer script on the files (then removed) and sets the counters from its lines "scipy_ms X nfev N chi2 C"
// and "fityk_ms X chi2 C", with their ratios to ours (best, in seconds); anything else it prints, or its failure to
// run (after not_run), becomes the label.
inline void run_fit_peer(benchmark::State& state, const std::string& script, const std::vector<std::string>& args,
                         const Pattern_Files& files, const std::string& not_run, double best) {
  std::string text;
  int status = 0;
  const vx_bench::Peer_Run ran = vx_bench::run_peer_script(script, args, text, status);
  std::error_code ec;
  std::filesystem::remove_all(files.dir, ec);
  if (ran != vx_bench::Peer_Run::Ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return state.SetLabel(not_run + text.substr(0, text.find('\n')));
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string word, w2, w3;
    double ms = 0.0, a = 0.0, b = 0.0;
    ls >> word >> ms;
    if (word == "scipy_ms" && (ls >> w2 >> a >> w3 >> b)) {
      state.counters["scipy_ms"] = ms;
      state.counters["ratio"] = best * 1e3 / ms;
      state.counters["scipy_nfev"] = a;
      state.counters["scipy_chi2"] = b;
    } else if (word == "fityk_ms" && (ls >> w2 >> a)) {
      state.counters["fityk_ms"] = ms;
      state.counters["fityk_ratio"] = best * 1e3 / ms;
      state.counters["fityk_chi2"] = a;
    } else if (!line.empty()) {
      state.SetLabel(line.substr(0, 120));
    }
  }
}

}  // namespace plotvane_fit_bench
