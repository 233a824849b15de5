// Frames of atoms and bonds under a virtual X server, drawn into a 400 x 300 bitmap: one Fe-O bond seen side-on in
// the colours of its two ends, a hidden group that draws nothing and is still listed, atom spheres in the box, and
// the atom lists' culled spheres against GLU's at the same places.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "kit/kit_gl_case.hpp"
#include "kit/kit_test.hpp"
#include "programs/strucvue/core/scene_lists_support.hpp"
#include "programs/strucvue/scene_gl_support.hpp"
#include "programs/strucvue/session_support.hpp"
#include "scene/Scene_Box.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
[[maybe_unused]] Strucvue_View::Display& display = strucvue_test::session().display;
}  // namespace

namespace {

namespace BX = Scene_Box;
namespace GY = Strucvue_Glyphs;
namespace K = vx::kit;
namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;
namespace SM = Scene_Model;
namespace VW = Strucvue_View;
using V3 = vx::rt::V3<float>;

using scene_gl_test::Extent;
using scene_gl_test::Height;
using scene_gl_test::Width;
const double Pixels_Per_Angstrom = 150.0 / (1.3 * 5.0);
const SM::Colour Green{0.0f, 1.0f, 0.0f, 1.0f}, Blue{0.0f, 0.0f, 1.0f, 1.0f};

class SceneBondsGl : public scene_gl_test::Scene_Gl_Case {
};

// The atom lists cull their spheres' back faces: a turned frame of overlapping atoms in the box, at the fine and the
// coarse glyphs, against the same lists compiled again with GLU's spheres and no culling. Only silhouette pixels
// where a face turned away had won the depth test by a rounding may differ, by two levels at most.
TEST_F(SceneBondsGl, TheAtomListsCulledGiveThePixelsOfGluSpheres) {
  cubic_scene();
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.3f, 0.5f, 0.5f}, 0.5f, 3.0f, false, Green);
  SA::add_scene_atom(scene, "O1", "O", {0.45f, 0.6f, 0.4f}, 0.5f, 4.0f, false, Blue);
  SA::add_scene_atom(scene, "O2", "O", {0.1f, 0.2f, 0.8f}, 0.5f, 2.0f, false, SM::Colour{0.9f, 0.6f, 0.1f, 1.0f});
  Strucvue_Orientation::Quaternion q{0.8f, 0.3f, 0.5f, 0.141421f};
  const float n = std::sqrt(q(1) * q(1) + q(2) * q(2) + q(3) * q(3) + q(4) * q(4));
  for (int i = 1; i <= 4; ++i) q(i) /= n;
  GY::quaternion_to_gl_matrix(q, display.view.rotation);
  for (const bool coarse : {false, true}) {
    if (coarse) GY::set_coarse_glyphs(scene, display);
    const QImage ours = frame();
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricNormals(quadric, GLU_SMOOTH);
    const GLuint sphere = glGenLists(1);
    glNewList(sphere, GL_COMPILE);
    gluSphere(quadric, display.glyphs.sphere_radius, display.glyphs.sphere_slices, display.glyphs.sphere_slices);
    glEndList();
    gluDeleteQuadric(quadric);
    for (SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) {
      std::vector<V3> centres;
      SA::sphere_placements(scene, *a, centres);
      glNewList(a->list, GL_COMPILE);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, a->colour.data());
      for (const V3& f : centres) {
        V3 c;
        BX::frac_to_cart(scene, c, f);
        glPushMatrix();
        glTranslatef(c(1), c(2), c(3));
        glScalef(a->radius, a->radius, a->radius);
        glCallList(sphere);
        glPopMatrix();
      }
      glEndList();
    }
    const QImage glu = frame();
    const auto [differing, largest, lit] = kit_test::compare_frames(ours, glu);
    EXPECT_GT(lit, 3000) << coarse;
    EXPECT_LE(differing, 4) << "coarse " << coarse;
    EXPECT_LE(largest, 2) << "coarse " << coarse;
    glDeleteLists(sphere, 1);
    // The atom lists compiled as the viewer compiles them again, for the coarse frame.
    for (SM::Scene_Atom* a = scene.atoms.head; a; a = a->next) SA::build_atom_list(scene, *a);
  }
  GY::set_fine_glyphs(scene, display);
}

TEST_F(SceneBondsGl, AnFeOBondSideOnShowsEachEndsColourOnItsHalf) {
  cubic_scene();
  // Fe at x = 0.3, O at x = 0.7 on the line through the centre, along the screen's x axis.
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.3f, 0.5f, 0.5f}, 0.5f, 1.0f, false, Green);
  SA::add_scene_atom(scene, "O1", "O", {0.7f, 0.5f, 0.5f}, 0.5f, 1.0f, false, Blue);
  SA::set_atoms_hidden(scene, true);
  SB::add_bonds_by_labels(scene, "Fe1", "O1", 1.9f, 2.1f, 4.0f, false);
  ASSERT_EQ(SB::group_count(scene), 1);
  const QImage img = frame();
  const Extent g = where(img, green), b = where(img, blue);
  ASSERT_GT(g.n, 50) << "the iron half";
  ASSERT_GT(b.n, 50) << "the oxygen half";
  const double ppa = Pixels_Per_Angstrom;
  EXPECT_NEAR(g.x0, 200 - 1.0 * ppa, 3) << "the bond starts at Fe";
  EXPECT_NEAR(g.x1, 200, 3) << "and turns to oxygen's colour at the middle";
  EXPECT_NEAR(b.x0, 200, 3);
  EXPECT_NEAR(b.x1, 200 + 1.0 * ppa, 3) << "and ends at O";
  // The thickness: twice 0.05 angstrom times the radius 4.
  EXPECT_NEAR(g.y1 - g.y0 + 1, 2 * 0.05 * 4.0 * ppa, 3);
  EXPECT_NEAR((g.y0 + g.y1) / 2.0, 150, 2);
  // The 3-angstrom bond from O to Fe one cell on: its copies 0.7 -> 1.3 and -0.3 -> 0.3 each have one end outside
  // the box, so the group draws nothing.
  SB::delete_all_bond_groups(scene);
  SB::add_bonds_by_labels(scene, "O1", "Fe1", 2.9f, 3.1f, 4.0f, false);
  ASSERT_EQ(SB::group_count(scene), 1);
  const QImage across = frame();
  EXPECT_EQ(where(across, green).n, 0);
  EXPECT_EQ(where(across, blue).n, 0);
}

TEST_F(SceneBondsGl, AHiddenGroupDrawsNothingAndIsStillListed) {
  cubic_scene();
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.3f, 0.5f, 0.5f}, 0.5f, 1.0f, true, Green);
  SA::add_scene_atom(scene, "O1", "O", {0.7f, 0.5f, 0.5f}, 0.5f, 1.0f, true, Blue);
  SB::add_bonds_by_labels(scene, "Fe1", "O1", 1.9f, 2.1f, 4.0f, false);
  EXPECT_GT(where(frame(), green).n, 50);
  SB::set_bonds_hidden(scene, true);
  const QImage hidden = frame();
  EXPECT_EQ(where(hidden, green).n, 0);
  EXPECT_EQ(where(hidden, blue).n, 0);
  int count = 0;
  vx::rt::Vec<vx::rt::Text<22>> names;
  SB::list_bond_group_names(scene, count, names);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names(1).trimmed(), "Fe1--O1");
  // Shown again, then removed: the recompiled scene list calls nothing freed.
  SB::set_bonds_hidden(scene, false);
  EXPECT_GT(where(frame(), green).n, 50);
  SB::delete_bond_group(scene, 1);
  EXPECT_EQ(where(frame(), green).n, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneBondsGl, AtomSpheresAtTheirPlacesAndHiddenAtomsLeaveTheFrame) {
  cubic_scene();
  // The sphere of radius 0.3 x 2 angstrom at the centre, and one at x = 0.1 and 1.1 left and right of it.
  SA::add_scene_atom(scene, "A", "O", {0.5f, 0.5f, 0.5f}, 0.5f, 2.0f, false, Green);
  SA::add_scene_atom(scene, "B", "O", {0.1f, 0.5f, 0.5f}, 0.5f, 1.0f, false, Blue);
  const double ppa = Pixels_Per_Angstrom;
  const QImage img = frame();
  const Extent g = where(img, green), b = where(img, blue);
  EXPECT_NEAR(g.x1 - g.x0 + 1, 2 * 0.6 * ppa, 3);
  EXPECT_NEAR((g.x0 + g.x1) / 2.0, 200, 2);
  EXPECT_NEAR(b.x0, 200 - 2.0 * ppa - 0.3 * ppa, 3);
  EXPECT_NEAR(b.x1, 200 + 3.0 * ppa + 0.3 * ppa, 3);
  // Hiding compiles only the scene list; the frame then shows no sphere of A.
  const long atom_lists = scene.atoms.compiled.atom_lists;
  SA::set_scene_atom(scene, 1, [] {
    SA::Atom_Changes c;
    c.hidden = true;
    return c;
  }());
  EXPECT_EQ(where(frame(), green).n, 0);
  EXPECT_EQ(scene.atoms.compiled.atom_lists, atom_lists);
  // Deleting B: its spheres leave the very next frame.
  SA::delete_scene_atom(scene, 2);
  EXPECT_EQ(where(frame(), blue).n, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneBondsGl, AtomsAndBondsMadeWithoutATargetAppearOnceOneIsBound) {
  scene_lists_test::clear_scene(scene);
  VW::bind_gl(scene, display, false);
  cubic_scene();
  SA::add_scene_atom(scene, "Fe1", "Fe", {0.3f, 0.5f, 0.5f}, 0.5f, 1.0f, false, Green);
  SA::add_scene_atom(scene, "O1", "O", {0.7f, 0.5f, 0.5f}, 0.5f, 1.0f, true, Blue);
  SB::add_bonds_by_labels(scene, "Fe1", "O1", 1.9f, 2.1f, 4.0f, false);
  VW::bind_gl(scene, display, true);
  const QImage img = frame();
  EXPECT_GT(where(img, green).n, 200) << "the iron sphere and the iron half of the bond";
  EXPECT_GT(where(img, blue).n, 50) << "the oxygen half; the oxygen sphere is hidden";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
