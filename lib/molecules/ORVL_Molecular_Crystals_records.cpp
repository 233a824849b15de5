/*
 * Empties, sizes and copies molecule and crystal records, whose atom data lie in parallel arrays
 * with one element or one column per atom. Init_Molecule lays these arrays out, Arrays_Hold_Atoms
 * tests a record against the same layout and Copy_Atom moves one atom through all of them. An
 * array added to the record therefore has to be added in all three places. Init_Molecular_Crystal
 * builds the outer record and leaves its molecules without atoms.
 */
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "molecules/ORVL_Molecular_Crystals_internal.hpp"

namespace ORVL_Molecular_Crystals {

void Init_Molecule(Molecule_Record& molecule, std::optional<int> n_atoms) {
  // A fresh record releases the old arrays and blanks every text.
  molecule = Molecule_Record{};
  // Without a count, or with one below 1, the record stays empty and its arrays unallocated.
  if (!n_atoms || *n_atoms < 1) return;
  const int n = *n_atoms;
  molecule.N_Atoms = n;
  molecule.Atom_Labels.allocate(n);
  molecule.Atom_Types.allocate(n);
  molecule.Atomic_Numbers.allocate(n, 0);
  molecule.Pair_Slots.allocate(2, n, 0);
  molecule.Coordinates.allocate(3, n, 0.0f);
  molecule.Coordinate_Codes.allocate(3, n, 0.0f);
  molecule.Coordinate_Params.allocate(3, n, 0);
  molecule.Biso.allocate(n, 0.0f);
  molecule.Biso_Codes.allocate(n, 0.0f);
  molecule.Biso_Params.allocate(n, 0);
  molecule.Occ.allocate(n, 0.0f);
  molecule.Occ_Codes.allocate(n, 0.0f);
  molecule.Occ_Params.allocate(n, 0);
  molecule.Count_Slots.allocate(n, 0);
  molecule.List_Slots_A.allocate(10, n, 0);
  molecule.List_Slots_B.allocate(10, n, 0);
  molecule.Connected_Atoms.allocate(3, n, 0);
}

void Init_Molecular_Crystal(Molecular_Crystal_Record& crystal, std::optional<int> n_free,
                            std::optional<int> n_mol) {
  crystal = Molecular_Crystal_Record{};
  if (n_mol && *n_mol >= 1) {
    crystal.N_Mol = *n_mol;
    crystal.Molecules.allocate(*n_mol);
    // The molecules get no atom arrays here; each needs its own Init_Molecule with a count before
    // atoms are stored.
    for (auto& m : crystal.Molecules) Init_Molecule(m);
  }
  if (n_free && *n_free >= 1) {
    crystal.N_Free = *n_free;
    crystal.Free_Atoms.allocate(*n_free);
    for (auto& a : crystal.Free_Atoms) ORVL_Atoms::Init_Atom(a);
  }
}

void Copy_Molecule(const Molecule_Record& source, Molecule_Record& destination) {
  if (&source == &destination) return;
  destination = source;
}

}  // namespace ORVL_Molecular_Crystals

namespace ORVL_Molecular_Crystals::detail {

// Vectors and columns may be larger than N_Atoms, but the number of rows must match exactly,
// because Copy_Atom loops over the rows.
bool Arrays_Hold_Atoms(const Molecule_Record& m) {
  const int n = m.N_Atoms;
  auto vec = [n](const auto& v) { return v.size() >= n; };
  auto mat = [n](const auto& a, int width) { return a.rows() == width && a.cols() >= n; };
  return vec(m.Atom_Labels) && vec(m.Atom_Types) && vec(m.Atomic_Numbers) && mat(m.Pair_Slots, 2) &&
         mat(m.Coordinates, 3) && mat(m.Coordinate_Codes, 3) && mat(m.Coordinate_Params, 3) && vec(m.Biso) &&
         vec(m.Biso_Codes) && vec(m.Biso_Params) && vec(m.Occ) && vec(m.Occ_Codes) && vec(m.Occ_Params) &&
         vec(m.Count_Slots) && mat(m.List_Slots_A, 10) && mat(m.List_Slots_B, 10) && mat(m.Connected_Atoms, 3);
}

// Copies atom i of one record over atom j of another. Both indices are 1-based and must lie within
// the arrays; N_Atoms is left alone in both records.
void Copy_Atom(const Molecule_Record& from, int i, Molecule_Record& to, int j) {
  // The row count is taken from the source, so the target matrix needs at least as many rows.
  auto cols = [i, j](const auto& a, auto& b) {
    for (int k = 1; k <= a.rows(); ++k) b(k, j) = a(k, i);
  };
  to.Atom_Labels(j) = from.Atom_Labels(i);
  to.Atom_Types(j) = from.Atom_Types(i);
  to.Atomic_Numbers(j) = from.Atomic_Numbers(i);
  cols(from.Pair_Slots, to.Pair_Slots);
  cols(from.Coordinates, to.Coordinates);
  cols(from.Coordinate_Codes, to.Coordinate_Codes);
  cols(from.Coordinate_Params, to.Coordinate_Params);
  to.Biso(j) = from.Biso(i);
  to.Biso_Codes(j) = from.Biso_Codes(i);
  to.Biso_Params(j) = from.Biso_Params(i);
  to.Occ(j) = from.Occ(i);
  to.Occ_Codes(j) = from.Occ_Codes(i);
  to.Occ_Params(j) = from.Occ_Params(i);
  to.Count_Slots(j) = from.Count_Slots(i);
  cols(from.List_Slots_A, to.List_Slots_A);
  cols(from.List_Slots_B, to.List_Slots_B);
  cols(from.Connected_Atoms, to.Connected_Atoms);
}

}  // namespace ORVL_Molecular_Crystals::detail
