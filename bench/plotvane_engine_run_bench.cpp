// Speed of the plotting program's engine run: Run_Engine_Job on nacl_n (the control-file dialog answered, the data
// decision, the engine started and waited for, nacl_n.prf read into the store) against `vardexc nacl_n lprompt` run
// alone, side by side in the same folder: the ratio at most 1.05 (own_ratio: without the kit's file dialog). And the
// pair-distribution input of a structure of 500 atoms written and read back by the library's .qvl reader: at most
// 20 ms (absolute).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "paired_timing.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "core/vanex_preferences.hpp"
#include "core/vanex_profile_store.hpp"
#include "window/vanex_engine_runs.hpp"
#include "window/vanex_pdf_input.hpp"

namespace {

namespace K = vx::kit;
namespace P = vanex_profile_store;
namespace D = vanex_dialogs;
namespace fs = std::filesystem;

// A scratch folder with the example's files, removed at exit.
std::string scratch(const char* tag) {
  std::string t = (fs::temp_directory_path() / (std::string("vanex_") + tag + "_XXXXXX")).string();
  static std::vector<std::string> made;
  made.push_back(::mkdtemp(t.data()));
  static const bool cleanup = (std::atexit([] {
                                 std::error_code ec;
                                 for (const std::string& d : made) fs::remove_all(d, ec);
                               }),
                               true);
  (void)cleanup;
  return made.back();
}

void BM_Run_Engine_Job_Against_Vardexc(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string dir = scratch("engine_run_bench");
  for (const char* f : {"nacl_n.pcr", "nacl_n.dat"})
    fs::copy_file(std::string(VX_SOURCE_DIR) + "/examples/" + f, dir + "/" + f);
  const std::string engine_dir = fs::path(VX_VARDEXC_PATH).parent_path().string();
  setenv("PATH", (engine_dir + ":" + std::getenv("PATH")).c_str(), 1);
  K::WInitialise();
  K::test::reset();
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().engine_program = "vardexc";
  Vanex_Test_Access::values<vanex_preferences::Preferences_Record>().console_prefix = "";
  fs::current_path(dir);
  bool failed = false;
  auto ours = [&] {
    P::Clear_All_Profiles();
    K::test::answer({K::test::Answer_Kind::File, 1, {dir + "/nacl_n.pcr"}});
    int ierr = -1;
    D::Run_Engine_Job(ierr);
    failed = failed || ierr != 0 || P::Store().nperfiles != 1;
  };
  auto alone = [&] {
    failed = failed || K::IOsCommand("vardexc", {"nacl_n", "lprompt"}, K::ProcBlocked | K::ProcHidden) != 0;
  };
  // The kit's file dialog as the test seam answers it (recorded, not built) is timed alone too: own_ratio is the
  // window's work around the run without it, (ours - dialog) / alone.
  auto dialog = [&] {
    K::test::answer({K::test::Answer_Kind::File, 1, {dir + "/nacl_n.pcr"}});
    vx::rt::Text<512> chosen;
    K::WSelectFile("Input PCR File|*.pcr;*.new|", K::PromptOn | K::DirChange | K::AppendExt, chosen, "Vardex Program");
  };
  for (auto _ : state) {
    vx_bench::time_against_peer(state, ours, alone, 3.0);
    double best = 1e30;
    for (int round = 0; round < 7; ++round) best = std::min(best, vx_bench::batch_time(dialog, 10));
    state.counters["dialog_ms"] = best * 1e3;
    state.counters["own_ratio"] = (state.counters["ours_ms"] - best * 1e3) / state.counters["peer_ms"];
  }
  if (failed) state.SkipWithError("the engine run did not load nacl_n.prf");
}
BENCHMARK(BM_Run_Engine_Job_Against_Vardexc)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pdf_Input_500_Atoms(benchmark::State& state) {
  const std::string file = scratch("pdf_input_bench") + "/atoms500.qvl";
  D::Pdf_Input_State& input = Vanex_Test_Access::values<D::Pdf_Input_Record>();
  input = D::Pdf_Input_State{};
  ORVL_Cell_Metrics::Set_Cell_Metrics({20.0f, 21.0f, 22.0f}, {90.0f, 95.0f, 90.0f}, input.cell);
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 1 21/c 1", input.group);
  // The records as an import leaves them (the typed panel holds at most 400 lines).
  ORVL_Atoms::Allocate_Atom_List(500, input.atoms);
  for (int i = 1; i <= 500; ++i) {
    ORVL_Atoms::Atom_Record& a = input.atoms.Atoms(i);
    const float f = static_cast<float>(i) / 503.0f;
    a.Label = std::string(1, 'C').append(std::to_string(i));
    a.Chemical_Symbol = "C";
    a.Scattering_Symbol = "C";
    a.Position = {f, 0.5f * f, 1.0f - f};
    a.B_Iso = 1.0f;
    a.Occupancy = 1.0f;
  }
  input.atoms.Atom_Count = 500;
  input.values = {0.5f, 20.0f, 0.01f, 30.0f, 0.02f, 0.012f, 0.1f, 0.2f};
  input.radiation_word = "Neutrons";
  std::string failure;
  auto ours = [&] {
    std::string message;
    if (!D::Write_Pdf_Input(file, false, message)) {
      failure = message;
      return;
    }
    ORVL_Cell_Metrics::Cell_Type cell{};
    ORVL_Crystallographic_Symmetry::Space_Group group{};
    ORVL_Atoms::Atom_List list{};
    ORVL_Structure_Files::Read_Structure_File(file, cell, group, list, "QVL");
    if (list.Atom_Count != 500)
      failure = "the 500 atoms did not come back: " + ORVL_Structure_Files::Format_Error_Message.trimmed();
  };
  for (auto _ : state) vx_bench::time_alone(state, ours, 0.5);
  if (!failure.empty()) state.SkipWithError(failure.c_str());
}
BENCHMARK(BM_Pdf_Input_500_Atoms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
