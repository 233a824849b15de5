// The cell as the user sees it: its listing, the orientation matrix's cell, and the names every calculation reads
// the model's cell record by (current_cell, the matrices, the library's cell).
#pragma once

#include <array>
#include <string_view>

#include "model/Tabrix_Unit_Cell.hpp"
#include "rt/owned_state.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Cell {

using Tabrix_Unit_Cell::Current_Cell;
namespace UC = Tabrix_Unit_Cell;
inline constexpr const Current_Cell& current_cell = UC::cell_record.cell;
inline constexpr const bool& cell_known = UC::cell_record.cell_known;
inline constexpr const bool& cell_esd_known = UC::cell_record.cell_esd_known;
inline constexpr const vx::rt::M3<float>& ortho_matrix = UC::cell_record.ortho_matrix;
inline constexpr const vx::rt::M3<float>& rec_ortho_matrix = UC::cell_record.rec_ortho_matrix;
inline constexpr const vx::rt::M3<float>& metric_tensor = UC::cell_record.metric_tensor;
inline constexpr const vx::rt::M3<float>& rec_metric_tensor = UC::cell_record.rec_metric_tensor;
inline constexpr const vx::rt::M3<float>& inverse_work_matrix = UC::cell_record.inverse_work_matrix;
inline constexpr const ORVL_Cell_Metrics::Cell_Type& crystal_cell = UC::cell_record.crystal_cell;
inline constexpr const vx::rt::Text<1>& cartesian_frame = UC::cell_record.cartesian_frame;
inline constexpr const vx::rt::M3<float>& UB_matrix = UC::cell_record.UB_matrix;
inline constexpr const bool& UB_matrix_known = UC::cell_record.UB_matrix_known;

// Whether the cell listings go to the screen (the chemistry and transmission reports follow it).
struct Cell_Access;  // this module's write key, defined where it writes
struct Cell_Variables {
  bool on_screen = true;
};
// Written only by this module's files and by the tests' key.
using Cell_Store = vx::rt::Owned_State<Cell_Variables, Cell_Access, ::Tabrix_Test_Access>;
inline constexpr const bool& on_screen = Cell_Store::View.on_screen;

// No cell, no orientation matrix, listings on the screen.
void reset_cell();
using UC::get_matrice_cofactors;
using UC::inverse_matrice;
using UC::matrice_determinant;
using UC::set_cell;
using UC::set_cell_esd;
using UC::set_metric_tensor;
using UC::set_ortho_matrix;
using UC::update_crystal_cell;

// The UB matrix, the cell it implies, and that cell as the current one (derived values wait for the next
// volume_calculation). A UB matrix that implies no cell leaves the cell as it was.
void write_UB_matrix();

// Every derived quantity from the six parameters (the model's derive_cell); with mode "out" the listing. A cell
// that gives no volume (the angles admit no cell, or a determinant that is not a finite number or below 1e-8) is
// " => Bad cell parameters!" and clears cell_known.
void volume_calculation(std::string_view mode);

}  // namespace Tabrix_Cell
