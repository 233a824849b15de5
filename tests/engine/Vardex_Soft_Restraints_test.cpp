// Distance, angle and moment restraints in the normal equations: geometry against gemmi, gradients against
// central differences, the moment formula by hand, skipped restraints and the summaries.
#include "cycle/Vardex_Soft_Restraints.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "dimensions/Vardex_Dimensions.hpp"
#include "dimensions_test_access.hpp"
#include "engine_test_support.hpp"
#include "engine/run_data_test_access.hpp"
#include "setup/Vardex_Setup_internal.hpp"
#include "support/listing_support.hpp"
#include "update/Vardex_Restraint_Reports.hpp"
#include "test_access.hpp"

namespace D = Vardex_Dimensions::Test_Writes;
namespace RD = Vardex_Run_Data::Test_Writes;
namespace SR = Vardex_Soft_Restraints;
using V3 = vx::rt::V3<double>;

namespace {

constexpr int Max_Param = 20;
const V3 Lengths{5.1, 6.2, 7.3};
const V3 Angles{81.0, 97.0, 104.0};

class SoftRestraintsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_test::allocate_small_arrays(Max_Param);
    RD::Set_Control_Defaults();
    SR::Reset_Soft_Restraints_Variables();
    RD::Run.Nph = 1;
    RD::Run.Codes_Decoded = RD::L_True;  // the code table holds the multipliers
    ORVL_Cell_Metrics::Set_Cell_Metrics(vx::rt::V3<float>{5.1f, 6.2f, 7.3f}, vx::rt::V3<float>{81.0f, 97.0f, 104.0f},
                                        RD::Phase_Cell(1), "A");
  }
  void TearDown() override {
    RD::Clear_Phase_Record(RD::Phase(1));
    RD::Restraints(1) = RD::Phase_Restraints{};
    for (int i = 1; i <= 4; ++i) RD::Atoms(i) = RD::Control_Atom_Record{};
    SR::Reset_Soft_Restraints_Variables();
    RD::Set_Control_Defaults();
    engine_test::restore_standard_arrays();
  }
  // Atom i at x with parameters first, first+1, first+2 (0: fixed) and multipliers m.
  static void atom(int i, const V3& x, int first, const V3& m = V3{1.0, 1.0, 1.0}) {
    RD::Control_Atom_Record& a = RD::Atoms(i);
    a.Atom = "A" + std::to_string(i);
    for (int k = 1; k <= 3; ++k) {
      a.Val(k) = static_cast<float>(x(k));
      a.Num(k) = first > 0 ? first + k - 1 : 0;
      a.Code(k) = first > 0 ? static_cast<float>(m(k)) : 0.0f;
    }
  }
  static V3 at(int i) {
    const auto& a = RD::Atoms(i);
    return V3{a.Val(1), a.Val(2), a.Val(3)};
  }
  static void clear_equations() {
    for (int j = 1; j <= Max_Param; ++j) {
      D::VX(j) = 0.0f;
      for (int i = 1; i <= Max_Param; ++i) D::RJAC(i, j) = 0.0f;
    }
  }
  // Central difference of value() over the coordinates of atoms 1..n, by parameter (multiplier included).
  static std::vector<double> numeric_gradient(int atoms, const std::function<double()>& value) {
    std::vector<double> g(Max_Param + 1, 0.0);
    const float h = 2.0e-3f;
    for (int i = 1; i <= atoms; ++i)
      for (int k = 1; k <= 3; ++k) {
        auto& a = RD::Atoms(i);
        if (a.Num(k) == 0) continue;
        const float keep = a.Val(k);
        a.Val(k) = keep + h * a.Code(k);
        const double up = value();
        a.Val(k) = keep - h * a.Code(k);
        const double down = value();
        a.Val(k) = keep;
        g[static_cast<size_t>(a.Num(k))] +=
            (up - down) / (2.0 * static_cast<double>(h) * static_cast<double>(a.Code(k))) * static_cast<double>(a.Code(k));
      }
    return g;
  }
  // VX and the full product of the gradient in RJAC, within 1e-4 relative.
  static void expect_equations(const std::vector<double>& g, double w, double r) {
    double gmax = 0.0;
    for (double x : g) gmax = std::max(gmax, std::fabs(x));
    ASSERT_GT(gmax, 0.0);
    for (int p = 1; p <= Max_Param; ++p) {
      const double gp = g[static_cast<size_t>(p)];
      EXPECT_NEAR(D::VX(p), w * r * gp, 1e-4 * std::fabs(w * r) * gmax) << "VX " << p;
      for (int q = 1; q <= Max_Param; ++q)
        EXPECT_NEAR(D::RJAC(p, q), w * gp * g[static_cast<size_t>(q)], 1e-4 * w * gmax * gmax) << p << "," << q;
    }
  }
};

std::vector<std::vector<double>> fixture_lines(char kind) {
  std::ifstream in(engine_test::Data_Dir + "soft_restraint_geometry.txt");
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != kind) continue;
    std::istringstream s(line.substr(1));
    std::vector<double> v;
    double x;
    while (s >> x) v.push_back(x);
    rows.push_back(v);
  }
  return rows;
}

}  // namespace

// Positions placed by operators (negative ones among them) and translations in a triclinic cell: the distances
// and angles equal gemmi's.
TEST(Soft_Restraint_Geometry, DistancesAndAnglesEqualGemmi) {
  const auto d = fixture_lines('D');
  ASSERT_GE(d.size(), 10u);
  for (const auto& v : d) {
    const int op = static_cast<int>(v[0]);
    const V3 x2 = SR::Operated(op, V3{v[7], v[8], v[9]}, V3{v[1], v[2], v[3]});
    EXPECT_NEAR(SR::Metric_Distance(Lengths, Angles, V3{v[4], v[5], v[6]}, x2), v[10], 1e-5) << "op " << op;
  }
  const auto a = fixture_lines('A');
  ASSERT_GE(a.size(), 10u);
  for (const auto& v : a) {
    const V3 b = SR::Operated(static_cast<int>(v[0]), V3{v[11], v[12], v[13]}, V3{v[1], v[2], v[3]});
    const V3 c = SR::Operated(static_cast<int>(v[4]), V3{v[14], v[15], v[16]}, V3{v[5], v[6], v[7]});
    EXPECT_NEAR(SR::Metric_Angle(Lengths, Angles, V3{v[8], v[9], v[10]}, b, c), v[17], 1e-4)
        << "ops " << v[0] << " " << v[4];
  }
  // -1 with (1, 1, 1): the position 1 - x.
  const V3 x = SR::Operated(-1, V3{0.1, 0.25, 0.4}, V3{1.0, 1.0, 1.0});
  EXPECT_NEAR(x(1), 0.9, 1e-12);
  EXPECT_NEAR(x(2), 0.75, 1e-12);
  EXPECT_NEAR(x(3), 0.6, 1e-12);
}

// A distance through operator -9 and a translation: the calculated value, the weight Chi2/sigma^2, and VX and
// RJAC from the gradient across both atoms (one coordinate with multiplier -0.5); the summary.
TEST_F(SoftRestraintsTest, DistanceGradientEqualsCentralDifference) {
  atom(1, V3{0.12, 0.23, 0.34}, 1);
  atom(2, V3{0.61, 0.18, 0.77}, 4, V3{1.0, -0.5, 1.0});
  RD::Phase(1).Nat = 2;
  RD::Phase(1).Dis = 1;
  RD::Distance_Restraint& d = RD::Restraints(1).Dist(1);
  d.Op = -9;
  d.Tr(1) = 1.0f;
  d.Tr(3) = -1.0f;
  d.Dist = 2.5f;
  d.Sigma = 0.01f;
  d.Atom1 = 1;
  d.Atom2 = 2;
  auto value = [&] {
    return SR::Metric_Distance(Lengths, Angles, at(1), SR::Operated(-9, at(2), V3{1.0, 0.0, -1.0}));
  };
  const double dist = value();
  const std::vector<double> g = numeric_gradient(2, value);
  clear_equations();
  SR::Add_Soft_Restraints(2.0f, 6);
  EXPECT_NEAR(SR::Distance_Value(1, 1), dist, 1e-5);
  const double w = 2.0 / (0.01 * 0.01), r = 2.5 - dist;
  expect_equations(g, w, r);
  EXPECT_EQ(SR::Distance_Summary(1).N, 1);
  EXPECT_NEAR(SR::Distance_Summary(1).SM, w * r * r, 1e-4 * w * r * r);
  EXPECT_NEAR(SR::Distance_Summary(1).Rms, std::fabs(r), 1e-5);
  EXPECT_EQ(SR::Angle_Summary(1).N, 0);
  EXPECT_EQ(SR::Angle_Summary(1).Rms, 0.0f);
}

// An atom and its own image under -1: both ends move the same three parameters, and the equations take the
// whole derivative (twice that of one end), so a Gauss-Newton step lands on the target.
TEST_F(SoftRestraintsTest, DistanceToOwnImageTakesTheWholeDerivative) {
  atom(1, V3{0.1, 0.0, 0.0}, 1);
  RD::Atoms(1).Num(2) = RD::Atoms(1).Num(3) = 0;
  RD::Phase(1).Nat = 1;
  RD::Phase(1).Dis = 1;
  RD::Distance_Restraint& d = RD::Restraints(1).Dist(1);
  d.Op = -1;
  d.Dist = 1.2f;
  d.Sigma = 0.01f;
  d.Atom1 = d.Atom2 = 1;
  clear_equations();
  SR::Add_Soft_Restraints(1.0f, 3);
  // d = 2 a x: the step VX/RJAC is (1.2 - 1.02) / (2 a).
  EXPECT_NEAR(SR::Distance_Value(1, 1), 2.0 * 5.1 * 0.1, 1e-5);
  EXPECT_NEAR(D::VX(1) / D::RJAC(1, 1), (1.2 - 1.02) / (2.0 * 5.1), 1e-6);
}

// An angle with its vertex under operator 5 and its third atom under -31 with translations: the value and the
// gradient per degree against a central difference; a straight angle counts but has no gradient.
TEST_F(SoftRestraintsTest, AngleGradientPerDegreeEqualsCentralDifference) {
  atom(1, V3{0.12, 0.23, 0.34}, 1);
  atom(2, V3{0.31, 0.08, 0.27}, 4);
  atom(3, V3{0.45, 0.62, 0.11}, 7, V3{1.0, 1.0, 2.0});
  RD::Phase(1).Nat = 3;
  RD::Phase(1).Ang = 1;
  RD::Angle_Restraint& a = RD::Restraints(1).Angle(1);
  a.Op1 = 5;
  a.Op2 = -31;
  a.Tr(1) = 0.0f;
  a.Tr(2) = 1.0f;
  a.Tr(4) = 1.0f;
  a.Tr(6) = 1.0f;
  a.Angle = 95.0f;
  a.Sigma = 0.5f;
  a.Atom1 = 1;
  a.Atom2 = 2;
  a.Atom3 = 3;
  auto value = [&] {
    return SR::Metric_Angle(Lengths, Angles, at(1), SR::Operated(5, at(2), V3{0.0, 1.0, 0.0}),
                            SR::Operated(-31, at(3), V3{1.0, 0.0, 1.0}));
  };
  const double theta = value();
  ASSERT_GT(std::fabs(theta - 95.0), 1.0);
  const std::vector<double> g = numeric_gradient(3, value);
  clear_equations();
  SR::Add_Soft_Restraints(2.0f, 9);
  EXPECT_NEAR(SR::Angle_Value(1, 1), theta, 1e-4);
  const double w = 2.0 / 0.25, r = 95.0 - theta;
  expect_equations(g, w, r);
  EXPECT_EQ(SR::Angle_Summary(1).N, 1);
  EXPECT_NEAR(SR::Angle_Summary(1).Rms, std::fabs(r), 1e-4);

  // A straight angle: 180 degrees, counted, no gradient.
  atom(1, V3{0.0, 0.0, 0.0}, 1);
  atom(2, V3{0.25, 0.25, 0.25}, 4);
  atom(3, V3{0.5, 0.5, 0.5}, 7);
  a.Op1 = a.Op2 = 1;
  for (int k = 1; k <= 6; ++k) a.Tr(k) = 0.0f;
  clear_equations();
  SR::Add_Soft_Restraints(2.0f, 9);
  EXPECT_NEAR(SR::Angle_Value(1, 1), 180.0f, 1e-3f);
  EXPECT_EQ(SR::Angle_Summary(1).N, 1);
  for (int p = 1; p <= 9; ++p) EXPECT_EQ(D::VX(p), 0.0f) << p;
}

// Fixed coordinates still give the value and the summary; an atom not found is skipped with its warning line,
// repeated each call, and a phase whose restraints all were skipped reports 0.
TEST_F(SoftRestraintsTest, FixedAtomsCountAndMissingAtomsAreSkippedWithTheirLine) {
  atom(1, V3{0.0, 0.0, 0.0}, 0);
  atom(2, V3{0.5, 0.0, 0.0}, 0);
  RD::Phase(1).Nat = 2;
  RD::Phase(1).Dis = 2;
  RD::Phase(1).Ang = 1;
  RD::Distance_Restraint& d = RD::Restraints(1).Dist(1);
  d.Op = 1;
  d.Dist = 2.0f;
  d.Sigma = 0.1f;
  d.Atom1 = 1;
  d.Atom2 = 2;
  RD::Restraints(1).Dist(2) = d;
  RD::Restraints(1).Dist(2).Atom2 = 0;
  RD::Restraints(1).Angle(1).Atom1 = 1;
  RD::Restraints(1).Angle(1).Sigma = 1.0f;
  clear_equations();
  std::vector<std::string> screen;
  {
    engine_test::Screen_Capture capture;
    SR::Add_Soft_Restraints(1.0f, 6);
    SR::Add_Soft_Restraints(1.0f, 6);
    screen = capture.lines();
  }
  const std::vector<std::string> warnings = {" => Warning distance constraint:   2 not applied!",
                                             " => Warning angle constraint:   1 not applied!"};
  ASSERT_EQ(screen.size(), 4u);
  EXPECT_EQ(screen[0], warnings[0]);
  EXPECT_EQ(screen[1], warnings[1]);
  EXPECT_EQ(screen[2], warnings[0]);
  EXPECT_NEAR(SR::Distance_Value(1, 1), 2.55f, 1e-5f);
  EXPECT_EQ(SR::Distance_Summary(1).N, 1);
  EXPECT_NEAR(SR::Distance_Summary(1).Rms, 0.55f, 1e-5f);
  EXPECT_NEAR(SR::Distance_Summary(1).SM, 0.55f * 0.55f / 0.01f, 1e-3f);
  EXPECT_EQ(SR::Angle_Summary(1).N, 0);
  EXPECT_EQ(SR::Angle_Summary(1).SM, 0.0f);
  EXPECT_EQ(SR::Angle_Summary(1).Rms, 0.0f);
  for (int p = 1; p <= 6; ++p) EXPECT_EQ(D::VX(p), 0.0f);
}

// A moment given by its components (Jbt 1) in the triclinic cell: |M| with the cross terms, VX and the 3 x 3
// block by the hand formula and against a central difference. Jbt -1 gives the size as the first parameter:
// only that parameter is pulled. Atoms of another label or of N_t 0 or 2 take no restraint.
TEST_F(SoftRestraintsTest, MomentRestraintsByComponentsAndBySize) {
  RD::Phase(1).Nat = 3;
  RD::Phase(1).Mom = 1;
  RD::Restraints(1).Moment(1).Label = "Fe1";
  RD::Restraints(1).Moment(1).Moment = 3.0f;
  RD::Restraints(1).Moment(1).Sigma = 0.1f;
  const V3 m{1.2, -0.7, 2.1};
  for (int i = 1; i <= 3; ++i) {
    RD::Control_Atom_Record& a = RD::Atoms(i);
    a.Atom = i == 3 ? "Fe2" : "Fe1";
    a.N_t = i == 2 ? 2 : 1;
    for (int k = 1; k <= 3; ++k) {
      a.Val(5 + k) = static_cast<float>(m(k)) * static_cast<float>(i);
      a.Num(5 + k) = 3 * i + k;  // 4..6, 7..9, 10..12
      a.Code(5 + k) = 1.0f;
    }
  }
  const double ca = std::cos(81.0 * M_PI / 180), cb = std::cos(97.0 * M_PI / 180), cg = std::cos(104.0 * M_PI / 180);
  auto size = [&](const V3& v) {
    return std::sqrt(v(1) * v(1) + v(2) * v(2) + v(3) * v(3) + 2 * v(1) * v(2) * cg + 2 * v(1) * v(3) * cb +
                     2 * v(2) * v(3) * ca);
  };
  const double s = size(m);
  const V3 q{m(1) + m(2) * cg + m(3) * cb, m(2) + m(1) * cg + m(3) * ca, m(3) + m(1) * cb + m(2) * ca};
  const double w = 2.0 / 0.01, r = 3.0 - s;
  RD::Phase(1).Jbt = 1;
  clear_equations();
  SR::Add_Soft_Restraints(2.0f, 12);
  EXPECT_EQ(SR::Moment_Summary(1).N, 1);
  EXPECT_NEAR(SR::Moment_Summary(1).Rms, std::fabs(r), 1e-5);
  EXPECT_NEAR(SR::Moment_Summary(1).SM, w * r * r, 1e-4 * w * r * r);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_NEAR(D::VX(3 + j), w * r * q(j) / s, 1e-4 * w * std::fabs(r)) << j;
    // The hand derivative against a central difference of |M|.
    V3 up = m, down = m;
    up(j) += 1e-5;
    down(j) -= 1e-5;
    EXPECT_NEAR(q(j) / s, (size(up) - size(down)) / 2e-5, 1e-4 * std::fabs(q(j) / s)) << j;
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(D::RJAC(3 + j, 3 + k), w * q(j) * q(k) / (s * s), 1e-4 * w) << j << k;
  }
  for (int p = 7; p <= 12; ++p) EXPECT_EQ(D::VX(p), 0.0f) << p;

  RD::Phase(1).Jbt = -1;
  clear_equations();
  SR::Add_Soft_Restraints(2.0f, 12);
  EXPECT_NEAR(D::VX(4), w * (3.0 - 1.2), 1e-3);
  EXPECT_NEAR(D::RJAC(4, 4), w, 1e-3);
  for (int p = 5; p <= 12; ++p) EXPECT_EQ(D::VX(p), 0.0f) << p;
  EXPECT_EQ(D::RJAC(4, 5), 0.0f);
  EXPECT_NEAR(SR::Moment_Summary(1).Rms, 1.8f, 1e-5f);

  // A sigma of 0 (kept as read) would weigh infinitely: the restraint is not applied.
  RD::Restraints(1).Moment(1).Sigma = 0.0f;
  clear_equations();
  SR::Add_Soft_Restraints(2.0f, 12);
  EXPECT_EQ(SR::Moment_Summary(1).N, 0);
  EXPECT_EQ(D::VX(4), 0.0f);
}

// The conditions report of the constraints: each distance and angle with the operations on its atoms (negative
// cubic operators numbered 25-48, hexagonal ones 1-24 with their negatives from 13), moments without operators;
// the summary file takes the constraint lines alone.
TEST_F(SoftRestraintsTest, ConstraintReportListsTheOperations) {
  RD::Phase(1).Dis = 2;
  RD::Phase(1).Ang = 1;
  RD::Phase(1).Mom = 1;
  RD::Distance_Restraint& d1 = RD::Restraints(1).Dist(1);
  d1.Label1 = "S";
  d1.Label2 = "O1";
  d1.Op = -2;
  d1.Tr(1) = -1.0f;
  d1.Dist = 1.474f;
  d1.Sigma = 0.005f;
  RD::Distance_Restraint& d2 = RD::Restraints(1).Dist(2);
  d2 = d1;
  d2.Op = 26;
  RD::Angle_Restraint& a = RD::Restraints(1).Angle(1);
  a.Label1 = "O1";
  a.Label2 = "S";
  a.Label3 = "O2";
  a.Op1 = -26;
  a.Op2 = 1;
  a.Tr(5) = 0.5f;
  a.Angle = 109.5f;
  a.Sigma = 0.5f;
  RD::Restraints(1).Moment(1).Label = "Fe1";
  RD::Restraints(1).Moment(1).Moment = 4.5f;
  RD::Restraints(1).Moment(1).Sigma = 0.1f;
  const auto dir = std::filesystem::temp_directory_path() / ("vx_soft_report_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  vxtest::Lines sum;
  const vxtest::Lines out = vxtest::CaptureUnit(dir, 7, [&] {
    sum = vxtest::CaptureUnit(dir, 8, [&] { Vardex_Setup::detail::Report_Soft_Constraints(1); });
  });
  std::filesystem::remove_all(dir);
  const std::string distance = "    Distance between S and O1 is   1.47400 with standard error:   0.00500";
  const std::string head = " -> The following operation will be applied to the second atom:";
  const std::string columns = "    ITnum  Rotation part       Associated Translation";
  const vxtest::Lines expected_out = {
      "",
      " => Constraints on distances for phase  1",
      "",
      distance,
      head,
      columns,
      "     (26)     ( x, y,-z) + { -1.0000  0.0000  0.0000}",
      distance,
      head,
      columns,
      "     ( 2) (  -y, x-y, z) + { -1.0000  0.0000  0.0000}",
      "",
      " => Constraints on angles for phase  1",
      "",
      "    Angle between atoms O1, S and O2 is 109.50000 with standard error:   0.50000",
      " -> The following operation will be applied to the second and third atoms:",
      columns,
      "     (14) (   y,-x+y,-z) + {  0.0000  0.0000  0.0000}",
      "     ( 1)     ( x, y, z) + {  0.0000  0.5000  0.0000}",
      "",
      " => Constraints on magnetic moments for phase  1",
      "",
      "    Moment of Fe1 is    4.500 with standard error:  0.10000",
      ""};
  vxtest::ExpectSameLines(out, expected_out, ".out");
  const vxtest::Lines expected_sum = {" => Constraints on distances for phase  1",
                                      distance,
                                      distance,
                                      "    (See output file *.OUT for symmetry details)",
                                      " => Constraints on angles for phase  1",
                                      "    Angle between atoms O1, S and O2 is 109.50000 with standard error:   0.50000",
                                      "    (See output file *.OUT for symmetry details)",
                                      " => Constraints on magnetic moments for phase  1",
                                      "    Moment of Fe1 is    4.500 with standard error:  0.10000",
                                      ""};
  vxtest::ExpectSameLines(sum, expected_sum, ".sum");
}

// The moment-restraint block of the cycle report: n, the mean weighted square, SM = Chi2 M n with SM/S2, and the
// RMS, from a hand-set moment of 1.2 against 3.0(1) with Chi2 2 (w = 200, r = 1.8: M = 648, SM = 1296).
TEST_F(SoftRestraintsTest, MomentReportBlock) {
  RD::Phase(1).Nat = 1;
  RD::Phase(1).Mom = 1;
  RD::Phase(1).Jbt = -1;
  RD::Restraints(1).Moment(1).Label = "Fe1";
  RD::Restraints(1).Moment(1).Moment = 3.0f;
  RD::Restraints(1).Moment(1).Sigma = 0.1f;
  RD::Atoms(1).Atom = "Fe1";
  RD::Atoms(1).N_t = 1;
  RD::Atoms(1).Val(6) = 1.2f;
  SR::Add_Soft_Restraints(2.0f, 0);
  const Vardex_Restraint_Reports::Cycle_Chi2 chi2{.Chi2 = 2.0f, .Weighted_Sum = 400.0f};
  const auto dir = std::filesystem::temp_directory_path() / ("vx_soft_mag_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  vxtest::Lines sum;
  const vxtest::Lines out = vxtest::CaptureUnit(dir, 7, [&] {
    sum = vxtest::CaptureUnit(dir, 8,
                              [&] { Vardex_Restraint_Reports::Write_Moment_Restraint_Report(1, true, false, chi2); });
  });
  std::filesystem::remove_all(dir);
  const vxtest::Lines expected = {"",
                                  " => Restraints(mag):",
                                  "         Sum{W(Mobs-Mcal)**2}/ 1 =    648.         SM/S2 =     3.24000",
                                  "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =   0.130E+04",
                                  "    S2=     Sum{w(yobs-ycal)**2} =    400.    ",
                                  "   Rms=Sqrt{Sum[Mobs-Mcal]**2/ 1}=    1.8000"};
  vxtest::ExpectSameLines(out, expected, ".out");
  EXPECT_TRUE(sum.empty());
}
