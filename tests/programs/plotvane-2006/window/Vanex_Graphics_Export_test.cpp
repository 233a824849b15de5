// The graphic export of the current plot, read back from the files each format writes, and the window refresh with the
// Quick View window open. The refinement result is the console engine's own profile file of the NaCl neutron job.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/vanex_configuration.hpp"
#include "core/vanex_preferences.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"
#include "vanex_io_files.hpp"
#include "vanex_loop_message.hpp"
#include "vanex_window_test_support.hpp"
#include "window/vanex_graphics.hpp"
#include "programs/plotvane-2006/core/vanex_store_test_access.hpp"

namespace {

using namespace vanex_window_test;
namespace P = vanex_profile_store;
namespace G = vanex_graphics;
namespace C = vanex_configuration;
namespace VP = vanex_preferences;
namespace fs = std::filesystem;
using Prims = std::vector<K::test::Primitive_Record>;

const std::string Nacl_Prf = std::string(VX_TEST_DATA_DIR) + "/programs/plotvane-2006/prf/nacl_n.prf";

// Runs act once the dialog is shown (its own loop then runs; act answers it).
void when_shown(int dialog, std::function<void()> act, int tries = 5000) {
  QTimer::singleShot(1, [dialog, act, tries]() {
    QWidget* d = K::test::dialog_widget(dialog);
    if (d && d->isVisible()) act();
    else if (tries > 0) when_shown(dialog, act, tries - 1);
  });
}

std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream t;
  t << in.rdbuf();
  return t.str();
}

class GraphicExport : public ::testing::Test {
 protected:
  VP::Plot_Preferences saved = VP::Preferences();
  Scratch dir;
  bool metafile_enabled = true;
  void SetUp() override {
    open_main_window();
    Vanex_Test_Access::values<C::Configuration_Record>().OS_Tag = "LINU";
    Vanex_Test_Access::values<C::Configuration_Record>().Program_Name = "Plotvane-2006";
    Vanex_Test_Access::values<C::Configuration_Record>().Program_Version = "Version: 0.50";
    Vanex_Test_Access::shared().Show_Ycalc = Vanex_Test_Access::shared().Show_Difference = Vanex_Test_Access::shared().Show_Reflexions = true;
    Vanex_Test_Access::shared().Show_Background = false;
    Vanex_Test_Access::shared().Target_At_Centre = false;
    Vanex_Test_Access::values<VP::Preferences_Record>().calculated.colour =
        255 * 256;  // green, told apart from every other colour of the plot
    Vanex_Test_Access::values<VP::Preferences_Record>().legend.position = 1;
  }
  void TearDown() override {
    P::Clear_All_Profiles();
    Vanex_Test_Access::values<VP::Preferences_Record>() = saved;
    Vanex_Test_Access::shared().Tool_State = 0;
    Vanex_Test_Access::shared().Background_Points.n = 0;
  }
  void load_nacl() {
    Vanex_Test_Access::shared().Profile_Shown(1) = true;
    vanex_io_files::Open_Prf_File(Nacl_Prf);
    ASSERT_EQ(P::Store().nperfiles, 1);
    WC::Plot_ReMake();
    ASSERT_EQ(W::State().Plot_Mode.trimmed(), "single");
    const QImage plot = window_picture();
    pw = plot.width();
    ph = plot.height();
  }
  // The pixel column and row of a data point in the frame of the view drawn; the kit puts the last pixel at 1.
  double pw = 0.0, ph = 0.0;
  double col(float x) const {
    const double lo = static_cast<double>(G::State().Drawn_Window(1)),
                 hi = static_cast<double>(G::State().Drawn_Window(2));
    return (pw - 1.0) * (0.15 + 0.7 * (static_cast<double>(x) - lo) / (hi - lo));
  }
  double row(float y) const {
    const double lo = static_cast<double>(G::State().Drawn_Window(3)),
                 hi = static_cast<double>(G::State().Drawn_Window(4));
    return (ph - 1.0) * (1.0 - (0.15 + 0.7 * (static_cast<double>(y) - lo) / (hi - lo)));
  }
  // The format's button and OK (or Cancel) in dialog 122, then the file dialog answered with path (blank: cancelled).
  void export_as(int radio, const std::string& path, bool ok = true) {
    when_shown(G::Dialog_Export, [this, radio, ok] {
      QWidget* mf = K::test::field_widget(G::Dialog_Export, G::Radio_Export_Metafile);
      metafile_enabled = mf != nullptr && mf->isEnabled();
      K::test::click_button(G::Dialog_Export, radio);
      K::test::click_button(G::Dialog_Export, ok ? K::IDOK : K::IDCANCEL);
    });
    if (path.empty()) {
      K::test::answer({K::test::Answer_Kind::File, 0, {}});
    } else {
      K::test::answer({K::test::Answer_Kind::File, 1, {path}});
    }
    G::Export_Graphic();
  }
  QImage window_picture() const {
    return K::test::picture(K::TargetBitmap, W::State().Main_Window_Bitmap).convertToFormat(QImage::Format_RGB32);
  }
  const Prims& bitmap_prims() const { return K::test::primitives(K::TargetBitmap, W::State().Main_Window_Bitmap); }
  int count(const char* kind) const {
    int n = 0;
    for (const auto& p : bitmap_prims()) n += p.kind == kind;
    return n;
  }
};

// Pixels that differ between two pictures of one size, the signature's corner (right third, lowest tenth) left out.
int differing_outside_signature(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (x > a.width() * 2 / 3 && y > a.height() * 9 / 10) continue;
      n += a.pixel(x, y) != b.pixel(x, y);
    }
  return n;
}
int blue_in_signature(const QImage& a) {
  int n = 0;
  for (int y = a.height() * 9 / 10; y < a.height(); ++y)
    for (int x = a.width() * 2 / 3; x < a.width(); ++x) {
      const QColor c = a.pixelColor(x, y);
      n += c.blue() > 150 && c.red() < 100 && c.green() < 100;
    }
  return n;
}

TEST_F(GraphicExport, BitmapEqualsThePlotWithTheSignatureAndOnlyItsThreeKinds) {
  load_nacl();
  const QImage before = window_picture();
  const std::string png = dir.path("plot.png");
  // The command reaches the export through the dispatcher.
  when_shown(G::Dialog_Export, [this] {
    QWidget* mf = K::test::field_widget(G::Dialog_Export, G::Radio_Export_Metafile);
    metafile_enabled = mf != nullptr && mf->isEnabled();
    K::test::click_button(G::Dialog_Export, G::Radio_Export_Bitmap);
    K::test::click_button(G::Dialog_Export, K::IDOK);
  });
  K::test::answer({K::test::Answer_Kind::File, 1, {png}});
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message_Type = K::CommandRequested;
  Vanex_Test_Access::values<vanex_loop_message::Message_Record>().Message.value1 = R::Cmd_Export_Graphic;
  WC::Ihand_WinRoot();
  EXPECT_FALSE(metafile_enabled) << "no metafile writer on Linux";
  EXPECT_EQ(K::test::last_file_dialog().title, "Exporting Graphics");
  EXPECT_EQ(K::test::last_file_dialog().name, "filename");
  EXPECT_EQ(K::test::last_file_dialog().filters.size(), 3u);
  const QImage file = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(file.size(), before.size());
  EXPECT_EQ(differing_outside_signature(file, before), 0);
  EXPECT_GT(blue_in_signature(file), 5);
  EXPECT_EQ(blue_in_signature(before), 0) << "the signature never goes onto the window";
  EXPECT_EQ(window_picture(), before) << "the export leaves the window's picture as it was";

  // A name the bitmap device cannot tell the kind of is refused; nothing is written.
  const std::string jpg = dir.path("plot.jpg");
  export_as(G::Radio_Export_Bitmap, jpg);
  EXPECT_EQ(K::test::last_box().title, "Error Message");
  EXPECT_NE(K::test::last_box().text.find("Incorrect Filename"), std::string::npos);
  EXPECT_NE(K::test::last_box().text.find(".pcx"), std::string::npos);
  EXPECT_FALSE(fs::exists(jpg));
}

// Every export shows what the window shows, whichever came before it: the grey frame and its border in the PNG as on
// the screen, after an SVG, a PNG and a PostScript export of the same plot.
TEST_F(GraphicExport, EachExportAfterAnotherShowsTheScreensFrame) {
  load_nacl();
  const QImage screen = window_picture();
  const QColor frame_grey = screen.pixelColor(static_cast<int>(0.5 * pw), static_cast<int>(0.2 * ph));
  ASSERT_NE(frame_grey, screen.pixelColor(2, static_cast<int>(0.5 * ph))) << "the frame stands out from the page";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    export_as(G::Radio_Export_SVG, dir.path("plot.svg"));
    const std::string png = dir.path("plot.png");
    export_as(G::Radio_Export_Bitmap, png);
    const QImage file = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(file.size(), screen.size());
    EXPECT_EQ(differing_outside_signature(file, screen), 0);
    EXPECT_EQ(file.pixelColor(static_cast<int>(0.5 * pw), static_cast<int>(0.2 * ph)), frame_grey);
    // The PostScript page, drawn by a PostScript reader, has the grey where the screen has it.
    const std::string ps = dir.path("plot.ps");
    export_as(G::Radio_Export_PS, ps);
    const std::string page_png = dir.path("page.png");
    ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -o " + page_png + " " + ps +
                           " >/dev/null 2>&1").c_str()),
              0);
    const QImage page(QString::fromStdString(page_png));
    ASSERT_EQ(page.size(), screen.size());
    int grey = 0, shown = 0;
    for (int y = static_cast<int>(0.17 * ph); y < static_cast<int>(0.83 * ph); y += 4)
      for (int x = static_cast<int>(0.17 * pw); x < static_cast<int>(0.83 * pw); x += 4) {
        if (screen.pixelColor(x, y) != frame_grey) continue;
        ++shown;
        const QColor c = page.pixelColor(x, y);
        grey += std::abs(c.red() - frame_grey.red()) + std::abs(c.green() - frame_grey.green()) +
                    std::abs(c.blue() - frame_grey.blue()) < 12;
      }
    ASSERT_GT(shown, 1000);
    EXPECT_GT(grey, shown * 9 / 10) << "the PostScript page lacks the frame's grey";
  }
}

// An export whose write fails (its work file cannot be made beside the target: a folder stands there) keeps the old
// file byte for byte and says why; the next export replaces it.
TEST_F(GraphicExport, AFailedExportKeepsTheOldFileAndSaysSo) {
  load_nacl();
  struct Case {
    int radio;
    const char* name;
  } cases[] = {{G::Radio_Export_SVG, "plot.svg"}, {G::Radio_Export_PS, "plot.ps"}, {G::Radio_Export_Bitmap, "plot.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir.path(c.name);
    std::ofstream(target, std::ios::binary) << "the old export\n";
    fs::create_directory(target + ".part");
    export_as(c.radio, target);
    EXPECT_EQ(K::test::last_box().title, "Error Message");
    EXPECT_NE(K::test::last_box().text.find(" could not be written to " + target), std::string::npos)
        << K::test::last_box().text;
    EXPECT_EQ(slurp(target), "the old export\n");
    fs::remove(target + ".part");
    export_as(c.radio, target);
    EXPECT_GT(fs::file_size(target), 1000u);
    EXPECT_FALSE(fs::exists(target + ".part"));
  }
}

TEST_F(GraphicExport, CancelGoesOnToTheFileDialogWhoseCancelEndsTheExport) {
  load_nacl();
  const size_t boxes = K::test::boxes().size();
  // Cancel in the format dialog: the file dialog still comes, with the filter of the format selected.
  export_as(G::Radio_Export_SVG, "", false);
  const auto& fd = K::test::last_file_dialog();
  EXPECT_EQ(fd.title, "Exporting Graphics");
  ASSERT_EQ(fd.filters.size(), 1u);
  EXPECT_NE(fd.filters[0].find("*.svg"), std::string::npos);
  EXPECT_EQ(K::test::boxes().size(), boxes) << "a cancelled file dialog says nothing";
  EXPECT_TRUE(fs::is_empty(dir.dir));
}

TEST_F(GraphicExport, PostScriptShowsTheFrameAndTheCalculatedCurveInPlace) {
  load_nacl();
  const std::string ps = dir.path("plot.ps");
  export_as(G::Radio_Export_PS, ps);
  ASSERT_EQ(slurp(ps).rfind("%!PS", 0), 0u);
  const std::string png = dir.path("page.png");
  ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -o " + png + " " + ps +
                         " >/dev/null 2>&1").c_str()),
            0);
  const QImage page(QString::fromStdString(png));
  const QImage plot = window_picture();
  ASSERT_EQ(page.size(), plot.size());
  const double w = page.width(), h = page.height();
  // The border's left edge at 0.15 of the width, dark over the frame's height.
  const int left = static_cast<int>(std::lround(0.15 * (w - 1)));
  int dark = 0;
  for (int y = static_cast<int>(0.2 * h); y < static_cast<int>(0.8 * h); ++y) {
    bool any = false;
    for (int x = left - 2; x <= left + 2; ++x) any = any || page.pixelColor(x, y).lightness() < 80;
    dark += any;
  }
  EXPECT_GT(dark, static_cast<int>(0.55 * h));
  // The calculated curve's top: the highest calculated point of the file, in the curve's colour.
  const auto& pat = P::Pattern(1);
  int top = 1;
  for (int i = 2; i <= pat.npts; ++i)
    if (pat.ycalc(i) > pat.ycalc(top)) top = i;
  const double px = col(pat.x(top)), py = row(pat.ycalc(top));
  int green = 0;
  for (int y = static_cast<int>(py) - 3; y <= static_cast<int>(py) + 3; ++y)
    for (int x = static_cast<int>(px) - 3; x <= static_cast<int>(px) + 3; ++x) {
      const QColor c = page.pixelColor(x, y);
      green += c.green() > 150 && c.red() < 100 && c.blue() < 100;
    }
  EXPECT_GT(green, 0);
  EXPECT_NE(slurp(ps).find("Plotvane-2006 Version: 0.50"), std::string::npos);
}

TEST_F(GraphicExport, SvgObservedPolylineMapsBackToTheProfilePoints) {
  auto& st = Vanex_Test_Access::values<VP::Preferences_Record>().profile_styles(1);
  st.line_style = 0;  // a solid line without markers, in a colour of its own
  st.marker_type = 1;
  st.line_colour = st.marker_colour = 255;
  load_nacl();
  const std::string svg = dir.path("plot.svg");
  export_as(G::Radio_Export_SVG, svg);
  ASSERT_TRUE(fs::exists(svg));
  // The observed line is the one polyline of style row 1's colour; Python's parser gives its points.
  const int colour = VP::Preferences().profile_styles(1).line_colour;
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
  const std::string script = dir.put("points.py",
                                     "import sys, re, xml.etree.ElementTree as ET\n"
                                     "want = sys.argv[2].lower()\n"
                                     "def walk(e, stroke, n):\n"
                                     "    s = e.get('stroke', stroke)\n"
                                     "    if e.tag.endswith('polyline') and s and s.lower() == want:\n"
                                     "        pts = re.split(r'[ ,]+', e.get('points').strip())\n"
                                     "        print(len(pts) // 2)\n"
                                     "        print(' '.join(pts))\n"
                                     "        n[0] += 1\n"
                                     "    for c in e: walk(c, s, n)\n"
                                     "n = [0]\n"
                                     "walk(ET.parse(sys.argv[1]).getroot(), None, n)\n");
  const std::string out = dir.path("points.txt");
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + svg + " '" + hex + "' > " + out).c_str()), 0);
  std::istringstream in(slurp(out));
  int n = 0;
  ASSERT_TRUE(in >> n);
  const auto& pat = P::Pattern(1);
  ASSERT_EQ(n, pat.npts);
  int worst = 0;
  double far = 0.0;
  for (int i = 1; i <= n; ++i) {
    double x = 0, y = 0;
    ASSERT_TRUE(in >> x >> y);
    const double off = std::max(std::fabs(x - col(pat.x(i))), std::fabs(y - row(pat.y(i))));
    if (off > far) far = off, worst = i;
  }
  EXPECT_LE(far, 0.5) << "point " << worst;
}

// Every text of the screen stands in the SVG where the screen places it, whatever font a reader of the file has: its
// anchor (left end, middle or right end, as the screen justifies it) at the screen's point and its length the screen's
// width. The tick labels, the axis titles and the main title are centred on their places.
TEST_F(GraphicExport, SvgTextsStandWhereTheScreenPlacesThem) {
  load_nacl();
  const std::string svg = dir.path("plot.svg");
  export_as(G::Radio_Export_SVG, svg);
  ASSERT_TRUE(fs::exists(svg));
  // Python's parser gives each text element's anchor point on the page, its anchor, its length and its text.
  const std::string script = dir.put("texts.py",
                                     "import sys, re, xml.etree.ElementTree as ET\n"
                                     "def mul(m, n):\n"
                                     "    a, b, c, d, e, f = m\n"
                                     "    p, q, r, s, t, u = n\n"
                                     "    return (a*p + c*q, b*p + d*q, a*r + c*s, b*r + d*s, a*t + c*u + e, b*t + d*u + f)\n"
                                     "def walk(el, m):\n"
                                     "    t = el.get('transform')\n"
                                     "    if t and t.startswith('matrix('):\n"
                                     "        m = mul(m, tuple(float(v) for v in re.split(r'[ ,]+', t[7:-1].strip())))\n"
                                     "    if el.tag.endswith('}text'):\n"
                                     "        x, y = float(el.get('x')), float(el.get('y'))\n"
                                     "        turned = abs(m[1]) > 1e-6\n"
                                     "        print('%.3f\\t%.3f\\t%d\\t%s\\t%s\\t%s' % (m[0]*x + m[2]*y + m[4], m[1]*x + m[3]*y + m[5],\n"
                                     "              turned, el.get('text-anchor', 'start'), el.get('textLength', '0'), el.text or ''))\n"
                                     "    for c in el: walk(c, m)\n"
                                     "walk(ET.parse(sys.argv[1]).getroot(), (1.0, 0.0, 0.0, 1.0, 0.0, 0.0))\n");
  const std::string out = dir.path("texts.txt");
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + svg + " > " + out).c_str()), 0);
  struct Svg_Text {
    double x, y;
    bool turned;
    std::string anchor, text;
    double length;
  };
  std::vector<Svg_Text> texts;
  std::istringstream in(slurp(out));
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    Svg_Text t;
    std::string x, y, turned, length;
    std::getline(f, x, '\t');
    std::getline(f, y, '\t');
    std::getline(f, turned, '\t');
    std::getline(f, t.anchor, '\t');
    std::getline(f, length, '\t');
    std::getline(f, t.text);
    t.x = std::stod(x), t.y = std::stod(y), t.turned = turned == "1", t.length = std::stod(length);
    texts.push_back(t);
  }
  size_t next = 0, centred = 0, unturned = 0;
  for (const auto& p : bitmap_prims()) {
    if (p.kind != "text" || p.text.empty()) continue;
    SCOPED_TRACE(p.text);
    while (next < texts.size() && texts[next].text != p.text) ++next;
    ASSERT_LT(next, texts.size()) << "not in the file";
    const Svg_Text& t = texts[next++];
    EXPECT_EQ(t.anchor, p.justify == 'C' ? "middle" : p.justify == 'R' ? "end" : "start");
    EXPECT_GT(t.length, 0.0);
    centred += p.justify == 'C';
    // A turned text's baseline runs through its point; a level one's anchor stands at the point's column.
    if (p.angle == 0.0) {
      ++unturned;
      EXPECT_NEAR(t.x, p.points[0], 0.5) << "anchor " << t.anchor;
      EXPECT_NEAR(t.y, p.points[1], p.text_height);
    } else {
      // Along the turned baseline (anticlockwise on a page whose rows run down) the anchor is the point's.
      EXPECT_TRUE(t.turned);
      const double a = p.angle * 3.14159265358979 / 180.0;
      EXPECT_NEAR((t.x - p.points[0]) * std::cos(a) - (t.y - p.points[1]) * std::sin(a), 0.0, 0.5);
    }
  }
  EXPECT_GE(centred, 8u) << "tick labels, axis titles and the main title";
  EXPECT_GT(unturned, 10u);
}

TEST_F(GraphicExport, DxfAndCgmCarryEveryFigureOfThePlot) {
  load_nacl();
  const int lines = count("line"), polylines = count("polyline"), texts = count("text");
  const int figures = count("rectangle") + count("ellipse") + count("polygon");
  ASSERT_GT(lines, 19);  // the ticks of the nineteen reflections at least
  const std::string dxf = dir.path("plot.dxf");
  export_as(G::Radio_Export_DXF, dxf);
  std::map<std::string, int> entities;
  {
    std::istringstream in(slurp(dxf));
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
      if (std::stoi(code) == 0) ++entities[value];
  }
  EXPECT_EQ(entities["LINE"], lines);
  EXPECT_EQ(entities["POLYLINE"], polylines + figures);
  EXPECT_EQ(entities["TEXT"], texts + 1) << "and the signature";
  EXPECT_EQ(entities["EOF"], 1);

  const std::string cgm = dir.path("plot.cgm");
  export_as(G::Radio_Export_CGM, cgm);
  std::map<std::string, int> kinds;
  std::string all = slurp(cgm);
  std::istringstream elements(all);
  for (std::string e; std::getline(elements, e, ';');) {
    std::istringstream words(e);
    std::string word;
    words >> word;
    ++kinds[word];
  }
  EXPECT_EQ(kinds["LINE"], lines + polylines);
  EXPECT_EQ(kinds["TEXT"], texts + 1);
  EXPECT_EQ(kinds["ENDMF"], 1);
  EXPECT_NE(all.find("\"Plotvane-2006 Version: 0.50\""), std::string::npos);
}

// The start screen is exported with the signature, and the window keeps its own picture.
TEST_F(GraphicExport, NoneExportsTheStartScreen) {
  WC::Draw_Start_Screen();
  const int kept = W::State().Main_Window_Bitmap;
  const QImage screen = window_picture();
  const std::string png = dir.path("start.png");
  export_as(G::Radio_Export_Bitmap, png);
  const QImage file = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(file.size(), screen.size());
  EXPECT_EQ(differing_outside_signature(file, screen), 0);
  EXPECT_GT(blue_in_signature(file), 5);
  EXPECT_EQ(W::State().Main_Window_Bitmap, kept);
  EXPECT_EQ(window_picture(), screen);
}

// In "calculation" the tool's marks go into the file as onto the window; one background point is no line.
TEST_F(GraphicExport, CalculationExportsTheMarksOfTheTool) {
  load_nacl();
  WC::Set_Tool_Menu_State(3);
  Vanex_Test_Access::shared().Background_Points.n = 1;
  Vanex_Test_Access::shared().Background_Points.x(1) = 40.0f;
  Vanex_Test_Access::shared().Background_Points.y(1) = 100.0f;
  WC::Plot_Current_Mode();
  const QImage plot = window_picture();
  const std::string one = dir.path("one.png");
  export_as(G::Radio_Export_Bitmap, one);
  EXPECT_EQ(differing_outside_signature(QImage(QString::fromStdString(one)).convertToFormat(QImage::Format_RGB32), plot),
            0);
  Vanex_Test_Access::shared().Background_Points.n = 2;
  Vanex_Test_Access::shared().Background_Points.x(2) = 80.0f;
  Vanex_Test_Access::shared().Background_Points.y(2) = 100.0f;
  const std::string two = dir.path("two.png");
  export_as(G::Radio_Export_Bitmap, two);
  EXPECT_GT(differing_outside_signature(QImage(QString::fromStdString(two)).convertToFormat(QImage::Format_RGB32), plot),
            20);
}

// The stacked views go into the file as the window shows them.
TEST_F(GraphicExport, StackedViewsExportAsDrawn) {
  const auto index = [](int i) { return static_cast<float>(i); };
  vanex_window_test::set_grid(20, 5, index, index, [](int i, int j) { return static_cast<float>(i * j); }, "Pattern");
  load_nacl();
  Vanex_Test_Access::values<G::Graphics_Record>().Pattern_First = 1;
  Vanex_Test_Access::values<G::Graphics_Record>().Pattern_Last = 5;
  for (const char* mode : {"graph2dcontour", "graph3d", "graph3dsurf"}) {
    SCOPED_TRACE(mode);
    Vanex_Test_Access::shared().Plot_Mode = mode;
    WC::Plot_Current_Mode();
    const QImage plot = window_picture();
    const std::string png = dir.path(std::string(mode) + ".png");
    export_as(G::Radio_Export_Bitmap, png);
    const QImage file = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(file.size(), plot.size());
    EXPECT_EQ(differing_outside_signature(file, plot), 0);
    EXPECT_EQ(window_picture(), plot);
  }
}

// The reflection ticks of the engine's file: the (200) tick stands at the 2-theta the file lists for it.
TEST_F(GraphicExport, NaclTicksAtTheListedPositions) {
  load_nacl();
  const auto& info = P::Info(1);
  ASSERT_EQ(info.n_refl, 19);
  EXPECT_NEAR(info.refl_pos(2), 31.690f, 1e-3f);
  std::vector<double> ticks;
  for (const auto& p : bitmap_prims())
    if (p.kind == "line" && p.colour == VP::Preferences().reflection_colour &&
        std::fabs(p.points[0] - p.points[2]) < 0.5)
      ticks.push_back(p.points[0]);
  ASSERT_EQ(ticks.size(), 19u);
  EXPECT_NEAR(ticks[1], col(31.690f), 0.5);
  // The title is the file's, cut before "CELL:".
  bool title = false;
  for (const auto& p : bitmap_prims())
    title = title || (p.kind == "text" && p.text == "NaCl neutron, one wavelength, multi-pattern layout");
  EXPECT_TRUE(title);
}

// With the Quick View window open its own picture is put back first, then the main window's.
TEST_F(GraphicExport, RefreshPutsTheQuickViewPictureFirst) {
  load_nacl();
  int child = 0;
  K::WindowOpenChild(child, "Quick View PRF", 300, 200);
  int qv = 0;
  K::WBitmapCreate(qv, 300, 200);
  const int kept_window = W::State().Quick_View_Window;
  Vanex_Test_Access::shared().Quick_View_Window = child;
  Vanex_Test_Access::shared().Quick_View_Bitmap = qv;
  Vanex_Test_Access::shared().QuickView_Open = true;
  const auto puts = [](int handle) {
    int n = 0;
    for (const auto& p : K::test::primitives(K::TargetWindow, handle)) n += p.kind == "bitmap";
    return n;
  };
  const int qv_before = puts(child), main_before = puts(0);
  vanex_plot_pending::Clear_Calls();
  WC::Refresh_Plot_Window();
  EXPECT_EQ(puts(child), qv_before + 1);
  EXPECT_EQ(puts(0), main_before + 1);
  EXPECT_EQ(vanex_plot_pending::Calls("Plot_ReMake"), 0);
  Vanex_Test_Access::shared().QuickView_Open = false;
  WC::Refresh_Plot_Window();
  EXPECT_EQ(puts(child), qv_before + 1);
  Vanex_Test_Access::shared().Quick_View_Window = kept_window;
  Vanex_Test_Access::shared().Quick_View_Bitmap = 0;
  K::WBitmapDestroy(qv);
  K::WindowCloseChild(child);
}

}  // namespace
