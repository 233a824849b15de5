// The crystal data as the readers write them: a structure or experiment file read becomes the current crystal.
#pragma once

namespace Tabrix_Crystal_Data {

// Only named here: the module's header defines it, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct Crystal_Data;

struct Reader_Access {
  static Crystal_Data& crystal_data();
};

// The files of readers/ alias this namespace as CD: it reads as the module and writes the crystal.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Reader_Writes {
using namespace Tabrix_Crystal_Data;
}  // namespace Reader_Writes

}  // namespace Tabrix_Crystal_Data
