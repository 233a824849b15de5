// The structure files' record and the SHELX items as the readers write them: the files that read a structure, a
// cell or an archive CIF.
#pragma once

#include "readers/Tabrix_Input_Files.hpp"

namespace Tabrix_Input_Files {

struct Input_Files_Access {
  static constexpr Input_Files_Variables& Values = Input_Files_Store::Values;
};

// The files of readers/ write the record and the SHELX items through this namespace: it reads as the module and
// writes both.
namespace Reader_Writes {
using namespace Tabrix_Input_Files;
inline constexpr Input_Files& input_files = Input_Files_Access::Values.input_files;
inline constexpr SHELX_Record& shelx_record = Input_Files_Access::Values.shelx_record;
}  // namespace Reader_Writes

}  // namespace Tabrix_Input_Files
