/*
 * Builds the convex hull of a point set one point at a time, with its vertices, edges and
 * triangular faces in circular lists of pooled records. Build_Convex_Hull checks and loads the
 * points, Seed_Hull makes two back-to-back triangles, and Grow_Hull takes the other points in
 * turn. A point marks the faces it sees and gets side faces along their border, then a purge drops
 * what it has covered. The steps pass their results on as marks on the records (visible, remove,
 * new_face, side_edge, on_hull), so their order matters.
 */
#include "hull/chull3D.hpp"

#include <cmath>
#include <memory>
#include <vector>

#include "math/ORVL_Vector_Geometry.hpp"
#include "vectors/Strucvue_Vectors.hpp"

namespace chull3D {

namespace {

// The records of a hull live in blocks of their own kind, so that the walks over a list of thousands stay in
// few pages: a removed record goes back to its kind's free list for the next record made, and emptying the hull
// releases every block. A call therefore keeps no more records than its own hull needs at its largest.
template <typename T>
struct Record_Pool {
  // Growing this vector moves only the owning pointers, not the arrays, so the raw links between
  // records stay valid.
  std::vector<std::unique_ptr<T[]>> blocks;
  size_t block_size = 0, used = 0;
  T* free = nullptr;
  T* take() {
    // Either way the record is reset to its defaults before it leaves: one from the free list
    // still carries old marks, and a recycled face would come back visible.
    T* r;
    if (free) {
      r = free;
      free = r->next;
    } else {
      if (blocks.empty() || used == block_size) {
        block_size = blocks.empty() ? 32 : 2 * block_size;
        blocks.emplace_back(new T[block_size]);
        used = 0;
      }
      r = &blocks.back()[used++];
    }
    *r = T{};
    return r;
  }
  void give_back(T* r) {
    r->next = free;
    free = r;
  }
  void release_all() {
    blocks.clear();
    block_size = used = 0;
    free = nullptr;
  }
};

template <typename T>
void append(T*& head, T* r) {
  if (head) {
    r->next = head;
    r->previous = head->previous;
    head->previous->next = r;
    head->previous = r;
  } else {
    head = r;
    r->next = r->previous = r;
  }
}

template <typename T>
void unlink(T*& head, T* r) {
  if (head == r) head = r->next == r ? nullptr : r->next;
  r->next->previous = r->previous;
  r->previous->next = r->next;
  r->next = r->previous = nullptr;
}

// Visits every record of a list once, from the head to the tail as they stand at the start; the visit may remove the
// record it is given (and no other). One walk thus does what removing the marked head first and then the rest does.
template <typename T, typename Visit>
void walk_once(T*& head, Visit visit) {
  if (!head) return;
  T* r = head;
  T* const tail = head->previous;
  for (;;) {
    // Read before the visit, since give_back reuses the next link for the free list. The tail is
    // fixed above, so records appended during the walk are not visited.
    T* following = r->next;
    const bool last = r == tail;
    visit(r);
    if (last || !head) return;
    r = following;
  }
}

Point normal_of(const Hull_Face& f) {
  const Point& a = f.vertices[0]->coordinates;
  const Point& b = f.vertices[1]->coordinates;
  const Point& c = f.vertices[2]->coordinates;
  // For (0,0,0), (1,0,0), (0,1,0) this is (1,0,0) x (-1,1,0) = (0,0,1): counter-clockwise vertices
  // give a normal towards the viewer, twice the triangle's area long.
  return ORVL_Vector_Geometry::Cross_Product_R(Point{b(1) - a(1), b(2) - a(2), b(3) - a(3)},
                                               Point{c(1) - b(1), c(2) - b(2), c(3) - b(3)});
}

template <typename T>
int count(const T* head) {
  if (!head) return 0;
  int n = 0;
  const T* r = head;
  do {
    ++n;
    r = r->next;
  } while (r != head);
  return n;
}

}  // namespace

struct Hull_Pools {
  Record_Pool<Hull_Vertex> vertices;
  Record_Pool<Hull_Edge> edges;
  Record_Pool<Hull_Face> faces;
};

Hull::Hull() : pools(std::make_unique<Hull_Pools>()) {}

// Defaulted here because destroying the unique_ptr needs the complete Hull_Pools.
Hull::~Hull() = default;

Hull_Vertex* New_Hull_Vertex(Hull& hull) {
  Hull_Vertex* v = hull.pools->vertices.take();
  Append_Hull_Vertex(hull.vertices, v);
  return v;
}
Hull_Edge* New_Hull_Edge(Hull& hull) {
  Hull_Edge* e = hull.pools->edges.take();
  Append_Hull_Edge(hull.edges, e);
  return e;
}
Hull_Face* New_Hull_Face(Hull& hull) {
  Hull_Face* f = hull.pools->faces.take();
  Append_Hull_Face(hull.faces, f);
  return f;
}

void Append_Hull_Vertex(Hull_Vertex*& head, Hull_Vertex* v) { append(head, v); }
void Append_Hull_Edge(Hull_Edge*& head, Hull_Edge* e) { append(head, e); }
void Append_Hull_Face(Hull_Face*& head, Hull_Face* f) { append(head, f); }

void Remove_Hull_Vertex(Hull& hull, Hull_Vertex*& head, Hull_Vertex* v) {
  unlink(head, v);
  hull.pools->vertices.give_back(v);
}

void Remove_Hull_Edge(Hull& hull, Hull_Edge*& head, Hull_Edge* e) {
  unlink(head, e);
  // These faces may outlive the edge, whose record can soon be handed out again as another edge.
  for (Hull_Face* f : e->adjacent_faces) {
    if (!f) continue;
    for (Hull_Edge*& slot : f->edges) {
      if (slot == e) slot = nullptr;
    }
  }
  hull.pools->edges.give_back(e);
}

void Remove_Hull_Face(Hull& hull, Hull_Face*& head, Hull_Face* f) {
  unlink(head, f);
  for (Hull_Edge* e : f->edges) {
    if (!e) continue;
    for (Hull_Face*& slot : e->adjacent_faces) {
      if (slot == f) slot = nullptr;
    }
  }
  hull.pools->faces.give_back(f);
}

bool Hull_Collinear(const Hull_Vertex& a, const Hull_Vertex& b, const Hull_Vertex& c) {
  const Point& p = a.coordinates;
  const Point u{b.coordinates(1) - p(1), b.coordinates(2) - p(2), b.coordinates(3) - p(3)};
  const Point w{c.coordinates(1) - p(1), c.coordinates(2) - p(2), c.coordinates(3) - p(3)};
  const Point n = ORVL_Vector_Geometry::Cross_Product_R(u, w);
  // The limit is absolute: perpendicular sides of 0.005 give a cross product of 2.5e-5, so a
  // triangle that small counts as collinear too.
  return std::fabs(n(1)) < 1e-4f && std::fabs(n(2)) < 1e-4f && std::fabs(n(3)) < 1e-4f;
}

float Hull_Volume(const Hull_Face& f, const Hull_Vertex& p) {
  const Point& q = p.coordinates;
  const Point& a0 = f.vertices[0]->coordinates;
  const Point& b0 = f.vertices[1]->coordinates;
  const Point& c0 = f.vertices[2]->coordinates;
  const Point a{a0(1) - q(1), a0(2) - q(2), a0(3) - q(3)};
  const Point b{b0(1) - q(1), b0(2) - q(2), b0(3) - q(3)};
  const Point c{c0(1) - q(1), c0(2) - q(2), c0(3) - q(3)};
  const Point bc = ORVL_Vector_Geometry::Cross_Product_R(b, c);
  // With the face (0,0,0), (1,0,0), (0,1,0) and p at (0,0,1) this is (0,0,-1) . (1,1,1) = -1, so p
  // sees the face; from (0,0,-1) it is +1.
  return a(1) * bc(1) + a(2) * bc(2) + a(3) * bc(3);
}

void Clear_Hull(Hull& hull) {
  // Every record goes at once: the lists only refer to one another.
  hull.edges = nullptr;
  hull.faces = nullptr;
  hull.vertices = nullptr;
  hull.pools->vertices.release_all();
  hull.pools->edges.release_all();
  hull.pools->faces.release_all();
  hull.next_to_grow = nullptr;
}

void Load_Hull_Points(Hull& hull, const vx::rt::Mat<float>& points) {
  const int r0 = points.lbound(1), c0 = points.lbound(2);
  for (int j = 0; j < points.cols(); ++j) {
    Hull_Vertex* v = New_Hull_Vertex(hull);
    v->coordinates = Point{points(r0, c0 + j), points(r0 + 1, c0 + j), points(r0 + 2, c0 + j)};
    v->number = j + 1;
  }
}

Hull_Face* Make_Triangle_Face(Hull& hull, Hull_Vertex* a, Hull_Vertex* b, Hull_Vertex* c, Hull_Face* twin) {
  Hull_Edge *e0, *e1, *e2;
  // The caller passes the twin's vertices in reverse, so its edges are taken in reverse too. Their
  // end points are rewritten below, so edges[i] of the twin need no longer join its vertices i and
  // i + 1; both faces still hold the same three edges.
  if (twin) {
    e0 = twin->edges[2];
    e1 = twin->edges[1];
    e2 = twin->edges[0];
  } else {
    e0 = New_Hull_Edge(hull);
    e1 = New_Hull_Edge(hull);
    e2 = New_Hull_Edge(hull);
  }
  e0->end_points[0] = a;
  e0->end_points[1] = b;
  e1->end_points[0] = b;
  e1->end_points[1] = c;
  e2->end_points[0] = c;
  e2->end_points[1] = a;
  Hull_Face* f = New_Hull_Face(hull);
  f->edges[0] = e0;
  f->edges[1] = e1;
  f->edges[2] = e2;
  f->vertices[0] = a;
  f->vertices[1] = b;
  f->vertices[2] = c;
  e0->adjacent_faces[0] = e1->adjacent_faces[0] = e2->adjacent_faces[0] = f;
  return f;
}

bool Seed_Hull(Hull& hull) {
  Hull_Vertex* a = hull.vertices;
  while (Hull_Collinear(*a, *a->next, *a->next->next)) {
    a = a->next;
    if (a == hull.vertices) {
      hull.failed = true;
      hull.message = "All points are colinear.";
      return false;
    }
  }
  Hull_Vertex* b = a->next;
  Hull_Vertex* c = b->next;
  a->processed = b->processed = c->processed = true;
  Hull_Face* f = Make_Triangle_Face(hull, a, b, c, nullptr);
  Hull_Face* g = Make_Triangle_Face(hull, c, b, a, f);
  // The twins share all three edges, and g, made last, took slot 0 in each. The second loop has
  // the last word on slot 1 and leaves f there.
  for (Hull_Edge* e : f->edges) e->adjacent_faces[1] = g;
  for (Hull_Edge* e : g->edges) e->adjacent_faces[1] = f;
  for (Hull_Vertex* p = c->next; p != a; p = p->next) {
    if (std::fabs(Hull_Volume(*f, *p)) > 1e-5f) {
      // Growing starts at a point off the triangle's plane: it sees just one of the twins, so the
      // first step yields a tetrahedron of 4 faces and 6 edges.
      hull.vertices = p;
      return true;
    }
  }
  // A flat set sets the error state yet returns true, so growing goes on from the two-sided
  // triangle; only failed tells the cases apart.
  hull.failed = true;
  hull.message = "The Hull is coplanar.";
  return true;
}

void Grow_Hull(Hull& hull) {
  Hull_Vertex* v = hull.vertices;
  do {
    // Kept in the hull and not in a local, because the purge may remove this very vertex: the seed
    // points are already processed and can lie ahead of the walk.
    hull.next_to_grow = v->next;
    if (!v->processed) {
      v->processed = true;
      Add_Hull_Point(hull, v);
      Purge_Hull(hull);
    }
    v = hull.next_to_grow;
  } while (v && hull.vertices && v != hull.vertices);
  hull.next_to_grow = nullptr;
}

void Add_Hull_Point(Hull& hull, Hull_Vertex* p) {
  bool any = false;
  Hull_Face* f = hull.faces;
  do {
    // A volume of exactly zero does not count as seen, so a point in a face's plane leaves that
    // face alone.
    if (Hull_Volume(*f, *p) < 0.0f) {
      f->visible = true;
      any = true;
    }
    f = f->next;
  } while (f != hull.faces);
  if (!any) {
    p->on_hull = false;
    return;
  }
  Hull_Edge* e = hull.edges;
  do {
    // Make_Side_Face appends to this same list. New edges the walk still reaches border only new
    // faces, which are not visible, so neither branch takes them.
    Hull_Edge* following = e->next;
    const bool v0 = e->adjacent_faces[0] && e->adjacent_faces[0]->visible;
    const bool v1 = e->adjacent_faces[1] && e->adjacent_faces[1]->visible;
    if (v0 && v1) {
      e->remove = true;
    } else if (v0 || v1) {
      e->new_face = Make_Side_Face(hull, e, p);
    }
    e = following;
  } while (e != hull.edges);
}

Hull_Face* Make_Side_Face(Hull& hull, Hull_Edge* e, Hull_Vertex* p) {
  Hull_Edge* side[2];
  for (int i = 0; i < 2; ++i) {
    Hull_Vertex* v = e->end_points[i];
    // Border edges that meet at a vertex share one edge up to p: the first makes it, the next
    // finds it here. This needs side_edge to be null when a point starts, which the purges see to.
    if (!v->side_edge) {
      Hull_Edge* s = New_Hull_Edge(hull);
      s->end_points[0] = v;
      s->end_points[1] = p;
      v->side_edge = s;
    }
    side[i] = v->side_edge;
  }
  Hull_Face* f = New_Hull_Face(hull);
  f->edges[0] = e;
  f->edges[1] = side[0];
  f->edges[2] = side[1];
  Orient_Side_Face(f, e, p);
  // The first side face on an edge takes slot 0, its neighbour slot 1. Edge e keeps its visible
  // face for now and gets f in Purge_Edges.
  for (Hull_Edge* s : side) {
    if (!s->adjacent_faces[0]) {
      s->adjacent_faces[0] = f;
    } else if (!s->adjacent_faces[1]) {
      s->adjacent_faces[1] = f;
    }
  }
  return f;
}

// Gives the side face the direction the visible face has along e, because it takes that face's
// place beside the neighbour that stays. For a visible face (A, B, C) and e from A to B the result
// is (A, B, p), and the links are swapped to run AB, Bp, pA. Exactly one face of e must be
// visible.
void Orient_Side_Face(Hull_Face* f, Hull_Edge* e, Hull_Vertex* p) {
  Hull_Face* fv = e->adjacent_faces[0] && e->adjacent_faces[0]->visible ? e->adjacent_faces[0]
                                                                         : e->adjacent_faces[1];
  int i = 0;
  while (i < 2 && fv->vertices[i] != e->end_points[0]) ++i;
  if (fv->vertices[(i + 1) % 3] != e->end_points[1]) {
    f->vertices[0] = e->end_points[1];
    f->vertices[1] = e->end_points[0];
  } else {
    f->vertices[0] = e->end_points[0];
    f->vertices[1] = e->end_points[1];
    Swap_Links(f->edges[1], f->edges[2]);
  }
  f->vertices[2] = p;
}

void Purge_Edges(Hull& hull) {
  // The new face takes the place of the visible one and a marked edge goes, in the one walk; the end points of an
  // edge that stays are marked on the hull there too (the hull.vertices' purge reads the marks, and removing hull.faces
  // changes no edge), so that a point added walks the hull.edges twice and not four times.
  walk_once(hull.edges, [&](Hull_Edge* e) {
    if (e->new_face) {
      if (e->adjacent_faces[0] && e->adjacent_faces[0]->visible) {
        e->adjacent_faces[0] = e->new_face;
      } else {
        e->adjacent_faces[1] = e->new_face;
      }
      e->new_face = nullptr;
    }
    // Returning before the marks below leaves a vertex without on_hull when all its edges go. The
    // new side edges are walked too and mark the added point.
    if (e->remove) {
      Remove_Hull_Edge(hull, hull.edges, e);
      return;
    }
    for (Hull_Vertex* v : e->end_points) {
      v->on_hull = true;
      v->side_edge = nullptr;
    }
  });
}

void Purge_Faces(Hull& hull) {
  walk_once(hull.faces, [&](Hull_Face* f) {
    // No remaining edge refers to a visible face by now: border edges point to their new face, and
    // edges between two visible ones are gone.
    if (f->visible) Remove_Hull_Face(hull, hull.faces, f);
  });
}

void Purge_Vertices(Hull& hull) {
  // A vertex that stays has its flags cleared for the next point in the same walk.
  walk_once(hull.vertices, [&](Hull_Vertex* v) {
    // Points not yet processed stay even without the mark, since their turn is still to come.
    if (v->processed && !v->on_hull) {
      // Has to precede the removal, which clears v->next.
      if (v == hull.next_to_grow) hull.next_to_grow = v->next == v ? nullptr : v->next;
      Remove_Hull_Vertex(hull, hull.vertices, v);
    } else {
      v->side_edge = nullptr;
      v->on_hull = false;
    }
  });
}

void Purge_Hull(Hull& hull) {
  Purge_Edges(hull);
  Purge_Faces(hull);
  Purge_Vertices(hull);
}

bool Build_Convex_Hull(Hull& hull, const vx::rt::Mat<float>& points) {
  // Emptied before any check, so a rejected input leaves nothing of the previous hull; pointers
  // into it are invalid from here on.
  Clear_Hull(hull);
  if (points.rows() != 3) {
    hull.failed = true;
    hull.message = " Points not of dimension 3";
  } else {
    hull.failed = false;
  }
  if (points.cols() < 4) {
    hull.failed = true;
    hull.message = " At least 4 points are required for 3D convex Hull";
  }
  if (hull.failed) return false;
  // A coordinate that is not a number would make every visibility test false and leave a hull that is no hull.
  for (float x : points) {
    if (!std::isfinite(x)) {
      hull.failed = true;
      hull.message = " Points are not finite numbers";
      return false;
    }
  }
  Load_Hull_Points(hull, points);
  if (!Seed_Hull(hull)) return false;
  Grow_Hull(hull);
  return true;
}

Point Face_Normal(const Hull_Face& f) { return normal_of(f); }

bool Edge_Drawn(const Hull_Edge& e) {
  if (!e.adjacent_faces[0] || !e.adjacent_faces[1]) return false;
  // Triangles of one flat side have equal normals, so the diagonal of a cube's face is skipped,
  // while a cube edge between (0,0,1) and (1,0,0) differs by 1 and is drawn. The two sides of a
  // flat hull have opposite normals, so its outline is drawn too.
  const Point n0 = Strucvue_Vectors::normalise_vector(normal_of(*e.adjacent_faces[0]));
  const Point n1 = Strucvue_Vectors::normalise_vector(normal_of(*e.adjacent_faces[1]));
  return std::fabs(n0(1) - n1(1)) > 0.01f || std::fabs(n0(2) - n1(2)) > 0.01f || std::fabs(n0(3) - n1(3)) > 0.01f;
}

int vertex_count(Hull& hull) { return count(hull.vertices); }
int edge_count(Hull& hull) { return count(hull.edges); }
int face_count(Hull& hull) { return count(hull.faces); }

}  // namespace chull3D
