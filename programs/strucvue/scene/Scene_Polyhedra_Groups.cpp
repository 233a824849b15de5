#include "scene/Scene_Polyhedra_Groups.hpp"

#include <utility>

#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Bonds.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Group_Chain.hpp"
#include "scene/Scene_Group_Lists.hpp"
#include "scene/Scene_Polyhedra.hpp"

namespace Scene_Polyhedra_Groups {

namespace BX = Scene_Box;
namespace DR = Scene_Drawing;
namespace SM = Scene_Model;
using Scene_Model::Polyhedra_Record;

namespace {

bool gl(Scene_Model::Scene& scene) { return DR::target_bound(scene); }

void release_records(Scene_Model::Scene& scene, const vx::rt::Vec<Polyhedra_Record>& records) {
  if (!gl(scene)) return;
  for (int r = 1; r <= records.size(); ++r) {
    for (int l = 1; l <= records(r).display_lists.size(); ++l) DR::delete_lists(scene, records(r).display_lists(l), 1);
  }
}

void release_group(Scene_Model::Scene& scene, Polyhedra_Group* g) {
  if (gl(scene)) DR::delete_lists(scene, g->list, 1);
  release_records(scene, g->polyhedra);
  delete g;
}

// The polyhedra of the group's request around the bonds as they stand: the one build a group is made with, from a file
// or a dialog, and renewed by. Whether some polyhedron was found.
bool build_records(Scene_Model::Scene& scene, Polyhedra_Group& g, vx::rt::Vec<Polyhedra_Record>& result) {
  bool found = false;
  Scene_Polyhedra::Build_Polyhedra(scene, g.centre_label.view(), result, found, g.edges, g.edge_colour, g.edge_width,
                                   g.face_colour);
  return found;
}

}  // namespace

bool scene_list_exists(Scene_Model::Scene& scene) { return scene.polyhedra.list_exists; }

int group_count(Scene_Model::Scene& scene) { return Scene_Group_Chain::count(scene.polyhedra.head); }

void add_polyhedra_group(Scene_Model::Scene& scene, std::string_view centre_label, bool hidden,
                         std::optional<Colour> face_colour,
                         std::optional<bool> edges, std::optional<vx::rt::V3<float>> colour,
                         std::optional<float> edge_width) {
  Polyhedra_Group request;
  request.centre_label = centre_label;
  request.face_colour = face_colour;
  request.edges = edges.value_or(true);
  request.edge_colour = colour.value_or(vx::rt::V3<float>{0.0f, 0.0f, 0.0f});
  request.edge_width = edge_width.value_or(1.0f);
  vx::rt::Vec<Polyhedra_Record> result;
  // A rule that finds no polyhedron yet stays, drawing nothing until a cell or the atoms give it some: the records'
  // lists were compiled for nothing and go.
  if (!build_records(scene, request, result)) {
    release_records(scene, result);
    result = vx::rt::Vec<Polyhedra_Record>();
  }
  Polyhedra_Group* g = new Polyhedra_Group(std::move(request));
  Scene_Group_Chain::append(scene.polyhedra.head, scene.polyhedra.tail, g);
  g->hidden = hidden;
  g->polyhedra = std::move(result);
  if (gl(scene)) g->list = DR::new_lists(scene, 1);
  build_polyhedra_group_list(scene, *g);
  build_polyhedra_scene_list(scene);
}

void polyhedra_placements(Scene_Model::Scene& scene, const Polyhedra_Group& group, std::vector<Placement>& out) {
  out.clear();
  BX::ensure_scene_box(scene);
  const SM::Box& b = *scene.box;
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
            if (BX::shows_site_image(scene, p)) out.push_back(Placement{r, l, vx::rt::V3<int>{i, j, k}, p});
          }
        }
      }
    }
  }
}

void build_polyhedra_group_list(Scene_Model::Scene& scene, Polyhedra_Group& group) {
  BX::ensure_scene_box(scene);
  ++scene.polyhedra.compiled.group_lists;
  std::vector<Placement> placed;
  polyhedra_placements(scene, group, placed);
  if (!gl(scene)) return;
  // A group made while no target was bound gets its lists at its first compilation with one.
  if (group.list == 0) group.list = DR::new_lists(scene, 1);
  for (int r = 1; r <= group.polyhedra.size(); ++r) {
    Polyhedra_Record& rec = group.polyhedra(r);
    for (int l = 1; l <= rec.display_lists.size(); ++l) {
      if (rec.display_lists(l) == 0) Scene_Polyhedra::compile_polyhedron(scene, rec, l);
    }
  }
  std::vector<std::pair<Point, unsigned>> calls;
  calls.reserve(placed.size());
  for (const Placement& p : placed) {
    Point shift;
    BX::cell_origin_to_cart(scene, shift, p.translation);
    calls.emplace_back(shift, group.polyhedra(p.record).display_lists(p.position));
  }
  DR::compile_shifted_calls(scene, group.list, calls);
}

void rebuild_polyhedra_group_lists(Scene_Model::Scene& scene) {
  for (Polyhedra_Group* g = scene.polyhedra.head; g; g = g->next) build_polyhedra_group_list(scene, *g);
}

void renew_polyhedra_groups(Scene_Model::Scene& scene) {
  if (!scene.polyhedra.head) return;
  for (Polyhedra_Group* g = scene.polyhedra.head; g; g = g->next) {
    vx::rt::Vec<Polyhedra_Record> result;
    build_records(scene, *g, result);
    release_records(scene, g->polyhedra);
    g->polyhedra = std::move(result);
    build_polyhedra_group_list(scene, *g);
  }
  build_polyhedra_scene_list(scene);
}

void change_scene_cell(Scene_Model::Scene& scene, const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles) {
  DR::set_scene_cell(scene, lengths, angles);
  Scene_Bonds::renew_bond_pairs(scene);
  renew_polyhedra_groups(scene);
}

void build_polyhedra_scene_list(Scene_Model::Scene& scene) {
  if (!scene.polyhedra.head) return;
  Scene_Group_Lists::compile_scene_list(scene, scene.polyhedra, build_polyhedra_group_list);
}

void draw_polyhedra(Scene_Model::Scene& scene) {
  // After the bonds step has searched the pairs again, the polyhedra are built again around them.
  if (scene.rules_stale || scene.polyhedra_stale) {
    renew_polyhedra_groups(scene);
    scene.rules_stale = false;
    scene.polyhedra_stale = false;
  } else if (scene.cell_changed) {
    // A new cell moves the ligands with their atoms: every polyhedron's hull is compiled again from its fractional
    // corners through it, as the bonds are placed again.
    for (Polyhedra_Group* g = scene.polyhedra.head; g; g = g->next) {
      for (int r = 1; r <= g->polyhedra.size(); ++r) {
        for (int p = 1; p <= g->polyhedra(r).display_lists.size(); ++p) {
          Scene_Polyhedra::compile_polyhedron(scene, g->polyhedra(r), p);
        }
      }
    }
    rebuild_polyhedra_group_lists(scene);
  } else if (scene.box_changed) {
    rebuild_polyhedra_group_lists(scene);
  }
  // A scene list made while no target was bound is compiled at the first frame that has one.
  if (scene.polyhedra.list_exists && gl(scene) && scene.polyhedra.list_name == 0) build_polyhedra_scene_list(scene);
  if (scene.polyhedra.list_exists && gl(scene) && scene.polyhedra.list_name != 0) {
    DR::call_list(scene, scene.polyhedra.list_name);
  }
}

void delete_polyhedra_group(Scene_Model::Scene& scene, int n) {
  Polyhedra_Group* g = Scene_Group_Chain::unlink(scene.polyhedra.head, scene.polyhedra.tail, n);
  if (!g) return;
  release_group(scene, g);
  // The scene list would still call the deleted list's name until the next compilation: it is compiled at once,
  // and with the last group gone it calls nothing.
  if (!scene.polyhedra.list_exists) return;
  if (scene.polyhedra.head) {
    build_polyhedra_scene_list(scene);
  } else {
    scene.polyhedra.compiled.scene_list_groups.clear();
    ++scene.polyhedra.compiled.scene_lists;
    if (gl(scene) && scene.polyhedra.list_name != 0) DR::compile_calls(scene, scene.polyhedra.list_name, {});
  }
}

void delete_all_polyhedra_groups(Scene_Model::Scene& scene) {
  Scene_Group_Chain::release_all(scene.polyhedra.head, scene.polyhedra.tail,
                                 [&](Polyhedra_Group* m) { release_group(scene, m); });
  Scene_Group_Lists::forget_scene_list(scene, scene.polyhedra);
}

}  // namespace Scene_Polyhedra_Groups

void Scene_Model::release_list(Chain<Polyhedra_Group, Group_Compile_Record<Polyhedra_Group>>& chain) { release_chain(chain); }
