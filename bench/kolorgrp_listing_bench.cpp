// Speed of the magnetic calculator's largest listings as the user sees them: all 570 tetragonal groups listed and
// shown in the dialog's output field (offscreen), and the BNS family of 62. Targets: 150 ms and 50 ms; the
// counters give each time in milliseconds beside its target.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/Kolorgrp_Listings.hpp"
#include "Kolorgrp_Main.hpp"
#include "Listing_Text.hpp"
#include "Listing_Window.hpp"
#include "kit/kit.hpp"
#include "magnetic/ORVL_Magnetic_Database.hpp"

namespace {

namespace KL = Kolorgrp_Listings;

bool ready() {
  static const bool ok = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VARDEX", VX_BENCH_SHARE_DIR, 1);
    ORVL_Magnetic_Database::Read_Magnetic_Database();
    if (ORVL_Magnetic_Database::Database_Error) return false;
    Kolorgrp_Main::open_main_window();
    return true;
  }();
  return ok;
}

void BM_TetragonalGroupsListedAndShown(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("the magnetic database cannot be read");
    return;
  }
  for (auto _ : state) {
    KL::list_magnetic_groups(4, 1);
    Listing_Window::show();
  }
  state.counters["target_ms"] = 150;
}
BENCHMARK(BM_TetragonalGroupsListedAndShown)->Unit(benchmark::kMillisecond);

void BM_BnsFamily62(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("the magnetic database cannot be read");
    return;
  }
  for (auto _ : state) {
    KL::list_magnetic_family("62", KL::Numbering::BNS);
    Listing_Window::show();
  }
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_BnsFamily62)->Unit(benchmark::kMillisecond);

}  // namespace
