// The block values as the readers write them: what the collection, P4P, SADABS, SQUEEZE and archive files give
// the CIF blocks.
#pragma once

namespace Tabrix_CIF_Blocks {

// Only named here: the module's header defines it, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct CIF_Blocks_Variables;

struct CIF_Blocks_Access {
  static CIF_Blocks_Variables& values();
};

// The files of readers/ write the block values through this namespace: it reads as the module and writes them.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Reader_Writes {
using namespace Tabrix_CIF_Blocks;
}  // namespace Reader_Writes

}  // namespace Tabrix_CIF_Blocks
