// SHELX instruction files written from structures: golden files, read back through the SHELX reader, the lattice,
// symmetry, content and job lines, labels cut to four characters, fields kept apart, refused input and files that
// cannot be opened or written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "utilities/ORVL_Text_Tools.hpp"

namespace {

namespace SF = ORVL_Structure_Files;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace fs = std::filesystem;
using ORVL_Atoms::Atom_List;
using ORVL_Atoms::Atom_Record;

const std::string Golden_Dir = std::string(VX_TEST_DATA_DIR) + "/structfiles/golden/";

struct Atom_Spec {
  std::string label, element;
  float x, y, z, occupancy;
};

// What one call of the writer needs. The reader gives back the cell, the group and the atoms, so
// in a structure read back the title, wavelength and z keep their defaults and cannot be compared.
struct Structure {
  std::string title;
  float wavelength = 0.71073f;
  int z = 4;
  CM::Cell_Type cell;
  CS::Space_Group group;
  Atom_List atoms;
};

// This helper and the two below return void because gtest's ASSERT macros leave the function with
// a plain return. The functions that give a value use EXPECT instead.
void Set_Cell(Structure& s, vx::rt::V3<float> lengths, vx::rt::V3<float> angles, vx::rt::V3<float> length_sigmas,
              vx::rt::V3<float> angle_sigmas) {
  CM::Set_Cell_Metrics(lengths, angles, s.cell, "A", length_sigmas, angle_sigmas);
  ASSERT_FALSE(CM::Cell_Error);
}

void Set_Group(Structure& s, const std::string& symbol) {
  CS::Set_SpaceGroup(symbol, s.group);
  ASSERT_FALSE(CS::Symmetry_Error) << symbol << ": " << CS::Symmetry_Error_Message.trimmed();
}

// Needs the group to be set first, since each multiplicity is worked out from the position and the
// group's operators. The occupancy is stored as given, per general position, and is not scaled by
// the site.
void Set_Atoms(Structure& s, const std::vector<Atom_Spec>& atoms) {
  // The allocation sets Atom_Count, which bounds the loop below. Calling this again replaces the
  // atoms, as several tests do.
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(atoms.size()), s.atoms);
  for (int j = 1; j <= s.atoms.Atom_Count; ++j) {
    const Atom_Spec& a = atoms[static_cast<std::size_t>(j - 1)];
    Atom_Record& r = s.atoms.Atoms(j);
    r.Label = a.label;
    r.Chemical_Symbol = a.element;
    r.Position = vx::rt::V3<float>{a.x, a.y, a.z};
    r.Occupancy = a.occupancy;
    r.Multiplicity = CS::Position_Multiplicity(r.Position, s.group);
  }
}

// The readers' fixture: Fe1 anisotropic in a general position and O1 half occupied at the origin, in P 1 21/c 1.
Structure Fe1_P21c_Aniso() {
  Structure s;
  s.title = "fe1_p21c_aniso";
  SF::Read_Structure_File(std::string(VX_TEST_DATA_DIR) + "/structfiles/cif/fe1_p21c_aniso.cif", s.cell, s.group,
                          s.atoms, "cif");
  EXPECT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  return s;
}

// F d d d with the origin at 222, where the inversion centre is not: the centrosymmetry code 0. S3 fills the site
// at the origin, 8 of the 32 positions. Occupancies are per general position, as the readers give them.
Structure Fddd_Origin_1() {
  // The occupancy of S3 follows from its site: full occupation of 8 of the 32 positions is 8 / 32
  // = 0.25 per general position.
  Structure s;
  s.title = "F d d d, origin choice 1";
  s.wavelength = 1.54056f;
  s.z = 16;
  Set_Cell(s, {10.4646f, 12.8660f, 24.4860f}, {90.0f, 90.0f, 90.0f}, {0.0002f, 0.0003f, 0.0005f}, {0.0f, 0.0f, 0.0f});
  Set_Group(s, "F d d d:1");
  Set_Atoms(s, {{"S1", "S", 0.8554f, 0.9526f, 0.9516f, 1.0f},
                {"S2", "S", 0.7844f, 0.0301f, 0.0763f, 1.0f},
                {"S3", "S", 0.0f, 0.0f, 0.0f, 0.25f}});
  return s;
}

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string and no error.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream b;
  b << in.rdbuf();
  return b.str();
}

// The tests write into the fixture's folder. The module's error flag outlives a test, so SetUp
// clears it after the base class has done its own part.
class Shelx_Writer : public vxtest::UnitListingTest {
 protected:
  Shelx_Writer() : vxtest::UnitListingTest("vx_shelx_writer_") {}
  void SetUp() override {
    vxtest::UnitListingTest::SetUp();
    SF::Init_Format_Error();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Writes the structure and gives the file's lines.
  vxtest::Lines Write(const Structure& s, int job = 2, const std::string& name = "out.ins") {
    // The default job 2 is the one of the cases below that writes the atoms. Tests that look only
    // at the lattice, symmetry or content lines use job 5, which adds no block. The error is
    // expected to be clear here, so tests of refused input call the writer directly.
    SF::Write_SHELX_Instruction_File(Path(name), job, s.title, s.wavelength, s.z, s.cell, s.group, s.atoms);
    EXPECT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
    return vxtest::ReadLines(Path(name));
  }
  // The file's bytes against the golden file's after its banner line; VX_GOLDEN_OUT receives the new file.
  void Expect_Golden(const Structure& s, const std::string& golden) {
    Write(s, 2, golden);
    const std::string got = Bytes(Path(golden));
    // This stands before the comparison, so the new file is written out even when the test then
    // fails. It gets a banner line in front, as the stored golden files have one.
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream(fs::path(out) / golden, std::ios::binary)
          << "# Written by Write_SHELX_Instruction_File (tests/structfiles/ORVL_Structure_Files_shelx_writer_test.cpp)"
             "; the test compares the bytes after this line.\n"
          << got;
    }
    std::string expected = Bytes(Golden_Dir + golden);
    // A golden file that is absent or empty has no line end. Without this check npos + 1 would be
    // 0, nothing would be erased and the failure would be reported as a plain difference.
    ASSERT_NE(expected.find('\n'), std::string::npos) << golden;
    expected.erase(0, expected.find('\n') + 1);
    EXPECT_EQ(got, expected) << golden;
  }
  // The structure that the SHELX reader reads from the file.
  Structure Read_Back(const std::string& name = "out.ins") {
    // The wavelength, z and title are not filled from the file. The default name matches that of
    // Write, so the pair can be called without arguments for the name.
    Structure r;
    SF::Read_Structure_File(Path(name), r.cell, r.group, r.atoms, "shx");
    EXPECT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
    return r;
  }
};

// ---- Golden files ----

TEST_F(Shelx_Writer, GoldenFilesOfAMonoclinicStructureAndOfAGroupWithItsCentreOffTheOrigin) {
  // The two structures take different ways through the writer. In the first the inversion is
  // carried by the sign of LATT; in the second it is off the origin and has to be listed among the
  // SYMM lines.
  Expect_Golden(Fe1_P21c_Aniso(), "shelx_fe1_p21c_aniso.ins");
  Expect_Golden(Fddd_Origin_1(), "shelx_code0_fddd_origin1.ins");
}

// ---- Read back through the SHELX reader ----

std::set<std::string> Operator_Set(const CS::Space_Group& g) {
  // The operators are turned into text and kept in a set, because the reader may build the same
  // group in another order than the writer's source.
  std::set<std::string> ops;
  for (int k = 1; k <= g.Multiplicity; ++k) {
    std::ostringstream o;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) o << g.Operators(k).Rotation(i, j) << ' ';
      const float t = g.Operators(k).Translation(i);
      // Translations are compared in 24ths of the cell and without whole cells, so -1/4 and 3/4
      // both give 18. The remainder by 24 is needed after rounding: 0.99999 rounds to 24, which
      // has to equal 0.
      o << std::lround(24.0f * (t - std::floor(t))) % 24 << ';';
    }
    ops.insert(o.str());
  }
  return ops;
}

TEST_F(Shelx_Writer, ReadBackGivesTheSameCellGroupAndAtoms) {
  for (const Structure& s : {Fe1_P21c_Aniso(), Fddd_Origin_1()}) {
    SCOPED_TRACE(s.title);
    Write(s);
    const Structure r = Read_Back();
    for (int k = 1; k <= 3; ++k) {
      // The tolerances are half a unit of the last decimal written: four decimals for lengths and
      // their deviations, three for angles. For the coordinates and occupancies below it is five
      // decimals.
      EXPECT_NEAR(r.cell.Lengths(k), s.cell.Lengths(k), 5e-5f);
      EXPECT_NEAR(r.cell.Angles(k), s.cell.Angles(k), 5e-4f);
      EXPECT_NEAR(r.cell.Length_Sigmas(k), s.cell.Length_Sigmas(k), 5e-5f);
      EXPECT_NEAR(r.cell.Angle_Sigmas(k), s.cell.Angle_Sigmas(k), 5e-4f);
    }
    EXPECT_EQ(r.group.Multiplicity, s.group.Multiplicity);
    // For F d d d this is 0 on both sides, though the file says LATT -4. The reader therefore has
    // to find the centre off the origin among the SYMM operators.
    EXPECT_EQ(r.group.Centrosymmetry_Code, s.group.Centrosymmetry_Code);
    EXPECT_EQ(r.group.Lattice_Letter.view(), s.group.Lattice_Letter.view());
    EXPECT_EQ(Operator_Set(r.group), Operator_Set(s.group));
    ASSERT_EQ(r.atoms.Atom_Count, s.atoms.Atom_Count);
    // The displacement values are not compared: the atom lines of job 2 end at the occupancy, so U
    // does not reach the file.
    for (int j = 1; j <= s.atoms.Atom_Count; ++j) {
      const Atom_Record& a = s.atoms.Atoms(j);
      const Atom_Record& b = r.atoms.Atoms(j);
      EXPECT_EQ(b.Label.trimmed(), a.Label.trimmed());
      EXPECT_EQ(b.Chemical_Symbol.view(), a.Chemical_Symbol.view());
      for (int k = 1; k <= 3; ++k) EXPECT_NEAR(b.Position(k), a.Position(k), 5e-6f) << a.Label.trimmed();
      EXPECT_NEAR(b.Occupancy, a.Occupancy, 5e-6f) << a.Label.trimmed();
      EXPECT_EQ(b.Multiplicity, a.Multiplicity) << a.Label.trimmed();
    }
  }
}

// ---- Lattice and symmetry lines ----

std::vector<std::string> Starting_With(const vxtest::Lines& lines, const std::string& head) {
  // Searching backwards from position 0 can match only at the start of a line, so a head inside a
  // line, such as a label in a remark, is not counted.
  std::vector<std::string> v;
  for (const std::string& l : lines)
    if (l.rfind(head, 0) == 0) v.push_back(l);
  return v;
}

TEST_F(Shelx_Writer, LattFromTheLatticeLetterAndTheCentrosymmetryCode) {
  // The number stands for the lattice (P 1, I 2, R 3, F 4, A 5, C 7) and is negative unless there
  // is a centre at the origin. P n n n:1 has its centre elsewhere and so gives -1. A letter the
  // writer does not know, which includes a lower-case c, is written as 1.
  struct Case {
    std::string symbol;
    char letter;  // put in the group's place when not blank
    std::string latt;
  } cases[] = {
      {"P -1", ' ', "LATT  1"},      {"P 1", ' ', "LATT -1"},      {"C 1 2/m 1", ' ', "LATT  7"},
      {"C 1 2 1", ' ', "LATT -7"},   {"I m m m", ' ', "LATT  2"},  {"R -3", ' ', "LATT  3"},
      {"F m -3 m", ' ', "LATT  4"},  {"A m m 2", ' ', "LATT -5"},  {"P -1", 'H', "LATT  1"},
      {"C 1 2 1", 'c', "LATT -1"},   {"P n n n:1", ' ', "LATT -1"}, {"F d d d:1", ' ', "LATT -4"},
  };
  for (const Case& c : cases) {
    Structure s;
    Set_Cell(s, {5, 6, 7}, {90, 90, 90}, {0, 0, 0}, {0, 0, 0});
    Set_Group(s, c.symbol);
    // Changed after the group is built, so the operators and the centrosymmetry code stay those of
    // the symbol and only the letter differs.
    if (c.letter != ' ') s.group.Lattice_Letter = std::string(1, c.letter);
    const vxtest::Lines lines = Write(s, 5);
    EXPECT_EQ(Starting_With(lines, "LATT"), std::vector<std::string>{c.latt}) << c.symbol << " " << c.letter;
    EXPECT_TRUE(Starting_With(lines, " ERROR").empty()) << c.symbol;
  }
}

TEST_F(Shelx_Writer, SymmListsTheOperatorsAfterTheIdentityAndAllOfThemWhenTheCentreIsOffTheOrigin) {
  // The count is the order divided by the centring, halved for a centre at the origin, less the
  // identity. F m -3 m gives 192 / 4 / 2 - 1 = 23. F d d d:1 is not halved and gives 32 / 4 - 1 =
  // 7.
  struct Case {
    std::string symbol;
    int symm;
  } cases[] = {{"P 1", 0}, {"P -1", 0}, {"P m m m", 3}, {"F m -3 m", 23}, {"P n n n:1", 7}, {"F d d d:1", 7}};
  for (const Case& c : cases) {
    Structure s;
    Set_Cell(s, {5, 5, 5}, {90, 90, 90}, {0, 0, 0}, {0, 0, 0});
    Set_Group(s, c.symbol);
    const std::vector<std::string> symm = Starting_With(Write(s, 5), "SYMM");
    ASSERT_EQ(static_cast<int>(symm.size()), c.symm) << c.symbol;
    for (int k = 1; k <= c.symm; ++k) {
      // The list counts from 0 and the operators from 1. Operator 1 is the identity, which SHELX
      // implies, so line k holds operator k + 1.
      const std::string& line = symm[static_cast<std::size_t>(k - 1)];
      // The operator text in upper case, all of its 50 characters.
      EXPECT_EQ(line, "SYMM " + ORVL_Text_Tools::Upper_Case_Copy(s.group.Operator_Texts(k + 1).view())) << c.symbol;
      // Five characters for "SYMM " and 50 for the operator text, whose trailing blanks are kept.
      EXPECT_EQ(line.size(), 55u);
    }
  }
  Structure s;
  Set_Cell(s, {5, 6, 7}, {90, 100, 90}, {0, 0, 0}, {0, 0, 0});
  Set_Group(s, "P 1 21/c 1");
  // Of the four operators two come from the inversion and one is the identity, so a single line is
  // left.
  EXPECT_EQ(Starting_With(Write(s, 5), "SYMM"),
            std::vector<std::string>{"SYMM -X,Y+1/2,-Z+1/2                                   "});
}

// ---- Job blocks ----

TEST_F(Shelx_Writer, TheJobCodeChoosesTheBlockBetweenUnitAndHklf) {
  // Codes 5 and -1 both give no block, so HKLF follows UNIT directly. In the job 2 block O1 has
  // 10.25: 10 holds the value fixed, and 0.25 is a half-filled site with two of the four
  // positions, 0.5 x 2 / 4.
  struct Case {
    int job;
    std::vector<std::string> block;
  } cases[] = {
      {0, {"PATT "}},
      {1, {"TREF "}},
      {2,
       {"L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2", "Fe1   1     0.25000     0.12500     0.37500    11.00000",
        "O1    2     0.00000     0.00000     0.00000    10.25000"}},
      {5, {}},
      {-1, {}},
  };
  const Structure s = Fe1_P21c_Aniso();
  for (const Case& c : cases) {
    const vxtest::Lines lines = Write(s, c.job);
    std::size_t unit = 0;
    while (unit < lines.size() && lines[unit].rfind("UNIT", 0) != 0) ++unit;
    // Says that at least one line follows UNIT, so that the range taken below starts inside the
    // list.
    ASSERT_LT(unit + 2, lines.size() + 1) << c.job;
    std::vector<std::string> expected = c.block;
    expected.emplace_back("HKLF 4");
    expected.emplace_back("END ");
    // Everything from UNIT to the end of the file is compared, so a line too many fails as well as
    // one that is absent.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(unit) + 1, lines.end()), expected)
        << "job " << c.job;
  }
}

// ---- Content, labels and fields ----

TEST_F(Shelx_Writer, SfacNamesTheDistinctElementsAndUnitTheirAtomsInTheCell) {
  Structure s;
  // A title of blanks gives a bare TITL line, which is checked below.
  s.title = "  ";
  Set_Cell(s, {5, 6, 7}, {90, 100, 90}, {0, 0, 0}, {0, 0, 0});
  Set_Group(s, "P 1 21/c 1");
  // Two iron sites written FE and fe, the second half filled; a full oxygen site at the origin, a third of an oxygen
  // on a general position, an atom of no element. Occupancies are per general position.
  Set_Atoms(s, {{"Fe1", "FE", 0.1f, 0.2f, 0.3f, 1.0f},
                {"O1", "O", 0.0f, 0.0f, 0.0f, 0.5f},
                {"Fe2", "fe", 0.5f, 0.0f, 0.0f, 0.5f},
                {"O2", "O", 0.3f, 0.2f, 0.1f, 0.3333f},
                {"X1", "", 0.2f, 0.2f, 0.2f, 1.0f}});
  const vxtest::Lines lines = Write(s);
  EXPECT_EQ(lines.front(), "TITL ");
  // The two spellings FE and fe count as one element, written as Fe. The order is that of first
  // appearance, and the atom without an element adds nothing.
  EXPECT_EQ(Starting_With(lines, "SFAC"), std::vector<std::string>{"SFAC Fe O"});
  // Fe 4 x 1 + 4 x 0.5, O 4 x 0.5 + 4 x 0.3333.
  EXPECT_EQ(Starting_With(lines, "UNIT"), std::vector<std::string>{"UNIT 6 3.33"});
  // The numbers are places in the SFAC line, in the order of the atoms. The atom without an
  // element gets 0, the number for which the reader leaves the symbol blank.
  const std::vector<std::string> expected_numbers = {"1", "2", "1", "2", "0"};
  std::size_t first = 0;
  while (first < lines.size() && lines[first] != "FMAP 2") ++first;
  for (std::size_t j = 0; j < expected_numbers.size(); ++j) {
    std::istringstream words(lines.at(first + 1 + j));
    std::string label, number;
    words >> label >> number;
    EXPECT_EQ(number, expected_numbers[j]) << label;
  }

  Structure empty;
  Set_Cell(empty, {5, 6, 7}, {90, 90, 90}, {0, 0, 0}, {0, 0, 0});
  Set_Group(empty, "P 1");
  const vxtest::Lines none = Write(empty);
  EXPECT_EQ(Starting_With(none, "SFAC"), std::vector<std::string>{"SFAC "});
  EXPECT_EQ(Starting_With(none, "UNIT"), std::vector<std::string>{"UNIT "});
  // The last three lines are FMAP 2, HKLF 4 and END, so no atom line stands between them.
  EXPECT_EQ(none.at(none.size() - 3), "FMAP 2");
}

TEST_F(Shelx_Writer, LabelsCutToFourCharactersThatCollideAreNamedInRemarksAfterTheTitle) {
  Structure s;
  s.title = "labels";
  Set_Cell(s, {5, 6, 7}, {90, 90, 90}, {0, 0, 0}, {0, 0, 0});
  Set_Group(s, "P 1");
  const std::string l18a = "O1_long_label_aaaaa", l18b = "O1_long_label_bbbbb", l18c = "O1_long_label_ccccc",
                    l18d = "O1_long_label_ddddd";
  // Fe12A occurs twice but is named once in the remark. Fe1 has fewer than four characters, is not
  // cut and takes no part.
  Set_Atoms(s, {{"Fe12A", "Fe", 0.1f, 0.2f, 0.3f, 0.5f},
                {"Fe12B", "Fe", 0.4f, 0.2f, 0.3f, 0.5f},
                {"Fe1", "Fe", 0.0f, 0.0f, 0.0f, 1.0f},
                {"Fe12A", "Fe", 0.7f, 0.2f, 0.3f, 0.5f},
                {l18a, "O", 0.1f, 0.1f, 0.1f, 1.0f},
                {l18b, "O", 0.2f, 0.1f, 0.1f, 1.0f},
                {l18c, "O", 0.3f, 0.1f, 0.1f, 1.0f},
                {l18d, "O", 0.4f, 0.1f, 0.1f, 1.0f}});
  const vxtest::Lines lines = Write(s);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "TITL labels");
  EXPECT_EQ(lines[1], "REM Fe12A Fe12B written as Fe12");
  // Within SHELX's 80 columns.
  EXPECT_EQ(lines[2], "REM " + l18a + " " + l18b + " " + l18c);
  EXPECT_EQ(lines[3], "REM " + l18d + " written as O1_l");
  EXPECT_EQ(lines[4].rfind("CELL", 0), 0u);
  const Structure r = Read_Back();
  ASSERT_EQ(r.atoms.Atom_Count, 8);
  // Equal labels after the cut are no error for the reader; the atoms keep their order, and that
  // is how they are told apart here.
  for (int j : {1, 2, 4}) EXPECT_EQ(r.atoms.Atoms(j).Label.trimmed(), "Fe12");
  EXPECT_EQ(r.atoms.Atoms(3).Label.trimmed(), "Fe1");

  // These labels are equal before any cutting, so no name is lost in the file and no remark is
  // written.
  Set_Atoms(s, {{"Fe1", "Fe", 0.1f, 0.2f, 0.3f, 1.0f}, {"Fe1", "Fe", 0.4f, 0.2f, 0.3f, 1.0f}});
  EXPECT_TRUE(Starting_With(Write(s), "REM").empty());
}

// Words of a line read as numbers; false when one of them is not one.
bool Numbers(const std::string& line, std::vector<double>& v) {
  std::istringstream words(line);
  std::string w;
  // The first word is the instruction or the label and is dropped without being checked.
  words >> w;
  v.clear();
  while (words >> w) {
    char* end = nullptr;
    v.push_back(std::strtod(w.c_str(), &end));
    // strtod stops where the number ends. Two fields that have run together, such as 1.5-2.5, or a
    // field of stars leave characters behind, and the line is reported as not made of numbers.
    if (*end != '\0') return false;
  }
  return true;
}

TEST_F(Shelx_Writer, FieldsThatFillTheirWidthStaySeparateWords) {
  Structure s;
  s.title = "wide";
  s.wavelength = 12.5f;
  s.z = 128;
  // The values are chosen to fill their columns: an edge of four digits, a deviation of three
  // digits, angles of three digits. A missing blank between fields would join two of them into one
  // word.
  Set_Cell(s, {1234.5f, 99.5f, 7.0f}, {90.0f, 100.25f, 120.0f}, {123.4567f, 0.0004f, 0.0005f},
           {0.0f, 102.5f, 0.0f});
  Set_Group(s, "P 1");
  Set_Atoms(s, {{"Fe12", "Fe", -1234.5f, 0.2f, 0.3f, 1.0f}, {"O1", "O", 0.5f, 12345.5f, 0.0f, 1.0f}});
  const vxtest::Lines lines = Write(s);
  struct Case {
    std::string head;
    std::vector<double> numbers;
  } cases[] = {
      {"CELL", {12.5, 1234.5, 99.5, 7.0, 90.0, 100.25, 120.0}},
      {"ZERR", {128, 123.4567, 0.0004, 0.0005, 0.0, 102.5, 0.0}},
      {"Fe12", {1, -1234.5, 0.2, 0.3, 11.0}},
      {"O1", {2, 0.5, 12345.5, 0.0, 11.0}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = Starting_With(lines, c.head);
    // The heads have to be unique in the file, so the labels are chosen not to begin any other
    // line.
    ASSERT_EQ(found.size(), 1u) << c.head;
    std::vector<double> v;
    ASSERT_TRUE(Numbers(found[0], v)) << found[0];
    ASSERT_EQ(v.size(), c.numbers.size()) << found[0];
    for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], c.numbers[k], 1e-3) << found[0];
  }
  // The exact line fixes the layout where the values fit: lengths with four decimals, angles with
  // three, each set to the right in its column.
  EXPECT_EQ(Starting_With(lines, "CELL")[0], "CELL 12.50000 1234.5000   99.5000    7.0000  90.000 100.250 120.000");
}

// Values a crystal can have that are wider than their fields (an edge up to the longest a cell reader takes, a Z of
// a thousand, a wavelength of a slow neutron beam): each field widens, the line's words stay apart, and the reader
// takes the file back.
TEST_F(Shelx_Writer, ValuesWiderThanTheirFieldsWidenAndReadBack) {
  Structure s;
  s.title = "long";
  s.wavelength = 123.25f;
  s.z = 1000;
  Set_Cell(s, {100000.0f, 5000.0f, 12000.0f}, {90.0f, 90.0f, 120.0f}, {1500.25f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f});
  Set_Group(s, "P 1");
  Set_Atoms(s, {{"Fe1", "Fe", 0.1f, 0.2f, 0.3f, 1.0f}});
  const vxtest::Lines lines = Write(s);
  // Fortran-style output fills a field that is too narrow with stars, and the number would be
  // lost.
  for (const std::string& l : lines) EXPECT_EQ(l.find('*'), std::string::npos) << l;
  struct Case {
    std::string head;
    std::vector<double> numbers;
  } cases[] = {
      {"CELL", {123.25, 100000.0, 5000.0, 12000.0, 90.0, 90.0, 120.0}},
      {"ZERR", {1000, 1500.25, 0.5, 0.5, 0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = Starting_With(lines, c.head);
    ASSERT_EQ(found.size(), 1u) << c.head;
    std::vector<double> v;
    ASSERT_TRUE(Numbers(found[0], v)) << found[0];
    ASSERT_EQ(v.size(), c.numbers.size()) << found[0];
    for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], c.numbers[k], 1e-3) << found[0];
  }
  const Structure r = Read_Back();
  for (int k = 1; k <= 3; ++k) {
    // Floats near 100000 are 1/128, about 0.0078, apart, so this tolerance accepts only the same
    // float for that edge.
    EXPECT_NEAR(r.cell.Lengths(k), s.cell.Lengths(k), 5e-3f);
    EXPECT_NEAR(r.cell.Length_Sigmas(k), s.cell.Length_Sigmas(k), 5e-5f);
  }
  ASSERT_EQ(r.atoms.Atom_Count, 1);
  EXPECT_NEAR(r.atoms.Atoms(1).Position(3), 0.3f, 5e-6f);
}

// ---- Refused input ----

TEST_F(Shelx_Writer, NonFiniteValuesAndUnwritableStructuresAreRefusedBeforeTheFileIsTouched) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each case changes one thing in a structure that is otherwise written without error, so the
  // message can be traced to that change. The function takes the whole structure because the last
  // two kinds of case replace the group or the atoms.
  struct Case {
    std::string what;
    std::function<void(Structure&)> spoil;
    std::string message;
  } cases[] = {
      {"wavelength NaN", [&](Structure& s) { s.wavelength = nan; }, "The wavelength is not a finite number"},
      {"cell length Inf", [&](Structure& s) { s.cell.Lengths(2) = inf; },
       "The cell parameters or their standard deviations are not finite numbers"},
      {"angle -Inf", [&](Structure& s) { s.cell.Angles(3) = -inf; },
       "The cell parameters or their standard deviations are not finite numbers"},
      {"length sigma NaN", [&](Structure& s) { s.cell.Length_Sigmas(1) = nan; },
       "The cell parameters or their standard deviations are not finite numbers"},
      {"angle sigma Inf", [&](Structure& s) { s.cell.Angle_Sigmas(2) = inf; },
       "The cell parameters or their standard deviations are not finite numbers"},
      {"coordinate NaN", [&](Structure& s) { s.atoms.Atoms(2).Position(3) = nan; },
       "The coordinates or the occupancy of the atom O1 are not finite numbers"},
      {"occupancy Inf", [&](Structure& s) { s.atoms.Atoms(1).Occupancy = inf; },
       "The coordinates or the occupancy of the atom Fe1 are not finite numbers"},
      {"blank label", [&](Structure& s) { s.atoms.Atoms(2).Label = ""; }, "The atom 2 has no label"},
      {"no operators", [&](Structure& s) { CS::Reset_Space_Group(s.group); },
       "The space group has no symmetry operators"},
      {"sixteen elements",
       [&](Structure& s) {
         // Sixteen different elements, one more than the SFAC table of the reader holds.
         const char* elements[] = {"H", "C", "N", "O", "F", "Na", "Mg", "Al", "Si", "P", "S", "Cl", "K", "Ca", "Ti", "Fe"};
         std::vector<Atom_Spec> atoms;
         for (const char* e : elements) atoms.push_back({std::string(e) + "1", e, 0.1f, 0.2f, 0.3f, 1.0f});
         Set_Atoms(s, atoms);
       },
       "More than 15 SFAC symbols"},
  };
  const std::string name = Path("kept.ins");
  for (const Case& c : cases) {
    Structure s = Fe1_P21c_Aniso();
    c.spoil(s);
    // The file is written anew for each case. If the writer opened it before checking its input,
    // these bytes would be gone even though the call ended with the right message.
    std::ofstream(name) << "kept\n";
    SF::Write_SHELX_Instruction_File(name, 2, s.title, s.wavelength, s.z, s.cell, s.group, s.atoms);
    EXPECT_TRUE(SF::Format_Error) << c.what;
    EXPECT_EQ(SF::Format_Error_Message.trimmed(), c.message) << c.what;
    EXPECT_EQ(Bytes(name), "kept\n") << c.what;
  }
  // Fifteen elements are what the reader takes.
  Structure s = Fe1_P21c_Aniso();
  // The same list without iron: the largest number of elements that is accepted, checked by the
  // writer and then by the reader.
  std::vector<Atom_Spec> atoms;
  for (const char* e : {"H", "C", "N", "O", "F", "Na", "Mg", "Al", "Si", "P", "S", "Cl", "K", "Ca", "Ti"})
    atoms.push_back({std::string(e) + "1", e, 0.1f, 0.2f, 0.3f, 1.0f});
  Set_Atoms(s, atoms);
  Write(s);
  EXPECT_EQ(Read_Back().atoms.Atom_Count, 15);
}

// ---- Opening, rewriting and failed writes ----

TEST_F(Shelx_Writer, AFileThatCannotBeOpenedOrWrittenFailsNamingItAndLeavesNoFile) {
  const Structure s = Fe1_P21c_Aniso();
  const std::string missing = Path("no_such_folder/out.ins");
  SF::Write_SHELX_Instruction_File(missing, 2, s.title, s.wavelength, s.z, s.cell, s.group, s.atoms);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "Error opening the file: " + missing);
  EXPECT_FALSE(fs::exists(missing));

  const std::string full = Path("full.ins");
  // /dev/full is a device of Linux that can be opened, but every write to it fails for lack of
  // space. The link gives it a name in the test folder, so the failure comes after a successful
  // open.
  fs::create_symlink("/dev/full", full);
  SF::Write_SHELX_Instruction_File(full, 2, s.title, s.wavelength, s.z, s.cell, s.group, s.atoms);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), "Error writing the file: " + full);
  // symlink_status looks at the link itself. A plain exists would follow it to the device, which
  // is still there, and would not show that the link was removed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(full)));
  // The unit has to be released after a failure too, or the next call would find it occupied.
  EXPECT_FALSE(vx::rt::is_open(SF::Writer_Unit));

  // The next call starts clear.
  Write(s);
}

TEST_F(Shelx_Writer, ASecondCallRewritesTheFileFromItsStartThroughTheUnitItIsOpenOn) {
  const Structure s = Fe1_P21c_Aniso();
  // The bytes of a short file written under a fresh name are what the rewritten file must equal.
  const vxtest::Lines shorter = [&] {
    Write(s, 5, "short.ins");
    return vxtest::ReadLines(Path("short.ins"));
  }();
  Write(s, 2);
  Write(s, 5);
  // The job 2 file was longer, so anything left behind by writing over it without cutting it would
  // show here.
  EXPECT_EQ(Bytes(Path("out.ins")), Bytes(Path("short.ins")));

  // Open in the program for reading: that unit is closed and used for the new file, which is closed at the end.
  const int reading = 37;
  ASSERT_TRUE(vx::rt::open(reading, Path("out.ins"), {.status = "old", .action = "read"}).ok());
  Write(s, 2);
  EXPECT_FALSE(vx::rt::is_open(reading));
  EXPECT_EQ(Starting_With(vxtest::ReadLines(Path("out.ins")), "FMAP").size(), 1u);

  // A file of the caller's on the writer's unit stays open and keeps what it is given.
  ASSERT_TRUE(vx::rt::open(SF::Writer_Unit, Path("callers.txt"), {.status = "replace", .action = "write"}).ok());
  Write(s, 5);
  EXPECT_TRUE(vx::rt::is_open(SF::Writer_Unit));
  vx::rt::write(SF::Writer_Unit, "(a)", "still here");
  // Closed before the bytes are read, so that buffered text has reached the file.
  EXPECT_TRUE(vx::rt::close(SF::Writer_Unit).ok());
  EXPECT_EQ(Bytes(Path("callers.txt")), "still here\n");
  EXPECT_EQ(vxtest::ReadLines(Path("out.ins")), shorter);
}

}  // namespace
