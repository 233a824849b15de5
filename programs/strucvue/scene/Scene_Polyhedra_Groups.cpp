#include "scene/Scene_Polyhedra_Groups.hpp"

#include <utility>

#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Group_Chain.hpp"
#include "scene/Scene_Group_Lists.hpp"
#include "scene/Scene_Polyhedra.hpp"

namespace Scene_Polyhedra_Groups {

Compile_Record& compiled() {
  static Compile_Record value{};
  return value;
}

namespace BX = Scene_Box;
namespace DR = Scene_Drawing;
namespace SM = Scene_Model;
using Scene_Model::Polyhedra_Record;

namespace {

// The scene list of this module's members: asked for or not, and its name once compiled with a drawing target.
bool list_exists = false;
unsigned list_name = 0;

// The tail of the chain whose head is Scene_Model::polyhedra_groups(): only this module appends to or takes from it.
Polyhedra_Group* last_group = nullptr;

bool gl() { return DR::target_bound(); }

void release_group(Polyhedra_Group* g) {
  if (gl()) {
    DR::delete_lists(g->list, 1);
    for (int r = 1; r <= g->polyhedra.size(); ++r) {
      const Polyhedra_Record& rec = g->polyhedra(r);
      for (int l = 1; l <= rec.display_lists.size(); ++l) {
        DR::delete_lists(rec.display_lists(l), 1);
      }
    }
  }
  delete g;
}

}  // namespace

bool scene_list_exists() { return list_exists; }

int group_count() { return Scene_Group_Chain::count(SM::polyhedra_groups()); }

void add_polyhedra_group(std::string_view centre_label, bool hidden, std::optional<Colour> face_colour,
                         std::optional<bool> edges, std::optional<vx::rt::V3<float>> colour,
                         std::optional<float> edge_width) {
  const vx::rt::V3<float> edge_colour = colour.value_or(vx::rt::V3<float>{0.0f, 0.0f, 0.0f});
  vx::rt::Vec<Polyhedra_Record> result;
  bool found = false;
  Scene_Polyhedra::Build_Polyhedra(centre_label, result, found, edges.value_or(true), edge_colour,
                                   edge_width.value_or(1.0f), face_colour);
  if (!found) {
    // The records' lists were compiled for nothing: they go with the result.
    if (gl()) {
      for (int r = 1; r <= result.size(); ++r) {
        for (int l = 1; l <= result(r).display_lists.size(); ++l) {
          DR::delete_lists(result(r).display_lists(l), 1);
        }
      }
    }
    return;
  }
  Polyhedra_Group* g = new Polyhedra_Group;
  Scene_Group_Chain::append(SM::polyhedra_groups(), last_group, g);
  g->hidden = hidden;
  g->centre_label = centre_label;
  g->polyhedra = std::move(result);
  if (gl()) g->list = DR::new_lists(1);
  build_polyhedra_group_list(*g);
  build_polyhedra_scene_list();
}

void polyhedra_placements(const Polyhedra_Group& group, std::vector<Placement>& out) {
  out.clear();
  BX::ensure_scene_box();
  const SM::Box& b = *SM::scene_box();
  int x0, x1, y0, y1, z0, z1;
  Scene_Atoms::translation_range(b(1), b(2), -1, 0, x0, x1);
  Scene_Atoms::translation_range(b(3), b(4), -1, 0, y0, y1);
  Scene_Atoms::translation_range(b(5), b(6), -1, 0, z0, z1);
  for (int i = x0; i <= x1; ++i) {
    for (int j = y0; j <= y1; ++j) {
      for (int k = z0; k <= z1; ++k) {
        for (int r = 1; r <= group.polyhedra.size(); ++r) {
          const vx::rt::Mat<float>& c = group.polyhedra(r).centre_positions;
          for (int l = 1; l <= c.cols(); ++l) {
            const Point p{c(1, l) + static_cast<float>(i), c(2, l) + static_cast<float>(j),
                          c(3, l) + static_cast<float>(k)};
            if (BX::inside_scene_box(p)) out.push_back(Placement{r, l, vx::rt::V3<int>{i, j, k}, p});
          }
        }
      }
    }
  }
}

void build_polyhedra_group_list(Polyhedra_Group& group) {
  BX::ensure_scene_box();
  ++compiled().group_lists;
  std::vector<Placement> placed;
  polyhedra_placements(group, placed);
  if (!gl()) return;
  // A group made while no target was bound gets its lists at its first compilation with one.
  if (group.list == 0) group.list = DR::new_lists(1);
  for (int r = 1; r <= group.polyhedra.size(); ++r) {
    Polyhedra_Record& rec = group.polyhedra(r);
    for (int l = 1; l <= rec.display_lists.size(); ++l) {
      if (rec.display_lists(l) == 0) Scene_Polyhedra::compile_polyhedron(rec, l);
    }
  }
  std::vector<std::pair<Point, unsigned>> calls;
  calls.reserve(placed.size());
  for (const Placement& p : placed) {
    Point shift;
    BX::cell_origin_to_cart(shift, p.translation);
    calls.emplace_back(shift, group.polyhedra(p.record).display_lists(p.position));
  }
  DR::compile_shifted_calls(group.list, calls);
}

void rebuild_polyhedra_group_lists() {
  for (Polyhedra_Group* g = SM::polyhedra_groups(); g; g = g->next) build_polyhedra_group_list(*g);
}

void build_polyhedra_scene_list() {
  if (!SM::polyhedra_groups()) return;
  Scene_Group_Lists::compile_scene_list(SM::polyhedra_groups(), list_exists, list_name, compiled(),
                                        build_polyhedra_group_list);
}

void draw_polyhedra() {
  // A new cell moves the ligands with their atoms: every polyhedron's hull is compiled again from its fractional
  // corners through it, as the bonds are placed again.
  if (SM::cell_changed()) {
    for (Polyhedra_Group* g = SM::polyhedra_groups(); g; g = g->next) {
      for (int r = 1; r <= g->polyhedra.size(); ++r) {
        for (int p = 1; p <= g->polyhedra(r).display_lists.size(); ++p) {
          Scene_Polyhedra::compile_polyhedron(g->polyhedra(r), p);
        }
      }
    }
  }
  if (SM::box_changed() || SM::cell_changed() || SM::symmetry_changed()) rebuild_polyhedra_group_lists();
  // A scene list made while no target was bound is compiled at the first frame that has one.
  if (list_exists && gl() && list_name == 0) build_polyhedra_scene_list();
  if (list_exists && gl() && list_name != 0) DR::call_list(list_name);
}

void delete_polyhedra_group(int n) {
  Polyhedra_Group* g = Scene_Group_Chain::unlink(SM::polyhedra_groups(), last_group, n);
  if (!g) return;
  release_group(g);
  // The scene list would still call the deleted list's name until the next compilation: it is compiled at once,
  // and with the last group gone it calls nothing.
  if (!list_exists) return;
  if (SM::polyhedra_groups()) {
    build_polyhedra_scene_list();
  } else {
    compiled().scene_list_groups.clear();
    ++compiled().scene_lists;
    if (gl() && list_name != 0) DR::compile_calls(list_name, {});
  }
}

void delete_all_polyhedra_groups() {
  Scene_Group_Chain::release_all(SM::polyhedra_groups(), last_group, release_group);
  Scene_Group_Lists::forget_scene_list(list_exists, list_name, compiled());
}

}  // namespace Scene_Polyhedra_Groups
