// Speed of a calculated X-ray powder pattern from new cell values against libobjcryst: PbSO4 (P n m a, five atoms),
// Cu Ka1+Ka2, 6001 points from 10 to 130 degrees at 0.02, pseudo-Voigt peaks. Ours is the cycle's pass of the
// calculation job bench/data/pbso4_bench_calc.pcr (positions, widths, F^2 and corrections of every reflection,
// then the profile over the points), the cell's metric changed before each pass; the peer is
// ObjCryst::PowderPattern with one PowderPatternDiffraction of the same crystal, the cell length a changed before
// each GetPowderPatternCalc so that it computes its reflections and profiles again.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_bench_support.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

#if VX_HAVE_OBJCRYST
#include "ObjCryst/Atom.h"
#include "ObjCryst/Crystal.h"
#include "ObjCryst/PowderPattern.h"
#include "ObjCryst/ScatteringPower.h"
#endif

namespace {

namespace fs = std::filesystem;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace RC = Vardex_Refinement_Cycles;
using Clock = std::chrono::steady_clock;

const char* const Job = "pbso4_bench_calc";
// The job's cell and the one the passes alternate with (a longer by 0.1%).
constexpr double Cell_A = 8.48, Cell_B = 5.40, Cell_C = 6.96;
constexpr double Cell_A_Changed = 8.48 * 1.001;
// The job's widths (degrees squared) and points.
constexpr double U = 0.020, V = -0.015, W = 0.008;
constexpr double First_Angle = 10.0, Step = 0.02;
constexpr int Points = 6001;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Fastest time per call of body over one batch of about 20 ms (at least one call).
template <typename Body>
double batch(Body&& body) {
  auto t0 = Clock::now();
  body();
  const double once = seconds_since(t0);
  const long calls = once > 0.02 ? 1 : static_cast<long>(0.02 / std::max(once, 1e-9)) + 1;
  t0 = Clock::now();
  for (long c = 0; c < calls; ++c) body();
  return seconds_since(t0) / static_cast<double>(calls);
}

// Reads and sets up the calculation job in a scratch folder of its own (removed at exit), with the flags the cycle
// sets and the ranges of reflections of the points; false (with the benchmark's error) when the engine refused it.
bool load_job(benchmark::State& state) {
  static bool loaded = false;
  if (loaded) return true;
  vx_bench::copy_bench_files({std::string(Job) + ".pcr", "pbso4_bench.dat"}, vx_bench::scratch_folder("engine_powder_bench"));
  const std::string failure = vx_bench::read_and_set_up(Job, "pbso4_bench");
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return false;
  }
  try {
    RC::Set_Pattern_Flags(1);
    PC::Install_Background_Hook();
    VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
  } catch (const vx::rt::Stop_Request&) {
    state.SkipWithError("the engine stopped the run while setting the job up (see screen.txt)");
    return false;
  }
  if (RD::Pattern(1).NPTS != Points) {
    state.SkipWithError("the job does not have the points of the peer's pattern");
    return false;
  }
  loaded = true;
  return true;
}

// Our pass from a new cell: the metric's first coefficient 1/a^2 (the orthorhombic cell's), then every reflection
// and the profile at every point.
void ours(bool changed) {
  const double a = changed ? Cell_A_Changed : Cell_A;
  RD::Phase_Pattern(1, 1).Val(RD::slot::Metric_A) = static_cast<float>(1.0 / (a * a));
  int hg = 0, hl = 0;
  RC::Point_Loop(1, false, hg, hl);
  benchmark::DoNotOptimize(D::YC(1, 1));
}

#if VX_HAVE_OBJCRYST
constexpr double Deg = 3.14159265358979323846 / 180.0;

// The same crystal, radiation, widths and points in ObjCryst. Made once, kept to the end of the run (its objects
// register themselves in global lists, so they are not destroyed).
struct Peer {
  ObjCryst::Crystal* crystal = nullptr;
  ObjCryst::PowderPattern* pattern = nullptr;
};

Peer make_peer() {
  Peer p;
  p.crystal = new ObjCryst::Crystal(Cell_A, Cell_B, Cell_C, "Pnma");
  struct Site {
    const char* name;
    const char* symbol;
    double x, y, z, b;
  };
  const Site sites[] = {{"Pb", "Pb", 0.1879, 0.25, 0.1670, 1.2}, {"S", "S", 0.0633, 0.25, 0.6842, 0.6},
                        {"O1", "O", 0.9079, 0.25, 0.5953, 1.1}, {"O2", "O", 0.1934, 0.25, 0.5427, 1.3},
                        {"O3", "O", 0.0811, 0.0272, 0.8086, 1.2}};
  for (const Site& s : sites) {
    auto* power = new ObjCryst::ScatteringPowerAtom(std::string(s.name) + "_power", s.symbol, s.b);
    p.crystal->AddScatteringPower(power);
    p.crystal->AddScatterer(new ObjCryst::Atom(s.x, s.y, s.z, s.name, power, 1.0));
  }
  p.pattern = new ObjCryst::PowderPattern();
  p.pattern->SetRadiationType(ObjCryst::RAD_XRAY);
  p.pattern->SetWavelength("Cu", 0.5);
  p.pattern->SetPowderPatternPar(First_Angle * Deg, Step * Deg, Points);
  auto* diffraction = new ObjCryst::PowderPatternDiffraction();
  diffraction->SetCrystal(*p.crystal);
  p.pattern->AddPowderPatternComponent(*diffraction);
  // Caglioti widths in radians squared, a pseudo-Voigt of fixed mixing.
  diffraction->SetReflectionProfilePar(ObjCryst::PROFILE_PSEUDO_VOIGT, W * Deg * Deg, U * Deg * Deg, V * Deg * Deg,
                                       0.5, 0.0);
  p.pattern->SetMaxSinThetaOvLambda(1.0);
  p.pattern->Prepare();
  p.pattern->GetPowderPatternCalc();
  return p;
}

const double* peer(Peer& p, bool changed) {
  p.crystal->GetPar("a").SetValue(changed ? Cell_A_Changed : Cell_A);
  const double* y = p.pattern->GetPowderPatternCalc().data();
  benchmark::DoNotOptimize(y);
  return y;
}

// Whether the peer's pattern follows the cell: the two cells must give different patterns.
bool peer_recomputes(Peer& p) {
  std::vector<double> y1(peer(p, true), peer(p, true) + Points);
  const double* y0 = peer(p, false);
  return !std::equal(y1.begin(), y1.end(), y0);
}
#endif

void BM_Powder_Pattern(benchmark::State& state) {
  if (!load_job(state)) return;
  bool changed = false;
  auto our_pass = [&] {
    changed = !changed;
    ours(changed);
  };
  for (auto _ : state) our_pass();
  double best_ours = 1e30;
#if VX_HAVE_OBJCRYST
  Peer p = make_peer();
  state.counters["peer_recomputes"] = peer_recomputes(p) ? 1 : 0;
  bool peer_changed = false;
  auto peer_pass = [&] {
    peer_changed = !peer_changed;
    peer(p, peer_changed);
  };
  double best_peer = 1e30;
  for (int r = 0; r < 7; ++r) {
    best_ours = std::min(best_ours, batch(our_pass));
    best_peer = std::min(best_peer, batch(peer_pass));
  }
  state.counters["peer_ms"] = best_peer * 1e3;
  state.counters["ratio"] = best_ours / best_peer;
  state.counters["peer_points"] = static_cast<double>(p.pattern->GetNbPoint());
#else
  for (int r = 0; r < 7; ++r) best_ours = std::min(best_ours, batch(our_pass));
#endif
  state.counters["ours_ms"] = best_ours * 1e3;
  state.counters["points"] = RD::Pattern(1).NPTS;
  state.counters["reflections"] = RD::Phase_Pattern(1, 1).N_Refl;
}
BENCHMARK(BM_Powder_Pattern)->Unit(benchmark::kMillisecond);

}  // namespace
