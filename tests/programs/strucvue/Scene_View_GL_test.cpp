// Frames of the scene under a virtual X server, drawn into a 400 x 300 bitmap: the square viewport, the cubic cell's
// outline and its size, the axis labels at the arrow tips, molecule mode, the change flags, a turned view, and the
// boxes of a multiple cell counted in feedback mode.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/Scene_Cell.hpp"
#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "kit/kit_gl_case.hpp"
#include "kit/kit_test.hpp"
#include "programs/strucvue/session_support.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Strucvue_Orientation.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
[[maybe_unused]] Strucvue_View::Display& display = strucvue_test::session().display;
}  // namespace

namespace {

namespace BX = Scene_Box;
namespace CL = Scene_Cell;
namespace GY = Strucvue_Glyphs;
namespace K = vx::kit;
namespace SM = Scene_Model;
namespace VW = Strucvue_View;
using V3 = vx::rt::V3<float>;

constexpr int Width = 400, Height = 300;

struct Extent {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, n = 0;
  double width() const { return x1 - x0 + 1; }
  double height() const { return y1 - y0 + 1; }
  double cx() const { return (x0 + x1) / 2.0; }
  double cy() const { return (y0 + y1) / 2.0; }
};

class SceneView : public kit_test::Gl_Case {
 protected:
  SceneView() : Gl_Case(Width, Height) {}
  void SetUp() override {
    Gl_Case::SetUp();
    if (HasFatalFailure()) return;
    clear_scene(scene);
    VW::bind_gl(scene, display, true);
    display.view = VW::View_State{};
    display.view.window_width = Width;
    display.view.window_height = Height;
    VW::init_gl_state(display);
  }
  void TearDown() override {
    clear_scene(scene);
    display.view = VW::View_State{};
    VW::bind_gl(scene, display, false);
    Gl_Case::TearDown();
  }
  static void clear_scene(Scene_Model::Scene& scene) {
    scene.box.reset();
    scene.cell.reset();
    scene.axes.reset();
    scene.molecule_mode = false;
    scene.centre = V3{0, 0, 0};
    scene.extent = 0.0;
    scene.box_changed = scene.cell_changed = scene.symmetry_changed = scene.rules_stale = false;
  }
  QImage frame() {
    K::WglSelect(K::TargetBitmap, bmp);
    EXPECT_EQ(VW::draw_scene(scene, display), 0);
    return K::test::picture(K::TargetBitmap, bmp);
  }
  // Pixels for which the test holds, with their bounding box (image rows counted from the top).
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
  static bool grey_line(const QColor& c) {
    return c.red() < 200 && std::abs(c.red() - c.green()) < 12 && std::abs(c.red() - c.blue()) < 12;
  }
  static bool background(const QColor& c) {
    return std::abs(c.red() - 230) <= 2 && std::abs(c.green() - 230) <= 2 && std::abs(c.blue() - 230) <= 2;
  }
};

// The viewport is the whole field; the scene's square (zoom x extent each side of the centre) fits its shorter side,
// so that a wide, short field shows the scene's whole height.
TEST_F(SceneView, TheSceneFitsTheShorterSideOfTheWholeField) {
  Scene_Drawing::set_scene_cell(scene, V3{5, 5, 5}, V3{90, 90, 90});
  struct Case {
    int width, height, pan_x, pan_y;
    double half_x, half_y;  // of the projection, angstrom
  };
  const double e = 6.5;  // the default box's longest edge in a 5-angstrom cell
  const Case cases[] = {{400, 300, 0, 0, e * 4.0 / 3.0, e},
                        {400, 300, 7, 3, e * 4.0 / 3.0, e},
                        {300, 400, 0, 0, e, e * 4.0 / 3.0},
                        {300, 300, 0, 0, e, e}};
  for (const Case& c : cases) {
    display.view.window_width = c.width;
    display.view.window_height = c.height;
    display.view.pan_x = c.pan_x;
    display.view.pan_y = c.pan_y;
    frame();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const GLint want[4] = {c.pan_x, c.pan_y, c.width, c.height};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(vp[k], want[k]) << c.width << " x " << c.height << " item " << k;
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(1.0 / static_cast<double>(m[0]), c.half_x, 1e-4) << c.width << " x " << c.height;
    EXPECT_NEAR(1.0 / static_cast<double>(m[5]), c.half_y, 1e-4) << c.width << " x " << c.height;
  }
  clear_scene(scene);
  // A field of 0 x 0 pixels: no frame, and the flags wait for the next one that is drawn.
  display.view.window_width = display.view.window_height = 0;
  scene.box_changed = true;
  frame();
  EXPECT_TRUE(scene.box_changed);
  display.view.window_width = Width;
  display.view.window_height = Height;
  display.view.pan_x = display.view.pan_y = 0;
  // No cell and no box: no extent, and still a frame of the background.
  const QImage empty = frame();
  EXPECT_EQ(where(empty, background).n, Width * Height);
}

TEST_F(SceneView, TheCubicCellIsASquareOfItsSizeAndTheFlagsAreClearAfterTheFrame) {
  Scene_Drawing::set_scene_cell(scene, V3{5, 5, 5}, V3{90, 90, 90});
  scene.axes->hidden = true;
  scene.box_changed = scene.symmetry_changed = true;
  ASSERT_TRUE(scene.cell_changed);
  const QImage img = frame();
  EXPECT_FALSE(scene.box_changed || scene.cell_changed || scene.symmetry_changed);
  const double h = 1.0 * 6.5;  // zoom x extent of the default box
  const double side = 5.0 / (2.0 * h) * Height;  // the scene's square fitted to the shorter side
  // The smoothed edges are two pixels wide: the side runs from the middle of one to the middle of the other.
  const double Line = 2.0;
  const Extent e = where(img, grey_line);
  ASSERT_GT(e.n, 0);
  EXPECT_NEAR(e.width() - Line, side, 2.0);
  EXPECT_NEAR(e.height() - Line, side, 2.0);
  EXPECT_NEAR(e.cx(), Width / 2.0 - 0.5, 2.0);
  EXPECT_NEAR(e.cy(), Height / 2.0 - 0.5, 2.0);
  // Its edges in the cell's grey on the 0.9 grey background.
  const QColor edge(img.pixel(Width / 2, e.y0));
  EXPECT_NEAR(edge.red(), 128, 40);
  EXPECT_EQ(where(img, background).n + where(img, [](const QColor& c) { return c.red() < 229; }).n, Width * Height);

  // Along the z axis of the view the same square comes back after a turn of 90 degrees about z, now 4 wide, 8 high
  // for a cell 8 x 4: the a edge lies along the screen's y.
  Scene_Drawing::set_scene_cell(scene, V3{8, 4, 3}, V3{90, 90, 90});
  const Extent flat = where(frame(), grey_line);
  const double scale = Height / (2.0 * 1.3 * 8.0);
  EXPECT_NEAR(flat.width() - Line, 8 * scale, 2.0);
  EXPECT_NEAR(flat.height() - Line, 4 * scale, 2.0);
  scene.view_quaternion = Strucvue_Orientation::axis_angle_quaternion(90.0f, V3{0, 0, 1});
  GY::quaternion_to_gl_matrix(scene.view_quaternion, display.view.rotation);
  const Extent turned = where(frame(), grey_line);
  EXPECT_NEAR(turned.width() - Line, 4 * scale, 2.0);
  EXPECT_NEAR(turned.height() - Line, 8 * scale, 2.0);
  scene.view_quaternion = Strucvue_Orientation::Quaternion{1, 0, 0, 0};
}

TEST_F(SceneView, TheLabelsSitAtTheTipsAndMoleculeModeHidesCellAndAxes) {
  Scene_Drawing::set_scene_cell(scene, V3{5, 5, 5}, V3{90, 90, 90});
  // Cartesian (x, y) to image pixels: 300 / 13 pixels an angstrom about the centre (2.5, 2.5).
  const double s = Height / (2.0 * 6.5);
  auto px = [&](double x) { return Width / 2.0 + (x - 2.5) * s; };
  auto py = [&](double y) { return Height / 2.0 - (y - 2.5) * s; };
  const double o = -1.5;  // the axes' origin M (-0.3, -0.3, -0.3)
  // Each label flat text facing the viewer just beyond its tip, a twentieth of the field's height (15 pixels) high
  // whatever the turn: seen along c, a's right of its tip, b's above it, c's over the origin; turned a quarter about
  // z, a's above its tip, still upright.
  struct Label {
    double tip_x, tip_y;
    int dx0, dx1, dy0, dy1;
    bool (*colour)(const QColor&);
  };
  const auto red = [](const QColor& c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; };
  const auto green = [](const QColor& c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; };
  const auto count = [](const QImage& img, const Label& l) {
    int n = 0;
    Extent e;
    for (int y = static_cast<int>(l.tip_y) + l.dy0; y <= static_cast<int>(l.tip_y) + l.dy1; ++y) {
      for (int x = static_cast<int>(l.tip_x) + l.dx0; x <= static_cast<int>(l.tip_x) + l.dx1; ++x) {
        if (x >= 0 && y >= 0 && x < Width && y < Height && l.colour(QColor(img.pixel(x, y)))) {
          ++n;
          e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
        }
      }
    }
    return std::pair{n, e.y1 - e.y0 + 1};
  };
  const QImage img = frame();
  const Label labels[] = {
      {px(o + 2), py(o), 2, 20, -10, 10, red},
      {px(o), py(o + 2), -10, 10, -20, -2, green},
      {px(o), py(o), -10, 10, -12, 12, [](const QColor& c) { return c.blue() > c.red() + 30 && c.blue() > c.green() + 30; }},
  };
  for (int k = 0; k < 3; ++k) {
    const auto [n, high] = count(img, labels[k]);
    EXPECT_GT(n, 20) << "label of axis " << k + 1;
    if (k < 2) { EXPECT_NEAR(high, 11, 4) << "the letter's height, axis " << k + 1; }  // an x-height of 15 pixels
  }
  scene.view_quaternion = Strucvue_Orientation::axis_angle_quaternion(90.0f, V3{0, 0, 1});
  GY::quaternion_to_gl_matrix(scene.view_quaternion, display.view.rotation);
  GY::quaternion_to_gl_matrix(Strucvue_Orientation::axis_angle_quaternion(-90.0f, V3{0, 0, 1}),
                              display.view.inverse_rotation);
  const QImage turned = frame();
  // a now points up the screen from the turned origin.
  const double tx = Width / 2.0 + (2.5 - (o)) * s, ty = Height / 2.0 - (o - 2.5) * s;
  const auto [n, high] = count(turned, Label{tx, ty - 2 * s, -10, 10, -20, -2, red});
  EXPECT_GT(n, 20) << "a's label above its tip";
  EXPECT_NEAR(high, 11, 4) << "upright, as high as before";
  scene.view_quaternion = Strucvue_Orientation::Quaternion{1, 0, 0, 0};
  VW::reset_view_rotation(display);

  scene.molecule_mode = true;
  scene.cell_changed = true;
  const QImage molecule = frame();
  EXPECT_EQ(where(molecule, background).n, Width * Height) << "neither outline nor axes";
  EXPECT_FALSE(scene.cell_changed);
}

TEST_F(SceneView, AMultipleCellDrawsOneBoxPerWholeCellOfTheBox) {
  Scene_Drawing::set_scene_cell(scene, V3{1, 1, 1}, V3{90, 90, 90});
  scene.cell->multiple = true;
  // Counted as the lines that reach the feedback buffer: twelve a box.
  auto boxes = [&] {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1e6, 1e6, -1e6, 1e6, -1e6, 1e6);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CL::draw_cell_box(scene);
    const GLint n = glRenderMode(GL_RENDER);
    int lines = 0;
    for (GLint i = 0; i < n;) {
      const GLfloat token = buffer[i];
      if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        ++lines;
        i += 5;
      } else {
        ADD_FAILURE() << "token " << token;
        break;
      }
    }
    EXPECT_EQ(lines % 12, 0);
    return lines / 12;
  };
  struct Case {
    float box[6];
    int boxes;
  };
  // More than 1e5 whole cells, or limits beyond any cell number, draw the single cell.
  const Case cases[] = {
      {{-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f}, 1}, {{0, 2, 0, 1, 0, 1}, 2},
      {{-1.5f, 1.5f, 0, 1, 0, 1}, 2},                    {{-0.5f, 1.5f, 0, 1, 0, 1}, 1},
      {{0, 3, 0, 2, -1, 1}, 12},                         {{0.5f, 0.9f, 0, 1, 0, 1}, 0},
      {{2, 0, 0, 1, 0, 1}, 0},                           {{0, 1e6f, 0, 1, 0, 1}, 1},
      {{0, 1e6f, 0, 1e6f, 0, 1}, 1},                     {{-3e38f, 3e38f, 0, 1, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    BX::set_scene_box(scene, c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]);
    EXPECT_EQ(boxes(), c.boxes) << c.box[0] << " " << c.box[1] << " " << c.box[2] << " " << c.box[3];
  }
  scene.cell->multiple = false;
  BX::set_scene_box(scene, -1.5f, 1.5f, 0, 1, 0, 1);
  EXPECT_EQ(boxes(), 1) << "single";
  scene.cell->hidden = true;
  EXPECT_EQ(boxes(), 0) << "hidden";
}

}  // namespace
