// Bond groups and the bond-pair search without a display: the pairs of alpha-quartz and of an F m -3 m scene against
// pymatgen's neighbour lists, the one-atom and same-selection rules, the empty range, colours, the placements of the
// half cylinders in the box, a cell changed alone, and the group list's reading, listing, hiding and removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "programs/strucvue/core/scene_lists_support.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Bond_Search.hpp"
#include "scene/Element_Defaults.hpp"

namespace {
// The scene the cases of this file share, as a window has its one scene.
Scene_Model::Scene scene;
}  // namespace

namespace {

namespace BS = Bond_Search;
namespace BX = Scene_Box;
namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;
namespace SM = Scene_Model;
using V3 = vx::rt::V3<float>;
using Segment = std::array<float, 6>;

struct Reference_Pair {
  int i = 0, j = 0;
  std::vector<Segment> bonds;
};
struct Reference_Scene {
  std::string name, group, first, second;
  V3 lengths, angles;
  float dmin = 0, dmax = 0;
  std::vector<std::pair<std::string, std::string>> atoms;  // label, symbol
  std::vector<V3> positions;
  std::vector<Reference_Pair> pairs;
};

std::vector<Reference_Scene> read_reference() {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/bond_pairs_pymatgen.txt");
  std::vector<Reference_Scene> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::string key;
    ss >> key;
    if (key == "SCENE") {
      out.emplace_back();
      ss >> out.back().name;
    } else if (key == "CELL") {
      Reference_Scene& s = out.back();
      ss >> s.lengths(1) >> s.lengths(2) >> s.lengths(3) >> s.angles(1) >> s.angles(2) >> s.angles(3);
    } else if (key == "GROUP") {
      out.back().group = line.substr(6);
    } else if (key == "ATOM") {
      std::string label, symbol;
      V3 p;
      ss >> label >> symbol >> p(1) >> p(2) >> p(3);
      out.back().atoms.emplace_back(label, symbol);
      out.back().positions.push_back(p);
    } else if (key == "CONN") {
      ss >> out.back().first >> out.back().second >> out.back().dmin >> out.back().dmax;
    } else if (key == "PAIR") {
      Reference_Pair p;
      int n;
      ss >> p.i >> p.j >> n;
      for (int k = 0; k < n && std::getline(in, line); ++k) {
        std::istringstream bs(line);
        Segment s;
        for (float& v : s) bs >> v;
        p.bonds.push_back(s);
      }
      out.back().pairs.push_back(p);
    }
  }
  return out;
}

bool close(const Segment& a, const Segment& b) {
  for (size_t k = 0; k < 6; ++k) {
    if (std::fabs(a[k] - b[k]) > 3e-4f) return false;
  }
  return true;
}

std::vector<Segment> segments(const SM::Bond_Pair& p) {
  std::vector<Segment> out;
  for (int j = 1; j <= p.segments.cols(); ++j) {
    Segment s;
    for (int k = 0; k < 6; ++k) s[static_cast<size_t>(k)] = p.segments(k + 1, j);
    out.push_back(s);
  }
  return out;
}

class SceneBonds : public ::testing::Test {
 protected:
  void SetUp() override { scene_lists_test::clear_scene(scene); }
  void TearDown() override { scene_lists_test::clear_scene(scene); }
  static SM::Bond_Group& group(int n) {
    SM::Bond_Group* g = scene.bonds.head;
    for (int k = 1; k < n; ++k) g = g->next;
    return *g;
  }
};

// Slice 0 is alpha-quartz, slice 1 the F m -3 m scene (the longer search under the sanitizers).
class SceneBondsReference : public SceneBonds, public ::testing::WithParamInterface<int> {};

TEST_P(SceneBondsReference, QuartzAndAnFm3mSceneAgainstPymatgen) {
  const std::vector<Reference_Scene> scenes = read_reference();
  ASSERT_EQ(scenes.size(), 2u);
  {
    const Reference_Scene& rs = scenes[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(rs.name);
    scene_lists_test::clear_scene(scene);
    Scene_Drawing::set_scene_cell(scene, rs.lengths, rs.angles);
    BX::set_scene_space_group(scene, rs.group);
    for (size_t k = 0; k < rs.atoms.size(); ++k) {
      SA::add_scene_atom(scene, rs.atoms[k].first, rs.atoms[k].second, rs.positions[k], 0.5f, 1.0f, false);
    }
    SB::add_bonds_by_species(scene, rs.first, rs.second, rs.dmin, rs.dmax, 1.0f, false);
    ASSERT_EQ(SB::group_count(scene), 1);
    const SM::Bond_Group& g = group(1);
    ASSERT_EQ(g.pairs.size(), static_cast<int>(rs.pairs.size()));
    vx::rt::Vec<SM::Scene_Atom> one;
    bool found;
    SA::select_atoms_by_species(scene, rs.first, one, found);
    size_t total = 0;
    for (size_t k = 0; k < rs.pairs.size(); ++k) {
      const Reference_Pair& want = rs.pairs[k];
      const std::vector<Segment> got = segments(g.pairs(static_cast<int>(k) + 1));
      const bool one_atom = rs.first == rs.second && want.i == want.j;
      const SM::Scene_Atom& a = one(want.i);
      if (want.bonds.empty()) {
        EXPECT_EQ(got, std::vector<Segment>{Segment{}}) << "pair " << k + 1 << ": the all-zero segment";
        continue;
      }
      // Every segment starts exactly at a stored position of the first atom and is one of pymatgen's bonds.
      for (const Segment& s : got) {
        bool starts = false;
        for (int p = 1; p <= a.multiplicity; ++p) {
          starts = starts || (s[0] == a.equivalent_positions(1, p) && s[1] == a.equivalent_positions(2, p) &&
                              s[2] == a.equivalent_positions(3, p));
        }
        EXPECT_TRUE(starts) << "pair " << k + 1;
        EXPECT_TRUE(std::any_of(want.bonds.begin(), want.bonds.end(), [&](const Segment& w) { return close(s, w); }))
            << "pair " << k + 1 << " bond " << s[0] << " " << s[1] << " " << s[2] << " -> " << s[3] << " " << s[4]
            << " " << s[5];
      }
      // One atom with itself: each bond once, from one end or the other; otherwise each bond exactly once.
      EXPECT_EQ(got.size() * (one_atom ? 2 : 1), want.bonds.size()) << "pair " << k + 1;
      total += got.size();
    }
    EXPECT_GT(total, 0u);
  }
}
INSTANTIATE_TEST_SUITE_P(Slices, SceneBondsReference, ::testing::Range(0, 2));

TEST_F(SceneBonds, EverySiliconPositionStartsFourBondsInSiliconAndOxygenColours) {
  Scene_Drawing::set_scene_cell(scene, V3{4.9134f, 4.9134f, 5.4052f}, V3{90.0f, 90.0f, 120.0f});
  BX::set_scene_space_group(scene, "P 32 2 1");
  // Silicon on the two-fold axis (3a), oxygen on a general position.
  SA::add_scene_atom(scene, "Si1", "Si", {0.4697f, 0.0f, 2.0f / 3.0f}, 0.5f, 1.11f, false);
  SA::add_scene_atom(scene, "O1", "O", {0.4135f, 0.2669f, 0.7857667f}, 0.5f, 1.26f, false);
  SB::add_bonds_by_species(scene, "Si", "O", 1.5f, 1.7f, 1.0f, false);
  ASSERT_EQ(SB::group_count(scene), 1);
  const SM::Bond_Group& g = group(1);
  ASSERT_EQ(g.pairs.size(), 1);
  EXPECT_EQ(g.first_name.view(), "Si        ");
  EXPECT_TRUE(g.by_species);
  EXPECT_FALSE(g.own_colour);
  EXPECT_EQ(g.pairs(1).first_colour, Element_Defaults::element_colour("Si"));
  EXPECT_EQ(g.pairs(1).second_colour, Element_Defaults::element_colour("O "));
  const SM::Scene_Atom& si = *scene.atoms.head;
  ASSERT_EQ(si.multiplicity, 3);
  std::map<int, int> starts;
  bool shifted = false;
  for (const Segment& s : segments(g.pairs(1))) {
    for (int p = 1; p <= 3; ++p) {
      if (s[0] == si.equivalent_positions(1, p) && s[1] == si.equivalent_positions(2, p)) ++starts[p];
    }
    for (size_t k = 3; k < 6; ++k) shifted = shifted || s[k] < 0.0f || s[k] >= 1.0f;
  }
  EXPECT_EQ(starts, (std::map<int, int>{{1, 4}, {2, 4}, {3, 4}}));
  EXPECT_TRUE(shifted) << "some oxygen ends lie in a neighbouring cell";
  // A given colour on both ends, whatever the atoms' own.
  const SM::Colour red{1.0f, 0.0f, 0.0f, 1.0f};
  SB::add_bonds_by_species(scene, "Si", "O", 1.5f, 1.7f, 1.0f, false, red);
  EXPECT_EQ(group(2).pairs(1).first_colour, red);
  EXPECT_EQ(group(2).pairs(1).second_colour, red);
  EXPECT_TRUE(group(2).own_colour);
  SB::Group_Values v;
  SB::get_bond_group(scene, 2, v);
  EXPECT_EQ(v.colour, red);
}

TEST_F(SceneBonds, OneAtomWithItselfAndTheEmptyRange) {
  // In P -1 with a 1-angstrom cubic cell: positions 1 (0.3, 0.3, 0.3) and 2 (0.7, 0.7, 0.7).
  scene_lists_test::set_orthogonal_cell(scene, 1.0f, 1.0f, 1.0f);
  BX::set_scene_space_group(scene, "P -1");
  SA::add_scene_atom(scene, "O1", "O", {0.3f, 0.3f, 0.3f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "O2", "O", {0.3f, 0.3f, 0.6f}, 0.5f, 1.0f, false);
  vx::rt::Vec<SM::Scene_Atom> o1, o;
  bool found;
  SA::select_atoms_by_label(scene, "O1", o1, found);
  vx::rt::Vec<SM::Bond_Pair> pairs;
  // 0.4 * sqrt(3) = 0.6928: from position 2 to position 1, once, never from 1 to 2.
  BS::search_bond_pairs(scene, o1, o1, 0.69f, 0.70f, pairs, false);
  ASSERT_EQ(pairs.size(), 1);
  const std::vector<Segment> got = segments(pairs(1));
  ASSERT_EQ(got.size(), 1u);
  const SM::Scene_Atom& a = o1(1);
  EXPECT_EQ(got[0][0], a.equivalent_positions(1, 2));
  EXPECT_NEAR(got[0][3], a.equivalent_positions(1, 1), 1e-6f);
  // In P 3 the three positions of one atom are a triangle: each of its sides once, from the later position to the
  // earlier one (2 -> 1, 3 -> 1, 3 -> 2).
  {
    BX::set_scene_space_group(scene, "P 3");
    vx::rt::Vec<SM::Scene_Atom> p3;
    SA::add_scene_atom(scene, "T1", "O", {0.3f, 0.1f, 0.2f}, 0.5f, 1.0f, false);
    SA::select_atoms_by_label(scene, "T1", p3, found);
    ASSERT_EQ(p3(1).multiplicity, 3);
    const vx::rt::Mat<float>& e = p3(1).equivalent_positions;
    // The side: the shortest copy of 2 - 1 in a hexagonal cell, where the three-fold turn keeps lengths.
    Scene_Drawing::set_scene_cell(scene, V3{5.0f, 5.0f, 5.0f}, V3{90.0f, 90.0f, 120.0f});
    float side = 1e30f;
    for (int t1 = -1; t1 <= 1; ++t1) {
      for (int t2 = -1; t2 <= 1; ++t2) {
        V3 c;
        BX::frac_to_cart(scene, c,
                         V3{e(1, 2) - e(1, 1) - static_cast<float>(t1), e(2, 2) - e(2, 1) - static_cast<float>(t2),
                            e(3, 2) - e(3, 1)});
        side = std::min(side, std::hypot(c(1), c(2), c(3)));
      }
    }
    BS::search_bond_pairs(scene, p3, p3, side - 0.001f, side + 0.001f, pairs, false);
    ASSERT_EQ(pairs.size(), 1);
    std::vector<std::pair<int, int>> ends;
    for (const Segment& s : segments(pairs(1))) {
      int from = 0, to = 0;
      for (int p = 1; p <= 3; ++p) {
        if (s[0] == e(1, p) && s[1] == e(2, p) && s[2] == e(3, p)) from = p;
        // The end is a position shifted by whole cells.
        bool same = true;
        for (int k = 0; k < 3; ++k) {
          const float d = s[static_cast<size_t>(3 + k)] - e(k + 1, p);
          same = same && std::fabs(d - std::round(d)) < 1e-6f;
        }
        if (same) to = p;
      }
      ends.emplace_back(from, to);
    }
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {3, 2}}));
    SA::delete_scene_atom(scene, 3);
    BX::set_scene_space_group(scene, "P -1");
    scene_lists_test::set_orthogonal_cell(scene, 1.0f, 1.0f, 1.0f);
  }
  // The shifted copies of one position: one segment per shift that fits (6 at 1 angstrom), none at distance 0.
  BS::search_bond_pairs(scene, o1, o1, 0.0f, 1.0f, pairs, false);
  int unit = 0;
  for (const Segment& s : segments(pairs(1))) {
    const float d = std::hypot(s[3] - s[0], s[4] - s[1], s[5] - s[2]);
    EXPECT_GT(d, 0.01f);
    unit += std::fabs(d - 1.0f) < 1e-5f;
  }
  EXPECT_EQ(unit, 12) << "6 shifts for each of the 2 positions";
  // Two atoms of one species: pairs (1,1), (2,1), (2,2), in that order.
  SA::select_atoms_by_species(scene, "O", o, found);
  BS::search_bond_pairs(scene, o, o, 0.29f, 0.31f, pairs, true);
  ASSERT_EQ(pairs.size(), 3);
  EXPECT_EQ(segments(pairs(1)), std::vector<Segment>{Segment{}}) << "O1 has no bond of 0.3";
  EXPECT_EQ(segments(pairs(2)).size(), 2u) << "O2 to O1, at both positions";
  // A range no bond meets, and a reversed one: a group that draws nothing but is listed.
  SB::add_bonds_by_labels(scene, "O1", "O2", 5.0f, 6.0f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "O1", "O2", 0.5f, 0.1f, 1.0f, false);
  ASSERT_EQ(SB::group_count(scene), 2);
  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(group(n).pairs.size(), 1);
    EXPECT_EQ(segments(group(n).pairs(1)), std::vector<Segment>{Segment{}});
    std::vector<SB::Half_Cylinder> halves;
    SB::half_cylinders(scene, group(n), halves);
    EXPECT_TRUE(halves.empty());
  }
  // A name no atom has: no group. Empty selections: no pairs.
  SB::add_bonds_by_labels(scene, "O1", "Cu1", 0.0f, 9.0f, 1.0f, false);
  SB::add_bonds_by_species(scene, "", "O", 0.0f, 9.0f, 1.0f, false);
  EXPECT_EQ(SB::group_count(scene), 2);
  BS::search_bond_pairs(scene, vx::rt::Vec<SM::Scene_Atom>{}, o, 0.0f, 9.0f, pairs, true);
  EXPECT_EQ(pairs.size(), 0);
  BS::search_bond_pairs(scene, o, vx::rt::Vec<SM::Scene_Atom>{}, 0.0f, 9.0f, pairs, true);
  EXPECT_EQ(pairs.size(), 0);
  // No cell: distances on the fractional differences.
  scene.cell.reset();
  BS::search_bond_pairs(scene, o1, o1, 0.69f, 0.70f, pairs, false);
  EXPECT_EQ(segments(pairs(1)).size(), 1u);
}

// Fe at the corners and O at the middle of the edges of a cubic cell (P m -3 m), the box the cell itself: one
// position each, as many as their sites have, and yet a sphere at each of the eight corners and twelve edge
// middles, a bond along each half edge and an octahedron's centre at every corner, as the box shows the sites on
// its faces on both of them.
TEST_F(SceneBonds, SitesOnTheBoxFacesShowOnBothAndCountOnce) {
  scene_lists_test::set_orthogonal_cell(scene, 4.0f, 4.0f, 4.0f);
  BX::set_scene_space_group(scene, "P m -3 m");
  BX::set_scene_box(scene, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "O1", "O", {0.5f, 1.0f, 0.0f}, 0.5f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "Fe1", "O1", 1.9f, 2.1f, 1.0f, false);
  scene.largest_bond_distance = 2.1f;
  Scene_Polyhedra_Groups::add_polyhedra_group(scene, "Fe1", false);
  SA::Atom_Values fe, o;
  SA::get_scene_atom(scene, 1, fe);
  SA::get_scene_atom(scene, 2, o);
  EXPECT_EQ(fe.multiplicity, 1);
  EXPECT_EQ(o.multiplicity, 3);
  std::vector<V3> spheres;
  SA::sphere_placements(scene, *scene.atoms.head, spheres);
  EXPECT_EQ(spheres.size(), 8u);
  SA::sphere_placements(scene, *scene.atoms.head->next, spheres);
  EXPECT_EQ(spheres.size(), 12u);
  std::vector<SB::Placed_Segment> placed;
  SB::segment_placements(scene, group(1), placed);
  EXPECT_EQ(placed.size(), 24u);
  ASSERT_NE(scene.polyhedra.head, nullptr);
  std::vector<Scene_Polyhedra_Groups::Placement> centres;
  Scene_Polyhedra_Groups::polyhedra_placements(scene, *scene.polyhedra.head, centres);
  EXPECT_EQ(centres.size(), 8u);
}

TEST_F(SceneBonds, HalfCylindersInTheBoxAndACellChangedAlone) {
  scene_lists_test::set_orthogonal_cell(scene, 2.0f, 2.0f, 2.0f);
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.2f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "O1", "O", {0.7f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "Fe1", "O1", 0.9f, 1.1f, 1.0f, false);
  ASSERT_EQ(SB::group_count(scene), 1);
  SM::Bond_Group& g = group(1);
  // Two bonds of 1 angstrom: to O1 and to O1 one cell back.
  ASSERT_EQ(segments(g.pairs(1)).size(), 2u);
  std::vector<SB::Placed_Segment> placed;
  SB::segment_placements(scene, g, placed);
  // The default box runs the translations -1 to 1 (trunc(1.15) = 1): both ends inside.
  for (const SB::Placed_Segment& p : placed) {
    for (int i = 1; i <= 3; ++i) {
      EXPECT_GE(p.e1(i), -0.15f);
      EXPECT_LE(p.e2(i), 1.15f);
    }
  }
  // The bonds 0.2 -> 0.7 and 0.2 -> -0.3 along x: of all their copies only the first, untranslated, has both ends
  // inside.
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NEAR(placed[0].e2(1), 0.7f, 1e-6f);
  std::vector<SB::Half_Cylinder> halves;
  SB::half_cylinders(scene, g, halves);
  ASSERT_EQ(halves.size(), 2u);
  // A bond of 1 angstrom at radius 1: halves of 0.5 along +x, at Fe's end in its colour, then from the middle.
  EXPECT_NEAR(halves[0].length, 0.5f, 1e-6f);
  EXPECT_NEAR(halves[0].start(1), 0.4f, 1e-6f);
  EXPECT_NEAR(halves[1].start(1), 0.9f, 1e-6f);
  EXPECT_EQ(halves[0].colour, Element_Defaults::element_colour("Fe"));
  EXPECT_EQ(halves[1].colour, Element_Defaults::element_colour("O "));
  EXPECT_NEAR(halves[0].azimuth, 0.0f, 1e-5f);
  EXPECT_NEAR(halves[0].elevation, 0.0f, 1e-5f);
  // A cell changed alone: the same pairs, every end at its new Cartesian place, no new search.
  const vx::rt::Mat<float> kept = g.pairs(1).segments;
  scene_lists_test::set_orthogonal_cell(scene, 4.0f, 2.0f, 2.0f);
  scene.symmetry_changed = scene.rules_stale = false;  // the frame after the atoms were added has passed
  scene.cell_changed = true;
  scene.bonds.compiled = SB::Compile_Record{};
  SB::draw_bonds(scene);
  EXPECT_EQ(scene.bonds.compiled.group_lists, 1);
  EXPECT_EQ(g.pairs(1).segments, kept);
  SB::half_cylinders(scene, g, halves);
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_NEAR(halves[0].start(1), 0.8f, 1e-6f);
  EXPECT_NEAR(halves[0].length, 1.0f, 1e-6f) << "a bond of 2 angstrom: halves of length 1";
  EXPECT_NEAR(halves[0].radius, 1.0f, 2e-6f) << "RADIUS 1: the cylinder glyph at its own radius";
  // A second end just outside the box (1.16 with xmax 1.15) is not drawn, though the first is inside.
  scene_lists_test::clear_scene(scene);
  SM::Bond_Group edge;
  edge.pairs.allocate(1);
  edge.pairs(1).segments.allocate(6, 1);
  const float ends[6] = {1.0f, 0.5f, 0.5f, 1.16f, 0.5f, 0.5f};
  for (int k = 0; k < 6; ++k) edge.pairs(1).segments(k + 1, 1) = ends[k];
  SB::segment_placements(scene, edge, placed);
  for (const SB::Placed_Segment& p : placed) EXPECT_LE(p.e2(1), 1.15f);
  EXPECT_EQ(placed.size(), 1u) << "only the copy one cell back, 0.0 -> 0.16";
  // A radius of nothing or less: no cylinder; a radius of 2 doubles the thickness only.
  edge.radius = 0.0f;
  SB::half_cylinders(scene, edge, halves);
  EXPECT_TRUE(halves.empty());
  edge.radius = 2.0f;
  SB::half_cylinders(scene, edge, halves);
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_EQ(halves[0].radius, 2.0f);
  EXPECT_NEAR(halves[0].length, 0.08f, 1e-6f);
}

// What a dialog's Cancel puts back: the groups as copied, in order, with their own rules, their pairs searched among
// the atoms; a rule whose names select no atom any more is kept without pairs, as the group was; groups that already
// hold the copy are left alone, nothing compiled.
TEST_F(SceneBonds, TheGroupsPutBackAreTheCopiedRulesAndARuleWithoutAtomsStays) {
  scene_lists_test::set_orthogonal_cell(scene, 5.0f, 5.0f, 5.0f);
  SA::add_scene_atom(scene, "O1", "O", {0.1f, 0.1f, 0.1f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.4f, 0.1f, 0.1f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "O2", "O", {0.1f, 0.4f, 0.1f}, 0.5f, 1.0f, false);
  SB::add_bonds_by_species(scene, "O", "Fe", 1.0f, 2.0f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "O1", "Fe1", 1.0f, 2.0f, 0.5f, true, SM::Colour{0.0f, 0.0f, 1.0f, 1.0f});
  SB::add_bonds_by_labels(scene, "O2", "Fe1", 1.0f, 3.0f, 1.0f, false);
  SA::delete_scene_atom(scene, 3);
  SB::renew_bond_pairs(scene);
  ASSERT_EQ(SB::group_count(scene), 3);
  ASSERT_EQ(group(3).pairs.size(), 0) << "O2 went: its rule selects no atom";
  const vx::rt::Mat<float> first_pairs = group(1).pairs(1).segments;
  const std::vector<SB::Group_Values> copied = SB::bond_group_values(scene);
  scene.bonds.compiled = SB::Compile_Record{};
  SB::restore_bond_groups(scene, copied);
  EXPECT_EQ(scene.bonds.compiled.group_lists + scene.bonds.compiled.scene_lists, 0);

  SB::delete_bond_group(scene, 1);
  SB::add_bonds_by_species(scene, "Fe", "Fe", 3.5f, 4.5f, 1.0f, false);
  SB::restore_bond_groups(scene, copied);
  ASSERT_EQ(SB::group_count(scene), 3);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const SB::Group_Values& want = copied[static_cast<size_t>(n - 1)];
    const SM::Bond_Group& g = group(n);
    EXPECT_EQ(g.first_name.view(), want.first_name.view());
    EXPECT_EQ(g.second_name.view(), want.second_name.view());
    EXPECT_EQ(g.minimum_distance, want.minimum_distance);
    EXPECT_EQ(g.maximum_distance, want.maximum_distance);
    EXPECT_EQ(g.radius, want.radius);
    EXPECT_EQ(g.by_species, want.by_species);
    EXPECT_EQ(g.own_colour, want.own_colour);
    EXPECT_EQ(g.hidden, want.hidden);
  }
  EXPECT_EQ(group(2).colour, (SM::Colour{0.0f, 0.0f, 1.0f, 1.0f}));
  ASSERT_EQ(group(1).pairs.size(), 1);
  EXPECT_EQ(group(1).pairs(1).segments, first_pairs);
  EXPECT_EQ(group(3).pairs.size(), 0);
  EXPECT_EQ(scene.bonds.compiled.scene_list_groups, (std::vector<const SM::Bond_Group*>{&group(1), &group(3)}));
  SB::restore_bond_groups(scene, {});
  EXPECT_EQ(SB::group_count(scene), 0);
}

TEST_F(SceneBonds, ReadingListingHidingRemovingAndTheBondsAroundACentre) {
  SB::Group_Values v;
  SB::get_bond_group(scene, 1, v);
  EXPECT_EQ(v.first_name.view(), "???       ");
  EXPECT_EQ(v.second_name.view(), "???       ");
  EXPECT_EQ(v.maximum_distance, 2.0f);
  EXPECT_TRUE(v.by_species);
  EXPECT_TRUE(v.own_colour);
  EXPECT_EQ(v.colour, (SM::Colour{1, 1, 1, 1}));
  int count = 0;
  vx::rt::Vec<vx::rt::Text<22>> names;
  SB::list_bond_group_names(scene, count, names);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(names(1).view(), "-New bond-            ");
  scene_lists_test::set_orthogonal_cell(scene, 5.0f, 5.0f, 5.0f);
  SA::add_scene_atom(scene, "O1", "O", {0.1f, 0.1f, 0.1f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.4f, 0.1f, 0.1f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "O2", "O", {0.1f, 0.4f, 0.1f}, 0.5f, 1.0f, false);
  SB::add_bonds_by_species(scene, "O", "Fe", 1.0f, 2.0f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "O1", "O1", 0.0f, 9.0f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "O1", "Fe1", 1.0f, 2.0f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "O2", "Fe1", 1.0f, 3.0f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "O1", "O2", 2.0f, 3.0f, 1.0f, false);
  ASSERT_EQ(SB::group_count(scene), 5);
  EXPECT_EQ(group(1).first_name.view(), "O         ");
  EXPECT_EQ(group(1).second_name.view(), "Fe        ");
  SB::list_bond_group_names(scene, count, names);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(names(1).view(), "O--Fe                 ");
  EXPECT_EQ(names(3).view(), "O1--Fe1               ");
  EXPECT_EQ(names(6).view(), "-New bond-            ");
  SB::get_bond_group(scene, 3, v);
  EXPECT_EQ(v.first_name, "O1");
  EXPECT_FALSE(v.by_species);
  EXPECT_FALSE(v.own_colour);
  EXPECT_EQ(v.colour, Element_Defaults::element_colour("O "));
  // The bonds around O1: O1--Fe1 and O1--O2, not O1--O1, not O--Fe or O2--Fe1; a minimum at the largest bond
  // distance leaves its group out.
  vx::rt::Vec<SM::Bond_Pair> around;
  bool found = false;
  scene.largest_bond_distance = 2.5f;
  SB::collect_centre_bonds(scene, "O1", around, found);
  EXPECT_TRUE(found);
  ASSERT_EQ(around.size(), 2);
  EXPECT_EQ(around(1).segments, group(3).pairs(1).segments);
  EXPECT_EQ(around(2).segments, group(5).pairs(1).segments);
  scene.largest_bond_distance = 2.0f;
  SB::collect_centre_bonds(scene, "O1", around, found);
  EXPECT_EQ(around.size(), 1);
  SB::collect_centre_bonds(scene, "Cu1", around, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(around.size(), 0);
  // Hiding compiles the scene list alone; removal compiles it again at once.
  scene.bonds.compiled = SB::Compile_Record{};
  SB::set_bonds_hidden(scene, true);
  EXPECT_EQ(scene.bonds.compiled.group_lists, 0);
  EXPECT_EQ(scene.bonds.compiled.scene_lists, 1);
  EXPECT_TRUE(scene.bonds.compiled.scene_list_groups.empty());
  SB::set_bonds_hidden(scene, false);
  const SM::Bond_Group* third = &group(3);
  SB::delete_bond_group(scene, 2);
  EXPECT_EQ(scene.bonds.compiled.scene_lists, 3);
  EXPECT_EQ(scene.bonds.compiled.scene_list_groups.size(), 4u);
  EXPECT_EQ(scene.bonds.compiled.scene_list_groups[1], third);
  SB::delete_bond_group(scene, 0);
  SB::delete_bond_group(scene, 5);
  EXPECT_EQ(SB::group_count(scene), 4);
  SB::delete_bond_group(scene, 4);
  SB::add_bonds_by_labels(scene, "O1", "Fe1", 1.0f, 2.0f, 1.0f, true);
  EXPECT_EQ(SB::group_count(scene), 4);
  EXPECT_TRUE(group(4).hidden);
  SB::delete_all_bond_groups(scene);
  EXPECT_EQ(SB::group_count(scene), 0);
  EXPECT_FALSE(SB::scene_list_exists(scene));
}

}  // namespace
