// The cell search: known lattices found from their spots (primitive orthorhombic, monoclinic and triclinic, an
// F-centred cube given in its primitive nodes, ED tilt series with their zone axes), its windows and thresholds,
// and the searches that fail without changing the state.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <array>
#include <cmath>
#include <numeric>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <limits>
#include <string>
#include <vector>

#include "cells/ORVL_Cell_Metrics.hpp"
#include "geometry/ORVL_Geometry_Calculations.hpp"
#include "core/recivue_param.hpp"
#include "core/recivue_proc.hpp"
#include "core/recivue_proc_internal.hpp"
#include "recivue_test_support.hpp"

namespace {

namespace P = RCVU_PARAM;
namespace PT = recivue_test;
namespace RP = RCVU_PROC;
namespace CM = ORVL_Cell_Metrics;
namespace GC = ORVL_Geometry_Calculations;
using V3f = vx::rt::V3<float>;
using M3f = vx::rt::M3<float>;

class RecivueCellSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    recivue_test::fresh_state();
    for (int m = 1; m <= 3; ++m) {
      PT::D().XYZ_Lim(m, 1) = -10.0f;
      PT::D().XYZ_Lim(m, 2) = 10.0f;
    }
  }
};

// The spot list of the given points, all in the box.
void spots(const std::vector<V3f>& pts) {
  const int n = static_cast<int>(pts.size());
  PT::D().Spot_XYZ.deallocate();
  PT::D().Spot_HKL.deallocate();
  PT::D().Spot_Selected.deallocate();
  PT::D().Spot_XYZ.allocate(n, 5);
  PT::D().Spot_HKL.allocate(3, n);
  PT::D().Spot_Selected.allocate(n, 1);
  for (int i = 1; i <= n; ++i)
    for (int m = 1; m <= 3; ++m) PT::D().Spot_XYZ(i, m) = pts[static_cast<std::size_t>(i - 1)](m);
  PT::D().NSpots = n;
}

// The nodes h of a cell's reciprocal lattice within the index box that pass the filter, turned by a general rotation.
template <typename F>
std::vector<V3f> lattice(const CM::Cell_Type& cell, int lim, F keep) {
  const M3f u = vx::rt::matmul(GC::Rotation_Matrix_Z(17.0f, "D"),
                               vx::rt::matmul(GC::Rotation_Matrix_Y(33.0f, "D"), GC::Rotation_Matrix_X(-52.0f, "D")));
  const M3f ub = vx::rt::matmul(u, cell.BL_M);
  std::vector<V3f> p;
  for (int h = -lim; h <= lim; ++h)
    for (int k = -lim; k <= lim; ++k)
      for (int l = -lim; l <= lim; ++l)
        if ((h != 0 || k != 0 || l != 0) && keep(h, k, l))
          p.push_back(vx::rt::matmul(ub, V3f{float(h), float(k), float(l)}));
  return p;
}

// The Niggli parameters of a cell, by the library's reduction.
vx::rt::FVec<float, 6> niggli(float a, float b, float c, float al, float be, float ga) {
  vx::rt::FVec<float, 6> p{a, b, c, al, be, ga};
  CM::Niggli_Cell_From_Params(p);
  return p;
}

void expect_cell_near(const CM::Cell_Type& cell, const vx::rt::FVec<float, 6>& want) {
  vx::rt::FVec<float, 6> got{cell.Lengths(1), cell.Lengths(2), cell.Lengths(3),
                             cell.Angles(1),  cell.Angles(2),  cell.Angles(3)};
  got = niggli(got(1), got(2), got(3), got(4), got(5), got(6));
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(got(i) / want(i), 1.0f, 0.005f) << "length " << i;
  for (int i = 4; i <= 6; ++i) EXPECT_NEAR(got(i), want(i), 0.5f) << "angle " << i - 3;
}

// The planes of a reference file's rows (u1, u2, their angle, the reference angle, the zone axis), all shown, as
// the viewer holds a loaded tilt series at Dmin 1 A; gives the zone axes in their order.
std::vector<std::array<int, 3>> load_planes(std::istream& in) {
  std::vector<std::array<int, 3>> zones;
  int n = 0;
  for (float u1, u2, ang, ref; in >> u1 >> u2 >> ang >> ref;) {
    std::array<int, 3> z{};
    in >> z[0] >> z[1] >> z[2];
    zones.push_back(z);
    P::ED_Plane_Type& e = PT::D().ED_Plane(++n);
    e.U1_Module = u1;
    e.U2_Module = u2;
    e.U1U2_Angle = ang;
    e.Ref_Angle = ref;
    e.Shown = true;
  }
  PT::D().N_ED_Planes = n;
  PT::D().ED_Loaded = true;
  PT::D().Dmin = 1.0f;
  return zones;
}

std::string search(bool& ok) {
  return recivue_test::console_of([&] { RP::SEARCH_SHORTEST_VECTORS(ok); });
}

std::string rank_one_kind(const std::string& console) {
  const std::size_t at = console.find(" -> Cell #   1:");
  if (at == std::string::npos) return "";
  const std::size_t k = console.find("Cell-Type: ", at);
  return console.substr(k + 11, console.find('\n', k) - k - 11);
}

TEST_F(RecivueCellSearch, FindsKnownLatticesFromTheirNodes) {
  struct Case {
    const char* what;
    float p[6];
    bool f_centred;
    const char* kind;
  };
  const std::vector<Case> cases = {
      {"orthorhombic", {5.2f, 7.3f, 9.1f, 90.f, 90.f, 90.f}, false, ""},
      {"monoclinic", {5.6f, 7.2f, 9.4f, 90.f, 115.f, 90.f}, false, ""},
      {"F-centred cube", {5.43f, 5.43f, 5.43f, 90.f, 90.f, 90.f}, true, "Cubic, F-centred cell"},
      {"triclinic", {5.1f, 6.3f, 7.7f, 81.f, 97.f, 105.f}, false, "Triclinic cell (Niggli Cell)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recivue_test::fresh_state();
    for (int m = 1; m <= 3; ++m) PT::D().XYZ_Lim(m, 2) = -(PT::D().XYZ_Lim(m, 1) = -10.0f);
    CM::Cell_Type cell;
    CM::Set_Cell_Metrics(V3f{c.p[0], c.p[1], c.p[2]}, V3f{c.p[3], c.p[4], c.p[5]}, cell);
    // The F-centred cube's nodes are those of one parity, which its primitive cell indexes.
    const auto keep = [&](int h, int k, int l) {
      return !c.f_centred || ((h & 1) == (k & 1) && (k & 1) == (l & 1));
    };
    const std::vector<V3f> pts = lattice(cell, c.f_centred ? 3 : 2, keep);
    spots(pts);
    PT::D().Dmin = c.f_centred ? 1.5f : 2.0f;
    bool ok = false;
    const std::string console = search(ok);
    ASSERT_TRUE(ok) << console;
    vx::rt::FVec<float, 6> want = niggli(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
    if (c.f_centred) want = niggli(3.8396f, 3.8396f, 3.8396f, 60.f, 60.f, 60.f);  // a / sqrt 2, 60 degrees
    if (c.f_centred) {
      EXPECT_EQ(rank_one_kind(console), c.kind);
      // The conventional cube is applied: a = 5.43.
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(PT::D().Cells(1).Lengths(i), 5.43f, 0.03f);
    } else {
      if (*c.kind != '\0') {
        EXPECT_EQ(rank_one_kind(console), c.kind);
      }
      expect_cell_near(PT::D().Cells(1), want);
      if (::testing::Test::HasFailure()) std::cout << console;
    }
    // Every spot now has integral indices that put it back at its place.
    int off = 0;
    for (int s = 1; s <= PT::D().NSpots; ++s) {
      const V3f h{float(PT::D().Spot_HKL(1, s)), float(PT::D().Spot_HKL(2, s)), float(PT::D().Spot_HKL(3, s))};
      const float q = PT::D().Cells(1).GR(1, 1) * h(1) * h(1) + PT::D().Cells(1).GR(2, 2) * h(2) * h(2) +
                      PT::D().Cells(1).GR(3, 3) * h(3) * h(3) + 2.0f * PT::D().Cells(1).GR(1, 2) * h(1) * h(2) +
                      2.0f * PT::D().Cells(1).GR(1, 3) * h(1) * h(3) + 2.0f * PT::D().Cells(1).GR(2, 3) * h(2) * h(3);
      const V3f& x = pts[static_cast<std::size_t>(s - 1)];
      off += std::fabs(std::sqrt(q) - std::sqrt(vx::rt::dot_product(x, x))) > 1e-3f ? 1 : 0;
    }
    EXPECT_EQ(off, 0);
    // The listing shows the kept cells ranked from 1.
    EXPECT_NE(console.find(" => Printing the list of distinct cells\n -> Cell #   1: "), std::string::npos);
  }
}

// ED planes of an orthorhombic crystal tilted about a*: each plane holds a* and one row of the b*c* plane; the
// search finds the cell and gives each plane its zone axis [0 v w].
TEST_F(RecivueCellSearch, EDTiltSeriesGetsItsZoneAxes) {
  const float as = 1.0f / 5.2f, bs = 1.0f / 7.3f, cs = 1.0f / 9.1f;
  struct Zone {
    int v, w;  // the zone [0 v w], whose plane holds a* and (0, w, -v)
  };
  std::vector<Zone> zones = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {2, 1}, {1, 2}};
  std::sort(zones.begin(), zones.end(), [&](const Zone& x, const Zone& y) {
    return std::hypot(x.w * bs, x.v * cs) < std::hypot(y.w * bs, y.v * cs);
  });
  PT::D().N_ED_Planes = static_cast<int>(zones.size());
  for (int p = 1; p <= PT::D().N_ED_Planes; ++p) {
    const Zone& z = zones[static_cast<std::size_t>(p - 1)];
    P::ED_Plane_Type& e = PT::D().ED_Plane(p);
    const float qy = static_cast<float>(z.w) * bs, qz = -static_cast<float>(z.v) * cs;
    e.U1_Module = as;
    e.U2_Module = std::sqrt(qy * qy + qz * qz);
    e.U1U2_Angle = 90.0f;
    e.Ref_Angle = std::atan2(qz, qy) * 57.29578f;
    e.Shown = true;
  }
  PT::D().ED_Loaded = true;
  PT::D().Dmin = 1.0f;
  recivue_test::console_of([] { RP::GEN_CARTESIAN_ED(PT::D().ED_Plane, PT::D().N_ED_Planes, PT::D().Dmin); });
  bool ok = false;
  const std::string console = search(ok);
  ASSERT_TRUE(ok) << console;
  if (const char* dump = std::getenv("VX_RECIVUE_DUMP")) std::ofstream(dump) << console;
  // The whole listing, line by line, as committed.
  std::ifstream golden(recivue_test::data_dir() + "/cell_search/orthorhombic_ed_listing.txt");
  ASSERT_TRUE(golden.good());
  std::istringstream got(console);
  int line_no = 0;
  for (std::string want, have; std::getline(golden, want);) {
    ++line_no;
    ASSERT_TRUE(static_cast<bool>(std::getline(got, have))) << "listing ends before line " << line_no;
    EXPECT_EQ(have, want) << "line " << line_no;
  }
  std::string extra;
  EXPECT_FALSE(static_cast<bool>(std::getline(got, extra))) << "listing goes on: " << extra;
  expect_cell_near(PT::D().Cells(1), niggli(5.2f, 7.3f, 9.1f, 90.f, 90.f, 90.f));
  for (int p = 1; p <= PT::D().N_ED_Planes; ++p) {
    SCOPED_TRACE("plane " + std::to_string(p));
    const Zone& z = zones[static_cast<std::size_t>(p - 1)];
    EXPECT_EQ(std::abs(PT::D().ED_Zone_Axis(1, p)), 0);
    EXPECT_EQ(std::abs(PT::D().ED_Zone_Axis(2, p)), std::abs(z.v));
    EXPECT_EQ(std::abs(PT::D().ED_Zone_Axis(3, p)), std::abs(z.w));
    EXPECT_EQ(std::abs(PT::D().ED_Plane(p).HKL_U1(1)), 1);
    EXPECT_NE(console.find("  Reciprocal plane #" + std::string(p < 10 ? "  " : " ") + std::to_string(p) +
                           "  basis indices: ("),
              std::string::npos);
  }
}

// Tilt series generated from known crystals (tools/recivue_fixtures/make_ed_planes.py, cctbx and spglib): one of the
// search's Niggli cells is spglib's Niggli cell of the crystal, the first-ranked cell names the lattice where the
// fixture asks, and every plane's zone axis is a co-prime [uvw] normal to all indices of its spots (the generating
// one, up to the signs of its components, for the orthorhombic crystal whose axes keep their order).
TEST_F(RecivueCellSearch, GeneratedTiltSeriesOfKnownCrystals) {
  for (const char* name : {"orthorhombic", "monoclinic", "f_cubic"}) {
    SCOPED_TRACE(name);
    recivue_test::fresh_state();
    for (int m = 1; m <= 3; ++m) PT::D().XYZ_Lim(m, 2) = -(PT::D().XYZ_Lim(m, 1) = -10.0f);
    std::ifstream in(recivue_test::data_dir() + "/ed_planes/" + name + ".txt");
    ASSERT_TRUE(in.good());
    std::string word, kind;
    float want[6];
    in >> word;
    for (float& x : want) in >> x;
    in >> word;
    std::getline(in >> std::ws, kind);
    const std::vector<std::array<int, 3>> zones = load_planes(in);
    recivue_test::console_of([] { RP::GEN_CARTESIAN_ED(PT::D().ED_Plane, PT::D().N_ED_Planes, PT::D().Dmin); });
    bool ok = false;
    const std::string console = search(ok);
    ASSERT_TRUE(ok) << console;
    // One of the trial cells reduces to the crystal's Niggli cell.
    bool found = false;
    std::istringstream lines(console);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("Niggli Cell: ", 0) != 0) continue;
      const std::vector<float> v = recivue_test::floats(line.substr(13));
      bool same = v.size() == 6;
      for (int i = 0; same && i < 3; ++i) same = std::fabs(v[static_cast<std::size_t>(i)] / want[i] - 1.0f) < 0.005f;
      for (int i = 3; same && i < 6; ++i) same = std::fabs(v[static_cast<std::size_t>(i)] - want[i]) < 0.5f;
      found = found || same;
    }
    EXPECT_TRUE(found) << console;
    if (kind != "-") {
      EXPECT_EQ(rank_one_kind(console), kind);
    }
    for (int p = 1; p <= PT::D().N_ED_Planes; ++p) {
      SCOPED_TRACE("plane " + std::to_string(p));
      const vx::rt::V3<int> uvw{PT::D().ED_Zone_Axis(1, p), PT::D().ED_Zone_Axis(2, p), PT::D().ED_Zone_Axis(3, p)};
      EXPECT_NE(uvw, (vx::rt::V3<int>{0, 0, 0}));
      EXPECT_EQ(std::gcd(std::gcd(std::abs(uvw(1)), std::abs(uvw(2))), std::abs(uvw(3))), 1);
      int spots = 0;
      for (int s = 1; s <= PT::D().NSpots; ++s) {
        if (PT::D().Spot_XYZ(s, 4) != 10.0f * static_cast<float>(p)) continue;
        ++spots;
        EXPECT_EQ(PT::D().Spot_HKL(1, s) * uvw(1) + PT::D().Spot_HKL(2, s) * uvw(2) + PT::D().Spot_HKL(3, s) * uvw(3), 0) << s;
      }
      EXPECT_GT(spots, 0);
      if (std::string(name) == "orthorhombic") {
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(std::abs(uvw(c + 1)), std::abs(zones[static_cast<std::size_t>(p - 1)][c]));
      }
    }
  }
}

// After a search, a plane whose u2 spot lies outside the box, or whose basis nodes were not generated, keeps its old
// indices and zone axis and gets no line, while the spot outside the box is indexed all the same.
TEST_F(RecivueCellSearch, PlanesWithoutTheirBasisSpotsKeepTheirIndices) {
  std::ifstream in(recivue_test::data_dir() + "/ed_planes/orthorhombic.txt");
  ASSERT_TRUE(in.good());
  std::string skip;
  std::getline(in, skip);
  std::getline(in, skip);
  load_planes(in);
  PT::D().ED_Plane(3).Shown = false;  // no nodes, so no basis rows
  recivue_test::console_of([] { RP::GEN_CARTESIAN_ED(PT::D().ED_Plane, PT::D().N_ED_Planes, PT::D().Dmin); });
  const int outside = PT::D().ED_Plane(2).Spot_U2;
  ASSERT_GT(outside, 0);
  PT::D().Spot_Selected(outside) = 0;
  for (int p : {2, 3}) {
    PT::D().ED_Plane(p).HKL_U1 = vx::rt::V3<int>{9, 9, 9};
    PT::D().ED_Plane(p).HKL_U2 = vx::rt::V3<int>{8, 8, 8};
    for (int c = 1; c <= 3; ++c) PT::D().ED_Zone_Axis(c, p) = 7;
  }
  bool ok = false;
  const std::string console = search(ok);
  ASSERT_TRUE(ok) << console;
  for (int p : {2, 3}) {
    SCOPED_TRACE("plane " + std::to_string(p));
    EXPECT_EQ(PT::D().ED_Plane(p).HKL_U1, (vx::rt::V3<int>{9, 9, 9}));
    EXPECT_EQ(PT::D().ED_Plane(p).HKL_U2, (vx::rt::V3<int>{8, 8, 8}));
    EXPECT_EQ(PT::D().ED_Zone_Axis(2, p), 7);
    EXPECT_EQ(console.find("  Reciprocal plane #  " + std::to_string(p)), std::string::npos);
  }
  EXPECT_NE(console.find("  Reciprocal plane #  1"), std::string::npos);
  // The spot outside the box, u2 = c* of the zone [010] plane, is indexed as one axis node of the cell.
  EXPECT_EQ(std::abs(PT::D().Spot_HKL(1, outside)) + std::abs(PT::D().Spot_HKL(2, outside)) + std::abs(PT::D().Spot_HKL(3, outside)),
            1);
}

// Three orthogonal rows of spots at the given lengths (the third at 1/7): what the console says of the candidates
// and the groups.
std::string groups_of(const std::vector<V3f>& pts, bool& ok) {
  spots(pts);
  PT::D().Dmin = 1.0f;
  return search(ok);
}

int count_after(const std::string& console, const std::string& label) {
  const std::size_t at = console.find(label);
  return at == std::string::npos ? -1 : std::stoi(console.substr(at + label.size(), 6));
}

TEST_F(RecivueCellSearch, CandidateWindowAndDirectionGroups) {
  bool ok = true;
  // One spot: the window keeps 0.008 and r_max, not 0.0079.
  struct Win {
    float len;
    int candidates;
  };
  for (const Win& w : {Win{0.008f, 1}, Win{0.0079f, 0}, Win{1.0f, 1}, Win{1.001f, 0}}) {
    const std::string c = groups_of({V3f{w.len, 0.f, 0.f}}, ok);
    EXPECT_EQ(count_after(c, " => Number of spot + inter-spot vectors: "), w.candidates) << w.len;
    EXPECT_FALSE(ok);
  }
  // Two spots at one place give their two vectors and no pair vector.
  EXPECT_EQ(count_after(groups_of({V3f{0.3f, 0.f, 0.f}, V3f{0.3f, 0.f, 0.f}}, ok),
                        " => Number of spot + inter-spot vectors: "),
            2);
  // Directions: 4.9 degrees share a group and 5.1 do not; 175.1 join with sign -1 and 174.9 do not.
  struct Dir {
    float angle;
    int groups;
  };
  const float rad = 3.14159265f / 180.0f;
  for (const Dir& d : {Dir{4.9f, 1}, Dir{5.1f, 2}, Dir{175.1f, 1}, Dir{174.9f, 2}}) {
    // Two spots so short that their difference is below the window near 5 degrees and beyond r_max near 175.
    spots({V3f{0.08f, 0.f, 0.f}, V3f{0.08f * std::cos(d.angle * rad), 0.08f * std::sin(d.angle * rad), 0.f}});
    PT::D().Dmin = 10.0f;
    const std::string c = search(ok);
    SCOPED_TRACE(c);
    EXPECT_EQ(count_after(c, " => Number of spot + inter-spot vectors: "), 2) << d.angle;
    EXPECT_EQ(count_after(c, " => There are "), d.groups) << d.angle;
  }
  // A candidate of twice its head's length joins the group but not its average.
  spots({V3f{0.1f, 0.f, 0.f}, V3f{0.2f, 0.f, 0.f}});
  PT::D().Dmin = 1.0f / 0.25f;
  const std::string c = search(ok);
  EXPECT_NE(
      c.find(" => There are      1 non-parallel vectors\n     1     2    0.1000: [    0.1000    0.0000    0.0000]"),
      std::string::npos)
      << c;
}

// The thresholds of the trial cells, on groups whose vectors are exact binary fractions where a case sits on a bound.
TEST_F(RecivueCellSearch, TrialCellThresholds) {
  using G = RCVU_PROC::detail::Search_Group;
  const auto g = [](float x, float y, float z) { return G{V3f{x, y, z}, 1, 0.0f}; };
  const auto first_volume = [](const std::vector<G>& gs) {
    const auto t = RCVU_PROC::detail::Search_Trial_Cells(gs);
    return t.empty() ? -1.0f : t.front().volume;
  };
  struct Vol {
    float edge;  // three orthogonal groups of this length
    bool tried;
  };
  // Volumes 1 / edge^3 about 39.9, 40.1, 7995 and 8005.
  for (const Vol& v : {Vol{0.29265f, false}, Vol{0.29192f, true}, Vol{0.050010f, true}, Vol{0.049990f, false}}) {
    const float got = first_volume({g(v.edge, 0, 0), g(0, v.edge, 0), g(0, 0, v.edge)});
    EXPECT_EQ(got > 0.0f, v.tried) << v.edge << " gives " << got;
  }
  const std::vector<G> cube = {g(0.25f, 0, 0), g(0, 0.25f, 0), g(0, 0, 0.25f)};
  EXPECT_EQ(first_volume(cube), 64.0f);
  // R = (1.0 + 0) / 5 = 0.2 exactly passes; a hundredth more does not.
  std::vector<G> r = cube;
  r.push_back(g(0.125f, 0.125f, 0));
  r.push_back(g(0.25f, 0, 0));
  EXPECT_EQ(RCVU_PROC::detail::Search_R_Factor(M3f{4.f, 0, 0, 0, 4.f, 0, 0, 0, 4.f}, r), 0.2f);
  EXPECT_EQ(first_volume(r), 64.0f);
  r.back() = g(0.25f, 0.0025f, 0);
  const auto t = RCVU_PROC::detail::Search_Trial_Cells(r);
  EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](const auto& c) { return c.i == 1 && c.j == 2 && c.k == 3; }));
  // A later triple whose volume is 4.9 % from an earlier cell is not tried; one 5.1 % away is.
  for (const float f : {1.049f, 1.051f}) {
    std::vector<G> v = cube;
    v.push_back(g(0, 0, 0.25f / f));
    const auto cells = RCVU_PROC::detail::Search_Trial_Cells(v);
    EXPECT_EQ(cells.size(), f < 1.05f ? 1u : 2u) << f;
  }
  // The fiftieth trial cell ends the search: 55 groups along z each make a cell with the first two (volumes 6 %
  // apart), indexed well enough thanks to 200 groups in the x-y plane that every such basis indexes exactly.
  std::vector<G> many = {g(0.25f, 0, 0), g(0, 0.25f, 0)};
  for (int k = 0; k < 55; ++k) many.push_back(g(0, 0, 16.0f / (45.0f * std::pow(1.06f, static_cast<float>(k)))));
  for (int a = 1; a <= 20; ++a)
    for (int b = 1; b <= 10; ++b) many.push_back(g(0.25f * static_cast<float>(a), 0.25f * static_cast<float>(b), 0));
  const auto fifty = RCVU_PROC::detail::Search_Trial_Cells(many);
  ASSERT_EQ(fifty.size(), 50u);
  for (std::size_t c = 0; c < fifty.size(); ++c) {
    EXPECT_EQ(fifty[c].i, 1);
    EXPECT_EQ(fifty[c].j, 2);
    EXPECT_EQ(fifty[c].k, static_cast<int>(c) + 3);
  }
  // With two groups no triple exists.
  EXPECT_TRUE(RCVU_PROC::detail::Search_Trial_Cells({cube[0], cube[1]}).empty());
}

TEST_F(RecivueCellSearch, FailedSearchesLeaveTheStateAsItWas) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<V3f> pts;
  };
  std::vector<V3f> plane;
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      if (i != 0 || j != 0) plane.push_back(V3f{0.2f * float(i), 0.15f * float(j), 0.0f});
  const std::vector<Case> cases = {
      {"no spot", {}},
      {"all spots at one place", {V3f{0.f, 0.f, 0.f}, V3f{0.f, 0.f, 0.f}, V3f{0.f, 0.f, 0.f}}},
      {"two directions only", {V3f{0.2f, 0.f, 0.f}, V3f{0.f, 0.3f, 0.f}}},
      {"one plane of spots", plane},
      {"non-numbers", {V3f{nan, 0.f, 0.f}, V3f{inf, 1.f, 0.f}, V3f{0.f, nan, inf}, V3f{0.1f, 0.f, 0.f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recivue_test::fresh_state();
    for (int m = 1; m <= 3; ++m) PT::D().XYZ_Lim(m, 2) = -(PT::D().XYZ_Lim(m, 1) = -10.0f);
    CM::Set_Cell_Metrics(V3f{3.f, 4.f, 5.f}, V3f{90.f, 90.f, 90.f}, PT::D().Cells(1));
    spots(c.pts);
    for (int s = 1; s <= PT::D().NSpots; ++s) PT::D().Spot_HKL(1, s) = 7;
    PT::D().Dmin = 1.0f;
    bool ok = true;
    const std::string console = search(ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(console.find(" => A total of    0 different cells has been found"), std::string::npos) << console;
    EXPECT_EQ(PT::D().Cells(1).Lengths(1), 3.0f);
    for (int s = 1; s <= PT::D().NSpots; ++s) EXPECT_EQ(PT::D().Spot_HKL(1, s), 7);
  }
}

}  // namespace
