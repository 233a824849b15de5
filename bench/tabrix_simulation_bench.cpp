// Speed of the calculator's reflection list with structure factors and of its simulated powder pattern: a P 21/c
// structure of 200 atoms (50 independent C, N and O atoms at fixed random positions) in a 20 A cell, Cu Ka1.
// - GEN_HKL to 2theta = 120 deg with structure factors (about 10,000 reflections; the listing not shown, as under
//   create_PAT_PRF): generation, the scattering tables, the list's and the single reflections' structure factors.
//   Against cctbx's direct summation (python3-cctbx, it1992 form factors, the same f' and f'') over the same
//   reflections, run by the peer script tabrix_simulation_peer.py under /usr/bin/python3.
// - PDP over 12,000 points (0 to 120 deg, step 0.01) with the same peaks, the XY and profile files included. Against
//   numpy's windowed pseudo-Voigt sum of the same peaks in the same script (the sum alone, no file).
// peer_ms is the peer's fastest call, to set beside our time; without the script, cctbx or numpy ours stand alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Generation_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "peer_dispersion.hpp"
#include "peer_script.hpp"
#include "physdata/Tabrix_Powder_Pattern.hpp"
#include "physdata/Tabrix_Reflection_List.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "scattering/ORVL_Structure_Factors.hpp"

namespace {

namespace fs = std::filesystem;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace RU = ORVL_Reflection_Utilities;
constexpr std::array<float, 6> Cell{20.f, 20.f, 20.f, 90.f, 95.f, 90.f};
constexpr float Lambda = 1.5406f;
constexpr float Two_Theta_Max = 120.f;

struct Data {
  fs::path folder, structure, peaks;
  RU::Reflection_List list;
  std::vector<float> two_theta, intensity;
};

const Data& prepared() {
  static Data data = [] {
    Data d;
    Tabrix_Start_Values::set_global_defaults();
    (void)vx::rt::open(6, "/dev/null", {"replace", "write"});  // the listings are not what is timed
    Tabrix_Test_Access::switches.results_output = false;
    CD::Crystal_Data& c = CD::crystal_data;
    Tabrix_Cell::set_cell(Cell);
    Tabrix_Cell::volume_calculation("no_out");
    c.wavelength = Lambda;
    c.wavelength_defined = true;
    c.current_space_group_symbol = "P 1 21/c 1";
    c.space_group_defined = true;
    Tabrix_Space_Group::set_current_space_group();
    std::mt19937 rng(20261228);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    const char* elements[3] = {"C", "N", "O"};
    for (int i = 0; i < 50; ++i) {
      CD::Atom a;
      a.type = elements[i % 3];
      a.label = a.type + std::to_string(i + 1);
      a.coord = {u(rng), u(rng), u(rng)};
      a.Biso = 1.f + 2.f * u(rng);
      c.atoms.push_back(a);
    }
    d.folder = fs::temp_directory_path() / ("tabrix_simulation_bench_" + std::to_string(getpid()));
    fs::create_directories(d.folder);
    // The reflections and intensities of the pattern, as GEN_HKL hands them to it.
    const RU::Space_Group& g = Tabrix_Space_Group::current_space_group;
    const float s_max = std::sin(Two_Theta_Max * 3.14159265f / 360.f) / Lambda;
    ORVL_Atoms::Atom_List atoms;
    Tabrix_Reflection_List::build_atom_list(g, atoms);
    RU::Sorted_Reflection_List(Tabrix_Cell::crystal_cell, g, true, 0.f, s_max, "s",
                               RU::Max_Reflections(s_max, Tabrix_Cell::current_cell.volume, 0.f), d.list);
    ORVL_Structure_Factors::Init_SF_Tables(d.list, atoms, g, "XRA", Lambda);
    ORVL_Structure_Factors::Structure_Factors_List(atoms, g, d.list);
    for (int r = 1; r <= d.list.NRef; ++r) {
      const RU::Reflection_Record& rec = d.list.Ref(r);
      const float tt = 2.f * std::asin(Lambda * rec.S) * 57.29578f;
      d.two_theta.push_back(tt);
      d.intensity.push_back(rec.Fc * rec.Fc * Tabrix_Reflection_List::calcul_LP_xrays(tt) * static_cast<float>(rec.Mult));
    }
    // Relative intensities (the largest 10,000) keep the profile lines within the fields of the default scale.
    float top = 0.f;
    for (float v : d.intensity) top = std::max(top, v);
    for (float& v : d.intensity) v *= 1.0e4f / top;
    d.structure = d.folder / "structure.txt";
    std::ofstream s(d.structure);
    for (float x : Cell) s << x << ' ';
    s << "\nP 1 21/c 1\n" << Lambda << '\n';
    for (const CD::Atom& a : c.atoms) {
      const std::string e = vx::rt::lower(a.type);
      s << a.label << ' ' << a.type << ' ' << a.coord[0] << ' ' << a.coord[1] << ' ' << a.coord[2] << ' ' << a.Biso
        << " 1 " << vx_bench::copper_dispersion(e, false) << ' ' << vx_bench::copper_dispersion(e, true) << '\n';
    }
    s << "reflections\n";
    for (int r = 1; r <= d.list.NRef; ++r) {
      const auto& h = d.list.Ref(r).H;
      s << h(1) << ' ' << h(2) << ' ' << h(3) << '\n';
    }
    d.peaks = d.folder / "peaks.txt";
    std::ofstream p(d.peaks);
    const Tabrix_Settings::Pattern_Simulation_Profile& x = Tabrix_Settings::pattern_profile[0];
    p << x.U << ' ' << x.V << ' ' << x.W << ' ' << x.eta0 << ' ' << x.eta1 << ' ' << x.step << " 0 " << Two_Theta_Max
      << ' ' << x.peak_range << '\n';
    for (std::size_t k = 0; k < d.two_theta.size(); ++k) p << d.two_theta[k] << ' ' << d.intensity[k] << '\n';
    return d;
  }();
  return data;
}

// "sf_ms X pattern_ms Y reflections N" of the peer script, run once for both benchmarks.
struct Peer {
  bool ran = false;
  double sf_ms = 0., pattern_ms = 0.;
  int reflections = 0;
  std::string why;
};

const Peer& peer() {
  static const Peer p = [] {
    Peer r;
    const Data& d = prepared();
    std::string text;
    int status = 0;
    const vx_bench::Peer_Run ran = vx_bench::run_peer_script(VX_SIMULATION_PEER_SCRIPT,
                                                             {d.structure.string(), d.peaks.string()}, text, status);
    if (ran != vx_bench::Peer_Run::Ran) return r.why = "cannot run " + vx_bench::Peer_Python, r;
    std::istringstream in(text);
    std::string a, b, c;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && in >> a >> r.sf_ms >> b >> r.pattern_ms >> c >> r.reflections) {
      r.ran = true;
    } else {
      r.why = text.empty() ? "the peer script failed" : text.substr(0, text.find('\n'));
    }
    return r;
  }();
  return p;
}

void BM_Gen_Hkl_Structure_Factors(benchmark::State& state) {
  const Data& d = prepared();
  const std::string here = fs::current_path().string();
  fs::current_path(d.folder);
  Tabrix_Generation_Requests::Hkl_Generation& g = Tabrix_Generation_Requests::Test_Writes::hkl_generation;
  g = {};
  g.two_theta = g.out = true;
  g.minimum = 0.f;
  g.maximum = Two_Theta_Max;
  for (auto _ : state) Tabrix_Reflection_List::generate_HKL();
  fs::current_path(here);
  state.counters["reflections"] = d.list.NRef;
  const Peer& p = peer();
  if (!p.ran) return state.SetLabel(p.why);
  state.counters["peer_ms"] = p.sf_ms;
  state.counters["peer_reflections"] = p.reflections;
}

void BM_Pattern(benchmark::State& state) {
  const Data& d = prepared();
  const std::string here = fs::current_path().string();
  fs::current_path(d.folder);
  for (auto _ : state) {
    Tabrix_Powder_Pattern::create_diffraction_pattern("x", Lambda, 0.f, Two_Theta_Max, d.list, d.two_theta,
                                                      d.intensity);
  }
  fs::current_path(here);
  state.counters["reflections"] = d.list.NRef;
  const Peer& p = peer();
  if (!p.ran) return state.SetLabel(p.why);
  state.counters["peer_ms"] = p.pattern_ms;
}

BENCHMARK(BM_Gen_Hkl_Structure_Factors)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Pattern)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
