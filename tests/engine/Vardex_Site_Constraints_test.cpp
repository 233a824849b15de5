#include "codes/Vardex_Site_Constraints.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "symmetry/ORVL_Crystallographic_Symmetry.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"
#include "symmetry/ORVL_Symmetry_Tables.hpp"

namespace SC = Vardex_Site_Constraints;
namespace CS = ORVL_Crystallographic_Symmetry;
using vx::rt::FVec;
using vx::rt::V3;

namespace {

CS::Space_Group group(std::string_view symbol) {
  CS::Space_Group g;
  CS::Set_SpaceGroup(symbol, g);
  return g;
}

V3<float> pos(std::vector<float> c) { return V3<float>{c[0], c[1], c[2]}; }

std::vector<float> positions(const V3<float>& codes) { return {codes(1), codes(2), codes(3)}; }

std::vector<float> six(const FVec<float, 6>& v) { return {v(1), v(2), v(3), v(4), v(5), v(6)}; }

FVec<float, 6> f6(std::vector<float> v) { return FVec<float, 6>{v[0], v[1], v[2], v[3], v[4], v[5]}; }

void expect_near(const std::vector<float>& got, const std::vector<float>& want, float tol = 1.0e-5f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i + 1;
}

// Relations as symbols: "a" for a free first component, "-0.5b" for one that follows the second, "0" fixed.
std::string relations_text(const SC::Relation* rel, int n) {
  std::string t;
  for (int i = 0; i < n; ++i) {
    if (i > 0) t += ' ';
    const SC::Relation r = rel[i];
    if (r.Parent == 0) {
      t += '0';
      continue;
    }
    if (r.Parent != i + 1 && r.Factor != 1.0f) {
      char f[16];
      std::snprintf(f, sizeof f, "%g", static_cast<double>(r.Factor));
      t += f;
    }
    t += static_cast<char>('a' + r.Parent - 1);
  }
  return t;
}

// Independent of the module: the dimension of the site's invariant subspaces from the characters of the
// stabilizer, (1/n) sum tr R for positions and (1/n) sum (tr(R)^2 + tr(R^2)) / 2 for symmetric tensors.
void invariant_dimensions(const CS::Space_Group& g, const SC::Stabilizer& s, int& positions, int& tensors) {
  int sp = 0, st = 0;
  for (int e = 1; e <= s.N; ++e) {
    const vx::rt::M3<int>& r = g.Operators(s.Operators(e)).Rotation;
    int t = 0, t2 = 0;
    for (int i = 1; i <= 3; ++i) {
      t += r(i, i);
      for (int k = 1; k <= 3; ++k) t2 += r(i, k) * r(k, i);
    }
    sp += t;
    st += (t * t + t2) / 2;
  }
  positions = sp / s.N;
  tensors = st / s.N;
}

// The tensor that codes give for parameter values p(n) = 0.01 * (n + 1.37), times their multipliers, and the
// number of parameters it takes; true when R b R^T = b for every rotation of the stabilizer.
bool codes_give_invariant_tensor(const CS::Space_Group& g, const SC::Stabilizer& s, const FVec<float, 6>& c,
                                 int& parameters) {
  double b[3][3] = {};
  constexpr int pi[6] = {0, 1, 2, 0, 0, 1}, pj[6] = {0, 1, 2, 1, 2, 2};
  std::vector<int> numbers;
  for (int k = 0; k < 6; ++k) {
    const int n = static_cast<int>(std::fabs(c(k + 1)) / 10.0f);
    if (n == 0) continue;
    const double m = static_cast<double>(c(k + 1)) - std::copysign(10.0 * n, static_cast<double>(c(k + 1)));
    b[pi[k]][pj[k]] = b[pj[k]][pi[k]] = m * 0.01 * (n + 1.37);
    if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
  }
  parameters = static_cast<int>(numbers.size());
  for (int e = 2; e <= s.N; ++e) {
    const vx::rt::M3<int>& r = g.Operators(s.Operators(e)).Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double v = 0.0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) v += r(i + 1, k + 1) * b[k][l] * r(j + 1, l + 1);
        if (std::fabs(v - b[i][j]) > 1.0e-6) return false;
      }
  }
  return true;
}

}  // namespace

// Position codes on the sites the rules name: the new numbers in the order x, y, z, a mirror tying y to -x,
// a rotoinversion point, and a tied coordinate that follows a fixed one.
TEST(Get_atompos_ctr, SitesOfTheRules) {
  struct Case {
    const char* group;
    std::vector<float> x;
    std::vector<float> codes;
    int lcode;
    std::vector<float> want;
    int want_lcode;
  };
  const std::vector<Case> cases = {
      {"P 1", {0.11f, 0.23f, 0.37f}, {1.0f, 1.0f, -0.5f}, 20, {211.0f, 221.0f, -230.5f}, 23},
      {"P 3 m 1", {0.2f, -0.2f, 0.3f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, -11.0f, 31.0f}, 3},
      {"P -1", {0.5f, 0.0f, 0.5f}, {11.0f, 21.0f, 31.0f}, 3, {0.0f, 0.0f, 0.0f}, 3},
      {"P 4/m m m", {0.13f, 0.13f, 0.31f}, {0.0f, 21.0f, 31.0f}, 3, {0.0f, 0.0f, 31.0f}, 3},
      {"P 4/m m m", {0.13f, 0.13f, 0.31f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, 11.0f, 31.0f}, 3},
      {"P 6/m m m", {1.0f / 3.0f, 2.0f / 3.0f, 0.21f}, {11.0f, 21.0f, 31.0f}, 3, {0.0f, 0.0f, 31.0f}, 3},
      {"P 6/m m m", {0.17f, 0.34f, 0.0f}, {1.0f, 1.0f, 1.0f}, 3, {41.0f, 42.0f, 0.0f}, 6},
      {"F m -3 m", {0.2f, 0.2f, 0.2f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, 11.0f, 11.0f}, 3},
      // The element-text rules settle y as free on the first element (one that fixes only z); the site x, -x, 0
      // ties it to -x all the same.
      {"P -6 m 2", {0.2f, 0.8f, 0.0f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, -11.0f, 0.0f}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.x[0]) + " " + std::to_string(c.x[1]));
    const CS::Space_Group g = group(c.group);
    V3<float> codes{c.codes[0], c.codes[1], c.codes[2]};
    int lcode = c.lcode;
    SC::Get_atompos_ctr(pos(c.x), g, lcode, codes);
    expect_near(positions(codes), c.want);
    EXPECT_EQ(lcode, c.want_lcode);
  }
}

// The stabilizer given by the caller is the one used.
TEST(Get_atompos_ctr, GivenStabilizerIsUsed) {
  const CS::Space_Group g = group("P 3 m 1");
  SC::Stabilizer only_identity = SC::Site_Stabilizer_Of(pos({0.11f, 0.23f, 0.37f}), g);
  ASSERT_EQ(only_identity.N, 1);
  V3<float> codes{11.0f, 21.0f, 31.0f};
  int lcode = 3;
  SC::Get_atompos_ctr(pos({0.2f, 0.8f, 0.3f}), g, lcode, codes, &only_identity);
  expect_near(positions(codes), {11.0f, 21.0f, 31.0f});
}

// Beta codes and values on the sites of the rules.
TEST(get_atombet_ctr, SitesOfTheRules) {
  struct Case {
    const char* name;
    const char* group;
    std::vector<float> x;
    std::vector<float> codes, betas;
    std::vector<float> want_codes, want_betas;
    int want_lcode;  // from 20
  };
  const std::vector<float> b0 = {0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
  const std::vector<Case> cases = {
      {"m-3m", "F m -3 m", {0, 0, 0}, {41, 51, 61, 71, 81, 91}, b0, {41, 41, 41, 0, 0, 0}, {0.01f, 0.01f, 0.01f, 0, 0, 0}, 20},
      {"m-3m, b11 not refined", "F m -3 m", {0, 0, 0}, {0, 1, 1, 0, 0, 0}, b0, {0, 1, 1, 0, 0, 0},
       {0.01f, 0.01f, 0.01f, 0, 0, 0}, 22},
      {"general, multiplier 2.5", "P 1", {0.11f, 0.23f, 0.37f}, {42.5f, 51, 61, 71, 81, 91}, b0,
       {41, 51, 61, 71, 81, 91}, b0, 20},
      {"6-fold axis", "P 6/m m m", {0, 0, 0.3f}, {41, 51, 71, 61, 0, 0}, b0, {41, 41, 71, 40.5f, 0, 0},
       {0.01f, 0.01f, 0.03f, 0.005f, 0, 0}, 20},
      {"[111] axis", "P 21 3", {0.1f, 0.1f, 0.1f}, {41, 51, 61, 71, 81, 91}, b0, {41, 41, 41, 71, 71, 71},
       {0.01f, 0.01f, 0.01f, 0.004f, 0.004f, 0.004f}, 20},
      {"-y,-x,z mirror", "P 4/m m m", {0.1f, 0.9f, 0.3f}, {41, 51, 61, 71, 81, 91}, b0, {41, 41, 61, 71, 81, -81},
       {0.01f, 0.01f, 0.03f, 0.004f, 0.005f, -0.005f}, 20},
      {"codes all 0", "F m -3 m", {0, 0, 0}, {0, 0, 0, 0, 0, 0.005f}, b0, {0, 0, 0, 0, 0, 0.005f}, b0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CS::Space_Group g = group(c.group);
    FVec<float, 6> codes = f6(c.codes), betas = f6(c.betas);
    int lcode = 20;
    SC::get_atombet_ctr(pos(c.x), betas, g, lcode, codes);
    expect_near(six(codes), c.want_codes);
    expect_near(six(betas), c.want_betas, 1.0e-7f);
    EXPECT_EQ(lcode, c.want_lcode);
  }
}

// Every Wyckoff position of every setting of the table: the codes that all-refined inputs receive span exactly
// the site's invariant subspace (positions and betas), for the table's representative point and a second point of
// the same position. The site classes where the element-text rule or the test-tensor table give other relations
// are corrected from the invariant subspace; the test lists them.
TEST(Site_Constraints, EveryWyckoffPositionOfEverySetting) {
  ORVL_Symmetry_Tables::Load_Setting_Table();
  std::map<std::string, int> corrected;
  int sites = 0;
  const int rows = ORVL_Symmetry_Tables::Setting_Table.size();
  for (int row = 1; row <= rows; ++row) {
    const ORVL_Symmetry_Tables::Setting_Entry& e = ORVL_Symmetry_Tables::Setting_Table(row);
    CS::Space_Group g;
    CS::Set_SpaceGroup(e.Hall_Symbol.trimmed(), g, "HALL");
    if (CS::Symmetry_Error || g.Multiplicity < 1) {
      CS::Reset_Symmetry_Error();
      CS::Set_SpaceGroup(e.HM_Symbol.trimmed(), g);
    }
    ASSERT_FALSE(CS::Symmetry_Error) << e.HM_Symbol.trimmed();
    for (int o = 1; o <= g.Wyckoff.Orbit_Count; ++o) {
      const std::string text = g.Wyckoff.Orbits(o).Orbit_Text.trimmed();
      vx::rt::M3<int> r{};
      V3<float> t{};
      CS::Read_Operator_Text(text, 1, r, t);
      for (const V3<float>& free : {V3<float>{0.1123f, 0.2234f, 0.3345f}, V3<float>{0.4071f, 0.0613f, 0.1907f}}) {
        V3<float> x = t;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) x(i) += static_cast<float>(r(i, j)) * free(j);
        SCOPED_TRACE(e.HM_Symbol.trimmed() + " " + text);
        ++sites;
        const SC::Stabilizer s = SC::Site_Stabilizer_Of(x, g);
        FVec<SC::Relation, 3> prel{};
        SC::Position_Relations_By_Element_Texts(x, g, s, prel);
        FVec<SC::Relation, 6> brel{};
        SC::Beta_Relations_By_Test_Tensor(g, s, brel);
        const std::string where = std::string(g.HM_Symbol.trimmed()) + " " + text;
        if (!SC::Position_Relations_Hold(g, s, prel)) {
          FVec<SC::Relation, 3> exact{};
          EXPECT_TRUE(SC::Exact_Position_Relations(g, s, exact));
          ++corrected["positions: " + where + ": rules " + relations_text(&prel(1), 3) + ", site " +
                      relations_text(&exact(1), 3)];
        }
        if (!SC::Beta_Relations_Hold(g, s, brel)) {
          FVec<SC::Relation, 6> exact{};
          EXPECT_TRUE(SC::Exact_Beta_Relations(g, s, exact));
          ++corrected["betas: " + where + ": table " + relations_text(&brel(1), 6) + ", site " +
                      relations_text(&exact(1), 6)];
        }

        // The codes of all-refined inputs, read back as relations, hold on the site.
        V3<float> pc{1.0f, 1.0f, 1.0f};
        int lcode = 0;
        SC::Get_atompos_ctr(x, g, lcode, pc, &s);
        FVec<SC::Relation, 3> pgot{};
        for (int k = 1; k <= 3; ++k) {
          const int n = static_cast<int>(std::fabs(pc(k)) / 10.0f);
          const float m = pc(k) - std::copysign(10.0f * static_cast<float>(n), pc(k));
          pgot(k) = SC::Relation{0, 0.0f};
          if (n == 0) continue;
          int first = k;
          for (int j = 1; j < k; ++j)
            if (static_cast<int>(std::fabs(pc(j)) / 10.0f) == n) first = std::min(first, j);
          pgot(k) = SC::Relation{first, first == k ? 1.0f : m / (pc(first) - std::copysign(10.0f * n, pc(first)))};
        }
        EXPECT_TRUE(SC::Position_Relations_Hold(g, s, pgot)) << pc(1) << " " << pc(2) << " " << pc(3);
        int position_dim = 0, tensor_dim = 0;
        invariant_dimensions(g, s, position_dim, tensor_dim);
        int free_positions = 0;
        for (int k = 1; k <= 3; ++k) free_positions += pgot(k).Parent == k ? 1 : 0;
        EXPECT_EQ(free_positions, position_dim);

        FVec<float, 6> bc{1, 1, 1, 1, 1, 1};
        FVec<float, 6> betas{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
        lcode = 0;
        SC::get_atombet_ctr(x, betas, g, lcode, bc, &s);
        FVec<SC::Relation, 6> bgot{};
        for (int k = 1; k <= 6; ++k) {
          const int n = static_cast<int>(std::fabs(bc(k)) / 10.0f);
          const float m = bc(k) - std::copysign(10.0f * static_cast<float>(n), bc(k));
          bgot(k) = SC::Relation{0, 0.0f};
          if (n == 0) continue;
          // The parent is the component whose own multiplier is 1 with the same number.
          int parent = k;
          for (int j = 1; j <= 6; ++j) {
            const int nj = static_cast<int>(std::fabs(bc(j)) / 10.0f);
            const float mj = bc(j) - std::copysign(10.0f * static_cast<float>(nj), bc(j));
            if (nj == n && std::fabs(mj - 1.0f) < 1.0e-4f) {
              parent = j;
              break;
            }
          }
          bgot(k) = SC::Relation{parent, parent == k ? 1.0f : m};
        }
        int parameters = 0;
        EXPECT_TRUE(codes_give_invariant_tensor(g, s, bc, parameters));
        EXPECT_EQ(parameters, tensor_dim);
        EXPECT_TRUE(SC::Beta_Relations_Hold(g, s, bgot))
            << bc(1) << " " << bc(2) << " " << bc(3) << " " << bc(4) << " " << bc(5) << " " << bc(6);
        // The values written obey the relations.
        for (int k = 1; k <= 6; ++k) {
          if (bgot(k).Parent == 0) {
            EXPECT_EQ(betas(k), 0.0f);
          } else if (bgot(k).Parent != k) {
            EXPECT_NEAR(betas(k), bgot(k).Factor * betas(bgot(k).Parent), 1.0e-7f);
          }
        }
      }
    }
  }
  EXPECT_GT(sites, 2000);
  for (const auto& [what, count] : corrected) std::printf("corrected from the invariant subspace: %s (%d)\n", what.c_str(), count);
}

// Against python3-cctbx: for every Wyckoff position of every setting (by its Hall symbol), the stabilizer has
// cctbx's order and the codes of all-refined inputs take as many parameters as cctbx finds free coordinates and
// free displacement components.
TEST(Site_Constraints, WyckoffPositionsAgainstTheReference) {
  std::ifstream in(std::string(VX_TEST_DATA_DIR) + "/engine/site_constraints/wyckoff_sites.txt");
  ASSERT_TRUE(in.good());
  std::string line, hall;
  CS::Space_Group g;
  int sites = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string h, point, order, npos, nadp;
    std::getline(f, h, '|');
    std::getline(f, point, '|');
    std::getline(f, order, '|');
    std::getline(f, npos, '|');
    std::getline(f, nadp, '|');
    if (h != hall) {
      hall = h;
      CS::Reset_Symmetry_Error();
      CS::Set_SpaceGroup(hall, g, "HALL");
      ASSERT_FALSE(CS::Symmetry_Error) << hall;
    }
    std::istringstream p(point);
    V3<float> x{};
    p >> x(1) >> x(2) >> x(3);
    SCOPED_TRACE(hall + " at " + point);
    ++sites;
    const SC::Stabilizer s = SC::Site_Stabilizer_Of(x, g);
    EXPECT_EQ(s.N, std::stoi(order));
    V3<float> pc{1.0f, 1.0f, 1.0f};
    int lcode = 0;
    SC::Get_atompos_ctr(x, g, lcode, pc, &s);
    std::vector<int> numbers;
    for (int k = 1; k <= 3; ++k) {
      const int n = static_cast<int>(std::fabs(pc(k)) / 10.0f);
      if (n > 0 && std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    EXPECT_EQ(static_cast<int>(numbers.size()), std::stoi(npos));
    FVec<float, 6> bc{1, 1, 1, 1, 1, 1};
    FVec<float, 6> betas{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
    lcode = 0;
    SC::get_atombet_ctr(x, betas, g, lcode, bc, &s);
    int parameters = 0;
    EXPECT_TRUE(codes_give_invariant_tensor(g, s, bc, parameters));
    EXPECT_EQ(parameters, std::stoi(nadp));
  }
  EXPECT_GT(sites, 6000);
}
