// The current structure as PowderCELL (.CEL) and CaRIne (.ACE) cell files, and the listing of the cell's metrics.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Cell_Files {

struct Cell_Files_Access;  // this module's write key, defined where it writes
struct Cell_Files_Variables {
  // WRITE_CELL at the prompt lists the metrics once a CART word was given; a WRITE_CELL without words keeps it.
  bool WRITE_CELL_cart = false;
};
// Written only by this module's files and by the tests' key.
using Cell_Files_Store = vx::rt::Owned_State<Cell_Files_Variables, Cell_Files_Access, ::Tabrix_Test_Access>;
inline constexpr const bool& WRITE_CELL_cart = Cell_Files_Store::View.WRITE_CELL_cart;

// The structure file the cell files are named after (a CIF, else a SHELX file, else a control file) up to its
// last ".", its kind's suffix ("_cif", "_ins", "_pcr") and the extension; empty when none was read.
std::string cell_file_name(std::string_view extension);

std::vector<std::string> CEL_file_lines();
std::vector<std::string> ACE_file_lines(std::string_view file_name);
// Each writes its file whole and reports it; with no structure file read, the message that one has to be.
void CREATE_CEL_FROM_CIF();
void CREATE_ACE_FROM_CIF();
// The cell record rebuilt from the current cell and listed, each line after one blank.
void write_cell_metrics_file();
// WRITE_CELL at the prompt with its words: the Cartesian option and frame, then the metrics or the cell listing.
void run_write_cell(const std::vector<std::string>& words);

}  // namespace Tabrix_Cell_Files
