// The structure and experiment files the calculator has read, and the SHELX items kept from the last SHELX file.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Tabrix_Input_Files {

struct Input_Files {
  // A CIF, a SHELX instruction or result file, or a control file has been read (argument file or READ_*).
  bool cif_file_read = false, ins_file_read = false, pcr_file_read = false;
  std::string cif_file_name, ins_file_name, pcr_file_name;  // the file of each kind read last
  std::string cel_file_name, ace_file_name, PYMOL_file_name;
  std::string ins_job_name = "job";  // the SHELXL job file built from a solution
  std::string sample_ID;  // the sample identifier: a CIF's first data block, a P4P file or the folder name
  bool solve_to_ins_anis = false;
  // The CELL keyword took its values from a SHELX file; a SHELX input is being converted into another kind. Either
  // gives cell angles three decimals in CIF value(esd) texts.
  bool cell_from_SHELX_file = false, SHELX_input_converted = false;
};
inline Input_Files input_files;

// Records a structure file just read: its kind's flag and name.
void note_structure_file(std::string_view name, std::string_view kind);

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
