// The calculator's CIF reader against CIFs written by cctbx and read back by gemmi and cctbx: cell, group from the
// H-M symbol (with its setting spellings), from the Hall symbol and from the operators, atoms with B = 8 pi^2 Ueq,
// multiplicities and occupancy ratios; the CELL and NO_OUT modes, the listing, and broken files that must leave the
// structure as it was.
#include "readers/Tabrix_CIF_Input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/keywords/Tabrix_Batch.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"

namespace CI = Tabrix_CIF_Input;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

namespace {

// The caller supplies the extension, because one base name serves both the .cif file and its
// _expected.txt companion.
std::string fixture(const std::string& name) { return std::string(VX_TEST_DATA_DIR) + "/tabrix/readers/" + name; }

// One atom as the reference programs read it: occ is the chemical occupancy, mult the multiplicity
// of the site and B the isotropic displacement parameter.
struct Expected_Atom {
  std::string label, type;
  float x[3], occ, B;
  int mult;
};
// general is the multiplicity of the general position, the divisor that turns an occupancy into a
// ratio. Together with number it starts at 0, so a reference without a group line fails the
// comparison instead of passing by chance.
struct Expected {
  float cell[6];
  int number = 0, general = 0;
  std::vector<Expected_Atom> atoms;
};

// Parses a reference by the first word of each line. Blank lines and lines starting with another
// word are passed over, and atoms are kept in file order because the test pairs them with the
// reader's atoms by index.
Expected read_expected(const std::string& name) {
  Expected e;
  std::ifstream in(fixture(name + "_expected.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "cell") {
      for (float& c : e.cell) s >> c;
    } else if (word == "group") {
      s >> e.number >> e.general;
    } else if (word == "atom") {
      Expected_Atom a;
      // The columns run occupancy, multiplicity, B, whereas the struct declares B before mult, so
      // the reading order here must follow the file and not the struct.
      s >> a.label >> a.type >> a.x[0] >> a.x[1] >> a.x[2] >> a.occ >> a.mult >> a.B;
      e.atoms.push_back(a);
    }
  }
  return e;
}

// Matches text anywhere inside a line, so an expected text may be just the beginning of a line,
// but the blanks it contains do count.
bool has(const Lines& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The reader puts its results in stores shared by the whole process, so the fixture clears them
// both before and after each test. Tests that run several files call Reset() again between them.
class TabrixCIFInput : public vxtest::UnitListingTest {
 protected:
  TabrixCIFInput() : UnitListingTest("tabrix_cif_input_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    UnitListingTest::TearDown();
  }
  // Clears the stores that the reader writes or consults, including the file names noted and the
  // current space group. If one were skipped, a value from the preceding file could satisfy a
  // check on the next one.
  static void Reset() {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Cell::reset_cell();
    Tabrix_Batch::reset_requests();
    Tabrix_Input_Files::Test_Writes::input_files = Tabrix_Input_Files::Input_Files{};
    Tabrix_Space_Group::clear_current_space_group();
  }
  // Runs the reader with its listing on unit 6 captured. The listing is returned and the success
  // flag goes out through result, which may be left null when a test looks just at the listing or
  // the stores.
  Lines Read(const std::string& path, const std::string& mode, bool* result = nullptr) {
    bool r = false;
    Lines out = Capture(6, [&] { r = CI::READ_CIF_INPUT_FILE(path, mode); });
    if (result != nullptr) *result = r;
    return out;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // Binary mode writes NUL bytes and line ends as they are. The stream is a temporary, so the
    // file is flushed and closed at the end of this statement, before the reader opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

// A hexagonal mark is dropped whether it is written ":H" or as a separate "H", while a
// rhombohedral one is kept with a single colon. The blank after the lattice letter is added just
// where it is missing: "Pnma" becomes "P nma", but "P 1 21/c 1" stays the same. A mark with no
// symbol before it leaves an empty text.
TEST(TabrixCIFInputSymbol, SettingSpellingsAndTheBlankAfterTheLattice) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"P21/c", "P 21/c"}, {"R -3 :H", "R -3"}, {"R -3 H", "R -3"}, {"R 3 ::R", "R 3 :R"},
      {"P 1 21/c 1", "P 1 21/c 1"}, {"Pnma", "P nma"}, {":H", ""}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(CI::clean_HM_symbol(in), out) << "[" << in << "]";
}

// Reads each structure and compares the stores with the reference values. The message in the
// listing proves which route gave the group, which the group alone could not show: the H-M symbol,
// the Hall symbol or the operator list.
TEST_F(TabrixCIFInput, StructuresAsGemmiAndCctbxReadThem) {
  struct Case {
    std::string name, source;  // the message naming the group's source
  };
  const std::vector<Case> cases = {
      {"p21c", "extracted from _symmetry_space_group_name_H-M"},
      {"r3_colon_h", "extracted from _symmetry_space_group_name_H-M"},
      {"r3_blank_h", "extracted from _symmetry_space_group_name_H-M"},
      {"r3_rhombohedral", "extracted from _symmetry_space_group_name_H-M"},
      {"pnma_hall_only", "extracted from _symmetry_space_group_name_Hall"},
      {"p21c_operators_only", "Space group deduced from symmetry operators list !!"},
  };
  for (const Case& c : cases) {
    Reset();
    const Expected e = read_expected(c.name);
    bool ok = false;
    const Lines out = Read(fixture(c.name + ".cif"), "?", &ok);
    // Stops the test on a refused file, since the checks below would otherwise describe empty
    // stores.
    ASSERT_TRUE(ok) << c.name;
    const CD::Crystal_Data& d = CD::crystal_data;
    EXPECT_TRUE(has(out, c.source)) << c.name;
    // The cell must be marked as known in both places that hold it, the crystal data and the cell
    // module, and its standard deviations must be marked as read.
    EXPECT_TRUE(d.cell_defined && Tabrix_Cell::cell_known && d.cell_esd_defined) << c.name;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(d.cell_parameters[i], e.cell[i], 1e-4) << c.name << " cell " << i;
    // Shows that a volume accompanies the cell; its value is not compared.
    EXPECT_GT(Tabrix_Cell::current_cell.volume, 0.1f) << c.name;
    ASSERT_TRUE(d.space_group_defined) << c.name;
    // The record current_space_group is looked at after this call has succeeded, because the call
    // sets it from the group held in the crystal data.
    ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group()) << c.name;
    EXPECT_EQ(Tabrix_Space_Group::current_space_group.Number, e.number) << c.name;
    EXPECT_EQ(Tabrix_Space_Group::current_space_group.Multiplicity, e.general) << c.name;
    // The loop below indexes both lists with the same i, so unequal lengths must end the test
    // here.
    ASSERT_EQ(d.atoms.size(), e.atoms.size()) << c.name;
    for (std::size_t i = 0; i < e.atoms.size(); ++i) {
      const CD::Atom& a = d.atoms[i];
      const Expected_Atom& x = e.atoms[i];
      EXPECT_EQ(a.label, x.label) << c.name;
      EXPECT_EQ(a.type, x.type) << c.name << " " << x.label;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.coord[k], x.x[k], 1e-6) << c.name << " " << x.label;
      EXPECT_NEAR(a.occupancy, x.occ, 1e-6) << c.name << " " << x.label;
      EXPECT_EQ(a.multiplicity, x.mult) << c.name << " " << x.label;
      // occ_factor is the occupancy scaled by site over general multiplicity. Fe1 of p21c has
      // occupancy 1 on a site of multiplicity 2 in a group of general multiplicity 4, hence 1 * 2
      // / 4 = 0.5. An atom with occupancy 0.5 on the general position also gives 0.5, which is why
      // occupancy and multiplicity are checked separately above.
      const float ratio = x.occ * static_cast<float>(x.mult) / static_cast<float>(e.general);
      EXPECT_NEAR(a.occ_factor, ratio, 1e-6) << c.name << " " << x.label;
      // The tolerance is relative to B. For U = 0.012, B = 8 pi^2 * 0.012 = 0.9475 and a
      // difference of about 0.00002 is allowed; an expected B of 0 has to be met exactly.
      EXPECT_NEAR(a.Biso, x.B, 2e-5f * x.B) << c.name << " " << x.label;
    }
    EXPECT_EQ(Tabrix_Input_Files::Test_Writes::input_files.cif_file_name, fixture(c.name + ".cif"));
  }
}

// Group items as pyobjcryst, pymatgen and files without an origin choice or with a monoclinic short symbol give
// them: the group of their operators.
TEST_F(TabrixCIFInput, WritersSpellingsGiveTheGroupOfTheirOperators) {
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/programs/cifconv/settings/";
  struct Case {
    // has() accepts a longer symbol with the same beginning: "P 1 1 2" is also found in "P 1 1
    // 21/b". The number and the multiplicity below tell such groups apart.
    std::string name, symbol;
    int number, general;
  };
  // The symbol is needed as well as the number, because number 14 appears twice, once with unique
  // axis c and once with unique axis a. Only the symbol shows that the reader kept the setting of
  // the operators instead of turning to the usual unique axis b.
  const Case cases[] = {
      {"p112_pyobjcryst", "P 1 1 2", 3, 2},          // H-M 'P 1 1 2' beside Hall ' P 2'
      {"pm1_pymatgen", "P -1", 2, 2},                // P-1
      {"fd3m_origin1_no_choice", "F d -3 m:1", 227, 192},
      {"bbmb_gemmi", "B a m b", 66, 16},
      {"p21c_c_unique_short", "P 1 1 21/b", 14, 4},  // 'P 21/c' beside the operators of unique axis c
      {"p21_b11_own_cell_pymatgen", "P 21/b 1 1", 14, 4},  // 'P2_1/c', unique axis a
      {"c2_c_unique_short", "A 1 1 2", 5, 4},
  };
  for (const Case& c : cases) {
    Reset();
    bool ok = false;
    const Lines out = Read(data + c.name + ".cif", "?", &ok);
    ASSERT_TRUE(ok) << c.name;
    EXPECT_TRUE(has(out, "    . SPACE GROUP: " + c.symbol)) << c.name;
    ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group()) << c.name;
    EXPECT_EQ(Tabrix_Space_Group::current_space_group.Number, c.number) << c.name;
    EXPECT_EQ(Tabrix_Space_Group::current_space_group.Multiplicity, c.general) << c.name;
  }
}

// Fixes the column layout of the listing. An atom row holds label, type, three coordinates,
// occupancy and site multiplicity, followed by one displacement value or, as for O1, six.
TEST_F(TabrixCIFInput, ListingOfP21c) {
  const Lines out = Read(fixture("p21c.cif"), "?");
  // The row of O1 is made of two adjacent literals that the compiler joins. A comma between them
  // would turn one expected line into two, and the second would be looked for by itself.
  const std::vector<std::string> expected = {
      "    . TITL: P 21/c test structure",
      "    . CELL:     7.1234    9.3456   11.2012   90.0000  103.4100   90.0000",
      "                0.0003    0.0004    0.0005    0.0000    0.0002    0.0000",
      "    . SPACE GROUP: P 1 21/c 1",
      "    . ATOM LIST:",
      "     Fe1        Fe     0.00000   0.00000   0.00000   1.00000   2   0.01200",
      "     O1          O     0.12340   0.23450   0.34560   1.00000   4   0.01100   0.01200   0.01300   0.00100   0.00200"
      "   0.00300",
      "     C1          C     0.43210   0.17890   0.24680   0.50000   4   0.02000",
  };
  // Each line is looked for separately, so neither the order of the lines nor extra lines in the
  // listing are checked.
  for (const std::string& line : expected) EXPECT_TRUE(has(out, line)) << "missing: [" << line << "]";
  // The species of the formula, in capitals as the other species of the calculator.
  ASSERT_EQ(CD::crystal_data.species.size(), 3u);
  // The atoms keep the spelling of the file, "Fe" in the row above, while the species symbol is in
  // capitals; a comparison between the two lists has to allow for that.
  EXPECT_EQ(CD::crystal_data.species[1].symbol, "FE");
}

// Covers what each mode may change: CELL takes the cell and keeps the structure in memory, while
// NO_OUT takes values silently without declaring the cell known.
TEST_F(TabrixCIFInput, CellAndNoOutModesLeaveGroupAndAtoms) {
  // The group and the atom put in first differ from those of p21c.cif, so an overwritten value
  // shows up as clearly as a cleared one.
  CD::crystal_data.current_space_group_symbol = "F m -3 m";
  CD::crystal_data.space_group_defined = true;
  CD::Atom kept;
  kept.label = "NA1";
  CD::crystal_data.atoms.push_back(kept);

  Lines out = Read(fixture("p21c.cif"), "CELL");
  EXPECT_TRUE(has(out, ". CELL:"));
  EXPECT_TRUE(Tabrix_Cell::cell_known);
  EXPECT_EQ(CD::crystal_data.current_space_group_symbol, "F m -3 m");
  ASSERT_EQ(CD::crystal_data.atoms.size(), 1u);

  Reset();
  // The mode is given in small letters here and in capitals in the next test, and both must be
  // accepted.
  out = Read(fixture("p21c.cif"), "no_out");
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(Tabrix_Cell::cell_known);
  EXPECT_FALSE(CD::crystal_data.cell_defined);
  // The cell values are stored although both flags stay false, so code that uses the cell must ask
  // cell_known and not judge by a nonzero length.
  EXPECT_NEAR(Tabrix_Cell::current_cell.a, 7.1234f, 1e-5);
  EXPECT_EQ(CD::crystal_data.job_title, "P 21/c test structure");
  // Reset() removed the atom put in earlier, so an empty list means that this mode stored none.
  EXPECT_TRUE(CD::crystal_data.atoms.empty());

  // An FCF file named: the cell only.
  Reset();
  // The request alone restricts the reading: mode "out" would otherwise take the group too, and
  // cell_known proves that the file was still read.
  Tabrix_Request_Keywords::Test_Writes::keyword_requests.insert("FCF_FILE");
  (void)Read(fixture("p21c.cif"), "out");
  EXPECT_TRUE(Tabrix_Cell::cell_known);
  EXPECT_FALSE(CD::crystal_data.space_group_defined);
}

// With the pattern option on and its output off, the reader must stay silent in each mode and
// leave results_output on. If it stayed off, the listing of later commands would be lost.
TEST_F(TabrixCIFInput, PatternOptionSilencesTheReadingAndGivesTheSwitchBack) {
  Tabrix_Test_Access::switches.create_PAT_PRF = true;
  Tabrix_Test_Access::settings.create_PAT_PRF_output = false;
  for (const char* mode : {"?", "CELL", "NO_OUT"}) {
    const Lines out = Read(fixture("p21c.cif"), mode);
    EXPECT_TRUE(out.empty()) << mode;
    EXPECT_TRUE(Tabrix_Settings::switches.results_output) << mode;
  }
  // Put back by hand because the switch is shared by the process. The checks above are EXPECTs,
  // which do not leave the test, so this line is reached even when one of them fails.
  Tabrix_Test_Access::switches.create_PAT_PRF = false;
}

// Damaged input may be accepted or refused. What the test demands is that a refusal changes
// nothing, so a reader has to finish its checks before it stores the first value.
TEST_F(TabrixCIFInput, BrokenFilesLeaveTheStructureAsItWas) {
  std::ifstream in(fixture("p21c.cif"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // A valid file cut at every line: each cut is read whole or refused whole, never half taken.
  for (std::size_t k = 1; k < lines.size(); ++k) {
    Reset();
    // Put in again for each cut, so that "left as it was" can be told from "cleared".
    CD::crystal_data.current_space_group_symbol = "F m -3 m";
    CD::crystal_data.space_group_defined = true;
    std::string text;
    // Each kept line gets its line end back, so the cuts fall between lines and not inside one.
    for (std::size_t i = 0; i < k; ++i) text += lines[i] + "\n";
    bool ok = true;
    (void)Read(Write("cut.cif", text), "?", &ok);
    if (!ok) {
      EXPECT_FALSE(CD::crystal_data.cell_defined) << "cut at " << k;
      EXPECT_EQ(CD::crystal_data.current_space_group_symbol, "F m -3 m") << "cut at " << k;
      EXPECT_TRUE(CD::crystal_data.atoms.empty()) << "cut at " << k;
    } else if (k < 20) {
      // No cell yet: the cell stays unknown rather than a cell of zeros.
      EXPECT_FALSE(CD::crystal_data.cell_defined) << "cut at " << k;
      EXPECT_FALSE(Tabrix_Cell::cell_known) << "cut at " << k;
    }
  }
  struct Case {
    std::string name, text;
  };
  std::string whole;
  for (const std::string& l : lines) whole += l + "\n";
  std::string binary = whole;
  // The length 7 is given because the bytes include a NUL, at which a plain literal would end
  // after four. The text searched for must stand in the fixture exactly like this, since insert()
  // throws when find() returns npos.
  binary.insert(binary.find("loop_\n  _atom_site_label"), std::string("\x01\x02\xff\xfe\0\x7f\n", 7));
  std::string long_line = whole;
  // The inserted line has 324 characters: 23 up to and including the opening quote, 300 letters
  // and the closing quote. It comes before the cell, so a reader that stumbles over it has not yet
  // met the cell lengths.
  long_line.insert(long_line.find("_cell_length_a"), "_publ_section_comment '" + std::string(300, 'x') + "'\n");
  // In the third file the quote opens on the very last line, so the search for its end runs into
  // the end of the file after a complete structure has been read.
  const std::vector<Case> cases = {{"binary.cif", binary}, {"long.cif", long_line},
                                   {"unterminated.cif", whole + "_journal_name 'never closed\n"}};
  for (const Case& c : cases) {
    Reset();
    bool ok = true;
    const Lines out = Read(Write(c.name, c.text), "?", &ok);
    // Acceptance is allowed, so nothing is asked in that case. A refusal must name itself in the
    // listing and leave the cell and the group undefined.
    if (!ok) {
      EXPECT_TRUE(has(out, ">>> Error reading the CIF file")) << c.name;
      EXPECT_FALSE(CD::crystal_data.cell_defined) << c.name;
      EXPECT_FALSE(CD::crystal_data.space_group_defined) << c.name;
    }
  }
}

// The monoclinic structure of the CIF converter's fixtures in the layouts of refinement and powder programs (a Hall
// symbol with a change of basis, one block named global with _atom_site_adp_type and split sites, a reflection block
// first): READ_CIF lists the reference's group and atoms; items naming another group leave the structure as it was.
TEST_F(TabrixCIFInput, LayoutsOfRefinementAndPowderPrograms) {
  // These fixtures are shared with the CIF converter, so changing one affects more than this test.
  const std::string data = std::string(VX_TEST_DATA_DIR) + "/programs/cifconv/";
  struct Case {
    std::string name, source;
    // The number of atom rows, 5 where split sites are listed one by one and 3 otherwise.
    std::size_t atoms;
  };
  const Case cases[] = {
      {"p21n_hall_ops", "     >> SPACE GROUP extracted from _symmetry_space_group_name_Hall CIF field", 3},
      {"p21n_hall_only", "     >> SPACE GROUP extracted from _symmetry_space_group_name_Hall CIF field", 3},
      {"p21n_adp_split", "     >> SPACE GROUP extracted from _symmetry_space_group_name_H-M CIF field", 5},
      {"p21n_fobs_first", "     >> SPACE GROUP extracted from _symmetry_space_group_name_H-M CIF field", 5},
  };
  for (const Case& c : cases) {
    Reset();
    bool ok = false;
    const Lines out = Read(data + c.name + ".cif", "?", &ok);
    ASSERT_TRUE(ok) << c.name;
    EXPECT_TRUE(has(out, c.source)) << c.name;
    EXPECT_TRUE(has(out, "    . SPACE GROUP: P 1 21/n 1")) << c.name;
    // An equality and not a plain check, because the line about the chosen block must appear for
    // p21n_fobs_first and must be absent for the other files.
    EXPECT_EQ(has(out, "    . DATA BLOCK: p21n_phase (of 2 blocks, the first with a cell and atom sites)"),
              c.name == "p21n_fobs_first")
        << c.name;
    const CD::Crystal_Data& d = CD::crystal_data;
    // One cell serves all the cases because they describe the same structure in different layouts.
    const float cell[6] = {6.920f, 14.575f, 9.725f, 90.0f, 90.637f, 90.0f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(d.cell_parameters[i], cell[i], 1e-4) << c.name << " cell " << i;
    ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group()) << c.name;
    EXPECT_EQ(Tabrix_Space_Group::current_space_group.Number, 14) << c.name;
    EXPECT_EQ(Tabrix_Space_Group::current_space_group.Multiplicity, 4) << c.name;
    // The reference's atoms: label, position and the occupancy on the engine's scale (site over general multiplicity).
    std::ifstream ref(data + c.name + ".ref");
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(ref, line);) {
      std::istringstream w(line);
      std::vector<std::string> words;
      for (std::string x; w >> x;) words.push_back(x);
      // Keeps rows with label, type, three coordinates and occupancy. The first word is tested
      // too, because a cell row with its six parameters is long enough to pass the length test.
      if (words.size() >= 6 && words[0] != "#" && words[0] != "cell") rows.push_back(words);
    }
    // The reference is counted before the reader's atoms, so a damaged reference is reported as
    // such, and the indexing below stays inside both lists.
    ASSERT_EQ(rows.size(), c.atoms) << c.name;
    ASSERT_EQ(d.atoms.size(), c.atoms) << c.name;
    for (std::size_t i = 0; i < c.atoms; ++i) {
      const CD::Atom& a = d.atoms[i];
      EXPECT_EQ(a.label, rows[i][0]) << c.name;
      EXPECT_EQ(a.type, rows[i][1]) << c.name;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.coord[k], std::stof(rows[i][2 + static_cast<std::size_t>(k)]), 1e-6);
      // The sixth column already holds the scaled occupancy, so it is compared directly with
      // occ_factor instead of being derived from the multiplicities as in the first structure
      // test.
      EXPECT_NEAR(a.occ_factor, std::stof(rows[i][5]), 1e-5) << c.name << " " << a.label;
    }
  }
  Reset();
  CD::crystal_data.current_space_group_symbol = "F m -3 m";
  CD::crystal_data.space_group_defined = true;
  // Starts as true so that the check below passes only if the reader really reported a failure.
  bool ok = true;
  const Lines out = Read(data + "p21n_symbol_disagrees.cif", "?", &ok);
  EXPECT_FALSE(ok);
  // The message must name the file with its full path and quote the symbol, so that the user can
  // find the conflicting items.
  EXPECT_TRUE(has(out, "   >>> Error reading the CIF file " + data + "p21n_symbol_disagrees.cif: The H-M symbol "
                       "'P 1 21/c 1' and the operator list give different groups"));
  EXPECT_FALSE(CD::crystal_data.cell_defined);
  EXPECT_EQ(CD::crystal_data.current_space_group_symbol, "F m -3 m");
  EXPECT_TRUE(CD::crystal_data.atoms.empty());
}

}  // namespace
