// The structure and experiment files the calculator has read, and the SHELX items kept from the last SHELX file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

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

struct Input_Files_Access;  // the write key of readers/ (readers/Tabrix_Input_Files_readers.hpp)
struct Input_Files_Variables {
  Input_Files input_files{};
  SHELX_Record shelx_record{};
};
// Written only by the readers' files, through Reader_Writes, and by the tests' key; every other folder calls the
// operations below.
using Input_Files_Store = vx::rt::Owned_State<Input_Files_Variables, Input_Files_Access, ::Tabrix_Test_Access>;
inline constexpr const Input_Files& input_files = Input_Files_Store::View.input_files;
inline constexpr const SHELX_Record& shelx_record = Input_Files_Store::View.shelx_record;

// Records a structure file just read: its kind's flag and name.
void note_structure_file(std::string_view name, std::string_view kind);
// The sample identifier that the archive's completion settles on.
void set_sample_ID(std::string_view sample_ID);
// The command line's ANIS for the SHELXL job built from a solution.
void set_solve_to_ins_anis(bool anis);
// The names of the SHELXL job and of the PyMOL CIF that the writers chose.
void set_ins_job_name(std::string_view name);
void set_PYMOL_file_name(std::string_view name);
// The cell file written last: PowderCELL's (".CEL") or CaRIne's (".ACE").
void set_cell_file_name(std::string_view extension, std::string_view name);
// The further instruction lines of a SHELX file, at most Max_SHELX_Lines, in place of those kept.
void set_SHELX_lines(const std::vector<std::string>& lines);

}  // namespace Tabrix_Input_Files
