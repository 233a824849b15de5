// The coordination polyhedron of CONN with SHAPE and VOL: NaCl's octahedron, its SHAPE file and volume, the CIF
// bond rows, special positions, the window's ends, NO_X by species, and the species helpers.
#include "geometry/Tabrix_Connectivity_Polyhedron.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "geometry/Tabrix_Connectivity.hpp"
#include "help/Tabrix_CIF_Blocks.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "model/Tabrix_Settings.hpp"
#include "model/Tabrix_Space_Group.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace CP = Tabrix_Connectivity_Polyhedron;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace GR = Tabrix_Geometry_Requests;
using tabrix_test::count_containing;
using vxtest::Lines;

namespace {

class TabrixConnectivityPolyhedronTest : public tabrix_test::ConnectivityTest {
 protected:
  TabrixConnectivityPolyhedronTest() : ConnectivityTest("tabrix_conn_poly_") {}
  void Reset() override {
    ConnectivityTest::Reset();
    Tabrix_CIF_Blocks::reset_CIF_block_values();
  }
  static void Structure(std::array<float, 6> cell, const std::string& group) {
    Tabrix_Cell::set_cell(cell);
    Tabrix_Cell::volume_calculation("no_out");
    CD::crystal_data.current_space_group_symbol = group;
    CD::crystal_data.space_group_defined = true;
  }
  Lines Conn(const std::string& centre, bool shape, bool volume) {
    GR::Conn_Request& c = GR::Test_Writes::geometry_requests.conn;
    c.atom = centre;
    c.shape = shape;
    c.volume = volume;
    return Capture(6, [] { Tabrix_Connectivity::calcul_connectivity_atom(); });
  }
  static int Neighbours(const Lines& l) { return count_containing(l, ". d("); }
};

TEST_F(TabrixConnectivityPolyhedronTest, TheOctahedronOfNaClWithItsShapeFileAndVolume) {
  Structure({5.6402f, 5.6402f, 5.6402f, 90.f, 90.f, 90.f}, "F m -3 m");
  Atom("Na1", "Na+", {0.f, 0.f, 0.f});
  Atom("Cl1", "Cl-", {0.5f, 0.5f, 0.5f});
  const Lines l = Conn("NA1", true, true);
  // The six chlorides come from the centring translations, so the whole general position is walked.
  EXPECT_EQ(Neighbours(l), 6);
  EXPECT_EQ(l[1], "    >> Connectivity around : NA1        0.00000   0.00000   0.00000     {cart. coord. =    0.00000   0.00000   0.00000}");
  EXPECT_EQ(l[4], "      1. d(NA1  - Cl1 ) =    2.82010 A        0.00000   0.00000  -0.50000    T=[ -1 -1 -1]  (x+1/2,y+1/2,z)         {cart. coord. =    0.00000   0.00000  -2.82010}");
  ASSERT_EQ(CP::polyhedron.size(), 7u);
  EXPECT_NEAR(CP::polyhedron_volume, 29.90421f, 2e-4f);
  EXPECT_EQ(count_containing(l, "       >> Polyedron volume =        29.9042"), 1);
  EXPECT_EQ(count_containing(l, "   > shape_NA1.dat for SHAPE has been created (cartesian frame type: "), 1);
  const Lines file = vxtest::ReadLines((dir_ / "shape_NA1.dat").string());
  ASSERT_EQ(file.size(), 16u);
  EXPECT_EQ(file[0].rfind("! Input file for SHAPE, created by TABRIX", 0), 0u);
  EXPECT_EQ(vx::rt::trim(file[3]), "6   1");
  EXPECT_EQ(file[7], "POLY_NA1");
  EXPECT_EQ(file[9], "NA1       0.000000    0.000000    0.000000");
  EXPECT_EQ(file[10], "Cl1       0.000000    0.000000   -2.820100");
  // The CIF bond rows: no site symmetry for operator 1 without translation, else k_(t+5).
  const std::vector<std::string>& rows = Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.bond_lines;
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], "NA1   Cl1      2.82010  49_444 ?");
  EXPECT_EQ(GR::Test_Writes::geometry_requests.conn.atom, "NA1");
}

TEST_F(TabrixConnectivityPolyhedronTest, SpecialPositionsTheWindowAndTheExcludedSpecies) {
  Structure({10.f, 10.f, 10.f, 90.f, 90.f, 90.f}, "P -1");
  Atom("C1", "C", {0.f, 0.f, 0.f});
  Atom("H1", "H", {0.1f, 0.f, 0.f});
  Atom("HG1", "Hg2+", {0.f, 0.2f, 0.f});
  Atom("O1", "O2-", {0.5f, 0.f, 0.f});  // on the centre: both operators give the same position
  Atom("LONGNAME", "N", {0.f, 0.f, 0.25f});
  Tabrix_Test_Access::settings.CONNECTIVITY_dmax = 2.f;
  Lines l = Conn("C1", false, true);
  // H1 at 1 A twice (x and -x), HG1 at 2 A (d_max included) twice.
  EXPECT_EQ(Neighbours(l), 4);
  EXPECT_EQ(count_containing(l, "d(C1   - HG1 ) =    2.00000 A"), 2);
  EXPECT_EQ(Tabrix_CIF_Blocks::Test_Writes::CIF_block_values.bond_lines.front(), "C1    H1       1.00000  .  ?");
  // NO_H leaves out the hydrogens only.
  GR::Test_Writes::geometry_requests.conn.exclude = true;
  GR::Test_Writes::geometry_requests.conn.excluded = "H";
  l = Conn("C1", false, true);
  EXPECT_EQ(Neighbours(l), 2);
  EXPECT_EQ(count_containing(l, "HG1"), 2);
  GR::Test_Writes::geometry_requests.conn.exclude = false;
  // O1 on the inversion centre 1/2 0 0: its images are distinct positions only; a long label is cut to 4.
  Tabrix_Test_Access::settings.CONNECTIVITY_dmax = 5.f;
  l = Conn("C1", false, true);
  EXPECT_EQ(count_containing(l, "- O1  ) =    5.00000 A"), 2);
  EXPECT_EQ(count_containing(l, "- LONG) =    2.50000 A"), 2);
  // No neighbour: the message, a volume of 0.
  Tabrix_Test_Access::settings.CONNECTIVITY_dmax = 0.5f;
  l = Conn("C1", false, true);
  EXPECT_EQ(count_containing(l, "   >>> No atom connected to C1 until dmax =   0.50 A. Try increase dmax !"), 1);
  EXPECT_EQ(CP::polyhedron_volume, 0.f);
  // An unknown centre: the lookup's message only.
  l = Conn("X9", false, true);
  EXPECT_EQ(l, (Lines{"   ", "     ... X9 atom not available ...", "   "}));
}

TEST_F(TabrixConnectivityPolyhedronTest, EveryAtomGetsItsOwnFileAndBigStructuresFit) {
  Structure({10.f, 10.f, 10.f, 90.f, 90.f, 90.f}, "P 1");
  Atom("A1", "C", {0.f, 0.f, 0.f});
  Atom("B1", "C", {0.15f, 0.f, 0.f});
  GR::Test_Writes::geometry_requests.conn.all = true;
  (void)Conn("", true, false);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "shape_A1.dat"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "shape_B1.dat"));
  GR::Test_Writes::geometry_requests.conn.all = false;
  // P 1 with 600 atoms: every neighbour within the window, far beyond one image per operator and 500 atoms.
  CD::crystal_data.atoms.clear();
  for (int i = 0; i < 600; ++i) {
    Atom("C" + std::to_string(i + 1), "C", {static_cast<float>(i % 10) / 10.f, static_cast<float>((i / 10) % 10) / 10.f,
                                            static_cast<float>(i / 100) / 10.f});
  }
  Tabrix_Test_Access::settings.CONNECTIVITY_dmax = 1.5f;
  const Lines l = Conn("C600", false, true);
  // C600 lies in the top layer of six: 1 A along +-x, +-y and -z, 1.414 A along the 4 + 2 + 2 face diagonals.
  EXPECT_EQ(Neighbours(l), 13);
}

TEST(TabrixConnectivitySpecies, ShapeFileNames) {
  EXPECT_EQ(CP::shape_file_name("NA1"), "shape_NA1.dat");
  EXPECT_EQ(CP::shape_file_name("../X/Y"), "shape____X_Y.dat");
}

}  // namespace
