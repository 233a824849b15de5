// The run-time stores as the files that fill them write them: the reflection readers, sorts and searches, the
// reflections' geometry and the data tables' plots.
#pragma once

namespace Tabrix_Data_Stores {

// Only named here: the module's header defines it, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct Data_Stores_Variables;

struct Data_Stores_Access {
  static Data_Stores_Variables& values();
};

// Those files write the stores through this namespace: it reads as the module and writes its variables.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Fill_Writes {
using namespace Tabrix_Data_Stores;
}  // namespace Fill_Writes

}  // namespace Tabrix_Data_Stores
