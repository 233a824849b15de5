// libFuzzer target: the plotting program's instrument resolution (.irf) file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/vanex_irf_file.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("plotvane_irf_file");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write("inst.irf", fuzz_files::text_of(data, size));
  int err = 0;
  std::string message;
  vanex_irf_file::Read_IRF_File("inst.irf", err, message);
  if (err != 0 && message.empty()) __builtin_trap();  // every failure says why
  fuzz_files::close_units();
  return 0;
}
