#include "draw/Scene_Cell.hpp"

#include <GL/gl.h>

#include <cmath>

#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Model.hpp"
#include "Strucvue_Vectors.hpp"

namespace Scene_Cell {

namespace BX = Scene_Box;
namespace GY = Strucvue_Glyphs;
namespace K = vx::kit;
namespace SM = Scene_Model;
namespace SV = Strucvue_Vectors;

namespace {

constexpr float Deg_To_Rad = 0.01745329f;

void vertex(const vx::rt::V3<float>& f) {
  vx::rt::V3<float> c;
  BX::frac_to_cart(c, f);
  glVertex3f(c(1), c(2), c(3));
}

void compile_outline(unsigned list) {
  using P = vx::rt::V3<float>;
  const P o{0, 0, 0}, a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 1}, ab{1, 1, 0}, ac{1, 0, 1}, bc{0, 1, 1}, abc{1, 1, 1};
  const P* edges[12][2] = {{&o, &a},   {&o, &b},   {&o, &c},    {&a, &ab},   {&a, &ac},   {&b, &ab},
                           {&b, &bc},  {&c, &ac},  {&c, &bc},   {&ab, &abc}, {&ac, &abc}, {&bc, &abc}};
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINES);
  for (const auto& e : edges) {
    vertex(*e[0]);
    vertex(*e[1]);
  }
  glEnd();
  glEndList();
}

void compile_axes(const SM::Scene_Cell& cell, const SM::Scene_Axes& axes) {
  if (GY::axis_arrow_glyph == 0) GY::build_axis_arrow_list();
  static const char* const Labels[3] = {"a", "b", "c"};
  // The kit compiles a glyph's list on its first use, and a list cannot be compiled inside another: the three
  // letters are used once beforehand with every buffer masked, so that nothing is drawn.
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glStencilMask(0);
  for (const char* label : Labels) K::WglTextString(label);
  glPopAttrib();
  glNewList(axes.list, GL_COMPILE);
  for (int k = 1; k <= 3; ++k) {
    const SV::Vec3 w{cell.axis_directions(1, k) * axes.length, cell.axis_directions(2, k) * axes.length,
                     cell.axis_directions(3, k) * axes.length};
    const SV::Vec3 angles = SV::direction_angles(w);
    const vx::rt::FVec<float, 4>& colour = Axis_Colour[k - 1];
    glPushMatrix();
    glRotatef(angles(2), 0.0f, 0.0f, 1.0f);
    glRotatef(-angles(3), 0.0f, 1.0f, 0.0f);
    glScalef(angles(1), 0.7f, 0.7f);
    glTranslatef(0.5f, 0.0f, 0.0f);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour.data());
    glCallList(GY::axis_arrow_glyph);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(w(1), w(2), w(3));
    // The label takes the colour given here: under the light its face, turned to the viewer like the light, would
    // show only the white of the specular highlight.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glColor3f(colour(1), colour(2), colour(3));
    if (k > 1) {
      glRotatef(angles(2), 0.0f, 0.0f, 1.0f);
      glRotatef(-angles(3), 0.0f, 1.0f, 0.0f);
    }
    glScalef(1.5f, 1.5f, 1.5f);
    K::WglTextString(Labels[k - 1]);
    glPopAttrib();
    glPopMatrix();
  }
  glEndList();
}

}  // namespace

void build_cell_lists(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles) {
  BX::ensure_scene_box();
  for (int i = 1; i <= 3; ++i) {
    // Not positive, not a number or infinite: no cell.
    if (!(lengths(i) > 0.0f) || !(angles(i) > 0.0f) || !std::isfinite(lengths(i)) || !std::isfinite(angles(i))) {
      return;
    }
  }
  const float ca = std::cos(angles(1) * Deg_To_Rad), cb = std::cos(angles(2) * Deg_To_Rad);
  const float g = angles(3) * Deg_To_Rad;
  const float sg = std::sin(g), cg = std::cos(g);
  const float radicand = (2.0f * ca * cg - cb) * cb + (1.0f - ca * ca - cg * cg);
  // Angles each allowed alone may together span no volume; such a cell would put NaN into the frame.
  if (!(radicand > 0.0f) || sg == 0.0f) return;
  const float a = lengths(1), b = lengths(2), c = lengths(3);
  const float volume = a * b * c * std::sqrt(radicand);
  const vx::rt::M3<float> m{a, 0.0f, 0.0f, b * cg, b * sg, 0.0f, c * cb, c * (ca - cb * cg) / sg, volume / (a * b * sg)};
  const vx::rt::M3<float> u{1.0f, 0.0f, 0.0f, cg, sg, 0.0f, cb, (ca - cb * cg) / sg, volume / (a * b * c * sg)};
  if (!std::isfinite(volume) || !std::isfinite(m(3, 3))) return;

  if (!SM::scene_cell) {
    SM::scene_cell.emplace();
    SM::scene_axes.emplace();
  }
  SM::Scene_Cell& cell = *SM::scene_cell;
  SM::Scene_Axes& axes = SM::scene_axes ? *SM::scene_axes : SM::scene_axes.emplace();
  cell.lengths = lengths;
  cell.angles = angles;
  cell.volume = volume;
  cell.to_cartesian = m;
  cell.axis_directions = u;
  if (Strucvue_View::gl_bound) {
    if (cell.list == 0) cell.list = glGenLists(1);
    if (axes.list == 0) axes.list = glGenLists(1);
    compile_outline(cell.list);
    compile_axes(cell, axes);
  }
  SM::cell_changed = true;
  BX::recompute_centre_and_extent();
}

void draw_cell_box() {
  if (!SM::scene_cell || SM::scene_cell->hidden) return;
  const SM::Scene_Cell& cell = *SM::scene_cell;
  glDisable(GL_LIGHTING);
  glLineWidth(cell.line_width);
  glColor4fv(cell.colour.data());
  BX::ensure_scene_box();
  const SM::Box& box = *SM::scene_box;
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
          BX::cell_origin_to_cart(t, vx::rt::V3<int>{i, j, k});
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

void draw_axes() {
  if (!SM::scene_axes || SM::scene_axes->hidden) return;
  vx::rt::V3<float> o;
  BX::frac_to_cart(o, SM::scene_axes->origin);
  glPushMatrix();
  glTranslatef(o(1), o(2), o(3));
  glCallList(SM::scene_axes->list);
  glPopMatrix();
}

}  // namespace Scene_Cell
