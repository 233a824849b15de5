// The calculator's readers of a diffractometer's import.cif: wavelength, cell, orientation matrix, crystal system,
// experiment items and space group, and the position of the first reflection row, all on one open file.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "rt/array.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Import_CIF_Readers {

struct Import_CIF_Readers_Access;  // this module's write key, defined where it writes
struct Import_CIF_Readers_Variables {
  // The space-group or lattice symbol a data file gave; "?" until known.
  std::string space_group_HM_text = "?";
};
// Written only by this module's files and by the tests' key.
using Import_CIF_Readers_Store = vx::rt::Owned_State<
    Import_CIF_Readers_Variables, Import_CIF_Readers_Access, ::Tabrix_Test_Access>;
inline constexpr const std::string& space_group_HM_text = Import_CIF_Readers_Store::View.space_group_HM_text;
// The symbol that another file of the collection gave (the P4P file's, the reflection file's).
void set_space_group_HM_text(std::string_view symbol);

// Whether the line, from its first column, holds the item as a whole token: the item and then a blank, a tab or
// the end of the line, so that a longer item that begins with the same text is another item.
bool item_at(std::string_view line, std::string_view item);

// From the current position; a value of 0.01 or less is passed over. Unchanged when none is found.
void GET_WAVELENGTH_FROM_CIF_FILE(int unit, float& wavelength);
// The six cell items (value(esd)); esds of values given without one keep what they held. The texts become the
// archive texts of the cell. A file without all six stops the program.
void GET_CELL_PARAMETERS_FROM_CIF_FILE(int unit, std::array<float, 6>& cell, std::array<float, 6>& esd);
// value(esd): 10.1234(5) gives 10.1234 and 0.0005; without "(" the esd is unchanged. False when the value does
// not read.
bool GET_CELL_PARAM(std::string_view text, float& value, float& esd);
void GET_UB_MATRIX_FROM_CIF_FILE(int unit, vx::rt::M3<float>& UB, bool& known);
void GET_CRYSTAL_SYSTEM_FROM_CIF_FILE(int unit, std::string& system);
void GET_CIF_PARAMETERS_FROM_CIF_FILE(int unit);
void GET_H_M_FROM_CIF_FILE(int unit, std::string& symbol);
// Leaves the file on the first reflection row; dir_cos tells whether the rows carry direction cosines.
void READ_LINES_BEFORE_HKL(int unit, bool& dir_cos);

}  // namespace Tabrix_Import_CIF_Readers
