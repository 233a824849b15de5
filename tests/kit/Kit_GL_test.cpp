// OpenGL through the kit, under a virtual X server: a lit GLU sphere in a window, a display list drawn twice,
// blending, the same scene in a bitmap saved and compared with the window's frame, and outline text.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "demos/gl_demo.hpp"
#include "demos/windows_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "kit_gl_case.hpp"
#include "kit_test_support.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;

namespace {

// Draws small fixed scenes with plain OpenGL calls and judges them by single pixels and pixel
// counts read back as a QImage. In each test, WglSelect comes first so that the GL calls have a
// target, and its error flag is asserted before anything is drawn. Where a picture is read
// straight from the target, WglSwapBuffers comes before the read. W and H serve the fixture, the
// projections and the probe positions alike.
constexpr int W = 200, H = 160;

// The two bitmap tests draw into bmp, inherited from Gl_Case; its size must stay W by H, since
// their projections and row flips are computed from those constants.
class KitGl : public kit_test::Gl_Case {
 protected:
  KitGl() : Gl_Case(W, H) {}
};

TEST_F(KitGl, ALitSphereInAWindowAndTheSameSceneInABitmap) {
  kit_demo::open_windows_demo();
  int child = 0;
  K::WindowOpenChild(child, "OpenGL", W, H);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  T::settle();
  K::WglSelect(K::TargetWindow, child);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  kit_demo::sphere_scene();
  K::WglSwapBuffers();
  T::settle();
  const QImage frame = T::picture(K::TargetWindow, child);
  ASSERT_FALSE(frame.isNull());
  const QColor centre(frame.pixel(frame.width() / 2, frame.height() / 2)), corner(frame.pixel(2, 2));
  EXPECT_GT(centre.red(), 200) << "lit from the front";
  EXPECT_EQ(corner.red(), 0);
  EXPECT_NEAR(corner.blue(), 77, 2) << "the background";
  // The repaint shows the kept frame.
  const QImage shown = T::grab(T::area_widget(child));
  EXPECT_GT(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)).red(), 200);

  // The same scene into a bitmap of the window's size, saved.
  int same = 0;
  // Sized from the frame, not from W and H, so that the pixel by pixel comparison has a partner
  // for each pixel.
  K::WBitmapCreate(same, frame.width(), frame.height());
  K::WglSelect(K::TargetBitmap, same);
  kit_demo::sphere_scene();
  QTemporaryDir dir;
  const QString png = dir.filePath("scene.png");
  K::IGrSaveImage(png.toStdString());
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage saved = QImage(png).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(saved.size(), frame.size());
  long differ = 0;
  for (int y = 0; y < saved.height(); ++y) {
    for (int x = 0; x < saved.width(); ++x) {
      const QColor a(saved.pixel(x, y)), b(frame.pixel(x, y));
      // The sum is taken before the comparison, so each pixel adds 0 or 1: channel differences of
      // 5, 4 and 3 make 12 and pass, 5, 4 and 4 make 13 and count.
      differ += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 12;
    }
  }
  // Under one pixel in a hundred may differ: at 200 by 160 that is at most 319.
  EXPECT_LT(differ, saved.width() * saved.height() / 100);
}

TEST_F(KitGl, ADisplayListDrawnTwiceAndBlendedQuads) {
  K::WglSelect(K::TargetBitmap, bmp);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, W, 0.0, H, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLuint square = glGenLists(1);
  // GL_COMPILE records without drawing. The list holds no colour, so each call takes the current
  // one, black.
  glNewList(square, GL_COMPILE);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(20, 0);
  glVertex2f(20, 20);
  glVertex2f(0, 20);
  glEnd();
  glEndList();
  glColor3f(0.0f, 0.0f, 0.0f);
  for (int k = 0; k < 2; ++k) {
    // Without the push and pop the offsets would add up: the second square would start at (120,
    // 20) instead of (110, 10).
    glPushMatrix();
    glTranslatef(10.0f + 100.0f * k, 10.0f, 0.0f);
    glCallList(square);
    glPopMatrix();
  }
  // Red over blue at half strength.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
  glRecti(60, 100, 100, 140);
  glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
  // Overlaps the blue quad from x 80 to 100, so the probes at 70, 90 and 110 see blue alone, both,
  // and red over white. Half red over blue gives about (128, 0, 128).
  glRecti(80, 100, 120, 140);
  glDisable(GL_BLEND);
  K::WglSwapBuffers();
  const QImage img = T::picture(K::TargetBitmap, bmp);
  // GL counts rows from the bottom.
  EXPECT_EQ(QColor(img.pixel(20, H - 1 - 20)).lightness(), 0) << "the list's first place";
  EXPECT_EQ(QColor(img.pixel(120, H - 1 - 20)).lightness(), 0) << "its second";
  EXPECT_EQ(QColor(img.pixel(70, H - 1 - 20)).lightness(), 255) << "between them";
  const QColor mixed(img.pixel(90, H - 1 - 120)), red(img.pixel(110, H - 1 - 120)), blue(img.pixel(70, H - 1 - 120));
  EXPECT_NEAR(mixed.red(), 128, 3);
  EXPECT_NEAR(mixed.blue(), 128, 3);
  EXPECT_NEAR(red.red(), 255, 1);
  EXPECT_NEAR(red.green(), 128, 3) << "half red over white";
  EXPECT_EQ(blue.blue(), 255);
  EXPECT_EQ(blue.red(), 0);
}

TEST_F(KitGl, OutlineTextLeavesItsGlyphsInItsBox) {
  K::WglSelect(K::TargetBitmap, bmp);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The scale below multiplies z by 40 too; a depth range of -1 to 1 would clip whatever lies
  // beyond 0.025 in glyph units.
  glOrtho(0.0, W, 0.0, H, -100.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glColor3f(0.0f, 0.0f, 0.0f);
  K::WglTextFont(K::FontSans, 0.1);
  glTranslatef(20.0f, 60.0f, 0.0f);
  // Scaling after the translation keeps the offset in pixels; the other way round the text would
  // start at (800, 2400), outside the view.
  glScalef(40.0f, 40.0f, 40.0f);  // glyphs 40 pixels high
  K::WglTextString("NaCl");
  K::WglSwapBuffers();
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage img = T::picture(K::TargetBitmap, bmp);
  // Capitals stand on the baseline (row 60 from the bottom) and reach about 0.73 of the size up.
  const int inside = kit_test::dark_pixels(img, QRect(20, H - 1 - 60 - 30, 100, 30));
  // The baseline is row 99, so these strips are rows 0 to 58 above the text and 111 to 150 below
  // it.
  const int outside = kit_test::dark_pixels(img, QRect(0, 0, W, H - 1 - 60 - 40)) +
                      kit_test::dark_pixels(img, QRect(0, H - 1 - 60 + 12, W, 40));
  EXPECT_GT(inside, 400);
  EXPECT_EQ(outside, 0);
  // Kept last, because this refused call sets an error that the Err_Kit check above must not meet.
  K::WglTextFont(7, 0.1);
  EXPECT_EQ(K::WInfoError(), K::ErrUnknownName);
}

}  // namespace
