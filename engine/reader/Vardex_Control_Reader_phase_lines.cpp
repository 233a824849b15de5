// Control-file reader: placeholder until this block's reader lands.
#include "reader/Vardex_Control_Reader.hpp"
#include "reader/Vardex_Control_Reader_internal.hpp"

namespace Vardex_Control_Reader {

void Read_Phase_Pattern_Lines(int /*phase*/) { detail::gate("the phase lines of the patterns"); }

}  // namespace Vardex_Control_Reader
