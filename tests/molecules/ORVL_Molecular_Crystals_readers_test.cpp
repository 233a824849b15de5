/*
 * Exercises the readers for molecule blocks and free-atom lists, with text taken from data files
 * and from lines built in the tests. One molecule reader walks a list of lines and moves a line
 * index, the other consumes an open unit, and the tests check that both give the same fields and
 * messages except where they are meant to differ. Outcomes are read from the shared Molecule_Error
 * and Molecule_Error_Message after a call. Where reading stopped matters as much as the values,
 * because a caller goes on from that line or from the unit's position.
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
#include "support/molecule_support.hpp"

namespace {

namespace MC = ORVL_Molecular_Crystals;
namespace SF = ORVL_Structure_Files;

using molecule_support::data;
using molecule_support::lines_of;

// Loads the text with the structure files' own loader, so the block reader gets its lines in the
// form that loader gives them, indexed from 1.
vx::rt::Vec<std::string> file_lines(const std::string& path) {
  SF::File_Lines text;
  SF::Load_Text_File(path, text);
  return text.Lines;
}

// Owns one unit number and one scratch directory per test. The unit is reused for successive files
// within a test, so open_file closes it before opening the next.
class Unit_Reading : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() / ("mol_readers_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The unit number belongs to the runtime and not to this object, so a unit left open would
    // still be open when the next test starts.
    if (vx::rt::is_open(unit_)) vx::rt::close(unit_);
    std::filesystem::remove_all(dir_);
  }
  void open_file(const std::string& path) {
    if (vx::rt::is_open(unit_)) vx::rt::close(unit_);
    // Status "old" demands an existing file. A failed assertion leaves only this helper; the
    // calling test runs on with the unit closed.
    ASSERT_TRUE(vx::rt::open(unit_, path, {.status = "old", .action = "read"}).ok()) << path;
  }
  void open_text(const std::vector<std::string>& lines) {
    const std::string path = (dir_ / "input.txt").string();
    std::ofstream out(path);
    for (const auto& l : lines) out << l << '\n';
    // Closing flushes the text to disk; without it the unit could be opened on an empty or partly
    // written file.
    out.close();
    open_file(path);
  }
  // The next line of the unit, or "<end>".
  std::string next_line() {
    std::string line;
    return vx::rt::read_line(unit_, line).ok() ? line : std::string("<end>");
  }
  std::filesystem::path dir_;
  int unit_ = 41;
};

// ---- The two molecule readers ----

TEST(Molecule_Block, MolexInLowerCaseReadsPlacementTensorAndCodes) {
  const auto lines = file_lines(data("molex_fractional.qvl"));
  MC::Molecule_Record m;
  // The index goes in as the line where the search starts and comes back as the last line used,
  // not the one after it.
  int first = 1;
  MC::Read_Molecule_Block(lines, first, lines.size(), m);
  ASSERT_FALSE(MC::Molecule_Error) << MC::Molecule_Error_Message.trimmed();
  EXPECT_EQ(first, lines.size());  // the last line used
  EXPECT_EQ(m.Name.trimmed(), "W");
  EXPECT_EQ(m.N_Atoms, 2);
  EXPECT_EQ(m.Coordinates_Type.view(), "F");
  EXPECT_TRUE(m.In_Crystal && m.Euler_Known && m.Connectivity_Complete);
  EXPECT_EQ(m.Angle_Type.view(), "E");
  // The tensor type is compared with its padding: three characters, one place for each of T, L and
  // S, with blanks for tensors that are absent.
  EXPECT_EQ(m.Tensor_Type.view(), "T  ");
  EXPECT_FLOAT_EQ(m.Centre(3), 0.75f);
  EXPECT_FLOAT_EQ(m.Orientation(2), 20.0f);
  EXPECT_FLOAT_EQ(m.Orientation_Codes(3), 61.0f);
  EXPECT_FLOAT_EQ(m.T_Tensor(6), 0.006f);
  EXPECT_FLOAT_EQ(m.T_Codes(3), 91.0f);
  // The type names T alone, so no lines for L were expected and its tensor keeps the cleared
  // value.
  EXPECT_EQ(m.L_Tensor(1), 0.0f);
  vx::rt::M3<float> r{};
  MC::Euler_Rotation_Matrix("E", 10.0f, 20.0f, 30.0f, r);
  // The comparison is exact because the reader has to arrive at the same floats as
  // Euler_Rotation_Matrix does for the angles 10, 20 and 30.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(m.Orientation_Matrix.v[k], r.v[k]);
  EXPECT_EQ(m.Atom_Labels(1).trimmed(), "O1");
  EXPECT_FLOAT_EQ(m.Biso(1), 1.2f);
  EXPECT_FLOAT_EQ(m.Occ(1), 0.9f);
  EXPECT_FLOAT_EQ(m.Coordinate_Codes(3, 1), 121.0f);
  EXPECT_FLOAT_EQ(m.Occ_Codes(1), 141.0f);
  EXPECT_FLOAT_EQ(m.Biso(2), 0.5f);  // not given
  EXPECT_FLOAT_EQ(m.Occ(2), 1.0f);
  EXPECT_EQ(m.Connected_Atoms(1, 2), 1);
  EXPECT_EQ(m.Coordinate_Codes(1, 2), 0.0f);
}

TEST(Molecule_Block, QuotedNameWithBlanksAndTrailingComment) {
  const auto lines = file_lines(data("mole_quoted_name.qvl"));
  MC::Molecule_Record m;
  int first = 1;
  MC::Read_Molecule_Block(lines, first, lines.size(), m);
  ASSERT_FALSE(MC::Molecule_Error) << MC::Molecule_Error_Message.trimmed();
  EXPECT_EQ(m.Name.trimmed(), "water molecule");
  EXPECT_EQ(m.Coordinates_Type.view(), "C");
  EXPECT_FALSE(m.In_Crystal || m.Euler_Known);
  // A MOLE heading is followed by no position line, so there is no angle convention to store and
  // the field stays blank.
  EXPECT_EQ(m.Angle_Type.view(), " ");
  EXPECT_TRUE(m.Connectivity_Complete);
  EXPECT_FLOAT_EQ(m.Coordinates(1, 3), -0.24f);
}

TEST(Molecule_Block, ReadsMoleculesOneAfterTheOther) {
  // The second heading uses the longer keyword and a small type letter, and a comment stands
  // before it; all three have to be accepted.
  const auto lines = lines_of({"MOLE 1 a C", "C1 C 1 2 3", "! between", "MOLECULE 1 b c", "N1 N 4 5 6", "tail"});
  MC::Molecule_Record m;
  int first = 1;
  MC::Read_Molecule_Block(lines, first, lines.size(), m);
  EXPECT_EQ(first, 2);
  first += 1;
  MC::Read_Molecule_Block(lines, first, lines.size(), m);
  ASSERT_FALSE(MC::Molecule_Error);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(m.Name.trimmed(), "b");
  EXPECT_FLOAT_EQ(m.Coordinates(3, 1), 6.0f);
  first += 1;
  MC::Read_Molecule_Block(lines, first, lines.size(), m);
  EXPECT_TRUE(MC::Molecule_Error);
  EXPECT_EQ(MC::Molecule_Error_Message.trimmed(), "Not found Molecule");
  // A search that finds nothing runs one past the last line: it starts at 6, the tail line, and
  // ends at 7.
  EXPECT_EQ(first, lines.size() + 1);
}

// Every message of the readers, from a broken file each: the block reader's texts, the unit reader's where they
// differ, what the molecule keeps, and where the block reader stopped.
struct Broken_Case {
  const char* file;
  const char* message;
  const char* unit_message;  // nullptr: the same
  int stop_line;             // line number in the file, 0: one past the last
};

// The rows follow the order in which a block is read: heading, position, tensors, atoms, codes.
// Trailing blanks in the texts do not matter, since both sides are trimmed before they are
// compared. A new row needs a file of that name in the broken directory.
const Broken_Case Broken_Cases[] = {
    {"no_molecule.txt", "Not found Molecule", "Molecule not found in file! ", 0},
    {"instruction_words.txt", "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ",
     "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ", 2},
    {"count_not_whole.txt", "Error reading the number of atoms in a molecule: MOLE 2.7 W C", nullptr, 2},
    {"unknown_type.txt", "Coordinates Type for Molecule Unknown! ", nullptr, 2},
    {"ends_inside_block.txt", "Error reading Molecule information! ", nullptr, 0},
    {"position_words.txt", "Error reading the position and angles of the molecule: w", nullptr, 3},
    {"tensor_t.txt", "Error reading the tensor T of the molecule: w", nullptr, 5},
    {"tensor_t_codes.txt", "Error reading the codes of tensor T of the molecule: w", nullptr, 6},
    {"tensor_l.txt", "Error reading the tensor L of the molecule: w", nullptr, 5},
    {"tensor_l_codes.txt", "Error reading the codes of the tensor L of the molecule: w", nullptr, 6},
    {"tensor_s.txt", "Error reading the tensor S of the molecule: w", nullptr, 5},
    {"tensor_s_codes.txt", "Error reading the code of tensor S of the molecule: w", nullptr, 6},
    {"marker_only.txt", "Error reading Molecule information (II)! ", nullptr, 3},
    {"nine_numbers.txt", "Error reading the atoms in the molecule: w", nullptr, 3},
    {"zmatrix_connectivity.txt", "The Z-matrix connectivity is wrong: 1.54 109.5 0 2 0 0", nullptr, 5},
    {"atom_codes.txt", "Error reading the refinement codes of atoms in the molecule: w", nullptr, 4},
};

TEST(Molecule_Block, EachBrokenFileGivesItsMessage) {
  for (const Broken_Case& c : Broken_Cases) {
    const auto lines = file_lines(data(std::string("broken/") + c.file));
    MC::Molecule_Record m;
    int first = 1;
    MC::Read_Molecule_Block(lines, first, lines.size(), m);
    EXPECT_TRUE(MC::Molecule_Error) << c.file;
    EXPECT_EQ(MC::Molecule_Error_Message.trimmed(), vx::rt::trim(c.message)) << c.file;
    // A stop line of 0 stands for text that ran out, where the index ends at size + 1, so the
    // table need not know how long the file is.
    EXPECT_EQ(first, c.stop_line == 0 ? lines.size() + 1 : c.stop_line) << c.file;
  }
}

TEST_F(Unit_Reading, EachBrokenFileGivesItsMessage) {
  for (const Broken_Case& c : Broken_Cases) {
    open_file(data(std::string("broken/") + c.file));
    MC::Molecule_Record m;
    MC::Read_Molecule_From_Unit(unit_, m);
    EXPECT_TRUE(MC::Molecule_Error) << c.file;
    // The unit reader has wording of its own only where the table gives it; a null pointer falls
    // back to the block reader's text.
    EXPECT_EQ(MC::Molecule_Error_Message.trimmed(), vx::rt::trim(c.unit_message ? c.unit_message : c.message))
        << c.file;
  }
}

// The same record goes through three failures, each further into the block than the one before, so
// that leftovers of an earlier read would show up.
TEST_F(Unit_Reading, WhatTheMoleculeKeepsAfterAFailure) {
  MC::Molecule_Record m;
  MC::Init_Molecule(m, 4);
  open_file(data("broken/no_molecule.txt"));
  MC::Read_Molecule_From_Unit(unit_, m);
  // The record came in with room for four atoms. When no heading is found it is left empty, with
  // its arrays released.
  EXPECT_EQ(m.N_Atoms, 0);
  EXPECT_FALSE(m.Atom_Labels.allocated());

  open_file(data("broken/unknown_type.txt"));
  MC::Read_Molecule_From_Unit(unit_, m);
  // The heading was understood up to the type, so count and name are stored while the type stays
  // blank.
  EXPECT_EQ(m.N_Atoms, 3);
  EXPECT_EQ(m.Name.trimmed(), "water");
  EXPECT_EQ(m.Coordinates_Type.view(), " ");

  open_file(data("broken/ends_inside_block.txt"));
  MC::Read_Molecule_From_Unit(unit_, m);
  EXPECT_EQ(m.N_Atoms, 3);  // the count stays
  EXPECT_EQ(m.Atom_Labels(2).trimmed(), "H1");
  EXPECT_TRUE(m.Atom_Labels(3).blank());

  // The unit stands after the line that failed.
  open_file(data("broken/count_not_whole.txt"));
  MC::Read_Molecule_From_Unit(unit_, m);
  // The bad heading itself has been consumed. A caller that goes on reading meets the atom line
  // after it and not the heading again.
  EXPECT_EQ(next_line(), "C1 C 0 0 0");
  open_file(data("broken/position_words.txt"));
  MC::Read_Molecule_From_Unit(unit_, m);
  EXPECT_EQ(next_line(), "1 2 3 4 5 6");
}

// The line ends carry a carriage return. The checks on type and name would fail if it stuck to the
// last word of a line.
TEST_F(Unit_Reading, CrlfFileReadsAndTheUnitStandsAfterTheBlock) {
  open_file(data("crlf_molecule.txt"));
  MC::Molecule_Record m;
  MC::Read_Molecule_From_Unit(unit_, m);
  ASSERT_FALSE(MC::Molecule_Error) << MC::Molecule_Error_Message.trimmed();
  EXPECT_EQ(m.Coordinates_Type.view(), "Z");
  EXPECT_EQ(m.Name.trimmed(), "pair");
  EXPECT_EQ(m.Connected_Atoms(1, 2), 1);  // the second atom refers to the first
  EXPECT_FLOAT_EQ(m.Coordinates(1, 2), 1.54f);
  EXPECT_EQ(next_line(), "next line");
}

TEST_F(Unit_Reading, OnlyTheUnitReaderBringsTorsionsIntoRange) {
  const std::vector<std::string> text = {
      "MOLE 6 chain Z", "C1 C", "C2 C 1.5", "C3 C 1.5 110 0 2 1 0", "C4 C 1.5 110 270 3 2 1",
      "C5 C 1.5 110 -200 4 3 2", "C6 C 1.5 110 540 5 4 3"};
  open_text(text);
  MC::Molecule_Record m;
  MC::Read_Molecule_From_Unit(unit_, m);
  ASSERT_FALSE(MC::Molecule_Error) << MC::Molecule_Error_Message.trimmed();
  // Whole turns are taken off or added until the angle lies within a half turn: 270 - 360 = -90,
  // -200 + 360 = 160 and 540 - 360 = 180.
  EXPECT_FLOAT_EQ(m.Coordinates(3, 4), -90.0f);
  EXPECT_FLOAT_EQ(m.Coordinates(3, 5), 160.0f);
  EXPECT_FLOAT_EQ(m.Coordinates(3, 6), 180.0f);
  EXPECT_TRUE(m.Connectivity_Complete);
  EXPECT_EQ(next_line(), "<end>");

  const auto lines = lines_of(text);
  int first = 1;
  MC::Read_Molecule_Block(lines, first, lines.size(), m);
  ASSERT_FALSE(MC::Molecule_Error);
  // From the same text the block reader keeps 270 as written, so code that compares the two
  // readers must allow for a full turn.
  EXPECT_FLOAT_EQ(m.Coordinates(3, 4), 270.0f);
}

TEST(Molecule_Block, AtomLinesByCountAndMarker) {
  // What the numbers mean depends on how many there are. Three are coordinates, the next three
  // connectivity, then Biso and occupancy: atom 2 has seven, so its Biso is 2.5 and its occupancy
  // the default 1. The marker works in either case and takes the codes from the next line that is
  // not a comment, so atom 3 gets 1 2 3.
  const auto lines = lines_of({"MOLE 5 m cartesian", "C1 C 1.0 2.0 3.0", "C2 C 1 2 3 1 0 0 2.5", "H1 H 0.1 0.2 0.3 vary",
                               "  ! codes follow", "1 2 3", "", "X9 Xx 0.1 0.2 0.3 1 2 3 0.7 0.6 Vary", "1 2 3 4 5"});
  MC::Molecule_Record m;
  int first = 1;
  MC::Read_Molecule_Block(lines, first, lines.size(), m);
  ASSERT_FALSE(MC::Molecule_Error) << MC::Molecule_Error_Message.trimmed();
  EXPECT_FLOAT_EQ(m.Biso(1), 0.5f);
  EXPECT_EQ(m.Connected_Atoms(1, 1), 0);
  EXPECT_FLOAT_EQ(m.Biso(2), 2.5f);
  EXPECT_FLOAT_EQ(m.Occ(2), 1.0f);
  EXPECT_FLOAT_EQ(m.Coordinate_Codes(2, 3), 2.0f);
  // Only three codes were given for atom 3; those for Biso and occupancy stay zero.
  EXPECT_EQ(m.Biso_Codes(3), 0.0f);
  EXPECT_TRUE(m.Atom_Labels(4).blank());  // a blank line is an atom line
  EXPECT_EQ(m.Coordinates(1, 4), 0.0f);
  EXPECT_EQ(m.Atom_Types(5).trimmed(), "Xx");
  EXPECT_FLOAT_EQ(m.Occ_Codes(5), 5.0f);
  // Connectivity that names later or missing atoms clears the flag of a Cartesian molecule only.
  EXPECT_FALSE(m.Connectivity_Complete);
}

TEST(Molecule_Block, PositionWordsPickConventionAndTensorsByPosition) {
  struct Case {
    const char* convention;
    const char* tensors;
    const char* angle_type;
    int lines;  // tensor lines that follow the code line
  } cases[] = {{"Euler", "TS", "E", 2}, {"POLAR", "TLS", "P", 6}, {"X", "XLS", "P", 4}, {"P", "ISO", "P", 0}};
  for (const Case& c : cases) {
    std::vector<std::string> v = {"MOLEX 1 m C", std::string("0 0 0 1 2 3 ") + c.convention + " " + c.tensors,
                                  "0 0 0 0 0 0"};
    const std::string tls = c.tensors;
    // These conditions mirror the reader's rule. Each tensor that is present adds a line of values
    // and then a line of codes.
    if (tls[0] == 'T') v.insert(v.end(), {"1 1 1 1 1 1", "2 2 2 2 2 2"});
    if (tls.size() > 1 && tls[1] == 'L') v.insert(v.end(), {"3 3 3 3 3 3", "4 4 4 4 4 4"});
    if (tls.size() > 2 && tls[2] == 'S') v.insert(v.end(), {"1 2 3 4 5 6 7 8 9", "9 8 7 6 5 4 3 2 1"});
    v.emplace_back("C1 C 0 0 0");
    const auto lines = lines_of(v);
    MC::Molecule_Record m;
    int first = 1;
    MC::Read_Molecule_Block(lines, first, lines.size(), m);
    ASSERT_FALSE(MC::Molecule_Error) << c.tensors << ": " << MC::Molecule_Error_Message.trimmed();
    EXPECT_EQ(m.Angle_Type.view(), c.angle_type) << c.convention;
    // Heading, position line, code line and atom make four, and the tensor lines come on top: for
    // "TLS" the last line used is 4 + 6 = 10.
    EXPECT_EQ(first, 4 + c.lines) << c.tensors;
    if (tls.size() > 2 && tls[2] == 'S') {
      // The nine numbers fill S row by row: the second one is S(1,2) and the fourth is S(2,1).
      EXPECT_EQ(m.S_Tensor(1, 2), 2.0f);
      EXPECT_EQ(m.S_Tensor(2, 1), 4.0f);
      EXPECT_EQ(m.S_Codes(3, 3), 1.0f);
    }
  }
}

// ---- Free atoms ----

TEST_F(Unit_Reading, FreeAtomsVaryInACommentIsNoMarker) {
  open_file(data("free_atoms_vary_comment.txt"));
  vx::rt::Vec<ORVL_Atoms::Atom_Record> atoms;
  atoms.allocate(4);
  // The value 7 marks the codes of atom 1, whose line has "vary" only in a comment, so codes that
  // were read by mistake would show.
  atoms(1).Position_Multiplier = {7.0f, 7.0f, 7.0f};
  int n = 0;
  MC::Read_Free_Atoms_From_Unit(unit_, atoms, n);
  ASSERT_FALSE(MC::Molecule_Error) << MC::Molecule_Error_Message.trimmed();
  EXPECT_EQ(n, 3);
  EXPECT_EQ(atoms(1).Label.trimmed(), "C1");
  EXPECT_FLOAT_EQ(atoms(1).Position(3), 0.3f);
  EXPECT_FLOAT_EQ(atoms(1).Position_Multiplier(1), 7.0f);  // codes as the caller gave them
  // A free atom without further numbers gets B_Iso 0 and occupancy 1, whereas an atom in a
  // molecule block starts from Biso 0.5.
  EXPECT_EQ(atoms(1).B_Iso, 0.0f);
  EXPECT_EQ(atoms(1).Occupancy, 1.0f);
  EXPECT_EQ(atoms(2).Label.trimmed(), "O1");
  EXPECT_FLOAT_EQ(atoms(2).Position_Multiplier(3), 31.0f);
  EXPECT_FLOAT_EQ(atoms(2).B_Iso_Multiplier, 41.0f);
  EXPECT_FLOAT_EQ(atoms(2).Occupancy_Multiplier, 51.0f);
  EXPECT_EQ(atoms(3).Label.trimmed(), "Fe1lon");
  EXPECT_EQ(atoms(3).Chemical_Symbol.view(), "Fe");
  EXPECT_FLOAT_EQ(atoms(3).B_Iso, 0.8f);
  EXPECT_FLOAT_EQ(atoms(3).Occupancy, 0.5f);
  EXPECT_EQ(next_line(), "after the list");
}

TEST_F(Unit_Reading, FreeAtomLinesAndFailures) {
  struct Case {
    std::vector<std::string> text;
    const char* message;  // "" for success
    int count;
    float x1;  // x of atom 1 when read
  } cases[] = {
      {{"ATOMS 1", "C1 C 0.5"}, "", 1, 0.0f},  // a lone number is dropped
      {{"ATOM 2.7", "C1 C 0.1 0.2 0.3 1.2", "C2 C"}, "", 2, 0.1f},
      {{"ATOM 0", "C1 C 0.1 0.2 0.3"}, "", 0, 0.0f},
      {{"ATOM"}, "Number of Free atoms not found in file! ", 0, 0.0f},
      {{"ATOM3"}, "Number of Free atoms not found in file! ", 0, 0.0f},
      {{"ATOM 3 4"}, "Number of Free atoms not found in file! ", 0, 0.0f},
      {{"no list here"}, "Atoms Information not found in file! ", 0, 0.0f},
      {{"ATOM 2", "C1 C 0.1 0.2 0.3"}, "Free atoms Information was incomplete ", 2, 0.1f},
      {{"ATOM 1", "C1 C 0.1 0.2 0.3 VARY", "11 21"}, "Error reading the refinement codes of free atoms ", 1, 0.1f},
      {{"ATOM 1", "C1 C 0.1 0.2 0.3 VARY", "! only a comment"}, "Error reading the refinement codes of free atoms ",
       1, 0.1f},
      {{"ATOM 5", "C1 C 0.1 0.2 0.3"}, "Number of Free atoms larger than the atom array: 5", 0, 9.0f},
  };
  // A count of 2.7 is cut to 2 here, while the molecule heading refuses such a number. A list that
  // ends too early still reports the announced count, so after an error n is not the number of
  // atoms read.
  for (const Case& c : cases) {
    open_text(c.text);
    vx::rt::Vec<ORVL_Atoms::Atom_Record> atoms;
    // Room for three atoms makes the announced five too many. That case must fail before anything
    // is stored, hence the 9 that has to survive in atom 1.
    atoms.allocate(3);
    atoms(1).Position = {9.0f, 9.0f, 9.0f};
    // The start value -1 is no valid count, so a reader that returned without setting n would be
    // caught.
    int n = -1;
    MC::Read_Free_Atoms_From_Unit(unit_, atoms, n);
    const std::string what = c.text[0];
    EXPECT_EQ(MC::Molecule_Error, std::string(c.message) != "") << what;
    EXPECT_EQ(MC::Molecule_Error_Message.trimmed(), vx::rt::trim(c.message)) << what;
    EXPECT_EQ(n, c.count) << what;
    // With a count of 0 the x1 in the table means nothing, except for the 9 that proves the array
    // untouched.
    if (c.count > 0 || c.x1 == 9.0f) {
      EXPECT_FLOAT_EQ(atoms(1).Position(1), c.x1) << what;
    }
  }
}

}  // namespace
