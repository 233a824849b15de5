// The bond groups of the scene: BOND and CONN requests with their bond pairs, each group's half cylinders in a
// display list, the bonds scene list, hiding, reading, listing and removing groups, and the bonds around a centre.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "rt/array.hpp"
#include "rt/text.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Elements.hpp"
#include "scene/Scene_Group_Lists.hpp"
#include "scene/Scene_Model.hpp"

namespace Scene_Model {

struct Bond_Group {
  vx::rt::Text<10> first_name, second_name;  // labels, or symbols padded to 10 characters
  float minimum_distance = 0.0f, maximum_distance = 0.0f;
  bool by_species = false;
  bool own_colour = false;
  Colour colour{1.0f, 1.0f, 1.0f, 1.0f};  // the request's colour, when own_colour
  float radius = 1.0f;  // the cylinder glyph's thickness is scaled by it
  vx::rt::Vec<Bond_Pair> pairs;
  bool hidden = false;
  unsigned list = 0;
  Bond_Group* next = nullptr;
};

}  // namespace Scene_Model

namespace Scene_Bonds {

using Scene_Model::Bond_Group;
using Scene_Model::Bond_Pair;
using Scene_Model::Colour;
using Point = vx::rt::V3<float>;

// Whether the scene list was asked for: compiled then, or at the first frame with a drawing target; dropped with
// the last member.
bool scene_list_exists(Scene_Model::Scene& scene);

// What was compiled, for the tests (as for the atoms).
using Compile_Record = Scene_Group_Lists::Compile_Record<Bond_Group>;

// One half cylinder as compiled: from its Cartesian start along the bond's direction, with its colour.
using Half_Cylinder = Scene_Drawing::Half_Cylinder;

// The fields that get_bond_group reports.
struct Group_Values {
  vx::rt::Text<10> first_name, second_name;
  float minimum_distance = 0.0f, maximum_distance = 2.0f, radius = 1.0f;
  bool by_species = true, own_colour = true, hidden = false;
  Colour colour{1.0f, 1.0f, 1.0f, 1.0f};
};

// A BOND request between two labels, a CONN request between two symbols. Nothing is made when either name selects
// no atom; a group whose range no bond meets is made and draws nothing.
void add_bonds_by_labels(Scene_Model::Scene& scene, std::string_view first, std::string_view second, float minimum,
                         float maximum, float radius,
                         bool hidden, std::optional<Colour> colour = std::nullopt);
void add_bonds_by_species(Scene_Model::Scene& scene, std::string_view first, std::string_view second, float minimum,
                          float maximum,
                          float radius, bool hidden, std::optional<Colour> colour = std::nullopt);
// Every group's pairs searched again from its rule (names, range, colour) among the atoms and through the cell as they
// stand, as a read of the saved scene makes them, and its list compiled again.
void renew_bond_pairs(Scene_Model::Scene& scene);
// The fractional ends of the group's segments as compiled: pair by pair, translations trunc(min) - 1 to trunc(max)
// (x slowest), within them the segments; kept when both ends are inside the box and apart.
struct Placed_Segment {
  int pair = 0;  // from 1
  Point e1, e2;
};
void segment_placements(Scene_Model::Scene& scene, const Bond_Group& group, std::vector<Placed_Segment>& out);
// The two half cylinders of every placed segment, first end's half first. None for a radius of 0 or less.
void half_cylinders(Scene_Model::Scene& scene, const Bond_Group& group, std::vector<Half_Cylinder>& out);
void build_bond_group_list(Scene_Model::Scene& scene, Bond_Group& group);
void build_bonds_scene_list(Scene_Model::Scene& scene);
// The frame's bonds step, after the atom step has expanded the atoms: every group's pairs searched again after a change
// of symmetry or atoms (renew_bond_pairs), every group's list again after a change of box or cell.
void draw_bonds(Scene_Model::Scene& scene);
// Group n counted from 1; nothing for a number without a group. The scene list is compiled again at once.
void delete_bond_group(Scene_Model::Scene& scene, int n);
void delete_all_bond_groups(Scene_Model::Scene& scene);
void set_bonds_hidden(Scene_Model::Scene& scene, bool hidden);
// The group's fields with the first colour of its first pair, or the defaults ("???", 0 to 2.0, white) for none.
void get_bond_group(Scene_Model::Scene& scene, int n, Group_Values& out);
// Every group's fields in order, as get_bond_group reports them, for restore_bond_groups to give back.
std::vector<Group_Values> bond_group_values(Scene_Model::Scene& scene);
// The groups made again from those rules, in order, their pairs searched among the atoms as they stand (a rule whose
// names select no atom kept, without pairs); nothing changes when the groups already hold them.
void restore_bond_groups(Scene_Model::Scene& scene, const std::vector<Group_Values>& groups);
// Group n (from 1) takes the rule, its place in the list kept and its pairs searched again as a new group's are;
// nothing for a number without a group.
void set_bond_group(Scene_Model::Scene& scene, int n, const Group_Values& rule);
// "first--second" of every group in 22 characters, then "-New bond-".
void list_bond_group_names(Scene_Model::Scene& scene, int& count, vx::rt::Vec<vx::rt::Text<22>>& names);
// The pairs of every group whose first name is the label, whose second is not, and whose minimum distance is below
// the largest bond distance, in list order.
void collect_centre_bonds(Scene_Model::Scene& scene, std::string_view label, vx::rt::Vec<Bond_Pair>& pairs,
                          bool& found);
int group_count(Scene_Model::Scene& scene);

}  // namespace Scene_Bonds
