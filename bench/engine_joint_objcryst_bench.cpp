// Speed of the PbSO4 joint job (bench/data/pbso4_joint.pcr: anglesite in P n m a against a neutron pattern of 2920
// points at 1.909 A and a Cu Ka1+Ka2 X-ray pattern of 6001 points, 83 refined parameters, TCH pseudo-Voigt with the
// axial divergence S_L 0.03, D_L 0.01 on both): one whole refinement cycle as the cycles run it (reflection order,
// background, both point loops with derivatives and normal matrix, statistics, solution, the new parameters with
// their listing and the phase agreement), and the phase agreement alone as a share of it; then both patterns
// calculated from a new cell without the axial divergence against libobjcryst, with it against ours without it, and
// with the entries beyond the ends against ours without them.
// Times are thread CPU times (the machine is shared), the fastest of alternating batches.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycle/Vardex_Phase_Agreement.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_bench_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reflections/Vardex_Reflections.hpp"
#include "rt/stop.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

#if VX_HAVE_OBJCRYST
#include "ObjCryst/Atom.h"
#include "ObjCryst/Crystal.h"
#include "ObjCryst/PowderPattern.h"
#include "ObjCryst/ScatteringPower.h"
#endif

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace RC = Vardex_Refinement_Cycles;

const char* const Job = "pbso4_joint";
// The job's cell (refined in the cycles; the calculation passes set their own) and the one they alternate with.
constexpr double Cell_A = 8.4885, Cell_B = 5.3916, Cell_C = 6.9650;
constexpr double Cell_A_Changed = Cell_A * 1.001;
constexpr int Patterns = 2;

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Thread CPU seconds per call of `calls` calls in a row.
template <typename Body>
double batch(Body& body, long calls) {
  const double t0 = thread_seconds();
  for (long c = 0; c < calls; ++c) body();
  return (thread_seconds() - t0) / static_cast<double>(calls);
}

template <typename Body>
long calls_for(Body& body, double seconds) {
  const double once = batch(body, 1);
  return once > seconds ? 1 : static_cast<long>(seconds / std::max(once, 1e-9)) + 1;
}

// Reads and sets up the job in a scratch folder of its own (removed at exit); the control file is copied afresh, so
// that each benchmark starts from the job's own values. False (with the benchmark's error) when the engine refused it.
bool load_job(benchmark::State& state) {
  vx_bench::copy_bench_files({std::string(Job) + ".pcr", "neutron_syn.dat", "xray_syn.dat"},
                             vx_bench::scratch_folder("engine_joint_bench"));
  const std::string failure = vx_bench::read_and_set_up(Job, Job);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return false;
  }
  if (RD::Pattern_Count() != Patterns || RD::Pattern(1).NPTS != 2920 || RD::Pattern(2).NPTS != 6001) {
    state.SkipWithError("the job does not have the two patterns of the benchmark");
    return false;
  }
  return true;
}

// One cycle of the refinement, as the cycles run it (the count of cycles set to one); false when it stopped.
bool one_cycle() {
  RD::Run.NCY = 1;
  int interrupted = 0;
  try {
    RC::Refine_Cycles(interrupted, RD::Run.N_Refined);
  } catch (const vx::rt::Stop_Request&) {
    return false;
  }
  return interrupted == 0;
}

void BM_Joint_Whole_Cycle(benchmark::State& state) {
  if (!load_job(state)) return;
  bool ok = true;
  auto cycle = [&ok] { ok = one_cycle() && ok; };
  // A few cycles first, so that the timed ones start near the minimum as most cycles of a refinement do.
  for (int c = 0; c < 3; ++c) cycle();
  for (auto _ : state) cycle();
  auto agreement = [] { Vardex_Phase_Agreement::Phase_Agreement_Factors(RD::L_False, 1); };
  const long cycle_calls = calls_for(cycle, 0.1), agreement_calls = calls_for(agreement, 0.05);
  double best_cycle = 1e30, best_agreement = 1e30;
  for (int r = 0; r < 5; ++r) {
    best_cycle = std::min(best_cycle, batch(cycle, cycle_calls));
    best_agreement = std::min(best_agreement, batch(agreement, agreement_calls));
  }
  if (!ok) {
    state.SkipWithError("a cycle stopped (see screen.txt of the scratch folder)");
    return;
  }
  state.counters["cycle_ms"] = best_cycle * 1e3;
  state.counters["target_ms"] = 35.0;
  state.counters["agreement_ms"] = best_agreement * 1e3;
  state.counters["agreement_share"] = best_agreement / best_cycle;
  state.counters["target_share"] = 0.15;
  state.counters["refined"] = RD::Run.N_Refined;
  state.counters["points"] = RD::Pattern(1).NPTS + RD::Pattern(2).NPTS;
}
BENCHMARK(BM_Joint_Whole_Cycle)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- both patterns calculated from a new cell ----

// The calculation passes: each pattern as a calculation (its Job moved by 2, no derivatives, the background as it
// is), the reflections made again from the metric's first coefficient 1/a^2 before each pass.
bool set_up_calculation(benchmark::State& state) {
  static bool done = false;
  if (done) return true;
  if (!load_job(state)) return false;
  try {
    for (int p = 1; p <= Patterns; ++p) {
      RD::Pattern(p).Job += 2;
      RC::Set_Pattern_Flags(p);
      PC::Set_Pattern_Kind_Flags(p, false, false, false, RD::Pattern(p).Job == 3);
    }
    PC::Install_Background_Hook();
    for (int p = 1; p <= Patterns; ++p) VO::Order_Reflections_Per_Point(p, RD::Pattern(p).NPTS);
  } catch (const vx::rt::Stop_Request&) {
    state.SkipWithError("the engine stopped the run while setting the calculation up (see screen.txt)");
    return false;
  }
  done = true;
  return true;
}

void set_axial(bool on) {
  for (int p = 1; p <= Patterns; ++p) {
    RD::Phase_Pattern(1, p).Val(RD::slot::S_L) = on ? 0.03f : 0.0f;
    RD::Phase_Pattern(1, p).Val(RD::slot::D_L) = on ? 0.01f : 0.0f;
  }
}

void our_pattern(int p, bool changed) {
  const double a = changed ? Cell_A_Changed : Cell_A;
  RD::Phase_Pattern(1, p).Val(RD::slot::Metric_A) = static_cast<float>(1.0 / (a * a));
  int hg = 0, hl = 0;
  RC::Point_Loop(p, false, hg, hl);
  benchmark::DoNotOptimize(D::YC(1, p));
}

#if VX_HAVE_OBJCRYST
constexpr double Deg = 3.14159265358979323846 / 180.0;

// The same crystal, radiation, widths and points in ObjCryst, one PowderPattern per pattern, made once and kept to
// the end of the run (its objects register themselves in global lists, so they are not destroyed).
struct Peer {
  ObjCryst::Crystal* crystal = nullptr;
  ObjCryst::PowderPattern* pattern[Patterns] = {nullptr, nullptr};
};

Peer make_peer() {
  Peer p;
  p.crystal = new ObjCryst::Crystal(Cell_A, Cell_B, Cell_C, "Pnma");
  struct Site {
    const char* name;
    const char* symbol;
    double x, y, z, b;
  };
  const Site sites[] = {{"Pb", "Pb", 0.1929, 0.25, 0.1623, 1.0}, {"S", "S", 0.0583, 0.25, 0.6892, 1.0},
                        {"O1", "O", 0.9028, 0.25, 0.6003, 1.0}, {"O2", "O", 0.1985, 0.25, 0.5382, 1.0},
                        {"O3", "O", 0.0860, 0.0322, 0.8036, 1.0}};
  for (const Site& s : sites) {
    auto* power = new ObjCryst::ScatteringPowerAtom(std::string(s.name) + "_power", s.symbol, s.b);
    p.crystal->AddScatteringPower(power);
    p.crystal->AddScatterer(new ObjCryst::Atom(s.x, s.y, s.z, s.name, power, 1.0));
  }
  // Neutrons at 1.909 A from 10 degrees in 2920 steps of 0.05; Cu Ka1+Ka2 from 10 degrees in 6001 steps of 0.025.
  // Caglioti widths of the job in radians squared, a pseudo-Voigt of fixed mixing.
  struct Radiation {
    bool neutron;
    double first, step;
    int points;
    double u, v, w, max_stol;
  };
  const Radiation rad[Patterns] = {{true, 10.0, 0.05, 2920, 0.20, -0.40, 0.35, 0.52},
                                   {false, 10.0, 0.025, 6001, 0.01, -0.01, 0.01, 0.65}};
  for (int k = 0; k < Patterns; ++k) {
    auto* pattern = new ObjCryst::PowderPattern();
    if (rad[k].neutron) {
      pattern->SetRadiationType(ObjCryst::RAD_NEUTRON);
      pattern->SetWavelength(1.909);
    } else {
      pattern->SetRadiationType(ObjCryst::RAD_XRAY);
      pattern->SetWavelength("Cu", 0.5);
    }
    pattern->SetPowderPatternPar(rad[k].first * Deg, rad[k].step * Deg, rad[k].points);
    auto* diffraction = new ObjCryst::PowderPatternDiffraction();
    diffraction->SetCrystal(*p.crystal);
    pattern->AddPowderPatternComponent(*diffraction);
    diffraction->SetReflectionProfilePar(ObjCryst::PROFILE_PSEUDO_VOIGT, rad[k].w * Deg * Deg, rad[k].u * Deg * Deg,
                                         rad[k].v * Deg * Deg, 0.5, 0.0);
    pattern->SetMaxSinThetaOvLambda(rad[k].max_stol);
    pattern->Prepare();
    pattern->GetPowderPatternCalc();
    p.pattern[k] = pattern;
  }
  return p;
}

void peer_pass(Peer& p, bool changed) {
  p.crystal->GetPar("a").SetValue(changed ? Cell_A_Changed : Cell_A);
  for (int k = 0; k < Patterns; ++k) {
    const double* y = p.pattern[k]->GetPowderPatternCalc().data();
    benchmark::DoNotOptimize(y);
  }
}

// Whether the peer's patterns follow the cell: the two cells must give different patterns in both.
bool peer_recomputes(Peer& p) {
  bool both = true;
  for (int k = 0; k < Patterns; ++k) {
    const long n = p.pattern[k]->GetNbPoint();
    p.crystal->GetPar("a").SetValue(Cell_A_Changed);
    const double* y1 = p.pattern[k]->GetPowderPatternCalc().data();
    const std::vector<double> changed(y1, y1 + n);
    p.crystal->GetPar("a").SetValue(Cell_A);
    const double* y0 = p.pattern[k]->GetPowderPatternCalc().data();
    both = both && !std::equal(changed.begin(), changed.end(), y0);
  }
  return both;
}
#endif

// Both patterns without the axial divergence, against libobjcryst's two patterns of the same model (target: 0.5).
void BM_Joint_Patterns_Objcryst(benchmark::State& state) {
  if (!set_up_calculation(state)) return;
  set_axial(false);
  bool changed = false;
  auto ours = [&] {
    changed = !changed;
    for (int p = 1; p <= Patterns; ++p) our_pattern(p, changed);
  };
  for (auto _ : state) ours();
  const long calls = calls_for(ours, 0.05);
  double best_ours = 1e30;
#if VX_HAVE_OBJCRYST
  Peer peer = make_peer();
  state.counters["peer_recomputes"] = peer_recomputes(peer) ? 1 : 0;
  bool peer_changed = false;
  auto theirs = [&] {
    peer_changed = !peer_changed;
    peer_pass(peer, peer_changed);
  };
  const long peer_calls = calls_for(theirs, 0.05);
  double best_peer = 1e30;
  for (int r = 0; r < 7; ++r) {
    best_ours = std::min(best_ours, batch(ours, calls));
    best_peer = std::min(best_peer, batch(theirs, peer_calls));
  }
  state.counters["peer_ms"] = best_peer * 1e3;
  state.counters["ratio"] = best_ours / best_peer;
  state.counters["target_ratio"] = 0.5;
  state.counters["peer_points"] =
      static_cast<double>(peer.pattern[0]->GetNbPoint() + peer.pattern[1]->GetNbPoint());
#else
  for (int r = 0; r < 7; ++r) best_ours = std::min(best_ours, batch(ours, calls));
#endif
  state.counters["ours_ms"] = best_ours * 1e3;
  state.counters["points"] = RD::Pattern(1).NPTS + RD::Pattern(2).NPTS;
  state.counters["reflections"] = RD::Phase_Pattern(1, 1).N_Refl + RD::Phase_Pattern(1, 2).N_Refl;
}
BENCHMARK(BM_Joint_Patterns_Objcryst)->Unit(benchmark::kMillisecond);

// Both patterns with the job's axial divergence against the same passes without it (target: 2).
void BM_Joint_Patterns_Axial(benchmark::State& state) {
  if (!set_up_calculation(state)) return;
  bool changed = false;
  auto pass = [&] {
    changed = !changed;
    for (int p = 1; p <= Patterns; ++p) our_pattern(p, changed);
  };
  auto with = [&] {
    set_axial(true);
    pass();
  };
  auto without = [&] {
    set_axial(false);
    pass();
  };
  for (auto _ : state) with();
  const long calls = std::max(calls_for(with, 0.05), calls_for(without, 0.05));
  double best_with = 1e30, best_without = 1e30;
  for (int r = 0; r < 7; ++r) {
    best_with = std::min(best_with, batch(with, calls));
    best_without = std::min(best_without, batch(without, calls));
  }
  state.counters["axial_ms"] = best_with * 1e3;
  state.counters["plain_ms"] = best_without * 1e3;
  state.counters["ratio"] = best_with / best_without;
  state.counters["target_ratio"] = 2.0;
}
BENCHMARK(BM_Joint_Patterns_Axial)->Unit(benchmark::kMillisecond);

// Both patterns with the job's entries beyond the range's ends, whose windows near 2theta 180 span the whole X-ray
// pattern (at the control file's values 179.7 degrees with a FWHM of 46 degrees), against the same passes with the
// lists cut after their last peak inside the points: the entries beyond cost the points their windows cover, not
// the whole list at every point (target: 1.5).
void BM_Joint_Patterns_Beyond_End(benchmark::State& state) {
  if (!set_up_calculation(state)) return;
  set_axial(false);
  int full[Patterns + 1] = {}, inner[Patterns + 1] = {};
  double widest = 0.0;
  for (int p = 1; p <= Patterns; ++p) {
    full[p] = RD::Phase_Pattern(1, p).N_Refl;
    const float end = D::TXV(RD::Pattern(p).NPTS, p);
    inner[p] = full[p];
    while (inner[p] > 0 && Vardex_Reflections::Peak_Position(p, inner[p]) > end) --inner[p];
    for (int k = inner[p] + 1; k <= full[p]; ++k)
      widest = std::max(widest, static_cast<double>(RD::Pattern(p).Wdt * D::REFS(k, 1, p)));
  }
  const auto lists = [&](const int* counts) {
    for (int p = 1; p <= Patterns; ++p) {
      RD::Phase_Pattern(1, p).N_Refl = counts[p];
      VO::Order_Reflections_Per_Point(p, RD::Pattern(p).NPTS);
    }
  };
  bool changed = false;
  auto pass = [&] {
    changed = !changed;
    for (int p = 1; p <= Patterns; ++p) our_pattern(p, changed);
  };
  for (auto _ : state) pass();
  const long calls = calls_for(pass, 0.05);
  double best_full = 1e30, best_inner = 1e30;
  for (int r = 0; r < 7; ++r) {
    best_full = std::min(best_full, batch(pass, calls));
    lists(inner);
    best_inner = std::min(best_inner, batch(pass, calls));
    lists(full);
  }
  state.counters["full_ms"] = best_full * 1e3;
  state.counters["inner_ms"] = best_inner * 1e3;
  state.counters["ratio"] = best_full / best_inner;
  state.counters["target_ratio"] = 1.5;
  state.counters["beyond_end"] = (full[1] - inner[1]) + (full[2] - inner[2]);
  state.counters["widest_window_deg"] = widest;
}
BENCHMARK(BM_Joint_Patterns_Beyond_End)->Unit(benchmark::kMillisecond);

}  // namespace
