// Speed of the plotting program's profile-file reader and of its free-format export.
// - Read_Prf_File of a Prf = +3 file of 200,000 points and 20,000 reflections, against numpy.genfromtxt with the
//   same fixed field widths on the same file (plotvane_prf_peer.py under /usr/bin/python3, timed by its own clock).
//   ratio = ours / numpy's; target <= 0.5.
// - Export_Dat_File of 200,000 points (natural spline resampling and the file), against
//   scipy.interpolate.CubicSpline(bc_type="natural") and numpy.savetxt of the same pattern. ratio target <= 1.0.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "paired_timing.hpp"
#include "peer_script.hpp"
#include "rt/io.hpp"
#include "vanex_io_files.hpp"
#include "core/vanex_prf_reader.hpp"
#include "core/vanex_profile_store.hpp"

namespace {

namespace P = vanex_profile_store;
constexpr int Points = 200000;
// The two phases share these equally, 10,000 each. At a step of 0.006 the last one lies at 5 +
// 0.006 * 19999 = 124.994, still inside the points, which end at 124.9994.
constexpr int Reflections = 20000;

// The process id keeps runs started side by side in different directories. Both benchmarks here
// get the same path, and create_directories accepts one that already exists.
std::string scratch() {
  const auto dir = std::filesystem::temp_directory_path() / ("vanex_prf_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

// A Prf = +3 file of two phases; returns the number of lines before the first point.
int write_prf(const std::string& path) {
  std::ofstream out(path);
  out << "  Title: bench  TEMP: 300\n";
  out << vx::rt::sformat("(i3,i7,5f12.5,i5)", 2, Points, 1.5406f, 1.5406f, 0.01f, 0.0f, 0.0f, 0) << "\n";
  out << " " << Reflections / 2 << " " << Reflections / 2 << " 0 0 1\n";
  out << vx::rt::sformat("(2f14.5)", 50.0f, 51.0f) << "\n";
  out << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i < Points; ++i) {
    const float x = 5.0f + 0.0006f * static_cast<float>(i);
    const float y = 1000.0f + static_cast<float>(i % 997);
    // Four decimals are the fewest that keep the 0.0006 step, so neighbouring points never print
    // the same x. A row is 12 + 4 * (1 + 8) = 48 characters wide.
    out << vx::rt::sformat("(f12.4,4(a1,f8.2))", x, "\t", y, "\t", y - 3.0f, "\t", 3.0f, "\t", 80.0f) << "\n";
  }
  for (int r = 0; r < Reflections; ++r) {
    std::string l = vx::rt::sformat("(f12.4)", 5.0f + 0.006f * static_cast<float>(r));
    // Blanks up to 49 characters leave the intensity columns empty and start the reflection's own
    // fields at column 50, past the 48 that a point row fills.
    l.resize(49, ' ');
    out << l << vx::rt::sformat("(i8,2a1,3i3,2a1,2i3)", r < Reflections / 2 ? 0 : -124, "\t", "(", r % 9, 1, 2, ")",
                                "\t", 0, 1)
        << "\n";
  }
  // Must stay equal to the header lines written above, because the caller passes it on to the
  // peer, which reads the same file.
  return 5;
}

// Returns the milliseconds the peer printed, or 0.0 when there is no usable figure; both callers
// take 0.0 as the sign to leave out the ratio.
double peer(const std::vector<std::string>& args, benchmark::State& state) {
  std::string text;
  int status = 0;
  const vx_bench::Peer_Run ran = vx_bench::run_peer_script(VX_PLOTVANE_PRF_PEER_SCRIPT, args, text, status);
  std::istringstream in(text);
  std::string word;
  double ms = 0.0;
  // The status is examined only if the peer ran, and the text is parsed only after a zero exit.
  // From "read 412.5" the word is dropped and 412.5 kept.
  if (ran != vx_bench::Peer_Run::Ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(in >> word >> ms)) {
    state.SetLabel("numpy peer not run: " + text.substr(0, text.find('\n')));
    return 0.0;
  }
  return ms;
}

void BM_Read_Prf_File(benchmark::State& state) {
  const std::string file = scratch() + "/bench.prf";
  const int skip = write_prf(file);
  P::Diffraction_Pattern pat;
  P::Profile_Info info;
  // Starts true, so a read that never sets it counts as failed.
  bool failed = true;
  auto read = [&] {
    vx::rt::Text<200> msg;
    vanex_prf_reader::Read_Prf_File(file, pat, info, failed, msg);
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(read, 1));
  if (failed || pat.npts != Points || info.n_refl != Reflections) return state.SkipWithError("the file was not read");
  state.counters["ours_ms"] = best * 1e3;
  const double ms = peer({"read", file, std::to_string(Points), std::to_string(Reflections), std::to_string(skip)},
                         state);
  if (ms <= 0.0) return;
  state.counters["peer_ms"] = ms;
  state.counters["ratio"] = best * 1e3 / ms;
  state.counters["target"] = 0.5;
}

void BM_Export_Dat_File(benchmark::State& state) {
  // Has to come before WInitialise, since Qt chooses its platform when the application object is
  // created. The last argument, 1, replaces a value already in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  vx::kit::WInitialise();
  vx::kit::test::reset();
  const std::string dir = scratch();
  Vanex_Test_Access::store().nperfiles = 1;
  P::Diffraction_Pattern& p = Vanex_Test_Access::pattern(1);
  P::Clear_Pattern(p);
  p.npts = Points;
  p.x.allocate(Points);
  p.y.allocate(Points);
  p.x_allocated = p.y_allocated = true;
  for (int i = 1; i <= Points; ++i) {
    const double j = i - 1;
    // The added 0, 0.0001, 0.0002 make the spacing uneven yet still increasing: steps of 0.0007,
    // 0.0007, then 0.0004. The sum is formed in double and narrowed once, so rounding does not
    // build up over the points.
    p.x(i) = static_cast<float>(5.0 + j * 0.0006 + 0.0001 * ((i - 1) % 3));
    p.y(i) = static_cast<float>(1000.0 + 400.0 * std::sin(j / 300.0));
  }
  p.xmin = p.x(1);
  p.xmax = p.x(Points);
  int n = 0;
  auto run = [&] {
    // The number goes up before use, giving bench1.dat, bench2.dat and so on, so no export
    // overwrites the file of the one before.
    const std::string file = dir + "/bench" + std::to_string(++n) + ".dat";
    vx::kit::test::answer({vx::kit::test::Answer_Kind::File, 1, {file}, 1, 0});
    vanex_io_files::Export_Dat_File();
  };
  double best = 1e30;
  for (auto _ : state) best = std::min(best, vx_bench::batch_time(run, 1));
  state.counters["ours_ms"] = best * 1e3;
  // The peer receives only the point count and has to build the same pattern itself, so a change
  // to the formulas above needs the same change there. It writes into dir, which is therefore
  // removed only afterwards.
  const double ms = peer({"export", std::to_string(Points), dir + "/peer.dat"}, state);
  if (ms <= 0.0) return;
  state.counters["peer_ms"] = ms;
  state.counters["ratio"] = best * 1e3 / ms;
  state.counters["target"] = 1.0;
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_Read_Prf_File)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Export_Dat_File)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
