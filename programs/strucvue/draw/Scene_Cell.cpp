#include "draw/Strucvue_Display.hpp"
#include "draw/Scene_Cell.hpp"

#include <GL/gl.h>

#include <cmath>

#include "draw/Strucvue_Glyphs.hpp"
#include "kit/kit.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Model.hpp"
#include "vectors/Strucvue_Vectors.hpp"

namespace Scene_Cell {

namespace BX = Scene_Box;
namespace GY = Strucvue_Glyphs;
namespace K = vx::kit;
namespace SM = Scene_Model;
namespace SV = Strucvue_Vectors;

namespace {

void vertex(Scene_Model::Scene& scene, const vx::rt::V3<float>& f) {
  vx::rt::V3<float> c;
  BX::frac_to_cart(scene, c, f);
  glVertex3f(c(1), c(2), c(3));
}

// The end of axis k (1 to 3) from the axes' origin, Cartesian.
SV::Vec3 axis_end(const SM::Scene_Cell& cell, const SM::Scene_Axes& axes, int k) {
  return SV::Vec3{cell.axis_directions(1, k) * axes.length, cell.axis_directions(2, k) * axes.length,
                  cell.axis_directions(3, k) * axes.length};
}

void compile_outline(Scene_Model::Scene& scene, unsigned list) {
  using P = vx::rt::V3<float>;
  const P o{0, 0, 0}, a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 1}, ab{1, 1, 0}, ac{1, 0, 1}, bc{0, 1, 1}, abc{1, 1, 1};
  const P* edges[12][2] = {{&o, &a},   {&o, &b},   {&o, &c},    {&a, &ab},   {&a, &ac},   {&b, &ab},
                           {&b, &bc},  {&c, &ac},  {&c, &bc},   {&ab, &abc}, {&ac, &abc}, {&bc, &abc}};
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINES);
  for (const auto& e : edges) {
    vertex(scene, *e[0]);
    vertex(scene, *e[1]);
  }
  glEnd();
  glEndList();
}

void compile_axes(Display& display, const SM::Scene_Cell& cell, const SM::Scene_Axes& axes) {
  if (display.glyph_lists.axis_arrow_glyph == 0) GY::build_axis_arrow_list(display);
  glNewList(axes.list, GL_COMPILE);
  for (int k = 1; k <= 3; ++k) {
    const SV::Vec3 w = axis_end(cell, axes, k);
    const SV::Vec3 angles = SV::direction_angles(w);
    const vx::rt::FVec<float, 4>& colour = Axis_Colour[k - 1];
    glPushMatrix();
    glRotatef(angles(2), 0.0f, 0.0f, 1.0f);
    glRotatef(-angles(3), 0.0f, 1.0f, 0.0f);
    glScalef(angles(1), 0.7f, 0.7f);
    glTranslatef(0.5f, 0.0f, 0.0f);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour.data());
    glCallList(display.glyph_lists.axis_arrow_glyph);
    glPopMatrix();
  }
  glEndList();
}

}  // namespace

void compile_cell_lists(Scene_Model::Scene& scene, Display& display, SM::Scene_Cell& cell, SM::Scene_Axes& axes) {
  compile_outline(scene, cell.list);
  compile_axes(display, cell, axes);
}

void draw_cell_box(Scene_Model::Scene& scene) {
  if (!scene.cell || scene.cell->hidden) return;
  const SM::Scene_Cell& cell = *scene.cell;
  glDisable(GL_LIGHTING);
  glLineWidth(cell.line_width);
  glColor4fv(cell.colour.data());
  BX::ensure_scene_box(scene);
  const SM::Box& box = *scene.box;
  double from[3], count[3];
  bool single = !cell.multiple;
  for (int k = 0; k < 3 && !single; ++k) {
    from[k] = std::trunc(static_cast<double>(box(2 * k + 1)));
    const double span = std::trunc(static_cast<double>(box(2 * k + 2))) - from[k];
    count[k] = span > 0.0 ? span : 0.0;  // a limit that is not a number gives no whole cell
    if (std::fabs(from[k]) > 1.0e9 || count[k] > Max_Drawn_Cells) single = true;
  }
  if (!single && count[0] * count[1] * count[2] > Max_Drawn_Cells) single = true;
  if (single) {
    glCallList(cell.list);
  } else {
    const int n[3] = {static_cast<int>(count[0]), static_cast<int>(count[1]), static_cast<int>(count[2])};
    const int f[3] = {static_cast<int>(from[0]), static_cast<int>(from[1]), static_cast<int>(from[2])};
    for (int i = f[0]; i < f[0] + n[0]; ++i) {
      for (int j = f[1]; j < f[1] + n[1]; ++j) {
        for (int k = f[2]; k < f[2] + n[2]; ++k) {
          vx::rt::V3<float> t;
          BX::cell_origin_to_cart(scene, t, vx::rt::V3<int>{i, j, k});
          glPushMatrix();
          glTranslatef(t(1), t(2), t(3));
          glCallList(cell.list);
          glPopMatrix();
        }
      }
    }
  }
  glEnable(GL_LIGHTING);
}

void draw_axes(Scene_Model::Scene& scene, Display& display, float text_height) {
  if (!scene.axes || scene.axes->hidden || !scene.cell) return;
  const SM::Scene_Axes& axes = *scene.axes;
  vx::rt::V3<float> o;
  BX::frac_to_cart(scene, o, axes.origin);
  glPushMatrix();
  glTranslatef(o(1), o(2), o(3));
  glCallList(axes.list);
  // Each label is flat text facing the viewer just beyond its arrow's head, of one height on the screen whatever the
  // scene's size or turn: the view's turn is undone at the label, and the text takes the colour given here (under
  // the light its face would show only the white of the specular highlight).
  static const char* const Labels[3] = {"a", "b", "c"};
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  for (int k = 1; k <= 3; ++k) {
    const SV::Vec3 w = axis_end(*scene.cell, axes, k);
    const float r = SV::vector_length(w);
    const float gap = r > 0.0f ? 1.0f + 0.4f * text_height / r : 1.0f;
    const vx::rt::FVec<float, 4>& colour = Axis_Colour[k - 1];
    glPushMatrix();
    glTranslatef(w(1) * gap, w(2) * gap, w(3) * gap);
    glMultMatrixf(display.view.inverse_rotation.data());
    glScalef(text_height, text_height, text_height);
    // Up and to the right of the point, so that an axis seen end on does not hide its own label.
    glTranslatef(0.25f, 0.25f, 0.0f);
    glColor3f(colour(1), colour(2), colour(3));
    K::WglTextString(Labels[k - 1]);
    glPopMatrix();
  }
  glPopAttrib();
  glPopMatrix();
}

}  // namespace Scene_Cell
