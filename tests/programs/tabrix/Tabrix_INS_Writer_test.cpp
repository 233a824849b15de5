// The SHELXL instruction file of the current structure: the golden file of a P 21/c structure, the card layouts
// the other SHELX writers share, the lattice codes, the names after the structure file and the gate at the prompt.
#include "cif_writers/Tabrix_INS_Writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"
#include "tabrix_writer_support.hpp"

namespace {

namespace IW = Tabrix_INS_Writer;
namespace CS = ORVL_Crystallographic_Symmetry;
using vxtest::Lines;

class TabrixINSWriter : public tabrix_test::WriterTest {
 protected:
  TabrixINSWriter() : WriterTest("tabrix_ins_writer_") {}
};

TEST_F(TabrixINSWriter, P21cStructureGivesTheGoldenFileAndChangesNothing) {
  P21c();
  Tabrix_Input_Files::note_structure_file("data/p21c.cif", "CIF");
  std::filesystem::create_directory("data");
  const Tabrix_Crystal_Data::Crystal_Data before = Tabrix_Crystal_Data::crystal_data;
  const Lines screen = Capture(6, [] { IW::run_create_INS(); });
  EXPECT_EQ(screen, (Lines{"   ", "     >> data/p21c_CIF.INS file has been created.", "   "}));
  EXPECT_EQ(vxtest::ReadLines("data/p21c_CIF.INS"), vxtest::ReadLines(Golden("p21c_CIF.INS").string()));
  // The atom without B keeps its 0: the writer only reads the structure.
  EXPECT_EQ(Tabrix_Crystal_Data::crystal_data.atoms[3].Biso, before.atoms[3].Biso);
}

TEST_F(TabrixINSWriter, WithoutWavelengthZGroupOrSpeciesTheFileSaysSo) {
  Cell({5.f, 6.f, 7.f, 90.f, 90.f, 90.f});
  Atom("X1", "Fe", {0.25f, 0.25f, 0.25f}, 0.f);
  Capture(6, [] { IW::run_create_INS(); });
  EXPECT_EQ(vxtest::ReadLines("tabrix.ins"),
            (Lines{"TITL ", "CELL  0.71073   5.0000   6.0000   7.0000   90.000   90.000   90.000", "SFAC ?", "UNIT ?",
                   "ACTA", "BOND $H", "WPDB -2", "L.S. 4", "WGHT 0.2", "FVAR 0.1",
                   "X1          ?   0.25000   0.25000   0.25000  11.00000   0.03000", "HKLF  4", "END"}));
}

TEST_F(TabrixINSWriter, CardLayoutsSharedByTheSHELXWriters) {
  EXPECT_EQ(IW::CELL_line(0.f, {10.1234f, 11.5f, 12.f, 90.f, 98.76f, 90.f}),
            "CELL  0.71073  10.1234  11.5000  12.0000   90.000   98.760   90.000");
  EXPECT_EQ(IW::CELL_line(1.5406f, {10.1234f, 11.5f, 12.f, 90.f, 98.76f, 90.f}).substr(0, 13), "CELL  1.54060");
  EXPECT_EQ(IW::ZERR_line(4.f, {0.0012f, 0.0015f, 0.002f, 0.f, 0.01f, 0.f}),
            "ZERR     4.00   0.0012   0.0015   0.0020    0.000    0.010    0.000");
  EXPECT_EQ(IW::LATT_line(-1), "LATT     -1");
  std::vector<Tabrix_Crystal_Data::Species> s(4);
  const char* symbols[] = {"C", "H", "N", "O"};
  const float counts[] = {48.f, 64.f, 8.f, 4.f};
  for (std::size_t i = 0; i < 4; ++i) s[i] = {symbols[i], 0.f, counts[i]};
  EXPECT_EQ(IW::species_lines(s),
            (Lines{"SFAC  C      H      N      O     ", "UNIT    48.0   64.0    8.0    4.0"}));
  // The atom type finds its species in any case, a charge dropped when the ion itself is not listed.
  s.push_back({"FE3+", 0.f, 1.f});
  s.push_back({"CL", 0.f, 1.f});
  struct Case {
    std::string type;
    int index;
  };
  for (const Case& c : {Case{"c", 1}, Case{"Fe3+", 5}, Case{"Cl-", 6}, Case{"Cl", 6}, Case{"Zn", 0}}) {
    int index = 0;
    IW::get_SFAC_index(c.type, s, index);
    EXPECT_EQ(index, c.index) << c.type;
  }
  EXPECT_EQ(IW::atom_line("C1", 1, {0.12345f, 0.23456f, 0.34567f}, 1.f, 0.03f),
            "C1          1   0.12345   0.23456   0.34567  11.00000   0.03000");
}

TEST_F(TabrixINSWriter, LatticeCodesAndSymmetryCardsOfTheGroups) {
  struct Case {
    std::string symbol;
    int latt;
    std::size_t symm;
  };
  for (const Case& c : {Case{"P 1 21/c 1", 1, 1}, Case{"P 21 21 21", -1, 3}, Case{"C 1 2/c 1", 7, 1},
                        Case{"C 1 c 1", -7, 1}, Case{"I -4 2 d", -2, 7}, Case{"R -3", 3, 2},
                        Case{"F m -3 m", 4, 23}}) {
    CS::Space_Group g;
    CS::Set_SpaceGroup(c.symbol, g);
    EXPECT_EQ(Tabrix_Operator_Listing::get_SHELX_nlatt(g), c.latt) << c.symbol;
    const Lines symm = IW::SYMM_lines(g);
    EXPECT_EQ(symm.size(), c.symm) << c.symbol;
    for (const std::string& l : symm) EXPECT_EQ(l.size(), 55u) << c.symbol;
  }
  CS::Space_Group g;
  CS::Set_SpaceGroup("P 1 21/c 1", g);
  EXPECT_EQ(vx::rt::trim(IW::SYMM_lines(g).at(0)), "SYMM -x,y+1/2,-z+1/2");
}

TEST_F(TabrixINSWriter, OccupancyInTheFileConventionAndU) {
  CS::Space_Group g;
  CS::Set_SpaceGroup("P 1 21/c 1", g);
  Tabrix_Crystal_Data::Atom a;
  a.coord = {0.f, 0.f, 0.f};
  a.occupancy = 1.f;
  EXPECT_FLOAT_EQ(IW::occupancy_crys(a, &g), 0.5f);  // on the inversion centre: 2 of 4 positions
  a.coord = {0.1f, 0.2f, 0.3f};
  a.occupancy = 0.5f;
  EXPECT_FLOAT_EQ(IW::occupancy_crys(a, &g), 0.5f);
  EXPECT_FLOAT_EQ(IW::occupancy_crys(a, nullptr), 0.5f);
  a.Biso = 3.947842f;
  EXPECT_NEAR(IW::U_iso(a), 0.05f, 1e-7f);
  a.Biso = 0.f;
  EXPECT_NEAR(IW::U_iso(a), 0.03f, 1e-7f);
}

TEST_F(TabrixINSWriter, NamesAfterTheCIFAndTheControlFileBothWritten) {
  P21c();
  Tabrix_Input_Files::note_structure_file("struct.cif", "CIF");
  Tabrix_Input_Files::note_structure_file("mono.pcr", "PCR");
  const Lines screen = Capture(6, [] { IW::run_create_INS(); });
  EXPECT_EQ(tabrix_test::count_containing(screen, "struct_CIF.INS file has been created."), 1);
  EXPECT_EQ(tabrix_test::count_containing(screen, "mono_PCR.INS file has been created."), 1);
  EXPECT_EQ(vxtest::ReadLines("struct_CIF.INS"), vxtest::ReadLines("mono_PCR.INS"));
  struct Case {
    std::string input, kind, name;
  };
  for (const Case& c : {Case{"struct.cif", "CIF", "struct_CIF.INS"}, Case{"mono.cif", "cif", "mono_cif.INS"},
                        Case{"data/struct.cif", "CIF", "data/struct_CIF.INS"}, Case{"", "", "tabrix.ins"}}) {
    EXPECT_EQ(IW::named_after(c.input, c.kind, ".INS", "tabrix.ins"), c.name) << c.input;
  }
}

TEST_F(TabrixINSWriter, AFileThatCannotBeWrittenIsSaidAndLeavesNothing) {
  P21c();
  std::filesystem::create_symlink("/dev/full", "tabrix.ins.part");
  Lines screen;
  bool written = true;
  screen = Capture(6, [&] { written = IW::create_INS_file("tabrix.ins", ""); });
  EXPECT_FALSE(written);
  EXPECT_FALSE(std::filesystem::exists("tabrix.ins"));
  EXPECT_EQ(tabrix_test::count_containing(screen, "tabrix.ins"), 1);
}

}  // namespace
