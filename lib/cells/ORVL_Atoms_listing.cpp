/*
 * Prints the atoms of a list as a table and, when some atom is anisotropic, a second table of
 * displacement tensors. The first pass over the records writes the rows and notes whether the
 * second table is needed. The second pass writes each tensor in its own form and then in the other
 * forms; conversions to or from beta need the unit cell. With a cell, the beta form then gives the
 * principal axes and the equivalent isotropic values.
 */
#include <algorithm>
#include <cmath>
#include <string_view>

#include "cells/ORVL_Atoms.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "rt/io.hpp"

namespace ORVL_Atoms {

namespace {

using ORVL_Cell_Metrics::Tensor6;
using vx::rt::M3;
using vx::rt::V3;

constexpr double kPi = 3.141592653589793;
constexpr double kPiSquared = 9.869604401089358;

// Rules under the table headers: the first 75, 102 or 85 characters.
constexpr std::string_view kRule =
    "======================================================================================================";

// The end of an atom line: two blanks and the information text, nothing when that is blank.
std::string_view information_lead(const Atom_Record& a) { return a.Information.blank() ? "" : "  "; }
std::string_view information_text(const Atom_Record& a) {
  return a.Information.view().substr(0, static_cast<size_t>(a.Information.len_trim()));
}

// The match is exact, lower case included; any other text keeps the atom out of the tensor table.
bool is_aniso(const Atom_Record& a) { return a.Thermal_Kind.view() == "aniso"; }

// Turns beta into a mean-square displacement tensor on orthogonal axes and diagonalizes it, so the
// eigenvalues are U values along the principal axes. The terms of beta must come in the order 11,
// 22, 33, 12, 13, 23.
void write_principal_axes(int unit, const Tensor6& beta, const ORVL_Cell_Metrics::Cell_Type& cell) {
  // Divides by two pi squared, the constant factor between beta and U; the scaling by the cell is
  // still to come. A term of 0.02 becomes 0.01 / 9.8696, about 0.001013.
  auto scaled = [](float b) { return static_cast<float>(static_cast<double>(b * 0.5f) / kPi / kPi); };
  M3<float> m{};
  m(1, 1) = scaled(beta(1));
  m(2, 2) = scaled(beta(2));
  m(3, 3) = scaled(beta(3));
  m(1, 2) = m(2, 1) = scaled(beta(4));
  m(1, 3) = m(3, 1) = scaled(beta(5));
  m(2, 3) = m(3, 2) = scaled(beta(6));
  const M3<float>& c = cell.Cr_Orth_cel;
  // The product C m C^T carries the tensor from the cell axes to orthogonal ones; without it the
  // eigenvalues would not be in square angstroms.
  M3<float> uc = vx::rt::matmul(vx::rt::matmul(c, m), vx::rt::transpose(c));
  V3<float> values{};
  M3<float> vectors{};
  ORVL_Vector_Geometry::Diagonalize_R3(uc, values, vectors);

  vx::rt::write(unit, "(a)",
                "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  for (int k = 1; k <= 3; ++k) {
    float l = values(k);
    // A negative eigenvalue has no real square root, so its line ends with a message in place of
    // the R.M.S. value. Zero takes the other branch and prints 0.
    if (l < 0.0f) {
      vx::rt::write(unit, "(t16,f10.5,a,3(1x,f10.5),a)", l, "          --- ", vectors(1, k), vectors(2, k),
                    vectors(3, k), "   -> Matrix U non-positive definite!");
    } else {
      vx::rt::write(unit, "(t16,f10.5,a,3(1x,f10.5),a,f14.5)", l, "          ---(", vectors(1, k), vectors(2, k),
                    vectors(3, k), ")", std::sqrt(l));
    }
  }
  // The mean of the eigenvalues is a third of the trace, so it does not depend on the choice of
  // axes; negative values enter it too. B is 8 pi squared times U: 0.01 gives about 0.79.
  float ueq = (values(1) + values(2) + values(3)) / 3.0f;
  float beq = static_cast<float>(static_cast<double>(8.0f * ueq) * kPiSquared);
  vx::rt::write(unit, "(a,f8.4)", "               Isotropic temperature factor Uequiv(A**2): ", ueq);
  vx::rt::write(unit, "(a,f8.4,/)", "               Isotropic temperature factor Bequiv(A**2): ", beq);
}

}  // namespace

void Write_Atom_List(const Atom_List& atoms, std::optional<int> kind_arg, std::optional<int> unit_arg,
                     const std::optional<ORVL_Cell_Metrics::Cell_Type>& cell) {
  using namespace ORVL_Cell_Metrics;
  // Kind 0 gives the short table, and 1 adds moment, charge and the active mark. Another value
  // writes no atom rows, yet the tensor table still follows when an atom is anisotropic.
  const int kind = kind_arg.value_or(0);
  const int unit = unit_arg.value_or(6);

  if (atoms.Atom_Count == 0) {
    vx::rt::write(unit, "(/,a,/)", "  => No atoms provided!");
    return;
  }
  vx::rt::write(unit, "(/,a,/,a,/)", "        Atoms information:", "        ------------------");
  if (kind == 0) {
    vx::rt::write(unit, "(t5,a)", "Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
    vx::rt::write(unit, "(t5,a)", kRule.substr(0, 75));
  } else if (kind == 1) {
    vx::rt::write(unit, "(t5,a)",
                  "Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult");
    vx::rt::write(unit, "(t5,a)", kRule.substr(0, 102));
  }

  // A count beyond the records held lists only the records that exist.
  const int n = std::min(atoms.Atom_Count, atoms.Atoms.size());
  bool any_aniso = false;
  for (int i = 1; i <= n; ++i) {
    const Atom_Record& a = atoms.Atoms(i);
    const char* mark = a.Active ? " " : "-";
    if (is_aniso(a)) any_aniso = true;
    if (kind == 0) {
      vx::rt::write(unit, "(t5,a20,t16,a2,t21,5f10.4,i9,2a)", a.Label, a.Chemical_Symbol, a.Position(1),
                    a.Position(2), a.Position(3), a.B_Iso, a.Occupancy, a.Multiplicity, information_lead(a),
                    information_text(a));
    } else if (kind == 1) {
      vx::rt::write(unit, "(t5,a20,t16,a2,t21,7f10.4,5x,a1,i9,2a)", a.Label, a.Chemical_Symbol, a.Position(1),
                    a.Position(2), a.Position(3), a.B_Iso, a.Occupancy, a.Moment, a.Charge, mark, a.Multiplicity,
                    information_lead(a), information_text(a));
    }
  }
  if (!any_aniso) return;

  vx::rt::write(unit, "(/,/,t5,a)",
                "Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  vx::rt::write(unit, "(t5,a)", kRule.substr(0, 85));
  const char* tensor_fmt = "(t5,a20,t16,a4,t20,6f12.6)";
  const char* converted_fmt = "(t16,a4,6f12.6)";
  for (int i = 1; i <= n; ++i) {
    const Atom_Record& a = atoms.Atoms(i);
    if (!is_aniso(a)) continue;
    const Tensor6& t = a.Displacement_Tensor;
    std::string_view dk = a.Displacement_Kind.view();
    Tensor6 beta{};
    // Only an atom whose tensor kind is known has a beta tensor of its own to analyse.
    bool have_beta = false;
    if (dk == "beta") {
      vx::rt::write(unit, tensor_fmt, a.Label, a.Displacement_Kind, t);
      // Beta depends on the cell dimensions, so both conversions wait for a cell. U and B differ
      // only by a constant factor, which is why the branches below convert between them without
      // one.
      if (cell) {
        vx::rt::write(unit, converted_fmt, "U_ij", Convert_Beta_To_U(t, *cell));
        vx::rt::write(unit, converted_fmt, "B_ij", Convert_Beta_To_B(t, *cell));
        beta = t;
        have_beta = true;
      }
    } else if (dk == "u_ij") {
      vx::rt::write(unit, tensor_fmt, a.Label, a.Displacement_Kind, t);
      vx::rt::write(unit, converted_fmt, "B_ij", Convert_U_To_B(t));
      if (cell) {
        beta = Convert_U_To_Beta(t, *cell);
        vx::rt::write(unit, converted_fmt, "Beta", beta);
        have_beta = true;
      }
    } else if (dk == "b_ij") {
      vx::rt::write(unit, tensor_fmt, a.Label, a.Displacement_Kind, t);
      vx::rt::write(unit, converted_fmt, "U_ij", Convert_B_To_U(t));
      if (cell) {
        beta = Convert_B_To_Beta(t, *cell);
        vx::rt::write(unit, converted_fmt, "Beta", beta);
        have_beta = true;
      }
    }
    // An atom of unknown tensor kind gets no tensor row and leaves have_beta false, so the zero
    // tensor set above is not analysed.
    if (cell && have_beta) write_principal_axes(unit, beta, *cell);
  }
}

}  // namespace ORVL_Atoms
