// Local axes from atom positions: the frame of each axis order, the cell's frame, and the lines that give the
// unit matrix with their warning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "rt/units.hpp"
#include "setup/Vardex_Local_Axes.hpp"

namespace {

namespace RD = Vardex_Run_Data::Test_Writes;
using vx::rt::M3;
using vx::rt::V3;

// Holds two phases, so that labels must be looked up among the atoms of the phase asked for, and a
// skewed cell, so that fractional differences cannot pass for Cartesian ones.
class Local_Axes : public ::testing::Test {
 protected:
  void SetUp() override {
    RD::Set_Control_Defaults();
    RD::Phase(1).Nat = 2;  // a first phase of two atoms: the atoms of phase 2 are rows 3..7
    RD::Phase(2).Nat = 5;
    // The last atom has the same position as C1, so the vector between the two has no length.
    const char* labels[5] = {"O1", "C1", "N1", "H1", "Same"};
    const float x[5][3] = {{0, 0, 0}, {0.1f, 0.2f, 0.0f}, {0.3f, -0.1f, 0.2f}, {0.0f, 0.4f, 0.5f}, {0.1f, 0.2f, 0.0f}};
    RD::Atoms(1).Atom = "O1";  // an atom of phase 1 with a label of phase 2, elsewhere
    RD::Atoms(1).Val(1) = 0.9f;
    for (int j = 0; j < 5; ++j) {
      RD::Atoms(3 + j).Atom = labels[j];
      for (int i = 0; i < 3; ++i) RD::Atoms(3 + j).Val(i + 1) = x[j][i];
    }
    // A monoclinic cell: a 5, b 6, c 7, beta 100 degrees.
    const float cb = std::cos(100.0f * 3.14159265f / 180.0f), sb = std::sin(100.0f * 3.14159265f / 180.0f);
    M3<float>& m = RD::Phase_Setup_Values(2).Cr_Orth;
    // The numbers come in threes, one cell axis each: a = (5, 0, 0), b = (0, 6, 0), and c in the
    // x-z plane with length 7.
    m = M3<float>{5.0f, 0, 0, 0, 6.0f, 0, 7.0f * cb, 0, 7.0f * sb};
  }
  // The rotation of the line and what it wrote on the listing.
  M3<float> rotation(const std::string& line, std::vector<std::string>& listing) {
    engine_test::Scratch_Folder folder("local_axes");
    EXPECT_TRUE(vx::rt::open(7, "listing.txt", {.status = "replace", .action = "write"}).ok());
    // Starts as all zeros, so a unit matrix found afterwards was written by the call.
    M3<float> R{};
    Vardex_Local_Axes::Rotation_From_Atoms(2, 2, line, R);
    // The unit is closed before the file is read back, so that the lines written to it are
    // complete on disk.
    vx::rt::close(7);
    listing = vxtest::ReadLines("listing.txt");
    return R;
  }
  // Vector from atom row a to atom row b in the orthonormal frame, worked out separately in double
  // precision as the reference. Rows 3 to 6 are O1, C1, N1 and H1.
  V3<double> cart(int a, int b) {
    const M3<float>& m = RD::Phase_Setup_Values(2).Cr_Orth;
    V3<double> v{};
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 3; ++k)
        v(i) += static_cast<double>(m(i, k)) * static_cast<double>(RD::Atoms(b).Val(k) - RD::Atoms(a).Val(k));
    return v;
  }
};

// Expansion along the first row; for orthonormal columns it gives +1 for a right-handed set and -1
// for a left-handed one.
double det(const M3<float>& R) {
  auto r = [&](int i, int j) { return static_cast<double>(R(i, j)); };
  return r(1, 1) * (r(2, 2) * r(3, 3) - r(2, 3) * r(3, 2)) - r(1, 2) * (r(2, 1) * r(3, 3) - r(2, 3) * r(3, 1)) +
         r(1, 3) * (r(2, 1) * r(3, 2) - r(2, 2) * r(3, 1));
}

TEST_F(Local_Axes, EachAxisOrderBuildsItsFrame) {
  struct Case {
    int i1, i2;
    double det;
  };
  // The third column is the cross product of the first direction with the second, whichever
  // columns those fill. Cyclic orders such as 2 3 therefore give +1, and swapped ones such as 2 1
  // give -1.
  for (const Case& c : {Case{1, 2, 1}, Case{2, 3, 1}, Case{3, 1, 1}, Case{2, 1, -1}, Case{1, 3, -1}, Case{3, 2, -1}}) {
    std::vector<std::string> listing;
    const M3<float> R = rotation(std::to_string(c.i1) + " " + std::to_string(c.i2) + " O1 C1 N1 H1", listing);
    EXPECT_TRUE(listing.empty());
    EXPECT_NEAR(det(R), c.det, 1e-5) << c.i1 << c.i2;
    // Column i1 along O1 -> C1 in the cell's orthonormal frame, column i2 in the plane with N1 -> H1.
    const V3<double> d1 = cart(3, 4), d2 = cart(5, 6);
    const double l1 = std::sqrt(d1(1) * d1(1) + d1(2) * d1(2) + d1(3) * d1(3));
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(R(i, c.i1), d1(i) / l1, 1e-6) << c.i1 << c.i2;
    // The axis numbers add up to 6, so this is the one left over: for 2 and 3 it is 1.
    const int i3 = 6 - c.i1 - c.i2;
    double normal = 0, in_plane = 0;
    for (int i = 1; i <= 3; ++i) {
      normal += static_cast<double>(R(i, i3)) * d2(i);
      in_plane += static_cast<double>(R(i, c.i2)) * d2(i);
    }
    EXPECT_NEAR(normal, 0.0, 1e-5);
    // Being perpendicular to the normal leaves two opposite choices for column i2; the positive
    // sign picks the one on the side of N1 -> H1.
    EXPECT_GT(in_plane, 0.0);
  }
}

TEST_F(Local_Axes, LinesThatGiveNoFrameLeaveTheUnitMatrixAndWarn) {
  // In order: one axis given twice, an axis above 3, a fraction, a letter, a first vector of zero
  // length, two parallel vectors, an unknown label, and two labels too few.
  for (const std::string line : {"3 3 O1 C1 N1 H1", "1 4 O1 C1 N1 H1", "1.5 2 O1 C1 N1 H1", "x 2 O1 C1 N1 H1",
                                 "1 2 C1 Same N1 H1", "1 2 O1 C1 O1 C1", "1 2 O1 C1 N1 Zz9", "1 2 O1 C1"}) {
    std::vector<std::string> listing;
    const M3<float> R = rotation(line, listing);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(R(i, j), i == j ? 1.0f : 0.0f) << line;
    EXPECT_EQ(listing, (std::vector<std::string>{
                           "", "  => WARNING! The given atom information cannot be used for calculating the rotation matrix",
                           "     The input line is:" + line + " -> The rotation matrix is fixed to be the unit matrix", ""}))
        << line;
  }
}

TEST(Orthonormal_Frame, RightHandedTripleAndItsFailures) {
  V3<float> a{2, 0, 0}, b{1, 3, 0}, c{};
  // Preset to a value the test never expects, so the 0 must come from the call.
  int err = -1;
  Vardex_Local_Axes::Orthonormal_Frame(a, b, c, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(a, (V3<float>{1, 0, 0}));
  // Both inputs are replaced in place: b loses its part along a, (1, 3, 0) - (1, 0, 0) = (0, 3,
  // 0), and is then scaled to unit length.
  EXPECT_EQ(b, (V3<float>{0, 1, 0}));
  EXPECT_EQ(c, (V3<float>{0, 0, 1}));
  V3<float> z{}, p{1, 1, 1};
  Vardex_Local_Axes::Orthonormal_Frame(z, p, c, err);
  EXPECT_EQ(err, 1);
  // Parallel vectors of different length: nothing of r is left once its part along q is removed,
  // so no plane is defined.
  V3<float> q{1, 1, 1}, r{2, 2, 2};
  Vardex_Local_Axes::Orthonormal_Frame(q, r, c, err);
  EXPECT_EQ(err, 1);
}

}  // namespace
