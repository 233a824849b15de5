// Speed of the plotting program's run loader: Open_Numor_Files of 500 P8T runs of 1600 points each (written by
// tools/plotvane_fixtures/make_runs.py under /usr/bin/python3) picked in one file dialog, every run read through the
// instrument-run module and merged into the store. No peer reads these files: at most 2000 ms (absolute).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "paired_timing.hpp"
#include "rt/system.hpp"
#include "vanex_instrument_runs.hpp"
#include "core/vanex_profile_store.hpp"
#include "vanex_window_calls.hpp"

namespace {

namespace K = vx::kit;
namespace P = vanex_profile_store;
constexpr int Runs = 500;
constexpr int Points = 1600;

// The runs, in a folder data/p8t that names their instrument, made once; empty when the generator failed.
const std::string& folder() {
  static const std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "vanex_runs_bench_XXXXXX").string();
    const std::string made = ::mkdtemp(t.data());
    const std::string runs = made + "/data/p8t";
    std::filesystem::create_directories(runs);
    static std::string removed;
    removed = made;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed, ec);
    });
    const int rc = vx::rt::start_program("/usr/bin/python3", {VX_PLOTVANE_RUNS_SCRIPT, runs, "--bench",
                                                              std::to_string(Runs), std::to_string(Points)});
    return rc == 0 ? runs : std::string();
  }();
  return dir;
}

void BM_Open_Numor_Files(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  K::WInitialise();
  if (folder().empty()) return state.SkipWithError("the runs could not be written");
  K::test::Answer pick;
  pick.kind = K::test::Answer_Kind::File;
  pick.code = 1;
  for (int k = 1; k <= Runs; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d", k);
    pick.paths.push_back(folder() + "/" + name);
  }
  double best = 1e30;
  for (auto _ : state) {
    K::test::reset();
    vanex_window_calls::Reset_Main_Window();
    Vanex_Test_Access::store().xspace = "----";
    auto load = [&pick] {
      K::test::answer(pick);
      vanex_instrument_runs::Open_Numor_Files();
    };
    best = std::min(best, vx_bench::batch_time(load, 1));
    if (P::Store().nperfiles != Runs || P::Pattern(Runs).npts != Points) {
      const std::string why = "the runs did not all load: " + std::to_string(P::Store().nperfiles) + " profiles, " +
                              std::to_string(P::Store().nperfiles > 0 ? P::Pattern(P::Store().nperfiles).npts : 0) + " points";
      return state.SkipWithError(why.c_str());
    }
  }
  state.counters["ours_ms"] = best * 1e3;
  state.counters["target_ms"] = 2000.0;
}

BENCHMARK(BM_Open_Numor_Files)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
