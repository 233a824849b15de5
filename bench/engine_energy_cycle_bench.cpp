// Speed of a refinement cycle of a magnetic phase with a propagation vector on an energy-dispersive pattern against
// the same phases on a 2theta pattern: the MnO antiferromagnet (k = 1/2 1/2 1/2) of the engine's tests
// (tests/data/engine/mno_edx0.pcr: 2401 points, a nuclear phase and a magnetic phase of four Mn with its
// satellites, TCH pseudo-Voigt, scale, moment and background refined) and its 2theta twin (neutrons of 1.54 A from
// 10 to 130 degrees, 2401 points, the same phases and codes). Two stages are timed per unit of their work: the
// reflections of the pattern (structure factors and derivative rows) per entry, and the point pass of the
// refinement (profile, derivatives and normal matrix) per evaluated profile value; the energy path's ratio to the
// 2theta one is the figure (target: at most 1.5). The same pair is timed with the Pearson VII (mno_edx_pvii0.pcr,
// profile 6) and with the numerical profile of the tests' table (mno_edx_num0.pcr, profile 8).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_bench_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "cycle/Vardex_Cycle_Background.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "rt/stop.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace {

namespace fs = std::filesystem;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace PS = Vardex_Pattern_Statistics;
namespace RC = Vardex_Refinement_Cycles;

using vx_bench::fastest;

const fs::path Test_Data = fs::path(VX_BENCH_DATA_DIR) / ".." / ".." / "tests" / "data" / "engine";

std::string text_of(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The energy job of the tests (code, its counts data, profile npr, Wdt) as it is, and its 2theta twin cw: the
// pattern's kind, instrument, range and calibration lines of a constant-wavelength neutron pattern; its counts
// those of the energy pattern over as many 2theta points.
void write_jobs(const std::string& code, const std::string& data, const std::string& cw_code, int npr,
                const std::string& wdt) {
  const fs::path dir = vx_bench::scratch_folder("engine_energy_cycle_bench");
  const std::string edx = text_of(Test_Data / (code + ".pcr"));
  std::ofstream(dir / (code + ".pcr")) << edx;
  const std::string counts = text_of(Test_Data / (data + ".dat"));
  std::ofstream(dir / (data + ".dat")) << counts;
  // The numerical profile's table, for the jobs of profile 8.
  const std::string table = text_of(Test_Data / "profile" / "pv_eta05.shp");
  std::ofstream(dir / (code + ".shp")) << table;
  std::ofstream(dir / (cw_code + ".shp")) << table;
  const std::string n = std::to_string(npr);
  std::string cw = replaced(edx, "   1   " + n + "   0   0   0   0   0   0   0   0   2   0   0   0",
                            "   1   " + n + "   0   0   0   0   0   0   0   0   0   0   0   0");
  cw = replaced(cw, data + ".dat", cw_code + ".dat");
  cw = replaced(cw, "!  Bkpos        Wdt    Iabscor for Pattern#  1\n      10.000   " + wdt + "     0\n",
                "! lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1\n"
                " 1.540000 1.540000  0.00000   60.000 " + wdt + "00  0.0000  0.0000   0.00    0.0000  0.0000\n");
  cw = replaced(cw, "!    Emin         <Step>       Emax     -> Patt#: 1\n      10.0000     0.020000     58.0000\n",
                "!    Thmin       Step       Thmax    PSD    Sent0 -> Patt# 1\n   10.0000   0.050000   130.0000   "
                "0.000   0.000\n");
  cw = replaced(cw, "!  Zero    Code    StE1    Code    StE2    Code 2ThetaBank Code MORE ->Patt# 1\n"
                    "   0.00000   0.00  62.0000   0.00  0.00000   0.00  11.4783   0.00   0\n",
                "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
                "  0.00000   0.00  0.00000   0.00  0.00000   0.00 1.540000   0.00   0\n");
  // The 2theta widths of a neutron diffractometer, in both phases; the shapes' own X and Y stay.
  cw = replaced(cw, "  0.00004000   0.001000   0.020000   0.002000   0.010000   0.000000   0.000000    0\n",
                "  0.10000000  -0.150000   0.100000   0.000000   0.030000   0.000000   0.000000    0\n");
  cw = replaced(cw, "  0.00004000   0.001000   0.020000", "  0.10000000  -0.150000   0.100000");
  std::ofstream(dir / (cw_code + ".pcr")) << cw;
  std::ofstream dat(dir / (cw_code + ".dat"));
  dat << "10.000 0.050 130.000  the counts of " << data << ".dat over 2theta\n" << counts.substr(counts.find('\n') + 1);
}

int points() { return RD::Pattern(1).NPTS; }
int entries() { return RD::Phase_Pattern(1, 1).N_Refl + RD::Phase_Pattern(2, 1).N_Refl; }
int refined() { return std::min({RD::Run.N_Refined, D::VX.ubound(), D::RJAC.ubound(1), D::RJAC.ubound(2)}); }

using Reflection_Routine = void (*)(int, int, int&, int&);
using Point_Routine = void (*)(int, int, float);
bool energy() { return RD::Pattern(1).Uni == 2; }

void all_reflections() {
  int hg = 0, hl = 0;
  const Reflection_Routine reflection = energy() ? PC::Reflections_Edx : PC::Reflections_Cw;
  for (int k = 1; k <= entries(); ++k) reflection(k, 1, hg, hl);
}

void point_pass() {
  const int n = refined();
  PC::Flush_Normal_Equations();
  for (int j = 1; j <= n; ++j) {
    D::VX(j) = 0.0f;
    for (int i = 1; i <= n; ++i) D::RJAC(i, j) = 0.0f;
  }
  const Point_Routine point = energy() ? PC::Calc_Yi_Edx : PC::Calc_Yi_Cw;
  PS::Start_Point_Counts(1);
  PC::Start_Point_Loop(1);
  for (int i = 1; i <= points(); ++i) D::YC(i, 1) = 0.0f;
  for (int i = 1; i <= points(); ++i) {
    const VO::KR_Code code = D::KR(i, 1);
    if (code == D::MaxREFLX) continue;
    const int first = VO::First_Refl(code, D::MaxREFLX), last = VO::Last_Refl(code, D::MaxREFLX);
    PS::Count_Point(1, first, last);
    PC::Set_Point_Reflections(1, first, last);
    if (first != 0 && last != 0) PS::Count_Bragg_Point(1);
    point(i, 1, D::TXV(i, 1));
  }
  PC::Flush_Normal_Equations();
}

long peak_values() {
  long count = 0;
  for (int i = 1; i <= points(); ++i) {
    const VO::KR_Code code = D::KR(i, 1);
    if (code == D::MaxREFLX) continue;
    const int first = VO::First_Refl(code, D::MaxREFLX), last = VO::Last_Refl(code, D::MaxREFLX);
    if (first != 0 && last != 0) count += last - first + 1;
  }
  return count;
}

struct Stage_Costs {
  double per_entry_us = 0.0, per_value_ns = 0.0;
  int entries = 0;
  long values = 0;
};

// Reads and sets up the job, with the cycle's flags, order and background, and times its two stages.
bool costs_of(const std::string& code, const std::string& data, benchmark::State& state, Stage_Costs& c) {
  const std::string failure = vx_bench::read_and_set_up(code, data);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return false;
  }
  try {
    RC::Set_Pattern_Flags(1);
    PC::Install_Background_Hook();
    VO::Order_Reflections_Per_Point(1, points());
    Vardex_Cycle_Background::Evaluate_Background(1);
    all_reflections();
    if (entries() > D::MaxOVERL) {
      state.SkipWithError("more reflections than overlap slots");
      return false;
    }
    c.entries = entries();
    c.values = peak_values();
    c.per_entry_us = fastest(all_reflections) * 1e6 / c.entries;
    all_reflections();
    c.per_value_ns = fastest(point_pass) * 1e9 / static_cast<double>(c.values);
  } catch (const vx::rt::Stop_Request&) {
    state.SkipWithError("the engine stopped the job (see screen.txt of the scratch folder)");
    return false;
  }
  return true;
}

struct Job {
  const char *code, *data, *cw;
  int npr;
  const char* wdt;
};
const Job Jobs[] = {{"mno_edx0", "mno_edx", "mno_cw", 7, "20.00"},
                    {"mno_edx_pvii0", "mno_edx_pvii", "mno_pvii_cw", 6, "20.00"},
                    {"mno_edx_num0", "mno_edx_num", "mno_num_cw", 8, " 6.00"}};

// Argument: the job of Jobs.
void BM_Energy_Magnetic_Cycle_Against_2theta(benchmark::State& state) {
  const Job& j = Jobs[state.range(0)];
  state.SetLabel("Npr " + std::to_string(j.npr));
  Stage_Costs edx, cw;
  for (auto _ : state) {
    write_jobs(j.code, j.data, j.cw, j.npr, j.wdt);
    if (!costs_of(j.code, j.data, state, edx) || !costs_of(j.cw, j.cw, state, cw)) return;
  }
  state.counters["edx_entries"] = edx.entries;
  state.counters["cw_entries"] = cw.entries;
  state.counters["edx_reflection_us_per_entry"] = edx.per_entry_us;
  state.counters["cw_reflection_us_per_entry"] = cw.per_entry_us;
  state.counters["reflections_ratio"] = edx.per_entry_us / cw.per_entry_us;
  state.counters["edx_points_ns_per_value"] = edx.per_value_ns;
  state.counters["cw_points_ns_per_value"] = cw.per_value_ns;
  state.counters["points_ratio"] = edx.per_value_ns / cw.per_value_ns;
  state.counters["target_ratio"] = 1.5;
}
BENCHMARK(BM_Energy_Magnetic_Cycle_Against_2theta)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
