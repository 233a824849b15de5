// The reciprocal frame against an independent double-precision reciprocal basis, the plane and 3-D node lists with
// their bounds, order and refusals, the spots of the observed reflections, the layer limits and the reciprocal cells.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_proc_internal.hpp"
#include "recivue_test_support.hpp"

namespace {

namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace RP = RCVU_PROC;
namespace CM = ORVL_Cell_Metrics;
namespace T = vx::kit::test;
using V3f = vx::rt::V3<float>;
using M3f = vx::rt::M3<float>;
using D3 = std::array<double, 3>;

constexpr double Rad = 3.14159265358979323846 / 180.0;

CM::Cell_Type cell_of(float a, float b, float c, float al, float be, float ga) {
  CM::Cell_Type cell;
  CM::Set_Cell_Metrics(V3f{a, b, c}, V3f{al, be, ga}, cell);
  return cell;
}

D3 cross(const D3& u, const D3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
double dot(const D3& u, const D3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// The reciprocal basis a*, b*, c* in Cartesian coordinates, built in double precision from the direct cell.
std::array<D3, 3> reciprocal_basis(double a, double b, double c, double al, double be, double ga) {
  const double ca = std::cos(al * Rad), cb = std::cos(be * Rad), cg = std::cos(ga * Rad), sg = std::sin(ga * Rad);
  const D3 va{a, 0.0, 0.0};
  const D3 vb{b * cg, b * sg, 0.0};
  const double cy = c * (ca - cb * cg) / sg;
  const D3 vc{c * cb, cy, std::sqrt(c * c - c * c * cb * cb - cy * cy)};
  const double v = dot(va, cross(vb, vc));
  std::array<D3, 3> r{cross(vb, vc), cross(vc, va), cross(va, vb)};
  for (D3& x : r)
    for (double& e : x) e /= v;
  return r;
}

D3 node(const std::array<D3, 3>& r, const D3& h) {
  D3 x{};
  for (int i = 0; i < 3; ++i) x[i] = h[0] * r[0][i] + h[1] * r[1][i] + h[2] * r[2][i];
  return x;
}

D3 image(const M3f& m, const D3& h) {
  const V3f x = vx::rt::matmul(m, V3f{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])});
  return {x(1), x(2), x(3)};
}

class RecivueLists : public ::testing::Test {
 protected:
  void SetUp() override { recivue_test::fresh_state(); }
};

// For triclinic, hexagonal and rhombohedral cells and 200 random nodes, the frame gives every node its length 1/d
// and every pair of nodes its angle, whatever the orientation of the frame.
TEST_F(RecivueLists, FrameKeepsLengthsAndAnglesOfTheReciprocalLattice) {
  struct Case {
    float p[6];
  };
  const std::vector<Case> cases = {{{5.1f, 6.3f, 7.7f, 81.f, 97.f, 105.f}},
                                   {{4.9f, 4.9f, 5.4f, 90.f, 90.f, 120.f}},
                                   {{6.0f, 6.0f, 6.0f, 80.f, 80.f, 80.f}}};
  std::mt19937 gen(135);
  std::uniform_int_distribution<int> ind(-6, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE("cell a = " + std::to_string(c.p[0]) + ", alpha = " + std::to_string(c.p[3]));
    const CM::Cell_Type cell = cell_of(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
    const auto r = reciprocal_basis(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
    M3f m;
    ASSERT_TRUE(RP::GET_RECIP_TO_CART(V3f{1.f, 0.f, 0.f}, V3f{0.f, 1.f, 0.f}, 1.0f, cell, m));
    std::vector<D3> hs;
    while (hs.size() < 200) {
      const D3 h{static_cast<double>(ind(gen)), static_cast<double>(ind(gen)), static_cast<double>(ind(gen))};
      if (h[0] != 0.0 || h[1] != 0.0 || h[2] != 0.0) hs.push_back(h);
    }
    for (std::size_t i = 0; i < hs.size(); ++i) {
      const D3 x = image(m, hs[i]), ref = node(r, hs[i]);
      const double lx = std::sqrt(dot(x, x)), lr = std::sqrt(dot(ref, ref));
      EXPECT_NEAR(lx / lr, 1.0, 1e-5) << i;
      const std::size_t j = (i + 1) % hs.size();
      const D3 y = image(m, hs[j]), ref2 = node(r, hs[j]);
      const double cx = dot(x, y) / lx / std::sqrt(dot(y, y));
      const double cr = dot(ref, ref2) / lr / std::sqrt(dot(ref2, ref2));
      EXPECT_NEAR(cx, cr, 1e-5) << i;
    }
  }
}

// The same against gemmi's 1/d and cctbx's reciprocal-space vectors (tools/recivue_fixtures/make_frame_reference.py).
TEST_F(RecivueLists, FrameAgreesWithGemmiAndCctbx) {
  std::ifstream in(recivue_test::data_dir() + "/frame/reference.txt");
  ASSERT_TRUE(in.good());
  int cells = 0;
  for (std::string word; in >> word;) {
    ASSERT_EQ(word, "cell");
    float p[6];
    for (float& x : p) in >> x;
    SCOPED_TRACE("cell " + std::to_string(++cells));
    M3f m;
    ASSERT_TRUE(RP::GET_RECIP_TO_CART(V3f{1.f, 0.f, 0.f}, V3f{0.f, 1.f, 0.f}, 1.0f,
                                      cell_of(p[0], p[1], p[2], p[3], p[4], p[5]), m));
    std::vector<D3> hs;
    std::vector<double> inv_d, cosines;
    for (std::string t; in >> t && t != "end";) {
      D3 h{std::stod(t), 0.0, 0.0};
      double a = 0.0, c = 0.0;
      in >> h[1] >> h[2] >> a >> c;
      hs.push_back(h);
      inv_d.push_back(a);
      cosines.push_back(c);
    }
    ASSERT_EQ(hs.size(), 200u);
    for (std::size_t i = 0; i < hs.size(); ++i) {
      const D3 x = image(m, hs[i]), y = image(m, hs[(i + 1) % hs.size()]);
      EXPECT_NEAR(std::sqrt(dot(x, x)) / inv_d[i], 1.0, 1e-5) << i;
      EXPECT_NEAR(dot(x, y) / std::sqrt(dot(x, x) * dot(y, y)), cosines[i], 1e-5) << i;
    }
  }
  EXPECT_EQ(cells, 3);
}

TEST_F(RecivueLists, FrameEdgeCases) {
  const V3f a{1.f, 0.f, 0.f}, b{0.f, 1.f, 0.f}, c{0.f, 0.f, 1.f};
  M3f m;
  // An orthogonal cell gives a diagonal frame, and Mark_Size follows |U1*|.
  RP::GET_RECIP_TO_CART(a, b, 1.0f, cell_of(4.f, 5.f, 6.f, 90.f, 90.f, 90.f), m);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), i == j ? 1.0f / (3.0f + static_cast<float>(i)) : 0.0f, 1e-6f);
  EXPECT_NEAR(PT::D().Mark_Size, 0.7f * 0.25f, 1e-7f);
  // U2 = c*: the first candidate is coplanar, the second has t = -1, so -b* is the third vector: its image lies on
  // the positive z side and b* itself at -c3.
  const CM::Cell_Type tri = cell_of(5.1f, 6.3f, 7.7f, 81.f, 97.f, 105.f);
  RP::GET_RECIP_TO_CART(a, c, 1.0f, tri, m);
  const V3f mb = vx::rt::matmul(m, b);
  EXPECT_LT(mb(3), 0.0f);
  EXPECT_NEAR(vx::rt::matmul(m, c)(3), 0.0f, 1e-6f);
  EXPECT_NEAR(vx::rt::matmul(m, a)(2), 0.0f, 1e-6f);
  // Rhombohedral 80 degrees: c* lies on the negative-y side of the a*b* plane, and the angle b*, c* stays alpha*.
  const CM::Cell_Type rho = cell_of(6.f, 6.f, 6.f, 80.f, 80.f, 80.f);
  RP::GET_RECIP_TO_CART(a, b, 1.0f, rho, m);
  EXPECT_LT(m(2, 3), 0.0f);
  const V3f vb = vx::rt::matmul(m, b), vc = vx::rt::matmul(m, c);
  const float cosa = vx::rt::dot_product(vb, vc) / std::sqrt(vx::rt::dot_product(vb, vb) * vx::rt::dot_product(vc, vc));
  EXPECT_NEAR(std::acos(cosa) / static_cast<float>(Rad), rho.Rec_Angles(1), 1e-3f);
  // The limit does not enter.
  M3f m2;
  RP::GET_RECIP_TO_CART(a, b, 0.37f, tri, m);
  RP::GET_RECIP_TO_CART(a, b, 12.0f, tri, m2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), m2(i, j));
  // Parallel or zero basis vectors have no frame: the identity comes back.
  for (const V3f& u2 : {V3f{2.f, 0.f, 0.f}, V3f{0.f, 0.f, 0.f}}) {
    EXPECT_FALSE(RP::GET_RECIP_TO_CART(a, u2, 1.0f, tri, m));
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), i == j ? 1.0f : 0.0f);
  }
}

// The plane lists of the 5 A cube and the triclinic cell for (001), (110) and the [1 -1 0] zone count the nodes
// that a numpy enumeration of the whole lattice finds (tools/recivue_fixtures/make_plane_reference.py).
TEST_F(RecivueLists, PlaneListCountsMatchTheZonesOfTheLattice) {
  std::ifstream in(recivue_test::data_dir() + "/plane_counts.txt");
  ASSERT_TRUE(in.good());
  int cases = 0;
  for (float p[6]; in >> p[0];) {
    for (int i = 1; i < 6; ++i) in >> p[i];
    V3f u1, u2;
    int uvw[3];
    float d_min = 0.0f;
    int count = 0;
    in >> u1(1) >> u1(2) >> u1(3) >> u2(1) >> u2(2) >> u2(3) >> uvw[0] >> uvw[1] >> uvw[2] >> d_min >> count;
    SCOPED_TRACE("case " + std::to_string(++cases));
    PT::D().Cells(1) = cell_of(p[0], p[1], p[2], p[3], p[4], p[5]);
    RP::LIST_REFLEC_PLANE(u1, u2, d_min);
    ASSERT_FALSE(PT::D().Input_Error);
    EXPECT_EQ(PT::D().Ref_Calc.NRef, count);
    for (int n = 1; n <= PT::D().Ref_Calc.NRef; ++n) {
      const auto& h = PT::D().Ref_Calc.Ref(n).H;
      EXPECT_EQ(h(1) * uvw[0] + h(2) * uvw[1] + h(3) * uvw[2], 0);
      EXPECT_NEAR(PT::D().Ref_XY(n, 3), 0.0f, 1e-6f);
      EXPECT_GE(PT::D().Ref_Calc.Ref(n).S, d_min);
    }
  }
  EXPECT_EQ(cases, 6);
}

TEST_F(RecivueLists, PlaneListOfTheTenAngstromCube) {
  PT::D().Cells(1) = cell_of(10.f, 10.f, 10.f, 90.f, 90.f, 90.f);
  RP::LIST_REFLEC_PLANE(V3f{1.f, 0.f, 0.f}, V3f{0.f, 1.f, 0.f}, 1.05f);
  ASSERT_FALSE(PT::D().Input_Error);
  EXPECT_EQ(PT::D().Ref_Calc.Ref.size(), 529);
  EXPECT_EQ(PT::D().Ref_XY.extent(1), 529);
  ASSERT_EQ(PT::D().Ref_Calc.NRef, 292);
  EXPECT_EQ(PT::D().Ref_Calc.Ref(1).H, (vx::rt::V3<int>{-9, -3, 0}));
  EXPECT_NEAR(PT::D().Ref_XY(1, 1), -0.9f, 1e-6f);
  EXPECT_NEAR(PT::D().Ref_XY(1, 2), -0.3f, 1e-6f);
  EXPECT_NEAR(PT::D().Mark_Size, 0.07f, 1e-7f);
  for (int n = 1; n <= 292; ++n) EXPECT_NE(PT::D().Ref_Calc.Ref(n).H, (vx::rt::V3<int>{0, 0, 0}));
  for (int n = 293; n <= 529; ++n)
    for (int j = 1; j <= 3; ++j) ASSERT_EQ(PT::D().Ref_XY(n, j), 0.0f);
  // A node exactly at d_min is listed: (10 0 0) at 1 A.
  RP::LIST_REFLEC_PLANE(V3f{1.f, 0.f, 0.f}, V3f{0.f, 1.f, 0.f}, 1.0f);
  bool seen = false;
  for (int n = 1; n <= PT::D().Ref_Calc.NRef; ++n) seen = seen || PT::D().Ref_Calc.Ref(n).H == vx::rt::V3<int>{10, 0, 0};
  EXPECT_TRUE(seen);
}

TEST_F(RecivueLists, ListRefusalsLeaveTheListsAsTheyWere) {
  struct Case {
    const char* what;
    float a, d_min;
    V3f u2;
    bool three_d;
    const char* box;
  };
  const std::vector<Case> cases = {
      {"d_min zero", 5.f, 0.0f, V3f{0.f, 1.f, 0.f}, false, "Number of estimated reflections was zero!"},
      {"d_min negative", 5.f, -2.0f, V3f{0.f, 1.f, 0.f}, false, "Number of estimated reflections was zero!"},
      {"3-D d_min zero", 5.f, 0.0f, V3f{0.f, 1.f, 0.f}, true, "Number of estimated reflections was zero!"},
      {"parallel basis", 5.f, 1.0f, V3f{3.f, 0.f, 0.f}, false, "Plane basis vectors are parallel"},
      {"zero basis vector", 5.f, 1.0f, V3f{0.f, 0.f, 0.f}, false, "Plane basis vectors are parallel"},
      {"parallel basis of a 3000 A cell", 3000.f, 1.0f, V3f{-2.f, 0.f, 0.f}, false, "Plane basis vectors are parallel"},
      {"a 700 A cell at 1 A", 700.f, 1.0f, V3f{0.f, 1.f, 0.f}, true,
       "Too many reflections for this resolution: increase d_min"},
      {"a 100 A plane at 0.01 A", 100.f, 0.01f, V3f{0.f, 1.f, 0.f}, false,
       "Too many reflections for this resolution: increase d_min"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recivue_test::fresh_state();
    PT::D().Cells(1) = cell_of(5.f, 5.f, 5.f, 90.f, 90.f, 90.f);
    RP::LIST_REFLEC_PLANE(V3f{1.f, 0.f, 0.f}, V3f{0.f, 1.f, 0.f}, 2.0f);
    const int before = PT::D().Ref_Calc.NRef;
    ASSERT_GT(before, 0);
    PT::D().Cells(1) = cell_of(c.a, c.a, c.a, 90.f, 90.f, 90.f);
    PT::D().Dmin = c.d_min;
    T::reset();
    if (c.three_d)
      RP::LIST_REFLEC_3D();
    else
      RP::LIST_REFLEC_PLANE(V3f{1.f, 0.f, 0.f}, c.u2, c.d_min);
    EXPECT_TRUE(PT::D().Input_Error);
    EXPECT_EQ(vx::rt::trim(T::last_box().text), c.box);
    EXPECT_EQ(PT::D().Ref_Calc.NRef, before);
  }
}

// Index rounding halves away from zero, held within the 32-bit range; node bounds refuse what no list can hold.
TEST_F(RecivueLists, RoundingAndNodeBounds) {
  namespace D = RCVU_PROC::detail;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<float, int>> rounding = {
      {2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {0.0f, 0}, {1.0e10f, std::numeric_limits<int>::max()},
      {-1.0e10f, std::numeric_limits<int>::min()}, {inf, std::numeric_limits<int>::max()}, {nan, 0}};
  for (const auto& [x, want] : rounding) EXPECT_EQ(D::Nint_Clamped(x), want) << x;
  EXPECT_EQ(D::Node_Bound(0.5f, 0.2f), 4);  // 2.5 rounds up
  EXPECT_EQ(D::Node_Bound(1.0f, 0.0f), -1);
  EXPECT_EQ(D::Node_Bound(0.0f, 0.2f), -1);
  EXPECT_EQ(D::Node_Bound(nan, 0.2f), -1);
  EXPECT_EQ(D::Node_Bound(1.0f, 1.0e-9f), D::Max_List_Nodes + 1);
}

TEST_F(RecivueLists, ThreeDListAndObservedSpots) {
  PT::D().Cells(1) = cell_of(5.f, 5.f, 5.f, 90.f, 90.f, 90.f);
  PT::D().Dmin = 2.0f;
  // Without observed reflections the nodes are listed and the spot list keeps what it held.
  PT::D().Spot_XYZ.allocate(2, 5, 7.0f);
  PT::D().NSpots = 2;
  RP::LIST_REFLEC_3D();
  ASSERT_FALSE(PT::D().Input_Error);
  EXPECT_EQ(PT::D().Ref_Calc.Ref.size(), 729);
  ASSERT_EQ(PT::D().Ref_Calc.NRef, 80);
  EXPECT_EQ(PT::D().Ref_Calc.Ref(1).H, (vx::rt::V3<int>{-2, -1, -1}));
  for (int n = 1; n <= 80; ++n) {
    const auto& h = PT::D().Ref_Calc.Ref(n).H;
    EXPECT_LE(h(1) * h(1) + h(2) * h(2) + h(3) * h(3), 6);
    EXPECT_NEAR(PT::D().Ref_XY(n, 1), 0.2f * static_cast<float>(h(1)), 1e-6f);
  }
  EXPECT_EQ(PT::D().NSpots, 2);
  EXPECT_EQ(PT::D().Spot_XYZ(2, 5), 7.0f);

  // Observed reflections become spots in file order, with d = 1 / (2 s) and the value the intensity kind asks for.
  namespace RU = ORVL_Reflection_Utilities;
  RU::Allocate_Reflection_List(PT::D().Ref_Obs, 3);
  const int hs[3][3] = {{1, 0, 0}, {0, 2, -1}, {0, 0, 0}};
  for (int j = 1; j <= 3; ++j) {
    RU::Reflection_Record& r = PT::D().Ref_Obs.Ref(j);
    r.H = vx::rt::V3<int>{hs[j - 1][0], hs[j - 1][1], hs[j - 1][2]};
    r.Fo = 10.0f * static_cast<float>(j);
    r.Fc = 20.0f * static_cast<float>(j);
    r.AA = -1.0f * static_cast<float>(j);
    r.S = j == 3 ? 0.0f : 0.25f;
  }
  for (int kind : {0, 1, 2, 7}) {
    SCOPED_TRACE("Int_Kind " + std::to_string(kind));
    PT::V().Int_Kind = kind;
    RP::LIST_REFLEC_3D();
    ASSERT_EQ(PT::D().NSpots, 3);
    const float want[4] = {10.0f, 20.0f, -1.0f, 0.0f};
    EXPECT_EQ(PT::D().Spot_XYZ(1, 4), want[kind == 7 ? 3 : kind]);
    EXPECT_EQ(PT::D().Spot_XYZ(1, 5), 2.0f);
    EXPECT_TRUE(std::isinf(PT::D().Spot_XYZ(3, 5)));
    EXPECT_NEAR(PT::D().Spot_XYZ(2, 2), 0.4f, 1e-6f);
    EXPECT_NEAR(PT::D().Spot_XYZ(2, 3), -0.2f, 1e-6f);
    EXPECT_EQ(PT::D().Spot_HKL(2, 2), 2);
    EXPECT_EQ(PT::D().Spot_HKL(3, 2), -1);
    for (int j = 1; j <= 3; ++j) EXPECT_TRUE(PT::D().Spot_Selected(j));
  }
}

TEST_F(RecivueLists, ObservedIndexLimits) {
  namespace RU = ORVL_Reflection_Utilities;
  struct Case {
    int lo, hi;
    int lim_lo, lim_hi, layer;
  };
  for (const Case& c : {Case{2, 10, 2, 10, 2}, Case{-10, 10, -10, 10, 0}}) {
    RU::Allocate_Reflection_List(PT::D().Ref_Obs, c.hi - c.lo + 1);
    for (int j = 1; j <= PT::D().Ref_Obs.NRef; ++j) PT::D().Ref_Obs.Ref(j).H = vx::rt::V3<int>{c.lo + j - 1, -j, 3};
    RP::REFLEC_OBS_LIMITS();
    EXPECT_EQ(PT::D().Layer_Lim(1, 1), c.lim_lo);
    EXPECT_EQ(PT::D().Layer_Lim(2, 1), c.lim_hi);
    EXPECT_EQ(PT::D().Layer(1), c.layer);
    EXPECT_EQ(PT::D().Layer_Lim(2, 2), -1);
    EXPECT_EQ(PT::D().Layer(2), 0);
    EXPECT_EQ(PT::D().Layer_Lim(1, 3), 3);
    EXPECT_EQ(PT::D().Layer(3), 3);
    EXPECT_EQ(PT::D().Layer_Lim(1, 4), 0);
    EXPECT_EQ(PT::D().Layer_Lim(2, 4), 0);
  }
  RU::Allocate_Reflection_List(PT::D().Ref_Obs);
  RP::REFLEC_OBS_LIMITS();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(PT::D().Layer(i), 0);
  EXPECT_EQ(PT::D().Layer_Lim(1, 3), 0);
}

TEST_F(RecivueLists, ReciprocalCells) {
  // With no cell nothing is computed and the identity stays.
  PT::D().NCells = 0;
  RP::RECIP_CELL_3D();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(PT::D().Cart_To_HKL(i, j), i == j ? 1.0f : 0.0f);
  // One 4 A cube: its tips and diag(4, 4, 4); a cell beyond NCells keeps its old vectors and is copied too.
  PT::D().RecCell_Vec(1, 2, 3) = 9.0f;
  PT::D().NCells = 1;
  PT::D().Cells(1) = cell_of(4.f, 4.f, 4.f, 90.f, 90.f, 90.f);
  RP::RECIP_CELL_3D();
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_NEAR(PT::D().RecCell_Vec(r, c, 1), c == r + 1 ? 0.25f : 0.0f, 1e-7f);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(PT::D().Cart_To_HKL(i, j), i == j ? 4.0f : 0.0f, 1e-5f);
  EXPECT_EQ(PT::D().RecCell_View(1, 2, 3), 9.0f);
  // Two cells of other metrics share the origin and the a* direction; for cell 1 the tips times Cart_To_HKL are
  // the identity, the rotation of a view without zoom.
  PT::D().NCells = 2;
  PT::D().Cells(1) = cell_of(5.1f, 6.3f, 7.7f, 81.f, 97.f, 105.f);
  PT::D().Cells(2) = cell_of(6.f, 6.f, 6.f, 80.f, 80.f, 80.f);
  RP::RECIP_CELL_3D();
  M3f tips{};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) tips(r, c) = PT::D().RecCell_Vec(r, c + 1, 1);
  const M3f rot = vx::rt::matmul(tips, PT::D().Cart_To_HKL);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(rot(i, j), i == j ? 1.0f : 0.0f, 1e-6f);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(PT::D().RecCell_Vec(2, 2, i), 0.0f);
    EXPECT_EQ(PT::D().RecCell_Vec(3, 2, i), 0.0f);
    EXPECT_EQ(PT::D().RecCell_Vec(3, 3, i), 0.0f);
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c) EXPECT_EQ(PT::D().RecCell_View(r, c, i), PT::D().RecCell_Vec(r, c, i));
  }
}

}  // namespace
