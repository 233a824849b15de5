// The Laue classes, the reflection-condition texts and the 39 cell transformations.
#include "tables/Tabrix_Reference_Tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace RT = Tabrix_Reference_Tables;

namespace {

// Ordinary row-by-column product. The result must start at zero because its elements are summed in
// place.
RT::Matrix3 product(const RT::Matrix3& a, const RT::Matrix3& b) {
  RT::Matrix3 c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// Expands along the first row. The size is the factor by which the cell volume changes; a negative
// sign means that the handedness of the axes is reversed.
float determinant(const RT::Matrix3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Compares within 1e-6 rather than exactly, because fractions such as 1/3 have no exact float
// value and their products miss 1 or 0 slightly.
bool is_identity(const RT::Matrix3& m) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (std::fabs(m[i][j] - (i == j ? 1.f : 0.f)) > 1e-6f) return false;
  return true;
}

TEST(TabrixReferenceTables, LaueClassesAndConditionTexts) {
  RT::set_Laue_class_table();
  EXPECT_EQ(RT::Laue_class_table[0], "triclinic                -1");
  EXPECT_EQ(RT::Laue_class_table[9], "trigonal                  -3m1 (hex. axes)");
  EXPECT_EQ(RT::Laue_class_table[13], "cubic                     m3m");
  // Every text has to fit a width of 48 characters; the condition texts below have 32.
  for (const std::string& row : RT::Laue_class_table) EXPECT_LE(row.size(), 48u);
  RT::set_HKL_rules_table();
  EXPECT_EQ(RT::HKL_rules_table[0], "  h00     h=2n+1  21 .  .");
  EXPECT_EQ(RT::HKL_rules_table[18], "  hkl not all odd/even F");
  EXPECT_EQ(RT::HKL_rules_table[32], "  hkl    k=2n+1 and l=2n+1");
  // Rule -n is at index 32 + n: -9 at 41 and -15 at 47.
  EXPECT_EQ(RT::HKL_rules_table[41], "  h0l   h+l=2n");  // rule -9
  EXPECT_EQ(RT::HKL_rules_table[47], "  hkh     h+k=2n");  // rule -15
  EXPECT_EQ(RT::HKL_rules_table[65], "  hkl    k=2n and l=2n");
  for (const std::string& row : RT::HKL_rules_table) EXPECT_LE(row.size(), 32u);
}

TEST(TabrixReferenceTables, TheThirtyNineTransformations) {
  RT::set_transformation_matrices_list();
  const auto& t = RT::transformation_list;
  // Takes the number of the entry counted from 1 and reads slot n - 1.
  const auto m = [&](int n) { return t[static_cast<std::size_t>(n - 1)].transformation_matrix; };
  const auto text = [&](int n) { return t[static_cast<std::size_t>(n - 1)].transformation_text; };
  EXPECT_EQ(text(1), " #1: a b c  ==>  a  b  c");
  EXPECT_EQ(text(10), "#12: R_reverse  ==>  O_obverse");
  EXPECT_EQ(m(10), (RT::Matrix3{{{-1.f, 0.f, 0.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, 1.f}}}));
  EXPECT_EQ(text(22), "#22: a b c  ==> -a-b    a  c  (hexa. setting)");
  EXPECT_EQ(text(34), "#34: a b c  ==>   -a-c  b   c   (mono. setting)");
  // Slots 35 to 39 are kept for user matrices and hold the identity until one is given. The
  // expected text joins "#3" and 4 + u, which stays a single digit for u up to 5.
  for (int u = 1; u <= 5; ++u) {
    EXPECT_EQ(text(34 + u), "#3" + std::to_string(4 + u) + ": user matrix #" + std::to_string(u));
    EXPECT_TRUE(is_identity(m(34 + u)));
    EXPECT_EQ(RT::user_matrix_texts[static_cast<std::size_t>(u - 1)], "#u " + std::to_string(u) + ": user matrix #" +
                                                                            std::to_string(u));
  }
  // Determinants: the centring changes scale the volume, every other entry keeps it up to its sign.
  const std::vector<float> det = {1, -1, 1, 1, 1, 1, 1, 3, 1.f / 3, 1, 1, 2, 0.5f, 2, 0.5f, 2, 0.5f, 4, 0.25f, 2,
                                  0.5f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1};
  // For example #8 triples the volume and #9 divides it by three, while #18 and #19 do the same
  // with four.
  for (int n = 1; n <= 34; ++n) EXPECT_NEAR(determinant(m(n)), det[static_cast<std::size_t>(n - 1)], 1e-6f) << n;
  // Each pair is a change of cell and its way back, so the product must be the identity in both
  // orders.
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{
           {6, 7}, {8, 9}, {12, 13}, {14, 15}, {16, 17}, {18, 19}, {20, 21}, {22, 23}, {27, 28}}) {
    EXPECT_TRUE(is_identity(product(m(a), m(b)))) << a << " " << b;
    EXPECT_TRUE(is_identity(product(m(b), m(a)))) << a << " " << b;
  }
  // These undo themselves when applied twice, as entry 10, diag(-1, -1, 1), does.
  for (int n : {2, 4, 10, 11, 24, 25, 26, 29, 30, 31, 32, 33, 34}) EXPECT_TRUE(is_identity(product(m(n), m(n)))) << n;
}

}  // namespace
