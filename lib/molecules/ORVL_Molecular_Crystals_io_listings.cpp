// Molecular crystals: the listings of free atoms, of one molecule and of a whole molecular crystal.
#include <cmath>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "rt/io.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Molecular_Crystals {

namespace {

// Pi over 180. The product is formed in double, and 90 degrees prints as 1.57080.
constexpr double Rad_Per_Deg = 0.017453292519943295;

void line(int unit, std::string_view text) { vx::rt::write(unit, "(a)", text); }

// Lines 1 to 6 of the free-atom listing.
void free_atoms(const vx::rt::Vec<ORVL_Atoms::Atom_Record>& atoms, int n, int unit) {
  line(unit, " ");
  vx::rt::write(unit, "(a,i4)", " => Number of Free Atoms: ", n);
  line(unit, " ");
  vx::rt::write(unit, "(t5,a)", " Atom      Chem        x/a        y/b        z/c       Occ     Biso");
  vx::rt::write(unit, "(t5,a)", std::string(68, '='));
  const int top = n < atoms.size() ? n : atoms.size();
  for (int i = 1; i <= top; ++i) {
    // Counts from the array's own lower bound, so an array that does not start at 1 is listed from
    // its first atom.
    const ORVL_Atoms::Atom_Record& a = atoms(atoms.lbound() + i - 1);
    vx::rt::write(unit, "(t5,a,t16,a,t21,5f11.4)", a.Label.view(), a.Chemical_Symbol.view(), a.Position(1),
                  a.Position(2), a.Position(3), a.Occupancy, a.B_Iso);
  }
}

const char* description(char type) {
  switch (type) {
    case 'C':
    case 'c':
      return "            Type of Molecular description: CARTESIAN COORDINATES";
    case 'F':
    case 'f':
      return "            Type of Molecular description: FRACTIONAL COORDINATES";
    case 'S':
    case 's':
      return "            Type of Molecular description: SPHERICAL COORDINATES";
    case 'Z':
    case 'z':
      return "            Type of Molecular description: Z-MATRIX";
    default:
      return "            Type of Molecular description: UNKNOWN ";
  }
}

// These titles stand over the rows that Write_Molecule prints. There long_form and the choice of
// row both follow In_Crystal, since only a placed molecule's rows carry Biso and Occ; the two must
// change together.
std::string atom_header(char type, bool long_form) {
  std::string h;
  switch (type) {
    case 'C':
    case 'c':
      h = "Atom    Type        XC          YC          ZC    N1  N2  N3 ";
      break;
    case 'F':
    case 'f':
      h = "Atom    Type        X           Y           Z     N1  N2  N3 ";
      break;
    case 'S':
    case 's':
      h = "Atom    Type    distance      Theta       Phi     N1  N2  N3 ";
      break;
    case 'Z':
    case 'z':
      h = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 ";
      break;
    default:
      h = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 ";
      break;
  }
  if (long_form) h.append("     Biso        Occ ");
  return h;
}

void write_tensor6(int unit, std::string_view title, const vx::rt::FVec<float, 6>& v) {
  vx::rt::write(unit, "(a,6f11.5)", title, v(1), v(2), v(3), v(4), v(5), v(6));
}

// Needed only for a molecule placed in a crystal. Each set of values is followed by a line of its
// refinement codes, except the S tensor, whose codes share the row.
void placement(const Molecule_Record& m, int unit) {
  constexpr const char* codes = "                         Refinement codes: ";
  vx::rt::write(unit, "(a,3f11.5)", "         Fractional coordinates of centre: ", m.Centre(1), m.Centre(2), m.Centre(3));
  vx::rt::write(unit, "(a,3f11.5)", codes, m.Centre_Codes(1), m.Centre_Codes(2), m.Centre_Codes(3));
  // A convention other than "E" is labelled polar, a blank one included. The stored angles are in
  // degrees; the radians are worked out for display alone.
  vx::rt::write(unit, "(a,3f11.5,a,3f9.5,a)",
                m.Angle_Type.view() == "E" ? "   Orientation EULER angles (alp,bet,gam): "
                                           : "   Orientation POLAR angles (PHI,THE,CHI): ",
                m.Orientation(1), m.Orientation(2), m.Orientation(3), " (radians:",
                static_cast<double>(m.Orientation(1)) * Rad_Per_Deg, static_cast<double>(m.Orientation(2)) * Rad_Per_Deg,
                static_cast<double>(m.Orientation(3)) * Rad_Per_Deg, ")");
  vx::rt::write(unit, "(a,3f11.5)", codes, m.Orientation_Codes(1), m.Orientation_Codes(2), m.Orientation_Codes(3));
  // Each letter counts only at its own place, so the three tests are independent: "TL " prints two
  // tensors, "T S" the first and last, and "ISO" none, since its S stands second.
  const std::string tls(m.Tensor_Type.view());
  if (tls[0] == 'T') {
    write_tensor6(unit, "       T-tensor (T11,T22,T33,T12,T13,T23): ", m.T_Tensor);
    write_tensor6(unit, codes, m.T_Codes);
  }
  if (tls[1] == 'L') {
    write_tensor6(unit, "       L-tensor (L11,L22,L33,L12,L13,L23): ", m.L_Tensor);
    write_tensor6(unit, codes, m.L_Codes);
  }
  if (tls[2] == 'S') {
    const char* titles[3] = {"       S-tensor             (S11,S12,S13): ", "     + Refinement codes     (S21,S22,S23): ",
                             "                            (S31,S32,S33): "};
    for (int r = 1; r <= 3; ++r)
      vx::rt::write(unit, "(a,3f11.5,5x,3f11.5)", titles[r - 1], m.S_Tensor(r, 1), m.S_Tensor(r, 2), m.S_Tensor(r, 3),
                    m.S_Codes(r, 1), m.S_Codes(r, 2), m.S_Codes(r, 3));
  }
}

}  // namespace

void Write_Free_Atoms(const vx::rt::Vec<ORVL_Atoms::Atom_Record>& atoms, int n, std::optional<int> unit) {
  free_atoms(atoms, n, unit.value_or(6));
}

// Sums the coordinates in the same loop that prints the atoms, then derives the centre from those
// sums. The matrix at the end is the stored one, written for free and placed molecules alike and
// not recomputed from the angles.
void Write_Molecule(const Molecule_Record& m, std::optional<int> unit_arg) {
  const int unit = unit_arg.value_or(6);
  line(unit, "");
  line(unit, "");
  line(unit, std::string(" =>  MOLECULE of name :  ").append(m.Name.trimmed()));
  const char type = m.Coordinates_Type(1);
  line(unit, description(type));
  vx::rt::write(unit, "(a,i3)", "                          Number of atoms: ", m.N_Atoms);
  if (m.In_Crystal) placement(m, unit);
  vx::rt::write(unit, "(t29,a)", atom_header(type, m.In_Crystal));

  // DU atoms of a free molecule and ZE atoms of a placed one mark points, not atoms: the centre leaves them out.
  const std::string marker = m.In_Crystal ? "ZE" : "DU";
  float fsums[3] = {0.0f, 0.0f, 0.0f};
  int summed = 0;
  // N_Atoms is clipped by the label array alone, so the other per-atom arrays must be at least as
  // long as that one.
  const int n = m.N_Atoms < m.Atom_Labels.size() ? m.N_Atoms : m.Atom_Labels.size();
  for (int i = 1; i <= n; ++i) {
    // The match is exact and depends on the kind of molecule: a ZE atom in a free one is summed
    // like an ordinary atom. Marked atoms are still listed; they only miss the sums.
    if (m.Atom_Types(i).trimmed() != marker) {
      for (int k = 0; k < 3; ++k) fsums[k] += m.Coordinates(k + 1, i);
      ++summed;
    }
    if (!m.In_Crystal) {
      vx::rt::write(unit, "(t29,a20,2x,a4,3f12.5,3i4)", m.Atom_Labels(i).view(), m.Atom_Types(i).view(),
                    m.Coordinates(1, i), m.Coordinates(2, i), m.Coordinates(3, i), m.Connected_Atoms(1, i),
                    m.Connected_Atoms(2, i), m.Connected_Atoms(3, i));
      // A free molecule's row ends with the connections, to agree with the short header, and its
      // codes are not listed.
      continue;
    }
    vx::rt::write(unit, "(t29,a20,2x,a4,3f12.5,3i4,2f12.5)", m.Atom_Labels(i).view(), m.Atom_Types(i).view(),
                  m.Coordinates(1, i), m.Coordinates(2, i), m.Coordinates(3, i), m.Connected_Atoms(1, i),
                  m.Connected_Atoms(2, i), m.Connected_Atoms(3, i), m.Biso(i), m.Occ(i));
    // Codes get a second row only if at least one is further than 0.00001 from zero; the absolute
    // value lets negative codes count. An atom whose five codes are all zero takes one row.
    bool coded = std::fabs(m.Biso_Codes(i)) > 1.0e-5f || std::fabs(m.Occ_Codes(i)) > 1.0e-5f;
    for (int k = 1; k <= 3; ++k) coded = coded || std::fabs(m.Coordinate_Codes(k, i)) > 1.0e-5f;
    if (coded)
      vx::rt::write(unit, "(t41,3f12.5,12x,2f12.5)", m.Coordinate_Codes(1, i), m.Coordinate_Codes(2, i),
                    m.Coordinate_Codes(3, i), m.Biso_Codes(i), m.Occ_Codes(i));
  }

  // The centre of the atoms summed; a molecule with none has no centre to show.
  if ((type == 'C' || type == 'c' || type == 'F' || type == 'f') && summed > 0) {
    line(unit, "");
    line(unit, "");
    // Each atom weighs the same. In a free molecule with x of 0.0 and 0.2 and a DU atom at 0.7,
    // the sum is 0.2 over 2 atoms and the centre 0.10000. Spherical and Z-matrix triples do not
    // get here, as averaging distances and angles gives no position.
    const float count = static_cast<float>(summed);
    vx::rt::write(unit, "(a,a,a,3f10.5)", "  => Geometrical centre of molecule ( ", m.Name.trimmed(), " ):",
                  fsums[0] / count, fsums[1] / count, fsums[2] / count);
  }
  line(unit, "");
  line(unit, std::string("  => Euler Matrix of molecule ( ").append(m.Name.trimmed()).append(" ):"));
  const vx::rt::M3<float>& r = m.Orientation_Matrix;
  for (int row = 1; row <= 3; ++row) vx::rt::write(unit, "(t29,3f10.5)", r(row, 1), r(row, 2), r(row, 3));
}

// Hands one unit down to the writers it calls, so that cell, space group, free atoms and molecules
// follow each other on the same output.
void Write_Molecular_Crystal(const Molecular_Crystal_Record& crystal, std::optional<int> unit_arg) {
  const int unit = unit_arg.value_or(6);
  line(unit, "");
  line(unit, "");
  line(unit, "      Molecular Crystal Information  ");
  line(unit, "      ----------------------------- ");
  line(unit, " ");
  ORVL_Cell_Metrics::Write_Crystal_Cell(crystal.Cell, unit);
  line(unit, " ");
  line(unit, " ");
  ORVL_Crystallographic_Symmetry::Write_Space_Group_Info(crystal.Group, unit);
  line(unit, " ");
  // Without free atoms the whole section is left out, heading included.
  if (crystal.N_Free >= 1) {
    line(unit, " ");
    free_atoms(crystal.Free_Atoms, crystal.N_Free, unit);
    line(unit, " ");
  }
  const int n_mol = crystal.N_Mol < crystal.Molecules.size() ? crystal.N_Mol : crystal.Molecules.size();
  for (int k = 1; k <= n_mol; ++k) {
    line(unit, " ");
    // Each molecule picks its form by its own In_Crystal, so placed and free ones may share a
    // listing.
    Write_Molecule(crystal.Molecules(k), unit);
    line(unit, " ");
  }
}

}  // namespace ORVL_Molecular_Crystals
