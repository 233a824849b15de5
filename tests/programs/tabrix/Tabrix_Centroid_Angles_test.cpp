// Centroids with their MOVE instruction, planes through three atoms and the angles of direct and reciprocal
// vectors, against numpy.
#include "geometry/Tabrix_Centroid_Angles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Tabrix_Cell.hpp"
#include "keywords/Tabrix_Geometry_Requests.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "app/shell/Tabrix_Shell.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace CA = Tabrix_Centroid_Angles;
namespace CD = Tabrix_Crystal_Data::Test_Writes;
namespace GR = Tabrix_Geometry_Requests;
namespace TC = Tabrix_Cell;
using tabrix_test::bar_fields;
using tabrix_test::float_numbers;
using vxtest::Lines;

namespace {

// Feeds atoms, cells and requests into the global records, runs the routines for vector angles,
// centroids and planes, and checks the listing they write to unit 6. Small hand-made cases fix the
// exact lines and the handling of bad requests, while a data file supplies numpy values to compare
// within tolerances. The angle routines need a calculated cell, so Cell must run before them; the
// centroid and plane tests work on the atoms' coordinates as given. Requests and atoms stay in the
// records until they are replaced or cleared, which is why loops over rows empty them.
class TabrixCentroidAngles : public vxtest::UnitListingTest {
 protected:
  TabrixCentroidAngles() : UnitListingTest("tabrix_centroid_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
    CD::reset_crystal_data();
    GR::reset_geometry_requests();
  }
  // The requests are cleared here as well as in SetUp, so none of them outlives the fixture in the
  // global record.
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    GR::reset_geometry_requests();
    UnitListingTest::TearDown();
  }
  // Storing the parameters is not enough: volume_calculation then derives what the angle routines
  // need from the cell. Its output is captured and dropped, so it does not mix with the lines
  // under test.
  void Cell(const std::vector<float>& p) {
    tabrix_test::set_cell_parameters(p);
    Capture(6, [] { TC::volume_calculation("no_out"); });
  }
  void Atom(const std::string& label, float x, float y, float z) { tabrix_test::add_atom(label, "C", {x, y, z}); }
};

// The numbers after a marker in a listing line.
std::vector<float> after(const std::string& line, const std::string& marker) {
  // Turns everything after the marker except digits, points and minus signs into blanks, then
  // reads the numbers. "Length:   0.2309 A-1" gives 0.2309 and also -1 from the unit.
  const std::size_t p = line.find(marker);
  // A missing marker gives an empty vector, so callers check the size before they index the
  // result.
  if (p == std::string::npos) return {};
  std::string rest = line.substr(p + marker.size());
  for (char& c : rest) {
    // isdigit is undefined for negative values, hence the cast from char.
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-')) c = ' ';
  }
  return float_numbers(rest);
}

TEST_F(TabrixCentroidAngles, TheCasesOfTheDescription) {
  // With a = b = 5 and gamma = 120 the direct axes meet at 120 degrees and the reciprocal ones at
  // 60, and a* = 1 / (5 sin 120) = 0.2309.
  Cell({5.f, 5.f, 7.f, 90.f, 90.f, 120.f});
  // A request holds six numbers: the first vector, then the second.
  GR::Test_Writes::geometry_requests.dir_ang = {{1.f, 0.f, 0.f, 0.f, 1.f, 0.f}};
  GR::Test_Writes::geometry_requests.rec_ang = {{1.f, 0.f, 0.f, 0.f, 1.f, 0.f}};
  EXPECT_EQ(Capture(6, [] { CA::calcul_vector_angle("direct"); }),
            (Lines{"   ", "     >> Calculation of angle between two vectors of the direct space:", "   ",
                   "   -> Vector 1:   1.0000  0.0000  0.0000 Length:   5.0000 A",
                   "   -> Vector 2:   0.0000  1.0000  0.0000 Length:   5.0000 A",
                   "   -> Angle between them: 120.0000 degrees"}));
  const Lines rec = Capture(6, [] { CA::calcul_vector_angle("reciprocal"); });
  ASSERT_EQ(rec.size(), 6u);
  EXPECT_EQ(rec[1], "     >> Calculation of angle between two vectors of the reciprocal space:");
  EXPECT_EQ(rec[3], "   -> Vector 1:   1.0000  0.0000  0.0000 Length:   0.2309 A-1");
  EXPECT_EQ(rec[5], "   -> Angle between them:  60.0000 degrees");
  // A name that is neither space writes the opening blank line and no calculation, although
  // requests are stored.
  EXPECT_EQ(Capture(6, [] { CA::calcul_vector_angle("other"); }), (Lines{"   "}));
  // A vector of length 0 has no angle: "?", never NaN.
  GR::Test_Writes::geometry_requests.dir_ang = {{0.f, 0.f, 0.f, 0.f, 1.f, 0.f}, {1.f, 0.f, 0.f, 0.f, 0.f, 1.f}};
  const Lines two = Capture(6, [] { CA::calcul_vector_angle("direct"); });
  // Two heading lines, then four lines for each of the two requests: 2 + 2 * 4 = 10. The angles
  // are therefore at 5 and 9.
  ASSERT_EQ(two.size(), 10u);
  EXPECT_EQ(two[5], "   -> Angle between them:        ? degrees");
  EXPECT_EQ(two[9], "   -> Angle between them:  90.0000 degrees");  // each request from its own vectors

  // Centroids: the vectors to the centroid, the label's first four characters, MOVE when it lies outside.
  Atom("C1", 0.1f, 0.1f, 0.1f);
  Atom("O1W12", 0.3f, 0.5f, 0.7f);
  Atom("O1W1", 0.9f, 0.9f, 0.9f);  // another label with the same first four characters
  Atom("N1", -0.5f, 0.5f, 1.9f);
  // The vectors are centroid minus atom: for x in the first request (0.1 + 0.3) / 2 = 0.2, so v =
  // 0.1 for C1. The second centroid is (-0.2, 0.3, 1.0). Its x needs +1, while z = 1.0 counts as
  // inside, so MOVE is 1 0 0. The first centroid lies in the cell and gets no MOVE line.
  GR::Test_Writes::geometry_requests.bary = {{"C1", "O1W12"}, {"C1", "N1"}};
  EXPECT_EQ(Capture(6, [] { CA::barycentre(); }),
            (Lines{"   ", "    ==> Centroid #:   1", "   ",
                   "       C1  :    0.10000   0.10000   0.10000     v =    0.10000   0.20000   0.30000",
                   "       O1W1:    0.30000   0.50000   0.70000     v =   -0.10000  -0.20000  -0.30000", "   ",
                   "       centroid coordinates:    0.20000   0.30000   0.40000", "   ", "    ==> Centroid #:   2", "   ",
                   "       C1  :    0.10000   0.10000   0.10000     v =   -0.30000   0.20000   0.90000",
                   "       N1  :   -0.50000   0.50000   1.90000     v =    0.30000  -0.20000  -0.90000", "   ",
                   "       centroid coordinates:   -0.20000   0.30000   1.00000", "   ",
                   "    SHELX instruction : MOVE    1   0   0"}));
  // An unknown label in a later request is reported and the request stored last dropped.
  GR::Test_Writes::geometry_requests.bary.push_back({"C1", "XX"});
  // The two good requests are listed again before the bad one, so the message is looked for from
  // the end of the output.
  const Lines bad = Capture(6, [] { CA::barycentre(); });
  ASSERT_GE(bad.size(), 3u);
  EXPECT_EQ(bad[bad.size() - 2], "            >> XX : wrong input label !!");
  EXPECT_EQ(GR::Test_Writes::geometry_requests.bary.size(), 2u);

  // The counts are the whole cells added to each coordinate: -0.2 + 1 = 0.8, 1.3 - 1 = 0.3, -1.1 +
  // 2 = 0.9. A coordinate of exactly 0 or 1 is not moved.
  struct Move {
    std::array<float, 3> c;
    std::array<int, 3> counts;
  };
  for (const Move& m : std::vector<Move>{{{-0.2f, 0.5f, 1.3f}, {1, 0, -1}},
                                          {{1.0f, 0.5f, 0.5f}, {0, 0, 0}},
                                          {{2.4f, 0.5f, -1.1f}, {-2, 0, 2}},
                                          {{0.f, -3.f, 1.f}, {0, 3, 0}}}) {
    // move_into_cell changes its argument, so it gets a copy and the table keeps the starting
    // point for the messages.
    std::array<float, 3> c = m.c;
    EXPECT_EQ(CA::move_into_cell(c), m.counts) << m.c[0] << " " << m.c[1] << " " << m.c[2];
    for (float x : c) {
      EXPECT_GE(x, 0.f);
      EXPECT_LE(x, 1.f);
    }
  }
}

// Runs through the data file, where the first field of a row selects the routine to test and the
// remaining fields hold its input and the expected results.
TEST_F(TabrixCentroidAngles, AnglesAndCentroidsAgainstNumpy) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/geometry/numpy_vector_angles.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int angles = 0, centroids = 0, planes = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = bar_fields(line);
    // Adds the row to the message of any failure below, since one loop covers all of them.
    SCOPED_TRACE(line);
    // The fields keep the blank before the separator, so the kind is compared as "angle " and not
    // "angle".
    if (f[0] == "angle ") {
      Cell(float_numbers(f[1]));
      const std::vector<float> u = float_numbers(f[2]), v = float_numbers(f[3]), d = float_numbers(f[4]),
                               r = float_numbers(f[5]);
      const std::array<float, 6> request = {u[0], u[1], u[2], v[0], v[1], v[2]};
      GR::Test_Writes::geometry_requests.dir_ang = {request};
      // The same six numbers serve both spaces: as components along the cell axes and along the
      // reciprocal axes, with a separate set of expected values for each.
      GR::Test_Writes::geometry_requests.rec_ang = {request};
      for (const bool direct : {true, false}) {
        const Lines out = Capture(6, [&] { CA::calcul_vector_angle(direct ? "direct" : "reciprocal"); });
        ASSERT_EQ(out.size(), 6u);
        // Expected values in order: the two lengths, then the angle.
        const std::vector<float>& e = direct ? d : r;
        const std::vector<float> l1 = after(out[3], "Length:"), l2 = after(out[4], "Length:"),
                                 a = after(out[5], "them:");
        ASSERT_FALSE(l1.empty());  // the length, then the "-1" of the unit A-1
        ASSERT_FALSE(l2.empty());
        ASSERT_EQ(a.size(), 1u);
        // The fixed part covers the four printed decimals and the relative part float rounding. A
        // length of 5 may differ by 1.5e-4 + 1e-4 = 2.5e-4.
        EXPECT_NEAR(l1[0], e[0], 1.5e-4f + 2e-5f * e[0]) << direct;
        EXPECT_NEAR(l2[0], e[1], 1.5e-4f + 2e-5f * e[1]) << direct;
        EXPECT_NEAR(a[0], e[2], 2e-3f) << direct;
      }
      ++angles;
    } else if (f[0] == "plane ") {
      const std::vector<float> pts = float_numbers(f[1]), e = float_numbers(f[2]);
      // The plane rows reuse the labels P1 to P3, so atoms of an earlier row must go or a label
      // would be ambiguous.
      CD::crystal_data.atoms.clear();
      for (int i = 0; i < 3; ++i) {
        Atom("P" + std::to_string(i + 1), pts[static_cast<std::size_t>(3 * i)],
             pts[static_cast<std::size_t>(3 * i + 1)], pts[static_cast<std::size_t>(3 * i + 2)]);
      }
      GR::Test_Writes::geometry_requests.plane = {{"P1", "P2", "P3"}};
      const Lines out = Capture(6, [] { CA::plane(); });
      // Three atom lines, a blank line, the heading and four coefficients make nine, so A to D are
      // at 5 to 8.
      ASSERT_EQ(out.size(), 9u);
      for (std::size_t k = 0; k < 4; ++k) {
        const std::vector<float> got = after(out[5 + k], "= ");
        ASSERT_EQ(got.size(), 1u) << out[5 + k];
        // The index into "ABCD" names the coefficient in the failure message.
        EXPECT_NEAR(got[0], e[k], 2e-5f + 2e-6f * std::fabs(e[k])) << "ABCD"[k];
      }
      ++planes;
    } else {
      // A row that is neither an angle nor a plane is read as a centroid: the points, the expected
      // centroid and the three MOVE counts.
      const std::vector<float> pts = float_numbers(f[1]), c = float_numbers(f[2]), moves = float_numbers(f[3]);
      CD::crystal_data.atoms.clear();
      GR::Test_Writes::geometry_requests.bary.clear();
      std::vector<std::string> labels;
      // The number of atoms follows from the row, three coordinates to an atom, so centroids of
      // different sizes share this code.
      for (std::size_t i = 0; i < pts.size() / 3; ++i) {
        labels.push_back("A" + std::to_string(i + 1));
        Atom(labels.back(), pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
      }
      GR::Test_Writes::geometry_requests.bary = {labels};
      const Lines out = Capture(6, [] { CA::barycentre(); });
      // A centroid inside the cell writes no MOVE line, so the counts start at zero and are
      // compared with the zeros in the row.
      std::vector<float> got, move = {0.f, 0.f, 0.f};
      for (const std::string& l : out) {
        if (l.find("centroid coordinates:") != std::string::npos) got = after(l, "coordinates:");
        if (l.find("MOVE") != std::string::npos) move = after(l, "MOVE");
      }
      ASSERT_EQ(got.size(), 3u);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[static_cast<std::size_t>(k)], c[static_cast<std::size_t>(k)], 1.5e-5f) << k;
        // Exact comparison is fine here, because the counts are small whole numbers, which float
        // holds exactly.
        EXPECT_EQ(move[static_cast<std::size_t>(k)], moves[static_cast<std::size_t>(k)]) << k;
      }
      ++centroids;
    }
  }
  // Fixes how many rows of each kind were read, so that missing rows in the file cannot pass
  // unnoticed.
  EXPECT_EQ(angles, 30);
  EXPECT_EQ(centroids, 15);
  EXPECT_EQ(planes, 11);
}

TEST_F(TabrixCentroidAngles, PlaneThroughThreeAtoms) {
  Atom("C1", 0.25f, 0.1f, 0.5f);
  Atom("C2", 0.75f, 0.1f, 0.5f);
  Atom("C3", 0.25f, 0.9f, 0.5f);
  Atom("C4", 0.5f, 0.1f, 0.5f);  // on the line C1-C2
  // An inversion as the second operator. The suffix "_$n" counts operators from 1, so "_$2"
  // applies this one and "_$3" has no operator to refer to.
  CD::Symmetry_Operator inversion;
  inversion.rotation = {{{-1.f, 0.f, 0.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, -1.f}}};
  CD::crystal_data.symmetry_operators = {CD::Symmetry_Operator{}, inversion};
  CD::crystal_data.symmetry_operators[0].rotation = {{{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}}};
  // The lines of the description; the labels as typed, an operator moving its atom first.
  GR::Test_Writes::geometry_requests.plane = {{"C1", "C2", "C3"}, {"C1", "C2", "C4"}, {"C1", "XX", "C3"}, {"c1_$2", "C2", "C3"},
                                 {"C1", "C2_$3", "C3"}};
  // The requests cover a plain plane, collinear atoms, an unknown label, a moved atom typed in
  // lower case, and an operator out of range. A failing request writes its message, and the ones
  // after it are still handled.
  const Lines out = Capture(6, [] { CA::plane(); });
  // A, B, C are the cross product of the edges from the first atom, not normalised, and D makes
  // that atom satisfy the equation. In the first request (0.5, 0, 0) x (0, 0.8, 0) = (0, 0, 0.4)
  // and D = -0.4 * 0.5 = -0.2. With C1 inverted to (-0.25, -0.1, -0.5), the edges (1, 0.2, 1) and
  // (0.5, 1, 1) give (-0.8, -0.5, 0.9) and D = 0.2.
  const Lines want = {"          C1:    0.25000   0.10000   0.50000",
                      "          C2:    0.75000   0.10000   0.50000",
                      "          C3:    0.25000   0.90000   0.50000",
                      "   ",
                      "        >> Plane equation : Ax + By + Cz + D = 0",
                      "            A =    0.00000",
                      "            B =    0.00000",
                      "            C =    0.40000",
                      "            D =   -0.20000",
                      // collinear atoms: every coefficient 0
                      "          C1:    0.25000   0.10000   0.50000",
                      "          C2:    0.75000   0.10000   0.50000",
                      "          C4:    0.50000   0.10000   0.50000",
                      "   ",
                      "        >> Plane equation : Ax + By + Cz + D = 0",
                      "            A =    0.00000",
                      "            B =    0.00000",
                      "            C =    0.00000",
                      "            D =    0.00000",
                      // an atom not in the list: its message, the request skipped
                      "   ",
                      "     ... XX atom not available ...",
                      "   ",
                      "          c1_$2:   -0.25000  -0.10000  -0.50000",
                      "          C2:    0.75000   0.10000   0.50000",
                      "          C3:    0.25000   0.90000   0.50000",
                      "   ",
                      "        >> Plane equation : Ax + By + Cz + D = 0",
                      "            A =   -0.80000",
                      "            B =   -0.50000",
                      "            C =    0.90000",
                      "            D =    0.20000",
                      // an operator the group does not have
                      "   ",
                      "     ... Symmetry operator not available ...",
                      "   "};
  EXPECT_EQ(out, want);
  EXPECT_EQ(GR::Test_Writes::geometry_requests.plane.size(), 5u);  // no request is dropped
}

}  // namespace
