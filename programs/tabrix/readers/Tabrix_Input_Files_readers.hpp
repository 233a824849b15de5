// The structure files' record and the SHELX items as the readers write them: the files that read a structure, a
// cell or an archive CIF.
#pragma once

namespace Tabrix_Input_Files {

// Only named here: the module's header defines it, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct Input_Files_Variables;

struct Input_Files_Access {
  static Input_Files_Variables& values();
};

// The files of readers/ write the record and the SHELX items through this namespace: it reads as the module and
// writes both.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Reader_Writes {
using namespace Tabrix_Input_Files;
}  // namespace Reader_Writes

}  // namespace Tabrix_Input_Files
