// CONN through the library's distance listing: the columns the report reads pinned on the listing itself, the
// report of one atom with its summary, bond distributions, n_eff, r_eff and bond-valence block, condensed and
// self modes, NO_X, ALL, the CIF rows, the bond-valence failure, and the distance file removed on every path.
#include "geometry/Tabrix_Connectivity.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bond_valence/ORVL_Bond_Valence.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/Tabrix_Bond_Distributions.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "help/Tabrix_CIF_Output.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "rt/io.hpp"
#include "rt/units.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace TC = Tabrix_Connectivity;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace GR = Tabrix_Geometry_Requests;
namespace GC = ORVL_Geometry_Calculations;
using tabrix_test::count_containing;
using vxtest::Lines;

namespace {

// Adds the bond-valence state to what the shared connectivity fixture resets, and supplies one
// small structure and one way to run CONN on it. The tests change requests and settings in global
// stores, so each relies on Reset for a known start.
class TabrixConnectivityTest : public tabrix_test::ConnectivityTest {
 protected:
  TabrixConnectivityTest() : ConnectivityTest("tabrix_connectivity_") {}
  // The base puts its own stores back first, then the error state of the bond-valence module is
  // initialised. Without that, the failure provoked by the Na-Cl test could still be standing when
  // another test asks for bond valences.
  void Reset() override {
    ConnectivityTest::Reset();
    ORVL_Bond_Valence::init_err_bv();
  }
  // FeO in the rock-salt structure, and a distorted ZnO-like P 1 cell for uneven distances.
  static void FeO() {
    // The edge fixes the numbers the tests expect. Fe-O is half of it, 4.33 / 2 = 2.165, with six
    // neighbours at that distance; Fe-Fe is 4.33 / sqrt(2) = 3.062, with twelve.
    Tabrix_Cell::set_cell({4.33f, 4.33f, 4.33f, 90.f, 90.f, 90.f});
    Tabrix_Cell::volume_calculation("no_out");
    CD::crystal_data.current_space_group_symbol = "F m -3 m";
    CD::crystal_data.space_group_defined = true;
    // The order matters: FE1 becomes atoms[0], which the tests read by index. The charged type
    // goes in beside the label because bond-valence parameters are looked up by species with their
    // charges.
    Atom("FE1", "FE2+", {0.f, 0.f, 0.f});
    Atom("O1", "O2-", {0.5f, 0.5f, 0.5f});
  }
  // Fills the global CONN request, runs the keyword and returns what it wrote on unit 6. The
  // centre is set before the options are applied, so a lambda may still change any field of the
  // request.
  Lines Conn(const std::string& centre, const std::function<void(GR::Conn_Request&)>& options = {}) {
    GR::Conn_Request& c = GR::Test_Writes::geometry_requests.conn;
    // A fresh request for each call: a flag such as condensed or self set by one call in a test
    // must not reach the next one. The settings are not touched here and do carry over from call
    // to call.
    c = GR::Conn_Request{};
    c.atom = centre;
    // The default argument is an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (options) options(c);
    return Capture(6, [] { TC::calcul_connectivity_atom(); });
  }
};

// The report finds its lines by these marks and columns; a change of the library's listing fails here.
TEST_F(TabrixConnectivityTest, TheColumnsTheReportReadsInTheLibrarysListing) {
  FeO();
  // The operators and the cell have to be built before the listing call below, which takes both as
  // arguments.
  ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group());
  Tabrix_Cell::update_crystal_cell();
  ORVL_Atoms::Atom_List list;
  ORVL_Atoms::Allocate_Atom_List(2, list);
  // The library's atom list counts from 1 and the model's vector from 0, hence the i - 1 on the
  // model side.
  for (int i = 1; i <= 2; ++i) {
    list.Atoms(i).Label = CD::crystal_data.atoms[static_cast<std::size_t>(i - 1)].label;
    list.Atoms(i).Chemical_Symbol = i == 1 ? "FE" : "O";
    list.Atoms(i).Position = vx::rt::V3<float>{CD::crystal_data.atoms[static_cast<std::size_t>(i - 1)].coord[0],
                                               CD::crystal_data.atoms[static_cast<std::size_t>(i - 1)].coord[1],
                                               CD::crystal_data.atoms[static_cast<std::size_t>(i - 1)].coord[2]};
    list.Atoms(i).Multiplicity = 4;
    // Occupancy in the library is site multiplicity over general multiplicity: a fully occupied
    // 4-fold site in F m -3 m, whose general position has 192 points, gives 4/192.
    list.Atoms(i).Occupancy = 4.f / 192.f;
  }
  // Both calls write to unit 55, so one list holds the distances followed by the distributions.
  // The listing goes first because calc_PDB is given no bonds: it takes them from the library's
  // coordination table.
  const Lines l = Capture(55, [&] {
    GC::Write_Restraints_File(3.f, 3.f, Tabrix_Cell::crystal_cell, Tabrix_Space_Group::current_space_group, list, 55);
    Tabrix_Bond_Distributions::calc_PDB(list, 3.f, 55);
  });
  // Cuts columns i to j, counted from 1 with both ends included, so col(s, 23, 25) is substr(22,
  // 3). A line that is too short is filled with blanks, which makes it fail a mark test instead of
  // throwing in substr.
  const auto col = [](const std::string& s, std::size_t i, std::size_t j) {
    std::string t = i <= s.size() ? s.substr(i - 1, j - i + 1) : std::string();
    t.resize(j - i + 1, ' ');
    return t;
  };
  std::size_t distances = 0, angles = 0, headers = 0;
  bool separator = false, bonds = false, column_header = false;
  for (const std::string& s : l) {
    separator = separator || vx::rt::adjustl(s).rfind("----------", 0) == 0;
    column_header = column_header || s == " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.";
    if (s.find("Distances less than") != std::string::npos) {
      ++headers;
      EXPECT_NE(s.find("to atom: "), std::string::npos) << s;
    }
    // A distance row is known by its brackets alone: with labels in fixed fields the first opens
    // in column 16 and the second closes in 32, followed by the colon. The value then starts in
    // column 34.
    if (col(s, 16, 16) == "(" && col(s, 32, 33) == "):") {
      ++distances;
      EXPECT_EQ(col(s, 1, 1), " ") << s;
      EXPECT_EQ(col(s, 23, 25), ")-(") << s;
      EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(col(s, 34, 45))), "2.16500") << s;
      // The operator text from column 85.
      EXPECT_EQ(col(s, 84, 85).substr(0, 1), " ") << s;
      EXPECT_NE(col(s, 85, 85), " ") << s;
    }
    // Angle rows have three label fields of eight columns joined by dashes, so their brackets open
    // in columns 5, 14 and 23.
    if (col(s, 5, 5) == "(" && col(s, 14, 14) == "(" && col(s, 23, 23) == "(") ++angles;
    if (s.find("d12 =") != std::string::npos) {
      EXPECT_EQ(vx::rt::trim(vx::rt::adjustl(col(s, 44, 56))), "2.16500") << s;
    }
    if (s.find(" Bond type: ") == 0) {
      bonds = true;
      EXPECT_EQ(col(s, 15, 17), " - ") << s;
    }
  }
  EXPECT_TRUE(separator);
  EXPECT_TRUE(column_header);
  EXPECT_TRUE(bonds);
  // One heading for each of the two atoms, and six O about Fe plus six Fe about O make twelve
  // distances. The Fe-Fe and O-O contacts at 3.062 lie beyond the 3.0 limit and add nothing.
  EXPECT_EQ(headers, 2u);
  EXPECT_EQ(distances, 12u);
  EXPECT_GT(angles, 0u);
  EXPECT_EQ(count_containing(l, "{--- BONDS DISTRIBUTIONS"), 1);
  ORVL_Atoms::Release_Atom_List(list);
}

TEST_F(TabrixConnectivityTest, TheReportOfOneAtomWithBondValences) {
  FeO();
  // The label is given in lower case on purpose: the atom is stored as FE1 and must still be
  // found.
  Lines l = Conn("fe1", [](GR::Conn_Request& c) { c.BVS = true; });
  EXPECT_EQ(count_containing(l, "( FE1  )-( O1   ): 2.16500"), 6);
  // Six equal distances make the mean the distance itself, leave no distortion and bring r_eff to
  // the same 2.165.
  EXPECT_EQ(count_containing(l, "    Mean distance        =   2.1650"), 1);
  EXPECT_EQ(count_containing(l, "    Number of ligands    =   6"), 1);
  EXPECT_EQ(count_containing(l, "    Polyedron distorsion =   0.0000"), 1);
  EXPECT_EQ(count_containing(l, " Bond type: FE - O       Num:    6"), 1);
  EXPECT_EQ(count_containing(l, " Bond type: O  - FE"), 0);  // only the central element's pairs
  EXPECT_EQ(count_containing(l, "  >> n_eff =    1"), 1);
  EXPECT_EQ(count_containing(l, "  >> r_eff =         2.16500"), 1);
  EXPECT_EQ(count_containing(l, "=> Bond-valence and coordination of atom: FE1"), 1);
  EXPECT_EQ(count_containing(l, "=> Bond-valence and coordination of atom: O1"), 0);
  EXPECT_EQ(count_containing(l, "{r2=<sij-<sij>>rms}"), 1);
  // The run works through this file in the test's directory and has to take it away again, since
  // keep_distangle_out is not set here.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "distangle.out"));
  EXPECT_EQ(CD::crystal_data.atoms[0].multiplicity, 4);  // computed once and kept

  // Condensed: numbered distances, no distributions nor bond valences; the angles numbered one per group.
  l = Conn("O1", [](GR::Conn_Request& c) {
    c.condensed = true;
    c.angles = true;
    c.BVS = true;
  });
  // The numbering shows the totals: six distances end at 6, and six neighbours taken in pairs give
  // 6 * 5 / 2 = 15 angles, so the last angle carries 15.
  EXPECT_EQ(count_containing(l, "     6. ( O1   )-( FE1  ): 2.16500"), 1);
  EXPECT_EQ(count_containing(l, "    15.     ( FE1  )-( O1   )-( FE1  ):"), 1);
  EXPECT_EQ(count_containing(l, "Bond type"), 0);
  EXPECT_EQ(count_containing(l, "Bond-valence and coordination"), 0);

  // SELF: only like labels, no summary; a window that starts above the bonds leaves a block without distances.
  Tabrix_Test_Access::settings.CONNECTIVITY_dmax = 3.1f;
  l = Conn("FE1", [](GR::Conn_Request& c) { c.self = true; });
  EXPECT_EQ(count_containing(l, "( FE1  )-( FE1  ): 3.06"), 12);
  EXPECT_EQ(count_containing(l, "( FE1  )-( O1   )"), 0);
  EXPECT_EQ(count_containing(l, "Mean distance"), 0);
  Tabrix_Test_Access::settings.CONNECTIVITY_dmax = 3.f;
  // The window from 2.2 to 3.0 falls between Fe-O at 2.165 and Fe-Fe at 3.062, so it holds no
  // distance at all.
  Tabrix_Test_Access::settings.CONNECTIVITY_dmin = 2.2f;
  l = Conn("FE1");
  EXPECT_EQ(count_containing(l, "): 2.16500"), 0);
  EXPECT_EQ(count_containing(l, "  >> No atomic distance between   2.20 and   3.00 A !"), 1);
  // Conn does not put the settings back, so the lower limit must be moved below the bonds again
  // for the calls that follow.
  Tabrix_Test_Access::settings.CONNECTIVITY_dmin = 0.5f;
  // NO_O by species: no oxygen neighbour and no pair ending in O.
  l = Conn("FE1", [](GR::Conn_Request& c) {
    c.exclude = true;
    c.excluded = "O";
  });
  EXPECT_EQ(count_containing(l, "    !! O atoms are excluded from listing !!"), 1);
  EXPECT_EQ(count_containing(l, "( FE1  )-( O1   )"), 0);
  EXPECT_EQ(count_containing(l, "Bond type: FE - O"), 0);
  // ALL: every atom's listing.
  l = Conn("", [](GR::Conn_Request& c) { c.all = true; });
  EXPECT_EQ(count_containing(l, "Distances less than"), 2);
  // An atom that is not there.
  l = Conn("ZN1");
  // Comparing the whole screen also shows that no heading or summary is printed before or after
  // the message.
  EXPECT_EQ(l, (Lines{"   ", "   Wrong atom for connectivity calculations !", "   "}));
}

TEST_F(TabrixConnectivityTest, ADistanceWithItsSuNeverTouchesTheNextField) {
  // A cell this precise gives su of six decimals: value, su and the extracted position stay apart, and the
  // condensed list and the CIF row keep the whole su.
  FeO();
  // The Fe-O distance is half the edge, so its su is half of 0.00003, which is 0.000015. Written
  // with two digits, this needs six decimals: 2.165000(15).
  Tabrix_Cell::set_cell_esd({0.00003f, 0.00003f, 0.00003f, 0.f, 0.f, 0.f}, true);
  Lines l = Conn("FE1");
  std::size_t rows = 0;
  for (const std::string& s : l) {
    if (s.find("( FE1  )-( O1   ):") == std::string::npos) continue;
    ++rows;
    // The value field starts two places after the "):" of the labels, and the next bracket to
    // close is that of the su. With its leading blank the field is 13 characters long, one more
    // than the twelve columns of a plain value.
    const std::size_t close = s.find(')', s.find("):") + 2);
    ASSERT_NE(close, std::string::npos) << s;
    EXPECT_EQ(s.substr(s.find("):") + 2, close + 1 - s.find("):") - 2), " 2.165000(15)") << s;
    // Were the su the last thing on the row, this index would equal the length, where std::string
    // gives a null character; the check then fails without reading out of range.
    EXPECT_EQ(s[close + 1], ' ') << s;
  }
  EXPECT_EQ(rows, 6u);
  l = Conn("FE1", [](GR::Conn_Request& c) { c.condensed = true; });
  EXPECT_EQ(count_containing(l, "     1. ( FE1  )-( O1   ): 2.165000(15)"), 1);
}

TEST_F(TabrixConnectivityTest, ABondValenceFailureEndsTheRunAndRemovesTheFile) {
  // Na-Cl is 5.6402 / 2 = 2.8201, inside the 3.0 limit, so the pair is listed and its bond-valence
  // parameters are really asked for.
  Tabrix_Cell::set_cell({5.6402f, 5.6402f, 5.6402f, 90.f, 90.f, 90.f});
  Tabrix_Cell::volume_calculation("no_out");
  CD::crystal_data.current_space_group_symbol = "F m -3 m";
  CD::crystal_data.space_group_defined = true;
  Atom("NA1", "NA+", {0.f, 0.f, 0.f});
  Atom("CL1", "CL-", {0.5f, 0.5f, 0.5f});
  // The suite's bond-valence table has no Na-Cl parameter: the library says so, the run ends there.
  const Lines l = Conn("NA1", [](GR::Conn_Request& c) { c.BVS = true; });
  EXPECT_EQ(count_containing(l, "   Species on list:  Bond-Valence parameters not found for pair: NA+1-CL-1"), 1);
  EXPECT_EQ(count_containing(l, "    ==> PROGRAM DISTANGLE finished in error!"), 1);
  // The report's heading must be absent: the library's failure stops the run before any of the
  // report is written.
  EXPECT_EQ(count_containing(l, "Atomic connectivity calculation"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "distangle.out"));
  // The setting keeps the file.
  Tabrix_Test_Access::settings.keep_distangle_out = true;
  (void)Conn("NA1");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "distangle.out"));
}

TEST_F(TabrixConnectivityTest, TheCifRowsOfBondAndAngleLines) {
  FeO();
  ASSERT_TRUE(Tabrix_Space_Group::set_current_space_group());
  const int unit = vx::rt::free_unit();
  struct Case {
    std::string line, expected;  // "" when nothing is written
  };
  // In the symmetry code 5 stands for no translation along an axis, so operator 49 with (-1,-1,-1)
  // becomes 49_444. Operator 1 without translation becomes a dot. When the operator text cannot be
  // used, as with y,z,w, the code is left out but the row is still written; a line without its
  // opening bracket gives no row.
  const std::vector<Case> cases = {
      {"    1   2  49  ( FE1  )-( O1   ): 2.16500      0.0000  0.0000 -0.5000  (-1,-1,-1)   x+1/2,y+1/2,z",
       "FE1   O1       2.16500  49_444 ?"},
      {"    1   2   1  ( FE1  )-( O1   ): 1.9234(3)    0.0000  0.0000 -0.5000  (0,0,0)      x,y,z",
       "FE1   O1     1.9234(3)       . ?"},
      // The su goes into the loop with the distance, whole, however long.
      {"    1   2   1  ( FE1  )-( O1   ): 2.165000(15)  0.0000  0.0000 -0.5000  (0,0,0)      x,y,z",
       "FE1   O1    2.165000(15)       . ?"},
      {"    1   2   1  ( FE1  )-( O1   ): 2.16500      0.0000  0.0000 -0.5000  (1,0,0)      y,z,w", "FE1   O1       2.16500 ?"},
      {"    1   2   1  FE1  )-( O1   : 2.16500", ""},
      {"    ( O1   )-( FE1  )-( O1   ): 90.00000", "O1    FE1   O1    90.00000      .       .       ?"},
      // An angle and its su longer than 12 columns are written whole.
      {"    ( O1   )-( FE1  )-( O1   ):159.781600(20)",
       "O1    FE1   O1    159.781600(20)  .       .       ?"},
  };
  for (const Case& c : cases) {
    const Lines l = Capture(unit, [&] {
      // The channel is set inside the capture, while the unit is being recorded, and the result
      // file is closed there too, before the lines are compared.
      Tabrix_CIF_Output::Test_Writes::CIF_channel = unit;
      // Both kinds of line can end in the O1 field, so the second test decides: in angle lines O1
      // also opens the row, at index 4, where bond lines have the atom numbers.
      if (c.line.find("-( O1   ):") != std::string::npos && c.line.find("( O1   )-(") == 4) {
        TC::write_CIF_angle_line(c.line);
      } else {
        TC::write_CIF_bond_line(c.line);
      }
      Tabrix_CIF_Output::close_CIF_result_file();
    });
    // Back to 0 so that no later code writes CIF rows to a unit this case has finished with.
    Tabrix_CIF_Output::Test_Writes::CIF_channel = 0;
    EXPECT_EQ(l, c.expected.empty() ? Lines{} : Lines{c.expected}) << c.line;
  }
}

TEST(TabrixBondDistributions, GroupsOfOnePairFromBothSides) {
  // Three atoms: A (Fe) bonded to B and C (O) at 2.0000, 2.0008 and 2.0015 A through three neighbours.
  ORVL_Atoms::Atom_List list;
  ORVL_Atoms::Allocate_Atom_List(3, list);
  list.Atoms(1).Chemical_Symbol = "Fe";
  list.Atoms(2).Chemical_Symbol = "O";
  // The small letter is deliberate: atoms 2 and 3 must be counted as one species, and the listing
  // prints symbols in capitals.
  list.Atoms(3).Chemical_Symbol = "o";
  GC::Coordination_Table_Record& t = GC::Coordination_Table;
  t = GC::Coordination_Table_Record{};
  t.Atom_Count = 3;
  t.Max_Neighbours = 3;
  // Neighbour counts of atoms 1, 2 and 3. In the two tables below, the first index is the
  // neighbour's place and the second the atom it belongs to.
  t.Coordination = vx::rt::Vec<int>{3, 1, 2};
  t.Neighbour_Atoms.allocate(3, 3, 0);
  t.Distances.allocate(3, 3, 0.f);
  const std::array<std::array<float, 2>, 3> bonds = {{{2, 2.0000f}, {3, 2.0008f}, {3, 2.0015f}}};
  for (int k = 1; k <= 3; ++k) {
    t.Neighbour_Atoms(k, 1) = static_cast<int>(bonds[static_cast<std::size_t>(k - 1)][0]);
    t.Distances(k, 1) = bonds[static_cast<std::size_t>(k - 1)][1];
  }
  // The same three bonds seen from the oxygen side: one for atom 2 and two for atom 3. This is why
  // O - FE also counts 3.
  t.Neighbour_Atoms(1, 2) = 1;
  t.Distances(1, 2) = 2.0000f;
  t.Neighbour_Atoms(1, 3) = 1;
  t.Distances(1, 3) = 2.0008f;
  t.Neighbour_Atoms(2, 3) = 1;
  t.Distances(2, 3) = 2.0015f;
  // The process number in the name keeps test programs running at the same time out of each
  // other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tabrix_pdb_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const Lines l = vxtest::CaptureUnit(dir, 57, [&] { Tabrix_Bond_Distributions::calc_PDB(list, 3.f, 57); });
  std::filesystem::remove_all(dir);
  EXPECT_EQ(l, (Lines{"", "  ---------------------------------------------", "  {--- BONDS DISTRIBUTIONS (UP TO  3.000 ) ---}",
                      "  ---------------------------------------------", "", " Bond type: FE - O       Num:    3",
                      "  Num. Bonds         Distance", "     2                  2.0000", "     1                  2.0015", "",
                      " Bond type: O  - FE      Num:    3", "  Num. Bonds         Distance", "     2                  2.0000",
                      "     1                  2.0015"}));
  // The table is global to the library, so the hand-made bonds are cleared for whatever runs next.
  t = GC::Coordination_Table_Record{};
}

}  // namespace
