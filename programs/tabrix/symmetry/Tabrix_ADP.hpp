// The calculator's displacement parameters: isotropic B and U, an anisotropic tensor given as U, B or beta in all
// three forms with its principal axes, and the eigenvalues of a matrix given on a line (THERM, DIAG_MAT).
#pragma once

#include <array>
#include <string>

#include "keywords/Tabrix_Value_Requests.hpp"

namespace Tabrix_ADP {

inline constexpr float Eight_Pi2_F = 78.95684f;  // 8 pi^2 in single precision
inline constexpr std::string_view Non_Positive_Message = "-> Matrix U non-positive definite!";

// THERM: the anisotropic report when the values are a tensor, the isotropic table otherwise.
void run_therm();
// The table of the THERM values as B and U.
void calc_therm_iso();
// The anisotropic THERM values in all three forms with their principal axes, always in detail.
void calc_therm_aniso();
// The principal mean-square displacements (A**2, in the diagonaliser's order) of a tensor of the given kind,
// in the order 11, 22, 33, 12, 13, 23 (or 11, 22, 33, 23, 13, 12 with the kind's SHELX convention), in the current
// cell; message tells whether one is negative. With print, the eigenvectors, r.m.s. displacements and their
// angles with the axes, and the tensor as beta, B and U with Ueq and Beq.
void write_ADP_principal_axes(const std::array<float, 6>& values, const Tabrix_Value_Requests::ADP_Kind& kind,
                              std::array<float, 3>& principal, std::string& message, bool print);
// The eigenvalues and eigenvectors of the current matrix, which stays as it is.
void diag_matrice();

}  // namespace Tabrix_ADP
