#include "molecules/ORVL_Molecular_Crystals.hpp"

namespace ORVL_Molecular_Crystals {

void Init_Molecule(Molecule_Record& molecule, std::optional<int> n_atoms) {
  // A fresh record releases the old arrays and blanks every text.
  molecule = Molecule_Record{};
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
