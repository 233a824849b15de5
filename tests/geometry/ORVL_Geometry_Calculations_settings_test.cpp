/*
 * Checks how points and atom orbits are carried into another cell setting and how points are
 * grouped into orbits of a space group. Small builders turn literal tables into the library's
 * lists, which count from 1; the calls under test fill or change such lists, and the results are
 * compared with coordinates worked out by hand. Errors are reported through a flag and message
 * shared by the whole process, which init_err_geom_calc clears between provoked failures. The
 * atom-list cases run in a fixture that moves the process into a scratch folder, because the debug
 * listing is opened by a relative name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/listing_support.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {

namespace GC = ORVL_Geometry_Calculations;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace fs = std::filesystem;
using ORVL_Atoms::Atom_List;
using ORVL_Atoms::Atom_Orbit_List;
using vx::rt::M3;
using vx::rt::V3;

CS::Space_Group group(const char* symbol) {
  CS::Space_Group g;
  CS::Set_SpaceGroup(symbol, g);
  // An ASSERT needs a function that returns void, so a symbol that gives no operators is recorded
  // as a failure here and g is still returned.
  EXPECT_GT(g.Multiplicity, 0) << symbol;
  return g;
}

GC::Point_List points(const std::vector<std::pair<const char*, V3<float>>>& list, int room = 0) {
  GC::Point_List p;
  int status = 0;
  // An explicit room makes the list larger than its contents. An empty target needs one, since
  // allocating for 0 points returns status 1: points({}, 10) gives Count 0 and ten free slots.
  GC::Allocate_Point_List(room > 0 ? room : static_cast<int>(list.size()), p, status);
  EXPECT_EQ(status, 0);
  for (const auto& [name, x] : list) {
    // Count goes up first because slots are numbered from 1: it is at once the number of points so
    // far and the index of the one being written.
    ++p.Count;
    p.Names(p.Count) = name;
    for (int i = 1; i <= 3; ++i) p.Coordinates(i, p.Count) = x(i);
  }
  return p;
}

V3<float> at(const GC::Point_List& p, int j) { return V3<float>{p.Coordinates(1, j), p.Coordinates(2, j), p.Coordinates(3, j)}; }

// The comparison is absolute and knows nothing of cell translations: 0 and 1 count as different,
// so expected values must already be reduced to the cell.
void expect_near(const V3<float>& a, const V3<float>& b, const std::string& what) {
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a(i), b(i), 1.0e-5f) << what << " component " << i;
}

// Rows given, stored by columns.
M3<float> rows(float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32, float a33) {
  // For rows(1, 1, 0, 0, 1, 0, 0, 0, 1) the stored order starts 1, 0, 0, 1, 1, 0, which keeps the
  // off-diagonal 1 at row 1, column 2.
  return M3<float>{a11, a21, a31, a12, a22, a32, a13, a23, a33};
}

TEST(PointOrbits, NumberedInTheOrderOfTheirFirstPoint) {
  GC::Point_List p = points({{"A", {0.1f, 0.2f, 0.3f}}, {"B", {0.9f, 0.8f, 0.7f}}, {"C", {0.5f, 0.5f, 0.5f}}});
  GC::Set_Point_List_Orbits(group("P -1"), p);
  // The inversion takes A to (-0.1, -0.2, -0.3), which is B after adding a cell edge on each axis,
  // so both get code 1. C is its own image and opens orbit 2.
  EXPECT_EQ(p.Codes(1), 1);
  EXPECT_EQ(p.Codes(2), 1);
  EXPECT_EQ(p.Codes(3), 2);

  // Centring translations join an orbit too; old marks are overwritten.
  GC::Point_List c = points({{"A", {0.1f, 0.2f, 0.3f}}, {"B", {0.2f, 0.2f, 0.3f}}, {"C", {0.6f, 0.7f, 0.3f}},
                             {"D", {0.1f, 0.8f, 0.3f}}});
  c.Codes(1) = 7;
  GC::Set_Point_List_Orbits(group("C 1 2/m 1"), c);
  // C is A moved by the centring (1/2, 1/2, 0) and D is A reflected to y = -0.2, or 0.8. B has
  // another x that no operator reaches from A, so it takes number 2 although C and D, after it,
  // return to 1.
  EXPECT_EQ(c.Codes(1), 1);
  EXPECT_EQ(c.Codes(2), 2);
  EXPECT_EQ(c.Codes(3), 1);
  EXPECT_EQ(c.Codes(4), 1);
}

TEST(TransformPointList, SameCellDoubledCellAndOrbits) {
  GC::Point_List src = points({{"Fe", {1.25f, -0.5f, 0.3f}}, {"O", {0.0f, 0.0f, 0.0f}}});
  GC::Point_List dst = points({}, 10);
  int failure = -1;
  GC::Transform_Point_List(M3<float>::identity(), V3<float>{0, 0, 0}, src, dst, failure);
  EXPECT_EQ(failure, 0);
  ASSERT_EQ(dst.Count, 2);
  // The suffix is the point's place in the new list, not in the source: below, the single X yields
  // X_1 and X_2.
  EXPECT_EQ(dst.Names(1).trimmed(), "Fe_1");
  EXPECT_EQ(dst.Names(2).trimmed(), "O_2");
  expect_near(at(dst, 1), V3<float>{0.25f, 0.5f, 0.3f}, "Fe_1");

  // New a = 2 a: the point at a/4 is found at 1/8 and 5/8 of the new edge.
  GC::Point_List one = points({{"X", {0.25f, 0.0f, 0.0f}}});
  GC::Transform_Point_List(rows(2, 0, 0, 0, 1, 0, 0, 0, 1), V3<float>{0, 0, 0}, one, dst, failure);
  EXPECT_EQ(failure, 0);
  // dst still held two points from the call before, so a count of 2 rather than 4 shows that a
  // transform replaces the target and does not append.
  ASSERT_EQ(dst.Count, 2);
  expect_near(at(dst, 1), V3<float>{0.125f, 0, 0}, "X_1");
  expect_near(at(dst, 2), V3<float>{0.625f, 0, 0}, "X_2");
  EXPECT_EQ(dst.Names(2).trimmed(), "X_2");

  // An origin shift; the three points then fall into two orbits of P -1.
  GC::Point_List three = points({{"A", {0.2f, 0.3f, 0.4f}}, {"B", {1.0f, 0.9f, 0.8f}}, {"C", {0.6f, 0.6f, 0.6f}}});
  // The shift is subtracted: B goes from (1.0, 0.9, 0.8) to (0.9, 0.8, 0.7), A to (0.1, 0.2, 0.3)
  // and C to the cell centre.
  GC::Transform_Point_List(M3<float>::identity(), V3<float>{0.1f, 0.1f, 0.1f}, three, dst, failure);
  ASSERT_EQ(dst.Count, 3);
  expect_near(at(dst, 2), V3<float>{0.9f, 0.8f, 0.7f}, "B");
  GC::Set_Point_List_Orbits(group("P -1"), dst);
  EXPECT_EQ(dst.Codes(1), 1);
  EXPECT_EQ(dst.Codes(2), 1);
  EXPECT_EQ(dst.Codes(3), 2);

  // A list transformed into itself.
  GC::Transform_Point_List(M3<float>::identity(), V3<float>{0, 0, 0}, src, src, failure);
  // With source and target the same object, reading must not be disturbed by writing. The second
  // name shows it: O gets its suffix once and is not lost to the first point's result.
  EXPECT_EQ(failure, 0);
  EXPECT_EQ(src.Names(2).trimmed(), "O_2");
  expect_near(at(src, 1), V3<float>{0.25f, 0.5f, 0.3f}, "in place");
}

TEST(TransformPointList, SingularMatrixAndFullTarget) {
  GC::Point_List one = points({{"Fe1", {0.25f, 0.0f, 0.0f}}});
  GC::Point_List dst = points({{"keep", {0.5f, 0.5f, 0.5f}}}, 1);
  int failure = 0;
  // The second row repeats the first, so the determinant is 0. The matrix is rejected before the
  // target is touched, and the point "keep" survives.
  GC::Transform_Point_List(rows(1, 0, 0, 1, 0, 0, 0, 0, 1), V3<float>{0, 0, 0}, one, dst, failure);
  EXPECT_EQ(failure, 1);
  EXPECT_EQ(dst.Count, 1);
  EXPECT_EQ(dst.Names(1).trimmed(), "keep");

  // Room for one point of the two that the doubled cell gives.
  GC::init_err_geom_calc();
  // The flag was cleared just above, so the error checked below can come from this call alone. The
  // images are at 1/8 and 5/8; the first fills the one slot, the second overflows, and the message
  // names the source atom.
  GC::Transform_Point_List(rows(2, 0, 0, 0, 1, 0, 0, 0, 1), V3<float>{0, 0, 0}, one, dst, failure);
  EXPECT_EQ(failure, 1);
  EXPECT_EQ(dst.Count, 1);
  expect_near(at(dst, 1), V3<float>{0.125f, 0, 0}, "kept");
  EXPECT_TRUE(GC::Err_Geom_Calc);
  EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), " => Too many distances around atom: Fe1");
  GC::init_err_geom_calc();

  // A target never allocated holds nothing.
  GC::Point_List none;
  GC::Transform_Point_List(M3<float>::identity(), V3<float>{0, 0, 0}, one, none, failure);
  EXPECT_EQ(failure, 1);
  EXPECT_EQ(none.Count, 0);
  GC::init_err_geom_calc();
}

// The setting change writes its debug file into the working folder: each case works in its own.
class SimilarAtoms : public ::testing::Test {
 protected:
  // The starting folder is recorded before the move, since TearDown needs it to return. The
  // process number in the scratch name keeps test processes running side by side out of each
  // other's files.
  void SetUp() override {
    GC::init_err_geom_calc();
    here_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("vx_similar_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leave the folder before deleting it, so that the process does not stay in a directory that
    // is gone. Removing it also gives the next case, which uses the same name, an empty start.
    fs::current_path(here_);
    fs::remove_all(dir_);
    GC::init_err_geom_calc();
  }
  fs::path here_, dir_;
};

// Builds the orbits from pairs of a label and its equivalent positions. Every position of an orbit
// carries the same label, and the positions are stored as columns of a 3 by Position_Count array.
Atom_Orbit_List orbit_list(const std::vector<std::pair<const char*, std::vector<V3<float>>>>& atoms) {
  Atom_Orbit_List o;
  o.Atom_Count = static_cast<int>(atoms.size());
  o.Orbits.allocate(o.Atom_Count);
  for (int i = 1; i <= o.Atom_Count; ++i) {
    const auto& [label, images] = atoms[static_cast<size_t>(i - 1)];
    ORVL_Atoms::Atom_Orbit& a = o.Orbits(i);
    a.Position_Count = static_cast<int>(images.size());
    a.Labels.allocate(a.Position_Count);
    a.Positions.allocate(3, a.Position_Count);
    for (int p = 1; p <= a.Position_Count; ++p) {
      a.Labels(p) = label;
      for (int k = 1; k <= 3; ++k) a.Positions(k, p) = images[static_cast<size_t>(p - 1)](k);
    }
  }
  return o;
}

TEST_F(SimilarAtoms, SameSettingGivesEveryAtomBackWithItsMultiplicity) {
  CS::Space_Group p1bar = group("P -1");
  Atom_Orbit_List o = orbit_list({{"O1_2", {{0.1f, 0.2f, 0.3f}, {0.9f, 0.8f, 0.7f}}},
                                  {"Zn", {{1.5f, 0.5f, -0.5f}}},
                                  {"Abcdefghijklmnopqrst", {{0.0f, 0.0f, 0.0f}}}});
  Atom_List result;
  GC::Set_Similar_Atom_List(p1bar, o, M3<float>::identity(), V3<float>{0, 0, 0}, result);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  ASSERT_EQ(result.Atom_Count, 3);
  struct Row {
    const char* label;
    V3<float> x;
    int mult;
    float occ;
  };
  // Labels are cut at the underscore and at 12 characters. The occupancy is the site's
  // multiplicity over that of the group, here 2: O1 has two positions and gets 2/2, while Zn lies
  // on an inversion centre and gets 1/2.
  const Row expected[] = {{"O1", {0.1f, 0.2f, 0.3f}, 2, 1.0f},
                          {"Zn", {0.5f, 0.5f, 0.5f}, 1, 0.5f},
                          {"Abcdefghijkl", {0, 0, 0}, 1, 0.5f}};
  for (int j = 1; j <= 3; ++j) {
    const Row& r = expected[j - 1];
    EXPECT_EQ(result.Atoms(j).Label.trimmed(), r.label);
    expect_near(result.Atoms(j).Position, r.x, r.label);
    EXPECT_EQ(result.Atoms(j).Multiplicity, r.mult) << r.label;
    EXPECT_FLOAT_EQ(result.Atoms(j).Occupancy, r.occ) << r.label;
  }
  // The call above leaves out the debug argument, and then no listing is opened.
  EXPECT_FALSE(fs::exists("similar_debug.lis"));
}

TEST_F(SimilarAtoms, DoubledCellGivesTheNewAtomsAndTheDebugListing) {
  CS::Space_Group p1 = group("P 1");
  Atom_Orbit_List o = orbit_list({{"Fe1", {{0, 0, 0}}}, {"O1_1", {{0.25f, 0.5f, 0.1f}}}});
  Atom_List result;
  // A stale file of the same name is replaced.
  { std::ofstream("similar_debug.lis") << "old\n"; }
  GC::Set_Similar_Atom_List(p1, o, rows(2, 0, 0, 0, 1, 0, 0, 0, 1), V3<float>{0, 0, 0}, result, "it", true);
  EXPECT_FALSE(GC::Err_Geom_Calc);
  ASSERT_EQ(result.Atom_Count, 4);
  // The first new site of an atom keeps the base name and later ones add a letter. P 1 has no
  // operator or centring to join the two halves of the doubled cell, so they become separate atoms
  // of multiplicity 1.
  const char* labels[] = {"Fe1", "Fe1a", "O1", "O1a"};
  const V3<float> xs[] = {{0, 0, 0}, {0.5f, 0, 0}, {0.125f, 0.5f, 0.1f}, {0.625f, 0.5f, 0.1f}};
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(result.Atoms(j).Label.trimmed(), labels[j - 1]);
    expect_near(result.Atoms(j).Position, xs[j - 1], labels[j - 1]);
    EXPECT_EQ(result.Atoms(j).Multiplicity, 1);
    EXPECT_FLOAT_EQ(result.Atoms(j).Occupancy, 1.0f);
  }
  vxtest::ExpectSameLines(vxtest::ReadLines("similar_debug.lis"),
                          vxtest::Fixture("geometry", "similar_debug_doubled_p1.lis"), "debug listing");

  // Without "it" the rows are the new axes: here the same, as the matrix is symmetric.
  Atom_List again;
  GC::Set_Similar_Atom_List(p1, o, rows(2, 0, 0, 0, 1, 0, 0, 0, 1), V3<float>{0, 0, 0}, again);
  EXPECT_EQ(again.Atom_Count, 4);
}

TEST_F(SimilarAtoms, SettingCodeIsCaseExact) {
  CS::Space_Group p1 = group("P 1");
  Atom_Orbit_List o = orbit_list({{"X", {{0.5f, 0.25f, 0.0f}}}});
  // Columns (1,0,0), (1,1,0), (0,0,1) as new axes with "it": x' = (x - y, y, z).
  M3<float> m = rows(1, 1, 0, 0, 1, 0, 0, 0, 1);
  struct Row {
    std::optional<std::string_view> code;
    V3<float> x;
  };
  // Without a recognised code the rows are the new axes, a' = a + b and b' = b. Then x' = 0.5 and
  // y' = 0.25 - 0.5 = -0.25, which wraps to 0.75. The mixed-case "It" falls into this branch as if
  // no code were given.
  const Row cases[] = {{std::string_view("it"), {0.25f, 0.25f, 0}},
                       {std::string_view("IT"), {0.25f, 0.25f, 0}},
                       {std::string_view("It"), {0.5f, 0.75f, 0}},
                       {std::nullopt, {0.5f, 0.75f, 0}}};
  for (const Row& r : cases) {
    Atom_List result;
    GC::Set_Similar_Atom_List(p1, o, m, V3<float>{0, 0, 0}, result, r.code);
    ASSERT_EQ(result.Atom_Count, 1) << (r.code ? std::string(*r.code) : "none");
    expect_near(result.Atoms(1).Position, r.x, r.code ? std::string(*r.code) : "none");
  }
}

TEST_F(SimilarAtoms, LettersStartAgainAfterTheTwentySixth) {
  // A 3 x 3 x 4 supercell of P1: 36 sites, the base name and 35 lettered ones.
  Atom_Orbit_List o = orbit_list({{"Cu", {{0, 0, 0}}}});
  Atom_List result;
  GC::Set_Similar_Atom_List(group("P 1"), o, rows(3, 0, 0, 0, 3, 0, 0, 0, 4), V3<float>{0, 0, 0}, result, "IT");
  ASSERT_EQ(result.Atom_Count, 36);
  // Site 1 has the bare name, so site 2 takes a and site 27 takes z. Site 28 starts at a again,
  // which means labels repeat in large supercells and cannot serve as unique keys.
  EXPECT_EQ(result.Atoms(2).Label.trimmed(), "Cua");
  EXPECT_EQ(result.Atoms(27).Label.trimmed(), "Cuz");
  EXPECT_EQ(result.Atoms(28).Label.trimmed(), "Cua");
  EXPECT_FLOAT_EQ(result.Atoms(36).Occupancy, 1.0f);
}

TEST_F(SimilarAtoms, FailuresLeaveTheResultEmpty) {
  CS::Space_Group p1 = group("P 1");
  Atom_Orbit_List o = orbit_list({{"Fe1", {{0, 0, 0}}}});
  Atom_List result;
  // The list is allocated beforehand so that the zero count after the failure shows it was
  // emptied, not just left unused.
  ORVL_Atoms::Allocate_Atom_List(3, result);

  GC::Set_Similar_Atom_List(p1, o, rows(1, 0, 0, 2, 0, 0, 0, 0, 1), V3<float>{0, 0, 0}, result, "it", true);
  EXPECT_TRUE(GC::Err_Geom_Calc);
  EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), "Inversion Matrix Failed on: Change_Setting_SG");
  EXPECT_EQ(result.Atom_Count, 0);
  // The matrix is inverted before the listing is opened: even with the debug argument true, a
  // singular matrix leaves no file.
  EXPECT_FALSE(fs::exists("similar_debug.lis"));

  // No atoms: no room can be made. The debug file keeps its header alone.
  GC::init_err_geom_calc();
  Atom_Orbit_List empty;
  // Passing the debug argument opens the listing even when its value is false, hence the three
  // header lines counted below.
  GC::Set_Similar_Atom_List(p1, empty, M3<float>::identity(), V3<float>{0, 0, 0}, result, std::nullopt, false);
  EXPECT_TRUE(GC::Err_Geom_Calc);
  EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), " Error allocating PL for        0 values");
  EXPECT_EQ(result.Atom_Count, 0);
  EXPECT_EQ(vxtest::ReadLines("similar_debug.lis").size(), 3u);

  // Supercells too large to count, or to hold, are refused before any memory is taken.
  struct Big {
    float edge;
    const char* message;
  };
  // The count is printed in a field of eight characters. The cube of 1.0e5 is 1.0e15 and does not
  // fit, so asterisks appear; 300 cubed is 27000000, and the message reports twice that.
  const Big big[] = {{1.0e5f, " Error allocating PL for ******** values"},
                     {300.0f, " Error allocating PL for 54000000 values"}};
  for (const Big& b : big) {
    GC::init_err_geom_calc();
    GC::Set_Similar_Atom_List(p1, o, rows(b.edge, 0, 0, 0, b.edge, 0, 0, 0, b.edge), V3<float>{0, 0, 0}, result, "it");
    EXPECT_TRUE(GC::Err_Geom_Calc) << b.edge;
    EXPECT_EQ(GC::Err_Geom_Calc_Mess.trimmed(), b.message);
    EXPECT_EQ(result.Atom_Count, 0);
  }
}

}  // namespace
