// The control-file and PowderCELL readers: the engine's comment lines found in their order, the atoms with their
// anisotropic lines passed over, the site occupancies from the first atom, the CEL line order with its three
// messages, and broken files (no markers, cut at every line, binary bytes, too many atoms) that read what they can.
#include "readers/Tabrix_PCR_CEL_Readers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace R = Tabrix_PCR_CEL_Readers;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
using vxtest::Lines;

namespace {

std::vector<std::string> fixture_lines(const std::string& name) {
  std::vector<std::string> lines;
  EXPECT_TRUE(R::read_text_lines(std::string(VX_TEST_DATA_DIR) + "/tabrix/structure_files/" + name, lines)) << name;
  return lines;
}

int count_containing(const Lines& lines, const std::string& text) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(text) != std::string::npos;
  return n;
}

class TabrixPCRCELReaders : public tabrix_test::ClearedListingTest {
 protected:
  TabrixPCRCELReaders() : ClearedListingTest("tabrix_pcr_cel_readers_") {}
  void Reset() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Cell::reset_cell();
    Tabrix_Space_Group::forget_current_space_group();
    Tabrix_Input_Files::Test_Writes::input_files = Tabrix_Input_Files::Input_Files{};
  }
  Lines PCR(const std::vector<std::string>& lines) {
    return Capture(6, [&] { R::read_PCR_input_file(lines); });
  }
  Lines CEL(const std::vector<std::string>& lines) {
    return Capture(6, [&] { R::read_CEL_input_file(lines, "x.cel"); });
  }
};

TEST_F(TabrixPCRCELReaders, AControlFileGivesTitleWavelengthAtomsGroupAndCell) {
  const Lines out = PCR(fixture_lines("fe_oxide_nt2.pcr"));
  const CD::Crystal_Data& d = CD::crystal_data;
  EXPECT_EQ(d.job_title, " IRON OXIDE TEST");
  EXPECT_TRUE(d.wavelength_defined);
  EXPECT_FLOAT_EQ(d.wavelength, 1.54056f);
  ASSERT_EQ(d.atoms.size(), 3u);  // the three lines after O1's N_t = 2 are not atoms
  EXPECT_EQ(d.atoms[0].label, "Fe1");
  EXPECT_EQ(d.atoms[0].type, "FE3+");
  EXPECT_EQ(d.atoms[2].label, "O2");
  EXPECT_FLOAT_EQ(d.atoms[2].coord[1], 0.4f);
  EXPECT_FLOAT_EQ(d.atoms[2].Biso, 0.9f);
  EXPECT_TRUE(d.space_group_defined);
  EXPECT_EQ(d.current_space_group_symbol, "P 21/c");
  EXPECT_TRUE(Tabrix_Cell::cell_known);
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.b, 6.125f);
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.beta, 95.f);
  // A general position, an inversion centre at half the control-file Occ, a half-occupied general position.
  const std::vector<int> mult = {4, 2, 4};
  const std::vector<float> occ = {1.f, 1.f, 0.5f};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.atoms[i].multiplicity, mult[i]) << d.atoms[i].label;
    EXPECT_FLOAT_EQ(d.atoms[i].occupancy, occ[i]) << d.atoms[i].label;
  }
  for (const std::string& line : {std::string("  . TITL:  IRON OXIDE TEST"), std::string("  > WAVE:    1.54056"),
                                  std::string("  > ATOM:    Fe1  FE3+  0.10000  0.20000  0.30000  0.50000  1.00000"),
                                  std::string("  > ATOM:     O1     O  0.00000  0.00000  0.00000  0.80000  0.50000"),
                                  std::string("  > Space group : P 21/c"),
                                  std::string("  > CELL PARAMETERS:     5.0340    6.1250   13.7520   90.0000   95.0000   90.0000")}) {
    EXPECT_EQ(count_containing(out, line), 1) << line;
  }
}

TEST_F(TabrixPCRCELReaders, TheFirstAtomScalesTheOccupanciesUnlessThereIsNothingToScaleBy) {
  struct Case {
    std::string first_occ;
    float first, second;
  };
  // A partly occupied first atom scales every atom (it is taken as full); an Occ of 0 scales none.
  const std::vector<Case> cases = {{"1.00000", 1.f, 0.5f}, {"0.50000", 1.f, 1.f}, {"0.00000", 0.f, 0.5f}};
  for (const Case& c : cases) {
    Reset();
    std::vector<std::string> lines = fixture_lines("fe_oxide_nt2.pcr");
    for (std::string& l : lines) {
      if (l.rfind("Fe1 ", 0) == 0) l.replace(l.find("1.00000"), 7, c.first_occ);
    }
    PCR(lines);
    ASSERT_EQ(CD::crystal_data.atoms.size(), 3u);
    EXPECT_FLOAT_EQ(CD::crystal_data.atoms[0].occupancy, c.first) << c.first_occ;
    EXPECT_FLOAT_EQ(CD::crystal_data.atoms[2].occupancy, c.second) << c.first_occ;
  }
}

TEST_F(TabrixPCRCELReaders, ARejectedSymbolGivesAMessageAndNoOccupancies) {
  std::vector<std::string> lines = fixture_lines("fe_oxide_nt2.pcr");
  for (std::string& l : lines) {
    if (l.find("<--Space group symbol") != std::string::npos) l = "Q 99/z                   <--Space group symbol";
  }
  const Lines out = PCR(lines);
  EXPECT_EQ(count_containing(out, "Space group not recognised: no site multiplicities and occupancies."), 1);
  ASSERT_EQ(CD::crystal_data.atoms.size(), 3u);
  EXPECT_FLOAT_EQ(CD::crystal_data.atoms[2].occupancy, 1.f);  // as it was
  EXPECT_TRUE(Tabrix_Cell::cell_known);                        // the cell line still follows the group line
}

TEST_F(TabrixPCRCELReaders, FilesWithoutTheMarkersKeepWhatWasKnown) {
  CD::crystal_data.job_title = "old";
  PCR(fixture_lines("pcr_without_markers.pcr"));
  EXPECT_EQ(CD::crystal_data.job_title, "");  // no COMM line: a blank title
  EXPECT_FALSE(CD::crystal_data.wavelength_defined);
  EXPECT_TRUE(CD::crystal_data.atoms.empty());
  EXPECT_FALSE(CD::crystal_data.space_group_defined);
  EXPECT_FALSE(Tabrix_Cell::cell_known);
  // The good file cut after every line: whatever it reads, never an atom it did not reach nor a cell without its
  // group line; binary bytes read nothing.
  const std::vector<std::string> all = fixture_lines("fe_oxide_nt2.pcr");
  for (std::size_t n = 0; n <= all.size(); ++n) {
    Reset();
    PCR(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(n)));
    EXPECT_LE(CD::crystal_data.atoms.size(), 3u) << n;
    EXPECT_EQ(Tabrix_Cell::cell_known, n + 2 >= all.size()) << n;  // from the marker line on
  }
  Reset();
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  PCR({bytes, bytes, std::string(300, '\xff')});
  EXPECT_TRUE(CD::crystal_data.atoms.empty());
  EXPECT_FALSE(Tabrix_Cell::cell_known);
}

TEST_F(TabrixPCRCELReaders, AnAtomCountBeyondTheListIsCut) {
  std::vector<std::string> lines = {"COMM big", "! Lambda1", "1.5406", "!Nat", "1001", "!Atom"};
  for (int i = 0; i < 1001; ++i) {
    lines.push_back("C" + std::to_string(i) + " C 0.1 0.2 0.3 1.0 1.0 0 0 0 0");
    lines.emplace_back("  0.00 0.00 0.00 0.00 0.00");
  }
  const Lines out = PCR(lines);
  EXPECT_EQ(CD::crystal_data.atoms.size(), CD::Max_Atoms);
  EXPECT_EQ(count_containing(out, "Too many atoms: only the first 1000 are read."), 1);
}

TEST_F(TabrixPCRCELReaders, PowderCellLinesInTheirOrder) {
  // The atom lines of 5, 6 and 7 words; a file without NATOM holds one atom; "cell" in small letters.
  CEL({"cell 5.4309 5.4309 5.4309 90 90 90", "natom 3", "Si1 14 0 0 0", "Si2 14 0.25 0.25 0.25 0.5",
       "O1 8 0.5 0.5 0.5 0.25 0.8", "rgnr 227"});
  const CD::Crystal_Data& d = CD::crystal_data;
  ASSERT_EQ(d.atoms.size(), 3u);
  EXPECT_EQ(d.atoms[0].type, "Si");
  EXPECT_FLOAT_EQ(d.atoms[0].occupancy, 1.f);
  EXPECT_FLOAT_EQ(d.atoms[0].Biso, 0.f);  // unchanged
  EXPECT_FLOAT_EQ(d.atoms[1].occupancy, 0.5f);
  EXPECT_FLOAT_EQ(d.atoms[2].occupancy, 0.25f);
  EXPECT_FLOAT_EQ(d.atoms[2].Biso, 0.8f);
  EXPECT_EQ(d.atoms[2].type, "O");
  EXPECT_TRUE(d.space_group_defined);
  ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group());
  EXPECT_EQ(Tabrix_Space_Group::current_space_group.Number, 227);
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.a, 5.4309f);

  Reset();
  CEL({"CELL 4 4 4 90 90 90", "Fe 26 0 0 0", "RGNR 229"});
  ASSERT_EQ(CD::crystal_data.atoms.size(), 1u);
  EXPECT_EQ(CD::crystal_data.atoms[0].type, "Fe");
  EXPECT_TRUE(CD::crystal_data.space_group_defined);
}

TEST_F(TabrixPCRCELReaders, BrokenPowderCellFilesSayWhereAndKeepWhatCameBefore) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
    bool cell;
    std::size_t atoms;
  };
  const std::vector<Case> cases = {
      {{}, " Error reading x.cel at line 1 (CELL).", false, 0},
      {{"SPGR P 1"}, " Error reading x.cel at line 1 (CELL).", false, 0},
      {{"CELL 4 4 x 90 90 90"}, " Error reading x.cel at line 1 (CELL).", false, 0},
      {{"CELL 4 4 4 90 90 90"}, " Error reading x.cel at line 2 (natom).", true, 0},
      {{"CELL 4 4 4 90 90 90", "NATOM two"}, " Error reading x.cel at line 2 (natom).", true, 0},
      {{"CELL 4 4 4 90 90 90", "NATOM 2", "Si 14 0 0", "Si 14 0 0 0"}, "  > Problem reading x.cel file. Wrong format ?", true, 0},
      {{"CELL 4 4 4 90 90 90", "NATOM 2", "Si 14 0 0 0", "Si 14 a 0 0"}, "  > Problem reading x.cel file. Wrong format ?", true, 1},
      {{"CELL 4 4 4 90 90 90", "NATOM 2", "Si 14 0 0 0"}, "", true, 1},  // cut short: the atoms it gave
      {{"CELL 4 4 4 90 90 90", "Si 14 0 0 0"}, " Error reading x.cel (rgnr).", true, 1},
  };
  for (const Case& c : cases) {
    Reset();
    const Lines out = CEL(c.lines);
    const std::string first = c.lines.empty() ? "(empty)" : c.lines.back();
    if (!c.message.empty()) {
      EXPECT_EQ(out, (Lines{"   ", "  " + c.message, "   "})) << first;
    }
    EXPECT_EQ(Tabrix_Cell::cell_known, c.cell) << first;
    EXPECT_EQ(CD::crystal_data.atoms.size(), c.atoms) << first;
    EXPECT_FALSE(CD::crystal_data.space_group_defined) << first;
  }
  // An atomic number outside the table leaves the type; a rejected group number leaves the group as it was.
  Reset();
  CD::crystal_data.atoms.resize(1);
  CD::crystal_data.atoms[0].type = "Xx";
  CD::crystal_data.current_space_group_symbol = "P 1";
  CD::crystal_data.space_group_defined = true;
  CEL({"CELL 4 4 4 90 90 90", "Q1 140 0 0 0", "RGNR 999"});
  EXPECT_EQ(CD::crystal_data.atoms[0].type, "Xx");
  EXPECT_EQ(CD::crystal_data.current_space_group_symbol, "P 1");
  EXPECT_TRUE(CD::crystal_data.space_group_defined);
}

TEST_F(TabrixPCRCELReaders, ElementSymbolsByAtomicNumber) {
  std::string s = "??";
  for (const auto& [Z, symbol] : std::vector<std::pair<int, std::string>>{{1, "H"}, {14, "Si"}, {26, "Fe"}, {105, "Ha"}}) {
    R::get_element_symbol_from_Z(Z, s);
    EXPECT_EQ(s, symbol) << Z;
  }
  s = "keep";
  R::get_element_symbol_from_Z(0, s);
  R::get_element_symbol_from_Z(108, s);  // the last entries are pseudo-elements of lower numbers
  EXPECT_EQ(s, "keep");
}

}  // namespace
