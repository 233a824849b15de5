#include "readers/Tabrix_Input_Files.hpp"

#include "rt/text.hpp"
#include "shell/Tabrix_File_Names.hpp"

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
  f.last_structure_file = file;
  f.last_structure_kind = vx::rt::trim(kind);
}

namespace {

std::string derived(std::string_view ending, std::string_view fixed_name, Tabrix_File_Names::Point point,
                    bool with_kind) {
  const Input_Files& f = input_files;
  if (vx::rt::trim(f.last_structure_file).empty()) return std::string(fixed_name);
  std::string tail;
  if (with_kind) tail.append("_").append(vx::rt::trim(f.last_structure_kind));
  tail.append(ending);
  const std::string name = Tabrix_File_Names::derived_name(f.last_structure_file, point, tail);
  return name.empty() ? std::string(fixed_name) : name;
}

}  // namespace

std::string writer_file_name(std::string_view ending, std::string_view fixed_name) {
  return derived(ending, fixed_name, Tabrix_File_Names::Point::First, true);
}

std::string cell_writer_file_name(std::string_view ending, std::string_view fixed_name) {
  return derived(ending, fixed_name, Tabrix_File_Names::Point::Last, false);
}

}  // namespace Tabrix_Input_Files
