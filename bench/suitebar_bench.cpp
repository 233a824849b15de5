// The toolbar's own work, offscreen: the File-menu kinds counted in a folder of 20,000 files (37 pattern counts), the
// start from the settings file to the window shown with its bars (in this process, the kit started once), and the
// dispatch of the viewer and program commands with their files' existence tests in that folder (recorded, not run).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"
#include "Suitebar_Commands.hpp"
#include "Suitebar_Session.hpp"
#include "Suitebar_Window.hpp"

namespace {

namespace fs = std::filesystem;
namespace K = vx::kit;

// A folder of 20,000 files of the kinds the menu lists and of others, with HOME and VARDEX beside it.
fs::path scratch() {
  static const fs::path root = [] {
    const fs::path r = fs::temp_directory_path() / ("vx_suitebar_bench_" + std::to_string(::getpid()));
    fs::remove_all(r);
    fs::create_directories(r / "home");
    fs::create_directories(r / "vardex");
    fs::create_directories(r / "job");
    const char* kinds[] = {"pcr", "dat", "out", "sum", "prf", "hkl", "cif", "xy", "txt", "log"};
    for (int i = 0; i < 20000; ++i) std::ofstream(r / "job" / ("run" + std::to_string(i) + "." + kinds[i % 10]));
    ::setenv("HOME", (r / "home").c_str(), 1);
    ::setenv("VARDEX", (r / "vardex").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DISPLAY");
    return r;
  }();
  return root;
}

void BM_FileTypeList20000(benchmark::State& state) {
  const fs::path root = scratch();
  vx::rt::set_current_folder((root / "job").string());
  Suitebar_Settings::read_viduv_settings();
  K::test::reset();
  Suitebar_Window::open_main_window();
  for (auto _ : state) Suitebar_Window::file_type_list();
  K::WindowClose();
}
BENCHMARK(BM_FileTypeList20000)->Unit(benchmark::kMillisecond);

void BM_StartToShownWindow(benchmark::State& state) {
  const fs::path root = scratch();
  vx::rt::set_current_folder((root / "job").string());
  vx::rt::set_command_arguments(std::vector<std::string>{"suitebar", (root / "job" / "run0.pcr").string()});
  K::test::reset();
  for (auto _ : state) {
    Suitebar_Settings::read_viduv_settings();
    Suitebar_Window::read_toolbar_arguments();
    Suitebar_Window::open_main_window();
    K::test::settle();
    state.PauseTiming();
    K::WindowClose();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToShownWindow)->Unit(benchmark::kMillisecond);

// The commands that look for their files and start a program without listing the kinds again: the four viewers of
// the toolbar (each through its whole list, the job having none of its files) and ctlpad on the job's control file:
// five commands an iteration.
void BM_ViewerCommands20000(benchmark::State& state) {
  const fs::path root = scratch();
  vx::rt::set_current_folder((root / "job").string());
  Suitebar_Settings::read_viduv_settings();
  Suitebar_Settings::session().settings.vesta = "VESTA";
  K::test::reset();
  Suitebar_Window::open_main_window();
  K::test::record_commands(true, false);
  Suitebar_Settings::session().job.code = "nothing_of_this_name";
  const int commands[] = {40111, 40107, 40116, 40105, 40103};
  for (auto _ : state) {
    for (int c : commands) Suitebar_Commands::toolbar_menu(c);
    state.PauseTiming();
    K::test::answer_box(1);  // the plotting program's box for the next round, answered at once
    K::test::record_commands(true, false);
    state.ResumeTiming();
  }
  K::WindowClose();
}
BENCHMARK(BM_ViewerCommands20000)->Unit(benchmark::kMillisecond);

}  // namespace
