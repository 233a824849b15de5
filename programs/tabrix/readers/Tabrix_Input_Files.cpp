// Remembers which files were read, so later writers know where the structure and experiment came from.
#include "readers/Tabrix_Input_Files.hpp"

#include <algorithm>

#include "readers/Tabrix_Input_Files_readers.hpp"
#include "rt/text.hpp"

// Defined here and not in a header, this is the way by which the references below reach the
// writable state.
Tabrix_Input_Files::Input_Files_Variables& Tabrix_Input_Files::Input_Files_Access::values() {
  return Input_Files_Store::Values;
}

// This file's writes, bound here: no header gives a writable reference.
namespace Tabrix_Input_Files::Reader_Writes {
static auto& input_files = Input_Files_Access::values().input_files;
static auto& shelx_record = Input_Files_Access::values().shelx_record;
}  // namespace Tabrix_Input_Files::Reader_Writes

namespace Tabrix_Input_Files {

void note_structure_file(std::string_view name, std::string_view kind) {
  Input_Files& f = Reader_Writes::input_files;
  const std::string file = vx::rt::trim(name);
  // The kind is trimmed and put in upper case first, so "cif" and "CIF" are the same. INS and RES
  // share one flag and one name, so the later of the two replaces the earlier. Any other kind
  // changes nothing.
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

void set_sample_ID(std::string_view sample_ID) { Reader_Writes::input_files.sample_ID = sample_ID; }

void set_solve_to_ins_anis(bool anis) { Reader_Writes::input_files.solve_to_ins_anis = anis; }

void set_ins_job_name(std::string_view name) { Reader_Writes::input_files.ins_job_name = name; }

void set_PYMOL_file_name(std::string_view name) { Reader_Writes::input_files.PYMOL_file_name = name; }

void set_cell_file_name(std::string_view extension, std::string_view name) {
  // The extension must match exactly, with its point and in upper case; any other leaves both
  // names as they were.
  if (extension == ".CEL") Reader_Writes::input_files.cel_file_name = name;
  if (extension == ".ACE") Reader_Writes::input_files.ace_file_name = name;
}

void set_SHELX_lines(const std::vector<std::string>& lines) {
  SHELX_Record& r = Reader_Writes::shelx_record;
  // All entries are emptied first, so a shorter list leaves no lines of a longer earlier one
  // behind.
  r.lines.fill(std::string());
  // Lines beyond the array's size are dropped: of 120 lines the first 100 are kept, and line_count
  // is 100.
  const std::size_t n = std::min(lines.size(), Max_SHELX_Lines);
  std::copy_n(lines.begin(), n, r.lines.begin());
  r.line_count = static_cast<int>(n);
}

}  // namespace Tabrix_Input_Files
