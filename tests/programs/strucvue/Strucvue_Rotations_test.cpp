// The viewer's vector and quaternion operations against scipy's rotations (the committed table of
// tools/strucvue_fixtures/make_rotations.py), and their edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "draw/Strucvue_Glyphs.hpp"
#include "scene/Strucvue_Orientation.hpp"
#include "vectors/Strucvue_Vectors.hpp"

namespace {

namespace GY = Strucvue_Glyphs;
namespace OR = Strucvue_Orientation;
namespace SV = Strucvue_Vectors;
using V3 = vx::rt::V3<float>;

// Reads a table of reference results into rows and compares the viewer's float operations with
// them, then checks hand-picked cases whose answers are known. A row's kind letter selects the
// operation, and its numbers hold the inputs first and the expected results after them. The two
// small converters cut quaternions and vectors out of a row as floats, while the expected values
// stay double. Vectors, matrices and quaternions are indexed from 1 and row numbers from 0, which
// explains the offsets in the comparisons.
struct Row {
  std::string kind;
  std::vector<double> v;
};

std::vector<Row> table() {
  // A file that cannot be opened yields no rows and no error here; the row counts at the end of
  // the table test catch it.
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/rotations_scipy.txt");
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Row r;
    s >> r.kind;
    // Stops at the end of the line or at the first token that is not a number.
    for (double x; s >> x;) r.v.push_back(x);
    rows.push_back(r);
  }
  return rows;
}

// The scalar part comes first: {1, 0, 0, 0} is the identity.
OR::Quaternion quaternion(const Row& r) {
  return OR::Quaternion{static_cast<float>(r.v[0]), static_cast<float>(r.v[1]), static_cast<float>(r.v[2]),
                        static_cast<float>(r.v[3])};
}

// Takes three numbers from zero-based position at, so the row must hold at least at + 3 of them.
V3 vec(const Row& r, size_t at) {
  return V3{static_cast<float>(r.v[at]), static_cast<float>(r.v[at + 1]), static_cast<float>(r.v[at + 2])};
}

TEST(Strucvue_Rotations, EveryRowOfTheScipyTableIsMatched) {
  const std::vector<Row> rows = table();
  int counts[4] = {0, 0, 0, 0};
  for (size_t k = 0; k < rows.size(); ++k) {
    const Row& r = rows[k];
    // Counts data rows only; blank and # lines of the file are not in the number.
    SCOPED_TRACE("row " + std::to_string(k + 1) + " " + r.kind);
    if (r.kind == "Q") {
      ++counts[0];
      vx::rt::FVec<float, 16> m;
      GY::quaternion_to_gl_matrix(quaternion(r), m);
      // Numbers 0 to 3 are the quaternion, so element 1 is compared with v[4] and element 16 with
      // v[19].
      for (int i = 1; i <= 16; ++i) EXPECT_NEAR(m(i), r.v[static_cast<size_t>(3 + i)], 1e-6) << "element " << i;
    } else if (r.kind == "A") {
      ++counts[1];
      float angle = 0.0f;
      V3 axis;
      GY::quaternion_to_axis_angle(quaternion(r), angle, axis);
      EXPECT_NEAR(angle, r.v[4], 1e-3);
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(axis(i), r.v[static_cast<size_t>(4 + i)], 2e-5);
      // A rotation by zero gives a zero axis and would fail here, so A rows need a real turn.
      EXPECT_NEAR(SV::vector_length(axis), 1.0f, 2e-5) << "a unit axis";
    } else if (r.kind == "R") {
      ++counts[2];
      V3 turned;
      GY::rotate_by_quaternion(quaternion(r), vec(r, 4), turned);
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(turned(i), r.v[static_cast<size_t>(6 + i)], 5e-6);
    } else if (r.kind == "D") {
      ++counts[3];
      // The result is length, azimuth and elevation, in degrees. The angles are compared through
      // the direction they rebuild, so azimuths of 180 and -180 count as equal.
      const V3 d = SV::direction_angles(vec(r, 0));
      EXPECT_NEAR(d(1), std::sqrt(r.v[0] * r.v[0] + r.v[1] * r.v[1] + r.v[2] * r.v[2]), 1e-5);
      // +x turned by -elevation about y, then by the azimuth about z.
      const double az = static_cast<double>(d(2)) * 3.14159265358979323846 / 180.0;
      const double el = static_cast<double>(d(3)) * 3.14159265358979323846 / 180.0;
      const double x1 = std::cos(-el), z1 = -std::sin(-el);
      EXPECT_NEAR(std::cos(az) * x1, r.v[3], 1e-5);
      EXPECT_NEAR(std::sin(az) * x1, r.v[4], 1e-5);
      EXPECT_NEAR(z1, r.v[5], 1e-5);
    }
  }
  // Rows of an unknown kind are passed over above, so these totals must change along with the
  // table.
  EXPECT_EQ(counts[0], 50);
  EXPECT_EQ(counts[1], 50);
  EXPECT_EQ(counts[2], 50);
  EXPECT_EQ(counts[3], 50);
}

TEST(Strucvue_Rotations, EdgeCasesOfTheVectorOperations) {
  struct Case {
    V3 v, angles;
  };
  const float r2 = std::sqrt(2.0f);
  // The zero vector and both z directions have no azimuth of their own and are expected to give 0.
  // In the last case the length is sqrt(1 + 1 + 2) = 2 and the elevation asin(r2 / 2) = 45.
  const Case cases[] = {{{0, 0, 0}, {0, 0, 90}},   {{0, 0, 2}, {2, 0, 90}},   {{0, 0, -1}, {1, 0, -90}},
                        {{1, 0, 0}, {1, 0, 0}},    {{0, 1, 0}, {1, 90, 0}},   {{-1, 0, 0}, {1, 180, 0}},
                        {{0, -1, 0}, {1, -90, 0}}, {{1, 1, r2}, {2, 45, 45}}};
  for (const Case& c : cases) {
    const V3 d = SV::direction_angles(c.v);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(d(i), c.angles(i), 2e-5) << c.v(1) << " " << c.v(2) << " " << c.v(3);
  }
  EXPECT_EQ(SV::vector_length(V3{3, 0, 4}), 5.0f);
  const V3 n = SV::normalise_vector(V3{3, 0, 4});
  EXPECT_FLOAT_EQ(n(1), 0.6f);
  EXPECT_FLOAT_EQ(n(2), 0.0f);
  EXPECT_FLOAT_EQ(n(3), 0.8f);
  EXPECT_EQ(SV::dot_product(V3{1, 2, 0}, V3{-2, 1, 5}), 0.0f);
}

TEST(Strucvue_Rotations, EdgeCasesOfTheQuaternionOperations) {
  vx::rt::FVec<float, 16> m;
  GY::quaternion_to_gl_matrix(OR::Quaternion{1, 0, 0, 0}, m);
  // Elements 1, 6, 11 and 16 form the diagonal.
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(m(i), (i - 1) % 5 == 0 ? 1.0f : 0.0f) << i;
  GY::quaternion_to_gl_matrix(OR::Quaternion{0, 0, 0, 1}, m);
  const float half_turn[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(m(i), half_turn[i - 1]) << i;

  struct Axis_Case {
    OR::Quaternion q;
    float angle;
    V3 axis;
  };
  const Axis_Case axis_cases[] = {{{1, 0, 0, 0}, 0.0f, {0, 0, 0}}, {{0, 1, 0, 0}, 180.0f, {1, 0, 0}}};
  for (const Axis_Case& c : axis_cases) {
    // Start values that no case expects, so a call that leaves its outputs unset fails.
    float angle = -1.0f;
    V3 axis{9, 9, 9};
    GY::quaternion_to_axis_angle(c.q, angle, axis);
    EXPECT_NEAR(angle, c.angle, 1e-5);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(axis(i), c.axis(i), 1e-6);
  }
  V3 r;
  // A quarter turn about z takes +x to +y. The rounded 0.7071 gives a squared norm of about
  // 0.99998, hence the wider tolerance on y.
  GY::rotate_by_quaternion(OR::Quaternion{0.7071f, 0, 0, 0.7071f}, V3{1, 0, 0}, r);
  EXPECT_NEAR(r(1), 0.0f, 1e-6);
  EXPECT_NEAR(r(2), 1.0f, 1e-4);
  EXPECT_NEAR(r(3), 0.0f, 1e-6);

  // Halves are exact in binary, so multiplying by the identity on either side must return q bit
  // for bit.
  const OR::Quaternion q{0.5f, 0.5f, -0.5f, 0.5f};
  for (const OR::Quaternion& p : {OR::quaternion_product(OR::Quaternion{1, 0, 0, 0}, q),
                                  OR::quaternion_product(q, OR::Quaternion{1, 0, 0, 0})}) {
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(p(i), q(i));
  }
  // i times j is k; swapped operands would give -1 in the fourth element, so this fixes the order
  // of the product.
  const OR::Quaternion k = OR::quaternion_product(OR::Quaternion{0, 1, 0, 0}, OR::Quaternion{0, 0, 1, 0});
  EXPECT_EQ(k(1), 0.0f);
  EXPECT_EQ(k(4), 1.0f);
}

}  // namespace
