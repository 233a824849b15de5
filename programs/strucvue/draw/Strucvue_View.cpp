#include "draw/Strucvue_View.hpp"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "draw/Gl_Drawing.hpp"
#include "draw/Strucvue_Display.hpp"
#include "draw/Scene_Cell.hpp"
#include "draw/Scene_Moments.hpp"
#include "kit/kit.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Polyhedra_Groups.hpp"
#include "vectors/Strucvue_Vectors.hpp"

namespace Strucvue_View {

void bind_gl(Scene_Model::Scene& scene, Display& display, bool bound) {
  display.gl_bound = bound;
  if (!bound) {
    Scene_Drawing::bind_target(scene, nullptr);
    display.gl_target.reset();
    return;
  }
  // The scene lets go of the old target before it goes.
  std::unique_ptr<Scene_Drawing::Target> target = Gl_Drawing::make_target(scene, display);
  Scene_Drawing::bind_target(scene, target.get());
  display.gl_target = std::move(target);
}

namespace K = vx::kit;
namespace SM = Scene_Model;
namespace SV = Strucvue_Vectors;
namespace VG = ORVL_Vector_Geometry;

void init_gl_state(Display& display) {
  if (!gl_bound(display)) return;
  glReadBuffer(GL_BACK);
  glDrawBuffer(GL_BACK);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  reset_view_rotation(display);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glEnable(GL_NORMALIZE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  K::WglTextFont(K::FontSans, 0.0);
}

int draw_scene(Scene_Model::Scene& scene, Display& display) {
  if (!gl_bound(display)) {
    scene.box_changed = scene.cell_changed = scene.symmetry_changed = scene.rules_stale = false;
    return 0;
  }
  const int big = std::max(display.view.window_width, display.view.window_height);
  const int small = std::min(display.view.window_width, display.view.window_height);
  // A field of no pixels shows nothing; the flags wait for the first frame that is drawn.
  if (big <= 0) return 0;
  const SM::Colour& bg = scene.background;
  glClearColor(bg(1), bg(2), bg(3), bg(4));
  glMaterialfv(GL_FRONT, GL_SPECULAR, display.lighting.material_specular.data());
  glMateriali(GL_FRONT, GL_SHININESS, display.lighting.material_shininess);
  // The whole field, the scene's square fitted to its shorter side: a wide, short field shows the scene's height
  // too, and the longer side shows more around it.
  glViewport(display.view.pan_x, display.view.pan_y, display.view.window_width, display.view.window_height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double h = static_cast<double>(display.view.zoom) * scene.extent;
  // An empty scene has no extent: a unit square keeps the projection defined.
  const double half = h > 0.0 ? h : 1.0;
  const double wide = small > 0 ? half * static_cast<double>(display.view.window_width) / small : half;
  const double high = small > 0 ? half * static_cast<double>(display.view.window_height) / small : half;
  glOrtho(-wide, wide, -high, high, -10.0 * half, 10.0 * half);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLightfv(GL_LIGHT0, GL_AMBIENT, display.lighting.light_ambient.data());
  glLightfv(GL_LIGHT0, GL_DIFFUSE, display.lighting.light_diffuse.data());
  glLightfv(GL_LIGHT0, GL_POSITION, display.lighting.light_position.data());
  const vx::rt::V3<float>& c = scene.centre;
  glTranslatef(-c(1), -c(2), -c(3));
  glPushMatrix();
  glTranslatef(c(1), c(2), c(3));
  glMultMatrixf(display.view.rotation.data());
  glTranslatef(-c(1), -c(2), -c(3));
  if (!scene.molecule_mode) {
    Scene_Cell::draw_cell_box(scene);
    // The labels a twentieth of the shorter side of the field.
    Scene_Cell::draw_axes(scene, display, static_cast<float>(2.0 * half / 20.0));
  }
  Scene_Atoms::draw_atoms(scene);
  Scene_Bonds::draw_bonds(scene);
  Scene_Moments::draw_magnetic_atoms(scene, display);
  Scene_Polyhedra_Groups::draw_polyhedra(scene);
  glPopMatrix();
  K::WglSwapBuffers();
  scene.box_changed = scene.cell_changed = scene.symmetry_changed = scene.rules_stale = false;
  return 0;
}

void pan_view(Display& display, int x1, int y1, int x2, int y2) {
  display.view.pan_x += x2 - x1;
  display.view.pan_y += y1 - y2;
}

void trackball_point(int px, int py, int width, int height, vx::rt::V3<float>& p) {
  // A window of no width or height has its pointer at the middle.
  const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
  const float x = px < 0 ? -1.0f : px > width ? 1.0f : (2.0f * static_cast<float>(px) - w) / w;
  const float y = py < 0 ? 1.0f : py > height ? -1.0f : (h - 2.0f * static_cast<float>(py)) / h;
  const float r = std::sqrt(x * x + y * y);
  if (r > 1.0f) {
    p = vx::rt::V3<float>{x / r, y / r, 0.0f};
  } else {
    p = vx::rt::V3<float>{x, y, std::sqrt(1.0f - r * r)};
  }
}

void trackball_rotation(const vx::rt::V3<float>& p0, const vx::rt::V3<float>& p1,
                        Strucvue_Orientation::Quaternion& q) {
  const float d = SV::vector_length(vx::rt::V3<float>{p0(1) - p1(1), p0(2) - p1(2), p0(3) - p1(3)});
  if (d <= 1e-8f) {
    q = Strucvue_Orientation::Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  const vx::rt::V3<float> cross = VG::Cross_Product_R(p0, p1);
  // Two points on one line through the centre give no axis: no turn.
  if (SV::vector_length(cross) == 0.0f) {
    q = Strucvue_Orientation::Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  const vx::rt::V3<float> axis = SV::normalise_vector(cross);
  const double t = 112.5 * static_cast<double>(d) * std::numbers::pi / 360.0;
  const float s = static_cast<float>(std::sin(t));
  q = Strucvue_Orientation::Quaternion{static_cast<float>(std::cos(t)), s * axis(1), s * axis(2), s * axis(3)};
}

void reset_view_rotation(Display& display) {
  display.view.rotation = Identity4;
  display.view.inverse_rotation = Identity4;
}

}  // namespace Strucvue_View
