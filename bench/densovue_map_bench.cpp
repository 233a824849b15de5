// The viewer's map loading and section helpers on a 128^3 map: the extended grid resampled over half the cell
// (129^3 nodes, trilinear and periodic) side by side with scipy.ndimage.map_coordinates(order=1, mode="grid-wrap")
// on the same nodes (densovue_map_peer.py under /usr/bin/python3), target ratio ours / scipy <= 0.5; the whole load
// of a 128^3 binary map that the built fourier writes, target <= 60 ms; an 11-level plane slab, target <= 5 ms.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/Densovue_Grid.hpp"
#include "Densovue_Main.hpp"
#include "Densovue_Files.hpp"
#include "Densovue_Map.hpp"
#include "core/Densovue_State.hpp"
#include "kit/kit.hpp"
#include "peer_script.hpp"
#include "Densovue_Window_Session.hpp"

namespace {
// The session the benchmarks share, as the window owns one for its whole run.
Densovue_Window::Session& session() {
  static Densovue_Window::Session s;
  return s;
}
}  // namespace

namespace {

namespace fs = std::filesystem;
namespace DS = Densovue_State;
namespace MP = Densovue_Map;

constexpr int N = 128;

void random_map() {
  if (session().map.rho.allocated() && session().map.rho.extent(1) == N) return;
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> d(-1.0f, 5.0f);
  session().map.rho.allocate(N, N, N);
  for (size_t i = 0; i < session().map.rho.size(); ++i) session().map.rho.data()[i] = d(gen);
  session().instructions.grid = {N, N, N};
  session().map.rho_ext.allocate(N + 1, N + 1, N + 1);
  ORVL_Cell_Metrics::Set_Cell_Metrics({8.0f, 9.0f, 10.0f}, {90.0f, 100.0f, 90.0f}, session().instructions.cell);
}

void BM_Extend_Half_Cell(benchmark::State& state) {
  random_map();
  for (auto& l : session().map.map_limits) l = {0.0f, 0.5f};
  session().map.grid_step = {0.5f / N, 0.5f / N, 0.5f / N};
  for (auto _ : state) {
    MP::extend_density_grid(session());
    benchmark::DoNotOptimize(session().map.rho_max);
  }
  std::string text;
  int status = 0;
  const auto ran = vx_bench::run_peer_script(VX_DENSOVUE_MAP_PEER_SCRIPT,
                                             {std::to_string(N), std::to_string(N + 1), "0", std::to_string(0.5 / N)},
                                             text, status);
  std::istringstream in(text);
  std::string word;
  double peer_ms = -1.0;
  if (ran == vx_bench::Peer_Run::Ran && WIFEXITED(status) && WEXITSTATUS(status) == 0 && in >> word >> peer_ms)
    state.counters["scipy_ms"] = peer_ms;
  else
    state.SetLabel("scipy peer not run: " + text.substr(0, text.find('\n')));
}
BENCHMARK(BM_Extend_Half_Cell)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Plane_Slab_11(benchmark::State& state) {
  random_map();
  DS::Display_State& d = session().display;
  d.plane_mode = true;
  d.slab_mode = true;
  d.slab_below = d.slab_above = 0.5f;
  d.plane_tilt = 30.0f;
  d.plane_turn = 20.0f;
  d.plane_u_range = {-4.0f, 4.0f};
  d.plane_v_range = {-4.0f, 4.0f};
  d.section_grid.allocate(50, 50, 0.0f);
  for (auto _ : state) {
    d.section_grid.fill_zero();
    Densovue_Grid::add_plane_section(session());
    benchmark::DoNotOptimize(d.section_grid(25, 25));
  }
}
BENCHMARK(BM_Plane_Slab_11)->Unit(benchmark::kMillisecond);

// A 128^3 map of the cubic fixture job made once by the built fourier in a folder of the benchmark's own, removed at
// the end (the benchmark calls each case more than once).
struct Folder {
  fs::path path;
  ~Folder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};
std::string map_file() {
  static std::string made;
  static Folder folder;
  if (!made.empty()) return made;
  const fs::path root = fs::temp_directory_path() / ("vx_densovue_map_bench_" + std::to_string(::getpid()));
  fs::create_directories(root);
  folder.path = root;
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/programs/densovue/";
  std::ifstream in(data + "cubic.inp");
  std::ofstream out(root / "job.inp");
  for (std::string line; std::getline(in, line);) out << (line.rfind(" Grid ", 0) == 0 ? " Grid  128 128 128" : line) << "\n";
  out.close();
  fs::copy_file(data + "cubic.fou", root / "cubic.fou", fs::copy_options::overwrite_existing);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(root.c_str()) != 0) ::_exit(127);
    ::execl(VX_FOURIER_PATH, "fourier", "job.inp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  made = (root / "job.bin").string();
  return made;
}

void BM_Read_Map_128(benchmark::State& state) {
  const std::string file = map_file();
  if (!fs::exists(file)) {
    state.SkipWithError("fourier left no map");
    return;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Densovue_Main::init_viewer_state(session());
  Densovue_Main::open_main_window(session());
  for (auto _ : state) {
    session().state.error_flag = false;
    session().state.input_kind = 1;
    session().state.binary_file = file;
    Densovue_Files::read_map_file(session());
    if (session().state.error_flag) state.SkipWithError("the map did not load");
  }
  state.counters["nodes"] = static_cast<double>(session().map.rho.size());
}
BENCHMARK(BM_Read_Map_128)->Unit(benchmark::kMillisecond);

}  // namespace
