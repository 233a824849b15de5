// The viewer's sphere, cylinder and disk as the triangles the GL rasterises of GLU's quadric strips, vertex for vertex.
#pragma once

#include <vector>

namespace Strucvue_Quadrics {

struct Vertex {
  float normal[3];
  float position[3];
};

// One primitive as GLU's quadrics emit it (smooth normals, filled, no texture): a triangle fan or a quad strip.
struct Strip {
  bool fan = false;
  std::vector<Vertex> vertices;
};

// gluSphere, normals outwards.
void sphere(double radius, int slices, int stacks, std::vector<Strip>& out);
// gluCylinder along z from 0 to height; inside turns the normals and the winding inwards.
void cylinder(double base_radius, double top_radius, double height, int slices, int stacks, bool inside,
              std::vector<Strip>& out);
// gluDisk at z = 0 with no hole.
void disk(double outer_radius, int slices, int loops, bool inside, std::vector<Strip>& out);

// The strips as separate triangles, each with its vertices in the order the software rasteriser sets up a fan's or a
// quad strip's triangles (fan: centre, previous, next; quad v0 v1 v3 v2 of a strip: (v0, v1, v3) and (v2, v0, v3)),
// so that the same pixels come out. The last vertex of each strip is also the last of its triangles, which leaves
// the current normal as the strip leaves it.
void append_triangles(const std::vector<Strip>& strips, std::vector<Vertex>& out);

// The triangles into the display list being compiled (or drawn at once) as one GL_TRIANGLES primitive.
void emit_triangles(const std::vector<Vertex>& triangles);

}  // namespace Strucvue_Quadrics
