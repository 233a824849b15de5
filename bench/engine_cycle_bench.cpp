// Speed of one refinement cycle of the engine on a PbSO4-sized job (bench/data/pbso4_bench*.pcr: 6001 points,
// two wavelengths, five atoms in P n m a, TCH profile with asymmetry, 33 refined parameters), stage by stage:
// reflections and structure factors, profile values of a calculation with and without asymmetry (point by point,
// and as the cycle's pass of a calculation makes them, reflection by reflection), the point pass
// of a refinement (derivatives and normal matrix), the accumulation of the normal matrix alone, the solution,
// the whole cycle (also of the job's variant with a resolution file and a 24-term Chebychev background,
// bench/data/pbso4_bench_irf.pcr, and of the job with 500 soft restraints), and a whole refinement of the NaCl
// job (bench/data/nacl_n.pcr) from its start values to convergence. A reference loop of points x P(P+1)/2 fused
// multiply-adds gives the practical vector peak the accumulation is compared with. Each job is read and set up
// once (the NaCl job before every refinement), in a scratch folder of its own. The time-of-flight job
// (bench/data/pbso4_tof_bench*.pcr: anglesite on a 90 degree bank, 8000 points, some 2000 reflection entries,
// back-to-back exponentials with a Gaussian, and with the Lorentzian part) is timed by the same stages, and so is
// the energy-dispersive job (bench/data/pbso4_edx_bench.pcr: anglesite from 15 to 60 keV, 9001 points, TCH
// pseudo-Voigt).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle/Vardex_Cycle_Background.hpp"
#include "cycle/Vardex_Normal_Equations.hpp"
#include "cycle/Vardex_Pattern_Statistics.hpp"
#include "cycle/Vardex_Soft_Restraints.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "engine/dimensions_test_access.hpp"
#include "engine_bench_support.hpp"
#include "multiply_add_peak.hpp"
#include "final/Vardex_Model_Files.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "profile/Vardex_Profile_Calculation.hpp"
#include "profile/Vardex_Reflection_Order.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/array.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "engine/run_data_test_access.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "setup/Vardex_Setup.hpp"
#include "update/Vardex_Refinement_Cycles.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {

namespace fs = std::filesystem;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace D = Vardex_Dimensions::Test_Writes;
namespace FE = Vardex_Front_End;
namespace PC = Vardex_Profile_Calculation;
namespace VO = Vardex_Reflection_Order;
namespace PS = Vardex_Pattern_Statistics;
namespace NE = Vardex_Normal_Equations;
namespace RC = Vardex_Refinement_Cycles;
namespace SR = Vardex_Soft_Restraints;
using Clock = std::chrono::steady_clock;

using vx_bench::Screen_File_Unit;
const char* const Refine_Job = "pbso4_bench";
const char* const Calc_Job = "pbso4_bench_calc";
const char* const Instrument_Job = "pbso4_bench_irf";
const char* const Models_Job = "pbso4_bench_models";

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The refinement job with 500 soft restraints on its phase: 400 distances between the five atoms under the
// eight operators of P n m a and translations of -1 to 1 along a and b (one cell up along c, so that no atom is
// restrained to itself), and 100 O-S-O angles; their sigmas (1 angstrom, 5 degrees) keep them from moving the
// model, as only their cost per cycle is measured.
const char* const Restrained_Job = "pbso4_bench_restr";

void write_restrained_job() {
  const char* const labels[5] = {"Pb", "S", "O1", "O2", "O3"};
  const int ops[8] = {1, 2, 3, 4, -1, -2, -3, -4};
  std::string distances, angles;
  char line[160];
  for (int k = 0; k < 400; ++k) {
    std::snprintf(line, sizeof line, "%-7s%-7s%3d%11.5f%11.5f%11.5f%11.5f%11.5f\n", labels[k % 5],
                  labels[(k / 5) % 5], ops[(k / 25) % 8], static_cast<double>((k % 3) - 1),
                  static_cast<double>(((k / 3) % 3) - 1), 1.0, 3.0, 1.0);
    distances += line;
  }
  for (int k = 0; k < 100; ++k) {
    std::snprintf(line, sizeof line, "%-7s%-7s%-7s%3d%4d %6.4f %6.4f %6.4f %6.4f %6.4f %6.4f %6.2f %4.2f\n",
                  labels[2 + k % 3], labels[1], labels[2 + (k + 1) % 3], ops[k % 8], ops[(k / 8) % 8],
                  static_cast<double>(k % 2), 0.0, 0.0, 0.0, static_cast<double>((k / 2) % 2), 0.0, 109.5, 5.0);
    angles += line;
  }
  std::FILE* in = std::fopen("pbso4_bench.pcr", "r");
  std::FILE* out = std::fopen("pbso4_bench_restr.pcr", "w");
  if (in == nullptr || out == nullptr) {
    if (in != nullptr) std::fclose(in);
    if (out != nullptr) std::fclose(out);
    return;
  }
  char buffer[1024];
  const std::string header = "   5   0   0 0.0 0.0 1.0";
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
    std::string l(buffer);
    if (l.rfind(header, 0) == 0) l = "   5 400 100" + l.substr(12);
    std::fputs(l.c_str(), out);
  }
  std::fputs(("! Soft distance constraints:\n" + distances + "! Soft angle constraints:\n" + angles).c_str(), out);
  std::fclose(in);
  std::fclose(out);
}

// The refinement job with microstructure models: the harmonic strain of Laue class mmm (Str 4, Strain-Model 3) and
// the harmonic size of mmm (Size-Model 18), their twelve coefficients refined besides the job's 33 parameters.
void write_models_job() {
  std::FILE* in = std::fopen("pbso4_bench.pcr", "r");
  std::FILE* out = std::fopen("pbso4_bench_models.pcr", "w");
  if (in == nullptr || out == nullptr) {
    if (in != nullptr) std::fclose(in);
    if (out != nullptr) std::fclose(out);
    return;
  }
  char buffer[1024];
  bool after_orientation = false;
  int orientation_lines = 0;
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
    std::string l(buffer);
    if (l.rfind("   33    !Number of refined parameters", 0) == 0) l = "   45" + l.substr(5);
    // Str 4 on the phase line, Strain-Model 3 at the end of the scale line, Size-Model 18 at the end of the U line.
    if (l.rfind("   5   0   0 0.0 0.0 1.0   0   0   0   0", 0) == 0) l = l.substr(0, 39) + "4" + l.substr(40);
    if (const size_t i = l.rfind('0'); l.rfind("  0.10500E-02", 0) == 0 && i != std::string::npos)
      l = l.substr(0, i) + "3" + l.substr(i + 1);
    if (const size_t j = l.find_last_not_of(" \r\n");
        l.rfind("   0.020000  -0.015000", 0) == 0 && j != std::string::npos && j >= 1)
      l = l.substr(0, j - 1) + "18" + l.substr(j + 1);
    std::fputs(l.c_str(), out);
    if (l.rfind("!  Pref1", 0) == 0) after_orientation = true;
    if (after_orientation && l[0] != '!' && ++orientation_lines == 2) {
      std::fputs("!  Size harmonics of mmm\n"
                 "   0.300000   0.050000   0.030000   0.020000   0.010000   0.010000\n"
                 "    341.000    351.000    361.000    371.000    381.000    391.000\n"
                 "!  Strain harmonics of mmm\n"
                 "   5.000000   1.000000   0.500000   0.300000   0.200000   0.100000\n"
                 "    401.000    411.000    421.000    431.000    441.000    451.000\n"
                 "!  Lorentzian strain\n"
                 "   0.000000   0.000000\n",
                 out);
      after_orientation = false;
    }
  }
  std::fclose(in);
  std::fclose(out);
}

// The scratch folder of the run, made on first use, with the jobs' files.
void enter_scratch_folder() {
  static bool done = false;
  if (done) return;
  vx_bench::copy_bench_files({"pbso4_bench.pcr", "pbso4_bench_calc.pcr", "pbso4_bench_irf.pcr", "pbso4_bench.irf",
                              "pbso4_bench.dat", "nacl_n.pcr", "nacl_n.dat", "pbso4_tof_bench.pcr",
                              "pbso4_tof_bench_lor.pcr", "pbso4_tof_bench.dat", "pbso4_edx_bench.pcr",
                              "pbso4_edx_bench.dat"},
                             vx_bench::scratch_folder("engine_cycle_bench"));
  write_restrained_job();
  write_models_job();
  done = true;
}

int entries() { return RD::Phase_Pattern(1, 1).N_Refl; }
int points() { return RD::Pattern(1).NPTS; }

// The routine pair of the pattern's abscissa, as the cycle's point loop chooses it.
using Reflection_Routine = void (*)(int, int, int&, int&);
using Point_Routine = void (*)(int, int, float);
Reflection_Routine reflection_routine() {
  const int uni = RD::Pattern(1).Uni;
  return uni == 1 ? PC::Reflections_Tof : uni == 2 ? PC::Reflections_Edx : PC::Reflections_Cw;
}
Point_Routine point_routine() {
  const int uni = RD::Pattern(1).Uni;
  return uni == 1 ? PC::Calc_Yi_Tof : uni == 2 ? PC::Calc_Yi_Edx : PC::Calc_Yi_Cw;
}

// Every reflection of the pattern prepared for the points (their slots of the overlap ring do not wrap here).
void all_reflections() {
  int hg = 0, hl = 0;
  const Reflection_Routine reflection = reflection_routine();
  for (int k = 1; k <= entries(); ++k) reflection(k, 1, hg, hl);
}

// Reads and sets up the job (unless it is the one in place), with the flags the cycle sets before its pass,
// the reflection order, the background and every reflection prepared. Returns false when the engine stopped.
std::string loaded_job;

// Reads the control file of the job in the scratch folder and sets the job up, its listing and summary open;
// false (with the benchmark's error) when the engine refused or stopped it.
bool read_and_set_up(const std::string& code, const std::string& data, benchmark::State& state) {
  enter_scratch_folder();
  loaded_job.clear();
  const std::string failure = vx_bench::read_and_set_up(code, data);
  if (!failure.empty()) state.SkipWithError(failure.c_str());
  return failure.empty();
}

bool load_job(const std::string& code, benchmark::State& state) {
  if (loaded_job == code) return true;
  const bool tof = code.rfind("pbso4_tof_bench", 0) == 0, energy = code.rfind("pbso4_edx_bench", 0) == 0;
  if (!read_and_set_up(code, tof ? "pbso4_tof_bench" : energy ? "pbso4_edx_bench" : "pbso4_bench", state))
    return false;
  try {
    // The flags of a polynomial or Chebychev background with the displacement term in cos theta (Job 0 and 2,
    // Ilo 0); the time-of-flight and energy jobs take the cycle's own flags of their pattern.
    tof || energy ? RC::Set_Pattern_Flags(1) : PC::Set_Pattern_Kind_Flags(1, false, true, false, false);
    PC::Install_Background_Hook();
    VO::Order_Reflections_Per_Point(1, points());
    Vardex_Cycle_Background::Evaluate_Background(1);
    all_reflections();
  } catch (const vx::rt::Stop_Request& s) {
    state.SkipWithError("the engine stopped the run while setting the job up (see screen.txt)");
    return false;
  }
  if (entries() > D::MaxOVERL) {
    state.SkipWithError("more reflections than overlap slots: the prepared reflections would not all be kept");
    return false;
  }
  loaded_job = code;
  return true;
}

int refined() { return std::min({RD::Run.N_Refined, D::VX.ubound(), D::RJAC.ubound(1), D::RJAC.ubound(2)}); }

void clear_normal_equations(int n) {
  PC::Flush_Normal_Equations();
  for (int j = 1; j <= n; ++j) {
    D::VX(j) = 0.0f;
    for (int i = 1; i <= n; ++i) D::RJAC(i, j) = 0.0f;
  }
}

// The point pass of the cycle's point loop on reflections prepared beforehand: the same calls per point.
void point_pass() {
  const int npts = points();
  const Point_Routine point = point_routine();
  PS::Start_Point_Counts(1);
  PC::Start_Point_Loop(1);
  for (int i = 1; i <= npts; ++i) D::YC(i, 1) = 0.0f;
  for (int i = 1; i <= npts; ++i) {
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

// The profile values one point pass evaluates: every reflection of every point's range.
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

// Whether the point pass just made and the cycle's own point loop give the same pattern and normal equations,
// bit for bit (n refined parameters; 0 for a calculation).
bool same_as_point_loop(int n) {
  const vx::rt::Mat<float> yc = D::YC, a = D::RJAC;
  const vx::rt::Vec<float> b = D::VX;
  clear_normal_equations(n);
  int hg = 0, hl = 0;
  RC::Point_Loop(1, true, hg, hl);
  bool same = true;
  for (int i = 1; i <= points(); ++i)
    same = same && std::bit_cast<unsigned>(yc(i, 1)) == std::bit_cast<unsigned>(D::YC(i, 1));
  for (int j = 1; j <= n; ++j) {
    same = same && std::bit_cast<unsigned>(b(j)) == std::bit_cast<unsigned>(D::VX(j));
    for (int i = 1; i <= n; ++i)
      same = same && std::bit_cast<unsigned>(a(i, j)) == std::bit_cast<unsigned>(D::RJAC(i, j));
  }
  return same;
}


// Global Chi2 of one pattern as the cycle forms it for the solution.
float cycle_chi2(int n) {
  PS::Compute_Pattern_Statistics(1, 1, 0);
  const int dof = PS::Pattern_Statistics(1).Points_With_Reflections - n;
  return RD::Run.W_PAT(1) * PS::Pattern_Chi2_Sum(1) / static_cast<float>(std::max(1, dof));
}

using vx_bench::fastest;

// ---- (a) reflections and structure factors ----

void BM_Reflections(benchmark::State& state) {
  const bool refine = state.range(0) != 0;
  if (!load_job(refine ? Refine_Job : Calc_Job, state)) return;
  for (auto _ : state) all_reflections();
  const double per = fastest(all_reflections);
  state.counters["entries"] = entries();
  state.counters["stage_ms"] = per * 1e3;
  state.counters["per_entry_us"] = per * 1e6 / entries();
}
BENCHMARK(BM_Reflections)->ArgName("refine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same stage of the refinement job with the harmonic strain and size models (the target: within 2 times the
// stage without them, BM_Reflections/refine:1).
void BM_Reflections_Models(benchmark::State& state) {
  if (!load_job(Models_Job, state)) return;
  for (auto _ : state) all_reflections();
  const double per = fastest(all_reflections);
  state.counters["entries"] = entries();
  state.counters["stage_ms"] = per * 1e3;
  state.counters["per_entry_us"] = per * 1e6 / entries();
}
BENCHMARK(BM_Reflections_Models)->Unit(benchmark::kMillisecond);

// The reflections reaching each point, ordered once per cycle (only in the first one unless Ias is 1).
void BM_Reflection_Order(benchmark::State& state) {
  if (!load_job(Refine_Job, state)) return;
  auto order = [] { VO::Order_Reflections_Per_Point(1, points()); };
  for (auto _ : state) order();
  state.counters["stage_ms"] = fastest(order) * 1e3;
}
BENCHMARK(BM_Reflection_Order)->Unit(benchmark::kMillisecond);

// ---- (b), (c) profile values of a calculation: 0 symmetric, 1 the job's asymmetry (below 40 degrees),
// 2 every reflection asymmetric with axial divergence (S_L 0.03, D_L 0.02) ----

void BM_Profile_Values(benchmark::State& state) {
  if (!load_job(Calc_Job, state)) return;
  RD::Pattern_Record& pat = RD::Pattern(1);
  auto& val = RD::Phase_Pattern(1, 1).Val;
  const float asylim = pat.AsyLim, sl = val(41), dl = val(42);
  const int mode = static_cast<int>(state.range(0));
  if (mode == 0) pat.AsyLim = 0.0f;
  if (mode == 2) {
    pat.AsyLim = 180.0f;
    val(41) = 0.03f;
    val(42) = 0.02f;
  }
  all_reflections();
  for (auto _ : state) point_pass();
  const double per = fastest(point_pass);
  state.counters["points"] = PS::Pattern_Statistics(1).Points_Computed;
  state.counters["stage_ms"] = per * 1e3;
  // The cycle's own pass of a calculation, reflection by reflection (its reflections set up within it), and
  // whether it gives the point routine's pattern bit for bit.
  const vx::rt::Mat<float> yc = D::YC;
  auto by_reflection = [] {
    int hg = 0, hl = 0;
    RC::Point_Loop(1, true, hg, hl);
  };
  state.counters["pass_with_reflections_ms"] = fastest(by_reflection) * 1e3;
  bool same = true;
  for (int i = 1; i <= points(); ++i) same = same && std::bit_cast<unsigned>(yc(i, 1)) == std::bit_cast<unsigned>(D::YC(i, 1));
  state.counters["same_as_point_routine"] = same ? 1 : 0;
  pat.AsyLim = asylim;
  val(41) = sl;
  val(42) = dl;
  all_reflections();
}
BENCHMARK(BM_Profile_Values)->ArgName("asym")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// ---- (d) + (e) the point pass of the refinement job, against the same pass as a calculation (Job 2) ----

void BM_Points_With_Derivatives(benchmark::State& state) {
  if (!load_job(Refine_Job, state)) return;
  const int n = refined();
  auto pass = [n] {
    clear_normal_equations(n);
    point_pass();
  };
  for (auto _ : state) pass();
  const double with = fastest(pass);
  RD::Pattern(1).Job = 2;
  const double calc = fastest(point_pass);
  RD::Pattern(1).Job = 0;
  // The pass timed here must be the cycle's own point loop, bit for bit: calculated pattern and normal equations.
  pass();
  const vx::rt::Mat<float> yc = D::YC, a = D::RJAC;
  const vx::rt::Vec<float> b = D::VX;
  clear_normal_equations(n);
  int hg = 0, hl = 0;
  RC::Point_Loop(1, true, hg, hl);
  bool same = true;
  for (int i = 1; i <= points(); ++i) same = same && yc(i, 1) == D::YC(i, 1);
  for (int j = 1; j <= n; ++j) {
    same = same && b(j) == D::VX(j);
    for (int i = 1; i <= n; ++i) same = same && a(i, j) == D::RJAC(i, j);
  }
  state.counters["same_as_point_loop"] = same ? 1 : 0;
  state.counters["refined"] = n;
  state.counters["stage_ms"] = with * 1e3;
  state.counters["calc_only_ms"] = calc * 1e3;
  state.counters["derivs_and_matrix_ms"] = (with - calc) * 1e3;
}
BENCHMARK(BM_Points_With_Derivatives)->Unit(benchmark::kMillisecond);

// ---- (e) the accumulation alone: the point routine's update, on the derivative rows, weights and residuals of
// every point of one pass of the refinement job ----

// The derivative rows of every point, one after another (n entries each, as the reference loop reads them), with
// their weights and residuals.
struct Point_Rows {
  int n = 0;
  std::vector<float> d, w, r;
  int size() const { return static_cast<int>(w.size()); }
  const float* row(int p) const { return d.data() + static_cast<size_t>(p) * static_cast<size_t>(n); }
};

Point_Rows captured_rows(int n) {
  Point_Rows rows;
  rows.n = n;
  const int npts = points();
  clear_normal_equations(n);
  PC::Start_Point_Loop(1);
  for (int i = 1; i <= npts; ++i) {
    const VO::KR_Code code = D::KR(i, 1);
    if (code == D::MaxREFLX) continue;
    PC::Set_Point_Reflections(1, VO::First_Refl(code, D::MaxREFLX), VO::Last_Refl(code, D::MaxREFLX));
    PC::Calc_Yi_Cw(i, 1, D::TXV(i, 1));
    for (int j = 1; j <= n; ++j) rows.d.push_back(D::DERIV(j));
    // Weights as the counting-statistics scheme of the job gives them; only their size matters for the time.
    const float var = D::VAR(i, 1) > 0.0f ? D::VAR(i, 1) : 1.0f;
    rows.w.push_back(1.0f / var);
    rows.r.push_back(D::Y(i, 1) - D::YC(i, 1) - PC::Background_Value(i, 1));
  }
  return rows;
}

// The point routine's own accumulation (into RJAC and VX), on the captured rows.
void accumulate(const Point_Rows& rows) {
  for (int p = 0; p < rows.size(); ++p)
    PC::Accumulate_Normal_Equations(rows.row(p), rows.n, rows.w[static_cast<size_t>(p)], rows.r[static_cast<size_t>(p)]);
  PC::Flush_Normal_Equations();
}

// The reference: points x P(P+1)/2 fused multiply-adds, the packed upper triangle updated column by column
// (contiguous, vectorisable), in the widest vector unit the processor has; and the unit's peak itself, from
// independent chains of fused multiply-adds held in registers.
template <int Dummy>
inline void reference_fma_body(const float* __restrict d, const float* __restrict w, int points, int n,
                               float* __restrict tri) {
  for (int p = 0; p < points; ++p) {
    const float* __restrict row = d + static_cast<size_t>(p) * static_cast<size_t>(n);
    float* __restrict col = tri;
    for (int l = 0; l < n; ++l) {
      const float s = w[p] * row[l];
      for (int j = 0; j <= l; ++j) col[j] = std::fma(s, row[j], col[j]);
      col += l + 1;
    }
  }
}
VX_WIDE void reference_fma_wide(const float* d, const float* w, int points, int n, float* tri) {
  reference_fma_body<1>(d, w, points, n, tri);
}
void reference_fma_plain(const float* d, const float* w, int points, int n, float* tri) {
  reference_fma_body<0>(d, w, points, n, tri);
}

void BM_Normal_Matrix_Accumulation(benchmark::State& state) {
  if (!load_job(Refine_Job, state)) return;
  const int n = refined();
  const Point_Rows rows = captured_rows(n);
  auto ours = [&] { accumulate(rows); };
  for (auto _ : state) {
    ours();
    benchmark::DoNotOptimize(D::RJAC(1, 1));
  }
  const double t_ours = fastest(ours);
  clear_normal_equations(n);

  const int np = rows.size();
  long nonzero = 0;
  for (const float v : rows.d) nonzero += v != 0.0f ? 1 : 0;
  std::vector<float> tri(static_cast<size_t>(n) * static_cast<size_t>(n + 1) / 2, 0.0f);
  const bool wide = vx_bench::have_wide_fma();
  auto reference = [&] {
    (wide ? reference_fma_wide : reference_fma_plain)(rows.d.data(), rows.w.data(), np, n, tri.data());
    benchmark::DoNotOptimize(tri.data());
  };
  const double t_ref = fastest(reference);
  const double fmas = static_cast<double>(np) * n * (n + 1) / 2.0;
  // The accumulation against the peak alternately, batch for batch.
  vx_bench::time_against_peak(state, ours, fmas, 0.02);
  clear_normal_equations(n);
  state.counters["points"] = np;
  state.counters["refined"] = n;
  state.counters["nonzero_share"] = static_cast<double>(nonzero) / (static_cast<double>(np) * n);
  state.counters["stage_ms"] = t_ours * 1e3;
  state.counters["reference_ms"] = t_ref * 1e3;
  state.counters["reference_gflops"] = 2.0 * fmas / t_ref * 1e-9;
  state.counters["ratio_to_reference"] = t_ours / t_ref;
  state.counters["avx2_fma"] = wide ? 1 : 0;
}
BENCHMARK(BM_Normal_Matrix_Accumulation)->Unit(benchmark::kMillisecond);

// ---- (f) the solution of the normal equations of one pass ----

void BM_Solve_Cycle(benchmark::State& state) {
  if (!load_job(Refine_Job, state)) return;
  const int n = refined();
  clear_normal_equations(n);
  point_pass();
  const float chi2 = cycle_chi2(n);
  const vx::rt::Mat<float> a = D::RJAC;
  const vx::rt::Vec<float> b = D::VX;
  double best = 1e30;
  for (auto _ : state) {
    D::RJAC = a;
    D::VX = b;
    const auto t0 = Clock::now();
    const bool ok = NE::Solve_Cycle(n, chi2);
    const double t = seconds_since(t0);
    state.SetIterationTime(t);
    best = std::min(best, t);
    if (!ok) {
      state.SkipWithError("singular normal matrix");
      break;
    }
  }
  D::RJAC = a;
  D::VX = b;
  state.counters["refined"] = n;
  state.counters["stage_ms"] = best * 1e3;
}
BENCHMARK(BM_Solve_Cycle)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- (g) a whole cycle: reflection order, background, point loop, statistics and solution ----

// One cycle of the loaded job with n refined parameters; false when the normal equations have no solution.
bool whole_cycle(int n) {
  clear_normal_equations(n);
  VO::Order_Reflections_Per_Point(1, points());
  PS::Start_Point_Counts(1);
  Vardex_Cycle_Background::Evaluate_Background(1);
  int hg = 0, hl = 0;
  RC::Point_Loop(1, true, hg, hl);
  return NE::Solve_Cycle(n, cycle_chi2(n));
}

// The timed loop over cycles; a cycle that stops or fails skips the benchmark with the reason.
template <class Cycle>
bool timed_cycles(benchmark::State& state, Cycle& cycle) {
  bool ok = true;
  try {
    for (auto _ : state)
      if (!(ok = cycle())) break;
  } catch (const vx::rt::Stop_Request&) {
    ok = false;
  }
  if (!ok) state.SkipWithError("the cycle stopped (see screen.txt of the scratch folder)");
  return ok;
}

void BM_Whole_Cycle(benchmark::State& state) {
  if (!load_job(Refine_Job, state)) return;
  const int n = refined();
  auto cycle = [n] { return whole_cycle(n); };
  if (!timed_cycles(state, cycle)) return;
  const double per = fastest(cycle, 5);
  state.counters["stage_ms"] = per * 1e3;
  state.counters["target_ms"] = 20.0;
}
BENCHMARK(BM_Whole_Cycle)->Unit(benchmark::kMillisecond);

// ---- (g'') the same cycle with 500 soft restraints added to the normal equations, against the plain cycle ----

// The cycle of the restrained job as the refinement cycles make it: the point pass, then the restraints, then the
// solution. restrained_ms against plain_ms shows what the restraints cost.
void BM_Whole_Cycle_Restraints(benchmark::State& state) {
  if (!load_job(Restrained_Job, state)) return;
  const int n = refined();
  auto cycle = [n] {
    clear_normal_equations(n);
    VO::Order_Reflections_Per_Point(1, points());
    PS::Start_Point_Counts(1);
    Vardex_Cycle_Background::Evaluate_Background(1);
    int hg = 0, hl = 0;
    RC::Point_Loop(1, true, hg, hl);
    const float chi2 = cycle_chi2(n);
    SR::Add_Soft_Restraints(chi2, n);
    return NE::Solve_Cycle(n, chi2);
  };
  if (!timed_cycles(state, cycle)) return;
  const double restrained = fastest(cycle, 5);
  const double restraints = fastest([n] { SR::Add_Soft_Restraints(1.0f, n); });
  state.counters["restraints"] = RD::Phase(1).Dis + RD::Phase(1).Ang;
  if (!load_job(Refine_Job, state)) return;
  const double plain = fastest([n] { return whole_cycle(n); }, 5);
  state.counters["restrained_ms"] = restrained * 1e3;
  state.counters["plain_ms"] = plain * 1e3;
  state.counters["restraints_ms"] = restraints * 1e3;
  state.counters["ratio"] = restrained / plain;
}
BENCHMARK(BM_Whole_Cycle_Restraints)->Unit(benchmark::kMillisecond);

// ---- the same cycle followed by the scene files that Ls2 5 writes after every cycle, against the plain cycle ----

// ratio is the cycle with its scene files over the plain cycle; the target is at most 1.05.
void BM_Whole_Cycle_Scene_Files(benchmark::State& state) {
  if (!load_job(Refine_Job, state)) return;
  const int n = refined();
  auto cycle = [n] { return whole_cycle(n) && Vardex_Model_Files::Write_Svz_Files(false); };
  if (!timed_cycles(state, cycle)) return;
  const double with_files = fastest(cycle, 5);
  const double plain = fastest([n] { return whole_cycle(n); }, 5);
  const double files = fastest([] { return Vardex_Model_Files::Write_Svz_Files(false); }, 5);
  // The lines alone, without the file system.
  const double lines = fastest([] { return !Vardex_Model_Files::Svz_Lines(Vardex_Model_Files::Svz_Phase_Of(1), 0).empty(); }, 5);
  state.counters["lines_ms"] = lines * 1e3;
  state.counters["scene_ms"] = with_files * 1e3;
  state.counters["plain_ms"] = plain * 1e3;
  state.counters["files_ms"] = files * 1e3;
  state.counters["ratio"] = with_files / plain;
  // The two cycles above differ by more than the files between runs on a loaded machine: the files' own time
  // over the plain cycle is the steadier figure of the same target (at most 5 %).
  state.counters["files_pct"] = 100.0 * files / plain;
  state.counters["target_ratio"] = 1.05;
}
BENCHMARK(BM_Whole_Cycle_Scene_Files)->Unit(benchmark::kMillisecond);

// ---- (g') the instrument variant: a resolution file and a 24-term Chebychev background ----

// The whole cycle of the variant job (bench/data/pbso4_bench_irf.pcr), with the times of its background and of
// its point loop (the profile stage) apart: the background stays below a tenth of the profile stage.
void BM_Whole_Cycle_Instrument(benchmark::State& state) {
  if (!load_job(Instrument_Job, state)) return;
  const int n = refined();
  auto background = [] { Vardex_Cycle_Background::Evaluate_Background(1); };
  auto profile = [] {
    int hg = 0, hl = 0;
    RC::Point_Loop(1, true, hg, hl);
  };
  auto cycle = [n] { return whole_cycle(n); };
  if (!timed_cycles(state, cycle)) return;
  const double whole = fastest(cycle, 5), back = fastest(background), prof = fastest(profile, 5);
  state.counters["refined"] = n;
  state.counters["stage_ms"] = whole * 1e3;
  state.counters["background_ms"] = back * 1e3;
  state.counters["profile_ms"] = prof * 1e3;
  state.counters["background_share"] = back / prof;
}
BENCHMARK(BM_Whole_Cycle_Instrument)->Unit(benchmark::kMillisecond);

// ---- (i) the time-of-flight job: profile 9 on a bank, Gaussian (lorentz:0) and with the Lorentzian part
// (lorentz:1, Gam-1 3) ----

const char* tof_job(const benchmark::State& state) {
  return state.range(0) != 0 ? "pbso4_tof_bench_lor" : "pbso4_tof_bench";
}

// Every reflection routine of a loaded job's pattern, in the refinement job and as a calculation (Job calc_job,
// then run_job again).
void time_reflections(benchmark::State& state, int calc_job, int run_job) {
  for (auto _ : state) all_reflections();
  const double with = fastest(all_reflections);
  RD::Pattern(1).Job = calc_job;
  const double calc = fastest(all_reflections);
  RD::Pattern(1).Job = run_job;
  all_reflections();
  state.counters["entries"] = entries();
  state.counters["stage_ms"] = with * 1e3;
  state.counters["calc_only_ms"] = calc * 1e3;
}

// The point pass of a loaded job's refinement (derivatives and normal matrix), against the same pass as a
// calculation (Job calc_job, then run_job again).
void time_points_with_derivatives(benchmark::State& state, int calc_job, int run_job) {
  all_reflections();
  const int n = refined();
  auto pass = [n] {
    clear_normal_equations(n);
    point_pass();
  };
  for (auto _ : state) pass();
  const double with = fastest(pass);
  RD::Pattern(1).Job = calc_job;
  const double calc = fastest(point_pass);
  RD::Pattern(1).Job = run_job;
  pass();
  state.counters["same_as_point_loop"] = same_as_point_loop(n) ? 1 : 0;
  state.counters["refined"] = n;
  state.counters["stage_ms"] = with * 1e3;
  state.counters["calc_only_ms"] = calc * 1e3;
  state.counters["derivs_and_matrix_ms"] = (with - calc) * 1e3;
}

// The point pass of a loaded job as a calculation (Job calc_job, then run_job again): its time per evaluated
// profile value against the constant-wavelength calculation job's, and whether it is the cycle's own loop bit for bit.
// Both passes are timed by the thread's CPU time, one after the other, so that the load of a shared machine weighs
// on neither.
void time_profile_values(benchmark::State& state, int calc_job, int run_job) {
  RD::Pattern(1).Job = calc_job;
  all_reflections();
  for (auto _ : state) point_pass();
  const double pass = fastest(point_pass, 7, vx_bench::Clock::Thread_Cpu);
  const double values = static_cast<double>(peak_values());
  point_pass();
  const bool same = same_as_point_loop(0);
  RD::Pattern(1).Job = run_job;
  all_reflections();
  state.counters["points"] = points();
  state.counters["entries"] = entries();
  state.counters["peak_values"] = values;
  state.counters["stage_ms"] = pass * 1e3;
  state.counters["ns_per_peak_value"] = pass * 1e9 / values;
  state.counters["same_as_point_loop"] = same ? 1 : 0;
  if (!load_job(Calc_Job, state)) return;
  all_reflections();
  const double cw_per = fastest(point_pass, 7, vx_bench::Clock::Thread_Cpu) * 1e9 / static_cast<double>(peak_values());
  state.counters["cw_ns_per_peak_value"] = cw_per;
  state.counters["ratio_to_cw"] = pass * 1e9 / values / cw_per;
}

// Every Reflections_Tof of the pattern, with the derivative rows (Job -1) and without them (Job -3).
void BM_Tof_Reflections(benchmark::State& state) {
  if (load_job(tof_job(state), state)) time_reflections(state, -3, -1);
}
BENCHMARK(BM_Tof_Reflections)->ArgName("lorentz")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The point pass as a calculation (Job -3): its time per evaluated profile value against the constant-wavelength
// calculation job's (pbso4_bench_calc with its asymmetry), and whether it is the cycle's own loop bit for bit.
void BM_Tof_Profile_Values(benchmark::State& state) {
  if (load_job(tof_job(state), state)) time_profile_values(state, -3, -1);
}
BENCHMARK(BM_Tof_Profile_Values)->ArgName("lorentz")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The point pass of the refinement (derivatives and normal matrix), against the same pass as a calculation.
void BM_Tof_Points_With_Derivatives(benchmark::State& state) {
  if (load_job(tof_job(state), state)) time_points_with_derivatives(state, -3, -1);
}
BENCHMARK(BM_Tof_Points_With_Derivatives)->ArgName("lorentz")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole cycle: reflection order, background, point loop (reflections included), statistics and solution.
void BM_Tof_Whole_Cycle(benchmark::State& state) {
  if (!load_job(tof_job(state), state)) return;
  const int n = refined();
  auto cycle = [n] { return whole_cycle(n); };
  if (!timed_cycles(state, cycle)) return;
  const double whole = fastest(cycle, 5);
  const double order = fastest([] { VO::Order_Reflections_Per_Point(1, points()); });
  state.counters["refined"] = n;
  state.counters["stage_ms"] = whole * 1e3;
  state.counters["reflection_order_ms"] = order * 1e3;
  // The cycles moved the job's values: the next benchmark that needs it reads it afresh.
  loaded_job.clear();
}
BENCHMARK(BM_Tof_Whole_Cycle)->ArgName("lorentz")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- (i') the energy-dispersive job: profile 7 in keV ----

const char* const Edx_Job = "pbso4_edx_bench";

// Every Reflections_Edx of the pattern, with the derivative rows (Job 0) and without them (Job 2).
void BM_Edx_Reflections(benchmark::State& state) {
  if (load_job(Edx_Job, state)) time_reflections(state, 2, 0);
}
BENCHMARK(BM_Edx_Reflections)->Unit(benchmark::kMillisecond);

// The point pass as a calculation (Job 2): its time per evaluated profile value against the constant-wavelength
// calculation job's, and whether it is the cycle's own loop bit for bit.
void BM_Edx_Profile_Values(benchmark::State& state) {
  if (load_job(Edx_Job, state)) time_profile_values(state, 2, 0);
}
BENCHMARK(BM_Edx_Profile_Values)->Unit(benchmark::kMillisecond);

// The point pass of the refinement (derivatives and normal matrix), against the same pass as a calculation.
void BM_Edx_Points_With_Derivatives(benchmark::State& state) {
  if (load_job(Edx_Job, state)) time_points_with_derivatives(state, 2, 0);
}
BENCHMARK(BM_Edx_Points_With_Derivatives)->Unit(benchmark::kMillisecond);

// The whole cycle: reflection order, background, point loop (reflections included), statistics and solution.
void BM_Edx_Whole_Cycle(benchmark::State& state) {
  if (!load_job(Edx_Job, state)) return;
  const int n = refined();
  auto cycle = [n] { return whole_cycle(n); };
  if (!timed_cycles(state, cycle)) return;
  const double whole = fastest(cycle, 5);
  state.counters["refined"] = n;
  state.counters["stage_ms"] = whole * 1e3;
  loaded_job.clear();
}
BENCHMARK(BM_Edx_Whole_Cycle)->Unit(benchmark::kMillisecond);

// ---- (h) a whole refinement: the NaCl job from its start values to convergence ----

// Reads and sets up the NaCl job afresh (its refined values are those of the file again).
bool load_refinement_job(benchmark::State& state) {
  return read_and_set_up("nacl_n", "nacl_n", state);
}

// The cycle of the last convergence the screen file reports, 0 when none (the cycles leave their counter at
// the last allowed cycle after the final pass, so the screen is what tells how many ran).
int last_convergence_cycle() {
  vx::rt::flush(Screen_File_Unit);
  std::FILE* f = std::fopen("screen.txt", "r");
  if (f == nullptr) return 0;
  const std::string tag = "Convergence reached at this CYCLE !!!!: CYCLE No.";
  int cycle = 0;
  char line[512];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    const std::string l(line);
    const size_t at = l.find(tag);
    if (at != std::string::npos) cycle = std::atoi(l.c_str() + at + tag.size());
  }
  std::fclose(f);
  return cycle;
}

void BM_Whole_Refinement(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const bool loaded = load_refinement_job(state);
    state.ResumeTiming();
    if (!loaded) return;
    int interrupted = 0;
    try {
      RC::Refine_Cycles(interrupted, RD::Run.N_Refined);
    } catch (const vx::rt::Stop_Request&) {
      state.SkipWithError("the refinement stopped (see screen.txt of the scratch folder)");
      return;
    }
    if (interrupted != 0) {
      state.SkipWithError("the refinement was interrupted");
      return;
    }
  }
  vx::rt::close(7);
  vx::rt::close(8);
  state.counters["cycles"] = last_convergence_cycle();
  state.counters["points"] = points();
  state.counters["refined"] = RD::Run.N_Refined;
}
BENCHMARK(BM_Whole_Refinement)->Unit(benchmark::kMillisecond);

}  // namespace
