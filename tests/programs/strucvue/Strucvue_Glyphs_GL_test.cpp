// The glyph lists drawn under a virtual X server into a 200 x 200 bitmap with an orthographic view: their sizes in
// pixels, the coarse and fine tessellations and the bounds of the setters.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <numbers>

#include "draw/Strucvue_Glyphs.hpp"
#include "draw/Strucvue_View.hpp"
#include "kit/kit.hpp"
#include "kit/kit_gl_case.hpp"
#include "kit/kit_test.hpp"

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
    GY::settings = GY::Glyph_Settings{};
    VW::gl_bound = true;
    VW::init_gl_state();
    GY::set_fine_glyphs();
    GY::build_axis_arrow_list();
  }
  void TearDown() override {
    GY::settings = GY::Glyph_Settings{};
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
  EXPECT_NEAR(pixels(GY::atom_sphere_glyph, half), disc, 0.03 * disc);

  for (int refused : {5, 61}) {
    GY::set_glyph_slices(refused);
    EXPECT_EQ(GY::settings.sphere_slices, 20) << refused;
    EXPECT_EQ(GY::settings.fine_sphere_slices, 20) << refused;
  }
  GY::set_glyph_slices(6);
  EXPECT_EQ(GY::settings.sphere_slices, 6);
  EXPECT_EQ(GY::settings.cylinder_slices, 6);
  EXPECT_EQ(GY::settings.arrow_slices, 6);
  // A sphere of six slices shows a hexagon: 3 sqrt(3) / (2 pi) of the disc.
  EXPECT_NEAR(pixels(GY::atom_sphere_glyph, half), disc * 0.827, 0.03 * disc);
  GY::set_glyph_slices(60);
  EXPECT_EQ(GY::settings.fine_sphere_slices, 60);
  EXPECT_NEAR(pixels(GY::atom_sphere_glyph, half), disc, 0.02 * disc);

  // The release after a drag goes back to the last slice count accepted, not to 20.
  GY::set_glyph_slices(30);
  GY::set_coarse_glyphs();
  EXPECT_EQ(GY::settings.sphere_slices, 6);
  EXPECT_EQ(GY::settings.fine_sphere_slices, 30);
  GY::set_fine_glyphs();
  EXPECT_EQ(GY::settings.sphere_slices, 30);
  EXPECT_EQ(GY::settings.cylinder_slices, 30);
  EXPECT_EQ(GY::settings.arrow_slices, 30);
}

TEST_F(StrucvueGlyphs, TheCoarseCylinderIsAFlatBandSeenEndOn) {
  const double half = 0.25, s = Side / (2.0 * half);
  const int fine = pixels(GY::bond_cylinder_glyph, half, true);
  EXPECT_NEAR(fine, std::numbers::pi * (0.05 * s) * (0.05 * s), 0.05 * std::numbers::pi * (0.05 * s) * (0.05 * s));
  // Side on, the band and the full cylinder cover the same strip: the band is there, only flat.
  const int side_fine = pixels(GY::bond_cylinder_glyph, 1.0);
  GY::set_coarse_glyphs();
  EXPECT_EQ(GY::settings.cylinder_slices, 2);
  EXPECT_LT(pixels(GY::bond_cylinder_glyph, half, true), fine / 10);
  EXPECT_GT(pixels(GY::bond_cylinder_glyph, 1.0), side_fine / 2);
}

TEST_F(StrucvueGlyphs, TheArrowSettersKeepTheirBounds) {
  const int start = pixels(GY::moment_arrow_glyph, 1.0);
  EXPECT_GT(start, 0);
  GY::set_arrow_head_radius(5);  // 0.05 is narrower than the shaft's 0.07
  EXPECT_EQ(GY::settings.head_radius, 0.27);
  EXPECT_EQ(pixels(GY::moment_arrow_glyph, 1.0), start);
  GY::set_arrow_head_radius(7);
  EXPECT_DOUBLE_EQ(GY::settings.head_radius, static_cast<double>(0.07f));
  EXPECT_LT(pixels(GY::moment_arrow_glyph, 1.0), start) << "the head as wide as the shaft";

  GY::set_arrow_head_length(95);
  EXPECT_DOUBLE_EQ(GY::settings.shaft_length, static_cast<double>(0.05f));
  GY::set_arrow_head_length(96);
  EXPECT_DOUBLE_EQ(GY::settings.shaft_length, static_cast<double>(0.05f));
  GY::set_arrow_head_length(4);
  EXPECT_DOUBLE_EQ(GY::settings.shaft_length, static_cast<double>(0.05f));
  GY::set_arrow_head_length(5);
  EXPECT_DOUBLE_EQ(GY::settings.shaft_length, static_cast<double>(0.95f));

  GY::set_arrow_shaft_radius(4);
  EXPECT_EQ(GY::settings.shaft_radius, 0.07);
  GY::set_arrow_shaft_radius(150);  // no upper bound, and no comparison with the head
  EXPECT_DOUBLE_EQ(GY::settings.shaft_radius, static_cast<double>(1.5f));

  // The axis arrow is never compiled again: the settings do not reach it.
  const int axis = pixels(GY::axis_arrow_glyph, 1.0);
  GY::set_coarse_glyphs();
  GY::set_glyph_slices(60);
  EXPECT_EQ(pixels(GY::axis_arrow_glyph, 1.0), axis);
}

}  // namespace
