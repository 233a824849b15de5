// libFuzzer target: the reciprocal-space viewer's settings file.
#include <cstddef>
#include <cstdint>

#include "core/recivue_settings.hpp"
#include "fuzz_files.hpp"

// The input is the whole settings file; a folder it names is entered, and the working folder is given back after.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("recivue_settings");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write("rcvu.set", fuzz_files::text_of(data, size));
  RCVU_INIT::Read_Settings_File("rcvu.set");
  fuzz_files::close_units();
  return 0;
}
