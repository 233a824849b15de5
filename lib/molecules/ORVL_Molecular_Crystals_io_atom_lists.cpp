// Molecular crystals: a molecule, or a whole molecular crystal, as a plain atom list.
#include <string>
#include <vector>

#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "molecules/ORVL_Molecular_Crystals_internal.hpp"
#include "rt/text.hpp"
#include "scattering/ORVL_Chemical_Tables.hpp"

namespace ORVL_Molecular_Crystals {

using ORVL_Atoms::Atom_List;
using ORVL_Atoms::Atom_Record;
using ORVL_Cell_Metrics::Cell_Type;

namespace {

// Runs the one conversion from the molecule's type source to target on the working record. False, with the
// error state set, when it needs the cell and none is given or when it fails.
bool convert(Molecule_Record& work, char source, char target, const std::optional<Cell_Type>& cell) {
  using Step = void (*)(Molecule_Record&, const Cell_Type&, Molecule_Record*);
  Step with_cell = nullptr;
  void (*without_cell)(Molecule_Record&, Molecule_Record*) = nullptr;
  bool to_zmatrix = false;
  switch (target) {
    case 'C':
      if (source == 'F') with_cell = Fractional_to_Cartesian;
      if (source == 'S') without_cell = Spherical_to_Cartesian;
      if (source == 'Z') without_cell = Zmatrix_to_Cartesian;
      break;
    case 'F':
      if (source == 'C') with_cell = Cartesian_to_Fractional;
      if (source == 'S') with_cell = Spherical_to_Fractional;
      if (source == 'Z') with_cell = Zmatrix_to_Fractional;
      break;
    case 'S':
      if (source == 'C') without_cell = Cartesian_to_Spherical;
      if (source == 'F') with_cell = Fractional_to_Spherical;
      if (source == 'Z') without_cell = Zmatrix_to_Spherical;
      break;
    case 'Z':
      if (source == 'F') with_cell = Fractional_to_Zmatrix;
      to_zmatrix = source == 'C' || source == 'S';
      break;
    default:
      break;
  }
  if (with_cell == nullptr && without_cell == nullptr && !to_zmatrix) return true;
  if (with_cell != nullptr && !cell) {
    detail::Set_Error("You need the Cell_Type on this routine");
    return false;
  }
  // A flag left raised by an earlier call does not make this conversion fail; it stands again after a success.
  const detail::Saved_Error earlier;
  reset_err_molecule();
  const Cell_Type* given = cell ? &*cell : nullptr;
  if (with_cell != nullptr)
    with_cell(work, *cell, nullptr);
  else if (without_cell != nullptr)
    without_cell(work, nullptr);
  else if (source == 'C')
    Cartesian_to_Zmatrix(work, nullptr, given);
  else
    Spherical_to_Zmatrix(work, nullptr, given);
  if (Molecule_Error) return false;
  earlier.restore();
  return true;
}

}  // namespace

void Molecule_To_Atom_List(const Molecule_Record& molecule, Atom_List& atoms,
                           std::optional<std::string_view> coordinates_type, const std::optional<Cell_Type>& cell) {
  ORVL_Atoms::Release_Atom_List(atoms);
  const int n = molecule.N_Atoms < molecule.Atom_Labels.size() ? molecule.N_Atoms : molecule.Atom_Labels.size();
  if (n <= 0) return;
  char target = 'F';
  if (coordinates_type) target = vx::rt::adjustl(*coordinates_type).append(" ")[0];

  Molecule_Record work;
  Init_Molecule(work, molecule.N_Atoms);
  Copy_Molecule(molecule, work);
  // Letter case is kept on both sides: a lower-case type is neither a source nor a target of a conversion.
  if (!convert(work, molecule.Coordinates_Type(1), target, cell)) return;

  ORVL_Atoms::Allocate_Atom_List(n, atoms);
  for (int i = 1; i <= n; ++i) {
    Atom_Record& a = atoms.Atoms(i);
    a.Label = work.Atom_Labels(i).view();
    a.Scattering_Symbol = work.Atom_Types(i).view();
    ORVL_Chemical_Tables::Symbol_From_Label(work.Atom_Types(i).view(), vx::rt::TextRef(a.Chemical_Symbol));
    a.Active = true;
    a.Atomic_Number = work.Atomic_Numbers(i);
    a.Multiplicity = 1;
    for (int k = 1; k <= 3; ++k) {
      a.Position(k) = work.Coordinates(k, i);
      a.Position_Sigma(k) = 0.0f;
      a.Position_Multiplier(k) = work.Coordinate_Codes(k, i);
      a.Position_Code(k) = work.Coordinate_Params(k, i);
    }
    a.Occupancy = work.Occ(i);
    a.Occupancy_Sigma = 0.0f;
    a.Occupancy_Multiplier = work.Occ_Codes(i);
    a.Occupancy_Code = work.Occ_Params(i);
    a.B_Iso = work.Biso(i);
    a.B_Iso_Sigma = 0.0f;
    a.B_Iso_Multiplier = work.Biso_Codes(i);
    a.B_Iso_Code = work.Biso_Params(i);
    a.Displacement_Kind = "none";
    a.Thermal_Kind = "isotr";
  }
}

void Molecular_Crystal_To_Atom_List(const Molecular_Crystal_Record& crystal, Atom_List& atoms) {
  ORVL_Atoms::Release_Atom_List(atoms);
  const int n_free = crystal.N_Free < crystal.Free_Atoms.size() ? crystal.N_Free : crystal.Free_Atoms.size();
  const int n_mol = crystal.N_Mol < crystal.Molecules.size() ? crystal.N_Mol : crystal.Molecules.size();
  std::vector<Atom_Record> all;
  for (int i = 1; i <= n_free; ++i) all.push_back(crystal.Free_Atoms(i));
  // Only molecules placed in the crystal are converted, and only the atoms converted are counted. A flag left
  // raised by an earlier call stops nothing; it stands again when every molecule converts.
  const detail::Saved_Error earlier;
  reset_err_molecule();
  bool failed = false;
  for (int k = 1; k <= n_mol && !failed; ++k) {
    const Molecule_Record& molecule = crystal.Molecules(k);
    if (molecule.N_Atoms <= 0 || !molecule.In_Crystal) continue;
    Atom_List work;
    Molecule_To_Atom_List(molecule, work, "F", crystal.Cell);
    failed = Molecule_Error;
    for (int i = 1; i <= work.Atom_Count; ++i) all.push_back(work.Atoms(i));
  }
  if (!failed) earlier.restore();
  const int total = static_cast<int>(all.size());
  if (total <= 0) return;
  ORVL_Atoms::Allocate_Atom_List(total, atoms);
  for (int i = 1; i <= total; ++i) atoms.Atoms(i) = all[static_cast<size_t>(i - 1)];
}

}  // namespace ORVL_Molecular_Crystals
