/*
 * Checks how single molecules and whole molecular crystals are flattened into atom lists, in
 * Cartesian or fractional coordinates. The helper molecules put atom i on the x axis at shift + i
 * and sit at the centre of a cubic cell of edge 10, so the expected fractional values can be
 * worked out by hand. Errors are reported through the module-wide Molecule_Error and
 * Molecule_Error_Message, so a test that ends with the flag raised clears it before the next one
 * runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "support/molecule_support.hpp"

namespace {

namespace MC = ORVL_Molecular_Crystals;
using molecule_support::make_molecule;

ORVL_Cell_Metrics::Cell_Type cubic10() {
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics({10.f, 10.f, 10.f}, {90.f, 90.f, 90.f}, cell);
  return cell;
}

MC::Molecule_Record placed(int n, float shift) {
  std::vector<molecule_support::Atom_Row> rows;
  for (int i = 1; i <= n; ++i) rows.push_back({"A" + std::to_string(i), "FE2+", shift + i, 0.0, 0.0});
  MC::Molecule_Record m = make_molecule(rows, 'C');
  // The expectations below count on an unturned molecule: only the cell and this centre act, so x
  // = 2 becomes 2 / 10 + 0.5 = 0.7.
  m.In_Crystal = true;
  m.Angle_Type = "P";
  m.Centre = {0.5f, 0.5f, 0.5f};
  return m;
}

TEST(Molecule_Atom_List, TargetTypeCellAndRecordFields) {
  MC::Molecule_Record m = placed(2, 0.0f);
  // Different values in each field show where it lands: Coordinate_Codes end up in
  // Position_Multiplier, Coordinate_Params in Position_Code, and the occupancy and B values in
  // their scalar counterparts.
  m.Coordinate_Codes(2, 1) = 11.0f;
  m.Coordinate_Params(2, 1) = 3;
  m.Occ_Codes(1) = 21.0f;
  m.Biso_Params(1) = 4;
  m.Atomic_Numbers(1) = 26;
  ORVL_Atoms::Atom_List atoms;

  MC::reset_err_molecule();
  MC::Molecule_To_Atom_List(m, atoms);  // fractional by default, which needs the cell
  EXPECT_TRUE(MC::Molecule_Error);
  EXPECT_EQ(MC::Molecule_Error_Message.trimmed(), "You need the Cell_Type on this routine");
  EXPECT_EQ(atoms.Atom_Count, 0);

  MC::reset_err_molecule();
  MC::Molecule_To_Atom_List(m, atoms, "C");
  ASSERT_FALSE(MC::Molecule_Error);
  ASSERT_EQ(atoms.Atom_Count, 2);
  const ORVL_Atoms::Atom_Record& a = atoms.Atoms(1);
  EXPECT_EQ(a.Label.trimmed(), "A1");
  EXPECT_EQ(a.Scattering_Symbol.view(), "FE2+");
  // The element comes from the scattering type without its charge and with normal case, FE2+ to
  // Fe.
  EXPECT_EQ(a.Chemical_Symbol.view(), "Fe");
  EXPECT_EQ(a.Atomic_Number, 26);
  EXPECT_EQ(a.Multiplicity, 1);
  EXPECT_TRUE(a.Active);
  EXPECT_FLOAT_EQ(a.Position(1), 1.0f);
  EXPECT_FLOAT_EQ(a.Position_Multiplier(2), 11.0f);
  EXPECT_EQ(a.Position_Code(2), 3);
  EXPECT_FLOAT_EQ(a.Occupancy_Multiplier, 21.0f);
  EXPECT_EQ(a.B_Iso_Code, 4);
  EXPECT_FLOAT_EQ(a.B_Iso, 1.0f);
  EXPECT_EQ(a.Thermal_Kind.view(), "isotr");
  EXPECT_EQ(a.Displacement_Kind.view(), "none");

  // One blank ahead of the F still selects the fractional target.
  MC::Molecule_To_Atom_List(m, atoms, " F", cubic10());
  ASSERT_FALSE(MC::Molecule_Error) << MC::Molecule_Error_Message.trimmed();
  EXPECT_NEAR(atoms.Atoms(2).Position(1), 0.7f, 1e-6);
  EXPECT_NEAR(atoms.Atoms(2).Position(2), 0.5f, 1e-6);
  EXPECT_EQ(m.Coordinates_Type.view(), "C");  // the molecule itself is not converted

  // Two blanks and a lower-case z select no target; a lower-case c molecule is never converted.
  MC::Molecule_To_Atom_List(m, atoms, "  z");
  EXPECT_FLOAT_EQ(atoms.Atoms(2).Position(1), 2.0f);
  MC::Molecule_Record lower = m;
  lower.Coordinates_Type = "c";
  MC::Molecule_To_Atom_List(lower, atoms, "F", cubic10());
  EXPECT_FALSE(MC::Molecule_Error);
  EXPECT_FLOAT_EQ(atoms.Atoms(2).Position(1), 2.0f);

  MC::Molecule_Record empty;
  // No cell is passed here, yet no error is raised: a molecule without atoms just empties the
  // list.
  MC::Molecule_To_Atom_List(empty, atoms, "F");
  EXPECT_FALSE(MC::Molecule_Error);
  EXPECT_EQ(atoms.Atom_Count, 0);
}

TEST(Molecule_Atom_List, AFlagLeftByAnEarlierCallDoesNotEmptyTheList) {
  MC::Molecule_Record m = placed(3, 0.0f);
  MC::Molecule_Error = true;
  MC::Molecule_Error_Message = "earlier";
  ORVL_Atoms::Atom_List atoms;
  // Success has to be judged from this conversion alone, since testing the shared flag would
  // mistake the earlier error for a new one and drop the three atoms.
  MC::Molecule_To_Atom_List(m, atoms, "F", cubic10());
  EXPECT_EQ(atoms.Atom_Count, 3);
  EXPECT_TRUE(MC::Molecule_Error);  // the caller's state stands
  EXPECT_EQ(MC::Molecule_Error_Message.trimmed(), "earlier");
  MC::reset_err_molecule();
}

TEST(Crystal_Atom_List, FreeAtomsThenTheAtomsOfPlacedMolecules) {
  MC::Molecular_Crystal_Record crystal;
  MC::Init_Molecular_Crystal(crystal, 3, 3);
  crystal.Cell = cubic10();
  for (int i = 1; i <= 3; ++i) crystal.Free_Atoms(i).Label = "F" + std::to_string(i);
  crystal.Molecules(1) = placed(4, 0.0f);
  crystal.Molecules(2) = placed(2, 0.0f);
  crystal.Molecules(2).In_Crystal = false;  // not placed: no atoms of it in the list
  crystal.Molecules(3) = placed(5, 1.0f);
  MC::reset_err_molecule();
  ORVL_Atoms::Atom_List atoms;
  MC::Molecular_Crystal_To_Atom_List(crystal, atoms);
  ASSERT_FALSE(MC::Molecule_Error) << MC::Molecule_Error_Message.trimmed();
  // 3 free atoms, 4 of molecule 1 and 5 of molecule 3; the 2 atoms of the unplaced molecule are
  // skipped.
  ASSERT_EQ(atoms.Atom_Count, 12);
  EXPECT_EQ(atoms.Atoms(3).Label.trimmed(), "F3");
  EXPECT_EQ(atoms.Atoms(4).Label.trimmed(), "A1");
  EXPECT_NEAR(atoms.Atoms(4).Position(1), 0.6f, 1e-6);
  EXPECT_EQ(atoms.Atoms(12).Label.trimmed(), "A5");
  // A5 lies at x = 1 + 5 = 6, which gives 0.6 + 0.5 = 1.1; the position is not folded back into
  // the cell.
  EXPECT_NEAR(atoms.Atoms(12).Position(1), 1.1f, 1e-6);

  // A molecule that fails stops the list after what was converted before it.
  crystal.Molecules(3).Coordinates_Type = "Z";
  crystal.Molecules(3).Connected_Atoms(1, 4) = 9;  // no such atom
  MC::Molecular_Crystal_To_Atom_List(crystal, atoms);
  EXPECT_TRUE(MC::Molecule_Error);
  // The 3 free atoms and the 4 of molecule 1 remain, and nothing of the failed molecule.
  ASSERT_EQ(atoms.Atom_Count, 7);
  EXPECT_EQ(atoms.Atoms(7).Label.trimmed(), "A4");
  MC::reset_err_molecule();

  MC::Init_Molecular_Crystal(crystal);
  // The list still holds 7 atoms at this point, so a count of 0 shows that it is emptied and not
  // merely left alone.
  MC::Molecular_Crystal_To_Atom_List(crystal, atoms);
  EXPECT_EQ(atoms.Atom_Count, 0);
}

}  // namespace
