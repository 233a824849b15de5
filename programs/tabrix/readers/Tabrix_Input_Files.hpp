// The structure and experiment files the calculator has read, the SHELX items kept from the last SHELX file, and
// the names that the writers for other programs derive from the structure file read last.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Tabrix_Input_Files {

struct Input_Files {
  // A CIF, a SHELX instruction or result file, or a control file has been read (argument file or READ_*).
  bool cif_file_read = false, ins_file_read = false, pcr_file_read = false;
  std::string cif_file_name, ins_file_name, pcr_file_name;  // the file of each kind read last
  // The structure file read last and its kind: "CIF", "INS" or "PCR" at the prompt, the lower-case extension when
  // it was named on the command line. Empty while none is known.
  std::string last_structure_file, last_structure_kind;
  std::string cel_file_name, ace_file_name, PYMOL_file_name;
  std::string ins_job_name = "job";  // the SHELXL job file built from a solution
  bool solve_to_ins_anis = false;
  // The CELL keyword took its values from a SHELX file; a SHELX input is being converted into another kind. Either
  // gives cell angles three decimals in CIF value(esd) texts.
  bool cell_from_SHELX_file = false, SHELX_input_converted = false;
};
inline Input_Files input_files;

// Records a structure file just read: its kind's flag and name, and the last-file name and kind.
void note_structure_file(std::string_view name, std::string_view kind);

// The name a writer for another program gives its file: the structure file read last up to the first "." of its
// file-name part, "_", the kind, then ending (".INS", ".QVL" ...); fixed_name when no structure file is known.
std::string writer_file_name(std::string_view ending, std::string_view fixed_name);
// The cell-file writers' form: the name up to the last "." of its file-name part, then ending.
std::string cell_writer_file_name(std::string_view ending, std::string_view fixed_name);

// The SHELX items of the last SHELX file read, from which the SHELX writers write SHELX files again. Each field
// keeps its value until a SHELX file is read again.
inline constexpr std::size_t Max_SFAC = 15, Max_FVAR = 10, Max_SHELX_Lines = 100;
struct SHELX_Record {
  int latt = 1;  // as read; positive centrosymmetric; |latt| 1 P, 2 I, 3 R obverse, 4 F, 5 A, 6 B, 7 C
  std::string centric_text = "centric", lattice_text;
  int symm_count = 0;  // SYMM lines of the file, without the operators added for the centre and the centring
  int sfac_count = 0;
  std::array<std::string, Max_SFAC> sfac_symbol;
  std::array<float, Max_SFAC> unit{};
  int fvar_count = 1;
  std::array<float, Max_FVAR> fvar = filled(1.f);
  int line_count = 0;
  std::array<std::string, Max_SHELX_Lines> lines;  // further instruction lines, 80 characters at most
  std::string sfac_format, unit_format, fvar_format;

  static std::array<float, Max_FVAR> filled(float value) {
    std::array<float, Max_FVAR> a;
    a.fill(value);
    return a;
  }
};
inline SHELX_Record shelx_record;

}  // namespace Tabrix_Input_Files
