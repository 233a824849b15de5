// The kit's graphics in user units: drawing targets (windows and bitmaps), area and units, colours, line and fill
// styles, figures and text; bitmaps and the saving of pictures.
#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <QStaticText>
#include <QSvgGenerator>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "kit/kit_internal.hpp"
#include "kit/kit_test.hpp"

namespace vx::kit {
namespace detail {
namespace {

using test::Primitive_Record;

struct Bitmap {
  QImage image;
  std::vector<Primitive_Record> record;
};

struct Gr_State {
  int kind = TargetWindow, id = 0;
  double area[4] = {0.0, 0.0, 1.0, 1.0};
  double units[4] = {0.0, 0.0, 1.0, 1.0};
  int colour = 0;
  int background = 0xFFFFFF;
  std::array<int, 256> palette{};
  int line_type = LineSolid, line_width = 1;
  int fill = FillOutline, density = 3, direction = 1;
  int mode = DrawNormal;
  double pen_x = 0.0, pen_y = 0.0;  // the pen, in pixels
  int family = FontSans, text_style = 0;
  double text_width = 0.0, text_height = 0.02;
  char justify = 'L';
  std::map<int, Bitmap> bitmaps;
  int next_bitmap = 1;
  std::map<int, std::vector<Primitive_Record>> window_records;
  int dialog = 0;                              // TargetField: the dialog of the field
  std::map<std::pair<int, int>, Bitmap> fields;  // (dialog, field): the pictures drawn in dialog fields
  // the hardcopy
  int device = HardcopyBitmap;
  std::string hardcopy_name;
  bool hardcopy = false;
  Bitmap paper;
  // IGrHardcopyOptions: the picture's size in pixels (0: the target's) and the page's colour (2: the background's).
  int hardcopy_width = 0, hardcopy_height = 0, hardcopy_page = 0;
};

Gr_State& G() {
  static Gr_State g;
  return g;
}

struct Target {
  QImage* image = nullptr;
  std::vector<Primitive_Record>* record = nullptr;
  Canvas* canvas = nullptr;
  QLabel* field = nullptr;  // a dialog's image field, shown again after each figure
  bool keeps_painter = false;  // a window's or bitmap's picture, read only when shown, copied, resized or saved
  void shown() const {
    if (canvas) canvas->update();
    if (field) field->setPixmap(QPixmap::fromImage(*image));
  }
};

// The selected target, or nothing with the error set.
Target target() {
  Gr_State& g = G();
  Target t;
  if (g.hardcopy) {
    t.image = &g.paper.image;
    t.record = &g.paper.record;
    return t;
  }
  if (g.kind == TargetBitmap) {
    auto it = g.bitmaps.find(g.id);
    if (it == g.bitmaps.end()) {
      fail(ErrNoBitmap, "No bitmap of handle " + std::to_string(g.id));
      return t;
    }
    t.image = &it->second.image;
    t.record = &it->second.record;
    t.keeps_painter = true;
    return t;
  }
  if (g.kind == TargetField) {
    QLabel* label = field_label(g.dialog, g.id);
    if (!label) return t;
    Bitmap& b = g.fields[{g.dialog, g.id}];
    // The picture takes the field's size when first drawn into; a field not laid out yet gets a small one.
    if (b.image.isNull()) {
      const QSize size = label->width() > 1 && label->height() > 1 ? label->size() : QSize(200, 150);
      b.image = QImage(size, QImage::Format_RGB32);
      b.image.fill(Qt::white);
    } else if (label->property("vx_canvas").toBool() && label->isVisible() && label->size() != b.image.size() &&
               !label->size().isEmpty()) {
      // A canvas's picture follows the field, which its dialog's layout sizes; the new picture starts white.
      forget_picture(&b.image);
      b.image = QImage(label->size(), QImage::Format_RGB32);
      b.image.fill(Qt::white);
      b.record.clear();
    }
    t.image = &b.image;
    t.record = &b.record;
    t.field = label;
    return t;
  }
  auto it = S().windows.find(g.id);
  if (it == S().windows.end() || it->second.canvas == nullptr) {
    fail(ErrNoWindow, "No drawing window of handle " + std::to_string(g.id));
    return t;
  }
  Canvas* c = it->second.canvas;
  if (c->image.size() != c->size()) {
    settle(&c->image);
    QImage next(c->size(), QImage::Format_RGB32);
    next.fill(Qt::white);
    QPainter p(&next);
    if (!c->image.isNull()) p.drawImage(0, 0, c->image);
    c->image = next;
  }
  t.image = &c->image;
  t.record = &g.window_records[g.id];
  t.canvas = c;
  t.keeps_painter = true;
  return t;
}

// The target of a window, bitmap or field named by the caller rather than the selected one: the selection is
// left as it was, so a frame put from outside the drawing calls does not move where they draw.
Target target_of(int kind, int dialog, int id) {
  Gr_State& g = G();
  const int kept_kind = g.kind, kept_id = g.id, kept_dialog = g.dialog;
  const bool kept_hardcopy = g.hardcopy;
  g.kind = kind;
  g.id = id;
  g.dialog = dialog;
  g.hardcopy = false;
  Target t = target();
  g.kind = kept_kind;
  g.id = kept_id;
  g.dialog = kept_dialog;
  g.hardcopy = kept_hardcopy;
  return t;
}

// User units to the target's pixels (0 at the left and top, the last pixel at 1 as the mouse messages have it).
QPointF to_pixels(const QImage& img, double x, double y) {
  const Gr_State& g = G();
  const double fx = g.area[0] + (x - g.units[0]) / (g.units[2] - g.units[0]) * (g.area[2] - g.area[0]);
  const double fy = g.area[1] + (y - g.units[1]) / (g.units[3] - g.units[1]) * (g.area[3] - g.area[1]);
  return {fx * (img.width() - 1), (1.0 - fy) * (img.height() - 1)};
}

double x_scale(const QImage& img) {
  const Gr_State& g = G();
  return (g.area[2] - g.area[0]) * (img.width() - 1) / (g.units[2] - g.units[0]);
}

// The points' blocks of the figures a cleared picture let go, for the next figures of a few points: a plot redrawn
// each cycle records its thousand lines and ticks again, and would otherwise allocate and free a block for each.
std::vector<std::vector<double>>& spare_points() {
  static auto* spare = new std::vector<std::vector<double>>;  // never destroyed, as the records it serves are not
  return *spare;
}

void clear_record(std::vector<Primitive_Record>& record) {
  auto& spare = spare_points();
  for (Primitive_Record& r : record) {
    if (spare.size() >= 4096) break;
    if (r.points.capacity() >= 4 && r.points.capacity() <= 16) {
      r.points.clear();
      spare.push_back(std::move(r.points));
    }
  }
  record.clear();
}

// few_points: a figure of at most 16 coordinates, which takes a kept block.
Primitive_Record start(std::string_view kind, bool few_points = true) {
  const Gr_State& g = G();
  Primitive_Record r;
  r.kind = kind;
  if (auto& spare = spare_points(); few_points && !spare.empty()) {
    r.points = std::move(spare.back());
    spare.pop_back();
  }
  r.colour = g.colour;
  r.fill = g.fill;
  r.width = g.line_width;
  r.mode = g.mode;
  r.line_type = g.line_type;
  r.density = g.density;
  r.direction = g.direction;
  return r;
}

// The figure's kind, compared without a call into the string library: a plot asks it several times of each of its
// thousands of lines.
bool is(const Primitive_Record& r, std::string_view kind) { return std::string_view(r.kind) == kind; }

// The colour as an opaque pixel: colour_of(rgb).rgb(), without making the colour.
QRgb opaque_pixel(int rgb) { return qRgb(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

QPen pen_of(const Primitive_Record& r) {
  QPen pen(colour_of(r.colour));
  pen.setWidth(std::max(1, r.width));
  pen.setStyle(r.line_type == LineDotted   ? Qt::DotLine
               : r.line_type == LineDashed ? Qt::DashLine
               : r.line_type == LineDotDash ? Qt::DashDotLine
                                            : Qt::SolidLine);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

QBrush brush_of(const Primitive_Record& r) {
  const QColor c = colour_of(r.colour);
  return r.fill == FillSolid ? QBrush(c) : QBrush(Qt::NoBrush);
}

QFont font_of(const Primitive_Record& r) {
  QFont f = family_font(r.family == FontSerif || r.family == FontMono ? r.family : FontSans);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(r.text_height))));
  f.setItalic((r.text_style & TextItalic) != 0);
  f.setBold((r.text_style & TextBold) != 0);
  f.setUnderline((r.text_style & TextUnderline) != 0);
  if (r.text_width > 0.0) {
    const double natural = QFontMetricsF(f).averageCharWidth();
    if (natural > 0.0) f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * r.text_width / natural)), 1, 4000));
  }
  return f;
}

// A font of the texts drawn, with its metrics and the strings measured and laid out in it: a plot's scales draw the
// same few strings in the same few fonts at every redraw, and making the font and shaping the string to measure and
// draw it cost more than putting its glyphs.
struct Font_Face {
  explicit Font_Face(const QFont& f) : font(f), metrics(f) {}
  QFont font;
  QFontMetricsF metrics;
  std::map<std::string, double> widths;
  std::map<std::string, QStaticText> texts;
  QStaticText& laid_out(const std::string& text, const QString& s) {
    auto it = texts.find(text);
    if (it != texts.end()) return it->second;
    if (texts.size() >= 512) texts.clear();
    QStaticText st(s);
    st.setTextFormat(Qt::PlainText);
    st.prepare(QTransform(), font);
    return texts.emplace(text, std::move(st)).first->second;
  }
  std::map<std::string, QRectF> inks;
  QRectF ink(const std::string& text, const QString& s) {
    auto it = inks.find(text);
    if (it != inks.end()) return it->second;
    if (inks.size() >= 512) inks.clear();
    return inks.emplace(text, metrics.boundingRect(s)).first->second;
  }
  double width(const std::string& text, const QString& s) {
    auto it = widths.find(text);
    if (it != widths.end()) return it->second;
    if (widths.size() >= 512) widths.clear();  // a title that changes each cycle must not pile up
    return widths.emplace(text, metrics.horizontalAdvance(s)).first->second;
  }
};

Font_Face& face_of(const Primitive_Record& r) {
  using Key = std::tuple<int, int, long, double>;
  // Never destroyed, as the application is not: fonts may not outlive it.
  static auto* faces = new std::map<Key, std::unique_ptr<Font_Face>>;
  const Key key{r.family, r.text_style, std::max(1L, std::lround(r.text_height)), r.text_width};
  auto it = faces->find(key);
  if (it != faces->end()) return *it->second;
  if (faces->size() >= 64) faces->clear();
  return *faces->emplace(key, std::make_unique<Font_Face>(font_of(r))).first->second;
}

// Hatching is drawn as lines clipped to the figure, so that vector writers without pattern brushes keep it; the
// density gives the spacing.
void hatch(QPainter& p, const QPainterPath& shape, const Primitive_Record& r) {
  const double gap = r.density <= 1 ? 12.0 : r.density == 2 ? 8.0 : r.density == 3 ? 6.0 : 4.0;
  const QRectF box = shape.boundingRect().adjusted(-1, -1, 1, 1);
  p.save();
  p.setClipPath(shape, Qt::IntersectClip);
  QPen pen(colour_of(r.colour));
  pen.setWidth(1);
  p.setPen(pen);
  auto lines = [&](int direction) {
    const double span = box.width() + box.height();
    for (double t = 0.0; t <= span; t += gap) {
      switch (direction) {
        case 1: p.drawLine(QPointF(box.left() + t - box.height(), box.bottom()), QPointF(box.left() + t, box.top())); break;
        case 2: p.drawLine(QPointF(box.left() + t - box.height(), box.top()), QPointF(box.left() + t, box.bottom())); break;
        case 3: if (t <= box.height()) p.drawLine(QPointF(box.left(), box.top() + t), QPointF(box.right(), box.top() + t)); break;
        default: if (t <= box.width()) p.drawLine(QPointF(box.left() + t, box.top()), QPointF(box.left() + t, box.bottom())); break;
      }
    }
  };
  const int d = std::clamp(r.direction, 1, 4);
  lines(d);
  if (r.fill == FillCrossHatched) lines(d == 1 ? 2 : d == 2 ? 1 : d == 3 ? 4 : 3);
  p.restore();
}

// The picture a figure may be put into pixel by pixel: an image of 32-bit pixels, drawn as it is (no transform,
// clip or smoothing) with the source over it. Anything else takes the painter's road.
QImage* plain_image(QPainter& p) {
  if (p.device() == nullptr || p.device()->devType() != QInternal::Image || !p.transform().isIdentity() ||
      p.hasClipping() || p.testRenderHint(QPainter::Antialiasing) ||
      p.compositionMode() != QPainter::CompositionMode_SourceOver) {
    return nullptr;
  }
  auto* img = static_cast<QImage*>(p.device());
  const QImage::Format f = img->format();
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied ? img
                                                                                                              : nullptr;
}

// A small circle or ellipse drawn into a picture goes pixel by pixel: a plot of thousands of markers would spend most
// of its time in the painter's flattening of curves. The figure is every pixel whose centre lies within half the pen's
// width of the rim or inside it (the ellipse's half-axes grown or shrunk by that much), the rim in the pen's colour and
// the inside in the brush's: the painter's own to within a pixel at the rim. Other devices, transforms, clips and
// dashed pens or pens wider than two pixels take the painter's road.
bool put_small_circle(QImage* img, const Primitive_Record& r) {
  const auto& v = r.points;
  // A centre far outside the picture (or not a number) is left to the painter: its pixels' places would not fit an int.
  if (!img || !is(r, "ellipse") || !(v[2] >= 0.0 && v[2] <= 32.0) || !(v[3] >= 0.0 && v[3] <= 32.0) || r.width > 2 ||
      r.line_type != LineSolid || (r.fill != FillSolid && r.fill != FillOutline) || !(std::abs(v[0]) < 1e6) ||
      !(std::abs(v[1]) < 1e6)) {
    return false;
  }
  const QRgb pen = opaque_pixel(r.colour);
  const bool filled = r.fill == FillSolid;
  const double half = 0.5 * std::max(1, r.width);
  const double cx = v[0], cy = v[1], outer_x = v[2] + half, outer_y = v[3] + half;
  const double inner_x = v[2] - half, inner_y = v[3] - half;
  // The half-width of a row at dy from the middle of an ellipse of half-axes a across and b up; a circle's is worked
  // out as the distance it is.
  auto across = [](double a, double b, double dy) {
    return a == b ? std::sqrt(std::max(0.0, a * a - dy * dy)) : a * std::sqrt(std::max(0.0, 1.0 - dy * dy / (b * b)));
  };
  // Whole parts, rounded down or up, of numbers well inside an int's range, without the library's rounding.
  auto floor_of = [](double c) {
    const int i = static_cast<int>(c);
    return i - (c < i);
  };
  auto ceil_of = [](double c) {
    const int i = static_cast<int>(c);
    return i + (c > i);
  };
  const int y0 = std::max(0, ceil_of(cy - outer_y));
  const int y1 = std::min(img->height() - 1, floor_of(cy + outer_y));
  // The picture's own pixels once: a scan line asked for each row would ask each time whether to copy them.
  uchar* const bits = img->bits();
  const qsizetype stride = img->bytesPerLine();
  const int last_x = img->width() - 1;
  for (int y = y0; y <= y1; ++y) {
    const double dy = y - cy;
    const double w = across(outer_x, outer_y, dy);
    const int xa = std::max(0, ceil_of(cx - w));
    const int xb = std::min(last_x, floor_of(cx + w));
    if (xa > xb) continue;
    auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
    if (filled) {
      std::fill(row + xa, row + xb + 1, pen);
      continue;
    }
    // An outline leaves the pixels that lie more than half the pen inside the rim: those from ia to ib.
    int ia = xb + 1, ib = xb;
    if (inner_x > 0.0 && inner_y > 0.0 && inner_y * inner_y > dy * dy) {
      const double wi = across(inner_x, inner_y, dy);
      ia = floor_of(cx - wi) + 1;
      ib = ceil_of(cx + wi) - 1;
    }
    for (int x = xa, end = std::min(xb, ia - 1); x <= end; ++x) row[x] = pen;
    for (int x = std::max(xa, ib + 1); x <= xb; ++x) row[x] = pen;
  }
  return true;
}

// A solid one-pixel line or polyline inside the picture goes pixel by pixel: a plot's ticks, frame and scale ticks
// are thousands of lines, its curves polylines of thousands of short segments, and the painter's stroker costs more
// for each than its pixels do. The pixels are the painter's own, as probing it over millions of lines and polylines
// (random ones, and curves of many steps shorter than a pixel) showed.
//
// A segment's ends are taken to 1/64 pixel. It steps along its longer axis (across when both are equal) through
// the pixels from where its lower end rounds to up to, not with, where its upper end does; across the step, the
// pixel is where the line lies at the pixel's middle when it climbs, at the pixel's near edge when it falls, worked
// out in 16.16 fixed point with the slope cut toward zero. A segment that rounds to no pixel draws none.
//
// The segments of a polyline are joined by what the painter does at its joints, with the last pixel drawn, the
// direction of the last segment that drew (along which axis, which way) and whether that one ran nearly straight:
// - a segment's first pixel that is the last one drawn is not drawn again, and when the direction changes, a gap
//   to it (more than a pixel either way, or a diagonal step between two nearly straight segments) gets one pixel
//   more at the segment's start;
// - a segment that turns back along the same axis gets half a pixel more at its start: going back, always; going
//   forward, unless the last pixel drawn lies just past where that starts it;
// - a segment in the same direction whose first pixel lies within a pixel across but more than a pixel up or down
//   from the last one drawn is stepped as if from half a pixel further along;
// - a segment that draws no pixel and whose ends lie less than a pixel apart (across and down added) leaves its
//   start to the next segment, which then runs from there; the first segment always hands on its end.
struct Line_Joint {
  int last_x = INT_MIN, last_y = INT_MIN;  // the last pixel drawn, none yet
  int direction = 0;                       // 2 when it steps down the picture, plus 1 when it steps backwards
  bool straight = false;                   // under a quarter pixel across for each step
};

// The slope's quotient cut toward zero, divided in double precision: it is at most 65536 and the divisor below 2^31,
// so the quotient rounded to a double never reaches the next whole number, and an integer division costs more than
// the segment's pixels. The same whichever end comes first (both differences change sign); 0 for no length.
std::int64_t segment_slope(int ax, int ay, int bx, int by) {
  const bool steep = std::abs(by - ay) > std::abs(bx - ax);
  const int along = steep ? by - ay : bx - ax, across = steep ? bx - ax : by - ay;
  if (along == 0) return 0;
  return static_cast<std::int64_t>(static_cast<double>(static_cast<std::int64_t>(across) * 65536) /
                                   static_cast<double>(along));
}

// The segment from (ax, ay) to (bx, by), in 1/64 pixels; false when it rounds to no pixel. slope: its
// segment_slope when already known.
template <class Put>
bool step_segment(Line_Joint& j, int ax, int ay, int bx, int by, Put put, const std::int64_t* slope_known = nullptr) {
  const bool steep = std::abs(by - ay) > std::abs(bx - ax);
  // a: along the step, b: across it.
  int a1 = steep ? ay : ax, b1 = steep ? ax : ay, a2 = steep ? by : bx, b2 = steep ? bx : by;
  const bool back = a1 > a2;
  if (back) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  if (a1 == a2) return false;
  const bool started = j.last_x != INT_MIN;
  const int direction = (steep ? 2 : 0) + (back ? 1 : 0);
  const bool turned_back = started && (j.direction ^ 1) == direction;
  const std::int64_t slope = slope_known ? *slope_known : segment_slope(ax, ay, bx, by);
  std::int64_t origin_b = static_cast<std::int64_t>(b1) * 1024;
  int origin_a = a1;
  if (turned_back && back) a2 += 32;
  if (turned_back && !back) {
    origin_a = a1 - 32;
    origin_b -= slope >> 1;
  }
  int from = (origin_a + 32) >> 6;
  const int to = (a2 + 32) >> 6;
  if (turned_back && !back && (steep ? j.last_y : j.last_x) == from + 1) ++from;
  if (from == to) return false;
  auto across_at = [&](int a) {
    return origin_b + ((static_cast<std::int64_t>(a) * 64 + (slope > 0 ? 32 : 0) - origin_a) * slope >> 6);
  };
  std::int64_t b = across_at(from);
  int first_x, first_y, last_x, last_y;
  auto ends = [&] {
    int fa = from, fb = static_cast<int>(b >> 16), la = to - 1, lb = static_cast<int>((b + (to - 1 - from) * slope) >> 16);
    if (back) {
      std::swap(fa, la);
      std::swap(fb, lb);
    }
    first_x = steep ? fb : fa;
    first_y = steep ? fa : fb;
    last_x = steep ? lb : la;
    last_y = steep ? la : lb;
  };
  ends();
  if (started && j.direction == direction && std::abs(j.last_x - first_x) <= 1 && std::abs(j.last_y - first_y) > 1) {
    b += slope >> 1;
    ends();
  }
  int begin = from, end = to;
  const bool straight = (slope < 0 ? -slope : slope) < (1 << 14);
  if (started) {
    const int gap_x = std::abs(j.last_x - first_x), gap_y = std::abs(j.last_y - first_y);
    if (gap_x == 0 && gap_y == 0) {
      if (back) --end;
      else {
        ++begin;
        b += slope;
      }
    } else if (j.direction != direction && ((straight && j.straight && gap_x != 0 && gap_y != 0) || gap_x > 1 || gap_y > 1)) {
      if (back) ++end;
      else {
        --begin;
        b -= slope;
      }
    }
  }
  j.last_x = last_x;
  j.last_y = last_y;
  j.direction = direction;
  j.straight = straight;
  // At least one pixel: a segment left without one by the pixel it shares still draws the next.
  int a = begin;
  do {
    const int across = static_cast<int>(b >> 16);
    if (steep) put(across, a);
    else put(a, across);
    b += slope;
  } while (++a < end);
  return true;
}

bool put_thin_line(QImage* img, const Primitive_Record& r) {
  const auto& v = r.points;
  if (!img || r.width > 1 || r.line_type != LineSolid || v.size() < 4) return false;
  const bool single = is(r, "line");
  if (!single && !is(r, "polyline")) return false;
  const size_t n = single ? 2 : v.size() / 2;
  // A line may touch the picture's edges; a longer polyline keeps a pixel inside them, as far as it was probed.
  const double margin = n > 2 ? 1.0 : 0.0, w = img->width() - 1 - margin, h = img->height() - 1 - margin;
  bool inside = true;  // NaN fails too; gathered without a branch a point, as all but a few are inside
  for (size_t k = 0; k < 2 * n; k += 2) inside &= (v[k] >= margin) & (v[k] <= w) & (v[k + 1] >= margin) & (v[k + 1] <= h);
  if (!inside) return false;
  auto f26 = [](double c) { return static_cast<int>(std::floor(c * 64.0)); };
  // A line of no length is left to the painter, and so is a closed polyline (it joins its ends as well).
  if (n == 2 && f26(v[0]) == f26(v[2]) && f26(v[1]) == f26(v[3])) return false;
  if (n > 2 && v[0] == v[2 * n - 2] && v[1] == v[2 * n - 1]) return false;
  const QRgb pen = opaque_pixel(r.colour);
  const int width = img->width(), height = img->height();
  // The picture's own pixels once: a scan line asked for each pixel would ask each time whether to copy them.
  uchar* const bits = img->bits();
  const qsizetype stride = img->bytesPerLine();
  auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height) reinterpret_cast<QRgb*>(bits + y * stride)[x] = pen;
  };
  // The ends in 1/64 pixels, and the slopes of the segments between neighbours, in passes of their own: there the
  // divisions do not wait on one another, as they do segment by segment. Kept between calls, as a plot draws its
  // curves at each redraw.
  static std::vector<int> ends;
  static std::vector<std::int64_t> slopes;
  ends.resize(2 * n);
  slopes.resize(n);
  for (size_t k = 0; k < 2 * n; ++k) ends[k] = f26(v[k]);
  for (size_t i = 1; i < n; ++i) slopes[i] = segment_slope(ends[2 * i - 2], ends[2 * i - 1], ends[2 * i], ends[2 * i + 1]);
  Line_Joint joint;
  size_t start = 0;
  for (size_t i = 1; i < n; ++i) {
    const double sx = v[2 * start], sy = v[2 * start + 1], ex = v[2 * i], ey = v[2 * i + 1];
    // A segment from a start left behind has a slope of its own.
    const bool drew = step_segment(joint, ends[2 * start], ends[2 * start + 1], ends[2 * i], ends[2 * i + 1], put,
                                   start + 1 == i ? &slopes[i] : nullptr);
    if (i == 1 || drew || std::abs(ex - sx) + std::abs(ey - sy) >= 1.0) start = i;
  }
  return true;
}

// A small polygon in a solid one-pixel pen goes pixel by pixel: a contour or a surface is hundreds of thousands of
// polygons of a pixel or two, and the painter's fixed cost for each (its outline made, scan-converted and stroked)
// is most of such a picture's time. The pixels are the painter's own, as probing it over a million random polygons
// of three to eight corners (convex or not, some corners repeated, up to 25 pixels across) showed.
//
// The inside is scan-converted as the painter does it without antialiasing: the corners taken to 1/64 pixel, rounded;
// each edge that is not flat lights the rows whose middles lie below its upper end and at or above its lower end, and
// crosses a row's middle at an x worked out in 16.16 fixed point (the slope cut toward zero, added row by row);
// between the crossings of a row, paired off left to right (odd-even), lie the pixels from the left crossing's whole
// part up to, not with, the right one's. The outline is the closed polyline of the corners, its segments stepped
// and joined as put_thin_line's, its first joint with the closing segment as if that had just been drawn (the
// closing segment's last pixel and direction found first), and a corner a segment left undrawn handed on as there
// but for the last one, from which the closing segment always starts, and for a corner on the same 1/64 pixel as the
// start, which the painter takes as the next start.
constexpr size_t Small_Polygon_Corners = 8;
constexpr double Small_Polygon_Pixels = 32.0;

// The joint that the segment from (ax, ay) to (bx, by), in 1/64 pixels, would leave after it: its last pixel, its
// direction and whether it runs nearly straight; none when it rounds to no pixel.
Line_Joint joint_after(int ax, int ay, int bx, int by) {
  Line_Joint j;
  const bool steep = std::abs(by - ay) > std::abs(bx - ax);
  int a1 = steep ? ay : ax, b1 = steep ? ax : ay, a2 = steep ? by : bx;
  const bool back = a1 > a2;
  if (back) {
    std::swap(a1, a2);
    b1 = steep ? bx : by;
  }
  if (a1 == a2) return j;
  const int from = (a1 + 32) >> 6, to = (a2 + 32) >> 6;
  if (from == to) return j;
  const std::int64_t slope = segment_slope(ax, ay, bx, by);
  const std::int64_t b = static_cast<std::int64_t>(b1) * 1024 +
                         ((static_cast<std::int64_t>(from) * 64 + (slope > 0 ? 32 : 0) - a1) * slope >> 6);
  const int la = back ? from : to - 1;
  const int lb = static_cast<int>(back ? b >> 16 : (b + (to - 1 - from) * slope) >> 16);
  j.last_x = steep ? lb : la;
  j.last_y = steep ? la : lb;
  j.direction = (steep ? 2 : 0) + (back ? 1 : 0);
  j.straight = (slope < 0 ? -slope : slope) < (1 << 14);
  return j;
}

// The polygon's inside, row by row: span(y, from, to) for the pixels from, up to but not with, to.
template <class Span>
void scan_polygon(const int* corners, size_t n, Span span) {
  struct Edge {
    int x, slope, top, bottom;
  };
  Edge edges[Small_Polygon_Corners];
  size_t m = 0;
  int top = INT_MAX, bottom = INT_MIN;
  for (size_t k = 0; k < n; ++k) {
    const size_t l = k + 1 == n ? 0 : k + 1;
    int ax = corners[2 * k], ay = corners[2 * k + 1], bx = corners[2 * l], by = corners[2 * l + 1];
    if (ay > by) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    const int first = (ay + 32) >> 6, last = (by - 32) >> 6;
    if (first > last) continue;
    Edge& e = edges[m++];
    e.top = first;
    e.bottom = last;
    e.x = 32768 + ax * 1024;
    e.slope = 0;
    if (bx != ax) {
      e.slope = static_cast<int>(static_cast<double>(bx - ax) / static_cast<double>(by - ay) * 65536.0);
      e.x += static_cast<int>(static_cast<std::int64_t>(e.slope) * (first * 65536 + 32768 - ay * 1024) >> 16);
    }
    top = std::min(top, first);
    bottom = std::max(bottom, last);
  }
  for (int y = top; y <= bottom; ++y) {
    int xs[Small_Polygon_Corners];
    size_t c = 0;
    for (size_t k = 0; k < m; ++k) {
      if (y >= edges[k].top && y <= edges[k].bottom) xs[c++] = edges[k].x + (y - edges[k].top) * edges[k].slope;
    }
    // Sorted by insertion: a row crosses two edges, or a few more.
    for (size_t k = 1; k < c; ++k) {
      const int x = xs[k];
      size_t l = k;
      for (; l > 0 && xs[l - 1] > x; --l) xs[l] = xs[l - 1];
      xs[l] = x;
    }
    for (size_t k = 0; k + 1 < c; k += 2) span(y, xs[k] >> 16, xs[k + 1] >> 16);
  }
}

bool put_small_polygon(QImage* img, const Primitive_Record& r) {
  const auto& v = r.points;
  const size_t n = v.size() / 2;
  if (!img || !is(r, "polygon") || n < 3 || n > Small_Polygon_Corners || r.width > 1 || r.line_type != LineSolid ||
      (r.fill != FillSolid && r.fill != FillOutline)) {
    return false;
  }
  // Every corner a pixel inside the picture (NaN fails too), the whole within a small box.
  const double w = img->width() - 2.0, h = img->height() - 2.0;
  double x0 = v[0], x1 = v[0], y0 = v[1], y1 = v[1];
  bool inside = true;
  for (size_t k = 0; k < 2 * n; k += 2) {
    inside &= (v[k] >= 1.0) & (v[k] <= w) & (v[k + 1] >= 1.0) & (v[k + 1] <= h);
    x0 = std::min(x0, v[k]);
    x1 = std::max(x1, v[k]);
    y0 = std::min(y0, v[k + 1]);
    y1 = std::max(y1, v[k + 1]);
  }
  if (!inside || x1 - x0 > Small_Polygon_Pixels || y1 - y0 > Small_Polygon_Pixels) return false;
  const QRgb pen = opaque_pixel(r.colour);
  uchar* const bits = img->bits();
  const qsizetype stride = img->bytesPerLine();
  const int width = img->width(), height = img->height();
  if (r.fill == FillSolid) {
    int rounded[2 * Small_Polygon_Corners];
    for (size_t k = 0; k < 2 * n; ++k) rounded[k] = static_cast<int>(v[k] * 64.0 + 0.5);  // rounded as the painter does
    scan_polygon(rounded, n, [&](int y, int from, int to) {
      if (y < 0 || y >= height) return;
      auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
      for (int x = std::max(from, 0), end = std::min(to, width); x < end; ++x) row[x] = pen;
    });
  }
  auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height) reinterpret_cast<QRgb*>(bits + y * stride)[x] = pen;
  };
  int ends[2 * Small_Polygon_Corners];
  for (size_t k = 0; k < 2 * n; ++k) ends[k] = static_cast<int>(std::floor(v[k] * 64.0));
  // The closing segment, from the last corner (or the one before when the last repeats the first) to the first.
  const size_t closing = v[0] == v[2 * n - 2] && v[1] == v[2 * n - 1] ? n - 2 : n - 1;
  Line_Joint joint = joint_after(ends[2 * closing], ends[2 * closing + 1], ends[0], ends[1]);
  size_t start = 0;
  for (size_t i = 1; i < n; ++i) {
    const bool drew = step_segment(joint, ends[2 * start], ends[2 * start + 1], ends[2 * i], ends[2 * i + 1], put);
    const bool no_length = ends[2 * start] == ends[2 * i] && ends[2 * start + 1] == ends[2 * i + 1];
    if (i == 1 || i + 1 == n || drew || no_length ||
        std::abs(v[2 * i] - v[2 * start]) + std::abs(v[2 * i + 1] - v[2 * start + 1]) >= 1.0) {
      start = i;
    }
  }
  step_segment(joint, ends[2 * start], ends[2 * start + 1], ends[0], ends[1], put);
  return true;
}

// The pixels a text may touch, with room to spare: its box (the advance between ascent and descent, and the glyphs'
// ink) widened by two pixels and turned as it is drawn. Empty for a text at no finite place.
QRect text_box(const Primitive_Record& r) {
  const auto& v = r.points;
  if (!(std::abs(v[0]) < 1e7 && std::abs(v[1]) < 1e7)) return {};  // NaN too
  Font_Face& face = face_of(r);
  const QFontMetricsF& fm = face.metrics;
  const QString s = QString::fromStdString(r.text);
  const double w = face.width(r.text, s);
  const double x = r.justify == 'C' ? v[0] - w / 2.0 : r.justify == 'R' ? v[0] - w : v[0];
  // Around the baseline's start.
  const QRectF local = QRectF(0.0, -fm.ascent(), w, fm.ascent() + fm.descent()).united(face.ink(r.text, s));
  QTransform to;
  to.translate(v[0], v[1]);
  to.rotate(-r.angle);
  to.translate(x - v[0], -fm.descent());
  return to.mapRect(local).adjusted(-2.0, -2.0, 3.0, 3.0).toAlignedRect();
}

// A text drawn again at the same place, in the same font and colour, over the same pixels, gives the same pixels
// again: a plot's scale numbers, labels and title are drawn at each redraw over parts of the picture that do not
// change. For the last texts drawn into pictures, the pixels of the box around each (which holds every pixel it
// touches) are kept from before and after it was drawn; a text found again over the same pixels is copied in
// rather than drawn.
struct Drawn_Text {
  std::string text;
  int family = 0, style = 0, colour = 0;
  double height = 0.0, width = 0.0, x = 0.0, y = 0.0, angle = 0.0;
  char justify = 'L';
  QImage::Format format = QImage::Format_Invalid;
  QRect box;
  QImage before, after;
  bool same_figure(const Primitive_Record& r, QImage::Format f) const {
    return r.points[0] == x && r.points[1] == y && r.colour == colour && r.text_height == height &&
           r.text_width == width && r.angle == angle && r.family == family && r.text_style == style &&
           r.justify == justify && f == format && r.text == text;
  }
};

std::vector<Drawn_Text>& drawn_texts() {
  static auto* texts = new std::vector<Drawn_Text>;  // never destroyed, as the fonts are not
  return *texts;
}

bool same_pixels(const QImage& img, const QRect& box, const QImage& kept) {
  const size_t bytes = static_cast<size_t>(box.width()) * 4;
  for (int y = 0; y < box.height(); ++y) {
    if (std::memcmp(img.constScanLine(box.top() + y) + box.left() * 4, kept.constScanLine(y), bytes) != 0) return false;
  }
  return true;
}

void put_pixels(QImage& img, const QRect& box, const QImage& kept) {
  const size_t bytes = static_cast<size_t>(box.width()) * 4;
  for (int y = 0; y < box.height(); ++y) std::memcpy(img.scanLine(box.top() + y) + box.left() * 4, kept.constScanLine(y), bytes);
}

// The text drawn by the painter, or its pixels copied in when they are known.
void render_text(QPainter& p, const Primitive_Record& r, QImage* img) {
  Font_Face& face = face_of(r);
  const auto& v = r.points;
  Drawn_Text* kept = nullptr;
  QRect box;
  if (img && p.opacity() == 1.0 && p.testRenderHint(QPainter::TextAntialiasing)) {
    box = text_box(r) & img->rect();
    auto& texts = drawn_texts();
    for (Drawn_Text& t : texts) {
      if (t.same_figure(r, img->format())) {
        kept = &t;
        break;
      }
    }
    if (kept && kept->box == box && same_pixels(*img, box, kept->before)) {
      put_pixels(*img, box, kept->after);
      return;
    }
    // At most a million pixels kept (eight megabytes, before and after), the oldest let go first.
    constexpr qsizetype Kept_Pixels = qsizetype{1} << 20;
    const qsizetype area = qsizetype{box.width()} * box.height();
    if (box.isEmpty() || area > Kept_Pixels / 8) {
      kept = nullptr;
    } else if (!kept) {
      qsizetype total = area;
      for (const Drawn_Text& t : texts) total += qsizetype{t.box.width()} * t.box.height();
      while (!texts.empty() && (texts.size() >= 64 || total > Kept_Pixels)) {
        total -= qsizetype{texts.front().box.width()} * texts.front().box.height();
        texts.erase(texts.begin());
      }
      texts.emplace_back();
      kept = &texts.back();
      kept->text = r.text;
      kept->family = r.family;
      kept->style = r.text_style;
      kept->colour = r.colour;
      kept->height = r.text_height;
      kept->width = r.text_width;
      kept->x = v[0];
      kept->y = v[1];
      kept->angle = r.angle;
      kept->justify = r.justify;
      kept->format = img->format();
    }
    if (kept) {
      kept->box = box;
      kept->before = img->copy(box);
    }
  }
  p.setFont(face.font);
  const QFontMetricsF& fm = face.metrics;
  const QString s = QString::fromStdString(r.text);
  const double w = face.width(r.text, s);
  const double x = r.justify == 'C' ? v[0] - w / 2.0 : r.justify == 'R' ? v[0] - w : v[0];
  if (r.angle != 0.0) {
    p.translate(v[0], v[1]);
    p.rotate(-r.angle);
    p.drawText(QPointF(x - v[0], -fm.descent()), s);
    p.resetTransform();
  } else if (face.font.underline()) {
    // The laid-out text draws its underline a pixel off the painter's.
    p.drawText(QPointF(x, v[1] - fm.descent()), s);
  } else {
    // Laid out once: the same glyphs at the same places as drawText, without shaping the string again.
    p.drawStaticText(QPointF(x, v[1] - fm.descent() - fm.ascent()), face.laid_out(r.text, s));
  }
  if (kept) kept->after = img->copy(box);
}

// Every figure is drawn from its record, so what the seam keeps is what the picture shows. plain: the painter's
// picture when figures may be put into it pixel by pixel (plain_image), else nothing.
void render(QPainter& p, const Primitive_Record& r, QImage* plain) {
  if (put_small_circle(plain, r) || put_thin_line(plain, r) || put_small_polygon(plain, r)) return;
  const auto& v = r.points;
  const bool hatched = r.fill == FillHatched || r.fill == FillCrossHatched;
  // Set only when they change: the painter's engine takes up a new pen or brush anew even when it is the same one, and
  // a contour or a surface draws hundreds of thousands of polygons in a few colours.
  if (const QPen pen = pen_of(r); p.pen() != pen) p.setPen(pen);
  if (const QBrush brush = hatched ? QBrush(Qt::NoBrush) : brush_of(r); p.brush() != brush) p.setBrush(brush);
  QPainterPath shape;
  if (is(r, "line")) {
    p.drawLine(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
  } else if (is(r, "polyline")) {
    std::vector<QPointF> pts(v.size() / 2);
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = QPointF(v[2 * i], v[2 * i + 1]);
    p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
  } else if (is(r, "rectangle")) {
    if (r.fill == FillSolid) p.setPen(Qt::NoPen);
    const QRectF box = QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])).normalized();
    // A solid rectangle covers its corner pixels; an outline runs through them.
    p.drawRect(r.fill == FillSolid ? box.adjusted(0, 0, 1, 1) : box);
    if (hatched) shape.addRect(box);
  } else if (is(r, "ellipse")) {
    p.drawEllipse(QPointF(v[0], v[1]), v[2], v[3]);
    if (hatched) shape.addEllipse(QPointF(v[0], v[1]), v[2], v[3]);
  } else if (is(r, "polygon")) {
    QPolygonF poly;
    for (size_t i = 0; i + 1 < v.size(); i += 2) poly << QPointF(v[i], v[i + 1]);
    p.drawPolygon(poly);
    if (hatched) {
      shape.addPolygon(poly);
      shape.closeSubpath();
    }
  } else if (is(r, "clear")) {
    p.fillRect(QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])).normalized().adjusted(0, 0, 1, 1),
               colour_of(r.colour));
  } else if (is(r, "bitmap") && r.image && !r.image->isNull()) {
    p.drawImage(QRectF(v[0], v[1], v[2], v[3]), *r.image);
  } else if (is(r, "text") && v.size() >= 2) {
    render_text(p, r, plain);
  }
  if (hatched && !shape.isEmpty()) hatch(p, shape, r);
}

void render(QPainter& p, const Primitive_Record& r) { render(p, r, plain_image(p)); }

// The painter open on the image drawn into last: a figure batch's, or one kept between drawing calls on a window's
// or bitmap's picture, since opening a painter costs more than drawing a tick. It is ended before anything reads
// the picture. A clear of a whole picture waits too, so that a copy over all of it makes the fill needless.
struct Batch_State {
  int depth = 0;
  QImage* image = nullptr;
  std::unique_ptr<QPainter> painter;
  // plain_image of the painter, asked once when it is opened: every figure leaves it as it found it (a turned text
  // resets its transform, hatching restores its clip), and asking again costs more than a tick's pixels.
  QImage* plain = nullptr;
  Target drawn;  // shown when the batch ends
  bool unshown = false;
  std::map<const QImage*, QRgb> pending_clear;  // pictures (RGB32) still to be filled with the colour
  // A window showing a bitmap's own pixels after a whole copy keeps its buffer here for its next whole clear.
  std::map<const QImage*, QImage> spare;
};

Batch_State& B() {
  // Never destroyed: a window closed while the program ends may still ask it to let go of its picture.
  static Batch_State* b = new Batch_State;
  return *b;
}

void end_batch_painter() {
  Batch_State& b = B();
  b.painter.reset();
  b.image = nullptr;
  b.plain = nullptr;
  if (b.unshown) b.drawn.shown();
  b.unshown = false;
}

// The pending clear of the picture put in it (no painter may be open on it).
void fill_pending(QImage* img) {
  Batch_State& b = B();
  auto it = b.pending_clear.find(img);
  if (it == b.pending_clear.end()) return;
  img->fill(it->second);
  b.pending_clear.erase(it);
}

// A painter on the target's picture, its pending clear done first.
QPainter& painter_on(const Target& t) {
  Batch_State& b = B();
  if (b.image != t.image) {
    end_batch_painter();
    fill_pending(t.image);
    b.painter = std::make_unique<QPainter>(t.image);
    b.painter->setRenderHint(QPainter::TextAntialiasing, true);
    b.image = t.image;
    b.plain = plain_image(*b.painter);
  }
  return *b.painter;
}

// The figure drawn with the painter open on the target's picture.
void render_on(const Target& t, const Primitive_Record& r) {
  QPainter& p = painter_on(t);
  render(p, r, B().plain);
}

// The figure drawn into the target the caller has just looked up (the selected one).
void draw(Primitive_Record&& r, const Target& t) {
  if (!t.image) return;
  Batch_State& b = B();
  if ((b.depth > 0 || t.keeps_painter) && r.mode != DrawExclusiveOr) {
    // Each figure sets its own pen, brush and font, so sharing the painter draws the same pixels.
    render_on(t, r);
    t.record->push_back(std::move(r));
    if (b.depth == 0) {
      t.shown();
      return;
    }
    b.drawn = t;
    b.unshown = true;
    return;
  }
  // The exclusive-or figure reads the picture: what the batch drew must be in it first.
  end_batch_painter();
  fill_pending(t.image);
  if (r.mode == DrawExclusiveOr) {
    // The figure is drawn as a mask, and the colour is flipped in under it: drawn twice, it is gone again.
    QImage mask(t.image->size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
      QPainter p(&mask);
      render(p, r);
    }
    const QRgb flip = colour_of(r.colour).rgb() & 0x00FFFFFF;
    for (int y = 0; y < mask.height(); ++y) {
      const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
      auto* d = reinterpret_cast<QRgb*>(t.image->scanLine(y));
      for (int x = 0; x < mask.width(); ++x) {
        if (qAlpha(m[x]) != 0) d[x] ^= flip;
      }
    }
  } else {
    QPainter p(t.image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    render(p, r);
  }
  t.record->push_back(std::move(r));
  t.shown();
}

Bitmap* bitmap(int handle) {
  auto it = G().bitmaps.find(handle);
  if (it == G().bitmaps.end()) {
    fail(ErrNoBitmap, "No bitmap of handle " + std::to_string(handle));
    return nullptr;
  }
  return &it->second;
}

void put16(QByteArray& b, int v) {
  b.append(static_cast<char>(v & 255));
  b.append(static_cast<char>((v >> 8) & 255));
}

// A 24-bit PCX: three colour planes per line, each run-length coded.
bool save_pcx(const QImage& source, const QString& file) {
  const QImage img = source.convertToFormat(QImage::Format_RGB32);
  const int w = img.width(), h = img.height();
  const int line = w + (w & 1);
  QByteArray b;
  b.append(char(10)).append(char(5)).append(char(1)).append(char(8));
  put16(b, 0);
  put16(b, 0);
  put16(b, w - 1);
  put16(b, h - 1);
  put16(b, 96);
  put16(b, 96);
  b.append(QByteArray(48, '\0'));
  b.append(char(0)).append(char(3));
  put16(b, line);
  put16(b, 1);
  put16(b, 0);
  put16(b, 0);
  b.append(QByteArray(54, '\0'));
  std::vector<unsigned char> plane(static_cast<size_t>(line));
  for (int y = 0; y < h; ++y) {
    const auto* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int c = 0; c < 3; ++c) {
      std::fill(plane.begin(), plane.end(), 0);
      for (int x = 0; x < w; ++x) {
        plane[static_cast<size_t>(x)] =
            static_cast<unsigned char>(c == 0 ? qRed(px[x]) : c == 1 ? qGreen(px[x]) : qBlue(px[x]));
      }
      for (size_t i = 0; i < plane.size();) {
        size_t n = 1;
        while (i + n < plane.size() && n < 63 && plane[i + n] == plane[i]) ++n;
        if (n > 1 || plane[i] >= 0xC0) b.append(static_cast<char>(0xC0 | n));
        b.append(static_cast<char>(plane[i]));
        i += n;
      }
    }
  }
  return write_whole_file(file, b);
}

}  // namespace

void settle(const QImage* img) {
  Batch_State& b = B();
  if (b.image == img) end_batch_painter();
  fill_pending(const_cast<QImage*>(img));
}

void settle_pictures() {
  end_batch_painter();
  Batch_State& b = B();
  while (!b.pending_clear.empty()) fill_pending(const_cast<QImage*>(b.pending_clear.begin()->first));
}

void forget_picture(const QImage* img) {
  Batch_State& b = B();
  if (b.image == img) {
    b.painter.reset();
    b.image = nullptr;
    b.plain = nullptr;
    if (b.drawn.image == img) b.unshown = false;
  }
  b.pending_clear.erase(img);
  b.spare.erase(img);
}

Figure_Batch::Figure_Batch(size_t figures) {
  ++B().depth;
  if (figures == 0) return;
  const Target t = target();
  if (t.record) t.record->reserve(t.record->size() + figures);
}

Figure_Batch::~Figure_Batch() {
  if (--B().depth == 0) end_batch_painter();
}

void reset_graphics() {
  // The pictures go: a batch's painter may not outlive its image.
  end_batch_painter();
  B().pending_clear.clear();
  B().spare.clear();
  drawn_texts().clear();
  reset_gl();
  Gr_State& g = G();
  g = Gr_State{};
  reset_printing();
}

QSize target_size(int kind, int dialog, int id) {
  Target t = target_of(kind, dialog, id);
  return t.image ? t.image->size() : QSize();
}

void put_frame(int kind, int dialog, int id, const QImage& frame) {
  Target t = target_of(kind, dialog, id);
  if (!t.image) return;
  forget_picture(t.image);
  // The frame replaces the picture: what was drawn before it is gone from the record too.
  *t.image = frame.size() == t.image->size() ? frame : frame.scaled(t.image->size());
  t.record->clear();
  Primitive_Record r;
  r.kind = "bitmap";
  r.points = {0.0, 0.0, static_cast<double>(t.image->width()), static_cast<double>(t.image->height())};
  r.image = *t.image;
  t.record->push_back(r);
  t.shown();
}

void render_record(QPainter& p, const Primitive_Record& r) { render(p, r); }
int hardcopy_device() { return G().device; }

void forget_field_pictures(int dialog) {
  auto& f = G().fields;
  for (auto it = f.begin(); it != f.end();) it = it->first.first == dialog ? f.erase(it) : std::next(it);
}
void set_hardcopy_name(const std::string& name) {
  if (!name.empty()) G().hardcopy_name = name;
}

bool hardcopy_drawing() { return G().hardcopy; }

void hardcopy_frame(const QImage& frame) {
  Gr_State& g = G();
  if (!g.hardcopy) return;
  end_batch_painter();
  Primitive_Record r;
  r.kind = "bitmap";
  r.points = {0.0, 0.0, static_cast<double>(g.paper.image.width()), static_cast<double>(g.paper.image.height())};
  r.image = frame;
  QPainter p(&g.paper.image);
  render(p, r);
  g.paper.record.push_back(r);
}

}  // namespace detail

using namespace detail;

void IGrSelect(int kind, int id) {
  if (!WInitialise()) return;
  if (kind == TargetWindow) {
    if (!window(id)) return;
  } else if (kind == TargetBitmap) {
    if (!bitmap(id)) return;
  } else if (kind == TargetField) {
    const int dialog = S().current_dialog;
    if (!field_label(dialog, id)) return;
    G().dialog = dialog;
  } else {
    fail(ErrUnknownName, "No drawing target of kind " + std::to_string(kind));
    return;
  }
  G().kind = kind;
  G().id = id;
}

int WInfoGrTarget(int item) {
  if (item != 1 && item != 2) {
    fail(ErrBadValue, "No target size item " + std::to_string(item));
    return 0;
  }
  Target t = target();
  if (!t.image) return 0;
  return item == 1 ? t.image->width() : t.image->height();
}

void IGrArea(double x1, double y1, double x2, double y2) {
  Gr_State& g = G();
  if (!(x1 < x2 && y1 < y2)) {
    fail(ErrBadRange, "The graphics area's first bounds must be below the second");
    return;
  }
  g.area[0] = std::clamp(x1, 0.0, 1.0);
  g.area[1] = std::clamp(y1, 0.0, 1.0);
  g.area[2] = std::clamp(x2, 0.0, 1.0);
  g.area[3] = std::clamp(y2, 0.0, 1.0);
}

void IGrUnits(double x1, double y1, double x2, double y2) {
  Gr_State& g = G();
  if (!(x1 < x2 && y1 < y2)) {
    fail(ErrBadRange, "The units' first bounds must be below the second: 0 to 1 used");
    x1 = y1 = 0.0;
    x2 = y2 = 1.0;
  }
  g.units[0] = x1;
  g.units[1] = y1;
  g.units[2] = x2;
  g.units[3] = y2;
}

double IGrInfoUnits(int item) {
  if (item < 1 || item > 4) {
    fail(ErrBadValue, "The units have items 1 to 4");
    return 0.0;
  }
  return G().units[static_cast<std::size_t>(item - 1)];
}

void IGrAreaClear() {
  Target t = target();
  if (!t.image) return;
  const Gr_State& g = G();
  const QPointF a = to_pixels(*t.image, g.units[0], g.units[3]);
  const QPointF b = to_pixels(*t.image, g.units[2], g.units[1]);
  const QRect box = QRectF(a, b).normalized().toAlignedRect().adjusted(0, 0, 1, 1);
  const bool whole = box.contains(t.image->rect());
  if (whole && t.keeps_painter && t.image->format() == QImage::Format_RGB32) {
    // Filled when next drawn into or read; a copy over the whole picture skips it.
    QImage own;
    if (auto it = B().spare.find(t.image); it != B().spare.end()) own = std::move(it->second);
    forget_picture(t.image);
    // A window that shows a bitmap's pixels takes its own buffer back, so that neither copies the other's.
    if (!t.image->isDetached() && own.size() == t.image->size() && own.format() == t.image->format()) {
      *t.image = std::move(own);
    }
    B().pending_clear[t.image] = colour_of(g.background).rgb();
  } else if (t.keeps_painter) {
    painter_on(t).fillRect(box, colour_of(g.background));
  } else {
    end_batch_painter();
    QPainter p(t.image);
    p.fillRect(box, colour_of(g.background));
  }
  // A cleared whole picture forgets what was on it.
  if (whole) clear_record(*t.record);
  Primitive_Record r;
  r.kind = "clear";
  r.points = {a.x(), a.y(), b.x(), b.y()};
  r.colour = g.background;
  r.fill = FillSolid;
  t.record->push_back(r);
  t.shown();
}

void IGrColourN(int rgb) { G().colour = rgb & 0xFFFFFF; }

void IGrColour(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The pure colours first: a user who asks for green means the full one, not the web's darker green.
  static const std::map<std::string, int> basic = {
      {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0x0000FF},  {"green", 0x00FF00},
      {"blue", 0xFF0000},  {"yellow", 0x00FFFF}, {"magenta", 0xFF00FF}, {"cyan", 0xFFFF00},
      {"grey", 0x808080},  {"gray", 0x808080}};
  if (auto it = basic.find(n); it != basic.end()) {
    G().colour = it->second;
    return;
  }
  const QColor c = QColor::fromString(QString::fromStdString(n));
  if (!c.isValid()) {
    fail(ErrUnknownName, "No colour named " + std::string(name));
    return;
  }
  G().colour = rgb_of(c);
}

void IGrBackground(int rgb) { G().background = rgb & 0xFFFFFF; }

void IGrPaletteRGB(int index, int red, int green, int blue) {
  if (index < 0 || index > 255) {
    fail(ErrBadRange, "No palette entry " + std::to_string(index));
    return;
  }
  G().palette[static_cast<size_t>(index)] =
      std::clamp(red, 0, 255) + 256 * std::clamp(green, 0, 255) + 65536 * std::clamp(blue, 0, 255);
}

int IGrInfoPalette(int index) {
  if (index < 0 || index > 255) {
    fail(ErrBadRange, "No palette entry " + std::to_string(index));
    return 0;
  }
  return G().palette[static_cast<size_t>(index)] & 0xFFFFFF;
}

void IGrColourIndex(int index) {
  if (index < 0 || index > 255) {
    fail(ErrBadRange, "No palette entry " + std::to_string(index));
    return;
  }
  G().colour = G().palette[static_cast<size_t>(index)];
}

void IGrLineType(int type) {
  if (type < LineSolid || type > LineDotDash) {
    fail(ErrUnknownName, "No line type " + std::to_string(type));
    return;
  }
  G().line_type = type;
}

void IGrLineWidth(int pixels) { G().line_width = std::clamp(pixels, 1, 100); }

void IGrFillPattern(int style, int density, int direction) {
  if (style != FillOutline && style != FillHatched && style != FillCrossHatched && style != FillSolid) {
    fail(ErrUnknownName, "No fill style " + std::to_string(style));
    return;
  }
  G().fill = style;
  G().density = std::clamp(density, 1, 4);
  G().direction = std::clamp(direction, 1, 4);
}

void IGrPlotMode(int mode) {
  if (mode != DrawNormal && mode != DrawExclusiveOr) {
    fail(ErrUnknownName, "No drawing mode " + std::to_string(mode));
    return;
  }
  G().mode = mode;
}

void IGrMoveTo(double x, double y) {
  Target t = target();
  if (!t.image) return;
  const QPointF p = to_pixels(*t.image, x, y);
  G().pen_x = p.x();
  G().pen_y = p.y();
}

void IGrLineTo(double x, double y) {
  Target t = target();
  if (!t.image) return;
  const QPointF p = to_pixels(*t.image, x, y);
  Primitive_Record r = start("line");
  r.points = {G().pen_x, G().pen_y, p.x(), p.y()};
  G().pen_x = p.x();
  G().pen_y = p.y();
  draw(std::move(r), t);
}

namespace {
// std::round, without the library's call: a curve rounds each of its thousands of points. Below 2^52 a double less
// its whole part cut toward zero is exact, so the half is decided exactly.
double round_half_away(double x) {
  if (!(std::abs(x) < 4.0e15)) return std::round(x);  // NaN, infinities, and numbers all whole anyway
  const auto whole = static_cast<std::int64_t>(x);
  const double part = x - static_cast<double>(whole);
  // Added as 0 or 1 rather than chosen: the halves of a curve's points fall either way, and a mispredicted choice
  // costs more than the rounding.
  const std::int64_t r = whole + std::int64_t{part >= 0.5} - std::int64_t{part <= -0.5};
  return r == 0 ? std::copysign(0.0, x) : static_cast<double>(r);
}
}  // namespace

namespace detail {
void polyline(const std::vector<double>& xy) {
  if (xy.size() < 4) return;
  Target t = target();
  if (!t.image) return;
  Primitive_Record r = start("polyline", false);
  r.points.resize(xy.size());
  // The mapping to pixels is affine: its offset and scale once, then a multiply and an add a point.
  const QPointF o = to_pixels(*t.image, 0.0, 0.0), e = to_pixels(*t.image, 1.0, 1.0);
  const double kx = e.x() - o.x(), ky = e.y() - o.y();
  // Rounded to a millionth of a pixel, so that the arithmetic's last bits do not move a line by a pixel.
  auto snap = [](double v) { return round_half_away(v * 1e6) / 1e6; };
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    r.points[i] = snap(o.x() + kx * xy[i]);
    r.points[i + 1] = snap(o.y() + ky * xy[i + 1]);
  }
  G().pen_x = r.points[r.points.size() - 2];
  G().pen_y = r.points.back();
  draw(std::move(r), t);
}

void circles(const std::vector<double>& xy, double radius) {
  Target t = target();
  if (!t.image) return;
  const double rp = std::abs(radius * x_scale(*t.image));
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    const QPointF c = to_pixels(*t.image, xy[i], xy[i + 1]);
    Primitive_Record r = start("ellipse");
    r.points = {c.x(), c.y(), rp, rp};
    draw(std::move(r), t);
  }
}
}  // namespace detail

void IGrJoin(double x1, double y1, double x2, double y2) {
  IGrMoveTo(x1, y1);
  IGrLineTo(x2, y2);
}

void IGrRectangle(double x1, double y1, double x2, double y2) {
  Target t = target();
  if (!t.image) return;
  const QPointF a = to_pixels(*t.image, x1, y1), b = to_pixels(*t.image, x2, y2);
  Primitive_Record r = start("rectangle");
  r.points = {a.x(), a.y(), b.x(), b.y()};
  draw(std::move(r), t);
}

void IGrCircle(double x, double y, double radius) {
  Target t = target();
  if (!t.image) return;
  const QPointF c = to_pixels(*t.image, x, y);
  const double rp = std::abs(radius * x_scale(*t.image));
  Primitive_Record r = start("ellipse");
  r.points = {c.x(), c.y(), rp, rp};
  draw(std::move(r), t);
}

void IGrEllipse(double x, double y, double x_radius, double ratio) {
  Target t = target();
  if (!t.image) return;
  const QPointF c = to_pixels(*t.image, x, y);
  const double rp = std::abs(x_radius * x_scale(*t.image));
  Primitive_Record r = start("ellipse");
  r.points = {c.x(), c.y(), rp, std::abs(ratio) * rp};
  draw(std::move(r), t);
}

void IGrPolygonSimple(const std::vector<double>& x, const std::vector<double>& y, int n) {
  if (n < 3 || static_cast<size_t>(n) > x.size() || static_cast<size_t>(n) > y.size()) {
    fail(ErrBadRange, "A polygon needs 3 or more corners, and no more than its lists hold");
    return;
  }
  Target t = target();
  if (!t.image) return;
  // A small polygon takes a kept block: a contour or a surface draws hundreds of thousands of them.
  const size_t m = 2 * static_cast<size_t>(n);
  Primitive_Record r = start("polygon", m <= 16);
  r.points.resize(m);
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    const QPointF p = to_pixels(*t.image, x[i], y[i]);
    r.points[2 * i] = p.x();
    r.points[2 * i + 1] = p.y();
  }
  draw(std::move(r), t);
}

void IGrTriangle(double x1, double y1, double x2, double y2, double x3, double y3) {
  IGrPolygonSimple({x1, x2, x3}, {y1, y2, y3}, 3);
}

void WGrTextFont(int family, int style, double width, double height) {
  if (family != FontSans && family != FontSerif && family != FontMono) {
    fail(ErrUnknownName, "No font family " + std::to_string(family));
    return;
  }
  if (!(width >= 0.0) || !(height > 0.0) || width > 1.0 || height > 1.0) {
    fail(ErrBadRange, "Character sizes are fractions of the area, above 0 and up to 1");
    return;
  }
  Gr_State& g = G();
  g.family = family;
  g.text_style = style & (TextItalic | TextBold | TextUnderline);
  g.text_width = width;
  g.text_height = height;
}

void IGrCharJustify(std::string_view how) {
  const char c = how.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(how[0])));
  if (c != 'L' && c != 'C' && c != 'R') {
    fail(ErrUnknownName, "Text alignment is L, C or R");
    return;
  }
  G().justify = c;
}

void WGrTextString(double x, double y, std::string_view text) { text_angled(x, y, text, 0.0); }

void IGrUnitsToPixels(double x, double y, double& px, double& py) {
  Target t = target();
  if (!t.image) {
    px = x, py = y;
    return;
  }
  const QPointF p = to_pixels(*t.image, x, y);
  px = p.x(), py = p.y();
}

void IGrUnitsFromPixels(double px, double py, double& x, double& y) {
  Target t = target();
  if (!t.image) {
    x = px, y = py;
    return;
  }
  const Gr_State& g = G();
  const double fx = px / (t.image->width() - 1), fy = 1.0 - py / (t.image->height() - 1);
  x = g.units[0] + (fx - g.area[0]) / (g.area[2] - g.area[0]) * (g.units[2] - g.units[0]);
  y = g.units[1] + (fy - g.area[1]) / (g.area[3] - g.area[1]) * (g.units[3] - g.units[1]);
}

namespace detail {

void graphics_units(double u[4]) {
  for (int i = 0; i < 4; ++i) u[i] = G().units[i];
}

double char_height_units() { return G().text_height * (G().units[3] - G().units[1]); }

double char_height_x_units() {
  const Gr_State& g = G();
  Target t = target();
  if (!t.image) return char_height_units();
  const double pixels = g.text_height * (g.area[3] - g.area[1]) * (t.image->height() - 1);
  return pixels / x_scale(*t.image);
}

int background_colour() { return G().background; }

bool units_per_pixel(double& ux, double& uy) {
  const Gr_State& g = G();
  Target t = target();
  if (!t.image) return false;
  ux = (g.units[2] - g.units[0]) / ((g.area[2] - g.area[0]) * (t.image->width() - 1));
  uy = (g.units[3] - g.units[1]) / ((g.area[3] - g.area[1]) * (t.image->height() - 1));
  return true;
}

Pen save_pen() {
  const Gr_State& g = G();
  return {g.colour, g.line_type, g.line_width, g.fill, g.density, g.direction, g.justify};
}

void restore_pen(const Pen& p) {
  Gr_State& g = G();
  g.colour = p.colour;
  g.line_type = p.line_type;
  g.line_width = p.line_width;
  g.fill = p.fill;
  g.density = p.density;
  g.direction = p.direction;
  g.justify = p.justify;
}

void text_angled(double x, double y, std::string_view text, double degrees, double scale) {
  Target t = target();
  if (!t.image) return;
  const Gr_State& g = G();
  const QPointF p = to_pixels(*t.image, x, y);
  Primitive_Record r = start("text");
  r.points = {p.x(), p.y()};
  r.text = std::string(text);
  r.family = g.family;
  r.text_style = g.text_style;
  r.text_height = scale * g.text_height * (g.area[3] - g.area[1]) * (t.image->height() - 1);
  r.text_width = scale * g.text_width * (g.area[2] - g.area[0]) * (t.image->width() - 1);
  r.justify = g.justify;
  r.angle = degrees;
  draw(std::move(r), t);
}

std::string fitted_text(std::string_view text, double room, double smallest, double& scale) {
  scale = 1.0;
  Target t = target();
  if (!t.image || !(room > 0.0)) return std::string(text);
  const Gr_State& g = G();
  Primitive_Record r;
  r.family = g.family;
  r.text_style = g.text_style;
  r.text_height = g.text_height * (g.area[3] - g.area[1]) * (t.image->height() - 1);
  r.text_width = g.text_width * (g.area[2] - g.area[0]) * (t.image->width() - 1);
  const double pixels = room * x_scale(*t.image);
  const std::string whole(text);
  const QString s = QString::fromStdString(whole);
  const double natural = face_of(r).width(whole, s);
  if (natural <= pixels) return whole;
  scale = std::max(smallest, pixels / natural);
  r.text_height *= scale;
  r.text_width *= scale;
  Font_Face& smaller = face_of(r);
  if (smaller.width(whole, s) <= pixels) return whole;
  return smaller.metrics.elidedText(s, Qt::ElideRight, pixels).toStdString();
}

}  // namespace detail

void WDialogPutImage(int id, int handle) {
  Field* f = field(id, {Field_Kind::PushButton, Field_Kind::Radio, Field_Kind::CheckBox, Field_Kind::Image});
  if (!f) return;
  Bitmap* b = bitmap(handle);
  if (!b) return;
  const QPixmap picture = QPixmap::fromImage(b->image);
  if (auto* button = qobject_cast<QAbstractButton*>(f->widget)) {
    // The caption stays what the button is called (its tooltip and its accessible name); the picture shows it. A
    // radio or check button keeps its indicator beside the picture, so its state still reads at a glance.
    if (!button->text().isEmpty()) {
      button->setToolTip(button->text());
      button->setAccessibleName(button->text());
    }
    button->setText(QString());
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
  } else if (auto* label = qobject_cast<QLabel*>(f->widget)) {
    label->setPixmap(picture);
  }
}

void WBitmapCreate(int& handle, int width, int height) {
  handle = 0;
  if (!WInitialise()) return;
  if (width < 1 || height < 1 || width > 32768 || height > 32768) {
    fail(ErrBadRange, "A bitmap is 1 to 32768 pixels wide and high");
    return;
  }
  Bitmap b;
  b.image = QImage(width, height, QImage::Format_RGB32);
  if (b.image.isNull()) {
    fail(ErrBadRange, "No memory for a bitmap of that size");
    return;
  }
  b.image.fill(Qt::white);
  handle = G().next_bitmap++;
  G().bitmaps.emplace(handle, std::move(b));
}

void WBitmapDestroy(int handle) {
  Bitmap* b = bitmap(handle);
  if (!b) return;
  forget_picture(&b->image);
  G().bitmaps.erase(handle);
  // Drawing into a bitmap that is gone would fail at each call; the main window takes its place.
  if (G().kind == TargetBitmap && G().id == handle) {
    G().kind = TargetWindow;
    G().id = 0;
  }
}

void WBitmapPut(int handle, int place, int stretch) {
  Bitmap* b = bitmap(handle);
  if (!b) return;
  if (place != BitmapTopLeft && place != BitmapCentred) {
    fail(ErrUnknownName, "No bitmap place " + std::to_string(place));
    return;
  }
  Target t = target();
  if (!t.image) return;
  if (t.image == &b->image) return;
  settle(&b->image);
  const double w = stretch != 0 ? t.image->width() : b->image.width();
  const double h = stretch != 0 ? t.image->height() : b->image.height();
  const double x = stretch == 0 && place == BitmapCentred ? std::floor((t.image->width() - w) / 2.0) : 0.0;
  const double y = stretch == 0 && place == BitmapCentred ? std::floor((t.image->height() - h) / 2.0) : 0.0;
  Primitive_Record r;
  r.kind = "bitmap";
  r.points = {x, y, w, h};
  r.text = std::to_string(handle);
  r.image = b->image;  // shared until the bitmap changes
  if (t.keeps_painter) {
    // An opaque copy of the picture's own size covers every pixel, so a clear waiting under it is not needed.
    if (x == 0.0 && y == 0.0 && b->image.size() == t.image->size() && !b->image.hasAlphaChannel()) {
      B().pending_clear.erase(t.image);
      if (t.canvas && b->image.format() == t.image->format()) {
        // A window shows the bitmap's own pixels, shared until either is drawn into; that is the same picture
        // as the copy, without copying it.
        forget_picture(t.image);
        QImage own = t.image->isDetached() ? std::move(*t.image) : QImage();
        if (!own.isNull()) B().spare[t.image] = std::move(own);
        *t.image = b->image;
        t.record->push_back(r);
        t.shown();
        return;
      }
    }
    render_on(t, r);
  } else {
    end_batch_painter();
    QPainter p(t.image);
    render(p, r);
  }
  t.record->push_back(r);
  t.shown();
}

void WBitmapGet(int& handle, int option) {
  (void)option;
  handle = 0;
  Target t = target();
  if (!t.image) return;
  settle(t.image);
  Bitmap b;
  b.image = t.image->copy();
  handle = G().next_bitmap++;
  G().bitmaps.emplace(handle, std::move(b));
}

namespace {
bool save_by_extension(const QImage& img, const QString& name, std::string_view file,
                       const QString& written_to = QString());

// Where a picture is written before it takes the target's name. A symbolic link stands for the file it leads to
// (the link stays); something no file can replace (a device, a pipe) is written in place.
struct Staged_Name {
  std::string final_name;
  std::string work_name;
  bool in_place = false;
};
Staged_Name staged_name(const QString& file) {
  const QFileInfo info(file);
  Staged_Name n;
  n.final_name = info.isSymLink() && !info.symLinkTarget().isEmpty() ? info.symLinkTarget().toStdString()
                                                                     : file.toStdString();
  n.in_place = info.exists() && !info.isFile();
  n.work_name = n.in_place ? file.toStdString() : n.final_name + ".part";
  return n;
}
}

void IGrSaveImage(std::string_view file) {
  // A bitmap that is the OpenGL target is saved with the frame drawn into it so far.
  if (const int gl = gl_bitmap_target(); gl != 0 && !G().hardcopy) {
    WglSwapBuffers();
    if (Bitmap* b = bitmap(gl)) save_by_extension(b->image, QString::fromUtf8(file.data(), static_cast<int>(file.size())), file);
    return;
  }
  Target t = target();
  if (!t.image) return;
  settle_pictures();
  save_by_extension(*t.image, QString::fromUtf8(file.data(), static_cast<int>(file.size())), file);
}

namespace {

// The kind goes by the name; the bytes go to written_to when given (a hardcopy's work file), else to the name's
// work file.
bool save_by_extension(const QImage& img, const QString& name, std::string_view file, const QString& written_to) {
  const QString ext = name.section('.', -1).toLower();
  if (ext != "bmp" && ext != "png" && ext != "pcx") {
    fail(ErrUnknownName, "A picture is saved as .bmp, .png or .pcx");
    return false;
  }
  // Saved on its own, the picture is written whole beside the target and only then takes its name: a full disk or a
  // failed write leaves the earlier picture as it was. A hardcopy's work file is renamed by the hardcopy.
  const Staged_Name target = staged_name(name);
  const bool staged = written_to.isEmpty() && !target.in_place;
  const QString work = !written_to.isEmpty() ? written_to : QString::fromStdString(target.work_name);
  bool ok = false;
  if (ext == "pcx") {
    ok = save_pcx(img, work);
  } else {
    // Encoded in memory first: a write the disk refuses is then seen by the file's own write and flush.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ok = buffer.open(QIODevice::WriteOnly) && img.save(&buffer, ext == "bmp" ? "BMP" : "PNG") &&
         write_whole_file(work, bytes);
  }
  if (staged) {
    ok = ok && std::rename(target.work_name.c_str(), target.final_name.c_str()) == 0;
    if (!ok) QFile::remove(work);
  }
  if (!ok) fail(ErrFileIo, "The picture could not be written to " + std::string(file));
  return ok;
}

// The hardcopy's figures replayed into a vector writer.
void replay(QPaintDevice& device, const std::vector<Primitive_Record>& record, const QSize& size, bool scale) {
  QPainter p(&device);
  if (!p.isActive()) return;
  if (scale) {
    const double k = std::min(device.width() / double(size.width()), device.height() / double(size.height()));
    p.scale(k, k);
  }
  p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  for (const Primitive_Record& r : record) {
    p.save();
    render(p, r);
    p.restore();
  }
}

// The writer's text elements anchored as the screen places them. The writer gives each text its left end and the
// font's size only, so that a reader with another font (or without the screen's stretch) laid it out from that end in
// its own widths: a centred tick label stood half its width left of its tick. Each text element of the record's
// texts, taken in their order, gets the screen's anchor (its middle or right end, as justified) and the screen's width
// as its length.
QByteArray anchored_svg_texts(const QByteArray& svg, const std::vector<Primitive_Record>& record) {
  auto unescaped = [](QString t) {
    return t.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
  };
  const QString in = QString::fromUtf8(svg);
  QString out;
  out.reserve(in.size() + in.size() / 8);
  size_t next = 0;  // the record's next figure to look at
  qsizetype at = 0;
  for (;;) {
    const qsizetype open = in.indexOf("<text ", at);
    const qsizetype head_end = open < 0 ? -1 : in.indexOf('>', open);
    const qsizetype close = head_end < 0 ? -1 : in.indexOf("</text>", head_end);
    if (close < 0) break;
    out += QStringView(in).mid(at, open - at);
    QString head = in.mid(open, head_end - open);
    const QString content = unescaped(in.mid(head_end + 1, close - head_end - 1));
    const Primitive_Record* r = nullptr;
    // A text the writer left out (an empty one) is passed over; an element of no text of the record keeps its place.
    for (size_t k = next; k < record.size() && !r; ++k) {
      if (is(record[k], "text") && record[k].points.size() >= 2 && QString::fromStdString(record[k].text) == content) {
        r = &record[k];
        next = k + 1;
      }
    }
    const qsizetype x_at = head.indexOf(" x=\"");
    const qsizetype x_end = x_at < 0 ? -1 : head.indexOf('"', x_at + 4);
    bool number = false;
    const double x = x_end < 0 ? 0.0 : head.mid(x_at + 4, x_end - x_at - 4).toDouble(&number);
    if (r && number) {
      const double w = face_of(*r).width(r->text, content);
      const double share = r->justify == 'C' ? 0.5 : r->justify == 'R' ? 1.0 : 0.0;
      const char* anchor = r->justify == 'C' ? "middle" : r->justify == 'R' ? "end" : "start";
      head = head.left(x_at) + QString(" x=\"%1\" text-anchor=\"%2\" textLength=\"%3\" lengthAdjust=\"spacingAndGlyphs\"")
                                   .arg(x + share * w, 0, 'g', 10)
                                   .arg(QString::fromLatin1(anchor))
                                   .arg(w, 0, 'g', 10) +
             head.mid(x_end + 1);
    }
    out += head;
    out += QStringView(in).mid(head_end, close - head_end);
    at = close;
  }
  out += QStringView(in).mid(at);
  return out.toUtf8();
}

// The picture a hardcopy writes: the paper's figures scaled into the size the options ask for (the shape kept), on
// a page of the background's colour when the options ask for it.
struct Hardcopy_Picture {
  QImage image;
  std::vector<Primitive_Record> record;
};

Hardcopy_Picture hardcopy_picture(const Gr_State& g) {
  Hardcopy_Picture out;
  const QImage& paper = g.paper.image;
  const bool sized = g.hardcopy_width > 0 && g.hardcopy_height > 0 && !paper.isNull() && paper.width() > 0 &&
                     paper.height() > 0 && (g.hardcopy_width != paper.width() || g.hardcopy_height != paper.height());
  if (!sized && g.hardcopy_page != 2) {
    out.image = paper;
    out.record = g.paper.record;
    return out;
  }
  const QSize size = sized ? QSize(g.hardcopy_width, g.hardcopy_height) : paper.size();
  const double k = sized ? std::min(size.width() / double(paper.width()), size.height() / double(paper.height())) : 1.0;
  out.record.reserve(g.paper.record.size() + 1);
  if (g.hardcopy_page == 2) {
    Primitive_Record page;
    page.kind = "clear";
    page.points = {0.0, 0.0, double(size.width()), double(size.height())};
    page.colour = g.background;
    page.fill = FillSolid;
    out.record.push_back(std::move(page));
  }
  for (const Primitive_Record& r : g.paper.record) {
    Primitive_Record c = r;
    if (sized) {
      for (double& v : c.points) v *= k;
      c.width = std::max(1, static_cast<int>(std::lround(c.width * k)));
      c.text_height *= k;
      c.text_width *= k;
    }
    out.record.push_back(std::move(c));
  }
  // The raster picture is drawn again from the figures at its own size, on the page they now begin with.
  out.image = QImage(size, QImage::Format_RGB32);
  replay(out.image, out.record, size, false);
  return out;
}

}  // namespace

void IGrHardcopyOptions(int option, int value) {
  Gr_State& g = G();
  if (option == 1 || option == 2) {
    if (value < 0 || value > 20000) {
      fail(ErrBadValue, "A hardcopy picture of " + std::to_string(value) + " pixels is refused");
      return;
    }
    (option == 1 ? g.hardcopy_width : g.hardcopy_height) = value;
  } else if (option == 6) {
    g.hardcopy_page = value;
  } else {
    fail(ErrBadValue, "No hardcopy option " + std::to_string(option));
  }
}

int InfoGrHardcopy(int item) {
  switch (item) {
    case 91: return Printer_Page_Width;
    case 92: return Printer_Page_Height;
    case 101: return Largest_Picture_Width;
    case 102: return Largest_Picture_Height;
    default: fail(ErrBadValue, "No hardcopy information item " + std::to_string(item)); return 0;
  }
}

void IGrHardcopySelect(int destination, int device) {
  if (destination != 1) {
    fail(ErrUnknownName, "A hardcopy goes to a file (destination 1)");
    return;
  }
  if (device == HardcopyMetafile) {
    fail(ErrNotAvailable, "Windows metafiles are written on Windows only: use SVG");
    return;
  }
  if (device != HardcopySvg && device != HardcopyBitmap && device != HardcopyPostScript && device != HardcopyDxf &&
      device != HardcopyCgm && device != HardcopyPrinter) {
    fail(ErrNotAvailable, "No writer for hardcopy device " + std::to_string(device));
    return;
  }
  if (device == HardcopyPrinter && !printer_available()) {
    fail(ErrNotAvailable, "No printer is set up on this system");
    return;
  }
  G().device = device;
}

void IGrHardcopy(std::string_view name) {
  Gr_State& g = G();
  if (name == "S" || name == "s") {
    if (!g.hardcopy) return;
    g.hardcopy = false;
    const QString file = QString::fromStdString(g.hardcopy_name);
    const Hardcopy_Picture pic = hardcopy_picture(g);
    const QImage& img = pic.image;
    const std::vector<Primitive_Record>& record = pic.record;
    if (g.device == HardcopyPrinter) {
      print_record(record, img);
      g.paper = Bitmap{};
      return;
    }
    // Written whole under a work name beside the file, then renamed over it: a failed write leaves the old file as
    // it was. A symbolic link stands for the file it leads to (the link stays); something no file can replace (a
    // device, a pipe) is written in place.
    const Staged_Name staged = staged_name(file);
    const std::string& final_name = staged.final_name;
    const bool in_place = staged.in_place;
    const std::string& work_name = staged.work_name;
    const QString work = QString::fromStdString(work_name);
    if (!in_place) QFile::remove(work);
    bool ok = false;
    if (file.toLower().endsWith(".pdf")) {
      {
        QPdfWriter pdf(work);
        pdf.setResolution(96);
        pdf.setPageSize(QPageSize(QSizeF(img.width(), img.height()), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        replay(pdf, record, img.size(), true);
      }
      ok = in_place ? QFileInfo::exists(work) : QFileInfo(work).isFile();
    } else if (g.device == HardcopySvg) {
      QByteArray bytes;
      {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(img.size());
        svg.setViewBox(QRect(QPoint(0, 0), img.size()));
        replay(svg, record, img.size(), false);
      }
      ok = write_whole_file(work, anchored_svg_texts(bytes, record));
    } else if (g.device == HardcopyPostScript || g.device == HardcopyDxf || g.device == HardcopyCgm) {
      ok = g.device == HardcopyPostScript ? write_postscript(work_name, record, img.width(), img.height())
           : g.device == HardcopyDxf      ? write_dxf(work_name, record, img.width(), img.height())
                                          : write_cgm(work_name, record, img.width(), img.height());
    } else {
      ok = save_by_extension(img, file, g.hardcopy_name, work);
      // The writer has said why when it failed.
      if (!ok) {
        if (!in_place && QFileInfo(work).isFile()) QFile::remove(work);
        g.paper = Bitmap{};
        return;
      }
    }
    if (ok && !in_place) ok = std::rename(work_name.c_str(), final_name.c_str()) == 0;
    if (!ok) {
      if (!in_place && QFileInfo(work).isFile()) QFile::remove(work);
      fail(ErrFileIo, "The hardcopy could not be written to " + g.hardcopy_name);
    }
    g.paper = Bitmap{};
    return;
  }
  if (g.hardcopy) {
    fail(ErrUnknownName, "A hardcopy is already being drawn: end it with \"S\"");
    return;
  }
  if (!name.empty()) {
    g.hardcopy_name = std::string(name);
  } else if (g.hardcopy_name.empty()) {
    g.hardcopy_name = g.device == HardcopySvg          ? "vardex.svg"
                      : g.device == HardcopyPostScript ? "vardex.ps"
                      : g.device == HardcopyDxf        ? "vardex.dxf"
                      : g.device == HardcopyCgm        ? "vardex.cgm"
                                                       : "vardex.png";
  }
  // The paper takes the size of the target in use, so that a hardcopy matches the picture on the screen.
  QSize size(1200, 800);
  if (g.kind == TargetBitmap && g.bitmaps.count(g.id) != 0) {
    size = g.bitmaps[g.id].image.size();
  } else if (auto it = S().windows.find(g.id); g.kind == TargetWindow && it != S().windows.end() && it->second.canvas) {
    size = it->second.canvas->size();
  }
  g.paper.image = QImage(size, QImage::Format_RGB32);
  g.paper.image.fill(Qt::white);
  g.paper.record.clear();
  g.hardcopy = true;
}

namespace test {

const std::vector<Primitive_Record>& primitives(int kind, int id) {
  static const std::vector<Primitive_Record> none;
  if (kind == TargetBitmap) {
    auto it = G().bitmaps.find(id);
    return it == G().bitmaps.end() ? none : it->second.record;
  }
  auto it = G().window_records.find(id);
  return it == G().window_records.end() ? none : it->second;
}

QImage picture(int kind, int id) {
  settle_pictures();
  if (kind == TargetBitmap) {
    auto it = G().bitmaps.find(id);
    return it == G().bitmaps.end() ? QImage() : it->second.image;
  }
  auto it = S().windows.find(id);
  return it == S().windows.end() || !it->second.canvas ? QImage() : it->second.canvas->image;
}

}  // namespace test
}  // namespace vx::kit
