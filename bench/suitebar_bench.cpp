// The toolbar's own work, offscreen: the File-menu kinds counted in a folder of 20,000 files (37 pattern counts),
// and the start from the settings file to the window shown with its bars (in this process, the kit started once).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"
#include "Suitebar_Settings.hpp"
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

}  // namespace
