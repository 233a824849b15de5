// The 3-D structure viewer's dialogs offscreen: refresh_dialogs after a read of 1000 atoms, 50 bond groups and 24
// propagation vectors (at most 100 ms), and one change of a box limit (the box set, the field read back).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "strucvue_bench_support.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Reader.hpp"
#include "Strucvue_Dialogs.hpp"
#include "Strucvue_Main.hpp"
#include "Strucvue_Resources.hpp"

namespace {
// The session the benchmarks of this file share, as the window owns its one session.
Strucvue_Main::Session session;
Scene_Model::Scene& scene = session.scene;
Strucvue_View::Display& display = session.display;
}  // namespace

namespace {

namespace K = vx::kit;
namespace M = Strucvue_Main;

// The scene file: 1000 atoms at scattered positions of P 1 21/c 1 and 50 BOND lines between pairs of labels.
std::string scene_file() {
  const auto dir = std::filesystem::temp_directory_path() / "strucvue_dialogs_bench";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "scene.svz").string();
  std::ostringstream s;
  s << "CELL 22.0 19.0 24.0 90 104.5 90\nSPACEG P 1 21/c 1\nBOX 0 1 0 1 0 1\n";
  vx_bench::write_scattered_atoms(s, 1000);
  for (int g = 0; g < 50; ++g) s << "BOND Fe" << 3 * g + 1 << " O" << 3 * g + 3 << " 0.5 6.0\n";
  std::ofstream(path) << s.str();
  return path;
}

// The dialogs loaded as the viewer loads them, over the scene read, with 24 vectors in the magnetic store.
bool ready() {
  static const bool done = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DISPLAY");
    K::test::reset();
    Strucvue_Resources::register_resources();
    K::WDialogLoad(M::Main_Dialog);
    M::load_dialogs();
    Scene_Reader::read_scene_file(scene, scene_file());
    for (int k = 1; k <= 24; ++k) Scene_Magnetic::add_k_vector(scene, {0.5f / static_cast<float>(k), 0.0f, 0.5f});
    return Scene_Atoms::atom_count(scene) == 1000 && Scene_Bonds::group_count(scene) == 50;
  }();
  return done;
}

void BM_Refresh_Dialogs(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("the scene was not read whole");
    return;
  }
  for (auto _ : state) Strucvue_Dialogs::refresh_dialogs(session);
  state.counters["atoms"] = Scene_Atoms::atom_count(scene);
  state.counters["groups"] = Scene_Bonds::group_count(scene);
}
BENCHMARK(BM_Refresh_Dialogs)->Unit(benchmark::kMillisecond);

void BM_Box_Field_Changed(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("the scene was not read whole");
    return;
  }
  bool continuous = false;
  float limit = 1.0f;
  for (auto _ : state) {
    limit = limit > 1.5f ? 1.0f : limit + 0.1f;
    K::WDialogSelect(M::Box_Dialog);
    K::WDialogPutReal(1017, limit);
    Strucvue_Dialogs::dialog_field_changed(session, M::Box_Dialog, 1017, continuous);
  }
}
BENCHMARK(BM_Box_Field_Changed)->Unit(benchmark::kMicrosecond);

}  // namespace
