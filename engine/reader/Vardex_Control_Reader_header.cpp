// Control-file reader: placeholder until this block's reader lands.
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"

namespace Vardex_Control_Reader {

void Read_Phase_Header(int /*phase*/, int& /*Nat*/) { detail::gate("the phases of the control file"); }

}  // namespace Vardex_Control_Reader
