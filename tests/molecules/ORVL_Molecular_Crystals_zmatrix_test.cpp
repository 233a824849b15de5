/*
 * Checks the conversion of Z-matrix molecules to Cartesian coordinates against hand-computed
 * positions, refused inputs and reference placements by Open Babel. Molecules are built from rows
 * of label, type, distance, bond angle, torsion and up to three reference atoms, then passed to
 * Zmatrix_to_Cartesian, which works in place or fills a separate result. Atom 1 lies at the
 * origin, atom 2 on the x axis and atom 3 in the xy plane, so positions can be compared directly.
 * The converter does not clear an earlier error, hence the calls to reset_err_molecule before a
 * conversion whose outcome is tested.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/molecule_support.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"

namespace {

namespace MC = ORVL_Molecular_Crystals;
using molecule_support::Atom_Row;
using molecule_support::make_molecule;
using molecule_support::message;

struct Expected_Position {
  int atom;
  double x, y, z;
};

// Only the listed atoms are compared, so a test can leave out those whose place follows from the
// frame.
void expect_positions(const MC::Molecule_Record& m, const std::vector<Expected_Position>& expected, double tol) {
  for (const auto& e : expected) {
    SCOPED_TRACE("atom " + std::to_string(e.atom));
    EXPECT_NEAR(m.Coordinates(1, e.atom), e.x, tol);
    EXPECT_NEAR(m.Coordinates(2, e.atom), e.y, tol);
    EXPECT_NEAR(m.Coordinates(3, e.atom), e.z, tol);
  }
}

TEST(ZmatrixToCartesian, WaterAndHydrogenPeroxide) {
  MC::reset_err_molecule();
  MC::Molecule_Record water = make_molecule(
      {{"O", "O", 0, 0, 0}, {"H1", "H", 0.9572, 0, 0, 1}, {"H2", "H", 0.9572, 104.52, 0, 1, 2}}, 'Z');
  // The second hydrogen lies at 0.9572 from the origin and 104.52 degrees off the x axis: x =
  // 0.9572 cos 104.52 = -0.23999 and y = 0.9572 sin 104.52 = 0.92663.
  MC::Zmatrix_to_Cartesian(water);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  EXPECT_EQ(water.Coordinates_Type.trimmed(), "C");
  expect_positions(water, {{1, 0, 0, 0}, {2, 0.9572, 0, 0}, {3, -0.23999, 0.92663, 0}}, 1e-5);

  MC::Molecule_Record h2o2 = make_molecule({{"O1", "O", 0, 0, 0},
                                            {"O2", "O", 1.475, 0, 0, 1},
                                            {"H1", "H", 0.95, 94.8, 0, 1, 2},
                                            {"H2", "H", 0.95, 94.8, 111.5, 2, 1, 3}},
                                           'Z');
  MC::Zmatrix_to_Cartesian(h2o2);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  // Atom 4 hangs on atom 2 at x = 1.475, and its angle moves it out by 0.07949 to 1.55449. Its
  // distance from the axis is 0.94667, which the torsion splits into y = 0.94667 cos 111.5 =
  // -0.34696 and z = -0.94667 sin 111.5 = -0.88080.
  expect_positions(h2o2, {{3, -0.07949, 0.94667, 0}, {4, 1.55449, -0.34696, -0.88080}}, 1e-5);
}

// Atom 4 on the bond 3-2 towards 1 of the square (0,0,0), (1,0,0), (1,1,0): the sign of the torsion is the
// library's, and angles beyond a half turn are reduced before they are placed.
TEST(ZmatrixToCartesian, FourAtomTorsionTable) {
  struct Case {
    float torsion;
    double x, y, z;
  };
  // A torsion of 0 puts atom 4 on the side of atom 1, at (0,1,0), and 180 on the far side. A
  // positive quarter turn goes to negative z. For the larger angles, 450 - 360 = 90 gives z = -1
  // and 630 - 720 = -90 gives z = 1.
  const std::vector<Case> cases = {{0, 0, 1, 0},      {180, 2, 1, 0},  {-180, 2, 1, 0}, {90, 1, 1, -1},
                                   {-90, 1, 1, 1},    {270, 1, 1, 1},  {-270, 1, 1, -1}, {450, 1, 1, -1},
                                   {630, 1, 1, 1},    {540, 2, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("torsion " + std::to_string(c.torsion));
    MC::reset_err_molecule();
    MC::Molecule_Record m = make_molecule({{"A", "C", 0, 0, 0},
                                           {"B", "C", 1, 0, 0, 1},
                                           {"C", "C", 1, 90, 0, 2},
                                           {"D", "C", 1, 90, c.torsion, 3, 2, 1}},
                                          'Z');
    MC::Zmatrix_to_Cartesian(m);
    ASSERT_FALSE(MC::Molecule_Error) << message();
    expect_positions(m, {{3, 1, 1, 0}, {4, c.x, c.y, c.z}}, 1e-5);
  }
}

TEST(ZmatrixToCartesian, ThirdAtomOnFirstOrSecond) {
  struct Case {
    int n1;
    double x, y;
    int c1, c2;
  };
  // With a bond length of 1 and an angle of 60 degrees, an atom on atom 1 has x = cos 60 = 0.5,
  // and one on atom 2, which lies at x = 2, has x = 2 - 0.5 = 1.5. A first reference of 7 names no
  // atom here and is treated like 2.
  for (const Case& c : std::vector<Case>{{1, 0.5, 0.86603, 1, 2}, {2, 1.5, 0.86603, 2, 1}, {7, 1.5, 0.86603, 2, 1}}) {
    SCOPED_TRACE("N1 = " + std::to_string(c.n1));
    MC::reset_err_molecule();
    // The values that the frame fixes (atom 1, atom 2's angles, atom 3's torsion) are discarded.
    MC::Molecule_Record m = make_molecule(
        {{"A", "C", 5, 6, 7, 3, 3, 3}, {"B", "C", 2, 33, 44, 9, 9, 9}, {"C", "C", 1, 60, 77, c.n1, 9, 9}}, 'Z');
    MC::Zmatrix_to_Cartesian(m);
    ASSERT_FALSE(MC::Molecule_Error) << message();
    expect_positions(m, {{1, 0, 0, 0}, {2, 2, 0, 0}, {3, c.x, c.y, 0}}, 1e-5);
    EXPECT_EQ(m.Connected_Atoms(1, 1) + m.Connected_Atoms(2, 1) + m.Connected_Atoms(3, 1), 0);
    EXPECT_EQ(m.Connected_Atoms(1, 2), 1);
    EXPECT_EQ(m.Connected_Atoms(2, 2), 0);
    // The connectivity is rewritten to what was really used: the atom it is bonded to first, then
    // the other of the first two. The given 9s do not survive.
    EXPECT_EQ(m.Connected_Atoms(1, 3), c.c1);
    EXPECT_EQ(m.Connected_Atoms(2, 3), c.c2);
    EXPECT_EQ(m.Connected_Atoms(3, 3), 0);
  }
}

// Three corners of a unit square in the xy plane and a fourth atom below the last corner, at
// (1,1,-1). It converts without error, so a refusal test has to spoil just one thing in a copy of
// it.
MC::Molecule_Record square_zmatrix() {
  return make_molecule({{"A", "C", 0, 0, 0},
                        {"B", "C", 1, 0, 0, 1},
                        {"C", "C", 1, 90, 0, 2},
                        {"D", "C", 1, 90, 90, 3, 2, 1}},
                       'Z');
}

TEST(ZmatrixToCartesian, ResultRecordAndInPlace) {
  // The planted failure shows that a conversion which succeeds does not touch the error state.
  // Callers must reset it themselves before they can trust the flag.
  MC::Molecule_Error = true;
  MC::Molecule_Error_Message = "earlier failure";
  MC::Molecule_Record m = square_zmatrix(), before = m;
  m.In_Crystal = true;
  m.Centre = {0.1f, 0.2f, 0.3f};
  // The copy is taken again because the flag and the centre were changed after the first one.
  before = m;
  // The result starts with two other atoms, so the checks below also prove that its old content
  // and size are replaced.
  MC::Molecule_Record result = make_molecule({{"X", "O", 1, 2, 3}, {"Y", "O", 1, 2, 3}}, 'C');
  MC::Zmatrix_to_Cartesian(m, &result);
  // A success leaves an earlier failure standing.
  EXPECT_TRUE(MC::Molecule_Error);
  EXPECT_EQ(message(), "earlier failure");
  // With a separate result the input stays a Z-matrix, coordinates and type included.
  EXPECT_EQ(m.Coordinates, before.Coordinates);
  EXPECT_EQ(m.Coordinates_Type.trimmed(), "Z");
  ASSERT_EQ(result.N_Atoms, 4);
  EXPECT_EQ(result.Atom_Labels(4).trimmed(), "D");
  EXPECT_EQ(result.Coordinates_Type.trimmed(), "C");
  // Everything that is not a position, such as Biso, the centre and the connectivity, is carried
  // over unchanged.
  EXPECT_EQ(result.Biso, before.Biso);
  EXPECT_EQ(result.Centre, before.Centre);
  EXPECT_TRUE(result.In_Crystal);
  EXPECT_EQ(result.Connected_Atoms(1, 4), 3);

  // The molecule given as its own result is converted in place, not emptied first.
  MC::Zmatrix_to_Cartesian(m, &m);
  EXPECT_EQ(m.Coordinates_Type.trimmed(), "C");
  EXPECT_EQ(m.Coordinates, result.Coordinates);
  // A second conversion is refused and leaves the Cartesian record.
  MC::reset_err_molecule();
  MC::Zmatrix_to_Cartesian(m);
  EXPECT_EQ(message(), "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix");
  // Treating the Cartesian values as distances and angles would ruin them, so the type letter is
  // what guards against a second conversion.
  EXPECT_EQ(m.Coordinates, result.Coordinates);
}

TEST(ZmatrixToCartesian, AtomWithoutReferencesKeepsItsValues) {
  MC::reset_err_molecule();
  MC::Molecule_Record m = make_molecule({{"A", "C", 0, 0, 0},
                                         {"B", "C", 1, 0, 0, 1},
                                         {"C", "C", 1, 90, 0, 2},
                                         {"Q", "DU", 3, 4, 5, 0, 0, 0},
                                         {"E", "C", 1, 90, 0, 2, 3, 4}},
                                        'Z');
  MC::Zmatrix_to_Cartesian(m);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  // The tolerance is zero because the values 3, 4 and 5 are to be kept as they are, not computed.
  expect_positions(m, {{4, 3, 4, 5}}, 0);
  // Atom 5 is placed on atom 2 with atom 4's values taken as its position.
  EXPECT_NEAR(molecule_support::distance(m, 5, 2), 1.0, 1e-5);
}

TEST(ZmatrixToCartesian, Refusals) {
  struct Case {
    std::string what;
    MC::Molecule_Record molecule;
    std::string message;
  };
  MC::Molecule_Record cartesian = square_zmatrix();
  // From here on copies of a valid molecule are damaged in one respect each, which ties the
  // expected message to that one defect.
  cartesian.Coordinates_Type = "C";
  MC::Molecule_Record lower = square_zmatrix();
  // The type letter is compared with its case, so only a capital Z is taken as a Z-matrix.
  lower.Coordinates_Type = "z";
  MC::Molecule_Record none_c, none_z, negative_z;
  none_c.Coordinates_Type = "C";
  none_z.Coordinates_Type = "Z";
  negative_z.Coordinates_Type = "Z";
  negative_z.N_Atoms = -2;
  // The molecule has four atoms, which makes 5 the first reference out of range.
  MC::Molecule_Record beyond = square_zmatrix();
  beyond.Connected_Atoms(3, 4) = 5;
  MC::Molecule_Record negative_ref = square_zmatrix();
  negative_ref.Connected_Atoms(2, 4) = -1;
  MC::Molecule_Record repeated = square_zmatrix();
  repeated.Connected_Atoms(3, 4) = 2;  // 3, 2, 2: no plane
  // An angle of 180 degrees at B puts the first three atoms at x = 0, 1 and 2 on one line. They
  // span no plane from which the torsion of D could be measured.
  MC::Molecule_Record collinear = make_molecule({{"A", "C", 0, 0, 0},
                                                 {"B", "C", 1, 0, 0, 1},
                                                 {"C", "C", 1, 180, 0, 2},
                                                 {"D", "C", 1, 90, 0, 3, 2, 1}},
                                                'Z');
  MC::Molecule_Record short_arrays = square_zmatrix();
  // The count says six while the arrays still hold four atoms; the converter has to notice this
  // before it indexes them.
  short_arrays.N_Atoms = 6;
  const std::string z = "Error in Zmatrix_to_Cartesian: ";
  // The row for a Cartesian record without atoms fixes the order of the checks: the type is tested
  // before the count.
  std::vector<Case> cases = {
      {"Cartesian", cartesian, z + "the input molecule is not a Z-matrix"},
      {"lower-case z", lower, z + "the input molecule is not a Z-matrix"},
      {"Cartesian without atoms", none_c, z + "the input molecule is not a Z-matrix"},
      {"no atoms", none_z, z + "Not atoms are defined"},
      {"negative count", negative_z, z + "Not atoms are defined"},
      {"one atom", make_molecule({{"A", "C", 0, 0, 0}}, 'Z'), z + "You need at least three atoms"},
      {"two atoms", make_molecule({{"A", "C", 0, 0, 0}, {"B", "C", 1, 0, 0, 1}}, 'Z'),
       z + "You need at least three atoms"},
      {"reference beyond the molecule", beyond, z + "the connectivity is wrong for atom: D"},
      {"negative reference", negative_ref, z + "the connectivity is wrong for atom: D"},
      {"repeated reference", repeated, z + "the reference atoms of atom D coincide or lie on one line"},
      {"collinear references", collinear, z + "the reference atoms of atom D coincide or lie on one line"},
      {"arrays shorter than the count", short_arrays, z + "the per-atom arrays do not hold all the atoms"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    MC::reset_err_molecule();
    const MC::Molecule_Record before = c.molecule;
    // The result goes in as a full molecule, so a count of 0 afterwards means that a refusal
    // empties it and leaves no stale atoms.
    MC::Molecule_Record result = square_zmatrix();
    MC::Zmatrix_to_Cartesian(c.molecule, &result);
    EXPECT_TRUE(MC::Molecule_Error);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(result.N_Atoms, 0);
    EXPECT_FALSE(result.Coordinates.allocated());
    // After the reset, the message seen next must come from the second call, the one in place.
    MC::reset_err_molecule();
    MC::Zmatrix_to_Cartesian(c.molecule);
    EXPECT_EQ(message(), c.message);
    // A refusal must not leave a half-converted record: coordinates and type are those from before
    // both calls.
    EXPECT_EQ(c.molecule.Coordinates, before.Coordinates);
    EXPECT_EQ(c.molecule.Coordinates_Type.str(), before.Coordinates_Type.str());
  }
}

struct Reference_Molecule {
  std::string name;
  std::vector<Atom_Row> zmatrix;               // torsions with the IUPAC sign, as Open Babel read them
  std::vector<std::vector<double>> cartesian;  // Open Babel's placement
};

// A "molecule" line opens a new entry and the "atom" lines after it fill that entry, with the
// internal coordinates and the reference placement side by side in one row. Atom lines before the
// first molecule are passed over.
std::vector<Reference_Molecule> read_reference() {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/molecules/zmatrix_reference.txt");
  std::vector<Reference_Molecule> out;
  std::string line, word;
  std::getline(in, line);  // banner
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    ls >> word;
    if (word == "molecule") {
      out.emplace_back();
      ls >> out.back().name;
    } else if (word == "atom" && !out.empty()) {
      Atom_Row r;
      std::vector<double> c(3);
      ls >> r.label >> r.type >> r.x >> r.y >> r.z >> r.n1 >> r.n2 >> r.n3 >> c[0] >> c[1] >> c[2];
      out.back().zmatrix.push_back(r);
      out.back().cartesian.push_back(c);
    }
  }
  return out;
}

// Open Babel builds the same Z-matrices (torsions negated into the library's sign) in a frame of its own:
// every distance and the handedness of every placed atom must agree.
TEST(ZmatrixToCartesian, AgreesWithOpenBabel) {
  const std::vector<Reference_Molecule> refs = read_reference();
  // A missing file yields an empty list. Without this check the loop would then run zero times and
  // the test would pass without comparing anything.
  ASSERT_EQ(refs.size(), 3u);
  for (const Reference_Molecule& r : refs) {
    SCOPED_TRACE(r.name);
    std::vector<Atom_Row> rows = r.zmatrix;
    // The file gives torsions with the IUPAC sign and the library uses the opposite one, so the
    // third value is negated before the molecule is built.
    for (Atom_Row& a : rows) a.z = -a.z;
    MC::reset_err_molecule();
    MC::Molecule_Record m = make_molecule(rows, 'Z');
    MC::Zmatrix_to_Cartesian(m);
    ASSERT_FALSE(MC::Molecule_Error) << message();
    const int n = m.N_Atoms;
    // Distances do not depend on the frame, so they can be compared without laying one molecule
    // over the other. They are the same for a mirror image, though, which is why the handedness is
    // checked as well.
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        EXPECT_NEAR(molecule_support::distance(m, i, j),
                    molecule_support::distance(r.cartesian[static_cast<size_t>(i - 1)], r.cartesian[static_cast<size_t>(j - 1)]),
                    1e-4)
            << i << "-" << j;
    // The second record is built from the same rows only to get its size; its coordinates are then
    // overwritten with the reference placement.
    MC::Molecule_Record ob = make_molecule(rows, 'C');
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= 3; ++k)
        ob.Coordinates(k, i) = static_cast<float>(r.cartesian[static_cast<size_t>(i - 1)][static_cast<size_t>(k - 1)]);
    // The first three atoms lie in one plane and have no handedness, so the check starts at atom
    // 4, the first one placed by a torsion.
    for (int i = 4; i <= n; ++i) {
      const Atom_Row& a = rows[static_cast<size_t>(i - 1)];
      const double ours = molecule_support::chirality(m, i, a.n1, a.n2, a.n3);
      const double theirs = molecule_support::chirality(ob, i, a.n1, a.n2, a.n3);
      // When the four atoms are nearly in one plane, the value is close to zero and its sign is
      // mere rounding. Otherwise a positive product means that both placements have the same hand.
      if (std::fabs(theirs) > 1e-3) {
        EXPECT_GT(ours * theirs, 0.0) << "atom " << i;
      }
    }
  }
}

}  // namespace
