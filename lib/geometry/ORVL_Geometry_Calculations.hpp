// Geometry module: distances, angles and torsions with their standard deviations, rotations and Euler angles, neighbour tables, the restraints file, and labelled point lists.
#pragma once

#include <optional>
#include <string_view>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Geometry_Calculations {

// Module error state: callers test the flag after the routines that set it.
inline bool Geometry_Error = false;
inline vx::rt::Text<150> Geometry_Error_Message;
inline void Reset_Geometry_Error() {
  Geometry_Error = false;
  Geometry_Error_Message = "";
}

// Labelled points: a name, an integer mark (an orbit or group number of the caller) and fractional
// coordinates, one column per point. Count is the number in use.
struct Point_List {
  int Count = 0;
  vx::rt::Vec<vx::rt::Text<12>> Names;
  vx::rt::Vec<int> Codes;
  vx::rt::Mat<float> Coordinates;
};

// Room for n points, cleared (blank names, zero marks and coordinates, count 0). Status is 1 for n below 1
// (nothing done), else 0. Arrays already allocated keep their size and are cleared.
void Allocate_Point_List(int n, Point_List& points, int& status);
void Release_Point_List(Point_List& points);

// ---- Geometry primitives ----

// ---- Euler angles and orientation ----

// ---- Torsion angles with standard deviations ----

// ---- Atom and point lists in a new setting ----

// ---- Distance and angle tables ----

// The neighbours of every atom of an asymmetric-unit list under the whole symmetry and the lattice: for
// neighbour k of atom i (k = 1..Coordination(i), in the order found) the atom's place in the list, the
// operator that gives it (0 when the filler does not store it), the distance and its standard deviation
// (0 when not stored) and the translation added to the operator's image (cell translation plus centring).
struct Coordination_Table_Record {
  int Atom_Count = 0;
  int Max_Neighbours = 0;
  vx::rt::Vec<int> Coordination;             // (atoms)
  vx::rt::Mat<int> Neighbour_Atoms;          // (max neighbours, atoms)
  vx::rt::Mat<int> Neighbour_Operators;      // (max neighbours, atoms)
  vx::rt::Mat<float> Distances;              // (max neighbours, atoms)
  vx::rt::Mat<float> Distance_Sigmas;        // (max neighbours, atoms)
  vx::rt::Arr3<float> Translations;          // (3, max neighbours, atoms)
};

// The module's one table of neighbours: the last filler's result.
inline Coordination_Table_Record Coordination_Table;

// The largest table allowed, in entries (neighbours times atoms): about 3.8 GB of arrays.
inline constexpr long long Max_Coordination_Entries = 134217728;

// Releases the table, then sizes it for the list's atoms with room for max(atoms x multiplicity,
// trunc((dmax/0.4)^3)) neighbours each, all cleared; max_neighbours is that room. A dmax that is not a
// positive number, or a table beyond Max_Coordination_Entries, is refused with the module's error state:
// the table stays released and max_neighbours is 0.
void Allocate_Coordination_Table(const ORVL_Atoms::Atom_List& atoms, int multiplicity, float dmax,
                                 int& max_neighbours);
void Release_Coordination_Table();

// Fills the table with every distance up to dmax from each atom to the images of all atoms (its own
// included) and, with a unit above 0, lists the distances and, when dangl > 0.001, the angles between
// neighbours up to dangl. Labels are listed by their first 5 characters. Clears the module's error state on
// entry; a full table stops the search at the atom whose neighbours overflow it.
void Print_Distances_Angles(float dmax, float dangl, const ORVL_Cell_Metrics::Cell_Type& cell,
                            const ORVL_Crystallographic_Symmetry::Space_Group& group,
                            const ORVL_Atoms::Atom_List& atoms, std::optional<int> unit = std::nullopt);

// ---- Restraints file ----

// Every distance up to dmax with its standard deviation and the angles between neighbours up to dangl with
// theirs, into the table (operators and deviations included) and, as asked: a listing (listing unit 1 or
// more), the restraints file (the restraints unit, opened on file_name or "ORVL_Restraints.tpcr", replacing
// a file of that name, and closed here) with distances up to rdmax (default dmax) and angles of at least
// ramin (default 45 degrees), and the geometry loops on a CIF unit the caller holds open. Clears the
// module's error state on entry; after a failure the restraints file still ends with its summary.
void Write_Restraints_File(float dmax, float dangl, const ORVL_Cell_Metrics::Cell_Type& cell,
                           const ORVL_Crystallographic_Symmetry::Space_Group& group,
                           const ORVL_Atoms::Atom_List& atoms, std::optional<int> listing_unit = std::nullopt,
                           std::optional<int> restraints_unit = std::nullopt,
                           std::optional<int> cif_unit = std::nullopt,
                           std::optional<std::string_view> file_name = std::nullopt,
                           std::optional<float> rdmax = std::nullopt, std::optional<float> ramin = std::nullopt);

// ---- Distance lists and connectivity ----

}  // namespace ORVL_Geometry_Calculations
