// The element display defaults against the transcribed table, every row in both accepted forms, and the symmetry
// expansion of atom positions against cctbx's site multiplicities and gemmi's images for 300 positions in 30 groups.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "math/orvl_math_general.hpp"
#include "scene/Atom_Expansion.hpp"
#include "scene/Element_Defaults.hpp"
#include "scene/Scene_Model.hpp"
#include "symmetry/ORVL_Crystallographic_Symmetry_construction.hpp"

namespace {
// The scene the cases of this file share, as a window has its one scene.
Scene_Model::Scene scene;
}  // namespace

namespace {

namespace AE = Atom_Expansion;
namespace CS = ORVL_Crystallographic_Symmetry;
namespace ED = Element_Defaults;
namespace SM = Scene_Model;
using V3 = vx::rt::V3<float>;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

TEST(Element_Defaults, EveryRowOfTheTableThroughBothAcceptedForms) {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/element_table.txt");
  ASSERT_TRUE(in) << "element table";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::string symbol;
    float radius, red, green, blue;
    ASSERT_TRUE(ss >> symbol >> radius >> red >> green >> blue) << line;
    ++rows;
    std::vector<std::string> forms;
    if (symbol.size() == 1) {
      forms = {symbol + " "};
    } else {
      forms = {symbol, upper(symbol)};
    }
    for (const std::string& f : forms) {
      EXPECT_EQ(ED::element_radius(f), radius) << f;
      EXPECT_EQ(ED::element_colour(f), (ED::Colour{red, green, blue, 1.0f})) << f;
    }
  }
  EXPECT_EQ(rows, ED::Element_Count);
}

TEST(Element_Defaults, TheCasesOfLookAlikeAndUnlistedSymbols) {
  const ED::Colour grey{0.5f, 0.5f, 0.5f, 1.0f};
  EXPECT_EQ(ED::element_colour("Fe"), (ED::Colour{0.62f, 0.31f, 0.01f, 1.0f}));
  EXPECT_EQ(ED::element_colour("FE"), ED::element_colour("Fe"));
  EXPECT_EQ(ED::element_radius("FE"), 0.75f);
  EXPECT_EQ(ED::element_radius("H "), 0.37f);
  EXPECT_EQ(ED::element_radius("Rb"), 1.70f);
  EXPECT_EQ(ED::element_radius("RB"), 1.70f);
  EXPECT_EQ(ED::element_colour("Ne"), grey);
  EXPECT_EQ(ED::element_colour("Ar"), grey);
  EXPECT_EQ(ED::element_radius("Ne"), 0.38f);
  EXPECT_EQ(ED::element_radius("Ar"), 0.71f);
  EXPECT_EQ(ED::element_radius("Au"), 1.0f);
  EXPECT_EQ(ED::element_colour("Au"), (ED::Colour{0.55f, 0.45f, 0.59f, 1.0f}));
  // Other case patterns, a digit in second place, a blank, deuterium, elements beyond radon, a one-letter element
  // followed by a letter.
  for (const char* s : {"fe", "fE", "h ", "O2", "  ", "D ", "U ", "Hx", "", "Xx"}) {
    EXPECT_EQ(ED::element_colour(s), grey) << '"' << s << '"';
    EXPECT_EQ(ED::element_radius(s), 1.0f) << '"' << s << '"';
  }
  // The symbol is its first two characters, blank-padded: a trimmed "H" reads as "H ".
  EXPECT_EQ(ED::element_radius("H"), 0.37f);
  EXPECT_EQ(ED::element_radius("Fe3"), 0.75f);
}

class Expansion : public ::testing::Test {
 protected:
  void TearDown() override { scene.molecule_mode = false; }
  static CS::Space_Group group(const std::string& symbol) {
    CS::Space_Group g;
    CS::Set_SpaceGroup(symbol, g);
    return g;
  }
  static SM::Scene_Atom expand(const V3& p, const CS::Space_Group& g) {
    SM::Scene_Atom a;
    AE::init_scene_atom(scene, "A1", "O", p, 0.5f, 1.0f, SM::Colour{1, 0, 0, 1}, g, a);
    return a;
  }
  static std::vector<V3> positions(const SM::Scene_Atom& a) {
    std::vector<V3> out;
    for (int j = 1; j <= a.equivalent_positions.cols(); ++j) {
      out.push_back(V3{a.equivalent_positions(1, j), a.equivalent_positions(2, j), a.equivalent_positions(3, j)});
    }
    return out;
  }
};

TEST_F(Expansion, ThreeHundredPositionsAgainstCctbxAndGemmi) {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/expansions_cctbx_gemmi.txt");
  ASSERT_TRUE(in);
  std::string line;
  CS::Space_Group g;
  std::string symbol;
  int groups = 0, checked = 0;
  while (std::getline(in, line)) {
    if (line.rfind("GROUP ", 0) == 0) {
      const size_t bar = line.find('|');
      symbol = line.substr(6, bar - 6);
      g = group(symbol);
      ASSERT_FALSE(CS::Symmetry_Error) << symbol;
      ASSERT_EQ(g.Multiplicity, std::stoi(line.substr(bar + 1))) << symbol;
      ++groups;
      continue;
    }
    if (line.rfind("POS ", 0) != 0) continue;
    std::istringstream ss(line.substr(4));
    V3 p;
    int multiplicity;
    ss >> p(1) >> p(2) >> p(3) >> multiplicity;
    std::vector<V3> want(static_cast<size_t>(multiplicity));
    for (V3& w : want) {
      ASSERT_TRUE(std::getline(in, line));
      std::istringstream ws(line);
      ws >> w(1) >> w(2) >> w(3);
    }
    const SM::Scene_Atom a = expand(p, g);
    ++checked;
    ASSERT_EQ(a.multiplicity, multiplicity) << symbol << " at " << line;
    ASSERT_EQ(a.equivalent_positions.cols(), multiplicity) << "sized exactly";
    const std::vector<V3> got = positions(a);
    // Each gemmi image is one kept position to 2e-4, and none twice: the two sets are equal.
    std::vector<int> hits(got.size(), 0);
    for (const V3& w : want) {
      int found = 0;
      for (size_t k = 0; k < got.size(); ++k) {
        if (std::fabs(got[k](1) - w(1)) + std::fabs(got[k](2) - w(2)) + std::fabs(got[k](3) - w(3)) < 2e-4f) {
          ++found;
          ++hits[k];
        }
      }
      EXPECT_EQ(found, 1) << symbol << " image " << w(1) << " " << w(2) << " " << w(3);
    }
    for (int h : hits) EXPECT_EQ(h, 1) << symbol;
  }
  EXPECT_EQ(groups, 30);
  EXPECT_EQ(checked, 300);
}

// Sites on centres, mirrors and axes at 0 and 1/2, on the cell's edges and at its corners (each coordinate 0 also as
// 1), in twenty groups: as many positions as cctbx's site multiplicity, whose images a whole cell apart are one.
TEST_F(Expansion, SpecialPositionsOnTheCellsFacesEdgesAndCornersAgainstCctbx) {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/special_multiplicities_cctbx.txt");
  ASSERT_TRUE(in);
  const auto fraction = [](const std::string& t) {
    const size_t bar = t.find('/');
    return bar == std::string::npos ? std::stof(t) : std::stof(t.substr(0, bar)) / std::stof(t.substr(bar + 1));
  };
  std::string line, symbol;
  CS::Space_Group g;
  int groups = 0, sites = 0, wrong = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("GROUP ", 0) == 0) {
      const size_t bar = line.find('|');
      symbol = line.substr(6, bar - 6);
      g = group(symbol);
      ASSERT_FALSE(CS::Symmetry_Error) << symbol;
      ASSERT_EQ(g.Multiplicity, std::stoi(line.substr(bar + 1))) << symbol;
      ++groups;
      continue;
    }
    std::istringstream ss(line);
    std::string x, y, z;
    int multiplicity = 0;
    ASSERT_TRUE(ss >> x >> y >> z >> multiplicity) << line;
    const SM::Scene_Atom a = expand(V3{fraction(x), fraction(y), fraction(z)}, g);
    ++sites;
    if (a.multiplicity != multiplicity && ++wrong <= 20) {
      ADD_FAILURE() << symbol << " at " << x << " " << y << " " << z << ": " << a.multiplicity << ", cctbx "
                    << multiplicity;
    }
    EXPECT_EQ(a.equivalent_positions.cols(), a.multiplicity) << "sized exactly";
  }
  EXPECT_EQ(wrong, 0) << "sites of another multiplicity than cctbx's";
  EXPECT_EQ(groups, 20);
  EXPECT_EQ(sites, 2500);
}

TEST_F(Expansion, TheOriginOffsetAndTheToleranceInPMinus1) {
  const CS::Space_Group g = group("P -1");
  struct Case {
    V3 p;
    std::vector<V3> want;
  };
  const float o = AE::Origin_Offset;
  const Case cases[] = {{{0.5f, 0.5f, 0.5f}, {{0.5f, 0.5f, 0.5f}}},
                        // The inversion centres at 0: one position each, the origin raised to the offset.
                        {{0.0f, 0.0f, 0.0f}, {{o, o, o}}},
                        {{0.0f, 0.5f, 0.5f}, {{0.0f, 0.5f, 0.5f}}},
                        {{0.0f, 0.0f, 0.5f}, {{0.0f, 0.0f, 0.5f}}},
                        // Near a centre, not on it: images 0.0002 apart are two points, 0.0001 apart one.
                        {{0.9999f, 0.0f, 0.5f}, {{0.9999f, 0.0f, 0.5f}, {o, o, 0.5f}}},
                        {{0.99995f, 0.0f, 0.5f}, {{0.99995f, 0.0f, 0.5f}}},
                        // An image on the far side of the cell from a kept one is the same point.
                        {{0.1f, 0.99995f, 0.5f}, {{0.1f, 0.99995f, 0.5f}, {0.9f, o, 0.5f}}}};
  for (const Case& c : cases) {
    const std::vector<V3> got = positions(expand(c.p, g));
    ASSERT_EQ(got.size(), c.want.size()) << c.p(1) << " " << c.p(2) << " " << c.p(3);
    for (size_t k = 0; k < got.size(); ++k) {
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(got[k](i), c.want[k](i), 1e-6f) << k << " " << i;
    }
  }
  // P 1: the reduced position, or the offset for the origin.
  EXPECT_EQ(positions(expand({0.0f, 0.0f, 0.0f}, group("P 1")))[0], (V3{o, o, o}));
  EXPECT_EQ(positions(expand({0.3f, 1.5f, -0.75f}, group("P 1"))).size(), 1u);
}

TEST_F(Expansion, ReductionMoleculesGeneralPositionsAndBadInput) {
  const CS::Space_Group pm3m = group("P m -3 m");
  ASSERT_EQ(pm3m.Multiplicity, 48);
  const SM::Scene_Atom crystal = expand({1.25f, -0.5f, 3.0f}, pm3m);
  EXPECT_EQ(crystal.position, (V3{0.25f, 0.5f, 0.0f}));
  // A general position: 48 images in the order of the group's operators.
  const V3 p{0.11f, 0.23f, 0.37f};
  const std::vector<V3> general = positions(expand(p, pm3m));
  ASSERT_EQ(general.size(), 48u);
  for (int k = 1; k <= 48; ++k) {
    V3 q = orvl_math_general::modulo_lat(CS::Apply_Operator(pm3m.Operators(k), p));
    EXPECT_EQ(general[static_cast<size_t>(k - 1)], q) << "operator " << k;
  }
  // Re-expanding in another group keeps the stored position.
  SM::Scene_Atom again = crystal;
  AE::expand_atom_positions(scene, again, group("P 1"));
  EXPECT_EQ(again.multiplicity, 1);
  EXPECT_EQ(again.position, crystal.position);
  scene.molecule_mode = true;
  const SM::Scene_Atom molecule = expand({1.25f, -0.5f, 3.0f}, pm3m);
  EXPECT_EQ(molecule.position, (V3{1.25f, -0.5f, 3.0f}));
  EXPECT_EQ(molecule.multiplicity, 1);
  EXPECT_EQ(positions(molecule), std::vector<V3>{(V3{1.25f, -0.5f, 3.0f})});
  scene.molecule_mode = false;
  // A group without operators counts as P 1; NaN and huge coordinates take no read outside an array.
  EXPECT_EQ(expand({0.2f, 0.3f, 0.4f}, CS::Space_Group{}).multiplicity, 1);
  const float nan = std::nanf("");
  const SM::Scene_Atom odd = expand({nan, 1e30f, -1e30f}, pm3m);
  EXPECT_GE(odd.multiplicity, 1);
  EXPECT_LE(odd.multiplicity, 48);
  EXPECT_EQ(odd.equivalent_positions.cols(), odd.multiplicity);
  // cctbx: 192 for the general position, 96 for (0.1, 0.2, 0.3), which a diagonal mirror with centring keeps.
  EXPECT_EQ(expand({0.11f, 0.23f, 0.37f}, group("F m -3 m")).multiplicity, 192);
  EXPECT_EQ(expand({0.1f, 0.2f, 0.3f}, group("F m -3 m")).multiplicity, 96);
}

}  // namespace
