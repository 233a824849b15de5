// The kit's hardcopy: the primitives picture through the bitmap device equals the bitmap drawn directly, the SVG
// rendered back matches it, PDF is written, devices without a writer here are refused.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "demos/graphics_demo.hpp"
#include "kit/kit.hpp"
#include "kit/kit_test.hpp"
#include "rt/text.hpp"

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

// Edges, hatch lines and text may fall a pixel aside or be smoothed: pictures are compared over blocks of 4 x 4.
QImage blocks(const QImage& i) {
  return i.scaled(W / 4, H / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

// A program's picture of a file, read back as an image of the paper's size. Renderers fill every pixel a figure
// touches, so pictures are rendered four times finer and brought down to the paper's pixels.
QImage rendered(const QString& program, const QStringList& args, const QString& png) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QImage(png).scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}
QImage ghostscript(const QString& ps, const QString& png) {
  return rendered("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r288", "-dGraphicsAlphaBits=4",
                         "-dTextAlphaBits=4", "-sOutputFile=" + png, ps}, png);
}

// The items of a DXF file as (group code, value) pairs.
std::vector<std::pair<int, std::string>> dxf_pairs(const QString& file) {
  QFile f(file);
  std::vector<std::pair<int, std::string>> out;
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  for (int i = 0; i + 1 < lines.size(); i += 2) out.push_back({lines[i].trimmed().toInt(), lines[i + 1].trimmed().toStdString()});
  return out;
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

// The numbers of a scale stand in the SVG where the screen draws them: each one centred on its tick in the font the
// screen uses, its family and size written with it, so that a renderer with that font puts it there.
TEST_F(KitHardcopy, TheSvgScaleNumbersStandUnderTheirTicks) {
  K::IGrHardcopySelect(1, K::HardcopySvg);
  K::IGrHardcopy(file("scale.svg").toStdString());
  K::IGrArea(0.0, 0.0, 1.0, 1.0);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IPgArea(0.15, 0.2, 0.85, 0.8);
  K::IPgUnits(0.0, 0.0, 10.0, 10.0);
  K::IPgXScale("TN");
  K::IGrHardcopy("S");
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  QFile svg(file("scale.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const std::string text = svg.readAll().toStdString();
  const std::regex item(
      R"re(<text [^>]*x="([-0-9.e]+)" text-anchor="([a-z]+)" textLength="([-0-9.e]+)" lengthAdjust="spacingAndGlyphs" y="[-0-9.e]+" font-family="([^"]+)" font-size="([0-9.]+)"[^>]*>([^<]*)</text>)re");
  int numbers = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const QString shown = QString::fromStdString(m[6].str()).trimmed();
    bool is_number = false;
    const double value = shown.toDouble(&is_number);
    if (!is_number) continue;
    ++numbers;
    EXPECT_EQ(m[4].str(), "DejaVu Sans") << "the screen's family for " << m[6];
    QFont font(QString::fromStdString(m[4].str()));
    font.setPixelSize(static_cast<int>(std::lround(std::stod(m[5].str()))));
    // Anchored at its middle, with the screen's width as its length: a reader with another font still centres it.
    const double width = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(m[6].str()));
    EXPECT_EQ(m[2].str(), "middle") << m[6];
    EXPECT_NEAR(std::stod(m[3].str()), width, 0.5) << m[6];
    EXPECT_NEAR(std::stod(m[1].str()), (0.15 + value / 10.0 * 0.7) * (W - 1), 1.0) << "the number " << m[6] << " and its tick";
  }
  EXPECT_GE(numbers, 3);
}

TEST_F(KitHardcopy, PdfIsWrittenAndUnwritableDevicesAreRefused) {
  hardcopy(K::HardcopyBitmap, file("plot.pdf"));
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  QFile pdf(file("plot.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");

  K::IGrHardcopySelect(1, K::HardcopyMetafile);
  EXPECT_EQ(K::WInfoError(), K::ErrNotAvailable);
  K::IGrHardcopy(file("bad.gif").toStdString());
  kit_demo::draw_primitives_demo();
  K::IGrHardcopy("S");
  EXPECT_EQ(K::WInfoError(), K::ErrUnknownName) << "the bitmap device knows no .gif";
  EXPECT_FALSE(QFile::exists(file("bad.gif")));
}

// A hardcopy is written whole beside its file and renamed over it: a write that fails (here its work file cannot be
// made, a folder standing in its place) leaves the old file byte for byte and says so; the next one replaces it.
TEST_F(KitHardcopy, AFailedWriteKeepsTheOldFile) {
  struct Case {
    int device;
    const char* name;
  } cases[] = {{K::HardcopySvg, "plot.svg"}, {K::HardcopyPostScript, "plot.ps"}, {K::HardcopyBitmap, "plot.png"},
               {K::HardcopyBitmap, "plot.pdf"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = file(c.name);
    {
      QFile old(target);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("the old picture\n");
    }
    ASSERT_TRUE(QDir().mkdir(target + ".part"));
    (void)K::WInfoError();
    hardcopy(c.device, target);
    EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), "the old picture\n");
    kept.close();
    ASSERT_TRUE(QDir().rmdir(target + ".part"));
    hardcopy(c.device, target);
    EXPECT_EQ(K::WInfoError(), 0);
    EXPECT_GT(QFileInfo(target).size(), 100);
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));
  }
  // A link is followed and stays a link; a device is written in place, never replaced.
  const QString link = file("link.svg");
  ASSERT_TRUE(QFile::link(file("plot.svg"), link));
  const qint64 before = QFileInfo(file("plot.svg")).size();
  std::remove(file("plot.svg").toStdString().c_str());
  hardcopy(K::HardcopySvg, link);
  EXPECT_EQ(K::WInfoError(), 0);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(QFileInfo(file("plot.svg")).size(), before);
  hardcopy(K::HardcopySvg, "/dev/null");
  EXPECT_EQ(K::WInfoError(), 0);
  EXPECT_FALSE(QFileInfo("/dev/null").isFile());
  EXPECT_FALSE(QFileInfo::exists("/dev/null.part"));
}

TEST_F(KitHardcopy, PostScriptAndPdfRenderedBackMatchThePicture) {
  hardcopy(K::HardcopyPostScript, file("plot.ps"));
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage ps = ghostscript(file("plot.ps"), file("ps.png"));
  ASSERT_EQ(ps.size(), direct.size()) << "ghostscript renders the page";
  EXPECT_LT(differing(blocks(ps), blocks(direct), 48), 0.03);
  EXPECT_EQ(QColor(ps.pixel(80, 120)).red(), 255) << "inside the red rectangle";
  EXPECT_EQ(QColor(ps.pixel(300, 100)).blue(), 255) << "inside the blue circle";

  hardcopy(K::HardcopyBitmap, file("plot.pdf"));
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QImage pdf = rendered("pdftoppm", {"-png", "-r", "288", "-singlefile", file("plot.pdf"), file("pdf")},
                              file("pdf.png"));
  ASSERT_EQ(pdf.size(), direct.size()) << "poppler renders the page";
  EXPECT_LT(differing(blocks(pdf), blocks(direct), 48), 0.03);
}

// A title too wide for its picture ends with an ellipsis; in the PostScript file it is the font's ellipsis, read
// back as one by a PDF's text, not a question mark; Latin-1 letters beside it stay as they are.
TEST_F(KitHardcopy, PostScriptWritesTheEllipsisOfAShortenedTitle) {
  if (QStandardPaths::findExecutable("ps2pdf").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "no ps2pdf or pdftotext";
  K::IGrHardcopySelect(1, K::HardcopyPostScript);
  K::IGrHardcopy(file("title.ps").toStdString());
  K::IPgArea(0.1, 0.1, 0.9, 0.9);
  K::IPgNewPlot(K::PgLinePlot, 1, 2);
  K::IPgTitle("Diffraction \u00e9 pattern of a sample whose name is much too long for the narrow picture it is in");
  K::IGrHardcopy("S");
  QProcess p;
  p.start("ps2pdf", {file("title.ps"), file("title.pdf")});
  ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
  p.start("pdftotext", {file("title.pdf"), file("title.txt")});
  ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
  QFile t(file("title.txt"));
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(t.readAll()).trimmed();
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("Diffraction \u00e9 pattern"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QChar(0x2026)) || text.endsWith("...")) << text.toStdString();
  EXPECT_FALSE(text.contains('?')) << text.toStdString();
}

TEST_F(KitHardcopy, DxfAndCgmReadBackGiveTheFiguresAndTheirPlaces) {
  const auto& drawn = T::primitives(K::TargetBitmap, bmp);
  std::vector<std::vector<double>> lines;
  std::vector<std::string> texts;
  for (const auto& r : drawn) {
    if (r.kind == "line") lines.push_back({r.points[0], H - 1 - r.points[1], r.points[2], H - 1 - r.points[3]});
    if (r.kind == "text") texts.push_back(r.text);
  }
  ASSERT_FALSE(lines.empty());

  hardcopy(K::HardcopyDxf, file("plot.dxf"));
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const auto pairs = dxf_pairs(file("plot.dxf"));
  std::vector<std::vector<double>> dxf_lines;
  std::vector<std::string> dxf_texts;
  std::map<std::string, int> entities;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first != 0) continue;
    entities[pairs[i].second]++;
    std::map<int, std::string> item;
    for (size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k) item[pairs[k].first] = pairs[k].second;
    if (pairs[i].second == "LINE") {
      dxf_lines.push_back({std::stod(item[10]), std::stod(item[20]), std::stod(item[11]), std::stod(item[21])});
    } else if (pairs[i].second == "TEXT") {
      dxf_texts.push_back(item[1]);
    }
  }
  ASSERT_EQ(dxf_lines.size(), lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(dxf_lines[k][c], lines[k][c], 0.01);
  }
  EXPECT_EQ(dxf_texts, texts);
  EXPECT_EQ(entities["POLYLINE"], 5) << "two rectangles, a circle, an ellipse and a triangle";
  EXPECT_GT(entities["SOLID"], 0) << "the solid figures are filled";
  EXPECT_EQ(entities["EOF"], 1);

  hardcopy(K::HardcopyCgm, file("plot.cgm"));
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  QFile cgm(file("plot.cgm"));
  ASSERT_TRUE(cgm.open(QIODevice::ReadOnly));
  const QStringList elements = QString::fromUtf8(cgm.readAll()).split(';');
  std::vector<std::vector<double>> cgm_lines;
  std::vector<std::string> cgm_texts;
  std::map<std::string, int> kinds;
  for (const QString& e : elements) {
    const QString t = e.trimmed();
    const QString word = t.section(' ', 0, 0);
    kinds[word.toStdString()]++;
    if (word == "LINE") {
      std::vector<double> v;
      for (const QString& n : t.mid(5).remove('(').remove(')').replace(',', ' ').split(' ', Qt::SkipEmptyParts)) {
        v.push_back(n.toDouble());
      }
      cgm_lines.push_back(v);
    } else if (word == "TEXT") {
      cgm_texts.push_back(t.section('"', 1, 1).toStdString());
    }
  }
  ASSERT_EQ(cgm_lines.size(), lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(cgm_lines[k].size(), 4u);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(cgm_lines[k][c], lines[k][c], 0.01);
  }
  EXPECT_EQ(cgm_texts, texts);
  EXPECT_EQ(kinds["RECT"], 3) << "the clearing and two rectangles";
  EXPECT_EQ(kinds["ELLIPSE"], 2) << "the circle and the ellipse";
  EXPECT_EQ(kinds["POLYGON"], 1);
  EXPECT_EQ(kinds["BEGMF"], 1);
  EXPECT_EQ(kinds["ENDMF"], 1);
}

TEST_F(KitHardcopy, BitmapsPutIntoAHardcopyAreWrittenWithIt) {
  int pic = 0;
  K::WBitmapGet(pic);  // the demo's picture
  K::IGrHardcopySelect(1, K::HardcopySvg);
  K::IGrHardcopy(file("put.svg").toStdString());
  K::WBitmapPut(pic, K::BitmapTopLeft, 0);
  K::IGrHardcopy("S");
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  QSvgRenderer svg(file("put.svg"));
  ASSERT_TRUE(svg.isValid());
  QImage back(W, H, QImage::Format_RGB32);
  back.fill(Qt::white);
  {
    QPainter p(&back);
    svg.render(&p);
  }
  EXPECT_LT(differing(back, direct, 8), 0.001);

  K::IGrHardcopySelect(1, K::HardcopyPostScript);
  K::IGrHardcopy(file("put.ps").toStdString());
  K::WBitmapPut(pic, K::BitmapTopLeft, 0);
  K::IGrHardcopy("S");
  const QImage ps = ghostscript(file("put.ps"), file("put.png"));
  ASSERT_EQ(ps.size(), direct.size());
  EXPECT_LT(differing(ps, direct, 8), 0.001);

  // Centred, a small bitmap stands in the middle of the target.
  int small = 0;
  K::WBitmapCreate(small, 11, 11);
  K::IGrSelect(K::TargetBitmap, small);
  K::IGrUnits(0.0, 0.0, 1.0, 1.0);
  K::IGrAreaClear();
  K::IGrFillPattern(K::FillSolid);
  K::IGrColourN(255);
  K::IGrRectangle(0.0, 0.0, 1.0, 1.0);
  K::IGrSelect(K::TargetBitmap, bmp);
  K::WBitmapPut(small, K::BitmapCentred, 0);
  const QImage centred = T::picture(K::TargetBitmap, bmp);
  EXPECT_EQ(QColor(centred.pixel(W / 2, H / 2)).red(), 255);
  EXPECT_EQ(QColor(centred.pixel(W / 2 - 5, H / 2 - 5)).red(), 255);
  EXPECT_NE(centred.pixel(W / 2 - 7, H / 2), centred.pixel(W / 2, H / 2));
  K::WBitmapPut(small, 7, 0);
  EXPECT_EQ(K::WInfoError(), K::ErrUnknownName);
}

// The text poppler reads from a PDF file.
QString pdf_text(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(KitHardcopy, ThePrinterPrintsThePictureAndTextFiles) {
  if (QPrinterInfo::defaultPrinter().isNull()) {
    K::IGrHardcopySelect(1, K::HardcopyPrinter);
    EXPECT_EQ(K::WInfoError(), K::ErrNotAvailable) << "no printer set up";
  }
  T::printer_file(file("printed.pdf").toStdString());
  hardcopy(K::HardcopyPrinter, "");
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  const QString picture = pdf_text(file("printed.pdf"));
  for (const char* t : {"Left", "Centre", "Right"}) EXPECT_TRUE(picture.contains(t)) << t;

  // A text file through the print dialog for text: its lines are on the page.
  {
    QFile listing(file("nacl.out"));
    ASSERT_TRUE(listing.open(QIODevice::WriteOnly));
    listing.write(" => Cycle:    1   Chi2: 12.345\n => Cycle:    2   Chi2:  3.210\n => Normal end\n");
  }
  QFile::remove(file("printed.pdf"));
  T::answer_box(1);
  K::WHardcopyOptionsText();
  ASSERT_EQ(K::WInfoDialog(K::ExitButtonCommon), 1);
  K::IGrHardcopyTextFile(file("nacl.out").toStdString());
  ASSERT_FALSE(K::Err_Kit) << K::Err_Kit_Mess.trimmed();
  // The reader lays words out again, so lines are compared with their runs of blanks made one.
  QStringList printed;
  for (const QString& l : pdf_text(file("printed.pdf")).split('\n')) printed << l.simplified();
  for (const char* line : {"=> Cycle: 1 Chi2: 12.345", "=> Cycle: 2 Chi2: 3.210", "=> Normal end"}) {
    EXPECT_TRUE(printed.contains(line)) << line;
  }
  EXPECT_LT(printed.indexOf("=> Cycle: 1 Chi2: 12.345"), printed.indexOf("=> Normal end")) << "in their order";
  T::answer_box(0);
  K::WHardcopyOptionsText();
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 0) << "cancelled";
  K::IGrHardcopyTextFile(file("missing.out").toStdString());
  EXPECT_EQ(K::WInfoError(), K::ErrFileIo);
}

TEST_F(KitHardcopy, TheOptionsChooseTheFileABlankNameWrites) {
  vx::rt::Text<250> name;
  name = "filename.ps";
  K::IGrHardcopySelect(1, K::HardcopyPostScript);
  T::Answer a;
  a.kind = T::Answer_Kind::File;
  a.code = 1;
  a.paths = {file("chosen.ps").toStdString()};
  T::answer(a);
  K::WHardcopyOptions(1, name);
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 1);
  EXPECT_EQ(name.trimmed(), file("chosen.ps").toStdString());
  EXPECT_TRUE(T::last_file_dialog().save);
  K::IGrHardcopy("");
  kit_demo::draw_primitives_demo();
  K::IGrHardcopy("S");
  QFile ps(file("chosen.ps"));
  ASSERT_TRUE(ps.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ps.read(4) == "%!PS");

  name = "filename.ps";
  T::answer_box(0);  // not a file answer: the dialog is cancelled
  K::WHardcopyOptions(1, name);
  EXPECT_EQ(K::WInfoDialog(K::ExitButtonCommon), 0);
  EXPECT_EQ(name.trimmed(), "") << "cancelled: no name";
}

TEST_F(KitHardcopy, TheOptionsSizeThePictureAndPaintItsPageAndTheInformationItemsGiveTheExtents) {
  // Twice the target's size: the figures scaled, the picture as drawn, only larger.
  K::IGrHardcopyOptions(1, 2 * W);
  K::IGrHardcopyOptions(2, 2 * H);
  hardcopy(K::HardcopyBitmap, file("large.png"));
  const QImage large(file("large.png"));
  ASSERT_EQ(large.size(), QSize(2 * W, 2 * H));
  EXPECT_LT(differing(blocks(large), blocks(direct), 40), 0.03);
  hardcopy(K::HardcopyPostScript, file("large.ps"));
  QFile ps(file("large.ps"));
  ASSERT_TRUE(ps.open(QIODevice::ReadOnly));
  const std::string text = ps.readAll().toStdString();
  EXPECT_NE(text.find("%%BoundingBox: 0 0 " + std::to_string(2 * W) + " " + std::to_string(2 * H)), std::string::npos);
  // Another shape is fitted, its own shape kept: a quarter of the width takes a quarter of the figures.
  K::IGrHardcopyOptions(1, W / 2);
  K::IGrHardcopyOptions(2, 4 * H);
  hardcopy(K::HardcopyBitmap, file("narrow.png"));
  EXPECT_EQ(QImage(file("narrow.png")).size(), QSize(W / 2, 4 * H));
  K::IGrHardcopyOptions(1, 0);
  K::IGrHardcopyOptions(2, 0);

  // The page: white, or with option 6 at 2 the background's colour under figures that do not clear it.
  auto page_corner = [this](int option6, const char* name) {
    K::IGrHardcopyOptions(6, option6);
    K::IGrHardcopySelect(1, K::HardcopyBitmap);
    K::IGrHardcopy(file(name).toStdString());
    K::IGrArea(0.0, 0.0, 1.0, 1.0);
    K::IGrUnits(0.0, 0.0, 1.0, 1.0);
    K::IGrBackground(0x000040);
    K::IGrColourN(0x0000FF);
    K::IGrFillPattern(K::FillSolid);
    K::IGrRectangle(0.4, 0.4, 0.6, 0.6);
    K::IGrHardcopy("S");
    const QImage img(file(name));
    return std::pair(QColor(img.pixel(2, 2)).rgb() & 0xFFFFFF, QColor(img.pixel(W / 2, H / 2)).rgb() & 0xFFFFFF);
  };
  EXPECT_EQ(page_corner(0, "white.png"), std::pair(0xFFFFFFu, 0xFF0000u));
  EXPECT_EQ(page_corner(2, "dark.png"), std::pair(0x400000u, 0xFF0000u));
  K::IGrHardcopyOptions(6, 2);
  K::IGrHardcopySelect(1, K::HardcopyPostScript);
  K::IGrHardcopy(file("dark.ps").toStdString());
  K::IGrBackground(0x000040);
  K::IGrHardcopy("S");
  QFile dark(file("dark.ps"));
  ASSERT_TRUE(dark.open(QIODevice::ReadOnly));
  const std::string d = dark.readAll().toStdString();
  EXPECT_NE(d.find("0.2510 0.0000 0.0000 setrgbcolor"), std::string::npos) << d.substr(0, 900);

  EXPECT_EQ(K::InfoGrHardcopy(91), K::Printer_Page_Width);
  EXPECT_EQ(K::InfoGrHardcopy(92), K::Printer_Page_Height);
  EXPECT_EQ(K::InfoGrHardcopy(101), K::Largest_Picture_Width);
  EXPECT_EQ(K::InfoGrHardcopy(102), K::Largest_Picture_Height);
  (void)K::WInfoError();
  EXPECT_EQ(K::InfoGrHardcopy(93), 0);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  K::IGrHardcopyOptions(4, 1);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
  K::IGrHardcopyOptions(1, -5);
  EXPECT_EQ(K::WInfoError(), K::ErrBadValue);
}

}  // namespace
