// The structure viewer's OpenGL cases: a 400 x 300 bitmap as the drawing target with an empty scene and the default
// view before and after each case, frames drawn into it, and where the pixels of a colour lie.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>

#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "kit/kit_gl_case.hpp"
#include "kit/kit_test.hpp"
#include "programs/strucvue/core/scene_lists_support.hpp"
#include "programs/strucvue/session_support.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Magnetic.hpp"
#include "scene/Scene_Model.hpp"

namespace scene_gl_test {

inline constexpr int Width = 400, Height = 300;

// The box around the pixels that pass a test, and their count.
struct Extent {
  int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1, n = 0;
};

class Scene_Gl_Case : public kit_test::Gl_Case {
 protected:
  Scene_Gl_Case() : Gl_Case(Width, Height) {}
  void SetUp() override {
    Gl_Case::SetUp();
    if (HasFatalFailure()) return;
    Strucvue_View::bind_gl(strucvue_test::session().scene, strucvue_test::session().display, true);
    empty_scene();
    strucvue_test::session().display.view = Strucvue_View::View_State{};
    strucvue_test::session().display.view.window_width = Width;
    strucvue_test::session().display.view.window_height = Height;
    Strucvue_View::init_gl_state(strucvue_test::session().display);
  }
  void TearDown() override {
    empty_scene();
    strucvue_test::session().display.view = Strucvue_View::View_State{};
    Strucvue_View::bind_gl(strucvue_test::session().scene, strucvue_test::session().display, false);
    Gl_Case::TearDown();
  }
  static void empty_scene() {
    Scene_Magnetic::delete_all_magnetic_atoms(strucvue_test::session().scene);
    Scene_Magnetic::free_magnetic_symmetry(strucvue_test::session().scene);
    scene_lists_test::clear_scene(strucvue_test::session().scene);
  }
  QImage frame() {
    vx::kit::WglSelect(vx::kit::TargetBitmap, bmp);
    EXPECT_EQ(Strucvue_View::draw_scene(strucvue_test::session().scene, strucvue_test::session().display), 0);
    return vx::kit::test::picture(vx::kit::TargetBitmap, bmp);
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
    scene_lists_test::set_orthogonal_cell(strucvue_test::session().scene, 5.0f, 5.0f, 5.0f);
    strucvue_test::session().scene.cell->hidden = true;
    Scene_Box::reset_scene_box(strucvue_test::session().scene);
    strucvue_test::session().scene.box_changed = true;
  }
};

}  // namespace scene_gl_test
