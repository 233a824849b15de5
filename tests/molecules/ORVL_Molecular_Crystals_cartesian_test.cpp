/*
 * Tests the conversion of Cartesian coordinates to a Z-matrix, where an atom is given by distance,
 * angle and torsion against earlier atoms, and the search that chooses those reference atoms.
 * Small molecules have rows that can be checked by hand, while a real structure is converted there
 * and back and compared by distances and signed volumes, which do not depend on the frame. With a
 * result pointer the converted molecule goes there and otherwise replaces the input, but a
 * connectivity search writes to the input in both cases. Failures raise a module-wide flag and
 * message, which is why resets precede the conversions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "support/molecule_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace {

namespace MC = ORVL_Molecular_Crystals;
namespace CM = ORVL_Cell_Metrics;
namespace SF = ORVL_Structure_Files;
using molecule_support::Atom_Row;
using molecule_support::make_molecule;
using molecule_support::message;

// Coordinates are indexed (component, atom), both from 1. In a Z-matrix the three values are
// distance, angle and torsion in degrees; a tolerance of 0 demands exact equality.
void expect_row(const MC::Molecule_Record& m, int i, double a, double b, double c, double tol) {
  SCOPED_TRACE("atom " + std::to_string(i));
  EXPECT_NEAR(m.Coordinates(1, i), a, tol);
  EXPECT_NEAR(m.Coordinates(2, i), b, tol);
  EXPECT_NEAR(m.Coordinates(3, i), c, tol);
}

TEST(CartesianToZmatrix, FirstThreeAtoms) {
  // The third atom may be measured from atom 2 or from atom 1. From B at (1.5, 0, 0) it is 1.5
  // away at 90 degrees; from A it is sqrt(1.5² + 1.5²) = 2.12132 away at 45 degrees.
  for (int n1 : {2, 1}) {
    SCOPED_TRACE("N1 = " + std::to_string(n1));
    MC::reset_err_molecule();
    MC::Molecule_Record m =
        make_molecule({{"A", "C", 0, 0, 0, 5, 5, 5}, {"B", "C", 1.5, 0, 0, 5, 5, 5}, {"C", "C", 1.5, 1.5, 0, n1, 5, 5}}, 'C');
    // With this flag set the given references are used instead of being searched for, so the value
    // of n1 decides the outcome.
    m.Connectivity_Complete = true;
    MC::Molecule_Record z;
    MC::Cartesian_to_Zmatrix(m, &z);
    ASSERT_FALSE(MC::Molecule_Error) << message();
    EXPECT_EQ(z.Coordinates_Type.trimmed(), "Z");
    expect_row(z, 1, 0, 0, 0, 0);
    expect_row(z, 2, 1.5, 0, 0, 1e-6);
    if (n1 == 2)
      expect_row(z, 3, 1.5, 90, 0, 1e-4);
    else
      expect_row(z, 3, 2.12132, 45, 0, 1e-4);
    // The second reference of atom 3 is whichever of atoms 1 and 2 is not the first. The 5s in the
    // input must vanish, because the first three atoms have fewer than three earlier atoms to
    // refer to.
    const std::vector<int> c{z.Connected_Atoms(1, 3), z.Connected_Atoms(2, 3), z.Connected_Atoms(3, 3)};
    EXPECT_EQ(c, n1 == 2 ? (std::vector<int>{2, 1, 0}) : (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(z.Connected_Atoms(1, 1) + z.Connected_Atoms(2, 2) + z.Connected_Atoms(3, 2), 0);
    EXPECT_EQ(z.Connected_Atoms(1, 2), 1);
    // The result went to z, so the input keeps its coordinate type.
    EXPECT_EQ(m.Coordinates_Type.trimmed(), "C");
  }
}

TEST(CartesianToZmatrix, TransTorsionIsStoredAs180) {
  MC::reset_err_molecule();
  MC::Molecule_Record m = make_molecule(
      {{"A", "C", 0, 0, 0}, {"B", "C", 1.5, 0, 0}, {"C", "C", 1.5, 1.5, 0}, {"D", "C", 3.0, 1.5, 0, 3, 2, 1}}, 'C');
  m.Connectivity_Complete = true;
  MC::Cartesian_to_Zmatrix(m);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  // D leaves C on the side opposite to A, a torsion of half a turn. The sign matters here: -180
  // describes the same geometry but would miss the expected value by 360.
  expect_row(m, 4, 1.5, 90, 180, 1e-4);
}

TEST(CartesianToZmatrix, MoleculeInTheCrystal) {
  MC::reset_err_molecule();
  // Builds a placed molecule whose first atom is x1 away from the origin along each axis, with B
  // on x and C on y. At x1 = 0 it already lies in the frame of its first three atoms.
  auto frame = [](double x1) {
    MC::Molecule_Record m = make_molecule({{"A", "C", x1, x1, x1}, {"B", "C", 1, 0, 0}, {"C", "C", 0, 1, 0}}, 'C');
    m.In_Crystal = true;
    m.Angle_Type = "P";
    return m;
  };
  MC::Molecule_Record m = frame(0.0);
  MC::Cartesian_to_Zmatrix(m);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  // The molecule is already in its own frame, so the orientation is the identity and the angles
  // that go with it are zero.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m.Orientation_Matrix(i, j), i == j ? 1.0 : 0.0, 1e-6);
  EXPECT_TRUE(m.Euler_Known);
  expect_row(m, 1, 0, 0, 0, 0);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(m.Orientation(k), 0.0, 1e-4);

  // An offset of 0.001 still counts as lying at the origin, while 0.01 below does not. Moving a
  // placed molecule would also move its centre, and that takes a cell.
  MC::Molecule_Record near = frame(0.001);
  MC::Cartesian_to_Zmatrix(near);
  EXPECT_FALSE(MC::Molecule_Error) << message();
  MC::Molecule_Record off = make_molecule({{"A", "C", 0.01, 0, 0}, {"B", "C", 1, 0, 0}, {"C", "C", 0, 1, 0}}, 'C');
  off.In_Crystal = true;
  // The result starts with three atoms, so finding none afterwards shows that a failure clears it.
  MC::Molecule_Record result = frame(0.0);
  MC::Cartesian_to_Zmatrix(off, &result);
  EXPECT_EQ(message(), "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided");
  EXPECT_EQ(result.N_Atoms, 0);
  // A free molecule keeps its placement and may lie anywhere.
  MC::reset_err_molecule();
  MC::Molecule_Record free = frame(5.0);
  free.In_Crystal = false;
  free.Centre = {0.1f, 0.2f, 0.3f};
  MC::Cartesian_to_Zmatrix(free);
  EXPECT_FALSE(MC::Molecule_Error) << message();
  EXPECT_EQ(free.Centre, (vx::rt::V3<float>{0.1f, 0.2f, 0.3f}));
  // No orientation is worked out for a molecule outside the crystal, so the flag stays down.
  EXPECT_FALSE(free.Euler_Known);
}

TEST(CartesianToZmatrix, Refusals) {
  struct Case {
    std::string what;
    MC::Molecule_Record molecule;
    std::string message;
  };
  const std::string e = "Error in Cartesian_to_Zmatrix: ";
  // D has a zero as its second reference. The copies below differ from it in one property each,
  // and since the lower-case copy is refused for its type, the type must be tested before the
  // connectivity.
  MC::Molecule_Record square = make_molecule(
      {{"A", "C", 0, 0, 0}, {"B", "C", 1.5, 0, 0}, {"C", "C", 1.5, 1.5, 0}, {"D", "C", 0, 1.5, 0, 3, 0, 1}}, 'C');
  square.Connectivity_Complete = true;
  MC::Molecule_Record beyond = square;
  // The molecule has four atoms, so reference 7 points past its end.
  beyond.Connected_Atoms(2, 4) = 7;
  MC::Molecule_Record lower = square;
  lower.Coordinates_Type = "c";
  MC::Molecule_Record none;
  none.Coordinates_Type = "C";
  MC::Molecule_Record coincident = make_molecule({{"A", "C", 0, 0, 0}, {"B", "C", 0, 0, 0}, {"C", "C", 1.5, 1.5, 0}}, 'C');
  coincident.Connectivity_Complete = true;
  // A, B and C lie on the x axis. C itself is acceptable with an angle of 180 degrees, but the
  // three fix no plane for a torsion, so the first atom refused is D.
  MC::Molecule_Record collinear = make_molecule(
      {{"A", "C", 0, 0, 0}, {"B", "C", 1.5, 0, 0}, {"C", "C", 3, 0, 0}, {"D", "C", 0, 1.5, 0, 1, 2, 3}}, 'C');
  collinear.Connectivity_Complete = true;
  MC::Molecule_Record lonely = make_molecule({{"A", "C", 0, 0, 0}, {"B", "C", 1.5, 0, 0}, {"C", "C", 1.5, 1.5, 0}}, 'S');
  lonely.Coordinates_Type = "C";
  std::vector<Case> cases = {
      {"lower-case c", lower, e + "the input molecule is not in Cartesian coordinates"},
      {"no atoms", none, e + "Not atoms are defined"},
      {"two atoms", make_molecule({{"A", "C", 0, 0, 0}, {"B", "C", 1, 0, 0}}, 'C'), e + "You need at least three atoms"},
      {"zero reference", square, e + "the connectivity is wrong for atom: D" + std::string(19, ' ')},
      {"reference beyond the molecule", beyond, e + "the connectivity is wrong for atom: D" + std::string(19, ' ')},
      {"coincident atoms", coincident, e + "coincident or collinear reference atoms for atom: B"},
      {"collinear references", collinear, e + "coincident or collinear reference atoms for atom: D"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    MC::reset_err_molecule();
    const MC::Molecule_Record before = c.molecule;
    // The result is loaded with four atoms beforehand, so that an untouched record cannot pass for
    // an emptied one.
    MC::Molecule_Record result = square;
    MC::Cartesian_to_Zmatrix(c.molecule, &result);
    EXPECT_TRUE(MC::Molecule_Error);
    // The label is written at a width of 20 characters, D and 19 blanks. Those blanks are checked
    // on the raw text here, and the trimmed comparison after it makes sure that no further text
    // follows.
    EXPECT_EQ(MC::Molecule_Error_Message.str().substr(0, c.message.size()), c.message);
    EXPECT_EQ(message(), vx::rt::trim(c.message));
    EXPECT_EQ(c.molecule.Coordinates, before.Coordinates);
    EXPECT_EQ(result.N_Atoms, 0);
  }
}

// The non-hydrogen atoms of paracetamol, one molecule of the asymmetric unit.
MC::Molecule_Record paracetamol(bool with_hydrogens, CM::Cell_Type& cell) {
  ORVL_Crystallographic_Symmetry::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
  SF::Read_Structure_File(std::string(VX_TEST_DATA_DIR) + "/structfiles/real/paracetamol.cif", cell, group, atoms,
                          "cif");
  EXPECT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  std::vector<Atom_Row> rows;
  for (int i = 1; i <= atoms.Atom_Count; ++i) {
    const ORVL_Atoms::Atom_Record& a = atoms.Atoms(i);
    // Leaving out the hydrogens gives 13 atoms; with them there are 26.
    if (!with_hydrogens && a.Chemical_Symbol.trimmed() == "H") continue;
    // The file gives fractional positions, and the cell matrix turns them into Cartesian ones,
    // since the molecule built below is declared as type C.
    const vx::rt::V3<float> x = vx::rt::matmul(cell.Cr_Orth_cel, a.Position);
    rows.push_back({a.Label.trimmed(), a.Chemical_Symbol.trimmed(), x(1), x(2), x(3)});
  }
  return make_molecule(rows, 'C');
}

TEST(CartesianToZmatrix, ParacetamolRoundTrip) {
  CM::Cell_Type cell;
  // Connectivity_Complete is not set, so the conversion has to search for the references itself.
  MC::Molecule_Record c = paracetamol(false, cell);
  ASSERT_EQ(c.N_Atoms, 13);
  MC::reset_err_molecule();
  MC::Molecule_Record z, back;
  MC::Cartesian_to_Zmatrix(c, &z);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  // The search stores its references and new atom order in c although the result goes to z. The
  // comparisons below rely on this, because they match atoms of c and back by index.
  EXPECT_TRUE(c.Connectivity_Complete);
  MC::Zmatrix_to_Cartesian(z, &back);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  // c is in the order the connectivity search left it, which the Z-matrix keeps.
  for (int i = 1; i <= c.N_Atoms; ++i) {
    EXPECT_EQ(back.Atom_Labels(i).trimmed(), c.Atom_Labels(i).trimmed());
    // The molecule comes back in the frame of its first three atoms, so coordinates cannot be
    // compared directly but distances can. They are the same for a mirror image, however, so
    // handedness is checked separately below.
    for (int j = i + 1; j <= c.N_Atoms; ++j)
      EXPECT_NEAR(molecule_support::distance(back, i, j), molecule_support::distance(c, i, j), 1e-4)
          << c.Atom_Labels(i).trimmed() << "-" << c.Atom_Labels(j).trimmed();
  }
  // The same handedness: the signed volume of every placed atom with its references.
  for (int i = 4; i <= c.N_Atoms; ++i) {
    // Both volumes use the references of c, so the same four atoms are compared on either side. A
    // torsion of the wrong sign would flip the sign of v1.
    const double v0 = molecule_support::chirality(c, i, c.Connected_Atoms(1, i), c.Connected_Atoms(2, i), c.Connected_Atoms(3, i));
    const double v1 = molecule_support::chirality(back, i, c.Connected_Atoms(1, i), c.Connected_Atoms(2, i), c.Connected_Atoms(3, i));
    EXPECT_NEAR(v1, v0, 1e-3) << "atom " << i;
  }
}

TEST(Connectivity, ParacetamolWithHydrogens) {
  CM::Cell_Type cell;
  MC::Molecule_Record m = paracetamol(true, cell);
  ASSERT_EQ(m.N_Atoms, 26);
  // The search reorders m in place, so a copy is kept to check the atoms against afterwards.
  const MC::Molecule_Record given = m;
  MC::reset_err_molecule();
  MC::Connectivity(m);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  // O1 is followed by H11, then O2 which bonds to neither: the atoms are renumbered, once.
  EXPECT_EQ(m.Atom_Labels(1).trimmed(), "O1");
  EXPECT_NE(m.Atom_Labels(3).trimmed(), "O2");
  auto hydrogen = [&m](int i) { return m.Atom_Types(i).trimmed() == "H"; };
  // The test's own bond rule: 0.6 to 3.0 apart, and never two hydrogens. The loop below uses it to
  // work out the expected references independently.
  auto bonded = [&m, &hydrogen](int i, int j) {
    const double d = molecule_support::distance(m, i, j);
    return d >= 0.6 && d <= 3.0 && !(hydrogen(i) && hydrogen(j));
  };
  for (int i = 2; i <= m.N_Atoms; ++i) {
    SCOPED_TRACE(m.Atom_Labels(i).trimmed());
    const int n1 = m.Connected_Atoms(1, i);
    // Every atom hangs on the nearest bonded atom ahead of it, never H on H.
    int nearest = 0;
    // Only atoms with a lower number qualify, because a Z-matrix row can refer only to atoms that
    // are already placed. The strict comparison keeps the earlier of two equally near atoms.
    for (int j = 1; j < i; ++j)
      if (bonded(i, j) && (nearest == 0 || molecule_support::distance(m, i, j) < molecule_support::distance(m, i, nearest)))
        nearest = j;
    // An atom with no bonded atom ahead of it falls back on atom 1.
    EXPECT_EQ(n1, nearest == 0 ? 1 : nearest);
    if (nearest != 0) {
      EXPECT_TRUE(bonded(i, n1));
    }
    // Atom 2 needs one reference, atom 3 two, and later atoms three.
    const int needed = std::min(i - 1, 3);
    std::vector<int> refs;
    for (int k = 1; k <= needed; ++k) {
      const int r = m.Connected_Atoms(k, i);
      EXPECT_GE(r, 1);
      EXPECT_LT(r, i);
      // The references of one atom must differ from each other, since a repeated one leaves the
      // angle or torsion undefined.
      for (int q : refs) EXPECT_NE(q, r);
      refs.push_back(r);
    }
  }
  // Every atom of the file is still there once, with its own values.
  for (int i = 1; i <= given.N_Atoms; ++i) {
    int found = 0;
    for (int j = 1; j <= m.N_Atoms; ++j)
      if (m.Atom_Labels(j).trimmed() == given.Atom_Labels(i).trimmed()) {
        ++found;
        // Exact equality is meant here: renumbering moves the values along with their atom and
        // must not recompute them.
        EXPECT_EQ(m.Coordinates(1, j), given.Coordinates(1, i));
        EXPECT_EQ(m.Biso(j), given.Biso(i));
      }
    // A count of 1 rules out both a lost atom and one copied twice during the reordering.
    EXPECT_EQ(found, 1) << given.Atom_Labels(i).trimmed();
  }
}

}  // namespace
