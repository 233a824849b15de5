#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace GC = ORVL_Geometry_Calculations;
namespace CM = ORVL_Cell_Metrics;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::V3;

CM::Cell_Type make_cell(V3<float> lengths, V3<float> angles) {
  CM::Cell_Type c;
  CM::Set_Cell_Metrics(lengths, angles, c);
  return c;
}

CS::Space_Group make_group(const std::string& symbol) {
  CS::Space_Group g;
  CS::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(CS::Symmetry_Error) << symbol << ": " << CS::Symmetry_Error_Message.trimmed();
  return g;
}

struct Site {
  const char* label;
  V3<float> x;
};

ORVL_Atoms::Atom_List make_atoms(const std::vector<Site>& sites) {
  ORVL_Atoms::Atom_List a;
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(sites.size()), a);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    a.Atoms(static_cast<int>(i) + 1).Label = sites[i].label;
    a.Atoms(static_cast<int>(i) + 1).Position = sites[i].x;
  }
  return a;
}

class Listing : public vxtest::UnitListingTest {
 protected:
  Listing() : UnitListingTest("vx_geometry_tables_") {}
  // The listing against its golden file; with VX_GOLDEN_OUT set the new listing is also written there.
  void ExpectGolden(const vxtest::Lines& got, const std::string& name) {
    if (const char* out = std::getenv("VX_GOLDEN_OUT")) {
      std::ofstream f(std::string(out) + "/" + name);
      f << "# Listing of the distance and angle tables written by tests/geometry/"
           "ORVL_Geometry_Calculations_tables_test.cpp (VX_GOLDEN_OUT) and read through against the layout of "
           "the listing; the test reads the lines after this one.\n";
      for (const std::string& l : got) f << l << "\n";
    }
    vxtest::ExpectSameLines(got, vxtest::Fixture("geometry", name), name);
  }
};

// One atom at the origin of a cubic P1 cell of 4 A: its six neighbours at 4 A, in the search's order.
TEST_F(Listing, CubicP1SixNeighboursInTheSearchOrder) {
  const CM::Cell_Type cell = make_cell({4, 4, 4}, {90, 90, 90});
  const CS::Space_Group g = make_group("P 1");
  const ORVL_Atoms::Atom_List atoms = make_atoms({{"Fe1", {0, 0, 0}}});
  const vxtest::Lines got = Capture(21, [&] { GC::Print_Distances_Angles(4.1f, 4.1f, cell, g, atoms, 21); });
  ASSERT_FALSE(GC::Err_Geom_Calc);
  const GC::Coordination_Table_Record& t = GC::Coordination_Table;
  ASSERT_EQ(t.Coordination(1), 6);
  const float expected[6][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(t.Neighbour_Atoms(n, 1), 1);
    EXPECT_EQ(t.Neighbour_Operators(n, 1), 0);  // not stored by this filler
    EXPECT_FLOAT_EQ(t.Distances(n, 1), 4.0f);
    for (int l = 1; l <= 3; ++l) EXPECT_EQ(t.Translations(l, n, 1), expected[n - 1][l - 1]) << n;
  }
  ExpectGolden(got, "tables_cubic_p1.txt");
}

// A line limit cuts the listing before the first line beyond it, never inside a heading or an angle's block, and
// says where; at the listing's own length nothing is cut.
TEST_F(Listing, ALineLimitCutsTheListingWithAMessage) {
  const CM::Cell_Type cell = make_cell({4, 4, 4}, {90, 90, 90});
  const CS::Space_Group g = make_group("P 1");
  const ORVL_Atoms::Atom_List atoms = make_atoms({{"Fe1", {0, 0, 0}}, {"O1", {0.5f, 0.5f, 0.5f}}});
  const vxtest::Lines whole = Capture(21, [&] { GC::Print_Distances_Angles(4.1f, 4.1f, cell, g, atoms, 21); });
  ASSERT_FALSE(GC::Err_Geom_Calc);
  const long long length = static_cast<long long>(whole.size());
  // The heading of an atom takes 10 lines, a distance 1 (Fe1 has 14), the heading of the angles 6 and an angle 6.
  const struct {
    long long limit;
    size_t kept;
    const char* where;
  } cases[] = {{9, 0, "Fe1 (1 of 2)"}, {12, 12, "Fe1 (1 of 2)"}, {25, 24, "Fe1 (1 of 2)"}, {30, 30, "Fe1 (1 of 2)"},
               {length - 1, static_cast<size_t>(length - 6), "O1 (2 of 2)"}};
  for (const auto& c : cases) {
    const vxtest::Lines got =
        Capture(21, [&] { GC::Print_Distances_Angles(4.1f, 4.1f, cell, g, atoms, 21, c.limit); });
    ASSERT_EQ(got.size(), c.kept) << c.limit;
    EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin())) << c.limit;
    EXPECT_TRUE(GC::Err_Geom_Calc) << c.limit;
    EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), " => Distances and angles cut at the limit of " +
                                                    std::to_string(c.limit) + " lines, around atom " + c.where);
  }
  EXPECT_EQ(Capture(21, [&] { GC::Print_Distances_Angles(4.1f, 4.1f, cell, g, atoms, 21, length); }), whole);
  EXPECT_FALSE(GC::Err_Geom_Calc);
}

TEST_F(Listing, BelowTheNearestNeighbourOnlyTheHeaders) {
  const CM::Cell_Type cell = make_cell({4, 4, 4}, {90, 90, 90});
  const CS::Space_Group g = make_group("P 1");
  const ORVL_Atoms::Atom_List atoms = make_atoms({{"Fe1", {0, 0, 0}}});
  const vxtest::Lines got = Capture(21, [&] { GC::Print_Distances_Angles(3.9f, 3.9f, cell, g, atoms, 21); });
  EXPECT_EQ(GC::Coordination_Table.Coordination(1), 0);
  ExpectGolden(got, "tables_cubic_p1_none.txt");
  // No angle part at all when dangl is 0.
  const vxtest::Lines plain = Capture(21, [&] { GC::Print_Distances_Angles(4.1f, 0.0f, cell, g, atoms, 21); });
  for (const std::string& l : plain) EXPECT_EQ(l.find("Angles around"), std::string::npos) << l;
}

// The operators combined with the inversion: P -1 (one, in the right half), P m m m (two lines) and
// P m -3 m (twelve full lines, no blank line after them); labels are cut to 5 characters.
TEST_F(Listing, OperatorsCombinedWithTheInversionAndLabelsCut) {
  struct Case {
    const char* symbol;
    const char* golden;
  };
  for (const Case& c : {Case{"P -1", "tables_operators_p-1.txt"}, Case{"P m m m", "tables_operators_pmmm.txt"},
                        Case{"P m -3 m", "tables_operators_pm-3m.txt"}}) {
    const CS::Space_Group g = make_group(c.symbol);
    ASSERT_EQ(g.Centrosymmetry_Code, 2) << c.symbol;
    const CM::Cell_Type cell = make_cell({4, 4, 4}, {90, 90, 90});
    const ORVL_Atoms::Atom_List atoms = make_atoms({{"Fe1_oct", {0.1f, 0.2f, 0.3f}}, {"Fe1_tet", {0.5f, 0.5f, 0.5f}}});
    const vxtest::Lines got = Capture(21, [&] { GC::Print_Distances_Angles(1.0f, 0.0f, cell, g, atoms, 21); });
    ExpectGolden(got, c.golden);
  }
}

TEST_F(Listing, AnglesBetweenNeighbours) {
  // A water-like group in P 1: the angles at O1 and at each neighbour.
  const CM::Cell_Type cell = make_cell({10, 10, 10}, {90, 90, 90});
  const CS::Space_Group g = make_group("P 1");
  const ORVL_Atoms::Atom_List atoms =
      make_atoms({{"O1", {0.5f, 0.5f, 0.5f}}, {"H1", {0.6f, 0.5f, 0.5f}}, {"H2", {0.5f, 0.6f, 0.5f}}});
  const vxtest::Lines got = Capture(21, [&] { GC::Print_Distances_Angles(1.5f, 1.2f, cell, g, atoms, 21); });
  ExpectGolden(got, "tables_angles_p1.txt");
}

TEST(Table, AllocationSizesAndRelease) {
  const ORVL_Atoms::Atom_List atoms = make_atoms({{"A", {0, 0, 0}}, {"B", {0.5f, 0.5f, 0.5f}}});
  int room = -1;
  GC::Allocate_Coordination_Table(atoms, 4, 2.0f, room);
  EXPECT_EQ(room, 125);  // trunc((2/0.4)^3) above 2 x 4
  GC::Allocate_Coordination_Table(atoms, 192, 2.0f, room);
  EXPECT_EQ(room, 384);
  EXPECT_EQ(GC::Coordination_Table.Atom_Count, 2);
  EXPECT_EQ(GC::Coordination_Table.Translations.size(), 3 * 384 * 2);
  GC::Release_Coordination_Table();
  EXPECT_EQ(GC::Coordination_Table.Max_Neighbours, 0);
  EXPECT_FALSE(GC::Coordination_Table.Distances.allocated());
}

// A dmax that is no positive number, or one whose table would not fit, is refused before anything is
// allocated; the search is not run.
TEST(Table, DistanceLimitsRefused) {
  const CM::Cell_Type cell = make_cell({4, 4, 4}, {90, 90, 90});
  const CS::Space_Group g = make_group("P 1");
  const ORVL_Atoms::Atom_List atoms = make_atoms({{"Fe1", {0, 0, 0}}});
  for (float dmax : {0.0f, -1.0f, 1.0e30f, std::nanf(""), 300.0f}) {
    GC::Print_Distances_Angles(dmax, 0.0f, cell, g, atoms);
    EXPECT_TRUE(GC::Err_Geom_Calc) << dmax;
    EXPECT_NE(GC::Err_Geom_Calc_Mess.trimmed().find("Distance limit refused"), std::string::npos) << dmax;
    EXPECT_FALSE(GC::Coordination_Table.Distances.allocated()) << dmax;
    EXPECT_EQ(GC::Coordination_Table.Max_Neighbours, 0) << dmax;
  }
  GC::Print_Distances_Angles(4.1f, 0.0f, cell, g, atoms);
  EXPECT_FALSE(GC::Err_Geom_Calc);
}

// More neighbours than the room: the atoms before keep their entries, the overflowing one and those after
// it keep 0, and nothing is written past the room.
TEST(Table, FullTableStopsAtTheAtom) {
  const CM::Cell_Type cell = make_cell({0.3f, 0.3f, 0.3f}, {90, 90, 90});
  const CS::Space_Group g = make_group("P 1");
  // In a cell of 0.3 A every atom has far more images of itself within 1.2 A than the 27 of the room.
  const ORVL_Atoms::Atom_List atoms = make_atoms({{"Oxygen_a", {0, 0, 0}}, {"B", {0.5f, 0.5f, 0.5f}}});
  GC::Print_Distances_Angles(1.2f, 0.0f, cell, g, atoms);
  ASSERT_TRUE(GC::Err_Geom_Calc);
  EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), " => Too many distances around atom: Oxyge");
  const GC::Coordination_Table_Record& t = GC::Coordination_Table;
  EXPECT_EQ(t.Coordination(1), 0);
  EXPECT_EQ(t.Coordination(2), 0);
  EXPECT_EQ(t.Max_Neighbours, 27);
}

// Atoms less than 0.001 A apart give no distance between them.
TEST(Table, CoincidentAtomsGiveNoDistance) {
  const CM::Cell_Type cell = make_cell({4, 4, 4}, {90, 90, 90});
  const CS::Space_Group g = make_group("P 1");
  const ORVL_Atoms::Atom_List atoms = make_atoms({{"A", {0.5f, 0.5f, 0.5f}}, {"B", {0.5f, 0.5f, 0.50001f}}});
  GC::Print_Distances_Angles(3.0f, 0.0f, cell, g, atoms);
  EXPECT_EQ(GC::Coordination_Table.Coordination(1), 0);
  EXPECT_EQ(GC::Coordination_Table.Coordination(2), 0);
}

// In a cell with a 10 degree angle the neighbours within dmax lie many cells away along a and b; atoms given
// outside the cell are searched as well. Every one is found, as a plain count over a wide range says.
TEST(Table, ObliqueCellsAndAtomsOutsideTheCellMissNoNeighbour) {
  const CM::Cell_Type cell = make_cell({2, 2, 5}, {90, 90, 10});
  const CS::Space_Group g = make_group("P 1");
  for (const V3<float> x : {V3<float>{0.1f, 0.2f, 0.3f}, V3<float>{3.7f, -2.2f, 1.3f}}) {
    const ORVL_Atoms::Atom_List atoms = make_atoms({{"A", x}});
    const float dmax = 3.0f;
    int expected = 0;
    for (int i = -40; i <= 40; ++i)
      for (int j = -40; j <= 40; ++j)
        for (int k = -5; k <= 5; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          const V3<float> a{0, 0, 0}, b{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
          if (GC::Cell_Distance(a, b, cell) <= dmax) ++expected;
        }
    GC::Print_Distances_Angles(dmax, 0.0f, cell, g, atoms);
    ASSERT_FALSE(GC::Err_Geom_Calc);
    EXPECT_GT(expected, 20);
    EXPECT_EQ(GC::Coordination_Table.Coordination(1), expected) << x(1);
  }
}

}  // namespace
