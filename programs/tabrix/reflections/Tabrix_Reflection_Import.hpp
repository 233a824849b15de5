// The calculator's import of a Bruker collection's reflections: the SHELX file that belongs to a P4P file, and the
// SAINT integration file (.RAW) scaled to the SHELX fields, as SHELX files or as the reflection loop of import.cif.
#pragma once

#include <string>
#include <string_view>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Reflection_Import {

struct Reflection_Import_Access;  // this module's write key, defined where it writes
struct Reflection_Import_Variables {
  // The import CIF the reflection loop is appended to; the import gives its work name while it builds the file.
  std::string import_CIF_file_name = "import.cif";
};
// Written only by this module's files and by the tests' key.
using Reflection_Import_Store =
    vx::rt::Owned_State<Reflection_Import_Variables, Reflection_Import_Access, ::Tabrix_Test_Access>;
inline constexpr const std::string& import_CIF_file_name = Reflection_Import_Store::View.import_CIF_file_name;
// The CIF file an import writes.
void set_import_CIF_file_name(const std::string& name);

// The SHELX file of the P4P import: the HKL= argument, else the P4P name with .HKL, then with _0M.HKL (or the
// other way round for a P4P name with _0M). Neither existing stops the program with its line.
std::string import_HKL_file_name();

// Mode "cos": checks the first line of the file and decides whether the reflections carry direction cosines (an
// unreadable first line stops the program). Any other mode: appends the file's reflections to import.cif as the
// reflection loop, up to its first blank line.
void READ_SHELX_HKL(std::string_view mode);

// Reads the RAW file of the command line into the store (allocated by the caller) and divides F2 and sigma by ten
// as often as the largest F2 needs to fit 99999.99. Mode "1": the SHELX file <name>_raw.HKL; "2": the reflection
// loop at the end of import.cif; any other: nothing written.
void READ_RAW_FILE(std::string_view mode);

}  // namespace Tabrix_Reflection_Import
