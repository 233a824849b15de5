// libFuzzer target: the Fourier-map viewer's binary map file, read group by group into a session of its own.
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/Densovue_Map_File.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("densovue_binary_map");
  fuzz_files::Input_Folder::write("job.bin", fuzz_files::text_of(data, size));
  Densovue_State::Session session;
  try {
    (void)Densovue_Map::read_binary_map_file(session, "job.bin");
  } catch (const std::bad_alloc&) {
  }
  fuzz_files::close_units();
  return 0;
}
