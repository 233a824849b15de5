// The SHELXL instruction file of the current structure: the golden file of a P 21/c structure, the card layouts
// the other SHELX writers share, the lattice codes, the names after the structure file and the gate at the prompt.
#include "cif_writers/Tabrix_INS_Writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "programs/tabrix/model_test_access.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/Tabrix_Operator_Listing.hpp"
#include "tabrix_writer_support.hpp"

namespace {

namespace IW = Tabrix_INS_Writer;
namespace CS = ORVL_Crystallographic_Symmetry;
using vxtest::Lines;

// SHELXL instruction files are written from a structure held in the global crystal data and
// compared with golden files, with literal cards and with what another reader made of them. A test
// fills the structure through the fixture helpers, runs the writer while unit 6 is captured, and
// then reads the file back from the working directory. The single card builders, such as those for
// cell, species, symmetry and occupancy, are also called directly with small inputs. Because the
// structure is global, a test that writes two different ones must reset it in between.
class TabrixINSWriter : public tabrix_test::WriterTest {
 protected:
  TabrixINSWriter() : WriterTest("tabrix_ins_writer_") {}
};

TEST_F(TabrixINSWriter, P21cStructureGivesTheGoldenFileAndChangesNothing) {
  P21c();
  Tabrix_Input_Files::note_structure_file("data/p21c.cif", "CIF");
  // The output goes beside the structure file, so its folder has to exist before the writer runs.
  std::filesystem::create_directory("data");
  // A copy by value, taken before the run, so that a change made by the writer would show.
  const Tabrix_Crystal_Data::Crystal_Data before = Tabrix_Crystal_Data::Test_Writes::crystal_data;
  const Lines screen = Capture(6, [] { IW::run_create_INS(); });
  EXPECT_EQ(screen, (Lines{"   ", "     >> data/p21c_CIF.INS file has been created.", "   "}));
  EXPECT_EQ(vxtest::ReadLines("data/p21c_CIF.INS"), vxtest::ReadLines(Golden("p21c_CIF.INS").string()));
  // The atom without B keeps its 0: the writer only reads the structure.
  EXPECT_EQ(Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms[3].Biso, before.atoms[3].Biso);
}

// What cctbx's SHELX reader makes of the golden files (tools/tabrix/check_shelx.py): for each file, the group's
// order and per atom the label, site, site occupancy and U, against the structure the file was written from.
struct Reference_Atom {
  // Stands in capitals in the reference, so the structure's own label is raised to upper case
  // before comparing.
  std::string label;
  std::array<float, 3> x{};
  float occupancy = 0.f, U = 0.f;
};
struct Reference_File {
  // Stays 0 when the reference has no group entry for the file, which then fails the check of the
  // order.
  int order = 0;
  std::vector<Reference_Atom> atoms;
};
// Reads the reference text line by line. A "# file" line sets the current file, and the group and
// atom lines after it are stored under that name until the next one; other lines are passed over.
std::map<std::string, Reference_File> CctbxReference() {
  std::map<std::string, Reference_File> out;
  std::string file;
  for (const std::string& l : vxtest::ReadLines(tabrix_test::WriterTest::Golden("shelx_cctbx_reference.txt").string())) {
    std::istringstream in(l);
    std::string word;
    in >> word;
    // The prefix "# file " is seven characters long, so the name starts at index 7.
    if (word == "#" && l.rfind("# file ", 0) == 0) file = l.substr(7);
    if (word == "group") out[file].order = std::stoi(l.substr(l.find("order ") + 6));
    if (word == "atom") {
      Reference_Atom a;
      std::string type;
      in >> a.label >> type >> a.x[0] >> a.x[1] >> a.x[2] >> a.occupancy >> a.U;
      // The type was read only to step over its column; it is not kept.
      out[file].atoms.push_back(a);
    }
  }
  return out;
}

// Fills the global structure with rock salt: four formula units in an F-centred cell and both
// atoms on special positions, which tests the occupancy factor far from 1. It appends species and
// atoms, so the structure must be empty beforehand.
void NaCl() {
  Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Test_Writes::crystal_data;
  d.job_title = "NaCl";
  d.Z_unit = 4.f;
  d.Z_defined = true;
  tabrix_test::WriterTest::Cell({5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f});
  tabrix_test::WriterTest::Group("F m -3 m");
  for (const char* s : {"NA", "CL"}) d.species.push_back({s, 1.f, 4.f});
  d.SFAC_defined = true;
  tabrix_test::add_atom("Na1", "Na", {0.f, 0.f, 0.f});
  // The helper appends to the same global list, so the last element is the atom just added.
  d.atoms.back().Biso = 1.2f;
  tabrix_test::add_atom("Cl1", "Cl", {0.5f, 0.5f, 0.5f});
  d.atoms.back().Biso = 0.9f;
}

TEST_F(TabrixINSWriter, SHELXReadsTheWrittenStructureBack) {
  const std::map<std::string, Reference_File> reference = CctbxReference();
  for (const char* name : {"p21c_CIF.INS", "nacl_CIF.INS"}) {
    // Both structures go into the same record; without the reset the second would be added to the
    // first.
    Reset();
    std::string(name) == "nacl_CIF.INS" ? NaCl() : P21c();
    // Rebuilds the input name from the golden name: p21c_CIF.INS gives p21c.cif, which the writer
    // with kind CIF turns back into p21c_CIF.INS.
    const std::string input = std::string(name).substr(0, std::string(name).find('_')) + ".cif";
    Capture(6, [&] { IW::create_INS_file(input, "CIF"); });
    EXPECT_EQ(vxtest::ReadLines(name), vxtest::ReadLines(Golden(name).string())) << name;
    const auto at = reference.find(name);
    ASSERT_NE(at, reference.end()) << name;
    const Tabrix_Crystal_Data::Crystal_Data& d = Tabrix_Crystal_Data::Test_Writes::crystal_data;
    // F m -3 m has 48 point operations times 4 lattice points, 192 in all; P 21/c has 4.
    EXPECT_EQ(at->second.order, std::string(name) == "nacl_CIF.INS" ? 192 : 4) << name;
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(at->second.atoms.size(), d.atoms.size()) << name;
    for (std::size_t i = 0; i < d.atoms.size(); ++i) {
      const Reference_Atom& r = at->second.atoms[i];
      EXPECT_EQ(r.label, vx::rt::upper(d.atoms[i].label));
      // The tolerance matches the five decimals of the coordinates in the file.
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(r.x[k], d.atoms[i].coord[k], 1e-5f) << r.label;
      // The site occupancy, whatever the site; the five decimals of the SHELX occupancy count G/m times over it
      // (1/48 written 0.02083 reads back 0.99984 on a 4-fold site of F m -3 m).
      EXPECT_NEAR(r.occupancy, d.atoms[i].occupancy, 3e-4f) << r.label;
      EXPECT_NEAR(r.U, IW::U_iso(d.atoms[i]), 1e-5f) << r.label;
    }
  }
}

// Without species the sites give them, a charge dropped, with their atoms in the cell and Z 1; with no site either
// the cards say so, and there is no ZERR.
TEST_F(TabrixINSWriter, WithoutWavelengthZGroupOrSpeciesTheFileSaysSo) {
  // Only the cell is given. The wavelength of the CELL card then becomes 0.71073, and no LATT or
  // SYMM card is expected.
  Cell({5.f, 6.f, 7.f, 90.f, 90.f, 90.f});
  const Lines head = {"TITL ", "CELL  0.71073   5.0000   6.0000   7.0000   90.000   90.000   90.000"};
  const Lines fixed = {"ACTA", "BOND $H", "WPDB -2", "L.S. 4", "WGHT 0.2", "FVAR 0.1"};
  const Lines tail = {"HKLF  4", "END"};
  // Joins groups of cards, so that the two expected files differ only in the parts that depend on
  // the atoms.
  auto file = [](std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  Capture(6, [] { IW::run_create_INS(); });
  // With no sites to count, both species cards carry a question mark.
  EXPECT_EQ(vxtest::ReadLines("tabrix.ins"), file({head, {"SFAC ?", "UNIT ?"}, fixed, tail}));
  Atom("X1", "Fe", {0.25f, 0.25f, 0.25f}, 0.f);
  Atom("X2", "O2-", {0.5f, 0.f, 0.f}, 0.f);
  Atom("X3", "Fe", {0.f, 0.5f, 0.f}, 0.f);
  // Writes the same file name again; the second content replaces the first.
  Capture(6, [] { IW::run_create_INS(); });
  // Two Fe sites and one O2- site give UNIT 2.0 and 1.0, the charge being dropped from the symbol.
  // The occupancy 11.00000 is 10 + 1, the SHELX way of holding a value of 1 fixed, and the B of 0
  // gives U 0.03.
  EXPECT_EQ(vxtest::ReadLines("tabrix.ins"),
            file({head, {"ZERR     1.00   0.0000   0.0000   0.0000    0.000    0.000    0.000", "SFAC  FE     O     ",
                         "UNIT     2.0    1.0"},
                  fixed,
                  {"X1          1   0.25000   0.25000   0.25000  11.00000   0.03000",
                   "X2          2   0.50000   0.00000   0.00000  11.00000   0.03000",
                   "X3          1   0.00000   0.50000   0.00000  11.00000   0.03000"},
                  tail}));
}

TEST_F(TabrixINSWriter, CardLayoutsSharedByTheSHELXWriters) {
  // A wavelength of 0 counts as not given and is written as 0.71073.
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
  // The index counts from 1 in the order of the list, as on the atom cards. Fe3+ is listed itself
  // and gives 5; Cl- is not, so it is found as CL at 6; Zn has no entry and gives 0.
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
  // The sign of the code is negative for a group without inversion centre. The SYMM cards leave
  // out the identity, the centring and what the inversion generates: F m -3 m has 48 operations,
  // half of them 24, less the identity 23; P 21 21 21 keeps 4 - 1 = 3.
  for (const Case& c : {Case{"P 1 21/c 1", 1, 1}, Case{"P 21 21 21", -1, 3}, Case{"C 1 2/c 1", 7, 1},
                        Case{"C 1 c 1", -7, 1}, Case{"I -4 2 d", -2, 7}, Case{"R -3", 3, 2},
                        Case{"F m -3 m", 4, 23}}) {
    CS::Space_Group g;
    CS::Set_SpaceGroup(c.symbol, g);
    EXPECT_EQ(Tabrix_Operator_Listing::get_SHELX_nlatt(g), c.latt) << c.symbol;
    const Lines symm = IW::SYMM_lines(g);
    EXPECT_EQ(symm.size(), c.symm) << c.symbol;
    // Each card is padded with blanks to a fixed width of 55, which is why the text is trimmed
    // before it is compared below.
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
  // On a general position all 4 of 4 positions are distinct, so the factor is 1 and 0.5 stays 0.5.
  EXPECT_FLOAT_EQ(IW::occupancy_crys(a, &g), 0.5f);
  // Without a group there is no multiplicity to apply, and the occupancy is returned as it is.
  EXPECT_FLOAT_EQ(IW::occupancy_crys(a, nullptr), 0.5f);
  a.Biso = 3.947842f;
  // U is B divided by 8 pi squared: 3.947842 / 78.95684 = 0.05.
  EXPECT_NEAR(IW::U_iso(a), 0.05f, 1e-7f);
  a.Biso = 0.f;
  // A B of 0 means none was given, and the starting value 0.03 takes its place.
  EXPECT_NEAR(IW::U_iso(a), 0.03f, 1e-7f);
}

TEST_F(TabrixINSWriter, NamesAfterTheCIFAndTheControlFileBothWritten) {
  P21c();
  Tabrix_Input_Files::note_structure_file("struct.cif", "CIF");
  // Noted under another kind, so it does not displace the CIF; one run writes a file for each.
  Tabrix_Input_Files::note_structure_file("mono.pcr", "PCR");
  const Lines screen = Capture(6, [] { IW::run_create_INS(); });
  EXPECT_EQ(tabrix_test::count_containing(screen, "struct_CIF.INS file has been created."), 1);
  EXPECT_EQ(tabrix_test::count_containing(screen, "mono_PCR.INS file has been created."), 1);
  // Both files describe the one structure in memory, so only their names differ.
  EXPECT_EQ(vxtest::ReadLines("struct_CIF.INS"), vxtest::ReadLines("mono_PCR.INS"));
  struct Case {
    std::string input, kind, name;
  };
  // The name is built from the stem, an underscore, the kind in the case given, and the extension;
  // a folder is kept. With no input the fallback name is used.
  for (const Case& c : {Case{"struct.cif", "CIF", "struct_CIF.INS"}, Case{"mono.cif", "cif", "mono_cif.INS"},
                        Case{"data/struct.cif", "CIF", "data/struct_CIF.INS"}, Case{"", "", "tabrix.ins"}}) {
    EXPECT_EQ(IW::named_after(c.input, c.kind, ".INS", "tabrix.ins"), c.name) << c.input;
  }
}

TEST_F(TabrixINSWriter, AFileThatCannotBeWrittenIsSaidAndLeavesNothing) {
  P21c();
  // The writer fills a .part file first. Linked to /dev/full, it can be opened, but the data
  // cannot be stored, which imitates a full disk.
  std::filesystem::create_symlink("/dev/full", "tabrix.ins.part");
  Lines screen;
  // Starts as true, so the false checked below can only come from the call.
  bool written = true;
  screen = Capture(6, [&] { written = IW::create_INS_file("tabrix.ins", ""); });
  EXPECT_FALSE(written);
  EXPECT_FALSE(std::filesystem::exists("tabrix.ins"));
  EXPECT_EQ(tabrix_test::count_containing(screen, "tabrix.ins"), 1);
}

}  // namespace

namespace {

// Whether SHELX reads every line of the file: within its 80 columns, a continuation line after each " =".
void expect_shelx_lines(const Lines& file) {
  for (std::size_t i = 0; i < file.size(); ++i) {
    EXPECT_LE(file[i].size(), 80u) << file[i];
    // The length is tested first: on a shorter line, size() - 2 would wrap around to a huge
    // position.
    const bool continued = file[i].size() >= 2 && file[i].compare(file[i].size() - 2, 2, " =") == 0;
    if (continued) {
      // A last line that ends in " =" has nothing to continue it; the assertion leaves the helper
      // before the next index is read.
      ASSERT_LT(i + 1, file.size());
      EXPECT_EQ(file[i + 1].substr(0, 1), " ") << file[i + 1];
    }
  }
}

// Puts a whole listing or file into a failure message, one entry per line.
std::string joined(const Lines& lines) {
  std::string s;
  for (const std::string& l : lines) s.append(l).append("\n");
  return s;
}

}  // namespace

// The sites of a CIF without formula, as SHELX reads a file: twenty species continued past the 80 columns, names cut
// to SHELX's four characters and kept unique, a Uiso below 0 said; an occupancy below 0 writes no file.
TEST_F(TabrixINSWriter, FileFromSitesIsOneSHELXReads) {
  Cell({5.f, 6.f, 7.f, 90.f, 90.f, 90.f});
  // With the Fe added below there are 21 species. At seven columns each they cannot fit on one
  // line of 80, so the SFAC card has to be continued.
  const char* elements[20] = {"H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne",
                              "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar", "K",  "Ca"};
  for (int i = 0; i < 20; ++i)
    Atom(std::string(elements[i]) + std::to_string(i + 1), elements[i], {0.01f * static_cast<float>(i), 0.f, 0.f}, 1.f);
  // The B is chosen backwards from U: -1.2 times 8 pi squared gives the -1.20000 that the message
  // quotes.
  Atom("LongLabel", "Fe", {0.1f, 0.2f, 0.3f}, -1.2f * 78.95684f);
  // Shares its first eight characters with the label before, so cutting both to four would give
  // the same name twice.
  Atom("LongLabe2", "Fe", {0.2f, 0.2f, 0.3f}, 1.f);
  Capture(6, [] { IW::run_create_INS(); });
  const Lines file = vxtest::ReadLines("tabrix.ins");
  expect_shelx_lines(file);
  std::string sfac;
  for (std::size_t i = 0; i < file.size(); ++i)
    if (file[i].rfind("SFAC", 0) == 0)
      for (std::size_t j = i; j < file.size(); ++j) {
        sfac += file[j];
        // The card ends at the first line without the " =" mark; until then its continuation lines
        // are gathered too.
        if (file[j].size() < 2 || file[j].compare(file[j].size() - 2, 2, " =") != 0) break;
      }
  // Calcium and iron come last in the list, so finding them shows that the continued part was
  // written.
  EXPECT_NE(sfac.find("CA"), std::string::npos) << sfac;
  EXPECT_NE(sfac.find("FE"), std::string::npos) << sfac;
  bool long_labels = false;
  int long_lines = 0;
  for (const std::string& l : file) {
    long_labels = long_labels || l.find("LongLabe") != std::string::npos;
    // Compares only the start of the name, because making a cut name unique may change its last
    // character.
    if (l.rfind("Long", 0) == 0 || l.rfind("Lon", 0) == 0) ++long_lines;
  }
  EXPECT_FALSE(long_labels);
  // Both atoms must still have a card of their own after the renaming.
  EXPECT_EQ(long_lines, 2);

  // Runs the writer again on the same structure, this time to keep what it says.
  const Lines said = Capture(6, [] { IW::run_create_INS(); });
  auto has = [&](const std::string& text) {
    return std::any_of(said.begin(), said.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("   >> Atom LongLabel is written as ")) << joined(said);
  EXPECT_TRUE(has("   >> Atom LongLabel: its Uiso -1.20000 is no atom's; SHELXL starts it from 0.03."));

  Atom("Neg", "O", {0.3f, 0.3f, 0.3f}, 1.f, -0.5f);
  // The file of the runs above must go first, or the check that none exists would find the old
  // one.
  std::filesystem::remove("tabrix.ins");
  const Lines refused = Capture(6, [] { IW::run_create_INS(); });
  EXPECT_FALSE(std::filesystem::exists("tabrix.ins"));
  // The refusal has to name both the atom and its value, so that the user can find the site.
  EXPECT_TRUE(std::any_of(refused.begin(), refused.end(), [](const std::string& l) {
    return l.find(">> tabrix.ins is not created: the occupancy -0.50000 of atom Neg is no site's.") != std::string::npos;
  })) << joined(refused);
}
