// Speed of the simulator's whole calculation against libobjcryst: the calculated X-ray and neutron patterns of 60
// general atoms in P n m a (2theta 5-150 degrees at 0.01, pseudo-Voigt peaks), and, absolute, the pattern of a
// 4 x 4 x 4 supercell of SrTiO3 (320 atoms in P 1). Ours is calculate_powder_pattern from the job (reflections,
// structure factors, profile and both files); the peer is ObjCryst::PowderPattern with one
// PowderPatternDiffraction of the same crystal, wavelength and range, its cell length a changed before each
// GetPowderPatternCalc so that it computes its reflections, structure factors and profiles again.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Diffsim_Calculation.hpp"
#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "paired_timing.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

#if VX_HAVE_OBJCRYST
#include "ObjCryst/Atom.h"
#include "ObjCryst/Crystal.h"
#include "ObjCryst/PowderPattern.h"
#include "ObjCryst/ScatteringPower.h"
#endif

namespace {

namespace fs = std::filesystem;
namespace DC = Diffsim_Calculation;

constexpr double Cell[3] = {20.08, 14.93, 18.17};
constexpr double Cell_A_Changed = 20.08 * 1.001;
constexpr float Lambda = 1.5406f;
constexpr float First = 5.0f, Step = 0.01f, Last = 150.0f;
constexpr int Points = 14501;
constexpr float U = 0.02f, V = -0.02f, W = 0.012f;

struct Site {
  std::string label, symbol;
  double x, y, z, biso;
};

// 60 general atoms, mostly carbon with nitrogen, oxygen and some sulphur, B from 1.5 to 4.5.
std::vector<Site> general_atoms() {
  std::uint64_t s = 60;
  auto next = [&s] {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  };
  std::vector<Site> atoms;
  for (int j = 0; j < 60; ++j) {
    const double u = next();
    const char* type = u < 0.66 ? "C" : u < 0.82 ? "N" : u < 0.96 ? "O" : "S";
    const double x = next(), y = next(), z = next();
    atoms.push_back({std::string(type) + std::to_string(j + 1), type, x, y, z, 1.5 + 3.0 * next()});
  }
  return atoms;
}
// The session of the runs, owned here as the window owns it.
DC::Simulation sim;

void scratch_folder() {
  static const bool made = [] {
    const fs::path d = fs::temp_directory_path() / ("vx_diffsim_bench_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    fs::current_path(d);
    std::atexit([] {
      const fs::path here = fs::current_path();
      fs::current_path(fs::temp_directory_path());
      fs::remove_all(here);
    });
    return true;
  }();
  (void)made;
}

void our_job(int radiation) {
  scratch_folder();
  sim.job = DC::Pattern_Job{};
  sim.job.radiation = radiation;
  sim.job.lambda = Lambda;
  sim.job.U = U;
  sim.job.V = V;
  sim.job.W = W;
  sim.job.Thmin = First;
  sim.job.step = Step;
  sim.job.Thmax = Last;
  sim.job.sinthlmax = DC::derived_sinthlmax(sim.job);
  sim.supercell = DC::Supercell_Settings{};
  sim.names.job_name = "pnma60";
  sim.names.output_data_file = "pnma60_dfsm.dat";
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{20.08f, 14.93f, 18.17f}, vx::rt::V3<float>{90.0f, 90.0f, 90.0f},
                                      sim.job_cell);
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", sim.job_group);
  const std::vector<Site> atoms = general_atoms();
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(atoms.size()), sim.job_atoms);
  for (size_t i = 0; i < atoms.size(); ++i) {
    ORVL_Atoms::Atom_Record& a = sim.job_atoms.Atoms(static_cast<int>(i) + 1);
    a.Label = atoms[i].label;
    a.Chemical_Symbol = atoms[i].symbol;
    a.Scattering_Symbol = atoms[i].symbol;
    a.Position = vx::rt::V3<float>{static_cast<float>(atoms[i].x), static_cast<float>(atoms[i].y),
                                   static_cast<float>(atoms[i].z)};
    a.Occupancy = 1.0f;
    a.B_Iso = static_cast<float>(atoms[i].biso);
  }
}

// Seconds per call of body over one batch of about 0.2 s (at least one call), after a call that warms up.
template <typename Body>
double batch(Body& body) {
  return vx_bench::batch_time(body, vx_bench::calls_per_batch(body, 0.2));
}

#if VX_HAVE_OBJCRYST
constexpr double Deg = 3.14159265358979323846 / 180.0;

struct Peer {
  ObjCryst::Crystal* crystal = nullptr;
  ObjCryst::PowderPattern* pattern = nullptr;
};

// Made once per radiation and kept to the end of the run (ObjCryst's objects register themselves in global lists).
Peer make_peer(int radiation) {
  Peer p;
  p.crystal = new ObjCryst::Crystal(Cell[0], Cell[1], Cell[2], "Pnma");
  for (const Site& s : general_atoms()) {
    auto* power = new ObjCryst::ScatteringPowerAtom(s.label + "_power", s.symbol, s.biso);
    p.crystal->AddScatteringPower(power);
    p.crystal->AddScatterer(new ObjCryst::Atom(s.x, s.y, s.z, s.label, power, 1.0));
  }
  p.pattern = new ObjCryst::PowderPattern();
  p.pattern->SetRadiationType(radiation == 1 ? ObjCryst::RAD_NEUTRON : ObjCryst::RAD_XRAY);
  p.pattern->SetWavelength(static_cast<double>(Lambda));
  p.pattern->SetPowderPatternPar(static_cast<double>(First) * Deg, static_cast<double>(Step) * Deg, Points);
  auto* diffraction = new ObjCryst::PowderPatternDiffraction();
  diffraction->SetCrystal(*p.crystal);
  p.pattern->AddPowderPatternComponent(*diffraction);
  diffraction->SetReflectionProfilePar(ObjCryst::PROFILE_PSEUDO_VOIGT, static_cast<double>(W) * Deg * Deg,
                                       static_cast<double>(U) * Deg * Deg, static_cast<double>(V) * Deg * Deg, 0.1,
                                       0.0);
  p.pattern->SetMaxSinThetaOvLambda(static_cast<double>(DC::derived_sinthlmax(sim.job)));
  p.pattern->Prepare();
  p.pattern->GetPowderPatternCalc();
  return p;
}

void peer(Peer& p, bool changed) {
  p.crystal->GetPar("a").SetValue(changed ? Cell_A_Changed : Cell[0]);
  const double* y = p.pattern->GetPowderPatternCalc().data();
  benchmark::DoNotOptimize(y);
}
#endif

void BM_Pattern(benchmark::State& state) {
  const int radiation = static_cast<int>(state.range(0));
  our_job(radiation);
  auto ours = [] {
    DC::calculate_powder_pattern(sim);
    benchmark::DoNotOptimize(sim.pattern.y(1));
  };
  for (auto _ : state) ours();
  if (sim.program_state != 0) {
    state.SkipWithError("the calculation refused the job");
    return;
  }
  double best_ours = 1e30;
#if VX_HAVE_OBJCRYST
  static Peer peers[2];
  Peer& p = peers[radiation];
  if (!p.pattern) p = make_peer(radiation);
  bool changed = false;
  auto peer_pass = [&] {
    changed = !changed;
    peer(p, changed);
  };
  double best_peer = 1e30;
  for (int r = 0; r < 5; ++r) {
    best_ours = std::min(best_ours, batch(ours));
    best_peer = std::min(best_peer, batch(peer_pass));
  }
  state.counters["peer_ms"] = best_peer * 1e3;
  state.counters["ratio"] = best_ours / best_peer;
#else
  for (int r = 0; r < 5; ++r) best_ours = std::min(best_ours, batch(ours));
#endif
  state.counters["ours_ms"] = best_ours * 1e3;
  state.counters["points"] = sim.pattern.npts;
  state.counters["reflections"] = sim.reflections.NRef;
}
BENCHMARK(BM_Pattern)->Arg(0)->Arg(1)->ArgNames({"neutrons"})->Unit(benchmark::kMillisecond)->Iterations(1);

// The supercell of the template job: SrTiO3, 4 x 4 x 4 cells with displacements in a box of 0.1 angstrom, the
// template's range 1-140 degrees at 0.05. Absolute target: 2 s.
void BM_Supercell_SrTiO3(benchmark::State& state) {
  scratch_folder();
  sim.job = DC::Pattern_Job{};
  sim.supercell = {true, 4, 4, 4, 0.1f, false};
  sim.names.job_name = "srtio3";
  sim.names.output_data_file = "srtio3_dfsm.dat";
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{3.9f, 3.9f, 3.9f}, vx::rt::V3<float>{90.0f, 90.0f, 90.0f},
                                      sim.job_cell);
  ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P m -3 m", sim.job_group);
  ORVL_Atoms::Allocate_Atom_List(3, sim.job_atoms);
  const struct {
    const char* s;
    float x, y, z, b, occ;
  } sites[] = {{"Sr", 0.5f, 0.5f, 0.5f, 0.44f, 1.0f / 48.0f},
               {"Ti", 0.0f, 0.0f, 0.0f, 0.34f, 1.0f / 48.0f},
               {"O", 0.5f, 0.0f, 0.0f, 0.53f, 3.0f / 48.0f}};
  for (int i = 0; i < 3; ++i) {
    ORVL_Atoms::Atom_Record& a = sim.job_atoms.Atoms(i + 1);
    a.Label = sites[i].s;
    a.Chemical_Symbol = sites[i].s;
    a.Scattering_Symbol = sites[i].s;
    a.Position = vx::rt::V3<float>{sites[i].x, sites[i].y, sites[i].z};
    a.B_Iso = sites[i].b;
    a.Occupancy = sites[i].occ;
  }
  for (auto _ : state) {
    DC::calculate_powder_pattern(sim);
    benchmark::DoNotOptimize(sim.pattern.y(1));
  }
  if (sim.program_state != 0) state.SkipWithError("the calculation refused the job");
  state.counters["atoms"] = sim.work_atoms.Atom_Count;
  state.counters["reflections"] = sim.reflections.NRef;
  state.counters["points"] = sim.pattern.npts;
}
BENCHMARK(BM_Supercell_SrTiO3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
