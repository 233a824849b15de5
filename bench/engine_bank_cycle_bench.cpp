// Speed of the refinement cycle's point loop on a time-of-flight bank against the constant-wavelength loop of the
// same phase type, per profile value (a point and one reflection of its range): the helix of amplitudes and angles
// with its propagation vector (Jbt -1, Hel 2), MnF2 as one crystal-and-magnetic phase by its symbol (Jbt 10) and by
// its magnetic group, the moment of MnF2 as a magnetic mode (Jbt -6), a displacive wave (Jbt 15), the user's cone
// (Jbt 5), displacive symmetry modes (Jbt 6) and fixed relative intensities (Jbt -3), beside the crystal structure
// of NaCl (Jbt 0), which shows what the bank's peak shape costs by itself. Each pair is
// the engine's test job on a bank (tests/data/engine/*_tof.pcr, made by
// tools/engine_fixtures/make_bank_satellite_patterns.py) and its constant-wavelength original, with the same
// refined parameters; the loop prepares every reflection (structure factors and derivative rows) and forms every
// point with its derivatives and its share of the normal equations, as a cycle does. The target: a bank within 1.5
// times the constant-wavelength value of its phase type (ratio_to_cw).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cycle/Vardex_Cycle_Background.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine_bench_support.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "rt/stop.hpp"
#include "engine/run_data_test_access.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"

namespace {

namespace fs = std::filesystem;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace RC = Vardex_Refinement_Cycles;

// A bank job and its constant-wavelength twin: control files, data files and the reflection files they read (or
// empty), of tests/data/engine.
struct Pair {
  const char* bank;
  const char* bank_data;
  const char* bank_file;
  const char* cw;
  const char* cw_data;
  const char* cw_file;
};
const Pair Pairs[] = {
    // The crystal structure alone (Jbt 0), the reference of what a bank's peak shape costs against 2theta's.
    {"nacl_tof0", "nacl_tof", "", "nacl_n", "nacl_n", ""},
    {"helix_tof", "helix_tof", "", "helix_m", "helix_m", ""},
    {"mnf2_tof", "mnf2_tof", "", "mnf2_m", "mnf2_m", ""},
    {"mnf2_tof_group", "mnf2_tof", "", "mnf2_m_group", "mnf2_m", ""},
    {"mnf2_tof_modes", "mnf2_tof", "", "modes/mnf2_modes", "mnf2_m", ""},
    {"modulated_tof", "modulated_tof", "", "derivatives/modulated_wave", "modulated_wave_n", ""},
    // The user's cone (Jbt 5), displacive symmetry modes (Jbt 6) and fixed relative intensities (Jbt -3).
    {"cone_tof", "cone_tof", "", "cone_m", "cone_m", ""},
    {"perovskite_tof", "perovskite_tof", "", "modes/perovskite_modes", "modes/perovskite_modes", ""},
    {"nacl_tof_jbt3", "nacl_tof", "nacl_tof_jbt3.hkl", "nacl_n_jbt3", "nacl_n", "nacl_jbt3.hkl"},
};

std::string name_of(const std::string& path) { return fs::path(path).filename().string(); }

// The job's files in the scratch folder, under their own names.
void copy_job(const std::string& pcr, const std::string& data, const std::string& file) {
  const fs::path& dir = vx_bench::scratch_folder("engine_bank_cycle_bench");
  std::vector<std::pair<std::string, std::string>> files{{pcr + ".pcr", name_of(pcr) + ".pcr"},
                                                         {data + ".dat", name_of(data) + ".dat"}};
  if (!file.empty()) files.emplace_back(file, name_of(file));
  for (const auto& [from, to] : files) {
    fs::remove(dir / to);
    fs::copy_file(fs::path(VX_TEST_DATA_DIR) / from, dir / to);
  }
}

// Reads and sets up the job with the flags the cycle sets before its pass, the reflection order and the background.
bool load_job(const std::string& pcr, const std::string& data, const std::string& file, benchmark::State& state) {
  copy_job(pcr, data, file);
  const std::string failure = vx_bench::read_and_set_up(name_of(pcr), name_of(data));
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return false;
  }
  try {
    RC::Set_Pattern_Flags(1);
    PC::Install_Background_Hook();
    VO::Order_Reflections_Per_Point(1, RD::Pattern(1).NPTS);
    Vardex_Cycle_Background::Evaluate_Background(1);
  } catch (const vx::rt::Stop_Request&) {
    state.SkipWithError("the engine stopped the run while setting the job up (see screen.txt)");
    return false;
  }
  return true;
}

// The profile values one point loop evaluates: every reflection of every point's range.
double peak_values() {
  long count = 0;
  for (int i = 1; i <= RD::Pattern(1).NPTS; ++i) {
    const VO::KR_Code code = D::KR(i, 1);
    if (code == D::MaxREFLX) continue;
    const int first = VO::First_Refl(code, D::MaxREFLX), last = VO::Last_Refl(code, D::MaxREFLX);
    if (first != 0 && last != 0) count += last - first + 1;
  }
  return static_cast<double>(count);
}

// The cycle's point loop with its reflections, derivatives and normal equations.
void point_loop() {
  int hg = 0, hl = 0;
  RC::Point_Loop(1, true, hg, hl);
  PC::Flush_Normal_Equations();
}

// Seconds per profile value of the job's point loop, its points and values in the counters with the prefix.
bool time_job(const std::string& pcr, const std::string& data, const std::string& file, const std::string& prefix,
              benchmark::State& state, double& per_value) {
  if (!load_job(pcr, data, file, state)) return false;
  const double values = peak_values();
  const double loop = vx_bench::fastest(point_loop, 15);
  per_value = loop / std::max(values, 1.0);
  state.counters[prefix + "points"] = RD::Pattern(1).NPTS;
  state.counters[prefix + "refined"] = RD::Run.N_Refined;
  state.counters[prefix + "peak_values"] = values;
  state.counters[prefix + "loop_ms"] = loop * 1e3;
  state.counters[prefix + "ns_per_peak_value"] = per_value * 1e9;
  return true;
}

void BM_Bank_Point_Loop(benchmark::State& state) {
  const Pair& p = Pairs[state.range(0)];
  state.SetLabel(p.bank);
  double bank = 0.0, cw = 0.0;
  if (!time_job(p.bank, p.bank_data, p.bank_file, "bank_", state, bank)) return;
  for (auto _ : state) point_loop();
  if (!time_job(p.cw, p.cw_data, p.cw_file, "cw_", state, cw)) return;
  state.counters["ratio_to_cw"] = bank / cw;
}
BENCHMARK(BM_Bank_Point_Loop)->DenseRange(0, static_cast<int>(std::size(Pairs)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
