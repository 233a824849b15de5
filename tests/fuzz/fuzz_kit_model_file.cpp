// libFuzzer target: the kit's 3-D model file reader, and the writer's copy of what it read read back the same.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_files.hpp"
#include "kit/kit.hpp"

namespace K = vx::kit;

namespace {
std::string contents(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

// The whole input is the file. What loads is saved, loaded again and saved again: the two saves are the same bytes,
// and every refusal has its message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > fuzz_files::Max_Input) return 0;
  fuzz_files::Input_Folder folder("kit_model_file");
  fuzz_files::Input_Folder::write("input.w3d", fuzz_files::text_of(data, size));
  K::W3dNew(0, 0, 0);
  K::init_err_kit();
  K::W3dLoad("input.w3d");
  if (K::Err_Kit) {
    if (K::Err_Kit_Mess.trimmed().empty()) __builtin_trap();
    return 0;
  }
  int vertices = 0, facets = 0, max_vertices = 0, max_facets = 0;
  K::W3dCounts(vertices, facets, max_vertices, max_facets);
  if (vertices > max_vertices || facets > max_facets) __builtin_trap();
  K::W3dSave("first.w3d");
  if (K::Err_Kit) __builtin_trap();
  K::W3dLoad("first.w3d");
  if (K::Err_Kit) __builtin_trap();
  K::W3dSave("second.w3d");
  if (K::Err_Kit || contents("first.w3d") != contents("second.w3d")) __builtin_trap();
  return 0;
}
