// Speed of the absences search: search_groups_by_absences on 20,000 single-crystal reflections in the orthorhombic
// range, centred cells on (the SHELX file read, every setting of the range tested, the listing and the "Info Window"
// written, offscreen). The peer is cctbx doing the same test, run by absenta_peer.py under /usr/bin/python3: for each
// Hall symbol of the range, its group and the vectorised sys_absent_flags() of a miller set of the same indices.
// Target: ratio = ours / peer at most 1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Absenta_Dialog.hpp"
#include "core/Absenta_Input.hpp"
#include "core/Absenta_Search.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "rt/io.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

namespace {

namespace fs = std::filesystem;
namespace AI = Absenta_Input;
namespace AS = Absenta_Search;
namespace ST = ORVL_Symmetry_Tables;

constexpr int Reflections = 20000;

// A folder with the reflection file (indices of a box, intensities of a P n m a crystal: its absent ones zero), the
// index and Hall files of the peer; the search's listing goes there too.
const fs::path& prepared_folder() {
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / ("absenta_bench_" + std::to_string(getpid()));
    fs::create_directories(f);
    ORVL_Crystallographic_Symmetry::Space_Group pnma;
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", pnma);
    std::ofstream hkl(f / "bench.hkl"), indices(f / "indices.txt"), halls(f / "halls.txt");
    unsigned seed = 143;
    int n = 0;
    for (int h = 0; h < 30 && n < Reflections; ++h)
      for (int k = 0; k < 26 && n < Reflections; ++k)
        for (int l = 0; l < 26 && n < Reflections; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          seed = seed * 1103515245u + 12345u;
          const bool absent = ORVL_Reflection_Utilities::Reflection_Absent(vx::rt::V3<int>{h, k, l}, pnma);
          const float intensity = absent ? 0.5f : 10.0f + static_cast<float>((seed >> 8) % 99000) / 100.0f;
          hkl << vx::rt::sformat("(3i4,2f8.2)", h, k, l, intensity, 1.0f) << '\n';
          indices << h << ' ' << k << ' ' << l << '\n';
          ++n;
        }
    ST::Load_Setting_Table();
    for (int e = 163; e <= 409; ++e) halls << ST::Setting_Table(e).Hall_Symbol.trimmed() << '\n';
    return f;
  }();
  return folder;
}

// The session of the runs, as the program's main owns it.
Absenta_Dialog::Session& session() {
  static Absenta_Dialog::Session s;
  return s;
}

bool ready() {
  static const bool ok = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AI::set_defaults(session().settings);
    Absenta_Dialog::open_main_window(session());
    return true;
  }();
  return ok;
}

void BM_SearchOrthorhombicRange(benchmark::State& state) {
  ready();
  const fs::path& folder = prepared_folder();
  fs::current_path(folder);
  AI::Absence_Settings& s = session().settings;
  Absenta_Dialog::Box_Reporter boxes;
  auto ours = [&] {
    s.Reflection_File = "bench.hkl";
    s.Code = "bench";
    s.System = 'O';
    s.Check_Centred = true;
    s.Threshold = 3.0f;
    s.Form = 0;
    s.Powder = false;
    benchmark::DoNotOptimize(AS::search_groups_by_absences(s, boxes, session().candidates));
  };
  for (auto _ : state) ours();
  state.counters["reflections"] = Reflections;
  state.counters["candidates"] = static_cast<double>(session().candidates.size());
  vx_bench::time_alone(state, ours, 0.5);
  double peer_ms = 0.0;
  std::string text;
  const std::vector<std::string> args = {(folder / "indices.txt").string(), (folder / "halls.txt").string()};
  if (vx_bench::run_peer_ms(VX_ABSENTA_PEER_SCRIPT, args, peer_ms, text)) {
    state.counters["peer_ms"] = peer_ms;
    state.counters["ratio"] = state.counters["ours_ms"] / peer_ms;
    state.counters["target_ratio"] = 1;
  } else {
    state.SetLabel(text);
  }
  fs::current_path(fs::temp_directory_path());
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_SearchOrthorhombicRange)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
