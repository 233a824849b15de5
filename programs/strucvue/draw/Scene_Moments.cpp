/*
 * Compiles the lists of a magnetic atom, its moment arrows and its envelopes, and draws the
 * magnetic part of the scene in a frame. Each atom owns a run of list names starting at list_base:
 * the base list places the arrows and calls the envelope lists that follow it. The positions are
 * compiled in as Cartesian values, so drawing first has the atoms compiled again when the box or
 * the cell has changed.
 */
#include "draw/Strucvue_Display.hpp"
#include "draw/Scene_Moments.hpp"

#include <GL/gl.h>

#include "vectors/Strucvue_Vectors.hpp"
#include "draw/Strucvue_Glyphs.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Magnetic.hpp"

namespace Scene_Moments {

namespace SG = Scene_Magnetic;
namespace SM = Scene_Model;
namespace BX = Scene_Box;
namespace GY = Strucvue_Glyphs;
namespace VE = Strucvue_Vectors;

namespace {

bool gl(Display& display) { return Strucvue_View::gl_bound(display); }

}  // namespace

// The names after the base depend on the edge flag. Without edges site m has its fan at base + m;
// with edges the fan is at base + 2m - 1 and its rim at base + 2m, so site 2 uses base + 3 and
// base + 4. The atom therefore needs 1 + npos or 1 + 2 * npos names, and the moment arrow glyph
// must already be built.
void compile_magnetic_atom(Scene_Model::Scene& scene, Display& display, const Scene_Magnetic_Atom& a,
                           const std::vector<Arrow>& arrows) {
  const int npos = static_cast<int>(a.site_positions.size());
  if (a.envelope) {
    for (int m = 1; m <= npos; ++m) {
      const std::vector<Point> points = envelope_points(scene, a, m);
      const unsigned name = a.list_base + static_cast<unsigned>(a.edge ? 2 * m - 1 : m);
      glNewList(name, GL_COMPILE);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, a.envelope_colour.data());
      glBegin(GL_TRIANGLE_FAN);
      // The fan spreads from the site itself. Neither the fan nor the line strip below closes
      // itself, so the rim is closed only if the points end where they begin.
      glVertex3f(0.0f, 0.0f, 0.0f);
      for (const Point& p : points) glVertex3fv(p.data());
      glEnd();
      glEndList();
      if (a.edge) {
        glNewList(a.list_base + static_cast<unsigned>(2 * m), GL_COMPILE);
        glLineWidth(a.edge_width);
        glBegin(GL_LINE_STRIP);
        glColor4fv(a.edge_colour.data());
        for (const Point& p : points) glVertex3fv(p.data());
        glEnd();
        glEndList();
      }
    }
  }
  glNewList(a.list_base, GL_COMPILE);
  for (const Arrow& arrow : arrows) {
    Point c{0.0f, 0.0f, 0.0f};
    BX::frac_to_cart(scene, c, arrow.place);
    glPushMatrix();
    glTranslatef(c(1), c(2), c(3));
    const Point angles = VE::direction_angles(arrow.moment);
    // The inner push confines the moment's turn and stretch to the arrow; the envelope after it
    // keeps the shift alone.
    glPushMatrix();
    glRotatef(angles(2), 0.0f, 0.0f, 1.0f);
    glRotatef(-angles(3), 0.0f, 1.0f, 0.0f);
    if (arrow.drawn) {
      // Only the length follows the moment, not the thickness. A moment of length 3 with scale 0.5
      // stretches the glyph by 1.5 along x.
      glScalef(angles(1) * a.scale, 1.0f, 1.0f);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, arrow.colour.data());
      glCallList(display.glyph_lists.moment_arrow_glyph);
    }
    glPopMatrix();
    if (a.group && a.envelope) {
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, a.envelope_colour.data());
      // Sites count from 1, matching the numbering of the envelope lists above.
      const int m = arrow.site;
      if (!a.edge) {
        glCallList(a.list_base + static_cast<unsigned>(m));
      } else {
        glCallList(a.list_base + static_cast<unsigned>(2 * m - 1));
        glPushAttrib(GL_LIGHTING_BIT);
        glDisable(GL_LIGHTING);
        glColor4fv(a.edge_colour.data());
        glCallList(a.list_base + static_cast<unsigned>(2 * m));
        glPopAttrib();
      }
    }
    glPopMatrix();
  }
  glEndList();
}

void draw_magnetic_atoms(Scene_Model::Scene& scene, Display& display) {
  if (!SG::magnetic_scene_list_exists(scene)) return;
  if ((scene.box_changed || scene.cell_changed) && scene.magnetic_atoms.head) {
    for (Scene_Magnetic_Atom* a = scene.magnetic_atoms.head; a; a = a->next) {
      Scene_Drawing::compile_magnetic_atom_lists(scene, *a);
    }
  }
  // A scene list of 0 means there is nothing to call.
  if (gl(display) && SG::magnetic_scene_list(scene) != 0) glCallList(SG::magnetic_scene_list(scene));
}

}  // namespace Scene_Moments
