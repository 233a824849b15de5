#include "profile/Vardex_Axial_Divergence.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace AD = Vardex_Axial_Divergence;

// Every stored node and weight of the 14 rules against an independent quadrature library, to single
// precision; the positive weights of each rule sum to 1.
TEST(Gauss_Legendre_Tables, EveryRuleAgainstTheReference) {
  AD::GL_Tables_Filled = 0;
  AD::Fill_Gauss_Legendre_Tables_Once();
  EXPECT_EQ(AD::GL_Tables_Filled, -1);
  EXPECT_EQ(AD::GL_Abscissae(0), 0.0f);
  EXPECT_EQ(AD::GL_Weights(0), 0.0f);
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/engine/profile/gauss_legendre_rules.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  int rule = 0, last_n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    int n = 0, k = 0;
    double x = 0, w = 0;
    is >> n >> k >> x >> w;
    if (n != last_n) {
      ++rule;
      last_n = n;
    }
    ASSERT_LE(rule, AD::GL_Rules);
    ASSERT_EQ(AD::GL_Counts(rule), n);
    const int at = AD::GL_Offsets(rule) + k;
    EXPECT_EQ(AD::GL_Abscissae(at), static_cast<float>(x)) << n << " " << k;
    EXPECT_NEAR(AD::GL_Weights(at), static_cast<float>(w), 2.0e-7f * static_cast<float>(w) + 1.0e-12f) << n << " " << k;
    ++rows;
  }
  EXPECT_EQ(rows, AD::GL_Size);
  for (int r = 1; r <= AD::GL_Rules; ++r) {
    double sum = 0.0;
    for (int k = 1; k <= AD::GL_Counts(r) / 2; ++k) sum += static_cast<double>(AD::GL_Weights(AD::GL_Offsets(r) + k));
    EXPECT_NEAR(sum, 1.0, 1.0e-5) << AD::GL_Counts(r);
    if (r < AD::GL_Rules) {
      EXPECT_EQ(AD::GL_Offsets(r + 1), AD::GL_Offsets(r) + AD::GL_Counts(r) / 2);
    }
  }
}

// The set-up fills the tables only while they are not filled.
TEST(Gauss_Legendre_Tables, FilledOncePerProcess) {
  AD::Gauss_Legendre_Tables();
  const float first = AD::GL_Abscissae(1);
  AD::GL_Abscissae(1) = -5.0f;
  AD::Fill_Gauss_Legendre_Tables_Once();
  EXPECT_EQ(AD::GL_Abscissae(1), -5.0f);
  AD::GL_Tables_Filled = 0;
  AD::Fill_Gauss_Legendre_Tables_Once();
  EXPECT_EQ(AD::GL_Abscissae(1), first);
}
