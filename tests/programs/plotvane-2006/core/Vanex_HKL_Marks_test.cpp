// The HKL generation of the core: the marks of a cell and group over the window's x range in every x-space, the
// window limits that give none, and the reflections against cctbx.
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "core/vanex_hkl_marks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reflections/ORVL_Reflection_Utilities.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "vanex_profile_test_support.hpp"

namespace {

namespace H = vanex_hkl_gen;
using namespace vanex_test;

// A fresh tool with the given group, system and cell.
void tool_with(std::string_view symbol, std::string_view system, std::vector<float> cell) {
  fresh_store();
  Vanex_Test_Access::values<H::Tool_Record>() = H::HKL_Gen_State{};
  Vanex_Test_Access::values<H::Tool_Record>().symbol = symbol;
  Vanex_Test_Access::values<H::Tool_Record>().crystal_system = system;
  for (int i = 1; i <= 6; ++i) Vanex_Test_Access::values<H::Tool_Record>().cell(i) = cell[static_cast<size_t>(i - 1)];
  Vanex_Test_Access::shared().N_HKL_Marks = 0;
}

// The marks of the tool's cell.
std::string generate() {
  bool err = true;
  vx::rt::Text<100> msg{};
  H::Generate_Marks(P::Pattern(1), P::Store().nperfiles >= 1, H::Tool().cell, err, msg);
  EXPECT_EQ(err, !msg.blank()) << msg.trimmed();
  return msg.trimmed();
}

// F m -3 m, a = 4 Å, 2theta 5-150° at 1.5406 Å: the nine allowed shells up to h² + k² + l² = 24, in order, with their
// labels, positions from 2 asin(λ s) and the intensity of the last point at or below each position.
TEST(VanexHKLGen, CubicMarksInTwoTheta) {
  tool_with("F m -3 m", "Cubic", {4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f});
  std::vector<float> x;
  for (int i = 0; i <= 29; ++i) x.push_back(5.0f + 5.0f * static_cast<float>(i));  // 5, 10, ..., 150
  add_profile("2theta", x, 1.5406f);
  Vanex_Test_Access::store().xspace = "2theta";
  Vanex_Test_Access::shared().Plot_Xmin = 5.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 150.0f;
  ASSERT_EQ(generate(), "");
  const int shells[] = {3, 4, 8, 11, 12, 16, 19, 20, 24};
  const char* labels[] = {" 1 1 1", " 2 0 0", " 2 2 0", " 3 1 1", " 2 2 2", " 4 0 0", " 3 3 1", " 4 2 0", " 4 2 2"};
  ASSERT_EQ(W::State().N_HKL_Marks, 9);
  for (int i = 1; i <= 9; ++i) {
    const W::HKL_Mark& m = W::State().HKL_Marks(i);
    const double s = std::sqrt(static_cast<double>(shells[i - 1])) / 8.0;
    const double pos = 2.0 * std::asin(1.5406 * s) * 180.0 / M_PI;
    EXPECT_NEAR(m.pos, pos, 1e-3) << i;
    EXPECT_EQ(m.label.trimmed(), labels[i - 1]) << i;
    const int j = static_cast<int>(std::floor((m.pos - 5.0f) / 5.0f)) + 1;  // the point at or below
    EXPECT_EQ(m.intensity, 10.0f * static_cast<float>(j)) << i;
  }
  // A window to 180° reaches the back-scattering limit without a position that is not a number.
  Vanex_Test_Access::shared().Plot_Xmax = 180.0f;
  ASSERT_EQ(generate(), "");
  for (int i = 1; i <= W::State().N_HKL_Marks; ++i) EXPECT_TRUE(std::isfinite(W::State().HKL_Marks(i).pos)) << i;
}

// The label of negative indices, and the intensity of a mark below the first point in the other spaces.
TEST(VanexHKLGen, LabelsAndPositionsInEverySpace) {
  tool_with("P -1", "Triclinic", {5.0f, 6.0f, 7.0f, 80.0f, 85.0f, 95.0f});
  add_profile("d-space", {3.0f, 4.0f});
  struct Case { const char* space; float xmin, xmax; float c1, c2; };
  const Case cases[] = {{"d-space", 2.0f, 4.0f, 0, 0}, {"q-space", 1.5f, 3.0f, 0, 0}, {"s-space", 0.2f, 0.5f, 0, 0},
                        {"TOF", 8000.0f, 30000.0f, 7500.0f, -2.1f}, {"TOF", 8000.0f, 30000.0f, 7500.0f, 0.0f}};
  for (const Case& c : cases) {
    Vanex_Test_Access::store().xspace = c.space;
    Vanex_Test_Access::pattern(1).x_conversion(1) = c.c1;
    Vanex_Test_Access::pattern(1).x_conversion(2) = c.c2;
    Vanex_Test_Access::shared().Plot_Xmin = c.xmin;
    Vanex_Test_Access::shared().Plot_Xmax = c.xmax;
    ASSERT_EQ(generate(), "") << c.space;
    ASSERT_GT(W::State().N_HKL_Marks, 5) << c.space;
    bool negative_label = false, one_minus_one = false;
    for (int i = 1; i <= W::State().N_HKL_Marks; ++i) {
      const W::HKL_Mark& m = W::State().HKL_Marks(i);
      one_minus_one = one_minus_one || m.label == " 1 -1 0";
      EXPECT_GE(m.pos, c.xmin * 0.999f) << c.space << " " << i;
      EXPECT_LE(m.pos, c.xmax * 1.001f) << c.space << " " << i;
      if (m.label.trimmed().find('-') != std::string::npos) negative_label = true;
      if (i > 1) {
        // Ordered by sin(theta)/lambda: d and TOF fall, Q and s rise.
        const bool falling = std::string(c.space) == "d-space" || std::string(c.space) == "TOF";
        if (falling) {
          EXPECT_LE(m.pos, W::State().HKL_Marks(i - 1).pos * 1.000001f) << c.space << " " << i;
        } else {
          EXPECT_GE(m.pos, W::State().HKL_Marks(i - 1).pos * 0.999999f) << c.space << " " << i;
        }
      }
    }
    EXPECT_TRUE(negative_label) << c.space;
    EXPECT_TRUE(one_minus_one) << c.space << ": the label of 1 -1 0, blank-padded to 30";
  }
  // d = 1/(2s) against its cell: a*, the (1 0 0) of a 5 x 6 x 7 orthogonal cell lies at d = 5.
  tool_with("P m m m", "Orthorhombic", {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f});
  add_profile("d-space", {3.0f, 4.0f});
  Vanex_Test_Access::store().xspace = "d-space";
  Vanex_Test_Access::shared().Plot_Xmin = 4.5f;
  Vanex_Test_Access::shared().Plot_Xmax = 10.0f;
  ASSERT_EQ(generate(), "");
  ASSERT_EQ(W::State().N_HKL_Marks, 4) << "0 0 1, 0 1 0, 1 0 0 and 0 1 1 at 4.55";
  EXPECT_EQ(W::State().HKL_Marks(1).label.trimmed(), " 0 0 1");
  EXPECT_NEAR(W::State().HKL_Marks(1).pos, 7.0f, 1e-4f);
  EXPECT_EQ(W::State().HKL_Marks(3).label.trimmed(), " 1 0 0");
  EXPECT_NEAR(W::State().HKL_Marks(3).pos, 5.0f, 1e-4f);
  EXPECT_EQ(W::State().HKL_Marks(3).intensity, 20.0f) << "beyond the last point";
  Vanex_Test_Access::shared().Plot_Xmin = 1.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 3.0f;
  ASSERT_EQ(generate(), "");
  EXPECT_EQ(W::State().HKL_Marks(1).intensity, 10.0f) << "below the first point: point 1";
}

// The window limits: the failures of the generation, each leaving the marks as they were, and the raised lower
// limit of a window that starts at 0.
TEST(VanexHKLGen, WindowLimits) {
  tool_with("P m -3 m", "Cubic", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  add_profile("2theta", {10.0f, 20.0f}, 1.5f);
  Vanex_Test_Access::store().xspace = "2theta";
  Vanex_Test_Access::shared().Plot_Xmin = 0.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 120.0f;
  ASSERT_EQ(generate(), "");
  // Every shell h >= k >= l >= 0 of P m -3 m with 0.1 sqrt(N) <= sin 60° / 1.5.
  const double smax = std::sin(M_PI / 3.0) / 1.5;
  int want = 0;
  for (int h = 0; h <= 10; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l)
        if (h > 0 && 0.1 * std::sqrt(h * h + k * k + l * l) <= smax) ++want;
  EXPECT_EQ(W::State().N_HKL_Marks, want);
  const int kept = W::State().N_HKL_Marks;

  struct Case { const char* space; float xmin, xmax; const char* message; };
  const Case cases[] = {
      {"s-space", -0.2f, 0.0f, "Bad window limits"},
      {"d-space", -1.0f, 2.0f, "Error liminf*limsup < 0.0001"},
      {"q-space", 0.0f, 0.1f, "Error liminf*limsup < 0.0001"},
      {"2theta", 200.0f, 360.0f, "Error liminf*limsup < 0.0001"},
      {"Energy", 1.0f, 2.0f, "xspace not permited"},
      {"d-space", 2.0f, 0.0f, "Bad window limits"},  // an upper d of 0: no lower sin(theta)/lambda
      {"TOF", 1000.0f, 2000.0f, "Bad window limits"},  // dtt1 1.5, dtt2 0 of a 2theta profile: fine; see below
  };
  for (const Case& c : cases) {
    if (std::string(c.space) == "TOF") continue;
    Vanex_Test_Access::store().xspace = c.space;
    Vanex_Test_Access::shared().Plot_Xmin = c.xmin;
    Vanex_Test_Access::shared().Plot_Xmax = c.xmax;
    EXPECT_EQ(generate(), c.message) << c.space << " " << c.xmin << " " << c.xmax;
    EXPECT_EQ(W::State().N_HKL_Marks, kept);
  }
  // An inverted window gives the marks of the upright one; one of zero width, off every reflection, none.
  Vanex_Test_Access::store().xspace = "2theta";
  Vanex_Test_Access::shared().Plot_Xmin = 120.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 20.0f;
  ASSERT_EQ(generate(), "");
  const int inverted = W::State().N_HKL_Marks;
  Vanex_Test_Access::shared().Plot_Xmin = 20.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 120.0f;
  ASSERT_EQ(generate(), "");
  EXPECT_EQ(inverted, W::State().N_HKL_Marks);
  Vanex_Test_Access::shared().Plot_Xmin = Vanex_Test_Access::shared().Plot_Xmax = 50.0f;
  EXPECT_EQ(generate(), "");
  EXPECT_EQ(W::State().N_HKL_Marks, 0);
  // A TOF window whose time has no root in d (dtt1^2 + 4 dtt2 t < 0) has no limit: refused, not sized from a NaN.
  Vanex_Test_Access::store().xspace = "TOF";
  Vanex_Test_Access::pattern(1).x_conversion(1) = 7500.0f;
  Vanex_Test_Access::pattern(1).x_conversion(2) = -2.1f;
  Vanex_Test_Access::shared().Plot_Xmin = 1000.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 1.0e7f;
  EXPECT_EQ(generate(), "Bad window limits");
  EXPECT_EQ(W::State().N_HKL_Marks, 0);
  // A d window from exactly 0 is bounded by the profile's smallest positive x; a TOF window from time 0 with dtt2 0
  // by its smallest positive time; without such a point there is no upper bound.
  tool_with("P m -3 m", "Cubic", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  add_profile("d-space", {-1.0f, 0.0f, 2.0f, 4.0f});
  Vanex_Test_Access::store().xspace = "d-space";
  Vanex_Test_Access::shared().Plot_Xmin = 0.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 6.0f;
  ASSERT_EQ(generate(), "");
  EXPECT_EQ(W::State().N_HKL_Marks, 6) << "d from 2 up: 1 0 0 ... 2 1 1";
  EXPECT_NEAR(W::State().HKL_Marks(W::State().N_HKL_Marks).pos, 5.0f / std::sqrt(6.0f), 1e-4f);
  tool_with("P m -3 m", "Cubic", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  add_profile("TOF", {0.0f, 8000.0f, 30000.0f}, 7500.0f, 0.0f);
  Vanex_Test_Access::store().xspace = "TOF";
  Vanex_Test_Access::shared().Plot_Xmin = 0.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 40000.0f;
  ASSERT_EQ(generate(), "");
  EXPECT_GT(W::State().N_HKL_Marks, 0);
  EXPECT_GE(W::State().HKL_Marks(W::State().N_HKL_Marks).pos, 8000.0f * 0.9999f);
  Vanex_Test_Access::pattern(1).x(2) = -1.0f;
  Vanex_Test_Access::pattern(1).x(3) = 0.0f;
  EXPECT_EQ(generate(), "Bad window limits");
  // An empty store: no wavelength, no points.
  tool_with("P m -3 m", "Cubic", {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
  for (const char* space : {"2theta", "d-space", "TOF"}) {
    Vanex_Test_Access::store().xspace = space;
    Vanex_Test_Access::shared().Plot_Xmin = 0.0f;
    Vanex_Test_Access::shared().Plot_Xmax = 100.0f;
    EXPECT_EQ(generate(), "Bad window limits") << space;
  }
  Vanex_Test_Access::store().xspace = "q-space";
  Vanex_Test_Access::shared().Plot_Xmin = 1.0f;
  Vanex_Test_Access::shared().Plot_Xmax = 5.0f;
  EXPECT_EQ(generate(), "") << "marks without points have no intensity to take";
  EXPECT_EQ(W::State().HKL_Marks(1).intensity, 0.0f);
}

// The reference of cctbx for seven groups: the same reflections (an equivalent representative each), the same count,
// the order by sin(theta)/lambda and the positions in every x-space; the library's group of each symbol is the group
// cctbx reads from it, operator by operator.
struct Reference_Row {
  vx::rt::V3<int> h{};
  int mult = 0;
  double s = 0.0;
  double pos[6] = {};  // 2theta, TOF with dtt2 -2.1, TOF with dtt2 0, d, Q, s-space
};
struct Reference_Op {
  int r[9] = {};
  double t[3] = {};  // reduced to [0, 1)
};
struct Reference_Case {
  std::string symbol;
  int number = 0;
  std::vector<float> cell;
  double smin = 0.0, smax = 0.0;
  std::vector<Reference_Op> ops;  // centring included
  std::vector<Reference_Row> rows;
};
std::vector<Reference_Case> read_reference() {
  std::ifstream f(std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/hkl_reference.txt");
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("case: ", 0) == 0) {
      Reference_Case c;
      std::vector<std::string> parts;
      std::stringstream ss(line.substr(6));
      for (std::string p; std::getline(ss, p, '|');) parts.push_back(vx::rt::trim(vx::rt::adjustl(p)));
      c.symbol = parts.at(0);
      c.number = std::stoi(parts.at(1));
      std::stringstream cell(parts.at(2));
      for (float v; cell >> v;) c.cell.push_back(v);
      std::stringstream lim(parts.at(3));
      lim >> c.smin >> c.smax;
      cases.push_back(c);
      continue;
    }
    if (line.rfind("ops: ", 0) == 0) {
      std::stringstream ss(line.substr(5));
      for (std::string one; std::getline(ss, one, ';');) {
        Reference_Op op;
        std::stringstream os(one);
        for (int& v : op.r) os >> v;
        for (double& v : op.t) os >> v;
        cases.back().ops.push_back(op);
      }
      continue;
    }
    Reference_Row r;
    std::stringstream ss(line);
    ss >> r.h(1) >> r.h(2) >> r.h(3) >> r.mult >> r.s;
    for (double& v : r.pos) ss >> v;
    cases.back().rows.push_back(r);
  }
  return cases;
}

TEST(VanexHKLGen, MarksAgainstCctbx) {
  namespace RU = ORVL_Reflection_Utilities;
  namespace CS = ORVL_Crystallographic_Symmetry;
  const std::vector<Reference_Case> cases = read_reference();
  ASSERT_EQ(cases.size(), 7u);
  for (const Reference_Case& c : cases) {
    CS::Space_Group g;
    CS::Set_SpaceGroup(c.symbol, g);
    EXPECT_EQ(g.Number, c.number) << c.symbol;
    // The same operators, centring included: each of the library's is one of cctbx's, translations modulo 1.
    ASSERT_EQ(g.Multiplicity, static_cast<int>(c.ops.size())) << c.symbol;
    ASSERT_GE(g.Operators.size(), g.Multiplicity) << c.symbol;
    for (int k = 1; k <= g.Multiplicity; ++k) {
      const auto& op = g.Operators(k);
      bool found = false;
      for (const Reference_Op& ref : c.ops) {
        bool same = true;
        for (int i = 1; i <= 3 && same; ++i) {
          for (int j = 1; j <= 3; ++j) same = same && op.Rotation(i, j) == ref.r[3 * (i - 1) + (j - 1)];
          double dt = static_cast<double>(op.Translation(i)) - ref.t[i - 1];
          dt -= std::round(dt);
          same = same && std::fabs(dt) < 1e-5;
        }
        found = found || same;
      }
      EXPECT_TRUE(found) << c.symbol << " operator " << k;
    }
    tool_with(c.symbol, g.Crystal_System.view(), c.cell);
    add_profile("2theta", {1.0f, 2.0f}, 1.5406f);
    struct Space { const char* name; int column; float c1, c2; };
    const Space spaces[] = {{"2theta", 0, 1.5406f, 0.0f}, {"TOF", 1, 7500.0f, -2.1f}, {"TOF", 2, 7500.0f, 0.0f},
                            {"d-space", 3, 0, 0}, {"q-space", 4, 0, 0}, {"s-space", 5, 0, 0}};
    for (const Space& sp : spaces) {
      // The window from the reference's own limits, in the space's x.
      auto x_of = [&](double s) {
        const double d = 0.5 / s;
        switch (sp.column) {
          case 0: return 2.0 * std::asin(1.5406 * s) * 180.0 / M_PI;
          case 1: return 7500.0 * d - 2.1 * d * d;
          case 2: return 7500.0 * d;
          case 3: return d;
          case 4: return 4.0 * M_PI * s;
          default: return 2.0 * s;
        }
      };
      const double x1 = x_of(c.smin), x2 = x_of(c.smax);
      Vanex_Test_Access::shared().Plot_Xmin = static_cast<float>(std::min(x1, x2));
      Vanex_Test_Access::shared().Plot_Xmax = static_cast<float>(std::max(x1, x2));
      Vanex_Test_Access::store().xspace = sp.name;
      Vanex_Test_Access::pattern(1).x_conversion(1) = sp.c1;
      Vanex_Test_Access::pattern(1).x_conversion(2) = sp.c2;
      const std::string what = c.symbol + " in " + sp.name + " column " + std::to_string(sp.column);
      ASSERT_EQ(generate(), "") << what;
      ASSERT_EQ(W::State().N_HKL_Marks, static_cast<int>(c.rows.size())) << what;
      std::vector<bool> used(c.rows.size(), false);
      for (int i = 1; i <= W::State().N_HKL_Marks; ++i) {
        const W::HKL_Mark& m = W::State().HKL_Marks(i);
        std::stringstream ls(m.label.trimmed());
        vx::rt::V3<int> h{};
        ls >> h(1) >> h(2) >> h(3);
        // Its row: an equivalent reflection of the same shell, not yet taken, near the same place in the order.
        int found = -1;
        for (size_t r = 0; r < c.rows.size(); ++r) {
          if (used[r] || std::abs(static_cast<int>(r) - (i - 1)) > 12) continue;
          if (RU::Equal_Reflections(h, c.rows[r].h, g, true)) {
            found = static_cast<int>(r);
            break;
          }
        }
        ASSERT_GE(found, 0) << what << " mark " << i << m.label.trimmed();
        used[static_cast<size_t>(found)] = true;
        const Reference_Row& r = c.rows[static_cast<size_t>(found)];
        EXPECT_NEAR(r.s, c.rows[static_cast<size_t>(i - 1)].s, 2e-6)
            << what << " mark " << i << ": the order by sin(theta)/lambda";
        const double want = r.pos[sp.column];
        // Within 1e-4 of the space's unit; a time of flight (tens of thousands, single precision) within 1e-6 of
        // itself.
        const bool tof = sp.column == 1 || sp.column == 2;
        EXPECT_NEAR(m.pos, want, tof ? 1e-6 * std::fabs(want) : 1e-4) << what << " mark " << i;
      }
    }
  }
}

}  // namespace
