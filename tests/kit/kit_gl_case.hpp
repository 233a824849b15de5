// The fixture of the kit's OpenGL cases: the kit keeps one GL context for the whole run, so a case would see the
// lights, depth test and matrices that the one before it left. Each case starts from the state the context had when
// it was made (the attribute groups saved, the matrices the identity, the frame cleared), drawing into a bitmap of
// its size, and gives that state back at its end.
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>

#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace kit_test {

class Gl_Case : public ::testing::Test {
 protected:
  Gl_Case(int width, int height) : width_(width), height_(height) {}
  void SetUp() override {
    vx::kit::test::reset();
    ASSERT_TRUE(vx::kit::WInitialise()) << vx::kit::Err_Kit_Mess.trimmed();
    vx::kit::WBitmapCreate(bmp, width_, height_);
    vx::kit::WglSelect(vx::kit::TargetBitmap, bmp);
    ASSERT_FALSE(vx::kit::Err_Kit) << vx::kit::Err_Kit_Mess.trimmed();
    // An error flag that a case before this one raised and never read stays set in the shared context until it is
    // read: taken here, so that the check below sees this case's set-up alone.
    for (int n = 0; n < 16 && glGetError() != GL_NO_ERROR; ++n) {
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    saved = true;
    for (const GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
      glMatrixMode(mode);
      glLoadIdentity();
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  void TearDown() override {
    if (saved) {
      vx::kit::WglSelect(vx::kit::TargetBitmap, bmp);
      glPopClientAttrib();
      glPopAttrib();
    }
    vx::kit::WglSelect(0);
  }
  int bmp = 0;
  bool saved = false;

 private:
  int width_, height_;
};

// Two frames of one size compared pixel by pixel: how many pixels differ, the largest difference of a colour
// component among them, and how many pixels of the first differ from its corner (the drawn ones).
struct Frame_Difference {
  int differing = 0, largest = 0, lit = 0;
};

inline Frame_Difference compare_frames(const QImage& ours, const QImage& reference) {
  Frame_Difference d;
  for (int y = 0; y < ours.height(); ++y) {
    for (int x = 0; x < ours.width(); ++x) {
      const QColor a(ours.pixel(x, y)), b(reference.pixel(x, y));
      d.differing += a != b;
      d.largest = std::max({d.largest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                            std::abs(a.blue() - b.blue())});
      d.lit += ours.pixel(x, y) != ours.pixel(0, 0);
    }
  }
  return d;
}

}  // namespace kit_test
