/*
 * Runs whole CIF files and texts through Read_Structure_File, and space group items through
 * Read_CIF_Space_Group, and compares cell, group, atoms and error messages with gemmi's readings,
 * values worked out by hand or operators given as text. Input comes from fixture files, from lines
 * in memory or from a fixture with one text replaced and written to a temporary file. The outcome
 * of a read lies in the module-wide Format_Error and its message, which the next read overwrites,
 * so it is copied or checked straight after each call.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "rt/intrinsics.hpp"
#include "structfiles/ORVL_Structure_Files.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace SF = ORVL_Structure_Files;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;

const std::string Real_Dir = std::string(VX_TEST_DATA_DIR) + "/structfiles/real/";
const std::string Cif_Dir = std::string(VX_TEST_DATA_DIR) + "/structfiles/cif/";
const std::string Data_Dir = std::string(VX_TEST_DATA_DIR) + "/structfiles/";
// 8 pi^2, the factor from U to B: U = 0.015 gives B = 1.18435.
constexpr float Eight_Pi2 = 78.95683f;

// One reading with its outcome. error and message are copies of the module's state, so several
// readings can be held side by side; the tests that call the entry themselves leave both unset and
// look at the module's flag instead.
struct Structure {
  CM::Cell_Type cell;
  CS::Space_Group group;
  ORVL_Atoms::Atom_List atoms;
  bool error = false;
  std::string message;
};

// Without a phase the reader chooses the block itself; a number counts data blocks from 1, global
// ones left out.
Structure read_cif(const std::string& path, std::optional<int> phase = std::nullopt) {
  Structure s;
  SF::Read_Structure_File(path, s.cell, s.group, s.atoms, "cif", phase);
  s.error = SF::Format_Error;
  s.message = SF::Format_Error_Message.trimmed();
  return s;
}

// Compares the whole label with its case and returns the first match, or nullptr. The pointer
// leads into s.atoms, so the Structure must outlive it.
const ORVL_Atoms::Atom_Record* atom(const Structure& s, const std::string& label) {
  for (int i = 1; i <= s.atoms.Atom_Count; ++i)
    if (s.atoms.Atoms(i).Label.trimmed() == label) return &s.atoms.Atoms(i);
  return nullptr;
}

// gemmi's reading of a fixture, as tools/structfiles/gen_cif_reference.py wrote it (first block only).
struct Reference {
  std::vector<float> cell;  // a, sa, b, sb, ... gamma, sgamma
  int number = 0;
  std::string hall;
  // type is "." where the file names none; occ is the occupancy as written in the file, before the
  // reader scales it by the site's multiplicity.
  struct Row {
    std::string label, type;
    float x[3], sx[3], occ, uiso;
  };
  std::vector<Row> rows;
  struct Aniso {
    std::string label;
    float u[6], su[6];
  };
  std::vector<Aniso> aniso;
};

// Each line begins with a key that tells how to read the rest; lines with other keys are skipped.
// A missing file is reported here but still returns an empty Reference, and the caller's check for
// 12 cell values then ends the test.
Reference load_reference(const std::string& path) {
  Reference r;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::string line;
  int blocks = 0;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string key;
    w >> key;
    // Stops at the second block line, as the reader under test also returns a single block.
    if (key == "block" && ++blocks > 1) break;
    if (key == "cell") {
      float v;
      while (w >> v) r.cell.push_back(v);
    } else if (key == "group") {
      w >> r.number;
      // A Hall symbol holds blanks, so the rest of the line is taken whole; std::ws first skips
      // the blank after the number, which would otherwise become part of the symbol.
      std::getline(w >> std::ws, r.hall);
    } else if (key == "atom") {
      Reference::Row row{};
      w >> row.label >> row.type;
      for (int i = 0; i < 3; ++i) w >> row.x[i] >> row.sx[i];
      w >> row.occ >> row.uiso;
      r.rows.push_back(row);
    } else if (key == "aniso") {
      Reference::Aniso a{};
      w >> a.label;
      for (int i = 0; i < 6; ++i) w >> a.u[i] >> a.su[i];
      r.aniso.push_back(a);
    }
  }
  return r;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be,
  // hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Each real file, paracetamol as other programs write it, and the readable hand-written fixtures read through
// the entry to gemmi's reading.
class AgainstGemmi : public ::testing::TestWithParam<const char*> {};

// The parameter is a path below Data_Dir without its ending; it names both the .cif file and the
// .gemmi.txt file beside it.
TEST_P(AgainstGemmi, ReadsAsGemmiReadsIt) {
  const std::string name = GetParam();
  const Structure s = read_cif(Data_Dir + name + ".cif");
  ASSERT_FALSE(s.error) << name << ": " << s.message;
  const Reference r = load_reference(Data_Dir + name + ".gemmi.txt");
  // Six cell parameters, each followed by its deviation: for i = 1 the length b is at 2 with its
  // deviation at 3, and the angle beta at 8 with its deviation at 9. A shorter list would be read
  // past its end below.
  ASSERT_EQ(r.cell.size(), 12u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(s.cell.Lengths(i + 1), r.cell[2 * i]) << name << " length " << i + 1;
    EXPECT_NEAR(s.cell.Length_Sigmas(i + 1), r.cell[2 * i + 1], 1e-7f) << name;
    EXPECT_FLOAT_EQ(s.cell.Angles(i + 1), r.cell[6 + 2 * i]) << name << " angle " << i + 1;
    EXPECT_NEAR(s.cell.Angle_Sigmas(i + 1), r.cell[7 + 2 * i], 1e-6f) << name;
  }
  EXPECT_EQ(s.group.Number, r.number) << name;
  EXPECT_EQ(s.group.Hall_Symbol.trimmed(), r.hall) << name;
  ASSERT_EQ(s.atoms.Atom_Count, static_cast<int>(r.rows.size())) << name;
  // The multiplicity of the general position, by which site occupancies are divided.
  const float general = static_cast<float>(s.group.Multiplicity);
  for (int i = 1; i <= s.atoms.Atom_Count; ++i) {
    const ORVL_Atoms::Atom_Record& a = s.atoms.Atoms(i);
    const Reference::Row& row = r.rows[static_cast<std::size_t>(i - 1)];
    SCOPED_TRACE(name + " " + row.label);
    EXPECT_EQ(a.Label.trimmed(), row.label);
    if (row.type != ".") {
      // Only the first four characters are compared, and a row whose type is "." is not compared
      // at all.
      EXPECT_EQ(a.Scattering_Symbol.trimmed(), row.type.substr(0, 4));
    }
    for (int k = 1; k <= 3; ++k) {
      EXPECT_FLOAT_EQ(a.Position(k), row.x[k - 1]);
      EXPECT_NEAR(a.Position_Sigma(k), row.sx[k - 1], 1e-7f);
    }
    // The reader stores occupancy as site multiplicity times the file's value over the general
    // multiplicity: a half-filled site of multiplicity 2 in a group of 4 gives 2 x 0.5 / 4 = 0.25.
    EXPECT_NEAR(a.Occupancy, static_cast<float>(a.Multiplicity) * row.occ / general, 1e-6f);
    bool aniso = false;
    for (const Reference::Aniso& u : r.aniso) {
      // Anisotropic rows belong to their atom by label without regard to case: one fixture lists
      // the atom Fe1 as fe1 in its anisotropic loop.
      if (lower(u.label) != lower(row.label)) continue;
      aniso = true;
      // The file's order is 11 22 33 12 13 23 in the reference, whatever the loop's.
      CM::Tensor6 uu{u.u[0], u.u[1], u.u[2], u.u[3], u.u[4], u.u[5]};
      CM::Tensor6 su{u.su[0], u.su[1], u.su[2], u.su[3], u.su[4], u.su[5]};
      const CM::Tensor6 beta = CM::Convert_U_To_Beta(uu, s.cell);
      // Each beta is its U times a factor that depends on the cell alone, so the deviations can go
      // through the same conversion as the values.
      const CM::Tensor6 sbeta = CM::Convert_U_To_Beta(su, s.cell);
      EXPECT_EQ(a.Thermal_Kind.trimmed(), "aniso");
      EXPECT_EQ(a.Displacement_Kind.trimmed(), "beta");
      for (int k = 1; k <= 6; ++k) {
        EXPECT_FLOAT_EQ(a.Displacement_Tensor(k), beta(k)) << k;
        EXPECT_FLOAT_EQ(a.Displacement_Tensor_Sigma(k), sbeta(k)) << k;
      }
    }
    // An atom without an anisotropic row must be marked isotropic, with its B taken from U by the
    // factor 8 pi^2.
    if (!aniso) {
      EXPECT_EQ(a.Thermal_Kind.trimmed(), "isotr");
      EXPECT_NEAR(a.B_Iso, Eight_Pi2 * row.uiso, 1e-5f);
    }
  }
}

// A new fixture needs its .gemmi.txt beside the .cif under the same name; the test is then run
// once for each name listed.
INSTANTIATE_TEST_SUITE_P(Cif, AgainstGemmi,
                         ::testing::Values("real/paracetamol", "real/ZnS_wurtzite", "real/caffeine",
                                           "real/lidocainementhol", "real/BaTiO3", "real/cu3182sup1",
                                           "real/paracetamol_noblanklines", "real/paracetamol_aligned",
                                           "real/paracetamol_cif_filter", "cif/fe1_p21c_aniso",
                                           "cif/labels_fe1_1_fe1_2", "cif/loop_runs_into_items", "cif/operators_only",
                                           "cif/split_rows_untracked_columns", "cif/symbol_rejected_ops_used", "cif/rhombohedral_r_suffix",
                                           "cif/unquoted_values"));

// Multiplicities and Biso of a few sites, worked out by hand from the files.
TEST(AgainstGemmi, MultiplicitiesAndBisoByHand) {
  struct Case {
    const char* file;
    const char* label;
    int multiplicity;
    float b_iso;  // 0 for an anisotropic atom
  };
  // The multiplicities follow from the site: a general position of P 21/c has 4, while a site on a
  // symmetry element has fewer than the general position. For U = 0.049 the expected B is 3.8689.
  const Case cases[] = {
      {"ZnS_wurtzite", "Zn", 2, 0.0f},          // 2b of P 63 m c, no U given
      {"BaTiO3", "Ba1", 1, 0.0f},               // 1a of P 4 m m, anisotropic
      {"BaTiO3", "O2", 2, Eight_Pi2 * 0.007f},   // 2c of P 4 m m
      {"paracetamol", "H11", 4, Eight_Pi2 * 0.049f},  // general position of P 21/c
      {"cu3182sup1", "H12C", 4, Eight_Pi2 * 0.020f},  // general position of P 21 21 21, riding U
  };
  for (const Case& c : cases) {
    const Structure s = read_cif(Real_Dir + c.file + ".cif");
    ASSERT_FALSE(s.error) << s.message;
    const ORVL_Atoms::Atom_Record* a = atom(s, c.label);
    // Ends the test when the label is not found, since the lines below go through the pointer.
    ASSERT_NE(a, nullptr) << c.file << " " << c.label;
    EXPECT_EQ(a->Multiplicity, c.multiplicity) << c.file << " " << c.label;
    EXPECT_NEAR(a->B_Iso, c.b_iso, 1e-5f) << c.file << " " << c.label;
  }
}

TEST(HandWritten, FeAnisoAfterGlobalBlock) {
  const Structure s = read_cif(Cif_Dir + "fe1_p21c_aniso.cif");
  ASSERT_FALSE(s.error) << s.message;
  EXPECT_FLOAT_EQ(s.cell.Lengths(1), 5.4321f);
  EXPECT_FLOAT_EQ(s.cell.Lengths(2), 6.1230f);
  EXPECT_FLOAT_EQ(s.cell.Lengths(3), 7.0000f);
  EXPECT_FLOAT_EQ(s.cell.Angles(2), 100.25f);
  EXPECT_NEAR(s.cell.Length_Sigmas(1), 0.0003f, 1e-9f);
  EXPECT_NEAR(s.cell.Length_Sigmas(3), 0.0005f, 1e-9f);
  EXPECT_NEAR(s.cell.Angle_Sigmas(2), 0.02f, 1e-8f);
  EXPECT_EQ(s.group.Number, 14);
  ASSERT_EQ(s.atoms.Atom_Count, 2);

  const ORVL_Atoms::Atom_Record& fe = s.atoms.Atoms(1);
  EXPECT_EQ(fe.Chemical_Symbol.trimmed(), "Fe");
  EXPECT_EQ(fe.Scattering_Symbol.trimmed(), "Fe3+");
  EXPECT_EQ(fe.Thermal_Kind.trimmed(), "aniso");
  EXPECT_EQ(fe.Displacement_Kind.trimmed(), "beta");
  EXPECT_EQ(fe.B_Iso, 0.0f);
  // beta11 is 2 pi^2 a*^2 U11. With a* = 1 / (a sin beta) = 1 / (5.4321 x 0.98404) and U11 =
  // 0.0100 this is 19.7392 x 0.0100 / 28.573 = 0.006908. The fifth value is beta13, held without a
  // factor 2; the fourth and sixth are zero because U12 and U23 are.
  const float beta[6] = {0.00690825f, 0.00631804f, 0.00624020f, 0.0f, 0.00107218f, 0.0f};
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(fe.Displacement_Tensor(k), beta[k - 1], 2e-8f) << k;
  // The deviations go through the same conversion: U11 0.0002 of 0.0100.
  EXPECT_NEAR(fe.Displacement_Tensor_Sigma(1), beta[0] * 0.02f, 2e-9f);
  EXPECT_NEAR(fe.Position_Sigma(2), 0.0003f, 1e-9f);

  const ORVL_Atoms::Atom_Record& o = s.atoms.Atoms(2);
  EXPECT_EQ(o.Chemical_Symbol.trimmed(), "O");
  EXPECT_EQ(o.Multiplicity, 2);
  EXPECT_FLOAT_EQ(o.Occupancy, 0.25f);  // 2 x 0.5 / 4
  EXPECT_EQ(o.Thermal_Kind.trimmed(), "isotr");
  // U = 0.0150 times 8 pi^2.
  EXPECT_NEAR(o.B_Iso, 1.1843524f, 1e-6f);
}

// Each fixture has its own braces, so its trace text appears only with its own failures. A failed
// ASSERT still leaves the whole test, and the fixtures after it are then not read.
TEST(HandWritten, FixturesEachProvingOneRule) {
  {
    SCOPED_TRACE("unquoted values, a value on the next line, a tag in a comment");
    const Structure s = read_cif(Cif_Dir + "unquoted_values.cif");
    ASSERT_FALSE(s.error) << s.message;
    EXPECT_FLOAT_EQ(s.cell.Lengths(1), 4.05f);
    EXPECT_FLOAT_EQ(s.cell.Lengths(3), 4.05f);
    EXPECT_EQ(s.group.Number, 14);
    ASSERT_EQ(s.atoms.Atom_Count, 1);
    EXPECT_EQ(s.atoms.Atoms(1).Multiplicity, 4);
  }
  {
    SCOPED_TRACE("a loop ends at the next tag");
    const Structure s = read_cif(Cif_Dir + "loop_runs_into_items.cif");
    ASSERT_FALSE(s.error) << s.message;
    EXPECT_FLOAT_EQ(s.cell.Lengths(3), 3.0f);
    EXPECT_EQ(s.group.Number, 221);
    ASSERT_EQ(s.atoms.Atom_Count, 2);
    EXPECT_EQ(s.atoms.Atoms(2).Label.trimmed(), "Cl1");
    EXPECT_EQ(s.atoms.Atoms(2).Chemical_Symbol.trimmed(), "Cl");
  }
  {
    SCOPED_TRACE("anisotropic rows by whole label");
    const Structure s = read_cif(Cif_Dir + "labels_fe1_1_fe1_2.cif");
    ASSERT_FALSE(s.error) << s.message;
    ASSERT_EQ(s.atoms.Atom_Count, 2);
    EXPECT_EQ(s.atoms.Atoms(1).Thermal_Kind.trimmed(), "isotr");
    EXPECT_NEAR(s.atoms.Atoms(1).B_Iso, Eight_Pi2 * 0.010f, 1e-6f);
    EXPECT_EQ(s.atoms.Atoms(2).Thermal_Kind.trimmed(), "aniso");
    // 19.739208 is 2 pi^2, and 1/25 is a*^2 for an edge of 5 at right angles, so U11 = 0.02 gives
    // 0.01579. That this lands on the second atom, and the first stays isotropic, shows that
    // labels alike up to their last character are kept apart.
    EXPECT_NEAR(s.atoms.Atoms(2).Displacement_Tensor(1), 0.02f * 19.739208f / 25.0f, 1e-7f);
  }
  {
    SCOPED_TRACE("split rows, untracked columns, a text field inside the loop");
    const Structure s = read_cif(Cif_Dir + "split_rows_untracked_columns.cif");
    ASSERT_FALSE(s.error) << s.message;
    ASSERT_EQ(s.atoms.Atom_Count, 3);
    // Each row holds x, y, z and U of one atom, every number different, so a value taken from a
    // wrong column or row is noticed.
    const float want[3][4] = {{0.11f, 0.12f, 0.13f, 0.021f}, {0.21f, 0.22f, 0.23f, 0.022f}, {0.31f, 0.32f, 0.33f, 0.023f}};
    for (int i = 1; i <= 3; ++i) {
      for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(s.atoms.Atoms(i).Position(k), want[i - 1][k - 1]) << i;
      EXPECT_FLOAT_EQ(s.atoms.Atoms(i).U_Equiv, want[i - 1][3]) << i;
    }
    EXPECT_EQ(s.atoms.Atoms(3).Chemical_Symbol.trimmed(), "O");
  }
  {
    SCOPED_TRACE("operators only, an id column before them");
    const Structure s = read_cif(Cif_Dir + "operators_only.cif");
    ASSERT_FALSE(s.error) << s.message;
    EXPECT_EQ(s.group.Multiplicity, 4);
    // No symbol is given here, so the number must be found from the four operators.
    EXPECT_EQ(s.group.Number, 14);
  }
  {
    SCOPED_TRACE("a refused symbol falls back to the operators");
    const Structure s = read_cif(Cif_Dir + "symbol_rejected_ops_used.cif");
    ASSERT_FALSE(s.error) << s.message;
    EXPECT_EQ(s.group.Multiplicity, 2);
    EXPECT_EQ(s.group.Number, 2);
    EXPECT_EQ(s.atoms.Atoms(1).Multiplicity, 2);
  }
}

// Every broken file ends with its own message naming the file (and the line where the fault is one line's).
TEST(HandWritten, BrokenFilesOneMessageEach) {
  struct Case {
    const char* file;
    std::string message;  // before " in <file>"
    int atoms_left;       // a file without a usable group keeps its atoms, not completed
  };
  // The library's own refusal text is fetched by provoking the same error, so this test does not
  // fix its wording. The error state is reset first, so that the message can only come from this
  // call.
  const std::string refused_symbol = [] {
    CS::Space_Group g;
    CS::Reset_Symmetry_Error();
    CS::Set_SpaceGroup("Q 9 9 9", g);
    return CS::Symmetry_Error_Message.trimmed();
  }();
  const std::string refused_operator = [] {
    CS::Space_Group g;
    // The second text is the one to refuse: 2x is no part of a symmetry operation that keeps the
    // lattice.
    const std::vector<std::string> ops = {"x,y,z", "2x,y,z"};
    CS::Reset_Symmetry_Error();
    CS::Set_SpaceGroup(" ", g, &ops, 2, std::string_view("GEN"));
    return CS::Symmetry_Error_Message.trimmed();
  }();
  // Faults of the text itself, the cell or the atoms leave no atoms. Where only the group is
  // missing or refused, the atom already read stays, which is why those three rows expect 1.
  const Case cases[] = {
      {"broken_unterminated_quote.cif", " => Unterminated quoted value (line 9)", 0},
      {"broken_unterminated_text_field.cif", " => Unterminated text field (line 11)", 0},
      {"broken_loop_cut_short.cif", " => Loop cut short: its values do not fill its last row (line 10)", 0},
      {"broken_tag_without_value.cif", " => Tag without a value: _cell_length_a (line 3)", 0},
      {"broken_bad_su.cif", " => Bad standard uncertainty in _atom_site_fract_x: 1.2(3 (line 15)", 0},
      {"broken_no_cell.cif", " => No cell parameters in this file", 0},
      {"broken_no_symmetry.cif", " => No Space Group/No Symmetry information in this file", 1},
      {"broken_no_atoms.cif", " => No atom sites in block b", 0},
      {"broken_symbol_rejected.cif", refused_symbol, 1},
      {"broken_operators_rejected.cif", refused_operator, 1},
      {"broken_cell_rejected.cif", " => Bad cell parameters: the angles 120 120 120 close no cell (line 8)", 0},
  };
  for (const Case& c : cases) {
    const std::string path = Cif_Dir + c.file;
    const Structure s = read_cif(path);
    EXPECT_TRUE(s.error) << c.file;
    // The module's message holds 150 characters.
    EXPECT_EQ(s.message, vx::rt::trim((c.message + " in " + path).substr(0, 150))) << c.file;
    EXPECT_EQ(s.atoms.Atom_Count, c.atoms_left) << c.file;
    // A failed read must not leave a group behind, not even where the atoms stay.
    EXPECT_EQ(s.group.Number, 0) << c.file;
  }
  // Had the library refused without a text, the comparisons above would only have looked at the
  // file name.
  EXPECT_FALSE(refused_symbol.empty());
  EXPECT_FALSE(refused_operator.empty());
}

// Broken structures of a text given in memory, each with its line.
TEST(HandWritten, BrokenStructuresNameTheirLine) {
  struct Case {
    std::vector<std::string> text;
    const char* message;
  };
  const Case cases[] = {
      {{"data_x", "_cell_length_a 4.0 5.0"}, " => Value without a tag: 5.0 (line 2) in text.cif"},
      {{"data_x", "loop_", "_atom_site_label", "loop_ _b 1"}, " => Loop without values (line 2) in text.cif"},
      {{"data_x", "loop_ 1 2"}, " => Loop without tags (line 2) in text.cif"},
      {{"data_x", "_cell_length_a 4.0", "_cell_length_b"}, " => Tag without a value: _cell_length_b (line 3) in text.cif"},
  };
  for (const Case& c : cases) {
    SF::File_Lines lines;
    lines.Count = static_cast<int>(c.text.size());
    lines.Lines.allocate(lines.Count);
    for (int i = 1; i <= lines.Count; ++i) lines.Lines(i) = c.text[static_cast<std::size_t>(i - 1)];
    Structure s;
    // With lines handed over, the text comes from memory and the name serves for the messages.
    SF::Read_Structure_File("text.cif", s.cell, s.group, s.atoms, "cif", std::nullopt, nullptr, &lines);
    EXPECT_TRUE(SF::Format_Error) << c.message;
    EXPECT_EQ(SF::Format_Error_Message.trimmed(), c.message);
  }
}

TEST(HandWritten, RhombohedralSuffixGivesRhombohedralAxes) {
  const Structure s = read_cif(Cif_Dir + "rhombohedral_r_suffix.cif");
  ASSERT_FALSE(s.error) << s.message;
  EXPECT_EQ(s.group.Number, 148);
  // On rhombohedral axes the cell holds 6 general positions; the hexagonal cell of the same group
  // would hold 18. The site of multiplicity 1 therefore has the occupancy 1/6, which a dropped
  // suffix would change.
  EXPECT_EQ(s.group.Multiplicity, 6);
  EXPECT_EQ(s.atoms.Atoms(1).Multiplicity, 1);
  EXPECT_FLOAT_EQ(s.atoms.Atoms(1).Occupancy, 1.0f / 6.0f);
}

// A file read from lines given in memory: two phases after a global block, lines longer than 132 characters.
TEST(Blocks, PhasesSkipGlobalAndLinesAreReadWhole) {
  // Pads the row of A1 to 213 characters, so its coordinates lie beyond column 132 and would be
  // lost if lines were cut there.
  const std::string pad(200, ' ');
  const std::vector<std::string> text = {
      "data_I",
      "_cell_length_a 4.0 _cell_length_b 4.0 _cell_length_c 4.0",
      "_cell_angle_alpha 90 _cell_angle_beta 90 _cell_angle_gamma 90",
      "_symmetry_space_group_name_H-M 'P 1'",
      "loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z",
      "A1" + pad + "0.1 0.2 0.3",
      "data_global",
      "_journal_year 2001",
      "data_II",
      "_cell_length_a 5.0 _cell_length_b 6.0 _cell_length_c 7.0",
      "_cell_angle_alpha 90 _cell_angle_beta 90 _cell_angle_gamma 90",
      "_symmetry_space_group_name_H-M 'P -1'",
      "loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z",
      "B1 0.1 0.2 0.3 B2 0.5 0.5 0.5",
  };
  SF::File_Lines lines;
  lines.Count = static_cast<int>(text.size());
  lines.Lines.allocate(lines.Count);
  for (int i = 1; i <= lines.Count; ++i) lines.Lines(i) = text[static_cast<std::size_t>(i - 1)];

  Structure s;
  // Without a phase number the first block is read, which holds the single atom A1.
  SF::Read_Structure_File("in_memory.cif", s.cell, s.group, s.atoms, "cif", std::nullopt, nullptr, &lines);
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  ASSERT_EQ(s.atoms.Atom_Count, 1);
  EXPECT_FLOAT_EQ(s.atoms.Atoms(1).Position(3), 0.3f);

  // Phase 2 is data_II although it is the third block of the text, because data_global is not
  // counted.
  SF::Read_Structure_File("in_memory.cif", s.cell, s.group, s.atoms, "cif", 2, nullptr, &lines);
  ASSERT_FALSE(SF::Format_Error) << SF::Format_Error_Message.trimmed();
  EXPECT_FLOAT_EQ(s.cell.Lengths(3), 7.0f);
  EXPECT_EQ(s.group.Number, 2);
  ASSERT_EQ(s.atoms.Atom_Count, 2);
  EXPECT_EQ(s.atoms.Atoms(2).Label.trimmed(), "B2");
  // The site at 1/2 1/2 1/2 has multiplicity 1 in a group of 2, hence 1 x 1 / 2.
  EXPECT_FLOAT_EQ(s.atoms.Atoms(2).Occupancy, 0.5f);  // 1b of P -1

  // There are only two countable blocks. s still holds the two atoms of the call before, so the
  // count of 0 shows that a refused phase clears the old result.
  SF::Read_Structure_File("in_memory.cif", s.cell, s.group, s.atoms, "cif", 3, nullptr, &lines);
  EXPECT_TRUE(SF::Format_Error);
  EXPECT_EQ(SF::Format_Error_Message.trimmed(), " => No data block 3 in this file in in_memory.cif");
  EXPECT_EQ(s.atoms.Atom_Count, 0);
}

// Builds the input that stands in for a loaded file. Count must agree with the lines allocated,
// and the lines are numbered from 1, as in the messages.
SF::File_Lines file_lines(const std::vector<std::string>& text) {
  SF::File_Lines lines;
  lines.Count = static_cast<int>(text.size());
  lines.Lines.allocate(lines.Count);
  for (int i = 1; i <= lines.Count; ++i) lines.Lines(i) = text[static_cast<std::size_t>(i - 1)];
  return lines;
}

const std::vector<std::string> Cell_Lines = {
    "_cell_length_a 4.0 _cell_length_b 4.0 _cell_length_c 4.0",
    "_cell_angle_alpha 90 _cell_angle_beta 90 _cell_angle_gamma 90",
};
const std::vector<std::string> Atom_Lines = {
    "loop_ _atom_site_label _atom_site_fract_x _atom_site_fract_y _atom_site_fract_z",
    "A1 0.1 0.2 0.3",
};

// The fixed tables are caps: 249 data blocks besides global ones, 192 operators of a loop.
TEST(Blocks, TooManyBlocksOrOperators) {
  struct Case {
    const char* what;
    std::vector<std::string> text;
    std::string message;
  };
  // data_global does not count towards the cap, so 250 numbered blocks are needed to go one over
  // it.
  std::vector<std::string> blocks{"data_global"};
  for (int b = 1; b <= 250; ++b) blocks.push_back("data_b" + std::to_string(b));
  std::vector<std::string> ops{"data_ops"};
  ops.insert(ops.end(), Cell_Lines.begin(), Cell_Lines.end());
  ops.insert(ops.end(), Atom_Lines.begin(), Atom_Lines.end());
  ops.push_back("loop_ _symmetry_equiv_pos_as_xyz");
  for (int k = 1; k <= 193; ++k) ops.push_back("'x,y,z'");
  std::vector<std::string> enough = blocks;
  // Back to 249 numbered blocks, just within the cap, so reading gets past the count and goes on
  // to choose a block.
  enough.pop_back();
  // Into data_global: a block of that name with a cell is the block to read when no other holds a structure.
  enough.insert(enough.begin() + 1, Cell_Lines.begin(), Cell_Lines.end());
  const Case cases[] = {
      {"250 blocks", blocks, " => Too many phases in this file in many.cif"},
      {"193 operators", ops, " => More than 192 symmetry operators (line 199) in many.cif"},
      {"249 blocks, only the global one with a cell", enough, " => No atom sites in block global in many.cif"},
  };
  for (const Case& c : cases) {
    SF::File_Lines lines = file_lines(c.text);
    Structure s;
    SF::Read_Structure_File("many.cif", s.cell, s.group, s.atoms, "cif", std::nullopt, nullptr, &lines);
    EXPECT_TRUE(SF::Format_Error) << c.what;
    EXPECT_EQ(SF::Format_Error_Message.trimmed(), c.message) << c.what;
  }
}

// Lines are read whole up to 2048 characters; a longer one is refused naming its line.
TEST(Blocks, LinesUpTo2048Characters) {
  // The process number in the folder's name keeps test runs at the same time apart.
  const std::string folder = ::testing::TempDir() + "vx_cif_lines_" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  for (const int width : {2048, 2049}) {
    const std::string path = folder + "/wide" + std::to_string(width) + ".cif";
    {
      // The inner braces close the stream, so the file is written out before it is read.
      std::ofstream out(path);
      out << "data_wide\n" << Cell_Lines[0] << "\n" << Cell_Lines[1] << "\n_symmetry_space_group_name_H-M 'P 1'\n"
          << Atom_Lines[0] << "\n";
      const std::string row = "A1 0.1 0.2 0.3";
      // The row of 14 characters is pushed to the far end by blanks, 2034 of them for a width of
      // 2048, so a line cut any earlier would lose the last coordinate.
      out << std::string(static_cast<std::size_t>(width) - row.size(), ' ') << row << "\n";
    }
    const Structure s = read_cif(path);
    if (width == 2048) {
      EXPECT_FALSE(s.error) << s.message;
      ASSERT_EQ(s.atoms.Atom_Count, 1);
      EXPECT_FLOAT_EQ(s.atoms.Atoms(1).Position(3), 0.3f);
    } else {
      EXPECT_TRUE(s.error);
      EXPECT_EQ(s.message, "The line 6 of the file " + path + " is longer than 2048 characters");
    }
  }
  std::filesystem::remove_all(folder);
}

// The file kind is compared without case; a missing file gives the entry's own message.
TEST(Blocks, FileKindAnyCaseAndMissingFile) {
  for (const char* kind : {"CIF", "Cif", "cif"}) {
    Structure s;
    SF::Read_Structure_File(Cif_Dir + "fe1_p21c_aniso.cif", s.cell, s.group, s.atoms, kind);
    EXPECT_FALSE(SF::Format_Error) << kind;
    EXPECT_EQ(s.atoms.Atom_Count, 2) << kind;
  }
  const Structure s = read_cif(Cif_Dir + "no_such_file.cif");
  EXPECT_TRUE(s.error);
  EXPECT_EQ(s.message, "The file " + Cif_Dir + "no_such_file.cif contains nothing");
}

// Every operator of a group by its rotation and its translation in 24ths of the cell.
std::vector<std::string> operator_keys(const CS::Space_Group& g) {
  std::vector<std::string> keys;
  for (int i = 1; i <= g.Multiplicity; ++i) {
    std::ostringstream k;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) k << g.Operators(i).Rotation(r, c) << ' ';
    // In 24ths, halves, thirds, quarters, sixths and eighths are whole numbers, and rounding
    // removes the float error: 1/3 gives 8. Adding 24 before the second remainder brings negative
    // shifts into 0 to 23, so -1/4 and 3/4 both give 18, and a whole cell gives 0.
    for (int j = 1; j <= 3; ++j) k << ((std::lround(g.Operators(i).Translation(j) * 24.0f) % 24) + 24) % 24 << ' ';
    keys.push_back(k.str());
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Makes the same keys from operators given as text. Each one is read into a group of its own with
// a single operator, and the list is sorted only at the end, so that it can be compared with the
// keys of a full group.
std::vector<std::string> operator_keys(const std::vector<std::string>& texts) {
  std::vector<std::string> keys;
  for (const std::string& t : texts) {
    CS::Space_Group one;
    one.Multiplicity = 1;
    one.Operators.allocate(1);
    CS::Read_Operator_Text(t, 1, one.Operators(1).Rotation, one.Operators(1).Translation);
    EXPECT_FALSE(CS::Symmetry_Error) << t;
    keys.push_back(operator_keys(one).front());
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

SF::Text_Lines text_lines(const std::vector<std::string>& lines) {
  SF::Text_Lines t(static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) t(static_cast<int>(i) + 1) = lines[i];
  return t;
}

// Hall symbols with a change of basis (axes turned, origin moved, a larger cell, another centring): the operators
// gemmi and cctbx give for each.
TEST(GroupItems, HallSymbolsWithAChangeOfBasis) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/structfiles/cif/hall_change_of_basis.txt");
  std::string row;
  int rows = 0;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    ++rows;
    // Each row is a Hall symbol, a bar, and then the expected operators with semicolons between
    // them; empty rows and those that begin with # are passed over.
    const std::string hall = row.substr(0, row.find('|'));
    std::vector<std::string> ops;
    std::stringstream list(row.substr(row.find('|') + 1));
    for (std::string op; std::getline(list, op, ';');) ops.push_back(op);
    const SF::Text_Lines lines = text_lines({"data_h", "_space_group_name_Hall '" + hall + "'"});
    CS::Space_Group g;
    std::string source;
    SF::Init_Format_Error();
    ASSERT_TRUE(SF::Read_CIF_Space_Group(lines, 1, 2, g, source)) << hall << ": " << SF::Format_Error_Message.trimmed();
    // source tells which item the group was built from, with the symbol as the file spells it.
    EXPECT_EQ(source, "Hall symbol '" + hall + "'");
    EXPECT_EQ(operator_keys(g), operator_keys(ops)) << hall;
  }
  // Guards against an empty run: without the data file the loop above would check nothing and the
  // test would pass.
  EXPECT_EQ(rows, 8);
}

// The H-M symbol, the Hall symbol and the operators: the first that builds is taken, every other that builds must
// give its operators; one that the library cannot build is passed over.
TEST(GroupItems, TakenInOrderAndCheckedToAgree) {
  const std::string hm_n = "_space_group_name_H-M_alt 'P 1 21/n 1'", hm_c = "_space_group_name_H-M_alt 'P 1 21/c 1'";
  const std::string hall = "_space_group_name_Hall '-P 2ybc (x-z,y,z)'", bad_hall = "_space_group_name_Hall '-Q 2'";
  // The operators of P 1 21/n 1. The first two entries are the loop header, which is why the
  // comparison further down starts at the third.
  const std::vector<std::string> n_ops{"loop_", "_space_group_symop_operation_xyz", "x,y,z", "-x+1/2,y+1/2,-z+1/2",
                                       "-x,-y,-z", "x+1/2,-y+1/2,z+1/2"};
  struct Case {
    std::vector<std::string> items;
    bool ok;
    std::string source_or_message;
    bool disagree;
  };
  // Takes its argument by value, so the operators are appended to a copy and the shared items stay
  // as they are.
  auto with_ops = [&](std::vector<std::string> v) {
    v.insert(v.end(), n_ops.begin(), n_ops.end());
    return v;
  };
  // The H-M symbol is preferred, then the Hall symbol, then the operators. The bad Hall symbol is
  // passed over without an error, as the operators can still give the group. P 1 21/c 1 builds as
  // well, but its operators have the glide along c and not along the diagonal, so it is refused
  // next to items that describe P 1 21/n 1.
  const Case cases[] = {
      {with_ops({hm_n, hall}), true, "H-M symbol 'P 1 21/n 1'", false},
      {with_ops({hall}), true, "Hall symbol '-P 2ybc (x-z,y,z)'", false},
      {with_ops({bad_hall}), true, "operator list", false},
      {with_ops({hm_c}), false, " => The H-M symbol 'P 1 21/c 1' and the operator list give different groups", true},
      {{hm_c, hall}, false, " => The H-M symbol 'P 1 21/c 1' and the Hall symbol '-P 2ybc (x-z,y,z)' give different groups",
       true},
      {{"_cell_length_a 5"}, false, " => No Space Group/No Symmetry information in this file", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> text{"data_g"};
    text.insert(text.end(), c.items.begin(), c.items.end());
    const SF::Text_Lines lines = text_lines(text);
    CS::Space_Group g;
    std::string source;
    // Starts as the opposite of what is expected, so the check also fails if the reader never sets
    // it.
    bool disagree = !c.disagree;
    SF::Init_Format_Error();
    const bool ok = SF::Read_CIF_Space_Group(lines, 1, lines.size(), g, source, &disagree);
    EXPECT_EQ(ok, c.ok) << c.source_or_message;
    EXPECT_EQ(disagree, c.disagree) << c.source_or_message;
    if (ok) {
      EXPECT_EQ(source, c.source_or_message);
      EXPECT_EQ(operator_keys(g), operator_keys(std::vector<std::string>(n_ops.begin() + 2, n_ops.end())));
    } else {
      EXPECT_EQ(SF::Format_Error_Message.trimmed(), vx::rt::trim(c.source_or_message));
      // Where the items contradict each other, neither group is handed back.
      EXPECT_EQ(g.Multiplicity, 0);
    }
  }
}

// Group items as independent writers spell them: each gives the setting of its operators, named by the symbol of the
// tables' row that a control file carries.
TEST(GroupItems, SpellingsOfWritersGiveTheSettingOfTheirOperators) {
  // A twofold axis along c, while the short symbol P 2 is usually read as an axis along b; these
  // operators therefore decide between the two.
  const std::vector<std::string> p112_ops{"loop_", "_symmetry_equiv_pos_as_xyz", "x,y,z", "-x,-y,z"};
  std::vector<std::string> fd3m_ops{"loop_", "_symmetry_equiv_pos_as_xyz"};
  {
    // The operators of origin choice 1, from the tables' own row.
    CS::Space_Group one;
    // Taking the operators from the table avoids writing them out: this group has 192 general
    // positions, which is also the most operators a loop may hold.
    CS::Set_SpaceGroup("F d -3 m:1", one);
    vx::rt::Text<50> text;
    for (int i = 1; i <= one.Multiplicity; ++i) {
      CS::Operator_Text(one.Operators(i).Rotation, one.Operators(i).Translation, text);
      fd3m_ops.push_back(text.trimmed());
    }
  }
  // The items are copied and the operators put behind them, in the order a file would have them.
  auto with = [](std::vector<std::string> items, const std::vector<std::string>& ops) {
    items.insert(items.end(), ops.begin(), ops.end());
    return items;
  };
  struct Case {
    std::vector<std::string> items;
    std::string symbol;
    int number;
  };
  // Spacing, underscores and newer names are resolved to the table's spelling: P2_1/c to P 21/c,
  // Cmce to C m c a. F d -3 m without other items stays as it is, and becomes F d -3 m:1 only when
  // operators of that origin come with it. In the same way a Hall symbol with its axis along c
  // turns P2_1/c into P 1 1 21/b.
  const Case cases[] = {
      {{"_symmetry_space_group_name_Hall ' P 2'"}, "P 1 1 2", 3},
      {{"_symmetry_space_group_name_H-M 'P 1 1 2'", "_symmetry_space_group_name_Hall ' P 2'"}, "P 1 1 2", 3},
      {with({"_symmetry_space_group_name_Hall 'P 2'"}, p112_ops), "P 1 1 2", 3},
      {{"_symmetry_space_group_name_H-M P-1"}, "P -1", 2},
      {{"_symmetry_space_group_name_H-M P2_1/c"}, "P 21/c", 14},
      {{"_symmetry_space_group_name_H-M Cmce"}, "C m c a", 64},
      // Two origin choices, none named: the operators decide, and the symbol then names the choice.
      {with({"_symmetry_space_group_name_H-M 'F d -3 m'"}, fd3m_ops), "F d -3 m:1", 227},
      {with({"_symmetry_space_group_name_H-M Fd-3m"}, fd3m_ops), "F d -3 m:1", 227},
      {{"_symmetry_space_group_name_H-M 'F d -3 m'"}, "F d -3 m", 227},
      // A monoclinic short symbol names its group on any unique axis: the other items decide which.
      {with({"_symmetry_space_group_name_H-M 'P 2'"}, p112_ops), "P 1 1 2", 3},
      {{"_symmetry_space_group_name_H-M P2_1/c", "_symmetry_space_group_name_Hall '-P 2bc'"}, "P 1 1 21/b", 14},
      // A spelling of a setting that the tables hold under another symbol.
      {{"_symmetry_space_group_name_H-M 'B b m b'"}, "B a m b", 66},
  };
  for (const Case& c : cases) {
    std::vector<std::string> text{"data_g"};
    text.insert(text.end(), c.items.begin(), c.items.end());
    const SF::Text_Lines lines = text_lines(text);
    CS::Space_Group g;
    std::string source;
    SF::Init_Format_Error();
    const std::string what = c.items.front();
    ASSERT_TRUE(SF::Read_CIF_Space_Group(lines, 1, lines.size(), g, source)) << what << ": "
                                                                             << SF::Format_Error_Message.trimmed();
    EXPECT_EQ(g.HM_Symbol.trimmed(), c.symbol) << what;
    EXPECT_EQ(g.Number, c.number) << what;
    // The symbol alone gives the group back.
    CS::Space_Group again;
    // A control file keeps only the symbol, so the name chosen must lead back to the same
    // operators and not just to the same group number.
    CS::Set_SpaceGroup(g.HM_Symbol.trimmed(), again);
    EXPECT_EQ(operator_keys(again), operator_keys(g)) << what;
  }
}

}  // namespace

namespace {

// The anisotropic fixture with one text replaced: the first occurrence of from becomes to.
std::string fe1_with(const std::string& from, const std::string& to) {
  std::ifstream in(Cif_Dir + "fe1_p21c_aniso.cif");
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const std::size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

Structure read_cif_text(const std::string& text) {
  const std::string path = ::testing::TempDir() + "cif_reader_case_" + std::to_string(::getpid()) + ".cif";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before read_cif opens it. The name is the same for every call in a process; each call
  // overwrites the file and removes it after the read.
  std::ofstream(path) << text;
  Structure s = read_cif(path);
  std::filesystem::remove(path);
  return s;
}

}  // namespace

// A number that no crystal has, or that is no number, ends the reading at its item or row: never a default,
// a 0 or a right angle in its place.
TEST(HandWritten, BadNumbersRefusedAtTheirItem) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;  // before " (line N) in <file>"
  };
  const Case cases[] = {
      {"_cell_length_b    6.1230(4)", "_cell_length_b    -7", " => Bad cell parameter _cell_length_b: -7 (line 7)"},
      {"_cell_length_b    6.1230(4)", "_cell_length_b    0", " => Bad cell parameter _cell_length_b: 0 (line 7)"},
      {"_cell_length_c    7.0000(5)", "_cell_length_c    1e39", " => Bad number in _cell_length_c: 1e39 (line 8)"},
      {"_cell_length_c    7.0000(5)", "_cell_length_c    nan", " => Bad number in _cell_length_c: nan (line 8)"},
      {"_cell_angle_alpha 90", "_cell_angle_alpha 0", " => Bad cell parameter _cell_angle_alpha: 0 (line 9)"},
      {"_cell_angle_alpha 90", "_cell_angle_alpha -1e308", " => Bad number in _cell_angle_alpha: -1e308 (line 9)"},
      {"_cell_angle_alpha 90", "_cell_angle_alpha 200", " => Bad cell parameter _cell_angle_alpha: 200 (line 9)"},
      {"_cell_angle_alpha 90", "_cell_angle_alpha abc", " => Bad number in _cell_angle_alpha: abc (line 9)"},
      {"_cell_angle_beta  100.25(2)", "_cell_angle_beta  100.25(1e39)",
       " => Bad number in _cell_angle_beta: 100.25(1e39) (line 10)"},
      {"0.2500(2) 0.1250(3)", "abc 0.1250(3)", " => Bad number in _atom_site_fract_x: abc (line 21)"},
      {"0.2500(2) 0.1250(3)", "0.2500(2) nan", " => Bad number in _atom_site_fract_y: nan (line 21)"},
      {"0.2500(2) 0.1250(3) 0.3750(4)", "0.2500(2) 0.1250(3) ?", " => No value of _atom_site_fract_z: ? (line 21)"},
      {"0.2500(2) 0.1250(3) 0.3750(4)", "0.2500(2) 0.1250(3) 1e308",
       " => Bad number in _atom_site_fract_z: 1e308 (line 21)"},
      {"0 0 0 0.5", "0 0 0 -0.5", " => Bad number in _atom_site_occupancy: -0.5 (line 22)"},
      {"0 0 0 0.5 0.0150", "0 0 0 0.5 1e39", " => Bad number in _atom_site_U_iso_or_equiv: 1e39 (line 22)"},
      {"fe1 0.0100(2)", "fe1 inf", " => Bad number in _atom_site_aniso_U_11: inf (line 31)"},
      {"0.0150(4) 0", "0.0150(4) x", " => Bad number in _atom_site_aniso_U_12: x (line 31)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const Structure s = read_cif_text(fe1_with(c.from, c.to));
    EXPECT_TRUE(s.error);
    // The path of the temporary file differs from run to run, so the message is cut where it
    // starts. The search includes the slash because the messages themselves contain the word in,
    // as in Bad number in _cell_length_c.
    EXPECT_EQ(s.message.substr(0, s.message.find(" in /")), c.message);
    EXPECT_EQ(s.atoms.Atom_Count, 0);
  }
  // Unknown and inapplicable values where a value may be missing keep their defaults.
  const Structure kept = read_cif_text(fe1_with("0 0 0 0.5 0.0150", "0 0 0 ? ."));
  ASSERT_FALSE(kept.error) << kept.message;
  EXPECT_EQ(kept.atoms.Atom_Count, 2);
}

// An anisotropic loop in B keeps its atom anisotropic, its values held as U.
TEST(HandWritten, AnisotropicBLoopKeepsTheAtomAnisotropic) {
  // The new values are the old U times 8 pi^2, rounded: 0.0100 gives 0.7896 and 0.0020 gives
  // 0.15791. The deviations are left out.
  std::string text = fe1_with("fe1 0.0100(2) 0.0120(3) 0.0150(4) 0 0.0020(1) 0", "fe1 0.7896 0.9475 1.1844 0 0.15791 0");
  for (const char* ij : {"11", "22", "33", "12", "13", "23"}) {
    const std::string from = std::string("_atom_site_aniso_U_") + ij;
    // The column names must change along with the numbers, since the name alone tells whether a
    // value is U or B.
    text.replace(text.find(from), from.size(), std::string("_atom_site_aniso_B_") + ij);
  }
  const Structure s = read_cif_text(text);
  ASSERT_FALSE(s.error) << s.message;
  const ORVL_Atoms::Atom_Record* fe = atom(s, "Fe1");
  ASSERT_NE(fe, nullptr);
  EXPECT_EQ(fe->Thermal_Kind.trimmed(), "aniso");
  // The reader completes an anisotropic atom with its betas: back to U they are the B given over 8 pi^2.
  const CM::Tensor6 u = CM::Convert_Beta_To_U(fe->Displacement_Tensor, s.cell);
  const float expected[6] = {0.0100f, 0.0120f, 0.0150f, 0.0f, 0.0020f, 0.0f};
  // The tolerance leaves room for the rounding of the B values above: 1.1844 goes back to
  // 0.0150006.
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(u(k), expected[k - 1], 2e-6f) << k;
}
