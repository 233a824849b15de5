// The crystal-data keywords beyond the cell and their parsers: fractions, formulas, the anode lock, atoms,
// reflections, vectors, supercells and symmetry operators.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "keywords/Tabrix_Argument_Parsers.hpp"
#include "keywords/Tabrix_Crystal_Data_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "support/listing_support.hpp"

namespace AP = Tabrix_Argument_Parsers;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace TS = Tabrix_Settings;
using vxtest::Lines;

namespace {

// Runs the readers and parsers directly, without a keyword file, and looks at their screen lines
// and at the global crystal data. SetUp gives each test the start values; inside a test the data
// build up from call to call unless it sets the defaults again.
class TabrixCrystalDataTest : public vxtest::UnitListingTest {
 protected:
  TabrixCrystalDataTest() : UnitListingTest("tabrix_crystal_data_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    // The shell goes back first and the start values are set after it, so they are the last word
    // on the state a test begins with.
    Tabrix_Shell::reset_shell();
    Tabrix_Start_Values::set_global_defaults();
  }
  void TearDown() override {
    Tabrix_Start_Values::set_global_defaults();
    UnitListingTest::TearDown();
  }
  Lines Screen(const std::function<void()>& call) { return Capture(6, call); }
  // Gives the words as the readers expect them, with the keyword left out: "SUPERCELL 2 0 1 PCR"
  // yields 2, 0, 1 and PCR.
  static std::vector<std::string> Words(const std::string& line) { return Tabrix_Crystal_Data_Keywords::argument_words(line); }
  // The symbol of the first anode marked as selected, or an empty string when the wavelength
  // belongs to none.
  static std::string Selected() {
    for (const TS::Anode_Row& r : TS::X_anode_table) {
      if (r.selected) return r.symbol;
    }
    return "";
  }
};

TEST_F(TabrixCrystalDataTest, FractionsAreReadWhole) {
  struct Case {
    std::string item;
    bool ok;
    float value;
  };
  // One leading sign, improper fractions and denominators of two digits are all read, so 1/25 is
  // 0.04 and not 1/2 with a rest. Refused are a zero denominator, a missing part, a second slash,
  // a doubled sign and a sign after the slash.
  const std::vector<Case> cases = {
      {"1/2", true, 0.5f},   {"+1/2", true, 0.5f},  {"-1/2", true, -0.5f}, {"1/24", true, 1.f / 24.f},
      {"1/25", true, 0.04f}, {"7/5", true, 1.4f},   {"10/9", true, 10.f / 9.f}, {"-10/9", true, -10.f / 9.f},
      {"0.125", true, 0.125f}, {"-3", true, -3.f}, {"1/0", false, 0.f},  {"1/", false, 0.f},
      {"/2", false, 0.f},    {"a/2", false, 0.f},   {"1/2/3", false, 0.f}, {"--1/2", false, 0.f},
      {"1/-2", false, 0.f},  {"x", false, 0.f},
  };
  for (const Case& c : cases) {
    // 99 is a value no case produces; finding it again after a refusal shows that the parser
    // leaves its output alone.
    float v = 99.f;
    EXPECT_EQ(AP::read_fraction(c.item, v), c.ok) << c.item;
    if (c.ok) {
      EXPECT_FLOAT_EQ(v, c.value) << c.item;
    } else {
      EXPECT_FLOAT_EQ(v, 99.f) << c.item;
    }
  }
  // Every fraction of the calculator's tables, with both signs.
  const std::vector<std::pair<int, int>> table = {
      {1, 2}, {1, 3}, {2, 3}, {4, 3}, {5, 3}, {1, 4}, {3, 4}, {5, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5},
      {6, 5}, {1, 6}, {5, 6}, {7, 6}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {8, 7}, {1, 8},
      {3, 8}, {5, 8}, {7, 8}, {9, 8}, {1, 9}, {2, 9}, {4, 9}, {5, 9}, {7, 9}, {8, 9}, {10, 9}};
  for (const auto& [p, q] : table) {
    // The fraction is written as text and read back, then compared with the division in float, so
    // no expected values have to be typed.
    const std::string t = std::to_string(p) + "/" + std::to_string(q);
    float v = 0.f, m = 0.f;
    ASSERT_TRUE(AP::read_fraction(t, v) && AP::read_fraction("-" + t, m)) << t;
    EXPECT_FLOAT_EQ(v, static_cast<float>(p) / static_cast<float>(q)) << t;
    EXPECT_FLOAT_EQ(m, -v) << t;
  }
}

TEST_F(TabrixCrystalDataTest, VectorsAndAtomCoordinates) {
  std::array<float, 3> q{};
  ASSERT_TRUE(AP::get_qvec_coord("1/2 0 +1/3", q));
  EXPECT_FLOAT_EQ(q[0], 0.5f);
  EXPECT_FLOAT_EQ(q[2], 1.f / 3.f);
  ASSERT_TRUE(AP::get_qvec_coord("5/8 0 0", q));
  EXPECT_FLOAT_EQ(q[0], 0.625f);
  // Two words are too few. Had the parser stored as it went, q[0] would now be 0.5; the 0.625 of
  // the call before shows that nothing is written until all three are read.
  EXPECT_FALSE(AP::get_qvec_coord("1/2 0", q));
  EXPECT_FLOAT_EQ(q[0], 0.625f);

  struct Case {
    std::string text;
    std::array<float, 5> v;  // coordinates, Biso, occupancy
  };
  // Five values set everything. With four, the missing occupancy becomes 1, whatever it was. With
  // three, Biso and occupancy both keep what the atom held.
  const std::vector<Case> cases = {
      {"1/2 1/4 5/8 1.2 0.5", {0.5f, 0.25f, 0.625f, 1.2f, 0.5f}},
      {"1/2 1/2 0 1.5", {0.5f, 0.5f, 0.f, 1.5f, 1.f}},
      {"1/2 1/2 1/2", {0.5f, 0.5f, 0.5f, 7.f, 0.3f}},  // Biso and occupancy as they were
      {"+1/2 -1/4 1/24", {0.5f, -0.25f, 1.f / 24.f, 7.f, 0.3f}},
  };
  for (const Case& c : cases) {
    CD::Atom a;
    // Unlikely start values, so that a field left alone can be told from one set to a usual
    // default.
    a.Biso = 7.f;
    a.occupancy = 0.3f;
    ASSERT_TRUE(AP::get_atom_coord(c.text, a)) << c.text;
    const std::array<float, 5> got = {a.coord[0], a.coord[1], a.coord[2], a.Biso, a.occupancy};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(got[i], c.v[i]) << c.text << " " << i;
  }
}

TEST_F(TabrixCrystalDataTest, Formulas) {
  struct Case {
    std::string text;
    int count;
    std::vector<std::pair<std::string, float>> species;
  };
  // The text is split where a number ends or a new word begins, not by knowledge of the elements.
  // CH4 is therefore one species CH counted 4 times, and carbon with hydrogen would need C1H4 or a
  // blank. A symbol without a number counts once, and the count passed in is the number of words.
  const std::vector<Case> cases = {
      {"C24H30N2O4", 1, {{"C", 24.f}, {"H", 30.f}, {"N", 2.f}, {"O", 4.f}}},
      {"C6H5CL", 1, {{"C", 6.f}, {"H", 5.f}, {"CL", 1.f}}},
      {"CH4", 1, {{"CH", 4.f}}},
      {"FE2 O3", 2, {{"FE", 2.f}, {"O", 3.f}}},
      {"NA CL", 2, {{"NA", 1.f}, {"CL", 1.f}}},
  };
  for (const Case& c : cases) {
    // Each formula starts without a ZUNIT, so Z is taken as 1 and the cell content equals the
    // formula count.
    Tabrix_Start_Values::set_global_defaults();
    ASSERT_TRUE(AP::decode_chem_string(c.text, c.count)) << c.text;
    const CD::Crystal_Data& d = CD::crystal_data;
    ASSERT_EQ(d.species.size(), c.species.size()) << c.text;
    for (std::size_t i = 0; i < c.species.size(); ++i) {
      EXPECT_EQ(d.species[i].symbol, c.species[i].first) << c.text;
      EXPECT_FLOAT_EQ(d.species[i].formula_count, c.species[i].second) << c.text;
      EXPECT_FLOAT_EQ(d.species[i].cell_content, c.species[i].second) << c.text;
    }
    EXPECT_TRUE(d.CHEM_defined && d.Z_defined);
  }
  // The store still holds the last case of the table. Each species adds a blank, its symbol and a
  // count in seven columns.
  EXPECT_EQ(CD::crystal_data.cell_content_text, " NA   1.00 CL   1.00");

  // A wrong formula is said (twice for one word) and leaves the contents as they were.
  Lines screen = Screen([] { EXPECT_FALSE(AP::decode_chem_string("2H2O", 1)); });
  EXPECT_EQ(screen, (Lines{"     ... WRONG CHEMICAL FORMULA ...", "   "}));
  // The first word is good and the second is not. FE must not be kept on the strength of the
  // first, so the checks below look for the two species of NA CL.
  screen = Screen([] { EXPECT_FALSE(AP::decode_chem_string("FE2 3O", 2)); });
  EXPECT_EQ(screen, (Lines{"     ... WRONG CHEMICAL FORMULA ...", "   "}));
  EXPECT_EQ(CD::crystal_data.species.size(), 2u);
  EXPECT_EQ(CD::crystal_data.species[0].symbol, "NA");

  // ZUNIT before CHEM is used by it.
  Tabrix_Start_Values::set_global_defaults();
  // Z has to be stored before the formula is decoded, since the contents are multiplied at that
  // moment: 30 H times 4 gives 120, and 24 C times 4 gives 96.
  Screen([] { Tabrix_Crystal_Data_Keywords::zunit_keyword({"4"}); });
  ASSERT_TRUE(AP::decode_chem_string("C24 H30 N2 O4", 4));
  EXPECT_FLOAT_EQ(CD::crystal_data.species[1].cell_content, 120.f);
  EXPECT_EQ(CD::crystal_data.cell_content_text, " C  96.00 H 120.00 N   8.00 O  16.00");
}

TEST_F(TabrixCrystalDataTest, WaveLocksToAnAnode) {
  struct Case {
    std::string word;
    float wavelength;
    std::string anode;
  };
  // A number close to an anode's line takes the table's value: 1.54 is off by 0.0006 and becomes
  // 1.5406, 0.7107 is off by 0.0014 and becomes 0.70932. 1.50 is 0.04 away and stays as typed with
  // no anode. A name is read with or without the underscore.
  const std::vector<Case> cases = {
      {"X_CU", 1.5406f, "Cu"}, {"1.54", 1.5406f, "Cu"}, {"1.50", 1.50f, ""}, {"0.7107", 0.70932f, "Mo"},
      {"1.9", 1.9f, ""},       {"XNI", 1.65794f, "Ni"},
  };
  for (const Case& c : cases) {
    // An anode selected by one case would otherwise still be marked when the next expects none.
    Tabrix_Start_Values::set_global_defaults();
    ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::wave_keyword({c.word})) << c.word;
    EXPECT_FLOAT_EQ(CD::crystal_data.wavelength, c.wavelength) << c.word;
    EXPECT_EQ(Selected(), c.anode) << c.word;
    EXPECT_TRUE(CD::crystal_data.wavelength_defined);
    EXPECT_TRUE(TS::beam.beam_is_X_rays);
  }
  Tabrix_Start_Values::set_global_defaults();
  // A good wavelength is stored first, so the refusal that follows has something to spoil: anode,
  // value and flag must all survive it.
  Tabrix_Crystal_Data_Keywords::wave_keyword({"X_MO"});
  Lines screen = Screen([] { EXPECT_FALSE(Tabrix_Crystal_Data_Keywords::wave_keyword({"abc"})); });
  EXPECT_EQ(screen, (Lines{" ", "   >> Error reading file at line: WAVE !", " "}));
  EXPECT_EQ(Selected(), "Mo");
  EXPECT_FLOAT_EQ(CD::crystal_data.wavelength, 0.70932f);
  EXPECT_TRUE(CD::crystal_data.wavelength_defined);
}

TEST_F(TabrixCrystalDataTest, Beams) {
  struct Case {
    std::string line;
    std::string type;
    float wavelength;
    bool defined;
  };
  // The beam type is stored even when the rest does not help: after NEUT ABC the beam is neutrons
  // with no wavelength defined. A word that is neither neutrons nor electrons, such as GAMMA, ends
  // up as x-rays, and X without an anode gives no wavelength.
  const std::vector<Case> cases = {
      {"BEAM NEUT 1.2", "neutrons", 1.2f, true},  {"BEAM NEUT ABC", "neutrons", 0.f, false},
      {"BEAM ELECTRONS", "electrons", 0.f, false}, {"BEAM GAMMA", "x-rays", 0.f, false},
      {"BEAM X_MO", "x-rays", 0.70932f, true},    {"BEAM X", "x-rays", 0.f, false},
  };
  for (const Case& c : cases) {
    Tabrix_Start_Values::set_global_defaults();
    Lines screen = Screen([&] { Tabrix_Crystal_Data_Keywords::beam_keyword(Words(c.line)); });
    EXPECT_EQ(screen, Lines{"      . beam_type: " + c.type}) << c.line;
    EXPECT_TRUE(TS::beam.beam_defined);
    EXPECT_FLOAT_EQ(CD::crystal_data.wavelength, c.wavelength) << c.line;
    EXPECT_EQ(CD::crystal_data.wavelength_defined, c.defined) << c.line;
    EXPECT_EQ(TS::beam.beam_is_neutrons, c.type == "neutrons");
    EXPECT_EQ(TS::beam.beam_is_electrons, c.type == "electrons");
  }
  // WAVE keeps a neutron beam.
  Tabrix_Start_Values::set_global_defaults();
  // With neutrons in place the wavelength must not lock to an anode: 1.54 stays 1.54, where an
  // x-ray beam would have made it 1.5406.
  Screen([] { Tabrix_Crystal_Data_Keywords::beam_keyword({"NEUT"}); });
  Tabrix_Crystal_Data_Keywords::wave_keyword({"1.54"});
  EXPECT_TRUE(TS::beam.beam_is_neutrons);
  EXPECT_FLOAT_EQ(CD::crystal_data.wavelength, 1.54f);
}

TEST_F(TabrixCrystalDataTest, SpaceGroupAndContents) {
  Lines screen = Screen([] { Tabrix_Crystal_Data_Keywords::space_group_keyword("SPGR P 21/C"); });
  EXPECT_EQ(screen, (Lines{"   ", "    > SPACE GROUP : P 21/C"}));
  EXPECT_TRUE(CD::crystal_data.space_group_defined);

  screen = Screen([] {
    Tabrix_Crystal_Data_Keywords::sfac_keyword("SFAC C H N O", Words("SFAC C H N O"), [] { return std::string("96 120 8 16"); });
  });
  EXPECT_EQ(screen, (Lines{"   ", "    > SFAC C H N O"}));
  // A reference to the global store, so the checks further down see what each later keyword has
  // changed.
  const CD::Crystal_Data& d = CD::crystal_data;
  ASSERT_EQ(d.species.size(), 4u);
  EXPECT_FLOAT_EQ(d.species[1].cell_content, 120.f);
  // The three flags say where the contents came from and exclude each other. The CONT and CHEM
  // steps below check that each new source lowers the flag of the one before.
  EXPECT_TRUE(d.SFAC_defined && !d.CHEM_defined && !d.CONT_defined);

  // UNIT values that do not read change nothing.
  screen = Screen([] { EXPECT_FALSE(Tabrix_Crystal_Data_Keywords::sfac_keyword("SFAC C H", Words("SFAC C H"), [] { return std::string("1"); })); });
  EXPECT_EQ(screen.back(), " ");
  EXPECT_EQ(d.species.size(), 4u);

  // The contents are read in pairs of symbol and count, so the N at the end, having no count, is
  // dropped and two species remain. The text, however, is kept as the whole line.
  Screen([] { Tabrix_Crystal_Data_Keywords::cont_keyword("CONT C 24 H 30 N", Words("CONT C 24 H 30 N")); });
  ASSERT_EQ(d.species.size(), 2u);
  EXPECT_FLOAT_EQ(d.species[1].cell_content, 30.f);
  EXPECT_EQ(d.cell_content_text, "CONT C 24 H 30 N");
  EXPECT_TRUE(d.CONT_defined && !d.SFAC_defined);

  Screen([] { Tabrix_Crystal_Data_Keywords::chem_keyword("CHEM C24H30N2O4"); });
  EXPECT_EQ(d.species.size(), 4u);
  // No ZUNIT was given, so CHEM works with one formula unit.
  EXPECT_FLOAT_EQ(d.Z_unit, 1.f);
  EXPECT_TRUE(d.CHEM_defined && !d.CONT_defined);
}

TEST_F(TabrixCrystalDataTest, Atoms) {
  struct Case {
    std::string line;
    Lines screen;
  };
  // An su in brackets is read over: 0.1(2) is stored as 0.1. Biso and occupancy are printed when
  // they were given. Too few words and a word that cannot be read, 1/0 among them, give different
  // messages.
  const std::vector<Case> cases = {
      {"ATOM C1 C 0.1 0.2 0.3", {"   ", "    > ATOM:     C1     C  0.100000  0.200000  0.300000"}},
      {"ATOM C1 C 1/2 1/4 0.125 2.5 0.5",
       {"   ", "    > ATOM:     C1     C  0.500000  0.250000  0.125000  2.500000  0.500000"}},
      {"ATOM O2 O 0.1(2) 0.2 0.3(1) 1.1",
       {"   ", "    > ATOM:     O2     O  0.100000  0.200000  0.300000  1.100000"}},
      {"ATOM C1 C 0.1 0.2", {"   ", "    Warning: 5 arguments are mandatory for ATOM keyword ...", "   "}},
      {"ATOM C1 C 0.1 0.2 Q", {" ", "   >> Error reading file at line: ATOM !", " "}},
      {"ATOM C1 C 0.1 0.2 1/0", {" ", "   >> Error reading file at line: ATOM !", " "}},
  };
  for (const Case& c : cases) {
    Lines screen = Screen([&] { Tabrix_Crystal_Data_Keywords::atom_keyword(c.line, Words(c.line)); });
    EXPECT_EQ(screen, c.screen) << c.line;
  }
  EXPECT_EQ(CD::crystal_data.atoms.size(), 3u);  // a count rises only for an atom read whole
  // The second atom stored is the second case, whose line ends in an occupancy of 0.5.
  EXPECT_FLOAT_EQ(CD::crystal_data.atoms[1].occupancy, 0.5f);

  // The store stops at its capacity with one line.
  CD::crystal_data.atoms.resize(CD::Max_Atoms);
  Lines screen = Screen([] { Tabrix_Crystal_Data_Keywords::atom_keyword("ATOM X X 0 0 0", Words("ATOM X X 0 0 0")); });
  EXPECT_EQ(screen, Lines{"   => ATOM: at most 1000 atoms are kept: the line is skipped."});
  EXPECT_EQ(CD::crystal_data.atoms.size(), CD::Max_Atoms);
}

TEST_F(TabrixCrystalDataTest, ReflectionsGivenByHand) {
  // The cell is not known yet, so no d spacing can be worked out, but the reflection is stored all
  // the same: the next call brings the list to two.
  Lines screen = Screen([] { Tabrix_Crystal_Data_Keywords::hkl_keyword({"1", "0", "0"}, false, false); });
  EXPECT_EQ(screen, (Lines{"    > HKL:   1.00  0.00  0.00", "   ",
                           "     CELL parameters have to be known for d_hkl calculation ...", "   "}));
  Screen([] { Tabrix_Crystal_Data_Keywords::hkl_keyword({"2", "0", "0"}, false, false); });
  EXPECT_EQ(CD::crystal_data.hkl_list.size(), 2u);
  // The last argument marks keyboard entry: the two reflections held so far give way to this one.
  Screen([] { Tabrix_Crystal_Data_Keywords::hkl_keyword({"3", "0", "0"}, false, true); });
  ASSERT_EQ(CD::crystal_data.hkl_list.size(), 1u);  // at the keyboard each line replaces the entry
  EXPECT_FLOAT_EQ(CD::crystal_data.hkl_list[0][0], 3.f);
  // SF_HKL keeps its own list.
  screen = Screen([] { Tabrix_Crystal_Data_Keywords::hkl_keyword({"1", "1", "1"}, true, false); });
  EXPECT_EQ(screen.front(), "    > Structure factor calculation for :   1.00  1.00  1.00");
  EXPECT_EQ(CD::crystal_data.sf_hkl_list.size(), 1u);
  EXPECT_EQ(CD::crystal_data.hkl_list.size(), 1u);
  // The message names the keyword SFAC_HKL, not the SF_HKL of the argument files; the wording is
  // compared exactly.
  screen = Screen([] { Tabrix_Crystal_Data_Keywords::hkl_keyword({"1", "1"}, true, false); });
  EXPECT_EQ(screen, (Lines{"   ", "    Warning: 3 arguments are mandatory for SFAC_HKL keyword ...", "   "}));
  // The list is brought to its limit directly, so this one call meets the full store.
  CD::crystal_data.hkl_list.resize(CD::Max_Hand_Reflections);
  screen = Screen([] { Tabrix_Crystal_Data_Keywords::hkl_keyword({"1", "1", "1"}, false, false); });
  EXPECT_EQ(screen, Lines{"   => HKL: at most 1000 reflections are kept: the line is skipped."});
}

TEST_F(TabrixCrystalDataTest, VectorSupercellAndSymmetry) {
  Lines screen = Screen([] { Tabrix_Crystal_Data_Keywords::qvec_keyword("QVEC 1/2 0 +1/3", Words("QVEC 1/2 0 +1/3")); });
  EXPECT_EQ(screen, Lines{"    > QVEC:   0.50  0.00  0.33"});
  EXPECT_TRUE(CD::crystal_data.QVEC_defined);

  // A factor of 0 would leave no cell along that axis and is stored as 1, so 2 0 1 becomes 2, 1,
  // 1. The word after the three numbers sets the PCR flag.
  ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::supercell_keyword(Words("SUPERCELL 2 0 1 PCR")));
  EXPECT_EQ(CD::crystal_data.supercell_factors, (std::array<int, 3>{2, 1, 1}));
  EXPECT_TRUE(CD::crystal_data.supercell_PCR);
  // 1e30 reads as a number but does not fit an int, and converting it would be undefined in C++,
  // so the line has to be refused.
  Screen([] { EXPECT_FALSE(Tabrix_Crystal_Data_Keywords::supercell_keyword(Words("SUPERCELL 2 1e30 1"))); });

  // The text form is stored in small letters and without blanks, one string for each component.
  ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM -X+1/2, Y, -Z"));
  // Twelve numbers go row by row, three of the rotation and then the translation of that row. The
  // 4th number, 0.5, is therefore translation[0], and the 11th, -1, is rotation[2][2].
  ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM -1 0 0 0.5 0 1 0 0 0 0 -1 0"));
  // Refers to the vector itself, so it stays valid while operators are added; a reference to one
  // element might not.
  const auto& ops = CD::crystal_data.symmetry_operators;
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].text, (std::array<std::string, 3>{"-x+1/2", "y", "-z"}));
  EXPECT_TRUE(ops[0].as_text);
  EXPECT_FLOAT_EQ(ops[1].rotation[0][0], -1.f);
  EXPECT_FLOAT_EQ(ops[1].translation[0], 0.5f);
  EXPECT_FLOAT_EQ(ops[1].rotation[2][2], -1.f);
  // Without a comma the line is read as numbers, and three are not the twelve needed. This is a
  // reading error, unlike the component message checked next.
  screen = Screen([] { EXPECT_FALSE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM 1 0 0")); });
  EXPECT_EQ(screen, (Lines{" ", "   >> Error reading file at line: SYMM !", " "}));
  // An operator is kept only with its three components, none of them empty.
  for (const char* line : {"SYMM X, Y", "SYMM X", "SYMM X,,Z", "SYMM ,Y,X", "SYMM X,Y,Z,", "SYMM X,Y,Z,X"}) {
    screen = Screen([&] { EXPECT_FALSE(Tabrix_Crystal_Data_Keywords::symm_keyword(line)) << line; });
    EXPECT_EQ(screen, (Lines{"   ", "    ! Wrong SYMM operator: three components (x,y,z form) are needed !", "   "})) << line;
    EXPECT_EQ(ops.size(), 2u) << line;
  }
  // Blanks on either side of a comma and mixed letter case are accepted and must lead to the same
  // stored form.
  ASSERT_TRUE(Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM y , X+1/2 ,-z"));
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[2].text, (std::array<std::string, 3>{"y", "x+1/2", "-z"}));
  // Brought to its limit by resize, so that the next good operator is turned away with the
  // capacity message.
  CD::crystal_data.symmetry_operators.resize(CD::Max_Symmetry_Operators);
  screen = Screen([] { Tabrix_Crystal_Data_Keywords::symm_keyword("SYMM X,Y,Z"); });
  EXPECT_EQ(screen, Lines{"   => SYMM: at most 200 operators are kept: the line is skipped."});
}

TEST_F(TabrixCrystalDataTest, MatrixCheck) {
  bool integer = false;
  float det = 0.f;
  // The upper left block gives 0.5 * 0.5 - 0.5 * (-0.5) = 0.5 and the third axis leaves that
  // unchanged. The halves make the matrix non-integer.
  AP::check_matrice({{{0.5f, 0.5f, 0.f}, {-0.5f, 0.5f, 0.f}, {0.f, 0.f, 1.f}}}, integer, det);
  EXPECT_FALSE(integer);
  EXPECT_FLOAT_EQ(det, 0.5f);
  // An element off by 0.0005 still counts as whole, while 0.998 below, off by 0.002, does not: the
  // tolerance lies between the two.
  AP::check_matrice({{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 0.9995f}}}, integer, det);
  EXPECT_TRUE(integer);
  AP::check_matrice({{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 0.998f}}}, integer, det);
  // The flag was true from the call before, so this also shows that the check lowers it as well as
  // raising it.
  EXPECT_FALSE(integer);
}

}  // namespace
