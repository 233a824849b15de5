// Opening profile files and writing the buffer list.
#include "vanex_io_files.hpp"

namespace vanex_io_files {

void Open_Prf_File(std::string_view) {}
void Save_Buffer_File() {}

}  // namespace vanex_io_files
