// The archive texts of the CIF output as the readers write them: the cell, volume, Z and crystal texts of an
// archive or import CIF, and the archive run they start.
#pragma once

namespace Tabrix_CIF_Output {

// Only named here: the module's header defines it, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct CIF_Archive_Texts;

struct Archive_Texts_Access {
  static CIF_Archive_Texts& values();
};

// The files of readers/ write the texts through this namespace: it reads as the module and writes the texts.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Reader_Writes {
using namespace Tabrix_CIF_Output;
}  // namespace Reader_Writes

}  // namespace Tabrix_CIF_Output
