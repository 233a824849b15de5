// Speed of the plotting program's HKL generation tool.
// - Generate_HKL_Marks of F m -3 m, a = 4.0 A over 2theta 5-150 degrees at 1.5406 A, and of P b m n, 20 x 20 x 30 A,
//   down to d = 0.5 A, against cctbx doing the same work (miller.build_set with anomalous_flag=False and d_min, the
//   d-spacings and the positions by numpy: plotvane_hkl_peer.py under /usr/bin/python3, timed by its own clock and
//   printed back). ratio = ours / cctbx's, both by their thread's CPU time; target <= 1.0 for the large cell.
// - One slider step of the large cell, the handler's generation and redraw together: at most 50 ms. The redraw is
//   the recorder's until the main window is built.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_loop_message.hpp"
#include "kit/kit.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "rt/text.hpp"
#include "vanex_hkl_gen.hpp"
#include "core/vanex_profile_store.hpp"
#include "core/vanex_shared_state.hpp"
#include "vanex_xspace.hpp"

namespace {

namespace K = vx::kit;
namespace H = vanex_hkl_gen;
namespace P = vanex_profile_store;
namespace W = vanex_shared_state;

struct Case {
  const char* peer;
  const char* symbol;
  const char* system;
  float a, b, c;
  const char* space;
  float xmin, xmax;
};
constexpr Case Cubic{"cubic", "F m -3 m", "Cubic", 4.0f, 4.0f, 4.0f, "2theta", 5.0f, 150.0f};
constexpr Case Large{"large", "P b m n", "Orthorhombic", 20.0f, 20.0f, 30.0f, "d-space", 0.5f, 100.0f};

// One profile of 5000 points over the window, the tool's window loaded with the case's cell.
bool prepare(const Case& c) {
  if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!K::WInitialise()) return false;
  static const bool registered = (H::Register_HKL_Dialogs(), true);
  (void)registered;
  for (int k = 1; k <= P::Store().nperfiles; ++k) P::Clear_Pattern(Vanex_Test_Access::pattern(k));
  Vanex_Test_Access::store().nperfiles = 1;
  P::Diffraction_Pattern& p = Vanex_Test_Access::pattern(1);
  p.scat_var = c.space;
  p.npts = 5000;
  p.x.allocate(5000);
  p.y.allocate(5000);
  for (int i = 1; i <= 5000; ++i) {
    p.x(i) = c.xmin + (c.xmax - c.xmin) * static_cast<float>(i - 1) / 4999.0f;
    p.y(i) = static_cast<float>(100 + i % 97);
  }
  p.x_allocated = p.y_allocated = true;
  p.x_conversion(1) = 1.5406f;
  Vanex_Test_Access::store().xspace = c.space;
  Vanex_Test_Access::shared().Plot_Xmin = c.xmin;
  Vanex_Test_Access::shared().Plot_Xmax = c.xmax;
  Vanex_Test_Access::values<H::Tool_Record>() = H::HKL_Gen_State{};
  Vanex_Test_Access::values<H::Tool_Record>().symbol = c.symbol;
  Vanex_Test_Access::values<H::Tool_Record>().crystal_system = c.system;
  Vanex_Test_Access::values<H::Tool_Record>().cell(1) = c.a;
  Vanex_Test_Access::values<H::Tool_Record>().cell(2) = c.b;
  Vanex_Test_Access::values<H::Tool_Record>().cell(3) = c.c;
  K::WDialogUnload(H::Dialog_Tool);
  K::WDialogLoad(H::Dialog_Tool);
  H::Set_HKL_Gen_Zoom();
  H::Set_Cell_Constraints();
  H::Put_Cell_Fields();
  return true;
}

void peer(benchmark::State& state, const Case& c, double ours_s) {
  std::string text;
  int status = 0;
  const vx_bench::Peer_Run ran = vx_bench::run_peer_script(VX_PLOTVANE_HKL_PEER_SCRIPT, {c.peer}, text, status);
  std::istringstream in(text);
  std::string word, word2;
  double peer_ms = 0.0;
  int count = 0;
  if (ran != vx_bench::Peer_Run::Ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !(in >> word >> peer_ms >> word2 >> count)) {
    return state.SetLabel("cctbx peer not run: " + text.substr(0, text.find('\n')));
  }
  state.counters["peer_ms"] = peer_ms;
  state.counters["peer_count"] = count;
  state.counters["ratio"] = ours_s * 1e3 / peer_ms;
}

void generation(benchmark::State& state, const Case& c) {
  if (!prepare(c)) return state.SkipWithError("no display for the kit");
  bool failed = false;
  auto once = [&failed] {
    bool err = true;
    vx::rt::Text<100> msg;
    H::Generate_HKL_Marks(err, msg);
    failed = failed || err;
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(once, 1, vx_bench::Clock::Thread_Cpu));
  if (failed) return state.SkipWithError("the generation failed");
  state.counters["ours_ms"] = best * 1e3;
  state.counters["count"] = W::State().N_HKL_Marks;
  peer(state, c, best);
}

void BM_HKL_Marks_Cubic(benchmark::State& state) { generation(state, Cubic); }
void BM_HKL_Marks_Large_Cell(benchmark::State& state) { generation(state, Large); }

// One slider message of the large cell through the tool's handler, as the message loop gives it.
void BM_HKL_Slider_Step(benchmark::State& state) {
  if (!prepare(Large)) return state.SkipWithError("no display for the kit");
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::PushButton;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.win = H::Dialog_Tool;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.value1 = H::Button_Start;
  H::HKL_Gen_Tool();
  int p = 0;
  auto step = [&p] {
    K::WDialogSelect(H::Dialog_Tool);
    K::WDialogPutTrackbar(H::Cell_Slider[0], (p++ % 3) - 1);
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::FieldChanged;
    Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.value1 = H::Cell_Slider[0];
    H::HKL_Gen_Tool();
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(step, 1, vx_bench::Clock::Wall));
  state.counters["step_ms"] = best * 1e3;
  state.counters["target_ms"] = 50.0;
  K::WMessageEnable(K::FieldChanged, 0);
}

BENCHMARK(BM_HKL_Marks_Cubic)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_HKL_Marks_Large_Cell)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_HKL_Slider_Step)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
