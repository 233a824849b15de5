// Remembers which files were read, so later writers know where the structure and experiment came from.
#include "readers/Tabrix_Input_Files.hpp"

#include "rt/text.hpp"

namespace Tabrix_Input_Files {

void note_structure_file(std::string_view name, std::string_view kind) {
  Input_Files& f = input_files;
  const std::string file = vx::rt::trim(name);
  const std::string k = vx::rt::upper(vx::rt::trim(kind));
  if (k == "CIF") {
    f.cif_file_read = true;
    f.cif_file_name = file;
  } else if (k == "INS" || k == "RES") {
    f.ins_file_read = true;
    f.ins_file_name = file;
  } else if (k == "PCR") {
    f.pcr_file_read = true;
    f.pcr_file_name = file;
  }
}

}  // namespace Tabrix_Input_Files
