// The Niggli cell by both roads: the listing, the lattice names, the end of the own reduction, and 200 random and
// degenerate cells against cctbx.
#include "geometry/Tabrix_Niggli.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/Tabrix_Shell.hpp"
#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/Tabrix_Cell.hpp"
#include "programs/tabrix/model_test_access.hpp"
#include "support/listing_support.hpp"
#include "tabrix_geometry_support.hpp"

namespace NG = Tabrix_Niggli;
namespace TC = Tabrix_Cell;
using tabrix_test::float_numbers;
using vxtest::Lines;

namespace {

class TabrixNiggli : public vxtest::UnitListingTest {
 protected:
  TabrixNiggli() : UnitListingTest("tabrix_niggli_") {}
  void SetUp() override {
    UnitListingTest::SetUp();
    Tabrix_Shell::reset_shell();
    TC::reset_cell();
  }
  void TearDown() override {
    Tabrix_Shell::reset_shell();
    UnitListingTest::TearDown();
  }
  void Cell(const std::array<float, 6>& p) { tabrix_test::set_cell_parameters(p); }
};

// The cell whose basis vectors are the rows of m in the basis of p.
std::array<double, 6> transformed(const std::array<float, 6>& p, const vx::rt::M3<float>& m) {
  const double d = M_PI / 180.;
  const double a0 = p[0], b0 = p[1], c0 = p[2], al = double(p[3]) * d, be = double(p[4]) * d, ga = double(p[5]) * d;
  const double g[3][3] = {{a0 * a0, a0 * b0 * std::cos(ga), a0 * c0 * std::cos(be)},
                          {a0 * b0 * std::cos(ga), b0 * b0, b0 * c0 * std::cos(al)},
                          {a0 * c0 * std::cos(be), b0 * c0 * std::cos(al), c0 * c0}};
  double h[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) h[i][j] += double(m(i + 1, k + 1)) * g[k][l] * double(m(j + 1, l + 1));
  const double a = std::sqrt(h[0][0]), b = std::sqrt(h[1][1]), c = std::sqrt(h[2][2]);
  return {a, b, c, std::acos(h[1][2] / b / c) / d, std::acos(h[0][2] / a / c) / d, std::acos(h[0][1] / a / b) / d};
}

float determinant(const vx::rt::M3<float>& m) {
  return m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) - m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
         m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1));
}

TEST_F(TabrixNiggli, TheListingsOfBothRoads) {
  Cell({5.f, 5.f, 5.f, 90.f, 90.f, 90.f});
  Lines out = Capture(6, [] { EXPECT_TRUE(NG::Niggli_cell_ORVL()); });
  const Lines parameters = {"              >>> Niggli cell parameters:",
                            "                   .     a =    5.00000 (A)",
                            "                   .     b =    5.00000 (A)",
                            "                   .     c =    5.00000 (A)",
                            "                   .  alfa =   90.00000 (deg)",
                            "                   .  beta =   90.00000 (deg)",
                            "                   . gamma =   90.00000 (deg)"};
  ASSERT_EQ(out.size(), 13u);
  EXPECT_EQ(Lines(out.begin(), out.begin() + 7), parameters);
  EXPECT_EQ(out[8], "      >> Original cell WAS the Niggli one !");
  // Lengths out of order: reduced to 5, 6, 7, with the matrix in whole numbers and the cell left as it was.
  Cell({7.f, 5.f, 6.f, 90.f, 90.f, 90.f});
  out = Capture(6, [] { EXPECT_TRUE(NG::Niggli_cell_ORVL()); });
  ASSERT_EQ(out.size(), 13u);
  EXPECT_EQ(out[1], "                   .     a =    5.00000 (A)");
  EXPECT_EQ(out[3], "                   .     c =    7.00000 (A)");
  EXPECT_EQ(out[8], "      >> Original cell WAS NOT the Niggli one !");
  EXPECT_EQ(out[10].substr(0, 27), "           Niggli matrix:  ");
  for (int i = 10; i <= 12; ++i) {
    for (std::size_t k = 27; k + 4 <= out[static_cast<std::size_t>(i)].size(); k += 4) {
      const std::string e = out[static_cast<std::size_t>(i)].substr(k, 4);
      EXPECT_TRUE(e == "  1." || e == " -1." || e == "  0.") << "[" << e << "]";
    }
  }
  EXPECT_EQ(std::fabs(determinant(NG::Niggli_matrix)), 1.f);
  EXPECT_EQ(TC::current_cell.a, 7.f);
  // A difference of 0.005 A counts as the same cell.
  Cell({5.f, 6.f, 7.005f, 90.f, 90.f, 90.f});
  out = Capture(6, [] { NG::Niggli_cell_ORVL(); });
  EXPECT_EQ(out[8], "      >> Original cell WAS the Niggli one !");
  // The own road: the same lines and the lattice name.
  Cell({7.f, 5.f, 6.f, 90.f, 90.f, 90.f});
  out = Capture(6, [] { EXPECT_TRUE(NG::Niggli_cell_reduction()); });
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[1], "                   .     a =    5.00000 (A)");
  EXPECT_EQ(out[8], "               >>> orthorhombic lattice.");
}

TEST_F(TabrixNiggli, TheLatticeNames) {
  struct Case {
    std::array<float, 6> p;
    const char* name;  // "kept" when the text stays as it was
  };
  const std::vector<Case> cases = {
      {{5, 5, 5, 90, 90, 90}, "cubic"},          {{5, 5, 5.04f, 90.05f, 89.95f, 90}, "cubic"},
      {{5, 5, 7, 90, 90, 90}, "tetragonal"},     {{5, 6, 7, 90, 90, 90}, "orthorhombic"},
      {{5, 5, 7, 90, 90, 120}, "hexagonal"},     {{5, 6, 7, 90, 90, 120}, "kept"},
      {{6, 6, 6, 80, 80, 80}, "rhombohedral"},   {{6, 6, 7, 80, 80, 80}, "kept"},
      {{5, 6, 7, 90, 100, 90}, "monoclinic"},    {{5, 6, 7, 90.1f, 100, 90}, "triclinic"},
      {{5, 6, 7, 101, 97, 103}, "triclinic"},
  };
  for (const Case& c : cases) {
    vx::rt::Text<32> name("as it was");
    NG::lattice_type_name(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], name);
    EXPECT_EQ(name.trimmed(), std::string(c.name) == "kept" ? "as it was" : c.name) << c.p[0] << " " << c.p[5];
  }
  float x = 1.f, y = 2.f;
  NG::exchange_reals(x, y);
  EXPECT_EQ(x, 2.f);
  EXPECT_EQ(y, 1.f);
}

TEST_F(TabrixNiggli, TheOwnReductionEnds) {
  // Two lengths within the tolerance and |eta| < |zeta|: the swaps of the exact comparisons never end.
  const float B = 25.f;
  float a = 16.f, b = B, c = B - 0.05f, xi = 1.f, eta = 0.5f, zeta = 3.f;
  EXPECT_TRUE(NG::reduce_scalars(a, b, c, xi, eta, zeta));
  // A basis whose third vector is 300 times the second away from the reduced one needs a pass per step.
  a = 16.f, b = 25.f, c = 49.f + 90000.f * 25.f, xi = 15000.f, eta = 0.f, zeta = 0.f;
  EXPECT_FALSE(NG::reduce_scalars(a, b, c, xi, eta, zeta));
  Tabrix_Test_Access::values<Tabrix_Niggli::Niggli_Store>().Niggli_cell_params = {1.f, 2.f, 3.f, 4.f, 5.f, 6.f};
  const float long_c = std::sqrt(49.f + 90000.f * 25.f);
  Cell({4.f, 5.f, long_c, std::acos(15000.f / (10.f * long_c)) * 57.29578f, 90.f, 90.f});
  const Lines out = Capture(6, [] { EXPECT_FALSE(NG::Niggli_cell_reduction()); });
  EXPECT_EQ(out, (Lines{"   ", "      >> No Niggli cell: the reduction did not end after 100 passes", "   "}));
  EXPECT_EQ(NG::Niggli_cell_params[0], 1.f);
}

TEST_F(TabrixNiggli, TheLibraryErrorIsReportedNotTakenForAReducedCell) {
  // A library state left by an earlier call is not this reduction's.
  ORVL_Cell_Metrics::Cell_Error = true;
  Cell({5.f, 6.f, 7.f, 90.f, 90.f, 90.f});
  Lines out = Capture(6, [] { EXPECT_TRUE(NG::Niggli_cell_ORVL()); });
  EXPECT_EQ(out[8], "      >> Original cell WAS the Niggli one !");
  // A failed reduction: its message, no parameters and no verdict.
  Cell({5.f, 5.f, 5.f, 90.f, 90.f, std::nanf("")});
  out = Capture(6, [] { NG::Niggli_cell_ORVL(); });
  if (out.size() == 3u) {
    EXPECT_EQ(out[1].substr(0, 25), "      >> No Niggli cell: ");
  } else {
    // The library took the cell: it must then not say the input was reduced when it gave no finite cell.
    for (const std::string& l : out) EXPECT_EQ(l.find("WAS the Niggli"), std::string::npos) << l;
  }
  EXPECT_FALSE(ORVL_Cell_Metrics::Cell_Error);
}

TEST_F(TabrixNiggli, TwoHundredCellsAgainstCctbx) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/tabrix/geometry/cctbx_niggli.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int cells = 0, matrices = 0, own_same = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    const std::size_t bar1 = line.find('|'), bar2 = line.find('|', bar1 + 1);
    const std::vector<float> p = float_numbers(line.substr(0, bar1)),
                             n = float_numbers(line.substr(bar1 + 1, bar2 - bar1 - 1)),
                             m = float_numbers(line.substr(bar2 + 1));
    ASSERT_EQ(p.size(), 6u);
    ASSERT_EQ(n.size(), 6u);
    ASSERT_EQ(m.size(), 9u);
    vx::rt::M3<float> reference{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) reference(i, j) = m[static_cast<std::size_t>(3 * (i - 1) + j - 1)];
    ASSERT_EQ(std::fabs(determinant(reference)), 1.f);
    const std::array<float, 6> input = {p[0], p[1], p[2], p[3], p[4], p[5]};
    Cell(input);
    // The library road: cctbx's cell.
    Capture(6, [&] { EXPECT_TRUE(NG::Niggli_cell_ORVL()); });
    const std::array<float, 6> g = NG::Niggli_cell_params;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(g[static_cast<std::size_t>(k)], n[static_cast<std::size_t>(k)], 2e-3f) << k;
    for (int k = 3; k < 6; ++k) EXPECT_NEAR(g[static_cast<std::size_t>(k)], n[static_cast<std::size_t>(k)], 0.05f) << k;
    // Its matrix, when found, is unimodular and takes the input basis to that cell.
    if (NG::Niggli_matrix_found) {
      const vx::rt::M3<float>& t = NG::Niggli_matrix;
      EXPECT_NEAR(std::fabs(determinant(t)), 1.f, 1e-6f);
      const std::array<double, 6> q = transformed(input, t);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[static_cast<std::size_t>(k)], double(n[static_cast<std::size_t>(k)]), 5e-3) << k;
      for (int k = 3; k < 6; ++k) EXPECT_NEAR(q[static_cast<std::size_t>(k)], double(n[static_cast<std::size_t>(k)]), 0.1) << k;
      ++matrices;
    }
    // The own road, with its absolute tolerance of 0.1 A2: the same squared lengths within it and the same volume;
    // a cell at the boundary of two forms (a sum or two lengths within the tolerance) may take the other form.
    Capture(6, [&] { EXPECT_TRUE(NG::Niggli_cell_reduction()); });
    const std::array<float, 6>& o = NG::Niggli_cell_params;
    for (int k = 0; k < 3; ++k) {
      const float x = o[static_cast<std::size_t>(k)], y = n[static_cast<std::size_t>(k)];
      EXPECT_NEAR(x * x, y * y, 0.11f + 1e-5f * y * y) << k;
    }
    const auto volume = [](const std::array<float, 6>& c) {
      const double d = M_PI / 180., ca = std::cos(double(c[3]) * d), cb = std::cos(double(c[4]) * d),
                   cg = std::cos(double(c[5]) * d);
      return double(c[0]) * double(c[1]) * double(c[2]) * std::sqrt(1. - ca * ca - cb * cb - cg * cg + 2. * ca * cb * cg);
    };
    const std::array<float, 6> ref = {n[0], n[1], n[2], n[3], n[4], n[5]};
    EXPECT_NEAR(volume(o), volume(ref), 2e-4 * volume(ref));
    bool same_angles = true;
    for (int k = 3; k < 6; ++k) {
      same_angles = same_angles && std::fabs(o[static_cast<std::size_t>(k)] - n[static_cast<std::size_t>(k)]) < 0.05f;
    }
    own_same += same_angles;
    ++cells;
  }
  EXPECT_EQ(cells, 200);
  EXPECT_GE(matrices, 60);   // the others need entries beyond 2
  EXPECT_GE(own_same, 195);  // the rest lie at a boundary within the tolerance
  std::printf("library matrices found: %d of %d; own reduction with cctbx's angles: %d\n", matrices, cells, own_same);
}

}  // namespace
