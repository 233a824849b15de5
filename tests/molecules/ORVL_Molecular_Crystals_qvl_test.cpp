/*
 * Checks how molecules in QVL text are read into crystal records and written back, both from whole
 * files and from line lists held in memory. The fixture reads a file into a record; for a round
 * trip it writes that record through a unit, turns the captured output into a new file and reads
 * it again. Failures show in the shared Format_Error and Format_Error_Message, so the test on line
 * lists clears them with Init_Format_Error after a failure it has checked. Layout tests compare
 * the written lines character by character with a fixed picture of the block.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "molecules/ORVL_Molecular_Crystals.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "support/listing_support.hpp"
#include "support/molecule_support.hpp"

namespace {

namespace MC = ORVL_Molecular_Crystals;
namespace SF = ORVL_Structure_Files;

using molecule_support::data;
using molecule_support::lines_of;

// The directory dir_ and the Capture helper come from the base class; this class adds only the two
// ways to obtain a crystal.
class Qvl_Molecules : public vxtest::UnitListingTest {
 protected:
  Qvl_Molecules() : UnitListingTest("mol_qvl_") {}
  // A format error is recorded with the path and the reader's own message, but the record is
  // returned all the same. Tests therefore assert N_Mol before they index Molecules.
  MC::Molecular_Crystal_Record read(const std::string& path) {
    MC::Molecular_Crystal_Record crystal;
    SF::Read_Molecular_Crystal_File(path, crystal);
    EXPECT_FALSE(SF::Format_Error) << path << ": " << SF::Format_Error_Message.trimmed();
    return crystal;
  }
  // The crystal written by Write_QVL and read back.
  MC::Molecular_Crystal_Record round_trip(const MC::Molecular_Crystal_Record& crystal) {
    const std::string path = (dir_ / "again.qvl").string();
    // The captured output lies in dir_ under a name made from the unit number, so the 43 here and
    // the one in unit43.txt must change together.
    vxtest::CaptureUnit(dir_, 43, [&] { SF::Write_QVL(43, crystal, "again"); });
    // The rename also replaces the again.qvl of an earlier trip, which lets one test make several
    // round trips.
    std::filesystem::rename(dir_ / "unit43.txt", path);
    return read(path);
  }
};

// The order of arguments matters: a is the molecule before writing, b the one read back, and two
// of the checks allow b to know more than a. The assertion on N_Atoms leaves this function before
// the atom loop could index past the shorter record.
void expect_same_molecule(const MC::Molecule_Record& a, const MC::Molecule_Record& b, const std::string& what) {
  EXPECT_EQ(a.Name.view(), b.Name.view()) << what;
  ASSERT_EQ(a.N_Atoms, b.N_Atoms) << what;
  EXPECT_EQ(a.Coordinates_Type.view(), b.Coordinates_Type.view()) << what;
  EXPECT_EQ(a.In_Crystal, b.In_Crystal) << what;
  // A block written as MOLEX comes back with its rotation matrix built.
  EXPECT_TRUE(b.Euler_Known || !a.Euler_Known) << what;
  // Only the first letter is compared, which tells whether a T tensor belongs to the molecule; the
  // rest of the type text may differ after a round trip.
  EXPECT_EQ(a.Tensor_Type.view()[0] == 'T', b.Tensor_Type.view()[0] == 'T') << what;
  for (int k = 1; k <= 3; ++k) {
    // The writer prints these values with five decimals, so rounding may move one by 0.000005; the
    // tolerance of 1e-5 leaves room for that and for float conversion.
    EXPECT_NEAR(a.Centre(k), b.Centre(k), 1e-5) << what;
    EXPECT_NEAR(a.Orientation(k), b.Orientation(k), 1e-5) << what;
    EXPECT_EQ(a.Centre_Codes(k), b.Centre_Codes(k)) << what;
    EXPECT_EQ(a.Orientation_Codes(k), b.Orientation_Codes(k)) << what;
  }
  for (int k = 1; k <= 6; ++k) {
    EXPECT_NEAR(a.T_Tensor(k), b.T_Tensor(k), 1e-5) << what;
    EXPECT_EQ(a.T_Codes(k), b.T_Codes(k)) << what;
  }
  // Without known Euler angles in a there is no matrix to hold b to, since b may have gained one
  // from the MOLEX form.
  if (a.Euler_Known) {
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(a.Orientation_Matrix.v[k], b.Orientation_Matrix.v[k], 1e-5) << what;
  }
  for (int i = 1; i <= a.N_Atoms; ++i) {
    EXPECT_EQ(a.Atom_Labels(i).view(), b.Atom_Labels(i).view()) << what;
    EXPECT_EQ(a.Atom_Types(i).view(), b.Atom_Types(i).view()) << what;
    for (int k = 1; k <= 3; ++k) {
      EXPECT_NEAR(a.Coordinates(k, i), b.Coordinates(k, i), 1e-5) << what << " atom " << i;
      EXPECT_EQ(a.Connected_Atoms(k, i), b.Connected_Atoms(k, i)) << what << " atom " << i;
    }
    EXPECT_NEAR(a.Biso(i), b.Biso(i), 1e-5) << what;
    EXPECT_NEAR(a.Occ(i), b.Occ(i), 1e-5) << what;
  }
}

TEST_F(Qvl_Molecules, EachXyzFramePlacesTheBlockBeforeIt) {
  const MC::Molecular_Crystal_Record c = read(data("xyz_frame.qvl"));
  ASSERT_EQ(c.N_Mol, 2);
  const MC::Molecule_Record& m1 = c.Molecules(1);
  const MC::Molecule_Record& m2 = c.Molecules(2);
  EXPECT_EQ(m1.Name.trimmed(), "first");
  EXPECT_EQ(m2.Name.trimmed(), "second");
  EXPECT_TRUE(m1.In_Crystal && m1.Euler_Known && m2.In_Crystal && m2.Euler_Known);
  // Only the first frame line after the first block counts: the centre is its third point.
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(m1.Centre(k), 0.5f);
  EXPECT_FLOAT_EQ(m2.Centre(3), 0.2f);
  // z along C to A, x towards B: (1,0,0) and (0,1,0) in the cubic cell for the first molecule.
  const vx::rt::M3<float>& r = m1.Orientation_Matrix;
  // The columns of the matrix are the molecule's axes in the crystal. Column 3 is z = (1,0,0) and
  // column 1 is x = (0,1,0), so column 2 must be z cross x = (0,0,1), which is the 1 at (3,2).
  EXPECT_NEAR(r(1, 3), 1.0f, 1e-5);
  EXPECT_NEAR(r(2, 1), 1.0f, 1e-5);
  EXPECT_NEAR(r(3, 2), 1.0f, 1e-5);
  // The second: z along (0,0,1), x along (1,0,0): the identity.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m2.Orientation_Matrix(i, j), i == j ? 1.0f : 0.0f, 1e-5);
}

TEST_F(Qvl_Molecules, AnAtomLabelledMole1IsNoMolecule) {
  const MC::Molecular_Crystal_Record c = read(data("label_mole1.qvl"));
  EXPECT_EQ(c.N_Free, 1);
  // The label begins like the MOLE keyword, yet the line has to end up among the free atoms, and
  // only the real block counts as a molecule.
  EXPECT_EQ(c.Free_Atoms(1).Label.trimmed(), "MOLE1");
  ASSERT_EQ(c.N_Mol, 1);
  EXPECT_EQ(c.Molecules(1).Name.trimmed(), "pair");
  EXPECT_TRUE(c.Molecules(1).In_Crystal);  // the file has a cell
}

TEST_F(Qvl_Molecules, MoleculesOfAFileWithACellArePlacedInIt) {
  const std::string path = (dir_ / "two.qvl").string();
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before read opens the file.
  std::ofstream(path) << "Cell 8 9 10 90 95 90\nSpgr P 21/c\nAtom Fe1 Fe 0 0 0\nMOLE 1 a C\nC1 C 0 0 0\n"
                         "MOLE 2 b C\nN1 N 0 0 0\nN2 N 1.1 0 0\n";
  MC::Molecular_Crystal_Record c = read(path);
  ASSERT_EQ(c.N_Mol, 2);
  EXPECT_EQ(c.N_Free, 1);
  EXPECT_TRUE(c.Molecules(1).In_Crystal && c.Molecules(2).In_Crystal);
  // Being in the crystal follows from the cell, while Euler angles need a placement; a plain MOLE
  // block gives none, so the two flags differ.
  EXPECT_FALSE(c.Molecules(1).Euler_Known);

  // A CIF file gives free atoms only.
  SF::Read_Molecular_Crystal_File(std::string(VX_TEST_DATA_DIR) + "/structfiles/real/paracetamol.cif", c, "CIF");
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  // The same record held two molecules a moment ago, so the zero shows that a new read drops what
  // an earlier one left.
  EXPECT_EQ(c.N_Mol, 0);
  EXPECT_GT(c.N_Free, 10);
  EXPECT_GT(c.Cell.Lengths(1), 0.0f);

  // A file that is not there gives the structure files' message and an empty crystal.
  SF::Read_Molecular_Crystal_File((dir_ / "none.qvl").string(), c);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(c.N_Mol, 0);
  EXPECT_EQ(c.N_Free, 0);
}

TEST(Qvl_Molecule_Lines, PhasesFailuresAndFrames) {
  // A phase without molecules leaves the crystal's molecules as they were.
  MC::Molecular_Crystal_Record c;
  // Three empty molecules serve as a mark: a count of 3 afterwards means that the reader did not
  // touch them.
  MC::Init_Molecular_Crystal(c, std::nullopt, 3);
  SF::Init_Format_Error();
  auto text = lines_of({"Phase_1", "MOLE 1 a C", "C1 C 0 0 0", "Phase_2", "Cell 5 5 5 90 90 90", "Spgr P 1"});
  // The last argument picks the phase. Phase 2 has a cell but no MOLE block, so the count stays 3;
  // phase 1 has one block, and the count then drops to 1.
  SF::Read_QVL_Molecules(text, text.size(), c, 2);
  EXPECT_FALSE(SF::Format_Error);
  EXPECT_EQ(c.N_Mol, 3);
  SF::Read_QVL_Molecules(text, text.size(), c, 1);
  EXPECT_EQ(c.N_Mol, 1);

  // A failing block keeps the molecules read before it.
  text = lines_of({"MOLE 1 a C", "C1 C 0 0 0", "MOLE 2 b C", "C1 C 0 0 0"});
  // The second block announces two atoms but the text ends after one, so the failure comes when
  // block a is already complete.
  SF::Read_QVL_Molecules(text, text.size(), c);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "Error reading Molecule information!");
  EXPECT_EQ(c.N_Mol, 1);
  EXPECT_EQ(c.Molecules(1).Name.trimmed(), "a");

  // Frame points that fix no frame are refused; six numbers are no frame line and leave the block's placement.
  c.Cell.Cr_Orth_cel = {10.f, 0.f, 0.f, 0.f, 10.f, 0.f, 0.f, 0.f, 10.f};
  // The failure of the short block is still set and would hide the outcome of the next call.
  SF::Init_Format_Error();
  text = lines_of({"MOLE 1 a C", "C1 C 0 0 0", "XYZ_FRAME 0.1 0.1 0.1  0.2 0.2 0.2  0.3 0.3 0.3"});
  SF::Read_QVL_Molecules(text, text.size(), c);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(),
            " The XYZ_FRAME points of molecule 1 are coincident or collinear (line 3)");
  // The atom lines of the block were good, but a molecule whose frame is refused is not counted.
  EXPECT_EQ(c.N_Mol, 0);
  SF::Init_Format_Error();
  text = lines_of({"MOLE 1 a C", "C1 C 0 0 0", "XYZ_FRAME 0.1 0.1 0.1  0.2 0.2 0.2"});
  SF::Read_QVL_Molecules(text, text.size(), c);
  EXPECT_FALSE(SF::Format_Error);
  ASSERT_EQ(c.N_Mol, 1);
  // The cell matrix set by hand above does not place the molecule; that would have taken a frame
  // line with nine numbers.
  EXPECT_FALSE(c.Molecules(1).In_Crystal);
}

TEST_F(Qvl_Molecules, WrittenCrystalReadsBackAsTheSameMolecules) {
  // Between them the files bring frame lines, fractional coordinates, a name with blanks and a
  // label that looks like a keyword through the writer.
  for (const char* file : {"xyz_frame.qvl", "molex_fractional.qvl", "mole_quoted_name.qvl", "label_mole1.qvl"}) {
    const MC::Molecular_Crystal_Record c = read(data(file));
    const MC::Molecular_Crystal_Record again = round_trip(c);
    EXPECT_EQ(again.N_Free, c.N_Free) << file;
    ASSERT_EQ(again.N_Mol, c.N_Mol) << file;
    for (int k = 1; k <= c.N_Mol; ++k)
      expect_same_molecule(c.Molecules(k), again.Molecules(k), std::string(file) + " molecule " + std::to_string(k));
  }
}

TEST_F(Qvl_Molecules, MolexBlockLayout) {
  MC::Molecular_Crystal_Record c;
  MC::Init_Molecular_Crystal(c, std::nullopt, 1);
  MC::Molecule_Record& m = c.Molecules(1);
  // Init_Molecule sizes the per-atom arrays and clears the scalar fields, so it must come before
  // the assignments below. What stays unset, such as the orientation codes, is printed as zero.
  MC::Init_Molecule(m, 2);
  m.Name = "H2";
  m.Coordinates_Type = "z";
  m.Angle_Type = "E";
  m.Tensor_Type = "NON";
  m.Centre = {0.25f, 0.5f, 0.75f};
  m.Orientation = {10.0f, -20.0f, 30.0f};
  m.Centre_Codes = {11.0f, 0.0f, 21.0f};
  m.Atom_Labels(1) = "H1";
  m.Atom_Types(1) = "H";
  m.Atom_Labels(2) = "H2";
  m.Atom_Types(2) = "H";
  m.Coordinates(1, 2) = 0.74f;
  m.Connected_Atoms(1, 2) = 1;
  m.Biso(2) = 1.5f;
  m.Occ(2) = 1.0f;
  // Neither In_Crystal nor Euler_Known is set, and still the heading is MOLEX with a position
  // line. The type letter is written as stored, here a small z.
  const vxtest::Lines got = Capture(44, [&] { SF::Write_QVL_Atoms_And_Molecules(c, 44); });
  const vxtest::Lines expected = {
      "",
      "MOLEX    2  H2  z",
      "!    Xc         Yc          Zc        Phi        Theta      Chi     TypeAngles TypeThermal",
      "    0.25000    0.50000    0.75000   10.00000  -20.00000   30.00000      E          NON",
      "        11         0        21         0         0         0   ! Refinemencodes",
      "!Atom   Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ",
      "H1                    H        0.00000     0.00000     0.00000   0   0   0     0.00000     0.00000",
      "H2                    H        0.74000     0.00000     0.00000   1   0   0     1.50000     1.00000",
  };
  vxtest::ExpectSameLines(got, expected);
  EXPECT_FALSE(SF::Format_Error);

  // Without free atoms nothing is written for them; Write_QVL_Free_Atoms writes the no-atoms line.
  MC::Molecular_Crystal_Record empty;
  vxtest::ExpectSameLines(Capture(44, [&] { SF::Write_QVL_Free_Atoms(empty, 44); }), {"!  No atoms ..."});
  const vxtest::Lines whole = Capture(44, [&] { SF::Write_QVL(44, empty); });
  ASSERT_FALSE(whole.empty());
  // The space group line is the last one, so Write_QVL adds no heading or remark for absent atoms
  // and molecules.
  EXPECT_EQ(whole.back(), "!     Space Group #   0");

  // A single NaN makes the writer refuse the whole output. Not even the block's heading appears,
  // so no half-written molecule is left behind.
  m.Biso(1) = std::numeric_limits<float>::quiet_NaN();
  const vxtest::Lines refused = Capture(44, [&] { SF::Write_QVL_Atoms_And_Molecules(c, 44); });
  EXPECT_TRUE(refused.empty());
  EXPECT_TRUE(SF::Format_Error);
}

}  // namespace
