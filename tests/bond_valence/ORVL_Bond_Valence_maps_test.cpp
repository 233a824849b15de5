// Tests of the bond-valence maps: energy landscape and bond-valence sum over a grid, their files and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "../support/listing_support.hpp"
#include "bond_valence/ORVL_Bond_Valence.hpp"
#include "bond_valence/ORVL_Bond_Valence_internal.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace BV = ORVL_Bond_Valence;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::V3;

// One atom for structure(): the charge is in electron charges and x is the fractional position in
// the cell. Symbol and charge together make the species key, so symbol Li with charge 1 becomes
// LI+1.
struct Site {
  std::string label, symbol;
  float charge;
  V3<float> x;
};

// Holds what a map call needs from a crystal. The pair tables are not part of it: they are global,
// and each set-up belongs to one atom list.
struct Structure {
  CM::Cell_Type cell;
  CS::Space_Group group;
  BV::BV_Atom_List list;
};

// Fills cell, group and atom list from the sites and sets the species, but no pair table. The
// caller must add Set_Soft_BV_Pair_Table for an energy map or Set_BV_Pair_Table for a sum map.
Structure structure(const V3<float>& lengths, const V3<float>& angles, const char* group,
                    const std::vector<Site>& sites) {
  Structure s;
  CM::Set_Cell_Metrics(lengths, angles, s.cell);
  CS::Set_SpaceGroup(group, s.group);
  BV::Init_BV_Atom_List(static_cast<int>(sites.size()), s.list);
  for (int i = 1; i <= s.list.Num_Atoms; ++i) {
    // The library's atom arrays count from 1, the vector of sites from 0.
    const Site& t = sites[static_cast<size_t>(i - 1)];
    ORVL_Atoms::Atom_Record& a = s.list.Atoms(i);
    a.Label = t.label;
    a.Chemical_Symbol = t.symbol;
    a.Scattering_Symbol = t.symbol;
    a.Charge = t.charge;
    a.Position = t.x;
    a.Multiplicity = 1;
    a.Occupancy = 1.0f;
    a.B_Iso = 0.5f;
  }
  // Runs after the loop, since the species are formed from the symbols and charges set there. With
  // a group multiplicity given, the occupancies are normalised to the first atom, so that one must
  // not have occupancy 0.
  BV::Set_BV_Species(s.list, s.group.Multiplicity);
  return s;
}

// A lithium oxide in P 1 (a = 4) off the grid of 4 x 4 x 4 points: the soft energy parameters of LI+1/O-2.
Structure lithium_oxide() {
  // The 4 x 4 x 4 grid has steps of 0.25, so the nearest grid point to the oxygen is the origin,
  // 0.1 x 4 x sqrt(3) = 0.69 A away. The energy test picks its short cutoff of 0.5 A below this.
  Structure s = structure({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, "P 1",
                          {{"Li1", "Li", 1.0f, {0.6f, 0.6f, 0.6f}}, {"O1", "O", -2.0f, {0.1f, 0.1f, 0.1f}},
                           {"Li2", "Li", 1.0f, {0.1f, 0.6f, 0.35f}}});
  BV::Set_Soft_BV_Pair_Table(s.list, true);
  // An EXPECT, because the ASSERT macros of GoogleTest return without a value and so cannot stand
  // in a function that returns one.
  EXPECT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  return s;
}

// Rock salt with a = 4.3: each iron has six oxygens at a/2 = 2.15 A. The bond-valence tables are
// set, which Calc_BVS_Map needs, not the energy tables.
Structure iron_oxide() {
  Structure s = structure({4.3f, 4.3f, 4.3f}, {90.0f, 90.0f, 90.0f}, "F m -3 m",
                          {{"Fe1", "Fe", 2.0f, {0.0f, 0.0f, 0.0f}}, {"O1", "O", -2.0f, {0.5f, 0.5f, 0.5f}}});
  BV::Set_BV_Pair_Table(s.list);
  EXPECT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  return s;
}

// A grid file read back: dimensions, cell and values.
struct Grid_File {
  // The arrays stand in the order of the file. dims[3] is the number of values that follow the
  // cell; the title is 80 characters without a closing null, so it is compared through a
  // std::string of given length.
  int32_t head[4], kind[4], dims[4];
  char title[80];
  float cell[6];
  std::vector<float> values;
};

// Reads the raw bytes in the machine's own order: 16 + 80 + 16 + 16 + 24 = 152 bytes of header,
// then four bytes for each value. A grid of 64 values thus takes 408 bytes, and a file that is
// shorter or longer gives false.
bool read_grid(const std::string& path, Grid_File& g) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.read(reinterpret_cast<char*>(g.head), 16);
  in.read(g.title, 80);
  in.read(reinterpret_cast<char*>(g.kind), 16);
  in.read(reinterpret_cast<char*>(g.dims), 16);
  in.read(reinterpret_cast<char*>(g.cell), 24);
  // A negative count becomes 0 here; cast directly it would turn into a huge size.
  g.values.resize(static_cast<size_t>(std::max(0, g.dims[3])));
  in.read(reinterpret_cast<char*>(g.values.data()), static_cast<std::streamsize>(g.values.size() * 4));
  // The stream state has to be tested as well, since peek also reports the end of the file on a
  // stream that has already failed.
  return static_cast<bool>(in) && in.peek() == std::ifstream::traits_type::eof();
}

// Keeps the map files of a test in the directory dir_ and clears the module's error state before
// each test.
class BondValenceMaps : public vxtest::UnitListingTest {
 protected:
  BondValenceMaps() : UnitListingTest("vx_bond_valence_maps_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    // The error flag is global, so a refusal provoked by an earlier test in the same process would
    // otherwise still be standing.
    BV::init_err_bv();
  }
  // Gives a path without an ending; the map calls add their own. From "feo" come feo.map and
  // feo_bvs.pgrid, and an energy map writes _bvel.pgrid instead.
  std::string code(const std::string& name) { return (dir_ / name).string(); }
  // Compares with the stored fixture in every run. When VX_GOLDEN_OUT names an existing directory
  // the lines are also written there first, under a heading line that is not part of the
  // comparison.
  void ExpectGolden(const vxtest::Lines& got, const std::string& name) {
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::string(out) + "/" + name);
      f << "# Map file of the bond-valence sum map written by tests/bond_valence/ORVL_Bond_Valence_maps_test.cpp "
           "(VX_GOLDEN_OUT) and read through against its layout; the test reads the lines after this one.\n";
      for (const std::string& l : got) f << l << "\n";
    }
    vxtest::ExpectSameLines(got, vxtest::Fixture("bond_valence", name), name);
  }
};

TEST_F(BondValenceMaps, EnergyMapFilesAndWindow) {
  Structure s = lithium_oxide();
  // One grid point: the GRID line and a grid file of one value.
  BV::Calc_BVEL_Map(s.list, s.group, s.cell, code("one"), 1, 1, 1, "li+1", 4.0f, std::nullopt, nullptr, nullptr,
                    nullptr, true);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  const vxtest::Lines one = vxtest::ReadLines(code("one.map"));
  // Stops the test before one[1] is read from a file that is too short.
  ASSERT_GE(one.size(), 4u);
  EXPECT_EQ(one[1], "BVEL Map for species LI+1");
  EXPECT_NE(std::find(one.begin(), one.end(), "GRID      1     1     1     0     0     0     0     0     0"), one.end());
  // The test species' atoms are left out of both atom lists.
  for (const std::string& l : one) EXPECT_EQ(l.find("Atom Li"), std::string::npos) << l;
  Grid_File g;
  ASSERT_TRUE(read_grid(code("one_bvel.pgrid"), g));
  EXPECT_EQ(std::string(g.title, 29), "Bond Valence Energy Landscape");
  EXPECT_EQ(g.kind[0], 1);
  EXPECT_EQ(g.dims[0], 1);
  EXPECT_EQ(g.dims[3], 1);
  // The single grid point is the origin, 0.69 A from the oxygen and so well inside the 4 A cutoff:
  // at least one term must contribute.
  EXPECT_NE(g.values[0], 0.0f);

  // A cutoff below every distance: E = 0 and no term anywhere; the whole grid is in the window.
  float volume = -1.0f, emin = -1.0f;
  // Like volume and emin, preset to a value the call cannot leave as a correct result, so an
  // output that is never written shows up.
  int pixels = -1;
  BV::Calc_BVEL_Map(s.list, s.group, s.cell, code("short"), 4, 4, 4, "LI+1", 0.5f, 0.1f, &volume, &emin, &pixels,
                    false);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  EXPECT_EQ(emin, 0.0f);
  // All 64 energies equal the minimum 0 and all are counted, so the lower bound of the window is
  // inclusive, although the printed line reads Emin < Energy.
  EXPECT_EQ(pixels, 64);
  // All 64 points of a cell of 4 x 4 x 4 = 64 A^3 give the whole cell volume.
  EXPECT_FLOAT_EQ(volume, 64.0f);
  const vxtest::Lines list = vxtest::ReadLines(code("short.map"));
  auto heading = std::find(list.begin(), list.end(), "    X         Y         Z        Energy(eV)   #Contr.Terms");
  ASSERT_NE(heading, list.end());
  // The heading and one line for each of the 64 points, with nothing after them up to the end of
  // the file.
  ASSERT_EQ(list.end() - heading, 65);
  // The first 30 columns hold the coordinates; the rest is the energy and, from column 44 counted
  // from 0, the number of terms.
  for (auto l = heading + 1; l != list.end(); ++l) EXPECT_EQ(l->substr(30), "      0.000000           0") << *l;
  EXPECT_NE(std::find(list.begin(), list.end(),
                      "Minum Energy (in eV):    0.0000  Number of pixels with Emin < Energy < Emin+Delta:       64"),
            list.end());

  // Without the map form no text map is written, the grid file is.
  BV::Calc_BVEL_Map(s.list, s.group, s.cell, code("nomap"), 2, 2, 2, "LI+1", 4.0f);
  // The last argument picks the text form: true gives the GRID form, false the list of points, and
  // leaving it out gives no text file.
  EXPECT_FALSE(std::filesystem::exists(code("nomap.map")));
  ASSERT_TRUE(read_grid(code("nomap_bvel.pgrid"), g));
  EXPECT_EQ(g.values.size(), 8u);
}

// A species that the ion table lacks has no principal quantum number: its Coulomb terms are left out, and the
// map file says so once.
TEST_F(BondValenceMaps, SpeciesWithoutQuantumNumber) {
  Structure s = structure({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, "P 1",
                          {{"Li1", "Li", 1.0f, {0.6f, 0.6f, 0.6f}}, {"O1", "O", -2.0f, {0.1f, 0.1f, 0.1f}},
                           {"Cu1", "Cu", 4.0f, {0.1f, 0.6f, 0.35f}}});
  // Supplies the CU+4/O-2 pair by hand; LI+1/O-2 still comes from the soft tables.
  const std::vector<std::string> lines = {"CU+4 O-2 4 1.6 5 2.0 1.6 2.0"};
  BV::Set_Soft_BV_Pair_Table(s.list, 1, lines, true);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  float volume = 0.0f, emin = 0.0f;
  int pixels = 0;
  BV::Calc_BVEL_Map(s.list, s.group, s.cell, code("cu"), 2, 2, 2, "LI+1", 4.0f, 0.5f, &volume, &emin, &pixels, true);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  // The quantum number 0 of CU+4 must not reach the energies as an infinity or a NaN.
  EXPECT_TRUE(std::isfinite(emin));
  const vxtest::Lines map = vxtest::ReadLines(code("cu.map"));
  // The map has 2 x 2 x 2 = 8 points, so a count of 1 shows that the warning is not repeated for
  // each point.
  EXPECT_EQ(std::count(map.begin(), map.end(),
                       "   Warning: no principal quantum number for CU+4, its Coulomb terms are left out"),
            1);
  EXPECT_NE(std::find(map.begin(), map.end(), "   Principal Quantum Number:   0 for species: CU+4"), map.end());
}

// Term counts against every image within the cutoff in an oblique cell: none is missed.
TEST_F(BondValenceMaps, ObliqueCellMissesNoImage) {
  // With gamma = 30 degrees the lattice planes across a and b are only 4 sin(30) = 2 A apart. A 6
  // A cutoff therefore reaches 3 cells along each, where the axis length alone suggests 6/4 = 1.5.
  Structure s = structure({4.0f, 4.0f, 5.0f}, {90.0f, 90.0f, 30.0f}, "P 1",
                          {{"Li1", "Li", 1.0f, {0.5f, 0.5f, 0.5f}}, {"O1", "O", -2.0f, {0.2f, 0.7f, 0.3f}}});
  BV::Set_Soft_BV_Pair_Table(s.list, true);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  const float rc = 6.0f;
  BV::Calc_BVEL_Map(s.list, s.group, s.cell, code("oblique"), 2, 2, 2, "LI+1", rc, std::nullopt, nullptr, nullptr,
                    nullptr, false);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  const vxtest::Lines lines = vxtest::ReadLines(code("oblique.map"));
  auto heading = std::find(lines.begin(), lines.end(), "    X         Y         Z        Energy(eV)   #Contr.Terms");
  // One heading and eight points; a missing heading gives 0 and stops the test before the iterator
  // is used.
  ASSERT_EQ(lines.end() - heading, 9);
  int n = 0;
  // The nesting must follow the file, where x runs fastest and z slowest, because the lines are
  // taken one after the other.
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        const V3<float> p{0.5f * static_cast<float>(i), 0.5f * static_cast<float>(j), 0.5f * static_cast<float>(k)};
        int expected = 0;
        // The ranges go far beyond the cells that 6 A can reach, at most about 4 along a and b and
        // 2 along c, so the direct count is complete.
        for (int tz = -6; tz <= 6; ++tz)
          for (int ty = -12; ty <= 12; ++ty)
            for (int tx = -12; tx <= 12; ++tx) {
              const V3<float> x{0.2f + static_cast<float>(tx), 0.7f + static_cast<float>(ty), 0.3f + static_cast<float>(tz)};
              // The margin of 0.001 A keeps rounding at the cutoff out of the count; it presumes
              // that no image lies between 5.999 and 6 A. Only oxygen is counted, as the test
              // species is left out of the map.
              if (ORVL_Geometry_Calculations::Cell_Distance(p, x, s.cell) <= rc - 1e-3f) ++expected;
            }
        const std::string& l = *(heading + 1 + n++);
        EXPECT_EQ(std::stoi(l.substr(44)), expected) << l;
      }
}

TEST_F(BondValenceMaps, SumMapCandidatesAndVolume) {
  Structure s = iron_oxide();
  BV::Calc_BVS_Map(s.list, s.group, s.cell, code("feo"), 4, 4, 4, "FE+2", 3.5f);
  ASSERT_FALSE(BV::Err_BV) << BV::Err_BV_Mess.trimmed();
  const vxtest::Lines map = vxtest::ReadLines(code("feo.map"));
  ExpectGolden(map, "FeO_bvs_map.txt");
  Grid_File g;
  ASSERT_TRUE(read_grid(code("feo_bvs.pgrid"), g));
  EXPECT_EQ(std::string(g.title, 16), "Bond Valence Map");
  // The first value belongs to the origin, where Fe1 sits. Each oxygen adds exp((1.734 -
  // 2.15)/0.37) = 0.3249, and six of them make 1.949.
  ASSERT_EQ(g.values.size(), 64u);
  // At an iron site the sum is the iron's own: six O at 2.15 A.
  EXPECT_NEAR(g.values[0], 1.9492f, 1e-4f);

  // With delta only the points within it and free of repulsion keep their sum.
  float volume = -1.0f;
  // Points that fail the delta test are written as 0, which is why the loop below can count the
  // kept ones by their nonzero value.
  BV::Calc_BVS_Map(s.list, s.group, s.cell, code("feo_delta"), 4, 4, 4, "FE+2", 3.5f, 0.1f, &volume);
  ASSERT_TRUE(read_grid(code("feo_delta_bvs.pgrid"), g));
  int kept = 0;
  for (float v : g.values)
    if (v != 0.0f) ++kept;
  // Without this check a map with no point kept and a volume of 0 would also satisfy the
  // comparison that follows.
  EXPECT_GT(kept, 0);
  EXPECT_FLOAT_EQ(volume, BV::detail::Grid_Points_Volume(s.cell, kept, 4, 4, 4));

  // 50 of 10^3 points of a cubic cell of 4 A.
  CM::Cell_Type cubic;
  // The cell has 64 A^3, of which 50/1000 is 3.2 A^3.
  CM::Set_Cell_Metrics({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, cubic);
  EXPECT_NEAR(BV::detail::Grid_Points_Volume(cubic, 50, 10, 10, 10), 3.2f, 1e-5f);
}

TEST_F(BondValenceMaps, Refusals) {
  Structure s = lithium_oxide();
  struct Case {
    const char* what;
    int n;
    float rc;
    std::string species;
    std::string message;
  };
  // The species is matched without regard to case, but the message repeats it as the caller wrote
  // it, here na+1.
  const std::vector<Case> cases = {
      {"empty grid", 0, 4.0f, "LI+1", " The grid of a map needs at least one point along each axis"},
      {"cutoff 0", 2, 0.0f, "LI+1", " The cutoff distance of a map must be positive"},
      {"no such ion", 2, 4.0f, "na+1", "The point atom na+1 is not in the Species Table"}};
  for (const Case& c : cases) {
    // Cleared before each call, so that the flag tested afterwards comes from this call and not
    // from the one before.
    BV::init_err_bv();
    BV::Calc_BVEL_Map(s.list, s.group, s.cell, code("bad"), c.n, c.n, c.n, c.species, c.rc, std::nullopt, nullptr,
                      nullptr, nullptr, true);
    EXPECT_TRUE(BV::Err_BV) << c.what;
    EXPECT_EQ(BV::Err_BV_Mess.trimmed(), c.message) << c.what;
    BV::init_err_bv();
    BV::Calc_BVS_Map(s.list, s.group, s.cell, code("bad"), c.n, c.n, c.n, c.species, c.rc);
    EXPECT_TRUE(BV::Err_BV) << c.what;
  }
  // The arguments are checked before any file is opened, so a refused map leaves nothing behind.
  EXPECT_FALSE(std::filesystem::exists(code("bad.map")));
  EXPECT_FALSE(std::filesystem::exists(code("bad_bvel.pgrid")));

  // No map from a failed set-up: the bond-valence table has no LI+1/O-2 pair.
  BV::init_err_bv();
  BV::Set_BV_Pair_Table(s.list);
  ASSERT_TRUE(BV::Err_BV);
  // With the flag cleared, the refusal below can only come from the state of the pair tables, not
  // from the error of the failed set-up.
  BV::init_err_bv();
  BV::Calc_BVS_Map(s.list, s.group, s.cell, code("failed"), 2, 2, 2, "LI+1", 4.0f);
  EXPECT_EQ(BV::Err_BV_Mess.trimmed(), " The bond-valence pair tables are not set for this atom list");
  EXPECT_FALSE(std::filesystem::exists(code("failed.map")));

  // A structure without cations.
  Structure anions = structure({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, "P 1", {{"O1", "O", -2.0f, {0, 0, 0}}});
  // This list has no pair tables either, yet the message is about the ions: that check comes ahead
  // of the one on the tables.
  BV::init_err_bv();
  BV::Calc_BVS_Map(anions.list, anions.group, anions.cell, code("anions"), 2, 2, 2, "O-2", 4.0f);
  EXPECT_EQ(BV::Err_BV_Mess.trimmed(), " A map needs cations and anions in the atom list");
}

}  // namespace
