// Molecular crystals: molecule and molecular-crystal records, coordinate conversions of a molecule, its reference frame and connectivity, and its readers, writers and listings.
#pragma once

#include <optional>
#include <string_view>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Molecular_Crystals {

// ---------------------------------------------------------------------------------------------
// Module error state
//
// Shared by every routine of the module: a routine that fails sets the flag and its message. The
// conversions never lower the flag themselves (the composite ones keep the caller's flag around their
// inner steps); Fix_Reference clears it at its start, and so do Fix_Orient_Cartesian and the conversion
// of a free fractional molecule, which call it, and the readers.

inline bool Molecule_Error = false;
inline vx::rt::Text<150> Molecule_Error_Message;
inline void reset_err_molecule() {
  Molecule_Error = false;
  Molecule_Error_Message = "";
}

// ---------------------------------------------------------------------------------------------
// Records

// One molecule. Coordinates by Coordinates_Type: "C" Cartesian x, y, z (angstroms); "F" fractional
// x, y, z; "S" r, theta (from +z) and phi (from +x towards +y) in degrees; "Z" the distance to atom N1,
// the bond angle at N1 towards N2 and the torsion about N1-N2 towards N3, in degrees, with the library's
// torsion sign (the negative of the IUPAC dihedral, as ORVL_Geometry_Calculations::Torsion_Angle).
//
// Either all seventeen per-atom arrays hold N_Atoms entries (N_Atoms > 0) or none is allocated and
// N_Atoms is 0. The record owns its arrays: assigning one record to another is a full, deep copy.
struct Molecule_Record {
  vx::rt::Text<80> Name;
  int N_Atoms = 0;
  bool In_Crystal = false;             // Centre and Orientation place the molecule in a crystal
  bool Euler_Known = false;            // Orientation_Matrix belongs to the current Orientation
  bool Connectivity_Complete = false;  // Connected_Atoms is valid for every atom
  vx::rt::Text<1> Angle_Type;          // "E" Euler angles, any other letter polar angles
  vx::rt::Text<1> Coordinates_Type;    // "C", "F", "S" or "Z"
  vx::rt::Text<3> Tensor_Type;         // "T", "L", "S" in positions 1, 2, 3 mark the tensors carried
  vx::rt::V3<float> Centre{};          // fractional coordinates of the molecule's origin in the crystal
  vx::rt::V3<float> Centre_Codes{};
  vx::rt::V3<int> Centre_Params{};
  vx::rt::V3<float> Orientation{};  // degrees
  vx::rt::V3<float> Orientation_Codes{};
  vx::rt::V3<int> Orientation_Params{};
  vx::rt::FVec<float, 6> T_Tensor{};  // 11, 22, 33, 12, 13, 23
  vx::rt::FVec<float, 6> T_Codes{};
  vx::rt::FVec<int, 6> T_Params{};
  vx::rt::FVec<float, 6> L_Tensor{};
  vx::rt::FVec<float, 6> L_Codes{};
  vx::rt::FVec<int, 6> L_Params{};
  vx::rt::M3<float> S_Tensor{};
  vx::rt::M3<float> S_Codes{};
  vx::rt::M3<int> S_Params{};
  vx::rt::M3<float> Orientation_Matrix{};  // from the molecule's frame to the crystal's Cartesian frame

  // Per-atom arrays, numbered from 1; the multi-valued ones are (value, atom).
  vx::rt::Vec<vx::rt::Text<20>> Atom_Labels;
  vx::rt::Vec<vx::rt::Text<4>> Atom_Types;  // "DU" and "ZE" are left out of the geometric centre
  vx::rt::Vec<int> Atomic_Numbers;
  vx::rt::Mat<int> Pair_Slots;  // 2 x N_Atoms, carried only
  vx::rt::Mat<float> Coordinates;  // 3 x N_Atoms
  vx::rt::Mat<float> Coordinate_Codes;
  vx::rt::Mat<int> Coordinate_Params;
  vx::rt::Vec<float> Biso;
  vx::rt::Vec<float> Biso_Codes;
  vx::rt::Vec<int> Biso_Params;
  vx::rt::Vec<float> Occ;
  vx::rt::Vec<float> Occ_Codes;
  vx::rt::Vec<int> Occ_Params;
  vx::rt::Vec<int> Count_Slots;   // carried only
  vx::rt::Mat<int> List_Slots_A;  // 10 x N_Atoms, carried only
  vx::rt::Mat<int> List_Slots_B;  // 10 x N_Atoms, carried only
  vx::rt::Mat<int> Connected_Atoms;  // N1, N2, N3 x N_Atoms: earlier atoms, 0 for none
};

// A crystal built of free atoms and molecules. Only molecules with atoms and In_Crystal set take part
// when the crystal becomes one atom list.
struct Molecular_Crystal_Record {
  int N_Free = 0;
  int N_Mol = 0;
  int Reserved_1 = 0;
  int Reserved_2 = 0;
  ORVL_Cell_Metrics::Cell_Type Cell;
  ORVL_Crystallographic_Symmetry::Space_Group Group;
  vx::rt::Vec<ORVL_Atoms::Atom_Record> Free_Atoms;  // fractional coordinates
  vx::rt::Vec<Molecule_Record> Molecules;
};
using Molecular_Crystal = Molecular_Crystal_Record;

// Releases the per-atom arrays and blanks or zeroes every other field (the rotation matrix is zero, not
// the identity); with a positive count, sizes all per-atom arrays for that many atoms, labels and types
// blank, numbers zero. The module's error state is not touched.
void Init_Molecule(Molecule_Record& molecule, std::optional<int> n_atoms = std::nullopt);

// Empties the crystal; then, for positive counts, N_Mol molecules without atoms and N_Free atoms with
// the atom defaults.
void Init_Molecular_Crystal(Molecular_Crystal_Record& crystal, std::optional<int> n_free = std::nullopt,
                            std::optional<int> n_mol = std::nullopt);

// Every field of source into destination, each per-atom array with the source's extent (an array the
// source lacks is absent afterwards); the two records share nothing. Copying a record into itself
// leaves it as it is.
void Copy_Molecule(const Molecule_Record& source, Molecule_Record& destination);

// ---------------------------------------------------------------------------------------------
// Coordinate conversions
//
// Each works on a full copy of the molecule and delivers it into result when one is given, else back
// into the molecule. A result record other than the molecule is emptied before any check; one that is
// the molecule itself converts it in place. On a refusal Molecule_Error is set, its message names the
// routine, and the molecule is left as it was.
//
// Z-matrix torsions carry the library's sign (ORVL_Geometry_Calculations::Torsion_Angle), so that a
// Z-matrix made by Cartesian_to_Zmatrix rebuilds the same molecule.

// Z-matrix ("Z") to Cartesian ("C") in the molecule's own frame: atom 1 at the origin, atom 2 on +x,
// atom 3 in the xy plane. Torsions are first brought into (-180, 180], so 270 places as -90. An atom from
// the fourth on with a 0 among N1, N2, N3 keeps its three values as x, y, z. Refused: fewer than three
// atoms, a connectivity number outside 0 to N, coincident or collinear reference atoms.
void Zmatrix_to_Cartesian(Molecule_Record& molecule, Molecule_Record* result = nullptr);
// Cartesian to fractional: centre + Orth_Cr_cel (R x); R is the stored matrix when Euler_Known, else
// Euler_Rotation_Matrix of the angles, then stored with Euler_Known set. Needs In_Crystal.
void Cartesian_to_Fractional(Molecule_Record& molecule, const ORVL_Cell_Metrics::Cell_Type& cell,
                             Molecule_Record* result = nullptr);
// Cartesian to spherical (r, theta, phi in degrees) about the frame's origin.
void Cartesian_to_Spherical(Molecule_Record& molecule, Molecule_Record* result = nullptr);
// Spherical to Cartesian: x = sin(theta) cos(phi) r, y = sin(theta) sin(phi) r, z = cos(theta) r.
void Spherical_to_Cartesian(Molecule_Record& molecule, Molecule_Record* result = nullptr);
// Fractional to Cartesian. In a crystal: R^T Cr_Orth_cel (x - centre), R as for Cartesian_to_Fractional.
// A free molecule: Cr_Orth_cel x, then put into the frame of its atoms 1, 2, 3 (Fix_Orient_Cartesian);
// when that fails nothing is delivered.
void Fractional_to_Cartesian(Molecule_Record& molecule, const ORVL_Cell_Metrics::Cell_Type& cell,
                             Molecule_Record* result = nullptr);
// Cartesian to Z-matrix. Without a valid connectivity (Connectivity_Complete false), Connectivity is run
// on the molecule itself with the bond window [dmin, dmax] (0.6 and 3.0 by default), which may renumber
// its atoms. A molecule in a crystal has its orientation re-expressed for the Z-matrix frame (the angles
// in its own convention) and, with a cell, its centre moved to atom 1; without a cell atom 1 must lie at
// the origin.
void Cartesian_to_Zmatrix(Molecule_Record& molecule, Molecule_Record* result = nullptr,
                          const ORVL_Cell_Metrics::Cell_Type* cell = nullptr, std::optional<float> dmin = std::nullopt,
                          std::optional<float> dmax = std::nullopt);

// The composite conversions run their two steps on a working copy with the caller's error state set
// aside, and deliver only when both succeed; a success leaves the caller's error state as it was.
void Zmatrix_to_Fractional(Molecule_Record& molecule, const ORVL_Cell_Metrics::Cell_Type& cell,
                           Molecule_Record* result = nullptr);
void Spherical_to_Fractional(Molecule_Record& molecule, const ORVL_Cell_Metrics::Cell_Type& cell,
                             Molecule_Record* result = nullptr);
void Zmatrix_to_Spherical(Molecule_Record& molecule, Molecule_Record* result = nullptr);
void Fractional_to_Spherical(Molecule_Record& molecule, const ORVL_Cell_Metrics::Cell_Type& cell,
                             Molecule_Record* result = nullptr);
void Fractional_to_Zmatrix(Molecule_Record& molecule, const ORVL_Cell_Metrics::Cell_Type& cell,
                           Molecule_Record* result = nullptr);
void Spherical_to_Zmatrix(Molecule_Record& molecule, Molecule_Record* result = nullptr,
                          const ORVL_Cell_Metrics::Cell_Type* cell = nullptr);

// ---------------------------------------------------------------------------------------------
// Reference frame, orientation and connectivity

// Rz(p) Ry(theta) Rz(c), angles in degrees: for the type "E" (Euler angles, upper case only)
// p = phi + 90 and c = chi - 90, for any other type (polar angles) p = phi and c = chi.
void Euler_Rotation_Matrix(std::string_view type, float phi, float theta, float chi, vx::rt::M3<float>& matrix);

// Puts the origin, X-axis and XY-plane atoms (1, 2, 3 when absent) first, as atoms 1, 2, 3, the others
// following in their order; every per-atom value moves with its atom and, with a valid connectivity, the
// connectivity is renumbered to name the same atoms. Clears the error state first. Refused: equal
// numbers, numbers outside the molecule, and (with a result record) a molecule without atoms.
void Fix_Reference(Molecule_Record& molecule, Molecule_Record* result = nullptr, std::optional<int> origin = std::nullopt,
                   std::optional<int> x_axis = std::nullopt, std::optional<int> xy_plane = std::nullopt);

// Moves a Cartesian molecule into the frame of three of its atoms (1, 2, 3 when absent): the origin atom
// at (0, 0, 0), the X-axis atom on +x, the XY-plane atom in the xy plane with y > 0; those atoms become
// atoms 1, 2, 3 (Fix_Reference). axes receives the new axes in the old frame, one per column. Refused:
// what Fix_Reference refuses, fewer than three atoms, and an X-axis atom on the origin atom or an
// XY-plane atom on their line.
void Fix_Orient_Cartesian(Molecule_Record& molecule, Molecule_Record* result = nullptr,
                          std::optional<int> origin = std::nullopt, std::optional<int> x_axis = std::nullopt,
                          std::optional<int> xy_plane = std::nullopt, vx::rt::M3<float>* axes = nullptr);

// The Z-matrix references N1, N2, N3 of every atom of a Cartesian molecule, each an earlier atom, from
// the bonds within [dmin, dmax] (0.6 and 3.0 by default, both ends included; never H to H). When some atom
// has no bonded atom ahead of it the atoms are renumbered once, in place, along the bonds (atoms bonded
// to none go last, in their order). The error state is set, never cleared.
void Connectivity(Molecule_Record& molecule, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Readers, writers, listings, formulas and atom lists
//
// The readers clear the module's error state at their start and set it on the first fault; after a
// failure the record read is unusable. The listings, formulas and point placements report nothing.

// One MOLE or MOLEX block of lines held in memory (the lines of a File_Lines), searched from line first
// to line last. On success first is the block's last line; on failure the line at which reading stopped,
// last + 1 when the range ran out.
void Read_Molecule_Block(const vx::rt::Vec<std::string>& lines, int& first, int last, Molecule_Record& molecule);
// The same instruction read from the open unit from its current line; Z-matrix torsions are brought into
// (-180, 180]. The unit stands after the last line read.
void Read_Molecule_From_Unit(int unit, Molecule_Record& molecule);
// The free atoms of an ATOM list on the open unit into records 1 to count of atoms (label, symbol,
// position, Biso, occupancy and, after VARY, the multipliers of the code line). A count larger than the
// records given is refused before any is written.
void Read_Free_Atoms_From_Unit(int unit, vx::rt::Vec<ORVL_Atoms::Atom_Record>& atoms, int& count);

// Listings, on the unit or the console.
void Write_Free_Atoms(const vx::rt::Vec<ORVL_Atoms::Atom_Record>& atoms, int n, std::optional<int> unit = std::nullopt);
void Write_Molecule(const Molecule_Record& molecule, std::optional<int> unit = std::nullopt);
void Write_Molecular_Crystal(const Molecular_Crystal_Record& crystal, std::optional<int> unit = std::nullopt);

// Chemical formula in order of atomic number with every count written ("H2O1"), and the formula weight
// from the element table, which is released at the end.
void Formula_From_Atom_List(const ORVL_Atoms::Atom_List& atoms, vx::rt::TextRef formula, float* weight = nullptr);
void Formula_From_Molecular_Crystal(const Molecular_Crystal_Record& crystal, vx::rt::TextRef formula,
                                    float* weight = nullptr);
void Formula_From_Molecule(const Molecule_Record& molecule, vx::rt::TextRef formula, float* weight = nullptr);

// The atom bonded to a at (distance, bond angle at a towards b, torsion about a-b towards c), and the inverse
// from four Cartesian points, with the library's torsion sign. Reference points that fix no frame set the
// error state (the point is left on a; the angles of an atom on its reference atom are 0).
void Zmatrix_To_Cartesian_Point(const vx::rt::V3<float>& internal, vx::rt::V3<float>& point,
                                const vx::rt::V3<float>& a, const vx::rt::V3<float>& b, const vx::rt::V3<float>& c);
void Cartesian_To_Zmatrix_Point(vx::rt::V3<float>& internal, const vx::rt::V3<float>& p1, const vx::rt::V3<float>& p2,
                                const vx::rt::V3<float>& p3, const vx::rt::V3<float>& p4);

// The atoms of the molecule in the coordinate type asked for (first character after leading blanks; "F"
// when absent), converted on a copy; the molecule is not changed. A conversion to or from fractional
// coordinates without a cell sets "You need the Cell_Type on this routine". Any failure leaves the list empty.
void Molecule_To_Atom_List(const Molecule_Record& molecule, ORVL_Atoms::Atom_List& atoms,
                           std::optional<std::string_view> coordinates_type = std::nullopt,
                           const std::optional<ORVL_Cell_Metrics::Cell_Type>& cell = std::nullopt);
// The free atoms, then the atoms of each molecule with atoms and in the crystal, in fractional coordinates of
// the crystal's cell. The list holds only the atoms converted; a failure stops at that molecule.
void Molecular_Crystal_To_Atom_List(const Molecular_Crystal_Record& crystal, ORVL_Atoms::Atom_List& atoms);

}  // namespace ORVL_Molecular_Crystals
