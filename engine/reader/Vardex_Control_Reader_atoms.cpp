// Control-file reader: placeholder until this block's reader lands.
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"

namespace Vardex_Control_Reader {

void Read_Phase_Atoms(int /*phase*/) { detail::gate("the atom lines of the control file"); }

}  // namespace Vardex_Control_Reader

namespace Vardex_Control_Reader {
void Read_Restraint_Lines(int /*phase*/) { detail::gate("the restraint lines of the control file"); }
}  // namespace Vardex_Control_Reader
