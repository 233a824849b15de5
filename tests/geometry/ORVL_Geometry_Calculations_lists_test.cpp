#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "cells/ORVL_Atoms.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "geometry/ORVL_Geometry_Calculations_internal.hpp"
#include "support/listing_support.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace GC = ORVL_Geometry_Calculations;
namespace CS = ORVL_Crystallographic_Symmetry;
using ORVL_Atoms::Atom_List;
using ORVL_Atoms::Cell_Atom_List;
using ORVL_Cell_Metrics::Cell_Type;
using vx::rt::V3;

constexpr int Unit = 41;

Cell_Type make_cell(V3<float> lengths, V3<float> angles = V3<float>{90.0f, 90.0f, 90.0f}) {
  Cell_Type cell;
  ORVL_Cell_Metrics::Set_Cell_Metrics(lengths, angles, cell);
  return cell;
}

CS::Space_Group make_group(const char* symbol) {
  CS::Space_Group g;
  CS::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(CS::Symmetry_Error) << symbol;
  return g;
}

struct Site {
  const char* label;
  V3<float> x;
};

Atom_List make_atoms(const std::vector<Site>& sites) {
  Atom_List atoms;
  ORVL_Atoms::Allocate_Atom_List(static_cast<int>(sites.size()), atoms);
  for (size_t i = 0; i < sites.size(); ++i) {
    atoms.Atoms(static_cast<int>(i) + 1).Label = sites[i].label;
    atoms.Atoms(static_cast<int>(i) + 1).Position = sites[i].x;
  }
  return atoms;
}

// A whole-cell list of the given atoms with the room Allocate_Cell_Atom_List gives for dmax.
Cell_Atom_List make_cell_list(const std::vector<Site>& sites, float dmax) {
  Cell_Atom_List list;
  ORVL_Atoms::Allocate_Cell_Atom_List(static_cast<int>(sites.size()), 1, dmax, list);
  for (size_t i = 0; i < sites.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    list.Labels(k) = sites[i].label;
    for (int l = 1; l <= 3; ++l) list.Positions(l, k) = sites[i].x(l);
  }
  return list;
}

class DistanceLists : public vxtest::UnitListingTest {
 protected:
  DistanceLists() : UnitListingTest("vx_geometry_lists_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    GC::init_err_geom_calc();
  }
  void TearDown() override {
    GC::Release_Coordination_Table();
    UnitListingTest::TearDown();
  }
};

// ---- P1_dist ----

// One atom at the origin of a cubic cell of 4 A: its six neighbours at 4 A with their translations, one
// distinct distance for the species pair Fe-Fe, and the neighbour matrix. Without "_" in the label the
// species pair is never the same, so each of the six distances is its own entry.
TEST_F(DistanceLists, P1DistListsTheSixNeighboursOfACubicCell) {
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f});
  const CS::Space_Group p1 = make_group("P 1");
  struct Case {
    const char* label;
    const char* fixture;
    int distinct;
    const char* key;
  };
  for (const Case& c : {Case{"Fe_1", "p1_dist_fe_1.txt", 1, "Fe  Fe  "}, Case{"Fe1", "p1_dist_fe1.txt", 6, "Fe1 Fe1 "}}) {
    Cell_Atom_List list = make_cell_list({{c.label, {0.0f, 0.0f, 0.0f}}}, 4.1f);
    const vxtest::Lines got = Capture(Unit, [&] { GC::P1_dist(4.1f, cell, p1, list, Unit); });
    vxtest::ExpectSameLines(got, vxtest::Fixture("geometry", c.fixture), c.label);
    EXPECT_FALSE(GC::Err_Geom_Calc);
    ASSERT_EQ(list.Neighbour_Count(1), 6);
    EXPECT_EQ(list.Distance_Count, c.distinct) << c.label;
    for (int m = 1; m <= c.distinct; ++m) {
      EXPECT_FLOAT_EQ(list.Distinct_Distances(m), 4.0f);
      EXPECT_EQ(list.Distance_Keys(m).trimmed(), vx::rt::trim(c.key)) << c.label << " " << m;
      EXPECT_EQ(list.Distance_Keys(m).sub(1, 8), c.key);
    }
    const int expected_t[6][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(list.Neighbour_Index(k, 1), 1);
      EXPECT_FLOAT_EQ(list.Neighbour_Distance(k, 1), 4.0f);
      for (int l = 1; l <= 3; ++l) EXPECT_EQ(list.Neighbour_Position(l, k, 1), expected_t[k - 1][l - 1]) << k;
    }
  }
}

TEST_F(DistanceLists, P1DistBelowTheCellEdgeFindsNothing) {
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f});
  Cell_Atom_List list = make_cell_list({{"Fe_1", {0.0f, 0.0f, 0.0f}}}, 3.9f);
  const vxtest::Lines got = Capture(Unit, [&] { GC::P1_dist(3.9f, cell, make_group("P 1"), list, Unit); });
  EXPECT_EQ(list.Neighbour_Count(1), 0);
  EXPECT_EQ(list.Distance_Count, 0);
  // The header, then the matrix with its one element 0.
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[got.size() - 2], "  1    0");
  EXPECT_EQ(got[got.size() - 4], "       1");
}

// 170 images lie within 5 A in a cubic cell of 1.5 A; the list allocated for that one atom has room for 70.
// The 71st stops the search: its line is written, then nothing more, and the list keeps no count.
TEST_F(DistanceLists, P1DistStopsAtTheSeventyFirstNeighbour) {
  const Cell_Type cell = make_cell({1.5f, 1.5f, 1.5f});
  Cell_Atom_List list = make_cell_list({{"Fe_1", {0.0f, 0.0f, 0.0f}}}, 5.0f);
  ASSERT_EQ(list.Neighbour_Index.extent(1), 70);
  const vxtest::Lines got = Capture(Unit, [&] { GC::P1_dist(5.0f, cell, make_group("P 1"), list, Unit); });
  vxtest::ExpectSameLines(got, vxtest::Fixture("geometry", "p1_dist_too_many.txt"));
  EXPECT_TRUE(GC::Err_Geom_Calc);
  EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), "Too many connected atoms! in sub. P1_dist");
  EXPECT_EQ(list.Neighbour_Count(1), 0);
  EXPECT_EQ(list.Distance_Count, 0);
  EXPECT_GT(list.Neighbour_Distance(70, 1), 0.0f);
}

// Two atoms closer than 0.001 A are not neighbours of each other, and the centring vectors of a body-centred
// cell give each atom its images at the cell centre.
TEST_F(DistanceLists, P1DistSkipsCoincidentAtomsAndAddsCentrings) {
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f});
  Cell_Atom_List list = make_cell_list({{"Fe_1", {0.0f, 0.0f, 0.0f}}, {"Fe_2", {0.0f, 0.0f, 0.0001f}}}, 3.5f);
  const vxtest::Lines got = Capture(Unit, [&] { GC::P1_dist(3.5f, cell, make_group("I m -3 m"), list, Unit); });
  EXPECT_FALSE(GC::Err_Geom_Calc);
  // The matrix counts the images of each atom around each: eight body centres of each.
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(got[got.size() - 5], "       1  2");
  EXPECT_EQ(got[got.size() - 3], "  1    8  8");
  EXPECT_EQ(got[got.size() - 2], "  2    8  8");
  // Each sees the eight body centres of its own and of the other atom: 3.464 A, none at 0.0004 A.
  for (int i = 1; i <= 2; ++i) {
    ASSERT_EQ(list.Neighbour_Count(i), 16) << i;
    for (int k = 1; k <= 16; ++k) EXPECT_NEAR(list.Neighbour_Distance(k, i), 3.4641f, 2e-3f) << i << " " << k;
  }
  EXPECT_FLOAT_EQ(list.Neighbour_Position(1, 1, 1), -0.5f);
}

// ---- Write_Distance_List ----

TEST_F(DistanceLists, WriteDistanceListOfTheCubicCell) {
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f});
  const Atom_List atoms = make_atoms({{"Fe_1", {0.0f, 0.0f, 0.0f}}});
  const vxtest::Lines got =
      Capture(Unit, [&] { GC::Write_Distance_List(Unit, 4.1f, cell, make_group("P 1"), atoms); });
  vxtest::ExpectSameLines(got, vxtest::Fixture("geometry", "distance_list_p1.txt"));
}

// The inversion's operators come first (P-1: operator 2 alone in the right half of the first line, then a
// blank line), the images under the inversion follow those under the identity, and labels are cut to 5.
TEST_F(DistanceLists, WriteDistanceListWithTheInversionCentre) {
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f});
  const Atom_List atoms = make_atoms({{"Fe1_oct", {0.1f, 0.2f, 0.3f}}, {"Fe1_tet", {0.5f, 0.5f, 0.5f}}});
  const vxtest::Lines got =
      Capture(Unit, [&] { GC::Write_Distance_List(Unit, 3.0f, cell, make_group("P -1"), atoms); });
  vxtest::ExpectSameLines(got, vxtest::Fixture("geometry", "distance_list_p-1.txt"));
}

// The operator block of a group with 24 reduced operators fills its 12 lines, with no blank line after them.
TEST_F(DistanceLists, WriteDistanceListOperatorBlockOfTwentyFourOperators) {
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f});
  const CS::Space_Group g = make_group("P m -3 m");
  ASSERT_EQ(g.Centrosymmetry_Code, 2);
  ASSERT_EQ(g.Reduced_Operator_Count, 24);
  const vxtest::Lines got = Capture(Unit, [&] { GC::Write_Distance_List(Unit, 1.0f, cell, g, make_atoms({})); });
  ASSERT_EQ(got.size(), 13u);
  EXPECT_EQ(got[0], " => Symmetry operators combined with inversion centre:");
  for (int l = 1; l <= 12; ++l) {
    EXPECT_EQ(got[static_cast<size_t>(l)].size(), 80u) << l;
    EXPECT_EQ(got[static_cast<size_t>(l)].substr(0, 14), " => SYMM(" + std::to_string(23 + 2 * l) + "): ");
    EXPECT_EQ(got[static_cast<size_t>(l)].substr(35, 14), " => SYMM(" + std::to_string(24 + 2 * l) + "): ");
  }
}

// ---- Fill_Coordination_Table and Update_Coordination_Table ----

struct Row {
  int atom;
  int op;
  V3<float> t;
  float d;
};

// The row the shared search gives for atom i under all operators, without centring loop.
std::vector<Row> plain_row(const Cell_Type& cell, const CS::Space_Group& g, const Atom_List& atoms, int i, float dmax) {
  std::vector<Row> rows;
  std::vector<V3<float>> accepted;
  GC::detail::Search_Neighbours(
      cell, g, g.Multiplicity, false, atoms.Atom_Count, [&](int k) { return atoms.Atoms(k).Position; },
      atoms.Atoms(i).Position, dmax, accepted, [&](const GC::detail::Neighbour_Image& im) {
        rows.push_back({im.atom, im.op, im.translation, im.distance});
        return true;
      });
  return rows;
}

void expect_table_is_plain_search(const Cell_Type& cell, const CS::Space_Group& g, const Atom_List& atoms, float dmax,
                                  const std::string& what) {
  const GC::Coordination_Table_Record& t = GC::Coordination_Table;
  for (int i = 1; i <= atoms.Atom_Count; ++i) {
    const std::vector<Row> rows = plain_row(cell, g, atoms, i, dmax);
    ASSERT_EQ(t.Coordination(i), static_cast<int>(rows.size())) << what << " atom " << i;
    for (int k = 1; k <= t.Coordination(i); ++k) {
      const Row& r = rows[static_cast<size_t>(k - 1)];
      ASSERT_EQ(t.Neighbour_Atoms(k, i), r.atom) << what << " atom " << i << " entry " << k;
      ASSERT_EQ(t.Neighbour_Operators(k, i), r.op) << what << " atom " << i << " entry " << k;
      ASSERT_EQ(t.Distances(k, i), r.d) << what << " atom " << i << " entry " << k;
      for (int l = 1; l <= 3; ++l) ASSERT_EQ(t.Translations(l, k, i), r.t(l)) << what << " atom " << i << " entry " << k;
    }
  }
}

TEST_F(DistanceLists, FillGivesTheSixNeighboursInTheirOrder) {
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f});
  const CS::Space_Group p1 = make_group("P 1");
  const Atom_List atoms = make_atoms({{"Fe_1", {0.0f, 0.0f, 0.0f}}});
  int room = 0;
  GC::Allocate_Coordination_Table(atoms, 1, 4.1f, room);
  GC::Fill_Coordination_Table(room, 4.1f, cell, p1, atoms);
  const GC::Coordination_Table_Record& t = GC::Coordination_Table;
  ASSERT_EQ(t.Coordination(1), 6);
  const float expected_t[6][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(t.Neighbour_Atoms(k, 1), 1);
    EXPECT_EQ(t.Neighbour_Operators(k, 1), 1);
    EXPECT_FLOAT_EQ(t.Distances(k, 1), 4.0f);
    EXPECT_EQ(t.Distance_Sigmas(k, 1), 0.0f);
    for (int l = 1; l <= 3; ++l) EXPECT_EQ(t.Translations(l, k, 1), expected_t[k - 1][l - 1]) << k;
  }
}

// Random structures in oblique cells, with atoms on and off special positions and outside the cell: the
// table holds, entry for entry and bit for bit, what the shared search finds.
TEST_F(DistanceLists, FillIsTheSharedSearchEntryForEntry) {
  struct Case {
    const char* group;
    V3<float> lengths;
    V3<float> angles;
    float dmax;
  };
  const Case cases[] = {
      {"P 1", {7.1f, 8.3f, 6.2f}, {71.0f, 103.0f, 117.0f}, 4.5f},
      {"P 21/c", {9.0f, 11.0f, 8.5f}, {90.0f, 105.0f, 90.0f}, 3.2f},
      {"C 2/c", {12.0f, 6.5f, 9.0f}, {90.0f, 128.0f, 90.0f}, 3.6f},
      {"R -3 c", {6.1f, 6.1f, 14.0f}, {90.0f, 90.0f, 120.0f}, 3.8f},
      {"F d -3 m", {8.4f, 8.4f, 8.4f}, {90.0f, 90.0f, 90.0f}, 3.0f},
      {"P 1", {2.2f, 2.5f, 2.9f}, {80.0f, 95.0f, 110.0f}, 6.0f},
  };
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> u(-0.2f, 1.2f);
  for (const Case& c : cases) {
    const Cell_Type cell = make_cell(c.lengths, c.angles);
    const CS::Space_Group g = make_group(c.group);
    std::vector<Site> sites;
    static const char* labels[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"};
    for (const char* l : labels) sites.push_back({l, {u(rng), u(rng), u(rng)}});
    sites.push_back({"S1", {0.0f, 0.0f, 0.0f}});
    sites.push_back({"S2", {0.5f, 0.25f, 0.0f}});
    const Atom_List atoms = make_atoms(sites);
    int room = 0;
    GC::Allocate_Coordination_Table(atoms, g.Multiplicity, c.dmax, room);
    GC::Fill_Coordination_Table(room, c.dmax, cell, g, atoms);
    ASSERT_FALSE(GC::Err_Geom_Calc) << c.group << ": " << GC::Err_Geom_Calc_Mess.trimmed();
    expect_table_is_plain_search(cell, g, atoms, c.dmax, c.group);
  }
}

// An atom at x and the same atom at x + (3, -2, 5) have the same neighbours at the same distances.
TEST_F(DistanceLists, FillFindsTheNeighboursOfAtomsOutsideTheCell) {
  const Cell_Type cell = make_cell({6.0f, 7.0f, 8.0f}, {90.0f, 110.0f, 90.0f});
  const CS::Space_Group g = make_group("P 21/c");
  std::vector<float> near, far;
  for (float shift : {0.0f, 1.0f}) {
    const Atom_List atoms = make_atoms({{"O1", {0.1f + 3.0f * shift, 0.2f - 2.0f * shift, 0.3f + 5.0f * shift}}});
    int room = 0;
    GC::Allocate_Coordination_Table(atoms, g.Multiplicity, 5.0f, room);
    GC::Fill_Coordination_Table(room, 5.0f, cell, g, atoms);
    std::vector<float>& d = shift == 0.0f ? near : far;
    for (int k = 1; k <= GC::Coordination_Table.Coordination(1); ++k) d.push_back(GC::Coordination_Table.Distances(k, 1));
    std::sort(d.begin(), d.end());
  }
  ASSERT_FALSE(near.empty());
  ASSERT_EQ(near.size(), far.size());
  for (size_t k = 0; k < near.size(); ++k) EXPECT_NEAR(near[k], far[k], 1e-3f) << k;
}

// A table with room for fewer neighbours than an atom has: the fill stops there with the atom's label, the
// atoms before it complete, that atom and those after it empty, and nothing written past the room.
TEST_F(DistanceLists, FillStopsAtTheTablesRoom) {
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f});
  const CS::Space_Group p1 = make_group("P 1");
  const Atom_List atoms =
      make_atoms({{"Na1", {0.0f, 0.0f, 0.0f}}, {"Fe1_oct", {0.5f, 0.5f, 0.5f}}, {"O1", {0.5f, 0.0f, 0.0f}}});
  int room = 0;
  GC::Allocate_Coordination_Table(atoms, 1, 4.1f, room);
  GC::Fill_Coordination_Table(room, 4.1f, cell, p1, atoms);
  ASSERT_FALSE(GC::Err_Geom_Calc);
  // Na1 at the corner has 16 neighbours (6 of its own, 8 Fe1_oct, 2 O1), Fe1_oct at the centre 18 (8, 6, 4):
  // a room of 16 stops at Fe1_oct.
  const int first = GC::Coordination_Table.Coordination(1);
  const int full = GC::Coordination_Table.Coordination(2);
  ASSERT_EQ(first, 16);
  ASSERT_EQ(full, 18);
  GC::Release_Coordination_Table();
  GC::Allocate_Coordination_Table(atoms, 1, 4.1f, room);
  GC::Fill_Coordination_Table(first, 4.1f, cell, p1, atoms);
  EXPECT_TRUE(GC::Err_Geom_Calc);
  EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), " => Too many distances around atom: Fe1_o");
  EXPECT_EQ(GC::Coordination_Table.Coordination(1), first);
  EXPECT_EQ(GC::Coordination_Table.Coordination(2), 0);
  EXPECT_EQ(GC::Coordination_Table.Coordination(3), 0);
  EXPECT_EQ(GC::Coordination_Table.Distances(first + 1, 2), 0.0f);
  // A capacity above the table's own room is cut to it.
  GC::Fill_Coordination_Table(room * 4, 4.1f, cell, p1, atoms);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  EXPECT_EQ(GC::Coordination_Table.Coordination(2), full);
}

// After moving atoms one at a time, the updated table is the table a fresh fill gives, including rows of
// atoms that lost the moved atom as a neighbour.
TEST_F(DistanceLists, UpdateAfterAMoveIsAFreshFill) {
  const Cell_Type cell = make_cell({7.0f, 8.0f, 9.0f}, {90.0f, 100.0f, 90.0f});
  const CS::Space_Group g = make_group("P 21/c");
  Atom_List atoms = make_atoms({{"Zn1", {0.1f, 0.1f, 0.1f}},
                                {"O1", {0.3f, 0.15f, 0.12f}},
                                {"O2", {0.7f, 0.6f, 0.5f}},
                                {"O3", {0.45f, 0.9f, 0.8f}},
                                {"C1", {0.05f, 0.5f, 0.65f}}});
  const float dmax = 3.0f;
  int room = 0;
  GC::Allocate_Coordination_Table(atoms, g.Multiplicity, dmax, room);
  GC::Fill_Coordination_Table(room, dmax, cell, g, atoms);
  struct Move {
    int s;
    V3<float> x;
  };
  for (const Move& m : {Move{2, {0.68f, 0.62f, 0.45f}}, Move{3, {0.9f, 0.9f, 0.9f}}, Move{5, {0.07f, 0.52f, 0.66f}},
                        Move{1, {0.72f, 0.58f, 0.47f}}}) {
    atoms.Atoms(m.s).Position = m.x;
    GC::Update_Coordination_Table(m.s, room, dmax, cell, g, atoms);
    ASSERT_FALSE(GC::Err_Geom_Calc);
    expect_table_is_plain_search(cell, g, atoms, dmax, "after moving atom " + std::to_string(m.s));
  }
  // An atom outside the table changes nothing.
  const int before = GC::Coordination_Table.Coordination(1);
  GC::Update_Coordination_Table(9, room, dmax, cell, g, atoms);
  EXPECT_EQ(GC::Coordination_Table.Coordination(1), before);
}

// Coordinates that are not numbers, and limits that are not, give no neighbour and no NaN distance.
TEST_F(DistanceLists, PositionsOrLimitsThatAreNotNumbersFindNothing) {
  const Cell_Type cell = make_cell({4.0f, 4.0f, 4.0f});
  const CS::Space_Group p1 = make_group("P 1");
  const float nan = std::nanf("");
  const Atom_List atoms = make_atoms({{"A1", {nan, 0.0f, 0.0f}}, {"A2", {0.5f, 0.5f, 0.5f}}});
  int room = 0;
  GC::Allocate_Coordination_Table(atoms, 1, 4.1f, room);
  GC::Fill_Coordination_Table(room, 4.1f, cell, p1, atoms);
  const GC::Coordination_Table_Record& t = GC::Coordination_Table;
  EXPECT_EQ(t.Coordination(1), 0);
  ASSERT_EQ(t.Coordination(2), 6);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(t.Neighbour_Atoms(k, 2), 2);
  for (float dmax : {nan, INFINITY, -1.0f}) {
    GC::Fill_Coordination_Table(room, dmax, cell, p1, atoms);
    EXPECT_EQ(t.Coordination(2), 0) << dmax;
    Cell_Atom_List list = make_cell_list({{"A2", {0.5f, 0.5f, 0.5f}}}, 4.1f);
    GC::P1_dist(dmax, cell, p1, list);
    EXPECT_EQ(list.Neighbour_Count(1), 0) << dmax;
  }
}

}  // namespace
