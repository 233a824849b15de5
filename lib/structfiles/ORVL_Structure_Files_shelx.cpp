// Structure files: the SHELX reader (being written; it refuses until then).
#include "structfiles/ORVL_Structure_Files.hpp"

namespace ORVL_Structure_Files {

void Read_SHELX_Structure(const Text_Lines&, int, Cell_Type&, Space_Group&, Atom_List&, std::optional<std::string_view>) {
  Set_Format_Error("Not available in this build: the SHELX structure reader");
}

}  // namespace ORVL_Structure_Files
