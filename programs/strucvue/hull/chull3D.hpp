// The convex hull of a point set in three dimensions, built incrementally: its faces, their normals, its edges.
#pragma once

#include "rt/array.hpp"
#include "rt/text.hpp"

namespace chull3D {

using Point = vx::rt::V3<float>;
using Face_Colour = vx::rt::FVec<float, 4>;  // red, green, blue, alpha

struct Hull_Edge;
struct Hull_Face;

struct Hull_Vertex {
  Point coordinates{0.0f, 0.0f, 0.0f};
  int number = 0;  // the point's column in the input, from 1
  bool on_hull = false;
  bool processed = false;
  Hull_Edge* side_edge = nullptr;  // to the point being added, shared by the two new faces that need it
  Hull_Vertex* previous = nullptr;
  Hull_Vertex* next = nullptr;
};

struct Hull_Edge {
  Hull_Face* adjacent_faces[2] = {nullptr, nullptr};
  Hull_Vertex* end_points[2] = {nullptr, nullptr};  // start, end
  Hull_Face* new_face = nullptr;
  bool remove = false;
  Hull_Edge* previous = nullptr;
  Hull_Edge* next = nullptr;
};

struct Hull_Face {
  Hull_Edge* edges[3] = {nullptr, nullptr, nullptr};
  Hull_Vertex* vertices[3] = {nullptr, nullptr, nullptr};  // counter-clockwise from outside once built
  bool visible = false;
  Hull_Face* previous = nullptr;
  Hull_Face* next = nullptr;
};

// The heads of the three circular lists; one hull at a time, kept until the next call.
Hull_Vertex* vertex_head();
Hull_Edge* edge_head();
Hull_Face* face_head();

// The error state of the last construction.
bool hull_failed();
const vx::rt::Text<120>& hull_message();

// ---- list primitives ----------------------------------------------------------------------------------------
Hull_Vertex* New_Hull_Vertex();
Hull_Edge* New_Hull_Edge();
Hull_Face* New_Hull_Face();
void Append_Hull_Vertex(Hull_Vertex*& head, Hull_Vertex* v);
void Append_Hull_Edge(Hull_Edge*& head, Hull_Edge* e);
void Append_Hull_Face(Hull_Face*& head, Hull_Face* f);
// Unlink and release; an edge (a face) is first cleared from the slots of its faces (edges) that refer to it.
void Remove_Hull_Vertex(Hull_Vertex*& head, Hull_Vertex* v);
void Remove_Hull_Edge(Hull_Edge*& head, Hull_Edge* e);
void Remove_Hull_Face(Hull_Face*& head, Hull_Face* f);
template <typename T>
void Swap_Links(T*& a, T*& b) {
  T* t = a;
  a = b;
  b = t;
}

// ---- geometric tests ----------------------------------------------------------------------------------------
// Every component of (b - a) x (c - a) below 1e-4 in magnitude.
bool Hull_Collinear(const Hull_Vertex& a, const Hull_Vertex& b, const Hull_Vertex& c);
// (a - p) . ((b - p) x (c - p)) of the face's vertices a, b, c: six times the signed volume; negative when p sees it.
float Hull_Volume(const Hull_Face& f, const Hull_Vertex& p);

// ---- the steps --------------------------------------------------------------------------------------------
void Clear_Hull();
void Load_Hull_Points(const vx::rt::Mat<float>& points);
// False when every consecutive triple is collinear (the error state says so).
bool Seed_Hull();
Hull_Face* Make_Triangle_Face(Hull_Vertex* a, Hull_Vertex* b, Hull_Vertex* c, Hull_Face* twin);
void Grow_Hull();
void Add_Hull_Point(Hull_Vertex* p);
Hull_Face* Make_Side_Face(Hull_Edge* e, Hull_Vertex* p);
void Orient_Side_Face(Hull_Face* f, Hull_Edge* e, Hull_Vertex* p);
// The edges' purge also marks the end points of every edge that stays on the hull, which the vertices' purge reads:
// they run in this order, as Purge_Hull calls them.
void Purge_Edges();
void Purge_Faces();
void Purge_Vertices();
void Purge_Hull();

// Fills the lists and the error state from a 3 x n array of points (one column per point, any lower bounds): the
// whole construction. True when the lists hold a hull to draw (a coplanar set included).
bool Build_Convex_Hull(const vx::rt::Mat<float>& points);
// An edge is drawn when it has both faces and their unit normals differ by more than 0.01 in some component.
bool Edge_Drawn(const Hull_Edge& e);
// The outward normal of a face as its triangles are lit (not of unit length).
Point Face_Normal(const Hull_Face& f);

int vertex_count();
int edge_count();
int face_count();

}  // namespace chull3D
