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
// inner steps); Fix_Reference and the readers clear it at their start.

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

// ---------------------------------------------------------------------------------------------
// Reference frame, orientation and connectivity

// ---------------------------------------------------------------------------------------------
// Readers, writers, listings, formulas and atom lists

}  // namespace ORVL_Molecular_Crystals
