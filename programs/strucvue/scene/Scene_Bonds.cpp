/*
 * Turns rules, each two atom names and a distance range, into drawn bonds. A rule selects atoms, a
 * search through the cell gives the group its pairs, the pairs' segments are repeated over the
 * box, and the halves that remain are compiled into the group's display list, which the scene list
 * calls. The groups live in a chain in the scene, with the flags that tell draw_bonds what to
 * redo. An edit of one rule rebuilds the chain from its rules, so pointers to groups do not
 * outlive it.
 */
#include "scene/Scene_Bonds.hpp"

#include "scene/Bond_Search.hpp"
#include "scene/Scene_Atoms.hpp"
#include "scene/Scene_Box.hpp"
#include "scene/Scene_Drawing.hpp"
#include "scene/Scene_Group_Chain.hpp"
#include "scene/Scene_Group_Lists.hpp"
#include "vectors/Strucvue_Vectors.hpp"

namespace Scene_Bonds {

namespace BX = Scene_Box;
namespace DR = Scene_Drawing;
namespace SA = Scene_Atoms;
namespace SM = Scene_Model;
namespace SV = Strucvue_Vectors;
using Scene_Model::Scene_Atom;

namespace {

// Asked before lists are made, filled or called, so that groups can be added and searched with no
// drawing target bound.
bool gl(Scene_Model::Scene& scene) { return DR::target_bound(scene); }

// Polyhedra built around the bonds as they were are built again at the next frame; none yet, none to build.
void mark_polyhedra_stale(Scene_Model::Scene& scene) {
  if (scene.polyhedra.head) scene.polyhedra_stale = true;
}

Bond_Group* find_group(Scene_Model::Scene& scene, int n) { return Scene_Group_Chain::nth(scene.bonds.head, n); }

// Names come from fixed-width fields, so "O1" and "O1   " are the same key; case and leading
// blanks still count, and a name of blanks equals an empty one.
bool same_key(std::string_view a, std::string_view b) {
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  return a == b;
}

// The atoms of the two names; whether both select some.
bool select_pair_atoms(Scene_Model::Scene& scene, std::string_view first, std::string_view second, bool by_species,
                       vx::rt::Vec<Scene_Atom>& one, vx::rt::Vec<Scene_Atom>& two) {
  bool found1 = false, found2 = false;
  if (by_species) {
    SA::select_atoms_by_species(scene, first, one, found1);
    SA::select_atoms_by_species(scene, second, two, found2);
  } else {
    SA::select_atoms_by_label(scene, first, one, found1);
    SA::select_atoms_by_label(scene, second, two, found2);
  }
  return found1 && found2;
}

// The group's pairs from its rule, through the scene's cell as it stands: the one search a group is made with, from a
// file or a dialog, and renewed by.
void search_rule_pairs(Scene_Model::Scene& scene, Bond_Group& g, const vx::rt::Vec<Scene_Atom>& one,
                       const vx::rt::Vec<Scene_Atom>& two) {
  // The range, species flag and colour are read from the group, so its rule must be filled in
  // before the search. With no colour of its own none is passed, and the pairs keep the colours of
  // their atoms.
  Bond_Search::search_bond_pairs(scene, one, two, g.minimum_distance, g.maximum_distance, g.pairs, g.by_species,
                                 g.own_colour ? std::optional<Colour>(g.colour) : std::nullopt);
}

// A group of the rule at the chain's end, without pairs and not yet compiled.
Bond_Group* append_group(Scene_Model::Scene& scene, const Group_Values& rule) {
  Bond_Group* g = new Bond_Group;
  // Read before the append, after which the head is never null; the cylinder is prepared only when
  // the chain gets its first group.
  const bool was_empty = scene.bonds.head == nullptr;
  Scene_Group_Chain::append(scene.bonds.head, scene.bonds.tail, g);
  if (was_empty) DR::prepare_bond_cylinder(scene);
  g->radius = rule.radius;
  g->first_name = rule.first_name;
  g->second_name = rule.second_name;
  g->minimum_distance = rule.minimum_distance;
  g->maximum_distance = rule.maximum_distance;
  g->by_species = rule.by_species;
  g->own_colour = rule.own_colour;
  // A rule without own_colour may still carry a colour, the one values_of took from a pair for
  // display. It is dropped here so that it does not turn into a request.
  if (rule.own_colour) g->colour = rule.colour;
  g->hidden = rule.hidden;
  if (gl(scene)) g->list = DR::new_lists(scene, 1);
  return g;
}

void add_group(Scene_Model::Scene& scene, std::string_view first, std::string_view second, float minimum,
               float maximum, float radius,
               bool hidden, std::optional<Colour> colour, bool by_species) {
  vx::rt::Vec<Scene_Atom> one, two;
  // Tested before anything is appended: a name that selects no atom leaves the chain and the lists
  // as they were.
  if (!select_pair_atoms(scene, first, second, by_species, one, two)) return;
  Group_Values rule;
  if (by_species) {
    // The symbol passes through two characters before the wider field takes it, the same form that
    // set_bond_group stores, since holds_rules compares the names as they stand, without trimming.
    rule.first_name = vx::rt::Text<2>(first).view();
    rule.second_name = vx::rt::Text<2>(second).view();
  } else {
    rule.first_name = first;
    rule.second_name = second;
  }
  rule.minimum_distance = minimum;
  rule.maximum_distance = maximum;
  rule.radius = radius;
  rule.by_species = by_species;
  rule.own_colour = colour.has_value();
  if (colour) rule.colour = *colour;
  rule.hidden = hidden;
  Bond_Group* g = append_group(scene, rule);
  // The order matters: the group's list is compiled from the pairs found here, and the scene list
  // comes after the group's own.
  search_rule_pairs(scene, *g, one, two);
  build_bond_group_list(scene, *g);
  build_bonds_scene_list(scene);
  mark_polyhedra_stale(scene);
}

Group_Values values_of(const Bond_Group& g) {
  Group_Values out;
  out.first_name = g.first_name;
  out.second_name = g.second_name;
  out.minimum_distance = g.minimum_distance;
  out.maximum_distance = g.maximum_distance;
  out.radius = g.radius;
  out.by_species = g.by_species;
  out.own_colour = g.own_colour;
  out.hidden = g.hidden;
  // The colour reported is the group's own, else the first colour of its first pair, else the
  // default white when the search found no pair.
  if (g.own_colour) {
    out.colour = g.colour;
  } else if (g.pairs.size() > 0) {
    out.colour = g.pairs(1).first_colour;
  }
  return out;
}

// Whether the groups hold exactly these rules, in this order (a colour taken from the atoms aside).
bool holds_rules(Scene_Model::Scene& scene, const std::vector<Group_Values>& groups) {
  // k counts the groups passed. Three groups against two rules stop at k = 2; two groups against
  // three rules end the loop with k = 2, which the last comparison rejects.
  size_t k = 0;
  for (const Bond_Group* g = scene.bonds.head; g; g = g->next, ++k) {
    if (k >= groups.size()) return false;
    const Group_Values& r = groups[k];
    if (g->first_name.view() != r.first_name.view() || g->second_name.view() != r.second_name.view() ||
        g->minimum_distance != r.minimum_distance || g->maximum_distance != r.maximum_distance ||
        g->radius != r.radius || g->by_species != r.by_species || g->own_colour != r.own_colour ||
        g->hidden != r.hidden || (g->own_colour && g->colour != r.colour)) {
      return false;
    }
  }
  return k == groups.size();
}

// The group must already be out of the chain, and the caller has to compile or forget the scene
// list afterwards, as it may still name the list deleted here.
void release_group(Scene_Model::Scene& scene, Bond_Group* g) {
  DR::delete_lists(scene, g->list, 1);
  delete g;
}

}  // namespace

bool scene_list_exists(Scene_Model::Scene& scene) { return scene.bonds.list_exists; }

int group_count(Scene_Model::Scene& scene) { return Scene_Group_Chain::count(scene.bonds.head); }

void add_bonds_by_labels(Scene_Model::Scene& scene, std::string_view first, std::string_view second, float minimum,
                         float maximum, float radius,
                         bool hidden, std::optional<Colour> colour) {
  add_group(scene, first, second, minimum, maximum, radius, hidden, colour, false);
}

void add_bonds_by_species(Scene_Model::Scene& scene, std::string_view first, std::string_view second, float minimum,
                          float maximum,
                          float radius, bool hidden, std::optional<Colour> colour) {
  add_group(scene, first, second, minimum, maximum, radius, hidden, colour, true);
}

// Works in place: the groups keep their order, rules and list names, and only pairs and list
// contents are replaced. The scene list is compiled once, after the last group.
void renew_bond_pairs(Scene_Model::Scene& scene) {
  if (!scene.bonds.head) return;
  for (Bond_Group* g = scene.bonds.head; g; g = g->next) {
    vx::rt::Vec<Scene_Atom> one, two;
    // A name that selects no atom any more gives the group no pair, as a file would give it no group.
    if (select_pair_atoms(scene, g->first_name.view(), g->second_name.view(), g->by_species, one, two)) {
      search_rule_pairs(scene, *g, one, two);
    } else {
      g->pairs.deallocate();
    }
    build_bond_group_list(scene, *g);
  }
  build_bonds_scene_list(scene);
}

void segment_placements(Scene_Model::Scene& scene, const Bond_Group& group, std::vector<Placed_Segment>& out) {
  out.clear();
  BX::ensure_scene_box(scene);
  const SM::Box& b = *scene.box;
  int x0, x1, y0, y1, z0, z1;
  // A box from 0 to 1 gives the translations -1, 0 and 1 along an axis, so each segment is tried
  // in 27 places when all three axes are like that.
  SA::translation_range(b(1), b(2), -1, 0, x0, x1);
  SA::translation_range(b(3), b(4), -1, 0, y0, y1);
  SA::translation_range(b(5), b(6), -1, 0, z0, z1);
  for (int k = 1; k <= group.pairs.size(); ++k) {
    const vx::rt::Mat<float>& s = group.pairs(k).segments;
    for (int tx = x0; tx <= x1; ++tx) {
      for (int ty = y0; ty <= y1; ++ty) {
        for (int tz = z0; tz <= z1; ++tz) {
          const Point t{static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tz)};
          for (int j = 1; j <= s.cols(); ++j) {
            const Point e1{s(1, j) + t(1), s(2, j) + t(2), s(3, j) + t(3)};
            const Point e2{s(4, j) + t(1), s(5, j) + t(2), s(6, j) + t(3)};
            // Both ends must show, so a bond that crosses a face is left out whole and never cut
            // at the face.
            if (!BX::shows_site_image(scene, e1) || !BX::shows_site_image(scene, e2)) continue;
            // Ends that coincide would give the cylinder no direction. The fractional difference
            // is enough here, since only zero or not zero matters.
            if (!(SV::vector_length(Point{e1(1) - e2(1), e1(2) - e2(2), e1(3) - e2(3)}) > 0.0f)) continue;
            // The pair's number is kept so that half_cylinders can look up the two colours; it
            // holds only while the group's pairs stay unchanged.
            out.push_back(Placed_Segment{k, e1, e2});
          }
        }
      }
    }
  }
}

void half_cylinders(Scene_Model::Scene& scene, const Bond_Group& group, std::vector<Half_Cylinder>& out) {
  out.clear();
  // A radius of nothing or less would draw no cylinder or a mirrored one: none is placed, the value stays.
  if (!(group.radius > 0.0f)) return;
  std::vector<Placed_Segment> placed;
  segment_placements(scene, group, placed);
  for (const Placed_Segment& p : placed) {
    Point c1, c2;
    BX::frac_to_cart(scene, c1, p.e1);
    BX::frac_to_cart(scene, c2, p.e2);
    // Both halves point from the first end to the second, so the second one starts at the
    // midpoint. A bond from x = 0 to x = 2 gives halves that start at 0 and 1, each of length 1.
    const Point mid{(c1(1) + c2(1)) / 2.0f, (c1(2) + c2(2)) / 2.0f, (c1(3) + c2(3)) / 2.0f};
    const Point angles = SV::direction_angles(Point{c2(1) - c1(1), c2(2) - c1(2), c2(3) - c1(3)});
    const Bond_Pair& pair = group.pairs(p.pair);
    out.push_back(Half_Cylinder{c1, 0.5f * angles(1), angles(2), angles(3), group.radius, pair.first_colour});
    out.push_back(Half_Cylinder{mid, 0.5f * angles(1), angles(2), angles(3), group.radius, pair.second_colour});
  }
}

void build_bond_group_list(Scene_Model::Scene& scene, Bond_Group& group) {
  BX::ensure_scene_box(scene);
  // Counted before the test for a target, so the record grows even when nothing can be compiled.
  ++scene.bonds.compiled.group_lists;
  std::vector<Half_Cylinder> halves;
  half_cylinders(scene, group, halves);
  if (!gl(scene)) return;
  // A group made while no target was bound gets its list at its first compilation with one.
  if (group.list == 0) group.list = DR::new_lists(scene, 1);
  DR::compile_half_cylinders(scene, group.list, halves);
}

void build_bonds_scene_list(Scene_Model::Scene& scene) {
  Scene_Group_Lists::compile_scene_list(scene, scene.bonds, build_bond_group_list);
}

// The flags are read here and left set. A renewal also compiles every group's list through the box
// and cell in force, which is why the box and cell test is only the alternative.
void draw_bonds(Scene_Model::Scene& scene) {
  // The frame's atom step, before this one, has expanded the atoms in the group in force: the pairs are searched
  // among them again, so that an edit shows what the saved scene shows once read again.
  if (scene.rules_stale) {
    renew_bond_pairs(scene);
  } else if (scene.box_changed || scene.cell_changed) {
    // Pairs are held in fractional coordinates and need no new search here; only their places in
    // the box and their Cartesian ends change.
    for (Bond_Group* g = scene.bonds.head; g; g = g->next) build_bond_group_list(scene, *g);
  }
  // A scene list made while no target was bound is compiled at the first frame that has one.
  if (scene.bonds.list_exists && gl(scene) && scene.bonds.list_name == 0) build_bonds_scene_list(scene);
  if (scene.bonds.list_exists && gl(scene) && scene.bonds.list_name != 0) DR::call_list(scene, scene.bonds.list_name);
}

void delete_bond_group(Scene_Model::Scene& scene, int n) {
  // Unlinked first, so that the scene list compiled below no longer meets the group; a number
  // without a group returns before anything is marked stale.
  Bond_Group* g = Scene_Group_Chain::unlink(scene.bonds.head, scene.bonds.tail, n);
  if (!g) return;
  release_group(scene, g);
  mark_polyhedra_stale(scene);
  // The scene list would still call the freed list's name: it is compiled again at once.
  if (scene.bonds.list_exists) build_bonds_scene_list(scene);
}

void delete_all_bond_groups(Scene_Model::Scene& scene) {
  Scene_Group_Chain::release_all(scene.bonds.head, scene.bonds.tail, [&](Bond_Group* m) { release_group(scene, m); });
  Scene_Group_Lists::forget_scene_list(scene, scene.bonds);
  mark_polyhedra_stale(scene);
}

// half_cylinders does not look at the hidden flag, so the group lists stay valid and only the
// scene list is compiled again.
void set_bonds_hidden(Scene_Model::Scene& scene, bool hidden) {
  for (Bond_Group* g = scene.bonds.head; g; g = g->next) g->hidden = hidden;
  if (scene.bonds.head) build_bonds_scene_list(scene);
}

void get_bond_group(Scene_Model::Scene& scene, int n, Group_Values& out) {
  const Bond_Group* g = find_group(scene, n);
  if (!g) {
    out = Group_Values{};
    out.first_name = "???";
    out.second_name = "???";
    return;
  }
  out = values_of(*g);
}

std::vector<Group_Values> bond_group_values(Scene_Model::Scene& scene) {
  std::vector<Group_Values> out;
  for (const Bond_Group* g = scene.bonds.head; g; g = g->next) out.push_back(values_of(*g));
  return out;
}

void restore_bond_groups(Scene_Model::Scene& scene, const std::vector<Group_Values>& groups) {
  // Equal rules return here and keep pairs, lists and polyhedra untouched.
  if (holds_rules(scene, groups)) return;
  delete_all_bond_groups(scene);
  // All groups are appended before the one renewal, which searches and compiles for the whole
  // chain. Unlike add_group, this keeps a rule whose names select no atom.
  for (const Group_Values& rule : groups) append_group(scene, rule);
  renew_bond_pairs(scene);
}

void set_bond_group(Scene_Model::Scene& scene, int n, const Group_Values& rule) {
  // The edit is made in a copy of all the rules, and the chain is rebuilt from it; a rule equal to
  // the old one changes nothing.
  std::vector<Group_Values> groups = bond_group_values(scene);
  if (n < 1 || n > static_cast<int>(groups.size())) return;
  Group_Values& g = groups[static_cast<size_t>(n - 1)];
  g = rule;
  // Names are kept as a file gives them: symbols in two characters, labels in ten.
  if (g.by_species) {
    g.first_name = vx::rt::Text<2>(rule.first_name.view()).view();
    g.second_name = vx::rt::Text<2>(rule.second_name.view()).view();
  }
  restore_bond_groups(scene, groups);
}

void list_bond_group_names(Scene_Model::Scene& scene, int& count, vx::rt::Vec<vx::rt::Text<22>>& names) {
  names.deallocate();
  const int k = group_count(scene);
  names.allocate(k + 1);
  int i = 1;
  for (const Bond_Group* g = scene.bonds.head; g; g = g->next, ++i) {
    // Two names of at most 10 characters and the two dashes make at most 22, the width of an
    // entry.
    std::string entry(g->first_name.trimmed());
    entry.append("--").append(g->second_name.trimmed());
    names(i) = entry;
  }
  names(k + 1) = "-New bond-";
  // The count includes the closing entry: two groups give 3, and an empty chain gives 1.
  count = k + 1;
}

void collect_centre_bonds(Scene_Model::Scene& scene, std::string_view label, vx::rt::Vec<Bond_Pair>& pairs,
                          bool& found) {
  pairs.deallocate();
  found = false;
  std::vector<const Bond_Pair*> got;
  for (const Bond_Group* g = scene.bonds.head; g; g = g->next) {
    // Only the first name is matched: a group "O1--Fe1" gives nothing for "Fe1", nor does
    // "Fe1--Fe1". by_species is not asked, so a symbol equal to the label matches too.
    if (!same_key(g->first_name.view(), label) || same_key(g->second_name.view(), label)) continue;
    if (!(g->minimum_distance < scene.largest_bond_distance)) continue;
    // Set before the pairs are looked at: a matching group without pairs still counts as found,
    // with an empty result.
    found = true;
    for (int k = 1; k <= g->pairs.size(); ++k) got.push_back(&g->pairs(k));
  }
  pairs.allocate(static_cast<int>(got.size()));
  for (size_t k = 0; k < got.size(); ++k) pairs(static_cast<int>(k) + 1) = *got[k];
}

}  // namespace Scene_Bonds

// Releasing the chain needs the complete Bond_Group, which Scene_Bonds.hpp defines on top of the
// model header.
void Scene_Model::release_list(Chain<Bond_Group, Group_Compile_Record<Bond_Group>>& chain) { release_chain(chain); }
