// The 3-D model: one store of placed vertices, facets, materials, solids of revolution and outline texts, its
// model file, and its drawing through the OpenGL frame that WglSelect binds. The store is sent to OpenGL once after
// each change, as vertex buffers of quadrilaterals and triangles (every other facet a fan), and every redraw draws
// from them.
#include <QFile>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QSaveFile>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "kit/kit_internal.hpp"
#include "kit/kit_test.hpp"

namespace vx::kit {
namespace detail {
namespace {

using Matrix = std::array<double, 16>;  // column by column

// Elements 12 to 14 hold the translation: row i of column j is element 4 * j + i, the order
// glLoadMatrixd takes too.
constexpr Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// start begins with one 0 and gains one entry per facet, so it is one longer than material and
// option, which keep the same length. A quadrilateral followed by a triangle gives start = {0, 4,
// 7}. Code that adds a facet must extend all three lists and corners together.
struct Store {
  // The capacities are limits that room() and read_model check, not allocated sizes. objects is a
  // bare count: nothing records which facets belong to which object.
  int max_vertices = 0, max_facets = 0, max_objects = 0, objects = 0;
  std::vector<double> xyz;            // the placed vertices, three numbers each
  std::vector<int> start = {0};       // facet k's vertices at [start[k], start[k + 1]) of corners
  std::vector<int> corners;           // 0-based vertex numbers
  std::vector<int> material;          // per facet
  std::vector<unsigned char> option;  // per facet
  // A facet may carry a number that has no entry here; send_triangles then draws it white, so a
  // colour can be set after the facets that use it.
  std::map<int, int> materials;       // number to colour
  int vertices() const { return static_cast<int>(xyz.size() / 3); }
  int facets() const { return static_cast<int>(material.size()); }
};

// One vertex of the triangles sent to OpenGL: its place, its smooth and its flat normal, its colour.
struct Gl_Vertex {
  // draw_triangles hands these fields to OpenGL by offsetof, with sizeof(Gl_Vertex) as the stride.
  // A change of a field's type or length must be matched in the gl...Pointer calls there.
  float p[3];
  float smooth[3];
  float flat[3];
  unsigned char rgba[4];
};

// The drawing state falls into two parts. The store feeds the vertex buffers, so a change to it
// has to raise version; the matrix, the current material and the font only affect what is added
// later, and the light and eye are read afresh at each redraw, so setting those leaves version
// alone.
struct Model_State {
  Store store;
  int material = 1;
  Matrix m = identity();
  int family = FontSerif, justify = W3dJustifyLeft;
  double light[3] = {0.0, 10.0, 10.0};
  // Three triples: where the eye stands, the point it looks at, and the up direction. Up need be
  // neither of unit length nor square to the view, as look() corrects both.
  double eye[9] = {0.0, 0.0, 20.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0};
  // Starting at 1 while sent and edges_sent start at 0 makes the first redraw send the store, even
  // an empty one.
  std::uint64_t version = 1;  // changed with the store
  // What OpenGL holds, and of which version of the store.
  std::uint64_t sent = 0, edges_sent = 0;
  GLuint triangles_buffer = 0, edges_buffer = 0;
  GLsizei quad_vertices = 0, triangle_vertices = 0, edge_vertices = 0;  // the quadrilaterals first
  std::vector<Gl_Vertex> triangles;  // kept only where OpenGL has no buffers
  std::vector<float> edges;
  // The middle of the placed vertices' bounding box and half its diagonal. send_triangles sets
  // them, so it must have run for the current store before look() and projection() use them.
  double centre[3] = {0.0, 0.0, 0.0}, radius = 0.0;
  std::unique_ptr<QOpenGLShaderProgram> per_pixel;
  // Set before the first attempt, so that a driver that refuses the shaders is asked once and not
  // at every redraw.
  bool per_pixel_tried = false;
};

// Kept for the whole run, as the OpenGL context that holds its buffers is.
Model_State& M() {
  // The object is never deleted, so the shader program's destructor does not run at exit, when its
  // OpenGL context may already be gone.
  static auto* m = new Model_State;
  return *m;
}

// To be called after any change to vertices, facets or material colours; without it W3dRender goes
// on drawing the buffers it sent before.
void changed() { ++M().version; }

bool finite(std::initializer_list<double> v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

// m := m a: the new step acts on the object's coordinates before those made earlier.
void compose(const Matrix& a) {
  // After a translation by (5, 0, 0) and then a scaling by 2, the point (1, 0, 0) is first scaled
  // to 2 and then moved to 7.
  Matrix& m = M().m;
  // The product is built apart from m because each of its columns reads all of the old m.
  Matrix r{};
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += m[static_cast<size_t>(4 * k + i)] * a[static_cast<size_t>(4 * j + k)];
      r[static_cast<size_t>(4 * j + i)] = s;
    }
  }
  m = r;
}

// Only the upper three rows are used and the fourth coordinate is taken as 1, so elements 3, 7, 11
// and 15 have no effect on placed vertices.
void place(double x, double y, double z, double out[3]) {
  const Matrix& m = M().m;
  for (size_t i = 0; i < 3; ++i) out[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
}

// Cosine and sine of an angle in degrees, exact at the quarter turns.
void cos_sin(double degrees, double& c, double& s) {
  // fmod keeps the sign of the angle and brings it within one turn, so q lies between -4 and 4 and
  // fits an int. The angle must be finite, which W3dRotate checks beforehand.
  const double d = std::fmod(degrees, 360.0);
  const double q = d / 90.0;
  if (q == std::floor(q)) {
    // The remainder of a negative number is negative in C++, hence the added 4. For -90 degrees q
    // is -1 and k is 3, which gives cosine 0 and sine -1 with no rounding residue.
    const int k = (static_cast<int>(q) % 4 + 4) % 4;
    c = k == 0 ? 1.0 : k == 2 ? -1.0 : 0.0;
    s = k == 1 ? 1.0 : k == 3 ? -1.0 : 0.0;
    return;
  }
  c = std::cos(d * std::numbers::pi / 180.0);
  s = std::sin(d * std::numbers::pi / 180.0);
}

// Callers ask for everything they are about to add before they add any of it, so a refused call
// leaves the store as it was. The counts are long long because rings times segments can exceed an
// int before it is compared with the capacity.
bool room(long long vertices, long long facets, long long objects) {
  const Store& s = M().store;
  if (s.vertices() + vertices > s.max_vertices || s.facets() + facets > s.max_facets ||
      s.objects + objects > s.max_objects) {
    fail(ErrBadRange, "The 3-D model store is full (" + std::to_string(s.vertices()) + " of " +
                          std::to_string(s.max_vertices) + " vertices, " + std::to_string(s.facets()) + " of " +
                          std::to_string(s.max_facets) + " facets, " + std::to_string(s.objects) + " of " +
                          std::to_string(s.max_objects) + " objects)");
    return false;
  }
  return true;
}

// Puts the point through the current matrix and appends it. It neither checks the capacity nor
// raises the version: the caller does room() before and changed() after a whole batch.
void add_vertex(double x, double y, double z) {
  double p[3];
  place(x, y, z, p);
  M().store.xyz.insert(M().store.xyz.end(), p, p + 3);
}

// Takes 0-based vertex numbers of vertices already in the store. As with add_vertex, room() and
// changed() are left to the caller.
void add_facet(const int* corners, int n, int material, int option) {
  Store& s = M().store;
  s.corners.insert(s.corners.end(), corners, corners + n);
  // Pushed after the corners, so that the new entry is this facet's end and at the same time the
  // next facet's beginning.
  s.start.push_back(static_cast<int>(s.corners.size()));
  s.material.push_back(material);
  s.option.push_back(static_cast<unsigned char>(option));
}

// ---- drawing ------------------------------------------------------------------------------------------------

void unit(double v[3]) {
  // A zero vector stays zero instead of becoming NaN; this occurs for a facet without area and for
  // a vertex that no facet uses.
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n > 0.0) {
    for (int k = 0; k < 3; ++k) v[k] /= n;
  }
}

// The facets of the store (with their normals and colours) and its bounds, into OpenGL: the quadrilaterals as they
// are, then every other facet as a fan of triangles.
void send_triangles(QOpenGLFunctions* f, bool buffers) {
  Model_State& ms = M();
  const Store& s = ms.store;
  const size_t nv = static_cast<size_t>(s.vertices()), nf = static_cast<size_t>(s.facets());
  // Newell's normal of each facet (its length twice the area of a plane facet), summed at its vertices.
  std::vector<double> facet_normal(3 * nf), vertex_normal(3 * nv, 0.0);
  // A first pass counts the quadrilaterals and the fan vertices, so that the output can be sized
  // once and the triangles' starting place is known before the second pass writes.
  size_t quad_count = 0, corner_count = 0;
  for (size_t k = 0; k < nf; ++k) {
    const int a = s.start[k], b = s.start[k + 1];
    double n[3] = {0.0, 0.0, 0.0};
    for (int c = a; c < b; ++c) {
      const double* p = &s.xyz[3 * static_cast<size_t>(s.corners[static_cast<size_t>(c)])];
      const double* q = &s.xyz[3 * static_cast<size_t>(s.corners[static_cast<size_t>(c + 1 < b ? c + 1 : a)])];
      // For the unit square (0,0), (1,0), (1,1), (0,1) in the plane z = 0 the third sum is 0 + 0 +
      // 2 + 0 = 2, twice its area and pointing to positive z: corners that run anticlockwise to
      // the viewer give a normal towards him.
      n[0] += (p[1] - q[1]) * (p[2] + q[2]);
      n[1] += (p[2] - q[2]) * (p[0] + q[0]);
      n[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    // Done before the normal is cut to unit length, so that a large facet weighs more than a small
    // one in the smooth normal of a shared vertex.
    for (int c = a; c < b; ++c) {
      double* v = &vertex_normal[3 * static_cast<size_t>(s.corners[static_cast<size_t>(c)])];
      for (int i = 0; i < 3; ++i) v[i] += n[i];
    }
    unit(n);
    std::copy(n, n + 3, &facet_normal[3 * k]);
    if (b - a == 4) {
      ++quad_count;
    } else {
      // A fan over n corners has n - 2 triangles, so a pentagon takes 9 vertices. Each way into
      // the store demands at least 3 corners, which keeps this from going below zero.
      corner_count += 3 * static_cast<size_t>(b - a - 2);
    }
  }
  for (size_t v = 0; v < nv; ++v) unit(&vertex_normal[3 * v]);
  std::vector<Gl_Vertex> out(4 * quad_count + corner_count);
  // Two write positions share one array: quadrilaterals fill it from the front and fan triangles
  // from 4 * quad_count on. The buffer therefore does not follow the order of the facets, but two
  // draw calls are enough for it.
  size_t quad_at = 0, at = 4 * quad_count;
  for (size_t k = 0; k < nf; ++k) {
    const auto it = s.materials.find(s.material[k]);
    const int rgb = it == s.materials.end() ? 0xFFFFFF : it->second;
    const double* fnorm = &facet_normal[3 * k];
    // Writes one corner of the current facet and moves on the position it is given. Vertices are
    // repeated for each facet because colour and flat normal belong to the facet, not to the
    // shared vertex.
    auto put = [&](int corner, size_t& to) {
      const size_t v = static_cast<size_t>(s.corners[static_cast<size_t>(corner)]);
      Gl_Vertex& g = out[to++];
      const double* vn = &vertex_normal[3 * v];
      // A vertex shared with facets that turn the other way takes its normal to this facet's side.
      const double side = vn[0] * fnorm[0] + vn[1] * fnorm[1] + vn[2] * fnorm[2] < 0.0 ? -1.0 : 1.0;
      for (size_t i = 0; i < 3; ++i) {
        g.p[i] = static_cast<float>(s.xyz[3 * v + i]);
        g.smooth[i] = static_cast<float>(side * vn[i]);
        g.flat[i] = static_cast<float>(fnorm[i]);
      }
      // Red is the lowest byte of a colour: 0x0000FF becomes 255, 0, 0 here.
      g.rgba[0] = static_cast<unsigned char>(rgb & 255);
      g.rgba[1] = static_cast<unsigned char>((rgb >> 8) & 255);
      g.rgba[2] = static_cast<unsigned char>((rgb >> 16) & 255);
      g.rgba[3] = 255;
    };
    const int a = s.start[k], b = s.start[k + 1];
    if (b - a == 4) {
      for (int c = a; c < b; ++c) put(c, quad_at);
      continue;
    }
    // Corners 0 to 4 of a pentagon become the triangles 0 1 2, 0 2 3 and 0 3 4, which keep the
    // turning direction of the facet and fill it exactly when it is convex.
    for (int c = a + 1; c + 1 < b; ++c) {
      for (const int corner : {a, c, c + 1}) put(corner, at);
    }
  }
  // With no vertices the bounds stay at zero, so the centre is the origin and the radius 0.
  double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};
  for (size_t v = 0; v < nv; ++v) {
    for (size_t i = 0; i < 3; ++i) {
      const double x = s.xyz[3 * v + i];
      // The first vertex sets the bounds instead of widening them; otherwise a model far from the
      // origin would have the origin within its box.
      lo[i] = v == 0 ? x : std::min(lo[i], x);
      hi[i] = v == 0 ? x : std::max(hi[i], x);
    }
  }
  double r2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    ms.centre[i] = (lo[i] + hi[i]) / 2.0;
    // A box of 2 by 4 by 4 adds 1 + 4 + 4 = 9, so its radius is 3. The sphere of that radius about
    // the centre holds every placed vertex, whether or not a facet uses it.
    r2 += (hi[i] - lo[i]) * (hi[i] - lo[i]) / 4.0;
  }
  ms.radius = std::sqrt(r2);
  ms.quad_vertices = static_cast<GLsizei>(4 * quad_count);
  ms.triangle_vertices = static_cast<GLsizei>(corner_count);
  if (buffers) {
    // The buffer's name is made once and its contents are replaced on later calls, so changing the
    // store does not pile up buffers.
    if (ms.triangles_buffer == 0) f->glGenBuffers(1, &ms.triangles_buffer);
    f->glBindBuffer(GL_ARRAY_BUFFER, ms.triangles_buffer);
    f->glBufferData(GL_ARRAY_BUFFER, static_cast<qopengl_GLsizeiptr>(out.size() * sizeof(Gl_Vertex)), out.data(),
                    GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    ms.triangles.clear();
  } else {
    ms.triangles = std::move(out);
  }
  // Marks the buffers as up to date; draw_edges keeps its own mark, since the edges are sent
  // separately.
  ms.sent = ms.version;
}

// The edges of the facets whose option shows them, each once.
void send_edges(QOpenGLFunctions* f, bool buffers) {
  // Runs from draw_edges only, so the solid and lit methods never pay for collecting and sorting
  // the edges.
  Model_State& ms = M();
  const Store& s = ms.store;
  std::vector<std::uint64_t> keys;
  for (size_t k = 0; k < static_cast<size_t>(s.facets()); ++k) {
    // Option 0 leaves out this facet's own edges, yet an edge it shares with a facet of option 1
    // is still drawn through that one.
    if (s.option[k] == 0) continue;
    const int a = s.start[k], b = s.start[k + 1];
    for (int c = a; c < b; ++c) {
      const auto u = static_cast<std::uint64_t>(s.corners[static_cast<size_t>(c)]);
      const auto v = static_cast<std::uint64_t>(s.corners[static_cast<size_t>(c + 1 < b ? c + 1 : a)]);
      // The lower vertex number goes into the upper 32 bits, so 7 to 3 and 3 to 7 give the same
      // key and the sort brings them together for unique. An edge from a vertex to itself, as a
      // repeated corner makes, has no length and is dropped.
      if (u != v) keys.push_back(std::min(u, v) << 32 | std::max(u, v));
    }
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<float> out;
  out.reserve(keys.size() * 6);
  for (const std::uint64_t key : keys) {
    // Takes the key apart again into its two vertex numbers; each edge adds six floats, its two
    // end points.
    for (const std::uint64_t v : {key >> 32, key & 0xFFFFFFFFu}) {
      for (size_t i = 0; i < 3; ++i) out.push_back(static_cast<float>(s.xyz[3 * v + i]));
    }
  }
  ms.edge_vertices = static_cast<GLsizei>(out.size() / 3);
  if (buffers) {
    if (ms.edges_buffer == 0) f->glGenBuffers(1, &ms.edges_buffer);
    f->glBindBuffer(GL_ARRAY_BUFFER, ms.edges_buffer);
    f->glBufferData(GL_ARRAY_BUFFER, static_cast<qopengl_GLsizeiptr>(out.size() * sizeof(float)), out.data(),
                    GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    ms.edges.clear();
  } else {
    ms.edges = std::move(out);
  }
  ms.edges_sent = ms.version;
}

// Lighting pixel by pixel: the fixed pipeline's light 0 and colour material, with the normal of the side seen.
QOpenGLShaderProgram* per_pixel_program() {
  // Returns null when the shaders do not compile or link, and W3dRender then draws with the fixed
  // pipeline's smooth shading. The OpenGL context must be current at the first call.
  Model_State& ms = M();
  if (ms.per_pixel_tried) return ms.per_pixel.get();
  ms.per_pixel_tried = true;
  auto p = std::make_unique<QOpenGLShaderProgram>();
  // The shaders read the matrices, light and material from the built-in gl_ variables, so they
  // take what look(), projection() and lights() have set and need no uniforms of their own. The
  // light's position is already in eye coordinates there, like v.
  const bool ok =
      p->addShaderFromSourceCode(QOpenGLShader::Vertex,
                                 "#version 120\n"
                                 "varying vec3 n; varying vec3 v; varying vec4 c;\n"
                                 "void main() {\n"
                                 "  v = vec3(gl_ModelViewMatrix * gl_Vertex);\n"
                                 "  n = gl_NormalMatrix * gl_Normal;\n"
                                 "  c = gl_Color;\n"
                                 "  gl_Position = ftransform();\n"
                                 "}\n") &&
      p->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                 "#version 120\n"
                                 "varying vec3 n; varying vec3 v; varying vec4 c;\n"
                                 "void main() {\n"
                                 "  vec3 N = normalize(n);\n"
                                 "  if (!gl_FrontFacing) N = -N;\n"
                                 "  vec3 L = normalize(gl_LightSource[0].position.xyz - v);\n"
                                 "  vec3 H = normalize(L + normalize(-v));\n"
                                 "  float d = max(dot(N, L), 0.0);\n"
                                 "  float s = d > 0.0 ? pow(max(dot(N, H), 0.0), gl_FrontMaterial.shininess) : 0.0;\n"
                                 "  vec3 light = gl_LightModel.ambient.rgb + d * gl_LightSource[0].diffuse.rgb;\n"
                                 "  vec3 rgb = c.rgb * light\n"
                                 "            + s * gl_FrontMaterial.specular.rgb * gl_LightSource[0].specular.rgb;\n"
                                 "  gl_FragColor = vec4(rgb, 1.0);\n"
                                 "}\n") &&
      p->link();
  if (ok) ms.per_pixel = std::move(p);
  return ms.per_pixel.get();
}

// The perspective of 30 degrees top to bottom, near and far planes about the model's bounds.
void projection(double aspect, double distance) {
  Model_State& ms = M();
  // With the eye 20 away from a model of radius 5 the far plane is 25 * 1.01 = 25.25 and the near
  // plane 15 * 0.99 = 14.85; the margin of 1 % keeps points on the bounds from being cut off. The
  // floor of 1e-6 keeps the far plane positive for a single point at the eye.
  const double far_plane = std::max(distance + ms.radius, 1e-6) * 1.01;
  // When the eye is inside the bounds, distance - radius is negative; a thousandth of the far
  // plane then stands in, since a perspective needs a near plane above zero and the depth buffer
  // loses precision as the ratio grows.
  const double near_plane = std::max(distance - ms.radius, far_plane / 1000.0) * 0.99;
  // The cotangent of half the opening angle, about 3.73. Dividing it by the aspect for x keeps the
  // 30 degrees vertical, so a wider frame shows more at the sides.
  const double f = 1.0 / std::tan(15.0 * std::numbers::pi / 180.0);
  const double depth = near_plane - far_plane;
  const GLdouble p[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far_plane + near_plane) / depth, -1,
                          0, 0, 2.0 * far_plane * near_plane / depth, 0};
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(p);
}

// The eye looking at the centre, up as near to the up direction as the view allows; the distance to the model.
double look() {
  // Loads the modelview matrix and returns the distance from the eye to the centre of the bounds,
  // not to the point looked at, because projection() sets its planes about the bounds. W3dEye
  // guarantees that the two points differ and that up is not zero.
  const double* e = M().eye;
  double fw[3] = {e[3] - e[0], e[4] - e[1], e[5] - e[2]};
  unit(fw);
  double up[3] = {e[6], e[7], e[8]};
  unit(up);
  double side[3] = {fw[1] * up[2] - fw[2] * up[1], fw[2] * up[0] - fw[0] * up[2], fw[0] * up[1] - fw[1] * up[0]};
  // Both vectors have unit length, so this is the squared sine of the angle between them, and it
  // is near zero only when they are almost parallel.
  if (side[0] * side[0] + side[1] * side[1] + side[2] * side[2] < 1e-12) {
    // Looking along the up direction: another axis stands up.
    const double other[3] = {std::abs(fw[0]) < 0.9 ? 1.0 : 0.0, std::abs(fw[0]) < 0.9 ? 0.0 : 1.0, 0.0};
    // Looking down from (0, 0, 20) with up along z gives fw = (0, 0, -1); the x axis is taken
    // instead, side becomes (0, -1, 0) and x points up in the picture. The test against 0.9 avoids
    // choosing an axis that lies along the view itself.
    side[0] = fw[1] * other[2] - fw[2] * other[1];
    side[1] = fw[2] * other[0] - fw[0] * other[2];
    side[2] = fw[0] * other[1] - fw[1] * other[0];
  }
  unit(side);
  // Up is computed anew from side and view, so that the three axes are square to each other
  // whatever up direction was given.
  const double u[3] = {side[1] * fw[2] - side[2] * fw[1], side[2] * fw[0] - side[0] * fw[2],
                       side[0] * fw[1] - side[1] * fw[0]};
  // The rows are side, up and the reversed view, since OpenGL looks along negative z; the last
  // column moves the eye to the origin.
  const GLdouble m[16] = {side[0], u[0], -fw[0], 0, side[1], u[1], -fw[1], 0, side[2], u[2], -fw[2], 0,
                          -(side[0] * e[0] + side[1] * e[1] + side[2] * e[2]),
                          -(u[0] * e[0] + u[1] * e[1] + u[2] * e[2]),
                          fw[0] * e[0] + fw[1] * e[1] + fw[2] * e[2], 1};
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(m);
  const double* c = M().centre;
  return std::sqrt((c[0] - e[0]) * (c[0] - e[0]) + (c[1] - e[1]) * (c[1] - e[1]) + (c[2] - e[2]) * (c[2] - e[2]));
}

void lights() {
  // Must follow look(): OpenGL transforms the position by the modelview matrix in force at the
  // glLightfv call. The light thus keeps its place in the model's coordinates when the eye moves,
  // and the last value 1 makes it a point light, not a direction.
  const double* l = M().light;
  const GLfloat position[] = {static_cast<GLfloat>(l[0]), static_cast<GLfloat>(l[1]), static_cast<GLfloat>(l[2]), 1.0f};
  const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat none[] = {0.0f, 0.0f, 0.0f, 1.0f};
  const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1.0f};
  const GLfloat specular[] = {0.3f, 0.3f, 0.3f, 1.0f};
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, none);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  // Culling is off, so facets are also seen from behind; two-sided lighting turns their normal
  // round instead of leaving them with ambient light alone. The per-pixel shader does the same
  // with gl_FrontFacing.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 32.0f);
  // Lets the colour sent with each vertex serve as ambient and diffuse material, while the
  // specular part set above stays the same for all materials.
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_NORMALIZE);
}

void colour3(int rgb) {
  glColor3ub(static_cast<GLubyte>(rgb & 255), static_cast<GLubyte>((rgb >> 8) & 255),
             static_cast<GLubyte>((rgb >> 16) & 255));
}

// Where a field of the triangles' vertices starts: an offset into the bound buffer, or an address in the kept copy.
const void* vertex_field(const std::vector<Gl_Vertex>& kept, bool buffers, size_t offset) {
  if (buffers) return reinterpret_cast<const void*>(offset);
  return reinterpret_cast<const char*>(kept.data()) + offset;
}

// normals is 0 for none, 1 for the facet's own and 2 for the smooth ones. Without colours
// everything takes the current glColor, which is how the hidden-line method paints the facets in
// the background colour.
void draw_triangles(QOpenGLFunctions* f, bool buffers, bool colours, int normals) {
  Model_State& ms = M();
  if (ms.quad_vertices + ms.triangle_vertices == 0) return;
  // The buffer has to be bound before the pointer calls, because each of them takes its argument
  // as an offset into the buffer bound at that moment.
  if (buffers) f->glBindBuffer(GL_ARRAY_BUFFER, ms.triangles_buffer);
  constexpr GLsizei stride = sizeof(Gl_Vertex);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, vertex_field(ms.triangles, buffers, offsetof(Gl_Vertex, p)));
  if (normals != 0) {
    glEnableClientState(GL_NORMAL_ARRAY);
    const size_t normal = normals == 1 ? offsetof(Gl_Vertex, flat) : offsetof(Gl_Vertex, smooth);
    glNormalPointer(GL_FLOAT, stride, vertex_field(ms.triangles, buffers, normal));
  }
  if (colours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, vertex_field(ms.triangles, buffers, offsetof(Gl_Vertex, rgba)));
  }
  if (ms.quad_vertices > 0) glDrawArrays(GL_QUADS, 0, ms.quad_vertices);
  // The fan triangles start right after the quadrilaterals, so quad_vertices is also the index of
  // their first vertex.
  if (ms.triangle_vertices > 0) glDrawArrays(GL_TRIANGLES, ms.quad_vertices, ms.triangle_vertices);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  // Left bound, the buffer would turn a later pointer to client memory into an offset into it.
  if (buffers) f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void draw_edges(QOpenGLFunctions* f, bool buffers) {
  Model_State& ms = M();
  // The edges are brought up to date here, on first need after a change, and not together with the
  // triangles.
  if (ms.edges_sent != ms.version) send_edges(f, buffers);
  if (ms.edge_vertices == 0) return;
  if (buffers) f->glBindBuffer(GL_ARRAY_BUFFER, ms.edges_buffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, buffers ? nullptr : ms.edges.data());
  glDrawArrays(GL_LINES, 0, ms.edge_vertices);
  glDisableClientState(GL_VERTEX_ARRAY);
  if (buffers) f->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ---- the model file -----------------------------------------------------------------------------------------

constexpr std::string_view File_Header = "W3D-VARDEX-KIT";
// read_model accepts this number alone, so a file with another layout must carry another number to
// be refused with a clear message.
constexpr int File_Version = 1;

// to_chars without a precision writes the shortest text that reads back as the same double,
// whatever the locale, so saving and loading do not shift a vertex. The longest such text has 24
// characters and fits the buffer.
void put_number(std::string& out, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// The words are views into the line and stay valid only as long as the bytes behind it. A carriage
// return counts as a blank, so files with CRLF line ends read the same, and a run of blanks
// separates like one.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t j = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > j) w.push_back(line.substr(j, i - j));
  }
  return w;
}

// The whole word has to be the number: "12x", "+3" and a value beyond the range of int are all
// refused.
bool integer(std::string_view w, int& v) {
  const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

// from_chars accepts "inf" and "nan", so the test for a finite value is needed to keep them out of
// the store.
bool real(std::string_view w, double& v) {
  const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
  return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(v);
}

// The file read whole into a store; false with the message of its first bad line.
bool read_model(const QByteArray& bytes, Store& s, std::string& why, int& line_number) {
  const std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  // The stage only moves forward: one line each for header, capacity and objects, then materials,
  // vertices and facets, of which any may be absent, then the end line. Header, capacity, objects
  // and end alone make a valid empty model. On failure s is left partly filled, so the caller must
  // throw it away.
  enum Stage { Header, Capacity, Objects, Materials, Vertices, Facets, Ended } stage = Header;
  size_t at = 0;
  line_number = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    // A last line without a line feed is still read, since substr then runs to the end of the
    // text.
    const std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line_number;
    const std::vector<std::string_view> w = words(line);
    if (stage == Ended) {
      if (!w.empty()) {
        why = "text after the end line";
        return false;
      }
      continue;
    }
    if (w.empty()) {
      why = "an empty line";
      return false;
    }
    const std::string_view key = w[0];
    if (stage == Header) {
      int version = 0;
      if (w.size() != 2 || key != File_Header || !integer(w[1], version)) {
        why = "not a 3-D model file of this kit";
        return false;
      }
      if (version != File_Version) {
        why = "a model file of version " + std::string(w[1]) + "; this kit reads version " +
              std::to_string(File_Version);
        return false;
      }
      stage = Capacity;
    } else if (stage == Capacity) {
      if (w.size() != 4 || key != "capacity" || !integer(w[1], s.max_vertices) || !integer(w[2], s.max_facets) ||
          !integer(w[3], s.max_objects) || s.max_vertices < 0 || s.max_facets < 0 || s.max_objects < 0) {
        why = "no capacity line of three counts";
        return false;
      }
      stage = Objects;
    } else if (stage == Objects) {
      if (w.size() != 2 || key != "objects" || !integer(w[1], s.objects) || s.objects < 0 ||
          s.objects > s.max_objects) {
        why = "no objects line of a count within the capacity";
        return false;
      }
      stage = Materials;
    } else if (key == "material" && stage == Materials) {
      int m = 0, rgb = 0;
      if (w.size() != 3 || !integer(w[1], m) || !integer(w[2], rgb) || m < 1 || m > W3dMaxMaterials || rgb < 0 ||
          rgb > 0xFFFFFF) {
        why = "a material line without a number of 1 to " + std::to_string(W3dMaxMaterials) + " and a colour";
        return false;
      }
      // If a material number comes twice, the later line wins.
      s.materials[m] = rgb;
    } else if (key == "vertex" && (stage == Materials || stage == Vertices)) {
      stage = Vertices;
      double x = 0.0, y = 0.0, z = 0.0;
      if (w.size() != 4 || !real(w[1], x) || !real(w[2], y) || !real(w[3], z)) {
        why = "a vertex line without three numbers";
        return false;
      }
      if (s.vertices() >= s.max_vertices) {
        why = "more vertices than the capacity";
        return false;
      }
      s.xyz.insert(s.xyz.end(), {x, y, z});
    } else if (key == "facet" && stage != Ended) {
      stage = Facets;
      int material = 0, option = 0, n = 0;
      // The count must match the words that follow: "facet 1 0 3 1 2 3" has 7 words and 7 - 4 = 3.
      // The lower limit of 3 is what send_triangles relies on when it counts fans.
      if (w.size() < 4 || !integer(w[1], material) || !integer(w[2], option) || !integer(w[3], n) || material < 1 ||
          material > W3dMaxMaterials || (option != 0 && option != 1) || n < 3 ||
          static_cast<size_t>(n) != w.size() - 4) {
        why = "a facet line without a material, an option 0 or 1, and a count of 3 or more vertex numbers";
        return false;
      }
      if (s.facets() >= s.max_facets) {
        why = "more facets than the capacity";
        return false;
      }
      for (size_t k = 4; k < w.size(); ++k) {
        int v = 0;
        // The file counts vertices from 1 and the store from 0. A facet may only name vertices
        // already read, which is why no vertex line is accepted after the first facet.
        if (!integer(w[k], v) || v < 1 || v > s.vertices()) {
          why = "a facet names vertex " + std::string(w[k]) + ", outside 1 to " + std::to_string(s.vertices());
          return false;
        }
        s.corners.push_back(v - 1);
      }
      s.start.push_back(static_cast<int>(s.corners.size()));
      s.material.push_back(material);
      s.option.push_back(static_cast<unsigned char>(option));
    } else if (key == "end" && w.size() == 1) {
      stage = Ended;
    } else {
      // The word is cut at 20 characters, so that a file of another kind with one endless line
      // still gives a short message.
      why = "a line of kind \"" + std::string(key.substr(0, 20)) + "\" out of its place";
      return false;
    }
  }
  if (stage != Ended) {
    // Points one past the last line, where the end line was expected.
    ++line_number;
    why = "the file ends before its end line";
    return false;
  }
  return true;
}

}  // namespace
}  // namespace detail

using namespace detail;

// Discards the whole model and returns the material to 1 and the matrix to the identity; light,
// eye and text font keep their settings. A negative capacity is refused before anything is lost.
void W3dNew(int max_vertices, int max_facets, int max_objects) {
  if (max_vertices < 0 || max_facets < 0 || max_objects < 0) {
    fail(ErrBadRange, "A 3-D model store has no negative capacity");
    return;
  }
  Model_State& ms = M();
  ms.store = Store{};
  ms.store.max_vertices = max_vertices;
  ms.store.max_facets = max_facets;
  ms.store.max_objects = max_objects;
  // Room for a large grid at once, but never more than a file or a typo could ask for without meaning it.
  constexpr int Reserve_Limit = 1 << 22;
  // These reservations only save copying while the lists grow. Larger capacities still hold, and
  // four corners a facet is an estimate that polygons may exceed.
  ms.store.xyz.reserve(3 * static_cast<size_t>(std::min(max_vertices, Reserve_Limit)));
  ms.store.material.reserve(static_cast<size_t>(std::min(max_facets, Reserve_Limit)));
  ms.store.option.reserve(static_cast<size_t>(std::min(max_facets, Reserve_Limit)));
  ms.store.start.reserve(static_cast<size_t>(std::min(max_facets, Reserve_Limit)) + 1);
  ms.store.corners.reserve(4 * static_cast<size_t>(std::min(max_facets, Reserve_Limit)));
  ms.material = 1;
  ms.m = identity();
  changed();
}

void W3dCounts(int& vertices, int& facets, int& max_vertices, int& max_facets) {
  const Store& s = M().store;
  vertices = s.vertices();
  facets = s.facets();
  max_vertices = s.max_vertices;
  max_facets = s.max_facets;
}

// Appends the points as seen through the current matrix; their numbers follow on from the vertices
// already there. All lengths, values and the room are checked before the store is touched, so a
// bad list adds nothing.
void W3dVertices(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z, int n) {
  if (n < 0 || x.size() < static_cast<size_t>(n) || y.size() < static_cast<size_t>(n) ||
      z.size() < static_cast<size_t>(n)) {
    fail(ErrBadRange, "The vertex lists hold fewer than the " + std::to_string(n) + " points given");
    return;
  }
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
    if (!finite({x[k], y[k], z[k]})) {
      fail(ErrBadRange, "Vertex " + std::to_string(k + 1) + " of the list is not a number");
      return;
    }
  }
  if (!room(n, 0, 0)) return;
  Store& s = M().store;
  const Matrix& m = M().m;
  const size_t at = s.xyz.size();
  // The list is extended once and filled in place with the same arithmetic as place(), which
  // spares an insertion per point in a large grid.
  s.xyz.resize(at + 3 * static_cast<size_t>(n));
  double* out = s.xyz.data() + at;
  for (size_t k = 0; k < static_cast<size_t>(n); ++k, out += 3) {
    for (size_t i = 0; i < 3; ++i) out[i] = m[i] * x[k] + m[4 + i] * y[k] + m[8 + i] * z[k] + m[12 + i];
  }
  changed();
}

void W3dFacet(const std::vector<int>& vertices, int count, int option) {
  if (count < 0 || vertices.size() < static_cast<size_t>(count)) {
    fail(ErrBadRange, "The facet's list holds fewer than the " + std::to_string(count) + " vertex numbers given");
    return;
  }
  if (option != 0 && option != 1) {
    fail(ErrBadValue, "A facet's option is 0 or 1, not " + std::to_string(option));
    return;
  }
  int n = count;
  // A list may close the polygon by repeating its first vertex: 1 2 3 4 1 is stored as four
  // corners and so drawn as a quadrilateral. The test for three vertices comes after this, so 1 2
  // 1 is refused.
  if (n >= 2 && vertices[0] == vertices[static_cast<size_t>(n - 1)]) --n;
  if (n < 3) {
    fail(ErrBadRange, "A facet has three vertices or more");
    return;
  }
  Store& s = M().store;
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
    if (vertices[k] < 1 || vertices[k] > s.vertices()) {
      fail(ErrBadRange, "A facet names vertex " + std::to_string(vertices[k]) + ", outside 1 to " +
                            std::to_string(s.vertices()));
      return;
    }
  }
  if (!room(0, 1, 0)) return;
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) s.corners.push_back(vertices[k] - 1);
  s.start.push_back(static_cast<int>(s.corners.size()));
  // The facet keeps the material number current now; a later W3dMaterialN does not alter it,
  // whereas a later W3dMaterial for that number recolours it.
  s.material.push_back(M().material);
  s.option.push_back(static_cast<unsigned char>(option));
  changed();
}

void W3dMaterial(int m, int rgb) {
  if (m < 1 || m > W3dMaxMaterials) {
    fail(ErrBadRange, "A material is numbered 1 to " + std::to_string(W3dMaxMaterials));
    return;
  }
  // The mask leaves 24 bits, the range read_model accepts, so a saved colour can be loaded again.
  // Colours are baked into the vertex buffer, hence the changed() that follows.
  M().store.materials[m] = rgb & 0xFFFFFF;
  changed();
}

void W3dMaterialN(int m) {
  if (m < 1 || m > W3dMaxMaterials) {
    fail(ErrBadRange, "A material is numbered 1 to " + std::to_string(W3dMaxMaterials));
    return;
  }
  M().material = m;
}

// Vertices already placed stay where they are, since the store holds them transformed; only those
// added afterwards see the new matrix.
void W3dIdentity() { M().m = identity(); }

void W3dRotate(int axis, double degrees) {
  if (axis < 1 || axis > 3) {
    fail(ErrBadValue, "A rotation is about axis 1, 2 or 3");
    return;
  }
  if (!std::isfinite(degrees)) {
    fail(ErrBadRange, "A rotation angle is not a number");
    return;
  }
  double c = 1.0, s = 0.0;
  cos_sin(degrees, c, s);
  Matrix r = identity();
  // The two axes turned, in the right-handed order: y to z about x, z to x about y, x to y about z.
  const size_t a = axis == 1 ? 1 : axis == 2 ? 2 : 0, b = axis == 1 ? 2 : axis == 2 ? 0 : 1;
  // Column a, row b is element 4 * a + b, and the diagonal is 5 * a. For axis 3 and 90 degrees a
  // is 0 and b is 1, so r[1] = 1 and r[4] = -1, and (1, 0, 0) turns to (0, 1, 0).
  r[5 * a] = c;
  r[4 * a + b] = s;
  r[4 * b + a] = -s;
  r[5 * b] = c;
  compose(r);
}

void W3dScale(double sx, double sy, double sz) {
  if (!finite({sx, sy, sz})) {
    fail(ErrBadRange, "A scale factor is not a number");
    return;
  }
  Matrix r = identity();
  // Zero and negative factors are allowed: zero flattens what is placed, and an odd number of
  // negative ones mirrors it, which also reverses the turning direction of its facets.
  r[0] = sx;
  r[5] = sy;
  r[10] = sz;
  compose(r);
}

void W3dTranslate(double tx, double ty, double tz) {
  if (!finite({tx, ty, tz})) {
    fail(ErrBadRange, "A translation is not a number");
    return;
  }
  Matrix r = identity();
  // The move is measured in the coordinates reached so far: after a scaling by 2 a translation by
  // 1 shifts the placed points by 2.
  r[12] = tx;
  r[13] = ty;
  r[14] = tz;
  compose(r);
}

// The 16 numbers come out column by column, as W3dSetMatrix takes them, so the pair can save a
// matrix and put it back around a group of steps.
void W3dGetMatrix(std::vector<double>& matrix) { matrix.assign(M().m.begin(), M().m.end()); }

void W3dSetMatrix(const std::vector<double>& matrix) {
  const auto number = [](double v) { return std::isfinite(v); };
  if (matrix.size() < 16 || !std::all_of(matrix.begin(), matrix.begin() + 16, number)) {
    fail(ErrBadRange, "A drawing matrix is 16 numbers");
    return;
  }
  // Replaces the matrix instead of composing with it; numbers after the sixteenth are ignored.
  std::copy(matrix.begin(), matrix.begin() + 16, M().m.begin());
}

// The profile is turned about the y axis: axial gives the height, radii the distance from the
// axis. The solid is then placed by the current matrix.
void W3dRevolve(const std::vector<double>& radii, const std::vector<double>& axial, int n, int segments) {
  if (n < 2 || segments < 3 || radii.size() < static_cast<size_t>(n) || axial.size() < static_cast<size_t>(n)) {
    fail(ErrBadRange, "A solid of revolution takes 2 or more profile points and 3 or more segments");
    return;
  }
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
    if (!finite({radii[k], axial[k]}) || radii[k] < 0.0) {
      fail(ErrBadRange, "Profile point " + std::to_string(k + 1) + " has no radius of 0 or more");
      return;
    }
  }
  // A ring of points for each profile point, one point on the axis for radius 0; a band of facets between two
  // rings, triangles where one of them is on the axis, none where both are.
  long long vertices = 0, facets = 0;
  // Counts beforehand exactly what the loops below add, so the tests for radius 0 must agree in
  // both. Radii 0, 1, 1 with 8 segments need 1 + 8 + 8 = 17 vertices and 8 + 8 = 16 facets.
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
    vertices += radii[k] == 0.0 ? 1 : segments;
    if (k > 0 && (radii[k] != 0.0 || radii[k - 1] != 0.0)) facets += segments;
  }
  if (!room(vertices, facets, 1)) return;
  Store& s = M().store;
  std::vector<int> first(static_cast<size_t>(n));
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
    // Remembers where each ring begins, as the number of vertices in the store at that moment; the
    // facets are built from these numbers once all rings stand.
    first[k] = s.vertices();
    if (radii[k] == 0.0) {
      add_vertex(0.0, axial[k], 0.0);
      continue;
    }
    for (int j = 0; j < segments; ++j) {
      double c = 1.0, sn = 0.0;
      // Multiplying before dividing gives whole quarter turns where they occur, such as 360 * 2 /
      // 8 = 90, which cos_sin then answers exactly.
      cos_sin(360.0 * j / segments, c, sn);
      // Turning from z towards x, so that the facets' corners run anticlockwise seen from outside.
      add_vertex(radii[k] * sn, axial[k], radii[k] * c);
    }
  }
  // The remainder joins the last segment back to the ring's first point, so the seam shares its
  // vertices and is shaded smoothly. A point on the axis gives its one vertex for every j.
  auto at = [&](size_t k, int j) { return radii[k] == 0.0 ? first[k] : first[k] + j % segments; };
  for (size_t k = 1; k < static_cast<size_t>(n); ++k) {
    if (radii[k] == 0.0 && radii[k - 1] == 0.0) continue;
    for (int j = 0; j < segments; ++j) {
      int quad[4] = {at(k - 1, j), at(k - 1, j + 1), at(k, j + 1), at(k, j)};
      int m = 4;
      // With the earlier ring on the axis the first two corners coincide, so the second is dropped
      // by moving the others up. With the later ring there the last two coincide, and taking only
      // the first three is enough.
      if (radii[k - 1] == 0.0) {
        quad[1] = quad[2];
        quad[2] = quad[3];
        m = 3;
      } else if (radii[k] == 0.0) {
        m = 3;
      }
      add_facet(quad, m, M().material, 1);
    }
  }
  ++s.objects;
  changed();
}

void W3dTextFont(int family, int justify) {
  if (family != FontSans && family != FontSerif && family != FontMono) {
    fail(ErrUnknownName, "No font family " + std::to_string(family));
    return;
  }
  if (justify < W3dJustifyLeft || justify > W3dJustifyRight) {
    fail(ErrBadValue, "A text is justified 0 (left), 1 (centre) or 2 (right)");
    return;
  }
  // Read when W3dText runs, so texts already in the store do not change.
  M().family = family;
  M().justify = justify;
}

// Looks up every glyph first and places the outlines only when all are found and fit, so a failure
// leaves no part of the text behind. The outlines lie in the plane z = 0 before the current matrix
// acts on them.
void W3dText(std::string_view text) {
  if (!WInitialise()) return;
  const QString s = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  struct Placed {
    const Glyph_Shape* shape;
    double x;
  };
  std::vector<Placed> glyphs;
  double width = 0.0;
  long long vertices = 0, facets = 0;
  for (QChar c : s) {
    const Glyph_Shape* shape = glyph_shape(M().family, c.unicode());
    if (shape == nullptr) {
      fail(ErrNotAvailable, "Not available in this build: outline text needs GLU");
      return;
    }
    // Each glyph starts at the sum of the advances before it: advances of 0.5 and 0.6 put two
    // glyphs at 0 and 0.5 and give a width of 1.1, so centring shifts both by -0.55.
    glyphs.push_back({shape, width});
    width += shape->advance;
    vertices += static_cast<long long>(shape->points.size());
    facets += static_cast<long long>(shape->triangles.size() / 3);
  }
  if (!room(vertices, facets, 1)) return;
  const double shift = M().justify == W3dJustifyCentre ? -width / 2.0 : M().justify == W3dJustifyRight ? -width : 0.0;
  Store& st = M().store;
  for (const Placed& g : glyphs) {
    // A glyph's triangles number its own points from 0, so the store's vertex count before they
    // are added is the offset to apply.
    const int first = st.vertices();
    for (const auto& p : g.shape->points) add_vertex(p[0] + g.x + shift, p[1], 0.0);
    for (size_t t = 0; t + 2 < g.shape->triangles.size(); t += 3) {
      const int tri[3] = {first + g.shape->triangles[t], first + g.shape->triangles[t + 1],
                          first + g.shape->triangles[t + 2]};
      add_facet(tri, 3, M().material, 1);
    }
  }
  ++st.objects;
  changed();
}

void W3dLight(double x, double y, double z) {
  if (!finite({x, y, z})) {
    fail(ErrBadRange, "A light position is not a number");
    return;
  }
  double* l = M().light;
  l[0] = x;
  l[1] = y;
  l[2] = z;
}

void W3dEye(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy, double uz) {
  // look() needs a direction to look in and an up direction of some length. An up direction along
  // the view is accepted here, as look() finds another axis for it.
  if (!finite({ex, ey, ez, cx, cy, cz, ux, uy, uz}) || (ex == cx && ey == cy && ez == cz) ||
      (ux == 0.0 && uy == 0.0 && uz == 0.0)) {
    fail(ErrBadRange, "An eye stands apart from the point it looks at, with an up direction");
    return;
  }
  const double e[9] = {ex, ey, ez, cx, cy, cz, ux, uy, uz};
  std::copy(e, e + 9, M().eye);
}

void W3dRender(int method) {
  if (method < W3dWireframe || method > W3dLitPixel) {
    fail(ErrBadValue, "A render method is 0 to 5, not " + std::to_string(method));
    return;
  }
  const QSize size = gl_frame_bind();
  // Without a frame to draw into the call ends here, before the current context is used.
  if (size.isEmpty()) return;
  QOpenGLContext* context = QOpenGLContext::currentContext();
  QOpenGLFunctions* f = context->functions();
  // Where OpenGL has no buffer objects, the same arrays are kept in the state and drawn from
  // memory; each function that sends or draws is told by this flag which way to go.
  const bool buffers = f->hasOpenGLFeature(QOpenGLFunctions::Buffers);
  Model_State& ms = M();
  // Has to come before look() and projection(), which use the centre and radius it computes.
  if (ms.sent != ms.version) send_triangles(f, buffers);

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  // The attribute stack does not hold the matrices themselves, so both are pushed on their own
  // stacks and popped at the end, leaving the frame's other drawing undisturbed.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glViewport(0, 0, size.width(), size.height());
  const int background = background_colour();
  glClearColor((background & 255) / 255.0f, ((background >> 8) & 255) / 255.0f, ((background >> 16) & 255) / 255.0f,
               1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_DITHER);
  // Less-or-equal, so that an edge at the very depth of a facet still passes.
  glDepthFunc(GL_LEQUAL);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // An empty model still clears the frame to the background colour.
  if (ms.store.facets() > 0) {
    const double distance = look();
    projection(static_cast<double>(size.width()) / size.height(), distance);
    glMatrixMode(GL_MODELVIEW);
    const int edge = save_pen().colour;
    if (method == W3dWireframe) {
      // Without the depth test every edge shows, also those behind a facet.
      glDisable(GL_DEPTH_TEST);
      colour3(edge);
      draw_edges(f, buffers);
    } else if (method == W3dHiddenLine) {
      // The facets in the background colour fill the depth a little behind their edges, which then hide the
      // edges behind them.
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.0f, 1.0f);
      colour3(background);
      draw_triangles(f, buffers, false, 0);
      glDisable(GL_POLYGON_OFFSET_FILL);
      colour3(edge);
      draw_edges(f, buffers);
    } else {
      glEnable(GL_DEPTH_TEST);
      QOpenGLShaderProgram* program = nullptr;
      // The solid method shows the plain material colours with no light, so it needs neither
      // lights() nor normals.
      if (method >= W3dLitFlat) {
        lights();
        glShadeModel(method == W3dLitFlat ? GL_FLAT : GL_SMOOTH);
        if (method == W3dLitPixel) program = per_pixel_program();
      } else {
        glShadeModel(GL_FLAT);
      }
      if (program) program->bind();
      // Flat lighting takes the facet's own normal; the lit methods above it share the smooth
      // normals and differ only in whether a shader program is bound.
      draw_triangles(f, buffers, true, method == W3dSolid ? 0 : method == W3dLitFlat ? 1 : 2);
      if (program) program->release();
    }
  }
  // Undoes the pushes in turn. The matrix mode is chosen before each pop, because glPopMatrix acts
  // on the stack of the current mode.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
  if (hardcopy_drawing()) hardcopy_frame(gl_frame());
}

// Writes the lines in the order read_model demands. The vertices go out as placed; the current
// matrix, material number, font, light and eye are not part of the file.
void W3dSave(std::string_view file) {
  const Store& s = M().store;
  std::string out;
  out.reserve(64 + s.xyz.size() * 12 + s.corners.size() * 8);
  out.append(File_Header).append(" ").append(std::to_string(File_Version)).append("\n");
  out.append("capacity ").append(std::to_string(s.max_vertices)).append(" ").append(std::to_string(s.max_facets));
  out.append(" ").append(std::to_string(s.max_objects)).append("\n");
  out.append("objects ").append(std::to_string(s.objects)).append("\n");
  for (const auto& [m, rgb] : s.materials) {
    out.append("material ").append(std::to_string(m)).append(" ").append(std::to_string(rgb)).append("\n");
  }
  for (size_t v = 0; v < s.xyz.size(); v += 3) {
    out.append("vertex");
    for (size_t i = 0; i < 3; ++i) {
      out.push_back(' ');
      put_number(out, s.xyz[v + i]);
    }
    out.push_back('\n');
  }
  for (size_t k = 0; k < static_cast<size_t>(s.facets()); ++k) {
    const int a = s.start[k], b = s.start[k + 1];
    out.append("facet ").append(std::to_string(s.material[k])).append(" ").append(std::to_string(s.option[k]));
    out.append(" ").append(std::to_string(b - a));
    // Corners 0, 1, 2 with material 1 and edges shown make the line "facet 1 1 3 1 2 3".
    for (int c = a; c < b; ++c) out.append(" ").append(std::to_string(s.corners[static_cast<size_t>(c)] + 1));
    out.push_back('\n');
  }
  // A file cut short lacks this line, and read_model refuses it.
  out.append("end\n");
  const QString name = QString::fromUtf8(file.data(), static_cast<int>(file.size()));
  // A work file beside the name, renamed over it once whole.
  QSaveFile f(name);
  if (file.empty() || !f.open(QIODevice::WriteOnly) ||
      f.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size()) || !f.commit()) {
    f.cancelWriting();
    fail(ErrFileIo, "The 3-D model could not be written to " + std::string(file));
  }
}

void W3dLoad(std::string_view file) {
  const QString name = QString::fromUtf8(file.data(), static_cast<int>(file.size()));
  // Only a regular file is read: a pipe or a device under the name could keep the loop waiting.
  const QFileInfo info(name);
  QFile f(name);
  if (file.empty() || !info.isFile() || !f.open(QIODevice::ReadOnly)) {
    fail(ErrFileIo, "No 3-D model file " + std::string(file) + " can be read");
    return;
  }
  const QByteArray bytes = f.readAll();
  // Read into a store of its own, which replaces the current one only after the whole file has
  // been accepted; a bad file leaves the model untouched.
  Store s;
  std::string why;
  int line = 0;
  if (f.error() != QFileDevice::NoError || !read_model(bytes, s, why, line)) {
    // After a read error read_model has not run, so there is no reason yet and the line number is
    // 0.
    if (why.empty()) why = "it could not be read";
    fail(ErrFileIo, "Line " + std::to_string(line) + " of the model file: " + why);
    return;
  }
  Model_State& ms = M();
  // The capacities come with the file and replace those given to W3dNew.
  ms.store = std::move(s);
  ms.material = 1;
  ms.m = identity();
  changed();
}

namespace test {

// Copies the store out with vertex numbers from 1, as W3dFacet takes them, so a test can compare
// them with what it passed in. Later changes to the model do not reach the copy.
Model_Store model_store() {
  const Store& s = M().store;
  Model_Store r;
  for (size_t v = 0; v < s.xyz.size(); v += 3) {
    r.x.push_back(s.xyz[v]);
    r.y.push_back(s.xyz[v + 1]);
    r.z.push_back(s.xyz[v + 2]);
  }
  for (size_t k = 0; k < static_cast<size_t>(s.facets()); ++k) {
    Model_Facet facet;
    for (int c = s.start[k]; c < s.start[k + 1]; ++c) facet.vertices.push_back(s.corners[static_cast<size_t>(c)] + 1);
    facet.material = s.material[k];
    facet.option = s.option[k];
    r.facets.push_back(std::move(facet));
  }
  r.materials.assign(s.materials.begin(), s.materials.end());
  r.max_vertices = s.max_vertices;
  r.max_facets = s.max_facets;
  r.max_objects = s.max_objects;
  r.objects = s.objects;
  return r;
}

}  // namespace test
}  // namespace vx::kit
