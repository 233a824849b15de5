// Whole runs with a structure file: a CIF named on the command line, with PAT the pattern simulated from it, the
// conversions of the settings refused in their order with the end of the run, READ_CIF typed at the prompt and
// given in a keyword file, and a broken CIF that changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "tabrix_run_support.hpp"

namespace fs = std::filesystem;
using tabrix_test::count_containing;
using tabrix_test::run_tabrix;
using vxtest::Lines;

namespace {

const std::string Refused = "=> Not available in this build: ";

class TabrixStructureInputs : public vxtest::UnitListingTest {
 protected:
  TabrixStructureInputs() : UnitListingTest("tabrix_structure_inputs_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    fs::create_directories(dir_ / "program");
    fs::create_directories(dir_ / "work");
    fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "tabrix/readers/p21c.cif", dir_ / "work" / "p21c.cif");
  }
  tabrix_test::Run Run(const std::vector<std::string>& args, const std::string& keyboard = "") {
    return run_tabrix(VX_PROGRAM_PATH, dir_ / "work", args, keyboard, dir_ / "program");
  }
  void Settings(const std::string& text) { std::ofstream(dir_ / "program" / "tabrix.ini") << text; }
};

TEST_F(TabrixStructureInputs, ACifOnTheCommandLineIsReadWithItsArchiveItems) {
  const tabrix_test::Run r = Run({"p21c.cif"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, "  Input TABRIX file: p21c.cif"), 1);
  EXPECT_EQ(count_containing(r.log, ". TITL: P 21/c test structure"), 1);
  EXPECT_EQ(count_containing(r.log, ". SPACE GROUP: P 1 21/c 1"), 1);
  EXPECT_EQ(count_containing(r.log, "     O1          O     0.12340   0.23450   0.34560   1.00000   4"), 1);
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  EXPECT_EQ(count_containing(r.log, "All TABRIX results are stored in tabrix.log file."), 1);
}

// A cell or a site value that no crystal has, or that is no number, is refused in one line naming the item, its
// value and its line: status 1, no cell listed, none of the conversions the settings ask for written.
TEST_F(TabrixStructureInputs, ACifWithAValueNoCrystalHasIsRefused) {
  Settings("[COMMAND LINE ARGUMENTS]\ncreate_QVL = 1\ncreate_INS = 1\n");
  struct Case {
    std::string from, to, why;
  };
  const std::string alpha = "_cell_angle_alpha                 90.0000";
  for (const Case& c : {
           Case{"7.1234(3)", "3.5e38", "Bad number in _cell_length_a: 3.5e38 (line 20)"},
           Case{"7.1234(3)", "0", "Bad cell parameter _cell_length_a: 0 (line 20)"},
           Case{"7.1234(3)", "-7", "Bad cell parameter _cell_length_a: -7 (line 20)"},
           Case{"9.3456(4)", "nan", "Bad number in _cell_length_b: nan (line 21)"},
           Case{alpha, "_cell_angle_alpha -1e308", "Bad number in _cell_angle_alpha: -1e308 (line 23)"},
           Case{alpha, "_cell_angle_alpha 200", "Bad cell parameter _cell_angle_alpha: 200 (line 23)"},
           Case{alpha, "_cell_angle_alpha 0", "Bad cell parameter _cell_angle_alpha: 0 (line 23)"},
           Case{alpha, "_cell_angle_alpha NaN", "Bad number in _cell_angle_alpha: NaN (line 23)"},
           Case{alpha, "_cell_angle_alpha 10.0",
                "Bad cell parameters: the angles 10.0 103.4100(2) 90.0000 close no cell (line 25)"},
           Case{"11.2012(5)", "11.2012(1e308)", "Bad number in _cell_length_c: 11.2012(1e308) (line 22)"},
           Case{"0.123400", "1e39", "Bad number in _atom_site_fract_x: 1e39 (line 37)"},
           Case{"0.123400", "abc", "Bad number in _atom_site_fract_x: abc (line 37)"},
           Case{"0.123400", "nan", "Bad number in _atom_site_fract_x: nan (line 37)"},
           Case{"0.123400", "?", "No value of _atom_site_fract_x: ? (line 37)"},
           Case{"0.012128", "1e39", "Bad number in _atom_site_U_iso_or_equiv: 1e39 (line 37)"},
           Case{"0.500000", "-0.5", "Bad number in _atom_site_occupancy: -0.5 (line 38)"},
       }) {
    std::ifstream in(fs::path(VX_TEST_DATA_DIR) / "tabrix/readers/p21c.cif");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::ofstream(dir_ / "work" / "bad_value.cif") << text;
    const tabrix_test::Run r = Run({"bad_value.cif"});
    EXPECT_EQ(r.status, 1) << c.to;
    EXPECT_EQ(count_containing(r.log, "   >>> Error reading the CIF file bad_value.cif: " + c.why), 1) << c.to;
    EXPECT_EQ(count_containing(r.log, ". CELL:"), 0) << c.to;
    EXPECT_EQ(count_containing(r.log, "Infinity") + count_containing(r.log, "Inf ") + count_containing(r.log, "NaN"),
              c.why.find("NaN") != std::string::npos ? 1 : 0)
        << c.to;
    for (const char* f : {"bad_value_cif.QVL", "bad_value_cif.INS"}) EXPECT_FALSE(fs::exists(dir_ / "work" / f)) << f;
  }
}

// Atom sites without a cell the reader reads, its items missing or written with the dotted names of another
// dictionary, are refused as the CIF converter refuses them: status 1, no conversion written.
TEST_F(TabrixStructureInputs, ACifWithoutAReadableCellIsRefused) {
  Settings("[COMMAND LINE ARGUMENTS]\ncreate_QVL = 1\ncreate_INS = 1\n");
  std::ifstream in(fs::path(VX_TEST_DATA_DIR) / "tabrix/readers/p21c.cif");
  std::string without, dotted;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("_cell_", 0) != 0) without += line + "\n";
    dotted += (line.rfind("_cell_", 0) == 0 ? "_cell." + line.substr(6) : line) + "\n";
  }
  for (const auto& [name, text] : {std::pair{std::string("no_cell"), without}, std::pair{std::string("dotted"), dotted}}) {
    std::ofstream(dir_ / "work" / (name + ".cif")) << text;
    const tabrix_test::Run r = Run({name + ".cif"});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(count_containing(r.log, "   >>> Error reading the CIF file " + name +
                                          ".cif: No cell parameters in this file"),
              1)
        << name;
    for (const std::string& f : {name + "_cif.QVL", name + "_cif.INS"}) EXPECT_FALSE(fs::exists(dir_ / "work" / f)) << f;
  }
}

// A control file's value that no crystal has, or that is no number, is refused at its line, the file and the value
// named: status 1, none of the conversions the settings ask for written. A phase given by its magnetic group is
// refused so; the atoms of a nuclear and magnetic phase are read as the engine reads them.
TEST_F(TabrixStructureInputs, AControlFileWithAValueNoCrystalHasIsRefused) {
  Settings("[COMMAND LINE ARGUMENTS]\ncreate_QVL = 1\n");
  const fs::path data = fs::path(VX_TEST_DATA_DIR);
  struct Case {
    std::string from, to, why;
  };
  for (const Case& c : {
           Case{" 1.540560 1.544330", " 1e39 1.544330", "Bad number for lambda1: 1e39 (line 11)"},
           Case{" 1.540560 1.544330", " -1.5 1.544330", "Bad number for lambda1: -1.5 (line 11)"},
           Case{"0.20000  0.30000  0.50000", "0.20000  nan  0.50000", "Bad number in the z of atom Fe1: nan (line 27)"},
           Case{"0.20000  0.30000  0.50000", "0.20000  abc  0.50000", "Bad number in the z of atom Fe1: abc (line 27)"},
           Case{"   5.034000   6.125000", "   inf   6.125000", "Bad number in the cell parameters: inf (line 40)"},
       }) {
    std::ifstream in(data / "tabrix/structure_files/fe_oxide_nt2.pcr");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::ofstream(dir_ / "work" / "bad.pcr") << text;
    const tabrix_test::Run r = Run({"bad.pcr"});
    EXPECT_EQ(r.status, 1) << c.to;
    EXPECT_EQ(count_containing(r.log, "   >>> Error reading the control file bad.pcr: " + c.why), 1) << c.to;
    EXPECT_EQ(count_containing(r.log, "Infinity") + count_containing(r.log, "NaN"), 0) << c.to;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_ / "work"))
      EXPECT_TRUE(e.path().filename() == "bad.pcr" || e.path().filename().string().rfind("bad", 0) != 0) << e.path();
  }
  fs::copy_file(data / "engine/mnf2_m_group.pcr", dir_ / "work" / "mnf2_m_group.pcr");
  const tabrix_test::Run g = Run({"mnf2_m_group.pcr"});
  EXPECT_EQ(g.status, 1);
  EXPECT_EQ(count_containing(g.log, "   >>> Error reading the control file mnf2_m_group.pcr: The phase gives its symmetry "
                                    "as a magnetic group, of which no crystal group is taken (line 41)"),
            1);
  fs::copy_file(data / "engine/mnf2_m.pcr", dir_ / "work" / "mnf2_m.pcr");
  const tabrix_test::Run m = Run({"mnf2_m.pcr"});
  EXPECT_EQ(m.status, 0);
  EXPECT_EQ(count_containing(m.log, "  > ATOM: "), 2);
  EXPECT_EQ(count_containing(m.log, "  > ATOM:     Mn  MMN2  0.00000  0.00000  0.00000  0.30000  0.12500"), 1);
  EXPECT_EQ(count_containing(m.log, "  > ATOM:      F     F  0.30500  0.30500  0.00000  0.40000  0.25000"), 1);
  EXPECT_EQ(count_containing(m.log, "  > CELL PARAMETERS:     4.8734    4.8734    3.3103   90.0000   90.0000   90.0000"), 1);
}

// A SHELX file named on the command line that is not read ends the run as a refused CIF does: its one line, status
// 1, none of the conversions the settings ask for written.
TEST_F(TabrixStructureInputs, ASHELXFileThatIsNotReadIsRefused) {
  Settings("[COMMAND LINE ARGUMENTS]\ncreate_QVL = 1\ncreate_CEL = 1\n");
  std::ofstream(dir_ / "work" / "no_cell.ins") << "TITL no cell line\nLATT 1\nSFAC C\nUNIT 4\nEND\n";
  const tabrix_test::Run r = Run({"no_cell.ins"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(count_containing(r.log, "  ! no_cell.ins: no CELL line with the wavelength and six cell parameters. The file "
                                    "is not read !"),
            1);
  for (const fs::directory_entry& e : fs::directory_iterator(dir_ / "work"))
    EXPECT_NE(e.path().filename().string().rfind("no_cell_", 0), 0u) << e.path();
}

TEST_F(TabrixStructureInputs, PatAfterTheCifSimulatesThePatternOfTheSettings) {
  struct Case {
    std::string word, title, range;
  };
  const std::vector<Case> cases = {
      {"PAT", "! Simulation of X-ray diffraction pattern", "! 2theta_max  (deg.)         =  120.000"},
      {"PAT_N", "! Simulation of neutron diffraction pattern", "! 2theta_max  (deg.)         =  140.000"},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "work" / "p21c_pat.XY");
    const tabrix_test::Run r = Run({"p21c.cif", c.word});
    EXPECT_EQ(r.status, 0) << c.word;
    // The reading is silent while the pattern's output is not asked for.
    EXPECT_EQ(count_containing(r.log, ". TITL: P 21/c test structure"), 0) << c.word;
    const Lines xy = vxtest::ReadLines((dir_ / "work" / "p21c_pat.XY").string());
    ASSERT_GT(xy.size(), 5u) << c.word;
    EXPECT_EQ(xy[0].substr(0, c.title.size()), c.title) << xy[0];
    EXPECT_EQ(xy[1], "! Input CIF file : p21c.cif");
    EXPECT_EQ(xy[2], "! Wavelength  (A)            =      1.54060");
    EXPECT_EQ(xy[4], c.range);
    EXPECT_TRUE(fs::exists(dir_ / "work" / "p21c_tabrix.PRF")) << c.word;
    // The conversion ends the run: the closing notes are not written.
    EXPECT_EQ(count_containing(r.log, "All TABRIX results are stored in tabrix.log file."), 0) << c.word;
    EXPECT_EQ(count_containing(r.log, Refused), 0) << c.word;
  }
}

TEST_F(TabrixStructureInputs, ConversionsOfTheSettingsAreWrittenInTheirOrder) {
  Settings("[COMMAND LINE ARGUMENTS]\ncreate_QVL = 1\ncreate_INS = 1\ncreate_CEL = 1\n");
  const tabrix_test::Run r = Run({"p21c.cif"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  std::vector<std::string> written;
  for (const std::string& l : r.log) {
    for (const char* f : {"p21c_cif.QVL", "p21c_cif.INS", "p21c_cif.CEL"}) {
      if (l.find(f) != std::string::npos && l.find("created") != std::string::npos) written.emplace_back(f);
    }
  }
  EXPECT_EQ(written, (std::vector<std::string>{"p21c_cif.QVL", "p21c_cif.INS", "p21c_cif.CEL"}));
  for (const char* f : {"p21c_cif.QVL", "p21c_cif.INS", "p21c_cif.CEL"}) EXPECT_TRUE(fs::exists(dir_ / "work" / f)) << f;
  // A conversion ends the run without its notes.
  EXPECT_EQ(count_containing(r.log, "All TABRIX results are stored in tabrix.log file."), 0);
}

TEST_F(TabrixStructureInputs, ReadCifAtThePromptAndInABatch) {
  tabrix_test::Run r = Run({}, "READ_CIF p21c\nxx\n");
  EXPECT_EQ(count_containing(r.log, ". SPACE GROUP: P 1 21/c 1"), 1);
  EXPECT_EQ(count_containing(r.log, Refused), 0);
  EXPECT_GT(count_containing(r.log, "P 1 21/c 1"), 1);  // the report of the group follows the reading

  { std::ofstream(dir_ / "work" / "b.txt") << "atom_list\nread_cif p21c.cif\n"; }
  r = Run({}, "x\n2\nb.txt\n\n0\n");
  EXPECT_EQ(count_containing(r.log, ". SPACE GROUP: P 1 21/c 1"), 1);
  EXPECT_EQ(count_containing(r.log, Refused), 0);
}

TEST_F(TabrixStructureInputs, ABrokenCifIsSaidAndLeavesTheCellAsItWas) {
  { std::ofstream(dir_ / "work" / "broken.cif") << "data_x\n_cell_length_a 5\n_journal_name 'never closed\n"; }
  const tabrix_test::Run r = Run({}, "CELL 4 5 6\nREAD_CIF broken.cif\nWRITE_CELL\nxx\n");
  EXPECT_EQ(count_containing(r.log, ">>> Error reading the CIF file"), 1);
  EXPECT_EQ(count_containing(r.log, ". CELL:"), 0);
  int volumes = 0;
  for (const std::string& l : r.log) volumes += l.find("120.0") != std::string::npos;
  EXPECT_GT(volumes, 0);  // 4 x 5 x 6 is still the cell
}

}  // namespace

namespace {

// The density of a CIF read at the prompt: Z as the file gives it, else from its sites and formula, else unknown.
// The references are Z M / (N_A V) with the IUPAC atomic weights; the corundum file gives Z = 12 per AlO1.5 and no
// sites, ZnS_wurtzite (2b and 2b) and p21c (sites that hold Fe2 O4 C2, not the formula's C Fe O) are files of
// other tests. The SHELXL file written next hands on the same Z, and none where the density has none.
TEST_F(TabrixStructureInputs, TheDensityOfACifTakesZFromTheFileOrItsSites) {
  struct Case {
    std::string file;
    float density;     // 0 for unknown
    std::string zerr;  // the start of the ZERR line, empty for none
  };
  const fs::path readers = fs::path(VX_TEST_DATA_DIR) / "tabrix/readers";
  fs::copy_file(fs::path(VX_TEST_DATA_DIR) / "structfiles/real/ZnS_wurtzite.cif", dir_ / "work" / "ZnS_wurtzite.cif");
  for (const Case& c : {Case{"density_nacl_no_z.cif", 2.1635f, "ZERR     4.00"},
                        Case{"density_pbs_no_z.cif", 7.5974f, "ZERR     4.00"},
                        Case{"density_ni_no_z.cif", 8.9097f, "ZERR     4.00"},
                        Case{"density_rutile_no_z.cif", 4.2483f, "ZERR     2.00"},
                        Case{"density_corundum_z12_no_sites.cif", 3.9870f, "ZERR    12.00"},
                        Case{"ZnS_wurtzite.cif", 4.1273f, "ZERR     2.00"}, Case{"p21c.cif", 0.f, ""}}) {
    if (fs::exists(readers / c.file)) fs::copy_file(readers / c.file, dir_ / "work" / c.file, fs::copy_options::overwrite_existing);
    const tabrix_test::Run r = Run({}, "read_cif " + c.file + "\ncreate_ins\nxx\n");
    EXPECT_EQ(r.status, 0) << c.file;
    const std::string head = "      >> Density (g/cm3)    = ";
    std::vector<std::string> found;
    for (const std::string& l : r.log) {
      if (l.rfind(head, 0) == 0) found.push_back(l.substr(head.size()));
    }
    ASSERT_EQ(found.size(), 1u) << c.file;
    if (c.density == 0.f) {
      EXPECT_EQ(found[0], "        ?") << c.file;
    } else {
      EXPECT_NEAR(std::stof(found[0]), c.density, 0.003f) << c.file;
    }
    const Lines ins = vxtest::ReadLines((dir_ / "work" / (c.file.substr(0, c.file.find('.')) + "_CIF.INS")).string());
    ASSERT_GT(ins.size(), 3u) << c.file;
    EXPECT_EQ(ins[1].substr(0, 4), "CELL") << c.file;
    // The card after CELL: ZERR with the density's Z, else straight on to LATT.
    EXPECT_EQ(ins[2].substr(0, c.zerr.empty() ? 4 : c.zerr.size()), c.zerr.empty() ? "LATT" : c.zerr) << c.file;
  }
}

}  // namespace

namespace {

// A count of the formula or of the cell contents that no crystal holds (and that no integer takes, where the
// formula's labels and the electron count need one) is a read error of its line; the run goes on without it. A UNIT
// line leaves its SHELX file unread, named with the count as the file writes it, which on the command line ends the
// run as refused.
TEST_F(TabrixStructureInputs, ACountBeyondAnyCrystalIsAReadErrorOfItsLine) {
  const fs::path readers = fs::path(VX_TEST_DATA_DIR) / "tabrix/readers";
  const auto edited = [&](const std::string& fixture, const std::string& from, const std::string& to,
                          const std::string& name) {
    std::ifstream in(readers / fixture);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find(from), from.size(), to);
    std::ofstream(dir_ / "work" / name) << text;
  };
  struct Case {
    std::string fixture, from, to, file, keyboard, said;
  };
  const std::vector<Case> cases = {
      {"p21c.cif", "'C Fe O'", "'Na9.9e9 Cl'", "big.cif", "READ_CIF big.cif\nxx\n",
       "   >> Error reading file at line: _chemical_formula_sum !"},
      {"p21c_lines.ins", "UNIT 4 8 4", "UNIT 1e10 4 2", "big.ins", "",
       "  ! big.ins: bad number in UNIT: 1e10. The file is not read !"},
      {"p21c_lines.ins", "UNIT 4 8 4", "UNIT 2.0 4.0 2.0e9", "big.ins", "",
       "  ! big.ins: bad number in UNIT: 2.0e9. The file is not read !"},
      {"p21c_lines.ins", "UNIT 4 8 4", "UNIT 4 8 4", "big.ins", "CELL 5 6 7\nCHEM Na9.9e9 Cl\nZ 4\nxx\n",
       "   >> Error reading file at line: CHEM !"},
      {"p21c_lines.ins", "UNIT 4 8 4", "UNIT 4 8 4", "big.ins", "CELL 5 6 7\nCONT Na 1e10 Cl 4\nZ 4\nxx\n",
       "   >> Error reading file at line: CONT !"},
  };
  for (const Case& c : cases) {
    edited(c.fixture, c.from, c.to, c.file);
    const tabrix_test::Run r = c.keyboard.empty() ? Run({c.file}) : Run({}, c.keyboard);
    EXPECT_EQ(r.status, c.keyboard.empty() ? 1 : 0) << c.to << c.keyboard;
    EXPECT_EQ(count_containing(r.log, c.said), 1) << c.to << c.keyboard;
    EXPECT_EQ(count_containing(r.log, "E+09"), 0) << c.to << c.keyboard;
  }
}

}  // namespace
