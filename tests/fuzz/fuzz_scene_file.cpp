// libFuzzer target: the structure viewer's scene reader, and the writer on what it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_files.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"
#include "scene/Scene_Reader.hpp"
#include "scene/Scene_Writer.hpp"

// The first byte picks the orientation (odd: the file's view items set it) and the continuous read (byte / 2 odd);
// the rest is the file. What was read is written back beside it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("scene_file");
  fuzz_files::quiet_console();
  fuzz_files::Input_Folder::write("scene.svz", fuzz_files::text_of(data + 1, size - 1));
  Strucvue_Orientation::Quaternion orientation{1.0f, 0.0f, 0.0f, 0.0f};
  const Scene_Reader::Read_Outcome outcome =
      Scene_Reader::read_scene_file("scene.svz", data[0] % 2 == 1 ? &orientation : nullptr, (data[0] / 2) % 2 == 1);
  if (!outcome.read && outcome.message.empty()) __builtin_trap();  // every refusal says why
  Scene_Writer::scene_file_error() = false;
  Scene_Writer::write_scene_file("copy.svz", orientation);
  if (Scene_Writer::scene_file_error() && Scene_Writer::scene_file_message().empty()) __builtin_trap();
  // The next input starts from an empty scene, as a new read does.
  Scene_Atoms::delete_all_scene_atoms();
  Scene_Bonds::delete_all_bond_groups();
  Scene_Polyhedra_Groups::delete_all_polyhedra_groups();
  Scene_Magnetic::delete_all_magnetic_atoms();
  Scene_Magnetic::free_magnetic_symmetry();
  fuzz_files::close_units();
  return 0;
}
