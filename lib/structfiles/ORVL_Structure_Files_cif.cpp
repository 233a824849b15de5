// Structure files: the CIF reader (being written; it refuses until then).
#include "structfiles/ORVL_Structure_Files.hpp"

namespace ORVL_Structure_Files {

void Read_CIF_Structure(const Text_Lines&, int, Cell_Type&, Space_Group&, Atom_List&, std::optional<std::string_view>, std::optional<int>) {
  Set_Format_Error("Not available in this build: the CIF structure reader");
}

}  // namespace ORVL_Structure_Files
