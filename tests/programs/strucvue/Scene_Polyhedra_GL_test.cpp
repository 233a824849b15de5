// A frame of one coordination tetrahedron under a virtual X server, drawn into a 400 x 300 bitmap: its translucent
// faces blend with the atom inside, its black edges are lines, and a removed group leaves the atom alone.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QColor>
#include <QImage>

#include <algorithm>

#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "kit/kit_gl_case.hpp"
#include "kit/kit_test.hpp"
#include "programs/strucvue/core/scene_lists_support.hpp"
#include "programs/strucvue/scene_gl_support.hpp"
#include "programs/strucvue/session_support.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
}  // namespace

namespace {

namespace K = vx::kit;
namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;
namespace SG = Scene_Polyhedra_Groups;
namespace SM = Scene_Model;
namespace VW = Strucvue_View;
using V3 = vx::rt::V3<float>;

using scene_gl_test::Extent;
using scene_gl_test::Height;
using scene_gl_test::Width;
// The default box of a 5-angstrom cell fits the field's 300-pixel height with 1.3 x 5 angstrom on each side of the middle.
const double Pixels_Per_Angstrom = 150.0 / (1.3 * 5.0);

class ScenePolyhedraGl : public scene_gl_test::Scene_Gl_Case {
 protected:
  static bool dark_near(const QImage& img, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const QColor c(img.pixel(x + dx, y + dy));
        if (c.red() < 60 && c.green() < 60 && c.blue() < 60) return true;
      }
    }
    return false;
  }
};

TEST_F(ScenePolyhedraGl, ATranslucentTetrahedronOverItsCentreAtomWithBlackEdges) {
  scene_lists_test::set_orthogonal_cell(scene, 5.0f, 5.0f, 5.0f);
  scene.cell->hidden = true;
  Scene_Box::reset_scene_box(scene);
  scene.box_changed = true;
  // A green silicon at the middle of the field, its four oxygens 1.73 angstrom away at alternate cube corners.
  SA::add_scene_atom(scene, "Si1", "Si", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false, SM::Colour{0.0f, 1.0f, 0.0f, 1.0f});
  const float d = 0.2f;
  const V3 corners[4] = {{0.5f + d, 0.5f + d, 0.5f + d}, {0.5f + d, 0.5f - d, 0.5f - d},
                         {0.5f - d, 0.5f + d, 0.5f - d}, {0.5f - d, 0.5f - d, 0.5f + d}};
  for (int k = 0; k < 4; ++k) SA::add_scene_atom(scene, "O" + std::to_string(k + 1), "O", corners[k], 0.5f, 1.0f, true);
  SB::add_bonds_by_species(scene, "Si", "O", 1.5f, 1.9f, 1.0f, true);
  const QImage alone = frame();
  // Beside the drawn diagonals of the tetrahedron, inside the sphere's 9 pixels.
  const int px = 206, py = 150;
  const QColor green(alone.pixel(px, py));
  ASSERT_GT(green.green(), 100);
  ASSERT_LT(green.red(), 20);
  SG::add_polyhedra_group(scene, "Si1", false, SM::Colour{1.0f, 0.0f, 0.0f, 0.5f}, true, V3{0.0f, 0.0f, 0.0f}, 2.0f);
  ASSERT_EQ(SG::group_count(scene), 1);
  const QImage both = frame();
  const QColor blended(both.pixel(px, py));
  EXPECT_GT(blended.red(), 40) << "the red face over the atom";
  EXPECT_GT(blended.green(), 40) << "the atom through the face";
  // The four corners project to (+-1, +-1) angstrom around the middle: the outline's edges and both diagonals.
  const int r = static_cast<int>(Pixels_Per_Angstrom + 0.5);
  EXPECT_TRUE(dark_near(both, 200, 150 - r)) << "the edge along the top";
  EXPECT_TRUE(dark_near(both, 200 + r, 150)) << "the edge on the right";
  EXPECT_TRUE(dark_near(both, 200 + r / 2, 150 - r / 2)) << "a diagonal";
  EXPECT_FALSE(dark_near(alone, 200, 150 - r));
  // Outside the tetrahedron's outline the background stays as it was.
  EXPECT_EQ(both.pixel(200, 150 - r - 10), alone.pixel(200, 150 - r - 10));
  SG::delete_polyhedra_group(scene, 1);
  const QImage again = frame();
  EXPECT_EQ(again.pixel(px, py), alone.pixel(px, py));
  EXPECT_FALSE(dark_near(again, 200, 150 - r));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
