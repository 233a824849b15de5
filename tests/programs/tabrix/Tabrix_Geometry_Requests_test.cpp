// What the geometry keywords store: distance, difference, angle, plane and centroid requests, the vector angles,
// with the warnings of missing arguments and of a missing cell.
#include "keywords/Tabrix_Geometry_Requests.hpp"

#include "app/shell/Tabrix_Shell.hpp"
#include "app/shell/Tabrix_Start_Values.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Line_Parser.hpp"
#include "keywords/Tabrix_Request_Keywords.hpp"
#include "model/Tabrix_Settings.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GR = Tabrix_Geometry_Requests;
using vxtest::Lines;

namespace {

// Keyword lines are run through the geometry parser, and both what it prints and what it stores
// are checked. A test passes a line to the capture helper, which cuts it into words, hands it to
// the keyword routine and returns the listing of unit 6. The stored requests are then read from
// one global record, so a test sees the sum of its earlier lines. The order of calls inside a test
// therefore matters: cell, space group and atoms are set step by step to open one gate after
// another. The defaults are restored before each test and the shell is reset after it.
class TabrixGeometryRequests : public vxtest::UnitListingTest {
 protected:
  TabrixGeometryRequests() : UnitListingTest("tabrix_geometry_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Start_Values::set_global_defaults();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  // The name is the keyword already resolved, while the line is the text as typed. The two may
  // differ, as with DIST_PLUS and "DIST_+ C1 C2". The two flags tell the parser where the line
  // comes from, which decides whether a new request joins the earlier ones or replaces them.
  Lines take(const std::string& name, const std::string& line, bool keyboard = false, bool file_session = false) {
    return Capture(6, [&] { GR::take_geometry_keyword(name, Tabrix_Line_Parser::cut_line(line), keyboard, file_session); });
  }
  static bool requested(const std::string& name) { return Tabrix_Request_Keywords::Test_Writes::keyword_requests.count(name) != 0; }
  // Compares whole lines, leading blanks included, so a change of indentation in a message fails
  // the test.
  static bool has(const Lines& out, const std::string& line) {
    return std::find(out.begin(), out.end(), line) != out.end();
  }
};

TEST_F(TabrixGeometryRequests, DistancesNeedTwoLabelsAndACell) {
  // A reference to the live record, not a copy: each later check sees what the last keyword line
  // did.
  const GR::Geometry_Requests& g = GR::Test_Writes::geometry_requests;
  // No cell is set at this point, yet a line with a single label is answered by the argument
  // warning.
  EXPECT_TRUE(has(take("DIST", "DIST C1"), "    Warning: 2 arguments are mandatory for DIST keyword ..."));
  EXPECT_TRUE(has(take("DIST", "DIST C1 C2"), "    CELL keyword is mandatory for interatomic distance calculations"));
  EXPECT_TRUE(g.dist.empty());
  Tabrix_Cell::set_cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  // In a batch three lines give three requests; a keyword file named on the command line keeps the last one.
  for (const char* l : {"DIST C1 C2", "DIST C1 O1_$1", "DIST N1,X O2"}) take("DIST", l);
  ASSERT_EQ(g.dist.size(), 3u);
  // The symmetry suffix stays part of the stored label.
  EXPECT_EQ(g.dist[1][1], "O1_$1");
  // The comma ends the label: of "N1,X" the first entry keeps N1.
  EXPECT_EQ(g.dist[2][0], "N1");
  // The last flag marks the keyword file session, so this pair replaces the three stored before.
  take("DIST", "DIST C3 C4", false, true);
  EXPECT_EQ(g.dist.size(), 1u);

  // DIST_X in either order leaves only its own pair; a factor of 0 keeps the earlier one.
  take("DIST_X", "DIST_X C1 C2 1.2");
  EXPECT_FLOAT_EQ(g.DIST_X_factor, 1.2f);
  // The factor comes first here: 1.5 is taken as the number, and C5 still becomes the first label.
  take("DIST_X", "DIST_X 1.5 C5 C6");
  ASSERT_EQ(g.dist.size(), 1u);
  EXPECT_EQ(g.dist[0][0], "C5");
  EXPECT_FLOAT_EQ(g.DIST_X_factor, 1.5f);
  take("DIST_X", "DIST_X C1 C2 0");
  EXPECT_FLOAT_EQ(g.DIST_X_factor, 1.5f);
  EXPECT_TRUE(requested("DIST_X"));
  // Three arguments pass the count, but none of them is a number, so the line is refused and the
  // keyword is not marked as requested.
  EXPECT_TRUE(has(take("DIST_PLUS", "DIST_PLUS C1 C2 X3"), "   ! Wrong arguments for DIST_plus keyword !"));
  EXPECT_FALSE(requested("DIST_PLUS"));
  // The count warning quotes the keyword as typed, DIST_+, not the resolved name.
  EXPECT_TRUE(has(take("DIST_PLUS", "DIST_+ C1 C2"), "    Warning: 3 arguments are mandatory for DIST_+ keyword ..."));

  // With two labels only, the hydrogen distance is 0.9; a third argument replaces it.
  take("DIST_DHA", "DHA N1 O2");
  EXPECT_FLOAT_EQ(g.DHA_d_H, 0.9f);
  take("DIST_DHA", "DHA N1 O2 0.92");
  EXPECT_FLOAT_EQ(g.DHA_d_H, 0.92f);
  EXPECT_TRUE(requested("DIST_DHA"));
}

TEST_F(TabrixGeometryRequests, AnglesPlanesCentroidsAndVectors) {
  const GR::Geometry_Requests& g = GR::Test_Writes::geometry_requests;
  Tabrix_Cell::set_cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  EXPECT_TRUE(has(take("ANG", "ANG C1 C2"), "    Warning: 3 arguments are mandatory for ANG keyword ..."));
  // Five labels are too many for an angle; like the two-label line before, this one stores
  // nothing.
  EXPECT_TRUE(has(take("ANG", "ANG C1 C2 C3 C4 C5"), "      ... uncorrect list of atoms ..."));
  EXPECT_TRUE(g.ang.empty());
  take("ANG", "ANG C1 C2 C3");
  ASSERT_EQ(g.ang.size(), 1u);
  // An angle of three atoms still has a fourth entry, filled with ZZZ in place of a label.
  EXPECT_EQ(g.ang[0][3], "ZZZ");

  take("PLANE", "PLANE A B C");
  take("PLANE", "PLANE D E F");
  // Outside the keyboard mode planes add up: two lines, two requests.
  EXPECT_EQ(g.plane.size(), 2u);
  take("PLANE", "PLANE G H I", true);  // at the keyboard it restarts
  EXPECT_EQ(g.plane.size(), 1u);

  take("BARY", "BARY C1 > C4 O1");
  ASSERT_EQ(g.bary.size(), 1u);
  // The range C1 > C4 is written out as C1, C2, C3, C4, and O1 follows, which makes five labels.
  EXPECT_EQ(g.bary[0], (std::vector<std::string>{"C1", "C2", "C3", "C4", "O1"}));
  // A range must run upwards; from 5 down to 2 is refused.
  EXPECT_TRUE(has(take("BARY", "BARY C5 > C2"), "  ! Wrong atomic labels !"));
  // ALL takes its labels from the atoms of the structure, and there are none yet.
  EXPECT_TRUE(has(take("BARY", "BARY ALL"), "  ! No input atoms !"));
  EXPECT_TRUE(has(take("BARY", "BARY C1"), "    Warning: at least 2 arguments are mandatory for BARY keyword ..."));
  Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms.resize(12);
  for (std::size_t i = 0; i < 12; ++i) Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms[i].label = "A" + std::to_string(i + 1);
  take("BARY", "BARY ALL");
  // One centroid from the range and one from ALL: the three refused lines between them added none.
  ASSERT_EQ(g.bary.size(), 2u);
  EXPECT_EQ(g.bary[1].size(), 12u);

  // A vector cut short or unreadable records nothing: a zero vector would give an angle that means nothing.
  Lines out = take("DIR_ANG", "DIR_ANG 1 0 0 0 1 X");
  EXPECT_TRUE(has(out, "    Warning: uncorrect arguments are mandatory for DIR_ANG keyword ..."));
  // Three numbers give only the first of the two vectors.
  out = take("REC_ANG", "REC_ANG 1 0 0");
  EXPECT_TRUE(has(out, "    Warning: 6 arguments are mandatory for REC_ANG keyword ..."));
  EXPECT_TRUE(g.dir_ang.empty());
  EXPECT_TRUE(g.rec_ang.empty());
  EXPECT_FALSE(requested("DIR_ANG") || requested("REC_ANG"));
  take("DIR_ANG", "DIR_ANG 1 0 0 0 1 0");
  ASSERT_EQ(g.dir_ang.size(), 1u);
  // The six numbers are stored in one row, the second vector from index 3 on, so index 4 holds the
  // 1 of 0 1 0.
  EXPECT_FLOAT_EQ(g.dir_ang[0][4], 1.f);

  // No list grows past its capacity.
  for (int i = 0; i < GR::Max_Bary + 5; ++i) take("BARY", "BARY C1 C2");
  // Two centroids were stored before the loop, so its last seven lines find the list full and are
  // dropped.
  EXPECT_EQ(g.bary.size(), static_cast<std::size_t>(GR::Max_Bary));
  Tabrix_Start_Values::set_global_defaults();
  EXPECT_TRUE(GR::Test_Writes::geometry_requests.bary.empty());
  EXPECT_FLOAT_EQ(GR::Test_Writes::geometry_requests.DHA_d_H, 0.9f);
}

TEST_F(TabrixGeometryRequests, DistanceVariantThatDoesNotReadRecordsNothing) {
  const GR::Geometry_Requests& g = GR::Test_Writes::geometry_requests;
  Tabrix_Cell::set_cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  take("DIST", "DIST C1 C2");
  EXPECT_TRUE(has(take("DIST_X", "DIST_X C1 C2 C3"), "   ! Wrong arguments for DIST_X keyword !"));
  EXPECT_FALSE(requested("DIST_X"));
  // The DIST pair stored first must survive: a refused DIST_X may not clear the list it would
  // otherwise replace.
  ASSERT_EQ(g.dist.size(), 1u);
  EXPECT_EQ(g.dist[0][1], "C2");
}

// The three conditions are met one at a time, and each call must name the next one missing: cell,
// then space group, then atoms.
TEST_F(TabrixGeometryRequests, ConnectivityNeedsCellGroupAndAtoms) {
  Tabrix_Crystal_Data::Crystal_Data& cd = Tabrix_Crystal_Data::Test_Writes::crystal_data;
  EXPECT_TRUE(has(take("CONN", "CONN C1"), "   CELL keyword is mandatory for connectivity calculations"));
  Tabrix_Cell::set_cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  EXPECT_TRUE(has(take("CONN", "CONN C1"), "   SPGR keyword is mandatory for connectivity calculations"));
  cd.space_group_defined = true;
  EXPECT_TRUE(has(take("CONN", "CONN C1"), "   ATOM keyword is mandatory for connectivity calculations"));
  // A line stopped at any of the three gates leaves no request behind.
  EXPECT_FALSE(requested("CONN"));
}

TEST_F(TabrixGeometryRequests, ConnectivityCentreOptionsAndDistances) {
  Tabrix_Cell::set_cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  Tabrix_Crystal_Data::Test_Writes::crystal_data.space_group_defined = true;
  Tabrix_Crystal_Data::Test_Writes::crystal_data.atoms.resize(2);
  const GR::Conn_Request& c = GR::Test_Writes::geometry_requests.conn;
  const Tabrix_Settings::Settings_Record& s = Tabrix_Settings::settings;
  struct Case {
    const char* line;
    bool all, all_species, self, angles, condensed, exclude, BVS, shape, volume;
    const char* atom;
    const char* species;
    const char* excluded;
    float dmin, dmax;
  };
  // The rows run in this order on one shared state and cannot be reordered. The flags start afresh
  // on each line, but atom, species and excluded label keep their last value: ALL_FE still shows
  // C1 as atom. Distances out of range fall back to 0.5 and 3, as MAX=30 does to 3 and MIN=0.01 to
  // 0.5. A minimum above the maximum, 2.8 against 2.0, resets both.
  const Case cases[] = {
      {"CONN", true, false, false, false, false, false, false, false, false, "?", "?", "?", 0.5f, 3.f},
      {"CONN C1 MIN=1.0 MAX=2.5", false, false, false, false, false, false, false, false, false, "C1", "?", "?", 1.f,
       2.5f},
      // The current distances stay from line to line until changed.
      {"CONN C1 MAX=30", false, false, false, false, false, false, false, false, false, "C1", "?", "?", 1.f, 3.f},
      {"CONN C1 2.8", false, false, false, false, false, false, false, false, false, "C1", "?", "?", 1.f, 2.8f},
      {"CONN C1 MIN=0.01 40", false, false, false, false, false, false, false, false, false, "C1", "?", "?", 0.5f, 3.f},
      {"CONN ALL_FE BVS SHAPE_C", false, true, false, false, false, false, true, true, false, "C1", "FE", "?", 0.5f,
       3.f},
      {"CONN ALL ANG SHORT VOL", true, false, false, true, true, false, false, false, true, "C1", "FE", "?", 0.5f, 3.f},
      // SELF clears the options given with it; with no word left every atom is the centre.
      {"CONN BVS SELF", true, false, true, false, false, false, false, false, false, "C1", "FE", "?", 0.5f, 3.f},
      // The atom left out is not the centre: NO_H1 C1 centres on C1 without H1.
      {"CONN NO_H1 C1", false, false, false, false, false, true, false, false, false, "C1", "FE", "H1", 0.5f, 3.f},
      {"CONN O2 MAX=2.2 NO_H3", false, false, false, false, false, true, false, false, false, "O2", "FE", "H3", 0.5f,
       2.2f},
      {"CONN O2 MIN=2.8 MAX=2.0", false, false, false, false, false, false, false, false, false, "O2", "FE", "H3",
       0.5f, 3.f},
  };
  for (const Case& k : cases) {
    // Names the keyword line in a failure message, since all rows share the same checks.
    SCOPED_TRACE(k.line);
    take("CONN", k.line);
    EXPECT_TRUE(requested("CONN"));
    EXPECT_EQ(c.all, k.all);
    EXPECT_EQ(c.all_species, k.all_species);
    EXPECT_EQ(c.self, k.self);
    EXPECT_EQ(c.angles, k.angles);
    EXPECT_EQ(c.condensed, k.condensed);
    EXPECT_EQ(c.exclude, k.exclude);
    EXPECT_EQ(c.BVS, k.BVS);
    EXPECT_EQ(c.shape, k.shape);
    EXPECT_EQ(c.volume, k.volume);
    EXPECT_EQ(c.atom, k.atom);
    EXPECT_EQ(c.species, k.species);
    EXPECT_EQ(c.excluded, k.excluded);
    // The two distances are kept in the settings, not in the request, which is why they outlive a
    // single line.
    EXPECT_FLOAT_EQ(s.CONNECTIVITY_dmin, k.dmin);
    EXPECT_FLOAT_EQ(s.CONNECTIVITY_dmax, k.dmax);
  }
  EXPECT_EQ(s.cartesian_frame_type, "C");
}

}  // namespace
