#include "draw/Strucvue_Display.hpp"
#include "draw/Strucvue_Glyphs.hpp"

#include <GL/glu.h>

#include <cmath>
#include <vector>

#include "draw/Strucvue_Quadrics.hpp"
#include "math/ORVL_Vector_Geometry.hpp"
#include "math/orvl_math_general.hpp"
#include "scene/Scene_Model.hpp"
#include "vectors/Strucvue_Vectors.hpp"

namespace Strucvue_Glyphs {

namespace MG = orvl_math_general;
namespace QD = Strucvue_Quadrics;
namespace SM = Scene_Model;
namespace SV = Strucvue_Vectors;
namespace VG = ORVL_Vector_Geometry;

namespace {

// The fewest slices of a sphere whose faces turned away are culled.
constexpr int Min_Culled_Slices = 12;

// The frame every glyph is compiled in: its name made once, a fresh quadric with smooth normals and filled faces.
// Without an OpenGL target nothing is compiled; the settings still change, and the next compilation uses them.
template <typename Shape>
void compile(Display& display, GLuint& name, Shape&& shape) {
  if (!Strucvue_View::gl_bound(display)) return;
  if (name == 0) name = glGenLists(1);
  GLUquadric* quadric = gluNewQuadric();
  gluQuadricNormals(quadric, GLU_SMOOTH);
  gluQuadricDrawStyle(quadric, GLU_FILL);
  glNewList(name, GL_COMPILE);
  shape(quadric);
  glEndList();
  gluDeleteQuadric(quadric);
}

// A shaft and a cone along x from its start, as the moment and axis arrows are made.
void arrow(GLUquadric* quadric, double start, double base_radius, double shaft_radius, double shaft_length,
           double head_radius, int slices, int stacks) {
  glPushMatrix();
  glTranslatef(static_cast<float>(start), 0.0f, 0.0f);
  glPushMatrix();
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  gluQuadricOrientation(quadric, GLU_INSIDE);
  gluDisk(quadric, 0.0, base_radius, slices, stacks);
  gluQuadricOrientation(quadric, GLU_OUTSIDE);
  gluCylinder(quadric, shaft_radius, shaft_radius, shaft_length, slices, stacks);
  glTranslatef(0.0f, 0.0f, static_cast<float>(shaft_length));
  gluQuadricOrientation(quadric, GLU_INSIDE);
  gluDisk(quadric, 0.0, head_radius, slices, stacks);
  gluQuadricOrientation(quadric, GLU_OUTSIDE);
  // A blunt tip of radius 0.005.
  gluCylinder(quadric, head_radius, 0.005, 1.0 - shaft_length, slices, stacks);
  glPopMatrix();
  glPopMatrix();
}

void compile_three(Scene_Model::Scene& scene, Display& display) {
  build_atom_sphere_list(display);
  build_moment_arrow_list(scene, display);
  build_bond_cylinder_list(display);
}

}  // namespace

void build_atom_sphere_list(Display& display) {
  std::vector<QD::Strip> strips;
  QD::sphere(display.glyphs.sphere_radius, display.glyphs.sphere_slices, display.glyphs.sphere_slices, strips);
  std::vector<QD::Vertex> triangles;
  QD::append_triangles(strips, triangles);
  // The sphere is closed and convex and turned and scaled only by proper, uniform transforms, so a face turned away
  // from the view lies behind one facing it: culled, it leaves the same pixels but for a rare silhouette pixel
  // where the face turned away had won the depth test by a rounding (its shade within two levels of the other).
  // Switching culling on and off costs the software rasteriser about as much as setting up some 90 triangles, so
  // the glyph culls only the finer spheres (20 slices: about a fifth of a frame saved; 6 slices: a third more
  // time); the atom lists switch it once around all their spheres' faces. The viewer never culls otherwise, and
  // both lists leave culling off.
  const bool cull = display.glyphs.sphere_slices >= Min_Culled_Slices;
  compile(display, display.glyph_lists.atom_sphere_glyph, [&](GLUquadric*) {
    if (cull) glEnable(GL_CULL_FACE);
    QD::emit_triangles(triangles);
    if (cull) glDisable(GL_CULL_FACE);
  });
  compile(display, display.glyph_lists.atom_sphere_faces, [&](GLUquadric*) { QD::emit_triangles(triangles); });
}

void build_bond_cylinder_list(Display& display) {
  compile(display, display.glyph_lists.bond_cylinder_glyph, [&](GLUquadric*) {
    const double r = display.glyphs.cylinder_radius;
    const int slices = display.glyphs.cylinder_slices, stacks = display.glyphs.cylinder_stacks;
    std::vector<QD::Strip> strips;
    std::vector<QD::Vertex> triangles;
    glPushMatrix();
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    QD::disk(r, slices, stacks, true, strips);
    QD::append_triangles(strips, triangles);
    QD::emit_triangles(triangles);
    strips.clear();
    triangles.clear();
    QD::cylinder(r, r, 1.0, slices, stacks, false, strips);
    QD::append_triangles(strips, triangles);
    QD::emit_triangles(triangles);
    glTranslatef(0.0f, 0.0f, 1.0f);
    // Both end disks face inwards, as the shape has always been drawn.
    strips.clear();
    triangles.clear();
    QD::disk(r, slices, stacks, true, strips);
    QD::append_triangles(strips, triangles);
    QD::emit_triangles(triangles);
    glPopMatrix();
  });
}

void build_moment_arrow_list(Scene_Model::Scene& scene, Display& display) {
  const Strucvue_Glyphs::Glyph_Settings& g = display.glyphs;
  compile(display, display.glyph_lists.moment_arrow_glyph, [&](GLUquadric* quadric) {
    arrow(quadric, static_cast<double>(scene.arrow_start), g.shaft_radius, g.shaft_radius, g.shaft_length,
          g.head_radius, g.arrow_slices, g.arrow_stacks);
  });
}

void build_axis_arrow_list(Display& display) {
  // Its base disk (0.05) is narrower than its shaft (0.07): the axis arrow has always looked so.
  compile(display, display.glyph_lists.axis_arrow_glyph,
          [](GLUquadric* quadric) { arrow(quadric, -0.5, 0.05, 0.07, 0.7, 0.27, 15, 1); });
}

void set_fine_glyphs(Scene_Model::Scene& scene, Display& display) {
  display.glyphs.sphere_slices = display.glyphs.fine_sphere_slices;
  display.glyphs.cylinder_slices = display.glyphs.fine_cylinder_slices;
  display.glyphs.cylinder_stacks = display.glyphs.fine_cylinder_stacks;
  display.glyphs.arrow_slices = display.glyphs.fine_arrow_slices;
  display.glyphs.arrow_stacks = display.glyphs.fine_arrow_stacks;
  compile_three(scene, display);
}

void set_coarse_glyphs(Scene_Model::Scene& scene, Display& display) {
  display.glyphs.sphere_slices = Coarse_Sphere_Slices;
  display.glyphs.cylinder_slices = Coarse_Cylinder_Slices;
  display.glyphs.cylinder_stacks = Coarse_Cylinder_Stacks;
  display.glyphs.arrow_slices = Coarse_Arrow_Slices;
  display.glyphs.arrow_stacks = Coarse_Arrow_Stacks;
  compile_three(scene, display);
}

void set_glyph_slices(Scene_Model::Scene& scene, Display& display, int s) {
  if (s < Min_Slices || s > Max_Slices) return;
  display.glyphs.fine_sphere_slices = display.glyphs.fine_cylinder_slices = display.glyphs.fine_arrow_slices = s;
  display.glyphs.sphere_slices = display.glyphs.cylinder_slices = display.glyphs.arrow_slices = s;
  display.glyphs.cylinder_stacks = display.glyphs.fine_cylinder_stacks;
  display.glyphs.arrow_stacks = display.glyphs.fine_arrow_stacks;
  compile_three(scene, display);
}

void set_arrow_shaft_radius(Scene_Model::Scene& scene, Display& display, int p) {
  if (p < 5) return;
  display.glyphs.shaft_radius = static_cast<double>(static_cast<float>(p) / 100.0f);
  build_moment_arrow_list(scene, display);
}

void set_arrow_head_radius(Scene_Model::Scene& scene, Display& display, int p) {
  if (p < 5) return;
  const double h = static_cast<double>(static_cast<float>(p) / 100.0f);
  if (display.glyphs.shaft_radius > h) return;
  display.glyphs.head_radius = h;
  build_moment_arrow_list(scene, display);
}

void set_arrow_head_length(Scene_Model::Scene& scene, Display& display, int p) {
  if (p < 5 || p > 95) return;
  display.glyphs.shaft_length = static_cast<double>(static_cast<float>(100 - p) / 100.0f);
  build_moment_arrow_list(scene, display);
}

void quaternion_to_gl_matrix(const Quaternion& q, vx::rt::FVec<float, 16>& m) {
  const float w = q(1), x = q(2), y = q(3), z = q(4);
  m(1) = 1.0f - 2.0f * (y * y + z * z);
  m(2) = 2.0f * (x * y + w * z);
  m(3) = 2.0f * (x * z - w * y);
  m(4) = 0.0f;
  m(5) = 2.0f * (x * y - w * z);
  m(6) = 1.0f - 2.0f * (x * x + z * z);
  m(7) = 2.0f * (y * z + w * x);
  m(8) = 0.0f;
  m(9) = 2.0f * (x * z + w * y);
  m(10) = 2.0f * (y * z - w * x);
  m(11) = 1.0f - 2.0f * (x * x + y * y);
  m(12) = 0.0f;
  m(13) = 0.0f;
  m(14) = 0.0f;
  m(15) = 0.0f;
  m(16) = 1.0f;
}

void rotate_by_quaternion(const Quaternion& q, const vx::rt::V3<float>& v, vx::rt::V3<float>& r) {
  const float w = q(1);
  const SV::Vec3 n{q(2), q(3), q(4)};
  const SV::Vec3 minus_n{-q(2), -q(3), -q(4)};
  // t = q (0, v)
  const float t0 = -SV::dot_product(n, v);
  const SV::Vec3 nxv = VG::Cross_Product_R(n, v);
  const SV::Vec3 t{w * v(1) + nxv(1), w * v(2) + nxv(2), w * v(3) + nxv(3)};
  // r = vector part of t q*
  const SV::Vec3 txn = VG::Cross_Product_R(t, minus_n);
  for (int i = 1; i <= 3; ++i) r(i) = t0 * minus_n(i) + w * t(i) + txn(i);
}

}  // namespace Strucvue_Glyphs
