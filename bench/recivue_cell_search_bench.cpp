// Speed of the viewer's cell search and of its 3-D node list. The search runs on the spots of 40 ED planes of an
// orthorhombic crystal (5.2 x 7.3 x 9.1 A, tilted about a*, about 120 spots a plane: 4,800 spots and some 11.5
// million pair vectors), against a numpy form of its candidate and grouping steps (vectorised pair differences,
// np.argsort, a loop over the group heads); the whole search is timed on our side. The node list is that of a
// 20 A cubic cell at Dmin 0.7 A (about 100,000 nodes), against numpy's M @ hkl with the d-spacing mask. The peer is
// recivue_cell_search_peer.py under /usr/bin/python3; ratios are our fastest call over the peer's fastest, both by
// the process's CPU time (targets 2 and 1.5). Without the script or numpy our times stand alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "peer_script.hpp"
#include "core/recivue_param.hpp"
#include "programs/recivue/core/recivue_test_access.hpp"
#include "core/recivue_proc.hpp"
#include "rt/units.hpp"

namespace {

namespace fs = std::filesystem;
namespace P = RCVU_PARAM;
namespace PT = recivue_test;

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// Forty zones [0 v w] of the crystal, each plane holding a* and the row (0, w, -v), ordered by that row's length.
void ed_planes(float d_min) {
  const float as = 1.0f / 5.2f, bs = 1.0f / 7.3f, cs = 1.0f / 9.1f;
  std::vector<std::pair<int, int>> zones;
  for (int v = 0; v <= 12 && zones.size() < 40; ++v)
    for (int w = -12; w <= 12 && zones.size() < 40; ++w)
      if (std::gcd(v, std::abs(w)) == 1 && (v > 0 || w > 0) && std::abs(v) + std::abs(w) <= 5)
        zones.emplace_back(v, w);
  const auto len = [&](const std::pair<int, int>& z) {
    return std::hypot(static_cast<float>(z.second) * bs, static_cast<float>(z.first) * cs);
  };
  std::sort(zones.begin(), zones.end(), [&](const auto& x, const auto& y) { return len(x) < len(y); });
  PT::D().N_ED_Planes = static_cast<int>(zones.size());
  for (int p = 1; p <= PT::D().N_ED_Planes; ++p) {
    const auto& z = zones[static_cast<std::size_t>(p - 1)];
    const float qy = static_cast<float>(z.second) * bs, qz = -static_cast<float>(z.first) * cs;
    P::ED_Plane_Type& e = PT::D().ED_Plane(p);
    e.U1_Module = as;
    e.U2_Module = std::sqrt(qy * qy + qz * qz);
    e.U1U2_Angle = 90.0f;
    e.Ref_Angle = std::atan2(qz, qy) * 57.29578f;
    e.Shown = true;
  }
  for (int m = 1; m <= 3; ++m) {
    PT::D().XYZ_Lim(m, 1) = -10.0f;
    PT::D().XYZ_Lim(m, 2) = 10.0f;
  }
  PT::D().ED_Loaded = true;
  PT::D().Dmin = d_min;
  RCVU_PROC::GEN_CARTESIAN_ED(PT::D().ED_Plane, PT::D().N_ED_Planes, d_min);
}

std::string folder() {
  const fs::path f = fs::temp_directory_path() / ("recivue_cell_search_bench_" + std::to_string(getpid()));
  fs::create_directories(f);
  return f.string();
}

void BM_Search_Shortest_Vectors(benchmark::State& state) {
  (void)vx::rt::open(6, "/dev/null", {"replace", "write"});  // the listing is not what is timed
  ed_planes(0.485f);
  double best_ms = 1e30;
  bool ok = false;
  for (auto _ : state) {
    const double t0 = cpu_ms();
    RCVU_PROC::SEARCH_SHORTEST_VECTORS(ok);
    best_ms = std::min(best_ms, cpu_ms() - t0);
  }
  vx::rt::close(6);
  state.counters["spots"] = PT::D().NSpots;
  state.counters["ours_ms"] = best_ms;
  if (!ok) return state.SetLabel("the search found no cell");
  const std::string file = folder() + "/spots.txt";
  {
    std::ofstream out(file);
    out.precision(9);
    out << PT::D().ED_Plane(std::min(PT::D().N_ED_Planes, 10)).U2_Module << '\n';
    for (int s = 1; s <= PT::D().NSpots; ++s)
      out << PT::D().Spot_XYZ(s, 1) << ' ' << PT::D().Spot_XYZ(s, 2) << ' ' << PT::D().Spot_XYZ(s, 3) << '\n';
  }
  double peer_ms = 0.0;
  std::string text;
  if (!vx_bench::run_peer_ms(VX_RECIVUE_CELL_SEARCH_PEER_SCRIPT, {"search", file}, peer_ms, text))
    return state.SetLabel(text.empty() ? "the peer script failed" : text.substr(0, text.find('\n')));
  state.counters["peer_ms"] = peer_ms;
  state.counters["ratio"] = best_ms / peer_ms;
}

void BM_List_Reflec_3D(benchmark::State& state) {
  (void)vx::rt::open(6, "/dev/null", {"replace", "write"});
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{20.f, 20.f, 20.f}, vx::rt::V3<float>{90.f, 90.f, 90.f},
                                      PT::D().Cells(1));
  PT::D().Dmin = 0.7f;
  PT::D().Ref_Obs.NRef = 0;
  double best_ms = 1e30;
  for (auto _ : state) {
    const double t0 = cpu_ms();
    RCVU_PROC::LIST_REFLEC_3D();
    best_ms = std::min(best_ms, cpu_ms() - t0);
  }
  vx::rt::close(6);
  state.counters["nodes"] = PT::D().Ref_Calc.NRef;
  state.counters["ours_ms"] = best_ms;
  double peer_ms = 0.0;
  std::string text;
  if (!vx_bench::run_peer_ms(VX_RECIVUE_CELL_SEARCH_PEER_SCRIPT, {"lattice", "20.0", "0.7"}, peer_ms, text))
    return state.SetLabel(text.empty() ? "the peer script failed" : text.substr(0, text.find('\n')));
  state.counters["peer_ms"] = peer_ms;
  state.counters["ratio"] = best_ms / peer_ms;
}

BENCHMARK(BM_Search_Shortest_Vectors)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_List_Reflec_3D)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
