// The archive items as the files that read an archive CIF write them: the readers, the report and the completion.
#pragma once

namespace Tabrix_CIF_Archive_Fields {

// Only named here: the module's header defines it, and the module's source, which defines this key, includes this
// header, so this one must not include the module's.
struct CIF_Archive_Fields;

struct Archive_Reader_Access {
  static CIF_Archive_Fields& CIF_archive_fields();
};

// The files that read an archive CIF alias this namespace as AF: it reads as the module and writes the items.
// Each writer binds the names it writes in its own source, in this namespace (static auto& name = key's accessor):
// no header holds a writable reference.
namespace Archive_Writes {
using namespace Tabrix_CIF_Archive_Fields;
}  // namespace Archive_Writes

}  // namespace Tabrix_CIF_Archive_Fields
