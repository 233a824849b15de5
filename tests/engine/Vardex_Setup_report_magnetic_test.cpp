// The initial-parameter tables of magnetic phases: the heading of each kind, the moment rows in their slot order
// with the second-line label, and the crystal-and-magnetic table of rutile MnF2 with its multiplicities.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "engine_test_support.hpp"
#include "rt/io.hpp"
#include "setup/Vardex_Local_Axes.hpp"
#include "rt/units.hpp"
#include "run_data/Vardex_Run_Data.hpp"
#include "engine/run_data_test_access.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "test_access.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
namespace SU = Vardex_Setup::detail;
using Lines = std::vector<std::string>;

// Runs one report with unit 7 connected to unit7.txt and returns the lines it wrote. The "replace"
// status starts the file afresh on each call, so the tests can call this in a loop, and the unit
// is closed before the file is read back so that the text is complete.
Lines listing_of(const std::function<void()>& call) {
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(7, "unit7.txt", o);
  call();
  vx::rt::close(7);
  return engine_test::file_lines("unit7.txt");
}

// Prepares phase 1 as the single phase of a run in tetragonal P 42/m n m. The run data are shared
// by the whole program, not owned by the fixture, so a test that uses atom, orbital or harmonic
// records assigns a fresh record first instead of relying on SetUp.
class MagneticAtomTables : public ::testing::Test {
 protected:
  MagneticAtomTables() : folder_("magnetic_tables") {}
  void SetUp() override {
    // The defaults go in first so that the phase count set next stands. The space group comes last
    // because it is stored inside the phase record that is cleared just before it.
    RD::Set_Control_Defaults();
    RD::Run.Nph = 1;
    RD::Clear_Phase_Record(RD::Phase(1));
    // The multiplicities expected below rest on this group: 16 for a general position, 2 for Mn at
    // the origin and 4 for F at x x 0.
    ORVL_Crystallographic_Symmetry::Set_SpaceGroup("P 42/m n m", RD::Phase(1).SpG);
  }
  engine_test::Scratch_Folder folder_;
};

TEST_F(MagneticAtomTables, HeadingsAndLabelsOfEachKind) {
  struct Case {
    // These three go into the phase record and together choose the heading; the strings below are
    // the two heading lines and the label that opens the second line of moments.
    int jbt, isy, hel;
    std::string first, second, label;
  };
  const std::string initial = " => Initial parameters ==>";
  // Between them the rows cover Cartesian-style components (Jbt 1), moduli and angles (Jbt -1),
  // the same Jbt with Hel 2, basis-vector coefficients (Isy -2), and Jbt 5 with its own
  // parameters. The label is seven characters wide in each row, blank where no text belongs, which
  // keeps the columns of the moment line in place.
  const Case cases[] = {
      {1, 1, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr",
       "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase", " Imm-> "},
      {-1, 0, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr",
       "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase", " Imm-> "},
      {-1, 0, 2, " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi",
       "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase", "       "},
      {1, -2, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ",
       "                              C4        C5        C6        C7        C8       C9     MagPhase", "       "},
      {5, 0, 2, " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
       "                            THETA       PHI       P11       P13       P14       P15       P12", "P9-15->"},
  };
  // Each pass writes all three selectors, so no value is left over from the case before.
  for (const Case& c : cases) {
    RD::Phase(1).Jbt = c.jbt;
    RD::Phase(1).Isy = c.isy;
    RD::Phase(1).Hel = c.hel;
    const Lines out = listing_of([] { SU::Report_Magnetic_Atom_Table(1); });
    // No atom is set up here, so the listing is an empty line, the title and two heading lines.
    // The assertion ends the test on another length, before the fixed indices below could run past
    // the end.
    ASSERT_EQ(out.size(), 4u) << c.jbt;
    EXPECT_EQ(out[0], "");
    // Isy -2 alone changes the title; the other four cases share the plain one.
    EXPECT_EQ(out[1], c.isy == -2 ? " => Initial parameters (Ci-> Coefficients of basis vectors) ==>" : initial);
    EXPECT_EQ(out[2], c.first) << c.jbt << " " << c.isy << " " << c.hel;
    EXPECT_EQ(out[3], c.second) << c.jbt << " " << c.isy << " " << c.hel;
    EXPECT_EQ(SU::Moment_Line_Label(1), c.label);
  }
}

// The second line lists the imaginary components (slots 9-11), the betas (13-15) and last the phase (12).
TEST_F(MagneticAtomTables, MomentRowsInTheirSlotOrder) {
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 1;
  ph.Isy = 1;
  ph.Nat = 1;
  RD::Control_Atom_Record& a = RD::Atoms(1);
  a = RD::Control_Atom_Record{};
  a.Atom = "Mn1";
  a.Typ = "MMN2";
  a.Mag = 1;
  a.Vek = 1;
  // Each number tells its slot: slot s holds s/100 and the code 10s+1, so slot 12 prints as
  // 0.12000 with code 121. A value or code taken from the wrong slot therefore shows up directly
  // in the expected rows.
  for (int s = 1; s <= 15; ++s) {
    a.Val(s) = static_cast<float>(s) / 100.0f;
    a.Code(s) = static_cast<float>(10 * s + 1);
  }
  const Lines out = listing_of([] { SU::Report_Magnetic_Atom_Table(1); });
  // Four heading lines, then a value line and a code line for each of the two groups of parameters
  // of the single atom.
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[4], " Mn1    MMN2      1   1    0.01000   0.02000   0.03000   0.04000   0.05000   0.06000   0.07000"
                    "   0.08000");
  EXPECT_EQ(out[5], "                 Codes:      11.00     21.00     31.00     41.00     51.00     61.00     71.00"
                    "     81.00");
  // The printed order is 9, 10, 11, 13, 14, 15, 12, and the code line below must follow the same
  // order, ending in 121.
  EXPECT_EQ(out[6], "                  Imm->    0.09000   0.10000   0.11000   0.13000   0.14000   0.15000   0.12000");
  EXPECT_EQ(out[7], "                 Codes:   91.00000 101.00000 111.00000 131.00000 141.00000 151.00000 121.00000");
  // The test never sets the multiplicity: producing the table also stores it in the atom's set-up
  // record, here from the position 0.01 0.02 0.03.
  EXPECT_EQ(RD::Atom_Setup(1).Mult, 16);  // a general position of P 42/m n m
}

// Rutile MnF2 as one crystal-and-magnetic phase: Mn with its moment along c, F without one.
TEST_F(MagneticAtomTables, CombinedTableOfMnF2) {
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 10;
  ph.Nat = 2;
  RD::Control_Atom_Record& mn = RD::Atoms(1);
  // The fresh record leaves the unset slots at zero, which puts Mn at the origin and gives the
  // zeros in its expected rows.
  mn = RD::Control_Atom_Record{};
  mn.Atom = "Mn";
  mn.Typ = "MN2+";
  mn.Mag = 1;
  mn.N_t = 1;
  mn.Spc = 1;
  // Slots 4 and 5 print under B and occ. The occupation is the site multiplicity over that of the
  // general position: 2/16 = 0.125 for Mn and 4/16 = 0.25 for F, so both sites are full.
  mn.Val(4) = 0.3f;
  mn.Val(5) = 0.125f;
  // The third moment component. The moment line starts at slot 6, so 4.6 and its code 21 stand
  // third among its seven numbers.
  mn.Val(8) = 4.6f;
  mn.Code(8) = 21.0f;
  RD::Control_Atom_Record& f = RD::Atoms(2);
  // Mag stays 0 for F, so its entry has two lines where Mn has four: the "Mag Par" line and its
  // codes are left out.
  f = RD::Control_Atom_Record{};
  f.Atom = "F";
  f.Typ = "F";
  f.Spc = 2;
  // x and y get the same value and the same code, which keeps the atom on the x x 0 site with 4
  // equivalent positions.
  f.Val(1) = f.Val(2) = 0.305f;
  f.Code(1) = f.Code(2) = 11.0f;
  f.Val(4) = 0.4f;
  f.Val(5) = 0.25f;
  const Lines out = listing_of([] { SU::Report_Combined_Atom_Table(1); });
  const Lines expected{
      "",
      " => Initial parameters ==>",
      " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult",
      " Mn     MN2+      1   0    0.00000   0.00000   0.00000   0.30000   0.12500       1    1    2",
      "                 Codes:       0.00      0.00      0.00      0.00      0.00",
      "                Mag Par    0.00000   0.00000   4.60000   0.00000   0.00000   0.00000   0.00000",
      "                 Codes:       0.00      0.00     21.00      0.00      0.00      0.00      0.00",
      " F      F         0   0    0.30500   0.30500   0.00000   0.40000   0.25000       0    2    4",
      "                 Codes:      11.00     11.00      0.00      0.00      0.00",
  };
  EXPECT_EQ(out, expected);
  // Besides writing the table, the report fills the set-up records. The chemical occupations come
  // out as 1 for both atoms because each site is full.
  EXPECT_EQ(RD::Atom_Setup(1).Mult, 2);
  EXPECT_EQ(RD::Atom_Setup(2).Mult, 4);
  EXPECT_FLOAT_EQ(RD::Atom_Setup(1).Chem_Occ, 1.0f);
  EXPECT_FLOAT_EQ(RD::Atom_Setup(2).Chem_Occ, 1.0f);
  EXPECT_GT(RD::Atom_Setup(2).Covalent_Radius, 0.0f);
}

// The vector report: a list augmented with -k marks a -k that repeats its vector (k = (1/2 0 0) in a primitive
// lattice) and keeps both of (0.3 0 0); a list given as it is counts its vectors only.
TEST_F(MagneticAtomTables, PropagationVectorReport) {
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 1;
  // nvk counts the vectors in the list with the added -k included, so the augmented cases give 2
  // for one independent vector.
  struct Case {
    float kx;
    const char* sign;
    int nvk;
    Lines expected;
  };
  const std::string augmented = " => The list of [K] vectors has been augmented with [-K]";
  const std::string count2 =
      " => Number of propagation vectors [K]+[-K] =   2 -> The effective number may be lower if some Ks are equivalent to -K";
  // For 0.5 the two vectors differ by (1 0 0), a reciprocal lattice vector of the primitive
  // lattice, so the second is marked as not used. For 0.3 the difference is 0.6, not a whole
  // number, and both stay. The marked vector is still listed with its codes and still counted in
  // the 2.
  const Case cases[] = {
      {0.5f, "Y", 2,
       {"", augmented, "", "", count2, " => Vector [K]:   1  0.5000  0.0000  0.0000", "          Code:   1   31.00    0.00    0.00",
        " => Vector [K]:   2 -0.5000 -0.0000 -0.0000 -> Not used (eq. to a previous k-vector)",
        "          Code:   2  -31.00   -0.00   -0.00"}},
      {0.3f, "Y", 2,
       {"", augmented, "", "", count2, " => Vector [K]:   1  0.3000  0.0000  0.0000", "          Code:   1   31.00    0.00    0.00",
        " => Vector [K]:   2 -0.3000 -0.0000 -0.0000", "          Code:   2  -31.00   -0.00   -0.00"}},
      {0.5f, "N", 1,
       {"", " => Number of propagation vectors [K] =   1", " => Vector [K]:   1  0.5000  0.0000  0.0000",
        "          Code:   1   31.00    0.00    0.00"}},
  };
  for (const Case& c : cases) {
    ph.Nvk = c.nvk;
    ph.Nvk_Sign = c.sign;
    RD::Restraints(1).Kvec(1).K = {c.kx, 0.0f, 0.0f};
    RD::Restraints(1).Kvec(1).Code = {31.0f, 0.0f, 0.0f};
    // The negative zeros are deliberate: they print as -0.0000 and -0.00, as the expected lines
    // have them. The second vector is filled for sign "N" too, but Nvk 1 keeps it out of that
    // listing.
    RD::Restraints(1).Kvec(2).K = {-c.kx, -0.0f, -0.0f};
    RD::Restraints(1).Kvec(2).Code = {-31.0f, -0.0f, -0.0f};
    EXPECT_EQ(listing_of([] { SU::Report_Propagation_Vectors(1); }), c.expected) << c.kx << " " << c.sign;
  }
}

}  // namespace

namespace {

// The density models of form-factor atoms of a crystal-and-magnetic phase: as many value and code pairs as the
// kind's lines hold, the kind's text with its exponents or radial model, and the frame of the local axes; a
// harmonic object lists its own block and no local axes.
TEST_F(MagneticAtomTables, DensityModelsOfFormFactorAtoms) {
  // One line holds seven coefficients. Just the first of each line is non-zero, which shows where
  // the line starts in the atom's slots.
  const std::string pair_value = "                 Formf:    0.50000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000";
  const std::string pair_code = "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000";
  struct Case {
    const char* typ;
    int pairs;
    Lines model;  // the lines after the pairs
  };
  // The two ways a frame is described: an angle about an axis, or a line naming atoms, which the
  // listing repeats as it was given.
  const Lines by_angle{"   Rotation to local cartesian axes: ",
                       "                -> Angle:  30.0000    -> Axis:   0.0000  0.0000  1.0000"};
  const Lines by_atoms{"   Local cartesian axes obtained from the following info: ",
                       "   -> V1 V2  Atoms 1->4 : 1 2 Mn F Mn F"};
  // The numbers in the radial lines come from the orbital's integers 3 to 8 set in the loop: one
  // for DIPO and HXAP, two for DISP, six for MULT. SASH instead prints its own type, term count,
  // matrix and indices.
  const Case cases[] = {
      {"DIPO", 2,
       {"   Scattering density from a p-orbital (l=1) ", "   List of 6+1 coefficients read:",
        "       Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff", "   Radial Model (n):  3", by_angle[0],
        by_angle[1]}},
      {"HXAP", 3,
       {"   Scattering density from a f-orbital (l=3) ", "   List of 14+1 coefficients read:",
        "       Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
        "       Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "       Zeff",
        "   Radial Model (n):  3", by_angle[0], by_angle[1]}},
      {"DISP", 2,
       {"   Scattering density from a hybrid sp-orbital ", "   List of 8+1 coefficients read:",
        "            Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)",
        "       Phi(00+), Zeff(p),  Zeff(s)", "   Radial Model (np, ns):  3  4", by_atoms[0], by_atoms[1]}},
      {"MULT", 5,
       {"   Scattering density approximated by multipolar development ", "   List of 32 coefficients read:",
        "       A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
        "       Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
        "       A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
        "       Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)", "       A(41+),  A(41-), A(40+),  Zed(4)",
        "   Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):  3  4  5  6  7  8", by_atoms[0], by_atoms[1]}},
      {"SASH", 2,
       {"  Symmetry Adapted Spherical Harmonics: klj    Number of coefficients:   1",
        "  Transformation matrix to local cartesian axes: ", "                   1.0000    0.0000    0.0000",
        "                   0.0000    1.0000    0.0000", "                   0.0000    0.0000    1.0000",
        "  Indices of Klj (l,j):   0  1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typ);
    RD::Control_Atom_Record& a = RD::Atoms(1);
    a = RD::Control_Atom_Record{};
    a.Atom = "Mn";
    a.Typ = c.typ;
    a.N_t = 4;
    a.Spc = 1;
    // Slots 19, 26, 33, 40 and 47 open the five groups of seven. MULT prints all five and the
    // other kinds two or three, so the surplus values also show that a listing stops where its
    // kind ends.
    for (int k = 0; k < 5; ++k) a.Val(19 + 7 * k) = 0.5f;
    RD::Orbital_Object& o = RD::Orbitals(1);
    o = RD::Orbital_Object{};
    for (int k = 1; k <= 6; ++k) o.Ints(k) = k + 2;
    const bool atoms = std::string(c.typ) == "DISP" || std::string(c.typ) == "MULT";
    // Flag -1 selects the atom line and 0 the angle and axis. Both descriptions are filled in for
    // each kind, so the listing proves which one the flag chose.
    o.Frame_Flag = atoms ? -1 : 0;
    o.Frame_Line = "1 2 Mn F Mn F";
    o.Angle = 30.0f;
    o.Axis(3) = 1.0f;
    // Filled on each pass as well, although only the SASH case lists it; the other kinds must
    // ignore it.
    RD::SASH_Object& h = RD::SASH(1);
    h = RD::SASH_Object{};
    h.Type = "klj";
    h.N_Terms = 1;
    h.Terms(1, 1) = 0;
    h.Terms(2, 1) = 1;
    for (int i = 1; i <= 3; ++i) h.Matrix(i, i) = 1.0f;
    Lines expected;
    for (int k = 0; k < c.pairs; ++k) {
      expected.push_back(pair_value);
      expected.push_back(pair_code);
    }
    expected.insert(expected.end(), c.model.begin(), c.model.end());
    EXPECT_EQ(listing_of([] { SU::Report_Density_Model(1); }), expected);
  }
}

// The rotation to the local axes of each density-model atom: an angle about an axis of the cell (a quarter
// turn about c keeps c and turns a into the b direction) or the four atoms of its line; each listed with the
// atom's label and kind, the matrix by columns.
TEST_F(MagneticAtomTables, LocalAxesMatricesOfDensityModels) {
  RD::Phase_Record& ph = RD::Phase(1);
  ph.Jbt = 10;
  ph.Nat = 3;
  ORVL_Cell_Metrics::Cell_Type cell;
  // SetUp gives the phase no cell, so the test builds one with a = b and right angles, then stores
  // it in the phase and derives the working frames from it before the matrices are asked for.
  ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{4.8734f, 4.8734f, 3.3103f}, vx::rt::V3<float>{90, 90, 90}, cell, "A");
  RD::Phase_Cell(ph) = cell;
  RD::Set_Working_Frames(RD::Phase_Setup_Values(1), cell);
  const char* labels[] = {"Mn", "F1", "F2"};
  const char* types[] = {"DIPO", "QUAD", "F"};
  const float x[3][3] = {{0, 0, 0}, {0.305f, 0.305f, 0}, {0.5f, 0.5f, 0.5f}};
  // The first two atoms carry density models. The third is a plain F with N_t and Spc 0 and gets
  // no matrix, but it must exist because the atom line of F1 names it.
  for (int i = 1; i <= 3; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(i);
    a = RD::Control_Atom_Record{};
    a.Atom = labels[i - 1];
    a.Typ = types[i - 1];
    a.N_t = i < 3 ? 4 : 0;
    a.Spc = i < 3 ? i : 0;
    for (int k = 0; k < 3; ++k) a.Val(k + 1) = x[i - 1][k];
  }
  RD::Orbitals(1) = RD::Orbital_Object{};
  RD::Orbitals(1).Angle = 90.0f;
  RD::Orbitals(1).Axis(3) = 1.0f;
  RD::Orbitals(2) = RD::Orbital_Object{};
  RD::Orbitals(2).Frame_Flag = -1;
  // From Mn at the origin, F1 lies along (1 1 0) and F2 along the body diagonal, two directions
  // that are not parallel and so can fix a frame.
  RD::Orbitals(2).Frame_Line = "1 2 Mn F1 Mn F2";
  const Lines out = listing_of([] { SU::Local_Axes_Matrices(1); });
  // Five lines for each of the two model atoms: an empty line, the title and three rows of the
  // matrix.
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], " => Rotation matrix to local cartesian axis for atom: Mn      DIPO");
  EXPECT_EQ(out[5], "");
  EXPECT_EQ(out[6], " => Rotation matrix to local cartesian axis for atom: F1      QUAD");
  // The quarter turn: c stays, a goes to -b or b; the listing is the stored matrix by columns.
  const auto& R = RD::Orbitals(1).Matrix;
  // A tolerance is needed since the sine and cosine of 90 degrees are rounded. The test accepts
  // either sense of the turn by taking the absolute value of R(2,1).
  EXPECT_NEAR(R(3, 3), 1.0f, 1e-6f);
  EXPECT_NEAR(std::fabs(R(2, 1)), 1.0f, 1e-6f);
  EXPECT_NEAR(R(1, 1), 0.0f, 1e-6f);
  // Listed line c holds R(1,c), R(2,c), R(3,c). Swapping the indices would print the transposed
  // matrix, which for a rotation is the inverse turn.
  for (int c = 1; c <= 3; ++c)
    EXPECT_EQ(out[1 + c], vx::rt::sformat("(3f12.4)", R(1, c), R(2, c), R(3, c)));
  // The four atoms: the matrix Rotation_From_Atoms gives for the line.
  vx::rt::M3<float> direct{};
  // Unit 7 is opened again on a file of its own for the direct call; the listing checked above has
  // already been read into memory.
  vx::rt::OpenOptions o;
  o.status = "replace";
  o.action = "write";
  vx::rt::open(7, "direct.txt", o);
  Vardex_Local_Axes::Rotation_From_Atoms(0, 1, "1 2 Mn F1 Mn F2", direct);
  vx::rt::close(7);
  // Exact equality is meant here: both matrices come from the same atom line and the same atoms,
  // so they should agree to the last bit.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(RD::Orbitals(2).Matrix(r, c), direct(r, c)) << r << " " << c;
}

}  // namespace
