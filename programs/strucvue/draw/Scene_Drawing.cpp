/*
 * Offers the scene's drawing operations as free functions that compile and call OpenGL lists
 * directly. The operations on list names do nothing while no context is bound, and new names then
 * come back as 0, which deleting and calling take to mean no list. Glyphs for spheres, bonds and
 * moment arrows are built once, on first need, and kept under names in Strucvue_Glyphs. Magnetic
 * atoms and the cell are handed to Scene_Moments and Scene_Cell.
 */
#include "scene/Scene_Drawing.hpp"

#include <GL/gl.h>

#include "draw/Scene_Cell.hpp"
#include "draw/Scene_Moments.hpp"
#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "hull/chull3D.hpp"

namespace Scene_Drawing {

namespace GY = Strucvue_Glyphs;

namespace {

// The faces' material and triangles, then the drawn edges, of the hull just built.
void draw_hull(const Colour& face_colour, bool draw_edges, const vx::rt::V3<float>& edge_colour, float edge_width) {
  namespace CH = chull3D;
  // The rings belong to chull3D and not to the caller, so the drawing must follow the build at
  // once, before another hull is built. The walk ends on meeting the head again.
  if (CH::faces) {
    const CH::Hull_Face* f = CH::faces;
    do {
      const Point n = CH::Face_Normal(*f);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, face_colour.data());
      glBegin(GL_TRIANGLES);
      glNormal3fv(n.data());
      for (const CH::Hull_Vertex* v : f->vertices) glVertex3fv(v->coordinates.data());
      glEnd();
      f = f->next;
    } while (f != CH::faces);
  }
  if (!draw_edges) return;
  // Saves the lighting switch, so that the edges can be drawn in their plain colour and the
  // caller's lighting comes back at the pop.
  glPushAttrib(GL_LIGHTING_BIT);
  glDisable(GL_LIGHTING);
  glLineWidth(edge_width);
  glColor3fv(edge_colour.data());
  if (CH::edges) {
    const CH::Hull_Edge* e = CH::edges;
    do {
      if (CH::Edge_Drawn(*e)) {
        glBegin(GL_LINES);
        glVertex3fv(e->end_points[0]->coordinates.data());
        glVertex3fv(e->end_points[1]->coordinates.data());
        glEnd();
      }
      e = e->next;
    } while (e != CH::edges);
  }
  glPopAttrib();
}

}  // namespace

bool target_bound() { return Strucvue_View::gl_bound; }

// OpenGL never gives 0 as a list name, so 0 can stand for a list that was not made.
unsigned new_lists(int count) { return target_bound() ? glGenLists(count) : 0; }

void delete_lists(unsigned first, int count) {
  // The test for 0 matters beyond tidiness: glDeleteLists(0, 3) would cover the names 0, 1 and 2,
  // and so delete lists 1 and 2 that belong to something else.
  if (target_bound() && first != 0) glDeleteLists(first, count);
}

void call_list(unsigned list) {
  if (target_bound() && list != 0) glCallList(list);
}

void compile_calls(unsigned list, const std::vector<unsigned>& lists) {
  if (!target_bound()) return;
  glNewList(list, GL_COMPILE);
  // Only the names are recorded, so the lists called may be compiled again without compiling this
  // one.
  for (unsigned l : lists) glCallList(l);
  glEndList();
}

void compile_shifted_calls(unsigned list, const std::vector<std::pair<Point, unsigned>>& calls) {
  if (!target_bound()) return;
  glNewList(list, GL_COMPILE);
  for (const auto& [shift, called] : calls) {
    // Each shift is taken from the same starting matrix, which the pop restores.
    glPushMatrix();
    glTranslatef(shift(1), shift(2), shift(3));
    glCallList(called);
    glPopMatrix();
  }
  glEndList();
}

void compile_spheres(unsigned list, const Colour& colour, float radius, const std::vector<Point>& centres) {
  if (!target_bound()) return;
  // Built ahead of glNewList, since list compilations cannot be nested.
  if (GY::atom_sphere_faces == 0) GY::build_atom_sphere_list();
  glNewList(list, GL_COMPILE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour.data());
  // The spheres' faces turned away from the view are culled, with culling switched once for the whole list: the
  // radius is positive, so every sphere is placed by a proper, uniform transform.
  glEnable(GL_CULL_FACE);
  for (const Point& c : centres) {
    glPushMatrix();
    // Each point p of the glyph goes to c + radius * p: the scale is given last and therefore acts
    // first.
    glTranslatef(c(1), c(2), c(3));
    glScalef(radius, radius, radius);
    glCallList(GY::atom_sphere_faces);
    glPopMatrix();
  }
  glDisable(GL_CULL_FACE);
  glEndList();
}

void compile_half_cylinders(unsigned list, const std::vector<Half_Cylinder>& halves) {
  if (!target_bound()) return;
  if (GY::bond_cylinder_glyph == 0) GY::build_bond_cylinder_list();
  glNewList(list, GL_COMPILE);
  for (const Half_Cylinder& h : halves) {
    glPushMatrix();
    // The transforms act on the glyph in reverse: stretch along x by the length and across by the
    // radius, tilt by the elevation, turn by the azimuth, move to the start. With elevation 90 the
    // half cylinder stands along +z.
    glTranslatef(h.start(1), h.start(2), h.start(3));
    glRotatef(h.azimuth, 0.0f, 0.0f, 1.0f);
    glRotatef(-h.elevation, 0.0f, 1.0f, 0.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, h.colour.data());
    glScalef(h.length, h.radius, h.radius);
    glCallList(GY::bond_cylinder_glyph);
    glPopMatrix();
  }
  glEndList();
}

void compile_hull(unsigned list, const vx::rt::Mat<float>& corners, const Colour& face_colour, bool edges,
                  const vx::rt::V3<float>& edge_colour, float edge_width) {
  if (!target_bound()) return;
  // The list is opened before the build, so its name is redefined even when the build fails, and
  // an earlier hull under that name does not linger.
  glNewList(list, GL_COMPILE);
  // Refused corners compile an empty list.
  if (chull3D::Build_Convex_Hull(corners)) draw_hull(face_colour, edges, edge_colour, edge_width);
  glEndList();
}

// Costs one test once the glyph has a name, so it may be called before every use.
void prepare_atom_sphere() {
  if (GY::atom_sphere_faces == 0) GY::build_atom_sphere_list();
}

void prepare_bond_cylinder() {
  if (GY::bond_cylinder_glyph == 0) GY::build_bond_cylinder_list();
}

void prepare_moment_arrow() {
  // With no context the name stays 0, and a later call with a context bound still builds the
  // arrow.
  if (target_bound() && GY::moment_arrow_glyph == 0) GY::build_moment_arrow_list();
}

void compile_magnetic_atom_lists(Scene_Model::Scene_Magnetic_Atom& atom) {
  Scene_Moments::build_magnetic_atom_lists(atom);
}

void set_scene_cell(const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles) {
  Scene_Cell::build_cell_lists(lengths, angles);
}

}  // namespace Scene_Drawing
