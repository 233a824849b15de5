// The engine benchmarks' shared ground: a scratch folder for their jobs, and a job read and set up as the driver does.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "engine/run_data_test_access.hpp"
#include "paired_timing.hpp"
#include "front_end/Vardex_Front_End.hpp"
#include "reader/Vardex_Control_Reader.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/system.hpp"
#include "rt/units.hpp"
#include "setup/Vardex_Setup.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace vx_bench {

inline constexpr int Screen_File_Unit = 77;

// The benchmark's scratch folder, made and entered on the first call and removed at exit; the engine's screen
// lines go to screen.txt in it. `name` tells the benchmarks apart (the process number keeps runs apart).
inline const std::filesystem::path& scratch_folder(const std::string& name) {
  static const std::filesystem::path dir = [&name] {
    namespace fs = std::filesystem;
    const fs::path d = fs::temp_directory_path() / ("vx_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    vx::rt::set_current_folder(d.string());
    vx::rt::OpenOptions w;
    w.status = "replace";
    w.action = "write";
    vx::rt::open(Screen_File_Unit, "screen.txt", w);
    Vardex_Front_End::Set_Screen_Unit(Screen_File_Unit);
    return d;
  }();
  static const bool cleaned_at_exit = [] {
    std::atexit([] {
      vx::rt::close(Screen_File_Unit);
      vx::rt::close(7);
      vx::rt::close(8);
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return true;
  }();
  (void)cleaned_at_exit;
  return dir;
}

// Copies files of bench/data into a folder, replacing what is there.
inline void copy_bench_files(std::initializer_list<std::string> files, const std::filesystem::path& into) {
  for (const std::string& f : files) {
    std::filesystem::remove(into / f);
    std::filesystem::copy_file(std::filesystem::path(VX_BENCH_DATA_DIR) / f, into / f);
  }
}

// Reads code.pcr of the current folder (its data file data.dat), opens its listing and summary and sets the job
// up, as the driver does for a job without the sequential mode. Returns the reason when the engine refused the
// control file or stopped the run, and an empty text when the job is set up.
inline std::string read_and_set_up(const std::string& code, const std::string& data) {
  namespace FE = Vardex_Front_End;
  vx::rt::close(7);
  vx::rt::close(8);
  FE::Set_Job_Code(code);
  for (int n = 1; n <= FE::NPATT_FILES; ++n) FE::Set_Data_File(n, "", "");
  FE::Set_Data_File(1, data, ".dat");
  Vardex_Run_Data::Test_Writes::Run.Sequential_Flag = 0;
  vx::rt::OpenOptions r;
  r.status = "old";
  r.action = "read";
  vx::rt::OpenOptions w;
  w.status = "replace";
  w.action = "write";
  try {
    vx::rt::open(Vardex_Control_Reader::PCR_Unit, code + ".pcr", r);
    Vardex_Control_Reader::Read_Control_File();
    vx::rt::close(Vardex_Control_Reader::PCR_Unit);
    if (ORVL_Text_Tools::Input_Error_Code != 0)
      return "the control file " + code + ".pcr was refused (see screen.txt of the scratch folder)";
    vx::rt::open(7, code + ".out", w);
    vx::rt::open(8, code + ".sum", w);
    Vardex_Setup::Treat_Control_Content();
  } catch (const vx::rt::Stop_Request&) {
    return "the engine stopped the run while setting " + code + " up (see screen.txt of the scratch folder)";
  }
  return "";
}

// Fastest time per call of body over several batches of about 20 ms (at least one call each), by the wall clock or
// by the thread's CPU time.
template <typename Body>
double fastest(Body&& body, int rounds = 7, Clock clock = Clock::Wall) {
  const auto seconds_since = [clock](double t) { return clock_seconds(clock) - t; };
  double t0 = clock_seconds(clock);
  body();
  const double once = seconds_since(t0);
  const long calls = once > 0.02 ? 1 : static_cast<long>(0.02 / std::max(once, 1e-9)) + 1;
  double best = 1e30;
  for (int r = 0; r < rounds; ++r) {
    t0 = clock_seconds(clock);
    for (long c = 0; c < calls; ++c) body();
    best = std::min(best, seconds_since(t0) / static_cast<double>(calls));
  }
  return best;
}

}  // namespace vx_bench
