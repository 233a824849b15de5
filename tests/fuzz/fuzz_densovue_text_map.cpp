// libFuzzer target: the Fourier-map viewer's text map, converted into a binary map and that map read back.
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/Densovue_Map_File.hpp"
#include "core/Densovue_Text_Maps.hpp"
#include "fuzz_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("densovue_text_map");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write("job.map", fuzz_files::text_of(data, size));
  Densovue_State::Session session;
  session.state.text_map_file = "job.map";
  session.state.binary_file = "job.bin";
  try {
    if (!Densovue_Text_Maps::read_ascii_map(session).failed) (void)Densovue_Map::read_binary_map_file(session, "job.bin");
  } catch (const std::bad_alloc&) {
  }
  fuzz_files::close_units();
  return 0;
}
