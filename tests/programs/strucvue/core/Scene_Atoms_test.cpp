// The atoms of the scene without a display: sphere placements in the box and in a molecule, adding, changing,
// reading, listing, hiding, selecting and removing atoms, and which lists each change compiles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "programs/strucvue/core/scene_lists_support.hpp"
#include "math/orvl_math_general.hpp"
#include "scene/Element_Defaults.hpp"

namespace {
// The scene the cases of this file share, as a window has its one scene.
Scene_Model::Scene scene;
}  // namespace

namespace {

namespace BX = Scene_Box;
namespace MG = orvl_math_general;
namespace SA = Scene_Atoms;
namespace SM = Scene_Model;
using V3 = vx::rt::V3<float>;

class SceneAtoms : public ::testing::Test {
 protected:
  void SetUp() override { scene_lists_test::clear_scene(scene); }
  void TearDown() override { scene_lists_test::clear_scene(scene); }
  static SM::Scene_Atom& atom(int n) {
    SM::Scene_Atom* a = scene.atoms.head;
    for (int k = 1; k < n; ++k) a = a->next;
    return *a;
  }
  // The changes of one call, set field by field.
  template <typename Set>
  static SA::Atom_Changes changes(Set set) {
    SA::Atom_Changes c;
    set(c);
    return c;
  }
  static std::vector<V3> placed(int n) {
    std::vector<V3> out;
    SA::sphere_placements(scene, atom(n), out);
    return out;
  }
};

TEST_F(SceneAtoms, SpheresInTheDefaultBoxOfP1AndInAMolecule) {
  SA::add_scene_atom(scene, "A", "O", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "B", "O", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "C", "O", {0.1f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "D", "O", {0.15f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  ASSERT_TRUE(scene.space_group.has_value()) << "P 1 set for the first atom";
  EXPECT_EQ(scene.space_group->Multiplicity, 1);
  // The origin is stored as the offset 1e-4: a sphere at every corner of the cell, x slowest.
  const std::vector<V3> corners = placed(1);
  ASSERT_EQ(corners.size(), 8u);
  const float o = 1.0e-4f;
  EXPECT_EQ(corners[0], (V3{o, o, o}));
  EXPECT_EQ(corners[1], (V3{o, o, 1.0f + o}));
  EXPECT_EQ(corners[2], (V3{o, 1.0f + o, o}));
  EXPECT_EQ(corners[7], (V3{1.0f + o, 1.0f + o, 1.0f + o}));
  EXPECT_EQ(placed(2), std::vector<V3>{(V3{0.5f, 0.5f, 0.5f})});
  const float x = MG::modulo_lat(V3{0.1f, 0.5f, 0.5f})(1);  // 0.1 reduced into the cell
  EXPECT_EQ(placed(3), (std::vector<V3>{{x, 0.5f, 0.5f}, {x + 1.0f, 0.5f, 0.5f}}));
  // 0.15 + 1 lies on the limit 1.15 in single precision and is drawn.
  ASSERT_EQ(0.15f + 1.0f, SM::Default_Box_To);
  EXPECT_EQ(placed(4).size(), 2u);
  // A narrower box: its translations start at trunc(min) - 1 and end at trunc(max) + 1.
  BX::set_scene_box(scene, 1.2f, 3.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(placed(3), (std::vector<V3>{{x + 2.0f, 0.5f, 0.5f}}));
  BX::reset_scene_box(scene);
  // A molecule: one sphere at the given place, even outside the box.
  SA::delete_all_scene_atoms(scene);
  scene.molecule_mode = true;
  SA::add_scene_atom(scene, "M", "C", {3.5f, -2.0f, 7.25f}, 0.5f, 1.0f, false);
  EXPECT_EQ(placed(1), std::vector<V3>{(V3{3.5f, -2.0f, 7.25f})});
  // A radius of nothing or less draws nothing and is kept as given.
  scene.molecule_mode = false;
  SA::add_scene_atom(scene, "Z", "C", {0.5f, 0.5f, 0.5f}, 0.5f, 0.0f, false);
  SA::add_scene_atom(scene, "N", "C", {0.5f, 0.5f, 0.5f}, 0.5f, -1.0f, false);
  EXPECT_TRUE(placed(2).empty());
  EXPECT_TRUE(placed(3).empty());
  SA::Atom_Values v;
  SA::get_scene_atom(scene, 3, v);
  EXPECT_EQ(v.radius, -1.0f);
}

TEST_F(SceneAtoms, AddingChangingAndReadingAnAtom) {
  SA::add_scene_atom(scene, "Fe1", "Fe", {1.25f, -0.5f, 3.0f}, 0.5f, 0.75f, false);
  SA::add_scene_atom(scene, "O1", "O", {0.1f, 0.2f, 0.3f}, 0.5f, 1.26f, true, SM::Colour{0.1f, 0.2f, 0.3f, 1.0f});
  SA::Atom_Values v;
  SA::get_scene_atom(scene, 1, v);
  EXPECT_EQ(v.label, "Fe1");
  EXPECT_EQ(v.symbol, "Fe");
  EXPECT_EQ(v.position, (V3{0.25f, 0.5f, 0.0f}));
  EXPECT_EQ(v.reserved, 0.5f);
  EXPECT_EQ(v.colour, Element_Defaults::element_colour("Fe"));
  EXPECT_TRUE(v.colour_from_table);
  EXPECT_EQ(v.multiplicity, 1);
  SA::get_scene_atom(scene, 2, v);
  EXPECT_EQ(v.colour, (SM::Colour{0.1f, 0.2f, 0.3f, 1.0f}));
  EXPECT_FALSE(v.colour_from_table);
  EXPECT_TRUE(v.hidden);
  // No atom 0, -1 or 3: the defaults.
  for (int n : {0, -1, 3}) {
    SA::get_scene_atom(scene, n, v);
    EXPECT_EQ(v.label.view(), "???       ");
    EXPECT_EQ(v.symbol.view(), "??");
    EXPECT_EQ(v.position, (V3{0, 0, 0}));
    EXPECT_EQ(v.reserved, 0.0f);
    EXPECT_EQ(v.radius, 1.0f);
    EXPECT_FALSE(v.hidden);
    EXPECT_EQ(v.colour, (SM::Colour{0, 0, 0, 0}));
    EXPECT_EQ(v.multiplicity, 0);
    EXPECT_TRUE(v.colour_from_table);
  }
  // A new symbol alone keeps the colour and compiles nothing.
  scene.atoms.compiled = SA::Compile_Record{};
  SA::set_scene_atom(scene, 1, changes([](SA::Atom_Changes& c) { c.symbol = "O"; }));
  SA::get_scene_atom(scene, 1, v);
  EXPECT_EQ(v.symbol, "O");
  EXPECT_EQ(v.colour, Element_Defaults::element_colour("Fe"));
  EXPECT_EQ(scene.atoms.compiled.atom_lists, 0);
  EXPECT_EQ(scene.atoms.compiled.scene_lists, 0);
  // The table request takes the colour of the new symbol, and wins over a colour given with it.
  SA::set_scene_atom(scene, 1, changes([](SA::Atom_Changes& c) {
                          c.colour = SM::Colour{0, 1, 0, 1};
                          c.colour_from_table = true;
                        }));
  SA::get_scene_atom(scene, 1, v);
  EXPECT_EQ(v.colour, Element_Defaults::element_colour("O"));
  EXPECT_TRUE(v.colour_from_table);
  EXPECT_EQ(scene.atoms.compiled.atom_lists, 1);
  SA::set_scene_atom(scene, 1, changes([](SA::Atom_Changes& c) { c.colour = SM::Colour{0, 1, 0, 1}; }));
  SA::get_scene_atom(scene, 1, v);
  EXPECT_FALSE(v.colour_from_table);
  // A new position is expanded in the scene group; the stored position is as given.
  BX::set_scene_space_group(scene, "P -1");
  SA::set_scene_atom(scene, 2, changes([](SA::Atom_Changes& c) {
                          c.position = V3{0.2f, 0.2f, 0.2f};
                          c.hidden = false;
                        }));
  SA::get_scene_atom(scene, 2, v);
  EXPECT_EQ(v.multiplicity, 2);
  EXPECT_FALSE(v.hidden);
  // Numbers without an atom change nothing.
  SA::set_scene_atom(scene, 0, changes([](SA::Atom_Changes& c) { c.label = "X"; }));
  SA::set_scene_atom(scene, 9, changes([](SA::Atom_Changes& c) { c.label = "X"; }));
  SA::delete_scene_atom(scene, 0);
  SA::delete_scene_atom(scene, 9);
  EXPECT_EQ(SA::atom_count(scene), 2);
}

TEST_F(SceneAtoms, NameListsAndSelections) {
  int count = 0;
  vx::rt::Vec<vx::rt::Text<13>> names;
  SA::list_scene_atom_names(scene, count, names);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(names.size(), 1);
  EXPECT_EQ(names(1).view(), "-New atom-   ");
  SA::add_scene_atom(scene, "O1", "O", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.4f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "O1", "O", {0.6f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "o1", "o", {0.7f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
  SA::list_scene_atom_names(scene, count, names);
  EXPECT_EQ(count, 5);
  ASSERT_EQ(names.size(), 5);
  EXPECT_EQ(names(1).view(), "O O1         ");
  EXPECT_EQ(names(2).view(), "Fe Fe1       ");
  EXPECT_EQ(names(5).view(), "-New atom-   ");
  vx::rt::Vec<SM::Scene_Atom> sel;
  bool found = false;
  SA::select_atoms_by_label(scene, "O1", sel, found);
  EXPECT_TRUE(found);
  ASSERT_EQ(sel.size(), 2) << "case kept: o1 is another label";
  EXPECT_EQ(sel(1).position, scene.atoms.head->position);
  EXPECT_NEAR(sel(2).position(1), 0.6f, 1e-6f);
  EXPECT_EQ(sel(2).equivalent_positions.cols(), 1);
  EXPECT_EQ(sel(2).next, nullptr);
  SA::select_atoms_by_species(scene, "O ", sel, found);
  EXPECT_EQ(sel.size(), 2);
  SA::select_atoms_by_species(scene, "Fe", sel, found);
  EXPECT_EQ(sel.size(), 1);
  SA::select_atoms_by_label(scene, "Cu1", sel, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(sel.size(), 0);
  SA::select_atoms_by_label(scene, "", sel, found);
  EXPECT_FALSE(found);
  // Every atom is listed and selected: no capacity drops one.
  SA::delete_all_scene_atoms(scene);
  for (int k = 0; k < 10000; ++k) SA::add_scene_atom(scene, "C1", "C", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  SA::list_scene_atom_names(scene, count, names);
  EXPECT_EQ(count, 10001);
  SA::select_atoms_by_label(scene, "C1", sel, found);
  EXPECT_EQ(sel.size(), 10000);
}

TEST_F(SceneAtoms, HidingCompilesOnlyTheSceneListAndRemovalRecompilesIt) {
  for (const char* s : {"H ", "D ", "h ", "He", "O "}) {
    SA::add_scene_atom(scene, "X", s, {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  }
  EXPECT_EQ(scene.atoms.compiled.atom_lists, 5);
  EXPECT_EQ(scene.atoms.compiled.scene_lists, 5);
  scene.symmetry_changed = false;  // the first atom set P 1; a frame would have cleared it
  scene.atoms.compiled = SA::Compile_Record{};
  SA::set_hydrogens_hidden(scene, true);
  std::vector<bool> hidden;
  for (const SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) hidden.push_back(a->hidden);
  EXPECT_EQ(hidden, (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(scene.atoms.compiled.atom_lists, 0);
  EXPECT_EQ(scene.atoms.compiled.scene_lists, 1);
  EXPECT_EQ(scene.atoms.compiled.scene_list_atoms, (std::vector<const SM::Scene_Atom*>{&atom(3), &atom(4), &atom(5)}));
  SA::set_atoms_hidden(scene, true);
  EXPECT_TRUE(scene.atoms.compiled.scene_list_atoms.empty());
  SA::set_atoms_hidden(scene, false);
  EXPECT_EQ(scene.atoms.compiled.scene_lists, 3);
  EXPECT_EQ(scene.atoms.compiled.atom_lists, 0);
  // A frame recompiles every atom, hidden ones included, only after a change of box, cell or symmetry.
  SA::set_scene_atom(scene, 1, changes([](SA::Atom_Changes& c) { c.hidden = true; }));
  scene.atoms.compiled = SA::Compile_Record{};
  SA::draw_atoms(scene);
  EXPECT_EQ(scene.atoms.compiled.atom_lists, 0);
  scene.cell_changed = true;
  SA::draw_atoms(scene);
  EXPECT_EQ(scene.atoms.compiled.atom_lists, 5);
  EXPECT_EQ(scene.atoms.compiled.scene_lists, 0);
  scene.cell_changed = false;
  // Deleting atom 2 of the last three: the scene list is compiled again at once, without it.
  SA::delete_scene_atom(scene, 1);
  SA::delete_scene_atom(scene, 1);
  const SM::Scene_Atom* third = &atom(3);
  scene.atoms.compiled = SA::Compile_Record{};
  SA::delete_scene_atom(scene, 2);
  EXPECT_EQ(scene.atoms.compiled.scene_lists, 1);
  EXPECT_EQ(scene.atoms.compiled.scene_list_atoms, (std::vector<const SM::Scene_Atom*>{&atom(1), third}));
  EXPECT_EQ(SA::atom_count(scene), 2);
  // Removing the last atom moves the tail: a new atom is appended after the one before it.
  SA::delete_scene_atom(scene, 2);
  SA::add_scene_atom(scene, "New", "C", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  EXPECT_EQ(atom(2).label, "New");
  EXPECT_EQ(SA::atom_count(scene), 2);
}

// What a dialog's Cancel puts back: the atoms as copied, in order, each with its own fields (a position set outside
// the cell stays there, a colour of its own stays its own, a hidden atom hidden), expanded again; atoms that already
// hold the copy are left alone, nothing compiled.
TEST_F(SceneAtoms, TheAtomsPutBackAreTheCopiedOnesWithTheirOwnFields) {
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.0f, 0.0f, 0.0f}, 0.5f, 0.5f, false);
  SA::add_scene_atom(scene, "O1", "O", {0.5f, 0.0f, 0.0f}, 0.25f, 0.3f, false, SM::Colour{0.0f, 0.0f, 1.0f, 1.0f});
  SA::add_scene_atom(scene, "O2", "O", {0.0f, 0.5f, 0.0f}, 0.5f, 0.3f, true);
  SA::set_scene_atom(scene, 2, changes([](SA::Atom_Changes& c) { c.position = V3{1.25f, 0.0f, 0.0f}; }));
  const std::vector<SA::Atom_Values> copied = SA::scene_atom_values(scene);
  ASSERT_EQ(copied.size(), 3u);
  scene.rules_stale = false;
  scene.atoms.compiled = SA::Compile_Record{};
  SA::restore_scene_atoms(scene, copied);
  EXPECT_EQ(scene.atoms.compiled.atom_lists + scene.atoms.compiled.scene_lists, 0);
  EXPECT_FALSE(scene.rules_stale);

  SA::delete_scene_atom(scene, 1);
  SA::add_scene_atom(scene, "Cu9", "Cu", {0.25f, 0.25f, 0.25f}, 0.5f, 1.0f, false);
  SA::set_scene_atom(scene, 1, changes([](SA::Atom_Changes& c) { c.radius = 2.0f; }));
  scene.rules_stale = false;
  SA::restore_scene_atoms(scene, copied);
  ASSERT_EQ(SA::atom_count(scene), 3);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const SA::Atom_Values& want = copied[static_cast<size_t>(n - 1)];
    SA::Atom_Values got;
    SA::get_scene_atom(scene, n, got);
    EXPECT_EQ(got.label.view(), want.label.view());
    EXPECT_EQ(got.symbol.view(), want.symbol.view());
    EXPECT_EQ(got.position, want.position);
    EXPECT_EQ(got.reserved, want.reserved);
    EXPECT_EQ(got.radius, want.radius);
    EXPECT_EQ(got.hidden, want.hidden);
    EXPECT_EQ(got.colour, want.colour);
    EXPECT_EQ(got.colour_from_table, want.colour_from_table);
    EXPECT_EQ(got.multiplicity, 1);
  }
  EXPECT_EQ(atom(2).position(1), 1.25f);
  EXPECT_FALSE(atom(2).colour_from_table);
  EXPECT_TRUE(scene.rules_stale) << "the bond and polyhedron rules are searched again among the atoms put back";
  EXPECT_EQ(scene.atoms.compiled.scene_list_atoms, (std::vector<const SM::Scene_Atom*>{&atom(1), &atom(2)}));
  // None copied: the atoms go.
  SA::restore_scene_atoms(scene, {});
  EXPECT_EQ(SA::atom_count(scene), 0);
}

TEST_F(SceneAtoms, ANewGroupReexpandsEveryAtomAtTheNextFrame) {
  SA::add_scene_atom(scene, "A", "O", {0.2f, 0.3f, 0.4f}, 0.5f, 1.0f, false);
  scene.symmetry_changed = false;
  BX::set_scene_space_group(scene, "P -1");
  SA::draw_atoms(scene);
  EXPECT_EQ(atom(1).multiplicity, 2);
  EXPECT_EQ(placed(1).size(), 2u);
  // NaN and huge coordinates fail the box test: nothing is placed, nothing breaks.
  const float nan = std::nanf("");
  SA::add_scene_atom(scene, "B", "O", {nan, 0.5f, 0.5f}, 0.5f, 1.0f, false);
  SA::add_scene_atom(scene, "C", "O", {1e30f, -1e30f, 1e20f}, 0.5f, 1.0f, false);
  EXPECT_TRUE(placed(2).empty());
  EXPECT_LE(placed(3).size(), 27u * 2u);
  // A box with limits that are not numbers or far out places nothing or a bounded number.
  BX::set_scene_box(scene, nan, nan, 0.0f, 1.0f, 0.0f, 1.0f);
  EXPECT_TRUE(placed(1).empty());
  BX::set_scene_box(scene, -1e30f, 1e30f, 0.0f, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(placed(1).size(), 2u * 203u) << "translations -101 to 101";
}

}  // namespace
