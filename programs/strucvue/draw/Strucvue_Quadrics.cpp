/*
 * Builds a sphere, a cylinder and a disk in memory as triangle fans and quad strips, and turns
 * them into plain triangles for OpenGL. A shape function appends its strips to the caller's
 * vector, append_triangles unrolls them, and emit_triangles sends the result; only that last step
 * touches OpenGL. Nothing is cleared on the way, so a caller that reuses a vector empties it
 * between shapes. Angles start at +y and run towards +x, clockwise seen from +z, and the vertex
 * orders that decide the front faces rest on this.
 */
#include "draw/Strucvue_Quadrics.hpp"

#include <GL/gl.h>

#include <cmath>

namespace Strucvue_Quadrics {

namespace {

// Every value below is rounded where GLU rounds it: its caches, angles and temporaries are floats, while the
// expressions that mix them with the double arguments or with sin and cos are evaluated in double.
constexpr double Pi = 3.14159265358979323846;

Vertex vertex(float nx, float ny, float nz, float x, float y, float z) { return Vertex{{nx, ny, nz}, {x, y, z}}; }

}  // namespace

// Ring j = 0 is the pole at +z and ring j = stacks the pole at -z. 20 slices and 20 stacks give
// two fans of 20 triangles and 18 strips of 20 quads, 760 triangles in all. Counts of 240 or more
// are cut to 239; too few slices or stacks, or a negative radius, leave out as it was.
void sphere(double radius, int slices, int stacks, std::vector<Strip>& out) {
  if (slices >= 240) slices = 239;
  if (stacks >= 240) stacks = 239;
  if (slices < 2 || stacks < 1 || radius < 0.0) return;
  std::vector<float> sin_a(slices + 1), cos_a(slices + 1);
  std::vector<float> sin_b(stacks + 1), cos_b(stacks + 1), sin_nb(stacks + 1), cos_nb(stacks + 1);
  for (int i = 0; i < slices; ++i) {
    const float angle = static_cast<float>(2 * Pi * i / slices);
    sin_a[i] = static_cast<float>(std::sin(static_cast<double>(angle)));
    cos_a[i] = static_cast<float>(std::cos(static_cast<double>(angle)));
  }
  for (int j = 0; j <= stacks; ++j) {
    const float angle = static_cast<float>(Pi * j / stacks);
    // The sines without the radius serve the normals, which so keep unit length at any radius;
    // sin_b and cos_b place the vertices.
    sin_nb[j] = static_cast<float>(std::sin(static_cast<double>(angle)));
    cos_nb[j] = static_cast<float>(std::cos(static_cast<double>(angle)));
    sin_b[j] = static_cast<float>(radius * std::sin(static_cast<double>(angle)));
    cos_b[j] = static_cast<float>(radius * std::cos(static_cast<double>(angle)));
  }
  // The poles come to a point.
  sin_b[0] = 0.0f;
  sin_b[stacks] = 0.0f;
  // The closing column copies the first instead of taking the sine of a rounded full turn, so both
  // sides of the seam are the same floats and no crack opens.
  sin_a[slices] = sin_a[0];
  cos_a[slices] = cos_a[0];
  const float r = static_cast<float>(radius);
  // The top cap: its apex has the normal of the pole, then the first ring from the last slice back to the first.
  {
    Strip s;
    s.fan = true;
    const float st2 = sin_b[1], z = cos_b[1], st3 = sin_nb[1], ct3 = cos_nb[1];
    s.vertices.push_back(vertex(sin_a[0] * sin_nb[0], cos_a[0] * sin_nb[0], cos_nb[0], 0.0f, 0.0f, r));
    // Running backwards makes the cap counterclockwise seen from outside, which face culling
    // depends on.
    for (int i = slices; i >= 0; --i)
      s.vertices.push_back(vertex(sin_a[i] * st3, cos_a[i] * st3, ct3, st2 * sin_a[i], st2 * cos_a[i], z));
    out.push_back(std::move(s));
  }
  // The bottom cap; GLU takes the apex normal's angle cache at the stack count (the slice count here).
  {
    Strip s;
    s.fan = true;
    const float st2 = sin_b[stacks - 1], z = cos_b[stacks - 1], st3 = sin_nb[stacks - 1], ct3 = cos_nb[stacks - 1];
    // sin_a has slices + 1 entries, so with more stacks than slices the index stacks would run
    // past its end.
    const int k = stacks <= slices ? stacks : slices;
    s.vertices.push_back(vertex(sin_a[k] * sin_nb[stacks], cos_a[k] * sin_nb[stacks], cos_nb[stacks], 0.0f, 0.0f, -r));
    for (int i = 0; i <= slices; ++i)
      s.vertices.push_back(vertex(sin_a[i] * st3, cos_a[i] * st3, ct3, st2 * sin_a[i], st2 * cos_a[i], z));
    out.push_back(std::move(s));
  }
  // The cosine falls as j grows, so z_high, of ring j + 1, lies below z_low. Sending the lower
  // ring first winds the quads counterclockwise seen from outside. With 2 stacks there is no band,
  // and the caps meet at the equator.
  for (int j = 1; j < stacks - 1; ++j) {
    const float z_low = cos_b[j], z_high = cos_b[j + 1], st1 = sin_b[j], st2 = sin_b[j + 1];
    const float st3 = sin_nb[j + 1], ct3 = cos_nb[j + 1], st4 = sin_nb[j], ct4 = cos_nb[j];
    Strip s;
    for (int i = 0; i <= slices; ++i) {
      s.vertices.push_back(vertex(sin_a[i] * st3, cos_a[i] * st3, ct3, st2 * sin_a[i], st2 * cos_a[i], z_high));
      s.vertices.push_back(vertex(sin_a[i] * st4, cos_a[i] * st4, ct4, st1 * sin_a[i], st1 * cos_a[i], z_low));
    }
    out.push_back(std::move(s));
  }
}

// The wall alone, open at both ends. 2 slices put the columns at 0 and half a turn, so the wall
// folds into a flat ribbon seen from two sides.
void cylinder(double base_radius, double top_radius, double height, int slices, int stacks, bool inside,
              std::vector<Strip>& out) {
  if (slices >= 240) slices = 239;
  if (slices < 2 || stacks < 1 || base_radius < 0.0 || top_radius < 0.0 || height < 0.0) return;
  const float delta = static_cast<float>(base_radius - top_radius);
  const float length = static_cast<float>(
      std::sqrt(static_cast<double>(delta * delta) + height * height));
  // Equal radii with no height would divide by zero below.
  if (length == 0.0f) return;
  // The normal leans along z by the taper: radii 4 and 1 over a height of 4 give delta 3, length
  // 5, z_normal 0.6 and xy_ratio 0.8, a unit vector.
  const float z_normal = delta / length;
  const float xy_ratio = static_cast<float>(height / static_cast<double>(length));
  std::vector<float> sin_c(slices + 1), cos_c(slices + 1), sin_n(slices + 1), cos_n(slices + 1);
  for (int i = 0; i < slices; ++i) {
    const float angle = static_cast<float>(2 * Pi * i / slices);
    const double s = std::sin(static_cast<double>(angle)), c = std::cos(static_cast<double>(angle));
    if (inside) {
      sin_n[i] = static_cast<float>(static_cast<double>(-xy_ratio) * s);
      cos_n[i] = static_cast<float>(static_cast<double>(-xy_ratio) * c);
    } else {
      sin_n[i] = static_cast<float>(static_cast<double>(xy_ratio) * s);
      cos_n[i] = static_cast<float>(static_cast<double>(xy_ratio) * c);
    }
    sin_c[i] = static_cast<float>(s);
    cos_c[i] = static_cast<float>(c);
  }
  sin_c[slices] = sin_c[0];
  cos_c[slices] = cos_c[0];
  sin_n[slices] = sin_n[0];
  cos_n[slices] = cos_n[0];
  for (int j = 0; j < stacks; ++j) {
    const float z_low = static_cast<float>(j * height / stacks);
    const float z_high = static_cast<float>((j + 1) * height / stacks);
    const float r_low = static_cast<float>(
        base_radius - static_cast<double>(delta * (static_cast<float>(j) / static_cast<float>(stacks))));
    // The same expression as the next stack's r_low, so neighbouring stacks meet on identical
    // floats.
    const float r_high = static_cast<float>(
        base_radius - static_cast<double>(delta * (static_cast<float>(j + 1) / static_cast<float>(stacks))));
    Strip s;
    for (int i = 0; i <= slices; ++i) {
      const Vertex low = vertex(sin_n[i], cos_n[i], z_normal, r_low * sin_c[i], r_low * cos_c[i], z_low);
      const Vertex high = vertex(sin_n[i], cos_n[i], z_normal, r_high * sin_c[i], r_high * cos_c[i], z_high);
      // Swapping the two ends of each column reverses the winding, so the front faces look at the
      // axis.
      s.vertices.push_back(inside ? high : low);
      s.vertices.push_back(inside ? low : high);
    }
    out.push_back(std::move(s));
  }
}

void disk(double outer_radius, int slices, int loops, bool inside, std::vector<Strip>& out) {
  if (slices >= 240) slices = 239;
  if (slices < 2 || loops < 1 || outer_radius <= 0.0) return;
  std::vector<float> sin_c(slices + 1), cos_c(slices + 1);
  const float offset = static_cast<float>(0.0 / 180.0 * Pi);
  for (int i = 0; i <= slices; ++i) {
    const float angle = static_cast<float>(static_cast<double>(offset) + ((Pi * 360.0) / 180.0) * i / slices);
    sin_c[i] = static_cast<float>(std::sin(static_cast<double>(angle)));
    cos_c[i] = static_cast<float>(std::cos(static_cast<double>(angle)));
  }
  sin_c[slices] = sin_c[0];
  cos_c[slices] = cos_c[0];
  const float delta = static_cast<float>(outer_radius - 0.0);
  // Radius of loop j, from the rim at j = 0 inwards: radius 1 with 4 loops gives 1, 0.75, 0.5 and
  // 0.25, the last being the fan's rim.
  const auto ring = [&](int j) {
    return static_cast<float>(outer_radius -
                              static_cast<double>(delta * (static_cast<float>(j) / static_cast<float>(loops))));
  };
  const float nz = inside ? -1.0f : 1.0f;
  // The innermost loop as a fan about the centre, then the rings outside it from the rim inwards.
  Strip fan;
  fan.fan = true;
  const float r = ring(loops - 1);
  fan.vertices.push_back(vertex(0.0f, 0.0f, nz, 0.0f, 0.0f, 0.0f));
  // Increasing i is clockwise seen from +z, so an inside disk shows its front towards -z, in step
  // with nz.
  if (inside) {
    for (int i = 0; i <= slices; ++i) fan.vertices.push_back(vertex(0.0f, 0.0f, nz, r * sin_c[i], r * cos_c[i], 0.0f));
  } else {
    for (int i = slices; i >= 0; --i) fan.vertices.push_back(vertex(0.0f, 0.0f, nz, r * sin_c[i], r * cos_c[i], 0.0f));
  }
  out.push_back(std::move(fan));
  for (int j = 0; j < loops - 1; ++j) {
    const float r_low = ring(j), r_high = ring(j + 1);
    Strip s;
    for (int i = 0; i <= slices; ++i) {
      const Vertex low = vertex(0.0f, 0.0f, nz, r_low * sin_c[i], r_low * cos_c[i], 0.0f);
      const Vertex high = vertex(0.0f, 0.0f, nz, r_high * sin_c[i], r_high * cos_c[i], 0.0f);
      s.vertices.push_back(inside ? high : low);
      s.vertices.push_back(inside ? low : high);
    }
    out.push_back(std::move(s));
  }
}

void append_triangles(const std::vector<Strip>& strips, std::vector<Vertex>& out) {
  for (const Strip& s : strips) {
    const std::vector<Vertex>& v = s.vertices;
    const size_t n = v.size();
    const auto triangle = [&](size_t a, size_t b, size_t c) {
      out.push_back(v[a]);
      out.push_back(v[b]);
      out.push_back(v[c]);
    };
    if (s.fan) {
      for (size_t i = 2; i < n; ++i) triangle(0, i - 1, i);
    } else {
      // Each step of two vertices closes one quad: vertices 0 to 3 give (0, 1, 3) and (2, 0, 3),
      // both wound alike. Fewer than four vertices give nothing, and an odd one at the end is
      // dropped.
      for (size_t i = 3; i < n; i += 2) {
        triangle(i - 3, i - 2, i);
        triangle(i - 1, i - 3, i);
      }
    }
  }
}

void emit_triangles(const std::vector<Vertex>& triangles) {
  glBegin(GL_TRIANGLES);
  for (const Vertex& v : triangles) {
    // The normal goes first, because glVertex takes the normal current at its call.
    glNormal3fv(v.normal);
    glVertex3fv(v.position);
  }
  glEnd();
}

}  // namespace Strucvue_Quadrics
