/*
 * Tests the conversions between fractional, Cartesian, spherical and Z-matrix coordinates, above
 * all those that involve a cell and the placement of the molecule in it. In the cubic cell of edge
 * 10 a fractional position is the turned Cartesian one divided by 10 plus the centre, which keeps
 * the expected numbers simple; a monoclinic cell is checked against a reference file. Composite
 * conversions run in steps, so a refusal may come from the entry checks or from a step inside. The
 * error flag and message are shared by the whole module and are therefore reset, or raised on
 * purpose, before a call is judged.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "support/molecule_support.hpp"

namespace {

namespace MC = ORVL_Molecular_Crystals;
namespace CM = ORVL_Cell_Metrics;
using molecule_support::Atom_Row;
using molecule_support::make_molecule;
using molecule_support::message;

CM::Cell_Type cubic10() {
  CM::Cell_Type cell;
  CM::Set_Cell_Metrics({10.0f, 10.0f, 10.0f}, {90.0f, 90.0f, 90.0f}, cell);
  return cell;
}

// Euler_Known is not set here, so a conversion has to build the orientation matrix from angle_type
// and angles.
MC::Molecule_Record placed(std::vector<Atom_Row> rows, char type, const char* angle_type, vx::rt::V3<float> angles,
                           vx::rt::V3<float> centre) {
  MC::Molecule_Record m = make_molecule(rows, type);
  m.In_Crystal = true;
  m.Angle_Type = angle_type;
  m.Orientation = angles;
  m.Centre = centre;
  return m;
}

void expect_xyz(const MC::Molecule_Record& m, int i, double x, double y, double z, double tol) {
  SCOPED_TRACE("atom " + std::to_string(i));
  EXPECT_NEAR(m.Coordinates(1, i), x, tol);
  EXPECT_NEAR(m.Coordinates(2, i), y, tol);
  EXPECT_NEAR(m.Coordinates(3, i), z, tol);
}

TEST(CartesianToFractional, CubicCellPlacements) {
  const CM::Cell_Type cell = cubic10();
  struct Case {
    std::string what;
    const char* type;
    vx::rt::V3<float> angles, centre, atom;
    double fx, fy, fz;
  };
  // Example for polar 90 about z: (1, 0, 0) turns to (0, 1, 0), and with the centre at the origin
  // that is 0.1 along y. In the two cases ending at z = 0.4 the atom turns to (0, 0, -1), so 0.5 -
  // 0.1 remains. Atoms on an axis make a wrong sense of rotation show up as a wrong sign.
  const std::vector<Case> cases = {
      {"identity at the centre", "P", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 2, 3}, 0.6, 0.7, 0.8},
      {"Euler angles zero are the identity", "E", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 2, 3}, 0.6, 0.7, 0.8},
      {"polar 90 about z", "P", {90, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0.0, 0.1, 0.0},
      {"Euler beta 90 is -90 about x", "E", {0, 90, 0}, {0.5f, 0.5f, 0.5f}, {0, 1, 0}, 0.5, 0.5, 0.4},
      {"polar theta 90 about y", "P", {0, 90, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, 0.5, 0.5, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MC::reset_err_molecule();
    MC::Molecule_Record m = placed({{"A", "C", c.atom(1), c.atom(2), c.atom(3)}}, 'C', c.type, c.angles, c.centre);
    MC::Molecule_Record result;
    MC::Cartesian_to_Fractional(m, cell, &result);
    ASSERT_FALSE(MC::Molecule_Error) << message();
    EXPECT_EQ(result.Coordinates_Type.trimmed(), "F");
    expect_xyz(result, 1, c.fx, c.fy, c.fz, 1e-6);
    // The matrix is built once and kept with its flag; the molecule given keeps neither.
    EXPECT_TRUE(result.Euler_Known);
    // The conversion went to a separate record, so neither the matrix flag nor the type of m may
    // change.
    EXPECT_FALSE(m.Euler_Known);
    EXPECT_EQ(m.Coordinates_Type.trimmed(), "C");
  }
  // A stored matrix is used whatever the angles say.
  MC::Molecule_Record m = placed({{"A", "C", 1, 0, 0}}, 'C', "P", {90, 0, 0}, {0, 0, 0});
  // With the flag set the matrix takes precedence. The identity leaves the atom on x at 0.1,
  // whereas the angle of 90 would have put it at 0.1 on y.
  m.Euler_Known = true;
  m.Orientation_Matrix = vx::rt::M3<float>{1, 0, 0, 0, 1, 0, 0, 0, 1};
  MC::Cartesian_to_Fractional(m, cell);
  expect_xyz(m, 1, 0.1, 0.0, 0.0, 1e-7);
}

TEST(CompositeConversions, PlaceAndReadBackInTheCubicCell) {
  const CM::Cell_Type cell = cubic10();
  MC::reset_err_molecule();
  // Spherical values are radius, angle from z and angle about z. (1.5, 90, 0) is (1.5, 0, 0) in
  // Cartesian coordinates, hence 0.15 + 0.5 = 0.65.
  MC::Molecule_Record s = placed({{"A", "C", 1.5, 90, 0}}, 'S', "P", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  MC::Spherical_to_Fractional(s, cell);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  EXPECT_EQ(s.Coordinates_Type.trimmed(), "F");
  // Fields that have nothing to do with coordinates must survive the intermediate records.
  EXPECT_EQ(s.Name.trimmed(), "test molecule");
  expect_xyz(s, 1, 0.65, 0.5, 0.5, 1e-6);

  // A free molecule is put into the frame of its first three atoms before the spherical step.
  MC::Molecule_Record f = make_molecule(
      {{"A", "C", 0.1, 0.1, 0.1}, {"B", "C", 0.3, 0.1, 0.1}, {"C", "C", 0.1, 0.4, 0.1}, {"D", "C", 0.1, 0.1, 0.3}}, 'F');
  MC::Molecule_Record sph;
  MC::Fractional_to_Spherical(f, cell, &sph);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  EXPECT_EQ(f.Coordinates_Type.trimmed(), "F");
  EXPECT_EQ(sph.Coordinates_Type.trimmed(), "S");
  // Atom 1 becomes the origin, atom 2 gives the x axis and atom 3 the side on which y lies. B is
  // 0.2 of the edge away, so 2 along x; C is 3 along y; D is 2 along z, at angle 0 from it.
  expect_xyz(sph, 1, 0, 0, 0, 1e-5);
  expect_xyz(sph, 2, 2, 90, 0, 1e-4);
  expect_xyz(sph, 3, 3, 90, 90, 1e-4);
  expect_xyz(sph, 4, 2, 0, 0, 1e-4);

  // Z-matrix to fractional and back: the centre moves to atom 1 and the angles follow the new frame.
  for (const char* type : {"P", "E"}) {
    // Both angle conventions are run, because the angles are derived from the new orientation
    // differently for each.
    SCOPED_TRACE(type);
    MC::Molecule_Record z = placed({{"A", "C", 0, 0, 0},
                                    {"B", "C", 1.5, 0, 0, 1},
                                    {"C", "C", 1.4, 110, 0, 2, 1},
                                    {"D", "O", 1.3, 120, -65, 3, 2, 1}},
                                   'Z', type, {30, 50, 70}, {0.25f, 0.5f, 0.75f});
    MC::Molecule_Record frac, back, again;
    MC::Zmatrix_to_Fractional(z, cell, &frac);
    ASSERT_FALSE(MC::Molecule_Error) << message();
    // Read back as a Z-matrix in the crystal, placed again without the stored matrix.
    MC::Fractional_to_Zmatrix(frac, cell, &back);
    ASSERT_FALSE(MC::Molecule_Error) << message();
    EXPECT_EQ(back.Coordinates_Type.trimmed(), "Z");
    // Dropping the flag makes the next conversion rebuild the matrix from the angles. Otherwise
    // the stored matrix would be used and wrong angles would go unnoticed.
    back.Euler_Known = false;
    MC::Zmatrix_to_Fractional(back, cell, &again);
    ASSERT_FALSE(MC::Molecule_Error) << message();
    // The fractional positions must agree although the centre and angles of back differ from those
    // of z: both describe the same atoms in the cell.
    for (int i = 1; i <= 4; ++i)
      for (int k = 1; k <= 3; ++k) EXPECT_NEAR(again.Coordinates(k, i), frac.Coordinates(k, i), 2e-6);
    // The torsion keeps its sign, so the molecule has not been turned into its mirror image.
    EXPECT_NEAR(back.Coordinates(3, 4), -65.0, 1e-3);
  }
}

// One refused conversion: a label for the trace, the input, and the complete message expected once
// blanks are trimmed.
struct Refusal {
  std::string what;
  MC::Molecule_Record molecule;
  std::string message;
};

// Each call with a result record that held a molecule: the message, the molecule unchanged and the
// result emptied.
template <typename Call>
void expect_refusals(std::vector<Refusal>& cases, Call call) {
  for (Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    MC::reset_err_molecule();
    const MC::Molecule_Record before = c.molecule;
    // The result starts with one atom and allocated arrays, so that the emptiness tested below can
    // only come from the call.
    MC::Molecule_Record result = make_molecule({{"X", "O", 1, 2, 3}}, 'C');
    call(c.molecule, &result);
    EXPECT_TRUE(MC::Molecule_Error);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(c.molecule.Coordinates, before.Coordinates);
    EXPECT_EQ(c.molecule.Coordinates_Type.str(), before.Coordinates_Type.str());
    EXPECT_EQ(result.N_Atoms, 0);
    // Emptying means that the arrays are released as well, not just that the count is set to 0.
    EXPECT_FALSE(result.Coordinates.allocated());
  }
}

// Builds a record with the first n of three atoms, for n from 0 to 3. The same numbers serve for
// any coordinate type, because the refusals depend on type, atom count and placement and not on
// the geometry.
MC::Molecule_Record typed(char type, int n, bool in_crystal) {
  std::vector<Atom_Row> rows = {{"A", "C", 0, 0, 0}, {"B", "C", 1.5, 0, 0, 1}, {"C", "C", 1.5, 90, 0, 2, 1}};
  rows.resize(static_cast<size_t>(n));
  // Without rows the record stays as constructed, with no atoms. The type is therefore set
  // separately below, so that an empty molecule can still get past a type check.
  MC::Molecule_Record m = n > 0 ? make_molecule(rows, type) : MC::Molecule_Record{};
  m.Coordinates_Type(1) = type;
  m.In_Crystal = in_crystal;
  return m;
}

TEST(Refusals, CartesianToFractional) {
  const CM::Cell_Type cell = cubic10();
  const std::string e = "Error in Cartesian_to_Fractional: ";
  // The cases pin the order of the checks: first the type, then the atoms, then the crystal. The
  // empty Z-matrix also lacks a crystal and is refused for its type; the empty Cartesian one is
  // refused for its atoms.
  std::vector<Refusal> cases = {
      {"fractional", typed('F', 3, true), e + "the input molecule is not in Cartesian coordinates"},
      {"lower-case c", typed('c', 3, true), e + "the input molecule is not in Cartesian coordinates"},
      {"Z-matrix without atoms", typed('Z', 0, false), e + "the input molecule is not in Cartesian coordinates"},
      {"no atoms, no crystal", typed('C', 0, false), e + "No atoms are defined on molecule variable"},
      {"no crystal", typed('C', 3, false), e + "the input molecule haven't crystal information"},
  };
  expect_refusals(cases, [&cell](MC::Molecule_Record& m, MC::Molecule_Record* r) { MC::Cartesian_to_Fractional(m, cell, r); });
}

TEST(Refusals, ConversionsToFractional) {
  const CM::Cell_Type cell = cubic10();
  const std::string s = "Error in Spherical_to_Fractional: ";
  // The last case has the right type and three atoms, so the entry checks pass. It reaches
  // Cartesian coordinates and fails only in the second step, which needs the placement.
  std::vector<Refusal> spherical = {
      {"Cartesian", typed('C', 3, true), s + "the input molecule is not in Spherical coordinates"},
      {"lower-case s", typed('s', 3, true), s + "the input molecule is not in Spherical coordinates"},
      {"no atoms", typed('S', 0, true), s + "No atoms are defined"},
      {"no crystal", typed('S', 3, false), s + "Intermediate procedure fail (II)!"},
  };
  expect_refusals(spherical,
                  [&cell](MC::Molecule_Record& m, MC::Molecule_Record* r) { MC::Spherical_to_Fractional(m, cell, r); });
  const std::string z = "Error in Zmatrix_to_Fractional: ";
  std::vector<Refusal> zmatrix = {
      {"fractional", typed('F', 3, true), z + "the input molecule is not in Zmatrix coordinates"},
      {"lower-case z", typed('z', 3, true), z + "the input molecule is not in Zmatrix coordinates"},
      {"no atoms", typed('Z', 0, true), z + "No atoms found"},
      // The step's own message says why, and nothing half converted is delivered.
      {"no crystal", typed('Z', 3, false), "Error in Cartesian_to_Fractional: the input molecule haven't crystal information"},
  };
  expect_refusals(zmatrix,
                  [&cell](MC::Molecule_Record& m, MC::Molecule_Record* r) { MC::Zmatrix_to_Fractional(m, cell, r); });
}

TEST(Refusals, ConversionsToSpherical) {
  const CM::Cell_Type cell = cubic10();
  const std::string z = "Error in Zmatrix_to_Spherical: ";
  // Two atoms satisfy the entry checks but not the first step, so the message is that of the
  // intermediate failure.
  std::vector<Refusal> zmatrix = {
      {"Cartesian", typed('C', 3, false), z + "the input molecule is not in Zmatrix coordinates"},
      {"lower-case z", typed('z', 3, false), z + "the input molecule is not in Zmatrix coordinates"},
      {"no atoms", typed('Z', 0, false), z + "No atoms found"},
      {"two atoms", typed('Z', 2, false), z + "Intermediate procedure fail (I)!"},
  };
  expect_refusals(zmatrix, [](MC::Molecule_Record& m, MC::Molecule_Record* r) { MC::Zmatrix_to_Spherical(m, r); });
  const std::string f = "Error in Fractional_to_Spherical: ";
  // A free molecule is first put into the frame of its first three atoms, which two atoms cannot
  // define; hence a failure in step I.
  std::vector<Refusal> fractional = {
      {"Z-matrix", typed('Z', 3, false), f + "the input molecule is not in Fractional coordinates"},
      {"lower-case f", typed('f', 3, false), f + "the input molecule is not in Fractional coordinates"},
      {"no atoms", typed('F', 0, false), f + "No atoms are defined"},
      {"two free atoms", typed('F', 2, false), f + "Intermediate procedure fail (I)!"},
  };
  expect_refusals(fractional,
                  [&cell](MC::Molecule_Record& m, MC::Molecule_Record* r) { MC::Fractional_to_Spherical(m, cell, r); });
}

TEST(Refusals, FractionalToZmatrix) {
  const CM::Cell_Type cell = cubic10();
  const std::string e = "Error in Fractional_to_Zmatrix: ";
  MC::Molecule_Record collinear = make_molecule({{"A", "C", 0, 0, 0}, {"B", "C", 0.1, 0, 0}, {"C", "C", 0.2, 0, 0}}, 'F');
  MC::Molecule_Record zero_ref = make_molecule(
      {{"A", "C", 0, 0, 0}, {"B", "C", 0.15, 0, 0}, {"C", "C", 0.15, 0.15, 0}, {"D", "C", 0.15, 0.15, 0.15, 3, 0, 1}}, 'F');
  // Marking the connectivity as complete keeps the zero reference of D in place; a search would
  // replace it.
  zero_ref.Connectivity_Complete = true;
  // A free molecule needs a frame from three atoms that are not on a line, so two atoms or
  // collinear ones fail in step I. In the crystal the placement supplies the frame, and two atoms
  // get as far as the Z-matrix in step II. The zero reference fails there too, since its first
  // three atoms do fix a frame.
  std::vector<Refusal> cases = {
      {"lower-case f", typed('f', 3, false), e + "the input molecule is not in Fractional coordinates"},
      {"Z-matrix", typed('Z', 3, false), e + "the input molecule is not in Fractional coordinates"},
      {"no atoms", typed('F', 0, false), e + "No atoms are defined"},
      {"two free atoms fix no frame", typed('F', 2, false), e + "Intermediate procedure fail (I)!"},
      {"collinear free atoms", collinear, e + "Intermediate procedure fail (I)!"},
      {"two atoms in the crystal", typed('F', 2, true), e + "Intermediate procedure fail (II)!"},
      {"a zero among the references", zero_ref, e + "Intermediate procedure fail (II)!"},
  };
  expect_refusals(cases, [&cell](MC::Molecule_Record& m, MC::Molecule_Record* r) { MC::Fractional_to_Zmatrix(m, cell, r); });
}

TEST(CompositeConversions, EarlierFailureNeitherBlocksNorIsLost) {
  const CM::Cell_Type cell = cubic10();
  // These molecules are all convertible, so an error found afterwards can only be the one raised
  // beforehand.
  MC::Molecule_Record f = placed({{"A", "C", 0.1, 0.1, 0.1}, {"B", "C", 0.25, 0.1, 0.1}, {"C", "C", 0.25, 0.25, 0.1},
                                  {"D", "C", 0.25, 0.25, 0.25}},
                                 'F', "P", {0, 0, 0}, {0, 0, 0});
  MC::Molecule_Record s = placed({{"A", "C", 1.5, 90, 0}}, 'S', "P", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  MC::Molecule_Record z = placed({{"A", "C", 0, 0, 0}, {"B", "C", 1.5, 0, 0, 1}, {"C", "C", 1.5, 90, 0, 2, 1}}, 'Z', "P",
                                 {0, 0, 0}, {0, 0, 0});
  MC::Molecule_Record c = make_molecule({{"A", "C", 0, 0, 0}, {"B", "C", 1.5, 0, 0}, {"C", "C", 1.5, 1.5, 0}}, 'C');
  MC::Molecule_Record s3 = make_molecule({{"A", "C", 0, 0, 0}, {"B", "C", 1.5, 90, 0}, {"C", "C", 1.5, 90, 90}}, 'S');
  struct Case {
    std::string what;
    MC::Molecule_Record* molecule;
    std::function<void(MC::Molecule_Record&)> call;
    std::string type;
  };
  // The last column is the coordinate type a finished conversion leaves behind. The in-place form
  // is used throughout, so an aborted conversion would show as an unchanged type.
  const std::vector<Case> cases = {
      {"Fractional_to_Zmatrix", &f, [&cell](MC::Molecule_Record& m) { MC::Fractional_to_Zmatrix(m, cell); }, "Z"},
      {"Fractional_to_Spherical", &f, [&cell](MC::Molecule_Record& m) { MC::Fractional_to_Spherical(m, cell); }, "S"},
      {"Spherical_to_Fractional", &s, [&cell](MC::Molecule_Record& m) { MC::Spherical_to_Fractional(m, cell); }, "F"},
      {"Spherical_to_Zmatrix", &s3, [](MC::Molecule_Record& m) { MC::Spherical_to_Zmatrix(m); }, "Z"},
      {"Zmatrix_to_Spherical", &z, [](MC::Molecule_Record& m) { MC::Zmatrix_to_Spherical(m); }, "S"},
      {"Zmatrix_to_Fractional", &z, [&cell](MC::Molecule_Record& m) { MC::Zmatrix_to_Fractional(m, cell); }, "F"},
      {"Cartesian_to_Zmatrix", &c, [](MC::Molecule_Record& m) { MC::Cartesian_to_Zmatrix(m); }, "Z"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A copy is converted because f and z each serve two cases, and the first call would change
    // their type for the second.
    MC::Molecule_Record m = *k.molecule;
    // A composite conversion that tested the shared flag after a step would take this old error
    // for its own and stop.
    MC::Molecule_Error = true;
    MC::Molecule_Error_Message = "an earlier failure";
    k.call(m);
    EXPECT_EQ(m.Coordinates_Type.trimmed(), k.type);
    // The conversion must also leave the earlier failure as it was, so that the caller can still
    // report it.
    EXPECT_TRUE(MC::Molecule_Error);
    EXPECT_EQ(message(), "an earlier failure");
  }
  // The molecule given as its own result converts in place.
  MC::reset_err_molecule();
  MC::Molecule_Record m = f;
  // Input and result are the same record here, so the result must not be cleared before the input
  // has been read.
  MC::Fractional_to_Zmatrix(m, cell, &m);
  EXPECT_FALSE(MC::Molecule_Error) << message();
  EXPECT_EQ(m.Coordinates_Type.trimmed(), "Z");
}

TEST(SphericalAndCartesian, PointConversions) {
  MC::reset_err_molecule();
  MC::Molecule_Record c = make_molecule({{"A", "C", 0, 0, 0},
                                         {"B", "C", 0, 0, -2},
                                         {"C", "C", 1, 1, 0},
                                         {"D", "C", -1, 0, 0},
                                         {"E", "C", 0, -1, 0},
                                         {"F", "C", 0.000001, 0.000001, 1}},
                                        'C');
  MC::Molecule_Record s;
  MC::Cartesian_to_Spherical(c, &s);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  // Rows are radius, angle from z and angle about z, the last one reaching from -90 to 180 here.
  // At the origin and on the z axis that angle is undefined and given as 0. The last atom is
  // within 0.000001 of the axis and counts as lying on it; plain trigonometry would give it 45
  // degrees.
  const std::vector<std::vector<double>> expected = {{0, 0, 0},  {2, 180, 0},  {1.41421356, 90, 45},
                                                     {1, 90, 180}, {1, 90, -90}, {1, 0, 0}};
  for (int i = 1; i <= 6; ++i) {
    const auto& e = expected[static_cast<size_t>(i - 1)];
    expect_xyz(s, i, e[0], e[1], e[2], 1e-5);
  }
  MC::Molecule_Record back;
  MC::Spherical_to_Cartesian(s, &back);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  EXPECT_EQ(back.Coordinates_Type.trimmed(), "C");
  // The sixth atom is left out because its small offset from the axis was dropped on the way, and
  // that offset is as large as the tolerance.
  for (int i = 1; i <= 5; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(back.Coordinates(k, i), c.Coordinates(k, i), 1e-6);
  MC::Molecule_Record wrong = c;
  MC::Spherical_to_Cartesian(wrong);
  EXPECT_EQ(message(), "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates");
  MC::reset_err_molecule();
  // s is spherical already, so this is the opposite refusal. The reset before it matters, because
  // the message of the previous call would otherwise still be there.
  MC::Cartesian_to_Spherical(s);
  EXPECT_EQ(message(), "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates");
  MC::reset_err_molecule();
  MC::Molecule_Record none;
  // With the type set to S the type check passes, and the missing atoms become the reason for the
  // refusal.
  none.Coordinates_Type = "S";
  MC::Spherical_to_Zmatrix(none);
  // The texts are compared exactly, including case: the entry checks of this conversion write
  // ZMatrix, the intermediate failure further down writes Zmatrix.
  EXPECT_EQ(message(), "Error in Spherical_to_ZMatrix: No atoms are defined");
  MC::reset_err_molecule();
  MC::Spherical_to_Zmatrix(c);
  EXPECT_EQ(message(), "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates");
  MC::reset_err_molecule();
  // Two atoms convert to Cartesian coordinates without trouble, but a Z-matrix needs at least
  // three, so the second step fails.
  MC::Molecule_Record two = make_molecule({{"A", "C", 0, 0, 0}, {"B", "C", 1.5, 90, 0}}, 'S');
  MC::Spherical_to_Zmatrix(two);
  EXPECT_EQ(message(), "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
}

// A molecule placed by cctbx in a monoclinic cell (x along a): our placement gives the same fractional
// coordinates, and reading them back gives the molecule in its own frame again.
TEST(MonoclinicPlacement, AgreesWithCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/molecules/monoclinic_placement.txt");
  ASSERT_TRUE(in) << "monoclinic_placement.txt";
  std::string line, word;
  std::getline(in, line);  // banner
  vx::rt::V3<float> lengths{}, angles{}, centre{}, euler{};
  std::vector<Atom_Row> own;
  std::vector<std::vector<double>> frac, cart;
  // After the banner a keyword at the start of the line tells what its numbers are, so the order
  // of the lines is free.
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    ls >> word;
    if (word == "cell") {
      ls >> lengths(1) >> lengths(2) >> lengths(3) >> angles(1) >> angles(2) >> angles(3);
    } else if (word == "centre") {
      ls >> centre(1) >> centre(2) >> centre(3);
    } else if (word == "euler") {
      ls >> euler(1) >> euler(2) >> euler(3);
    } else if (word == "atom") {
      Atom_Row r;
      std::vector<double> f(3), c(3);
      // An atom line holds the label and three triples: the position in the molecule's own frame,
      // the fractional position after placement, and the Cartesian position in the frame of the
      // cell.
      ls >> r.label >> r.x >> r.y >> r.z >> f[0] >> f[1] >> f[2] >> c[0] >> c[1] >> c[2];
      r.type = "C";
      own.push_back(r);
      frac.push_back(f);
      cart.push_back(c);
    }
  }
  // The loops below run over exactly five atoms and index these vectors without a check, so a file
  // read incompletely has to stop the test here.
  ASSERT_EQ(own.size(), 5u);
  CM::Cell_Type cell;
  // The last argument puts the x axis along a, as in the reference values. For the cubic cell of
  // the other tests the choice makes no difference, but with an oblique angle it changes the
  // Cartesian coordinates.
  CM::Set_Cell_Metrics(lengths, angles, cell, "A");
  MC::reset_err_molecule();
  MC::Molecule_Record m = placed(own, 'C', "E", euler, centre), f;
  MC::Cartesian_to_Fractional(m, cell, &f);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  for (int i = 1; i <= 5; ++i)
    for (int k = 1; k <= 3; ++k)
      EXPECT_NEAR(f.Coordinates(k, i), frac[static_cast<size_t>(i - 1)][static_cast<size_t>(k - 1)], 1e-6)
          << "atom " << i;
  MC::Molecule_Record back, orth = f;
  // The matrix stored by the first conversion is set aside, so the way back has to rebuild it from
  // the Euler angles. The copy in orth was taken before this.
  f.Euler_Known = false;
  MC::Fractional_to_Cartesian(f, cell, &back);
  ASSERT_FALSE(MC::Molecule_Error) << message();
  for (int i = 1; i <= 5; ++i) {
    const Atom_Row& r = own[static_cast<size_t>(i - 1)];
    expect_xyz(back, i, r.x, r.y, r.z, 1e-5);
  }
  // The cell frame itself: an unturned molecule at the cell's origin reads back as cctbx's orthogonalisation.
  orth.Euler_Known = true;
  // An identity matrix and a zero centre leave only the cell's own transformation at work, so an
  // error in it cannot be hidden by the rotation.
  orth.Orientation_Matrix = vx::rt::M3<float>{1, 0, 0, 0, 1, 0, 0, 0, 1};
  orth.Centre = {0, 0, 0};
  // The reference positions replace the converted ones, which makes this last check independent of
  // the placement tested above.
  for (int i = 1; i <= 5; ++i)
    for (int k = 1; k <= 3; ++k) orth.Coordinates(k, i) = static_cast<float>(frac[static_cast<size_t>(i - 1)][static_cast<size_t>(k - 1)]);
  MC::Fractional_to_Cartesian(orth, cell);
  for (int i = 1; i <= 5; ++i) {
    const auto& c = cart[static_cast<size_t>(i - 1)];
    expect_xyz(orth, i, c[0], c[1], c[2], 1e-5);
  }
}

}  // namespace
