// Coordination polyhedra and their groups without a display: the SiO4 tetrahedra of alpha-quartz against pymatgen's
// neighbours and scipy's volumes, an FeO6 octahedron, corners from two bond groups, the groups that are ignored, too
// few ligands, the placements of a group in the box, hidden and repeated groups, removal and recompilation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "hull/chull3D.hpp"
#include "programs/strucvue/core/scene_lists_support.hpp"
#include "scene/Magnetic_Moments.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Polyhedra.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"

namespace {
// The scene the cases of this file share, as a window has its one scene, and the hull they build.
Scene_Model::Scene scene;
chull3D::Hull hull;
}  // namespace

namespace {

namespace BX = Scene_Box;
namespace CH = chull3D;
namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;
namespace SM = Scene_Model;
namespace SP = Scene_Polyhedra;
namespace SG = Scene_Polyhedra_Groups;
using V3 = vx::rt::V3<float>;

class ScenePolyhedra : public ::testing::Test {
 protected:
  void SetUp() override { scene_lists_test::clear_scene(scene); }
  void TearDown() override { scene_lists_test::clear_scene(scene); }
  static SM::Polyhedra_Group& group(int n) {
    SM::Polyhedra_Group* g = scene.polyhedra.head;
    for (int k = 1; k < n; ++k) g = g->next;
    return *g;
  }
  // The hull of polyhedron p of a record, as the record's display list draws it.
  static void hull_of(const SM::Polyhedra_Record& r, int p) {
    vx::rt::Mat<float> corners;
    SP::polyhedron_corners(scene, r, p, corners);
    CH::Build_Convex_Hull(hull, corners);
  }
  static double hull_volume() {
    double v = 0.0;
    const CH::Hull_Face* f = hull.faces;
    do {
      const V3 &a = f->vertices[0]->coordinates, &b = f->vertices[1]->coordinates, &c = f->vertices[2]->coordinates;
      const double ax = a(1), ay = a(2), az = a(3), bx = b(1), by = b(2), bz = b(3), cx = c(1), cy = c(2), cz = c(3);
      v += (ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx)) / 6.0;
      f = f->next;
    } while (f != hull.faces);
    return v;
  }
  // An iron atom in a cubic cell of 4 angstrom with ligands at 2 angstrom along the given axes (P 1).
  static void iron_scene(const std::vector<std::pair<const char*, V3>>& ligands) {
    Scene_Drawing::set_scene_cell(scene, V3{4.0f, 4.0f, 4.0f}, V3{90.0f, 90.0f, 90.0f});
    BX::set_scene_space_group(scene, "P 1");
    SA::add_scene_atom(scene, "Fe1", "Fe", V3{0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    int k = 0;
    for (const auto& [symbol, p] : ligands) {
      SA::add_scene_atom(scene, std::string(symbol) + std::to_string(++k), symbol, p, 0.5f, 1.0f, false);
    }
  }
};

struct Quartz_Centre {
  V3 position;
  std::vector<V3> corners;
  double volume = 0.0;
};

std::vector<Quartz_Centre> read_quartz() {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/polyhedra_quartz_pymatgen.txt");
  std::vector<Quartz_Centre> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string key;
    ss >> key;
    if (key == "CENTRE") {
      out.emplace_back();
      int n = 0;
      ss >> out.back().position(1) >> out.back().position(2) >> out.back().position(3) >> n;
      for (int k = 0; k < n; ++k) {
        std::getline(in, line);
        std::istringstream ps(line);
        V3 p;
        ps >> p(1) >> p(2) >> p(3);
        out.back().corners.push_back(p);
      }
    } else if (key == "VOLUME") {
      ss >> out.back().volume;
    }
  }
  return out;
}

bool near(const V3& a, const V3& b, float tol) {
  return std::fabs(a(1) - b(1)) < tol && std::fabs(a(2) - b(2)) < tol && std::fabs(a(3) - b(3)) < tol;
}
V3 minus(const V3& a, const V3& b) { return V3{a(1) - b(1), a(2) - b(2), a(3) - b(3)}; }
// The same place of the crystal: equal up to whole cells (the viewer reduces a coordinate of 0 to 1e-4).
bool same_site(const V3& a, const V3& b) {
  for (int i = 1; i <= 3; ++i) {
    const float d = a(i) - b(i);
    if (std::fabs(d - std::round(d)) > 2e-4f) return false;
  }
  return true;
}

TEST_F(ScenePolyhedra, EverySiliconOfQuartzGetsItsOxygenTetrahedron) {
  const std::vector<Quartz_Centre> want = read_quartz();
  ASSERT_EQ(want.size(), 3u);
  Scene_Drawing::set_scene_cell(scene, V3{4.9134f, 4.9134f, 5.4052f}, V3{90.0f, 90.0f, 120.0f});
  BX::set_scene_space_group(scene, "P 32 2 1");
  SA::add_scene_atom(scene, "Si1", "Si", {0.4697f, 0.0f, 2.0f / 3.0f}, 0.5f, 1.11f, false);
  SA::add_scene_atom(scene, "O1", "O", {0.4135f, 0.2669f, 0.7857667f}, 0.5f, 1.26f, false);
  SB::add_bonds_by_species(scene, "Si", "O", 1.5f, 1.7f, 1.0f, false);
  vx::rt::Vec<SM::Polyhedra_Record> result;
  bool found = false;
  SP::Build_Polyhedra(scene, "Si1", result, found, true, V3{0.0f, 0.0f, 0.0f}, 1.0f);
  ASSERT_TRUE(found);
  ASSERT_EQ(result.size(), 1);
  const SM::Polyhedra_Record& r = result(1);
  ASSERT_EQ(r.centre_positions.cols(), 3);
  EXPECT_EQ(r.ligand_count, 4);
  EXPECT_EQ(r.face_colour, scene.atoms.head->colour);  // the silicon's own colour
  for (int p = 1; p <= 3; ++p) {
    const V3 c{r.centre_positions(1, p), r.centre_positions(2, p), r.centre_positions(3, p)};
    SCOPED_TRACE("position " + std::to_string(p));
    const auto w = std::find_if(want.begin(), want.end(), [&](const Quartz_Centre& q) { return same_site(q.position, c); });
    ASSERT_NE(w, want.end()) << c(1) << " " << c(2) << " " << c(3);
    ASSERT_EQ(r.ligand_counts(p), 4);
    for (int k = 1; k <= 4; ++k) {
      const V3 got{r.ligand_points(p)(1, k), r.ligand_points(p)(2, k), r.ligand_points(p)(3, k)};
      // The corner as seen from its centre, whatever cell pymatgen's centre lies in.
      EXPECT_TRUE(std::any_of(w->corners.begin(), w->corners.end(),
                              [&](const V3& e) { return near(minus(e, w->position), minus(got, c), 2e-4f); }))
          << got(1) << " " << got(2) << " " << got(3);
    }
    hull_of(r, p);
    EXPECT_EQ(CH::face_count(hull), 4);
    EXPECT_NEAR(hull_volume(), w->volume, 1e-4 * w->volume);
  }
}

TEST_F(ScenePolyhedra, AnOctahedronAndCornersFromTwoBondGroups) {
  iron_scene({{"O", {0.0f, 0.5f, 0.5f}}, {"O", {0.5f, 0.0f, 0.5f}}, {"O", {0.5f, 0.5f, 0.0f}}, {"F", {1.0f, 0.5f, 0.5f}}});
  SB::add_bonds_by_species(scene, "Fe", "O", 1.5f, 2.1f, 1.0f, false);
  vx::rt::Vec<SM::Polyhedra_Record> result;
  bool found = false;
  SP::Build_Polyhedra(scene, "Fe1", result, found, true, V3{0.0f, 0.0f, 0.0f}, 1.0f);
  ASSERT_TRUE(found);
  // Each oxygen and its image one cell over: six corners.
  EXPECT_EQ(result(1).ligand_count, 6);
  hull_of(result(1), 1);
  EXPECT_EQ(CH::face_count(hull), 8);
  EXPECT_EQ(CH::edge_count(hull), 12);
  // The fluorine sits on an oxygen's place: with Fe-F as well, its two places double two corners of the octahedron.
  SB::add_bonds_by_species(scene, "Fe", "F", 1.5f, 2.1f, 1.0f, false);
  SP::Build_Polyhedra(scene, "Fe1", result, found, true, V3{0.0f, 0.0f, 0.0f}, 1.0f);
  EXPECT_EQ(result(1).ligand_count, 8);
  bool fluorine = false;
  for (int k = 1; k <= 8; ++k) fluorine = fluorine || result(1).ligand_points(1)(1, k) == 1.0f;
  EXPECT_TRUE(fluorine);
  hull_of(result(1), 1);
  EXPECT_EQ(CH::face_count(hull), 8);
  EXPECT_EQ(CH::vertex_count(hull), 6);
}

TEST_F(ScenePolyhedra, GroupsThatGiveNoPolyhedron) {
  iron_scene({{"O", {0.0f, 0.5f, 0.5f}}, {"O", {0.5f, 0.5f, 0.0f}}});
  vx::rt::Vec<SM::Polyhedra_Record> result;
  bool found = true;
  // No bond group at all, then one whose second name is the centre label too.
  SP::Build_Polyhedra(scene, "Fe1", result, found, true, V3{0.0f, 0.0f, 0.0f}, 1.0f);
  EXPECT_FALSE(found);
  EXPECT_EQ(result.size(), 0);
  SB::add_bonds_by_labels(scene, "Fe1", "Fe1", 1.0f, 4.1f, 1.0f, false);
  ASSERT_EQ(SB::group_count(scene), 1);
  SP::Build_Polyhedra(scene, "Fe1", result, found, true, V3{0.0f, 0.0f, 0.0f}, 1.0f);
  EXPECT_FALSE(found);
  EXPECT_EQ(result.size(), 0);
  // No atom of the label.
  SP::Build_Polyhedra(scene, "Co1", result, found, true, V3{0.0f, 0.0f, 0.0f}, 1.0f);
  EXPECT_FALSE(found);
  // Two ligands by a label group: records with their corners, found, a hull refused for too few points.
  SB::add_bonds_by_labels(scene, "Fe1", "O1", 1.5f, 2.1f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "Fe1", "O2", 1.5f, 2.1f, 1.0f, false);
  SP::Build_Polyhedra(scene, "Fe1", result, found, true, V3{0.0f, 0.0f, 0.0f}, 1.0f,
                      SM::Colour{0.2f, 0.4f, 0.6f, 0.5f});
  EXPECT_TRUE(found);
  ASSERT_EQ(result.size(), 1);
  EXPECT_EQ(result(1).ligand_count, 4);  // each oxygen and its image
  EXPECT_EQ(result(1).face_colour, (SM::Colour{0.2f, 0.4f, 0.6f, 0.5f}));
  hull_of(result(1), 1);
  EXPECT_EQ(hull.message.trimmed(), "The Hull is coplanar.");
  SG::add_polyhedra_group(scene, "Co1", false);
  ASSERT_EQ(SG::group_count(scene), 1) << "a rule that finds nothing yet is kept";
  EXPECT_EQ(group(1).polyhedra.size(), 0);
}

TEST_F(ScenePolyhedra, AnEmptyBondPairIsNoLigandOfACentreAtTheOrigin) {
  Scene_Drawing::set_scene_cell(scene, V3{4.0f, 4.0f, 4.0f}, V3{90.0f, 90.0f, 90.0f});
  BX::set_scene_space_group(scene, "P 1");
  SA::add_scene_atom(scene, "Fe1", "Fe", V3{0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "O1", "O", V3{0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  SB::add_bonds_by_labels(scene, "Fe1", "O1", 1.0f, 1.5f, 1.0f, false);  // no bond in range: one all-zero segment
  ASSERT_EQ(SB::group_count(scene), 1);
  vx::rt::Vec<SM::Polyhedra_Record> result;
  bool found = true;
  SP::Build_Polyhedra(scene, "Fe1", result, found, true, V3{0.0f, 0.0f, 0.0f}, 1.0f);
  EXPECT_FALSE(found);
  ASSERT_EQ(result.size(), 1);
  EXPECT_EQ(result(1).ligand_count, 0);
  SG::add_polyhedra_group(scene, "Fe1", false);
  ASSERT_EQ(SG::group_count(scene), 1) << "a rule that finds nothing yet is kept";
  EXPECT_EQ(group(1).polyhedra.size(), 0);
}

// Two centres in a cubic cell of 10 angstrom, each with one oxygen 2 angstrom above it.
class PolyhedraGroups : public ScenePolyhedra {
 protected:
  void SetUp() override {
    ScenePolyhedra::SetUp();
    Scene_Drawing::set_scene_cell(scene, V3{10.0f, 10.0f, 10.0f}, V3{90.0f, 90.0f, 90.0f});
    BX::set_scene_space_group(scene, "P 1");
    SA::add_scene_atom(scene, "Fe1", "Fe", V3{0.9f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    SA::add_scene_atom(scene, "Fe2", "Fe", V3{0.1f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    SA::add_scene_atom(scene, "O1", "O", V3{0.9f, 0.5f, 0.7f}, 0.5f, 1.0f, false);
    SA::add_scene_atom(scene, "O2", "O", V3{0.1f, 0.5f, 0.7f}, 0.5f, 1.0f, false);
    SB::add_bonds_by_species(scene, "Fe", "O", 1.5f, 2.1f, 1.0f, false);
    ASSERT_EQ(SB::group_count(scene), 1);
    scene.box_changed = scene.cell_changed = scene.symmetry_changed = scene.rules_stale = false;
  }
  static std::vector<int> placed_x(const SM::Polyhedra_Group& g) {
    std::vector<SG::Placement> out;
    SG::polyhedra_placements(scene, g, out);
    std::vector<int> t;
    for (const SG::Placement& p : out) t.push_back(p.translation(1));
    return t;
  }
};

TEST_F(PolyhedraGroups, TheBoxDecidesTheCellsACentreIsDrawnIn) {
  SG::add_polyhedra_group(scene, "Fe1", false);
  ASSERT_EQ(SG::group_count(scene), 1);
  const SM::Polyhedra_Group& g = group(1);
  EXPECT_EQ(g.centre_label.view(), "Fe1       ");
  ASSERT_EQ(g.polyhedra.size(), 1);
  EXPECT_TRUE(g.polyhedra(1).edges);
  EXPECT_EQ(g.polyhedra(1).edge_colour, (V3{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(g.polyhedra(1).edge_width, 1.0f);
  std::vector<SG::Placement> out;
  SG::polyhedra_placements(scene, g, out);
  ASSERT_EQ(out.size(), 2u);  // x = -0.1 and 0.9, not 1.9
  EXPECT_NEAR(out[0].centre(1), -0.1f, 1e-6f);
  EXPECT_NEAR(out[1].centre(1), 0.9f, 1e-6f);
  EXPECT_EQ(placed_x(g), (std::vector<int>{-1, 0}));
  BX::set_scene_box(scene, -2.5f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f);
  EXPECT_EQ(placed_x(g), (std::vector<int>{-3, -2, -1, 0}));
  SG::add_polyhedra_group(scene, "Fe2", false, SM::Colour{1.0f, 0.0f, 0.0f, 0.5f}, false, V3{0.0f, 0.0f, 1.0f}, 2.0f);
  const SM::Polyhedra_Group& g2 = group(2);
  EXPECT_FALSE(g2.polyhedra(1).edges);
  EXPECT_EQ(g2.polyhedra(1).edge_colour, (V3{0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(g2.polyhedra(1).edge_width, 2.0f);
  EXPECT_EQ(g2.polyhedra(1).face_colour(4), 0.5f);
  BX::set_scene_box(scene, -0.15f, 2.5f, -0.15f, 1.15f, -0.15f, 1.15f);
  EXPECT_EQ(placed_x(g2), (std::vector<int>{0, 1, 2}));  // 0.1, 1.1, 2.1; -0.9 is outside
}

TEST_F(PolyhedraGroups, HiddenRepeatedAndRemovedGroups) {
  SG::add_polyhedra_group(scene, "Fe1", true);
  SG::add_polyhedra_group(scene, "Fe1", false);
  SG::add_polyhedra_group(scene, "Fe2", false);
  ASSERT_EQ(SG::group_count(scene), 3);
  EXPECT_EQ(scene.polyhedra.compiled.group_lists, 3);
  EXPECT_EQ(scene.polyhedra.compiled.scene_list_groups,
            (std::vector<const SM::Polyhedra_Group*>{&group(2), &group(3)}));
  const long scenes = scene.polyhedra.compiled.scene_lists;
  SG::delete_polyhedra_group(scene, 0);
  SG::delete_polyhedra_group(scene, 4);
  EXPECT_EQ(SG::group_count(scene), 3);
  EXPECT_EQ(scene.polyhedra.compiled.scene_lists, scenes);
  const SM::Polyhedra_Group* third = &group(3);
  SG::delete_polyhedra_group(scene, 2);
  ASSERT_EQ(SG::group_count(scene), 2);
  EXPECT_EQ(scene.polyhedra.compiled.scene_lists, scenes + 1);
  EXPECT_EQ(scene.polyhedra.compiled.scene_list_groups, std::vector<const SM::Polyhedra_Group*>{third});
  SG::delete_polyhedra_group(scene, 2);  // the last: its predecessor becomes the tail
  SG::add_polyhedra_group(scene, "Fe2", false);
  ASSERT_EQ(SG::group_count(scene), 2);
  EXPECT_EQ(group(2).centre_label.view(), "Fe2       ");
  SG::delete_all_polyhedra_groups(scene);
  EXPECT_EQ(SG::group_count(scene), 0);
  EXPECT_FALSE(SG::scene_list_exists(scene));
  EXPECT_TRUE(scene.polyhedra.compiled.scene_list_groups.empty());
}

TEST_F(PolyhedraGroups, OnlyAChangeOfBoxCellOrSymmetryRecompilesTheGroups) {
  SG::add_polyhedra_group(scene, "Fe1", false);
  SG::add_polyhedra_group(scene, "Fe2", false);
  const long lists = scene.polyhedra.compiled.group_lists;
  for (int frame = 0; frame < 3; ++frame) SG::draw_polyhedra(scene);  // turning or zooming the view: no flag
  EXPECT_EQ(scene.polyhedra.compiled.group_lists, lists);
  scene.box_changed = true;
  SG::draw_polyhedra(scene);
  EXPECT_EQ(scene.polyhedra.compiled.group_lists, lists + 2);
  scene.box_changed = false;
  scene.cell_changed = true;
  SG::draw_polyhedra(scene);
  EXPECT_EQ(scene.polyhedra.compiled.group_lists, lists + 4);
}

}  // namespace

// A drawing target that keeps the corners of every hull compiled, by list name.
class Hull_Recorder final : public Scene_Drawing::Target {
 public:
  std::map<unsigned, vx::rt::Mat<float>> hulls;
  unsigned new_lists(int count) override {
    const unsigned first = next_;
    next_ += static_cast<unsigned>(count);
    return first;
  }
  void delete_lists(unsigned, int) override {}
  void call_list(unsigned) override {}
  void compile_calls(unsigned, const std::vector<unsigned>&) override {}
  void compile_shifted_calls(unsigned, const std::vector<std::pair<V3, unsigned>>&) override {}
  void compile_spheres(unsigned, const Scene_Drawing::Colour&, float, const std::vector<V3>&) override {}
  void compile_half_cylinders(unsigned, const std::vector<Scene_Drawing::Half_Cylinder>&) override {}
  void compile_hull(unsigned list, const vx::rt::Mat<float>& corners, const Scene_Drawing::Colour&, bool, const V3&,
                    float) override {
    hulls[list] = corners;
  }
  void prepare_atom_sphere() override {}
  void prepare_bond_cylinder() override {}
  void prepare_moment_arrow() override {}
  void compile_magnetic_atom(const SM::Scene_Magnetic_Atom&, const std::vector<Scene_Moments::Arrow>&) override {}
  void compile_cell_lists(SM::Scene_Cell&, SM::Scene_Axes&) override {}

 private:
  unsigned next_ = 1;
};

// A new cell moves the ligands with their atoms and is held to the bond rule: with a stretched from 3.905 to 6 the
// two oxygens along a stand 3 angstrom from the centre, outside the rule of 1.5 to 2.2, and the polyhedron drawn
// after it is the square of the four left, 1.9525 from the centre (3, 1.9525, 1.9525).
TEST_F(ScenePolyhedra, ANewCellCompilesThePolyhedraAgainOnTheLigandsItsRuleFinds) {
  Hull_Recorder recorder;
  Scene_Drawing::bind_target(scene, &recorder);
  Scene_Drawing::set_scene_cell(scene, V3{3.905f, 3.905f, 3.905f}, V3{90.0f, 90.0f, 90.0f});
  BX::set_scene_space_group(scene, "P m -3 m");
  SA::add_scene_atom(scene, "Ti1", "Ti", V3{0.5f, 0.5f, 0.5f}, 0.5f, 0.6f, false);
  SA::add_scene_atom(scene, "O1", "O", V3{0.5f, 0.5f, 0.0f}, 0.5f, 0.5f, false);
  SB::add_bonds_by_labels(scene, "Ti1", "O1", 1.5f, 2.2f, 1.0f, false);
  SG::add_polyhedra_group(scene, "Ti1", false, std::nullopt, true, V3{0.0f, 0.0f, 0.0f}, 1.0f);
  ASSERT_EQ(SG::group_count(scene), 1);
  const unsigned list = group(1).polyhedra(1).display_lists(1);
  ASSERT_NE(list, 0u);
  // From the centre (a/2, a/2, a/2).
  const auto distances = [&](const vx::rt::Mat<float>& corners, float half) {
    std::vector<float> d;
    for (int k = 1; k <= corners.cols(); ++k) {
      const float x = corners(1, k) - half, y = corners(2, k) - half, z = corners(3, k) - half;
      d.push_back(std::sqrt(x * x + y * y + z * z));
    }
    return d;
  };
  ASSERT_EQ(recorder.hulls.count(list), 1u);
  EXPECT_EQ(recorder.hulls[list].cols(), 6);
  for (float d : distances(recorder.hulls[list], 1.9525f)) EXPECT_NEAR(d, 1.9525f, 2e-3f);
  recorder.hulls.clear();
  SG::change_scene_cell(scene, V3{6.0f, 3.905f, 3.905f}, V3{90.0f, 90.0f, 90.0f});
  SG::draw_polyhedra(scene);
  Scene_Drawing::bind_target(scene, nullptr);
  ASSERT_EQ(SG::group_count(scene), 1);
  const unsigned renewed = group(1).polyhedra(1).display_lists(1);
  ASSERT_EQ(recorder.hulls.count(renewed), 1u) << "the polyhedron is compiled again with the new cell";
  const vx::rt::Mat<float>& corners = recorder.hulls[renewed];
  ASSERT_EQ(corners.cols(), 4);
  // Every corner on an oxygen's place (within the offset that keeps a position off the cell's origin).
  for (int k = 1; k <= corners.cols(); ++k) {
    const float x = corners(1, k) - 3.0f, y = corners(2, k) - 1.9525f, z = corners(3, k) - 1.9525f;
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.9525f, 2e-3f) << "corner " << k;
  }
}
