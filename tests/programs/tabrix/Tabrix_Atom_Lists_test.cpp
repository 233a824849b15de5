// The calculator's atom lists: the table without a group and with one (multiplicities and Occ kept in the store),
// the columns in angstrom, the control-file occupancies, the displacement table plain and detailed, and the
// Cartesian list with tabrix_shape.dat.
#include "symmetry/Tabrix_Atom_Lists.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"

namespace AL = Tabrix_Atom_Lists;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace TC = Tabrix_Cell;
using vxtest::Lines;

namespace {

// Checks the atom tables by writing atoms, a cell and a space group into the global stores,
// running the list routine with unit 6 captured and comparing both the lines and the values
// written back to the atoms. What a table contains depends on that state: a group adds
// multiplicities, a request flag adds angstrom columns, the control-file flag reverses the way
// occupancies are worked out, and a keyword selects the displacement table. The Cartesian test
// also reads the file written beside the listing. SetUp therefore clears the requests and the
// remembered group as well as the atoms.
class TabrixAtomListsTest : public vxtest::UnitListingTest {
 protected:
  TabrixAtomListsTest() : UnitListingTest("tabrix_atom_lists_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
    CD::reset_crystal_data();
    Tabrix_Request_Keywords::Test_Writes::requests.atom_list = {};
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    Tabrix_Space_Group::forget_current_space_group();
    Tabrix_Atom_Lists::Test_Writes::control_file_input = false;
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    CD::reset_crystal_data();
    Tabrix_Request_Keywords::Test_Writes::keyword_requests.clear();
    // SetUp does not touch this flag, so it has to be switched off here or a later test would run
    // with it still on.
    Tabrix_Geometry_Requests::Test_Writes::geometry_requests.conn.shape = false;
    Tabrix_Atom_Lists::Test_Writes::control_file_input = false;
    UnitListingTest::TearDown();
  }
  static void Atom(const std::string& label, const std::string& type, std::array<float, 3> x, float b, float occ) {
    CD::Atom a;
    a.label = label;
    a.type = type;
    a.coord = x;
    a.Biso = b;
    a.occupancy = occ;
    CD::crystal_data.atoms.push_back(a);
  }
  // Symbol and flag are set together, so that the list sees a group as defined.
  static void Group(const std::string& symbol) {
    CD::crystal_data.current_space_group_symbol = symbol;
    CD::crystal_data.space_group_defined = true;
  }
  // The volume step runs on the cell just stored, so it comes second. Whatever it prints is
  // captured and dropped, which keeps it out of the listing under test.
  void Cell(const std::array<float, 6>& p) {
    TC::set_cell(p);
    (void)Capture(6, [] { TC::volume_calculation("no_out"); });
  }
  Lines List() { return Capture(6, [] { AL::write_atoms_list(); }); }
};

TEST_F(TabrixAtomListsTest, WithoutAGroupNothingIsWorkedOut) {
  Atom("O1long", "O", {0.1f, 0.2f, 0.3f}, 1.2f, 0.5f);
  Tabrix_Request_Keywords::Test_Writes::requests.atom_list.in_angstrom = true;  // without a cell: the header only
  // The name is cut to four characters, and without a group the row has no number and no
  // multiplicity; Occ is then the occupancy as given.
  EXPECT_EQ(List(), (Lines{"   ", "    > ATOMS LIST:", "   ",
                           "     NAME     LABEL          x         y         z       Beq       Occ         x(A)      y(A)      z(A)",
                           "   ", "     O1lo     O        0.10000   0.20000   0.30000   1.20000   0.50000"}));
  // Multiplicity 0 and factor 1 are what a new atom starts with here, so the list has written
  // nothing back.
  EXPECT_EQ(CD::crystal_data.atoms[0].multiplicity, 0);
  EXPECT_EQ(CD::crystal_data.atoms[0].occ_factor, 1.f);
}

TEST_F(TabrixAtomListsTest, WithAGroupTheMultiplicitiesAndOccAreKept) {
  Cell({5.64f, 5.64f, 5.64f, 90, 90, 90});
  Group("F m -3 m");
  Atom("NA1", "NA", {0, 0, 0}, 0.8f, 1);
  Atom("O1", "O", {0.11f, 0.23f, 0.37f}, 1.2f, 0.5f);
  Atom("O2", "O", {0.25f, 0.25f, 0.25f}, 1.f, 1);
  Atom("O3", "O", {0.25f, 0.25f, 0.f}, 1.f, 1);
  const Lines l = List();
  // Five heading lines and one line for each of the four atoms.
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[3], "           NAME     LABEL          x         y         z       Beq      Occ     Occ(%)   Mult");
  // With a group, Occ is the multiplicity over that of the general position, 4 / 192 = 0.02083,
  // and Occ(%) is the occupancy as a fraction. O1 below shows that the two are kept apart: it sits
  // on a general position, so Occ is 1 although the site is half filled.
  EXPECT_EQ(l[5], "       1   NA1      NA       0.00000   0.00000   0.00000   0.80000   0.02083   1.00000      4");
  EXPECT_EQ(l[6], "       2   O1       O        0.11000   0.23000   0.37000   1.20000   1.00000   0.50000    192");
  // The four sites run from the origin to a general position, so the expected factors are 4/192,
  // 1, 8/192 and 24/192.
  const std::vector<int> m = {4, 192, 8, 24};
  for (std::size_t k = 0; k < m.size(); ++k) {
    EXPECT_EQ(CD::crystal_data.atoms[k].multiplicity, m[k]) << k;
    EXPECT_FLOAT_EQ(CD::crystal_data.atoms[k].occ_factor, static_cast<float>(m[k]) / 192.f) << k;
    EXPECT_FLOAT_EQ(CD::crystal_data.atoms[k].occupancy, k == 1 ? 0.5f : 1.f) << k;  // as given
  }
  Tabrix_Request_Keywords::Test_Writes::requests.atom_list.in_angstrom = true;
  // The angstrom columns are appended to the same row: 0.25 * 5.64 = 1.41.
  EXPECT_EQ(List()[8], "       4   O3       O        0.25000   0.25000   0.00000   1.00000   0.12500   1.00000     24"
                       "      1.41000   1.41000   0.00000");
}

TEST_F(TabrixAtomListsTest, ControlFileOccupancies) {
  // With this flag the calculation runs the other way: the factor is the input and the occupancy
  // the result. Both occupancies start at 0, so the 1 expected below can only come from the list.
  Tabrix_Atom_Lists::Test_Writes::control_file_input = true;
  Group("P 21/c");
  Atom("C1", "C", {0.1f, 0.2f, 0.3f}, 1.f, 0.f);
  Atom("C2", "C", {0.5f, 0.f, 0.f}, 1.f, 0.f);
  CD::crystal_data.atoms[0].occ_factor = 1.f;  // a general position, full
  CD::crystal_data.atoms[1].occ_factor = 0.5f;  // an inversion centre, full
  Lines l = List();
  EXPECT_EQ(l[3], "           NAME     LABEL          x         y         z      Biso       Occ    Occ(%)   Mult");
  EXPECT_FLOAT_EQ(CD::crystal_data.atoms[0].occupancy, 1.f);
  // The general position of P 21/c has multiplicity 4 and C2 has 2, so its factor 0.5 divided by
  // 2/4 gives a full site. The first atom, 1 divided by 4/4, sets the scale of 1.
  EXPECT_FLOAT_EQ(CD::crystal_data.atoms[1].occupancy, 1.f);
  EXPECT_EQ(CD::crystal_data.atoms[1].multiplicity, 2);
  // A first atom without occupancy gives no scale: the occupancies stay finite, with a line that says so.
  CD::crystal_data.atoms[0].occ_factor = 0.f;
  l = List();
  // The message must come once for the list, not once for each atom.
  EXPECT_EQ(std::count(l.begin(), l.end(), "    ! The first atom has no occupancy: the site occupancies are not scaled !"), 1);
  // Dividing by the zero of the first atom would give an infinity or a NaN, and it would stay in
  // the store.
  for (const CD::Atom& a : CD::crystal_data.atoms) EXPECT_TRUE(std::isfinite(a.occupancy)) << a.label;
  EXPECT_FLOAT_EQ(CD::crystal_data.atoms[1].occupancy, 1.f);
}

TEST_F(TabrixAtomListsTest, DisplacementTable) {
  Cell({10, 10, 10, 90, 90, 90});
  Atom("C1", "C", {0.1f, 0.2f, 0.3f}, 1.f, 1);
  Atom("U1", "U", {0.f, 0.f, 0.f}, 1.f, 1);
  CD::crystal_data.atoms[1].aniso = true;
  // A diagonal tensor in a cubic cell has its principal axes along the cell axes, so the rms
  // values are plain roots: 0.04, 0.01 and 0.09 give 0.2, 0.1 and 0.3.
  CD::crystal_data.atoms[1].Uaniso = {0.04f, 0.01f, 0.09f, 0, 0, 0};
  Atom("U2", "U", {0.f, 0.f, 0.5f}, 1.f, 1);
  CD::crystal_data.atoms[2].aniso = true;
  // The negative U_11 makes a mean square below zero, which has no real root; the row has to carry
  // a warning.
  CD::crystal_data.atoms[2].Uaniso = {-0.01f, 0.01f, 0.01f, 0, 0, 0};
  Tabrix_Request_Keywords::Test_Writes::keyword_requests.insert("WRITE_ADP");
  const Lines l = List();
  ASSERT_EQ(l.size(), 7u);  // the isotropic atom has no line
  EXPECT_EQ(l[3], "     NAME     LABEL    U_11      U_22      U_33      U_23      U_13      U_12     rms_U1   rms_U2   rms_U3");
  // The rms columns are displacements; the values after a negative mean square stay as they are.
  EXPECT_EQ(l[5].rfind("     U1       U        0.04000   0.01000   0.09000   0.00000   0.00000   0.00000", 0), 0u) << l[5];
  // The name, the label and the six U values fill the first 80 columns, so the rms part starts
  // here. The three values are searched for one by one, which leaves the order of the axes open.
  const std::string rms = l[5].substr(80);
  for (const char* r : {"0.20000", "0.10000", "0.30000"}) EXPECT_NE(rms.find(r), std::string::npos) << l[5];
  EXPECT_NE(l[6].find("-> Matrix U non-positive definite!"), std::string::npos) << l[6];
  // In detail: the atom between two rules, its principal axes, header B, the row and two empty lines.
  Tabrix_Request_Keywords::Test_Writes::requests.atom_list.adp_details = true;
  // Without the second tensor the last lines of the detailed list belong to U1, and they can be
  // counted from the end below.
  CD::crystal_data.atoms.pop_back();
  const Lines d = List();
  EXPECT_EQ(d[3], "     NAME     LABEL    U_11      U_22      U_33      U_23      U_13      U_12");
  EXPECT_EQ(d[5], std::string("    ").append(80, '-'));
  EXPECT_EQ(d[7], d[5]);
  EXPECT_EQ(d[9], "       U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  ASSERT_GE(d.size(), 4u);
  // Counted from the end because the length of the principal axes part before it is not fixed
  // here: the header with the rms columns is fifth from last and the row third from last.
  EXPECT_EQ(d[d.size() - 5], l[3]);
  EXPECT_EQ(d[d.size() - 3].substr(0, 80), l[5].substr(0, 80));
  EXPECT_EQ(d[d.size() - 2], "   ");
  EXPECT_EQ(d.back(), "   ");
}

TEST_F(TabrixAtomListsTest, CartesianListAndShapeFile) {
  Cell({5.64f, 5.64f, 5.64f, 90, 90, 90});
  CD::crystal_data.job_title = "SODIUM CHLORIDE, 20";
  // One central atom and six ligands, at the same place because only the layout matters: 0.5 *
  // 5.64 = 2.82. The long names show the cut to four characters, CL2long to CL2l.
  for (int k = 1; k <= 7; ++k) Atom(k == 1 ? "NA1" : "CL" + std::to_string(k) + "long", "CL", {0.5f, 0.f, 0.f}, 1, 1);
  Tabrix_Geometry_Requests::Test_Writes::geometry_requests.conn.shape = true;
  Tabrix_Test_Access::settings.cartesian_frame_type = "A";
  Tabrix_Test_Access::settings.cartesian_frame_axis = "x // a";
  const std::filesystem::path here = std::filesystem::current_path();
  // The shape file is written under a bare name into the working directory, so the test moves to
  // its own directory first. The file has to be read before moving back, and the old directory is
  // restored before the comparisons so that later tests are not affected.
  std::filesystem::current_path(dir_);
  const Lines l = Capture(6, [] { AL::write_atoms_list_cart(); });
  const Lines file = vxtest::ReadLines("tabrix_shape.dat");
  std::filesystem::current_path(here);
  EXPECT_EQ(l[1], "   Cartesian frame type : x // a");
  EXPECT_EQ(l[3], "       1   NA1      CL        2.820000    0.000000    0.000000");
  EXPECT_EQ(l[4], "       2   CL2l     CL        2.820000    0.000000    0.000000");
  EXPECT_EQ(l[l.size() - 2], "     > tabrix_shape.dat for SHAPE has been created.");
  // The first atom is the centre and the other six are ligands, which gives the 6 and the 1. The
  // title appears whole after the dollar sign but is cut at its comma for the structure label, and
  // the blanks that end the count line are part of the expected text.
  EXPECT_EQ(file, (Lines{"! Input file for SHAPE, created by TABRIX (the Vardex Viduv developers)",
                         "$ SODIUM CHLORIDE, 20", "! Ligands    central atom (line 1 in the atoms list)", "6   1       ",
                         "! Polyedron will be compared to any kind of polyedra", "1 2 3 4 5 6 7 8 9 10 11 12 13",
                         "! Label for the structure", "SODIUM CHLORIDE", "! List of cartesian atomic coordinates",
                         "NA1       2.820000    0.000000    0.000000", "CL2l      2.820000    0.000000    0.000000",
                         "CL3l      2.820000    0.000000    0.000000", "CL4l      2.820000    0.000000    0.000000",
                         "CL5l      2.820000    0.000000    0.000000", "CL6l      2.820000    0.000000    0.000000",
                         "CL7l      2.820000    0.000000    0.000000"}));
}

}  // namespace
