// The hardcopy writers of our own: PostScript, DXF and CGM (clear-text encoding), each replaying the primitives
// recorded on the paper. Coordinates stay the paper's pixels: one pixel is one PostScript point, one DXF drawing
// unit and one CGM VDC unit; DXF and CGM count y upwards from the bottom edge.
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/kit_internal.hpp"

namespace vx::kit::detail {
namespace {

using test::Primitive_Record;

// Both ends are in the paper's pixels with y downwards. A segment may reach outside the box it was
// made for, so it has to be drawn under a clip.
struct Segment {
  double x1, y1, x2, y2;
};

// The hatch lines over a figure's bounding box (the screen's spacing and directions); the caller clips them.
std::vector<Segment> hatch_lines(double left, double top, double right, double bottom, const Primitive_Record& r) {
  // Higher density means closer lines: 12 pixels apart at 1 or less, 8 at 2, 6 at 3 and 4 from
  // there on.
  const double gap = r.density <= 1 ? 12.0 : r.density == 2 ? 8.0 : r.density == 3 ? 6.0 : 4.0;
  // The box grows by a pixel on each side before w and h are taken, so the hatch also reaches the
  // figure's edge.
  left -= 1;
  top -= 1;
  right += 1;
  bottom += 1;
  const double w = right - left, h = bottom - top;
  std::vector<Segment> out;
  auto lines = [&](int direction) {
    // The loop runs to w + h because a diagonal is named by where it meets the top edge: t = 0
    // touches the top left corner and t = w + h the bottom right one. With w = 22, h = 12 and a
    // gap of 6, t takes 0, 6 up to 30. Horizontal and vertical lines stop earlier, at h and w.
    for (double t = 0.0; t <= w + h; t += gap) {
      if (direction == 1) out.push_back({left + t - h, bottom, left + t, top});
      if (direction == 2) out.push_back({left + t - h, top, left + t, bottom});
      if (direction == 3 && t <= h) out.push_back({left, top + t, right, top + t});
      if (direction == 4 && t <= w) out.push_back({left + t, top, left + t, bottom});
    }
  };
  // Directions outside 1 to 4 are pulled to the nearest end, so an odd record still gets a hatch.
  const int d = std::clamp(r.direction, 1, 4);
  lines(d);
  // The second set is perpendicular to the first: 1 pairs with 2 (the diagonals) and 3 with 4
  // (level and upright).
  if (r.fill == FillCrossHatched) lines(d == 1 ? 2 : d == 2 ? 1 : d == 3 ? 4 : 3);
  return out;
}

// The extremes start inverted so that the first point replaces them. Without a point they stay
// inverted, so callers check the point count first. An unpaired last value is ignored.
void bounds(const std::vector<double>& v, double& l, double& t, double& r, double& b) {
  l = t = 1e300;
  r = b = -1e300;
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    l = std::min(l, v[i]);
    r = std::max(r, v[i]);
    t = std::min(t, v[i + 1]);
    b = std::max(b, v[i + 1]);
  }
}

bool hatched(const Primitive_Record& r) { return r.fill == FillHatched || r.fill == FillCrossHatched; }

// Two decimals are a hundredth of a pixel. Values that would round to nothing are set to zero
// first, so -0.003 gives "0.00" and not "-0.00".
std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", std::abs(v) < 0.005 ? 0.0 : v);
  return buf;
}

std::string rgb_ps(int c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.4f %.4f %.4f", (c & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                ((c >> 16) & 255) / 255.0);
  return buf;
}

// Where the font's encoding of the file holds the ellipsis, which Latin-1 lacks: a shortened title ends with one.
constexpr unsigned char Ps_Ellipsis = 0205;

// A PostScript string in the file's encoding (Latin-1 and the ellipsis), with the characters that end or escape it
// escaped.
std::string ps_string(const std::string& utf8) {
  std::string latin;
  for (const QChar q : QString::fromStdString(utf8)) {
    const char16_t u = q.unicode();
    // The loop sees UTF-16 units, so a character beyond the 16-bit range becomes two question
    // marks, and any other one Latin-1 lacks becomes one.
    latin += u == 0x2026 ? static_cast<char>(Ps_Ellipsis) : u <= 0xFF ? static_cast<char>(u) : '?';
  }
  std::string out = "(";
  for (char ch : latin) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      // The octal escape has three digits so that a digit following in the text is not read as
      // part of it: é (0xE9) before a 1 gives \3511, read as \351 and then 1.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + ")";
}

// Families other than the serif and mono ones fall to Helvetica. The leading slash makes each a
// literal name, as the prologue's vxfont expects beneath the font matrix.
const char* ps_font(const Primitive_Record& r) {
  const bool bold = (r.text_style & TextBold) != 0, italic = (r.text_style & TextItalic) != 0;
  if (r.family == FontSerif) return bold ? (italic ? "/Times-BoldItalic" : "/Times-Bold") : italic ? "/Times-Italic" : "/Times-Roman";
  if (r.family == FontMono) {
    return bold ? (italic ? "/Courier-BoldOblique" : "/Courier-Bold") : italic ? "/Courier-Oblique" : "/Courier";
  }
  return bold ? (italic ? "/Helvetica-BoldOblique" : "/Helvetica-Bold") : italic ? "/Helvetica-Oblique" : "/Helvetica";
}

// Builds the path but does not paint it; the caller adds fill, stroke or clip. The offset matters
// to rectangles alone, as ellipses and polygons are put on the pixels' middles whatever it is.
std::string ps_path(const Primitive_Record& r, double off) {
  const auto& v = r.points;
  std::string s = "newpath ";
  if (r.kind == "rectangle") {
    const double l = std::min(v[0], v[2]) + off, t = std::min(v[1], v[3]) + off;
    // Without an offset the box takes in its last pixel: corners 2 and 5 give a width of 4,
    // covering pixels 2 to 5. With 0.5 it runs from 2.5 to 5.5, through the middles of the edge
    // pixels.
    const double w = std::abs(v[2] - v[0]) + (off == 0.0 ? 1.0 : 0.0), h = std::abs(v[3] - v[1]) + (off == 0.0 ? 1.0 : 0.0);
    s += fmt(l) + " " + fmt(t) + " " + fmt(w) + " " + fmt(h) + " re ";
  } else if (r.kind == "ellipse") {
    // An ellipse's points are its centre followed by its two radii, not two corners.
    s += fmt(v[0] + 0.5) + " " + fmt(v[1] + 0.5) + " " + fmt(v[2]) + " " + fmt(v[3]) + " el ";
  } else {
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
      s += fmt(v[i] + 0.5) + " " + fmt(v[i + 1] + 0.5) + (i == 0 ? " moveto " : " lineto ");
    }
    s += "closepath ";
  }
  return s;
}

bool write_text_file(const std::string& name, const std::string& body) {
  return write_whole_file(QString::fromStdString(name), QByteArray::fromStdString(body));
}

}  // namespace

bool write_whole_file(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  // Each step runs only if the one before it worked, and a short write counts as failure. The old
  // contents are gone once the file opens, so a failure after that leaves an incomplete file.
  bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
  f.close();
  // The error is read after closing, because closing can itself fail.
  return ok && f.error() == QFileDevice::NoError;
}

// The whole file is built in memory and written at the end. The page setup turns the y axis over,
// so recorded pixels go out unchanged: y = 0 lies at the top, at PostScript height h.
bool write_postscript(const std::string& name, const std::vector<test::Primitive_Record>& record, int w, int h) {
  std::string o;
  // The prologue's el draws a unit circle under a scaled matrix and then puts the old matrix back,
  // so a later stroke keeps an even width round a flat ellipse. Its vxfont copies a font without
  // its FID entry, since the copy gets a new encoding and must be defined as a font of its own.
  o += "%!PS-Adobe-3.0\n%%Creator: Vardex Viduv\n%%BoundingBox: 0 0 " + std::to_string(w) + " " + std::to_string(h) +
       "\n%%Pages: 1\n%%EndComments\n%%BeginProlog\n"
       "/re { 4 2 roll moveto 1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath } bind def\n"
       "/el { matrix currentmatrix 5 1 roll 4 2 roll translate scale 0 0 1 0 360 arc closepath setmatrix } bind def\n"
       "/VxEncoding ISOLatin1Encoding 256 array copy dup 8#205 /ellipsis put def\n"
       "/vxfont { exch findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
       "  /Encoding VxEncoding def currentdict end /VxFont exch definefont exch makefont setfont } bind def\n"
       "%%EndProlog\n%%Page: 1 1\n<< /PageSize [" +
       std::to_string(w) + " " + std::to_string(h) +
       "] >> setpagedevice\n"
       "0 " + std::to_string(h) + " translate 1 -1 scale 0 setlinecap 0 setlinejoin false setstrokeadjust\n";
  for (const Primitive_Record& r : record) {
    const auto& v = r.points;
    o += rgb_ps(r.colour) + " setrgbcolor " + std::to_string(std::max(1, r.width)) + " setlinewidth ";
    const double lw = std::max(1, r.width);
    // Dashes grow with the line: at width 2 a dotted line gets [2.00 4.00]. The pattern is set for
    // every primitive, solid ones included, because it would otherwise carry over from the one
    // before.
    o += r.line_type == LineDotted   ? "[" + fmt(lw) + " " + fmt(2 * lw) + "] 0 setdash\n"
         : r.line_type == LineDashed ? "[" + fmt(4 * lw) + " " + fmt(2 * lw) + "] 0 setdash\n"
         : r.line_type == LineDotDash ? "[" + fmt(4 * lw) + " " + fmt(2 * lw) + " " + fmt(lw) + " " + fmt(2 * lw) + "] 0 setdash\n"
                                      : "[] 0 setdash\n";
    // A line one pixel wide runs through the pixels' middles, a wider one centred on its coordinates, as on screen.
    const double half = r.width <= 1 ? 0.5 : 0.0;
    if (r.kind == "line" && v.size() >= 4) {
      o += "newpath " + fmt(v[0] + half) + " " + fmt(v[1] + half) + " moveto " + fmt(v[2] + half) + " " +
           fmt(v[3] + half) + " lineto stroke\n";
    } else if (r.kind == "polyline" && v.size() >= 4) {
      o += "newpath";
      for (size_t i = 0; i + 1 < v.size(); i += 2) {
        o += ' ';
        o += fmt(v[i] + half);
        o += ' ';
        o += fmt(v[i + 1] + half);
        o += i == 0 ? " moveto" : " lineto";
        // A line break after every eighth point keeps the lines of a long curve short.
        if (i % 16 == 14) o += '\n';
      }
      o += " stroke\n";
    } else if (r.kind == "clear" && v.size() >= 4) {
      // The copy is renamed so that ps_path takes its rectangle branch; the paper is then covered
      // in the record's colour.
      Primitive_Record box = r;
      box.kind = "rectangle";
      o += ps_path(box, 0.0) + "fill\n";
    } else if ((r.kind == "rectangle" && v.size() >= 4) || (r.kind == "ellipse" && v.size() >= 4) ||
               (r.kind == "polygon" && v.size() >= 6)) {
      if (r.fill == FillSolid) {
        o += ps_path(r, 0.0) + "fill\n";
        // The filled rectangle already takes in its last pixels, while the other shapes need the
        // stroke to cover their edges.
        if (r.kind != "rectangle") o += ps_path(r, half) + "stroke\n";
      } else {
        if (hatched(r)) {
          double l, t, rr, b;
          if (r.kind == "ellipse") {
            l = v[0] - v[2];
            rr = v[0] + v[2];
            t = v[1] - v[3];
            b = v[1] + v[3];
          } else {
            bounds(v, l, t, rr, b);
          }
          // gsave keeps the clip, the plain dash and the thin line from reaching later primitives.
          // newpath is needed because clip leaves the outline as the current path, and the stroke
          // below would draw it along with the hatch.
          o += "gsave [] 0 setdash 1 setlinewidth " + ps_path(r, 0.5) + "clip newpath\n";
          for (const Segment& s : hatch_lines(l, t, rr, b, r)) {
            o += fmt(s.x1 + 0.5) + " " + fmt(s.y1 + 0.5) + " moveto " + fmt(s.x2 + 0.5) + " " + fmt(s.y2 + 0.5) +
                 " lineto\n";
          }
          o += "stroke grestore\n";
        }
        // The outline comes after the hatch and outside its gsave, so it lies on top with the
        // figure's own width and dashes. An unfilled figure gets just this.
        o += ps_path(r, half) + "stroke\n";
      }
    } else if (r.kind == "text" && v.size() >= 2 && !r.text.empty()) {
      // A height of at least 1 keeps the font matrix from collapsing to zero.
      const double size = std::max(1.0, r.text_height);
      // Our fonts' average advance is about half their size; a width asked for stretches them to it.
      const double sx = r.text_width > 0.0 ? r.text_width / 0.5 : size;
      const std::string str = ps_string(r.text);
      // The page's y axis points down, which would mirror the letters, so 1 -1 scale turns it back
      // for the text. The angle is negated because it is applied before that, where a positive
      // turn looks clockwise.
      o += "gsave " + fmt(v[0]) + " " + fmt(v[1]) + " translate " + fmt(-r.angle) + " rotate 1 -1 scale " +
           ps_font(r) + " [" + fmt(sx) + " 0 0 " + fmt(size) + " 0 0] vxfont\n";
      // PostScript measures the string itself: a width of 40 starts centred text at -20 and
      // right-justified text at -40.
      const std::string shift = r.justify == 'C' ? str + " stringwidth pop -2 div" : r.justify == 'R'
                                                   ? str + " stringwidth pop neg" : "0";
      // The recorded point is the bottom of the text's cell, so the baseline goes 0.22 of the size
      // above it: 2.20 for size 10. The underline below lies at 0.1, between the two.
      o += shift + " " + fmt(0.22 * size) + " moveto " + str + " show\n";
      if ((r.text_style & TextUnderline) != 0) {
        o += shift + " " + fmt(0.1 * size) + " moveto " + str + " stringwidth rlineto " + fmt(size / 14.0) +
             " setlinewidth stroke\n";
      }
      o += "grestore\n";
    } else if (r.kind == "bitmap" && v.size() >= 4 && r.image && !r.image->isNull()) {
      // The conversion makes each pixel one QRgb, which the cast of the scan lines below relies
      // on.
      const QImage img = r.image->convertToFormat(QImage::Format_RGB32);
      const int iw = img.width(), ih = img.height();
      // The picture fills a unit square scaled to the wanted size. As y points down here, its
      // first row lands at the top without a flip in the image matrix.
      o += "gsave " + fmt(v[0]) + " " + fmt(v[1]) + " translate " + fmt(v[2]) + " " + fmt(v[3]) + " scale " +
           std::to_string(iw) + " " + std::to_string(ih) + " 8 [" + std::to_string(iw) + " 0 0 " + std::to_string(ih) +
           " 0 0] currentfile /ASCIIHexDecode filter false 3 colorimage\n";
      static const char* hex = "0123456789abcdef";
      std::string line;
      for (int y = 0; y < ih; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < iw; ++x) {
          for (int c : {qRed(row[x]), qGreen(row[x]), qBlue(row[x])}) {
            line += hex[c >> 4];
            line += hex[c & 15];
          }
          // Each pixel adds six digits, so a line is broken after 12 pixels, wherever the
          // picture's rows end.
          if (line.size() >= 72) {
            o += line + "\n";
            line.clear();
          }
        }
      }
      // The > tells the hex filter that its data ends, so the interpreter reads grestore as a
      // command again.
      o += line + ">\ngrestore\n";
    }
  }
  o += "showpage\n%%EOF\n";
  return write_text_file(name, o);
}

namespace {

// The nearest of the DXF's basic colour numbers, for readers that know no true colour.
int aci(int c) {
  // Each row is the colour number with its red, green and blue. Number 7 is matched as black.
  static const int table[][4] = {{1, 255, 0, 0}, {2, 255, 255, 0}, {3, 0, 255, 0}, {4, 0, 255, 255},
                                 {5, 0, 0, 255}, {6, 255, 0, 255}, {7, 0, 0, 0},   {8, 128, 128, 128},
                                 {9, 192, 192, 192}};
  const int r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
  int best = 7, dist = 1 << 30;
  for (const auto& t : table) {
    const int d = (r - t[1]) * (r - t[1]) + (g - t[2]) * (g - t[2]) + (b - t[3]) * (b - t[3]);
    // The nearest is the least squared distance, and on a tie the earlier row stays. Red 200 alone
    // is 3025 from row 1 and farther from the rest, so it becomes 1.
    if (d < dist) {
      dist = d;
      best = t[0];
    }
  }
  return best;
}

std::string dxf_common(const Primitive_Record& r) {
  const int c = r.colour;
  // DXF wants red in the highest byte, so the outer two change places: 0x0000FF becomes 0xFF0000,
  // written as 16711680.
  const int true_colour = ((c & 255) << 16) | (c & 0xFF00) | ((c >> 16) & 255);
  return "8\n0\n62\n" + std::to_string(aci(c)) + "\n420\n" + std::to_string(true_colour) + "\n";
}

// The outline of a figure as points in the paper's pixels (an ellipse as 72 chords).
std::vector<double> outline(const Primitive_Record& r) {
  const auto& v = r.points;
  // Two opposite corners become four, in order round the figure. The first is not repeated, since
  // the closed polyline joins the ends.
  if (r.kind == "rectangle" || r.kind == "clear") return {v[0], v[1], v[2], v[1], v[2], v[3], v[0], v[3]};
  if (r.kind == "ellipse") {
    std::vector<double> p;
    for (int k = 0; k < 72; ++k) {
      const double a = k * 5.0 * 3.14159265358979323846 / 180.0;
      p.push_back(v[0] + v[2] * std::cos(a));
      p.push_back(v[1] + v[3] * std::sin(a));
    }
    return p;
  }
  return v;
}

}  // namespace

bool write_dxf(const std::string& name, const std::vector<test::Primitive_Record>& record, int w, int h) {
  // The top pixel row 0 becomes h - 1 and the bottom row 0: with h = 100, y = 30 is written as 69.
  auto y_up = [h](double y) { return fmt(h - 1 - y); };
  // DXF is pairs of lines, a group code and then its value, so a missing or extra line break would
  // shift everything after it.
  std::string o = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$EXTMIN\n10\n0.0\n20\n0.0\n9\n$EXTMAX\n10\n" +
                  fmt(w) + "\n20\n" + fmt(h) + "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const Primitive_Record& r : record) {
    const auto& v = r.points;
    if (r.kind == "polyline" && v.size() >= 4) {
      // Code 66 announces that vertices follow, up to SEQEND, and 70 with 0 leaves the curve open.
      // Line widths and dashes are not written to DXF.
      o += "0\nPOLYLINE\n" + dxf_common(r) + "66\n1\n70\n0\n";
      for (size_t i = 0; i + 1 < v.size(); i += 2) {
        o += "0\nVERTEX\n8\n0\n10\n" + fmt(v[i]) + "\n20\n" + y_up(v[i + 1]) + "\n30\n0.0\n";
      }
      o += "0\nSEQEND\n8\n0\n";
    } else if (r.kind == "line" && v.size() >= 4) {
      o += "0\nLINE\n" + dxf_common(r) + "10\n" + fmt(v[0]) + "\n20\n" + y_up(v[1]) + "\n30\n0.0\n11\n" + fmt(v[2]) +
           "\n21\n" + y_up(v[3]) + "\n31\n0.0\n";
    } else if (((r.kind == "rectangle" || r.kind == "ellipse") && v.size() >= 4) ||
               (r.kind == "polygon" && v.size() >= 6)) {
      const std::vector<double> p = outline(r);
      // A solid figure is written as triangles fanned from its first corner, which fill convex figures exactly.
      if (r.fill == FillSolid) {
        // Each step joins the first corner to two neighbours: a rectangle gives 2 triangles and
        // the 72-point ellipse 70. The fourth corner repeats the third, as SOLID takes four.
        for (size_t i = 2; i + 3 < p.size(); i += 2) {
          o += "0\nSOLID\n" + dxf_common(r) + "10\n" + fmt(p[0]) + "\n20\n" + y_up(p[1]) + "\n30\n0.0\n11\n" +
               fmt(p[i]) + "\n21\n" + y_up(p[i + 1]) + "\n31\n0.0\n12\n" + fmt(p[i + 2]) + "\n22\n" + y_up(p[i + 3]) +
               "\n32\n0.0\n13\n" + fmt(p[i + 2]) + "\n23\n" + y_up(p[i + 3]) + "\n33\n0.0\n";
        }
      }
      // The outline is written for solid figures too; 70 with 1 closes it. A hatch leaves no lines
      // in DXF, just this outline.
      o += "0\nPOLYLINE\n" + dxf_common(r) + "66\n1\n70\n1\n";
      for (size_t i = 0; i + 1 < p.size(); i += 2) {
        o += "0\nVERTEX\n8\n0\n10\n" + fmt(p[i]) + "\n20\n" + y_up(p[i + 1]) + "\n30\n0.0\n";
      }
      o += "0\nSEQEND\n8\n0\n";
    } else if (r.kind == "text" && v.size() >= 2 && !r.text.empty()) {
      const int justify = r.justify == 'C' ? 1 : r.justify == 'R' ? 2 : 0;
      // The baseline stands a descent above the text's cell along its up direction.
      const double a = r.angle * 3.14159265358979323846 / 180.0;
      // At angle 0 a text of height 10 at y = 50 gets its baseline at 47.8. At 90 degrees its up
      // direction points left, so x moves by -2.2 instead.
      const double bx = v[0] - 0.22 * r.text_height * std::sin(a), base = v[1] - 0.22 * r.text_height * std::cos(a);
      o += "0\nTEXT\n" + dxf_common(r) + "10\n" + fmt(bx) + "\n20\n" + y_up(base) + "\n30\n0.0\n40\n" +
           fmt(r.text_height * 0.72) + "\n1\n" + r.text + "\n50\n" + fmt(r.angle) + "\n";
      // Once a justification is given, DXF readers place the text by the second point, 11 and 21,
      // so it must be written as well.
      if (justify != 0) {
        o += "72\n" + std::to_string(justify) + "\n11\n" + fmt(bx) + "\n21\n" + y_up(base) + "\n31\n0.0\n";
      }
    }
  }
  o += "0\nENDSEC\n0\nEOF\n";
  return write_text_file(name, o);
}

namespace {
std::string cgm_colour(int c) {
  return std::to_string(c & 255) + " " + std::to_string((c >> 8) & 255) + " " + std::to_string((c >> 16) & 255);
}
std::string cgm_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';  // a quote is doubled
    // Control characters are dropped, so a line break cannot split the string. Bytes above 127
    // stay as they are, in UTF-8.
    if (static_cast<unsigned char>(c) >= 32 || c < 0) out += c;
  }
  return out + "\"";
}
}  // namespace

bool write_cgm(const std::string& name, const std::vector<test::Primitive_Record>& record, int w, int h) {
  // Turns y over as the DXF writer does, which matches the picture's extent of 0 to w - 1 and 0 to
  // h - 1.
  auto pt = [h](double x, double y) {
    std::string s = "(";
    s += fmt(x);
    s += ",";
    s += fmt(h - 1 - y);
    return s + ")";
  };
  std::string o = "BEGMF \"Vardex Viduv\";\nMFVERSION 1;\nMFELEMLIST \"DRAWINGPLUS\";\nVDCTYPE REAL;\n"
                  "BEGPIC \"Picture 1\";\nSCALEMODE ABSTRACT;\nCOLRMODE DIRECT;\nLINEWIDTHMODE ABS;\n"
                  "EDGEWIDTHMODE ABS;\nVDCEXT (0,0) (" + std::to_string(w - 1) + "," + std::to_string(h - 1) +
                  ");\nBACKCOLR 255 255 255;\nBEGPICBODY;\n";
  for (const Primitive_Record& r : record) {
    const auto& v = r.points;
    const std::string colour = cgm_colour(r.colour);
    if ((r.kind == "line" || r.kind == "polyline") && v.size() >= 4) {
      // CGM numbers its line types 1 solid, 2 dashed, 3 dotted and 4 dash-dot.
      const int type = r.line_type == LineDotted ? 3 : r.line_type == LineDashed ? 2 : r.line_type == LineDotDash ? 4 : 1;
      o += "LINECOLR " + colour + ";\nLINEWIDTH " + std::to_string(std::max(1, r.width)) + ";\nLINETYPE " +
           std::to_string(type) + ";\nLINE";
      for (size_t i = 0; i + 1 < v.size(); i += 2) {
        o += ' ';
        o += pt(v[i], v[i + 1]);
      }
      o += ";\n";
    } else if (((r.kind == "rectangle" || r.kind == "ellipse" || r.kind == "clear") && v.size() >= 4) ||
               (r.kind == "polygon" && v.size() >= 6)) {
      // A cleared paper is a solid rectangle whatever its fill says, and solid figures get no edge
      // of their own.
      const bool solid = r.fill == FillSolid || r.kind == "clear";
      o += "INTSTYLE " + std::string(solid ? "SOLID" : hatched(r) ? "HATCH" : "HOLLOW") + ";\n";
      if (hatched(r)) {
        const int d = std::clamp(r.direction, 1, 4);
        // CGM's hatches are 1 level, 2 upright, 3 rising, 4 falling, 5 level and upright crossed,
        // 6 both diagonals crossed. So direction 1 gives 3, or 6 when crossed. The spacing is left
        // to the viewer.
        const int index = r.fill == FillCrossHatched ? (d <= 2 ? 6 : 5) : d == 1 ? 3 : d == 2 ? 4 : d == 3 ? 1 : 2;
        o += "HATCHINDEX " + std::to_string(index) + ";\n";
      }
      o += "FILLCOLR " + colour + ";\nEDGEVIS " + (solid ? "OFF" : "ON") + ";\nEDGECOLR " + colour +
           ";\nEDGEWIDTH " + std::to_string(std::max(1, r.width)) + ";\n";
      if (r.kind == "ellipse") {
        // CGM takes the centre and the ends of two radii. Centre 50, 40 with radii 20 and 10 on a
        // paper 100 high gives (50,59), (70,59) and (50,69).
        o += "ELLIPSE " + pt(v[0], v[1]) + " " + pt(v[0] + v[2], v[1]) + " " + pt(v[0], v[1] - v[3]) + ";\n";
      } else if (r.kind != "polygon") {
        o += "RECT " + pt(v[0], v[1]) + " " + pt(v[2], v[3]) + ";\n";
      } else {
        o += "POLYGON";
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
          o += ' ';
          o += pt(v[i], v[i + 1]);
        }
        o += ";\n";
      }
    } else if (r.kind == "text" && v.size() >= 2 && !r.text.empty()) {
      const double a = r.angle * 3.14159265358979323846 / 180.0;
      // The first pair points up the letters and the second along the baseline, with y upwards:
      // (0,1) and (1,0) at angle 0, (-1,0) and (0,1) at 90 degrees.
      const double ux = -std::sin(a), uy = std::cos(a), bx = std::cos(a), by = std::sin(a);
      o += "TEXTCOLR " + colour + ";\nCHARHEIGHT " + fmt(r.text_height * 0.72) + ";\nCHARORI (" + fmt(ux) + "," +
           fmt(uy) + ") (" + fmt(bx) + "," + fmt(by) + ");\nTEXTALIGN " +
           (r.justify == 'C' ? "CTR" : r.justify == 'R' ? "RIGHT" : "LEFT") + " BASE 0.0 0.0;\nTEXT " +
           pt(v[0] - 0.22 * r.text_height * std::sin(a), v[1] - 0.22 * r.text_height * std::cos(a)) + " FINAL " +
           cgm_string(r.text) + ";\n";
    }
  }
  o += "ENDPIC;\nENDMF;\n";
  return write_text_file(name, o);
}

}  // namespace vx::kit::detail
