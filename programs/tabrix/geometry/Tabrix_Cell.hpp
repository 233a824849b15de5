// The calculator's current unit cell: volume, reciprocal cell, orthogonalisation matrices, metric tensors and the
// cell listing; with the 3x3 helpers they are made with.
#pragma once

#include <array>
#include <string_view>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"

namespace Tabrix_Cell {

struct Current_Cell {
  float a = 0.f, b = 0.f, c = 0.f, alpha = 0.f, beta = 0.f, gamma = 0.f;
  float sig_a = 0.f, sig_b = 0.f, sig_c = 0.f, sig_alpha = 0.f, sig_beta = 0.f, sig_gamma = 0.f;
  float a_star = 0.f, b_star = 0.f, c_star = 0.f, alpha_star = 0.f, beta_star = 0.f, gamma_star = 0.f;
  float volume = 0.f, volume_esd = 0.f, rec_volume = 0.f;
};

inline Current_Cell current_cell;
inline bool cell_known = false;
inline bool cell_esd_known = false;
inline bool on_screen = true;
inline vx::rt::M3<float> ortho_matrix{}, rec_ortho_matrix{}, metric_tensor{}, rec_metric_tensor{}, inverse_work_matrix{};

// The library's cell record, rebuilt from current_cell at every change of the cell, in the frame cartesian_frame.
inline ORVL_Cell_Metrics::Cell_Type crystal_cell;
inline vx::rt::Text<1> cartesian_frame;

void reset_cell();
// a, b, c, alpha, beta, gamma become the current cell, which is then known.
// The standard deviations of a, b, c, alpha, beta, gamma as a keyword gave them; known false leaves them unknown.
void set_cell_esd(const std::array<float, 6>& esd, bool known);
void set_cell(const std::array<float, 6>& parameters);
void update_crystal_cell();

// Column j holds the Cartesian components of cell vector j: Z along the third, the second in the YZ plane.
vx::rt::M3<float> set_ortho_matrix(float a, float b, float c, float alpha, float beta, float gamma);
vx::rt::M3<float> set_metric_tensor(float a, float b, float c, float alpha, float beta, float gamma);
vx::rt::M3<float> get_matrice_cofactors(const vx::rt::M3<float>& m);
float matrice_determinant(const vx::rt::M3<float>& m);
// N = M^-1, or N unchanged and singular 1 when |det M| < 1e-8.
void inverse_matrice(const vx::rt::M3<float>& m, vx::rt::M3<float>& n, int& singular);

// The orientation matrix, element (i, j) in row i, and whether one was given.
inline vx::rt::M3<float> UB_matrix{};
inline bool UB_matrix_known = false;
// The UB matrix, the cell it implies, and that cell as the current one (derived values wait for the next
// volume_calculation). A UB matrix that implies no cell leaves the cell as it was.
void write_UB_matrix();

// Every derived quantity from the six parameters; with mode "out" the listing. A cell that gives no volume (the
// angles admit no cell, or a determinant that is not a finite number or below 1e-8) is " => Bad cell parameters!"
// and clears cell_known.
void volume_calculation(std::string_view mode);

}  // namespace Tabrix_Cell
