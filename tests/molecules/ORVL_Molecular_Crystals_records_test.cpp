/*
 * Checks the life of molecule and crystal records: sizing, clearing and copying. The helper filled
 * builds a record whose flags and per-atom arrays hold recognisable values, so that anything left
 * over after Init_Molecule or Copy_Molecule is noticed. The error state is shared by the whole
 * module, and these calls are expected to leave it alone.
 */
#include <gtest/gtest.h>

#include "molecules/ORVL_Molecular_Crystals.hpp"

namespace {

namespace MC = ORVL_Molecular_Crystals;

// An empty record has no arrays at all, which is more than arrays of length zero; code that meets
// one must look at N_Atoms or allocated() before indexing.
void expect_empty(const MC::Molecule_Record& m) {
  EXPECT_EQ(m.N_Atoms, 0);
  EXPECT_TRUE(m.Name.blank());
  EXPECT_TRUE(m.Coordinates_Type.blank());
  EXPECT_TRUE(m.Angle_Type.blank());
  EXPECT_TRUE(m.Tensor_Type.blank());
  EXPECT_FALSE(m.In_Crystal || m.Euler_Known || m.Connectivity_Complete);
  EXPECT_FALSE(m.Atom_Labels.allocated() || m.Coordinates.allocated() || m.Connected_Atoms.allocated() ||
               m.List_Slots_B.allocated());
  for (float x : m.Orientation_Matrix.v) EXPECT_EQ(x, 0.0f);  // zero, not the identity
  for (float x : m.Centre.v) EXPECT_EQ(x, 0.0f);
}

// Atom i gets x = i and refers to atom i - 1, so a value found in the wrong column shows which
// atom it came from.
MC::Molecule_Record filled(int n) {
  MC::Molecule_Record m;
  MC::Init_Molecule(m, n);
  m.Name = "old";
  m.Coordinates_Type = "Z";
  m.In_Crystal = m.Euler_Known = m.Connectivity_Complete = true;
  m.Orientation_Matrix(1, 1) = 1.0f;
  for (int i = 1; i <= n; ++i) {
    m.Atom_Labels(i) = "C" + std::to_string(i);
    m.Atom_Types(i) = "C";
    m.Coordinates(1, i) = static_cast<float>(i);
    m.Connected_Atoms(1, i) = i - 1;
  }
  return m;
}

TEST(MoleculeRecords, InitWithoutPositiveCountEmpties) {
  // A missing count, zero and a negative count must all have the same effect.
  for (std::optional<int> n : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{-3}}) {
    MC::Molecule_Record m = filled(4);
    MC::Init_Molecule(m, n);
    // 999 appears in the trace when no count was given.
    SCOPED_TRACE(n ? *n : 999);
    expect_empty(m);
  }
}

TEST(MoleculeRecords, InitResizesAndClearsEverything) {
  MC::Molecule_Record m = filled(10);
  MC::Init_Molecule(m, 3);
  EXPECT_EQ(m.N_Atoms, 3);
  EXPECT_TRUE(m.Name.blank());
  EXPECT_TRUE(m.Coordinates_Type.blank());
  EXPECT_FALSE(m.In_Crystal || m.Euler_Known || m.Connectivity_Complete);
  EXPECT_EQ(m.Orientation_Matrix(1, 1), 0.0f);
  EXPECT_EQ(m.Atom_Labels.size(), 3);
  EXPECT_EQ(m.Coordinates.cols(), 3);
  EXPECT_EQ(m.Coordinates.rows(), 3);
  // The two-dimensional tables have one column per atom and a fixed number of rows.
  EXPECT_EQ(m.Pair_Slots.rows(), 2);
  EXPECT_EQ(m.List_Slots_A.rows(), 10);
  EXPECT_EQ(m.List_Slots_A.cols(), 3);
  EXPECT_EQ(m.Occ_Params.size(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(m.Atom_Labels(i).str(), std::string(20, ' '));
    EXPECT_EQ(m.Atom_Types(i).str(), std::string(4, ' '));
    EXPECT_EQ(m.Coordinates(1, i), 0.0f);
    EXPECT_EQ(m.Connected_Atoms(1, i), 0);
  }
}

TEST(MoleculeRecords, InitLeavesErrorStateAlone) {
  MC::Molecule_Error = true;
  MC::Molecule_Error_Message = "earlier";
  MC::Molecule_Record m;
  MC::Init_Molecule(m, 2);
  EXPECT_TRUE(MC::Molecule_Error);
  EXPECT_EQ(MC::Molecule_Error_Message.trimmed(), "earlier");
  // The reset also keeps the planted error from reaching later tests in the same process.
  MC::reset_err_molecule();
  EXPECT_FALSE(MC::Molecule_Error);
  EXPECT_TRUE(MC::Molecule_Error_Message.blank());
}

TEST(MoleculeRecords, CopyIsDeepAndDropsMissingArrays) {
  MC::Molecule_Record a = filled(3), b = filled(5), empty;
  // The target is larger than the source, so its arrays have to shrink from 5 to 3.
  MC::Copy_Molecule(a, b);
  EXPECT_EQ(b.N_Atoms, 3);
  EXPECT_EQ(b.Atom_Labels.size(), 3);
  b.Coordinates(1, 2) = 99.0f;
  b.Atom_Labels(1) = "X";
  EXPECT_EQ(a.Coordinates(1, 2), 2.0f);
  EXPECT_EQ(a.Atom_Labels(1).trimmed(), "C1");
  // Copying a record onto itself must not release the arrays before they are read.
  MC::Copy_Molecule(a, a);
  EXPECT_EQ(a.N_Atoms, 3);
  EXPECT_EQ(a.Coordinates(1, 3), 3.0f);
  MC::Copy_Molecule(empty, b);
  expect_empty(b);
}

TEST(MoleculeRecords, CrystalSizesMoleculesAndFreeAtoms) {
  MC::Molecular_Crystal c;
  // The free-atom count comes first and the molecule count second; leaving one out means none.
  MC::Init_Molecular_Crystal(c, std::nullopt, 2);
  EXPECT_EQ(c.N_Mol, 2);
  EXPECT_EQ(c.N_Free, 0);
  ASSERT_EQ(c.Molecules.size(), 2);
  EXPECT_EQ(c.Molecules(2).N_Atoms, 0);
  EXPECT_FALSE(c.Free_Atoms.allocated());
  // The second call starts afresh: the two molecules go and three free atoms appear.
  MC::Init_Molecular_Crystal(c, 3, 0);
  EXPECT_EQ(c.N_Mol, 0);
  EXPECT_FALSE(c.Molecules.allocated());
  ASSERT_EQ(c.Free_Atoms.size(), 3);
  EXPECT_EQ(c.Free_Atoms(3).Information.trimmed(), "None");
}

}  // namespace
