// The glyph lists drawn under a virtual X server into a 200 x 200 bitmap with an orthographic view: their sizes in
// pixels, the coarse and fine tessellations, the bounds of the setters, and the same pixels as GLU's quadrics.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "kit/kit_gl_case.hpp"
#include "kit/kit_test.hpp"
#include "programs/strucvue/session_support.hpp"

namespace {
// The session the cases of this file share, as the window owns its one session.
[[maybe_unused]] Scene_Model::Scene& scene = strucvue_test::session().scene;
[[maybe_unused]] Strucvue_View::Display& display = strucvue_test::session().display;
}  // namespace

namespace {

namespace GY = Strucvue_Glyphs;
namespace K = vx::kit;
namespace VW = Strucvue_View;

constexpr int Side = 200;

class StrucvueGlyphs : public kit_test::Gl_Case {
 protected:
  StrucvueGlyphs() : Gl_Case(Side, Side) {}
  void SetUp() override {
    Gl_Case::SetUp();
    if (HasFatalFailure()) return;
    display.glyphs = GY::Glyph_Settings{};
    VW::bind_gl(scene, display, true);
    VW::init_gl_state(display);
    GY::set_fine_glyphs(scene, display);
    GY::build_axis_arrow_list(display);
  }
  void TearDown() override {
    display.glyphs = GY::Glyph_Settings{};
    Gl_Case::TearDown();
  }

  // The lit pixels of one glyph drawn white on black, seen along -z of a view half = half-width units wide (the
  // scale s = Side / (2 half) pixels a unit); end_on turns the glyph's x axis towards the viewer.
  int pixels(GLuint glyph, double half, bool end_on = false) {
    K::WglSelect(K::TargetBitmap, bmp);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glViewport(0, 0, Side, Side);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half, half, -half, half, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (end_on) glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glCallList(glyph);
    K::WglSwapBuffers();
    const QImage img = vx::kit::test::picture(K::TargetBitmap, bmp);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += QColor(img.pixel(x, y)).lightness() > 127;
    return n;
  }
};

TEST_F(StrucvueGlyphs, TheSphereCoversItsDiscAndTheSliceCountsKeepTheirBounds) {
  const double half = 1.0, s = Side / (2.0 * half);
  const double disc = std::numbers::pi * (0.3 * s) * (0.3 * s);
  EXPECT_NEAR(pixels(display.glyph_lists.atom_sphere_glyph, half), disc, 0.03 * disc);

  for (int refused : {5, 61}) {
    GY::set_glyph_slices(scene, display, refused);
    EXPECT_EQ(display.glyphs.sphere_slices, 20) << refused;
    EXPECT_EQ(display.glyphs.fine_sphere_slices, 20) << refused;
  }
  GY::set_glyph_slices(scene, display, 6);
  EXPECT_EQ(display.glyphs.sphere_slices, 6);
  EXPECT_EQ(display.glyphs.cylinder_slices, 6);
  EXPECT_EQ(display.glyphs.arrow_slices, 6);
  // A sphere of six slices shows a hexagon: 3 sqrt(3) / (2 pi) of the disc.
  EXPECT_NEAR(pixels(display.glyph_lists.atom_sphere_glyph, half), disc * 0.827, 0.03 * disc);
  GY::set_glyph_slices(scene, display, 60);
  EXPECT_EQ(display.glyphs.fine_sphere_slices, 60);
  EXPECT_NEAR(pixels(display.glyph_lists.atom_sphere_glyph, half), disc, 0.02 * disc);

  // The release after a drag goes back to the last slice count accepted, not to 20.
  GY::set_glyph_slices(scene, display, 30);
  GY::set_coarse_glyphs(scene, display);
  EXPECT_EQ(display.glyphs.sphere_slices, 6);
  EXPECT_EQ(display.glyphs.fine_sphere_slices, 30);
  GY::set_fine_glyphs(scene, display);
  EXPECT_EQ(display.glyphs.sphere_slices, 30);
  EXPECT_EQ(display.glyphs.cylinder_slices, 30);
  EXPECT_EQ(display.glyphs.arrow_slices, 30);
}

TEST_F(StrucvueGlyphs, TheCoarseCylinderIsAFlatBandSeenEndOn) {
  const double half = 0.25, s = Side / (2.0 * half);
  const int fine = pixels(display.glyph_lists.bond_cylinder_glyph, half, true);
  EXPECT_NEAR(fine, std::numbers::pi * (0.05 * s) * (0.05 * s), 0.05 * std::numbers::pi * (0.05 * s) * (0.05 * s));
  // Side on, the band and the full cylinder cover the same strip: the band is there, only flat.
  const int side_fine = pixels(display.glyph_lists.bond_cylinder_glyph, 1.0);
  GY::set_coarse_glyphs(scene, display);
  EXPECT_EQ(display.glyphs.cylinder_slices, 2);
  EXPECT_LT(pixels(display.glyph_lists.bond_cylinder_glyph, half, true), fine / 10);
  EXPECT_GT(pixels(display.glyph_lists.bond_cylinder_glyph, 1.0), side_fine / 2);
}

TEST_F(StrucvueGlyphs, TheArrowSettersKeepTheirBounds) {
  const int start = pixels(display.glyph_lists.moment_arrow_glyph, 1.0);
  EXPECT_GT(start, 0);
  GY::set_arrow_head_radius(scene, display, 5);  // 0.05 is narrower than the shaft's 0.07
  EXPECT_EQ(display.glyphs.head_radius, 0.27);
  EXPECT_EQ(pixels(display.glyph_lists.moment_arrow_glyph, 1.0), start);
  GY::set_arrow_head_radius(scene, display, 7);
  EXPECT_DOUBLE_EQ(display.glyphs.head_radius, static_cast<double>(0.07f));
  EXPECT_LT(pixels(display.glyph_lists.moment_arrow_glyph, 1.0), start) << "the head as wide as the shaft";

  GY::set_arrow_head_length(scene, display, 95);
  EXPECT_DOUBLE_EQ(display.glyphs.shaft_length, static_cast<double>(0.05f));
  GY::set_arrow_head_length(scene, display, 96);
  EXPECT_DOUBLE_EQ(display.glyphs.shaft_length, static_cast<double>(0.05f));
  GY::set_arrow_head_length(scene, display, 4);
  EXPECT_DOUBLE_EQ(display.glyphs.shaft_length, static_cast<double>(0.05f));
  GY::set_arrow_head_length(scene, display, 5);
  EXPECT_DOUBLE_EQ(display.glyphs.shaft_length, static_cast<double>(0.95f));

  GY::set_arrow_shaft_radius(scene, display, 4);
  EXPECT_EQ(display.glyphs.shaft_radius, 0.07);
  GY::set_arrow_shaft_radius(scene, display, 150);  // no upper bound, and no comparison with the head
  EXPECT_DOUBLE_EQ(display.glyphs.shaft_radius, static_cast<double>(1.5f));

  // The axis arrow is never compiled again: the settings do not reach it.
  const int axis = pixels(display.glyph_lists.axis_arrow_glyph, 1.0);
  GY::set_coarse_glyphs(scene, display);
  GY::set_glyph_slices(scene, display, 60);
  EXPECT_EQ(pixels(display.glyph_lists.axis_arrow_glyph, 1.0), axis);
}

// The sphere and the bond cylinder compiled as GLU's quadrics draw them, for the same frames with both.
GLuint glu_sphere() {
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  gluSphere(q, display.glyphs.sphere_radius, display.glyphs.sphere_slices, display.glyphs.sphere_slices);
  glEndList();
  gluDeleteQuadric(q);
  return list;
}

GLuint glu_cylinder() {
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  const double r = display.glyphs.cylinder_radius;
  const int slices = display.glyphs.cylinder_slices, stacks = display.glyphs.cylinder_stacks;
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glPushMatrix();
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0.0, r, slices, stacks);
  gluQuadricOrientation(q, GLU_OUTSIDE);
  gluCylinder(q, r, r, 1.0, slices, stacks);
  glTranslatef(0.0f, 0.0f, 1.0f);
  gluQuadricOrientation(q, GLU_INSIDE);
  gluDisk(q, 0.0, r, slices, stacks);
  glPopMatrix();
  glEndList();
  gluDeleteQuadric(q);
  return list;
}

// Lit, depth-tested pictures of a few overlapping, scaled and turned spheres and bonds, as the scene lists place
// them, seen from several directions.
TEST_F(StrucvueGlyphs, SpheresAndBondsGiveGluQuadricsPixelForPixel) {
  const auto frame = [&](GLuint sphere, GLuint bond, float turn) {
    K::WglSelect(K::TargetBitmap, bmp);
    VW::init_gl_state(display);
    glViewport(0, 0, Side, Side);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.2, 1.2, -1.2, 1.2, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(turn, 0.6f, 0.8f, 0.0f);
    glRotatef(0.7f * turn, 0.0f, 0.0f, 1.0f);
    const GLfloat red[4] = {0.8f, 0.2f, 0.2f, 1.0f}, grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    // A 6 x 6 x 6 grid of spheres, each with two bonds, as the frame benchmark's scene in small.
    glScalef(0.4f, 0.4f, 0.4f);
    glTranslatef(-2.5f, -2.5f, -2.5f);
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) {
        for (int k = 0; k < 6; ++k) {
          glPushMatrix();
          glTranslatef(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k));
          glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, red);
          glPushMatrix();
          glScalef(1.1f, 1.1f, 1.1f);
          glCallList(sphere);
          glPopMatrix();
          glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, grey);
          glPushMatrix();
          glScalef(0.5f, 1.5f, 1.5f);
          glCallList(bond);
          glPopMatrix();
          glRotatef(35.0f, 0.0f, 0.0f, 1.0f);
          glRotatef(-20.0f, 0.0f, 1.0f, 0.0f);
          glScalef(0.8f, 1.0f, 1.0f);
          glCallList(bond);
          glPopMatrix();
        }
      }
    }
    K::WglSwapBuffers();
    return vx::kit::test::picture(K::TargetBitmap, bmp);
  };
  for (const bool coarse : {false, true}) {
    if (coarse) GY::set_coarse_glyphs(scene, display);
    const GLuint sphere = glu_sphere(), bond = glu_cylinder();
    for (const float turn : {0.0f, 37.0f, 90.0f, 151.0f, 199.0f, 233.0f, 301.0f, 340.0f}) {
      const QImage ours = frame(display.glyph_lists.atom_sphere_glyph, display.glyph_lists.bond_cylinder_glyph, turn);
      const QImage glu = frame(sphere, bond, turn);
      ASSERT_EQ(ours.size(), glu.size());
      const auto [differing, largest, lit] = kit_test::compare_frames(ours, glu);
      EXPECT_GT(lit, 2000) << coarse << " " << turn;
      if (coarse) {
        EXPECT_EQ(differing, 0) << "coarse, turned " << turn;
      } else {
        // The fine spheres' culled back faces: at a silhouette a face turned away may have won the depth test by a
        // rounding, and its shade is the front face's within two levels. Nothing else may differ.
        EXPECT_LE(differing, 4) << "fine, turned " << turn;
        EXPECT_LE(largest, 2) << "fine, turned " << turn;
      }
    }
    glDeleteLists(sphere, 1);
    glDeleteLists(bond, 1);
  }
}

}  // namespace
