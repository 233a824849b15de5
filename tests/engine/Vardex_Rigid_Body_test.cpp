/*
 * Feeds hand-made atom rows to the rigid-body group set-up and checks what comes back: atom
 * positions, rewritten parameters, group records, listing lines and stop messages. A case
 * describes its atoms as a list, put_atoms copies them into the shared atom table, the set-up runs
 * with listing unit 7 captured, and the expectations read the same table and the group store. Both
 * stores are global, so the fixture resets them around each of its cases, and the cell and atoms
 * must be in place before a set-up call. A repeated set-up of phase 1 starts again at group 1,
 * which lets one case run several variants. Labels, the mass table, the tensor report and the
 * Z-matrix point are checked by direct calls.
 */
#include "structure_factors/Vardex_Rigid_Body.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "engine/run_data_test_access.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "rt/stop.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Parameter_Slots.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "support/listing_support.hpp"
#include "test_access.hpp"

namespace {

namespace RB = Vardex_Rigid_Body;
namespace RD = Vardex_Run_Data::Test_Writes;
using engine_test::Screen_Capture;
using engine_test::stop_of;
using Lines = std::vector<std::string>;
using vx::rt::V3;

constexpr double Deg = 3.14159265358979323846 / 180.0;
// 2 pi^2, about 19.739, the factor between mean-square displacements U and betas: beta11 = 2 pi^2
// U11 a*^2 when the axes are orthogonal.
constexpr float TwoPi2 = static_cast<float>(2.0 * 3.14159265358979323846 * 3.14159265358979323846);

float rad(double degrees) { return static_cast<float>(degrees * Deg); }

// One atom of a rigid-body phase as the reader leaves it: angles already in radians.
struct Atom_Line {
  // The number in the label decides the atom's role: 1 opens a group, a higher number joins the
  // group above it, and 0 or no number marks a free atom.
  std::string label;
  std::string typ = "C";
  V3<float> xyz{};
  // The whole part picks the group option and a minus sign asks for a listing. The hundredths
  // carry a second number: 1.01 is a standard group with its centre of mass computed, 2.01 a
  // satellite on group 1.
  float p6 = 0.0f;
  float theta = 0.0f, phi = 0.0f;
  // Read according to kind: r, theta, phi for 0, Cartesian x, y, z for 1, rho, phi, z for 2. In
  // the first atom of an option-3 group it is instead the second of the three defining points, in
  // cell fractions.
  V3<float> internal{};  // columns 9-11
  // Group origin in cell fractions. The first atom of an option-3 group holds its third defining
  // point here, the first being xyz.
  V3<float> origin{};    // columns 12-14 (betas 13-18 of free atoms set apart)
  float chi = 0.0f;
  // Reference atoms of a satellite, given as table rows: 2.0 hangs it on row 2, and 2.01 adds row
  // 1 as the second atom that fixes the axis.
  float p16 = 0.0f;
  int kind = 0;
};

void set_cell(int phase, float a, float b, float c, float alpha, float beta, float gamma) {
  ORVL_Cell_Metrics::Cell_Type cell;
  // Edges are in Angstroms and angles in degrees, unlike the atom angles, which are in radians.
  ORVL_Cell_Metrics::Set_Cell_Metrics(V3<float>{a, b, c}, V3<float>{alpha, beta, gamma}, cell, "A");
  RD::Set_Working_Frames(RD::Phase_Setup_Values(phase), cell);
}

// Fills table rows offset + 1 to offset + size. Rows outside that range keep what an earlier call
// left there, so the atom count given to the set-up has to match the list.
void put_atoms(const std::vector<Atom_Line>& atoms, int offset) {
  for (size_t n = 0; n < atoms.size(); ++n) {
    const Atom_Line& l = atoms[n];
    RD::Control_Atom_Record& a = RD::Atoms(offset + static_cast<int>(n) + 1);
    // Starts from an empty record because a set-up writes results back into its input rows;
    // without this, a second variant would inherit angles, origins or betas from the first.
    a = RD::Control_Atom_Record{};
    a.Atom = l.label;
    a.Typ = l.typ;
    for (int k = 1; k <= 3; ++k) {
      // k runs from 1 as the vectors are indexed from 1, hence the - 1 to land on the first slot
      // of each triple.
      a.Val(RD::atom::X + k - 1) = l.xyz(k);
      a.Val(RD::atom::Rigid_R + k - 1) = l.internal(k);
      a.Val(RD::atom::Rigid_X0 + k - 1) = l.origin(k);
    }
    a.Val(RD::atom::Rigid_P6) = l.p6;
    a.Val(RD::atom::Rigid_Theta) = l.theta;
    a.Val(RD::atom::Rigid_Phi) = l.phi;
    a.Val(RD::atom::Rigid_Chi) = l.chi;
    a.Val(RD::atom::Rigid_Sat) = l.p16;
    a.Mag = l.kind;
  }
}

// A stop message as the screen shows it (the engine's screen lines carry " => ").
std::string shown(const std::string& message) { return " => " + message; }

V3<float> xyz_of(int row) {
  const auto& a = RD::Atoms(row);
  return V3<float>{a.Val(RD::atom::X), a.Val(RD::atom::Y), a.Val(RD::atom::Z)};
}

// The tolerance is in cell fractions: 2e-6 of a 10 A edge is 2e-5 A, about what single precision
// leaves after a rotation and a change of axes.
void expect_xyz(int row, V3<float> expected, float tol = 2.0e-6f) {
  const V3<float> x = xyz_of(row);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(x(k), expected(k), tol) << "atom row " << row << " component " << k;
}

class Rigid_Body : public ::testing::Test {
 protected:
  void SetUp() override {
    // Defaults and the group reset come first so that the flags and cells set below them stand.
    RD::Set_Control_Defaults();
    RB::Reset_Rigid_Body_Variables();
    // The banner and the .ort file belong to a run; the cases below see neither.
    Vardex_Test_Access::values<RB::Rigid_Body_Store>().Banner_Done = true;
    Vardex_Test_Access::values<RB::Rigid_Body_Store>().Ort_Written = true;
    // In a cubic cell of 10 A an offset of 1 A is 0.1 in fractions, so expected positions can be
    // worked out by eye. Cases that need an oblique cell call set_cell again.
    set_cell(1, 10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f);
    set_cell(2, 10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f);
    set_cell(3, 10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f);
    // The process number keeps test programs running side by side from sharing capture files.
    dir_ = vx::rt::temp_folder() + "/vx_rigid_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    RB::Reset_Rigid_Body_Variables();
    RD::Set_Control_Defaults();
    std::filesystem::remove_all(dir_);
  }
  // The set-up of phase 1 (atoms from row offset + 1), its listing and screen lines.
  Lines setup(const std::vector<Atom_Line>& atoms, int phase = 1, int offset = 0, Lines* screen = nullptr) {
    put_atoms(atoms, offset);
    // Declared before the listing capture so that it takes in whatever the set-up sends to the
    // screen.
    Screen_Capture capture;
    Lines listing = vxtest::CaptureUnit(dir_, 7, [&] {
      RB::Set_Rigid_Body_Groups(1, phase, static_cast<int>(atoms.size()), offset);
    });
    if (screen) *screen = capture.lines();
    return listing;
  }
  // The stop message and status of a set-up expected to fail.
  std::pair<std::string, int> failing(const std::vector<Atom_Line>& atoms, bool fast = false,
                                      const std::function<void()>& after_put = {}) {
    put_atoms(atoms, 0);
    // Runs between filling the table and the set-up, for values such as betas that Atom_Line has
    // no field for and that the record reset in put_atoms would wipe.
    if (after_put) after_put();
    std::pair<std::string, int> r;
    vxtest::CaptureUnit(dir_, 7, [&] {
      // The stop is caught inside the unit capture, so the capture ends normally and the result
      // can be handed back. A status of -1 means that no stop happened.
      r = stop_of([&] {
        if (fast)
          RB::Set_Rigid_Body_Groups_Fast(1, static_cast<int>(atoms.size()), 0);
        else
          RB::Set_Rigid_Body_Groups(1, 1, static_cast<int>(atoms.size()), 0);
      });
    });
    return r;
  }
  std::string dir_;
};

// The symbol is at most two letters, padded with a blank, and surplus letters are dropped: ABC1
// gives AB and 1. A label without a number gives 0.
TEST(Rigid_Body_Labels, SplitsLettersAndNumber) {
  struct Case {
    const char* label;
    const char* symbol;
    int number;
  };
  // A number that does not read as one integer (H1A) makes a further atom of the group, as the reader has it.
  const Case cases[] = {{"C12", "C ", 12}, {"FE3", "FE", 3}, {"O", "O ", 0},   {"O0", "O ", 0},
                        {"C10", "C ", 10}, {"C1", "C ", 1},  {"H1A", "H ", 2}, {"ABC1", "AB", 1},
                        {"", "  ", 0}};
  for (const Case& c : cases) {
    vx::rt::Text<2> s;
    // Starts at -1, a value no case expects, so a label without a number must have 0 written for
    // it.
    int n = -1;
    RB::Split_Atom_Label(c.label, 6, s, n);
    EXPECT_EQ(std::string(s.view()), c.symbol) << c.label;
    EXPECT_EQ(n, c.number) << c.label;
  }
}

// Lookup ignores case and takes a two-character symbol. An unknown one, such as O2, raises the
// not-found flag and leaves the mass at the -1 it came in with.
TEST(Rigid_Body_Labels, ElementMassTable) {
  struct Case {
    const char* symbol;
    float mass;
    int not_found;
  };
  const Case cases[] = {{"fe", 55.85f, 0}, {"O ", 16.0f, 0}, {"I ", 126.9f, 0}, {"Lr", 260.0f, 0},
                        {"TE", 127.6f, 0}, {"O2", -1.0f, 1}, {"XX", -1.0f, 1}};
  for (const Case& c : cases) {
    vx::rt::Text<2> s(c.symbol);
    float m = -1.0f;
    int nf = -1;
    RB::Element_Mass(s, m, nf);
    EXPECT_EQ(nf, c.not_found) << c.symbol;
    EXPECT_FLOAT_EQ(m, c.mass) << c.symbol;
  }
  // The symbol is an in-out argument: it comes back in upper case.
  vx::rt::Text<2> s("fe");
  float m = 0.0f;
  int nf = 0;
  RB::Element_Mass(s, m, nf);
  EXPECT_EQ(std::string(s.view()), "FE");
}

TEST_F(Rigid_Body, StandardCartesianAndCylindricalPositions) {
  // Group origin at the cell centre of a cubic cell of 10 A: a spherical atom rotated by theta 90 onto -z, a
  // Cartesian one turned by chi 90 onto -x, a cylindrical one (rho 1, phi 90, z 1) at (0, 1, 1) A.
  setup({{.label = "C1", .p6 = 1.0f, .theta = rad(90), .internal = {1.0f, rad(90), 0.0f}, .origin = {0.5f, 0.5f, 0.5f}},
         {.label = "C2", .internal = {0.0f, 0.0f, 2.0f}, .kind = 1},
         {.label = "O1", .typ = "O", .p6 = 1.0f, .origin = {0.5f, 0.5f, 0.5f}, .chi = rad(90)},
         {.label = "O2", .typ = "O", .internal = {0.0f, 1.0f, 0.0f}, .kind = 1},
         {.label = "N1", .typ = "N", .p6 = 0.0f, .origin = {0.5f, 0.5f, 0.5f}},
         {.label = "N2", .typ = "N", .internal = {1.0f, rad(90), 1.0f}, .kind = 2}});
  // Internal (1, 90 degrees, 0) is 1 A along x; the group's theta of 90 turns x onto -z, and 1 A
  // over the 10 A edge takes z from 0.5 to 0.4.
  expect_xyz(1, {0.5f, 0.5f, 0.4f});
  expect_xyz(2, {0.7f, 0.5f, 0.5f});  // (0, 0, 2) turned by theta 90 onto +x
  expect_xyz(4, {0.4f, 0.5f, 0.5f});
  expect_xyz(6, {0.5f, 0.6f, 0.6f});
  // Rows 1, 3 and 5 carry the number 1 and open groups; the even rows join them.
  EXPECT_EQ(RB::Phase(1).Group_End, 3);
  EXPECT_FLOAT_EQ(RD::Atoms(5).Val(RD::atom::Rigid_P6), 1.0f);  // option 0 is a standard group
  EXPECT_EQ(RB::Group(3).Option, 1);
}

TEST_F(Rigid_Body, MonoclinicCellPlacesThroughTheCrystalMatrix) {
  set_cell(1, 5.0f, 6.0f, 7.0f, 90.0f, 110.0f, 90.0f);
  setup({{.label = "C1", .p6 = 1.0f, .internal = {1.0f, 0.0f, 0.0f}}});
  // With all angles zero the atom lies 1 A along the Cartesian z axis, which is c* here. So z = 1
  // / (7 sin 110) = 0.152025 and x = -cos 110 / (5 sin 110) = 0.072794: in an oblique cell a shift
  // along one Cartesian axis changes two fractions.
  expect_xyz(1, {0.072794f, 0.0f, 0.152025f}, 1.0e-6f);
}

TEST_F(Rigid_Body, RotationDerivativesMatchCentralDifferences) {
  const float th = 0.7f, ph = -0.4f, ch = 1.1f;
  setup({{.label = "C1", .p6 = 1.0f, .theta = th, .phi = ph, .internal = {1.5f, 0.3f, 0.8f}, .chi = ch}});
  // A copy, not a reference: the set-ups inside rot_m refill group 1, and the derivatives of the
  // central point have to survive them.
  const RB::Rigid_Group_Record g = RB::Group(1);
  // In single precision the step is a compromise: a smaller one lets rounding dominate the
  // difference, a larger one the curvature. Rounding of about 1e-7 over 2h gives some 6e-5, well
  // inside the 2e-3 allowed.
  const float h = 1.0e-3f;
  auto rot_m = [&](float t, float p, float c) {
    setup({{.label = "C1", .p6 = 1.0f, .theta = t, .phi = p, .internal = {1.5f, 0.3f, 0.8f}, .chi = c}});
    return RB::Group(1).Rot_M;
  };
  const vx::rt::M3<float> tp = rot_m(th + h, ph, ch), tm = rot_m(th - h, ph, ch);
  const vx::rt::M3<float> pp = rot_m(th, ph + h, ch), pm = rot_m(th, ph - h, ch);
  const vx::rt::M3<float> cp = rot_m(th, ph, ch + h), cm = rot_m(th, ph, ch - h);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(g.dM_dTheta(i, j), (tp(i, j) - tm(i, j)) / (2 * h), 2.0e-3f) << i << j;
      EXPECT_NEAR(g.dM_dPhi(i, j), (pp(i, j) - pm(i, j)) / (2 * h), 2.0e-3f) << i << j;
      EXPECT_NEAR(g.dM_dChi(i, j), (cp(i, j) - cm(i, j)) / (2 * h), 2.0e-3f) << i << j;
    }
}

// Option 3 builds the group's frame from three points and takes the atoms' crystal positions as
// given. The set-up must therefore derive origin, angles and internal coordinates that reproduce
// those positions.
TEST_F(Rigid_Body, ThreePointGroupKeepsItsAtomsAndTurnsStandard) {
  set_cell(1, 5.0f, 6.0f, 7.0f, 90.0f, 110.0f, 90.0f);
  const V3<float> p1{0.30f, 0.20f, 0.40f}, p2{0.10f, 0.45f, 0.20f}, p3{0.20f, 0.25f, 0.15f};
  const V3<float> x2{0.35f, 0.40f, 0.10f};
  setup({{.label = "S1", .typ = "S", .xyz = p1, .p6 = -3.0f, .internal = p2, .origin = p3, .kind = 1},
         {.label = "S2", .typ = "S", .xyz = x2, .kind = 1}});
  expect_xyz(1, p1, 2.0e-6f);
  expect_xyz(2, x2, 2.0e-6f);
  // The group is rewritten as a standard one, -3 becoming -1, with the sign kept so that it is
  // still listed.
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(RD::atom::Rigid_P6), -1.0f);
  // The derived internal coordinates are stored as spherical ones, so the kind of both atoms drops
  // from 1 to 0; the rebuild below depends on the two agreeing.
  EXPECT_EQ(RD::Atoms(1).Mag, 0);
  EXPECT_EQ(RD::Atoms(2).Mag, 0);
  // The next cycle rebuilds the group as a standard one from what the first set-up stored.
  RB::Start_Cycle(2);
  Lines screen;
  {
    Screen_Capture capture;
    vxtest::CaptureUnit(dir_, 7, [&] { RB::Set_Rigid_Body_Groups(1, 1, 2, 0); });
  }
  EXPECT_EQ(RB::Group(1).Option, -1);
  expect_xyz(1, p1, 2.0e-6f);
  expect_xyz(2, x2, 2.0e-6f);
}

// The points are equally spaced on the body diagonal, so the differences between them are parallel
// and no plane, and hence no third axis, follows from them.
TEST_F(Rigid_Body, ThreePointsOnOneLineFixNoFrame) {
  const auto [line, status] = failing({{.label = "S1", .xyz = {0.1f, 0.1f, 0.1f}, .p6 = 3.0f,
                                        .internal = {0.2f, 0.2f, 0.2f}, .origin = {0.3f, 0.3f, 0.3f}}});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(line, shown(" The three points of an option-3 group must not lie on one line"));
}

TEST_F(Rigid_Body, SatelliteHangsOnItsReferenceAtom) {
  // Group 1 turned by theta 90 and phi 30 puts its second atom (row 2) 1.5 A along (cos 30, sin 30, 0); the
  // listed satellite on it takes the reference group's angles, so its atom 1 A out lies along the same line.
  const Lines listing = setup({{.label = "C1", .p6 = 1.0f, .theta = rad(90), .phi = rad(30), .origin = {0.5f, 0.5f, 0.5f}},
         {.label = "C2", .internal = {1.5f, 0.0f, 0.0f}},
         {.label = "O1", .typ = "O", .p6 = -2.01f, .p16 = 2.0f},
         {.label = "O2", .typ = "O", .internal = {1.0f, 0.0f, 0.0f}}});
  const float c30 = static_cast<float>(std::cos(30 * Deg)), s30 = 0.5f;
  // 1.5 A over 10 A is 0.15, which gives 0.5 + 0.15 x 0.866 = 0.630 and 0.5 + 0.15 x 0.5 = 0.575,
  // the figures in the listing below.
  const V3<float> ref{0.5f + 0.15f * c30, 0.5f + 0.15f * s30, 0.5f};
  expect_xyz(2, ref);
  EXPECT_EQ(RB::Group(2).Ref_Group, 1);
  EXPECT_EQ(RB::Group(2).Ref_Atom1, 2);
  // With one reference atom the second stays 0, while the listing prints the same name twice.
  EXPECT_EQ(RB::Group(2).Ref_Atom2, 0);
  // The reference position and the group angles are written into the satellite's own first row, so
  // the input values there are replaced by the set-up.
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(RD::Atoms(3).Val(RD::atom::Rigid_X0 + k - 1), ref(k));
  EXPECT_FLOAT_EQ(RD::Atoms(3).Val(RD::atom::Rigid_Theta), rad(90));
  EXPECT_FLOAT_EQ(RD::Atoms(3).Val(RD::atom::Rigid_Phi), rad(30));
  expect_xyz(3, ref);
  expect_xyz(4, {ref(1) + 0.1f * c30, ref(2) + 0.1f * s30, 0.5f});
  // O1 has no internal offset and so sits on C2, which is why the zero-distance line appears. Row
  // 2 adds 1 A along the same direction: 0.630 + 0.087 = 0.717 and 0.575 + 0.05 = 0.625. D is the
  // distance to reference row 2, and angles are printed in radians.
  const Lines expected{"",
                       " ==========> Phase  1",
                       " ==> Satellite group O  Nr  2  -> reference atoms : (C2    ,C2    ) of group Nr  1",
                       " O  : 0.630 0.575 0.500    Theta : 1.571  Phi : 0.524  Chi : 0.000",
                       " **** The distance (O1    )-(C2    ) is zero ****",
                       "  1 0.630 0.575 0.500   0.000 D( 1- 2) : 0.000                      RZ: 0.000",
                       "  2 0.717 0.625 0.500   0.000 D( 2- 2) : 1.000                      RZ: 0.000"};
  vxtest::ExpectSameLines(listing, expected);
}

TEST_F(Rigid_Body, SatelliteAxisFromTwoReferenceAtoms) {
  std::vector<Atom_Line> atoms{{.label = "C1", .p6 = 1.0f, .origin = {0.5f, 0.5f, 0.5f}},
                               {.label = "C2", .internal = {1.0f, rad(90), 0.0f}},
                               {.label = "O1", .typ = "O", .p6 = 2.01f, .p16 = 2.01f},
                               {.label = "O2", .typ = "O", .internal = {1.0f, 0.0f, 0.0f}}};
  setup(atoms);
  // Row 1 at the origin, row 2 1 A along +x: the satellite's z axis points from row 1 to row 2 (theta 90,
  // phi 0), so its atom 1 A out on that axis lies 1 A beyond row 2.
  EXPECT_EQ(RB::Group(2).Ref_Atom2, 1);
  EXPECT_NEAR(RD::Atoms(3).Val(RD::atom::Rigid_Theta), rad(90), 1.0e-6f);
  EXPECT_NEAR(RD::Atoms(3).Val(RD::atom::Rigid_Phi), 0.0f, 1.0e-6f);
  // Row 2 is at x = 0.6, and 1 A more along the axis from row 1 to row 2 gives 0.7.
  expect_xyz(4, {0.7f, 0.5f, 0.5f});
  // Two equal reference atoms give a zero axis: theta and phi 0.
  atoms[2].p16 = 2.02f;
  // setup copies the list into the table again, so the angles stored by the first run cannot pass
  // for the zeros expected here.
  setup(atoms);
  EXPECT_EQ(RB::Group(2).Ref_Atom2, 2);
  EXPECT_FLOAT_EQ(RD::Atoms(3).Val(RD::atom::Rigid_Theta), 0.0f);
  EXPECT_FLOAT_EQ(RD::Atoms(3).Val(RD::atom::Rigid_Phi), 0.0f);
}

TEST_F(Rigid_Body, BadGroupsStopTheRun) {
  struct Case {
    const char* what;
    std::vector<Atom_Line> atoms;
    const char* message;
  };
  // Each list breaks one rule. In the other-group case p6 = 2.01 names group 1 while p16 = 2 names
  // row 2, which belongs to group 2. In the before-its-reference case the satellite is group 1 and
  // names group 2, which is not placed yet. The mass case asks for a centre of mass with 1.01, and
  // the first two characters of its type, O2, are not in the mass table.
  const std::vector<Case> cases{
      {"member with other letters",
       {{.label = "C1", .p6 = 1.0f}, {.label = "O2"}},
       "  Atoms in a group must have the same label"},
      {"option 7", {{.label = "C1", .p6 = 7.0f}}, " abs(P6) must be equal to: 1, 2, 3, 4 OR 5"},
      {"satellite on a free atom",
       {{.label = "O", .typ = "O"}, {.label = "C1", .p6 = 2.0f, .p16 = 1.0f}},
       " Satellite group without ref. group"},
      {"satellite naming an atom of another group",
       {{.label = "C1", .p6 = 1.0f}, {.label = "N1", .p6 = 1.0f}, {.label = "O1", .p6 = 2.01f, .p16 = 2.0f}},
       " Satellite group without ref. group"},
      {"satellite naming an atom outside the table",
       {{.label = "C1", .p6 = 1.0f}, {.label = "O1", .p6 = 2.01f, .p16 = 900.0f}},
       " Satellite group without ref. group"},
      {"satellite before its reference",
       {{.label = "O1", .p6 = 2.02f, .p16 = 2.0f}, {.label = "C1", .p6 = 1.0f}},
       "Put Main Group before its satellites"},
      {"mass of an unknown element",
       {{.label = "O1", .typ = "O2-", .p6 = 1.01f}},
       " Problem with IPG=1 option"},
      {"member before any group", {{.label = "C2"}}, "  Atoms in a group must follow their first atom"},
  };
  for (const Case& c : cases) {
    const auto [line, status] = failing(c.atoms);
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_EQ(line, shown(c.message)) << c.what;
  }
}

TEST_F(Rigid_Body, GroupAndAtomLimits) {
  std::vector<Atom_Line> atoms;
  // Every row is labelled C1, so each one opens a group of its own: 90 groups fill the table
  // exactly and the 91st stops the run.
  for (int g = 1; g <= 90; ++g) atoms.push_back({.label = "C1", .p6 = 1.0f});
  setup(atoms);
  EXPECT_EQ(RB::Phase(1).Group_End, 90);
  atoms.push_back({.label = "C1", .p6 = 1.0f});
  EXPECT_EQ(failing(atoms).first, shown("  Number of groups greater than maximum:  90"));
  // Free atoms open no groups, so the atom limit can be reached without meeting the group limit
  // first.
  put_atoms(std::vector<Atom_Line>(830, Atom_Line{.label = "O", .typ = "O"}), 0);
  vxtest::CaptureUnit(dir_, 7, [&] { EXPECT_EQ(stop_of([] { RB::Set_Rigid_Body_Groups(1, 1, 830, 0); }).second, -1); });
  // The table still holds 830 filled rows; the count of 831 passed in is what trips the limit.
  vxtest::CaptureUnit(dir_, 7, [&] {
    EXPECT_EQ(stop_of([] { RB::Set_Rigid_Body_Groups(1, 1, 831, 0); }).first,
              shown(" Number of atoms greater than the maximum:830"));
  });
}

TEST_F(Rigid_Body, TlsGroupsTakeTwentyOneSlotsEach) {
  // Has to be a reference: the case fills the slots through it and later reads back what the
  // set-up wrote there.
  auto& val = RD::Phase_Pattern(1, 1).Val;
  // Each slot holds a thousandth of its own number, so a value tells where it was read from: T(1)
  // = 0.098 comes from slot 98.
  for (int s = RB::TLS_First_Slot; s < RB::TLS_First_Slot + 42; ++s) val(s) = 0.001f * static_cast<float>(s);
  setup({{.label = "C1", .p6 = 5.0f}, {.label = "C2"}, {.label = "N1", .p6 = 5.0f}});
  const RB::Rigid_Group_Record& g1 = RB::Group(1);
  const RB::Rigid_Group_Record& g2 = RB::Group(2);
  EXPECT_EQ(g1.Is_TLS, 1);
  EXPECT_FLOAT_EQ(g1.T(1), 0.098f);
  // A group's 21 slots run T in 98 to 103, L in 104 to 109 and S in 110 to 118; the next group
  // starts at 119.
  EXPECT_FLOAT_EQ(g1.L(6), 0.001f * 109);
  EXPECT_FLOAT_EQ(g1.S(9), 0.001f * 118);
  EXPECT_FLOAT_EQ(g2.T(1), 0.119f);
  for (int g = 1; g <= 2; ++g) {
    const int k = RB::TLS_First_Slot + 21 * (g - 1);
    // The first three S terms are the diagonal, whose sum is held at zero by deriving S(2) from
    // the other two. For group 1 that is -(0.110 + 0.112) = -0.222 in place of the 0.111 put in,
    // and slot 98 + 13 = 111 receives it, so table and group record agree.
    EXPECT_FLOAT_EQ(RB::Group(g).S(2), -(RB::Group(g).S(1) + RB::Group(g).S(3)));
    EXPECT_FLOAT_EQ(val(k + 13), RB::Group(g).S(2));
  }
  // The 81st TLS group (first slot 1778) fits; the 82nd (1799) does not.
  std::vector<Atom_Line> atoms(81, Atom_Line{.label = "C1", .p6 = 5.0f});
  setup(atoms);
  EXPECT_EQ(RB::Phase(1).Group_End, 81);
  atoms.push_back({.label = "C1", .p6 = 5.0f});
  EXPECT_EQ(failing(atoms).first, shown("Dimension out of range with TLS option"));
}

TEST_F(Rigid_Body, OptionDigitsAndListingFlag) {
  // -1.01: a listed standard group with its centre of mass; 2.53 would be a satellite on group 53.
  set_cell(1, 10.0f, 10.0f, 10.0f, 90.0f, 90.0f, 90.0f);
  Lines screen;
  const Lines listing = setup({{.label = "C1", .p6 = -1.01f, .origin = {0.1f, 0.2f, 0.3f}},
                               {.label = "C2", .internal = {1.0f, 0.0f, 0.0f}},
                               {.label = "C3", .typ = "O", .internal = {2.0f, 0.0f, 0.0f}}},
                              1, 0, &screen);
  const RB::Rigid_Group_Record& g = RB::Group(1);
  EXPECT_EQ(g.Option, -1);
  EXPECT_EQ(g.IPG, 1);
  EXPECT_FLOAT_EQ(g.Mass, 12.01f + 12.01f + 16.0f);
  // Measured in Angstroms from the group origin in the group's own axes, so the origin (0.1, 0.2,
  // 0.3) does not enter: the masses at 0, 1 and 2 A give 44.01 / 40.02 = 1.0997.
  EXPECT_NEAR(g.Centre_Of_Mass(3), (12.01f * 1.0f + 16.0f * 2.0f) / g.Mass, 1.0e-6f);
  const Lines expected{"",
                       " ==========> Phase  1",
                       "",
                       " ==> Standard option : rigid-body group C  Nr  1",
                       " C  : 0.100 0.200 0.300    Theta : 0.000  Phi : 0.000  Chi : 0.000",
                       " Nr   X     Y     Z     Biso      D     Alpha     Rz",
                       "  1 0.100 0.200 0.300   0.000   0.000   0.000   0.000",
                       "  2 0.100 0.200 0.400   0.000   1.000   0.000   0.000",
                       "  3 0.100 0.200 0.500   0.000   2.000   0.000   0.000"};
  vxtest::ExpectSameLines(listing, expected);
  // Under annealing (|Cry| >= 2) nothing is listed and P6 loses its sign.
  RD::Run.Cry = 3;
  const Lines quiet = setup({{.label = "C1", .p6 = -5.01f}});
  EXPECT_TRUE(quiet.empty());
  // The sign goes but the hundredths stay, so the number they carry is not lost.
  EXPECT_FLOAT_EQ(RD::Atoms(1).Val(RD::atom::Rigid_P6), 5.01f);
  EXPECT_EQ(RB::Group(1).Option, 5);
}

TEST_F(Rigid_Body, FreeAtomUValuesBecomeBetasOnce) {
  struct Case {
    const char* cell;
    float a, b, c, beta;
    std::vector<float> u;
    std::vector<float> expected;
  };
  // The six values are ordered 11, 22, 33, 12, 13, 23. For the first cell beta11 = 19.739 x 0.01 /
  // 16 = 0.012337 and beta12 = 19.739 x 0.005 / (4 x 5) = 0.0049348. An expected -1 marks a term
  // that is not compared on its own.
  const std::vector<Case> cases{
      {"orthorhombic 4 5 6", 4.0f, 5.0f, 6.0f, 90.0f, {0.01f, 0.02f, 0.03f, 0.005f, 0.0f, 0.0f},
       {0.0123370f, 0.0157914f, 0.0164493f, 0.0049348f, 0.0f, 0.0f}},
      // h = (1 0 0) of T = 0.01 I in an oblique cell: 2 pi^2 0.01 |a*|^2.
      {"monoclinic 5 6 7 110", 5.0f, 6.0f, 7.0f, 110.0f, {0.01f, 0.01f, 0.01f, 0.0f, 0.0f, 0.0f},
       {0.0089417f, TwoPi2 * 0.01f / 36.0f, -1.0f, 0.0f, -1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    set_cell(1, c.a, c.b, c.c, 90.0f, c.beta, 90.0f);
    // For a free atom the theta slot is a flag, not an angle: 1 says that the six values are U, 0
    // that they are already betas.
    Atom_Line free{.label = "PB", .typ = "PB", .p6 = -1.0f, .theta = 1.0f, .phi = -1.0f};
    put_atoms({free}, 0);
    // Written after put_atoms, which clears the whole record.
    for (int k = 0; k < 6; ++k) RD::Atoms(1).Val(RD::atom::Beta_First + k) = c.u[static_cast<size_t>(k)];
    Lines listing;
    {
      Screen_Capture capture;
      listing = vxtest::CaptureUnit(dir_, 7, [&] { RB::Set_Rigid_Body_Groups(1, 1, 1, 0); });
    }
    for (int k = 0; k < 6; ++k) {
      const float e = c.expected[static_cast<size_t>(k)];
      if (e < 0.0f) continue;  // checked through h below
      EXPECT_NEAR(RD::Atoms(1).Val(RD::atom::Beta_First + k), e, 2.0e-7f) << c.cell << " beta " << k + 1;
    }
    // The flag goes back to 0 together with the conversion. Were it left at 1, the next set-up
    // would scale the betas by 2 pi^2 and the cell factors a second time.
    EXPECT_FLOAT_EQ(RD::Atoms(1).Val(RD::atom::Rigid_Theta), 0.0f) << c.cell;
    EXPECT_TRUE(RB::U_Converted);
    // Ends the case here if the listing is short, since the next line indexes into it.
    ASSERT_GE(listing.size(), 3u) << c.cell;
    EXPECT_EQ(listing[1], "==> Converting Uij factors into Betaij factors") << c.cell;
    // A second set-up converts nothing more.
    const float b11 = RD::Atoms(1).Val(RD::atom::Beta11);
    {
      Screen_Capture capture;
      listing = vxtest::CaptureUnit(dir_, 7, [&] { RB::Set_Rigid_Body_Groups(1, 1, 1, 0); });
    }
    EXPECT_FLOAT_EQ(RD::Atoms(1).Val(RD::atom::Beta11), b11) << c.cell;
    EXPECT_EQ(listing.size(), 1u) << c.cell;  // the free atom's own line
  }
  // For the oblique cell, h^T beta h = 2 pi^2 (B^T h)^T U (B^T h) for any h: with U = 0.01 I that is
  // 2 pi^2 0.01 / d^2.
  const auto& a = RD::Atoms(1);
  // Row 1 still holds the monoclinic case, the last one in the list. All three indices are
  // non-zero so that each of the six betas enters the sum, including the two marked -1 above.
  const float h[3] = {1.0f, 2.0f, -1.0f};
  const float e = a.Val(RD::atom::Beta11) * h[0] * h[0] + a.Val(RD::atom::Beta22) * h[1] * h[1] +
                  a.Val(RD::atom::Beta33) * h[2] * h[2] +
                  2.0f * (a.Val(RD::atom::Beta12) * h[0] * h[1] + a.Val(RD::atom::Beta13) * h[0] * h[2] +
                          a.Val(RD::atom::Beta23) * h[1] * h[2]);
  const double sb = std::sin(110.0 * Deg), cb = std::cos(110.0 * Deg);
  // The monoclinic 1/d^2 for (1, 2, -1): (0.04 + 0.020408 - 0.019544) / 0.883022 + 0.111111 =
  // 0.157389, which times 2 pi^2 0.01 is about 0.03107.
  const double inv_d2 = (1.0 / 25.0 + 1.0 * 1.0 / 49.0 - 2.0 * 1.0 * (-1.0) * cb / 35.0) / (sb * sb) + 4.0 / 36.0;
  EXPECT_NEAR(static_cast<double>(e), static_cast<double>(TwoPi2) * 0.01 * inv_d2, 1.0e-6);
  // A U flag other than 0 or 1 stops the run.
  const auto [line, status] = failing({{.label = "PB", .typ = "PB", .theta = 2.0f}}, false,
                                      [] { RD::Atoms(1).Val(RD::atom::Beta11) = 0.01f; });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(line, shown("Parameter xl(iat,15) is 1 (Uij)"));
}

TEST_F(Rigid_Body, GroupNumbersCarryThroughPhasesWithoutGroups) {
  // C1 is group 1 and the three N atoms are group 2. Option 4 also enters a group in the molecule
  // list, with its first row and atom count.
  setup({{.label = "C1", .p6 = 1.0f}, {.label = "N1", .p6 = 4.0f}, {.label = "N2"}, {.label = "N3"}}, 1, 0);
  EXPECT_EQ(RB::N_Molecule_List, 1);
  EXPECT_EQ(RB::Molecule_Groups(1).First_Atom, 2);
  EXPECT_EQ(RB::Molecule_Groups(1).Atom_Count, 3);
  // Phase 2 has no groups and is not set up; phase 3 numbers its groups after those of phase 1.
  setup({{.label = "O1", .typ = "O", .p6 = 4.0f}, {.label = "O2", .typ = "O"}}, 3, 10);
  // Two groups came from phase 1, so the single group of phase 3 is number 3. Its atoms start at
  // row 11 because of the offset of 10.
  EXPECT_EQ(RB::Phase(3).Group_End, 3);
  EXPECT_EQ(std::string(RB::Group(3).Symbol.view()), "O ");
  EXPECT_EQ(std::string(RB::Group(1).Symbol.view()), "C ");
  EXPECT_EQ(RB::N_Molecule_List, 2);
  EXPECT_EQ(RB::Molecule_Groups(2).First_Atom, 11);
  EXPECT_EQ(RB::Molecule_Groups(2).Atom_Count, 2);
  // A new job starts the numbering again.
  RB::Reset_Rigid_Body_Job();
  EXPECT_EQ(RB::Phase(1).Group_End, 0);
  EXPECT_EQ(RB::N_Molecule_List, 0);
}

TEST_F(Rigid_Body, FastSetupPlacesStandardSatelliteAndTlsGroups) {
  const std::vector<Atom_Line> atoms{
      {.label = "C1", .p6 = 1.0f, .theta = 0.4f, .phi = 0.2f, .origin = {0.5f, 0.5f, 0.5f}, .chi = 0.3f},
      {.label = "C2", .internal = {1.2f, 0.5f, 0.1f}},
      {.label = "O1", .typ = "O", .p6 = 2.01f, .chi = 0.5f, .p16 = 2.0f},
      {.label = "O2", .typ = "O", .internal = {1.0f, 0.7f, 0.2f}},
      {.label = "N1", .typ = "N", .p6 = 5.0f, .theta = 0.9f, .origin = {0.2f, 0.2f, 0.2f}},
      {.label = "N2", .typ = "N", .internal = {1.3f, 0.1f, 0.0f}, .kind = 1}};
  // The full set-up serves as the reference for the fast one, over a standard, a satellite and a
  // TLS group.
  setup(atoms);
  std::vector<V3<float>> full;
  for (int i = 1; i <= 6; ++i) full.push_back(xyz_of(i));
  // The full set-up has already written positions and the satellite's origin and angles into these
  // rows. Restoring the raw input makes the fast set-up derive them itself.
  put_atoms(atoms, 0);
  RB::Set_Rigid_Body_Groups_Fast(1, 6, 0);
  for (int i = 1; i <= 6; ++i) expect_xyz(i, full[static_cast<size_t>(i - 1)], 1.0e-6f);
  // The fast path takes no three-point group; the full set-up turns such a group into a standard
  // one, and that form is accepted here.
  EXPECT_EQ(failing({{.label = "C1", .p6 = 3.0f}}, true).first, shown(" abs(P6) must be equal to: 1, 2, 3, 4 OR 5"));
  EXPECT_EQ(failing({{.label = "C1", .p6 = 6.0f}}, true).first, shown(" abs(P6) must be equal to: 1, 2, 3, 4 OR 5"));
}

TEST_F(Rigid_Body, TlReportGivesEigenvaluesAndSummaryOnlyInTheLastCycle) {
  vx::rt::FVec<float, 6> t{0.0125f, 0.01f, 0.01f, 0.0f, 0.0f, 0.0f};
  vx::rt::FVec<float, 6> l{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  Lines summary;
  const Lines listing = vxtest::CaptureUnit(dir_, 7, [&] {
    // The captures are nested because one call writes to both units: 7 for the listing and 8 for
    // the summary. The last two arguments are the current cycle and the last one, so 2 of 5 leaves
    // the summary empty.
    summary = vxtest::CaptureUnit(dir_, 8, [&] { RB::Write_TL_Diagonalisation("C ", t, l, 3, 7, 8, 2, 5); });
  });
  // Two blocks of five lines, T then L: a title, a column heading and three eigenvalues. T is
  // printed times 100, so 0.0125 shows as 1.2500.
  ASSERT_EQ(listing.size(), 10u);
  EXPECT_EQ(listing[0], " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 3(C )");
  EXPECT_EQ(listing[1], "    Eigen Value ---->    Eigen vector(Orth. syst.)");
  EXPECT_NE(listing[2].find("    1.2500   ----"), std::string::npos) << listing[2];
  EXPECT_EQ(listing[5], " => Diagonalization of L-tensor(degrees**2) of RBG no. 3(C )");
  EXPECT_TRUE(summary.empty());
  const Lines last = vxtest::CaptureUnit(dir_, 7, [&] {
    summary = vxtest::CaptureUnit(dir_, 8, [&] { RB::Write_TL_Diagonalisation("C ", t, l, 3, 7, 8, 5, 5); });
  });
  // The ten report lines sit at indices 3 to 12, after three opening lines and before a closing
  // blank one.
  ASSERT_EQ(summary.size(), 14u);
  EXPECT_EQ(summary[1], " => TL-tensors of RBG defined for the refined phase(s) below:");
  EXPECT_EQ(summary[3], last[0]);
  EXPECT_EQ(summary[13], "");
}

TEST_F(Rigid_Body, TypedJacobianAndZmatrixPoint) {
  setup({{.label = "C1", .p6 = 1.0f, .theta = 0.5f, .phi = 0.3f, .chi = 0.2f},
         {.label = "C2", .internal = {0.4f, 0.5f, 0.6f}, .kind = 1},
         {.label = "C3", .internal = {1.2f, 0.7f, 0.3f}, .kind = 0},
         {.label = "C4", .internal = {1.1f, 0.4f, 0.5f}, .kind = 2}});
  vx::rt::FMat<float, 3, 6> j{};
  RB::Rigid_Atom_Jacobian_Typed(1, 2, j);
  // A Cartesian atom's offset is the rotation matrix times its internal coordinates, so columns 4
  // to 6, the derivatives by those coordinates, are the matrix itself.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_FLOAT_EQ(j(r, 3 + c), RB::Group(1).Rot_M(r, c));
  // Spherical and cylindrical columns against central differences of the set-up's own offsets.
  for (int row : {3, 4}) {
    // Taken before the shifts below, while the group and the row hold the unshifted values.
    RB::Rigid_Atom_Jacobian_Typed(1, row, j);
    const float h = 1.0e-3f;
    for (int q = 1; q <= 3; ++q) {
      auto cart = [&](float dq) {
        // The shift is made in the table itself and the set-up is called directly, since going
        // through setup would copy the original list back over it. The value is restored before
        // returning, so shifts do not add up.
        RD::Atoms(row).Val(RD::atom::Rigid_R + q - 1) += dq;
        vxtest::CaptureUnit(dir_, 7, [&] { RB::Set_Rigid_Body_Groups(1, 1, 4, 0); });
        RD::Atoms(row).Val(RD::atom::Rigid_R + q - 1) -= dq;
        return RB::Atom(row).Cart;
      };
      const V3<float> p = cart(h), m = cart(-h);
      for (int r = 1; r <= 3; ++r)
        EXPECT_NEAR(j(r, 3 + q), (p(r) - m(r)) / (2 * h), 2.0e-3f) << "row " << row << " q" << q << " r" << r;
    }
  }
  // Z-matrix point: 1.5 A from A at 109.47 degrees to B, torsion 0 in the plane of A, B, C on C's side.
  V3<float> p{};
  // The first vector holds distance, angle and torsion, the angles in degrees, followed by the
  // result and the points A, B and C. At 90 degrees from B on +x with torsion 0 the point falls on
  // C's side, at (0, 1, 0); a torsion of 180 puts it opposite.
  RB::Zmatrix_Point(V3<float>{1.0f, 90.0f, 0.0f}, p, V3<float>{0, 0, 0}, V3<float>{1, 0, 0}, V3<float>{1, 1, 0});
  EXPECT_NEAR(p(1), 0.0f, 1e-6f);
  EXPECT_NEAR(p(2), 1.0f, 1e-6f);
  EXPECT_NEAR(p(3), 0.0f, 1e-6f);
  RB::Zmatrix_Point(V3<float>{1.0f, 90.0f, 180.0f}, p, V3<float>{0, 0, 0}, V3<float>{1, 0, 0}, V3<float>{1, 1, 0});
  EXPECT_NEAR(p(2), -1.0f, 1e-6f);
  RB::Zmatrix_Point(V3<float>{1.54f, 109.47f, 0.0f}, p, V3<float>{0, 0, 0}, V3<float>{-1, 0, 0},
                    V3<float>{-1, 1, 0});
  // B now lies on -x, so 109.47 degrees from it is 70.53 degrees from +x: 1.54 x 0.3333 = 0.513.
  EXPECT_NEAR(p(1), 1.54 * std::cos(70.53 * Deg) * 1.0, 2e-4);
}

}  // namespace
