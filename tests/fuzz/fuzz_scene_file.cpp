// libFuzzer target: the structure viewer's scene reader, and the writer on what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Reader.hpp"
#include "scene/Scene_Writer.hpp"

// The first byte picks the orientation (odd: the file's view items set it) and the continuous read (byte / 2 odd);
// the rest is the file. What was read is written back beside it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("scene_file");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write("scene.svz", fuzz_files::text_of(data + 1, size - 1));
  // Each input reads into a scene of its own, which frees its lists when it goes, as a new read starts empty.
  Scene_Model::Scene scene;
  Strucvue_Orientation::Quaternion orientation{1.0f, 0.0f, 0.0f, 0.0f};
  const Scene_Reader::Read_Outcome outcome = Scene_Reader::read_scene_file(
      scene, "scene.svz", data[0] % 2 == 1 ? &orientation : nullptr, (data[0] / 2) % 2 == 1);
  if (!outcome.read && outcome.message.empty()) __builtin_trap();  // every refusal says why
  Scene_Writer::write_scene_file(scene, "copy.svz", orientation);
  if (scene.write_error && scene.write_message.empty()) __builtin_trap();
  fuzz_files::close_units();
  return 0;
}
