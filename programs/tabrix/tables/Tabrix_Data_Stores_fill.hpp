// The run-time stores as the files that fill them write them: the reflection readers, sorts and searches, the
// reflections' geometry and the data tables' plots.
#pragma once

#include "tables/Tabrix_Data_Stores.hpp"

namespace Tabrix_Data_Stores {

struct Data_Stores_Access {
  static constexpr Data_Stores_Variables& values() { return Data_Stores_Store::Values; }
};

// Those files write the stores through this namespace: it reads as the module and writes its variables.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Fill_Writes {
using namespace Tabrix_Data_Stores;
}  // namespace Fill_Writes

}  // namespace Tabrix_Data_Stores
