// Speed of the plotting program's generic-graphs window, offscreen.
// - Read_Generic_Data_File of 40 curves of 10,000 points against numpy.loadtxt of the same point lines, block by
//   block (plotvane_generic_peer.py under /usr/bin/python3, timed by its own clock). ratio = ours / numpy's; target
//   <= 1.0.
// - Read_Sequential_Results_File of 500 blocks of 40 parameters, the dialog answered at once: at most 50 ms.
// - Plot_Generic_Lines of 40 curves of 10,000 points with markers into the 1000 x 600 window: at most 150 ms.
// The last two are absolute: no independent program reads these files or draws this window to compare with.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "rt/io.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "viewers/generic/vanex_generic_graphs.hpp"
#include "window/vanex_win_root.hpp"

namespace {

namespace K = vx::kit;
namespace G = vanex_generic_graphs;

// The writers, the peer's arguments and the checks after each read share these sizes, so a change
// here carries through the whole benchmark; the 50 ms and 150 ms targets are absolute and hold for
// these sizes only.
constexpr int Curves = 40;
constexpr int Points = 10000;
constexpr int Blocks = 500;
constexpr int Parameters = 40;

// The process id in the name keeps two runs at the same time apart. A folder left under the same
// name is emptied first, so a benchmark starts with only the files it writes itself.
std::string scratch(const std::string& what) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("vanex_generic_bench_" + what + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Five header lines, then per curve its opening line, N_POINTS, the points and the closing line (the peer's layout).
void write_gdf(const std::string& path) {
  std::ofstream out(path);
  out << "TITLE bench\nN_PLOTS " << Curves << "\nPLOT_TYPE polyline\nLEGEND_X x\nLEGEND_Y y\n";
  for (int c = 1; c <= Curves; ++c) {
    out << "{/ curve" << c << "\nN_POINTS " << Points << "\n";
    for (int i = 0; i < Points; ++i) {
      const float x = 0.01f * static_cast<float>(i);
      // The remainders 97 and 7 make a sawtooth that needs no random numbers, so each run reads
      // identical text. For curve 2 at i = 100: x = 1.000, y = 2 + 0.5 * 3 = 3.5, third column
      // 0.01 * 2 = 0.02.
      out << vx::rt::sformat("(f10.3,f12.4,f8.4)", x, static_cast<float>(c) + 0.5f * static_cast<float>(i % 97),
                             0.01f * static_cast<float>(i % 7))
          << "\n";
    }
    out << "/}\n";
  }
}

// Each block opens with NEW_REFINEMENT and its counts, then has five result lines ahead of the
// numbered parameters. The tick in BM_Sequential_File depends on that five.
void write_seq(const std::string& path) {
  std::ofstream out(path);
  for (int b = 1; b <= Blocks; ++b) {
    out << "NEW_REFINEMENT       run" << b << "\nNUMPAR    " << Parameters << "\nN_PATT     1\nNPHASE     1\n";
    out << "PARVAL     " << b << "    " << vx::rt::sformat("(f8.4)", 10.0f + static_cast<float>(b)) << "        0\n";
    out << "GLOBAL_CHI_2      0.308305E-04\n";
    out << "     1         R_Bragg(%):    0.24476282E-01    0.15873307E-01\n";
    out << "     1   Unit_Cell_Volume:     179.42525        0.27803208E-02\n";
    out << "     1    Weight_Fraction:     100.00000        0.54896486    \n";
    // Values depend on both block and parameter, so a parameter's curve over the blocks is a
    // slope: parameter 40 goes from 1.04 in block 1 to 21.0 in block 500.
    for (int k = 1; k <= Parameters; ++k)
      out << vx::rt::sformat("(i6,a20,2e18.8)", k, "Param_" + std::to_string(k), 1.0f + 0.001f * static_cast<float>(b * k),
                             0.0001f * static_cast<float>(k))
          << "\n";
  }
}

// The platform variable has to be set before WInitialise, because Qt reads it when the application
// starts; the final 0 leaves a value the caller has already set. The resources are registered
// before the main window is opened with its menu.
bool open_window() {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!K::WInitialise()) return false;
  K::test::reset();
  vanex_win_root::Register_Main_Window_Resources();
  K::WindowOpen("plotvane bench", 800, 500, vanex_win_root::Main_Menu);
  G::Open_Generic_Window();
  return K::WInfoError() == 0 && G::Generic_Window() > 0;
}

// A result of 0.0 means no peer time, with the reason in the label; the caller tests for it before
// dividing.
double peer(const std::vector<std::string>& args, benchmark::State& state) {
  double ms = 0.0;
  std::string text;
  if (!vx_bench::run_peer_ms(VX_PLOTVANE_GENERIC_PEER_SCRIPT, args, ms, text)) {
    state.SetLabel("numpy peer not run: " + text);
    return 0.0;
  }
  return ms;
}

void BM_Generic_Data_File(benchmark::State& state) {
  if (!open_window()) return state.SkipWithError("no display");
  const std::string dir = scratch("gdf");
  const std::string file = dir + "/big.gdf";
  write_gdf(file);
  // Starting from 1 makes a read that never sets the status count as failed.
  int status = 1;
  auto read = [&] { G::Read_Generic_Data_File(file, status); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(read, 1));
  // Checking the last curve shows that the reader got through to the final block of the file.
  if (status != 0 || G::Generic_Graph_Store().n_points(Curves) != Points) return state.SkipWithError("the read failed");
  state.counters["ours_ms"] = best * 1e3;
  // The peer reads the same file, so the folder can go only after this call. ours_ms is already
  // set and is reported even without a peer.
  const double ms = peer({file, std::to_string(Curves), std::to_string(Points)}, state);
  std::filesystem::remove_all(dir);
  if (ms <= 0.0) return;
  state.counters["peer_ms"] = ms;
  state.counters["ratio"] = best * 1e3 / ms;
  state.counters["target"] = 1.0;
}

void BM_Sequential_File(benchmark::State& state) {
  if (!open_window()) return state.SkipWithError("no display");
  const std::string dir = scratch("seq");
  const std::string file = dir + "/series.seq";
  write_seq(file);
  // The user ticks the last parameter and presses OK at once.
  G::Dialog_Idle() = [] {
    // The tick must come before OK, which ends the dialog. Row 45 is the 40 parameters after the
    // five result lines.
    K::WGridPutCellCheckBox(G::Grid_Y_Axis, 1, Parameters + 5, 1);
    K::test::click_button(G::Dialog_Sequential, K::IDOK);
  };
  int status = 1;
  auto read = [&] { G::Read_Sequential_Results_File(file, true, status); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(read, 1));
  // The hook outlives this function unless it is cleared, and would then act on later dialogs.
  G::Dialog_Idle() = nullptr;
  // Each block gives one point of the ticked curve, hence 500 points.
  if (status != 0 || G::Generic_Graph_Store().n_points(1) != Blocks) return state.SkipWithError("the read failed");
  state.counters["ours_ms"] = best * 1e3;
  state.counters["target_ms"] = 50.0;
  std::filesystem::remove_all(dir);
}

void BM_Plot_Lines(benchmark::State& state) {
  if (!open_window()) return state.SkipWithError("no display");
  const std::string dir = scratch("plot");
  write_gdf(dir + "/big.gdf");
  int status = 1;
  G::Read_Generic_Data_File(dir + "/big.gdf", status);
  if (status != 0) return state.SkipWithError("the read failed");
  for (int c = 1; c <= Curves; ++c) Vanex_Test_Access::values<G::Generic_Graph_Store_Record>().markers(c) = true;
  // Drawing goes to the selected target, so the window is selected before the timed calls; reading
  // the file stays outside the timing.
  K::IGrSelect(K::TargetWindow, G::Generic_Window());
  auto plot = [] { G::Plot_Generic_Lines(); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(plot, 1));
  state.counters["ours_ms"] = best * 1e3;
  state.counters["target_ms"] = 150.0;
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_Generic_Data_File)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sequential_File)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Plot_Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
