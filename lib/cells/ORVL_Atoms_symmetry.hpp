// Atoms under space-group symmetry: expansion to the cell, merging with map peaks, cell listings and tensor constraints.
#pragma once

#include <optional>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/array.hpp"
#include "rt/text.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace ORVL_Atoms {

// Every distinct image of every active atom, reduced into the cell; images on one site are merged
// and their occupancies summed. all_operators false leaves out the centring translations.
void Expand_Atoms_To_Cell(const ORVL_Crystallographic_Symmetry::Space_Group& group, const Atom_List& atoms,
                          Atom_List& result, bool all_operators);

// Atoms and map peaks as one list: an atom with a peak within 0.25 A carries the peak's number in
// its chemical symbol; a peak near no atom becomes an entry "Pk_<place>" with symbol "**".
// peaks holds one column per peak: x, y, z, then the value taken as occupancy.
void Merge_Peaks_With_Atoms(const ORVL_Cell_Metrics::Cell_Type& cell, const Atom_List& atoms, int n_peaks,
                            const vx::rt::Mat<float>& peaks, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                            Atom_List& result);

// The positions of each atom in a primitive or the conventional cell, stored in a caller-allocated
// cell atom list. Writes each atom's Multiplicity. Positions beyond the room of the list are not
// stored and raise the module's error state.
void List_Atoms_In_Cell(int unit, bool print, bool conventional, const ORVL_Crystallographic_Symmetry::Space_Group& group,
                        Atom_List& atoms, Cell_Atom_List& result);

// The positions of one atom in the conventional cell, reduced into the cell.
struct Atom_Orbit {
  int Position_Count = 0;
  vx::rt::Text<2> Chemical_Symbol;
  vx::rt::Vec<vx::rt::Text<20>> Labels;
  vx::rt::Mat<float> Positions;
};

struct Atom_Orbit_List {
  int Atom_Count = 0;
  vx::rt::Vec<Atom_Orbit> Orbits;
};

void List_Atom_Orbits(const ORVL_Crystallographic_Symmetry::Space_Group& group, const ORVL_Cell_Metrics::Cell_Type& cell,
                      const Atom_List& atoms, Atom_Orbit_List& result, std::optional<int> unit = std::nullopt);

// Relations that the site symmetry imposes on a symmetric tensor (11, 22, 33, 12, 13, 23): values,
// refinement codes and multipliers are made to obey them. The site operators are found here from
// the position, or given as op_list(1..n_ops) (entry 1 stands for the identity; at most 48 are
// read, entries that are no operator of the group are passed over).
void Set_Tensor_Constraints(const vx::rt::V3<float>& position, vx::rt::FVec<float, 6>& TensVal,
                            const ORVL_Crystallographic_Symmetry::Space_Group& group, int& counter,
                            vx::rt::FVec<int, 6>& codes, vx::rt::FVec<float, 6>& multipliers,
                            std::optional<int> unit = std::nullopt);
void Set_Tensor_Constraints(const vx::rt::V3<float>& position, vx::rt::FVec<float, 6>& TensVal,
                            const ORVL_Crystallographic_Symmetry::Space_Group& group, int& counter,
                            vx::rt::FVec<int, 6>& codes, vx::rt::FVec<float, 6>& multipliers, int n_ops,
                            const vx::rt::Vec<int>& op_list, std::optional<int> unit = std::nullopt);

}  // namespace ORVL_Atoms
