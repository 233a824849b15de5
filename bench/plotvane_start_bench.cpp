// Speed of the plotting program's start and of its menu states (absolute targets: no independent program draws this
// window to compare with).
// - Start_Up offscreen, with a settings folder holding "tvx.set", "plotvane.dir", "vardex.dir", the preferences file
//   and the recent-file list, to the first painted start screen (the queued paint requests served): at most 300 ms.
// - A cycle of 60 state changes by the mode routines and Set_Tool_Menu_State, and 60 changes of the tool alone: at
//   most 1 ms per change (counter per_change_ms).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/kit.hpp"
#include "rt/system.hpp"
#include "vanex_main.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_shared_state.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_initialize.hpp"

namespace {

namespace K = vx::kit;
namespace WC = vanex_window_calls;
namespace fs = std::filesystem;

// A scratch HOME with every settings file, a suite folder and a working folder; the program's own preferences file
// is written by the program itself on the first run.
const std::string& scratch() {
  static const std::string& dir = *new std::string([] {
    if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string t = (fs::temp_directory_path() / "vanex_start_bench_XXXXXX").string();
    std::string d = ::mkdtemp(t.data());
    for (const char* sub : {"/home/.vxsu", "/suite", "/work"}) fs::create_directories(d + sub);
    std::ofstream(d + "/home/.vxsu/tvx.set") << "! the refinement program's settings\nLASTD=" << d << "/work\n";
    std::ofstream(d + "/home/.vxsu/plotvane.dir") << d << "/work\n";
    std::ofstream(d + "/home/.vxsu/vardex.dir") << d << "/work/\nsample.ctl\n";
    std::ofstream(d + "/home/.vxsu/plotvane.mlf") << d << "/work/a.prf\n-\n" << d << "/work/b.dat\n-\n-\n";
    setenv("HOME", (d + "/home").c_str(), 1);
    setenv("VARDEX", (d + "/suite").c_str(), 1);
    return d;
  }());
  return dir;
}

void serve_queue() {
  for (;;) {
    int itype = 0;
    K::Win_Message m;
    K::WMessagePeek(itype, m);
    if (itype == 0) return;
    vanex_main::Dispatch_Message(itype, m);
  }
}

// The preferences file written as the program writes it, so that the start shows no box.
void ensure_preferences_file() {
  static const bool done = [] {
    (void)scratch();
    K::WInitialise();
    vanex_initialize::init_configure();
    bool err = true;
    vx::rt::Text<200> msg;
    vanex_preferences::Write_Preferences(err, msg, "global");
    return !err;
  }();
  (void)done;
}

void BM_Start_To_Start_Screen(benchmark::State& state) {
  const std::string& dir = scratch();
  ensure_preferences_file();
  for (auto _ : state) {
    vx::rt::set_current_folder(dir);
    if (!vanex_main::Start_Up()) {
      state.SkipWithError("the kit cannot start");
      return;
    }
    serve_queue();
    state.PauseTiming();
    K::WindowClose();
    serve_queue();
    state.ResumeTiming();
  }
  state.counters["start_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Start_To_Start_Screen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The program started in the scratch folder, its first paints served; false (the benchmark skipped) when the kit
// cannot start.
bool start_window(benchmark::State& state) {
  const std::string& dir = scratch();
  ensure_preferences_file();
  vx::rt::set_current_folder(dir);
  if (!vanex_main::Start_Up()) {
    state.SkipWithError("the kit cannot start");
    return false;
  }
  serve_queue();
  return true;
}

// The time per change of the given number of changes an iteration, and the window closed.
void report_and_close(benchmark::State& state, int changes) {
  state.counters["per_change_ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * changes * 1e-3,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  K::WindowClose();
  serve_queue();
}

// Ten rounds of six changes: one profile, a tool and back, several profiles, the stacked views, the empty window.
void BM_Mode_Changes(benchmark::State& state) {
  if (!start_window(state)) return;
  constexpr int changes = 60;
  for (auto _ : state) {
    for (int round = 0; round < changes / 6; ++round) {
      WC::Set_Mode_Single();
      WC::Set_Tool_Menu_State(1 + round % 4);
      WC::Set_Mode_Multi();
      WC::Set_Mode_Graph3d();
      WC::Set_Mode_Graph2dContour();
      WC::Set_Mode_None();
    }
  }
  report_and_close(state, changes);
}
BENCHMARK(BM_Mode_Changes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tools alone: every change sets the menu states, none loads a toolbar.
void BM_Tool_Changes(benchmark::State& state) {
  if (!start_window(state)) return;
  WC::Set_Mode_Single();
  constexpr int changes = 60;
  for (auto _ : state) {
    for (int k = 0; k < changes; ++k) WC::Set_Tool_Menu_State(k % 5);
  }
  report_and_close(state, changes);
}
BENCHMARK(BM_Tool_Changes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
