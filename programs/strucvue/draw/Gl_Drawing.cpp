/*
 * Turns the scene's drawing requests into OpenGL display lists, through a target object that the
 * scene code calls without seeing OpenGL. The target holds references to the scene and the
 * display; the names of the shared glyph lists live in the display, and a name of 0 means the
 * glyph has still to be built. Spheres and half cylinders are one stored glyph called again under
 * a different transform, while hulls are written out triangle by triangle. Moments and the cell
 * are passed on to Scene_Moments and Scene_Cell.
 */
#include "draw/Gl_Drawing.hpp"

#include <GL/gl.h>

#include "draw/Scene_Cell.hpp"
#include "draw/Scene_Moments.hpp"
#include "draw/Strucvue_Display.hpp"
#include "draw/Strucvue_Glyphs.hpp"
#include "hull/chull3D.hpp"

namespace Gl_Drawing {

namespace GY = Strucvue_Glyphs;
using Scene_Drawing::Colour;
using Scene_Drawing::Half_Cylinder;
using Scene_Drawing::Point;

namespace {

// The faces' material and triangles, then the drawn edges, of the hull just built.
void draw_hull(const chull3D::Hull& hull, const Colour& face_colour, bool draw_edges,
               const vx::rt::V3<float>& edge_colour,
               float edge_width) {
  namespace CH = chull3D;
  const CH::Hull_Face* const faces = hull.faces;
  const CH::Hull_Edge* const edges = hull.edges;
  // Faces and edges are closed rings: following next from the head leads back to the head, which
  // is why the loops test after the step and not before. A null head means there is nothing to
  // walk.
  if (faces) {
    const CH::Hull_Face* f = faces;
    do {
      // One normal serves the three corners, so each face is shaded flat.
      const Point n = CH::Face_Normal(*f);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, face_colour.data());
      glBegin(GL_TRIANGLES);
      glNormal3fv(n.data());
      for (const CH::Hull_Vertex* v : f->vertices) glVertex3fv(v->coordinates.data());
      glEnd();
      f = f->next;
    } while (f != faces);
  }
  if (!draw_edges) return;
  // The pushed group holds the lighting switch. With lighting off the edges show the plain colour
  // given, and the pop gives the switch back as it was.
  glPushAttrib(GL_LIGHTING_BIT);
  glDisable(GL_LIGHTING);
  glLineWidth(edge_width);
  glColor3fv(edge_colour.data());
  if (edges) {
    const CH::Hull_Edge* e = edges;
    do {
      if (CH::Edge_Drawn(*e)) {
        glBegin(GL_LINES);
        glVertex3fv(e->end_points[0]->coordinates.data());
        glVertex3fv(e->end_points[1]->coordinates.data());
        glEnd();
      }
      e = e->next;
    } while (e != edges);
  }
  glPopAttrib();
}

// Every routine runs with the target's context current: Strucvue_View binds this target only then.
class Gl_Target final : public Scene_Drawing::Target {
 public:
  Gl_Target(Scene_Model::Scene& scene, Strucvue_View::Display& display) : scene(scene), display(display) {}

  // The names are consecutive and the first is returned: for a count of 3, a return of 7 means 7,
  // 8 and 9. OpenGL returns 0 when it cannot supply them.
  unsigned new_lists(int count) override { return glGenLists(count); }

  void delete_lists(unsigned first, int count) override { glDeleteLists(first, count); }

  void call_list(unsigned list) override { glCallList(list); }

  void compile_calls(unsigned list, const std::vector<unsigned>& lists) override {
    glNewList(list, GL_COMPILE);
    // A call inside a list is recorded by name, not by content, so recompiling one of these lists
    // later changes what this list draws.
    for (unsigned l : lists) glCallList(l);
    glEndList();
  }

  void compile_shifted_calls(unsigned list, const std::vector<std::pair<Point, unsigned>>& calls) override {
    glNewList(list, GL_COMPILE);
    for (const auto& [shift, called] : calls) {
      // Push and pop keep each shift to its own call; without them the shifts would add up along
      // the loop.
      glPushMatrix();
      glTranslatef(shift(1), shift(2), shift(3));
      glCallList(called);
      glPopMatrix();
    }
    glEndList();
  }

  void compile_spheres(unsigned list, const Colour& colour, float radius, const std::vector<Point>& centres) override {
    // The glyph has to exist before glNewList below, because OpenGL does not allow one list to be
    // compiled inside another.
    if (display.glyph_lists.atom_sphere_faces == 0) GY::build_atom_sphere_list(display);
    glNewList(list, GL_COMPILE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour.data());
    // The spheres' faces turned away from the view are culled, with culling switched once for the whole list: the
    // radius is positive, so every sphere is placed by a proper, uniform transform.
    glEnable(GL_CULL_FACE);
    for (const Point& c : centres) {
      glPushMatrix();
      // The scale acts on the glyph first and the shift second. With radius 0.5 and centre (2, 0,
      // 0), the glyph's point (1, 0, 0) lands at (2.5, 0, 0); the other order would scale the
      // centre too.
      glTranslatef(c(1), c(2), c(3));
      glScalef(radius, radius, radius);
      glCallList(display.glyph_lists.atom_sphere_faces);
      glPopMatrix();
    }
    glDisable(GL_CULL_FACE);
    glEndList();
  }

  void compile_half_cylinders(unsigned list, const std::vector<Half_Cylinder>& halves) override {
    if (display.glyph_lists.bond_cylinder_glyph == 0) GY::build_bond_cylinder_list(display);
    glNewList(list, GL_COMPILE);
    for (const Half_Cylinder& h : halves) {
      glPushMatrix();
      // Read from the last transform to the first: the glyph is stretched along x, tilted towards
      // z, turned about z, then moved to the start. With length 2, azimuth 90 and elevation 0, the
      // point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then is shifted. The minus sign makes a
      // positive elevation point towards +z.
      glTranslatef(h.start(1), h.start(2), h.start(3));
      glRotatef(h.azimuth, 0.0f, 0.0f, 1.0f);
      glRotatef(-h.elevation, 0.0f, 1.0f, 0.0f);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, h.colour.data());
      glScalef(h.length, h.radius, h.radius);
      glCallList(display.glyph_lists.bond_cylinder_glyph);
      glPopMatrix();
    }
    glEndList();
  }

  void compile_hull(unsigned list, const vx::rt::Mat<float>& corners, const Colour& face_colour, bool edges,
                    const vx::rt::V3<float>& edge_colour, float edge_width) override {
    glNewList(list, GL_COMPILE);
    // Refused corners compile an empty list.
    chull3D::Hull hull;
    // The hull may go out of scope after this, since OpenGL copies the coordinates into the list
    // while compiling.
    if (chull3D::Build_Convex_Hull(hull, corners)) draw_hull(hull, face_colour, edges, edge_colour, edge_width);
    glEndList();
  }

  void prepare_atom_sphere() override {
    if (display.glyph_lists.atom_sphere_faces == 0) GY::build_atom_sphere_list(display);
  }

  void prepare_bond_cylinder() override {
    if (display.glyph_lists.bond_cylinder_glyph == 0) GY::build_bond_cylinder_list(display);
  }

  // Scene_Moments::compile_magnetic_atom calls the arrow glyph without testing its name, so this
  // has to run before it; a call of list 0 would draw no arrow.
  void prepare_moment_arrow() override {
    if (display.glyph_lists.moment_arrow_glyph == 0) GY::build_moment_arrow_list(scene, display);
  }

  void compile_magnetic_atom(const Scene_Model::Scene_Magnetic_Atom& atom,
                             const std::vector<Scene_Moments::Arrow>& arrows) override {
    Scene_Moments::compile_magnetic_atom(scene, display, atom, arrows);
  }

  void compile_cell_lists(Scene_Model::Scene_Cell& cell, Scene_Model::Scene_Axes& axes) override {
    Scene_Cell::compile_cell_lists(scene, display, cell, axes);
  }

 private:
  Scene_Model::Scene& scene;
  Strucvue_View::Display& display;
};

}  // namespace

std::unique_ptr<Scene_Drawing::Target> make_target(Scene_Model::Scene& scene, Strucvue_View::Display& display) {
  return std::make_unique<Gl_Target>(scene, display);
}

}  // namespace Gl_Drawing
