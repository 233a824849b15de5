// The 3-D spot lists of measured data: the nodes of the ED planes (capacity, order, basis rows, colour keys, the box
// test before the view matrix, skipped planes) and the scattering vectors of the diffractometer geometries.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "recivue_test_support.hpp"

namespace {

namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace RP = RCVU_PROC;
namespace CM = ORVL_Cell_Metrics;
namespace GC = ORVL_Geometry_Calculations;
namespace T = vx::kit::test;
using V3f = vx::rt::V3<float>;
using M3f = vx::rt::M3<float>;

constexpr double Rad = 3.14159265358979323846 / 180.0;

class RecivueSpots : public ::testing::Test {
 protected:
  void SetUp() override {
    recivue_test::fresh_state();
    for (int m = 1; m <= 3; ++m) {
      PT::D().XYZ_Lim(m, 1) = -10.0f;
      PT::D().XYZ_Lim(m, 2) = 10.0f;
    }
  }
  static void plane(int k, float u1, float u2, float angle, float ref, bool shown = true) {
    P::ED_Plane_Type& e = PT::D().ED_Plane(k);
    e.U1_Module = u1;
    e.U2_Module = u2;
    e.U1U2_Angle = angle;
    e.Ref_Angle = ref;
    e.Shown = shown;
  }
  static std::string generate(int n, float d_min, std::optional<M3f> view = std::nullopt) {
    return recivue_test::console_of([&] { RP::GEN_CARTESIAN_ED(PT::D().ED_Plane, n, d_min, view); });
  }
  static V3f row(int r) { return V3f{PT::D().Spot_XYZ(r, 1), PT::D().Spot_XYZ(r, 2), PT::D().Spot_XYZ(r, 3)}; }
};

TEST_F(RecivueSpots, TheTwelvePointPlane) {
  plane(1, 0.5f, 0.5f, 90.0f, 0.0f);
  PT::D().ED_Plane(7).Spot_U1 = 5;  // every record's basis rows are cleared, used or not
  const std::string console = generate(1, 1.0f);
  EXPECT_EQ(console, " => D_min=   1.000   N_refobs=    12\n");
  EXPECT_EQ(PT::D().NSpots, 12);
  EXPECT_EQ(PT::D().Spot_XYZ.extent(1), 49);
  EXPECT_EQ(PT::D().ED_Plane(7).Spot_U1, 0);
  const V3f u1 = row(PT::D().ED_Plane(1).Spot_U1), u2 = row(PT::D().ED_Plane(1).Spot_U2);
  EXPECT_NEAR(u1(1), 0.5f, 1e-7f);
  EXPECT_NEAR(u1(2), 0.0f, 1e-7f);
  EXPECT_NEAR(u2(1), 0.0f, 1e-7f);
  EXPECT_NEAR(u2(2), 0.5f, 1e-7f);
  // Order by i then j: the first node is (-1, 0) times 0.5 (i = -2 holds only j = 0: the limit node, included).
  EXPECT_NEAR(row(1)(1), -1.0f, 1e-7f);
  EXPECT_EQ(PT::D().Spot_XYZ(1, 5), 1.0f);
  for (int r = 1; r <= 12; ++r) {
    EXPECT_EQ(PT::D().Spot_XYZ(r, 4), 10.0f);
    EXPECT_TRUE(PT::D().Spot_Selected(r));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(PT::D().Spot_HKL(i, r), 0);
    const V3f q = row(r);
    EXPECT_NEAR(PT::D().Spot_XYZ(r, 5), 1.0f / std::sqrt(vx::rt::dot_product(q, q)), 1e-6f);
  }
  // Turned by 90 degrees about the common row, u2 stands along z.
  plane(1, 0.5f, 0.5f, 90.0f, 90.0f);
  generate(1, 1.0f);
  const V3f t = row(PT::D().ED_Plane(1).Spot_U2);
  EXPECT_NEAR(t(2), 0.0f, 1e-7f);
  EXPECT_NEAR(t(3), 0.5f, 1e-7f);
}

TEST_F(RecivueSpots, HiddenPlanesBoxAndViewMatrix) {
  plane(1, 0.5f, 0.5f, 90.0f, 0.0f, false);
  plane(2, 0.4f, 0.6f, 70.0f, 30.0f);
  PT::D().XYZ_Lim(3, 2) = 0.0f;  // nothing above the x-y plane
  generate(2, 1.0f);
  const int n = PT::D().NSpots;
  ASSERT_GT(n, 0);
  EXPECT_EQ(PT::D().ED_Plane(1).Spot_U1, 0);
  EXPECT_EQ(PT::D().ED_Plane(1).Spot_U2, 0);
  int above = 0;
  std::vector<int> flags;
  for (int r = 1; r <= n; ++r) {
    EXPECT_EQ(PT::D().Spot_XYZ(r, 4), 20.0f);  // the table number of the plane, not its rank among the shown ones
    const bool up = PT::D().Spot_XYZ(r, 3) > 0.0f;
    above += up ? 1 : 0;
    EXPECT_EQ(PT::D().Spot_Selected(r) != 0, !up) << r;
    flags.push_back(PT::D().Spot_Selected(r));
  }
  EXPECT_GT(above, 0);
  // With a view matrix the points are turned, but the box test is the one of the unturned points.
  std::vector<V3f> before;
  for (int r = 1; r <= n; ++r) before.push_back(row(r));
  const M3f view = GC::Rotation_Matrix_X(180.0f, "D");
  generate(2, 1.0f, view);
  ASSERT_EQ(PT::D().NSpots, n);
  for (int r = 1; r <= n; ++r) {
    EXPECT_EQ(PT::D().Spot_Selected(r), flags[static_cast<std::size_t>(r - 1)]) << r;
    const V3f want = vx::rt::matmul(view, before[static_cast<std::size_t>(r - 1)]);
    for (int m = 1; m <= 3; ++m) EXPECT_NEAR(PT::D().Spot_XYZ(r, m), want(m), 1e-6f);
  }
}

TEST_F(RecivueSpots, PlanesWithoutNodesAndSizes) {
  // No shown plane: an empty list and the count line with 0.
  plane(1, 0.5f, 0.5f, 90.0f, 0.0f, false);
  EXPECT_EQ(generate(1, 1.0f), " => D_min=   1.000   N_refobs=     0\n");
  EXPECT_EQ(PT::D().NSpots, 0);
  // A zero modulus or a limit not above 0 skips the plane with a warning.
  plane(1, 0.0f, 0.5f, 90.0f, 0.0f);
  plane(2, 0.5f, 0.5f, 90.0f, 0.0f);
  EXPECT_EQ(generate(2, 1.0f),
            " => WARNING: plane 1 skipped (zero modulus)\n => D_min=   1.000   N_refobs=    12\n");
  EXPECT_EQ(PT::D().NSpots, 12);
  EXPECT_EQ(generate(2, 0.0f), " => WARNING: plane 1 skipped (zero modulus)\n"
                               " => WARNING: plane 2 skipped (zero modulus)\n => D_min=   0.000   N_refobs=     0\n");
  EXPECT_EQ(PT::D().NSpots, 0);
  // A capacity beyond five million nodes is refused; the list stays as it was.
  plane(1, 0.5f, 0.5f, 90.0f, 0.0f);
  generate(2, 1.0f);
  plane(1, 1.0e-4f, 1.0e-4f, 90.0f, 0.0f);
  T::reset();
  generate(1, 0.1f);
  EXPECT_TRUE(PT::D().Input_Error);
  EXPECT_EQ(vx::rt::trim(T::last_box().text), "Too many reflections for this resolution: increase d_min");
  EXPECT_EQ(PT::D().NSpots, 24);
}

// Angle records of one geometry: the record slots given, the rest zero.
void angles(int code, const std::vector<std::vector<float>>& recs) {
  PT::D().Geometry = code;
  PT::D().Ang_Data.deallocate();
  PT::D().Ang_Data.allocate(static_cast<int>(recs.size()));
  for (std::size_t r = 0; r < recs.size(); ++r)
    for (std::size_t i = 0; i < recs[r].size(); ++i)
      PT::D().Ang_Data(static_cast<int>(r + 1)).Slot(static_cast<int>(i + 1)) = recs[r][i];
  PT::D().N_Ang_Data = static_cast<int>(recs.size());
}

V3f result(int r) {
  const auto& s = PT::D().Ang_Data(r).Slot;
  return V3f{s(8), s(9), s(10)};
}

TEST_F(RecivueSpots, AngleGeometriesEdgeCases) {
  PT::D().Lambda = 1.0f;
  PT::D().Det_Dist = 100.0f;
  // Bisecting, theta 30: h = (-1, 0, 0), d = 1; an all-zero record gives an infinite d at the origin.
  angles(0, {{0.f, 0.f, 30.f, 0.f, 0.f}, {}});
  RP::REFLEC_ANG_3D();
  ASSERT_EQ(PT::D().NSpots, 2);
  EXPECT_NEAR(result(1)(1), -1.0f, 1e-6f);
  EXPECT_NEAR(result(1)(2), 0.0f, 1e-6f);
  EXPECT_NEAR(PT::D().Spot_XYZ(1, 5), 1.0f, 1e-5f);
  EXPECT_EQ(PT::D().Spot_XYZ(1, 4), 100.0f);
  EXPECT_TRUE(std::isinf(PT::D().Spot_XYZ(2, 5)));
  // Four-circle with an area detector at its centre equals the bisecting position with gamma = 2 theta.
  const std::vector<std::vector<float>> settings = {{0.f, 0.f, 21.f, 33.f, -47.f}, {0.f, 0.f, 8.5f, -71.f, 150.f}};
  angles(0, settings);
  RP::REFLEC_ANG_3D();
  std::vector<V3f> bisect = {result(1), result(2)};
  std::vector<std::vector<float>> centred;
  for (const auto& s : settings) centred.push_back({2.0f * s[2], 0.f, s[2], s[3], s[4], 0.f, 0.f});
  angles(2, centred);
  RP::REFLEC_ANG_3D();
  for (int r = 1; r <= 2; ++r)
    for (int m = 1; m <= 3; ++m) EXPECT_NEAR(result(r)(m), bisect[static_cast<std::size_t>(r - 1)](m), 1e-6f);
  // Normal beam with an area detector: nu lifts the pixel direction out of the horizontal plane; at the detector
  // centre s = (Rz(gamma) (0, cos nu, sin nu) - b) / lambda, turned back by omega; code 5 is code 4.
  const float g = 40.f, nu = 12.f, om = -25.f;
  const std::vector<std::vector<float>> nb = {{g, nu, om, 0.f, 0.f, 0.f, 0.f}, {g, nu, om, 0.f, 0.f, 7.f, -3.f}};
  for (int code : {4, 5}) {
    SCOPED_TRACE("code " + std::to_string(code));
    angles(code, nb);
    RP::REFLEC_ANG_3D();
    const double cg = std::cos(double(g) * Rad), sg = std::sin(double(g) * Rad), cn = std::cos(double(nu) * Rad),
                 sn = std::sin(double(nu) * Rad);
    const double sx = -sg * cn, sy = cg * cn - 1.0, sz = sn;
    const double co = std::cos(double(om) * Rad), so = std::sin(double(om) * Rad);
    EXPECT_NEAR(result(1)(1), co * sx + so * sy, 1e-6);
    EXPECT_NEAR(result(1)(2), -so * sx + co * sy, 1e-6);
    EXPECT_NEAR(result(1)(3), sz, 1e-6);
    EXPECT_NEAR(std::sqrt(vx::rt::dot_product(result(2), result(2))), 1.0f / PT::D().Spot_XYZ(2, 5), 1e-6f);
  }
  // Normal beam with a point detector follows its own formula, Rz(omega) (sin g cos n, cos g cos n - 1, sin n).
  angles(3, {{g, nu, om}});
  RP::REFLEC_ANG_3D();
  {
    const double cg = std::cos(double(g) * Rad), sg = std::sin(double(g) * Rad), cn = std::cos(double(nu) * Rad),
                 sn = std::sin(double(nu) * Rad);
    const double vx_ = sg * cn, vy = cg * cn - 1.0, co = std::cos(double(om) * Rad), so = std::sin(double(om) * Rad);
    EXPECT_NEAR(result(1)(1), co * vx_ - so * vy, 1e-6);
    EXPECT_NEAR(result(1)(2), so * vx_ + co * vy, 1e-6);
    EXPECT_NEAR(result(1)(3), sn, 1e-6);
  }
  // An unknown code keeps the result slots and still rebuilds the list from them; the box test comes before the
  // view matrix.
  angles(9, {{1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 0.5f, -0.25f, 12.f}});
  RP::REFLEC_ANG_3D(GC::Rotation_Matrix_Z(90.0f, "D"));
  EXPECT_EQ(result(1)(1), 0.5f);
  EXPECT_EQ(PT::D().NSpots, 1);
  EXPECT_FALSE(PT::D().Spot_Selected(1));  // z = 12 is beyond the box
  EXPECT_NEAR(PT::D().Spot_XYZ(1, 1), 0.25f, 1e-6f);
  EXPECT_NEAR(PT::D().Spot_XYZ(1, 2), 0.5f, 1e-6f);
  // The conversion runs over the angle records only, whatever NData says.
  PT::D().NData = 50;
  angles(0, {{0.f, 0.f, 10.f, 0.f, 0.f}});
  RP::REFLEC_ANG_3D();
  EXPECT_EQ(PT::D().NSpots, 1);
}

// Bisecting angles of 60 reflections of a monoclinic cell in a general orientation, made by inverting the bisecting
// geometry in double precision: the points have the lengths 1/d and the mutual angles of the reciprocal lattice.
TEST_F(RecivueSpots, BisectingAnglesGiveTheReciprocalLattice) {
  CM::Cell_Type cell;
  CM::Set_Cell_Metrics(V3f{5.6f, 7.2f, 9.4f}, V3f{90.f, 104.5f, 90.f}, cell);
  const M3f u = vx::rt::matmul(GC::Rotation_Matrix_Z(23.0f, "D"),
                               vx::rt::matmul(GC::Rotation_Matrix_Y(-41.0f, "D"), GC::Rotation_Matrix_X(67.0f, "D")));
  const M3f ub = vx::rt::matmul(u, cell.BL_M);
  PT::D().Lambda = 0.71f;
  std::mt19937 gen(60);
  std::uniform_int_distribution<int> ind(-4, 4);
  std::vector<V3f> hs;
  std::vector<std::vector<float>> recs;
  while (recs.size() < 60) {
    const V3f h{static_cast<float>(ind(gen)), static_cast<float>(ind(gen)), static_cast<float>(ind(gen))};
    const V3f z = vx::rt::matmul(ub, h);
    const double x = z(1), y = z(2), w = z(3), len = std::sqrt(x * x + y * y + w * w);
    if (len == 0.0 || len * double(PT::D().Lambda) / 2.0 >= 1.0) continue;
    const double rho = std::sqrt(x * x + y * y);
    const double phi = std::atan2(-y, x) / Rad, chi = std::atan2(-w, -rho) / Rad;
    const double th = std::asin(len * double(PT::D().Lambda) / 2.0) / Rad;
    hs.push_back(h);
    recs.push_back({0.f, 0.f, static_cast<float>(th), static_cast<float>(chi), static_cast<float>(phi)});
  }
  angles(0, recs);
  RP::REFLEC_ANG_3D();
  ASSERT_EQ(PT::D().NSpots, 60);
  for (int r = 1; r <= 60; ++r) {
    const V3f p = result(r), q = result(r % 60 + 1);
    const V3f zp = vx::rt::matmul(ub, hs[static_cast<std::size_t>(r - 1)]);
    const V3f zq = vx::rt::matmul(ub, hs[static_cast<std::size_t>(r % 60)]);
    const float lp = std::sqrt(vx::rt::dot_product(p, p)), lz = std::sqrt(vx::rt::dot_product(zp, zp));
    EXPECT_NEAR(lp / lz, 1.0f, 1e-4f) << r;
    const float cp = vx::rt::dot_product(p, q) / lp / std::sqrt(vx::rt::dot_product(q, q));
    const float cz = vx::rt::dot_product(zp, zq) / lz / std::sqrt(vx::rt::dot_product(zq, zq));
    EXPECT_NEAR(cp, cz, 1e-4f) << r;
  }
}

// Angle sets of all five solved geometries (tools/recivue_fixtures/make_angles.py, numpy and cctbx) for 60
// reflections of a monoclinic crystal: every point has the length 1/d of its indices and every pair the angle of the
// reciprocal lattice, in the library's metric of the same cell.
TEST_F(RecivueSpots, SolvedAngleSetsOfEveryGeometryGiveTheReciprocalLattice) {
  std::ifstream in(recivue_test::data_dir() + "/angles/reference.txt");
  ASSERT_TRUE(in.good());
  std::string word;
  float p[6];
  in >> word >> PT::D().Lambda >> word >> PT::D().Det_Dist >> word;
  for (float& x : p) in >> x;
  CM::Cell_Type cell;
  CM::Set_Cell_Metrics(V3f{p[0], p[1], p[2]}, V3f{p[3], p[4], p[5]}, cell);
  const auto metric = [&](const V3f& a, const V3f& b) {
    const V3f t = vx::rt::matmul(cell.GR, b);
    return vx::rt::dot_product(a, t);
  };
  int codes = 0;
  while (in >> word) {
    ASSERT_EQ(word, "code");
    int code = -1;
    in >> code;
    SCOPED_TRACE("code " + std::to_string(code));
    std::vector<V3f> hs;
    std::vector<std::vector<float>> recs;
    for (int r = 0; r < 60; ++r) {
      V3f h{};
      std::vector<float> a(7);
      in >> h(1) >> h(2) >> h(3);
      for (float& x : a) in >> x;
      hs.push_back(h);
      recs.push_back(a);
    }
    angles(code, recs);
    RP::REFLEC_ANG_3D();
    ASSERT_EQ(PT::D().NSpots, 60);
    for (int r = 1; r <= 60; ++r) {
      const V3f& h = hs[static_cast<std::size_t>(r - 1)];
      const V3f& k = hs[static_cast<std::size_t>(r % 60)];
      const V3f a = result(r), b = result(r % 60 + 1);
      const float la = std::sqrt(vx::rt::dot_product(a, a)), lb = std::sqrt(vx::rt::dot_product(b, b));
      EXPECT_NEAR(la / std::sqrt(metric(h, h)), 1.0f, 1e-4f) << r;
      EXPECT_NEAR(vx::rt::dot_product(a, b) / (la * lb), metric(h, k) / std::sqrt(metric(h, h) * metric(k, k)), 1e-4f)
          << r;
    }
    ++codes;
  }
  EXPECT_EQ(codes, 5);
}

}  // namespace
