// Structure files: the QVL reader (being written; it refuses until then).
#include "structfiles/ORVL_Structure_Files.hpp"

namespace ORVL_Structure_Files {

void Read_QVL_Structure(const Text_Lines&, int, Cell_Type&, Space_Group&, Atom_List&, std::optional<std::string_view>, std::optional<int>, Job_Record*) {
  Set_Format_Error("Not available in this build: the QVL structure reader");
}

}  // namespace ORVL_Structure_Files
