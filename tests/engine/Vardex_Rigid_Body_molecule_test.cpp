/*
 * Checks how a molecule's geometry passes between Z-matrix, Cartesian and fractional form, and how
 * that geometry ends up as fractional coordinates on the run's atom records. Some tests build a
 * standalone molecule with a helper and convert it in place; others write atom rows, declare the
 * group with Set_Rigid_Body_Groups and then place its atoms with Set_Molecule_Group_Atoms, in that
 * order. The rigid-body store, control data and atom records are shared by the whole process, so
 * the fixture resets the rigid-body variables and the control defaults before and after each test.
 * Listings are captured from numbered output units into a scratch directory and compared as lines
 * of text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "math/orvl_math_general.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "structure_factors/Vardex_Rigid_Body.hpp"
#include "support/listing_support.hpp"
#include "test_access.hpp"

namespace {

namespace RB = Vardex_Rigid_Body;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::Screen_Capture;
using engine_test::stop_of;
using Lines = std::vector<std::string>;
using vx::rt::V3;

// Radians per degree, kept in double so that a product is rounded to float only once, when it is
// stored.
constexpr double Deg = 3.14159265358979323846 / 180.0;

// A Z-matrix molecule of n atoms: rows of (d, angle, torsion, N1, N2, N3).
RB::Engine_Molecule zmatrix(const std::vector<std::array<float, 6>>& rows) {
  // The angle and torsion are given in degrees here, unlike the atom records, which take radians.
  RB::Engine_Molecule m;
  RB::Init_Engine_Molecule(m, static_cast<int>(rows.size()));
  m.Coordinates_Type = "Z";
  for (size_t j = 0; j < rows.size(); ++j) {
    const int a = static_cast<int>(j) + 1;
    for (int k = 1; k <= 3; ++k) {
      m.Coordinates(k, a) = rows[j][static_cast<size_t>(k - 1)];
      // The references follow the three values in the row: k = 1 reads index 3 and k = 3 reads
      // index 5. They are atom numbers counted from 1, with 0 for no reference, and are held as
      // floats only to share the array with the values.
      m.Conn(k, a) = static_cast<int>(rows[j][static_cast<size_t>(k + 2)]);
    }
    m.Labels(a) = "C" + std::to_string(a);
    m.Species(a) = "C";
  }
  return m;
}

// The tolerance is absolute and applies to each component. A failed component does not end the
// loop, so one run shows all the components that are off.
void expect_point(const RB::Engine_Molecule& m, int j, V3<float> e, float tol = 1.0e-6f) {
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(m.Coordinates(k, j), e(k), tol) << "atom " << j << " component " << k;
}

class Rigid_Body_Molecule : public ::testing::Test {
 protected:
  void SetUp() override {
    RD::Set_Control_Defaults();
    RB::Reset_Rigid_Body_Variables();
    // Both flags are set after the reset, so that they hold whatever the reset does to the store.
    Vardex_Test_Access::values<RB::Rigid_Body_Store>().Banner_Done = true;
    Vardex_Test_Access::values<RB::Rigid_Body_Store>().Ort_Written = true;
    // The process number in the name keeps test processes that run at the same time out of each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() / ("vx_rigid_mol_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The state outlives the fixture object, so it is cleared here too, for tests in the same
    // process that do not use this fixture.
    RB::Reset_Rigid_Body_Variables();
    RD::Set_Control_Defaults();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(Rigid_Body_Molecule, ZmatrixFirstThreeAtoms) {
  // Atom 2 carries an angle and a torsion on purpose: they must have no effect, since the second
  // atom is placed by its distance alone, at (1.5, 0, 0).
  RB::Engine_Molecule m = zmatrix({{0, 0, 0, 0, 0, 0}, {1.5f, 120.0f, -60.0f, 1, 0, 0}, {1.0f, 90.0f, 0, 1, 0, 0}});
  RB::Engine_Zmatrix_to_Cartesian(m);
  expect_point(m, 2, {1.5f, 0.0f, 0.0f});
  expect_point(m, 3, {orvl_math_general::cosd(90.0f), 1.0f, 0.0f});
  // Atom 3 came with N1 = 1 and N2 = 0. The conversion fills in the other of the first two atoms,
  // 2, as the angle reference.
  EXPECT_EQ(m.Conn(2, 3), 2);
  EXPECT_EQ(std::string(m.Coordinates_Type.view()), "C");
  // Atom 3 bonded to atom 2 at 1.54 A with the tetrahedral angle: (1.54 + 1.54 cos 70.53, 1.54 sin 109.47, 0).
  RB::Engine_Molecule t = zmatrix({{0, 0, 0, 0, 0, 0}, {1.54f, 0, 0, 1, 0, 0}, {1.54f, 109.47f, 0, 2, 1, 0}});
  RB::Engine_Zmatrix_to_Cartesian(t);
  expect_point(t, 3, {2.05330f, 1.45194f, 0.0f}, 5.0e-5f);
  EXPECT_EQ(t.Conn(1, 3), 2);
  EXPECT_EQ(t.Conn(2, 3), 1);
}

TEST_F(Rigid_Body_Molecule, ZmatrixFurtherAtomsAndTorsionSides) {
  // Each atom is bonded to the one before it. The variants below change the last row only, so any
  // difference between them comes from atom 4.
  const std::vector<std::array<float, 6>> base{
      {0, 0, 0, 0, 0, 0}, {1.5f, 0, 0, 1, 0, 0}, {1.5f, 90.0f, 0, 2, 1, 0}, {1.0f, 90.0f, 90.0f, 3, 2, 1}};
  RB::Engine_Molecule plus = zmatrix(base);
  std::vector<std::array<float, 6>> minus_rows = base;
  minus_rows[3][2] = -90.0f;
  RB::Engine_Molecule minus = zmatrix(minus_rows);
  std::vector<std::array<float, 6>> zero_rows = base;
  zero_rows[3] = {1.0f, 90.0f, 0.0f, 3, 2, 1};
  RB::Engine_Molecule zero = zmatrix(zero_rows);
  std::vector<std::array<float, 6>> unplaced_rows = base;
  // With N2 = 0 the fourth atom cannot be built from its references, and its three numbers must
  // come through unchanged, as if they were coordinates already.
  unplaced_rows[3] = {1.1f, 2.2f, 3.3f, 3, 0, 1};
  RB::Engine_Molecule unplaced = zmatrix(unplaced_rows);
  for (RB::Engine_Molecule* m : {&plus, &minus, &zero, &unplaced}) RB::Engine_Zmatrix_to_Cartesian(*m);
  // Atom 3 stands at (1.5, 1.5, 0); atom 4, 1 A from it at 90 degrees to 3-2, leaves the plane of 1, 2, 3 by
  // the torsion's sign and stays in it (towards atom 1's side) for torsion 0.
  expect_point(plus, 3, {1.5f, 1.5f, 0.0f}, 2.0e-6f);
  // Only the size of the step out of the plane is fixed here; the next check asks that the
  // opposite torsion gives the opposite sign.
  EXPECT_NEAR(std::fabs(plus.Coordinates(3, 4)), 1.0f, 1.0e-5f);
  EXPECT_NEAR(plus.Coordinates(3, 4), -minus.Coordinates(3, 4), 1.0e-6f);
  // The 1 A bond runs from (1.5, 1.5, 0) along -x, parallel to the line from atom 2 to atom 1,
  // which gives x = 1.5 - 1.0 = 0.5.
  expect_point(zero, 4, {0.5f, 1.5f, 0.0f}, 2.0e-6f);
  expect_point(unplaced, 4, {1.1f, 2.2f, 3.3f});
  // A molecule of one or two atoms is placed at the origin and on +x.
  RB::Engine_Molecule two = zmatrix({{0, 0, 0, 0, 0, 0}, {1.2f, 0, 0, 1, 0, 0}});
  RB::Engine_Zmatrix_to_Cartesian(two);
  expect_point(two, 2, {1.2f, 0.0f, 0.0f});
}

TEST_F(Rigid_Body_Molecule, CartesianToFractionalAndReport) {
  RB::Engine_Molecule m;
  RB::Init_Engine_Molecule(m, 4);
  m.Name = "ring";
  m.Coordinates_Type = "C";
  m.Displacement_Model = "TL ";
  // The identity orientation leaves only the shift by the centre and the scaling by the cell in
  // the fractional result.
  m.Orientation_Matrix = vx::rt::M3<float>{1, 0, 0, 0, 1, 0, 0, 0, 1};
  m.Centre = V3<float>{0.5f, 0.5f, 0.5f};
  const float xyz[4][3] = {{1, 2, 3}, {2, 0, 0}, {0, 4, 0}, {9, 9, 9}};
  for (int j = 1; j <= 4; ++j) {
    for (int k = 1; k <= 3; ++k) m.Coordinates(k, j) = xyz[j - 1][k - 1];
    m.Labels(j) = "A" + std::to_string(j);
    m.Species(j) = j == 4 ? "ZE" : "C";
  }
  // Writing the report also computes Molecule_Centre, so the checks on the centre have to come
  // after this call.
  const Lines report = vxtest::CaptureUnit(dir_, 9, [&] { RB::Write_Engine_Molecule(m, 9); });
  // The dummy ZE atom is left out of the sum but counts in the division.
  EXPECT_FLOAT_EQ(RB::Molecule_Centre(1), 3.0f / 4.0f);
  // The x values sum to 1 + 2 + 0 = 3 and the y values to 2 + 0 + 4 = 6, each divided by all four
  // atoms. Had the dummy's 9 been added, y would be 15 / 4.
  EXPECT_FLOAT_EQ(RB::Molecule_Centre(2), 6.0f / 4.0f);
  const Lines head{"", "", " =>  MOLECULE of name :  ring",
                   "            Type of Molecular description: CARTESIAN COORDINATES",
                   "                          Number of atoms:   4",
                   "         Fractional coordinates of centre:     0.50000    0.50000    0.50000"};
  // The highest line read below is index 16, so a shorter report has to end the test here.
  ASSERT_GE(report.size(), 17u);
  vxtest::ExpectSameLines(Lines(report.begin(), report.begin() + 6), head);
  EXPECT_EQ(report[7].substr(0, 43), "       T-tensor (T11,T22,T33,T12,T13,T23): ");
  EXPECT_EQ(report[8].substr(0, 43), "       L-tensor (L11,L22,L33,L12,L13,L23): ");
  EXPECT_EQ(report[9], std::string(28, ' ') +
                           "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ");
  EXPECT_EQ(report[10].substr(28, 12), "A1      C   ");
  EXPECT_EQ(report[16], "  => Geometrical centre of molecule ( ring ):   0.75000   1.50000   0.75000");
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{10, 10, 10}, V3<float>{90, 90, 90}, cell, "A");
  RB::Engine_Cartesian_to_Fractional(m, cell);
  // In a cubic cell of 10 A the result is the centre plus a tenth of each coordinate: 0.5 + 1/10,
  // 0.5 + 2/10, 0.5 + 3/10.
  expect_point(m, 1, {0.6f, 0.7f, 0.8f});
  EXPECT_TRUE(m.Crystal_Information);
  EXPECT_EQ(std::string(m.Coordinates_Type.view()), "F");
  // A type the report does not know.
  m.Coordinates_Type = "Q";
  const Lines unknown = vxtest::CaptureUnit(dir_, 9, [&] { RB::Write_Engine_Molecule(m, 9); });
  EXPECT_EQ(unknown[3], "            Type of Molecular description: UNKNOWN ");
  for (const std::string& l : unknown) EXPECT_EQ(l.find("Geometrical centre"), std::string::npos);
}

// Atom rows of a molecule group: (label, N1..N3 in columns 6-8, Z-matrix values in 9-11 with angles in radians).
void put_group(int first_row, const std::vector<std::array<float, 6>>& rows, float phi = 0.0f) {
  for (size_t j = 0; j < rows.size(); ++j) {
    RD::Control_Atom_Record& a = RD::Atoms(first_row + static_cast<int>(j));
    // A fresh record first, so that no value from an earlier test or group stays in the slots not
    // set below.
    a = RD::Control_Atom_Record{};
    a.Atom = "C" + std::to_string(j + 1);
    a.Typ = "C";
    a.Val(RD::atom::Rigid_R) = rows[j][0];
    a.Val(RD::atom::Rigid_The) = static_cast<float>(static_cast<double>(rows[j][1]) * Deg);
    a.Val(RD::atom::Rigid_Phi11) = static_cast<float>(static_cast<double>(rows[j][2]) * Deg);
    if (j == 0) {
      // The first atom has no references, so the slots that hold N1 and N3 in later rows carry
      // settings of the whole group here: phi is its orientation angle in radians, and the three
      // values from Rigid_X0 on are its position in the cell. The reference entries of the first
      // row are not read.
      a.Val(RD::atom::Rigid_P6) = 4.0f;
      a.Val(RD::atom::Rigid_Phi) = phi;
      for (int k = 0; k < 3; ++k) a.Val(RD::atom::Rigid_X0 + k) = 0.5f;
    } else {
      a.Val(RD::atom::Rigid_P6) = rows[j][3];
      a.Val(RD::atom::Rigid_Theta) = rows[j][4];
      a.Val(RD::atom::Rigid_Phi) = rows[j][5];
    }
  }
}

TEST_F(Rigid_Body_Molecule, GroupAtomsFollowTheirZmatrixAndOrientation) {
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{10, 10, 10}, V3<float>{90, 90, 90}, cell, "A");
  for (int p = 1; p <= 2; ++p) {
    // Both phases need their cell and working frames before the placement, which turns lengths in
    // A into fractions of the cell.
    RD::Phase_Cell(p) = cell;
    RD::Set_Working_Frames(RD::Phase_Setup_Values(p), cell);
  }
  const std::vector<std::array<float, 6>> rows{{0, 0, 0, 0, 0, 0}, {1.5f, 0, 0, 1, 0, 0}, {1.0f, 90.0f, 0, 1, 0, 0}};
  put_group(1, rows);
  put_group(11, rows, static_cast<float>(90 * Deg));
  Screen_Capture screen;
  vxtest::CaptureUnit(dir_, 7, [&] {
    RB::Set_Rigid_Body_Groups(1, 1, 3, 0);
    // The last argument is the number of atom rows before the group: 10 puts the first atom of
    // phase 2 at row 11, where put_group wrote it.
    RB::Set_Rigid_Body_Groups(1, 2, 3, 10);
    RB::Set_Molecule_Group_Atoms(1);
    RB::Set_Molecule_Group_Atoms(2);
  });
  EXPECT_EQ(std::string(RB::Molecules(1).Name.trimmed()), "RGB_C");
  EXPECT_EQ(RB::Molecules(1).Name.sub(1, 6), "RGB_C ");
  // The stored molecule is still marked as a Z-matrix after its atoms have been placed.
  EXPECT_EQ(std::string(RB::Molecules(1).Coordinates_Type.view()), "Z");
  // Angles 0: atom 2 on +x, atom 3 on +y of the cell; phi 90 in phase 2 turns them onto +y and -x.
  const float expected1[3][3] = {{0.5f, 0.5f, 0.5f}, {0.65f, 0.5f, 0.5f}, {0.5f, 0.6f, 0.5f}};
  // The bonds of 1.5 and 1.0 A are 0.15 and 0.1 of the 10 A cell. Turned by 90 degrees, atom 2
  // gets y = 0.5 + 0.15 and atom 3 gets x = 0.5 - 0.1.
  const float expected2[3][3] = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.65f, 0.5f}, {0.4f, 0.5f, 0.5f}};
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(RD::Atoms(1 + j).Val(RD::atom::X + k), expected1[j][k], 1.0e-6f) << j << k;
      EXPECT_NEAR(RD::Atoms(11 + j).Val(RD::atom::X + k), expected2[j][k], 1.0e-6f) << j << k;
    }
  // Cart holds the turned position, along +y, while the spherical angles below still describe +x,
  // the direction before the turn.
  EXPECT_NEAR(RB::Atom(12).Cart(2), 1.5f, 1.0e-6f);
  EXPECT_NEAR(RB::Atom(12).Sph_Theta, static_cast<float>(90 * Deg), 1.0e-6f);  // of the molecule's own frame
  EXPECT_NEAR(RB::Atom(12).Sph_Phi, 0.0f, 1.0e-6f);
  EXPECT_EQ(RB::Molecule_Groups(2).First_Atom, 11);
}

TEST_F(Rigid_Body_Molecule, ListedInTheFirstCycleOnly) {
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{10, 10, 10}, V3<float>{90, 90, 90}, cell, "A");
  RD::Phase_Cell(1) = cell;
  RD::Set_Working_Frames(RD::Phase_Setup_Values(1), cell);
  put_group(1, {{0, 0, 0, 0, 0, 0}, {1.5f, 0, 0, 1, 0, 0}, {1.0f, 90.0f, 0, 1, 0, 0}});
  Screen_Capture screen;
  RB::Start_Cycle(1);
  Lines first = vxtest::CaptureUnit(dir_, 7, [&] {
    RB::Set_Rigid_Body_Groups(1, 1, 3, 0);
    RB::Set_Molecule_Group_Atoms(1);
  });
  int reports = 0;
  // The comparison counts as 0 or 1, so the sum is the number of report headings.
  for (const std::string& l : first) reports += l.find("MOLECULE of name") != std::string::npos;
  EXPECT_EQ(reports, 3);  // Z-matrix, Cartesian, fractional
  RB::Start_Cycle(2);
  // The calls are the same as in the first cycle; only the cycle number differs.
  Lines second = vxtest::CaptureUnit(dir_, 7, [&] {
    RB::Set_Rigid_Body_Groups(1, 1, 3, 0);
    RB::Set_Molecule_Group_Atoms(1);
  });
  for (const std::string& l : second) EXPECT_EQ(l.find("MOLECULE"), std::string::npos);
}

TEST_F(Rigid_Body_Molecule, ForwardReferenceStopsTheRun) {
  // Atom 3 names itself as its reference. A reference has to be a lower number than the atom's
  // own, so an equal one is refused as well.
  put_group(1, {{0, 0, 0, 0, 0, 0}, {1.5f, 0, 0, 1, 0, 0}, {1.0f, 90.0f, 0, 3, 0, 0}});
  std::pair<std::string, int> r;
  vxtest::CaptureUnit(dir_, 7, [&] {
    RB::Set_Rigid_Body_Groups(1, 1, 3, 0);
    r = stop_of([] { RB::Set_Molecule_Group_Atoms(1); });
  });
  EXPECT_EQ(r.second, 1);
  EXPECT_EQ(r.first, " =>  Z-matrix reference atoms must be earlier atoms of their group");
}

RB::Engine_Molecule cartesian(const std::vector<std::array<float, 3>>& xyz, const std::vector<std::string>& labels) {
  RB::Engine_Molecule m;
  RB::Init_Engine_Molecule(m, static_cast<int>(xyz.size()));
  m.Coordinates_Type = "C";
  m.Orientation_Matrix = vx::rt::M3<float>{1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (size_t j = 0; j < xyz.size(); ++j) {
    const int a = static_cast<int>(j) + 1;
    for (int k = 1; k <= 3; ++k) m.Coordinates(k, a) = xyz[j][static_cast<size_t>(k - 1)];
    m.Labels(a) = labels[j];
    // The species is C whatever the label says, so the hydrogen rule tested below can only go by
    // the label.
    m.Species(a) = "C";
  }
  return m;
}

TEST_F(Rigid_Body_Molecule, ConnectivityOfAChainAndOfHydrogens) {
  // Neighbours in the chain are about 1.9 A apart and all other pairs more than 3.5 A, so each
  // atom after the first has exactly one earlier atom within bonding distance.
  RB::Engine_Molecule chain = cartesian({{0, 0, 0}, {1.9f, 0, 0}, {3.6f, 0.9f, 0}, {5.4f, 0.6f, 0.5f}},
                                        {"C1", "C2", "C3", "C4"});
  RB::Connectivity(chain);
  const int expected[4][3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
  for (int j = 1; j <= 4; ++j)
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(chain.Conn(k, j), expected[j - 1][k - 1]) << j << k;
  EXPECT_FALSE(RB::Engine_Molecule_Error_Flag);
  // 0.59 A is no bond with the default limits, 0.6 is; two atoms labelled H are never bonded.
  RB::Engine_Molecule close = cartesian({{0, 0, 0}, {0.59f, 0, 0}, {0, 0.6f, 0}}, {"C1", "C2", "C3"});
  RB::Connectivity(close);
  EXPECT_EQ(close.Conn(1, 3), 1);
  EXPECT_EQ(close.Conn(2, 3), 2);  // no other candidate: the rule's last choice
  // The 0.74 A between the first two atoms is above the lower limit, so only the labels rule out a
  // bond. The second label has a leading blank, which must not hide the H.
  RB::Engine_Molecule hh = cartesian({{0, 0, 0}, {0.74f, 0, 0}, {0.2f, 1.0f, 0}}, {"H", " H", "O"});
  RB::Connectivity(hh);
  EXPECT_EQ(hh.Conn(1, 2), 1);  // the fallback, not a bond
}

TEST_F(Rigid_Body_Molecule, CartesianToZmatrixStandsWhereItStood) {
  ORVL_Cell_Metrics::Cell_Type cell;
  // The oblique angle of 104 degrees makes the test sensitive to the cell's axes being treated as
  // if they were all perpendicular.
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{6.2f, 7.1f, 8.4f}, V3<float>{90, 104, 90}, cell, "A");
  RB::Engine_Molecule m = cartesian({{0.3f, -0.2f, 0.1f}, {1.8f, 0.1f, 0.0f}, {2.3f, 1.5f, 0.2f}, {3.8f, 1.6f, 0.7f},
                                     {4.4f, 2.9f, 0.4f}},
                                    {"C1", "C2", "C3", "C4", "C5"});
  m.Centre = V3<float>{0.25f, 0.4f, 0.1f};
  m.Orientation_Matrix = vx::rt::M3<float>{0.8f, 0.6f, 0.0f, -0.6f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f};
  // The copy goes straight to fractional coordinates and serves as the reference. It is taken
  // before the conversion, which changes m in place.
  RB::Engine_Molecule before = m;
  RB::Engine_Cartesian_to_Fractional(before, cell);
  RB::Cartesian_to_Zmatrix(m, cell);
  ASSERT_FALSE(RB::Engine_Molecule_Error_Flag) << RB::Engine_Molecule_Error_Text.trimmed();
  EXPECT_EQ(std::string(m.Coordinates_Type.view()), "Z");
  // This step puts atom 1 at the origin and atom 2 on +x, so the original position survives only
  // if Cartesian_to_Zmatrix has moved it into the molecule's centre and orientation.
  RB::Engine_Zmatrix_to_Cartesian(m);
  RB::Engine_Cartesian_to_Fractional(m, cell);
  // The tolerance is wider than the default because m has gone through two more conversions in
  // float than the copy.
  for (int j = 1; j <= 5; ++j) expect_point(m, j, V3<float>{before.Coordinates(1, j), before.Coordinates(2, j),
                                                            before.Coordinates(3, j)},
                                            2.0e-5f);
  // A zero reference of a further atom names it and leaves the coordinates.
  RB::Engine_Molecule z = cartesian({{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0}, {3.5f, 1.5f, 0.3f}},
                                    {"C1", "C2", "C3", "C4"});
  // With the flag set, the references given by hand are used. Atom 3 may do with its first one,
  // but atom 4 needs all three, so the error names C4 and not C3.
  z.Connectivity_Set = true;
  z.Conn(1, 3) = 1;
  z.Conn(1, 4) = 3;
  RB::Cartesian_to_Zmatrix(z, cell);
  EXPECT_TRUE(RB::Engine_Molecule_Error_Flag);
  EXPECT_EQ(RB::Engine_Molecule_Error_Text.trimmed(), "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: C4");
  EXPECT_FLOAT_EQ(z.Coordinates(1, 4), 3.5f);
}

}  // namespace
