/*
 * Checks the routines that reorder a molecule's atoms, turn it into a frame set by three of them,
 * build rotation matrices and work out connectivity. Atoms are recognised by their labels, which
 * are joined into one string and compared with the expected order, while values such as Biso show
 * that the rest of the record moved too. Fix_Reference and Fix_Orient_Cartesian write to a result
 * record when given one and otherwise change the molecule in place, and both ways are tested.
 * Failures show in a shared error flag and message, which have to be reset where an earlier call
 * could have set them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "support/molecule_support.hpp"

namespace {

namespace MC = ORVL_Molecular_Crystals;
using molecule_support::Atom_Row;
using molecule_support::make_molecule;
using molecule_support::message;

// Atoms named by single letters, x = their number, with the connectivity given.
MC::Molecule_Record lettered(int n, const std::vector<std::vector<int>>& connectivity = {}) {
  // The atoms lie on the x axis at 1, 2, 3 and so on, which also makes any three of them
  // collinear; the orientation refusals rely on that.
  std::vector<Atom_Row> rows;
  for (int i = 1; i <= n; ++i) {
    Atom_Row r{std::string(1, static_cast<char>('A' + i - 1)), "C", static_cast<double>(i), 0, 0};
    // A connectivity that is given needs a row for each of the n atoms with three entries in it,
    // as the indexing is unchecked.
    if (!connectivity.empty()) {
      r.n1 = connectivity[static_cast<size_t>(i - 1)][0];
      r.n2 = connectivity[static_cast<size_t>(i - 1)][1];
      r.n3 = connectivity[static_cast<size_t>(i - 1)][2];
    }
    rows.push_back(r);
  }
  return make_molecule(rows, 'C');
}

// Joins the trimmed labels without a separator, so H1, O, H2 reads "H1OH2".
std::string order(const MC::Molecule_Record& m) {
  std::string s;
  for (int i = 1; i <= m.N_Atoms; ++i) s += m.Atom_Labels(i).trimmed();
  return s;
}

TEST(FixReference, Reorders) {
  struct Case {
    int n, o, x, p;
    std::string expected;
  };
  // Origin, X-axis and plane atoms come first, in that order, and the others keep their sequence:
  // 4, 6, 2 puts D, F, B ahead of A, C, E. The number 3 is accepted for molecules of one or two
  // atoms, where there is no third atom to move.
  const std::vector<Case> cases = {{6, 4, 6, 2, "DFBACE"}, {5, 1, 2, 5, "ABECD"}, {3, 3, 1, 2, "CAB"},
                                   {5, 1, 4, 2, "ADBCE"},  {4, 1, 2, 3, "ABCD"},  {2, 2, 1, 3, "BA"},
                                   {1, 1, 2, 3, "A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.o) + " " + std::to_string(c.x) + " " + std::to_string(c.p));
    // Set beforehand to show that a successful call clears the flag itself.
    MC::Molecule_Error = true;
    MC::Molecule_Record m = lettered(c.n), result;
    MC::Fix_Reference(m, &result, c.o, c.x, c.p);
    EXPECT_FALSE(MC::Molecule_Error) << message();
    EXPECT_EQ(order(result), c.expected);
    // With a result record the input must stay in its old order; the null pointer further down
    // asks for the change in place.
    EXPECT_EQ(order(m), std::string("ABCDEF").substr(0, static_cast<size_t>(c.n)));
    // Every per-atom value travels with its atom.
    for (int i = 1; i <= result.N_Atoms; ++i)
      EXPECT_EQ(result.Biso(i), static_cast<float>(result.Atom_Labels(i)(1) - 'A' + 1));
    MC::Fix_Reference(m, nullptr, c.o, c.x, c.p);
    EXPECT_EQ(order(m), c.expected);
  }
}

TEST(FixReference, RenumbersAValidConnectivity) {
  // One move, p = 2 and N = 4: 0 and 1 stay, 2 -> 3, 3 -> 4, 4 -> 2, 5 and above stay, for every atom.
  MC::Molecule_Record m = lettered(6, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 5}, {6, 5, 4}});
  // This flag marks the connectivity as valid, and the entries are renumbered on the strength of
  // it.
  m.Connectivity_Complete = true;
  MC::Fix_Reference(m, nullptr, 1, 4, 2);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  EXPECT_EQ(order(m), "ADBCEF");
  // D had 3, 2, 1 and is now atom 2: 3 becomes 4, 2 becomes 3 and 1 stays, giving 4, 3, 1.
  const std::vector<std::vector<int>> expected = {{0, 0, 0}, {4, 3, 1}, {1, 0, 0}, {3, 1, 0}, {2, 4, 5}, {6, 5, 2}};
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(m.Connected_Atoms(k, i), expected[static_cast<size_t>(i - 1)][static_cast<size_t>(k - 1)])
          << "atom " << i << " entry " << k;
  EXPECT_TRUE(m.Connectivity_Complete);

  // Without a valid connectivity the entries move unchanged with their atoms.
  MC::Molecule_Record f = lettered(4, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}});
  MC::Fix_Reference(f, nullptr, 1, 4, 2);
  // The first index is the entry, the second the atom. D, now atom 2, still starts with its old 3,
  // and C, now atom 4, with its old 2.
  EXPECT_EQ(f.Connected_Atoms(1, 2), 3);
  EXPECT_EQ(f.Connected_Atoms(1, 4), 2);
}

TEST(FixReference, Refusals) {
  struct Case {
    int n, o, x, p;
    std::string message;
  };
  const std::string same = "The atom defining origin and X axis is the same";
  const std::string plane = "The atom defining the Plane XY is equal to the origin or that define the X axis";
  // With all three numbers equal, the clash of origin and X axis is the one reported. A third
  // number of 4 is refused for two atoms, although 3 passes in the reordering cases.
  const std::vector<Case> cases = {
      {4, 2, 2, 3, same},
      {4, 2, 2, 2, same},
      {4, 1, 2, 1, plane},
      {4, 1, 3, 3, plane},
      {4, 5, 2, 3, "Error in Fix_Reference: the atom number 5 is outside the molecule"},
      {4, 1, 0, 3, "Error in Fix_Reference: the atom number 0 is outside the molecule"},
      {2, 1, 2, 4, "Error in Fix_Reference: the atom number 4 is outside the molecule"},
      {0, 1, 2, 3, "Error in Fix_Reference: The optional variable was not dimensioned!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    MC::reset_err_molecule();
    MC::Molecule_Record m = c.n > 0 ? lettered(c.n) : MC::Molecule_Record{};
    // Starts with three atoms so that the checks below prove a refusal empties the result instead
    // of leaving old data in it.
    MC::Molecule_Record result = lettered(3);
    const std::string before = order(m);
    MC::Fix_Reference(m, &result, c.o, c.x, c.p);
    EXPECT_TRUE(MC::Molecule_Error);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(order(m), before);
    EXPECT_EQ(result.N_Atoms, 0);
    EXPECT_FALSE(result.Atom_Labels.allocated());
  }
  // Without a result record a molecule without atoms passes when nothing has to move.
  MC::Molecule_Record empty;
  MC::Fix_Reference(empty);
  EXPECT_FALSE(MC::Molecule_Error);
}

TEST(FixOrientCartesian, FrameOfThreeAtoms) {
  MC::reset_err_molecule();
  MC::Molecule_Record m = make_molecule({{"A", "C", 1, 1, 1}, {"B", "C", 3, 1, 1}, {"C", "C", 1, 4, 1}}, 'C'), result;
  vx::rt::M3<float> axes{};
  MC::Fix_Orient_Cartesian(m, &result, std::nullopt, std::nullopt, std::nullopt, &axes);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  // The origin moves from (1, 1, 1) to zero, so B goes from (3, 1, 1) to (2, 0, 0) and C from (1,
  // 4, 1) to (0, 3, 0). The atoms already lie along the axes, hence the identity matrix.
  const std::vector<std::vector<double>> expected = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k)
      EXPECT_NEAR(result.Coordinates(k, i), expected[static_cast<size_t>(i - 1)][static_cast<size_t>(k - 1)], 1e-6);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(axes(i, j), i == j ? 1.0 : 0.0, 1e-6);
  EXPECT_EQ(m.Coordinates(1, 1), 1.0f);

  // Origin 3, X axis 1, plane 2: the third atom comes first, at the origin.
  MC::Fix_Orient_Cartesian(m, nullptr, 3, 1, 2);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  EXPECT_EQ(order(m), "CAB");
  // A is 3 away from C, the new origin, and so lands at x = 3. The plane atom B must get a
  // positive y and a z of zero, which settles the directions of the other two axes.
  EXPECT_NEAR(m.Coordinates(1, 2), 3.0, 1e-6);
  EXPECT_GT(m.Coordinates(2, 3), 0.0f);
  EXPECT_NEAR(m.Coordinates(3, 3), 0.0, 1e-6);
}

TEST(FixOrientCartesian, Refusals) {
  struct Case {
    std::string what;
    MC::Molecule_Record molecule;
    std::string message;
  };
  std::vector<Case> cases = {
      {"same atoms", lettered(3), "The atom defining origin and X axis is the same"},
      {"two atoms", lettered(2), "Error in Fix_Orient_Cartesian: You need at least three atoms"},
      {"coincident", make_molecule({{"A", "C", 1, 1, 1}, {"B", "C", 1, 1, 1}, {"C", "C", 0, 1, 0}}, 'C'),
       "Error in Fix_Orient_Cartesian: the X-axis atom is at the origin atom: B"},
      {"collinear", lettered(3), "Error in Fix_Orient_Cartesian: the XY-plane atom is on the X axis: C"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MC::Molecule_Record before = c.molecule;
    MC::Molecule_Record result = lettered(3);
    // The text in what selects the call: just this case passes atom numbers, so renaming it would
    // send it down the default path, where its collinear atoms give another message.
    if (c.what == "same atoms")
      MC::Fix_Orient_Cartesian(c.molecule, &result, 2, 2, 3);
    else
      MC::Fix_Orient_Cartesian(c.molecule, &result);
    EXPECT_TRUE(MC::Molecule_Error);
    EXPECT_EQ(message(), c.message);
    // A refused call must leave the input coordinates exactly as they were, with no shift or
    // rotation half done.
    EXPECT_EQ(c.molecule.Coordinates, before.Coordinates);
    EXPECT_EQ(result.N_Atoms, 0);
  }
}

TEST(EulerRotationMatrix, PolarAndEulerConventions) {
  struct Case {
    std::string type;
    float a, b, c;
    std::vector<double> rows;  // row by row
  };
  // For "P" the first angle turns about z and the second about y; for "E" the second turns about
  // x. The convention letter is case-sensitive: "e" gives the same matrix as "P" for 0, 90, 0.
  const std::vector<Case> cases = {
      {"P", 0, 0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},   {"E", 0, 0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"P", 90, 0, 0, {0, -1, 0, 1, 0, 0, 0, 0, 1}}, {"P", 0, 90, 0, {0, 0, 1, 0, 1, 0, -1, 0, 0}},
      {"E", 0, 90, 0, {1, 0, 0, 0, 0, 1, 0, -1, 0}}, {"e", 0, 90, 0, {0, 0, 1, 0, 1, 0, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    vx::rt::M3<float> m{};
    MC::Euler_Rotation_Matrix(c.type, c.a, c.b, c.c, m);
    // The expected values are stored by rows from 0, so row 2, column 3 is entry 3 * 1 + 3 - 1 =
    // 5.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), c.rows[static_cast<size_t>(3 * (i - 1) + j - 1)], 1e-6);
  }
}

// The connectivity rows follow the order after the call and use the new atom numbers, not those of
// the input list.
struct Bonded_Case {
  std::string what;
  std::vector<Atom_Row> atoms;
  std::string order;  // labels after the call
  std::vector<std::vector<int>> connectivity;
};

TEST(Connectivity, ReferenceAtomsAndRenumbering) {
  // Each atom refers to earlier atoms, with zeros where there are too few. Distance does not rank
  // all entries: in the five-atom case D ends fifth, 2 away from E and C and 4 from A, yet its row
  // is 2, 1, 3, with E's own reference atom 1 ahead of C. An atom with no bond to an earlier one
  // takes the lowest numbers, as X does with 1, 2, 3.
  const std::vector<Bonded_Case> cases = {
      {"chain in order",
       {{"A", "C", 0, 0, 0}, {"B", "C", 1.5, 0, 0}, {"C", "C", 1.5, 1.5, 0}, {"D", "C", 3.5, 3.5, 0}},
       "ABCD",
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}},
      {"ties go to the lower number",
       {{"A", "C", 0, 0, 0}, {"B", "C", 2, 0, 0}, {"C", "C", 0, 2, 0}, {"D", "C", 1, 1, 0}},
       "ABCD",
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}},
      {"bond at exactly 3.0 keeps the order",
       {{"A", "C", 0, 0, 0}, {"B", "C", 3, 0, 0}, {"C", "C", 1.5, 2, 0}},
       "ABC",
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
      {"beyond 3.0 renumbers",
       {{"A", "C", 0, 0, 0}, {"B", "C", 3.0001, 0, 0}, {"C", "C", 1.5, 2, 0}},
       "ACB",
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
      {"H to H is no bond",
       {{"H1", "H", 0, 0, 0}, {"H2", " H", 1, 0, 0}, {"O", "O", 0.5, 0.8, 0}},
       "H1OH2",
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
      {"lower-case h is not hydrogen",
       {{"H1", "h", 0, 0, 0}, {"H2", "h", 1, 0, 0}, {"O", "O", 0.5, 0.8, 0}},
       "H1H2O",
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
      // Bonds 1-5, 2-3, 3-4, 4-5 only: the list grows in the old numbering to 1, 5, 3, 2, 4.
      {"five atoms renumbered",
       {{"A", "C", 0, 0, 0}, {"B", "C", 8, 0, 0}, {"C", "C", 6, 0, 0}, {"D", "C", 4, 0, 0}, {"E", "C", 2, 0, 0}},
       "AECBD",
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 1, 2}, {2, 1, 3}}},
      {"an atom bonded to none goes last",
       {{"A", "C", 0, 0, 0}, {"X", "C", 50, 0, 0}, {"B", "C", 1.5, 0, 0}, {"C", "C", 1.5, 1.5, 0}},
       "ABCX",
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 3}}},
  };
  for (const Bonded_Case& c : cases) {
    SCOPED_TRACE(c.what);
    MC::reset_err_molecule();
    MC::Molecule_Record m = make_molecule(c.atoms, 'C');
    for (int i = 1; i <= m.N_Atoms; ++i) m.Connected_Atoms(1, i) = 9;  // overwritten
    MC::Connectivity(m);
    EXPECT_FALSE(MC::Molecule_Error) << message();
    EXPECT_EQ(order(m), c.order);
    for (int i = 1; i <= m.N_Atoms; ++i) {
      // Compared as a whole row, so a failure prints all three entries of the atom.
      std::vector<int> got{m.Connected_Atoms(1, i), m.Connected_Atoms(2, i), m.Connected_Atoms(3, i)};
      EXPECT_EQ(got, c.connectivity[static_cast<size_t>(i - 1)]) << "atom " << i;
    }
    // Every per-atom value follows its atom.
    for (int i = 1; i <= m.N_Atoms; ++i)
      for (size_t k = 0; k < c.atoms.size(); ++k)
        if (c.atoms[k].label == m.Atom_Labels(i).trimmed()) {
          // Biso holds the atom's place in the input, k + 1, so it shows where a moved atom came
          // from. The match goes by label, which must therefore be unique within a case.
          EXPECT_EQ(m.Biso(i), static_cast<float>(k + 1));
          EXPECT_EQ(m.Coordinates(1, i), static_cast<float>(c.atoms[k].x));
        }
  }
}

TEST(Connectivity, WrongTypeAndEmpty) {
  MC::reset_err_molecule();
  MC::Molecule_Record m = lettered(3);
  // The type letter is case-sensitive here: "c" is refused and the connectivity stays untouched.
  m.Coordinates_Type = "c";
  const MC::Molecule_Record before = m;
  MC::Connectivity(m);
  EXPECT_EQ(message(), "Error in Connectivity: the input molecule is not in Cartesian coordinates");
  EXPECT_EQ(m.Connected_Atoms, before.Connected_Atoms);
  MC::reset_err_molecule();
  MC::Molecule_Record empty;
  // The Cartesian type is set so that the lack of atoms is the one thing under test; it is no
  // error.
  empty.Coordinates_Type = "C";
  MC::Connectivity(empty);
  EXPECT_FALSE(MC::Molecule_Error);
  MC::Molecule_Record one = lettered(1);
  // A single atom has nothing to refer to, so the stale 4 must be cleared to 0.
  one.Connected_Atoms(1, 1) = 4;
  MC::Connectivity(one);
  EXPECT_EQ(one.Connected_Atoms(1, 1), 0);
}

}  // namespace
