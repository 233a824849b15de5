// Speed of the refinement cycle's point loop on a pattern in Q against the same pattern in 2theta: the NaCl neutron
// job (bench/data/nacl_n.pcr, 2701 points, 19 reflections, TCH profile, 11 refined parameters) and its counts taken
// to Q (bench/data/nacl_q.pcr, made by tools/engine_fixtures/make_nacl_q_patterns.py). Each loop prepares every
// reflection and forms every point with its derivatives and share of the normal equations, as a cycle does; the
// time is given per profile value (a point and a reflection of its range), and the Q benchmark gives its ratio to
// the 2theta one (the target: at most 1.5). The same for a magnetic phase with its satellites beside a nuclear one
// (bench/data/satellite_m.pcr, k = (0 0 1/2), and its Q form satellite_m_q.pcr by
// tools/engine_fixtures/make_q_fixtures.py).
#include <benchmark/benchmark.h>

#include <string>

#include "cycle/Vardex_Cycle_Background.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_bench_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace RC = Vardex_Refinement_Cycles;

void enter_scratch_folder() {
  static bool done = false;
  if (done) return;
  vx_bench::copy_bench_files({"nacl_n.pcr", "nacl_n.dat", "nacl_q.pcr", "nacl_q.dat", "satellite_m.pcr",
                              "satellite_m.dat", "satellite_m_q.pcr", "satellite_m_q.dat"},
                             vx_bench::scratch_folder("engine_q_cycle_bench"));
  done = true;
}

// The profile values of one point loop: every reflection of every point's range.
long peak_values() {
  long count = 0;
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
    const VO::KR_Code code = D::KR(i, 1);
    if (code == D::MaxREFLX) continue;
    const int first = VO::First_Refl(code, D::MaxREFLX), last = VO::Last_Refl(code, D::MaxREFLX);
    if (first != 0 && last != 0) count += last - first + 1;
  }
  return count;
}

void point_loop() {
  int hg = 0, hl = 0;
  RC::Point_Loop(1, true, hg, hl);
}

// Seconds per profile value of the job's point loop, its flags, order and background as the cycle sets them; 0
// (with the benchmark's error) when the engine refused or stopped the job.
double per_value(const std::string& code, benchmark::State& state) {
  enter_scratch_folder();
  const std::string failure = vx_bench::read_and_set_up(code, code);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return 0.0;
  }
  try {
    RC::Set_Pattern_Flags(1);
    PC::Install_Background_Hook();
    VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
    Vardex_Cycle_Background::Evaluate_Background(1);
    point_loop();
  } catch (const vx::rt::Stop_Request&) {
    state.SkipWithError("the engine stopped the run while setting the job up (see screen.txt)");
    return 0.0;
  }
  return vx_bench::fastest(point_loop) / static_cast<double>(peak_values());
}

void BM_Point_Loop_Two_Theta(benchmark::State& state) {
  const double per = per_value("nacl_n", state);
  for (auto _ : state) point_loop();
  state.counters["values"] = static_cast<double>(peak_values());
  state.counters["per_value_ns"] = per * 1e9;
}
BENCHMARK(BM_Point_Loop_Two_Theta)->Unit(benchmark::kMillisecond);

void BM_Point_Loop_Q(benchmark::State& state) {
  const double two_theta = per_value("nacl_n", state);
  const double q = per_value("nacl_q", state);
  for (auto _ : state) point_loop();
  state.counters["values"] = static_cast<double>(peak_values());
  state.counters["per_value_ns"] = q * 1e9;
  state.counters["ratio_to_2theta"] = two_theta > 0.0 ? q / two_theta : 0.0;
}
BENCHMARK(BM_Point_Loop_Q)->Unit(benchmark::kMillisecond);

void BM_Point_Loop_Q_Satellites(benchmark::State& state) {
  const double two_theta = per_value("satellite_m", state);
  const double q = per_value("satellite_m_q", state);
  for (auto _ : state) point_loop();
  state.counters["values"] = static_cast<double>(peak_values());
  state.counters["per_value_ns"] = q * 1e9;
  state.counters["ratio_to_2theta"] = two_theta > 0.0 ? q / two_theta : 0.0;
}
BENCHMARK(BM_Point_Loop_Q_Satellites)->Unit(benchmark::kMillisecond);

}  // namespace
