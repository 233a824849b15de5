// The convex hull of a point set in three dimensions, built incrementally: its faces, their normals, its edges.
#pragma once

#include <memory>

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

struct Hull_Pools;  // where the records live, in chull3D.cpp

// One hull, made by its caller and handed to every step: the heads of the three circular lists and the error state
// of the last construction, kept until the next one.
struct Hull {
  Hull();
  Hull(const Hull&) = delete;
  Hull& operator=(const Hull&) = delete;
  ~Hull();
  Hull_Vertex* vertices = nullptr;
  Hull_Edge* edges = nullptr;
  Hull_Face* faces = nullptr;
  bool failed = false;
  vx::rt::Text<120> message{"No error in chull3D"};
  // The vertex Grow_Hull takes next; a purge that removes it moves it on first.
  Hull_Vertex* next_to_grow = nullptr;
  std::unique_ptr<Hull_Pools> pools;
};

// ---- list primitives ----------------------------------------------------------------------------------------
Hull_Vertex* New_Hull_Vertex(Hull& hull);
Hull_Edge* New_Hull_Edge(Hull& hull);
Hull_Face* New_Hull_Face(Hull& hull);
void Append_Hull_Vertex(Hull_Vertex*& head, Hull_Vertex* v);
void Append_Hull_Edge(Hull_Edge*& head, Hull_Edge* e);
void Append_Hull_Face(Hull_Face*& head, Hull_Face* f);
// Unlink and release; an edge (a face) is first cleared from the slots of its faces (edges) that refer to it.
void Remove_Hull_Vertex(Hull& hull, Hull_Vertex*& head, Hull_Vertex* v);
void Remove_Hull_Edge(Hull& hull, Hull_Edge*& head, Hull_Edge* e);
void Remove_Hull_Face(Hull& hull, Hull_Face*& head, Hull_Face* f);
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
void Clear_Hull(Hull& hull);
void Load_Hull_Points(Hull& hull, const vx::rt::Mat<float>& points);
// False when every consecutive triple is collinear (the error state says so).
bool Seed_Hull(Hull& hull);
Hull_Face* Make_Triangle_Face(Hull& hull, Hull_Vertex* a, Hull_Vertex* b, Hull_Vertex* c, Hull_Face* twin);
void Grow_Hull(Hull& hull);
void Add_Hull_Point(Hull& hull, Hull_Vertex* p);
Hull_Face* Make_Side_Face(Hull& hull, Hull_Edge* e, Hull_Vertex* p);
void Orient_Side_Face(Hull_Face* f, Hull_Edge* e, Hull_Vertex* p);
// The edges' purge also marks the end points of every edge that stays on the hull, which the vertices' purge reads:
// they run in this order, as Purge_Hull calls them.
void Purge_Edges(Hull& hull);
void Purge_Faces(Hull& hull);
void Purge_Vertices(Hull& hull);
void Purge_Hull(Hull& hull);

// Fills the lists and the error state from a 3 x n array of points (one column per point, any lower bounds): the
// whole construction. True when the lists hold a hull to draw (a coplanar set included).
bool Build_Convex_Hull(Hull& hull, const vx::rt::Mat<float>& points);
// An edge is drawn when it has both faces and their unit normals differ by more than 0.01 in some component.
bool Edge_Drawn(const Hull_Edge& e);
// The outward normal of a face as its triangles are lit (not of unit length).
Point Face_Normal(const Hull_Face& f);

int vertex_count(Hull& hull);
int edge_count(Hull& hull);
int face_count(Hull& hull);

}  // namespace chull3D
