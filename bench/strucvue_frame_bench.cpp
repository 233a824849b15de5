// The 3-D structure viewer's frame under a virtual X server with software OpenGL, 600 x 480 pixels: a scene of 1000
// spheres and 2000 half-cylinders drawn from the glyph lists at the fine glyphs (at most 60 ms a frame) and at the
// coarse ones used while dragging (at most 15 ms); one turning step of the view (at most 5 us); the switch to the
// coarse glyphs and back (at most 2 ms); the frame of draw_scene with the cell and its axes alone (at most 2 ms),
// set_scene_cell (at most 1 ms), and inside_scene_box and frac_to_cart (at most 20 ns a call, timed by the million).
// Run it as `xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
// bench_strucvue_frame_bench`.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "draw/Scene_Cell.hpp"
#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Strucvue_Orientation.hpp"
#include "draw/Strucvue_Display.hpp"

namespace {
// The scene (and display) the benchmarks of this file share, as a window owns its one of each.
Scene_Model::Scene scene;
Strucvue_View::Display display;
}  // namespace

namespace {

namespace GY = Strucvue_Glyphs;
namespace K = vx::kit;
namespace OR = Strucvue_Orientation;
namespace VW = Strucvue_View;

constexpr int Width = 600, Height = 480;

int bitmap = 0;
GLuint scene_list = 0;
std::string renderer;  // the OpenGL that draws, named in the frames' rows

// The GL target and the scene's list, made once: a 10 x 10 x 10 grid of spheres and two bonds from each, every
// bond drawn as its two halves' cylinders would be (here one half each, of its own colour).
bool ready() {
  if (bitmap != 0) return true;
  if (!K::WInitialise()) return false;
  K::WBitmapCreate(bitmap, Width, Height);
  K::WglSelect(K::TargetBitmap, bitmap);
  if (K::Err_Kit) return false;
  VW::bind_gl(scene, display, true);
  if (const GLubyte* r = glGetString(GL_RENDERER)) renderer = reinterpret_cast<const char*>(r);
  VW::init_gl_state(display);
  GY::set_fine_glyphs(scene, display);
  scene_list = glGenLists(1);
  glNewList(scene_list, GL_COMPILE);
  const GLfloat red[4] = {0.8f, 0.2f, 0.2f, 1.0f}, grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) {
      for (int k = 0; k < 10; ++k) {
        glPushMatrix();
        glTranslatef(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k));
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, red);
        glCallList(display.glyph_lists.atom_sphere_glyph);
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, grey);
        glPushMatrix();
        glScalef(0.5f, 1.0f, 1.0f);
        glCallList(display.glyph_lists.bond_cylinder_glyph);
        glPopMatrix();
        glPushMatrix();
        glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
        glScalef(0.5f, 1.0f, 1.0f);
        glCallList(display.glyph_lists.bond_cylinder_glyph);
        glPopMatrix();
        glPopMatrix();
      }
    }
  }
  glEndList();
  scene.centre = vx::rt::V3<float>{4.5f, 4.5f, 4.5f};
  scene.extent = 10.0;
  return true;
}

// The frame as the viewer draws it (Strucvue_View::draw_scene), with the scene's list in place of the builders';
// without the scene, what a frame costs beside its drawing (clear, read back, hand over to the kit's picture).
void frame(bool with_scene = true) {
  const Scene_Model::Colour& bg = scene.background;
  glClearColor(bg(1), bg(2), bg(3), bg(4));
  glViewport(0, (Height - Width) / 2, Width, Width);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double h = 0.8 * scene.extent;
  glOrtho(-h, h, -h, h, -10.0 * h, 10.0 * h);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const vx::rt::V3<float>& c = scene.centre;
  // The centre on the middle of the view, the scene turned about it.
  glMultMatrixf(display.view.rotation.data());
  glTranslatef(-c(1), -c(2), -c(3));
  if (with_scene) glCallList(scene_list);
  K::WglSwapBuffers();
}

void BM_FrameFineGlyphs(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no OpenGL on this display");
    return;
  }
  GY::set_fine_glyphs(scene, display);
  for (auto _ : state) frame();
  state.SetLabel(renderer);
}
BENCHMARK(BM_FrameFineGlyphs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrameCoarseGlyphs(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no OpenGL on this display");
    return;
  }
  GY::set_coarse_glyphs(scene, display);
  for (auto _ : state) frame();
  state.SetLabel(renderer);
  GY::set_fine_glyphs(scene, display);
}
BENCHMARK(BM_FrameCoarseGlyphs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrameWithoutScene(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no OpenGL on this display");
    return;
  }
  for (auto _ : state) frame(false);
}
BENCHMARK(BM_FrameWithoutScene)->Unit(benchmark::kMillisecond);

void BM_TurningStep(benchmark::State& state) {
  OR::Quaternion view{1.0f, 0.0f, 0.0f, 0.0f};
  vx::rt::V3<float> start;
  VW::trackball_point(300, 240, Width, Height, start);
  int x = 300;
  for (auto _ : state) {
    x = x == 340 ? 300 : x + 1;
    vx::rt::V3<float> end;
    OR::Quaternion step;
    VW::trackball_point(x, 250, Width, Height, end);
    VW::trackball_rotation(start, end, step);
    view = OR::quaternion_product(step, view);
    GY::quaternion_to_gl_matrix(view, display.view.rotation);
    vx::rt::M3<float> block;
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i) block(i, j) = display.view.rotation(4 * (j - 1) + i);
    const vx::rt::M3<float> inverse = ORVL_Vector_Geometry::Inverse_R3(block);
    benchmark::DoNotOptimize(inverse);
    start = end;
  }
}
BENCHMARK(BM_TurningStep)->Unit(benchmark::kMicrosecond);

void BM_CoarseAndFineGlyphs(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no OpenGL on this display");
    return;
  }
  for (auto _ : state) {
    GY::set_coarse_glyphs(scene, display);
    GY::set_fine_glyphs(scene, display);
    glFinish();
  }
}
BENCHMARK(BM_CoarseAndFineGlyphs)->Unit(benchmark::kMillisecond);

// The viewer's own frame of a scene whose only lists are the cell's outline and its labelled axes.
void BM_FrameCellAndAxes(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no OpenGL on this display");
    return;
  }
  const VW::View_State kept = display.view;
  display.view.window_width = Width;
  display.view.window_height = Height;
  Scene_Drawing::set_scene_cell(scene, vx::rt::V3<float>{5.1f, 6.2f, 7.3f}, vx::rt::V3<float>{71.0f, 83.0f, 95.0f});
  for (auto _ : state) VW::draw_scene(scene, display);
  state.SetLabel(renderer);
  scene.cell->hidden = true;
  scene.axes->hidden = true;
  display.view = kept;
}
BENCHMARK(BM_FrameCellAndAxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BuildCellLists(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no OpenGL on this display");
    return;
  }
  float gamma = 95.0f;
  for (auto _ : state) {
    gamma = gamma == 96.0f ? 95.0f : 96.0f;
    Scene_Drawing::set_scene_cell(scene, vx::rt::V3<float>{5.1f, 6.2f, 7.3f}, vx::rt::V3<float>{71.0f, 83.0f, gamma});
  }
  glFinish();
}
BENCHMARK(BM_BuildCellLists)->Unit(benchmark::kMicrosecond);

// A million calls an iteration: the milliseconds shown are nanoseconds a call.
constexpr int Calls = 1000000;

void BM_InsideSceneBoxMillion(benchmark::State& state) {
  Scene_Box::reset_scene_box(scene);
  for (auto _ : state) {
    int inside = 0;
    for (int i = 0; i < Calls; ++i) {
      const float f = static_cast<float>(i & 1023) * (1.5f / 1024.0f) - 0.2f;
      inside += Scene_Box::inside_scene_box(scene, vx::rt::V3<float>{f, 0.5f, 1.0f - f});
    }
    benchmark::DoNotOptimize(inside);
  }
}
BENCHMARK(BM_InsideSceneBoxMillion)->Unit(benchmark::kMillisecond);

void BM_FracToCartMillion(benchmark::State& state) {
  Scene_Drawing::set_scene_cell(scene, vx::rt::V3<float>{5.1f, 6.2f, 7.3f}, vx::rt::V3<float>{71.0f, 83.0f, 95.0f});
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < Calls; ++i) {
      const float f = static_cast<float>(i & 1023) * (1.0f / 1024.0f);
      vx::rt::V3<float> c;
      Scene_Box::frac_to_cart(scene, c, vx::rt::V3<float>{f, 0.25f, 1.0f - f});
      sum += c(3);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FracToCartMillion)->Unit(benchmark::kMillisecond);

}  // namespace
