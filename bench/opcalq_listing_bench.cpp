// Speed of the space-group calculator's Go! and Wyckoff listing as the user sees them: for each of the 230 standard
// symbols in turn, the group set and shown in dialog 102 (offscreen: fields, operator grid, setting listing) and
// its Wyckoff positions listed and shown. Target: 2 ms a group on average. The peer is cctbx building the same
// groups as space_group_info(symbol).wyckoff_table() does (the symbol read, the group, its type, the Wyckoff table);
// the ratio ours / peer is the second target, 3.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Opcalq_Main.hpp"
#include "kit/kit.hpp"
#include "paired_timing.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

#ifdef VX_HAVE_CCTBX
#include <cctbx/sgtbx/space_group.h>
#include <cctbx/sgtbx/space_group_type.h>
#include <cctbx/sgtbx/symbols.h>
#include <cctbx/sgtbx/wyckoff.h>
#endif

namespace {

namespace K = vx::kit;
namespace OM = Opcalq_Main;

// The standard symbol of each number: the first row of the settings table that carries it.
const std::vector<std::string>& standard_symbols() {
  static const std::vector<std::string> s = [] {
    ORVL_Symmetry_Tables::Load_Setting_Table();
    std::vector<std::string> out;
    int last = 0;
    for (int d = 1; d <= ORVL_Symmetry_Tables::Setting_Table.size(); ++d) {
      const auto& row = ORVL_Symmetry_Tables::Setting_Table(d);
      if (row.IT_Number == last) continue;
      last = row.IT_Number;
      out.push_back(row.HM_Symbol.trimmed());
    }
    return out;
  }();
  return s;
}

bool ready() {
  static const bool ok = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    OM::open_main_window();
    return true;
  }();
  return ok;
}

void BM_GoAndWyckoffForEveryStandardSymbol(benchmark::State& state) {
  ready();
  const std::vector<std::string>& symbols = standard_symbols();
  Opcalq_Session::Session session;
  auto ours = [&] {
    for (const std::string& s : symbols) {
      K::WDialogSelect(OM::Main_Dialog);
      K::WDialogPutString(1008, s);
      OM::symmetry_tab_dispatch(session, 1009);
      OM::symmetry_tab_dispatch(session, 1002);
      benchmark::DoNotOptimize(session.group.Multiplicity);
    }
  };
  for (auto _ : state) ours();
  state.counters["groups"] = static_cast<double>(symbols.size());
  state.counters["target_ms_per_group"] = 2;
#ifdef VX_HAVE_CCTBX
  int peer_failures = 0;
  auto theirs = [&] {
    peer_failures = 0;
    for (const std::string& s : symbols) {
      try {
        cctbx::sgtbx::space_group_symbols given(s);
        cctbx::sgtbx::space_group group(given);
        cctbx::sgtbx::space_group_type type(group);
        cctbx::sgtbx::wyckoff::table table(type);
        benchmark::DoNotOptimize(table.size());
      } catch (...) {
        ++peer_failures;
      }
    }
  };
  vx_bench::time_against_peer(state, ours, theirs, 0.2, vx_bench::Clock::Thread_Cpu);
  state.counters["peer_failures"] = peer_failures;
  state.counters["target_ratio"] = 3;
#else
  vx_bench::time_alone(state, ours, 0.2, vx_bench::Clock::Thread_Cpu);
#endif
}
BENCHMARK(BM_GoAndWyckoffForEveryStandardSymbol)->Unit(benchmark::kMillisecond);

}  // namespace
