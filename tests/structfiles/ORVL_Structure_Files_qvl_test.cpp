/*
 * Checks the readers of QVL text by giving them short in-memory lines or fixture files and
 * comparing every stored value and message with what the text implies. The tests climb from single
 * ATOM, anisotropic and CELL lines, through scans over a line range, to whole structures and job
 * records read from disk. Results come back through reference arguments, while success or failure
 * is reported in the shared Format_Error and Format_Error_Message, so each outcome must be looked
 * at before the next read replaces it. Messages gain a line number in the range scans and a file
 * path in the file reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace {

namespace SF = ORVL_Structure_Files;
using ORVL_Atoms::Atom_List;
using ORVL_Atoms::Atom_Record;
using SF::Text_Lines;

// Ends in a slash because file names are appended directly; the expected messages repeat this same
// prefix.
const std::string Data = std::string(VX_TEST_DATA_DIR) + "/structfiles/qvl/";

// The index is raised before each store because Text_Lines counts from 1. The n-th literal is
// therefore line n, both in the ranges passed to the readers and in the "(line n)" part of their
// messages.
Text_Lines lines_of(std::initializer_list<const char*> ls) {
  Text_Lines v(static_cast<int>(ls.size()));
  int i = 0;
  for (const char* l : ls) v(++i) = l;
  return v;
}

// Drops the padding of the fixed-width message but keeps leading blanks, which is why many
// expected texts start with one or two spaces.
std::string message() { return SF::Format_Error_Message.trimmed(); }

// Pads the text to 132 columns in a local string, because the reader works through a reference to
// the line and changes it. The atom is returned even after a failure, so callers look at
// Format_Error before using its fields.
Atom_Record atom_of(const char* text) {
  std::string line(text);
  line.resize(132, ' ');
  Atom_Record atom;
  SF::Read_Atom_Line(vx::rt::TextRef(line), atom);
  return atom;
}

// Pads a label to 20 columns, the form in which it is appended to the expected atom-line messages.
std::string label20(const char* label) { return vx::rt::fit(label, 20); }

// Receives the output of one file read. Some tests read twice into the same object, so they also
// show that values of the earlier read do not survive.
struct Structure {
  ORVL_Cell_Metrics::Cell_Type cell;
  ORVL_Crystallographic_Symmetry::Space_Group group;
  Atom_List atoms;
  SF::Job_Record job;
};

// Leaving out the phase passes an empty optional, and without the job flag a null pointer goes in,
// so s.job is left out of the read. Outcomes are left in the shared error state for the caller.
void read_file(const std::string& name, Structure& s, std::optional<int> phase = std::nullopt, bool job = false) {
  SF::Read_Structure_File(Data + name, s.cell, s.group, s.atoms, std::nullopt, phase, job ? &s.job : nullptr);
}

// Follows one complete line into the record: label, species, three coordinates, B, occupancy and
// the text after the # sign. Fields with no item on the line must hold their defaults.
TEST(QvlAtomLine, IronSiteFieldByField) {
  std::string line = "ATOM Fe1 Fe3+ 0.125 0.125 0.125 0.35(2) 1.0 # iron site";
  line.resize(132, ' ');
  Atom_Record atom;
  SF::Read_Atom_Line(vx::rt::TextRef(line), atom);
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(atom.Label.trimmed(), "Fe1");
  EXPECT_EQ(atom.Chemical_Symbol.view(), "Fe");
  EXPECT_EQ(atom.Scattering_Symbol.view(), "Fe3+");
  for (int k = 1; k <= 3; ++k) {
    EXPECT_FLOAT_EQ(atom.Position(k), 0.125f);
    EXPECT_EQ(atom.Position_Sigma(k), 0.0f);
  }
  EXPECT_FLOAT_EQ(atom.B_Iso, 0.35f);
  // A bracketed figure counts in units of the last decimal written: 0.35(2) means 0.35 with a
  // deviation of 0.02.
  EXPECT_FLOAT_EQ(atom.B_Iso_Sigma, 0.02f);
  EXPECT_FLOAT_EQ(atom.Occupancy, 1.0f);
  EXPECT_EQ(atom.Occupancy_Sigma, 0.0f);
  EXPECT_EQ(atom.Moment, 0.0f);
  // The line has no charge item, so the value comes from the species word Fe3+.
  EXPECT_EQ(atom.Charge, 3.0f);
  EXPECT_EQ(atom.Information.trimmed(), " iron site");
  EXPECT_EQ(atom.Displacement_Kind.view(), "none");
  EXPECT_EQ(atom.Thermal_Kind.view(), "isotr");
  EXPECT_EQ(atom.Wyckoff_Letter.view(), ".");
  EXPECT_EQ(vx::rt::trim(line), "0.125 0.125 0.125 0.35(2) 1.0 # iron site");  // what followed the species
}

// Shows how the species word is split into symbol and charge. The digit may stand before or after
// the sign, so Mn4+ gives 4 and Ca+2 gives 2; a word without a sign gives 0.
TEST(QvlAtomLine, SpeciesLabelsAndCharges) {
  struct Case {
    const char* line;
    const char* label;
    const char* symbol;
    float charge, biso, occupancy;
  };
  // Labels keep five characters, so Oxygen12 becomes Oxyge. Symbols are two wide with the case put
  // right: CU is stored as Cu, and O carries a trailing blank. In the last row the numbers after
  // the coordinates are B 0.5, occupancy 1, moment 0 and charge 2.0, and that 2.0 replaces the 3
  // of Fe3+.
  const Case cases[] = {
      {"ATOM O1 O2- 0.1 0.2 0.3", "O1", "O ", -2.0f, 0.0f, 0.0f},
      {"ATOM Cu1 CU 0 0 0", "Cu1", "Cu", 0.0f, 0.0f, 0.0f},
      {"ATOM Oxygen12 O 0 0 0", "Oxyge", "O ", 0.0f, 0.0f, 0.0f},
      {"atoms Ca1 Ca+2 0 0 0 0.4 0.5", "Ca1", "Ca", 2.0f, 0.4f, 0.5f},
      {"ATOM Na1 Na+1 0 0 0", "Na1", "Na", 1.0f, 0.0f, 0.0f},
      // A sign without a digit is a charge of one.
      {"ATOM Cl1 Cl- 0 0 0", "Cl1", "Cl", -1.0f, 0.0f, 0.0f},
      {"ATOM K1 K+ 0 0 0", "K1", "K ", 1.0f, 0.0f, 0.0f},
      {"ATOM Mn1 Mn4+ 0 0 0", "Mn1", "Mn", 4.0f, 0.0f, 0.0f},
      // A charge item wins over the species word.
      {"ATOM Fe2 Fe3+ 0 0 0 0.5 1 0 2.0", "Fe2", "Fe", 2.0f, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Atom_Record atom = atom_of(c.line);
    ASSERT_FALSE(SF::Format_Error) << message();
    EXPECT_EQ(atom.Label.trimmed(), c.label);
    EXPECT_EQ(atom.Chemical_Symbol.view(), c.symbol);
    EXPECT_EQ(atom.Charge, c.charge);
    EXPECT_FLOAT_EQ(atom.B_Iso, c.biso);
    EXPECT_FLOAT_EQ(atom.Occupancy, c.occupancy);
  }
}

// Separates three faults: some numbers but fewer than three blames the coordinates, no readable
// number at all blames the parameters, and a wrong first word blames the keyword.
TEST(QvlAtomLine, Failures) {
  struct Case {
    const char* line;
    std::string expected;
  };
  const Case cases[] = {
      {"ATOM Na1 Na 0.1 0.2", "Error reading Coordinates of atom:" + label20("Na1")},
      {"ATOM Na1 Na", "Error reading parameters of atom:" + label20("Na1")},
      {"ATOM Na1 Na x y z", "Error reading parameters of atom:" + label20("Na1")},
      {"ATO Na1 Na 0 0 0", " Error reading the ATOM keyword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    atom_of(c.line);
    EXPECT_TRUE(SF::Format_Error);
    // Compares the whole 150-column field, so leading blanks and padding count as well.
    EXPECT_EQ(SF::Format_Error_Message.view(), vx::rt::fit(c.expected, 150));
  }
}

// Six values are required. The first line has them, two with deviations, such as -0.002(3) giving
// 0.003; the second has only five and is refused.
TEST(QvlAnisoLine, SixValuesOrRefused) {
  Atom_Record atom = atom_of("ATOM O1 O 0 0 0");
  SF::Read_Aniso_Line("U_IJ 0.01(1) 0.02 0.03 0.001 0 -0.002(3)", atom, "u_ij");
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(atom.Thermal_Kind.view(), "aniso");
  EXPECT_EQ(atom.Displacement_Kind.view(), "u_ij");
  EXPECT_FLOAT_EQ(atom.Displacement_Tensor(6), -0.002f);
  EXPECT_FLOAT_EQ(atom.Displacement_Tensor_Sigma(1), 0.01f);
  EXPECT_FLOAT_EQ(atom.Displacement_Tensor_Sigma(6), 0.003f);

  Atom_Record other = atom_of("ATOM O2 O 0 0 0");
  SF::Read_Aniso_Line("B_IJ 0.1 0.1 0.1 0 0", other, "b_ij");
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(message(), "  Error reading the anisotropic thermal parameters of atom:O2");
  EXPECT_EQ(other.Displacement_Kind.view(), "b_ij");  // set before the reading
  // Thermal_Kind turns to aniso only once all six values are read, so after a failure the atom
  // still counts as isotropic.
  EXPECT_EQ(other.Thermal_Kind.view(), "isotr");
}

// Fixes which lines the scan takes: ATOM in either case but only from the first column, and an
// anisotropic line, indented or not, for the atom just before it.
TEST(QvlAtoms, ScanOfTheRange) {
  const Text_Lines text = lines_of({
      "ATOM Fe1 Fe 0.1 0.1 0.1",   // 1
      "   b_ij 1 2 3 0 0 0",       // 2: indented lower-case anisotropic line counts
      "  ATOM X1 C 0 0 0",         // 3: indented ATOM line is not an atom line
      "atom O1 O 0.2 0.2 0.2",     // 4
      "U_IJ 0.1 0.1 0.1 0 0 0",    // 5: outside a range ending at 4
  });
  Atom_List atoms;
  ORVL_Atoms::Allocate_Atom_List(3, atoms);
  // Clears what an earlier test may have left, since the error state is shared and a scan does not
  // reset it in every case.
  SF::Init_Format_Error();
  SF::Read_QVL_Atoms(text, 1, 4, atoms);
  ASSERT_FALSE(SF::Format_Error) << message();
  // Fe1 and O1 are counted; the indented X1 line is passed over.
  ASSERT_EQ(atoms.Atom_Count, 2);
  EXPECT_EQ(atoms.Atoms(1).Displacement_Kind.view(), "b_ij");
  EXPECT_EQ(atoms.Atoms(1).Displacement_Tensor(3), 3.0f);
  EXPECT_EQ(atoms.Atoms(2).Label.trimmed(), "O1");
  // The anisotropic line after the range's last line is not read.
  EXPECT_EQ(atoms.Atoms(2).Thermal_Kind.view(), "isotr");

  // A range past the text's end stops at its last line and reads the line after the ATOM line in it.
  SF::Read_QVL_Atoms(text, 4, 40, atoms);
  ASSERT_FALSE(SF::Format_Error) << message();
  // The list is refilled from its first place, not extended: the count falls from 2 to 1 and O1 is
  // now atom 1.
  ASSERT_EQ(atoms.Atom_Count, 1);
  EXPECT_EQ(atoms.Atoms(1).Displacement_Kind.view(), "u_ij");

  // No ATOM line: the error state is left as it was.
  SF::Set_Format_Error("kept");
  SF::Read_QVL_Atoms(text, 2, 3, atoms);
  EXPECT_EQ(atoms.Atom_Count, 0);
  EXPECT_EQ(message(), "kept");
}

TEST(QvlAtoms, FirstFailureReportedWithItsLine) {
  const Text_Lines text = lines_of({
      "ATOM Na1 Na 0.1 0.2",
      "ATOM Cl1 Cl 0.5 0.5 0.5",
      "ATOM O1 O 0.3 0.3 0.3",
      "U_IJ 0.1 0.1 0.1 0 0",
      "ATOM K1 K 0 0 0",
  });
  Atom_List atoms;
  ORVL_Atoms::Allocate_Atom_List(4, atoms);
  SF::Read_QVL_Atoms(text, 1, 5, atoms);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(message(), "Error reading Coordinates of atom:Na1 (line 1)");
  ASSERT_EQ(atoms.Atom_Count, 2);
  EXPECT_EQ(atoms.Atoms(1).Label.trimmed(), "Cl1");
  EXPECT_EQ(atoms.Atoms(2).Label.trimmed(), "K1");

  SF::Read_QVL_Atoms(text, 2, 5, atoms);
  EXPECT_EQ(message(), "  Error reading the anisotropic thermal parameters of atom:O1 (line 4)");
}

TEST(QvlAtoms, ListWithoutRoomIsRefusedNeverWrittenPast) {
  const Text_Lines text = lines_of({"ATOM A1 C 0 0 0", "ATOM A2 C 0 0 0", "ATOM A3 C 0 0 0"});
  Atom_List atoms;
  ORVL_Atoms::Allocate_Atom_List(2, atoms);
  SF::Read_QVL_Atoms(text, 1, 3, atoms);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(message(), " No room left in the list for the atom (line 3)");
  EXPECT_EQ(atoms.Atom_Count, 2);

  ORVL_Geometry_Calculations::Point_List points;
  int status = -1;
  ORVL_Geometry_Calculations::Allocate_Point_List(1, points, status);
  ASSERT_EQ(status, 0);
  SF::Read_Atom_Points(text, 1, 3, points);
  EXPECT_EQ(message(), " No room left in the list for the atom (line 2)");
  EXPECT_EQ(points.Count, 1);
  ORVL_Geometry_Calculations::Release_Point_List(points);
}

TEST(QvlAtoms, PointsTakeNamesAndCoordinates) {
  const Text_Lines text = lines_of({"ATOM Fe1 Fe 0.1 0.2 0.3", "U_IJ 1 2", "ATOM Na1 Na 0.5", "ATOM O22 O -0.25 0 1"});
  ORVL_Geometry_Calculations::Point_List points;
  int status = -1;
  // A request for zero points is answered with status 1; a usable list gives 0.
  ORVL_Geometry_Calculations::Allocate_Point_List(0, points, status);
  EXPECT_EQ(status, 1);
  ORVL_Geometry_Calculations::Allocate_Point_List(3, points, status);
  ASSERT_EQ(status, 0);
  // A nonzero code is planted in place 2 to prove that storing a point there sets the code back to
  // 0.
  points.Codes(2) = 7;
  SF::Read_Atom_Points(text, 1, 4, points);  // the anisotropic line is not looked at
  EXPECT_EQ(message(), "Error reading Coordinates of atom:Na1 (line 3)");
  ASSERT_EQ(points.Count, 2);
  EXPECT_EQ(points.Names(1).trimmed(), "Fe1");
  EXPECT_EQ(points.Names(2).trimmed(), "O22");
  EXPECT_EQ(points.Codes(2), 0);
  // The first index is the axis and the second the point: (3, 1) is the z of Fe1.
  EXPECT_FLOAT_EQ(points.Coordinates(3, 1), 0.3f);
  EXPECT_FLOAT_EQ(points.Coordinates(1, 2), -0.25f);
  ORVL_Geometry_Calculations::Release_Point_List(points);
}

// Goes from one cell line, through the search for it in a range, to a complete cell with
// deviations and a frame code.
TEST(QvlItems, CellLines) {
  vx::rt::FVec<float, 6> values{};
  std::string line = "CELL 5.1 5.2 5.3 90 91 120";
  SF::Read_Cell_Line(vx::rt::TextRef(line), values);
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_FLOAT_EQ(values(6), 120.0f);
  // The reader takes the keyword off the caller's line and leaves the six values.
  EXPECT_EQ(vx::rt::trim(line), "5.1 5.2 5.3 90 91 120");

  // CELLS passes as a keyword and fails for having five values, while CEL fails on the word itself
  // although its six values are good.
  const struct {
    const char* line;
    const char* expected;
  } bad[] = {{"CELLS 5 5 5 90 90", " Error reading the Cell Parameters"}, {"CEL 5 5 5 90 90 90", " Error reading the CELL keyword"}};
  for (const auto& c : bad) {
    std::string l = c.line;
    SF::Read_Cell_Line(vx::rt::TextRef(l), values);
    EXPECT_EQ(message(), c.expected) << c.line;
  }

  // A TITLE line before the cell that holds the word cell is free text: the cell line after it is the one taken.
  const Text_Lines text = lines_of({"! cell 1 1 1 90 90 90", "Title unit cell of spinel", "Cell 8 8 8 90 90 90"});
  SF::Read_QVL_Cell_Values(text, 1, 3, values);
  EXPECT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(values(1), 8.0f);
  // A range holding just the title line has no cell line, which is an error; the good read after
  // it clears the error again.
  SF::Read_QVL_Cell_Values(text, 2, 2, values);
  EXPECT_EQ(message(), " Bad Cell Parameters...");
  SF::Read_QVL_Cell_Values(text, 3, 3, values);
  EXPECT_FALSE(SF::Format_Error);
  EXPECT_EQ(values(1), 8.0f);

  ORVL_Cell_Metrics::Cell_Type cell;
  SF::Read_QVL_Cell(lines_of({"cell 5.4321(12) 6.1 7 90 100.25(3) 90"}), 1, 1, cell);
  ASSERT_FALSE(SF::Format_Error) << message();
  // Two bracketed digits cover the last two decimals: 5.4321(12) has a deviation of 0.0012.
  EXPECT_FLOAT_EQ(cell.Length_Sigmas(1), 0.0012f);
  EXPECT_FLOAT_EQ(cell.Angle_Sigmas(2), 0.03f);
  EXPECT_EQ(cell.Frame_Code.view(), "A");
  // Angles 90, 90 and 180 describe a flat cell: the volume factor 1 - cos²(180°) is 0. The cell
  // module refuses it, and its message is passed on with the line number.
  SF::Read_QVL_Cell(lines_of({"cell 5 5 5 90 90 180"}), 1, 1, cell, "C");
  EXPECT_EQ(message(), std::string(ORVL_Cell_Metrics::Cell_Error_Message.trimmed()) + " (line 1)");
}

TEST(QvlItems, WaveRangeSpaceGroupTransformation) {
  struct WaveCase {
    const char* line;
    float l1, l2, ratio;
  };
  // Two wavelengths without a ratio get 0.5. A single one is copied to the second with ratio 0, a
  // missing line or value gives 1.54056, and a fourth number is ignored.
  const WaveCase waves[] = {{"WAVE 1.5406 1.5444", 1.5406f, 1.5444f, 0.5f},
                            {"WAVE", 1.54056f, 1.54056f, 0.0f},
                            {"TITLE none", 1.54056f, 1.54056f, 0.0f},
                            {"wave 0.7", 0.7f, 0.7f, 0.0f},
                            {"WAVE 1 2 0.3 9", 1.0f, 2.0f, 0.3f}};
  for (const WaveCase& c : waves) {
    // The ratio starts at -1 so that an expected 0 must have been written by the reader.
    float l1 = 0, l2 = 0, r = -1;
    SF::Read_QVL_Wave(lines_of({c.line}), 1, 1, l1, l2, r);
    EXPECT_FLOAT_EQ(l1, c.l1) << c.line;
    EXPECT_FLOAT_EQ(l2, c.l2) << c.line;
    EXPECT_FLOAT_EQ(r, c.ratio) << c.line;
  }

  float smin = -1, smax = -1;
  // A single number is the upper limit, with the lower one set to 0; two numbers give both limits,
  // and without the line the upper limit is 1.
  SF::Read_QVL_Rngsl(lines_of({"RNGSL 0.6"}), 1, 1, smin, smax);
  EXPECT_EQ(smin, 0.0f);
  EXPECT_FLOAT_EQ(smax, 0.6f);
  SF::Read_QVL_Rngsl(lines_of({"RNGSL 0.1 0.9"}), 1, 1, smin, smax);
  EXPECT_FLOAT_EQ(smin, 0.1f);
  SF::Read_QVL_Rngsl(lines_of({"nothing"}), 1, 1, smin, smax);
  EXPECT_EQ(smax, 1.0f);

  vx::rt::Text<20> symbol;
  // SPGR without a symbol is passed over and the next symmetry line supplies 225.
  SF::Read_QVL_Spacegroup(lines_of({"SPGR", "SPACEG 225"}), 1, 2, symbol);
  EXPECT_FALSE(SF::Format_Error);
  EXPECT_EQ(symbol.trimmed(), "225");
  SF::Read_QVL_Spacegroup(lines_of({"SPGR P 21/c", "SUBG P -1"}), 1, 2, symbol, false);
  EXPECT_EQ(symbol.trimmed(), "P -1");
  SF::Read_QVL_Spacegroup(lines_of({"SPGR", "title"}), 1, 2, symbol);
  EXPECT_EQ(message(), " Problems reading the Space Group symbol/number");

  vx::rt::M3<float> m{};
  vx::rt::V3<float> o{};
  // The commented line is skipped. Nine numbers fill the matrix row by row and three more the
  // origin: the second number, 1, lands in m(1, 2) and the fourth, -1, in m(2, 1).
  SF::Read_QVL_Transformation(lines_of({"# trans 1 0 0 0 1 0 0 0 1 0 0 0", "TRANS 0 1 0 -1 0 0 0 0 1 0.5 0 0"}), 1, 2, m, o);
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(m(1, 2), 1.0f);
  EXPECT_EQ(m(2, 1), -1.0f);
  EXPECT_EQ(m(3, 3), 1.0f);
  EXPECT_EQ(m(1, 1), 0.0f);
  EXPECT_EQ(o(1), 0.5f);
  SF::Read_QVL_Transformation(lines_of({"TRANS a+b,-a+b,c;0,0,1/2"}), 1, 1, m, o);
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(m(1, 1), 1.0f);
  EXPECT_EQ(m(2, 1), -1.0f);  // the second basis vector is -a+b
  EXPECT_EQ(o(3), 0.5f);
  SF::Read_QVL_Transformation(lines_of({"TRANS"}), 1, 1, m, o);
  EXPECT_EQ(message(), " Bad matrix/origin setting...");
  // Two basis vectors are too few. Only the start of the message is compared, because further text
  // follows the arrow.
  SF::Read_QVL_Transformation(lines_of({"TRANS a,b"}), 1, 1, m, o);
  EXPECT_EQ(message().rfind(" Bad matrix/origin setting in string: a,b -> ", 0), 0u) << message();
}

// Reads a cubic structure whose oxygen has U values. These must come out as beta values, along
// with site multiplicities and default occupancies.
TEST(QvlStructure, CellGroupAtomsAndConversions) {
  Structure s;
  read_file("perovskite_u_ij.qvl", s);
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_FLOAT_EQ(s.cell.Lengths(1), 3.905f);
  EXPECT_FLOAT_EQ(s.cell.Length_Sigmas(2), 0.001f);
  EXPECT_EQ(s.cell.Frame_Code.view(), "A");
  EXPECT_EQ(s.group.Number, 221);
  ASSERT_EQ(s.atoms.Atom_Count, 3);
  const Atom_Record& sr = s.atoms.Atoms(1);
  EXPECT_EQ(sr.Multiplicity, 1);
  EXPECT_FLOAT_EQ(sr.Occupancy, 1.0f / 48.0f);  // absent occupancy: site over general multiplicity
  EXPECT_FLOAT_EQ(s.atoms.Atoms(2).Occupancy, 1.0f);
  const Atom_Record& o = s.atoms.Atoms(3);
  EXPECT_EQ(o.Multiplicity, 3);
  EXPECT_EQ(o.Displacement_Kind.view(), "beta");
  // For this cubic cell the reciprocal length is simply 1/a, and beta = 2π²·a*²·U. With a = 3.905,
  // a U of 0.010 gives about 0.01294.
  const float astar = 1.0f / 3.905f;
  const float two_pi2 = 19.739208f;
  EXPECT_NEAR(o.Displacement_Tensor(1), two_pi2 * astar * astar * 0.010f, 1e-7f);
  EXPECT_NEAR(o.Displacement_Tensor(3), two_pi2 * astar * astar * 0.020f, 1e-7f);
  // The standard deviations are converted with the values.
  EXPECT_NEAR(o.Displacement_Tensor_Sigma(3), two_pi2 * astar * astar * 0.002f, 1e-8f);
}

// Neither file names a space group, so the group is built from its operator lines and the
// complaint about the missing symbol must be gone afterwards.
TEST(QvlStructure, GroupFromOperatorLinesClearsTheSymbolMessage) {
  Structure s;
  read_file("generators_no_symbol.qvl", s);
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(s.group.Multiplicity, 4);
  ASSERT_EQ(s.atoms.Atom_Count, 1);
  EXPECT_FLOAT_EQ(s.atoms.Atoms(1).Occupancy, 1.0f);
  read_file("symm_lines_no_atoms.qvl", s);
  EXPECT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(s.group.Multiplicity, 2);
  // The earlier read left one atom in the same object; a file without atoms is no failure and
  // brings the count back to 0.
  EXPECT_EQ(s.atoms.Atom_Count, 0);
}

TEST(QvlStructure, FailuresNameLineAndFile) {
  const struct {
    const char* file;
    std::string expected;
  } cases[] = {
      {"bad_atom_line_first.qvl", "Error reading Coordinates of atom:Na1 (line 3)"},
      {"bad_aniso_last.qvl", "  Error reading the anisotropic thermal parameters of atom:O1 (line 5)"},
      {"no_cell.qvl", " Bad Cell Parameters..."},
      {"no_symmetry.qvl", " Problems reading the Space Group symbol/number"},
      {"two_theta_min_above_max.qvl",
       " The 2theta range of the pattern has its minimum at or above its maximum (line 1)"},
      {"too_many_phase_lines.qvl", " Too many PHASE_ lines: the text may hold at most 21 (line 24)"},
      {"too_many_operators.qvl", " Too many symmetry operator lines: a phase may hold at most 192 (line 194)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Structure s;
    // The job is requested too, so that the pattern and phase lines are checked along with the
    // structure.
    read_file(c.file, s, std::nullopt, true);
    EXPECT_TRUE(SF::Format_Error);
    // The expected text is cut to 150 columns like the stored message, otherwise a long data path
    // would make equal messages differ.
    EXPECT_EQ(message(), vx::rt::trim(vx::rt::fit(c.expected + " in " + Data + c.file, 150)));
  }
}

TEST(QvlStructure, RefusedGroupOrCellGivesThatModulesMessage) {
  Structure s;
  read_file("symbol_rejected.qvl", s);
  EXPECT_TRUE(SF::Format_Error);
  // The symmetry module's own flag must be set, since its message text is used to build the
  // expected one below.
  ASSERT_TRUE(ORVL_Crystallographic_Symmetry::Symmetry_Error);
  EXPECT_EQ(message(), std::string(ORVL_Crystallographic_Symmetry::Symmetry_Error_Message.trimmed()) + " (line 2) in " +
                           Data + "symbol_rejected.qvl");
  EXPECT_EQ(s.atoms.Atom_Count, 0);

  read_file("cell_rejected.qvl", s);
  EXPECT_TRUE(SF::Format_Error);
  ASSERT_TRUE(ORVL_Cell_Metrics::Cell_Error);
  EXPECT_EQ(message(), std::string(ORVL_Cell_Metrics::Cell_Error_Message.trimmed()) + " (line 1) in " + Data +
                           "cell_rejected.qvl");

  // A phase number outside the table is refused.
  read_file("perovskite_u_ij.qvl", s, 21);
  // 21 is the first number above the limit. The fault lies in the argument, so the message names
  // the file but no line.
  EXPECT_EQ(message(), " The phase number 21 is outside 1 to 20 in " + Data + "perovskite_u_ij.qvl");
}

// Reads a file with two phases, first as phase 1 with three patterns of different kinds, then as
// phase 2 into the same object. Zeros in the pattern lines ask for defaults.
TEST(QvlJob, PatternsPhasesAndCommands) {
  Structure s;
  read_file("two_phases_job.qvl", s, 1, true);
  ASSERT_FALSE(SF::Format_Error) << message();
  const SF::Job_Record& j = s.job;
  EXPECT_EQ(j.Title.trimmed(), "SPINEL TEST");
  ASSERT_EQ(j.Num_Phases, 2);  // phase 1 ends on the second PHASE_ line
  // The name starts at the eighth character: the blanks after PHASE_n belong to it.
  EXPECT_EQ(j.Phase_Name(1).trimmed(), "   Spinel");
  EXPECT_EQ(j.Phase_Name(2).trimmed(), " Periclase");
  ASSERT_EQ(j.Num_Commands, 1);
  EXPECT_EQ(j.Command_Line(1).trimmed(), "list all");
  ASSERT_EQ(j.Num_Patterns, 3);
  ASSERT_EQ(s.atoms.Atom_Count, 2);

  // NEUT_2THE 1.594 0 0 10 160
  EXPECT_EQ(j.Pattern_Type(1).trimmed(), "NEUT_2THE");
  EXPECT_FLOAT_EQ(j.Lambda(1, 1), 1.594f);
  // The second wavelength is 0 in the file and takes the value of the first.
  EXPECT_FLOAT_EQ(j.Lambda(2, 1), 1.594f);
  EXPECT_EQ(j.Lambda_Ratio(1), 0.0f);
  EXPECT_EQ(j.Two_Theta_Range(1, 1), 10.0f);
  EXPECT_EQ(j.Two_Theta_Range(2, 1), 160.0f);
  // sin(θ)/λ at the lower limit, with θ half of 10°: 0.08716 / 1.594 = 0.05468. The smallest angle
  // gives the largest spacing, 0.5 / 0.05468 = 9.14, hence index 2 of D_Range.
  const float smin = std::sin(5.0f * 3.14159265f / 180.0f) / 1.594f;
  EXPECT_NEAR(j.D_Range(2, 1), 0.5f / smin, 1e-3f);
  EXPECT_NEAR(j.Stl_Range(2, 1), std::sin(80.0f * 3.14159265f / 180.0f) / 1.594f, 1e-6f);
  EXPECT_NEAR(j.Q_Range(1, 1), 4.0f * 3.14159265f * smin, 1e-5f);

  // NEUT_TOF 0 0 5000 0
  EXPECT_EQ(j.Pattern_Type(2).trimmed(), "NEUT_TOF");
  // A factor of 0 becomes 1000, and spacings are time over factor: 5000 / 1000 = 5 and 10000 /
  // 1000 = 10. The longest spacing sets the lower sin(θ)/λ limit, 1 / (2 · 10) = 0.05.
  EXPECT_EQ(j.Dtt1(2), 1000.0f);
  EXPECT_EQ(j.Tof_Range(1, 2), 5000.0f);
  EXPECT_EQ(j.Tof_Range(2, 2), 10000.0f);
  EXPECT_FLOAT_EQ(j.D_Range(1, 2), 5.0f);
  EXPECT_FLOAT_EQ(j.D_Range(2, 2), 10.0f);
  EXPECT_FLOAT_EQ(j.Stl_Range(1, 2), 0.05f);

  // XRAY_ENER 0 0 0 0 0
  EXPECT_EQ(j.Pattern_Type(3).trimmed(), "XRAY_ENER");
  EXPECT_FLOAT_EQ(j.Dtt1(3), 12.4f);
  EXPECT_EQ(j.Energy_Range(1, 3), 0.0f);
  EXPECT_EQ(j.Energy_Range(2, 3), 0.0f);
  // Both energies stay at 0, yet the spacing limits are finite numbers.
  EXPECT_FLOAT_EQ(j.D_Range(1, 3), 6.2f);
  EXPECT_FLOAT_EQ(j.D_Range(2, 3), 1240.0f);

  // Phase 2: its own lines only, a 2theta pattern whose maximum below the minimum becomes 120.
  read_file("two_phases_job.qvl", s, 2, true);
  ASSERT_FALSE(SF::Format_Error) << message();
  EXPECT_EQ(s.job.Num_Phases, 1);
  // Phase 2 has no command lines, so the count goes to 0 and the array filled for phase 1 is
  // released.
  EXPECT_EQ(s.job.Num_Commands, 0);
  EXPECT_FALSE(s.job.Command_Line.allocated());
  EXPECT_EQ(s.job.Title.trimmed(), " General Job: Orvalib");
  ASSERT_EQ(s.job.Num_Patterns, 1);
  EXPECT_FLOAT_EQ(s.job.Lambda(2, 1), 1.5444f);
  EXPECT_FLOAT_EQ(s.job.Lambda_Ratio(1), 0.5f);
  EXPECT_EQ(s.job.Two_Theta_Range(1, 1), 100.0f);
  EXPECT_EQ(s.job.Two_Theta_Range(2, 1), 120.0f);
  EXPECT_EQ(s.group.Number, 225);
  EXPECT_EQ(s.atoms.Atom_Count, 1);
}

TEST(QvlJob, NoJobLinesGiveTheDefaults) {
  SF::Job_Record job;
  // A record not yet read holds 120 NUL characters as its title, not blanks; the read replaces
  // them with the default text.
  EXPECT_EQ(job.Title.view(), std::string(120, '\0'));
  EXPECT_EQ(job.Num_Phases, 0);
  SF::Read_QVL_Job(lines_of({"CELL 5 5 5 90 90 90", "SPGR P 1"}), 1, 2, job);
  EXPECT_FALSE(SF::Format_Error);
  EXPECT_EQ(job.Title.trimmed(), " General Job: Orvalib");
  ASSERT_EQ(job.Num_Phases, 1);
  // With no PHASE_ line there is still one phase, and it carries the default title as its name.
  EXPECT_EQ(job.Phase_Name(1).trimmed(), " General Job: Orvalib");
  ASSERT_EQ(job.Num_Patterns, 1);
  EXPECT_EQ(job.Num_Commands, 0);
  EXPECT_EQ(job.Pattern_Type(1).trimmed(), "XRAY_2THE");
  // The job's default wavelength is 1.5405, not the 1.54056 that Read_QVL_Wave falls back to.
  EXPECT_EQ(job.Lambda(1, 1), 1.5405f);
  EXPECT_EQ(job.Lambda(2, 1), 1.5405f);
  EXPECT_EQ(job.Two_Theta_Range(2, 1), 120.0f);
  // The upper limit of 120° means θ = 60°, so the value is (√3 / 2) / 1.5405, about 0.5622.
  EXPECT_NEAR(job.Stl_Range(2, 1), std::sqrt(3.0f) / 2.0f / 1.5405f, 1e-6f);
  // The lower angle limit gives sin(θ)/λ = 0, and the spacing 0.5 / 0 is infinite; code using this
  // range must cope with that.
  EXPECT_TRUE(std::isinf(job.D_Range(2, 1)));

  // An unreadable PATT_ line ends the reading quietly.
  SF::Read_QVL_Job(lines_of({"PATT_1 XRAY_2THE 1.54 abc", "CMDL kept?"}), 1, 2, job);
  EXPECT_FALSE(SF::Format_Error);
  EXPECT_EQ(job.Num_Patterns, 1);
  // The CMDL line is counted, but its text stays empty because reading ended at the PATT_ line
  // before it.
  EXPECT_EQ(job.Num_Commands, 1);
  EXPECT_TRUE(job.Command_Line(1).trimmed().empty());
}

}  // namespace
