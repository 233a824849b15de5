// Speed of the viewer's input-file reader on a large reflection file with atoms: 200,000 five-column lines and 40
// atoms in P n m a (general positions, X-rays at Cu Ka1), so that every line gets |F|^2 from the single-reflection
// structure factors. The whole read is timed: the input file, the 200,000 lines and their structure factors.
// Against cctbx's direct summation over the same indices (python3-cctbx, it1992 form factors, the same f' and f''),
// run by the peer script recivue_input_peer.py under /usr/bin/python3; ratio is our fastest read over the peer's
// fastest call (target 1.5), both by the process's CPU time, which the shared machine's load disturbs less than the
// wall clock. Without the script or cctbx our time stands alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "peer_dispersion.hpp"
#include "peer_script.hpp"
#include "core/recivue_param.hpp"
#include "programs/recivue/core/recivue_test_access.hpp"
#include "core/recivue_proc.hpp"
#include "rt/units.hpp"

namespace {

namespace fs = std::filesystem;
namespace P = RCVU_PARAM;
namespace PT = recivue_test;
constexpr int Lines = 200000;
constexpr int Atom_Count = 40;
constexpr float Lambda = 1.5406f;

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

struct Data {
  fs::path folder;
};

const Data& prepared() {
  static const Data data = [] {
    Data d;
    d.folder = fs::temp_directory_path() / ("recivue_input_bench_" + std::to_string(getpid()));
    fs::create_directories(d.folder);
    std::mt19937 rng(20261231);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    const char* elements[4] = {"C", "N", "O", "Fe"};
    std::ofstream qvl(d.folder / "big.qvl");
    std::ofstream peer(d.folder / "structure.txt");
    qvl << "TITLE large reflection file\nCELL 20.0 25.0 30.0 90 90 90\nSPGR P n m a\nWAVE " << Lambda
        << "\nHKLFIL big.hkl\n";
    peer << "20.0 25.0 30.0 90 90 90\nP n m a\n";
    for (int i = 0; i < Atom_Count; ++i) {
      const std::string e = elements[i % 4];
      const float x = u(rng), y = u(rng), z = u(rng), b = 0.5f + 2.f * u(rng);
      qvl << "ATOM " << e << i + 1 << ' ' << e << ' ' << x << ' ' << y << ' ' << z << ' ' << b << " 0.0\n";
      const std::string low = vx::rt::lower(e);
      peer << e << i + 1 << ' ' << e << ' ' << x << ' ' << y << ' ' << z << ' ' << b << ' '
           << vx_bench::copper_dispersion(low, false) << ' ' << vx_bench::copper_dispersion(low, true) << '\n';
    }
    peer << "reflections\n";
    std::ofstream hkl(d.folder / "big.hkl");
    int n = 0;
    for (int h = -30; h <= 30 && n < Lines; ++h)
      for (int k = -30; k <= 30 && n < Lines; ++k)
        for (int l = -30; l <= 30 && n < Lines; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          hkl << h << ' ' << k << ' ' << l << " 100.0 1.0\n";
          peer << h << ' ' << k << ' ' << l << '\n';
          ++n;
        }
    return d;
  }();
  return data;
}

void BM_Read_Input_File_With_Structure_Factors(benchmark::State& state) {
  const Data& d = prepared();
  const fs::path here = fs::current_path();
  fs::current_path(d.folder);
  (void)vx::rt::open(6, "/dev/null", {"replace", "write"});  // the banner is not what is timed
  double best_ms = 1e30;
  for (auto _ : state) {
    const double t0 = cpu_ms();
    PT::D().Input_File = "big.qvl";
    RCVU_PROC::READ_INPUT_FILE();
    best_ms = std::min(best_ms, cpu_ms() - t0);
  }
  vx::rt::close(6);
  fs::current_path(here);
  state.counters["reflections"] = PT::D().Ref_Obs.NRef;
  state.counters["ours_ms"] = best_ms;
  if (PT::D().Input_Error) return state.SetLabel("the read failed");
  double peer_ms = 0.0;
  std::string text;
  if (!vx_bench::run_peer_ms(VX_RECIVUE_INPUT_PEER_SCRIPT, {(d.folder / "structure.txt").string()}, peer_ms, text))
    return state.SetLabel(text.empty() ? "the peer script failed" : text.substr(0, text.find('\n')));
  state.counters["peer_ms"] = peer_ms;
  state.counters["ratio"] = best_ms / peer_ms;
}

BENCHMARK(BM_Read_Input_File_With_Structure_Factors)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
