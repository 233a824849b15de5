// libFuzzer target: the plotting program's peak-fitting job file (.pik) of either kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/vanex_fit_setup.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("plotvane_peak_file");
  fuzz_files::Input_Folder::write("job.pik", fuzz_files::text_of(data, size));
  vanex_fit_setup::Reset_Fit_Job();
  bool error = false;
  std::string message;
  vanex_fit_setup::Read_Pik_File("job.pik", error, message);
  if (error && message.empty()) __builtin_trap();  // every failure says why
  return 0;
}
