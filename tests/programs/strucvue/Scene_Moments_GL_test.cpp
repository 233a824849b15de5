// A moment arrow under a virtual X server, drawn into a 400 x 300 bitmap: its colour on the shaft and head, the
// background behind the atom when the arrow starts at it.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QColor>
#include <QImage>

#include <vector>

#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "kit/kit_gl_case.hpp"
#include "kit/kit_test.hpp"
#include "programs/strucvue/core/scene_lists_support.hpp"
#include "programs/strucvue/scene_gl_support.hpp"
#include "programs/strucvue/session_support.hpp"
#include "scene/Scene_Magnetic.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
[[maybe_unused]] Strucvue_View::Display& display = strucvue_test::session().display;
}  // namespace

namespace {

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

class SceneMomentsGl : public scene_gl_test::Scene_Gl_Case {
};

TEST_F(SceneMomentsGl, AnArrowAlongAStartsAtItsAtom) {
  cubic_scene();
  scene.arrow_start = SM::Arrow_From_Atom;
  Strucvue_Glyphs::build_moment_arrow_list(scene, display);
  Scene_Magnetic::store_magnetic_symmetry(scene, "P", {V3{0, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"}, 1, 1, 1);
  Scene_Magnetic::Component_Input c;
  c.coefficient = {std::complex<float>(1, 0), std::complex<float>(0, 0), std::complex<float>(0, 0)};
  c.colour = Green;
  Scene_Magnetic::add_magnetic_atom(scene, "Fe1", "Fe", V3{0.5f, 0.5f, 0.5f}, {c}, 2.0f, false, true, 1);
  const QImage img = frame();
  const Extent g = where(img, green);
  ASSERT_GT(g.n, 30) << "the arrow";
  const double ppa = Pixels_Per_Angstrom;
  EXPECT_NEAR(g.x0, 200, 3) << "it starts at the atom";
  EXPECT_NEAR(g.x1, 200 + 2.0 * ppa, 3) << "and is 2 angstrom long";
  EXPECT_NEAR((g.y0 + g.y1) / 2.0, 150, 2);
  EXPECT_FALSE(green(QColor(img.pixel(200 - 20, 150)))) << "nothing behind the atom";
  EXPECT_TRUE(green(QColor(img.pixel(200 + 20, 150)))) << "the shaft";
  EXPECT_TRUE(green(QColor(img.pixel(static_cast<int>(200 + 1.9 * ppa), 150)))) << "the head";
  scene.arrow_start = SM::Arrow_Centred;
}

}  // namespace
