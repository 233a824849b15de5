// Speed of the calculator's reflection analyses on a store of 500,000 reflections: a P 21/c data set (cell 36 x
// 40 x 43 A, beta 97, every index of the sphere to d = 0.8 A once, so each independent reflection is measured about
// four times), with intensities and sigmas from a fixed random stream.
// - RINT: the theta order of the store (computed and sorted anew each call, as after a FILE), the groups of
//   equivalents, R_int and wR_int and the completeness; MERGE: the same with the merged file. Against cctbx run by
//   the peer script tabrix_reflections_peer.py under /usr/bin/python3 on the same reflections written as an HKLF 4
//   file: any_reflection_file (read_ms) and merge_equivalents after the absences are removed (merge_ms). The ratio
//   counter is ours over the peer's read and merge together (the calculator's FILE is timed with its reader). The
//   R_int of both sides is set as the counters rint_ours and rint_peer (percent).
// - SEARCH_SPGR ORTHO and the index sort of the store by d with SORT_ARRAYS (the SORT keyword's work), ours alone.
// - FILE: the same HKLF 4 file read into the store (to set beside the peer's read_ms).
// Without the script or cctbx, our figures stand alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Reflection_Geometry.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "keywords/Tabrix_Search_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "peer_script.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "reflections/Tabrix_Reflection_Links.hpp"
#include "reflections/Tabrix_Reflection_Shells.hpp"
#include "reflections/Tabrix_Reflection_Sort.hpp"
#include "reflections/Tabrix_Rint_Merge.hpp"
#include "reflections/Tabrix_Space_Group_Search.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "tables/Tabrix_Data_Stores.hpp"
#include "tables/Tabrix_Reference_Tables.hpp"

namespace {

namespace fs = std::filesystem;
namespace RL = Tabrix_Reflection_Links;
constexpr std::array<float, 6> Cell{36.f, 40.f, 43.f, 90.f, 97.f, 90.f};
constexpr float D_Min = 0.8f;

struct Data {
  fs::path folder, file;
  int count = 0;
};

// The store filled once, and the same reflections in an HKLF 4 file for the peer.
const Data& prepared() {
  static const Data data = [] {
    Data d;
    Tabrix_Start_Values::set_global_defaults();
    (void)vx::rt::open(6, "/dev/null", {"replace", "write"});  // the listings are not what is timed
    Tabrix_Cell::set_cell(Cell);
    Tabrix_Cell::volume_calculation("no_out");
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength = 0.71073f;
    Tabrix_Crystal_Data::Test_Writes::crystal_data.wavelength_defined = true;
    RL::make_current_group("P 1 21/c 1");
    Tabrix_Data_Stores::allocate_HKL_arrays();
    d.folder = fs::temp_directory_path() / ("tabrix_reflections_bench_" + std::to_string(getpid()));
    fs::create_directories(d.folder);
    d.file = d.folder / "bench.hkl";
    std::ofstream out(d.file);
    std::mt19937 rng(20261228);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    const Tabrix_Cell::Current_Cell& c = Tabrix_Cell::current_cell;
    const int hm = static_cast<int>(c.a / D_Min) + 1, km = static_cast<int>(c.b / D_Min) + 1,
              lm = static_cast<int>(c.c / D_Min) + 1;
    Tabrix_Reflection_Geometry::calcul_reciprocal_cell();
    const float limit = 1.f / (D_Min * D_Min);
    for (int h = -hm; h <= hm; ++h) {
      for (int k = -km; k <= km; ++k) {
        for (int l = -lm; l <= lm; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          const float inv = Tabrix_Reflection_Geometry::inverse_d2({static_cast<float>(h), static_cast<float>(k),
                                                                    static_cast<float>(l)});
          if (inv > limit || d.count >= Tabrix_Settings::settings.Max_ref) continue;
          // One intensity per set of equivalents (|h|, k up to sign, l with h's sign), with its noise.
          std::mt19937 own(static_cast<unsigned>((std::abs(h) * 977 + std::abs(k)) * 1013 + (h < 0 ? -l : l) + 5000));
          const float I = 20000.f * std::exp(-3.f * inv) * (0.05f + std::uniform_real_distribution<float>(0.f, 1.f)(own));
          const float sig = 1.f + 0.03f * I;
          const float F2 = I + sig * (u(rng) - 0.5f);
          RL::append_reflection(h, k, l, F2, sig);
          ++d.count;
          out << vx::rt::sformat("(3i4,2f8.2,i4)", h, k, l, F2, sig, 1) << '\n';
        }
      }
    }
    out << vx::rt::sformat("(3i4,2f8.2,i4)", 0, 0, 0, 0.f, 0.f, 0) << '\n';
    Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.name = (d.folder / "bench.hkl").string();
    Tabrix_Request_Keywords::Test_Writes::requests.hkl_file.reflection_file_read = true;
    return d;
  }();
  return data;
}

// "read_ms R merge_ms M r_int X" of the peer script, or false with the reason.
bool run_peer(const Data& d, double& read_ms, double& merge_ms, double& r_int, std::string& why) {
  std::vector<std::string> args = {d.file.string()};
  for (const float x : Cell) args.push_back(std::to_string(x));
  args.push_back("P 1 21/c 1");
  std::string text;
  int status = 0;
  const vx_bench::Peer_Run ran = vx_bench::run_peer_script(VX_REFLECTIONS_PEER_SCRIPT, args, text, status);
  if (ran == vx_bench::Peer_Run::No_Pipe) return why = "no pipe", false;
  if (ran == vx_bench::Peer_Run::Not_Started) return why = "cannot run " + vx_bench::Peer_Python, false;
  std::istringstream in(text);
  std::string a, b, c;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && in >> a >> read_ms >> b >> merge_ms >> c >> r_int) return true;
  why = text.empty() ? "the peer script failed" : text.substr(0, text.find('\n'));
  return false;
}

void fresh_order() {
  // As after a FILE: theta not yet known, the store not in theta order.
  Tabrix_Reflection_Geometry::set_theta_computed(false);
  Tabrix_Data_Stores::Test_Writes::theta_sorted = false;
}

void BM_Rint(benchmark::State& state, bool merge) {
  const Data& d = prepared();
  const std::string here = fs::current_path().string();
  fs::current_path(d.folder);
  for (auto _ : state) {
    state.PauseTiming();
    fresh_order();
    state.ResumeTiming();
    Tabrix_Rint_Merge::calcul_global_Rint(merge ? "merge" : "", "out");
  }
  fs::current_path(here);
  state.counters["reflections"] = d.count;
  state.counters["rint_ours"] = RL::Rint_value;
  double read_ms = 0, merge_ms = 0, r_int = 0;
  std::string why;
  if (!run_peer(d, read_ms, merge_ms, r_int, why)) {
    state.SetLabel(why);
    return;
  }
  state.counters["peer_read_ms"] = read_ms;
  state.counters["peer_merge_ms"] = merge_ms;
  state.counters["rint_peer"] = 100.0 * r_int;
}

void BM_Search_Spgr_Ortho(benchmark::State& state) {
  const Data& d = prepared();
  Tabrix_Search_Requests::Space_Group_Search& o = Tabrix_Search_Requests::Test_Writes::search_requests.space_group;
  o.crystal_system = "ORTHO";
  o.all_groups = o.test_centred = true;
  o.get = false;
  for (auto _ : state) Tabrix_Space_Group_Search::search_SPGR("out");
  state.counters["reflections"] = d.count;
}

void BM_Sort_By_D(benchmark::State& state) {
  const Data& d = prepared();
  Tabrix_Reflection_Geometry::calcul_theta(Tabrix_Data_Stores::Test_Writes::n_ref);
  vx::rt::Vec<float>& key = Tabrix_Data_Stores::Test_Writes::HKL_arrays.d_hkl;
  for (auto _ : state) {
    Tabrix_Reflection_Sort::SORT_ARRAYS("sort_d", "+", Tabrix_Reflection_Sort::order_of(key), key, "out");
  }
  Tabrix_Data_Stores::Test_Writes::theta_sorted = false;
  state.counters["reflections"] = d.count;
}

// FILE of the benchmark's HKLF 4 file: the reading through CHECK_HKL, the resolution quantities and the summary.
// Run last: it refills the store with the file's rounded values.
void BM_File(benchmark::State& state) {
  const Data& d = prepared();
  Tabrix_Request_Keywords::Hkl_File& f = Tabrix_Request_Keywords::Test_Writes::requests.hkl_file;
  Tabrix_Reference_Tables::set_HKL_rules_table();
  for (auto _ : state) {
    f.reflection_file_read = false;
    f.kind = {};
    f.kind[0] = true;
    Tabrix_Reflection_Shells::READ_AND_SORT_HKL("sort", "out");
  }
  state.counters["reflections"] = Tabrix_Data_Stores::Test_Writes::n_ref;
  if (Tabrix_Data_Stores::Test_Writes::n_ref != d.count) state.SetLabel("the file did not read back whole");
}

}  // namespace

BENCHMARK_CAPTURE(BM_Rint, rint, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Rint, merge, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Search_Spgr_Ortho)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sort_By_D)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_File)->Unit(benchmark::kMillisecond)->Iterations(3);
