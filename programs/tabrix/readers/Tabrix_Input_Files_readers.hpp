// The structure files' record and the SHELX items as the readers write them: the files that read a structure, a
// cell or an archive CIF.
#pragma once

#include "readers/Tabrix_Input_Files.hpp"

namespace Tabrix_Input_Files {

struct Input_Files_Access {
  static constexpr Input_Files_Variables& values() { return Input_Files_Store::Values; }
};

// The files of readers/ write the record and the SHELX items through this namespace: it reads as the module and
// writes both.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Reader_Writes {
using namespace Tabrix_Input_Files;
}  // namespace Reader_Writes

}  // namespace Tabrix_Input_Files
