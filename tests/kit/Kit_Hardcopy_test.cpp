// The kit's hardcopy: the primitives picture through the bitmap device equals the bitmap drawn directly, the SVG
// rendered back matches it, PDF is written, devices without a writer here are refused.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>

#include "demos/graphics_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"

namespace K = vx::kit;
namespace T = vx::kit::test;

namespace {

constexpr int W = 401, H = 201;

class KitHardcopy : public ::testing::Test {
 protected:
  void SetUp() override {
    T::reset();
    ASSERT_TRUE(dir.isValid());
    K::WBitmapCreate(bmp, W, H);
    K::IGrSelect(K::TargetBitmap, bmp);
    kit_demo::draw_primitives_demo();
    direct = T::picture(K::TargetBitmap, bmp).copy();
  }
  QString file(const char* name) const { return dir.filePath(name); }
  void hardcopy(int device, const QString& name) {
    K::IGrHardcopySelect(1, device);
    K::IGrHardcopy(name.toStdString());
    kit_demo::draw_primitives_demo();
    K::IGrHardcopy("S");
  }
  QTemporaryDir dir;
  int bmp = 0;
  QImage direct;
};

// Pixels of a that differ from b by more than tol in any channel, over every pixel.
double differing(const QImage& a, const QImage& b, int tol) {
  long n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
      if (std::abs(p.red() - q.red()) > tol || std::abs(p.green() - q.green()) > tol ||
          std::abs(p.blue() - q.blue()) > tol)
        ++n;
    }
  }
  return double(n) / (a.width() * a.height());
}

TEST_F(KitHardcopy, TheBitmapDeviceWritesThePictureAsDrawn) {
  hardcopy(K::HardcopyBitmap, file("plot.png"));
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  EXPECT_EQ(QImage(file("plot.png")).convertToFormat(QImage::Format_RGB32), direct);
  EXPECT_EQ(T::picture(K::TargetBitmap, bmp), direct) << "the bitmap selected meanwhile is left alone";
}

TEST_F(KitHardcopy, TheSvgRenderedBackMatchesThePicture) {
  hardcopy(K::HardcopySvg, file("plot.svg"));
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  QSvgRenderer svg(file("plot.svg"));
  ASSERT_TRUE(svg.isValid());
  QImage back(W, H, QImage::Format_RGB32);
  back.fill(Qt::white);
  {
    QPainter p(&back);
    svg.render(&p);
  }
  // Edges, hatch lines and text may fall a pixel aside or be smoothed: compared over blocks of 4 x 4 pixels.
  auto blocks = [](const QImage& i) {
    return i.scaled(W / 4, H / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  };
  EXPECT_LT(differing(blocks(back), blocks(direct), 48), 0.02);
  EXPECT_EQ(QColor(back.pixel(80, 120)).red(), 255) << "inside the red rectangle";
  int hatch = 0;
  for (int y = 180 - 10; y <= 180 + 10; ++y) {
    for (int x = 340 - 25; x <= 340 + 25; ++x) {
      const QColor c(back.pixel(x, y));
      hatch += c.red() > 150 && c.blue() > 150 && c.green() < 150 ? 1 : 0;
    }
  }
  EXPECT_GT(hatch, 50) << "the ellipse's hatching is written as lines";
}

TEST_F(KitHardcopy, PdfIsWrittenAndUnwritableDevicesAreRefused) {
  hardcopy(K::HardcopyBitmap, file("plot.pdf"));
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  QFile pdf(file("plot.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");

  K::IGrHardcopySelect(1, K::HardcopyMetafile);
  EXPECT_EQ(K::WInfoError(), K::ErrNotAvailable);
  K::IGrHardcopySelect(1, K::HardcopyPostScript);
  EXPECT_EQ(K::WInfoError(), K::ErrNotAvailable);
  K::IGrHardcopy(file("bad.gif").toStdString());
  kit_demo::draw_primitives_demo();
  K::IGrHardcopy("S");
  EXPECT_EQ(K::WInfoError(), K::ErrUnknownName) << "the bitmap device knows no .gif";
  EXPECT_FALSE(QFile::exists(file("bad.gif")));
}

}  // namespace
