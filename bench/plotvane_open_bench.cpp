// Speed of the plotting program's opening of data and of its start.
// - Load_Buffer_File of a buffer that lists 500 XYSIGMA files of 5000 points each, every profile read and merged into
//   the store, against numpy.loadtxt of the same 500 files (plotvane_open_peer.py under /usr/bin/python3, timed by
//   its own clock and printed back). ratio = ours / numpy's; target <= 1.0.
// - The preferences file written and read back, and the start-up up to the message loop (offscreen, with a
//   preferences file and without a file to open): at most 300 ms each.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_file_openers.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "rt/system.hpp"
#include "vanex_data_files.hpp"
#include "vanex_main.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "vanex_recent_files.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_initialize.hpp"

namespace {

namespace K = vx::kit;
namespace P = vanex_profile_store;
constexpr int Files = 500;
constexpr int Points = 5000;

// The files, the buffer and a home folder, made once.
const std::string& folder() {
  static const std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "vanex_open_bench_XXXXXX").string();
    std::string made = ::mkdtemp(t.data());
    std::ofstream list(made + "/all.buf");
    for (int k = 1; k <= Files; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "p%03d.xy", k);
      std::ofstream f(made + "/" + name);
      f << "Synthetic pattern " << k << "\n";
      char line[96];
      for (int i = 0; i < Points; ++i) {
        const double x = 5.0 + 0.024 * i;
        const double y = 100.0 + (i * 37 + k) % 500;
        std::snprintf(line, sizeof line, "%.4f %.1f %.4f\n", x, y, 0.1 * (10 + i % 90));
        f << line;
      }
      list << name << "\n";
    }
    std::filesystem::create_directory(made + "/home");
    // 25 MB of files: gone when the benchmark ends.
    static std::string removed;
    removed = made;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed, ec);
    });
    return made;
  }();
  return dir;
}

void kit() {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  K::WInitialise();
  K::test::reset();
  vanex_data_files::Register_Data_Dialogs();
}

void empty_store() {
  vanex_window_calls::Reset_Main_Window();
  Vanex_Test_Access::store().xspace = "----";
}

// Dialog 104 answered OK on the XYSIGMA button, as the buffer asks for it.
void answer_format() {
  vanex_data_files::Set_Format_Index(9);
  K::Win_Message ok;
  ok.win = vanex_data_files::Dialog_Data_Format;
  ok.dialog = true;
  ok.value1 = K::IDOK;
  K::test::inject(K::PushButton, ok);
}

void BM_Load_Buffer_File(benchmark::State& state) {
  kit();
  const std::string buffer = folder() + "/all.buf";
  // The loader's progress lines go to standard output; they are part of what it does.
  double best = 1e30;
  for (auto _ : state) {
    empty_store();
    auto load = [&buffer] {
      answer_format();
      vanex_file_openers::Load_Buffer_File(buffer);
    };
    best = std::min(best, vx_bench::batch_time(load, 1));
    if (P::Store().nperfiles != Files) return state.SkipWithError("the buffer did not load every file");
  }
  state.counters["ours_ms"] = best * 1e3;
  std::string text;
  double peer_ms = 0.0;
  if (!vx_bench::run_peer_ms(VX_PLOTVANE_OPEN_PEER_SCRIPT, {folder(), std::to_string(Files)}, peer_ms, text)) {
    return state.SetLabel("numpy peer not run: " + text);
  }
  state.counters["peer_ms"] = peer_ms;
  state.counters["ratio"] = best * 1e3 / peer_ms;
}

void BM_Preferences_Round_Trip(benchmark::State& state) {
  setenv("HOME", (folder() + "/home").c_str(), 1);
  vanex_initialize::init_configure();
  const std::string path = vanex_preferences::Preferences_Path();
  double best = 1e30;
  bool failed = false;
  for (auto _ : state) {
    auto round = [&] {
      bool err = false;
      vx::rt::Text<512> msg;
      vanex_preferences::Write_Preferences(err, msg, "global");
      failed = failed || err;
      vanex_preferences::Read_Preferences(path, err, msg);
      failed = failed || err;
    };
    best = std::min(best, vx_bench::batch_time(round, 1));
  }
  if (failed) return state.SkipWithError("the preferences file did not round trip");
  state.counters["round_ms"] = best * 1e3;
  state.counters["target_ms"] = 300.0;
}

void BM_Start_Up(benchmark::State& state) {
  setenv("HOME", (folder() + "/home").c_str(), 1);
  vx::rt::set_command_arguments(std::vector<std::string>{"plotvane-2006"});
  double best = 1e30;
  for (auto _ : state) {
    kit();
    auto start = [] { vanex_main::Start_Up(); };
    best = std::min(best, vx_bench::batch_time(start, 1));
  }
  state.counters["start_ms"] = best * 1e3;
  state.counters["target_ms"] = 300.0;
}

BENCHMARK(BM_Load_Buffer_File)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Preferences_Round_Trip)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Start_Up)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
