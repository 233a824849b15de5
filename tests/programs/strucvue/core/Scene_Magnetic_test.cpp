// The magnetic structure of the scene without a display: the symmetry store and its k-vector edits, the reader of a
// magnetic operator's phase, the lattice points of the seven letters, spreading an atom over its sites, and which
// lists adding, hiding and deleting compile.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs/strucvue/core/scene_lists_support.hpp"
#include "scene/Magnetic_Moments.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Magnetic.hpp"

namespace {
// The scene the cases of this file share, as a window has its one scene.
Scene_Model::Scene scene;
}  // namespace

namespace {

namespace SG = Scene_Magnetic;
namespace SM = Scene_Model;
using V3 = vx::rt::V3<float>;
using C = std::complex<float>;

// Each case starts and ends with an empty scene. The scene outlives the cases, so without this the
// atoms, symmetry and compile counts of one case would enter the exact counts another one checks.
class SceneMagnetic : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  // The compile records are reset after the deletions, so whatever those add to the counts is
  // wiped too. It is static and callable from a case body, because a case that loops over table
  // rows has to empty the scene between rows itself.
  static void clear() {
    SG::delete_all_magnetic_atoms(scene);
    SG::free_magnetic_symmetry(scene);
    scene.magnetic_atoms.compiled = SG::Compile_Record{};
    scene.moment_lists = Scene_Drawing::Moment_Compile_Record{};
    scene_lists_test::clear_scene(scene);
  }
  // The counts passed on come from k and symm. The length of msym is not passed, so a case can
  // give fewer magnetic texts than operators times nset and look at how the store fills the rest.
  static void store(const char* lattice, std::vector<V3> k, std::vector<std::string> symm,
                    std::vector<std::string> msym, int nset = 1) {
    SG::store_magnetic_symmetry(scene, lattice, k, symm, msym, static_cast<int>(k.size()),
                                static_cast<int>(symm.size()),
                                nset);
  }
  // Both indices count from 1, so the defaults pick the first k-vector and the first set of
  // magnetic operators.
  static SG::Component_Input component(SM::Complex3 s, int k_index = 1, float phase = 0.0f) {
    SG::Component_Input c;
    c.k_index = k_index;
    c.set_index = 1;
    c.coefficient = s;
    c.phase = phase;
    return c;
  }
  // Returns the new tail of the scene's atom list by reference, not a copy. The reference is good
  // until that atom is deleted or clear() runs.
  static SM::Scene_Magnetic_Atom& add(V3 position, std::vector<SG::Component_Input> comps,
                                      const SG::Drawing_Options& options = {}) {
    SG::add_magnetic_atom(scene, "Fe1", "Fe", position, comps, 1.0f, false, true, static_cast<int>(comps.size()),
                          options);
    return *SG::last_magnetic_atom(scene);
  }
  // Real and imaginary parts are checked apart with a tolerance of 1e-5, since the turned
  // coefficients carry float rounding. The checks are non-fatal, so one wrong component does not
  // hide the others.
  static void expect_near(const SM::Complex3& got, const SM::Complex3& want, const std::string& what) {
    // A Complex3 is indexed from 0 with brackets, while a V3 is indexed from 1 with parentheses.
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(got[i].real(), want[i].real(), 1e-5f) << what << " component " << i;
      EXPECT_NEAR(got[i].imag(), want[i].imag(), 1e-5f) << what << " component " << i;
    }
  }
};

TEST_F(SceneMagnetic, StoreTakesCountsAndPadsOrCutsTexts) {
  store("Cxyz", {V3{0.5f, 0.0f, 0.0f}}, {"x,y,z", std::string(100, 'x')}, {"u,v,w,0.0"});
  // A reference, so the checks after the second store call below see the new contents.
  const SM::Magnetic_Symmetry_Store& m = scene.magnetic_symmetry;
  EXPECT_EQ(m.mag_lattice, 'C');
  ASSERT_EQ(m.mag_k_vectors.size(), 1u);
  ASSERT_EQ(m.mag_symm_texts.size(), 2u);
  // Texts have a fixed width of 80: the 100 characters given are cut to the first 80.
  EXPECT_EQ(m.mag_symm_texts[1].view(), std::string(80, 'x'));
  // Two operators of one set: the second magnetic text was not given and stays blank.
  ASSERT_EQ(m.mag_msym_texts.size(), 2u);
  EXPECT_EQ(m.mag_msym_texts[1].view(), std::string(80, ' '));

  // Counts below 0 count as 0.
  SG::store_magnetic_symmetry(scene, "P", {V3{1, 1, 1}}, {"x,y,z"}, {"u,v,w,0"}, -3, -1, -2);
  // The counts win over the vectors: one k-vector and one text of each kind were passed, yet
  // nothing is kept.
  EXPECT_TRUE(m.mag_k_vectors.empty() && m.mag_symm_texts.empty() && m.mag_msym_texts.empty());
  EXPECT_EQ(m.sets, 0);
}

TEST_F(SceneMagnetic, KVectorEditsKeepOrderAndIgnoreRowsOutsideTheStore) {
  SG::delete_k_vector(scene, 1);  // nothing stored: nothing happens
  SG::add_k_vector(scene, V3{0.1f, 0, 0});
  SG::add_k_vector(scene, V3{0.2f, 0, 0});
  SG::add_k_vector(scene, V3{0.3f, 0, 0});
  // Rows count from 1, so with three rows stored both 0 and 4 lie outside and the three stay as
  // they are.
  SG::delete_k_vector(scene, 0);
  SG::delete_k_vector(scene, 4);
  SG::replace_k_vector(scene, 4, V3{9, 9, 9});
  ASSERT_EQ(scene.magnetic_symmetry.mag_k_vectors.size(), 3u);
  // The later rows move up: 0.1, 0.2, 0.3 becomes 0.2, 0.3, so row 1 now holds what was row 2.
  SG::delete_k_vector(scene, 1);
  ASSERT_EQ(scene.magnetic_symmetry.mag_k_vectors.size(), 2u);
  EXPECT_FLOAT_EQ(scene.magnetic_symmetry.mag_k_vectors[0](1), 0.2f);
  EXPECT_FLOAT_EQ(scene.magnetic_symmetry.mag_k_vectors[1](1), 0.3f);
  SG::replace_k_vector(scene, 2, V3{0, 0, 0.5f});
  EXPECT_FLOAT_EQ(scene.magnetic_symmetry.mag_k_vectors[1](3), 0.5f);
}

TEST_F(SceneMagnetic, MagneticOperatorGivesTheMatrixAndTheRealPhase) {
  struct Case {
    const char* text;
    int diagonal;  // every diagonal element, off-diagonal ones 0
    float phase;
  };
  // A leading word such as msym is passed over, and a negative phase is kept as it is, not brought
  // into 0 to 1. A phase that is no number reads as 0, and a text that is no operator gives the
  // identity with phase 0.
  for (const Case& c : {Case{"u,v,w,0.0", 1, 0.0f}, Case{"-u,-v,-w,0.5", -1, 0.5f},
                        Case{"msym -u,-v,-w,0.25", -1, 0.25f}, Case{"u,v,w,-1", 1, -1.0f},
                        Case{"u,v,w,half", 1, 0.0f}, Case{"not an operator", 1, 0.0f}, Case{"", 1, 0.0f}}) {
    const SG::Magnetic_Operator op = SG::read_magnetic_operator(c.text);
    EXPECT_FLOAT_EQ(op.phase, c.phase) << c.text;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(op.matrix(i, j), i == j ? c.diagonal : 0) << c.text;
    }
  }
  // The diagonal cases above look the same when transposed; this one does not. Row 1 is the new u,
  // which is v, so the 1 stands at (1, 2); row 2 is -u, so the -1 stands at (2, 1).
  const SG::Magnetic_Operator mixed = SG::read_magnetic_operator("v,-u,w,0.125");
  EXPECT_EQ(mixed.matrix(1, 2), 1);
  EXPECT_EQ(mixed.matrix(2, 1), -1);
  EXPECT_EQ(mixed.matrix(1, 1), 0);
  EXPECT_FLOAT_EQ(mixed.phase, 0.125f);
}

// The seven lattice letters against cctbx's lattice translations, as sets; another letter is the origin alone.
TEST_F(SceneMagnetic, LatticePointsEqualCctbxTranslations) {
  std::ifstream in(VX_TEST_DATA_DIR "/programs/strucvue/lattice_translations_cctbx.txt");
  ASSERT_TRUE(in) << "missing fixture";
  std::string line;
  int letters = 0;
  // Blank means no letter has been read yet, which makes the check at the first L line do nothing.
  char letter = ' ';
  std::vector<V3> want;
  // Compares the block of T lines gathered so far with the code's points for that letter. A failed
  // ASSERT leaves only this lambda, so the reading goes on with the next letter.
  auto check = [&]() {
    if (letter == ' ') return;
    ++letters;
    const std::vector<V3> got = SG::lattice_translations(letter);
    ASSERT_EQ(got.size(), want.size()) << letter;
    // The order of the points is free: equal sizes together with a match for every wanted point
    // make the two sets equal. Coordinates are compared as they stand, without wrapping by whole
    // cells.
    for (const V3& w : want) {
      bool found = false;
      for (const V3& g : got) {
        found = found || (std::abs(g(1) - w(1)) < 1e-4f && std::abs(g(2) - w(2)) < 1e-4f &&
                          std::abs(g(3) - w(3)) < 1e-4f);
      }
      EXPECT_TRUE(found) << letter << " misses " << w(1) << " " << w(2) << " " << w(3);
    }
  };
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "L") {
      // A new letter closes the block before it, so the check has to run before letter and want
      // are overwritten.
      check();
      s >> letter;
      want.clear();
    } else if (tag == "T") {
      V3 t{};
      s >> t(1) >> t(2) >> t(3);
      want.push_back(t);
    }
  }
  // No L line follows the last block, so it is checked here.
  check();
  EXPECT_EQ(letters, 7);
  // Letters are case-sensitive: a lower-case p counts as another letter.
  for (char other : {'X', ' ', 'p', 'S'}) EXPECT_EQ(SG::lattice_translations(other).size(), 1u) << other;
}

TEST_F(SceneMagnetic, SpreadingCases) {
  // The three components are real, imaginary and mixed, so a swapped component or a lost imaginary
  // part shows up.
  const SM::Complex3 s{C(1.0f, 0.0f), C(0.0f, -2.0f), C(0.5f, 0.25f)};
  const SM::Complex3 minus_s{-s[0], -s[1], -s[2]};
  struct Case {
    const char* what;
    const char* lattice;
    V3 k;
    const char* msym;
    std::vector<SM::Complex3> sites;  // the expected site coefficients in site order
  };
  // For C with k = (1, 0, 0) the centring (1/2, 1/2, 0) gives k.t = 0.5, and half a cycle is a
  // factor of -1. For -u,-v,-w with phase 0.5 the matrix and the half cycle each give -1, and the
  // product is S again.
  const std::vector<Case> cases{
      {"P, identity, phase 0", "P", V3{0.5f, 0, 0}, "u,v,w,0.0", {s}},
      {"C, k = 0", "C", V3{0, 0, 0}, "u,v,w,0.0", {s, s}},
      {"C, k = (1, 0, 0): the centred site turns by half a cycle", "C", V3{1, 0, 0}, "u,v,w,0.0", {s, minus_s}},
      {"-u,-v,-w with phase 0.5 gives S back", "P", V3{0, 0, 0}, "-u,-v,-w,0.5", {s}},
      {"-u,-v,-w with phase 0 gives -S", "P", V3{0, 0, 0}, "-u,-v,-w,0", {minus_s}},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole case, not per row, so the atoms of the previous row are
    // removed here.
    clear();
    store(c.lattice, {c.k}, {"x,y,z"}, {c.msym});
    const SM::Scene_Magnetic_Atom& a = add(V3{0.1f, 0.2f, 0.3f}, {component(s)});
    ASSERT_EQ(a.site_positions.size(), c.sites.size()) << c.what;
    ASSERT_EQ(a.components.size(), 1u);
    for (std::size_t m = 0; m < c.sites.size(); ++m) {
      expect_near(a.components[0].site_coefficients[m], c.sites[m], std::string(c.what) + " site " +
                                                                          std::to_string(m + 1));
    }
    // Only the site coefficients are turned; the component keeps the coefficient it was given.
    expect_near(a.components[0].coefficient, s, c.what);
  }
}

TEST_F(SceneMagnetic, PositionIsReducedAndThePhaseMovesWithIt) {
  store("P", {V3{0.5f, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"});
  // The position becomes (0.25, 0.25, 0.5), a shift of -1 along x and +1 along y.
  const SM::Scene_Magnetic_Atom& a = add(V3{1.25f, -0.75f, 0.5f}, {component({C(1, 0), C(0, 0), C(0, 0)}, 1, 0.1f)});
  EXPECT_NEAR(a.position(1), 0.25f, 1e-6f);
  EXPECT_NEAR(a.position(2), 0.25f, 1e-6f);
  // The phase moves by k times the shift: 0.5 * -1 = -0.5, so 0.1 becomes -0.4 and is not wrapped
  // back to a positive value. The shift along y adds nothing because k has no y part.
  EXPECT_NEAR(a.components[0].phase, 0.1f - 0.5f, 1e-6f);
}

// Sites: lattice points outside, operators inside, reduced into the cell; the site's own cell shift enters the phase.
TEST_F(SceneMagnetic, SitesRunOverLatticePointsThenOperators) {
  store("I", {V3{0, 0, 1}}, {"x,y,z", "-x,-y,z+1/2"}, {"u,v,w,0", "-u,-v,w,0"});
  const SM::Complex3 s{C(0, 0), C(0, 0), C(1, 0)};
  const SM::Scene_Magnetic_Atom& a = add(V3{0.1f, 0.2f, 0.75f}, {component(s)});
  ASSERT_EQ(a.site_positions.size(), 4u);
  // Two lattice points times two operators. The last site, for example, is (-0.1, -0.2, 1.25) +
  // (1/2, 1/2, 1/2) = (0.4, 0.3, 1.75), reduced to (0.4, 0.3, 0.75).
  const V3 want[4] = {V3{0.1f, 0.2f, 0.75f}, V3{0.9f, 0.8f, 0.25f}, V3{0.6f, 0.7f, 0.25f}, V3{0.4f, 0.3f, 0.75f}};
  for (int m = 0; m < 4; ++m) {
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a.site_positions[m](i), want[m](i), 1e-5f) << m << " " << i;
  }
  // k = (0, 0, 1): the site reduced from z = 1.25 to 0.25 (d' = -1) turns by a whole cycle, the body centre
  // (1/2 along z) by half a cycle; the second operator keeps the z component.
  expect_near(a.components[0].site_coefficients[1], s, "z + 1/2 reduced");
  expect_near(a.components[0].site_coefficients[2], {C(0, 0), C(0, 0), C(-1, 0)}, "body centre");
}

TEST_F(SceneMagnetic, NoSymmetryGivesNoSitesAndBadIndicesAreSkipped) {
  const SM::Complex3 s{C(1, 0), C(0, 0), C(0, 0)};
  // No symmetry is stored at this point. The atom and its component are still added, just without
  // sites.
  SM::Scene_Magnetic_Atom& bare = add(V3{0.1f, 0.1f, 0.1f}, {component(s)});
  EXPECT_TRUE(bare.site_positions.empty());
  EXPECT_TRUE(bare.components[0].site_coefficients.empty());
  EXPECT_EQ(bare.list_count, 1);

  store("F", {V3{0.5f, 0.5f, 0.5f}}, {"x,y,z"}, {"u,v,w,0"});
  // One k-vector and one set are stored, so k index 3 and set index 2 point past the end.
  SG::Component_Input no_k = component(s, 3);
  SG::Component_Input no_set = component(s);
  no_set.set_index = 2;
  SG::Component_Input fine = component(s);
  // Unusable components keep their places in the atom, so the usable one is still found at index
  // 2.
  const SM::Scene_Magnetic_Atom& a = add(V3{0, 0, 0}, {no_k, no_set, fine});
  ASSERT_EQ(a.components.size(), 3u);
  EXPECT_FALSE(SG::component_usable(scene, a.components[0]));
  EXPECT_FALSE(SG::component_usable(scene, a.components[1]));
  EXPECT_TRUE(SG::component_usable(scene, a.components[2]));
  for (int c = 0; c < 2; ++c) {
    for (const SM::Complex3& z : a.components[c].site_coefficients) expect_near(z, SM::Complex3{}, "skipped");
  }
  // The F centring (0, 1/2, 1/2) with k = (1/2, 1/2, 1/2) turns by half a cycle.
  ASSERT_EQ(a.site_positions.size(), 4u);
  // With a single operator, site index 1 is the second lattice point, and k.t = 1/4 + 1/4 = 1/2.
  expect_near(a.components[2].site_coefficients[1], {C(-1, 0), C(0, 0), C(0, 0)}, "F centring");
}

TEST_F(SceneMagnetic, DrawingFlagsAndListCounts) {
  store("C", {V3{0, 0, 0}}, {"x,y,z", "-x,-y,-z"}, {"u,v,w,0", "u,v,w,0"});
  SG::Component_Input c = component({C(1, 0), C(0, 0), C(0, 0)});
  c.colour = SM::Colour{0.1f, 0.2f, 0.3f, 1.0f};
  const SM::Scene_Magnetic_Atom& plain = add(V3{0.1f, 0.1f, 0.1f}, {c});
  EXPECT_FALSE(plain.envelope);
  EXPECT_EQ(plain.list_count, 1);
  // Without an envelope the colours are a plain grey, not the component's colour.
  EXPECT_FLOAT_EQ(plain.envelope_colour(1), 0.4f);
  EXPECT_FLOAT_EQ(plain.edge_colour(2), 0.4f);
  EXPECT_FLOAT_EQ(plain.edge_width, 1.0f);

  SG::Drawing_Options o;
  o.envelope = true;
  const SM::Scene_Magnetic_Atom& env = add(V3{0.1f, 0.1f, 0.1f}, {c}, o);
  // The C centring and two operators give four sites: one list for each site's envelope and one
  // more for the atom.
  EXPECT_EQ(env.list_count, 4 + 1);
  // With an envelope the colour comes from the component, but its alpha is 0.5 instead of the
  // component's 1.
  EXPECT_FLOAT_EQ(env.envelope_colour(3), 0.3f);
  EXPECT_FLOAT_EQ(env.envelope_colour(4), 0.5f);
  EXPECT_FALSE(env.edge);
  EXPECT_FLOAT_EQ(env.edge_colour(1), 0.0f);
  EXPECT_FLOAT_EQ(env.edge_width, 2.0f);

  // The options still have the envelope switched on, so edges add a second list per site: 2 * 4 +
  // 1 = 9.
  o.edge = true;
  o.edge_width = 3.0f;
  const SM::Scene_Magnetic_Atom& edged = add(V3{0.1f, 0.1f, 0.1f}, {c}, o);
  EXPECT_EQ(edged.list_count, 2 * 4 + 1);
  EXPECT_FLOAT_EQ(edged.edge_width, 3.0f);
}

TEST_F(SceneMagnetic, HidingAndDeletingChangeTheSceneList) {
  store("P", {V3{0, 0, 0}}, {"x,y,z"}, {"u,v,w,0"});
  const SM::Complex3 s{C(1, 0), C(0, 0), C(0, 0)};
  const SM::Scene_Magnetic_Atom* first = &add(V3{0, 0, 0}, {component(s)});
  const SM::Scene_Magnetic_Atom* second = &add(V3{0.5f, 0, 0}, {component(s)});
  const SM::Scene_Magnetic_Atom* third = &add(V3{0, 0.5f, 0}, {component(s)});
  // These two are running counts of compilations, one per added atom here, while scene_list_atoms
  // holds what the scene list shows at present.
  EXPECT_EQ(scene.magnetic_atoms.compiled.scene_lists, 3);
  EXPECT_EQ(scene.moment_lists.atom_lists, 3);
  EXPECT_EQ(scene.magnetic_atoms.compiled.scene_list_atoms.size(), 3u);

  // Hiding empties the compiled list but leaves the atoms in the scene, so they can be shown
  // again.
  SG::set_magnetic_atoms_hidden(scene, true);
  EXPECT_TRUE(scene.magnetic_atoms.compiled.scene_list_atoms.empty());
  EXPECT_EQ(SG::magnetic_atom_count(scene), 3);
  SG::set_magnetic_atoms_hidden(scene, false);
  EXPECT_EQ(scene.magnetic_atoms.compiled.scene_list_atoms.size(), 3u);

  // Each of the three atoms is compiled once more, and the running count goes from 3 to 6.
  SG::rebuild_magnetic_atom_lists(scene);
  EXPECT_EQ(scene.moment_lists.atom_lists, 6);

  // Atoms are numbered from 1 in list order; 0 and 4 lie outside and change nothing.
  SG::delete_magnetic_atom(scene, 0);
  SG::delete_magnetic_atom(scene, 4);
  EXPECT_EQ(SG::magnetic_atom_count(scene), 3);
  // Deleting the tail makes the one before it the tail: the next atom follows it.
  SG::delete_magnetic_atom(scene, 3);
  EXPECT_EQ(SG::last_magnetic_atom(scene), second);
  // The third atom is gone by now, so its pointer must not be followed from here on.
  const SM::Scene_Magnetic_Atom* fourth = &add(V3{0, 0, 0.5f}, {component(s)});
  EXPECT_EQ(second->next, fourth);
  // Deleting the first atom moves the head on to the second.
  SG::delete_magnetic_atom(scene, 1);
  EXPECT_EQ(scene.magnetic_atoms.head, second);
  (void)first;
  (void)third;

  SG::delete_all_magnetic_atoms(scene);
  EXPECT_EQ(scene.magnetic_atoms.head, nullptr);
  EXPECT_EQ(SG::last_magnetic_atom(scene), nullptr);
  EXPECT_FALSE(SG::magnetic_scene_list_exists(scene));
  // The count keeps running across deletions, so it is compared with its value just before the
  // call, not with 0.
  const long lists = scene.magnetic_atoms.compiled.scene_lists;
  SG::build_magnetic_scene_list(scene);  // nothing to list: nothing compiled
  EXPECT_EQ(scene.magnetic_atoms.compiled.scene_lists, lists);
}

// The stores' capacities and values far outside the usual: no crash, no hang.
TEST_F(SceneMagnetic, CapacitiesAndWildValues) {
  std::vector<std::string> symm(384, "-y,x-y,z+1/3");
  std::vector<std::string> msym(384 * 24, "-v,u-v,w,0.25");
  SG::store_magnetic_symmetry(scene, "F", {V3{1e6f, 0, 0}}, symm, msym, 1, 384, 24);
  std::vector<SG::Component_Input> comps(24, component({C(NAN, 0), C(1, 0), C(0, 1)}));
  // Only sizes are checked for this atom: a NaN never compares as near, and a k of 1e6 times a
  // shift of about 1e6 is far beyond the point where a float still holds a fraction of a cycle.
  const SM::Scene_Magnetic_Atom& a = add(V3{1e6f, -9.5f, 0.3f}, comps);
  // The 24 sets do not multiply the sites; only lattice points and operators do.
  EXPECT_EQ(a.site_positions.size(), 4u * 384u);
  EXPECT_EQ(a.components.size(), 24u);
  // ncomp beyond the given components is cut to them.
  SG::add_magnetic_atom(scene, "X", "Fe", V3{0, 0, 0}, {component({})}, 1.0f, false, false, 99);
  EXPECT_EQ(SG::last_magnetic_atom(scene)->components.size(), 1u);
  // A negative count is taken as 0, and the atom is still added, without components.
  SG::add_magnetic_atom(scene, "Y", "Fe", V3{0, 0, 0}, {component({})}, 1.0f, false, false, -1);
  EXPECT_TRUE(SG::last_magnetic_atom(scene)->components.empty());
}

}  // namespace
