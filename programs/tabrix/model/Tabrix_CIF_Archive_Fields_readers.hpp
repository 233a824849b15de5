// The archive items as the files that read an archive CIF write them: the readers, the report and the completion.
#pragma once

#include "model/Tabrix_CIF_Archive_Fields.hpp"

namespace Tabrix_CIF_Archive_Fields {

struct Archive_Reader_Access {
  static constexpr CIF_Archive_Fields& CIF_archive_fields = Store::Values;
};

// The files that read an archive CIF alias this namespace as AF: it reads as the module and writes the items.
namespace Archive_Writes {
using namespace Tabrix_CIF_Archive_Fields;
inline constexpr CIF_Archive_Fields& CIF_archive_fields = Archive_Reader_Access::CIF_archive_fields;
}  // namespace Archive_Writes

}  // namespace Tabrix_CIF_Archive_Fields
