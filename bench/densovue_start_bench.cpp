// The viewer's start-up, offscreen: from the start of its process to the first message its loop handles, without
// a file and with a 64^3 map job that it runs fourier on first; and fourier alone on the same job, so that the
// viewer's own share of a run is the difference.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/system.hpp"
#include "Densovue_Main.hpp"
#include "Densovue_Plot_Window.hpp"
#include "Densovue_Window_Session.hpp"

namespace {
// The session the benchmarks share, as the window owns one for its whole run.
Densovue_Window::Session& session() {
  static Densovue_Window::Session s;
  return s;
}
}  // namespace

namespace {

namespace fs = std::filesystem;
namespace K = vx::kit;

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string self_path;

// A folder with HOME inside and the cubic fixture job on a 64^3 grid, named job.
fs::path scratch() {
  const fs::path root = fs::temp_directory_path() / ("vx_densovue_bench_" + std::to_string(::getpid()));
  fs::create_directories(root / "home");
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/programs/densovue/";
  std::ifstream in(data + "cubic.inp");
  std::ofstream out(root / "job.inp");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" Grid ", 0) == 0) line = " Grid   64  64  64";
    out << line << "\n";
  }
  fs::copy_file(data + "cubic.fou", root / "cubic.fou", fs::copy_options::overwrite_existing);
  return root;
}

// Runs a program in the folder and waits; the time from just before the start to what the child reports (its first
// message), or to its end when it reports nothing.
double run_timed(const fs::path& folder, const std::vector<std::string>& argv, bool reports) {
  int pipe_fd[2];
  if (::pipe(pipe_fd) != 0) return -1.0;
  const long long t0 = now_ns();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fd[0]);
    (void)!::chdir(folder.c_str());
    ::setenv("HOME", (folder / "home").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DISPLAY");
    ::setenv("VX_BENCH_T0", std::to_string(t0).c_str(), 1);
    ::setenv("VX_BENCH_FD", std::to_string(pipe_fd[1]).c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe_fd[1]);
  long long reported = 0;
  if (reports) {
    char buf[64] = {};
    const ssize_t n = ::read(pipe_fd[0], buf, sizeof buf - 1);
    if (n > 0) reported = std::atoll(buf);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const long long elapsed = reported > 0 ? reported : now_ns() - t0;
  ::close(pipe_fd[0]);
  if (reports && (reported <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) return -1.0;
  return static_cast<double>(elapsed) * 1e-9;
}

void BM_Viewer_Start(benchmark::State& state, bool with_job) {
  const fs::path root = scratch();
  std::vector<std::string> argv = {self_path, "--viewer"};
  if (with_job) argv.push_back("job");
  for (auto _ : state) {
    fs::remove(root / "job.bin");
    const double t = run_timed(root, argv, true);
    if (t < 0) state.SkipWithError("the viewer did not start or did not end well");
    if (with_job && !fs::exists(root / "job.bin")) state.SkipWithError("the viewer's run wrote no map");
    state.SetIterationTime(t);
  }
  fs::remove_all(root);
}

void BM_Fourier_Alone(benchmark::State& state) {
  const fs::path root = scratch();
  for (auto _ : state) {
    fs::remove(root / "job.bin");
    const double t = run_timed(root, {VX_FOURIER_PATH, "job.inp"}, false);
    if (!fs::exists(root / "job.bin")) state.SkipWithError("fourier wrote no map");
    state.SetIterationTime(t);
  }
  fs::remove_all(root);
}

BENCHMARK_CAPTURE(BM_Viewer_Start, no_file, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Viewer_Start, job_64, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Fourier_Alone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The viewer in this process, as its own program would run: the first message it handles reports the time since
// the process was started and ends the loop.
int viewer_child(int argc, char** argv) {
  const long long t0 = std::atoll(std::getenv("VX_BENCH_T0"));
  const int fd = std::atoi(std::getenv("VX_BENCH_FD"));
  // The fourier it runs is the built one.
  const std::string dir = fs::path(VX_FOURIER_PATH).parent_path().string();
  ::setenv("PATH", (dir + ":" + std::getenv("PATH")).c_str(), 1);
  std::vector<std::string> args = {"densovue"};
  for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
  vx::rt::set_command_arguments(args);
  bool first = true;
  session().hooks.main_message = [&](int, const K::Win_Message&) {
    if (!first) return;
    first = false;
    const std::string t = std::to_string(now_ns() - t0);
    (void)!::write(fd, t.c_str(), t.size());
    K::Win_Message quit;
    quit.value1 = Densovue_Main::Cmd_Quit;
    K::test::inject(K::CommandRequested, quit);
  };
  // A map shown at the start is drawn once in the plot window, which is then left at once: the start is timed up to
  // the main window's loop, the first picture included.
  session().hooks.plot_entry = [] { return true; };
  // A repaint waits in the queue, so that the loop's first message comes as soon as the start-up is done.
  K::test::inject(K::Expose, K::Win_Message{});
  return Densovue_Main::densovue_main(session());
}

}  // namespace

int main(int argc, char** argv) {
  self_path = fs::canonical("/proc/self/exe").string();
  if (argc >= 2 && std::string(argv[1]) == "--viewer") return viewer_child(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
