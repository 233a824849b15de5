// The scene list of a chain of groups (bond groups, polyhedra groups): one display list calling each shown group's
// own list, compiled again whenever the chain or a group's hiding changes.
#pragma once

#include <vector>

#include "scene/Scene_Drawing.hpp"

namespace Scene_Group_Lists {

// What was compiled, for the tests: the group lists, the scene lists, and the groups the last scene list calls.
template <class Group>
struct Compile_Record {
  long group_lists = 0;
  long scene_lists = 0;
  std::vector<const Group*> scene_list_groups;
};

// Compiles the scene list of the chain from head into list (named at the first compilation with a drawing target
// bound; exists tells that the list was asked for), and notes in compiled which groups it calls. A shown group
// without a list of its own gets one from compile_group first.
template <class Group, class Record, class Compile_Group>
void compile_scene_list(Group* head, bool& exists, unsigned& list, Record& compiled, Compile_Group compile_group) {
  const bool gl = Scene_Drawing::target_bound();
  if (!exists) list = 0;
  exists = true;
  if (gl && list == 0) list = Scene_Drawing::new_lists(1);
  ++compiled.scene_lists;
  compiled.scene_list_groups.clear();
  for (Group* g = head; g; g = g->next) {
    if (g->hidden) continue;
    if (gl && g->list == 0) compile_group(*g);
    compiled.scene_list_groups.push_back(g);
  }
  if (!gl || list == 0) return;
  std::vector<unsigned> calls;
  for (const Group* g : compiled.scene_list_groups) calls.push_back(g->list);
  Scene_Drawing::compile_calls(list, calls);
}

// The scene list and its record gone with the chain's last group: asked for again, it is compiled anew.
template <class Record>
void forget_scene_list(bool& exists, unsigned& list, Record& compiled) {
  if (exists) Scene_Drawing::delete_lists(list, 1);
  exists = false;
  list = 0;
  compiled.scene_list_groups.clear();
}

}  // namespace Scene_Group_Lists
