// The 3-D model drawn through OpenGL, under a virtual X server: the six render methods of one lit surface, the solid
// method's material colour where facets face the eye, the light's effect on lit and unlit frames, outline text in
// its box, an empty model, the frame on a hardcopy's paper, and the demo in a window.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <GL/gl.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "demos/model3d_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "kit_gl_case.hpp"
#include "kit_test_support.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;

namespace {

constexpr int W = 240, H = 180;
const double Focal = 1.0 / std::tan(15.0 * std::numbers::pi / 180.0);  // the kit's 30 degrees top to bottom

// As the OpenGL cases of the kit: each case starts from the context's first state and gives it back.
class KitModel3dGl : public kit_test::Gl_Case {
 protected:
  KitModel3dGl() : Gl_Case(W, H) {}
  void SetUp() override {
    Gl_Case::SetUp();
    K::IGrColourN(0);
  }
  QImage frame(int method) {
    K::W3dRender(method);
    EXPECT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
    K::WglSwapBuffers();
    return T::picture(K::TargetBitmap, bmp).copy();
  }
};

int rgb(const QImage& img, int x, int y) {
  const QColor c(img.pixel(x, y));
  return c.red() + 256 * c.green() + 65536 * c.blue();
}

long differing(const QImage& a, const QImage& b) {
  long n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  }
  return n;
}

// A square facet of side 1 about the origin in the x-y plane, seen from (0, 0, 4): its picture in pixels.
void square_model(int colour) {
  K::W3dNew(4, 1, 1);
  K::W3dVertices({-0.5, 0.5, 0.5, -0.5}, {-0.5, -0.5, 0.5, 0.5}, {0, 0, 0, 0}, 4);
  K::W3dFacet({1, 2, 3, 4}, 4);
  K::W3dMaterial(1, colour);
  K::W3dEye(0.0, 0.0, 4.0, 0.0, 0.0, 0.0);
}
double pixels_per_unit_at_4() { return Focal / 4.0 * H / 2.0; }

TEST_F(KitModel3dGl, SixMethodsOfOneLitSurfaceGiveSixFrames) {
  kit_demo::grid_model(24, 16, kit_demo::bump);
  K::W3dLight(0.0, 8.4853, 8.4853);
  // Low over the front edge, so that the bump hides the lines behind it.
  K::W3dEye(0.0, 1.0, 6.0, 0.0, 0.3, 0.0);
  std::vector<QImage> frames;
  for (int m = 0; m <= 5; ++m) frames.push_back(frame(m));
  for (int a = 0; a < 6; ++a) {
    for (int b = a + 1; b < 6; ++b) EXPECT_GT(differing(frames[a], frames[b]), 40) << "methods " << a << " and " << b;
  }
  // The hidden-line frame keeps only edges the wireframe has, and the fold hides some.
  long hidden = 0, extra = 0, shown = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const bool all = QColor(frames[0].pixel(x, y)).lightness() < 128;
      const bool kept = QColor(frames[1].pixel(x, y)).lightness() < 128;
      hidden += all && !kept;
      extra += kept && !all;
      shown += kept;
    }
  }
  EXPECT_GT(shown, 500);
  EXPECT_GT(hidden, 100) << "lines behind the bump";
  EXPECT_LE(extra, 5);
  // Flat and smooth shading differ over the curved bump, not in a few pixels only.
  EXPECT_GT(differing(frames[3], frames[4]), 1000);
  // Both sides are lit: the bump's top, whose facets turn their backs to the eye, is brighter than ambient light.
  EXPECT_GT(QColor(frames[4].pixel(W / 2, H / 2)).red(), 80);
}

TEST_F(KitModel3dGl, TheSolidMethodShowsTheMaterialColourExactlyWhereTheFacetFacesTheEye) {
  const int colour = 40 + 256 * 120 + 65536 * 200;
  K::IGrBackground(0xFFFFFF);
  square_model(colour);
  const QImage img = frame(K::W3dSolid);
  const double half = 0.5 * pixels_per_unit_at_4();  // about 42 pixels
  long inside_wrong = 0, outside_wrong = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const double dx = std::abs(x + 0.5 - W / 2.0), dy = std::abs(y + 0.5 - H / 2.0);
      if (dx < half - 1.0 && dy < half - 1.0) inside_wrong += rgb(img, x, y) != colour;
      if (dx > half + 1.0 || dy > half + 1.0) outside_wrong += rgb(img, x, y) != 0xFFFFFF;
    }
  }
  EXPECT_EQ(inside_wrong, 0);
  EXPECT_EQ(outside_wrong, 0);
  // Turned edge-on to the eye, the facet shows nowhere.
  K::W3dEye(4.0, 0.0, 0.0, 0.0, 0.0, 0.0);
  const QImage edge_on = frame(K::W3dSolid);
  long coloured = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) coloured += rgb(edge_on, x, y) == colour;
  }
  EXPECT_LT(coloured, H);
}

TEST_F(KitModel3dGl, MovingTheLightChangesTheLitFrameAndNotTheUnlitOne) {
  kit_demo::grid_model(24, 16, kit_demo::bump);
  K::W3dEye(0.0, 3.0, 7.2, 0.0, 0.0, 0.0);
  K::W3dLight(0.0, 8.4853, 8.4853);
  const QImage lit = frame(K::W3dLitSmooth), unlit = frame(K::W3dSolid);
  K::W3dLight(8.0, 2.0, -3.0);
  EXPECT_GT(differing(frame(K::W3dLitSmooth), lit), 2000);
  EXPECT_EQ(differing(frame(K::W3dSolid), unlit), 0);
}

TEST_F(KitModel3dGl, TextTenIsDrawnInsideItsBox) {
  K::W3dNew(5000, 5000, 1);
  K::W3dTextFont(K::FontSans, K::W3dJustifyCentre);
  K::W3dText("10");
  K::W3dMaterial(1, 0);
  K::W3dEye(0.0, 0.0, 4.0, 0.0, 0.0, 0.0);
  const QImage img = frame(K::W3dSolid);
  // The box: the advance of both glyphs centred on x 0, from just below the baseline to the digits' height.
  double width = 0.0;
  const T::Model_Store store = T::model_store();
  for (const T::Model_Facet& f : store.facets) {
    for (const int v : f.vertices) width = std::max(width, 2.0 * std::abs(store.x[static_cast<size_t>(v - 1)]));
  }
  const double k = pixels_per_unit_at_4();
  const QRect box(static_cast<int>(W / 2.0 - width / 2.0 * k) - 2, static_cast<int>(H / 2.0 - 0.76 * k) - 2,
                  static_cast<int>(width * k) + 5, static_cast<int>(0.78 * k) + 5);
  const int inside = kit_test::dark_pixels(img, box);
  const int all = kit_test::dark_pixels(img, img.rect());
  EXPECT_GT(inside, 400);
  EXPECT_EQ(all, inside) << "nothing drawn outside the box";
}

TEST_F(KitModel3dGl, AnEmptyModelClearsTheFrame) {
  kit_demo::lit_grid_scene();
  K::IGrBackground(0x204060);
  K::W3dNew(10, 10, 1);
  const QImage img = frame(K::W3dLitSmooth);
  long other = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) other += rgb(img, x, y) != 0x204060;
  }
  EXPECT_EQ(other, 0);
}

TEST_F(KitModel3dGl, AHardcopyTakesTheRenderedFrameAsAPicture) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const int colour = 200 + 256 * 30 + 65536 * 30;
  square_model(colour);
  K::IGrSelect(K::TargetBitmap, bmp);
  K::IGrHardcopySelect(1, K::HardcopyBitmap);
  const std::string png = dir.filePath("model.png").toStdString();
  K::IGrHardcopy(png);
  K::W3dRender(K::W3dSolid);
  K::IGrHardcopy("S");
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage paper = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(paper.size(), QSize(W, H));
  EXPECT_EQ(rgb(paper, W / 2, H / 2), colour);
  EXPECT_EQ(rgb(paper, 3, 3), 0xFFFFFF);
  // The model window prints to PostScript: the frame goes in as an image of its pixels.
  const QString ps = dir.filePath("model.ps");
  K::IGrHardcopySelect(1, K::HardcopyPostScript);
  K::IGrHardcopy(ps.toStdString());
  K::W3dRender(K::W3dSolid);
  K::IGrHardcopy("S");
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  QFile f(ps);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_TRUE(text.contains("colorimage"));
  EXPECT_TRUE(text.contains("c81e1ec81e1e")) << "the material's pixels";
}

TEST_F(KitModel3dGl, TheDemoGridLitInAWindow) {
  K::WindowOpen("Model", 400, 300);
  int child = 0;
  K::WindowOpenChild(child, "3-D model", 300, 200);
  T::settle();
  K::WglSelect(K::TargetWindow, child);
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  K::IGrBackground(192 + 256 * 192 + 65536 * 192);
  kit_demo::lit_grid_scene();
  K::WglSwapBuffers();
  T::settle();
  const QImage shown = T::grab(T::area_widget(child));
  ASSERT_FALSE(shown.isNull());
  const QColor centre(shown.pixel(shown.width() / 2, shown.height() / 2)), corner(shown.pixel(2, 2));
  EXPECT_EQ(corner.red(), 192);
  EXPECT_GT(centre.red(), centre.green() + 40) << "the model's purple, lit";
}

}  // namespace
