// The crystal data as the keywords write them: the crystal-data keywords and the requests that change the crystal.
#pragma once

namespace Tabrix_Crystal_Data {

// Only named here: the module's header defines it, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct Crystal_Data;

struct Keyword_Access {
  static Crystal_Data& crystal_data();
};

// The files of keywords/ alias this namespace as CD: it reads as the module and writes the crystal.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Keyword_Writes {
using namespace Tabrix_Crystal_Data;
}  // namespace Keyword_Writes

}  // namespace Tabrix_Crystal_Data
