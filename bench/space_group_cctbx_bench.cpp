// Speed of building space groups from their Hall symbols: every setting of the settings table through
// Set_SpaceGroup (mode "HAL": the operators and their texts, the lattice, the symbols, number and classes
// from the table, the Wyckoff positions), against cctbx building the same groups as space_group_info does
// from a symbol (sgtbx::space_group_symbols of "Hall: " and the symbol, sgtbx::space_group of those), with
// the list of all operators and the group's type as far as the record holds it: point group, Laue class
// and crystal system. A second benchmark times cctbx's full determination of the space-group type
// (sgtbx::space_group_type: number and change of basis to the reference setting, which
// space_group_info.type() computes), which has no counterpart here: the number comes from the table.
// The two sides are timed in alternating batches and the fastest batch of each is kept.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "paired_timing.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

#ifdef VX_HAVE_CCTBX
#include <cctbx/sgtbx/space_group.h>
#include <cctbx/sgtbx/space_group_type.h>
#include <cctbx/sgtbx/symbols.h>
#endif

namespace {

namespace CS = ORVL_Crystallographic_Symmetry;
#ifdef VX_HAVE_CCTBX
using af_ops = cctbx::af::shared<cctbx::sgtbx::rt_mx>;
#endif

// The Hall symbols of every row of the settings table, as stored.
std::vector<std::string> table_hall_symbols() {
  ORVL_Symmetry_Tables::Load_Setting_Table();
  std::vector<std::string> s;
  for (int d = 1; d <= ORVL_Symmetry_Tables::Setting_Table.size(); ++d)
    s.push_back(ORVL_Symmetry_Tables::Setting_Table(d).Hall_Symbol.trimmed());
  return s;
}

// Every setting through Set_SpaceGroup; failures counts the symbols refused.
struct Our_Side {
  const std::vector<std::string>& symbols;
  int failures = 0;
  void operator()() {
    failures = 0;
    CS::Space_Group g;
    for (const std::string& s : symbols) {
      CS::Set_SpaceGroup(s, g, "HAL");
      if (CS::Symmetry_Error) ++failures;
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
};

void BM_Space_Groups_From_Hall_Symbols(benchmark::State& state) {
  const std::vector<std::string> symbols = table_hall_symbols();
  Our_Side ours{symbols};
  for (auto _ : state) ours();
  state.counters["settings"] = static_cast<double>(symbols.size());
  state.counters["failures"] = ours.failures;
#ifdef VX_HAVE_CCTBX
  int peer_failures = 0;
  auto theirs = [&] {
    peer_failures = 0;
    for (const std::string& s : symbols) {
      try {
        cctbx::sgtbx::space_group_symbols given("Hall: " + s);
        cctbx::sgtbx::space_group group(given);
        af_ops ops = group.all_ops();
        benchmark::DoNotOptimize(ops.size());
        benchmark::DoNotOptimize(group.point_group_type());
        benchmark::DoNotOptimize(group.laue_group_type());
        benchmark::DoNotOptimize(group.crystal_system());
      } catch (...) {
        ++peer_failures;
      }
    }
  };
  vx_bench::time_against_peer(state, ours, theirs, 0.05, vx_bench::Clock::Thread_Cpu);
  state.counters["peer_failures"] = peer_failures;
#else
  vx_bench::time_alone(state, ours, 0.05, vx_bench::Clock::Thread_Cpu);
#endif
}
BENCHMARK(BM_Space_Groups_From_Hall_Symbols)->Unit(benchmark::kMillisecond);

void BM_Space_Groups_With_Type_Determination(benchmark::State& state) {
  const std::vector<std::string> symbols = table_hall_symbols();
  Our_Side ours{symbols};
  for (auto _ : state) ours();
#ifdef VX_HAVE_CCTBX
  int peer_failures = 0;
  auto theirs = [&] {
    peer_failures = 0;
    for (const std::string& s : symbols) {
      try {
        cctbx::sgtbx::space_group group(s);
        cctbx::sgtbx::space_group_type type(group);
        benchmark::DoNotOptimize(type.number());
      } catch (...) {
        ++peer_failures;
      }
    }
  };
  vx_bench::time_against_peer(state, ours, theirs, 0.05, vx_bench::Clock::Thread_Cpu);
  state.counters["peer_failures"] = peer_failures;
#else
  vx_bench::time_alone(state, ours, 0.05, vx_bench::Clock::Thread_Cpu);
#endif
}
BENCHMARK(BM_Space_Groups_With_Type_Determination)->Unit(benchmark::kMillisecond);

}  // namespace
