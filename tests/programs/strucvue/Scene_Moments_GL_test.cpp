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
#include "programs/strucvue/scene_lists_support.hpp"
#include "scene/Scene_Magnetic.hpp"

namespace {

namespace K = vx::kit;
namespace SA = Scene_Atoms;
namespace SB = Scene_Bonds;
namespace SM = Scene_Model;
namespace VW = Strucvue_View;
using V3 = vx::rt::V3<float>;

constexpr int Width = 400, Height = 300;
const double Pixels_Per_Angstrom = 200.0 / (1.3 * 5.0);
const SM::Colour Green{0.0f, 1.0f, 0.0f, 1.0f}, Blue{0.0f, 0.0f, 1.0f, 1.0f};

struct Extent {
  int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1, n = 0;
};

class SceneMomentsGl : public kit_test::Gl_Case {
 protected:
  SceneMomentsGl() : Gl_Case(Width, Height) {}
  void SetUp() override {
    Gl_Case::SetUp();
    if (HasFatalFailure()) return;
    VW::gl_bound = true;
    Scene_Magnetic::delete_all_magnetic_atoms();
    Scene_Magnetic::free_magnetic_symmetry();
    scene_lists_test::clear_scene();
    VW::view = VW::View_State{};
    VW::view.window_width = Width;
    VW::view.window_height = Height;
    VW::init_gl_state();
  }
  void TearDown() override {
    Scene_Magnetic::delete_all_magnetic_atoms();
    Scene_Magnetic::free_magnetic_symmetry();
    scene_lists_test::clear_scene();
    VW::view = VW::View_State{};
    VW::gl_bound = false;
    Gl_Case::TearDown();
  }
  QImage frame() {
    K::WglSelect(K::TargetBitmap, bmp);
    EXPECT_EQ(VW::draw_scene(), 0);
    return K::test::picture(K::TargetBitmap, bmp);
  }
  template <typename Test>
  static Extent where(const QImage& img, Test test) {
    Extent e;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        if (!test(QColor(img.pixel(x, y)))) continue;
        e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x), e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
        ++e.n;
      }
    }
    return e;
  }
  static bool green(const QColor& c) { return c.green() > 60 && c.green() > 2 * c.red() && c.green() > 2 * c.blue(); }
  static bool blue(const QColor& c) { return c.blue() > 60 && c.blue() > 2 * c.red() && c.blue() > 2 * c.green(); }
  // A 5-angstrom cubic cell without its outline and axes, the default box: the scene centre (2.5, 2.5, 2.5) at the
  // middle of the field, pixel (200, 150), and the half side of the 400-pixel square 1.3 x 5 angstrom.
  static void cubic_scene() {
    scene_lists_test::set_orthogonal_cell(5.0f, 5.0f, 5.0f);
    SM::scene_cell->hidden = true;
    Scene_Box::reset_scene_box();
    SM::box_changed = true;
  }
};

TEST_F(SceneMomentsGl, AnArrowAlongAStartsAtItsAtom) {
  cubic_scene();
  SM::arrow_start = SM::Arrow_From_Atom;
  Strucvue_Glyphs::build_moment_arrow_list();
  Scene_Magnetic::store_magnetic_symmetry("P", {V3{0, 0, 0}}, {"x,y,z"}, {"u,v,w,0.0"}, 1, 1, 1);
  Scene_Magnetic::Component_Input c;
  c.coefficient = {std::complex<float>(1, 0), std::complex<float>(0, 0), std::complex<float>(0, 0)};
  c.colour = Green;
  Scene_Magnetic::add_magnetic_atom("Fe1", "Fe", V3{0.5f, 0.5f, 0.5f}, {c}, 2.0f, false, true, 1);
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
  SM::arrow_start = SM::Arrow_Centred;
}

}  // namespace
