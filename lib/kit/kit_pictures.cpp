// The toolbar buttons' pictures: a command's words choose one drawing of the suite's set, the same in every program.
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <string_view>

#include "kit/kit_internal.hpp"
#include "kit/kit_test.hpp"

namespace vx::kit {
namespace detail {
namespace {

// A rule matches when the text holds its words (lower case, blanks collapsed); the first rule that matches names the
// drawing. The rules read the actions' own words, so that "Print Plot" and "Print the actual view" share a picture
// wherever they stand, and a program's file never says which picture it wants.
struct Rule {
  std::string_view words;
  std::string_view picture;
};
constexpr Rule Rules[] = {
    {"sequential", "sequence"},
    {"cif file", "cif"},
    {"crystal", "calculator"},  // the crystallographic calculator, however it is spelt
    {"pcr editor", "@ctlpad"},
    {"run editor", "edit"},
    {"text editor", "edit"},
    {"exit", "exit"},
    {"help", "help"},
    {"print", "print"},
    {"svg", "export-svg"},
    {"postscript", "export-ps"},
    {"ascii", "export-text"},
    {"save as", "save-as"},
    {"save", "save"},
    {"reload", "reload"},
    {"close", "close"},
    {"search", "search"},
    {"new file", "new"},
    {"interactive input", "new"},
    {"main window", "to-main"},
    {"console", "terminal"},
    {"cmd window", "terminal"},
    {"explorer", "folder"},
    {"folder", "folder"},
    {"edit", "edit"},
    {"select a prf", "open"},
    {"open", "open"},
    {"web", "web"},
    {"home page", "web"},
    {"reset", "reset"},
    {"initialize", "reset"},
    {"focus", "focus"},
    {"all left", "first"},
    {"all right", "last"},
    {"previous", "left"},
    {"next", "right"},
    {"left", "left"},
    {"right", "right"},
    {"layer +1", "up"},
    {"layer -1", "down"},
    {"up", "up"},
    {"down", "down"},
    {"shift", "shift"},
    {"traslation", "move"},
    {"translation", "move"},
    {"center", "centre"},
    {"centre", "centre"},
    {"rotation on z", "rotate-z"},
    {"rotation", "rotate-xy"},
    {"contract", "zoom-out"},
    {"expand", "zoom-in"},
    {"zoom", "zoom"},
    {"excluded region", "exclude"},
    {"profile fitting", "fit"},
    {"peak detection", "peaks"},
    {"background detection", "background"},
    {"background colo", "colour-back"},
    {"foreground colo", "colour-fore"},
    {"cell colo", "colours"},
    {"3d surface", "surface"},
    {"2d contour", "contour"},
    {"fill contour", "contour-filled"},
    {"contour 3d", "contour-3d"},
    {"contour", "contour"},
    {"isosurface", "iso"},
    {"perspective of", "perspective"},
    {"perspective", "axes"},
    {"cross section", "section"},
    {"omega", "omega"},
    {"fourier calculations output", "listing"},
    {"fourier calculations", "run"},
    {"fourier maps", "contour"},
    {"graphic 3d", "plot-3d"},
    {"3d plot", "plot-3d"},
    {"3d visualization", "plot-3d"},
    {"graphic 2d", "plot-2d"},
    {"2d visualization", "plane-2d"},
    {"adding layers", "layers-sum"},
    {"simulation", "play"},
    {"pointer", "pointer"},
    {"atoms representation", "atoms"},
    {"limits", "limits"},
    {"plane", "plane"},
    {"levels", "levels"},
    {"legend", "legend"},
    {"view in a*", "view-a"},
    {"view in b*", "view-b"},
    {"view in c*", "view-c"},
    {"user choice", "eye"},
    {"resolution circles", "circles"},
    {"observed reflections", "spots"},
    {"abscenses", "absences"},
    {"absences", "absences"},
    {"reciprocal cell", "cell"},
    {"single cell", "cell"},
    {"multiple cells", "cells"},
    {"cell", "cell"},
    {"h atoms", "h-atoms"},
    {"atoms", "atoms"},
    {"bonds", "bonds"},
    {"axes", "axes"},
    {"moments", "moments"},
    {"linear intensity", "scale-linear"},
    {"root square", "scale-root"},
    {"logarith", "scale-log"},
    {"rectangle select", "select-rect"},
    {"line select", "select-line"},
};

// The launcher's programs: a badge of the program's own colour with its letters, since a program's work has no
// one picture; a "Run ..." of the same program has the same badge in every toolbar.
struct Program_Badge {
  std::string_view name;
  std::string_view letters;
  unsigned colour;
};
constexpr Program_Badge Badges[] = {
    {"hkltrim", "Hk", 0x7b3fa0},     {"absenta", "Ab", 0xb03a2e},     {"dicvol", "Di", 0x1f7a8c},
    {"treor", "Tr", 0x117a65},       {"vecscan", "Vs", 0x5d6d7e},     {"ctlpad 2.0", "C2", 0xca6f1e},
    {"ctlpad", "Cp", 0xb9770e},      {"vardex", "Vx", 0x1a5276},      {"faults", "Fa", 0x922b21},
    {"torvisk", "To", 0x6c3483},     {"plotvane-2006", "P6", 0x196f3d}, {"plotvane", "Pv", 0x239b56},
    {"strucvue", "Sv", 0x2e86c1},    {"densovue", "Dv", 0xa04000},    {"distangle", "Da", 0x7d6608},
    {"modefind", "Mf", 0x633974},    {"quorpel", "Qp", 0x1b4f72},     {"vesta", "Ve", 0x566573},
};

std::string folded(const QString& text) {
  std::string out;
  for (const QChar c : text.toLower()) {
    if (c == QLatin1Char('&')) continue;
    if (c.isSpace()) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c.toLatin1() != 0 ? c.toLatin1() : '?';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool holds(std::string_view text, std::string_view words) {
  // Whole words at the start: "up" in "Go Up" but not in "Set PRF file to Main Window"'s letters.
  for (size_t at = text.find(words); at != std::string_view::npos; at = text.find(words, at + 1)) {
    const bool starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == '/';
    if (starts) return true;
  }
  return false;
}

const Program_Badge* badge_of(std::string_view text) {
  for (const Program_Badge& b : Badges)
    if (holds(text, b.name)) return &b;
  return nullptr;
}

QPixmap drawing(std::string_view name, int size) {
  QPixmap px(size, size);
  px.fill(Qt::transparent);
  QSvgRenderer svg(QStringLiteral(":/vx/icons/%1.svg").arg(QString::fromLatin1(name.data(), static_cast<int>(name.size()))));
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  if (svg.isValid()) svg.render(&p, QRectF(0, 0, size, size));
  return px;
}

QPixmap badge(const Program_Badge& b, int size) {
  QPixmap px(size, size);
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour((b.colour >> 16) & 255, (b.colour >> 8) & 255, b.colour & 255);
  p.setPen(QPen(colour.darker(160), size / 16.0));
  p.setBrush(colour);
  const double r = size / 5.0;
  p.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), r, r);
  QFont f = family_font(FontSans);
  f.setBold(true);
  f.setPixelSize(std::max(6, size * 9 / 16));
  f.setLetterSpacing(QFont::AbsoluteSpacing, -size / 32.0);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter,
             QString::fromLatin1(b.letters.data(), static_cast<int>(b.letters.size())));
  return px;
}

// "Hide ..." and "... disabled" show the drawing of the thing, struck through.
void strike(QPixmap& px) {
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = px.width();
  p.setPen(QPen(QColor(255, 255, 255), s / 5.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.15, s * 0.85), QPointF(s * 0.85, s * 0.15));
  p.setPen(QPen(QColor(200, 30, 30), s / 9.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.15, s * 0.85), QPointF(s * 0.85, s * 0.15));
}

}  // namespace

std::string toolbar_picture_name(const QString& text) {
  // A program's badge by its name after "@" (appended: g++ 12 sees a false overlap in "@" + name).
  const auto badge = [](const Program_Badge* b) { return std::string("@").append(b->name); };
  const std::string t = folded(text);
  if (t.empty()) return "program";
  for (const Rule& r : Rules) {
    if (!holds(t, r.words)) continue;
    if (r.picture.front() == '@') {
      if (const Program_Badge* b = badge_of(r.picture.substr(1))) return badge(b);
    }
    return std::string(r.picture);
  }
  if (holds(t, "run") || holds(t, "launch")) {
    if (const Program_Badge* b = badge_of(t)) return badge(b);
  }
  if (const Program_Badge* b = badge_of(t)) return badge(b);
  return "program";
}

QIcon toolbar_picture(const QString& text, int size) {
  const std::string t = folded(text);
  const std::string name = toolbar_picture_name(text);
  QPixmap px;
  if (name.front() == '@') {
    px = badge(*badge_of(std::string_view(name).substr(1)), size);
  } else {
    px = drawing(name, size);
  }
  if (t.rfind("hide", 0) == 0 || holds(t, "disabled")) strike(px);
  return QIcon(px);
}

}  // namespace detail

namespace test {
std::string toolbar_picture(std::string_view text) {
  return detail::toolbar_picture_name(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}
std::vector<std::string> toolbar_drawings() {
  std::vector<std::string> names;
  for (const QString& f : QDir(QStringLiteral(":/vx/icons")).entryList(QDir::Files, QDir::Name))
    names.push_back(f.chopped(4).toStdString());
  return names;
}
}  // namespace test
}  // namespace vx::kit
