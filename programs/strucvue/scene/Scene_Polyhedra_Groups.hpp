// The polyhedra groups of the scene: one per POLY request, each drawing its polyhedra in every cell of the box
// through a display list, and the polyhedra scene list that calls the lists of the groups shown.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Group_Lists.hpp"
#include "scene/Scene_Model.hpp"
#include "scene/Scene_Polyhedra.hpp"

namespace Scene_Model {

struct Polyhedra_Group {
  vx::rt::Text<10> centre_label;
  // The request the group was made with, which its polyhedra are built from again when the bonds are renewed.
  std::optional<Colour> face_colour;
  bool edges = true;
  vx::rt::V3<float> edge_colour{0.0f, 0.0f, 0.0f};
  float edge_width = 1.0f;
  vx::rt::Vec<Polyhedra_Record> polyhedra;
  bool hidden = false;
  unsigned list = 0;
  Polyhedra_Group* next = nullptr;
};

}  // namespace Scene_Model

namespace Scene_Polyhedra_Groups {

using Scene_Model::Colour;
using Scene_Model::Polyhedra_Group;
using Point = vx::rt::V3<float>;

// Whether the scene list was asked for: compiled then, or at the first frame with a drawing target; dropped with
// the last member.
bool scene_list_exists(Scene_Model::Scene& scene);

// What was compiled, for the tests (as for the atoms and bonds).
using Compile_Record = Scene_Group_Lists::Compile_Record<Polyhedra_Group>;

// A POLY request: the group is added even when Build_Polyhedra finds no polyhedron yet, and searched again with the
// others when the bonds are renewed. Edges on, black, of width 1.0 and the
// centre atoms' colour when absent.
void add_polyhedra_group(Scene_Model::Scene& scene, std::string_view centre_label, bool hidden,
                         std::optional<Colour> face_colour = std::nullopt,
                         std::optional<bool> edges = std::nullopt,
                         std::optional<vx::rt::V3<float>> edge_colour = std::nullopt,
                         std::optional<float> edge_width = std::nullopt);
// Where the group's list draws: record r (from 1), its position l, the cell translation t, the fractional point.
struct Placement {
  int record = 0, position = 0;
  vx::rt::V3<int> translation{0, 0, 0};
  Point centre;
};
// Translations trunc(min) - 1 to trunc(max) (x slowest), then records and positions; kept when the centre moved by
// the translation is inside the box.
void polyhedra_placements(Scene_Model::Scene& scene, const Polyhedra_Group& group, std::vector<Placement>& out);
void build_polyhedra_group_list(Scene_Model::Scene& scene, Polyhedra_Group& group);
// Every group's polyhedra built again from its request around the bonds as they stand (a group that finds none stays
// and draws nothing until bonds come back), its lists compiled again.
void renew_polyhedra_groups(Scene_Model::Scene& scene);
// The cell the user sets: taken as Scene_Drawing::set_scene_cell takes it, then the bond pairs and the polyhedra
// searched again from their rules through it, so that the scene shows what its saved file, read again, shows.
void change_scene_cell(Scene_Model::Scene& scene, const vx::rt::V3<float>& lengths, const vx::rt::V3<float>& angles);
void rebuild_polyhedra_group_lists(Scene_Model::Scene& scene);
void build_polyhedra_scene_list(Scene_Model::Scene& scene);
// The frame's polyhedra step, after the bonds step: every group's polyhedra built again around the bonds after a change
// of symmetry or atoms, every group's list again after a change of box or cell, then the scene list.
void draw_polyhedra(Scene_Model::Scene& scene);
// Group n counted from 1; nothing for a number without a group. The scene list is compiled again at once.
void delete_polyhedra_group(Scene_Model::Scene& scene, int n);
void delete_all_polyhedra_groups(Scene_Model::Scene& scene);
int group_count(Scene_Model::Scene& scene);

}  // namespace Scene_Polyhedra_Groups
