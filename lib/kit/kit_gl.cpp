// OpenGL targets: one compatibility context (OpenGL 1.1 with GLU) draws into a framebuffer object of the target's
// size, and swapping the buffers puts the frame into the target's picture: a window's drawing area, a bitmap or an
// image field. So a window keeps its frame across repaints, a bitmap saves it, and display lists serve every target.
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainterPath>
#include <QFont>
#include <QSurfaceFormat>

#include <GL/gl.h>
#if VX_KIT_HAVE_GLU
#include <GL/glu.h>
#endif

#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/kit_internal.hpp"

namespace vx::kit {
namespace detail {
namespace {

// A non-null fbo is the mark of a selected target: swapping, text and gl_frame_bind test it, not
// kind or id. The context, once made, is shared by all targets, so the lists in glyphs stay usable
// when the target changes.
struct Gl_State {
  std::unique_ptr<QOffscreenSurface> surface;
  std::unique_ptr<QOpenGLContext> context;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
  // The dialog is noted at selection, so a later change of the current dialog does not send the
  // frame to another dialog's field.
  int kind = 0, id = 0, dialog = 0;
  int family = FontSerif;
  double depth = 0.1;
  std::map<std::pair<int, char16_t>, GLuint> glyphs;  // (family and depth key, character) to its display list
  std::map<std::pair<int, char16_t>, double> advances;
};

// Kept for the whole run: the context must not be destroyed after the application at exit.
Gl_State& GL() {
  static auto* g = new Gl_State;
  return *g;
}

// Makes the context at the first need. Both objects are held locally until the context has been
// made current, so a failed attempt leaves the state empty and the next call tries again.
bool context_ready() {
  Gl_State& g = GL();
  if (g.context) return true;
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setVersion(2, 1);
  f.setDepthBufferSize(24);
  f.setAlphaBufferSize(8);
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(f);
  if (!context->create()) {
    fail(ErrNotAvailable, "No OpenGL here: the display gives no OpenGL context");
    return false;
  }
  auto surface = std::make_unique<QOffscreenSurface>();
  // The surface takes the format the context really got, which may differ from the one asked for;
  // the two must match for makeCurrent.
  surface->setFormat(context->format());
  surface->create();
  if (!surface->isValid() || !context->makeCurrent(surface.get())) {
    fail(ErrNotAvailable, "No OpenGL here: the context cannot be made current");
    return false;
  }
  g.context = std::move(context);
  g.surface = std::move(surface);
  return true;
}

#if VX_KIT_HAVE_GLU
// The GLU tessellator's callbacks: with an edge-flag callback it gives separate triangles only, whose points are
// those of the outlines or those it makes where outlines cross.
struct Tess_Point {
  std::array<GLdouble, 3> xyz;
  int index;
};
struct Tess_Work {
  // A deque, because GLU holds pointers to these points while tess_combine appends more: push_back
  // leaves the addresses of the earlier ones valid, which a vector would not.
  std::deque<Tess_Point> points;
  std::vector<int> triangles;
};
Tess_Work& tess_work() {
  static Tess_Work w;
  return w;
}
void GLAPIENTRY tess_begin(GLenum) {}
// Does nothing, but must stay registered: its presence alone keeps GLU from sending fans and
// strips, which tess_vertex would record as if they were separate triangles.
void GLAPIENTRY tess_edge(GLboolean) {}
void GLAPIENTRY tess_vertex(void* v) { tess_work().triangles.push_back(static_cast<const Tess_Point*>(v)->index); }
void GLAPIENTRY tess_end() {}
// A point made at a crossing goes after the outlines' points, with its place as its index: after 9
// points (0 to 8) it gets 9. The blend weights are not used, since a point carries nothing but its
// position.
void GLAPIENTRY tess_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out) {
  Tess_Work& w = tess_work();
  w.points.push_back({{coords[0], coords[1], coords[2]}, static_cast<int>(w.points.size())});
  *out = &w.points.back();
}

int family_key(int family, double depth) { return family * 1000 + static_cast<int>(std::lround(depth * 100.0)); }

// One glyph as a display list: its face at z = 0 facing +z, its back at -depth, its sides between; one unit is the
// font's size.
GLuint glyph(char16_t c) {
  Gl_State& g = GL();
  const auto key = std::make_pair(family_key(g.family, g.depth), c);
  // A list found here was stored together with its advance, so the caller can read the advance
  // after either way out.
  if (auto it = g.glyphs.find(key); it != g.glyphs.end()) return it->second;
  const Glyph_Shape& shape = *glyph_shape(g.family, c);
  g.advances[key] = shape.advance;
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  for (int side = 0; side < 2; ++side) {
    const double z = side == 0 ? 0.0 : -g.depth;
    glNormal3d(0.0, 0.0, side == 0 ? 1.0 : -1.0);
    // A character without an outline, such as a space, has no triangles: its list draws nothing,
    // and its advance still moves the text on.
    for (size_t t = 0; t + 2 < shape.triangles.size(); t += 3) {
      // For t = 3 the front takes corners 3, 4, 5 and the back 5, 4, 3.
      for (size_t k = 0; k < 3; ++k) {
        // The back is seen from -z: its triangles turn the other way.
        const size_t corner = t + (side == 0 ? k : 2 - k);
        const auto& p = shape.points[static_cast<size_t>(shape.triangles[corner])];
        glVertex3d(p[0], p[1], z);
      }
    }
  }
  glEnd();
  if (g.depth > 0.0) {
    glBegin(GL_QUADS);
    for (const auto& r : shape.rings) {
      // Each pair of neighbouring points gives one side wall. No wall is added from the last point
      // to the first, so a ring is walled all round only if it ends where it began.
      for (size_t k = 0; k + 1 < r.size(); ++k) {
        const auto& a = r[k];
        const auto& b = r[k + 1];
        // The edge turned a quarter to the right of its direction: from (0, 0) to (0, 1) it gives
        // (1, 0, 0).
        glNormal3d(b[1] - a[1], a[0] - b[0], 0.0);
        glVertex3d(a[0], a[1], 0.0);
        glVertex3d(b[0], b[1], 0.0);
        glVertex3d(b[0], b[1], -g.depth);
        glVertex3d(a[0], a[1], -g.depth);
      }
    }
    glEnd();
  }
  glEndList();
  g.glyphs[key] = list;
  return list;
}
#endif

}  // namespace

// Bitmap handles start at 1, so 0 is free to mean that no bitmap is the target. IGrSaveImage asks
// this to know whether to swap the frame in before it saves.
int gl_bitmap_target() {
  const Gl_State& g = GL();
  return g.fbo && g.kind == TargetBitmap ? g.id : 0;
}

// Lets go of the target only; the context, the chosen font and the glyph lists stay for the next
// selection. The context is made current first because the framebuffer's OpenGL objects are
// deleted in it.
void reset_gl() {
  Gl_State& g = GL();
  if (g.context && g.surface) g.context->makeCurrent(g.surface.get());
  g.fbo.reset();
  g.kind = g.id = g.dialog = 0;
}

// Makes the selected target ready for drawing and gives its size in pixels; an empty size means
// that there is none and the error is set.
QSize gl_frame_bind() {
  Gl_State& g = GL();
  if (!g.fbo || !g.context) {
    fail(ErrNotAvailable, "No OpenGL target is selected");
    return QSize();
  }
  g.context->makeCurrent(g.surface.get());
  g.fbo->bind();
  return g.fbo->size();
}

// Reads the target's picture without checking that there is one: the caller makes sure of the fbo
// first, as WglSwapBuffers does.
QImage gl_frame() {
  Gl_State& g = GL();
  glFinish();
  // The frame is opaque: the alpha that blending leaves in the buffer is no part of the picture.
  QImage frame = g.fbo->toImage(true);
  const QImage::Format f = frame.format();
  if (f == QImage::Format_RGBA8888 || f == QImage::Format_RGBA8888_Premultiplied) {
    // Relabels the bytes and leaves the colours as they are. Converting a premultiplied format
    // directly would divide them by the alpha: 100 at alpha 128 would come out near 199.
    frame.reinterpretAsFormat(QImage::Format_RGBX8888);
  } else if (f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) {
    frame.reinterpretAsFormat(QImage::Format_RGB32);
  }
  frame = frame.convertToFormat(QImage::Format_RGB32);
  // Bound again, so that drawing after the swap goes on into the same frame.
  g.fbo->bind();
  return frame;
}

// Gives a character's outline, triangles and advance in units of the font's size, worked out once
// and kept for the run. The pointer stays valid, as map entries do not move and none is erased.
// Without GLU it is null.
const Glyph_Shape* glyph_shape(int family, char16_t c) {
#if VX_KIT_HAVE_GLU
  static auto* shapes = new std::map<std::pair<int, char16_t>, Glyph_Shape>;
  const auto key = std::make_pair(family, c);
  if (auto it = shapes->find(key); it != shapes->end()) return &it->second;
  QFont font = family_font(family == FontSans || family == FontMono ? family : FontSerif);
  font.setPixelSize(100);
  QPainterPath path;
  path.addText(0, 0, font, QString(QChar(c)));
  Glyph_Shape shape;
  shape.advance = QFontMetricsF(font).horizontalAdvance(QChar(c)) / 100.0;
  for (const QPolygonF& poly : path.toSubpathPolygons()) {
    std::vector<std::array<double, 2>> ring;
    // Scaled down from the 100-pixel font, with y turned over because Qt's grows downwards: (50,
    // -70) becomes (0.5, 0.7).
    for (const QPointF& p : poly) ring.push_back({p.x() / 100.0, -p.y() / 100.0});
    shape.rings.push_back(std::move(ring));
  }
  Tess_Work& w = tess_work();
  w.points.clear();
  w.triangles.clear();
  for (const auto& r : shape.rings) {
    // Numbered on through all rings: with rings of 5 and 4 points the second has 5 to 8. The
    // contour loop below counts the same way with at.
    for (const auto& p : r) w.points.push_back({{p[0], p[1], 0.0}, static_cast<int>(w.points.size())});
  }
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<void(GLAPIENTRY*)()>(&tess_begin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<void(GLAPIENTRY*)()>(&tess_edge));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<void(GLAPIENTRY*)()>(&tess_vertex));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<void(GLAPIENTRY*)()>(&tess_end));
  gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<void(GLAPIENTRY*)()>(&tess_combine));
  // Odd winding leaves holes open whichever way the outlines run: inside the inner ring of an "o"
  // the winding is 0 or 2, both even.
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessNormal(tess, 0.0, 0.0, 1.0);
  gluTessBeginPolygon(tess, nullptr);
  size_t at = 0;
  for (const auto& r : shape.rings) {
    gluTessBeginContour(tess);
    // The point is passed twice, as coordinates and as the data that tess_vertex gets back to read
    // its index.
    for (size_t k = 0; k < r.size(); ++k, ++at) gluTessVertex(tess, w.points[at].xyz.data(), &w.points[at]);
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  // Copied only after the polygon has ended, so that points made at crossings are included; the
  // order must stay that of the indices in triangles.
  for (const Tess_Point& p : w.points) shape.points.push_back({p.xyz[0], p.xyz[1]});
  shape.triangles = std::move(w.triangles);
  w.triangles.clear();
  w.points.clear();
  return &shapes->emplace(key, std::move(shape)).first->second;
#else
  (void)family;
  (void)c;
  return nullptr;
#endif
}

}  // namespace detail

using namespace detail;

// Selects what the following OpenGL calls draw into, or nothing for kind 0. A wrong kind, a target
// without a size or a missing context returns before anything changes, so the earlier target
// stays; a framebuffer that cannot be used leaves none selected.
void WglSelect(int kind, int id) {
  if (!WInitialise()) return;
  Gl_State& g = GL();
  if (kind == 0) {
    if (g.context) {
      // Current while the framebuffer is deleted, and released only afterwards.
      g.context->makeCurrent(g.surface.get());
      g.fbo.reset();
      g.context->doneCurrent();
    }
    g.kind = g.id = 0;
    return;
  }
  if (kind != TargetWindow && kind != TargetBitmap && kind != TargetField) {
    fail(ErrUnknownName, "No OpenGL target of kind " + std::to_string(kind));
    return;
  }
  const int dialog = S().current_dialog;
  const QSize size = target_size(kind, dialog, id);
  if (size.isEmpty()) return;
  if (!context_ready()) return;
  g.context->makeCurrent(g.surface.get());
  // A target of the same size takes over the framebuffer with what is in it; nothing is cleared
  // here.
  if (!g.fbo || g.fbo->size() != size) {
    g.fbo = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::CombinedDepthStencil);
  }
  if (!g.fbo->isValid() || !g.fbo->bind()) {
    g.fbo.reset();
    fail(ErrNotAvailable, "No OpenGL frame of " + std::to_string(size.width()) + " x " + std::to_string(size.height()));
    return;
  }
  g.kind = kind;
  g.id = id;
  g.dialog = dialog;
  // The viewport belongs to the context, not to the framebuffer, so it is set anew for each
  // target's size.
  glViewport(0, 0, size.width(), size.height());
}

void WglSwapBuffers() {
  Gl_State& g = GL();
  if (!g.fbo) {
    fail(ErrNotAvailable, "No OpenGL target is selected");
    return;
  }
  const QImage frame = gl_frame();
  // Goes to the target noted by WglSelect, whatever IGrSelect has chosen since; put_frame scales
  // the frame if the target's size has changed.
  put_frame(g.kind, g.dialog, g.id, frame);
}

void WglTextFont(int family, double depth) {
  if (family != FontSans && family != FontSerif && family != FontMono) {
    fail(ErrUnknownName, "No font family " + std::to_string(family));
    return;
  }
  GL().family = family;
  // A negative, infinite or NaN depth becomes 0, for which glyph leaves out the side walls.
  GL().depth = std::isfinite(depth) && depth > 0.0 ? depth : 0.0;
}

void WglTextString(std::string_view text) {
  Gl_State& g = GL();
  if (!g.fbo) {
    fail(ErrNotAvailable, "No OpenGL target is selected");
    return;
  }
#if VX_KIT_HAVE_GLU
  const QString s = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  // Saved so that the steps from character to character do not move what the caller draws next.
  glPushMatrix();
  for (QChar c : s) {
    const GLuint list = glyph(c.unicode());
    glCallList(list);
    const auto key = std::make_pair(family_key(g.family, g.depth), c.unicode());
    // The steps add up: after advances of 0.6 and 0.5 the third character starts at 1.1. The glyph
    // call above must come first, since it fills in the advance; a missing entry would read as 0.
    glTranslated(g.advances[key], 0.0, 0.0);
  }
  glPopMatrix();
#else
  (void)text;
  fail(ErrNotAvailable, "Not available in this build: outline text needs GLU");
#endif
}

}  // namespace vx::kit
