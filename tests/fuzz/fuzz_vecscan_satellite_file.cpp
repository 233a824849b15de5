// libFuzzer target: the propagation-vector program's satellite-file reader, and the echo of what it read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "Vecscan.hpp"
#include "fuzz_files.hpp"
#include "rt/units.hpp"

// The whole input is the satellite file. The reader writes its refusals on the screen, which goes to a file here:
// a refusal that wrote nothing has not said why. A file that reads is echoed as the run echoes it (the search, whose
// time the file's divisions set, is not run).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("vecscan_satellite_file");
  fuzz_files::quiet_console();
  vx::rt::open(6, "screen.txt", {.status = "replace", .action = "write"});
  fuzz_files::Input_Folder::write("job.sat", fuzz_files::text_of(data, size));
  Vecscan::Satellite_Input sat;
  bool error = false;
  Vecscan::read_satellite_file("job.sat", sat, error);
  if (!error) {
    if (sat.nobs < 1 || sat.nobs > Vecscan::Max_Obs) __builtin_trap();
    vx::rt::open(Vecscan::Result_Unit, "/dev/null", {.status = "old", .action = "write"});
    Vecscan::write_satellite_echo(sat);
  }
  fuzz_files::close_units();
  std::error_code ec;
  if (error && std::filesystem::file_size("screen.txt", ec) == 0) __builtin_trap();  // every refusal says why
  return 0;
}
