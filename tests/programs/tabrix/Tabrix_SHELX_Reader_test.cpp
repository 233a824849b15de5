// The SHELX reader: files written by cctbx's SHELX writer read as cctbx reads them back, the listing of a .res
// file, the LATT and SYMM operators, the CELL and NO_OUT modes, the unique labels, the SFAC positions, and broken
// files that change nothing.
#include "readers/Tabrix_SHELX_Reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Output_Requests.hpp"
#include "model/Tabrix_Crystal_Size.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "rt/stop.hpp"
#include "support/listing_support.hpp"

namespace SR = Tabrix_SHELX_Reader::Test_Writes;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace TC = Tabrix_Cell;
namespace IF = Tabrix_Input_Files::Test_Writes;
using vxtest::Lines;

namespace {

// Ends with a slash because the file names are appended as plain text.
const std::string Data = std::string(VX_TEST_DATA_DIR) + "/tabrix/shelx_reader/";

// The reader puts its results into global records of several modules, so a test sees whatever was
// read before it. The fixture clears them before and after each test, and tests that read several
// independent files call Reset themselves in between.
class TabrixSHELXReaderTest : public vxtest::UnitListingTest {
 protected:
  TabrixSHELXReaderTest() : UnitListingTest("tabrix_shelx_reader_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Reset();
  }
  // The records are cleared while the base class is still set up, the reverse of the order in
  // SetUp.
  void TearDown() override {
    Reset();
    UnitListingTest::TearDown();
  }
  // Everything a read can leave behind must be listed here: cell, crystal data, group, operators,
  // atom list and the record of the file. A record that is left out would carry values from one
  // case to the next and could make a failed read look successful. The output requests are cleared
  // too, so Q_peaks has to be set after this call.
  static void Reset() {
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
    CD::reset_crystal_data();
    Tabrix_Crystal_Size::reset_crystal_size();
    Tabrix_Space_Group::forget_current_space_group();
    IF::input_files = IF::Input_Files{};
    IF::shelx_record = IF::SHELX_Record{};
    SR::shelx_operators = SR::SHELX_Operators{};
    ORVL_Atoms::Release_Atom_List(SR::current_atom_list);
    Tabrix_Output_Requests::reset_output_requests();
    Tabrix_Crystal_Size::reset_crystal_size();
  }
  // Returns the listing of unit 6, and the reader's own answer through the pointer when the caller
  // wants it. The two are separate because a refused file still writes its message.
  Lines Read(const std::string& file, const std::string& mode, bool* ok = nullptr) {
    bool result = false;
    Lines out = Capture(6, [&] { result = SR::read_INS_input_file(file, mode); });
    if (ok != nullptr) *ok = result;
    return out;
  }
  // Binary mode keeps the text byte for byte, which the cases with control characters and with cut
  // lines need.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

// Compares complete lines, so the column positions of the listing are checked along with the
// values.
bool Has(const Lines& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// The structures of the cctbx fixtures as cctbx reads them back: cell, group, sites, occupancies, U, multiplicity.
TEST_F(TabrixSHELXReaderTest, CctbxFilesGiveTheStructureCctbxReadsBack) {
  // The sign of LATT tells whether the structure has a centre at the origin: positive is centric,
  // negative acentric. Its absolute value gives the lattice type, so -7 is an acentric C lattice.
  // The field symm is the number of SYMM lines, without the identity.
  struct Case {
    std::string name;
    int latt, symm;
    std::string centric;
  };
  for (const Case& c : {Case{"p21c_cctbx", 1, 1, "centric"}, Case{"c2_cctbx", -7, 1, "acentric"},
                        Case{"i4mmm_cctbx", 2, 7, "centric"}, Case{"fm3m_cctbx", 4, 23, "centric"}}) {
    Reset();
    bool ok = false;
    (void)Read(Data + c.name + ".ins", "ALL", &ok);
    ASSERT_TRUE(ok) << c.name;
    const IF::SHELX_Record& s = IF::shelx_record;
    EXPECT_EQ(s.latt, c.latt) << c.name;
    EXPECT_EQ(s.symm_count, c.symm) << c.name;
    EXPECT_EQ(s.centric_text, c.centric) << c.name;
    // Additional lattice points by the absolute value of LATT: none for P (1), one for I (2), two
    // for R (3), three for F (4) and one each for A, B and C (5 to 7). Entry 0 only fills the
    // place.
    const int centring[] = {0, 0, 1, 2, 3, 1, 1, 1};
    // The operators held are the SYMM lines, one more for the centre if LATT is positive, and the
    // centring translations. For fm3m_cctbx that is 23 + 1 + 3 = 27, for c2_cctbx 1 + 0 + 1 = 2.
    EXPECT_EQ(static_cast<int>(SR::shelx_operators.text.size()), c.symm + (c.latt > 0) + centring[std::abs(c.latt)])
        << c.name;
    const CD::Crystal_Data& d = CD::crystal_data;
    // Each line of the expected file begins with a key that decides how the rest is read. Lines
    // with another key are passed over without a message.
    std::ifstream in(Data + c.name + ".expected");
    std::string line;
    std::size_t atom = 0;
    while (std::getline(in, line)) {
      std::istringstream w(line);
      std::string key;
      w >> key;
      if (key == "cell") {
        for (std::size_t k = 0; k < 6; ++k) {
          float v = 0.f;
          w >> v;
          EXPECT_NEAR(d.cell_parameters[k], v, 1e-4f) << c.name << " cell " << k;
        }
      } else if (key == "group") {
        int number = 0, order = 0;
        w >> number >> order;
        EXPECT_TRUE(d.space_group_defined) << c.name;
        EXPECT_EQ(Tabrix_Space_Group::current_space_group.Number, number) << c.name;
        EXPECT_EQ(Tabrix_Space_Group::current_space_group.Multiplicity, order) << c.name;
      } else if (key == "atom") {
        std::string label;
        float x = 0, y = 0, z = 0, occ = 0, u = 0;
        int m = 0;
        w >> label >> x >> y >> z >> occ >> u >> m;
        // Ends the test before an index beyond the atoms read; the order of the atoms must be the
        // same in both files.
        ASSERT_LT(atom, d.atoms.size()) << c.name;
        const CD::Atom& a = d.atoms[atom++];
        // Only the reader's label is put in capitals, so the expected file has to hold capitals
        // already.
        EXPECT_EQ(vx::rt::upper(a.label), label) << c.name;
        EXPECT_NEAR(a.coord[0], x, 1e-5f) << c.name << " " << label;
        EXPECT_NEAR(a.coord[1], y, 1e-5f) << c.name << " " << label;
        EXPECT_NEAR(a.coord[2], z, 1e-5f) << c.name << " " << label;
        EXPECT_NEAR(a.occupancy, occ, 1e-3f) << c.name << " " << label;
        // The reference gives U and the calculator keeps B = 8 pi^2 U; 8 pi^2 is 78.95684.
        EXPECT_NEAR(a.Biso, 78.95684f * u, 1e-4f) << c.name << " " << label;
        EXPECT_EQ(a.multiplicity, m) << c.name << " " << label;
      }
    }
    // Finds atoms that the reader has and the reference lacks. It also fails for a structure with
    // atoms if the expected file could not be opened, as the count then stays at 0.
    EXPECT_EQ(atom, d.atoms.size()) << c.name;
  }
}

// The listing of a .res file: its lines as the reader gives them, the group, multiplicities, the occupancy of
// an atom on an inversion centre, free variables, riding and anisotropic atoms, Q peaks and SIZE behind END.
TEST_F(TabrixSHELXReaderTest, ResFileListingAndStructure) {
  const Lines out = Read(Data + "p21c_example.res", "ALL");
  for (const std::string& l : {
           std::string("    . TITL: p21c_example in P2(1)/c"),
           std::string("    . CELL:     7.1000    8.2000    9.3000   90.0000  101.5000   90.0000"),
           std::string("                0.0012    0.0013    0.0015    0.0000    0.0110    0.0000"),
           std::string("    . WAVE:    1.54178"), std::string("    . Z:      4"),
           std::string("    . LATT:  1 (centric )"), std::string("   . Number of symmetry operations: 2"),
           std::string("       #  1: -X          1/2+Y       1/2-Z"),
           std::string("       #  2: -X          -Y          -Z"),
           std::string("       >> SPACE GROUP : P 1 21/c 1"), std::string("    . SFAC:   C   H   O   FE"),
           std::string("    . UNIT:    8.0   8.0   4.0   2.0"), std::string("   . FVAR: 0.51234 0.60000"),
           std::string("      2 O1   O      0.50000   0.00000   0.50000   0.50000   0.05000   2   1.00000   0.00000"
                       "   0.00000   0.00000   0.00000   0.00000   0.00000"),
       }) {
    EXPECT_TRUE(Has(out, l)) << "missing: [" << l << "]";
  }
  const CD::Crystal_Data& d = CD::crystal_data;
  ASSERT_EQ(d.atoms.size(), 5u);  // the Q peak behind END is not an atom
  EXPECT_EQ(d.current_space_group_symbol, "P 1 21/c 1");
  EXPECT_EQ(Tabrix_Space_Group::current_space_group.Number, 14);
  // U is 0.05, and 78.95684 x 0.05 = 3.947842.
  EXPECT_FLOAT_EQ(d.atoms[1].Biso, 3.947842f);
  EXPECT_FLOAT_EQ(d.atoms[1].occupancy, 1.f);
  EXPECT_EQ(d.atoms[1].multiplicity, 2);
  // SHELX writes the occupancy already reduced by the site symmetry, the calculator keeps both
  // values. O1 sits on a centre with 2 of the 4 equivalent positions, so the factor 0.5 becomes
  // 0.5 x 4 / 2 = 1, the full occupancy checked above.
  EXPECT_FLOAT_EQ(d.atoms[1].occ_factor, 0.5f);
  EXPECT_NEAR(d.atoms[2].occupancy, 0.6f, 1e-6f);  // 21.0: free variable 2
  EXPECT_TRUE(d.atoms[3].aniso);
  // SHELX orders the values U11, U22, U33, U23, U13, U12, while the calculator keeps U12 at index
  // 3. Copying them in the order of the file would put U23 here.
  EXPECT_FLOAT_EQ(d.atoms[3].Uaniso[3], 0.003f);  // U12 from the sixth SHELX value
  // A riding atom gives a multiple of the equivalent U of its parent: 1.2 x 0.02541, times 8 pi^2,
  // is about 2.408. The tolerance is wide because 0.02541 is itself rounded.
  EXPECT_NEAR(d.atoms[4].Biso, 78.95684f * 1.2f * 0.02541f, 2e-3f);  // riding on C1
  EXPECT_FLOAT_EQ(d.wavelength, 1.54178f);
  EXPECT_TRUE(d.size_defined);  // a lower-case SIZE line behind END
  EXPECT_FLOAT_EQ(d.crystal_size[0], 0.3f);
  EXPECT_EQ(d.species.size(), 4u);
  EXPECT_TRUE(IF::input_files.ins_file_read);
  // For a monoclinic cell the volume is a b c sin(beta): 7.1 x 8.2 x 9.3 x sin(101.5) = 530.576.
  EXPECT_NEAR(TC::current_cell.volume, 530.576f, 0.01f);

  // With Q_PEAKS the peak behind END is read too.
  Reset();
  // Set behind Reset, which would clear the request again.
  Tabrix_Output_Requests::Test_Writes::output_requests.Q_peaks = true;
  (void)Read(Data + "p21c_example.res", "ALL");
  EXPECT_EQ(CD::crystal_data.atoms.size(), 6u);
}

TEST_F(TabrixSHELXReaderTest, AcentricSymmPartsAndZeroZ) {
  const Lines out = Read(Data + "latt_m1_zerr0.ins", "ALL");
  EXPECT_TRUE(Has(out, "    . LATT: -1 (acentric )"));
  EXPECT_TRUE(Has(out, "   . Number of symmetry operations: 3"));
  ASSERT_EQ(SR::shelx_operators.xyz.size(), 3u);
  // Each component is kept as text padded with blanks to twelve characters, so the blanks belong
  // to the expected value.
  EXPECT_EQ(SR::shelx_operators.xyz[1][0], "-y          ");
  EXPECT_EQ(SR::shelx_operators.xyz[1][1], "x-y         ");
  EXPECT_EQ(SR::shelx_operators.xyz[1][2], "z+1/3       ");
  // Z is kept in three places, by the reader and as an integer and a real number in the crystal
  // data; they must agree.
  EXPECT_EQ(SR::zerr_z, 1);
  EXPECT_EQ(CD::crystal_data.Z_unit_integer, 1);
  EXPECT_FLOAT_EQ(CD::crystal_data.Z_unit, 1.f);
}

// LATT 2 lists its SYMM texts, the centre and the centring; the SYMM count is the file's.
TEST_F(TabrixSHELXReaderTest, CentringOperatorsFollowTheSymmLines) {
  const Lines out = Read(Data + "i4mmm_cctbx.ins", "ALL");
  EXPECT_TRUE(Has(out, "    . LATT:  2 (centric / I centred)"));
  const std::vector<std::string>& t = SR::shelx_operators.text;
  ASSERT_EQ(t.size(), 9u);
  // The operators the reader adds itself follow those of the file, so the first added one has the
  // index 7. Their spelling is fixed, the centre in capitals and the translation in small letters.
  EXPECT_EQ(t[7], "-X,-Y,-Z");
  EXPECT_EQ(t[8], "x+1/2,y+1/2,z+1/2");
  EXPECT_EQ(IF::shelx_record.symm_count, 7);
  EXPECT_EQ(IF::shelx_record.lattice_text, "I centred)");
  // Fortran formats for listing the SFAC and UNIT lines; the repeat count, here 2, is the same in
  // both.
  EXPECT_EQ(IF::shelx_record.sfac_format, "(a,2(2x,a))");
  EXPECT_EQ(IF::shelx_record.unit_format, "(a,2F6.1)");
}

// Mode CELL takes the cell items and leaves the group, the atoms and the content as they were; a second read
// gives the volume of the new cell.
TEST_F(TabrixSHELXReaderTest, CellModeTakesOnlyTheCell) {
  (void)Read(Data + "p21c_example.res", "ALL");
  // Copied before the second read, which overwrites the current cell.
  const float first_volume = TC::current_cell.volume;
  const Lines out = Read(Data + "fm3m_cctbx.ins", "CELL");
  const CD::Crystal_Data& d = CD::crystal_data;
  EXPECT_FLOAT_EQ(d.cell_parameters[0], 5.64f);
  EXPECT_TRUE(Has(out, "    . WAVE:    0.71070"));
  EXPECT_EQ(d.current_space_group_symbol, "P 1 21/c 1");
  EXPECT_EQ(d.atoms.size(), 5u);
  EXPECT_EQ(d.species.size(), 4u);
  // Still the operators of the first file, its one SYMM line and the centre; the cubic file would
  // have left 27.
  EXPECT_EQ(SR::shelx_operators.text.size(), 2u);
  EXPECT_EQ(IF::shelx_record.latt, 1);
  EXPECT_TRUE(IF::input_files.cell_from_SHELX_file);
  EXPECT_NE(TC::current_cell.volume, first_volume);
  // A stale volume would stay at 530.576 beside the new edges; 5.64 cubed is 179.406.
  EXPECT_NEAR(TC::current_cell.volume, 5.64f * 5.64f * 5.64f, 0.01f);
}

// Mode NO_OUT lists nothing and keeps the atom list with labels made unique.
TEST_F(TabrixSHELXReaderTest, NoOutKeepsTheAtomListWithUniqueLabels) {
  // The label C1 occurs three times with O1 in between, so the numbering has to go on across
  // another atom. The wanted labels are C10, C11, O1 and C12.
  const std::string file = Write("dup.res",
                                 "TITL dup\nCELL 0.71073 5 6 7 90 90 90\nZERR 2 0 0 0 0 0 0\nLATT -1\nSFAC C O\n"
                                 "UNIT 6 2\nFVAR 1.0\nC1 1 0.1 0.1 0.1 11.0 0.02\nC1 1 0.2 0.1 0.1 11.0 0.02\n"
                                 "O1 2 0.3 0.1 0.1 11.0 0.02\nC1 1 0.4 0.1 0.1 11.0 0.02\nHKLF 4\nEND\n");
  bool ok = false;
  const Lines out = Read(file, "NO_OUT", &ok);
  ASSERT_TRUE(ok);
  for (const std::string& l : out) EXPECT_TRUE(vx::rt::trim(l).empty() || l.find("TITL") == std::string::npos) << l;
  EXPECT_FALSE(Has(out, "    . TITL: dup"));
  // Ends the test if the list is shorter, as the loop below reads the atoms 1 to 4 by number; the
  // list counts from 1, unlike the vector of the calculator's atoms.
  ASSERT_EQ(SR::current_atom_list.Atom_Count, 4);
  std::vector<std::string> labels;
  for (int j = 1; j <= 4; ++j) labels.push_back(vx::rt::trim(SR::current_atom_list.Atoms(j).Label.view()));
  EXPECT_EQ(labels, (std::vector<std::string>{"C10", "C11", "O1", "C12"}));
  EXPECT_EQ(CD::crystal_data.atoms[0].label, "C1");  // the calculator's own atoms keep the file's labels
  EXPECT_EQ(SR::zerr_z, 2);
  // Another mode releases the list.
  (void)Read(file, "ALL");
  EXPECT_EQ(SR::current_atom_list.Atom_Count, 0);
}

TEST(TabrixSHELXLabels, UniqueWithinFourCharacters) {
  struct Case {
    std::vector<std::string> in, out;
  };
  // A label that occurs once stays as it is, repeated ones get a number counted from 0. The
  // eleventh N1 becomes N110, which just fits into four characters. C12A is full already, so its
  // last character is replaced and gives C120 and C121.
  const std::vector<Case> cases = {
      {{"C1", "C1", "O1", "C1"}, {"C10", "C11", "O1", "C12"}},
      {{"C1", "C1", "C10"}, {"C12", "C11", "C10"}},  // C10 is taken by the third atom
      {{"C12A", "C12A"}, {"C120", "C121"}},          // four characters: the tail gives way
      {{"N1", "N1", "N1", "N1", "N1", "N1", "N1", "N1", "N1", "N1", "N1", "N1"},
       {"N10", "N11", "N12", "N13", "N14", "N15", "N16", "N17", "N18", "N19", "N110", "N111"}},
      {{"O1", "O2"}, {"O1", "O2"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> l = c.in;
    // The labels are changed in place, so the loop works on a copy and the case keeps its input
    // for the comparison and the message.
    SR::make_unique_SHELX_labels(l);
    EXPECT_EQ(l, c.out) << c.in[0];
    // SHELX atom names have at most four characters; a longer one could not be written back into a
    // SHELX file.
    for (const std::string& s : l) EXPECT_LE(s.size(), 4u) << s;
  }
}

TEST_F(TabrixSHELXReaderTest, SfacIndexOfASymbol) {
  (void)Read(Data + "p21c_example.res", "ALL");
  struct Case {
    std::string symbol;
    int before, index;
  };
  // The index counts from 1 in the order of the SFAC line, C H O FE, and the letter case of the
  // symbol does not matter. N is not on that line, so its index keeps the value it had before the
  // call, 2. A caller must therefore set the index beforehand.
  for (const Case& c : {Case{"C", 0, 1}, Case{"O", 0, 3}, Case{"Fe", 0, 4}, Case{"FE", 0, 4}, Case{"N", 2, 2},
                        Case{"", 3, 3}}) {
    int index = c.before;
    SR::get_SFAC_index(c.symbol, index);
    EXPECT_EQ(index, c.index) << c.symbol;
  }
}

// Broken files: each gives its message or reads what it holds; a file without a usable cell changes nothing.
TEST_F(TabrixSHELXReaderTest, BrokenFilesNeverLeaveAHalfReadStructure) {
  std::ifstream in(Data + "p21c_example.res");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The file cut after every line: before its CELL line nothing is taken, nor when the cut falls between a
  // continued atom line and its continuation.
  for (std::size_t n = 1; n <= lines.size(); ++n) {
    // A cubic structure is put in place before each read. If a refused file had already stored
    // part of its own values, the edge of 3 or the group P m -3 m would be gone.
    Reset();
    CD::crystal_data.cell_defined = true;
    CD::crystal_data.cell_parameters = {3, 3, 3, 90, 90, 90};
    CD::crystal_data.space_group_defined = true;
    CD::crystal_data.current_space_group_symbol = "P m -3 m";
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += lines[i] + "\n";
    bool ok = false;
    (void)Read(Write("cut.res", text), "ALL", &ok);
    // An equals sign at the end of a line announces a continuation, and the cut has just removed
    // it.
    const bool dangling = lines[n - 1].back() == '=';
    // The CELL line is the second of the file, so n = 1 holds the title only. From n = 2 on a
    // shortened file counts as readable, even without SFAC, atoms or END, unless it ends in a
    // dangling continuation.
    EXPECT_EQ(ok, n >= 2 && !dangling) << n;
    if (!ok) {
      EXPECT_FLOAT_EQ(CD::crystal_data.cell_parameters[0], 3.f) << n;
      EXPECT_EQ(CD::crystal_data.current_space_group_symbol, "P m -3 m") << n;
      EXPECT_TRUE(CD::crystal_data.space_group_defined) << n;
    }
  }
  // The field ok is the answer expected of the reader; line need only be part of a line of the
  // listing, whether that is a message or a normal item.
  struct Case {
    std::string name, text;
    bool ok;
    std::string line;  // a line the listing holds
  };
  const std::string head = "TITL t\nCELL 0.71073 5 6 7 90 90 90\n";
  // The value 1e39 is beyond a float, whose largest is about 3.4e38; 1e308 still fits a double but
  // not a float. The angles 30, 30 and 100 close no cell because 30 + 30 is less than 100. The
  // code -21 with a second free variable of 1.5 means -1 x (1.5 - 1) = -0.5, a negative occupancy.
  // The binary case gives its length explicitly, since a string made from the bare literal would
  // end at its zero byte.
  const std::vector<Case> cases = {
      {"no_cell", "TITL t\nLATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/no_cell.ins: no CELL line with the wavelength and six cell parameters. The file is not read !"},
      {"bad_cell", "TITL t\nCELL 0.71073 5 6 -7 90 90 90\nEND\n", false,
       "/bad_cell.ins: bad c in CELL: -7. The file is not read !"},
      // Every number a value of a crystal or none: each refused by its instruction or atom and its value.
      {"zero_length", "TITL t\nCELL 0.71073 0 6 7 90 90 90\nEND\n", false,
       "/zero_length.ins: bad a in CELL: 0. The file is not read !"},
      {"angle_200", "TITL t\nCELL 0.71073 5 6 7 200 90 90\nEND\n", false,
       "/angle_200.ins: bad alpha in CELL: 200. The file is not read !"},
      {"open_cell", "TITL t\nCELL 0.71073 5 6 7 30 30 100\nEND\n", false,
       "/open_cell.ins: bad cell parameters in CELL: the angles close no cell. The file is not read !"},
      {"infinite_length", "TITL t\nCELL 0.71073 5 6 1e39 90 90 90\nEND\n", false,
       "/infinite_length.ins: bad c in CELL: 1e39. The file is not read !"},
      {"infinite_zerr", head + "ZERR 4 0.001 1e308 0.001 0 0 0\nLATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/infinite_zerr.ins: bad e.s.d. of b in ZERR: 1e308. The file is not read !"},
      {"infinite_site", head + "LATT 1\nSFAC C\nUNIT 1\nC1 1 0 1e39 0 11 0.02\nEND\n", false,
       "/infinite_site.ins: Bad number 1e39 of atom C1 (line 6). The file is not read !"},
      {"infinite_u", head + "LATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 1e39\nEND\n", false,
       "/infinite_u.ins: Bad number 1e39 of atom C1 (line 6). The file is not read !"},
      // Each value named as the file writes it, not as it was converted.
      {"capital_exponent", "TITL t\nCELL 0.71073 5 6 7 90 90 1.0E39\nEND\n", false,
       "/capital_exponent.ins: bad gamma in CELL: 1.0E39. The file is not read !"},
      {"negative_wavelength", "TITL t\nCELL -0.710730 5 6 7 90 90 90\nEND\n", false,
       "/negative_wavelength.ins: bad wavelength in CELL: -0.710730. The file is not read !"},
      {"negative_z", head + "ZERR -4 0.001 0.001 0.001 0 0 0\nLATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/negative_z.ins: bad Z in ZERR: -4. The file is not read !"},
      {"infinite_unit", head + "LATT 1\nSFAC C O\nUNIT 4 1e39\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/infinite_unit.ins: bad number in UNIT: 1e39. The file is not read !"},
      {"negative_unit", head + "LATT 1\nSFAC C O\nUNIT -4.0 2\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/negative_unit.ins: bad number in UNIT: -4.0. The file is not read !"},
      {"infinite_fvar", head + "LATT 1\nSFAC C\nUNIT 1\nFVAR 1.0 1e39\nC1 1 0 0 0 21 0.02\nEND\n", false,
       "/infinite_fvar.ins: bad number in FVAR: 1e39. The file is not read !"},
      {"negative_coded_occupancy", head + "LATT 1\nSFAC C\nUNIT 1\nFVAR 1.0 1.5\nC1 1 0 0 0 -21 0.02\nEND\n", false,
       "/negative_coded_occupancy.ins: Negative occupancy -21 of atom C1 (line 7). The file is not read !"},
      {"text_in_site", head + "LATT 1\nSFAC C\nUNIT 1\nC1 1 0 abc 0 11 0.02\nO1 1 0 0 0 11 0.02\nEND\n", false,
       "/text_in_site.ins: Bad number abc of atom C1 (line 6). The file is not read !"},
      {"short_atom", head + "LATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02 0.02 0.02\nEND\n", false,
       "/short_atom.ins: Atom C1 with 7 values, neither an isotropic nor an anisotropic atom (line 6). The file is not"},
      {"negative_occupancy", head + "LATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 -0.5 0.02\nEND\n", false,
       "/negative_occupancy.ins: Negative occupancy -0.5 of atom C1 (line 6). The file is not read !"},
      {"bad_symm_text", head + "LATT 1\nSYMM x,y,w\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/bad_symm_text.ins: SYMM x,y,w: Invalid character... w in operator string. The file is not read !"},
      {"unknown_latt", head + "LATT 9\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nEND\n", true, "    . LATT:  9 (centric / )"},
      {"text_latt", head + "LATT P\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/text_latt.ins: bad number in LATT: P. The file is not read !"},
      // An item that is no number leaves no instruction half read.
      {"text_in_cell", "TITL t\nCELL 0.71073 5 6 seven 90 90 90\nEND\n", false,
       "/text_in_cell.ins: bad number in CELL: seven. The file is not read !"},
      {"text_in_zerr", head + "ZERR 4 0.001 0.001 O.001 0 0 0\nLATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/text_in_zerr.ins: bad number in ZERR: O.001. The file is not read !"},
      {"text_in_unit", head + "LATT 1\nSFAC C O\nUNIT 4 two\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/text_in_unit.ins: bad number in UNIT: two. The file is not read !"},
      {"text_in_fvar", head + "LATT 1\nSFAC C\nUNIT 1\nFVAR 1.0 x\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/text_in_fvar.ins: bad number in FVAR: x. The file is not read !"},
      // The title and the remarks are free text: a keyword in them is no instruction.
      {"words_in_remarks", "TITL no cell line\nREM unit cell of 2000 reflections, symmetry from latt\n"
                           "CELL 0.71073 5 6 7 90 90 90\nLATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nEND\n",
       true, "    . SFAC:   C"},
      // A remark after "!" is no item.
      {"remarks", "TITL t\nCELL 0.71073 5 6 7 90 90 90 ! at 100 K\nLATT 1 !centric\nSFAC C\nUNIT 1 ! one C\n"
                  "C1 1 0 0 0 11 0.02\nEND\n", true, "    . SFAC:   C"},
      {"bad_symm", head + "LATT 1\nSYMM a,b\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\nEND\n", false,
       "/bad_symm.ins: SYMM a,b: Invalid character... a in operator string. The file is not read !"},
      {"bad_sfac", head + "LATT 1\nSFAC C\nUNIT 1\nC1 5 0 0 0 11 0.02\nEND\n", false,
       "/bad_sfac.ins: SFAC number 5 out of range (line 6). The file is not read !"},
      {"real_sfac", head + "LATT 1\nSFAC C\nUNIT 1\nC1 2.0 0 0 0 11 0.02\nEND\n", false,
       "/real_sfac.ins: SFAC number 2.0 out of range (line 6). The file is not read !"},
      {"large_occupancy_code", head + "LATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 2.5E6 0.02\nEND\n", false,
       "/large_occupancy_code.ins: Occupancy code 2.5E6 out of range (line 6). The file is not read !"},
      {"no_end", head + "LATT 1\nSFAC C\nUNIT 1\nC1 1 0 0 0 11 0.02\n", true, "    . SFAC:   C"},
      {"long_line", head + "LATT 1\nSFAC C\nUNIT 1\nC1 1 0.1 0.2 0.3 11 0.02 " + std::string(300, 'x') + "\nEND\n",
       true, "    . SFAC:   C"},
      {"binary", head + std::string("LATT 1\n\x01\xff\xfe\x00\x80garbage\nSFAC C\nUNIT 1\nEND\n", 37), true,
       "    . SFAC:   C"},
      {"bad_size", head + "LATT 1\nSFAC C\nUNIT 1\nSIZE 0.1 x 0.3\nEND\n", false,
       "/bad_size.ins: bad number in SIZE: x. The file is not read !"},
      {"negative_size", head + "LATT 1\nSFAC C\nUNIT 1\nSIZE 0.1 0.2 0.3\nEND\nSIZE 0.1 -0.2 0.3\n", false,
       "/negative_size.ins: bad number in SIZE: -0.2. The file is not read !"},
      {"infinite_size", head + "LATT 1\nSFAC C\nUNIT 1\nsize 1E39,0.2,0.3\nEND\n", false,
       "/infinite_size.ins: bad number in SIZE: 1E39. The file is not read !"},
  };
  for (const Case& c : cases) {
    // Leaves the cell undefined, which the check of cell_defined below relies on; only a group is
    // put in place afterwards, and a refused file must not touch it.
    Reset();
    CD::crystal_data.current_space_group_symbol = "P m -3 m";
    CD::crystal_data.space_group_defined = true;
    bool ok = false;
    const Lines out = Read(Write(c.name + ".ins", c.text), "ALL", &ok);
    EXPECT_EQ(ok, c.ok) << c.name;
    bool found = false;
    // The messages begin with the path of the work directory, which changes from run to run, so
    // the expected text starts at the slash before the file name and is searched for within the
    // line.
    for (const std::string& l : out) found = found || l.find(c.line) != std::string::npos;
    EXPECT_TRUE(found) << c.name << ": " << c.line;
    if (!ok) {
      EXPECT_EQ(CD::crystal_data.current_space_group_symbol, "P m -3 m") << c.name;
      EXPECT_FALSE(CD::crystal_data.cell_defined) << c.name;
    }
  }
  // A group the operators do not make leaves no group behind, not the one of the file before.
  Reset();
  // The other side of the rule tested above: a refused file keeps the earlier group, but a file
  // that is read replaces the structure. Its operator 2x,y,z makes no space group, so the flag set
  // here has to be cleared; otherwise the new cell would be used with P m -3 m.
  CD::crystal_data.current_space_group_symbol = "P m -3 m";
  CD::crystal_data.space_group_defined = true;
  (void)Read(Write("no_group.ins", head + "LATT 1\nSYMM 2x,y,z\nSFAC C\nUNIT 1\nEND\n"), "ALL");
  EXPECT_FALSE(CD::crystal_data.space_group_defined);
}

TEST_F(TabrixSHELXReaderTest, AnEmptyFileStopsTheProgram) {
  const std::string file = Write("empty.ins", "");
  // Stays 0 if the reader returns normally, so the check for 1 also proves that the stop was
  // requested.
  int code = 0;
  const Lines out = Capture(6, [&] {
    // The stop arrives as an exception. It is caught inside the captured function so that Capture
    // ends in the usual way and returns the lines written before the stop.
    try {
      SR::read_INS_input_file(file, "ALL");
    } catch (const vx::rt::Stop_Request& s) {
      code = s.code();
    }
  });
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(Has(out, "   > No lines could be read. Program will be stopped"));
}

}  // namespace
