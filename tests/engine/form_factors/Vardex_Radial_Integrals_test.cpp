/*
 * Checks the radial integrals of the magnetic form factors against independent quadrature values,
 * known figures and limiting cases. Tabulated cases come from one text file, whose rows are split
 * into words and picked by their first letter; the tests then convert the columns they need. Slot
 * k of a result array holds order 2(k-1), so the highest order passed to a call fixes how many
 * slots carry integrals. The remaining tests need no file: they compare the two radial forms with
 * each other, take the limit at zero argument and provoke the error stops.
 */
#include "form_factors/Vardex_Radial_Integrals.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_test_support.hpp"

namespace {

namespace RI = Vardex_Radial_Integrals;
using vx::rt::FVec;

// Word 0 of a returned row is the kind letter, so the data columns start at w[1]. A file that
// cannot be opened gives an empty list, not an error.
std::vector<std::vector<std::string>> fixture_rows(char kind) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/form_factors/radial_reference.txt");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != kind) continue;
    std::istringstream s(line);
    std::vector<std::string> w;
    for (std::string t; s >> t;) w.push_back(t);
    rows.push_back(w);
  }
  return rows;
}

float num(const std::string& s) { return std::stof(s); }

// Every hydrogen-like and Slater-type row of the quadrature fixture, values and exponent derivatives.
TEST(RadialIntegrals, HydrogenAndSlaterMatchQuadrature) {
  const auto h = fixture_rows('H');
  // Without a minimum row count, a missing fixture would let the loop below pass without checking
  // anything.
  ASSERT_GE(h.size(), 3u);
  for (const auto& w : h) {
    // The orders a model asks of an orbital of degree l: up to 2l (the products beyond lie outside the range of
    // the Slater building block and come out 0).
    FVec<float, 4> jl{}, djl{};
    const int l = std::stoi(w[2]);
    RI::Hydrogen_Radial_Integrals(std::stoi(w[1]), l, 2 * l, num(w[3]), num(w[4]), jl, djl);
    for (int k = 1; k <= l + 1; ++k) {
      // Four columns are reserved for values whatever l is, so derivatives begin at w[9]. For l =
      // 2, k runs from 1 to 3 and reads w[5] to w[7] and w[9] to w[11].
      EXPECT_NEAR(jl(k), num(w[static_cast<size_t>(4 + k)]), 2e-6) << w[1] << w[2] << " order " << 2 * (k - 1);
      EXPECT_NEAR(djl(k), num(w[static_cast<size_t>(8 + k)]), 2e-5) << w[1] << w[2] << " d order " << 2 * (k - 1);
    }
  }
  const auto s = fixture_rows('S');
  ASSERT_GE(s.size(), 2u);
  for (const auto& w : s) {
    FVec<float, 4> jl{}, djl{};
    const int n = std::stoi(w[1]);
    RI::Slater_Jl_Integrals(n, 2 * n, num(w[2]), num(w[3]), jl, djl);
    // Orders up to 2n fill n + 1 slots, but the arrays hold four: n = 4 would give five, so the
    // loop stops at 4.
    for (int k = 1; k <= std::min(4, n + 1); ++k) {
      EXPECT_NEAR(jl(k), num(w[static_cast<size_t>(3 + k)]), 2e-6);
      EXPECT_NEAR(djl(k), num(w[static_cast<size_t>(7 + k)]), 2e-5);
    }
  }
}

TEST(RadialIntegrals, KnownFiguresOf3dAndCrossIntegral) {
  FVec<float, 3> jl{}, djl{};
  RI::Hydrogen_Radial_Integrals(3, 2, 4, 6.0f, 4.0f, jl, djl);
  const float want[3] = {0.032962f, 0.209150f, 0.095079f}, dwant[3] = {0.073273f, 0.031302f, -0.021786f};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(jl(k), want[k - 1], 1e-6);
    EXPECT_NEAR(djl(k), dwant[k - 1], 1e-6);
  }
  for (const auto& w : fixture_rows('X')) {
    FVec<float, 2> j1{}, dj1{};
    RI::Hydrogen_SP_Cross_Integral(std::stoi(w[1]), num(w[2]), num(w[3]), num(w[4]), j1, dj1);
    // The cross integral depends on two charges, hence a single value but two derivatives.
    EXPECT_NEAR(j1(1), num(w[5]), 2e-6);
    EXPECT_NEAR(dj1(1), num(w[6]), 2e-5);
    EXPECT_NEAR(dj1(2), num(w[7]), 2e-5);
  }
}

// A nodeless hydrogen-like function is the Slater function r^(n-1) exp(-Zeff r / (n a0)).
TEST(RadialIntegrals, NodelessHydrogenIsSlater) {
  for (const auto& c : {std::array<float, 3>{2, 1, 3.0f}, std::array<float, 3>{3, 2, 6.0f}, std::array<float, 3>{4, 3, 9.0f}}) {
    const int n = static_cast<int>(c[0]), l = static_cast<int>(c[1]);
    FVec<float, 4> h{}, dh{}, s{}, ds{};
    RI::Hydrogen_Radial_Integrals(n, l, 6, c[2], 3.5f, h, dh);
    const float zeta = c[2] / static_cast<float>(n) / RI::Bohr_Radius_F;
    // The Slater routine takes the power of r, not the shell number, hence n - 1. For n = 3 and
    // Zeff = 6, zeta is 2 / a0.
    RI::Slater_Jl_Integrals(n - 1, 6, zeta, 3.5f, s, ds);
    for (int k = 1; k <= 4; ++k) {
      EXPECT_NEAR(h(k), s(k), 1e-6);
      // d/dZeff = d/dzeta dzeta/dZeff.
      EXPECT_NEAR(dh(k), ds(k) / static_cast<float>(n) / RI::Bohr_Radius_F, 1e-5);
    }
  }
}

TEST(RadialIntegrals, ZeroQNormalisesAndShortOrdersStayZero) {
  FVec<float, 4> jl{}, djl{};
  // Filling with 9 proves that the call itself clears the slots above the requested order 0.
  jl.fill(9.0f);
  djl.fill(9.0f);
  RI::Hydrogen_Radial_Integrals(4, 2, 0, 8.0f, 0.0f, jl, djl);
  EXPECT_NEAR(jl(1), 1.0f, 5e-6);  // three alternating terms in single precision
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(jl(k), 0.0f);
  FVec<float, 2> s{}, ds{};
  s(2) = 5.0f;
  RI::Slater_Jl_Integrals(2, 0, 4.0f, 0.0f, s, ds);
  EXPECT_NEAR(s(1), 1.0f, 1e-6);
  EXPECT_EQ(s(2), 0.0f);
  FVec<float, 2> j1{}, dj1{};
  // The first-order Bessel function vanishes at zero argument, so the result is exactly 0 whatever
  // the charges.
  RI::Hydrogen_SP_Cross_Integral(2, 3.0f, 2.5f, 0.0f, j1, dj1);
  EXPECT_EQ(j1(1), 0.0f);
}

TEST(RadialIntegrals, InvalidShellsAndChargesStopWithTheirTexts) {
  FVec<float, 4> jl{}, djl{};
  FVec<float, 2> j1{}, dj1{};
  const struct {
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {[&] { RI::Hydrogen_Radial_Integrals(2, 2, 4, 3.0f, 1.0f, jl, djl); }, " Invalid n in hydrogen-like radial function"},
      {[&] { RI::Hydrogen_Radial_Integrals(3, 2, 4, 0.0f, 1.0f, jl, djl); },
       "Zeff smaller or equal zero in hydrogen-like radial function"},
      {[&] { RI::Hydrogen_SP_Cross_Integral(1, 3.0f, 2.0f, 1.0f, j1, dj1); }, " Invalid n in hydrogen-like radial function "},
      {[&] { RI::Hydrogen_SP_Cross_Integral(2, 3.0f, -1.0f, 1.0f, j1, dj1); },
       "Zeff smaller or equal zero in hydrogen-like radial function"},
  };
  for (const auto& c : cases) {
    const auto [line, status] = engine_test::stop_of(c.call);
    EXPECT_EQ(status, 1) << c.text;
    // Some expected texts carry outer blanks, so they are trimmed before being sought within the
    // reported line.
    EXPECT_NE(line.find(vx::rt::trim(c.text)), std::string::npos) << line;
  }
}

}  // namespace
