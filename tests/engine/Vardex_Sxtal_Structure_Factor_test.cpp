// The magnetic part of a single-crystal reflection over chirality and domains: the rules of the population and
// chirality derivatives.
#include "structure_factors/Vardex_Sxtal_Structure_Factor.hpp"

#include <gtest/gtest.h>

namespace {

namespace SF = Vardex_Sxtal_Structure_Factor;

// F of domain d is 10 d, its opposite chirality 3 d; plain F+ 7, F- 2.
float kernel(int d, bool opposite) {
  if (d == 0) return opposite ? 2.0f : 7.0f;
  return opposite ? 3.0f * static_cast<float>(d) : 10.0f * static_cast<float>(d);
}

TEST(Sxtal_Structure_Factor, ChiralityWithoutDomains) {
  vx::rt::Vec<float> d(4);
  d.fill_zero();
  SF::Chirality_Switch c;
  EXPECT_FLOAT_EQ(SF::Magnetic_Evaluation(kernel, {}, c, true, d, 4), 7.0f);
  c.On = true;
  c.Num = 2;
  c.Fraction = 0.0f;  // F+ alone, and still its derivative
  EXPECT_FLOAT_EQ(SF::Magnetic_Evaluation(kernel, {}, c, true, d, 4), 7.0f);
  EXPECT_FLOAT_EQ(d(2), 2.0f - 7.0f);
  c.Fraction = 0.25f;
  d.fill_zero();
  EXPECT_FLOAT_EQ(SF::Magnetic_Evaluation(kernel, {}, c, true, d, 4), 0.75f * 7.0f + 0.25f * 2.0f);
}

TEST(Sxtal_Structure_Factor, DomainPopulations) {
  vx::rt::Vec<float> d(6);
  SF::Domain_Set s;
  // One domain without chirality: no population derivative.
  s.N = 1;
  s.P(1) = 1.0f;
  s.P_Num(1) = 1;
  d.fill_zero();
  EXPECT_FLOAT_EQ(SF::Magnetic_Evaluation(kernel, s, {}, true, d, 6), 10.0f);
  EXPECT_EQ(d(1), 0.0f);
  // One domain with chirality: p(1) takes F(1) - G(1), q(1) G(1) - G(1) = 0.
  s.Chirality = true;
  s.Q(1) = 0.4f;
  s.Q_Num(1) = 2;
  d.fill_zero();
  EXPECT_FLOAT_EQ(SF::Magnetic_Evaluation(kernel, s, {}, true, d, 6), 10.0f + 0.4f * 3.0f);
  EXPECT_FLOAT_EQ(d(1), 10.0f - 3.0f);
  EXPECT_FLOAT_EQ(d(2), 0.0f);
  // Three domains without chirality: d = 1, 2 against the last.
  s = SF::Domain_Set{};
  s.N = 3;
  s.P = {0.5f, 0.3f, 0.2f};
  s.P_Num = {1, 3, 5};
  d.fill_zero();
  vx::rt::FVec<float, 24> f{};
  EXPECT_FLOAT_EQ(SF::Magnetic_Evaluation(kernel, s, {}, true, d, 6, &f), 0.5f * 10.0f + 0.3f * 20.0f + 0.2f * 30.0f);
  EXPECT_FLOAT_EQ(d(1), 10.0f - 30.0f);
  EXPECT_FLOAT_EQ(d(3), 20.0f - 30.0f);
  EXPECT_EQ(d(5), 0.0f);
  EXPECT_FLOAT_EQ(f(2), 20.0f);
  // Without population derivatives nothing is added.
  d.fill_zero();
  SF::Magnetic_Evaluation(kernel, s, {}, false, d, 6);
  EXPECT_EQ(d(1), 0.0f);
}

}  // namespace

namespace {

// The head of the magnetic-domain contribution file of two chiral domains, and one reflection's line.
TEST(Sxtal_Structure_Factor, DomainFileHeadAndLine) {
  SF::Domain_File_Set s;
  s.N = 2;
  s.Chirality = true;
  s.Matrix = {vx::rt::M3<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}, vx::rt::M3<int>{-1, 0, 0, 0, -1, 0, 0, 0, -1}};
  s.P = {0.6f, 0.4f};
  s.Q = {0.1f, 0.2f};
  s.P_Code = {11.0f, 0.0f};
  s.Q_Code = {0.0f, 0.0f};
  const std::vector<std::string> h = SF::Domain_File_Head(1, s);
  ASSERT_GE(h.size(), 13u);
  EXPECT_EQ(h[1], " => Calculations displayed only for the first cycle");
  EXPECT_EQ(h[2], "  => Chirality domains are included for this phase");
  EXPECT_EQ(h[3], "      Matrix of Magnetic Domain #: 1 -> Populations:       0.6000      0.1000  Codes:     11.0000      0.0000");
  EXPECT_EQ(h[4], "                       1   0   0");
  EXPECT_EQ(h.back(), std::string(31, ' ') + "      D: 1      D: 2     Ch: 1     Ch: 2");
  EXPECT_EQ(h[h.size() - 2].size(), 87u);
  EXPECT_EQ(SF::Domain_File_Line({1.0f, 0.0f, -0.5f}, 12.5f, {10.0f, 20.0f}, {3.0f, 6.0f}),
            "   1.00   0.00  -0.50   12.5000   10.0000   20.0000    3.0000    6.0000");
}

}  // namespace
