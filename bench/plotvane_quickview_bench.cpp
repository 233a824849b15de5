// Speed of the plotting program's Quick View PRF window, offscreen.
// - The scan of a folder of 200 profile files of 5,000 points each (the reads, the list and the progress bar),
//   against numpy.loadtxt of the same files' point blocks (plotvane_quickview_peer.py under /usr/bin/python3, timed
//   by its own clock). ratio = ours / numpy's; target <= 1.0.
// - Stepping to the next file of 10,000 points (its read and the redraw): at most 30 ms (absolute: no independent
//   program shows this window to compare with).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vanex_loop_message.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "rt/io.hpp"
#include "core/vanex_prf_reader.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "vanex_window_calls.hpp"
#include "window/vanex_win_qvprf.hpp"
#include "window/vanex_win_root.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

namespace K = vx::kit;
namespace W = vanex_shared_state;
namespace P = vanex_profile_store;
namespace Q = vanex_win_qvprf;

// One scan reads 200 * 5000 = 1,000,000 points in all.
constexpr int Scan_Files = 200;
constexpr int Scan_Points = 5000;
constexpr int Step_Points = 10000;
// Half go to each phase. The last lies at 5 + 0.2 * 199 = 44.8, inside even the shorter files,
// whose points end at 5 + 0.01 * 4999 = 54.99.
constexpr int Reflections = 200;
// Lines before the first point of the files written here.
constexpr int Header_Lines = 5;

std::string scratch(const std::string& what) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("vanex_quickview_bench_" + what + "_" + std::to_string(getpid()));
  // The folder is emptied first because the benchmarks check the number of files found in it, and
  // a leftover profile would change that count. The caller's word keeps the scan's files apart
  // from the step's.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// A two-phase profile file (Prf = +3, tab separated) of n points at temperature t.
void write_prf(const std::string& path, int n, float t) {
  // The five lines from here to the column names are what Header_Lines counts for the peer; adding
  // or dropping one means changing that constant too.
  std::ofstream out(path);
  out << "  Title: bench  TEMP: " << t << "\n";
  out << vx::rt::sformat("(i3,i7,5f12.5,i5)", 2, n, 1.5406f, 1.5406f, 0.01f, 0.0f, 0.0f, 0) << "\n";
  out << " " << Reflections / 2 << " " << Reflections / 2 << " 0 0 1\n";
  out << vx::rt::sformat("(2f14.5)", 50.0f, 51.0f) << "\n";
  out << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i < n; ++i) {
    const float x = 5.0f + 0.01f * static_cast<float>(i);
    const float y = 1000.0f + static_cast<float>(i % 997);
    out << vx::rt::sformat("(f12.4,4(a1,f8.2))", x, "\t", y, "\t", y - 3.0f, "\t", 3.0f, "\t", 80.0f) << "\n";
  }
  for (int r = 0; r < Reflections; ++r) {
    std::string l = vx::rt::sformat("(f12.4)", 5.0f + 0.2f * static_cast<float>(r));
    // A point row ends at column 48, so padding to 49 blanks out its intensity columns and puts
    // the reflection's integer fields from column 50 on.
    l.resize(49, ' ');
    out << l << vx::rt::sformat("(i8,2a1,3i3,2a1,2i3)", r < Reflections / 2 ? 0 : -124, "\t", "(", r % 9, 1, 2, ")", "\t", 0, 1) << "\n";
  }
}

// The Quick View window open offscreen beside the main window; false when the kit cannot start.
bool open_quick_view() {
  // Without a display Qt is told to draw offscreen, but the final 0 leaves a platform already
  // chosen in the environment as it is.
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!K::WInitialise()) return false;
  K::test::reset();
  P::Clear_All_Profiles();
  // Both benchmarks come through here in one process, so the bitmap handles left by the first are
  // zeroed before the second opens its windows.
  Vanex_Test_Access::shared().Main_Window_Bitmap = 0;
  Vanex_Test_Access::shared().Quick_View_Bitmap = 0;
  // Comes before WindowOpen, which is given the main menu's identifier.
  vanex_win_root::Register_Main_Window_Resources();
  K::WindowOpen("plotvane bench", 800, 500, vanex_win_root::Main_Menu);
  Vanex_Test_Access::shared().Main_Menu_Open = true;
  Vanex_Test_Access::shared().Plot_Mode = "none";
  Q::Open_Quick_View();
  Vanex_Test_Access::shared().QuickView_Open = true;
  return K::WInfoError() == 0;
}

// Calls the window's handler directly instead of going through a message loop, so a timed call
// covers the handling of just this command. The Quick View window must already be open, because
// its handle is put into the message.
void command(int number) {
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::CommandRequested;
  // A fresh message clears whatever the previous command left in the fields not set below.
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message = K::Win_Message{};
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.win = W::State().Quick_View_Window;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.value1 = number;
  vanex_window_calls::ihand_winqvprf();
}

// The answer is queued before the command is sent, because the folder is asked for while the
// command is being handled.
void choose(const std::string& dir) {
  K::test::answer({K::test::Answer_Kind::Dir, 1, {dir}, 1, 0});
  command(Q::Cmd_Choose_Folder);
}

// A result of 0.0 means no usable time: the script did not run, exited with an error or printed no
// number. The first line of its output then goes into the benchmark's label.
double peer(const std::vector<std::string>& args, benchmark::State& state) {
  std::string text;
  int status = 0;
  const vx_bench::Peer_Run ran = vx_bench::run_peer_script(VX_PLOTVANE_QUICKVIEW_PEER_SCRIPT, args, text, status);
  std::istringstream in(text);
  std::string word;
  double ms = 0.0;
  if (ran != vx_bench::Peer_Run::Ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(in >> word >> ms)) {
    state.SetLabel("numpy peer not run: " + text.substr(0, text.find('\n')));
    return 0.0;
  }
  return ms;
}

// Each pass chooses the same folder again, so the fastest of the passes is a full scan of files
// already read before. The files are written ahead of the loop and stay out of the time.
void BM_Quick_View_Scan(benchmark::State& state) {
  if (!open_quick_view()) return state.SkipWithError("no display");
  const std::string dir = scratch("scan");
  // Adding 1000 gives each name four digits, f1001 to f1200, so sorting by name and by number
  // agree. Temperatures run from 101 to 300.
  for (int i = 1; i <= Scan_Files; ++i)
    write_prf(dir + "/f" + std::to_string(1000 + i) + ".prf", Scan_Points, 100.0f + static_cast<float>(i));
  auto scan = [&] { choose(dir); };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(scan, 1));
  // The count shows that each file was listed, and the point count that a whole profile is loaded
  // in the window.
  if (Q::State().QV_Count != Scan_Files || Q::State().QV_Pattern.npts != Scan_Points) return state.SkipWithError("the scan failed");
  state.counters["ours_ms"] = best * 1e3;
  {
    // Times the reader alone over the same files, so that ours_ms less reads_ms roughly gives the
    // share of the list, the progress bar and the drawing. This is a single pass, not the best of
    // several.
    P::Diffraction_Pattern pat;
    P::Profile_Info info;
    auto reads = [&] {
      for (int i = 1; i <= Scan_Files; ++i) {
        bool failed = true;
        vx::rt::Text<200> msg;
        vanex_prf_reader::Read_Prf_File(dir + "/f" + std::to_string(1000 + i) + ".prf", pat, info, failed, msg);
      }
    };
    state.counters["reads_ms"] = vx_bench::batch_time(reads, 1) * 1e3;
  }
  // The peer reads the very files just scanned, so the folder can go only after it returns.
  const double ms = peer({dir, std::to_string(Scan_Points), std::to_string(Header_Lines)}, state);
  std::filesystem::remove_all(dir);
  if (ms <= 0.0) return;
  state.counters["peer_ms"] = ms;
  state.counters["ratio"] = best * 1e3 / ms;
  state.counters["target"] = 1.0;
}

// Two files of equal length are enough: going forward and back in turn gives each step another
// file to read and draw, at the same cost both ways.
void BM_Quick_View_Step(benchmark::State& state) {
  if (!open_quick_view()) return state.SkipWithError("no display");
  const std::string dir = scratch("step");
  write_prf(dir + "/a.prf", Step_Points, 100.0f);
  write_prf(dir + "/b.prf", Step_Points, 200.0f);
  choose(dir);
  if (Q::State().QV_Count != 2) return state.SkipWithError("the scan failed");
  bool forward = true;
  auto step = [&] { command(forward ? Q::Cmd_Next : Q::Cmd_Previous); };
  double best = 1e30;
  for (auto _ : state) {
    best = std::min(best, vx_bench::batch_time(step, 1));
    // Flipped outside the timed call. The lambda holds forward by reference, so the next step sees
    // the new direction.
    forward = !forward;
  }
  if (Q::State().QV_Pattern.npts != Step_Points) return state.SkipWithError("the step did not read the file");
  state.counters["ours_ms"] = best * 1e3;
  state.counters["target_ms"] = 30.0;
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_Quick_View_Scan)->Unit(benchmark::kMillisecond)->Iterations(3);
// Ten passes make five steps forward and five back.
BENCHMARK(BM_Quick_View_Step)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
