// The calculator's one cell record: the six parameters with their esds, and everything derived from them (the
// reciprocal cell, the volumes, the orthogonalisation matrices, the metric tensors, the library's cell) made by
// one routine so that no derived value outlives the parameters it came from; with the orientation matrix.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/owned_state.hpp"
#include "rt/text.hpp"

struct Tabrix_Test_Access;  // the tests' key (tests/programs/tabrix/model_test_access.hpp)

namespace Tabrix_Unit_Cell {

struct Current_Cell {
  float a = 0.f, b = 0.f, c = 0.f, alpha = 0.f, beta = 0.f, gamma = 0.f;
  float sig_a = 0.f, sig_b = 0.f, sig_c = 0.f, sig_alpha = 0.f, sig_beta = 0.f, sig_gamma = 0.f;
  float a_star = 0.f, b_star = 0.f, c_star = 0.f, alpha_star = 0.f, beta_star = 0.f, gamma_star = 0.f;
  float volume = 0.f, volume_esd = 0.f, rec_volume = 0.f;
};

struct Cell_Record {
  Current_Cell cell;
  bool cell_known = false, cell_esd_known = false;
  vx::rt::M3<float> ortho_matrix{}, rec_ortho_matrix{}, metric_tensor{}, rec_metric_tensor{}, inverse_work_matrix{};
  // The library's cell record, rebuilt from the parameters in the frame cartesian_frame.
  ORVL_Cell_Metrics::Cell_Type crystal_cell;
  vx::rt::Text<1> cartesian_frame;
  // The orientation matrix, element (i, j) in row i, and whether one was given.
  vx::rt::M3<float> UB_matrix{};
  bool UB_matrix_known = false;
};

struct Keyword_Access;  // the keywords' write key (Tabrix_Unit_Cell_keywords.hpp)
struct Reader_Access;   // the readers' write key (Tabrix_Unit_Cell_readers.hpp)
struct Owner_Access;    // this module's own operations

// Read by every folder through cell_record, written by this module and by the keys above, through the accessors
// that this module's source defines for them.
using Store = vx::rt::Owned_State<Cell_Record, Owner_Access, ::Tabrix_Test_Access>;
inline constexpr const Cell_Record& cell_record = Store::View;

// No cell, no orientation matrix.
void reset_cell();
// a, b, c, alpha, beta, gamma become the current cell, which is then known.
void set_cell(const std::array<float, 6>& parameters);
// The standard deviations of a, b, c, alpha, beta, gamma as a keyword gave them; known false leaves them unknown.
void set_cell_esd(const std::array<float, 6>& esd, bool known);
void set_cell_known(bool known);
// The volume of parameters just set, as their maker worked it out (a transformation: |det M| times the old one),
// until the next derivation.
void set_cell_volume(float volume);
void set_UB_matrix(const vx::rt::M3<float>& UB, bool known);
void set_cartesian_frame(std::string_view frame);
// The library's cell from the parameters and their esds, in the Cartesian frame chosen.
void update_crystal_cell();
// The library's cell of parameters a, b, c, alpha, beta, gamma a file gives, in `frame` (none: the library's own);
// false where the library takes them for no cell. Its error state is left clear: the reader says why.
bool file_cell(const std::array<float, 6>& parameters, ORVL_Cell_Metrics::Cell_Type& cell,
               std::optional<std::string_view> frame = std::nullopt);
// The one routine that derives the cell: the library's cell, the volumes, the reciprocal cell, both
// orthogonalisation matrices and metric tensors and the inverse check. A cell whose angles admit none, or whose
// matrices are singular or not finite, is no cell: false, and the cell is no longer known.
bool derive_cell();

// Column j holds the Cartesian components of cell vector j: Z along the third, the second in the YZ plane.
vx::rt::M3<float> set_ortho_matrix(float a, float b, float c, float alpha, float beta, float gamma);
vx::rt::M3<float> set_metric_tensor(float a, float b, float c, float alpha, float beta, float gamma);
vx::rt::M3<float> get_matrice_cofactors(const vx::rt::M3<float>& m);
float matrice_determinant(const vx::rt::M3<float>& m);
// N = M^-1, or N unchanged and singular 1 when |det M| < 1e-8.
void inverse_matrice(const vx::rt::M3<float>& m, vx::rt::M3<float>& n, int& singular);

}  // namespace Tabrix_Unit_Cell
