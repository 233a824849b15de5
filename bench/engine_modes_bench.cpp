// Speed of the profile part of one refinement cycle in each calculation mode: the point loop of the cycle
// (every reflection prepared, every point's profile, derivatives and share of the normal equations) with the
// general pair (mode 0), the pair of modes 1 and 5 and the pair of modes 10 and above, on the PbSO4-sized job
// (bench/data/pbso4_bench.pcr: X-rays, two wavelengths, TCH profile with asymmetry, 33 refined parameters) and on
// the single-phase NaCl job (bench/data/nacl_n.pcr) turned to the pseudo-Voigt (profile 5, eta 0.3, asymmetry).
// The counters give the fastest pass of each mode over several batches (mode_ms, general_ms, the thread's CPU time:
// the machine is shared) and speedup = general_ms / mode_ms. Each job's modes are timed in alternating batches so
// that the machine's load falls on all of them alike. The same jobs' reflection stage (every reflection of the list
// prepared by the mode's routine) and structure-factor stage (F^2 and its derivatives of every reflection by the
// mode's kernel against the general one) are timed the same way: the stages the modes' own kernel acts on. The
// structure-factor stage is also timed with every atom's position moved before each pass, as a refinement cycle moves
// them, so that what either kernel keeps from the positions is made again at every pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_bench_support.hpp"
#include "paired_timing.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "structure_factors/Vardex_Nuclear_Structure_Factor.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace RC = Vardex_Refinement_Cycles;
using vx::rt::V3;

// The NaCl job with the pseudo-Voigt of eta 0.3 and its asymmetry below 60 degrees.
void write_nacl_pv_job() {
  std::FILE* in = std::fopen("nacl_n.pcr", "r");
  std::FILE* out = std::fopen("nacl_n_pv.pcr", "w");
  if (in == nullptr || out == nullptr) return;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
    std::string l(buffer);
    if (l == "   0   7   0   0   0\n") l = "   0   5   0   0   0\n";
    if (l.rfind(" 1.540000 1.540000", 0) == 0) l.replace(l.find("   0.00 "), 8, "  60.00 ");
    if (l.rfind("   2.0000       0.0000", 0) == 0) l.replace(0, 22, "   2.0000       0.3000");
    if (l.rfind("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000", 0) == 0)
      l = "  0.00000  0.00000  0.05000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
    std::fputs(l.c_str(), out);
  }
  std::fclose(in);
  std::fclose(out);
}

void enter_scratch_folder() {
  static bool done = false;
  if (done) return;
  vx_bench::copy_bench_files({"pbso4_bench.pcr", "pbso4_bench.dat", "nacl_n.pcr", "nacl_n.dat"},
                             vx_bench::scratch_folder("engine_modes_bench"));
  write_nacl_pv_job();
  done = true;
}

std::string loaded_job;

bool load_job(const std::string& code, const std::string& data, benchmark::State& state) {
  enter_scratch_folder();
  if (loaded_job == code) return true;
  loaded_job.clear();
  const std::string failure = vx_bench::read_and_set_up(code, data);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return false;
  }
  PC::Set_Pattern_Kind_Flags(1, false, true, false, false);
  PC::Install_Background_Hook();
  VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
  loaded_job = code;
  return true;
}

// The cycle's point loop in mode m, its normal equations cleared first.
void point_loop(int m) {
  RD::Calc_Mode(1) = m;
  const int n = std::min({RD::Run.N_Refined, D::VX.ubound(), D::RJAC.ubound(1), D::RJAC.ubound(2)});
  PC::Flush_Normal_Equations();
  for (int j = 1; j <= n; ++j) {
    D::VX(j) = 0.0f;
    for (int i = 1; i <= n; ++i) D::RJAC(i, j) = 0.0f;
  }
  int hg = 0, hl = 0;
  RC::Point_Loop(1, true, hg, hl);
}

// The reflections of pattern 1: every phase's entries, in the list's order.
int reflection_count() {
  int n = 0;
  for (int ph = 1; ph <= RD::Run.Nph; ++ph) n += RD::Phase_Pattern(ph, 1).N_Refl;
  return n;
}

// The reflection stage of the cycle in mode m: every reflection of the list prepared (position, widths, F^2 with
// its derivatives, the derivative row), as the point loop prepares them once per cycle.
void reflection_stage(int m) {
  RD::Calc_Mode(1) = m;
  int hg = 0, hl = 0;
  const int n = reflection_count();
  for (int k = 1; k <= n; ++k) PC::Reflections_Cw_Mode(k, 1, hg, hl);
}

// The structure-factor stage: F^2 and its derivatives of every crystal-structure reflection of the list, by the
// mode's kernel (modes 1, 5 and 10 and above) or the general one (mode 0), at the reflection's own indices and s2.
struct Reflection_Point {
  int k, phase;
  V3<float> h;
  float s2;
};
std::vector<Reflection_Point> structure_reflections;

void list_structure_reflections() {
  structure_reflections.clear();
  const int n = reflection_count();
  for (int k = 1; k <= n; ++k) {
    const auto dc = Vardex_Reflections::Decode_Reflection_Code(D::IREFS(k, 1));
    if (dc.phase < 1 || dc.phase > RD::Run.Nph || RD::Phase(dc.phase).Jbt != 0) continue;
    const auto& val = RD::Phase_Pattern(dc.phase, 1).Val;
    const float H = static_cast<float>(dc.h), K = static_cast<float>(dc.k), L = static_cast<float>(dc.l);
    const float q = val(RD::slot::Metric_A) * H * H + val(RD::slot::Metric_B) * K * K +
                    val(RD::slot::Metric_C) * L * L + val(RD::slot::Metric_D) * K * L +
                    val(RD::slot::Metric_E) * H * L + val(RD::slot::Metric_F) * H * K;
    structure_reflections.push_back({k, dc.phase, V3<float>{H, K, L}, q / 4.0f});
  }
}

void structure_factor_stage(int m) {
  for (const Reflection_Point& r : structure_reflections) {
    const RD::Phase_Record& ph = RD::Phase(r.phase);
    float f2 = 0.0f;
    if (m == 0)
      Vardex_Nuclear_Structure_Factor::Strf_Nuclear(1, r.k, r.phase, ph.Nsym, ph.Nat, RD::Atom_Offset(r.phase), ph.Cen,
                                                    r.h, r.s2, f2);
    else
      PC::Strf_Nuclear_Set2(1, r.k, r.phase, ph.Nsym, ph.Nat, RD::Atom_Offset(r.phase), ph.Cen, r.h, r.s2, f2);
    benchmark::DoNotOptimize(f2);
  }
}

// The structure-factor stage as a refinement cycle meets it: every atom's position moved before the pass (to the
// neighbouring float and back at the next pass), as each cycle moves them once before its reflections, so that what
// the kernels keep from the positions is made again at every pass.
void structure_factor_stage_moved(int m) {
  static bool up = false;
  up = !up;
  for (int ph = 1; ph <= RD::Run.Nph; ++ph) {
    if (RD::Phase(ph).Jbt != 0) continue;
    for (int j = 1; j <= RD::Phase(ph).Nat; ++j)
      for (int slot = 1; slot <= 3; ++slot) {
        float& x = RD::Atoms(RD::Atom_Offset(ph) + j).Val(slot);
        x = std::nextafter(x, up ? 2.0f : -2.0f);
      }
  }
  structure_factor_stage(m);
}

double thread_seconds() { return vx_bench::clock_seconds(vx_bench::Clock::Thread_Cpu); }

// Fastest pass of the mode and of the general mode, in alternating batches of about 20 ms.
template <typename Stage>
void time_modes(int mode, benchmark::State& state, Stage stage) {
  try {
    for (auto _ : state) stage(mode);
    double t0 = thread_seconds();
    stage(0);
    const double once = thread_seconds() - t0;
    const long calls = once > 0.02 ? 1 : static_cast<long>(0.02 / std::max(once, 1e-9)) + 1;
    double best_mode = 1e30, best_general = 1e30;
    for (int r = 0; r < 9; ++r) {
      for (int m : {mode, 0}) {
        t0 = thread_seconds();
        for (long c = 0; c < calls; ++c) stage(m);
        const double t = (thread_seconds() - t0) / static_cast<double>(calls);
        (m == 0 ? best_general : best_mode) = std::min(m == 0 ? best_general : best_mode, t);
      }
    }
    RD::Calc_Mode(1) = 0;
    state.counters["mode_ms"] = best_mode * 1e3;
    state.counters["general_ms"] = best_general * 1e3;
    state.counters["speedup"] = best_general / best_mode;
  } catch (const vx::rt::Stop_Request&) {
    RD::Calc_Mode(1) = 0;
    state.SkipWithError("the engine stopped the run in the point loop (see screen.txt)");
  }
}

void BM_Modes_PbSO4(benchmark::State& state) {
  if (!load_job("pbso4_bench", "pbso4_bench", state)) return;
  time_modes(static_cast<int>(state.range(0)), state, point_loop);
}
BENCHMARK(BM_Modes_PbSO4)->ArgName("mode")->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_Modes_NaCl_Pseudo_Voigt(benchmark::State& state) {
  if (!load_job("nacl_n_pv", "nacl_n", state)) return;
  time_modes(static_cast<int>(state.range(0)), state, point_loop);
}
BENCHMARK(BM_Modes_NaCl_Pseudo_Voigt)->ArgName("mode")->Arg(5)->Unit(benchmark::kMillisecond);

// The same jobs' reflection stage and structure-factor stage, after one point loop has prepared the list.
void BM_Modes_Reflections_PbSO4(benchmark::State& state) {
  if (!load_job("pbso4_bench", "pbso4_bench", state)) return;
  point_loop(0);
  time_modes(static_cast<int>(state.range(0)), state, reflection_stage);
}
BENCHMARK(BM_Modes_Reflections_PbSO4)->ArgName("mode")->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond);

void BM_Modes_Reflections_NaCl_Pseudo_Voigt(benchmark::State& state) {
  if (!load_job("nacl_n_pv", "nacl_n", state)) return;
  point_loop(0);
  time_modes(static_cast<int>(state.range(0)), state, reflection_stage);
}
BENCHMARK(BM_Modes_Reflections_NaCl_Pseudo_Voigt)->ArgName("mode")->Arg(5)->Unit(benchmark::kMillisecond);

void BM_Modes_Structure_Factors_PbSO4(benchmark::State& state) {
  if (!load_job("pbso4_bench", "pbso4_bench", state)) return;
  point_loop(0);
  list_structure_reflections();
  time_modes(static_cast<int>(state.range(0)), state, structure_factor_stage);
}
BENCHMARK(BM_Modes_Structure_Factors_PbSO4)->ArgName("mode")->Arg(5)->Unit(benchmark::kMillisecond);

void BM_Modes_Structure_Factors_NaCl_Pseudo_Voigt(benchmark::State& state) {
  if (!load_job("nacl_n_pv", "nacl_n", state)) return;
  point_loop(0);
  list_structure_reflections();
  time_modes(static_cast<int>(state.range(0)), state, structure_factor_stage);
}
BENCHMARK(BM_Modes_Structure_Factors_NaCl_Pseudo_Voigt)->ArgName("mode")->Arg(5)->Unit(benchmark::kMillisecond);

// The structure-factor stages with the positions moved before every pass.
void BM_Modes_Structure_Factors_Moved_PbSO4(benchmark::State& state) {
  if (!load_job("pbso4_bench", "pbso4_bench", state)) return;
  point_loop(0);
  list_structure_reflections();
  time_modes(static_cast<int>(state.range(0)), state, structure_factor_stage_moved);
}
BENCHMARK(BM_Modes_Structure_Factors_Moved_PbSO4)->ArgName("mode")->Arg(5)->Unit(benchmark::kMillisecond);

void BM_Modes_Structure_Factors_Moved_NaCl_Pseudo_Voigt(benchmark::State& state) {
  if (!load_job("nacl_n_pv", "nacl_n", state)) return;
  point_loop(0);
  list_structure_reflections();
  time_modes(static_cast<int>(state.range(0)), state, structure_factor_stage_moved);
}
BENCHMARK(BM_Modes_Structure_Factors_Moved_NaCl_Pseudo_Voigt)->ArgName("mode")->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
