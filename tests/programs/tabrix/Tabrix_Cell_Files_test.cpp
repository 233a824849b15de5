// The PowderCELL and CaRIne cell files: their names after the structure file read, the silicon files byte for byte
// (TABs and the single bytes of ISO 8859-1 in the .ACE), the rhombohedral description line, the .CEL read back,
// numbers too wide for their fields, and the listing of the cell's metrics without its scratch file.
#include "cif_writers/Tabrix_Cell_Files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "readers/Tabrix_Input_Files.hpp"
#include "readers/Tabrix_PCR_CEL_Readers.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace CF = Tabrix_Cell_Files;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace IF = Tabrix_Input_Files::Test_Writes;
namespace fs = std::filesystem;
using vxtest::Lines;

namespace {

// Binary mode keeps TABs, line ends and single bytes above 127 untouched for the comparison. A
// file that cannot be opened gives an empty text, which then differs from the golden one.
std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A golden file less its first line, the banner.
std::string golden_bytes(const std::string& name) {
  // The search stops at the first line end. Without one, npos + 1 wraps to 0 and the whole text is
  // returned.
  const std::string all = bytes_of(fs::path(VX_TEST_DATA_DIR) / "tabrix/structure_files" / name);
  return all.substr(all.find('\n') + 1);
}

// Puts the cell, the group, the noted file names and the WRITE_CELL option back to their starting
// state, since all of them outlive a test and influence the files written.
class TabrixCellFiles : public tabrix_test::ClearedFolderListingTest {
 protected:
  TabrixCellFiles() : ClearedFolderListingTest("tabrix_cell_files_") {}
  void Reset() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Cell::reset_cell();
    Tabrix_Space_Group::forget_current_space_group();
    IF::input_files = IF::Input_Files{};
    Tabrix_Cell_Files::Test_Writes::WRITE_CELL_cart = false;
  }
  // The smallest structure the writers need: a cubic cell, a group marked as defined and one fully
  // occupied atom whose coordinates keep their default.
  static void Silicon() {
    CD::Crystal_Data& d = CD::crystal_data;
    Tabrix_Cell::set_cell({5.4309f, 5.4309f, 5.4309f, 90.f, 90.f, 90.f});
    d.current_space_group_symbol = "F d -3 m";
    d.space_group_defined = true;
    d.atoms.resize(1);
    d.atoms[0].label = "Si1";
    d.atoms[0].type = "Si";
    d.atoms[0].occupancy = 1.f;
  }
};

// The name is that of the structure file without its last extension, then "_cif", "_ins" or
// "_pcr", then the new extension. "data/x.y.cif" thus keeps its folder and the inner dot and gives
// "data/x.y_cif.CEL".
TEST_F(TabrixCellFiles, NamesFollowTheCIFTheSHELXOrTheControlFileRead) {
  EXPECT_EQ(CF::cell_file_name(".CEL"), "");
  EXPECT_EQ(Capture(6, [] { CF::CREATE_CEL_FROM_CIF(); }), (Lines{"   ", "   ! A CIF file has to be read first !", "   "}));
  // The refusal must not leave a file behind in the folder.
  for (const auto& e : fs::directory_iterator(fs::current_path())) EXPECT_NE(e.path().extension(), ".CEL");
  IF::note_structure_file("job", "INS");
  EXPECT_EQ(CF::cell_file_name(".CEL"), "job_ins.CEL");
  IF::note_structure_file("data/x.y.cif", "CIF");
  EXPECT_EQ(CF::cell_file_name(".CEL"), "data/x.y_cif.CEL");
  IF::note_structure_file("z.res", "INS");  // read later, but the CIF names the files
  EXPECT_EQ(CF::cell_file_name(".ACE"), "data/x.y_cif.ACE");
  // The noted CIF would go on deciding the name, so it has to be forgotten before the control file
  // can be tested.
  IF::input_files = IF::Input_Files{};
  IF::note_structure_file("fe.pcr", "PCR");
  EXPECT_EQ(CF::cell_file_name(".ACE"), "fe_pcr.ACE");
}

TEST_F(TabrixCellFiles, SiliconFilesByteForByte) {
  Silicon();
  IF::note_structure_file("si.cif", "CIF");
  EXPECT_EQ(Capture(6, [] { CF::CREATE_CEL_FROM_CIF(); }), (Lines{"   ", "     >> si_cif.CEL file has been created.", "   "}));
  EXPECT_EQ(bytes_of("si_cif.CEL"), golden_bytes("silicon_cif.CEL"));
  // The name of the written file is noted as well, so that later commands can refer to it.
  EXPECT_EQ(IF::input_files.cel_file_name, "si_cif.CEL");
  Capture(6, [] { CF::CREATE_ACE_FROM_CIF(); });
  EXPECT_EQ(bytes_of("si_cif.ACE"), golden_bytes("silicon_cif.ACE"));
  EXPECT_EQ(IF::input_files.ace_file_name, "si_cif.ACE");
}

// Covers what the fixed-width fields cannot hold and a type that is no element symbol.
TEST_F(TabrixCellFiles, TwoAtomsAChargeAndFieldsTooNarrow) {
  Silicon();
  CD::crystal_data.atoms.resize(2);
  CD::crystal_data.atoms[1].label = "Fe1";
  CD::crystal_data.atoms[1].type = "Fe3+";
  // With five decimals 10000 needs 11 characters. It overflows the ten columns of the .CEL and the
  // eight of the .ACE, and each field is filled with stars across its own width.
  CD::crystal_data.atoms[1].coord = {10000.f, 0.5f, 0.25f};
  CD::crystal_data.atoms[1].occupancy = 0.5f;
  std::vector<std::string> cel;
  const Lines said = Capture(6, [&] { cel = CF::CEL_file_lines(); });
  ASSERT_EQ(cel.size(), 5u);
  EXPECT_EQ(cel[1], "natom    2");
  EXPECT_EQ(cel[3], "Fe    0**********   0.50000   0.25000   0.50000");
  // The charge makes "Fe3+" unknown as an element, so the atom is still written, with atomic
  // number 0, and the listing says so.
  EXPECT_EQ(said, (Lines{"   ", "    ! No element has the symbol Fe3+: atomic number 0 written for Fe1", "   "}));
  const std::vector<std::string> ace = CF::ACE_file_lines("x.ACE");
  // Here the type keeps its charge in the first column while the second reads "0+", and the
  // occupancy has two decimals instead of five.
  EXPECT_EQ(ace.back(), "Fe3+\t0+\t********\t0.50000\t0.25000\t1\t0.50");
}

// An R group can be described on two kinds of axes, so the file has to say which one its cell
// uses. P -3 m 1 has the same hexagonal cell as the first case but no such choice, and gets the
// general line.
TEST_F(TabrixCellFiles, RhombohedralGroupsSayTheirAxes) {
  struct Case {
    std::string group;
    std::array<float, 6> cell;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"R -3 m", {5.f, 5.f, 14.f, 90.f, 90.f, 120.f}, "Hexagonal description"},
      {"R -3 m:R", {5.f, 5.f, 5.f, 60.f, 60.f, 60.f}, "Trigonal description"},
      {"P -3 m 1", {5.f, 5.f, 14.f, 90.f, 90.f, 120.f}, "Only Non Equivalent Positions are listed"},
  };
  for (const Case& c : cases) {
    Reset();
    Tabrix_Cell::set_cell(c.cell);
    CD::crystal_data.current_space_group_symbol = c.group;
    CD::crystal_data.space_group_defined = true;
    const std::vector<std::string> ace = CF::ACE_file_lines("x.ACE");
    // Guards the index 16 used below, the seventeenth line of the file.
    ASSERT_GE(ace.size(), 17u);
    EXPECT_EQ(ace[16], c.line) << c.group;
  }
}

// Writes a .CEL, clears the stores and reads it again, so that writer and reader are checked
// against each other.
TEST_F(TabrixCellFiles, TheCELFileReadsBack) {
  Silicon();
  CD::crystal_data.atoms.resize(2);
  CD::crystal_data.atoms[1] = CD::crystal_data.atoms[0];
  CD::crystal_data.atoms[1].type = "O";
  // These fractions are exact in binary and in five decimals, so the coordinates can be compared
  // for equality after the round trip.
  CD::crystal_data.atoms[1].coord = {0.25f, 0.5f, 0.75f};
  CD::crystal_data.atoms[1].occupancy = 0.5f;
  IF::note_structure_file("si.cif", "CIF");
  Capture(6, [] { CF::CREATE_CEL_FROM_CIF(); });
  // A copy and not a reference, because Reset() empties the original before the comparison.
  const CD::Crystal_Data written = CD::crystal_data;
  std::vector<std::string> lines;
  ASSERT_TRUE(Tabrix_PCR_CEL_Readers::read_text_lines("si_cif.CEL", lines));
  // Without this the values compared below could be those still in memory instead of those read
  // from the file.
  Reset();
  Capture(6, [&] { Tabrix_PCR_CEL_Readers::read_CEL_input_file(lines, "si_cif.CEL"); });
  ASSERT_EQ(CD::crystal_data.atoms.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(CD::crystal_data.atoms[i].type, written.atoms[i].type);
    EXPECT_EQ(CD::crystal_data.atoms[i].coord, written.atoms[i].coord);
    EXPECT_FLOAT_EQ(CD::crystal_data.atoms[i].occupancy, written.atoms[i].occupancy);
  }
  EXPECT_FLOAT_EQ(Tabrix_Cell::current_cell.a, 5.4309f);
  ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group());
  // 227 is the number of F d -3 m, so the group survived the round trip along with the cell and
  // the atoms.
  EXPECT_EQ(Tabrix_Space_Group::current_space_group.Number, 227);
}

// The word CART_C sets an option that lasts beyond the call, so the three calls depend on their
// order.
TEST_F(TabrixCellFiles, TheMetricsListingLeavesNoScratchFile) {
  Silicon();
  const Lines out = Capture(6, [] { CF::run_write_cell({"CART_C"}); });
  ASSERT_GT(out.size(), 10u);
  EXPECT_NE(std::find(out.begin(), out.end(), "           Metric information:"), out.end());
  for (const std::string& l : out) EXPECT_TRUE(l == "   " || l.rfind("   ", 0) == 0) << l;
  EXPECT_FALSE(fs::exists("orvl_cell.out"));
  EXPECT_TRUE(CF::WRITE_CELL_cart);
  // A later WRITE_CELL without words keeps the option; a word that is not CART clears it.
  EXPECT_EQ(Capture(6, [] { CF::run_write_cell({}); }).size(), out.size());
  const Lines plain = Capture(6, [] { CF::run_write_cell({"X"}); });
  EXPECT_FALSE(CF::WRITE_CELL_cart);
  // With the option cleared the listing must change; otherwise the flag would have no visible
  // effect.
  EXPECT_NE(plain, out);
}

}  // namespace
